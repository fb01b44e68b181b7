/*
 * Drives the window in which the customer lists, adds, changes and deletes offset applications.
 * Requests go out through QueryOffsetPledgeState, told apart by oper_flag: OnQuery sends 1 for the
 * list, while Send is called with 2, 3, 4 and 6. The field m_mode decides what OnSave sends and
 * keeps the dependent combos locked while a row is only viewed. Selecting a row fills the detail
 * and m_pledgeNo, which a later modify or delete needs, so ClearDetail must not run before that
 * request. A successful save or delete ends with a fresh query.
 */
#include "client/pledge/ForexPledgeDlg.h"

#include <cstdlib>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgForex.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
// Used when the list's column file has no columns; the window reads back
// the customer, the offset's three codes, the quantity, the number and
// the state.
const std::vector<ListColumn>& Columns() {
  // OnApplicationChanged reads cells by these keys, so a key renamed here must be renamed there
  // too. pledge_state is the one column tied to a code table, which is why its text is converted
  // before it is compared.
  static const std::vector<ListColumn> columns = {{"pledge_no", "充抵申请编号", kCellPlain},
                                                  {"acct_no", "客户代码", kCellPlain},
                                                  {"offset_id", "充抵物", kCellPlain},
                                                  {"offset_type_id", "充抵物子类型", kCellPlain},
                                                  {"variety_id", "充抵品种", kCellPlain},
                                                  {"apply_bal", "充抵量", kCellPlain},
                                                  {"pledge_state", "充抵状态", kCellCode, "pledge_state"},
                                                  {"due_date", "到期日期", kCellDate}};
  return columns;
}

// Enabling by mode: add, modify, delete, save, cancel, close, item,
// sub-type, variety, quantity.
const int kButtons[] = {IDC_FP_ADD,   IDC_FP_MODIFY, IDC_FP_DELETE,   IDC_FP_SAVE,    IDC_FP_CANCEL,
                        IDC_FP_CLOSE, IDC_FP_ITEM,   IDC_FP_SUB_TYPE, IDC_FP_VARIETY, IDC_FP_QUANTITY};
// on[i] belongs to kButtons[i], so both must keep the same order and the length 10. Mode 2 turns
// on save, cancel, close, item and quantity but leaves sub-type and variety off, since they depend
// on an item not yet picked. Mode 3 starts from a filled row and turns on all four inputs. Mode 4
// has no row.
const struct {
  int mode;
  bool on[10];
} kStates[] = {{1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
               {2, {0, 0, 0, 1, 1, 1, 1, 0, 0, 1}},
               {3, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1}},
               {5, {1, 1, 1, 0, 0, 1, 0, 0, 0, 0}}};
}  // namespace

BEGIN_MESSAGE_MAP(CForexPledgeDlg, CHostedDialog)
ON_BN_CLICKED(IDC_FP_QUERY, OnQuery)
ON_BN_CLICKED(IDC_FP_ADD, OnAdd)
ON_BN_CLICKED(IDC_FP_MODIFY, OnModify)
ON_BN_CLICKED(IDC_FP_DELETE, OnDelete)
ON_BN_CLICKED(IDC_FP_SAVE, OnSave)
ON_BN_CLICKED(IDC_FP_CANCEL, OnCancelEdit)
ON_BN_CLICKED(IDC_FP_CLOSE, OnClose)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FP_LIST, OnApplicationChanged)
ON_CBN_SELCHANGE(IDC_FP_Q_ITEM, OnQueryItemChanged)
ON_CBN_SELCHANGE(IDC_FP_ITEM, OnOffsetItemChanged)
ON_CBN_SELCHANGE(IDC_FP_SUB_TYPE, OnSubTypeChanged)
ON_CBN_SELCHANGE(IDC_FP_VARIETY, QueryFundInfo)
ON_EN_KILLFOCUS(IDC_FP_CUST, OnCustomerLeft)
END_MESSAGE_MAP()

CForexPledgeDlg::CForexPledgeDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_FOREX_PLEDGE, parent, hosted) {
  StyleLists({&m_list});
}

// The members have no window until this has run once during dialog initialisation, so code that
// uses them belongs after the base OnInitDialog.
void CForexPledgeDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FP_LIST, m_list);
  DDX_Control(exchange, IDC_FP_Q_ITEM, m_qItem);
  DDX_Control(exchange, IDC_FP_Q_SUB_TYPE, m_qSubType);
  DDX_Control(exchange, IDC_FP_Q_STATE, m_qState);
  DDX_Control(exchange, IDC_FP_ITEM, m_item);
  DDX_Control(exchange, IDC_FP_SUB_TYPE, m_subType);
  DDX_Control(exchange, IDC_FP_VARIETY, m_variety);
  DDX_Control(exchange, IDC_FP_Q_NO, m_qNo);
  DDX_Control(exchange, IDC_FP_CUST, m_cust);
  DDX_Control(exchange, IDC_FP_QUANTITY, m_quantity);
}

void CForexPledgeDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  const std::string& caption = language.Menu.ForexPledge;
  SetWindowText(caption.empty() ? "充抵品质押申请" : caption.c_str());
  SetSectionTexts(this, "ForexPledge",
                  {{IDC_FP_L_Q_NO, "pledge_no", "充抵申请编号", true},
                   {IDC_FP_L_Q_BEGIN, "date_start", "申请起始日期", true},
                   {IDC_FP_L_Q_END, "date_end", "申请结束日期", true},
                   {IDC_FP_L_Q_ITEM, "offset_id", "充抵物", true},
                   {IDC_FP_L_ITEM, "offset_id", "充抵物", true},
                   {IDC_FP_L_Q_SUB_TYPE, "offset_type_id", "充抵物子类型", true},
                   {IDC_FP_L_SUB_TYPE, "offset_type_id", "充抵物子类型", true},
                   {IDC_FP_L_Q_STATE, "pledge_state", "充抵状态", true},
                   {IDC_FP_L_CUST, "acct_num", "客户代码", true},
                   {IDC_FP_L_CUST_NAME, "acct_name", "客户名称", true},
                   {IDC_FP_L_VARIETY, "variety_id", "充抵品种", true},
                   {IDC_FP_L_QUANTITY, "apply_bal", "充抵量", true},
                   {IDC_FP_L_CAN_USE, "can_use", "外币可用", true},
                   {IDC_FP_L_DIS_RATE, "dis_rate", "折扣率", true},
                   {IDC_FP_L_REF_RATE, "ref_rate", "基准价", true},
                   {IDC_FP_L_REF_AMOUNT, "ref_amount", "参考额度", true},
                   {IDC_FP_L_COUNT_UNIT, "count_unit", "数量单位", true},
                   {IDC_FP_G_QUERY, "query_conditions", "查询条件", false},
                   {IDC_FP_G_LIST, "pledge_list", "充抵申请列表", false},
                   {IDC_FP_G_INFO, "pledge_info", "充抵申请信息", false}});
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {
      {IDC_FP_QUERY, &custom.query},    {IDC_FP_ADD, &custom.add}, {IDC_FP_MODIFY, &custom.modify},
      {IDC_FP_DELETE, &custom.delete_}, {IDC_FP_SAVE, &custom.ok}, {IDC_FP_CANCEL, &custom.cancel},
      {IDC_FP_CLOSE, &custom.close}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
  CIniSection texts;
  texts.LoadLanguageSection("ForexPledge");
  // ValidateInput shows the first four of these texts and OnSave builds its success message from
  // the last two. The second argument is the built-in wording for a missing entry.
  m_itemNull = texts.GetString("select_reserve_subject_null", "请选择充抵物");
  m_subTypeNull = texts.GetString("select_reserve_sub_type_null", "请选择充抵物子类型");
  m_varietyNull = texts.GetString("select_reserve_variety_null", "请选择充抵品种");
  m_amountNull = texts.GetString("reserve_amount_null", "充抵量需大于0");
  m_addName = texts.GetString("reserve_subject_add", "充抵物新增");
  m_modifyName = texts.GetString("reserve_subject_modify", "充抵物修改");
}

BOOL CForexPledgeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  // The columns have to exist before the first query, because FillListFromTable places values by
  // column.
  PrepareList(m_list, kForexPledgeFlowList, Columns());
  InitControls();
  return TRUE;
}

void CForexPledgeDlg::InitControls() {
  m_mode = kIdle;
  // ClearDetail also blanks the customer, so it has to come before the user id is written below.
  ClearDetail();
  SetButtonState(kIdle);
  SetAlnumEditLimit10(&m_qNo);
  FillOffsetStateCombo(&m_qState, true, true);
  FillOffsetGoodsCombo(&m_qItem, true, true);
  // Only the item combo of the detail is filled here. Sub-type and variety depend on the choice
  // before them and are filled by OnOffsetItemChanged and OnSubTypeChanged.
  FillOffsetGoodsCombo(&m_item, false, true);
  SetEditLimit10(&m_quantity);
  SetDlgItemText(IDC_FP_CUST, CAppContext::Instance().GetUserId().c_str());
  // The customer is fixed to the logged-in user. SetButtonState disables the field again on each
  // full mode change.
  m_cust.EnableWindow(FALSE);
  // The exchange dates the applications by its trading day, which runs
  // ahead of the machine's date after its day end.
  SetDlgDateToExchDay(this, IDC_FP_Q_BEGIN);
  SetDlgDateToExchDay(this, IDC_FP_Q_END);
}

// Gives an empty string for a control that does not exist, so callers treat a missing control like
// a blank one.
std::string CForexPledgeDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CForexPledgeDlg::SetButtonState(int mode) {
  auto enable = [&](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  // These two values adjust modify and delete on top of the state already set and return early,
  // leaving the other controls as they are.
  if (mode == 10 || mode == 11) {
    enable(IDC_FP_MODIFY, mode == 10);
    enable(IDC_FP_DELETE, mode == 10);
    return;
  }
  // A mode without a row in kStates matches nothing, so the buttons stay as they were and only the
  // customer field is disabled.
  for (const auto& state : kStates) {
    if (state.mode != mode) continue;
    for (int i = 0; i < 10; ++i) enable(kButtons[i], state.on[i]);
  }
  enable(IDC_FP_CUST, false);
}

void CForexPledgeDlg::ClearDetail() {
  for (int id : {IDC_FP_CUST, IDC_FP_CUST_NAME, IDC_FP_QUANTITY, IDC_FP_CAN_USE, IDC_FP_DIS_RATE, IDC_FP_REF_RATE,
                 IDC_FP_REF_AMOUNT, IDC_FP_COUNT_UNIT})
    SetDlgItemText(id, "");
  // This drops the selection but not the items, and a selection set in code sends no
  // CBN_SELCHANGE, so no handler runs here.
  for (CDataComb* combo : {&m_item, &m_subType, &m_variety}) combo->SetCurSel(-1);
  // With the number gone, a following add goes out without one and cannot refer to the row that
  // was selected before.
  m_pledgeNo.clear();
}

void CForexPledgeDlg::OnQuery() {
  m_mode = kIdle;
  ReqOffsetPledge req;
  req.oper_flag = 1;
  req.pledge_no = Text(IDC_FP_Q_NO);
  req.offset_id = m_qItem.GetCurData();
  req.offset_type_id = m_qSubType.GetCurData();
  req.pledge_state = m_qState.GetCurData();
  req.start_date = GetDlgDateText(this, IDC_FP_Q_BEGIN);
  req.end_date = GetDlgDateText(this, IDC_FP_Q_END);
  req.acct_no = CAppContext::Instance().GetUserId();
  // This compares text, so it gives date order only as long as both dates come in the same
  // fixed-width form with the year first. Equal dates pass and query a single day.
  if (req.start_date > req.end_date) {
    CAppContext::Instance().ShowMessage(CLanguageMgr::Instance().Tips.Begin_date_can_t_be_later_than_End_date, this);
    if (CWnd* picker = GetDlgItem(IDC_FP_Q_BEGIN)) picker->SetFocus();
    return;
  }
  // Emptied before the request, so a failed query leaves an empty list and not rows that belong to
  // other conditions. A wrong date range returns earlier and keeps the rows.
  m_list.DeleteAllItems();
  RspOffsetPledge rsp;
  if (CTradeHandler::Instance().QueryOffsetPledgeState(rsp, req, "", kShowFailures) == 0)
    FillListFromTable(m_list, rsp.htm_result, Columns());
}

void CForexPledgeDlg::OnQueryItemChanged() { FollowOffsetItem(m_qItem, m_qSubType); }

// Varieties belong to an item and sub-type together, so a new item makes the old ones invalid.
// They are cleared and the combo stays disabled until OnSubTypeChanged refills it.
void CForexPledgeDlg::OnOffsetItemChanged() {
  if (!FollowOffsetItem(m_item, m_subType)) return;
  m_variety.ClearItems();
  m_subType.EnableWindow(m_mode != kViewing);
  m_variety.EnableWindow(FALSE);
}

void CForexPledgeDlg::OnSubTypeChanged() {
  const std::string subType = m_subType.GetCurData();
  if (subType.empty()) {
    m_variety.ClearItems();
    m_variety.EnableWindow(FALSE);
    return;
  }
  FillOffsetVarietiesCombo(&m_variety, m_item.GetCurData(), subType, true, true);
  // While a row is viewed the list is still filled, so that its variety can be shown, but it
  // cannot be changed.
  m_variety.EnableWindow(m_mode != kViewing);
}

// Sends one operation for the current detail and returns false on any nonzero result. Flag 4 needs
// only the number; the others carry the input fields as well, and 6 also writes the reply into the
// read-only fields.
bool CForexPledgeDlg::Send(int operFlag) {
  ReqOffsetPledge req;
  req.oper_flag = operFlag;
  req.pledge_no = m_pledgeNo;
  if (operFlag != 4) {
    req.acct_no = Text(IDC_FP_CUST);
    req.offset_id = m_item.GetCurData();
    req.offset_type_id = m_subType.GetCurData();
    req.variety_id = m_variety.GetCurData();
    // A blank quantity becomes 0. That is normal for flag 6, which may be sent before a quantity
    // is typed; saving passes ValidateInput first.
    req.apply_bal = std::atof(Text(IDC_FP_QUANTITY).c_str());
  }
  RspOffsetPledge rsp;
  if (CTradeHandler::Instance().QueryOffsetPledgeState(rsp, req, "", kShowFailures) != 0) return false;
  if (operFlag == 6) {
    SetDlgItemText(IDC_FP_CAN_USE, FormatRoundedAmount(rsp.variety_can_use, 2).c_str());
    SetDlgItemText(IDC_FP_DIS_RATE, FormatAmount(rsp.dis_rate, 2).c_str());
    SetDlgItemText(IDC_FP_REF_RATE, FormatAmount(rsp.ref_rate, 2).c_str());
    SetDlgItemText(IDC_FP_REF_AMOUNT, FormatRoundedAmount(rsp.ref_amount, 2).c_str());
    SetDlgItemText(IDC_FP_COUNT_UNIT, rsp.count_unit.c_str());
  }
  return true;
}

void CForexPledgeDlg::QueryFundInfo() { Send(6); }

void CForexPledgeDlg::OnAdd() {
  m_mode = kAdding;
  SetButtonState(kAdding);
  // Clears the customer too, hence the two texts written again afterwards.
  ClearDetail();
  CAppContext& context = CAppContext::Instance();
  SetDlgItemText(IDC_FP_CUST, context.GetUserId().c_str());
  SetDlgItemText(IDC_FP_CUST_NAME, context.GetCustAbbr().c_str());
}

// Keeps the detail and m_pledgeNo of the selected row, because Send needs that number to name the
// application being changed.
void CForexPledgeDlg::OnModify() {
  m_mode = kModifying;
  SetButtonState(kModifying);
}

void CForexPledgeDlg::OnCancelEdit() {
  ClearDetail();
  SetButtonState(kIdle);
}

void CForexPledgeDlg::OnClose() { CBaseDialog::OnCancel(); }

// Checks from the customer down to the quantity and stops at the first failure, showing its
// message and moving the focus there.
bool CForexPledgeDlg::ValidateInput() {
  auto fail = [&](const std::string& text, int focus) {
    CAppContext::Instance().ShowMessage(text, this);
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    return false;
  };
  if (Text(IDC_FP_CUST).empty()) return fail(CLanguageMgr::Instance().Tips.customer_code_null, IDC_FP_CUST);
  if (m_item.GetCurData().empty()) return fail(m_itemNull, IDC_FP_ITEM);
  if (m_subType.GetCurData().empty()) return fail(m_subTypeNull, IDC_FP_SUB_TYPE);
  if (m_variety.GetCurData().empty()) return fail(m_varietyNull, IDC_FP_VARIETY);
  // The message says the quantity must be above 0, and so it must.
  const std::string quantity = Text(IDC_FP_QUANTITY);
  // atof gives 0 for text that is no number, so "abc" is refused just like "0", while "0.5"
  // passes.
  if (quantity.empty() || std::atof(quantity.c_str()) <= 0) return fail(m_amountNull, IDC_FP_QUANTITY);
  return true;
}

void CForexPledgeDlg::OnSave() {
  if (!ValidateInput()) return;
  const std::string operation = m_mode == kAdding ? m_addName : m_mode == kModifying ? m_modifyName : "";
  if (m_mode != kAdding && m_mode != kModifying) return;
  // The mode is passed as the operation flag: kAdding is 2 and kModifying is 3, so the enum values
  // must not be renumbered. On failure the input and the mode stay, and the user can try again.
  if (!Send(m_mode)) return;
  CLanguageMgr& language = CLanguageMgr::Instance();
  CAppContext::Instance().ShowMessage(operation + language.GetSpace() + language.Custom.sus, this);
  m_mode = kIdle;
  SetButtonState(kIdle);
  ClearDetail();
  OnQuery();
}

void CForexPledgeDlg::OnDelete() {
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox("确定删除？", CLanguageMgr::Instance().Tips.tip, this, MB_YESNO | MB_ICONINFORMATION) !=
      IDYES)
    return;
  m_mode = kDeleting;
  // Must run before ClearDetail, which erases the number being sent. OnQuery below sets the mode
  // back to kIdle.
  if (!Send(4)) return;
  context.ShowMessage("删除成功", this);
  SetButtonState(kIdle);
  ClearDetail();
  OnQuery();
}

void CForexPledgeDlg::OnApplicationChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  // A list control sends this notification for several kinds of change, such as a row losing its
  // selection; only a new selection may reload the detail.
  if (!NewlySelected(header)) return;
  const int row = reinterpret_cast<const NMLISTVIEW*>(header)->iItem;
  m_list.SetSelectionMark(row);
  // Set before the combo handlers are called below, because they read it to keep sub-type and
  // variety disabled.
  m_mode = kViewing;
  SetButtonState(kViewing);
  ClearDetail();
  SetDlgItemText(IDC_FP_CUST, CellText(m_list, row, "acct_no").c_str());
  ShowCustomerName();
  // Setting a combo from code does not notify the window, so the handlers are called by hand. Each
  // one fills the next list, and a value can be selected only after that: item, sub-type, then
  // variety.
  m_item.SelectByData(CellText(m_list, row, "offset_id"));
  OnOffsetItemChanged();
  m_subType.SelectByData(CellText(m_list, row, "offset_type_id"));
  OnSubTypeChanged();
  m_variety.SelectByData(CellText(m_list, row, "variety_id"));
  // Reads the three combos, so it has to follow them. The quantity and the number are filled in
  // later, so this request carries 0 and an empty number.
  QueryFundInfo();
  SetDlgItemText(IDC_FP_QUANTITY, CellText(m_list, row, "apply_bal").c_str());
  m_pledgeNo = CellText(m_list, row, "pledge_no");
  const std::string state = CCodeTableMgr::FindCodeName("pledge_state", CellText(m_list, row, "pledge_state"));
  // State "1" switches off modify and delete, which kViewing has just enabled; any other state
  // leaves them on.
  SetButtonState(state == "1" ? 11 : 10);
}

void CForexPledgeDlg::OnCustomerLeft() { ShowCustomerName(); }

void CForexPledgeDlg::ShowCustomerName() {
  const std::string customer = Text(IDC_FP_CUST);
  // An empty customer leaves the name shown so far untouched.
  if (!customer.empty()) SetDlgItemText(IDC_FP_CUST_NAME, CAppContext::Instance().GetCustAbbrOf(customer).c_str());
}
