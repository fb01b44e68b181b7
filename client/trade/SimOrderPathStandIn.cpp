// Stand-in for the simulated order path until the trade handling's
// simulation threads are built. Nothing in the client places orders into
// the path yet, so its pass has no order to advance: it sets up its serial
// generators as the simulator asks and each pass only pauses.
#include <chrono>
#include <thread>

#include "client/foundation/Simulator.h"
#include "client/trade/SimOrderPath.h"

COrderHandlerSim& COrderHandlerSim::Instance()
{
    static COrderHandlerSim path;
    return path;
}

COrderHandlerSim::~COrderHandlerSim()
{
    EndThread();
    Wait();
}

void COrderHandlerSim::InitSerials()
{
    static const char* const starts[3] = {"10000", "20000", "30000"};
    for (int i = 0; i < 3; ++i)
        m_serials[i].Init(8, 10, starts[i]);
}

std::string COrderHandlerSim::NextSerial(int which)
{
    return which >= 0 && which < 3 ? m_serials[which].Next() : std::string();
}

void COrderHandlerSim::Step()
{
    const int pause = m_pauseMs >= 0 ? m_pauseMs : CSimulator::GetTickInterval();
    for (int slept = 0; slept < pause && !IsStopRequested(); slept += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, pause - slept)));
}
