// The manager's window as the market program sees it: the library loaded by
// name, the manager opened over the host's formulas, its tabs, trees and
// buttons read from the windows, and the requests that open the notes and
// put formula trees into host windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "formulary/engine/LineRecords.h"
#include "formulary/manager/tests/support.h"

namespace {
using namespace formulary_test;
namespace pt = platform::test;

constexpr int kTabs = 1080;
// The trees have consecutive control numbers in tab order: tab 0 has 1001 and tab 3 has 1004.
constexpr int kFirstTree = 1001;

// Runs before and after each test, so that formulas or settings saved by one test do not show up
// in the trees of the next. A file that does not exist is no error, as the result of remove is
// ignored.
void RemoveSettingFiles() {
  for (const char* name : {"技术指标.exp", "交易系统.exp", "条件选股.exp", "五彩Ｋ线.exp", "FomulaDefault.cfg"})
    remove(SettingFile(name).c_str());
}

// The whole path has to match, so a root such as 条件选股 is found apart from the formulas below it.
bool Has(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Reads the window's own style bit. IsWindowVisible would also be false whenever a parent is
// hidden, and the tests look at trees without first showing the manager.
bool Visible(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Screen coordinates let controls be compared whatever their parent window is. If the control has
// no window, the rectangle stays all zero.
RECT ScreenRectOf(HWND root, int id) {
  RECT rect{};
  GetWindowRect(pt::FindControl(root, id), &rect);
  return rect;
}

// Fixture that drives the library through its loaded functions and window messages, as a host
// program would. The host and its formulas must exist before the manager opens over them, and the
// manager must be closed before they go.
class ManagerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveSettingFiles();
    ASSERT_TRUE(MarkProgramSettingFolderStarted());
    ASSERT_TRUE(lib.Load());
    host = std::make_unique<FakeHost>();
    // The added formulas stay with the host; the tests pass the returned pointers back in requests
    // and messages to say which formula is meant. MA is added without a kind and appears under
    // 技术指标.
    ma = host->Add("MA", "MA(CLOSE,5);");
    host->Add("XG", "C>O;", KIND_SELECTION);
    host->Add("JY", "C>O;", KIND_TRADING_SYSTEM);
    kx = host->Add("KX", "C>O;", KIND_COLOURED_KLINE);
    // In mode 2 the result is used as the manager's window handle.
    manager = reinterpret_cast<HWND>(lib.openCompile(reinterpret_cast<intptr_t>(host->window), 0, 2));
    ASSERT_TRUE(IsWindow(manager));
    tabs = pt::FindControl(manager, kTabs);
    ASSERT_NE(nullptr, tabs);
  }
  void TearDown() override {
    lib.closeCompile(0);
    host.reset();  // the host's maps go while the library's code is loaded
    RemoveSettingFiles();
  }
  HWND Tree(int tab) { return pt::FindControl(tabs, kFirstTree + tab); }
  // Clicks the middle of the tab's own rectangle, so the test does not depend on the width of the
  // captions. The manager is shown first because a hidden window cannot receive the click.
  void ClickTab(int tab) {
    ShowWindow(manager, SW_SHOW);
    RECT item{};
    SendMessage(tabs, TCM_GETITEMRECT, tab, (LPARAM)&item);
    pt::Click(tabs, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    pt::Pump();
  }

  // Members are destroyed in reverse order, so the lock, declared first, outlives the library and
  // the host. It is also held during both calls of RemoveSettingFiles.
  SettingFolderLock settingLock;
  Bound lib;
  std::unique_ptr<FakeHost> host;
  CExpression* ma = nullptr;
  CExpression* kx = nullptr;
  HWND manager = nullptr;
  HWND tabs = nullptr;
};

TEST_F(ManagerWindow, FourTabsShowTheHostsFormulasByKind) {
  EXPECT_EQ("公式管理", WindowText(manager));
  ASSERT_EQ(4, SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
  // Both lists are in tab order, not in the order the host added its formulas: XG was added before
  // JY but belongs to tab 2, JY to tab 1.
  const char* names[] = {"技术指标", "交易系统", "条件选股", "五彩Ｋ线"};
  const char* formulas[] = {"MA", "JY", "XG", "KX"};
  for (int tab = 0; tab < 4; ++tab) {
    EXPECT_EQ(names[tab], TabText(tabs, tab));
    HWND tree = Tree(tab);
    ASSERT_NE(nullptr, tree) << names[tab];
    std::vector<std::string> paths = TreePaths(tree);
    EXPECT_TRUE(Has(paths, std::string(names[tab]) + "/" + formulas[tab])) << names[tab];
    EXPECT_TRUE(Has(paths, "回收站")) << names[tab];
    EXPECT_EQ(tab == 0, Visible(tree)) << "only the selected tab's tree shows";
  }
  // A click on a tab shows its tree alone.
  ClickTab(2);
  EXPECT_EQ(2, SendMessage(tabs, TCM_GETCURSEL, 0, 0));
  EXPECT_TRUE(Visible(Tree(2)));
  EXPECT_FALSE(Visible(Tree(0)));
}

TEST_F(ManagerWindow, ButtonsFrameTheTabsAndFollowTheSize) {
  // The layout is checked by relations, not fixed positions: two buttons share an edge with the
  // tabs and two others lie 10 pixels beyond them. The same check therefore holds at the start and
  // at 800 by 600.
  auto check = [&](const char* when) {
    RECT tab = ScreenRectOf(manager, kTabs);
    EXPECT_EQ(tab.right, ScreenRectOf(manager, IDCANCEL).right) << when << ": 关闭 ends under the tabs' right edge";
    EXPECT_EQ(tab.bottom, ScreenRectOf(manager, 1093).bottom) << when << ": 参数修改 ends at the tabs' bottom";
    EXPECT_EQ(tab.right + 10, ScreenRectOf(manager, 7003).left) << when;
    EXPECT_EQ(tab.bottom + 10, ScreenRectOf(manager, 1084).top) << when;
  };
  check("at start");
  SetWindowPos(manager, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER);
  pt::Pump();
  check("after a resize");
  RECT before = ScreenRectOf(manager, IDCANCEL);
  SendMessage(manager, WM_SIZE, SIZE_RESTORED, 0);  // zero width and height: no relayout
  RECT after = ScreenRectOf(manager, IDCANCEL);
  EXPECT_EQ(before.left, after.left);
  EXPECT_EQ(before.top, after.top);
}

TEST_F(ManagerWindow, DragDataShowsAFormulasTabAndItsBoldState) {
  UINT drag = RegisteredMessage(MessageId::CompileDragData);
  // Code 0x1002 carries the formula's address. KX is a coloured K-line, so tab 3 is selected and
  // its item becomes the tree's current one; the result 1 says the formula was found.
  EXPECT_EQ(1, SendMessage(manager, drag, 0x1002, reinterpret_cast<LPARAM>(kx)));
  EXPECT_EQ(3, SendMessage(tabs, TCM_GETCURSEL, 0, 0));
  HWND tree = Tree(3);
  HTREEITEM selected = (HTREEITEM)SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  EXPECT_EQ("KX", TreeItemText(tree, selected));

  // Kind 16 belongs to none of the four tabs. The message returns 0 and the selection stays on tab
  // 3, where KX had put it.
  CExpression* bin = host->Add("BIN", "C;", 16);
  EXPECT_EQ(0, SendMessage(manager, drag, 0x1002, reinterpret_cast<LPARAM>(bin)));
  EXPECT_EQ(3, SendMessage(tabs, TCM_GETCURSEL, 0, 0)) << "a kind without a tab changes nothing";

  // 0x100A from the host: the item of a common indicator turns bold.
  HTREEITEM item = FindTreeItem(Tree(0), "MA");
  ASSERT_NE(nullptr, item);
  // The returned state may hold other bits than the one asked for, so the bold bit is masked out
  // before it is judged.
  EXPECT_FALSE(SendMessage(Tree(0), TVM_GETITEMSTATE, (WPARAM)item, TVIS_BOLD) & TVIS_BOLD);
  // The host changes the style in its own formula first and then sends 0x100A, on which the tree
  // item follows the formula. The result is 0 in both directions, so the item's state is the
  // proof.
  ma->AddStyle(STYLE_FAVOURITE);
  EXPECT_EQ(0, lib.onMessage(drag, 0x100A, reinterpret_cast<intptr_t>(ma)));
  EXPECT_TRUE(SendMessage(Tree(0), TVM_GETITEMSTATE, (WPARAM)item, TVIS_BOLD) & TVIS_BOLD);
  ma->RemoveStyle(STYLE_FAVOURITE);
  EXPECT_EQ(0, lib.onMessage(drag, 0x100A, reinterpret_cast<intptr_t>(ma)));
  EXPECT_FALSE(SendMessage(Tree(0), TVM_GETITEMSTATE, (WPARAM)item, TVIS_BOLD) & TVIS_BOLD);
}

TEST_F(ManagerWindow, NotesAndParameterRequests) {
  ma->SetNotes("五日均线");
  // One request is used for all calls: 0x200 opens the notes and 0x300 the parameters, and both
  // take the formula from m_pSecond. With that pointer null either code returns 0.
  ExpressRequest request;
  request.m_wCode = 0x200;
  EXPECT_EQ(0, lib.openExpress(0, reinterpret_cast<intptr_t>(&request))) << "no formula";
  request.m_pSecond = ma;
  EXPECT_EQ(1, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  HWND notes = pt::FindTopLevel("MA指标用法");
  ASSERT_NE(nullptr, notes) << "the caption is the name followed by 指标用法";
  EXPECT_EQ("五日均线", WindowText(pt::FindControl(notes, 1199)));

  request.m_wCode = 0x300;
  EXPECT_EQ(1, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  EXPECT_NE(nullptr, pt::FindTopLevel("MA参数修改"));
  request.m_pSecond = nullptr;
  EXPECT_EQ(0, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
}

TEST_F(ManagerWindow, TreesInsideHostWindowsTakeTheKindsAsked) {
  HWND pane =
      CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, host->window, nullptr, nullptr, nullptr);
  // Trees of kinds take the formulas that share the style asked for
  // (0x90008: overlays on the main chart), without their groups.
  ma->AddStyle(STYLE_MAIN_CHART | 0x1000000);
  // With 0x413, the root 条件选股 stays while XG is filtered out, whether the parameter is 0 or
  // 0x1000000. With 0x400 the same parameter filters nothing: JY, XG and KX appear although they
  // lack that style.
  struct Case {
    WORD code;
    int param;
    std::vector<const char*> present, absent;
  } cases[] = {
      {0x413, 0, {"技术指标/MA", "条件选股"}, {"条件选股/XG", "交易系统", "五彩Ｋ线", "回收站"}},
      // A wide value is a filter too; both kinds stay although the style
      // empties the tree first.
      {0x413, 0x1000000, {"技术指标/MA", "条件选股"}, {"条件选股/XG"}},
      {0x400, 0x1000000, {"技术指标/MA", "交易系统/JY", "条件选股/XG", "五彩Ｋ线/KX"}, {"回收站"}},
  };
  std::vector<HWND> made;
  for (const Case& c : cases) {
    ExpressRequest request;
    request.m_wCode = c.code;
    request.m_pSecond = pane;
    request.m_nValues[0] = c.param;
    ASSERT_NE(0, lib.openExpress(0, reinterpret_cast<intptr_t>(&request))) << std::hex << c.code;
    HWND tree = nullptr;
    // The trees of earlier rows are still in the pane and share control number 1001, so the new
    // one is recognised as the child not yet listed in made.
    for (HWND child = GetWindow(pane, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (std::find(made.begin(), made.end(), child) == made.end()) tree = child;
    ASSERT_NE(nullptr, tree);
    made.push_back(tree);
    EXPECT_EQ(1001, GetDlgCtrlID(tree));
    RECT client{}, rect{};
    // The pane is made without a border, so its window rectangle equals its client area and can be
    // compared with the tree's directly.
    GetWindowRect(pane, &client);
    GetWindowRect(tree, &rect);
    EXPECT_TRUE(EqualRect(&client, &rect)) << "the tree fills the host window";
    std::vector<std::string> paths = TreePaths(tree);
    for (const char* path : c.present) EXPECT_TRUE(Has(paths, path)) << std::hex << c.code << " " << path;
    for (const char* path : c.absent) EXPECT_FALSE(Has(paths, path)) << std::hex << c.code << " " << path;
  }
  // The manager is closed while the pane still exists, so the trees are gone because of the
  // manager and not because their parent was destroyed. TearDown calls closeCompile a second time,
  // which must do no harm.
  lib.closeCompile(0);
  for (HWND tree : made) EXPECT_FALSE(IsWindow(tree)) << "the manager's end takes its trees along";
  DestroyWindow(pane);
}

}  // namespace

namespace {

// A host pane that shows its own cursor over itself and its children, as a
// chart does with its cross.
LRESULT CALLBACK CrossCursorPane(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // By default a child passes WM_SETCURSOR to its parent first, and TRUE ends the matter there. A
  // tree that left the message to the default would thus show this cross.
  if (message == WM_SETCURSOR) {
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ManagerWindow, ATreeInsideAHostWindowShowsTheArrowOverItself) {
  // A window class is registered once per process. The static structure doubles as the mark: its
  // name is null until the first run has registered it.
  static WNDCLASSA paneClass = {};
  if (!paneClass.lpszClassName) {
    paneClass.lpfnWndProc = CrossCursorPane;
    paneClass.lpszClassName = "FormularyCrossCursorPane";
    RegisterClass(&paneClass);
  }
  // The mouse finds visible windows only, and the pane is visible only when the host window above
  // it is.
  ShowWindow(host->window, SW_SHOW);
  HWND pane = CreateWindowEx(0, "FormularyCrossCursorPane", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, host->window,
                             nullptr, nullptr, nullptr);
  ExpressRequest request;
  request.m_wCode = 0x400;
  request.m_pSecond = pane;
  ASSERT_NE(0, lib.openExpress(0, reinterpret_cast<intptr_t>(&request)));
  HWND tree = GetWindow(pane, GW_CHILD);
  ASSERT_NE(nullptr, tree);
  RECT rect{};
  GetWindowRect(tree, &rect);
  pt::MouseMove((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  pt::Pump();
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), GetCursor()) << "the host's cursor does not stand over the tree";
  // a hidden tree leaves the cursor to its host
  ShowWindow(tree, SW_HIDE);
  // The earlier part left the arrow in place, so the cross is set again; otherwise the last check
  // could not tell whether the tree had changed the cursor.
  SetCursor(LoadCursor(nullptr, IDC_CROSS));
  // A hidden window gets no mouse input from the system, so the move is sent to it directly.
  SendMessage(tree, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(LoadCursor(nullptr, IDC_CROSS), GetCursor());
  DestroyWindow(pane);
}

TEST_F(ManagerWindow, TabsTreesAndTickTreesShowTheLibrarysOwnImages) {
  HIMAGELIST tabIcons = (HIMAGELIST)SendMessage(tabs, TCM_GETIMAGELIST, 0, 0);
  ASSERT_NE(nullptr, tabIcons) << "bitmap 264 is in the library";
  EXPECT_EQ(4, ImageList_GetImageCount(tabIcons));
  for (int tab = 0; tab < 4; ++tab) {
    TCITEM item{};
    item.mask = TCIF_IMAGE;
    ASSERT_TRUE(SendMessage(tabs, TCM_GETITEM, tab, (LPARAM)&item));
    // Each tab uses the image with its own index, which is why the list must hold four.
    EXPECT_EQ(tab, item.iImage);
    HIMAGELIST icons = (HIMAGELIST)SendMessage(Tree(tab), TVM_GETIMAGELIST, TVSIL_NORMAL, 0);
    ASSERT_NE(nullptr, icons) << "bitmap 28601 stands in for a host without images";
    // Images are counted from 0, so image 28 needs a list of at least 29.
    EXPECT_EQ(29, ImageList_GetImageCount(icons)) << "the groups of the union trees use image 28";
    int cx = 0, cy = 0;
    ImageList_GetIconSize(icons, &cx, &cy);
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
  }
}

}  // namespace
