// The date-time value, with the time zone fixed: text forms, millisecond
// arithmetic, conversion to and from local SYSTEMTIME (daylight saving time
// decided by the library), seconds of the day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "client/controls/Timing.h"

namespace {
// Sets the zone for one scope. TZ belongs to the whole process, so the destructor restores it;
// otherwise the zone would carry over into later tests.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ was set at all, because an unset variable and an empty one are restored
    // differently.
    m_had = old != nullptr;
    // The text is copied, as the pointer from getenv may no longer hold after setenv.
    if (old) m_old = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (m_had) ::setenv("TZ", m_old.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

SYSTEMTIME Local(int year, int month, int day, int hour, int minute, int second, int ms) {
  SYSTEMTIME t{};
  t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day);
  t.wHour = WORD(hour), t.wMinute = WORD(minute), t.wSecond = WORD(second), t.wMilliseconds = WORD(ms);
  return t;
}

// The sign in a POSIX zone runs against the usual notation: CST-8 is eight hours ahead of UTC.
constexpr const char* kChinaTime = "CST-8";
// Summer time runs from the last Sunday in March to the last Sunday in October, when it ends at
// 3:00.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
}  // namespace

TEST(Timing, TextFormsPadEveryField) {
  TimeZone zone(kChinaTime);
  char text[CTiming::kTextBufferSize];
  struct Case {
    SYSTEMTIME t;
    const char *full, *plain;
  } cases[] = {
      {Local(2024, 1, 5, 9, 3, 7, 45), "2024-01-05 09:03:07:045", "2024-01-05 09:03:07"},
      {Local(2024, 12, 31, 23, 59, 59, 999), "2024-12-31 23:59:59:999", "2024-12-31 23:59:59"},
      // a five-digit year is written whole in both forms
      {Local(10000, 3, 2, 1, 0, 0, 7), "10000-03-02 01:00:00:007", "10000-03-02 01:00:00"},
  };
  for (const Case& c : cases) {
    CTiming value(c.t);
    value.FormatFull(text);
    EXPECT_STREQ(text, c.full);
    value.Format(text);
    EXPECT_STREQ(text, c.plain);
  }
  // 9 * 3600 + 3 * 60 + 7 = 32587; the 45 milliseconds do not count.
  EXPECT_EQ(CTiming(Local(2024, 1, 5, 9, 3, 7, 45)).GetSecondsOfDay(), 32587);
}

// Milliseconds stay within 0 to 999 and the seconds carry or borrow. 800 + 1500 = 2300 carries 2
// and leaves 300. 0 - 2001 has to borrow 3 seconds to leave 999, where plain division would give
// -2 and a remainder of -1.
TEST(Timing, MillisecondArithmeticNormalises) {
  struct Case {
    int64_t seconds;
    int32_t ms;
    int32_t add;
    int64_t expectedSeconds;
    int32_t expectedMs;
  } cases[] = {
      {100, 800, 1500, 102, 300}, {10, 500, -700, 9, 800}, {10, 0, -1000, 9, 0},
      {10, 0, -2001, 7, 999},     {10, 999, 1, 11, 0},
  };
  for (const Case& c : cases) {
    CTiming value(int32_t(c.seconds), 0, c.ms);
    value.AddMilliseconds(c.add);
    EXPECT_EQ(value.GetTime(), c.expectedSeconds) << c.add;
    EXPECT_EQ(value.GetMilliseconds(), c.expectedMs) << c.add;
  }
  // 500 - 700 = -200 borrows a second, which leaves 9 s and 800 ms; the sum below carries one,
  // 1100 ms becoming 1 s and 100 ms.
  const CTiming difference = CTiming(10, 0, 500) - CTiming(0, 0, 700);
  EXPECT_EQ(difference.GetTime(), 9);
  EXPECT_EQ(difference.GetMilliseconds(), 800);
  const CTiming sum = CTiming(10, 0, 500) + CTiming(2, 0, 600);
  EXPECT_EQ(sum, CTiming(13, 0, 100));
  EXPECT_NE(CTiming(10, 0, 1), CTiming(10, 0, 2));
}

TEST(Timing, ConstructionAndReading) {
  CTiming zero;
  EXPECT_EQ(zero.GetTime(), 0);
  EXPECT_EQ(zero.GetMilliseconds(), 0);
  const CTiming big(5, 1, 7);  // high word 1: 2^32 + 5 seconds
  EXPECT_EQ(big.GetTime(), (int64_t(1) << 32) + 5);
  CTiming fraction;
  fraction.SetFromDouble(12.3456);
  EXPECT_EQ(fraction.GetTime(), 12);
  // The fraction is cut off, not rounded: 0.3456 gives 345, not 346.
  EXPECT_EQ(fraction.GetMilliseconds(), 345);
  EXPECT_EQ(CTiming(12, 0, 999).GetTotalSeconds(), 12);
  CTiming now;
  now.SetNow();
  EXPECT_EQ(now.GetMilliseconds(), 0);
  // The clock may move on between the two readings, hence the tolerance of two seconds.
  EXPECT_NEAR(double(now.GetTime()), double(std::time(nullptr)), 2.0);
  CTiming copy(big);
  copy.AddSeconds(1);
  EXPECT_EQ(big.GetTime(), (int64_t(1) << 32) + 5);  // the copy has its own value
}

TEST(Timing, LocalTimesRoundTripAlsoInSummerTime) {
  struct Case {
    const char* zone;
    SYSTEMTIME t;
    int64_t utcSeconds;
  } cases[] = {
      {kChinaTime, Local(2024, 1, 5, 9, 3, 7, 45), 1704416587},
      // Summer time: 12:00 in Berlin is 10:00 UTC.
      {kCentralEurope, Local(2024, 7, 1, 12, 0, 0, 0), 1719828000},
      {kCentralEurope, Local(2024, 1, 15, 12, 0, 0, 0), 1705316400},
  };
  for (const Case& c : cases) {
    // The zone has to be in place before the value is built, because the conversion from local
    // time reads it.
    TimeZone zone(c.zone);
    const CTiming value(c.t);
    // In the first case 09:03:07 at UTC+8 is 01:03:07 UTC.
    EXPECT_EQ(value.GetTime(), c.utcSeconds) << c.zone;
    // The weekday is left out of the comparison because Local() leaves it 0; it is checked on its
    // own at the end.
    const SYSTEMTIME back = value.GetSystemTime();
    EXPECT_EQ(back.wYear, c.t.wYear);
    EXPECT_EQ(back.wMonth, c.t.wMonth);
    EXPECT_EQ(back.wDay, c.t.wDay);
    EXPECT_EQ(back.wHour, c.t.wHour);
    EXPECT_EQ(back.wMinute, c.t.wMinute);
    EXPECT_EQ(back.wSecond, c.t.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.t.wMilliseconds);
  }
  TimeZone zone(kCentralEurope);
  // Seconds of the day are counted in local time. The UTC time is 07:03:07, which would give
  // 25387.
  EXPECT_EQ(CTiming(Local(2024, 7, 1, 9, 3, 7, 45)).GetSecondsOfDay(), 32587);
  const SYSTEMTIME friday = CTiming(Local(2024, 1, 5, 9, 0, 0, 0)).GetSystemTime();
  // SYSTEMTIME counts weekdays from Sunday as 0, so Friday is 5.
  EXPECT_EQ(friday.wDayOfWeek, 5);
}
