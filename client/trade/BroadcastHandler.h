#pragma once
// The receiver of every broadcast of the trading servers: quotes, instrument
// states, order, cancellation and match notices, risk and system notices,
// position statistics and the state of the broadcast connection. The trading
// library hands each text to the one registered receiver; it reads the
// command name ("ApiName"), finds it in a fixed table and runs that row's
// handler, which decodes the record, hands it to the caches and managers,
// asks the delayed re-query thread to refresh funds and positions, and tells
// the windows through the notification registry (records go to the window
// thread as copies; this thread never sends to a window).
//
// The receiver also keeps the local order numbers of the orders this client
// sent since login, by which a match is known as one of its own.
#include <atomic>
#include <functional>
#include <shared_mutex>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "client/foundation/BroadcastTable.h"
#include "client/messages/TradePacket.h"
#include "client/trade/BroadcastRecords.h"
#include "tradeapi/TraderApi.h"
#include "utility/VeltraMutex.h"

struct SimBroadcast;

class CBroadcastHandler : public CNexloBroadcast {
 public:
  // Notification groups and messages of the broadcasts handled here.
  static constexpr int kSysStateGroup = 30;
  static constexpr UINT kSysStateMsg = 3067;
  static constexpr int kSysInitGroup = 32;
  static constexpr UINT kSysInitMsg = 3070;
  static constexpr int kForceLogoutGroup = 33;
  static constexpr UINT kForceLogoutMsg = 3071;
  static constexpr int kRiskDegreeGroup = 60;
  static constexpr UINT kRiskDegreeMsg = 3152;
  static constexpr int kPosiStatGroup = 62;
  static constexpr UINT kPosiStatMsg = 3157;

  static CBroadcastHandler& Instance();

  // Makes this object the library's receiver and opens it.
  void Regist();
  // Takes broadcasts again after a Close.
  void Open() { m_closed.store(false); }
  // Takes no more broadcasts: waits for the one being handled (bounded) and
  // drops every later one. The library's link lives until the process ends
  // and keeps delivering while the program's caches are torn down at exit.
  void Close();
  bool IsClosed() const { return m_closed.load(); }

  // One broadcast text as the library received it.
  void OnRevPacket(const std::string packet) override;
  // Runs the handler of a command row on a decoded packet.
  void Dispatch(BroadcastOp op, const CBroadcastPacket& packet);
  // A broadcast the simulated order path built (the simulator's sink).
  void DispatchSimulated(const SimBroadcast& broadcast);

  // The local order numbers of this login's orders. A match of a number
  // that came before the number was added (its broadcast overtook the
  // order's answer) is followed up, stop orders and tip, when it is added:
  // each match once, whichever comes first.
  void AddLocalOrderNo(const std::string& localOrderNo);
  bool HasLocalOrderNo(const std::string& localOrderNo, bool erase = false);

  // The handlers of the command table (the simulator calls the order,
  // cancellation and match handlers directly).
  void onQuotation(const CBroadcastPacket& packet);
  void onDeferDeliveryQuotation(const CBroadcastPacket& packet);
  void onInstStateUpdate(const CBroadcastPacket& packet);
  void onSpotOrder(const CBroadcastPacket& packet);
  void onForwardOrder(const CBroadcastPacket& packet);
  void onDeferOrder(const CBroadcastPacket& packet);
  void onDeferDeliveryAppOrder(const CBroadcastPacket& packet);
  void onMiddleAppOrder(const CBroadcastPacket& packet);
  void onSpotOrderCancel(const CBroadcastPacket& packet);
  void onForwardOrderCancel(const CBroadcastPacket& packet);
  void onDeferOrderCancel(const CBroadcastPacket& packet);
  void onDeferDeliveryAppOrderCancel(const CBroadcastPacket& packet);
  void onMiddleAppOrderCancel(const CBroadcastPacket& packet);
  void onSpotMatch(const CBroadcastPacket& packet);
  void onForwardMatch(const CBroadcastPacket& packet);
  void onDeferMatch(const CBroadcastPacket& packet);
  void onDeferDeliveryAppMatch(const CBroadcastPacket& packet);
  void onSysInit(const CBroadcastPacket& packet);
  void onForceLogout(const CBroadcastPacket& packet);
  void onSysStatChange(const CBroadcastPacket& packet);
  void onCustRiskDegreeChange(const CBroadcastPacket& packet);
  void onConState(const CBroadcastPacket& packet);
  void onWindVane(const CBroadcastPacket& packet);

  void ShowMatchTip(const MatchRecord& match);
  void ShowOrderErrorTip(const OrderRecord& order);

  // The first instrument-state broadcast of the process waits this long
  // (tests set 0).
  void SetFirstStatePause(int ms) { m_firstStatePauseMs = ms; }

  // The receiver of the broadcasts the command table does not know (the
  // fixing market's, which the fixing-price layer files); none by default.
  // It runs on the broadcast thread with the command name and the packet.
  using OtherReceiver = std::function<void(const std::string& apiName, const CBroadcastPacket& packet)>;
  static void SetOtherReceiver(OtherReceiver receiver);
  // The trade kind of the orders and matches of an instrument that come as
  // spot notices: the exchange tells the quote-driven market's orders as
  // spot ones, and the layer that knows that market's instruments gives
  // them its kind. Spot (1) for every instrument when none is set; it runs
  // on the broadcast thread.
  using SpotKindOf = std::function<int(const std::string& instId)>;
  static void SetSpotKindOf(SpotKindOf kindOf);

 private:
  void HandleOrder(const CBroadcastPacket& packet, int tradeKind);
  void HandleCancel(const CBroadcastPacket& packet, int tradeKind);
  // `useHistory`: whether a match already tipped today is not tipped again.
  void HandleMatch(const CBroadcastPacket& packet, int tradeKind, bool useHistory, bool opensStops);
  // What a match of this login's own order brings besides the book.
  struct MatchFollowUp {
    MatchRecord match;
    bool useHistory = false;
    bool opensStops = false;
  };
  // True when the match's order is this login's; otherwise the match waits
  // for its number to be added.
  bool ClaimFollowUp(const MatchFollowUp& followUp);
  void FollowUp(const MatchFollowUp& followUp);

  CVeltraMutex m_orderNoLock;  // the numbers and the matches waiting for theirs
  std::vector<std::string> m_localOrderNos;
  std::multimap<std::string, MatchFollowUp> m_waitingMatches;
  std::atomic<int> m_stateEntered{0};
  // Held shared while a broadcast is handled, exclusively by Close.
  std::shared_timed_mutex m_handling;
  std::atomic<bool> m_closed{false};
  int m_firstStatePauseMs = 300;
};
