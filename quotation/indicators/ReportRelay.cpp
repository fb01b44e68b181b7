/*
 * Moves reports from the threads that post them to the thread that made the relay. Post queues a
 * report and wakes the message-only window; Procedure finds the relay through the window's user
 * data and runs Deliver until the queue is empty. One mutex guards the queue, the stack of handled
 * reports, the gone windows and the wake flag.
 */
#include "quotation/indicators/ReportRelay.h"

#include "platform/winuser.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace indicators {

namespace {

constexpr UINT WakeMessage = WM_APP + 1;
constexpr char RelayClass[] = "QelCalcReportRelay";

void RegisterRelayClass(WNDPROC procedure) {
  static std::once_flag once;
  std::call_once(once, [procedure] {
    WNDCLASSA relayClass = {};
    relayClass.lpfnWndProc = procedure;
    relayClass.lpszClassName = RelayClass;
    RegisterClass(&relayClass);
  });
}

}  // namespace

ReportRelay::ReportRelay() {
  RegisterRelayClass(&ReportRelay::Procedure);
  window_ = CreateWindowEx(0, RelayClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (window_) SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ReportRelay::~ReportRelay() {
  if (window_) {
    // Cleared first, so a message that arrives during the destruction finds no relay and does
    // nothing.
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

void ReportRelay::Post(HWND target, std::unique_ptr<CalcReport> report) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.emplace_back(target, std::move(report));
    // Only the first report after an idle spell posts a wake-up; Deliver picks up the later ones
    // in the same loop.
    wake = !woken_;
    woken_ = true;
  }
  if (wake && window_) PostMessage(window_, WakeMessage, 0, 0);
}

bool ReportRelay::Gone(HWND target) const {
  std::lock_guard<std::mutex> guard(lock_);
  return gone_.count(target) != 0;
}

void ReportRelay::ForEachPending(const std::function<void(CalcReport&)>& visit) {
  // The lock is held during the visits, so `visit` must not call back into the relay.
  std::lock_guard<std::mutex> guard(lock_);
  for (CalcReport* report : handled_) visit(*report);
  for (auto& entry : queue_)
    if (entry.second) visit(*entry.second);
}

void ReportRelay::Deliver() {
  const UINT message = RegisteredMessage(MessageId::CompileData);
  for (;;) {
    std::pair<HWND, std::unique_ptr<CalcReport>> next;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (queue_.empty()) {
        // Cleared under the lock that saw the queue empty: a later Post sees false and posts a new
        // wake-up, so no report is stranded.
        woken_ = false;
        return;
      }
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!next.first || !IsWindow(next.first)) {
      std::lock_guard<std::mutex> guard(lock_);
      gone_.insert(next.first);
      continue;
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      handled_.push_back(next.second.get());
    }
    // Sent without the lock, because the window's handler may call Post or Gone, which take it.
    const LRESULT answer = SendMessage(next.first, message, next.second->Code(), next.second->Record());
    {
      std::lock_guard<std::mutex> guard(lock_);
      handled_.pop_back();
    }
    next.second->Answered(answer);
  }
}

LRESULT CALLBACK ReportRelay::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WakeMessage) {
    if (auto* relay = reinterpret_cast<ReportRelay*>(GetWindowLongPtr(window, GWLP_USERDATA))) relay->Deliver();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace indicators
