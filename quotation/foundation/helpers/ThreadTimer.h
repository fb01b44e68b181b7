#pragma once
// A timer of the calling thread (no window) that runs a function of the
// object owning it: started again it takes the new period and function,
// stopped or destroyed it runs no more. The function may stop its timer.
// Timers of several threads may start, stop and run at the same time, and
// any thread may stop a timer: one stopped from another thread than the one
// that started it runs no more from then on, and its thread ends the
// window layer's timer at its next tick (only that thread can).
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/winbase.h"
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
    const UINT_PTR id = ::SetTimer(nullptr, 0, milliseconds, &ThreadTimer::OnTimer);
    if (!id) return false;
    {
      Table& table = Runs();
      std::lock_guard<std::mutex> hold(table.lock);
      table.runs[id] = Run{::GetCurrentThreadId(), std::move(run)};
    }
    m_id.store(id);
    return true;
  }
  void Stop() {
    const UINT_PTR id = m_id.exchange(0);
    if (!id) return;
    DWORD owner = 0;
    {
      Table& table = Runs();
      std::lock_guard<std::mutex> hold(table.lock);
      const auto at = table.runs.find(id);
      if (at != table.runs.end()) {
        owner = at->second.thread;
        table.runs.erase(at);
      }
    }
    // a timer of another thread is ended there, by its next tick
    if (owner == ::GetCurrentThreadId()) ::KillTimer(nullptr, id);
  }
  bool Running() const { return m_id.load() != 0; }

 private:
  struct Run {
    DWORD thread = 0;  // the thread that started it, whose timer it is
    std::function<void()> function;
  };
  struct Table {
    std::mutex lock;
    std::map<UINT_PTR, Run> runs;
  };
  // Kept for the whole process: a timer of an object that outlives the
  // program's other statics (a global's) may be stopped after they went.
  static Table& Runs() {
    static auto* table = new Table;
    return *table;
  }
  // On the timer's own thread.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    std::function<void()> run;
    bool running = false;
    {
      Table& table = Runs();
      std::lock_guard<std::mutex> hold(table.lock);
      const auto at = table.runs.find(id);
      if (at != table.runs.end()) {
        running = true;
        run = at->second.function;  // the run may stop or start timers: it runs unlocked
      }
    }
    // stopped from another thread: it ends here
    if (!running) {
      ::KillTimer(nullptr, id);
      return;
    }
    if (run) run();
  }

  std::atomic<UINT_PTR> m_id{0};
};
