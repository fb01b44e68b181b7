/*
 * Feeds the calculation tests with made-up market data and records what a calculation reports
 * back. A test fills the link's maps, keyed by code text, and the calculation's reads are answered
 * from them. Reports arrive at a hidden window as one registered message, whose procedure copies
 * each record into a list the test can examine later. That happens only while the window's thread
 * dispatches messages, so tests wait with PumpUntil and not with a plain sleep. The remaining
 * helpers build conditions and groups of conditions.
 */
#include "quotation/indicators/tests/support.h"

#include <time.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace indicators {
namespace testing {

// Leaves the carry over month and year ends to mktime: 20240131 plus 1 becomes day 32 of January,
// which it turns into 20240201. Noon keeps a daylight saving shift of an hour from changing the
// date.
int32_t AddDays(int32_t date, int days) {
  struct tm parts = {};
  parts.tm_year = date / 10000 - 1900;
  parts.tm_mon = date / 100 % 100 - 1;
  parts.tm_mday = date % 100 + days;
  parts.tm_hour = 12;
  mktime(&parts);
  return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

// Makes one bar per calendar day, weekends included. Prices are stored as integers in steps of 1 /
// PriceUnit, and the other prices follow from the close: a close of 10 gets a high of 11. No
// closes give no bars.
std::vector<store::StockDay> DayBars(int32_t firstDate, const std::vector<double>& closes) {
  std::vector<store::StockDay> bars;
  int32_t date = firstDate;
  for (double close : closes) {
    store::StockDay bar{};
    bar.date = date;
    bar.close = static_cast<int32_t>(close * PriceUnit);
    bar.open = bar.close - PriceUnit / 2;
    bar.high = bar.close + PriceUnit;
    bar.low = bar.open - PriceUnit;
    bar.volume = 100;
    bar.amount = 1000;
    bars.push_back(bar);
    date = AddDays(date, 1);
  }
  return bars;
}

namespace {
std::string CodeText(const CodeInfo& code) { return std::string(code.GetCode()); }
}  // namespace

// Only the code of the request matters. Going through the day read means that both calls are
// counted and run the hook.
bool FixtureLink::ReadHistory(const HistoryAsk& request, bool, std::vector<store::StockDay>& bars) {
  return ReadDayHistory(request.code, bars);
}

bool FixtureLink::ReadDayHistory(const CodeInfo& code, std::vector<store::StockDay>& bars) {
  reads++;
  // Runs on the reading thread before any data is looked up, so a test can hold a run at this
  // point.
  if (onRead) onRead();
  auto found = histories.find(CodeText(code));
  // An unknown code empties the caller's bars instead of leaving old ones, and reports failure
  // just like a code with no bars.
  bars = found == histories.end() ? std::vector<store::StockDay>() : found->second;
  return !bars.empty();
}

// An unknown code and an unknown field both give MissingField. Looking up with find keeps reads
// from adding entries to the map.
double FixtureLink::FinanceValue(const CodeInfo& code, int fieldId) {
  auto found = finance.find(CodeText(code));
  if (found == finance.end()) return MissingField;
  auto field = found->second.find(fieldId);
  return field == found->second.end() ? MissingField : field->second;
}

double FixtureLink::RealTimeValue(const CodeInfo& code, int fieldId) { return FinanceValue(code, fieldId); }

bool FixtureLink::Snapshot(const CodeInfo& code, store::StockSnapshot& snapshot) {
  // The length is bounded because a code that fills its whole array has no terminator.
  const auto found = snapshots.find(std::string(code.code, strnlen(code.code, sizeof code.code)));
  if (found == snapshots.end()) return false;
  snapshot = found->second;
  return true;
}

double FixtureLink::TradableShares(const CodeInfo& code) {
  auto found = shares.find(CodeText(code));
  return found == shares.end() ? 0 : found->second;
}

// The list holds plain pointers to objects owned by owned_. Each one is allocated separately, so
// the pointers stay valid when either vector grows.
StockUserInfo* Instruments::Add(const char* code, const char* name) {
  auto stock = std::make_unique<StockUserInfo>();
  stock->codeInfo.type = 0x6100;
  memset(stock->codeInfo.code, 0, sizeof stock->codeInfo.code);
  // Cuts a code that is too long. The array was zeroed above, so a shorter one is padded with
  // zeros.
  memcpy(stock->codeInfo.code, code, std::min(strlen(code), sizeof stock->codeInfo.code));
  SetFixedText(stock->name, sizeof stock->name, name);
  // The pointer must be taken before the move below, which leaves stock empty.
  list.push_back(stock.get());
  owned_.push_back(std::move(stock));
  return list.back();
}

namespace {
constexpr char RecorderClass[] = "CalcTestRecorder";
}

RecordingWindow::RecordingWindow() {
  // A window class name can be registered only once in a process, while each test creates its own
  // window.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA recorder = {};
    recorder.lpfnWndProc = &RecordingWindow::Procedure;
    recorder.lpszClassName = RecorderClass;
    RegisterClass(&recorder);
    registered = true;
  }
  window_ = CreateWindowEx(0, RecorderClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Ties the window to this object. Reports that come before this find a null pointer in Procedure
  // and are ignored.
  SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() { Destroy(); }

void RecordingWindow::Destroy() {
  if (!window_) return;
  // Cleared first, so a report arriving during the destruction can no longer reach this object. A
  // second call returns early, which lets a test destroy the window before the destructor does.
  // The records stay readable.
  SetWindowLongPtr(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  window_ = nullptr;
}

std::vector<WPARAM> RecordingWindow::Codes() const {
  std::vector<WPARAM> codes;
  for (const Received& r : received) codes.push_back(r.code);
  return codes;
}

size_t RecordingWindow::Count(WPARAM code) const {
  size_t count = 0;
  for (const Received& r : received) count += r.code == code;
  return count;
}

namespace {

// Adds one entry to both lists even for a null holder, so positions keep matching the holders.
// Columns with kNoValue or an empty text are left out of the maps, and a test can tell them from a
// real zero.
void CopyHolder(const FormulaIndicatorSortResult* holder, Received& into) {
  std::map<int, double> values;
  std::map<int, std::string> texts;
  if (holder)
    for (const auto& column : holder->Columns()) {
      if (const QelDrawData* value = holder->FindValue(column->id))
        if (value->value.m_dValue != kNoValue) values[column->id] = value->value.m_dValue;
      if (const CString* text = holder->FindText(column->id))
        if (!text->IsEmpty()) texts[column->id] = std::string(*text);
    }
  into.values.push_back(values);
  into.texts.push_back(texts);
}

}  // namespace

// Copies out what the tests look at while the message is being handled, so that no later check has
// to follow a pointer into the sender's record. The code decides which type the parameter points
// to.
void RecordingWindow::Record(WPARAM code, LPARAM record) {
  Received r;
  r.code = code;
  // Kept as a number for every code, since an end report carries a flag here and not an address.
  r.raw = record;
  switch (code) {
    case CalcReportCode::Progress: {
      const auto* progress = reinterpret_cast<const CalcProgress*>(record);
      r.index = progress->index;
      r.total = progress->total;
      r.selected = progress->selected;
      // A null result means the instrument was not chosen, and hasResult keeps its default.
      if (const CalcResultBlock* result = progress->result) {
        r.hasResult = true;
        r.value = result->value;
        if (result->holders)
          for (const FormulaIndicatorSortResult* holder : *result->holders) CopyHolder(holder, r);
        if (result->selected)
          for (const StockUserInfo* stock : *result->selected) r.selectedCodes.push_back(std::string(stock->GetCode()));
      }
      if (progress->current) r.item = std::string(progress->current->GetCode());
      break;
    }
    case CalcReportCode::ColumnRange: {
      const auto* range = reinterpret_cast<const FormulaColumnRange*>(record);
      r.first = range->first;
      r.last = range->last;
      if (range->holder)
        for (const auto& column : range->holder->Columns())
          r.columns.emplace_back(column->id, std::string(column->name));
      break;
    }
    case CalcReportCode::IndicatorValues: {
      const auto* values = reinterpret_cast<const IndicatorValueProgress*>(record);
      r.position = values->position;
      r.numbers = values->values;
      break;
    }
    case CalcReportCode::Alarm: {
      const auto* hit = reinterpret_cast<const AlarmHit*>(record);
      // A null record marks the end of the alarm thread.
      r.hit = hit != nullptr;
      if (hit) {
        r.alarmIndex = hit->alarmIndex;
        r.hitCode = std::string(hit->code.GetCode());
        r.hitText = std::string(hit->text);
      }
      break;
    }
    default:
      break;
  }
  received.push_back(r);
  // The hook sees the stored record. If it dispatches further reports, the vector may grow and the
  // reference it was given becomes invalid.
  if (onReport) onReport(received.back());
}

LRESULT CALLBACK RecordingWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMessage(MessageId::CompileData)) {
    auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
    if (!self) return 0;
    self->Record(wParam, lParam);
    // The alarm thread receives hitAnswer as the window's reply, so a test can choose how a hit is
    // answered.
    return wParam == CalcReportCode::Alarm ? self->hitAnswer : 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The condition is checked before the deadline, so one that already holds succeeds even with no
// time left. It is checked again after each single message. Call it on the thread that created the
// window, because messages are dispatched only there.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      // Nothing queued yet: let the worker go on.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

// The comparison value is passed as text, "10" for example, and the period and type are narrowed
// to the widths of their fields.
std::unique_ptr<SingleSelCondition> MakeCondition(const char* formula, const char* line, int type, const char* value1,
                                                  int kind, int period) {
  auto condition = std::make_unique<SingleSelCondition>();
  condition->m_strName = formula;
  condition->m_strLine = line;
  condition->m_nKind = kind;
  condition->m_wPeriod = static_cast<WORD>(period);
  condition->m_item.m_cType = static_cast<BYTE>(type);
  condition->m_item.m_strValue1 = value1;
  return condition;
}

// Each group gets new condition objects filled by Copy, so the same condition may appear in
// several groups.
std::unique_ptr<UnionSelCondition> MakeGroups(const std::vector<GroupSpec>& groups) {
  auto combined = std::make_unique<UnionSelCondition>();
  for (const GroupSpec& spec : groups) {
    auto* member = new UnionSelConditionSub;
    member->m_cValue = static_cast<BYTE>(spec.all);
    member->m_wValues[0] = static_cast<WORD>(spec.windowFrom);
    member->m_wValues[1] = static_cast<WORD>(spec.windowTo);
    for (const SingleSelCondition* condition : spec.conditions) {
      auto* copy = new SingleSelCondition;
      copy->Copy(condition);
      member->m_pConditions->Add(copy);
    }
    combined->m_pMembers->Add(member);
  }
  return combined;
}

}  // namespace testing
}  // namespace indicators
