#pragma once
// The records and small helpers that go with pre-orders: the quotation of an
// instrument quoted by ask and bid only, the conversion of an exchange date
// text to a time value, and the pre-order manager's one-second timer.
//
// The timer removes itself at a tick that finds no waiting time-triggered
// pre-order; StartIfStopped creates it again. The decision to stop and the
// decision to start are taken under one lock, so a pre-order added while the
// timer removes itself always finds a running timer afterwards.
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>

#include "client/trade/TradeRecords.h"
#include "utility/VeltraTimer.h"

struct AskBidQuoteRecord {
  InstKey key;
  std::string text;
  double askPrice = 0;
  double askLot = 0;
  double bidPrice = 0;
  double bidLot = 0;
  std::string quoteDate;
  std::string quoteTime;
  std::string naturalDate;
  std::string seqNo2;

  // 24 the ask price, 25 the bid price, 0 for any other kind.
  double GetPriceByKind(int kind) const;
};

// Eight characters "YYYYMMDD" as the local time value of 00:00:00 of that
// day (daylight saving decided by the system); 0 for a text of any other
// length or one that is not a valid date.
std::time_t DateStrToTime(const std::string& text);

// The decimal text of an integer.
std::string FormatInt(int value);

// The pre-order manager's timer. Its owner answers each tick: -1 when no
// time-triggered pre-order waits (the timer then removes itself), 0 after
// queuing the due ones. Without an owner a tick answers -1.
class CPreOrderTimer : public CVeltraTimer {
 public:
  using Owner = std::function<int(const std::string& name, unsigned long& interval)>;
  static constexpr const char* kName = "PreOrderTimer";
  static constexpr unsigned long kIntervalSeconds = 1;

  CPreOrderTimer() = default;
  CPreOrderTimer(const CPreOrderTimer&) = delete;
  CPreOrderTimer& operator=(const CPreOrderTimer&) = delete;
  virtual ~CPreOrderTimer();

  void SetOwner(Owner owner);
  int TimeOut(const std::string& name, unsigned long& interval) override;
  void OnNotify(void*) override {}

  // Creates the timer with the manager unless it is running; true when it
  // runs afterwards. Call it without holding the owner's lock.
  bool StartIfStopped(CVeltraTimerMgrIf& manager);
  bool IsRunning();

 private:
  std::mutex m_gate;  // the running flag and the owner
  bool m_running = false;
  Owner m_owner;
};
