/*
 * Drives a window from a query to a list of applications, from a selected row to the form and its
 * detail lines, and from there to a save, delete, apply or revoke request. `m_mode` records what
 * the user is doing and `SetButtonState` switches the controls to match; the two are set
 * separately, so a change of mode needs both. The virtual functions supply the requests, while
 * ids, cell keys and texts come from `m_layout`, a reference whose target must outlive the window.
 * `RunAction` and the two Finish methods end by running the query again, so the list shows what
 * the server now holds.
 */
#include "client/pledge/ApplicationFlowDlg.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/LayoutMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ControlStyling.h"
#include "client/controls/ListStyle.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "client/pledge/DetailLines.h"
#include "client/pledge/ImpawnLendDetailDlg.h"
#include "client/pledge/PledgeResource.h"

namespace {
// The detail list, then its buttons, which stay beside it.
const int kDetailArea[4] = {IDC_FLOW_DETAIL_LIST, IDC_FLOW_ADD_DETAIL, IDC_FLOW_EDIT_DETAIL, IDC_FLOW_REMOVE_DETAIL};
constexpr int kDetailGap = 8;           // between the form and the list
constexpr int kLeastDetailHeight = 60;  // a header and a few rows
}  // namespace

// One map serves every object of the class, so it cannot hold ids that vary with the layout. The
// handlers for apply, revoke and the flag's selection change therefore have no entry here and are
// reached only if a derived class maps them.
BEGIN_MESSAGE_MAP(CApplicationFlowDlg, CHostedDialog)
ON_BN_CLICKED(IDC_FLOW_QUERY, OnBnClickedQuery)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_FLOW_LIST, OnLvnItemchangedList)
ON_BN_CLICKED(IDC_FLOW_NEW, OnBnClickedNew)
ON_BN_CLICKED(IDC_FLOW_MODIFY, OnBnClickedModify)
ON_BN_CLICKED(IDC_FLOW_ABANDON, OnBnClickedCancel)
ON_BN_CLICKED(IDC_FLOW_CLOSE, OnBnClickedClose)
ON_BN_CLICKED(IDC_FLOW_ADD_DETAIL, OnBnClickedAddDetail)
ON_BN_CLICKED(IDC_FLOW_EDIT_DETAIL, OnBnClickedEditDetail)
ON_BN_CLICKED(IDC_FLOW_REMOVE_DETAIL, OnBnClickedRemoveDetail)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_FLOW_DELETE, OnBnClickedDelete)
ON_WM_SIZE()
END_MESSAGE_MAP()

CApplicationFlowDlg::CApplicationFlowDlg(const FlowWindowLayout& layout, CWnd* parent, bool hosted)
    : CHostedDialog(layout.templateId, parent, hosted), m_layout(layout) {
  StyleLists({&m_flowList, &m_detailList});
  m_stat.SetCodeType("apply_stat", true);
  m_checkStat.SetCodeType("check_stat", true);
  m_flag.SetCodeType(layout.flagKey, false);
}

void CApplicationFlowDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FLOW_LIST, m_flowList);
  DDX_Control(exchange, IDC_FLOW_DETAIL_LIST, m_detailList);
  DDX_Control(exchange, m_layout.queryStat, m_stat);
  DDX_Control(exchange, IDC_FLOW_Q_CHECK_STAT, m_checkStat);
  DDX_Control(exchange, m_layout.flag, m_flag);
}

void CApplicationFlowDlg::LoadTexts() {
  CLanguageMgr& language = CLanguageMgr::Instance();
  SetWindowText(Caption().c_str());
  CIniSection texts;
  texts.LoadLanguageSection(m_layout.textSection);
  const std::string mark = language.GetStar();
  // A required label gets the language's mark in front of its text, the others an empty prefix.
  for (const FormLabel& label : m_layout.labels)
    SetDlgItemText(label.id,
                   ((label.required ? mark : std::string()) + texts.GetString(label.key, label.text)).c_str());
  const CustomTexts& custom = language.Custom;
  const std::pair<int, const std::string*> buttons[] = {
      {IDC_FLOW_QUERY, &custom.query},    {IDC_FLOW_ADD_DETAIL, &custom.add},
      {IDC_FLOW_NEW, &custom.add},        {IDC_FLOW_EDIT_DETAIL, &custom.modify},
      {IDC_FLOW_MODIFY, &custom.modify},  {IDC_FLOW_REMOVE_DETAIL, &custom.delete_},
      {IDC_FLOW_DELETE, &custom.delete_}, {IDOK, &custom.ok},
      {IDC_FLOW_ABANDON, &custom.cancel}, {IDC_FLOW_CLOSE, &custom.close}};
  for (const auto& button : buttons) SetDlgItemText(button.first, button.second->c_str());
}

void CApplicationFlowDlg::InitLayoutRules() {
  SetMateTopCtrl(m_layout.mateTop);
  for (const auto& pair : m_layout.mates) AddMateCtrl(pair.first, pair.second);
}

// The order matters: the template places are taken before `InitAutoLayout` can move anything, and
// `m_detailPlacesTaken` is set only once all are stored. A size message that arrives earlier finds
// the flag false and leaves the detail area alone.
BOOL CApplicationFlowDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  PrepareList(m_flowList, m_layout.listName, m_layout.flowColumns);
  PrepareList(m_detailList, m_layout.detailListName, m_layout.detailColumns);
  InitControls();
  // The exchange dates what it is given by its own day, which its day end
  // moves past the clock's: the query and the application take that day.
  for (int id : {m_layout.queryBegin, m_layout.queryEnd, m_layout.applyDate}) SetDlgDateToExchDay(this, id);
  Enable(m_layout.applyDate, false);
  for (int i = 0; i < 4; ++i)
    if (CWnd* control = GetDlgItem(kDetailArea[i])) m_detailPlaces[i] = RectInParent(control->m_hWnd);
  m_detailPlacesTaken = true;
  InitAutoLayout();
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  return TRUE;
}

void CApplicationFlowDlg::OnSize(UINT type, int cx, int cy) {
  CHostedDialog::OnSize(type, cx, cy);
  PlaceDetailArea();
}

// Works from the stored template places, not the current ones, so repeated sizing never adds up
// shifts. With a list from 200 to 400 and a form ending at 230, the shift is 230 + 8 - 200 = 38,
// so the list starts at 238 and is 162 high. With a form ending at 380, 388 is capped at 400 - 60
// = 340, which leaves a height of 60.
void CApplicationFlowDlg::PlaceDetailArea() {
  if (!m_detailPlacesTaken || GetMateBottom() <= 0) return;
  const RECT& list = m_detailPlaces[0];
  const int shift = std::max(0, GetMateBottom() + kDetailGap - int(list.top));
  // The list keeps a few rows of its own when the form takes nearly all of it.
  const int top = std::min(int(list.top) + shift, int(list.bottom) - kLeastDetailHeight);
  for (int i = 0; i < 4; ++i) {
    CWnd* control = GetDlgItem(kDetailArea[i]);
    if (!control) continue;
    const RECT& r = m_detailPlaces[i];
    // The list gives up height at its top, while the buttons keep their height and move by the
    // same distance: with the list going from 200 to 238, a button at 210 goes to 248.
    const int y = i == 0 ? top : int(r.top) + top - int(list.top);
    const int height = i == 0 ? int(list.bottom) - top : int(r.bottom - r.top);
    ::SetWindowPos(control->m_hWnd, nullptr, r.left, y, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CApplicationFlowDlg::Enable(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// A control that does not exist reads as an empty text.
std::string CApplicationFlowDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

void CApplicationFlowDlg::SetText(int id, const std::string& text) { SetDlgItemText(id, text.c_str()); }

void CApplicationFlowDlg::EnableInputs(bool on) {
  for (int id : m_layout.formInputs) Enable(id, on);
}

// Switches the controls for a state without touching `m_mode`. Modify, Delete, apply and revoke
// end up off in every state with a row in the table, so a caller that wants one of them must
// enable it afterwards, as `SelectRow` does.
void CApplicationFlowDlg::SetButtonState(int state) {
  struct Row {
    int query, details, inputs, add, ok, abandon;  // 1 on, 0 off, -1 unchanged
  };
  Row row;
  switch (state) {
    case kBrowsing:
      row = {1, 0, 0, 1, 0, 0};
      break;
    case kNew:
    case kModify:
      row = {-1, 1, 1, 0, 1, 1};
      break;
    case kRowSelected:
      row = {-1, 0, 0, 1, 0, 0};
      break;
    default:
      // States without a row, such as `kDeleting`, only lose these three controls; the rest stay
      // as they are.
      for (int id : {m_layout.apply, m_layout.revoke, m_layout.number}) Enable(id, false);
      return;
  }
  if (row.query >= 0) Enable(IDC_FLOW_QUERY, row.query != 0);
  for (int id : {IDC_FLOW_ADD_DETAIL, IDC_FLOW_EDIT_DETAIL, IDC_FLOW_REMOVE_DETAIL}) Enable(id, row.details != 0);
  EnableInputs(row.inputs != 0);
  Enable(IDC_FLOW_NEW, row.add != 0);
  Enable(IDC_FLOW_MODIFY, false);
  Enable(IDC_FLOW_DELETE, false);
  Enable(IDOK, row.ok != 0);
  Enable(IDC_FLOW_ABANDON, row.abandon != 0);
  // While an entry is open the list is locked: a selection would refill the
  // form and lose the entry.
  Enable(IDC_FLOW_LIST, state != kNew && state != kModify);
  if (state == kModify) {
    // A change keeps the own party; only the other one is open.
    const std::string flag = m_flag.GetCurCode();
    if (flag == "1" || flag == "2") {
      const bool ownIsFirst = flag == "1";
      auto lock = [&](const PartyFields& party, bool on) {
        for (int id : {party.seat, party.custId, party.acct}) Enable(id, on);
        if (m_layout.modifyLocksNames) Enable(party.name, on);
      };
      // Despite its name, `lock` opens the fields when its second argument is true. With flag "1"
      // the second party is opened and the first closed; with "2" it is the reverse.
      // `EnableInputs` has already run, so for another flag the inputs stay open.
      lock(m_layout.second, ownIsFirst);
      lock(m_layout.first, !ownIsFirst);
    }
  }
  // Comes after `EnableInputs`, so these stay off even if the layout also names one of them as an
  // input.
  for (int id : {m_layout.apply, m_layout.revoke, m_layout.number}) Enable(id, false);
}

// Resetting the selection mark makes `SelectedRow` return -1, so no later request can act on a row
// whose data has left the form. The mode and the buttons are left to the caller.
void CApplicationFlowDlg::ClearForm() {
  m_detailList.DeleteAllItems();
  for (int id : m_layout.clearedTexts) SetText(id, "");
  for (int id : m_layout.clearedDates) SetDlgDateToExchDay(this, id);
  m_flag.SetCurSel(-1);
  m_flowList.SetSelectionMark(-1);
}

// A query that passes its checks also ends an open entry, since the mode, the buttons and the form
// are all reset. One that fails a check returns first and changes nothing.
void CApplicationFlowDlg::OnBnClickedQuery() {
  if (!CheckQueryInput()) return;
  const std::string begin = GetDlgDateText(this, m_layout.queryBegin);
  const std::string end = GetDlgDateText(this, m_layout.queryEnd);
  // The dates are compared as text, which agrees with the calendar only for year-first,
  // zero-padded forms: "20240131" sorts before "20240201". Equal dates pass.
  if (begin > end) {
    CAppContext::Instance().ShowMessage("查询起始日期不能大于结束日期!", this);
    if (CWnd* endPicker = GetDlgItem(m_layout.queryEnd)) endPicker->SetFocus();
    return;
  }
  // Both lists are emptied before the request, so a failed query leaves them empty instead of
  // showing earlier results.
  m_flowList.DeleteAllItems();
  m_detailList.DeleteAllItems();
  HashtableMsg table;
  if (QueryFlows(begin, end, table)) FillListFromTable(m_flowList, table, m_layout.flowColumns);
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
}

void CApplicationFlowDlg::OnLvnItemchangedList(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // The list reports each change of an item's state, including losing the selection or gaining
  // only the focus. Only a row that gains both at once goes on, which keeps `SelectRow` and its
  // blocking detail request from running for the other changes.
  if (change->uNewState != (LVIS_SELECTED | LVIS_FOCUSED) || change->iItem < 0) return;
  SelectRow(change->iItem);
}

std::string CApplicationFlowDlg::Cell(int row, const char* key) const {
  return m_flowList.GetCellTextById(row, key).GetString();
}

// The mark can outlive the rows it was set on, so it is checked against the current count: a mark
// of 4 in a list of 3 rows gives -1.
int CApplicationFlowDlg::SelectedRow() {
  const int row = m_flowList.GetSelectionMark();
  return row >= 0 && row < m_flowList.GetItemCount() ? row : -1;
}

void CApplicationFlowDlg::SelectRow(int row) {
  // The row the requests act on is the one selected last, however it was.
  m_flowList.SetSelectionMark(row);
  m_mode = kRowSelected;
  // Must come before the state is examined, because it turns off the very buttons that the
  // branches below turn on. State "1" allows delete and modify, "2" delete and apply, "3" revoke,
  // and any other none of them.
  SetButtonState(kRowSelected);
  m_stateCode = CCodeTableMgr::FindCodeName("apply_stat", Cell(row, m_layout.stateKey));
  if (m_stateCode == "1") {
    Enable(IDC_FLOW_DELETE, true);
    Enable(IDC_FLOW_MODIFY, true);
  } else if (m_stateCode == "2") {
    Enable(IDC_FLOW_DELETE, true);
    Enable(m_layout.apply, true);
  } else if (m_stateCode == "3") {
    Enable(m_layout.revoke, true);
  }
  FillFormFromRow(row);
  QueryDetails(row);
}

// The row carries both customer ids but only one seat, the other party's; the own seat, name and
// account come from the context and `OwnCustomerNumber`. With flag "1" the own party is `first`,
// so the other one's name is looked up by "in_cust_id"; with "2" it is `second` and "out_cust_id"
// is used. The other party's account is left blank.
void CApplicationFlowDlg::FillFormFromRow(int row) {
  CAppContext& context = CAppContext::Instance();
  const PartyFields& first = m_layout.first;
  const PartyFields& second = m_layout.second;
  SetText(m_layout.number, Cell(row, m_layout.noKey));
  // Cleared first, so the side of the row shown before cannot remain if the new code selects
  // nothing.
  m_flag.SetCurSel(-1);
  m_flag.SelectCode(CCodeTableMgr::FindCodeName(m_layout.flagKey, Cell(row, m_layout.flagKey)));
  SetText(second.custId, Cell(row, "in_cust_id"));
  SetText(first.custId, Cell(row, "out_cust_id"));
  const std::string flag = m_flag.GetCurCode();
  if (flag == "1" || flag == "2") {
    const PartyFields& own = flag == "1" ? first : second;
    const PartyFields& other = flag == "1" ? second : first;
    SetText(other.seat, Cell(row, m_layout.seatKey));
    SetText(own.seat, context.GetMemberId());
    SetText(other.name, context.GetCustAbbrOf(Cell(row, flag == "1" ? "in_cust_id" : "out_cust_id")));
    SetText(own.name, context.GetCustAbbr());
    SetText(other.acct, "");
    SetText(own.acct, OwnCustomerNumber());
  } else {
    for (const PartyFields* party : {&first, &second})
      for (int id : {party->seat, party->name, party->acct}) SetText(id, "");
  }
  FillFormRest(row);
}

// The lines are asked for by the `localNoKey` cell, not by the number shown in the form. Clearing
// first matters because `RunAction` sends whatever the list holds: after a failed request it must
// not hold another application's lines.
void CApplicationFlowDlg::QueryDetails(int row) {
  m_detailList.DeleteAllItems();
  HashtableMsg table;
  if (QueryDetailLines(Cell(row, m_layout.localNoKey), table))
    FillListFromTable(m_detailList, table, m_layout.detailColumns);
}

// Choosing a side fills and locks the own party's fields and empties and opens the other's, so
// anything typed for the other party is lost. Outside an open entry the form only displays a row,
// and the mode check keeps it unchanged.
void CApplicationFlowDlg::OnCbnSelchangeFlag() {
  if (m_mode != kNew && m_mode != kModify) return;
  CAppContext& context = CAppContext::Instance();
  const std::string flag = m_flag.GetCurCode();
  if (flag != "1" && flag != "2") return;
  const PartyFields& own = flag == "1" ? m_layout.first : m_layout.second;
  const PartyFields& other = flag == "1" ? m_layout.second : m_layout.first;
  SetText(own.seat, context.GetMemberId());
  SetText(own.custId, context.GetCustId());
  SetText(own.acct, OwnCustomerNumber());
  SetText(own.name, context.GetCustAbbr());
  for (int id : {own.seat, own.custId, own.acct, own.name}) Enable(id, false);
  for (int id : {other.seat, other.custId, other.acct, other.name}) {
    SetText(id, "");
    Enable(id, true);
  }
}

void CApplicationFlowDlg::OnBnClickedNew() {
  m_mode = kNew;
  SetButtonState(kNew);
  ClearForm();
}

// The form keeps what `SelectRow` loaded, and `SetButtonState` reads the flag from it to decide
// which party to open. The selection mark stays set, so `SelectedRow` still names the row being
// changed. A layout with a null `noRowToModify` skips the row check.
void CApplicationFlowDlg::OnBnClickedModify() {
  if (m_layout.noRowToModify && SelectedRow() < 0) {
    CAppContext::Instance().ShowMessage(m_layout.noRowToModify, this);
    return;
  }
  m_mode = kModify;
  SetButtonState(kModify);
}

void CApplicationFlowDlg::OnBnClickedCancel() {
  ClearForm();
  // Reads `m_mode` before the next line resets it. The two states differ only in the query button,
  // which `kBrowsing` turns on and `kRowSelected` leaves as it is.
  SetButtonState(m_mode == kModify && m_layout.abandonedChangeKeepsRow ? kRowSelected : kBrowsing);
  m_mode = kBrowsing;
}

void CApplicationFlowDlg::OnBnClickedClose() { CDialog::OnCancel(); }

// ---- detail lines ----

DetailLines CApplicationFlowDlg::Lines() { return DetailLines(m_detailList, m_layout.weightKey, m_layout.detailKind); }

// The three detail handlers change only the list on screen. Nothing is sent until `ReadDetailRows`
// collects the lines for a request.
void CApplicationFlowDlg::OnBnClickedAddDetail() { Lines().Add(this); }

void CApplicationFlowDlg::OnBnClickedEditDetail() { Lines().Edit(this, "请选择编辑行！"); }

void CApplicationFlowDlg::OnBnClickedRemoveDetail() { Lines().Remove(this, "请选择操作行！"); }

std::vector<DetailRow> CApplicationFlowDlg::ReadDetailRows() { return Lines().Rows(); }

// ---- the requests ----

bool CApplicationFlowDlg::Ask(const std::string& question) {
  return CAppContext::Instance().ShowMessageBox(question, CLanguageMgr::Instance().Tips.tip, this,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

// An empty message means no fault. A `focusId` without a control still shows the message and
// returns false, only without moving the focus.
bool CApplicationFlowDlg::PassFault(const FormFault& fault) {
  if (fault.message.empty()) return true;
  CAppContext::Instance().ShowMessage(fault.message, this);
  if (CWnd* focus = GetDlgItem(fault.focusId)) focus->SetFocus();
  return false;
}

void CApplicationFlowDlg::FinishSaved() {
  CAppContext::Instance().ShowMessage("操作成功!", this);
  // Reset here although the query does the same, because `OnBnClickedQuery` returns early when its
  // filter fails a check and would leave the saved entry open.
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
  OnBnClickedQuery();
}

// Unlike `FinishSaved`, this shows its message last, when the list has already been queried again.
void CApplicationFlowDlg::FinishDeleted() {
  m_mode = kBrowsing;
  SetButtonState(kBrowsing);
  ClearForm();
  OnBnClickedQuery();
  CAppContext::Instance().ShowMessage("删除成功", this);
}

void CApplicationFlowDlg::OnBnClickedOk() {
  // The mode decides, not the button, so an OK command that arrives with no entry open does
  // nothing.
  if (m_mode != kNew && m_mode != kModify) return;
  Save();
}

// Passes on -1 when no row is selected, so each `Delete` has to deal with that itself.
void CApplicationFlowDlg::OnBnClickedDelete() { Delete(SelectedRow()); }

void CApplicationFlowDlg::OnBnClickedApply() { RunAction(5); }
void CApplicationFlowDlg::OnBnClickedRevoke() { RunAction(6); }

// Kind 5 applies; any other value takes the revoke texts. The user is asked only once there is a
// row with at least one detail line, and a nonzero result from `SendAction` leaves the list and
// the form as they were.
void CApplicationFlowDlg::RunAction(int kind) {
  CAppContext& context = CAppContext::Instance();
  const int row = SelectedRow();
  if (row < 0) {
    context.ShowMessage(m_layout.noRowForAction, this);
    return;
  }
  const char* title = kind == 5 ? m_layout.applyTitle : m_layout.revokeTitle;
  const DetailList details = BuildDetailList(ReadDetailRows(), Text(m_layout.number));
  if (details.count == 0) {
    context.ShowMessage("没有明细数据！", this);
    return;
  }
  if (!Ask(kind == 5 ? m_layout.applyQuestion : m_layout.revokeQuestion)) return;
  if (SendAction(kind, row, details, title) != 0) return;
  context.ShowMessage("操作成功!", this);
  OnBnClickedQuery();
  // Needed when the query stops at its checks, for instance with the begin date after the end
  // date: the form and the selection mark are then still cleared.
  ClearForm();
}
