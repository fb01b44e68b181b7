/*
 * Runs the chooser window: picking a category refills the name list, picking a name shows its
 * help, and inserting sends the function's template to the owner's editor. List rows carry their
 * meaning as item data, a category code in one list and a CValue pointer in the other. Insertions
 * by button or by message both arrive in WindowProc as kMsgCompileErrors and pass through
 * InsertFunction, which checks the value against the function map.
 */
#include "formulary/manager/FunctionManDlg.h"

#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/DialogTemplates.h"
#include "formulary/manager/FormulaEditDlg.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FormularyResource.h"
#include "formulary/manager/FunctionChooser.h"

namespace {
constexpr int kNameColumnWidth = 280;
}

CDlgFunctionMan::CDlgFunctionMan(CDlgFormulaEdit* owner, CMapVariabile* functions, CMapVariabile* formulas)
    : CQelBaseDialog(IDD_FUNCTION_MAN, owner), m_pOwner(owner), m_pFunctions(functions), m_pFormulas(formulas) {}

BOOL CDlgFunctionMan::CreateChooser() { return CreateFromTemplate(*this, IDD_FUNCTION_MAN, m_pOwner); }

BOOL CDlgFunctionMan::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_categories.SubclassDlgItem(IDC_FUNCTION_CATEGORIES, this);
  m_names.SubclassDlgItem(IDC_FUNCTION_NAMES, this);
  for (int category = 0; category < kFunctionCategoryCount; ++category) {
    int row = m_categories.InsertItem(category, FunctionCategoryRow(category), category);
    m_categories.SetItemData(row, (DWORD_PTR)category);
  }
  m_names.InsertColumn(0, "请选择函数：", LVCFMT_CENTER, kNameColumnWidth);
  ShowCategory(0);
  return TRUE;
}

void CDlgFunctionMan::ShowCategory(int category) {
  if (category < 0 || category >= kFunctionCategoryCount) return;
  m_names.DeleteAllItems();
  int row = 0;
  for (const FunctionRow& function : FunctionRowsOfCategory(m_pFunctions, category)) {
    int at = m_names.InsertItem(row++, function.text, category);
    // The pointer is stored as a CValue*, the type that OnNotify and WindowProc cast it back to;
    // the upcast has to come before the integer cast so that both sides agree on the address.
    m_names.SetItemData(at, reinterpret_cast<DWORD_PTR>(static_cast<CValue*>(function.function)));
  }
}

// Looks for the address in the map before reading through it. A category code such as 3 arrives
// here as a pointer too, and it must fail the comparison without being dereferenced.
bool CDlgFunctionMan::IsTableFunction(const CValue* entry) const {
  if (!entry || !m_pFunctions) return false;
  for (int i = 0; i < m_pFunctions->GetOrderCount(); ++i)
    if (m_pFunctions->GetOrderAt(i) == entry) return entry->IsStyle(VALUE_FUNCTION) != 0;
  return false;
}

void CDlgFunctionMan::InsertFunction(CValue* entry) {
  CString text;
  int caret = 0;
  // The category list reports its codes the same way: only a function of
  // the table is inserted.
  if (!IsTableFunction(entry)) return;
  if (!m_pOwner || !m_pOwner->GetEditorView() || !FunctionInsertText(entry, text, caret)) return;
  // The record points into the local text and lives on the stack, which works because SendMessage
  // returns only after the editor has handled it. A posted message would leave the editor with
  // dangling pointers.
  InsertTextRecord record{(WORD)caret, text.GetString()};
  m_pOwner->GetEditorView()->SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(&record));
}

BOOL CDlgFunctionMan::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDC_FUNCTION_INSERT: {
      int marked = m_names.GetSelectionMark();
      // The button takes the same message route as the lists, so the table check applies here as
      // well. Without a marked row the mark is -1 and nothing is sent.
      if (marked >= 0) SendMessage(kMsgCompileErrors, 0, (LPARAM)m_names.GetItemData(marked));
      return TRUE;
    }
    case IDC_FUNCTION_NEW:
    case IDC_FUNCTION_MODIFY:
      return TRUE;
    default:
      return CQelBaseDialog::OnCommand(wParam, lParam);
  }
}

BOOL CDlgFunctionMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == LVN_ITEMCHANGED) {
    const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The list also notifies about rows losing the selection or changing focus. Moving from row 2
    // to row 5 reports both rows, and only row 5 passes this test.
    bool selected = (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED);
    if (selected && header->idFrom == IDC_FUNCTION_CATEGORIES)
      ShowCategory((int)m_categories.GetItemData(change->iItem));
    if (selected && header->idFrom == IDC_FUNCTION_NAMES) {
      CValue* entry = reinterpret_cast<CValue*>(m_names.GetItemData(change->iItem));
      if (entry && entry->IsStyle(VALUE_FUNCTION)) SetDlgItemText(IDC_FUNCTION_HELP, entry->GetHelpText());
    }
    *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

// Hiding keeps the window and its filled lists for the next use; EndDialog would not suit a
// modeless dialog.
void CDlgFunctionMan::OnCancel() { ShowWindow(SW_HIDE); }

LRESULT CDlgFunctionMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgCompileErrors) {
    InsertFunction(reinterpret_cast<CValue*>(lParam));
    return 0;
  }
  return CQelBaseDialog::WindowProc(message, wParam, lParam);
}
