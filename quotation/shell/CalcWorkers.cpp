#include "quotation/shell/CalcWorkers.h"

#include "platform/sound.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <memory>
#include <mutex>

#include "formulary/engine/DataSource.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/SelectionCondition.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StoreLock.h"
#include "quotation/indicators/FormulaCalc.h"
#include "quotation/indicators/ResultHolder.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/ProgressWindow.h"

namespace {

// The kind of a formula the block statistics compute: a technical indicator.
constexpr int IndicatorKind = 1;
// Stock areas that name a block and one instrument by its code; any other
// kind is a market kind's instrument type.
constexpr int32_t BlockArea = -1;
constexpr int32_t CodeArea = -2;
// The result of the single-instrument calculation without a record or a
// known instrument.
constexpr LRESULT NoSingleCalc = 101;
// The fields of the report progress record the frame reads (code 17).
constexpr int ProgressFields = 8;
constexpr int ProgressSelected = 4;
constexpr int ProgressSteps = 6;
constexpr int ProgressCurrent = 7;

constexpr char ReportWindowClass[] = "QelCalcReportRun";

UINT WorkerCompileDataMessage() { return RegisteredMessage(MessageId::CompileData); }

}  // namespace

// The window one report run reports to: it passes each report on to the
// run's grid and tells the frame the run's progress and end. It goes when
// the next run starts, or with the host; a window still handling a report
// then goes once it has answered.
class CalcWorkersHost::ReportWindow {
 public:
  ReportWindow(HWND frame, HWND grid) : frame_(frame), grid_(grid) {
    static const bool registered = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = &ReportWindow::Procedure;
      windowClass.lpszClassName = ReportWindowClass;
      return RegisterClass(&windowClass) != 0;
    }();
    (void)registered;
    window_ = CreateWindowEx(0, ReportWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (window_) SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  HWND Window() const { return window_; }

  // Ends the window now, or once its report has been answered.
  void Retire() {
    retired_ = true;
    if (depth_ == 0) delete this;
  }

 private:
  ~ReportWindow() {
    if (!window_) return;
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (!self || message != WorkerCompileDataMessage()) return DefWindowProc(window, message, wParam, lParam);
    self->depth_++;
    const LRESULT answer = self->OnReport(wParam, lParam);
    if (--self->depth_ == 0 && self->retired_) delete self;
    return answer;
  }

  LRESULT OnReport(WPARAM code, LPARAM record) {
    const UINT message = WorkerCompileDataMessage();
    LRESULT answer = 0;
    if (grid_ && ::IsWindow(grid_)) answer = ::SendMessage(grid_, message, code, record);
    if (retired_ || !frame_ || !::IsWindow(frame_)) return answer;
    if (code == indicators::CalcReportCode::Progress && record) {
      const auto& progress = *reinterpret_cast<const indicators::CalcProgress*>(record);
      int32_t fields[ProgressFields] = {};
      fields[ProgressSelected] = progress.selected;
      fields[ProgressSteps] = progress.total;
      fields[ProgressCurrent] = progress.index;
      ::SendMessage(frame_, message, compiledata::ReportProgress, reinterpret_cast<LPARAM>(fields));
    } else if (code == indicators::CalcReportCode::End) {
      ::SendMessage(frame_, message, compiledata::EndReport, 0);
    }
    return answer;
  }

  HWND window_ = nullptr;
  HWND frame_;
  HWND grid_;
  int depth_ = 0;
  bool retired_ = false;
};

// The progress window of a report run: the program's progress window,
// which goes when the user stops the run (its Stop asks the run to stop
// first) or with this object at the run's end.
class CalcWorkersHost::ReportProgress : public ProgressView {
 public:
  ReportProgress(CWnd* owner, std::function<void()> stop) : alive_(std::make_shared<qshell::ProgressWindow*>()) {
    std::weak_ptr<qshell::ProgressWindow*> watched = alive_;
    *alive_ = qshell::MakeProgressWindow(owner, [watched] {
      if (auto alive = watched.lock()) *alive = nullptr;
    });
    if (*alive_) (*alive_)->SetStopAction(std::move(stop));
  }
  ~ReportProgress() override {
    if (qshell::ProgressWindow* window = *alive_) window->DestroyProgress();
  }
  bool Made() const { return *alive_ != nullptr; }
  bool IsWindow() const override { return *alive_ && (*alive_)->Exists(); }
  void SetText(const CString& text) override {
    if (IsWindow()) (*alive_)->AddMessage(text);
  }
  void SetPosition(double fraction) override {
    if (IsWindow()) (*alive_)->SetPos(fraction);
  }
  void SetMode(int mode) override {
    if (!IsWindow()) return;
    (*alive_)->SetMode(mode);
    if ((*alive_)->IsShown()) return;
    (*alive_)->ShowProgress();
    if (getenv("QUOTATION_TRACE") && IsWindow() && (*alive_)->IsShown()) {
      printf("Quotation: the report run's progress window shows, mode %d\n", mode);
      fflush(stdout);
    }
  }
  // The program cancels the run: stopped without asking the user.
  void MarkCancelled() override {
    if (IsWindow()) (*alive_)->StopWithoutAsking();
  }

 private:
  // The window while it exists (its closing clears it).
  std::shared_ptr<qshell::ProgressWindow*> alive_;
};

CalcWorkersHost::CalcWorkersHost(indicators::CalcDataLink* link) : link_(link) {}

// The trade-system evaluation's calculations, on the evaluation's worker
// thread: a calculation service of its own (the shared one belongs to the
// main thread's runs), one calculation at a time. The formula table is the
// program's of the moment the evaluation asked, before its run.
class CalcWorkersHost::ExchDataWorker : public indicators::ExchDataService {
 public:
  explicit ExchDataWorker(indicators::CalcDataLink* link) : calc_(link) {}
  void SetTable(CMapVariabile* table) {
    std::lock_guard<std::mutex> lock(mutex_);
    table_ = table;
  }
  // A rebuild of the market lists, which the calculations wait for and
  // which waits for the calculation going on.
  void PauseForRebuild(const ListedStocks& listed) { calc_.NoteListedStocks(listed); }
  void ResumeAfterRebuild() { calc_.RefindListedStocks(); }
  int Calc(indicators::ExchCalcRequest& request) override {
    if (!request.code) return NoSingleCalc;
    // the instrument's records (and the code, the evaluation's test stock's
    // record) are read while no rebuild of the market lists can delete them;
    // the wait for a rebuild comes before the table's lock, which the main
    // thread takes to hand over the formula table
    indicators::CFormulaCalc::CallerUse use(calc_);
    std::lock_guard<std::mutex> lock(mutex_);
    // the formula of the program's table when it holds it (the formula
    // library's), else of the engine's shared maps
    CValue* found = nullptr;
    CMapVariabile* table =
        table_ && LookupExpression(table_, request.formulaName, request.formulaKind, found) ? table_ : nullptr;
    calc_.SetFormulas(table);
    return calc_.IvrelExchCalc(&request);
  }
  bool DayHistory(const CodeInfo& code, std::vector<uint8_t>& bars) override {
    static_assert(sizeof(store::StockDay) == indicators::ExchBarBytes, "a stored bar is 40 bytes");
    bars.clear();
    StockRecord record{};
    {
      indicators::CFormulaCalc::CallerUse use(calc_);
      record.m_code = code;
    }
    std::vector<store::StockDay> stored;
    {
      std::lock_guard<std::recursive_mutex> files(store::StoreFilesLock());
      CQVDisk disk;
      if (!disk.ReadAllHistory(&record, stored) || stored.empty()) return false;
    }
    bars.resize(stored.size() * sizeof(store::StockDay));
    memcpy(bars.data(), stored.data(), bars.size());
    return true;
  }

 private:
  std::mutex mutex_;
  indicators::CFormulaCalc calc_;
  CMapVariabile* table_ = nullptr;
};

indicators::ExchDataService* CalcWorkersHost::ExchData() {
  // the evaluation's formulas compile with the program's engine
  formulabridge::EnsureEngine();
  if (!exchData_) exchData_ = std::make_unique<ExchDataWorker>(link_);
  exchData_->SetTable(GetPublicData()->GetFormulaTable());
  return exchData_.get();
}

std::unique_ptr<ProgressView> CalcWorkersHost::CreateReportProgress(CWnd* owner) {
  if (std::unique_ptr<ProgressView> own = CreateProgress(owner)) return own;
  // the Stop only asks: the run's end (its code 18) closes the window
  auto progress = std::make_unique<ReportProgress>(owner, [this] {
    if (service_) service_->RequestStop();
  });
  if (!progress->Made()) return nullptr;
  return progress;
}

CalcWorkersHost::~CalcWorkersHost() {
  if (service_) {
    service_->StopCalc();
    service_->StopAlarm();
  }
  service_.reset();
  if (reports_) reports_->Retire();
}

indicators::CFormulaCalc& CalcWorkersHost::Service() {
  // the runs compile the formulas they name with the program's engine,
  // which a chart has not made ready when none was opened yet
  formulabridge::EnsureEngine();
  if (!service_) {
    service_ = std::make_unique<indicators::CFormulaCalc>(link_);
    // the K-line charts mark the success dates of its selections
    service_->ShareSuccessLists();
  }
  return *service_;
}

void CalcWorkersHost::NoteListedStocks(const ListedStocks& listed) {
  noted_ = service_ != nullptr;
  if (noted_) service_->NoteListedStocks(listed);
  // the evaluation's calculation under way ends first, the next waits
  exchNoted_ = exchData_ != nullptr;
  if (exchNoted_) exchData_->PauseForRebuild(listed);
}

void CalcWorkersHost::RefindListedStocks() {
  if (noted_ && service_) service_->RefindListedStocks();
  noted_ = false;
  if (exchNoted_ && exchData_) exchData_->ResumeAfterRebuild();
  exchNoted_ = false;
}

bool CalcWorkersHost::StartFormulaWorker(const StatisticsRequest& request, CWnd* frame) {
  indicators::CFormulaCalc& calc = Service();
  if (calc.Running() || !frame || !request.areas || !request.conditions || request.conditions->empty()) return false;
  std::vector<StockUserInfo*> stocks = ResolveStockAreas(*request.areas);
  if (stocks.empty()) return false;
  combined_ = std::make_unique<UnionSelCondition>();
  auto* member = new UnionSelConditionSub;
  for (const CString& name : *request.conditions) {
    auto* condition = new SingleSelCondition;
    condition->m_strName = name;
    condition->m_nKind = IndicatorKind;
    member->m_pConditions->Add(condition);
  }
  combined_->m_pMembers->Add(member);
  request_ = indicators::FormulaCalcRequest();
  request_.flags = request.kind;
  request_.groups = combined_.get();
  request_.rangeEnd = request.date;
  // every column is an indicator of the program's formula table (the
  // formula library's, where its project dialog picks them), handed over as
  // it is: a column is not looked up here, and one that names no formula
  // there computes to 0; the stock's weight that follows its values is its
  // tradable shares, no formula. Without a table the engine's own maps.
  calc.SetFormulas(GetPublicData()->GetFormulaTable());
  calc.SetRequest(&request_);
  calc.SetInstruments(stocks);
  calc.SetNotifyWindow(frame->GetSafeHwnd());
  return calc.StartCalc() == 1;
}

bool CalcWorkersHost::StartReportWorker(void* request, CWnd* frame) {
  return StartAnalysisReportWorker(request, frame, nullptr);
}

bool CalcWorkersHost::StartAnalysisReportWorker(void* record, CWnd* frame, CWnd* grid) {
  auto* request = static_cast<const indicators::FormulaCalcRequest*>(record);
  indicators::CFormulaCalc& calc = Service();
  if (!request || !frame || calc.Running()) return false;
  std::vector<StockUserInfo*> stocks;
  if (const auto* areas = static_cast<const std::vector<std::unique_ptr<StockArea>>*>(request->range))
    stocks = ResolveStockAreas(*areas);
  if (reports_) reports_->Retire();
  reports_ = new ReportWindow(frame->GetSafeHwnd(), grid ? grid->GetSafeHwnd() : nullptr);
  // the indicators a ranking sorts by are the formula library's choice:
  // the program's formula table when it holds them, else the engine's
  // shared map, as the other runs find their formulas
  CMapVariabile* table = GetPublicData()->GetFormulaTable();
  bool held = false;
  if (request->columns)
    for (const SingleSelCondition* item : request->columns->sortItems) {
      CValue* found = nullptr;
      held = held || (table && item && LookupExpression(table, item->m_strName, item->m_nKind, found));
    }
  calc.SetFormulas(held ? table : nullptr);
  calc.SetRequest(request);
  calc.SetInstruments(stocks);
  calc.SetNotifyWindow(reports_->Window());
  return calc.StartCalc() == 1;
}

bool CalcWorkersHost::StartSelectionWorker(const indicators::FormulaCalcRequest& request,
                                           const std::vector<StockUserInfo*>& stocks, HWND notify) {
  indicators::CFormulaCalc& calc = Service();
  if (calc.Running() || !notify) return false;
  // the selection's formulas are the program's formula table
  calc.SetFormulas(GetPublicData()->GetFormulaTable());
  calc.SetRequest(&request);
  calc.SetInstruments(stocks);
  calc.SetNotifyWindow(notify);
  return calc.StartCalc() == 1;
}

LRESULT CalcWorkersHost::RunSingleCalc(void* record) {
  auto* request = static_cast<indicators::ExchCalcRequest*>(record);
  if (!request || !request->code || !GetStockByCodeInfo(request->code, 0)) return NoSingleCalc;
  // the formula of the program's formula table when it holds it (the
  // formula library's), else of the engine's shared map; the service's own
  // table stays as it was
  indicators::CFormulaCalc& calc = Service();
  if (calc.Running()) return calc.IvrelExchCalc(request);
  CMapVariabile* table = GetPublicData()->GetFormulaTable();
  CValue* found = nullptr;
  if (!table || !LookupExpression(table, request->formulaName, request->formulaKind, found)) table = nullptr;
  CMapVariabile* before = calc.Formulas();
  calc.SetFormulas(table);
  const LRESULT result = calc.IvrelExchCalc(request);
  calc.SetFormulas(before);
  return result;
}

bool CalcWorkersHost::FormulaWorkerRunning() { return service_ && service_->Running(); }

void CalcWorkersHost::RequestFormulaWorkerStop() {
  if (service_) service_->RequestStop();
}

void CalcWorkersHost::StopFormulaWorkerAndWait() {
  if (service_) service_->StopCalc();
}

namespace {
// Whether the table holds the formula of the first alarm's condition (its
// single condition, else the first condition of its first group).
bool HoldsFirstAlarmFormula(CMapVariabile* table, const std::vector<indicators::AlarmItem*>& alarms) {
  if (!table) return false;
  for (const indicators::AlarmItem* item : alarms) {
    const indicators::FormulaCalcRequest* definition = item ? item->definition : nullptr;
    if (!definition) continue;
    const SingleSelCondition* condition = definition->single;
    const UnionSelCondition* groups = definition->groups;
    if (!condition && groups && groups->m_pMembers && groups->m_pMembers->GetSize() > 0) {
      const UnionSelConditionSub* group = groups->m_pMembers->GetAt(0);
      if (group && group->m_pConditions && group->m_pConditions->GetSize() > 0)
        condition = group->m_pConditions->GetAt(0);
    }
    if (!condition) continue;
    CValue* value = nullptr;
    return LookupExpression(table, condition->m_strName, condition->m_nKind, value) != FALSE;
  }
  return false;
}
}  // namespace

bool CalcWorkersHost::StartAlarmWorker(void* alarms, CWnd* frame) {
  if (!alarms || !frame) return false;
  indicators::CFormulaCalc& calc = Service();
  if (!calc.AlarmRunning()) {
    const auto* list = static_cast<const std::vector<indicators::AlarmItem*>*>(alarms);
    // The formula library's alarms name the formulas of the program's
    // formula table (the engine's shared maps are the charts' own): the
    // table is taken when it holds the first alarm's formula, else the
    // shared maps; a run going keeps the ones it started with.
    CMapVariabile* table = GetPublicData()->GetFormulaTable();
    if (!calc.Running()) calc.SetFormulas(HoldsFirstAlarmFormula(table, *list) ? table : nullptr);
    calc.SetAlarmList(list);
    calc.SetAlarmNotifyWindow(frame->GetSafeHwnd());
  }
  return calc.StartAlarm() >= 0;
}

void CalcWorkersHost::RequestAlarmWorkerStop() {
  if (service_) service_->StopAlarm();
}

void CalcWorkersHost::TellAlarmNotice(int code) {
  // the status window is the alarm notice: 0 blinks its alarm icon, 1 ends
  // the blinking
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  CWnd* status = main ? main->GetStatusWindow() : nullptr;
  if (status && ::IsWindow(status->GetSafeHwnd()))
    status->SendMessage(RegisteredMessage(MessageId::CompileData), static_cast<WPARAM>(code), 0);
}

void CalcWorkersHost::PlaySoundLoop(const CString& path) {
  ::PlaySound(path, nullptr, SND_ASYNC | SND_LOOP | SND_FILENAME | SND_NODEFAULT);
}

void CalcWorkersHost::StopSound() { ::PlaySound(nullptr, nullptr, 0); }

std::vector<StockUserInfo*> CalcWorkersHost::ResolveStockAreas(const std::vector<std::unique_ptr<StockArea>>& areas) {
  std::vector<StockUserInfo*> distinct;
  // an instrument in several areas is listed once, where it came first
  auto add = [&distinct](StockUserInfo* stock) {
    if (stock && std::find(distinct.begin(), distinct.end(), stock) == distinct.end()) distinct.push_back(stock);
  };
  for (const auto& area : areas) {
    if (!area) continue;
    if (area->kind == BlockArea) {
      std::vector<StockUserInfo*> stocks;
      GetPublicData()->LoadBlockStocks(&stocks, area->name, false, nullptr, nullptr);
      for (StockUserInfo* stock : stocks) add(stock);
    } else if (area->kind == CodeArea) {
      if (!area->name.IsEmpty()) add(FindStock(area->name, 0, FindFlag::Code | FindFlag::NoDefault, 0));
    } else {
      // a market kind: its instruments in the market's order; a type
      // without a kind part takes the whole market
      const auto type = static_cast<short>(area->kind);
      if (CQVBourseInfo* market = GetBourseInfoOfType(type))
        for (int i = 0; i < market->GetStockCount(); ++i)
          if (StockUserInfo* stock = market->GetStock(i))
            if (stock->codeInfo.type == type || (type & 0x00FF) == 0) add(stock);
    }
  }
  return distinct;
}

CompileDataHost& ProgramCompileDataHost() {
  static CalcWorkersHost host;
  return host;
}
