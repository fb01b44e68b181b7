/*
 * Drives an analysis report, a table whose stocks and calculated columns come from a calculation
 * run elsewhere. A start code reaches OnCompileData, which answers with the address of the request
 * filled by HandOutRequest; the column range, the progress records and the end code then return
 * through the same method. m_running is set at the hand-out and cleared at the end code, and
 * progress outside that span is dropped. m_rows holds the order of the stocks and m_rowData their
 * cells, and ShowRows brings both into the grid. When stock records are rebuilt, NoteListedStocks
 * must run before RefindListedStocks, because both containers hold pointers to those records.
 */
#include "quotation/reports/ReportAnalysisGrid.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "platform/winstr.h"

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/ColProperty.h"
#include "quotation/grid/ValueFormat.h"
#include "quotation/indicators/FormulaEvaluator.h"
#include "quotation/reports/RangeDialog.h"
#include "quotation/reports/TableBaseWndReportAnalysis.h"
#include "quotation/shell/FrameCommands.h"
#include "quotation/shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CGridReportAnalysisBase, CGridTableReport)

namespace {
constexpr int kAnalysisNothingListed = 3;
constexpr UINT kIndicatorRanking = 29881, kStrengthReport = 29908, kPhaseSort = 29928;
constexpr int32_t kRankingKind = 134, kStrengthKind = 135;
constexpr UINT kFirstInterval = 29924, kLastInterval = 29927;
constexpr WPARAM kSaveBlockCode = 2, kRestartCode = 12;
constexpr UINT kDateCommand = 10222, kAddIndicator = 10224, kReplaceIndicator = 10228;
constexpr int kNameColumn = 10047, kCodeColumn = 10058, kNumberColumn = 10073, kMineColumn = 10075, kTimeColumn = 11000;
constexpr UINT kTimeField = 10223, kIndicatorField = 10225, kRangeField = 10221;
// These are the sizes at which a number changes its unit and also the divisors that scale it.
// SetNumber, ApplyStockResult and GetNumber must use the same ones, or a cell would be read back
// at the wrong scale when sorting.
constexpr double kHundredMillion = 1e8, kTenThousand = 1e4, kThousand = 1000;
// How far below a whole hundredth a value's binary form may fall.
constexpr double kCutTolerance = 1e-6;
constexpr short kShanghai = 0x1100;
constexpr int kGoldSpot = 0x6100;
// A bit of the quote table's own that a calculated column does not carry.
constexpr DWORD kQuoteOnlyBit = 0x400000;

// The calculation columns that show what a quote-table column shows.
struct QuoteColumnOfTitle {
  const char* title;
  int id;
};
// The titles must stay equal to those BuildCalcColumns gives, or a calculated column loses the
// format and colour of its quote column and takes the defaults.
constexpr QuoteColumnOfTitle kQuoteColumns[] = {{"开盘价", ColumnId::Open}, {"收盘价", ColumnId::PrevClose},
                                                {"最低价", 10054},          {"最高价", 10053},
                                                {"成交量", 10051},          {"成交额", 10067}};
int QuoteColumnOf(const CString& title) {
  // The comparison is exact, unlike FindColumnByTitle, which trims and ignores case.
  for (const QuoteColumnOfTitle& column : kQuoteColumns)
    if (title == column.title) return column.id;
  // GetColumnFormat and GetColumnColor look this -1 up like an id and use their defaults when it
  // has no definition.
  return -1;
}

// Whether the day bars of `code` carry its open interest where the others
// carry their amount: the futures, the foreign contracts but the world
// indices, and the gold contracts but the spot ones (the chart's OPI figure
// reads it there); a sum of them is no amount.
bool BarsCarryOpenInterest(const CodeInfo& code) {
  const uint16_t market = GetMarketClass(code.type), bourse = GetMarketBourse(code.type);
  if (market == MarketClass::Futures) return true;
  if (market == MarketClass::Foreign) return bourse != Bourse::ForeignWhole;
  if (market == MarketClass::Gold) return !IsListedSpotCode(code) && bourse != Bourse::InternationalGold;
  return false;
}

// The colour of a colour item; none (the cells' own colours) for -1 or an
// unknown item.
COLORREF* ColourOfItem(int colour) {
  // Returns the address of the property's own colour and not a copy, so a column that keeps it
  // follows a later change of that colour, and the property has to outlive the column.
  ColorProperty* item = colour >= 0 ? GetPublicData()->FindColorProperty(colour) : nullptr;
  return item ? &item->colour : nullptr;
}

// The lookup is made at its first use, so installing one during start-up works whatever the order
// in which the program's globals are built.
ColumnFunctionLookup& Lookup() {
  static ColumnFunctionLookup lookup;
  return lookup;
}

// The previous weekday of a YYYYMMDD date: Monday and Sunday go back to
// Friday, other days one day.
int32_t PreviousWeekday(int32_t date) {
  // Zero stands for "no date" and passes through, so DefaultEndDate also gives 0 when no market
  // has a trading date.
  if (date <= 0) return 0;
  CTime day(date / 10000, date / 100 % 100, date % 100, 0, 0, 0);
  const int weekday = day.GetDayOfWeek();  // 1 Sunday
  // Monday the 18th goes back 3 days and Sunday the 17th goes back 2, both to Friday the 15th;
  // Saturday the 16th reaches it with one. Holidays are not considered.
  const int back = weekday == 2 ? 3 : weekday == 1 ? 2 : 1;
  const CTime previous = day - CTimeSpan(back, 0, 0, 0);
  return previous.GetYear() * 10000 + previous.GetMonth() * 100 + previous.GetDay();
}
}  // namespace

// The lookup is tested at each search, so installing an empty one brings the built-in functions
// back. Columns that are already built keep the function they were given.
void InstallColumnFunctionLookup(ColumnFunctionLookup lookup) { Lookup() = std::move(lookup); }

// The name is put in capitals before the search, so an installed lookup has to know its functions
// by upper-case names.
indicators::ColumnFunction FindFormulaFunction(const CString& name) {
  CString upper = name;
  upper.MakeUpper();
  // the engine's own through the calculation service, unless another is
  // installed
  return Lookup() ? Lookup()(upper) : indicators::BuiltInColumnFunction(upper);
}

// ---- cells

void QelDataItem::SetNumber(double number) {
  kind = 0;
  value.Empty();
  unit.Empty();
  // A missing value leaves a number cell with no text: it shows blank, but GetNumber reads it as
  // 0, so it sorts among the zeros.
  if (number == kNoValue) return;
  const double size = fabs(number);
  // The unit is chosen by the absolute value, so -25000 becomes -2.50 with the unit 万.
  if (size >= kHundredMillion) {
    value.Format("%.2f", number / kHundredMillion);
    unit = "亿";
  } else if (size >= kTenThousand) {
    value.Format("%.2f", number / kTenThousand);
    unit = "万";
  } else if (size >= kThousand) {
    value.Format("%.2f", number / kThousand);
    unit = "千";
  } else {
    value.Format("%.2f", number);
  }
}

// A kind other than 0 makes GetNumber answer 0 whatever the text says; kind 0 lets a text
// formatted elsewhere be read back as a number.
void QelDataItem::SetText(int itemKind, const CString& valueText, const CString& unitText) {
  kind = itemKind;
  value = valueText;
  unit = unitText;
}

// The number is rebuilt from the shown text, so it has just the digits the user sees: 123456789 is
// kept as 1.23 亿 and reads back as 123000000. Two values that show the same therefore tie in a
// sort.
double QelDataItem::GetNumber() const {
  if (kind != 0) return 0;
  const double number = atof(value);
  if (unit.IsEmpty()) return number;
  if (unit == "亿") return number * kHundredMillion;
  if (unit == "万") return number * kTenThousand;
  if (unit == "千") return number * kThousand;
  return 0;
}

// ---- the report

UINT CGridReportAnalysisBase::ReportCommand() const {
  switch (GetStock().kind) {
    case kRankingKind:
      return kIndicatorRanking;
    case kStrengthKind:
      return kStrengthReport;
    default: {
      // For a stock kind without a command of its own, a variant from 29924 to 29927 is itself the
      // start command; another variant gives 29928.
      const UINT variant = static_cast<UINT>(static_cast<uint16_t>(m_variant));
      return variant >= kFirstInterval && variant <= kLastInterval ? variant : kPhaseSort;
    }
  }
}

CString CGridReportAnalysisBase::GetDescription() const {
  CString text;
  for (const auto& area : m_range) {
    if (!area) continue;
    if (!text.IsEmpty()) text += ",";
    text += area->name;
  }
  return text;
}

int32_t CGridReportAnalysisBase::DefaultEndDate() {
  CQVBourseInfo* shanghai = GetBourseInfoOfType(kShanghai);
  if (shanghai && shanghai->date > 0) return PreviousWeekday(shanghai->date);
  // a program without the Shanghai market: the trading day before that of
  // the gold spot market, else of the first market with a trading date
  int32_t date = 0;
  // The loop cannot stop at the first date it finds, because a gold spot market further down the
  // list takes precedence. The first date is remembered in case there is none.
  for (CQVBourseInfo* bourse : AllBourseInfo()) {
    if (!bourse || bourse->date <= 0) continue;
    if ((bourse->marketType & 0xFF00) == kGoldSpot) return PreviousWeekday(bourse->date);
    if (!date) date = bourse->date;
  }
  return PreviousWeekday(date);
}

void CGridReportAnalysisBase::SetDefaultRange(short type) {
  // While no market has a trading date the present range stays as it is.
  if (DefaultEndDate() <= 0) return;
  auto area = std::make_unique<StockArea>();
  area->kind = type;
  // The name is looked up by the market part of the type (its high byte) and its kind; the kind's
  // own record serves as fallback when that gives nothing.
  area->name = GetPublicData()->GetKindName(static_cast<short>(type & 0xFF00), GetCodeKind(type), 0);
  if (area->name.IsEmpty())
    if (KindRecord* kind = GetKindInfo(type)) {
      area->name = FixedText(kind->name, sizeof kind->name);
      area->name.Trim();
    }
  m_range.clear();
  m_range.push_back(std::move(area));
}

void CGridReportAnalysisBase::SetBarText(UINT id, const CString& text) {
  // The text is dropped when the parent is another kind of window or its page has no info bar, so
  // callers need not check for one.
  auto* window = dynamic_cast<CTableBaseWndReportAnalysis*>(GetParent());
  AnalysisPageSite* site = window ? window->PageSite() : nullptr;
  if (site && site->HasInfoBar()) site->SetInfoField(id, text);
}

void CGridReportAnalysisBase::ShowAreas() { SetBarText(kRangeField, GetDescription()); }

void CGridReportAnalysisBase::ShowTimeText() {
  if (m_request.rangeEnd <= 0) return;
  const CTime end = PackedDateToTime(static_cast<DWORD>(m_request.rangeEnd), 0);
  // A date that converts to time 0 leaves the field with its earlier text.
  if (end.GetTime() == 0) return;
  CString text = "时间：";
  const int32_t begin = m_request.rangeStart;
  // A start below 1 means the range has no start, and then only the end date is shown after the
  // label.
  if (begin >= 1) text.Format("时间：从%d年%d月%d日 到 ", begin / 10000, begin / 100 % 100, begin % 100);
  const int32_t date = m_request.rangeEnd;
  CString shown;
  // The result goes into a second string because text is an argument here; formatting into text
  // itself would overwrite the buffer being read.
  shown.Format("%s%04d年%02d月%02d日", text.GetString(), date / 10000, date / 100 % 100, date % 100);
  SetBarText(kTimeField, shown);
}

void CGridReportAnalysisBase::ShowIndicatorText() { SetBarText(kIndicatorField, CString()); }

// ---- columns

void CGridReportAnalysisBase::AddCalcColumn(const CString& title, const char* function,
                                            const std::vector<double>& arguments) {
  // The column has no id yet. While the id is negative, ApplyCalcColumns skips the column and
  // FindColumnByTitle answers -1 for it.
  auto column = std::make_unique<indicators::FormulaColumnItem>();
  column->id = -1;
  column->name = title;
  column->arguments = arguments;
  column->function = FindFormulaFunction(function);
  m_calcColumns.push_back(std::move(column));
}

// m_columns keeps plain pointers to these items from the last HandOutRequest, so the list must not
// be cleared while a run still reads them; the next hand-out collects the pointers anew.
void CGridReportAnalysisBase::ClearCalcColumns() { m_calcColumns.clear(); }

// The titles are also keys: kQuoteColumns finds the format by them, MarkPriceColumns finds the
// four prices and ApplyStockResult the amount. A changed title has to be changed in those places
// too.
void CGridReportAnalysisBase::BuildCalcColumns() {
  AddCalcColumn("开盘价", "OPEN", {});
  AddCalcColumn("收盘价", "CLOSE", {});
  AddCalcColumn("最低价", "LOW", {});
  AddCalcColumn("最高价", "HIGH", {});
  AddCalcColumn("成交量", "VOL", {});
  AddCalcColumn("成交额", "AMOUNT", {});
}

int CGridReportAnalysisBase::FindColumnByTitle(const CString& title) {
  CString wanted = title;
  wanted.Trim();
  // The grid's columns are searched first, then the calculated ones that may not be in the grid
  // yet. Blanks at the ends and letter case do not count.
  for (INT_PTR i = 0; i < m_ayColumnItem.GetSize(); ++i) {
    ColumnItem* item = m_ayColumnItem[i];
    if (!item) continue;
    CString shown = item->GetTitle();
    shown.Trim();
    if (shown.CompareNoCase(wanted) == 0) return item->columnId;
  }
  for (const auto& column : m_calcColumns) {
    CString shown = column->name;
    shown.Trim();
    if (shown.CompareNoCase(wanted) == 0) return column->id;
  }
  return -1;
}

// Answers 1 for a price, 2 for a chosen indicator's column and 0 for a plain number;
// ApplyStockResult formats the cell by it. The marks of MarkPriceColumns win over the search by
// title.
int CGridReportAnalysisBase::GetColumnKind(int columnId) {
  auto found = m_columnKinds.find(columnId);
  if (found != m_columnKinds.end()) return found->second;
  ColumnItem* item = GetColumnById(columnId);
  if (!item) return 0;
  const CString title = item->GetTitle();
  // The indicator's name may be just a part of the title. An empty name has to be left out, since
  // it would be found in every title.
  for (const auto& indicator : m_indicators)
    if (indicator && !indicator->m_strName.IsEmpty() && title.Find(indicator->m_strName) >= 0) return 2;
  return 0;
}

void CGridReportAnalysisBase::MarkPriceColumns() {
  // The marks are rebuilt from the titles each time, because the ids they are kept under come with
  // the run's columns and may differ from those of the run before.
  m_columnKinds.clear();
  for (const char* title : {"开盘价", "收盘价", "最低价", "最高价"}) {
    const int id = FindColumnByTitle(title);
    if (id >= 0) m_columnKinds[id] = 1;
  }
}

bool CGridReportAnalysisBase::QuoteColumnFormat(int id, DWORD* format) {
  const ColProperty* definition = GetColProperty(id);
  if (!definition) return false;
  // a definition no table has shown yet leaves its bits to the grid's
  // default of the id, as a quote table's column takes them
  *format = definition->attributes == static_cast<DWORD>(-1) ? GetDefaultAttributes(id) : definition->attributes;
  return true;
}

// Without a definition the caller's value is not touched, so what the caller put there beforehand,
// -1 in GetColumnColor, remains as the default.
bool CGridReportAnalysisBase::QuoteColumnColor(int id, int* colour) {
  const ColProperty* definition = GetColProperty(id);
  if (!definition) return false;
  *colour = definition->colourIndex;
  return true;
}

DWORD CGridReportAnalysisBase::DefaultFormatWith(DWORD bits) { return kDefaultColumnMask | bits; }

DWORD CGridReportAnalysisBase::GetColumnFormat(const CString& title) {
  DWORD format = 0;
  // The added bit makes SortByColumnId compare absolute values. The price cells carry a sign from
  // the comparison with the previous close, and sorting by the signed number would mix that sign
  // into the order.
  if (QuoteColumnFormat(QuoteColumnOf(title), &format)) return format | ColumnAttr::SortAbsolute;
  return DefaultFormatWith(ColumnAttr::TypeNumber | ColumnAttr::TypeFloat | ColumnAttr::StyleAuto);
}

int CGridReportAnalysisBase::GetColumnColor(const CString& title) {
  int colour = -1;
  return QuoteColumnColor(QuoteColumnOf(title), &colour) ? colour : -1;
}

// Without a holder the report's own columns are laid out instead, as far as they have ids.
void CGridReportAnalysisBase::ApplyCalcColumns(const indicators::FormulaIndicatorSortResult* holder) {
  std::vector<std::pair<int, CString>> columns;
  if (holder) {
    for (const auto& column : holder->Columns())
      if (column) columns.emplace_back(column->id, column->name);
  } else {
    for (const auto& column : m_calcColumns) columns.emplace_back(column->id, column->name);
  }
  for (const auto& [id, title] : columns) {
    if (id < 0 || title.IsEmpty()) continue;
    const DWORD format = GetColumnFormat(title) & ~kQuoteOnlyBit;
    const int colour = GetColumnColor(title);
    if (ColProperty* definition = GetColProperty(id)) {
      definition->title = title;
      definition->attributes = format;
      definition->colourIndex = colour;
      // The width counts bytes, with one to spare: 成交额 is six bytes in GBK and gets 7. The cap of
      // 127 is the largest value a signed char can hold.
      definition->width = static_cast<signed char>(std::min(title.GetLength() + 1, 127));
    }
    // A column left from an earlier run is used again and not added twice; its title, format and
    // colour are then written over.
    if (!GetColumnById(id)) AddColumn(id);
    if (ColumnItem* item = GetColumnById(id)) {
      item->text = title;
      if (item->maskRef) *item->maskRef = format;
      item->textColorRef = ColourOfItem(colour);
    }
    // The order in which ids first arrive is kept, and the last one is the column
    // SortAfterCalculation sorts by.
    if (std::find(m_registered.begin(), m_registered.end(), id) == m_registered.end()) m_registered.push_back(id);
  }
  // The marks are found by title, so this has to come after the columns have been added and named.
  if (holder) MarkPriceColumns();
  GridTableInit setup;
  // At least one row is laid out, as the columns arrive before the run has listed a stock.
  setup.rows = m_nRowCount > 0 ? m_nRowCount : 1;
  InitTable(setup);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- rows and cells

const QelOneRowData* CGridReportAnalysisBase::GetRowData(const StockUserInfo* stock) const {
  // Looks up without adding an entry. The progress code takes a missing entry as the sign of a new
  // stock, so an entry made here would keep that stock out of m_rows.
  auto found = m_rowData.find(stock);
  return found == m_rowData.end() ? nullptr : &found->second;
}

void CGridReportAnalysisBase::ApplyStockResult(const indicators::CalcResultBlock* result, StockUserInfo* stock) {
  if (!result || !stock || !result->holders) return;
  QelOneRowData& row = m_rowData[stock];
  // The floor of 1 keeps a price unit of zero or less from wiping out the amount or turning its
  // sign.
  const long priceUnit = std::max(1, GetPriceUnit(&stock->codeInfo));
  // no amount for the contracts whose bars hold their open interest there
  const int amountColumn = FindColumnByTitle("成交额");
  const bool noAmount = BarsCarryOpenInterest(stock->codeInfo);
  for (const indicators::FormulaIndicatorSortResult* holder : *result->holders) {
    if (!holder) continue;
    for (const auto& column : holder->Columns()) {
      if (!column) continue;
      const int id = column->id;
      // A text result goes before a number for the same column. Its cell has kind 1, so it counts
      // as 0 in a numeric sort.
      if (const CString* text = holder->FindText(id)) {
        row.items[id].SetText(1, *text, CString());
        continue;
      }
      // A value that is absent, kNoValue or 2147483647 makes no cell, and a cell the stock already
      // has for this column stays.
      const indicators::QelDrawData* data = holder->FindValue(id);
      if (!data || data->value.m_dValue == kNoValue || data->value.m_dValue == static_cast<double>(0x7FFFFFFF))
        continue;
      if (id == amountColumn && noAmount) continue;
      double number = data->value.m_dValue;
      // The price unit is applied before the size is tested, so the amount gets the unit that fits
      // the final number.
      if (id == amountColumn) number *= priceUnit;
      QelDataItem& item = row.items[id];
      const int kind = GetColumnKind(id);
      if (kind != 1 && kind != 2) {
        item.SetNumber(number);
        continue;
      }
      // the value scaled by its size and signed against the reference on
      // the scale of the value times 100 (the previous close is kept in
      // thousandths)
      const double size = fabs(number);
      double scaled = number;
      long reference = 0;
      CString unit;
      // Value and reference must be on one scale. A price of 12.34 against a close of 12.00
      // compares 1234 with 12000 / 10 = 1200; at 5200 against 5100 the value becomes 5.20 千, and
      // 520 is compared with 5100000 / 10000 = 510.
      const long close = stock->prevClose;
      if (size >= kHundredMillion) {
        scaled = number / kHundredMillion;
        unit = "亿";
        reference = close / 1000000000L;
      } else if (size >= kTenThousand) {
        scaled = number / kTenThousand;
        unit = "万";
        reference = close / 100000L;
      } else if (size >= kThousand) {
        scaled = number / kThousand;
        unit = "千";
        reference = close / 10000L;
      } else {
        reference = close / 10;
      }
      // An indicator's value is no price, so it is compared with zero and not with the previous
      // close.
      if (kind == 2) reference = 0;
      char text[64] = {};
      // cut to the hundredth toward zero, past the binary form's error: a
      // stored 598.80 that reaches here as 598.7999... still shows 598.80
      const double hundredths = scaled * 100;
      // The cast drops the rest, so 12.349 shows as 12.34 where SetNumber's format would give
      // 12.35. The tolerance takes the sign of the value, which keeps negative numbers cut toward
      // zero as well.
      FormatSignedValue(static_cast<long>(hundredths + (hundredths < 0 ? -kCutTolerance : kCutTolerance)), reference,
                        100, 2, text, 0);
      // The text is ready-made, yet the cell gets kind 0, so that GetNumber can turn text and unit
      // back into a number for sorting.
      item.SetText(0, text, unit);
    }
  }
}

double CGridReportAnalysisBase::GetNumericValue(const QelOneRowData* row, int columnId) const {
  if (!row) return 0;
  auto found = row->items.find(columnId);
  if (found == row->items.end()) return 0;
  // A number read from a time would stop at the first colon; without the colons 09:35 becomes 935
  // and times sort in their order.
  if (columnId == kTimeColumn) {
    CString text = found->second.value;
    text.Remove(':');
    return atof(text);
  }
  return found->second.GetNumber();
}

CString CGridReportAnalysisBase::GetItemText(const QelOneRowData* row, int columnId) const {
  if (!row) return CString();
  auto found = row->items.find(columnId);
  return found == row->items.end() ? CString() : found->second.GetText();
}

void CGridReportAnalysisBase::FillRowTexts() {
  if (!GetSafeHwnd()) return;
  // Each grid row is matched to its cells through its stock and not by its position, so this has
  // to run again whenever the rows are reordered. Cells whose column is not in the grid are passed
  // over.
  for (int r = GetFixedRowCount(); r < GetRowCount(); ++r) {
    const QelOneRowData* row = GetRowData(GetRowStock(r));
    if (!row) continue;
    for (const auto& [id, item] : row->items) {
      const int col = FindColumnIndex(id);
      if (col >= 0) SetItemText(r, col, item.GetText());
    }
  }
  // The widths are measured from the texts, so they are fitted after the texts are set.
  FitCalculatedColumns();
}

void CGridReportAnalysisBase::FitCalculatedColumns() {
  if (!GetSafeHwnd() || m_registered.empty()) return;
  CDC* dc = GetGridDC();
  if (!dc) return;
  bool widened = false;
  for (int id : m_registered) {
    const int col = FindColumnIndex(id);
    // This also passes over an id that is not in the grid, whose index is below zero.
    if (col < GetFixedColumnCount() || col >= GetColumnCount()) continue;
    int needed = 0;
    for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
      needed = std::max<int>(needed, GetCellExtent(r, col, dc).cx);
    // Columns are widened here and not narrowed, so a width that is already large enough stays.
    if (needed <= GetColumnWidth(col)) continue;
    // the definition keeps the width, so that laying the columns out again
    // keeps it too; the next run starts from the title's width again
    SetColumnWidthChars(col, needed);
    ResetColumnWidth(col);
    widened = true;
  }
  ReleaseDC(dc);
  if (!widened) return;
  UpdateScrollBars();
  Invalidate(FALSE);
}

void CGridReportAnalysisBase::FillPageRows(const PAGEINFO& page) {
  // The base class fills the page first, and the calculated cells are then written into the rows
  // it has set up.
  CGridTableReport::FillPageRows(page);
  FillRowTexts();
}

void CGridReportAnalysisBase::SortByColumnId(int columnId) {
  // The columns 10073 and 10075 give no order, and without results there is nothing to sort.
  if (m_rowData.empty() || columnId == kNumberColumn || columnId == kMineColumn) return;
  std::vector<StockUserInfo*> rows;
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) rows.push_back(m_rows[i]);
  const bool ascending = m_ascending;
  if (columnId == kNameColumn || columnId == kCodeColumn) {
    SortRowsByText(columnId,
                   [&](StockUserInfo* stock) { return columnId == kNameColumn ? stock->GetName() : stock->GetCode(); });
    return;
  } else {
    // a column whose format sorts by the absolute value (the prices, the
    // volume and the amount)
    const ColumnItem* column = GetColumnById(columnId);
    const bool absolute = column && (column->Attributes() & ColumnAttr::SortAbsolute);
    auto value = [&](StockUserInfo* stock) {
      // A stock without a result or without this cell counts as 0.
      const double number = GetNumericValue(GetRowData(stock), columnId);
      return absolute ? fabs(number) : number;
    };
    // Both directions compare strictly, so equal values count as equal and the stable sort leaves
    // them in their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [&](StockUserInfo* a, StockUserInfo* b) {
      const double left = value(a), right = value(b);
      return ascending ? left < right : left > right;
    });
  }
  m_rows.RemoveAll();
  for (StockUserInfo* stock : rows) m_rows.Add(stock);
  m_sortColumnId = columnId;
  ShowRows();
}

void CGridReportAnalysisBase::SortRowsByText(int columnId, const std::function<CString(StockUserInfo*)>& text) {
  // The texts are fetched once per stock, before the sort, and not again at every comparison.
  std::vector<std::pair<CString, StockUserInfo*>> rows;
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) rows.emplace_back(text(m_rows[i]), m_rows[i]);
  const bool ascending = m_ascending;
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    return ascending ? a.first.Compare(b.first) < 0 : a.first.Compare(b.first) > 0;
  });
  m_rows.RemoveAll();
  for (const auto& row : rows) m_rows.Add(row.second);
  m_sortColumnId = columnId;
  ShowRows();
}

void CGridReportAnalysisBase::OnFixedRowClick(const CCellID& cell, int direction) {
  if (cell.col < 0 || cell.col >= GetColumnCount()) return;
  ColumnItem* item = GetColumnItem(cell.col);
  if (!item || item->columnId == kNumberColumn || item->columnId == kMineColumn) return;
  const int id = item->columnId;
  // A direction of 0 asks for descending and 1 for ascending. With another value, a click on the
  // column already sorted turns the order round, and a new column starts ascending.
  if (direction == 0 || direction == 1) m_ascending = direction == 1;
  else if (id == m_sortColumnId) m_ascending = !m_ascending;
  else m_ascending = true;
  BeginWaitCursor();
  SortByColumnId(id);
  Refresh();
  EndWaitCursor();
}

void CGridReportAnalysisBase::SortAfterCalculation() {
  // The largest values come first. The flag stays down afterwards, so the first plain click on the
  // same column turns it to ascending.
  m_ascending = false;
  if (!m_registered.empty()) SortByColumnId(m_registered.back());
}

// ---- settings

int CGridReportAnalysisBase::CheckCanChangeSettings(UINT) {
  // Answers 1 when a change is allowed and -1 after telling the user that a run is under way;
  // callers test the sign.
  if (!m_running) return 1;
  ::MessageBox(GetSafeHwnd(), "对不起，只有在停止当前运行的计算才可更改设置！", "报表分析提示", MB_ICONEXCLAMATION);
  return -1;
}

bool CGridReportAnalysisBase::AddIndicator(const SingleSelCondition& formula) {
  // Names are compared without letter case, and the kind does not count: the same name with
  // another kind is also refused.
  for (const auto& chosen : m_indicators)
    if (chosen && chosen->m_strName.CompareNoCase(formula.m_strName) == 0) return false;
  // The list owns its own copy with just the name and the kind, so the caller's record may go away
  // afterwards.
  auto copy = std::make_unique<SingleSelCondition>();
  copy->m_strName = formula.m_strName;
  copy->m_nKind = formula.m_nKind;
  m_indicators.push_back(std::move(copy));
  return true;
}

bool CGridReportAnalysisBase::CanClose() {
  if (!m_running) return true;
  CWnd* main = AfxGetMainWnd();
  CMDIChildWnd* frame = qshell::GetActiveChildFrame();
  // With neither a main window nor a child frame there is nobody to send the cancel request to,
  // and closing is allowed.
  if (!main && !frame) return true;
  // the channel stops the run by cancelling its progress dialog
  CCompileDataService* service = GetCompileDataService();
  // The active child frame is preferred as the sender. Without a service, or when it answers 0,
  // the run goes on and the window stays open.
  return service && service->OnCompileData(frame ? static_cast<CWnd*>(frame) : main, compiledata::CancelReport, 0) != 0;
}

BOOL CGridReportAnalysisBase::DestroyWindow() {
  if (!CanClose()) return FALSE;
  return CGridTableReport::DestroyWindow();
}

// This passes over CanClose, so the caller has to know that no run still reads the request, which
// lives in this object.
BOOL CGridReportAnalysisBase::ForceDestroy() { return CGridTableReport::DestroyWindow(); }

// ---- commands

void CGridReportAnalysisBase::RestartCalculation() {
  // During a run the rows stay, as progress records still add to them. HandOutRequest empties them
  // anyway before the next run.
  if (!m_running) {
    m_rows.RemoveAll();
    m_rowData.clear();
    ShowRows();
  }
  // the page frame takes the start code to the channel, as a child frame
  if (CFrameWnd* page = GetParentFrame())
    page->PostMessage(RegisteredMessage(MessageId::CompileData), ReportCommand(), 0);
}

void CGridReportAnalysisBase::TraceRows() {
  // Nothing is printed unless the environment variable is set.
  if (!getenv("QUOTATION_TRACE")) return;
  std::string codes;
  for (INT_PTR i = 0; i < m_rows.GetSize(); i++)
    if (m_rows[i]) {
      codes += std::string(codes.empty() ? "" : " ") + m_rows[i]->GetCode().GetString();
      if (const QelOneRowData* row = GetRowData(m_rows[i]))
        if (!m_registered.empty()) codes += "=" + std::string(GetItemText(row, m_registered.back()).GetString());
    }
  printf("Quotation: the report \"%s\" over \"%s\" ended with %d rows: %s\n",
         platform::GbkToUtf8(static_cast<const char*>(GetTitle())).c_str(),
         platform::GbkToUtf8(static_cast<const char*>(GetDescription())).c_str(), static_cast<int>(m_rows.GetSize()),
         platform::GbkToUtf8(codes).c_str());
  // the calculated columns as the grid shows them: format, colour item and
  // the colour its cells take, and the first row's cell
  std::string columns;
  const int first = GetFixedRowCount();
  for (int id : m_registered) {
    ColumnItem* item = GetColumnById(id);
    if (!item) continue;
    const int col = FindColumnIndex(id);
    const ColProperty* definition = item->GetProperty();
    char look[96];
    char colour[16] = "none";
    // The number is the raw COLORREF with blue in the high byte, so pure red prints as 0000FF.
    if (item->textColorRef) snprintf(colour, sizeof colour, "%06lX", static_cast<unsigned long>(*item->textColorRef));
    snprintf(look, sizeof look, " format 0x%lX colour %d (%s) \"", static_cast<unsigned long>(item->Attributes()),
             definition ? definition->colourIndex : -1, colour);
    // The cast picks the grid's own GetItemText by row and column; this class has one of the same
    // name that takes a row's data and a column id.
    const CString cell =
        col >= 0 && first < GetRowCount() ? static_cast<CQVGridCtrl*>(this)->GetItemText(first, col) : CString();
    columns += std::string(columns.empty() ? "" : "; ") + item->GetTitle().GetString() + look + cell.GetString() + "\"";
  }
  printf("Quotation: the report's columns: %s\n", platform::GbkToUtf8(columns).c_str());
  // every row the page shows: its instrument's code and its calculated
  // cells as drawn
  std::string shownRows;
  for (int r = first; r < GetRowCount(); ++r) {
    const StockUserInfo* stock = GetRowStock(r);
    if (!stock) continue;
    std::string row = stock->GetCode().GetString();
    for (int id : m_registered) {
      const int col = FindColumnIndex(id);
      ColumnItem* item = GetColumnById(id);
      if (col < 0 || !item) continue;
      row += std::string(" ") + item->GetTitle().GetString() + "=" +
             static_cast<CQVGridCtrl*>(this)->GetItemText(r, col).GetString();
    }
    shownRows += (shownRows.empty() ? "" : "; ") + row;
  }
  printf("Quotation: the report's rows: %s\n", platform::GbkToUtf8(shownRows).c_str());
  // each calculated column's width beside its widest cell text as drawn
  // (one pixel inside each side), in pixels
  std::string widths;
  if (CDC* dc = GetSafeHwnd() ? GetGridDC() : nullptr) {
    for (int id : m_registered) {
      const int col = FindColumnIndex(id);
      if (col < 0) continue;
      int widest = 0;
      for (int r = first; r < GetRowCount(); ++r) {
        CFont* old = dc->SelectObject(GetCellFont(r, col));
        widest = std::max<int>(widest, dc->GetTextExtent(static_cast<CQVGridCtrl*>(this)->GetItemText(r, col)).cx + 2);
        // The old font is put back before the device context is released, as a font must not stay
        // selected in it.
        dc->SelectObject(old);
      }
      char shown[32];
      snprintf(shown, sizeof shown, " %d/%d", widest, GetColumnWidth(col));
      widths += std::string(widths.empty() ? "" : "; ") + GetColumnItem(col)->GetTitle().GetString() + shown;
    }
    ReleaseDC(dc);
  }
  printf("Quotation: the report's widest cells and column widths: %s\n", platform::GbkToUtf8(widths).c_str());
  fflush(stdout);
}

void CGridReportAnalysisBase::OnRangeCommand() {
  if (CheckCanChangeSettings(RangeCommand) < 0) return;
  CDlgIncluedStock dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // By the time the dialog closes with OK it has already handed over the new areas through
  // NewRangeCode, so showing them and restarting is enough.
  ShowAreas();
  RestartCalculation();
}

namespace {
ReportDateEditor& InstalledDateEditor() {
  static ReportDateEditor editor;
  return editor;
}
}  // namespace

void SetReportDateEditor(ReportDateEditor editor) { InstalledDateEditor() = std::move(editor); }

void CGridReportAnalysisBase::OnDateCommand() {
  if (!InstalledDateEditor()) return;
  // The dates and the flag are edited in copies, so a cancelled dialog leaves the request
  // unchanged. The range is passed as the member itself.
  int32_t begin = m_request.rangeStart, end = m_request.rangeEnd;
  // only the exact ex-rights bit is the dialog's: the others are the run's
  uint16_t flags = m_request.flags & indicators::CalcFlag::HistoryOption;
  if (!InstalledDateEditor()(this, begin, end, flags, m_range)) return;
  SetDates(begin, end);
  // Just the one bit is taken from the editor and the others stay; HandOutRequest carries it on to
  // the new run.
  m_request.flags = static_cast<uint16_t>((m_request.flags & ~indicators::CalcFlag::HistoryOption) |
                                          (flags & indicators::CalcFlag::HistoryOption));
  ShowTimeText();
  ShowAreas();
  RestartCalculation();
}

int CGridReportAnalysisBase::OpenReport(const DisplayRequest* record, int) {
  if (!record) return 0;
  SetStock(*record);
  // The columns are built once, and opening another record in the same window keeps them, as it
  // keeps the fixed columns below.
  if (m_calcColumns.empty()) BuildCalcColumns();
  if (m_ayColumnItem.GetSize() == 0) {
    // the fixed columns every report starts with: 序, 信息地雷, 代码, 名称
    for (int id : {kNumberColumn, kMineColumn, kCodeColumn, kNameColumn}) AddColumn(id);
    GridTableInit setup;
    InitTable(setup);
  }
  // An end date that is already set, for example by the date command, is kept.
  if (m_request.rangeEnd == 0) m_request.rangeEnd = DefaultEndDate();
  ShowRows();
  return kAnalysisNothingListed;
}

void CGridReportAnalysisBase::ShowRows() {
  // The order matters: the grid's rows get their stocks first, then the table is laid out, and
  // last the cells are filled, since FillRowTexts asks each row for its stock.
  if (m_rows.IsEmpty()) TruncateRowStocks();
  else SetRowStocks(m_rows);
  GridTableInit fill;
  fill.options = TableInit::RowList;
  InitTable(fill);
  if (GetPendingRows() > 0) SetDataRows(GetPendingRows(), 0);
  FillRowTexts();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

LRESULT CGridReportAnalysisBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message number is registered while the program runs, so it is compared here and cannot be
  // a case label.
  if (message == RegisteredMessage(MessageId::CompileData)) return OnCompileData(wParam, lParam);
  if (message == BarCommandMessage) {
    m_barCommands.push_back(static_cast<UINT>(wParam));
    if (wParam == RangeCommand) OnRangeCommand();
    else if (wParam == kDateCommand && CheckCanChangeSettings(kDateCommand) > 0) OnDateCommand();
    else if (qshell::IsAnalysisSettingsCommand(static_cast<UINT>(wParam)))
      CheckCanChangeSettings(static_cast<UINT>(wParam));
    else OnBarCommand(static_cast<UINT>(wParam));
    return 1;
  }
  return CGridTableReport::WindowProc(message, wParam, lParam);
}

LRESULT CGridReportAnalysisBase::HandOutRequest(uint16_t flags, bool withIndicators) {
  // The dates and this bit are set aside because the request is then replaced by a fresh one,
  // which keeps flags and pointers of the last run out of the next.
  const uint16_t exact = m_request.flags & indicators::CalcFlag::HistoryOption;
  const int32_t begin = m_request.rangeStart, end = m_request.rangeEnd;
  m_request = indicators::FormulaCalcRequest();
  m_request.rangeStart = begin;
  m_request.rangeEnd = end;
  m_request.range = &m_range;
  // A condition makes a run for it alone; the columns, the indicators and the flags passed in are
  // then not used.
  if (m_condition) {
    m_request.flags = indicators::CalcFlag::Single;
    m_request.single = m_condition;
  } else {
    m_request.flags = static_cast<uint16_t>(flags | exact);
    m_columns.columns.clear();
    // The request gets plain pointers while m_calcColumns and m_indicators keep the ownership, so
    // both must stay unchanged until the run ends.
    for (const auto& column : m_calcColumns) m_columns.columns.push_back(column.get());
    m_columns.sortItems.clear();
    if (withIndicators)
      for (const auto& indicator : m_indicators) m_columns.sortItems.push_back(indicator.get());
    m_request.columns = &m_columns;
  }
  m_rows.RemoveAll();
  m_rowData.clear();
  m_registered.clear();
  ShowRows();
  m_running = true;
  // The address of a member is handed out and not a copy, so this object has to live, and the
  // request stay in place, for as long as the run reads it.
  return reinterpret_cast<LRESULT>(&m_request);
}

LRESULT CGridReportAnalysisBase::OnStartCode(WPARAM, LPARAM data) {
  // Negative data starts nothing and is answered with 1 in place of the request's address.
  if (static_cast<INT_PTR>(data) < 0) return 1;
  ShowAreas();
  ShowTimeText();
  return HandOutRequest(indicators::CalcFlag::TechSort, false);
}

LRESULT CGridReportAnalysisBase::OnRangeRecord(const DisplayRequest* record) {
  if (!record) return 0;
  // These bits tell how to read the record: 0x100 is a kind of market, 0x200 and 0x300 are a block
  // given by name. With other values the range stays and the report is just calculated again.
  const uint32_t list = record->flags & 0xF00;
  if (list == 0x100) {
    m_range.clear();
    const uint16_t type = static_cast<uint16_t>(record->code.type);
    auto add = [&](uint16_t areaType) {
      auto area = std::make_unique<StockArea>();
      // The type is widened from an unsigned number, so one with its top bit set stays positive
      // and cannot be taken for the -1 of a block.
      area->kind = static_cast<int32_t>(areaType);
      if (KindRecord* kind = GetKindInfo(static_cast<short>(areaType))) area->name = FixedText(kind->name, 20).Trim();
      m_range.push_back(std::move(area));
    };
    // Bit 0x40 stands for two markets at once: 0x41 becomes the areas 0x1101 and 0x1201, which
    // share the low four bits.
    if (type & 0x40) {
      add(static_cast<uint16_t>((type & 0xF) | 0x1100));
      add(static_cast<uint16_t>((type & 0xF) | 0x1200));
    } else {
      add(type);
    }
  } else if (list == 0x200 || list == 0x300) {
    const CString name = record->GetName();
    // A block without a name is refused before the range is cleared, so the old range survives.
    if (name.IsEmpty()) return 0;
    m_range.clear();
    auto area = std::make_unique<StockArea>();
    area->name = name;
    area->kind = -1;
    m_range.push_back(std::move(area));
  }
  ShowAreas();
  RestartCalculation();
  return 1;
}

LRESULT CGridReportAnalysisBase::OnCompileData(WPARAM code, LPARAM lParam) {
  // The window's own address serves as the code for a range record, so it is tested before the
  // fixed codes.
  if (code == reinterpret_cast<WPARAM>(this)) return OnRangeRecord(reinterpret_cast<const DisplayRequest*>(lParam));
  if (compiledata::IsAnalysisReportCode(static_cast<uint32_t>(code))) {
    // a run under way keeps its request: the engine reads it
    if (m_running) return 0;
    return OnStartCode(code, lParam);
  }
  switch (code) {
    case RangeCode:
      // This is the live list and not a copy; a later change of the range changes what the caller
      // sees.
      return reinterpret_cast<LRESULT>(&m_range);
    case NewRangeCode: {
      const auto* areas = reinterpret_cast<const std::vector<std::unique_ptr<StockArea>>*>(lParam);
      if (!areas) return 0;
      // The areas are copied one by one, so the sender keeps its own list. That list must not be
      // m_range itself, which is emptied before the copying.
      m_range.clear();
      for (const auto& area : *areas)
        if (area) m_range.push_back(std::make_unique<StockArea>(*area));
      return 1;
    }
    case kSaveBlockCode: {
      const char* name = reinterpret_cast<const char*>(lParam);
      // An empty name or a report without rows writes nothing, so an existing block is not
      // overwritten with an empty one; the answer is still 1.
      if (!name || !name[0] || m_rows.IsEmpty()) return 1;
      RewriteBlockFile(name, m_rows);
      return 1;
    }
    case kRestartCode:
      RestartCalculation();
      return 1;
    case indicators::CalcReportCode::ColumnRange: {
      const auto* range = reinterpret_cast<const indicators::FormulaColumnRange*>(lParam);
      ApplyCalcColumns(range ? range->holder : nullptr);
      return 1;
    }
    case indicators::CalcReportCode::Progress: {
      const auto* progress = reinterpret_cast<const indicators::CalcProgress*>(lParam);
      if (!m_running || !progress || !progress->result || !progress->current) return 0;
      // A stock may be reported more than once. The first report adds its row and later ones just
      // update its cells, and nothing is drawn until the end code.
      if (m_rowData.find(progress->current) == m_rowData.end()) {
        m_rowData[progress->current];
        m_rows.Add(progress->current);
      }
      ApplyStockResult(progress->result, progress->current);
      return 1;
    }
    case indicators::CalcReportCode::End:
      if (!m_running) return 0;
      // SortByColumnId returns early when there are no results, so the rows are shown here first.
      // The trace comes last and therefore prints the sorted table.
      ShowRows();
      ShowIndicatorText();
      SortAfterCalculation();
      m_running = false;
      TraceRows();
      return 1;
    default:
      return 0;
  }
}

namespace {
std::string KeyOf(const StockUserInfo* stock) {
  // The bytes of the code are the key because they stay the same when the record moves to another
  // address. The length is given explicitly, so zero bytes inside do not end the key.
  return std::string(reinterpret_cast<const char*>(&stock->codeInfo), sizeof stock->codeInfo);
}
}  // namespace

void CGridReportAnalysisBase::NoteListedStocks(const ListedStocks& listed) {
  CGridTableReport::NoteListedStocks(listed);
  m_notedRows.Note(m_rows, listed);
  // the cells by code: the records they belong to are rebuilt
  m_notedCells.clear();
  for (auto& [stock, row] : m_rowData)
    if (stock) m_notedCells[KeyOf(stock)] = std::move(row);
  // The keys are addresses of records about to be replaced and must not be looked up afterwards.
  m_rowData.clear();
}

void CGridReportAnalysisBase::RefindListedStocks() {
  CGridTableReport::RefindListedStocks();
  // The rows must point to the new records before the loop, which reads each record's code to find
  // its cells.
  m_notedRows.Refind(m_rows);
  for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
    if (!m_rows[i]) continue;
    auto found = m_notedCells.find(KeyOf(m_rows[i]));
    // The cells move back under the new address. Cells of a stock that is no longer in the rows
    // are dropped by the clearing below.
    if (found != m_notedCells.end()) m_rowData[m_rows[i]] = std::move(found->second);
  }
  m_notedCells.clear();
}
