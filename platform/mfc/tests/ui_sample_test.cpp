// The sample quote program run as a whole, driven only as a user drives it:
// clicks on the menu bar, its pop-ups, the toolbar, the header, the
// splitter bar and the tab control, keys through the application's message
// loop (accelerators, MDI keys), drags between its views; what it shows is
// read back as texts, states and pictures.
#include <gtest/gtest.h>

#include "platform/base/tests/suite_paths.h"
#include "pdf_info.h"

#include <afxpriv.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/mfc/tests/ui_frames_fixture.h"
#include "platform/paths.h"
#include "platform/mfc/tests/ui_sample_app.h"
#include "platform/user_test.h"
#include "ui_steps.h"

using namespace platform::test;
using namespace sample_app;

namespace {

using pdftest::PdfInfo;

std::string MenuString(HMENU m, UINT pos) {
  char buf[256] = "";
  ::GetMenuString(m, pos, buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class SampleTest : public ::testing::Test {
 protected:
  CSampleApp* app = nullptr;
  CMainFrame* frame = nullptr;

  void SetUp() override {
    ClearMessageBoxes();
    app = new CSampleApp;
    app->m_nCmdShow = SW_SHOW;
    ASSERT_TRUE(app->InitInstance());
    frame = (CMainFrame*)app->m_pMainWnd;
    frame->MoveWindow(0, 0, 800, 560);
    Idle();
  }
  void TearDown() override {
    SetModalHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    Pump();
    frames_test::TakeQuit();
    app->ExitInstance();
    delete app;
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
  }

  // What the application's loop does until nothing is pending: messages
  // through PreTranslateMessage, then the idle-time updates.
  void Idle() {
    for (int round = 0; round < 5; round++) {
      frames_test::PumpApp();
      for (LONG n = 0; app->OnIdle(n); n++) {
      }
      MSG m;
      if (!::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) break;
    }
  }
  void KeyApp(UINT vk, std::initializer_list<UINT> mods = {}) {
    frames_test::KeyApp(vk, mods);
    Idle();
  }
  void ClickAt(POINT screen) {
    MouseMove(screen.x, screen.y);
    MouseDown(screen.x, screen.y);
    MouseUp(screen.x, screen.y);
    Idle();
  }
  void ClickIn(HWND h, const RECT& client) {
    Click(h, Centre(client).x, Centre(client).y);
    Idle();
  }

  CQuoteFrame* ActiveSheet() { return dynamic_cast<CQuoteFrame*>(frame->MDIGetActive()); }
  CListCtrl& List() { return ActiveSheet()->GetList()->GetListCtrl(); }
  CTreeCtrl& Tree() { return ActiveSheet()->GetTree()->GetTreeCtrl(); }
  CQuoteDoc* Doc() { return (CQuoteDoc*)ActiveSheet()->GetActiveDocument(); }

  // The index of the bar's pop-up whose text starts with `text`.
  int BarIndex(const char* text) {
    HMENU bar = ::GetMenu(frame->m_hWnd);
    for (int i = 0; i < ::GetMenuItemCount(bar); i++)
      if (MenuString(bar, i).rfind(text, 0) == 0) return i;
    return -1;
  }
  // Clicks the bar's pop-up `text`; `inside` runs while it is open, with
  // the pop-up's menu, and must close it (a key, a click).
  void WithMenu(const char* text, std::function<void(HMENU)> inside) {
    int i = BarIndex(text);
    ASSERT_GE(i, 0) << text;
    HMENU bar = ::GetMenu(frame->m_hWnd);
    HMENU popup = ::GetSubMenu(bar, i);
    RECT r;
    ASSERT_TRUE(::GetMenuItemRect(frame->m_hWnd, bar, i, &r));
    static std::function<void()> step;
    static bool ran;
    ran = false;
    step = [&] { inside(popup); };
    SetModalHandler([](HWND) {
      if (ran) return;
      ran = true;
      step();
    });
    // alternate sides of the item, so that two presses in a row are not a
    // double click
    static int side = 0;
    side = !side;
    POINT p{side ? r.left + 4 : r.right - 4, (r.top + r.bottom) / 2};
    // a press on the bar drops the pop-up down and tracks it at once
    MouseMove(p.x, p.y);
    MouseDown(p.x, p.y);
    Idle();
    SetModalHandler(nullptr);
    MouseUp(p.x, p.y);
    Idle();
    EXPECT_TRUE(ran) << "the pop-up never opened";
  }
  // Chooses the command `id` of a menu bar pop-up with the mouse.
  void ChooseMenu(const char* text, UINT id) {
    WithMenu(text, [&](HMENU popup) {
      for (int k = 0; k < ::GetMenuItemCount(popup); k++)
        if (::GetMenuItemID(popup, k) == id) {
          RECT r;
          ASSERT_TRUE(::GetMenuItemRect(frame->m_hWnd, popup, k, &r));
          POINT p = Centre(r);
          MouseMove(p.x, p.y);
          MouseUp(p.x, p.y);
          return;
        }
      ADD_FAILURE() << "no item " << id;
      Key(VK_ESCAPE);
    });
  }
  UINT MenuState(HMENU popup, UINT id) { return ::GetMenuState(popup, id, MF_BYCOMMAND); }

  // The toolbar button of command id, in the bar's client coordinates.
  RECT ButtonRect(UINT id) {
    RECT r{};
    frame->m_wndToolBar.GetItemRect(frame->m_wndToolBar.CommandToIndex(id), &r);
    return r;
  }
  void ClickButton(UINT id) { ClickIn(frame->m_wndToolBar.m_hWnd, ButtonRect(id)); }
  BOOL ButtonEnabled(UINT id) {
    return !(frame->m_wndToolBar.GetButtonStyle(frame->m_wndToolBar.CommandToIndex(id)) & TBBS_DISABLED);
  }
  RECT RowRect(int item) {
    RECT r{};
    List().GetItemRect(item, &r, LVIR_BOUNDS);
    return r;
  }
  void ClickRow(int item, std::initializer_list<UINT> mods = {}) {
    for (UINT m : mods) KeyDown(m);
    RECT r = RowRect(item);
    Click(List().m_hWnd, r.left + 20, (r.top + r.bottom) / 2);
    for (UINT m : mods) KeyUp(m);
    Idle();
  }
  std::vector<int> Selected() {
    std::vector<int> v;
    for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
      v.push_back(i);
    return v;
  }
  CString Pane(int i) { return frame->m_wndStatusBar.GetPaneText(i); }
  std::string PngPath(const char* name) { return suitepaths::BinaryDir() + "/" + name; }
};

TEST_F(SampleTest, StartsAsAnMdiProgramWithAQuoteSheet) {
  CQuoteFrame* sheet = ActiveSheet();
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ("行情示例 - 行情1", Text(frame->m_hWnd));
  EXPECT_EQ("行情1", Text(sheet->m_hWnd));
  // the sheet's menu is on the bar while it is active
  EXPECT_EQ(app->m_pQuoteTemplate->m_hMenuShared, ::GetMenu(frame->m_hWnd));
  EXPECT_EQ(5, ::GetMenuItemCount(::GetMenu(frame->m_hWnd)));
  // the bars: a rebar with the toolbar and the find bar, a status bar with
  // its indicators
  EXPECT_EQ(2u, frame->m_wndReBar.GetReBarCtrl().GetBandCount());
  EXPECT_EQ(11, frame->m_wndToolBar.GetToolBarCtrl().GetButtonCount());
  EXPECT_EQ(frame->m_wndReBar.m_hWnd, ::GetParent(frame->m_wndToolBar.m_hWnd));
  EXPECT_EQ(CString("Ready"), Pane(0));
  EXPECT_EQ(CString("已选 0"), Pane(1));
  CRect bar, status, client;
  frame->m_wndReBar.GetWindowRect(&bar);
  frame->m_wndStatusBar.GetWindowRect(&status);
  ::GetWindowRect(frame->m_hWndMDIClient, &client);
  EXPECT_EQ(bar.bottom, client.top) << "the MDI client fills what the bars leave";
  EXPECT_EQ(status.top, client.bottom);
  // the list holds every quote, the tree the markets
  EXPECT_EQ(CQuoteDoc::kCount, List().GetItemCount());
  EXPECT_EQ(4, List().GetHeaderCtrl()->GetItemCount());
  EXPECT_EQ(CString("600000"), List().GetItemText(0, 0));
  EXPECT_EQ(CString("沪A0000"), List().GetItemText(0, 1));
  EXPECT_EQ(CString("101665"), List().GetItemText(9999, 0));
  EXPECT_EQ(9u, Tree().GetCount());
  EXPECT_EQ(::GetFocus(), List().m_hWnd);

  ASSERT_TRUE(SaveWindowPNG(frame->m_hWnd, PngPath("sample_mdi.png").c_str()));
}

TEST_F(SampleTest, MenuCommandsFollowTheirUpdateHandlers) {
  // Edit > Copy is disabled while nothing is selected, enabled after a click
  WithMenu("编辑", [&](HMENU popup) {
    EXPECT_TRUE(MenuState(popup, ID_EDIT_COPY) & MF_GRAYED);
    EXPECT_FALSE(MenuState(popup, ID_SQ_REFRESH) & MF_GRAYED) << "the document handles it";
    Key(VK_ESCAPE);
  });
  ClickRow(3);
  WithMenu("编辑", [&](HMENU popup) {
    EXPECT_FALSE(MenuState(popup, ID_EDIT_COPY) & MF_GRAYED);
    Key(VK_ESCAPE);
  });
  // View > Grid lines shows its state as a check and toggles it when chosen
  WithMenu("查看", [&](HMENU popup) {
    EXPECT_FALSE(MenuState(popup, ID_SQ_GRID) & MF_CHECKED);
    EXPECT_TRUE(MenuState(popup, ID_VIEW_TOOLBAR) & MF_CHECKED);
    Key(VK_ESCAPE);
  });
  ChooseMenu("查看", ID_SQ_GRID);
  EXPECT_TRUE(List().GetExtendedStyle() & LVS_EX_GRIDLINES);
  WithMenu("查看", [&](HMENU popup) {
    EXPECT_TRUE(MenuState(popup, ID_SQ_GRID) & MF_CHECKED);
    Key('G');  // its mnemonic chooses it again
  });
  EXPECT_FALSE(List().GetExtendedStyle() & LVS_EX_GRIDLINES);
  // View > Status bar hides the bar; the MDI client takes the room
  ChooseMenu("查看", ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
  CRect client, mdi;
  frame->GetClientRect(&client);
  ::GetWindowRect(frame->m_hWndMDIClient, &mdi);
  frame->ScreenToClient(&mdi);
  EXPECT_EQ(client.bottom, mdi.bottom);
  // Help > About is the application's
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  ChooseMenu("帮助", ID_APP_ABOUT);
  EXPECT_EQ(1, app->m_nAbout);
  ASSERT_EQ(1u, MessageBoxes().size());
  EXPECT_EQ("行情示例 1.0", MessageBoxes()[0].text);
}

// The menu bar by keyboard through the application's loop: Alt, a
// mnemonic, arrows and Enter run a command; the pop-ups opened so show the
// states their update handlers give.
TEST_F(SampleTest, TheMenuBarWorksByKeyboard) {
  static HMENU edit;
  static UINT copyState, refreshState;
  edit = ::GetSubMenu(::GetMenu(frame->m_hWnd), BarIndex("编辑"));
  Steps({[](HWND) { Key('E'); },
         [](HWND) {
           copyState = ::GetMenuState(edit, ID_EDIT_COPY, MF_BYCOMMAND);
           refreshState = ::GetMenuState(edit, ID_SQ_REFRESH, MF_BYCOMMAND);
           Key(VK_ESCAPE);
         },
         [](HWND) { Key(VK_LEFT); },  // from Edit to File, on the bar
         [](HWND) { Key(VK_DOWN); },  // File drops down on 新建行情表
         [](HWND) { Key(VK_DOWN); },  // 新建条件单
         [](HWND) { Key(VK_RETURN); }});
  KeyApp(VK_MENU);
  Idle();
  SetModalHandler(nullptr);
  EXPECT_TRUE(copyState & MF_GRAYED) << "nothing is selected: the update handler disables Copy";
  EXPECT_FALSE(copyState & MF_HILITE) << "and the pop-up opens on the first item it can reach";
  EXPECT_TRUE(refreshState & MF_HILITE);
  CMDIChildWnd* form = frame->MDIGetActive();
  ASSERT_NE(nullptr, form);
  EXPECT_NE(nullptr, dynamic_cast<COrderForm*>(form->GetActiveView())) << "新建条件单 ran";
  EXPECT_EQ("条件单1", Text(form->m_hWnd));
}

// A maximized child's system menu leads the bar: Alt highlights it, Down
// drops it down, its mnemonic closes the child.
TEST_F(SampleTest, AMaximizedChildsMenuWorksByKeyboard) {
  CQuoteFrame* one = ActiveSheet();
  KeyApp('N', {VK_CONTROL});
  CQuoteFrame* two = ActiveSheet();
  ASSERT_NE(one, two);
  two->MDIMaximize();
  Idle();
  static HMENU bar;
  static bool iconHot;
  bar = ::GetMenu(frame->m_hWnd);
  iconHot = false;
  Steps({[](HWND) {
           iconHot = (::GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE) != 0;
           Key(VK_DOWN);
         },
         [](HWND) { Key('C'); }});  // 关闭(&C)
  KeyApp(VK_MENU);
  Idle();
  SetModalHandler(nullptr);
  EXPECT_TRUE(iconHot) << "the child's system menu is the bar's first item";
  EXPECT_EQ(one, frame->MDIGetActive()) << "the maximized child closed";
}

TEST_F(SampleTest, ToolbarButtonsRunCommandsAndFollowTheirState) {
  CString before = List().GetItemText(0, 2);
  ClickButton(ID_SQ_REFRESH);
  EXPECT_EQ(1, Doc()->m_nRefreshes);
  EXPECT_NE(before, List().GetItemText(0, 2)) << "the price is asked for again";
  // copy: disabled until a row is selected (at idle time), then it copies
  EXPECT_FALSE(ButtonEnabled(ID_EDIT_COPY));
  ClickRow(1);
  EXPECT_TRUE(ButtonEnabled(ID_EDIT_COPY));
  ClickButton(ID_EDIT_COPY);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_TEXT);
  std::string text = h ? (const char*)::GlobalLock(h) : "";
  if (h) ::GlobalUnlock(h);
  ::CloseClipboard();
  EXPECT_EQ(std::string("600001\t沪A0001\t") + (LPCSTR)List().GetItemText(1, 2) + "\r\n", text);
  // the grid button is enabled by its command's handler and shows the check
  // state its update handler sets
  EXPECT_TRUE(ButtonEnabled(ID_SQ_GRID));
  ClickButton(ID_SQ_GRID);
  EXPECT_TRUE(List().GetExtendedStyle() & LVS_EX_GRIDLINES);
  EXPECT_TRUE(frame->m_wndToolBar.GetButtonStyle(frame->m_wndToolBar.CommandToIndex(ID_SQ_GRID)) & TBBS_CHECKED);
  // the print buttons follow the view's handlers
  EXPECT_TRUE(ButtonEnabled(ID_FILE_PRINT));
  // the button's tip is the second line of its command string
  NMTTDISPINFOA di{};
  di.hdr.hwndFrom = (HWND)frame->m_wndToolBar.SendMessage(TB_GETTOOLTIPS);
  di.hdr.idFrom = ID_SQ_REFRESH;
  di.hdr.code = TTN_NEEDTEXTA;
  frame->m_wndToolBar.SendMessage(WM_NOTIFY, 0, (LPARAM)&di);
  EXPECT_STREQ("刷新", di.lpszText ? di.lpszText : di.szText);
}

TEST_F(SampleTest, KeysMoveTheSelectionThroughTheList) {
  ClickRow(0);
  EXPECT_EQ(std::vector<int>{0}, Selected());
  KeyApp(VK_DOWN);
  KeyApp(VK_DOWN);
  EXPECT_EQ(std::vector<int>{2}, Selected());
  int page = List().GetCountPerPage();
  ASSERT_GT(page, 10);
  KeyApp(VK_NEXT);
  EXPECT_EQ(std::vector<int>{page - 1}, Selected()) << "a page down goes to the bottom of the page first";
  KeyApp(VK_NEXT);
  EXPECT_EQ(std::vector<int>{2 * page - 2}, Selected()) << "then a page further";
  KeyApp(VK_END);
  EXPECT_EQ(std::vector<int>{CQuoteDoc::kCount - 1}, Selected());
  EXPECT_EQ(CQuoteDoc::kCount - page, List().GetTopIndex());
  KeyApp(VK_HOME);
  EXPECT_EQ(0, List().GetTopIndex());
  KeyApp(VK_DOWN, {VK_SHIFT});
  KeyApp(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected());
  EXPECT_EQ(CString("已选 3"), Pane(1)) << "the status bar pane follows at idle time";
  // Ctrl+C is the sheet's accelerator for copying them
  KeyApp('C', {VK_CONTROL});
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE h = ::GetClipboardData(CF_TEXT);
  std::string text = h ? (const char*)::GlobalLock(h) : "";
  if (h) ::GlobalUnlock(h);
  ::CloseClipboard();
  EXPECT_EQ(3, (int)std::count(text.begin(), text.end(), '\n'));
}

TEST_F(SampleTest, HeaderClicksSortByTheColumn) {
  // (the header's wrapper is a temporary object, gone at idle time: keep its handle)
  HWND hdr = List().GetHeaderCtrl()->m_hWnd;
  auto header = [&] { return (CHeaderCtrl*)CWnd::FromHandle(hdr); };
  RECT price;
  header()->GetItemRect(2, &price);
  ClickRow(5);
  CString code = List().GetItemText(5, 0);
  ClickIn(hdr, price);
  std::vector<int> prices;
  for (int i = 0; i < 50; i++) prices.push_back(Doc()->m_quotes[List().GetItemData(i)].price);
  EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
  int low = prices[0];
  for (const Quote& q : Doc()->m_quotes) EXPECT_LE(low, q.price);
  HDITEM hi{};
  hi.mask = HDI_FORMAT;
  header()->GetItem(2, &hi);
  EXPECT_TRUE(hi.fmt & HDF_SORTUP);
  // the selected quote stays selected and in view wherever it went
  std::vector<int> sel = Selected();
  ASSERT_EQ(1u, sel.size());
  EXPECT_EQ(code, List().GetItemText(sel[0], 0));
  EXPECT_GE(sel[0], List().GetTopIndex());
  EXPECT_LT(sel[0], List().GetTopIndex() + List().GetCountPerPage());
  // a second click turns the order round
  ClickIn(hdr, price);
  EXPECT_GE(Doc()->m_quotes[List().GetItemData(0)].price, Doc()->m_quotes[List().GetItemData(1)].price);
  header()->GetItem(2, &hi);
  EXPECT_TRUE(hi.fmt & HDF_SORTDOWN);
  EXPECT_FALSE(hi.fmt & HDF_SORTUP);
}

TEST_F(SampleTest, DraggingTheSplitterBarMovesThePanes) {
  CSplitterWnd& split = ActiveSheet()->m_wndSplitter;
  int before, minimum;
  split.GetColumnInfo(0, before, minimum);
  CRect tree, list;
  ActiveSheet()->GetTree()->GetWindowRect(&tree);
  ActiveSheet()->GetList()->GetWindowRect(&list);
  int x = (tree.right + list.left) / 2, y = (tree.top + tree.bottom) / 2;
  MouseMove(x, y);
  MouseDown(x, y);
  Idle();
  EXPECT_TRUE(split.IsTracking());
  MouseMove(x + 30, y);
  Idle();
  MouseMove(x + 60, y + 5);
  Idle();
  MouseUp(x + 60, y + 5);
  Idle();
  int after;
  split.GetColumnInfo(0, after, minimum);
  EXPECT_EQ(before + 60, after);
  CRect tree2, list2;
  ActiveSheet()->GetTree()->GetWindowRect(&tree2);
  ActiveSheet()->GetList()->GetWindowRect(&list2);
  EXPECT_EQ(tree.Width() + 60, tree2.Width());
  EXPECT_EQ(list.left + 60, list2.left);
  EXPECT_EQ(list.right, list2.right);
  EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(SampleTest, ChildrenSwitchByKeysAndByTheWindowMenu) {
  CQuoteFrame* one = ActiveSheet();
  KeyApp('N', {VK_CONTROL});
  CQuoteFrame* two = ActiveSheet();
  ASSERT_NE(one, two);
  EXPECT_EQ("行情2", Text(two->m_hWnd));
  ClickButton(ID_SQ_FORM);
  CMDIChildWnd* form = frame->MDIGetActive();
  ASSERT_NE(nullptr, dynamic_cast<COrderForm*>(form->GetActiveView()));
  EXPECT_EQ("条件单1", Text(form->m_hWnd));
  // each kind of child brings its own menu
  EXPECT_EQ(app->m_pFormTemplate->m_hMenuShared, ::GetMenu(frame->m_hWnd));
  EXPECT_EQ(-1, BarIndex("编辑"));
  // the find button has no handler in a form: disabled at idle time
  EXPECT_FALSE(frame->m_wndFindBar.GetDlgItem(ID_SQ_FIND)->IsWindowEnabled());
  KeyApp(VK_F6, {VK_CONTROL});
  EXPECT_EQ(two, frame->MDIGetActive()) << "Ctrl+F6 goes to the child below in the stacking order";
  EXPECT_EQ(app->m_pQuoteTemplate->m_hMenuShared, ::GetMenu(frame->m_hWnd));
  EXPECT_TRUE(frame->m_wndFindBar.GetDlgItem(ID_SQ_FIND)->IsWindowEnabled());
  EXPECT_EQ("行情示例 - 行情2", Text(frame->m_hWnd));
  KeyApp(VK_F6, {VK_CONTROL});
  EXPECT_EQ(one, frame->MDIGetActive());
  // the window menu lists the children; choosing one activates it
  WithMenu("窗口", [&](HMENU popup) {
    int n = ::GetMenuItemCount(popup);
    EXPECT_EQ("&1 行情1", MenuString(popup, n - 3));
    EXPECT_EQ("&2 行情2", MenuString(popup, n - 2));
    EXPECT_EQ("&3 条件单1", MenuString(popup, n - 1));
    EXPECT_TRUE(::GetMenuState(popup, n - 3, MF_BYPOSITION) & MF_CHECKED);
    RECT r;
    ASSERT_TRUE(::GetMenuItemRect(frame->m_hWnd, popup, n - 1, &r));
    POINT p = Centre(r);
    MouseMove(p.x, p.y);
    MouseUp(p.x, p.y);
  });
  EXPECT_EQ(form, frame->MDIGetActive());
  EXPECT_EQ(::GetFocus() != nullptr && ::IsChild(form->m_hWnd, ::GetFocus()), true);
}

TEST_F(SampleTest, TheTreeAndTheFindBarBringQuotesIntoView) {
  // 深市 > 基金: the first fund of Shenzhen
  HTREEITEM fund = ActiveSheet()->GetTree()->m_hMarket[4];
  RECT r;
  ASSERT_TRUE(Tree().GetItemRect(fund, &r, TRUE));
  ClickIn(Tree().m_hWnd, r);
  EXPECT_EQ(fund, Tree().GetSelectedItem());
  std::vector<int> sel = Selected();
  ASSERT_EQ(1u, sel.size());
  EXPECT_EQ(CString("150000"), List().GetItemText(sel[0], 0));
  EXPECT_GE(sel[0], List().GetTopIndex());
  EXPECT_LT(sel[0], List().GetTopIndex() + List().GetCountPerPage());
  // the find bar in the rebar: its button's command reaches the active view
  CWnd* edit = frame->m_wndFindBar.GetDlgItem(IDC_SFIND_CODE);
  Click(edit->m_hWnd);
  Type("000042");
  CWnd* find = frame->m_wndFindBar.GetDlgItem(ID_SQ_FIND);
  Click(find->m_hWnd);
  Idle();
  sel = Selected();
  ASSERT_EQ(1u, sel.size());
  EXPECT_EQ(CString("000042"), List().GetItemText(sel[0], 0));
  EXPECT_EQ(::GetFocus(), List().m_hWnd) << "the view that found it is active again";
}

TEST_F(SampleTest, AQuoteDraggedOntoTheTreeJoinsTheWatchList) {
  RECT row = RowRect(7);
  POINT from{row.left + 20, (row.top + row.bottom) / 2};
  List().ClientToScreen(&from);
  RECT watch;
  ASSERT_TRUE(Tree().GetItemRect(ActiveSheet()->GetTree()->m_hWatch, &watch, TRUE));
  POINT to = Centre(watch);
  Tree().ClientToScreen(&to);
  static std::function<void()> step;
  static bool ran;
  ran = false;
  step = [&] {
    MouseMove(to.x + 5, to.y);
    MouseMove(to.x, to.y);
    MouseUp(to.x, to.y);
  };
  SetModalHandler([](HWND) {
    if (ran) return;
    ran = true;
    step();
  });
  MouseMove(from.x, from.y);
  MouseDown(from.x, from.y);
  MouseMove(from.x + 10, from.y + 10);  // far enough to start the drag
  Idle();
  SetModalHandler(nullptr);
  EXPECT_TRUE(ran) << "no drag loop ran";
  ASSERT_EQ(1, Doc()->m_watch.GetSize());
  EXPECT_EQ(CString("600007"), Doc()->m_watch[0]);
  HTREEITEM child = Tree().GetChildItem(ActiveSheet()->GetTree()->m_hWatch);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(CString("600007"), Tree().GetItemText(child));
  EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(SampleTest, TheOrderFormsTabsShowTheirPage) {
  app->OnNewForm();
  Idle();
  COrderForm* form = dynamic_cast<COrderForm*>(frame->MDIGetActive()->GetActiveView());
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(2, form->m_tab.GetItemCount());
  EXPECT_TRUE(form->GetDlgItem(IDC_SCODE)->IsWindowVisible());
  EXPECT_FALSE(form->GetDlgItem(IDC_SALERT)->IsWindowVisible());
  RECT tab;
  form->m_tab.GetItemRect(1, &tab);
  ClickIn(form->m_tab.m_hWnd, tab);
  EXPECT_EQ(1, form->m_tab.GetCurSel());
  EXPECT_EQ(1, form->m_nPage);
  EXPECT_FALSE(form->GetDlgItem(IDC_SCODE)->IsWindowVisible());
  EXPECT_TRUE(form->GetDlgItem(IDC_SALERT)->IsWindowVisible());
  EXPECT_TRUE(form->GetDlgItem(IDC_SLIMIT)->IsWindowVisible());
  // the shown page's edit is painted: white inside its edge
  HWND limit = form->GetDlgItem(IDC_SLIMIT)->m_hWnd;
  CRect lr;
  ::GetWindowRect(limit, &lr);
  CRect fr;
  frame->GetWindowRect(&fr);
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), WindowPixel(frame->m_hWnd, lr.left - fr.left + 5, lr.top - fr.top + 5));
  Click(form->GetDlgItem(IDC_SALERT)->m_hWnd);
  Idle();
  EXPECT_EQ(BST_CHECKED, ((CButton*)form->GetDlgItem(IDC_SALERT))->GetCheck());
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), WindowPixel(frame->m_hWnd, lr.left - fr.left + 5, lr.top - fr.top + 5))
      << "the tab control's loss of focus does not paint over the page";
  ASSERT_TRUE(SaveWindowPNG(frame->m_hWnd, PngPath("sample_form.png").c_str()));
}

TEST_F(SampleTest, TheOptionsSheetChangesPagesAndAppliesToTheLists) {
  HWND sheetSeen = nullptr;
  std::string caption, secondPage;
  Steps({
      [&](HWND h) {
        // the sheet: caption, a tab per page, the first page showing
        sheetSeen = h;
        caption = Text(h);
        HWND tab = FindControl(h, AFX_IDC_TAB_CONTROL);
        ASSERT_NE(nullptr, tab);
        EXPECT_EQ(2, (int)::SendMessage(tab, TCM_GETITEMCOUNT, 0, 0));
        EXPECT_TRUE(::IsWindowVisible(FindControl(h, IDC_SP_GRID)));
        // grid lines on, then to the second page by its tab
        Click(FindControl(h, IDC_SP_GRID));
        RECT r;
        ::SendMessage(tab, TCM_GETITEMRECT, 1, (LPARAM)&r);
        Click(tab, Centre(r).x, Centre(r).y);
      },
      [&](HWND h) {
        EXPECT_EQ(1, (int)::SendMessage(FindControl(h, AFX_IDC_TAB_CONTROL), TCM_GETCURSEL, 0, 0));
        HWND limit = FindControl(h, IDC_SP_LIMIT);
        ASSERT_NE(nullptr, limit);
        EXPECT_TRUE(::IsWindowVisible(limit));
        EXPECT_FALSE(::IsWindowVisible(FindControl(h, IDC_SP_GRID)));
        EXPECT_EQ("10", Text(limit));
        ::SendMessage(limit, EM_SETSEL, 0, -1);
        Click(limit);
        ::SendMessage(limit, EM_SETSEL, 0, -1);
        Type("15");
        secondPage = Text(limit);
        ASSERT_TRUE(SaveWindowPNG(h, PngPath("sample_options.png").c_str()));
        Click(FindControl(h, IDOK));
      },
  });
  ClickButton(ID_SQ_OPTIONS);
  SetModalHandler(nullptr);
  EXPECT_NE(nullptr, sheetSeen);
  EXPECT_EQ("选项", caption);
  EXPECT_EQ("15", secondPage);
  EXPECT_FALSE(::IsWindow(sheetSeen));
  EXPECT_TRUE(app->m_options.grid);
  EXPECT_EQ(15, app->m_options.limit);
  EXPECT_TRUE(List().GetExtendedStyle() & LVS_EX_GRIDLINES) << "the open sheets follow the options";
  EXPECT_TRUE(frame->IsWindowEnabled()) << "the frame is enabled again after the modal sheet";
}

TEST_F(SampleTest, PrintingTheSelectedRowsGivesAPdfOfTheirPages) {
  // rows 0 .. 119 selected: three pages of 50 rows
  ClickRow(0);
  KeyDown(VK_SHIFT);
  for (int i = 1; i < 120; i++) frames_test::KeyApp(VK_DOWN);
  KeyUp(VK_SHIFT);
  Idle();
  ASSERT_EQ(120u, List().GetSelectedCount());
  std::string file = PngPath("sample_print.pdf");
  unlink(file.c_str());
  static std::string win;
  win = platform::WindowsPath(file);
  std::string dialog;
  Steps({[&](HWND h) {
    dialog = Text(h);
    Click(FindControl(h, IDC_PRINT_TOFILE));
    ::SetDlgItemText(h, IDC_PRINT_FILE, win.c_str());
    Click(FindControl(h, IDOK));
  }});
  KeyApp('P', {VK_CONTROL});
  SetModalHandler(nullptr);
  EXPECT_EQ("打印", dialog);
  EXPECT_EQ("3", PdfInfo(file, "Pages:"));
  EXPECT_TRUE(ActiveSheet()->GetList()->m_printRows.empty());
}

TEST_F(SampleTest, ThePrintPreviewShowsTheSheetsPagesAndGivesTheSplitViewBack) {
  ChooseMenu("文件", ID_FILE_PRINT_PREVIEW);
  CQuoteFrame* sheet = ActiveSheet();
  ASSERT_NE(nullptr, sheet);
  CPreviewView* preview = dynamic_cast<CPreviewView*>(sheet->GetActiveView());
  ASSERT_NE(nullptr, preview) << "the preview is the active view";
  EXPECT_EQ(200u, preview->m_pPreviewInfo->GetMaxPage());
  HWND bar = FindControl(sheet->m_hWnd, AFX_IDW_PREVIEW_BAR);
  ASSERT_NE(nullptr, bar);
  Click(FindControl(bar, AFX_ID_PREVIEW_NEXT));
  Idle();
  EXPECT_EQ(2u, preview->GetCurrentPage());
  ASSERT_TRUE(SaveWindowPNG(frame->m_hWnd, PngPath("sample_preview.png").c_str()));
  Click(FindControl(bar, AFX_ID_PREVIEW_CLOSE));
  Idle();
  // the sheet is as it was: the list is the splitter's pane and active
  EXPECT_EQ(nullptr, FindControl(sheet->m_hWnd, AFX_IDW_PREVIEW_BAR));
  CQuoteListView* list = dynamic_cast<CQuoteListView*>(sheet->m_wndSplitter.GetPane(0, 1));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(list, sheet->GetActiveView());
  EXPECT_TRUE(list->IsWindowVisible());
  EXPECT_EQ(sheet->m_wndSplitter.IdFromRowCol(0, 1), list->GetDlgCtrlID());
  CRect pane;
  list->GetWindowRect(&pane);
  EXPECT_GT(pane.Width(), 100);
}

}  // namespace
