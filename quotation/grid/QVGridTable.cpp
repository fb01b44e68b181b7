// The quote-table base: construction, destruction, the row list and the
// timer of the delayed rows.
#include "quotation/grid/QVGridTable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/idtable.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/TableAnswers.h"

IMPLEMENT_DYNCREATE(CQVGridTable, CQVGridCtrl)

BEGIN_MESSAGE_MAP(CQVGridTable, CQVGridCtrl)
ON_WM_TIMER()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
ON_WM_SYSCHAR()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(WM_USER + 100, OnRefreshMessage)
ON_COMMAND_RANGE(27432, 27474, OnTableCommand)
END_MESSAGE_MAP()

namespace {
constexpr UINT kTableCursors[] = {28542, 28543, 28545};
HCURSOR g_tableCursors[3] = {};

// Every table there is, in the order they were made (main thread only).
std::vector<CQVGridTable*>& LiveTables() {
  static std::vector<CQVGridTable*> tables;
  return tables;
}
}  // namespace

HCURSOR CQVGridTable::GetTableCursor(int index) { return index >= 0 && index < 3 ? g_tableCursors[index] : nullptr; }

CQVGridTable::CQVGridTable() {
  LiveTables().push_back(this);
  m_mapColumnIndex.InitHashTable(17);
  if (!g_tableCursors[0])
    for (int i = 0; i < 3; ++i)
      g_tableCursors[i] = static_cast<HCURSOR>(::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(kTableCursors[i]),
                                                           IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

CQVGridTable::~CQVGridTable() {
  std::vector<CQVGridTable*>& tables = LiveTables();
  tables.erase(std::remove(tables.begin(), tables.end(), this), tables.end());
  ClearRowStocks();
  DeleteColumns(-1, -1);
  // The grid's header cells point at the items deleted above.
  for (int col = 0; col < m_nColCount; ++col)
    if (CGridCell* cell = GetCell(0, col)) cell->data = 0;
  // A table made later at this address gets an id of its own, so answers to
  // this one's requests never reach it.
  platform::ReleaseId(this);
}

void AddCodeOnce(std::vector<CodeInfo>& codes, const CodeInfo& code) {
  if (!code.type || !code.code[0]) return;
  if (std::none_of(codes.begin(), codes.end(), [&](const CodeInfo& held) { return IsSameCode(held, code); }))
    codes.push_back(code);
}

std::vector<CodeInfo> CQVGridTable::CollectShownStocks() {
  std::vector<CodeInfo> stocks;
  for (CQVGridTable* table : LiveTables())
    for (int row = table->m_nFixedRowCount; row < table->m_nRowCount; ++row)
      if (StockUserInfo* stock = table->GetRowStock(row)) AddCodeOnce(stocks, stock->codeInfo);
  return stocks;
}

void CQVGridTable::ApplyPendingRows() {
  if (m_nPendingRows <= 0) return;
  const int count = m_nPendingRows;
  m_nPendingRows = 0;
  SetDataRows(count, 0);
  Refresh();
}

StockUserInfo* CQVGridTable::GetRowStockByIndex(int index) {
  if (index < 0 || index >= m_ayRowStock.GetSize()) return nullptr;
  return m_ayRowStock[index];
}

StockUserInfo* CQVGridTable::GetRowStock(int row) {
  if (row < 1) return nullptr;
  const int nameCol = GetColumnIndex(ColumnId::Name);
  DWORD_PTR data = nameCol >= 0 ? CQVGridCtrl::GetItemData(row, nameCol) : 0;
  if (!data) {
    const int codeCol = GetColumnIndex(ColumnId::Code);
    data = codeCol >= 0 ? CQVGridCtrl::GetItemData(row, codeCol) : 0;
  }
  return reinterpret_cast<StockUserInfo*>(data);
}

StockUserInfo* CQVGridTable::GetCurrentStock() {
  StockUserInfo* stock = GetRowStock(m_FocusCell.row);
  return stock ? stock : GetRowStockByIndex(m_FocusCell.row);
}

void CQVGridTable::AddRowStock(StockUserInfo* stock) { m_ayRowStock.Add(stock); }

void CQVGridTable::ClearRowStocks() {
  m_ayRowStock.RemoveAll();
  m_ayUnrankedStock.RemoveAll();
}

void CQVGridTable::TruncateRowStocks() {
  m_ayRowStock.RemoveAll();
  m_ayUnrankedStock.RemoveAll();
  for (int row = 0; row < m_nFixedRowCount; ++row) m_ayRowStock.Add(nullptr);
  m_nPendingRow = -1;
}

void CQVGridTable::SetRowStocks(const CArray<StockUserInfo*, StockUserInfo*>& stocks) {
  if (stocks.GetSize() < 1) return;
  TruncateRowStocks();
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) m_ayRowStock.Add(stocks[i]);
}

// ---- the market lists rebuilt under the table

// What a rebuild under way noted of the table: each held pointer that was
// a listed record, with its code (only the code is read afterwards).
struct CQVGridTable::NotedRows {
  struct Cell {
    int row;
    int col;
    StockUserInfo* stock;
    CodeInfo code;
  };
  NotedList list;           // the row list
  NotedList unranked;       // the whole list while the server ranks fewer
  int rowCount = 0;         // the grid's rows then
  std::vector<Cell> cells;  // row by row
  std::vector<std::pair<FormulaColumnLine*, std::pair<StockUserInfo*, CodeInfo>>> lines;
};

void CQVGridTable::NoteListedStocks(const ListedStocks& listed) {
  auto noted = std::make_unique<NotedRows>();
  noted->list.Note(m_ayRowStock, listed);
  noted->unranked.Note(m_ayUnrankedStock, listed);
  // The name and code cells of the rows keep their instrument as data.
  noted->rowCount = m_nRowCount;
  for (int row = m_nFixedRowCount; row < m_nRowCount; ++row)
    for (int col = 0; col < m_nColCount; ++col) {
      const CGridCell* cell = GetCell(row, col);
      auto* stock = cell ? reinterpret_cast<StockUserInfo*>(cell->data) : nullptr;
      if (stock && listed.count(stock)) noted->cells.push_back({row, col, stock, stock->codeInfo});
    }
  for (int i = 0; i < GetLineCount(); ++i)
    if (FormulaColumnLine* line = GetLine(i))
      if (line->stock && listed.count(line->stock))
        noted->lines.emplace_back(line, std::make_pair(line->stock, line->stock->codeInfo));
  m_pNotedRows = std::move(noted);
}

void CQVGridTable::RefindListedStocks() {
  std::unique_ptr<NotedRows> noted = std::move(m_pNotedRows);
  if (!noted) return;
  // The sort keys hold the records: the next sort builds them again.
  if (m_SortKeyCache.GetKeyCount() > 0) m_SortKeyCache.Reset();

  // The row list; the pending row follows its entry.
  const INT_PTR oldSize = m_ayRowStock.GetSize();
  noted->list.Refind(m_ayRowStock);
  noted->unranked.Refind(m_ayUnrankedStock);
  m_nPendingRow = noted->list.ShiftedIndexAfter(m_nPendingRow);
  const bool listChanged = noted->list.Dropped();

  // The cells, unless the grid's rows were laid out again meanwhile.
  std::vector<int> gone;  // ascending
  if (m_nRowCount == noted->rowCount)
    for (const NotedRows::Cell& entry : noted->cells) {
      CGridCell* cell = GetCell(entry.row, entry.col);
      if (!cell || cell->data != reinterpret_cast<DWORD_PTR>(entry.stock)) continue;
      StockUserInfo* stock = GetStockByCodeInfo(&entry.code, 0);
      cell->data = reinterpret_cast<DWORD_PTR>(stock);
      if (!stock && (gone.empty() || gone.back() != entry.row)) gone.push_back(entry.row);
    }

  for (const auto& entry : noted->lines)
    for (int i = 0; i < GetLineCount(); ++i)
      if (GetLine(i) == entry.first && entry.first->stock == entry.second.first)
        entry.first->stock = GetStockByCodeInfo(&entry.second.second, 0);

  if (m_bPaging) {
    // The pages went over the list: they are built again over what is left.
    if (listChanged && m_nPagedRowCount == static_cast<int>(oldSize))
      BuildPages(static_cast<int>(m_ayRowStock.GetSize()), -1, 0);
  } else if (!gone.empty()) {
    const CCellID focus = m_FocusCell;
    for (auto row = gone.rbegin(); row != gone.rend(); ++row) DeleteRow(*row);
    m_KeptSelection.RemoveAll();
    if (focus.row >= m_nFixedRowCount) {
      // The rows above that went move the current row up; when it went
      // itself, the row that takes its place becomes the current one.
      const int above = static_cast<int>(std::lower_bound(gone.begin(), gone.end(), focus.row) - gone.begin());
      const int row = std::min(focus.row - above, m_nRowCount - 1);
      if (row >= m_nFixedRowCount) {
        SetFocusCell(row, focus.col);
        SetRowsSelected(nullptr, row, row, 1, 0);
        m_AnchorCell = m_ButtonDownCell = m_FocusCell;
      }
    } else {
      m_FocusCell = focus;
    }
    UpdateRowNumbers();
  }
  if ((listChanged || !gone.empty()) && GetSafeHwnd()) Invalidate(FALSE);
}
