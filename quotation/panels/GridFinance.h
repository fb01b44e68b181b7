#pragma once
// The finance grid of the right-hand tabs: two columns, "字段" (a label)
// and "数据" (a value), one row per figure. In the chart-value tab
// (its parent a CDefRightChartValue) it asks the quote server for the
// instrument's price limits (0x0207) and trading statistics (0x0606), shows
// 18 rows from the answers and keeps them current from the real-time
// pushes of the panel's instrument; under any other parent it takes no
// answers and its rows are written from outside. Of the answers it takes
// only those of its newest requests (by their serial, noted when they are
// made); forgetting its figures forgets those requests too. Answers reach
// it as the table's communication notification, or as "QEL Comm Data" sent
// to its window. Missing figures give empty or zero texts, never an error.
// Main thread only.
#include <stdint.h>

#include "quotation/grid/RightGrids.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

#pragma pack(push, 1)
// The statistics answer (0x0606), kept as it came: the 16-byte answer head,
// then the figures.
struct FinanceStatistics {
  BYTE head[16];
  int32_t minutes;  // traded minutes; below 1 the kind's elapsed minutes, -1 no division
  uint32_t totalVolume;
  float totalAmount;
  int32_t newPrice;
  int32_t dealCount;
  int32_t average10;
  int32_t average20;
  int32_t average50;
  int32_t monthHigh;
  int32_t monthLow;
  int32_t yearHigh;
  int32_t yearLow;
  int32_t unused;
};
#pragma pack(pop)
static_assert(sizeof(FinanceStatistics) == 68, "the statistics answer is 68 bytes");

namespace FinanceAnswer {
constexpr WORD PriceLimits = answertype::PriceLimits;
constexpr WORD Statistics = answertype::Values;
constexpr int RequestSize = 28;
constexpr int LimitUpOffset = 28;
constexpr int LimitDownOffset = 32;
}  // namespace FinanceAnswer

class CGridFinance : public CGridRightBase {
  DECLARE_DYNCREATE(CGridFinance)

 public:
  CGridFinance();
  ~CGridFinance() override;

  // Columns 字段 and 数据 only.
  void ResetColumnMap(const CString& layout) override;
  CString GetTitle() override { return "财务报表"; }
  // The grid table's own keys and left button; a double click does nothing.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override { CQVGridTable::OnKeyDown(key, repeat, flags); }
  void OnLButtonDown(UINT flags, CPoint point) override { CQVGridTable::OnLButtonDown(flags, point); }
  void OnLButtonDblClk(UINT, CPoint) override {}

  // The statistics request (0x0606) of the grid's instrument; the price
  // limit request (0x0207) goes to `extras` when given. Both are 28 bytes:
  // the head with the grid as requester and the code, then the code again.
  // Empty without an instrument; else `serial` is noted as the one whose
  // answers the grid takes from then on.
  RequestPacket MakeAskData(BYTE serial, CArray<StockUserInfo*, StockUserInfo*>* rows,
                            std::vector<RequestPacket>* extras = nullptr) override;
  RequestPacket MakeStockRequests(StockUserInfo* stock, BYTE serial, std::vector<RequestPacket>* extras);
  void OnCommNotify(int kind, const BYTE* answer, size_t length) override;
  // The answers of the grid's own requests, by type.
  void OnAnswers(const BYTE* answer, size_t length, WORD type);
  // The pushed records of a 0x0A01 answer (entries from the first one).
  void OnRealTimeData(const BYTE* records, size_t length, int count);

  // Rows 2 to 17 from the statistics record.
  void WriteStatisticsRows();
  // Writes a row's label and value, appending the row when it is missing.
  void WriteRow(int row, const char* label, const CString& value);
  const FinanceStatistics* GetStatistics() const { return m_pStatistics; }
  // Forgets the figures the answers and pushes gave, and the requests made
  // so far: no answer is taken until new ones are made.
  void DropStatistics();
  // The serial of the newest requests; -1 when none is awaited.
  int GetAskSerial() const { return m_askSerial; }

 protected:
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  // The instrument the rows are about: the chart-value panel's.
  StockUserInfo* GetPanelStock();
  bool InChartValuePanel();
  FinanceStatistics* Statistics();
  void PriceFormat(StockUserInfo* stock, long* unit, int* decimals);

  FinanceStatistics* m_pStatistics = nullptr;
  int m_askSerial = -1;
};
