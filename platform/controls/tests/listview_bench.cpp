// The time of one repaint of a report-view list of 1,000, 10,000 and 100,000
// items, scrolled to the middle: the cost follows the rows on screen, not the
// number of items.
#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <cstdio>

#include "platform/user_test.h"
#include "platform/winuser.h"

namespace {

void BM_RepaintReportView(benchmark::State& state) {
  const int n = (int)state.range(0);
  HWND top = CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 640, 480, top, (HMENU)1,
                           nullptr, nullptr);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const char* heads[] = {"代码", "名称", "最新价", "涨跌", "成交量"};
  for (int c = 0; c < 5; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = (LPSTR)heads[c];
    col.cx = 120;
    col.fmt = c >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    ListView_InsertColumn(lv, c, &col);
  }
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  char b[32];
  for (int i = 0; i < n; ++i) {
    snprintf(b, sizeof b, "%06d", i);
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = i;
    it.pszText = b;
    it.lParam = i;
    ListView_InsertItem(lv, &it);
    ListView_SetItemText(lv, i, 1, "白银延期");
    snprintf(b, sizeof b, "%d.%02d", 4000 + i % 1000, i % 100);
    ListView_SetItemText(lv, i, 2, b);
    ListView_SetItemText(lv, i, 3, i % 2 ? "+1.20" : "-0.80");
    snprintf(b, sizeof b, "%d", i * 7);
    ListView_SetItemText(lv, i, 4, b);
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

}  // namespace
