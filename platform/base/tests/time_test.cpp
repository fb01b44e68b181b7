/*
 * Checks the Windows time calls against fixed moments, the Unix clock and each other. Tables drive
 * both directions of two conversions: FILETIME, which counts 100 ns ticks from 1601, and OLE
 * dates, which count days from 1899-12-30. The zone test changes TZ, which the whole process
 * shares, so it saves the earlier value first and puts it back at the end.
 */
#include <windows.h>
#include <cmath>
#include <cstdlib>
#include <thread>
#include "test_util.h"

namespace {

// The high half is widened before the shift; moving a 32-bit value by 32 bits would be undefined.
ULONGLONG Ticks(const FILETIME& ft) { return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime; }

// Leaves wDayOfWeek at 0, whatever the date.
SYSTEMTIME St(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st = {};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

TEST(FileTime, KnownMomentsRoundTrip) {
  struct Case {
    SYSTEMTIME st;
    ULONGLONG ticks;
    WORD dayOfWeek;
  } cases[] = {
      {St(1601, 1, 1), 0ULL, 1},                                      // the origin, a Monday
      {St(1970, 1, 1), 116444736000000000ULL, 4},                     // the Unix epoch, a Thursday
      {St(1969, 12, 31, 23, 59, 59, 999), 116444735999990000ULL, 3},  // just before it
      {St(2000, 2, 29, 12), 125962992000000000ULL, 2},                // leap day of a year divisible by 400
      {St(2000, 3, 1), 125963424000000000ULL, 3},
      {St(2024, 2, 29, 23, 59, 59, 500), 133537247995000000ULL, 4},
      {St(2024, 3, 1), 133537248000000000ULL, 5},
      {St(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2},  // past 32-bit Unix time
  };
  // A millisecond is 10000 ticks, which is how far the 1969 row lies below the epoch row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.st.wYear * 10000 + c.st.wMonth * 100 + c.st.wDay);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(c.ticks, Ticks(ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(c.dayOfWeek, back.wDayOfWeek);
    // The input's weekday is 0 in each row, so a match shows that the way back works it out from
    // the ticks. SYSTEMTIME is eight WORDs with no padding, which lets memcmp compare it whole.
    SYSTEMTIME expected = c.st;
    expected.wDayOfWeek = c.dayOfWeek;
    EXPECT_EQ(0, memcmp(&expected, &back, sizeof back));
  }
}

TEST(FileTime, RefusesImpossibleDates) {
  // One field is out of range in each: 1900 is divisible by 100 but not by 400, 1600 lies before
  // the first FILETIME year, and hours end at 23 and milliseconds at 999.
  SYSTEMTIME bad[] = {St(1900, 2, 29), St(2023, 2, 29),  St(2024, 4, 31),    St(2024, 13, 1),
                      St(2024, 1, 0),  St(1600, 12, 31), St(2024, 1, 1, 24), St(2024, 1, 1, 0, 0, 0, 1000)};
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft = {};
    // Cleared so that the code left by the previous row cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
  }
  // The top bit is set, so the count is 2^63 and would be negative as a signed number.
  FILETIME huge = {0, 0x80000000};
  SYSTEMTIME out;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
}

TEST(FileTime, LocalConversionUsesTheZoneInForce) {
  const char* old = getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "Asia/Shanghai", 1);
  // Makes the C library take up the new TZ; the same is needed after it is put back.
  tzset();
  SYSTEMTIME st = St(2024, 2, 29, 20, 30);
  FILETIME utc, local, again;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &utc));
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME ls;
  FileTimeToSystemTime(&local, &ls);
  EXPECT_EQ(3, ls.wMonth);  // 20:30 UTC on the leap day is 04:30 on March 1st in +08:00
  EXPECT_EQ(1, ls.wDay);
  EXPECT_EQ(4, ls.wHour);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
  EXPECT_EQ(Ticks(utc), Ticks(again));
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(FileTime, SystemClockAgreesWithUnixTime) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  time_t now = time(nullptr);
  // Takes off the ticks between 1601 and 1970, then divides by the 10,000,000 in a second. The two
  // clocks are read one after the other, hence the two seconds of slack.
  LONGLONG secs = (LONGLONG)(Ticks(ft) - 116444736000000000ULL) / 10000000;
  EXPECT_LE(std::llabs(secs - (LONGLONG)now), 2);
  SYSTEMTIME st;
  GetSystemTime(&st);
  struct tm tm;
  gmtime_r(&now, &tm);
  EXPECT_EQ(tm.tm_year + 1900, st.wYear);
  EXPECT_EQ(tm.tm_wday, st.wDayOfWeek);
}

TEST(OleDate, ConversionsAcrossEpochsAndLeapYears) {
  struct Case {
    SYSTEMTIME st;
    double date;
  } cases[] = {
      {St(1899, 12, 30), 0.0},       {St(1899, 12, 30, 12), 0.5},
      {St(1899, 12, 29, 6), -1.25},  // before the epoch the time still counts forwards
      {St(1899, 12, 28, 18), -2.75}, {St(1900, 1, 1), 2.0},
      {St(1900, 3, 1), 61.0},  // 1900 is no leap year
      {St(1970, 1, 1), 25569.0},     {St(2000, 2, 29), 36585.0},
      {St(2000, 3, 1), 36586.0},     {St(2024, 2, 29, 18), 45351.75},
      {St(100, 1, 1), -657434.0},    {St(9999, 12, 31), 2958465.0},
  };
  // In a negative date the whole part picks the day and the fraction is added as time: -1.25 is
  // one day back, December 29, at 0.25 of a day, 06:00.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    SYSTEMTIME st = c.st;
    double d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
    EXPECT_NEAR(c.date, d, 1e-9);
    SYSTEMTIME back;
    // Starts from the table's date, not from d, so that errors in the two directions cannot cancel
    // out.
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
    EXPECT_EQ(c.st.wYear, back.wYear);
    EXPECT_EQ(c.st.wMonth, back.wMonth);
    EXPECT_EQ(c.st.wDay, back.wDay);
    EXPECT_EQ(c.st.wHour, back.wHour);
    EXPECT_EQ(0, back.wMinute);
  }
  // Rounds to the nearest second, carrying into the next day.
  SYSTEMTIME r;
  // 0.4 s before midnight rounds up to day 1, December 31, at 00:00:00.
  ASSERT_TRUE(VariantTimeToSystemTime(1.0 - 0.4 / 86400, &r));
  EXPECT_EQ(31, r.wDay);
  EXPECT_EQ(0, r.wHour);
  EXPECT_EQ(0, r.wSecond);
  ASSERT_TRUE(VariantTimeToSystemTime(-1.0 - (86400 - 0.3) / 86400, &r));  // 1899-12-29 23:59:59.7
  EXPECT_EQ(30, r.wDay);
  EXPECT_EQ(0, r.wHour);
  // One day beyond each end of the table's range: 2958465 is 9999-12-31 and -657434 is 100-01-01.
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &r));
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &r));
  SYSTEMTIME early = St(99, 12, 31);
  double d;
  EXPECT_FALSE(SystemTimeToVariantTime(&early, &d));
}

TEST(Clocks, TickCountsMoveForward) {
  DWORD a = GetTickCount(), t = timeGetTime();
  LARGE_INTEGER c1, c2, f;
  QueryPerformanceCounter(&c1);
  Sleep(30);
  DWORD b = GetTickCount();
  QueryPerformanceCounter(&c2);
  QueryPerformanceFrequency(&f);
  // Unsigned subtraction stays right even if the counter wraps between the readings. The lower
  // bound sits under the 30 ms slept to allow for coarse ticks, the upper one leaves room for a
  // busy machine.
  EXPECT_GE(b - a, 25u);
  EXPECT_LT(b - a, 2000u);
  EXPECT_GE(timeGetTime() - t, 25u);
  EXPECT_GE((c2.QuadPart - c1.QuadPart) * 1000 / f.QuadPart, 25);
}

}  // namespace
