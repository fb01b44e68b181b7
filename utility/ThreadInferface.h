#pragma once
// Abstract thread with a fixed start and stop protocol.
//
// BeginThread starts the body (OnStart, ThreadEntry, OnStop, in the new
// thread); EndThread sets the stop flag and calls End so that the body can
// be woken, but does not wait. Long-running bodies poll IsStopping(). A body
// that ends by itself calls EndThread so that the object can be started
// again. The destructor neither stops nor joins: owners call EndThread (and
// Wait when they must be sure the body has returned) first.
#include <pthread.h>

#include <atomic>

#include "utility/UtilityExport.h"

class UTILITY_API CThreadInferface {
 public:
  CThreadInferface();
  virtual ~CThreadInferface();
  CThreadInferface(const CThreadInferface&) = delete;
  CThreadInferface& operator=(const CThreadInferface&) = delete;

  // 0 when the thread was started or the object is already working;
  // otherwise the thread creation error.
  virtual int BeginThread();
  virtual void EndThread();
  virtual int ThreadEntry() = 0;
  virtual int End() = 0;
  virtual void OnStart() = 0;
  virtual void OnStop() = 0;

  bool IsWorking() const { return m_nWorking.load() != 0; }
  // Joins the thread, waiting at most `timeoutMs`; true when it has ended
  // (or none runs). Called from the thread itself it returns false.
  bool WaitFor(int timeoutMs);

 protected:
  // Joins the thread unless called from the thread itself (or no thread
  // was ever started, or it was joined already).
  void Wait();
  bool IsStopping() const { return m_nStop.load() != 0; }

  pthread_t m_hThread;
  std::atomic<int> m_nStop;     // set by EndThread, cleared by BeginThread
  std::atomic<int> m_nWorking;  // 1 from BeginThread until EndThread

 private:
  static void* InvokeThreadEntry(void* object);
  bool m_bJoinable;  // a started thread that nobody has joined yet
};

class UTILITY_API CWorkThread : public CThreadInferface {
 public:
  CWorkThread();
  ~CWorkThread() override;
  void OnStart() override;
  void OnStop() override;
};
