// The quote table's cell values: the three setters with their change test
// and width marks, the base columns filled from the instrument itself, the
// row and page fillers, the row numbers and the fit of the columns.
#include <cstdio>

#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/ValueFormat.h"

namespace {
constexpr DWORD kFocusRowState = 34;
// Stands in for the last visible row while the grid reports none below row 0.
constexpr int kDefaultVisibleRows = 25;

// These ranges repeat those of SortKeyCache::IsFinanceColumn and must change together with them,
// or a column could be sortable by figures that its cells never show.
bool IsFinanceColumn(int id) { return (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199); }

bool IsBaseColumn(int id) {
  switch (id) {
    case ColumnId::Name:
    case ColumnId::Code:
    case ColumnId::PrevClose:
    case ColumnId::Number:
    case ColumnId::InfoMine:
    case ColumnId::Marker:
      return true;
    default:
      return IsFinanceColumn(id);
  }
}
}  // namespace

CQVGridTable::FinanceLookup CQVGridTable::s_financeLookup = nullptr;

// The lookup is static and so shared by every table. While it is null, finance cells stay blank
// unless the table is sorted by that column.
void CQVGridTable::SetFinanceLookup(FinanceLookup lookup) { s_financeLookup = lookup; }

int CQVGridTable::TranslateColumn(int col, UINT flags) {
  // ByIndex wins when both flags are set. The result is not range checked here; the setters do
  // that.
  if ((flags & CellSet::ById) && !(flags & CellSet::ByIndex)) return GetColumnIndex(col);
  return col;
}

int CQVGridTable::StoreCellText(int row, int col, const CString& text, UINT flags, int extra) {
  if (GetItemText(row, col) == text && row >= m_nFixedRowCount) return 1;
  if (!SetItemText(row, col, text, flags & CellSet::Redraw, extra)) return -1;
  UpdateColumnWidth(col, text.GetLength());
  return 1;
}

int CQVGridTable::SetCellDouble(int row, int col, double value, double reference, double divisor, int decimals,
                                UINT flags, int extra) {
  if (m_nColCount == 0) return -1;
  col = TranslateColumn(col, flags);
  // A column outside the table gives 0 here but -1 in SetCellText. Success differs too: 1 here,
  // the row number there.
  if (col < 0 || col >= m_nColCount) return 0;
  char text[kValueTextSize];
  FormatValue(value, reference, divisor, decimals, text, 0);
  CGridCell* cell = GetCell(row, col);
  if (!cell) return -1;
  // The formatted texts are compared, not the values, so a new value that reads the same causes no
  // write and no width mark.
  if (cell->text == text) return 1;
  return StoreCellText(row, col, text, flags, extra);
}

int CQVGridTable::SetCellFloat(int row, int col, float value, float reference, float divisor, int decimals, UINT flags,
                               int extra) {
  return SetCellDouble(row, col, value, reference, divisor, decimals, flags, extra);
}

int CQVGridTable::SetCellText(const CellTextRecord& record) {
  if (m_nColCount == 0) return -1;
  const int col = TranslateColumn(record.column, record.flags);
  if (col < 0 || col >= m_nColCount) return -1;
  CGridCell* cell = GetCell(record.row, col);
  if (!cell) return -1;
  if (cell->text == record.text) return record.row;
  if (!SetItemText(record.row, col, record.text, record.flags & CellSet::Redraw, record.extra)) return -1;
  // A heading's text is also stored in the column definition, which keeps the two in step.
  if (record.row < m_nFixedRowCount)
    if (ColumnItem* item = GetColumnDef(col)) item->text = record.text;
  UpdateColumnWidth(col, record.text.GetLength());
  return record.row;
}

void CQVGridTable::UpdateColumnWidth(int col, int length) {
  // 0 means "nothing to fit" to FitColumnsToWidth, so an empty text is marked 1 and the column is
  // still measured again.
  if (ColumnItem* item = GetColumnDef(col)) item->pendingWidth = length > 0 ? static_cast<DWORD>(length) : 1;
}

void CQVGridTable::FitColumnsToWidth() {
  if (m_ayColumnItem.GetSize() == 0) return;
  for (int col = 0; col < m_nColCount; ++col) {
    ColumnItem* item = GetColumnDef(col);
    // Only columns written since the last fit are measured.
    if (!item || !item->pendingWidth) continue;
    RestoreColWidth(item);
    item->pendingWidth = 0;
    ResetColumnWidth(col);
    // the fixed columns stay while the others scroll: their texts show whole
    if (col < m_nFixedColCount) WidenFixedColumnToTexts(col);
  }
  UpdateHorzScrollBar();
}

// Fills one cell with what the instrument itself can supply. `index` is the instrument's place in
// the list, or -1 when the caller has only the row. The cell is emptied first, so a column of
// another kind ends up blank, ready for the setters. Without a valid instrument the cell is left
// as it was.
void CQVGridTable::FillBaseCell(int row, int col, CGridCell* cell, StockUserInfo* stock, int index, int redraw, CDC*) {
  ColumnItem* item = GetColumnDef(col);
  if (!item || !stock || !IsValidCode(&stock->codeInfo)) return;
  if (!cell) cell = GetCell(row, col);
  if (!cell) return;
  cell->state = 0;
  cell->text.Empty();
  cell->savedText.Empty();
  const int id = item->columnId;
  CString text;
  switch (id) {
    case ColumnId::Name:
      text = stock->GetName();
      // The cell holds a bare pointer to the instrument, which must outlive that use.
      cell->data = reinterpret_cast<DWORD_PTR>(stock);
      break;
    case ColumnId::Code:
      text = GetGridLook().GetContractName(stock->GetCode());
      cell->data = reinterpret_cast<DWORD_PTR>(stock);
      break;
    case ColumnId::PrevClose: {
      char buffer[kValueTextSize];
      FormatSignedValue(stock->prevClose, stock->prevClose, GetPriceUnit(&stock->codeInfo),
                        GetPriceDecimals(&stock->codeInfo), buffer, 0);
      text = buffer;
      break;
    }
    case ColumnId::Number:
      // Without an index the number comes from the row: row 5 below one heading row shows 5.
      text.Format("%i", index == -1 ? row - m_nFixedRowCount + 1 : index);
      break;
    case ColumnId::InfoMine:
      text = stock->codeInfo.GetCode() + " ";
      break;
    case ColumnId::Marker:
      text = "!";
      break;
    default:
      if (IsFinanceColumn(id)) {
        // A table sorted by this column itself shows the values it sorted by.
        double value = s_financeLookup ? s_financeLookup(stock, id) : 0;
        if (m_nSortColumn >= 0 && m_SortKeyCache.GetColumnId() == id && index >= 0) {
          // The index counts the kept entries but the keys do not: with 1 kept entry, index 5 is
          // key 4. The marker compared below means no matching key, and then the looked-up value
          // stands.
          const double key = m_SortKeyCache.GetKeyValue(index - m_SortKeyCache.GetKeptCount(), stock);
          if (key != -2147483648.0) value = key;
        }
        // A figure of 0 leaves the cell blank, and that covers missing data as well.
        if (value != 0) {
          char buffer[kValueTextSize];
          std::snprintf(buffer, sizeof(buffer), "%.3f", value);
          text = buffer[0] == '-' ? CString(" ") + buffer : CString(buffer);
        }
      } else {
        return;
      }
      break;
  }
  cell->text = cell->savedText = text;
  UpdateColumnWidth(col, text.GetLength());
  if (redraw && IsBaseColumn(id)) RedrawCell(row, col);
}

StockUserInfo* CQVGridTable::FillRowCells(int row, StockUserInfo* stock, UINT flags) {
  if (!stock) stock = GetRowStockByIndex(row);
  // Bit 1 of the flags forces a refill; without it, a row that already belongs to this instrument
  // is left alone.
  if (!(flags & 1) && stock && GetRowStock(row) == stock) return stock;
  for (int col = 0; col < m_nColCount; ++col) {
    CGridCell* cell = GetCell(row, col);
    // FillBaseCell returns before clearing when there is no valid instrument, so the scrolling
    // cells are emptied here. Such a row then shows blanks there, while its fixed columns keep
    // their text.
    if (cell && col >= m_nFixedColCount) {
      cell->state = 0;
      cell->text.Empty();
      cell->savedText.Empty();
    }
    FillBaseCell(row, col, cell, stock, -1, 1, nullptr);
  }
  return stock;
}

void CQVGridTable::SetDataRows(int count, int fromStart) {
  // Read before SetRowCount changes the row count, so that by default only the added rows are
  // filled.
  const int first = fromStart ? 0 : m_nRowCount;
  // The caller counts rows per section: 20 rows in 2 sections make 40.
  if (m_nSectionCount > 1) count *= m_nSectionCount;
  SetRowCount(count);
  CellRange visible;
  GetVisibleRange(&visible);
  const int bottom = visible.maxRow < 1 ? kDefaultVisibleRows : visible.maxRow;
  for (int row = first; row < count && row < m_ayRowStock.GetSize(); ++row) {
    StockUserInfo* stock = m_ayRowStock[row];
    if (!stock) continue;
    // Fixed columns are filled for each row that has an instrument, on screen or not; the
    // scrolling ones are only cleared, and only in visible rows.
    for (int col = 0; col < m_nFixedColCount; ++col) FillBaseCell(row, col, nullptr, stock, -1, 1, nullptr);
    if (row >= visible.minRow && row <= bottom)
      for (int col = m_nFixedColCount; col < m_nColCount; ++col)
        if (CGridCell* cell = GetCell(row, col)) {
          cell->state = 0;
          cell->text.Empty();
          cell->savedText.Empty();
        }
  }
}

void CQVGridTable::FillPageRows(const PAGEINFO& page) {
  // Both page bounds are inclusive: rows 1 to 20 with one heading row need 20 - 1 + 1 + 1 = 21
  // rows.
  SetRowCount(page.lastRow - page.firstRow + m_nFixedRowCount + 1);
  if (m_FocusCell.row == -1 && m_bFocusFirstPageRow) m_FocusCell = CCellID(m_nFixedRowCount, m_nFixedColCount);
  const int sections = m_nSectionCount > 1 ? m_nSectionCount : 1;
  int index = page.firstRow;
  // Rows the server sorted are the server's to fill: its answer brings them.
  const int last = IsSortKeyStale() ? m_nFixedRowCount - 1 : sections * m_nRowsPerSection;
  for (int row = m_nFixedRowCount; row <= last && row < m_nRowCount; ++row, ++index) {
    StockUserInfo* stock = GetRowStockByIndex(index);
    // The first gap in the list ends the page; later rows are not filled.
    if (!stock || !IsValidCode(&stock->codeInfo)) break;
    // Passing the index lets row numbers run on from page to page. Redraw is 0 because Refresh
    // paints the whole grid at the end.
    for (int col = 0; col < m_nColCount; ++col) FillBaseCell(row, col, nullptr, stock, index, 0, nullptr);
    if (row == m_FocusCell.row)
      for (int col = 0; col < m_nColCount; ++col) SetItemState(row, col, kFocusRowState);
  }
  // Comes after the filling, since the width marks it uses are set by FillBaseCell.
  FitColumnsToWidth();
  Refresh();
}

void CQVGridTable::ShowPage(PAGEINFO* page) {
  if (page) FillPageRows(*page);
}

void CQVGridTable::UpdateRowNumbers() {
  const int col = GetColumnIndex(ColumnId::Number);
  if (col < 0) return;
  PAGEINFO* page = GetCurRowData();
  // Without a page the numbering starts at 1.
  int number = page ? page->firstRow : 1;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row, ++number) {
    CString text;
    text.Format("%i", number);
    SetItemText(row, col, text);
  }
  // SetItemText is called directly above and sets no width mark, so the column is fitted here and
  // not left to FitColumnsToWidth.
  RestoreColWidth(GetColumnDef(col));
  ResetColumnWidth(col);
}

CString CQVGridTable::GetSortText(int row, int col) {
  ColumnItem* item = GetColumnItem(col);
  // Code cells display the contract name, so sorting takes the instrument's own code instead.
  // Other columns, and rows without an instrument, use the control's sort text.
  StockUserInfo* stock = item && item->columnId == ColumnId::Code ? GetRowStock(row) : nullptr;
  return stock ? stock->codeInfo.GetCode() : CQVGridCtrl::GetSortText(row, col);
}
