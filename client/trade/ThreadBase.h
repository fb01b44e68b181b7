#pragma once
// The small thread base of the trading client: its body calls the derived
// class's step until the thread is told to stop. Each step waits by itself;
// a stop request lets the current step finish.
#include "utility/ThreadInferface.h"

class CThreadBase : public CThreadInferface {
public:
    CThreadBase() = default;
    ~CThreadBase() override = default;

    virtual int Run()
    {
        while (!IsStopping())
            Step();
        return 0;
    }
    virtual int Stop()
    {
        m_nStop.store(1);
        return 0;
    }
    // One pass of the thread; nothing in the base.
    virtual void Step() {}

    int ThreadEntry() override { return Run(); }
    int End() override { return Stop(); }
    void OnStart() override {}
    void OnStop() override {}

    bool IsStopRequested() const { return IsStopping(); }
};
