/*
 * Gathers the completions for a word and swaps the chosen one into the editor. Fill rebuilds
 * m_entries through CompletionEntries and keeps the word's character range. The list sorts its
 * rows, so each row carries its index into m_entries as item data, and InsertSelected follows that
 * index back before it replaces the kept range. CreateList has to run before Fill, and Fill
 * searches the tables that SetTables stored. Typing that reaches the list is passed on to the
 * editor once focus and caret are restored there.
 */
#include "formulary/manager/OnlineList.h"

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "formulary/manager/FormulaEditView.h"
#include "formulary/manager/FormulaManager.h"
#include "formulary/manager/FunctionChooser.h"

namespace {
// The formula of a name, in the order of the kind trees' kinds.
CExpression* FormulaNamed(CMapVariabile* formulas, const CString& name) {
  if (!formulas) return nullptr;
  // The first kind that holds a formula under this name wins: a name held under 1 and 4 gives the
  // one under 1. An entry that is not a formula value is passed over and the search goes on.
  for (int kind : {1, 2, 4, 8}) {
    CValue* value = nullptr;
    if (!LookupExpression(formulas, name, kind, value)) continue;
    CExpValue* held = AsFormulaValue(value);
    if (held && held->IsStyle(VALUE_FORMULA)) return held->GetCompiledExpression();
  }
  return nullptr;
}
}  // namespace

std::vector<CompletionEntry> CompletionEntries(const CString& word, bool wordGiven, CMapVariabile* functions,
                                               CMapVariabile* formulas) {
  std::vector<CompletionEntry> entries;
  if (word.IsEmpty() && wordGiven) return entries;
  CString upper = word;
  upper.MakeUpper();
  int dot = upper.Find('.');
  // For "macd.d" the dot is at 4, so the formula looked up is "MACD" and the part is "D". A
  // variable DIFF then gives the label "DIFF", the text "MACD.DIFF" and the caret 9. An unknown
  // formula leaves variables null and the result empty.
  if (dot > 0) {
    CExpression* formula = FormulaNamed(formulas, upper.Left(dot));
    CMapVariabile* variables = formula ? formula->GetVariables() : nullptr;
    CString part = upper.Mid(dot + 1);
    for (int i = 0; variables && i < variables->GetOrderCount(); ++i) {
      CString name = variables->GetKeyByValue(variables->GetOrderAt(i));
      CString compared = name;
      compared.MakeUpper();
      if (name.IsEmpty() || compared.Find(part) < 0) continue;
      CompletionEntry entry;
      entry.label = name;
      entry.text = upper.Left(dot) + "." + name;
      entry.caret = entry.text.GetLength();
      entries.push_back(entry);
    }
    return entries;
  }
  // A leading dot names no formula, so nothing is offered; a word without a dot has dot -1 and
  // goes on to the functions.
  if (dot == 0) return entries;
  for (const FunctionRow& row : FunctionRowsOfCategory(functions, 0)) {
    // the function's own match by name: its upper-case name contains the word
    CString matched;
    if (!row.function->Find(upper, matched, FIND_NAME)) continue;
    CompletionEntry entry;
    entry.label = row.text;
    // A function without insert text is dropped even though its name matched.
    if (!FunctionInsertText(row.function, entry.text, entry.caret)) continue;
    entries.push_back(entry);
  }
  return entries;
}

BOOL COnlineList::CreateList(CWnd* editor) {
  m_pEditor = editor;
  DWORD style =
      WS_POPUP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS;
  // The style lacks WS_VISIBLE, so the window stays hidden until it is shown explicitly.
  if (!CWnd::CreateEx(WS_EX_DLGMODALFRAME, WC_LISTVIEW, "", style, CRect(0, 0, kCompletionWidth, kCompletionHeight),
                      editor, 0))
    return FALSE;
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  InsertColumn(0, "请您选择", LVCFMT_CENTER, kCompletionWidth - 8);
  return TRUE;
}

bool COnlineList::Fill(const CString& word, bool wordGiven, long start, long end) {
  DeleteAllItems();
  m_entries = CompletionEntries(word, wordGiven, m_pFunctions, m_pFormulas);
  m_nStart = start;
  m_nEnd = end;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // InsertItem returns the row where sorting placed the label, not the one asked for. With
    // entries "MAX" and "ABS", "ABS" lands in row 0 but keeps item data 1.
    int row = InsertItem(GetItemCount(), m_entries[i].label);
    SetItemData(row, (DWORD_PTR)i);
  }
  if (!m_entries.empty()) {
    // Chosen after all inserts, so row 0 is the first label in sort order and Enter works at once.
    SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(0);
  }
  return !m_entries.empty();
}

void COnlineList::InsertSelected() {
  POSITION at = GetFirstSelectedItemPosition();
  int row = at ? GetNextSelectedItem(at) : GetSelectionMark();
  // With neither a selection nor a mark, the index becomes m_entries.size(), which the check below
  // rejects. The list is hidden before that check, so it closes even when nothing is inserted.
  size_t index = row >= 0 ? (size_t)GetItemData(row) : m_entries.size();
  ShowWindow(SW_HIDE);
  if (!m_pEditor || index >= m_entries.size()) return;
  const CompletionEntry& entry = m_entries[index];
  // The entry takes the place of the word it completes.
  m_pEditor->SendMessage(EM_SETSEL, (WPARAM)m_nStart, (LPARAM)m_nEnd);
  // The record borrows the entry's buffer. SendMessage returns only after the editor has handled
  // the message, so m_entries must stay unchanged until then.
  InsertTextRecord record{(WORD)entry.caret, entry.text.GetString()};
  m_pEditor->SendMessage(kMsgInsertText, 0, reinterpret_cast<LPARAM>(&record));
  if (::IsWindow(m_pEditor->GetSafeHwnd())) m_pEditor->SetFocus();
}

// Hides the list and gives the editor its focus back.
void COnlineList::BackToEditor() {
  ShowWindow(SW_HIDE);
  if (m_pEditor && m_pEditor->GetSafeHwnd()) m_pEditor->SetFocus();
}

// The editor takes the focus back with its caret after the word, where the
// typing goes on.
void COnlineList::ResumeEditor() {
  // Taking the focus triggers the list's WM_KILLFOCUS, which hides it, so there is no hide here.
  // Both callers check m_pEditor first.
  m_pEditor->SetFocus();
  m_pEditor->SendMessage(EM_SETSEL, (WPARAM)m_nEnd, (LPARAM)m_nEnd);
}

// True when the list handled the key; other keys go back to the editor.
bool COnlineList::OnKeyDown(WPARAM key, LPARAM flags) {
  switch (key) {
    case VK_RETURN:
      InsertSelected();
      return true;
    case VK_ESCAPE:
    case VK_LEFT:
    case VK_RIGHT:
      BackToEditor();
      return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      // False lets WindowProc hand the key to the list control, which moves the selection.
      return false;
    default:
      if (!m_pEditor || !m_pEditor->GetSafeHwnd()) return false;
      ResumeEditor();
      m_pEditor->SendMessage(WM_KEYDOWN, key, flags);
      return true;
  }
}

LRESULT COnlineList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (OnKeyDown(wParam, lParam)) return 0;
      break;
    case WM_CHAR:
      // typing goes on in the editor
      if (!m_pEditor || !m_pEditor->GetSafeHwnd()) break;
      // The character of a handled Enter or Escape can still arrive here after its key down.
      // Passing it on would type it into the editor.
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      ResumeEditor();
      m_pEditor->SendMessage(WM_CHAR, wParam, lParam);
      return 0;
    case WM_KILLFOCUS: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      ShowWindow(SW_HIDE);
      return result;
    }
    case WM_LBUTTONDBLCLK: {
      // The base class handles the double click first, because InsertSelected reads the selection.
      LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      InsertSelected();
      return result;
    }
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
