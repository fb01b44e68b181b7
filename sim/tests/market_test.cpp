// The simulated market: the walk a seed gives, the day's limits and ticks,
// the trading sections and what an order takes from the book.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/market/market.h"

using namespace simmarket;

namespace {

std::vector<double> Walk(std::uint64_t seed, int steps) {
  Market m(seed);
  std::vector<double> lasts;
  for (int i = 0; i < steps; ++i) {
    m.Step();
    for (const Book& b : m.Books()) lasts.push_back(b.last);
  }
  return lasts;
}

TEST(Market, TheSameSeedGivesTheSameDayAndAnotherSeedAnother) {
  EXPECT_EQ(Walk(7, 200), Walk(7, 200));
  EXPECT_NE(Walk(7, 200), Walk(8, 200));
}

TEST(Market, PricesStayWithinTheLimitsOnWholeTicksWithTheBookAroundThem) {
  // A narrow day of a few ticks, so that the walk runs into both limits.
  Instrument narrow = DemoInstruments()[0];
  narrow.upper = 598.55;
  narrow.lower = 598.45;
  Instrument silver = DemoInstruments()[2];
  Market m(3, {narrow, silver});
  bool atUpper = false, atLower = false;
  for (int i = 0; i < 2000; ++i) {
    m.Step();
    for (const Book& b : m.Books()) {
      const Instrument& inst = *m.FindInstrument(b.id);
      for (double p : {b.last, b.bid, b.ask}) {
        EXPECT_GE(p, inst.lower - 1e-9) << b.id;
        EXPECT_LE(p, inst.upper + 1e-9) << b.id;
        EXPECT_NEAR(std::remainder(p, inst.tick), 0, 1e-9) << b.id << " " << p;
      }
      EXPECT_NEAR(b.ask - b.bid, 2 * inst.tick, 1e-9);
      EXPECT_GE(b.bidLot, 1);
      EXPECT_GE(b.askLot, 1);
      EXPECT_LE(b.low, b.last);
      EXPECT_GE(b.high, b.last);
      if (b.id == narrow.id) {
        atUpper |= std::fabs(b.ask - narrow.upper) < 1e-9;
        atLower |= std::fabs(b.bid - narrow.lower) < 1e-9;
      }
    }
  }
  EXPECT_TRUE(atUpper && atLower) << "the walk never reached the limits";
}

// The book's deeper levels: a tick further out each, their lots in the
// book's range and the same for the same step, none beyond the day's
// limits; the first level is the bid and the ask that orders take from.
TEST(Market, TheDepthStepsOutwardTickByTickAndStopsAtTheLimits) {
  Instrument narrow = DemoInstruments()[0];
  narrow.upper = 598.56;
  narrow.lower = 598.44;
  Market m(5, {narrow, DemoInstruments()[2]}), again(5, {narrow, DemoInstruments()[2]});
  bool emptyLevel = false;
  for (int i = 0; i < 300; ++i) {
    m.Step();
    again.Step();
    const std::vector<Book> books = m.Books(), same = again.Books();
    for (std::size_t n = 0; n < books.size(); ++n) {
      const Book& b = books[n];
      const Instrument& inst = *m.FindInstrument(b.id);
      EXPECT_DOUBLE_EQ(b.bids[0], b.bid);
      EXPECT_DOUBLE_EQ(b.asks[0], b.ask);
      EXPECT_EQ(b.bidLots[0], b.bidLot);
      EXPECT_EQ(b.askLots[0], b.askLot);
      for (int level = 0; level < kDepthLevels; ++level) {
        const double bid = b.bid - level * inst.tick, ask = b.ask + level * inst.tick;
        if (bid < inst.lower - 1e-9) {
          EXPECT_EQ(b.bids[level], 0) << b.id << " level " << level;
          EXPECT_EQ(b.bidLots[level], 0);
          emptyLevel = true;
        } else {
          EXPECT_NEAR(b.bids[level], bid, 1e-9) << b.id << " level " << level;
          EXPECT_GE(b.bidLots[level], 1);
          EXPECT_LE(b.bidLots[level], 20);
        }
        if (ask > inst.upper + 1e-9) {
          EXPECT_EQ(b.asks[level], 0) << b.id << " level " << level;
          EXPECT_EQ(b.askLots[level], 0);
        } else {
          EXPECT_NEAR(b.asks[level], ask, 1e-9) << b.id << " level " << level;
          EXPECT_GE(b.askLots[level], 1);
          EXPECT_LE(b.askLots[level], 20);
        }
        EXPECT_EQ(b.bidLots[level], same[n].bidLots[level]);
        EXPECT_EQ(b.askLots[level], same[n].askLots[level]);
      }
    }
  }
  EXPECT_TRUE(emptyLevel) << "the narrow day never left a level beyond its limits";
}

TEST(Market, AnOrderTakesWhatTheOppositeSideHoldsOnlyWhenItCrosses) {
  Market m(11);
  Book b;
  ASSERT_TRUE(m.FindBook("Au(T+D)", &b));
  double price = 0;
  // Below the ask a buy takes nothing, above the bid a sell neither.
  EXPECT_EQ(m.Take("Au(T+D)", true, b.ask - 0.01, 5, &price), 0);
  EXPECT_EQ(m.Take("Au(T+D)", false, b.bid + 0.01, 5, &price), 0);
  EXPECT_EQ(m.Take("nothing", true, 1e9, 5, &price), 0);
  // A buy above the ask matches at the ask, partly when the ask holds less.
  const int lots = b.askLot;
  EXPECT_EQ(m.Take("Au(T+D)", true, b.ask + 1, lots + 50, &price), lots);
  EXPECT_DOUBLE_EQ(price, b.ask);
  Book after;
  ASSERT_TRUE(m.FindBook("Au(T+D)", &after));
  EXPECT_EQ(after.volume, lots);
  EXPECT_DOUBLE_EQ(after.last, b.ask);
  // The side is used up until the next step.
  EXPECT_EQ(m.Take("Au(T+D)", true, after.ask + 1, 1, &price), 0);
  m.Step();
  ASSERT_TRUE(m.FindBook("Au(T+D)", &after));
  EXPECT_GT(m.Take("Au(T+D)", true, after.ask, 1, &price), 0);
}

TEST(Market, TradingSections) {
  std::vector<Section> s;
  ASSERT_TRUE(ParseSections(DefaultSections(), &s));
  const struct {
    int minute;
    bool open;
  } cases[] = {{8 * 60 + 59, false}, {9 * 60, true},      {11 * 60 + 29, true}, {11 * 60 + 30, false},
               {13 * 60 + 30, true}, {20 * 60, true},     {23 * 60 + 59, true}, {0, true},
               {2 * 60 + 29, true},  {2 * 60 + 30, false}};
  for (const auto& c : cases) EXPECT_EQ(InSections(s, c.minute), c.open) << c.minute;
  ASSERT_TRUE(ParseSections("0000-2400", &s));
  EXPECT_TRUE(InSections(s, 0));
  EXPECT_TRUE(InSections(s, 1439));
  for (const char* bad : {"", "0900", "0900-1130,", "2500-0100", "0960-1000", "09:00-11:30", "0900-1130x"})
    EXPECT_FALSE(ParseSections(bad, &s)) << bad;
}

}  // namespace
