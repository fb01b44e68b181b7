/*
 * Edits the amount and price of one order held in m_order. OnInitDialog fills the two edits from
 * that copy; OnOK reads them back, checks them, asks for confirmation if the setting wants it, and
 * then writes both values into m_order. HasPrice decides in both places whether the price edit
 * counts. SetOrder has to come before the dialog runs, because the price format and the limit
 * labels depend on the order's instrument.
 */
#include "client/panels/ModifyOrderDlg.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/PriceEdit.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/ConfirmDlg.h"
#include "client/panels/OrderChecks.h"
#include "client/panels/PanelsResource.h"

namespace {
constexpr double kAmountStep = 1;
constexpr double kAmountTop = 2000000;
const char kNoPrice[] = "--";
}  // namespace

CModifyOrderDlg::CModifyOrderDlg(CWnd* parent) : CBaseDialog(IDD_MODIFY_ORDER, parent, false) {}

void CModifyOrderDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MODIFY_AMOUNT, m_amount);
  DDX_Control(dx, IDC_MODIFY_PRICE, m_price);
}

bool CModifyOrderDlg::HasPrice() const {
  return !IsDeliveryTradeKind(m_order.tradeType.kind) && !IsMarketOrderType(m_order.orderCmd);
}

BOOL CModifyOrderDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText(CLanguageMgr::Instance().GetTipsText("ModifyOrder", "改单").c_str());
  m_amount.SetNumberFormat(kRangeBoth, 0, kAmountStep, 0, kAmountTop, false);
  m_amount.SetValue(m_order.amount);
  const double tick = GetInstTick(m_order.key.instId);
  // The instrument's tick gives both the number of decimals and the step of the price edit.
  m_price.SetDecimalFormat(kRangeBoth, short(GetDecimalCount(tick)), tick, 0, 0, 100000000, false);
  for (CScrollEditEx* edit : {&m_amount, &m_price}) {
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
  }
  if (!HasPrice()) {
    m_price.SetText(kNoPrice, false);
    m_price.EnableEdit(false);
  } else {
    m_price.SetText(FormatInstPricePlain(m_order.price, m_order.key.instId).c_str(), false);
    QuoteRecord quote;
    quote.key = m_order.key;
    if (CQuoteCache::Instance().FindQuote(quote)) {
      const std::string& id = m_order.key.instId;
      SetDlgItemText(IDC_MODIFY_UP_LIMIT,
                     ("<=" + FormatInstPrice(quote.GetField(QuoteRecord::kHighLimit), id)).c_str());
      SetDlgItemText(IDC_MODIFY_DOWN_LIMIT,
                     (">=" + FormatInstPrice(quote.GetField(QuoteRecord::kLowLimit), id)).c_str());
    }
  }
  m_amount.SetEditFocus();
  // FALSE tells the dialog manager to leave the focus on the amount edit, where the line above put
  // it.
  return FALSE;
}

BOOL CModifyOrderDlg::PreTranslateMessage(MSG* msg) {
  // Tab moves between the two edits.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    const HWND focus = ::GetFocus();
    // The focus may sit in a child window of the edit control, so IsChild is tested as well. With
    // the price edit disabled, Tab stays on the amount.
    const bool inAmount = focus == m_amount.m_hWnd || ::IsChild(m_amount.m_hWnd, focus);
    if (inAmount && m_price.IsEditEnabled()) m_price.SetEditFocus();
    else m_amount.SetEditFocus();
    return TRUE;
  }
  return CBaseDialog::PreTranslateMessage(msg);
}

void CModifyOrderDlg::OnOK() {
  CLanguageMgr& texts = CLanguageMgr::Instance();
  // An empty edit gives 0 here, so the test below refuses it too.
  const int amount = std::atoi(m_amount.GetText().c_str());
  if (amount <= 0) {
    CAppContext::Instance().ShowMessage(texts.GetTipsText("AmountNull", "手数必须大于0！"), this);
    m_amount.SetEditFocus();
    return;
  }
  double price = m_order.price;
  if (HasPrice()) {
    // The commas must go first: atof stops at a comma and would read "1,234.5" as 1.
    price = RoundOrderPrice(std::atof(RemoveCommas(m_price.GetText()).c_str()));
    if (CQuoteCache::Instance().GetPriceLimitState(price, m_order.key) < 0) {
      CAppContext::Instance().ShowMessage(texts.GetTipsText("PriceException", "报单价格不在涨跌范围之内！"), this);
      m_price.SetEditFocus();
      return;
    }
  }
  CConfigMgr& config = CConfigMgr::Instance();
  if (config.m_ModifyOrderConfirm) {
    const std::string title = texts.GetTipsText("ModifyOrder", "改单");
    char text[512];
    std::snprintf(text, sizeof text, "%s: %s:%s %s:%d\r\n", title.c_str(), texts.GetTipsText("Price", "价格").c_str(),
                  m_price.GetText().c_str(), texts.GetTipsText("Hand", "手数").c_str(), amount);
    if (!ConfirmWithOption(title, text, config.m_ModifyOrderConfirm, "ModifyOrderConfirm", this)) {
      EndDialog(IDCANCEL);
      return;
    }
  }
  // m_order is written only after the checks and the confirmation, so a refused or cancelled
  // change leaves the order as SetOrder gave it.
  m_order.amount = amount;
  m_order.price = price;
  EndDialog(IDOK);
}
