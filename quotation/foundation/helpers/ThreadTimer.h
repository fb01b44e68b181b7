#pragma once
// A timer of the calling thread (no window) that runs a function of the
// object owning it: started again it takes the new period and function,
// stopped or destroyed it runs no more. The function may stop its timer.
// Timers of several threads may start, stop and run at the same time.
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/winuser.h"

class ThreadTimer {
 public:
  ThreadTimer() = default;
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;
  ~ThreadTimer() { Stop(); }

  bool Start(UINT milliseconds, std::function<void()> run) {
    Stop();
    // (it first runs from this thread's queue, after the function is in the
    // table; the ids of thread timers are the process's, none of two threads)
    m_id = ::SetTimer(nullptr, 0, milliseconds, &ThreadTimer::OnTimer);
    if (!m_id) return false;
    Table& table = Runs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.runs[m_id] = std::move(run);
    return true;
  }
  void Stop() {
    if (!m_id) return;
    ::KillTimer(nullptr, m_id);
    Table& table = Runs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.runs.erase(m_id);
    m_id = 0;
  }
  bool Running() const { return m_id != 0; }

 private:
  struct Table {
    std::mutex lock;
    std::map<UINT_PTR, std::function<void()>> runs;
  };
  // Kept for the whole process: a timer of an object that outlives the
  // program's other statics (a global's) may be stopped after they went.
  static Table& Runs() {
    static auto* table = new Table;
    return *table;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    std::function<void()> run;
    {
      Table& table = Runs();
      std::lock_guard<std::mutex> hold(table.lock);
      const auto at = table.runs.find(id);
      if (at == table.runs.end()) return;
      run = at->second;  // the run may stop or start timers: it runs unlocked
    }
    run();
  }

  UINT_PTR m_id = 0;
};
