#pragma once
// The server's market: instruments with their intraday trend and day
// history, generated from a fixed seed and kept as text files in a data
// folder (made on first start, read on every later one), so a market program
// run against the server sees the same market every time. The day history
// ends on the weekday before the server's today. The instruments the trading
// server also trades take their previous close and trend from the simulated
// market, and their day history ends at that previous close; the others'
// previous close is their history's last close.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quotesrv {

// The kind of the Shanghai gold spot bourse (0x6100) that holds every
// contract of the server's own market, spot and deferred.
constexpr uint16_t GoldKind = 0x6101;

// The trading day of a bourse's kinds: its sections in trading order, each
// the opening and closing minute of the day (a section never runs over
// midnight: a night session is cut there), and their minutes in all. A
// trend has one point per trading minute and one for the opening.
struct TradingDay {
  std::vector<std::pair<int, int>> sections;
  int minutes = 0;
  // The minute of the day that trend point i ends (point 0: the opening),
  // 0 to 1439; a point past the day's end gives the day's close.
  int MinuteOfPoint(int i) const;
};
// The bourses trade 9:30-11:30 and 13:00-15:00. Set before the market is
// opened, the gold bourse 0x6100 trades the day of the simulated exchange
// the trading server runs instead: its night session from 20:00 first, over
// midnight, then the morning and the afternoon.
void SetGoldTradesExchangeDay(bool on);
const TradingDay& TradingDayOf(uint16_t codeType);

struct TrendPoint {
  int32_t price;
  int32_t volume;
};

struct DayBar {
  int32_t date, open, high, low, close, volume;
};

// The breadth of an index's shares at one minute of its trend: the lead
// (their unweighted change against their previous closes, in 1/10000), how
// many stand above and below their previous close, the advance-decline line
// (the minutes' rising less falling shares, a rise or fall against the
// minute before, summed from the open) and the bid and ask volumes their
// books hold.
struct IndexBreadth {
  int16_t lead = 0, rising = 0, falling = 0;
  // the shares the index counts (rising, falling and unchanged)
  int16_t count = 0;
  int32_t adl = 0, buy = 0, sell = 0;
};

struct Instrument {
  uint16_t codeType = 0;
  std::string code;  // at most 6 characters
  std::string name;  // GBK, at most 16 bytes
  int32_t previousClose = 0;
  std::vector<TrendPoint> trend;
  std::vector<DayBar> days;
  // An index's breadth, one a trend point (empty for any other instrument).
  std::vector<IndexBreadth> breadth;
};

// Whether a code type is a share market's index kind (a bourse's kind 0 or
// 14 of the share class), whose real-time record is the 80-byte index one.
bool IsShareIndex(uint16_t codeType);
// The volumes a book level holds (level 0 the best) on the bid and on the
// ask, as every record with a book shows it: 10 to 50 and 20 to 100 (level
// by level) contracts, and as many times `ShareBookUnit` shares for a share
// market's instrument; and the sums of the five levels of an instrument's
// book (0 for the classes without one).
constexpr int32_t ShareBookUnit = 1000;
int32_t BookLevelVolume(uint16_t codeType, bool bid, int level);
int32_t BookVolumeSum(const Instrument& in, bool bid);

// The day's volume of an instrument's first `minutes` trend points (all of
// them for -1) by the side its trades took: a minute whose price rose above
// the one before (the previous close before the first) dealt at the ask and
// is outer volume, one that fell dealt at the bid and is inner volume, and
// an unchanged one stays on the side of the move before it (the ask before
// any move). The two always add up to the day's volume.
struct VolumeSides {
  int64_t outer = 0, inner = 0;
};
VolumeSides SidesOf(const Instrument& in, int minutes);
// The best bid and ask of an instrument's book after its first `minutes`
// trend points (all of them for -1): the last deal's price `last` on the
// side that deal took by the rule above (the ask while nothing has moved)
// and one price unit off it on the other, the bid at least 1. A real-time
// record's newest price is thus always its best bid or its best ask.
struct BestQuotes {
  int32_t bid = 0, ask = 0;
};
BestQuotes BestQuotesOf(const Instrument& in, int minutes, int32_t last);

// The gold market's spot contracts carry the stock-like real-time record.
bool IsSpotContract(const Instrument& in);
// An instrument of the futures, options or gold class that carries the
// 164-byte futures record (the deferred gold contracts among them): not a
// listed spot contract, nor of the international spot or Hong Kong futures
// kinds (0x6300, 0x5100), which carry the stock record.
bool HasFuturesRecord(const Instrument& in);
// Grams a lot of a contract of the Shanghai gold spot bourse: a kilogram
// but for the smaller contracts (100 for AU9999 and AU100, 50 for AU50, 15
// for AG9999).
int64_t GramsPerLot(const Instrument& in);
// The amount of a bar in thousands of yuan from the sum of its deals' price
// (in 0.01 yuan) x volume: x the grams a lot for the gold class, as it
// stands for shares; 0 for the classes without one. A day before today of a
// deferred contract of the gold class (the futures record's) keeps its open
// interest there instead: `DeferredInterestBefore` and the day's volume
// `dealt` (today's bars keep OpenInterestOf).
int32_t BarAmount(const Instrument& in, int64_t priced, int64_t dealt);

// A listed contract of the futures or outer markets (classes 0x4000 and
// 0x5000) that carries the futures record: every one of those classes but
// the outer market's kinds of 0x5100, which carry the stock record.
bool IsListedContract(const Instrument& in);
// Of the volume v a contract with the futures record deals at trend point
// i, the volume opened (the rest closed), in a cycle of eight minutes that
// has its ticks tell every kind of deal: both sides opening (v), more
// opened than closed (3v/5), the hands changing (as much opened as closed:
// (v + 1)/2, an odd lot opened), more closed than opened (2v/5), both sides
// closing (0), then again more opened, hands changing and more closed.
int64_t OpenedOfMinute(size_t i, int64_t volume);
// The day of a listed contract as its futures record counts it after its
// first `minutes` trend points (all of them for -1): its previous
// settlement (its previous close and a thousandth of it, at least one price
// unit, above it) and open interest (fixed per code, 20,000 to 49,999), the
// settlement so far (the volume-weighted average of the minutes, the
// previous settlement before any), the volume opened and closed (each
// minute's by OpenedOfMinute), each split between the long side (half of
// each minute's, rounded down) and the short side, and the open interest
// so far (the previous one plus the opened less the closed).
struct ContractDay {
  int32_t previousSettlement = 0, settlement = 0;
  int32_t previousInterest = 0, interest = 0;
  int64_t opened = 0, closed = 0;
  int64_t longOpened = 0, shortOpened = 0, longClosed = 0, shortClosed = 0;
};
ContractDay ContractDayOf(const Instrument& in, int minutes);
// The open interest of a deferred gold contract before today's first deal.
constexpr int32_t DeferredInterestBefore = 10000;
// The open interest after the first `minutes` trend points of a contract
// with the futures record: a listed contract's (ContractDayOf), a deferred
// gold contract's `DeferredInterestBefore` and what its minutes opened less
// what they closed (OpenedOfMinute), never below 0; 0 for any other
// instrument.
int32_t OpenInterestOf(const Instrument& in, int minutes);

// One bar of the history answers: the packed date (a day, or the minute
// of the server's today), prices, the amount (or open interest) and volume.
struct Bar {
  uint32_t date;
  int32_t open, high, low, close, amount;
  uint32_t volume;
};
// The instrument's bars of a period code (16 days, 48 five minutes, 192 one
// minute, 224 seconds), oldest first; none for another period. The minute
// bars cover the first `minutes` points of today's trend (-1: the whole
// day), the bar of the last one dated by the end it will have. The seconds
// records are today's deals of the same minutes, one a trend point at the
// whole minute it stands at (the opening one at the open), each its price
// four times, its volume and amount, dated MMDDhhmmss by the calendar day
// it falls on: the minutes of a night session before midnight on the
// evening before today.
std::vector<Bar> BarsOf(const Instrument& in, uint32_t period, int today, int minutes = -1);

// Today's day bar of the first `minutes` points of its trend (-1: the whole
// day): dated today, open, high, low and close of those minutes, their
// volume and the amount of their deals (as a minute bar's); false without
// a minute.
bool TodayBarOf(const Instrument& in, int today, int minutes, Bar& bar);

// The average day volume of an instrument's last five days (fewer when its
// history is shorter; 0 without one), the base of its volume ratio.
int32_t FiveDayVolume(const Instrument& in);

// The clock's local date, YYYYMMDD.
int LocalToday();
// Whether a number is a calendar date YYYYMMDD (years 1990 to 2100).
bool IsDate(int date);
// The weekday (Monday to Friday) before a date YYYYMMDD.
int WeekdayBefore(int date);

class MarketData {
 public:
  // The seed of the simulated market whose day the instruments it shares
  // with the trading server follow (the gold and silver of the exchange).
  void SetSeed(uint64_t seed) { m_seed = seed; }
  // The server's today, YYYYMMDD (0, the default: the clock's local date
  // when Open is called). The day history's last day is the weekday before.
  void SetToday(int today) { m_today = today; }
  // Reads the folder's files, generating them first when the folder holds
  // none; an empty folder name generates in memory only. False with a reason
  // when the files cannot be written or read.
  bool Open(const std::string& folder, std::string& error);
  const std::vector<Instrument>& Instruments() const { return m_instruments; }
  // Markets served on request beside the folder's, made in memory from a
  // seed of their own (never written to the folder): a Shanghai A-share
  // kind of eight stocks (0x1101, 600000 to 600007) with their index
  // (0x1100, 1A0001: their prices' sum against their previous closes'
  // times its previous close, their volumes summed, and their breadth
  // each minute), the Shenzhen index (0x1200, 2A01) and a Hong Kong main
  // board stock (0x2101, 00168). Their previous close is their history's
  // last close and their trend opens next to it.
  void AddStockMarket();
  void AddHongKong();
  // A futures bourse (0x4200, kind 0x4201) of three commodity contracts
  // (CU2509, AL2509, RU2509) and an outer market (0x5100, kind 0x5101) of
  // three world indices (DJI, SPX, N225), made as the markets above.
  void AddFutures();
  void AddOuterMarket();
  // Drops the first `count` instruments (the folder's, before the markets
  // added on request): a server of another market class than the gold's.
  void DropFirst(size_t count);
  // The instrument of a code (six characters, trailing zeros ignored) in the
  // market of a code type, or null: two markets may list the same code.
  const Instrument* Find(uint16_t codeType, const char code[6]) const;
  // The instrument a request's code entry names: the one of its code type,
  // else of that type's bourse, else the first of the code (a request may
  // carry a bourse's type or another kind's); null for an unknown code.
  const Instrument* Lookup(uint16_t codeType, const char code[6]) const;

 private:
  void Generate();
  // Appends instruments walked from their seed closes (dated below).
  struct Seedling {
    uint16_t codeType;
    const char* code;
    const char* name;
    int32_t close;
  };
  void AddWalked(const Seedling* seeds, size_t count, uint32_t seed);
  // The first index of a type made of the shares of another: its trend and
  // breadth drawn from theirs (see AddStockMarket).
  void FollowShares(uint16_t indexType, uint16_t shareType);
  // The Shenzhen bourse's index (0x1200, 2A01 "深证成指"), served with the
  // share market: a walk of its own, with the breadth of a board of 500
  // shares that are not served (DrawBoardBreadth).
  void AddShenzhenIndex();
  // An index's breadth each minute from its own trend: the lead its change
  // against the previous close (1/10000) with a swing of a few points, 225
  // shares above and below the previous close leaning by twice that change
  // (at most 200), the advance-decline line 50 up for each minute the index
  // rose and 50 down for each it fell, and about five million on the bid
  // and on the ask.
  static void DrawBoardBreadth(Instrument& index);
  // The day history of each instrument the trading server also trades,
  // scaled to end at the previous close (a no-op where it does).
  void EndSharedDaysAtPreviousClose();
  // The quote server's own instruments: the previous close is the day
  // history's last close, the trend scaled to follow it (a no-op where it is).
  void OwnPreviousClosesAtLastClose();
  // Each day of the history deals between 0.7 and 1.3 times today's whole
  // trend, so that the five-day volume is the base of a volume ratio near 1.
  void DaysDealAsTheDay();
  // Every day history dated on the weekdays up to the one before today, its
  // count and order kept (a no-op where it is so dated).
  void EndDaysBeforeToday();
  bool Write(const std::string& folder, std::string& error) const;
  bool Read(const std::string& folder, std::string& error);
  // The folder of an instrument's trend and day files (ending in "/"): the
  // data folder for the first market listing its code, and for another
  // market listing the same code that market's own folder in it, named by
  // its bourse in hexadecimal ("6200/"), so no two share their files (an
  // older folder without it: the data folder's files serve it too).
  // `listed` holds the instruments listed before it (and may hold it and
  // those after it).
  static std::string FilesFolder(const std::string& folder, const Instrument& in,
                                 const std::vector<Instrument>& listed);
  std::vector<Instrument> m_instruments;
  uint64_t m_seed = 20260101;
  int m_today = 0;
};

}  // namespace quotesrv
