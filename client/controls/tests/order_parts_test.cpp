// The order panel's composite control and the price setters of the spin
// price edit.
#include <gtest/gtest.h>

#include "client/business/QuoteCache.h"
#include "client/business/tests/support.h"
#include "client/controls/OrderPartsCtrl.h"
#include "client/controls/ScrollEditEx.h"
#include "client/foundation/tests/wnd_fixture.h"

namespace {

HWND Child(const char* cls, HWND parent) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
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
