/*
 * Edits list cells in place with a single edit control, created on first use and then moved from
 * cell to cell. BeginEdit copies the cell's text into it, and EndEdit hides it and, on commit,
 * writes the text back. m_nRow is the shared state: -1 means no cell is open. The edit reports its
 * closing keys and its loss of focus to the grid, which also commits before a click or a scroll
 * reaches the list.
 */
#include "formulary/manager/ParamGrid.h"

#include "platform/winuser.h"

namespace {
constexpr UINT kCellEditId = 1;
}

LRESULT CParamCellEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | CEdit::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        m_grid.EndEdit(true);
        return 0;
      }
      if (wParam == VK_TAB) {
        m_grid.EditNextCell();
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        m_grid.EndEdit(false);
        return 0;
      }
      break;
    case WM_CHAR:
      // The keys above have done their work.
      if (wParam == '\r' || wParam == '\t' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      m_grid.EndEdit(true);
      return result;
    }
    default:
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

CParamGrid::~CParamGrid() {
  // Done while the members still exist, since a loss of focus during destruction can call back
  // into EndEdit.
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
}

int CParamGrid::CurrentRow() const {
  int row = (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
  if (row < 0) row = GetSelectionMark();
  return row;
}

bool CParamGrid::BeginEdit(int row, int column) {
  if (row < 0 || row >= GetItemCount() || column < m_nFirstColumn || column > m_nLastColumn) return false;
  // The open cell is committed before m_nRow and m_nColumn are overwritten, or its text would go
  // to the new cell.
  if (IsEditing()) EndEdit(true);
  // Scrolling comes first, because the rectangle is measured at the row's final position.
  EnsureVisible(row, FALSE);
  CRect cell;
  if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) return false;
  if (!m_edit.GetSafeHwnd()) {
    if (!m_edit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, cell, this, kCellEditId)) return false;
    m_edit.SetFont(GetFont());
  }
  m_nRow = row;
  m_nColumn = column;
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetSelectionMark(row);
  m_edit.SetWindowText(GetItemText(row, column));
  m_edit.MoveWindow(&cell);
  m_edit.ShowWindow(SW_SHOW);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  return true;
}

void CParamGrid::EndEdit(bool commit) {
  // Hiding the edit or moving the focus raises WM_KILLFOCUS, which calls EndEdit(true) again. This
  // guard turns that call away, so text dropped with Escape is not committed after all.
  if (!IsEditing() || m_bEnding) return;
  m_bEnding = true;
  const int row = m_nRow;
  m_nRow = -1;
  if (commit && m_edit.GetSafeHwnd()) {
    CString text;
    m_edit.GetWindowText(text);
    SetItemText(row, m_nColumn, text);
  }
  // Read before hiding, which can move the focus. The grid takes the focus only if the edit had
  // it, so a click into another control is not undone.
  bool focused = ::GetFocus() == m_edit.GetSafeHwnd();
  if (m_edit.GetSafeHwnd()) m_edit.ShowWindow(SW_HIDE);
  if (focused) SetFocus();
  m_bEnding = false;
}

void CParamGrid::EditNextCell() {
  // Copied first because EndEdit resets m_nRow. With columns 1 to 5, row 2 column 5 leads to row 3
  // column 1; after the last row BeginEdit refuses and editing ends.
  int row = m_nRow, column = m_nColumn;
  EndEdit(true);
  if (row < 0) return;
  if (++column > m_nLastColumn) {
    column = m_nFirstColumn;
    ++row;
  }
  BeginEdit(row, column);
}

LRESULT CParamGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      LVHITTESTINFO hit{};
      hit.pt = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      SubItemHitTest(&hit);
      if (IsEditing()) EndEdit(true);
      // The list handles the click before the edit opens; its own focus change would otherwise
      // close the new edit.
      LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      if (hit.iItem >= 0) BeginEdit(hit.iItem, hit.iSubItem);
      return result;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F2 || wParam == VK_RETURN) {
        BeginEdit(CurrentRow(), m_nColumn);
        return 0;
      }
      break;
    case WM_GETDLGCODE: {
      // Enter opens a cell instead of closing the dialog.
      LRESULT code = CListCtrl::WindowProc(message, wParam, lParam);
      const MSG* pending = reinterpret_cast<const MSG*>(lParam);
      if (pending && pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      EndEdit(true);
      break;
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
