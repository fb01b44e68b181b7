#pragma once
// The delayed re-query thread: order, cancellation and match events queue a
// request for the customer's funds, storages and positions; the thread waits
// a fixed delay after the first one, merges what arrived meanwhile, and then
// sends one user-information query (1020) per merged request.
//
// Producers (the broadcast thread, the main thread) only take the queue's
// lock; the queries run on this thread without it. Stop sets the stop flag
// under the lock, wakes the thread and joins it: a thread waiting for work or
// in its delay ends at once and drops what is queued; one in a query ends
// when the query returns (bounded by the query's timeout).
#include <deque>
#include <functional>

#include "client/business/TradeRecords.h"
#include "client/trade/ActionPara.h"
#include "utility/ThreadInferface.h"
#include "utility/VeltraMutex.h"

template <class Action>
class CDelayReqBase : public CThreadInferface {
public:
    static constexpr int kInitialDelayMs = 500;

    CDelayReqBase() = default;
    ~CDelayReqBase() override { Stop(); }

    // Milliseconds between the first wake-up and taking the queue; values
    // of 0 or less are ignored.
    void SetDelay(int ms)
    {
        if (ms > 0)
            m_delayMs = ms;
    }
    int GetDelay() const { return m_delayMs; }

    // Merges the action into a queued one of the same kind, or appends it
    // and wakes the thread.
    void AddAction(const Action& action)
    {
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
    void Stop()
    {
        if (IsWorking())
            EndThread();
        Wait();
        m_cond.Lock();
        m_queue.clear();
        m_cond.Unlock();
    }

    // Replaces the delay's wait (tests hold the thread there); it must
    // return when `stopping` answers true. None: the timed wait.
    void SetDelayWait(std::function<void(const std::function<bool()>& stopping)> wait) { m_delayWait = std::move(wait); }

    std::size_t QueuedCount()
    {
        m_cond.Lock();
        const std::size_t n = m_queue.size();
        m_cond.Unlock();
        return n;
    }

protected:
    // False when the new action was merged into the queued one.
    virtual bool MergeAction(Action& queued, const Action& incoming) { return true; }
    virtual void ProcessActions(std::deque<Action>& batch) {}

    int ThreadEntry() override
    {
        while (!IsStopping()) {
            m_cond.Lock();
            while (m_queue.empty() && !IsStopping())
                m_cond.Wait();
            if (IsStopping()) {
                m_queue.clear();
                m_cond.Unlock();
                break;
            }
            m_cond.Unlock();
            WaitDelay();
            std::deque<Action> batch;
            m_cond.Lock();
            // Stopped during the delay: no query runs after the stop.
            if (IsStopping())
                m_queue.clear();
            batch.swap(m_queue);
            m_cond.Unlock();
            if (!batch.empty())
                ProcessActions(batch);
        }
        return 0;
    }
    // Called by EndThread after the stop flag is set: wakes the thread.
    int End() override
    {
        m_cond.Lock();
        m_cond.SignalAll();
        m_cond.Unlock();
        return 0;
    }
    void OnStart() override {}
    void OnStop() override {}

private:
    void WaitDelay()
    {
        const std::function<bool()> stopping = [this] { return IsStopping(); };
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
    int m_delayMs = kInitialDelayMs;
    std::function<void(const std::function<bool()>&)> m_delayWait;
};

class CDelayReqHandler : public CDelayReqBase<ActionPara> {
public:
    // The kind of the re-query actions.
    static constexpr int kQueryKind = 1;
    static constexpr int kMinDelayMs = 700;

    static CDelayReqHandler& Instance();
    CDelayReqHandler() = default;
    // Ends the thread before the handler's own part is gone.
    ~CDelayReqHandler() override { Stop(); }

    // False for a negative delay; otherwise starts the thread with the
    // delay, raised to 700 ms when lower.
    bool Start(int delayMs);
    // Funds, deferred and forward positions, storages and the customer.
    void RequestAllQueries();
    // The parts an order or a match of the trade type touched; nothing for
    // an order without a trade kind.
    void RequestAfterOrder(const TradeType& tradeType);
    void RequestAfterMatch(const TradeType& tradeType) { RequestAfterOrder(tradeType); }

protected:
    bool MergeAction(ActionPara& queued, const ActionPara& incoming) override;
    void ProcessActions(std::deque<ActionPara>& batch) override;
};
