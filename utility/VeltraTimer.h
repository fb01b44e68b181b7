#pragma once
// Timer manager: one process-wide timer thread calls registered callbacks
// each time their interval (whole seconds) has run out.
//
// The manager counts time in ticks of a configurable number of seconds. A
// timer of interval I ticks is first called about I ticks after it was
// created and then every I + 1 ticks. The callback runs on the timer thread
// under the table lock (which is recursive, so it may create and destroy
// other registrations); it ends its own registration by returning non-zero.
#include <time.h>

#include <atomic>
#include <map>
#include <string>

#include "utility/Singleton.h"
#include "utility/ThreadInferface.h"
#include "utility/UtilityExport.h"
#include "utility/VeltraMutex.h"

// Callback object. The manager never deletes it; whoever registers it owns it.
class UTILITY_API CVeltraTimer {
 public:
  // Called with the registration's key and a copy of its interval. Return
  // 0 to keep the timer (changing the interval re-arms it with that
  // period), non-zero to remove the registration.
  virtual int TimeOut(const std::string& key, unsigned long& interval) = 0;
  // Never called by the manager.
  virtual void OnNotify(void* param) = 0;

 protected:
  ~CVeltraTimer() {}
};

struct tagTimer {
  CVeltraTimer* pTimer = nullptr;  // not owned
  unsigned long ulSpan = 0;        // interval in seconds, never below the tick
  unsigned long ulLeft = 0;        // seconds left before the next call
  std::string key;
};

// Source of time for the timer thread. The default reads the system clocks;
// tests install their own to drive the thread without real waiting.
class UTILITY_API CVeltraTimerClock {
 public:
  virtual ~CVeltraTimerClock();
  // Monotonic process clock in milliseconds.
  virtual unsigned long long NowMs();
  // Calendar time in whole seconds.
  virtual time_t NowSeconds();
  virtual void SleepMs(unsigned long ms);
  // Called with cond locked; waits until signalled or until the absolute
  // calendar deadline. 0 when signalled or at the deadline, else an error.
  virtual int WaitUntil(CCondMutex& cond, const timespec& deadline);

  // The clock used when none was installed.
  static CVeltraTimerClock* System();
};

class UTILITY_API CVeltraTimerMgrIf {
 public:
  virtual ~CVeltraTimerMgrIf();
  virtual int Init(unsigned long tick) = 0;
  virtual int Start() = 0;
  virtual void Stop() = 0;
  virtual void Finish() = 0;
  virtual int CreateTimer(CVeltraTimer* timer, unsigned long interval, const std::string& key) = 0;
  virtual int DestroyTimer(CVeltraTimer* timer, const std::string& key) = 0;
};

class CTriggerWorker;

class UTILITY_API CVeltraTimerMgr : public CVeltraTimerMgrIf, public CWorkThread {
 public:
  CVeltraTimerMgr();
  ~CVeltraTimerMgr() override;

  int Init(unsigned long tick) override;
  int Start() override;
  void Stop() override;
  void Finish() override;
  int CreateTimer(CVeltraTimer* timer, unsigned long interval, const std::string& key) override;
  int DestroyTimer(CVeltraTimer* timer, const std::string& key) override;
  virtual unsigned long Min() = 0;
  virtual int TimerWait(unsigned long seconds) = 0;

  // Dump of the table: "\r\n", then one line per registration.
  std::string ToString();

  // Installs the clock the thread and CreateTimer read (null: the system
  // clock). Call it before Init/Start, while the thread is not running.
  void SetClock(CVeltraTimerClock* clock);
  unsigned long Tick() const { return m_ulTick; }

 protected:
  // One tick's work; runs on the timer thread.
  void OnTimeout();
  CVeltraTimerClock* Clock() const { return m_pClock; }
  // Used by a destructor: the thread leaves its loop after the wait under
  // way without running another tick.
  void BeginClosing() { m_bClosing.store(true); }
  bool IsClosing() const { return m_bClosing.load(); }

 private:
  friend class CTriggerWorker;
  int ThreadEntry() override;
  void UpdateInterval(CVeltraTimer* timer, const std::string& key, unsigned long interval);

  unsigned long m_ulTick;
  unsigned long m_ulMinTick;
  unsigned long long m_ullWaitStart;  // clock reading when the tick's wait began
  int m_nShortfall;                   // accumulated shortfall of waits, ms
  std::multimap<CVeltraTimer*, tagTimer> m_timers;
  CVeltraMutex m_mutex;  // guards the table and m_ullWaitStart
  CVeltraTimerClock* m_pClock;
  std::atomic<bool> m_bClosing;
  // The entry whose callback is running, and whether that callback asked
  // for its own removal through DestroyTimer or Finish.
  const tagTimer* m_pCalling;
  bool m_bCallingGone;
};

class UTILITY_API CVeltraTimerMgrImp : public CVeltraTimerMgr, public CSingleton<CVeltraTimerMgrImp> {
  friend class CSingleton<CVeltraTimerMgrImp>;

 public:
  unsigned long Min() override;
  int TimerWait(unsigned long seconds) override;
  int End() override;

 protected:
  CVeltraTimerMgrImp();
  ~CVeltraTimerMgrImp() override;

 private:
  CCondMutex m_cond;
};

// One-shot thread that makes one callback call outside the timer thread.
class UTILITY_API CTriggerWorker : public CWorkThread {
 public:
  explicit CTriggerWorker(CVeltraTimerMgr* manager);
  ~CTriggerWorker() override;
  // Copies the registration and starts the worker thread.
  void Fire(tagTimer& timer);
  int ThreadEntry() override;
  int End() override;
  // Joins the worker's thread (not from the worker itself).
  void Join() { Wait(); }

 private:
  tagTimer m_timer;
  CVeltraTimerMgr* m_pMgr;
};

// The library's own singletons are instantiated once, inside the library.
extern template class CSingleton<CVeltraTimerMgrImp>;
