#pragma once
// A timer of the calling thread (no window) that runs a function of the
// object owning it: started again it takes the new period and function,
// stopped or destroyed it runs no more. The function may stop its timer.
// Timers of several threads may start, stop and run at the same time, and
// any thread may stop a timer: one stopped from another thread than the one
// that started it runs no more from then on, and its thread ends the
// window layer's timer at its next tick (only that thread can). A stop from
// another thread returns once a run of the function already under way on
// the timer's thread has ended, so the caller may then destroy what the
// function uses; from the timer's own thread (its function included) it
// returns at once. Two threads whose runs stop each other's timers do not
// wait for each other: the second to ask returns at once. A function whose
// timer another thread may stop must not wait for that thread.
#include <atomic>
#include <condition_variable>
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
      std::unique_lock<std::mutex> hold(table.lock);
      const auto at = table.runs.find(id);
      if (at != table.runs.end()) {
        owner = at->second.thread;
        table.runs.erase(at);
      }
      const DWORD self = ::GetCurrentThreadId();
      if (owner != self && WouldWait(table, id, self)) {
        table.waiting[self] = id;
        table.ended.wait(hold, [&] { return !table.ticking.count(id); });
        table.waiting.erase(self);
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
  struct Tick {
    DWORD thread = 0;
    int depth = 0;  // runs of one timer nested in its thread's message loops
  };
  struct Table {
    std::mutex lock;
    std::condition_variable ended;  // a run of a function ended
    std::map<UINT_PTR, Run> runs;
    std::map<UINT_PTR, Tick> ticking;   // timers whose function is running, and where
    std::map<DWORD, UINT_PTR> waiting;  // threads stopping a running timer, and which
  };
  // Whether `self` is to wait for a run of `id` (under the table's lock): one
  // is running, on another thread, that does not (through the threads it
  // waits for in turn) wait for `self`.
  static bool WouldWait(const Table& table, UINT_PTR id, DWORD self) {
    for (size_t hops = 0; hops <= table.waiting.size(); ++hops) {
      const auto tick = table.ticking.find(id);
      if (tick == table.ticking.end()) return hops != 0;
      if (tick->second.thread == self) return false;
      const auto next = table.waiting.find(tick->second.thread);
      if (next == table.waiting.end()) return true;
      id = next->second;
    }
    return true;
  }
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
        Tick& tick = table.ticking[id];
        tick.thread = ::GetCurrentThreadId();
        ++tick.depth;
      }
    }
    // stopped from another thread: it ends here
    if (!running) {
      ::KillTimer(nullptr, id);
      return;
    }
    // (the copy of the function goes before a waiting stop returns)
    struct Ending {
      UINT_PTR id;
      std::function<void()> run;
      ~Ending() {
        run = nullptr;
        Table& table = Runs();
        {
          std::lock_guard<std::mutex> hold(table.lock);
          const auto at = table.ticking.find(id);
          if (at != table.ticking.end() && --at->second.depth == 0) table.ticking.erase(at);
        }
        table.ended.notify_all();
      }
    } ending{id, std::move(run)};
    if (ending.run) ending.run();
  }

  std::atomic<UINT_PTR> m_id{0};
};
