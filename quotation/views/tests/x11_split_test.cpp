// A split page in a real window on a private X server: the bar is drawn in
// the splitter colour, a drag of the bar moves it, the next resize keeps
// the dragged proportions, and dragging the panel column of a grid away
// and back switches the right-panel flag.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "platform/present.h"
#include "platform/user_test.h"
#include "quotation/controls/dialogs/QVSplitterWnd.h"
#include "quotation/views/ViewCutPage.h"
#include "xserver.h"
// after the platform: XTest brings Xlib's names
#include <X11/extensions/XTest.h>

namespace {

// Drags splitter bars with synthetic pointer events on an X server and checks the column widths
// that follow. Each test places a popup host at a known screen position, lays out a splitter of
// one row and two columns in it at 600 pixels, and waits until the window is presented before it
// drags. Drag works in screen pixels and Column reads a width in the splitter's own, so the tests
// add the host's left edge to convert.
class X11Split : public xtest::ServerSuite {
 protected:
  // Presses at one point, moves and releases at another (screen pixels).
  void Drag(int fromX, int fromY, int toX, int toY) {
    Display* display = server->Dpy();
    XTestFakeMotionEvent(display, 0, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    // The program handles the press before any motion is sent, so the moves arrive with the bar
    // already pressed.
    platform::test::PumpFor(50);
    XTestFakeMotionEvent(display, 0, (fromX + toX) / 2, (fromY + toY) / 2, CurrentTime);
    XTestFakeMotionEvent(display, 0, toX, toY, CurrentTime);
    XFlush(display);
    platform::test::PumpFor(50);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // The release is sent but not pumped here. Callers have to wait with WaitFor before they read
    // a width, or the drag may not have ended.
    XFlush(display);
  }
  int Column(CQVSplitterWnd& bars, int col) {
    int current = 0, minimum = 0;
    bars.GetColumnInfo(col, current, minimum);
    return current;
  }
};

class Host : public CWnd {
 public:
  // A popup without a border is placed in screen coordinates, so x inside the host is simply left
  // + x on the screen.
  Host(int x, int y, int width, int height) {
    CreateEx(0, AfxRegisterWndClass(0), "分页", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, 0);
  }
  ~Host() override { DestroyWindow(); }
};

TEST_F(X11Split, ADraggedBarKeepsItsProportionsWhenTheWindowIsResized) {
  const int left = 40, top = 40;
  Host host(left, top, 600, 300);
  CQVSplitterWnd bars;
  ASSERT_TRUE(bars.CreateStatic(&host, 1, 2));
  bars.SetBarStyle(splitter::PageHalves);
  for (int col = 0; col < 2; ++col)
    ASSERT_TRUE(bars.CreateView(0, col, RUNTIME_CLASS(CViewCutPage), CSize(300, 300), nullptr));
  bars.MoveWindow(0, 0, 600, 300, TRUE);
  host.UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(host.m_hWnd));
  ASSERT_NE(window, 0u);
  const int bar = Column(bars, 0);
  ASSERT_EQ(300, bar);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Pixel(window, bar, 150) == splitter::SplitterColour(); },
                             [] { platform::test::Pump(); }))
      << "the bar in the splitter colour";

  // The goal is x 450 of the host; the wait below accepts 10 pixels either way.
  Drag(left + bar, top + 150, left + 450, top + 150);
  ASSERT_TRUE(
      xtest::WaitFor([&] { return Column(bars, 0) >= 440 && Column(bars, 0) <= 460; }, [] { platform::test::Pump(); }))
      << Column(bars, 0);
  const int dragged = Column(bars, 0);
  // Half the width: a bar dragged to 450 of 600 must come to about 225 of 300, not to the 150 of
  // equal halves.
  bars.MoveWindow(0, 0, 300, 300, TRUE);
  EXPECT_NEAR(dragged / 2, Column(bars, 0), 1) << "the drag's share of the width is kept";
}

TEST_F(X11Split, DraggingThePanelColumnAwaySwitchesThePanelFlag) {
  const int left = 60, top = 60;
  Host host(left, top, 600, 300);
  CQVSplitterWnd grid;
  ASSERT_TRUE(grid.CreateStatic(&host, 1, 2));
  grid.SetBarStyle(splitter::GridWithPanel);
  for (int col = 0; col < 2; ++col)
    ASSERT_TRUE(grid.CreateView(0, col, RUNTIME_CLASS(CViewCutPage), CSize(col ? 180 : 420, 300), nullptr));
  grid.MoveWindow(0, 0, 600, 300, TRUE);
  host.UpdateWindow();
  // The flag is shared state, handed out by reference. It is set here so that the wait for false
  // shows the drag cleared it.
  splitter::RightPanelShown() = true;
  const int bar = Column(grid, 0);
  ASSERT_EQ(420, bar);
  ASSERT_TRUE(xtest::WaitFor([&] { return PresentSurfaceXWindow(PresentFindSurface(host.m_hWnd)) != 0; },
                             [] { platform::test::Pump(); }));
  platform::test::PumpFor(50);

  // 599 is the host's last pixel column, so the panel on the right is left with no width.
  Drag(left + bar, top + 100, left + 599, top + 100);
  ASSERT_TRUE(xtest::WaitFor([&] { return !splitter::RightPanelShown(); }, [] { platform::test::Pump(); }))
      << "the panel column " << Column(grid, 1);
  EXPECT_EQ(0, Column(grid, 1));
  // The bar has moved to the far side, so the second drag starts from the width read back, not
  // from 420.
  const int edge = left + Column(grid, 0);
  Drag(edge, top + 100, left + 400, top + 100);
  ASSERT_TRUE(xtest::WaitFor([&] { return splitter::RightPanelShown(); }, [] { platform::test::Pump(); }))
      << "dragged back " << Column(grid, 1);
  EXPECT_GT(Column(grid, 1), 0);
}

}  // namespace
