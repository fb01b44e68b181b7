/*
 * Decides whether an order may leave a trading panel and sends it if so. The checks and
 * confirmations return true to go on, and show their own messages or questions when something
 * stands in the way. SendCheckedOrder does not rely on them: it tests the order again through
 * OrderRefusal before it calls the replaceable order function or, when that is empty, the trade
 * handler. The confirmations read their switches from CConfigMgr and write a changed answer back,
 * so one answer affects later orders.
 */
#include "client/panels/OrderChecks.h"

#include <cmath>

#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/OrderCodes.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr int kKindNeutral = 9;
constexpr int kLastPriceType = 1;
constexpr double kPriceTolerance = 0.001;

// The function object lives inside this accessor, so it is built at first use and can be set at
// any time during startup. It stays empty until SetPlaceOrderFunction fills it.
PlaceOrderFunction& PlaceOrderSeam() {
  static PlaceOrderFunction function;
  return function;
}

CancelOrderFunction& CancelOrderSeam() {
  static CancelOrderFunction function;
  return function;
}

std::string Tips(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }

void Warn(const std::string& text, CWnd* focus) {
  CAppContext::Instance().ShowMessage(text);
  if (focus != nullptr && ::IsWindow(focus->GetSafeHwnd())) focus->SetFocus();
}

bool AskYesNo(const std::string& text, const std::string& caption) {
  return CAppContext::Instance().ShowMessageBox(text, caption, nullptr, MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// A missing edit, or one without a window, counts as taking part. Only an existing but disabled
// edit makes CheckPrice skip its tests.
bool EditTakesPart(CWnd* edit) {
  return edit == nullptr || !::IsWindow(edit->GetSafeHwnd()) || edit->IsWindowEnabled();
}

// Whether the order closes or sells more than the customer holds.
bool IsOverflow(const OrderParam& order) {
  const int market = CInstMgr::Instance().GetInstKind(order.key);
  if ((market == kMarketDeferred || market == kMarketForward) && order.tradeType.kind == kKindClose) {
    // A closable count of 0, which is also the starting value, gives no warning here. With 3
    // closable an order of 5 warns and an order of 3 does not.
    int closable = 0;
    // Selling closes the long side, buying the short side.
    CCustPosiCache::Instance().GetSideCanUse(closable, order.key, order.tradeType.bs == kSideSell);
    return closable > 0 && closable < order.amount;
  }
  if (market == kMarketSpot && order.tradeType.bs == kSideSell) {
    // Storage is counted in grams and the order in lots, so the lots are turned into weight before
    // the two are compared.
    const double grams = CCustPosiCache::Instance().GetStorCanUse(order.key);
    return grams < CInstMgr::Instance().LotsToWeightRounded(order.amount, order.key);
  }
  return false;
}

}  // namespace

bool IsDeliveryTradeKind(int kind) { return kind == kKindDelivery || kind == kKindNeutral; }

// The first missing part ends the check, so the user sees one message at a time. A side or kind of
// 0 means that nothing was chosen.
bool CheckInstAndDirection(const OrderParam& order) {
  if (order.key.instId.empty()) {
    Warn(Tips("ProCodeNull", "请选择合约代码！"), nullptr);
    return false;
  }
  if (order.tradeType.bs == 0) {
    Warn(Tips("BSNull", "请选择买卖方向！"), nullptr);
    return false;
  }
  if (order.tradeType.kind == 0) {
    Warn(Tips("KPNull", "请选择开平方向！"), nullptr);
    return false;
  }
  return true;
}

bool CheckAmount(const OrderParam& order, CWnd* amountEdit, int maxAmount) {
  if (order.amount <= 0) {
    Warn(Tips("AmountNull", "手数必须大于0！"), amountEdit);
    return false;
  }
  // Both limits are gathered into one question. With 50 lots, a maxAmount of 30 and a per-order
  // limit of 20, the user sees two lines and answers once. A negative maxAmount or a limit of 0 or
  // less switches its line off, while a maxAmount of 0 still warns for every positive quantity.
  std::string warnings;
  auto add = [&warnings](const std::string& line) { warnings += (warnings.empty() ? "" : "\r\n") + line; };
  if (maxAmount >= 0 && order.amount > maxAmount) add(Tips("AmountUpperMaxAmount", "手数大于最大下单手数"));
  const int limit = CConfigMgr::Instance().m_RiskSimpleMaxHand;
  if (limit > 0 && order.amount > limit) add(Tips("AmountUpperOneOrderAmount", "手数大于单笔最大下单限制"));
  if (warnings.empty()) return true;
  if (AskYesNo(warnings + "\r\n" + Tips("IsContinue", "是否继续？"), Tips("Tips", "提示"))) return true;
  if (amountEdit != nullptr && ::IsWindow(amountEdit->GetSafeHwnd())) amountEdit->SetFocus();
  return false;
}

bool CheckPrice(const OrderParam& order, CWnd* priceEdit) {
  if (!EditTakesPart(priceEdit) || IsDeliveryTradeKind(order.tradeType.kind)) return true;
  if (CQuoteCache::Instance().GetPriceLimitState(order.price, order.key) < 0) {
    Warn(Tips("PriceException", "报单价格不在涨跌范围之内！"), priceEdit);
    return false;
  }
  const int offsetTicks = CConfigMgr::Instance().m_RiskOffsetPrice;
  if (offsetTicks <= 0) return true;
  // If the quote lookup leaves the last price at 0, the distance below is the whole order price,
  // so the question is likely to appear.
  double tick = 0, last = 0;
  CInstMgr::Instance().GetTickSize(tick, order.key);
  CQuoteCache::Instance().GetQuoteValue(last, kLastPriceType, order.key);
  // The setting counts ticks, so 10 ticks of 0.01 allow a distance of 0.1: with a last price of
  // 400.00, 400.05 passes and 400.20 asks. The tolerance keeps rounding noise from turning a price
  // exactly on the border into a question.
  if (CompareDouble(offsetTicks * tick, std::fabs(last - order.price), kPriceTolerance) >= 0) return true;
  if (AskYesNo(Tips("OffsetLastPrice", "委托价格偏离最新价设定价位,是否继续？"), Tips("Tips", "提示"))) return true;
  if (priceEdit != nullptr && ::IsWindow(priceEdit->GetSafeHwnd())) priceEdit->SetFocus();
  return false;
}

bool ConfirmOrder(const OrderParam& order) {
  CConfigMgr& config = CConfigMgr::Instance();
  // The overflow question comes first and is independent of the general confirmation. Refusing it
  // ends the call before the second dialog is built.
  if (config.m_PosiOFConfirm && IsOverflow(order)) {
    if (!ConfirmWithOption(Tips("PosiOverFlowTip", "库存/持仓报单溢出提示"),
                           Tips("PosiOverFlow", "平仓/卖出库存超过当前可用量，继续报单？"), config.m_PosiOFConfirm,
                           "PosiOFConfirm"))
      return false;
  }
  if (!config.m_AskConfirm) return true;
  CConfirmDlg dialog(nullptr, true);
  dialog.SetText(GetTradeTypeName(order.tradeType), FormatOrderSummary(order));
  // The answer is stored before the question about future prompts, so that question cannot change
  // whether this order goes out. The option can change even when the order itself is cancelled.
  const bool ok = dialog.DoModal() == IDOK;
  // Switching the confirmation off is asked once more; only Yes keeps it.
  if (dialog.ask_again != config.m_AskConfirm &&
      AskYesNo(Tips("NextNoWarning", "关闭此提示可能造成意外报单，确认下次不提示？"), Tips("Confirm", "确认"))) {
    config.m_AskConfirm = dialog.ask_again;
    WriteSystemOption("AskConfirm", config.m_AskConfirm);
  }
  return ok;
}

bool ConfirmQuoteOrder(CWnd* owner, const OrderParam& order, UINT boxStyle) {
  CConfigMgr& config = CConfigMgr::Instance();
  // Unlike ConfirmOrder, this makes no overflow test; with the confirmation switched off the order
  // passes without any question.
  if (!config.m_AskConfirm) return true;
  CConfirmDlg box(owner, true);
  box.SetText("报价下单", FormatOrderConfirm(order));
  const bool ok = box.DoModal() == IDOK;
  if (box.ask_again != config.m_AskConfirm &&
      CAppContext::Instance().ShowMessageBox(Tips("NextNoWarning", "关闭此提示可能造成意外报单，确认下次不提示？"),
                                             Tips("Confirm", "确认"), owner, boxStyle) == IDYES) {
    config.m_AskConfirm = box.ask_again;
    WriteSystemOption("AskConfirm", box.ask_again);
  }
  return ok;
}

double RoundOrderPrice(double price) {
  constexpr int kPriceDecimals = 2;
  // The rounding works in place on the by-value parameter, so the caller's price stays as it was.
  RoundToDecimals(price, kPriceDecimals);
  return price;
}

// The order of the tests decides which message wins when several parts are missing. The trade kind
// has no test of its own; a combination of side and kind without an order code is caught by the
// last one.
std::string OrderRefusal(const OrderParam& order) {
  if (order.key.instId.empty()) return Tips("ProCodeNull", "请选择合约代码！");
  if (order.tradeType.bs == 0) return Tips("BSNull", "请选择买卖方向！");
  if (order.amount <= 0) return Tips("AmountNull", "手数必须大于0！");
  if (order.orderCmd.empty()) return Tips("OrderTypeNull", "请选择指令类型！");
  if (GetOrderCode(order.tradeType).empty()) return Tips("TradeTypeNoOrder", "该交易方式不能下单！");
  return std::string();
}

int SendCheckedOrder(RspPlaceOrder& rsp, OrderParam order, int tipMode, bool askDailyStatement,
                     bool keepUnshownFailure) {
  // A refusal returns before rsp is written, so a caller that gets -1 finds in rsp only what it
  // held before.
  const std::string refusal = OrderRefusal(order);
  if (!refusal.empty()) {
    Warn(refusal, nullptr);
    return -1;
  }
  // The order is a copy, so clearing the price does not reach the caller. It has to happen before
  // the call below, which sends the order as it stands.
  if (IsMarketOrderType(order.orderCmd)) order.price = 0;
  const PlaceOrderFunction& seam = PlaceOrderSeam();
  const int result = seam ? seam(rsp, order, tipMode) : CTradeHandler::Instance().PlaceOrder(rsp, order, tipMode);
  if (keepUnshownFailure) KeepUnshownOrderFailure(result, tipMode, rsp);
  // Yes only sends the main window its command. The order is not sent a second time, and the
  // caller still gets the result of the first attempt.
  if (askDailyStatement && rsp.rsp_code == kDailyStatementUnconfirmed &&
      AskYesNo(Tips("UnConfirmDailyOrder", "未确认日结单，请确认日结单后再下单。是否现在确认日结单？"),
               Tips("Order", "下单")))
    CAppContext::Instance().SendMainWndMsg(WM_COMMAND, kCommandConfirmDailyStatement, 0);
  return result;
}

namespace {
// The kinds of the order and the cancellation tips among the prompts.
constexpr int kOrderTipKind = 1;
constexpr int kCancelTipKind = 3;

void KeepUnshownFailure(int result, int tipMode, const RspHeader& rsp, int kind, const std::string& operation) {
  // A success has nothing to keep, and a failure that the tip mode already shows would otherwise
  // be told twice.
  if (result == 0 || CTradeHandler::NeedShowResult(result, tipMode)) return;
  constexpr int kNoPopup = 0;
  constexpr int kAppendOutcome = 1;
  CTradeHandler::ShowResultTip(result, kind, kNoPopup, operation, rsp, kAppendOutcome);
}
}  // namespace

void KeepUnshownOrderFailure(int result, int tipMode, const RspHeader& rsp) {
  KeepUnshownFailure(result, tipMode, rsp, kOrderTipKind, Tips("trade", "下单"));
}

void KeepUnshownCancelFailure(int result, int tipMode, const RspHeader& rsp) {
  KeepUnshownFailure(result, tipMode, rsp, kCancelTipKind, Tips("CancelOrder", "撤单"));
}

int OrderTipMode() {
  const CConfigMgr& config = CConfigMgr::Instance();
  // Comparing with 0 first makes any nonzero setting count as switched on.
  return TwoFlagsToIndex(config.m_TipsAndFeedBackOrderSucceed != 0, config.m_TipsAndFeedBackOrderFail != 0);
}

int CancelTipMode() {
  const CConfigMgr& config = CConfigMgr::Instance();
  return TwoFlagsToIndex(config.m_TipsAndFeedBackCancelSucceed != 0, config.m_TipsAndFeedBackCancelFail != 0);
}

void SetPlaceOrderFunction(PlaceOrderFunction function) { PlaceOrderSeam() = std::move(function); }
void SetCancelOrderFunction(CancelOrderFunction function) { CancelOrderSeam() = std::move(function); }

// No check is made and no tip is kept here. A caller that wants a hidden failure recorded calls
// KeepUnshownCancelFailure with the result.
int CallCancelOrder(RspHeader& rsp, ReqCancelOrder& req, int mode) {
  const CancelOrderFunction& seam = CancelOrderSeam();
  return seam ? seam(rsp, req, mode) : CTradeHandler::Instance().CancelOrder(rsp, req, mode);
}
