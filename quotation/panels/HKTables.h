#pragma once
// The Hong Kong quote tables of the right-bottom pane: CDrawRHKForm, the
// quote form of a Hong Kong instrument (five derived ask and bid levels
// with volumes and order counts, last, change, volume, IEP and IEV);
// CDrawRHKTableQuote, the text quote of 18 rows (mode 1 stocks, 0
// warrants); CDrawRHKValue, the value table (mode 1 stocks, 0 warrants) and
// CDrawRHKTableStatic, the static data table, both of which ask for the
// statistics answer 0x0609. All of them take the 108-byte Hong Kong record
// of real-time answers, pushes and trend answers, and keep the record's lot
// size as the instrument's (HKLotSize).
#include <functional>

#include "quotation/panels/QuoteForm.h"

namespace HKRecord {
constexpr int Open = 0, High = 4, Low = 8, Last = 12, Volume = 16, Turnover = 20, BestBid = 24, BestAsk = 28;
constexpr int Yield = 32;       // stocks; the premium for warrants
constexpr int BidVolumes = 36;  // five uint32
constexpr int AskVolumes = 56;  // five uint32
constexpr int AskOrders = 76;   // five uint16
constexpr int BidOrders = 86;   // five uint16
constexpr int Iep = 96, Iev = 100, LotSize = 104;
constexpr int Size = 108;
}  // namespace HKRecord

// The 24 bytes before the record in entries and trend answers.
namespace HKExtra {
constexpr int Minutes = 0, Current = 4, AskSpread = 8, BidSpread = 12, Trades = 16, Earnings = 20;
constexpr int Size = 24;
}  // namespace HKExtra

// The statistics answer 0x0609 (offsets from the answer's start).
namespace HKStatistics {
constexpr int Minutes = 16, Volume = 20, Turnover = 24, Reference = 28, Trades = 32, ExpectedEarnings = 36;
constexpr int Ratio1 = 40, Ratio2 = 44, Average10 = 48, Average20 = 52, Average50 = 56, MonthHigh = 60, MonthLow = 64,
              YearHigh = 68, YearLow = 72, Volatility = 76;
constexpr int Size = 80;
}  // namespace HKStatistics

// The instrument's lot size: the one a Hong Kong table last stored, else
// the static file's, else 1.
int HKLotSize(const CodeInfo& code);
// A value in the K/M form (" 1.00K", " 2.50M", " 999"), marked against 0.
CString HKKiloText(double value);

class CDrawRHKForm : public CDrawRStockForm {
  DECLARE_DYNCREATE(CDrawRHKForm)
 public:
  CDrawRHKForm();
  explicit CDrawRHKForm(const RECT& rect);
  int DefineForm(CQVView* view) override;
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t previousClose) override;
  // The answers of the Hong Kong tables (TakeHKAnswer).
  void OnAnswerData(const void* notification, CQVView* view) override;
};

class CDrawRHKTableQuote : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRHKTableQuote)
 public:
  CDrawRHKTableQuote();
  CDrawRHKTableQuote(const RECT& rect, int mode);
  int InitLayout(CQVView* view);
  // The base's, then the lot size at once in 交易单位.
  void SetStocks(const StockUserInfo* records, int count, CQVView* view) override;
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t reference);
  void OnAnswerData(const void* notification, CQVView* view) override;
  int GetMode() const { return mode_; }

 private:
  int mode_ = 1;
};

class CDrawRHKValue : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRHKValue)
 public:
  CDrawRHKValue();
  explicit CDrawRHKValue(const RECT& rect);
  int InitLayout(CQVView* view, int mode);
  // The 28-byte statistics request 0x0609; the instrument through `stockOut`.
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  int OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) override;
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc);
  void FillStatistics(const uint8_t* answer, int length, CDC* dc);
  void OnAnswerData(const void* notification, CQVView* view) override;
  int GetMode() const { return mode_; }

 private:
  int mode_ = 1;
};

class CDrawRHKTableStatic : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRHKTableStatic)
 public:
  CDrawRHKTableStatic();
  CDrawRHKTableStatic(const RECT& rect, int mode);
  int InitLayout(CQVView* view);
  void* MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) override;
  void FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc);
  void FillStatistics(const uint8_t* answer, int length, CDC* dc);
  void OnAnswerData(const void* notification, CQVView* view) override;

 private:
  int mode_ = 1;
};

// The answer handling the Hong Kong tables share: a push's entry, or the
// instrument's 0x0201 (first entry of a 108-byte record), 0x0301, 0x0305
// and (with `statistics`) 0x0609 answers, refused on a page of an earlier
// day. `fill` gets the record and its extra block. True when the table is
// to be redrawn.
bool TakeHKAnswer(CDrawRTable& table, const void* notification,
                  const std::function<void(const uint8_t*, const uint8_t*)>& fill,
                  const std::function<void(const uint8_t*, int)>& statistics);
