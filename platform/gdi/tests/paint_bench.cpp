// Paints a 1000x700 window the way a quote table and a chart do: 5,000
// text cells and 10,000 line segments per frame. Reports frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "platform/wingdi.h"

static void PaintQuoteWindow(benchmark::State& state) {
  void* bits = nullptr;
  HBITMAP surface = PlatformCreateBitmap32(1000, 700, &bits);
  HDC dc = PlatformCreateBitmapDC(surface, 0, 0, nullptr);
  LOGFONT lf{};
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "宋体");
  HFONT font = CreateFontIndirect(&lf);
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(128, 0, 0));
  HPEN curve = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HBRUSH back = CreateSolidBrush(RGB(0, 0, 0));
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  char cells[100][16];
  for (int i = 0; i < 100; i++) std::snprintf(cells[i], sizeof cells[i], "%d.%02d", 400 + i, i);
  const char* names[] = {"黄金T+D", "白银T+D", "Au99.99", "Ag99.99", "mAu(T+D)"};
  int frame = 0;
  for (auto _ : state) {
    RECT all{0, 0, 1000, 700};
    FillRect(dc, &all, back);
    // 5,000 text cells: 100 rows x 50 columns of 20x7 pixels
    for (int row = 0; row < 100; row++)
      for (int col = 0; col < 50; col++) {
        SetTextColor(dc, (row + col + frame) % 3 ? RGB(255, 0, 0) : RGB(0, 255, 0));
        RECT r{col * 20, row * 7, col * 20 + 20, row * 7 + 14};
        const char* s = col % 10 == 0 ? names[row % 5] : cells[(row * 7 + col + frame) % 100];
        DrawText(dc, s, -1, &r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
      }
    // 10,000 line segments: grid lines and polylines
    SelectObject(dc, grid);
    for (int i = 0; i < 2000; i++) {
      int y = (i * 7) % 700;
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, 1000, y);
    }
    SelectObject(dc, curve);
    MoveToEx(dc, 0, 350, nullptr);
    for (int i = 0; i < 8000; i++) LineTo(dc, (i * 1000) / 8000, 350 + ((i * 37 + frame) % 200) - 100);
    frame++;
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  DeleteDC(dc);
  DeleteObject(surface);
  DeleteObject(font);
  DeleteObject(grid);
  DeleteObject(curve);
  DeleteObject(back);
}
BENCHMARK(PaintQuoteWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
