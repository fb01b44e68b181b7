// Control bars: strips taken in the layout, delayed show, command states at
// idle time, dialog bars with data exchange, docking rows, floating frames,
// dragging by the gripper, the bar state in the profile; toolbars and status
// bars over their controls; a picture of a frame with bars and a splitter.
#include <gtest/gtest.h>

#include <afxext.h>
#include <afxpriv.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "platform/mfc/tests/ui_bars_resource.h"
#include "platform/user_test.h"

namespace t = platform::test;

namespace {

// The window the bars belong to: lays them out when sized, handles some of
// their commands and records the commands that reach it.
class CSite : public CWnd {
 public:
  // Filled by OnCommandRange in order of arrival, so a test can check both how many commands came
  // and which they were.
  std::vector<UINT> m_commands;
  // Feeds OnUpdateBuy for both the dialog bar's button and the toolbar's button. A change shows in
  // the bars after the next idle pass, not at once.
  BOOL m_buyEnabled = TRUE;
  int m_lockCheck = 0;
  // Offers the whole child id range to the layout. Each bar takes its strip first, and the child
  // with id AFX_IDW_PANE_FIRST gets the rectangle that is left.
  void Layout() { RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST); }

 protected:
  // Runs the same layout the tests call by hand, so a resize needs no extra step.
  afx_msg void OnSize(UINT, int, int) { Layout(); }
  afx_msg void OnUpdateBuy(CCmdUI* p) { p->Enable(m_buyEnabled); }
  afx_msg void OnUpdateLock(CCmdUI* p) { p->SetCheck(m_lockCheck); }
  afx_msg void OnCommandRange(UINT id) { m_commands.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
// The two Sell ids have neither an update nor a command handler, and ID_TRADE_QUOTE has a command
// handler alone. The tests rely on this: at idle time Sell goes grey while Quote stays enabled.
// Adding an entry for either would change what they check.
BEGIN_MESSAGE_MAP(CSite, CWnd)
ON_WM_SIZE()
ON_UPDATE_COMMAND_UI(IDC_BAR_BUY, OnUpdateBuy)
ON_UPDATE_COMMAND_UI(IDC_BAR_LOCK, OnUpdateLock)
ON_UPDATE_COMMAND_UI(ID_TRADE_BUY, OnUpdateBuy)
ON_UPDATE_COMMAND_UI(ID_TRADE_LOCK, OnUpdateLock)
ON_COMMAND_RANGE(IDC_BAR_BUY, IDC_BAR_BUY, OnCommandRange)
ON_COMMAND_RANGE(ID_TRADE_BUY, ID_TRADE_BUY, OnCommandRange)
ON_COMMAND_RANGE(ID_TRADE_QUOTE, ID_TRADE_QUOTE, OnCommandRange)
END_MESSAGE_MAP()

// A dialog bar that exchanges its quantity field.
class COrderBar : public CDialogBar {
 public:
  // Moved to and from the edit field by UpdateData alone; typing in the field leaves it as it was
  // until UpdateData(TRUE).
  CString m_qty;

 protected:
  // Serves both directions: UpdateData(FALSE) makes DDX_Text write m_qty to the field,
  // UpdateData(TRUE) makes it read the field back.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_BAR_QTY, m_qty); }
};

// Gives a window's outer rectangle in the client coordinates of parent. It goes through screen
// coordinates, so child may sit deeper than a direct child, such as a bar inside a dock bar.
CRect RectIn(CWnd& parent, HWND child) {
  CRect r;
  ::GetWindowRect(child, &r);
  parent.ScreenToClient(&r);
  return r;
}

// Tells whether a window class can be used, looking first among the system's classes and then
// among those of this module. Tests of the common controls skip themselves when it returns false.
bool ClassExists(LPCSTR name) {
  WNDCLASSEXA wc{sizeof(wc)};
  return ::GetClassInfoEx(nullptr, name, &wc) || ::GetClassInfoEx(AfxGetInstanceHandle(), name, &wc);
}

// Gives each test a visible top-level site with one child, the view, that fills what the bars
// leave. Bars are made by the tests as children of the site. Nothing is laid out after creating a
// bar until Layout is called, so tests can look at the state before and after.
class BarTest : public ::testing::Test {
 protected:
  CSite site;
  CWnd view;
  // Read once in SetUp. The tests compare against it without reading it again, so a test that
  // resizes the site must refresh it.
  CRect client;
  void SetUp() override {
    // The 600 by 400 size is that of the whole window; caption and borders come off it, which is
    // why expectations use client and not these numbers.
    ASSERT_TRUE(site.CreateEx(0, AfxRegisterWndClass(0), "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                              nullptr, nullptr));
    // Starts one pixel in size, so a larger view in a test proves that a layout ran. The id is
    // what makes RepositionBars treat it as the pane.
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), &site, AFX_IDW_PANE_FIRST));
    site.GetClientRect(&client);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the window may not exist.
    if (site.m_hWnd) site.DestroyWindow();
    t::Pump();
  }
  void Idle() {
    // Does one idle pass by hand. The TRUE in wParam asks that controls without a handler be
    // disabled; the last two arguments reach nested windows and restrict the pass to those with a
    // permanent C++ object.
    site.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    t::Pump();
  }
  CRect ViewRect() { return RectIn(site, view.m_hWnd); }
};

TEST_F(BarTest, DialogBarsTakeTheirStripsOnEachEdge) {
  COrderBar top, bottom, left;
  ASSERT_TRUE(top.Create(&site, IDD_ORDERBAR, CBRS_TOP, AFX_IDW_DIALOGBAR));
  ASSERT_TRUE(bottom.Create(&site, IDD_ORDERBAR, CBRS_BOTTOM, AFX_IDW_DIALOGBAR + 1));
  ASSERT_TRUE(left.Create(&site, IDD_ORDERBAR, CBRS_LEFT, AFX_IDW_DIALOGBAR + 2));
  // The expected rectangles are all built from the size of the dialog template, so the test holds
  // for any font or dialog unit. The two assertions below reject a template that came out too
  // small to tell the strips apart.
  const CSize def = top.m_sizeDefault;
  ASSERT_GT(def.cx, 100);
  ASSERT_GT(def.cy, 20);
  EXPECT_EQ(CBRS_TOP, top.GetBarStyle());
  EXPECT_TRUE(top.IsWindowVisible()) << "shown, with no room until the layout";
  EXPECT_EQ(CRect(0, 0, 0, 0), RectIn(site, top.m_hWnd));

  // As an example, take a client of 584 by 361 and bars of 200 by 30. The top gets (0, 0, 584,
  // 30), the bottom (0, 331, 584, 361), the left (0, 30, 200, 331), and the view keeps (200, 30,
  // 584, 331).
  site.Layout();
  // top and bottom stretch along their edges; the left one takes its width
  // from what they leave
  EXPECT_EQ(CRect(0, 0, client.right, def.cy), RectIn(site, top.m_hWnd));
  EXPECT_EQ(CRect(0, client.bottom - def.cy, client.right, client.bottom), RectIn(site, bottom.m_hWnd));
  EXPECT_EQ(CRect(0, def.cy, def.cx, client.bottom - def.cy), RectIn(site, left.m_hWnd));
  EXPECT_EQ(CRect(def.cx, def.cy, client.right, client.bottom - def.cy), ViewRect());

  // a query measures without moving anything
  CRect measured;
  // Changes the edge without a layout, so the query below has a result that differs from where the
  // windows are.
  top.SetBarStyle(CBRS_BOTTOM);
  site.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &measured);
  // Both horizontal bars now count at the bottom: with a client of 584 by 361 and bars of 200 by
  // 30 the rest is (200, 0, 584, 301). The next check shows that the top bar's window has not
  // moved.
  EXPECT_EQ(CRect(def.cx, 0, client.right, client.bottom - 2 * def.cy), measured);
  EXPECT_EQ(CRect(0, 0, client.right, def.cy), RectIn(site, top.m_hWnd));
}

TEST_F(BarTest, DelayedHideAndShowHappenAtTheNextLayout) {
  COrderBar bar;
  ASSERT_TRUE(bar.Create(&site, IDD_ORDERBAR, CBRS_TOP, AFX_IDW_DIALOGBAR));
  site.Layout();
  const int h = bar.m_sizeDefault.cy;
  // A precondition for the checks below: the view must start under the bar, or its later move to 0
  // would prove nothing.
  ASSERT_EQ(h, ViewRect().top);

  // Records the wish without touching the window. IsVisible answers with the recorded state,
  // IsWindowVisible with the real one, and the two differ until the layout.
  bar.DelayShow(FALSE);
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_TRUE(bar.IsWindowVisible()) << "nothing happens before the layout";
  CRect measured;
  site.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &measured);
  EXPECT_EQ(0, measured.top) << "a query already sees the bar gone";
  EXPECT_TRUE(bar.IsWindowVisible());
  site.Layout();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(0, ViewRect().top);

  // Three requests are queued before one layout, and the last asks for show, so the bar must come
  // back at its old height.
  bar.DelayShow(TRUE);
  EXPECT_TRUE(bar.IsVisible());
  bar.DelayShow(FALSE);  // the later request wins
  bar.DelayShow(TRUE);
  site.Layout();
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(h, ViewRect().top);
}

TEST_F(BarTest, DialogBarControlsFollowTheOwnersCommandStatesAtIdle) {
  COrderBar bar;
  ASSERT_TRUE(bar.Create(&site, IDD_ORDERBAR, CBRS_TOP, AFX_IDW_DIALOGBAR));
  site.Layout();
  HWND buy = ::GetDlgItem(bar.m_hWnd, IDC_BAR_BUY), sell = ::GetDlgItem(bar.m_hWnd, IDC_BAR_SELL),
       lock = ::GetDlgItem(bar.m_hWnd, IDC_BAR_LOCK), qty = ::GetDlgItem(bar.m_hWnd, IDC_BAR_QTY);
  // Both values differ from their defaults, so the checks below can pass only if the idle pass
  // carried them to the controls.
  site.m_buyEnabled = FALSE;
  site.m_lockCheck = 1;
  Idle();
  EXPECT_FALSE(::IsWindowEnabled(buy)) << "its handler disables it";
  EXPECT_FALSE(::IsWindowEnabled(sell)) << "a push button without a handler goes grey";
  EXPECT_TRUE(::IsWindowEnabled(lock)) << "automatic check boxes never go grey";
  EXPECT_TRUE(::IsWindowEnabled(qty)) << "nor do edits";
  // OnUpdateLock sets the mark through SetCheck; no click was sent to the check box.
  EXPECT_EQ(BST_CHECKED, (int)::SendMessage(lock, BM_GETCHECK, 0, 0));
  EXPECT_EQ(nullptr, bar.GetDockingFrame()) << "a site that is no frame still updates its bars";

  site.m_buyEnabled = TRUE;
  site.m_lockCheck = 0;
  Idle();
  EXPECT_TRUE(::IsWindowEnabled(buy));
  EXPECT_EQ(BST_UNCHECKED, (int)::SendMessage(lock, BM_GETCHECK, 0, 0));

  // a hidden bar is left alone
  site.m_buyEnabled = FALSE;
  // The button was left enabled by the pass before. IsWindowEnabled looks at the button's own
  // style and not at whether its parent is shown, so it would turn false if the hidden bar were
  // updated.
  bar.ShowWindow(SW_HIDE);
  Idle();
  EXPECT_TRUE(::IsWindowEnabled(buy));
}

TEST_F(BarTest, DialogBarButtonsCommandTheOwnerAndFieldsExchangeData) {
  COrderBar bar;
  ASSERT_TRUE(bar.Create(&site, IDD_ORDERBAR, CBRS_TOP, AFX_IDW_DIALOGBAR));
  site.Layout();
  // Brings the button to its idle state first: m_buyEnabled is TRUE here, and a disabled button
  // would not take the click.
  Idle();
  t::Click(::GetDlgItem(bar.m_hWnd, IDC_BAR_BUY));
  t::Pump();
  ASSERT_EQ(1u, site.m_commands.size());
  // The id is the dialog control's own, not ID_TRADE_BUY: the bar passes the command on to the
  // site unchanged.
  EXPECT_EQ((UINT)IDC_BAR_BUY, site.m_commands[0]);

  bar.m_qty = "1000";
  bar.UpdateData(FALSE);
  EXPECT_EQ("1000", t::Text(::GetDlgItem(bar.m_hWnd, IDC_BAR_QTY)));
  ::SetDlgItemText(bar.m_hWnd, IDC_BAR_QTY, "250");
  // The field was changed behind the bar's back, so m_qty still held "1000" until this call read
  // the new text.
  ASSERT_TRUE(bar.UpdateData(TRUE));
  EXPECT_EQ(CString("250"), bar.m_qty);
}

// A bar with no contents of its own, to measure its inside.
class CEmptyBar : public CControlBar {
 public:
  // CControlBar leaves this method pure virtual; the empty body is what allows an object of the
  // class to be made.
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// Works on a bar without a window. The calculations need the style and the margins alone, so both
// are set directly.
TEST(ControlBarInside, BordersMarginsAndGripperComeOffTheInside) {
  CEmptyBar bar;
  // The order is left, top, right, bottom. Four different values make a swapped side show up in
  // the results.
  bar.SetBorders(6, 1, 5, 2);
  struct Case {
    DWORD style;
    BOOL horz;
    // The bar shrinks a rectangle of no size, so left and top hold what was taken off there, and
    // right and bottom the same as negatives. With margins 6, 1, 5, 2, a left border adds 2 to
    // give 8 and a bottom border turns -2 into -4. The gripper adds 7 at the leading end: 6 + 7 =
    // 13, on the left when horizontal and at the top when vertical.
    CRect inside;  // of an empty rectangle
  } cases[] = {
      {0, TRUE, CRect(6, 1, -5, -2)},
      {0, FALSE, CRect(1, 6, -2, -5)},  // a vertical bar turns its margins
      {CBRS_BORDER_LEFT | CBRS_BORDER_BOTTOM, TRUE, CRect(8, 1, -5, -4)},
      {CBRS_BORDER_ANY, TRUE, CRect(8, 3, -7, -4)},
      {CBRS_GRIPPER, TRUE, CRect(13, 1, -5, -2)},
      {CBRS_GRIPPER, FALSE, CRect(1, 13, -2, -5)},
      {CBRS_GRIPPER | CBRS_FLOATING, TRUE, CRect(6, 1, -5, -2)},  // floating: no gripper
  };
  for (const Case& c : cases) {
    // Written to the field directly, since there is no window or layout that would have to follow
    // the change.
    bar.m_dwStyle = c.style;
    CRect r(0, 0, 0, 0);
    bar.CalcInsideRect(r, c.horz);
    EXPECT_EQ(c.inside, r) << std::hex << c.style << " horz " << c.horz;
  }
  // the base layout: stretched along the edge, nothing across it
  EXPECT_EQ(CSize(32767, 0), bar.CalcFixedLayout(TRUE, TRUE));
  // 32767 stands for as long as the edge allows; the layout cuts it to the room there is. The
  // arguments are stretch first, then horizontal.
  EXPECT_EQ(CSize(0, 32767), bar.CalcFixedLayout(TRUE, FALSE));
  EXPECT_EQ(CSize(0, 0), bar.CalcFixedLayout(FALSE, TRUE));
  // Without LM_HORZ the mode means vertical, so the dynamic layout gives the same answer as the
  // fixed one for a vertical, stretched bar.
  EXPECT_EQ(CSize(0, 32767), bar.CalcDynamicLayout(-1, LM_STRETCH | LM_VERTDOCK));
}

// Adds four dock bars and two dialog bars with grippers to the site. The site is no frame window,
// so docking goes through free functions that take the site as an argument. The bars start as
// plain children of the site and enter a dock bar when a test docks them.
class DockTest : public BarTest {
 protected:
  COrderBar a, b;
  void SetUp() override {
    BarTest::SetUp();
    // Comes before any docking, because it makes the dock bars at the site's edges that
    // AfxDockControlBar later puts the bars in.
    AfxEnableDocking(&site, CBRS_ALIGN_ANY);
    ASSERT_TRUE(a.Create(&site, IDD_ORDERBAR, CBRS_TOP | CBRS_GRIPPER, AFX_IDW_DIALOGBAR));
    ASSERT_TRUE(b.Create(&site, IDD_ORDERBAR, CBRS_TOP | CBRS_GRIPPER, AFX_IDW_DIALOGBAR + 1));
    // Gives the bar its dock context, which the drag test uses, and allows it on all four sides.
    a.EnableDocking(CBRS_ALIGN_ANY);
    b.EnableDocking(CBRS_ALIGN_ANY);
  }
  // Ends as null when there is no such child, no C++ object for it, or an object of another type,
  // so one check against null covers all three.
  CDockBar* Dock(UINT id) { return dynamic_cast<CDockBar*>(CWnd::FromHandlePermanent(::GetDlgItem(site.m_hWnd, id))); }
  CRect DockRect(UINT id) { return RectIn(site, ::GetDlgItem(site.m_hWnd, id)); }
  // A floating bar still sits in a dock bar, and that dock bar is the child of the floating frame;
  // hence the two steps up. A docked bar gives null, so callers assert before using the result.
  CWnd* FloatingFrame(CControlBar& bar) { return bar.IsFloating() ? bar.m_pDockBar->GetParent() : nullptr; }
};

TEST_F(DockTest, DockedBarsSitInRowsOfTheirDockBar) {
  for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    ASSERT_NE(nullptr, Dock(id)) << std::hex << id;
  EXPECT_EQ(&a, AfxGetControlBar(&site, AFX_IDW_DIALOGBAR));

  // No dock bar is named, so the bar goes by its own CBRS_TOP style to the top one.
  AfxDockControlBar(&site, &a);
  AfxDockControlBar(&site, &b);
  CDockBar* top = Dock(AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(top, a.m_pDockBar);
  // Docking changes the real parent window, from the site to the dock bar, and not just the
  // pointer in the bar.
  EXPECT_EQ(top->m_hWnd, ::GetParent(a.m_hWnd));
  EXPECT_EQ(2, top->GetDockedCount());
  EXPECT_FALSE(a.IsFloating());
  // without a place each bar gets a row of its own
  const int h = a.m_sizeDefault.cy;
  // Two rows of height h: with h = 30 the dock bar is 60 high, a lies at 0 to 30 and b at 30 to
  // 60. The dock bar spans the client width while the bars keep their own.
  EXPECT_EQ(CRect(0, 0, client.right, 2 * h), DockRect(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(CRect(0, 0, a.m_sizeDefault.cx, h), RectIn(*top, a.m_hWnd));
  EXPECT_EQ(CRect(0, h, a.m_sizeDefault.cx, 2 * h), RectIn(*top, b.m_hWnd));
  EXPECT_EQ(2 * h, ViewRect().top);

  // dropped beside a in its row: one row of two
  CRect r;
  a.GetWindowRect(&r);
  // The place is a's screen rectangle moved right by its width and 10 pixels more. With a 200
  // wide, a stays at 0 to 200 and b lands at 210 to 410, so the gap of 10 is kept.
  r.OffsetRect(r.Width() + 10, 0);
  AfxDockControlBar(&site, &b, AFX_IDW_DOCKBAR_TOP, &r);
  EXPECT_EQ(h, DockRect(AFX_IDW_DOCKBAR_TOP).Height());
  EXPECT_EQ(CRect(a.m_sizeDefault.cx + 10, 0, 2 * a.m_sizeDefault.cx + 10, h), RectIn(*top, b.m_hWnd));

  // to the left edge: the bar turns vertical, its row is as wide as it
  AfxDockControlBar(&site, &b, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(CBRS_ALIGN_LEFT, b.GetBarStyle() & CBRS_ALIGN_ANY);
  // The dock bar that b left must forget it, or its count and its rows would be wrong in the next
  // layout.
  EXPECT_EQ(1, top->GetDockedCount());
  // Starts at h and not at 0 because the top dock bar still holds a and takes its strip before the
  // left one.
  EXPECT_EQ(CRect(0, h, b.m_sizeDefault.cx, client.bottom), DockRect(AFX_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(CRect(b.m_sizeDefault.cx, h, client.right, client.bottom), ViewRect());

  // hidden bars give their room back
  AfxShowControlBar(&site, &a, FALSE, FALSE);
  EXPECT_FALSE(a.IsWindowVisible());
  // The top dock bar has no visible bar left and shrinks to no height. The last argument of the
  // call above asks for no delay, so the layout has already run.
  EXPECT_EQ(0, ViewRect().top);
}

TEST_F(DockTest, FloatingBarsLiveInAMiniFrameAndDockBack) {
  // This test does not use b, but as a child of the site b would take a strip at the top and keep
  // the view from reaching 0.
  AfxShowControlBar(&site, &b, FALSE, FALSE);
  AfxDockControlBar(&site, &a);
  AfxFloatControlBar(&site, &a, CPoint(300, 200));
  ASSERT_TRUE(a.IsFloating());
  EXPECT_TRUE(a.GetBarStyle() & CBRS_FLOATING);
  CWnd* frame = FloatingFrame(a);
  ASSERT_NE(nullptr, frame);
  EXPECT_NE(nullptr, dynamic_cast<CMiniDockFrameWnd*>(frame));
  EXPECT_TRUE(frame->IsWindowVisible());
  CRect fr;
  frame->GetWindowRect(&fr);
  // The point given is the top left corner of the whole frame in screen coordinates, not that of
  // the bar inside it.
  EXPECT_EQ(CPoint(300, 200), fr.TopLeft());
  CRect inner;
  frame->GetClientRect(&inner);
  EXPECT_EQ(a.m_sizeDefault, inner.Size()) << "the frame fits the bar";
  // The dock bar stays as a window after its last bar has left, with no height.
  EXPECT_EQ(0, DockRect(AFX_IDW_DOCKBAR_TOP).Height());
  EXPECT_EQ(0, ViewRect().top);

  // hiding the only bar hides its frame; floating again moves the frame
  AfxShowControlBar(&site, &a, FALSE, FALSE);
  EXPECT_FALSE(frame->IsWindowVisible());
  AfxShowControlBar(&site, &a, TRUE, FALSE);
  EXPECT_TRUE(frame->IsWindowVisible());
  AfxFloatControlBar(&site, &a, CPoint(320, 210));
  // The same frame must be kept and moved; a second frame would give another pointer here.
  EXPECT_EQ(frame, FloatingFrame(a));
  frame->GetWindowRect(&fr);
  EXPECT_EQ(CPoint(320, 210), fr.TopLeft());

  // closing the frame hides the bar
  frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(a.IsWindowVisible());
  AfxShowControlBar(&site, &a, TRUE, FALSE);

  // Kept as a plain handle, because docking the bar destroys the frame and the frame pointer must
  // not be used afterwards.
  HWND frameWnd = frame->m_hWnd;
  AfxDockControlBar(&site, &a, AFX_IDW_DOCKBAR_BOTTOM);
  EXPECT_FALSE(a.IsFloating());
  EXPECT_FALSE(::IsWindow(frameWnd)) << "an empty floating frame goes";
  // CBRS_FLOATING is part of the mask, so equality proves both the new edge and that the floating
  // flag is gone.
  EXPECT_EQ(CBRS_ALIGN_BOTTOM, a.GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_FLOATING));
  EXPECT_EQ(client.bottom - a.m_sizeDefault.cy, ViewRect().bottom);
}

TEST_F(DockTest, DraggingByTheGripperFloatsDocksAndEscCancels) {
  // Takes b out of the layout, leaving a as the one bar that can be hit or can take room.
  AfxShowControlBar(&site, &b, FALSE, FALSE);
  AfxDockControlBar(&site, &a);
  t::Pump();
  // two places on the bar's background, far enough apart that two presses
  // are no double click
  CPoint grip(2, 2), grip2(a.m_sizeDefault.cx - 3, 2);
  a.ClientToScreen(&grip);
  a.ClientToScreen(&grip2);
  // far enough from the edges that the outline (as wide as the bar either
  // way) touches none of them
  CPoint middle(client.left + 100, client.CenterPoint().y);
  // From here on middle is in screen coordinates, as the simulated mouse expects.
  site.ClientToScreen(&middle);

  // Esc during the drag: the bar stays where it was
  t::MouseDown(grip2.x, grip2.y);
  t::Pump();
  // EnableDocking made the context; the assertion guards the accesses below. The drag flag can be
  // read only after the pump, when the press has been handled.
  ASSERT_NE(nullptr, a.m_pDockContext);
  ASSERT_TRUE(a.m_pDockContext->m_bDragging);
  t::MouseMove(middle.x, middle.y);
  t::Pump();
  t::Key(VK_ESCAPE);
  t::Pump();
  EXPECT_FALSE(a.m_pDockContext->m_bDragging);
  EXPECT_TRUE(a.m_pDockContext->m_bCanceled);
  // The simulated button is still down after Esc. Releasing it here keeps the next press a fresh
  // one, and the release must not drop the bar.
  t::MouseUp(middle.x, middle.y);
  t::Pump();
  EXPECT_FALSE(a.IsFloating());
  // A drag holds the mouse capture; if it were not released, later mouse messages would go to the
  // wrong window.
  EXPECT_EQ(nullptr, ::GetCapture());

  // into the middle of the frame: it floats where the outline was
  t::MouseMove(grip.x, grip.y);
  t::MouseDown(grip.x, grip.y);
  t::Pump();
  t::MouseMove(middle.x - 20, middle.y);
  t::MouseMove(middle.x, middle.y);
  t::Pump();
  // Zero means the drop will float the bar; over a dock bar the field holds that bar's alignment
  // flag, as the second drag shows.
  EXPECT_EQ(0u, a.m_pDockContext->m_dwOverDockStyle) << "no dock bar under the outline";
  t::MouseUp(middle.x, middle.y);
  t::Pump();
  ASSERT_TRUE(a.IsFloating());
  CWnd* frame = FloatingFrame(a);
  ASSERT_NE(nullptr, frame);
  CRect fr;
  frame->GetWindowRect(&fr);
  EXPECT_TRUE(fr.PtInRect(middle)) << "the frame is under the pointer";

  // by the caption of the floating frame down to the bottom edge: docked
  CPoint caption(fr.left + 10, fr.top + 3);
  // Asserted before the press, so a frame with another shape fails here and not later as a drag
  // that never started.
  ASSERT_EQ(HTCAPTION, (int)frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)));
  t::MouseMove(caption.x, caption.y);
  t::MouseDown(caption.x, caption.y);
  t::Pump();
  ASSERT_TRUE(a.m_pDockContext->m_bDragging);
  CPoint bottom(middle.x, client.bottom - 2);
  site.ClientToScreen(&bottom);
  // middle.x was already in screen coordinates, and ClientToScreen has added the client origin
  // once more. With an origin of x = 8 and middle.x = 108, bottom.x became 116; this puts it back
  // to 108.
  bottom.x = middle.x;
  t::MouseMove(bottom.x, bottom.y);
  t::Pump();
  EXPECT_EQ((DWORD)CBRS_ALIGN_BOTTOM, a.m_pDockContext->m_dwOverDockStyle);
  t::MouseUp(bottom.x, bottom.y);
  t::Pump();
  EXPECT_FALSE(a.IsFloating());
  EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_BOTTOM), a.m_pDockBar);

  // a double click on the gripper floats it, another docks it back
  a.m_pDockContext->ToggleDocking();
  // The toggle is called directly and no double click is sent. The second call must find the
  // bottom dock bar again, so the context has to remember the last docked place while the bar
  // floats.
  EXPECT_TRUE(a.IsFloating());
  a.m_pDockContext->ToggleDocking();
  EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_BOTTOM), a.m_pDockBar);
}

// The application object that owns the profile of the bar state test.
class CBarApp : public CWinApp {
 public:
  // Constructing the object is enough to make it the one AfxGetApp returns, which the test asserts
  // before using the profile.
  CBarApp() : CWinApp("bars") {}
};

TEST_F(DockTest, BarStateGoesToTheProfileAndComesBack) {
  CBarApp app;
  std::string ini = suitepaths::BinaryDir() + "/ui_ctrlbar_state.ini";
  // Removes what an earlier run left, so the state read back can come only from this run.
  std::remove(ini.c_str());
  // Borrows the string's buffer, so ini must not change or go away while the pointer is set.
  app.m_pszProfileName = ini.c_str();
  ASSERT_EQ(&app, AfxGetApp());

  AfxDockControlBar(&site, &a, AFX_IDW_DOCKBAR_LEFT);
  AfxFloatControlBar(&site, &b, CPoint(250, 150));
  AfxSaveBarState(&site, "Layout");
  // Counts the docked and the floating bar alike. The default of 0 would show that nothing was
  // written.
  EXPECT_EQ(2u, app.GetProfileInt("Layout-Summary", "Bars", 0));

  // move them about, then bring the saved state back
  AfxDockControlBar(&site, &b, AFX_IDW_DOCKBAR_TOP);
  AfxDockControlBar(&site, &a, AFX_IDW_DOCKBAR_TOP);
  // Hidden as well as moved, so the load has to restore visibility along with the place.
  AfxShowControlBar(&site, &a, FALSE, FALSE);
  AfxLoadBarState(&site, "Layout");
  EXPECT_EQ(Dock(AFX_IDW_DOCKBAR_LEFT), a.m_pDockBar);
  EXPECT_TRUE(a.IsWindowVisible());
  // Must stop the test on failure, because FloatingFrame gives null for a docked bar and is used
  // without a check below.
  ASSERT_TRUE(b.IsFloating());
  CRect fr;
  FloatingFrame(b)->GetWindowRect(&fr);
  EXPECT_EQ(CPoint(250, 150), fr.TopLeft());
  // app was declared before ini and is destroyed after it. Clearing the pointer keeps the
  // application's destructor from touching a buffer that belongs to the string.
  app.m_pszProfileName = nullptr;
}

// ---- toolbars and status bars over their controls ----

TEST_F(BarTest, ToolBarButtonsFromTheResourceFollowCommandStates) {
  if (!ClassExists("ToolbarWindow32")) GTEST_SKIP() << "the toolbar control is not part of this build";
  CToolBar bar;
  ASSERT_TRUE(
      bar.CreateEx(&site, 0x0800 /* TBSTYLE_FLAT */, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
  ASSERT_TRUE(bar.LoadToolBar(IDR_TRADEBAR));
  EXPECT_EQ(5, bar.GetCount());
  // The button is the image plus 7 pixels each way: 16 + 7 = 23 and 15 + 7 = 22.
  EXPECT_EQ(CSize(23, 22), bar.m_sizeButton);
  EXPECT_EQ(CSize(16, 15), bar.m_sizeImage);
  struct {
    int index;
    UINT id;
    UINT style;
    // For a separator this value is its width and not an image index, hence the 6. Separators use
    // up no image, so the button at index 3 has image 2.
    int image;
  } buttons[] = {{0, ID_TRADE_BUY, TBBS_BUTTON, 0},
                 {1, ID_TRADE_SELL, TBBS_BUTTON, 1},
                 {2, ID_SEPARATOR, TBBS_SEPARATOR, 6},
                 {3, ID_TRADE_LOCK, TBBS_BUTTON, 2},
                 {4, ID_TRADE_QUOTE, TBBS_BUTTON, 3}};
  for (auto& c : buttons) {
    UINT id, style;
    int image;
    bar.GetButtonInfo(c.index, id, style, image);
    EXPECT_EQ(c.id, id) << c.index;
    EXPECT_EQ(c.style, style) << c.index;
    EXPECT_EQ(c.image, image) << c.index;
    EXPECT_EQ(c.id, bar.GetItemID(c.index));
    // ID_SEPARATOR is 0 and names no command, so the way back from id to index is checked for real
    // buttons alone.
    if (c.id) {
      EXPECT_EQ(c.index, bar.CommandToIndex(c.id));
    }
  }
  EXPECT_EQ(-1, bar.CommandToIndex(0x7777));

  site.Layout();
  CRect r = RectIn(site, bar.m_hWnd);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(client.right, r.right);
  EXPECT_EQ(r.bottom, ViewRect().top);
  // A lower limit only, since margins and borders come on top of the 22-pixel buttons.
  EXPECT_GE(r.Height(), 22);

  site.m_buyEnabled = FALSE;
  site.m_lockCheck = 1;
  Idle();
  EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(bar.GetButtonStyle(1) & TBBS_DISABLED) << "no handler at all";
  EXPECT_FALSE(bar.GetButtonStyle(4) & TBBS_DISABLED) << "a command handler without an update handler";
  EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_CHECKED);
  // The resource made this a plain button, as the table above shows; the SetCheck in the update
  // handler is what turns it into a check button.
  EXPECT_TRUE(bar.GetButtonStyle(3) & TBBS_CHECKBOX);
  site.m_buyEnabled = TRUE;
  site.m_lockCheck = 0;
  Idle();
  EXPECT_FALSE(bar.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_FALSE(bar.GetButtonStyle(3) & TBBS_CHECKED);

  // the bar is the control: its wrapper works on the same window
  EXPECT_EQ(5, bar.GetToolBarCtrl().GetButtonCount());
  // SetHeight spreads the extra height over the top and bottom margins
  bar.SetHeight(40);
  site.Layout();
  EXPECT_EQ(40, RectIn(site, bar.m_hWnd).Height());
  EXPECT_EQ(40, ViewRect().top);
  // The numbers are the set height, the button height and the border: 16 pixels remain to be
  // shared by the two margins.
  EXPECT_EQ(40 - 22 - 2, bar.m_cyTopBorder + bar.m_cyBottomBorder) << "CBRS_TOP has a 2-pixel bottom border";

  EXPECT_TRUE(bar.SetButtonText(0, "买入"));
  EXPECT_EQ(CString("买入"), bar.GetButtonText(0));
  // For a separator the last argument is the width, so this replaces the 6 seen at index 2 above.
  bar.SetButtonInfo(2, ID_SEPARATOR, TBBS_SEPARATOR, 12);
  UINT id, style;
  int width;
  bar.GetButtonInfo(2, id, style, width);
  EXPECT_EQ(12, width);
}

TEST_F(BarTest, StatusBarPanesTextsAndKeyIndicators) {
  if (!ClassExists("msctls_statusbar32")) GTEST_SKIP() << "the status bar control is not part of this build";
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(&site));
  // The first entry has no id and becomes the pane for messages. The others take their text from
  // the string resource with the same id.
  const UINT ids[] = {ID_SEPARATOR, ID_PANE_CLOCK, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
  ASSERT_TRUE(bar.SetIndicators(ids, 4));
  EXPECT_EQ(4, bar.GetCount());
  UINT id, style;
  int cx;
  bar.GetPaneInfo(0, id, style, cx);
  EXPECT_EQ((UINT)ID_SEPARATOR, id);
  EXPECT_EQ((UINT)(SBPS_STRETCH | SBPS_NOBORDERS), style) << "the first empty pane stretches";
  bar.GetPaneInfo(2, id, style, cx);
  EXPECT_EQ((UINT)ID_INDICATOR_CAPS, id);
  // No width was given; the pane was measured from its text.
  EXPECT_GT(cx, 0);
  EXPECT_EQ(CString("大写"), bar.GetPaneText(2));
  EXPECT_EQ(2, bar.CommandToIndex(ID_INDICATOR_CAPS));
  EXPECT_EQ(-1, bar.CommandToIndex(0x7777));

  site.Layout();
  CRect r = RectIn(site, bar.m_hWnd);
  EXPECT_EQ(client.bottom, r.bottom);
  EXPECT_EQ(r.top, ViewRect().bottom);
  CRect p0, p1;
  bar.GetItemRect(0, &p0);
  bar.GetItemRect(1, &p1);
  EXPECT_GT(p0.Width(), p1.Width()) << "the stretching pane takes the room";
  // With no array to fill, the call just returns the number of parts.
  EXPECT_EQ(4, bar.GetStatusBarCtrl().GetParts(0, nullptr));

  EXPECT_TRUE(bar.SetPaneText(0, "就绪"));
  EXPECT_EQ(CString("就绪"), bar.GetPaneText(0));
  bar.SetWindowText("已连接");  // the frames' prompts go to the first empty pane
  EXPECT_EQ(CString("已连接"), bar.GetPaneText(0));
  bar.SetPaneInfo(1, ID_PANE_CLOCK, SBPS_POPOUT, 80);
  bar.GetPaneInfo(1, id, style, cx);
  EXPECT_EQ((UINT)SBPS_POPOUT, style);
  EXPECT_EQ(80, cx);
  // Valid indexes run from 0 to 3 here; one beyond them must be refused and not written.
  EXPECT_FALSE(bar.SetPaneText(9, "x"));

  // a key indicator is disabled (and shows nothing) while its lock is off
  const bool caps = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  Idle();
  // The low bit of GetKeyState is the lock's toggle state. With the lock off, caps is false and
  // the pane must be disabled; with it on, the pane must not be. The test therefore works from
  // either starting state.
  EXPECT_EQ(!caps, (bar.GetPaneStyle(2) & SBPS_DISABLED) != 0);
  t::Key(VK_CAPITAL);
  t::Pump();
  Idle();
  // One key press has turned the lock over, so the expected value is the opposite of the one
  // above.
  EXPECT_EQ(caps, (bar.GetPaneStyle(2) & SBPS_DISABLED) != 0);
  // A second press puts the lock back as it was found, since later tests share the keyboard state.
  t::Key(VK_CAPITAL);
  t::Pump();
}

TEST_F(BarTest, ReBarBandsHoldBarsAndTakeTheTopStrip) {
  if (!ClassExists("ReBarWindow32") || !ClassExists("ToolbarWindow32")) GTEST_SKIP() << "no rebar or toolbar control";
  CReBar rebar;
  CToolBar tool;
  ASSERT_TRUE(rebar.Create(&site));
  // The toolbar is a child of the rebar, not of the site. It asks for an edge and borders on
  // purpose, so the test can see AddBar take them away.
  ASSERT_TRUE(tool.CreateEx(&rebar, 0x0800 /*TBSTYLE_FLAT*/, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_ANY));
  ASSERT_TRUE(tool.LoadToolBar(IDR_TRADEBAR));
  ASSERT_TRUE(rebar.AddBar(&tool, "委托"));
  COrderBar order;
  ASSERT_TRUE(order.Create(&rebar, IDD_ORDERBAR, CBRS_TOP, AFX_IDW_DIALOGBAR));
  // RBBS_BREAK starts a new row, which is why the height below is checked against two rows.
  ASSERT_TRUE(rebar.AddBar(&order, RGB(0, 0, 0), RGB(230, 230, 250), "下单", RBBS_BREAK));
  EXPECT_EQ(2, (int)rebar.SendMessage(RB_GETBANDCOUNT));
  EXPECT_EQ(0u, tool.GetBarStyle() & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) << "the band places the bar";
  EXPECT_EQ(rebar.m_hWnd, ::GetParent(tool.m_hWnd));
  REBARBANDINFO info{};
  // The control uses the size to tell which form of the structure it was given, so it must be set
  // before the message is sent.
  info.cbSize = sizeof(info);
  info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_COLORS;
  // Band indexes start at 0, so 1 is the dialog bar added second. The members read below are those
  // that fMask asked for.
  ASSERT_TRUE(rebar.SendMessage(RB_GETBANDINFO, 1, (LPARAM)&info));
  EXPECT_EQ(order.m_hWnd, info.hwndChild);
  EXPECT_EQ((UINT)order.m_sizeDefault.cy, info.cyMinChild);
  EXPECT_EQ(RGB(230, 230, 250), info.clrBack);

  site.Layout();
  CRect r = RectIn(site, rebar.m_hWnd);
  EXPECT_EQ(CRect(0, 0, client.right, r.bottom), r);
  // One row holds the dialog bar, the other at least the 22-pixel toolbar buttons.
  EXPECT_GE(r.Height(), order.m_sizeDefault.cy + 22) << "two rows of bands";
  EXPECT_EQ(r.bottom, ViewRect().top);
  // the toolbar's commands reach the site, the rebar's owner
  site.m_buyEnabled = FALSE;
  Idle();
  EXPECT_TRUE(tool.GetButtonStyle(0) & TBBS_DISABLED);
}

// ---- a frame with its bars and a splitter ----

class CGridPane : public CWnd {
  // The splitter makes its panes from a runtime class, which needs dynamic creation support.
  DECLARE_DYNCREATE(CGridPane)
 protected:
  // CreateView makes the pane on the heap and no one else deletes it, so it deletes itself with
  // its window. An object on the stack or inside another class would break here.
  void PostNcDestroy() override { delete this; }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    // Lines at y = 0, 20, 40 and so on, so that the picture shows where each pane begins and ends.
    for (int y = 0; y < r.bottom; y += 20) dc.FillSolidRect(0, y, r.right, 1, RGB(210, 220, 235));
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CGridPane, CWnd)
BEGIN_MESSAGE_MAP(CGridPane, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(BarPicture, AFrameWithDockedBarsAndASplitter) {
  CSite site;
  ASSERT_TRUE(site.CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "行情",
                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 420, nullptr, nullptr));
  AfxEnableDocking(&site, CBRS_ALIGN_ANY);
  // The first bar is docked, the second stays a plain child of the site, so the layout has to
  // handle both kinds at once.
  COrderBar order, side;
  ASSERT_TRUE(
      order.Create(&site, IDD_ORDERBAR, CBRS_TOP | CBRS_GRIPPER | CBRS_BORDER_ANY | CBRS_BORDER_3D, AFX_IDW_DIALOGBAR));
  order.EnableDocking(CBRS_ALIGN_ANY);
  AfxDockControlBar(&site, &order);
  ASSERT_TRUE(side.Create(&site, IDD_ORDERBAR, CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_DIALOGBAR + 1));
  CStatusBar status;
  // The picture is still taken without this control; the checks below ask for the status window
  // before using it.
  if (ClassExists("msctls_statusbar32")) {
    ASSERT_TRUE(status.Create(&site));
    const UINT ids[] = {ID_SEPARATOR, ID_PANE_CLOCK, ID_INDICATOR_CAPS};
    status.SetIndicators(ids, 3);
    status.SetPaneText(0, "就绪");
  }
  CSplitterWnd split;
  // Uses the default child id, which is that of the first pane, so the site's layout gives the
  // splitter the room the bars leave.
  ASSERT_TRUE(split.CreateStatic(&site, 1, 2));
  split.SetColumnInfo(0, 180, 20);
  ASSERT_TRUE(split.CreateView(0, 0, RUNTIME_CLASS(CGridPane), CSize(180, 0), nullptr));
  // The last column takes whatever width is left, so its size of 0 is no more than a placeholder.
  ASSERT_TRUE(split.CreateView(0, 1, RUNTIME_CLASS(CGridPane), CSize(0, 0), nullptr));
  site.Layout();
  t::Pump();

  CRect client, sr;
  site.GetClientRect(&client);
  sr = RectIn(site, split.m_hWnd);
  EXPECT_EQ(order.m_sizeDefault.cy, sr.top) << "the splitter is the pane below the docked bar";
  EXPECT_EQ(client.right, sr.right);
  // the bottom bars stack in the order they were made: the first at the edge
  int bottomBars = RectIn(site, side.m_hWnd).top;
  // bottomBars climbs from the edge: first the top of the dialog bar, then the top of the status
  // bar if there is one. The splitter must end exactly there.
  if (status.m_hWnd) {
    EXPECT_EQ(bottomBars, RectIn(site, status.m_hWnd).bottom);
    bottomBars = RectIn(site, status.m_hWnd).top;
  }
  EXPECT_EQ(bottomBars, sr.bottom);
  std::string png = suitepaths::BinaryDir() + "/ctrlbar_frame.png";
  EXPECT_TRUE(t::SaveWindowPNG(site.m_hWnd, png.c_str()));
  // Destroys the window tree while the bar and splitter objects are still in scope, then lets the
  // remaining messages run out.
  site.DestroyWindow();
  t::Pump();
}

}  // namespace

// ---- bars in a frame: the frame docks, shows and finds them ----
namespace {

// A real view and not a plain window, because the active view and the split and pane commands work
// with CView. Unlike CGridPane it needs no cleanup of its own: CView already deletes itself with
// its window.
class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
 protected:
  void OnDraw(CDC* pDC) override {
    CRect r;
    GetClientRect(&r);
    pDC->FillSolidRect(&r, RGB(255, 255, 255));
    for (int y = 0; y < r.bottom; y += 20) pDC->FillSolidRect(0, y, r.right, 1, RGB(210, 220, 235));
  }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

class CBarFrame : public CFrameWnd {
 public:
  CToolBar m_tool;
  CStatusBar m_status;
  CSplitterWnd m_split;
  // Read at idle time by OnUpdateBuy, so a test changes it and then runs Idle to see the effect.
  BOOL m_buyEnabled = TRUE;

 protected:
  // Called from within CFrameWnd::OnCreate, so the splitter exists before the bars do. A frame
  // made without a context passes null; a local one stands in for it and is needed just for the
  // length of this call.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    CCreateContext ctx;
    if (!pContext) pContext = &ctx;
    if (!m_split.CreateStatic(this, 1, 2)) return FALSE;
    return m_split.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(200, 0), pContext) &&
           m_split.CreateView(0, 1, RUNTIME_CLASS(CPaneView), CSize(0, 0), pContext);
  }
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    // The base call comes first because it makes the client area. Returning -1 at any step gives
    // up the creation of the frame, and SetUp then fails.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_tool.CreateEx(
            this, 0x0800 /*TBSTYLE_FLAT*/,
            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !m_tool.LoadToolBar(IDR_TRADEBAR))
      return -1;
    static const UINT ids[] = {ID_SEPARATOR, ID_PANE_CLOCK, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_status.Create(this) || !m_status.SetIndicators(ids, 4)) return -1;
    // The order matters: both the bar and the frame must allow docking before DockControlBar,
    // which needs the bar's dock context and the frame's dock bars.
    m_tool.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_tool);
    return 0;
  }
  afx_msg void OnUpdateBuy(CCmdUI* p) { p->Enable(m_buyEnabled); }
  // Empty on purpose: the command has a handler in the map, and the tests look at the button's
  // state, not at what the command does.
  afx_msg void OnBuy() {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_WM_CREATE()
ON_UPDATE_COMMAND_UI(ID_TRADE_BUY, OnUpdateBuy)
ON_COMMAND(ID_TRADE_BUY, OnBuy)
END_MESSAGE_MAP()

class FrameBarTest : public ::testing::Test {
 protected:
  // Held by plain pointer and never deleted here, because a frame window deletes its own object
  // when its window is destroyed.
  CBarFrame* frame = nullptr;
  void SetUp() override {
    frame = new CBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 420)));
    frame->RecalcLayout();
    t::Pump();
  }
  void TearDown() override {
    // The first test covers a SetUp that stopped early. After DestroyWindow the object is gone, so
    // the pointer must not be used again.
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    t::Pump();
  }
  CRect In(HWND h) { return RectIn(*frame, h); }
  void Idle() {
    // as the application's idle time does it
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // The frame was sent the message first and does its delayed layout then; the bars update their
    // buttons afterwards, in their final places.
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    t::Pump();
  }
};

TEST_F(FrameBarTest, TheFrameLaysOutDocksFindsAndTogglesItsBars) {
  CRect client;
  frame->GetClientRect(&client);
  CRect top = In(::GetDlgItem(frame->m_hWnd, AFX_IDW_DOCKBAR_TOP)), status = In(frame->m_status.m_hWnd),
        split = In(frame->m_split.m_hWnd);
  // The toolbar was docked in OnCreate without naming an edge and must be found in the top dock
  // bar.
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP), frame->m_tool.m_pDockBar);
  EXPECT_GT(top.Height(), 20);
  EXPECT_EQ(CRect(0, top.bottom, client.right, status.top), split) << "the splitter is the frame's pane";
  EXPECT_EQ(client.bottom, status.bottom);
  EXPECT_EQ(&frame->m_tool, frame->GetControlBar(AFX_IDW_TOOLBAR));
  EXPECT_EQ(&frame->m_status, frame->GetControlBar(AFX_IDW_STATUS_BAR));
  EXPECT_EQ(frame, frame->m_status.GetDockingFrame());
  // The splitter has a 2-pixel border, and the first column was made 200 wide, so the pane runs
  // from 2 to 202.
  EXPECT_EQ(CRect(2, 2, 202, split.Height() - 2), RectIn(frame->m_split, frame->m_split.GetPane(0, 0)->m_hWnd));

  // View > Toolbar hides and shows it; the menu item shows its state
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(frame->m_tool.IsWindowVisible());
  EXPECT_EQ(0, In(frame->m_split.m_hWnd).top);
  frame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_TRUE(frame->m_tool.IsWindowVisible());
  // The toolbar must return with the same height, not merely become visible.
  EXPECT_EQ(top.bottom, In(frame->m_split.m_hWnd).top);

  // a delayed hide happens when the frame lays out at idle time
  frame->ShowControlBar(&frame->m_status, FALSE, TRUE);
  // The delay flag was set, so the window is still there; without the flag it would already be
  // gone.
  EXPECT_TRUE(frame->m_status.IsWindowVisible());
  Idle();
  EXPECT_FALSE(frame->m_status.IsWindowVisible());
  EXPECT_EQ(client.bottom, In(frame->m_split.m_hWnd).bottom);
}

TEST_F(FrameBarTest, AFloatingToolBarStillFollowsCommandStates) {
  frame->FloatControlBar(&frame->m_tool, CPoint(200, 150));
  ASSERT_TRUE(frame->m_tool.IsFloating());
  EXPECT_EQ(&frame->m_tool, frame->GetControlBar(AFX_IDW_TOOLBAR)) << "found in its floating frame too";
  // The toolbar has left the top dock bar, which now takes no room even though the toolbar is
  // visible.
  EXPECT_EQ(0, In(frame->m_split.m_hWnd).top);
  frame->m_buyEnabled = FALSE;
  Idle();
  EXPECT_TRUE(frame->m_tool.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(frame->m_tool.GetButtonStyle(1) & TBBS_DISABLED) << "no handler";
  frame->m_buyEnabled = TRUE;
  Idle();
  EXPECT_FALSE(frame->m_tool.GetButtonStyle(0) & TBBS_DISABLED);
  CRect fr;
  frame->m_tool.m_pDockBar->GetParent()->GetWindowRect(&fr);
  CRect bar;
  frame->m_tool.GetWindowRect(&bar);
  // PtInRect leaves out the right and bottom edges, so the last pixel inside the bar is tested:
  // for a right edge of 100 that is 99.
  EXPECT_TRUE(fr.PtInRect(bar.TopLeft()) && fr.PtInRect(CPoint(bar.right - 1, bar.bottom - 1)));
  std::string floating = suitepaths::BinaryDir() + "/ctrlbar_floating.png";
  EXPECT_TRUE(t::SaveWindowPNG(frame->m_tool.m_pDockBar->GetParent()->m_hWnd, floating.c_str()));
  // Docks straight from the floating frame, with no stop at the top edge in between.
  frame->DockControlBar(&frame->m_tool, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(CBRS_ALIGN_LEFT, frame->m_tool.GetBarStyle() & CBRS_ALIGN_ANY);
  CRect left = In(::GetDlgItem(frame->m_hWnd, AFX_IDW_DOCKBAR_LEFT));
  EXPECT_GT(left.Height(), left.Width()) << "docked at the left the toolbar stands upright";
  EXPECT_EQ(left.right, In(frame->m_split.m_hWnd).left);
  // the gripper of an upright bar is a ridge across its top
  t::Pump();
  // The bar was pumped just before, so it has painted. Both samples share x = 8 and differ in y,
  // with the light line at 2 and the dark one at 4.
  EXPECT_EQ(::GetSysColor(COLOR_BTNHIGHLIGHT), t::WindowPixel(frame->m_tool.m_hWnd, 8, 2));
  EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), t::WindowPixel(frame->m_tool.m_hWnd, 8, 4));
  std::string png = suitepaths::BinaryDir() + "/ctrlbar_toolbar_left.png";
  EXPECT_TRUE(t::SaveWindowPNG(frame->m_hWnd, png.c_str()));
}

TEST_F(FrameBarTest, ButtonsGiveTheirTipAndTheirPromptFromTheCommandString) {
  CToolBar& bar = frame->m_tool;
  // the tip is the second line of the command's string
  NMTTDISPINFOA di{};
  // The request is built by hand as the tooltip control would send it, so no hovering or waiting
  // is needed. The structure starts zeroed, and a text pointer that is still null means nobody
  // answered.
  di.hdr.hwndFrom = (HWND)bar.SendMessage(TB_GETTOOLTIPS);
  di.hdr.idFrom = ID_TRADE_BUY;
  di.hdr.code = TTN_NEEDTEXTA;
  bar.SendMessage(WM_NOTIFY, 0, (LPARAM)&di);
  ASSERT_NE(nullptr, di.lpszText);
  EXPECT_STREQ("买入", di.lpszText);

  // fly-by: moving over a button shows its prompt (the first line) in the
  // status bar, leaving the buttons brings the idle prompt back
  CRect r;
  bar.GetItemRect(0, &r);
  // The message goes straight to PreTranslateMessage and not through the queue, so the real
  // pointer position plays no part in delivery. The point is in the bar's client coordinates.
  MSG m{bar.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y)};
  bar.PreTranslateMessage(&m);
  EXPECT_EQ(CString("买入委托"), frame->m_status.GetPaneText(0));
  CRect sep;
  bar.GetItemRect(2, &sep);
  // Index 2 is the separator: still inside the bar but on no command, which counts as having left
  // the buttons.
  m.lParam = MAKELPARAM(sep.CenterPoint().x, sep.CenterPoint().y);
  bar.PreTranslateMessage(&m);
  EXPECT_EQ(CString("Ready"), frame->m_status.GetPaneText(0));
}

TEST_F(FrameBarTest, TheSplitCommandOfTheActiveViewStartsAKeyboardSplit) {
  auto* view = dynamic_cast<CView*>(frame->m_split.GetPane(0, 0));
  ASSERT_NE(nullptr, view);
  // The split command reaches the splitter through the active view, so one has to be active before
  // the command is sent.
  frame->SetActiveView(view);
  EXPECT_EQ(&frame->m_split, CView::GetParentSplitter(view, FALSE));
  EXPECT_EQ(view, frame->m_split.GetActivePane());
  frame->SendMessage(WM_COMMAND, ID_WINDOW_SPLIT);
  // The command only starts the tracking; the arrow key moves the split bar and Enter accepts the
  // new place.
  ASSERT_TRUE(frame->m_split.IsTracking());
  t::Key(VK_RIGHT);
  t::Pump();
  t::Key(VK_RETURN);
  t::Pump();
  int cx, mn;
  frame->m_split.GetColumnInfo(0, cx, mn);
  // The column began at 200, so one press of the arrow key moved the split by 16.
  EXPECT_EQ(216, cx);
  frame->m_split.SetActivePane(0, 1);
  EXPECT_EQ(frame->m_split.GetPane(0, 1), frame->GetActiveView());
  // the next and previous pane commands walk the panes, wrapping around
  frame->SendMessage(WM_COMMAND, ID_NEXT_PANE);
  // The active pane was the last of two, so going on from it wraps to the first. The step back
  // then wraps the other way, to (0, 1).
  EXPECT_EQ(frame->m_split.GetPane(0, 0), frame->GetActiveView());
  frame->SendMessage(WM_COMMAND, ID_PREV_PANE);
  EXPECT_EQ(frame->m_split.GetPane(0, 1), frame->GetActiveView());

  std::string png = suitepaths::BinaryDir() + "/ctrlbar_toolbar_frame.png";
  EXPECT_TRUE(t::SaveWindowPNG(frame->m_hWnd, png.c_str()));
}

}  // namespace
