// Repainting a list page of 30 visible rows and six columns while the list
// holds 1,000 or 100,000 rows: the paint must touch the rows on screen only.
#include <benchmark/benchmark.h>

#include <string>

#include "client/controls/ListControl.h"
#include "platform/user_test.h"

namespace {

void BM_RepaintList(benchmark::State& state) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 800, nullptr, nullptr);
  CMulLanListCtl list;
  list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 780, 760), &parent, 100);
  for (int column = 0; column < 6; ++column)
    list.InsertColumn(column, ("column " + std::to_string(column)).c_str(), LVCFMT_RIGHT, 120);
  list.SetColumnKeys({"a", "b", "c", "d", "e", "f"});
  list.SetItemHeight(24);
  list.SetRedraw(FALSE);
  const int rows = int(state.range(0));
  for (int row = 0; row < rows; ++row) {
    list.InsertItem(row, std::to_string(row).c_str());
    for (int column = 1; column < 6; ++column) list.SetItemText(row, column, "1,234.56");
  }
  list.SetRedraw(TRUE);
  list.InitScrollBars();
  list.EnsureVisible(rows / 2, FALSE);
  platform::test::Pump();
  for (auto _ : state) {
    list.Invalidate();
    list.UpdateWindow();
  }
  state.SetItemsProcessed(state.iterations());
  list.DestroyWindow();
  parent.DestroyWindow();
}
BENCHMARK(BM_RepaintList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
