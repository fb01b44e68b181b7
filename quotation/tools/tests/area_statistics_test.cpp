// The interval statistics: big numbers, minutes of a range, the K-line and
// tick figures, the pie's labels, and the tick face's answers.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/user_test.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/AreaStatistics.h"
#include "support.h"

namespace area_statistics_tests {

using namespace areastats;

TEST(AreaStatisticsNumbers, BigNumbersAndRangeMinutes) {
  struct Case {
    double value;
    int factor;
    Quantity kind;
    const char* text;
    double shown;
  } cases[] = {
      {250000, 1, Quantity::Amount, "2.50亿", 2.5e8}, {25000, 1, Quantity::Volume, "2.50万", 25000},
      {9999, 1, Quantity::Volume, "9999", 9999},      {123456789, 1, Quantity::Volume, "1.23亿", 1.23e8},
      {5, 1, Quantity::Amount, "5000.00", 5000},      {120, 1000, Quantity::Volume, "12.00万", 120000},
  };
  for (const Case& c : cases) {
    CString text;
    EXPECT_DOUBLE_EQ(c.shown, FormatBigNumber(c.value, c.factor, c.kind, text)) << c.text;
    EXPECT_STREQ(c.text, text.GetString());
  }
  EXPECT_EQ(61, RangeMinutes(1100, 1330));
  EXPECT_EQ(121, RangeMinutes(930, 1130));
  EXPECT_EQ(31, RangeMinutes(1300, 1330));
  EXPECT_EQ(0, RangeMinutes(1330, 1100));
}

class AreaStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    KindRecord* kind = GetKindInfo(0x8101);
    ASSERT_NE(nullptr, kind);
    kind->totalMinutes = 240;
    const short sections[] = {570, 690, 780, 900, -1};
    memcpy(kind->sections, sections, sizeof sections);
    kind->decimals = 2;
    stock = market.Stock("AU9999");
  }
  // Running totals in lots of the instrument.
  std::vector<uint8_t> Ticks(std::vector<std::vector<int32_t>> rows) const {
    int lot = GetLotSize(&stock->codeInfo, 0);
    if (lot < 1) lot = 100;
    std::vector<uint8_t> bytes;
    for (auto& row : rows) {
      row[2] *= lot;
      uint8_t tick[24] = {};
      const uint16_t point = static_cast<uint16_t>(row[0]);
      memcpy(tick, &point, 2);
      memcpy(tick + 4, &row[1], 4);
      memcpy(tick + 8, &row[2], 4);
      memcpy(tick + 12, &row[3], 4);
      bytes.insert(bytes.end(), tick, tick + 24);
    }
    return bytes;
  }
  tooltest::ProgramFolder folder;
  tooltest::Market market{0x8101, {"AU9999"}};
  StockUserInfo* stock = nullptr;
};

// Three bars over the whole series: start at the first open, end at the
// last close, the rise and amplitude with their percentages.
TEST_F(AreaStatistics, TheKLineFiguresOfARange) {
  KLineBar bars[3] = {};
  const int32_t opens[] = {10000, 10500, 11000}, closes[] = {10400, 10900, 11200};
  for (int i = 0; i < 3; ++i) {
    bars[i].date = 20261201 + static_cast<uint32_t>(i);
    bars[i].open = opens[i];
    bars[i].close = closes[i];
    bars[i].high = closes[i] + 100;
    bars[i].low = opens[i] - 100;
    bars[i].volume = 10000;
    bars[i].amount = 100000;
  }
  uint32_t first = 0, last = 0;
  KLineFigures whole = ComputeKLine(*stock, bars, 3, first, last);
  EXPECT_EQ(20261201u, first);
  EXPECT_EQ(20261203u, last);
  EXPECT_EQ(3, whole.count);
  EXPECT_STREQ("10.00", whole.texts[0].GetString());
  EXPECT_STREQ("11.30", whole.texts[1].GetString());
  EXPECT_STREQ("9.90", whole.texts[2].GetString());
  EXPECT_STREQ("11.20", whole.texts[3].GetString());
  EXPECT_STREQ("3.00万", whole.texts[4].GetString());
  EXPECT_STREQ("3.00亿", whole.texts[5].GetString());
  EXPECT_STREQ("1.20(12.00%)", whole.texts[7].GetString());
  EXPECT_STREQ("1.40(14.14%)", whole.texts[8].GetString());
  EXPECT_TRUE(whole.texts[9].IsEmpty()) << "no finance data: no turnover";

  first = 20261202, last = 20261202;
  KLineFigures one = ComputeKLine(*stock, bars, 3, first, last);
  EXPECT_EQ(1, one.count);
  EXPECT_STREQ("10.50", one.texts[0].GetString());
  EXPECT_STREQ("10.90", one.texts[3].GetString());
  EXPECT_FALSE(ComputeKLine(*stock, bars, 0, first, last).shown);
}

// Ticks: the volume of each is the change of the running total (also
// across the range's start); the threshold splits small from big orders;
// the pie gives the rest to the undetermined direction.
TEST_F(AreaStatistics, TheTickFiguresSplitSmallAndBigOrders) {
  // point, price, running total (shares), comparison price
  const std::vector<uint8_t> ticks = Ticks({{0, 10000, 499, 10000},     // 499 lots bought: small
                                            {30, 10100, 999, 10100},    // 500 bought: big
                                            {60, 10050, 1999, 10000},   // 1000 sold: big
                                            {90, 10000, 2099, 0},       // 100 undetermined
                                            {150, 9900, 2199, 9800}});  // 100 sold, after noon
  TickFigures all = ComputeTicks(*stock, ticks, 0, 0, 500);
  ASSERT_TRUE(all.shown);
  EXPECT_STREQ("5", all.texts[13].GetString());
  EXPECT_STREQ("10.00", all.texts[3].GetString());
  EXPECT_STREQ("10.10", all.texts[4].GetString());
  EXPECT_STREQ("9.90", all.texts[5].GetString());
  EXPECT_STREQ("9.90", all.texts[6].GetString());
  EXPECT_STREQ("241个", all.texts[2].GetString());
  EXPECT_STREQ("999", all.texts[11].GetString()) << "inner: the buys";
  EXPECT_STREQ("1100", all.texts[12].GetString()) << "outer: the sells";
  EXPECT_STREQ("1500[2个]", all.texts[15].GetString());
  ASSERT_EQ(2u, all.bigTicks.size());
  EXPECT_STREQ("主买", all.bigTicks[0].direction);
  EXPECT_EQ(500, all.bigTicks[0].volume);
  EXPECT_STREQ("10:00", all.bigTicks[0].time);
  // of 2199 lots: 22% big buys, 22% small buys, 45% big sells, 4% small
  EXPECT_EQ((std::vector<int>{22, 22, 45, 4, 7}), std::vector<int>(all.percents, all.percents + 5));

  TickFigures ranged = ComputeTicks(*stock, ticks, 1000, 1030, 500);
  EXPECT_STREQ("2", ranged.texts[13].GetString());
  EXPECT_STREQ("1500", ranged.texts[14].GetString()) << "the first counted tick's volume is its change";
  EXPECT_STREQ("31个", ranged.texts[2].GetString());
  EXPECT_FALSE(ComputeTicks(*stock, {}, 0, 0, 500).shown);
}

// A narrow slice gets no label; one of half the pie always does.
TEST_F(AreaStatistics, PieLabels) {
  const CRect box(0, 0, 100, 100);
  const int percents[] = {10, 50, 40};
  CPoint place;
  EXPECT_FALSE(PieLabelPlace(box, percents, 3, 0, 20, place));
  EXPECT_TRUE(PieLabelPlace(box, percents, 3, 0, 10, place));
  EXPECT_TRUE(PieLabelPlace(box, percents, 3, 1, 1000, place));
  EXPECT_LT(place.x, 50) << "the half from 10% to 60% lies left of the centre";
}

// The tick face takes the tick answers addressed to it (and only those),
// lists the big orders and recomputes them for a new threshold.
TEST_F(AreaStatistics, TheTickFaceTakesItsAnswers) {
  CAreaStatisticsDlg dialog(stock, nullptr);
  EXPECT_EQ(500, dialog.Threshold());
  tooltest::RunModal(
      [&] { return dialog.DoModal(); }, "AU9999名 区间统计",
      [&](HWND box) {
        std::vector<uint8_t> answer(20, 0);
        const uint16_t type = 0x0601;
        memcpy(answer.data(), &type, 2);
        const int32_t count = 2;
        memcpy(answer.data() + 16, &count, 4);
        const std::vector<uint8_t> ticks = Ticks({{0, 10000, 600, 10000}, {1, 10000, 700, 9000}});
        answer.insert(answer.end(), ticks.begin(), ticks.end());
        EXPECT_EQ(0, dialog.OnCommData(answer.data(), static_cast<int>(answer.size()))) << "not addressed to it";
        const uint32_t key = platform::IdOf(&dialog);
        memcpy(answer.data() + 4, &key, 4);
        quotepackets::CommNotifyData note{};
        note.status = 4;
        note.total = static_cast<int32_t>(answer.size());
        note.data = platform::IdOf(answer.data());
        qshell::SendToCommDataReceivers(RegisteredMessage(MessageId::CommData), 0, reinterpret_cast<LPARAM>(&note));
        platform::ReleaseId(answer.data());
        EXPECT_EQ(2u, dialog.TickCount());
        dialog.Compute();
        EXPECT_EQ((std::vector<std::string>{"主买"}), tooltest::Rows(dialog.BigOrders()));
        EXPECT_EQ((std::vector<std::string>{"600"}), tooltest::Rows(dialog.BigOrders(), 2));
        ::SetDlgItemText(box, CAreaStatisticsDlg::ThresholdEdit, "50");
        ::SendMessage(box, WM_COMMAND, MAKEWPARAM(CAreaStatisticsDlg::ThresholdButton, BN_CLICKED), 0);
        dialog.Compute();
        EXPECT_EQ(50, dialog.Threshold());
        EXPECT_EQ((std::vector<std::string>{"主买", "主卖"}), tooltest::Rows(dialog.BigOrders()));
        ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
}

// Opened for no instrument (a page that has none), or for one without a
// name, the caption is the title alone, with no blank before it.
TEST_F(AreaStatistics, WithoutAnInstrumentsNameTheCaptionIsTheTitle) {
  StockUserInfo nameless;
  nameless.codeInfo = stock->codeInfo;
  for (StockUserInfo* opened : {static_cast<StockUserInfo*>(nullptr), &nameless}) {
    CAreaStatisticsDlg dialog(opened, nullptr);
    std::string caption;
    tooltest::RunModal([&] { return dialog.DoModal(); }, nullptr,
                       [&](HWND box) {
                         caption = platform::test::Text(box);
                         ::SendMessage(box, WM_COMMAND, IDCANCEL, 0);
                       });
    EXPECT_EQ("区间统计", caption) << (opened ? "nameless" : "none");
  }
}

}  // namespace area_statistics_tests
