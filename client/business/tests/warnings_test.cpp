// Price warnings: conditions with their tolerance, either or both, the texts,
// the reports of met warnings and of the change back, and deletion.
#include <gtest/gtest.h>

#include "client/business/InstMgr.h"
#include "client/business/PriceWarningMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include <windows.h>

#include "platform/winuser.h"
#include "support.h"

using std::string;

namespace {

constexpr int kLastPrice = 1;

// Apart from the price type, only the two conditions and the either/both switch are filled in. As
// the expected texts below show, type 1 is >=, 2 is <=, 4 is < and 5 is >; 0 leaves that side out.
PriceWarning Warning(int upType, double up, int downType, double down, int both) {
  PriceWarning warning;
  warning.priceType = kLastPrice;
  warning.upCond = {upType, up};
  warning.downCond = {downType, down};
  warning.bothRequired = both;
  return warning;
}

QuoteRecord Quote(const string& id, double last) {
  QuoteRecord quote;
  quote.key = InstKey(id);
  quote.SetField(QuoteRecord::kLast, last);
  return quote;
}

TEST(PriceWarnings, ConditionsAndTexts) {
  // Names apart, the two rows differ in 0.01 against 1, and the expected texts follow it: 400.00
  // for the first, 4000 for the second. PwNone is not loaded here and is expected with two
  // decimals.
  CInstMgr::Instance().LoadFromList(
      businesstest::ParseList("PwAu(T+D)｜黄金｜1｜Au｜0.01｜1｜1｜1｜克｜1｜02｜∧"
                              "PwAg(T+D)｜白银｜1｜Ag｜1｜1｜1｜1｜克｜1｜02｜∧"));
  // The tolerance widens >= but narrows the strict type: 399.9995 still meets >= 400, while
  // 400.0005 does not yet count as above 400.
  struct {
    const char* name;
    PriceWarning warning;
    double price;
    bool met;
  } cases[] = {
      {"either, within the tolerance of the upper", Warning(1, 400, 2, 380, 0), 399.9995, true},
      {"either, between", Warning(1, 400, 2, 380, 0), 390, false},
      {"either, below the lower", Warning(1, 400, 2, 380, 0), 379, true},
      {"both, between", Warning(1, 380, 2, 400, 1), 390, true},
      {"both, above", Warning(1, 380, 2, 400, 1), 401, false},
      {"strictly above, at the price", Warning(5, 400, 0, 0, 0), 400.0005, false},
      {"strictly below", Warning(0, 0, 4, 380, 0), 379.99, true},
      {"equal is never met", Warning(3, 400, 0, 0, 0), 400, false},
      {"no condition", Warning(0, 0, 0, 0, 0), 400, false},
  };
  for (const auto& row : cases) {
    // The sides are checked alone and joined here. A side of type 0 has to come out false, or the
    // one-sided rows, joined by "or", would be met at any price.
    const bool up = IsConditionMet(row.warning.upCond, row.price);
    const bool down = IsConditionMet(row.warning.downCond, row.price);
    EXPECT_EQ(row.warning.bothRequired ? up && down : up || down, row.met) << row.name;
  }
  const InstKey au("PwAu(T+D)");
  EXPECT_EQ(GetWarningText(Warning(1, 400, 2, 380, 0), au), ">=400.00or<=380.00");
  EXPECT_EQ(GetWarningText(Warning(1, 380, 2, 400, 1), au), ">=380.00and<=400.00");
  EXPECT_EQ(GetWarningText(Warning(5, 4000, 0, 0, 0), InstKey("PwAg(T+D)")), ">4000");
  EXPECT_EQ(GetWarningText(Warning(0, 0, 4, 380.5, 0), InstKey("PwNone")), "<380.50");
  EXPECT_EQ(GetWarningText(Warning(0, 0, 0, 0, 0), au), "");
}

// A window of group 25 that notes, while each message is handled, the id of
// a reported warning and the price of its quote, and the id of a deletion.
std::vector<int> g_reported;
std::vector<double> g_prices;
std::vector<int> g_deleted;

// Message 3055 brings pointers, the quote in wParam and the warning in lParam, so the values are
// copied out before returning; 3081 brings the id itself. Other messages must reach DefWindowProc,
// since creation fails unless WM_NCCREATE is answered with TRUE.
LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 3055) {
    g_reported.push_back(reinterpret_cast<const PriceWarning*>(lParam)->id);
    g_prices.push_back(reinterpret_cast<const QuoteRecord*>(wParam)->GetField(QuoteRecord::kLast));
    return 0;
  }
  if (message == 3081) {
    g_deleted.push_back(static_cast<int>(lParam));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The warning manager is new for each test, so ids start at 0, while the notifier and the quote
// cache are shared and need tidying after use.
class WarningReports : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &ListenerProc;
    windowClass.lpszClassName = "PriceWarningListener";
    RegisterClass(&windowClass);
    listener =
        CreateWindowEx(0, "PriceWarningListener", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CMsgNotifyMgr::Instance().Register(25, listener);
    g_reported.clear();
    g_deleted.clear();
  }
  void TearDown() override {
    // The group is left first, so that it does not keep the handle of a destroyed window.
    CMsgNotifyMgr::Instance().Unregister(25, listener);
    DestroyWindow(listener);
  }
  // Hands over the ids noted since the last call and empties the list, so each expectation sees
  // one step. No message loop runs in the test: reports must have arrived when the manager's call
  // returns.
  static std::vector<int> Reported() {
    std::vector<int> ids;
    ids.swap(g_reported);
    return ids;
  }
  HWND listener = nullptr;
  CPriceWarningMgr warnings;
};

// Adding checks against the cached quote; every quote of the instrument
// checks again; a warning is reported while met and once more when it stops
// being met.
TEST_F(WarningReports, MetWarningsAreReportedOnEveryQuote) {
  const InstKey key("PwRep(T+D)");
  // Cached before the warning is added, so that the check on adding has a price: 401 meets >= 400
  // and id 0 is reported at once.
  CQuoteCache::Instance().UpdateQuote(Quote("PwRep(T+D)", 401));
  PriceWarning high = Warning(1, 400, 0, 0, 0);
  ASSERT_EQ(warnings.AddWarning(high, key), 0);
  EXPECT_EQ(high.id, 0);
  EXPECT_EQ(high.instKey, key);
  EXPECT_EQ(Reported(), std::vector<int>{0});
  EXPECT_TRUE(warnings.HasTriggered());

  PriceWarning low = Warning(0, 0, 2, 380, 0);
  warnings.AddWarning(low, key);
  EXPECT_EQ(low.id, 1);
  EXPECT_EQ(Reported(), std::vector<int>{0}) << "the check of the new warning reports the met one again";

  // The rows build on each other, starting with warning 0 met at 401. At 400 warning 0 is met
  // again while 1, met at 379.5, stops being met, which gives {0, 1}.
  const struct {
    double price;
    std::vector<int> reported;
    bool triggered;
  } quotes[] = {
      {390, {0}, false},  // no longer met: told once more
      {391, {}, false},  {379, {1}, true}, {379.5, {1}, true}, {400, {0, 1}, true},
  };
  for (const auto& row : quotes) {
    warnings.OnQuote(Quote("PwRep(T+D)", row.price));
    EXPECT_EQ(Reported(), row.reported) << row.price;
    EXPECT_EQ(warnings.HasTriggered(), row.triggered) << row.price;
  }
  // 1000 would meet >= 400, but the quote belongs to another instrument.
  warnings.OnQuote(Quote("PwOther", 1000));
  EXPECT_TRUE(Reported().empty());

  PriceWarningMap copy;
  warnings.CopyWarnings(copy);
  ASSERT_EQ(copy[key].size(), 2u);
  EXPECT_EQ(warnings.SetRemind(1, 1), 0);
  EXPECT_EQ(warnings.SetRemind(9, 1), -1);
  warnings.CopyWarnings(copy);
  EXPECT_EQ(copy[key][1].remind, 1);

  EXPECT_EQ(g_prices.back(), 400) << "wParam is the quote checked";
  EXPECT_EQ(warnings.DeleteWarning(9), -1);
  EXPECT_TRUE(g_deleted.empty()) << "deleting an unknown id tells nobody";
  EXPECT_EQ(warnings.DeleteWarning(0), 0);
  EXPECT_EQ(g_deleted, std::vector<int>{0});
  warnings.CopyWarnings(copy);
  ASSERT_EQ(copy[key].size(), 1u);
  // The remaining warning moves to the front yet keeps id 1: ids are not positions.
  EXPECT_EQ(copy[key][0].id, 1);
  CQuoteCache::Instance().Clear();
}

}  // namespace
