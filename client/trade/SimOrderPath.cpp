/*
 * Plays the exchange for the offline mode: accepted orders wait in a vector, and one thread moves
 * each by at most one status per pass. An ordinary order goes from empty to "1", "o" and "c" in
 * three passes, the third of which also yields its match; finished orders leave the vector. A pass
 * gathers its notices under the lock and hands them to CSimulator after releasing it.
 * StartSimulation installs the path's start and end before it starts the simulator.
 */
#include "client/trade/SimOrderPath.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "client/foundation/ConfigMgr.h"

namespace {

// What one pass says about one order, said after the lock is released.
struct SimNotice {
  enum Kind { kOrder, kCancel, kMatch } kind;
  OrderRecord order;
  MatchRecord match;
  std::string text;
};

std::string MatchTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  // Local time as six digits: 09:05:07 becomes "090507".
  std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The fields an order and a match share, from either record.
template <class Sim, class Record>
void CopyDealFields(Sim& s, const Record& r) {
  s.instId = r.key.instId;
  s.side = r.tradeType.bs;
  s.tradeKind = r.tradeType.kind;
  s.price = r.price;
  s.amount = r.amount;
  s.orderNo = r.orderNo;
  s.localOrderNo = r.localOrderNo;
}

}  // namespace

SimOrder SimOrderOf(const OrderRecord& r) {
  SimOrder o;
  CopyDealFields(o, r);
  o.remainAmount = r.remainAmount;
  o.status = r.status;
  o.applyTime = r.applyTime;
  return o;
}

SimMatch SimMatchOf(const MatchRecord& r) {
  SimMatch m;
  CopyDealFields(m, r);
  m.matchNo = r.matchNo;
  m.matchTime = r.matchTime;
  return m;
}

void NotifySimOrder(const OrderRecord& o, const RspHeader& rsp) {
  CSimulator::NotifyOrder(SimOrderOf(o), rsp.rsp_msg, rsp.rsp_code);
}
void NotifySimCancel(const OrderRecord& o) { CSimulator::NotifyCancel(SimOrderOf(o)); }
void NotifySimMatch(const MatchRecord& m) { CSimulator::NotifyMatch(SimMatchOf(m)); }

void InstallSimOrderPath() {
  CSimulator::SetOrderPath(
      [] {
        // StepOrders draws match numbers from generator 2, so the generators are set up before the
        // thread can run.
        COrderHandlerSim::Instance().InitSerials();
        COrderHandlerSim::Instance().BeginThread();
      },
      [] { COrderHandlerSim::Instance().EndThread(); });
}

void StartSimulation() {
  InstallSimOrderPath();
  CSimulator::Start();
}

COrderHandlerSim& COrderHandlerSim::Instance() {
  static COrderHandlerSim path;
  return path;
}

COrderHandlerSim::~COrderHandlerSim() {
  EndThread();
  Wait();
}

void COrderHandlerSim::InitSerials() {
  static const char* const starts[3] = {"10000", "20000", "30000"};
  std::lock_guard<std::mutex> g(m_lock);
  for (int i = 0; i < 3; ++i) m_serials[i].Init(8, 10, starts[i]);
}

std::string COrderHandlerSim::NextSerial(int which) {
  std::lock_guard<std::mutex> g(m_lock);
  return which >= 0 && which < 3 ? m_serials[which].Next() : std::string();
}

void COrderHandlerSim::AddOrder(const OrderRecord& order) {
  std::lock_guard<std::mutex> g(m_lock);
  OrderRecord fresh = order;
  fresh.status.clear();
  // Numbers the caller supplied are kept and missing ones are drawn. The generators are called
  // directly because NextSerial would lock the non-recursive m_lock a second time.
  if (fresh.localOrderNo.empty()) fresh.localOrderNo = m_serials[0].Next();
  if (fresh.orderNo.empty()) fresh.orderNo = m_serials[1].Next();
  fresh.remainAmount = fresh.amount;
  m_orders.push_back(fresh);
}

bool COrderHandlerSim::RequestCancel(const std::string& localOrderNo) {
  std::lock_guard<std::mutex> g(m_lock);
  for (OrderRecord& order : m_orders)
    if (order.localOrderNo == localOrderNo) {
      // Only marks the order; the next pass announces the cancellation and removes it. An order
      // already matched or failed has left the vector, so the answer for it is false.
      order.status = "d";
      return true;
    }
  return false;
}

std::size_t COrderHandlerSim::OrderCount() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_orders.size();
}

void COrderHandlerSim::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_orders.clear();
}

void COrderHandlerSim::StepOrders() {
  std::vector<SimNotice> notices;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // The order is copied with the status it has at this moment, because its vector entry may
    // change or be erased before the notice is sent.
    auto emit = [&notices](SimNotice::Kind kind, const OrderRecord& order, const char* text) {
      notices.push_back({kind, order, MatchRecord(), text});
    };
    for (auto it = m_orders.begin(); it != m_orders.end();) {
      OrderRecord& order = *it;
      bool remove = false;
      // The branches form one else-if chain, so a status set here is acted on only in the next
      // pass and each stage gets its own notice.
      if (order.status.empty()) {
        order.status = "1";
        emit(SimNotice::kOrder, order, "报入二级系统成功");
      } else if (order.status == "1") {
        if (order.amount == kFailingAmount) {
          order.status = "2";
          emit(SimNotice::kOrder, order, "模拟正在申报后出错");
          remove = true;
        } else {
          order.status = "o";
          emit(SimNotice::kOrder, order, "报入一级系统成功");
        }
      } else if (order.status == "o") {
        if (order.amount == kFailingAmount) {
          order.status = "2";
          emit(SimNotice::kOrder, order, "模拟报入一级系统后出错");
          remove = true;
        } else if (order.amount != kStallingAmount) {
          // Amount 32 does not get here: it stays at "o" without further notices unless
          // RequestCancel marks it "d".
          order.remainAmount = 0;
          order.status = "c";
          emit(SimNotice::kOrder, order, "已成交");
          SimNotice matched{SimNotice::kMatch, order, MatchRecord(), ""};
          // This assignment copies just the OrderParam part that both records share; the two order
          // numbers lie outside it and follow one by one.
          static_cast<OrderParam&>(matched.match) = order;
          matched.match.localOrderNo = order.localOrderNo;
          matched.match.orderNo = order.orderNo;
          matched.match.matchNo = m_serials[2].Next();
          matched.match.matchTime = MatchTimeNow();
          notices.push_back(matched);
          remove = true;
        }
      } else if (order.status == "d") {
        emit(SimNotice::kCancel, order, "");
        emit(SimNotice::kOrder, order, "已撤销");
        remove = true;
      }
      // erase returns the element after the removed one, so no order is skipped; the reference to
      // the erased order is dead from here on.
      it = remove ? m_orders.erase(it) : it + 1;
    }
  }
  // The handlers take the order book's and the caches' locks: none of
  // this path's is held while they run.
  for (const SimNotice& notice : notices) {
    switch (notice.kind) {
      case SimNotice::kOrder:
        CSimulator::NotifyOrder(SimOrderOf(notice.order), notice.text, "");
        break;
      case SimNotice::kCancel:
        NotifySimCancel(notice.order);
        break;
      case SimNotice::kMatch:
        NotifySimMatch(notice.match);
        break;
    }
  }
}

void COrderHandlerSim::Step() {
  StepOrders();
  // A negative m_pauseMs, the initial value, selects the tick interval; 0 given to SetPause is
  // kept.
  const int pause = m_pauseMs >= 0 ? m_pauseMs : CSimulator::GetTickInterval();
  WaitForStop(pause);
}
