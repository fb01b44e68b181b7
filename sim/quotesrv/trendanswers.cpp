#include "sim/quotesrv/trendanswers.h"

#include "sim/quotesrv/stockanswers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quotesrv {

namespace {
constexpr size_t AnswerHead = 16;
constexpr size_t MinuteSummaryAt = 20, MinuteQuoteAt = 44, MinutePointsAt = 208;
constexpr size_t DayRecordAt = 16, DayCountAt = 188, DayPointsAt = 192, DayPointSize = 20;
constexpr size_t TickSummaryAt = 16, TickQuoteAt = 40, TickCountAt = 204, TicksAt = 208, TickSize = 24;
constexpr size_t PushPointSize = 24;
constexpr size_t IndexRecordSize = 80, IndexCountAt = 96, IndexPointsAt = 100;

Bytes Head(const Bytes& request, size_t size) {
  Bytes out(size, 0);
  memcpy(out.data(), request.data(), std::min(AnswerHead, request.size()));
  return out;
}

void PutI16(Bytes& b, size_t at, int16_t v) { PutU16(b, at, static_cast<uint16_t>(v)); }

// Previous close, high, low, newest price and cumulative volume of the first
// `n` minutes; for the foreign-exchange class, whose 24-byte record has no
// volume, the bid one price unit below the newest price (at least 1) and the
// ask one above in place of the volume.
void PutQuote(Bytes& b, size_t at, const Instrument& in, int n) {
  int high = 0, low = 0;
  uint32_t volume = 0;
  for (int i = 0; i < n; ++i) {
    high = i == 0 ? in.trend[i].price : std::max(high, in.trend[i].price);
    low = i == 0 ? in.trend[i].price : std::min(low, in.trend[i].price);
    volume += static_cast<uint32_t>(in.trend[i].volume);
  }
  PutI32(b, at, in.previousClose);
  PutI32(b, at + 4, high);
  PutI32(b, at + 8, low);
  const int32_t last = n > 0 ? in.trend[n - 1].price : in.previousClose;
  PutI32(b, at + 12, last);
  if ((in.codeType & 0xF000) == 0x8000) {
    PutI32(b, at + 16, std::max(last - 1, 1));
    PutI32(b, at + 20, last + 1);
  } else {
    PutI32(b, at + 16, static_cast<int32_t>(volume));
  }
}
// The day's outer and inner volume of the first `n` minutes at 8 and 12 of
// the 24-byte summary block at `at`, as the real-time answer has them; the
// foreign-exchange class has no volume and Hong Kong its spreads there.
void PutVolumeSides(Bytes& b, size_t at, const Instrument& in, int n) {
  const uint16_t market = in.codeType & 0xF000;
  if (market == 0x8000 || market == 0x2000) return;
  const VolumeSides sides = SidesOf(in, n);
  PutI32(b, at + 8, static_cast<int32_t>(std::min<int64_t>(sides.outer, INT32_MAX)));
  PutI32(b, at + 12, static_cast<int32_t>(std::min<int64_t>(sides.inner, INT32_MAX)));
}

// The futures and outer markets' minute and tick answers carry the
// instrument's summary block and its whole real-time record, as the quote
// forms read them from there (the record's open where the others' answers
// keep the previous close): false for the other classes.
bool PutOwnRecord(Bytes& b, size_t summaryAt, size_t quoteAt, const Instrument& in, int n) {
  const uint16_t market = in.codeType & 0xF000;
  if (market != 0x4000 && market != 0x5000) return false;
  Bytes record(24 + 164, 0);
  PutRequestedBody(record, 24, 0, in, n);
  memcpy(b.data() + summaryAt, record.data(), 24);
  memcpy(b.data() + quoteAt, record.data() + 24, IsListedContract(in) ? 164 : 112);
  return true;
}

// The side a minute's trades took, as the day's outer and inner volume count
// it (SidesOf): a rise dealt at the ask, a fall at the bid, an unchanged
// price on the side of the move before it (the ask before any move).
bool DealtAtAsk(const Instrument& in, int minute) {
  bool atAsk = true;
  int32_t before = in.previousClose;
  for (int i = 0; i <= minute && i < static_cast<int>(in.trend.size()); ++i) {
    if (in.trend[i].price != before) atAsk = in.trend[i].price > before;
    before = in.trend[i].price;
  }
  return atAsk;
}

// The direction (at 2: 1 when dealt at the ask), the best bid (at 12) and
// the best ask (at 16) of the 24-byte tick at `at`: the tick's own price on
// its side and one price unit off it on the other (the bid at least 1).
void PutTickSides(Bytes& b, size_t at, int32_t price, bool atAsk) {
  b[at + 2] = atAsk ? 1 : 0;
  PutI32(b, at + 12, atAsk ? std::max(price - 1, 1) : price);
  PutI32(b, at + 16, atAsk ? price : price + 1);
}

// The open interest at 20 of the 24-byte tick of minute `i` of a contract
// with a futures record (a listed futures contract, a deferred gold one):
// the interest once that minute has dealt, as its real-time record counts
// it; the others leave it 0.
void PutTickInterest(Bytes& b, size_t at, const Instrument& in, int i) {
  if (HasFuturesRecord(in)) PutI32(b, at + 20, OpenInterestOf(in, i + 1));
}

// A day of the instrument's history as a day of its own: its previous close
// is the close of the day before it (its own open for the oldest), and its
// minutes, one per trend point of the trading day, walk from the day's open
// to its close through its high and low (the nearer one first) with a small
// fixed wiggle that stays within them, sharing out the day's volume. A
// date the history does not hold has no minutes.
Instrument PastDayOf(const Instrument& in, int32_t date) {
  Instrument past;
  past.codeType = in.codeType;
  past.code = in.code;
  past.previousClose = in.previousClose;
  for (size_t k = 0; k < in.days.size(); ++k) {
    const DayBar& d = in.days[k];
    if (d.date > date) break;
    past.previousClose = d.date < date ? d.close : k > 0 ? in.days[k - 1].close : d.open;
    if (d.date != date) continue;
    const int points = TradingDayOf(in.codeType).minutes + 1;
    const bool highFirst = d.high - d.open <= d.open - d.low;
    const int32_t marks[4] = {d.open, highFirst ? d.high : d.low, highFirst ? d.low : d.high, d.close};
    const int at[4] = {0, points / 3, 2 * points / 3, points - 1};
    const int32_t step = std::max(1, (d.high - d.low) / 20);
    uint32_t wiggle =
        static_cast<uint32_t>(date) * 2654435761u ^ static_cast<uint32_t>(in.code.size() ? in.code[0] : 0);
    const int64_t share = d.volume / points, rest = d.volume % points;
    for (int i = 0; i < points; ++i) {
      int s = 0;
      while (s < 2 && i > at[s + 1]) ++s;
      const int span = std::max(1, at[s + 1] - at[s]);
      int32_t price = static_cast<int32_t>(marks[s] + int64_t(marks[s + 1] - marks[s]) * (i - at[s]) / span);
      wiggle = wiggle * 1103515245u + 12345u;
      const bool mark = i == at[0] || i == at[1] || i == at[2] || i == at[3];
      if (!mark)
        price = std::clamp<int32_t>(price + static_cast<int32_t>(wiggle >> 16) % (2 * step + 1) - step, d.low, d.high);
      past.trend.push_back({std::max<int32_t>(price, 1), static_cast<int32_t>(share + (i < rest ? 1 : 0))});
    }
    break;
  }
  return past;
}
}  // namespace

bool IsTrendAnswerType(uint16_t type) {
  return type == 0x0301 || type == 0x0302 || type == 0x0303 || type == 0x060B || type == 0x0304 || type == 0x0309 ||
         type == 0x0305 || type == 0x0306 || type == 0x0308 || type == 0x0601 || type == 0x0603 || type == 0x0604 ||
         (type >= 0x0702 && type <= 0x0706);
}

Bytes TrendAnswer(const Bytes& request, const Instrument& in, int points, int tradingDate) {
  const uint16_t type = U16(request.data());
  const int n =
      std::min<int>(points < 0 ? static_cast<int>(in.trend.size()) : points, static_cast<int>(in.trend.size()));
  Bytes out;
  int32_t cumulative = 0;
  // trend points of class 0x8000 codes carry each point's own volume, the
  // others the day's volume so far
  const bool ownVolumes = (in.codeType & 0xF000) == 0x8000;
  auto pointVolume = [&](int i) { return ownVolumes ? in.trend[i].volume : cumulative; };
  switch (type) {
    case 0x0301:
    case 0x0302:
      out = Head(request, MinutePointsAt + 8 * static_cast<size_t>(n));
      PutI16(out, 16, static_cast<int16_t>(n));
      if (!PutOwnRecord(out, MinuteSummaryAt, MinuteQuoteAt, in, n)) {
        PutQuote(out, MinuteQuoteAt, in, n);
        PutVolumeSides(out, MinuteSummaryAt, in, n);
      }
      for (int i = 0; i < n; ++i) {
        cumulative += in.trend[i].volume;
        PutI32(out, MinutePointsAt + 8 * i, in.trend[i].price);
        PutI32(out, MinutePointsAt + 8 * i + 4, pointVolume(i));
      }
      break;
    case 0x0303:  // buy and sell volumes: what the book's five levels held that minute
      out = Head(request, 20 + 8 * static_cast<size_t>(n));
      PutI16(out, 16, static_cast<int16_t>(n));
      for (int i = 0; i < n; ++i) {
        const bool index = i < static_cast<int>(in.breadth.size());
        PutI32(out, 20 + 8 * i, index ? in.breadth[i].buy : BookVolumeSum(in, true));
        PutI32(out, 20 + 8 * i + 4, index ? in.breadth[i].sell : BookVolumeSum(in, false));
      }
      break;
    case 0x0702:    // an index's trend with its lead and rising and falling shares
    case 0x0703:    // an index's trend
    case 0x0704:    // ... with its advance-decline line
    case 0x0705:    // ... with its rising and falling shares
    case 0x0706: {  // ... with its bid and ask volumes
      const size_t size = type == 0x0703 ? 8 : type == 0x0704 ? 12 : 16;
      out = Head(request, IndexPointsAt + size * static_cast<size_t>(n));
      // the first 80 bytes of the instrument's real-time record
      Bytes record(16 + 112, 0);
      PutRequestedBody(record, 16, -1, in, n);
      memcpy(out.data() + AnswerHead, record.data() + 16, IndexRecordSize);
      PutI32(out, IndexCountAt, n);
      for (int i = 0; i < n; ++i) {
        const size_t at = IndexPointsAt + size * static_cast<size_t>(i);
        cumulative += in.trend[i].volume;
        PutI32(out, at, in.trend[i].price);
        PutI32(out, at + 4, cumulative);
        const IndexBreadth b = i < static_cast<int>(in.breadth.size()) ? in.breadth[i] : IndexBreadth{};
        if (type == 0x0704) {
          PutI32(out, at + 8, b.adl);
        } else if (type == 0x0706) {
          PutI32(out, at + 8, b.buy);
          PutI32(out, at + 12, b.sell);
        } else if (type != 0x0703) {
          PutI16(out, at + 8, b.lead);
          PutI16(out, at + 10, b.rising);
          PutI16(out, at + 12, b.falling);
        }
      }
      break;
    }
    case 0x060B:  // holdings: the lots traded so far (a contract's open interest)
      out = Head(request, 20 + 4 * static_cast<size_t>(n));
      PutI16(out, 16, static_cast<int16_t>(n));
      for (int i = 0; i < n; ++i) {
        cumulative += in.trend[i].volume;
        PutI32(out, 20 + 4 * i, HasFuturesRecord(in) ? OpenInterestOf(in, i + 1) : cumulative);
      }
      break;
    case 0x0304:
    case 0x0309: {
      int32_t day = 0;
      if (request.size() >= 32) memcpy(&day, request.data() + 28, 4);
      // k days back is the k-th weekday before today, a day of the history
      int32_t date = day > 0 ? day : tradingDate;
      for (int32_t back = day; back < 0 && back > -10000; ++back) date = WeekdayBefore(date);
      // a day before today is that day of the history, whole
      const Instrument past = date < tradingDate ? PastDayOf(in, date) : Instrument{};
      const Instrument& shown = date < tradingDate ? past : in;
      const int count = date < tradingDate ? static_cast<int>(past.trend.size()) : n;
      out = Head(request, DayPointsAt + DayPointSize * static_cast<size_t>(count));
      PutI32(out, DayRecordAt, date);
      PutI32(out, DayRecordAt + 4, shown.previousClose);
      PutQuote(out, DayRecordAt + 8, shown, count);
      PutI16(out, DayCountAt, static_cast<int16_t>(count));
      for (int i = 0; i < count; ++i) {
        cumulative += shown.trend[i].volume;
        PutI32(out, DayPointsAt + DayPointSize * i, shown.trend[i].price);
        PutI32(out, DayPointsAt + DayPointSize * i + 4, ownVolumes ? shown.trend[i].volume : cumulative);
      }
      break;
    }
    case 0x0305:  // one tick per minute
      out = Head(request, TicksAt + TickSize * static_cast<size_t>(n));
      if (!PutOwnRecord(out, TickSummaryAt, TickQuoteAt, in, n)) {
        PutQuote(out, TickQuoteAt, in, n);
        PutVolumeSides(out, TickSummaryAt, in, n);
      }
      PutI32(out, TickCountAt, n);
      for (int i = 0; i < n; ++i) {
        cumulative += in.trend[i].volume;
        PutI16(out, TicksAt + TickSize * i, static_cast<int16_t>(i));
        PutI32(out, TicksAt + TickSize * i + 4, in.trend[i].price);
        PutI32(out, TicksAt + TickSize * i + 8, pointVolume(i));
        PutTickSides(out, TicksAt + TickSize * i, in.trend[i].price, DealtAtAsk(in, i));
        PutTickInterest(out, TicksAt + TickSize * i, in, i);
      }
      break;
    case 0x0601:    // the day's ticks, one per minute
    case 0x0603:    // the latest ticks: at most the count at 28 of the request
    case 0x0604: {  // a day's ticks (the day asked is answered with the same minutes)
      int first = 0;
      if (type == 0x0603 && request.size() >= 30) {
        uint16_t asked = 0;
        memcpy(&asked, request.data() + 28, 2);
        if (asked > 0 && asked < n) first = n - asked;
      }
      out = Head(request, 20 + TickSize * static_cast<size_t>(n - first));
      PutI32(out, 16, n - first);
      for (int i = 0; i < n; ++i) {
        cumulative += in.trend[i].volume;
        if (i < first) continue;
        const size_t at = 20 + TickSize * static_cast<size_t>(i - first);
        PutI16(out, at, static_cast<int16_t>(i));
        PutI32(out, at + 4, in.trend[i].price);
        PutI32(out, at + 8, pointVolume(i));
        PutTickSides(out, at, in.trend[i].price, DealtAtAsk(in, i));
        PutTickInterest(out, at, in, i);
      }
      break;
    }
    case 0x0306:  // ETF series: the ids the request lists after its code
    case 0x0308: {
      uint16_t asked = 0;
      if (request.size() >= 30) memcpy(&asked, request.data() + 28, 2);
      std::vector<uint16_t> ids;
      for (size_t i = 0; i < asked && 30 + 2 * i + 2 <= request.size(); ++i)
        ids.push_back(static_cast<uint16_t>(request[30 + 2 * i] | request[31 + 2 * i] << 8));
      out = Head(request, 20);
      PutI16(out, 16, static_cast<int16_t>(ids.size()));
      for (uint16_t id : ids) {
        Bytes series(8 + 4 * static_cast<size_t>(n), 0);
        PutU16(series, 0, id);
        PutI32(series, 4, n);
        // 0 the price, 1 the minute's volume, any other the price moved by id - 13
        for (int i = 0; i < n; ++i)
          PutI32(series, 8 + 4 * i,
                 id == 0   ? in.trend[i].price
                 : id == 1 ? in.trend[i].volume
                           : in.trend[i].price + id - 13);
        out.insert(out.end(), series.begin(), series.end());
      }
      break;
    }
    default:
      break;
  }
  return out;
}

Bytes TrendPush(const Bytes& request, const std::vector<const Instrument*>& chosen, int minute) {
  Bytes out = Head(request, 20);
  PutU16(out, 0, 0x0A06);
  int count = 0;
  for (const Instrument* in : chosen) {
    if (minute < 0 || minute >= static_cast<int>(in->trend.size())) continue;
    Bytes entry(12 + PushPointSize, 0);
    PutU16(entry, 0, in->codeType);
    memcpy(entry.data() + 2, in->code.data(), std::min<size_t>(6, in->code.size()));
    PutI32(entry, 8, 1);
    PutI16(entry, 12, static_cast<int16_t>(minute));
    PutI32(entry, 16, in->trend[minute].price);
    // a gold contract's push carries the day's volume so far (as its trend
    // answers do), the others the minute's own
    int64_t volume = in->trend[minute].volume;
    if ((in->codeType & 0xF000) == 0x6000)
      for (int i = 0; i < minute; ++i) volume += in->trend[i].volume;
    PutI32(entry, 20, static_cast<int32_t>(std::min<int64_t>(volume, INT32_MAX)));
    PutTickSides(entry, 12, in->trend[minute].price, DealtAtAsk(*in, minute));
    out.insert(out.end(), entry.begin(), entry.end());
    ++count;
  }
  PutI32(out, 16, count);
  return out;
}

}  // namespace quotesrv
