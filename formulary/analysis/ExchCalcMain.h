#pragma once
// One trade-system evaluation: the five setting records, the simulation on
// a worker thread, and the runs of the last calculation (one per parameter
// combination). For every test stock the worker has the host load the bars
// of the test period and calculate the formula on them (the host's data
// service: the formula's lines, then the stored day bars), walks the bars,
// books the deals of the buy and close rules and computes the statistics.
//
// The owner (the wizard sheet, the batch dialog) sets the notification
// target and receives "Compile Data" posted by the worker, in the order
// made, with wParam 7770 progress (percent), 7771 started, 7773 failed
// (result code), 7774 finished (the batch's own steps, notified on the
// owner's thread, it handles at once); lParam is a number, so a
// notification owns nothing. The state is idle before 7773 and 7774 are posted, so the owner
// may read the runs once it handles them. While a calculation runs the
// owner neither changes the settings (m_bEditable is cleared) nor reads the
// runs.
//
// The worker never waits on a window: Start, on the owner's thread, asks
// the host for what the run needs of it (the names and price units of the
// test stocks, and the host's data service for the formula's lines and
// the stored bars, which is callable from any thread), keeps the test
// stocks' codes, the only thing of them the worker reads, and saves the
// formula's own parameter values before the worker changes them.
//
// One calculation at a time runs in the process: the run state and the
// money values are process-wide, and the worker works on g_pRunningCalc.
#include <afxcmn.h>
#include <afxwin.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formulary/analysis/ExchRecords.h"
#include "formulary/analysis/ExchResults.h"
#include "formulary/engine/DataSource.h"
#include "formulary/engine/FormulaValue.h"
#include "quotation/indicators/CalcRecords.h"

class CExpression;
class CMapVariabile;
class CExchCalcMain;

// Notifications to the owner (wParam of "Compile Data").
enum ExchNotifyCode : WPARAM {
  EXCH_NOTIFY_PROGRESS = 7770,
  EXCH_NOTIFY_STARTED = 7771,
  EXCH_NOTIFY_RESTORE = 7772,
  EXCH_NOTIFY_FAILED = 7773,
  EXCH_NOTIFY_FINISHED = 7774,
  EXCH_NOTIFY_BATCH_STARTED = 7775,
  EXCH_NOTIFY_BATCH_STOPPED = 7776,
  EXCH_NOTIFY_BATCH_FINISHED = 7778,
};

// Result codes of a calculation.
enum ExchRunResult : int {
  EXCH_OK = 0,
  EXCH_FAIL_UNKNOWN = 1,
  EXCH_FAIL_NO_DATA = 100,
  EXCH_FAIL_BAD_PARAM = 101,
  EXCH_FAIL_FORMULA = 102,
  EXCH_FAIL_STOCK = 103,
  EXCH_FAIL_MEMORY = 104,
  EXCH_FAIL_STATISTICS = 105,
  EXCH_FAIL_STOPPED = 106,
};
// "计算失败:..." of a result code; empty for 0 and 106 (stopped by the user).
CString ExchResultText(int code);

// Host services of the evaluation ("Compile Data" to the host window).
enum ExchHostCode : WPARAM {
  EXCH_HOST_STOCK_OF_CODE = 19,
  EXCH_HOST_STOCK_NAME = 29,
  EXCH_HOST_CALC = 66,
  EXCH_HOST_KIND_PRICE_UNIT = 68,
  EXCH_HOST_CODE_PRICE_UNIT = 65538,
  // the host's data service (an indicators::ExchDataService)
  EXCH_HOST_DATA_SERVICE = 73,
};

// The process-wide run state: -1 idle, 0 stop requested (also just before a
// worker starts), 1 running. Every operation locks with a 3000 ms timeout;
// a timeout logs "加锁失败" and counts as false.
class CExchRunState {
 public:
  CExchRunState();
  ~CExchRunState();
  BOOL Set(int state);
  BOOL Is(int state);
  BOOL IsNot(int state);
  int Get();

 private:
  HANDLE m_hMutex;
  int m_nState = -1;
};
extern CExchRunState g_RunState;
// The evaluation the worker works on.
extern CExchCalcMain* g_pRunningCalc;

// The target of the notifications, while enabled and the window exists
// (else it answers 1): on the window's own thread a send (the owner's
// answer), from any other thread a post (0 once posted, 1 when not).
struct ExchNotifyTarget {
  HWND m_hWnd = nullptr;
  UINT m_nMessage = 0;
  int m_bEnable = 1;
  LRESULT Send(WPARAM wParam, LPARAM lParam) const;
};

// What the host told of one test stock before the run.
struct ExchStockFacts {
  CodeInfo m_code{};
  CString m_strName;  // the host's name, "" when it has none
  int m_nCodePriceUnit = 1;
  int m_nPriceUnit = 1;
};

// The formula's output for one stock: three lines of cells (line 1 the
// tested line, line 2 the first operand's line or the trade system's
// "EXITLONG", line 3 the second operand's line).
struct TCaclLines {
  int m_nReserved = 0;
  int m_nCapacity = 0;
  struct Line {
    int m_nCount = 0;
    std::vector<DoubleValue> m_values;
  } m_lines[3];
  // All three lines of the capacity; false (and empty) when that fails.
  bool Alloc(int capacity);
  // The value at j, or false when there is none (past the count, or the
  // engine's missing-value marker).
  bool Value(int line, int j, double& value) const;
};

// One stock's data request and the formula's output. The bars are a copy
// of the host's day bars from the first bar of the test period on, as many
// as the first line has values.
struct TCaclTemp {
  const CodeInfo* m_pCode = nullptr;  // not owned
  CExpression* m_pExpression = nullptr;
  CString m_strLine;
  CString m_strParam1;
  CString m_strParam2;
  int m_nEndDate = 0;
  int m_nBeginDate = 0;
  int m_nDataCount = 0;
  int m_nBarSlots = 0;
  int m_nOption = 1;
  int m_nPeriod = 6;
  std::vector<StockDay> m_bars;
  TCaclLines m_lines;
  int m_bExactExRight = 1;
  int BarCount() const { return (int)m_bars.size(); }
};

// A parameter holder: the head of a run (index, owner, count, values).
struct ExchParamHolder {
  int m_nIndex = 0;
  void* m_pOwner = nullptr;
  std::vector<double> m_values;
};

class CExchCalcMain {
 public:
  // Loads "exchsetting.cfg" with the host's formula table and stock lookup.
  CExchCalcMain();
  // Writes "exchsetting.cfg" and deletes the runs.
  virtual ~CExchCalcMain();
  CExchCalcMain(const CExchCalcMain&) = delete;
  CExchCalcMain& operator=(const CExchCalcMain&) = delete;

  // ---- settings
  // Copies a record of its type into the evaluation's own (1 after a copy,
  // also without effect for null or while not editable; 0 for another type).
  int SetParam(TExchHead* p);
  // The formula kind's name; "" without a formula.
  CString GetModelText() const;
  // "(5,10.5,0.25)" of the formula's current parameter values; "" without a
  // parameter table.
  CString GetParamText() const;
  // The report's parameter text of run nRun, or with marking the formula's
  // parameters with the optimised ones replaced by "-".
  CString GetOptimizeParamText(int nRun, BOOL bMarkOptimized) const;
  int SetFormula(CExpression* pExpression);
  int SetOptimizeFormula(CExpression* pExpression, BOOL bSelectAll);
  // The header of the settings and result files: formula name, kind,
  // ex-rights option, period. Loading looks the formula up in formulas.
  void SerializeHeader(CArchive& ar, CMapVariabile* formulas);
  // The settings file's order: the header, then the buy, close, model and
  // optimisation records.
  void SerializeSettings(CArchive& ar, CMapVariabile* formulas);
  // "exchsetting.cfg" in the Setting folder (the path may be changed, for
  // tests); loading a missing file leaves the settings as they are.
  static CString DefaultSettingsPath();
  BOOL LoadSettings(const CString& path, CMapVariabile* formulas);
  BOOL SaveSettings(const CString& path);
  CString m_strSettingsPath;

  // ---- parameters
  TExchCaclResult* NewRun(int k, TExchCaclResult* pPrevious = nullptr, void* pOwner = nullptr);
  int ApplyParams(TExchCaclResult* run);
  int ReadParams(ExchParamHolder& holder, CExpression* pExpression) const;
  int WriteParams(const ExchParamHolder& holder, CExpression* pExpression) const;
  void SaveParams();
  void RestoreParams();

  // ---- running
  // Starts the worker on pCalc; 0 once it runs, 1 when it did not start.
  // Asks the host first (GatherHostData) and saves the formula's own
  // parameter values (SaveParams), on the calling thread.
  int Start(CExchCalcMain* pCalc);
  // What the run needs of the host, asked on the host window's thread:
  // the test stocks' names and price units and the host's data service.
  void GatherHostData();
  // Asks a running worker to stop and waits (at most 10 s); 0 once it is
  // not running.
  int Stop();
  // The worker's body, on what GatherHostData gathered.
  static int CaclMain(CExchCalcMain* pCalc);
  LRESULT Notify(WPARAM wParam, LPARAM lParam) const { return m_Notify.Send(wParam, lParam); }

  // ---- runs and results
  void AddRun(TExchCaclResult* run);
  int GetRunCount() const { return (int)m_arResults.GetSize(); }
  TExchCaclResult* GetResult(int nIndex) const;
  TCaclOneStockResult* GetTotal(int nIndex) const;
  CArray<TDealFlowStock*, TDealFlowStock*>* GetFlows(int nIndex) const;
  TDealFlowStock* FindFlow(const CodeInfo* code) const;
  TExchCaclResult* GetBest(int nKind) const;
  int Compare(int i, int j, int nKind) const;
  int ComputeStatistics();
  int ClearData();
  // The ".exh" file of the last run, through a save dialog; 0 written, 1
  // cancelled or not created.
  int SaveResultFile(CWnd* pParent);
  // Writes / reads the ".exh" contents (the dialog's part aside).
  void SerializeResultFile(CArchive& ar, CMapVariabile* formulas);

  // ---- list views
  void InitStockResultList(CListCtrl* list);
  void FillStockResults(CListCtrl* list);
  void InitDealList(CListCtrl* list);
  void FillDeals(CListCtrl* list, int nStock);
  void InitRunList(CListCtrl* list);
  int FillRuns(CListCtrl* list);

  // ---- the simulation's services
  TDealFlowStock* GetFlowFormCode(const CodeInfo* code);
  BOOL IsBuy(const TCaclTemp& temp, int j);
  int IsSell(const TCaclTemp& temp, int j);
  int Buy(const CodeInfo* code, const StockDay* bars, int j, BOOL bFirst);
  int Sell(const CodeInfo* code, const StockDay* bars, int j, int nReason);
  void Book(double amount, int nKind, const CodeInfo* code);
  double GetAvailableFunds(const CodeInfo* code);
  void UpdateOpenBuys(const CodeInfo* code, const StockDay& bar);
  void RecordBuySignal(const CodeInfo* code, const StockDay* bars, int j, int nBars);
  void SetFirstClose(const CodeInfo* code, const StockDay& bar);
  void SetLastClose(const CodeInfo* code, const StockDay& bar, int nBars);
  BOOL MayBuy(const TExchModel& model, const CodeInfo* code, int nBought);
  void MarkHeld(const CodeInfo* code);
  void UnmarkHeld(const CodeInfo* code);
  BOOL IsHeld(const CodeInfo* code) const;
  int GetBuyDivisor() const;
  int RunStockByStock(int k, int n);
  int RunWholeMarket(int k, int n);

  // ---- the host
  // "Compile Data" to the host window (the library's, unless set); the
  // host window's thread only.
  LRESULT SendToHost(WPARAM code, LPARAM lParam) const;
  HWND m_hHost = nullptr;
  // Loads one stock through the host's data service: the formula's lines
  // and the stored day bars; the service's result code (100 without one).
  int LoadStock(TCaclTemp& temp);
  // The price units of a test stock, as gathered (1 for another).
  void AskPriceUnits(const CodeInfo* code);
  const ExchStockFacts* FindFacts(const CodeInfo* code) const;
  // Gathered by GatherHostData before the run; the worker reads them.
  indicators::ExchDataService* m_pData = nullptr;
  std::map<std::string, ExchStockFacts> m_facts;  // by type and code
  // The codes of the model's test stocks, in order (none for an empty
  // entry): the worker reads these, never the host's records, which a
  // rebuild of the market lists may delete while it runs.
  std::vector<std::optional<CodeInfo>> m_runCodes;
  // The host's stock record of a code (service 19), m_pfnFindStock.
  static StockUserInfo* FindHostStock(const CodeInfo* code);

  TExchExp m_Exp;
  TExchModel m_Model;
  TExchBuy m_Buy;
  TExchSell m_Sell;
  TExchOptimize m_Optimize;
  CArray<TExchCaclResult*, TExchCaclResult*> m_arResults;
  ExchParamHolder m_SavedParams;
  ExchNotifyTarget m_Notify;
  int m_bEditable = 1;
  int m_nCodePriceUnit = 1;
  int m_nPriceUnit = 1;
  CMapStringToString m_mapHeld;
  CImageList m_ImageList;

 private:
  void PrepareRequest(TCaclTemp& temp) const;
  int Fail(int code);
  static bool ValidDate(int date) { return date > 19700101 && date < 22000101; }
  double PriceOf(int raw) const { return (double)raw / (m_nPriceUnit ? m_nPriceUnit : 1); }
  int m_nLastProgress = -1;
  void Progress(int percent);
};

// The log line of the evaluation ("模块：…  文件：ExchCalcMain 行：…").
void ExchLog(int line, const char* text);
