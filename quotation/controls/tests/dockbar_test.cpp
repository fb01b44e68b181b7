// The docking bars in a real frame: the right panel's default width, closing
// and opening, zooming and moving to another side (the saved size kept on a
// page change), the menu's items, a drag that stops at the status panel's
// minimum, the right panel's width per market class kept in the profile, and
// the keys handed to the page view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotation/controls/bars/DlgToolBar.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "support.h"

namespace t = platform::test;

namespace {
// Puts docking bars into a real frame window and checks their geometry, visibility, commands,
// stored widths and key routing. Frame makes a window with an exact client size and holds Pages,
// which installs itself as the global dock bar host. The bars ask that host for the page view, the
// right view and the instrument type, so a test steers them through the fields of Pages and reads
// back what it recorded. KeyView plays the page view and keeps the keys that reach it. Tests that
// inject mouse input must pump the queue before they check.
class KeyView : public CWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> keys;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_CHAR) keys.push_back({message, wParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class Pages : public DockBarHost {
 public:
  CWnd* child = nullptr;
  CWnd* page = nullptr;
  short type = 0;
  bool failRightView = false;
  std::vector<int> flags;  // page-style flag changes: 1 set, 0 cleared
  std::vector<std::vector<int>> notes;
  std::vector<UINT> commands;
  // The host is global, so the constructor installs this object and the destructor withdraws it;
  // two of them must not be alive at once.
  Pages() { SetDockBarHost(this); }
  ~Pages() override { SetDockBarHost(nullptr); }
  CWnd* ActiveChildFrame() override { return child; }
  CWnd* ActivatePageView() override { return page; }
  CWnd* CreateRightView(CWnd* bar, UINT id) override {
    return failRightView ? nullptr : DockBarHost::CreateRightView(bar, id);
  }
  bool RightViewStockType(CWnd*, short& t) override {
    t = type;
    // Type 0 stands for a view that shows no instrument: the query then answers false.
    return type != 0;
  }
  void RightViewNotify(CWnd*, BOOL index, int kind, int codeType) override { notes.push_back({index, kind, codeType}); }
  int RightViewCommand(CWnd*, UINT command, int) override {
    commands.push_back(command);
    // Nonzero below 40031 and zero from there on, which lets a test see where the bar stops
    // asking.
    return command < 40031;
  }
  void SetPageStyleFlag(bool on) override { flags.push_back(on); }
};

struct Frame {
  ProgramFolder folder;
  Pages pages;
  // A CFrameWnd deletes itself after its window is destroyed, so it is made with new and has no
  // delete here.
  CFrameWnd* frame = new CFrameWnd;
  explicit Frame(int cx = 800, int cy = 600) {
    CRect outer(0, 0, cx, cy);
    ::AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  CRect(20, 20, 20 + outer.Width(), 20 + outer.Height()));
    // the frame's own edges: make the client area exactly cx x cy
    CRect window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    // Adds whatever the client area lacks to the window's size: had 800 been asked for and 796
    // come out, the window would grow by 4. The tests compare exact pixels and percentages of this
    // area.
    frame->SetWindowPos(nullptr, 0, 0, window.Width() + cx - client.Width(), window.Height() + cy - client.Height(),
                        SWP_NOMOVE | SWP_NOZORDER);
    pages.child = frame;
  }
  ~Frame() {
    // The window goes first and its messages are pumped while the host and the folder still exist;
    // the members are destroyed only after this body.
    frame->DestroyWindow();
    Pump();
  }
  CDlgToolBarBase* Bar(int kind) {
    CDlgToolBarBase* bar = CreateDockBar(frame, kind);
    // Without a new layout the bar would not yet have its docked rectangle, which Placed reads.
    frame->RecalcLayout();
    return bar;
  }
  CRect Placed(CWnd* bar) {
    CRect r;
    bar->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }
};

TEST(DockBars, TheRightPanelIs226WideAndClosesAndOpens) {
  Frame f;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(FindDockBar(f.frame, BarKindRight), right);
  CRect client;
  f.frame->GetClientRect(&client);
  EXPECT_EQ(f.Placed(right), CRect(client.right - 226, 0, client.right, client.bottom));
  EXPECT_TRUE(right->IsShown());
  EXPECT_NE(right->GetDlgItem(RightViewId), nullptr) << "the right view inside";

  right->OnBarCommand(BarClose);
  // A closed bar keeps an extent of 1, not 0, and opening it brings back the earlier 226.
  EXPECT_EQ(right->Extent(), 1);
  EXPECT_FALSE(right->IsWindowVisible());
  right->OnBarCommand(BarOpen);
  EXPECT_EQ(right->Extent(), 226);
  EXPECT_TRUE(right->IsWindowVisible());
  EXPECT_EQ(f.Placed(right).Width(), 226);

  right->ShowBar(-1);
  EXPECT_FALSE(right->IsShown());
  right->ShowBar(5);
  EXPECT_TRUE(right->IsShown());
}

TEST(DockBars, ZoomingATopBarChecksOnlyItsItemAndTheMenusFitTheBar) {
  Frame f(800, 600);
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  right->OnBarCommand(BarToTop);
  // The mask cuts the docking side out of the flags, which hold other bits too.
  EXPECT_EQ(right->m_nBarFlags & BarSides, BarTop);
  EXPECT_EQ(f.Placed(right).Height(), 200) << "the default size from the menu";
  right->OnBarCommand(BarZoom50);
  // Half of the 600 pixel client height; the zoom is a share of the frame, not of the bar's
  // present size.
  EXPECT_EQ(right->Extent(), 300);
  EXPECT_EQ(f.Placed(right), CRect(0, 0, 800, 300));
  std::vector<UINT> checked;
  // Walks the command ids in rising order, so the zoom item comes before the side item in the
  // expected list.
  for (UINT id = BarClose; id <= BarToRight; id++)
    if (right->IsCommandChecked(id)) checked.push_back(id);
  EXPECT_EQ(checked, (std::vector<UINT>{BarZoom50, BarToTop}));

  auto items = [](CDlgToolBarBase* bar) {
    CMenu menu;
    bar->BuildBarMenu(menu);
    std::vector<std::string> texts;
    for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); i++) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      // Separators have no text and are written as "-", so the list also shows how the items are
      // grouped.
      texts.push_back(text.IsEmpty() ? "-" : std::string(text));
    }
    return texts;
  };
  EXPECT_EQ(items(right), (std::vector<std::string>{"关闭", "-", "放大到30%", "放大到50%", "放大到75%", "放大到100%",
                                                    "-", "位于上部", "位于下部", "位于左边", "位于右边"}));
  CDlgToolBarBase* status = f.Bar(BarKindStatus2);
  EXPECT_EQ(items(status), (std::vector<std::string>{"关闭", "-", "位于上部", "位于下部"}))
      << "no zoom on a fixed bar, no left or right for a status bar";
}

TEST(DockBars, APageChangeReDocksWithTheSavedSizeButTheMenuWithTheDefault) {
  Frame f(800, 600);
  // This global outlives each frame; resetting it keeps the page of an earlier test from affecting
  // this one.
  g_lastPageKind = -1;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  right->OnBarCommand(BarToTop);
  right->OnBarCommand(BarZoom30);
  // 30% of 600 is 180, which differs from the default 200, so the checks below can tell which size
  // a docking used.
  EXPECT_EQ(right->Extent(), 180);
  right->OnPageNotify(1, 3, nullptr);
  EXPECT_EQ(right->Extent(), 180) << "kept";
  EXPECT_TRUE(right->m_nBarFlags & BarChartPage);
  EXPECT_FALSE(right->m_nBarFlags & BarKeepSaved);
  right->OnPageNotify(0, 3, nullptr);
  EXPECT_EQ(right->Extent(), 1) << "the page left: collapsed";
  right->OnPageNotify(1, 3, nullptr);
  // The collapsed extent of 1 is not taken for a saved size, or the panel would come back one
  // pixel high.
  EXPECT_EQ(right->Extent(), 200) << "collapsed: the default size again";
  right->OnBarCommand(BarZoom30);
  right->OnBarCommand(BarToTop);
  // The menu's docking drops the 180 just set by the zoom, while the page change above kept it.
  EXPECT_EQ(right->Extent(), 200) << "from the menu: the default size";
}

// The program's loop: each message walks the windows' pre-translation first.
void DockPumpTranslating() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A message consumed by the pre-translation must not be dispatched as well. The null stop
    // window lets the walk go up through all parents.
    if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

TEST(DockBars, ADragStopsTheStatusPanelAtItsMinimum) {
  Frame f;
  auto* status = dynamic_cast<CDlgToolBarStatus*>(f.Bar(BarKindStatus));
  ASSERT_NE(status, nullptr);
  ASSERT_EQ(f.Placed(status).Height(), 46);
  // the last two over the status window, which covers the bar and its band
  struct Case {
    // The bar's top edge is dragged, so moving up makes it higher, and each case starts from the
    // height the one before left: 46 - 10 = 36 is raised to the minimum 50, then 50 + 60 = 110,
    // 110 + 40 = 150, and 150 - 120 = 30 is raised to 50 again. The order of the cases therefore
    // matters.
    int dy, height;
    bool content;
  } cases[] = {{10, 50, false}, {-60, 110, false}, {-40, 150, true}, {120, 50, true}};
  for (const Case& c : cases) {
    // The content is made once, before the third case, and stays for the fourth.
    if (c.content && !status->m_pContent) {
      status->CreateContent(nullptr);
      status->LayoutContent();
    }
    // Two pixels below the bar's top lies inside the sizing band. The point is worked out anew for
    // each case because the edge has moved.
    CPoint edge(200, 2);
    status->ClientToScreen(&edge);
    if (c.content) {
      // Proves that the press lands on the content window, so the drag works only if the bar sees
      // the message in the pre-translation.
      EXPECT_EQ(::WindowFromPoint(edge), status->m_pContent->m_hWnd);
    }
    t::MouseDown(edge.x, edge.y);
    t::MouseMove(edge.x, edge.y + c.dy / 2);
    t::MouseMove(edge.x, edge.y + c.dy);
    t::MouseUp(edge.x, edge.y + c.dy);
    DockPumpTranslating();
    Pump();
    EXPECT_EQ(f.Placed(status).Height(), c.height) << c.dy;
    // The saved size has to follow the drag, as a later docking may take it up again.
    EXPECT_EQ(status->m_sizeSaved.cy, c.height);
  }
  // the band's size cursor over the content too; below the band the content's own
  CPoint over(200, 2), below(200, 20);
  status->ClientToScreen(&over);
  status->ClientToScreen(&below);
  for (CPoint at : {over, below}) {
    ::SetCursorPos(at.x, at.y);
    ::SetCursor(nullptr);
    status->m_pContent->SendMessage(WM_SETCURSOR, WPARAM(status->m_pContent->m_hWnd),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The cursor was cleared before the message, so a size cursor can only come from this
    // handling; it must appear at y 2 and not at y 20.
    EXPECT_EQ(::GetCursor() == ::LoadCursor(nullptr, IDC_SIZENS), at == over) << at.y;
  }
}

TEST(DockBars, TheRightPanelKeepsAWidthPerMarketClassAcrossARestart) {
  Frame f(800, 600);
  CWinApp app("qv-dockbar-test");
  const std::string profile = f.folder.SettingFile("Orionel.ini");
  app.m_pszProfileName = profile.c_str();
  auto* right = static_cast<CDlgToolBarRight*>(f.Bar(BarKindRight));
  f.pages.type = 0x6101;  // gold
  right->SetKindExtent(0x6101);
  right->OnBarCommand(BarZoom30);
  // 30% of the 800 wide client area; the 50% for stocks below gives 400.
  EXPECT_EQ(right->Extent(), 240);
  f.pages.type = 0x1101;  // stocks
  right->SetKindExtent(0x1101);
  right->OnBarCommand(BarZoom50);
  EXPECT_EQ(right->Extent(), 400);
  f.pages.type = 0x6101;
  right->SetKindExtent(0x6101);
  EXPECT_EQ(right->Extent(), 240) << "the gold width back";
  EXPECT_EQ(f.Placed(right).Width(), 240);
  right->DestroyWindow();
  // The first bar must be gone before the second is asked for, since the frame holds one bar per
  // kind.
  Pump();
  EXPECT_NE(f.folder.ReadSettingFile("Orionel.ini").find("[右小图宽度]"), std::string::npos);

  auto* again = static_cast<CDlgToolBarRight*>(f.Bar(BarKindRight));
  // A new bar starts at the default; the stored width arrives with SetKindExtent.
  EXPECT_EQ(again->Extent(), 226);
  f.pages.type = 0x1102;
  again->SetKindExtent(0x1102);
  // 0x1102 was never sized itself. It gets the 400 set under 0x1101 because both belong to the
  // same market class.
  EXPECT_EQ(again->Extent(), 400) << "read back after the restart";
  again->DestroyWindow();
  // The pointer leads into a local string that is destroyed before app, which was declared
  // earlier; clearing it keeps app from ending with a dangling pointer.
  app.m_pszProfileName = nullptr;
}

// A width of the profile the user's file spoils (none, below zero, the
// collapsed 1, too narrow for the panel's tables, beyond the screen) opens
// the panel whole: at the default, at the least width or at the screen's.
// A panel closed at the end keeps the width it had open.
TEST(DockBars, TheRightPanelOpensFromASpoiledOrCollapsedWidthOfTheProfile) {
  Frame f(800, 600);
  CWinApp app("qv-dockbar-test");
  const std::string profile = f.folder.SettingFile("Orionel.ini");
  app.m_pszProfileName = profile.c_str();
  const int screen = ::GetSystemMetrics(SM_CXSCREEN);
  // The stored 300 must come back unchanged, which needs a screen wider than that, or the upper
  // limit would cut it.
  ASSERT_GT(screen, 300);
  const struct {
    int stored, shown;
  } cases[] = {{0, 226}, {-40, 226}, {1, 226}, {30, 100}, {300, 300}, {1 << 30, screen}};
  for (const auto& c : cases) {
    // The record is two ints with the width first; only that one varies here.
    const int record[2] = {c.stored, 200};
    // The key 24576 is 0x6000, the class of type 0x6101 with its lower digits dropped, so
    // SetKindExtent(0x6101) finds this record.
    ASSERT_TRUE(GetDockBarHost().WriteIniBinary(RightBarSizeSection, "24576", record, sizeof record, profile.c_str()));
    f.pages.type = 0;  // the view shows no instrument while the bar is made
    auto* right = static_cast<CDlgToolBarRight*>(f.Bar(BarKindRight));
    f.pages.type = 0x6101;
    right->SetKindExtent(0x6101);
    EXPECT_EQ(right->Extent(), c.shown) << c.stored;
    EXPECT_TRUE(right->IsShown()) << c.stored;
    right->DestroyWindow();
    Pump();
  }
  // closed at the end: the next start opens it at the width it had open
  const int record[2] = {300, 200};
  ASSERT_TRUE(GetDockBarHost().WriteIniBinary(RightBarSizeSection, "24576", record, sizeof record, profile.c_str()));
  f.pages.type = 0;
  auto* right = static_cast<CDlgToolBarRight*>(f.Bar(BarKindRight));
  f.pages.type = 0x6101;
  right->SetKindExtent(0x6101);
  right->OnBarCommand(BarClose);
  EXPECT_EQ(right->Extent(), 1);
  right->DestroyWindow();
  Pump();
  int kept[2] = {};
  ASSERT_GT(GetDockBarHost().ReadIniBinary(RightBarSizeSection, "24576", kept, sizeof kept, profile.c_str()), 0);
  // The live extent was 1 when the bar was destroyed, yet the record holds the open width of 300.
  EXPECT_EQ(kept[0], 300);
  app.m_pszProfileName = nullptr;
}

TEST(DockBars, KeysGoToThePageViewButUpAndDownStay) {
  Frame f;
  KeyView page;
  page.CreateEx(0, AfxRegisterWndClass(0), "page", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, f.frame->m_hWnd, nullptr);
  f.pages.page = &page;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  struct Case {
    UINT message;
    WPARAM key;
    bool handed;
  } cases[] = {
      {WM_KEYDOWN, VK_F5, true}, {WM_CHAR, '6', true}, {WM_KEYDOWN, VK_UP, false}, {WM_KEYDOWN, VK_DOWN, false}};
  for (const Case& c : cases) {
    page.keys.clear();
    MSG msg{right->m_hWnd, c.message, c.key, 0};
    const BOOL handled = right->PreTranslateMessage(&msg);
    // The return value is checked only for keys handed on; for up and down the test asks just that
    // the page receives nothing.
    if (c.handed) {
      EXPECT_TRUE(handled) << c.key;
    }
    EXPECT_EQ(page.keys.size(), c.handed ? 1u : 0u) << c.key;
  }
}

TEST(DockBars, TheRightPanelPassesPageNotesToItsViewAndAsksItsCommands) {
  Frame f;
  g_lastPageKind = -1;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  StockUserInfo gold;
  gold.codeInfo.type = 0x6101;
  right->OnPageNotify(2, 5, &gold);
  right->OnPageNotify(2, 5, nullptr);
  // Without a stock the note is still passed on, with 4096 (0x1000) as its code type.
  EXPECT_EQ(f.pages.notes, (std::vector<std::vector<int>>{{0, 5, 0x6101}, {0, 5, 4096}}));
  right->OnPageNotify(1, 7, nullptr);
  // The host answers nonzero to 40029 and 40030 and zero to 40031, so the bar asks that one last.
  EXPECT_EQ(f.pages.commands, (std::vector<UINT>{40029, 40030, 40031})) << "until one answers 0";
  // Drops the flag changes of the notes above, so that back() speaks for the page change that
  // follows.
  f.pages.flags.clear();
  right->OnPageNotify(1, 3, nullptr);
  EXPECT_EQ(f.pages.flags.back(), 1) << "a chart page sets the page-style flag";
  right->OnPageNotify(0, 3, nullptr);
  EXPECT_EQ(f.pages.flags.back(), 0) << "leaving it clears the flag";
}

TEST(DockBars, TheBarCommandsToggleOtherBarsOfTheFrame) {
  Frame f;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  CDlgToolBarBase* status = f.Bar(BarKindStatus);
  ASSERT_TRUE(status->IsShown());
  right->OnBarCommand(BarToggleStatus);
  EXPECT_FALSE(status->IsShown());
  // The right panel's menu reports the state of another bar, looked up through the frame they
  // share.
  EXPECT_FALSE(right->IsCommandChecked(BarToggleStatus));
  right->OnBarCommand(BarToggleStatus);
  EXPECT_TRUE(status->IsShown());
  right->OnBarCommand(BarHideAll);
  EXPECT_FALSE(right->IsWindowVisible());
  EXPECT_FALSE(status->IsWindowVisible());
}

TEST(DockBars, ARightPanelWithoutItsViewIsNotMade) {
  Frame f;
  f.pages.failRightView = true;
  EXPECT_EQ(CreateDockBar(f.frame, BarKindRight), nullptr);
  // A creation that failed must leave no entry behind, or later lookups would hand out a bar
  // without its view.
  EXPECT_EQ(FindDockBar(f.frame, BarKindRight), nullptr);
  EXPECT_EQ(CreateDockBar(f.frame, 4103), nullptr) << "no bar of that kind";
}

// A frame's map holds one bar per kind: asked again, the bar of the kind is
// the one it holds; removed, it is gone from the map (and, when asked, its
// window too), and a kind it never held changes nothing.
TEST(DockBars, TheFramesMapHoldsOneBarPerKindUntilItIsRemoved) {
  Frame f;
  CDlgToolBarBase* status = CreateDockBar(f.frame, BarKindStatus);
  ASSERT_NE(nullptr, status);
  EXPECT_EQ(status, CreateDockBar(f.frame, BarKindStatus));
  for (int kind : {4103, 5000}) {
    EXPECT_EQ(nullptr, CreateDockBar(f.frame, kind)) << kind;
    EXPECT_EQ(nullptr, FindDockBar(f.frame, kind)) << kind;
  }
  EXPECT_FALSE(RemoveDockBar(f.frame, BarKindMain, true));
  EXPECT_EQ(status, FindDockBar(f.frame, BarKindStatus));

  // taken out without its window: the window stays until it is destroyed
  ASSERT_TRUE(RemoveDockBar(f.frame, BarKindStatus, false));
  EXPECT_EQ(nullptr, FindDockBar(f.frame, BarKindStatus));
  EXPECT_TRUE(::IsWindow(status->m_hWnd));
  // Once out of the map the window is the caller's to destroy.
  status->DestroyWindow();

  CDlgToolBarBase* main = CreateDockBar(f.frame, BarKindMain);
  CDlgToolBarBase* page = CreateDockBar(f.frame, BarKindPage);
  ASSERT_TRUE(main && page);
  // The handles are copied first, because the bar objects must not be touched after their windows
  // are destroyed.
  const HWND mainWindow = main->m_hWnd, pageWindow = page->m_hWnd;
  ASSERT_TRUE(RemoveDockBar(f.frame, BarKindMain, true));
  EXPECT_FALSE(::IsWindow(mainWindow));
  EXPECT_EQ(page, FindDockBar(f.frame, BarKindPage));
  RemoveAllDockBars(f.frame, true);
  EXPECT_FALSE(::IsWindow(pageWindow));
  EXPECT_EQ(nullptr, FindDockBar(f.frame, BarKindPage));
  EXPECT_FALSE(RemoveDockBar(f.frame, BarKindPage, true));
  // a new bar of a kind removed before
  CDlgToolBarBase* again = CreateDockBar(f.frame, BarKindMain);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(again, FindDockBar(f.frame, BarKindMain));
}
}  // namespace

namespace {
TEST(DockBars, TheCornerHandleOpensTheBarMenu) {
  Frame f;
  CDlgToolBarBase* right = f.Bar(BarKindRight);
  std::string seen;
  bool chosen = false;
  t::SetModalHandler([&](HWND modal) {
    // The handler may be called again while the menu is open; the flag makes it press the keys
    // once.
    if (chosen) return;
    chosen = true;
    seen = t::ClassName(modal);
    // the first item, "关闭"
    ::PostMessage(modal, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessage(modal, WM_KEYDOWN, VK_RETURN, 0);
  });
  // over the right view, which covers the bar: the program's loop lets the
  // bar see the press first
  CPoint corner(4, 4);
  right->ClientToScreen(&corner);
  t::MouseDown(corner.x, corner.y);
  t::MouseUp(corner.x, corner.y);
  DockPumpTranslating();
  Pump();
  // The handler holds references to this test's locals, so it is removed before they go out of
  // scope.
  t::SetModalHandler({});
  EXPECT_TRUE(chosen) << "a menu opened";
  EXPECT_EQ(right->Extent(), 1) << "and its first item closed the bar (" << seen << ")";
}
}  // namespace
