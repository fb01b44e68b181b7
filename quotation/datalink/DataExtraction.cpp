/*
 * Merges runs of consecutive stored bars into bars of a longer period. Extract may first adjust
 * daily prices in the caller's array, then walks it with a cursor: GroupSize tells how many
 * records the next bar takes, MergeRecords folds them into one, and the cursor moves on by that
 * number. Day requests are grouped by calendar week, calendar month or plain count, minute
 * requests by trading-minute index within one trading day. The group functions need at least one
 * record and return at least 1, which is what lets the loop end.
 */
#include "quotation/datalink/DataExtraction.h"

#include <algorithm>
#include <cstring>

#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"

namespace store {

namespace {

constexpr int MinutesPerDay = 1440;
constexpr int MorningOpen = 9 * 60 + 30;
constexpr int MorningClose = 11 * 60 + 30;
constexpr int AfternoonOpen = 13 * 60;
constexpr int AfternoonClose = 15 * 60;
constexpr int AfternoonBias = 659;  // 13:00 is trading minute 121
constexpr int FiveMinuteUnit = 5;

// Buffer 1 has an array of its own; 0 and 2 share the other, so an extraction into either of them
// replaces the result of both.
std::vector<StockDay>& ResultArray(int buffer) {
  static std::vector<StockDay> first, second;
  return buffer == 1 ? second : first;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // MonthGroup passes the month of a record unchecked, so a month outside 1 to 12 gets 31 here
  // instead of an index outside the table.
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int32_t date) {
  int year = date / 10000, month = date / 100 % 100, day = date % 100;
  return year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Days since 1970-01-01 of a civil date.
int64_t DayNumber(int32_t date) {
  int64_t y = date / 10000, m = date / 100 % 100, d = date % 100;
  // The year is counted from March, which puts the leap day at its end; January and February
  // belong to the year before. 19700101 gives y = 1969, doy = 306 and the result 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Sunday 0 ... Saturday 6.
int Weekday(int32_t date) {
  int64_t n = DayNumber(date);
  // Day 0 was a Thursday, and 11 % 7 = 4. For dates before 1970 n % 7 can be as low as -6, and
  // adding 11 keeps the sum positive.
  return static_cast<int>(((n % 7) + 11) % 7);
}

// Minute dates are unsigned: from 2012 on they lie above the int32 range.
uint32_t MinuteDateOf(int32_t stored) { return static_cast<uint32_t>(stored); }
int ClockOf(int32_t minuteDate) { return static_cast<int>(MinuteDateOf(minuteDate) % 10000); }

int WeekGroup(const StockDay* records, int count) {
  const int32_t first = records[0].date;
  if (!IsValidDate(first)) return 1;
  const int weekday = Weekday(first);
  // Days left until the week's Sunday: a Wednesday (3) allows 4 more days, a Sunday none.
  const int64_t allowed = weekday == 0 ? 0 : WeekDays - weekday;
  int n = 1;
  while (n < count && n < WeekDays) {
    const int32_t date = records[n].date;
    if (!IsValidDate(date)) break;
    const int64_t days = DayNumber(date) - DayNumber(first);
    // A repeated date is 0 days away and joins the week; a date before the first one ends it.
    if (days < 0 || days > allowed) break;
    ++n;
  }
  return n;
}

int MonthGroup(const StockDay* records, int count) {
  const int32_t first = records[0].date;
  const int month = first / 100 % 100;
  // The loop compares months only, so the length of the month caps how many records one bar can
  // take.
  const int limit = DaysInMonth(first / 10000, month);
  int n = 1;
  while (n < count && n < limit && records[n].date / 100 % 100 == month) ++n;
  return n;
}

// The trading day of a minute record as a day number.
int64_t TradingDayOf(const CodeInfo& code, int32_t minuteDate) {
  const uint32_t date = MinuteDateOf(minuteDate);
  // A minute date is the years since 1990, then MMDDHHMM: 2201040930 gives 22 + 1990 = 2012 and
  // 0104, so 20120104.
  const int32_t calendar = static_cast<int32_t>((date / 100000000 + 1990) * 10000 + date / 10000 % 10000);
  const int clock = ClockOf(minuteDate);
  return DayNumber(calendar) + IsEveningBeforeTradingDay(GetKindInfo(code.type), clock / 100 * 60 + clock % 100);
}

int MinuteGroup(const StockDay* records, int count, const ExtractionRequest& request) {
  const int unit =
      request.periodType == PeriodType::FiveMinutes ? request.periodCount * FiveMinuteUnit : request.periodCount;
  if (unit <= 0) return 1;
  const int firstIndex = TradingMinuteIndex(request.code, ClockOf(records[0].date));
  if (firstIndex < 0) return 1;
  // Rounds up to a multiple of the unit. With unit 5, indexes 1 to 5 end at 5 and 6 ends at 10,
  // while index 0 ends at 0 and so stays alone.
  const int barEnd = (firstIndex + unit - 1) / unit * unit;
  // a bar of a night session runs over midnight into the trading day's date
  const int64_t day = TradingDayOf(request.code, records[0].date);
  int n = 1, previous = firstIndex;
  while (n < count) {
    if (TradingDayOf(request.code, records[n].date) != day) break;
    // A time outside trading gives -1, which is below previous and so ends the bar; a repeated
    // minute has an equal index and joins.
    const int index = TradingMinuteIndex(request.code, ClockOf(records[n].date));
    // a record earlier in the trading day (out of order) never joins the bar
    if (index < previous || index > barEnd) break;
    previous = index;
    ++n;
  }
  return n;
}

}  // namespace

int TradingMinuteIndex(const CodeInfo& code, int hhmm) {
  const int minute = hhmm / 100 * 60 + hhmm % 100;
  const KindRecord* kind = GetKindInfo(code.type);
  // A first section that is negative or 0 to 0 counts as not set, and the fixed hours below apply.
  const bool hasSections =
      kind && kind->sections[0] >= 0 && kind->sections[1] >= 0 && !(kind->sections[0] == 0 && kind->sections[1] == 0);
  if (hasSections) {
    int before = 0;
    for (int i = 0; i < SectionCount; ++i) {
      const int start = kind->sections[2 * i], end = kind->sections[2 * i + 1];
      if (start < 0 || end < 0) break;
      // A start later than the end means that the section runs over midnight.
      const bool inside = start <= end ? (minute >= start && minute <= end) : (minute >= start || minute <= end);
      // The remainder is brought back into 0 to 1439: in a section from 21:00 (1260), 01:00 is 60
      // - 1260 = -1200, which becomes 240.
      if (inside) return before + ((minute - start) % MinutesPerDay + MinutesPerDay) % MinutesPerDay;
      // Only the length of the section is added, so the opening minute of the next section has the
      // same index as the closing minute of this one.
      before += ((end - start) % MinutesPerDay + MinutesPerDay) % MinutesPerDay;
    }
    return -1;
  }
  if (minute >= MorningOpen && minute <= MorningClose) return minute - MorningOpen;
  // 11:30 has index 120 and 15:00 gets 900 - 659 = 241, so the lunch break uses up no indexes.
  if (minute >= AfternoonOpen && minute <= AfternoonClose) return minute - AfternoonBias;
  return -1;
}

StockDay MergeRecords(const StockDay* records, int count) {
  // A single record passes through whole, with its flags and spare; a merged one starts with these
  // cleared. The open price stays that of the first record.
  if (count == 1) return records[0];
  StockDay merged = records[0];
  merged.flags = 0;
  merged.spare = 0;
  merged.flagValue = 0;
  merged.amount = 0;
  merged.volume = 0;
  for (int i = 0; i < count; ++i) {
    const StockDay& r = records[i];
    merged.high = std::max(merged.high, r.high);
    merged.low = std::min(merged.low, r.low);
    // sums of values from files wrap as the stored 32-bit fields do
    merged.amount = static_cast<int32_t>(static_cast<uint32_t>(merged.amount) + static_cast<uint32_t>(r.amount));
    merged.volume += r.volume;
    const bool carries = (r.flags & StockDayValueFlag) != 0;
    // Flags and flag value are taken together from one record, and the first value that isn't 0
    // wins: carried values 0, 5, 7 give 5.
    if (carries && (i == 0 || merged.flagValue == 0)) {
      merged.flags = r.flags;
      merged.flagValue = r.flagValue;
    }
  }
  const StockDay& lastRecord = records[count - 1];
  merged.date = lastRecord.date;
  merged.close = lastRecord.close;
  merged.value = lastRecord.value;
  return merged;
}

int CDataExtraction::GroupSize(const StockDay* records, int count, const ExtractionRequest& request) const {
  if (request.periodType == PeriodType::Days) {
    if (request.periodCount == MonthDays) return MonthGroup(records, count);
    if (request.periodCount == WeekDays) return WeekGroup(records, count);
    // The lower bound of 1 keeps the cursor moving when the requested count is zero or negative.
    return std::max(1, std::min<int>(request.periodCount, count));
  }
  if (request.periodType == PeriodType::FiveMinutes || request.periodType == PeriodType::Minutes)
    return MinuteGroup(records, count, request);
  return 1;
}

const std::vector<StockDay>* CDataExtraction::Extract(StockDay* records, int count, const ExtractionRequest* request,
                                                      int buffer, int exRightsMode) {
  if (!records || !request || buffer < 0 || buffer > 2 || count < 0) return nullptr;
  // The adjustment runs before grouping, so that high and low of a merged bar compare prices on
  // one basis. It is written back into the caller's records, which stay adjusted after the call.
  if (exRightsMode != 0 && request->periodType == PeriodType::Days && count > 0) {
    std::vector<ExRightsPriceRecord> prices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      ExRightsPriceRecord& p = prices[static_cast<size_t>(i)];
      p = ExRightsPriceRecord{};
      p.date = static_cast<uint32_t>(records[i].date);
      p.open = records[i].open;
      p.high = records[i].high;
      p.low = records[i].low;
      p.close = records[i].close;
      p.volume = static_cast<int32_t>(records[i].volume);
    }
    // On a negative result the records keep their stored prices and extraction goes on.
    if (ApplyExRights(prices.data(), count, &request->code, exRightsMode) >= 0) {
      for (int i = 0; i < count; ++i) {
        const ExRightsPriceRecord& p = prices[static_cast<size_t>(i)];
        records[i].open = p.open;
        records[i].high = p.high;
        records[i].low = p.low;
        records[i].close = p.close;
        records[i].volume = static_cast<uint32_t>(p.volume);
      }
    }
  }
  std::vector<StockDay>& result = ResultArray(buffer);
  // The records are copied unmerged. This comes before the test for seconds, so a seconds request
  // with a count of 1 gets its records too.
  if (request->periodCount == 1 || ServerOptions::Test(SavedPeriodsOption)) {
    result.assign(records, records + count);
    return &result;
  }
  if (request->periodType == PeriodType::Seconds) return nullptr;
  result.clear();
  result.reserve(static_cast<size_t>(count));
  consumed_ = 0;
  last_ = count > 0 ? records + count - 1 : nullptr;
  while (consumed_ < count) {
    const int group = GroupSize(records + consumed_, count - consumed_, *request);
    result.push_back(MergeRecords(records + consumed_, group));
    consumed_ += group;
  }
  return &result;
}

CDataExtraction& GetDataExtraction() {
  static CDataExtraction instance;
  return instance;
}

}  // namespace store
