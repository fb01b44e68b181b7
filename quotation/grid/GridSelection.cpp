// Cell selection by ranges: the whole grid, columns, rows or a rectangle
// from the anchor cell, and the range the selected cells cover; the
// characters that start an edit and the keys the grid asks its dialog for.
#include "quotation/grid/QVGridCtrl.h"

namespace {
constexpr DWORD kSelectedBit = CellState::Selected;
// Style bit that lets the grid receive Tab itself; OnGetDlgCode and OnChar both test it.
constexpr DWORD kTakesTab = 0x800;

// Row 3, column 2 gives 0x00020003. Only the low 16 bits of each index count, so keys are distinct
// for indexes below 65536.
DWORD CellKey(int row, int col) { return (static_cast<DWORD>(col & 0xFFFF) << 16) | static_cast<DWORD>(row & 0xFFFF); }
}  // namespace

int CQVGridCtrl::IsValid(int row, int col) const {
  return row >= 0 && row < m_nRowCount && col >= 0 && col < m_nColCount ? 1 : 0;
}

// Corners must be in order as well as inside the grid, so a reversed range is invalid.
int CQVGridCtrl::IsValidRange(const CellRange& range) const {
  return range.minRow >= 0 && range.minCol >= 0 && range.maxRow >= 0 && range.maxCol >= 0 &&
                 range.maxRow < m_nRowCount && range.maxCol < m_nColCount && range.minRow <= range.maxRow &&
                 range.minCol <= range.maxCol
             ? 1
             : 0;
}

void CQVGridCtrl::RepaintCell(int row, int col, int force) {
  if (force) RedrawCell(row, col);
  else InvalidateCell(CCellID(row, col));
}

// Replaces the selection in three passes: unmark the old cells, mark the kept ones again, then
// mark the new range. An invalid range still runs the first two, so it clears everything but the
// kept cells.
void CQVGridCtrl::SelectRange(int minRow, int minCol, int maxRow, int maxCol, int force) {
  if (!(m_dwGridStyle & GridStyle::Selection)) return;
  CellRange range;
  range.minRow = minRow;
  range.minCol = minCol;
  range.maxRow = maxRow;
  range.maxCol = maxCol;
  const bool valid = IsValidRange(range) != 0;
  auto inside = [&](int row, int col) {
    return valid && row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
  };
  // The selected cells are remembered so that the next range clears them:
  // a cell left out of the map would keep its mark for good.
  CMap<DWORD, DWORD, CCellID, CCellID&> kept;
  POSITION pos = m_SelectedCells.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    m_SelectedCells.GetNextAssoc(pos, key, cell);
    CGridCell* item = GetCell(cell.row, cell.col);
    // A cell that no longer exists is not carried over and drops out when the map is emptied.
    if (!item) continue;
    item->state &= ~kSelectedBit;
    // Cells staying in the range lose their mark as well, but are not repainted here; the last
    // loop marks and repaints them.
    if (inside(cell.row, cell.col)) kept.SetAt(key, cell);
    else RepaintCell(cell.row, cell.col, force);
  }
  m_SelectedCells.RemoveAll();
  pos = kept.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    kept.GetNextAssoc(pos, key, cell);
    m_SelectedCells.SetAt(key, cell);
  }
  // Cells in m_KeptSelection stay selected whatever the new range is.
  pos = m_KeptSelection.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    m_KeptSelection.GetNextAssoc(pos, key, cell);
    if (CGridCell* item = GetCell(cell.row, cell.col)) {
      item->state |= kSelectedBit;
      m_SelectedCells.SetAt(key, cell);
      RepaintCell(cell.row, cell.col, force);
    }
  }
  if (!valid) return;
  for (int row = minRow; row <= maxRow; ++row)
    for (int col = minCol; col <= maxCol; ++col) {
      CGridCell* item = GetCell(row, col);
      // Kept cells inside the range are already marked and repainted, so they are passed over.
      if (!item || (item->state & kSelectedBit)) continue;
      item->state |= kSelectedBit;
      CCellID cell(row, col);
      m_SelectedCells.SetAt(CellKey(row, col), cell);
      RepaintCell(row, col, force);
    }
}

// Covers data cells only. Without data rows or columns the range is invalid, which clears the
// selection.
void CQVGridCtrl::SelectAll() {
  if (m_dwGridStyle & GridStyle::Selection)
    SelectRange(m_nFixedRowCount, m_nFixedColCount, m_nRowCount - 1, m_nColCount - 1, 0);
}

// Selects whole columns between the anchor and the cell in either direction: anchor column 5 and
// cell column 2 give 2 to 5. A cell in the fixed columns leaves the selection unchanged.
void CQVGridCtrl::SelectColumnsTo(const CCellID& cell) {
  if (!(m_dwGridStyle & GridStyle::Selection) || !IsValid(cell.row, cell.col) || cell.col < m_nFixedColCount) return;
  SelectRange(m_nFixedRowCount, std::min(m_AnchorCell.col, cell.col), m_nRowCount - 1,
              std::max(m_AnchorCell.col, cell.col), 0);
}

void CQVGridCtrl::SelectRowsTo(const CCellID& cell) {
  if (!(m_dwGridStyle & GridStyle::Selection) || !IsValid(cell.row, cell.col) || cell.row < m_nFixedRowCount) return;
  SelectRange(std::min(m_AnchorCell.row, cell.row), m_nFixedColCount, std::max(m_AnchorCell.row, cell.row),
              m_nColCount - 1, 0);
}

// Orders the corners first, since a reversed range would only clear: anchor (6, 4) and cell (2, 7)
// give rows 2 to 6 and columns 4 to 7.
void CQVGridCtrl::SelectCellsTo(const CCellID& cell) {
  if (!(m_dwGridStyle & GridStyle::Selection) || !IsValid(cell.row, cell.col) || cell.row < m_nFixedRowCount ||
      cell.col < m_nFixedColCount)
    return;
  SelectRange(std::min(m_AnchorCell.row, cell.row), std::min(m_AnchorCell.col, cell.col),
              std::max(m_AnchorCell.row, cell.row), std::max(m_AnchorCell.col, cell.col), 0);
}

// The mouse state fixes what a move extends: 1 everything, 2 columns, 3 rows, 4 a rectangle. Other
// states leave the selection alone.
void CQVGridCtrl::ExtendSelection(const CCellID& cell) {
  if (!(m_dwGridStyle & GridStyle::Selection)) return;
  switch (m_nMouseState) {
    case 1:
      SelectAll();
      break;
    case 2:
      SelectColumnsTo(cell);
      break;
    case 3:
      SelectRowsTo(cell);
      break;
    case 4:
      SelectCellsTo(cell);
      break;
    default:
      break;
  }
}

// Returns the bounding box, which may include unselected cells: (2, 3) and (5, 1) give rows 2 to 5
// and columns 1 to 3. With nothing selected the maxima stay -1, so IsValidRange rejects the
// result.
CellRange CQVGridCtrl::GetSelectedRange() {
  CellRange range;
  range.minRow = m_nRowCount;
  range.minCol = m_nColCount;
  range.maxRow = -1;
  range.maxCol = -1;
  POSITION pos = m_SelectedCells.GetStartPosition();
  while (pos) {
    DWORD key;
    CCellID cell;
    m_SelectedCells.GetNextAssoc(pos, key, cell);
    // The map can still hold cells beyond a grid that has since shrunk.
    if (!IsValid(cell.row, cell.col)) continue;
    range.minRow = std::min(range.minRow, cell.row);
    range.minCol = std::min(range.minCol, cell.col);
    range.maxRow = std::max(range.maxRow, cell.row);
    range.maxCol = std::max(range.maxCol, cell.col);
  }
  return range;
}

void CQVGridCtrl::OnEditSelectAll() { SelectAll(); }

UINT CQVGridCtrl::OnGetDlgCode() {
  const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Ctrl+Tab is left to the dialog even when the grid takes Tab.
  return (m_dwGridStyle & kTakesTab) && !control ? DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB
                                                 : DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CQVGridCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
  const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // Only a plain character typed while no mouse action is under way opens the editor; a Tab the
  // grid takes for itself does not.
  if (!control && m_nMouseState == 0 && (!(m_dwGridStyle & kTakesTab) || ch != VK_TAB))
    OnEditCell(m_FocusCell.row, m_FocusCell.col, ch);
  Default();
}
