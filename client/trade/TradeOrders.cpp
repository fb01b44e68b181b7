// Placing and cancelling orders: the request from the order parameters, the
// code from the trade kind, the detailed tip, the feedback sound and the
// order log line.
#include "client/trade/BusinessServices.h"
#include "client/trade/TradeCodes.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/SimOrderPath.h"
#include "client/trade/TradeHandler.h"

namespace {

// The market kind of this exchange's instruments; others have no order code.
constexpr int kExchangeMarketKind = 1;
constexpr int kOrderTipKind = 1;
constexpr int kCancelTipKind = 3;

// Any nonzero outcome reads as failure. The language pack's own wording is used when it has one,
// otherwise the built-in word.
std::string ResultWord(int outcome) {
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  return outcome != 0 ? TextOrDefault(custom.failed, "失败") : TextOrDefault(custom.sus, "成功");
}

// Ends each line with its own break, so tip bodies are built by plain appending.
std::string TipLine(const std::string& label, const std::string& value) {
  return label + CLanguageMgr::Instance().GetColon() + value + "\r\n";
}

// Combines what was asked (instrument, type, price, hands) with what came back (local order
// number, message). The number is read from rsp, so TakeSentOrder has to run first to fill in a
// simulated one.
std::string OrderTipBody(const RspPlaceOrder& rsp, const OrderParam& order) {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  std::string body = TipLine(TextOrDefault(texts.Custom.Inst, "合约代码"), order.key.instId);
  body += TipLine(TextOrDefault(texts.Custom.TradeType, "交易方式"), business::TradeTypeName(order.tradeType));
  body += TipLine(TextOrDefault(texts.Custom.Price, "价格"), business::OrderPrice(order));
  body += TipLine(TextOrDefault(texts.Custom.Hand, "手数"), std::to_string(order.amount));
  body += TipLine(texts.GetTipsText("LocalOrderNo", "本地报单号"), rsp.local_order_no);
  // An order not sent from a pre-order has no id, and the line is left out rather than shown
  // blank.
  if (!order.preOrderId.empty())
    body += TipLine(texts.GetTipsText("RelatePreOrder", "关联的预埋单ID"), order.preOrderId);
  body += TipLine(texts.GetTipsText("TipsInfo", "提示信息"), rsp.rsp_msg);
  return body;
}

// Weight is hands times the instrument's unit: 3 hands at a unit of 1000 give 3000. When no unit
// is found it returns 0, and the order still goes out with that weight.
double OrderWeight(const OrderParam& order) {
  double unit = 0;
  if (!business::MeasureUnit(order.key.instId, unit)) return 0;
  return order.amount * unit;
}

}  // namespace

// Derives the side and offset fields from the trade type. The kind is first mapped to a market
// index, and that index decides which fields apply. For kind 5 with bs 2 and index 1, the request
// gets bs "s", offset_flag "1" and cov_type "1".
void CTradeHandler::FillOrderTypeFields(ReqPlaceOrder& req, const TradeType& tradeType) {
  const int index = TradeKindToMarketIndex(tradeType.kind);
  req.b_market_id = GetMarketId(index);
  // A side other than 1 or 2 is sent as an empty string.
  req.bs = tradeType.bs == 1 ? "b" : tradeType.bs == 2 ? "s" : "";
  // In this market the offset flag is "0" for every kind, so the switch is skipped.
  if (index == 2) {
    req.offset_flag = "0";
    return;
  }
  // For other indexes just the market id and side are set; the remaining fields keep their initial
  // values.
  if (index != 1) return;
  switch (tradeType.kind) {
    case 3:
      req.offset_flag = "0";
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      req.offset_flag = "1";
      req.cov_type = "1";
      break;
    case 8:
      req.deli_flag = "1";
      break;
    case 9:
      req.deli_flag = "2";
      break;
    // Kinds not listed leave the offset, cover and delivery fields as they were.
    default:
      break;
  }
}

// Called after a successful outcome only. It may write the local order number into rsp, which the
// tip and the log read afterwards.
void CTradeHandler::TakeSentOrder(RspPlaceOrder& rsp, const OrderParam& order) {
  // In the offline mode the simulated exchange works the order; it gives
  // the local order number when the canned answer has none.
  if (CConfigMgr::Instance().IsSimulationMode()) {
    OrderRecord simulated;
    // Copies the order parameters into the base part of the record, leaving the record's own
    // fields as they were created.
    static_cast<OrderParam&>(simulated) = order;
    // The number must be settled before the record is added and registered, so that the simulated
    // order and the reply carry the same one.
    if (rsp.local_order_no.empty()) rsp.local_order_no = COrderHandlerSim::Instance().NextSerial(0);
    simulated.localOrderNo = rsp.local_order_no;
    COrderHandlerSim::Instance().AddOrder(simulated);
  }
  // The order is this login's own: its matches are tipped and an opening
  // match gets its stop orders, whichever window sent it.
  if (!rsp.local_order_no.empty()) CBroadcastHandler::Instance().AddLocalOrderNo(rsp.local_order_no);
}

// Builds the request, sends it, and then reports. Registration comes before the tip and the log
// because both show the local order number.
int CTradeHandler::PlaceOrder(RspPlaceOrder& rsp, const OrderParam& order, int mode) {
  ReqPlaceOrder req;
  req.oper_flag = "1";
  req.match_type = "1";
  req.order_send_type = "1";
  req.acct_no = CCommHandler::Instance().GetHeaderUserId();
  req.cust_id = CAppContext::Instance().GetCustId();
  req.prod_code = order.key.instId;
  req.product_id = order.key.instId;
  req.entr_price = order.price;
  req.entr_amount = order.amount;
  // Drawn anew on each call, so a repeated order gets its own serial request.
  req.client_serial_no = NextClientSerialNo();
  req.entr_weight = OrderWeight(order);
  req.bourse_id = CTradeSession::Instance().GetBranchId();
  req.order_type = order.orderCmd;
  FillOrderTypeFields(req, order.tradeType);

  // Another market kind yields an empty code, yet the transaction is still called and its result
  // judged like any other.
  const std::string code = order.key.marketKind == kExchangeMarketKind ? GetOrderCode(order.tradeType) : std::string();
  const int result = CCommHandler::Instance().DoTransaction(tx::PlaceOrder, rsp, req, code, 0);
  const int outcome = CheckResult(result, rsp.rsp_code);
  if (outcome == 0) TakeSentOrder(rsp, order);
  if (NeedShowResult(outcome, mode)) {
    PromptMsg tip = MakePromptMsg(kOrderTipKind);
    tip.popup = 1;
    tip.title = CLanguageMgr::Instance().GetTipsText("trade", "下单") + ResultWord(outcome);
    tip.body = OrderTipBody(rsp, order);
    CTradeSession::Instance().AddPrompt(tip);
  }
  const CConfigMgr& config = CConfigMgr::Instance();
  // The sound and the log line do not depend on mode: a quiet order is still heard and recorded.
  CAppContext::Instance().PlayFeedbackSound(outcome != 0 ? config.m_TipsAndFeedBackOrderFailSoundFile
                                                         : config.m_TipsAndFeedBackOrderSucceedSoundFile);
  WriteOrderLog(rsp, order, outcome);
  return outcome;
}

void CTradeHandler::WriteOrderLog(const RspPlaceOrder& rsp, const OrderParam& order, int failed) {
  // The eight placeholders match the eight arguments in order, so change both together. The
  // temporaries behind c_str() live until the call ends.
  TradeLog("CTradeHandler::WriteOrderLog",
           "用户下单%s,本地报单号:%s,合约代码:%s,交易类型:%s,价格:%s,手数:%s,关联预埋单ID:%s,提示信息:%s",
           failed ? "失败" : "成功", rsp.local_order_no.c_str(), order.key.instId.c_str(),
           business::TradeTypeName(order.tradeType).c_str(), business::OrderPrice(order).c_str(),
           std::to_string(order.amount).c_str(), order.preOrderId.c_str(), rsp.rsp_msg.c_str());
}

// Follows the steps of Conclude but builds its own tip, which adds the order number and a feedback
// sound.
int CTradeHandler::CancelOrder(RspHeader& rsp, ReqCancelOrder& req, int mode) {
  req.oper_flag = 1;
  const int result = CCommHandler::Instance().DoTransaction(tx::CancelOrder, rsp, req, tx::CancelOrder.code, 0);
  const int outcome = CheckResult(result, rsp.rsp_code);
  if (NeedShowResult(outcome, mode)) {
    CLanguageMgr& texts = CLanguageMgr::Instance();
    const std::string colon = texts.GetColon();
    PromptMsg tip = MakePromptMsg(kCancelTipKind);
    tip.popup = 1;
    // The order number shown is the one requested for cancelling, so it appears even when the
    // reply brings nothing back.
    tip.body = texts.GetTipsText("CancelOrder", "撤单") + ResultWord(outcome) + "！\r\n" +
               texts.GetTipsText("OrderNo", "报单号") + colon + req.cancel_order_no + "\r\n" +
               texts.GetTipsText("TipsInfo", "提示信息") + colon + rsp.rsp_msg + "\r\n";
    CTradeSession::Instance().AddPrompt(tip);
  }
  const CConfigMgr& config = CConfigMgr::Instance();
  CAppContext::Instance().PlayFeedbackSound(outcome != 0 ? config.m_TipsAndFeedBackCancelFailSoundFile
                                                         : config.m_TipsAndFeedBackCancelSucceedSoundFile);
  LogReqResult(tx::CancelOrder.code, result, rsp);
  return outcome;
}
