/*
 * Turns queued actions into sent pre-orders, played sounds and finished tasks. Just the id of a
 * pre-order travels through the queue: QueueSendPreOrder claims it, ProcessActions hands the id to
 * SendOrder, and SendOrder reads the order afresh from the store, checks its price and places it
 * through CTradeHandler. The claim must end in a new state or be released, because an order left
 * in the sending state cannot be claimed again. The lock guards the sound player and nothing else.
 */
#include "client/trade/BusinessServices.h"
#include "client/trade/TradeCodes.h"
#include "client/trade/WorkThreadHandler.h"

#include <chrono>
#include <cstdio>

#include <windows.h>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/trade/TradeHandler.h"
#include "platform/winuser.h"

namespace {

// A claim moves a pre-order from 0 to 3. From there it ends as 1 or 2, or returns to 0 when the
// send is refused or dropped.
constexpr int kStateWaiting = 0;
constexpr int kStateSent = 1;
constexpr int kStateFailed = 2;
constexpr int kStateSending = 3;
constexpr int kStopLossKind = 1;
constexpr int kTakeProfitKind = 2;
constexpr int kPreOrderSentValue = 1;
constexpr int kRefusalTipKind = 11;
// The order tips among the prompts, kept without popping up.
constexpr int kKeptOrderTipKind = 1;
constexpr int kKeptNoPopup = 0;
constexpr int kKeptWithOutcome = 1;
const char kRefusedCode[] = "HJ4013";
const char kSendFailedTitle[] = "预埋单发送失败";

// The system's beep stands for the 1000 Hz tone; the layer plays no sound
// files, so a file name is only logged.
void LayerSound(const std::string& name) {
  if (name == CWorkThreadHandler::kBeepName) MessageBeep(0xFFFFFFFF);
  else TradeLog("CWorkThreadHandler::PlayFeedback", "提示音%s", name.c_str());
}

// For these orders the entered price is not held against the limits, so SendOrder goes straight to
// placing them.
bool SkipsPriceLimits(const OrderParam& order) {
  return order.tradeType.IsKind8() || order.tradeType.IsKind9() || IsMarketOrderType(order.orderCmd);
}

void AddSendFailedTip(const std::string& body) {
  PromptMsg tip = MakePromptMsg(kRefusalTipKind);
  tip.popup = 1;
  tip.title = kSendFailedTitle;
  tip.body = body;
  CTradeSession::Instance().AddPrompt(tip);
}

}  // namespace

CWorkThreadHandler& CWorkThreadHandler::Instance() {
  static CWorkThreadHandler handler;
  return handler;
}

CWorkThreadHandler::CWorkThreadHandler() : m_player(&LayerSound) {}

// An empty player brings back the default, so m_player can be called without a test.
void CWorkThreadHandler::SetSoundPlayer(SoundPlayer player) {
  std::lock_guard<std::mutex> g(m_lock);
  m_player = player ? std::move(player) : SoundPlayer(&LayerSound);
}

void CWorkThreadHandler::QueueSound(const std::string& name) {
  ActionPara action;
  action.kind = kPlaySoundKind;
  // The name travels as the key of a flag; ProcessActions reads it back as the first part of each
  // pair.
  action.SetFlag(name, "");
  AddAction(action);
}

bool CWorkThreadHandler::QueueSendPreOrder(int id) {
  // The claim comes before the action is queued: a second trigger for the same id finds it taken
  // and returns false, so one id is not queued twice.
  if (!business::ClaimForTrigger(id)) return false;
  ActionPara action;
  action.kind = kSendPreOrderKind;
  action.id = id;
  AddAction(action);
  return true;
}

void CWorkThreadHandler::QueueTask(std::function<void()> task) {
  ActionPara action;
  action.kind = kRunTaskKind;
  action.task = std::move(task);
  AddAction(action);
}

// The stop is tested before each action, so the running one finishes and the rest of the batch
// goes to OnDropped. An action is taken off the batch before it runs and is therefore not among
// those dropped.
void CWorkThreadHandler::ProcessActions(std::deque<ActionPara>& batch) {
  while (!batch.empty()) {
    if (IsStopping()) {
      OnDropped(batch);
      return;
    }
    const ActionPara action = std::move(batch.front());
    batch.pop_front();
    if (action.kind == kSendPreOrderKind) {
      SendOrder(action.id, false);
    } else if (action.kind == kRunTaskKind) {
      if (action.task) action.task();
    } else if (action.kind == kPlaySoundKind) {
      for (const auto& sound : action.flags) PlayFeedback(sound.first);
    }
  }
}

// Sounds and tasks are simply discarded. A line is logged just for those pre-orders whose claim
// was really given back.
void CWorkThreadHandler::OnDropped(std::deque<ActionPara>& dropped) {
  for (const ActionPara& action : dropped)
    if (action.kind == kSendPreOrderKind && business::ReleaseClaim(action.id))
      TradeLog("CWorkThreadHandler::OnDropped", "预埋单ID:%d未发送，工作线程已停止，恢复为未发送", action.id);
  dropped.clear();
}

void CWorkThreadHandler::PlayFeedback(const std::string& name) {
  if (name.empty()) return;
  SoundPlayer player;
  {
    // The player is copied under the lock and called outside it, so a slow sound holds up nobody
    // and a player may itself call SetSoundPlayer.
    std::lock_guard<std::mutex> g(m_lock);
    player = m_player;
  }
  player(name);
}

void CWorkThreadHandler::Refused(const PreOrderInfo& order, const std::string& reason) {
  // Back to waiting, with the store's back-off for every trigger.
  const bool first = business::OnSendRefused(order.id);
  TradeLog("CWorkThreadHandler::SendOrder", "%s, %s", kSendFailedTitle, reason.c_str());
  if (first) AddSendFailedTip("\t" + reason + "\r\n");
}

// A manual send makes its claim here, an automatic one made it when it was queued. From then on
// both read the order from the store and differ in how a refusal is handled.
bool CWorkThreadHandler::SendOrder(int id, bool manual) {
  if (manual && !business::ClaimPreOrder(id)) {
    AddSendFailedTip("当前项不处于未发送状态!");
    return false;
  }
  PreOrderInfo order;
  // Sent only from the claimed state: one frozen or revoked since is left.
  if (!business::FindPreOrder(order, id) || order.state != kStateSending) return false;
  if (!manual) business::StopOrderToSend(order, id);

  OrderParam& o = order.order;
  if (!SkipsPriceLimits(o) && business::PriceLimitState(o.price, o.key) < 0) {
    const std::string price = business::InstPrice(o.price, o.key.instId);
    if (manual) {
      // Goes straight back to waiting without OnSendRefused, so the user can correct the price and
      // send again at once. An automatic send goes through Refused.
      business::SetPreOrderState(id, kStateWaiting);
      char body[256];
      std::snprintf(body, sizeof body, "\t报单价格不在涨跌范围之内! \r\n报单价格:%s\r\n预埋单ID:%d", price.c_str(), id);
      AddSendFailedTip(body);
    } else {
      char reason[256];
      std::snprintf(reason, sizeof reason, "报单价格不在涨跌范围之内, 报单价格:%s, 预埋单ID:%d", price.c_str(), id);
      Refused(order, reason);
    }
    return false;
  }

  const CConfigMgr& config = CConfigMgr::Instance();
  const bool showSuccess = config.m_TipsAndFeedBackOrderSucceed != 0;
  // The user's option for failure tips counts for manual sends; an automatic failure is asked to
  // show in any case, as nobody is watching it.
  const bool showFailure = manual ? config.m_TipsAndFeedBackOrderFail != 0 : true;
  const int mode = TwoFlagsToIndex(showSuccess, showFailure);
  o.preOrderId = std::to_string(id);
  RspPlaceOrder rsp;
  const int outcome = CTradeHandler::Instance().PlaceOrder(rsp, o, mode);
  // A refusal of a send by hand that the user's options keep from popping
  // up is still kept among the prompts with its reason, as the order
  // panels keep theirs.
  if (manual && outcome != 0 && !CTradeHandler::NeedShowResult(outcome, mode))
    CTradeHandler::ShowResultTip(outcome, kKeptOrderTipKind, kKeptNoPopup,
                                 CLanguageMgr::Instance().GetTipsText("trade", "下单"), rsp, kKeptWithOutcome);
  // This code makes an automatic send wait for another try. The same code on a manual send falls
  // through and marks the order failed.
  if (outcome != 0 && !manual && rsp.rsp_code == kRefusedCode) {
    Refused(order, "预埋单ID:" + std::to_string(id) + "," + rsp.rsp_msg);
    return false;
  }
  business::SetPreOrderState(id, outcome == 0 ? kStateSent : kStateFailed);
  business::NotifyPreOrderChange(id, kPreOrderSentValue);
  // The stop-loss and take-profit orders of a pair exclude each other, so the other one goes once
  // this one is sent. After a failure it stays.
  if (outcome == 0 && (order.kind == kStopLossKind || order.kind == kTakeProfitKind))
    business::RemoveSiblingStopOrder(order);
  return outcome == 0;
}
