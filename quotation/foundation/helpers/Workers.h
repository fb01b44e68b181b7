#pragma once
// The worker-thread base of the market program and the parameter records
// it hands to the outside download module.
//
// QelThread runs one routine on a thread of its own. Stop wakes it, marks
// it stopped (state 3), clears the caller's go-on flag, waits for the
// thread to end without a time limit and deletes the wake event; without a
// running thread Stop touches nothing and answers false. The destructor
// stops the thread too, but a class that derives from it stops it in its
// own destructor, before the members its routine uses go.
#include <afx.h>
#include <afxmt.h>
#include <stdint.h>

#include <atomic>
#include <vector>

class QelThread {
 public:
  static constexpr int StateStopped = 3;

  QelThread() = default;
  virtual ~QelThread();
  QelThread(const QelThread&) = delete;
  QelThread& operator=(const QelThread&) = delete;

  // True when a thread ran and has been stopped; false without a thread.
  virtual bool Stop();
  // Starts the routine on a new thread with a fresh wake event; the flag,
  // when given, is set to 0 by Stop. False while a thread runs or when it
  // cannot be made.
  bool Start(int32_t* goOnFlag = nullptr);

  bool IsRunning() const { return thread_ != nullptr; }
  int State() const { return state_.load(); }
  bool HasWakeEvent() const { return wake_ != nullptr; }

 protected:
  // The thread's routine; it returns once StopAsked() is true (it may wait
  // for the wake event in between).
  virtual void Work() {}
  bool StopAsked() const { return state_.load() == StateStopped; }
  // Waits for the wake event at most `ms`; true when it was signalled.
  bool WaitForWake(DWORD ms);

 private:
  static DWORD WINAPI Routine(LPVOID self);

  CEvent* wake_ = nullptr;
  HANDLE thread_ = nullptr;
  std::atomic<int> state_{0};
  int32_t* goOnFlag_ = nullptr;
};

// The parameters the binder of the outside download module fills before it
// calls the module: two texts (the profile path first), four values, two
// more texts and a last value, in this order. Built with the texts empty
// and the values 0.
struct DllInitInfo {
  CString profilePath;
  CString name;
  int32_t flags = 0;
  int32_t window = 0;  // the layer's id of the window
  int32_t first = 0;
  int32_t second = 0;
  CString programFolder;
  CString siteName;
  int32_t last = 0;
};

// One address the download module fetches and where it goes.
struct QelDownloadUrl {
  CString address;
  CString target;
};

// The module's parameters with the list of addresses; the record owns the
// address records it holds and frees them when it is released or goes.
class DownloadParameters {
 public:
  DownloadParameters() = default;
  ~DownloadParameters() { Release(); }
  DownloadParameters(const DownloadParameters&) = delete;
  DownloadParameters& operator=(const DownloadParameters&) = delete;

  // Takes the record over (null adds nothing).
  void Add(QelDownloadUrl* url);
  const std::vector<QelDownloadUrl*>& Urls() const { return urls_; }
  // Frees every address record, empties the list and empties the
  // parameters.
  void Release();

  DllInitInfo info;

 private:
  std::vector<QelDownloadUrl*> urls_;
};

// The prompt text handed on with "QEL_DOWNLOADDATA_MSG": a kind and a text.
struct PromptTextRecord {
  uint8_t kind = 0;
  CString text;
  void Release() { text.Empty(); }
};
