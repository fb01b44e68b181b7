/*
 * Turns order, match and cancellation events into query actions whose flags name the parts of the
 * customer's data to refresh. The Request methods queue these actions, MergeAction joins the flags
 * of two of them, and ProcessActions sends one user-information query per query action in the
 * batch.
 */
#include "client/trade/BusinessServices.h"
#include "client/trade/DelayReqHandler.h"

#include "client/trade/TradeHandler.h"

namespace {

constexpr int kFailureTipsOnly = 2;
const char kSet[] = "1";

// The market indices of TradeType::GetMarketIndex.
constexpr int kSpotIndex = 0;
constexpr int kDeferredIndex = 1;
constexpr int kForwardIndex = 2;

// The kind set here is what MergeAction and ProcessActions test; an action of another kind is
// neither merged nor sent.
ActionPara QueryAction(std::initializer_list<const char*> flags) {
  ActionPara action;
  action.kind = CDelayReqHandler::kQueryKind;
  for (const char* flag : flags) action.SetFlag(flag, kSet);
  return action;
}

}  // namespace

CDelayReqHandler& CDelayReqHandler::Instance() {
  static CDelayReqHandler handler;
  return handler;
}

bool CDelayReqHandler::Start(int delayMs) {
  if (delayMs < 0) return false;
  // A delay of 0 or 500 becomes 700, while 900 stays. It is set before the thread begins, so the
  // first wait uses it.
  SetDelay(delayMs < kMinDelayMs ? kMinDelayMs : delayMs);
  BeginThread();
  return true;
}

void CDelayReqHandler::RequestAllQueries() {
  AddAction(QueryAction({"qry_fund", "qry_defer", "qry_forward", "qry_storage", "qry_cust_info"}));
}

void CDelayReqHandler::RequestAfterOrder(const TradeType& tradeType) {
  switch (tradeType.GetMarketIndex()) {
    case kSpotIndex:
      AddAction(QueryAction({"qry_fund", "qry_storage"}));
      break;
    case kDeferredIndex:
      if (tradeType.IsKind3To7()) AddAction(QueryAction({"qry_fund", "qry_defer"}));
      else AddAction(QueryAction({"qry_fund", "qry_defer", "qry_storage"}));
      break;
    case kForwardIndex:
      AddAction(QueryAction({"qry_fund", "qry_forward"}));
      break;
    default:
      break;  // no trade kind: nothing to refresh
  }
}

void CDelayReqHandler::RequestAfterCancel(const OrderCancelRecord& cancel) {
  // A probe holding just the order number; the lookup supplies the trade type that selects the
  // flags.
  OrderRecord order;
  order.orderNo = cancel.orderNo;
  if (business::FindOrderByOrderNo(order)) RequestAfterOrder(order.tradeType);
}

bool CDelayReqHandler::MergeAction(ActionPara& queued, const ActionPara& incoming) {
  if (incoming.kind != kQueryKind) return false;
  // Flags are only added, never cleared: fund and storage queued, with fund and defer incoming,
  // gives fund, storage and defer.
  for (const auto& flag : incoming.flags)
    if (flag.second == kSet) queued.SetFlag(flag.first, kSet);
  return false;
}

void CDelayReqHandler::ProcessActions(std::deque<ActionPara>& batch) {
  for (const ActionPara& action : batch) {
    if (action.kind != kQueryKind) continue;
    ReqUserInfo req;
    req.qry_fund = action.GetFlag("qry_fund");
    req.qry_defer = action.GetFlag("qry_defer");
    req.qry_storage = action.GetFlag("qry_storage");
    req.qry_cust_info = action.GetFlag("qry_cust_info");
    req.qry_surplus = action.GetFlag("qry_surplus");
    req.qry_forward = action.GetFlag("qry_forward");
    RspUserInfo rsp;
    // The return code is ignored and the answer record dropped, so a failed query is not queued
    // again here.
    CTradeHandler::Instance().QueryUserInfo(rsp, req, kFailureTipsOnly);
  }
}
