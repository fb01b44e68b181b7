/*
 * Turns the entries of two pages into pre-orders for CPreOrderMgr: one page makes take-profit and
 * stop-loss orders for a held position, the other an order triggered at a time of day. Each page's
 * Place reads the controls, stops with a message at the first bad entry, asks for confirmation and
 * adds the orders only after a yes. The functions that build the pair, its text and the trigger
 * time touch no control, and the current time comes from m_clock. Both pages share the instrument
 * handling of CConPageDlg, which reloads prices when the combo's choice differs from m_shown.
 */
#include "client/panels/ConDlg.h"

#include <cmath>
#include <cstdlib>

#include "client/business/AlmHtmBase.h"
#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/controls/InputLimits.h"
#include "client/business/OrderFunctions.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"

namespace {

// The price kinds for closing at the other side's best price: a sale takes the bid, a purchase the
// ask.
constexpr int kPriceTypeBid1 = 2;
constexpr int kPriceTypeAsk1 = 3;
constexpr int kCompareAtLeast = 1;
constexpr int kCompareAtMost = 2;
constexpr double kConditionAmountTop = 2000000;
constexpr double kConditionPriceTop = 99999999;
constexpr std::int64_t kSecondsPerDay = 86400;

void SetupCount(CScrollEditEx& edit, double upper) { edit.SetNumberFormat(kRangeBoth, 0, 1, 0, upper, false); }

void SetupPrice(CScrollEditEx& edit, const std::string& instId) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, kConditionPriceTop, false);
  SetPriceSpinByTick(&edit, instId);
}

// Text that does not begin with a number reads as 0, here and in NumberOf, so the callers' range
// checks also catch empty fields.
int ConditionIntOf(const CScrollEditEx& edit) { return std::atoi(edit.GetText().c_str()); }
double NumberOf(const CScrollEditEx& edit) { return std::atof(edit.GetText().c_str()); }

// Tells the windows that follow the chosen instrument.
void AnnounceInstrument(const InstKey& key) {
  if (key.instId.empty()) return;
  OrderParam order;
  order.key = key;
  // The order lives on this stack frame, so a receiver may use the pointer only until Notify
  // returns and has to copy what it keeps.
  CMsgNotifyMgr::Instance().Notify(kGroupInstrumentChosen, kMsgOrderProposal, reinterpret_cast<WPARAM>(&order), 0);
}

// The quote-driven market's orders take its own kind, whatever the
// open/close selector shows: the dealer buys and sells, nothing is opened
// or closed there.
bool IsQuoteDrivenInst(const InstKey& key) {
  // An empty key counts as not quote-driven, and its kind is not looked up.
  return !key.instId.empty() && CInstMgr::Instance().GetInstKind(key) == kQuoteDrivenMarketKind;
}

// The items are loaded before the last ordered instrument is selected; with none recorded the
// combo stays as the loading left it.
void SetupInstCombo(CCmbProcode& combo, CWnd* owner) {
  combo.SetOptions(1, 7, false, CCmbProcode::kSourceListAndTable, owner, nullptr, false, "");
  combo.ReloadItems(false);
  const std::string last = CConfigMgr::Instance().GetLastOrderInst();
  if (!last.empty()) combo.SelectInst(InstKey(last));
}

}  // namespace

// Only the seconds vary: the time 1700000000 gives "HSPL001700000000". Place makes the key once
// and both orders of the pair carry it.
std::string StopPairKey(std::time_t now) { return "HSPL00" + std::to_string(static_cast<long long>(now)); }

// Makes at most two closing orders, take profit first, and leaves out the one whose price is zero.
// For a long position with profit price 460 and loss price 440, both orders sell; the first
// triggers at 460 or above, the second at 440 or below. For a short position both buy and the
// comparisons swap. Two zero prices give an empty list, which Place rules out beforehand.
std::vector<PreOrderInfo> BuildStopPair(const StopPairInput& in) {
  std::vector<PreOrderInfo> orders;
  OrderParam base = in.base;
  // The order has no fixed price of its own; the trigger's price type and slippage ticks describe
  // it instead.
  base.price = 0;
  base.tradeType.Set(in.positionLong ? kSideSell : kSideBuy,
                     IsQuoteDrivenInst(base.key) ? kQuoteDrivenTradeKind : kKindClose);
  const bool sells = base.tradeType.bs == kSideSell;
  auto build = [&](int kind, double price, int basis, double ticks, int longCompare) {
    PreOrderInfo order;
    order.order = base;
    order.kind = kind;
    PreOrderTrigger& t = order.trigger;
    t.triggerBasis = kPriceTypeLast;
    t.triggerPrice = price;
    // Callers pass the comparison that suits a long position, and a short one gets the opposite.
    t.comparison = in.positionLong ? longCompare : (longCompare == kCompareAtLeast ? kCompareAtMost : kCompareAtLeast);
    t.positionIsLong = in.positionLong ? 1 : 0;
    // Basis 1 is the last price; any other value means the best price of the other side, which
    // depends on whether the order sells.
    t.orderPriceType = basis == 1 ? kPriceTypeLast : (sells ? kPriceTypeBid1 : kPriceTypeAsk1);
    // The 0.1 keeps a count that lies just under a whole number from losing one in the cut:
    // 2.99999 becomes 3.09999 and then 3, while an exact 3 stays 3.
    const int whole = static_cast<int>(ticks + 0.1);
    // The sign carries the direction: 3 ticks are stored as 3 for a long position and as -3 for a
    // short one.
    t.slippageTicks = in.positionLong ? whole : -whole;
    SetRelateMatchNo(order, in.pairKey);
    orders.push_back(order);
  };
  if (!IsZeroValue(in.profitPrice))
    build(kPreOrderTakeProfit, in.profitPrice, in.profitBasis, in.profitTicks, kCompareAtLeast);
  if (!IsZeroValue(in.lossPrice)) build(kPreOrderStopLoss, in.lossPrice, in.lossBasis, in.lossTicks, kCompareAtMost);
  return orders;
}

// Adds one block of text for each order, in list order. Any kind other than take profit is
// labelled as a stop loss, so it suits only lists such as BuildStopPair makes.
std::string StopPairConfirmation(const std::vector<PreOrderInfo>& orders) {
  std::string text;
  for (const PreOrderInfo& o : orders) {
    const char* word = o.kind == kPreOrderTakeProfit ? "止盈单" : "止损单";
    text += FormatText(
        "【%s】合约代码：%s\r\n               交易方式：%s\r\n               报单价格：%s\r\n"
        "               报单手数：%s\r\n               触发条件：%s\r\n",
        word, o.order.key.instId.c_str(), GetTradeTypeName(o.order.tradeType).c_str(), GetPreOrderPriceText(o).c_str(),
        std::to_string(o.order.amount).c_str(), GetPreOrderConditionText(o).c_str());
  }
  return text;
}

// Puts the given time on today's local date and moves it on by a day if it has passed. At 14:30:00
// a request for 09:00:00 yields tomorrow's 09:00:00 with moved set, while 14:30:00 itself is not
// earlier than now and stays today.
std::int64_t TimedTriggerTime(std::time_t now, int hour, int minute, int second, bool& moved) {
  std::tm local = {};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether daylight saving applies at the new time, instead of keeping the
  // state that belonged to now.
  local.tm_isdst = -1;
  std::int64_t when = static_cast<std::int64_t>(std::mktime(&local));
  moved = when < static_cast<std::int64_t>(now);
  if (moved) when += kSecondsPerDay;
  return when;
}

// ---- the pages ----

BEGIN_MESSAGE_MAP(CConPageDlg, CDragBaseDlg)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstChanged)
END_MESSAGE_MAP()

CConPageDlg::CConPageDlg(UINT templateId, CWnd* parent)
    : CDragBaseDlg(templateId, parent, false), m_clock([] { return std::time(nullptr); }) {}

// Calls the handler directly, so the prices follow even if the combo sends no message. Should one
// come as well, the comparison with m_shown makes it harmless.
void CConPageDlg::SelectInst(const InstKey& key) {
  m_inst.SelectInst(key);
  OnInstChanged(0, 0);
}

LRESULT CConPageDlg::OnInstChanged(WPARAM, LPARAM) {
  const InstKey key = m_inst.GetSelInst();
  // The pages' RefreshPrices sets m_shown, so a repeated message for the same instrument neither
  // overwrites typed prices nor announces it again.
  if (key != m_shown) {
    RefreshPrices();
    AnnounceInstrument(key);
  }
  return 0;
}

// ---- take profit and stop loss ----

CPreBuy::CPreBuy(CWnd* parent) : CConPageDlg(IDD_PRE_BUY, parent) {}

void CPreBuy::DoDataExchange(CDataExchange* dx) {
  CDragBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_CON_INST, m_inst);
  DDX_Control(dx, IDC_CON_AMOUNT, m_amount);
  DDX_Control(dx, IDC_CON_PROFIT_PRICE, m_profitPrice);
  DDX_Control(dx, IDC_CON_PROFIT_TICKS, m_profitTicks);
  DDX_Control(dx, IDC_CON_LOSS_PRICE, m_lossPrice);
  DDX_Control(dx, IDC_CON_LOSS_TICKS, m_lossTicks);
  DDX_Control(dx, IDC_CON_PROFIT_BASIS, m_profitBasis);
  DDX_Control(dx, IDC_CON_LOSS_BASIS, m_lossBasis);
}

BOOL CPreBuy::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  SetupInstCombo(m_inst, this);
  for (CScrollEditEx* edit : {&m_amount, &m_profitTicks, &m_lossTicks}) SetupCount(*edit, kConditionAmountTop);
  m_amount.SetText("1", true);
  m_profitTicks.SetText("0", true);
  m_lossTicks.SetText("0", true);
  CheckRadioButton(IDC_CON_LONG, IDC_CON_SHORT, IDC_CON_LONG);
  // Reads the radio buttons, so it has to follow the choice of the default side.
  ShowComparisons();
  for (CBaseComboBox* combo : {&m_profitBasis, &m_lossBasis}) {
    // Place passes on the item data and not the text: 0 for the other side's price, 1 for the last
    // price, as BuildStopPair expects.
    combo->ResetContent();
    combo->InsertItemData(0, "对手价", 0);
    combo->InsertItemData(1, "最新价", 1);
    combo->SetCurSel(0);
  }
  RefreshPrices();
  return TRUE;
}

// Changes only the signs on display. BuildStopPair derives the real comparisons from the
// position's side, and both have to follow the same rule.
void CPreBuy::ShowComparisons() {
  const bool isLong = IsDlgButtonChecked(IDC_CON_LONG) != 0;
  SetDlgItemText(IDC_CON_PROFIT_COMPARE, isLong ? ">=" : "<=");
  SetDlgItemText(IDC_CON_LOSS_COMPARE, isLong ? "<=" : ">=");
}

// Both edits start at the last price, so both orders are proposed. Setting one price to zero drops
// that order, because Place and BuildStopPair read zero as not set.
void CPreBuy::RefreshPrices() {
  const InstKey key = m_inst.GetSelInst();
  QuoteRecord quote;
  quote.key = key;
  CQuoteCache::Instance().FindQuote(quote);  // none: 0
  for (CScrollEditEx* edit : {&m_profitPrice, &m_lossPrice}) {
    SetupPrice(*edit, key.instId);
    edit->SetText(FormatInstPricePlain(quote.GetPriceByType(kPriceTypeLast), key.instId).c_str(), false);
  }
  m_shown = key;
}

BOOL CPreBuy::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // a side's click shows its comparisons; its press or double click is no choice
  const bool click = !lParam || HIWORD(wParam) == BN_CLICKED;
  // A command with a zero lParam comes from no control and has no button notification to test, so
  // it counts as a click.
  if (click && (id == IDC_CON_LONG || id == IDC_CON_SHORT)) {
    const BOOL handled = CDragBaseDlg::OnCommand(wParam, lParam);
    ShowComparisons();
    return handled;
  }
  return CDragBaseDlg::OnCommand(wParam, lParam);
}

void CPreBuy::Place() {
  CAppContext& app = CAppContext::Instance();
  StopPairInput in;
  in.base.key = m_inst.GetSelInst();
  if (in.base.key.instId.empty()) {
    app.ShowMessage("请选择合约代码！", this);
    return;
  }
  in.base.amount = ConditionIntOf(m_amount);
  if (in.base.amount <= 0) {
    app.ShowMessage("下单手数必须大于0！", this);
    return;
  }
  in.positionLong = IsDlgButtonChecked(IDC_CON_LONG) != 0;
  const bool quoteDriven = IsQuoteDrivenInst(in.base.key);
  // The type has to be set before the copy for the holdings measurement is taken below;
  // BuildStopPair sets the same type again for itself.
  in.base.tradeType.Set(in.positionLong ? kSideSell : kSideBuy, quoteDriven ? kQuoteDrivenTradeKind : kKindClose);
  in.profitPrice = NumberOf(m_profitPrice);
  in.lossPrice = NumberOf(m_lossPrice);
  const bool profitSet = !IsZeroValue(in.profitPrice);
  const bool lossSet = !IsZeroValue(in.lossPrice);
  if (!profitSet && !lossSet) {
    app.ShowMessage("止盈止损必须至少设置一个有效的价格！", this);
    return;
  }
  CQuoteCache& quotes = CQuoteCache::Instance();
  // State 0 means the price lies within the day's limits. A price that is not set is not checked,
  // since no order comes of it.
  if (profitSet && quotes.GetPriceLimitState(in.profitPrice, in.base.key) != 0) {
    app.ShowMessage("止盈价格要在涨跌停板之间！", this);
    return;
  }
  if (lossSet && quotes.GetPriceLimitState(in.lossPrice, in.base.key) != 0) {
    app.ShowMessage("止损价格要在涨跌停板之间！", this);
    return;
  }
  // The measurement sets the amount and price of what it is given: a copy,
  // so the pair keeps the customer's quantity.
  OrderParam probe = in.base;
  // What a quote-driven position holds is the lots of its storage; it has
  // no short side.
  CCustPosiCache& holdings = CCustPosiCache::Instance();
  // For a quote-driven instrument the short side yields 0, so the check below refuses any amount
  // there.
  const int most = !quoteDriven      ? holdings.GetMaxOrderAmount(probe)
                   : in.positionLong ? holdings.GetStorCanUseLots(in.base.key)
                                     : 0;
  // A negative figure refuses nothing. With 3 lots available an amount of 3 passes and 4 is
  // refused.
  if (most >= 0 && most < in.base.amount) {
    app.ShowMessage("下单手数超过最大可用持仓", this);
    m_amount.SetEditFocus();
    return;
  }
  in.pairKey = StopPairKey(m_clock());
  in.profitBasis = m_profitBasis.GetCurItemData();
  in.lossBasis = m_lossBasis.GetCurItemData();
  in.profitTicks = NumberOf(m_profitTicks);
  in.lossTicks = NumberOf(m_lossTicks);
  // Built before the question, so that the confirmation describes the very orders that are added
  // afterwards.
  std::vector<PreOrderInfo> orders = BuildStopPair(in);
  if (app.ShowMessageBox(StopPairConfirmation(orders), "止盈止损单下单确认", this, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return;
  for (PreOrderInfo& order : orders) {
    // Stamped after the yes, so the time is that of the acceptance and not of the opening of the
    // box.
    order.createText = GetTimeText();
    CPreOrderMgr::Instance().AddPreOrder(order);
  }
}

// ---- timed order ----

CTimePreDlg::CTimePreDlg(CWnd* parent) : CConPageDlg(IDD_TIME_PRE, parent) {}

void CTimePreDlg::DoDataExchange(CDataExchange* dx) {
  CDragBaseDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_CON_INST, m_inst);
  DDX_Control(dx, IDC_CON_SIDE, m_side);
  DDX_Control(dx, IDC_CON_OPEN_CLOSE, m_openClose);
  DDX_Control(dx, IDC_CON_AMOUNT, m_amount);
  DDX_Control(dx, IDC_CON_PRICE, m_price);
  DDX_Control(dx, IDC_CON_HOUR, m_hour);
  DDX_Control(dx, IDC_CON_MINUTE, m_minute);
  DDX_Control(dx, IDC_CON_SECOND, m_second);
}

BOOL CTimePreDlg::OnInitDialog() {
  CDragBaseDlg::OnInitDialog();
  SetupInstCombo(m_inst, this);
  // Side and open/close kind are set before RefreshPrices, which asks for the default price of the
  // selected side.
  m_side.SetBS(kSideBuy);
  m_openClose.SetKP(kKindOpen);
  SetupCount(m_amount, kConditionAmountTop);
  // These edits accept values up to 99; the real limits of 23 and 59 are enforced in Place.
  SetupCount(m_hour, 99);
  SetupCount(m_minute, 99);
  SetupCount(m_second, 99);
  RefreshPrices();
  m_amount.SetText("1", true);
  // Replaces the price RefreshPrices has just written. Place refuses 0, so a price has to be typed
  // or come from a change of instrument.
  m_price.SetText("0", false);
  for (CScrollEditEx* edit : {&m_hour, &m_minute, &m_second}) edit->SetText("0", true);
  return TRUE;
}

void CTimePreDlg::RefreshPrices() {
  const InstKey key = m_inst.GetSelInst();
  SetupPrice(m_price, key.instId);
  // The selector has no say for a quote-driven instrument: Place then uses the fixed kind,
  // whatever the hidden control holds.
  m_openClose.ShowWindow(IsQuoteDrivenInst(key) ? SW_HIDE : SW_SHOW);
  QuoteRecord quote;
  quote.key = key;
  double price = 0;
  if (CQuoteCache::Instance().FindQuote(quote)) price = GetDefaultOrderPriceValue(quote, m_side.GetBS());
  m_price.SetText(FormatInstPricePlain(price, key.instId).c_str(), false);
  m_shown = key;
}

void CTimePreDlg::Place() {
  CAppContext& app = CAppContext::Instance();
  const InstKey key = m_inst.GetSelInst();
  const int side = m_side.GetBS();
  const int kind = IsQuoteDrivenInst(key) ? kQuoteDrivenTradeKind : m_openClose.GetKP();
  const int amount = ConditionIntOf(m_amount);
  const double price = NumberOf(m_price);
  const int hour = ConditionIntOf(m_hour), minute = ConditionIntOf(m_minute), second = ConditionIntOf(m_second);
  // The chain keeps only the first failure, so the customer gets one message at a time, in the
  // order of the tests.
  const char* refusal = nullptr;
  if (key.instId.empty()) refusal = "请选择合约代码！";
  else if (side == 0) refusal = "请选择买卖方向！";
  else if (kind == 0) refusal = "请选择开平方向！";
  else if (amount < 1) refusal = "请输入手数！";
  else if (price <= 0) refusal = "请输入价格！";
  else if (hour > 23) refusal = "触发时间【小时】输入不合法！";
  else if (minute > 59) refusal = "触发时间【分钟】输入不合法！";
  else if (second > 59) refusal = "触发时间【秒钟】输入不合法！";
  if (refusal) {
    app.ShowMessage(refusal, this);
    return;
  }
  PreOrderInfo order;
  order.kind = kPreOrderTimed;
  bool moved = false;
  // The trigger time is fixed before the question is asked, so waiting in the box does not shift
  // it. The moved flag serves only the note in the confirmation.
  order.trigger.triggerTime = TimedTriggerTime(m_clock(), hour, minute, second, moved);
  order.order.key = key;
  order.order.amount = amount;
  order.order.price = price;
  order.order.orderCmd = "0";
  order.order.tradeType.Set(side, kind);
  order.createText = GetTimeText();
  std::string text =
      FormatText("预埋单类型：%s\r\n  下单信息：%s按价格%s%s%d手\r\n  触发时间：%s", GetPreOrderTypeText(order).c_str(),
                 key.instId.c_str(), FormatOrderPrice(order.order).c_str(),
                 GetTradeTypeName(order.order.tradeType).c_str(), amount, GetPreOrderConditionText(order).c_str());
  if (moved) text += "\r\n  提示信息：用户设定时间小于当前时间，自动转换为第二天该时间触发！";
  if (app.ShowMessageBox(text, "预埋单下单确认", this, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  CPreOrderMgr::Instance().AddPreOrder(order);
}

// ---- the window ----

CConDlg::CConDlg(CWnd* parent) : CTabDlg(IDD_CON, parent, false), m_stop(this), m_timed(this) {}

BOOL CConDlg::OnInitDialog() {
  CTabDlg::OnInitDialog();
  // The pages are created as children of the tab control before AddPage receives them, and a tab
  // is selected only once both are in place.
  m_stop.Create(IDD_PRE_BUY, &GetTabCtrl());
  m_timed.Create(IDD_TIME_PRE, &GetTabCtrl());
  m_stop.ShowWindow(SW_SHOW);
  m_timed.ShowWindow(SW_SHOW);
  AddPage("止盈止损", &m_stop);
  AddPage("定时触发", &m_timed);
  GetTabCtrl().SelectTab(0);
  CRect client;
  GetClientRect(&client);
  // Sends the current size by hand after the pages were added, so that the size handling takes
  // them into account from the start.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}
