// End to end on loopback: the summary block a trend answer (0x0301) or a
// tick answer (0x0305) carries holds only the day's outer and inner volume
// (none for Hong Kong), so the quote forms keep the last deal's volume
// (现手), its time, the trades and the spreads of the real-time answer. The
// simulated quote server's day agrees with itself: after its real-time
// answer, its trend and tick answers of the same minutes leave every cell
// of a form as it was.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/panels/HKTables.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/panels/QuoteTables.h"
#include "quotation/panels/StockTitle.h"
#include "quote_tables_support.h"
#include "support.h"

namespace trend_summary_live_tests {

using namespace tabletests;

CQVDrawObj* g_form = nullptr;
CQVView* g_view = nullptr;
std::map<uint16_t, int> g_handled;

LRESULT CALLBACK PageWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    if (g_form) g_form->OnAnswerData(reinterpret_cast<const void*>(lParam), g_view);
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (data && note->done >= 16) ++g_handled[static_cast<uint16_t>(data[0] | data[1] << 8)];
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Each cell with the label of its row, for a readable difference.
std::vector<std::string> LabelledCells(const CDrawRTable& table) {
  std::vector<std::string> cells;
  for (int i = 0; i < table.CellCount(); ++i) {
    CString text;
    table.GetCellText(i, text);
    const int row = i < table.RowLines().GetSize() ? i : -1;
    cells.push_back(std::string(row >= 0 ? table.RowLines().GetAt(row)->text : "") + "=" + std::string(text));
  }
  return cells;
}

std::vector<uint8_t> Summary(uint16_t minute, uint32_t current, uint32_t outer, uint32_t inner, uint32_t trades) {
  std::vector<uint8_t> block(24, 0);
  Put(block, ExtraBlock::Minute, minute);
  Put(block, ExtraBlock::Current, current);
  Put(block, ExtraBlock::Outer, outer);
  Put(block, ExtraBlock::Inner, inner);
  Put(block, ExtraBlock::Trades, trades);
  return block;
}

// With answers made here: the outer and inner volume of a trend or tick
// answer's summary go over the real-time answer's summary, whose last
// deal's volume and time stay; a form the same real-time answer reached
// with the two sides changed shows the same.
TEST(TrendSummary, TheTrendAnswersOuterAndInnerVolumeGoOverTheRealTimeSummary) {
  FramedView framed;
  SessionMarket market(0x1101, {"600000"}, 100);
  const CodeInfo code = Code(0x1101, "600000");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(stock, nullptr);
  stock->prevClose = 1000;
  std::vector<uint8_t> record(StockRecord::Size, 0);
  const int32_t quote[] = {990, 1050, 980, 1010, 123400};
  for (int i = 0; i < 5; ++i) Put(record, 4 * i, quote[i]);
  Put(record, StockRecord::LotParameter, int16_t(100));
  auto form = [&] {
    return std::unique_ptr<CDrawRStockForm>(static_cast<CDrawRStockForm*>(
        MakeQuoteTable(QuoteTableKind::StockForm, 1, &framed.view, stock, RECT{0, 0, 240, 400})));
  };
  auto take = [&](CDrawRStockForm& to, const std::vector<uint8_t>& answer) {
    Notified notified(answer);
    to.OnAnswerData(notified.get(), &framed.view);
  };
  for (const auto& [type, summaryAt, quoteAt] : {std::tuple<uint16_t, int, int>{0x0301, 20, 44}, {0x0305, 16, 40}}) {
    SCOPED_TRACE(type);
    auto shown = form(), expected = form();
    take(*shown, RealTime(0x0201, code, {Entry(code, Summary(5, 300, 80000, 43000, 77), record)}));
    std::vector<uint8_t> trend = AnswerHead(type, code);
    trend.resize(208, 0);
    Put(trend, summaryAt + ExtraBlock::Outer, uint32_t(86000));
    Put(trend, summaryAt + ExtraBlock::Inner, uint32_t(47000));
    Put(trend, quoteAt, stock->prevClose);
    for (int i = 1; i < 5; ++i) Put(trend, quoteAt + 4 * i, quote[i]);
    take(*shown, trend);
    take(*expected, RealTime(0x0201, code, {Entry(code, Summary(5, 300, 86000, 47000, 77), record)}));
    EXPECT_EQ(LabelledCells(*shown), LabelledCells(*expected));
  }
}

// The title's status letters are the real-time answer's and the pushes':
// the summary of a trend or tick answer holds none.
TEST(TrendSummary, TheTitleKeepsTheStatusLettersOfThePushOverTrendAnswers) {
  FramedView framed;
  SessionMarket market(0x1101, {"600000"}, 100);
  const CodeInfo code = Code(0x1101, "600000");
  StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
  ASSERT_NE(stock, nullptr);
  std::unique_ptr<CDrawRStockTitle> title(static_cast<CDrawRStockTitle*>(
      MakeQuoteTable(QuoteTableKind::Title, 0, &framed.view, stock, RECT{0, 0, 240, 30})));
  ASSERT_NE(title, nullptr);
  std::vector<uint8_t> summary(24, 0);
  memcpy(summary.data() + ExtraBlock::Status, ".B..", 4);
  Notified push(RealTime(0x0A01, code, {Entry(code, summary, std::vector<uint8_t>(StockRecord::Size, 0))}));
  title->OnAnswerData(push.get(), &framed.view);
  uint32_t letters = 0;
  memcpy(&letters, ".B..", 4);
  ASSERT_EQ(title->GetStatusLetters(), letters);
  for (uint16_t type : {uint16_t(0x0301), uint16_t(0x0305)}) {
    std::vector<uint8_t> trend = AnswerHead(type, code);
    trend.resize(208, 0);
    Notified notified(trend);
    title->OnAnswerData(notified.get(), &framed.view);
    EXPECT_EQ(title->GetStatusLetters(), letters) << std::hex << type;
  }
}

struct Case {
  const char* name;
  uint16_t type;
  const char* code;
  int32_t previousClose;
  QuoteTableKind kind;
  int formKind;
  const char* current;  // the label of the last deal's volume
  std::vector<std::string> arguments;
  const char* instruments;  // the server's instrument list, none: its own
};

TEST(TrendSummaryLive, TrendAndTickAnswersLeaveTheFormsAsTheRealTimeAnswerFilledThem) {
  const std::vector<Case> cases = {
      {"the stock form of a gold spot contract",
       0x6101,
       "AU100",
       39000,
       QuoteTableKind::StockForm,
       1,
       "现手",
       {},
       "24833 AU100 gold100 39000\n"},
      {"the futures form of a deferred gold contract",
       0x6101,
       "AUTD",
       39000,
       QuoteTableKind::FuturesForm,
       0,
       "现手",
       {},
       "24833 AUTD goldTD 39000\n"},
      {"the Hong Kong form", 0x2101, "00168", 4235, QuoteTableKind::HKForm, 0, "现量", {"--hong-kong"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelsProgramFolder folder;
    FramedView framed;
    SessionMarket market(c.type, {c.code}, c.type == 0x2101 ? 1000 : 100);
    const CodeInfo code = Code(c.type, c.code);
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    ASSERT_NE(stock, nullptr);
    stock->prevClose = c.previousClose;
    livequote::LiveQuote live;
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--trend-points", "5"});
    if (c.instruments) {
      ASSERT_EQ(system(("mkdir -p " + live.serverDir.File("data")).c_str()), 0);
      ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File("data/instruments.txt"), c.instruments));
      // a fall among rises: the outer and the inner volume both count
      ASSERT_TRUE(testsupport::WriteFile(live.serverDir.File(std::string("data/trend-") + c.code + ".txt"),
                                         "39030 5\n39020 3\n38990 7\n39040 2\n39050 4\n39060 6\n"));
    }
    ASSERT_TRUE(live.Start(folder.native + "Communication.ini", arguments)) << live.why;

    std::unique_ptr<CDrawRTable> form(static_cast<CDrawRTable*>(MakeQuoteTable(
        c.kind, c.formKind, &framed.view, stock, RECT{0, 0, 240, c.kind == QuoteTableKind::FuturesForm ? 500 : 400})));
    ASSERT_NE(form, nullptr);
    g_form = form.get();
    g_view = &framed.view;
    g_handled.clear();
    HWND page = livequote::MakeWindow("TrendSummaryLivePage", PageWindow);
    live.session->AddCommDataReceiver(page);
    auto ask = [&](uint16_t type) {
      std::vector<uint8_t> request = Request(type, code);
      return live.session->SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1) > 0 &&
             livequote::Pump([&] { return g_handled[type] >= 1; }, 20);
    };

    ASSERT_TRUE(ask(0x0201)) << live.ServerLog();
    const std::vector<std::string> filled = LabelledCells(*form);
    bool currentShown = false;
    for (const std::string& cell : filled) {
      if (cell.rfind(c.current, 0) != 0) continue;
      CString value(cell.substr(cell.find('=') + 1).c_str());
      currentShown = value.Trim() != CString(GetEmptyValueText()).Trim() && !value.IsEmpty();
    }
    EXPECT_TRUE(currentShown) << "the real-time answer shows the last deal's volume";
    for (uint16_t type : {uint16_t(0x0301), uint16_t(0x0305)}) {
      ASSERT_TRUE(ask(type)) << live.ServerLog();
      EXPECT_EQ(LabelledCells(*form), filled) << "after the answer " << std::hex << type;
    }

    live.session->RemoveCommDataReceiver(page);
    g_form = nullptr;
    DestroyWindow(page);
  }
}

}  // namespace trend_summary_live_tests
