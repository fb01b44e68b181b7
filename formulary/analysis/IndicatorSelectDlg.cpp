// The selection by indicator and its embedded combined-condition editor.
#include "formulary/analysis/IndicatorSelectDlg.h"

#include <algorithm>

#include "formulary/analysis/ConditionDlg.h"
#include "formulary/analysis/StockRange.h"
#include "formulary/analysis/UnionTree.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FormularyState.h"
#include "formulary/manager/FormulaTreeView.h"
#include "formulary/manager/ManagerDialogs.h"
#include "formulary/manager/NotesDlg.h"
#include "quotation/foundation/config/RegisteredMessages.h"

namespace {

// Shown in the line list when a formula names no line. FillPending and OnExecute turn it back into
// an empty line name, so the text must be the same in all three places.
const char* const kFirstIndicatorLine = "第1条指标线";

// One registered message serves both directions: Send passes it to the host window, and WindowProc
// answers it when the host sends it here. The wParam tells the requests apart.
UINT IndicatorMessage() { return RegisteredMessage(MessageId::CompileData); }

// The name dialog, showing the proposed name.
class CProposedNameDlg : public CDlgInputUnionName {
 public:
  using CDlgInputUnionName::CDlgInputUnionName;

 protected:
  BOOL OnInitDialog() override {
    CDlgInputUnionName::OnInitDialog();
    // Set after the base initialisation, once the control exists, so the user can accept the
    // proposed name or change it.
    SetDlgItemText(IDC_UNION_NAME, m_strName);
    return TRUE;
  }
};

}  // namespace

// ---- the embedded editor

CDlgUnionList::CDlgUnionList(CWnd* owner)
    : CQelBaseDialog(IDD, owner), m_strUnionFile(UnionFilePath()), m_pOwner(owner) {}

CDlgUnionList::~CDlgUnionList() = default;

// The place is in the owner's client coordinates, since the editor is its child window. The owner
// kept here also receives the request for a pending condition in OnAdd.
BOOL CDlgUnionList::CreateIn(CWnd* owner, const CRect& place) {
  m_pOwner = owner;
  if (!CreateFromTemplate(*this, IDD, owner, WS_CHILD | WS_CLIPSIBLINGS)) return FALSE;
  MoveWindow(&place);
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDlgUnionList::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_TREE, this);
  if (HIMAGELIST images = FormulaTreeImages())
    ::SendMessage(m_tree.GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
  COLORREF colour = ControlWindowColour();
  if (colour != CLR_INVALID) m_tree.SendMessage(TVM_SETBKCOLOR, 0, colour);
  m_edited.DeleteMembers();
  // The edited selection starts with one empty group, which gives the first added condition
  // somewhere to go.
  auto* group = new UnionSelConditionSub;
  group->m_cValue = 1;
  group->m_strName = UnionGroupText(*group, false);
  m_edited.m_pMembers->Add(group);
  FillTree();
  // The stored selections stay in memory from here on; saving and deleting change only m_stored,
  // and the file is written when the window is destroyed.
  LoadUnionFile(m_strUnionFile, m_stored);
  EnableButtons();
  return TRUE;
}

// Tree items carry pointers to the conditions inside m_edited, so the tree must be refilled
// whenever m_edited is replaced as a whole.
void CDlgUnionList::FillTree() { FillUnionTree(m_tree, m_edited); }

UnionSelConditionSub* CDlgUnionList::GroupOfItem(HTREEITEM item, HTREEITEM* groupItem) const {
  return UnionGroupOfItem(m_tree, item, groupItem);
}

void CDlgUnionList::EnableButtons() {
  const bool condition = UnionConditionSelected(m_tree);
  for (UINT id : {IDC_MODIFY, IDC_DELETE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(condition);
}

CString CDlgUnionList::ConditionName(int index) const {
  return index >= 0 && index < (int)m_stored.size() ? m_stored[(size_t)index]->m_strName : CString();
}

// The pointer stays owned by m_stored and ends with its entry, for instance when DeleteCondition
// removes it or OnSave overwrites it.
void* CDlgUnionList::ConditionAt(int index) const {
  return index >= 0 && index < (int)m_stored.size() ? m_stored[(size_t)index].get() : nullptr;
}

void CDlgUnionList::DeleteCondition(int index) {
  // Later entries move down by one, so indexes a caller took earlier no longer fit.
  if (index >= 0 && index < (int)m_stored.size()) m_stored.erase(m_stored.begin() + index);
}

void CDlgUnionList::ApplyCondition(int index) {
  // Works on a copy, so editing afterwards leaves the stored selection alone until it is saved
  // again. An index out of range keeps the current conditions and just refills the tree.
  if (auto* condition = static_cast<UnionSelCondition*>(ConditionAt(index))) m_edited.Copy(condition);
  FillTree();
}

void CDlgUnionList::OnAdd() {
  // SendMessage returns only after the owner has handled the request, so m_pPending is filled in
  // by the next line. In the indicator dialog, FillPending does this from the current controls.
  if (m_pOwner) m_pOwner->SendMessage(kUnionListNotify, kUnionListPending, (LPARAM)this);
  if (!m_pPending) return;
  SingleSelCondition pending;
  // m_pPending points at the owner's own condition, which the next pick in its tree overwrites.
  // The local copy also lets the line be emptied without touching the owner's data.
  pending.Copy(m_pPending);
  if (pending.m_nKind == 2 || pending.m_nKind == 8) pending.m_strLine.Empty();
  HTREEITEM item = m_tree.GetSelectedItem();
  HTREEITEM groupItem = nullptr;
  UnionSelConditionSub* group = GroupOfItem(item, &groupItem);
  if (!group) return;
  // the selected condition and its following siblings, or the group's
  HTREEITEM from = item == groupItem ? m_tree.GetChildItem(groupItem) : item;
  for (HTREEITEM at = from; at; at = m_tree.GetNextSiblingItem(at)) {
    const auto* other = reinterpret_cast<const SingleSelCondition*>(m_tree.GetItemData(at));
    // Name, kind and output line decide, not operator or values: a second condition on the same
    // formula line is refused even if it compares with another number. Conditions without a line
    // name never count as repeated.
    if (other && other->m_strName.CompareNoCase(pending.m_strName) == 0 && other->m_nKind == pending.m_nKind &&
        other->m_strLine.CompareNoCase(pending.m_strLine) == 0 && !other->m_strLine.IsEmpty() &&
        !pending.m_strLine.IsEmpty()) {
      MessageBox("条件重复，请重新选择！", "提示", MB_ICONINFORMATION);
      return;
    }
  }
  // Allocated on the heap because the group's list and the tree item both keep this pointer after
  // the function returns.
  auto* copy = new SingleSelCondition;
  copy->Copy(&pending);
  group->m_pConditions->Add(copy);
  InsertUnionCondition(m_tree, groupItem, copy);
  m_tree.Expand(groupItem, TVE_EXPAND);
}

void CDlgUnionList::SetGroupRule(bool all) { SetUnionGroupRule(m_tree, all, false); }

void CDlgUnionList::DeleteSelected() {
  // The Delete key also leads here, whatever the state of the Delete button, so the selection is
  // checked again.
  HTREEITEM item = m_tree.GetSelectedItem();
  HTREEITEM groupItem = nullptr;
  UnionSelConditionSub* group = GroupOfItem(item, &groupItem);
  // groups stay
  if (!group || item == groupItem) return;
  RemoveUnionCondition(m_tree, item, *group);
  EnableButtons();
}

void CDlgUnionList::OnSave() {
  if (!HasConditions(&m_edited)) {
    MessageBox("条件为空，请输入条件再保存,谢谢！", "提示", MB_ICONINFORMATION);
    return;
  }
  // Joins the condition names of all groups in order: conditions A and B in one group and C in the
  // next propose A_B_C.
  CString proposed;
  for (INT_PTR i = 0; i < m_edited.m_pMembers->GetSize(); i++) {
    const UnionSelConditionSub* group = m_edited.m_pMembers->GetAt(i);
    for (INT_PTR j = 0; j < group->m_pConditions->GetSize(); j++) {
      if (!proposed.IsEmpty()) proposed += "_";
      proposed += group->m_pConditions->GetAt(j)->m_strName;
    }
  }
  CProposedNameDlg name(this);
  name.m_strName = proposed;
  if (name.DoModal() != IDOK) return;
  for (size_t i = 0; i < m_stored.size(); i++)
    if (m_stored[i]->m_strName.CompareNoCase(name.m_strName) == 0) {
      if (MessageBox("有重名,请确认是否覆盖?", "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      // The old entry is dropped and the new one appended below, so an overwritten selection moves
      // to the end of the list. Leaving the loop at once also avoids going on with an index that
      // the erase has shifted.
      m_stored.erase(m_stored.begin() + (long)i);
      break;
    }
  auto copy = std::make_unique<UnionSelCondition>();
  copy->Copy(&m_edited);
  // Only the stored copy gets the name; m_edited keeps its own.
  copy->m_strName = name.m_strName;
  m_stored.push_back(std::move(copy));
}

BOOL CDlgUnionList::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_ADD:
      OnAdd();
      return TRUE;
    case IDC_MODIFY:
      ModifySelectedUnionCondition(m_tree, this);
      return TRUE;
    case IDC_DELETE:
      DeleteSelected();
      return TRUE;
    case IDC_AND:
      SetGroupRule(true);
      return TRUE;
    case IDC_OR:
      SetGroupRule(false);
      return TRUE;
    case IDC_SAVE:
      OnSave();
      return TRUE;
    case IDC_LOAD: {
      CSelUnionDlg choose(this, this);
      choose.DoModal();
      return TRUE;
    }
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgUnionList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  // The buttons follow the selection here. Both notifications still go on to the base class
  // afterwards.
  if (header && header->idFrom == IDC_TREE && header->code == TVN_SELCHANGED) EnableButtons();
  if (header && header->idFrom == IDC_TREE && header->code == TVN_KEYDOWN &&
      reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_DELETE)
    DeleteSelected();
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// Every message goes on untranslated, so that keys reach the owner.
BOOL CDlgUnionList::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CDlgUnionList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The flag lets the list be written once only. A second WM_DESTROY would find m_stored empty and
  // replace the file's contents with nothing.
  if (message == WM_DESTROY && !m_bSaved) {
    m_bSaved = true;
    std::vector<const UnionSelCondition*> entries;
    // These are borrowed pointers, so the file must be written before m_stored is cleared.
    for (const auto& condition : m_stored) entries.push_back(condition.get());
    SaveUnionFile(m_strUnionFile, entries);
    m_stored.clear();
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the selection by indicator

CDlgIndicatorSelStock::CDlgIndicatorSelStock(CWnd* parent)
    : CQelBaseDialog(IDD, parent), m_strProfile(SelectionProfilePath()), m_editor(this) {}

CDlgIndicatorSelStock::~CDlgIndicatorSelStock() = default;

INT_PTR CDlgIndicatorSelStock::DoModal() {
  // With the name null, MFC takes the template from memory instead of loading a resource by name.
  // Without a template the result is -1, the same as MFC's own failure value.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

LRESULT CDlgIndicatorSelStock::Send(WPARAM code, LPARAM lParam) {
  HWND host = Library().hostWindow;
  // A missing or destroyed host window gives 0, which OnExecute treats as a selection that did not
  // start.
  return host && ::IsWindow(host) ? ::SendMessage(host, IndicatorMessage(), code, lParam) : 0;
}

CString CDlgIndicatorSelStock::Summary(const ConditionCalcRequest& request, const StockAreaList& ranges) {
  CString text;
  if (!(request.m_wFlags & ConditionCalcRequest::kHistoryPeriod)) {
    text = "不使用历史时段选股!";
  } else {
    // Dates are stored as one number, year * 10000 + month * 100 + day: 20240315 splits into 2024,
    // 3 and 15 and is shown as 2024-3-15. A start of 0 stands for all trading days up to the end.
    const int end = request.m_nEndDate;
    if (request.m_nStartDate == 0) {
      text.Format("使用历史时段选股!\r\n选股时段为：所有 交易日 至 %d-%d-%d 止", end / 10000, end / 100 % 100,
                  end % 100);
    } else {
      // the start is stored as a date: shown as one
      const int start = request.m_nStartDate;
      text.Format("使用历史时段选股!\r\n选股时段为：%d-%d-%d 至 %d-%d-%d 止", start / 10000, start / 100 % 100,
                  start % 100, end / 10000, end / 100 % 100, end % 100);
    }
  }
  return text + "\r\n" + RangeNamesText(ranges);
}

BOOL CDlgIndicatorSelStock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_TABS, this);
  if (CFormulaTreeView* tree = m_tabs.GetTree()) {
    if (HIMAGELIST images = FormulaTreeImages())
      ::SendMessage(tree->GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
    tree->SetTreeOwner(Library().manager);
  }
  m_tabs.SetKindRoots(1, false, false);
  CRect place;
  if (CWnd* frame = GetDlgItem(IDC_PLACE)) {
    frame->GetWindowRect(&place);
    // The frame is only a placeholder for position and size; its screen rectangle must become
    // client coordinates before the child editor is moved there.
    ScreenToClient(&place);
  }
  m_editor.CreateIn(this, place);
  // Needs the editor's window, so it comes after CreateIn. Adding stays off until OnTreePick finds
  // a formula.
  if (CWnd* add = m_editor.GetDlgItem(CDlgUnionList::IDC_ADD)) add->EnableWindow(FALSE);
  for (UINT id : {IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_TEXT, IDC_COMPARISON, IDC_VALUE1, IDC_AND_TEXT, IDC_VALUE2,
                  IDC_BETWEEN_TEXT})
    ShowControl(id, false);
  SetDlgItemText(IDC_SUMMARY, Summary(m_settings.m_request, m_settings.m_ranges));
  return TRUE;
}

void CDlgIndicatorSelStock::ShowControl(UINT id, bool show) {
  if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgIndicatorSelStock::OnTreePick(HTREEITEM item) {
  // Reset first, so that picking an item without a formula leaves no kind behind and OnExecute
  // cannot run on the formula picked before.
  m_nKind = kNoConditionKind;
  if (CWnd* add = m_editor.GetDlgItem(CDlgUnionList::IDC_ADD)) add->EnableWindow(FALSE);
  CFormulaTreeView* tree = m_tabs.GetTree();
  const TreeNodeRecord* node = tree && item ? tree->NodeOfItem(item) : nullptr;
  CExpression* formula = node ? FormulaOfNode(*node) : nullptr;
  if (!formula) return;
  m_nKind = formula->m_cKind;
  m_settings.m_single.m_strName = formula->GetName();
  m_settings.m_single.m_nKind = m_nKind;
  SendDlgItemMessage(IDC_COMPARISON, CB_RESETCONTENT);
  int count = 0;
  const char* const* names = GetOperatorNames(count);
  // The list position is later stored directly as the comparison code, so the names must stay in
  // the order GetOperatorNames gives them.
  for (int i = 0; i < count; i++) SendDlgItemMessage(IDC_COMPARISON, CB_ADDSTRING, 0, (LPARAM)names[i]);
  SendDlgItemMessage(IDC_COMPARISON, CB_SETCURSEL, 0);
  if (m_nKind == KIND_TECHNICAL) {
    SetDlgItemText(IDC_LINE_LABEL, "指标线");
    SendDlgItemMessage(IDC_LINE, CB_RESETCONTENT);
    std::vector<CString> lines = FormulaLineNames(formula);
    // A formula with no line, or with a single unnamed one, still needs an entry to select.
    if (lines.empty() || (lines.size() == 1 && lines[0].IsEmpty())) lines = {kFirstIndicatorLine};
    for (const CString& line : lines) SendDlgItemMessage(IDC_LINE, CB_ADDSTRING, 0, (LPARAM)line.GetString());
    // The last line is preselected: with three lines, that is index 2.
    SendDlgItemMessage(IDC_LINE, CB_SETCURSEL, lines.size() - 1);
    for (UINT id : {IDC_LINE_LABEL, IDC_LINE, IDC_CONDITION_TEXT, IDC_COMPARISON, IDC_VALUE1}) ShowControl(id, true);
    // Comes after both lists are filled, because it reads the selected operator and the lines from
    // them.
    ApplyComparisonRule();
  } else if (m_nKind == KIND_SELECTION) {
    // FillPending and OnExecute do not read the comparison list for this kind, so the value set
    // here stays in the condition.
    m_settings.m_single.m_item.m_cType = 8;
  }
  if (CWnd* add = m_editor.GetDlgItem(CDlgUnionList::IDC_ADD)) add->EnableWindow(TRUE);
  if (CDlgFormulaMan* manager = Library().manager)
    if (CDlgNotesAndEidolon* notes = manager->GetNotesAndEidolonDlg())
      if (notes->GetSafeHwnd() && notes->IsWindowVisible()) manager->ShowFormulaNotes(formula);
}

void CDlgIndicatorSelStock::ApplyComparisonRule() {
  const int comparison = (int)SendDlgItemMessage(IDC_COMPARISON, CB_GETCURSEL);
  const bool between = comparison == COMPARE_BETWEEN;
  SetDlgItemText(IDC_AND_TEXT, "与");
  ShowControl(IDC_AND_TEXT, between);
  ShowControl(IDC_BETWEEN_TEXT, between);
  ShowControl(IDC_VALUE2, between);
  const int lines = (int)SendDlgItemMessage(IDC_LINE, CB_GETCOUNT);
  const int selected = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
  // Each value can be a number or another output line. With lines A, B and C and C selected, both
  // lists offer A and B, with A selected. The 0 remains only when there is no other line. Since
  // this runs on each change of line or operator, values entered before are replaced.
  for (UINT id : {IDC_VALUE1, IDC_VALUE2}) {
    SendDlgItemMessage(id, CB_RESETCONTENT);
    SetDlgItemText(id, "0");
    for (int i = 0; i < lines; i++) {
      if (i == selected) continue;
      char text[256] = {};
      SendDlgItemMessage(IDC_LINE, CB_GETLBTEXT, i, (LPARAM)text);
      SendDlgItemMessage(id, CB_ADDSTRING, 0, (LPARAM)text);
    }
    if (SendDlgItemMessage(id, CB_GETCOUNT) > 0) SendDlgItemMessage(id, CB_SETCURSEL, 0);
  }
}

void CDlgIndicatorSelStock::FillPending() {
  SingleSelCondition& single = m_settings.m_single;
  CString line;
  GetDlgItemText(IDC_LINE, line);
  // The placeholder is display text, not a line name, so it is stored as empty.
  single.m_strLine = line == kFirstIndicatorLine ? CString() : line;
  if (m_nKind != KIND_SELECTION) single.m_item.m_cType = (BYTE)SendDlgItemMessage(IDC_COMPARISON, CB_GETCURSEL);
  GetDlgItemText(IDC_VALUE1, single.m_item.m_strValue1);
  GetDlgItemText(IDC_VALUE2, single.m_item.m_strValue2);
  // Hands over the address of the dialog's own condition, not a copy; OnAdd copies it as soon as
  // this message returns.
  m_editor.m_pPending = &single;
}

void CDlgIndicatorSelStock::OnExecute() {
  ConditionCalcRequest& request = m_settings.m_request;
  // The request outlives a failed attempt, so flags from the previous run are cleared before new
  // ones are set.
  request.m_wFlags &=
      (uint16_t) ~(ConditionCalcRequest::kSort | ConditionCalcRequest::kSingle | ConditionCalcRequest::kExactExRights);
  request.m_wFlags |= ConditionCalcRequest::kCombined;
  // The request only points at members of this dialog, so these pointers hold no longer than the
  // dialog does.
  request.m_pRanges = &m_settings.m_ranges;
  request.m_pBlockName = &m_settings.m_strBlockName;
  m_settings.m_union.Copy(&m_editor.Edited());
  // Conditions in the editor take precedence; the formula picked in the tree is used only when the
  // editor holds none.
  if (HasConditions(&m_settings.m_union)) {
    request.m_pCombined = &m_settings.m_union;
  } else if (m_nKind == kNoConditionKind) {
    MessageBox("请输入选股条件再执行,谢谢！", "提示", MB_ICONINFORMATION);
    return;
  } else {
    // Added to kCombined, which stays set: a single condition is sent with both flags.
    request.m_wFlags |= ConditionCalcRequest::kSingle;
    SingleSelCondition& single = m_settings.m_single;
    CString line;
    GetDlgItemText(IDC_LINE, line);
    const int at = (int)SendDlgItemMessage(IDC_LINE, CB_GETCURSEL);
    const LRESULT data = at >= 0 ? SendDlgItemMessage(IDC_LINE, CB_GETITEMDATA, at) : 0;
    if (data != 0 && data != CB_ERR) line.Format("%d", (int)data);
    if (line == kFirstIndicatorLine) line.Empty();
    single.m_strLine = line;
    // These kinds take no output line and no values. Emptying them drops what an earlier technical
    // pick may have left in the same condition.
    if (m_nKind == KIND_SELECTION || m_nKind == KIND_COLOURED_KLINE) {
      single.m_strLine.Empty();
      single.m_item.m_strValue1.Empty();
      single.m_item.m_strValue2.Empty();
    } else {
      single.m_item.m_cType = (BYTE)SendDlgItemMessage(IDC_COMPARISON, CB_GETCURSEL);
      // as in the condition dialog: a number or another line to compare with
      const bool between = single.m_item.m_cType == COMPARE_BETWEEN;
      for (UINT id : {(UINT)IDC_VALUE1, (UINT)IDC_VALUE2}) {
        // The second value is checked only for the between operator, as its control is hidden
        // otherwise. A bad value stops the run before anything is sent and puts the focus on its
        // control.
        if ((id == IDC_VALUE2 && !between) || IsComparableValue(this, id)) continue;
        MessageBox(kBadComparisonValue, "提示", MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(id));
        return;
      }
      GetDlgItemText(IDC_VALUE1, single.m_item.m_strValue1);
      GetDlgItemText(IDC_VALUE2, single.m_item.m_strValue2);
    }
    request.m_pSingle = &single;
  }
  // An open end becomes today's date and stays in the request, so it also shows in a later summary
  // when a history period is used.
  if (request.m_nEndDate == 0) request.m_nEndDate = TodayNumber();
  request.m_nReserved = 0;
  // The flag was cleared at the top, so the check box alone decides it on each run.
  if (IsDlgButtonChecked(IDC_EXACT) == BST_CHECKED) request.m_wFlags |= ConditionCalcRequest::kExactExRights;
  // a selection the program did not start keeps the dialog and its
  // conditions, and says why
  if (!Send(SelectionCode::kIndicatorSelect, (LPARAM)&request)) {
    MessageBox(kSelectionNotStarted, "提示", MB_ICONINFORMATION);
    return;
  }
  EndDialog(IDOK);
}

bool CDlgIndicatorSelStock::SelectFormulaInTree(CExpression* formula) {
  HTREEITEM item = m_tabs.SelectFormula(formula);
  if (!item) return false;
  // Applies the pick directly, so the controls and the pending condition are up to date when this
  // returns, without relying on a message from the tree.
  OnTreePick(item);
  return true;
}

BOOL CDlgIndicatorSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    // Handled before the button check below, which would pass a list's selection change on to the
    // base class because its code is not BN_CLICKED.
    case IDC_COMPARISON:
    case IDC_LINE:
      if (code == CBN_SELCHANGE) ApplyComparisonRule();
      return TRUE;
    default:
      break;
  }
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && code != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_RANGE: {
      // The settings dialog gets pointers to the ranges and the request and works on them in
      // place, so the summary is rebuilt however it was closed.
      CDlgSetStockAndTime settings(this, &m_settings.m_ranges, &m_settings.m_request);
      settings.m_strProfile = m_strProfile;
      settings.DoModal();
      SetDlgItemText(IDC_SUMMARY, Summary(m_settings.m_request, m_settings.m_ranges));
      return TRUE;
    }
    case IDC_TO_BLOCK:
      // the program picks the block for the dialog's window and tells it by code 2
      Send(SelectionCode::kBlockManager, (LPARAM)GetSafeHwnd());
      return TRUE;
    case IDC_FIND:
      if (CDlgFormulaMan* manager = Library().manager) manager->OpenFind(0xFFFF, this);
      return TRUE;
    case IDOK:
      // Clears a block name left by an earlier kTargetBlock run that did not start, so that plain
      // OK does not name that block again.
      m_settings.m_strBlockName.Empty();
      OnExecute();
      return TRUE;
    case IDCANCEL:
      // The ranges are dropped so that none remain in the settings after a cancelled dialog.
      m_settings.m_ranges.clear();
      EndDialog(IDCANCEL);
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgIndicatorSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

LRESULT CDlgIndicatorSelStock::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // the tree's picks and the editor's requests come on the same message
  if (message == kUnionListNotify && wParam == kUnionListPending) {
    FillPending();
    return 0;
  }
  if (message == kSelectTreePick) {
    OnTreePick(m_tabs.GetTree() ? m_tabs.GetTree()->GetSelectedItem() : nullptr);
    return 0;
  }
  // Tells the host that the dialog is going, then lets the message run on to the base class below.
  if (message == WM_DESTROY) Send(SelectionCode::kDialogGone, 0);
  const UINT drag = RegisteredMessage(MessageId::CompileDragData);
  if (message == drag && wParam == drag - 1) {
    // A null formula is answered with 0. Any other gets 1, whether or not the tree contains it.
    if (!lParam) return 0;
    SelectFormulaInTree(reinterpret_cast<CExpression*>(lParam));
    return 1;
  }
  // Registered message numbers are known only at run time, so they are compared with if instead of
  // being switch cases.
  if (message != IndicatorMessage()) return CQelBaseDialog::WindowProc(message, wParam, lParam);
  switch (wParam) {
    case SelectionCode::kTargetBlock: {
      // The lParam is the address of a string pointer, so both levels are checked; the text is
      // copied before the selection starts.
      const char* const* name = reinterpret_cast<const char* const*>(lParam);
      if (name && *name) m_settings.m_strBlockName = *name;
      OnExecute();
      return 0;
    }
    case SelectionCode::kCurrentRange:
      // Returns the address of the live settings, which the sender may use only while this dialog
      // exists.
      return (LRESULT)&m_settings;
    default:
      return 0;
  }
}
