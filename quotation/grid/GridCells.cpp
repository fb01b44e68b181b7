// The grid's cell store: counts, rows and columns, cells by item and field,
// sizes, the deferred deletion of rows and the text sort.
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridCtrl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// ---- counts ----

BOOL CQVGridCtrl::SetRowCount(int rows) {
  // A cut keeps the removed rows alive until they are deleted later, while growth adds rows of
  // fresh cells at once. A negative count is taken as 0, and the fixed rows and the focus are
  // pulled back before the arrays shrink.
  if (rows < 0) rows = 0;
  if (rows == m_nRowCount) return TRUE;
  if (m_nFixedRowCount > rows) m_nFixedRowCount = rows;
  if (m_FocusCell.row >= rows) SetFocusCell(-1, -1);
  const int oldCount = m_nRowCount;
  if (rows < oldCount) {
    // Rows still waiting from an earlier cut go first, because the one pending record is about to
    // be overwritten and they would leak. The copy holds every row pointer but owns only the cut
    // ones: going from 10 rows to 7 leaves 7, 8 and 9 to delete, while 0 to 6 are shared with
    // m_Rows.
    DeletePendingRows();
    m_PendingRowDelete.rows.Copy(m_Rows);
    m_PendingRowDelete.first = rows;
    m_PendingRowDelete.last = oldCount;
    if (m_nRowDeleteTimer && GetSafeHwnd()) KillTimer(m_nRowDeleteTimer);
    m_nRowDeleteTimer = 0;
    if (GetSafeHwnd()) m_nRowDeleteTimer = SetTimer(kRowDeleteTimer, kRowDeleteDelay, nullptr);
  }
  m_RowHeights.SetSize(rows);
  m_Rows.SetSize(rows);
  m_nRowCount = rows;
  for (int row = oldCount; row < rows; ++row) {
    m_RowHeights[row] = row < m_nFixedRowCount ? GetDefaultFixedRowHeight(row) : m_nDefaultRowHeight;
    m_Rows[row] = new GRID_ROW(m_nColCount);
  }
  // Without a window no timer can fire: the cut rows go at once.
  if (rows < oldCount && !m_nRowDeleteTimer) DeletePendingRows();
  if (GetSafeHwnd() && (m_dwGridStyle & GridStyle::DrawingOn)) UpdateScrollBars();
  return TRUE;
}

// The range excludes pending.last. Emptying the record afterwards means that a repeated call finds
// nothing and deletes no row twice.
void CQVGridCtrl::DeletePendingRows() {
  PendingRows& pending = m_PendingRowDelete;
  for (int row = pending.first; row < pending.last && row < pending.rows.GetSize(); ++row) delete pending.rows[row];
  pending.rows.RemoveAll();
  pending.first = pending.last = 0;
}

BOOL CQVGridCtrl::SetColumnCount(int cols) {
  if (cols < 0) cols = 0;
  if (cols == m_nColCount) return TRUE;
  if (m_nFixedColCount > cols) m_nFixedColCount = cols;
  if (m_FocusCell.col >= cols) SetFocusCell(-1, -1);
  const int oldCount = m_nColCount;
  if (cols < oldCount) {
    // The cells are emptied while m_nColCount still has its old value, because EmptyCell clears
    // the state through GetCell, which refuses columns at or past the count.
    for (int row = 0; row < m_nRowCount; ++row) {
      GRID_ROW* cells = m_Rows[row];
      if (!cells) continue;
      for (int col = cols; col < oldCount && col < cells->GetSize(); ++col) {
        EmptyCell(cells->GetAt(col), row, col);
        delete cells->GetAt(col);
      }
      cells->SetSize(cols < cells->GetSize() ? cols : cells->GetSize());
    }
  }
  m_ColWidths.SetSize(cols);
  m_nColCount = cols;
  for (int col = oldCount; col < cols; ++col) m_ColWidths[col] = GetDefaultColumnWidth(col);
  if (cols > oldCount) {
    for (int row = 0; row < m_nRowCount; ++row) {
      GRID_ROW* cells = m_Rows[row];
      if (!cells) continue;
      for (int col = oldCount; col < cols; ++col) cells->SetAtGrow(col, CreateCell(row, col));
    }
  }
  if (GetSafeHwnd() && (m_dwGridStyle & GridStyle::DrawingOn)) {
    UpdateScrollBars();
    Refresh();
  }
  return TRUE;
}

int CQVGridCtrl::SetFixedRowCount(int count) {
  // Asking for more fixed rows than the grid has creates the missing ones. A focus that would end
  // up inside the fixed area is dropped.
  if (count > m_nRowCount && !SetRowCount(count)) return 0;
  if (m_FocusCell.row < count) SetFocusCell(-1, -1);
  m_nFixedRowCount = count;
  if (GetSafeHwnd() && (m_dwGridStyle & GridStyle::DrawingOn)) Refresh();
  return 1;
}

int CQVGridCtrl::SetFixedColumnCount(int count) {
  if (count > m_nColCount && !SetColumnCount(count)) return 0;
  if (m_FocusCell.col < count) SetFocusCell(-1, -1);
  m_nFixedColCount = count;
  if (GetSafeHwnd() && (m_dwGridStyle & GridStyle::DrawingOn)) Refresh();
  return 1;
}

// ---- rows and columns ----

namespace {
// Every row of the grid has its cell array: checked before a column change
// so that a missing row never leaves rows of unequal length.
bool AllRowsPresent(const CTypedPtrArray<CObArray, GRID_ROW*>& rows, int count) {
  for (int row = 0; row < count; ++row)
    if (!rows[row]) return false;
  return true;
}
}  // namespace

int CQVGridCtrl::InsertRow(const char* heading, int row) {
  // A negative row appends. An index equal to the row count is refused, so appending needs the
  // negative form; the result is the index really used.
  if (row >= 0 && row >= m_nRowCount) return -1;
  // The heading needs a cell in column 0, so a grid without columns gets one first.
  if (m_nColCount == 0) SetColumnCount(1);
  GRID_ROW* cells = new GRID_ROW;
  if (row < 0) {
    row = m_nRowCount;
    m_Rows.Add(cells);
    m_RowHeights.Add(m_nDefaultRowHeight);
  } else {
    m_Rows.InsertAt(row, cells);
    m_RowHeights.InsertAt(row, m_nDefaultRowHeight);
  }
  ++m_nRowCount;
  for (int col = 0; col < m_nColCount; ++col) cells->Add(CreateCell(row, col));
  SetItemText(row, 0, heading, 0, 0);
  UpdateScrollBars();
  return row;
}

int CQVGridCtrl::InsertColumn(int columnId, int col, int redraw) {
  // Two refusals can be told apart: -1 is a bad position or a row without cells, -2 means the grid
  // already has a column with this id.
  if (col >= 0 && col >= m_nColCount) return -1;
  if (GetColumnById(columnId)) return -2;
  const int width = GetColumnWidthForId(columnId);
  ClearSelection();
  if (m_nRowCount == 0) SetRowCount(1);
  // This test stands before the first change to m_ColWidths, so a refusal leaves widths, cells and
  // column count in step.
  if (!AllRowsPresent(m_Rows, m_nRowCount)) return -1;
  if (col < 0) {
    col = m_nColCount;
    m_ColWidths.Add(width);
  } else {
    m_ColWidths.InsertAt(col, width);
  }
  for (int row = 0; row < m_nRowCount; ++row) m_Rows[row]->InsertAt(col, CreateCell(row, col));
  ++m_nColCount;
  InsertColumnById(columnId, col);
  if (redraw) UpdateScrollBars();
  return col;
}

int CQVGridCtrl::DuplicateColumn(int srcCol, int col, int redraw) {
  if (col >= 0 && col >= m_nColCount) return -1;
  if (srcCol < 0 || srcCol >= m_nColCount) return -1;
  ClearSelection();
  if (m_nRowCount == 0) SetRowCount(1);
  if (!AllRowsPresent(m_Rows, m_nRowCount)) return -1;
  const int width = GetColumnWidth(srcCol);
  const int insertAt = col < 0 ? m_nColCount : col;
  // Each source cell is copied before its own row grows, so srcCol stays right even when the copy
  // goes in to its left. Duplicating column 4 at 2 reads cell 4 and only then pushes it to 5.
  for (int row = 0; row < m_nRowCount; ++row) {
    CGridCell* cell = CreateCell(row, insertAt);
    cell->CopyFrom(m_Rows[row]->GetAt(srcCol));
    m_Rows[row]->InsertAt(insertAt, cell);
  }
  m_ColWidths.InsertAt(insertAt, width);
  ++m_nColCount;
  InsertColumnCopy(srcCol, insertAt);
  if (redraw) UpdateScrollBars();
  return insertAt;
}

int CQVGridCtrl::DeleteColumn(int col, int redraw) {
  if (col < 0 || col >= m_nColCount) return 0;
  if (!AllRowsPresent(m_Rows, m_nRowCount)) return 0;
  ClearSelection();
  for (int row = 0; row < m_nRowCount; ++row) {
    GRID_ROW* cells = m_Rows[row];
    if (col >= cells->GetSize()) continue;
    CGridCell* cell = cells->GetAt(col);
    // The cell is emptied while still in place, since EmptyCell finds the state by position. After
    // RemoveAt the same index would name the next column's cell.
    EmptyCell(cell, row, col);
    delete cell;
    cells->RemoveAt(col);
  }
  m_ColWidths.RemoveAt(col);
  --m_nColCount;
  if (col < m_nFixedColCount) --m_nFixedColCount;
  DeleteColumnDef(col);
  if (redraw) UpdateScrollBars();
  return 0;
}

int CQVGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= m_nRowCount || !m_Rows[row]) return 0;
  // Selection and focus are cleared while the row numbers still fit the rows. Deleting the
  // GRID_ROW then deletes its cells, and removing a fixed row shrinks the fixed area so that no
  // data row slides into it.
  ClearSelectionAndFocus();
  delete m_Rows[row];
  m_Rows.RemoveAt(row);
  m_RowHeights.RemoveAt(row);
  --m_nRowCount;
  if (row < m_nFixedRowCount) --m_nFixedRowCount;
  UpdateScrollBars();
  return 1;
}

int CQVGridCtrl::DeleteNonFixedRows() {
  // Going from the bottom up keeps the numbers of the rows still to be deleted. The first pass
  // names one row past the end, which DeleteRow refuses: with 5 rows and 1 fixed, 5 is refused, 4
  // to 1 go and row 0 stays.
  for (int row = m_nRowCount; row >= m_nFixedRowCount; --row) DeleteRow(row);
  m_nSortColumn = -1;
  return 1;
}

int CQVGridCtrl::DeleteAllItems(int reset) {
  FreePageInfos();
  // Without reset the selection and the scroll bars are left alone, but the focus is still set to
  // no cell below, directly and not through SetFocusCell.
  if (reset) ClearSelectionAndFocus();
  m_ColWidths.RemoveAll();
  m_RowHeights.RemoveAll();
  for (INT_PTR row = 0; row < m_Rows.GetSize(); ++row) delete m_Rows[row];
  m_Rows.RemoveAll();
  m_FocusCell = CCellID();
  m_nRowCount = m_nColCount = m_nFixedRowCount = m_nFixedColCount = 0;
  if (reset) UpdateScrollBars();
  return 1;
}

void CQVGridCtrl::ClearCells() {
  // The cells and their data words stay. Read-only and selection bits are lost along with both
  // texts, because the whole state becomes 0.
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
    for (int col = m_nFixedColCount; col < m_nColCount; ++col)
      if (CGridCell* cell = GetCell(row, col)) {
        cell->state = 0;
        cell->text.Empty();
        cell->savedText.Empty();
      }
}

// ---- cells ----

CGridCell* CQVGridCtrl::GetCell(int row, int col) const {
  // The column is tested against the row's own length as well as the grid's count, as a row can be
  // absent or shorter. Callers rely on the null result instead of checking ranges themselves.
  GRID_ROW* cells = GetRow(row);
  if (!cells || col < 0 || col >= m_nColCount || col >= cells->GetSize()) return nullptr;
  return cells->GetAt(col);
}

GRID_ROW* CQVGridCtrl::GetRow(int row) const {
  if (row < 0 || row >= m_Rows.GetSize()) return nullptr;
  return m_Rows[row];
}

// The cell that was there is not deleted, so a caller replacing one must take its pointer first.
// The new cell then belongs to the row, whose destructor deletes it.
int CQVGridCtrl::SetCellObject(int row, int col, CGridCell* cell) {
  GRID_ROW* cells = GetRow(row);
  if (!cells || col < 0 || col >= cells->GetSize()) return 0;
  cells->SetAt(col, cell);
  return 1;
}

CGridCell* CQVGridCtrl::CreateCell(int, int) { return new CGridCell; }

CGridCell* CQVGridCtrl::CreateCellFromItem(int row, int col, const GridCellItem* item) {
  CGridCell* cell = CreateCell(row, col);
  if (item) {
    // A null mask reference means 117, which is 64 + 32 + 16 + 4 + 1: text, data, format and both
    // colours, but not state (8). A state therefore needs an explicit mask.
    const DWORD mask = item->Mask();
    if (mask & CellMask::Text) cell->text = item->text;
    if (mask & CellMask::Data) cell->data = item->data;
    if (mask & CellMask::State) cell->state = item->state;
  }
  return cell;
}

// The state is cleared through the position and the text through the pointer, so the cell must
// still stand at (row, col).
void CQVGridCtrl::EmptyCell(CGridCell* cell, int row, int col) {
  SetItemState(row, col, 0);
  if (cell) cell->text.Empty();
}

int CQVGridCtrl::SetItem(const GridCellItem* item) {
  if (!item) return 0;
  CGridCell* cell = GetCell(item->row, item->col);
  if (!cell) return 0;
  // Format and colour bits have no effect here, since a cell stores neither. The saved text also
  // stays as it was, whereas SetItemText replaces both texts.
  const DWORD mask = item->Mask();
  if (mask & CellMask::Text) cell->text = item->text;
  if (mask & CellMask::Data) cell->data = item->data;
  if (mask & CellMask::State) cell->state = item->state;
  return 1;
}

int CQVGridCtrl::GetItem(GridCellItem* item) {
  if (!item) return 0;
  CGridCell* cell = GetCell(item->row, item->col);
  if (!cell) return 0;
  const DWORD mask = item->Mask();
  // Going through GetItemText gives a fixed row the column's title instead of the cell's own text.
  // The references filled in below point at words of the column or of the whole process, so a
  // caller must not free them, and a write through them would reach other cells.
  if (mask & CellMask::Text) item->text = GetItemText(item->row, item->col);
  if (mask & CellMask::Data) item->data = cell->data;
  if (mask & CellMask::State) item->state = cell->state;
  if (mask & CellMask::Format) item->formatRef = GetFormatRef(item->row, item->col);
  if (mask & CellMask::TextColor) item->textColorRef = GetTextColorRef(item->row, item->col);
  if (mask & CellMask::BackColor) item->backColorRef = GetBackColorRef(item->row, item->col);
  return 1;
}

// Works like GetItem, but with a ColumnItem and an optional data format handed in by the caller
// instead of looked up for the cell. The item must not be null.
int CQVGridCtrl::GetItemForDrawing(GridCellItem* item, ColumnItem* column, DWORD* formatRef) {
  CGridCell* cell = GetCell(item->row, item->col);
  if (!cell) return 0;
  const DWORD mask = item->Mask();
  const bool fixedRow = item->row < m_nFixedRowCount;
  const bool fixedCell = fixedRow || item->col < m_nFixedColCount;
  if (mask & CellMask::Text) {
    if (!fixedRow) {
      item->text = cell->text;
    } else if (column) {
      CString title;
      // A title registered for the column id in m_ColumnTitles takes precedence over the column's
      // own text. GetItemText does not consult that map.
      item->text = m_ColumnTitles.Lookup(column->columnId, title) ? title : column->text;
    } else {
      item->text.Empty();
    }
  }
  if (mask & CellMask::Data) item->data = cell->data;
  if (mask & CellMask::State) item->state = cell->state;
  // A heading uses the column's heading format, while a data row prefers the format passed in and
  // falls back on the column's data format. Without a column, or without a heading format, the
  // default word is used.
  if (mask & CellMask::Format) {
    if (!column) item->formatRef = MakeDefaultColorRef(kDefaultCellFormat);
    else if (fixedRow)
      item->formatRef = column->formatRef ? column->formatRef : MakeDefaultColorRef(kDefaultCellFormat);
    else item->formatRef = formatRef ? formatRef : column->GetDataFormatRef();
  }
  if (mask & CellMask::TextColor)
    item->textColorRef = (fixedCell && column && column->textColorRef) ? column->textColorRef : NoColorRef();
  if (mask & CellMask::BackColor)
    item->backColorRef = (fixedCell && column && column->backColorRef) ? column->backColorRef : NoColorRef();
  return 1;
}

int CQVGridCtrl::SetItemText(int row, int col, const char* text, UINT flags, int redrawArg) {
  CGridCell* cell = GetCell(row, col);
  if (!cell) return 0;
  // A null text is stored as an empty one. Both texts are set, so the earlier saved text is lost.
  cell->text = text ? text : "";
  cell->savedText = cell->text;
  // Flag 4 asks for painting: the cell itself and then the fixed columns of its row are redrawn.
  // Without it only the stored text changes.
  if (flags & 0x04) {
    RedrawCell(row, col, nullptr, redrawArg);
    for (int fixed = 0; fixed < m_nFixedColCount; ++fixed) RedrawCell(row, fixed, nullptr, redrawArg);
  }
  return 1;
}

CString CQVGridCtrl::GetItemText(int row, int col) {
  if (row < 0 || row >= m_nRowCount || col < 0 || col >= m_nColCount) return "";
  // Whichever fixed row is asked for, the ColumnItem is found through the data word of row 0. That
  // word must be 0 or a live ColumnItem address, because it is cast and dereferenced here and in
  // the format and colour getters; with 0 the cell's own text is used.
  if (row < m_nFixedRowCount)
    if (ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col))) return item->text;
  CGridCell* cell = GetCell(row, col);
  return cell ? cell->text : CString();
}

CString CQVGridCtrl::GetItemSavedText(int row, int col) {
  if (row < 0 || row >= m_nRowCount || col < 0 || col >= m_nColCount) return "";
  if (row < m_nFixedRowCount)
    if (ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col))) return item->text;
  CGridCell* cell = GetCell(row, col);
  return cell ? cell->savedText : CString();
}

DWORD_PTR CQVGridCtrl::GetItemData(int row, int col) {
  CGridCell* cell = GetCell(row, col);
  return cell ? cell->data : 0;
}

int CQVGridCtrl::SetItemState(int row, int col, DWORD state) {
  CGridCell* cell = GetCell(row, col);
  if (!cell) return 0;
  cell->state = state;
  return 1;
}

DWORD CQVGridCtrl::GetItemState(int row, int col) const {
  CGridCell* cell = GetCell(row, col);
  return cell ? cell->state : 0;
}

int CQVGridCtrl::IsCellEditable(int row, int col) const {
  return (m_dwGridStyle & GridStyle::Editable) && !(GetItemState(row, col) & CellState::ReadOnly) ? 1 : 0;
}

DWORD* CQVGridCtrl::GetFormatRef(int row, int col) {
  ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col));
  if (!item) return MakeDefaultColorRef(kDefaultCellFormat);
  if (row >= m_nFixedRowCount) return item->GetDataFormatRef();
  return item->formatRef ? item->formatRef : MakeDefaultColorRef(kDefaultCellFormat);
}

int CQVGridCtrl::SetColumnFormat(int row, int col, int value) {
  // The format belongs to the column, not to a cell. The row only selects which one changes: the
  // heading's for a fixed row, the data format shared by all data rows otherwise.
  ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col));
  if (!item) return 0;
  item->SetDataFormat(static_cast<DWORD>(value), row >= m_nFixedRowCount);
  return 1;
}

COLORREF* CQVGridCtrl::GetTextColorRef(int row, int col) {
  ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col));
  // Column colours apply to cells in fixed rows or fixed columns only; other cells get the
  // no-colour word. GetBackColorRef follows the same rule.
  const bool fixed = row < m_nFixedRowCount || col < m_nFixedColCount;
  return fixed && item && item->textColorRef ? item->textColorRef : NoColorRef();
}

COLORREF* CQVGridCtrl::GetBackColorRef(int row, int col) {
  ColumnItem* item = reinterpret_cast<ColumnItem*>(GetItemData(0, col));
  const bool fixed = row < m_nFixedRowCount || col < m_nFixedColCount;
  return fixed && item && item->backColorRef ? item->backColorRef : NoColorRef();
}

int CQVGridCtrl::IsCellNotEmptyValue(int row, int col) const {
  CGridCell* cell = GetCell(row, col);
  // Only the look's text for an empty value gives 0. A position without a cell gives 1.
  return cell && cell->text == GetGridLook().GetEmptyValueText() ? 0 : 1;
}

CCellID CQVGridCtrl::FindEmptyValueRow(int col) {
  const CString empty = GetGridLook().GetEmptyValueText();
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
    if (GetItemText(row, col) == empty) return CCellID(row, col);
  // With no match the row is one past the last, not -1, so a caller has to compare it with the row
  // count before using it.
  return CCellID(m_nRowCount, col);
}

int CQVGridCtrl::HitTestPriceText(int x, int y, CCellID* out) {
  const CCellID hit = CellFromPoint(CPoint(x, y), 1);
  // The cell found is handed out before any test, so the caller gets it even when the result is 0.
  if (out) *out = hit;
  // A heading shows the column's title, never a price.
  if (hit.row < m_nFixedRowCount || hit.col < 0) return 0;
  ColumnItem* column = GetColumnItem(hit.col);
  if (!column) return 0;
  switch (column->columnId) {
    case ColumnId::Price:
    case ColumnId::Open:
    case 10053:  // 最高
    case 10054:  // 最低
    case 10061:  // 委买价
    case 10063:  // 委卖价
    case 10055:  // 买入
    case 10056:  // 卖出
      break;
    default:
      return 0;
  }
  CGridCell* cell = GetCell(hit.row, hit.col);
  if (!cell || cell->text.IsEmpty() || cell->text.CompareNoCase(GetGridLook().GetEmptyValueText()) == 0) return 0;
  CRect rect;
  if (!GetCellRect(hit.row, hit.col, &rect)) return 0;
  CDC* dc = GetGridDC();
  if (!dc) return 0;
  // The width depends on the selected font, so the cell's font is put in for measuring. The old
  // one goes back before the device context is released.
  CFont* old = dc->SelectObject(GetCellFont(hit.row, hit.col));
  const int width = dc->GetTextExtent(cell->text).cx;
  dc->SelectObject(old);
  ReleaseDC(dc);
  const DWORD* format = GetFormatRef(hit.row, hit.col);
  // The two low format bits hold the horizontal alignment; the default 38 gives 2, DT_RIGHT. With
  // cell edges 100 and 200 and a text 50 wide, right alignment accepts x from 146 to 202 and left
  // alignment from 98 to 150. Centred text keeps the whole cell as its target.
  const UINT align = (format ? *format : kDefaultCellFormat) & 3;
  CRect text(rect);
  if (align == DT_RIGHT) {
    text.left = rect.right - width - 4;
    text.right = rect.right + 2;
  } else if (align == DT_LEFT) {
    text.left = rect.left - 2;
    text.right = rect.left + width;
  }
  // The edges count as on the text.
  return x >= text.left && x <= text.right && y >= text.top && y <= text.bottom ? 1 : 0;
}

void CQVGridCtrl::OnEndEditCell(int row, int col, const CString& text) { SetItemText(row, col, text, 4, 0); }

// ---- sizes ----

int CQVGridCtrl::GetRowHeight(int row) const {
  if (row < 0 || row >= m_nRowCount || row >= m_RowHeights.GetSize()) return 0;
  return static_cast<int>(m_RowHeights[row]);
}

int CQVGridCtrl::GetColumnWidth(int col) const {
  // A column may be 0 wide, so an invalid one is reported as -1, while GetRowHeight gives 0 for an
  // invalid row.
  if (col < 0 || col >= m_nColCount || col >= m_ColWidths.GetSize()) return -1;
  return static_cast<int>(m_ColWidths[col]);
}

int CQVGridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= m_nRowCount || height < 1) return 0;
  m_RowHeights[row] = height;
  return 1;
}

int CQVGridCtrl::SetRowHeights(int height, int first, int last) {
  // The range excludes last, and -1 stands for either end of the grid: first 2 with last 5 sets
  // rows 2, 3 and 4.
  if (first == -1) first = 0;
  if (last == -1) last = m_nRowCount;
  if (first >= last || last > m_nRowCount) return 0;
  for (int row = first; row < last; ++row) SetRowHeight(row, height);
  return 1;
}

int CQVGridCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= m_nColCount || width < 0) return 0;
  m_ColWidths[col] = width;
  // The width is also passed on to SetColumnWidthChars. The auto-size methods and
  // ExpandColumnsToFit write m_ColWidths directly and skip this step.
  SetColumnWidthChars(col, width);
  return 1;
}

int CQVGridCtrl::GetFixedRowHeight() const {
  int height = 0;
  for (int row = 0; row < m_nFixedRowCount; ++row) height += GetRowHeight(row);
  return height;
}

int CQVGridCtrl::GetFixedColumnWidth() const {
  int width = 0;
  for (int col = 0; col < m_nFixedColCount; ++col) width += GetColumnWidth(col);
  return width;
}

int CQVGridCtrl::GetTotalHeight() const {
  int height = 0;
  for (int row = 0; row < m_nRowCount; ++row) height += GetRowHeight(row);
  return height;
}

int CQVGridCtrl::GetTotalWidth() const {
  int width = 0;
  for (int col = 0; col < m_nColCount; ++col) width += GetColumnWidth(col);
  return width;
}

int CQVGridCtrl::GetDefaultFixedRowHeight(int) { return m_nHeaderRowHeight; }
int CQVGridCtrl::GetDefaultColumnWidth(int) { return m_nDefaultColWidth; }
int CQVGridCtrl::GetDefaultRowHeight(int) { return m_nDefaultRowHeight; }

int CQVGridCtrl::AutoSizeColumn(int col, int resetScroll) {
  if (col < 0 || col >= m_nColCount) return 0;
  CDC* dc = GetGridDC();
  if (!dc) return 0;
  int width = 0;
  // Every row is measured, headings included, so the cost grows with the table. AutoSizeColumns
  // looks only at the heading and the visible range.
  for (int row = 0; row < m_nRowCount; ++row) {
    const CSize size = GetCellExtent(row, col, dc);
    if (size.cx > width) width = size.cx;
  }
  m_ColWidths[col] = width;
  ReleaseDC(dc);
  if (resetScroll) UpdateScrollBars();
  return 1;
}

int CQVGridCtrl::AutoSizeRow(int row, int resetScroll) {
  if (row < 0 || row >= m_nRowCount) return 0;
  CDC* dc = GetGridDC();
  if (!dc) return 0;
  int height = 0;
  for (int col = 0; col < m_nColCount; ++col) {
    const CSize size = GetCellExtent(row, col, dc);
    if (size.cy > height) height = size.cy;
  }
  m_RowHeights[row] = height;
  ReleaseDC(dc);
  if (resetScroll) UpdateScrollBars();
  return 1;
}

int CQVGridCtrl::GetColumnTextWidth(int col, int first, int last, CDC* dc, int resetScroll) {
  // Texts are measured in whatever font the caller has selected into dc. The range excludes last,
  // -1 meaning the row count, and a refused range gives 0 without the 4 units of margin.
  if (!dc || col < 0 || col >= m_nColCount) return 0;
  if (first < 0) first = 0;
  if (last == -1) last = m_nRowCount;
  if (first >= last || last > m_nRowCount) return 0;
  int width = 0;
  for (int row = first; row < last; ++row) {
    const CSize size = dc->GetTextExtent(GetItemText(row, col));
    if (size.cx > width) width = size.cx;
  }
  if (resetScroll) UpdateScrollBars();
  return width + 4;
}

void CQVGridCtrl::AutoSizeColumns(int resetScroll) {
  CDC* dc = GetGridDC();
  if (!dc) return;
  CFont* original = nullptr;
  const CCellID topLeft = GetTopLeftCell();
  CellRange visible;
  GetVisibleRange(&visible);
  for (int col = 0; col < m_nColCount; ++col) {
    CFont* previous = dc->SelectObject(GetCellFont(0, col));
    // Only the first SelectObject returns the context's own font; later ones return fonts selected
    // by this loop. The first is kept so that it can be restored before the release.
    if (!original) original = previous;
    int width = dc->GetTextExtent(GetItemText(0, col)).cx + 4;
    // The default width is a lower limit and visible texts can only widen it. A heading of 40
    // gives 44, a default of 60 raises that to 60, and a longest text of 70 makes it 74.
    if (width < m_nDefaultColWidth) width = m_nDefaultColWidth;
    if (topLeft.row < visible.maxRow) {
      dc->SelectObject(GetCellFont(topLeft.row, col));
      const int texts = GetColumnTextWidth(col, topLeft.row, visible.maxRow, dc, 0);
      if (texts >= width) width = texts;
    }
    m_ColWidths[col] = width;
  }
  if (original) dc->SelectObject(original);
  ReleaseDC(dc);
  if (resetScroll) UpdateScrollBars();
}

void CQVGridCtrl::ExpandColumnsToFit() {
  if (m_nColCount < 1) return;
  CRect area;
  GetGridRect(&area);
  // The division truncates toward zero and the remainder goes to the leftmost columns, one unit
  // each, so the changes add up to space exactly. With 4 columns, 22 spare units give 6, 6, 5 and
  // 5; a shortage of 10 takes away 3, 3, 2 and 2.
  const int space = area.Width() - 2 - GetTotalWidth();
  const int share = space / m_nColCount;
  for (int col = 0; col < m_nColCount; ++col) m_ColWidths[col] = GetColumnWidth(col) + share;
  if (space < 1) {
    const int lose = (-space) % m_nColCount;
    for (int col = 0; col < lose; ++col) m_ColWidths[col] = GetColumnWidth(col) - 1;
  } else {
    const int gain = space % m_nColCount;
    for (int col = 0; col < gain; ++col) m_ColWidths[col] = GetColumnWidth(col) + 1;
  }
  if (m_dwGridStyle & GridStyle::DrawingOn) Refresh();
}

// ---- sorting ----

int CQVGridCtrl::CompareItems(const CString& a, const CString& b) {
  // Texts run as the table's own sort of names and codes runs (the sort-key
  // cache): with ascending set from the lowest byte up, the rows sorted so
  // that the greater result comes first. Codes are texts whatever their
  // attributes say: letter codes (gold's "AU9999") read as no number at all,
  // and numeric codes of equal length keep their numeric order.
  if (m_nSortCompareId == ColumnId::Code ||
      !(m_dwSortCompareFlags & (ColumnAttr::TypeNumber | ColumnAttr::TypeFloat))) {
    const int result = std::strcmp(a, b);  // GBK bytes as unsigned values
    return result < 0 ? 1 : result > 0 ? -1 : 0;
  }
  // strtod reads a leading number and gives 0 when there is none, so such texts rank with zero.
  // The sign matches the text branch: "10.5" against "9.8" gives -1, and with SortAbsolute "-3"
  // against "2" also gives -1.
  double first = std::strtod(a, nullptr);
  double second = std::strtod(b, nullptr);
  if (m_dwSortCompareFlags & ColumnAttr::SortAbsolute) {
    first = std::fabs(first);
    second = std::fabs(second);
  }
  if (first == second) return 0;
  return first > second ? -1 : 1;
}

int CQVGridCtrl::CanSortColumn(int col) {
  ColumnItem* item = GetColumnItem(col);
  if (!item) return 1;
  switch (item->columnId) {
    case ColumnId::Number:
    case ColumnId::InfoMine:
    case ColumnId::Marker:
    case ColumnId::KlineTime:
      return 0;
    default:
      return 1;
  }
}

int CQVGridCtrl::ClearSort() {
  if (m_nSortColumn < 0) return 0;
  // Forgets the sort column and its cached keys, but moves no rows itself.
  m_nSortColumn = -1;
  m_SortKeyCache.Reset();
  Refresh();
  return 1;
}

int CQVGridCtrl::IsSortKeyStale() {
  if (m_nSortColumn < 0 || m_nSortColumn >= m_nColCount) return 0;
  ColumnItem* item = GetColumnItem(m_nSortColumn);
  // Column ids are compared, not indexes, because the same index can hold a different column after
  // an insertion or deletion.
  return item && item->columnId != m_SortKeyCache.GetColumnId() ? 1 : 0;
}

void CQVGridCtrl::ChooseSortOrder(int col, int direction) {
  // A direction of 0 or 1 is taken as given. Any other value acts as a toggle: with -1, the first
  // choice of a new column sorts it ascending and the second turns it descending.
  if (direction == 0 || direction == 1) {
    m_bSortAscending = static_cast<BYTE>(direction);
    m_nSortColumn = static_cast<short>(col);
  } else if (col == m_nSortColumn) {
    m_bSortAscending = !m_bSortAscending;
  } else {
    m_bSortAscending = 1;
    m_nSortColumn = static_cast<short>(col);
  }
}

void CQVGridCtrl::OnFixedRowClick(const CCellID& cell, int direction) {
  if (cell.row < 0 || cell.row >= m_nRowCount || cell.col < 0 || cell.col >= m_nColCount) return;
  if (!(m_dwGridStyle & GridStyle::ListMode) || !(m_dwGridStyle & GridStyle::SortOnClick)) return;
  // The choice must be stored first, since SortItems is called with the members it sets.
  // OnAfterSort and Refresh follow whatever SortItems returns.
  ChooseSortOrder(cell.col, direction);
  SortItems(m_nSortColumn, m_bSortAscending, 1);
  OnAfterSort();
  Refresh();
}

int CQVGridCtrl::SortItems(int col, int ascending, int redraw) {
  ColumnItem* item = GetColumnItem(col);
  if (!item || !GetSafeHwnd() || !IsWindowVisible()) return 0;
  // CompareItems takes no column argument and reads these two members instead, so they must be set
  // before any comparison.
  m_dwSortCompareFlags = item->Attributes();
  m_nSortCompareId = item->columnId;
  if (m_dwSortCompareFlags & ColumnAttr::NotSortable) return 0;
  ClearSelection();
  const CCellID focus = m_FocusCell;
  const bool focusValid = focus.row >= 0 && focus.row < m_nRowCount && focus.col >= 0 && focus.col < m_nColCount;
  // The sort moves cell pointers between rows without recreating the cells, so this address still
  // identifies the focused row afterwards. A row number would not.
  const CGridCell* focusCell = focusValid ? GetCell(focus.row, focus.col) : nullptr;
  const int result = SortTextItems(col, ascending, m_nFixedRowCount, -1);
  const int focusCol = std::max(m_ButtonDownCell.col, m_nFixedColCount);
  // Without a valid focus, a redraw request or a completed sort, the focus keeps its row number,
  // raised to the first data row if needed. A focus row of -1 with one fixed row becomes 1.
  if (!focusValid || !redraw || !result) {
    const int row = std::max(focus.row, m_nFixedRowCount);
    SetFocusCell(row, focusCol);
    SetRowsSelected(nullptr, row, row, 1, 0);
  } else if (!m_bPaging) {
    // The focus stays on its row, which keeps its place on the screen.
    const int newRow = FindRowByCell(focusCell, focus.col);
    if (newRow >= 0) {
      const int row = std::max(newRow, m_nFixedRowCount);
      SetFocusCell(row, focusCol);
      SetRowsSelected(nullptr, row, row, 1, 0);
      const CCellID topLeft = GetTopLeftCell();
      // The distance is how far the focused row stood below the top row: focus 12 with top row 10
      // gives 2. It becomes 0 when the focus was at or above the top, or when the new row is too
      // near the start to leave that many rows above it.
      int distance = topLeft.row >= 0 ? focus.row - topLeft.row : 0;
      if (distance < 1 || distance >= newRow) distance = 0;
      ScrollRowToOffset(newRow, distance + 1);
      m_FocusCell.row = newRow;
      m_ButtonDownCell.row = newRow;
    }
  }
  if (redraw) Refresh();
  return result;
}

int CQVGridCtrl::FindRowByCell(const CGridCell* cell, int col) const {
  // Cells are compared by address, not by text, so rows with equal contents are not confused. A
  // column outside the grid is replaced by 0.
  if (!cell) return -1;
  if (col < 0 || col >= m_nColCount) col = 0;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
    if (GetCell(row, col) == cell) return row;
  return -1;
}

void CQVGridCtrl::ScrollRowToOffset(int row, int offset) {
  if (row < m_nFixedRowCount || row >= m_nRowCount || offset >= row) return;
  int height = 0;
  // Heights are added up because rows may differ in height. Row 30 with offset 3 sums rows 0 to 26
  // and scrolls to that height.
  for (int before = 0; before < row - offset; ++before) height += GetRowHeight(before);
  SetScrollPosition(1, height);
}

int CQVGridCtrl::SortTextItems(int col, int ascending, int low, int high) {
  if (col < 0 || col >= m_nColCount) return 0;
  // This is a quicksort over rows low to high, both included, with -1 for the last row. SortItems
  // starts it at the first data row, which keeps headings in place. Fewer than two rows give 0.
  if (high == -1) high = m_nRowCount - 1;
  if (low < 0 || low >= high || high >= m_nRowCount) return 0;
  // The pivot text is copied, since the middle row may itself be moved by the exchanges below. For
  // 5, 2, 9 in rows 1 to 3 of a numeric column sorted ascending, the pivot is 2; rows 1 and 2 are
  // exchanged, giving 2, 5, 9, and only rows 2 to 3 are sorted again.
  const CString pivot = GetSortText((low + high) / 2, col);
  int i = low;
  int j = high;
  while (i <= j) {
    if (ascending) {
      while (i < high && CompareItems(GetSortText(i, col), pivot) > 0) ++i;
      while (j > low && CompareItems(GetSortText(j, col), pivot) < 0) --j;
    } else {
      while (i < high && CompareItems(GetSortText(i, col), pivot) < 0) ++i;
      while (j > low && CompareItems(GetSortText(j, col), pivot) > 0) --j;
    }
    if (i <= j) {
      // Rows with equal keys are not exchanged, but both indexes still advance, or the loop would
      // never end. The cells change places while the GRID_ROW objects stay, so both rows must have
      // m_nColCount cells; the height is exchanged too, to stay with its contents.
      if (CompareItems(GetSortText(i, col), GetSortText(j, col)) != 0) {
        GRID_ROW* rowI = m_Rows[i];
        GRID_ROW* rowJ = m_Rows[j];
        for (int c = 0; c < m_nColCount; ++c) {
          CGridCell* cell = rowI->GetAt(c);
          rowI->SetAt(c, rowJ->GetAt(c));
          rowJ->SetAt(c, cell);
        }
        const UINT height = m_RowHeights[i];
        m_RowHeights[i] = m_RowHeights[j];
        m_RowHeights[j] = height;
      }
      ++i;
      --j;
    }
  }
  // By now i has passed j, so the two parts do not overlap and each is smaller than the range just
  // split, which ends the recursion.
  if (low < j) SortTextItems(col, ascending, low, j);
  if (i < high) SortTextItems(col, ascending, i, high);
  return 1;
}

// ---- page records ----

PAGEINFO* CQVGridCtrl::GetPageInfo(int index) {
  if (index < 0 || index >= m_Pages.GetSize()) return nullptr;
  // The record still belongs to the grid and is gone after FreePageInfos, so callers must not
  // delete it or keep it beyond that.
  return m_Pages[index];
}

void CQVGridCtrl::FreePageInfos() {
  // The array holds plain pointers, so each record is deleted before RemoveAll drops them. The
  // emptied array makes another call harmless.
  for (INT_PTR i = m_Pages.GetSize() - 1; i >= 0; --i) delete m_Pages[i];
  m_Pages.RemoveAll();
}
