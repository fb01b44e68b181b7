/*
 * Implements two date types and their spans: one counts whole seconds since 1970, the other is an
 * OLE date, a count of days with the time as a fraction. Both convert from DOS dates, system times
 * and file times, and both format through strftime by way of a struct tm in local time or as
 * stored. The OLE types also carry a status of valid, invalid or null that arithmetic passes on.
 * Bad input makes the first type throw, while the second becomes invalid.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "mfc/core/except.h"
#include "mfc/core/time.h"

namespace {

// Seconds between 1601-01-01 (file times) and 1970-01-01.
const long long kFileTimeEpochDiff = 11644473600LL;

CString FormatTm(const struct tm& t, LPCSTR pszFormat) {
  if (!pszFormat || !*pszFormat) return CString();
  std::string buf(256, '\0');
  // strftime returns 0 both when the buffer is too small and when the result is empty, so the
  // buffer grows fourfold from 256 until there is output. At 262144 bytes, on the sixth try, a 0
  // is taken as an empty result.
  for (int tries = 0; tries < 8; ++tries) {
    size_t n = strftime(&buf[0], buf.size(), pszFormat, &t);
    if (n > 0 || buf.size() > 64 * 1024) return CString(buf.data(), (int)n);
    buf.resize(buf.size() * 4);
  }
  return CString();
}

// 2000 is a leap year and 1900 is not.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : days[m - 1];
}

// Spans %D %H %M %S %% over a signed number of seconds.
CString FormatSpan(long long total, LPCSTR pFormat) {
  CString out;
  if (!pFormat) return out;
  // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second, so "%D %H:%M:%S" gives "1 01:01:01".
  // Division drops towards zero, so in a negative span each part that isn't zero has a minus sign.
  long long days = total / 86400;
  int hours = (int)(total / 3600 % 24);
  int mins = (int)(total / 60 % 60);
  int secs = (int)(total % 60);
  for (const char* p = pFormat; *p; ++p) {
    // A '%' at the very end is copied as it is. Other characters are copied whole, so that the
    // second byte of a GBK character isn't examined alone; the loop adds the last step itself,
    // hence l - 1.
    if (*p != '%' || !p[1]) {
      size_t l = platform::GbkCharLen(p);
      out.Append(p, (int)l);
      p += l - 1;
      continue;
    }
    switch (*++p) {
      case '%':
        out += '%';
        break;
      case 'D':
        out.AppendFormat("%lld", days);
        break;
      case 'H':
        out.AppendFormat("%02d", hours);
        break;
      case 'M':
        out.AppendFormat("%02d", mins);
        break;
      case 'S':
        out.AppendFormat("%02d", secs);
        break;
      // Unknown codes are kept with their '%'.
      default:
        out += '%';
        out += *p;
    }
  }
  return out;
}

void TmFromSystemTime(const SYSTEMTIME& st, struct tm& t) {
  memset(&t, 0, sizeof(t));
  t.tm_year = st.wYear - 1900;
  t.tm_mon = st.wMonth - 1;
  t.tm_mday = st.wDay;
  t.tm_hour = st.wHour;
  t.tm_min = st.wMinute;
  t.tm_sec = st.wSecond;
  t.tm_wday = st.wDayOfWeek;
  // tm_yday counts from 0: 1 March 2024 gives 0 + 31 + 29 = 60. The fields are filled by hand
  // because OLE dates reach back to the year 100, beyond what mktime can be relied on to accept.
  int yday = st.wDay - 1;
  for (int m = 1; m < st.wMonth && m <= 12; ++m) yday += DaysInMonth(st.wYear, m);
  t.tm_yday = yday;
  // -1 says that it isn't known whether daylight saving time applies.
  t.tm_isdst = -1;
}

}  // namespace

// ---------------------------------------------------------------- CTimeSpan

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * ((__time64_t)nMins + 60 * ((__time64_t)nHours + 24 * (__time64_t)lDays))) {}

CString CTimeSpan::Format(LPCSTR pszFormat) const { return FormatSpan(m_timeSpan, pszFormat); }

// ---------------------------------------------------------------- CTime

CTime WINAPI CTime::GetCurrentTime() { return CTime((__time64_t)::time(nullptr)); }

BOOL WINAPI CTime::IsValidFILETIME(const FILETIME& ft) {
  ULONGLONG v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  // File times count steps of 100 nanoseconds from 1601, so the limit is the start of 1970;
  // earlier values are rejected.
  return v >= (ULONGLONG)kFileTimeEpochDiff * 10000000ULL;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  // The day is checked against 31, not against the month. mktime carries the excess over, so 31
  // April becomes 1 May.
  if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMin < 0 ||
      nMin > 59 || nSec < 0 || nSec > 59)
    AfxThrowInvalidArgException();
  struct tm t;
  memset(&t, 0, sizeof(t));
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  time_t v = mktime(&t);
  // -1 is mktime's error value but also the last second before 1970 in UTC. Depending on the time
  // zone that second falls in 1969 or 1970, so in those years it is accepted as a time.
  if (v == (time_t)-1 && !(nYear == 1969 || nYear == 1970)) AfxThrowInvalidArgException();
  m_time = v;
}

// The date word packs years since 1980, month and day in 7, 4 and 5 bits: 0x5821 is 2024-01-01.
// The time word packs hour, minute and seconds in 5, 6 and 5 bits, with seconds in steps of two:
// 0x644E is 12:34:28.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
            (wDosTime & 0x1F) * 2, nDST) {}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

CTime::CTime(const FILETIME& ft, int nDST) {
  ULONGLONG v = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  // Whole seconds since 1601 are shifted to 1970. The subtraction is signed, so earlier file times
  // give a negative value. No time zone is applied because both counts are in UTC.
  m_time = (__time64_t)(v / 10000000ULL) - kFileTimeEpochDiff;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  time_t t = (time_t)m_time;
  return gmtime_r(&t, ptm);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  time_t t = (time_t)m_time;
  return localtime_r(&t, ptm);
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetLocalTm(&t)) return false;
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
  return true;
}

// Each getter converts the stored time to local time again and returns 0 if that fails. The
// expression refers to the local variable t.
#define CTIME_FIELD(name, expr)    \
  int CTime::name() const {        \
    struct tm t;                   \
    if (!GetLocalTm(&t)) return 0; \
    return expr;                   \
  }
CTIME_FIELD(GetYear, t.tm_year + 1900)
CTIME_FIELD(GetMonth, t.tm_mon + 1)
CTIME_FIELD(GetDay, t.tm_mday)
CTIME_FIELD(GetHour, t.tm_hour)
CTIME_FIELD(GetMinute, t.tm_min)
CTIME_FIELD(GetSecond, t.tm_sec)
CTIME_FIELD(GetDayOfWeek, t.tm_wday + 1)
#undef CTIME_FIELD

CString CTime::Format(LPCSTR pszFormat) const {
  struct tm t;
  if (!GetLocalTm(&t)) return CString();
  return FormatTm(t, pszFormat);
}

CString CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm t;
  if (!GetGmtTm(&t)) return CString();
  return FormatTm(t, pszFormat);
}

// ---------------------------------------------------------------- COleDateTimeSpan

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) {
  // The span is a number of days: 1 day and 12 hours are stored as 1.5. Parts aren't limited, so
  // 36 hours give the same value.
  m_span = lDays + ((double)nHours + ((double)nMins + (double)nSecs / 60.0) / 60.0) / 24.0;
  m_status = valid;
}

// Rounding comes before the split into parts. A third of a day or an hour has no exact binary
// fraction, and cutting the product off could turn 1:00:00 into 0:59:59.
static long long SpanSeconds(double span) { return llround(span * 86400.0); }

LONG COleDateTimeSpan::GetDays() const { return (LONG)(SpanSeconds(m_span) / 86400); }
LONG COleDateTimeSpan::GetHours() const { return (LONG)(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return (LONG)(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return (LONG)(SpanSeconds(m_span) % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& s) const {
  COleDateTimeSpan r(m_span + s.m_span);
  // Null outranks invalid: if either side is null the result is null.
  if (m_status != valid || s.m_status != valid) r.m_status = (m_status == null || s.m_status == null) ? null : invalid;
  return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& s) const {
  COleDateTimeSpan r(m_span - s.m_span);
  if (m_status != valid || s.m_status != valid) r.m_status = (m_status == null || s.m_status == null) ? null : invalid;
  return r;
}

CString COleDateTimeSpan::Format(LPCSTR pFormat) const {
  if (m_status != valid) return CString();
  return FormatSpan(SpanSeconds(m_span), pFormat);
}

// ---------------------------------------------------------------- COleDateTime

namespace {

// Dates before 1899-12-30 keep the time of day as a positive fraction
// (-1.25 is 1899-12-29 06:00), so arithmetic goes through a linear number.
double LinearFromDate(DATE dt) {
  if (dt >= 0) return dt;
  // For -1.25 the day is -1 and the rest is -0.25, which gives -0.75 on the linear scale.
  // DateFromLinear takes -0.75 back to day -1 plus 0.25, that is -1.25.
  double day = ceil(dt);
  return day - (dt - day);
}

DATE DateFromLinear(double lin) {
  if (lin >= 0) return lin;
  double day = floor(lin);
  return day - (lin - day);
}

// Valid OLE dates: 0100-01-01 to 9999-12-31 23:59:59.
const double kMinDate = -657434.0;
// The fraction stands for about 86399.1 seconds, so 23:59:59 on the last day is still within
// range.
const double kMaxDate = 2958465.99999;

}  // namespace

double COleDateTime::Linear() const { return LinearFromDate(m_dt); }

COleDateTime WINAPI COleDateTime::GetCurrentTime() { return COleDateTime((__time64_t)::time(nullptr)); }

COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime) {
  // Fields out of range are caught by SetDateTime and make the value invalid, with no exception as
  // in CTime.
  SetDateTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
              (wDosTime & 0x1F) * 2);
}

COleDateTime& COleDateTime::operator=(__time64_t timeSrc) {
  struct tm t;
  time_t v = (time_t)timeSrc;
  if (!localtime_r(&v, &t)) {
    m_dt = 0;
    m_status = invalid;
    return *this;
  }
  SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return *this;
}

COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st) {
  SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return *this;
}

COleDateTime& COleDateTime::operator=(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  // File times are in UTC and this type holds local time, so the conversion comes first.
  // Milliseconds are lost, since SetDateTime takes whole seconds.
  if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st)) {
    *this = st;
  } else {
    m_dt = 0;
    m_status = invalid;
  }
  return *this;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  // The order matters: the month is checked before DaysInMonth uses it as an index. Failures store
  // 0 with the status invalid and return 1; 0 means success.
  if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) ||
      nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  // The third field is the day of the week, which is why the day of the month comes fourth.
  SYSTEMTIME st = {(WORD)nYear, (WORD)nMonth, 0, (WORD)nDay, (WORD)nHour, (WORD)nMin, (WORD)nSec, 0};
  double v = 0;
  if (!SystemTimeToVariantTime(&st, &v)) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  m_dt = v;
  m_status = valid;
  return 0;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  if (m_status != valid || m_dt < kMinDate || m_dt > kMaxDate) return false;
  return VariantTimeToSystemTime(m_dt, &st) != 0;
}

// -1 marks a null, invalid or out-of-range date, unlike the 0 of the CTime getters. The weekday
// runs from 1 for Sunday.
#define OLEDATE_FIELD(name, expr)        \
  int COleDateTime::name() const {       \
    SYSTEMTIME st;                       \
    if (!GetAsSystemTime(st)) return -1; \
    return expr;                         \
  }
OLEDATE_FIELD(GetYear, st.wYear)
OLEDATE_FIELD(GetMonth, st.wMonth)
OLEDATE_FIELD(GetDay, st.wDay)
OLEDATE_FIELD(GetHour, st.wHour)
OLEDATE_FIELD(GetMinute, st.wMinute)
OLEDATE_FIELD(GetSecond, st.wSecond)
OLEDATE_FIELD(GetDayOfWeek, st.wDayOfWeek + 1)
#undef OLEDATE_FIELD

int COleDateTime::GetDayOfYear() const {
  SYSTEMTIME st;
  if (!GetAsSystemTime(st)) return -1;
  // Counts from 1, so 1 March 2024 is day 61.
  int yday = st.wDay;
  for (int m = 1; m < st.wMonth; ++m) yday += DaysInMonth(st.wYear, m);
  return yday;
}

COleDateTime COleDateTime::operator+(COleDateTimeSpan s) const {
  COleDateTime r;
  if (m_status != valid || s.m_status != COleDateTimeSpan::valid) {
    r.m_status = (m_status == null || s.m_status == COleDateTimeSpan::null) ? null : invalid;
    return r;
  }
  // Adding one day to -1.25 (1899-12-29 06:00) goes from -0.75 to 0.25, which is 1899-12-30 06:00.
  // Adding to the stored number would give -0.25, the right day but reached through a value that
  // counts time the other way. The result is then checked against the valid range.
  r.m_dt = DateFromLinear(Linear() + s.m_span);
  r.m_status = (r.m_dt < kMinDate || r.m_dt > kMaxDate) ? invalid : valid;
  return r;
}

COleDateTime COleDateTime::operator-(COleDateTimeSpan s) const { return *this + COleDateTimeSpan(-s.m_span); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& d) const {
  // From -1.25 to 0.25 is one day, 0.25 - (-0.75); subtracting the stored numbers would give 1.5.
  COleDateTimeSpan r(Linear() - d.Linear());
  if (m_status != valid || d.m_status != valid)
    r.m_status = (m_status == null || d.m_status == null) ? COleDateTimeSpan::null : COleDateTimeSpan::invalid;
  return r;
}

CString COleDateTime::Format(LPCSTR pFormat) const {
  if (m_status == null) return CString();
  SYSTEMTIME st;
  // A null date formats as an empty string, while an invalid one shows this text.
  if (!GetAsSystemTime(st)) return CString("Invalid DateTime");
  struct tm t;
  TmFromSystemTime(st, t);
  return FormatTm(t, pFormat);
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const {
  if (m_status == null) return CString();
  SYSTEMTIME st;
  if (!GetAsSystemTime(st)) return CString("Invalid DateTime");
  bool hasTime = st.wHour || st.wMinute || st.wSecond;
  // 1899-12-30 is day 0 and stands for no date. So 0.5 shows just "12:00:00", while 0, with
  // neither date nor time, still shows "1899/12/30". The flags can force one part or suppress the
  // other.
  bool hasDate = !(st.wYear == 1899 && st.wMonth == 12 && st.wDay == 30);
  bool showDate = !(dwFlags & VAR_TIMEVALUEONLY) && (hasDate || !hasTime || (dwFlags & VAR_DATEVALUEONLY));
  bool showTime = !(dwFlags & VAR_DATEVALUEONLY) && (hasTime || (dwFlags & VAR_TIMEVALUEONLY));
  CString s;
  if (showDate) s.Format("%d/%d/%d", st.wYear, st.wMonth, st.wDay);
  if (showTime) {
    if (!s.IsEmpty()) s += ' ';
    s.AppendFormat("%d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  }
  return s;
}

bool COleDateTime::ParseDateTime(LPCSTR lpszDate, DWORD dwFlags, LCID lcid) {
  // The defaults are day 0 at midnight, so text with a time alone gives a value below 1.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  bool ok = false;
  if (lpszDate) {
    const char* p = lpszDate;
    while (*p == ' ' || *p == '\t') ++p;
    int a, b, c, n = 0;
    char sep1, sep2;
    // "12:30:45" also fits this pattern with ':' as separator, so the separator test is what sends
    // it on to the time branch. %n isn't counted in the result, which makes five fields a full
    // match.
    if (sscanf(p, "%d%c%d%c%d%n", &a, &sep1, &b, &sep2, &c, &n) == 5 && sep1 == sep2 && (sep1 == '-' || sep1 == '/') &&
        n > 0) {
      y = a;
      mo = b;
      d = c;
      p += n;
      ok = true;
      while (*p == ' ' || *p == '\t') ++p;
    }
    if (*p) {
      n = 0;
      int hh, mm, ss = 0;
      // The long form is tried first; for "7:08" it stops after two numbers and the short form
      // takes over with seconds set to 0.
      if (sscanf(p, "%d:%d:%d%n", &hh, &mm, &ss, &n) == 3 || (ss = 0, sscanf(p, "%d:%d%n", &hh, &mm, &n) == 2)) {
        h = hh;
        mi = mm;
        s = ss;
        p += n;
        while (*p == ' ' || *p == '\t') ++p;
        // Text left after the time makes the whole string fail, even if the date before it was
        // good.
        ok = *p == 0;
      } else {
        ok = false;
      }
    }
  }
  // Ranges haven't been checked so far; SetDateTime rejects values such as 25:00 or 30 February.
  if (!ok || SetDateTime(y, mo, d, h, mi, s) != 0) {
    m_dt = 0;
    m_status = invalid;
    return false;
  }
  return true;
}
