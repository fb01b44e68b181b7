// The quote-table base: construction, destruction, the row list and the
// timer of the delayed rows.
#include "quotation/grid/QVGridTable.h"

IMPLEMENT_DYNCREATE(CQVGridTable, CQVGridCtrl)

BEGIN_MESSAGE_MAP(CQVGridTable, CQVGridCtrl)
ON_WM_TIMER()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
ON_WM_RBUTTONUP()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(WM_USER + 100, OnRefreshMessage)
END_MESSAGE_MAP()

namespace {
constexpr UINT kTableCursors[] = {28542, 28543, 28545};
HCURSOR g_tableCursors[3] = {};
}  // namespace

HCURSOR CQVGridTable::GetTableCursor(int index) { return index >= 0 && index < 3 ? g_tableCursors[index] : nullptr; }

CQVGridTable::CQVGridTable() {
  m_mapColumnIndex.InitHashTable(17);
  if (!g_tableCursors[0])
    for (int i = 0; i < 3; ++i)
      g_tableCursors[i] = static_cast<HCURSOR>(::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(kTableCursors[i]),
                                                           IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

CQVGridTable::~CQVGridTable() {
  ClearRowStocks();
  DeleteColumns(-1, -1);
  // The grid's header cells point at the items deleted above.
  for (int col = 0; col < m_nColCount; ++col)
    if (CGridCell* cell = GetCell(0, col)) cell->data = 0;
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

void CQVGridTable::ClearRowStocks() { m_ayRowStock.RemoveAll(); }

void CQVGridTable::TruncateRowStocks() {
  m_ayRowStock.RemoveAll();
  for (int row = 0; row < m_nFixedRowCount; ++row) m_ayRowStock.Add(nullptr);
  m_nPendingRow = -1;
}

void CQVGridTable::SetRowStocks(const CArray<StockUserInfo*, StockUserInfo*>& stocks) {
  if (stocks.GetSize() < 1) return;
  TruncateRowStocks();
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) m_ayRowStock.Add(stocks[i]);
}
