// A chart view on a private X server: a figure's plot with its background,
// frame, grid, axes and a curve reaches the screen, and a screenshot of it
// is written (CHART_SCREENSHOT_DIR, else the test folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <afxwin.h>
#include "platform/present.h"
#include "platform/user_test.h"
#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "xserver.h"

namespace {

// Draws one figure on each WM_PAINT and hands all other messages to the base view. The figure is a
// public member because the test asks its plot for the rectangle in which to sample pixels.
class ChartWindow : public CQVView {
 public:
  ChartWindow() : figure(RECT{0, 0, 480, 300}, FigureMargins{0, 0, 0, 0}) {
    CGraphics* plot = figure.GetPlot();
    plot->m_dwStyle = PlotStyle::Background | PlotStyle::Frame | PlotStyle::LeftTexts | PlotStyle::RightTexts |
                      PlotStyle::HorzTexts | PlotStyle::LeftMargin | PlotStyle::RightMargin | PlotStyle::BottomMargin |
                      PlotStyle::TopText | PlotStyle::PlainTexts;
    plot->ApplyMargins(66, 20, 50, 23);
    plot->SetVertScale(10, 20, 1, 15, 1, 2, 0);
    plot->SetHorzScale(0, 240, 1, 0, 1, 0, 0);
    plot->SetHorzCount(4);
    plot->SetVertCount(4);
    plot->SetPlotRect(RECT{0, 0, 480, 300});
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CQVView::WindowProc(message, wParam, lParam);
    CPaintDC paint(this);
    CQVBaseDC dc(&paint);
    CGraphics* plot = figure.GetPlot();
    // Grid, axes and curve are drawn between BeginDraw and EndDraw on the same device context, so
    // EndDraw has to stay last.
    plot->BeginDraw(&dc);
    plot->DrawGrid();
    plot->DrawAxes();
    ColorProperty* price = GetPublicData()->GetColorItem(30);
    RECT area = plot->GetPlotRect();
    int previousX = area.left, previousY = area.bottom - plot->ValueToY(12);
    for (int step = 1; step <= 24; ++step) {
      // Multiplying before dividing lets step 24 land exactly on area.right. With a width of 400
      // the first step is at 16 and the last at 400, while a fixed step of 400 / 24 = 16 would end
      // at 384.
      int x = area.left + (area.right - area.left) * step / 24;
      // The remainder runs from 0 to 10, so values stay between 12 and 18, within the 10 and 20
      // given to SetVertScale: step 1 gives 16.2, step 3 gives 18, step 11 gives 12.
      int y = area.bottom - plot->ValueToY(12 + 6.0 * ((step * 7) % 11) / 10);
      plot->DrawLine(previousX, previousY, x, y, 0, price);
      previousX = x;
      previousY = y;
    }
    plot->EndDraw(&dc);
    return 0;
  }
  CQVMinuteFigure figure;
};

class X11Chart : public xtest::ServerSuite {};

TEST_F(X11Chart, APlotReachesTheScreen) {
  // The colour items are read while painting and again for the expected pixels, so they are set up
  // before the view exists.
  GetPublicData()->InitProperties();
  ChartWindow view;
  // The popup has the figure's 480 by 300 size, so plot coordinates serve directly as window
  // pixels.
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "图表", WS_POPUP | WS_VISIBLE, 30, 30, 480, 300, nullptr, 0));
  view.UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(view.m_hWnd));
  ASSERT_NE(window, 0u);
  const COLORREF background = GetPublicData()->GetColorItem(47)->colour;
  RECT area = view.figure.GetPlot()->GetPlotRect();
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Pixel(window, area.left + 7, area.top + 11) == background; },
                             [] { platform::test::Pump(); }));
  // the frame, which may reach the X window in a later part of the picture
  const COLORREF frame = GetPublicData()->GetColorItem(21)->colour;
  // A failed EXPECT lets the test go on, so the screenshot is still written when the frame's
  // colour is missing.
  EXPECT_TRUE(xtest::WaitFor([&] { return server->Pixel(window, 0, 150) == frame; }, [] { platform::test::Pump(); }))
      << std::hex << server->Pixel(window, 0, 150);
  ASSERT_TRUE(server->SaveScreenshot("chart_plot.png", "CHART_SCREENSHOT_DIR"));
  view.DestroyWindow();
}

}  // namespace
