#include "utility/VeltraTimer.h"

#include <errno.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <exception>

#include "utility/Logger.h"

template class CSingleton<CVeltraTimerMgrImp>;

// ---------------------------------------------------------------- clock

CVeltraTimerClock::~CVeltraTimerClock() {}

unsigned long long CVeltraTimerClock::NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned long long>(ts.tv_sec) * 1000ull + static_cast<unsigned long long>(ts.tv_nsec / 1000000);
}

// Read from the clock the tick wait measures its deadline on. time() comes
// from a coarser clock that can lag it by a few milliseconds, so a deadline
// of "the next second" built from it could lie in the past already: the wait
// ended at once, was counted as a second missed, and a few of those sent the
// thread into a long sleep nothing could cut short.
time_t CVeltraTimerClock::NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

void CVeltraTimerClock::SleepMs(unsigned long ms) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int CVeltraTimerClock::WaitUntil(CCondMutex& cond, const timespec& deadline) {
  int r = cond.TimeWaitAbs(deadline);
  return r == ETIMEDOUT ? 0 : r;
}

CVeltraTimerClock* CVeltraTimerClock::System() {
  static CVeltraTimerClock clock;
  return &clock;
}

// ---------------------------------------------------------------- interface

CVeltraTimerMgrIf::~CVeltraTimerMgrIf() {}

// ---------------------------------------------------------------- manager

#define TIMER_LOG(src, level, ...) CLogger::Instance()->Log(src, __LINE__, level, 0, __VA_ARGS__)

CVeltraTimerMgr::CVeltraTimerMgr()
    : m_ulTick(1),
      m_ulMinTick(1),
      m_ullWaitStart(0),
      m_nShortfall(0),
      m_pClock(CVeltraTimerClock::System()),
      m_bClosing(false),
      m_pCalling(nullptr),
      m_bCallingGone(false) {}

CVeltraTimerMgr::~CVeltraTimerMgr() {}

void CVeltraTimerMgr::SetClock(CVeltraTimerClock* clock) {
  CVeltraGuard guard(m_mutex);
  m_pClock = clock != nullptr ? clock : CVeltraTimerClock::System();
}

int CVeltraTimerMgr::Init(unsigned long tick) {
  // Under the lock: the thread of a running manager reads both.
  CVeltraGuard guard(m_mutex);
  m_ulMinTick = Min();
  m_ulTick = tick > m_ulMinTick ? tick : m_ulMinTick;
  m_ullWaitStart = m_pClock->NowMs();
  return 0;
}

int CVeltraTimerMgr::Start() { return BeginThread(); }

void CVeltraTimerMgr::Stop() { EndThread(); }

void CVeltraTimerMgr::Finish() {
  CVeltraGuard guard(m_mutex);
  if (m_pCalling == nullptr) {
    m_timers.clear();
    return;
  }
  // Called from a callback: the running entry goes when its call returns.
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (&it->second == m_pCalling) {
      m_bCallingGone = true;
      ++it;
    } else {
      it = m_timers.erase(it);
    }
  }
}

int CVeltraTimerMgr::CreateTimer(CVeltraTimer* timer, unsigned long interval, const std::string& key) {
  if (timer == nullptr) return -1;
  m_mutex.Lock();
  try {
    auto range = m_timers.equal_range(timer);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.key == key) {
        m_mutex.Unlock();
        TIMER_LOG("CVeltraTimerMgr::CreateTimer", E_SYSINFO, "重复创建定时器:%s", key.c_str());
        return -1;
      }
    }
    tagTimer entry;
    entry.pTimer = timer;
    entry.key = key;
    entry.ulSpan = interval > m_ulTick ? interval : m_ulTick;
    unsigned long long now = m_pClock->NowMs();
    unsigned long elapsed = now > m_ullWaitStart ? static_cast<unsigned long>((now - m_ullWaitStart) / 1000) : 0;
    entry.ulLeft = entry.ulSpan - m_ulTick + (elapsed < m_ulTick ? elapsed : m_ulTick);
    // Inserting at the upper bound keeps the creation order among the
    // entries of one callback object.
    m_timers.insert(range.second, std::make_pair(timer, entry));
  } catch (...) {
    m_mutex.Unlock();
    TIMER_LOG("CVeltraTimerMgr::CreateTimer", E_ERROR, "Unknow Exception CreateTimer");
    return 0;
  }
  m_mutex.Unlock();
  return 0;
}

int CVeltraTimerMgr::DestroyTimer(CVeltraTimer* timer, const std::string& key) {
  m_mutex.Lock();
  try {
    auto range = m_timers.equal_range(timer);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.key == key) {
        if (&it->second == m_pCalling) m_bCallingGone = true;  // removed when its call returns
        else m_timers.erase(it);
        break;
      }
    }
  } catch (...) {
    m_mutex.Unlock();
    TIMER_LOG("CVeltraTimerMgr::DestroyTimer", E_ERROR, "Unknow Exception DestroyTimer");
    return 0;
  }
  m_mutex.Unlock();
  return 0;
}

void CVeltraTimerMgr::UpdateInterval(CVeltraTimer* timer, const std::string& key, unsigned long interval) {
  m_mutex.Lock();
  try {
    auto range = m_timers.equal_range(timer);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.key == key) it->second.ulSpan = interval > m_ulMinTick ? interval : m_ulMinTick;
    }
  } catch (...) {
    m_mutex.Unlock();
    TIMER_LOG("CVeltraTimerMgr::UpdateInterval", E_ERROR, "Unknow Exception UpdateInterval");
    return;
  }
  m_mutex.Unlock();
}

void CVeltraTimerMgr::OnTimeout() {
  m_mutex.Lock();
  try {
    const unsigned long tick = m_ulTick;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      tagTimer& t = it->second;
      if (t.ulLeft >= tick) {
        t.ulLeft -= tick;
        ++it;
      } else if (t.ulLeft > 0) {
        t.ulLeft = tick;
        ++it;
      } else {
        t.ulLeft = t.ulSpan;
        unsigned long span = t.ulSpan;
        // The callback may create or destroy other registrations of
        // the table (the lock is recursive); an iterator to its own
        // entry stays valid, since it cannot destroy itself.
        m_pCalling = &t;
        m_bCallingGone = false;
        int r;
        try {
          r = t.pTimer->TimeOut(t.key, span);
        } catch (...) {
          m_pCalling = nullptr;
          throw;
        }
        m_pCalling = nullptr;
        if (r != 0 || m_bCallingGone) {
          it = m_timers.erase(it);
          continue;
        }
        if (span != t.ulSpan) {
          t.ulSpan = span > tick ? span : tick;
          t.ulLeft = t.ulSpan;
        }
        ++it;
      }
    }
  } catch (...) {
    m_mutex.Unlock();
    TIMER_LOG("CVeltraTimerMgr::OnTimeout", E_ERROR, "Unknow Exception OnTimeout");
    return;
  }
  m_mutex.Unlock();
}

std::string CVeltraTimerMgr::ToString() {
  std::string out = "\r\n";
  m_mutex.Lock();
  try {
    for (const auto& kv : m_timers) {
      const tagTimer& t = kv.second;
      char ptr[32];
      snprintf(ptr, sizeof ptr, "%p", static_cast<void*>(t.pTimer));
      out += "key:" + t.key + " ulSpan:" + std::to_string(t.ulSpan) + " ulLeft:" + std::to_string(t.ulLeft) +
             " pTimer:" + ptr + "\r\n";
    }
  } catch (...) {
    m_mutex.Unlock();
    TIMER_LOG("CVeltraTimerMgr::ToString", E_ERROR, "Unknown exception!");
    return out;
  }
  m_mutex.Unlock();
  return out;
}

int CVeltraTimerMgr::ThreadEntry() {
  try {
    while (!IsStopping()) {
      try {
        unsigned long tick;
        {
          CVeltraGuard guard(m_mutex);
          m_ullWaitStart = m_pClock->NowMs();
          tick = m_ulTick;
        }
        int r = TimerWait(tick);
        if (m_bClosing.load() || IsStopping()) break;
        if (r != 0) {
          m_pClock->SleepMs(tick * 1000);
        } else {
          unsigned long long start;
          {
            CVeltraGuard guard(m_mutex);
            start = m_ullWaitStart;
          }
          long long shortfall = static_cast<long long>(tick) * 1000 + static_cast<long long>(start) -
                                static_cast<long long>(m_pClock->NowMs());
          if (shortfall > 0) m_nShortfall += static_cast<int>(shortfall);
          if (m_nShortfall >= 2000) {
            m_pClock->SleepMs(static_cast<unsigned long>(m_nShortfall / 1000) * 1000);
            m_nShortfall = 0;
          }
        }
        OnTimeout();
      } catch (...) {
        TIMER_LOG("CVeltraTimerMgr::ThreadEntry", E_ERROR, "Unknow Exception TimerWait/OnTimeout");
        m_pClock->SleepMs(1000);
      }
    }
  } catch (...) {
    TIMER_LOG("CVeltraTimerMgr::ThreadEntry", E_ERROR, "Unknow Exception TimerMgr ThreadEntry");
    return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- singleton manager

CVeltraTimerMgrImp::CVeltraTimerMgrImp() {}

CVeltraTimerMgrImp::~CVeltraTimerMgrImp() {
  // Destroyed at process exit, possibly with the thread still running:
  // stop it, wake its wait and let it go before the members disappear.
  m_cond.Lock();
  BeginClosing();
  m_cond.SignalAll();
  m_cond.Unlock();
  EndThread();
  Wait();
}

unsigned long CVeltraTimerMgrImp::Min() { return 1; }

// EndThread's wake-up: the wait under way ends now, not at the next tick.
int CVeltraTimerMgrImp::End() {
  m_cond.Lock();
  m_cond.SignalAll();
  m_cond.Unlock();
  return 0;
}

int CVeltraTimerMgrImp::TimerWait(unsigned long seconds) {
  timespec deadline;
  deadline.tv_sec = Clock()->NowSeconds() + static_cast<time_t>(seconds);
  deadline.tv_nsec = 0;
  m_cond.Lock();
  // Closing and stopping are seen under this lock, and their wake-ups are
  // sent under it, so none can be missed.
  int r = IsClosing() || IsStopping() ? 0 : Clock()->WaitUntil(m_cond, deadline);
  m_cond.Unlock();
  return r;
}

// ---------------------------------------------------------------- trigger worker

CTriggerWorker::CTriggerWorker(CVeltraTimerMgr* manager) : m_timer(), m_pMgr(manager) {}

CTriggerWorker::~CTriggerWorker() { Wait(); }

void CTriggerWorker::Fire(tagTimer& timer) {
  // A worker still making its call is not fired again.
  if (IsWorking()) return;
  Wait();
  m_timer.pTimer = timer.pTimer;
  m_timer.ulSpan = timer.ulSpan;
  m_timer.ulLeft = timer.ulLeft;
  m_timer.key = timer.key;
  BeginThread();
}

int CTriggerWorker::ThreadEntry() {
  if (m_timer.pTimer != nullptr) {
    unsigned long old = m_timer.ulSpan;
    int r = m_timer.pTimer->TimeOut(m_timer.key, m_timer.ulSpan);
    if (m_pMgr != nullptr && r == 0 && m_timer.ulSpan != old)
      m_pMgr->UpdateInterval(m_timer.pTimer, m_timer.key, m_timer.ulSpan);
  }
  EndThread();
  return 0;
}

int CTriggerWorker::End() { return 0; }
