/*
 * Fills a form of fourteen totals, two blocks of seven, from a futures record and its extra block.
 * OnAnswerData hands the notification to TakeFuturesAnswer, which calls FillTotals for each record
 * it takes; the redraw comes afterwards, once for the whole notification. A label's place in
 * InitLayout is its cell's index in FillTotals, so the two lists must change together. The last
 * open interest passes from one record to the next through lastInterest_, which SetStocks clears.
 */
#include "quotation/panels/FuturesTotal.h"

#include <stdlib.h>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/FuturesForm.h"

IMPLEMENT_DYNCREATE(CDrawRFuturesTotalTable, CDrawRTable)

using tabletext::Long;
using tabletext::Read;

namespace {
constexpr uint32_t kTotalTableStyle = 0x4000000;
constexpr int kTotalRows = 14;
}  // namespace

CDrawRFuturesTotalTable::CDrawRFuturesTotalTable() : CDrawRFuturesTotalTable(RECT{}) {}

CDrawRFuturesTotalTable::CDrawRFuturesTotalTable(const RECT& rect) : CDrawRTable(rect) {
  style_ &= ~TableStyle::Borders;
  AddStyle(kTotalTableStyle | TableStyle::LabelColumn | TableStyle::RowsFromDefinitions);
  SetHelpID("[期货-右小图基本信息]");
}

int CDrawRFuturesTotalTable::InitLayout(CQVView* view) {
  const char* labels[kTotalRows] = {"总量",  "持仓",  "现结",  "今开仓",  "多头开仓",  "空头开仓",  "外盘",
                                    " 现手", " 增仓", " 日增", " 今平仓", " 多头平仓", " 空头平仓", " 内盘"};
  CGridLineArray columns, rows;
  columns.Add(MakeLine("12345", LineFlag::FlexibleValue, LineAlign::Centre));
  for (int i = 0; i < kTotalRows; ++i) {
    GridLineInfo row = MakeLine(labels[i], i == 2 ? LineFlag::SignedValue : LineFlag::PlainValue, LineAlign::Right);
    // Rows 6 and 13 are the last of the two blocks of seven, so both blocks end in a separator.
    if (i == 6 || i == 13) row = WithSeparator(row);
    rows.Add(row);
  }
  const TableDefinition definition = TwoGroupFormDefinition(columns, rows, kTotalRows / 2, view);
  const int result = DefineTable(definition);
  filledRows_ = kTotalRows;
  return result;
}

void CDrawRFuturesTotalTable::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  // Without this the first record of a new instrument would be compared with the open interest of
  // the old one.
  lastInterest_ = 0;
  CDrawRTable::SetStocks(records, count, view);
}

// Needs a full extra block with the record: the null check covers the record and the stock.
void CDrawRFuturesTotalTable::FillTotals(const uint8_t* record, const uint8_t* extra, CDC* dc) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record) return;
  const CodeInfo& code = stock->codeInfo;
  const uint16_t unitBits = Read<uint16_t>(record, FuturesRecord::VolumeUnit);
  // A record with volume unit 0 counts as unit 1, so Long is not handed a zero unit for the
  // volumes.
  const int d = unitBits > 0 ? unitBits : 1;
  auto volume = [&](long value) { return Long(value, 0, d, 0); };
  const int32_t interest = Read<int32_t>(record, FuturesRecord::Interest);
  CString cells[kTotalRows];
  cells[0] = volume(static_cast<long>(Read<uint32_t>(record, FuturesRecord::Volume)));
  cells[1] = volume(interest);
  cells[2] = Long(Read<int32_t>(record, FuturesRecord::Average), Read<int32_t>(record, FuturesRecord::PrevSettlement),
                  GetPriceUnit(&code), GetPriceDecimals(&code));
  cells[3] = volume(Read<int32_t>(extra, FuturesExtra::OpenedToday));
  cells[4] = volume(Read<int32_t>(record, FuturesRecord::LongOpen));
  cells[5] = volume(Read<int32_t>(record, FuturesRecord::ShortOpen));
  cells[6] = volume(Read<int32_t>(extra, FuturesExtra::Outer));
  cells[7] = volume(Read<int32_t>(extra, FuturesExtra::Current));
  // The first record has nothing to compare with and shows the empty text. After 5000, a record
  // with 5040 gives a change of 40, written in the volume unit. An interest of 0 leaves the next
  // record's cell empty too.
  cells[8] = lastInterest_ > 0 ? volume(interest - lastInterest_) : GetEmptyValueText();
  lastInterest_ = interest;
  // the day's change of open interest against the day before
  cells[9] = volume(interest - Read<int32_t>(record, FuturesRecord::PrevInterest));
  cells[10] = volume(Read<int32_t>(extra, FuturesExtra::ClosedToday));
  cells[11] = volume(Read<int32_t>(record, FuturesRecord::LongClose));
  cells[12] = volume(Read<int32_t>(record, FuturesRecord::ShortClose));
  cells[13] = volume(labs(Read<int32_t>(extra, FuturesExtra::Inner)));
  for (int row = 0; row < kTotalRows; ++row) SetCellText(0, row, cells[row], dc);
}

void CDrawRFuturesTotalTable::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  // The reference is left unnamed because FillTotals compares with the record's own previous
  // settlement. The null last argument means that statistics answers are not wanted here.
  const bool redraw = TakeFuturesAnswer(
      *this, notification, view,
      [&](const uint8_t* record, const uint8_t* extra, int32_t) { FillTotals(record, extra, dc.get()); }, nullptr);
  if (redraw) RedrawAll(view);
}
