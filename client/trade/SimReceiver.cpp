#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Simulator.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/SimOrderPath.h"

namespace {
// How long each take waits for the replayed broadcasts.
constexpr int kTakeWaitMs = 500;
}  // namespace

CBroadcastReciver& CBroadcastReciver::Instance() {
  static CBroadcastReciver receiver;
  return receiver;
}

CBroadcastReciver::~CBroadcastReciver() {
  EndThread();
  Wait();
}

int CBroadcastReciver::Run() {
  while (!IsStopping()) {
    if (!CConfigMgr::Instance().IsSimulationMode()) return 0;  // a normal login: the library delivers the broadcasts
    if (!WaitForStop(kTakeWaitMs)) return 0;
    std::string text;
    CSimBrcProvider::Instance().TakeNext(text, 0);
    if (!text.empty()) CBroadcastHandler::Instance().OnRevPacket(text);
  }
  return 0;
}
