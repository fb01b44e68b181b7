// The row fills of every market class from its real-time record: stock-like
// instruments, stock-market indexes, futures, foreign exchange and Hong Kong.
#include <cmath>
#include <cstring>

#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/QVGridTable.h"

namespace {
// Byte offsets into the real-time records; the lot size sits at a different place in stock and
// index records.
constexpr int kStockLotOffset = 104;
constexpr int kStockExtraQuantity = 108;
constexpr int kIndexLotOffset = 76;
constexpr int kLevels = 5;
constexpr int kEarningsPerShare = 11195;

// Copies four bytes out, since a record is a plain byte block without promised alignment. The
// caller must make sure that offset + 4 lies within the record; Unsigned and Float follow the same
// rule.
int32_t Int(const BYTE* record, int offset) {
  int32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

uint32_t Unsigned(const BYTE* record, int offset) {
  uint32_t value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

float Float(const BYTE* record, int offset) {
  float value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
double Nearest(double value) { return std::trunc(value > 0 ? value + 0.5 : value - 0.5); }

// Writes the cells of one row, skipping ids the table does not show.
struct RowWriter {
  CQVGridTable& table;
  int row;
  // Passed on with the ById bit cleared, because the writer has already turned the id into a
  // column position.
  UINT flags;
  int extra;

  // An id without a column is skipped, so the fills can write their full set of values without
  // asking what is shown. Value and reference are passed undivided, with the divisor separately.
  void Number(int id, double value, double reference, double divisor, int decimals) {
    const int col = table.GetColumnIndex(id);
    if (col >= 0) table.SetCellDouble(row, col, value, reference, divisor, decimals, flags & ~CellSet::ById, extra);
  }
  // The record only carries the text pointer, so the text must live until SetCellText returns.
  void Text(int id, const char* text) {
    const int col = table.GetColumnIndex(id);
    if (col < 0) return;
    CellTextRecord record{row, col, text, static_cast<WORD>(flags & ~CellSet::ById), extra};
    table.SetCellText(record);
  }
  bool Shows(int id) { return table.GetColumnIndex(id) >= 0; }
};

// Writes the direction sign against the reference and the inverse of the price, whose scale is
// unit like the price itself.
void WriteDirectionAndInverse(RowWriter& out, long last, long reference, long unit) {
  out.Text(ColumnId::Marker, last > reference ? "+" : last < reference ? "-" : " ");
  if (last != 0) {
    // Widened first, because unit squared can exceed a 32-bit long: 100000 squared is 10 billion.
    // With unit 10000 and last 15000, a price of 1.5, the inverse is 6666, or 0.6666.
    const long long inverse = static_cast<long long>(unit) * unit / last;
    const long k = unit / last;
    // The larger the inverse, the fewer decimals: with unit 10000 and last 50, k is 200 and two
    // decimals are shown.
    const int decimals = k >= 10000 ? 0 : k >= 1000 ? 1 : k >= 100 ? 2 : k >= 10 ? 3 : 4;
    out.Number(10077, static_cast<double>(inverse), reference, unit, decimals);
  } else {
    out.Number(10077, 0, reference, unit, 0);
  }
}

// The order ratio (10071) of the bid and ask volumes of the levels shown;
// answers the bids less the asks.
template <typename BidVolume, typename AskVolume>
double WriteOrderBalance(RowWriter& out, BidVolume bidVolume, AskVolume askVolume) {
  // Summed as doubles, because five 32-bit volumes can overflow a 32-bit total.
  double bids = 0, asks = 0;
  for (int k = 0; k < kLevels; ++k) {
    bids += bidVolume(k);
    asks += askVolume(k);
  }
  const double difference = bids - asks;
  // The ratio is in hundredths of a percent: bids of 300 against asks of 100 give 200 * 10000 /
  // 400 = 5000, shown as 50.00. Empty books give 0 instead of a division by zero.
  out.Number(10071, bids + asks != 0 && difference != 0 ? Nearest(difference * 10000 / (bids + asks)) : 0, 0, 100, 2);
  return difference;
}
}  // namespace

// Fills a row for stock-like instruments. The record must hold at least 112 bytes and extra at
// least 16, as only null pointers are checked.
void CQVGridTable::FillStockRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags) {
  if (!stock || !record || !extra) return;
  RowWriter out{*this, row, cellFlags, cellExtra};
  const CodeInfo& code = stock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  long lot = Int(record, kStockLotOffset);
  // The record's lot size comes first and the general one steps in when it is zero. If that is
  // zero too, the divisors below fall back to 1 or 100.
  if (lot == 0) lot = GetLotSize(&code, 0);
  const double lotOr1 = lot ? lot : 1, lotOr100 = lot ? lot : 100;
  // The row's stock may be a separate object from the managed one, which then takes over the row's
  // previous close.
  if (StockUserInfo* managed = GetStockByCodeInfo(&code, 0))
    if (managed != stock && managed->prevClose != stock->prevClose) managed->prevClose = stock->prevClose;

  // Prices are whole numbers scaled by unit, and a last price of 0 means there is none yet.
  const long open = Int(record, 0), high = Int(record, 4), low = Int(record, 8), last = Int(record, 12);
  const uint32_t volume = Unsigned(record, 16);
  const float amount = Float(record, 20);
  // The five bid levels lie 8 bytes apart, price then volume, and the asks follow in the same way:
  // the third bid has its price at 40 and its volume at 44.
  auto bidPrice = [&](int k) { return Int(record, 24 + 8 * k); };
  auto bidVolume = [&](int k) { return Unsigned(record, 28 + 8 * k); };
  auto askPrice = [&](int k) { return Int(record, 64 + 8 * k); };
  auto askVolume = [&](int k) { return Unsigned(record, 68 + 8 * k); };
  const uint32_t current = Unsigned(extra, 4), outer = Unsigned(extra, 8), inner = Unsigned(extra, 12);
  // Only the low 16 bits hold the minute, which counts from 0.
  const int minute = static_cast<uint16_t>(Unsigned(extra, 0) & 0xFFFF);
  // Stocks and foreign shares count hands of 100 here, other markets their own lot size.
  const double volumeDivisor = (market == MarketClass::Stocks || market == MarketClass::Foreign) ? 100 : lotOr1;

  WriteDirectionAndInverse(out, last, reference, unit);
  out.Number(10048, open, reference, unit, decimals);
  out.Number(10049, last, reference, unit, decimals);
  // Without a last price the change is 0, not minus the whole reference.
  out.Number(10050, last ? last - reference : 0, 0, unit, decimals);
  out.Number(10051, volume, 0, volumeDivisor, 0);
  out.Number(10171, volume, 0, volumeDivisor, 0);
  out.Number(10052, current, 0, volumeDivisor, 0);
  out.Number(10175, current, 0, market == MarketClass::Stocks ? 100 : lotOr1, 0);
  // the first levels in hands, as 委买量 and 委卖量 show them
  out.Number(10103, bidVolume(0), 0, lotOr100, 0);
  out.Number(10113, askVolume(0), 0, lotOr100, 0);
  out.Number(10053, high, reference, unit, decimals);
  out.Number(10054, low, reference, unit, decimals);
  out.Number(10055, bidPrice(0), reference, unit, decimals);
  out.Number(10056, askPrice(0), reference, unit, decimals);
  // The reference serves as the divisor, which turns the difference into a percentage: 1100
  // against 1000 passes 10000 over 1000, or 10. A reference of zero takes the other branch.
  if (reference != 0) out.Number(10057, last ? static_cast<double>(last - reference) * 100 : 0, 0, reference, decimals);
  else out.Number(10057, 0, 0, 1, decimals);
  out.Number(ColumnId::PrevClose, stock->prevClose, reference, unit, decimals);
  const uint32_t fiveDay = static_cast<uint32_t>(stock->fiveDayVolume);
  // Without both volumes the cell is left as it is.
  if (fiveDay > 0 && volume > 0) {
    const double points = GetTrendPointCount(code.type);
    // Compares today's pace with the five-day figure. A volume of 240000 in lots of 100 is 2400;
    // with 240 points, a five-day figure of 4800 and minute 119, 2400 * 240 / (4800 * 120) * 100
    // is 100, shown as 1.00. The added 1 keeps the first minute from dividing by zero.
    const double ratio = static_cast<double>(volume / static_cast<uint32_t>(lotOr1)) * points /
                         (static_cast<double>(fiveDay) * (minute + 1)) * 100;
    out.Number(10060, Nearest(ratio), 0, 100, 2);
  }
  out.Number(10062, bidVolume(0), 0, lotOr100, 0);
  out.Number(10061, bidPrice(0), reference, unit, decimals);
  out.Number(10063, askPrice(0), reference, unit, decimals);
  out.Number(10064, askVolume(0), 0, lotOr100, 0);
  out.Number(10065, inner, 0, lotOr100, 0);
  out.Number(10066, outer, 0, lotOr100, 0);
  out.Number(10067, amount, 0, 10000, 0);
  // Average price, brought to the scale of unit and cut to a whole number: an amount of 1050000
  // over 100000 shares with unit 1000 gives 10500. No volume gives 0.
  out.Number(10069, volume ? std::trunc(unit * static_cast<double>(amount) / volume) : 0, reference, unit, decimals);
  const long close = stock->prevClose;
  // The day's range in percent of the previous close, negative when the last price is below that
  // close. High 1050, low 1000, close 1000 and last 990 give -5.
  if (close >= 1) out.Number(10070, static_cast<double>(high - low) * 100 * (last >= close ? 1 : -1), 0, close, 2);
  else out.Number(10070, 0, 0, 1, 2);
  const double difference = WriteOrderBalance(out, bidVolume, askVolume);
  if (market == MarketClass::Stocks) out.Number(10072, difference, 0, unit, 0);
  else out.Number(10072, difference, 0, lotOr100, 0);
  for (int k = 0; k < kLevels; ++k) {
    // The ids alternate price and volume, so the third bid takes 10106 and 10107.
    out.Number(10102 + 2 * k, bidPrice(k), reference, unit, decimals);
    // The first level's volume was already written above as 10103.
    if (k > 0) out.Number(10105 + 2 * (k - 1), bidVolume(k), 0, lotOr100, 0);
  }
  for (int k = 0; k < kLevels; ++k) {
    out.Number(10112 + 2 * k, askPrice(k), reference, unit, decimals);
    if (k > 0) out.Number(10115 + 2 * (k - 1), askVolume(k), 0, lotOr100, 0);
  }
  const int32_t quantity = Int(record, kStockExtraQuantity);
  out.Number(10126, quantity, 0, 10000, decimals);
  out.Number(10127, quantity, 0, 100, decimals);

  double shares = 0, earnings = 0;
  // Without finance data shares and earnings stay 0, and the figures built on them show 0.
  if (HisFinanceData* finance = FindHisFinanceData(&code)) {
    shares = finance->GetTradableShares(&code);
    earnings = finance->GetItem(kEarningsPerShare);
    // Broken or absurd values are dropped before they are used as divisors.
    if (!std::isfinite(shares) || shares < 0 || shares > 1e15) shares = 0;
    if (!std::isfinite(earnings) || std::fabs(earnings) > 1e9) earnings = 0;
  }
  double turnover = 0;
  if (shares > 10000) turnover = volume / (shares / 10000);
  else if (shares > 0) turnover = volume / shares;
  out.Number(10122, turnover, 0, 10000, 2);
  out.Number(10123, fiveDay, 0, 1, 0);
  const double perUnit = unit * earnings;
  // Price over earnings, scaled by unit: with unit 1000, last 10000 and earnings of 0.5 per share,
  // 10000 / 500 * 1000 is 20000, shown as 20. Losses and missing earnings show 0.
  if (perUnit > 0 && last != 0) out.Number(10124, last / perUnit * unit, 0, unit, 2);
  else out.Number(10124, 0, 0, 1, 2);
}

// Fills a row for a stock-market index. The record must reach 80 bytes, and the extra block is not
// read.
void CQVGridTable::FillIndexRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                const BYTE* record, const BYTE*, int cellExtra, UINT cellFlags) {
  if (!stock || !record) return;
  RowWriter out{*this, row, cellFlags, cellExtra};
  long lot = Int(record, kIndexLotOffset);
  if (lot == 0) lot = GetLotSize(&stock->codeInfo, 0);
  const double lotOr1 = lot ? lot : 1, lotOr100 = lot ? lot : 100;
  const long open = Int(record, 0), high = Int(record, 4), low = Int(record, 8), last = Int(record, 12);
  const uint32_t volume = Unsigned(record, 16);
  WriteDirectionAndInverse(out, last, reference, unit);
  // A list may show the share column or the index column for the same value. The share id is used
  // when it is present, otherwise the index id, and a table with neither gets nothing.
  out.Number(out.Shows(10048) ? 10048 : 10154, open, reference, unit, decimals);
  out.Number(out.Shows(10049) ? 10049 : 10170, last, reference, unit, decimals);
  if (out.Shows(10050)) out.Number(10050, last ? last - reference : 0, 0, unit, decimals);
  else out.Number(10177, reference < 1 ? 0 : (last ? last - reference : 0), 0, unit, decimals);
  if (out.Shows(10051)) out.Number(10051, volume, 0, lotOr100, 0);
  else out.Number(10171, volume, 0, lotOr1, 0);
  out.Number(out.Shows(10053) ? 10053 : 10156, high, reference, unit, decimals);
  out.Number(out.Shows(10054) ? 10054 : 10157, low, reference, unit, decimals);
  if (reference != 0) out.Number(10057, last ? static_cast<double>(last - reference) * 100 : 0, 0, reference, decimals);
  else out.Number(10057, 0, 0, 1, decimals);
  out.Number(ColumnId::PrevClose, stock->prevClose, reference, unit, decimals);
  out.Number(10062, Unsigned(record, 32), 0, lotOr100, 0);
  out.Number(10064, Unsigned(record, 36), 0, lotOr100, 0);
  out.Number(10067, Float(record, 20), 0, 100, 2);
  const long close = stock->prevClose;
  // The range carries no sign here, unlike in FillStockRow.
  out.Number(10070, close > 0 ? static_cast<double>(high - low) * 100 : 0, 0, close > 0 ? close : 1, 2);
  // Columns an index has no value for are set to zero, so that nothing from earlier contents stays
  // in them.
  for (int id : {10055, 10056, 10060, 10061, 10063, 10065, 10066, 10071, 10072, 10122, 10123, 10124, 10126, 10127})
    out.Number(id, 0, 0, 1, 0);
  // Covers the prices and volumes of all five bid and five ask levels.
  for (int id = 10102; id <= 10121; ++id) out.Number(id, 0, 0, 1, 0);
}

// Fills a futures row, measured against the previous settlement instead of the close. The record
// must reach 132 bytes and extra 8.
void CQVGridTable::FillFuturesRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                  const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags) {
  if (!stock || !record || !extra) return;
  RowWriter out{*this, row, cellFlags, cellExtra};
  const CodeInfo& code = stock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  long lot = Int(record, 52);
  if (lot == 0) lot = GetLotSize(&code, 0);
  const double lotOr1 = lot ? lot : 1;
  const long previousSettlement = Int(record, 24), settlement = Int(record, 28);
  long r = reference;
  // A futures contract takes the record's previous settlement if it is positive, otherwise the
  // given reference: 0 in the record with a reference of 5000 gives 5000. All comparisons below
  // use r, so it must be settled first.
  if (market == MarketClass::Futures) r = previousSettlement > 0 ? previousSettlement : reference;
  else r = (reference != 0 && previousSettlement == 0) ? reference : previousSettlement;
  if (StockUserInfo* managed = GetStockByCodeInfo(&code, 0))
    if (managed->reserved != r) managed->reserved = r;  // the record's previous settlement
  const long open = Int(record, 0), high = Int(record, 4), low = Int(record, 8), last = Int(record, 12);
  const uint32_t volume = Unsigned(record, 16);
  const int32_t interest = Int(record, 20);
  const long bid = Int(record, 84), ask = Int(record, 124);
  const uint32_t bidVolume = Unsigned(record, 88), askVolume = Unsigned(record, 128);
  const uint32_t current = Unsigned(extra, 4);
  // Stays 0 without a usable reference or a last price.
  const double change = r < 1 ? 0 : (last ? last - r : 0);
  const double volumeDivisor = market == MarketClass::Stocks ? 100 : 1;

  out.Text(ColumnId::Marker, last > r ? "+" : last < r ? "-" : " ");
  out.Number(10048, open, r, unit, decimals);
  out.Number(10049, last, r, unit, decimals);
  out.Number(10050, change, 0, unit, decimals);
  out.Number(10172, interest, 0, 1, 0);
  out.Number(10173, settlement, r, unit, decimals);
  out.Number(10180, r, r, unit, decimals);
  out.Number(10053, high, r, unit, decimals);
  out.Number(10054, low, r, unit, decimals);
  out.Number(10055, bid, r, unit, decimals);
  out.Number(10056, ask, r, unit, decimals);
  // the first levels in hands, as the contract's other volumes
  out.Number(10103, bidVolume, 0, 1, 0);
  out.Number(10113, askVolume, 0, 1, 0);
  // Contracts quoted in whole numbers still need decimals for a percentage, so 0 becomes 2.
  const int percentDecimals = decimals ? decimals : 2;
  if (r != 0) out.Number(10057, last ? static_cast<double>(last - r) * 100 : 0, 0, r, percentDecimals);
  else out.Number(10057, 0, 0, 1, percentDecimals);
  out.Number(ColumnId::PrevClose, stock->prevClose, r, unit, decimals);
  out.Number(10067, 0, 0, 1, 2);
  out.Number(10069, Int(record, 72), r, unit, decimals);
  out.Number(10070, r != 0 ? static_cast<double>(high - low) * 100 : 0, 0, r != 0 ? r : 1, 2);
  // The same values go to a second set of ids, so that lists with futures columns and lists with
  // share columns both fill.
  out.Number(10154, open, r, unit, decimals);
  out.Number(10155, stock->prevClose, r, unit, decimals);
  out.Number(10170, last, r, unit, decimals);
  out.Number(10177, change, 0, unit, decimals);
  out.Number(10171, volume, 0, volumeDivisor, 0);
  out.Number(10175, current, 0, volumeDivisor, 0);
  // 总手 and 现手 too, which the share columns of a block list show
  out.Number(10051, volume, 0, volumeDivisor, 0);
  out.Number(10052, current, 0, volumeDivisor, 0);
  out.Number(10156, high, r, unit, decimals);
  out.Number(10157, low, r, unit, decimals);
  out.Number(10158, bid, r, unit, decimals);
  // Here the volume is divided by the lot size, while 10103 above gets it undivided.
  out.Number(10160, bidVolume, 0, lotOr1, 0);
  out.Number(10159, ask, r, unit, decimals);
  out.Number(10161, askVolume, 0, lotOr1, 0);
  out.Number(10178, last ? static_cast<double>(last - r) * 100 : 0, 0, r, 2);
  out.Number(10176, interest, 0, 1, 0);
  out.Number(10186, Int(record, 36), r, unit, decimals);
  out.Number(10187, Int(record, 40), r, unit, decimals);
  out.Number(10188, Int(record, 44), r, unit, decimals);
  out.Number(10189, Int(record, 48), r, unit, decimals);
  // While the record has no settlement yet, both settlement changes show 0 rather than a full
  // loss.
  out.Number(10190, settlement ? settlement - previousSettlement : 0, 0, unit, decimals);
  out.Number(10191, settlement ? static_cast<double>(settlement - previousSettlement) * 100 : 0, 0, previousSettlement,
             2);
  out.Number(10126, 0, 0, 100, 0);
  out.Number(10127, 0, 0, 100, 0);
}

// Fills a foreign exchange row from a record of at least 24 bytes; the extra block is not read.
void CQVGridTable::FillForexRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                const BYTE* record, const BYTE*, int cellExtra, UINT cellFlags) {
  if (!stock || !record) return;
  RowWriter out{*this, row, cellFlags, cellExtra};
  // Keeps the managed stock's previous close equal to the row's, as in FillStockRow.
  if (StockUserInfo* managed = GetStockByCodeInfo(&stock->codeInfo, 0))
    if (managed != stock && managed->prevClose != stock->prevClose) managed->prevClose = stock->prevClose;
  const long open = Int(record, 0), high = Int(record, 4), low = Int(record, 8), last = Int(record, 12);
  const long r = reference;
  WriteDirectionAndInverse(out, last, r, unit);
  out.Number(10048, open, r, unit, decimals);
  out.Number(10049, last, r, unit, decimals);
  out.Number(10050, r > 0 && last ? last - r : 0, 0, unit, decimals);
  // No volume or amount is read for exchange rates, so these columns are zeroed rather than left
  // with earlier contents.
  out.Number(10051, 0, 0, 1, 0);
  out.Number(10052, 0, 0, 1, 0);
  out.Number(10053, high, r, unit, decimals);
  out.Number(10054, low, r, unit, decimals);
  out.Number(10055, Int(record, 16), r, unit, decimals);
  out.Number(10056, Int(record, 20), r, unit, decimals);
  // The divisor falls back to 1 along with a value of 0, so a missing reference never divides by
  // zero.
  out.Number(10057, r > 0 && last ? static_cast<double>(last - r) * 100 : 0, 0, r > 0 ? r : 1, 2);
  out.Number(ColumnId::PrevClose, stock->prevClose, r, unit, decimals);
  out.Number(10067, 0, 0, 1, 0);
  out.Number(10069, 0, 0, 1, 0);
  const long close = stock->prevClose;
  out.Number(10070, r > 0 && close > 0 ? static_cast<double>(high - low) * 100 : 0, 0, close > 0 ? close : 1, 2);
  for (int id : {10126, 10127, 10122, 10123, 10124}) out.Number(id, 0, 0, 1, 0);
}

// Fills a Hong Kong row. The record must reach 76 bytes and extra 24.
void CQVGridTable::FillHKStockRow(int row, StockUserInfo* stock, long unit, int decimals, long reference,
                                  const BYTE* record, const BYTE* extra, int cellExtra, UINT cellFlags) {
  if (!stock || !record || !extra) return;
  RowWriter out{*this, row, cellFlags, cellExtra};
  const CodeInfo& code = stock->codeInfo;
  const long open = Int(record, 0), high = Int(record, 4), low = Int(record, 8), last = Int(record, 12);
  const uint32_t volume = Unsigned(record, 16);
  const float amount = Float(record, 20);
  const long bid = Int(record, 24), ask = Int(record, 28);
  // The record has volumes for five levels but one bid and one ask price, so the deeper prices are
  // worked out from the price step.
  auto bidVolume = [&](int k) { return Unsigned(record, 36 + 4 * k); };
  auto askVolume = [&](int k) { return Unsigned(record, 56 + 4 * k); };
  // Looks the step up at the real price and scales it back by unit: a step of 0.05 with unit 1000
  // is 50.
  const long bidStep = static_cast<long>(std::trunc(GetPriceStep(static_cast<float>(bid) / unit, code.type) * unit));
  const long askStep = static_cast<long>(std::trunc(GetPriceStep(static_cast<float>(ask) / unit, code.type) * unit));
  const long r = reference;
  const int minute = static_cast<uint16_t>(Unsigned(extra, 0) & 0xFFFF);

  WriteDirectionAndInverse(out, last, r, unit);
  out.Number(10048, open, r, unit, decimals);
  out.Number(10049, last, r, unit, decimals);
  out.Number(10050, last ? last - r : 0, 0, unit, decimals);
  out.Number(10051, volume, 0, 1, 0);
  out.Number(10052, Unsigned(extra, 4), 0, 1, 0);
  out.Number(10053, high, r, unit, decimals);
  out.Number(10054, low, r, unit, decimals);
  out.Number(10055, bid, r, unit, decimals);
  out.Number(10056, ask, r, unit, decimals);
  if (r != 0) out.Number(10057, last ? static_cast<double>(last - r) * 100 : 0, 0, r, decimals);
  else out.Number(10057, 0, 0, 1, decimals);
  out.Number(ColumnId::PrevClose, stock->prevClose, r, unit, decimals);
  const uint32_t fiveDay = static_cast<uint32_t>(stock->fiveDayVolume);
  if (fiveDay != 0) {
    const double points = GetTrendPointCount(code.type);
    // The same measure as for stocks, but the volume is not divided by a lot size. Volume 6000,
    // 330 points, a five-day figure of 9000 and minute 109 give 200, shown as 2.00.
    out.Number(10060,
               Nearest(static_cast<double>(volume) * points / (static_cast<double>(fiveDay) * (minute + 1)) * 100), 0,
               100, 2);
  }
  out.Number(10062, bidVolume(0), 0, 1, 0);
  out.Number(10061, bid, r, unit, decimals);
  out.Number(10063, ask, r, unit, decimals);
  out.Number(10064, askVolume(0), 0, 1, 0);
  out.Number(10065, Unsigned(extra, 12), 0, 1, 0);
  out.Number(10066, Unsigned(extra, 8), 0, 1, 0);
  out.Number(10067, amount, 0, 10000, 2);
  out.Number(10069, volume ? std::trunc(unit * static_cast<double>(amount) / volume) : 0, r, unit, decimals);
  const long close = stock->prevClose;
  out.Number(10070, close > 0 ? static_cast<double>(high - low) * 100 : 0, 0, close > 0 ? close : 1, 2);
  const double difference = WriteOrderBalance(out, bidVolume, askVolume);
  out.Number(10072, difference, 0, 1, 0);
  for (int k = 0; k < kLevels; ++k) {
    // Bids go down from the first price by one fixed step: 20000 with a step of 50 gives 20000,
    // 19950, 19900, 19850 and 19800. The step is not looked up again for the lower prices.
    out.Number(10102 + 2 * k, bid - k * bidStep, r, unit, decimals);
    out.Number(10103 + 2 * k, bidVolume(k), 0, 1, 0);
  }
  for (int k = 0; k < kLevels; ++k) {
    // Asks go up in the same way, by the step that belongs to the ask price.
    out.Number(10112 + 2 * k, ask + k * askStep, r, unit, decimals);
    out.Number(10113 + 2 * k, askVolume(k), 0, 1, 0);
  }
  out.Number(10126, 0, 0, 1, 0);
  out.Number(10127, 0, 0, 1, 0);
  out.Number(10122, Int(record, 32), 0, unit, decimals);
  out.Number(10123, fiveDay, 0, 1, 0);
  out.Number(10124, Int(extra, 20), 0, 100, 2);
}
