/*
 * Keeps a fixed, ordered table of the program's global objects and constructs them in that order.
 * A slot without a constructor is skipped until SetGlobalObjectConstructor supplies one by name,
 * so such calls have to come before ConstructGlobalObjects. The table is one static array that all
 * three functions work on.
 */
#include "client/foundation/GlobalObjects.h"

#include <cstring>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/Simulator.h"
#include "client/foundation/TipsStore.h"

namespace {

// The broadcast command table and the simulator are constant data and a
// class without fields: there is nothing to construct, their slot only
// marks their place.
void Nothing() {}

// The order of the rows is the order of construction, so moving a row changes what exists when a
// later constructor runs. Names are lookup keys and must stay unique, as the search stops at the
// first match. For CGDIMgr only the object is made here; its resources still need Init.
GlobalObjectSlot g_slots[] = {
    {1, "CCorvaneApp", nullptr},
    {2, "CDragDashWnd", nullptr},
    {3, "CDragMgr", nullptr},
    {4, "BCMenu shared data", nullptr},
    {5, "tip-combo shared data", nullptr},
    {6, "CWndProcDataMgr", nullptr},
    {7, "CMsgNotifyMgr", [] { CMsgNotifyMgr::Instance(); }},
    {8, "CGDIMgr", [] { CGDIMgr::Instance(); }},
    {9, "CLanguageMgr", [] { CLanguageMgr::Instance(); }},
    {10, "CConfigMgr", [] { CConfigMgr::Instance(); }},
    // The shortcut-key manager also stamps the last-hotkey time (slot 12)
    // with the tick count when it is constructed.
    {11, "CHotKeyMgr", [] { CHotKeyMgr::Instance(); }},
    {12, "last-hotkey time", nullptr},
    {13, "CSystemParamMgr", nullptr},
    {14, "CPriceWarningMgr", nullptr},
    {15, "broadcast command table", &Nothing},
    {16, "CBroadcastHandler", nullptr},
    {17, "CBroadcastReciver", nullptr},
    {18, "CCodeTableMgr", nullptr},
    {19, "CCustPosiCache", nullptr},
    {20, "CDelayReqHandler", nullptr},
    {21, "CSGEFareMgr", nullptr},
    {22, "CAppContext", [] { CAppContext::Instance(); }},
    {23, "CInstMgr", nullptr},
    {24, "CInstListMgr", nullptr},
    {25, "COrderHandler", nullptr},
    {26, "COrderHandlerSim", nullptr},
    {27, "CPreOrderMgr", nullptr},
    {28, "CQuoteCache", nullptr},
    {29, "CStopPLMgr", nullptr},
    {30, "CTipsStore", [] { CTipsStore::Instance(); }},
    {31, "CTradeHandler", nullptr},
    {32, "substitute-variety list", nullptr},
    {33, "CWorkThreadHandler", nullptr},
    {34, "CMyLog", [] { CMyLog::Instance(); }},
    {35, "open-account data", nullptr},
    {36, "CRYJDReport", nullptr},
    {37, "CTakeGoodsReport", nullptr},
    {38, "CSimBrcProvider", [] { CSimBrcProvider::Instance(); }},
    {39, "CSimulator", &Nothing},
    {40, "CCommHandler", nullptr},
    {41, "CConnectStateMgr", [] { CConnectStateMgr::Instance(); }},
};
const int kSlotCount = sizeof(g_slots) / sizeof(g_slots[0]);

}  // namespace

// Hands out the live table, not a copy: a constructor installed later shows through the same
// pointer. `count` may be null.
const GlobalObjectSlot* GlobalObjectSlots(int* count) {
  if (count) *count = kSlotCount;
  return g_slots;
}

// Replaces whatever the slot held, built-in constructors included; null makes the slot skipped
// again. The name must match exactly, case included, and must not be null. An unknown name changes
// nothing and gives false.
bool SetGlobalObjectConstructor(const char* name, void (*construct)()) {
  for (GlobalObjectSlot& s : g_slots)
    if (std::strcmp(s.name, name) == 0) {
      s.construct = construct;
      return true;
    }
  return false;
}

std::vector<std::string> ConstructGlobalObjects() {
  std::vector<std::string> done;
  for (const GlobalObjectSlot& s : g_slots)
    if (s.construct) {
      s.construct();
      // Recorded after the constructor returns, so the list follows table order. Slots with the
      // empty function are listed too, while those without a constructor are absent.
      done.push_back(s.name);
    }
  return done;
}
