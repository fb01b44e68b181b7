#pragma once
// The results of a trade-system evaluation: one run (TExchCaclResult) per
// parameter combination holds the parameter values, every test stock's
// account and deals (TDealFlowStock of TDealFlowItem) and the statistics of
// every stock and of all stocks together (TCaclOneStockResult); how the
// statistics come from the deals (ComputeStockResult), how they are
// combined (AddStockResult, SummariseResults), and their stored forms in
// the evaluation file ".exh".
#include <afx.h>
#include <afxtempl.h>

#include "quotation/foundation/stocks/CodeInfo.h"

// Deal kinds: the buy, and the reasons a position is closed.
enum ExchDealKind : short {
  DEAL_CLOSE_PERIODS = 1,  // hold periods reached
  DEAL_CLOSE_SIGNAL = 3,   // the formula's sell signal
  DEAL_STOP_LOSS = 4,
  DEAL_STOP_PROFIT = 5,
  DEAL_FALL_BACK = 6,
  DEAL_SIDEWAYS = 7,
  DEAL_FORCED_CLOSE = 8,  // at the end of the data
  DEAL_BUY = 100,
};

// The money values of a run, one set for the process: the model's initial
// funds, the shared cash of the whole-market model, whether a forced close
// at the end counts as a trade, and the item count of the stock sold last.
extern double g_dInitFunds;
extern double g_dCash;
extern int g_bCountForcedClose;
extern int g_nLastFlowCount;

struct TDealFlowItem {
  short m_nKind = DEAL_BUY;
  int m_nDate = 0;               // yyyymmdd
  double m_dPrice = 0;           // yuan per share
  int m_nVolume = 0;             // shares
  double m_dProfit = 0;          // yuan; 0 for a buy
  int m_nPeriods = 0;            // bars held
  void Serialize(CArchive& ar);  // 30 bytes
};
// "平仓", "卖出", "止损", "止赢", "回落", "横盘", "买入", else "其它".
CString DealKindText(int kind);

class TDealFlowStock {
 public:
  TDealFlowStock();
  TDealFlowStock(const TDealFlowStock& other);
  TDealFlowStock& operator=(const TDealFlowStock& other) = delete;
  ~TDealFlowStock();
  // All zero, empty name and flow, cash = g_dInitFunds.
  void Reset();
  void DeleteItems();
  // The process-wide values first, then the record and its items.
  void Serialize(CArchive& ar);
  TDealFlowItem* LastItem() const { return m_arFlow.GetSize() ? m_arFlow[m_arFlow.GetSize() - 1] : nullptr; }

  CodeInfo m_Code{};
  CString m_strName;
  int m_nVolume = 0;
  double m_dCash = 0;
  CArray<TDealFlowItem*, TDealFlowItem*> m_arFlow;  // owned
  double m_dFirstClose = 0;
  double m_dLastClose = 0;
  int m_nBars = 0;
  int m_nSignals = 0;
  int m_nSignalWins = 0;
  int m_nWin5 = 0;
  int m_nWin10 = 0;
  int m_nWin20 = 0;
  int m_nWinTarget = 0;
  double m_dCost = 0;
  int m_nAllSignals = 0;
  double m_dMaxFloatProfit = 0;
  double m_dMaxFloatLoss = 0;
};

class TCaclOneStockResult {
 public:
  TCaclOneStockResult() = default;
  TCaclOneStockResult(const TCaclOneStockResult& other);
  TCaclOneStockResult& operator=(const TCaclOneStockResult& other);
  ~TCaclOneStockResult();
  // Zeroes every value (the per-stock list stays).
  void ZeroValues();
  void DeleteStocks();
  // 2 year return, 3 win rate, 4 trades, 5 success rate, else net profit rate.
  double GetValue(int kind) const;
  // The stock count of a totals record (the first int of the code).
  int GetStockCount() const;
  void SetStockCount(int count);
  // The 288 bytes of values.
  void SerializeValues(CArchive& ar);
  // The values, then the per-stock results (a totals record).
  void Serialize(CArchive& ar);

  CodeInfo m_Code{};
  double m_dNetProfit = 0;
  double m_dNetProfitRate = 0;
  double m_dTotalProfit = 0;
  double m_dTotalLoss = 0;
  int m_nTrades = 0;
  double m_dWinRate = 0;
  double m_dTradesPerYear = 0;
  int m_nWinTrades = 0;
  int m_nLossTrades = 0;
  double m_dMaxProfit = 0;
  double m_dMaxLoss = 0;
  int m_nMaxWinRun = 0;
  int m_nMaxLossRun = 0;
  double m_dAvgPeriods = 0;
  double m_dAvgWinPeriods = 0;
  double m_dAvgLossPeriods = 0;
  double m_dMaxFloatProfit = 0;
  double m_dMaxFloatLoss = 0;
  double m_dFunds = 0;
  double m_dInvest = 0;
  double m_dYearReturn = 0;
  double m_dYearEffReturn = 0;
  double m_dHoldReturn = 0;
  double m_dHoldYearReturn = 0;
  double m_dTurnover = 0;
  double m_dFee = 0;
  int m_nBeginDate = 0;
  int m_nEndDate = 0;
  int m_nBars = 0;
  double m_dAvgPosition = 0;
  double m_dMaxPosition = 0;
  double m_dAvgVolume = 0;
  double m_dMaxVolume = 0;
  double m_dSuccessRate = 0;
  double m_dSignals = 0;
  double m_dWin5Rate = 0;
  double m_dWin10Rate = 0;
  double m_dWin20Rate = 0;
  double m_dWinTargetRate = 0;
  CArray<TCaclOneStockResult*, TCaclOneStockResult*> m_arStocks;  // owned
};
// The size of the stored values of a result record.
constexpr int kStockResultValuesSize = 288;

class TExchCaclResult {
 public:
  TExchCaclResult() = default;
  TExchCaclResult(const TExchCaclResult& other);
  TExchCaclResult& operator=(const TExchCaclResult& other) = delete;
  ~TExchCaclResult();
  // Parameter values; false when the allocation fails.
  bool AllocParams(int n);
  void DeleteFlows();
  // 0 the combination number, else the totals' value.
  double GetValue(int kind) const;
  // "(5,10.5)", "无参数" without parameter values.
  CString GetParamText() const;

  int m_nIndex = 0;
  void* m_pOwner = nullptr;  // not owned
  int m_nParams = 0;
  double* m_pParams = nullptr;  // owned
  TCaclOneStockResult m_Total;
  CArray<TDealFlowStock*, TDealFlowStock*> m_arFlows;  // owned
};

// The statistics of one stock's flow (fee rate, initial funds, the test
// period and whether forced closes count are the process-wide values).
void ComputeStockResult(const TDealFlowStock& flow, TCaclOneStockResult& result);
// Adds one stock's result into a totals record.
void AddStockResult(TCaclOneStockResult& total, const TCaclOneStockResult& result);
// Recomputes the totals from the per-stock results; 1.
int SummariseResults(TCaclOneStockResult& total, BOOL stockByStock);
