/*
 * Fills a two-group quote table for one instrument: labels and row flags come from a plan chosen
 * by the form's kind, values from the quote records that answers carry. DefineForm lays the rows
 * out, OnAnswerData finds the record and the extra block in an answer, and Fill turns them into
 * texts. Texts reach their rows purely by position, so the order of rows in the plan and the order
 * of texts in Fill have to change together. History mode decides which answers count: live quotes
 * outside it, a day's record inside it.
 */
#include "quotation/panels/QuoteForm.h"

#include <math.h>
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

IMPLEMENT_DYNCREATE(CDrawRStockForm, CDrawRTable)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
// The form's rows: label, flags, value colour (0 none), separator kind
// (0 none, 1 always, 2 unless page style bit 4).
struct FormRowPlan {
  const char* label;
  uint16_t flags;
  int valueColour;
  int separator;
};

// Returns the left group followed by the right group; a row's position is the only thing that ties
// it to a text in Fill. The last branch gives 17 rows a side, bonds give 16 a side. A row added
// for one kind needs a matching push in Fill's branch for that kind.
std::vector<FormRowPlan> FormRowPlans(int kind) {
  using namespace TableColour;
  const uint16_t v = LineFlag::PlainValue, s = LineFlag::SignedValue, g = LineFlag::GlyphValue;
  std::vector<FormRowPlan> left = {{"委比", s, 0, 1}, {"卖⑤", v, 0, 0}, {"卖④", v, 0, 0}, {"卖③", v, 0, 0},
                                   {"卖②", v, 0, 0},  {"卖①", v, 0, 2}, {"买①", v, 0, 0}, {"买②", v, 0, 0},
                                   {"买③", v, 0, 0},  {"买④", v, 0, 0}, {"买⑤", v, 0, 1}, {"成交", v, 0, 0},
                                   {"涨跌", g, 0, 0}, {"幅度", s, 0, 0}};
  std::vector<FormRowPlan> right = {{" 委差", s, 0, 1}};
  // Ten unlabelled depth volumes facing the left group's prices: index 4 stands beside 卖① and
  // index 9 beside 买⑤, so their separators take the same kinds as those two rows.
  for (int i = 0; i < 10; ++i) right.push_back({"", v, CurrentVolume, i == 4 ? 2 : i == 9 ? 1 : 0});
  right.push_back({" 均价", v, 0, 0});
  right.push_back({" 开盘", v, 0, 0});
  right.push_back({" 最高", v, 0, 0});
  if (kind == QuoteFormKind::Bonds) {
    left.push_back({"总手", v, 0, 2});
    left.push_back({"利息", v, TableColour::FixedText, 0});
    right.push_back({" 最低", v, 0, 2});
    right.push_back({" 全价", v, TableColour::FixedText, 0});
  } else if (kind == QuoteFormKind::Funds) {
    left.push_back({"总手", v, 0, 0});
    left.push_back({"净值", v, CurrentVolume, 2});
    left.push_back({"外盘", v, Up, 2});
    left.push_back({"累计净值", v, CurrentVolume, 0});
    right.push_back({" 最低", v, 0, 2});
    right.push_back({" 内盘", v, Down, 2});
    right.push_back({" ", v, CurrentVolume, 0});
  } else {
    left.push_back({"总手", v, TotalVolume, 0});
    left.push_back({"现手", v, CurrentVolume, 2});
    left.push_back({"外盘", v, Up, 2});
    right.push_back({" 最低", v, 0, 0});
    right.push_back({" 总额", v, CurrentVolume, 2});
    right.push_back({" 内盘", v, Down, 2});
  }
  // the left group is the longer one; the right group follows it
  std::vector<FormRowPlan> rows = left;
  rows.insert(rows.end(), right.begin(), right.end());
  return rows;
}
}  // namespace

// The limits are strict: 10000 prints as " 10000", while 123456 prints as " 12.35万". Zero and
// negative volumes give the empty-value text instead of a 0.
CString ScaledVolumeText(double volume) {
  CString text;
  if (volume > 100000000) text.Format(" %.2f亿", volume / 100000000);
  else if (volume > 10000) text.Format(" %.2f万", volume / 10000);
  else if (volume > 0) text.Format(" %.0f", volume);
  else text = GetEmptyValueText();
  return text;
}

// IMPLEMENT_DYNCREATE creates objects through a constructor without arguments, so this one has to
// exist; it yields a stock form with an empty rectangle.
CDrawRStockForm::CDrawRStockForm() : CDrawRStockForm(RECT{}, QuoteFormKind::Stocks) {}

CDrawRStockForm::CDrawRStockForm(const RECT& rect, int kind) : CDrawRTable(rect), kind_(kind) {
  style_ &= ~(TableStyle::BorderLeft | TableStyle::BorderRight);
  AddStyle(TableStyle::LabelColumn | TableStyle::RowsFromDefinitions | TableStyle::BorderTop |
           TableStyle::BorderBottom);
  // Takes off the borders added just above unless page style 1 is set, so it has to come after
  // that AddStyle.
  if (!GetPublicData()->IsPageStyle(1)) style_ &= ~(TableStyle::BorderTop | TableStyle::BorderBottom);
  if (GetPublicData()->IsPageStyle(4)) AddStyle(ObjectStyle::NoRedraw);
  SetHelpID("[个股-右小图基本信息]");
}

int CDrawRStockForm::DefineForm(CQVView* view) {
  const bool compact = GetPublicData()->IsPageStyle(4) != 0;
  CGridLineArray columns, rows;
  GridLineInfo column = MakeLine("12345", LineFlag::FlexibleValue, LineAlign::Centre);
  columns.Add(column);
  const std::vector<FormRowPlan> plans = FormRowPlans(kind_);
  for (const FormRowPlan& plan : plans) {
    GridLineInfo row = MakeLine(plan.label, plan.flags, LineAlign::Right);
    if (plan.valueColour) row.valueColour = TableColourItem(plan.valueColour);
    // Kind 2 separators are dropped in compact pages (page style 4); kind 1 separators stay in
    // both layouts.
    if (plan.separator == 1 || (plan.separator == 2 && !compact)) row = WithSeparator(row);
    rows.Add(row);
  }
  // Half the row count is passed as the group length: the 34 rows of a stock form give 17, the 32
  // of a bond form give 16.
  const TableDefinition definition = TwoGroupFormDefinition(columns, rows, static_cast<int>(plans.size()) / 2, view);
  const int result = DefineTable(definition);
  filledRows_ = static_cast<int>(plans.size());
  return result;
}

void CDrawRStockForm::FillQuote(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t previousClose) {
  Fill(record, extra, dc, previousClose);
}

// A `prev` below 1 stands for the instrument's own previous close: live answers pass 0, a history
// day passes its own reference. Without a stock, a record or a frame it returns before setting a
// cell, so the earlier texts stay.
void CDrawRStockForm::Fill(const uint8_t* record, const uint8_t* extra, CDC* dc, int32_t prev) {
  StockUserInfo* stock = GetStock();
  if (!stock || !record || !FrameOf(nullptr)) return;
  if (prev < 1) prev = stock->prevClose;
  const CodeInfo& code = stock->codeInfo;
  const int unit = GetPriceUnit(&code), decimals = GetPriceDecimals(&code);
  int lot = GetLotSize(&code, Read<int16_t>(record, StockRecord::LotParameter));
  // The lot is a divisor for the volumes below, so a missing or negative one becomes 100.
  if (lot < 1) lot = 100;
  const uint16_t market = GetMarketClass(code.type);
  // 总手, 现手 and the depth count in this unit, fixed at 100 for the stock and foreign classes
  // whatever the lot; 外盘 and 内盘 are divided by the lot itself.
  const int volumeUnit = market == MarketClass::Stocks || market == MarketClass::Foreign ? 100 : lot;
  auto price = [&](int offset) { return Long(Read<int32_t>(record, offset), prev, unit, decimals); };
  // the depth and 委差 in the unit of 总手 and 现手
  auto volume = [&](int offset) { return Double(Read<uint32_t>(record, offset), 0, volumeUnit, 0); };
  // Five unsigned 32-bit volumes can add up to more than 32 bits, and the difference of the sums
  // can be negative, hence signed 64-bit totals.
  int64_t bids = 0, asks = 0;
  for (int i = 0; i < 5; ++i) {
    // Each depth level takes 8 bytes, the price first and its volume 4 bytes later.
    bids += Read<uint32_t>(record, StockRecord::Bid1 + 4 + 8 * i);
    asks += Read<uint32_t>(record, StockRecord::Ask1 + 4 + 8 * i);
  }
  const int32_t last = Read<int32_t>(record, StockRecord::Last);
  const uint32_t total = Read<uint32_t>(record, StockRecord::Volume);
  const float amount = Read<float>(record, StockRecord::Amount);
  std::vector<CString> left, right;
  // 委比
  if (bids + asks != 0 && bids - asks != 0) {
    // Hundredths of a percent, printed with unit 100: bids of 300 against asks of 100 give 200 *
    // 10000 / 400 = 5000, shown as 50.00%. An empty or evenly balanced book shows the empty-value
    // text instead.
    const double ratio = static_cast<double>(bids - asks) * 10000 / static_cast<double>(bids + asks);
    left.push_back(Long(lround(ratio), 0, 100, 2, FormatFlag::Percent));
  } else {
    left.push_back(GetEmptyValueText());
  }
  // Asks run from the fifth level down to the first and bids from the first to the fifth, so the
  // best ask and best bid meet in the middle, as the labels do.
  for (int i = 4; i >= 0; --i) left.push_back(price(StockRecord::Ask1 + 8 * i));
  for (int i = 0; i < 5; ++i) left.push_back(price(StockRecord::Bid1 + 8 * i));
  left.push_back(price(StockRecord::Last));
  // Both prices must be present: without a trade the change would read as a full loss, and `prev`
  // is the divisor of the percentage. A last of 10500 against 10000 gives 500 * 100 / 10000 =
  // 5.00%.
  const bool change = last >= 1 && prev >= 1;
  left.push_back(change ? Long(last - prev, 0, unit, decimals) : GetEmptyValueText());
  left.push_back(change ? Double(static_cast<double>(last - prev) * 100, 0, prev, 2, FormatFlag::Percent)
                        : GetEmptyValueText());
  left.push_back(Double(total, 0, volumeUnit, 0));
  const uint32_t outer = Read<uint32_t>(extra, ExtraBlock::Outer), inner = Read<uint32_t>(extra, ExtraBlock::Inner);
  right.push_back(Long(static_cast<long>(bids - asks), 0, volumeUnit, 0));
  for (int i = 4; i >= 0; --i) right.push_back(volume(StockRecord::Ask1 + 4 + 8 * i));
  for (int i = 0; i < 5; ++i) right.push_back(volume(StockRecord::Bid1 + 4 + 8 * i));
  int32_t average = GetLatestAveragePrice();
  if (market == MarketClass::Stocks && (code.type & 0xF) == 3) average *= 10;
  // An average means nothing before the first trade, so a zero total volume leaves it empty.
  right.push_back(total == 0 ? GetEmptyValueText() : Long(average, prev, unit, decimals));
  right.push_back(price(StockRecord::Open));
  right.push_back(price(StockRecord::High));
  right.push_back(price(StockRecord::Low));
  CString amountText;
  const double a = amount;
  // This bourse's amount is already counted in 万: 25000 prints as " 2.50亿" and 800 as " 800万". The
  // branches below divide the plain amount first, so 250000000 prints as " 2.50亿".
  if (GetMarketBourse(code.type) == Bourse::ShanghaiGold) {
    if (a > 10000) amountText.Format(" %.2f亿", a / 10000);
    else amountText.Format(" %.0f万", a);
  } else if (a > 100000000) {
    amountText.Format(" %.2f亿", a / 100000000);
  } else if (a > 10000) {
    amountText.Format(" %.0f万", a / 10000);
  } else {
    amountText = Double(a * 100, prev, 1, 0);
  }
  if (kind_ == QuoteFormKind::Bonds) {
    const int32_t interest = Read<int32_t>(record, StockRecord::Extra);
    left.push_back(Long(interest, 0, 100, 2, FormatFlag::NoPlus | FormatFlag::NoMinus));
    CString full;
    // Cell 31 is the last of the 32 bond rows, 全价. Its present text is fetched first so that a
    // record without a last price writes the same text back.
    GetCellText(31, full);
    // The interest is in hundredths, as its own row prints it; times 10 it is in thousandths, so
    // an interest of 123 adds 1230 to the raw price.
    if (last != 0) full = Long(last + 10 * interest, 0, unit, decimals);
    right.push_back(full);
  } else if (kind_ == QuoteFormKind::Funds) {
    left.push_back(Long(Read<int32_t>(record, StockRecord::Extra), 0, 10000, 2));
    left.push_back(ScaledVolumeText(static_cast<double>(outer) / lot));
    // the cumulative net value stands beside its own label
    left.push_back(Long(Read<int32_t>(extra, ExtraBlock::Trades), 0, 10000, 2));
    right.push_back(ScaledVolumeText(static_cast<double>(inner) / lot));
    right.push_back(amountText);
  } else {
    left.push_back(Double(Read<uint32_t>(extra, ExtraBlock::Current), 0, volumeUnit, 0));
    left.push_back(ScaledVolumeText(static_cast<double>(outer) / lot));
    right.push_back(amountText);
    right.push_back(ScaledVolumeText(static_cast<double>(inner) / lot));
  }
  // The left texts start at cell 0 and the right ones at the group length. A missing push would
  // shift every later text of its group up by one row.
  int cell = 0;
  for (const CString& text : left) SetCellText(0, cell++, text, dc);
  cell = rowsPerGroup_;
  for (const CString& text : right) SetCellText(0, cell++, text, dc);
}

void CDrawRStockForm::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesFormAnswer(data)) return;
  if (view && !GetView()) SetView(view);
  AnswerReader answer(data, length);
  const bool alternate = GetMarketBourse(stock->codeInfo.type) == Bourse::InternationalGold;
  TableDC dc(view, font_);
  auto fill = [&](const uint8_t* record, const uint8_t* extra, int32_t prev) {
    if (alternate) FillQuoteAlt(record, extra, dc.get(), prev);
    else FillQuote(record, extra, dc.get(), prev);
  };
  // The record an answer carries at `at` in the instrument's own layout (the
  // stock layout, or the 24 bytes of the foreign-exchange class), copied
  // into a record of the stock layout; false when the answer is shorter or
  // the instrument has another layout. A day's record (0x0304, 0x0309) is
  // whole; today's trend answers carry only part of the quote, which goes
  // over the newest real-time record the form took.
  const int recordSize = GetRealTimeDataSize(&stock->codeInfo, 0);
  // Bounds the copies out of an answer by both the instrument's record size and the local buffer.
  const int copied = std::min(recordSize, StockRecord::Size);
  uint8_t trendRecord[StockRecord::Size] = {};
  auto fitsRecord = [&](int at) {
    const bool forex = GetMarketClass(stock->codeInfo.type) == MarketClass::Forex;
    return (recordSize >= StockRecord::Size || forex) && answer.Has(at, copied);
  };
  auto dayRecord = [&](int at) {
    if (!fitsRecord(at)) return false;
    memcpy(trendRecord, data + at, static_cast<size_t>(copied));
    return true;
  };
  uint8_t trendExtra[ExtraBlock::Size] = {};
  auto trendQuote = [&](int at, int extraAt) {
    return fitsRecord(at) && TrendAnswerRecord(data, length, at, trendRecord, copied) &&
           TrendAnswerExtra(data, length, extraAt, trendExtra);
  };
  // An entry's record, copied into a record of the stock layout: a shorter
  // record (another market's) leaves the rest zero instead of being read past.
  uint8_t record[StockRecord::Size] = {};
  // An entry holds the code at 0, the extra block at 8 and the quote record at 32.
  auto fillEntry = [&](const void* entry) {
    const auto* bytes = static_cast<const uint8_t*>(entry);
    CodeInfo entryCode;
    memcpy(&entryCode, bytes, sizeof entryCode);
    const int size = GetRealTimeDataSize(&entryCode, 0);
    memcpy(record, bytes + 32, static_cast<size_t>(std::max(0, std::min<int>(size, StockRecord::Size))));
    // Kept before the fill because later trend answers lay their partial quote over this record.
    KeepRealTimeRecord(record, StockRecord::Size, bytes + 8);
    fill(record, bytes + 8, 0);
  };
  // Handled ahead of the instrument check below: the instrument is looked up among the answer's
  // entries instead. The cells are filled even when the form is hidden; only the redraw depends on
  // visibility.
  if (IsAnswerType(data, 0)) {
    if (InHistoryMode()) return;
    const void* entry = nullptr;
    if (FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return;
    fillEntry(entry);
    if (IsVisible()) RedrawAll(view);
    return;
  }
  if (!IsAnswerForStock(data, stock)) return;
  switch (answer.Type()) {
    case answertype::RealTime: {
      if (InHistoryMode()) return;
      const void* entry = nullptr;
      if (FindRealTimeEntry(data, length, &entry, stock, nullptr) < 0 || !entry) return;
      fillEntry(entry);
      TraceFormTexts(*this);
      break;
    }
    case answertype::Trend:
      // The two numbers are the offsets of the record and the extra block. As in a real-time
      // entry, the record lies 24 bytes after the extra block; the tick answer has both 4 bytes
      // earlier.
      if (InHistoryMode() || !trendQuote(44, 20)) return;
      fill(trendRecord, trendExtra, 0);
      TraceFormTexts(*this);
      NoteFormPageAnswer(*this, answertype::Trend);
      break;
    case answertype::TickTrend:
      // the tick answer's quote takes the general fill whatever the bourse
      if (InHistoryMode() || !trendQuote(40, 16)) return;
      FillQuote(trendRecord, trendExtra, dc.get(), 0);
      TraceFormTexts(*this);
      NoteFormPageAnswer(*this, answertype::TickTrend);
      break;
    case answertype::DayTrend:
    case answertype::RateDayTrend: {
      // Accepted only in history mode and only for the day the trend pane shows, so a late answer
      // for another day can't replace the figures. The copy into trendRecord comes last, after
      // both tests.
      if (!InHistoryMode() || TrendPaneShowsOtherDay(view, answer.I32(16)) || !dayRecord(24)) return;
      const int32_t close = answer.I32(20);
      SetHistoryReferencePrice(close);
      // Zeroed because a day's answer supplies just the first two bytes, read at 188; whatever
      // else Fill reads from the block is 0.
      uint8_t extra[ExtraBlock::Size] = {};
      const uint16_t minute = answer.U16(188);
      memcpy(extra, &minute, 2);
      // The day's own reference is passed so that colours, change and percentage are measured
      // against it, not against today's previous close.
      fill(trendRecord, extra, close);
      break;
    }
    default:
      return;
  }
  // Reached only by the cases that filled the cells; the rejected answers return above without a
  // redraw.
  RedrawAll(view);
}
