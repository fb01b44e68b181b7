/*
 * Builds a query window at run time from the frame definition found under its list name, so one
 * dialog class serves many queries. Condition items come in label and value pairs; an item's kind
 * decides which control is created and later how its value is read. The list name then selects
 * default dates, instrument and fee combos and the purchase button. Before a query the date order
 * is checked, and the conditions go to the paged base as field and value pairs. m_records owns the
 * condition controls, while m_byField and m_links merely refer to them until OnDestroy clears all
 * three.
 */
#include "client/queries/ModeQueryDlg.h"

#include <strings.h>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/controls/InputLimits.h"
#include "client/business/QueryModes.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/InstCodeCombo.h"
#include "client/controls/LimitInputEdit.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/MyLog.h"
#include "client/panels/ConfirmDlg.h"
#include "client/trade/TradeHandler.h"

namespace {

// Kinds and fields are compared here without regard to case, whereas list names are compared
// exactly throughout this file.
bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
bool IsAny(const std::string& a, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (Is(a, name)) return true;
  return false;
}

// The kind groups tie creation to reading: a kind in this one is built as a CCmbCodeTable and read
// back through a CDataComb cast. Moving a name to another group changes both, so the two functions
// have to stay in step.
const std::initializer_list<const char*> kCodeKinds = {
    "CmbCodeTableQryImp",       "CmbAccessWayQryImp",   "CmbBOffsetFlagQryImp",      "CmbFeeCodeQryImp",
    "CmbLongShortQryImp",       "CmbSubFeeCodeQryImp",  "CmbOffsetStatQryImp",       "EtfTradeStateQueryImp",
    "EtfTradeTypeQueryImp",     "BindSignFlagQueryImp", "CmbBuyOrSellQryImp",        "cmbMatchSourceQryImp",
    "CmbForexPledgeStatQryImp", "AcctTypeQueryImp",     "CmbGradeIdQryImp",          "CmbYesNoQryImp",
    "CmbSettleBankNoQryImp",    "CmbForexTypeQryImp",   "cmbForexCurrencyIdQueryImp"};
const std::initializer_list<const char*> kInstKinds = {"CmbProdCodeQryImp", "CmbProdCodeTDQryImp",
                                                       "CmbProdCodeTFQryImp", "CmbFpProdCodeQryImp"};
// Used for reading alone. CreateImpControl builds these kinds in branches of their own, so a name
// added here needs a branch there as well.
const std::initializer_list<const char*> kDataKinds = {"CmbTransExchCodeQryImp", "CmbTransExchCodeTDQryImp",
                                                       "CmbVarietyIdQryImp", "CmbOffsetProdQryImp", "mode_ctrl_combox"};
const std::initializer_list<const char*> kEditKinds = {"mode_ctrl_edit", "TextBoxQryImp", "TxtAcctNoQryImp"};
const std::initializer_list<const char*> kDateKinds = {"mode_ctrl_datetime",    "DateTimeStartQryImp",
                                                       "DateTimeEndQryImp",     "DateTimeQryImp",
                                                       "DateTimeCanNullQryImp", "DateTimeQueryImp"};

// Picks the code table that fills a combo. The kind is tested before the field, so
// "CmbYesNoQryImp" gives "yes_no" whatever its field is. Other kinds go by field: "market_id_info"
// becomes "market_id", and a field without a rule is itself taken as the table name.
std::string CodeTableOf(const std::string& kind, const std::string& field) {
  if (Is(kind, "EtfTradeStateQueryImp")) return "b_etf_trade_state";
  if (Is(kind, "BindSignFlagQueryImp")) return "b_etf_sign_flag";
  if (Is(kind, "CmbOffsetStatQryImp")) return "offset_stat";
  if (Is(kind, "cmbMatchSourceQryImp")) return "fp_match_source";
  if (Is(kind, "CmbBuyOrSellQryImp")) return "b_buyorsell";
  if (Is(kind, "CmbYesNoQryImp")) return "yes_no";
  if (Is(field, "activity_status_id")) return "activity_status";
  if (Is(field, "package_status_id")) return "package_status";
  if (Is(field, "using_market_id_info") || Is(field, "market_id_info")) return "market_id";
  return field;
}

// Sets what may be typed by the field, not by the kind. A field that is not listed gets no limit
// here.
void LimitEdit(CLimitInputEdit& edit, const std::string& field) {
  if (IsAny(field, {"offset_apply_no", "local_serial_no", "order_no", "match_no", "pre_delivery_no", "pledge_no"}))
    edit.SetAlnumMode(16);
  else if (Is(field, "local_order_no")) edit.SetAlnumMode(14);
  else if (IsAny(field, {"acct_no", "cust_id"})) edit.SetDigitMode(10);
  else if (Is(field, "member_id")) edit.SetDigitMode(6);
  else if (IsAny(field, {"activity_id", "package_id"})) edit.SetAlnumMode(12);
  else if (IsAny(field, {"activity_amount", "match_amount_top", "match_amount"}))
    edit.SetFloatMode(10, 2, 0);  // 13 characters: ten digits, the point and two decimals
}

constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

template <class Combo>
std::unique_ptr<CWnd> MakeCombo(Combo* combo, CWnd* dialog, int id, DWORD style = kComboStyle) {
  // Ownership is taken before the window is created, so the combo is freed on every way out. The
  // height of 200 in the rectangle is room for the dropped list. Items are filled in only if
  // creation left the combo empty, which avoids entering them twice.
  std::unique_ptr<CWnd> owned(combo);
  combo->Create(style, CRect(0, 0, 130, 200), dialog, static_cast<UINT>(id));
  if (combo->GetCount() == 0) combo->FillItems();
  return owned;
}

struct ListIdRow {
  const char* id;
  int listId;
};
// The names have to match the query ids letter for letter, unusual spellings such as
// "CustActivtiyFlow" included; correcting one here alone would make its lookup return 0.
const ListIdRow kListIds[] = {
    {"AcctEntrFlow", 25},
    {"AcctMatchFlow", 26},
    {"PrepareCoverEntr", 27},
    {"AcctDeferPosiDetail", 28},
    {"AcctFundAutoInOutFlow", 29},
    {"AcctLargeSideDetail", 30},
    {"AcctEntrFlowHis", 32},
    {"AcctMatchFlowHis", 33},
    {"AcctDeferPosiHis", 34},
    {"AcctStorageHis", 35},
    {"AcctFundHis", 36},
    {"AcctFundFlow", 38},
    {"AcctFareDetail", 39},
    {"AcctHisEffectOffsetApply", 51},
    {"AcctHisOffsetApplyFlow", 52},
    {"AcctOffsetApplyFlow", 53},
    {"ConditionOrderTradeHis", 54},
    {"EtfBindListFlowAcct", 55},
    {"EtfEntrFlowAcct", 56},
    {"EtfEntrFlowAcctHis", 57},
    {"EtfMatchFlowAcct", 58},
    {"EtfMatchFlowAcctHis", 59},
    {"HisETFStorageFlowQuery", 60},
    {"HisAcctFundAutoInOutFlow", 62},
    {"HisBankCapitalFlow", 63},
    {"FpCustEntrFlow", 65},
    {"FpCustMatchFlow", 66},
    {"FpCustDelivery", 67},
    {"FpCustHisEntrFlow", 68},
    {"FpCustHisMatchFlow", 69},
    {"FpCustHisRefPrice", 70},
    {"FpCustPrice", 71},
    {"FpCustHisPrice", 72},
    {"FpCustRefPrice", 73},
    {"FpCustBreach", 74},
    {"FpCustPreDelivery", 75},
    {"FpCustRound", 76},
    {"ForexPledgeApple", 77},
    {"AcctHisBankForexFlow", 78},
    {"ActivityInfo", 81},
    {"CustParticipatedActivity", 82},
    {"CustCanParticipateActivity", 83},
    {"CustActivitySource", 84},
    {"CustUsedActivityDay", 85},
    {"CustUsedActivityHistory", 86},
    {"CustActivtiyFlow", 87},
    {"CustCanPurchasePackages", 89},
    {"CustPurchasedPackages", 90},
    {"CustUsedPackagesDay", 91},
    {"CustUsedPackagesHistory", 92},
    {"CustPurchasedFlow", 93},
    {"CustAdvanceFlowManager", 95},
    {"AcctDeferShortPreferential", 97},
    {"HisDeferFee", 98},
    {"AcctOffsetApplyFlowHis", 103},
};

}  // namespace

// Returns 0 for a query id that is not in the table, so no row should use 0 as its number.
int ModeQueryListId(const std::string& queryId) {
  for (const ListIdRow& row : kListIds)
    if (queryId == row.id) return row.listId;
  return 0;
}

// Returns a created control owned by the caller, or null for an unknown kind. The branches are
// tried in order, and a special case such as the ETF combo has to stand before the general branch
// for its kinds.
std::unique_ptr<CWnd> CreateImpControl(CWnd* dialog, int id, const std::string& caption, const std::string& kind,
                                       const std::string& field) {
  if (IsAny(kind, {"LabelQryImp", "mode_ctrl_static"})) {
    auto* label = new CStatic;
    std::unique_ptr<CWnd> owned(label);
    // A label is passed the id -1; the mask turns it into 65535, the usual id of a static control
    // that nobody looks up.
    label->Create(caption.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE, CRect(0, 0, 90, 30), dialog,
                  static_cast<UINT>(id & 0xFFFF));
    return owned;
  }
  if (IsAny(kind, kCodeKinds)) {
    auto* combo = new CCmbCodeTable;
    // The table is set before MakeCombo because that is where the items are filled in.
    combo->SetCodeType(CodeTableOf(kind, field), true);
    return MakeCombo(combo, dialog, id);
  }
  if (IsAny(kind, kInstKinds)) {
    auto* combo = new CCmbProcode;
    const bool editable = Is(kind, "CmbProdCodeQryImp");
    std::unique_ptr<CWnd> owned =
        MakeCombo(combo, dialog, id, editable ? (kComboStyle & ~CBS_DROPDOWNLIST) | CBS_DROPDOWN : kComboStyle);
    if (editable && IsAny(field, {"using_prod_code_info", "using_prod_code", "prod_code"})) {
      // The options come after MakeCombo has filled the combo, hence the reload. Other fields keep
      // the items from creation.
      combo->SetOptions(1, 7, true, 0, nullptr, nullptr, false, "");
      combo->ReloadItems(false);
    }
    return owned;
  }
  if (IsAny(kind, {"CmbTransExchCodeQryImp", "CmbTransExchCodeTDQryImp"}))
    return MakeCombo(new CCmbTradeType, dialog, id);
  if (Is(kind, "CmbVarietyIdQryImp")) {
    auto* combo = new CCmbVariety;
    combo->SetAddEmpty(true);
    return MakeCombo(combo, dialog, id);
  }
  if (Is(kind, "CmbOffsetProdQryImp")) {
    auto* combo = new CDataComb;
    std::unique_ptr<CWnd> owned = MakeCombo(combo, dialog, id);
    FillOffsetVarietyCombo(combo, true);
    return owned;
  }
  if (Is(kind, "mode_ctrl_combox")) {
    auto* combo = new CDataComb;
    std::unique_ptr<CWnd> owned = MakeCombo(combo, dialog, id);
    if (Is(field, "member_id")) FillSeatCombo(combo, true);
    // The branch list is not kept by this client: a branch condition offers
    // its empty entry only.
    if (Is(field, "branch_id")) combo->InsertItem(0, "", "");
    return owned;
  }
  // An edit kind with the field "etf_id" becomes a combo. GetImpControlValue repeats this test
  // before its cast, so a change to one condition has to be made in the other.
  if (IsAny(kind, kEditKinds) && Is(field, "etf_id")) {
    auto* combo = new CDataComb;
    std::unique_ptr<CWnd> owned = MakeCombo(combo, dialog, id);
    FillEtfVarietyCombo(combo, true, "");
    return owned;
  }
  if (IsAny(kind, kEditKinds)) {
    auto* edit = new CLimitInputEdit;
    std::unique_ptr<CWnd> owned(edit);
    edit->CreateEx(WS_EX_CLIENTEDGE, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                   CRect(0, 0, 130, 30), dialog, static_cast<UINT>(id));
    LimitEdit(*edit, field);
    return owned;
  }
  if (IsAny(kind, kDateKinds)) {
    auto* picker = new CBaseDateTimeCtrl;
    std::unique_ptr<CWnd> owned(picker);
    picker->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 130, 30), dialog, static_cast<UINT>(id));
    return owned;
  }
  // The kind is logged and null returned; BuildConditionControls then drops the pair and goes on
  // with the next.
  CMyLog::Instance().Log("CreateImpControl", __LINE__, 1, 0, "模板查询窗口创建控件：[%s]未定义控件!", kind.c_str());
  return nullptr;
}

// Reads a condition as the text to be sent. The static casts are not checked at run time: they
// hold only because CreateImpControl built the control from the same kind and field. A control
// without a window gives an empty string.
std::string GetImpControlValue(const ConditionControl& c) {
  CWnd* window = c.control.get();
  if (!window || !window->GetSafeHwnd()) return std::string();
  const std::string& kind = c.kind;
  auto text = [&] {
    CString value;
    window->GetWindowText(value);
    return std::string(value.GetString());
  };
  if (IsAny(kind, {"LabelQryImp", "mode_ctrl_edit"})) {
    // An ETF condition is a combo: the server wants the ETF's id, not the
    // name the combo shows.
    if (Is(c.field, "etf_id") && Is(kind, "mode_ctrl_edit")) return static_cast<CDataComb*>(window)->GetCurData();
    return text();
  }
  // Every instrument kind sends the chosen instrument's id.
  if (IsAny(kind, kInstKinds)) return static_cast<CCmbProcode*>(window)->GetSelInst().instId;
  if (IsAny(kind, kCodeKinds) || IsAny(kind, kDataKinds)) return static_cast<CDataComb*>(window)->GetCurData();
  if (IsAny(kind, {"TextBoxQryImp", "TxtAcctNoQryImp"}))
    return Is(c.field, "etf_id") ? static_cast<CDataComb*>(window)->GetCurData() : text();
  if (IsAny(kind, kDateKinds)) {
    SYSTEMTIME t = {};
    // A picker without a valid date gives an empty condition. Otherwise the date is padded to
    // eight digits, so 5 March 2024 becomes "20240305"; CheckInput depends on this form.
    if (static_cast<CDateTimeCtrl*>(window)->GetTime(&t) != GDT_VALID) return std::string();
    char day[16];
    snprintf(day, sizeof day, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return day;
  }
  CMyLog::Instance().Log("GetImpControlValue", __LINE__, 1, 0, "模板查询窗口获取控件值：[%s]未定义控件!", kind.c_str());
  return std::string();
}

BEGIN_MESSAGE_MAP(CModeQueryDlg, CPageQueryVeltraDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(1010, OnOperationButton)
END_MESSAGE_MAP()

CModeQueryDlg::CModeQueryDlg(const std::string& queryId, CWnd* parent, const std::string& caption)
    : CPageQueryVeltraDlg(193, true, parent, caption) {
  // The list name drives everything that follows: the frame definition, the label width, the list
  // id and the setup by name. It therefore has to be set before the controls are created.
  SetListName(queryId);
}

CModeQueryDlg::~CModeQueryDlg() = default;

// Widens the label column for queries that need more than the default of 90; a name not listed
// here keeps the default.
void CModeQueryDlg::CreateControls() {
  CPageQueryVeltraDlg::CreateControls();
  const std::string& name = m_listName;
  if (name == "AcctHisBankForexFlow" || name == "CustPurchasedPackages" || name == "CustPurchasedFlow")
    SetLabelMinWidth(115);
  else if (name == "CustUsedActivityDay" || name == "CustUsedActivityHistory" || name == "CustCanParticipateActivity")
    SetLabelMinWidth(100);
  else if (name == "CustActivtiyFlow") SetLabelMinWidth(150);
  else if (name == "ActivityInfo") SetLabelMinWidth(110);
}

void CModeQueryDlg::InitChildren() {
  // The result is ignored: a list name without a frame definition still gets the base controls,
  // just without conditions.
  BuildConditionControls();
  CPageQueryVeltraDlg::InitChildren();
}

// Returns 0 when no frame is defined for the list name, and then NameSpecificSetup does not run
// either. Returns 1 otherwise, even if some pairs were dropped.
int CModeQueryDlg::BuildConditionControls() {
  const QueryFrameDef* mode = CQueryModeMgr::GetInstance().FindQueryFrame(m_listName);
  if (!mode) return 0;
  SetWindowText(mode->title.c_str());
  m_list.SetSortable(false);
  const auto& defs = mode->conditions;
  // Items 0 and 1 form the first pair, 2 and 3 the second. With 5 items the last has no partner
  // and is left out. The value controls get the ids 100, 102, 104 and so on, and a dropped pair
  // leaves its id unused.
  for (size_t k = 0; k + 1 < defs.size(); k += 2) {
    const QueryCondItem& label = *defs[k];
    const QueryCondItem& value = *defs[k + 1];
    std::unique_ptr<CWnd> labelWnd = CreateImpControl(this, -1, label.caption, label.controlImpl, "");
    std::unique_ptr<CWnd> valueWnd =
        CreateImpControl(this, static_cast<int>(k) + 100, "", value.controlImpl, value.fieldKey);
    // A pair is kept whole or not at all, so no label is left without its input. The half that did
    // get a window is destroyed here, before its object is freed.
    if (!labelWnd || !valueWnd || !labelWnd->GetSafeHwnd() || !valueWnd->GetSafeHwnd()) {
      if (labelWnd && labelWnd->GetSafeHwnd()) labelWnd->DestroyWindow();
      if (valueWnd && valueWnd->GetSafeHwnd()) valueWnd->DestroyWindow();
      continue;
    }
    auto labelRecord = std::make_unique<ConditionControl>();
    labelRecord->control = std::move(labelWnd);
    labelRecord->caption = label.caption;
    labelRecord->kind = label.controlImpl;
    auto valueRecord = std::make_unique<ConditionControl>();
    valueRecord->control = std::move(valueWnd);
    valueRecord->kind = value.controlImpl;
    valueRecord->field = value.fieldKey;
    // A plain pointer into a record that m_records will own. Records are allocated singly, so it
    // stays valid when the vector grows. If a field key occurs twice, the later control is the one
    // found and sent.
    m_byField[value.fieldKey] = valueRecord.get();
    // Has to come before the two moves below, which leave labelRecord and valueRecord empty.
    AddConditionControls(labelRecord->control.get(), valueRecord->control.get(), false);
    m_records.push_back(std::move(labelRecord));
    m_records.push_back(std::move(valueRecord));
  }
  NameSpecificSetup();
  return 1;
}

// Runs after the condition controls are built, since the helpers look them up by field. A helper
// whose control is absent or of another class does nothing, so a query may lack a condition named
// here.
void CModeQueryDlg::NameSpecificSetup() {
  const std::string& name = m_listName;
  SetListId(ModeQueryListId(name));
  auto in = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  if (in({"AcctEntrFlow", "AcctMatchFlow"})) SetupProdCodeCombo(7);
  if (in({"PrepareCoverEntr", "AcctDeferPosiDetail", "ConditionOrderTradeHis"})) SetupProdCodeCombo(1);
  if (in({"AcctEntrFlowHis", "AcctMatchFlowHis"})) {
    SetDatesToLastExchDate();
    SetupProdCodeCombo(7);
  }
  if (name == "AcctDeferPosiHis") {
    SetDatesToLastExchDate();
    SetupProdCodeCombo(1);
  }
  if (in({"AcctStorageHis", "AcctFundHis", "AcctFundFlow", "HisAcctFundAutoInOutFlow", "HisBankCapitalFlow",
          "ForexPledgeApple", "AcctHisBankForexFlow"}))
    SetDatesToLastExchDate();
  if (name == "AcctFareDetail") {
    SetDatesToLastExchDate();
    LinkFeeCodeCombos();
  }
  // The range 65 to 76 holds the FpCust rows of kListIds. An FpCust name missing from that table
  // has the id 0 and gets no setup.
  if (name.compare(0, 6, "FpCust") == 0 && ModeQueryListId(name) >= 65 && ModeQueryListId(name) <= 76)
    SetupFpProdCodeCombo();
  if (name == "CustCanPurchasePackages") AddOperationButton("购买");
  if (in({"AcctDeferShortPreferential", "HisDeferFee", "AcctOffsetApplyFlowHis"})) {
    SetupProdCodeCombo(1);
    SetDatesToLastExchDate();
  }
}

const ConditionControl* CModeQueryDlg::FindCondition(const std::string& field) const {
  const auto it = m_byField.find(field);
  return it == m_byField.end() ? nullptr : it->second;
}

CWnd* CModeQueryDlg::GetConditionControl(const std::string& field) const {
  const ConditionControl* c = FindCondition(field);
  return c ? c->control.get() : nullptr;
}

void CModeQueryDlg::SetDatesToLastExchDate() {
  for (const char* field : {"start_date", "end_date"})
    if (auto* picker = dynamic_cast<CDateTimeCtrl*>(GetConditionControl(field))) SetDateCtrlToExchDate(picker);
}

// Reloads the instrument combo for the given market kind and, if the query has an "exch_code"
// condition, ties it to that control. The cast gives null both for a missing field and for a
// control of another class.
void CModeQueryDlg::SetupProdCodeCombo(int marketKind) {
  auto* combo = dynamic_cast<CCmbProcode*>(GetConditionControl("prod_code"));
  if (!combo) return;
  CWnd* exchCode = GetConditionControl("exch_code");
  combo->SetOptions(1, marketKind, true, 0, nullptr, exchCode, false, "");
  if (exchCode) combo->SetNotifyWnd(this);
  combo->ReloadItems(false);
  m_links[combo->GetSafeHwnd()] = {"prod_code", "exch_code"};
}

void CModeQueryDlg::SetupFpProdCodeCombo() {
  // Some queries name the instrument "instid"; it is tried only when there is no "prod_code".
  CWnd* window = GetConditionControl("prod_code");
  if (!window) window = GetConditionControl("instid");
  auto* combo = dynamic_cast<CCmbProcode*>(window);
  if (!combo) return;
  // The fixing-price instruments: market value 5, list and table, first
  // entry selected, below an empty entry.
  combo->SetOptions(5, 7, true, CCmbProcode::kSourceListAndTable, nullptr, nullptr, true, "");
  combo->ReloadItems(false);
}

// Registers the fee combo by its window handle, which is what OnCommand receives when the
// selection changes. Its sub-fee combo is filled there.
void CModeQueryDlg::LinkFeeCodeCombos() {
  if (auto* fee = dynamic_cast<CCmbCodeTable*>(GetConditionControl("fee_code")))
    m_links[fee->GetSafeHwnd()] = {"fee_code", "sub_fee_code"};
}

// Creates the button once; a second call returns at once. A null text falls back to the details
// caption. The rectangle is empty because the condition layout, where the button is added as a
// single control, gives it its place.
void CModeQueryDlg::AddOperationButton(const char* text) {
  if (m_operationButton.GetSafeHwnd()) return;
  const std::string caption = text ? text : QueryText("Custom", "Details", "详情");
  m_operationButton.Create(caption.c_str(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 1010);
  AddConditionControls(&m_operationButton, nullptr, true);
}

bool CModeQueryDlg::CheckInput() {
  const ConditionControl* start = FindCondition("start_date");
  const ConditionControl* end = FindCondition("end_date");
  // Dates are compared as eight-digit text, where text order is date order: "20240930" comes
  // before "20241001". A query lacking either condition passes.
  if (start && end && GetImpControlValue(*start) > GetImpControlValue(*end)) {
    ShowDateOrderMessage();
    return false;
  }
  return true;
}

// Sends one pair for each field in m_byField. A condition left blank is still sent, with an empty
// value; labels have no field and are not included.
QueryConditions CModeQueryDlg::GetFilterPairs() {
  QueryConditions pairs;
  for (const auto& entry : m_byField) pairs.emplace_back(entry.first, GetImpControlValue(*entry.second));
  return pairs;
}

BOOL CModeQueryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE) {
    // For a control notification lParam is the handle of the sending window, the key used in
    // m_links. Whatever happens here, the message still goes on to the base class.
    const auto link = m_links.find(reinterpret_cast<HWND>(lParam));
    if (link != m_links.end() && link->second.first == "fee_code") {
      auto* sub = dynamic_cast<CDataComb*>(GetConditionControl("sub_fee_code"));
      auto* fee = dynamic_cast<CCmbCodeTable*>(GetConditionControl("fee_code"));
      if (sub && fee) {
        sub->ClearItems();
        // The old sub-fees are already cleared, so with the first fee entry or none selected (0 or
        // -1) the sub-fee combo stays empty. Otherwise it gets a blank entry at position 0 and the
        // sub-fees from 1 on.
        if (fee->GetCurSel() >= 1) {
          const std::string code = CCodeTableMgr::FindCodeName("fee_code", fee->GetCurCode());
          int position = 0;
          sub->InsertItem(position++, "", "");
          for (const CodeItem& item : CCodeTableMgr::GetSubFeeCodes(code))
            sub->InsertItem(position++, item.codeDesc.c_str(), item.codeId.c_str());
        }
      }
    }
  }
  return CPageQueryVeltraDlg::OnCommand(wParam, lParam);
}

// The base handler runs while the condition controls still exist. The lookups are cleared before
// m_records, which frees the controls they refer to.
void CModeQueryDlg::OnDestroy() {
  CPageQueryVeltraDlg::OnDestroy();
  m_byField.clear();
  m_links.clear();
  m_records.clear();
}

// Buys the package in the marked row: the id and name come from the list cells, the user confirms,
// and the request runs while the window is busy. For list names other than
// "CustCanPurchasePackages" it ends after the selection check.
void CModeQueryDlg::OnOperationButton() {
  const int row = m_list.GetSelectionMark();
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择要操作的项");
    return;
  }
  if (m_listName != "CustCanPurchasePackages") return;
  const std::string id = m_list.GetCellTextById(row, "package_id").GetString();
  const std::string name = m_list.GetCellTextById(row, "package_name").GetString();
  if (id.empty()) {
    CAppContext::Instance().ShowMessage("套餐编号为空！");
    return;
  }
  ReqBuyPackage req;
  req.oper_flag = 2;
  req.package_id = id;
  req.cust_id = CAppContext::Instance().GetUserId();
  req.member_id = CAppContext::Instance().GetSessionText();
  CConfirmDlg confirm(this, false);
  confirm.SetText("套餐购买确认", "套餐编号：" + id + "\r\n套餐名称：" + name);
  // Nothing has been sent up to this point, so cancelling has no effect on the server.
  if (confirm.DoModal() != IDOK) return;
  RspHeader rsp;
  // Starts as a failure value, so the success message needs an answer that really set 0. If
  // RunWhileBusy returns false, the dialog is not used again.
  int outcome = -1;
  if (!RunWhileBusy(this, [&] { outcome = CTradeHandler::Instance().BuyPackage(rsp, req, "", 3); })) return;
  if (CTradeHandler::NeedShowResult(outcome, 2)) {
    const TipStyle style;
    CTradeHandler::ShowResultTip(outcome, style.kind, style.popup, "套餐购买", rsp, style.append);
  }
  if (outcome == 0) CAppContext::Instance().ShowMessage("购买成功！");
}
