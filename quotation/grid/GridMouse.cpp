// What the mouse does in the grid: a heading click sorts, a data click moves
// the focus row, dragging a border in the headings resizes a column and in
// the fixed columns a row (rows at least 20 pixels; the size is kept in the
// profile), and a double click on a column border fits the column to its
// texts. Not built here: the inverted resize line, the cursor clip and
// shapes, the drags of columns and rows, auto scroll and context help.
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridCtrl.h"

namespace {
enum MouseState {
  kNone = 0,
  kSelectRows = 3,
  kSelectCells = 4,
  kOverRowBorder = 6,
  kResizingRow = 7,
  kOverColumnBorder = 8,
  kResizingColumn = 9,
  kPrepareEdit = 10,
};
constexpr int kMinRowHeight = 20;
constexpr int kResizeRows = 0x10000;
constexpr int kResizeColumns = 0x20000;
}  // namespace

void CQVGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (flags & MK_LBUTTON) return;
  int state = kNone;
  const CCellID cell = CellFromPoint(point, 1);
  POINT origin;
  if (cell.row >= 0 && cell.col >= 0 && GetCellOrigin(cell.row, cell.col, &origin) && !HasTitleRow() &&
      CanResizeAt(cell.row, cell.col)) {
    const int right = origin.x + GetColumnWidth(cell.col);
    const int bottom = origin.y + GetRowHeight(cell.row);
    if (point.y < GetFixedRowHeight() && (m_dwGridStyle & kResizeColumns) &&
        ((point.x - origin.x <= m_nDividerSlack && cell.col != 0) || right - point.x <= m_nDividerSlack))
      state = kOverColumnBorder;
    else if (point.x < GetFixedColumnWidth() && (m_dwGridStyle & kResizeRows) &&
             ((point.y - origin.y <= m_nDividerSlack && cell.row != 0) || bottom - point.y <= m_nDividerSlack))
      state = kOverRowBorder;
  }
  m_nMouseState = state;
}

void CQVGridCtrl::OnLButtonDown(UINT, CPoint point) {
  CCellID cell = CellFromPoint(point, 1);
  if (GetFocus() != this) SetFocus();
  if (cell.row < 0 || cell.col < 0) return;
  m_ptButtonDown = point;
  m_ButtonDownCell = cell;
  if (m_nMouseState == kOverColumnBorder && cell.row < m_nFixedRowCount) {
    POINT origin;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.x - origin.x <= m_nDividerSlack && cell.col > 0)
      m_ButtonDownCell.col = cell.col - 1;  // the border of the column on the left
    m_nMouseState = kResizingColumn;
    SetCapture();
    return;
  }
  if (m_nMouseState == kOverRowBorder) {
    POINT origin;
    if (GetCellOrigin(cell.row, cell.col, &origin) && point.y - origin.y <= m_nDividerSlack && cell.row > 0)
      m_ButtonDownCell.row = cell.row - 1;
    m_nMouseState = kResizingRow;
    SetCapture();
    return;
  }
  if (cell == m_FocusCell) {
    m_nMouseState = kPrepareEdit;
    return;
  }
  if (cell.row < m_nFixedRowCount) return;  // the heading acts on release
  const CCellID old = m_FocusCell;
  if (old.row >= m_nFixedRowCount && old.row < m_nRowCount) SetRowsSelected(nullptr, old.row, old.row, 0, 0);
  SetFocusCell(std::max(m_nFixedRowCount, cell.row), std::max(m_nFixedColCount, cell.col));
  m_nMouseState = (m_dwGridStyle & GridStyle::ListMode) ? kSelectRows : kSelectCells;
  SetRowsSelected(nullptr, m_FocusCell.row, m_FocusCell.row, 1, 0);
}

void CQVGridCtrl::OnLButtonUp(UINT, CPoint point) {
  if (GetCapture() == this) ReleaseCapture();
  const int state = m_nMouseState;
  m_nMouseState = kNone;
  if (state == kResizingColumn || state == kResizingRow) {
    if (point != m_ptButtonDown) {
      POINT origin;
      if (state == kResizingColumn && GetCellOrigin(0, m_ButtonDownCell.col, &origin)) {
        SetColumnWidth(m_ButtonDownCell.col, std::max<int>(0, point.x - origin.x));
      } else if (state == kResizingRow && GetCellOrigin(m_ButtonDownCell.row, 0, &origin)) {
        const int height = std::max<int>(kMinRowHeight, point.y - origin.y);
        if (m_ButtonDownCell.row < m_nFixedRowCount) {
          SetRowHeight(m_ButtonDownCell.row, height);
          GetGridLook().WriteProfileInt("表格头高度", height);
        } else {
          SetRowHeights(height, m_nFixedRowCount, -1);
          m_nDefaultRowHeight = height;
          GetGridLook().WriteProfileInt("表格行高度", height);
        }
      }
      UpdateScrollBars();
      Refresh();
    }
    return;
  }
  const CCellID cell = m_ButtonDownCell;
  if (state != kPrepareEdit && cell.row >= 0 && cell.row < m_nFixedRowCount && cell.col >= 0 &&
      cell.col < m_nColCount && !HasTitleRow()) {
    if (CanSortColumn(cell.col)) OnFixedRowClick(cell, -1);
    return;
  }
  if (cell.row >= 0 && cell.row < m_nRowCount && cell.col >= 0 && cell.col < m_nColCount) {
    CWnd* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (owner && owner->GetSafeHwnd())
      owner->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(GetSafeHwnd()));
  }
}

void CQVGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_nMouseState == kOverColumnBorder) {
    const CCellID cell = CellFromPoint(point, 1);
    POINT origin;
    if (cell.col < 0 || !GetCellOrigin(cell.row, cell.col, &origin)) return;
    const int col = (point.x - origin.x <= m_nDividerSlack && cell.col > 0) ? cell.col - 1 : cell.col;
    AutoSizeColumn(col, 1);
    Refresh();
    return;
  }
  (void)flags;
  Default();
}
