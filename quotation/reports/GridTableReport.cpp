#include "quotation/reports/GridTableReport.h"

#include <stdlib.h>
#include <string.h>

#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/TableHost.h"

IMPLEMENT_DYNCREATE(CGridTableReport, CQVGridTable)

namespace {
constexpr uint32_t kReportListMask = 0xF00;
constexpr uint32_t kMarketCategory = 0x100;
constexpr int kOpened = 1;
constexpr int kReportNothingListed = 3;
constexpr const char* kDefaultSet = "缺省";
}  // namespace

const std::vector<int>& CGridTableReport::StockColumns() {
  static const std::vector<int> columns = {10075, 10058, 10047, 10076, 10048, 10049, 10050, 10051, 10052, 10053,
                                           10054, 10055, 10056, 10057, 10067, 10122, 10070, 10059, 10060};
  return columns;
}

const std::vector<int>& CGridTableReport::FuturesColumns() {
  static const std::vector<int> columns = {10075, 10058, 10047, 10076, 10048, 10049, 10050, 10175, 10171, 10172, 10173,
                                           10180, 10053, 10054, 10055, 10103, 10056, 10113, 10057, 10070, 10059};
  return columns;
}

const std::vector<int>& CGridTableReport::ForexColumns() {
  static const std::vector<int> columns = {10075, 10058, 10047, 10076, 10048, 10049, 10050,
                                           10053, 10054, 10055, 10056, 10057, 10070, 10059};
  return columns;
}

CGridTableReport::CGridTableReport() {
  m_bPaging = TRUE;
  // The page shows no current instrument until the user chooses a row.
  m_bFocusFirstPageRow = false;
  SetHelpID("[报价分析报表]");
}

CString CGridTableReport::GetTitle() {
  switch (static_cast<uint16_t>(m_record.code.type)) {
    case 0x1101:
      return "上海Ａ股报价表";
    case 0x1102:
      return "上海Ｂ股报价表";
    case 0x1103:
      return "上海国债报价表";
    case 0x1201:
      return "深圳Ａ股报价表";
    case 0x1202:
      return "深圳Ｂ股报价表";
    case 0x1203:
      return "深圳国债报价表";
    default:
      return m_title;
  }
}

void CGridTableReport::SetStock(const DisplayRequest& record) {
  m_record = record;
  SetTableSetting(&m_record);
}

CString CGridTableReport::LoadHeaderStyle(const CString& defaultName) {
  CString name;
  if (LoadTabTitle(&name, defaultName) && !name.IsEmpty()) return name;
  return defaultName;
}

void CGridTableReport::BuildColumns() {
  if (m_columnsBuilt) return;
  // the columns of the tab's column set
  GridTableInit setup;
  InitTable(setup);
  m_columnsBuilt = true;
}

void CGridTableReport::ResetColumnMap(const CString& requested) {
  int sortedId = -1;
  if (m_nSortColumn >= 0)
    if (ColumnItem* item = GetColumnDef(m_nSortColumn)) sortedId = item->columnId;
  DeleteColumns(-1, -1);
  CString name = requested;
  if (name.IsEmpty()) LoadTabTitle(&name, kDefaultSet);
  m_columnSet = name;
  // The set the user composed in the column-group file wins, also under a
  // built-in set's name: the built-in set stands while the file holds no
  // column of that name that the grid knows.
  std::vector<int> ids;
  if (!name.IsEmpty() && name != kDefaultSet) {
    std::vector<FieldSetEntry> entries;
    if (GetTableHost().FindFieldSet(name, &entries) > 0)
      for (const FieldSetEntry& entry : entries)
        if (!entry.empty() && HasColumnDefinition(atoi(entry[0]))) ids.push_back(atoi(entry[0]));
  }
  if (ids.empty()) {
    if (name == "外汇") ids = ForexColumns();
    else if (name.IsEmpty() || name == "期货" || name == "黄金") ids = FuturesColumns();
    else ids = StockColumns();
    SaveTabTitle(kDefaultSet);
  }
  for (int id : ids) AddColumn(id);
  if (sortedId >= 0) {
    int at = FindColumnIndex(sortedId);
    if (at < 0) at = InsertColumnById(sortedId, m_nFixedColCount);
    m_nSortColumn = static_cast<short>(at);
  }
  CQVGridTable::ResetColumnMap(name);
}

int CGridTableReport::OpenReport(const DisplayRequest* record, int) {
  if (!record) return 0;
  SetStock(*record);
  BuildColumns();
  CArray<StockUserInfo*, StockUserInfo*> rows;
  const uint32_t list = record->flags & kReportListMask;
  const short type = record->code.type;
  if (list == kMarketCategory) {
    // the instruments of the code type, in the market's order
    if (CQVBourseInfo* market = GetBourseInfoOfType(type))
      for (int i = 0; i < market->GetStockCount(); ++i)
        if (StockUserInfo* stock = market->GetStock(i))
          if (stock->codeInfo.type == type || (type & 0x00FF) == 0) rows.Add(stock);
  } else {
    // a block: the instruments its file lists that the program knows
    std::vector<StockUserInfo*> stocks;
    if (!record->GetName().IsEmpty() && ReadBlockStocks(&stocks, record->GetName()) > 0)
      for (StockUserInfo* stock : stocks)
        if (stock) rows.Add(stock);
  }
  if (rows.IsEmpty()) TruncateRowStocks();  // nothing of another table stays
  else SetRowStocks(rows);
  // A report opens unsorted, on its first page.
  m_nSortColumn = -1;
  m_SortKeyCache.Reset();
  GridTableInit fill;
  fill.options = TableInit::RowList;
  InitTable(fill);
  if (GetPendingRows() > 0) SetDataRows(GetPendingRows(), 0);
  return rows.IsEmpty() ? kReportNothingListed : kOpened;
}

void CGridTableReport::RefreshView() {
  if (GetSafeHwnd()) Invalidate(FALSE);
  RequestRealTimeData();
}

void CGridTableReport::RefreshData() {
  if (GetSafeHwnd()) RequestRealTimeData();
}

void CGridTableReport::OnFixedRowClick(const CCellID& cell, int direction) {
  if (cell.row < 0 || cell.row >= m_nRowCount || cell.col < 0 || cell.col >= m_nColCount) return;
  if (!(m_dwGridStyle & GridStyle::ListMode) || !(m_dwGridStyle & GridStyle::SortOnClick)) return;
  ChooseSortOrder(cell.col, direction);
  Refresh();
  // The rows come in the column's order: sorted by the table itself at
  // once, or by the server in its answer.
  RequestRealTimeData();
}
