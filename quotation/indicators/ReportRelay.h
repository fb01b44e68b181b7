#pragma once
// Carries the reports of the calculation threads to their windows. A
// thread hands over an owned report; the relay queues it and posts a
// wake-up to its own message-only window on the thread that made the
// relay, which delivers each report in order with a "Compile Data" send
// and then frees it. So no worker ever waits for a window, and a window
// that is gone gets nothing (the relay remembers it, so the runs that stop
// for a vanished window can ask). Reports still queued when the relay is
// destroyed are dropped. A report is the relay's while it is queued and
// while its window handles it (a window may let messages be dispatched
// meanwhile, and so the relay deliver the next ones within).
#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

class StockUserInfo;

namespace indicators {

class CalcReport {
 public:
  virtual ~CalcReport() = default;
  // The report's code and record.
  virtual WPARAM Code() const = 0;
  virtual LPARAM Record() = 0;
  // What the window answered.
  virtual void Answered(LRESULT) {}
  // The market lists rebuilt while the report waits (the relay's thread):
  // a report naming listed records notes their codes at the start and
  // takes the listed stocks of the codes again at the end.
  virtual void NoteListedStocks(const std::unordered_set<const StockUserInfo*>& /*listed*/) {}
  virtual void RefindListedStocks() {}
};

class ReportRelay {
 public:
  ReportRelay();
  ~ReportRelay();
  ReportRelay(const ReportRelay&) = delete;
  ReportRelay& operator=(const ReportRelay&) = delete;

  // Any thread.
  void Post(HWND target, std::unique_ptr<CalcReport> report);
  // Whether a report to the window found it gone.
  bool Gone(HWND target) const;
  // The relay's thread: delivers what is queued.
  void Deliver();
  // The relay's thread: hands every report still queued or being handled
  // by its window to `visit`.
  void ForEachPending(const std::function<void(CalcReport&)>& visit);
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  mutable std::mutex lock_;
  std::deque<std::pair<HWND, std::unique_ptr<CalcReport>>> queue_;
  // The reports their windows are handling, the outermost first.
  std::vector<CalcReport*> handled_;
  std::set<HWND> gone_;
  bool woken_ = false;
};

}  // namespace indicators
