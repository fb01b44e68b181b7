#include "client/trade/SimOrderPath.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Simulator.h"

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
  std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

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
  if (fresh.localOrderNo.empty()) fresh.localOrderNo = m_serials[0].Next();
  if (fresh.orderNo.empty()) fresh.orderNo = m_serials[1].Next();
  fresh.remainAmount = fresh.amount;
  m_orders.push_back(fresh);
}

bool COrderHandlerSim::RequestCancel(const std::string& localOrderNo) {
  std::lock_guard<std::mutex> g(m_lock);
  for (OrderRecord& order : m_orders)
    if (order.localOrderNo == localOrderNo) {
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
    auto emit = [&notices](SimNotice::Kind kind, const OrderRecord& order, const char* text) {
      notices.push_back({kind, order, MatchRecord(), text});
    };
    for (auto it = m_orders.begin(); it != m_orders.end();) {
      OrderRecord& order = *it;
      bool remove = false;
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
          order.remainAmount = 0;
          order.status = "c";
          emit(SimNotice::kOrder, order, "已成交");
          SimNotice matched{SimNotice::kMatch, order, MatchRecord(), ""};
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
      it = remove ? m_orders.erase(it) : it + 1;
    }
  }
  // The handlers take the order book's and the caches' locks: none of
  // this path's is held while they run.
  for (const SimNotice& notice : notices) {
    switch (notice.kind) {
      case SimNotice::kOrder:
        CSimulator::NotifyOrder(CSimulator::FromRecord(notice.order), notice.text, "");
        break;
      case SimNotice::kCancel:
        CSimulator::NotifyCancel(notice.order);
        break;
      case SimNotice::kMatch:
        CSimulator::NotifyMatch(notice.match);
        break;
    }
  }
}

void COrderHandlerSim::Step() {
  StepOrders();
  const int pause = m_pauseMs >= 0 ? m_pauseMs : CSimulator::GetTickInterval();
  WaitForStop(pause);
}
