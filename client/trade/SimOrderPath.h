#pragma once
// The simulated exchange of the offline mode. Orders accepted by the
// simulator join the order path, whose thread steps each of them once a
// pass: sent to the second-level system, to the first-level system, then
// matched (amount 31 fails, amount 32 stays entered; an order marked "d" is
// cancelled). Each step becomes an order, cancellation or match notice for
// the broadcast handler, emitted after the path's lock is released. Three
// serial generators give local order, order and match numbers.
//
// CBroadcastReciver feeds the broadcast texts the simulator replays into
// the broadcast handler, as the trading library would; outside the offline
// mode it ends at once.
#include <mutex>
#include <string>
#include <vector>

#include "client/foundation/SeqNumHander.h"
#include "client/foundation/Simulator.h"
#include "client/foundation/ThreadBase.h"
#include "client/messages/Records.h"
#include "client/trade/BroadcastRecords.h"

class COrderHandlerSim : public CThreadBase {
 public:
  // The amounts that make a simulated order fail, and stay entered.
  static constexpr int kFailingAmount = 31;
  static constexpr int kStallingAmount = 32;

  static COrderHandlerSim& Instance();
  COrderHandlerSim() = default;
  ~COrderHandlerSim() override;

  // Width 8, radix 10, starts "10000", "20000" and "30000".
  void InitSerials();
  // The next number of generator 0, 1 or 2; empty for any other.
  std::string NextSerial(int which);
  // An order the simulator accepted joins the path with an empty status.
  void AddOrder(const OrderRecord& order);
  // Marks the order of the local order number for cancelling; false when
  // the path does not hold it.
  bool RequestCancel(const std::string& localOrderNo);
  std::size_t OrderCount();
  // One pass over the simulated orders, then a pause of the simulator's
  // tick interval.
  void Step() override;
  // One pass without the pause.
  void StepOrders();
  // The pause between passes (the simulator's tick interval normally).
  void SetPause(int ms) { m_pauseMs = ms; }
  void Clear();

 private:
  std::mutex m_lock;
  std::vector<OrderRecord> m_orders;
  CSeqNumHander m_serials[3];
  int m_pauseMs = -1;
};

class CBroadcastReciver : public CThreadBase {
 public:
  static CBroadcastReciver& Instance();
  ~CBroadcastReciver() override;
  int Run() override;
};

// Installs the order path's start (fresh serial generators, then its thread)
// and end in the simulator, and starts the offline mode: the replay and the
// order path.
void InstallSimOrderPath();
void StartSimulation();

// The simulator's order and match notices from the order and match records
// of the path.
SimOrder SimOrderOf(const OrderRecord& r);
SimMatch SimMatchOf(const MatchRecord& r);
void NotifySimOrder(const OrderRecord& o, const RspHeader& rsp);
void NotifySimCancel(const OrderRecord& o);
void NotifySimMatch(const MatchRecord& m);
