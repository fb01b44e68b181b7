#pragma once
// The simulated order path of the offline mode: a thread that plays the
// exchange for simulated orders, with three serial generators (the third
// gives match numbers).
#include <string>

#include "client/foundation/SeqNumHander.h"
#include "client/trade/ThreadBase.h"

class COrderHandlerSim : public CThreadBase {
public:
    static COrderHandlerSim& Instance();
    COrderHandlerSim() = default;
    ~COrderHandlerSim() override;

    // Width 8, radix 10, starts "10000", "20000" and "30000".
    void InitSerials();
    // The next number of generator 0, 1 or 2; empty for any other.
    std::string NextSerial(int which);
    // One pass over the simulated orders, then a pause of the simulator's
    // tick interval.
    void Step() override;
    // The pause between passes (the simulator's tick interval normally).
    void SetPause(int ms) { m_pauseMs = ms; }

private:
    CSeqNumHander m_serials[3];
    int m_pauseMs = -1;
};
