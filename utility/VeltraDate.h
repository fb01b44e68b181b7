/*
 * Represents a calendar day, a time of day and the pair of both as small value objects with
 * ordering, stepping, differences and text output. The combined class holds one date and one time,
 * forwards its getters to them and, as a friend of both, can use their private conversions from
 * time_t and from day or second counts. In each class the six relational operators go through one
 * Compare, so the ordering is defined in a single place. Fields are stored already split up, so
 * the getters only read them.
 */
#pragma once
// Calendar dates, times of day and their combination, in local time.
#include <time.h>

#include <string>

#include "utility/UtilityExport.h"

// The weekday is stored next to year, month and day, and WeekDay() simply returns it. Code that
// changes the other three fields must refresh it too, or WeekDay() reports the day of the old
// date.
class UTILITY_API CVeltraDate {
 public:
  CVeltraDate();  // today
  // An invalid date (year < 1900, month outside 1..12, day outside the
  // month) gives today.
  CVeltraDate(int year, int month, int day);
  // Exactly eight digits YYYYMMDD after trimming spaces and tabs; anything
  // else gives today.
  explicit CVeltraDate(const std::string& text);

  int Year() const { return m_nYear; }
  int Month() const { return m_nMonth; }
  int Day() const { return m_nDay; }
  int WeekDay() const { return m_nWeekDay; }  // 0 = Sunday

  bool IsToday() const;
  void Day2Today();
  int Compare(const CVeltraDate& other) const;
  // The operators look only at the sign of Compare: negative when this date is earlier, zero when
  // equal, positive when later. Its magnitude carries no promise here.
  bool operator<(const CVeltraDate& o) const { return Compare(o) < 0; }
  bool operator<=(const CVeltraDate& o) const { return Compare(o) <= 0; }
  bool operator>(const CVeltraDate& o) const { return Compare(o) > 0; }
  bool operator>=(const CVeltraDate& o) const { return Compare(o) >= 0; }
  bool operator==(const CVeltraDate& o) const { return Compare(o) == 0; }
  bool operator!=(const CVeltraDate& o) const { return Compare(o) != 0; }
  // This is the postfix form, yet it returns a reference, so d++ does not hand back a copy of the
  // old date as it would for an int. The prefix form is not declared.
  CVeltraDate& operator++(int);  // one day later, in place
  CVeltraDate& operator--(int);  // one day earlier, in place
  CVeltraDate operator+(int days) const;
  CVeltraDate operator-(int days) const;
  int operator-(const CVeltraDate& other) const;  // days from other to this
  // The sense is the reverse of subtracting today from this date: a date three days ago gives 3,
  // not -3.
  int IntervalToToday() const;                    // days from this to today
  // Unlike the usual unary minus this changes its operand, so it cannot be applied to a const
  // date.
  CVeltraDate& operator-();                       // negates month, day, year in place

  static bool IsLeap(int year);
  std::string ToString(const std::string& separator = "") const;
  static std::string ToString(time_t t, const std::string& separator);
  static std::string NowToString(const std::string& separator = "");

  // The second index runs from 0 to 12, so a month number 1..12 fits without subtracting one.
  static const int m_nDayTab[2][13];

 private:
  // Both friends can reach the private fields and helpers, so a change to those must be checked
  // against them as well.
  friend class CVeltraDateTime;
  friend class CFileLogDev;
  void FromTime(time_t t);
  void Set(int year, int month, int day);
  void StepForward();
  void StepBack();
  long long DayNumber() const;
  void FromDayNumber(long long n);
  void UpdateWeekDay();

  int m_nMonth;
  int m_nDay;
  int m_nYear;
  int m_nWeekDay;
};

class UTILITY_API CVeltraTime {
 public:
  CVeltraTime();  // now
  // 24:00:00 is accepted as the end of a day; anything else outside the
  // ranges gives now.
  CVeltraTime(int hour, int minute, int second);

  int Hour() const { return m_nHour; }
  int Minute() const { return m_nMinute; }
  int Second() const { return m_nSecond; }

  void ToNow();
  int Compare(const CVeltraTime& other) const;
  bool operator<(const CVeltraTime& o) const { return Compare(o) < 0; }
  bool operator<=(const CVeltraTime& o) const { return Compare(o) <= 0; }
  bool operator>(const CVeltraTime& o) const { return Compare(o) > 0; }
  bool operator>=(const CVeltraTime& o) const { return Compare(o) >= 0; }
  bool operator==(const CVeltraTime& o) const { return Compare(o) == 0; }
  bool operator!=(const CVeltraTime& o) const { return Compare(o) != 0; }
  CVeltraTime& operator++(int);
  CVeltraTime& operator--(int);
  CVeltraTime operator+(int seconds) const;
  CVeltraTime operator-(int seconds) const;
  int operator-(const CVeltraTime& other) const;  // seconds from other to this
  // Seconds elapsed since the last occurrence of this time of day.
  int IntervalToNow() const;
  CVeltraTime& operator-();

  std::string ToString(const std::string& separator = "") const;
  static std::string ToString(time_t t, const std::string& separator);
  static std::string NowToString(const std::string& separator = "");

 private:
  friend class CVeltraDateTime;
  void FromTime(time_t t);
  // 01:02:03 gives 3600 + 120 + 3 = 3723. The end-of-day value 24:00:00 gives 86400, which keeps
  // it distinct from 00:00:00 with 0.
  int Seconds() const { return m_nHour * 3600 + m_nMinute * 60 + m_nSecond; }
  void FromSeconds(long long s);

  int m_nSecond;
  int m_nMinute;
  int m_nHour;
};

class UTILITY_API CVeltraDateTime {
 public:
  CVeltraDateTime();  // now
  CVeltraDateTime(int year, int month, int day, int hour, int minute, int second);
  CVeltraDateTime(const CVeltraDate& date, const CVeltraTime& time);

  int Year() const { return m_date.Year(); }
  int Month() const { return m_date.Month(); }
  int Day() const { return m_date.Day(); }
  int WeekDay() const { return m_date.WeekDay(); }
  int Hour() const { return m_time.Hour(); }
  int Minute() const { return m_time.Minute(); }
  int Second() const { return m_time.Second(); }
  // The reference points into this object: it follows later changes and must not outlive it.
  const CVeltraDate& Date() const { return m_date; }
  const CVeltraTime& Time() const { return m_time; }

  bool IsToday() const { return m_date.IsToday(); }
  void ToNow();
  int Compare(const CVeltraDateTime& other) const;
  bool operator<(const CVeltraDateTime& o) const { return Compare(o) < 0; }
  bool operator<=(const CVeltraDateTime& o) const { return Compare(o) <= 0; }
  bool operator>(const CVeltraDateTime& o) const { return Compare(o) > 0; }
  bool operator>=(const CVeltraDateTime& o) const { return Compare(o) >= 0; }
  bool operator==(const CVeltraDateTime& o) const { return Compare(o) == 0; }
  bool operator!=(const CVeltraDateTime& o) const { return Compare(o) != 0; }
  // The offset is an int number of seconds, so one step covers at most about 68 years.
  CVeltraDateTime operator+(int seconds) const;
  CVeltraDateTime operator-(int seconds) const;
  int operator-(const CVeltraDateTime& other) const;  // seconds from other to this
  int IntervalToNow() const;
  int IntervalToToday() const;
  CVeltraDateTime& operator-();

  static bool IsLeap(int year) { return CVeltraDate::IsLeap(year); }
  // The separators have visible defaults here, whereas the date and time classes default to none,
  // so the same moment prints differently through them.
  std::string ToString(const std::string& dateSep = "-", const std::string& timeSep = ":",
                       const std::string& between = " ") const;
  static std::string ToString(time_t t, const std::string& dateSep, const std::string& timeSep,
                              const std::string& between);
  static std::string NowToString(const std::string& dateSep = "-", const std::string& timeSep = ":",
                                 const std::string& between = " ");

 private:
  CVeltraDate m_date;
  CVeltraTime m_time;
};
