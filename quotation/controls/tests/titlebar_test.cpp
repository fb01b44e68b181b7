// The frame piece's cut of the layout, and the main window's caption: the
// title's place, the maximise and restore buttons, and clicks falling
// through.
#include <gtest/gtest.h>

#include "mfc/ui/priv.h"
#include "quotation/controls/menus/TitleWnd.h"
#include "support.h"

namespace {
TEST(FrameCut, TakesItsWidenedRectangleFromItsSide) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  // `cut` is what remains of `layout`. On side 1 the window's bottom 30 plus margin 2 moves the
  // top to 32, but a top already at 40 stays. Side 0 gives a left of 50 + 3 = 53, side 2 a right
  // of 350 - 1 = 349, and side 3 a bottom of 280.
  struct Case {
    int side;
    RECT window, margins, layout, cut;
  } cases[] = {
      {1, {0, 0, 400, 30}, {0, 0, 0, 2}, {0, 0, 400, 300}, {0, 32, 400, 300}},
      {1, {0, 0, 400, 30}, {0, 0, 0, 2}, {0, 40, 400, 300}, {0, 40, 400, 300}},  // already below
      {0, {0, 0, 50, 300}, {0, 0, 3, 0}, {0, 0, 400, 300}, {53, 0, 400, 300}},
      {2, {350, 0, 400, 300}, {1, 0, 0, 0}, {0, 0, 400, 300}, {0, 0, 349, 300}},
      {3, {0, 280, 400, 300}, {0, 0, 0, 0}, {0, 0, 400, 300}, {0, 0, 400, 280}},
      {4, {0, 0, 400, 30}, {0, 0, 0, 0}, {0, 0, 400, 300}, {0, 0, 400, 300}},  // no side
  };
  for (const Case& c : cases) {
    CFrameCutWnd piece;
    piece.m_nSide = c.side;
    piece.m_rcMargins = c.margins;
    const RECT& w = c.window;
    piece.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(w), &parent, 5);
    AFX_SIZEPARENTPARAMS params{};
    // The piece shrinks `rect` in place, so it is both input and result and has to be set again
    // before the hidden case.
    params.rect = c.layout;
    piece.SendMessage(WM_SIZEPARENT, 0, LPARAM(&params));
    EXPECT_EQ(CRect(params.rect), CRect(c.cut)) << "side " << c.side;
    piece.ShowWindow(SW_HIDE);
    params.rect = c.layout;
    piece.SendMessage(WM_SIZEPARENT, 0, LPARAM(&params));
    EXPECT_EQ(CRect(params.rect), CRect(c.layout)) << "hidden takes nothing";
    piece.DestroyWindow();
  }
  parent.DestroyWindow();
}

TEST(FrameCut, PaintsItsBackAndItsSizeAtTheRightOfItsStrip) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
  CFrameCutWnd piece;
  piece.m_crBack = RGB(10, 100, 200);
  piece.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &parent, 5);
  piece.UpdateWindow();
  // Counts the pixels in rows 25 to 49 and columns left to right - 1 that differ from the
  // background, which finds the text without depending on the shape of its letters.
  auto inked = [&](int left, int right) {
    int n = 0;
    for (int y = 25; y < 50; y++)
      for (int x = left; x < right; x++) n += platform::test::WindowPixel(piece.m_hWnd, x, y) != piece.m_crBack;
    return n;
  };
  EXPECT_EQ(platform::test::WindowPixel(piece.m_hWnd, 1, 1), piece.m_crBack);
  EXPECT_EQ(platform::test::WindowPixel(piece.m_hWnd, 199, 59), piece.m_crBack);
  EXPECT_GT(inked(140, 200), 0) << "\"(200,60)\" at the right";
  EXPECT_EQ(inked(0, 100), 0);
  piece.DestroyWindow();
  parent.DestroyWindow();
}

TEST(TitleBar, TheTitleSitsAtTheGoldenSectionOfTheFreeWidth) {
  // The free width is the width less the title's and the 74 of the buttons: 600 - 100 - 74 = 426,
  // and 162.7 - 25 = 137.7 becomes 137.
  EXPECT_EQ(TitleLeft(600, 100), 137);  // 426 * 0.382 - 25
  // 100 - 200 - 74 = -174, and -174 * 0.382 - 25 = -91.5. Rounding down would give -92.
  EXPECT_EQ(TitleLeft(100, 200), -91);  // truncated toward zero
}

class Caption : public ::testing::Test {
 protected:
  void SetUp() override {
    // Allocated with new because the frame deletes itself with its window.
    main = new CFrameWnd;
    ASSERT_TRUE(main->Create(nullptr, "黄金行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 400)));
    app.m_pMainWnd = main;
    ASSERT_TRUE(title.Create(nullptr, "标题栏", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), main, TitleBarId));
    // The title is created empty and sized here, so its children get their places from the size
    // change.
    title.SetWindowPos(nullptr, 0, 0, 680, 30, SWP_NOZORDER);
    Pump();
  }
  void TearDown() override {
    // Cleared before the frame is destroyed, so the application never points at a deleted window.
    app.m_pMainWnd = nullptr;
    if (::IsWindow(main->m_hWnd)) main->DestroyWindow();
    Pump();
  }
  CWinApp app{"QuoteTest"};
  CFrameWnd* main = nullptr;
  CTitleWnd title;
};

TEST_F(Caption, TheButtonsSitAtTheRightAndMaximiseSwapsWithRestore) {
  CSysButtonDlg& sys = title.m_sysButtons;
  ASSERT_TRUE(sys.m_hWnd);
  CRect menu, dialog, close;
  title.m_menuBar.GetWindowRect(&menu);
  sys.GetWindowRect(&dialog);
  EXPECT_EQ(dialog.left, menu.right) << "the dialog starts where the menu bar ends";
  sys.m_close.GetWindowRect(&close);
  // The buttons take the last 74 pixels and the close button starts 44 into them. That is 30 from
  // the right edge, and at 30 wide it ends exactly there.
  EXPECT_EQ(close.left, dialog.right - 74 + 44);
  EXPECT_EQ(close.Size(), CSize(30, 17));
  sys.UpdateWindow();  // the first paint finds the main frame
  ASSERT_EQ(sys.m_pMainFrame, main);

  // the drawn button's press, release and double click tell, only its click maximises
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    sys.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SYS_MAXIMIZE, notice), (LPARAM)sys.m_maximize.GetSafeHwnd());
  EXPECT_FALSE(main->IsZoomed());
  EXPECT_TRUE(sys.m_maximize.IsWindowVisible());
  sys.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SYS_MAXIMIZE, BN_CLICKED), (LPARAM)sys.m_maximize.GetSafeHwnd());
  EXPECT_TRUE(main->IsZoomed());
  // The sizing border goes while the frame is maximised and has to come back with restore.
  EXPECT_FALSE(main->GetStyle() & WS_THICKFRAME);
  EXPECT_TRUE(sys.m_restore.IsWindowVisible());
  EXPECT_FALSE(sys.m_maximize.IsWindowVisible());
  // The bare id works because its high word is 0, which is BN_CLICKED.
  sys.SendMessage(WM_COMMAND, IDC_SYS_RESTORE);
  EXPECT_FALSE(main->IsZoomed());
  EXPECT_TRUE(main->GetStyle() & WS_THICKFRAME);
  EXPECT_TRUE(sys.m_maximize.IsWindowVisible());
  EXPECT_FALSE(sys.m_restore.IsWindowVisible());

  // maximised some other way: the next size change shows restore
  main->ShowWindow(SW_MAXIMIZE);
  sys.SetWindowPos(nullptr, 0, 0, 500, 30, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(sys.m_restore.IsWindowVisible());
  EXPECT_FALSE(sys.m_maximize.IsWindowVisible());
}

TEST_F(Caption, ClicksOutsideTheButtonsFallThroughToTheFrame) {
  CSysButtonDlg& sys = title.m_sysButtons;
  CRect dialog;
  sys.GetWindowRect(&dialog);
  // WM_NCHITTEST takes screen coordinates, so the point is built from the window rectangle without
  // conversion.
  const LPARAM inside = MAKELPARAM(dialog.left + 40, dialog.top + 10);
  EXPECT_EQ(title.SendMessage(WM_NCHITTEST, 0, inside), HTTRANSPARENT);
  // The dialog lies on the title, which lies on the frame, so both must be transparent for the hit
  // to get down to the frame.
  EXPECT_EQ(sys.SendMessage(WM_NCHITTEST, 0, inside), HTTRANSPARENT);
  CRect close;
  sys.m_close.GetWindowRect(&close);
  EXPECT_EQ(::WindowFromPoint(close.CenterPoint()), sys.m_close.m_hWnd) << "the buttons keep their own hits";
  // The frame itself gets the point, so it can treat the click as one on its own window.
  EXPECT_EQ(::WindowFromPoint(CPoint(dialog.left + 40, dialog.top + 10)), main->m_hWnd);
}

TEST_F(Caption, TheTitleIsPaintedInItsColourBesideTheButtons) {
  CSysButtonDlg& sys = title.m_sysButtons;
  sys.SetWindowPos(nullptr, 0, 0, 600, 30, SWP_NOMOVE | SWP_NOZORDER);
  sys.Invalidate();
  sys.UpdateWindow();
  Pump();
  // somewhere right of the icon box the title's colour shows
  const int x = TitleLeft(600, 0) + 30;
  bool titled = false;
  // Starts at x = 205: TitleLeft(600, 0) is 526 * 0.382 - 25, cut to 175, plus 30. It stops at the
  // first hit. As a COLORREF, 0x0A64C8 has red in its low byte, so it equals RGB(200, 100, 10).
  for (int dx = 0; dx < 200 && !titled; dx++)
    for (int y = 2; y < 28 && !titled; y++) titled = platform::test::WindowPixel(sys.m_hWnd, x + dx, y) == 0x0A64C8;
  EXPECT_TRUE(titled);
  EXPECT_EQ(platform::test::WindowPixel(sys.m_hWnd, 3, 3), RGB(0x33, 0x33, 0x33));
}
}  // namespace

namespace {
// A title longer than the room beside a window the program put in the
// caption (the market bar) stops before that window and shows nowhere
// right of it.
TEST_F(Caption, ALongTitleStopsBeforeAWindowBesideTheButtons) {
  // Set on the main frame, since the caption shows the frame's own text.
  main->SetWindowText("Quotation 行情分析 - [技术分析-走势图与K线图] 技术分析-走势图与K线图");
  CSysButtonDlg& sys = title.m_sysButtons;
  sys.SetWindowPos(nullptr, 0, 0, 600, 30, SWP_NOMOVE | SWP_NOZORDER);
  CStatic bar;
  ASSERT_TRUE(bar.Create("", WS_CHILD | WS_VISIBLE, CRect(430, 5, 480, 25), &sys));
  sys.Invalidate();
  sys.UpdateWindow();
  Pump();
  int titledBefore = 0, titledAfter = 0;
  for (int y = 2; y < 28; y++) {
    // Ends at 425, a few pixels short of the window's left edge at 430.
    for (int x = 300; x < 426; x++) titledBefore += platform::test::WindowPixel(sys.m_hWnd, x, y) == 0x0A64C8;
    // Runs from the window's right edge at 480 to 525, leaving out the 74 pixels of the buttons.
    for (int x = 480; x < 600 - 74; x++) titledAfter += platform::test::WindowPixel(sys.m_hWnd, x, y) == 0x0A64C8;
  }
  EXPECT_GT(titledBefore, 0) << "the title runs up to the window";
  EXPECT_EQ(0, titledAfter) << "nothing of it right of the window";
  // Destroyed here while its C++ object and its parent dialog both still exist.
  bar.DestroyWindow();
}
}  // namespace
