// A start-up answer that arrives while a page or a quote table is open, or
// while a page command runs, as a reconnect brings one: the market's
// records of the contracts it drops are deleted, and the page, the table
// and the frame look their stocks up again by code before they paint,
// sort, take a key or hand the command's contract on; the former names of
// the contracts dropped go with them.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/InitialData.h"
#include "quotation/shell/tests/startup_answer.h"
#include "quotation/views/BaseView.h"

namespace {

constexpr uint16_t GoldMarket = 0x6100, GoldKind = 0x6101;

// The start-up answer of one gold market of the contracts.
std::string GoldAnswer(const std::vector<const char*>& codes) { return GoldStartupAnswer(GoldMarket, GoldKind, codes); }

int32_t Apply(const std::string& answer) { return ApplyStartupAnswer(answer); }

StockUserInfo* Listed(const char* code) { return ListedStock(GoldKind, code); }

std::string CodeOf(const StockUserInfo* stock) { return stock ? stock->GetCode().GetString() : "none"; }

// The code of the listed record a pointer is, without reading it: "none"
// for null, "unlisted" for a record the market no longer holds.
std::string ListedCodeOf(const StockUserInfo* stock) {
  if (!stock) return "none";
  for (const char* code : {"AU9999", "AG9999", "AUTD"})
    if (Listed(code) == stock) return code;
  return "unlisted";
}

class PageView : public CQVBaseView {
 public:
  CWnd* KeyFrame() override { return nullptr; }
};

class MarketRebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qshell::InitDataServices services;
    services.prepareTrendFile = [](CQVBourseInfo*) {};
    services.saveMarket = [](CQVBourseInfo*) {};
    qshell::SetInitDataServices(services);
    GetKLineHost().postRequests = [](int, RequestList&, LengthList&, const StockList&, uint32_t) {};
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
  }
  void TearDown() override {
    GetKLineHost().postRequests = nullptr;
    qshell::SetInitDataServices(qshell::InitDataServices());
    parent.DestroyWindow();
  }

  TempProgramFolder folder;  // empties the market table at the end
  CWnd parent;
};

TEST_F(MarketRebuildTest, AnOpenPageLooksItsStocksUpAgainWhenTheMarketIsRebuilt) {
  struct Case {
    const char* what;
    std::vector<const char*> after;
    const char* current;              // the page's stock after the answer
    std::vector<std::string> paging;  // its paging list
    int pagingIndex;                  // after Page Down
    const char* paged;                // the pane's stock after Page Down
  } cases[] = {
      {"the answer keeps every contract",
       {"AU9999", "AG9999", "AUTD"},
       "AU9999",
       {"AU9999", "AG9999", "AUTD"},
       1,
       "AG9999"},
      {"the answer drops the page's contract", {"AG9999", "AUTD"}, "none", {"AG9999", "AUTD"}, -1, "AU9999"},
      {"the answer drops the next contract", {"AUTD", "AU9999"}, "AU9999", {"AU9999", "AUTD"}, 1, "AUTD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    {
      PageView view;
      ASSERT_TRUE(view.CreateView(&parent, CRect(0, 0, 600, 400), 1));
      StockUserInfo* shown = Listed("AU9999");
      ASSERT_NE(nullptr, shown);
      auto pane = std::make_unique<CCutTechAnalysis>(&view, shown, 3, 6, 0x24, 0);
      pane->SetRect(RECT{0, 0, 600, 400}, &view);
      view.AddObject(pane.get());
      view.currentStock = shown;
      view.displayRequest.code = shown->codeInfo;
      const std::vector<StockUserInfo*> list{shown, Listed("AG9999"), Listed("AUTD")};
      ASSERT_EQ(0, view.SetPagingList(&view.displayRequest, &list, -1));
      view.AddCreatedObject(pane.get(), view.displayRequest, shown, false);

      ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer(c.after)));
      // what the page stores, paints and pages through reads its stocks
      EXPECT_STREQ("AU9999", view.GetActiveRequest()->code.GetCode());
      view.Invalidate();
      view.UpdateWindow();
      view.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
      EXPECT_EQ(c.paged, CodeOf(pane->GetStock()));
      EXPECT_EQ(c.current, CodeOf(view.currentStock));
      std::vector<std::string> paging;
      for (StockUserInfo* stock : view.pagingList) paging.push_back(CodeOf(stock));
      EXPECT_EQ(c.paging, paging);
      EXPECT_EQ(c.pagingIndex, view.pagingIndex);
      ASSERT_EQ(1u, view.createdList.size());
      EXPECT_EQ(c.current, CodeOf(view.createdList[0]->stock));

      view.RemoveAllObjects();
      pane.reset();
    }
  }
}

TEST_F(MarketRebuildTest, APageCommandsContractIsLookedUpAgainWhenTheAnswerComesWhileItRuns) {
  // An outer command with AU9999 opens an inner one with AUTD, in which the
  // answer comes; each reads the frame's contract after it.
  struct Case {
    const char* what;
    std::vector<const char*> after;
    const char* inner;  // the contract while the inner command runs on
    const char* outer;  // the contract once it has ended
  } cases[] = {
      {"the answer keeps every contract", {"AU9999", "AG9999", "AUTD"}, "AUTD", "AU9999"},
      {"the answer drops the outer command's contract", {"AG9999", "AUTD"}, "AUTD", "none"},
      {"the answer drops the inner command's contract", {"AU9999", "AG9999"}, "none", "AU9999"},
  };
  constexpr UINT Outer = 29180, Inner = 29181;
  struct CommandView : CView {
    void OnDraw(CDC*) override {}
    BOOL OnCommand(WPARAM command, LPARAM) override {
      if (command == Outer) {
        frame->OpenPageByCommand(Inner, Listed("AUTD"));
        outer = ListedCodeOf(frame->PageCommandContract());
      } else if (command == Inner) {
        EXPECT_EQ(qshell::InitStatusDone, Apply(answer));
        inner = ListedCodeOf(frame->PageCommandContract());
      }
      return TRUE;
    }
    CQVChildFrame* frame = nullptr;
    std::string answer, inner, outer;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    CChildFrame frame;
    auto* view = new CommandView;  // deleted with its window
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 77));
    view->frame = &frame;
    view->answer = GoldAnswer(c.after);
    frame.CMDIChildWnd::SetActiveView(view, FALSE);
    ASSERT_EQ(1, frame.OpenPageByCommand(Outer, Listed("AU9999")));
    EXPECT_EQ(c.inner, view->inner);
    EXPECT_EQ(c.outer, view->outer);
    EXPECT_EQ(nullptr, frame.PageCommandContract()) << "no command runs";
    frame.CMDIChildWnd::SetActiveView(nullptr, FALSE);
    view->DestroyWindow();
  }
}

TEST_F(MarketRebuildTest, AQuoteTableKeepsTheRowsOfTheContractsStillListed) {
  struct Case {
    const char* what;
    std::vector<const char*> after;
    std::vector<std::string> rows;  // the grid's rows after the answer
    const char* current;            // its current row's contract then
    std::vector<std::string> resorted;
    const char* moved;  // the current row's contract after a key down
  } cases[] = {
      {"the answer keeps every contract",
       {"AU9999", "AG9999", "AUTD"},
       {"AUTD", "AU9999", "AG9999"},
       "AU9999",
       {"AG9999", "AU9999", "AUTD"},
       "AUTD"},
      {"the answer drops the current row's contract",
       {"AG9999", "AUTD"},
       {"AUTD", "AG9999"},
       "AG9999",
       {"AG9999", "AUTD"},
       "AUTD"},
      {"the answer drops a contract above the current row",
       {"AG9999", "AU9999"},
       {"AU9999", "AG9999"},
       "AU9999",
       {"AG9999", "AU9999"},
       "AU9999"},
      {"the answer drops a contract below the current row",
       {"AUTD", "AU9999"},
       {"AUTD", "AU9999"},
       "AU9999",
       {"AU9999", "AUTD"},
       "AUTD"},
  };
  constexpr int Finance = 11151;  // a column the table sorts by keys of its own
  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
    auto* table = new CQVGridTable;  // a window that deletes itself
    table->AddColumn(ColumnId::Name);
    table->AddColumn(ColumnId::Price);
    table->AddColumn(ColumnId::Code);
    ASSERT_NE(0u, table->Create(CRect(0, 0, 500, 300), &host, 0));
    table->InitTable(GridTableInit());
    CArray<StockUserInfo*, StockUserInfo*> rows;
    for (const char* code : {"AU9999", "AG9999", "AUTD"}) rows.Add(Listed(code));
    table->SetRowStocks(rows);
    GridTableInit fill;
    fill.options = TableInit::RowList;
    table->InitTable(fill);
    const int codeCol = table->GetColumnIndex(ColumnId::Code);
    const int nameCol = table->GetColumnIndex(ColumnId::Name);  // the names are the codes
    ASSERT_EQ(1, table->SortItems(nameCol, FALSE, 1));
    table->SetFocusCell(2, codeCol);  // AUTD, AU9999, AG9999: descending puts the larger first
    ASSERT_EQ("AU9999", CodeOf(table->GetCurrentStock()));
    const int fixed = table->GetFixedRowCount();
    table->GetSortKeyCache().Sort(&table->m_ayRowStock, Finance, 1, fixed);
    ASSERT_LT(0, table->GetSortKeyCache().GetKeyCount());
    std::vector<std::string> list;  // the row list, in the keys' order, less the codes dropped
    for (int i = fixed; i < table->GetRowStockCount(); ++i) {
      const std::string code = CodeOf(table->GetRowStockByIndex(i));
      for (const char* kept : c.after)
        if (code == kept) list.push_back(code);
    }

    ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer(c.after)));
    table->Invalidate();
    table->UpdateWindow();
    // the next request asks for the contracts of the rows left
    const RequestPacket packet = table->MakeAskData(1, nullptr);
    const std::string asked(packet.begin(), packet.end());
    for (const char* code : {"AU9999", "AG9999", "AUTD"}) {
      const CodeInfo key = MakeKey(GoldKind, code);
      EXPECT_EQ(std::count(c.rows.begin(), c.rows.end(), code) == 1,
                asked.find(std::string(reinterpret_cast<const char*>(&key), sizeof key)) != std::string::npos)
          << code;
    }
    auto gridRows = [&] {
      std::vector<std::string> codes;
      for (int row = fixed; row < table->GetRowCount(); ++row) codes.push_back(CodeOf(table->GetRowStock(row)));
      return codes;
    };
    auto listed = [&] {
      std::vector<std::string> codes;
      for (int i = fixed; i < table->GetRowStockCount(); ++i) codes.push_back(CodeOf(table->GetRowStockByIndex(i)));
      return codes;
    };
    EXPECT_EQ(c.rows, gridRows());
    EXPECT_EQ(c.current, CodeOf(table->GetCurrentStock()));
    EXPECT_EQ(list, listed());
    // sorted again, by the grid and by the table's own keys (the other way)
    ASSERT_EQ(1, table->SortItems(nameCol, TRUE, 1));
    EXPECT_EQ(c.resorted, gridRows());
    table->GetSortKeyCache().Sort(&table->m_ayRowStock, Finance, 0, fixed);
    std::vector<std::string> resorted = listed();
    std::sort(resorted.begin(), resorted.end());
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, resorted);
    table->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(c.moved, CodeOf(table->GetCurrentStock()));
    table->DestroyWindow();
  }
  host.DestroyWindow();
}

// The former names of the contracts (loaded at start: copies of their
// records, for the keyboard search) go with the contracts a reconnect's
// answer drops; those of the contracts it keeps stay.
TEST_F(MarketRebuildTest, TheFormerNamesOfTheContractsTheAnswerDropsGoWithThem) {
  ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999", "AUTD"})));
  CreateSpecialBourses();
  CQVBourseInfo* former = GetBourseInfo(static_cast<short>(Bourse::Reserved));
  ASSERT_NE(former, nullptr);
  std::ofstream(platform::NativePath(GetSystemPath(FolderKind::Setting) + "oldname.ini"), std::ios::binary)
      << "[股票曾用名]\r\nAUTD=金延期,旧金\r\nAG9999=白银\r\n";
  ASSERT_EQ(1, GetPublicData()->LoadFormerNames(true));
  ASSERT_EQ(3, former->stockCount);

  ASSERT_EQ(qshell::InitStatusDone, Apply(GoldAnswer({"AU9999", "AG9999"})));
  ASSERT_EQ(1, former->stockCount);
  EXPECT_EQ("白银", std::string(former->GetStock(0)->GetName()));
  EXPECT_EQ(Listed("AG9999"), GetStockByCodeInfo(&former->GetStock(0)->codeInfo, 0));
  EXPECT_EQ(1, former->kinds[0].stockCount);
}

}  // namespace
