/*
 * Collects an instrument, a closing side, a price and an amount, checks them and writes the answer
 * of the trial request into the result fields. The presets work from m_param.key: SetOrderParam,
 * StartOnInstrument and the combo's change message store it, and UpdateFromParam then derives
 * price, usable amounts and quantity from it. RunTrial reads the controls and not m_param, so
 * whatever the customer typed over the presets is what gets sent.
 */
#include "client/panels/ClosePosTrialDlg.h"

#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/business/OrderFunctions.h"
#include "client/business/PriceText.h"
#include "client/business/QuoteCache.h"
#include "client/controls/SchemeLink.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/LanguageMgr.h"
#include "client/panels/HoldingParts.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/PosiDlg.h"
#include "client/shell/CommandWindows.h"
#include "client/trade/TradeHandler.h"

namespace {

constexpr const char kSection[] = "PreLiqClearing";
constexpr int kDeferred = 1;
// The fields ClearResults empties before a request. A result field left out here would keep the
// previous answer's value when the next request fails.
constexpr int kResultIds[] = {IDC_TRIAL_CHARGE, IDC_TRIAL_PL, IDC_TRIAL_BAL, IDC_TRIAL_LONG, IDC_TRIAL_SHORT};

std::string Text(const char* key, const char* text) {
  CConfigMgr& config = CConfigMgr::Instance();
  return config.ReadIniString(kSection, key, config.GetLanguageFilePath(), text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CClosePosTrialDlg, CBaseDialog)
ON_BN_CLICKED(IDC_TRIAL_COMMIT, OnCommit)
ON_CBN_SELCHANGE(IDC_TRIAL_TYPE, OnTypeChanged)
ON_MESSAGE(kMsgInstrumentKindChanged, OnInstChanged)
END_MESSAGE_MAP()

CClosePosTrialDlg::CClosePosTrialDlg(CWnd* parent) : CBaseDialog(IDD_CLOSE_TRIAL, parent, false) {}

// Ties the members to the template's controls; code that works on their windows has to wait until
// this has run.
void CClosePosTrialDlg::DoDataExchange(CDataExchange* dx) {
  CBaseDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_TRIAL_INST, m_inst);
  DDX_Control(dx, IDC_TRIAL_TYPE, m_type);
  DDX_Control(dx, IDC_TRIAL_PRICE, m_price);
  DDX_Control(dx, IDC_TRIAL_AMOUNT, m_amount);
  DDX_Control(dx, IDC_TRIAL_COMMIT, m_commit);
}

BOOL CClosePosTrialDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadTexts();
  m_inst.SetOptions(kDeferred, kDeferred, false, CCmbProcode::kSourceListAndTable, this, nullptr, false, "");
  m_inst.ReloadItems(false);
  // The data strings are what the code compares and what the request sends as the side: "s" closes
  // a long position, "b" a short one.
  m_type.InsertItem(0, CCodeTableMgr::GetCodeName("exch_code", "4044").c_str(), "b");
  m_type.InsertItem(1, CCodeTableMgr::GetCodeName("exch_code", "4043").c_str(), "s");
  m_type.SetCurSel(0);
  m_price.SetDecimalFormat(kRangeBoth, 2, 0.01, 0, 0, 99999999, false);
  m_amount.SetNumberFormat(kRangeBoth, 0, 1, 0, 2000000, false);
  SetAmountSpinRange(&m_amount, 1);
  for (int id : {IDC_TRIAL_INST_LABEL, IDC_TRIAL_PRICE_LABEL, IDC_TRIAL_TYPE_LABEL, IDC_TRIAL_AMOUNT_LABEL})
    SetItemCenterImage(this, id);
  // Comes last, since it reads the selected type and writes into the edits whose formats were set
  // above.
  UpdateFromParam();
  return TRUE;
}

void CClosePosTrialDlg::LoadTexts() {
  SetWindowText(CustomText("PreLiqClearing", "平仓试算").c_str());
  const struct {
    int id;
    const char* key;
    const char* text;
  } labels[] = {{IDC_TRIAL_INST_LABEL, "Contract", "合约代码"},
                {IDC_TRIAL_TYPE_LABEL, "Type", "平仓类型"},
                {IDC_TRIAL_PRICE_LABEL, "Price", "平仓价格"},
                {IDC_TRIAL_AMOUNT_LABEL, "Amount", "平仓数量"},
                {IDC_TRIAL_COMMIT, "Commit", "试算(T)"},
                {IDC_TRIAL_CHARGE_LABEL, "Charge", "平仓手续费"},
                {IDC_TRIAL_PL_LABEL, "PL", "平仓盈亏"},
                {IDC_TRIAL_BAL_LABEL, "UsefulBal", "平仓后可用金额"},
                {IDC_TRIAL_LONG_LABEL, "LongLeft", "多仓剩余数量"},
                {IDC_TRIAL_SHORT_LABEL, "ShortLeft", "空仓剩余数量"},
                {IDC_TRIAL_OFFSET_LABEL, "UseoffsetBal", "平仓后可用充抵额度"}};
  for (const auto& label : labels) SetDlgItemText(label.id, Text(label.key, label.text).c_str());
}

void CClosePosTrialDlg::ApplyColors() {
  for (CScrollEditEx* edit : {&m_price, &m_amount}) {
    // Colours may be asked for before the edits have windows; those are skipped.
    if (!::IsWindow(edit->GetSafeHwnd())) continue;
    edit->SetTextColor(SchemeColor("clrText"));
    edit->SetBkColor(SchemeColor("clrbk"));
  }
}

// Walks the direct children only. Without a scheme font they keep the one they have.
void CClosePosTrialDlg::ApplyFonts() {
  HFONT font = SchemeFont("System");
  if (!font) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// The main window destroys and forgets its command windows on this request;
// without one the window only hides.
void CClosePosTrialDlg::OnCancel() {
  CWnd* main = CAppContext::Instance().GetMainWnd();
  if (main && ::IsWindow(main->GetSafeHwnd()) && main != this) {
    // The window object may be gone when the call returns.
    main->SendMessage(kMsgCommandWindowClosing, reinterpret_cast<WPARAM>(this), 0);
    return;
  }
  ShowWindow(SW_HIDE);
}

// The type is selected first because UpdateFromParam picks price and amount by it. An order whose
// side is neither sale nor purchase leaves the type as it was.
void CClosePosTrialDlg::SetOrderParam(const OrderParam& order) {
  m_param = order;
  if (order.tradeType.bs == kSideSell) m_type.SelectByData("s");
  else if (order.tradeType.bs == kSideBuy) m_type.SelectByData("b");
  UpdateFromParam();
}

// A sale closes the long position and a purchase the short one, so the selected type decides which
// usable amount becomes the quantity. With 5 long and 3 short lots usable, the text names both,
// "s" presets 5 and "b" presets 3. Price and quantity typed before are overwritten.
void CClosePosTrialDlg::UpdateFromParam() {
  // Before the window exists m_param alone keeps the instrument, and OnInitDialog calls this
  // again.
  if (!m_hWnd) return;
  m_inst.SelectInst(m_param.key);
  SetPriceSpinByTick(&m_price, m_param.key.instId);
  const bool sell = m_type.GetCurData() == "s";
  QuoteRecord quote;
  quote.key = m_param.key;
  double price = 0;
  // Without a quote the price stays 0, which CheckInput refuses until a price is typed.
  if (CQuoteCache::Instance().FindQuote(quote)) price = GetDefaultOrderPriceValue(quote, sell ? kSideSell : kSideBuy);
  m_price.SetText(FormatInstPricePlain(price, m_param.key.instId).c_str(), false);
  // Without an instrument only the text of the usable amounts is cleared; the quantity stays as it
  // is.
  if (IsEmptyValueItem(m_param.key)) {
    SetDlgItemText(IDC_TRIAL_USABLE, "");
    return;
  }
  const int longUsable = GetClosableAmount(m_param.key, true);
  const int shortUsable = GetClosableAmount(m_param.key, false);
  const std::string usable = CustomText("LongPosi", "多仓") + ":" + std::to_string(longUsable) + "  " +
                             CustomText("ShortPosi", "空仓") + ":" + std::to_string(shortUsable);
  SetDlgItemText(IDC_TRIAL_USABLE, usable.c_str());
  m_amount.SetText(std::to_string(sell ? longUsable : shortUsable).c_str(), false);
}

bool CClosePosTrialDlg::HasInstrument() const { return !IsEmptyValueItem(m_param.key); }

// The long side is asked first, so an instrument held with 4 long and 2 short lots starts as "s".
// With nothing held the type stays as selected. UpdateFromParam has to follow, as it reads the
// type.
void CClosePosTrialDlg::StartOnInstrument(const InstKey& key) {
  m_param.key = key;
  PosiEntry entry(m_param.key);
  if (CCustPosiCache::Instance().GetPosiEntry(entry)) {
    if (entry.longSide.counts[kPosiAmount] > 0) m_type.SelectByData("s");
    else if (entry.shortSide.counts[kPosiAmount] > 0) m_type.SelectByData("b");
  }
  UpdateFromParam();
}

// The hint goes into the field of the usable amounts, so the next UpdateFromParam replaces or
// clears it; call this after the presets, not before.
void CClosePosTrialDlg::AskForInstrument() {
  if (!m_hWnd || HasInstrument()) return;
  SetDlgItemText(IDC_TRIAL_USABLE, Text("ChooseInst", "请选择要试算的延期合约").c_str());
}

LRESULT CClosePosTrialDlg::OnInstChanged(WPARAM, LPARAM) {
  StartOnInstrument(m_inst.GetSelInst());
  return 1;
}

// Another type means another side of the quote and another position, so price and quantity are
// preset afresh.
void CClosePosTrialDlg::OnTypeChanged() { UpdateFromParam(); }

// Stops at the first entry that is missing, names it and moves the focus there. For the instrument
// either a selection or typed text is enough, and RunTrial relies on one of them being present.
bool CClosePosTrialDlg::CheckInput() {
  CAppContext& app = CAppContext::Instance();
  CString instText;
  m_inst.GetWindowText(instText);
  if (instText.IsEmpty() && m_inst.GetSelInst().instId.empty()) {
    app.ShowMessage(TipsText("SelInstNull", "当前没有选中合约代码！"), this);
    m_inst.SetFocus();
    return false;
  }
  if (m_type.GetCurSel() < 0) {
    app.ShowMessage(Text("Type", "平仓类型") + Text("NotSelect", "没有选中"), this);
    m_type.SetFocus();
    return false;
  }
  // Any price above 0 is a closing price, also one below 1.
  if (DoubleSign(std::atof(m_price.GetText().c_str())) <= 0) {
    app.ShowMessage(Text("InputPrice", "请输入价格"), this);
    m_price.GetEdit().SetFocus();
    // Selects the whole text, so that the next key replaces it.
    m_price.GetEdit().SetSel(0, -1);
    return false;
  }
  // An empty field reads as 0 and is refused like a typed 0.
  if (std::atoi(m_amount.GetText().c_str()) <= 0) {
    app.ShowMessage(Text("InputAmount", "请输入手数"), this);
    m_amount.GetEdit().SetFocus();
    m_amount.GetEdit().SetSel(0, -1);
    return false;
  }
  return true;
}

void CClosePosTrialDlg::ClearResults() {
  for (int id : kResultIds) SetDlgItemText(id, "");
}

// Refused input leaves the last answer on display, since the fields are cleared only after the
// check. A failed request leaves them empty, and its result goes back to the caller.
int CClosePosTrialDlg::RunTrial() {
  if (!CheckInput()) return -1;
  ClearResults();
  ReqTrialClosePosition req;
  req.oper_flag = 1;
  CString instText;
  m_inst.GetWindowText(instText);
  // The selected instrument wins; text typed without a selection is sent as it stands.
  req.prod_code = m_inst.GetSelInst().instId.empty() ? std::string(instText.GetString()) : m_inst.GetSelInst().instId;
  req.cov_bs = m_type.GetCurData();
  // The price travels as the edit's text, without a detour through a floating point number.
  req.cov_price = m_price.GetText();
  req.cov_amount = std::atoi(m_amount.GetText().c_str());
  RspTrialClosePosition rsp;
  const int result = CTradeHandler::Instance().TrialClosePosition(rsp, req, 2);
  if (result != 0) return result;
  auto amount = [](const std::string& text) { return FormatAmount(std::atof(text.c_str()), 2); };
  SetDlgItemText(IDC_TRIAL_CHARGE, amount(rsp.cov_exch_fare).c_str());
  SetDlgItemText(IDC_TRIAL_PL, amount(rsp.cov_surplus).c_str());
  SetDlgItemText(IDC_TRIAL_BAL, amount(rsp.can_use_bal).c_str());
  // Remaining quantities are shown as received; only the money fields above are formatted.
  SetDlgItemText(IDC_TRIAL_LONG, rsp.remain_long.c_str());
  SetDlgItemText(IDC_TRIAL_SHORT, rsp.remain_short.c_str());
  return 0;
}

void CClosePosTrialDlg::OnCommit() { RunTrial(); }
