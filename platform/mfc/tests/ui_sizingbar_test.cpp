// The sizing control bar kit: its size per orientation when docked, the
// non-client hooks given the dock bar it sits in, the sizing edges' hits,
// and a floating bar without gripper whose title is its frame's caption.
#include <gtest/gtest.h>
#include <afxext.h>

#include <vector>

#include "mfc/ui/sizecbar.h"
#include "platform/user_test.h"

namespace {
class CTestSizingBar : public CSizingControlBar {
 public:
  std::vector<UINT> dockBars;  // NcCalcClient's dock bar ids
  int gripperPaints = 0;
  void NcCalcClient(LPRECT rc, UINT nDockBarID) override {
    dockBars.push_back(nDockBarID);
    CSizingControlBar::NcCalcClient(rc, nDockBarID);
  }
  void NcPaintGripper(CDC*, CRect) override { ++gripperPaints; }
};

struct Frame {
  CFrameWnd* frame = new CFrameWnd;
  CTestSizingBar bar;
  Frame() {
    frame->Create(nullptr, "kit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.Create("交易", frame, CSize(150, 90), TRUE, 0x1008, WS_CHILD | WS_VISIBLE | CBRS_LEFT);
    bar.EnableDocking(CBRS_ALIGN_ANY);
  }
  ~Frame() {
    frame->DestroyWindow();
    platform::test::Pump();
  }
  CRect Window() {
    CRect r;
    bar.GetWindowRect(&r);
    return r;
  }
  CRect Client() {
    CRect r;
    bar.GetClientRect(&r);
    return r;
  }
};

TEST(SizingControlBar, DockedItKeepsItsSizeAcrossTheEdgeAndLeavesTheHooksTheFrame) {
  Frame f;
  f.frame->DockControlBar(&f.bar, AFX_IDW_DOCKBAR_LEFT);
  f.frame->RecalcLayout();
  EXPECT_TRUE(f.bar.IsVertDocked());
  EXPECT_FALSE(f.bar.IsHorzDocked());
  EXPECT_EQ(f.Window().Width(), 150);
  ASSERT_FALSE(f.bar.dockBars.empty());
  EXPECT_EQ(f.bar.dockBars.back(), UINT(AFX_IDW_DOCKBAR_LEFT));
  // two pixels of border and a sizing edge on every side
  const int in = CSizingControlBar::BorderWidth + CSizingControlBar::EdgeWidth;
  EXPECT_EQ(f.Client().Width(), 150 - 2 * in);
  f.bar.SendMessage(WM_NCPAINT, 1, 0);
  EXPECT_GE(f.bar.gripperPaints, 1);

  // the edges' hits in window coordinates; inside, the client's
  const CRect w = f.Window();
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {{1, 40, HTLEFT}, {148, 40, HTRIGHT}, {70, 1, HTTOP}, {70, w.Height() - 2, HTBOTTOM}, {70, 40, HTCLIENT}};
  for (const Case& c : cases)
    EXPECT_EQ(f.bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + c.x, w.top + c.y)), c.hit) << c.x << "," << c.y;
  // without edge bits only the border is left and everything is the client's
  f.bar.m_dwSCBStyle = 0;
  f.bar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  EXPECT_EQ(f.Client().Width(), 150 - 2 * CSizingControlBar::BorderWidth);
  EXPECT_EQ(f.bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 1, w.top + 40)), HTCLIENT);

  // at the top it is horizontal, as high as its horizontal size
  f.frame->DockControlBar(&f.bar, AFX_IDW_DOCKBAR_TOP);
  f.frame->RecalcLayout();
  EXPECT_TRUE(f.bar.IsHorzDocked());
  EXPECT_EQ(f.Window().Height(), 90);
  EXPECT_EQ(f.bar.dockBars.back(), UINT(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(f.bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, 90));
  EXPECT_EQ(f.bar.CalcFixedLayout(FALSE, FALSE), CSize(150, 90));
}

TEST(SizingControlBar, FloatingItHasNoGripperAndItsTitleIsTheCaption) {
  Frame f;
  f.frame->DockControlBar(&f.bar, AFX_IDW_DOCKBAR_LEFT);
  EXPECT_TRUE(f.bar.HasGripper());
  f.frame->FloatControlBar(&f.bar, CPoint(100, 100));
  ASSERT_TRUE(f.bar.IsFloating());
  EXPECT_FALSE(f.bar.HasGripper());
  EXPECT_EQ(f.bar.DockBarId(), UINT(AFX_IDW_DOCKBAR_FLOAT));
  f.bar.SetWindowText("交易区");
  CWnd* floating = f.bar.m_pDockBar->GetParent();
  ASSERT_TRUE(floating && floating != f.frame);
  CString caption;
  floating->GetWindowText(caption);
  EXPECT_EQ(caption, "交易区");
  const int paints = f.bar.gripperPaints;
  f.bar.SendMessage(WM_NCPAINT, 1, 0);
  EXPECT_EQ(f.bar.gripperPaints, paints) << "no gripper while floating";
}
}  // namespace
