#pragma once
// A thread that carries out queued actions: producers on any thread add an
// action and return; the thread takes the whole queue (after an optional
// delay, during which new actions may merge into queued ones) and handles
// the batch outside the queue's lock.
//
// Stop sets the stop flag, wakes the thread and joins it: a thread waiting
// for work or in its delay ends at once and drops what is queued; one busy
// with an action ends when that action returns. Every dropped action is
// handed to `OnDropped` (outside the queue's lock), so what it had claimed
// can be given back.
#include <time.h>

#include <deque>
#include <functional>

#include "utility/ThreadInferface.h"
#include "utility/VeltraMutex.h"

template <class Action>
class CActionQueueThread : public CThreadInferface {
 public:
  // A delay of 0 takes the queue as soon as the thread wakes.
  explicit CActionQueueThread(int delayMs) : m_delayMs(delayMs) {}
  ~CActionQueueThread() override { Stop(); }

  // Milliseconds between the first wake-up and taking the queue; values
  // of 0 or less are ignored.
  void SetDelay(int ms) {
    if (ms > 0) m_delayMs = ms;
  }
  int GetDelay() const { return m_delayMs; }

  // Merges the action into a queued one of the same kind, or appends it
  // and wakes the thread.
  void AddAction(const Action& action) {
    m_cond.Lock();
    bool merged = false;
    for (Action& queued : m_queue) {
      if (queued.kind == action.kind && !MergeAction(queued, action)) {
        merged = true;
        break;
      }
    }
    if (!merged) {
      m_queue.push_back(action);
      m_cond.Signal();
    }
    m_cond.Unlock();
  }

  // Ends the thread and waits for it; what is queued is dropped.
  void Stop() {
    if (IsWorking()) EndThread();
    Wait();
    DropQueue();
  }

  // Replaces the delay's wait (tests hold the thread there); it must
  // return when `stopping` answers true. None: the timed wait.
  void SetDelayWait(std::function<void(const std::function<bool()>& stopping)> wait) { m_delayWait = std::move(wait); }

  std::size_t QueuedCount() {
    m_cond.Lock();
    const std::size_t n = m_queue.size();
    m_cond.Unlock();
    return n;
  }

 protected:
  // False when the new action was merged into the queued one.
  virtual bool MergeAction(Action& queued, const Action& incoming) { return true; }
  virtual void ProcessActions(std::deque<Action>& batch) {}
  // Actions that will never be processed: queued at the stop, or the rest
  // of a batch a stopping `ProcessActions` leaves.
  virtual void OnDropped(std::deque<Action>& dropped) {}

  void DropQueue() {
    std::deque<Action> dropped;
    m_cond.Lock();
    dropped.swap(m_queue);
    m_cond.Unlock();
    if (!dropped.empty()) OnDropped(dropped);
  }

  int ThreadEntry() override {
    while (!IsStopping()) {
      m_cond.Lock();
      while (m_queue.empty() && !IsStopping()) m_cond.Wait();
      if (IsStopping()) {
        m_cond.Unlock();
        DropQueue();
        break;
      }
      m_cond.Unlock();
      WaitDelay();
      // Stopped during the delay: no query runs after the stop.
      if (IsStopping()) {
        DropQueue();
        break;
      }
      std::deque<Action> batch;
      m_cond.Lock();
      batch.swap(m_queue);
      m_cond.Unlock();
      if (!batch.empty()) ProcessActions(batch);
    }
    return 0;
  }
  // Called by EndThread after the stop flag is set: wakes the thread.
  int End() override {
    m_cond.Lock();
    m_cond.SignalAll();
    m_cond.Unlock();
    return 0;
  }
  void OnStart() override {}
  void OnStop() override {}

 private:
  void WaitDelay() {
    const std::function<bool()> stopping = [this] { return IsStopping(); };
    if (!m_delayWait && m_delayMs <= 0) return;
    if (m_delayWait) {
      m_delayWait(stopping);
      return;
    }
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += m_delayMs / 1000;
    deadline.tv_nsec += static_cast<long>(m_delayMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    m_cond.Lock();
    while (!IsStopping() && m_cond.TimeWaitAbs(deadline) == 0) {
    }
    m_cond.Unlock();
  }

  CCondMutex m_cond;
  std::deque<Action> m_queue;
  int m_delayMs;
  std::function<void(const std::function<bool()>&)> m_delayWait;
};
