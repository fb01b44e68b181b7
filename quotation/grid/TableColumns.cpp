// The quote table's column set: lookups, the placement of the fixed
// columns, the column-id map and the setup of rows and columns.
#include "quotation/chart/ChartSettings.h"
#include "quotation/grid/GridLook.h"
#include "quotation/grid/QVGridTable.h"

namespace {
// Separates the ids that AddColumn places at the front and counts in m_nFixedColCount from those
// it appends.
bool IsFixedColumnId(int id) {
  switch (id) {
    case ColumnId::Name:
    case ColumnId::Code:
    case ColumnId::Number:
    case ColumnId::InfoMine:
    case ColumnId::Marker:
    case ColumnId::DetailTime:
    case ColumnId::KlineTime:
    case ColumnId::IndexTime:
    case ColumnId::StepPrice:
    case ColumnId::Deal:
      return true;
    default:
      return false;
  }
}
// Share of spare buckets in the column map: 50 columns give a hash table of 60.
constexpr double kMapSpare = 0.2;
}  // namespace

ColumnItem* CQVGridTable::GetColumnDef(int index) {
  if (index < 0 || index >= m_ayColumnItem.GetSize()) return nullptr;
  return m_ayColumnItem[index];
}

// Scans the list itself, so it is right even while the map is out of date. The first match wins,
// and index may be null; otherwise it gets -1 when the id is missing.
ColumnItem* CQVGridTable::FindColumnById(int id, int* index) {
  for (int i = 0; i < m_ayColumnItem.GetSize(); ++i)
    if (m_ayColumnItem[i] && m_ayColumnItem[i]->columnId == id) {
      if (index) *index = i;
      return m_ayColumnItem[i];
    }
  if (index) *index = -1;
  return nullptr;
}

ColumnItem* CQVGridTable::GetColumnById(int id) { return FindColumnById(id, nullptr); }

int CQVGridTable::FindColumnIndex(int id) {
  int index = -1;
  FindColumnById(id, &index);
  return index;
}

// Answers from the map, so after the list changes RebuildColumnMap must run before this is used.
// The id is cut to 16 bits for the key.
int CQVGridTable::GetColumnIndex(int id) {
  int col = -1;
  return m_mapColumnIndex.Lookup(static_cast<WORD>(id), col) ? col : -1;
}

// Finds the grid column whose heading cell stores this definition's pointer. The base GetItemData
// is named explicitly because this class's own version answers row 0 from the column list, not
// from the cell.
int CQVGridTable::FindColumnOfDef(ColumnItem* item) {
  if (!item) return -1;
  for (int col = 0; col < m_nColCount; ++col)
    if (CQVGridCtrl::GetItemData(0, col) == reinterpret_cast<DWORD_PTR>(item)) return col;
  return -1;
}

// Adds a column to the grid's cells and widths only; m_ayColumnItem and the map stay as they are.
// A negative index appends, and the result is the new column or -1.
int CQVGridTable::InsertGridColumn(ColumnItem* item, int index, int replace, int, const CGridCell* cellData, int) {
  if (index >= 0 && index >= m_nColCount) return -1;
  ClearSelection();
  // The heading cell lives in row 0, so an empty grid needs that row first.
  if (m_nRowCount == 0) SetRowCount(1);
  for (int row = 0; row < m_nRowCount; ++row)
    if (!m_Rows[row]) return -1;  // checked first: rows never differ in length
  const int shown = FindColumnOfDef(item);
  const int at = index < 0 ? m_nColCount : index;
  for (int row = 0; row < m_nRowCount; ++row) {
    CGridCell* cell = CreateCell(row, at);
    // Given cell data wins over copying the column that already shows this definition. The copy is
    // read before this row is shifted, so shown still points at the right cell even when it lies
    // behind the insertion point.
    if (cellData) cell->CopyFrom(cellData);
    else if (shown >= 0) cell->CopyFrom(GetCell(row, shown));
    m_Rows[row]->InsertAt(at, cell);
  }
  // The widths run parallel to the columns and must grow at the same place.
  m_ColWidths.InsertAt(at, m_nDefaultColWidth);
  ++m_nColCount;
  if (CGridCell* heading = GetCell(0, at)) {
    heading->data = reinterpret_cast<DWORD_PTR>(item);
    SetItemText(0, at, item ? static_cast<const char*>(item->text) : "", 4, 0);
  }
  // Keeps the focus on the same cell when that cell moves one place to the right.
  if (index >= 0 && m_FocusCell.col >= at) ++m_FocusCell.col;
  // The insertion pushed the former column one place on: when replacing column 3, the new one is
  // at 3 and the old one is deleted at 4.
  if (replace) DeleteColumn(at + 1);
  else UpdateScrollBars();
  if (shown >= 0) OnPageScrolled(0, 0);
  return at;
}

// Fixed rows answer the column's definition instead of the cell's own data, or null when the
// column is out of range. Row 0 counts as a heading even with no fixed rows.
DWORD_PTR CQVGridTable::GetItemData(int row, int col) {
  if (row == 0 || (row >= 0 && row < m_nFixedRowCount)) return reinterpret_cast<DWORD_PTR>(GetColumnDef(col));
  return CQVGridCtrl::GetItemData(row, col);
}

// A map hit answers that one column; the list is scanned only for an id the map does not hold. The
// result is the number of columns found.
int CQVGridTable::GetColumnIndexes(int id, CArray<int, int>* out) {
  out->RemoveAll();
  int col = -1;
  if (m_mapColumnIndex.Lookup(static_cast<WORD>(id), col)) {
    out->Add(col);
    return 1;
  }
  for (int i = 0; i < m_ayColumnItem.GetSize(); ++i)
    if (m_ayColumnItem[i] && m_ayColumnItem[i]->columnId == id) out->Add(i);
  return static_cast<int>(out->GetSize());
}

// Must follow any insertion or removal in the list, since the map stores positions. An empty list
// returns early and leaves the old entries, so callers that may empty the list clear the map
// themselves.
void CQVGridTable::RebuildColumnMap() {
  if (m_ayColumnItem.GetSize() == 0) return;
  m_mapColumnIndex.RemoveAll();
  const int count = static_cast<int>(m_ayColumnItem.GetSize());
  // The hash table may only be resized while the map is empty, hence RemoveAll first.
  m_mapColumnIndex.InitHashTable(static_cast<UINT>(count + static_cast<int>(count * kMapSpare)));
  for (int i = 0; i < count; ++i) {
    if (!m_ayColumnItem[i]) continue;
    int existing;
    // For an id listed more than once the first position stays, as in FindColumnById.
    if (!m_mapColumnIndex.Lookup(m_ayColumnItem[i]->columnId, existing))
      m_mapColumnIndex[m_ayColumnItem[i]->columnId] = i;
  }
}

// The layout name is not used here; the map is built from the columns already listed.
void CQVGridTable::ResetColumnMap(const CString&) { RebuildColumnMap(); }

// Points the item at the colour inside the shared colour entry instead of copying it, so that
// entry must outlive the item. Without an index, public data or entry the ref is null; without a
// definition the item is left alone.
void CQVGridTable::TakeDefinitionColour(ColumnItem* item) {
  ColProperty* definition = item ? item->GetProperty() : nullptr;
  if (!definition) return;
  CPublicData* data = GetPublicData();
  ColorProperty* colour =
      definition->colourIndex >= 0 && data ? data->FindColorProperty(definition->colourIndex) : nullptr;
  item->textColorRef = colour ? &colour->colour : nullptr;
}

// Ignores ids without a definition and ids already listed. It does not rebuild the map, so the
// caller must do that after its last addition.
void CQVGridTable::AddColumn(int id) {
  if (!HasColumnDefinition(id) || GetColumnById(id)) return;
  ColumnItem* item = new ColumnItem(id);
  TakeDefinitionColour(item);
  if (id == ColumnId::Open || id == ColumnId::Price) *item->maskRef |= ColumnAttr::SortAbsolute;
  if (!IsFixedColumnId(id)) {
    m_ayColumnItem.Add(item);
    return;
  }
  ++m_nFixedColCount;
  // These positions come from list scans, because the map may not yet know columns added just
  // before.
  const int name = FindColumnIndex(ColumnId::Name);
  const int code = FindColumnIndex(ColumnId::Code);
  const int mine = FindColumnIndex(ColumnId::InfoMine);
  const int number = FindColumnIndex(ColumnId::Number);
  int at = 0;
  // Keeps the order Number, InfoMine, Code, Name, Marker whatever the order of the calls. Adding
  // Number, Code, Name, InfoMine, Marker in turn inserts at 0, 1, 2, 1 and 4, which gives exactly
  // that order.
  switch (id) {
    case ColumnId::Name:
      at = code >= 0 ? code + 1 : mine >= 0 ? mine + 1 : number >= 0 ? number + 1 : 0;
      break;
    case ColumnId::Code:
      at = name >= 0 ? name : mine >= 0 ? mine + 1 : number >= 0 ? number + 1 : 0;
      break;
    case ColumnId::InfoMine:
      at = number >= 0 ? number + 1 : name >= 0 ? name : code >= 0 ? code : 0;
      break;
    case ColumnId::Marker:
      at = name >= 0 ? name + 1 : code >= 0 ? code : number >= 0 ? number : 0;
      break;
    // Number and the remaining fixed ids go to the very front, so of several the last one added
    // stands first.
    default:
      at = 0;
      break;
  }
  m_ayColumnItem.InsertAt(at, item);
}

// Removes the column that has this id, not the one at position, and puts a fresh one at position.
// The position counts after the removal and is limited to the list, and the old ColumnItem is
// freed, so pointers to it become invalid.
void CQVGridTable::ReplaceColumn(int position, int id) {
  if (!HasColumnDefinition(id)) return;
  int index = -1;
  if (ColumnItem* old = FindColumnById(id, &index)) {
    m_ayColumnItem.RemoveAt(index);
    delete old;
  }
  if (position < 0) position = 0;
  if (position > m_ayColumnItem.GetSize()) position = static_cast<int>(m_ayColumnItem.GetSize());
  ColumnItem* item = new ColumnItem(id);
  TakeDefinitionColour(item);
  m_ayColumnItem.InsertAt(position, item);
  RebuildColumnMap();
}

// Unlike AddColumn, this checks neither for a definition nor for an id already listed, and leaves
// m_nFixedColCount alone.
int CQVGridTable::InsertColumnById(int id, int position) {
  if (position < 0) return 1;
  ColumnItem* item = new ColumnItem(id);
  TakeDefinitionColour(item);
  item->col = position;
  // A position past the end appends: 9 in a list of five becomes 5, which is also the result.
  if (position > m_ayColumnItem.GetSize()) position = static_cast<int>(m_ayColumnItem.GetSize());
  m_ayColumnItem.InsertAt(position, item);
  RebuildColumnMap();
  return position;
}

// Builds a new item from the source's id and takes over its row, mask ref and colour ref; the
// source stays in place.
int CQVGridTable::InsertColumnCopy(int srcCol, int position) {
  ColumnItem* source = GetColumnDef(srcCol);
  if (!source || position < 0) return position < 0 ? 1 : -1;
  ColumnItem* item = new ColumnItem(source->columnId);
  item->col = position;
  item->row = source->row;
  item->maskRef = source->maskRef;
  item->textColorRef = source->textColorRef;
  if (position > m_ayColumnItem.GetSize()) position = static_cast<int>(m_ayColumnItem.GetSize());
  m_ayColumnItem.InsertAt(position, item);
  RebuildColumnMap();
  return position;
}

int CQVGridTable::DeleteColumnDef(int index) {
  if (index < 0 || index >= m_ayColumnItem.GetSize()) return 0;
  ColumnItem* item = m_ayColumnItem[index];
  m_ayColumnItem.RemoveAt(index);
  RebuildColumnMap();
  // RebuildColumnMap does nothing for an empty list, so the last entry has to be cleared here.
  if (m_ayColumnItem.GetSize() == 0) m_mapColumnIndex.RemoveAll();
  delete item;
  return 1;
}

// A negative first means the start, and a negative or too large last means the end, so (-1, -1)
// empties the list.
void CQVGridTable::DeleteColumns(int first, int last) {
  const int count = static_cast<int>(m_ayColumnItem.GetSize());
  if (first < 0) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  for (int i = first; i <= last; ++i) delete m_ayColumnItem[i];
  m_ayColumnItem.SetSize(first < count ? first : count);
  // AddColumn counts the fixed columns up again from zero as the new set is filled in.
  m_nFixedColCount = 0;
  m_mapColumnIndex.RemoveAll();
  RebuildColumnMap();
}

// Answers 1 when widths were set, 0 for an empty grid or a bad index, and -2 when no column has
// the id. The width is a text extent in characters plus extraWidth.
int CQVGridTable::SetColumnWidthById(int idOrIndex, int chars, int extraWidth, int byIndex) {
  if (m_nColCount == 0) return 0;
  CArray<int, int> columns;
  if (byIndex) {
    if (idOrIndex < 0 || idOrIndex >= m_nColCount) return 0;
    columns.Add(idOrIndex);
  } else if (!GetColumnIndexes(idOrIndex, &columns)) {
    return -2;
  }
  CDC* dc = GetGridDC();
  CDC screen;
  // Without a grid DC a memory DC does the measuring.
  if (!dc) {
    screen.CreateCompatibleDC(nullptr);
    dc = &screen;
  }
  const int width = extraWidth + GetCharsExtent(0, 0, dc, chars - 1).cx;
  // Only the grid's own DC is released; the memory DC is freed by its destructor.
  if (dc != &screen) ReleaseDC(dc);
  // The list can hold more columns than the grid has at the moment, so positions beyond the grid
  // are skipped.
  for (INT_PTR i = 0; i < columns.GetSize(); ++i)
    if (columns[i] >= 0 && columns[i] < m_nColCount) m_ColWidths[columns[i]] = width;
  return 1;
}

// Carries out the parts named in options in a fixed order, columns before rows. It answers 0 on
// all paths, so the result does not tell whether a part was done.
int CQVGridTable::InitTable(const GridTableInit& setup) {
  if (setup.options & TableInit::Columns) {
    ClearCells();
    ResetColumnMap(setup.layout);
    const int columns = static_cast<int>(m_ayColumnItem.GetSize());
    if (columns == 0) return 0;
    // Taken before the sizing calls, so that SetFixedColumnCount gets the list's count whatever
    // they do to the member.
    const int fixedCols = m_nFixedColCount;
    // Here setup.rows is the whole row count with the fixed rows; the RowCountMask part below
    // takes data rows only.
    SetRowCount(setup.rows);
    SetColumnCount(columns);
    SetFixedColumnCount(fixedCols);
    SetFixedRowCount(setup.fixedRows);
    for (int row = 0; row < m_nFixedRowCount; ++row) {
      for (int col = 0; col < m_nColCount; ++col) {
        const int index = row * col + col;
        if (index >= m_ayColumnItem.GetSize()) return 0;
        ColumnItem* item = m_ayColumnItem[index];
        item->row = row;
        item->col = col;
        GridCellItem copy = *item;
        // Only the local copy gets this mask, which limits the write to text and data, and the
        // definition keeps its own.
        copy.maskRef = MakeDefaultColorRef(CellMask::Text | CellMask::Data);
        SetItem(&copy);
      }
    }
    ResetColumnWidths();
  }
  if (setup.options & TableInit::RowList) {
    if (m_bPaging) {
      BuildPages(static_cast<int>(m_ayRowStock.GetSize()), -1, 0);
    } else {
      // When the list is too long for one go, this stays at the full number of rows, not the
      // remainder, until the timer's work is done.
      m_nPendingRows = static_cast<int>(m_ayRowStock.GetSize());
      int count = kRowsAtOnce;
      if (m_nPendingRows < kRowsAtOnce) {
        count = m_nPendingRows;
        m_nPendingRows = 0;
      }
      SetDataRows(count, 1);
      if (m_nPendingRows) {
        if (m_nRowsTimer && GetSafeHwnd()) KillTimer(m_nRowsTimer);
        m_nRowsTimer = GetSafeHwnd() ? SetTimer(kRowsTimer, kRowsDelay, nullptr) : 0;
        if (!m_nRowsTimer) ApplyPendingRows();  // no window, no timer: all rows at once
      }
    }
  }
  if (setup.options & TableInit::NamesAndCodes) {
    if (m_bPaging) {
      BuildPages(static_cast<int>(m_ayRowStock.GetSize()), -1, 0);
    } else {
      if (m_ayRowStock.GetSize() == 0) return 0;
      const int oldRows = m_nRowCount;
      // Only rows beyond the old count are filled below; rows already there keep their contents.
      SetRowCount(static_cast<int>(m_ayRowStock.GetSize()) + m_nFixedRowCount);
      CArray<int, int> codeColumns;
      GetColumnIndexes(ColumnId::Code, &codeColumns);
      for (int row = oldRows; row < m_nRowCount; ++row) {
        StockUserInfo* stock = GetRowStockByIndex(row - m_nFixedRowCount);
        if (!stock) return 0;
        if (CGridCell* cell = GetCell(row, 0)) {
          cell->data = reinterpret_cast<DWORD_PTR>(stock);
          cell->text = cell->savedText = stock->GetName();
        }
        for (INT_PTR i = 0; i < codeColumns.GetSize(); ++i)
          SetItemText(row, codeColumns[i], GetGridLook().GetContractName(stock->GetCode()));
      }
    }
  }
  if (setup.options & TableInit::RowCountMask) {
    if (setup.rows < 0) return 0;
    if (!m_bPaging) {
      const int oldRows = m_nRowCount;
      SetRowCount(setup.rows + m_nFixedRowCount);
      // New rows show the look's empty text until real values arrive.
      const CString empty = GetGridLook().GetEmptyValueText();
      for (int row = oldRows; row < m_nRowCount; ++row)
        for (int col = 0; col < m_nColCount; ++col) SetItemText(row, col, empty);
    } else {
      // With paging option 0 the last row is passed along too: 20 data rows and one fixed row give
      // 21 and 20.
      BuildPages(setup.rows + m_nFixedRowCount, GetPagingOption(0) ? setup.rows + m_nFixedRowCount - 1 : -1,
                 setup.options);
    }
  }
  return 0;
}
