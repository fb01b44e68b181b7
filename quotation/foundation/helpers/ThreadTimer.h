#pragma once
// A timer of the calling thread (no window) that runs a function of the
// object owning it: started again it takes the new period and function,
// stopped or destroyed it runs no more. The function may stop its timer.
#include <functional>
#include <map>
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
    m_id = ::SetTimer(nullptr, 0, milliseconds, &ThreadTimer::OnTimer);
    if (m_id) Runs()[m_id] = std::move(run);
    return m_id != 0;
  }
  void Stop() {
    if (!m_id) return;
    ::KillTimer(nullptr, m_id);
    Runs().erase(m_id);
    m_id = 0;
  }
  bool Running() const { return m_id != 0; }

 private:
  // Kept for the whole process: a timer of an object that outlives the
  // program's other statics (a global's) may be stopped after they went.
  static std::map<UINT_PTR, std::function<void()>>& Runs() {
    static auto* runs = new std::map<UINT_PTR, std::function<void()>>;
    return *runs;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto at = Runs().find(id);
    if (at == Runs().end()) return;
    const std::function<void()> run = at->second;  // the run may stop the timer
    run();
  }

  UINT_PTR m_id = 0;
};
