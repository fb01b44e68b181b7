/*
 * Keeps orders and matches in two vectors, each behind its own lock. Orders are merged by local
 * order number: the first record is appended whole, later ones change a few of its fields, and
 * UpdateApplies rules on status changes for the callers that ask. Matches are only appended, once
 * per match key. Adding, merging and cancelling change the data inside a guarded block and notify
 * after it, so no notice goes out with a lock held. Lookups scan from the oldest entry and the
 * first hit wins.
 */
#include "client/business/OrderHandler.h"

#include "client/business/CodeTexts.h"
#include "client/trade/HisMatchNo.h"
#include "client/business/StopPLMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
constexpr int kOrderGroup = 1;
constexpr UINT kOrderChangedMsg = 3028;
constexpr int kMatchGroup = 2;
constexpr UINT kNewMatchMsg = 3029;
constexpr int kCancelGroup = 3;
constexpr UINT kOrderCancelledMsg = 3030;
constexpr int kBookInterface = 1;
// An answer message of this length or shorter is not taken over.
constexpr size_t kShortMessage = 3;
constexpr int kDeferredMarket = 1;

// Status codes after which UpdateApplies lets no further change through.
bool IsEnded(const std::string& status) { return status == "c" || status == "2" || status == "d" || status == "s"; }
}  // namespace

COrderHandler& COrderHandler::Instance() {
  static COrderHandler handler;
  return handler;
}

// Merges without asking UpdateApplies, so the incoming status replaces the stored one whatever it
// was. The notice carries the record as passed in, not the merged one.
void COrderHandler::AddOrUpdateOrder(const OrderRecord& order) {
  {
    CVeltraGuard guard(m_orderLock);
    MergeLocked(order);
  }
  CMsgNotifyMgr::Instance().NotifyCopy(kOrderGroup, kOrderChangedMsg, order, 0);
}

bool COrderHandler::MergeOrderIfApplies(const OrderRecord& order) {
  {
    CVeltraGuard guard(m_orderLock);
    const OrderRecord* stored = FindLocked(order.localOrderNo);
    // An order the book does not hold yet is merged without a status check.
    if (stored && !UpdateApplies(stored->status, order.status)) return false;
    MergeLocked(order);
  }
  CMsgNotifyMgr::Instance().NotifyCopy(kOrderGroup, kOrderChangedMsg, order, 0);
  return true;
}

// The pointer is good only while the caller holds the order lock and adds nothing, since push_back
// may move the entries.
OrderRecord* COrderHandler::FindLocked(const std::string& localOrderNo) {
  for (OrderRecord& entry : m_orders)
    if (entry.localOrderNo == localOrderNo) return &entry;
  return nullptr;
}

// For a known order only the status, order number, remaining amount, time and message can change;
// its other fields stay as first stored.
void COrderHandler::MergeLocked(const OrderRecord& order) {
  OrderRecord* stored = FindLocked(order.localOrderNo);
  if (!stored) {
    m_orders.push_back(order);
    return;
  }
  stored->status = order.status;
  // An order number once learnt is not wiped by a record that lacks one.
  if (!order.orderNo.empty()) stored->orderNo = order.orderNo;
  // A broadcast with a larger remaining amount never raises it again.
  if (stored->remainAmount >= order.remainAmount) {
    // With 5 remaining, an update saying 3 stores 3 and its time; one saying 7 leaves both alone,
    // though its status was already taken above.
    stored->remainAmount = order.remainAmount;
    stored->applyTime = order.applyTime;
  }
  if (order.rspMsg.size() > kShortMessage) stored->rspMsg = order.rspMsg;
}

// Ended orders accept nothing. From "p" or "o" a return to "1" or "o" is refused, so "p" to "o" is
// dropped while "o" to "p" and "p" to "c" apply. From "1" only a repeated "1" is refused.
bool COrderHandler::UpdateApplies(const std::string& storedStatus, const std::string& newStatus) {
  if (IsEnded(storedStatus)) return false;
  if (storedStatus == "p" || storedStatus == "o") return newStatus != "1" && newStatus != "o";
  if (storedStatus == "1") return newStatus != "1";
  return true;
}

void COrderHandler::CancelOrder(const OrderCancelRecord& cancel) {
  bool found = false;
  {
    CVeltraGuard guard(m_orderLock);
    for (OrderRecord& entry : m_orders)
      if (entry.localOrderNo == cancel.localOrderNo) {
        entry.status = "d";
        entry.rspMsg = cancel.rspMsg;
        found = true;
        break;
      }
  }
  // A cancel for an order the book does not hold changes nothing and is not announced.
  if (found) CMsgNotifyMgr::Instance().NotifyCopy(kCancelGroup, kOrderCancelledMsg, cancel, 0);
}

bool COrderHandler::AddMatch(const MatchRecord& match) {
  const std::string key = CHisMatchNo::MatchKey(match);
  bool added = true;
  {
    // The scan and the append share one guard, so two threads bringing the same match cannot both
    // add it.
    CVeltraGuard guard(m_matchLock);
    for (const MatchRecord& entry : m_matches)
      if (CHisMatchNo::MatchKey(entry) == key) {
        added = false;
        break;
      }
    if (added) {
      m_matches.push_back(match);
      m_matches.back().matchKey = key;
    }
  }
  if (added) CMsgNotifyMgr::Instance().NotifyCopy(kMatchGroup, kNewMatchMsg, match, 0);
  return added;
}

void COrderHandler::Clear() {
  {
    // The inner block frees the order lock before the match lock is taken; holding both would
    // impose a lock order on all other users of the two.
    CVeltraGuard guard(m_orderLock);
    m_orders.clear();
  }
  CVeltraGuard guard(m_matchLock);
  m_matches.clear();
}

COrderHandler* COrderHandler::QueryInterface(int number) { return number == kBookInterface ? this : nullptr; }

// Reads only the probe's local order number; a hit overwrites the whole probe, a miss leaves it as
// it was.
bool COrderHandler::FindOrder(OrderRecord& probe) const {
  CVeltraGuard guard(m_orderLock);
  for (const OrderRecord& entry : m_orders)
    if (entry.localOrderNo == probe.localOrderNo) {
      probe = entry;
      return true;
    }
  return false;
}

bool COrderHandler::FindOrderByOrderNo(OrderRecord& probe) const {
  CVeltraGuard guard(m_orderLock);
  for (const OrderRecord& entry : m_orders)
    if (entry.orderNo == probe.orderNo) {
      probe = entry;
      return true;
    }
  return false;
}

bool COrderHandler::HasOrder(const std::string& localOrderNo) const {
  OrderRecord probe;
  probe.localOrderNo = localOrderNo;
  return FindOrder(probe);
}

bool COrderHandler::HasMatch(const std::string& matchNo, const std::string& orderNo) const {
  // Must be joined the way CHisMatchNo::MatchKey joins it, or no stored match would be found.
  const std::string key = matchNo + orderNo;
  CVeltraGuard guard(m_matchLock);
  for (const MatchRecord& entry : m_matches)
    if (CHisMatchNo::MatchKey(entry) == key) return true;
  return false;
}

void COrderHandler::CopyMatches(std::vector<MatchRecord>& out) const {
  CVeltraGuard guard(m_matchLock);
  out = m_matches;
}

// Appends to what out already holds, unlike CopyMatches, which replaces it.
void COrderHandler::CollectMatchesOfOrder(std::vector<MatchRecord>& out, const std::string& orderNo) const {
  CVeltraGuard guard(m_matchLock);
  for (const MatchRecord& entry : m_matches)
    if (entry.orderNo == orderNo) out.push_back(entry);
}

void COrderHandler::CollectOrdersByState(std::vector<OrderRecord>& out, int filter) const {
  CVeltraGuard guard(m_orderLock);
  for (const OrderRecord& entry : m_orders)
    if (MatchOrderStateFilter(entry.status, filter)) out.push_back(entry);
}

// An unknown order passes. The lock is released on return, so the answer may be outdated when the
// caller acts on it; MergeOrderIfApplies closes that gap.
bool COrderHandler::ShouldApplyOrderUpdate(const std::string& localOrderNo, const std::string& newStatus) const {
  OrderRecord stored;
  stored.localOrderNo = localOrderNo;
  return !FindOrder(stored) || UpdateApplies(stored.status, newStatus);
}

bool COrderHandler::HasOpenStopCandidate() const {
  // The keys are copied out first so that the stop manager is asked without the order lock held.
  std::vector<InstKey> candidates;
  {
    CVeltraGuard guard(m_orderLock);
    for (const OrderRecord& entry : m_orders)
      if (entry.tradeType.GetMarketIndex() == kDeferredMarket && entry.status != "c" && entry.status != "d")
        candidates.push_back(entry.key);
  }
  for (const InstKey& key : candidates)
    if (CStopPLMgr::Instance().FindInstSetting(key)) return true;
  return false;
}
