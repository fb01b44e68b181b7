#pragma once
// The delayed re-query thread: order, cancellation and match events queue a
// request for the customer's funds, storages and positions; the thread waits
// a fixed delay after the first one, merges what arrived meanwhile, and then
// sends one user-information query (1020) per merged request.
//
// Producers (the broadcast thread, the main thread) only take the queue's
// lock; the queries run on this thread without it. Stop sets the stop flag
// under the lock, wakes the thread and joins it: a thread waiting for work or
// in its delay ends at once and drops what is queued; one in a query ends
// when the query returns (bounded by the query's timeout).
#include "client/trade/TradeRecords.h"
#include "client/trade/BroadcastRecords.h"
#include "client/foundation/ActionPara.h"
#include "client/trade/ActionQueueThread.h"

// The delay thread's base: a queue thread that waits 500 ms (until set
// otherwise) between the first wake-up and taking the queue.
template <class Action>
class CDelayReqBase : public CActionQueueThread<Action> {
 public:
  static constexpr int kInitialDelayMs = 500;
  CDelayReqBase() : CActionQueueThread<Action>(kInitialDelayMs) {}
};

class CDelayReqHandler : public CDelayReqBase<ActionPara> {
 public:
  // The kind of the re-query actions.
  static constexpr int kQueryKind = 1;
  static constexpr int kMinDelayMs = 700;

  static CDelayReqHandler& Instance();
  CDelayReqHandler() = default;
  // Ends the thread before the handler's own part is gone.
  ~CDelayReqHandler() override { Stop(); }

  // False for a negative delay; otherwise starts the thread with the
  // delay, raised to 700 ms when lower.
  bool Start(int delayMs);
  // Funds, deferred and forward positions, storages and the customer.
  void RequestAllQueries();
  // The parts an order or a match of the trade type touched; nothing for
  // an order without a trade kind.
  void RequestAfterOrder(const TradeType& tradeType);
  void RequestAfterMatch(const TradeType& tradeType) { RequestAfterOrder(tradeType); }
  // The parts the cancelled order touched, when the order book holds the
  // order of the notice's order number; nothing otherwise.
  void RequestAfterCancel(const OrderCancelRecord& cancel);

 protected:
  bool MergeAction(ActionPara& queued, const ActionPara& incoming) override;
  void ProcessActions(std::deque<ActionPara>& batch) override;
};
