// The statement's workbook: the fixed part (title, customer, fund and fund
// movement blocks at the cells of the statement layout, rows 1 to 27) and
// the statement's tables appended below it, each with its title row, a grey
// bold header row and bordered cells. The workbook is written as a file of
// the export folder and handed to the user unsaved elsewhere.
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ExcelWriter.h"
#include "client/queries/StatementReport.h"

namespace {

struct SheetTable {
  CRYJDReport::Section section;
  const char* title;
  const char* unit;
  std::vector<const char*> starts;
  const char* end;
  std::vector<int> aligns;
};

const std::vector<SheetTable>& SheetTables() {
  static const std::vector<SheetTable> tables = {
      {CRYJDReport::kStorage,
       "库存信息",
       "单位：克",
       {"B", "D", "J", "N", "S", "W", "AA", "AD", "AJ", "AN", "AR"},
       "AY",
       {2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
      {CRYJDReport::kDefer,
       "延期持仓信息",
       "数量:手  金额:元",
       {"B", "F", "K", "R", "V", "Z", "AC", "AI", "AP", "AT"},
       "BA",
       {2, 2, 4, 4, 4, 4, 4, 4, 4, 4}},
      {CRYJDReport::kProfit, "本期盈亏信息", "单位:元", {"B", "L", "AK"}, "AZ", {2, 4, 4}},
      {CRYJDReport::kMatch,
       "成交流水",
       "数量:手  金额:元",
       {"B", "I", "M", "T", "AB", "AF", "AL", "AS"},
       "AX",
       {2, 2, 2, 2, 4, 4, 4, 4}},
      {CRYJDReport::kFundFlow, "出入金流水", "", {"B", "G", "N", "U", "AA", "AJ"}, "AX", {2, 2, 2, 4, 2, 4}},
  };
  return tables;
}

constexpr int kFirstRow = 6;
constexpr int kAlignCentre = 3, kAlignRight = 4;
constexpr long kHeaderGrey = 12632256;
const char* const kCustomerValueColumns[] = {"E", "U", "AM"};
const char* const kLabelColumns[] = {"C", "Q", "AH"};
const char* const kFundValueColumns[] = {"H", "Y", "AQ"};
const char* const kDetailValueColumns[] = {"G", "X", "AO"};

void Put(ExcelWorksheet& sheet, const char* column, int row, const CString& text) {
  sheet.GetCells().SetItem(row, ExcelColumnIndex(column), ExcelValue(text));
}

ExcelRange Block(ExcelWorksheet& sheet, const CString& first, const CString& last, int row) {
  return sheet.GetRange(ExcelCellRef(first, row), ExcelCellRef(last, row));
}

void AddSpacerRow(ExcelWorksheet& sheet, int& row) {
  Block(sheet, "b", "b", row).SetRowHeight(10);
  ++row;
}

void WriteSheetTable(ExcelWorksheet& sheet, int& row, const SheetTable& def, const CReportTable& table, int rows) {
  const int columns = static_cast<int>(def.starts.size());
  ExcelRange title = Block(sheet, "b", "v", row);
  title.Merge(false);
  title.SetRowHeight(20);
  ExcelRange unit = Block(sheet, "w", "AX", row);
  unit.Merge(false);
  unit.SetHorizontalAlignment(kAlignRight);
  unit.SetRowHeight(20);
  for (int line = 0; line <= rows; ++line) {
    const int sheetRow = row + 1 + line;
    for (int column = 0; column < columns; ++column) {
      const CString last = column + 1 < columns ? ExcelPrevColumn(def.starts[column + 1]) : CString(def.end);
      ExcelRange cell = Block(sheet, def.starts[column], last, sheetRow);
      cell.Merge(false);
      cell.SetHorizontalAlignment(line == 0 ? kAlignCentre : def.aligns[column]);
      if (line == 0) {
        cell.GetFont().SetBold(true);
        cell.GetInterior().SetColor(kHeaderGrey);
      } else {
        cell.GetFont().SetSize(9);
      }
      cell.BorderAround(1, 3, 1, 0);
    }
    Block(sheet, "b", "b", sheetRow).SetRowHeight(line == 0 ? 28.25 : 20.25);
  }
  Put(sheet, "B", row, def.title);
  Put(sheet, "W", row, def.unit);
  for (int column = 0; column < columns; ++column)
    Put(sheet, def.starts[column], row + 1, table.GetCellText(column, 0));
  for (int line = 0; line < rows; ++line)
    for (int column = 0; column < columns; ++column)
      Put(sheet, def.starts[column], row + 2 + line, table.GetCellText(column, line + 1));
  row += 2 + rows;
}

void WriteGrid(ExcelWorksheet& sheet, const CReportGrid& grid, int cells, int row, const char* const* valueColumns,
               bool labels) {
  for (int i = 0; i < cells; ++i) {
    const int column = i % 3, line = i / 3;
    Put(sheet, valueColumns[column], row + 1 + line, grid.GetCellText(column, line, CReportGrid::kValue));
  }
  if (!labels) return;
  for (int i = 0; i < cells; ++i) {
    const int column = i % 3, line = i / 3;
    Put(sheet, kLabelColumns[column], row + 1 + line, grid.GetCellText(column, line, CReportGrid::kLabel));
  }
}

}  // namespace

bool CRYJDReport::ExportToExcel(std::string& error) {
  error.clear();
  // A statement without its three blocks is not written at all: a sheet of
  // the title alone would pass for a statement.
  if (!m_customerPresent || !m_fundPresent || !m_fundDetailPresent) {
    error = "结算单数据不完整（缺少客户、资金或资金发生明细信息），无法输出到Excel！";
    return false;
  }
  CExcelWriter writer;
  if (!writer.Start(false)) return false;  // the session has told the user
  ExcelApplication application = writer.Application();
  ExcelWorkbook book =
      application.GetWorkbooks().Add(ExcelValue(CConfigMgr::Instance().GetReportPath() + "结算数据.xls"));
  ExcelWorksheet sheet = book.GetWorksheets().GetItem(1);
  if (!sheet.IsValid()) {
    error = "创建Excel服务失败！";
    return false;
  }
  sheet.SetName(m_reportType == kReportMonthly ? "月结单" : "日结单");
  sheet.GetCells().SetItem(2, 2, ExcelValue(m_title));
  int row = kFirstRow;
  // The template's labels of the customer and fund movement blocks are
  // written with the values, so the workbook reads alone.
  WriteGrid(sheet, m_customer, 6, row, kCustomerValueColumns, true);
  row += 4;
  WriteGrid(sheet, m_fund, 17, row, kFundValueColumns, true);
  row += 6 + 2;
  WriteGrid(sheet, m_fundDetail, 24, row, kDetailValueColumns, true);
  row += 1;
  Put(sheet, "C", row + 8, "轧差");
  Put(sheet, "G", row + 8, m_netText);
  int tableRow = row + 8 + 2;
  for (const SheetTable& def : SheetTables()) {
    const int rows = SectionRows(def.section);
    if (rows <= 0) continue;
    AddSpacerRow(sheet, tableRow);
    WriteSheetTable(sheet, tableRow, def, Table(def.section), rows);
  }
  application.SetVisible(true);
  writer.Finish(true);
  m_lastExport = CExcelWriter::LastExportFile();
  return !m_lastExport.empty();  // a file that could not be written has been told
}
