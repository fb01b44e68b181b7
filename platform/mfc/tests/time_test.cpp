// Times: OLE dates across leap years, the 1899 origin and the Unix epoch,
// file-time conversions, CTime in a fixed local zone, spans and formats.
#include <afx.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// China's zone (no daylight time), without depending on installed zone files.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    // A POSIX zone string counts westwards, so -8 means eight hours ahead of UTC. The C library
    // picks the change up at tzset.
    setenv("TZ", "CST-8", 1);
    tzset();
  }
};

// A FILETIME counts 100 ns steps from 1601, which lies 11644473600 seconds before the Unix epoch.
// The sum is made signed, so -86400 still gives a positive count before the cast.
FILETIME FileTimeOfUnix(long long secs) {
  ULONGLONG v = (ULONGLONG)(secs + 11644473600LL) * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)v;
  ft.dwHighDateTime = (DWORD)(v >> 32);
  return ft;
}

struct DateCase {
  int y, mo, d, h, mi, s;
  // Whole days from 1899-12-30, with the time of day as the fraction: 18:00 on 1970-01-01 is
  // 25569.75.
  double date;
  int dayOfWeek;  // 1 = Sunday
  int dayOfYear;
};

const DateCase kDates[] = {
    {1899, 12, 30, 0, 0, 0, 0.0, 7, 364},       {1899, 12, 31, 0, 0, 0, 1.0, 1, 365},
    {1899, 12, 29, 6, 0, 0, -1.25, 6, 363},  // before the origin the fraction still counts forwards
    {1900, 2, 28, 0, 0, 0, 60.0, 4, 59},        {1900, 3, 1, 0, 0, 0, 61.0, 5, 60},  // 1900 is not a leap year
    {1970, 1, 1, 0, 0, 0, 25569.0, 5, 1},       {1970, 1, 1, 18, 0, 0, 25569.75, 5, 1},
    {2000, 2, 29, 0, 0, 0, 36585.0, 3, 60},  // 2000 is
    {2000, 3, 1, 0, 0, 0, 36586.0, 4, 61},      {2024, 2, 29, 12, 0, 0, 45351.5, 5, 60},
    {2024, 12, 31, 0, 0, 0, 45657.0, 3, 366},   {100, 1, 1, 0, 0, 0, -657434.0, 6, 1},
    {9999, 12, 31, 0, 0, 0, 2958465.0, 6, 365},
};

TEST(OleDate, SerialNumbersAndFieldsAcrossLeapYearsAndOrigins) {
  // Each row is checked both ways, from fields to number and from number back to fields. Minutes
  // and seconds are 0 in every row and are not read back.
  for (const auto& c : kDates) {
    COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_DOUBLE_EQ(t.m_dt, c.date) << c.y << "-" << c.mo << "-" << c.d;
    COleDateTime back(c.date);
    EXPECT_EQ(back.GetYear(), c.y);
    EXPECT_EQ(back.GetMonth(), c.mo);
    EXPECT_EQ(back.GetDay(), c.d);
    EXPECT_EQ(back.GetHour(), c.h);
    EXPECT_EQ(back.GetDayOfWeek(), c.dayOfWeek) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(back.GetDayOfYear(), c.dayOfYear) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(OleDate, ImpossibleDatesAreInvalid) {
  // Years 99 and 10000 lie just outside the range whose two ends, 100 and 9999, kDates holds. The
  // other rows each push one field past its limit.
  const int bad[][6] = {
      {2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0},
      {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
  };
  for (const auto& b : bad) {
    COleDateTime t;
    // A refused date returns 1, marks the object invalid and makes the field getters answer -1.
    EXPECT_EQ(t.SetDateTime(b[0], b[1], b[2], b[3], b[4], b[5]), 1) << b[0] << "-" << b[1] << "-" << b[2];
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(t.GetYear(), -1);
  }
}

TEST(OleDate, ArithmeticAcrossTheOrigin) {
  COleDateTime before(1899, 12, 29, 6, 0, 0);  // -1.25
  // Numbers before the origin do not run evenly with time. -1.25 means day -1 plus a quarter,
  // evenly counted -0.75, so one day more gives 0.25 where adding to the raw number would give
  // -0.25.
  COleDateTime after = before + COleDateTimeSpan(1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(after.m_dt, 0.25);
  EXPECT_EQ(after.GetDay(), 30);
  EXPECT_EQ(after.GetHour(), 6);
  COleDateTime back = after - COleDateTimeSpan(1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(back.m_dt, -1.25);
  // The same conversion is needed for a difference: 0.25 less -0.75 is 1 day, while the raw
  // numbers would give 1.5.
  COleDateTimeSpan span = after - before;
  EXPECT_DOUBLE_EQ(span.GetTotalDays(), 1.0);
  EXPECT_TRUE(before < after);
  // Leap day plus one day.
  COleDateTime leap(2024, 2, 29, 23, 30, 0);
  // 23:30 plus one hour crosses midnight from the leap day to 1 March, 00:30.
  COleDateTime next = leap + COleDateTimeSpan(0, 1, 0, 0);
  EXPECT_EQ(next.GetMonth(), 3);
  EXPECT_EQ(next.GetDay(), 1);
  EXPECT_EQ(next.GetMinute(), 30);
  COleDateTimeSpan s(1, 2, 3, 4);
  EXPECT_EQ(s.GetDays(), 1);
  EXPECT_EQ(s.GetHours(), 2);
  EXPECT_EQ(s.GetMinutes(), 3);
  EXPECT_EQ(s.GetSeconds(), 4);
  EXPECT_EQ(s.Format("%D天%H:%M:%S"), "1天02:03:04");
}

TEST(OleDate, SecondsRoundToTheNearest) {
  COleDateTime t(2024, 5, 6, 7, 8, 59);
  // 0.4 s past 07:08:59 rounds back to second 59. The 0.6 s below rounds up to 60, which has to
  // carry into minute 9.
  COleDateTime nearly(t.m_dt + 0.4 / 86400);
  EXPECT_EQ(nearly.GetSecond(), 59);
  COleDateTime over(t.m_dt + 0.6 / 86400);
  EXPECT_EQ(over.GetMinute(), 9);
  EXPECT_EQ(over.GetSecond(), 0);
}

TEST(OleDate, FormatsAndParsing) {
  COleDateTime t(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 14:07:09");
  EXPECT_EQ(t.Format("%Y年%m月%d日"), "2024年03月05日");
  EXPECT_EQ(t.Format(), "2024/3/5 14:07:09");
  // Without a format string, a time of midnight is left out, and so is the date when the day
  // number is 0, as in the next check.
  EXPECT_EQ(COleDateTime(2024, 3, 5, 0, 0, 0).Format(), "2024/3/5");
  EXPECT_EQ(COleDateTime(0.25).Format(), "6:00:00");
  EXPECT_EQ(t.Format(VAR_DATEVALUEONLY), "2024/3/5");
  EXPECT_EQ(t.Format(VAR_TIMEVALUEONLY), "14:07:09");

  struct Parse {
    const char* text;
    bool ok;
    // Compared only when `ok` is set; a refused text is checked by its invalid status instead.
    double date;
  };
  // A time alone lands on day 0, so 18:00 is 0.75. Text left over after a good date makes the
  // whole parse fail.
  const Parse cases[] = {
      {"2024-02-29", true, 45351.0},
      {"2024/2/29 12:00", true, 45351.5},
      {"2024-02-29 12:00:00", true, 45351.5},
      {"18:00:00", true, 0.75},
      {"2023-02-29", false, 0},
      {"2024-02-29 x", false, 0},
      {"tomorrow", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    COleDateTime d;
    EXPECT_EQ(d.ParseDateTime(c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(d.m_dt, c.date) << c.text;
    } else {
      EXPECT_EQ(d.GetStatus(), COleDateTime::invalid) << c.text;
    }
  }
}

TEST_F(LocalZone, FileTimesAndUnixTimesShowInLocalTime) {
  struct Case {
    long long unix;
    double localDate;
  };
  const Case cases[] = {
      {0, 25569.0 + 8.0 / 24},                          // the Unix epoch, 08:00 in China
      {951782400, 36585.0 + 8.0 / 24},                  // 2000-02-29 00:00 UTC
      {951868799, 36586.0 + (8.0 * 3600 - 1) / 86400},  // 2000-02-29 23:59:59 UTC
      {-86400, 25568.0 + 8.0 / 24},                     // 1969-12-31
  };
  for (const auto& c : cases) {
    // Both ways of building a COleDateTime turn the instant into local clock time, hence the 8/24
    // in each expected value.
    COleDateTime fromFile(FileTimeOfUnix(c.unix));
    // Half a second of slack covers the rounding of a day fraction and still catches an error of a
    // whole second.
    EXPECT_NEAR(fromFile.m_dt, c.localDate, 0.5 / 86400) << c.unix;
    COleDateTime fromUnix((__time64_t)c.unix);
    EXPECT_NEAR(fromUnix.m_dt, c.localDate, 0.5 / 86400) << c.unix;
    // CTime keeps the UTC seconds, so the zone does not show in GetTime.
    CTime t(FileTimeOfUnix(c.unix));
    EXPECT_EQ(t.GetTime(), c.unix);
  }
}

TEST_F(LocalZone, CTimeBreaksDownInLocalTime) {
  // The fields are taken as local time, and 08:00 at eight hours ahead is second 0 of the epoch.
  CTime epoch(1970, 1, 1, 8, 0, 0);
  EXPECT_EQ(epoch.GetTime(), 0);
  CTime leap(2000, 2, 29, 23, 59, 59);
  // 23:59:59 local is 15:59:59 UTC, so this is 951782400 for the start of that UTC day plus 57599.
  EXPECT_EQ(leap.GetTime(), 951839999);
  EXPECT_EQ(leap.GetDayOfWeek(), 3);
  EXPECT_EQ(leap.Format("%Y-%m-%d %H:%M:%S"), "2000-02-29 23:59:59");
  EXPECT_EQ(leap.FormatGmt("%H:%M"), "15:59");
  CTime next = leap + CTimeSpan(0, 0, 0, 1);
  EXPECT_EQ(next.GetMonth(), 3);
  EXPECT_EQ(next.GetDay(), 1);
  SYSTEMTIME st;
  ASSERT_TRUE(leap.GetAsSystemTime(st));
  EXPECT_EQ(st.wYear, 2000);
  // SYSTEMTIME counts weekdays from Sunday as 0 where CTime counts from 1, so the same Tuesday is
  // 2 here and 3 above.
  EXPECT_EQ(st.wDayOfWeek, 2);
  EXPECT_EQ(CTime(st).GetTime(), leap.GetTime());
  CTimeSpan span = next - epoch;
  EXPECT_EQ(span.GetTotalSeconds(), 951840000);
  EXPECT_EQ(CTimeSpan(1, 2, 3, 4).Format("%D %H:%M:%S"), "1 02:03:04");
  // 1440 + 120 + 3 minutes; the 4 seconds are dropped.
  EXPECT_EQ(CTimeSpan(1, 2, 3, 4).GetTotalMinutes(), 1563);
  // DOS date and time: 2000-02-29 13:14:16.
  WORD dosDate = (WORD)(((2000 - 1980) << 9) | (2 << 5) | 29);
  // DOS time holds seconds in steps of two, so 16 s is stored as 8. The date above holds its year
  // as an offset from 1980.
  WORD dosTime = (WORD)((13 << 11) | (14 << 5) | 8);
  EXPECT_EQ(CTime(dosDate, dosTime).Format("%Y%m%d%H%M%S"), "20000229131416");
}

}  // namespace
