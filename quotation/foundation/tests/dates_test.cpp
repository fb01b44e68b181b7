// Packed date numbers and weekday stepping.
#include <gtest/gtest.h>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {
// Seconds are fixed at 0 and the fields are read as local time, so an expected value and a
// converted one can be compared as plain second counts through GetTime().
CTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return CTime(year, month, day, hour, minute, 0);
}
}  // namespace

TEST(Dates, PackedNumbersBecomeTimes) {
  // The month-day-time number 6150930 carries no year, so its expected value has to be built from
  // the current one.
  int thisYear = CTime::GetCurrentTime().GetYear();
  struct Case {
    // A ten-digit number splits as years since 1990, month, day, hour, minute: 2006150930 is
    // 20|06|15|09|30, and 1990 + 20 gives 2010.
    DWORD packed;
    // A yyyymmdd number that counts in the rows where packed is 0; a weekend day there moves back
    // to Friday.
    int fallback;
    CTime expected;
  } cases[] = {
      {2006150930u, 0, At(2010, 6, 15, 9, 30)},   // minute number
      {2004310930u, 0, At(2010, 5, 1)},           // 31 April: no hour, normalised to 1 May
      {20100615u, 0, At(2010, 6, 15)},            // day number
      {6150930u, 0, At(thisYear, 6, 15, 9, 30)},  // month-day-time number
      {20101340u, 0, At(2010, 1, 1)},             // month 13 and day 40 become 1
      {0u, 20100612, At(2010, 6, 11)},            // Saturday falls back to Friday
      {0u, 20100614, At(2010, 6, 14)},            // a Monday stays
      {320100615u, 0, At(2010, 6, 15)},           // reduced modulo 100,000,000 first
      {20990615u, 0, At(2037, 6, 15)},            // beyond 2037: the year is limited
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackedDateToTime(c.packed, c.fallback).GetTime(), c.expected.GetTime()) << c.packed;
}

TEST(Dates, RefusedMinuteFieldsGiveNoTime) {
  // Splits as 20|00|15|09|30. Unlike the day number 20101340, whose bad month and day become 1, a
  // minute number with a bad month or hour gives time 0.
  EXPECT_EQ(PackedDateToTime(2000150930u, 0).GetTime(), 0);  // month 0
  EXPECT_EQ(PackedDateToTime(2006152599u, 0).GetTime(), 0);  // hour 25
}

TEST(Dates, WeekdaysStepBack) {
  struct Case {
    // A count of -1 steps like 1. A count of 0 only moves Sunday the 13th to Friday the 11th,
    // while 2000 hands back even that Sunday unchanged.
    int count, date;
    CTime expected;
  } cases[] = {
      {5, 20100614, At(2010, 6, 7)},  {1, 20100614, At(2010, 6, 11)},    {-1, 20100614, At(2010, 6, 11)},
      {0, 20100613, At(2010, 6, 11)}, {2000, 20100613, At(2010, 6, 13)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepBackWeekdays(c.count, c.date).GetTime(), c.expected.GetTime()) << c.count << " " << c.date;
}

TEST(Dates, PreviousWeekdayAndValidity) {
  // Monday the 14th, Saturday the 12th and Sunday the 13th share one answer, Friday the 11th; a
  // date number with day 00 or in 1899 gives -1.
  EXPECT_EQ(GetPrevWeekday(20100614), 20100611);
  EXPECT_EQ(GetPrevWeekday(20100612), 20100611);
  EXPECT_EQ(GetPrevWeekday(20100613), 20100611);
  EXPECT_EQ(GetPrevWeekday(20100616), 20100615);
  EXPECT_EQ(GetPrevWeekday(20100600), -1);
  EXPECT_EQ(GetPrevWeekday(18991231), -1);

  // The February rows cover the century rule: 1900 divides by 100 but not by 400 and has no 29th,
  // 2000 divides by 400 and has one.
  struct Case {
    DWORD date;
    bool valid;
  } cases[] = {{21010101, false}, {20100431, false}, {20100230, false}, {20110229, false},
               {20120229, true},  {19000229, false}, {20000229, true},  {20110228, true},
               {20100131, true},  {20101231, true},  {18991231, false}, {20101301, false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidDateNumber(c.date), c.valid) << c.date;
}
