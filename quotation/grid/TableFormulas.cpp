// The quote table as the display of formula columns: a column per drawn
// output line, and the rows the calculated values fill.
#include "quotation/grid/QVGridTable.h"

namespace {
constexpr DWORD kSameColourAsRows = 0x1000;
constexpr int kWidestStart = 12;

bool IsFormulaColumn(int id) { return id >= ColumnId::FirstUserColumn && id <= ColumnId::LastUserColumn; }
}  // namespace

void CQVGridTable::SetupLineColumns(std::vector<FormulaColumnLine*>* lines) {
  // The formula columns of an earlier indicator go first.
  for (int i = static_cast<int>(m_ayColumnItem.GetSize()) - 1; i >= 0; --i)
    if (IsFormulaColumn(m_ayColumnItem[i]->columnId)) {
      // The items are owned through plain pointers, so each is freed before its slot goes. Walking
      // down from the end keeps RemoveAt from shifting the items still to be visited.
      delete m_ayColumnItem[i];
      m_ayColumnItem.RemoveAt(i);
    }
  // Widths are kept by column index, and an index can mean another column once the layout changes.
  m_widths.RemoveAll();
  if (!lines) {
    DeleteNonFixedRows();
    ClearRowStocks();
    GridTableInit setup;
    InitTable(setup);
    return;
  }
  int id = ColumnId::FirstUserColumn;
  for (FormulaColumnLine* line : *lines) {
    if (line && (line->style & FormulaOutputFlag::Drawn) && id <= ColumnId::LastUserColumn) {
      line->columnId = id;
      if (ColProperty* definition = GetColProperty(id)) {
        definition->title = line->name;
        definition->width = static_cast<signed char>(line->name.GetLength() + 1);
      }
      if (!GetColumnById(id)) AddColumn(id);
      if (ColumnItem* item = GetColumnById(id))
        if (item->maskRef) *item->maskRef |= kSameColourAsRows;
    }
    // The id moves on for null and undrawn lines too, so it follows the line's position: with the
    // second of three lines undrawn, the others get FirstUserColumn and FirstUserColumn + 2.
    ++id;
  }
  GridTableInit setup;
  setup.rows = m_nRowCount > 0 ? m_nRowCount : 1;
  setup.fixedRows = m_nFixedRowCount > 0 ? m_nFixedRowCount : 1;
  InitTable(setup);
  for (FormulaColumnLine* line : *lines)
    if (line && line->columnId) ResetColumnWidthById(line->columnId);
}

// A null line carries no values but marks a stage of the calculation: Begin hides the window, End
// renumbers the rows and shows it again, and Single does both in one call.
void CQVGridTable::ShowLineResult(int col, FormulaColumnLine* line, StockUserInfo* stock, int* startRow, UINT flags) {
  if (line) {
    FillColumnFromLine(col, line, stock, startRow, 0, flags);
    return;
  }
  if (flags & (FormulaCalcFlag::Single | FormulaCalcFlag::Begin)) {
    if (!m_hWake && GetSafeHwnd()) ShowWindow(SW_HIDE);
  }
  if (flags & (FormulaCalcFlag::Single | FormulaCalcFlag::End)) {
    UpdateRowNumbers();
    if (GetSafeHwnd()) {
      AdjustAfterResize(0);
      ShowWindow(SW_SHOW);
    }
  }
}

void CQVGridTable::FillColumnFromLine(int, FormulaColumnLine* line, StockUserInfo* stock, int* startRow,
                                      DWORD pageFlags, UINT flags) {
  if (!line || !startRow) return;
  const int count = static_cast<int>(line->values.size());
  if (m_bPaging) {
    // Paging only sizes the pages for the values plus the fixed rows; no cell is written and
    // *startRow stays as it was.
    BuildPages(count + m_nFixedRowCount, -1, pageFlags);
    return;
  }
  int start = *startRow;
  if (start <= 0) {
    if (!(flags & FormulaCalcFlag::Append) && !(flags & FormulaCalcFlag::Single)) return;
    // With 1 fixed row and 11 rows in all, Append starts at row 11, below the last one, and Single
    // at row 1.
    start = (flags & FormulaCalcFlag::Append) ? m_nRowCount : m_nFixedRowCount;
  }
  *startRow = start;
  // The start is handed back even when the line has no column, so further lines filled through the
  // same pointer share its rows.
  const int col = FindColumnIndex(line->columnId);
  if (col < 0) return;
  if (start + count > m_nRowCount && !SetRowCount(start + count)) return;
  const int codeCol = FindColumnIndex(ColumnId::Code), nameCol = FindColumnIndex(ColumnId::Name);
  int widest = 0;
  if (!m_widths.Lookup(col, widest)) widest = kWidestStart;
  for (int i = 0; i < count; ++i) {
    // Single fills from the bottom up: with 21 rows, value 0 goes to row 20 and value 19 to row 1.
    const int row = (flags & FormulaCalcFlag::Single) ? m_nRowCount - 1 - i : start + i;
    if (row < m_nFixedRowCount || row >= m_nRowCount) continue;
    const CString text = line->FormatValue(static_cast<size_t>(i));
    SetItemText(row, col, text);
    if (text.GetLength() + 1 > widest) widest = text.GetLength() + 1;
    if (stock && codeCol >= 0) SetItemText(row, codeCol, stock->GetCode());
    if (stock && nameCol >= 0) {
      SetItemText(row, nameCol, stock->GetName());
      AddRowStock(stock);
    }
  }
  m_widths.SetAt(col, widest);
  ResetColumnWidthById(line->columnId);
}
