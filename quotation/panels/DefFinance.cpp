/*
 * Fills a two-part grid, label and formatted value, with one instrument's finance figures.
 * SetStock copies the instrument's record into `m_Finance`, then walks the fixed list of column
 * ids; each row reads its item from that copy, picks a unit by id and size, and is written as
 * text. Zero and missing values end up as blank text, so an instrument without a record shows
 * labels only.
 */
#include "quotation/panels/DefFinance.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "quotation/grid/ColProperty.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/GridFinance.h"

namespace {
constexpr int kDefFieldColumn = 11080;
constexpr int kDefDataColumn = 11081;
constexpr UINT kDefCellFlags = CellSet::ById | CellSet::Redraw | 0x10;
constexpr double kDefInvalid = 0x7FFFFFFF;

// The rows of the finance tab, in order.
constexpr int kFinanceRows[] = {11151, 11157, 11199, 11182, 11183, 11190, 11194, 11152, 11153, 11154,
                                11155, 11156, 11158, 11159, 11172, 11173, 11174, 11175, 11176, 11177,
                                11178, 11179, 11180, 11181, 11184, 11185, 11186, 11187, 11188, 11189,
                                11191, 11192, 11193, 11195, 11196, 11197, 11198};
// Catches an id dropped or added by accident; a deliberate change to the list must change this
// count too.
static_assert(sizeof kFinanceRows / sizeof kFinanceRows[0] == 37, "37 finance rows");

bool InRange(int id, int first, int last) { return id >= first && id <= last; }
}  // namespace

IMPLEMENT_DYNAMIC(CDefFinance, CDefRightBase)

CQVGridTable* CDefFinance::CreateGrid() {
  if (m_pGrid) return m_pGrid;
  // Release gives up the smart pointer's ownership, so the caller receives a raw pointer it must
  // take care of.
  return CreateFinanceGrid(this).release();
}

void CDefFinance::SetStock(StockUserInfo* stock) {
  CDefRightBase::SetStock(stock);
  auto* grid = dynamic_cast<CGridFinance*>(m_pGrid);
  if (!stock || !grid) return;
  const HisFinanceData* record = FindHisFinanceData(&stock->codeInfo);
  m_Finance = record ? *record : HisFinanceData();  // all zero without a record
  // Advances only when a row is written, so an id without a title leaves no gap.
  int row = 0;
  for (int id : kFinanceRows) AddFinanceRow(grid, id, &row);
  grid->UpdateScrollBars();
  grid->RedrawVisibleCells();
}

void CDefFinance::ShowNoStock() {
  CDefRightBase::ShowNoStock();
  m_Finance = HisFinanceData();
}

void CDefFinance::GetFinanceUnit(int columnId, double value, CString* unit, double* divisor) {
  // The magnitude picks the unit, so a negative value scales like its positive twin. For column
  // 11151, 25000 gives 2.5 亿 and 5000 gives 5000 万; for column 11172, 250000 gives 2.5 亿 and 50000
  // gives 5000 万. Column 11180 is left out of the second range and falls to 元.
  const double magnitude = std::fabs(value);
  if (InRange(columnId, 11151, 11159)) {
    *divisor = magnitude >= 10000 ? 10000 : 1;
    *unit = magnitude >= 10000 ? "亿" : "万";
  } else if (InRange(columnId, 11172, 11179) || InRange(columnId, 11181, 11193)) {
    *divisor = magnitude >= 100000 ? 100000 : 10;
    *unit = magnitude >= 100000 ? "亿" : "万";
  } else if (columnId == 11198 || columnId == 11199) {
    *divisor = 1;
    *unit = "％";
  } else {
    *divisor = 1;
    *unit = "元";
  }
}

CString CDefFinance::FormatFinanceValue(int columnId, double value) {
  if (value == 0) return CString();
  CString unit;
  double divisor = 1;
  GetFinanceUnit(columnId, value, &unit, &divisor);
  const double quotient = value / divisor;
  CString text;
  text.Format("%16.5f", quotient);
  text.TrimLeft(' ');
  // The trim stops at the point: "2.50000" becomes "2.5" and "100.00000" becomes "100.", whose
  // point is cut below. A tiny positive value that prints as "0.00000" becomes "0." and is
  // blanked.
  text.TrimRight('0');
  if (text == "0.") {
    text.Empty();
  } else if (text.Right(1) == ".") {
    text = text.Left(text.GetLength() - 1);
  } else if (std::fabs(quotient) * 100 > 1) {
    // Decimals are cut, not rounded: 12.34567 shows as 12.34, and 12.00345 as 12. Quotients of
    // 0.01 or less skip this and keep up to five decimals, as in 0.00512.
    const int point = text.Find('.');
    if (point >= 0 && text.GetLength() > point + 3) text = text.Left(point + 3);
    if (text.Right(3) == ".00") text = text.Left(text.GetLength() - 3);
  }
  if (value < 0) text = " " + text;
  if (!text.IsEmpty()) text += unit;
  return text;
}

int CDefFinance::AddFinanceRow(CGridFinance* grid, int columnId, int* row) {
  if (!grid || !row || *row < 0) return -1;
  CString label = GetColTitle(columnId);
  if (label.IsEmpty()) return -1;
  if (columnId == 11151) label = "总股本";
  else if (columnId == 11172) label = "总资产";
  else if (columnId == 11180) label = "每股公积金";
  double value = m_Finance.GetItem(columnId);
  // 0x7FFFFFFF marks a missing value; comparing whole parts ignores any fraction. Turned into 0,
  // it is formatted as blank.
  if (static_cast<long long>(value) == static_cast<long long>(kDefInvalid)) value = 0;
  grid->WriteRow(*row, label, FormatFinanceValue(columnId, value));
  return ++*row;
}
