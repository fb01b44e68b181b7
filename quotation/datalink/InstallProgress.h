#pragma once
// What installs and exports tell the window that follows them: progress
// records and the closing log, posted as "QEL_DOWNLOADDATA_MSG" (wParam 2 a
// progress record, wParam 8 the log record). Installs run on a worker
// thread, so every record is a heap copy posted to the window's thread;
// the window takes it with TakeProgress / TakeLog, which frees it. The
// user's cancel is a "go on" flag that the window owns and clears; the
// worker only reads it.
#include <windows.h>
#include "platform/winuser.h"
#include <stdint.h>

#include <atomic>
#include <functional>
#include <memory>

#include <afx.h>

namespace install {

namespace ProgressState {
constexpr int32_t Start = 0;
constexpr int32_t Finished = 2;
constexpr int32_t Working = 5;
constexpr int32_t BrokeOff = 7;
constexpr int32_t SourceFailed = 8;
}  // namespace ProgressState

constexpr WPARAM ProgressStep = 2;
constexpr WPARAM LogStep = 8;
constexpr WPARAM ClientVersionStep = 9;
constexpr int32_t ProgressKind = 2;

struct DataInstallProgress {
  int32_t state = ProgressState::Working;
  int32_t total = 0;
  int32_t done = 0;
  CString text;
  int32_t kind = ProgressKind;
};

struct DataInstallLog {
  uint8_t flag = 0;
  CString text;
};

// Where an install reports: a window of another thread and the go-on flag
// its user clears to cancel. Without a window nothing is posted; without a
// flag the work cannot be cancelled.
class ProgressChannel {
 public:
  ProgressChannel() = default;
  ProgressChannel(HWND window, std::atomic<int>* goOn);

  HWND Window() const { return window_; }
  std::atomic<int>* GoOn() const { return goOn_; }
  // False once the user has cleared the go-on flag.
  bool Continue() const { return !goOn_ || goOn_->load() != 0; }
  void SetGoOn(int value) const;

  void Progress(int32_t state, int32_t total, int32_t done, const char* text = "") const;
  // Sees each progress record on the working thread before it is posted.
  void SetObserver(std::function<void(const DataInstallProgress&)> observer) { observer_ = std::move(observer); }
  void Log(const CString& text) const;

 private:
  HWND window_ = nullptr;
  std::atomic<int>* goOn_ = nullptr;
  std::function<void(const DataInstallProgress&)> observer_;
};

// The records a window received with "QEL_DOWNLOADDATA_MSG"; the caller owns them.
std::unique_ptr<DataInstallProgress> TakeProgress(LPARAM lParam);
std::unique_ptr<DataInstallLog> TakeLog(LPARAM lParam);

}  // namespace install
