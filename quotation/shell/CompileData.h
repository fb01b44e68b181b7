#pragma once
// The "Compile Data" service channel: what the formula library asks of the
// market program (instruments, blocks, block statistics, calculations and
// their progress, alarms, analysis reports) by a synchronous send to the
// page frame, and what the program answers. One service state serves
// every page frame. The calculation workers, the progress dialogs, the
// sound, the stock-area resolver and the pages live in higher folders and
// come in through `CompileDataHost`; without them the channel uses the
// program's calculation workers (`CalcWorkers.h`) and answers as if nothing
// else were there (no dialog shows).
//
// Stopping the calculation worker before the block statistics are
// released (code 12) waits until the worker has stopped, so no result
// arrives into freed records; the stop codes 9 and 26 only ask it to stop.
// Main thread only: the workers' reports arrive by sends.
//
// The lists of records the service keeps and hands out (the instruments of
// the areas, the categories' blocks and their selected stocks) take part in
// every rebuild of the market lists (StockListHolder.h): each entry takes
// the listed stock of its code again; an area's or a block's instrument no
// longer listed leaves it, a category's selected stock becomes none (the
// run's results keep their positions).
#include <afxwin.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quotation/chart/StockListHolder.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "formulary/engine/BlockGroups.h"
#include "formulary/engine/SelectionCondition.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/datalink/QuoteStore.h"

namespace compiledata {

// Request codes (the message's wParam).
enum Code : uint32_t {
  HostList = 0,
  BlockManager = 1,
  StockRange = 2,
  CopyFormulaValue = 6,
  FreeFormulaValue = 7,
  StopFormulaWorker = 9,
  BlockCategories = 10,
  StartBlockStatistics = 11,
  EndBlockStatistics = 12,
  BlockProgress = 13,
  BlockProgressDialog = 14,
  BlockResult = 15,
  StartReport = 16,
  ReportProgress = 17,
  EndReport = 18,
  StockOfCode = 19,
  BlockAnalysisWindow = 22,
  KeyboardWizard = 23,
  ListAllBlocks = 24,
  StartAlarms = 25,
  StopAlarms = 26,
  AlarmHit = 27,
  AlarmManagerWindow = 28,
  StopAlarmSound = 29,
  CopyBlockStocks = 30,
  CountBlockStocks = 31,
  CollectPageStocks = 32,
  ShowAlarmManager = 33,
  BlockListWindow = 34,
  ImportProgress = 36,
  FixedOne = 39,
  AlarmListSwitch = 40,
  ShowAlarmList = 41,
  AlarmSettings = 42,
  AlarmListQuotes = 43,
  AlarmListQuotesAgain = 44,
  SetCurrentCode = 47,
  ListUserBlocks = 46,
  SelectStockAreas = 67,
  KindPriceUnit = 68,
  FixedTwo = 69,
  SingleCalc = 66,
  IntervalReport = 70,
  CurrentStock = 71,
  CancelReport = 72,
  // The trade-system evaluation's data service (an
  // `indicators::ExchDataService`, the program's for its lifetime), asked
  // before each run.
  ExchDataService = 73,
  LoadBlockStocks = 80,
  FindStockByCode = 0x10001,
  StockPriceUnit = 0x10002,
  StockDecimals = 0x10003,
  DayHistory = 0x10004,
  FinanceRecord = 0x10005,
  ExRightsRecords = 0x10006,
  QuoteSnapshot = 0x10007,
  StockOfCodeInfo = 0x10008,
  // The formula library's selections: the dialog is gone (20), the
  // instruments a strategy of the intelligent selection picked (21: an
  // array of instrument pointers, shown as the block "条件选股"), the
  // intelligent selection's batch (48), the condition selection (29875).
  SelectionGone = 20,
  ShowStocks = 21,
  SelectionBatch = 48,
  ConditionSelection = 29875,
  IndicatorSelection = 29877,
};

// Codes sent back to the block analysis window.
constexpr WPARAM CategoriesBuilt = 0;
constexpr WPARAM StatisticsFinished = 1;
constexpr WPARAM CategoryLoaded = 2;
constexpr WPARAM StatisticsStopped = 3;
// To the alarm manager window.
constexpr WPARAM AlarmToManager = 0;
constexpr WPARAM RaiseAlarmManager = 5;
// Flags of the alarm manager's answer.
constexpr LRESULT AlarmWantsSound = 0x2;
constexpr LRESULT AlarmAnswerFlag = 0x8;
// Kinds of the block lists.
constexpr int UserBlocks = 241;
constexpr int AllBlocks = 243;
// The kind flags of a block statistics request.
constexpr uint16_t BlockStatisticsKind = 0x4000;
// The report page the analysis reports open, and the menu command that
// opens the alarm manager.
constexpr int32_t ReportAnalysisPage = 26024;
constexpr UINT OpenAlarmManagerCommand = 29880;
// The interval report's command (its display kind is 136).
constexpr UINT IntervalReportCommand = 29924;
// Codes sent to the alarm list dialog: alarms on, alarms off, its
// instruments (lParam: the array it fills).
constexpr WPARAM AlarmsOn = 3;
constexpr WPARAM AlarmsOff = 4;
constexpr WPARAM AlarmListInstruments = 7;

extern const char* const AllBlocksName;   // "所有板块"
extern const char* const AlarmSoundFile;  // "AlarmSound.wav"

// Whether a code is one of the analysis reports (29881, 29882, 29907,
// 29908, 29924 to 29928).
bool IsAnalysisReportCode(uint32_t code);
// The display kind of an analysis report by its command (also the kind of
// the formula-library dialog an analysis command opens); -1 for none.
int ReportDisplayKind(uint32_t command);

}  // namespace compiledata

// An area of a range of instruments (`StockArea`, the formula engine's
// record the formula library's selections hand over too): a block (kind -1,
// the block's name), one instrument (-2, its code) or a market kind (its
// instrument type).

// One block (`BlockInfo`) and one block category (`BlockTypeInfo`) are the
// formula engine's records (formulary/engine/BlockGroups.h), which the
// formula library's block analysis reads.

// One instrument's result of a block statistics run (code 15): its
// position and values, the last value being the summary.
using BlockResultRecord = indicators::IndicatorValueProgress;

// The request of code 23: the key message and the window the keyboard
// wizard opens at.
struct KeyboardWizardRequest {
  const MSG* message;
  HWND window;
};

// A block request of codes 30 and 80: the block's name, and the array its
// known instruments are copied into.
struct BlockRequest {
  const char* name;
  std::vector<StockUserInfo*>* stocks;
};

// The request a statistics run hands to the calculation worker.
struct StatisticsRequest {
  uint16_t kind = compiledata::BlockStatisticsKind;
  const std::vector<std::unique_ptr<StockArea>>* areas = nullptr;
  const std::vector<CString>* conditions = nullptr;  // one per column
  int32_t date = 0;                                  // yyyymmdd
};

// A progress dialog as the channel drives it.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  // False once the user has closed it.
  virtual bool IsWindow() const = 0;
  virtual void SetText(const CString& text) = 0;
  virtual void SetPosition(double fraction) = 0;
  virtual void SetMode(int mode) = 0;
  virtual void MarkCancelled() = 0;
};

// What the channel needs from the higher folders. Every operation has a
// default that does nothing, so a missing part looks absent.
class CompileDataHost {
 public:
  virtual ~CompileDataHost() = default;
  // The formula calculation worker: starts on a request (false when it is
  // running or the request is empty); a stop request; a stop that returns
  // once the worker has stopped.
  virtual bool StartFormulaWorker(const StatisticsRequest& /*request*/, CWnd* /*frame*/) { return false; }
  virtual bool StartReportWorker(void* /*request*/, CWnd* /*frame*/) { return false; }
  // An analysis report's run, whose reports go to the report grid too.
  virtual bool StartAnalysisReportWorker(void* request, CWnd* frame, CWnd* /*grid*/) {
    return StartReportWorker(request, frame);
  }
  // The single-instrument calculation on the calling thread (code 66): its
  // result, 101 without a record or a known instrument.
  virtual LRESULT RunSingleCalc(void* /*record*/) { return 101; }
  // What the trade-system evaluation's worker calculates and reads on its
  // own thread (null: none). Asked on the main thread before each run.
  virtual indicators::ExchDataService* ExchData() { return nullptr; }
  // A selection of the formula library over `stocks`, reporting to
  // `notify` (codes 4 and 5); false when it did not start.
  virtual bool StartSelectionWorker(const indicators::FormulaCalcRequest& /*request*/,
                                    const std::vector<StockUserInfo*>& /*stocks*/, HWND /*notify*/) {
    return false;
  }
  virtual bool FormulaWorkerRunning() { return false; }
  virtual void RequestFormulaWorkerStop() {}
  virtual void StopFormulaWorkerAndWait() {}
  // The alarm thread.
  virtual bool StartAlarmWorker(void* /*alarms*/, CWnd* /*frame*/) { return false; }
  virtual void RequestAlarmWorkerStop() {}
  // The stock-area resolver: the distinct instruments of the areas.
  virtual std::vector<StockUserInfo*> ResolveStockAreas(const std::vector<std::unique_ptr<StockArea>>& /*areas*/) {
    return {};
  }
  // A progress dialog owned by `owner`; null when there is none.
  virtual std::unique_ptr<ProgressView> CreateProgress(CWnd* /*owner*/) { return nullptr; }
  // The progress dialog of a report run ("进行中..."), whose cancel stops
  // the run; by default the one above.
  virtual std::unique_ptr<ProgressView> CreateReportProgress(CWnd* owner) { return CreateProgress(owner); }
  // The alarm sound, looping until stopped.
  virtual void PlaySoundLoop(const CString& /*path*/) {}
  virtual void StopSound() {}
  // The alarm notice window's codes (0 changed, 1 stopped).
  virtual void TellAlarmNotice(int /*code*/) {}
  // The pages: the active page of a frame, whether it is the report
  // analysis page, opening that page (its active page), its report grid.
  virtual CWnd* ActivePage(CWnd* /*frame*/) { return nullptr; }
  virtual bool IsReportAnalysisPage(CWnd* /*page*/) { return false; }
  virtual CWnd* OpenReportAnalysisPage() { return nullptr; }
  // Opening that page on an analysis report's start code (the page shows
  // that code's report); the plain opening by default.
  virtual CWnd* OpenReportAnalysisPageFor(CWnd* /*frame*/, WPARAM /*code*/) { return OpenReportAnalysisPage(); }
  virtual CWnd* ReportGrid(CWnd* /*page*/) { return nullptr; }
  // The report grid of that page for a start code (the page shows that
  // code's report); the plain grid by default.
  virtual CWnd* ReportGridFor(CWnd* page, WPARAM /*code*/) { return ReportGrid(page); }
  virtual StockUserInfo* CurrentStock(CWnd* /*page*/) { return nullptr; }
  // The range dialog, modal on `owner`: mode 0 over `areas` (code 2; the
  // areas ticked on OK replace them; without areas the owner answers codes 3
  // and 1 itself), mode 2 the user's common blocks (the
  // child frame's tool "CDlgIncluedStock"); IDOK when the dialog ended so,
  // 0 without one.
  virtual int RunRangeDialog(CWnd* /*owner*/, int /*mode*/, std::vector<std::unique_ptr<StockArea>>* /*areas*/) {
    return 0;
  }
  // The interval report (code 70): the report-analysis page opened for
  // `from`'s display request with the report code at its instrument and
  // the interval kind, its frame refreshed; its page, null when none
  // opened. By default the page opened for the interval command.
  virtual CWnd* OpenIntervalReportPage(CWnd* frame, CWnd* /*from*/, int32_t /*reportCode*/) {
    return OpenReportAnalysisPageFor(frame, compiledata::IntervalReportCommand);
  }
  // The alarm list dialog, made (centred on the main window) when
  // `create`; null when there is none.
  virtual CWnd* AlarmList(bool create);
  // Whether the alarm instruments' settings pop the list up (by default
  // what the tool dialogs install with SetAlarmSettingsHooks).
  virtual bool AlarmListPopsUp();
  // The alarm settings sheet "预警设置" over the dialog's list, modal on
  // `parent` (by default the installed one).
  virtual void RunAlarmSettings(CWnd* parent, CWnd* list);
  // Opens the formula library's keyboard wizard at `window` with the typed
  // character; the wizard's result, 0 without the library.
  virtual LRESULT OpenKeyboardWizard(HWND window, char key);
  // Sends the push requests of `stocks` at once, so that they receive live
  // quotes (the chart library's batch through the page frame).
  virtual void SendQuoteRequests(const std::vector<StockUserInfo*>& stocks);
  // Today as yyyymmdd.
  virtual int32_t Today();
};

// The channel's state and handler.
class CCompileDataService : public StockListHolder {
 public:
  CCompileDataService();
  ~CCompileDataService() override;

  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

  // Serves one request of `frame`; the result of the send.
  LRESULT OnCompileData(CWnd* frame, WPARAM code, LPARAM lParam);

  // What the tests and the pages read back.
  const std::vector<std::unique_ptr<BlockTypeInfo>>& Categories() const { return categories_; }
  const std::vector<std::unique_ptr<StockArea>>& StockAreas() const { return areas_; }
  const std::vector<CString>& Conditions() const { return conditions_; }
  ProgressView* BlockProgressView() const { return blockProgress_.get(); }
  ProgressView* ReportProgressView() const { return reportProgress_.get(); }
  HWND GetBlockAnalysisWindow() const { return blockWindow_; }
  HWND GetAlarmManagerWindow() const { return alarmManager_; }
  bool AlarmSoundPlaying() const { return alarmSound_; }
  // The shared current-code text of the page frames (code 47).
  const CString& CurrentCodeText() const { return currentCode_; }
  const std::vector<StockUserInfo*>& SelectedStocks() const { return selected_; }
  // The variable the formula library's selection dialogs are published in
  // while they run (the requester variable of their requests); their
  // selections report to the dialog it holds.
  void** SelectionDialogSlot() { return &selectionDialog_; }

 private:
  LRESULT OnCopyFormulaValue(LPARAM lParam);
  LRESULT OnFreeFormulaValue(LPARAM lParam);
  LRESULT OnStockOfCode(LPARAM lParam);
  LRESULT OnFindStockByCode(LPARAM lParam);
  LRESULT OnQuoteSnapshot(LPARAM lParam);
  LRESULT OnDayHistory(LPARAM lParam);
  LRESULT OnKindPriceUnit(LPARAM lParam);
  LRESULT OnStopFormulaWorker();
  LRESULT OnBlockCategories(LPARAM lParam);
  LRESULT OnStartBlockStatistics(CWnd* frame, LPARAM lParam);
  LRESULT OnEndBlockStatistics();
  LRESULT OnBlockProgress(LPARAM lParam);
  LRESULT OnBlockProgressDialog(LPARAM lParam);
  LRESULT OnBlockResult(CWnd* frame, LPARAM lParam);
  LRESULT OnImportProgress(LPARAM lParam);
  LRESULT OnStartReport(CWnd* frame, LPARAM lParam);
  LRESULT OnReportProgress(LPARAM lParam);
  LRESULT OnEndReport();
  LRESULT OnCancelReport();
  LRESULT OnListBlocks(int kind, HWND window, WPARAM answerCode);
  LRESULT OnCopyBlockStocks(LPARAM lParam);
  LRESULT OnCountBlockStocks(LPARAM lParam);
  LRESULT OnLoadBlockStocks(LPARAM lParam);
  LRESULT OnCollectPageStocks(CWnd* frame, LPARAM lParam);
  LRESULT OnStartAlarms(CWnd* frame, LPARAM lParam);
  LRESULT OnStopAlarms(LPARAM lParam);
  LRESULT OnAlarmHit(LPARAM lParam);
  LRESULT OnStopAlarmSound();
  LRESULT OnShowAlarmManager(CWnd* frame);
  LRESULT OnSelectStockAreas(LPARAM lParam);
  LRESULT OnAnalysisReport(CWnd* frame, WPARAM code, LPARAM lParam);
  LRESULT OnCurrentStock(CWnd* frame);
  LRESULT OnIntervalReport(CWnd* frame, LPARAM lParam);
  LRESULT OnAlarmListSwitch(LPARAM lParam);
  LRESULT OnShowAlarmList(LPARAM lParam);
  LRESULT OnAlarmSettings(CWnd* frame, LPARAM lParam);
  LRESULT OnAlarmListQuotes();
  LRESULT OnSetCurrentCode(LPARAM lParam);
  LRESULT OnKeyboardWizard(LPARAM lParam);
  LRESULT OnSelection(CWnd* frame, WPARAM code, LPARAM lParam);

  void LoadCategoryBlocks(BlockTypeInfo& category);
  void ShowReportProgress(CWnd* frame, int mode);

  std::vector<std::unique_ptr<BlockTypeInfo>> categories_;
  int selectedCategory_ = -1;
  // The snapshot area code 0x10007 answers (the next request overwrites it).
  store::StockSnapshot snapshot_;
  // The day history code 0x10004 answers: the bars and the list the
  // formula library reads (the next request overwrites both).
  std::vector<store::StockDay> history_;
  struct DayList {
    store::StockDay* bars = nullptr;
    int32_t count = 0;
  } historyList_;
  std::vector<std::unique_ptr<StockArea>> areas_;
  std::vector<CString> conditions_;
  std::unique_ptr<ProgressView> blockProgress_;
  std::unique_ptr<ProgressView> reportProgress_;
  std::vector<StockUserInfo*> selected_;
  std::vector<StockUserInfo*> pageStocks_;
  CStringArray blockNames_;
  HWND blockWindow_ = nullptr;
  HWND alarmManager_ = nullptr;
  HWND blockListWindow_ = nullptr;
  bool alarmSound_ = false;
  CString currentCode_;
  std::vector<StockUserInfo*> alarmStocks_;
  // Set once a closed progress dialog has stopped the run.
  bool stopReported_ = false;
  // From a rebuild's start to its end: the listed records of the lists
  // above by place, with their codes.
  std::vector<NotedStock> noted_;
  // The running selection dialog of the formula library (a CWnd of it) and
  // the request its selection runs on, with copies of the library's
  // conditions and range (its dialog may go before the run ends).
  void* selectionDialog_ = nullptr;
  indicators::FormulaCalcRequest selectionRequest_;
  std::unique_ptr<SingleSelCondition> selectionSingle_;
  std::unique_ptr<UnionSelCondition> selectionCombined_;
  StockAreaList selectionRanges_;
  // The program's own receiver of an indicator selection's reports (29877),
  // which writes and shows the result block.
  std::unique_ptr<class SelectionResultWindow> selectionResults_;
  // The receiver of the condition dialog's ranking (its sorting mode), which
  // hands the dialog the ranked instruments, and the ranking's sort item.
  std::unique_ptr<class SelectionRankingWindow> selectionRanking_;
  indicators::FormulaColumns selectionColumns_;
};

// The program's channel, and the host its higher folders install (null
// puts back the program's own, `ProgramCompileDataHost`).
CCompileDataService* GetCompileDataService();
void InstallCompileDataHost(CompileDataHost* host);
// The alarm list window the default host answers with (the tool dialogs
// install it): made (hidden, centred) when `create`, else the existing one
// or null.
void SetAlarmListMaker(std::function<CWnd*(bool create)> maker);
// The alarm list's pop-up flag and its settings sheet, for the default host.
void SetAlarmSettingsHooks(std::function<bool()> popsUp, std::function<void(CWnd* parent, CWnd* list)> run);
CompileDataHost* GetCompileDataHost();
