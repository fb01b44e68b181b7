#include "sim/quotesrv/server.h"

#include "sim/quotesrv/downloadanswers.h"
#include "sim/quotesrv/infoanswers.h"
#include "sim/quotesrv/loginfiles.h"
#include "sim/quotesrv/stockanswers.h"
#include "sim/quotesrv/trendanswers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>

namespace quotesrv {

namespace {

int g_stopPipe[2] = {-1, -1};
volatile sig_atomic_t g_stop = 0;
constexpr int PollMs = 200;
constexpr int MaximumContainerDepth = 8;
constexpr int PushBatch = 256;
constexpr uint16_t ProbeAnswerFlag = 0x0200;

bool IsPush(uint16_t type) { return (type & 0x0800) && (type & 0x0200); }

std::string TextAt(const uint8_t* p, size_t n) {
  size_t k = 0;
  while (k < n && p[k]) ++k;
  return std::string(reinterpret_cast<const char*>(p), k);
}

// A copy of the request's head with the answer's count, followed by the payload.
Bytes AnswerWithHead(const Bytes& request, const Bytes& payload) {
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  while ((out.size() - HeadLength) % 8) out.push_back(0);
  PutU16(out, 16, static_cast<uint16_t>((out.size() - HeadLength) / 8));
  PutU16(out, 18, 0);
  return out;
}

// The finance answer (2050): the head with the record count at 16, then
// from 20 one 160-byte record per half-year report (June 30 and December
// 31) of the three years before today's, oldest first: the date (YYYYMMDD)
// and the 39 values of the finance table's record of the share
// (`FinanceValuesOf`), the newest report the table's own. An older report's
// amounts and figures per share are 4 percent lower for each report back;
// the share structure and the two ratios stand as they are. No records for
// an instrument without a finance record.
Bytes FinanceAnswer(const Bytes& request, const Instrument& in, int today) {
  constexpr int Reports = 6;
  constexpr size_t FirstAmount = 11, Ratios = 37;  // the values after the share structure, and the ratios
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  const std::vector<float> values = FinanceValuesOf(in);
  const int year = today / 10000;
  int16_t count = 0;
  for (int report = 0; report < Reports && !values.empty(); ++report) {
    AppendI32(out, (year - 3 + report / 2) * 10000 + (report % 2 ? 1231 : 630));
    const double scale = 1 - 0.04 * (Reports - 1 - report);
    for (size_t v = 0; v < values.size(); ++v) {
      const float value = v >= FirstAmount && v < Ratios ? static_cast<float>(values[v] * scale) : values[v];
      uint32_t bits = 0;
      memcpy(&bits, &value, sizeof bits);
      AppendI32(out, static_cast<int32_t>(bits));
    }
    ++count;
  }
  PutU16(out, 16, static_cast<uint16_t>(count));
  PutU16(out, 18, 0);
  return out;
}

// The day history answer (of the request's type): the head with the
// day count at 16, then per day the store's 32-byte record: date, open,
// high, low, close, amount, volume and value.
// K-line records: the payload holds multiplier (i16), stored count (i16),
// start (i32: records the client holds), count (u16), base type (u16:
// 0 or 16 days, 192 one-minute, 48 five-minute, 224 seconds records) and
// the code, 24 bytes in all; a shorter payload holds the code and the count
// at 8 (days). The answer carries
// the `count` records before the newest `start` ones, oldest first; with
// none left for a start above 0 it is 0x0206, no older records. Minute and
// seconds records cover the first `minutes` minutes of today (-1: the whole
// day), where the session's quote answers stand, so the pushes go on after
// the newest one. After the session's pushes (`today`'s minutes traded
// live) the days end with today's day so far, its totals those of the
// minutes pushed, as the real-time record's.
Bytes HistoryAnswer(const Bytes& request, const Instrument& in, int today, int minutes, bool withToday) {
  constexpr size_t RecordSize = 32, KLineParametersSize = 24;
  const size_t payload = HeadLength;
  // the shorter request carries the code and the day count alone
  const bool parameters = request.size() >= payload + KLineParametersSize;
  const int32_t start = parameters ? I32(request.data() + payload + 4) : 0;
  const int wanted = request.size() >= payload + 10 ? U16(request.data() + payload + 8) : 0;
  const uint16_t baseType = parameters ? U16(request.data() + payload + 10) : 0;
  std::vector<std::array<int32_t, 8>> records;
  // the minute bars end where the quote answers stand: the pushes go on from there
  const bool timed = baseType == 192 || baseType == 48 || baseType == 224;
  std::vector<Bar> bars = BarsOf(in, timed ? baseType : 16, today, minutes);
  Bar day;
  if (!timed && withToday && TodayBarOf(in, today, minutes, day)) bars.push_back(day);
  for (const Bar& b : bars)
    records.push_back(
        {static_cast<int32_t>(b.date), b.open, b.high, b.low, b.close, b.amount, static_cast<int32_t>(b.volume), 0});
  const int total = static_cast<int>(records.size());
  const int last = total - std::max(start, 0);
  const int first = std::max(0, last - (wanted > 0 ? wanted : total));
  if (last <= 0 && start > 0) {
    Bytes none(HeadLength, 0);
    memcpy(none.data(), request.data(), std::min<size_t>(16, request.size()));
    PutU16(none, 0, 0x0206);
    return none;
  }
  const size_t n = static_cast<size_t>(std::max(0, last - first));
  Bytes out(HeadLength + RecordSize * n, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  PutU16(out, 16, static_cast<uint16_t>(n));
  PutU16(out, 18, 0);
  for (size_t i = 0; i < n; ++i)
    for (int f = 0; f < 8; ++f) PutI32(out, HeadLength + RecordSize * i + 4 * f, records[first + i][f]);
  return out;
}

// Open, high, low and last of an instrument's first minutes (the previous
// close for all four before its first minute).
struct DayQuote {
  int32_t open, high, low, last;
};
static DayQuote QuoteOf(const Instrument& in, int minutes) {
  size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  DayQuote q{in.previousClose, in.previousClose, in.previousClose, in.previousClose};
  for (size_t i = 0; i < n; ++i) {
    const int32_t price = in.trend[i].price;
    if (i == 0) q.open = q.high = q.low = price;
    q.high = std::max(q.high, price);
    q.low = std::min(q.low, price);
    q.last = price;
  }
  return q;
}

// The 24-byte record of a foreign-exchange class instrument: open, high,
// low, last rate, bid rate and ask rate, the bid one price unit below the
// last and the ask one above (never below one unit). The class carries no
// volume.
static void PutForexRecord(Bytes& out, size_t at, const DayQuote& q) {
  const int32_t fields[6] = {q.open, q.high, q.low, q.last, std::max(q.last - 1, 1), q.last + 1};
  for (int f = 0; f < 6; ++f) PutI32(out, at + 4 * static_cast<size_t>(f), fields[f]);
}

// The size of an instrument's real-time record after its code and summary,
// by its code type, as the market program sizes it: 24 bytes for the
// foreign-exchange class, 112 for stocks and the listed spot contracts of
// the gold class, 80 for indices, 108 for Hong Kong, 164 for other contracts
// (the deferred gold contracts among them).
static size_t RealTimeBodySize(const Instrument& in) {
  const uint16_t type = in.codeType;
  switch (type & 0xF000) {
    case 0x8000:
      return 24;
    case 0x1000: {
      const uint16_t kind = type & 0x000F;
      return (type & 0x0F00) != 0 && (kind == 0 || kind == 14) ? 80 : 112;
    }
    case 0x2000:
      return 108;
    case 0x4000:
    case 0x5000:
    case 0x6000:
      return HasFuturesRecord(in) ? 164 : 112;
    default:
      return 0;
  }
}

// The turnover of a contract of the Shanghai gold spot bourse in units of
// 10,000 yuan, as its real-time records carry it: price (in 0.01 yuan a
// gram) x lots x grams per lot, over the first `minutes` of the trend.
static double GoldAmount(const Instrument& in, int minutes) {
  const int64_t grams = GramsPerLot(in);
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t hundredths = 0;
  for (size_t i = 0; i < n; ++i) hundredths += int64_t(in.trend[i].price) * in.trend[i].volume * grams;
  return static_cast<double>(hundredths) / 1000000;
}

// The 164-byte futures record of a deferred gold contract: open, high, low,
// last, the cumulative volume, the open interest (OpenInterestOf), the
// previous settlement (the previous close), the average price (in the
// price unit), the limits (the previous close plus and minus 10 percent)
// at 44 and 48, the lot 1 at 52, the previous open interest at 56, the
// long opened, long closed, short opened and short closed volume at 60, 64,
// 68 and 72 (each minute's by OpenedOfMinute, half of it long, rounded
// down), the amount at 80 and five bid levels from 84 and five ask levels
// from 124 as price and volume, one price unit apart from the best ones
// (the last deal's price on its side, BestQuotesOf). `extra` (the 24 bytes
// before the record, or -1) gets the minute index, the last minute's
// volume, the outer and inner volume and the volume opened and closed today.
static void PutFuturesRecord(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes) {
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const int32_t volume = static_cast<int32_t>(std::min<int64_t>(q.volume, INT32_MAX - 10000));
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t priced = 0;
  for (size_t i = 0; i < n; ++i) priced += int64_t(in.trend[i].price) * in.trend[i].volume;
  // the volume-weighted average, in the price unit as every price
  const int32_t average = q.volume > 0 ? static_cast<int32_t>(priced / q.volume) : in.previousClose;
  const int32_t fields[] = {q.open,           q.high, q.low, q.last, volume, OpenInterestOf(in, minutes),
                            in.previousClose, average};
  for (size_t f = 0; f < 8; ++f) PutI32(out, at + 4 * f, fields[f]);
  PutI32(out, at + 44, int32_t(int64_t(in.previousClose) * 11 / 10));
  PutI32(out, at + 48, int32_t(int64_t(in.previousClose) * 9 / 10));
  PutI32(out, at + 52, 1);
  PutI32(out, at + 56, DeferredInterestBefore);
  int64_t opened = 0, closed = 0, longOpened = 0, longClosed = 0;
  for (size_t i = 0; i < n; ++i) {
    const int64_t v = in.trend[i].volume, o = OpenedOfMinute(i, v);
    opened += o, closed += v - o;
    longOpened += o / 2, longClosed += (v - o) / 2;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
  PutI32(out, at + 60, clamp(longOpened));
  PutI32(out, at + 64, clamp(longClosed));
  PutI32(out, at + 68, clamp(opened - longOpened));
  PutI32(out, at + 72, clamp(closed - longClosed));
  PutI32(out, at + 80, static_cast<int32_t>(std::min<double>(GoldAmount(in, minutes), INT32_MAX)));
  const BestQuotes best = BestQuotesOf(in, minutes, q.last);
  const int32_t bid = best.bid, ask = best.ask;
  for (int32_t k = 0; k < 5; ++k) {
    PutI32(out, at + 84 + 8 * size_t(k), std::max(bid - k, 1));
    PutI32(out, at + 88 + 8 * size_t(k), BookLevelVolume(in.codeType, true, k));
    PutI32(out, at + 124 + 8 * size_t(k), ask + k);
    PutI32(out, at + 128 + 8 * size_t(k), BookLevelVolume(in.codeType, false, k));
  }
  if (extra >= 0) {
    const size_t e = static_cast<size_t>(extra);
    const int shown = minutes < 0 ? static_cast<int>(in.trend.size()) : minutes;
    PutI32(out, e, std::max(shown - 1, 0));
    PutI32(out, e + 4, q.current);
    PutI32(out, e + 8, static_cast<int32_t>(std::min<int64_t>(q.outer, INT32_MAX)));
    PutI32(out, e + 12, static_cast<int32_t>(std::min<int64_t>(q.inner, INT32_MAX)));
    PutI32(out, e + 16, clamp(opened));
    PutI32(out, e + 20, clamp(closed));
  }
}

// The record of a gold class contract after its summary: the futures record
// for those that carry it, else the stock record (its amount the turnover
// in 10,000 yuan, a float as the stock record holds it).
static void PutGoldRecord(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes) {
  if (RealTimeBodySize(in) == 164) {
    PutFuturesRecord(out, at, extra, in, minutes);
    return;
  }
  PutRequestedBody(out, at, extra, in, minutes);
  PutF32(out, at + 20, static_cast<float>(GoldAmount(in, minutes)));
}

// The classes of the server's own market: the gold class and the foreign
// exchange class (which an edited data folder may hold).
static bool IsOwnMarketClass(const Instrument& in) {
  const uint16_t market = in.codeType & 0xF000;
  return market == 0x6000 || market == 0x8000;
}

// The real-time item of an instrument: its code, the 24-byte summary and
// its record. A foreign-exchange class instrument has a zero summary and its
// 24-byte record; a gold contract, a stock or a Hong Kong instrument has its
// own record and the minute index and current volume in the summary.
static Bytes RealTimeItem(const Instrument& in, int minutes) {
  const size_t body = RealTimeBodySize(in);
  Bytes item(8 + 24 + body, 0);
  PutU16(item, 0, in.codeType);
  memcpy(item.data() + 2, in.code.data(), std::min<size_t>(6, in.code.size()));
  if (IsRequestedMarket(in)) PutRequestedBody(item, 32, 8, in, minutes);
  else if ((in.codeType & 0xF000) == 0x6000) PutGoldRecord(item, 32, 8, in, minutes);
  else PutForexRecord(item, 32, QuoteOf(in, minutes));
  return item;
}

// The real-time answer: per requested instrument of the gold or foreign-
// exchange class, or of a market served on request, its real-time item,
// taken from the first `minutes` of its trend (all of them for -1; none: the
// previous close). Instruments of other classes or unknown codes are left
// out.
Bytes RealTimeAnswer(const Bytes& request, const MarketData& market, int minutes) {
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  uint16_t count = 0;
  for (size_t at = HeadLength; at + 8 <= request.size(); at += 8) {
    const Instrument* in =
        market.Find(U16(request.data() + at), reinterpret_cast<const char*>(request.data() + at + 2));
    if (!in || (!IsOwnMarketClass(*in) && !IsRequestedMarket(*in))) continue;
    Bytes item = RealTimeItem(*in, minutes);
    out.insert(out.end(), item.begin(), item.end());
    ++count;
  }
  PutU16(out, 16, count);
  PutU16(out, 18, 0);
  return out;
}

// The value an instrument ranks by in a column of the quote tables, from
// the quote its real-time item carries; false in `known` for a column the
// server cannot rank by. An instrument without a value (no price yet for
// the change, no previous close for the rates) has none: the answer puts
// it last.
struct RankValue {
  bool known = true;
  bool present = true;
  double value = 0;
};
// The volume ratio of an instrument's first minutes: the day's volume so
// far against the five days' average as dealt in as many minutes, the day's
// trend points (its minutes and the opening) over the points served; none
// without a five-day volume or a price.
static bool VolumeRatioOf(const Instrument& in, int minutes, double& ratio) {
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const size_t served = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  const double fiveDays = FiveDayVolume(in);
  if (fiveDays <= 0 || served == 0 || q.last < 1) return false;
  ratio = static_cast<double>(q.volume) * (TradingDayOf(in.codeType).minutes + 1) / (fiveDays * double(served));
  return true;
}

static RankValue RankValueOf(const Instrument& in, int column, int minutes) {
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const double previous = in.previousClose;
  // the foreign exchange class carries no volume
  const bool volumes = (in.codeType & 0xF000) != 0x8000;
  const double volume = volumes ? static_cast<double>(q.volume) : 0;
  RankValue rank;
  auto none = [&] {
    rank.present = false;
    return rank;
  };
  auto of = [&](double value) {
    rank.value = value;
    return rank;
  };
  switch (column) {
    case 10048:  // 开盘
      return of(q.open);
    case 10049:  // 现价
      return of(q.last);
    case 10053:  // 最高
      return of(q.high);
    case 10054:  // 最低
      return of(q.low);
    case 10055:  // 买入, one price unit below the last
      return of(std::max(q.last - 1, 1));
    case 10056:  // 卖出, one above
      return of(q.last + 1);
    case 10059:  // 昨收
    case 10180:  // 昨结算
      return of(previous);
    case 10050:  // 涨跌
      if (q.last == 0 || previous == 0) return none();
      return of(q.last - previous);
    case 10057:  // 涨幅%
      if (q.last == 0 || previous == 0) return none();
      return of((q.last - previous) * 10000 / previous);
    case 10070:  // 振幅
      if (previous < 1 || q.last < 1) return none();
      return of((static_cast<double>(q.high) - q.low) * 10000 / previous);
    case 10051:  // 总手
    case 10171:  // 成交量
      return of(volume);
    case 10052:  // 现手
    case 10175:  // 现量
      return of(volumes ? q.current : 0);
    case 10067:  // 金额, a gold contract's turnover in 10,000 yuan
      if (!volumes) return of(0);
      return of((in.codeType & 0xF000) == 0x6000 ? GoldAmount(in, minutes) : static_cast<double>(q.amount));
    case 10172:  // 持仓量 of the futures record
      return of(OpenInterestOf(in, minutes));
    case 10060: {  // 量比
      double ratio = 0;
      if (!VolumeRatioOf(in, minutes, ratio)) return none();
      return of(ratio);
    }
    case 10122: {  // 换手率: the volume over the tradable shares (in lots of 100, counted in 10,000 above 10,000)
      double floating = 0;
      if (q.last < 1 || !FinanceItemOf(in, 11157, floating) || floating <= 0) return none();
      const double shares = floating * 100;
      return of(shares > 10000 ? volume / (shares / 10000) : volume / shares);
    }
    case 10124: {  // 市盈率: the last price over the earnings per share
      double earnings = 0;
      if (q.last < 1 || !FinanceItemOf(in, 11195, earnings) || earnings == 0) return none();
      return of(q.last / earnings);
    }
    case 10103:  // 买一量 and 卖一量, the records' first levels
      return of(10);
    case 10113:
      return of(20);
    default:
      rank.known = false;
      return rank;
  }
}

// The sorted page 0x0203, ranked as the bank's server ranks. Body from 20:
// the selection (u16), the first position and the number of positions
// (16 bits, signed), the descending byte at 26, the column id at 28 (its low
// 16 bits count), the listed count at 32 and for the selection 0x800 the
// listed codes from 36. The selection 0x800 takes the listed codes, 0x400 a
// block (the server knows none), 0x13kk the kind kk of every bourse, a
// bourse (low byte 0) its kinds, any other value the code type; of every
// market the server serves. The set is ranked by the column's value
// (RankValueOf), ascending or descending, an instrument without a value
// last in either order, ties by code. The answer: the head with the count
// of the positions sent at 16 and the set's total at 18, then from the
// first position on the positions' real-time items as for 0x0201. A column
// the server cannot rank by, a negative first position or a number below 1
// sends no position.
Bytes SortedPageAnswer(const Bytes& request, const MarketData& market, int minutes) {
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  PutU16(out, 16, 0);
  PutU16(out, 18, 0);
  if (request.size() < HeadLength + 16) return out;
  const uint16_t selection = U16(request.data() + 20);
  const int first = static_cast<int16_t>(U16(request.data() + 22));
  const int number = static_cast<int16_t>(U16(request.data() + 24));
  const bool descending = request[26] != 0;
  const int column = static_cast<int16_t>(U16(request.data() + 28));
  std::vector<const Instrument*> set;
  auto served = [](const Instrument& in) { return IsOwnMarketClass(in) || IsRequestedMarket(in); };
  auto add = [&](const Instrument* in) {
    if (in && served(*in) && std::find(set.begin(), set.end(), in) == set.end()) set.push_back(in);
  };
  if (selection == 0x800) {
    const size_t listed = U16(request.data() + 32);
    for (size_t k = 0; k < listed && HeadLength + 16 + 8 * k + 8 <= request.size(); ++k) {
      const uint8_t* code = request.data() + HeadLength + 16 + 8 * k;
      add(market.Find(U16(code), reinterpret_cast<const char*>(code + 2)));
    }
  } else if (selection != 0x400) {
    for (const Instrument& in : market.Instruments()) {
      const bool kindOfAll = (selection & 0xFF00) == 0x1300 && (in.codeType & 0xFF) == (selection & 0xFF);
      const bool bourse = (selection & 0xFF) == 0 && (in.codeType & 0xFF00) == selection;
      if (kindOfAll || bourse || in.codeType == selection) add(&in);
    }
  }
  PutU16(out, 18, static_cast<uint16_t>(set.size()));
  std::vector<std::pair<const Instrument*, RankValue>> ranked;
  for (const Instrument* in : set) ranked.emplace_back(in, RankValueOf(*in, column, minutes));
  if (ranked.empty() || !ranked.front().second.known || first < 0 || number < 1) return out;
  std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    if (a.second.present != b.second.present) return a.second.present;
    if (a.second.present && a.second.value != b.second.value)
      return descending ? a.second.value > b.second.value : a.second.value < b.second.value;
    return a.first->code < b.first->code;
  });
  uint16_t count = 0;
  for (size_t i = static_cast<size_t>(first); i < ranked.size() && i < static_cast<size_t>(first + number); ++i) {
    Bytes item = RealTimeItem(*ranked[i].first, minutes);
    out.insert(out.end(), item.begin(), item.end());
    ++count;
  }
  PutU16(out, 16, count);
  return out;
}

}  // namespace

Server::~Server() {
  for (auto& c : m_connections) {
    shutdown(c->fd, SHUT_RDWR);
    if (c->thread.joinable()) c->thread.join();
    close(c->fd);
  }
  if (m_listen >= 0) close(m_listen);
}

void Server::StopFromSignal() {
  g_stop = 1;
  if (g_stopPipe[1] >= 0) {
    char b = 1;
    ssize_t ignored = write(g_stopPipe[1], &b, 1);
    (void)ignored;
  }
}

void Server::Log(const std::string& line) {
  if (m_config.logPath.empty()) return;
  std::lock_guard<std::mutex> hold(m_logLock);
  std::ofstream out(m_config.logPath, std::ios::app);
  out << line << '\n';
}

bool Server::Start(std::string& error) {
  // one today for the day history and every answer, however long the server runs
  if (!m_config.today) m_config.today = LocalToday();
  m_market.SetSeed(m_config.seed);
  m_market.SetToday(m_config.today);
  if (!m_market.Open(m_config.dataDir, error)) return false;
  const size_t folders = m_market.Instruments().size();
  if (m_config.stocks) m_market.AddStockMarket();
  if (m_config.hongKong) m_market.AddHongKong();
  if (m_config.futures) m_market.AddFutures();
  if (m_config.outerMarket) m_market.AddOuterMarket();
  if (m_config.addedOnly) m_market.DropFirst(folders);
  if (pipe(g_stopPipe) != 0) {
    error = "no pipe";
    return false;
  }
  m_listen = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(m_config.port));
  if (inet_pton(AF_INET, m_config.bind.c_str(), &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127) {
    error = "the server listens on loopback only: " + m_config.bind;
    return false;
  }
  if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(m_listen, 16) != 0) {
    error = std::string("cannot listen: ") + strerror(errno);
    return false;
  }
  socklen_t len = sizeof a;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
  if (!m_config.portFile.empty()) {
    std::ofstream f(m_config.portFile + ".tmp");
    f << m_port << '\n';
    f.close();
    rename((m_config.portFile + ".tmp").c_str(), m_config.portFile.c_str());
  }
  return true;
}

void Server::Run() {
  while (!g_stop) {
    pollfd p[2] = {{m_listen, POLLIN, 0}, {g_stopPipe[0], POLLIN, 0}};
    if (poll(p, 2, PollMs) <= 0) continue;
    if (p[1].revents) break;
    int fd = accept(m_listen, nullptr, nullptr);
    if (fd < 0) continue;
    // finished connections are joined as new ones arrive
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      if ((*it)->done) {
        (*it)->thread.join();
        close((*it)->fd);
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    Connection* raw = c.get();
    m_connections.push_back(std::move(c));
    raw->thread = std::thread([this, raw] {
      Serve(raw);
      shutdown(raw->fd, SHUT_RDWR);
      raw->done = true;
    });
  }
  Log("STOP");
}

bool Server::ReadMore(Connection* c) {
  while (!g_stop) {
    pollfd p{c->fd, POLLIN, 0};
    int r = poll(&p, 1, PollMs);
    if (r == 0) continue;
    if (r < 0) return false;
    uint8_t buffer[65536];
    ssize_t n = recv(c->fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    c->in.insert(c->in.end(), buffer, buffer + n);
    return true;
  }
  return false;
}

bool Server::Write(Connection* c, const Bytes& bytes) {
  size_t piece = m_config.split > 0 ? static_cast<size_t>(m_config.split) : bytes.size();
  for (size_t at = 0; at < bytes.size();) {
    size_t n = std::min(piece, bytes.size() - at);
    ssize_t r = send(c->fd, bytes.data() + at, n, MSG_NOSIGNAL);
    if (r <= 0) return false;
    at += static_cast<size_t>(r);
  }
  return true;
}

Bytes Server::Wrap(const Bytes& answer, bool tunnel) {
  Bytes payload = answer;
  if (static_cast<int>(answer.size()) > m_config.compressLimit) {
    Bytes packed = Pack(answer);
    if (!packed.empty() && packed.size() < answer.size()) payload = packed;
  }
  Bytes frame = Frame(payload);
  if (!tunnel) return frame;
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(frame.size()) +
      "\r\n\r\n";
  Bytes out(head.begin(), head.end());
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

bool Server::UnpackPayload(Bytes& payload) {
  if (payload.size() < 2 || U16(payload.data()) != TypePacked) return true;
  Bytes plain;
  if (!Unpack(payload, plain)) return false;
  Log("INFLATED " + std::to_string(payload.size()) + " " + std::to_string(plain.size()));
  payload.swap(plain);
  return true;
}

std::string Server::PeerAddress(int fd) const {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  char text[INET_ADDRSTRLEN] = {0};
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

void Server::Serve(Connection* c) {
  while (c->in.size() < 4)
    if (!ReadMore(c)) return;
  if (strncasecmp(reinterpret_cast<const char*>(c->in.data()), "GET ", 4) == 0) {
    Log("TUNNEL");
    c->tunnel = true;
    {
      std::lock_guard<std::mutex> hold(m_tunnelLock);
      c->loggedIn = m_tunnelLogins.count(PeerAddress(c->fd)) > 0;
    }
    ServeTunnel(c);
  } else {
    ServeFramed(c);
  }
}

void Server::ServeFramed(Connection* c) {
  for (;;) {
    while (c->in.size() < 8)
      if (!ReadMore(c)) return;
    if (U16(c->in.data()) == TypeCookie) {
      int32_t rest = I32(c->in.data() + 4);
      if (rest < 0 || rest > MaximumFrame) return Log("BADCOOKIE");
      while (c->in.size() < static_cast<size_t>(rest) + 8)
        if (!ReadMore(c)) return;
      Log("COOKIE " + std::to_string(rest + 8) + " " + TextAt(c->in.data() + 32, 14));
      std::string text = "errno=" + m_config.cookieErrno + "\n";
      Bytes answer(32, 0);
      PutU16(answer, 0, TypeCookie);
      answer.insert(answer.end(), text.begin(), text.end());
      PutI32(answer, 4, static_cast<int32_t>(answer.size() - 8));
      c->in.erase(c->in.begin(), c->in.begin() + rest + 8);
      if (!Write(c, answer)) return;
      continue;
    }
    if (memcmp(c->in.data(), "2010", 4) != 0) return Log("BADFRAME " + Hex(c->in.data(), 8));
    int32_t length = I32(c->in.data() + 4);
    if (length < 0 || length >= MaximumFrame) return Log("BADLENGTH " + std::to_string(length));
    while (c->in.size() < static_cast<size_t>(length) + 8)
      if (!ReadMore(c)) return;
    Bytes payload(c->in.begin() + 8, c->in.begin() + 8 + length);
    c->in.erase(c->in.begin(), c->in.begin() + 8 + length);
    if (!UnpackPayload(payload)) return Log("BADPACK");
    bool afterLogin = c->loggedIn;
    std::vector<Bytes> answers;
    Answer(c, payload, answers, 0);
    if (afterLogin && m_config.notices.answersInContainer) ContainAnswers(answers);
    Bytes out;
    for (auto& a : answers) {
      Bytes w = Wrap(a, false);
      out.insert(out.end(), w.begin(), w.end());
    }
    if (out.empty()) continue;
    if (afterLogin && m_config.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_config.delayMs));
    if (!afterLogin && c->loggedIn && m_config.loginDelayMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(m_config.loginDelayMs));
    if (afterLogin && m_config.stallAfter > 0 && !c->stalled) {
      // the head of the answer, then nothing until the client sends again
      c->stalled = true;
      size_t cut = std::min(out.size(), static_cast<size_t>(m_config.stallAfter));
      if (!Write(c, Bytes(out.begin(), out.begin() + static_cast<long>(cut)))) return;
      Log("STALL " + std::to_string(cut));
      size_t waiting = c->in.size();
      while (c->in.size() == waiting)
        if (!ReadMore(c)) return;
      out.erase(out.begin(), out.begin() + static_cast<long>(cut));
    }
    if (!out.empty() && !Write(c, out)) return;
  }
}

void Server::ServeTunnel(Connection* c) {
  for (;;) {
    size_t end;
    for (;;) {
      std::string text(c->in.begin(), c->in.end());
      end = text.find("\r\n\r\n");
      if (end != std::string::npos) break;
      if (c->in.size() > 4 * 1024 * 1024) return Log("BADREQUEST too long");
      if (!ReadMore(c)) return;
    }
    std::string head(c->in.begin(), c->in.begin() + end);
    c->in.erase(c->in.begin(), c->in.begin() + end + 4);
    std::string line = head.substr(0, head.find("\r\n"));
    size_t query = line.find("/hqKwl.dll?");
    size_t version = line.rfind(" HTTP/");
    if (strncasecmp(line.c_str(), "GET ", 4) != 0 || query == std::string::npos || version == std::string::npos ||
        version < query + 11 + 8)
      return Log("BADREQUEST " + line.substr(0, 80));
    std::string serial = line.substr(query + 11, 8);
    bool ok = false;
    Bytes payload = DecodeLetters(line.substr(query + 19, version - query - 19), ok);
    if (!ok) return Log("BADREQUEST letters");
    std::string authorization;
    size_t at = head.find("\r\nProxy-Authorization: ");
    if (at != std::string::npos) authorization = head.substr(at + 23, head.find("\r\n", at + 2) - at - 23);
    Log("REQUEST " + serial + " " + std::to_string(payload.size()) +
        (authorization.empty() ? "" : " " + authorization));
    if (!UnpackPayload(payload)) return Log("BADPACK");
    std::vector<Bytes> answers;
    Answer(c, payload, answers, 0);
    Bytes out;
    if (answers.empty()) answers.push_back(Bytes());
    for (auto& a : answers) {
      Bytes w = Wrap(a, true);
      out.insert(out.end(), w.begin(), w.end());
    }
    if (!Write(c, out)) return;
  }
}

void Server::AnswerLogin(Connection* c, const Bytes& p, bool plain, std::vector<Bytes>& answers) {
  std::string user, verdict;
  int kind = 258;
  bool match = true;
  if (plain) {
    user = TextAt(p.data() + 16, 16);
    std::string password = TextAt(p.data() + 32, 16);
    if (!m_config.user.empty()) match = user == m_config.user && password == m_config.password.substr(0, 16);
    Log("PLAINLOGIN user=" + user + (match ? " ok" : " bad"));
  } else {
    kind = U16(p.data());
    user = TextAt(p.data() + 20, 64);
    std::string digest = TextAt(p.data() + 84, 64);
    if (!m_config.user.empty())
      match = user == m_config.user && digest == PasswordDigest(m_config.password, m_config.digestKey);
    Log("LOGIN user=" + user + " kind=" + std::to_string(kind) + " option=" + std::to_string(U16(p.data() + 18)) +
        " count=" + std::to_string(U16(p.data() + 16)) + (match ? " ok" : " bad"));
  }
  if (m_config.login == "silent") return;
  bool refuse = !match || m_config.login == "refuse" || m_config.login == "notice";
  const std::string& text = refuse ? m_config.refuseText : std::string("欢迎");
  Bytes answer(24, 0);
  if (refuse && m_config.login == "notice") {
    PutU16(answer, 0, TypeTextNotice);
    answer.resize(20);
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(0);
  } else {
    PutU16(answer, 0, LoginAnswerType(kind));
    if (!refuse) PutI32(answer, 4, m_config.notices.serverId);
    if (m_config.probes) PutU16(answer, 10, ProbeAnswerFlag);
    PutU16(answer, 16, refuse ? 1 : 0);
    PutI32(answer, 20, static_cast<int32_t>(text.size()));
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(0);
  }
  while (answer.size() < 64) answer.push_back(0);
  c->loggedIn = !refuse;  // a refused login closes what an earlier one opened
  if (c->tunnel) {
    std::lock_guard<std::mutex> hold(m_tunnelLock);
    if (refuse) m_tunnelLogins.erase(PeerAddress(c->fd));
    else m_tunnelLogins.insert(PeerAddress(c->fd));
  }
  answers.push_back(answer);
  if (!refuse && m_config.loginFiles) AppendLoginFiles(answers);
  // the shares' finance table goes with the files of the login
  if (!refuse && m_config.loginFiles && m_config.stocks) answers.push_back(FinanceTableAnswer(m_market));
  // the latest figures come after the table they update
  if (!refuse && m_config.financeUpdate) answers.push_back(FinanceUpdateAnswer(m_market));
  if (!refuse) AppendNotices(m_config.notices, answers);
}

void Server::Answer(Connection* c, const Bytes& p, std::vector<Bytes>& answers, int depth) {
  if (p.size() == LoginRecordLength && I32(p.data() + 4) == 3 && U16(p.data() + 16) == 16)
    return AnswerLogin(c, p, false, answers);
  if (p.size() == PlainLoginLength && U16(p.data()) == TypePlainLogin) return AnswerLogin(c, p, true, answers);
  if (!c->loggedIn) return Log("NOTLOGGEDIN " + std::to_string(p.size()));
  if (p.size() == 4) {
    uint16_t type = U16(p.data());
    Log(type == TypeProbe ? "PROBE" : "KEEPALIVE");
    if (type == TypeProbe) answers.push_back({0x05, 0x09, 0, 0});
    return;
  }
  if (p.size() < HeadLength) return Log("SHORT " + std::to_string(p.size()));
  uint16_t type = U16(p.data());
  if (type == TypeContainer) {
    int count = static_cast<int16_t>(U16(p.data() + 16));
    size_t position = 18 + 2 * static_cast<size_t>(std::max(count, 0));
    if (count < 0 || position > p.size() || depth >= MaximumContainerDepth) return Log("BADCONTAINER");
    Log("CONTAINER " + std::to_string(count));
    for (int i = 0; i < count; ++i) {
      size_t size = U16(p.data() + 18 + 2 * i);
      if (position + size > p.size()) return Log("BADCONTAINER member");
      Answer(c, Bytes(p.begin() + position, p.begin() + position + size), answers, depth + 1);
      position += size;
    }
    return;
  }
  char name[16];
  snprintf(name, sizeof name, "0x%04X", type);
  std::string line = std::string("REQ ") + name + " " + std::to_string(p.size());
  // a K-line request tells the records it asks for: from the newest
  // `start` on back, `count` of them
  constexpr size_t KLineParametersEnd = HeadLength + 24;
  if (type == 0x0402 && p.size() >= KLineParametersEnd)
    line += " start " + std::to_string(I32(p.data() + HeadLength + 4)) + " count " +
            std::to_string(U16(p.data() + HeadLength + 8));
  Log(line);
  if (IsPush(type)) return Subscribe(c, p, answers);
  if (type == TypeDownload) {
    const int minutes = c->minutesPushed >= 0 ? c->minutesPushed : m_config.trendPoints;
    for (Bytes& part : DownloadAnswers(p, m_market, m_config.today, minutes)) answers.push_back(std::move(part));
    return;
  }
  const bool pushed = c->minutesPushed >= 0;
  Bytes answer = AnswerRequest(p, pushed ? c->minutesPushed : m_config.trendPoints, pushed);
  if (!answer.empty()) answers.push_back(answer);
}

// The composite ranking 0x0205. Body from 20: class (u16; its top four
// bits choose the instruments of that market class), rows per block, block
// mask. The answer is the head with the mask of the blocks present at 16,
// the rows per block at 18, the minutes of the fast rankings (5) at 22 and
// from 24 every asked block's records, rows x 16 bytes each (code type,
// code, last price, ranking value), padded with zero records: rise and fall
// by the change against the previous close (percent x 100), the fast ones
// by the change over the last five minutes, the bid ratios 0, amplitude by
// (high - low) / previous close, the volume ratio x 100 (VolumeRatioOf; 0
// without one), amount in hundreds of yuan (the sum of price x volume,
// prices in 0.01 yuan, over 10,000), so that the board's two decimals read
// 10,000 yuan as the 金额 column does; a futures contract's counts its lots,
// as the futures form's 总额 does. A share index ranks in none.
Bytes CompositeRankingAnswer(const Bytes& request, const MarketData& market, int minutes) {
  Bytes out(24, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  if (request.size() < HeadLength + 6) return out;
  const uint16_t marketClass = U16(request.data() + 20) & 0xF000;
  const size_t rows = std::min<size_t>(U16(request.data() + 22), 100);
  const uint16_t asked = U16(request.data() + 24) & 0x01FF;
  constexpr int FastMinutes = 5;
  std::vector<const Instrument*> set;
  for (const Instrument& in : market.Instruments())
    if ((in.codeType & 0xF000) == marketClass && !IsShareIndex(in.codeType)) set.push_back(&in);
  auto change = [](int64_t from, int64_t to) -> int32_t { return from ? int32_t((to - from) * 10000 / from) : 0; };
  auto value = [&](const Instrument& in, uint16_t bit) -> int32_t {
    const DayQuote q = QuoteOf(in, minutes);
    size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
    int64_t amount = 0;
    for (size_t i = 0; i < n; ++i) amount += int64_t(in.trend[i].price) * in.trend[i].volume;
    const int32_t before = n > FastMinutes ? in.trend[n - 1 - FastMinutes].price : (n ? in.trend[0].price : q.last);
    switch (bit) {
      case 0x001:
      case 0x002:
        return change(in.previousClose, q.last);
      case 0x004:
      case 0x008:
        return change(before, q.last);
      case 0x040:
        return in.previousClose ? int32_t(int64_t(q.high - q.low) * 10000 / in.previousClose) : 0;
      case 0x080: {
        double ratio = 0;
        return VolumeRatioOf(in, minutes, ratio) ? int32_t(std::lround(ratio * 100)) : 0;
      }
      case 0x100:
        return int32_t(std::min<int64_t>(amount / 10000, INT32_MAX));
      default:
        return 0;
    }
  };
  uint16_t present = 0;
  Bytes records;
  for (uint16_t bit = 0x001; bit <= 0x100; bit = uint16_t(bit << 1)) {
    if (!(asked & bit)) continue;
    present |= bit;
    std::vector<const Instrument*> order = set;
    const bool falling = bit == 0x002 || bit == 0x008 || bit == 0x020;
    std::stable_sort(order.begin(), order.end(), [&](const Instrument* a, const Instrument* b) {
      const int32_t va = value(*a, bit), vb = value(*b, bit);
      if (va != vb) return falling ? va < vb : va > vb;
      return a->code < b->code;
    });
    for (size_t k = 0; k < rows; ++k) {
      Bytes record(16, 0);
      if (k < order.size()) {
        PutU16(record, 0, order[k]->codeType);
        memcpy(record.data() + 2, order[k]->code.data(), std::min<size_t>(6, order[k]->code.size()));
        PutI32(record, 8, QuoteOf(*order[k], minutes).last);
        PutI32(record, 12, value(*order[k], bit));
      }
      records.insert(records.end(), record.begin(), record.end());
    }
  }
  PutU16(out, 16, present);
  PutU16(out, 18, uint16_t(rows));
  PutU16(out, 20, 0);
  PutU16(out, 22, FastMinutes);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// The names of the bourses the server serves (null for another).
static const char* BourseName(uint16_t bourse) {
  switch (bourse) {
    case 0x6100:
      return "黄金-上海现货";
    case 0x1100:
      return "上海证券";
    case 0x2100:
      return "香港联交所";
    case 0x1200:
      return "深圳证券";
    case 0x4200:
      return "上海期货";
    case 0x5100:
      return "国际市场";
    default:
      return nullptr;
  }
}

// The slot of a kind record inside its bourse, where the market program
// looks a code type's kind up: the low byte for the foreign bourse 0x5100,
// else the low digit.
static size_t KindSlot(uint16_t type) { return (type & 0xFF00) == 0x5100 ? (type & 0x00FF) : (type & 0x000F); }

// The name of a kind the server serves ("" for another).
static const char* KindName(uint16_t type) {
  switch (type) {
    case GoldKind:
      return "上海黄金";
    case GoldKind & 0xFF00:
      return "黄金全部";
    case 0x1100:
      return "上证指数";
    case 0x1101:
      return "上证A股";
    case 0x1200:
      return "深证指数";
    case 0x1201:
      return "深证A股";
    case 0x2101:
      return "港股主板";
    case 0x4201:
      return "上期商品";
    case 0x5101:
      return "国际指数";
    default:
      return "";
  }
}

// The initial-data answer: the request's head with the market count (int16)
// at 16 and the request flag 0 at 18, then per bourse (code type AND 0xFF00)
// a 32-byte head (name, code type, kind count, date, check value), its
// 80-byte kinds, the contract count in a 4-byte word and the 32-byte
// contracts (name, code type and code, previous close, the average day
// volume of the last five days, the base of the volume ratio).
// Each kind sits in its code type's slot (`KindSlot`), the slots before it
// filled: every kind record has the name, type, contract count, first index,
// price unit 100, the minutes of the bourse's trading day, the minutes traded
// so far (what the trends serve, `trendPoints` cutting them), the sections
// and two decimals. A slot of no served kind is blank but for the trading day,
// so a lookup that lands there still finds the bourse's day; the gold
// bourse's slot 0 is its whole list under the bourse's own type ("黄金全部",
// the kind its quote command opens).
static Bytes InitialData(const Bytes& request, const std::vector<Instrument>& list, int date, int trendPoints) {
  std::vector<uint16_t> bourses;
  for (const Instrument& in : list)
    if (std::find(bourses.begin(), bourses.end(), uint16_t(in.codeType & 0xFF00)) == bourses.end())
      bourses.push_back(uint16_t(in.codeType & 0xFF00));
  Bytes out(HeadLength, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(HeadLength, request.size()));
  PutU16(out, 16, uint16_t(bourses.size()));
  PutU16(out, 18, 0);
  for (uint16_t bourse : bourses) {
    // the bourse's contracts in the order of their kinds' slots
    std::vector<uint16_t> kinds;
    for (const Instrument& in : list)
      if ((in.codeType & 0xFF00) == bourse && std::find(kinds.begin(), kinds.end(), in.codeType) == kinds.end())
        kinds.push_back(in.codeType);
    std::sort(kinds.begin(), kinds.end(), [](uint16_t a, uint16_t b) { return KindSlot(a) < KindSlot(b); });
    std::vector<const Instrument*> contracts;
    std::vector<Bytes> slots;
    const TradingDay& day = TradingDayOf(bourse);
    // the minutes traded so far: the points served of the longest trend of
    // the kind (of the bourse for a blank slot) less the opening one
    auto elapsed = [&](uint16_t type) {
      size_t points = 0;
      for (const Instrument& in : list)
        if ((in.codeType & 0xFF00) == bourse && (type == bourse || in.codeType == type))
          points = std::max(points, in.trend.size());
      if (trendPoints >= 0) points = std::min(points, size_t(trendPoints));
      return uint16_t(std::min<size_t>(points > 0 ? points - 1 : 0, size_t(day.minutes)));
    };
    auto blank = [&]() {
      Bytes kind(80, 0);
      PutU16(kind, 26, 100);
      PutU16(kind, 28, uint16_t(day.minutes));
      PutU16(kind, 30, elapsed(bourse));
      for (size_t i = 0; i < 11; ++i) {
        const bool used = i < day.sections.size();
        PutU16(kind, 32 + 4 * i, uint16_t(used ? day.sections[i].first : -1));
        PutU16(kind, 34 + 4 * i, uint16_t(used ? day.sections[i].second : -1));
      }
      PutU16(kind, 78, 2);
      return kind;
    };
    auto name = [](Bytes& kind, uint16_t type) {
      const char* text = KindName(type);
      memcpy(kind.data(), text, std::min<size_t>(20, strlen(text)));
    };
    for (uint16_t type : kinds) {
      const size_t slot = KindSlot(type);
      while (slots.size() <= slot) slots.push_back(blank());
      Bytes& kind = slots[slot];
      int count = 0;
      for (const Instrument& in : list)
        if (in.codeType == type) {
          contracts.push_back(&in);
          ++count;
        }
      name(kind, type);
      PutU16(kind, 20, type);
      PutU16(kind, 22, uint16_t(count));
      PutU16(kind, 30, elapsed(type));
      PutU16(kind, 24, uint16_t(contracts.size() - size_t(count)));
    }
    if (bourse == (GoldKind & 0xFF00) && !slots.empty() && U16(slots[0].data() + 20) == 0) {
      name(slots[0], bourse);
      PutU16(slots[0], 20, bourse);
      PutU16(slots[0], 22, uint16_t(contracts.size()));
    }
    Bytes head(32, 0);
    char text[21] = {};
    if (const char* known = BourseName(bourse)) strncpy(text, known, 20);
    else snprintf(text, sizeof text, "%04x", bourse);
    memcpy(head.data(), text, strlen(text));
    PutU16(head, 20, bourse);
    PutU16(head, 22, uint16_t(slots.size()));
    PutI32(head, 24, date);
    out.insert(out.end(), head.begin(), head.end());
    for (const Bytes& kind : slots) out.insert(out.end(), kind.begin(), kind.end());
    Bytes count(4, 0);
    PutI32(count, 0, int32_t(contracts.size()));
    out.insert(out.end(), count.begin(), count.end());
    for (const Instrument* in : contracts) {
      Bytes entry(32, 0);
      memcpy(entry.data(), in->name.data(), std::min<size_t>(16, in->name.size()));
      PutU16(entry, 16, in->codeType);
      memcpy(entry.data() + 18, in->code.data(), std::min<size_t>(6, in->code.size()));
      PutI32(entry, 24, in->previousClose);
      PutI32(entry, 28, FiveDayVolume(*in));
      out.insert(out.end(), entry.begin(), entry.end());
    }
  }
  return out;
}

// The price limits 0x0207 of the head's code: the first 16 head bytes, the
// code at 16, then at 28 and 32 the limit-up and limit-down prices, the
// previous close plus and minus 10 percent. 36 bytes.
Bytes PriceLimitAnswer(const Bytes& request, const Instrument& in) {
  Bytes out(36, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  memcpy(out.data() + 16, request.data() + 8, std::min<size_t>(8, request.size() > 8 ? request.size() - 8 : 0));
  PutI32(out, 28, int32_t(int64_t(in.previousClose) * 11 / 10));
  PutI32(out, 32, int32_t(int64_t(in.previousClose) * 9 / 10));
  return out;
}

// The average close of an instrument's last `days` days (fewer when its
// history is shorter; 0 without one).
static int32_t AverageClose(const Instrument& in, size_t days) {
  const size_t count = std::min(days, in.days.size());
  if (!count) return 0;
  int64_t sum = 0;
  for (size_t i = in.days.size() - count; i < in.days.size(); ++i) sum += in.days[i].close;
  return int32_t(sum / int64_t(count));
}

// The highest high (or lowest low) of an instrument's last `days` days; 0
// without a history.
static int32_t Extreme(const Instrument& in, size_t days, bool high) {
  const size_t count = std::min(days, in.days.size());
  int32_t value = 0;
  for (size_t i = in.days.size() - count; i < in.days.size(); ++i) {
    const int32_t price = high ? in.days[i].high : in.days[i].low;
    if (i == in.days.size() - count || (high ? price > value : price < value)) value = price;
  }
  return value;
}

// The trading statistics 0x0606 of the head's code, 68 bytes after the first
// 16 head bytes: the minutes traded (the day's points less one), the total
// volume, the amount (float, the sum of price x volume / 100), the last
// price, the deals (one per point), the 10-, 20- and 50-day averages of the
// closes, the highs and lows of the last 22 days and of the last 250, and
// one unused word.
Bytes StatisticsAnswer(const Bytes& request, const Instrument& in, int minutes) {
  Bytes out(68, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  int64_t volume = 0;
  double amount = 0;
  for (size_t i = 0; i < n; ++i) {
    volume += in.trend[i].volume;
    amount += double(in.trend[i].price) * in.trend[i].volume / 100;
  }
  auto average = [&](size_t days) { return AverageClose(in, days); };
  auto extreme = [&](size_t days, bool high) { return Extreme(in, days, high); };
  const float total = static_cast<float>(amount);
  uint32_t bits = 0;
  memcpy(&bits, &total, sizeof bits);
  PutI32(out, 16, n ? int32_t(n) - 1 : 0);
  PutI32(out, 20, int32_t(std::min<int64_t>(volume, INT32_MAX)));
  PutI32(out, 24, static_cast<int32_t>(bits));
  PutI32(out, 28, QuoteOf(in, minutes).last);
  PutI32(out, 32, int32_t(n));
  PutI32(out, 36, average(10));
  PutI32(out, 40, average(20));
  PutI32(out, 44, average(50));
  PutI32(out, 48, extreme(22, true));
  PutI32(out, 52, extreme(22, false));
  PutI32(out, 56, extreme(250, true));
  PutI32(out, 60, extreme(250, false));
  return out;
}

// The statistics of a contract 0x060A, read by the value table of the
// contracts with the futures record: the first 16 head bytes, the previous
// close as reference price at 28, the 10-, 20- and 50-day averages of the
// closes at 52, 56 and 60, the highest high and lowest low of the month
// (the last 22 days) at 64 and 68 and of 52 weeks (the last 250 days, or as
// many as the history holds) at 72 and 76; 80 bytes, the rest zero.
static Bytes ContractStatisticsAnswer(const Bytes& request, const Instrument& in) {
  Bytes out(80, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  PutI32(out, 28, in.previousClose);
  PutI32(out, 52, AverageClose(in, 10));
  PutI32(out, 56, AverageClose(in, 20));
  PutI32(out, 60, AverageClose(in, 50));
  PutI32(out, 64, Extreme(in, 22, true));
  PutI32(out, 68, Extreme(in, 22, false));
  PutI32(out, 72, Extreme(in, 250, true));
  PutI32(out, 76, Extreme(in, 250, false));
  return out;
}

// The big orders of a contract 0x0901: the first 16 head bytes, a 128-byte
// block and a 32-bit field (zero), then one 24-byte record per trend minute
// served: the minute, the contract's code, the minute's price, its volume
// in lots and one trade. The client keeps those of its class of volumes.
static Bytes BigOrderAnswer(const Bytes& request, const Instrument& in, int minutes) {
  const size_t served = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  constexpr size_t Head = 16 + 128 + 4, Record = 24;
  Bytes out(Head + Record * served, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  for (size_t i = 0; i < served; ++i) {
    const size_t at = Head + Record * i;
    PutI32(out, at, int32_t(i));
    PutU16(out, at + 4, in.codeType);
    memcpy(out.data() + at + 6, in.code.data(), std::min<size_t>(6, in.code.size()));
    PutI32(out, at + 12, in.trend[i].price);
    PutI32(out, at + 16, in.trend[i].volume);
    PutI32(out, at + 20, 1);
  }
  return out;
}

// The day's order-book snapshots of a contract 0x0608: the first 16 head
// bytes, the day at 20, the count at 24, then one 58-byte record per trend
// point (at most the points served, and no more than the request's count
// at 30 asks for, the newest ones): its minute, the running total volume,
// the price, the open interest (OpenInterestOf; a spot contract's 10000
// plus the running volume), the buy and
// sell price one unit below and above with volumes 1 and 2, the open
// interest of the point before as reference, and four counts 1 to 4.
static Bytes OrderBookAnswer(const Bytes& request, const Instrument& in, int minutes, int today) {
  const size_t served = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  size_t wanted = served;
  if (request.size() >= 32) wanted = std::min<size_t>(served, U16(request.data() + 30));
  const size_t first = served - wanted;
  constexpr size_t Head = 28, Record = 58;
  Bytes out(Head + Record * wanted, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  PutI32(out, 20, today);
  PutI32(out, 24, int32_t(wanted));
  int64_t total = 0;
  for (size_t i = 0; i < first; ++i) total += in.trend[i].volume;
  // the open interest as a contract's real-time record counts it (a spot
  // contract's 10000 plus the running volume)
  const bool held = HasFuturesRecord(in);
  int32_t interest = held ? OpenInterestOf(in, int(first)) : int32_t(DeferredInterestBefore + total);
  for (size_t i = first; i < served; ++i) {
    const size_t at = Head + Record * (i - first);
    const int32_t before = interest;
    total += in.trend[i].volume;
    interest = held ? OpenInterestOf(in, int(i + 1)) : int32_t(DeferredInterestBefore + total);
    PutU16(out, at, uint16_t(i));
    PutI32(out, at + 2, int32_t(std::min<int64_t>(total, INT32_MAX)));
    PutI32(out, at + 6, in.trend[i].price);
    PutI32(out, at + 18, interest);
    PutI32(out, at + 22, in.trend[i].price - 1);
    PutI32(out, at + 26, 1);
    PutI32(out, at + 30, in.trend[i].price + 1);
    PutI32(out, at + 34, 2);
    PutI32(out, at + 38, before);
    for (int k = 0; k < 4; ++k) PutI32(out, at + 42 + 4 * k, k + 1);
  }
  return out;
}

Bytes Server::AnswerRequest(const Bytes& request, int quoteMinutes, bool pushed) {
  uint16_t type = U16(request.data());
  const Instrument* in = m_market.Lookup(U16(request.data() + 8), reinterpret_cast<const char*>(request.data() + 10));
  // today's minutes stand where the quote answers do: after the session's
  // pushes up to the last minute pushed
  if (in && IsTrendAnswerType(type)) return TrendAnswer(request, *in, quoteMinutes, m_config.today);
  Bytes payload;
  switch (type) {
    case 0x0101:  // the initial data: every market with its kinds and contracts
      return InitialData(request, m_market.Instruments(), m_config.today, m_config.trendPoints);
    case 0x0400:
    case 0x0402:
      if (!in) break;
      return HistoryAnswer(request, *in, m_config.today, quoteMinutes, pushed);
    case 0x0201:
      return RealTimeAnswer(request, m_market, quoteMinutes);
    case 0x0602:  // the order-book snapshots of a share or Hong Kong stock served on request; else an echo
      if (!in || ((in->codeType & 0xF000) != 0x1000 && (in->codeType & 0xF000) != 0x2000)) break;
      return BookSnapshotAnswer(request, *in, quoteMinutes, m_config.today);
    case 0x0202:  // the report of the stock market served on request; else an echo
      if (!m_config.stocks) break;
      return ReportAnswer(request, m_market, quoteMinutes);
    case 0x0203:
      return SortedPageAnswer(request, m_market, quoteMinutes);
    case 0x0205:
      return CompositeRankingAnswer(request, m_market, quoteMinutes);
    case 0x0207:
      if (!in) break;
      return PriceLimitAnswer(request, *in);
    case 0x0606:
      if (!in) break;
      return StatisticsAnswer(request, *in, quoteMinutes);
    case 0x060A:
      if (!in) break;
      return ContractStatisticsAnswer(request, *in);
    case 0x0608:
      if (!in) break;
      return OrderBookAnswer(request, *in, quoteMinutes, m_config.today);
    case 0x0901:
      if (!in) break;
      return BigOrderAnswer(request, *in, quoteMinutes);
    case 2050:
      if (!in) break;
      return FinanceAnswer(request, *in, m_config.today);
    case 0x0501:  // the information indexes, an item, the user items, whole files;
    case 0x0502:  // nothing when the server holds nothing of what is asked
    case 0x0503:
    case 0x0504:
    case 0x0505:
      return InfoAnswer(request, in);
    case 0x0801:
      return FinanceFiguresAnswer(request, m_market);
    case 0x0803:
      return ExRightsAnswer(request, m_market);
    default:
      break;  // an echo of the head: the server knows the request, not its data
  }
  return AnswerWithHead(request, payload);
}

// The real-time push 0x0A01: the request's first 16 head bytes, the entry
// count (int32) at 16 and the entries from 20. An entry is the code, the
// 24-byte summary (the minute index since the open in 16 bits, the seconds
// of the quote time in the byte after it, the minute's volume at 4, the
// day's outer and inner volume at 8 and 12 but for Hong Kong and the
// foreign-exchange class) and the
// quote block from 32 (open, high, low, newest, the cumulative
// volume at 48, the holding as int32 at 52, the lot size as field 26 where
// the block holds it), sized by the code type; the foreign-exchange class
// has its 24-byte record there (bid and ask at 48 and 52, no volume). The quote is the
// instrument's as of `minute` (the whole day for -1, the last minute beyond
// the day).
static Bytes RealTimePush(const Bytes& request, const std::vector<const Instrument*>& chosen, int minute) {
  constexpr size_t EntryHead = 32;
  Bytes out(20, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  int32_t count = 0;
  for (const Instrument* in : chosen) {
    if (in->trend.empty()) continue;
    const int last = static_cast<int>(in->trend.size()) - 1;
    const int at = minute < 0 ? last : std::min(minute, last);
    const DayQuote q = QuoteOf(*in, at + 1);
    uint32_t cumulative = 0;
    for (int i = 0; i <= at; ++i) cumulative += static_cast<uint32_t>(in->trend[static_cast<size_t>(i)].volume);
    const size_t body = RealTimeBodySize(*in);
    if (body == 0) continue;
    Bytes entry(EntryHead + body, 0);
    PutU16(entry, 0, in->codeType);
    memcpy(entry.data() + 2, in->code.data(), std::min<size_t>(6, in->code.size()));
    // the summary: the minute index (16 bits), the quote's seconds (a byte:
    // a minute's quote is the one at its start) and the minute's volume, the
    // last deal's (现手); the foreign-exchange class has no volume
    PutU16(entry, 8, static_cast<uint16_t>(at));
    entry[10] = 0;
    if ((in->codeType & 0xF000) != 0x8000) PutI32(entry, 12, in->trend[static_cast<size_t>(at)].volume);
    if ((in->codeType & 0xF000) == 0x8000) {
      PutForexRecord(entry, EntryHead, q);
    } else if ((in->codeType & 0xF000) == 0x2000 ||
               ((in->codeType & 0xF000) == 0x1000 && (body == 112 || body == 80))) {
      PutRequestedBody(entry, EntryHead, -1, *in, at + 1);
    } else if ((in->codeType & 0xF000) == 0x6000) {
      PutGoldRecord(entry, EntryHead, -1, *in, at + 1);
    } else if (IsRequestedMarket(*in)) {
      // the futures and outer markets: their own records, a listed
      // contract's volume opened and closed today closing its summary
      PutRequestedBody(entry, EntryHead, -1, *in, at + 1);
      if (IsListedContract(*in)) {
        const ContractDay day = ContractDayOf(*in, at + 1);
        PutI32(entry, 24, static_cast<int32_t>(std::min<int64_t>(day.opened, INT32_MAX)));
        PutI32(entry, 28, static_cast<int32_t>(std::min<int64_t>(day.closed, INT32_MAX)));
      }
    } else {
      const int32_t quote[] = {q.open, q.high, q.low, q.last, static_cast<int32_t>(cumulative)};
      for (size_t f = 0; f < 5; ++f) PutI32(entry, EntryHead + 4 * f, quote[f]);
      if (body >= 4 * 27) PutI32(entry, EntryHead + 4 * 26, 1);
    }
    // the day's outer and inner volume so far, as the real-time answer
    // splits it (Hong Kong's block has its spreads there)
    const uint16_t market = in->codeType & 0xF000;
    if (market != 0x8000 && market != 0x2000) {
      const VolumeSides sides = SidesOf(*in, at + 1);
      PutI32(entry, 16, static_cast<int32_t>(std::min<int64_t>(sides.outer, INT32_MAX)));
      PutI32(entry, 20, static_cast<int32_t>(std::min<int64_t>(sides.inner, INT32_MAX)));
    }
    out.insert(out.end(), entry.begin(), entry.end());
    ++count;
  }
  PutI32(out, 16, count);
  return out;
}

void Server::Subscribe(Connection* c, const Bytes& request, std::vector<Bytes>& answers) {
  // the subscribed instruments follow the head as code entries; none means all
  std::vector<const Instrument*> chosen;
  for (size_t at = HeadLength; at + 8 <= request.size(); at += 8)
    if (const Instrument* in =
            m_market.Lookup(U16(request.data() + at), reinterpret_cast<const char*>(request.data() + at + 2)))
      chosen.push_back(in);
  // the codes the subscription names, in its order (a test's way to see
  // what the client asked for: one naming none takes every instrument)
  std::string named;
  for (const Instrument* in : chosen) named += " " + in->code;
  char type[16];
  snprintf(type, sizeof type, "0x%04X", U16(request.data()));
  Log(std::string("SUBSCRIBED ") + type + (chosen.empty() ? " all" : named));
  if (chosen.empty())
    for (auto& in : m_market.Instruments()) chosen.push_back(&in);
  // answers of earlier requests go first, so the order of the requests holds
  Bytes batch;
  if (!c->tunnel) {
    for (auto& a : answers) {
      Bytes w = Wrap(a, false);
      batch.insert(batch.end(), w.begin(), w.end());
    }
    answers.clear();
  }
  const bool trendPush = U16(request.data()) == 0x0A06;
  const bool cut = m_config.trendPoints >= 0;
  // the real-time and trend pushes of a later subscription go on from the
  // minute after the session's last one pushed (by either), as a live
  // server's never go back
  const int firstQuote = std::max(std::max(m_config.trendPoints, 0), c->minutesPushed);
  for (int n = 0; n < m_config.pushes; ++n) {
    if (trendPush) {
      Bytes push = TrendPush(request, chosen, firstQuote + n);
      if (cut) c->minutesPushed = firstQuote + n + 1;
      if (c->tunnel) {
        answers.push_back(push);
        continue;
      }
      Bytes w = Wrap(push, false);
      batch.insert(batch.end(), w.begin(), w.end());
      if ((n + 1) % PushBatch == 0 || n + 1 == m_config.pushes) {
        if (!Write(c, batch)) return;
        batch.clear();
      }
      continue;
    }
    if (U16(request.data()) == 0x0A01) {
      Bytes push = RealTimePush(request, chosen, cut ? firstQuote + n : -1);
      if (cut) c->minutesPushed = firstQuote + n + 1;
      if (c->tunnel) {
        answers.push_back(push);
        continue;
      }
      Bytes w = Wrap(push, false);
      batch.insert(batch.end(), w.begin(), w.end());
      if ((n + 1) % PushBatch == 0 || n + 1 == m_config.pushes) {
        if (!Write(c, batch)) return;
        batch.clear();
      }
      continue;
    }
    Bytes payload;
    AppendI32(payload, static_cast<int32_t>(chosen.size()));
    for (const Instrument* in : chosen) {
      Bytes entry(8, 0);
      PutU16(entry, 0, in->codeType);
      memcpy(entry.data() + 2, in->code.data(), in->code.size());
      payload.insert(payload.end(), entry.begin(), entry.end());
      const TrendPoint& t = in->trend[static_cast<size_t>(n) % in->trend.size()];
      AppendI32(payload, t.price);
      AppendI32(payload, t.volume);
    }
    if (c->tunnel) {
      answers.push_back(AnswerWithHead(request, payload));
      continue;
    }
    Bytes w = Wrap(AnswerWithHead(request, payload), false);
    batch.insert(batch.end(), w.begin(), w.end());
    if ((n + 1) % PushBatch == 0 || n + 1 == m_config.pushes) {
      if (!Write(c, batch)) return;
      batch.clear();
    }
  }
}

}  // namespace quotesrv
