// The time of one repaint of a report-view list of 1,000, 10,000 and 100,000
// items, scrolled to the middle: the cost follows the rows on screen, not the
// number of items.
//
// Beside it, the baseline: a plain window of the same size that paints the
// same rows and cells straight through the drawing layer (background, the
// selected row's colour, one DrawText per cell, the grid lines), so that the
// list view's own overhead shows as the ratio of the two in one run.
#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/user_test.h"
#include "platform/winuser.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kColumns = 5, kColumnWidth = 120;
constexpr int kLabelPad = 2, kSubPad = 6;
const char* const kHeads[kColumns] = {"代码", "名称", "最新价", "涨跌", "成交量"};

// The texts of item i, column by column, as both painters show them.
std::string cellText(int i, int c) {
  char b[32];
  switch (c) {
    case 0:
      snprintf(b, sizeof b, "%06d", i);
      return b;
    case 1:
      return "白银延期";
    case 2:
      snprintf(b, sizeof b, "%d.%02d", 4000 + i % 1000, i % 100);
      return b;
    case 3:
      return i % 2 ? "+1.20" : "-0.80";
    default:
      snprintf(b, sizeof b, "%d", i * 7);
      return b;
  }
}

HWND makeTop() {
  return CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr,
                        nullptr);
}

void BM_RepaintReportView(benchmark::State& state) {
  const int n = (int)state.range(0);
  HWND top = makeTop();
  HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, kWidth, kHeight, top, (HMENU)1,
                           nullptr, nullptr);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = (LPSTR)kHeads[c];
    col.cx = kColumnWidth;
    col.fmt = c >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    ListView_InsertColumn(lv, c, &col);
  }
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < n; ++i) {
    std::string label = cellText(i, 0);
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = (LPSTR)label.c_str();
    it.lParam = i;
    ListView_InsertItem(lv, &it);
    for (int c = 1; c < kColumns; ++c) ListView_SetItemText(lv, i, c, (LPSTR)cellText(i, c).c_str());
  }
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  ListView_EnsureVisible(lv, n / 2, FALSE);
  ListView_SetItemState(lv, n / 2, LVIS_SELECTED, LVIS_SELECTED);
  platform::test::Pump();
  for (auto _ : state) {
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
  }
  state.counters["rows"] = ListView_GetCountPerPage(lv);
  DestroyWindow(top);
  platform::test::Pump();
}
BENCHMARK(BM_RepaintReportView)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The rows the baseline window shows: the same texts the list view holds,
// kept in a plain vector, and the geometry the list view has measured.
struct DirectCells {
  std::vector<std::vector<std::string>> rows;  // every item's cell texts
  int top = 0, selected = 0, headerHeight = 0, rowHeight = 0;
};
DirectCells* g_direct = nullptr;

void paintDirect(HWND h, HDC dc) {
  const DirectCells& d = *g_direct;
  RECT client;
  GetClientRect(h, &client);
  RECT area{0, d.headerHeight, client.right, client.bottom};
  COLORREF back = GetSysColor(COLOR_WINDOW);
  SetBkColor(dc, back);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &area, "", 0, nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  int visible = (area.bottom - area.top + d.rowHeight - 1) / d.rowHeight;
  int last = std::min<int>((int)d.rows.size() - 1, d.top + visible);
  for (int i = d.top; i <= last; ++i) {
    int y = d.headerHeight + (i - d.top) * d.rowHeight;
    bool selected = i == d.selected;
    if (selected) {
      RECT row{0, y, kColumns * kColumnWidth, y + d.rowHeight};
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      ExtTextOut(dc, 0, 0, ETO_OPAQUE, &row, "", 0, nullptr);
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    for (int c = 0; c < kColumns; ++c) {
      int pad = c == 0 ? kLabelPad : kSubPad;
      RECT text{c * kColumnWidth + pad, y, (c + 1) * kColumnWidth - pad, y + d.rowHeight};
      const std::string& s = d.rows[i][c];
      DrawText(dc, s.c_str(), (int)s.size(), &text,
               (c >= 2 ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, pen);
  for (int y = d.headerHeight + d.rowHeight - 1; y < client.bottom; y += d.rowHeight) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, kColumns * kColumnWidth, y);
  }
  for (int c = 1; c <= kColumns; ++c) {
    MoveToEx(dc, c * kColumnWidth - 1, d.headerHeight, nullptr);
    LineTo(dc, c * kColumnWidth - 1, client.bottom);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

LRESULT CALLBACK directProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) paintDirect(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProc(h, m, wp, lp);
}

// Measures the list view's header and row heights once, so that the
// baseline lays its rows out exactly as the list view does.
void measureListGeometry(DirectCells& d) {
  HWND top = makeTop();
  HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, kWidth, kHeight, top, (HMENU)1,
                           nullptr, nullptr);
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = (LPSTR)kHeads[0];
  col.cx = kColumnWidth;
  ListView_InsertColumn(lv, 0, &col);
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.pszText = (LPSTR) "0";
  ListView_InsertItem(lv, &it);
  RECT r;
  ListView_GetItemRect(lv, 0, &r, LVIR_BOUNDS);
  d.headerHeight = r.top;
  d.rowHeight = r.bottom - r.top;
  DestroyWindow(top);
  platform::test::Pump();
}

void BM_RepaintDirectCells(benchmark::State& state) {
  const int n = (int)state.range(0);
  DirectCells d;
  measureListGeometry(d);
  d.rows.resize(n);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < kColumns; ++c) d.rows[i].push_back(cellText(i, c));
  int perPage = (kHeight - d.headerHeight) / d.rowHeight;
  d.selected = n / 2;
  d.top = std::max(0, std::min(n / 2, n - perPage));
  g_direct = &d;
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = directProc;
    wc.lpszClassName = "BenchDirectCells";
    RegisterClassEx(&wc);
    registered = true;
  }
  HWND top = makeTop();
  HWND w = CreateWindowEx(0, "BenchDirectCells", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, top, (HMENU)1,
                          nullptr, nullptr);
  platform::test::Pump();
  for (auto _ : state) {
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
  }
  state.counters["rows"] = perPage;
  DestroyWindow(top);
  platform::test::Pump();
  g_direct = nullptr;
}
BENCHMARK(BM_RepaintDirectCells)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
