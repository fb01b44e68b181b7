/*
 * Maps broadcast names to handler codes and categories, and routes each packet by that table.
 * RouteBroadcast looks the name up, logs the packet if the trace mask selects its category, and
 * then passes the handler code to the callback. The table is constant, so lookups share no
 * changing state.
 */
#include "BroadcastTable.h"

#include <cstring>

using B = BroadcastOp;

// Several names may share one handler, as the request, return and response forms of an order do.
// Names should be unique, because the lookup stops at the first match.
const BroadcastCmd g_BroadcastCmds[] = {
    {"onRecvSpotQuotation", B::onSpotQuotation, 0},
    {"onRecvForwardQuotation", B::onForwardQuotation, 0},
    {"onRecvDeferQuotation", B::onDeferQuotation, 0},
    {"onRecvDeferDeliveryQuotation", B::onDeferDeliveryQuotation, 0},
    {"ReqSpotOrder", B::onSpotOrder, 3},
    {"onRecvRtnSpotOrder", B::onSpotOrder, 3},
    {"onRecvRspSpotOrder", B::onSpotOrder, 3},
    {"ReqDeferOrder", B::onDeferOrder, 3},
    {"onRecvRtnDeferOrder", B::onDeferOrder, 3},
    {"onRecvRspDeferOrder", B::onDeferOrder, 3},
    {"ReqDeferDeliveryAppOrder", B::onDeferDeliveryAppOrder, 3},
    {"onRecvRtnDeferDeliveryAppOrder", B::onDeferDeliveryAppOrder, 3},
    {"onRecvRspDeferDeliveryAppOrder", B::onDeferDeliveryAppOrder, 3},
    {"ReqMiddleAppOrder", B::onMiddleAppOrder, 3},
    {"onRecvRtnMiddleAppOrder", B::onMiddleAppOrder, 3},
    {"onRecvRspMiddleAppOrder", B::onMiddleAppOrder, 3},
    {"ReqForwardOrder", B::onForwardOrder, 3},
    {"onRecvRspForwardOrder", B::onForwardOrder, 3},
    {"onRecvRtnForwardOrder", B::onForwardOrder, 3},
    {"onRecvRtnSpotOrderCancel", B::onSpotOrderCancel, 5},
    {"onRecvRtnDeferOrderCancel", B::onDeferOrderCancel, 5},
    {"onRecvRtnForwardOrderCancel", B::onForwardOrderCancel, 5},
    {"onRecvRtnDeferDeliveryAppOrderCancel", B::onDeferDeliveryAppOrderCancel, 5},
    {"onRecvRtnMiddleAppOrderCancel", B::onMiddleAppOrderCancel, 5},
    {"onRecvRtnSpotMatch", B::onSpotMatch, 4},
    {"onRecvRtnForwardMatch", B::onForwardMatch, 4},
    {"onRecvRtnDeferMatch", B::onDeferMatch, 4},
    {"onRecvRtnDeferDeliveryAppMatch", B::onDeferDeliveryAppMatch, 4},
    {"onRecvRtnSpotInstStateUpdate", B::onSpotInstStateUpdate, 1},
    {"onRecvRtnForwardInstStateUpdate", B::onForwardInstStateUpdate, 1},
    {"onRecvRtnDeferInstStateUpdate", B::onDeferInstStateUpdate, 1},
    {"onSysInit", B::onSysInit, 7},
    {"onForceLogout", B::onForceLogout, 7},
    {"onSysStatChange", B::onSysStatChange, 7},
    {"onCustRiskDegreeChange", B::onCustRiskDegreeChange, 7},
    {"ConState", B::onConState, 7},
    {"onWindVane", B::onWindVane, 2},
};

const int g_BroadcastCmdCount = static_cast<int>(sizeof(g_BroadcastCmds) / sizeof(g_BroadcastCmds[0]));
// Adding or removing a row requires changing this number too, or the build stops.
static_assert(sizeof(g_BroadcastCmds) / sizeof(g_BroadcastCmds[0]) == 37, "37 broadcast commands");

// The match is exact and case-sensitive. The result points into the constant table and must not be
// freed.
const BroadcastCmd* FindBroadcastCmd(const std::string& apiName) {
  for (int i = 0; i < g_BroadcastCmdCount; ++i)
    if (apiName == g_BroadcastCmds[i].name) return &g_BroadcastCmds[i];
  return nullptr;
}

// Groups categories under mask bits: a mask of 2 selects orders, matches and cancels (3, 4, 5),
// and 10 adds categories 1 and 7. An unlisted category gives 0 and is not logged.
int BroadcastTraceBit(int category) {
  switch (category) {
    case 0:
    case 2:
      return 4;
    case 3:
    case 4:
    case 5:
      return 2;
    case 1:
    case 7:
      return 8;
    case 6:
      return 16;
    case kBroadcastUnknownCategory:
      return 32;
    default:
      return 0;
  }
}

std::string BroadcastLogText(int category, const std::string& packetText) {
  return "广播[" + std::to_string(category) + "]" + packetText;
}

bool RouteBroadcast(const std::string& apiName, const std::string& packetText, long traceMask,
                    const std::function<void(BroadcastOp)>& handle,
                    const std::function<void(const std::string&)>& log) {
  // Wraps the ready text for the other overload. Capturing by reference is enough because the
  // callable is used only during this call.
  return RouteBroadcast(
      apiName, [&packetText] { return packetText; }, traceMask, handle, log);
}

bool RouteBroadcast(const std::string& apiName, const std::function<std::string()>& packetText, long traceMask,
                    const std::function<void(BroadcastOp)>& handle,
                    const std::function<void(const std::string&)>& log) {
  const BroadcastCmd* row = FindBroadcastCmd(apiName);
  int category = row ? row->category : kBroadcastUnknownCategory;
  // packetText runs only when the bit is set and a log exists, so costly text is not built
  // needlessly. Unknown names are logged here before the return below.
  if ((traceMask & BroadcastTraceBit(category)) && log) log(BroadcastLogText(category, packetText()));
  if (!row) return false;
  // True means the name was known, even if no handler callback was given.
  if (handle) handle(row->handler);
  return true;
}
