// The program's table host: a quote table finds the page frame it lies in,
// a click in it makes its page the frame's current page (told and focused,
// the frame's view activated), the frame's active page view and its
// display request come from the frame's page state, and the pane a table
// marks keeps its mark only while it lives.
#include <gtest/gtest.h>

#include <string.h>

#include "quotation/foundation/tests/support.h"
#include "quotation/grid/QVGridCtrl.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/views/PageFrame.h"
#include "quotation/views/PageTableHost.h"
#include "quotation/views/ViewCutPage.h"

namespace {

// A page that counts its activations.
class CountingPage : public CViewCutPage {
 public:
  void OnActivateView(BOOL active) override {
    active ? ++activated : ++deactivated;
    CViewCutPage::OnActivateView(active);
  }
  int activated = 0, deactivated = 0;
};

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
  auto* left = new CountingPage;
  auto* right = new CountingPage;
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

}  // namespace
