/*
 * Handles exchange between renminbi and foreign currency in two windows. The first shows the day's
 * flow, prices and funds, and OnInquire sends the chosen type, currency and amount to get a quote.
 * The quote is passed by pointer to the modal confirmation, which counts down its validity and
 * sends the deal in OnConfirm. Both windows use Send3201, where oper_flag selects the operation: 1
 * flow, 2 inquiry, 3 confirmation, 4 prices, 5 currencies. Foreign balances come from a separate
 * 1020 query. After the confirmation closes, the flow and funds are loaded again.
 */
#include "client/pledge/ForexSettlementDlg.h"

#include <cstdlib>
#include <ctime>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/controls/InputLimits.h"
#include "client/business/PreOrderRecords.h"
#include "client/business/SystemParamMgr.h"
#include "client/foundation/SeqNumHander.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgForex.h"
#include "client/messages/MsgUserInfo.h"
#include "client/pledge/PledgeLists.h"
#include "client/queries/ListDataBase.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

// The customer's foreign currency funds travel in 1020 with the flag
// `qry_forex` and come back in the table `htm_forex_info`, one row a
// currency (`f_currency_id`, `f_can_use_bal`, `f_manual_frozen`,
// `f_pledge_bal`). The other groups of 1020 are not asked for.
#define REQ_FOREX_FUNDS_FIELDS(FIELD) \
  FIELD(Int, oper_flag)               \
  FIELD(Text, acct_no)                \
  FIELD(Text, qry_forex)
WIRE_RECORD(ReqForexFunds, REQ_FOREX_FUNDS_FIELDS);
#define RSP_FOREX_FUNDS_FIELDS(FIELD) FIELD(Table, htm_forex_info)
WIRE_RESPONSE(RspForexFunds, RSP_FOREX_FUNDS_FIELDS);

namespace {
constexpr auto kQueryForexFunds =
    MakeTransaction("1020", "CTradeHandler::QueryUserInfo", &kReqForexFunds, &kRspForexFunds);

// Leaves `funds` untouched and returns false when the request fails, so the caller must check the
// result before reading the table.
bool QueryForexFunds(HashtableMsg& funds) {
  ReqForexFunds req;
  req.oper_flag = 1;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.qry_forex = "1";
  RspForexFunds rsp;
  if (CTradeHandler::Instance().Run(kQueryForexFunds, rsp, req, 0, kShowFailures, "获取外币资金信息") != 0)
    return false;
  funds = rsp.htm_forex_info;
  return true;
}

int Send3201(ReqQueryForexFlow& req, RspQueryForexFlow& rsp) {
  return CTradeHandler::Instance().QueryForexFlow(rsp, req, "", kShowFailures);
}

const std::vector<ListColumn>& ForexFlowColumns() {
  // Each key here also occurs in ForexFlowKeys; RefreshFlow joins the two by key, so a column with
  // a key not found there would get no value.
  static const std::vector<ListColumn> columns = {
      {"serial_no", "流水号", kCellPlain},       {"forex_type", "结售汇类型", kCellPlain},
      {"currency_id", "币种", kCellPlain},       {"_bal", "发生金额", kCellPlain},
      {"exch_price", "成交价", kCellPlain},      {"deal_bal", "成交金额", kCellPlain},
      {"send_stat", "状态", kCellPlain},         {"remark", "备注", kCellPlain},
      {"bk_rsp_msg", "银行返回信息", kCellPlain}};
  return columns;
}

// Shared by the whole process: a source set through SetTickSource drives the countdown of every
// confirmation window until it is replaced. Null means the system tick count.
CForeignCurrencySettlementDetailDlg::TickSource g_ticks = nullptr;
std::uint32_t Ticks() { return g_ticks ? g_ticks() : static_cast<std::uint32_t>(::GetTickCount()); }

std::string WindowTitle() {
  const std::string& title = CLanguageMgr::Instance().Menu.ForeignTrade;
  return title.empty() ? "本外币结售汇" : title;
}
}  // namespace

// The seconds are multiplied by 10 and appended without padding. User "1001" at 09:30:05 has 34205
// seconds, which gives "1001342050"; five seconds after midnight gives "100150", so the length
// varies.
std::string MakeAskSerialNo(const std::string& userId, long secondsSinceMidnight) {
  return userId + std::to_string(secondsSinceMidnight * 10);
}

std::string MakeAskSerialNo(const std::string& userId) {
  const std::time_t now = std::time(nullptr);
  std::tm local;
  // Fills the caller's own struct, so no static buffer is shared with other threads.
  localtime_r(&now, &local);
  // The clock has whole seconds: a process-wide counter keeps two asks of
  // one second apart.
  return MakeAskSerialNo(userId, local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec) + NextSerialSuffix();
}

// Takes the first row of the currency and subtracts the frozen and pledged amounts: 1000 usable,
// 200 frozen and 300 pledged leave 500. The result may be negative, and an empty cell counts as 0.
// Without a matching row it returns false and does not touch `available`.
bool ForexAvailable(const HashtableMsg& funds, const std::string& currency, double& available) {
  for (unsigned row = 0; row < funds.size(); ++row) {
    if (funds.GetString(row, "f_currency_id") != currency) continue;
    available = std::atof(funds.GetString(row, "f_can_use_bal").c_str()) -
                std::atof(funds.GetString(row, "f_manual_frozen").c_str()) -
                std::atof(funds.GetString(row, "f_pledge_bal").c_str());
    return true;
  }
  return false;
}

// The order is the order of the elements in a flow record, because RefreshFlow uses the index as
// the position. A key added or removed in the middle shifts all those after it.
const std::vector<const char*>& ForexFlowKeys() {
  static const std::vector<const char*> keys = {
      "serial_no",      "acct_no",   "cust_abbr",        "acct_stat",    "forex_type", "_bal",
      "exch_price",     "deal_bal",  "currency_id",      "bank_no",      "bank_name",  "account_no",
      "settle_bank_no", "branch_id", "settle_bank_name", "o_teller_id",  "send_stat",  "in_account_flag",
      "remark",         "xj_seq_no", "cj_seq_no",        "bk_plat_date", "bk_rsp_msg"};
  return keys;
}

// ---- the settlement window ----

BEGIN_MESSAGE_MAP(CForeignCurrencySettlementDlg, CHostedDialog)
ON_BN_CLICKED(IDC_FXS_REFRESH_FLOW, OnRefreshFlow)
ON_BN_CLICKED(IDC_FXS_REFRESH_INFO, OnRefreshInfo)
ON_CBN_SELCHANGE(IDC_FXS_CURRENCY, OnCurrencyChanged)
ON_EN_CHANGE(IDC_FXS_AMOUNT, OnAmountChanged)
END_MESSAGE_MAP()

CForeignCurrencySettlementDlg::CForeignCurrencySettlementDlg(CWnd* parent, bool hosted)
    : CHostedDialog(IDD_FOREX_SETTLE, parent, hosted) {
  StyleLists({&m_flowList});
  m_type.SetCodeType("forex_type", true);
  m_currency.SetCodeType("currency_id", true);
}

void CForeignCurrencySettlementDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FXS_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_FXS_TYPE, m_type);
  DDX_Control(exchange, IDC_FXS_CURRENCY, m_currency);
  DDX_Control(exchange, IDC_FXS_AMOUNT, m_amount);
}

void CForeignCurrencySettlementDlg::LoadTexts() {
  SetWindowText(WindowTitle().c_str());
  // The last list names the labels of the three inputs that ValidateInput demands for an inquiry:
  // type, currency and amount.
  SetSectionTexts(this, "ForeignTrade",
                  {{IDC_FXS_L_BANK, "bank", "结算行", true},
                   {IDC_FXS_L_BUY, "buy_price", "买价", true},
                   {IDC_FXS_L_SELL, "sell_price", "卖价", true},
                   {IDC_FXS_L_MIDDLE, "middle_price", "中间价", true},
                   {IDC_FXS_H_RMB, "renminbi_info", "人民币资金信息", false},
                   {IDC_FXS_L_CAN_USE, "can_use_cash", "可用资金", true},
                   {IDC_FXS_L_CAN_GET, "can_get_cash", "可提资金", true},
                   {IDC_FXS_H_FOREX, "foreign_currency_info", "外币资金信息", false},
                   {IDC_FXS_L_FOREX_CAN_USE, "forex_curr_can_use", "外币结售汇可用", true},
                   {IDC_FXS_L_TYPE, "forex_type", "结售汇类型", true},
                   {IDC_FXS_L_CURRENCY, "currency_id", "币种", true},
                   {IDC_FXS_L_AMOUNT, "exch_bal", "发生金额", true},
                   {IDC_FXS_L_UPPER, "bal_upper", "金额大写", true},
                   {IDC_FXS_L_REMARK, "remark", "备注", true},
                   {IDC_FXS_REFRESH_FLOW, "refresh_forex_flow", "刷新流水", false},
                   {IDC_FXS_REFRESH_INFO, "refresh_fund", "刷新信息", false},
                   {IDOK, "pre_operation", "预操作", false},
                   {IDC_FXS_G_FLOW, "cur_foreign_list", "当日结售汇流水", false},
                   {IDC_FXS_G_QUOTE, "currency_premium_info", "外币/人民币牌价信息", false},
                   {IDC_FXS_G_FUNDS, "funds_info", "资金信息", false},
                   {IDC_FXS_G_INPUT, "foreign_info_input", "结售汇信息输入", false}},
                  {IDC_FXS_L_TYPE, IDC_FXS_L_CURRENCY, IDC_FXS_L_AMOUNT});
  SetDlgItemText(IDCANCEL, CLanguageMgr::Instance().Custom.close.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("ForeignTrade");
  // Shown by ValidateInput when no type is chosen; the other messages there come from the shared
  // tips or are fixed.
  m_typeNull = texts.GetString("forex_type_null", "结售汇类型不能为空!");
}

BOOL CForeignCurrencySettlementDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_flowList, kForexFlowList, ForexFlowColumns());
  InitData();
  return TRUE;
}

void CForeignCurrencySettlementDlg::InitData() {
  // Has to be first, because it also blanks the fund fields that RefreshFunds fills at the end.
  ClearInputs(0);
  SetAmountEditLimit(&m_amount);
  LoadCurrencies();
  EnableInputs(true);
  RefreshFlow();
  RefreshFunds(true);
}

// Mode 0 blanks the display and input fields when the window opens. Mode 1 resets only what was
// typed for an inquiry; it keeps the currency, which OnRefreshInfo still needs after the
// confirmation.
void CForeignCurrencySettlementDlg::ClearInputs(int mode) {
  if (mode == 0) {
    for (int id : {IDC_FXS_BANK, IDC_FXS_MIDDLE, IDC_FXS_BUY, IDC_FXS_SELL, IDC_FXS_CAN_USE, IDC_FXS_CAN_GET,
                   IDC_FXS_FOREX_CAN_USE, IDC_FXS_AMOUNT, IDC_FXS_UPPER, IDC_FXS_REMARK})
      SetDlgItemText(id, "");
  } else if (mode == 1) {
    m_type.SetCurSel(0);
    // The amount in words is not cleared here directly: changing a single-line edit sends
    // EN_CHANGE, and OnAmountChanged then blanks it.
    SetDlgItemText(IDC_FXS_AMOUNT, "");
    SetDlgItemText(IDC_FXS_REMARK, "");
  }
}

void CForeignCurrencySettlementDlg::EnableInputs(bool enable) {
  for (int id : {IDC_FXS_TYPE, IDC_FXS_CURRENCY, IDC_FXS_REMARK, IDC_FXS_AMOUNT, IDOK})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

// Mode 0 requires only a currency, which is enough to refresh prices. Mode 1 goes on to the type
// and the amount. The first failure is shown and gets the focus.
bool CForeignCurrencySettlementDlg::ValidateInput(int mode) {
  CAppContext& context = CAppContext::Instance();
  const TipsTexts& tips = CLanguageMgr::Instance().Tips;
  auto fail = [&](const std::string& text, int focus) {
    context.ShowMessage(text, this);
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    return false;
  };
  if (m_currency.GetCurCode().empty()) return fail(tips.currency_null, IDC_FXS_CURRENCY);
  if (mode != 1) return true;
  if (m_type.GetCurCode().empty()) return fail(m_typeNull, IDC_FXS_TYPE);
  CString amount;
  m_amount.GetWindowText(amount);
  // Tested apart from the value below, so that a blank field and a zero amount get different
  // messages.
  if (amount.IsEmpty()) return fail(tips.exch_bal_null, IDC_FXS_AMOUNT);
  // An inquiry for nothing is refused here rather than by the bank.
  if (std::atof(amount.GetString()) <= 0) return fail("发生金额必须大于0!", IDC_FXS_AMOUNT);
  return true;
}

void CForeignCurrencySettlementDlg::OnAmountChanged() {
  CString amount;
  m_amount.GetWindowText(amount);
  const double value = std::atof(amount.GetString());
  // Text that is no number also reads as 0 and therefore shows nothing instead of a zero in words.
  SetDlgItemText(IDC_FXS_UPPER, value == 0 ? "" : MoneyToChineseUpper(value).c_str());
}

void CForeignCurrencySettlementDlg::LoadCurrencies() {
  m_currency.ClearItems();
  ReqQueryForexFlow req;
  req.oper_flag = 5;
  req.acct_no = CAppContext::Instance().GetUserId();
  RspQueryForexFlow rsp;
  if (Send3201(req, rsp) != 0) return;
  // Appending at GetCount keeps the order of the reply. Element 1 of a row goes in ahead of
  // element 0, so the two must not be swapped.
  for (unsigned row = 0; row < rsp.alm_result.size(); ++row)
    m_currency.InsertItem(m_currency.GetCount(), rsp.alm_result.GetStringEx(row, 1).c_str(),
                          rsp.alm_result.GetStringEx(row, 0).c_str());
}

void CForeignCurrencySettlementDlg::RefreshFlow() {
  // Cleared before the request, so after a failure the list is empty and does not show an outdated
  // flow.
  m_flowList.DeleteAllItems();
  ReqQueryForexFlow req;
  req.oper_flag = 1;
  req.acct_no = CAppContext::Instance().GetUserId();
  RspQueryForexFlow rsp;
  if (Send3201(req, rsp) != 0) return;
  // Each element by its position into the column of its key, formatted by
  // the list's column formats; a short row fills what it has.
  std::vector<CListDataBase::ColumnSpec> specs;
  const std::vector<const char*>& keys = ForexFlowKeys();
  // The index becomes the element position: "_bal" is the sixth key and so reads element 5.
  for (unsigned position = 0; position < keys.size(); ++position) specs.push_back({keys[position], position});
  CListDataBase filler;
  filler.FillFromRecords(m_flowList, rsp.alm_forex_list, kForexFlowList, specs);
}

void CForeignCurrencySettlementDlg::OnRefreshFlow() { RefreshFlow(); }

// Returns true only when a query was asked for and succeeded. With `query` false it just redraws
// the amounts and returns false, so that result is no error.
bool CForeignCurrencySettlementDlg::RefreshFunds(bool query) {
  bool result = false;
  if (query) {
    ReqUserInfo req;
    req.qry_fund = "1";
    RspUserInfo rsp;
    result = CTradeHandler::Instance().QueryUserInfo(rsp, req, kShowFailures) == 0;
  }
  // The amounts come from the cache and not from the reply above, so the fields are written even
  // when the query failed.
  const FundSummary funds = CCustPosiCache::Instance().GetFundSummary();
  SetDlgItemText(IDC_FXS_CAN_USE, FormatRoundedAmount(funds.values[kFundCanUseBal], 2).c_str());
  SetDlgItemText(IDC_FXS_CAN_GET, FormatRoundedAmount(funds.values[kFundCanGetBal], 2).c_str());
  return result;
}

// Asks for the balances anew on each call and keeps none of them. OnRefreshInfo calls it as well,
// to renew the amount for a currency that has not changed.
void CForeignCurrencySettlementDlg::OnCurrencyChanged() {
  const std::string currency = m_currency.GetCurCode();
  if (currency.empty()) {
    SetDlgItemText(IDC_FXS_FOREX_CAN_USE, "");
    return;
  }
  HashtableMsg funds;
  double available = 0;
  // A currency whose funds are not told shows "--", not the amount of the
  // currency picked before it.
  if (QueryForexFunds(funds) && ForexAvailable(funds, currency, available))
    SetDlgItemText(IDC_FXS_FOREX_CAN_USE, FormatRoundedAmount(available, 2).c_str());
  else SetDlgItemText(IDC_FXS_FOREX_CAN_USE, "--");
}

void CForeignCurrencySettlementDlg::OnRefreshInfo() {
  if (!ValidateInput(0)) return;
  // A failed fund query ends the refresh here, before the foreign balance and the prices are asked
  // for.
  if (!RefreshFunds(true)) return;
  OnCurrencyChanged();
  ReqQueryForexFlow req;
  req.oper_flag = 4;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.currency_id = m_currency.GetCurCode();
  RspQueryForexFlow rsp;
  // The price fields are written only after success, so a failure leaves the former ones on
  // display.
  if (Send3201(req, rsp) != 0) return;
  // The bank sends the buy and sell prices per 10000 units of the
  // currency, the middle price as it is.
  SetDlgItemText(IDC_FXS_BANK, rsp.settle_bank_name.c_str());
  SetDlgItemText(IDC_FXS_MIDDLE, FormatAmount(rsp.middle_price, 2).c_str());
  // A sell price of 72500 per 10000 units shows as 7.25. The middle price above must not be
  // divided.
  SetDlgItemText(IDC_FXS_SELL, FormatAmount(rsp.sell_price / 10000, 2).c_str());
  SetDlgItemText(IDC_FXS_BUY, FormatAmount(rsp.buy_price / 10000, 2).c_str());
}

// Gets a quote and hands it to the confirmation. Nothing is sent unless all inputs pass, and a
// failed inquiry returns before anything is cleared, so the user can repeat it with the same
// input.
void CForeignCurrencySettlementDlg::OnInquire() {
  if (!ValidateInput(1)) return;
  const std::string userId = CAppContext::Instance().GetUserId();
  ReqQueryForexFlow req;
  req.oper_flag = 2;
  req.acct_no = userId;
  req.cust_id = userId;
  req.forex_type = m_type.GetCurCode();
  req.currency_id = m_currency.GetCurCode();
  CString text;
  m_amount.GetWindowText(text);
  req.exch_bal = std::atof(text.GetString());
  GetDlgItemText(IDC_FXS_REMARK, text);
  req.remark = text.GetString();
  // Made anew for each inquiry, so a repeated one does not reuse the number of the one before.
  req.serial_no = MakeAskSerialNo(userId);
  RspQueryForexFlow rsp;
  if (Send3201(req, rsp) != 0) return;
  RefreshFlow();
  // The request already holds copies of the inputs, so clearing them here does not affect the
  // quote built below.
  ClearInputs(1);
  ForexEnquiryResult quote;
  quote.cust_id = rsp.cust_id;
  quote.forex_type = rsp.forex_type;
  quote.forex_pre_exch_price = rsp.forex_pre_exch_price;
  quote.forex_pre_exch_bal = rsp.forex_pre_exch_bal;
  quote.forex_pre_deal_bal = rsp.forex_pre_deal_bal;
  // The one value taken from the request; the other fields come from the reply.
  quote.currency_id = req.currency_id;
  quote.ask_serial_no = rsp.ask_serial_no;
  quote.serial_no = rsp.serial_no;
  CForeignCurrencySettlementDetailDlg confirmation;
  // The window gets a pointer to this local. That holds because DoModal returns only after the
  // window has closed, while `quote` is still in scope.
  confirmation.SetEnquiryResult(&quote);
  confirmation.DoModal();
  // Done whichever way the window was closed, since the result of DoModal is not looked at.
  RefreshFlow();
  OnRefreshInfo();
}

// ---- the confirmation ----

BEGIN_MESSAGE_MAP(CForeignCurrencySettlementDetailDlg, CBaseDialog)
ON_BN_CLICKED(IDC_FXC_CONFIRM, OnConfirm)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CForeignCurrencySettlementDetailDlg::SetTickSource(TickSource source) { g_ticks = source; }

CForeignCurrencySettlementDetailDlg::CForeignCurrencySettlementDetailDlg()
    : CBaseDialog(IDD_FOREX_SETTLE_CONFIRM, nullptr, false) {}

void CForeignCurrencySettlementDetailDlg::LoadTexts() {
  SetWindowText(WindowTitle().c_str());
  SetSectionTexts(this, "ForeignHisFlow",
                  {{IDC_FXC_L_REMAINING, "time_remaining", "本次结售汇确认时间还剩", true},
                   {IDC_FXC_L_CUST, "acct_no", "客户号", true},
                   {IDC_FXC_L_TYPE, "forex_type", "结售汇类型", true},
                   {IDC_FXC_L_PRICE, "deal_price", "结售汇报价", true},
                   {IDC_FXC_L_BAL, "exch_bal", "发生金额", true},
                   {IDC_FXC_L_DEAL_BAL, "deal_bal", "预成交金额", true},
                   {IDC_FXC_G_INFO, "forex_info", "结售汇信息", false},
                   {IDC_FXC_L_SECOND, "second", "秒", false}});
  const CustomTexts& custom = CLanguageMgr::Instance().Custom;
  SetDlgItemText(IDC_FXC_CONFIRM, custom.ok.c_str());
  SetDlgItemText(IDCANCEL, custom.close.c_str());
  CIniSection texts;
  texts.LoadLanguageSection("ForeignHisFlow");
  // Shown by OnTimer when the time for confirming has run out.
  m_afresh = texts.GetString("afresh", "本次结售汇确认有效时间到，请重新询价！");
}

BOOL CForeignCurrencySettlementDetailDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  InitData();
  return TRUE;
}

void CForeignCurrencySettlementDetailDlg::InitData() {
  // Without a quote the fields stay blank, but the countdown still starts and OnConfirm does
  // nothing.
  if (m_result) {
    SetDlgItemText(IDC_FXC_CUST, m_result->cust_id.c_str());
    SetDlgItemText(IDC_FXC_TYPE, CCodeTableMgr::GetCodeName("forex_type", m_result->forex_type).c_str());
    SetDlgItemText(IDC_FXC_PRICE, FormatAmount(m_result->forex_pre_exch_price, 2).c_str());
    SetDlgItemText(IDC_FXC_BAL, FormatAmount(m_result->forex_pre_exch_bal, 2).c_str());
    SetDlgItemText(IDC_FXC_DEAL_BAL, FormatAmount(m_result->forex_pre_deal_bal, 2).c_str());
  }
  // The limit is in seconds. A missing parameter gives "0", and atoi also turns unreadable text
  // into 0; the window then expires at the first tick that finds a full second elapsed.
  m_limit = std::atoi(CSystemParamMgr::Instance().GetParamValue("ForexApplyTimeLimit", "0", true).c_str());
  SetDlgItemText(IDC_FXC_REMAINING, FormatInt(m_limit).c_str());
  m_start = Ticks();
  // The timer only sets how often the display is updated. The time left is worked out from
  // m_start, so late or skipped ticks do not lengthen the period.
  SetTimer(kCountdownTimer, 1000, nullptr);
}

void CForeignCurrencySettlementDetailDlg::OnTimer(UINT_PTR id) {
  if (id != kCountdownTimer) {
    CBaseDialog::OnTimer(id);
    return;
  }
  // Unsigned: right across the wrap of the tick counter.
  const std::uint32_t elapsed = (Ticks() - m_start) / 1000;
  // Nothing to redraw before the first full second. As an example of the wrap, a start of
  // 4294967000 and a present count of 704 differ by 1000 ms, which is 1 second.
  if (elapsed == 0) return;
  // Widened to a signed type so that the difference can fall below 0. A limit of 30 with 12
  // elapsed leaves 18; with 31 elapsed it is -1, which is then shown as 0.
  const long long left = static_cast<long long>(m_limit) - elapsed;
  const int remaining = left > 0 ? static_cast<int>(left) : 0;
  SetDlgItemText(IDC_FXC_REMAINING, FormatInt(remaining).c_str());
  if (remaining != 0) return;
  if (CWnd* confirm = GetDlgItem(IDC_FXC_CONFIRM)) confirm->EnableWindow(FALSE);
  // Stopped before the message is shown; further ticks would also find 0 left and show it again.
  KillTimer(kCountdownTimer);
  CAppContext::Instance().ShowMessage(m_afresh, this);
}

// Sends the values of the quote itself and reads nothing back from the window, so the deal matches
// what was offered. Both serial numbers go along to name the inquiry it belongs to.
void CForeignCurrencySettlementDetailDlg::OnConfirm() {
  if (!m_result) return;
  ReqQueryForexFlow req;
  req.oper_flag = 3;
  req.acct_no = m_result->cust_id;
  req.currency_id = m_result->currency_id;
  req.ask_serial_no = m_result->ask_serial_no;
  req.serial_no = m_result->serial_no;
  req.forex_type = m_result->forex_type;
  req.exch_bal = m_result->forex_pre_exch_bal;
  // The bank's contract takes the pre-deal amount in this field.
  req.forex_pre_exch_price = m_result->forex_pre_deal_bal;
  RspQueryForexFlow rsp;
  // On failure the window stays open and the countdown goes on, so confirming can be tried again
  // while time is left.
  if (Send3201(req, rsp) != 0) return;
  CAppContext::Instance().ShowMessage(CLanguageMgr::Instance().Tips.handle_success, this);
  // Ends DoModal in OnInquire, which then reloads the flow and the funds.
  EndDialog(IDOK);
}
