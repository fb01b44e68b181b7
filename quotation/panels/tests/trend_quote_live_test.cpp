// The quote a minute trend answer (0x0301) carries starts with the previous
// close and has no open, amount, book or lot size: the forms keep those of
// the real-time answer and take the trend's high, low, last price and
// volume. First with answers made here, then end to end on loopback: the
// quote forms of a gold spot contract, a deferred gold contract and a Hong
// Kong share take the simulated quote server's real-time answer, then its
// trend answer before any push.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/panels/HKTables.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/panels/QuoteTables.h"
#include "quotation/chart/ChartHelpers.h"
#include "quote_tables_support.h"
#include "support.h"

namespace trend_quote_live_tests {

using namespace tabletests;

std::vector<CQVDrawObj*> g_tables;
CQVView* g_view = nullptr;
std::map<uint16_t, int> g_handled;  // the answers the tables have had, by type

LRESULT CALLBACK PageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    for (CQVDrawObj* table : g_tables) table->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (data && note->done >= 16) ++g_handled[static_cast<uint16_t>(data[0] | data[1] << 8)];
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A trend answer of `code` whose quote has the previous close 1000 and the
// high, low, last price and volume given.
std::vector<uint8_t> TrendAnswer(const CodeInfo& code, int32_t high, int32_t low, int32_t last, uint32_t volume) {
  std::vector<uint8_t> answer = AnswerHead(0x0301, code);
  answer.resize(208, 0);
  Put(answer, 44, int32_t(1000));
  Put(answer, 48, high);
  Put(answer, 52, low);
  Put(answer, 56, last);
  Put(answer, 60, volume);
  return answer;
}

// A stock record with the quote fields given, a book of five levels a side
// and a lot parameter.
std::vector<uint8_t> StockQuote(int32_t open, int32_t high, int32_t low, int32_t last, uint32_t volume, bool book) {
  std::vector<uint8_t> record(StockRecord::Size, 0);
  Put(record, StockRecord::Open, open);
  Put(record, StockRecord::High, high);
  Put(record, StockRecord::Low, low);
  Put(record, StockRecord::Last, last);
  Put(record, StockRecord::Volume, volume);
  if (!book) return record;
  Put(record, StockRecord::Amount, 123456.0f);
  for (int i = 0; i < 5; ++i) {
    Put(record, StockRecord::Bid1 + 8 * i, int32_t(1009 - i));
    Put(record, StockRecord::Bid1 + 8 * i + 4, uint32_t(100 * (i + 1)));
    Put(record, StockRecord::Ask1 + 8 * i, int32_t(1011 + i));
    Put(record, StockRecord::Ask1 + 8 * i + 4, uint32_t(200 * (i + 1)));
  }
  Put(record, StockRecord::LotParameter, int16_t(1));
  return record;
}

std::vector<std::string> Cells(const CDrawRTable& table);

// Each case: what the form had, the trend answer, and the real-time record
// a form shows the same as it shows the two together.
TEST(TrendQuote, TheTrendAnswerBringsTheHighLowLastAndVolumeOverTheRealTimeRecord) {
  FramedView framed;
  SessionMarket market(0x1101, {"600000", "600001"}, 100);
  const CodeInfo code = Code(0x1101, "600000"), other = Code(0x1101, "600001");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  StockUserInfo* otherStock = GetStockByCodeInfo(&other, 0);
  ASSERT_TRUE(stock && otherStock);
  stock->prevClose = otherStock->prevClose = 1000;
  auto form = [&](StockUserInfo* of) {
    return std::unique_ptr<CDrawRStockForm>(static_cast<CDrawRStockForm*>(
        MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, of, RECT{0, 0, 240, 400})));
  };
  auto realTime = [&](CDrawRStockForm& to, const CodeInfo& of, const std::vector<uint8_t>& record) {
    Notified answer(RealTime(0x0201, of, {Entry(of, {}, record)}));
    to.OnAnswerData(answer.get(), &framed.view);
  };
  auto trend = [&](CDrawRStockForm& to, const std::vector<uint8_t>& answer) {
    Notified notified(answer);
    to.OnAnswerData(notified.get(), &framed.view);
  };
  const std::vector<uint8_t> first = StockQuote(990, 1050, 980, 1010, 123400, true);

  // before any real-time answer: no open and no book, not the previous close
  auto alone = form(stock), expected = form(stock);
  trend(*alone, TrendAnswer(code, 1050, 980, 1020, 5000));
  realTime(*expected, code, StockQuote(0, 1050, 980, 1020, 5000, false));
  EXPECT_EQ(Cells(*alone), Cells(*expected));

  // after one: its open, amount and book stay
  auto after = form(stock), merged = form(stock);
  realTime(*after, code, first);
  trend(*after, TrendAnswer(code, 1060, 970, 1030, 200000));
  std::vector<uint8_t> both = first;
  memcpy(both.data() + StockRecord::High, StockQuote(0, 1060, 970, 1030, 200000, false).data() + 4, 16);
  realTime(*merged, code, both);
  EXPECT_EQ(Cells(*after), Cells(*merged));

  // another instrument: nothing of the first one's record stays
  after->SetStock(otherStock);
  trend(*after, TrendAnswer(other, 1050, 980, 1020, 5000));
  auto otherExpected = form(otherStock);
  realTime(*otherExpected, other, StockQuote(0, 1050, 980, 1020, 5000, false));
  EXPECT_EQ(Cells(*after), Cells(*otherExpected));
}

std::vector<std::string> Cells(const CDrawRTable& table) {
  std::vector<std::string> cells;
  for (int i = 0; i < table.CellCount(); ++i) {
    CString text;
    table.GetCellText(i, text);
    cells.emplace_back(text);
  }
  return cells;
}

// On F5 the page asks for the trend (or, on the tick chart, the ticks)
// under a serial of its own, and its refresh pass asks again before the
// answer comes: the form, which took the real-time quote, takes the trend
// and tick answers of its instrument asked
// since it took that instrument, across the wrap of the serial byte, and
// refuses those asked before (for an earlier showing), those not asked yet
// and those of another instrument.
TEST(TrendQuote, TheFormTakesTheTrendAnswerAskedSinceItTookItsInstrument) {
  FramedView framed;
  SessionMarket market(0x1101, {"600000", "600001"}, 100);
  const CodeInfo code = Code(0x1101, "600000"), other = Code(0x1101, "600001");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  ASSERT_TRUE(stock);
  stock->prevClose = 1000;
  while ((AdvanceRequestSerial(0) & 0xFF) != 253) AdvanceRequestSerial(1);
  AdvanceRequestSerial(1);  // 254: the form takes its instrument under it
  std::unique_ptr<CDrawRStockForm> form(static_cast<CDrawRStockForm*>(
      MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, stock, RECT{0, 0, 240, 400})));
  Notified quote(RealTime(0x0201, code, {Entry(code, {}, StockQuote(990, 1050, 980, 1010, 123400, true))}));
  form->OnAnswerData(quote.get(), &framed.view);
  AdvanceRequestSerial(1);                // 255: the trend request of F5
  for (int pass = 0; pass < 2; ++pass) {  // 0 and 1: the refresh passes
    int16_t length = 0;
    delete[] static_cast<uint8_t*>(form->MakeAskData(nullptr, AdvanceRequestSerial(1), 0, &length, 0, 0, 0));
    ASSERT_EQ(28, length);
  }
  const struct {
    const char* what;
    const CodeInfo& of;
    int serial;
    bool taken;
    bool ticks = false;  // the tick answer: the same quote 4 bytes earlier
  } cases[] = {{"asked before the form took its instrument", code, 253, false},
               {"not asked yet", code, 2, false},
               {"another instrument's, asked since", other, 255, false},
               {"the trend request of F5", code, 255, true},
               {"asked after the wrap", code, 0, true},
               {"the tick request of F5", code, 255, true, true},
               {"ticks asked before the form took its instrument", code, 253, false, true}};
  int32_t last = 1010;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Cells(*form);
    std::vector<uint8_t> answer = TrendAnswer(c.of, 1100, 900, last += 10, 5000);
    if (c.ticks) {
      answer.erase(answer.begin() + 16, answer.begin() + 20);
      answer.resize(208, 0);  // no ticks
      Put(answer, 0, uint16_t(0x0305));
    }
    answer[2] = static_cast<uint8_t>(c.serial);
    Notified notified(answer);
    form->OnAnswerData(notified.get(), &framed.view);
    EXPECT_EQ(c.taken, Cells(*form) != before);
  }
}

// The cells of the rows whose label is one of `labels` (surrounding blanks
// aside), in row order.
std::vector<int> RowsLabelled(const CDrawRTable& table, const std::vector<std::string>& labels) {
  std::vector<int> rows;
  for (int i = 0; i < table.RowLines().GetSize(); ++i) {
    CString label(table.RowLines().GetAt(i)->text);
    label.Trim();
    for (const std::string& wanted : labels)
      if (std::string(label) == wanted) rows.push_back(i);
  }
  return rows;
}

struct Form {
  const char* name;
  CDrawRTable* table;
  std::vector<int> kept;  // the open's and the book's cells
  std::vector<std::string> before;
};

// Each form took the real-time answer of its instrument; then the trend
// answers: the open and the book stay as the real-time answer had them.
void ExpectTrendAnswersKeepTheOpenAndTheBook(livequote::LiveQuote& live, std::vector<Form>& forms,
                                             const std::vector<CodeInfo>& codes) {
  for (Form& form : forms) {
    form.before = Cells(*form.table);
    ASSERT_FALSE(form.kept.empty()) << form.name;
    for (int cell : form.kept) {
      CString text = form.before[static_cast<size_t>(cell)].c_str();
      EXPECT_NE(text.Trim(), CString(GetEmptyValueText()).Trim()) << form.name << " cell " << cell << " is filled";
    }
  }
  for (const CodeInfo& code : codes) {
    std::vector<uint8_t> trend = Request(0x0301, code);
    ASSERT_GT(live.session->SendToConnection(trend.data(), static_cast<int>(trend.size()), 0, 1), 0);
  }
  const int answers = static_cast<int>(codes.size());
  ASSERT_TRUE(livequote::Pump([&] { return g_handled[0x0301] >= answers; }, 20)) << live.ServerLog();
  for (const Form& form : forms) {
    const std::vector<std::string> after = Cells(*form.table);
    for (int cell : form.kept)
      EXPECT_EQ(after[static_cast<size_t>(cell)], form.before[static_cast<size_t>(cell)])
          << form.name << " cell " << cell << " (" << form.table->RowLines().GetAt(cell)->text << ")";
  }
}

const std::vector<std::string> BookLabels = {"卖⑤", "卖④", "卖③", "卖②", "卖①", "买①",
                                             "买②", "买③", "买④", "买⑤", "开盘"};

TEST(TrendQuoteLive, TheGoldFormsKeepTheOpenAndTheBookOfTheRealTimeAnswer) {
  PanelsProgramFolder folder;
  FramedView framed;
  SessionMarket market(0x6101, {"AU100", "AUTD"}, 100);
  const CodeInfo spot = Code(0x6101, "AU100"), deferred = Code(0x6101, "AUTD");
  StockUserInfo* spotStock = GetStockByCodeInfo(&spot, 0);
  StockUserInfo* deferredStock = GetStockByCodeInfo(&deferred, 0);
  ASSERT_TRUE(spotStock && deferredStock);
  spotStock->prevClose = deferredStock->prevClose = 39000;

  livequote::LiveQuote live;
  ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"),
                                     "24833 AU100 gold100 39000\n24833 AUTD goldTD 39000\n"));
  // the day opens above the previous close, so an open shown as the
  // previous close is told apart
  const std::string minutes = "39030 5\n39020 3\n38990 7\n39040 2\n39050 4\n39060 6\n";
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-AU100.txt"), minutes));
  ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/trend-AUTD.txt"), minutes));
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--trend-points", "5"})) << live.why;

  std::unique_ptr<CDrawRStockForm> stockForm(static_cast<CDrawRStockForm*>(
      MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, spotStock, RECT{0, 0, 240, 400})));
  std::unique_ptr<CDrawRFuturesForm> futuresForm(static_cast<CDrawRFuturesForm*>(
      MakeQuoteTable(QuoteTableKind::FuturesForm, 0, &framed.view, deferredStock, RECT{0, 0, 240, 500})));
  ASSERT_TRUE(stockForm && futuresForm);
  g_tables = {stockForm.get(), futuresForm.get()};
  g_view = &framed.view;
  g_handled.clear();
  HWND page = livequote::MakeWindow("TrendQuoteLiveGoldPage", PageWindow);
  live.session->AddCommDataReceiver(page);

  for (const CodeInfo& code : {spot, deferred}) {
    std::vector<uint8_t> quote = Request(0x0201, code);
    ASSERT_GT(live.session->SendToConnection(quote.data(), static_cast<int>(quote.size()), 0, 1), 0);
  }
  ASSERT_TRUE(livequote::Pump([&] { return g_handled[0x0201] >= 2; }, 20)) << live.ServerLog();
  // the stock form's book volumes stand in the right group beside the
  // prices, in the unlabelled rows after 委差
  std::vector<int> stockKept = RowsLabelled(*stockForm, BookLabels);
  const int ratioDifference = RowsLabelled(*stockForm, {"委差"}).at(0);
  for (int i = 1; i <= 10; ++i) stockKept.push_back(ratioDifference + i);
  std::vector<Form> forms = {{"the stock form", stockForm.get(), stockKept, {}},
                             {"the futures form", futuresForm.get(), RowsLabelled(*futuresForm, BookLabels), {}}};
  EXPECT_EQ(std::string(stockForm->CellText(0, RowsLabelled(*stockForm, {"开盘"}).at(0))), "+390.30");
  ExpectTrendAnswersKeepTheOpenAndTheBook(live, forms, {spot, deferred});

  live.session->RemoveCommDataReceiver(page);
  g_tables.clear();
  DestroyWindow(page);
}

TEST(TrendQuoteLive, TheHongKongFormKeepsTheBookAndTheLotSizeOfTheRealTimeAnswer) {
  PanelsProgramFolder folder;
  FramedView framed;
  SessionMarket market(0x2101, {"00168"}, 1000);
  const CodeInfo code = Code(0x2101, "00168");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(stock, nullptr);
  stock->prevClose = 4235;
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder.native + "Communication.ini", {"--hong-kong", "--trend-points", "10"})) << live.why;

  std::unique_ptr<CDrawRHKForm> form(
      static_cast<CDrawRHKForm*>(MakeQuoteTable(QuoteTableKind::HKForm, 0, &framed.view, stock, RECT{0, 0, 200, 400})));
  ASSERT_NE(form, nullptr);
  g_tables = {form.get()};
  g_view = &framed.view;
  g_handled.clear();
  HWND page = livequote::MakeWindow("TrendQuoteLiveHKPage", PageWindow);
  live.session->AddCommDataReceiver(page);

  std::vector<uint8_t> quote = Request(0x0201, code);
  ASSERT_GT(live.session->SendToConnection(quote.data(), static_cast<int>(quote.size()), 0, 1), 0);
  ASSERT_TRUE(livequote::Pump([&] { return g_handled[0x0201] >= 1; }, 20)) << live.ServerLog();
  ASSERT_EQ(500, HKLotSize(code));
  std::vector<Form> forms = {{"the Hong Kong form", form.get(), RowsLabelled(*form, BookLabels), {}}};
  ExpectTrendAnswersKeepTheOpenAndTheBook(live, forms, {code});
  EXPECT_EQ(500, HKLotSize(code)) << "the lot size the real-time answer stored";

  live.session->RemoveCommDataReceiver(page);
  g_tables.clear();
  DestroyWindow(page);
}

}  // namespace trend_quote_live_tests
