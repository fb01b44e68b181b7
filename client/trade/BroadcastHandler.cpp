/*
 * Turns the text of each pushed broadcast into updates of the caches, delayed re-queries, prompts
 * and window notifications. OnRevPacket decodes the text and has RouteBroadcast pick the
 * operation; Dispatch then runs the handler, and orders, cancellations and matches go on to
 * HandleOrder, HandleCancel and HandleMatch with a trade kind. A command the router does not know
 * goes to the receiver set from outside. Two locks matter: m_handling lets Close wait for running
 * broadcasts, and m_orderNoLock guards the local order numbers together with the matches waiting
 * for them. Follow-ups, the spot-kind function and the other receiver run with their locks
 * released.
 */
#include "client/trade/BusinessServices.h"
#include "client/trade/TradeCodes.h"
#include "client/trade/BroadcastHandler.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <thread>

#include "client/trade/HisMatchNo.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/BroadcastTable.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/Simulator.h"
#include "client/foundation/TipsStore.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/TradeHandler.h"

namespace {

// Source name for the log lines that RouteBroadcast produces, which are written from a lambda in
// OnRevPacket.
constexpr const char* kDispatchSource = "CBroadcastHandler::OnRevPacket";
// ParseOrder writes this same text as the status when the response code reports a failure, so the
// two must stay equal for the error tip to appear.
constexpr const char* kFailedStatus = "2";
// Kinds and titles of the two tips.
constexpr int kMatchTipKind = 8;
constexpr int kOrderErrorTipKind = 1;

// The trade type of a notice: the direction of "buyOrSell" and the kind.
TradeType NoticeTradeType(const CBroadcastPacket& packet, int tradeKind) {
  // The packet supplies only the direction; the kind comes from the caller, because the command or
  // a flag field decides it. The parsers leave tradeType alone, so each order or match record gets
  // it from here.
  TradeType type;
  type.Set(BsCodeToBs(packet.GetFieldValue("buyOrSell")), tradeKind);
  return type;
}

struct OtherReceiverSlot {
  std::mutex lock;
  CBroadcastHandler::OtherReceiver receiver;
};
// The slot is a function-local static, built on first use, so a receiver can be set while other
// files' static objects are still being constructed.
OtherReceiverSlot& OtherSlot() {
  static OtherReceiverSlot slot;
  return slot;
}

struct SpotKindSlot {
  std::mutex lock;
  CBroadcastHandler::SpotKindOf kindOf;
};
SpotKindSlot& SpotSlot() {
  static SpotKindSlot slot;
  return slot;
}

// Copies the function under the lock and calls it after release, so it may take its time or call
// SetSpotKindOf without a deadlock. With none set the kind is 1.
int SpotKind(const CBroadcastPacket& packet) {
  CBroadcastHandler::SpotKindOf kindOf;
  {
    std::lock_guard<std::mutex> guard(SpotSlot().lock);
    kindOf = SpotSlot().kindOf;
  }
  return kindOf ? kindOf(packet.GetFieldValue("instID")) : 1;
}

}  // namespace

// Passing an empty function brings back the default kind 1. A call already running keeps the copy
// it took.
void CBroadcastHandler::SetSpotKindOf(SpotKindOf kindOf) {
  std::lock_guard<std::mutex> guard(SpotSlot().lock);
  SpotSlot().kindOf = std::move(kindOf);
}

void CBroadcastHandler::SetOtherReceiver(OtherReceiver receiver) {
  std::lock_guard<std::mutex> guard(OtherSlot().lock);
  OtherSlot().receiver = std::move(receiver);
}

CBroadcastHandler& CBroadcastHandler::Instance() {
  static CBroadcastHandler handler;
  return handler;
}

// Opens before registering: a broadcast delivered as soon as the library knows the receiver would
// otherwise be dropped by the closed flag left from an earlier Close.
void CBroadcastHandler::Regist() {
  Open();
  CNexloBroadcast::Regist();
}

// The flag is raised before the wait, so broadcasts arriving meanwhile turn back and cannot
// prolong it. Do not call this from a handler run by OnRevPacket: that thread already holds
// m_handling shared and would ask for it exclusively.
void CBroadcastHandler::Close() {
  m_closed.store(true);
  // A broadcast being handled ends before the caller goes on to tear down
  // what it uses; a handler stuck longer than this is left to finish.
  std::unique_lock<std::shared_timed_mutex> waited(m_handling, std::defer_lock);
  // Success means no broadcast holds the lock any more. The lock is released again on return; from
  // then on the flag alone keeps later broadcasts out, until Open clears it.
  if (!waited.try_lock_for(std::chrono::seconds(2)))
    CMyLog::Instance().Log("CBroadcastHandler::Close", __LINE__, 1, 0, "%s", "广播处理未能在限时内结束");
}

void CBroadcastHandler::OnRevPacket(const std::string packet) {
  // A cheap check without the lock. The one made under the lock below is what counts, since Close
  // may raise the flag between the two.
  if (packet.empty() || m_closed.load()) return;
  std::shared_lock<std::shared_timed_mutex> handling(m_handling);
  // A Close that came first is waited out and wins.
  if (m_closed.load()) return;
  CBroadcastPacket decoded;
  decoded.Decode(packet);
  // The masked text is passed as a callable, so masking costs nothing unless the router asks for
  // it. The handler runs inside this call, while the shared lock is held, which is why the lambdas
  // may capture the packet by reference.
  const bool known = RouteBroadcast(
      decoded.GetCmdID(), [&packet] { return MaskPacketText(packet); }, CConfigMgr::Instance().GetTraceMask(),
      [this, &decoded](BroadcastOp op) { Dispatch(op, decoded); },
      [](const std::string& line) { CMyLog::Instance().Log(kDispatchSource, __LINE__, 1, 0, "%s", line.c_str()); });
  if (known) return;
  // The receiver is copied out so that it runs without the slot's lock and may itself replace the
  // receiver. It still runs under the shared handling lock, so Close waits for it too.
  OtherReceiver other;
  {
    std::lock_guard<std::mutex> guard(OtherSlot().lock);
    other = OtherSlot().receiver;
  }
  if (other) other(decoded.GetCmdID(), decoded);
}

void CBroadcastHandler::Dispatch(BroadcastOp op, const CBroadcastPacket& packet) {
  // There is no default branch: an operation without a case does nothing here. A new command
  // therefore needs its case as well as its table row. Several operations share a handler where
  // the packet is treated alike, as the three quotations do.
  switch (op) {
    case BroadcastOp::onSpotQuotation:
    case BroadcastOp::onForwardQuotation:
    case BroadcastOp::onDeferQuotation:
      onQuotation(packet);
      break;
    case BroadcastOp::onDeferDeliveryQuotation:
      onDeferDeliveryQuotation(packet);
      break;
    case BroadcastOp::onSpotOrder:
      onSpotOrder(packet);
      break;
    case BroadcastOp::onDeferOrder:
      onDeferOrder(packet);
      break;
    case BroadcastOp::onDeferDeliveryAppOrder:
      onDeferDeliveryAppOrder(packet);
      break;
    case BroadcastOp::onMiddleAppOrder:
      onMiddleAppOrder(packet);
      break;
    case BroadcastOp::onForwardOrder:
      onForwardOrder(packet);
      break;
    case BroadcastOp::onSpotOrderCancel:
      onSpotOrderCancel(packet);
      break;
    case BroadcastOp::onDeferOrderCancel:
      onDeferOrderCancel(packet);
      break;
    case BroadcastOp::onForwardOrderCancel:
      onForwardOrderCancel(packet);
      break;
    case BroadcastOp::onDeferDeliveryAppOrderCancel:
      onDeferDeliveryAppOrderCancel(packet);
      break;
    case BroadcastOp::onMiddleAppOrderCancel:
      onMiddleAppOrderCancel(packet);
      break;
    case BroadcastOp::onSpotMatch:
      onSpotMatch(packet);
      break;
    case BroadcastOp::onForwardMatch:
      onForwardMatch(packet);
      break;
    case BroadcastOp::onDeferMatch:
      onDeferMatch(packet);
      break;
    case BroadcastOp::onDeferDeliveryAppMatch:
      onDeferDeliveryAppMatch(packet);
      break;
    case BroadcastOp::onSpotInstStateUpdate:
    case BroadcastOp::onForwardInstStateUpdate:
    case BroadcastOp::onDeferInstStateUpdate:
      onInstStateUpdate(packet);
      break;
    case BroadcastOp::onSysInit:
      onSysInit(packet);
      break;
    case BroadcastOp::onForceLogout:
      onForceLogout(packet);
      break;
    case BroadcastOp::onSysStatChange:
      onSysStatChange(packet);
      break;
    case BroadcastOp::onCustRiskDegreeChange:
      onCustRiskDegreeChange(packet);
      break;
    case BroadcastOp::onConState:
      onConState(packet);
      break;
    case BroadcastOp::onWindVane:
      onWindVane(packet);
      break;
  }
}

// Builds the packet from the simulator's fields and enters at Dispatch, with no text to decode or
// route. The closed flag and m_handling belong to OnRevPacket and play no part on this path.
void CBroadcastHandler::DispatchSimulated(const SimBroadcast& broadcast) {
  CBroadcastPacket packet;
  for (const auto& field : broadcast.fields) packet.SetField(field.first, field.second);
  Dispatch(broadcast.handler, packet);
}

void CBroadcastHandler::AddLocalOrderNo(const std::string& localOrderNo) {
  std::vector<MatchFollowUp> overtaken;
  {
    // Adding the number and taking out its waiting matches happen under one lock, the same one
    // ClaimFollowUp holds for its search and its insertion. A match therefore either finds the
    // number or is found waiting here; it cannot slip between the two.
    CVeltraGuard guard(m_orderNoLock);
    // A number added twice changes nothing: its waiting matches were taken at the first call, and
    // later ones find the number in the list.
    if (std::find(m_localOrderNos.begin(), m_localOrderNos.end(), localOrderNo) != m_localOrderNos.end()) return;
    m_localOrderNos.push_back(localOrderNo);
    const auto waiting = m_waitingMatches.equal_range(localOrderNo);
    // Copies are needed, because the erase below destroys the map's own elements.
    for (auto it = waiting.first; it != waiting.second; ++it) overtaken.push_back(it->second);
    m_waitingMatches.erase(waiting.first, waiting.second);
  }
  // Runs after the guard's block has ended, since a follow-up calls into the book and the prompts
  // and must not hold up other users of the numbers. Example: two matches of order "A7" arrive
  // before its answer; adding "A7" follows up both, here on the caller's thread.
  for (const MatchFollowUp& followUp : overtaken) FollowUp(followUp);
}

// With erase set, the number is forgotten once found: a later match of that order waits again
// until the number is added anew.
bool CBroadcastHandler::HasLocalOrderNo(const std::string& localOrderNo, bool erase) {
  CVeltraGuard guard(m_orderNoLock);
  const auto it = std::find(m_localOrderNos.begin(), m_localOrderNos.end(), localOrderNo);
  if (it == m_localOrderNos.end()) return false;
  if (erase) m_localOrderNos.erase(it);
  return true;
}

// ---- quotes and instrument states --------------------------------------------

void CBroadcastHandler::onQuotation(const CBroadcastPacket& packet) { business::Quotation(packet); }

// Unlike the other quotations, which are handed on as packets, this one is reduced to its lots
// first.
void CBroadcastHandler::onDeferDeliveryQuotation(const CBroadcastPacket& packet) {
  DeliveryQuoteLots lots;
  ParseDeliveryQuoteLots(lots, packet);
  business::DeliveryQuote(lots);
}

void CBroadcastHandler::onInstStateUpdate(const CBroadcastPacket& packet) {
  // The first state broadcast of the process gives the login's caches a
  // moment; later ones do not wait.
  if (m_stateEntered.exchange(1) == 0 && m_firstStatePauseMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(m_firstStatePauseMs));
  InstStateInfo state;
  ParseInstState(state, packet);
  business::InstState(state);
}

// ---- orders ----------------------------------------------------------------------

void CBroadcastHandler::HandleOrder(const CBroadcastPacket& packet, int tradeKind) {
  OrderRecord order;
  order.tradeType = NoticeTradeType(packet, tradeKind);
  ParseOrder(order, packet);
  // A stale or repeated update ends here, with no change to the book, no re-query and no error
  // tip. The number and status must be parsed before this question can be asked.
  if (!business::ShouldApplyOrderUpdate(order.localOrderNo, order.status)) return;
  business::AddOrUpdateOrder(order);
  CDelayReqHandler::Instance().RequestAfterOrder(order.tradeType);
  // Status "2" comes either from the packet itself or from ParseOrder, which sets it for a failing
  // response code.
  if (order.status == kFailedStatus) ShowOrderErrorTip(order);
}

void CBroadcastHandler::onSpotOrder(const CBroadcastPacket& packet) { HandleOrder(packet, SpotKind(packet)); }
void CBroadcastHandler::onForwardOrder(const CBroadcastPacket& packet) { HandleOrder(packet, 2); }
void CBroadcastHandler::onDeferOrder(const CBroadcastPacket& packet) {
  // Deferred orders share one command, so the kind is read from the packet's offset flag; forward,
  // delivery and middle orders have a fixed kind instead.
  HandleOrder(packet, OffsetFlagToKind(packet.GetFieldValue("offSetFlag")));
}
void CBroadcastHandler::onDeferDeliveryAppOrder(const CBroadcastPacket& packet) { HandleOrder(packet, 8); }
void CBroadcastHandler::onMiddleAppOrder(const CBroadcastPacket& packet) { HandleOrder(packet, 9); }

void CBroadcastHandler::ShowOrderErrorTip(const OrderRecord& order) {
  PromptMsg tip;
  tip.kind = kOrderErrorTipKind;
  tip.title = "报单错误提示！";
  tip.popup = 1;
  // Joins the local order number, the order's confirmation text and the server's message. The
  // confirmation is empty when no service provides it, and the tip then shows just the other two.
  tip.body = "本地报单号：" + order.localOrderNo + "\r\n" + business::OrderConfirm(order) + "提示信息：" +
             order.rspMsg + "\r\n";
  CAppContext::Instance().AddPrompt(tip);
}

// ---- cancellations ----------------------------------------------------------------

void CBroadcastHandler::HandleCancel(const CBroadcastPacket& packet, int tradeKind) {
  OrderCancelRecord cancel;
  // Only the cancellation's own fields are read at first; the trade type and the full order are
  // parsed only if the order turns out to be unknown.
  ParseCancel(cancel, packet);
  if (!business::HasOrder(cancel.localOrderNo)) {
    // A cancellation of an order this client does not hold is its first
    // notice: the order is listed with the notice's status.
    OrderRecord order;
    order.tradeType = NoticeTradeType(packet, tradeKind);
    // The same packet is read a second time, now as an order, because the cancellation record has
    // no price or amount. This path skips the update check and the re-query.
    ParseOrder(order, packet);
    business::AddOrUpdateOrder(order);
    return;
  }
  // For an order already held, a notice that must not replace the present status is dropped before
  // anything is asked for or cancelled.
  if (!business::ShouldApplyOrderUpdate(cancel.localOrderNo, cancel.status)) return;
  CDelayReqHandler::Instance().RequestAfterCancel(cancel);
  business::CancelOrder(cancel);
}

void CBroadcastHandler::onSpotOrderCancel(const CBroadcastPacket& packet) { HandleCancel(packet, SpotKind(packet)); }
void CBroadcastHandler::onForwardOrderCancel(const CBroadcastPacket& packet) { HandleCancel(packet, 2); }
void CBroadcastHandler::onDeferOrderCancel(const CBroadcastPacket& packet) {
  HandleCancel(packet, OffsetFlagToKind(packet.GetFieldValue("offSetFlag")));
}
void CBroadcastHandler::onDeferDeliveryAppOrderCancel(const CBroadcastPacket& packet) { HandleCancel(packet, 8); }
void CBroadcastHandler::onMiddleAppOrderCancel(const CBroadcastPacket& packet) { HandleCancel(packet, 9); }

// ---- matches ----------------------------------------------------------------------

void CBroadcastHandler::HandleMatch(const CBroadcastPacket& packet, int tradeKind, bool useHistory, bool opensStops) {
  // A new match goes through in a fixed order: it is put in the book first, then followed up if
  // its order is this login's, so the follow-up finds it there. The duplicate check has to come
  // before AddMatch, or each match would count as its own repetition.
  MatchRecord match;
  match.tradeType = NoticeTradeType(packet, tradeKind);
  ParseMatch(match, packet);
  if (business::HasMatch(match.matchNo, match.orderNo)) return;  // a repeated notice: no second re-query, tip or sound
  CDelayReqHandler::Instance().RequestAfterMatch(match.tradeType);
  business::AddMatch(match);
  // Keeps a copy of the match with both switches, so a match that has to wait is later treated
  // just as it would be now.
  const MatchFollowUp followUp{match, useHistory, opensStops};
  if (ClaimFollowUp(followUp)) FollowUp(followUp);
  // Depends only on the match being new: it sounds as well for a match whose order number is not
  // known yet.
  CAppContext::Instance().PlayFeedbackSound(CConfigMgr::Instance().m_TipsAndFeedBackDealSucceedSoundFile);
}

bool CBroadcastHandler::ClaimFollowUp(const MatchFollowUp& followUp) {
  const std::string& localOrderNo = followUp.match.localOrderNo;
  CVeltraGuard guard(m_orderNoLock);
  if (std::find(m_localOrderNos.begin(), m_localOrderNos.end(), localOrderNo) != m_localOrderNos.end()) return true;
  // The order's answer may still be on its way to the window that sent it.
  if (!localOrderNo.empty()) m_waitingMatches.emplace(localOrderNo, followUp);
  return false;
}

void CBroadcastHandler::FollowUp(const MatchFollowUp& followUp) {
  const MatchRecord& match = followUp.match;
  // Both conditions are needed: opensStops is set by onDeferMatch alone, and of its matches only
  // those of kind 3 go on to open stop orders. This does not depend on the tip setting below.
  if (followUp.opensStops && match.tradeType.kind == 3) business::OpenPositionMatch(match);
  // The order of the tests matters: the match history is consulted only when tips are switched on
  // and the match came with useHistory. Spot matches come without it and are tipped whatever the
  // history holds.
  if (CConfigMgr::Instance().m_TipsAndFeedBackDealSucceed != 0 &&
      (!followUp.useHistory || !CHisMatchNo::Instance().IsHisMatchFlow(match)))
    ShowMatchTip(match);
}

void CBroadcastHandler::onSpotMatch(const CBroadcastPacket& packet) {
  HandleMatch(packet, SpotKind(packet), false, false);
}
void CBroadcastHandler::onForwardMatch(const CBroadcastPacket& packet) { HandleMatch(packet, 2, true, false); }
void CBroadcastHandler::onDeferMatch(const CBroadcastPacket& packet) {
  // The only match handler that passes opensStops; whether stop orders really follow is settled by
  // the kind derived from the flag.
  HandleMatch(packet, OffsetFlagToKind(packet.GetFieldValue("offsetFlag")), true, true);
}
void CBroadcastHandler::onDeferDeliveryAppMatch(const CBroadcastPacket& packet) {
  // The kind comes from the middle flag here, since the matches of both application kinds arrive
  // under one command.
  HandleMatch(packet, MiddleFlagToKind(packet.GetFieldValue("middleFlag")), true, false);
}

void CBroadcastHandler::ShowMatchTip(const MatchRecord& match) {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const CustomTexts& custom = language.Custom;
  const std::string colon = language.GetColon();
  char body[1024];
  // The temporary strings behind the c_str calls live until the end of this statement, so they
  // must stay inside the call. A text longer than the buffer is cut to 1023 bytes and still
  // terminated.
  std::snprintf(body, sizeof body, "%s%s%s\r\n %s%s%s\r\n %s%s%s\r\n%s%s%s\r\n%s%s%d\r\n",
                TextOrDefault(custom.OrderNo, "报单号").c_str(), colon.c_str(), match.orderNo.c_str(),
                TextOrDefault(custom.Inst, "合约代码").c_str(), colon.c_str(), match.key.instId.c_str(),
                TextOrDefault(custom.TradeType, "交易方式").c_str(), colon.c_str(),
                business::TradeTypeName(match.tradeType).c_str(), TextOrDefault(custom.Price, "价格").c_str(),
                colon.c_str(), business::InstPrice(match.price, match.key.instId).c_str(),
                TextOrDefault(custom.Hand, "手数").c_str(), colon.c_str(), match.amount);
  PromptMsg tip;
  tip.kind = kMatchTipKind;
  tip.title = "挂单成交";
  tip.popup = 1;
  tip.body = body;
  CAppContext::Instance().AddPrompt(tip);
}

// ---- system notices ---------------------------------------------------------------

void CBroadcastHandler::onSysInit(const CBroadcastPacket& packet) {
  // Starts the new trading day: dates first, then the match history, the book and the saved
  // pre-orders are emptied, and only then is fresh data requested. Requesting earlier could let an
  // answer be wiped by the clearing.
  SysInitInfo info;
  ParseSysInit(info, packet);
  CAppContext& context = CAppContext::Instance();
  context.SetExchDate(info.new_exch_date);
  context.SetLastExchDate(info.old_exch_date);
  CHisMatchNo::Instance().Reset();
  business::ClearBook();
  business::ClearSavedPreOrders();
  // The old day's working orders lapsed and its opened lots became held
  // ones: the customer's funds, positions and storage are asked for anew.
  CDelayReqHandler::Instance().RequestAllQueries();
  // Comes last, so windows that react to it find the new dates and the emptied book.
  CMsgNotifyMgr::Instance().Notify(kSysInitGroup, kSysInitMsg, 1, 0, true);
}

void CBroadcastHandler::onForceLogout(const CBroadcastPacket& packet) {
  ForceLogoutInfo info;
  ParseForceLogout(info, packet);
  // The session id is replaced by asterisks in the log; only the hint is written out.
  CMyLog::Instance().Log("CBroadcastHandler::onForceLogout", __LINE__, 1, 0, "接收强退广播：%s %s", "******",
                         info.hint_msg.c_str());
  // Only a notice for this client's own session ends it.
  const std::string session = CAppContext::Instance().GetSessionId();
  // A notice without a session id applies to whichever client receives it; only an id that is
  // present and different is ignored.
  if (!info.session_id.empty() && info.session_id != session) {
    CMyLog::Instance().Log("CBroadcastHandler::onForceLogout", __LINE__, 1, 0, "强退广播不是本会话的，不予处理");
    return;
  }
  CMsgNotifyMgr::Instance().NotifyCopy(kForceLogoutGroup, kForceLogoutMsg, info);
}

void CBroadcastHandler::onSysStatChange(const CBroadcastPacket& packet) {
  SysStatInfo info;
  ParseSysStat(info, packet);
  CAppContext& context = CAppContext::Instance();
  // State and date are stored before the notification, which carries no record: the windows read
  // the new values from the context.
  context.SetStoredText(info.m_sys_stat);
  context.SetExchDate(info.exch_date);
  CMsgNotifyMgr::Instance().Notify(kSysStateGroup, kSysStateMsg, 1, 0, true);
}

void CBroadcastHandler::onCustRiskDegreeChange(const CBroadcastPacket& packet) {
  RiskDegreeInfo info;
  ParseRiskDegree(info, packet);
  // A notice without an account is let through. Otherwise the whole text must equal the user id.
  if (!info.AcctNos.empty() && info.AcctNos != CAppContext::Instance().GetUserId()) return;  // another account's notice
  CMsgNotifyMgr::Instance().NotifyCopy(kRiskDegreeGroup, kRiskDegreeMsg, info);
}

void CBroadcastHandler::onConState(const CBroadcastPacket& packet) {
  const std::string state = packet.GetFieldValue("con_state");
  // A missing or empty field is ignored, so the connection manager sees only real states.
  if (!state.empty()) CConnectStateMgr::Instance().HandleConnectStateChange(state);
}

void CBroadcastHandler::onWindVane(const CBroadcastPacket& packet) {
  WindVaneRecord info;
  ParseWindVane(info, packet);
  // The cache is updated before the windows are told, so the copy they receive and the cache
  // agree.
  CPosiStatMgr::Instance().Update(info);
  CMsgNotifyMgr::Instance().NotifyCopy(kPosiStatGroup, kPosiStatMsg, info);
}
