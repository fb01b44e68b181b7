// The alarm calculator: the conditions on real-time entries, the walk over
// an answer, the marks and the settings file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "platform/idtable.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/shell/FrameServices.h"
#include "quotation/tools/AlarmList.h"
#include "quotation/tools/HqAlarmCalc.h"
#include "support.h"

namespace alarm_calc_tests {

using namespace hqalarm;

// A quote of a stock (type 0x1101, price unit 1000, previous close 10.000,
// five-day volume 240000 over 241 points).
struct Quote {
  int32_t open = 10000, high = 10000, low = 10000, last = 10000;
  int32_t volume = 0, amount = 1;
  int32_t bids[5] = {}, asks[5] = {};
  int32_t lot = 100;
  int32_t lastDeal = 0;
  uint16_t minute = 0;
  const char* code = "600000";
};

std::string Entry(const Quote& q) {
  std::string bytes(32 + 112, '\0');
  auto put = [&bytes](int at, int32_t value) { memcpy(&bytes[static_cast<size_t>(at)], &value, 4); };
  const uint16_t type = 0x1101;
  memcpy(&bytes[0], &type, 2);
  memcpy(&bytes[2], q.code, strlen(q.code) < 6 ? strlen(q.code) : 6);
  memcpy(&bytes[8], &q.minute, 2);
  put(12, q.lastDeal);
  const int32_t head[] = {q.open, q.high, q.low, q.last, q.volume, q.amount};
  for (int i = 0; i < 6; ++i) put(32 + 4 * i, head[i]);
  for (int i = 0; i < 5; ++i) {
    put(32 + 24 + 8 * i + 4, q.bids[i]);
    put(32 + 64 + 8 * i + 4, q.asks[i]);
  }
  put(32 + 104, q.lot);
  return bytes;
}

std::string Answer(uint16_t type, const std::vector<std::string>& entries) {
  std::string bytes(20, '\0');
  memcpy(&bytes[0], &type, 2);
  const int16_t count = static_cast<int16_t>(entries.size());
  memcpy(&bytes[16], &count, 2);
  for (const std::string& entry : entries) bytes += entry;
  return bytes;
}

class AlarmCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    KindRecord* kind = GetKindInfo(0x1101);
    ASSERT_NE(nullptr, kind);
    kind->totalMinutes = 240;
    const short sections[] = {570, 690, 780, 900, -1};
    memcpy(kind->sections, sections, sizeof sections);
    for (const char* code : {"600000", "600001"}) {
      StockUserInfo* stock = market.Stock(code);
      stock->prevClose = 10000;
      stock->fiveDayVolume = 240000;
    }
    calc.mask = 0;
    Watch("600000", 11, 9);
  }
  void Watch(const char* code, double up, double down) {
    HqAlarmStockPriData entry;
    entry.Init(market.Stock(code)->codeInfo, 10.0, 0.05);
    entry.upPrice = up;
    entry.downPrice = down;
    calc.prices.push_back(entry);
  }
  // The reason one quote gives (empty: no event).
  std::string Reason(const Quote& q) {
    const std::string bytes = Entry(q);
    HqAlarmData event;
    if (!calc.CalcStock(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), event))
      return "";
    return event.reason.GetString();
  }
  tooltest::ProgramFolder folder;
  tooltest::Market market{0x1101, {"600000", "600001"}};
  CHqAlarmCalc calc{false};
};

// Each condition on its own, just past its threshold and at it (a value
// equal to its threshold never fires).
TEST_F(AlarmCalc, EachConditionFiresPastItsThresholdOnly) {
  struct Case {
    const char* name;
    uint32_t bit;
    Quote past, at;
    const char* reason;
  };
  Quote rise, riseAt, fall, fallAt, limit, limitAt, share, shareAt, diff, diffAt, ratio, ratioAt, vol, volAt;
  rise.last = 10510;  // 5.1%
  riseAt.last = 10500;
  fall.last = 9490;
  fallAt.last = 9500;
  // 100 hands at 10.000 with 100 per lot: 10 万元
  limit.lastDeal = 10100;
  limitAt.lastDeal = 10000;
  share.lastDeal = 200, share.volume = 100100;      // 2 of 1001 hands: 0.1998%
  shareAt.lastDeal = 100, shareAt.volume = 100000;  // 1 of 1000: 0.1%
  diff.bids[0] = 50200;                             // (50200 - 0) / 100 = 502
  diffAt.bids[0] = 50000;
  ratio.bids[0] = 76, ratio.asks[0] = 24;      // 52
  ratioAt.bids[0] = 75, ratioAt.asks[0] = 25;  // 50
  // V x 100 x 241 points / (240000 x 240 minutes): 14400 gives 6, 12000 5
  vol.volume = 14400, vol.minute = 239;
  volAt.volume = 12000, volAt.minute = 239;
  const Case cases[] = {
      {"rise", Rise, rise, riseAt, "涨幅预警"},
      {"fall", Fall, fall, fallAt, "跌幅预警"},
      {"big-deal limit", BigDealLimit, limit, limitAt, "大笔限值预警"},
      {"big-deal share", BigDealShare, share, shareAt, "大笔份额预警"},
      {"order difference", OrderDifference, diff, diffAt, "委差预警"},
      {"order ratio", OrderRatio, ratio, ratioAt, "委比预警"},
      {"volume ratio", VolumeRatio, vol, volAt, "量比预警"},
  };
  calc.thresholds[BigDealLimitValue] = 10;
  calc.thresholds[BigDealSharePercent] = 0.1;
  calc.thresholds[OrderDifferenceValue] = 500;
  calc.thresholds[OrderRatioPercent] = 50;
  calc.thresholds[VolumeRatioValue] = 5;
  for (const Case& c : cases) {
    calc.mask = c.bit;
    EXPECT_EQ(c.reason, Reason(c.past)) << c.name;
    EXPECT_EQ("", Reason(c.at)) << c.name << " at its threshold";
  }
}

// Several conditions join with "|" in their fixed order; the event carries
// the price, the deal hands and the clock time of the minute.
TEST_F(AlarmCalc, ReasonsJoinInOrderAndTheEventHoldsTheQuote) {
  calc.mask = DefaultMask;
  Quote q;
  q.last = 11200;
  q.high = 11200;
  q.lastDeal = 800;
  q.minute = 125;  // 13:05 after the noon break
  const std::string bytes = Entry(q);
  HqAlarmData event;
  ASSERT_TRUE(calc.CalcStock(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), event));
  EXPECT_STREQ("冲破上破价预警|涨幅预警|创新高预警", event.reason.GetString());
  EXPECT_DOUBLE_EQ(11.2, event.price);
  EXPECT_EQ(8, event.volume);
  EXPECT_EQ(1305, event.time);
  EXPECT_STREQ("13:05", event.TimeText().GetString());
  EXPECT_STREQ("600000名", event.NameText().GetString());
}

// A halt with its bit set gives the halt alone, even past a break price.
TEST_F(AlarmCalc, AHaltIsTheOnlyReason) {
  calc.mask = Halt | Rise;
  calc.prices[0].downPrice = 5;
  Quote halted;
  halted.open = halted.low = halted.last = halted.volume = halted.amount = 0;
  EXPECT_EQ("停板预警", Reason(halted));
  calc.mask = Rise;
  EXPECT_EQ("冲破下破价预警", Reason(halted)) << "without the bit it is a plain quote at 0";
}

// Break prices of 0: every positive price is above the upper one, none is
// below the lower one.
TEST_F(AlarmCalc, ZeroBreakPrices) {
  calc.prices[0].upPrice = 0;
  calc.prices[0].downPrice = 0;
  Quote q;
  q.last = 1;
  EXPECT_EQ("冲破上破价预警", Reason(q));
  calc.prices[0].upPrice = 100;
  EXPECT_EQ("", Reason(q));
}

// New highs and lows fire once per new extreme, and the marks move.
TEST_F(AlarmCalc, NewHighsAndLowsFireOncePerExtreme) {
  calc.mask = NewHigh | NewLow;
  Quote q;
  q.last = 10100;
  EXPECT_EQ("创新高预警", Reason(q));
  EXPECT_EQ("", Reason(q));
  EXPECT_EQ(10100, calc.prices[0].highMark);
  q.last = 9900;
  EXPECT_EQ("创新低预警", Reason(q));
  EXPECT_EQ("", Reason(q));
  EXPECT_EQ(9900, calc.prices[0].lowMark);
  q.volume = 777;
  Reason(q);
  EXPECT_EQ(777, calc.prices[0].lastVolume);
}

// The walk over an answer: equal events are added once, unwatched codes
// give none, and an invalid code ends the walk.
TEST_F(AlarmCalc, AnswersAddNewEventsOnceAndStopAtABadCode) {
  calc.mask = 0;
  Quote high;
  high.last = 11500;
  Quote other = high;
  other.code = "600001";
  const std::string answer = Answer(0x0A03, {Entry(high), Entry(other), Entry(high)});
  EXPECT_EQ(1, calc.CalcAnswer(answer.data(), static_cast<int>(answer.size())));
  EXPECT_EQ(1u, calc.fired.size());
  EXPECT_EQ(0, calc.CalcAnswer(answer.data(), static_cast<int>(answer.size())));

  Watch("600001", 11, 9);
  Quote bad = high;
  bad.code = "60*001";
  const std::string stopped = Answer(0x0201, {Entry(bad), Entry(other)});
  EXPECT_EQ(0, calc.CalcAnswer(stopped.data(), static_cast<int>(stopped.size())));
  EXPECT_EQ(1u, calc.fired.size());
  const std::string cut = Answer(0x0201, {Entry(other)}).substr(0, 60);
  EXPECT_EQ(0, calc.CalcAnswer(cut.data(), static_cast<int>(cut.size()))) << "a record cut short is not read";
  calc.ClearAlarmData();
  EXPECT_TRUE(calc.fired.empty());
}

// The settings file: 80 bytes without instruments; conditions, instruments
// with their marks and the pop-up flag come back; a damaged file is
// deleted and leaves what was read before the fault.
TEST_F(AlarmCalc, TheSettingsFile) {
  const CString path = SettingsFilePath();
  const std::string native = folder.Setting("HqAlarm.Dat");
  {
    CHqAlarmCalc empty(false);
    empty.prices.clear();
    ASSERT_TRUE(empty.SaveFile(path));
    EXPECT_EQ(80u, tooltest::ReadBytes(native).size());
  }
  calc.mask = 0x7;
  calc.thresholds[RisePercent] = 7.5;
  calc.prices[0].highMark = 12345;
  calc.prices[0].lastVolume = 99;
  SetPopUpFlag(1);
  ASSERT_TRUE(calc.SaveFile(path));
  const std::string bytes = tooltest::ReadBytes(native);
  EXPECT_EQ(80u + 1 + 6 + 2 + 16 + 12, bytes.size());
  EXPECT_EQ(std::string("\x06"
                        "600000",
                        7),
            bytes.substr(76, 7));
  SetPopUpFlag(0);
  {
    CHqAlarmCalc loaded(true);
    EXPECT_EQ(0x7u, loaded.mask);
    EXPECT_EQ(7.5, loaded.thresholds[RisePercent]);
    ASSERT_EQ(1u, loaded.prices.size());
    EXPECT_STREQ("600000", loaded.prices[0].code.GetCode().GetString());
    EXPECT_EQ(0x1101, static_cast<uint16_t>(loaded.prices[0].code.type));
    EXPECT_EQ(11.0, loaded.prices[0].upPrice);
    EXPECT_EQ(12345, loaded.prices[0].highMark);
    EXPECT_EQ(99, loaded.prices[0].lastVolume);
    EXPECT_EQ(1, PopUpFlag());
    loaded.prices.clear();  // its destruction writes the file again
  }
  EXPECT_EQ(80u, tooltest::ReadBytes(native).size());

  tooltest::WriteBytes(native, bytes.substr(0, 40));
  CHqAlarmCalc cut(false);
  EXPECT_FALSE(cut.LoadFile(path));
  EXPECT_FALSE(tooltest::Exists(native));
  EXPECT_EQ(DefaultMask, cut.mask);
  EXPECT_EQ(7.5, cut.thresholds[RisePercent]) << "the thresholds read before the fault stay";

  tooltest::WriteBytes(native, "");
  CHqAlarmCalc emptyFile(false);
  EXPECT_FALSE(emptyFile.LoadFile(path));
  EXPECT_FALSE(tooltest::Exists(native));
  EXPECT_EQ(DefaultMask, emptyFile.mask);
  EXPECT_EQ(5.0, emptyFile.thresholds[RisePercent]);
  SetPopUpFlag(0);
}

// The alarm list takes the answers the main frame hands its extra
// receivers: while the alarms run an event is listed and, with the pop-up
// flag, the list shows itself; while they are stopped nothing is added.
TEST_F(AlarmCalc, TheAlarmListRaisesEventsFromTheAnswersItReceives) {
  CDlgHQAlarmList* list = CDlgHQAlarmList::Get(true);
  ASSERT_NE(nullptr, list);
  list->Alarms().mask = 0;
  list->Alarms().prices = calc.prices;
  Quote high;
  high.last = 11500;
  std::string answer = Answer(0x0A03, {Entry(high)});
  quotepackets::CommNotifyData note{};
  note.size = sizeof note;
  note.status = 4;
  note.total = static_cast<int32_t>(answer.size());
  note.data = platform::IdOf(&answer[0]);
  const UINT message = RegisteredMessage(MessageId::CommData);
  qshell::SendToCommDataReceivers(message, 0, reinterpret_cast<LPARAM>(&note));
  EXPECT_TRUE(list->Alarms().fired.empty()) << "the alarms are stopped";
  list->OnCompileData(6, 1);
  SetPopUpFlag(1);
  qshell::SendToCommDataReceivers(message, 0, reinterpret_cast<LPARAM>(&note));
  ASSERT_EQ(1u, list->Alarms().fired.size());
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ((std::vector<std::string>{"冲破上破价预警"}), tooltest::Rows(list->List(), 5));
  EXPECT_EQ((std::vector<std::string>{"11.50"}), tooltest::Rows(list->List(), 3)) << "a share price has two decimals";
  platform::ReleaseId(&answer[0]);
  list->OnCompileData(6, 0);
  SetPopUpFlag(0);
  list->Alarms().prices.clear();
  list->DestroyWindow();
  note.data = 0;
  qshell::SendToCommDataReceivers(message, 0, reinterpret_cast<LPARAM>(&note));
}

// The number check of the thresholds and break prices.
TEST(AlarmNumbers, TheNumberTexts) {
  for (const char* good : {"", "-1", "0.5", "12", "."}) EXPECT_TRUE(IsNumberText(good)) << good;
  for (const char* bad : {"1.2.3", "1-2", "abc", "1e3", " 1"}) EXPECT_FALSE(IsNumberText(bad)) << bad;
}

}  // namespace alarm_calc_tests
