#pragma once
// Times: CTime (seconds since 1970-01-01 UTC, broken down in local time),
// CTimeSpan, and the OLE date COleDateTime (days since 1899-12-30 as a
// double, the fraction being the time of day) with COleDateTimeSpan.
#include <ctime>

#include "mfc/core/cstring.h"

typedef int64_t __time64_t;

class CTimeSpan {
 public:
  CTimeSpan() : m_timeSpan(0) {}
  CTimeSpan(__time64_t time) : m_timeSpan(time) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  LONG GetHours() const { return (LONG)(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  LONG GetMinutes() const { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  LONG GetSeconds() const { return (LONG)(GetTotalSeconds() - GetTotalMinutes() * 60); }
  __time64_t GetTimeSpan() const { return m_timeSpan; }

  CTimeSpan operator+(CTimeSpan s) const { return CTimeSpan(m_timeSpan + s.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan s) const { return CTimeSpan(m_timeSpan - s.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan s) {
    m_timeSpan += s.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan s) {
    m_timeSpan -= s.m_timeSpan;
    return *this;
  }
  bool operator==(CTimeSpan s) const { return m_timeSpan == s.m_timeSpan; }
  bool operator!=(CTimeSpan s) const { return m_timeSpan != s.m_timeSpan; }
  bool operator<(CTimeSpan s) const { return m_timeSpan < s.m_timeSpan; }
  bool operator>(CTimeSpan s) const { return m_timeSpan > s.m_timeSpan; }
  bool operator<=(CTimeSpan s) const { return m_timeSpan <= s.m_timeSpan; }
  bool operator>=(CTimeSpan s) const { return m_timeSpan >= s.m_timeSpan; }

  // %D days, %H hours, %M minutes, %S seconds (two digits), %% a percent sign.
  CString Format(LPCSTR pszFormat) const;

 private:
  __time64_t m_timeSpan;
};

class CTime {
 public:
  static CTime WINAPI GetCurrentTime();
  static BOOL WINAPI IsValidFILETIME(const FILETIME& ft);

  CTime() : m_time(0) {}
  CTime(__time64_t time) : m_time(time) {}
  // A local date and time; nDST < 0 lets the system decide on daylight time.
  // A date the C library cannot represent raises CInvalidArgException.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);  // a local time
  CTime(const FILETIME& ft, int nDST = -1);    // a UTC file time

  CTime& operator=(__time64_t time) {
    m_time = time;
    return *this;
  }

  struct tm* GetGmtTm(struct tm* ptm) const;
  struct tm* GetLocalTm(struct tm* ptm) const;
  bool GetAsSystemTime(SYSTEMTIME& st) const;  // local time
  __time64_t GetTime() const { return m_time; }

  int GetYear() const;
  int GetMonth() const;      // 1-12
  int GetDay() const;        // 1-31
  int GetHour() const;       // 0-23
  int GetMinute() const;     // 0-59
  int GetSecond() const;     // 0-59
  int GetDayOfWeek() const;  // 1 = Sunday

  // strftime conversions in local time (FormatGmt: in UTC).
  CString Format(LPCSTR pszFormat) const;
  CString FormatGmt(LPCSTR pszFormat) const;

  CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan s) {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

 private:
  __time64_t m_time;
};

typedef double DATE;

class COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTimeSpan() : m_span(0), m_status(valid) {}
  COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid) {}
  COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

  void SetStatus(DateTimeSpanStatus status) { m_status = status; }
  DateTimeSpanStatus GetStatus() const { return m_status; }
  void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24; }
  double GetTotalMinutes() const { return m_span * 24 * 60; }
  double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
  LONG GetDays() const;
  LONG GetHours() const;
  LONG GetMinutes() const;
  LONG GetSeconds() const;
  operator double() const { return m_span; }

  COleDateTimeSpan operator+(const COleDateTimeSpan& s) const;
  COleDateTimeSpan operator-(const COleDateTimeSpan& s) const;
  COleDateTimeSpan& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
  COleDateTimeSpan& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
  COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
  bool operator==(const COleDateTimeSpan& s) const { return m_status == s.m_status && m_span == s.m_span; }
  bool operator!=(const COleDateTimeSpan& s) const { return !(*this == s); }
  bool operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
  bool operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }
  bool operator<=(const COleDateTimeSpan& s) const { return m_span <= s.m_span; }
  bool operator>=(const COleDateTimeSpan& s) const { return m_span >= s.m_span; }

  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCSTR pFormat) const;

  double m_span;
  DateTimeSpanStatus m_status;
};

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  // The local time now.
  static COleDateTime WINAPI GetCurrentTime();

  COleDateTime() : m_dt(0), m_status(valid) {}
  COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
  COleDateTime(__time64_t timeSrc) { *this = timeSrc; }  // shown in local time
  COleDateTime(const SYSTEMTIME& st) { *this = st; }
  COleDateTime(const FILETIME& ft) { *this = ft; }  // a UTC file time, shown in local time
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }
  COleDateTime(WORD wDosDate, WORD wDosTime);

  COleDateTime& operator=(DATE dtSrc) {
    m_dt = dtSrc;
    m_status = valid;
    return *this;
  }
  COleDateTime& operator=(__time64_t timeSrc);
  COleDateTime& operator=(const SYSTEMTIME& st);
  COleDateTime& operator=(const FILETIME& ft);

  bool operator==(const COleDateTime& d) const { return m_status == d.m_status && m_dt == d.m_dt; }
  bool operator!=(const COleDateTime& d) const { return !(*this == d); }
  bool operator<(const COleDateTime& d) const { return Linear() < d.Linear(); }
  bool operator>(const COleDateTime& d) const { return Linear() > d.Linear(); }
  bool operator<=(const COleDateTime& d) const { return Linear() <= d.Linear(); }
  bool operator>=(const COleDateTime& d) const { return Linear() >= d.Linear(); }

  COleDateTime operator+(COleDateTimeSpan s) const;
  COleDateTime operator-(COleDateTimeSpan s) const;
  COleDateTime& operator+=(COleDateTimeSpan s) { return *this = *this + s; }
  COleDateTime& operator-=(COleDateTimeSpan s) { return *this = *this - s; }
  COleDateTimeSpan operator-(const COleDateTime& d) const;
  operator DATE() const { return m_dt; }

  // Years 100-9999; an impossible date makes the value invalid and returns 1.
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  DateTimeStatus GetStatus() const { return m_status; }

  bool GetAsSystemTime(SYSTEMTIME& st) const;
  bool GetAsUDATE(SYSTEMTIME& st) const { return GetAsSystemTime(st); }
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;  // 1 = 1 January

  // strftime conversions. Without a format the text has the Chinese
  // locale's short form "2024/3/5 14:07:09": the date alone at midnight, the
  // time alone on day 0 (VAR_DATEVALUEONLY / VAR_TIMEVALUEONLY choose).
  CString Format(LPCSTR pFormat) const;
  CString Format(DWORD dwFlags = 0, LCID lcid = 0) const;
  // Reads "YYYY-MM-DD", "YYYY/MM/DD", either with " HH:MM[:SS]", or a time
  // alone; FALSE and an invalid value for anything else.
  bool ParseDateTime(LPCSTR lpszDate, DWORD dwFlags = 0, LCID lcid = 0);

  DATE m_dt;
  DateTimeStatus m_status;

 private:
  double Linear() const;  // a number that orders dates before 1899 correctly
};

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif
