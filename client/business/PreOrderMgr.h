#pragma once
// The customer's local pre-orders: orders the client keeps and sends later,
// when a price condition is met on a quote, when the instrument's trading
// state allows them, at a local time, or by hand. The store hands out copies
// under one recursive lock, posts every change to window group 56 (3142),
// keeps unsent records across a restart in section "PreOrder" of the
// per-user settings file, and hands fired records to the worker thread.
//
// A record leaves the waiting state only through one compare-and-set under
// the lock (0 to 3, "sending"), whichever path fires it, so no record is
// placed twice. A record whose sending was in flight at exit is saved as
// "outcome unknown" and settled against the day's orders after the next
// login.
// A refusal "HJ4013" puts a record back to waiting with a back-off before the
// triggers take it again.
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/trade/PreOrderInfo.h"
#include "client/business/PreOrderRecords.h"
#include "client/business/QuoteCache.h"
#include "utility/VeltraMutex.h"
#include "utility/VeltraTimer.h"

// An order of the day as the server's list of today's orders gives it; a
// field the list left empty is not known.
struct DayOrder {
  std::string instId;
  std::string bs;  // "b" buy, "s" sell
  std::string price;
  std::string amount;  // lots
};

// States of a pre-order.
enum PreOrderState {
  kPreOrderWaiting = 0,
  kPreOrderSent = 1,
  kPreOrderSendFailed = 2,
  kPreOrderSending = 3,
  kPreOrderFrozen = 4,
  kPreOrderRevoked = 5,
  kPreOrderOutcomeUnknown = 6,  // sending at exit; settled after the next login
};

// Kinds of a pre-order.
enum PreOrderKind {
  kPreOrderCondition = 0,
  kPreOrderStopLoss = 1,
  kPreOrderTakeProfit = 2,
  kPreOrderManual = 3,
  kPreOrderAutomatic = 4,
  kPreOrderTimed = 5,
  kPreOrderExtCondition = 6,
};

class CPreOrderMgr {
 public:
  CPreOrderMgr();
  virtual ~CPreOrderMgr();
  static CPreOrderMgr& Instance();

  // Loads the saved records and starts the one-second timer; records whose
  // outcome is unknown are queued for settling on the worker thread.
  void Start();
  // Starts the timer unless it runs; never called with the store's lock held.
  void StartTimer();

  // Gives the record the next id, stores a copy and returns the id; a
  // condition record is tested at once against the cached quote.
  int AddPreOrder(const PreOrderInfo& record);
  bool FindPreOrder(PreOrderInfo& out, int id) const;
  bool SetPreOrderState(int id, int state);
  bool RemovePreOrder(int id);
  // False for an unknown id and for kinds without a trigger price.
  bool ModifyTriggerPrice(int id, double price);
  bool SetStopOrdersFrozen(const std::string& matchNo, bool freeze);
  // Filter 6 takes every record.
  void CollectPreOrders(std::vector<PreOrderInfo>& out, int stateFilter) const;
  bool HasUnsentPreOrders() const;

  // The only way out of the waiting state: 0 to 3 under the lock; then the
  // record is queued for the worker thread. False when it was not waiting.
  bool QueueSendOrder(int id);
  // Takes a waiting record (state 0) for sending (state 3) in one step
  // under the lock; false when it is in any other state or does not exist.
  bool ClaimPreOrder(int id);
  // The same for a trigger (the timer, an instrument state, a quote, a
  // queued send-now): false also while the record backs off after a refusal.
  bool ClaimForTrigger(int id);
  // A claimed send that was never made (the worker stopped first): back
  // from 3 to waiting. False when the record is not in state 3.
  bool ReleaseClaim(int id);
  // Files a record with its own id, as a reload of the saved records does
  // (replacing one of that id; later ids follow it); nothing is posted.
  void RestorePreOrder(const PreOrderInfo& record);
  // Empties the store in memory, leaving the saved records alone.
  void ClearPreOrders();
  // The user's send-now: `direct` sends it by hand on the calling thread
  // (the sender tells the user why when it cannot), otherwise it is queued
  // like a trigger. False for an unknown record, and for a queued send of
  // a record that is not waiting.
  bool SendPreOrderNow(int id, bool direct = false);
  // The sender's refusal "HJ4013": back to waiting, left alone by the
  // triggers for a back-off that doubles with each refusal in a row. True
  // for the first refusal in a row (the one the user is told of).
  bool OnSendRefused(int id);

  // Triggers.
  // Price triggers: kinds 0, 1 and 2 on the quote, kind 6 on the quoted
  // prices of the same instrument (an extended quote without a key is none).
  void HandleRevQuotation(const QuoteRecord& quote, const ExtQuoteRecord& extQuote = ExtQuoteRecord());
  void HandleRevInstStateUpdate(const std::string& instId, const std::string& state);
  // -1 when no timed record waits (the timer goes away), else 0 after
  // queueing every due one.
  int PreOrderTimeout();
  bool CheckStopLoss(PreOrderInfo& record, const QuoteRecord& quote);
  static bool IsConditionMet(const QuoteRecord& quote, const PreOrderInfo& record);
  static bool IsConditionMetOnExtQuote(const ExtQuoteRecord& extQuote, const PreOrderInfo& record);
  // The condition on what the quote cache holds now (the quoted prices for
  // kind 6); false when it holds nothing for the instrument.
  static bool IsConditionMetNow(const PreOrderInfo& record);
  bool GetStopOrderToSend(PreOrderInfo& out, int id);
  void RemoveSiblingStopOrder(const PreOrderInfo& sent);

  // Persistence in section "PreOrder" of the per-user settings file.
  void SavePreOrders();
  // The number of saved records that could not be read (each logged).
  int LoadPreOrders();
  void ClearSavedPreOrders();
  // Whether a record's outcome is unknown (sending when the client last
  // ended).
  bool HasUnknownPreOrders() const;
  // Settles the records whose outcome is unknown against the whole list of
  // the day's orders: a record that no order of the day can be (same
  // instrument, direction, lots and, for a limit order, price) was never
  // placed and becomes "send failed", sendable by hand again; every other
  // one stays unknown, as its order may exist. The number marked failed.
  int SettleUnknownPreOrders(const std::vector<DayOrder>& dayOrders);
  // Whether the record is one the settlement found never placed and the
  // user has not sent since.
  bool IsSendableAgain(int id) const;

  void NotifyPreOrderChange(int id, int changeCode) const;
  // The clock of the triggers and back-offs (seconds since 1970).
  void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }

 private:
  PreOrderInfo* Find(int id);
  bool IsBackingOff(int id, std::time_t now) const;
  // Counts a refusal in a row and sets the back-off; under the lock.
  bool NoteRefusal(int id);
  void WriteLog(const PreOrderInfo& record, int action) const;

  mutable CVeltraMutex m_lock;
  std::vector<PreOrderInfo> m_records;
  int m_nextId = 0;
  std::map<int, std::pair<std::time_t, int>> m_backoff;  // id: until, refusals in a row
  std::set<int> m_neverPlaced;                           // failed by the settlement, not sent since
  std::function<std::time_t()> m_clock;
  // Ticks once a second while a timed record waits. Its ticks take the
  // store's lock inside the timer manager's, so the store never starts it
  // while holding its own lock.
  CPreOrderTimer m_timer;
  bool m_started = false;
};

// Copies a match number into the record's field, cut to what it holds.
void SetRelateMatchNo(PreOrderInfo& record, const std::string& matchNo);

// What fires the record: "手动", "自动", the local time of a timed record, or
// the price type, operator and price of a condition.
std::string GetPreOrderConditionText(const PreOrderInfo& record);
// The order price: none for trade kinds 8 and 9, the price rule of a stop
// order, else the order's price ("--" for a market order).
std::string GetPreOrderPriceText(const PreOrderInfo& record);
std::string GetPreOrderStateText(int state);
// What a price trigger saw, for its log line: "<price type>:<price>" for
// kinds 0, 1 and 2, empty for the others.
std::string GetPreOrderTriggerScene(const PreOrderInfo& record, const QuoteRecord& quote);
// The record in six lines (seven for stop orders) of label and value.
std::string GetPreOrderDescription(const PreOrderInfo& record);
