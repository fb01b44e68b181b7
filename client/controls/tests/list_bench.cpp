// The client's list control beside the platform's list view, in one run:
// filling 10,000 orders of ten columns and painting them, and repainting a
// page of them. Each iteration times the client's list and then the list
// view with the same texts in a window of the same size; the counters give
// the list view's time and the ratio (list view time / client list time).
//
// Beside them, repainting a page while the list holds 1,000 or 100,000 rows:
// the paint must touch the rows on screen only.
#include <benchmark/benchmark.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "client/controls/ListControl.h"
#include "platform/user_test.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOrders = 10000;
constexpr int kColumns = 10;
constexpr int kWidth = 900, kHeight = 600, kColumnWidth = 88, kRowHeight = 20;
const char* const kHeads[kColumns] = {"委托号", "合约",   "买卖", "开平", "委托价",
                                      "委托量", "成交量", "状态", "时间", "客户"};

// The texts of order i, column by column.
std::vector<std::string> OrderTexts(int i) {
  char number[32], price[32], lots[16], time[16];
  snprintf(number, sizeof number, "20261217%05d", i);
  snprintf(price, sizeof price, "%d.%02d", 480 + i % 20, i % 100);
  snprintf(lots, sizeof lots, "%d", 1 + i % 9);
  snprintf(time, sizeof time, "%02d:%02d:%02d", 9 + i / 3600 % 6, i / 60 % 60, i % 60);
  return {number,
          i % 3 ? "Au(T+D)" : "Ag(T+D)",
          i % 2 ? "买入" : "卖出",
          i % 4 ? "开仓" : "平仓",
          price,
          lots,
          i % 5 ? "0" : lots,
          i % 5 ? "已报" : "全部成交",
          time,
          "demo01"};
}

const std::vector<std::vector<std::string>>& Orders() {
  static const std::vector<std::vector<std::string>> orders = [] {
    std::vector<std::vector<std::string>> all;
    all.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) all.push_back(OrderTexts(i));
    return all;
  }();
  return orders;
}

CWnd* MakeParent() {
  auto* parent = new CWnd;
  parent->CreateEx(0, AfxRegisterWndClass(0), "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr);
  return parent;
}

// The client's order list, filled as the order panels fill theirs.
CMulLanListCtl* MakeClientList(CWnd* parent) {
  auto* list = new CMulLanListCtl;
  list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, kWidth, kHeight), parent, 100);
  std::vector<CString> keys;
  for (int column = 0; column < kColumns; ++column) {
    list->InsertColumn(column, kHeads[column], column >= 4 && column <= 6 ? LVCFMT_RIGHT : LVCFMT_LEFT, kColumnWidth);
    keys.push_back(CString("k") + CString(std::to_string(column).c_str()));
  }
  list->SetColumnKeys(keys);
  list->SetItemHeight(kRowHeight);
  list->SetRedraw(FALSE);
  const auto& orders = Orders();
  for (int row = 0; row < kOrders; ++row) {
    list->InsertItem(row, orders[row][0].c_str());
    for (int column = 1; column < kColumns; ++column) list->SetItemText(row, column, orders[row][column].c_str());
  }
  list->SetRedraw(TRUE);
  list->UpdateWindow();
  return list;
}

// The platform's list view with the same columns and texts.
HWND MakeListView(HWND parent) {
  HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, kWidth, kHeight, parent,
                           (HMENU)101, nullptr, nullptr);
  ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = (LPSTR)kHeads[c];
    col.cx = kColumnWidth;
    col.fmt = c >= 4 && c <= 6 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    ListView_InsertColumn(lv, c, &col);
  }
  SendMessage(lv, WM_SETREDRAW, FALSE, 0);
  const auto& orders = Orders();
  for (int i = 0; i < kOrders; ++i) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = (LPSTR)orders[i][0].c_str();
    ListView_InsertItem(lv, &it);
    for (int c = 1; c < kColumns; ++c) ListView_SetItemText(lv, i, c, (LPSTR)orders[i][c].c_str());
  }
  SendMessage(lv, WM_SETREDRAW, TRUE, 0);
  UpdateWindow(lv);
  return lv;
}

void Report(benchmark::State& state, double ours, double baseline) {
  state.counters["listview_ms"] = benchmark::Counter(baseline * 1000 / double(state.iterations()));
  state.counters["ratio_to_listview"] = benchmark::Counter(baseline / ours);
}

// One whole life of each list: made, filled, painted and destroyed. Each
// is a function of its own so that an instruction profile can be cut at
// its return.
__attribute__((noinline)) void FillClientList(CWnd* parent) {
  CMulLanListCtl* list = MakeClientList(parent);
  list->DestroyWindow();
  delete list;
}

__attribute__((noinline)) void FillListView(CWnd* parent) { DestroyWindow(MakeListView(parent->GetSafeHwnd())); }

void BM_FillOrdersBesideListView(benchmark::State& state) {
  CWnd* parent = MakeParent();
  CWnd* second = MakeParent();
  platform::test::Pump();
  // One untimed round first: the texts are made and the fonts measured once.
  FillClientList(parent);
  FillListView(second);
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    FillClientList(parent);
    auto middle = Clock::now();
    FillListView(second);
    auto end = Clock::now();
    const double own = std::chrono::duration<double>(middle - start).count();
    ours += own;
    baseline += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(own);
  }
  Report(state, ours, baseline);
  parent->DestroyWindow();
  second->DestroyWindow();
  delete parent;
  delete second;
  platform::test::Pump();
}
BENCHMARK(BM_FillOrdersBesideListView)->Unit(benchmark::kMillisecond)->UseManualTime();

// One repaint of a page of each, scrolled to the middle.
__attribute__((noinline)) void RepaintClientList(CMulLanListCtl* list) {
  list->Invalidate();
  list->UpdateWindow();
}

__attribute__((noinline)) void RepaintListView(HWND lv) {
  InvalidateRect(lv, nullptr, TRUE);
  UpdateWindow(lv);
}

void BM_RepaintOrdersBesideListView(benchmark::State& state) {
  CWnd* parent = MakeParent();
  CWnd* second = MakeParent();
  CMulLanListCtl* list = MakeClientList(parent);
  HWND lv = MakeListView(second->GetSafeHwnd());
  list->EnsureVisible(kOrders / 2, FALSE);
  ListView_EnsureVisible(lv, kOrders / 2, FALSE);
  platform::test::Pump();
  RepaintClientList(list);
  RepaintListView(lv);
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    RepaintClientList(list);
    auto middle = Clock::now();
    RepaintListView(lv);
    auto end = Clock::now();
    const double own = std::chrono::duration<double>(middle - start).count();
    ours += own;
    baseline += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(own);
  }
  Report(state, ours, baseline);
  list->DestroyWindow();
  delete list;
  parent->DestroyWindow();
  second->DestroyWindow();
  delete parent;
  delete second;
  platform::test::Pump();
}
BENCHMARK(BM_RepaintOrdersBesideListView)->Unit(benchmark::kMicrosecond)->UseManualTime();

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
