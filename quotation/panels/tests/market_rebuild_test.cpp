// A start-up answer that arrives while a tab of the right-hand panel shows
// a contract, as a reconnect brings one: the market's records of the
// contracts it drops are deleted, and the tab holds the listed record of
// its contract again, or none, before it asks for the contract's figures;
// with none it shows no rows.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/chart/ChartView.h"
#include "quotation/grid/QuoteRequests.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/GridFinance.h"
#include "quotation/panels/RightBottom.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/tests/startup_answer.h"
#include "support.h"

namespace {

constexpr uint16_t GoldMarket = 0x6100, GoldKind = 0x6101;
const char* const Contracts[] = {"AU9999", "AG9999", "AUTD"};

// The start-up answer of one gold market of the contracts.
std::string GoldAnswer(const std::vector<const char*>& codes) { return GoldStartupAnswer(GoldMarket, GoldKind, codes); }

int32_t Apply(const std::string& answer) { return ApplyStartupAnswer(answer); }

StockUserInfo* Listed(const char* code) { return ListedStock(GoldKind, code); }

// The code of the listed record a pointer is, without reading it: "none"
// for null, "unlisted" for a record the market no longer holds.
std::string ListedCodeOf(const StockUserInfo* stock) {
  if (!stock) return "none";
  for (const char* code : Contracts)
    if (Listed(code) == stock) return code;
  return "unlisted";
}

// The contract the tab's data query under `serial` asks the figures of
// ("none": no request).
std::string AskedCode(CDefRightBase* panel, BYTE serial = 1) {
  short length = 0;
  PanelQuery query{RightTab::ChartValue, 0, &serial, &length, nullptr};
  auto* requests = reinterpret_cast<std::vector<RequestPacket>*>(panel->SendMessage(
      RegisteredMessage(MessageId::ParentMsg), RightTab::ChartValue, reinterpret_cast<LPARAM>(&query)));
  if (!requests) return "none";
  std::unique_ptr<std::vector<RequestPacket>> owned(requests);
  for (const char* code : Contracts) {
    const CodeInfo key = MakeKey(GoldKind, code);
    if (!requests->empty() && requests->front().size() >= 16 && memcmp(requests->front().data() + 8, &key, 8) == 0)
      return code;
  }
  return "other";
}

// The statistics answer of a request of the grid under `serial` for the
// contract, with `deals` deals.
std::vector<BYTE> StatisticsAnswer(CGridFinance* grid, BYTE serial, const char* code, int32_t deals) {
  std::vector<BYTE> answer(sizeof(FinanceStatistics), 0);
  const WORD type = FinanceAnswer::Statistics;
  memcpy(answer.data(), &type, 2);
  answer[2] = serial;
  const uint32_t id = platform::IdOf(grid);
  memcpy(answer.data() + 4, &id, 4);
  const CodeInfo key = MakeKey(GoldKind, code);
  memcpy(answer.data() + 8, &key, 8);
  memcpy(answer.data() + offsetof(FinanceStatistics, dealCount), &deals, 4);
  return answer;
}

// The grid's rows below its fixed ones.
int DataRows(CQVGridTable* grid) { return grid->GetRowCount() - grid->GetFixedRowCount(); }

// The pixels of the grid's client area below its fixed rows that differ
// from the first one: 0 when nothing is drawn there.
int InkBelowFixedRows(CQVGridTable* grid) {
  platform::test::Pump();
  CRect client, window;
  grid->GetClientRect(&client);
  grid->ClientToScreen(&client);
  grid->GetWindowRect(&window);
  client.OffsetRect(-window.left, -window.top);
  if (grid->GetFixedRowCount() > 0) {
    CRect heading;
    grid->GetCellRect(grid->GetFixedRowCount() - 1, 0, &heading);
    client.top += heading.bottom;
  }
  const HWND hwnd = grid->GetSafeHwnd();
  const COLORREF back = platform::test::WindowPixel(hwnd, client.left, client.top);
  int count = 0;
  for (int y = client.top; y < client.bottom; ++y)
    for (int x = client.left; x < client.right; ++x)
      if (platform::test::WindowPixel(hwnd, x, y) != back) ++count;
  return count;
}

TEST(RightPanelRebuild, ATabHoldsTheListedRecordOfItsContractAgainOrNone) {
  struct Case {
    const char* what;
    int tab;
    std::vector<const char*> after;
    const char* shown;  // the tab's contract after the answer
    const char* asked;  // what its data query asks for then
    int rows;           // the grid's rows below its fixed ones then
  } cases[] = {
      {"chart values, the answer keeps every contract",
       RightTab::ChartValue,
       {"AU9999", "AG9999", "AUTD"},
       "AU9999",
       "AU9999",
       18},
      {"chart values, the answer drops others", RightTab::ChartValue, {"AUTD", "AU9999"}, "AU9999", "AU9999", 18},
      {"chart values, the answer drops the tab's contract",
       RightTab::ChartValue,
       {"AG9999", "AUTD"},
       "none",
       "none",
       0},
      {"placing, the answer keeps the tab's contract", RightTab::Placing, {"AU9999"}, "AU9999", "none", 1},
      {"placing, the answer drops it", RightTab::Placing, {"AG9999"}, "none", "none", 0},
      {"finance, the answer drops the tab's contract", RightTab::Finance, {"AUTD"}, "none", "none", 0},
  };
  TempProgramFolder folder;  // empties the market table at the end
  // One ex-rights event of the tab's contract for the placing tab's row.
  std::ofstream(platform::NativePath(GetSettingFilePath("default.PWR")), std::ios::binary) << std::string(16, '\0');
  LoadChuQuanFile("");
  const CodeInfo shown = MakeKey(GoldKind, "AU9999");
  ChuQuanData event;
  event.date = 20080516;
  event.dividend = 0.05f;
  FindChuQuanArray(&shown)->Add(new ChuQuanData(event));
  HostWindow host;
  qshell::InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  qshell::SetInitDataServices(services);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    std::unique_ptr<CDefRightBase> panel(MakeRightPanel(&host, c.tab));
    ASSERT_NE(nullptr, panel);
    panel->MoveWindow(0, 0, 200, 300);
    panel->OnTabSelected(c.tab, Listed("AU9999"));
    ASSERT_EQ("AU9999", ListedCodeOf(panel->GetStock()));
    CQVGridTable* grid = panel->GetGrid();
    auto* figures = dynamic_cast<CGridFinance*>(grid);
    if (c.tab == RightTab::ChartValue) figures->WriteStatisticsRows();  // as the answers bring them
    ASSERT_GT(DataRows(grid), 0);
    ASSERT_GT(InkBelowFixedRows(grid), 0);

    // the figures asked for (under the program's newest serial) before the
    // answer come after it: they are the tab's while its contract is
    // listed, nothing once it is not
    const BYTE before = GetQuoteRequests().AdvanceRequestSerial(1);
    if (c.tab == RightTab::ChartValue) {
      ASSERT_EQ("AU9999", AskedCode(panel.get(), before));
    }

    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer(c.after)));
    EXPECT_EQ(c.shown, ListedCodeOf(panel->GetStock()));
    if (c.tab == RightTab::ChartValue) {
      const std::vector<BYTE> late = StatisticsAnswer(figures, before, "AU9999", 12);
      figures->OnCommNotify(4, late.data(), late.size());
      EXPECT_EQ(c.rows, DataRows(grid)) << "the rows of the answer asked for before";
      EXPECT_EQ(c.rows ? 12 : -1, figures->GetStatistics() ? figures->GetStatistics()->dealCount : -1);
    }
    EXPECT_EQ(c.asked, AskedCode(panel.get()));
    EXPECT_EQ(c.rows, DataRows(grid));
    if (!c.rows) {
      EXPECT_EQ(0, InkBelowFixedRows(grid)) << "nothing of the rows is left on the screen";
    }
    if (c.tab == RightTab::ChartValue) {
      EXPECT_EQ(c.rows > 0, figures->GetStatistics() != nullptr);
    }
  }
  ClearChuQuanTable(true);
  qshell::SetInitDataServices(qshell::InitDataServices());
}

// The right-bottom pane made before the program's first instrument list (a
// first start, no market file yet) holds a copy of the contract without its
// figures: the list's arrival gives the copy and those of its quote form
// and ticks the listed name, previous close and five-day volume, which the
// form's volume ratio divides by; a copy of a code the list lacks keeps its
// own.
TEST(RightPanelRebuild, TheRightBottomPaneTakesTheListedFiguresOfItsContract) {
  TempProgramFolder folder;
  qshell::InitDataServices services;
  services.prepareTrendFile = [](CQVBourseInfo*) {};
  services.saveMarket = [](CQVBourseInfo*) {};
  qshell::SetInitDataServices(services);
  auto answer = [](int fiveDayVolume) {
    MarketSpec market{"上海黄金", GoldMarket, 20260105, {}, {}};
    market.kinds.push_back(KindSpec{"现货", GoldKind, 2, 100, 2, {{570, 690}, {810, 930}}});
    market.instruments.push_back(InstrumentSpec{MakeKey(GoldKind, "AUTD"), "AUTD", 59850, fiveDayVolume});
    market.instruments.push_back(InstrumentSpec{MakeKey(GoldKind, "AU9999"), "AU9999", 59880, 7});
    std::string head(20, '\0');
    head[0] = head[1] = 0x01;
    head[16] = 1;
    return head + EncodeMarket(market);
  };
  for (const char* code : {"AUTD", "AG9999"}) {
    SCOPED_TRACE(code);
    const bool listed = std::string(code) == "AUTD";
    CQVView view;
    StockUserInfo placeholder;
    placeholder.codeInfo = MakeKey(GoldKind, code);
    placeholder.prevClose = 123;
    CCutRBottom pane(RECT{}, &placeholder, &view);
    pane.SelectSubPage(40001);
    pane.SetRect(RECT{0, 0, 220, 500}, &view);
    ASSERT_NE(nullptr, pane.GetMainForm());
    ASSERT_NE(nullptr, pane.GetTickTable());
    ASSERT_EQ(qshell::InitStatusDone, Apply(answer(4000)));
    for (StockUserInfo* copy : {pane.GetStock(), pane.GetMainForm()->GetStock(), pane.GetTickTable()->GetStock()}) {
      ASSERT_NE(nullptr, copy);
      EXPECT_NE(Listed("AUTD"), copy) << "a copy still";
      EXPECT_EQ(listed ? 4000u : 0u, copy->fiveDayVolume);
      EXPECT_EQ(listed ? 59850 : 123, copy->prevClose);
      EXPECT_EQ(listed ? "AUTD" : "", std::string(copy->name, strnlen(copy->name, sizeof copy->name)));
    }
    // a later list's figures too
    ASSERT_EQ(qshell::InitStatusDone, Apply(answer(5000)));
    EXPECT_EQ(listed ? 5000u : 0u, pane.GetMainForm()->GetStock()->fiveDayVolume);
    view.objects.clear();
  }
  qshell::SetInitDataServices(qshell::InitDataServices());
}

}  // namespace
