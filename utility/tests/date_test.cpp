/*
 * Checks construction, arithmetic, comparison and formatting of the date, time and combined
 * classes, mostly by comparing their text with fixed literals. Invalid input gives the current
 * date or time instead of an error, so those cases compare with a value taken from the clock. The
 * tests that use the clock allow for it moving on, by a tolerance or by trying again.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "utility/VeltraDate.h"

namespace {

// These overloads fix one text form per class, so an expectation reads the same whichever type it
// checks.
std::string Str(const CVeltraDate& d) { return d.ToString("-"); }
std::string Str(const CVeltraTime& t) { return t.ToString(":"); }
std::string Str(const CVeltraDateTime& dt) { return dt.ToString("-", ":", " "); }

TEST(Date, ConstructionFallsBackToToday) {
  // Read once before the loops; every row with a null expectation is compared with this text.
  const std::string today = Str(CVeltraDate());
  struct Case {
    int y, m, d;
    const char* expect;  // null: today
  } cases[] = {
      {2024, 2, 29, "2024-02-29"}, {2023, 2, 29, nullptr},      {1900, 1, 1, "1900-01-01"},
      {1899, 12, 31, nullptr},     {2024, 13, 1, nullptr},      {2024, 4, 31, nullptr},
      {2024, 1, 0, nullptr},       {2000, 2, 29, "2000-02-29"}, {1900, 2, 29, nullptr},
  };
  // The rows pin the lower limit, 1900-01-01, and the century rule: 1900 has no 29 February, while
  // 2000 has one.
  for (const Case& c : cases)
    EXPECT_EQ(c.expect ? c.expect : today, Str(CVeltraDate(c.y, c.m, c.d))) << c.y << "-" << c.m << "-" << c.d;

  struct TextCase {
    const char* text;
    const char* expect;
  } texts[] = {
      {"20240314", "2024-03-14"}, {" 20240314 ", "2024-03-14"}, {"\t20240314", "2024-03-14"}, {"2024-3-14", nullptr},
      {"2024031", nullptr},       {"20230229", nullptr},        {"2024031x", nullptr},        {"", nullptr},
  };
  // Text must be eight digits forming a real date. Blanks around it are accepted, but separators,
  // a missing digit or a letter lead to today.
  for (const TextCase& c : texts)
    EXPECT_EQ(c.expect ? c.expect : today, Str(CVeltraDate(std::string(c.text)))) << c.text;
}

TEST(Date, StepsAndArithmetic) {
  CVeltraDate d(2023, 12, 31);
  d++;
  EXPECT_EQ("2024-01-01", Str(d));
  d--;
  EXPECT_EQ("2023-12-31", Str(d));
  EXPECT_EQ("2024-02-29", Str(CVeltraDate(2024, 3, 1) - 1));
  EXPECT_EQ("2023-02-28", Str(CVeltraDate(2023, 3, 1) - 1));
  // Lands on the same day a year later because the leap day of 2024 has already passed by 14
  // March.
  EXPECT_EQ("2025-03-14", Str(CVeltraDate(2024, 3, 14) + 365));
  EXPECT_EQ("2024-03-10", Str(CVeltraDate(2024, 3, 14) + -4));
  EXPECT_EQ("2024-03-14", Str(CVeltraDate(2024, 3, 14) + 0));
  // The span from 1 January 2024 includes 29 February, hence 366; swapping the operands only
  // changes the sign.
  EXPECT_EQ(366, CVeltraDate(2025, 1, 1) - CVeltraDate(2024, 1, 1));
  EXPECT_EQ(-366, CVeltraDate(2024, 1, 1) - CVeltraDate(2025, 1, 1));
  EXPECT_EQ(1, (CVeltraDate() - 1).IntervalToToday());
  EXPECT_TRUE(CVeltraDate().IsToday());
  EXPECT_FALSE(CVeltraDate(2000, 1, 1).IsToday());
}

TEST(Date, ComparisonAndWeekDay) {
  CVeltraDate a(2024, 3, 14), b(2024, 4, 1);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a == CVeltraDate(std::string("20240314")));
  // Months are compared before days: 3 - 4 gives -1, although the days alone, 14 and 1, would
  // point the other way.
  EXPECT_EQ(-1, a.Compare(b));  // month difference
  EXPECT_EQ(4, a.WeekDay());
  EXPECT_EQ(4, CVeltraDate(std::string("20240314")).WeekDay());
  // The weekday must follow a date that was reached by stepping, not only one that was
  // constructed. Sunday is 0, so Thursday is 4.
  EXPECT_EQ(4, (CVeltraDate(2024, 3, 13) + 1).WeekDay());
  CVeltraDate c(2024, 3, 15);
  c--;
  EXPECT_EQ(4, c.WeekDay());
  EXPECT_EQ(0, CVeltraDate(2024, 3, 17).WeekDay());
}

TEST(Date, Formatting) {
  CVeltraDate d(2024, 3, 14);
  EXPECT_EQ("20240314", d.ToString(""));
  // Blanks are trimmed from a date separator, so " " acts as none and " / " as "/".
  EXPECT_EQ("20240314", d.ToString(" "));
  EXPECT_EQ("2024/03/14", d.ToString("/"));
  EXPECT_EQ("2024/03/14", d.ToString(" / "));
  EXPECT_TRUE(CVeltraDate::IsLeap(2000));
  EXPECT_FALSE(CVeltraDate::IsLeap(1900));
  EXPECT_TRUE(CVeltraDate::IsLeap(2024));
  struct tm t = {};
  // Years count from 1900 and months from 0, so 124 and 2 mean March 2024. With tm_isdst at -1,
  // mktime works out daylight saving itself, and the time stays local noon in any zone.
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 14;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  time_t tt = mktime(&t);
  EXPECT_EQ("2024-03-14", CVeltraDate::ToString(tt, "-"));
  EXPECT_EQ("120000", CVeltraTime::ToString(tt, ""));
  EXPECT_EQ("2024.03.14T12-00-00", CVeltraDateTime::ToString(tt, ".", "-", "T"));
  EXPECT_EQ(Str(CVeltraDate()), CVeltraDate::NowToString("-"));
}

TEST(Time, ConstructionAndArithmetic) {
  // 24:00:00 is accepted as it stands, but one second more is invalid, as the list below shows.
  EXPECT_EQ("24:00:00", Str(CVeltraTime(24, 0, 0)));
  EXPECT_EQ("09:05:07", Str(CVeltraTime(9, 5, 7)));
  const CVeltraTime now;
  for (auto bad : {CVeltraTime(24, 0, 1), CVeltraTime(-1, 0, 0), CVeltraTime(1, 60, 0), CVeltraTime(1, 0, 60)})
    EXPECT_LE(bad - now, 2) << "an invalid time gives now";

  // Times wrap within one day of 86400 seconds: 86399 + 2 = 86401, which leaves 1.
  EXPECT_EQ("00:00:01", Str(CVeltraTime(23, 59, 59) + 2));
  EXPECT_EQ("23:59:59", Str(CVeltraTime(0, 0, 0) - 1));
  EXPECT_EQ("23:59:59", Str(CVeltraTime(0, 0, 0) + -1));
  CVeltraTime t(23, 59, 59);
  t++;
  EXPECT_EQ("00:00:00", Str(t));
  t--;
  EXPECT_EQ("23:59:59", Str(t));
  EXPECT_EQ(3600, CVeltraTime(10, 0, 0) - CVeltraTime(9, 0, 0));
  EXPECT_EQ("0905 07",
            CVeltraTime(9, 5, 7).ToString("").substr(0, 4) + " " + CVeltraTime(9, 5, 7).ToString("").substr(4));
  EXPECT_EQ("09.05.07", CVeltraTime(9, 5, 7).ToString(" . "));
  EXPECT_TRUE(CVeltraTime(9, 5, 7) < CVeltraTime(9, 5, 8));
}

TEST(Time, IntervalToNowCountsSinceTheLastOccurrence) {
  // Taken within one second; retried if the clock ticked in between.
  for (int attempt = 0; attempt < 3; ++attempt) {
    CVeltraTime before;
    CVeltraTime later = before + 1;
    // One second ahead of now is taken as yesterday's occurrence: -1 + 86400 = 86399.
    int r = later.IntervalToNow();
    CVeltraTime after;
    if (after - before != 0) continue;
    EXPECT_EQ(86399, r);
    EXPECT_EQ(0, before.IntervalToNow());
    return;
  }
}

TEST(DateTime, CarryAndDifference) {
  CVeltraDateTime a(2024, 3, 14, 23, 59, 30);
  // 23:59:30 is second 86370; adding 60 gives 86430, which is one day and 30 seconds, so the date
  // moves on too.
  CVeltraDateTime b = a + 60;
  EXPECT_EQ("2024-03-15 00:00:30", Str(b));
  EXPECT_EQ(60, b - a);
  EXPECT_EQ(-60, a - b);
  EXPECT_EQ("2024-03-14 23:59:30", Str(b - 60));
  EXPECT_EQ("2024-03-13 23:59:30", Str(a - 86400));
  EXPECT_EQ("2024-03-01 00:00:00", Str(CVeltraDateTime(2024, 2, 29, 23, 59, 59) + 1));
  EXPECT_TRUE(a < b);
  EXPECT_EQ(4, a.WeekDay());
  EXPECT_EQ(5, b.WeekDay());
  EXPECT_EQ("20240314-235930", a.ToString("", "", "-"));
  CVeltraDateTime c(CVeltraDate(2024, 3, 14), CVeltraTime(1, 2, 3));
  // Unlike the date separator, the text between date and time keeps its blanks, here two.
  EXPECT_EQ("2024/03/14  01:02:03", c.ToString("/", ":", "  "));
  EXPECT_EQ(0, CVeltraDateTime().IntervalToToday());
  EXPECT_LE(CVeltraDateTime().IntervalToNow(), 1);
}

TEST(DateTime, NegationIsInPlace) {
  CVeltraDateTime a(2024, 3, 14, 9, 5, 7);
  // Unary minus changes its operand and returns a reference to it, so a itself is negative from
  // here on.
  CVeltraDateTime& r = -a;
  EXPECT_EQ(&a, &r);
  EXPECT_EQ(-2024, a.Year());
  EXPECT_EQ(-3, a.Month());
  EXPECT_EQ(-7, a.Second());
  // Stepping a negated date must stay inside the month table.
  CVeltraDate d(2024, 3, 14);
  -d;
  d++;
  d--;
  // Reaching this line is the whole check; the date left by the steps isn't compared with
  // anything.
  SUCCEED();
}

}  // namespace
