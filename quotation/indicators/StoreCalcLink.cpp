/*
 * Answers the calculations' requests for bars, price units, finance fields and real-time values.
 * Bar reads and snapshots run under the store files' lock, which is recursive, so a thread that
 * already holds it can call in. A real-time value starts as a snapshot of raw records;
 * SnapshotItemInput picks integers out of them by byte offset, and GetRealTimeItem works out the
 * item from these and the price unit. What cannot be had comes back as false, MissingField or, for
 * tradable shares, 0.
 */
#include <cstring>
#include <mutex>

#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/indicators/CalcDataLink.h"

namespace indicators {

namespace {

#pragma pack(push, 1)
// The store's history request: period number, records held, records
// wanted, period type and the instrument.
struct StoreHistoryRequest {
  int16_t period;
  int16_t held;
  int32_t reserved;
  int16_t wanted;
  uint16_t periodType;
  CodeInfo code;
};
#pragma pack(pop)
// The numbers take 12 bytes and leave 8 for CodeInfo; padding or a larger CodeInfo stops the build
// here instead of shifting the layout.
static_assert(sizeof(StoreHistoryRequest) == 20, "the store's history request is 20 bytes");

// Returns false for a failed read and for one that yields no bars alike. The multiplier goes into
// a signed 16-bit field, so it keeps its value only up to 32767.
bool ReadPeriod(const CodeInfo& code, uint16_t multiplier, uint16_t periodType, std::vector<store::StockDay>& bars) {
  StoreHistoryRequest request{};
  request.period = static_cast<int16_t>(multiplier);
  request.wanted = static_cast<int16_t>(store::MaximumHistoryRecords);
  request.periodType = periodType ? periodType : DayPeriodType;
  request.code = code;
  // Taken before the disk object is made, so that object is also destroyed while the lock is still
  // held.
  std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
  CQVDisk disk;
  // Bars left over from the caller must not make a read that adds none look successful.
  bars.clear();
  return disk.ReadHistoryData(&request, store::HistoryMode::WholeFile, bars) && !bars.empty();
}

// Copies the bytes because a record need not be aligned for an int32_t. Nothing checks the offset:
// four bytes must exist there.
int32_t Int(const uint8_t* record, int offset) {
  int32_t value;
  memcpy(&value, record + offset, sizeof value);
  return value;
}

// Where the real-time records keep what the items read: every record
// starts with open, high, low, newest and total volume; a stock-like record
// (112 bytes) goes on with the amount, five bid and five ask levels and
// the hand size; a contract record keeps its hand size at 52.
constexpr int StockLikeBody = 112;
constexpr int AmountAt = 20;
// Five levels of 8 bytes take the bids from 24 to 64, where the asks start, and the asks from 64
// to 104, where the hand size follows.
constexpr int BidsAt = 24;
constexpr int AsksAt = 64;
constexpr int LevelSize = 8;
constexpr int StockHandAt = 104;
constexpr int ContractHandAt = 52;
// In the instrument's stored fields and its other record.
constexpr int PrevCloseAt = 44;
constexpr int FiveDayVolumeAt = 52;
constexpr int CurrentVolumeAt = 4;
constexpr int OuterVolumeAt = 8;
constexpr int InnerVolumeAt = 12;

}  // namespace

RealTimeItemInput SnapshotItemInput(const CodeInfo& code, const store::StockSnapshot& snapshot) {
  const uint8_t* stock = snapshot.record.stock;
  const uint8_t* other = snapshot.record.other;
  const uint8_t* realTime = snapshot.record.realTime;
  RealTimeItemInput in;
  in.prevClose = Int(stock, PrevCloseAt);
  in.fiveDayVolume = Int(stock, FiveDayVolumeAt);
  // Only the low 16 bits count: 0x0001003C gives 60.
  in.elapsedMinutes = static_cast<uint16_t>(Int(other, 0) & 0xFFFF);
  in.currentVolume = Int(other, CurrentVolumeAt);
  in.outerVolume = Int(other, OuterVolumeAt);
  in.innerVolume = Int(other, InnerVolumeAt);
  in.open = Int(realTime, 0);
  in.high = Int(realTime, 4);
  in.low = Int(realTime, 8);
  in.newest = Int(realTime, 12);
  in.totalVolume = Int(realTime, 16);
  // The record size decides the layout. In a stock-like record offset 52 is the fourth bid's
  // volume, so the contract offset must not be used there.
  if (GetRealTimeDataSize(&code, 0) == StockLikeBody) {
    memcpy(&in.amount, realTime + AmountAt, sizeof in.amount);
    for (int level = 0; level < 5; level++) {
      in.bidPrice[level] = Int(realTime, BidsAt + LevelSize * level);
      in.bidVolume[level] = Int(realTime, BidsAt + LevelSize * level + 4);
      in.askPrice[level] = Int(realTime, AsksAt + LevelSize * level);
      in.askVolume[level] = Int(realTime, AsksAt + LevelSize * level + 4);
    }
    in.handSize = Int(realTime, StockHandAt);
  } else {
    in.handSize = Int(realTime, ContractHandAt);
  }
  in.totalShares = snapshot.tradableShares;
  in.earningsPerShare = snapshot.financeValue;
  // One minute less than there are points: 241 points give 240, and no points give 0 rather than
  // -1.
  in.tradingMinutes = snapshot.trendPoints > 0 ? snapshot.trendPoints - 1 : 0;
  return in;
}

// The unnamed flag is ignored, so both of its values read the same bars.
bool StoreCalcLink::ReadHistory(const HistoryAsk& request, bool, std::vector<store::StockDay>& bars) {
  return ReadPeriod(request.code, request.multiplier, request.periodType, bars);
}

bool StoreCalcLink::ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) {
  return ReadPeriod(code, 1, DayPeriodType, bars);
}

int StoreCalcLink::PriceUnit(const CodeInfo& code) { return GetPriceUnit(&code); }

int StoreCalcLink::PriceDecimals(const CodeInfo& code) { return GetPriceDecimals(&code); }

double StoreCalcLink::FinanceValue(const CodeInfo& code, int fieldId) {
  HisFinanceData finance;
  return CopyHisFinanceData(&code, finance) ? finance.GetItem(fieldId) : MissingField;
}

bool StoreCalcLink::Snapshot(const CodeInfo& code, store::StockSnapshot& snapshot) {
  std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
  return store::GetStockSnapshot(code, snapshot);
}

double StoreCalcLink::RealTimeValue(const CodeInfo& code, int fieldId) {
  store::StockSnapshot snapshot;
  if (!Snapshot(code, snapshot)) return MissingField;
  const double value = GetRealTimeItem(SnapshotItemInput(code, snapshot), fieldId, PriceUnit(code));
  // Callers need to test for one value only, whether the snapshot or the item is missing.
  return value == InvalidQuoteValue ? MissingField : value;
}

double StoreCalcLink::TradableShares(const CodeInfo& code) {
  HisFinanceData finance;
  return CopyHisFinanceData(&code, finance) ? finance.GetTradableShares(&code) : 0;
}

// The record the engine's data source copies (its 160 bytes).
static_assert(sizeof(HisFinanceData) == 160, "a finance record is 160 bytes");

// Stricter than FinanceValue, since a copied record must also be marked valid. On failure the
// caller's vector is left as it was.
bool StoreCalcLink::FinanceRecord(const CodeInfo& code, std::vector<uint8_t>& record) {
  HisFinanceData finance;
  if (!CopyHisFinanceData(&code, finance) || !finance.valid) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&finance);
  record.assign(bytes, bytes + sizeof(HisFinanceData));
  return true;
}

}  // namespace indicators
