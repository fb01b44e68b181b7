// The simulated market that both simulated servers show: the instruments of
// the demonstration, each with a price that walks in ticks of the instrument
// within the day's limits while a trading section is open, and a book of one
// level a side (best bid and ask with their volumes) that orders take from.
// A seed fixes the walk: the same seed gives the same day.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace simmarket {

struct Instrument {
  std::string id, name;         // GBK
  int varietyType = 1;          // 1 gold, 3 silver
  std::string variety;          // "Au", "Ag"
  double tick = 0.01;           // price step
  double upper = 0, lower = 0;  // the day's limits
  int unit = 1000;              // grams (silver: grams too) a lot stands for
  std::string marketId;         // "00" spot, "02" deferred
  double lastClose = 0;         // yesterday's close, where the walk starts
  double marginRate = 0.1;      // share of the turnover frozen as margin
};

// The demonstration's instruments: Au(T+D), mAu(T+D), Ag(T+D), Au99.99, Au99.95.
const std::vector<Instrument>& DemoInstruments();

// A trading section in minutes of the day; `to` before `from` runs over
// midnight.
struct Section {
  int from = 0, to = 0;
};
// "0900-1130,1330-1530,2000-0230"; false for a malformed text.
bool ParseSections(const std::string& text, std::vector<Section>* out);
bool InSections(const std::vector<Section>& sections, int minuteOfDay);
// The instruments' trading state at a minute of the day, as the exchange
// broadcasts it: continuous trading inside a section, resting outside.
constexpr char kStateTrading[] = "5";
constexpr char kStateResting[] = "B";
const char* TradingState(const std::vector<Section>& sections, int minuteOfDay);
// The sections of the demonstration's exchange day.
const char* DefaultSections();

// The levels a side the book shows: the first is bid/ask with their lots;
// the deeper ones stand a tick further out each, with volumes of their own.
constexpr int kDepthLevels = 10;

struct Book {
  std::string id;
  double lastClose = 0, open = 0, high = 0, low = 0, last = 0;
  double bid = 0, ask = 0;
  int bidLot = 0, askLot = 0;
  long volume = 0;      // lots matched today
  double turnover = 0;  // money matched today
  long sequence = 0;    // steps taken
  double upper = 0, lower = 0;
  // Level i of each side (0 = bid/ask); a level beyond the day's limits
  // holds price 0 and no lots.
  double bids[kDepthLevels] = {}, asks[kDepthLevels] = {};
  int bidLots[kDepthLevels] = {}, askLots[kDepthLevels] = {};
};

class Market {
 public:
  explicit Market(std::uint64_t seed, std::vector<Instrument> instruments = DemoInstruments());
  // One step of the walk for every instrument: the last price moves by up
  // to two ticks, stays within the limits, and the book is set around it
  // with fresh volumes. The deeper levels' volumes follow from the step and
  // the instrument alone, so that they draw nothing from the walk: a seed
  // gives the same day with or without them being looked at.
  void Step();
  std::vector<Book> Books() const;
  bool FindBook(const std::string& id, Book* out) const;
  const Instrument* FindInstrument(const std::string& id) const;
  const std::vector<Instrument>& Instruments() const { return m_instruments; }
  // An order of `amount` lots at the limit price against the book: when it
  // crosses the opposite side it takes what that side's first level holds,
  // up to the amount, at that level's price (the deeper levels are shown,
  // not taken). Returns the lots taken (0 when it does
  // not cross) and the price in *price.
  int Take(const std::string& id, bool buy, double limit, int amount, double* price);

  // Whole ticks of a price of the instrument, and back.
  static long Ticks(const Instrument& inst, double price);
  static double Price(const Instrument& inst, long ticks);

 private:
  struct State {
    long last = 0, upper = 0, lower = 0;  // in ticks
    long open = 0, high = 0, low = 0;
    int bidLot = 0, askLot = 0;
    long volume = 0;
    double turnover = 0;
    long sequence = 0;
  };
  Book MakeBook(std::size_t index) const;
  void SetBook(State& s);

  std::vector<Instrument> m_instruments;
  std::vector<State> m_states;
  std::mt19937_64 m_random;
  mutable std::mutex m_lock;
};

}  // namespace simmarket
