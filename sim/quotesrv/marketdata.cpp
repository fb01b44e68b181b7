#include "sim/quotesrv/marketdata.h"

#include "sim/market/market.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace quotesrv {

namespace {

// Points of the trend the walks made before the gold bourse traded its
// whole day: the first ones of every walk, kept as they were; the gold
// contracts' later points follow from a walk of their own.
constexpr int FirstTrendPoints = 241;
// The minute of the day a night session opens at (20:00): its minutes
// before midnight fall on the evening before the trading day.
constexpr int NightFrom = 20 * 60;
constexpr int HistoryDays = 120;
constexpr uint32_t Seed = 20101215;

struct Generator {  // a small linear congruential generator: same numbers everywhere
  uint32_t state;
  int Next(int range) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  }
};

// The instruments the trading server trades, by their code here and their
// id in the simulated market: their previous close and day are the market's.
const struct {
  const char* code;
  const char* id;
} SharedInstruments[] = {{"AUTD", "Au(T+D)"}, {"AGTD", "Ag(T+D)"}, {"AU9999", "Au99.99"}, {"AU9995", "Au99.95"}};

// The contracts of the server's own market, all of the one kind of the
// Shanghai gold spot bourse (its spot and deferred contracts alike).
const char* const GoldCodes[] = {"AU9999", "AU9995", "AU100", "AU50", "AG9999", "PT9995", "AUTD", "AGTD"};

// The code types an older server gave them: 0x8100 for the spot contracts
// and 0x8200 for the deferred ones.
bool IsOlderGoldType(uint16_t type, const std::string& code) {
  if (type != 0x8100 && type != 0x8200) return false;
  for (const char* gold : GoldCodes)
    if (code == gold) return true;
  return false;
}

// Scales a day history so that its last close is `close`: every price by
// the same factor, rounded half up. The walk keeps its shape (its moves in
// percent), the order of each day's open, high, low and close (the scaling
// never puts a lower price above a higher one) and its dates and volumes.
void EndDaysAt(std::vector<DayBar>& days, int32_t close) {
  if (days.empty() || close <= 0 || days.back().close <= 0 || days.back().close == close) return;
  const int64_t from = days.back().close;
  auto scaled = [&](int32_t price) { return static_cast<int32_t>((int64_t(price) * close + from / 2) / from); };
  for (DayBar& d : days) {
    d.open = scaled(d.open);
    d.high = scaled(d.high);
    d.low = scaled(d.low);
    d.close = scaled(d.close);
  }
}

// The noon (UTC) of a date YYYYMMDD as a time, and its fields.
time_t NoonOf(int date, std::tm& t) {
  t = std::tm{};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_hour = 12;
  return timegm(&t);
}

int DateOf(const std::tm& t) { return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday; }

std::string CodeText(const char code[6]) {
  size_t n = 0;
  while (n < 6 && code[n]) ++n;
  return std::string(code, n);
}

}  // namespace

VolumeSides SidesOf(const Instrument& in, int minutes) {
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  VolumeSides sides;
  int32_t before = in.previousClose;
  bool atAsk = true;
  for (size_t i = 0; i < n; ++i) {
    const TrendPoint& t = in.trend[i];
    if (t.price != before) atAsk = t.price > before;
    (atAsk ? sides.outer : sides.inner) += t.volume;
    before = t.price;
  }
  return sides;
}

BestQuotes BestQuotesOf(const Instrument& in, int minutes, int32_t last) {
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int32_t before = in.previousClose;
  bool atAsk = true;
  for (size_t i = 0; i < n; ++i) {
    if (in.trend[i].price != before) atAsk = in.trend[i].price > before;
    before = in.trend[i].price;
  }
  BestQuotes best;
  best.bid = atAsk ? std::max(last - 1, 1) : last;
  best.ask = atAsk ? last : last + 1;
  return best;
}

// Grams a lot of a contract of the Shanghai gold spot bourse: a kilogram
// but for the smaller contracts.
int64_t GramsPerLot(const Instrument& in) {
  if (in.code.rfind("AU100", 0) == 0 || in.code.rfind("AU9999", 0) == 0) return 100;
  if (in.code.rfind("AU50", 0) == 0) return 50;
  if (in.code.rfind("AG9999", 0) == 0) return 15;
  return 1000;
}

// The amount of a bar in thousands of yuan, as the bars carry it: price (in
// 0.01 yuan) x volume x the grams a lot for the gold class, price x shares
// for stocks; 0 for the classes without one.
bool IsSpotContract(const Instrument& in) {
  static const char* const prefixes[] = {"AU9999", "AU9995", "AU100", "AU50", "PT9995", "AG9999"};
  if (in.code == "AG999") return true;
  for (const char* prefix : prefixes)
    if (in.code.rfind(prefix, 0) == 0) return true;
  return false;
}

bool HasFuturesRecord(const Instrument& in) {
  const uint16_t market = in.codeType & 0xF000, bourse = in.codeType & 0xFF00;
  return (market == 0x4000 || market == 0x5000 || market == 0x6000) && !IsSpotContract(in) && bourse != 0x6300 &&
         bourse != 0x5100;
}

int32_t BarAmount(const Instrument& in, int64_t priced, int64_t dealt) {
  const uint16_t market = in.codeType & 0xF000;
  if (market == 0x6000 && HasFuturesRecord(in))
    return static_cast<int32_t>(std::min<int64_t>(DeferredInterestBefore + dealt, INT32_MAX));
  const int64_t factor = market == 0x6000 ? GramsPerLot(in) : market == 0x1000 ? 1 : 0;
  return static_cast<int32_t>(std::min<int64_t>(priced * factor / 100000, INT32_MAX));
}

bool IsListedContract(const Instrument& in) {
  const uint16_t market = in.codeType & 0xF000;
  return (market == 0x4000 || market == 0x5000) && HasFuturesRecord(in);
}

int64_t OpenedOfMinute(size_t i, int64_t volume) {
  switch (i % 8) {
    case 0:
      return volume;
    case 1:
    case 5:
      return volume * 3 / 5;
    case 2:
    case 6:
      return (volume + 1) / 2;
    case 3:
    case 7:
      return volume * 2 / 5;
    default:
      return 0;
  }
}

ContractDay ContractDayOf(const Instrument& in, int minutes) {
  ContractDay day;
  day.previousSettlement = in.previousClose + std::max(1, in.previousClose / 1000);
  uint32_t hash = 0;
  for (char c : in.code) hash = hash * 31u + static_cast<unsigned char>(c);
  day.previousInterest = 20000 + static_cast<int32_t>(hash % 30000u);
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t priced = 0, volume = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t v = in.trend[i].volume, opened = OpenedOfMinute(i, v), closed = v - opened;
    priced += int64_t(in.trend[i].price) * v;
    volume += v;
    day.opened += opened;
    day.closed += closed;
    day.longOpened += opened / 2;
    day.longClosed += closed / 2;
  }
  day.shortOpened = day.opened - day.longOpened;
  day.shortClosed = day.closed - day.longClosed;
  day.settlement = volume > 0 ? static_cast<int32_t>(priced / volume) : day.previousSettlement;
  day.interest = static_cast<int32_t>(std::max<int64_t>(0, day.previousInterest + day.opened - day.closed));
  return day;
}

int32_t OpenInterestOf(const Instrument& in, int minutes) {
  if (IsListedContract(in)) return ContractDayOf(in, minutes).interest;
  if ((in.codeType & 0xF000) != 0x6000 || !HasFuturesRecord(in)) return 0;
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t interest = DeferredInterestBefore;
  for (size_t i = 0; i < n; ++i) interest += 2 * OpenedOfMinute(i, in.trend[i].volume) - in.trend[i].volume;
  return static_cast<int32_t>(std::clamp<int64_t>(interest, 0, INT32_MAX));
}

// The packed minute date of the server's today: (year - 1990), month, day,
// hour and minute as two digits each.
static uint32_t PackedMinute(int today, int minuteOfDay) {
  const uint32_t year = static_cast<uint32_t>(today / 10000 - 1990), monthDay = static_cast<uint32_t>(today % 10000);
  return year * 100000000u + monthDay * 10000u + static_cast<uint32_t>(minuteOfDay / 60 * 100 + minuteOfDay % 60);
}

// The calendar day before a date YYYYMMDD.
static int CalendarDayBefore(int date) {
  std::tm t;
  const time_t noon = NoonOf(date, t) - 24 * 60 * 60;
  gmtime_r(&noon, &t);
  return DateOf(t);
}

// A record of each deal of today's first `traded` points: one a point, at
// the whole minute it stands at (the opening one at the open), dated
// MMDDhhmmss by the calendar day it falls on (a night session's evening the
// day before).
static std::vector<Bar> SecondsOf(const Instrument& in, int today, size_t traded) {
  std::vector<Bar> bars;
  const TradingDay& day = TradingDayOf(in.codeType);
  const bool night = !day.sections.empty() && day.sections.front().first >= NightFrom;
  const int evening = CalendarDayBefore(today);
  int64_t dealt = 0;
  for (size_t i = 0; i < traded; ++i) {
    const TrendPoint& t = in.trend[i];
    const int clock = day.MinuteOfPoint(static_cast<int>(i));
    const int date = night && clock >= NightFrom ? evening : today;
    const uint32_t stamp = static_cast<uint32_t>(date % 10000) * 1000000u + static_cast<uint32_t>(clock / 60) * 10000u +
                           static_cast<uint32_t>(clock % 60) * 100u;
    dealt += t.volume;
    bars.push_back({stamp, t.price, t.price, t.price, t.price, BarAmount(in, int64_t(t.price) * t.volume, dealt),
                    static_cast<uint32_t>(t.volume)});
    if (HasFuturesRecord(in)) bars.back().amount = OpenInterestOf(in, static_cast<int>(i + 1));
  }
  return bars;
}

std::vector<Bar> BarsOf(const Instrument& in, uint32_t period, int today, int minutes) {
  std::vector<Bar> bars;
  if (period == 224) {
    const size_t traded = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
    return SecondsOf(in, today, traded);
  }
  if (period == 16) {
    // a day's deals at the mean of its open, high, low and close, as the
    // day history answer has them
    for (const DayBar& d : in.days) {
      const int64_t mean = (int64_t(d.open) + d.high + d.low + d.close) / 4;
      bars.push_back({static_cast<uint32_t>(d.date), d.open, d.high, d.low, d.close,
                      BarAmount(in, mean * d.volume, d.volume), static_cast<uint32_t>(d.volume)});
      // a listed contract's days before today closed at its previous open interest
      if (IsListedContract(in)) bars.back().amount = ContractDayOf(in, 0).previousInterest;
    }
    return bars;
  }
  if (period != 48 && period != 192) return bars;
  const size_t step = period == 48 ? 5 : 1;
  // the minutes traded so far; the bar they end in is dated by its end
  const size_t traded = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t dealt = in.trend.empty() ? 0 : in.trend[0].volume;
  for (size_t i = 1; i < traded; i += step) {
    const size_t end = std::min(traded, i + step);
    const size_t last = std::min(in.trend.size(), i + step) - 1;
    Bar bar{PackedMinute(today, TradingDayOf(in.codeType).MinuteOfPoint(static_cast<int>(last))),
            in.trend[i - 1].price,
            0,
            0,
            0,
            0,
            0};
    bar.high = bar.low = bar.close = bar.open;
    int64_t priced = 0;
    for (size_t k = i; k < end; ++k) {
      bar.high = std::max(bar.high, in.trend[k].price);
      bar.low = std::min(bar.low, in.trend[k].price);
      bar.close = in.trend[k].price;
      bar.volume += static_cast<uint32_t>(in.trend[k].volume);
      priced += int64_t(in.trend[k].price) * in.trend[k].volume;
    }
    dealt += bar.volume;
    bar.amount = HasFuturesRecord(in) ? OpenInterestOf(in, static_cast<int>(end)) : BarAmount(in, priced, dealt);
    bars.push_back(bar);
  }
  return bars;
}

bool TodayBarOf(const Instrument& in, int today, int minutes, Bar& bar) {
  const size_t traded = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  if (traded == 0) return false;
  bar = {static_cast<uint32_t>(today), in.trend[0].price, in.trend[0].price, in.trend[0].price, 0, 0, 0};
  int64_t priced = 0, dealt = 0;
  for (size_t i = 0; i < traded; ++i) {
    const TrendPoint& t = in.trend[i];
    bar.high = std::max(bar.high, t.price);
    bar.low = std::min(bar.low, t.price);
    bar.close = t.price;
    dealt += t.volume;
    priced += int64_t(t.price) * t.volume;
  }
  bar.volume = static_cast<uint32_t>(std::min<int64_t>(dealt, UINT32_MAX));
  bar.amount = HasFuturesRecord(in) ? OpenInterestOf(in, static_cast<int>(traded)) : BarAmount(in, priced, dealt);
  return true;
}

int32_t FiveDayVolume(const Instrument& in) {
  const size_t count = std::min<size_t>(5, in.days.size());
  if (!count) return 0;
  int64_t sum = 0;
  for (size_t i = in.days.size() - count; i < in.days.size(); ++i) sum += in.days[i].volume;
  return static_cast<int32_t>(sum / static_cast<int64_t>(count));
}

int LocalToday() {
  const time_t now = time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return DateOf(t);
}

bool IsDate(int date) {
  if (date < 19900101 || date > 21001231) return false;
  std::tm t;
  NoonOf(date, t);  // normalizes an impossible day into another date
  return DateOf(t) == date;
}

int WeekdayBefore(int date) {
  std::tm t;
  time_t noon = NoonOf(date, t);
  do {
    noon -= 24 * 60 * 60;
    gmtime_r(&noon, &t);
  } while (t.tm_wday == 0 || t.tm_wday == 6);
  return DateOf(t);
}

int TradingDay::MinuteOfPoint(int i) const {
  if (sections.empty()) return 0;
  int passed = 0;
  for (const auto& [open, close] : sections) {
    if (i <= passed + close - open) return (open + i - passed) % 1440;
    passed += close - open;
  }
  return sections.back().second % 1440;
}

namespace {

// The sections of a text "HHMM-HHMM,..." of the simulated exchange in
// trading order: the one that runs over midnight (the night session)
// first, cut at midnight, then the others as the day goes.
TradingDay DayOfSections(const char* text) {
  std::vector<simmarket::Section> parsed;
  TradingDay day;
  if (!simmarket::ParseSections(text, &parsed)) return day;
  std::stable_sort(parsed.begin(), parsed.end(), [](const simmarket::Section& a, const simmarket::Section& b) {
    return (a.to < a.from) > (b.to < b.from);
  });
  for (const simmarket::Section& s : parsed) {
    if (s.to < s.from) {
      day.sections.push_back({s.from, 1440});
      if (s.to > 0) day.sections.push_back({0, s.to});
    } else {
      day.sections.push_back({s.from, s.to});
    }
  }
  for (const auto& [open, close] : day.sections) day.minutes += close - open;
  return day;
}

}  // namespace

namespace {
bool g_goldTradesExchangeDay = false;
}  // namespace

void SetGoldTradesExchangeDay(bool on) { g_goldTradesExchangeDay = on; }

const TradingDay& TradingDayOf(uint16_t codeType) {
  static const TradingDay gold = DayOfSections(simmarket::DefaultSections());
  static const TradingDay others{{{570, 690}, {780, 900}}, 240};
  const bool exchange = g_goldTradesExchangeDay && (codeType & 0xFF00) == (GoldKind & 0xFF00);
  return exchange && gold.minutes > 0 ? gold : others;
}

void MarketData::Generate() {
  struct Seedling {
    uint16_t codeType;
    const char* code;
    const char* name;
    int32_t close;
  } seeds[] = {
      {GoldKind, "AU9999", "黄金9999", 39050}, {GoldKind, "AU9995", "黄金9995", 39010},
      {GoldKind, "AU100", "黄金100克", 39120}, {GoldKind, "AU50", "黄金50克", 39100},
      {GoldKind, "AG9999", "白银9999", 5320},  {GoldKind, "PT9995", "铂金9995", 21500},
      {GoldKind, "AUTD", "黄金延期", 39030},   {GoldKind, "AGTD", "白银延期", 5310},
  };
  Generator g{Seed};
  m_instruments.clear();
  for (auto& s : seeds) {
    Instrument in;
    in.codeType = s.codeType;
    in.code = s.code;
    in.name = s.name;
    in.previousClose = s.close;
    int price = s.close;
    int step = s.close / 500 + 1;
    for (int i = 0; i < FirstTrendPoints; ++i) {
      price += g.Next(2 * step + 1) - step;
      in.trend.push_back({price, 10 + g.Next(500)});
    }
    int close = s.close;
    // dated below: the weekdays up to the one before today
    for (int d = 0; d < HistoryDays; ++d) {
      int open = close + g.Next(2 * step + 1) - step;
      int high = open + g.Next(3 * step);
      int low = open - g.Next(3 * step);
      close = low + g.Next(high - low + 1);
      in.days.push_back({0, open, high, low, close, 1000 + g.Next(90000)});
    }
    m_instruments.push_back(in);
  }
  // the rest of the gold day, walked on from each contract's last point
  Generator later{Seed + 1};
  const int points = TradingDayOf(GoldKind).minutes + 1;
  for (Instrument& in : m_instruments) {
    const int step = in.previousClose / 500 + 1;
    int price = in.trend.back().price;
    while (static_cast<int>(in.trend.size()) < points) {
      price += later.Next(2 * step + 1) - step;
      in.trend.push_back({price, 10 + later.Next(500)});
    }
  }
  // The instruments the trading server trades follow the simulated
  // market's day: its first step is the trend's first minute, and their
  // walk of days ends at its previous close.
  simmarket::Market market(m_seed);
  std::vector<std::vector<simmarket::Book>> day;
  for (int i = 0; i < points; ++i) {
    market.Step();
    day.push_back(market.Books());
  }
  for (const auto& pair : SharedInstruments) {
    const simmarket::Instrument* inst = market.FindInstrument(pair.id);
    for (Instrument& in : m_instruments) {
      if (in.code != pair.code || !inst) continue;
      in.previousClose = static_cast<int32_t>(simmarket::Market::Ticks(*inst, inst->lastClose));
      for (size_t i = 0; i < in.trend.size() && i < day.size(); ++i) {
        for (const simmarket::Book& b : day[i]) {
          if (b.id != pair.id) continue;
          const int lots = b.bidLot + b.askLot;
          in.trend[i] = {static_cast<int32_t>(simmarket::Market::Ticks(*inst, b.last)), lots};
        }
      }
    }
  }
  EndSharedDaysAtPreviousClose();
  OwnPreviousClosesAtLastClose();
  DaysDealAsTheDay();
  EndDaysBeforeToday();
}

// The days of the history deal about what today's whole trend deals: each
// day between 0.7 and 1.3 times it, by where the walk's volume lay in its
// range, so that the five-day volume is the base of a volume ratio near 1.
void MarketData::DaysDealAsTheDay() {
  for (Instrument& in : m_instruments) {
    int64_t day = 0;
    for (const TrendPoint& t : in.trend) day += t.volume;
    if (day <= 0) continue;
    for (DayBar& d : in.days) {
      const int64_t walked = std::min<int64_t>(std::max<int64_t>(int64_t(d.volume) - 1000, 0), 90000);
      d.volume =
          static_cast<decltype(d.volume)>(std::max<int64_t>(1, (day * (70 * 90000 + 60 * walked)) / (100 * 90000)));
    }
  }
}

void MarketData::AddWalked(const Seedling* seeds, size_t count, uint32_t seed) {
  Generator g{seed};
  for (size_t k = 0; k < count; ++k) {
    const Seedling& s = seeds[k];
    if (Find(s.codeType, s.code)) continue;  // a folder's instrument of that code keeps its place
    Instrument in;
    in.codeType = s.codeType;
    in.code = s.code;
    in.name = s.name;
    const int step = s.close / 300 + 1;
    int close = s.close;
    for (int d = 0; d < HistoryDays; ++d) {
      const int open = std::max(step, close + g.Next(2 * step + 1) - step);
      const int high = open + g.Next(3 * step);
      const int low = std::max(1, open - g.Next(3 * step));
      close = low + g.Next(high - low + 1);
      in.days.push_back({0, open, high, low, close, 1000 + g.Next(90000)});
    }
    in.previousClose = close;
    int price = close;
    const int points = TradingDayOf(s.codeType).minutes + 1;
    for (int i = 0; i < points; ++i) {
      price = std::max(1, price + g.Next(2 * step + 1) - step);
      in.trend.push_back({price, 10 + g.Next(500)});
    }
    int date = m_today ? m_today : LocalToday();
    for (auto d = in.days.rbegin(); d != in.days.rend(); ++d) d->date = date = WeekdayBefore(date);
    m_instruments.push_back(in);
  }
}

void MarketData::AddStockMarket() {
  static const Seedling seeds[] = {
      {0x1101, "600000", "浦江银行", 1052}, {0x1101, "600001", "东海钢铁", 456},  {0x1101, "600002", "申城电力", 688},
      {0x1101, "600003", "江南航运", 1275}, {0x1101, "600004", "白云机场", 1530}, {0x1101, "600005", "长河水泥", 923},
      {0x1101, "600006", "华亭汽车", 2210}, {0x1101, "600007", "黄浦置业", 317},
  };
  AddWalked(seeds, sizeof seeds / sizeof seeds[0], 20260102);
  static const Seedling indices[] = {{0x1100, "1A0001", "上证指数", 325000}};
  AddWalked(indices, 1, 20260104);
  FollowShares(0x1100, 0x1101);
  AddShenzhenIndex();
}

void MarketData::AddShenzhenIndex() {
  static const Seedling index[] = {{0x1200, "2A01", "深证成指", 1052000}};
  AddWalked(index, 1, 20260105);
  for (Instrument& in : m_instruments)
    if (in.codeType == 0x1200 && in.code == "2A01" && in.breadth.empty()) DrawBoardBreadth(in);
}

void MarketData::DrawBoardBreadth(Instrument& index) {
  // a board of shares that are not served: their lead follows the index's
  // change with a swing of its own, their count above and below the
  // previous close leans as the index does, and their books hold some 100
  // lots a share on each side
  constexpr int32_t Board = 500;
  const int32_t close = std::max(index.previousClose, 1);
  index.breadth.assign(index.trend.size(), IndexBreadth{});
  int32_t adl = 0, before = close;
  for (size_t i = 0; i < index.trend.size(); ++i) {
    const int32_t price = index.trend[i].price;
    const int64_t change = int64_t(price - close) * 10000 / close;
    IndexBreadth& b = index.breadth[i];
    b.lead = static_cast<int16_t>(std::max<int64_t>(-9999, std::min<int64_t>(9999, change + int64_t(i % 31) - 15)));
    const int32_t lean = static_cast<int32_t>(std::max<int64_t>(-200, std::min<int64_t>(200, change * 2)));
    b.rising = static_cast<int16_t>(Board / 2 - Board / 20 + lean);
    b.falling = static_cast<int16_t>(Board / 2 - Board / 20 - lean);
    b.count = static_cast<int16_t>(Board);
    adl += price > before ? Board / 10 : price < before ? -Board / 10 : 0;
    before = price;
    b.adl = adl;
    b.buy = Board * 100 * 100 + static_cast<int32_t>(i % 17) * 1000;
    b.sell = Board * 100 * 100 + static_cast<int32_t>(i % 13) * 1000;
  }
}

void MarketData::FollowShares(uint16_t indexType, uint16_t shareType) {
  Instrument* index = nullptr;
  std::vector<const Instrument*> shares;
  for (Instrument& in : m_instruments) {
    if (in.codeType == indexType && !index) index = &in;
    if (in.codeType == shareType && !in.trend.empty()) shares.push_back(&in);
  }
  if (!index || shares.empty()) return;
  size_t points = index->trend.size();
  int64_t closes = 0;
  for (const Instrument* s : shares) {
    points = std::min(points, s->trend.size());
    closes += s->previousClose;
  }
  index->trend.resize(points);
  index->breadth.assign(points, IndexBreadth{});
  int32_t adl = 0;
  for (size_t i = 0; i < points; ++i) {
    int64_t prices = 0, volume = 0, change = 0;
    IndexBreadth& b = index->breadth[i];
    for (const Instrument* s : shares) {
      const int32_t price = s->trend[i].price, before = i > 0 ? s->trend[i - 1].price : s->previousClose;
      prices += price;
      volume += s->trend[i].volume;
      change += int64_t(price - s->previousClose) * 10000 / std::max(s->previousClose, 1);
      b.rising += price > s->previousClose;
      b.falling += price < s->previousClose;
      adl += (price > before) - (price < before);
      b.buy += BookVolumeSum(*s, true);
      b.sell += BookVolumeSum(*s, false);
    }
    b.lead = static_cast<int16_t>(change / static_cast<int64_t>(shares.size()));
    b.count = static_cast<int16_t>(shares.size());
    b.adl = adl;
    index->trend[i] = {static_cast<int32_t>(prices * index->previousClose / std::max<int64_t>(closes, 1)),
                       static_cast<int32_t>(std::min<int64_t>(volume, INT32_MAX))};
  }
}

bool IsShareIndex(uint16_t codeType) {
  const uint16_t kind = codeType & 0x000F;
  return (codeType & 0xF000) == 0x1000 && (codeType & 0x0F00) != 0 && (kind == 0 || kind == 14);
}

int32_t BookLevelVolume(uint16_t codeType, bool bid, int level) {
  // a share market's book holds shares in round lots of 100: 100 to 500
  // lots on the bid, 200 to 1000 on the ask
  const int32_t unit = (codeType & 0xF000) == 0x1000 ? ShareBookUnit : 1;
  return (bid ? 10 : 20) * (level + 1) * unit;
}

int32_t BookVolumeSum(const Instrument& in, bool bid) {
  const uint16_t market = in.codeType & 0xF000;
  if (market == 0x8000 || IsShareIndex(in.codeType)) return 0;
  int32_t sum = 0;
  // Hong Kong's levels are lots of 500 shares, the ask a lot deeper
  for (int k = 0; k < 5; ++k)
    sum += market == 0x2000 ? 500 * (k + (bid ? 1 : 2)) : BookLevelVolume(in.codeType, bid, k);
  return sum;
}

void MarketData::DropFirst(size_t count) {
  m_instruments.erase(m_instruments.begin(), m_instruments.begin() + std::min(count, m_instruments.size()));
}

void MarketData::AddHongKong() {
  static const Seedling seeds[] = {{0x2101, "00168", "港城置业", 4235}};
  AddWalked(seeds, 1, 20260103);
}

// A walk at a third of its swing and within 5 percent of the previous
// close: a commodity's day stays within its limits, an index's moves as one.
static void DampDay(std::vector<Instrument>& list, uint16_t bourse) {
  for (Instrument& in : list) {
    if ((in.codeType & 0xFF00) != bourse) continue;
    const int64_t close = in.previousClose, bound = close / 20;
    for (TrendPoint& t : in.trend)
      t.price = static_cast<int32_t>(close + std::clamp<int64_t>((t.price - close) / 3, -bound, bound));
  }
}

void MarketData::AddFutures() {
  static const Seedling seeds[] = {{0x4201, "CU2509", "沪铜2509", 7850000},
                                   {0x4201, "AL2509", "沪铝2509", 2065000},
                                   {0x4201, "RU2509", "橡胶2509", 1462500}};
  AddWalked(seeds, sizeof seeds / sizeof seeds[0], 20260106);
  DampDay(m_instruments, 0x4200);
}

void MarketData::AddOuterMarket() {
  static const Seedling seeds[] = {
      {0x5101, "DJI", "道琼斯工业", 4286000}, {0x5101, "SPX", "标普500", 590000}, {0x5101, "N225", "日经225", 3845000}};
  AddWalked(seeds, sizeof seeds / sizeof seeds[0], 20260107);
  DampDay(m_instruments, 0x5100);
}

void MarketData::EndSharedDaysAtPreviousClose() {
  for (const auto& pair : SharedInstruments)
    for (Instrument& in : m_instruments)
      if (in.code == pair.code) EndDaysAt(in.days, in.previousClose);
}

void MarketData::OwnPreviousClosesAtLastClose() {
  for (Instrument& in : m_instruments) {
    bool shared = false;
    for (const auto& pair : SharedInstruments) shared = shared || in.code == pair.code;
    if (shared || in.days.empty()) continue;
    const int32_t close = in.days.back().close;
    if (close <= 0 || in.previousClose <= 0 || close == in.previousClose) continue;
    const int64_t from = in.previousClose;
    for (TrendPoint& t : in.trend) t.price = static_cast<int32_t>((int64_t(t.price) * close + from / 2) / from);
    in.previousClose = close;
  }
}

void MarketData::EndDaysBeforeToday() {
  for (Instrument& in : m_instruments) {
    int date = m_today;
    for (auto d = in.days.rbegin(); d != in.days.rend(); ++d) d->date = date = WeekdayBefore(date);
  }
}

bool MarketData::Write(const std::string& folder, std::string& error) const {
  mkdir(folder.c_str(), 0755);
  std::ofstream list(folder + "/instruments.txt");
  if (!list) {
    error = "cannot write " + folder + "/instruments.txt";
    return false;
  }
  list << "# code type, code, name (GBK), previous close\n";
  for (auto& in : m_instruments) {
    list << in.codeType << ' ' << in.code << ' ' << in.name << ' ' << in.previousClose << '\n';
    const std::string files = FilesFolder(folder, in, m_instruments);
    mkdir(files.c_str(), 0755);
    std::ofstream trend(files + "trend-" + in.code + ".txt");
    trend << "# price volume, one line per minute\n";
    for (auto& t : in.trend) trend << t.price << ' ' << t.volume << '\n';
    std::ofstream days(files + "day-" + in.code + ".txt");
    days << "# date open high low close volume\n";
    for (auto& d : in.days)
      days << d.date << ' ' << d.open << ' ' << d.high << ' ' << d.low << ' ' << d.close << ' ' << d.volume << '\n';
    if (!trend || !days) {
      error = "cannot write the files of " + in.code;
      return false;
    }
  }
  return true;
}

bool MarketData::Read(const std::string& folder, std::string& error) {
  std::ifstream list(folder + "/instruments.txt");
  if (!list) {
    error = "cannot read " + folder + "/instruments.txt";
    return false;
  }
  m_instruments.clear();
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Instrument in;
    if (!(fields >> in.codeType >> in.code >> in.name >> in.previousClose) || in.code.size() > 6 ||
        in.name.size() > 16) {
      error = "bad line in instruments.txt: " + line;
      return false;
    }
    if (IsOlderGoldType(in.codeType, in.code)) in.codeType = GoldKind;
    // a folder written before the markets had folders of their own holds
    // a second market's files with the first's
    const std::string files = FilesFolder(folder, in, m_instruments);
    auto open = [&](const std::string& name) {
      std::ifstream own(files + name);
      return own ? std::move(own) : std::ifstream(folder + "/" + name);
    };
    std::ifstream trend = open("trend-" + in.code + ".txt");
    while (std::getline(trend, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream f(line);
      TrendPoint t{};
      if (f >> t.price >> t.volume) in.trend.push_back(t);
    }
    std::ifstream days = open("day-" + in.code + ".txt");
    while (std::getline(days, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream f(line);
      DayBar d{};
      if (f >> d.date >> d.open >> d.high >> d.low >> d.close >> d.volume) in.days.push_back(d);
    }
    m_instruments.push_back(in);
  }
  // A folder of an older server holds its gold contracts under the types it
  // gave them (served under the gold kind, above), the shared instruments' walk from the
  // seed closes (far from the market's previous close), the seed closes as
  // the other instruments' previous closes and days from a fixed date; one
  // written on an earlier day ends before yesterday. They are served as this
  // server makes them; the files are left as they are.
  EndSharedDaysAtPreviousClose();
  OwnPreviousClosesAtLastClose();
  EndDaysBeforeToday();
  return true;
}

bool MarketData::Open(const std::string& folder, std::string& error) {
  if (!m_today) m_today = LocalToday();
  if (folder.empty()) {
    Generate();
    return true;
  }
  struct stat st;
  if (stat((folder + "/instruments.txt").c_str(), &st) != 0) {
    Generate();
    if (!Write(folder, error)) return false;
  }
  return Read(folder, error);
}

const Instrument* MarketData::Find(uint16_t codeType, const char code[6]) const {
  const std::string text = CodeText(code);
  for (auto& in : m_instruments)
    if (in.codeType == codeType && in.code == text) return &in;
  return nullptr;
}

const Instrument* MarketData::Lookup(uint16_t codeType, const char code[6]) const {
  const std::string text = CodeText(code);
  const Instrument* bourse = nullptr;
  const Instrument* any = nullptr;
  for (auto& in : m_instruments) {
    if (in.code != text) continue;
    if (in.codeType == codeType) return &in;
    if (!bourse && (in.codeType & 0xFF00) == (codeType & 0xFF00)) bourse = &in;
    if (!any) any = &in;
  }
  return bourse ? bourse : any;
}

std::string MarketData::FilesFolder(const std::string& folder, const Instrument& in,
                                    const std::vector<Instrument>& listed) {
  for (const Instrument& before : listed) {
    if (&before == &in) break;
    if (before.code == in.code && (before.codeType & 0xFF00) != (in.codeType & 0xFF00)) {
      char market[8];
      snprintf(market, sizeof market, "%04X", static_cast<unsigned>(in.codeType & 0xFF00));
      return folder + "/" + market + "/";
    }
  }
  return folder + "/";
}

}  // namespace quotesrv
