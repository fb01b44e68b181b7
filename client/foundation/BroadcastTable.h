#pragma once
// The fixed table of broadcast commands: which operation of the client's
// broadcast handler handles a command ("ApiName" of the broadcast packet) and
// to which log category the broadcast belongs. Names are matched byte for
// byte, with case; the first matching row wins.
#include <functional>
#include <string>

// The operations of the broadcast handler, one per distinct handler.
enum class BroadcastOp {
  onSpotQuotation,
  onForwardQuotation,
  onDeferQuotation,
  onDeferDeliveryQuotation,
  onSpotOrder,
  onDeferOrder,
  onDeferDeliveryAppOrder,
  onMiddleAppOrder,
  onForwardOrder,
  onSpotOrderCancel,
  onDeferOrderCancel,
  onForwardOrderCancel,
  onDeferDeliveryAppOrderCancel,
  onMiddleAppOrderCancel,
  onSpotMatch,
  onForwardMatch,
  onDeferMatch,
  onDeferDeliveryAppMatch,
  onSpotInstStateUpdate,
  onForwardInstStateUpdate,
  onDeferInstStateUpdate,
  onSysInit,
  onForceLogout,
  onSysStatChange,
  onCustRiskDegreeChange,
  onConState,
  onWindVane,
};

struct BroadcastCmd {
  const char* name;
  BroadcastOp handler;
  int category;
};

extern const BroadcastCmd g_BroadcastCmds[];
extern const int g_BroadcastCmdCount;  // 37

// Category of broadcasts that match no row.
const int kBroadcastUnknownCategory = 8;

// The first row whose name equals `apiName`, or nullptr.
const BroadcastCmd* FindBroadcastCmd(const std::string& apiName);
// The trace-mask bit that enables logging of a category (0 for none).
int BroadcastTraceBit(int category);
// The log text of a broadcast: "广播[%d]%s".
std::string BroadcastLogText(int category, const std::string& packetText);

// One routing step of the handler: looks the command up, logs the broadcast
// through `log` when `traceMask` enables its category (unknown commands under
// category 8 with bit 32), then calls `handle` with the row's operation.
// Returns false when no row matched.
bool RouteBroadcast(const std::string& apiName, const std::string& packetText, long traceMask,
                    const std::function<void(BroadcastOp)>& handle, const std::function<void(const std::string&)>& log);
// The same, with the log's packet text made by `packetText` only when the
// broadcast is logged (a masked copy costs a pass over the whole text).
bool RouteBroadcast(const std::string& apiName, const std::function<std::string()>& packetText, long traceMask,
                    const std::function<void(BroadcastOp)>& handle, const std::function<void(const std::string&)>& log);
