// Views in a frame: the scrolling view in its mapping modes (bars, lines,
// pages, thumb and wheel, the viewport origin of painting, scale to fit),
// the form view with data exchange and dialog keys, idle-time updates of
// command states and the file-open seam.
#include <gtest/gtest.h>

#include <afxcview.h>
#include <afxwin.h>

#include <string>

#include "platform/mfc/tests/ui_frames_fixture.h"

using namespace platform::test;
using namespace frames_test;

namespace {

const COLORREF kMark = RGB(200, 0, 0);

// Draws a 10x10 mark at a logical point.
class CGridView : public CScrollView {
  DECLARE_DYNCREATE(CGridView)
 public:
  CPoint m_mark{60, 320};
  void OnDraw(CDC* pDC) override {
    CBrush b(kMark);
    CRect r(m_mark.x, m_mark.y, m_mark.x + 10, m_mark.y + 10);
    pDC->FillRect(&r, &b);
  }
};
IMPLEMENT_DYNCREATE(CGridView, CScrollView)

class ScrollViewTest : public ::testing::Test {
 protected:
  CNoteApp app;
  CFrameWnd* frame = nullptr;
  CGridView* view = nullptr;
  CRect client;  // of the view without bars

  void SetUp() override {
    frame = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CGridView);
    ASSERT_TRUE(frame->Create(nullptr, "滚动", WS_OVERLAPPEDWINDOW, CRect(0, 0, 420, 340), nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(nullptr, TRUE);
    Pump();
    view = (CGridView*)frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    view->GetClientRect(&client);
  }
  void TearDown() override {
    frame->DestroyWindow();
    Pump();
    TakeQuit();
  }
  SCROLLINFO Info(int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(view->m_hWnd, bar, &si);
    return si;
  }
  // A pixel of the view's client area in its image.
  COLORREF Pixel(int x, int y) {
    POINT p{x, y};
    view->ClientToScreen(&p);
    RECT w;
    view->GetWindowRect(&w);
    return WindowPixel(view->m_hWnd, p.x - w.left, p.y - w.top);
  }
};

TEST_F(ScrollViewTest, LinesPagesThumbAndWheelMoveTheTextModePosition) {
  view->SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 200), CSize(10, 20));
  EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
  EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
  CRect now;
  view->GetClientRect(&now);
  SCROLLINFO v = Info(SB_VERT);
  EXPECT_EQ(v.nMin, 0);
  EXPECT_EQ(v.nMax, 1999);
  EXPECT_EQ((int)v.nPage, now.Height());
  const int limit = 2000 - now.Height();
  struct Step {
    const char* what;
    UINT msg;
    WPARAM wp;
    int y;  // the vertical position after it
  } steps[] = {
      {"line down", WM_VSCROLL, SB_LINEDOWN, 20},       {"page down", WM_VSCROLL, SB_PAGEDOWN, 220},
      {"line up", WM_VSCROLL, SB_LINEUP, 200},          {"bottom", WM_VSCROLL, SB_BOTTOM, limit},
      {"past the end", WM_VSCROLL, SB_LINEDOWN, limit}, {"top", WM_VSCROLL, SB_TOP, 0},
      {"before the start", WM_VSCROLL, SB_PAGEUP, 0},
  };
  for (const Step& s : steps) {
    view->SendMessage(s.msg, s.wp, 0);
    EXPECT_EQ(view->GetScrollPosition().y, s.y) << s.what;
  }
  // the thumb dragged down 60 pixels: the position follows it
  CRect sc = now;
  view->ClientToScreen(&sc);
  int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  int x = sc.right + bar / 2, y = sc.top + bar + 4;
  MouseDown(x, y);
  MouseMove(x, y + 30);
  MouseMove(x, y + 60);
  MouseUp(x, y + 60);
  Pump();
  int dragged = view->GetScrollPosition().y;
  EXPECT_GT(dragged, 0);
  EXPECT_EQ(dragged, view->GetScrollPos(SB_VERT));
  view->ScrollToPosition(CPoint(0, 500));
  // the wheel: three lines a notch, at most a page
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
  EXPECT_EQ(view->GetScrollPosition().y, 560);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)(-WHEEL_DELTA * 20)), 0);
  EXPECT_EQ(view->GetScrollPosition().y, 760);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)WHEEL_DELTA), 0);
  EXPECT_EQ(view->GetScrollPosition().y, 700);
  // horizontal lines and positions clamp to the horizontal range
  view->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition().x, 10);
  view->ScrollToPosition(CPoint(5000, -7));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(1000 - now.Width(), 0));
  EXPECT_EQ(view->GetDeviceScrollPosition(), view->GetScrollPosition());
}

TEST_F(ScrollViewTest, PaintingAndOnPrepareDCFollowTheScrollPosition) {
  view->SetScrollSizes(MM_TEXT, CSize(1000, 2000));
  // page and line default to a tenth of the total and of a page
  EXPECT_EQ(view->m_pageDev, CSize(100, 200));
  EXPECT_EQ(view->m_lineDev, CSize(10, 20));
  view->ScrollToPosition(CPoint(50, 300));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(50, 300));
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  POINT org;
  ::GetViewportOrgEx(dc.m_hDC, &org);
  EXPECT_EQ(org.x, -50);
  EXPECT_EQ(org.y, -300);
  // the mark at logical (60, 320) shows at (10, 20) of the window
  view->Invalidate();
  view->UpdateWindow();
  Pump();
  EXPECT_EQ(Pixel(12, 22), kMark);
  EXPECT_NE(Pixel(5, 22), kMark);
  view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  Pump();
  EXPECT_EQ(Pixel(12, 4), kMark);  // moved up by one line (20)
  EXPECT_NE(Pixel(12, 22), kMark);
}

TEST_F(ScrollViewTest, BarsAppearOnlyWhereTheContentsDoNotFit) {
  struct Case {
    const char* what;
    int cx, cy;
    bool h, v;
  } cases[] = {
      {"fits", 50, 50, false, false},
      {"taller", 50, 5000, false, true},
      {"wider", 5000, 50, true, false},
      // fits in width only without the vertical bar: both bars
      {"taller, nearly as wide", client.Width() - 5, 5000, true, true},
      {"both", 5000, 5000, true, true},
  };
  for (const Case& c : cases) {
    view->ScrollToPosition(CPoint(0, 0));
    view->SetScrollSizes(MM_TEXT, CSize(c.cx, c.cy));
    EXPECT_EQ((view->GetStyle() & WS_HSCROLL) != 0, c.h) << c.what;
    EXPECT_EQ((view->GetStyle() & WS_VSCROLL) != 0, c.v) << c.what;
  }
  // growing the window past the contents takes the bars and the offset away
  view->SetScrollSizes(MM_TEXT, CSize(600, 600));
  view->ScrollToPosition(CPoint(100, 100));
  frame->MoveWindow(0, 0, 800, 800);
  EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
}

TEST_F(ScrollViewTest, ResizeParentToFitSizesTheFrameAroundTheContents) {
  view->SetScrollSizes(MM_TEXT, CSize(200, 150));
  view->ResizeParentToFit(FALSE);
  CRect rc;
  view->GetClientRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(200, 150));
  EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  // shrinking only: larger contents leave the frame as it is
  CRect before;
  frame->GetWindowRect(&before);
  view->SetScrollSizes(MM_TEXT, CSize(900, 900));
  view->ResizeParentToFit(TRUE);
  CRect after;
  frame->GetWindowRect(&after);
  EXPECT_EQ(after, before);
}

TEST_F(ScrollViewTest, MetricModeKeepsLogicalUnitsWithUpwardY) {
  HDC screen = ::GetDC(nullptr);
  int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // 25.4 cm by 25.4 cm: ten inches
  view->SetScrollSizes(MM_LOMETRIC, CSize(2540, 2540));
  EXPECT_EQ(view->m_totalDev, CSize(10 * dpi, 10 * dpi));
  EXPECT_EQ(view->GetTotalSize(), CSize(2540, 2540));
  view->ScrollToPosition(CPoint(254, -508));  // one inch right, two down
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(dpi, 2 * dpi));
  CPoint p = view->GetScrollPosition();
  EXPECT_EQ(p, CPoint(254, -508));
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  EXPECT_EQ(::GetMapMode(dc.m_hDC), MM_LOMETRIC);
  POINT q{254, -508};
  ::LPtoDP(dc.m_hDC, &q, 1);
  EXPECT_EQ(q.x, 0);  // the scrolled-to point is the window's corner
  EXPECT_EQ(q.y, 0);
}

TEST_F(ScrollViewTest, ScaleToFitShowsTheWholeWithoutBars) {
  view->SetScrollSizes(MM_TEXT, CSize(5000, 5000));
  view->ScrollToPosition(CPoint(100, 100));
  view->SetScaleToFitSize(CSize(1000, 500));
  EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
  CRect rc;
  view->GetClientRect(&rc);
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  POINT corner{1000, 500};
  ::LPtoDP(dc.m_hDC, &corner, 1);
  EXPECT_EQ(corner.x, rc.right);
  EXPECT_EQ(corner.y, rc.bottom);
  // a new window size keeps the whole in view
  frame->MoveWindow(0, 0, 300, 300);
  view->GetClientRect(&rc);
  CClientDC dc2(view);
  view->OnPrepareDC(&dc2);
  corner = {1000, 500};
  ::LPtoDP(dc2.m_hDC, &corner, 1);
  EXPECT_EQ(corner.x, rc.right);
}

TEST_F(ScrollViewTest, FillOutsideRectPaintsRightOfAndBelowTheContents) {
  view->SetScrollSizes(MM_TEXT, CSize(100, 80));
  Pump();  // the repaint it asked for comes first
  CClientDC dc(view);
  CBrush b(RGB(0, 0, 200));
  view->FillOutsideRect(&dc, &b);
  struct Probe {
    int x, y;
    bool filled;
  } probes[] = {{150, 10, true}, {50, 100, true}, {50, 50, false}, {99, 79, false}, {100, 79, true}};
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y) == RGB(0, 0, 200), p.filled) << p.x << "," << p.y;
}

// ---- the form view ----
class CNoteForm : public CFormView {
  DECLARE_DYNCREATE(CNoteForm)
 public:
  CNoteForm() : CFormView(IDD_NOTE_FORM) {}
  CString m_text = "白银";
  int m_flag = 1;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NOTE_TEXT, m_text);
    DDX_Check(pDX, IDC_NOTE_FLAG, m_flag);
  }
  afx_msg void OnAppend() { Handled().push_back("form"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteForm, CFormView)
BEGIN_MESSAGE_MAP(CNoteForm, CFormView)
ON_COMMAND(ID_NOTE_APPEND, OnAppend)
END_MESSAGE_MAP()

TEST(UiFormView, TemplateControlsExchangeDataAndTakeDialogKeys) {
  CNoteApp app;
  Handled().clear();
  CSingleDocTemplate* t =
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteForm));
  app.AddDocTemplate(t);
  app.OnFileNew();
  Pump();
  CFrameWnd* frame = (CFrameWnd*)app.m_pMainWnd;
  ASSERT_NE(frame, nullptr);
  CNoteForm* form = (CNoteForm*)frame->GetActiveView();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsKindOf(RUNTIME_CLASS(CFormView)));
  EXPECT_EQ(form->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_TRUE(form->GetStyle() & WS_CHILD);
  EXPECT_TRUE(form->GetExStyle() & WS_EX_CLIENTEDGE);
  EXPECT_NE(form->GetDocument(), nullptr);  // a view of the document like any other
  // the initial update filled the controls from the members
  HWND edit = FindControl(form->m_hWnd, IDC_NOTE_TEXT);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(edit), "白银");
  EXPECT_EQ(::SendMessage(FindControl(form->m_hWnd, IDC_NOTE_FLAG), BM_GETCHECK, 0, 0), BST_CHECKED);
  // the contents' size is the template's: a small window scrolls
  CRect tr(0, 0, 160, 60);
  ::MapDialogRect(form->m_hWnd, &tr);
  EXPECT_EQ(form->GetTotalSize(), tr.Size());
  frame->MoveWindow(0, 0, 150, 120);
  EXPECT_TRUE(form->GetStyle() & WS_HSCROLL);
  frame->MoveWindow(0, 0, 600, 400);
  EXPECT_FALSE(form->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  // focus goes to the first control; Tab moves on, the frame's
  // accelerator still reaches the form's handler
  ::SetFocus(frame->m_hWnd);
  EXPECT_EQ(::GetFocus(), edit);
  KeyApp(VK_TAB);
  EXPECT_EQ(::GetFocus(), FindControl(form->m_hWnd, IDC_NOTE_FLAG));
  KeyApp('A', {VK_CONTROL});
  EXPECT_EQ(Handled(), std::vector<std::string>({"form"}));
  // and the data come back
  ::SetWindowText(edit, "黄金");
  ::SendMessage(FindControl(form->m_hWnd, IDC_NOTE_FLAG), BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_TRUE(form->UpdateData(TRUE));
  EXPECT_EQ(form->m_text, CString("黄金"));
  EXPECT_EQ(form->m_flag, 0);
  frame->DestroyWindow();
  Pump();
  TakeQuit();
}

// ---- idle time ----
class CIdleBar : public CWnd {
 public:
  int updates = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == 0x0363 /*WM_IDLEUPDATECMDUI*/) updates++;
    return CWnd::WindowProc(m, w, l);
  }
};

TEST(UiFrameIdle, IdleTimeUpdatesTheFrameAndItsBars) {
  CNoteApp app;
  app.AddDocTemplate(
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView)));
  app.OnFileNew();
  Pump();
  CFrameWnd* frame = (CFrameWnd*)app.m_pMainWnd;
  CIdleBar bar;
  ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                           (HMENU)(UINT_PTR)AFX_IDW_TOOLBAR));
  // a delayed layout and title happen at the next idle time
  frame->GetActiveDocument()->m_strTitle = "新标题";
  frame->m_nIdleFlags |= CFrameWnd::idleTitle;
  frame->DelayRecalcLayout();
  app.OnIdle(0);
  EXPECT_EQ(bar.updates, 1);
  EXPECT_EQ(frame->m_nIdleFlags, 0u);
  EXPECT_EQ(Text(frame->m_hWnd), "新标题 - 记事");
  // a hidden main window is left alone
  frame->ShowWindow(SW_HIDE);
  app.OnIdle(0);
  EXPECT_EQ(bar.updates, 1);
  bar.DestroyWindow();
  frame->DestroyWindow();
  Pump();
  TakeQuit();
}

TEST(UiFileOpen, WithoutAFileDialogTheCommandEndsQuietly) {
  CNoteApp app;
  app.AddDocTemplate(
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CNoteView)));
  ClearMessageBoxes();
#if !__has_include("mfc/ui/commdlg.h")
  CString name;
  EXPECT_FALSE(app.DoPromptFileName(name, AFX_IDS_OPENFILE, 0, TRUE, nullptr));
  app.OnFileOpen();
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_TRUE(MessageBoxes().empty());
#endif
  // a missing file is reported and opens nothing
  SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDOK; });
  EXPECT_EQ(app.OpenDocumentFile("/nonexistent/dir/x.note"), nullptr);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_NE(MessageBoxes()[0].text.find("x.note"), std::string::npos);
  SetMessageBoxHandler(nullptr);
  EXPECT_EQ(CNoteDoc::s_alive, 0);
  if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
  Pump();
  TakeQuit();
}

// ---- a view that is a control ----
class CMemoView : public CCtrlView {
  DECLARE_DYNCREATE(CMemoView)
 public:
  CMemoView() : CCtrlView("Edit", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL) {}
  int changes = 0;
  afx_msg void OnChange() { changes++; }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMemoView, CCtrlView)
BEGIN_MESSAGE_MAP(CMemoView, CCtrlView)
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

TEST(UiCtrlView, TheViewIsTheControlAndHearsItsOwnNotifications) {
  CNoteApp app;
  app.AddDocTemplate(
      new CSingleDocTemplate(IDR_NOTE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame), RUNTIME_CLASS(CMemoView)));
  app.OnFileNew();
  Pump();
  CFrameWnd* frame = (CFrameWnd*)app.m_pMainWnd;
  ASSERT_NE(frame, nullptr);
  CMemoView* memo = (CMemoView*)frame->GetActiveView();
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(ClassName(memo->m_hWnd), "Edit");
  // the frame's default view style gave way to the control's own
  EXPECT_TRUE(memo->GetStyle() & ES_MULTILINE);
  EXPECT_FALSE(memo->GetStyle() & WS_BORDER);
  EXPECT_EQ(::GetFocus(), memo->m_hWnd);
  Type("行情");
  EXPECT_EQ(Text(memo->m_hWnd), "行情");
  EXPECT_GE(memo->changes, 1);  // EN_CHANGE came back to the view
  EXPECT_NE(memo->GetDocument(), nullptr);
  frame->DestroyWindow();
  Pump();
  TakeQuit();
}

}  // namespace
