/*
 * Lets a customer apply to offset margin with stored metal and follows up those offsets. The
 * application window keeps its working state in its own fields: choosing a product fills them, and
 * the estimate and the checks read them back. The flow windows share one query path in
 * COffsetFlowDlg: the dates are checked, the list is emptied, the derived class sends its request
 * and the answer fills the columns. COffsetActionDlg adds an action on the marked row and queries
 * again once it succeeds, so the rows on show come from an answer and not from a local edit.
 */
#include "client/pledge/OffsetDlgs.h"

#include <cstdlib>
#include <ctime>

#include "client/business/CodeTableMgr.h"
#include "client/business/CustPosiCache.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/business/QuoteCache.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/messages/MsgEtf.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Gives 0 for empty text and stops at the first character that is not part of a number, so the
// stock field's "1200 克" reads as 1200. UpdateEstimate depends on this.
double Number(const std::string& text) { return std::atof(text.c_str()); }

// The usable grams of the stored variety of the instrument; false when the
// customer's storage has no entry for it.
bool UsableStock(const std::string& instId, int& grams) {
  const InstKey key(instId, 1);
  CCustPosiCache& cache = CCustPosiCache::Instance();
  // The current amount only tells whether there is an entry; the figure handed out is the usable
  // one. Without an entry grams is left untouched.
  int current = 0;
  if (!cache.GetStorCurrAmt(current, key)) return false;
  grams = static_cast<int>(cache.GetStorCanUse(key));
  return true;
}

// Works on YYYYMMDD text and lets mktime normalise a day outside the month: 20240301 with -1
// becomes day 0 of March and comes out as 20240229. Text of another length gives an empty string.
std::string ShiftDays(const std::string& ymd, int days) {
  if (ymd.size() != 8) return std::string();
  std::tm day = {};
  day.tm_year = std::atoi(ymd.substr(0, 4).c_str()) - 1900;
  day.tm_mon = std::atoi(ymd.substr(4, 2).c_str()) - 1;
  day.tm_mday = std::atoi(ymd.substr(6, 2).c_str()) + days;
  // Noon keeps a one-hour daylight saving change from moving the result to a neighbouring day.
  day.tm_hour = 12;
  day.tm_isdst = -1;
  if (std::mktime(&day) == -1) return std::string();
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &day);
  return text;
}

bool Ask(CWnd* owner, const char* question) {
  return CAppContext::Instance().ShowMessageBox(question, "提示", nullptr, MB_YESNO) == IDYES;
}
}  // namespace

// The price falls through to the next source only while it counts as zero. Price 500, quantity
// 1000, multiplier 1 and rate 0.8 give 400000; with a fund multiple of 4 and a stock of 50000 the
// cap is 200000, and that is returned.
double OffsetEstimate(const OffsetEstimateInput& input) {
  double price = input.last;
  if (IsZeroValue(price)) price = input.open;
  if (IsZeroValue(price)) price = input.lastClose;
  double e = 0;
  if (!input.priceMul.empty() && !input.disRate.empty())
    e = ((price * input.quantity) * Number(input.priceMul)) * Number(input.disRate);
  const double cap = input.fundMul * input.stock;
  return CompareDouble(e, cap, 0.001) == -1 ? e : cap;
}

// Both dates must be YYYYMMDD, for then text order is calendar order. The term is tested by moving
// the due date back: with trading date 20240110 and 30 days, 20240209 goes back to 20240110 and
// passes, while 20240210 goes back to 20240111 and is refused.
const char* DueDateFault(const std::string& dueDate, const std::string& exchDate, int mostDays) {
  if (dueDate < exchDate) return "选择充抵到期日不能小于当前交易日";
  if (ShiftDays(dueDate, -mostDays) > exchDate) return "选择充抵到期日不能超出最长充抵期限";
  return nullptr;
}

// Each admitted account type has its own system parameter, which must be exactly "1"; any other
// value shows that type's refusal. The remaining types return at once, so both pointers are set
// where they are used.
bool OpenOffsetApplication(CWnd* caller) {
  CAppContext& context = CAppContext::Instance();
  const std::string type = context.GetAcctType();
  const char* parameter = nullptr;
  const char* refusal = nullptr;
  if (type == "2") {
    parameter = "IsGroupOffset";
    refusal = "代理法人账号不能进行充抵交易";
  } else if (type == "3") {
    parameter = "IsPersonOffset";
    refusal = "代理个人账户不能进行充抵交易";
  } else {
    context.ShowMessage("当前类型账户不能进行充抵交易", caller);
    return false;
  }
  if (CSystemParamMgr::Instance().GetParamValue(parameter, "", false) != "1") {
    context.ShowMessage(refusal, caller);
    return false;
  }
  CChargeApplyDlg window;
  return window.DoModal() == IDOK;
}

// ---- the application window ----

BEGIN_MESSAGE_MAP(CChargeApplyDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_CA_PRODUCT, OnProductChanged)
ON_EN_CHANGE(IDC_CA_QUANTITY, UpdateEstimate)
END_MESSAGE_MAP()

CChargeApplyDlg::CChargeApplyDlg() : CBaseDialog(IDD_CHARGE_APPLY, nullptr, false) {}

void CChargeApplyDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CA_PRODUCT, m_product);
  DDX_Control(exchange, IDC_CA_BANK_ACCT, m_bankAcct);
  DDX_Control(exchange, IDC_CA_QUANTITY, m_quantity);
}

BOOL CChargeApplyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  FillProducts();
  // Selecting by code sends no CBN_SELCHANGE, so the handler is called by hand to load the first
  // product's terms.
  OnProductChanged();
  return TRUE;
}

std::string CChargeApplyDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CChargeApplyDlg::FillProducts() {
  FillOffsetVarietyComboByAcct(&m_product, false);
  if (m_product.GetCount() > 0) m_product.SetCurSel(0);
  SetAlnumEditLimit10(&m_bankAcct);
  SetEditLimit10(&m_quantity);
}

void CChargeApplyDlg::ClearFields() {
  for (int id : {IDC_CA_BANK_ACCT, IDC_CA_PRICE_MUL, IDC_CA_DIS_RATE, IDC_CA_FUND_MUL, IDC_CA_STOCK, IDC_CA_QUANTITY,
                 IDC_CA_MOST_DATE, IDC_CA_TIP})
    SetDlgItemText(id, "");
  // The due date may not lie before the exchange's trading day, which runs
  // ahead of the clock once the exchange has moved on to its next day: the
  // date offered is that day.
  SetDlgDateToExchDay(this, IDC_CA_DUE_DATE);
}

std::string CChargeApplyDlg::InstId() const { return CVarietyMgr::GetVarietyName(m_productId); }

// Clearing comes first so that an unknown product leaves no terms of the previous one behind.
// m_productId must be set before InstId is used, since stock and quote are looked up through it.
// The quantity has just been emptied, so the closing UpdateEstimate only blanks the estimate until
// a quantity is typed.
void CChargeApplyDlg::OnProductChanged() {
  ClearFields();
  m_productId = m_product.GetCurData();
  const OffsetVarietyInfo* product = GetOffsetVarietyList().FindOffset(m_productId);
  if (!product) return;
  SetDlgItemText(IDC_CA_PRICE_MUL, product->price_mul.c_str());
  SetDlgItemText(IDC_CA_DIS_RATE, product->dis_rate.c_str());
  SetDlgItemText(IDC_CA_FUND_MUL, product->fund_mul.c_str());
  SetDlgItemText(IDC_CA_MOST_DATE, product->most_date.c_str());
  int grams = 0;
  if (UsableStock(InstId(), grams)) SetDlgItemText(IDC_CA_STOCK, (std::to_string(grams) + " 克").c_str());
  UpdateEstimate();
}

// The old figure is blanked before the checks, so an early return leaves an empty field and not an
// estimate for other input. Multipliers, rate and stock come from the fields OnProductChanged
// filled, the prices from the quote cache at the time of the call.
void CChargeApplyDlg::UpdateEstimate() {
  SetDlgItemText(IDC_CA_ESTIMATE, "");
  if (!m_quantity.ShowRuleTip()) return;
  OffsetEstimateInput input;
  input.quantity = Number(Text(IDC_CA_QUANTITY));
  if (IsZeroValue(input.quantity)) return;
  input.priceMul = Text(IDC_CA_PRICE_MUL);
  input.disRate = Text(IDC_CA_DIS_RATE);
  QuoteRecord quote;
  quote.key = InstKey(InstId(), 1);
  if (!CQuoteCache::Instance().FindQuote(quote)) return;
  input.last = quote.GetField(QuoteRecord::kLast);
  input.open = quote.GetField(QuoteRecord::kOpen);
  input.lastClose = quote.GetField(QuoteRecord::kLastClose);
  input.stock = Number(Text(IDC_CA_STOCK));
  // An empty stock field reads as 0 and goes on: the cap is then 0 and so is the estimate. Only a
  // negative stock stops here, with a margin for rounding.
  if (input.stock < -1e-6) return;
  input.fundMul = Number(Text(IDC_CA_FUND_MUL));
  SetDlgItemText(IDC_CA_ESTIMATE, FormatRoundedAmount(OffsetEstimate(input), 2).c_str());
}

bool CChargeApplyDlg::ValidateInput() {
  auto fail = [&](const char* text, int focus) {
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    CAppContext::Instance().ShowMessage(text, this);
    return false;
  };
  if (m_productId.empty()) return fail("请选择充抵物", IDC_CA_PRODUCT);
  const std::string quantity = Text(IDC_CA_QUANTITY);
  // atoi drops a fraction, so "0.5" counts as 0 and is refused; the smallest quantity accepted is
  // 1.
  if (quantity.empty() || std::atoi(quantity.c_str()) < 1) return fail("输入充抵申请数量必须大于0", IDC_CA_QUANTITY);
  // An empty term field gives 0 days, and then only the trading day itself passes.
  const char* fault = DueDateFault(GetDlgDateText(this, IDC_CA_DUE_DATE), CAppContext::Instance().GetExchDate(),
                                   std::atoi(Text(IDC_CA_MOST_DATE).c_str()));
  if (fault) return fail(fault, IDC_CA_DUE_DATE);
  return true;
}

// OnOK leads here too, so the window ends with IDOK only after the request has succeeded. A
// failure leaves it open with the input in place.
void CChargeApplyDlg::OnApply() {
  if (!ValidateInput()) return;
  // The stock is taken from the cache again and not from the window, as it may have changed since
  // the product was chosen. A shortage does not forbid the application: 800 against 1000 asks the
  // question, 1000 against 1000 goes straight on.
  int stock = 0;
  if (!UsableStock(InstId(), stock)) stock = 0;
  const int wanted = static_cast<int>(Number(Text(IDC_CA_QUANTITY)));
  if (stock < wanted && !Ask(this, "当前库存不足，是否继续？如果继续，请尽快补足库存。")) return;
  CAppContext& context = CAppContext::Instance();
  ReqApplyChargeMargin req;
  // One request type serves three purposes through this flag: 1 applies, while CChargeMarginDlg
  // sends 0 to query and 2 to revoke.
  req.oper_flag = 1;
  req.offsetid = m_productId;
  req.acct_no = context.GetUserId();
  req.quantity = Text(IDC_CA_QUANTITY);
  req.duedate = GetDlgDateText(this, IDC_CA_DUE_DATE);
  req.branch_id = context.GetBranchId();
  req.acct_type = context.GetAcctType();
  RspApplyChargeMargin rsp;
  if (CTradeHandler::Instance().ApplyChargeMargin(rsp, req, "充抵申请", kShowFailures) != 0) return;
  context.ShowMessage("充抵申请中", this);
  // Ends here so that the same application is not sent twice and the
  // caller lists it.
  EndDialog(IDOK);
}

// ---- the flow windows ----

BEGIN_MESSAGE_MAP(COffsetFlowDlg, CHostedDialog)
ON_BN_CLICKED(IDC_OF_QUERY, OnQuery)
END_MESSAGE_MAP()

COffsetFlowDlg::COffsetFlowDlg(UINT templateId, const char* listName, const std::vector<ListColumn>& columns,
                               CWnd* parent, bool hosted)
    : CHostedDialog(templateId, parent, hosted), m_listName(listName), m_columns(columns) {
  StyleLists({&m_list});
}

void COffsetFlowDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_OF_LIST, m_list);
  DDX_Control(exchange, IDC_OF_PRODUCT, m_product);
}

// The list needs its columns, and the pickers, the combo and the derived window's controls their
// starting state, before the closing OnQuery uses them.
BOOL COffsetFlowDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_list, m_listName, m_columns);
  // The exchange's trading day, not the machine's date: after the day end
  // the exchange dates what it lists by its next day.
  for (int id : {IDC_OF_DATE1, IDC_OF_DATE2, IDC_OF_DATE3, IDC_OF_DATE4})
    if (GetDlgItem(id)) SetDlgDateToExchDay(this, id);
  FillOffsetVarietyCombo(&m_product, true);
  InitControls();
  OnQuery();
  return TRUE;
}

std::string COffsetFlowDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

std::string COffsetFlowDlg::Date(int id) const { return GetDlgDateText(const_cast<COffsetFlowDlg*>(this), id); }

// The dates are compared as text, which follows the calendar for YYYYMMDD. Equal dates pass, so a
// range may be a single day.
bool COffsetFlowDlg::DateOrder(int first, int second, const char* message) {
  if (Date(first) <= Date(second)) return true;
  if (CWnd* picker = GetDlgItem(first)) picker->SetFocus();
  CAppContext::Instance().ShowMessage(message, this);
  return false;
}

// A refused date range leaves the old rows on show. Once it passes, the list is emptied before
// sending, so a failed query shows no rows instead of outdated ones. AfterQuery runs either way,
// since the selected row is gone in both cases.
void COffsetFlowDlg::OnQuery() {
  if (!ValidateDates()) return;
  m_list.DeleteAllItems();
  HashtableMsg table;
  if (SendQuery(table)) FillListFromTable(m_list, table, m_columns);
  AfterQuery();
}

BEGIN_MESSAGE_MAP(COffsetActionDlg, COffsetFlowDlg)
ON_BN_CLICKED(IDC_OF_APPLY, OnApplication)
ON_BN_CLICKED(IDC_OF_REVOKE, OnAction)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_OF_LIST, OnFlowChanged)
END_MESSAGE_MAP()

void COffsetActionDlg::InitControls() {
  // The base class attaches only the list and the product combo, so the number field is attached
  // here, before its input limit is set.
  m_number.SubclassDlgItem(IDC_OF_NO, this);
  SetAlnumEditLimit10(&m_number);
  EnableRevokeButton(false);
}

void COffsetActionDlg::EnableRevokeButton(bool enable) {
  if (CWnd* button = GetDlgItem(IDC_OF_REVOKE)) button->EnableWindow(enable);
}

// The list reports the row losing the selection as well as the one gaining it; only the latter
// goes on. The mark is set by hand because OnAction finds its row through MarkedRow, which reads
// the mark and not the selection.
void COffsetActionDlg::OnFlowChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_list.SetSelectionMark(row);
  EnableRevokeButton(false);
  if (RowAllowsAction(row)) EnableRevokeButton(true);
}

void COffsetActionDlg::OnApplication() {
  if (OpenOffsetApplication(this)) OnQuery();
}

// The query after a successful request replaces the rows and, through AfterQuery, disables the
// button until a row is selected again. A failed request returns earlier and keeps the rows.
void COffsetActionDlg::OnAction() {
  const int row = MarkedRow(m_list);
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择要撤销的充抵申请单", this);
    return;
  }
  if (!Ask(this, "是否撤销？")) return;
  if (!SendAction(row)) return;
  CAppContext::Instance().ShowMessage("充抵撤销中", this);
  OnQuery();
}

namespace {
// Each entry gives the answer's field, the caption and the cell format, plus the code table for
// kCellCode. The vector is static because COffsetFlowDlg keeps only a reference to it, so it must
// outlive the window. SendAction reads local_serial_no back from the row.
const std::vector<ListColumn>& MarginColumns() {
  static const std::vector<ListColumn> columns = {{"local_serial_no", "本地流水号", kCellPlain},
                                                  {"b_offsetapplyno", "充抵申请单编号", kCellPlain},
                                                  {"appdate", "申请日期", kCellDate},
                                                  {"apptime", "申请时间", kCellPlain},
                                                  {"offsetid", "充抵物代码", kCellPlain},
                                                  {"offsetname", "充抵物", kCellPlain},
                                                  {"quantity", "申请数量", kCellPlain},
                                                  {"duedate", "到期日", kCellDate},
                                                  {"esti_amount", "预估充抵额度", kCellAmount},
                                                  {"charge_stat", "申请状态", kCellCode, "offset_stat"}};
  return columns;
}
// CChargeCancelDlg reads two of these back: offsetapplyno names the offset to cancel, and state
// decides whether the action is allowed.
const std::vector<ListColumn>& OffsetCancelFlowColumns() {
  static const std::vector<ListColumn> columns = {{"offsetapplyno", "充抵申请单编号", kCellPlain},
                                                  {"appdate", "申请日期", kCellDate},
                                                  {"apptime", "申请时间", kCellPlain},
                                                  {"offsetid", "充抵物代码", kCellPlain},
                                                  {"offsetname", "充抵物", kCellPlain},
                                                  {"quantity", "数量", kCellPlain},
                                                  {"duedate", "到期日", kCellDate},
                                                  {"submitdate", "生效日期", kCellDate},
                                                  {"exch_date", "交易日期", kCellDate},
                                                  {"state", "状态", kCellCode, "offset_stat"}};
  return columns;
}
const std::vector<ListColumn>& ProductColumns() {
  static const std::vector<ListColumn> columns = {{"offset_id", "充抵物代码", kCellPlain},
                                                  {"offset_name", "充抵物名称", kCellPlain},
                                                  {"offset_name_2", "品种类型", kCellCode, "b_variety_type"},
                                                  {"price_mul", "价格乘数", kCellPlain},
                                                  {"dis_rate", "折扣率", kCellPlain},
                                                  {"fund_mul", "货币资金最大倍数", kCellPlain},
                                                  {"most_date", "最长充抵期限", kCellPlain},
                                                  {"is_exch", "是否可交易", kCellCode, "yes_no"},
                                                  {"exch_date", "交易日期", kCellDate}};
  return columns;
}
}  // namespace

CChargeMarginDlg::CChargeMarginDlg(CWnd* parent, bool hosted)
    : COffsetActionDlg(IDD_CHARGE_MARGIN, kOffsetMarginFlowList, MarginColumns(), parent, hosted) {
  m_state.SetCodeType("offset_stat", true);
}

void CChargeMarginDlg::DoDataExchange(CDataExchange* exchange) {
  COffsetActionDlg::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_OF_STATE, m_state);
}

bool CChargeMarginDlg::ValidateDates() {
  return DateOrder(IDC_OF_DATE1, IDC_OF_DATE2, "申请开始时间不能大于申请结束时间") &&
         DateOrder(IDC_OF_DATE3, IDC_OF_DATE4, "到期日开始时间不能大于到期日结束时间");
}

bool CChargeMarginDlg::SendQuery(HashtableMsg& table) {
  ReqApplyChargeMargin req;
  req.oper_flag = 0;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.offsetid = m_product.GetCurData();
  req.b_offsetapplyno = Text(IDC_OF_NO);
  req.e_exch_time_start = Date(IDC_OF_DATE1);
  req.e_exch_time_end = Date(IDC_OF_DATE2);
  req.charge_end_date_start = Date(IDC_OF_DATE3);
  req.charge_end_date_end = Date(IDC_OF_DATE4);
  RspApplyChargeMargin rsp;
  if (CTradeHandler::Instance().ApplyChargeMargin(rsp, req, "充抵保证金流水查询", kShowFailures) != 0) return false;
  table = rsp.charge_resut;
  return true;
}

// The application is named by its local serial number, not by the application number that
// CChargeCancelDlg sends.
bool CChargeMarginDlg::SendAction(int row) {
  ReqApplyChargeMargin req;
  req.oper_flag = 2;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.local_serial_no = CellText(m_list, row, "local_serial_no");
  RspApplyChargeMargin rsp;
  return CTradeHandler::Instance().ApplyChargeMargin(rsp, req, "充抵撤销", kShowFailures) == 0;
}

CChargeCancelDlg::CChargeCancelDlg(CWnd* parent, bool hosted)
    : COffsetActionDlg(IDD_CHARGE_CANCEL, kOffsetCancelFlowList, OffsetCancelFlowColumns(), parent, hosted) {}

bool CChargeCancelDlg::ValidateDates() { return DateOrder(IDC_OF_DATE1, IDC_OF_DATE2, "开始时间不能大于结束时间"); }

bool CChargeCancelDlg::SendQuery(HashtableMsg& table) {
  ReqCancelChargeMargin req;
  req.oper_flag = 0;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.offsetid = m_product.GetCurData();
  req.b_offsetapplyno = Text(IDC_OF_NO);
  req.exch_date_start = Date(IDC_OF_DATE1);
  req.exch_date_end = Date(IDC_OF_DATE2);
  RspCancelChargeMargin rsp;
  if (CTradeHandler::Instance().CancelChargeMargin(rsp, req, "充抵撤销流水查询", kShowFailures) != 0) return false;
  table = rsp.charge_cancel_resut;
  return true;
}

// The cell holds the name FormatCell put there and not the code, so the name is turned back into
// its code before the comparison. The table named here must stay the one in the state column's
// entry.
bool CChargeCancelDlg::RowAllowsAction(int row) {
  return CCodeTableMgr::FindCodeName("offset_stat", CellText(m_list, row, "state")) == "105";
}

bool CChargeCancelDlg::SendAction(int row) {
  ReqCancelChargeMargin req;
  req.oper_flag = 2;
  req.acct_no = CAppContext::Instance().GetUserId();
  req.b_offsetapplyno = CellText(m_list, row, "offsetapplyno");
  RspCancelChargeMargin rsp;
  return CTradeHandler::Instance().CancelChargeMargin(rsp, req, "充抵撤销申请", kShowFailures) == 0;
}

COffsetDlg::COffsetDlg(CWnd* parent, bool hosted)
    : COffsetFlowDlg(IDD_OFFSET_PRODUCTS, kOffsetFlowList, ProductColumns(), parent, hosted) {}

// Only one date is sent, so there is no range to check and the inherited ValidateDates, which
// accepts everything, is enough.
bool COffsetDlg::SendQuery(HashtableMsg& table) {
  ReqOffsetProducts req;
  req.offset_id = m_product.GetCurData();
  req.exch_date = Date(IDC_OF_DATE1);
  RspOffsetProducts rsp;
  if (CTradeHandler::Instance().QueryOffsetProducts(rsp, req, kShowFailures) != 0) return false;
  table = rsp.offset_prod_resut;
  return true;
}
