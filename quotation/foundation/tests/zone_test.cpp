// The market side's time zone: Beijing time unless the environment names a
// zone, settled without writing the environment when it names one.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "quotation/foundation/helpers/MarketTimeZone.h"

namespace {

// TZ as it was before the test, and the run time's zone read from it again
// afterwards.
class MarketTimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The offset from UTC of local time at a fixed moment, as localtime_r gives
// it (it reads TZ only when the zone was never read, unlike localtime).
long OffsetAt(time_t moment) {
  struct tm local;
  localtime_r(&moment, &local);
  return local.tm_gmtoff;
}

// 2024-06-15 00:00:00 UTC: summer, so a zone with daylight saving would show it.
constexpr time_t Moment = 1718409600;

TEST_F(MarketTimeZoneTest, BeijingTimeUnlessTheEnvironmentNamesAZone) {
  struct Case {
    const char* name;
    const char* zone;  // TZ before; null: none
    const char* expected;
    long offset;
  };
  const Case cases[] = {
      {"no zone named", nullptr, "CST-8", 8 * 3600L},
      {"a zone named", "JST-9", "JST-9", 9 * 3600L},
      {"an empty zone (UTC)", "", "", 0},
      {"Beijing time already", "CST-8", "CST-8", 8 * 3600L},
  };
  for (const Case& c : cases) {
    // the run time has read another zone before: what it reads afterwards
    // is the settled one, not the one it kept
    setenv("TZ", "UTC0", 1);
    tzset();
    ASSERT_EQ(0, OffsetAt(Moment)) << c.name;
    if (c.zone) setenv("TZ", c.zone, 1);
    else unsetenv("TZ");
    const char* before = getenv("TZ");
    UseMarketTimeZone();
    const char* after = getenv("TZ");
    ASSERT_NE(nullptr, after) << c.name;
    EXPECT_STREQ(c.expected, after) << c.name;
    // a zone that was named is left where it was: nothing written
    if (before) EXPECT_EQ(before, after) << c.name;
    EXPECT_EQ(c.offset, OffsetAt(Moment)) << c.name;
  }
}

// Settling again writes nothing and changes nothing.
TEST_F(MarketTimeZoneTest, SettlingAgainLeavesTheZoneAsItIs) {
  unsetenv("TZ");
  UseMarketTimeZone();
  const char* first = getenv("TZ");
  UseMarketTimeZone();
  EXPECT_EQ(first, getenv("TZ"));
  EXPECT_STREQ(MarketTimeZone, getenv("TZ"));
  EXPECT_EQ(8 * 3600L, OffsetAt(Moment));
}

}  // namespace
