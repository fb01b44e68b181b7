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

// Thin pen lines alone, one kind per argument, over a 1000x700 bitmap:
// 0 horizontal solid, 1 vertical solid, 2 shallow slopes solid, 3 steep
// slopes dotted on an opaque background, 4 horizontal dashed under a clip of
// two rectangles. Reports pixels of line per second.
static void ThinPenLines(benchmark::State& state) {
  const int kind = int(state.range(0));
  void* bits = nullptr;
  HBITMAP surface = PlatformCreateBitmap32(1000, 700, &bits);
  HDC dc = PlatformCreateBitmapDC(surface, 0, 0, nullptr);
  const int styles[] = {PS_SOLID, PS_SOLID, PS_SOLID, PS_DOT, PS_DASH};
  HPEN pen = CreatePen(styles[kind], 1, RGB(255, 255, 0));
  SelectObject(dc, pen);
  SetBkMode(dc, kind == 3 ? OPAQUE : TRANSPARENT);
  SetBkColor(dc, RGB(0, 0, 128));
  if (kind == 4) {
    HRGN clip = CreateRectRgn(0, 0, 400, 700);
    HRGN right = CreateRectRgn(600, 0, 1000, 700);
    CombineRgn(clip, clip, right, RGN_OR);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    DeleteObject(right);
  }
  long long pixels = 0;
  for (auto _ : state) {
    for (int i = 0; i < 700; i++) {
      switch (kind) {
        case 0:
        case 4:
          MoveToEx(dc, 0, i, nullptr);
          LineTo(dc, 1000, i);
          pixels += 1000;
          break;
        case 1:
          MoveToEx(dc, i, 0, nullptr);
          LineTo(dc, i, 700);
          pixels += 700;
          break;
        case 2:
          MoveToEx(dc, 0, i / 2, nullptr);
          LineTo(dc, 1000, 350 + i / 2);
          pixels += 1000;
          break;
        default:
          MoveToEx(dc, i, 0, nullptr);
          LineTo(dc, i + 300, 699);
          pixels += 699;
          break;
      }
    }
  }
  state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  DeleteDC(dc);
  DeleteObject(surface);
  DeleteObject(pen);
}
BENCHMARK(ThinPenLines)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
