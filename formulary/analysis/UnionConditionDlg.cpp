// The editor of one combined condition.
#include "formulary/analysis/UnionConditionDlg.h"

#include "formulary/analysis/FormulaBrowserDlg.h"
#include "formulary/analysis/UnionConditions.h"
#include "formulary/analysis/UnionTree.h"
#include "formulary/engine/Expression.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaTreeView.h"
#include "formulary/manager/ManagerLists.h"

namespace {
constexpr int kUnionImage = 9;

UnionSelConditionSub* NewGroup(UnionSelCondition* condition) {
  auto* group = new UnionSelConditionSub;
  // Set before the name is built, because `UnionGroupText` takes the group itself as its input.
  group->m_cValue = 1;
  group->m_strName = UnionGroupText(*group, true);
  condition->m_pMembers->Add(group);
  return group;
}
}  // namespace

// The dialog works on the caller's condition directly. Groups and conditions change as the user
// edits, and only the name waits for `OnOK`, so leaving by cancel does not bring the old members
// back.
CDlgUnionConSelStock::CDlgUnionConSelStock(CWnd* parent, UnionSelCondition* condition, bool isNew)
    : CQelBaseDialog(IDD, parent), m_pCondition(condition), m_bNew(isNew) {}

INT_PTR CDlgUnionConSelStock::DoModal() {
  // With the name cleared, MFC uses the template in memory. A missing template gives -1, which
  // `RunUnionConditionDialog` reports as false.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

BOOL CDlgUnionConSelStock::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_TREE, this);
  if (HIMAGELIST images = FormulaTreeImages())
    ::SendMessage(m_tree.GetSafeHwnd(), TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)images);
  COLORREF colour = ControlWindowColour();
  if (colour != CLR_INVALID) m_tree.SendMessage(TVM_SETBKCOLOR, 0, colour);
  // A new condition starts with exactly one group, because `AddCondition` can only add to an
  // existing one. This has to come before `FillTree`, which shows what the condition holds at that
  // moment.
  if (m_pCondition && m_bNew) {
    m_pCondition->DeleteMembers();
    NewGroup(m_pCondition);
  }
  if (m_pCondition && !m_bNew) SetDlgItemText(IDC_NAME, m_pCondition->m_strName);
  FillTree();
  // the day-range part stays cut off
  if (CWnd* frame = GetDlgItem(IDC_DAYS_FRAME)) {
    // The window shrinks by the full height of the hidden frame: a 400-pixel window with a
    // 120-pixel frame becomes 280 high, at the same place and width.
    CRect part, window;
    frame->GetWindowRect(&part);
    GetWindowRect(&window);
    frame->ShowWindow(SW_HIDE);
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - part.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  SetDlgItemText(IDC_ADVANCED, "高级设定&G>>");
  EnableButtons();
  return TRUE;
}

HTREEITEM CDlgUnionConSelStock::InsertGroup(UnionSelConditionSub* group) { return InsertUnionGroup(m_tree, group); }

void CDlgUnionConSelStock::InsertCondition(HTREEITEM groupItem, SingleSelCondition* condition) {
  InsertUnionCondition(m_tree, groupItem, condition);
}

void CDlgUnionConSelStock::FillTree() {
  if (m_pCondition) FillUnionTree(m_tree, *m_pCondition);
  else m_tree.DeleteAllItems();
}

// Takes a group's row or a condition's row. `groupItem` receives the row of the group, which lets
// callers tell the two cases apart by comparing it with `item`.
UnionSelConditionSub* CDlgUnionConSelStock::GroupOfItem(HTREEITEM item, HTREEITEM* groupItem) const {
  return UnionGroupOfItem(m_tree, item, groupItem);
}

void CDlgUnionConSelStock::EnableButtons() {
  const bool condition = UnionConditionSelected(m_tree);
  for (UINT id : {IDC_MODIFY, IDC_DELETE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(condition);
}

void CDlgUnionConSelStock::SetGroupRule(bool all) { SetUnionGroupRule(m_tree, all, true); }

void CDlgUnionConSelStock::DeleteSelected() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  HTREEITEM groupItem = nullptr;
  UnionSelConditionSub* group = GroupOfItem(item, &groupItem);
  if (!group) return;
  // A row that differs from its group's row is a condition. Otherwise the group itself is
  // selected, and it goes only if both its `m_wValues` are non-zero, it is not the first member
  // and another remains. The first group thus stays as a place for new conditions.
  if (item != groupItem) {
    RemoveUnionCondition(m_tree, item, *group);
  } else if (group->m_wValues[0] && group->m_wValues[1] && m_pCondition->m_pMembers->GetSize() > 1 &&
             m_pCondition->m_pMembers->GetAt(0) != group) {
    for (INT_PTR i = 0; i < m_pCondition->m_pMembers->GetSize(); i++)
      if (m_pCondition->m_pMembers->GetAt(i) == group) {
        // The pointer leaves the array before the group is freed, so the array is not left holding
        // a dead one. The loop must stop here, as the later indexes have moved and `group` is
        // gone.
        m_pCondition->m_pMembers->RemoveAt(i);
        delete group;
        break;
      }
    m_tree.DeleteItem(item);
  }
  EnableButtons();
}

// Adds to the group of the selected row, whether that row is the group or one of its conditions.
// Returns false, with nothing allocated, when the selection leads to no group.
bool CDlgUnionConSelStock::AddCondition(const SingleSelCondition& condition) {
  HTREEITEM groupItem = nullptr;
  UnionSelConditionSub* group = GroupOfItem(m_tree.GetSelectedItem(), &groupItem);
  if (!group) return false;
  // A heap copy is needed because the caller's condition is a local in `OnCommand`. The group's
  // list and the tree row share this one object.
  auto* copy = new SingleSelCondition;
  copy->Copy(&condition);
  group->m_pConditions->Add(copy);
  InsertCondition(groupItem, copy);
  m_tree.Expand(groupItem, TVE_EXPAND);
  return true;
}

BOOL CDlgUnionConSelStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_ADD: {
      SingleSelCondition condition;
      // A cancelled browser leaves the group untouched, and the local condition is simply dropped.
      if (RunConditionBrowser(this, &condition)) AddCondition(condition);
      EnableButtons();
      return TRUE;
    }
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
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgUnionConSelStock::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  // Keeps the buttons in step with the selection, however it moved. The notification still goes on
  // to the base class.
  if (header && header->idFrom == IDC_TREE && header->code == TVN_SELCHANGED) EnableButtons();
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

void CDlgUnionConSelStock::OnOK() {
  CString name;
  GetDlgItemText(IDC_NAME, name);
  // Trimmed first, so a name of blanks alone is refused as empty.
  name.Trim();
  if (name.IsEmpty()) {
    MessageBox("名称不能为空！", "提示", MB_ICONINFORMATION);
    if (CWnd* edit = GetDlgItem(IDC_NAME)) edit->SetFocus();
    return;
  }
  // Yes merely lets the dialog close with `IDOK`. Nothing is deleted here, so the caller has to
  // deal with a condition that came back empty. No is the default button and keeps the dialog
  // open.
  if (!HasConditions(m_pCondition) &&
      MessageBox("组合条件为空，确认是否删除？", "提示", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
    return;
  if (m_pCondition) m_pCondition->m_strName = name;
  EndDialog(IDOK);
}

// False covers both cancelling and a dialog that could not be opened. It does not mean that
// `condition` is unchanged, since edits are made in place.
bool RunUnionConditionDialog(CWnd* parent, UnionSelCondition* condition, bool isNew) {
  CDlgUnionConSelStock dialog(parent, condition, isNew);
  return dialog.DoModal() == IDOK;
}
