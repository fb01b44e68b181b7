/*
 * Keeps the last price of each instrument as a whole number of ticks and derives the rest of its
 * book from it, turning ticks into money only when a book or a fill is handed out. Step moves the
 * prices, Take trades against them, and Books and FindBook copy them out, all under one mutex. The
 * constructor and Step draw from a single seeded generator, so the number and order of draws
 * decide what a seed yields.
 */
#include "sim/market/market.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace simmarket {

namespace {
constexpr int kMaxStepTicks = 2;
constexpr int kMinLots = 1, kMaxLots = 20;
constexpr int kMinutesPerDay = 24 * 60;

// The lots of a deeper level: a mix of the instrument, the step, the level
// and the side, spread over the book's range of volumes.
int DepthLots(std::size_t instrument, long sequence, int level, bool bid) {
  // Each input gets its own bits: side in bit 0, level from bit 1, step from bit 8. Level 9 shifts
  // to 18, well below 256, so neighbouring steps cannot collide.
  std::uint64_t x = (std::uint64_t(instrument) << 48) ^ (std::uint64_t(sequence) << 8) ^ (std::uint64_t(level) << 1) ^
                    (bid ? 1u : 0u);
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // The remainder is 0 to 19, so the lots are 1 to 20.
  return kMinLots + int(x % std::uint64_t(kMaxLots - kMinLots + 1));
}
}  // namespace

const std::vector<Instrument>& DemoInstruments() {
  static const std::vector<Instrument> list = {
      {"Au(T+D)", "黄金延期", 1, "Au", 0.01, 660.00, 540.00, 1000, "02", 598.50, 0.1},
      {"mAu(T+D)", "迷你黄金延期", 1, "Au", 0.01, 660.00, 540.00, 100, "02", 598.40, 0.1},
      {"Ag(T+D)", "白银延期", 3, "Ag", 1, 8200, 6700, 1000, "02", 7450, 0.1},
      {"Au99.99", "黄金99.99", 1, "Au", 0.01, 660.00, 540.00, 1000, "00", 598.80, 1.0},
      {"Au99.95", "黄金99.95", 1, "Au", 0.01, 660.00, 540.00, 1000, "00", 598.20, 1.0},
  };
  return list;
}

const char* DefaultSections() { return "0900-1130,1330-1530,2000-0230"; }

bool ParseSections(const std::string& text, std::vector<Section>* out) {
  std::vector<Section> sections;
  std::size_t pos = 0;
  // The <= gives a last pass on an empty part after a trailing comma or for an empty text, and the
  // length check then refuses it.
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(pos, end - pos);
    int h1, m1, h2, m2;
    char tail;
    // The tail must stay unread: "900-1130x" also has nine characters but yields five conversions
    // and is refused.
    if (part.size() != 9 || std::sscanf(part.c_str(), "%2d%2d-%2d%2d%c", &h1, &m1, &h2, &m2, &tail) != 4) return false;
    // 2400 is accepted as 1440, so a section can include the day's last minute; 2401 is not.
    if (h1 > 24 || h2 > 24 || m1 > 59 || m2 > 59 || (h1 == 24 && m1) || (h2 == 24 && m2)) return false;
    sections.push_back({h1 * 60 + m1, h2 * 60 + m2});
    pos = end + 1;
  }
  if (sections.empty()) return false;
  *out = sections;
  return true;
}

bool InSections(const std::vector<Section>& sections, int minute) {
  // Brings any minute into 0 to 1439, negative ones too: -30 becomes 1410.
  minute = ((minute % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
  for (const Section& s : sections) {
    // The end minute is outside. 2000-0230 is 1200 to 150, so 1380 matches by the first half, 149
    // by the second, and 150 not at all.
    if (s.from <= s.to ? (minute >= s.from && minute < s.to) : (minute >= s.from || minute < s.to)) return true;
  }
  return false;
}

const char* TradingState(const std::vector<Section>& sections, int minute) {
  return InSections(sections, minute) ? kStateTrading : kStateResting;
}

// Rounds rather than truncates, since a quotient such as 598.50 / 0.01 may land just below 59850.
long Market::Ticks(const Instrument& inst, double price) { return std::lround(price / inst.tick); }
double Market::Price(const Instrument& inst, long ticks) {
  // Rounded to the tick's decimals, so that a price prints as it is meant.
  const double decimals = inst.tick >= 1 ? 1 : inst.tick >= 0.1 ? 10 : 100;
  return std::round(ticks * inst.tick * decimals) / decimals;
}

Market::Market(std::uint64_t seed, std::vector<Instrument> instruments)
    : m_instruments(std::move(instruments)), m_random(seed) {
  for (const Instrument& inst : m_instruments) {
    State s;
    s.upper = Ticks(inst, inst.upper);
    s.lower = Ticks(inst, inst.lower);
    // std::clamp needs its low bound not above its high one, so the limits must lie at least two
    // ticks apart.
    s.last = std::clamp(Ticks(inst, inst.lastClose), s.lower + 1, s.upper - 1);
    s.open = s.high = s.low = s.last;
    SetBook(s);
    m_states.push_back(s);
  }
}

void Market::SetBook(State& s) {
  std::uniform_int_distribution<int> lots(kMinLots, kMaxLots);
  s.bidLot = lots(m_random);
  s.askLot = lots(m_random);
}

void Market::Step() {
  std::lock_guard<std::mutex> g(m_lock);
  std::uniform_int_distribution<int> move(-kMaxStepTicks, kMaxStepTicks);
  for (State& s : m_states) {
    // One tick inside the limits leaves room for the bid and the ask.
    s.last = std::clamp(s.last + move(m_random), s.lower + 1, s.upper - 1);
    s.high = std::max(s.high, s.last);
    s.low = std::min(s.low, s.last);
    ++s.sequence;
    SetBook(s);
  }
}

// Takes no lock itself: callers already hold m_lock, which is not recursive.
Book Market::MakeBook(std::size_t i) const {
  const Instrument& inst = m_instruments[i];
  const State& s = m_states[i];
  Book b;
  b.id = inst.id;
  b.lastClose = inst.lastClose;
  b.open = Price(inst, s.open);
  b.high = Price(inst, s.high);
  b.low = Price(inst, s.low);
  b.last = Price(inst, s.last);
  b.bid = Price(inst, s.last - 1);
  b.ask = Price(inst, s.last + 1);
  b.bidLot = s.bidLot;
  b.askLot = s.askLot;
  b.volume = s.volume;
  b.turnover = s.turnover;
  b.sequence = s.sequence;
  b.upper = inst.upper;
  b.lower = inst.lower;
  for (int level = 0; level < kDepthLevels; ++level) {
    // With upper at 66000 and last at 65999, ask level 0 is 66000 and level 1 would be 66001, so
    // it keeps its zeros.
    const long bidTicks = s.last - 1 - level, askTicks = s.last + 1 + level;
    if (bidTicks >= s.lower) {
      b.bids[level] = Price(inst, bidTicks);
      b.bidLots[level] = level == 0 ? s.bidLot : DepthLots(i, s.sequence, level, true);
    }
    if (askTicks <= s.upper) {
      b.asks[level] = Price(inst, askTicks);
      b.askLots[level] = level == 0 ? s.askLot : DepthLots(i, s.sequence, level, false);
    }
  }
  return b;
}

std::vector<Book> Market::Books() const {
  std::lock_guard<std::mutex> g(m_lock);
  std::vector<Book> books;
  for (std::size_t i = 0; i < m_states.size(); ++i) books.push_back(MakeBook(i));
  return books;
}

bool Market::FindBook(const std::string& id, Book* out) const {
  std::lock_guard<std::mutex> g(m_lock);
  for (std::size_t i = 0; i < m_instruments.size(); ++i)
    if (m_instruments[i].id == id) {
      *out = MakeBook(i);
      return true;
    }
  return false;
}

// The pointer leads into the market's own list, so it must not outlive the market.
const Instrument* Market::FindInstrument(const std::string& id) const {
  for (const Instrument& inst : m_instruments)
    if (inst.id == id) return &inst;
  return nullptr;
}

int Market::Take(const std::string& id, bool buy, double limit, int amount, double* price) {
  std::lock_guard<std::mutex> g(m_lock);
  for (std::size_t i = 0; i < m_instruments.size(); ++i) {
    if (m_instruments[i].id != id) continue;
    const Instrument& inst = m_instruments[i];
    State& s = m_states[i];
    const long limitTicks = Ticks(inst, limit);
    const long side = buy ? s.last + 1 : s.last - 1;
    // A reference, so the subtraction below lowers the stored volume; once it reaches 0, that side
    // fills nothing until Step draws anew.
    int& lots = buy ? s.askLot : s.bidLot;
    // With last at 59850 a buy needs a limit of 59851 ticks: 598.50 gets nothing, 598.51 trades.
    // *price stays unwritten on a refusal.
    if (amount <= 0 || lots <= 0 || (buy ? limitTicks < side : limitTicks > side)) return 0;
    const int taken = std::min(amount, lots);
    lots -= taken;
    *price = Price(inst, side);
    s.volume += taken;
    s.turnover += *price * taken * inst.unit;
    s.last = side;
    s.high = std::max(s.high, s.last);
    s.low = std::min(s.low, s.last);
    return taken;
  }
  return 0;
}

}  // namespace simmarket
