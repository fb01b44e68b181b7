#pragma once
// The local book of the customer's orders and matches of the trading day,
// mirrored from the order, cancel and match broadcasts, so that the order and
// match lists, the delayed re-queries and the exit check work without asking
// the server. Each book has its own lock and no operation holds both. Every
// change is told to its window group after the lock is released: 1/3028 an
// order added or updated, 3/3030 an order cancelled, 2/3029 a new match, each
// with the address of a copy of the record that the window thread sends.
// Lookups hand out copies.
#include <string>
#include <vector>

#include "client/trade/BroadcastRecords.h"
#include "utility/VeltraMutex.h"

class COrderHandler {
 public:
  static COrderHandler& Instance();
  virtual ~COrderHandler() = default;

  // Merges the order into the book by its local order number.
  virtual void AddOrUpdateOrder(const OrderRecord& order);
  // Merges the order as AddOrUpdateOrder does when ShouldApplyOrderUpdate
  // allows it, deciding and merging under one hold of the lock, so that an
  // order learnt from a query never undoes a broadcast that came meanwhile;
  // false (and nothing told) when the book keeps what it holds.
  bool MergeOrderIfApplies(const OrderRecord& order);
  // Marks the order of the cancel's local order number cancelled ("d").
  virtual void CancelOrder(const OrderCancelRecord& cancel);
  // Appends the match unless its match key is in the book already; whether
  // it was appended.
  virtual bool AddMatch(const MatchRecord& match);
  // Empties the order book, then the match book.
  virtual void Clear();
  // Number 1 answers the book itself; any other number none.
  COrderHandler* QueryInterface(int number);

  // The order of the probe's local order number, copied into it.
  bool FindOrder(OrderRecord& probe) const;
  bool FindOrderByOrderNo(OrderRecord& probe) const;
  bool HasOrder(const std::string& localOrderNo) const;
  bool HasMatch(const std::string& matchNo, const std::string& orderNo) const;
  void CopyMatches(std::vector<MatchRecord>& out) const;
  void CollectMatchesOfOrder(std::vector<MatchRecord>& out, const std::string& orderNo) const;
  // Orders whose status passes the filter: 0 all, 1 working ("o", "p"),
  // 2 ended ("2", "3", "d", "s"), 3 completely matched ("c").
  void CollectOrdersByState(std::vector<OrderRecord>& out, int filter) const;
  // Whether an order broadcast of that status is applied: never to an
  // ended order, and a working or newly accepted order does not fall back.
  bool ShouldApplyOrderUpdate(const std::string& localOrderNo, const std::string& newStatus) const;
  // Whether any deferred order that is neither matched nor cancelled has
  // stop settings for its instrument.
  bool HasOpenStopCandidate() const;

 private:
  // Under the order lock.
  OrderRecord* FindLocked(const std::string& localOrderNo);
  void MergeLocked(const OrderRecord& order);
  static bool UpdateApplies(const std::string& storedStatus, const std::string& newStatus);

  mutable CVeltraMutex m_orderLock;
  std::vector<OrderRecord> m_orders;
  mutable CVeltraMutex m_matchLock;
  std::vector<MatchRecord> m_matches;
};
