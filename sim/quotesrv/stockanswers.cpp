/*
 * Turns the simulated market's instruments into the bytes of real-time bodies, reports, order-book
 * snapshots and finance records. MinuteQuoteOf folds the first minutes of an instrument's trend
 * into one quote, and the body writers and the report start from that quote, so they agree at the
 * same minute. PutRequestedBody picks the layout by the instrument's class and hands contracts and
 * share indices to their own writers. The finance figures take another path: FinanceValuesOf
 * computes them from the share's code alone, and the column lookup, the table and the update all
 * read its vector. The functions here keep no state between calls; a negative minute count means
 * the whole day.
 */
#include "sim/quotesrv/stockanswers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quotesrv {

namespace {
constexpr size_t StockBody = 112, HongKongBody = 108;
constexpr int32_t HongKongLot = 500;

// Caps only the upper end: 3,000,000,000 becomes 2,147,483,647. A value below the 32-bit range
// would not be held at the lower limit, so callers must pass none.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }
}  // namespace

// The top four bits of the code type name the class; the lower twelve play no part, so 0x1101 and
// 0x1200 both count as 0x1000.
bool IsRequestedMarket(const Instrument& in) {
  const uint16_t market = in.codeType & 0xF000;
  return market == 0x1000 || market == 0x2000 || market == 0x4000 || market == 0x5000;
}

// The 21 fields fill bytes 0 to 83, the bid levels 84 to 123 and the ask levels 124 to 163. `at`
// and `extra` are both offsets into the same buffer.
void PutContractBody(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes) {
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const ContractDay day = ContractDayOf(in, minutes);
  // Starts from today's range and widens it by the history, so a contract without past days shows
  // today's range alone.
  int32_t highest = q.high, lowest = q.low;
  for (const DayBar& d : in.days) {
    highest = std::max(highest, d.high);
    lowest = std::min(lowest, d.low);
  }
  // The position in this array is the place in the record: entry f lands at byte 4 * f, so an
  // unused field must stay as a 0 to keep the later ones in place. The limits multiply in 64 bits
  // before dividing, which avoids overflow: a previous settlement of 4000 gives 4240 and 3760.
  const int32_t fields[] = {q.open,
                            q.high,
                            q.low,
                            q.last,
                            Clamp32(q.volume),
                            day.interest,
                            day.previousSettlement,
                            day.settlement,
                            0,
                            highest,
                            lowest,
                            Clamp32(int64_t(day.previousSettlement) * 106 / 100),
                            Clamp32(int64_t(day.previousSettlement) * 94 / 100),
                            1,
                            day.previousInterest,
                            Clamp32(day.longOpened),
                            Clamp32(day.longClosed),
                            Clamp32(day.shortOpened),
                            Clamp32(day.shortClosed),
                            0,
                            Clamp32(q.amount)};
  for (size_t f = 0; f < sizeof fields / sizeof fields[0]; ++f) PutI32(out, at + 4 * f, fields[f]);
  const BestQuotes best = BestQuotesOf(in, minutes, q.last);
  for (int32_t k = 0; k < 5; ++k) {
    // Bid prices stop at 1, so a best bid of 3 gives the levels 3, 2, 1, 1, 1.
    PutI32(out, at + 84 + 8 * size_t(k), std::max(best.bid - k, 1));
    PutI32(out, at + 88 + 8 * size_t(k), BookLevelVolume(in.codeType, true, k));
    PutI32(out, at + 124 + 8 * size_t(k), best.ask + k);
    PutI32(out, at + 128 + 8 * size_t(k), BookLevelVolume(in.codeType, false, k));
  }
  if (extra < 0) return;
  const size_t e = static_cast<size_t>(extra);
  const int shown = minutes < 0 ? static_cast<int>(in.trend.size()) : minutes;
  // The minute index counts from 0: with 10 minutes shown it is 9, and with none it stays 0
  // instead of becoming -1.
  const int32_t summary[] = {std::max(shown - 1, 0), q.current,           Clamp32(q.outer),
                             Clamp32(q.inner),       Clamp32(day.opened), Clamp32(day.closed)};
  for (size_t f = 0; f < 6; ++f) PutI32(out, e + 4 * f, summary[f]);
}

void PutIndexBody(Bytes& out, size_t at, const Instrument& in, int minutes) {
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const int32_t fields[] = {q.open, q.high, q.low, q.last, Clamp32(q.volume)};
  for (size_t f = 0; f < 5; ++f) PutI32(out, at + 4 * f, fields[f]);
  PutF32(out, at + 20, static_cast<float>(q.amount));
  // The negative case is decided before the cast, since -1 as a size_t would be a huge count. With
  // no breadth to show, the bytes from 24 on stay as the caller left them.
  const size_t n = minutes < 0 ? in.breadth.size() : std::min(in.breadth.size(), static_cast<size_t>(minutes));
  if (n == 0) return;
  const IndexBreadth& b = in.breadth[n - 1];
  // the quote form's counts: rising, falling and all shares
  PutU16(out, at + 24, static_cast<uint16_t>(b.rising));
  PutU16(out, at + 26, static_cast<uint16_t>(b.falling));
  PutU16(out, at + 28, static_cast<uint16_t>(b.count));
  PutI32(out, at + 32, b.buy);
  PutI32(out, at + 36, b.sell);
  PutU16(out, at + 42, static_cast<uint16_t>(b.lead));
  PutU16(out, at + 44, static_cast<uint16_t>(b.rising));
  PutU16(out, at + 46, static_cast<uint16_t>(b.falling));
  PutI32(out, at + 60, b.adl);
}

// A count beyond the trend is cut to its length, so callers may ask for more minutes than there
// are.
MinuteQuote MinuteQuoteOf(const Instrument& in, int minutes) {
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  // The previous close stands in all four prices, which gives a flat quote with no volume when no
  // minute has passed.
  MinuteQuote q{in.previousClose, in.previousClose, in.previousClose, in.previousClose, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < n; ++i) {
    const TrendPoint& t = in.trend[i];
    // The first minute replaces the previous close in the open, high and low; otherwise a gap at
    // the opening would stretch the day's range back to yesterday's price.
    if (i == 0) q.open = q.high = q.low = t.price;
    q.high = std::max(q.high, t.price);
    q.low = std::min(q.low, t.price);
    q.last = t.price;
    q.volume += t.volume;
    // Widened before multiplying so that a large volume does not overflow. The division drops the
    // fraction minute by minute: two minutes of price 1050 and volume 3 add 31 each, 62 in all,
    // where dividing the sum would give 63.
    q.amount += int64_t(t.price) * t.volume / 100;
    // Overwritten on each pass, so the last minute's volume remains.
    q.current = t.volume;
  }
  const VolumeSides sides = SidesOf(in, minutes);
  q.outer = sides.outer;
  q.inner = sides.inner;
  return q;
}

void PutRequestedBody(Bytes& out, size_t at, int64_t extra, const Instrument& in, int minutes) {
  // Contracts leave first because their record differs from the amount at 20 onward and
  // PutContractBody fills `extra` itself.
  if (IsListedContract(in)) {
    PutContractBody(out, at, extra, in, minutes);
    return;
  }
  const MinuteQuote q = MinuteQuoteOf(in, minutes);
  const int32_t fields[] = {q.open, q.high, q.low, q.last, Clamp32(q.volume)};
  for (size_t f = 0; f < 5; ++f) PutI32(out, at + 4 * f, fields[f]);
  PutF32(out, at + 20, static_cast<float>(q.amount));
  const int32_t bid = std::max(q.last - 1, 1), ask = q.last + 1;
  if (extra >= 0) {
    const size_t e = static_cast<size_t>(extra);
    const int shown = minutes < 0 ? static_cast<int>(in.trend.size()) : minutes;
    PutI32(out, e, std::max(shown - 1, 0));
    PutI32(out, e + 4, q.current);
    if ((in.codeType & 0xF000) != 0x2000) {
      PutI32(out, e + 8, Clamp32(q.outer));
      PutI32(out, e + 12, Clamp32(q.inner));
    }
  }
  // Must come before the stock layout, whose book levels would overwrite the breadth from 24 on.
  // PutIndexBody writes the first 24 bytes again with the same values.
  if (IsShareIndex(in.codeType)) {
    PutIndexBody(out, at, in, minutes);
    return;
  }
  if ((in.codeType & 0xF000) == 0x2000) {
    PutI32(out, at + 24, bid);
    PutI32(out, at + 28, ask);
    // Volumes are whole lots: the bids run from 500 to 2500 and the asks from 1000 to 3000. The
    // order counts stand the other way round from the volumes, asks before bids.
    for (size_t k = 0; k < 5; ++k) {
      PutI32(out, at + 36 + 4 * k, HongKongLot * int32_t(k + 1));  // bid volumes
      PutI32(out, at + 56 + 4 * k, HongKongLot * int32_t(k + 2));  // ask volumes
      PutU16(out, at + 76 + 2 * k, uint16_t(k + 1));               // ask orders
      PutU16(out, at + 86 + 2 * k, uint16_t(k + 2));               // bid orders
    }
    PutI32(out, at + 104, HongKongLot);
    return;
  }
  // the book's best quotes hold the last deal's price on its side
  const BestQuotes best = BestQuotesOf(in, minutes, q.last);
  // Price and volume alternate in 8-byte steps, so the five bids end at 63, right before the asks
  // at 64, and the asks end at 103, right before the lot at 104.
  for (int32_t k = 0; k < 5; ++k) {
    PutI32(out, at + 24 + 8 * size_t(k), std::max(best.bid - k, 1));
    PutI32(out, at + 28 + 8 * size_t(k), BookLevelVolume(in.codeType, true, k));
    PutI32(out, at + 64 + 8 * size_t(k), best.ask + k);
    PutI32(out, at + 68 + 8 * size_t(k), BookLevelVolume(in.codeType, false, k));
  }
  PutI32(out, at + 104, 1);
}

// Works in two steps: the selection is resolved to a list of stocks, then one record is built for
// each entry. A request too short to hold a selection gets the bare head with a data length of 0.
Bytes ReportAnswer(const Bytes& request, const MarketData& market, int minutes) {
  Bytes out(28, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  if (request.size() < 32) return out;
  const uint32_t first = static_cast<uint32_t>(I32(request.data() + 20));
  const uint32_t second = static_cast<uint32_t>(I32(request.data() + 24));
  const uint16_t selection = U16(request.data() + 28);
  PutI32(out, 16, static_cast<int32_t>(first));
  PutI32(out, 20, static_cast<int32_t>(second));
  std::vector<const Instrument*> chosen;
  auto stock = [](const Instrument& in) { return (in.codeType & 0xF000) == 0x1000 && !IsShareIndex(in.codeType); };
  if (selection == 0x800) {
    const size_t listed = U16(request.data() + 30);
    // The request's own size bounds the loop as well as its count: 48 bytes hold two codes,
    // whatever larger count is stated. Unknown codes and those that are not stocks are passed
    // over, and a code listed twice gives two records.
    for (size_t k = 0; k < listed && 32 + 8 * k + 8 <= request.size(); ++k) {
      const uint8_t* code = request.data() + 32 + 8 * k;
      const Instrument* in = market.Find(U16(code), reinterpret_cast<const char*>(code + 2));
      if (in && stock(*in)) chosen.push_back(in);
    }
  } else if (selection != 0x400) {
    for (const Instrument& in : market.Instruments()) {
      if (!stock(in)) continue;
      // Selection 0x1301 takes kind 01 of any bourse, such as 0x1101 and 0x1201; 0x1100 takes the
      // types 0x11xx; 0x1101 takes that type alone. The tests are joined by "or", so an instrument
      // that meets several is still added once.
      const bool kindOfAll = (selection & 0xFF00) == 0x1300 && (in.codeType & 0xFF) == (selection & 0xFF);
      const bool bourse = (selection & 0xFF) == 0 && (in.codeType & 0xFF00) == selection;
      if (kindOfAll || bourse || in.codeType == selection) chosen.push_back(&in);
    }
  }
  for (const Instrument* in : chosen) {
    const MinuteQuote q = MinuteQuoteOf(*in, minutes);
    const int32_t bid = std::max(q.last - 1, 1), ask = q.last + 1;
    const float amount = static_cast<float>(q.amount);
    int32_t amountBits = 0;
    // Copies the float's bit pattern, so that the amount can travel in the integer array without
    // being converted to a whole number.
    memcpy(&amountBits, &amount, sizeof amountBits);
    // The index here is the bit number in the first mask, so the order must not change.
    const int32_t values[11] = {q.open, q.high, q.low, q.last, Clamp32(q.volume), amountBits, q.current,
                                bid,    ask,    150,   300};
    Bytes record(8, 0);
    PutU16(record, 0, in->codeType);
    memcpy(record.data() + 2, in->code.data(), std::min<size_t>(6, in->code.size()));
    // A requested bit without a value still takes four bytes, which keeps the record as long as
    // the masks imply. A first mask of 9 (bits 0 and 3) with an empty second gives the code, the
    // open and the last: 16 bytes.
    for (int bit = 0; bit < 28; ++bit)
      if ((first >> bit) & 1) AppendI32(record, bit < 11 ? values[bit] : 0);
    for (int bit = 0; bit < 6; ++bit)
      if ((second >> bit) & 1) AppendI32(record, 0);
    out.insert(out.end(), record.begin(), record.end());
  }
  // Filled in last, when the records' total length is known; the 28-byte head is not counted.
  PutI32(out, 24, static_cast<int32_t>(out.size() - 28));
  return out;
}

// Sized in advance as 28 + 96 * n, so three minutes make 316 bytes. The instrument's class is not
// checked here.
Bytes BookSnapshotAnswer(const Bytes& request, const Instrument& in, int minutes, int today) {
  constexpr size_t Head = 28, Record = 96;
  const size_t n = minutes < 0 ? in.trend.size() : std::min(in.trend.size(), static_cast<size_t>(minutes));
  Bytes out(Head + Record * n, 0);
  memcpy(out.data(), request.data(), std::min<size_t>(16, request.size()));
  // The date takes bytes 32 to 35, so a shorter request counts as asking for today.
  const int32_t asked = request.size() >= 36 ? I32(request.data() + 32) : 0;
  PutI32(out, 20, asked > 0 ? asked : today);
  PutI32(out, 24, static_cast<int32_t>(n));
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = Head + Record * i;
    const TrendPoint& t = in.trend[i];
    // Added before the write, so a snapshot's running volume includes its own minute.
    total += t.volume;
    PutU16(out, at, static_cast<uint16_t>(i));
    PutU16(out, at + 2, 100);
    PutI32(out, at + 4, Clamp32(total));
    PutI32(out, at + 8, t.price);
    PutI32(out, at + 12, in.previousClose);
    for (int32_t k = 0; k < 5; ++k) {
      PutI32(out, at + 16 + 8 * size_t(k), std::max(t.price - 1 - k, 1));
      PutI32(out, at + 20 + 8 * size_t(k), BookLevelVolume(in.codeType, true, k));
      PutI32(out, at + 56 + 8 * size_t(k), t.price + 1 + k);
      PutI32(out, at + 60 + 8 * size_t(k), BookLevelVolume(in.codeType, false, k));
    }
  }
  return out;
}

std::vector<float> FinanceValuesOf(const Instrument& in) {
  if ((in.codeType & 0xF000) != 0x1000 || IsShareIndex(in.codeType)) return {};
  // three orders of the eight shares, so that no two items rank alike
  const int p = std::atoi(in.code.c_str()) % 8;
  // The multipliers are odd, so each formula maps the eight values of p to eight different
  // results; an even one would make shares tie. For p = 1 they give a = 0, b = 4, c = 1. Codes
  // with the same remainder by 8 get the same figures.
  const int a = (p * 5 + 3) % 8, b = (p * 3 + 1) % 8, c = (p * 7 + 2) % 8;
  const double total = 800 + 350 * a;                             // 10,000 shares
  // Rounded to whole units. For p = 1 the total is 800, the floating part 440 and the held part
  // 360, which splits into 216, 90 and a rest of 54. Taking the rest by subtraction makes the
  // parts add up exactly.
  const double floating = std::round(total * (0.35 + 0.05 * b));  // the tradable A shares
  const double held = total - floating;
  const double state = std::round(held * 0.6), founders = std::round(held * 0.25);
  const double assets = 10 * total * (4 + 1.5 * c);  // 1,000 yuan: 4 to 14.5 yuan a share
  const double equity = assets * 0.55;
  const double returnOnEquity = 4 + 2.5 * ((p + 5) % 8);  // percent
  // Worked backwards from the return on equity, so the ratios agree with the amounts: for p = 1,
  // assets of 44,000 give an equity of 24,200, and 19 percent of that is a net of 4,598.
  const double net = equity * returnOnEquity / 100;
  const double profit = net / 0.75;
  const double revenue = profit / 0.12;
  const double perShare = 10 * total;  // 1,000 yuan over 10,000 shares: yuan a share
  const double reserve = equity * 0.2, retained = equity * 0.3;
  // FinanceItemOf finds items by position, so the order and the zeros must stay. The shares of a
  // whole must keep adding up: 0.45, 0.35, 0.05 and 0.15 of the assets make 1, as do 0.88, 0.1 and
  // 0.02 of the profit.
  const double items[37] = {// 11151-11159: the share structure
                            total, state, founders, held - state - founders, 0, 0, floating, 0, 0,
                            // 11172-11181: the balance sheet
                            assets, assets * 0.45, assets * 0.35, assets * 0.05, assets * 0.15, assets * 0.3,
                            assets * 0.15, reserve, reserve / perShare, equity,
                            // 11182-11193: the profits
                            revenue, revenue * 0.25, revenue * 0.005, profit * 0.88, profit * 0.1, 0, profit * 0.02, 0,
                            profit, net, net, retained,
                            // 11194-11199: per share and the ratios
                            retained / perShare, net / perShare, equity / perShare, equity / perShare, 55,
                            returnOnEquity};
  std::vector<float> values(FinanceValueCount, 0.0f);
  for (size_t i = 0; i < 37; ++i) values[2 + i] = static_cast<float>(items[i]);
  return values;
}

// The two column ranges are joined without the gap between them: 11159 is item 8 and 11172 is item
// 9, read from values[11] after the two head words; 11199 reaches the last, values[38]. `value` is
// left untouched when the result is false.
bool FinanceItemOf(const Instrument& in, int column, double& value) {
  size_t item = 0;
  if (column >= 11151 && column <= 11159) item = size_t(column - 11151);
  else if (column >= 11172 && column <= 11199) item = size_t(column - 11172 + 9);
  else return false;
  const std::vector<float> values = FinanceValuesOf(in);
  if (values.empty()) return false;
  value = values[2 + item];
  return true;
}

Bytes FinanceTableAnswer(const MarketData& market) {
  constexpr size_t NameAt = 160, PathAt = 224, CountAt = 416, DataAt = 420, FileHead = 20, Record = 168;
  const std::string name = "curfinance.fin";
  Bytes file(FileHead, 0);
  for (const Instrument& in : market.Instruments()) {
    const std::vector<float> values = FinanceValuesOf(in);
    if (values.empty()) continue;
    const size_t at = file.size();
    // New bytes come as zeros, which pads short codes and leaves the four bytes after the code
    // empty. The values start at 12, and 39 of them end exactly at 168, so FinanceValueCount and
    // Record must change together.
    file.resize(at + Record, 0);
    PutU16(file, at, in.codeType);
    memcpy(file.data() + at + 2, in.code.data(), std::min<size_t>(6, in.code.size()));
    for (size_t v = 0; v < values.size(); ++v) PutF32(file, at + 12 + 4 * v, values[v]);
  }
  Bytes out(DataAt, 0);
  PutU16(out, 0, 0x0505);
  memcpy(out.data() + NameAt, name.data(), name.size());
  memcpy(out.data() + PathAt, name.data(), name.size());
  // Counts the file's head and records but not the two closing bytes: eight shares make 20 + 8 *
  // 168 = 1364.
  PutI32(out, CountAt, static_cast<int32_t>(file.size()));
  out.insert(out.end(), file.begin(), file.end());
  out.insert(out.end(), 2, 0);
  return out;
}

// Uses the record size of FinanceTableAnswer, but the records follow a 20-byte packet head
// directly, with no file name or byte count.
Bytes FinanceUpdateAnswer(const MarketData& market) {
  constexpr size_t RecordsAt = 20, Record = 168;
  Bytes out(RecordsAt, 0);
  PutU16(out, 0, 0x0801);
  uint16_t count = 0;
  for (const Instrument& in : market.Instruments()) {
    const std::vector<float> values = FinanceValuesOf(in);
    if (values.empty()) continue;
    const size_t at = out.size();
    out.resize(at + Record, 0);
    PutU16(out, at, in.codeType);
    memcpy(out.data() + at + 2, in.code.data(), std::min<size_t>(6, in.code.size()));
    PutI32(out, at + 8, 1);
    for (size_t v = 0; v < values.size(); ++v) PutF32(out, at + 12 + 4 * v, values[v]);
    ++count;
  }
  // Written after the loop because instruments without finance values are skipped, so the count is
  // not that of the whole market.
  PutU16(out, 16, count);
  return out;
}

}  // namespace quotesrv
