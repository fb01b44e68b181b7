// Chart periods and real-time values.
#include "quotation/foundation/helpers/Periods.h"

#include <afxwin.h>

#include "quotation/foundation/stocks/CodeInfo.h"

namespace {

constexpr uint16_t MinuteData = 192, FiveMinuteData = 48, DailyData = 16, SecondData = 224;
// Handled before the table search in GetPeriodInfo, so Periods has no row with this id.
constexpr int MultiPeriodId = 9;
constexpr int DefaultHandSize = 100;
constexpr int PeriodsBondKind = 3;
constexpr double BondPriceStep = 0.05;
constexpr int ValueBits = 28, IntegerBits = 6, PeriodsHeadSize = 8;

// Zero until Set is called, so IsSavedPeriod answers false for every multiplier before then.
uint16_t g_serverOptions = 0;

// The multiplier counts units of the data type: 15 minutes is 3 five-minute units, 180 minutes is
// 36.
struct Period {
  int id;
  const char* name;
  uint16_t dataType, multiplier;
};
const Period Periods[] = {
    {1, "1分钟", MinuteData, 1},      {2, "5分钟", FiveMinuteData, 1},   {3, "15分钟", FiveMinuteData, 3},
    {4, "30分钟", FiveMinuteData, 6}, {5, "60分钟", FiveMinuteData, 12}, {6, "日线", DailyData, 1},
    {7, "周线", DailyData, 7},        {8, "月线", DailyData, 30},        {10, "180分", FiveMinuteData, 36}};

// The bounds are inclusive and must rise from row to row, because GetPriceStep takes the first row
// whose bound is not below the price.
struct Step {
  double upperBound, step;
};
// Prices above the last bound keep its step.
const Step Steps[] = {{0.25, 0.001}, {0.5, 0.005}, {2, 0.01},  {5, 0.025}, {30, 0.05},
                      {50, 0.1},     {100, 0.25},  {200, 0.5}, {1000, 1},  {9995, 2.5}};

// Both ends of the column range are included. Several columns may share one position, as 10055,
// 10061 and 10102 share 6.
struct ValuePosition {
  int firstColumn, lastColumn, position;
};
const ValuePosition ValuePositions[] = {{10048, 10048, 0},  {10053, 10053, 1},  {10054, 10054, 2},  {10049, 10049, 3},
                                        {10051, 10051, 4},  {10067, 10067, 5},  {10055, 10055, 6},  {10061, 10061, 6},
                                        {10102, 10102, 6},  {10062, 10062, 7},  {10103, 10103, 7},  {10056, 10056, 16},
                                        {10063, 10063, 16}, {10112, 10112, 16}, {10064, 10064, 17}, {10113, 10113, 17},
                                        {10126, 10127, 27}};

// Reads from one profile section for all the multi-period keys; without an application object the
// fallback is the answer.
int ProfileInt(CWinApp* app, const char* key, int fallback) {
  return app ? (int)app->GetProfileInt("多日线天数", key, fallback) : fallback;
}

}  // namespace

// For the multi-period the kind in the profile picks the data type, the name's format and the key
// that holds the multiplier; any kind but 1 or 2 means days. Table periods leave multiPeriodKind
// as the caller had it, and an unknown id changes nothing but the multiplier.
int GetPeriodInfo(int periodId, PeriodInfo& info) {
  info.multiplier = 1;
  if (periodId == MultiPeriodId) {
    CWinApp* app = AfxGetApp();
    int kind = ProfileInt(app, "多周期类型", 0);
    info.multiPeriodKind = kind;
    const char* format;
    if (kind == 2) {
      info.multiplier = (uint16_t)ProfileInt(app, "多秒钟", 3);
      info.dataType = SecondData;
      format = "%d秒钟线";
    } else if (kind == 1) {
      info.multiplier = (uint16_t)ProfileInt(app, "多分钟", 3);
      info.dataType = MinuteData;
      format = "%d分钟线";
    } else {
      info.multiplier = (uint16_t)ProfileInt(app, "多日线天数", 10);
      info.dataType = DailyData;
      format = "%d日线";
    }
    info.name.Format(format, (int)info.multiplier);
    return 1;
  }
  for (const Period& period : Periods) {
    if (period.id != periodId) continue;
    info.multiplier = period.multiplier;
    info.dataType = period.dataType;
    info.name = period.name;
    return 1;
  }
  return 0;
}

void ServerOptions::Set(uint16_t word) { g_serverOptions = word; }
uint16_t ServerOptions::Test(uint16_t bits) { return g_serverOptions & bits; }

// Both conditions must hold: the server's option bit is set and the multiplier is in the list. The
// data type is not looked at, so the caller must know which one the multiplier belongs to.
bool IsSavedPeriod(int multiplier) {
  if (!ServerOptions::Test(SavedPeriodsOption)) return false;
  for (int saved : {1, 3, 6, 7, 12, 24, 30, 90, 360})
    if (multiplier == saved) return true;
  return false;
}

// Each item has a small number and a column id that lead to the same formula. Ratios test their
// divisor first and answer the invalid value instead of dividing by zero.
double GetRealTimeItem(const RealTimeItemInput& r, int item, double priceUnit) {
  const double invalid = (double)InvalidQuoteValue;
  // A unit of zero or less counts as 1, so the divisions by u below are defined.
  const double u = priceUnit <= 0 ? 1 : priceUnit;
  const int hand = r.handSize < 1 ? DefaultHandSize : r.handSize;
  auto price = [u](int value) { return value / u; };
  // Integer division drops the odd part of a hand: a volume of 1250 with 100 to the hand gives 12.
  auto hands = [hand](int volume) { return (double)(volume / hand); };
  int bids = 0, asks = 0;
  for (int level = 0; level < 5; ++level) bids += r.bidVolume[level], asks += r.askVolume[level];
  switch (item) {
    case 3:
    case 10059:
      return price(r.prevClose);
    case 4:
    case 10048:
      return price(r.open);
    case 5:
    case 10053:
      return price(r.high);
    case 6:
    case 10054:
      return price(r.low);
    case 7:
    case 10049:
      return price(r.newest);
    case 8:
    case 10051:
      return hands(r.totalVolume);
    case 9:
    case 10052:
      return hands(r.currentVolume);
    case 10:
    case 10067:
      return r.amount / 10000.0;
    case 11:
    case 10069:
      return r.totalVolume ? r.amount / (double)r.totalVolume : invalid;
    case 12:
    case 10050:
      return (r.newest - r.prevClose) / u;
    case 13:
    case 10070:
      return r.prevClose ? (double)(r.high - r.low) * 100 / r.prevClose : invalid;
    case 14:
    case 10057:
      return r.prevClose && r.newest ? (double)(r.newest - r.prevClose) * 100 / r.prevClose : invalid;
    case 15:
    case 10071:
      // A balanced book has the ratio 0; an empty one has none.
      if (bids + asks == 0) return invalid;
      // Percentage with the sign of the heavier side: bids 300 and asks 100 give 200 * 10000 / 400
      // / 100 = 50.
      return (double)(bids - asks) * 10000 / (bids + asks) / 100;
    case 16:
    case 10072:
      return hands(bids - asks);
    case 17:
    case 10060:
      // Today's volume per elapsed minute against fiveDayVolume per trading minute. Volume 1000,
      // 240 trading minutes, fiveDayVolume 2000 and 59 elapsed minutes give 240000 / (2000 * 60) =
      // 2. The added 1 keeps the divisor above zero in minute 0.
      return r.fiveDayVolume
                 ? (double)r.totalVolume * r.tradingMinutes / ((double)r.fiveDayVolume * (r.elapsedMinutes + 1))
                 : invalid;
    case 18:
    case 25:
    case 10062:
      return hands(r.bidVolume[0]);
    case 19:
    case 31:
    case 10064:
      return hands(r.askVolume[0]);
    case 20:
    case 28:
    case 10061:
      return price(r.bidPrice[0]);
    case 21:
    case 34:
    case 10063:
      return price(r.askPrice[0]);
    case 22:
    case 10065:
      return hands(r.innerVolume);
    case 23:
    case 10066:
      return hands(r.outerVolume);
    case 26:
    case 27:
      // Items 26 and 27 become levels 1 and 2; level 0 is item 25, handled with item 18. The three
      // other groups of deeper levels below count the same way.
      return hands(r.bidVolume[item - 25]);
    case 29:
    case 30:
      return price(r.bidPrice[item - 28]);
    case 32:
    case 33:
      return hands(r.askVolume[item - 31]);
    case 35:
    case 36:
      return price(r.askPrice[item - 34]);
    case 37:
    case 10122: {
      // Here a missing divisor gives 0, not the invalid value.
      if (r.totalShares == 0) return 0;
      double shares = r.totalShares > 10000 ? r.totalShares / 10000 : r.totalShares;
      return r.totalVolume / shares / 10000;
    }
    case 38:
    case 10123:
      return hands(r.fiveDayVolume);
    case 39:
    case 10124: {
      // The unit is moved into the divisor because newest is still an integer price: newest 1250,
      // unit 100 and earnings 0.5 give 1250 / 50 = 25, the same as 12.5 / 0.5.
      double earnings = u * r.earningsPerShare;
      return earnings != 0 && r.newest ? r.newest / earnings : invalid;
    }
    default:
      return invalid;
  }
}

// Single columns come from the table, the two runs of eight by offset: 10106 gives 8 + 2 = 10 and
// 10114 gives 18. An unknown column gives -1, which must not be used as an index.
int GetRealTimeValueIndex(int columnId) {
  for (const ValuePosition& entry : ValuePositions)
    if (columnId >= entry.firstColumn && columnId <= entry.lastColumn) return entry.position;
  if (columnId >= 10104 && columnId <= 10111) return 8 + columnId - 10104;
  if (columnId >= 10114 && columnId <= 10121) return 18 + columnId - 10114;
  return -1;
}

// Values lie packed in bit order, lowest first, those of the first mask before those of the
// second. Positions whose bit is clear keep what the caller had there, so a record can update
// older values. No length is passed: the record must hold the head and four bytes for each bit
// read.
const unsigned char* DecodeMaskedValues(const unsigned char* record, uint32_t firstMask, uint32_t secondMask,
                                        int32_t values[RealTimeValueCount], int32_t integers[MaskedIntegerCount],
                                        unsigned char head[8]) {
  if (!record || !values || !integers) return nullptr;
  if (head) memcpy(head, record, PeriodsHeadSize);
  const unsigned char* at = record + PeriodsHeadSize;
  for (int bit = 0; bit < ValueBits; ++bit) {
    if (!(firstMask & (1u << bit))) continue;
    // Copied as bytes, since a value in the packed record need not be aligned for an int32_t.
    memcpy(&values[bit], at, 4);
    at += 4;
  }
  for (int bit = 0; bit < IntegerBits; ++bit) {
    if (!(secondMask & (1u << bit))) continue;
    memcpy(&integers[bit], at, 4);
    at += 4;
  }
  return at;
}

// Counts the bytes of one mask without the head: mask 0x0B has three bits set and gives 12.
int GetMaskedValuesSize(uint32_t mask) { return 4 * __builtin_popcount(mask); }

// Bonds have one step at any price. Otherwise a price equal to a bound still takes that row's
// step: 2 gives 0.01, while 2.1 gives 0.025.
double GetPriceStep(float price, short codeType) {
  if (GetCodeKind(codeType) == PeriodsBondKind) return BondPriceStep;
  for (const Step& step : Steps)
    if (step.upperBound >= price) return step.step;
  return Steps[sizeof Steps / sizeof Steps[0] - 1].step;
}

// The order of the tests matters: a tick with no change in either number ends at the first one.
// Past the first three, the sign of d decides between closing and opening: v 100 and d 40 with a
// buyer gives 多开, d -40 gives 空平.
const char* GetTickNature(int v, int d, bool buyer) {
  if (v + d == 0) return "双平";
  if (v == d) return "双开";
  if (d == 0) return buyer ? "空换" : "多换";
  if (d < 0) return buyer ? "空平" : "多平";
  return buyer ? "多开" : "空开";
}

const char* GetInstrumentWord(short codeType) {
  switch (GetMarketClass(codeType)) {
    case MarketClass::Futures:
    case MarketClass::Foreign:
    case MarketClass::Gold:
      return "合约";
    case MarketClass::Forex:
      return "货币";
    default:
      return "股票";
  }
}
