/*
 * Shows a stock-market index's quote record as 22 text cells in two groups of 11. DefineIndexForm
 * fixes the row order, and FillIndex writes its cells by the same numbers, so a row moved in one
 * has to move in the other. OnAnswerData finds the index's record in an answer, at a place that
 * depends on the answer type, and hands it to FillIndex with the previous close to compare
 * against. History mode decides which answers count: the day's trend answers inside it, the
 * real-time and index answers outside it.
 */
#include "quotation/panels/IndexForm.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

IMPLEMENT_DYNCREATE(CDrawRIndexForm, CDrawRTable)

namespace {
// A count of stocks: "% -3d", or "--" for none.
CString IndexCountText(int count) {
  // The format keeps a leading space and pads to three characters on the right, so 7 becomes " 7 "
  // and 1234 becomes " 1234".
  CString text;
  if (count == 0) text.Format(" %s ", "--");
  else text.Format("% -3d", count);
  return text;
}
}  // namespace

CDrawRIndexForm::CDrawRIndexForm() : CDrawRIndexForm(RECT{}) {}

CDrawRIndexForm::CDrawRIndexForm(const RECT& rect) : CDrawRTable(rect) {
  style_ &= ~(TableStyle::BorderLeft | TableStyle::BorderRight);
  AddStyle(TableStyle::LabelColumn | TableStyle::RowsFromDefinitions | TableStyle::BorderTop |
           TableStyle::BorderBottom);
  SetHelpID("[大盘-右小图基本信息]");
}

// Builds one value column and 22 rows, the left group first, so left row i is cell i and right row
// i is cell 11 + i.
int CDrawRIndexForm::DefineIndexForm(CQVView* view) {
  using namespace TableColour;
  struct RowPlan {
    const char* label;
    uint16_t flags;
    // 0 keeps the colour MakeLine gave the row; the add lambda replaces it for other values.
    int valueColour;
    bool separator;
  };
  const uint16_t v = LineFlag::PlainValue;
  const RowPlan left[] = {{"成交", v, 0, false},      {"涨跌", LineFlag::GlyphValue, 0, false},
                          {"涨幅", v, 0, false},      {"总手", v, 0, false},
                          {"金额", v, 0, true},       {"委比", v, 0, true},
                          {"委买手数", v, Up, false}, {"委卖手数", v, Down, true},
                          {"上涨家数", v, Up, false}, {"平盘家数", v, Level, false},
                          {"下跌家数", v, Down, true}};
  // The last five labels are empty because these cells carry the values for the left group's last
  // five labels. The bid lots, for example, are labelled in left row 6 and written to cell 17,
  // which is 11 + 6.
  const RowPlan right[] = {{" 昨收", v, 0, false}, {" 开盘", v, 0, false}, {" 最高", v, 0, false},
                           {" 最低", v, 0, false}, {" 振幅", v, Up, true}, {" 委差", v, 0, true},
                           {"", v, Up, false},     {"", v, Down, true},    {"", v, Up, false},
                           {"", v, Level, false},  {"", v, Down, false}};
  CGridLineArray columns, rows;
  columns.Add(MakeLine("", LineFlag::FlexibleValue, LineAlign::Centre));
  auto add = [&rows](const RowPlan& plan) {
    GridLineInfo row = MakeLine(plan.label, plan.flags, LineAlign::Right);
    if (plan.valueColour) row.valueColour = TableColourItem(plan.valueColour);
    rows.Add(plan.separator ? WithSeparator(row) : row);
  };
  for (const RowPlan& plan : left) add(plan);
  for (const RowPlan& plan : right) add(plan);
  const TableDefinition definition = TwoGroupFormDefinition(columns, rows, 11, view);
  const int result = DefineTable(definition);
  // The same 22 as the number of cells FillIndex writes.
  filledRows_ = 22;
  return result;
}

// Does nothing without a stock, a record or a main frame. The record must hold the full
// IndexRecord layout, since fields are read at fixed offsets with no length to check against.
void CDrawRIndexForm::FillIndex(const uint8_t* record, CDC* dc, int32_t prev) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  if (prev < 1) prev = stock->prevClose;
  const int unit = GetPriceUnit(&stock->codeInfo), decimals = GetPriceDecimals(&stock->codeInfo);
  const int32_t last = Read<int32_t>(record, IndexRecord::Last);
  const int32_t high = Read<int32_t>(record, IndexRecord::High), low = Read<int32_t>(record, IndexRecord::Low);
  const uint32_t volume = Read<uint32_t>(record, IndexRecord::Volume);
  const double amount = Read<float>(record, IndexRecord::Amount);
  // Held in 64 bits so that neither the sum nor the difference times 10000 below can overflow.
  const int64_t bids = Read<int32_t>(record, IndexRecord::BidLots), asks = Read<int32_t>(record, IndexRecord::AskLots);
  const int rising = Read<uint16_t>(record, IndexRecord::Rising),
            falling = Read<uint16_t>(record, IndexRecord::Falling);
  // SecondCount is preferred as the total number of stocks; Count stands in when it is 0.
  int count = Read<uint16_t>(record, IndexRecord::SecondCount);
  if (count == 0) count = Read<uint16_t>(record, IndexRecord::Count);
  std::vector<CString> cells(22);
  cells[0] = Long(last, prev, unit, decimals);
  // A last price of 0 or less would give a meaningless fall of the whole previous close, so the
  // change and the percentage show the empty text instead.
  cells[1] = last > 0 ? Long(last - prev, 0, unit, decimals) : GetEmptyValueText();
  cells[2] = prev != 0 && last > 0
                 ? Double(static_cast<double>(last - prev) * 100, 0, prev, decimals, FormatFlag::Percent)
                 : GetEmptyValueText();
  CString text;
  // Exactly 100000000 still falls to the last branch and reads " 10000万"; 10000 is still printed
  // in full, and 250000 becomes " 25万".
  if (volume >= 100000001) text.Format(" %.2f亿", volume / 100000000.0);
  else if (volume == 0) text = GetEmptyValueText();
  else if (volume <= 10000) text.Format(" %u", volume);
  else text.Format(" %.0f万", volume / 10000.0);
  cells[3] = text;
  // The amount counts in hundreds, hence the small divisors: 2500000 reads " 25.00亿" and 5000
  // reads " 50万". Amounts up to 100 are multiplied out and printed whole.
  if (amount > 1000000) text.Format(" %.2f亿", amount / 1000000);
  else if (amount > 100) text.Format(" %.0f万", amount / 100);
  else text = Double(amount * 100, prev, 1, 0);
  cells[4] = text;
  // The ratio is scaled by 10000 and shown with a unit of 100: 300 bid and 100 ask lots give 200 *
  // 10000 / 400 = 5000, shown as 50.00 percent. The test on the sum prevents a division by zero.
  if (bids + asks != 0 && bids != asks)
    cells[5] = Long(static_cast<long>((bids - asks) * 10000 / (bids + asks)), 0, 100, 2, FormatFlag::Percent);
  else cells[5] = GetEmptyValueText();
  // Left rows 6 to 10 only carry labels; their values go to cells 17 to 21.
  for (int i = 6; i <= 10; ++i) cells[i] = " ";
  cells[11] = Long(prev, prev, unit, decimals);
  cells[12] = Long(Read<int32_t>(record, IndexRecord::Open), prev, unit, decimals);
  cells[13] = Long(high, prev, unit, decimals);
  cells[14] = Long(low, prev, unit, decimals);
  // prev can still be below 1 here when the stock's own previous close is, so it is tested before
  // it divides.
  cells[15] =
      prev > 0 ? Double(static_cast<double>(high - low) * 100, 0, prev, 2, FormatFlag::Percent) : GetEmptyValueText();
  // a difference of 0 is shown as such, not as a missing value
  cells[16] = bids == asks ? CString(" 0") : Long(static_cast<long>(bids - asks), 0, 1, 0);
  cells[17] = Double(static_cast<double>(bids), 0, 1, 0, FormatFlag::NoPlus);
  cells[18] = Double(static_cast<double>(asks), 0, 1, 0, FormatFlag::NoPlus);
  cells[19] = IndexCountText(rising);
  // The unchanged stocks are what remains of the total: 1000 less 600 rising and 300 falling gives
  // 100. Counts that do not add up are held at 0, which shows as "--".
  cells[20] = IndexCountText(std::max(0, count - rising - falling));
  cells[21] = IndexCountText(falling);
  for (int i = 0; i < 22; ++i) SetCellText(0, i, cells[static_cast<size_t>(i)], dc);
}

// Only an answer accepted for this form's request serial goes further. Each branch checks the
// history mode itself, so live data cannot overwrite the figures of an earlier day.
void CDrawRIndexForm::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(*this, data, askSerial_)) return;
  if (view && !GetView()) SetView(view);
  AnswerReader answer(data, length);
  TableDC dc(view, font_);
  // an entry's record copied into an index record, never read past its end
  uint8_t copy[IndexRecord::Size] = {};
  // The code at the start of the entry decides the record's size, and the record begins 32 bytes
  // in. A size of 60 would leave bytes 60 to 79 of the copy at zero, so FillIndex can still read
  // every field.
  auto record = [&copy](const void* entry) {
    const auto* bytes = static_cast<const uint8_t*>(entry);
    CodeInfo code;
    memcpy(&code, bytes, sizeof code);
    const int size = GetRealTimeDataSize(&code, 0);
    memcpy(copy, bytes + 32, static_cast<size_t>(std::max(0, std::min<int>(size, IndexRecord::Size))));
    return copy;
  };
  // Handled before the IsAnswerForStock test, because here the index is looked up among the
  // answer's entries; an answer without it changes nothing.
  if (IsAnswerType(data, 0)) {
    if (InHistoryMode()) return;
    const void* entry = nullptr;
    if (FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return;
    FillIndex(record(entry), dc.get(), 0);
    if (IsVisible()) RedrawAll(view);
    return;
  }
  if (!IsAnswerForStock(data, stock)) return;
  const uint16_t type = answer.Type();
  if (type == answertype::RealTime) {
    if (InHistoryMode()) return;
    const void* entry = nullptr;
    if (FindRealTimeEntry(data, length, &entry, stock, nullptr) >= 0 && entry) {
      FillIndex(record(entry), dc.get(), 0);
      TraceFormTexts(*this);
    }
  } else if (type == answertype::DayTrend || type == answertype::RateDayTrend) {
    // This answer has its day at offset 16, the previous close at 20 and the record at 24. The
    // previous close serves both as the history reference price and as FillIndex's comparison
    // price.
    if (!InHistoryMode() || TrendPaneShowsOtherDay(view, answer.I32(16)) || !answer.Has(24, IndexRecord::Size)) return;
    SetHistoryReferencePrice(answer.I32(20));
    FillIndex(data + 24, dc.get(), answer.I32(20));
  } else if (type >= answertype::LeadIndex && type <= answertype::IndexBuySell) {
    // Here the record follows directly at offset 16, and a shorter answer is dropped.
    if (InHistoryMode() || !answer.Has(16, IndexRecord::Size)) return;
    memcpy(copy, data + 16, sizeof copy);
    FillIndex(copy, dc.get(), 0);
    TraceFormTexts(*this);
    NoteFormPageAnswer(*this, answertype::Trend);
  }
  RedrawAll(view);
}
