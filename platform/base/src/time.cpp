// Clocks, SYSTEMTIME, FILETIME (100 ns since 1601-01-01 UTC) and OLE dates
// (days since 1899-12-30).
#include <time.h>
#include <cmath>
#include "platform/winbase.h"

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. The rest works in eras of 400 years, each 146097 days long. For
  // 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int64_t)doe - 719468;
}
// The inverse of DaysFromCivil, through the same March-based eras. Day 0 gives era 4, doe 135080,
// yoe 369 and doy 306, then month index 10, which is January, so the year goes up by one to 1970.
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = (int64_t)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = (int)(yy + (*m <= 2));
}
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned DaysInMonth(int y, unsigned m) {
  static const unsigned dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : dim[m - 1];
}
WORD DayOfWeek(int64_t daysSince1970) {  // 1970-01-01 was a Thursday
  // Adding 4 makes Sunday 0 and Thursday 4. In C++ the remainder of a negative number is negative,
  // hence the correction: day -5 gives -1, which becomes 6, a Saturday.
  int64_t w = (daysSince1970 + 4) % 7;
  return (WORD)(w < 0 ? w + 7 : w);
}

const int64_t kTicksPerSecond = 10000000;
const int64_t kTicksPerDay = kTicksPerSecond * 86400;
const int64_t kDays1601To1970 = 134774;
const int64_t kEpochTicks = kDays1601To1970 * kTicksPerDay;  // 116444736000000000

int64_t ToTicks(const FILETIME* ft) { return (int64_t)(((uint64_t)ft->dwHighDateTime << 32) | ft->dwLowDateTime); }
void FromTicks(int64_t t, FILETIME* ft) {
  ft->dwLowDateTime = (DWORD)((uint64_t)t & 0xFFFFFFFF);
  ft->dwHighDateTime = (DWORD)((uint64_t)t >> 32);
}

// The month is checked before DaysInMonth uses it as an array index, so that order must stay.
// wDayOfWeek is not looked at.
bool ValidSystemTime(const SYSTEMTIME* st, int minYear, int maxYear) {
  return st->wYear >= minYear && st->wYear <= maxYear && st->wMonth >= 1 && st->wMonth <= 12 && st->wDay >= 1 &&
         st->wDay <= DaysInMonth(st->wYear, st->wMonth) && st->wHour < 24 && st->wMinute < 60 && st->wSecond < 60 &&
         st->wMilliseconds < 1000;
}

void FillFromUnix(const struct tm& tm, long ms, SYSTEMTIME* st) {
  st->wYear = (WORD)(tm.tm_year + 1900);
  st->wMonth = (WORD)(tm.tm_mon + 1);
  st->wDayOfWeek = (WORD)tm.tm_wday;
  st->wDay = (WORD)tm.tm_mday;
  st->wHour = (WORD)tm.tm_hour;
  st->wMinute = (WORD)tm.tm_min;
  st->wSecond = (WORD)tm.tm_sec;
  st->wMilliseconds = (WORD)ms;
}

int64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// The offset of local time from UTC, in seconds, at a moment in UTC.
long LocalOffsetAt(time_t t) {
  struct tm tm;
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}
// Rounds towards minus infinity, where plain division rounds towards zero. One tick before 1970
// must belong to second -1, not second 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// Truncation to 32 bits makes this wrap to zero about every 49.7 days, so intervals should be
// taken by unsigned subtraction. It shares its clock with GetTickCount64 and timeGetTime, and
// setting the wall clock doesn't move it.
DWORD GetTickCount() { return (DWORD)(uint64_t)MonotonicMs(); }
ULONGLONG GetTickCount64() { return (ULONGLONG)MonotonicMs(); }
DWORD timeGetTime() { return (DWORD)(uint64_t)MonotonicMs(); }
// Nothing is changed; success is reported so that callers carry on.
UINT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
UINT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* c) {
  if (!c) return FALSE;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The counter is in nanoseconds and must agree with the fixed frequency that
  // QueryPerformanceFrequency returns.
  c->QuadPart = (LONGLONG)ts.tv_sec * 1000000000LL + ts.tv_nsec;
  return TRUE;
}
BOOL QueryPerformanceFrequency(LARGE_INTEGER* f) {
  if (!f) return FALSE;
  f->QuadPart = 1000000000LL;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  FillFromUnix(tm, ts.tv_nsec / 1000000, st);
}
void GetSystemTime(LPSYSTEMTIME st) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  gmtime_r(&ts.tv_sec, &tm);
  FillFromUnix(tm, ts.tv_nsec / 1000000, st);
}
BOOL SetLocalTime(const SYSTEMTIME*) {
  // Setting the clock is refused whatever the arguments, here and in SetSystemTime.
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
BOOL SetSystemTime(const SYSTEMTIME*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}
void GetSystemTimeAsFileTime(LPFILETIME ft) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  FromTicks(kEpochTicks + (int64_t)ts.tv_sec * kTicksPerSecond + ts.tv_nsec / 100, ft);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  // The year limit keeps the tick count within a positive 64-bit number, so FileTimeToSystemTime
  // can read back whatever is produced here.
  if (!st || !ft || !ValidSystemTime(st, 1601, 30827)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDays1601To1970;
  int64_t t = days * kTicksPerDay + ((int64_t)st->wHour * 3600 + st->wMinute * 60 + st->wSecond) * kTicksPerSecond +
              (int64_t)st->wMilliseconds * 10000;
  FromTicks(t, ft);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  // With the top bit refused, the tick count is never negative, so plain division and remainder
  // split it into days and time of day. Fractions of a millisecond are dropped further down.
  if (!ft || !st || (ft->dwHighDateTime & 0x80000000)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t t = ToTicks(ft);
  int64_t days = t / kTicksPerDay;
  int64_t rest = t % kTicksPerDay;
  int y;
  unsigned m, d;
  CivilFromDays(days - kDays1601To1970, &y, &m, &d);
  st->wYear = (WORD)y;
  st->wMonth = (WORD)m;
  st->wDay = (WORD)d;
  st->wDayOfWeek = DayOfWeek(days - kDays1601To1970);
  int64_t secs = rest / kTicksPerSecond;
  st->wHour = (WORD)(secs / 3600);
  st->wMinute = (WORD)(secs / 60 % 60);
  st->wSecond = (WORD)(secs % 60);
  st->wMilliseconds = (WORD)(rest % kTicksPerSecond / 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  if (!ft || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t t = ToTicks(ft);
  // The offset is looked up for the moment being converted, not for now, so a summer time gets
  // summer's offset even when converted in winter.
  time_t unixSecs = (time_t)FloorDiv(t - kEpochTicks, kTicksPerSecond);
  FromTicks(t + (int64_t)LocalOffsetAt(unixSecs) * kTicksPerSecond, local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME ft) {
  if (!ft || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t t = ToTicks(local);
  time_t guess = (time_t)FloorDiv(t - kEpochTicks, kTicksPerSecond);
  // Two rounds find the offset in force at the resulting moment.
  long off = LocalOffsetAt(guess);
  off = LocalOffsetAt(guess - off);
  FromTicks(t - (int64_t)off * kTicksPerSecond, ft);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  uint64_t x = ((uint64_t)a->dwHighDateTime << 32) | a->dwLowDateTime;
  uint64_t y = ((uint64_t)b->dwHighDateTime << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL FileTimeToDosDateTime(const FILETIME* ft, LPWORD date, LPWORD time) {
  SYSTEMTIME st;
  // The packed year has 7 bits counted from 1980, which ends at 2107. A null ft is already
  // rejected by FileTimeToSystemTime.
  if (!FileTimeToSystemTime(ft, &st) || st.wYear < 1980 || st.wYear > 2107) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (date) *date = (WORD)(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  // Seconds are stored halved to fit 5 bits, so 59 is stored as 29 and reads back as 58.
  if (time) *time = (WORD)((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}
BOOL DosDateTimeToFileTime(WORD date, WORD time, LPFILETIME ft) {
  SYSTEMTIME st = {};
  st.wYear = (WORD)(1980 + (date >> 9));
  st.wMonth = (WORD)((date >> 5) & 15);
  st.wDay = (WORD)(date & 31);
  st.wHour = (WORD)(time >> 11);
  st.wMinute = (WORD)((time >> 5) & 63);
  st.wSecond = (WORD)((time & 31) * 2);
  // The bit fields can hold impossible values, such as month 0 or second 60. They are not checked
  // here, because SystemTimeToFileTime rejects them.
  return SystemTimeToFileTime(&st, ft);
}

namespace {
const int64_t kDays1899To1970 = 25569;     // 1899-12-30 to 1970-01-01
const double kMinDate = -657434.0;         // 0100-01-01
const double kMaxDate = 2958465.99999999;  // 9999-12-31 23:59:59
}  // namespace

INT SystemTimeToVariantTime(LPSYSTEMTIME st, DOUBLE* pvtime) {
  if (!st || !pvtime) return FALSE;
  SYSTEMTIME s = *st;
  // Milliseconds are cleared in the copy, so an out-of-range value there doesn't fail the check.
  // They play no part in the result.
  s.wMilliseconds = 0;
  if (!ValidSystemTime(&s, 100, 9999)) return FALSE;
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDays1899To1970;
  double frac = (st->wHour * 3600.0 + st->wMinute * 60.0 + st->wSecond) / 86400.0;
  // Before 1899-12-30 the whole part counts backwards but the time of day
  // still counts forwards: 06:00 on 1899-12-29 is -1.25.
  *pvtime = days >= 0 ? (double)days + frac : (double)days - frac;
  return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME st) {
  // Written as a negated range test so that NaN fails it too; both comparisons are false for NaN.
  if (!st || !(vtime >= kMinDate && vtime <= kMaxDate)) return FALSE;
  double whole = std::trunc(vtime);
  // The fraction is taken without its sign, because the time of day counts forwards on negative
  // dates as well: -1.25 gives day -1 and 0.25, which is 06:00.
  double frac = std::fabs(vtime - whole);
  int64_t days = (int64_t)whole;
  int64_t secs = (int64_t)std::llround(frac * 86400.0);
  // Rounding to whole seconds can reach a full day, which would otherwise come out as hour 24.
  if (secs >= 86400) {
    secs -= 86400;
    ++days;  // the time of day always counts forwards, so the next day
  }
  int64_t unixDays = days - kDays1899To1970;
  int y;
  unsigned m, d;
  CivilFromDays(unixDays, &y, &m, &d);
  // The carry above can leave the range: kMaxDate itself rounds up to the first day of year 10000
  // and is refused here.
  if (y < 100 || y > 9999) return FALSE;
  st->wYear = (WORD)y;
  st->wMonth = (WORD)m;
  st->wDay = (WORD)d;
  st->wDayOfWeek = DayOfWeek(unixDays);
  st->wHour = (WORD)(secs / 3600);
  st->wMinute = (WORD)(secs / 60 % 60);
  st->wSecond = (WORD)(secs % 60);
  st->wMilliseconds = 0;
  return TRUE;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tz) {
  if (!tz) return TIME_ZONE_ID_INVALID;
  // Names and change-over dates are not filled in and stay zero.
  memset(tz, 0, sizeof *tz);
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  tzset();
  // The sign is reversed: tm_gmtoff is positive east of UTC, while Bias is what must be added to
  // local time to get UTC. UTC+8 gives -480 minutes.
  tz->Bias = (LONG)(-tm.tm_gmtoff / 60);
  if (tm.tm_isdst > 0) {
    // tm_gmtoff already includes the summer shift, so Bias does too and DaylightBias has nothing
    // to add. StandardBias puts the hour back for standard time.
    tz->DaylightBias = 0;
    tz->StandardBias = 60;
    return TIME_ZONE_ID_DAYLIGHT;
  }
  return TIME_ZONE_ID_UNKNOWN;
}
