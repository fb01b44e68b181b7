/*
 * Answers the formula engine's data queries from the program's quote store and instrument tables,
 * and supplies the readers that take single values out of those records. A query comes in as a
 * code and an address; its answer is a number or the address of a record, which the engine passes
 * back to a reader as an untyped pointer. Snapshot, day history and finance answers are copied
 * into buffers the host owns, while instruments and ex-rights lists are handed out as the lookups
 * return them. InstallProgramFormulaData connects readers, host and defaults to the engine.
 */
#include "quotation/indicators/FormulaHostData.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "formulary/engine/ParseNodes.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/indicators/CalcDataLink.h"

namespace indicators {

namespace {

// Clearing the attached pointer keeps a reused result from carrying the attachment of an earlier
// value.
DoubleValue* Put(DoubleValue* out, double value) {
  out->m_dValue = value;
  out->m_pAttached = nullptr;
  return out;
}

constexpr int SnapshotCodeAt = 4;

// The instrument's key is copied out of the stored bytes because the item calculation needs it
// beside the snapshot. The program's invalid mark is turned into the engine's missing mark, so a
// formula never calculates with it as a number.
DoubleValue* SnapshotItem(DoubleValue* out, const void* record, int field, double priceUnit, int) {
  if (!record) return Put(out, MissingField);
  const auto& snapshot = *static_cast<const store::StockSnapshot*>(record);
  CodeInfo code;
  memcpy(&code, snapshot.record.stock + SnapshotCodeAt, sizeof code);
  const double value = GetRealTimeItem(SnapshotItemInput(code, snapshot), field, priceUnit);
  return Put(out, value == InvalidQuoteValue ? MissingField : value);
}

DoubleValue* FinanceColumn(DoubleValue* out, const void* finance, int columnId) {
  if (!finance) return Put(out, MissingField);
  const double value = static_cast<const HisFinanceData*>(finance)->GetItem(columnId);
  return Put(out, value == InvalidQuoteValue ? MissingField : value);
}

// The record's values by position: -1 its flag, 0 and 1 its two head words,
// from 2 on its figures, which are floats (read as integers they would be
// their bit patterns).
DoubleValue* FinanceField(DoubleValue* out, const void* finance, int position) {
  constexpr int FirstFigure = 2;
  const auto* record = static_cast<const HisFinanceData*>(finance);
  // The last valid position is FinanceItemCount + 1: position 2 reads items[0], so that one reads
  // items[FinanceItemCount - 1].
  if (!record || position < -1 || position >= FirstFigure + FinanceItemCount) return Put(out, MissingField);
  if (position == -1) return Put(out, record->valid);
  if (position < FirstFigure) {
    int32_t word = 0;
    // Position is 0 or 1 here, as -1 has already returned; position 1 copies bytes 4 to 7 of the
    // head.
    memcpy(&word, record->head + sizeof word * position, sizeof word);
    return Put(out, word);
  }
  return Put(out, record->items[position - FirstFigure]);
}

}  // namespace

RecordReaders StoreRecordReaders() { return RecordReaders{SnapshotItem, FinanceColumn, FinanceField}; }

// The day history reaches the engine by a pointer cast over the whole array, so a differing record
// size would shift every bar after the first.
static_assert(sizeof(store::StockDay) == sizeof(StockDay), "the store's day records are the engine's bars");
// The engine copies the events of an ex-rights list as its own records.
static_assert(sizeof(ChuQuanData) == sizeof(ExRightsEvent) &&
                  offsetof(ChuQuanData, date) == offsetof(ExRightsEvent, m_nDate) &&
                  offsetof(ChuQuanData, ratio) == offsetof(ExRightsEvent, m_fRatio) &&
                  offsetof(ChuQuanData, dividend) == offsetof(ExRightsEvent, m_fDividend),
              "an ex-rights event of the program's list is the engine's event record");

// Each kind of answer has its own buffer: a finance query leaves an earlier snapshot intact, but a
// second finance query overwrites the first one's record.
struct StoreFormulaHost::Answers {
  store::StockSnapshot snapshot;
  std::vector<store::StockDay> history;
  StockDayList historyList{};
  HisFinanceData finance;  // a copy: the table is the main thread's
};

StoreFormulaHost::StoreFormulaHost() : answers_(new Answers), owner_(std::this_thread::get_id()) {}

StoreFormulaHost::~StoreFormulaHost() = default;

// The type behind the argument depends on the code: a pointer to a text pointer, an instrument
// key, a stock record or bare code characters. 0 means no answer.
INT_PTR StoreFormulaHost::Query(UINT code, LPARAM argument) {
  if (!argument || std::this_thread::get_id() != owner_) return 0;
  const auto* key = reinterpret_cast<const CodeInfo*>(argument);
  switch (code) {
    case HOST_INSTRUMENT_BY_CODE: {
      const char* text = *reinterpret_cast<const char* const*>(argument);
      // The extra zeroed byte terminates a code that fills the whole field, where strncpy adds no
      // terminator.
      char wanted[sizeof key->code + 1] = {};
      if (text) strncpy(wanted, text, sizeof key->code);
      return wanted[0] ? reinterpret_cast<INT_PTR>(FindStockAnyMarket(wanted, 0, FindFlag::Code)) : 0;
    }
    case HOST_INSTRUMENT: {
      // a reference to another instrument names its code only
      if (StockUserInfo* exact = GetStockByCodeInfo(key, 0)) return reinterpret_cast<INT_PTR>(exact);
      char wanted[sizeof key->code + 1] = {};
      memcpy(wanted, key->code, sizeof key->code);
      return wanted[0] ? reinterpret_cast<INT_PTR>(FindStockAnyMarket(wanted, 0, FindFlag::Code)) : 0;
    }
    case HOST_PRICE_UNIT:
      // A unit of 0 or less is answered as 1, so the engine can divide by it.
      return std::max(1, GetPriceUnit(key));
    case HOST_PRICE_DECIMALS:
      return static_cast<INT_PTR>(static_cast<int16_t>(GetPriceDecimals(key)));
    case HOST_DAY_HISTORY: {
      // the data source's stock record: 20 bytes, then the instrument's key
      answers_->history.clear();
      // The list is emptied together with the vector, so a failed read leaves no pointer to old
      // bars behind.
      answers_->historyList = StockDayList{};
      CodeInfo stock;
      memcpy(&stock, reinterpret_cast<const BYTE*>(argument) + offsetof(StockRecord, m_code), sizeof stock);
      if (!StoreCalcLink().ReadDayHistory(stock, answers_->history)) return 0;
      // The address is taken only after the read, since filling the vector can move its storage.
      answers_->historyList = {reinterpret_cast<StockDay*>(answers_->history.data()),
                               static_cast<int>(answers_->history.size())};
      return reinterpret_cast<INT_PTR>(&answers_->historyList);
    }
    case HOST_FINANCE:
      return CopyHisFinanceData(key, answers_->finance) ? reinterpret_cast<INT_PTR>(&answers_->finance) : 0;
    case HOST_EX_RIGHTS:
      return reinterpret_cast<INT_PTR>(FindChuQuanArray(key));
    case HOST_REALTIME: {
      char wanted[sizeof key->code + 1] = {};
      // Only the code characters are read, with no market, so the search over all markets has to
      // supply the full key used below.
      memcpy(wanted, reinterpret_cast<const char*>(argument), sizeof key->code);
      StockUserInfo* stock = wanted[0] ? FindStockAnyMarket(wanted, 0, FindFlag::Code) : nullptr;
      if (!stock) return 0;
      // The lock spans both opening the file and copying the snapshot. The engine reads the copy
      // after the lock is released.
      std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
      // the market's file, opened when no save has opened it yet
      if (!store::GetMarketTrendFile(stock->codeInfo)) return 0;
      return store::GetStockSnapshot(stock->codeInfo, answers_->snapshot)
                 ? reinterpret_cast<INT_PTR>(&answers_->snapshot)
                 : 0;
    }
    default:
      return 0;
  }
}

void InstallProgramFormulaData(FormulaHost* host, CQVDataSource* defaultSource, void* firstHook) {
  // The readers follow the host: without a host an empty set is installed.
  SetRecordReaders(host ? StoreRecordReaders() : RecordReaders{});
  SetFormulaHost(host);
  SetHostDefaults(defaultSource, firstHook);
}

}  // namespace indicators
