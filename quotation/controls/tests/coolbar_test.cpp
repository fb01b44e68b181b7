// The trading area's cool bar: where its gripper and close button go on
// each side, what the close button's hit and release do, its looks at the
// idle update, the glyph's size on any screen, and a floating bar without
// gripper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxres.h"
#include "platform/wingdi_record.h"
#include "quotation/controls/bars/CoolBar.h"
#include "support.h"

namespace {
// Docks a real bar with a hosted edit control in a frame and checks its geometry, painting, mouse
// handling and idle update. Docked builds the three windows for one side and lays them out, so a
// test can read positions at once. Three coordinate systems meet here: CloseRect and the gripper
// use window coordinates, mouse messages use screen coordinates, and the hosted window lives in
// the client area. Tests therefore shift rectangles by the window's top left corner before they
// aim or compare.
struct Docked {
  // Made with new because a CFrameWnd deletes itself once its window is destroyed; the destructor
  // below must not delete it again.
  CFrameWnd* frame = new CFrameWnd;
  CCoolBar bar;
  CEdit content;
  explicit Docked(UINT side) {
    frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 700, 500));
    // Docking must be enabled on the frame and on the bar before DockControlBar, and the bar must
    // exist before the edit control that is its child.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.Create(CoolBarTitle, frame, CSize(160, 120), TRUE, CoolBarId, WS_CHILD | WS_VISIBLE | CBRS_LEFT);
    content.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &bar, 1);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, side);
    // Docking alone leaves the layout for later; without this call the tests would read rectangles
    // from before the bar was placed.
    frame->RecalcLayout();
  }
  ~Docked() {
    frame->DestroyWindow();
    Pump();
  }
  CRect Window() const {
    CRect r;
    bar.GetWindowRect(&r);
    return r;
  }
  // The client area in window coordinates.
  CRect ClientInWindow() const {
    CRect c;
    bar.GetClientRect(&c);
    bar.ClientToScreen(&c);
    c.OffsetRect(-Window().TopLeft());
    return c;
  }
};

TEST(CoolBar, TheGripperRunsAlongTheDockedSideWithTheCloseButtonAtItsEnd) {
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  const int border = CSizingControlBar::BorderWidth;
  struct Case {
    const char* name;
    UINT side;
    bool horizontal;
  } cases[] = {{"left", AFX_IDW_DOCKBAR_LEFT, false},
               {"right", AFX_IDW_DOCKBAR_RIGHT, false},
               {"top", AFX_IDW_DOCKBAR_TOP, true},
               {"bottom", AFX_IDW_DOCKBAR_BOTTOM, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Docked d(c.side);
    EXPECT_EQ(d.bar.IsHorzDocked() != FALSE, c.horizontal);
    const CRect w = d.Window(), client = d.ClientInWindow();
    CRect content;
    d.content.GetWindowRect(&content);
    // The edit control was created 10 by 10, so equal sizes prove that the bar stretched it.
    EXPECT_EQ(content.Size(), client.Size()) << "the hosted window fills the client area";
    const CRect button = d.bar.CloseRect();
    if (c.horizontal) {
      EXPECT_EQ(client.left, border + 12) << "the gripper's room at the left";
      EXPECT_EQ(client.top, border);
      // With client.left at border + 12 the button starts at border - 2, so it reaches two pixels
      // into the border.
      EXPECT_EQ(button.TopLeft(), CPoint(client.left - 14, border)) << "the button at the gripper's top";
    } else {
      EXPECT_EQ(client.top, border + 12) << "the gripper's room at the top";
      EXPECT_EQ(client.left, border);
      EXPECT_EQ(button.TopLeft(), CPoint(client.right - 12, client.top - 14))
          << "the button at the gripper's right end";
    }
    EXPECT_EQ(button.Size(), CSize(13, 13));

    // painted into a picture of the bar: two raised lines and the glyph
    Picture p(w.Width(), w.Height(), RGB(1, 2, 3));
    PlatformRecordDC(p.dc(), TRUE);
    d.bar.NcPaintGripper(CDC::FromHandle(p.dc()), client);
    CRect grip = client;
    // The first line follows from the client corner: one pixel in, then 12 back. For a horizontal
    // bar it covers client.left - 11 up to, but not including, client.left - 8, and starts 3
    // pixels below the button.
    grip.DeflateRect(1, 1);
    if (c.horizontal) {
      grip.left -= 12;
      grip.right = grip.left + 3;
      grip.top = button.bottom + 3;
    } else {
      grip.top -= 12;
      grip.bottom = grip.top + 3;
      grip.right = button.left - 3;
    }
    EXPECT_EQ(p.At(grip.left, grip.top), light);
    // Right and bottom are exclusive in a CRect, so the last painted pixel lies one before them.
    EXPECT_EQ(p.At(grip.right - 1, grip.bottom - 1), dark);
    const CPoint second = c.horizontal ? CPoint(grip.left + 3, grip.top) : CPoint(grip.left, grip.top + 3);
    EXPECT_EQ(p.At(second.x, second.y), light) << "the second line 3 pixels across";
    const auto records = PlatformTakeRecords(p.dc());
    auto texts = PlatformRecordsOf(records, "TextOut");
    // Whether the symbol font exists depends on the machine, so each branch checks the look that
    // belongs to it.
    if (CCoolBar::HasGlyphFont()) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].text, "r");
      EXPECT_EQ(texts[0].fontFace, "Marlett");
      EXPECT_EQ(texts[0].args[0], button.left + 3);
      EXPECT_EQ(texts[0].args[1], button.top + 3);
      EXPECT_EQ(texts[0].textColor, ::GetSysColor(COLOR_BTNTEXT));
    } else {
      // no symbol font: a drawn cross, no stray letter
      EXPECT_TRUE(texts.empty());
      EXPECT_EQ(PlatformRecordsOf(records, "LineTo").size(), 4u);
      const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
      EXPECT_EQ(p.At(button.left + 3, button.top + 3), ink) << "the cross's corner";
      // The strokes run from 3 to 9 within the 13 pixel button, so they cross at 6, its centre.
      EXPECT_EQ(p.At(button.left + 6, button.top + 6), ink) << "its middle";
      EXPECT_EQ(p.At(button.left + 9, button.top + 3), ink) << "the other stroke";
    }
  }
}

TEST(CoolBar, OnlyAReleaseOverTheCloseButtonHidesTheBar) {
  Docked d(AFX_IDW_DOCKBAR_LEFT);
  const CRect w = d.Window();
  CRect button = d.bar.CloseRect();
  button.OffsetRect(w.TopLeft());
  const LPARAM onButton = MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y);
  // This point is in the gripper's strip near its left end, while the button sits at the right end
  // when the bar is docked left.
  const LPARAM onGripper = MAKELPARAM(w.left + 20, w.top + 7);
  EXPECT_EQ(d.bar.SendMessage(WM_NCHITTEST, 0, onButton), HTCLOSE);
  EXPECT_EQ(d.bar.SendMessage(WM_NCHITTEST, 0, onGripper), HTCLIENT);
  d.bar.SendMessage(WM_NCLBUTTONDOWN, HTCLIENT, onGripper);
  d.bar.SendMessage(WM_NCLBUTTONUP, HTCLIENT, onGripper);
  EXPECT_TRUE(d.bar.IsWindowVisible()) << "a click elsewhere on the gripper";
  d.bar.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, onButton);
  // Default handling of a press on HTCLOSE can end in WM_CLOSE and destroy the window, so its
  // survival is checked before the release.
  EXPECT_TRUE(::IsWindow(d.bar.m_hWnd)) << "the press closes no window";
  EXPECT_TRUE(d.bar.IsWindowVisible());
  d.bar.SendMessage(WM_NCLBUTTONUP, HTCLOSE, onButton);
  EXPECT_FALSE(d.bar.IsWindowVisible()) << "the release hides it";
  EXPECT_TRUE(::IsWindow(d.bar.m_hWnd));
}

TEST(CoolBar, TheIdleUpdateFollowsThePointerOverTheCloseButton) {
  Docked d(AFX_IDW_DOCKBAR_LEFT);
  CRect button = d.bar.CloseRect();
  button.OffsetRect(d.Window().TopLeft());
  const CPoint at = button.CenterPoint();
  platform::test::MouseMove(at.x, at.y);
  // Called by hand in place of idle processing; the raised and pushed flags change only with this
  // call, after the pointer has moved.
  d.bar.OnUpdateCmdUI(d.frame, FALSE);
  EXPECT_TRUE(d.bar.m_bRaised);
  EXPECT_FALSE(d.bar.m_bPushed);
  platform::test::MouseDown(at.x, at.y, 0);
  Pump();
  d.bar.OnUpdateCmdUI(d.frame, FALSE);
  EXPECT_TRUE(d.bar.m_bPushed);
  EXPECT_FALSE(d.bar.m_bRaised);
  platform::test::MouseUp(at.x, at.y, 0);
  platform::test::MouseMove(at.x + 200, at.y + 200);
  Pump();
  d.bar.OnUpdateCmdUI(d.frame, FALSE);
  EXPECT_FALSE(d.bar.m_bPushed || d.bar.m_bRaised);
  d.content.SetFocus();
  d.bar.OnUpdateCmdUI(d.frame, FALSE);
  EXPECT_TRUE(d.bar.m_bActive) << "the focus in the hosted window";
}

TEST(CoolBar, TheGlyphKeepsItsPixelSizeAndAFloatingBarHasNoGripper) {
  for (int dpi : {96, 120, 144, 192}) {
    const int tenths = CCoolBar::GlyphPointTenths(dpi);
    // A point has ten tenths and an inch 72 points, hence 720; adding 360 rounds to the nearest
    // pixel. At 96 dpi, 60 tenths give (5760 + 360) / 720 = 8.
    EXPECT_EQ((tenths * dpi + 360) / 720, 8) << dpi;
  }
  Docked d(AFX_IDW_DOCKBAR_LEFT);
  d.frame->FloatControlBar(&d.bar, CPoint(200, 200));
  ASSERT_TRUE(d.bar.IsFloating());
  EXPECT_FALSE(d.bar.HasGripper());
  const CRect client = d.ClientInWindow();
  // Without a gripper the client area starts right after the border, with no extra 12 pixels on
  // either side.
  EXPECT_EQ(client.TopLeft(), CPoint(CSizingControlBar::BorderWidth, CSizingControlBar::BorderWidth));
  CRect w = d.Window();
  EXPECT_NE(d.bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.right - 8, w.top + 7)), HTCLOSE);
  Picture p(w.Width(), w.Height());
  PlatformRecordDC(p.dc(), TRUE);
  d.bar.NcPaintGripper(CDC::FromHandle(p.dc()), client);
  // An empty record means that the call returned without drawing anything, not merely without the
  // close glyph.
  EXPECT_TRUE(PlatformTakeRecords(p.dc()).empty());
}

class Receiver : public CWnd {
 public:
  std::vector<WPARAM> notified;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) notified.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(CoolBar, NotificationsOfTheHostedWindowGoUpToTheParent) {
  Receiver parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
  CCoolBar bar;
  ASSERT_TRUE(bar.Create(CoolBarTitle, &parent, CSize(100, 100), TRUE, CoolBarId));
  NMHDR header{nullptr, 7, NM_CLICK};
  EXPECT_EQ(bar.SendMessage(WM_NOTIFY, 7, LPARAM(&header)), 0);
  // One entry proves that the message was passed up exactly once, with the control id unchanged in
  // wParam.
  EXPECT_EQ(parent.notified, std::vector<WPARAM>{7});
  CString title;
  bar.GetWindowText(title);
  EXPECT_EQ(title, "Trade Form Bar");
  // The bar goes before its parent. Both are stack objects, and a plain CWnd parent does not
  // delete itself as a frame does.
  bar.DestroyWindow();
  parent.DestroyWindow();
}
}  // namespace
