// The leaves of every indicator: the price and volume series of the data
// source, the parts of each bar's date, and the drawing constants.
#include <cstdio>
#include <ctime>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/Handlers.h"

namespace {

DoubleValue* NoValue(DoubleValue* result) {
  result->m_dValue = kNoValue;
  result->m_pAttached = nullptr;
  return result;
}

DoubleValue* Scalar(DoubleValue* result, double value) {
  result->m_dValue = value;
  result->m_pAttached = nullptr;
  return result;
}

// Answers in one of two ways. For a calculation over all bars the source's array is handed to the
// context and the result is kSeriesMarker, which tells the caller to look there; with
// CALC_SINGLE_BAR the result is the number at ctx->index. Without a source, a series or a context
// it is no value.
DoubleValue* Series(DoubleValue* result, CExpression* formula, CalcContext* ctx, WORD id) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  DoubleValue* values = source ? source->GetSeries(id) : nullptr;
  if (!values) return NoValue(result);
  int count = source->GetBarCount();
  if (!ctx) return NoValue(result);
  if (!(ctx->flags & CALC_SINGLE_BAR)) {
    ctx->BorrowSeries(values, count);
    return Scalar(result, kSeriesMarker);
  }
  // An index outside 0 to count - 1 gives no value and does not touch the array.
  if (ctx->index < 0 || ctx->index >= count) return NoValue(result);
  return Scalar(result, values[ctx->index].m_dValue);
}

// The value of a date number for one date function; kNoValue when it has none.
using DatePart = double (*)(double date, int whole);

double DatePartDate(double date, int) { return date; }
double DatePartYear(double, int d) { return d / 10000; }
// A day number ends in mmdd: for one ending in 0315 the division leaves 03 as the last two digits,
// so the month is 3.
double DatePartMonthOfDay(double, int d) { return (d / 100) % 100; }
// A minute number ends in mmddhhmm, so the month sits four digits further left: an ending of
// 03151430 gives 3.
double DatePartMonthOfMinute(double, int d) { return (d / 1000000) % 100; }
double DatePartDay(double, int d) { return d % 100; }
double DatePartHour(double, int d) { return (d / 100) % 100; }
double DatePartMinute(double, int d) { return d % 100; }
// hhmmss: minute dates carry no seconds.
constexpr int kSecondsFactor = 100;
// An ending of 1430 gives 143000.
double DatePartTime(double, int d) { return (d % 10000) * kSecondsFactor; }
// Goes through the calendar time, because the weekday cannot be read from the digits. The result
// counts from 0 for Sunday, and a number that is no valid date gives no value.
double DatePartWeekday(double, int d) {
  long long time = DateNumberToTime(d);
  if (time < 0) return kNoValue;
  time_t calendar = (time_t)time;
  struct tm local;
  localtime_r(&calendar, &local);
  return local.tm_wday;
}

// part(date) when the source's dates are of the kind the function needs
// (dayPart for day dates, minutePart for minute dates), else 0.
DoubleValue* DateSeries(DoubleValue* result, CExpression* formula, CalcContext* ctx, DatePart dayPart,
                        DatePart minutePart) {
  CQVDataSource* source = GetDataSource(ctx, formula);
  DoubleValue* dates = source ? source->GetSeries(SERIES_DATE) : nullptr;
  int count = source ? source->GetBarCount() : 0;
  if (!dates || count <= 0 || !ctx) return NoValue(result);
  DWORD style = source->GetStyle();
  // The minute part is preferred when a source has both style bits. If neither pair fits, part
  // stays null and the function yields 0.
  DatePart part = (minutePart && (style & SOURCE_MINUTE_DATES)) ? minutePart
                  : (dayPart && (style & SOURCE_DAY_DATES))     ? dayPart
                                                                : nullptr;
  auto valueAt = [&](int i) {
    double date = dates[i].m_dValue;
    if (date == kNoValue) return kNoValue;
    return part ? part(date, (int)date) : 0.0;
  };
  if (ctx->flags & CALC_SINGLE_BAR) {
    if (ctx->index < 0 || ctx->index >= count) return NoValue(result);
    return Scalar(result, valueAt(ctx->index));
  }
  ctx->SetResultSeries(count, DoubleValue{kNoValue, nullptr});
  // The context may hold no array after the request, and then there is nowhere to write the bars.
  if (!ctx->series) return NoValue(result);
  for (int i = 0; i < count; i++) ctx->series[i].m_dValue = part ? valueAt(i) : 0.0;
  return Scalar(result, kSeriesMarker);
}

}  // namespace

// Tells three forms of date number apart by length and size, and gives -1 when the parts are out
// of range.
long long DateNumberToTime(int date) {
  char digits[16];
  int length = snprintf(digits, sizeof(digits), "%d", date);
  int year, month, day, hour = 0, minute = 0;
  // More than eight digits: the digits before the last eight count years from 1990. 503151430
  // gives year 1995, month 3, day 15, hour 14 and minute 30.
  if (length > 8) {
    year = date / 100000000 + 1990;
    month = (date % 100000000) / 10000 / 100;
    day = (date % 100000000) / 10000 % 100;
    hour = (date % 10000) / 100;
    minute = date % 100;
  } else if (date / 10000 >= 1900) {
    // A number in the form yyyymmdd; the time of day stays at 0:00.
    year = date / 10000;
    month = (date % 10000) / 100;
    day = date % 100;
  } else {
    // The number is mmddhhmm without a year, so the current local year is used. Its month and day
    // make at most 1231, below the 1900 tested above, which keeps it apart from yyyymmdd. 3151430
    // gives month 3, day 315 - 300 = 15, hour 14 and minute 30.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    year = local.tm_year + 1900;
    month = date / 1000000;
    day = date / 10000 - month * 100;
    hour = (date % 10000) / 100;
    minute = date % 100;
  }
  // The casts let one comparison check both ends: a day of 0 becomes -1, which as unsigned is far
  // above 30.
  if ((unsigned)(day - 1) > 30 || (unsigned)(month - 1) > 11 || (unsigned)hour > 23 || (unsigned)minute > 59) return -1;
  return LocalCalendarTime(year, month, day, hour, minute);
}

long long LocalCalendarTime(int year, int month, int day, int hour, int minute) {
  struct tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // A negative value lets mktime work out whether summer time applies at that moment.
  parts.tm_isdst = -1;
  return (long long)mktime(&parts);
}

// The handlers here only choose a series; Series decides between the whole line and one bar.
FORMULA_HANDLER(OpenFunction) { return Series(result, formula, ctx, SERIES_OPEN); }
FORMULA_HANDLER(HighFunction) { return Series(result, formula, ctx, SERIES_HIGH); }
FORMULA_HANDLER(LowFunction) { return Series(result, formula, ctx, SERIES_LOW); }
FORMULA_HANDLER(CloseFunction) { return Series(result, formula, ctx, SERIES_CLOSE); }
FORMULA_HANDLER(VolumeFunction) { return Series(result, formula, ctx, SERIES_VOLUME); }
FORMULA_HANDLER(AmountFunction) { return Series(result, formula, ctx, SERIES_AMOUNT); }
FORMULA_HANDLER(NetValueFunction) { return Series(result, formula, ctx, SERIES_NET_VALUE); }

// A null minute part means that a source with only minute dates gets 0 from this function.
FORMULA_HANDLER(DateFunction) { return DateSeries(result, formula, ctx, DatePartDate, nullptr); }
FORMULA_HANDLER(YearFunction) { return DateSeries(result, formula, ctx, DatePartYear, nullptr); }
FORMULA_HANDLER(MonthFunction) { return DateSeries(result, formula, ctx, DatePartMonthOfDay, DatePartMonthOfMinute); }
FORMULA_HANDLER(DayFunction) { return DateSeries(result, formula, ctx, DatePartDay, nullptr); }
FORMULA_HANDLER(WeekdayFunction) { return DateSeries(result, formula, ctx, DatePartWeekday, nullptr); }
// These need a time of day, so it is the day part that is null, and a source with only day dates
// gets 0.
FORMULA_HANDLER(HourFunction) { return DateSeries(result, formula, ctx, nullptr, DatePartHour); }
FORMULA_HANDLER(MinuteFunction) { return DateSeries(result, formula, ctx, nullptr, DatePartMinute); }
FORMULA_HANDLER(TimeFunction) { return DateSeries(result, formula, ctx, nullptr, DatePartTime); }

FORMULA_HANDLER(RgbFunction) {
  if (!args || args->Count() < 2) {
    *status = 0;
    return NoValue(result);
  }
  nodElement* red = args->Item(0);
  nodElement* green = args->Item(1);
  nodElement* blue = args->Item(2);
  if (!red || !green || !blue || !formula) return Scalar(result, 0.0);
  // Each colour part is cut to its low byte, so 256 counts as 0 and 300 as 44.
  DWORD b = (DWORD)(int)formula->Calc(blue, ctx) & 0xFF;
  DWORD g = (DWORD)(int)formula->Calc(green, ctx) & 0xFF;
  DWORD r = (DWORD)(int)formula->Calc(red, ctx) & 0xFF;
  // Red takes the lowest byte, as in a COLORREF: 255, 128, 0 gives 255 + 128 * 256 = 33023.
  return Scalar(result, (double)(r | (g << 8) | (b << 16)));
}

namespace {

// The real-time fields of levels 1-3.
DoubleValue* OrderBook(DoubleValue* result, CExpression* formula, FunctionArgs* args, CalcContext* ctx, int* status,
                       int firstField) {
  constexpr int kLevels = 3;
  if (!args || args->Count() == 0) {
    *status = 0;
    return NoValue(result);
  }
  CQVDataSource* source = GetDataSource(ctx, formula);
  nodElement* levelNode = args->Item(0);
  if (!source || !levelNode || !formula) return NoValue(result);
  // The level is calculated through a context of its own, set up from the caller's, so ctx is not
  // the one that receives its result.
  CalcContext levelCtx;
  levelCtx.InitFrom(ctx);
  // The fraction is dropped, so 2.9 asks for level 2.
  int level = (int)formula->Calc(levelNode, &levelCtx);
  if (level < 1 || level > kLevels) return NoValue(result);
  // The fields of the levels follow each other: with firstField 34, levels 1 to 3 read 34, 35 and
  // 36.
  source->GetRealtimeValue(result, firstField + level - 1, 0, nullptr);
  result->m_pAttached = nullptr;
  return result;
}

}  // namespace

// Each of the four handlers owns a run of three field numbers, and together they cover 25 to 36
// without overlap.
FORMULA_HANDLER(AskPriceFunction) { return OrderBook(result, formula, args, ctx, status, 34); }
FORMULA_HANDLER(AskVolumeFunction) { return OrderBook(result, formula, args, ctx, status, 31); }
FORMULA_HANDLER(BidPriceFunction) { return OrderBook(result, formula, args, ctx, status, 28); }
FORMULA_HANDLER(BidVolumeFunction) { return OrderBook(result, formula, args, ctx, status, 25); }
