// The day-record buffer of a K-line pane: copies, alignment to the main
// stock's dates, inverted prices and the rising-bar test.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/chart/DayBuffer.h"

namespace {

// Builds short series by hand, copies them into a day-record buffer, changes the buffer and reads
// its records and counts back. Alignment rebuilds one buffer on the dates of another, inversion
// rewrites prices in place, and a saved copy brings back the state before such changes. The series
// are in ascending date order. A high or low left at 0 is replaced by the larger or smaller of
// open and close, so a bar stays consistent unless a test gives its range.
StockDayRecord Day(int date, int open, int close, int high = 0, int low = 0) {
  StockDayRecord day{};
  day.date = date;
  day.open = open;
  day.close = close;
  day.high = high ? high : (open > close ? open : close);
  day.low = low ? low : (open < close ? open : close);
  return day;
}

// A failed ASSERT here returns from this helper only, so the calling test reports the failure but
// still runs on.
void Fill(KLineDataBuffer& buffer, const std::vector<StockDayRecord>& days) {
  ASSERT_TRUE(buffer.Assign(days.data(), static_cast<int>(days.size())));
}

TEST(DayBuffer, AlignsOwnRecordsOnTheMainDates) {
  KLineDataBuffer main, own;
  Fill(main, {Day(1, 10, 11), Day(2, 10, 12), Day(3, 10, 13), Day(4, 10, 14)});
  Fill(own, {Day(2, 20, 22), Day(4, 20, 24)});
  own.AlignToSeries(main);
  ASSERT_EQ(own.count, 4);
  EXPECT_EQ(own.records[0].date, MissingDayDate);
  EXPECT_EQ(own.records[0].close, 0);
  EXPECT_EQ(own.records[1].date, 2);
  EXPECT_EQ(own.records[1].close, 22);
  EXPECT_EQ(own.records[2].date, MissingDayDate);
  EXPECT_EQ(own.records[3].close, 24);

  // An empty side changes nothing.
  KLineDataBuffer empty;
  own.AlignToSeries(empty);
  EXPECT_EQ(own.count, 4);
  empty.AlignToSeries(main);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.records, nullptr);
}

TEST(DayBuffer, AlignFindsDatesBeyondSixteenBitCounts) {
  // Minute bars run past 32767 records; every one of them can be found.
  std::vector<StockDayRecord> many(40000);
  // Date 39990 lands at index 39989, which a signed 16-bit index cannot hold.
  for (int i = 0; i < 40000; ++i) many[i] = Day(i + 1, 5, 6);
  KLineDataBuffer main, own;
  Fill(main, {Day(39990, 1, 1), Day(50000, 1, 1)});
  Fill(own, many);
  own.AlignToSeries(main);
  ASSERT_EQ(own.count, 2);
  EXPECT_EQ(own.records[0].date, 39990);
  EXPECT_EQ(own.records[1].date, MissingDayDate);
}

TEST(DayBuffer, InvertsPricesAroundTheBaseAndKeepsZeroPrices) {
  KLineDataBuffer buffer;
  Fill(buffer, {Day(1, 2000, 1000, 4000, 500), Day(2, 0, 0)});
  // Each price becomes base * base / price, so open 2000 gives 1000000 / 2000 = 500. High and low
  // are inverted in their own fields and not swapped, which leaves high (250) below low (2000).
  buffer.InvertPrices(1000);
  EXPECT_EQ(buffer.records[0].open, 500);
  EXPECT_EQ(buffer.records[0].close, 1000);
  EXPECT_EQ(buffer.records[0].high, 250);
  EXPECT_EQ(buffer.records[0].low, 2000);
  EXPECT_EQ(buffer.records[1].open, 0);  // no price has no inverse
  EXPECT_EQ(buffer.records[1].close, 0);
}

TEST(DayBuffer, RisingBarComparesOpenAndCloseOrThePreviousClose) {
  KLineDataBuffer buffer;
  EXPECT_FALSE(buffer.IsRisingBar(0));
  Fill(buffer, {Day(1, 10, 10), Day(2, 12, 12), Day(3, 12, 9), Day(4, 8, 8), Day(5, 8, 9)});
  // Equal open and close fall back to the previous close: 12 against 10 rises, 8 against 9 does
  // not. The first bar has no predecessor and counts as rising; indexes outside the records give
  // false.
  struct Case {
    int index;
    bool rising;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(buffer.IsRisingBar(c.index), c.rising) << c.index;
}

TEST(DayBuffer, RestoresTheSavedCopyAsOftenAsAsked) {
  KLineDataBuffer buffer;
  buffer.RestoreCopy();  // nothing saved: nothing changes
  EXPECT_EQ(buffer.count, 0);
  Fill(buffer, {Day(1, 10, 11), Day(2, 11, 12)});
  buffer.RestoreCopy();
  EXPECT_EQ(buffer.count, 2);
  buffer.SaveCopy();
  // The second round proves that restoring does not use up the saved copy.
  for (int round = 0; round < 2; ++round) {
    buffer.InvertPrices(100);
    Fill(buffer, {Day(9, 1, 1)});
    buffer.RestoreCopy();
    ASSERT_EQ(buffer.count, 2);
    EXPECT_EQ(buffer.records[1].close, 12);
    EXPECT_NE(buffer.records, buffer.saved);
  }
  buffer.FreeAll();
  EXPECT_EQ(buffer.count, 0);
  EXPECT_EQ(buffer.savedCount, 0);
}

TEST(DayBuffer, ResetEmptiesTheAttachedFigureAndDrawEndIsTheSmallerEnd) {
  CQVMinuteFigure figure;
  figure.slotCount = 100;
  figure.valueCount = 30;
  // 30 values plus 50 make 80; 30 plus 90 would make 120 and is capped at the 100 slots.
  EXPECT_EQ(KLineDataBuffer::GetDrawEnd(figure, 50), 80);
  EXPECT_EQ(KLineDataBuffer::GetDrawEnd(figure, 90), 100);
  KLineDataBuffer buffer;
  buffer.figure = &figure;
  buffer.state[1] = 7;
  Fill(buffer, {Day(1, 1, 1)});
  buffer.SaveCopy();
  buffer.Reset();
  EXPECT_EQ(figure.slotCount, 0);
  EXPECT_EQ(buffer.state[1], 0);
  EXPECT_EQ(buffer.count, 0);
  EXPECT_EQ(buffer.savedCount, 0);
}

}  // namespace
