#pragma once
// What the program's "Compile Data" channel gets of the calculation
// workers: the formula calculation service (quotation/indicators) runs the
// block statistics as an indicator value run (one formula per column over
// the distinct instruments of the areas' blocks), the report calculations
// (code 16 and the analysis reports: an `indicators::FormulaCalcRequest`
// whose instrument range is the requester's `StockArea` array), the
// single-instrument calculation (code 66: an `indicators::ExchCalcRequest`,
// on the calling thread) and watches the formula alarms of the alarm
// manager's list (a `std::vector<indicators::AlarmItem*>` that the manager
// keeps until the alarms are stopped).
//
// The block statistics and alarms report to the frame that started them.
// A report run reports to a window of the host's own, which passes every
// report on to the report grid (when the run has one) and tells the frame
// its progress (code 17 with the run's steps) and its end (code 18). Each
// report run has a window of its own, so what an earlier run left queued
// never reaches a later run's grid. Everything else of the host answers as
// if absent; the report pages derive from this host.
//
// The host takes part in every rebuild of the market lists: its start waits
// until the workers read no instrument's record, and its end gives the run's
// instruments, the alarm items' and the reports still queued or being
// handled the listed stocks of their codes again before the workers go on.
// Main thread only.
#include <memory>

#include "quotation/chart/StockListHolder.h"
#include "quotation/shell/CompileData.h"

namespace indicators {
class CFormulaCalc;
class CalcDataLink;
}  // namespace indicators

class CalcWorkersHost : public CompileDataHost, public StockListHolder {
 public:
  // `link` null: the local store.
  explicit CalcWorkersHost(indicators::CalcDataLink* link = nullptr);
  ~CalcWorkersHost() override;

  bool StartFormulaWorker(const StatisticsRequest& request, CWnd* frame) override;
  bool StartReportWorker(void* request, CWnd* frame) override;
  bool StartAnalysisReportWorker(void* request, CWnd* frame, CWnd* grid) override;
  LRESULT RunSingleCalc(void* record) override;
  // A calculation service of its own for the evaluation's worker (the
  // program's formula table of the moment it is asked for), and the local
  // store's day bars under the store's lock.
  indicators::ExchDataService* ExchData() override;
  bool StartSelectionWorker(const indicators::FormulaCalcRequest& request, const std::vector<StockUserInfo*>& stocks,
                            HWND notify) override;
  bool FormulaWorkerRunning() override;
  void RequestFormulaWorkerStop() override;
  void StopFormulaWorkerAndWait() override;
  bool StartAlarmWorker(void* alarms, CWnd* frame) override;
  void RequestAlarmWorkerStop() override;
  // To the main frame's status window ("Compile Data" with the code).
  void TellAlarmNotice(int code) override;
  // The distinct instruments of the areas (blocks, market kinds and single
  // instruments by code), in order.
  std::vector<StockUserInfo*> ResolveStockAreas(const std::vector<std::unique_ptr<StockArea>>& areas) override;
  // The alarm sound: the WAV file played over and over until stopped.
  void PlaySoundLoop(const CString& path) override;
  // A report run's progress window over `owner` (the one CreateProgress
  // gives, else the program's progress window in the report mode): shown
  // once its mode is set, its Stop asks the run to stop, it goes with the
  // run's end.
  std::unique_ptr<ProgressView> CreateReportProgress(CWnd* owner) override;
  void StopSound() override;

  // The service the workers run on (made on first use).
  indicators::CFormulaCalc& Service();

  void NoteListedStocks(const ListedStocks& listed) override;
  void RefindListedStocks() override;

 private:
  class ReportWindow;
  class ReportProgress;
  class ExchDataWorker;

  indicators::CalcDataLink* link_;
  std::unique_ptr<indicators::CFormulaCalc> service_;
  std::unique_ptr<ExchDataWorker> exchData_;
  // Set from a rebuild's start to its end.
  bool noted_ = false;
  // Whether the evaluation's data service was held for the rebuild too.
  bool exchNoted_ = false;
  std::unique_ptr<UnionSelCondition> combined_;
  indicators::FormulaCalcRequest request_;
  ReportWindow* reports_ = nullptr;
};

// The program's host (what the channel uses while no other is installed).
CompileDataHost& ProgramCompileDataHost();
