/*
 * Shows seven statistics prices of a futures instrument, written against the reference price in
 * the same answer. MakeAskData turns the base class's request into the statistics request, and the
 * answer comes back through OnAnswerData and TakeFuturesAnswer to FillStatistics. The labels in
 * InitLayout stand in the order of the answer's values, so a row's index serves for both.
 */
#include "quotation/panels/FuturesValue.h"

#include <string.h>

#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CDrawRFuturesValue, CDrawRTable)

namespace {
constexpr uint32_t kValueTableStyle = 0x4000000;
// The values are 4 bytes each from offset 52, so the seventh starts at 76 and an answer needs at
// least 80 bytes.
constexpr int kValueStatisticsReference = 28, kValueStatisticsValues = 52, kValueStatisticsCount = 7;
constexpr WORD kValueStatisticsRequest = answertype::FuturesValues;
}  // namespace

CDrawRFuturesValue::CDrawRFuturesValue() : CDrawRFuturesValue(RECT{}) {}

CDrawRFuturesValue::CDrawRFuturesValue(const RECT& rect) : CDrawRTable(rect) {
  style_ &= ~TableStyle::Borders;
  AddStyle(kValueTableStyle);
}

int CDrawRFuturesValue::InitLayout(CQVView* view) {
  const bool compact = GetPublicData()->IsPageStyle(4) != 0;
  const char* labels[kValueStatisticsCount] = {"10天均价", "20天均价", "50天均价", "月最高",
                                               "月最低",   "52周最高", "52周最低"};
  CGridLineArray columns, rows;
  columns.Add(MakeLine("", LineFlag::FlexibleValue, LineAlign::Right));
  for (const char* label : labels) {
    CString text = compact ? CString("  ") + label : CString(label);
    rows.Add(MakeLine(text, LineFlag::PlainValue, LineAlign::Right));
  }
  TableDefinition definition;
  definition.styleBits = 0;
  definition.columns = 1;
  definition.groups = compact ? 2 : 1;
  // Two groups of 4 give eight places for seven rows, so the second block has one place without a
  // row.
  definition.rowsPerGroup = compact ? 4 : kValueStatisticsCount;
  definition.font = TableFontItem(TableFont::Fixed);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  AddStyle(TableStyle::LabelColumn);
  const int result = DefineTable(definition);
  filledRows_ = kValueStatisticsCount;
  return result;
}

// The base class builds the whole request and sets its length; just the type in the first two
// bytes is replaced. A null from the base class is passed on unchanged.
void* CDrawRFuturesValue::MakeAskData(void* stockOut, int serial, int b, int16_t* length, int c, int d, int e) {
  void* request = CDrawRTable::MakeAskData(stockOut, serial, b, length, c, d, e);
  if (request) {
    const uint16_t type = kValueStatisticsRequest;
    memcpy(request, &type, 2);
  }
  return request;
}

void CDrawRFuturesValue::FillStatistics(const uint8_t* answer, int length, CDC* dc) {
  StockUserInfo* stock = GetStock();
  AnswerReader reader(answer, length);
  // An answer too short for all seven values is dropped whole, and the cells keep what they had.
  if (!stock || !reader.Has(kValueStatisticsValues, 4 * kValueStatisticsCount)) return;
  const CodeInfo& code = stock->codeInfo;
  const int32_t reference = reader.I32(kValueStatisticsReference);
  // Row 3, the month's high, is read at 52 + 4 * 3 = 64.
  for (int row = 0; row < kValueStatisticsCount; ++row)
    SetCellText(0, row,
                tabletext::Long(reader.I32(kValueStatisticsValues + 4 * row), reference, GetPriceUnit(&code),
                                GetPriceDecimals(&code)),
                dc);
}

void CDrawRFuturesValue::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  // Real-time records write nothing here, hence the empty handler; the cells change through the
  // statistics handler alone.
  const bool redraw = TakeFuturesAnswer(
      *this, notification, view, [](const uint8_t*, const uint8_t*, int32_t) {},
      [&](const uint8_t* answer, int length) { FillStatistics(answer, length, dc.get()); });
  if (redraw) RedrawAll(view);
}

int CDrawRFuturesValue::OnKey(UINT key, UINT, UINT, CQVView* view) { return ScrollRowsByKey(key, view); }
