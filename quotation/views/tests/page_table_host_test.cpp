// The program's table host: a quote table finds the page frame it lies in,
// a click in it makes its page the frame's current page (told and focused,
// the frame's view activated), the frame's active page view and its
// display request come from the frame's page state, and the pane a table
// marks keeps its mark only while it lives. A table's function keys, menus
// and double clicks reach its page through the host; the trading window
// hears the table's instrument; a table in a unit of a split page toggles
// the unit.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "quotation/foundation/tests/support.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/ChildFrameSplit.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/PageViews.h"
#include "quotation/shell/TradeArea.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageTable.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/TabManagerView.h"
#include "quotation/views/ViewCutPage.h"

namespace {

// A page that counts its activations.
class HostCountingPage : public CViewCutPage {
 public:
  void OnActivateView(BOOL active) override {
    active ? ++activated : ++deactivated;
    CViewCutPage::OnActivateView(active);
  }
  int activated = 0, deactivated = 0;
};

// A page that records what the tables ask of it.
class RecordingPage : public HostCountingPage {
 public:
  int ShowRequestInPage(const DisplayRequest* request, int pageId, BOOL requestData) override {
    shown.push_back(*request);
    shownIn.push_back(pageId);
    shownOnce.push_back(false);
    return 1;
  }
  // the detail page's own (0 names it), shown there once
  int ShowInSystemPage(const DisplayRequest* request, int pageId, BOOL requestData) override {
    shown.push_back(*request);
    shownIn.push_back(pageId ? pageId : 26023);
    shownOnce.push_back(true);
    return 1;
  }
  void ShowPageMenu(UINT flags, int x, int y) override { menus.push_back({flags, CPoint(x, y)}); }
  int ChangeStock(const StockUserInfo* stock, uint32_t flags, const std::vector<StockUserInfo*>* list) override {
    changedTo = stock;
    changeFlags = flags;
    changeList = list ? *list : std::vector<StockUserInfo*>();
    return 1;
  }
  std::vector<DisplayRequest> shown;
  std::vector<int> shownIn;
  std::vector<bool> shownOnce;
  std::vector<std::pair<UINT, CPoint>> menus;
  const StockUserInfo* changedTo = nullptr;
  uint32_t changeFlags = 99;
  std::vector<StockUserInfo*> changeList;
};

// A page a grid paints into.
class PaintedPage : public RecordingPage, public GridPageView {
 public:
  CRect GetDrawRect() override {
    CRect client;
    GetClientRect(&client);
    return client;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return RecordingPage::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> commands;
};

// A right-side panel of a page: the window a table's keys and menus go up to.
class Panel : public CWnd, public TableKeyHost {};

// A page frame that records the commands it receives and the page-data
// flag at that time.
class HostCommandFrame : public CChildFrame {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back({LOWORD(wParam), qshell::IsPageLoading()});
    return TRUE;
  }
  std::vector<std::pair<UINT, bool>> commands;
};

StockUserInfo HostMakeStock(uint16_t type, const char* code, const char* name) {
  StockUserInfo stock;
  stock.codeInfo = MakeKey(type, code);
  strncpy(stock.name, name, sizeof stock.name - 1);
  return stock;
}

class PageTableHostTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPageTableHost(); }
  void TearDown() override {
    RemovePageTableHost();
    qshell::RecordActiveChildFrame(nullptr);
    qshell::SetFrameHooks(qshell::FrameHooks());
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  CMainFrame* MainFrame(CWinApp& app) {
    qshell::FrameHooks hooks;
    hooks.openFormulary = [](HWND) { return false; };
    hooks.connectAll = [](CQVChildFrame*) { return true; };
    qshell::SetFrameHooks(hooks);
    qshell::ResetFirstFrameFlags();
    auto* frame = new CMainFrame;
    if (!frame->CreateMainFrame("Quotation")) return nullptr;
    app.m_pMainWnd = frame;
    return frame;
  }
  // A page frame of the main frame with two pages of its page tree, the
  // left one its root.
  template <class Frame = CChildFrame>
  Frame* PageFrame(CMainFrame* main, RecordingPage*& left, RecordingPage*& right) {
    auto* frame = new Frame;
    qshell::FramePage record;
    record.name = "市场报价";
    if (!frame->CreatePageFrame(main, record)) return nullptr;
    left = new RecordingPage;
    right = new RecordingPage;
    left->SetAutoDelete(true);
    right->SetAutoDelete(true);
    EXPECT_TRUE(left->CreateView(frame, CRect(0, 0, 400, 300), 1));
    EXPECT_TRUE(right->CreateView(frame, CRect(400, 0, 800, 300), 2));
    state_.pages = {left, right};
    state_.frameView = left;
    RegisterPageFrame(frame, &state_);
    return frame;
  }
  // A quote table of four rows in `parent`, a stock per data row.
  CQVGridTable* Table(CWnd* parent, std::vector<StockUserInfo>& stocks) {
    auto* table = new CQVGridTable;
    EXPECT_NE(0u, table->Create(CRect(0, 0, 300, 200), parent, 100));
    table->SetRowCount(static_cast<int>(stocks.size()) + 1);
    table->SetColumnCount(3);
    table->SetFixedRowCount(1);
    table->AddRowStock(nullptr);  // the heading row
    for (StockUserInfo& stock : stocks) table->AddRowStock(&stock);
    return table;
  }
  // A grid of five rows and three columns in `parent`.
  CQVGridCtrl* Grid(CWnd* parent) {
    auto* grid = new CQVGridCtrl;
    EXPECT_NE(0u, grid->Create(CRect(0, 0, 300, 200), parent, 100));
    grid->SetRowCount(5);
    grid->SetColumnCount(3);
    grid->SetFixedRowCount(1);
    return grid;
  }
  static LPARAM CellPoint(CQVGridCtrl* grid, int row, int col) {
    CRect cell;
    grid->GetCellRect(row, col, &cell);
    return MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y);
  }
  TempProgramFolder folder_;
  CPageFrameState state_;
};

TEST_F(PageTableHostTest, AClickInATableMakesItsPageTheActivePaneOfItsFrame) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  auto* frame = new CChildFrame;
  qshell::FramePage record;
  record.name = "市场报价";
  ASSERT_TRUE(frame->CreatePageFrame(main, record));
  // two pages of the frame's page tree, a table in each
  auto* left = new HostCountingPage;
  auto* right = new HostCountingPage;
  left->SetAutoDelete(true);
  right->SetAutoDelete(true);
  ASSERT_TRUE(left->CreateView(frame, CRect(0, 0, 400, 300), 1));
  ASSERT_TRUE(right->CreateView(frame, CRect(400, 0, 800, 300), 2));
  CPageFrameState state;
  state.pages = {left, right};
  state.frameView = left;
  RegisterPageFrame(frame, &state);
  left->displayRequest.kind = 130;
  right->displayRequest.kind = 131;
  strcpy(right->displayRequest.name, "现货");
  CQVGridCtrl* leftGrid = Grid(left);
  CQVGridCtrl* rightGrid = Grid(right);
  TableHost& host = GetTableHost();
  ASSERT_NE(nullptr, dynamic_cast<CPageTableHost*>(&host));
  EXPECT_EQ(frame, leftGrid->GetChildFrame()) << "the nearest page frame above the table";
  EXPECT_EQ(frame, rightGrid->GetChildFrame());
  EXPECT_EQ(right, rightGrid->GetOwnerPage());
  qshell::RecordActiveChildFrame(frame);
  EXPECT_EQ(frame, host.GetActiveChildFrame());
  EXPECT_EQ(left, host.GetActivePageView(frame)) << "before any click the root page";

  // a click in the right table: its page is current, told and focused
  rightGrid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(rightGrid, 2, 1));
  rightGrid->SendMessage(WM_LBUTTONUP, 0, CellPoint(rightGrid, 2, 1));
  EXPECT_EQ(right, state.currentPage);
  EXPECT_EQ(right, state.activeView);
  EXPECT_EQ(1, right->activated);
  EXPECT_EQ(right, host.GetActivePageView(frame));
  EXPECT_EQ(rightGrid->GetSafeHwnd(), ::GetFocus()) << "the table keeps the keyboard focus";
  DisplayRequest request;
  ASSERT_TRUE(host.GetPageDisplayRequest(host.GetActivePageView(frame), &request));
  EXPECT_EQ(131, request.kind);
  EXPECT_STREQ("现货", request.name);
  // a second click there changes nothing; a right click in the left table
  // moves the pane back and tells both pages
  rightGrid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(rightGrid, 3, 1));
  EXPECT_EQ(1, right->activated);
  leftGrid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, CellPoint(leftGrid, 1, 1));
  leftGrid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(leftGrid, 1, 1));
  EXPECT_EQ(left, state.currentPage);
  EXPECT_EQ(1, left->activated);
  EXPECT_EQ(1, right->deactivated);

  // a window outside the frame is no pane of it
  CWnd outside;
  outside.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
  CQVGridCtrl* loose = Grid(&outside);
  EXPECT_EQ(nullptr, loose->GetChildFrame());
  EXPECT_EQ(nullptr, loose->GetOwnerPage());
  host.SetActivePane(frame, loose);
  EXPECT_EQ(left, state.currentPage);
  loose->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(loose, 1, 1));
  EXPECT_EQ(left, state.currentPage);

  // the pane a table marks, until it goes
  EXPECT_EQ(nullptr, host.GetCurrentPane(frame));
  host.SetCurrentPane(frame, rightGrid);
  EXPECT_EQ(rightGrid, host.GetCurrentPane(frame));
  rightGrid->DestroyWindow();  // the grid deletes itself with its window
  EXPECT_EQ(nullptr, host.GetCurrentPane(frame)) << "a pane that went is no longer current";
  loose->DestroyWindow();

  // the shell's page opener and page-data flag
  EXPECT_EQ(frame, host.OpenPageInFrame(frame, "")) << "an empty name is the frame itself";
  EXPECT_EQ(nullptr, host.OpenPageInFrame(&outside, ""));
  host.SetPageLoading(false);
  EXPECT_FALSE(qshell::IsPageLoading());
  host.SetPageLoading(true);
  EXPECT_TRUE(qshell::IsPageLoading());

  // the page the frame remembers goes with its window
  UnregisterPageFrame(frame);
  outside.DestroyWindow();
  leftGrid->DestroyWindow();
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// F1 and F2 in a table show the detail display of the table's instrument in
// the detail page (the page's request with the table's code, its kind made
// a detail kind); F10 and the kind without details show nothing. F6 shows
// the user's own block in the market quote page.
TEST_F(PageTableHostTest, TheFunctionKeysOfATableShowItsInstrumentsDetailsThroughItsPage) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  RecordingPage *left = nullptr, *right = nullptr;
  CChildFrame* frame = PageFrame(main, left, right);
  ASSERT_NE(nullptr, frame);
  qshell::RecordActiveChildFrame(frame);
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x1101, "600001", "甲"), HostMakeStock(0x1101, "600002", "乙")};
  CQVGridTable* table = Table(left, stocks);
  table->SetFocusCell(2, 1);
  left->displayRequest.kind = 105;
  left->displayRequest.flags = 0x30006;
  left->displayRequest.code = MakeKey(0x1101, "600009");
  table->SendMessage(WM_KEYDOWN, VK_F1, 0);
  ASSERT_EQ(1u, left->shown.size()) << "F1 goes to the frame's active page";
  EXPECT_EQ(26023, left->shownIn[0]);
  EXPECT_EQ(101, left->shown[0].kind);
  EXPECT_EQ(0x30006u, left->shown[0].flags);
  EXPECT_EQ(0, memcmp(&stocks[1].codeInfo, &left->shown[0].code, sizeof(CodeInfo))) << "the table's instrument";
  table->SendMessage(WM_KEYDOWN, VK_F10, 0);
  EXPECT_EQ(1u, left->shown.size()) << "F10 shows nothing";

  struct Case {
    int32_t kind;
    uint16_t type;
    UINT key;
    int32_t detail;  // 0: nothing shown
  } cases[] = {
      {105, 0x1101, VK_F2, 98}, {36, 0x1101, VK_F1, 101}, {101, 0x1101, VK_F1, 101}, {96, 0x1101, VK_F1, 97},
      {96, 0x1101, VK_F2, 98},  {96, 0x1100, VK_F1, 102}, {105, 0x1100, VK_F2, 103}, {130, 0x1100, VK_F2, 103},
      {144, 0x1101, VK_F1, 0},  {96, 0x1101, VK_F10, 0},
  };
  TableHost& host = GetTableHost();
  for (const Case& c : cases) {
    right->shown.clear();
    right->shownIn.clear();
    right->shownOnce.clear();
    DisplayRequest request;
    request.kind = c.kind;
    request.code = MakeKey(c.type, "000300");
    host.PassPageKey(right, c.key, &request);
    if (!c.detail) {
      EXPECT_TRUE(right->shown.empty()) << c.kind << " " << c.key;
      continue;
    }
    ASSERT_EQ(1u, right->shown.size()) << c.kind << " " << c.key;
    EXPECT_EQ(c.detail, right->shown[0].kind) << c.kind << " " << c.key;
    EXPECT_EQ(26023, right->shownIn[0]);
    EXPECT_EQ(c.key == VK_F2, right->shownOnce[0]) << "F2 shows the detail once, F1 as any request";
  }

  // F6: the user's own block in the market quote page
  right->shown.clear();
  right->shownIn.clear();
  right->shownOnce.clear();
  right->displayRequest = DisplayRequest();
  right->displayRequest.kind = 130;
  right->displayRequest.code = MakeKey(0x1100, "");
  host.ShowUserBlock(right);
  ASSERT_EQ(1u, right->shown.size());
  EXPECT_EQ(0, right->shownIn[0]) << "the market quote page";
  EXPECT_EQ(130, right->shown[0].kind);
  EXPECT_EQ(0x8300u, right->shown[0].flags);
  EXPECT_STREQ("自选板块", right->shown[0].name);
  EXPECT_EQ(0x1101, static_cast<uint16_t>(right->shown[0].code.type)) << "the code type one up";
  right->displayRequest.kind = 1;
  host.ShowUserBlock(right);
  EXPECT_EQ(1u, right->shown.size()) << "a page of kind 1 shows no block";

  table->DestroyWindow();
  UnregisterPageFrame(frame);
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// A right click in a table without rows that drops into a page shows the
// page's menu 31906 where the click was; a table in a right-side panel of a
// part page shows that page's menu; in a panel of a plain page nothing.
TEST_F(PageTableHostTest, ARightClickInATableShowsTheMenuOfItsPage) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  RecordingPage *left = nullptr, *right = nullptr;
  CChildFrame* frame = PageFrame(main, left, right);
  ASSERT_NE(nullptr, frame);
  std::vector<StockUserInfo> none;
  CQVGridTable* empty = Table(right, none);
  empty->m_pDropTargetWnd = right;
  empty->SetWindowPos(nullptr, 30, 20, 300, 200, SWP_NOZORDER);
  ::SetCursorPos(0, 0);
  CPoint screen(0, 0);
  right->ScreenToClient(&screen);
  empty->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(50, 60));
  ASSERT_EQ(1u, right->menus.size());
  EXPECT_EQ(31906u, right->menus[0].first) << "the menu of a table without rows";
  EXPECT_EQ(screen, right->menus[0].second) << "at the cursor, in the page's points";

  // a table in a right-side panel
  Panel panel;
  ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 390, 290), left, 7));
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x1101, "600001", "甲")};
  CQVGridTable* inPanel = Table(&panel, stocks);
  TableHost& host = GetTableHost();
  EXPECT_FALSE(host.ShowParentPageMenu(inPanel, CPoint(5, 5))) << "the page is no part page";
  EXPECT_TRUE(left->menus.empty());
  left->options |= 0x1000000;
  EXPECT_TRUE(host.ShowParentPageMenu(inPanel, CPoint(5, 5)));
  ASSERT_EQ(1u, left->menus.size());
  EXPECT_EQ(0u, left->menus[0].first);
  EXPECT_EQ(CPoint(15, 15), left->menus[0].second) << "the table's point in the page";
  EXPECT_FALSE(host.ShowParentPageMenu(empty, CPoint(5, 5))) << "a table right in a page";

  empty->DestroyWindow();
  inPanel->DestroyWindow();
  panel.DestroyWindow();
  UnregisterPageFrame(frame);
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// Enter in a table opens the instrument's default page and hands its
// active page the instrument with the table's instruments to page through;
// the host's page facts: options, the frame's page count, the frame's own
// page.
TEST_F(PageTableHostTest, EnterInATableHandsTheDefaultPageTheInstrumentAndTheTablesList) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  RecordingPage *left = nullptr, *right = nullptr;
  CChildFrame* frame = PageFrame(main, left, right);
  ASSERT_NE(nullptr, frame);
  TableHost& host = GetTableHost();
  EXPECT_EQ(2, host.GetPaneCount(right));
  EXPECT_TRUE(host.IsOwnPage(left));
  EXPECT_FALSE(host.IsOwnPage(right));
  right->options = 0x1000030;
  EXPECT_EQ(0x1000000, host.TestViewOption(right, 0x1000000));
  EXPECT_EQ(0, host.TestViewOption(left, 0x1000000));
  EXPECT_EQ(0, host.PageTakesTrendCommand(right)) << "no current pane";
  CViewCutPage loose;
  Panel outside;
  outside.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
  ASSERT_TRUE(loose.CreateView(&outside, CRect(0, 0, 50, 50), 1));
  EXPECT_EQ(-1, host.GetPaneCount(&loose)) << "outside a page frame";
  EXPECT_FALSE(host.IsOwnPage(&loose));

  // the default page of the code opens in this frame
  std::vector<CString> opened;
  qshell::DocumentServices documents;
  documents.openPageForCode = [&](const CString& code, int pageId, bool, int) -> CQVChildFrame* {
    opened.push_back(code);
    return frame;
  };
  qshell::InstallDocumentServices(documents);
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x1101, "600001", "甲"), HostMakeStock(0x1101, "600002", "乙"),
                                       HostMakeStock(0x1101, "600003", "丙")};
  CQVGridTable* table = Table(&outside, stocks);
  table->SetFocusCell(2, 1);
  table->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  qshell::InstallDocumentServices(qshell::DocumentServices());
  ASSERT_EQ(1u, opened.size());
  EXPECT_STREQ("600002", opened[0]);
  EXPECT_EQ(&stocks[1], left->changedTo) << "the frame's active page takes the instrument";
  EXPECT_EQ(0u, left->changeFlags);
  EXPECT_EQ((std::vector<StockUserInfo*>{&stocks[0], &stocks[1], &stocks[2]}), left->changeList);

  table->DestroyWindow();
  loose.DestroyWindow();
  outside.DestroyWindow();
  UnregisterPageFrame(frame);
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// The trading client's window, once the trading area embeds it, hears the
// instrument of a table the user clicks; before that nothing is sent.
TEST_F(PageTableHostTest, TheEmbeddedTradingWindowHearsTheInstrumentOfTheTable) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  qshell::CTradeArea area(main);
  ASSERT_TRUE(area.Create());
  qshell::SetTradeArea(&area);
  class Client : public CWnd {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        heard.push_back(CString(static_cast<const char*>(data->lpData), static_cast<int>(data->cbData)));
        return 1;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<CString> heard;
  } client;
  ASSERT_TRUE(client.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 100, 100, nullptr, 0));
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x5210, "AUTD", "黄金延期")};
  Panel parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 400, 300, nullptr, 0);
  CQVGridTable* table = Table(&parent, stocks);
  table->SetFocusCell(1, 1);
  table->SendMessage(WM_KEYUP, VK_DOWN, 0);
  EXPECT_TRUE(client.heard.empty()) << "nothing embedded yet";
  EXPECT_EQ(nullptr, GetTableHost().GetTradeWindow());

  const std::string text =
      std::to_string(reinterpret_cast<intptr_t>(client.GetSafeHwnd())) + " " + std::to_string(qshell::tradecode::Embed);
  COPYDATASTRUCT data{0, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
  area.OnCopyData(&data);
  ASSERT_EQ(client.GetSafeHwnd(), GetTableHost().GetTradeWindow());
  table->SendMessage(WM_KEYUP, VK_DOWN, 0);
  ASSERT_EQ(1u, client.heard.size());
  EXPECT_EQ(CPublicData::GetContractName(&stocks[0].codeInfo), client.heard[0]);

  client.DestroyWindow();
  EXPECT_EQ(nullptr, GetTableHost().GetTradeWindow()) << "a window that went is no trading window";
  qshell::SetTradeArea(nullptr);
  table->DestroyWindow();
  parent.DestroyWindow();
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// A table in a unit of a split page toggles the unit: command 29998 goes to
// the page frame while the page-data flag is off, and the flag comes back.
// A unit that fills its frame has nothing to toggle.
TEST_F(PageTableHostTest, ATableInAUnitOfASplitPageTogglesTheUnit) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  auto* frame = new HostCommandFrame;
  qshell::FramePage record;
  record.name = "多图组合";
  ASSERT_TRUE(frame->CreatePageFrame(main, record));
  auto* root = new CQVSplitViewBase;
  root->SetAutoDelete(true);
  ASSERT_TRUE(root->CreateView(frame, CRect(0, 0, 600, 400), 1));
  ASSERT_EQ(1, root->ResplitPage(cutpage::TwoColumns));
  ASSERT_NE(nullptr, dynamic_cast<CQVSplitViewBase*>(root->m_pFirstPage));
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x1101, "600001", "甲")};
  CQVGridTable* inUnit = Table(root->m_pFirstPage, stocks);
  CQVGridTable* inRoot = Table(root, stocks);
  qshell::SetPageLoading(true);
  TableHost& host = GetTableHost();
  EXPECT_TRUE(host.ToggleSplitUnit(inUnit));
  ASSERT_EQ(1u, frame->commands.size());
  EXPECT_EQ(29998u, frame->commands[0].first);
  EXPECT_FALSE(frame->commands[0].second) << "sent while the page-data flag is off";
  EXPECT_TRUE(qshell::IsPageLoading());
  EXPECT_FALSE(host.ToggleSplitUnit(inRoot));
  EXPECT_EQ(1u, frame->commands.size());

  inUnit->DestroyWindow();
  inRoot->DestroyWindow();
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// A press in a grid that paints into a part page of a split page frame
// makes that page the frame's remembered page, its current page and active
// view, once; a page without the part option, or in another frame, is not
// activated so.
TEST_F(PageTableHostTest, APressInAGridActivatesItsPartPageInItsSplitPageFrame) {
  CWinApp app("Quotation");
  CMainFrame* main = MainFrame(app);
  ASSERT_NE(nullptr, main);
  auto* frame = new CChildFrameSplit;
  qshell::FramePage record;
  record.name = "多图组合";
  ASSERT_TRUE(frame->CreatePageFrame(main, record));
  PaintedPage* pages[3] = {new PaintedPage, new PaintedPage, new PaintedPage};
  CQVGridCtrl* grids[3] = {};
  for (int i = 0; i < 3; ++i) {
    pages[i]->SetAutoDelete(true);
    ASSERT_TRUE(pages[i]->CreateView(frame, CRect(300 * i, 0, 300 * i + 290, 300), 1 + i));
    grids[i] = Grid(pages[i]);
  }
  pages[0]->options |= 0x1000000;
  pages[1]->options |= 0x1000000;
  state_.pages = {pages[0], pages[1], pages[2]};
  state_.frameView = pages[2];
  RegisterPageFrame(frame, &state_);
  EXPECT_EQ(nullptr, CViewCutPage::SplitFrameActivePage(frame));
  grids[1]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(grids[1], 2, 1));
  grids[1]->SendMessage(WM_LBUTTONUP, 0, CellPoint(grids[1], 2, 1));
  EXPECT_EQ(pages[1], CViewCutPage::SplitFrameActivePage(frame));
  EXPECT_EQ(pages[1], state_.currentPage);
  EXPECT_EQ(pages[1], state_.activeView);
  EXPECT_EQ(1, pages[1]->activated);
  EXPECT_EQ(0, pages[1]->ActivateInSplitFrame()) << "the frame's page already";
  EXPECT_EQ(1, pages[0]->ActivateInSplitFrame());
  EXPECT_EQ(pages[0], CViewCutPage::SplitFrameActivePage(frame));
  EXPECT_EQ(pages[0]->GetSafeHwnd(), ::GetFocus());
  EXPECT_EQ(0, pages[2]->ActivateInSplitFrame()) << "no part page";
  grids[2]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(grids[2], 2, 1));
  EXPECT_EQ(pages[0], CViewCutPage::SplitFrameActivePage(frame));

  // a part page of a plain page frame
  auto* plain = new CChildFrame;
  ASSERT_TRUE(plain->CreatePageFrame(main, record));
  auto* other = new PaintedPage;
  other->SetAutoDelete(true);
  ASSERT_TRUE(other->CreateView(plain, CRect(0, 0, 200, 200), 1));
  other->options |= 0x1000000;
  EXPECT_EQ(0, other->ActivateInSplitFrame());

  for (CQVGridCtrl* grid : grids) grid->DestroyWindow();
  UnregisterPageFrame(frame);
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// Enter in a table that paints into a page showing its instrument in place
// gives that page the trend command while the page has a current pane, and
// opens nothing; without a current pane nothing happens.
TEST_F(PageTableHostTest, EnterInATableOfAnInPlacePageGivesThePageTheTrendCommand) {
  Panel outside;
  outside.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 400, 300, nullptr, 0);
  auto* page = new PaintedPage;
  page->SetAutoDelete(true);
  ASSERT_TRUE(page->CreateView(&outside, CRect(0, 0, 400, 300), 1));
  page->options |= 0x1000000;
  StockUserInfo shown = HostMakeStock(0x6101, "AUTD", "黄金延期");
  page->currentStock = &shown;
  std::vector<StockUserInfo> stocks = {HostMakeStock(0x6101, "AU9999", "黄金9999")};
  CQVGridTable* table = Table(page, stocks);
  table->SetFocusCell(1, 1);
  std::vector<CString> opened;
  qshell::DocumentServices documents;
  documents.openPageForCode = [&](const CString& code, int, bool, int) -> CQVChildFrame* {
    opened.push_back(code);
    return nullptr;
  };
  qshell::InstallDocumentServices(documents);
  table->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(page->commands.empty()) << "no current pane";
  CQVBase pane;
  page->activePane = &pane;
  table->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(std::vector<UINT>{30024}, page->commands);
  EXPECT_TRUE(opened.empty()) << "the page shows the instrument in place";
  page->activePane = nullptr;
  page->options &= ~0x1000000u;
  page->commands.clear();
  table->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(page->commands.empty());
  EXPECT_EQ(std::vector<CString>{"AUTD"}, opened) << "the page's instrument opens its page";
  qshell::InstallDocumentServices(qshell::DocumentServices());
  page->currentStock = nullptr;
  table->DestroyWindow();
  outside.DestroyWindow();
}

}  // namespace
