// Period extraction: weeks to the following Sunday, calendar months,
// N-day groups and minute bars in trading time, with and without the
// kind's trading sections.
#include <gtest/gtest.h>

#include "quotation/datalink/DataExtraction.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/helpers/Periods.h"

using namespace store;

namespace {

// The amount is set to twice the volume, so a test can tell the two sums apart: four records of
// 1000 volume in total must give an amount of 2000. The fields not named here stay zero through
// the empty initializer.
StockDay Bar(int32_t date, int32_t open, int32_t high, int32_t low, int32_t close, uint32_t volume) {
  StockDay day{};
  day.date = date;
  day.open = open;
  day.high = high;
  day.low = low;
  day.close = close;
  day.amount = static_cast<int32_t>(volume * 2);
  day.volume = volume;
  return day;
}

// A null result gives an empty list, so a refused extraction shows up as a failed comparison and
// not as a crash.
std::vector<int32_t> Dates(const std::vector<StockDay>* result) {
  std::vector<int32_t> dates;
  if (result)
    for (const StockDay& d : *result) dates.push_back(d.date);
  return dates;
}

class Extraction : public ::testing::Test {
 protected:
  TestProgramFolder folder;
  // None of the tests adds a market for the default type 0x7101, so a request made with it is
  // grouped without trading sections. A test that wants sections passes the type of a market it
  // has added.
  ExtractionRequest Request(int16_t count, int16_t type, uint16_t codeType = 0x7101) {
    return {MakeCode(codeType, "AU9999"), count, type};
  }
};

TEST_F(Extraction, WeekOfTheTurnOfTheYear) {
  // 30 December 2019 is a Monday and its week runs to Sunday 5 January 2020, so the first four
  // records share a week although the year and the month change between them. 6 January is the
  // next Monday and opens the second bar.
  std::vector<StockDay> days = {Bar(20191230, 10, 15, 9, 12, 100), Bar(20191231, 12, 20, 11, 18, 200),
                                Bar(20200102, 18, 19, 8, 10, 300), Bar(20200103, 10, 11, 10, 11, 400),
                                Bar(20200106, 11, 12, 10, 12, 500)};
  ExtractionRequest week = Request(WeekDays, PeriodType::Days);
  // The tests read a result before they call Extract again, and they do not delete it.
  const std::vector<StockDay>* result = GetDataExtraction().Extract(days.data(), 5, &week, 0, 0);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->size(), 2u);
  // The bar takes the date and close of its last record and the open of its first. The high is the
  // largest of 15, 20, 19 and 11, the low the smallest of 9, 11, 8 and 10, and the volume is 100 +
  // 200 + 300 + 400.
  const StockDay& first = (*result)[0];
  EXPECT_EQ(first.date, 20200103);
  EXPECT_EQ(first.open, 10);
  EXPECT_EQ(first.high, 20);
  EXPECT_EQ(first.low, 8);
  EXPECT_EQ(first.close, 11);
  EXPECT_EQ(first.volume, 1000u);
  EXPECT_EQ(first.amount, 2000);
  EXPECT_EQ((*result)[1].date, 20200106);

  // a Sunday stands alone; an invalid date ends a week
  std::vector<StockDay> sunday = {Bar(20200105, 1, 1, 1, 1, 1), Bar(20200106, 1, 1, 1, 1, 1),
                                  Bar(20200107, 1, 1, 1, 1, 1), Bar(20201399, 1, 1, 1, 1, 1)};
  // 5 January 2020 is itself the Sunday that closes its week. The 6th and 7th fall in the
  // following week and merge under the later date, and month 13 cannot join them.
  result = GetDataExtraction().Extract(sunday.data(), 4, &week, 0, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{20200105, 20200107, 20201399}));
}

TEST_F(Extraction, MonthsAndDayGroups) {
  std::vector<StockDay> days;
  // 23 days of January and 20 of February make the 43 records passed below. Each has volume 1, so
  // the volume of a bar counts the records it took.
  for (int d = 1; d <= 23; ++d) days.push_back(Bar(20240100 + d, d, d + 1, d - 1, d, 1));
  for (int d = 1; d <= 20; ++d) days.push_back(Bar(20240200 + d, d, d + 1, d - 1, d, 1));
  ExtractionRequest month = Request(MonthDays, PeriodType::Days);
  // The fourth argument is 1 here and January still counts all 23 records, so it is no offset into
  // the input.
  const std::vector<StockDay>* result = GetDataExtraction().Extract(days.data(), 43, &month, 1, 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{20240123, 20240220}));
  EXPECT_EQ((*result)[0].volume, 23u);

  ExtractionRequest three = Request(3, PeriodType::Days);
  // Seven records in groups of three give 3 + 3 + 1. The incomplete last group is kept and dated
  // by its single record.
  result = GetDataExtraction().Extract(days.data(), 7, &three, 2, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{20240103, 20240106, 20240107}));
}

TEST_F(Extraction, FifteenMinuteBarsWithoutTradingSections) {
  // MMDDhhmm of 5-minute bars
  std::vector<StockDay> bars = {Bar(1020930, 1, 1, 1, 1, 1), Bar(1020935, 2, 5, 2, 3, 1), Bar(1020940, 3, 4, 1, 3, 1),
                                Bar(1020945, 3, 3, 3, 4, 1), Bar(1020950, 4, 4, 4, 4, 1), Bar(1021130, 5, 5, 5, 5, 1),
                                Bar(1021305, 6, 6, 6, 6, 1), Bar(1031305, 7, 7, 7, 7, 1)};
  // The count is in units of the period type: three five-minute records make one bar of fifteen
  // minutes.
  ExtractionRequest fifteen = Request(3, PeriodType::FiveMinutes);
  const std::vector<StockDay>* result = GetDataExtraction().Extract(bars.data(), 8, &fifteen, 0, 0);
  // 09:30 is a bar of its own; 09:35-09:45 one bar; 09:50 starts the next
  // (minutes 16-30); 11:30 is minute 120, 13:05 minute 126; a new day starts
  // a new bar
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{1020930, 1020945, 1020950, 1021130, 1021305, 1031305}));
  ASSERT_NE(result, nullptr);
  // The second bar joins 09:35, 09:40 and 09:45: it opens with the 2 of the first, reaches 5 as
  // the largest of 5, 4 and 3, and closes with the 4 of the last.
  EXPECT_EQ((*result)[1].open, 2);
  EXPECT_EQ((*result)[1].high, 5);
  EXPECT_EQ((*result)[1].close, 4);
  EXPECT_EQ((*result)[1].volume, 3u);

  // A single record must come out too, although no later record arrives to close its bar.
  std::vector<StockDay> lone = {Bar(1020930, 1, 1, 1, 1, 1)};
  result = GetDataExtraction().Extract(lone.data(), 1, &fifteen, 0, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{1020930}));
  // a time outside trading hours is taken alone
  std::vector<StockDay> evening = {Bar(1022000, 1, 1, 1, 1, 1), Bar(1022005, 1, 1, 1, 1, 1)};
  result = GetDataExtraction().Extract(evening.data(), 2, &fifteen, 0, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{1022000, 1022005}));
}

TEST_F(Extraction, MinuteBarsFollowTheKindsSections) {
  // a night section 21:00-02:30 and a day section 09:00-11:30
  AddMarket(0x6100, 20240102, {MakeCode(0x6101, "AU9999")}, {{1260, 150}, {540, 690}});
  // The time is a number hhmm, and the index counts minutes through the sections in their listed
  // order. The section {1260, 150} ends below its start and so runs over midnight: 180 minutes to
  // 24:00 and 150 after it. Thus 15, which is 00:15, gives 180 + 15 = 195, and 09:00 gives 330. A
  // time in no section gives -1.
  EXPECT_EQ(TradingMinuteIndex(MakeCode(0x6101, "AU9999"), 2100), 0);
  EXPECT_EQ(TradingMinuteIndex(MakeCode(0x6101, "AU9999"), 15), 195);
  EXPECT_EQ(TradingMinuteIndex(MakeCode(0x6101, "AU9999"), 900), 330);
  EXPECT_EQ(TradingMinuteIndex(MakeCode(0x6101, "AU9999"), 1500), -1);
  // 21:05, 21:10 and 21:15 have the indexes 5, 10 and 15 and fill the first bar, minutes 1 to 15.
  // 21:20 has index 20 and belongs to the next. 13:00 lies in neither section and stands alone.
  std::vector<StockDay> bars = {Bar(1022105, 1, 1, 1, 1, 1), Bar(1022110, 2, 2, 2, 2, 1), Bar(1022115, 3, 3, 3, 3, 1),
                                Bar(1022120, 4, 4, 4, 4, 1), Bar(1021300, 5, 5, 5, 5, 1)};
  ExtractionRequest fifteen = Request(15, PeriodType::Minutes, 0x6101);
  const std::vector<StockDay>* result = GetDataExtraction().Extract(bars.data(), 5, &fifteen, 0, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{1022115, 1022120, 1021300}));
}

TEST_F(Extraction, FlagValuesAndUnchangedPeriods) {
  std::vector<StockDay> days = {Bar(20240102, 1, 1, 1, 1, 1), Bar(20240103, 1, 1, 1, 1, 1),
                                Bar(20240104, 1, 1, 1, 1, 1)};
  // The three records differ in what a merge must decide: a spare value in the first, a flagged
  // value in the second, and in the third another flagged value with one more flag bit.
  days[0].spare = 9;
  days[1].flags = StockDayValueFlag;
  days[1].flagValue = 77;
  days[2].flags = StockDayValueFlag | 1;
  days[2].flagValue = 88;
  days[2].value = 5;
  ExtractionRequest three = Request(3, PeriodType::Days);
  const std::vector<StockDay>* result = GetDataExtraction().Extract(days.data(), 3, &three, 0, 0);
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->size(), 1u);
  EXPECT_EQ((*result)[0].flagValue, 77) << "the first record that carries a value gives it";
  // The merged flags hold the value flag alone: bit 1 of the third record is not carried over, and
  // neither is the spare 9 of the first.
  EXPECT_EQ((*result)[0].flags, StockDayValueFlag);
  EXPECT_EQ((*result)[0].spare, 0);
  EXPECT_EQ((*result)[0].value, 5);

  // A period of one minute leaves the records as they are, whatever their dates look like.
  ExtractionRequest one = Request(1, PeriodType::Minutes);
  result = GetDataExtraction().Extract(days.data(), 3, &one, 0, 0);
  EXPECT_EQ(result->size(), 3u);
  // Three kinds of request give null: a period in seconds, a fourth argument of 3 (the tests above
  // pass 0, 1 and 2), and a null record pointer with a count that is not zero.
  ExtractionRequest seconds = Request(5, PeriodType::Seconds);
  EXPECT_EQ(GetDataExtraction().Extract(days.data(), 3, &seconds, 0, 0), nullptr);
  EXPECT_EQ(GetDataExtraction().Extract(days.data(), 3, &three, 3, 0), nullptr);
  EXPECT_EQ(GetDataExtraction().Extract(nullptr, 3, &three, 0, 0), nullptr);
  // The option is global state. It is set back to 0 right after the call and before the check, so
  // that later tests group their records again.
  ServerOptions::Set(SavedPeriodsOption);
  result = GetDataExtraction().Extract(days.data(), 3, &three, 0, 0);
  ServerOptions::Set(0);
  EXPECT_EQ(result->size(), 3u) << "the server keeps the longer periods ready-made";
}

}  // namespace

// Minute dates of 2026 lie above the int32 range of the record's date: the
// bars are grouped by their clock as those of any year.
TEST_F(Extraction, MinuteDatesAboveTheSignedRangeAreGroupedByTheirClock) {
  // The sum is made in uint32, where it fits, and then cast: 3612170930 is above 2147483647 and
  // becomes -682796366. The clock can be read from it only after a cast back to unsigned.
  auto at = [](uint32_t mmddhhmm) { return static_cast<int32_t>(36u * 100000000u + mmddhhmm); };
  std::vector<StockDay> bars = {Bar(at(12170930), 1, 1, 1, 1, 1), Bar(at(12170935), 2, 5, 2, 3, 1),
                                Bar(at(12170940), 3, 4, 1, 3, 1), Bar(at(12170945), 3, 3, 3, 4, 1),
                                Bar(at(12170950), 4, 4, 4, 4, 1), Bar(at(12181305), 7, 7, 7, 7, 1)};
  // Without a negative date the test would not reach the case it is about, so this is asserted
  // first.
  ASSERT_LT(bars[0].date, 0) << "stored as a negative int32";
  ExtractionRequest fifteen = Request(3, PeriodType::FiveMinutes);
  const std::vector<StockDay>* result = GetDataExtraction().Extract(bars.data(), 6, &fifteen, 0, 0);
  EXPECT_EQ(Dates(result), (std::vector<int32_t>{at(12170930), at(12170945), at(12170950), at(12181305)}));
}

// The gold bourse's day opens with the night, 20:00 to midnight and 0:00 to
// 2:30: its five-minute records of the evening carry the day before, and a
// bar of 23:45-24:00 takes the evening's records and the one dated 0:00 of
// the trading day; records of another trading day, or out of order, never
// join a bar.
TEST_F(Extraction, NightBarsRunOverMidnightIntoTheTradingDay) {
  // The listed order is the order of the trading day: the night has the minutes 0 to 240 and on to
  // 390, the morning runs to 540 and the afternoon to 660.
  AddMarket(0x6100, 20261221, {MakeCode(0x6101, "AUTD")}, {{1200, 1440}, {0, 150}, {540, 690}, {810, 930}});
  auto at = [](uint32_t mmddhhmm) { return static_cast<int32_t>(36u * 100000000u + mmddhhmm); };
  ExtractionRequest fifteen = Request(3, PeriodType::FiveMinutes, 0x6101);
  // In the first case 23:50 and 23:55 have the indexes 230 and 235 and 0:00 has 240, so all three
  // fall in minutes 226 to 240, and the bar takes the date of its last record, 12190000. 0:05 has
  // index 245 and starts the next bar. In the last case 10:05 stands before 09:05 and is closed
  // alone, while 09:05 and 09:10 still join.
  struct Case {
    const char* what;
    std::vector<uint32_t> in, out;
  } cases[] = {
      {"the night over midnight",
       {12182005, 12182010, 12182015, 12182350, 12182355, 12190000, 12190005, 12190230, 12190905, 12191530},
       {12182015, 12190000, 12190005, 12190230, 12190905, 12191530}},
      // the afternoon's close, then the next trading day's night, dated by
      // the calendar day of that afternoon
      {"the next trading day's night", {12191525, 12191530, 12192005, 12192010}, {12191530, 12192010}},
      {"records out of order", {12191005, 12190905, 12190910}, {12191005, 12190910}},
  };
  for (const Case& c : cases) {
    std::vector<StockDay> bars;
    // The prices are the same in each record because this test compares dates only.
    for (uint32_t d : c.in) bars.push_back(Bar(at(d), 5, 6, 4, 5, 1));
    const std::vector<StockDay>* result =
        GetDataExtraction().Extract(bars.data(), static_cast<int>(bars.size()), &fifteen, 0, 0);
    std::vector<int32_t> expected;
    for (uint32_t d : c.out) expected.push_back(at(d));
    EXPECT_EQ(Dates(result), expected) << c.what;
  }
}
