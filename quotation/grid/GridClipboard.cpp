// Column moves and the clipboard of the grid.
#include <cstring>
#include <string>

#include "quotation/grid/QVGridCtrl.h"

namespace {
// Handed to SetItemText with each pasted value.
constexpr UINT kRepaintFlag = 0x04;

// Newline counts as a separator too, although PasteTextToGrid has already cut the text at newlines
// before it looks for tokens.
bool IsSeparator(char c) { return c == '\t' || c == ',' || c == '\n'; }
}  // namespace

// Moves a column by inserting a copy before `to` and then deleting the original, so `to` is an
// insertion point in the old numbering. Moving 2 to 5 leaves the column at 4, because deleting 2
// shifts the copy down by one. Fixed columns can neither move nor be displaced.
int CQVGridCtrl::MoveColumn(int from, int to) {
  if (from < m_nFixedColCount || to < m_nFixedColCount || from >= m_nColCount || to >= m_nColCount) return 0;
  // Inserting a column before itself or before its right neighbour would leave the order as it
  // was.
  if (from == to || to == from + 1) return 0;
  if (DuplicateColumn(from, to, 0) < 0) return 1;
  const bool right = to > from;
  // Keeps the sort mark on the same column. Moving 2 to 5 turns old columns 3 and 4 into 2 and 3;
  // moving 5 to 2 turns old 2, 3 and 4 into 3, 4 and 5.
  if (m_nSortColumn == from) m_nSortColumn = static_cast<short>(right ? to - 1 : to);
  else if (right && m_nSortColumn > from && m_nSortColumn < to) --m_nSortColumn;
  else if (!right && m_nSortColumn >= to && m_nSortColumn < from) ++m_nSortColumn;
  // A copy inserted to the left has pushed the original one place right, hence from + 1.
  DeleteColumn(right ? from : from + 1, 0);
  UpdateScrollBars();
  Refresh();
  OnColumnsMoved();
  return 1;
}

// Offers the current stock in two forms: its CodeInfo under a registered format and its code as
// plain text. The text of the selected cells plays no part.
int CQVGridCtrl::CopyTextFromGrid() {
  StockUserInfo* stock = GetCurrentStock();
  if (!stock || !::OpenClipboard(GetSafeHwnd())) return 0;
  ::EmptyClipboard();
  const UINT format = ::RegisterClipboardFormat(kCodeInfoClipboardFormat);
  HGLOBAL key = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, sizeof(CodeInfo));
  // Once SetClipboardData accepts a block the system owns it, so it is not freed here.
  if (key) {
    std::memcpy(::GlobalLock(key), &stock->codeInfo, sizeof(CodeInfo));
    ::GlobalUnlock(key);
    ::SetClipboardData(format, key);
  }
  const CString code = stock->GetCode();
  // One byte more than the length, since CF_TEXT must end in a NUL.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, code.GetLength() + 1);
  if (text) {
    std::memcpy(::GlobalLock(text), (LPCSTR)code, code.GetLength() + 1);
    ::GlobalUnlock(text);
    ::SetClipboardData(CF_TEXT, text);
  }
  ::CloseClipboard();
  return 1;
}

void CQVGridCtrl::OnEditCopy() { CopyTextFromGrid(); }

void CQVGridCtrl::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(IsValidRange(GetSelectedRange())); }

void CQVGridCtrl::OnUpdateEditCut(CCmdUI* ui) {
  ui->Enable(IsValidRange(GetSelectedRange()) && (m_dwGridStyle & GridStyle::Editable));
}

void CQVGridCtrl::OnUpdateEditPaste(CCmdUI* ui) {
  ui->Enable(IsValid(m_FocusCell.row, m_FocusCell.col) && IsCellEditable(m_FocusCell.row, m_FocusCell.col) &&
             ::IsClipboardFormatAvailable(CF_TEXT));
}

void CQVGridCtrl::OnUpdateEditSelectAll(CCmdUI* ui) { ui->Enable((m_dwGridStyle & GridStyle::Selection) != 0); }

void CQVGridCtrl::OnEditCut() {
  if (!(m_dwGridStyle & GridStyle::Editable)) return;
  if (CopyTextFromGrid()) CutSelectedText();
}

void CQVGridCtrl::CutSelectedText() {
  if (!(m_dwGridStyle & GridStyle::Editable)) return;
  POSITION pos = m_SelectedCells.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    m_SelectedCells.GetNextAssoc(pos, key, cell);
    // GetNextAssoc has already advanced pos, so skipping a cell cannot stall the loop.
    if (!IsCellEditable(cell.row, cell.col)) continue;
    EmptyCell(GetCell(cell.row, cell.col), cell.row, cell.col);
    m_dwGridStyle |= GridStyle::Modified;
  }
  Refresh();
}

void CQVGridCtrl::OnEditPaste() {
  if (!(m_dwGridStyle & GridStyle::Editable)) return;
  CCellID target = m_FocusCell;
  // Without a cell at the focus, pasting starts at the top left cell.
  if (GetCell(target.row, target.col) == nullptr) target = GetTopLeftCell();
  if (!GetCell(target.row, target.col) || !::OpenClipboard(GetSafeHwnd())) return;
  if (HGLOBAL block = ::GetClipboardData(CF_TEXT)) {
    const size_t size = ::GlobalSize(block);
    const char* bytes = static_cast<const char*>(::GlobalLock(block));
    if (bytes) {
      // Working on a copy lets the clipboard be closed before the grid starts to change.
      const CString copy(bytes, static_cast<int>(size));  // within the block, NUL or not
      ::GlobalUnlock(block);
      ::CloseClipboard();
      PasteTextToGrid(target.row, target.col, copy, static_cast<size_t>(copy.GetLength()));
      return;
    }
  }
  ::CloseClipboard();
}

// Spreads text over the grid from (row, col): each newline goes down a row, each separator run
// goes right one column. "a\tb\n\nc" pasted at (4, 2) puts a in (4, 2) and b in (4, 3), empties
// (5, 2) and puts c in (6, 2).
int CQVGridCtrl::PasteTextToGrid(int row, int col, const char* data, size_t size) {
  if (!GetCell(row, col) || !IsCellEditable(row, col) || !data) return 0;
  // The block may be larger than its text, so the text stops at the first NUL or at size.
  const std::string text(data, strnlen(data, size));
  size_t start = 0;
  for (int line = 0;; ++line) {
    const size_t end = text.find('\n', start);
    std::string current = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && current.empty()) current = " ";  // an empty line empties its first cell
    int token = 0;
    size_t i = 0;
    while (i < current.size()) {
      while (i < current.size() && IsSeparator(current[i])) ++i;
      if (i >= current.size()) break;
      size_t j = i;
      while (j < current.size() && !IsSeparator(current[j])) ++j;
      CString value(current.substr(i, j - i).c_str());
      // Also removes the '\r' that a CRLF line end leaves on the last token.
      value.Trim();
      const int targetRow = row + line, targetCol = col + token;
      // A position without a cell is passed over, but its token still counts, so later values keep
      // their columns.
      if (CGridCell* cell = GetCell(targetRow, targetCol)) {
        SetItemText(targetRow, targetCol, value, kRepaintFlag, 0);
        m_dwGridStyle |= GridStyle::Modified;
        cell->state &= ~CellState::Selected;
      }
      ++token;
      i = j;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Refresh();
  return 1;
}
