// The quote form of the foreign-exchange class and of the gold bourses
// 0x6300 and 0x5100: which fields stand in "卖出" and "买入" by market, the
// two amplitudes, the labels of its layouts, and the answers it takes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/ForeignForm.h"
#include "quotation/panels/QuoteTables.h"
#include "quote_tables_support.h"
#include "support.h"

namespace foreign_form_tests {

using namespace tabletests;

// A quote: open, high, low, last, and the two sides (buy and sell of the
// foreign-exchange record, or bid 1 and ask 1 of the stock layout).
struct Quote {
  int32_t open, high, low, last, bid, ask;
};

// The record of the instrument's market: 24 bytes for class 0x8000, the
// 112-byte stock layout otherwise.
std::vector<uint8_t> RecordOf(uint16_t type, const Quote& quote) {
  const bool forex = (type & 0xF000) == 0x8000;
  std::vector<uint8_t> record(forex ? ForexRecord::Size : StockRecord::Size, 0);
  Put(record, ForexRecord::Open, quote.open);
  Put(record, ForexRecord::High, quote.high);
  Put(record, ForexRecord::Low, quote.low);
  Put(record, ForexRecord::Last, quote.last);
  Put(record, forex ? ForexRecord::Buy : StockRecord::Bid1, quote.bid);
  Put(record, forex ? ForexRecord::Sell : StockRecord::Ask1, quote.ask);
  return record;
}

// One instrument of `type` with a previous close of 100.00, and its form.
struct ForeignFixture {
  explicit ForeignFixture(uint16_t type, bool international = false, const char* text = "AU9999")
      : market(type, {text}, 100), code(Code(type, text)) {
    stock = GetStockByCodeInfo(&code, 0);
    if (stock) stock->prevClose = 10000;
    form.reset(static_cast<CDrawRForeignForm*>(
        MakeQuoteTable(QuoteTableKind::ForeignForm, international ? 1 : 0, &framed.view, stock, RECT{0, 0, 200, 300})));
  }
  void Answer(const Quote& quote) {
    Notified answer(RealTime(0x0201, code, {Entry(code, {}, RecordOf(code.type, quote))}));
    form->OnAnswerData(answer.get(), &framed.view);
  }
  std::string Cell(int row) const { return std::string(form->CellText(0, row)); }
  FramedView framed;
  SessionMarket market;
  CodeInfo code;
  StockUserInfo* stock = nullptr;
  std::unique_ptr<CDrawRForeignForm> form;
};

constexpr int Sell = 0, Buy = 1, Last = 2, Change = 3, Percent = 4, Amplitude = 5, Reference = 6, Open = 7, High = 8,
              Low = 9;

TEST(ForeignForm, SellAndBuyComeFromTheFieldsOfTheInstrumentsMarket) {
  const struct {
    const char* name;
    uint16_t type;
    bool international;
    const char* sell;
    const char* buy;
  } cases[] = {
      {"the foreign-exchange class: its own sell and buy", 0x8100, false, "+101.20", "+101.10"},
      {"bourse 0x5100: ask 1 and bid 1", 0x5101, false, "+101.20", "+101.10"},
      {"bourse 0x6300: bid 1 and ask 1", 0x6301, true, "+101.10", "+101.20"},
  };
  for (const auto& c : cases) {
    ForeignFixture fixture(c.type, c.international);
    ASSERT_NE(fixture.stock, nullptr) << c.name;
    ASSERT_NE(fixture.form, nullptr) << c.name;
    fixture.Answer({10050, 10600, 9900, 10500, 10110, 10120});
    EXPECT_EQ(fixture.Cell(Sell), c.sell) << c.name;
    EXPECT_EQ(fixture.Cell(Buy), c.buy) << c.name;
    EXPECT_EQ(fixture.Cell(Last), "+105.00") << c.name;
    EXPECT_EQ(fixture.Cell(Reference), " 100.00") << c.name << ": the reference shown unmarked";
    EXPECT_EQ(fixture.Cell(Open), "+100.50") << c.name;
    EXPECT_EQ(fixture.Cell(High), "+106.00") << c.name;
    EXPECT_EQ(fixture.Cell(Low), "-99.00") << c.name;
  }
}

TEST(ForeignForm, TheAmplitudeIsOverTheLowOrInternationallyOverTheReferenceWithTheChangesSign) {
  const struct {
    const char* name;
    uint16_t type;
    Quote quote;
    const char* change;
    const char* percent;
    const char* amplitude;
  } cases[] = {
      {"general, rising", 0x8100, {10000, 10600, 9900, 10500, 0, 0}, "+5.00", "+5.00%", "+7.07%"},
      {"international, rising", 0x6301, {10000, 10600, 9900, 10500, 0, 0}, "+5.00", "+5.00%", "+7.00%"},
      {"international, falling", 0x6301, {10000, 10600, 9900, 9500, 0, 0}, "-5.00", "-5.00%", "-7.00%"},
      {"international, unchanged: plus", 0x6301, {10000, 10600, 9900, 10000, 0, 0}, " －", " －", "+7.00%"},
      {"no high: no amplitude", 0x8100, {10000, 0, 9900, 10500, 0, 0}, "+5.00", "+5.00%", ""},
      {"no low: no amplitude", 0x6301, {10000, 10600, 0, 10500, 0, 0}, "+5.00", "+5.00%", ""},
      {"no last: no change", 0x8100, {10000, 10600, 9900, 0, 0, 0}, " －", " －", "+7.07%"},
  };
  for (const auto& c : cases) {
    ForeignFixture fixture(c.type, (c.type & 0xFF00) == 0x6300);
    ASSERT_NE(fixture.form, nullptr) << c.name;
    fixture.Answer(c.quote);
    EXPECT_EQ(fixture.Cell(Change), c.change) << c.name;
    EXPECT_EQ(fixture.Cell(Percent), c.percent) << c.name;
    EXPECT_EQ(fixture.Cell(Amplitude), c.amplitude) << c.name;
  }
}

TEST(ForeignForm, TenRowsInOneColumnOrFiveBlocksOfTwo) {
  ForeignFixture general(0x8100);
  ASSERT_NE(general.form, nullptr);
  const char* labels[] = {"卖出", "买入", "现价", "涨跌", "涨幅", "振幅", "昨收", "开盘", "最高", "最低"};
  ASSERT_EQ(general.form->RowLines().GetSize(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(general.form->RowLines().GetAt(i)->text), labels[i]) << i;
  EXPECT_EQ(general.form->GetGroups(), 1);
  EXPECT_EQ(general.form->GetRowsPerGroup(), 10);
  EXPECT_EQ(general.form->GetFilledRows(), 10);
  constexpr uint32_t NoLine = PS_NULL;
  EXPECT_NE(general.form->RowLines().GetAt(Buy)->penStyle, NoLine) << "a line under 买入";
  EXPECT_EQ(general.form->RowLines().GetAt(Buy)->rowSeparator, TableColourItem(TableColour::HorizontalLine));
  EXPECT_EQ(general.form->RowLines().GetAt(Last)->penStyle, NoLine) << "none under the others";

  general.form->InitLayout(&general.framed.view, 1);
  EXPECT_EQ(general.form->GetGroups(), 5) << "昨收/开盘 share the fourth block, 最高/最低 the fifth";
  EXPECT_EQ(general.form->GetRowsPerGroup(), 2);
  EXPECT_EQ(general.form->GetFilledRows(), 10);

  ForeignFixture international(0x6301, true);
  ASSERT_NE(international.form, nullptr);
  EXPECT_TRUE(international.form->IsInternational());
  EXPECT_EQ(std::string(international.form->RowLines().GetAt(Reference)->text), "昨结");

  EXPECT_EQ(MakeQuoteTable(QuoteTableKind::ForeignForm, 2, &general.framed.view, nullptr), nullptr);
}

TEST(ForeignForm, TrendAnswersFillTheFormInTheInstrumentsOwnLayout) {
  // the foreign-exchange class: a minute trend answer carries the 24-byte quote at 44
  ForeignFixture forex(0x8100);
  ASSERT_NE(forex.form, nullptr);
  std::vector<uint8_t> minutes = AnswerHead(0x0301, forex.code);
  const std::vector<uint8_t> quote = RecordOf(0x8100, {10000, 10600, 9900, 10300, 10290, 10310});
  minutes.resize(44, 0);
  minutes.insert(minutes.end(), quote.begin(), quote.end());
  Notified trend(minutes);
  forex.form->OnAnswerData(trend.get(), &forex.framed.view);
  EXPECT_EQ(forex.Cell(Last), "+103.00");
  EXPECT_EQ(forex.Cell(Sell), "+103.10");
  // one byte short of its quote: nothing read
  minutes.resize(minutes.size() - 1);
  Put(minutes, 44 + ForexRecord::Last, int32_t(10400));
  Notified shortAnswer(minutes);
  forex.form->OnAnswerData(shortAnswer.get(), &forex.framed.view);
  EXPECT_EQ(forex.Cell(Last), "+103.00");

  // bourse 0x6300: the real-time answer takes the international fill; the
  // tick answer's quote (at 40, from the previous close on) takes the
  // general fill, whose amplitude is over the low, and leaves the book of
  // the real-time answer as it was
  ForeignFixture international(0x6301, true);
  ASSERT_NE(international.form, nullptr);
  international.Answer({10000, 10600, 9900, 10500, 10490, 10510});
  EXPECT_EQ(international.Cell(Amplitude), "+7.00%") << "the real-time answer takes the international fill";
  std::vector<uint8_t> ticks = AnswerHead(0x0305, international.code);
  const std::vector<uint8_t> stockQuote = RecordOf(0x6301, {10000, 10600, 9900, 10500, 0, 0});
  ticks.resize(40, 0);
  ticks.insert(ticks.end(), stockQuote.begin(), stockQuote.end());
  Notified tickAnswer(ticks);
  international.form->OnAnswerData(tickAnswer.get(), &international.framed.view);
  EXPECT_EQ(international.Cell(Amplitude), "+7.07%");
  EXPECT_EQ(international.Cell(Sell), "+104.90") << "bid 1 for bourse 0x6300, of the real-time answer";
}

CDrawRForeignForm* g_liveForm = nullptr;
CQVView* g_liveView = nullptr;

LRESULT CALLBACK LivePage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_liveForm)
    g_liveForm->OnAnswerData(reinterpret_cast<const void*>(lParam), g_liveView);
  return DefWindowProc(window, message, wParam, lParam);
}

// The form's own real-time request goes to the simulated server on
// loopback, and its answer, the 24-byte record of a currency pair of the
// foreign-exchange class (the server's folder holds one of its own), fills
// the form; so does the server's real-time push of that instrument.
TEST(ForeignFormLive, TheFormShowsTheServersQuoteOfAnInstrumentOfTheForeignExchangeClass) {
  PanelsProgramFolder folder;
  ForeignFixture fixture(0x8100, false, "EURUSD");
  ASSERT_NE(fixture.form, nullptr);
  livequote::LiveQuote live;
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), "33024 EURUSD pair 10000\n"));
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-EURUSD.txt"),
                                     "10100 5\n10600 3\n9900 7\n10500 2\n10400 4\n"));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--trend-points", "4", "--pushes", "1"})) << live.why;
  g_liveForm = fixture.form.get();
  g_liveView = &fixture.framed.view;
  HWND page = livequote::MakeWindow("ForeignFormLivePage", LivePage);
  live.session->AddCommDataReceiver(page);

  int16_t length = 0;
  std::unique_ptr<uint8_t[]> request(
      static_cast<uint8_t*>(fixture.form->MakeAskData(nullptr, AdvanceRequestSerial(0), 0, &length, 0, 0, 0)));
  ASSERT_EQ(length, 28);
  ASSERT_GT(live.session->SendToConnection(request.get(), length, 0, 1), 0);
  ASSERT_TRUE(livequote::Pump(
      [&] { return fixture.Cell(Last) != std::string(GetEmptyValueText()) && !fixture.Cell(Last).empty(); }, 20))
      << live.ServerLog();
  // the first four minutes: open 101.00, high 106.00, low 99.00, last 105.00
  EXPECT_EQ(fixture.Cell(Last), "+105.00");
  EXPECT_EQ(fixture.Cell(Open), "+101.00");
  EXPECT_EQ(fixture.Cell(High), "+106.00");
  EXPECT_EQ(fixture.Cell(Low), "-99.00");
  EXPECT_EQ(fixture.Cell(Change), "+5.00");
  EXPECT_EQ(fixture.Cell(Amplitude), "+7.07%");
  EXPECT_EQ(fixture.Cell(Sell), "+105.01") << "the server's ask, a unit above the last";
  EXPECT_EQ(fixture.Cell(Buy), "+104.99") << "its bid, a unit below";

  // the real-time push of the next minute brings the record of that minute:
  // its bid and ask, not the day's volume, fill the two rows
  std::vector<uint8_t> subscribe(28, 0);
  subscribe[0] = 0x01;
  subscribe[1] = 0x0A;
  memcpy(subscribe.data() + 8, &fixture.code, sizeof(CodeInfo));
  subscribe[16] = 1;
  memcpy(subscribe.data() + 20, &fixture.code, sizeof(CodeInfo));
  ASSERT_GT(live.session->SendToConnection(subscribe.data(), static_cast<int>(subscribe.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return fixture.Cell(Last) == "+104.00"; }, 20)) << live.ServerLog();
  EXPECT_EQ(fixture.Cell(Sell), "+104.01");
  EXPECT_EQ(fixture.Cell(Buy), "+103.99");
  EXPECT_EQ(fixture.Cell(Low), "-99.00");

  live.session->RemoveCommDataReceiver(page);
  g_liveForm = nullptr;
  DestroyWindow(page);
}

}  // namespace foreign_form_tests
