#include "quotation/indicators/FormulaCalc.h"

#include "quotation/indicators/FormulaEvaluator.h"

#include <algorithm>
#include <chrono>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace indicators {

namespace {

constexpr char LogFormat[] = "模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s";
constexpr char LogModule[] = "FormulaCalcl";
constexpr char LogSource[] = ".\\FormulaCalc";
constexpr int32_t ProgramStartCounter = 11324;

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

using ListedStocks = std::unordered_set<const StockUserInfo*>;

// Gives each noted entry still held the listed stock of its code (null
// when none is listed).
void RefindNoted(const std::vector<NotedStock>& noted) {
  for (const NotedStock& entry : noted) RefindNotedEntry(entry);
}

class EndReport : public CalcReport {
 public:
  explicit EndReport(uint16_t flags) : flags_(flags) {}
  WPARAM Code() const override { return CalcReportCode::End; }
  LPARAM Record() override { return static_cast<LPARAM>(flags_); }

 private:
  uint16_t flags_;
};

class ColumnsReport : public CalcReport {
 public:
  ColumnsReport(const FormulaIndicatorSortResult& holder, int32_t first, int32_t last) : holder_(holder.Clone()) {
    range_.first = first;
    range_.last = last;
    range_.holder = holder_.get();
  }
  WPARAM Code() const override { return CalcReportCode::ColumnRange; }
  LPARAM Record() override { return reinterpret_cast<LPARAM>(&range_); }

 private:
  std::unique_ptr<FormulaIndicatorSortResult> holder_;
  FormulaColumnRange range_;
};

class ProgressReport : public CalcReport {
 public:
  ProgressReport(const CalcProgress& progress, const CalcResultBlock* result) : progress_(progress) {
    progress_.result = nullptr;
    if (!result) return;
    result_ = *result;
    if (result->holders) {
      for (const FormulaIndicatorSortResult* holder : *result->holders)
        owned_.push_back(holder ? holder->Clone() : nullptr);
      for (const auto& holder : owned_) holders_.push_back(holder.get());
      result_.holders = &holders_;
    }
    if (result->selected) {
      selected_ = *result->selected;
      result_.selected = &selected_;
    }
    progress_.result = &result_;
  }
  WPARAM Code() const override { return CalcReportCode::Progress; }
  LPARAM Record() override { return reinterpret_cast<LPARAM>(&progress_); }

  // The current instrument (the item too, when it is that instrument) and
  // the selected list; a selected stock no longer listed leaves the list.
  void NoteListedStocks(const ListedStocks& listed) override {
    noted_.clear();
    current_.assign(1, progress_.current);
    NoteListedEntries(current_, listed, noted_);
    NoteListedEntries(selected_, listed, noted_);
  }
  void RefindListedStocks() override {
    if (current_.empty()) return;  // queued after the start
    const StockUserInfo* was = progress_.current;
    RefindNoted(noted_);
    noted_.clear();
    progress_.current = current_.front();
    if (progress_.result && progress_.result->item == was) progress_.result->item = progress_.current;
    selected_.erase(std::remove(selected_.begin(), selected_.end(), nullptr), selected_.end());
  }

 private:
  CalcProgress progress_;
  CalcResultBlock result_;
  std::vector<std::unique_ptr<FormulaIndicatorSortResult>> owned_;
  std::vector<FormulaIndicatorSortResult*> holders_;
  std::vector<StockUserInfo*> selected_;
  std::vector<StockUserInfo*> current_;
  std::vector<NotedStock> noted_;
};

}  // namespace

void WriteCalcLog(int line, const char* description) {
  CString text;
  text.Format(LogFormat, LogModule, LogSource, line, description);
  std::lock_guard<std::mutex> guard(LogLock());
  WriteRunLog(text);
}

int64_t AlarmTiming::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void AlarmTiming::Wait(int ms, const std::function<bool()>& stop) {
  std::unique_lock<std::mutex> guard(lock_);
  wake_.wait_for(guard, std::chrono::milliseconds(ms), stop);
}

void AlarmTiming::Wake() {
  std::lock_guard<std::mutex> guard(lock_);
  wake_.notify_all();
}

CFormulaCalc::CFormulaCalc(CalcDataLink* link)
    : link_(link ? link : &storeLink_), columnCounter_(ProgramStartCounter) {}

CFormulaCalc::~CFormulaCalc() {
  StopCalc();
  StopAlarm();
  if (sharesSuccesses_) SetDataSourceSuccessFinder(nullptr);
}

void CFormulaCalc::ShareSuccessLists() {
  sharesSuccesses_ = true;
  SetDataSourceSuccessFinder(
      [this](const CString& code, std::vector<SuccResult>* list) { return FindSuccessList(code, list); });
}

void CFormulaCalc::Join(std::thread& thread) {
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void CFormulaCalc::Launch(void (CFormulaCalc::*procedure)()) {
  Join(calcThread_);
  calcState_.store(CalcState::Running);
  try {
    calcThread_ = std::thread([this, procedure] {
      (this->*procedure)();
      calcState_.store(CalcState::Idle);
    });
  } catch (const std::system_error&) {
    calcState_.store(CalcState::Idle);
  }
}

int CFormulaCalc::StartCalc() {
  StopCalc();
  if (calcState_.load() >= CalcState::Starting || !request_) return -1;
  const uint16_t flags = request_->flags;
  void (CFormulaCalc::*procedure)() = nullptr;
  if (flags & CalcFlag::IntelligentSelect) {
    procedure = &CFormulaCalc::IntelligentSelect;
  } else if (flags & CalcFlag::BlockReport) {
    WriteCalcLog(__LINE__, "创建计算线程");
    procedure = &CFormulaCalc::BlockReport;
  } else if (flags & CalcFlag::IndicatorValues) {
    procedure = &CFormulaCalc::IndicatorValueCalc;
  } else if (flags & CalcFlag::TechSort) {
    procedure = &CFormulaCalc::TechSort;
  }
  if (procedure) {
    Launch(procedure);
    return 1;
  }
  if (!request_->range) return -1;
  if (instruments_.empty()) return -2;
  FreeSuccessMap();
  Launch(&CFormulaCalc::ConditionSelect);
  return calcThread_.joinable() ? 1 : 0;
}

void CFormulaCalc::RequestStop() {
  int running = CalcState::Running;
  calcState_.compare_exchange_strong(running, CalcState::Stopping);
  WakeListUsers();
}

void CFormulaCalc::StopCalc() {
  RequestStop();
  Join(calcThread_);
}

bool CFormulaCalc::Running() const { return calcState_.load() != CalcState::Idle; }

int CFormulaCalc::StartAlarm() {
  if (alarmState_.load() == CalcState::Running) return 1;
  Join(alarmThread_);
  alarmState_.store(CalcState::Running);
  try {
    alarmThread_ = std::thread([this] {
      AlarmWatch();
      alarmState_.store(CalcState::Idle);
    });
  } catch (const std::system_error&) {
    alarmState_.store(CalcState::Idle);
    return -1;
  }
  return 0;
}

void HitAnswer::Set(LRESULT value) {
  std::lock_guard<std::mutex> guard(lock);
  if (!answered) answer = value;
  answered = true;
  done.notify_all();
}

LRESULT CFormulaCalc::AwaitHitAnswer(const std::shared_ptr<HitAnswer>& answer) {
  {
    std::lock_guard<std::mutex> guard(hitLock_);
    waitingHit_ = answer;
  }
  LRESULT result = 1;
  {
    std::unique_lock<std::mutex> guard(answer->lock);
    answer->done.wait(guard, [&] { return answer->answered || !AlarmGoing(); });
    if (answer->answered) result = answer->answer;
  }
  std::lock_guard<std::mutex> guard(hitLock_);
  waitingHit_.reset();
  return result;
}

void CFormulaCalc::StopAlarm() {
  if (!alarmThread_.joinable()) return;
  int running = CalcState::Running;
  alarmState_.compare_exchange_strong(running, CalcState::Stopping);
  timing_->Wake();
  WakeListUsers();
  {
    std::lock_guard<std::mutex> guard(hitLock_);
    if (waitingHit_) {
      std::lock_guard<std::mutex> wake(waitingHit_->lock);
      waitingHit_->done.notify_all();
    }
  }
  Join(alarmThread_);
}

bool CFormulaCalc::AlarmRunning() const { return alarmState_.load() != CalcState::Idle; }

bool CFormulaCalc::ListsPaused() {
  std::lock_guard<std::mutex> guard(listLock_);
  return listsPaused_;
}

void CFormulaCalc::WakeListUsers() {
  { std::lock_guard<std::mutex> guard(listLock_); }
  listChanged_.notify_all();
}

CFormulaCalc::ListUse::ListUse(CFormulaCalc& calc, bool alarm) : calc_(calc) {
  auto going = [&calc, alarm] { return alarm ? calc.AlarmGoing() : calc.CalcGoing(); };
  std::unique_lock<std::mutex> guard(calc.listLock_);
  calc.listChanged_.wait(guard, [&] { return !calc.listsPaused_ || !going(); });
  entered_ = going();
  if (entered_) calc.listUsers_++;
}

CFormulaCalc::ListUse::~ListUse() {
  if (!entered_) return;
  {
    std::lock_guard<std::mutex> guard(calc_.listLock_);
    calc_.listUsers_--;
  }
  calc_.listChanged_.notify_all();
}

CFormulaCalc::CallerUse::CallerUse(CFormulaCalc& calc) : calc_(calc) {
  std::unique_lock<std::mutex> guard(calc.listLock_);
  calc.listChanged_.wait(guard, [&calc] { return !calc.listsPaused_; });
  calc.listUsers_++;
}

CFormulaCalc::CallerUse::~CallerUse() {
  {
    std::lock_guard<std::mutex> guard(calc_.listLock_);
    calc_.listUsers_--;
  }
  calc_.listChanged_.notify_all();
}

void CFormulaCalc::NoteListedStocks(const std::unordered_set<const StockUserInfo*>& listed) {
  {
    std::unique_lock<std::mutex> guard(listLock_);
    listsPaused_ = true;
    listChanged_.wait(guard, [this] { return listUsers_ == 0; });
  }
  noted_.clear();
  NoteListedEntries(instruments_, listed, noted_);
  // the requester's items, kept until the alarm thread has stopped
  if (alarms_ && AlarmRunning())
    for (AlarmItem* item : *alarms_)
      if (item) NoteListedEntries(item->instruments, listed, noted_);
  // the requester's blocks of the block report running
  if (Running() && request_ && request_->blocks && (request_->flags & CalcFlag::BlockReport) &&
      !(request_->flags & CalcFlag::IntelligentSelect))
    for (CalcBlock* block : *request_->blocks)
      if (block) NoteListedEntries(block->members, listed, noted_);
  relay_.ForEachPending([&listed](CalcReport& report) { report.NoteListedStocks(listed); });
}

void CFormulaCalc::RefindListedStocks() {
  RefindNoted(noted_);
  noted_.clear();
  relay_.ForEachPending([](CalcReport& report) { report.RefindListedStocks(); });
  {
    std::lock_guard<std::mutex> guard(listLock_);
    listsPaused_ = false;
  }
  listChanged_.notify_all();
}

bool CFormulaCalc::AddSuccessList(const CString& code, std::vector<SuccResult> list) {
  if (code.IsEmpty()) return false;
  std::lock_guard<std::mutex> guard(successLock_);
  return successes_.emplace(code, std::move(list)).second;
}

bool CFormulaCalc::FindSuccessList(const CString& code, std::vector<SuccResult>* list) const {
  std::lock_guard<std::mutex> guard(successLock_);
  auto found = successes_.find(code);
  if (found == successes_.end()) return false;
  if (list) *list = found->second;
  return true;
}

void CFormulaCalc::FreeSuccessMap() {
  std::lock_guard<std::mutex> guard(successLock_);
  successes_.clear();
}

CString CFormulaCalc::ConditionText() const {
  std::lock_guard<std::mutex> guard(textLock_);
  return conditionText_;
}

void CFormulaCalc::SetConditionText(const CString& text) {
  std::lock_guard<std::mutex> guard(textLock_);
  conditionText_ = text;
}

void CFormulaCalc::ReportColumns(const FormulaIndicatorSortResult& holder, int32_t first, int32_t last) {
  if (notify_) Report(notify_, std::make_unique<ColumnsReport>(holder, first, last));
}

void CFormulaCalc::ReportEnd() {
  if (notify_) Report(notify_, std::make_unique<EndReport>(request_ ? request_->flags : 0));
}

void CFormulaCalc::ReportProgress(const CalcProgress& progress, const CalcResultBlock* result) {
  if (notify_) Report(notify_, std::make_unique<ProgressReport>(progress, result));
}

}  // namespace indicators
