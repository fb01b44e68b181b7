// Painting a 1,000 x 700 window with 5,000 text cells and 10,000 line
// segments, the load of a busy quote board; reports frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/winuser.h"

namespace {

// Each WM_PAINT redraws the whole board: black ground, 5,000 cells, then the lines on top. The
// benchmark below forces one such paint per iteration, so the work done here is what is timed.
LRESULT CALLBACK boardProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // Made on the first paint and kept, so its creation is not part of later frames; the pen below
    // is made and deleted in each frame.
    static HFONT font = [] {
      LOGFONTA lf{};
      lf.lfHeight = -12;
      lf.lfCharSet = 134;
      strcpy(lf.lfFaceName, "宋体");
      return CreateFontIndirect(&lf);
    }();
    HGDIOBJ of = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // 100 rows x 50 columns of cells
    char buf[16];
    for (int row = 0; row < 100; ++row)
      for (int col = 0; col < 50; ++col) {
        snprintf(buf, sizeof buf, "%d.%02d", 300 + row, col);
        SetTextColor(dc, (row + col) & 1 ? RGB(255, 60, 60) : RGB(60, 255, 60));
        TextOut(dc, col * 20, row * 7, buf, (int)strlen(buf));
      }
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 200, 0));
    HGDIOBJ op = SelectObject(dc, pen);
    // The factors scatter the segments, and the remainders keep both ends inside the window. A
    // wrapped end gives a long line: i = 27 runs from (999, 31) to (12, 60).
    for (int i = 0; i < 10000; ++i) {
      int x = (i * 37) % 1000, y = (i * 53) % 700;
      MoveToEx(dc, x, y, nullptr);
      LineTo(dc, (x + 13) % 1000, (y + 29) % 700);
    }
    // The pen must leave the device context before it is deleted.
    SelectObject(dc, op);
    DeleteObject(pen);
    SelectObject(dc, of);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

void BM_PaintQuoteBoard(benchmark::State& state) {
  WNDCLASSEXA wc{sizeof(wc)};
  wc.lpfnWndProc = boardProc;
  wc.lpszClassName = "QuoteBoardBench";
  RegisterClassEx(&wc);
  RECT r{0, 0, 1000, 700};
  AdjustWindowRectEx(&r, WS_POPUP, FALSE, 0);
  HWND h = CreateWindowEx(0, "QuoteBoardBench", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr, nullptr,
                          nullptr);
  // Takes the first paint out of the measurement.
  platform::test::Pump();
  for (auto _ : state) {
    InvalidateRect(h, nullptr, TRUE);
    // Paints before it returns, so an iteration holds one complete frame.
    UpdateWindow(h);
  }
  state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  DestroyWindow(h);
}
BENCHMARK(BM_PaintQuoteBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
