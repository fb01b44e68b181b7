#pragma once
// The small thread base of the trading client: its body calls the derived
// class's step until the thread is told to stop. Each step waits by itself,
// with WaitForStop, which a stop request cuts short; a stop request lets the
// current step finish.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "utility/ThreadInferface.h"

class CThreadBase : public CThreadInferface {
 public:
  CThreadBase() = default;
  ~CThreadBase() override = default;

  virtual int Run() {
    while (!IsStopping()) Step();
    return 0;
  }
  virtual int Stop() {
    {
      std::lock_guard<std::mutex> g(m_waitLock);
      m_nStop.store(1);
    }
    m_wake.notify_all();
    return 0;
  }
  // One pass of the thread; nothing in the base.
  virtual void Step() {}

  int ThreadEntry() override { return Run(); }
  int End() override { return Stop(); }
  void OnStart() override {}
  void OnStop() override {}

  bool IsStopRequested() const { return IsStopping(); }

 protected:
  // Waits up to `ms` milliseconds; false at once when the thread is told
  // to stop.
  bool WaitForStop(int ms) {
    std::unique_lock<std::mutex> g(m_waitLock);
    return !m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return IsStopping(); });
  }

 private:
  std::mutex m_waitLock;
  std::condition_variable m_wake;
};
