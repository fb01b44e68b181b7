#pragma once
// The market program's formula calculation service. A window fills a
// `FormulaCalcRequest`, names itself the notify window and starts a run;
// one calculation thread performs it (block report, condition selection,
// intelligent selection, indicator values or technical sort, chosen by the
// request's flags) and one alarm thread watches the formula alarms. Both
// report through the relay (`ReportRelay.h`): the windows get "Compile
// Data" 4, 5, 15, 27 and 30 on the thread that made the service, as
// copies valid during the send. The single-instrument calculation
// (`IvrelExchCalc`) runs on the caller's thread.
//
// Start and stop belong to the thread that made the service. A stop asks
// the thread to end (state 2) and joins it; a thread tests the request
// before every instrument, block and condition, and the alarm thread's
// waits end at once. The request, the instrument list and the alarm list
// stay the requester's and must live, unchanged, until the run has been
// stopped or has ended (`Running`).
//
// The market lists may delete the records the instrument list and the
// alarm items name (a rebuild, StockListRebuild in quotation/chart, which
// the program's host takes part in). A thread reads an instrument's record
// only within a `ListUse`; a rebuild's start (`NoteListedStocks`) waits
// until neither thread is within one and keeps them out, and its end
// (`RefindListedStocks`) gives the instrument list, the alarm items of a
// running alarm thread, the blocks of a running block report and the
// reports still queued or being handled the listed stocks of their codes
// again (none where a code is no longer listed) and lets the threads go on.
#include <afx.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/indicators/CalcDataLink.h"
#include "quotation/indicators/CalcRecords.h"
#include "quotation/indicators/ConditionGroups.h"
#include "quotation/indicators/ReportRelay.h"

class CMapVariabile;

namespace indicators {

// States of the calculation and alarm threads.
namespace CalcState {
constexpr int Idle = 0;
constexpr int Starting = 1;
constexpr int Running = -2;
constexpr int Stopping = 2;
constexpr int Failed = -1;
}  // namespace CalcState

// The clock and the waits of the alarm thread; tests install their own.
class AlarmTiming {
 public:
  virtual ~AlarmTiming() = default;
  virtual int64_t NowMs();
  // Waits `ms` or until `stop` says true.
  virtual void Wait(int ms, const std::function<bool()>& stop);
  // Wakes a wait in progress (after a stop request).
  virtual void Wake();

 private:
  std::mutex lock_;
  std::condition_variable wake_;
};

// The window's answer to an alarm hit, awaited by the alarm thread: set
// once when the window has answered, or when the hit was dropped (answer 1).
struct HitAnswer {
  void Set(LRESULT value);
  std::mutex lock;
  std::condition_variable done;
  bool answered = false;
  LRESULT answer = 1;
};

class CFormulaCalc {
 public:
  // `link` null: the local store (`StoreCalcLink`). The service's reports
  // go out on the calling thread.
  explicit CFormulaCalc(CalcDataLink* link = nullptr);
  ~CFormulaCalc();
  CFormulaCalc(const CFormulaCalc&) = delete;
  CFormulaCalc& operator=(const CFormulaCalc&) = delete;

  // What the requester sets before a start.
  void SetRequest(const FormulaCalcRequest* request) { request_ = request; }
  void SetNotifyWindow(HWND window) { notify_ = window; }
  void SetAlarmNotifyWindow(HWND window) { alarmNotify_ = window; }
  // The formula map the formulas are looked up in; null: the shared one.
  void SetFormulas(CMapVariabile* formulas) { formulas_ = formulas; }
  void SetInstruments(const std::vector<StockUserInfo*>& instruments) { instruments_ = instruments; }
  void SetAlarmList(const std::vector<AlarmItem*>* alarms) { alarms_ = alarms; }
  // Set while no alarm thread runs; it must outlive the thread.
  void SetAlarmTiming(AlarmTiming* timing) { timing_ = timing ? timing : &ownTiming_; }

  // 1 when a run started; for a condition selection 0 when the thread could
  // not start; -1 without a request, or without an instrument range for a
  // condition selection; -2 with an empty instrument list for a condition
  // selection. A run still going is stopped first.
  int StartCalc();
  // Asks the run to end and waits until it has.
  void StopCalc();
  // Asks the run to end and returns.
  void RequestStop();
  bool Running() const;
  int State() const { return calcState_.load(); }

  // 1 when the alarm thread already runs, 0 when started, -1 when it could
  // not start.
  int StartAlarm();
  void StopAlarm();
  bool AlarmRunning() const;
  // Whether a rebuild of the market lists holds the threads back (from its
  // start, while it waits for them, to its end).
  bool ListsPaused();

  // The single-instrument calculation on the caller's thread (results in
  // ExchResult); Busy while a run is active.
  int IvrelExchCalc(ExchCalcRequest* request);

  // The success dates of the last condition selection by code text; the
  // first list registered under a code is kept.
  bool AddSuccessList(const CString& code, std::vector<SuccResult> list);
  bool FindSuccessList(const CString& code, std::vector<SuccResult>* list) const;
  void FreeSuccessMap();
  // Makes these lists the ones the formula engine's data sources load
  // (`CQVDataSource::LoadSuccessList`, the K-line chart's marks) until the
  // service goes.
  void ShareSuccessLists();

  // The description of the conditions of the last selection.
  CString ConditionText() const;
  // The next formula column id.
  int ColumnCounter() const { return columnCounter_.load(); }

  // Delivers the reports queued for this thread's windows (the relay does
  // so by itself when its messages are dispatched).
  void DeliverReports() { relay_.Deliver(); }

  // The market lists' rebuild, on the thread that made the service: the
  // start waits until no thread reads a record and notes the codes of the
  // listed records held; the end looks them up again and lets the threads
  // go on. Once each, start before end.
  void NoteListedStocks(const std::unordered_set<const StockUserInfo*>& listed);
  void RefindListedStocks();

  // Held by a thread while it reads the records of one instrument; it
  // waits while a rebuild is under way, and is false when the thread was
  // asked to stop before it could go on.
  class ListUse {
   public:
    ListUse(CFormulaCalc& calc, bool alarm);
    ~ListUse();
    ListUse(const ListUse&) = delete;
    ListUse& operator=(const ListUse&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    CFormulaCalc& calc_;
    bool entered_ = false;
  };

  // Held by a calculation on a thread of the caller's own (the trade-system
  // evaluation's single-instrument calculations on its worker) while it
  // reads the records of one instrument: it waits while a rebuild is under
  // way, and a rebuild's start waits until it has gone.
  class CallerUse {
   public:
    explicit CallerUse(CFormulaCalc& calc);
    ~CallerUse();
    CallerUse(const CallerUse&) = delete;
    CallerUse& operator=(const CallerUse&) = delete;

   private:
    CFormulaCalc& calc_;
  };

 private:
  friend class RunScope;
  void Launch(void (CFormulaCalc::*procedure)());
  void Join(std::thread& thread);
  // Wakes the threads waiting for a rebuild's end (after a stop request).
  void WakeListUsers();

  // The runs.
  void BlockReport();
  void ConditionSelect();
  void IntelligentSelect();
  void IndicatorValueCalc();
  void TechSort();
  void AlarmWatch();

 public:
  // Used by the runs (and their helpers).
  bool CalcGoing() const { return calcState_.load() == CalcState::Running; }
  bool AlarmGoing() const { return alarmState_.load() == CalcState::Running; }
  void Report(HWND target, std::unique_ptr<CalcReport> report) { relay_.Post(target, std::move(report)); }
  bool NotifyWindowAlive() const { return notify_ && !relay_.Gone(notify_); }
  HWND NotifyWindow() const { return notify_; }
  CalcDataLink& Link() { return *link_; }
  CMapVariabile* Formulas() const { return formulas_; }
  void SetConditionText(const CString& text);
  std::atomic<int32_t>& Counter() { return columnCounter_; }
  // "Compile Data" 30 with a copy of the holder.
  void ReportColumns(const FormulaIndicatorSortResult& holder, int32_t first, int32_t last);
  // "Compile Data" 5.
  void ReportEnd();
  // Waits until the window has answered the hit or the alarm is stopped;
  // the answer (1 after a stop).
  LRESULT AwaitHitAnswer(const std::shared_ptr<HitAnswer>& answer);
  // "Compile Data" 4 with copies of the holders and the selected list.
  void ReportProgress(const CalcProgress& progress, const CalcResultBlock* result);

 private:
  StoreCalcLink storeLink_;
  CalcDataLink* link_;
  ReportRelay relay_;
  AlarmTiming ownTiming_;
  AlarmTiming* timing_ = &ownTiming_;

  const FormulaCalcRequest* request_ = nullptr;
  HWND notify_ = nullptr;
  HWND alarmNotify_ = nullptr;
  CMapVariabile* formulas_ = nullptr;
  std::vector<StockUserInfo*> instruments_;
  const std::vector<AlarmItem*>* alarms_ = nullptr;

  std::atomic<int> calcState_{CalcState::Idle};
  std::atomic<int> alarmState_{CalcState::Idle};
  std::thread calcThread_;
  std::thread alarmThread_;
  std::atomic<int32_t> columnCounter_{11324};
  // The answer the alarm thread waits for; a stop wakes the wait.
  std::mutex hitLock_;
  std::shared_ptr<HitAnswer> waitingHit_;

  // The rebuild's gate: set from its start to its end; the threads within
  // a ListUse.
  std::mutex listLock_;
  std::condition_variable listChanged_;
  bool listsPaused_ = false;
  int listUsers_ = 0;
  // The held records the rebuild's start found listed.
  std::vector<NotedStock> noted_;

  mutable std::mutex successLock_;
  std::map<CString, std::vector<SuccResult>> successes_;
  bool sharesSuccesses_ = false;
  mutable std::mutex textLock_;
  CString conditionText_;
};

// A log line of the service in the run log.
void WriteCalcLog(int line, const char* description);

}  // namespace indicators
