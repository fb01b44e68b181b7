/*
 * Fills a ten-row quote table for currencies and gold from a raw real-time record. InitLayout
 * defines the rows, and the fills write their texts by row number in the order of its labels, so
 * the two must change together. Both fills end in FillRows, where a flag decides which side of the
 * book counts as sell and how the amplitude is worked out.
 */
#include "quotation/panels/ForeignForm.h"

#include <stdlib.h>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"

IMPLEMENT_DYNCREATE(CDrawRForeignForm, CDrawRStockForm)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kForeignFormRows = 10;
constexpr int kForeignRowsPerBlock = 2;
constexpr int kForeignSellRow = 0, kForeignBuyRow = 1;
}  // namespace

CDrawRForeignForm::CDrawRForeignForm() : CDrawRForeignForm(RECT{}) {}

CDrawRForeignForm::CDrawRForeignForm(const RECT& rect) : CDrawRStockForm(rect, QuoteFormKind::Foreign) {
  style_ &= ~TableStyle::Borders;
  AddStyle(GetPublicData()->IsPageStyle(1) ? TableStyle::BorderTop | TableStyle::BorderBottom : TableStyle::BorderTop);
}

int CDrawRForeignForm::InitLayout(CQVView* view, int horizontal) {
  // Kept so that DefineForm can lay the table out again in the same arrangement.
  horizontal_ = static_cast<int16_t>(horizontal);
  CGridLineArray columns, rows;
  columns.Add(MakeLine("12345", LineFlag::FlexibleValue, LineAlign::Right));
  const char* labels[kForeignFormRows] = {
      "卖出", "买入", "现价", "涨跌", "涨幅", "振幅", international_ ? "昨结" : "昨收", "开盘", "最高", "最低"};
  for (int i = 0; i < kForeignFormRows; ++i) {
    GridLineInfo row = MakeLine(labels[i], LineFlag::PlainValue, LineAlign::Right);
    if (i == kForeignBuyRow) row = WithSeparator(row);
    rows.Add(row);
  }
  // Nonzero horizontal gives 10 / 2 = 5 blocks of two rows; otherwise there is one block of ten.
  const int blocks = horizontal_ == 0 ? 1 : kForeignFormRows / kForeignRowsPerBlock;
  TableDefinition definition;
  definition.styleBits = 0;
  definition.columns = 1;
  definition.rowsPerGroup = kForeignFormRows / blocks;
  definition.groups = blocks;
  definition.font = TableFontItem(TableFont::Fixed);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  const int result = DefineTable(definition);
  filledRows_ = kForeignFormRows;
  return result;
}

void CDrawRForeignForm::FillQuote(const uint8_t* record, const uint8_t*, CDC* dc, int32_t reference) {
  FillRows(record, dc, reference, false);
}

void CDrawRForeignForm::FillQuoteAlt(const uint8_t* record, const uint8_t*, CDC* dc, int32_t reference) {
  FillRows(record, dc, reference, true);
}

void CDrawRForeignForm::FillRows(const uint8_t* record, CDC* dc, int32_t reference, bool international) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  // A reference below 1 counts as none given, and the instrument's previous close takes its place
  // in the change, percent and reference rows.
  if (reference < 1) reference = stock->prevClose;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  auto price = [&](int32_t value) { return Long(value, reference, unit, decimals); };
  const int32_t open = Read<int32_t>(record, ForexRecord::Open), high = Read<int32_t>(record, ForexRecord::High);
  const int32_t low = Read<int32_t>(record, ForexRecord::Low), last = Read<int32_t>(record, ForexRecord::Last);
  const int32_t bid = Read<int32_t>(record, StockRecord::Bid1), ask = Read<int32_t>(record, StockRecord::Ask1);
  int32_t sell = ask, buy = bid;
  // With bid 100 and ask 101, international gold shows sell 100 and buy 101, while the default
  // shows sell 101 and buy 100. The foreign-exchange class replaces both with its own two fields.
  if (international || GetMarketBourse(code.type) == Bourse::InternationalGold) {
    sell = bid;
    buy = ask;
  } else if (GetMarketClass(code.type) == MarketClass::Forex) {
    sell = Read<int32_t>(record, ForexRecord::Sell);
    buy = Read<int32_t>(record, ForexRecord::Buy);
  }
  // Indexes follow the labels in InitLayout: 3 is the change, 4 its percentage, 5 the amplitude
  // and 6 the reference.
  CString cells[kForeignFormRows];
  cells[kForeignSellRow] = price(sell);
  cells[kForeignBuyRow] = price(buy);
  cells[2] = price(last);
  cells[3] = last > 0 ? Long(last - reference, 0, unit, decimals) : GetEmptyValueText();
  // The factor 100 is in the dividend because the divisor is the reference itself: last 102
  // against 100 gives 200 / 100, or 2.00 percent.
  cells[4] = last >= 1 && reference >= 1
                 ? Double(static_cast<double>(last - reference) * 100, 1, reference, 2, FormatFlag::Percent)
                 : GetEmptyValueText();
  // For high 105, low 100, reference 102 and last 101, the international form shows -500 / 102,
  // about -4.90 percent, and the general one 500 / 100, or 5.00. Without a high or a low the cell
  // stays an empty string.
  if (high >= 1 && low >= 1) {
    const double range = static_cast<double>(high - low) * 100;
    cells[5] = international ? Double(last < reference ? -range : range, 0, reference, 2, FormatFlag::Percent)
                             : Double(range, 0, low, 2, FormatFlag::Percent);
  }
  cells[6] = Long(reference, reference, unit, decimals);
  cells[7] = price(open);
  cells[8] = price(high);
  cells[9] = price(low);
  for (int row = 0; row < kForeignFormRows; ++row) SetCellText(0, row, cells[row], dc);
}
