#include "quotation/reports/GridTableReport.h"

#include <string.h>

#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"

IMPLEMENT_DYNCREATE(CGridTableReport, CQVGridTable)

namespace {
constexpr uint32_t kReportListMask = 0xF00;
constexpr uint32_t kMarketCategory = 0x100;
constexpr int kOpened = 1;
constexpr int kReportNothingListed = 3;
}  // namespace

// 代码 名称 现价 涨跌 开盘 最高 最低 昨收
const int CGridTableReport::DefaultColumns[] = {ColumnId::Code, ColumnId::Name, ColumnId::Price, ColumnId::Change,
                                                ColumnId::Open, 10053,          10054,           ColumnId::PrevClose};
const int CGridTableReport::DefaultColumnCount = sizeof DefaultColumns / sizeof *DefaultColumns;

CGridTableReport::CGridTableReport() { SetHelpID("[报价分析报表]"); }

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
  for (int id : DefaultColumns) AddColumn(id);
  GridTableInit setup;
  InitTable(setup);
  m_columnsBuilt = true;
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
