/*
 * Collects the sending rule for an order and packs both into a `PreOrderInfo` record. Each dialog
 * works on its own copy in `m_order`; `OnInitDialog` attaches the controls, fills the combos and
 * loads a trigger price from the quote cache, and a change of price type loads it again. `OnOK`
 * builds the record, using shared helpers to read the trigger and to refuse a local condition that
 * already holds. The record goes to `CPreOrderMgr`, whose id is kept in `m_addedId`, or, for a
 * server condition, to `CTradeHandler`. The base `OnOK` comes last, so an early return leaves the
 * dialog open.
 */
#include "client/panels/PreOrderSettingDlg.h"

#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/controls/InputLimits.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr int kSettingNoPriceType = 26;
constexpr double kSettingPriceTop = 99999999;
// The controls of the condition row, shown or hidden together.
constexpr int kRowControls[] = {IDC_PRE_SET_WHEN, IDC_PRE_SET_PRICE_TYPE, IDC_PRE_SET_COMPARE, IDC_PRE_SET_PRICE,
                                IDC_PRE_SET_TIME};
// The controls below the row, moved by its height.
constexpr int kBelowRow[] = {IDC_PRE_SET_SUMMARY, IDOK, IDCANCEL};

std::string SettingTips(const char* key, const char* text) { return CLanguageMgr::Instance().GetTipsText(key, text); }

// These captions are looked up in the `PreOrderSetting` section of the current language's file,
// while `SettingTips` asks the language manager, so a new text needs its key in the matching
// place.
std::string SettingSectionText(const char* key, const char* text) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString("PreOrderSetting", key, config.GetLanguageFilePath(), text);
}

// Both dialogs call this before `FillTriggerPrice`, so the format, the upper limit and the tick
// step are in place when the first price is written into the field.
void SetupPriceEdit(CScrollEditEx& edit, const std::string& instId) {
  edit.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, kSettingPriceTop, false);
  SetPriceSpinByTick(&edit, instId);
  edit.SetTextColor(SchemeColor("clrText"));
  edit.SetBkColor(SchemeColor("clrbk"));
}

// Reads the condition row into the record's trigger.
void ReadTrigger(PreOrderInfo& record, const CCmbQtPriceType& type, const CCmbCompareType& compare,
                 const CScrollEditEx& price) {
  // `GetCurSel` is negative when nothing is selected; the combo is then not asked for a type and
  // the fixed basis is stored.
  record.trigger.triggerBasis = type.GetCurSel() < 0 ? kSettingNoPriceType : type.GetCurPriceType();
  record.trigger.comparison = compare.GetCurItemData();
  // `atof` stops at the first character that cannot belong to a number and gives 0 for empty text:
  // "450.25" reads as 450.25, but "1,234" as 1. The field therefore has to hold text without
  // grouping marks.
  record.trigger.triggerPrice = std::atof(price.GetText().c_str());
}

// Returns true when the order must not be stored, after telling the customer why. The check gets
// the whole record, so both callers set its kind and trigger first.
bool RefuseMetCondition(const PreOrderInfo& record, CWnd* owner) {
  if (!CPreOrderMgr::IsConditionMetNow(record)) return false;
  CAppContext::Instance().ShowMessageBox(
      SettingTips("TradeConditionSend", "当前合约已满足当前设置条件，不能添加本地条件预埋单！"),
      SettingTips("Tips", "提示"), owner, MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace

void FillCompareCombo(CCmbCompareType& combo) {
  // Without the reset a second call would double the entries. Each code is inserted at the current
  // count, which keeps them in the order 1, 2, 3 and makes position 0 the code 1.
  combo.ResetContent();
  for (int code : {1, 2, 3}) combo.InsertCodeItem(combo.GetCount(), code);
  combo.SetCurSel(0);
}

std::string PreOrderSummary(const OrderParam& order) {
  const std::string hands = std::to_string(order.amount) + "手";
  if (order.tradeType.IsKind8() || order.tradeType.IsKind9())
    return order.key.instId + GetTradeTypeName(order.tradeType) + hands;
  return order.key.instId + "按价格" + FormatOrderPrice(order) + GetTradeTypeName(order.tradeType) + hands;
}

// ---- from the order entry panel ----

BEGIN_MESSAGE_MAP(CPreOrderSettingDlg, CBaseDialog)
ON_MESSAGE(kMsgPriceTypeChanged, OnPriceTypeChanged)
END_MESSAGE_MAP()

CPreOrderSettingDlg::CPreOrderSettingDlg(const OrderParam& order, CWnd* parent)
    : CBaseDialog(IDD_PRE_ORDER_SETTING, parent, false), m_order(order) {}

// `DDX_Control` ties the members to the dialog's controls during the first data exchange, which
// the base `OnInitDialog` sets off. Before that they have no window to work on.
void CPreOrderSettingDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRE_SET_PRICE_TYPE, m_priceType);
  DDX_Control(dx, IDC_PRE_SET_COMPARE, m_compare);
  DDX_Control(dx, IDC_PRE_SET_PRICE, m_price);
}

BOOL CPreOrderSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText(SettingSectionText("title", "预埋单").c_str());
  const struct {
    int id;
    const char* key;
    const char* text;
  } texts[] = {{IDC_PRE_SET_MANUAL, "HandSend", "预埋（本地），手动发出"},
               {IDC_PRE_SET_ON_STATE, "TradeStateSend", "预埋（本地），当重新进入交易状态时发出"},
               {IDC_PRE_SET_ON_CONDITION, "CondiSend", "条件（本地），当行情满足以下条件时发出"},
               {IDC_PRE_SET_WHEN, "When", "当"},
               {IDC_PRE_SET_TIME, "time", "时"},
               {IDC_PRE_SET_USE_SERVER, "UseServer", "使用服务器"}};
  for (const auto& t : texts) SetDlgItemText(t.id, SettingSectionText(t.key, t.text).c_str());
  SetDlgItemText(IDOK, SettingTips("Confirm", "确定").c_str());
  SetDlgItemText(IDCANCEL, SettingTips("Cancel", "取消").c_str());

  // The row starts out visible, and `ShowConditionRow` does nothing when the state already
  // matches. The flag must be true here, or the later call with false would neither hide the row
  // nor shrink the window.
  m_rowShown = true;
  CRect window;
  GetWindowRect(&window);
  // Measured before the row is hidden: `ShowConditionRow` derives both window heights from this
  // full size.
  m_fullSize = window.Size();
  // Server conditions are not offered here: every condition is local.
  GetDlgItem(IDC_PRE_SET_USE_SERVER)->ShowWindow(SW_HIDE);
  // Clears every button whose id lies between the first two and checks the third, so the ids of
  // the three kinds must stay in one unbroken range.
  CheckRadioButton(IDC_PRE_SET_MANUAL, IDC_PRE_SET_ON_CONDITION, IDC_PRE_SET_MANUAL);
  FillCompareCombo(m_compare);
  m_priceType.SetMode(CCmbQtPriceType::kSetQuote);
  // Orders of these kinds can only be sent by hand or on a state change.
  if (m_order.tradeType.IsKind8() || m_order.tradeType.IsKind9())
    GetDlgItem(IDC_PRE_SET_ON_CONDITION)->EnableWindow(FALSE);
  SetDlgItemText(IDC_PRE_SET_SUMMARY, PreOrderSummary(m_order).c_str());
  ShowConditionRow(false);
  SetupPriceEdit(m_price, m_order.key.instId);
  FillTriggerPrice();
  return TRUE;
}

// Overwrites whatever is in the price field, a typed price included, with the cached price of the
// selected type.
void CPreOrderSettingDlg::FillTriggerPrice() {
  QuoteRecord quote;
  quote.key = m_order.key;
  CQuoteCache::Instance().FindQuote(quote);  // no quote: price 0
  const double price = quote.GetPriceByType(m_priceType.GetCurPriceType());
  m_price.SetText(FormatInstPricePlain(price, m_order.key.instId).c_str(), false);
}

LRESULT CPreOrderSettingDlg::OnPriceTypeChanged(WPARAM, LPARAM) {
  FillTriggerPrice();
  return 0;
}

void CPreOrderSettingDlg::ShowConditionRow(bool show) {
  // The controls below are moved relative to where they stand, so a second call with the same
  // state would shift them another 28 pixels.
  if (show == m_rowShown) return;
  m_rowShown = show;
  for (int id : kRowControls) GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
  const int shift = show ? kRowHeight : -kRowHeight;
  for (int id : kBelowRow) {
    CWnd* control = GetDlgItem(id);
    CRect rect;
    control->GetWindowRect(&rect);
    // `GetWindowRect` answers in screen coordinates, while `MoveWindow` places a child in its
    // parent's client area.
    ScreenToClient(&rect);
    control->MoveWindow(rect.left, rect.top + shift, rect.Width(), rect.Height(), FALSE);
  }
  CRect window;
  GetWindowRect(&window);
  // The height comes from the stored full size and not from the current one, so repeated switching
  // cannot add up an error. The zero position is ignored because of `SWP_NOMOVE`.
  SetWindowPos(nullptr, 0, 0, m_fullSize.cx, show ? m_fullSize.cy : m_fullSize.cy - kRowHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

BOOL CPreOrderSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // a kind's click chooses it; its press or double click is no choice
  const bool click = !lParam || HIWORD(wParam) == BN_CLICKED;
  // Any other notification is turned into 0, which matches no case. The base class still receives
  // every message afterwards.
  switch (click ? LOWORD(wParam) : 0) {
    case IDC_PRE_SET_MANUAL:
    case IDC_PRE_SET_ON_STATE:
      ShowConditionRow(false);
      break;
    case IDC_PRE_SET_ON_CONDITION:
      ShowConditionRow(true);
      break;
    default:
      break;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

void CPreOrderSettingDlg::OnOK() {
  CAppContext& app = CAppContext::Instance();
  PreOrderInfo record;
  record.order = m_order;
  if (IsDlgButtonChecked(IDC_PRE_SET_MANUAL)) {
    record.kind = kPreOrderManual;
  } else if (IsDlgButtonChecked(IDC_PRE_SET_ON_STATE)) {
    const std::string state = CQuoteCache::Instance().GetInstState(m_order.key.instId);
    // If the order could be sent in the present state, it will still wait for the next change of
    // state, so the customer has to agree to that first.
    if (IsOrderableInState(m_order.tradeType, state)) {
      const std::string question =
          SettingTips("TradeStateSend", "当前合约处于可交易状态，下一次进入可交易状态才会发出！") + "\n" +
          SettingTips("IsContinue", "是否继续？");
      if (app.ShowMessageBox(question, SettingTips("Tips", "提示"), this, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    }
    // An unknown state is kept as 0, otherwise the first character of the state text is kept as a
    // number: "2" becomes 50. The unsigned cast keeps codes above 127 from turning negative.
    record.kind = kPreOrderAutomatic;
    // The state the order was made in; the manager fires on a change.
    record.trigger.triggerBasis = state.empty() ? 0 : static_cast<unsigned char>(state[0]);
  } else if (IsDlgButtonChecked(IDC_PRE_SET_ON_CONDITION)) {
    ReadTrigger(record, m_priceType, m_compare, m_price);
    record.kind = kPreOrderCondition;
    if (RefuseMetCondition(record, this)) return;
  } else {
    return;
  }
  record.createText = GetTimeText();
  // Stored before the dialog closes, so the caller can read `GetAddedId` once `DoModal` has
  // returned.
  m_addedId = CPreOrderMgr::Instance().AddPreOrder(record);
  CBaseDialog::OnOK();
}

// ---- from the quote-driven order boards ----

BEGIN_MESSAGE_MAP(CQuotePreOrderSettingDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_PRE_SET_PRICE_TYPE, OnPriceTypeChanged)
END_MESSAGE_MAP()

CQuotePreOrderSettingDlg::CQuotePreOrderSettingDlg(const OrderParam& order, CWnd* parent)
    : CBaseDialog(IDD_QUOTE_PRE_ORDER_SETTING, parent, false), m_order(order) {}

void CQuotePreOrderSettingDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PRE_SET_PRICE_TYPE, m_priceType);
  DDX_Control(dx, IDC_PRE_SET_COMPARE, m_compare);
  DDX_Control(dx, IDC_PRE_SET_PRICE, m_price);
}

BOOL CQuotePreOrderSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("预埋单");
  m_priceType.SetMode(CCmbQtPriceType::kSetLatest);
  // The latest buy price comes first.
  for (int i = 0; i < m_priceType.GetCount(); ++i)
    if (int(m_priceType.GetItemData(i)) == ExtQuoteRecord::kBidPriceType) m_priceType.SetCurSel(i);
  FillCompareCombo(m_compare);
  // Selecting an entry from code sends no `CBN_SELCHANGE`, so the side is set here by hand. It
  // comes before `FillSummary`, which prints the order's side and price.
  TakeSide(kSideBuy);
  FillSummary();
  SetupPriceEdit(m_price, m_order.key.instId);
  FillTriggerPrice();
  return TRUE;
}

void CQuotePreOrderSettingDlg::FillSummary() { SetDlgItemText(IDC_PRE_SET_SUMMARY, PreOrderSummary(m_order).c_str()); }

void CQuotePreOrderSettingDlg::FillTriggerPrice() {
  ExtQuoteRecord prices;
  prices.key = m_order.key;
  CQuoteCache::Instance().FindExtQuote(prices);  // none: price 0
  const double price = prices.GetPriceByType(m_priceType.GetCurPriceType());
  m_price.SetText(FormatInstPricePlain(price, m_order.key.instId).c_str(), false);
}

void CQuotePreOrderSettingDlg::TakeSide(int side) {
  // Set before the lookup, so the side changes even when no quote is found and the price stays as
  // it was.
  m_order.tradeType.bs = side;
  ExtQuoteRecord prices;
  prices.key = m_order.key;
  if (!CQuoteCache::Instance().FindExtQuote(prices)) return;
  const double price =
      prices.GetPriceByType(side == kSideBuy ? ExtQuoteRecord::kBidPriceType : ExtQuoteRecord::kAskPriceType);
  // A price of 0 counts as not quoted and must not replace the order's own price.
  if (price > 0) m_order.price = price;
}

void CQuotePreOrderSettingDlg::OnPriceTypeChanged() {
  FillTriggerPrice();
  // Any type other than the buy price makes the order a sale. The summary is written after this,
  // since both side and price may have changed.
  TakeSide(m_priceType.GetCurPriceType() == ExtQuoteRecord::kBidPriceType ? kSideBuy : kSideSell);
  FillSummary();
}

void CQuotePreOrderSettingDlg::OnOK() {
  PreOrderInfo record;
  record.order = m_order;
  ReadTrigger(record, m_priceType, m_compare, m_price);
  // The server path skips the check for a condition that already holds and does not use the local
  // manager. `m_addedId` therefore stays -1 although the dialog closes with OK.
  if (IsDlgButtonChecked(IDC_PRE_SET_USE_SERVER)) {
    RspAlmList answer;
    ReqServerCondOrder request;
    request.delegate_type = "0";
    request.entr_price_type = "9";
    request.entr_price = m_order.price;
    if (CTradeHandler::Instance().AddServerCondOrder(answer, request, record, 2) != 0) return;
    CAppContext::Instance().ShowMessage(SettingTips("AddPreOrderSus", "添加服务器条件单成功！"), this);
    CBaseDialog::OnOK();
    return;
  }
  // Marks the condition as one on the extended quote, and must be set before the check below reads
  // the record.
  record.kind = kPreOrderExtCondition;
  if (RefuseMetCondition(record, this)) return;
  record.createText = GetTimeText();
  m_addedId = CPreOrderMgr::Instance().AddPreOrder(record);
  CBaseDialog::OnOK();
}
