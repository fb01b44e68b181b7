/*
 * Turns server answers into a quote table of two blocks side by side. OnAnswerData hands each
 * notification to TakeFuturesAnswer, which checks that it belongs to the table and its instrument,
 * gathers a record and a summary block and calls back with them, and the callback runs FillQuote.
 * FillQuote writes a flat list of cells, the left block first and then the right, in the order in
 * which FuturesRows lists the labels, so a row added in one place needs its counterpart in the
 * other. InitLayout must come before a fill, because it settles the number of depth levels and of
 * rows.
 */
#include "quotation/panels/FuturesForm.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CDrawRFuturesForm, CDrawRTable)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
constexpr int kFuturesLevelsOfGold = 5;
const char* const kFuturesAskLabels[] = {"卖①", "卖②", "卖③", "卖④", "卖⑤"};
const char* const kFuturesBidLabels[] = {"买①", "买②", "买③", "买④", "买⑤"};

struct FuturesRowPlan {
  const char* label;
  uint16_t flags;
  int valueColour;
  bool line;
};

// Lists the rows of the left block and then those of the right. Both blocks need the same length,
// since InitLayout halves the total: each has 1 + 2 * levels + 11 rows, which is 14 for one level
// and 22 for five.
std::vector<FuturesRowPlan> FuturesRows(int levels) {
  using namespace TableColour;
  const uint16_t v = LineFlag::PlainValue, s = LineFlag::SignedValue, g = LineFlag::GlyphValue;
  const bool five = levels == kFuturesLevelsOfGold;
  std::vector<FuturesRowPlan> left = {{"委比", s, 0, true}};
  // Sell levels run from the farthest down to the first and buy levels from the first outwards, so
  // the two best prices meet in the middle. The right block repeats this order for the volumes.
  for (int i = levels - 1; i >= 0; --i) left.push_back({kFuturesAskLabels[i], v, 0, i == 0 && five});
  for (int i = 0; i < levels; ++i) left.push_back({kFuturesBidLabels[i], v, 0, i == levels - 1});
  const std::vector<FuturesRowPlan> leftTail = {{"最新", v, 0, false},
                                                {"涨跌", g, 0, false},
                                                {"涨幅", s, 0, false},
                                                {"总手", v, TotalVolume, false},
                                                {"现手", v, CurrentVolume, false},
                                                {"总额", v, Amount, false},
                                                {"涨停", v, Up, true},
                                                {"外盘", v, Up, true},
                                                {"持仓", v, TotalVolume, false},
                                                {"增仓", v, 0, false},
                                                {"昨持", v, TotalVolume, false}};
  left.insert(left.end(), leftTail.begin(), leftTail.end());
  std::vector<FuturesRowPlan> right = {{" 委差", s, 0, true}};
  for (int i = levels - 1; i >= 0; --i) right.push_back({"", v, CurrentVolume, i == 0 && five});
  for (int i = 0; i < levels; ++i) right.push_back({"", v, CurrentVolume, i == levels - 1});
  const std::vector<FuturesRowPlan> rightTail = {
      {"均价", v, 0, false}, {"振幅", v, 0, false}, {"今开", v, 0, false},   {"最高", v, 0, false},
      {"最低", v, 0, false}, {"量比", v, 0, false}, {"跌停", v, Down, true}, {"内盘", v, Down, true},
      {"结算", v, 0, false}, {"昨结", v, 0, false}, {"开平", v, 0, true}};
  right.insert(right.end(), rightTail.begin(), rightTail.end());
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// A value "亿", "万" or plain as the amount row writes it.
CString FuturesScaledAmount(double value) {
  // 250000000 gives " 2.50亿" and 50000 gives " 5万". The bounds are exclusive, so exactly 100000000
  // is still written as " 10000万".
  CString text;
  if (value > 100000000) text.Format(" %.2f亿", value / 100000000);
  else if (value > 10000) text.Format(" %.0f万", value / 10000);
  else text = Double(value * 100, 0, 1, 0);
  return text;
}
}  // namespace

// The result tells the caller whether to redraw, not whether anything was filled: an answer for
// this instrument with an unused type or too few bytes still gives true. The pointers given to the
// callbacks lead into local buffers or into the answer, so a callback must copy what it wants to
// keep.
bool TakeFuturesAnswer(CDrawRTable& table, const void* notification, CQVView* view,
                       const std::function<void(const uint8_t*, const uint8_t*, int32_t)>& fill,
                       const std::function<void(const uint8_t*, int)>& statistics) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = table.GetStock();
  // the answer of the table's own newest request counts though the page
  // has asked for more since (a switch of its display)
  if (!NotifiedAnswer(notification, data, length) || !stock || !table.TakesFormAnswer(data)) return false;
  AnswerReader answer(data, length);
  uint8_t record[FuturesRecord::Size] = {};
  auto copy = [&](int at) {
    // The length is checked before the copy, so a truncated answer leaves the record as it was and
    // the caller skips the fill.
    if (!answer.Has(at, FuturesRecord::Size)) return false;
    memcpy(record, data + at, FuturesRecord::Size);
    return true;
  };
  // a real-time record and the summary block before it
  auto live = [&](int at) {
    if (!copy(at)) return false;
    // The summary block lies directly before the record, which is why its address is worked out
    // backwards from the record's.
    table.KeepRealTimeRecord(record, FuturesRecord::Size, data + at - FuturesExtra::Size);
    return true;
  };
  // today's trend answers carry part of the quote and of the summary, over
  // the newest ones
  uint8_t extra[FuturesExtra::Size] = {};
  auto trend = [&](int at) {
    return answer.Has(at, FuturesRecord::Size) &&
           table.TrendAnswerRecord(data, length, at, record, FuturesRecord::Size) &&
           table.TrendAnswerExtra(data, length, at - FuturesExtra::Size, extra);
  };
  if (answer.Type() == answertype::Push) {
    // A push is live data and would overwrite the past day on display, so history mode turns it
    // away without a redraw.
    if (table.InHistoryMode()) return false;
    const void* entry = nullptr;
    if (table.FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return false;
    // The entry pointer is turned back into an offset so that the record behind it can be checked
    // against the answer's length.
    const int at = static_cast<int>(static_cast<const uint8_t*>(entry) - data);
    if (!live(at + 32)) return false;
    // The entry has its summary at 8 and its record at 32, the same 24 bytes apart as 28 and 52 in
    // the real-time answer.
    fill(record, data + at + 8, 0);
    return true;
  }
  // A push is searched for the instrument's entry instead, so this test of the answer as a whole
  // comes only after that branch.
  if (!table.IsAnswerForStock(data, stock)) return false;
  switch (answer.Type()) {
    case answertype::RealTime: {
      if (table.InHistoryMode() || answer.U16(16) < 1 || !answer.Has(20, 8)) return true;
      const CodeInfo code = *reinterpret_cast<const CodeInfo*>(data + 20);
      // The record size belonging to the code must match before the bytes are read in the futures
      // layout. live stands last because it also stores the record in the table, which must not
      // happen for a rejected code.
      if (!IsValidCode(&code) || GetRealTimeDataSize(&code, 0) != FuturesRecord::Size || !live(52)) return true;
      fill(record, data + 28, 0);
      return true;
    }
    case answertype::Trend:
      // The record starts at 44 in a minute trend answer and at 40 in a tick answer, with the
      // summary before it in both.
      if (!table.InHistoryMode() && trend(44)) fill(record, extra, 0);
      return true;
    case answertype::TickTrend:
      if (!table.InHistoryMode() && trend(40)) fill(record, extra, 0);
      return true;
    case answertype::FuturesValues:
      if (statistics && !table.InHistoryMode()) statistics(data, length);
      return true;
    case answertype::DayTrend:
    case answertype::RateDayTrend: {
      // Applies in history mode only, and not when the trend pane shows another day than the one
      // at offset 16, so a late answer cannot replace the figures of the day now selected.
      if (!table.InHistoryMode() || TrendPaneShowsOtherDay(view, answer.I32(16)) || !copy(24)) return true;
      memset(extra, 0, sizeof extra);
      const uint16_t minute = answer.U16(188);
      // A past day supplies just these two bytes of the summary; the others stay zero.
      memcpy(extra, &minute, 2);
      SetHistoryReferencePrice(answer.I32(20));
      // The third argument is the reference price the answer carries for the past day. The live
      // branches pass 0 there, as they take none from the answer.
      fill(record, extra, answer.I32(20));
      return true;
    }
    default:
      return true;
  }
}

CDrawRFuturesForm::CDrawRFuturesForm() : CDrawRFuturesForm(RECT{}) {}

CDrawRFuturesForm::CDrawRFuturesForm(const RECT& rect) : CDrawRTable(rect) {
  style_ &= ~(TableStyle::BorderLeft | TableStyle::BorderRight | TableStyle::BorderBottom);
  AddStyle(TableStyle::LabelColumn | TableStyle::RowsFromDefinitions);
  if (GetPublicData()->IsPageStyle(1)) AddStyle(TableStyle::BorderTop | TableStyle::BorderBottom);
  SetHelpID("[期货-右小图基本信息]");
  // the five levels' 22 rows a block are taller than a small screen's pane
  SetDropRowsThatDoNotFit(true);
}

int CDrawRFuturesForm::InitLayout(CQVView* view, const StockUserInfo* stock) {
  // The summary is cleared with each new layout, because a fill that brings no summary reuses the
  // last one and would show another instrument's figures.
  memset(lastExtra_, 0, sizeof lastExtra_);
  traced_ = false;
  // Without an instrument the form gets a single level.
  levels_ = stock && GetMarketBourse(stock->codeInfo.type) == Bourse::ShanghaiGold ? kFuturesLevelsOfGold : 1;
  CGridLineArray columns, rows;
  GridLineInfo column = MakeLine("1234.7890", LineFlag::FlexibleValue, LineAlign::Centre);
  columns.Add(column);
  const std::vector<FuturesRowPlan> plans = FuturesRows(levels_);
  for (const FuturesRowPlan& plan : plans) {
    GridLineInfo row = MakeLine(plan.label, plan.flags, LineAlign::Right);
    if (plan.valueColour) row.valueColour = TableColourItem(plan.valueColour);
    if (plan.line) row = WithSeparator(row);
    rows.Add(row);
  }
  // Half the planned rows go to each group, 14 or 22.
  const TableDefinition definition = TwoGroupFormDefinition(columns, rows, static_cast<int>(plans.size()) / 2, view);
  const int result = DefineTable(definition);
  // FillQuote sizes its cell list and finds the right block from this count, 28 or 44.
  filledRows_ = static_cast<int>(plans.size());
  return result;
}

void CDrawRFuturesForm::Draw(CDC* dc, const RECT& clip) {
  // Reset before each draw, so a header height set in the meantime does not apply to this form.
  headerHeight_ = 0;
  CDrawRTable::Draw(dc, clip);
}

// Missing price limits are written back into the record, so the buffer must be writable.
// OnAnswerData passes its own copy for that reason.
void CDrawRFuturesForm::FillQuote(uint8_t* record, const uint8_t* extra, CDC* dc) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  const uint16_t market = GetMarketClass(code.type);
  const int32_t close = stock->prevClose;
  const int32_t settlement = Read<int32_t>(record, FuturesRecord::PrevSettlement);
  int32_t reference = close;
  // For these classes the previous settlement is the reference unless it is missing while a close
  // exists: settlement 3480 with close 3500 gives 3480, and settlement 0 with close 3500 gives
  // 3500.
  if ((market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) &&
      (settlement != 0 || close == 0))
    reference = settlement;
  auto price = [&](int32_t value) { return Long(value, reference, unit, decimals); };
  auto number = [&](long value) { return Long(value, 0, 1, 0); };
  // A limit of zero counts as missing and is set 7 percent from the close. The product is formed
  // before the division, so close 3333 gives 23331 / 100 = 233 and limits of 3566 and 3100.
  if (Read<int32_t>(record, FuturesRecord::UpperLimit) == 0) {
    const int32_t upper = close + close * 7 / 100;
    memcpy(record + FuturesRecord::UpperLimit, &upper, 4);
  }
  if (Read<int32_t>(record, FuturesRecord::LowerLimit) == 0) {
    const int32_t lower = close - close * 7 / 100;
    memcpy(record + FuturesRecord::LowerLimit, &lower, 4);
  }
  const int32_t last = Read<int32_t>(record, FuturesRecord::Last);
  const int32_t high = Read<int32_t>(record, FuturesRecord::High), low = Read<int32_t>(record, FuturesRecord::Low);
  const uint32_t total = Read<uint32_t>(record, FuturesRecord::Volume);
  // The sums are 64 bits wide because five unsigned 32-bit volumes can exceed 32 bits. They take
  // in five levels of the record even when the layout shows one.
  int64_t bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    bids += Read<uint32_t>(record, FuturesRecord::Bid1 + 4 + 8 * i);
    asks += Read<uint32_t>(record, FuturesRecord::Ask1 + 4 + 8 * i);
  }
  // Five levels take ten price rows instead of two, so the rows below move down by 8: 最新 is row 3
  // with one level and row 11 with five.
  const int r = levels_ == kFuturesLevelsOfGold ? 8 : 0;
  const int half = filledRows_ / 2;
  // volumes in lots (hundreds of shares in the stock market): the depth and
  // 委差 beside 总手 and 现手 in the same unit
  const int volumeDivisor = market == MarketClass::Stocks ? 100 : 1;
  std::vector<CString> cells(static_cast<size_t>(filledRows_));
  // Bids 300 and asks 100 give 200 * 10000 / 400 = 5000, shown with divisor 100 as 50.00 percent.
  // An empty or balanced book shows the empty text, and the first test also prevents a division by
  // zero.
  if (bids + asks != 0 && bids != asks)
    cells[0] = Long(static_cast<long>((bids - asks) * 10000 / (bids + asks)), 0, 100, 2, FormatFlag::Percent);
  else cells[0] = GetEmptyValueText();
  // With five levels the first sell price goes to row 5 and the first buy price to row 6; their
  // volumes go to the same rows of the right block, cells 27 and 28.
  for (int i = 0; i < levels_; ++i) {
    cells[static_cast<size_t>(levels_ - i)] = price(Read<int32_t>(record, FuturesRecord::Ask1 + 8 * i));
    cells[static_cast<size_t>(levels_ + 1 + i)] = price(Read<int32_t>(record, FuturesRecord::Bid1 + 8 * i));
    cells[static_cast<size_t>(half + levels_ - i)] =
        Double(Read<uint32_t>(record, FuturesRecord::Ask1 + 4 + 8 * i), 0, volumeDivisor, 0);
    cells[static_cast<size_t>(half + levels_ + 1 + i)] =
        Double(Read<uint32_t>(record, FuturesRecord::Bid1 + 4 + 8 * i), 0, volumeDivisor, 0);
  }
  auto at = [&](int row) -> CString& { return cells[static_cast<size_t>(row + r)]; };
  at(3) = price(last);
  // 涨跌 needs a settlement and stays empty without one, whereas 涨幅 uses the reference chosen above,
  // which can be the close.
  at(4) = last > 0 && settlement > 0 ? Long(last - settlement, 0, unit, 2) : GetEmptyValueText();
  at(5) = last > 0 && reference > 0
              ? Double(static_cast<double>(last - reference) * 100, 0, reference, 2, FormatFlag::Percent)
              : GetEmptyValueText();
  at(6) = Double(total, 0, volumeDivisor, 0);
  at(7) = Double(Read<uint32_t>(extra, FuturesExtra::Current), 0, volumeDivisor, 0);
  const int32_t amount = Read<int32_t>(record, FuturesRecord::Amount);
  if (GetMarketBourse(code.type) == Bourse::ShanghaiGold) {
    CString text;
    // The amount for this bourse is already counted in 万, so 25000 becomes " 2.50亿" and 800
    // becomes " 800万".
    if (amount > 10000) text.Format(" %.2f亿", amount / 10000.0);
    else text.Format(" %d万", amount);
    at(8) = text;
  } else if (market == MarketClass::Stocks) {
    at(8) = FuturesScaledAmount(amount);
  } else {
    // Here the amount is worked out from average price and volume instead of being read from the
    // record. A zero average falls back to the latest one known, and a zero price or volume unit
    // leaves its figure undivided.
    int32_t average = Read<int32_t>(record, FuturesRecord::Average);
    if (average == 0) average = GetLatestAveragePrice();
    const uint16_t volumeUnit = Read<uint16_t>(record, FuturesRecord::VolumeUnit);
    const double lots = volumeUnit ? static_cast<double>(total / volumeUnit) : static_cast<double>(total);
    at(8) = FuturesScaledAmount(static_cast<double>(average / std::max(1, unit)) * lots);
  }
  at(9) = Long(Read<int32_t>(record, FuturesRecord::UpperLimit), 0, unit, decimals);
  const int32_t outer = Read<int32_t>(extra, FuturesExtra::Outer), inner = Read<int32_t>(extra, FuturesExtra::Inner);
  at(10) = number(static_cast<uint32_t>(outer + inner) == total ? labs(outer) : static_cast<long>(total) - outer);
  const int32_t interest = Read<int32_t>(record, FuturesRecord::Interest);
  const int32_t previousInterest = Read<int32_t>(record, FuturesRecord::PrevInterest);
  at(11) = number(interest);
  at(12) = number(interest - previousInterest);
  at(13) = number(previousInterest);
  // the right block, after its volume rows
  const int right = half + 2 * levels_ + 1;
  auto side = [&](int row) -> CString& { return cells[static_cast<size_t>(right + row)]; };
  cells[static_cast<size_t>(half)] = Long(static_cast<long>(bids - asks), 0, volumeDivisor, 0);
  int32_t average = Read<int32_t>(record, FuturesRecord::Average);
  if (average == 0) average = GetLatestAveragePrice();
  // in the price unit, as 现结 of the totals reads it
  side(0) = total != 0 ? price(average) : GetEmptyValueText();
  side(1) = high > 0 && low > 0 && reference > 0
                ? Double(static_cast<double>(high - low) * 100, 0, reference, 2, FormatFlag::Percent)
                : GetEmptyValueText();
  side(2) = price(Read<int32_t>(record, FuturesRecord::Open));
  side(3) = price(high);
  side(4) = price(low);
  const uint32_t fiveDay = stock->fiveDayVolume;
  // Compares today's volume per minute with that of the five-day figure. Volume 1200 after 59
  // elapsed minutes, 240 points and a figure of 4000 give 1200 * 240 / (60 * 4000) = 1.20. The
  // added minute keeps the divisor above zero when no minute has elapsed.
  if (fiveDay != 0 && total != 0) {
    const double ratio = static_cast<double>(total) * GetTrendPointCount(code.type) /
                         ((GetKindElapsedMinutes(code.type) + 1.0) * fiveDay) * 100;
    // The ratio was multiplied by 100 so that rounding to a whole number keeps two decimals, which
    // the divisor 100 brings back.
    side(5) = Long(lround(ratio), 0, 100, 2);
  } else {
    side(5) = GetEmptyValueText();
  }
  side(6) = Long(Read<int32_t>(record, FuturesRecord::LowerLimit), 0, unit, decimals);
  side(7) = number(labs(inner));
  // 结算: the settlement so far, a price as 昨结 beside it (the record's
  // settlement basis, not a volume)
  const int32_t settled = Read<int32_t>(record, FuturesRecord::Average);
  // Unlike 均价, this row does not fall back to the latest average, so a zero in the record shows
  // the empty text.
  side(8) = settled != 0 ? price(settled) : GetEmptyValueText();
  side(9) = price(settlement);
  side(10) = number(Read<int32_t>(extra, FuturesExtra::ClosedToday));
  for (int row = 0; row < filledRows_; ++row) SetCellText(0, row, cells[static_cast<size_t>(row)], dc);
}

void CDrawRFuturesForm::OnAnswerData(const void* notification, CQVView* view) {
  if (view && !GetView()) SetView(view);
  TableDC dc(view, font_);
  bool filled = false;
  const bool redraw = TakeFuturesAnswer(
      *this, notification, view,
      [&](const uint8_t* record, const uint8_t* extra, int32_t) {
        // The record belongs to TakeFuturesAnswer and is gone after the call, so it is copied
        // before FillQuote changes its limits. A null summary leaves the previous one in use.
        memcpy(lastRecord_, record, sizeof lastRecord_);
        if (extra) memcpy(lastExtra_, extra, sizeof lastExtra_);
        FillQuote(lastRecord_, lastExtra_, dc.get());
        filled = true;
      },
      nullptr);
  const uint8_t* data = nullptr;
  int length = 0;
  // traced with each answer of the real-time request, of the minute trend
  // and of the ticks, and with the first fill where another answer or a
  // push comes first
  if (filled && NotifiedAnswer(notification, data, length)) {
    const uint16_t type = AnswerReader(data, length).Type();
    const bool pages = type == answertype::Trend || type == answertype::TickTrend;
    if (type == answertype::RealTime || pages || !traced_) TraceFormTexts(*this);
    traced_ = true;
    if (pages) NoteFormPageAnswer(*this, type);
  }
  if (redraw) RedrawAll(view);
}
