#include "quotation/reports/GridTableReport.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/TableHost.h"
#include "quotation/reports/ReportFeed.h"
#include "quotation/reports/ReportMenus.h"

IMPLEMENT_DYNCREATE(CGridTableReport, CQVGridTable)

namespace {
constexpr uint32_t kReportListMask = 0xF00;
constexpr uint32_t kMarketCategory = 0x100;
constexpr int kOpened = 1;
constexpr int kReportNothingListed = 3;
constexpr const char* kDefaultSet = "缺省";
constexpr int32_t kRankingKind = 272;
constexpr int kChangeColumn = 10057;
constexpr UINT_PTR kReopenBlockTimer = 0x4B52;

bool IsBlockList(const DisplayRequest& record) {
  const uint32_t list = record.flags & kReportListMask;
  return (list == 0x200 || list == 0x300) && !record.GetName().IsEmpty();
}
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

const std::vector<int>& CGridTableReport::RankingColumns() {
  static const std::vector<int> columns = {10057, 10070, 10051, 10060, 10067, 10071};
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
  // the columns of the tab's column set, chosen again when the report is of
  // another market than the one they were chosen for
  CString current;
  LoadTabTitle(&current, kDefaultSet);
  if (m_columnsBuilt && current == m_columnSetFor) return;
  // the report opens unsorted (ResetSortState): the old set's sorted column
  // has no place in the new one
  m_nSortColumn = -1;
  m_rankedColumnId = -1;
  GridTableInit setup;
  if (m_columnsBuilt) {
    // the rows stay, the focus row with them, until the new list comes
    setup.rows = m_nRowCount > 0 ? m_nRowCount : setup.rows;
    setup.fixedRows = m_nFixedRowCount > 0 ? m_nFixedRowCount : setup.fixedRows;
  }
  InitTable(setup);
  m_columnsBuilt = true;
}

void CGridTableReport::ResetColumnMap(const CString& requested) {
  int sortedId = m_rankedColumnId;
  if (sortedId < 0 && m_nSortColumn >= 0)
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
  if (m_rankedColumnId >= 0 && HasColumnDefinition(m_rankedColumnId)) {
    // the ranked column comes first after the fixed ones, which go in
    // front whatever their place in the set
    ids.erase(std::remove(ids.begin(), ids.end(), m_rankedColumnId), ids.end());
    ids.insert(ids.begin(), m_rankedColumnId);
  }
  m_rankingMoved = m_rankedColumnId >= 0;
  for (int id : ids) AddColumn(id);
  LoadTabTitle(&m_columnSetFor, kDefaultSet);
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
  ResetSortState();
  // the rows of the list first: a ranking's rows then come in the server's
  // order
  const short ranked = m_nSortColumn;
  m_nSortColumn = -1;
  GridTableInit fill;
  fill.options = TableInit::RowList;
  InitTable(fill);
  if (GetPendingRows() > 0) SetDataRows(GetPendingRows(), 0);
  m_nSortColumn = ranked;
  if (IsBlockList(m_record)) TraceBlockRows(this);
  return rows.IsEmpty() ? kReportNothingListed : kOpened;
}

bool CGridTableReport::ShowsBlock() const { return IsBlockList(m_record); }

void CGridTableReport::NoteListedStocks(const ListedStocks& listed) {
  CQVGridTable::NoteListedStocks(listed);
  m_unlistedBlockRows = false;
  if (!ShowsBlock()) return;
  for (const auto* rows : {&m_ayRowStock, &m_ayUnrankedStock})
    for (INT_PTR i = 0; i < rows->GetSize() && !m_unlistedBlockRows; ++i)
      m_unlistedBlockRows = (*rows)[i] && !listed.count((*rows)[i]);
}

void CGridTableReport::RefindListedStocks() {
  CQVGridTable::RefindListedStocks();
  if (!m_unlistedBlockRows) return;
  m_unlistedBlockRows = false;
  // Not inside the rebuild: the other holders still look their records up.
  if (HWND window = GetSafeHwnd())
    ::SetTimer(window, kReopenBlockTimer, 0, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(hwnd, id);
      if (auto* table = dynamic_cast<CGridTableReport*>(CWnd::FromHandlePermanent(hwnd))) table->ReopenBlock();
    });
}

void CGridTableReport::ReopenBlock() {
  if (!ShowsBlock()) return;
  const DisplayRequest record = m_record;
  const int status = OpenReport(&record, 0);
  if (status != 0 && status != kReportNothingListed) RefreshView();
  TraceReopenedBlock(this);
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
  // a click on another heading ends a ranking
  if (ColumnItem* item = GetColumnDef(cell.col))
    if (item->columnId != m_rankedColumnId) m_rankedColumnId = -1;
  ChooseSortOrder(cell.col, direction);
  Refresh();
  // The rows come in the column's order: sorted by the table itself at
  // once, or by the server in its answer.
  RequestRealTimeData();
}

void CGridTableReport::ResetSortState() {
  // A report opens unsorted on its first page; a ranking report ranked by
  // 涨幅%, descending.
  m_nSortColumn = -1;
  m_rankedColumnId = -1;
  m_SortKeyCache.Reset();
  if (m_record.kind == kRankingKind && HasColumnDefinition(kChangeColumn)) {
    m_rankedColumnId = kChangeColumn;
    m_bSortAscending = 0;
  }
  // a column a ranking brought forward goes back to its set's place
  if (m_rankingMoved || m_rankedColumnId >= 0) ResetColumnMap(m_columnSet);
  if (m_rankedColumnId >= 0) m_nSortColumn = static_cast<short>(FindColumnIndex(m_rankedColumnId));
}

void CGridTableReport::ApplyRanking(int columnId, int ascending) {
  m_rankedColumnId = columnId;
  ResetColumnMap(m_columnSet);
  const int column = FindColumnIndex(columnId);
  if (column < 0) {
    m_rankedColumnId = -1;
    return;
  }
  ChooseSortOrder(column, ascending);
  AutoSizeColumn(column, 0);
  Refresh();
  RequestRealTimeData();
}

int CGridTableReport::OnMenuCommand(UINT id) {
  for (const CString& key : reportmenus::RankKeys()) {
    reportmenus::RankMenuItem item;
    if (!reportmenus::ReadRankItem(key, &item)) continue;
    const bool descending = item.commandA != 0 && static_cast<UINT>(item.commandA) == id;
    const bool ascending = item.commandB != 0 && static_cast<UINT>(item.commandB) == id;
    if (!descending && !ascending) continue;
    // the ranked column takes the place of the first column after the
    // fixed ones: the table must sort there
    if (m_nFixedColCount >= m_nColCount || !CanSortColumn(m_nFixedColCount) || !HasColumnDefinition(item.columnId))
      return 0;
    ApplyRanking(item.columnId, ascending ? 1 : 0);
    return 1;
  }
  return 0;
}

void CGridTableReport::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_rankedColumnId >= 0) {
    if (key == '8' && (::GetKeyState(VK_SHIFT) & 0x8000)) key = VK_MULTIPLY;
    const int step = key == VK_MULTIPLY ? -1 : key == VK_DIVIDE || key == VK_OEM_2 ? 1 : 0;
    if (step) {
      std::vector<int> columns;
      const std::vector<int>& ranking = RankingColumns();
      if (m_record.kind == kRankingKind &&
          std::find(ranking.begin(), ranking.end(), m_rankedColumnId) != ranking.end()) {
        columns = ranking;
      } else {
        for (const CString& name : reportmenus::RankKeys()) {
          reportmenus::RankMenuItem item;
          if (reportmenus::ReadRankItem(name, &item)) columns.push_back(item.columnId);
        }
      }
      const auto at = std::find(columns.begin(), columns.end(), m_rankedColumnId);
      if (at != columns.end()) {
        const int count = static_cast<int>(columns.size());
        const int next = (static_cast<int>(at - columns.begin()) + step + count) % count;
        if (HasColumnDefinition(columns[static_cast<size_t>(next)])) {
          ApplyRanking(columns[static_cast<size_t>(next)], m_bSortAscending);
          return;
        }
      }
    }
  }
  CQVGridTable::OnKeyDown(key, repeat, flags);
}
