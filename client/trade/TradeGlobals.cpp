/*
 * Registers, by class name, a callback for each of three trade singletons; its body only calls
 * Instance(), which gives access to the shared object.
 */
#include "client/trade/TradeGlobals.h"

#include "client/foundation/GlobalObjects.h"
#include "client/trade/CommHandler.h"
#include "client/trade/SimOrderPath.h"
#include "client/trade/TradeHandler.h"

void InstallTradeGlobalObjects() {
  SetGlobalObjectConstructor("CTradeHandler", [] { CTradeHandler::Instance(); });
  SetGlobalObjectConstructor("CCommHandler", [] { CCommHandler::Instance(); });
  SetGlobalObjectConstructor("COrderHandlerSim", [] { COrderHandlerSim::Instance(); });
}
