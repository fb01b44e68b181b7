// Small window functions: live windows, the active-order report of the
// order-flow windows, the child font walk, the order panel's composite
// control and the price setters of the spin price edit.
#include <gtest/gtest.h>

#include <map>

#include "../ColorFontMgr.h"
#include "../WindowHelpers.h"
#include "client/business/QuoteCache.h"
#include "client/controls/OrderPartsCtrl.h"
#include "client/controls/ScrollEditEx.h"
#include "support.h"
#include "wnd_fixture.h"

namespace {

HWND Child(const char* cls, HWND parent) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

struct FlowWnd : CShowActiveOrderInterface {
  void RefreshActiveState() override {}
  bool IsActiveOrder(const std::string&) override { return true; }
};

TEST(WindowHelpers, IsWindowAliveFollowsTheHandle) {
  RecordingWindows rec;
  CWnd none;
  EXPECT_FALSE(IsWindowAlive(nullptr));
  EXPECT_FALSE(IsWindowAlive(&none));
  CWnd w;
  w.Attach(rec.Create());
  EXPECT_TRUE(IsWindowAlive(&w));
  ::DestroyWindow(w.GetSafeHwnd());
  EXPECT_FALSE(IsWindowAlive(&w));
  w.Detach();
}

TEST(WindowHelpers, ActiveOrderStateIsReportedOnChangeOrWhenForced) {
  RecordingWindows rec;
  HWND parent = rec.Create();
  HWND child = Child("CfRecordingWnd", parent);
  CWnd flow;
  flow.Attach(child);
  FlowWnd f;
  RecordingWindows::Clear();

  // Nothing reported yet counts as "not active": no message.
  EXPECT_EQ(f.SetActiveOrderShown(&flow, false, false), FALSE);
  EXPECT_TRUE(RecordingWindows::Log().empty());
  // A change is sent to the parent and its answer returned.
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, false), 7);
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, false), TRUE);
  EXPECT_EQ(f.SetActiveOrderShown(&flow, true, true), 7);
  auto log = RecordingWindows::Log();
  ASSERT_EQ(log.size(), 2u);
  for (const Received& r : log) {
    EXPECT_EQ(r.hwnd, parent);
    EXPECT_EQ(r.msg, kActiveOrderShownMsg);
    EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(child));
    EXPECT_EQ(r.lParam, 1);
  }
  EXPECT_TRUE(f.GetLastShown());

  // Without a live parent nothing is sent and the state stays.
  ::DestroyWindow(parent);
  RecordingWindows::Clear();
  EXPECT_EQ(f.SetActiveOrderShown(&flow, false, true), FALSE);
  EXPECT_TRUE(RecordingWindows::Log().empty());
  EXPECT_TRUE(f.GetLastShown());
  flow.Detach();
}

std::map<HWND, std::pair<WPARAM, LPARAM>> g_fonts;

LRESULT CALLBACK FontProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SETFONT) {
    g_fonts[h] = {w, l};
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(WindowHelpers, ChildFontWalkSkipsListsAndHeaders) {
  for (const char* cls : {"CfFontChild", "SysListView32", "SysHeader32"}) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &FontProc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);  // the real list classes may be registered already
  }
  RecordingWindows rec;
  HWND dlg = rec.Create();
  HWND edit = Child("CfFontChild", dlg);
  HWND list = Child("SysListView32", dlg);
  HWND header = Child("SysHeader32", dlg);
  HWND inner = Child("CfFontChild", edit);  // the walk reaches grandchildren too
  g_fonts.clear();
  HFONT font = reinterpret_cast<HFONT>(static_cast<intptr_t>(0x1234));
  EnumChildWindows(dlg, &SetChildFontProc, reinterpret_cast<LPARAM>(font));
  ASSERT_EQ(g_fonts.count(edit), 1u);
  EXPECT_EQ(g_fonts[edit].first, reinterpret_cast<WPARAM>(font));
  EXPECT_EQ(g_fonts[edit].second, TRUE);
  EXPECT_EQ(g_fonts.count(inner), 1u);
  EXPECT_EQ(g_fonts.count(list), 0u);
  EXPECT_EQ(g_fonts.count(header), 0u);
  ::DestroyWindow(dlg);
}

TEST(WindowHelpers, OrderPartsAreEnabledTogether) {
  RecordingWindows rec;
  HWND panel = rec.Create();
  CWnd a, b;
  a.Attach(Child("CfRecordingWnd", panel));
  b.Attach(Child("CfRecordingWnd", panel));
  COrderPartsCtrl parts;
  parts.SetParts(&a, nullptr, &b);
  parts.EnableParts(false);
  EXPECT_FALSE(IsWindowEnabled(a.GetSafeHwnd()));
  EXPECT_FALSE(IsWindowEnabled(b.GetSafeHwnd()));
  parts.EnableParts(true);
  EXPECT_TRUE(IsWindowEnabled(a.GetSafeHwnd()));
  EXPECT_TRUE(IsWindowEnabled(b.GetSafeHwnd()));
  a.Detach();
  b.Detach();
  ::DestroyWindow(panel);
}

TEST(WindowHelpers, PriceSettersOfTheSpinEdit) {
  CQuoteCache::Instance().Clear();
  QuoteRecord q;
  q.key = InstKey("Au(T+D)");
  q.SetField(QuoteRecord::kAverage, 412.35);
  q.SetField(QuoteRecord::kLastSettle, 410.5);

  CScrollEditEx edit;
  edit.SetPriceFromQuote(q, QuoteRecord::kAverage);
  EXPECT_DOUBLE_EQ(edit.GetValue(), 412.35);
  EXPECT_EQ(edit.GetText(), "412.35");

  // Not in the cache: the empty record's field.
  edit.SetPriceFromCache("Au(T+D)", QuoteRecord::kLastSettle);
  EXPECT_DOUBLE_EQ(edit.GetValue(), 0);
  CQuoteCache::Instance().UpdateQuote(q);
  edit.SetPriceFromCache("Au(T+D)", QuoteRecord::kLastSettle);
  EXPECT_DOUBLE_EQ(edit.GetValue(), 410.5);

  // The tick sets range and step; an unknown instrument changes nothing.
  EXPECT_FALSE(edit.SetTickByInst("Ag(T+D)"));
  EXPECT_DOUBLE_EQ(edit.GetStep(), 0);
  AddTableInst("Ag(T+D)", 1, 1);
  ASSERT_TRUE(edit.SetTickByInst("Ag(T+D)"));
  double lo = -1, hi = -1;
  edit.GetRange(lo, hi);
  EXPECT_DOUBLE_EQ(lo, 0);
  EXPECT_DOUBLE_EQ(hi, 100000000);
  edit.SetPriceValue(4321.6);
  EXPECT_EQ(edit.GetText(), "4322");  // as many decimals as the tick: none
  CQuoteCache::Instance().Clear();
}

}  // namespace
