/*
 * Keeps the running list of ticks of one instrument, or a list of indexes when the instrument is
 * itself an index. DefineTick picks the columns for a layout, and OnAnswerData decodes pushes and
 * answers and hands their records through TakeTickList to AddTick, or to AddListRow for indexes.
 * AddTick works out each row from the difference to the previous tick, held in the last... fields,
 * so ticks must arrive oldest first and a new instrument or whole list must reset those fields.
 * Columns start at title width and grow with the texts, laid out anew from given_ whenever one
 * widens.
 */
#include "quotation/panels/TickTable.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "platform/winstr.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/QuoteForm.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

IMPLEMENT_DYNCREATE(CDrawRStockTick, CDrawRTable)

using tabletext::Double;
using tabletext::Long;
using tabletext::Read;

namespace {
// One column of a layout. A valueColour of 0 means that DefineTick assigns no colour item to the
// column.
struct TickColumnPlan {
  const char* title;
  uint16_t flags;
  int16_t alignment;
  int valueColour;
};

// The column order is a contract with AddTick and AddListRow, which write by number: 0 time or
// name, 1 price, 2 volume or change, 3 trades or change of interest, 4 the open/close kind. An
// unknown layout gives an empty list, which DefineTick refuses.
std::vector<TickColumnPlan> TickLayoutColumns(int layout) {
  using namespace TableColour;
  const int16_t l = LineAlign::Left, r = LineAlign::Right;
  switch (layout) {
    case TickLayout::Spot:
      return {{"时间", 0x8A00, l, DateTime}, {"最新价", 0x0300, r, 0}, {" 手数", 0x1A00, r, CurrentVolume}};
    case TickLayout::Shenzhen:
      return {{"时间", 0x8A00, l, DateTime},
              {"最新", 0x0300, r, 0},
              {"    手", 0x1A00, r, CurrentVolume},
              {"   笔", 0x8A00, r, 0}};
    case TickLayout::Futures:
      return {{"    时间  ", 0x8200, l, DateTime},
              {" 最新价", 0x0200, r, 0},
              {"手数", 0x1200, r, 0},
              {"增仓", 0x8200, r, 0},
              {"开平仓", 0x8300, r, 0}};
    case TickLayout::Change:
      return {{"  时间 ", 0x8300, l, DateTime}, {"最新价", 0x0A00, r, 0}, {"涨跌", 0x1A00, r, CurrentVolume}};
    case TickLayout::PriceOnly:
      return {{"时间", 0x8A00, l, DateTime}, {"最新价", 0x0A00, r, CurrentVolume}};
    case TickLayout::IndexList:
      return {{"  名称", 0x8300, l, DateTime}, {"最新价", 0x0A00, r, 0}, {"  涨跌", 0x1A00, r, CurrentVolume}};
    default:
      return {};
  }
}

bool TickIsIndex(const StockUserInfo* stock) { return stock && IsIndexCode(stock->codeInfo.type); }

// For the trace: the rows a tick answer left in the list, their cells apart
// by " | ".
void TraceTickRows(const CDrawRStockTick& table, int rows, const StockUserInfo& stock) {
  // Works only when the QUOTATION_TRACE environment variable is set, so the texts are not built in
  // normal use.
  if (!getenv("QUOTATION_TRACE")) return;
  const int columns = static_cast<int>(TickLayoutColumns(table.GetLayout()).size());
  CString texts;
  for (int row = 0; row < rows; ++row) {
    texts += row ? "; " : "";
    for (int column = 0; column < columns; ++column) {
      if (column) texts += " |";
      texts += table.CellText(column, row);
    }
  }
  printf("Quotation: the right panel's tick list of %s took %d ticks:%s\n",
         FixedText(stock.codeInfo.code, sizeof stock.codeInfo.code).GetString(), rows,
         platform::GbkToUtf8(static_cast<const char*>(texts)).c_str());
  fflush(stdout);
}

// Whether every tick counts, also one without a cumulative volume.
bool TickTakesEvery(const CodeInfo& code, bool push) {
  // On false, TakeTickList leaves out ticks whose volume is 0. Foreign, gold and Hong Kong ticks
  // are all taken from pushes, but filtered in whole lists.
  const uint16_t market = GetMarketClass(code.type), bourse = GetMarketBourse(code.type);
  if (market == MarketClass::Forex || bourse == 0x2300) return true;
  return push && (market == MarketClass::Foreign || market == MarketClass::Gold || market == MarketClass::HongKong);
}

// While this holds, OnAnswerData ignores both the trend pushes and today's whole tick lists.
bool TickDelayed(const CodeInfo& code) {
  return GetMarketClass(code.type) == MarketClass::HongKong && commlink::DelayedQuoteInterval() != 0;
}

// The room between a column's text and its neighbour's, and the room of the
// arrow a glyph column draws beside its text.
constexpr int kTickColumnGap = 4, kTickGlyphRoom = 12;
}  // namespace

CDrawRStockTick::CDrawRStockTick() : CDrawRStockTick(RECT{}) {}

// given_ keeps the rectangle that was asked for, so that later layouts start from it and not from
// the result of an earlier one.
CDrawRStockTick::CDrawRStockTick(const RECT& rect) : CDrawRTable(rect), given_(rect) {
  AddStyle(TableStyle::Header | ObjectStyle::NoRedraw);
  if (!GetPublicData()->IsPageStyle(1)) RemoveStyle(TableStyle::BorderTop);
  SetHelpID("[个股-右小图明]");
}

int CDrawRStockTick::DefineTick(CQVView* view, int layout) {
  // Asking for the current layout again returns 0 and leaves the table with its rows untouched; an
  // unknown layout does so too, before layout_ is changed.
  if (layout == layout_) return 0;
  const std::vector<TickColumnPlan> plans = TickLayoutColumns(layout);
  if (plans.empty()) return 0;
  layout_ = layout;
  CGridLineArray columns, rows;
  for (const TickColumnPlan& plan : plans) {
    GridLineInfo column = MakeLine(plan.title, plan.flags, plan.alignment);
    if (plan.valueColour) column.valueColour = TableColourItem(plan.valueColour);
    columns.Add(column);
  }
  GridLineInfo row = MakeLine("", 0, LineAlign::Left);
  rows.Add(row);
  TableDefinition definition;
  definition.styleBits = 0xFFFF;
  definition.columns = static_cast<int>(plans.size());
  // The five futures columns (the time with its seconds, the open/close
  // kind) need some 260 pixels in the fixed-text font, more than the
  // panel's default width: they take the settings' font of the right
  // panel's tables, in which they fit it. The other layouts fit in the
  // fixed-text font.
  definition.font = TableFontItem(layout == TickLayout::Futures ? TableFont::SmallPanel : TableFont::Fixed);
  definition.topBottomColour = TableColourItem(TableColour::HorizontalLine);
  definition.leftRightColour = TableColourItem(TableColour::VerticalLine);
  definition.columnLines = &columns;
  definition.rowLines = &rows;
  definition.view = view;
  const int result = DefineTable(definition);
  TableDC dc(view, font_);
  SizeColumnsToTitles(dc.get());
  // Calls the base class directly, because the override here would also scroll the list.
  CDrawRTable::SetRect(given_, view);
  return result;
}

void CDrawRStockTick::SizeColumnsToTitles(CDC* dc) {
  for (int c = 0; c < columnLines_.GetSize(); ++c) {
    GridLineInfo* column = columnLines_.GetAt(c);
    // the title as it is drawn, its padding blanks too
    const int need = dc->GetTextExtent(column->text).cx + kTickColumnGap;
    // Sets the size outright, so it can also shrink a column that an earlier row had widened. A
    // title 40 pixels wide gives a size of 44; a flexible column gets 44 as its minimum as well,
    // others 0.
    column->size = need;
    column->minimum = column->flags & LineFlag::Flexible ? need : 0;
  }
}

// Only ever widens, and returns true if any column changed, so that the caller lays the table out
// again only when needed.
bool CDrawRStockTick::WidenColumnsToRow(int row, CDC* dc) {
  bool widened = false;
  for (int c = 0; c < columns_ && c < columnLines_.GetSize(); ++c) {
    GridLineInfo* column = columnLines_.GetAt(c);
    CString text = CellText(c, row);
    if (text.IsEmpty()) text = GetEmptyValueText();
    // the text as drawn: the leading mark is dropped unless the column shows
    // signs and the mark is not a plus
    if (!text.IsEmpty() && !((column->flags & LineFlag::Signed) && text[0] != '+')) text = text.Mid(1);
    // A text 36 pixels wide needs 40, or 52 in a column with a glyph.
    int need = dc->GetTextExtent(text).cx + kTickColumnGap;
    if (column->flags & (LineFlag::GlyphAfter | LineFlag::GlyphBefore)) need += kTickGlyphRoom;
    if (column->size < need) {
      column->size = need;
      widened = true;
    }
    if ((column->flags & LineFlag::Flexible) && column->minimum < need) {
      column->minimum = need;
      widened = true;
    }
  }
  return widened;
}

void CDrawRStockTick::SetStocks(const StockUserInfo* records, int count, CQVView* view) {
  CDrawRTable::SetStocks(records, count, view);
  // Without records the list and the last values stay as they are.
  if (!records) return;
  // The old cells are not cleared here; new ticks overwrite them from row 0, because AddTick
  // appends at filledRows_.
  filledRows_ = 0;
  lastVolume_ = 0;
  lastPrice_ = lastInterest_ = lastBid_ = lastAsk_ = 0;
  // -1 marks that no tick has come yet, which turns off AddTick's check of the time order.
  lastMinute_ = lastSeconds_ = -1;
  priceUnit_ = GetPriceUnit(&records->codeInfo);
  decimals_ = static_cast<int16_t>(GetPriceDecimals(&records->codeInfo));
  // another instrument's texts may be narrower
  TableDC dc(view ? view : GetView(), font_);
  SizeColumnsToTitles(dc.get());
  CDrawRTable::SetRect(given_, view ? view : GetView());
}

int CDrawRStockTick::SetRect(const RECT& rect, CQVView* view) {
  // Stored before the base class is asked, so the next layout uses the new rectangle even if this
  // call returns 0.
  given_ = rect;
  if (!CDrawRTable::SetRect(rect, view)) return 0;
  SetScrollPos(view, 0, filledRows_ - rowsPerGroup_);
  return 1;
}

// Scrolls so that the last filled row ends the group. With 30 rows filled and 12 per group it asks
// for row 18 as the first, or 19 with an extra of 1.
void CDrawRStockTick::KeepNewestInSight(CQVView* view, int extra) {
  SetScrollPos(view, 0, filledRows_ - rowsPerGroup_ + extra);
}

// Returns 1 if the key led to a scroll and 0 if it was not used. Left and right move by a whole
// group and need at least two groups; up and down move by one row.
int CDrawRStockTick::OnKey(UINT key, UINT, UINT, CQVView* view) {
  if (cells_.empty() || filledRows_ <= 0 || !IsValidCell(firstColumn_, firstRow_)) return 0;
  int row = firstRow_;
  switch (key) {
    case VK_LEFT:
      if (groups_ < 2 || row - rowsPerGroup_ < 0) return 0;
      row -= rowsPerGroup_;
      break;
    case VK_RIGHT:
      if (groups_ < 2) return 0;
      row += rowsPerGroup_;
      // Past the end it wraps to the same place in the first group: from row 25 with 20 per group
      // and 40 filled, 45 % 20 gives row 5. The max keeps the division from a zero group size.
      if (row > filledRows_) row %= std::max(1, rowsPerGroup_);
      break;
    case VK_UP:
      if (row - 1 < 0) return 0;
      --row;
      break;
    case VK_DOWN:
      // only while the row past the last filled one is out of sight
      if (IsRowShown(filledRows_) || row + 1 >= filledRows_) return 0;
      ++row;
      break;
    default:
      return 0;
  }
  SetScrollPos(view, 0, row);
  return 1;
}

// Filters a tick, writes its row and then remembers it. A negative row appends, and a reference of
// 0 means that the caller has none. Without a dc the texts are still set, but no column is
// widened.
void CDrawRStockTick::AddTick(const StockTick& tick, int row, CDC* dc, int32_t reference) {
  StockUserInfo* stock = GetStock();
  if (!stock || tick.price < 1) return;
  const CodeInfo& code = stock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  if ((layout_ == TickLayout::Spot || layout_ == TickLayout::Shenzhen || layout_ == TickLayout::IndexList) &&
      tick.volume == 0 && GetMarketBourse(code.type) != 0x2300)
    return;
  const bool pricesOnly = layout_ == TickLayout::Change || layout_ == TickLayout::PriceOnly;
  if (pricesOnly) {
    // In the layouts without volume, a repeat is recognised by the same minute, second and price.
    if (tick.seconds == lastSeconds_ && tick.minute == lastMinute_ && tick.price == lastPrice_) return;
    if (lastMinute_ >= 0) {
      int roll = 0;
      const int minute = TrendIndexToMinute(code.type, tick.minute, roll);
      const int lastMinute = TrendIndexToMinute(code.type, lastMinute_, roll);
      // A tick older than the last is dropped only within the same clock hour: after 10:20, one
      // for 10:15 is dropped, but one for 09:30 is taken. The stored minutes are trend indexes, so
      // they are converted before the hours are compared.
      if (minute / 60 == lastMinute / 60 &&
          (tick.minute < lastMinute_ || (tick.minute == lastMinute_ && tick.seconds < lastSeconds_)))
        return;
    }
    lastPrice_ = tick.price;
  }
  // At least 1, since the volume is divided by it further down.
  lotSize_ = std::max(1, GetLotSize(&code, 0));
  // In these cases tick.volume is the running total, so an unchanged total means no new deal. Hong
  // Kong ticks carry their own volume and skip these tests.
  if (market != MarketClass::HongKong && layout_ != TickLayout::PriceOnly && layout_ != TickLayout::Change) {
    if (tick.volume == lastVolume_) return;
    // A growth below one lot is not lost: lastVolume_ stays, so the next tick includes it. With a
    // lot of 100 and a last total of 5000, 5060 is dropped and 5130 then shows 130 / 100 = 1.
    if (market == MarketClass::Stocks && tick.volume > lastVolume_ &&
        tick.volume - lastVolume_ < static_cast<uint32_t>(lotSize_))
      return;
    if (tick.volume < lastVolume_) {
      // a new day's count
      lastVolume_ = tick.volume;
      lastInterest_ = tick.interest;
      lastBid_ = tick.bid;
      lastAsk_ = tick.ask;
      lastPrice_ = tick.price;
      return;
    }
  }
  if (row < 0) row = filledRows_;
  while (columns_ > 0 && static_cast<size_t>((row + 1) * columns_) > cells_.size()) AddRows(1);
  filledRows_ = std::max(filledRows_, row + 1);
  if (FrameOf(nullptr)) {
    // Without a reference from the caller, the stock's reserved value is used if it is at least 1,
    // otherwise the previous close.
    if (reference == 0) reference = stock->reserved >= 1 ? stock->reserved : stock->prevClose;
    CString time;
    uint32_t marker = 0;
    // For Hong Kong the interest field holds a marker character instead of a number, so its bytes
    // are copied as they are.
    memcpy(&marker, &tick.interest, 4);
    if (market != MarketClass::HongKong || marker == 65) {
      CTime clock;
      if (MinuteIndexToTime(clock, code.type, tick.minute, 0))
        time.Format("%02d:%02d:%02d", clock.GetHour(), clock.GetMinute(), tick.seconds);
    } else {
      int roll = 0;
      const int minute = TrendIndexToMinute(code.type, tick.minute, roll);
      // Any marker but 65 takes the place of the seconds: minute 605 with marker 80 gives
      // "10:05P".
      time.Format("%02d:%02d%c", minute / 60, minute % 60, static_cast<char>(marker & 0xFF));
    }
    SetCellText(0, row, time, dc);
    SetCellText(1, row, Long(tick.price, reference, priceUnit_, decimals_), dc);
    if (layout_ == TickLayout::Change) {
      const double change = static_cast<double>(tick.price - reference) / std::max(1, priceUnit_);
      SetCellText(2, row,
                  tick.price < 1 || fabs(change) < 0.001 ? GetEmptyValueText()
                                                         : Long(tick.price - reference, 0, priceUnit_, decimals_),
                  dc);
    }
    int volumeChange = 0;
    bool volumeKnown = true;
    if (!pricesOnly) {
      CString volume;
      if (market == MarketClass::HongKong) {
        const uint32_t v = tick.volume;
        // Cut, not rounded: 999 stays 999, 1500 becomes 1K and 2500000 becomes 2M. The leading
        // blank keeps a place for the mark set below.
        if (v < 1000) volume.Format(" %u", v);
        else if (v < 1000000) volume.Format(" %uK", v / 1000);
        else volume.Format(" %uM", v / 1000000);
        // The deal is judged by the quotes of the tick before it, or by its own if there are none.
        // With a bid of 1000 and an ask of 1002, a price of 1002 gets '+', 1000 gets '-' and 1001
        // a blank.
        const int32_t bid = lastBid_ ? lastBid_ : tick.bid, ask = lastAsk_ ? lastAsk_ : tick.ask;
        volume.SetAt(0, tick.price <= bid ? '-' : tick.price >= ask ? '+' : ' ');
        volumeChange = static_cast<int>(v);
      } else if ((market == MarketClass::Futures || market == MarketClass::Foreign || market == MarketClass::Gold) &&
                 lastVolume_ == 0) {
        // With no earlier total, the whole running volume would pass for a single deal, so the
        // first tick of these markets shows none.
        volume = GetEmptyValueText();
        volumeKnown = false;
      } else {
        // The tests above have already returned for an equal or smaller total, so this unsigned
        // difference cannot wrap. 12300 after 12000 with a lot of 100 gives 3.
        volumeChange = static_cast<int>((tick.volume - lastVolume_) / static_cast<uint32_t>(lotSize_));
        volume.Format(" %d", volumeChange);
        // Here the mark compares with the previous tick's price, unlike the mark of the open/close
        // kind below, which compares with the reference.
        volume.SetAt(0, tick.price < lastPrice_ ? '-' : tick.price > lastPrice_ ? '+' : ' ');
      }
      SetCellText(2, row, volume, dc);
    }
    if (layout_ == TickLayout::Shenzhen) {
      CString trades;
      // In this layout interest is a running count of trades: 843 after 840 shows 3. A falling
      // count shows 0.
      trades.Format(" %d", std::max(0, tick.interest - lastInterest_));
      SetCellText(3, row, trades, dc);
    } else if (layout_ == TickLayout::Futures) {
      // With no earlier value the change is 0, not the whole open interest.
      const int change = lastInterest_ ? tick.interest - lastInterest_ : 0;
      SetCellText(3, row, Long(change, 0, 1, 0), dc);
      // a deal whose volume is not known yet (the list's first) is of no
      // known kind either, rather than "双平" of no volume and no change
      // (and so the empty marker as it stands, with no mark of the price
      // against the reference before it)
      CString kind;
      if (volumeKnown) {
        kind.Format(" %s", OpenCloseText(volumeChange, change, tick.direction));
        if (tick.price < reference) kind = "-" + kind;
        else if (tick.price > reference) kind = "+" + kind;
      } else {
        kind = GetEmptyValueText();
      }
      SetCellText(4, row, kind, dc);
    }
    if (dc && WidenColumnsToRow(row, dc)) CDrawRTable::SetRect(given_, GetView());
  }
  // Must follow the cells, which are computed from the previous tick's values. The price-only
  // layouts do not use volume or interest and leave those fields alone.
  if (!pricesOnly) {
    lastInterest_ = tick.interest;
    lastVolume_ = tick.volume;
    lastBid_ = tick.bid;
    lastAsk_ = tick.ask;
  }
  lastPrice_ = tick.price;
  lastMinute_ = static_cast<int16_t>(tick.minute);
  lastSeconds_ = tick.seconds;
}

// Adds or refreshes one index. The record is an 8-byte code followed by the values of its
// real-time entry, and a negative row means to look for the index by name.
void CDrawRStockTick::AddListRow(const uint8_t* indexRecord, int row, CDC* dc, const StockUserInfo* stock) {
  if (!indexRecord || !stock) return;
  CString name = FixedText(stock->name, 16);
  // Eight bytes are four double-byte characters.
  if (name.GetLength() > 8) name = name.Left(8);
  if (name.IsEmpty()) name = FixedText(stock->codeInfo.code, 6);
  if (row < 0) {
    for (int r = 0; r < filledRows_; ++r)
      if (CellText(0, r).CompareNoCase(name) == 0) {
        row = r;
        break;
      }
  }
  if (row < 0) row = filledRows_;
  while (columns_ > 0 && static_cast<size_t>((row + 1) * columns_) > cells_.size()) AddRows(1);
  filledRows_ = std::max(filledRows_, row + 1);
  // 8 bytes of code, then the last price at offset 12 of the values.
  const int32_t last = Read<int32_t>(indexRecord, 8 + 12);
  SetCellText(0, row, name, dc);
  SetCellText(1, row, Long(last, stock->prevClose, priceUnit_, decimals_), dc);
  const int unit = GetPriceUnit(&stock->codeInfo), decimals = GetPriceDecimals(&stock->codeInfo);
  const double change = static_cast<double>(last - stock->prevClose) / std::max(1, unit);
  SetCellText(
      2, row,
      last <= 0 || fabs(change) < 0.001 ? GetEmptyValueText() : Long(last - stock->prevClose, 0, unit, decimals), dc);
  if (layout_ == TickLayout::Shenzhen) SetCellText(3, row, " ", dc);
  if (dc && WidenColumnsToRow(row, dc)) CDrawRTable::SetRect(given_, GetView());
}

// Builds a real-time request for up to 20 index codes; for an instrument that is not an index it
// returns null with a length of 0. The buffer comes from new[] and no pointer to it is kept here,
// so it passes to the caller.
void* CDrawRStockTick::MakeAskData(void* stockOut, int serial, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  StockUserInfo* stock = GetStock();
  if (!TickIsIndex(stock)) return nullptr;
  CQVBaseMainFrame* frame = FrameOf(nullptr);
  if (!frame) return nullptr;
  DisplayRequest query{};
  query.kind = 256;
  query.flags = ListKind::CodeTypes;
  query.code = stock->codeInfo;
  StockList listed;
  int count = 0;
  frame->GetStockList(&query, &count, &listed, nullptr);
  std::vector<CodeInfo> codes;
  const bool shenzhen = GetMarketBourse(stock->codeInfo.type) == Bourse::Shenzhen;
  // The first listed entry is left out, and for Shenzhen also the positions 6 to 18.
  for (size_t i = 1; i < listed.size() && codes.size() < 20; ++i) {
    if (!listed[i] || (shenzhen && i >= 6 && i <= 18)) continue;
    codes.push_back(listed[i]->codeInfo);
  }
  if (codes.empty()) return nullptr;
  if (stockOut) *static_cast<StockUserInfo**>(stockOut) = stock;
  const int size = 20 + 8 * static_cast<int>(listed.size());
  // Zeroed on allocation, so the header bytes that are not written below go out as 0.
  auto* request = new uint8_t[static_cast<size_t>(std::max(size, 20 + 8 * static_cast<int>(codes.size())))]();
  const uint16_t type = answertype::RealTime;
  memcpy(request, &type, 2);
  request[2] = static_cast<uint8_t>(serial);
  const uint32_t key = GetRequestKey();
  memcpy(request + 4, &key, 4);
  memcpy(request + 8, &stock->codeInfo, 8);
  const int16_t units = static_cast<int16_t>(codes.size());
  memcpy(request + 16, &units, 2);
  for (size_t i = 0; i < codes.size(); ++i) memcpy(request + 20 + 8 * i, &codes[i], 8);
  // Counts only the codes chosen, though the buffer has room for the whole list: 20 codes make 20
  // + 8 * 20 = 180 bytes.
  if (length) *length = static_cast<int16_t>(20 + 8 * codes.size());
  // Only the low byte is kept, matching the single byte written into the request, so that
  // TakesAnswer can compare it with the answer.
  askSerial_ = serial & 0xFF;
  return request;
}

// Appends count records of 24 bytes each, in the order given. The reference is passed on to
// AddTick unchanged, 0 meaning none.
void CDrawRStockTick::TakeTickList(const uint8_t* ticks, int count, int lotSize, CDC* dc, bool allTicks,
                                   int32_t reference) {
  lotSize_ = std::max(1, lotSize);
  for (int i = 0; i < count; ++i) {
    StockTick tick;
    memcpy(&tick, ticks + 24 * i, sizeof tick);
    if (!allTicks && tick.volume == 0) continue;
    AddTick(tick, -1, dc, reference);
  }
}

void CDrawRStockTick::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(*this, data, askSerial_)) return;
  // AddTick lays the table out through GetView(), so the view has to be known before any tick is
  // taken.
  if (view && !GetView()) SetView(view);
  const CodeInfo& code = stock->codeInfo;
  const uint16_t market = GetMarketClass(code.type);
  AnswerReader answer(data, length);
  TableDC dc(view, font_);
  const bool index = TickIsIndex(stock);
  // Walks entries of varying size and adds the named indexes of the same bourse. With requireLast,
  // an entry without a last price is passed over.
  auto listEntries = [&](bool requireLast) {
    const int count = answer.I32(16);
    int at = 20;
    for (int i = 0; i < count; ++i) {
      if (!answer.Has(at, 8)) break;
      CodeInfo entryCode;
      memcpy(&entryCode, data + at, 8);
      // The size of an entry depends on its code, so after an invalid one the start of the next is
      // unknown and the walk ends.
      if (!IsValidCode(&entryCode)) break;
      const int size = GetRealTimeDataSize(&entryCode, 32);
      if (size <= 32 || !answer.Has(at, size)) break;
      StockUserInfo* listed = FindStockInfo(&entryCode, false);
      uint8_t record[8 + 80] = {};
      memcpy(record, &entryCode, 8);
      // Skips the 32-byte head and copies at most 80 bytes of values; an entry of 72 bytes gives
      // 40, and the rest of the record stays 0.
      memcpy(record + 8, data + at + 32, std::min(80, size - 32));
      const int32_t last = Read<int32_t>(record, 8 + 12);
      if (listed && IsIndexCode(entryCode.type) && GetMarketBourse(entryCode.type) == GetMarketBourse(code.type) &&
          listed->name[0] && (!requireLast || last >= 1))
        AddListRow(record, -1, dc.get(), listed);
      at += size;
    }
  };
  if (IsAnswerType(data, 0)) {
    if (InHistoryMode() || market == MarketClass::HongKong) return;
    if (index) {
      listEntries(false);
    } else {
      const void* found = nullptr;
      if (FindRealTimeEntry(data, length, &found, stock, nullptr) < 0 || !found) return;
      const auto* entry = static_cast<const uint8_t*>(found);
      const uint8_t* record = entry + 32;
      // A push holds a snapshot, so a tick is put together from it. The offsets of bid and ask
      // depend on the instrument's layout; a forex entry sets no volume, which therefore stays 0.
      StockTick tick{};
      tick.minute = Read<uint16_t>(entry, 8);
      tick.seconds = entry[10];
      tick.price = Read<int32_t>(record, 12);
      if (HasFuturesLayout(code)) {
        tick.volume = Read<uint32_t>(record, 16);
        tick.bid = Read<int32_t>(record, 84);
        tick.ask = Read<int32_t>(record, 124);
        tick.interest = Read<int32_t>(record, 20);
      } else if (market == MarketClass::Forex) {
        tick.bid = Read<int32_t>(record, 16);
        tick.ask = Read<int32_t>(record, 20);
      } else {
        tick.volume = Read<uint32_t>(record, 16);
        tick.bid = Read<int32_t>(record, 24);
        tick.ask = Read<int32_t>(record, 64);
        // For other instruments the number of trades travels in the interest field, which is where
        // AddTick reads it for the Shenzhen layout.
        tick.interest = Read<int32_t>(entry, 8 + ExtraBlock::Trades);
      }
      // 1 for a deal at or above a known ask, otherwise 0.
      tick.direction = tick.ask && tick.price >= tick.ask ? 1 : 0;
      AddTick(tick, -1, dc.get(), 0);
      KeepNewestInSight(view, 0);
    }
    if (IsVisible()) RedrawAll(view);
    return;
  }
  if (IsTrendPushAnswer(data)) {
    if (InHistoryMode() || TickDelayed(code)) return;
    const int offset = FindEntry12(data, length, stock);
    if (offset < 0) return;
    const int entry = 20 + offset;
    const int count = answer.Fitting(entry + 12, answer.I32(entry + 8), 24);
    if (count <= 0) return;
    // Offsets 24 and 28 lie in the first tick, which starts at entry + 12: its bid and ask become
    // the base for judging that tick.
    lastBid_ = answer.I32(entry + 24);
    lastAsk_ = answer.I32(entry + 28);
    TakeTickList(data + entry + 12, count, GetLotSize(&code, 0), dc.get(), TickTakesEvery(code, true), 0);
    KeepNewestInSight(view, 0);
    if (IsVisible()) RedrawAll(view);
    return;
  }
  if (!IsAnswerForStock(data, stock)) return;
  const uint16_t type = answer.Type();
  if (type == answertype::RealTime) {
    if (InHistoryMode() || !index) return;
    listEntries(true);
  } else if (type == answertype::TickTrend || type == answertype::Ticks || type == answertype::TicksOfLength) {
    if (InHistoryMode() || TickDelayed(code)) return;
    int count = 0, first = 0, lot = GetLotSize(&code, 0);
    const uint8_t* ticks = nullptr;
    if (type == answertype::TickTrend) {
      count = answer.Fitting(208, answer.I32(204), 24);
      // A trend answer may hold more ticks than are wanted, so only the last 18 are taken: of 50
      // the first is number 32.
      first = std::max(0, count - 18);
      ticks = data + 208;
    } else {
      count = answer.Fitting(20, answer.I32(16), 24);
      ticks = data + 20;
    }
    // An answer without ticks leaves the present list standing; otherwise the list is started
    // over, so old and new rows never mix.
    if (count > 0) {
      lastVolume_ = 0;
      lastInterest_ = lastPrice_ = 0;
      filledRows_ = 0;
      lastBid_ = Read<int32_t>(ticks + 24 * first, 12);
      lastAsk_ = Read<int32_t>(ticks + 24 * first, 16);
      lastMinute_ = lastSeconds_ = -1;
      TakeTickList(ticks + 24 * first, count - first, lot, dc.get(), TickTakesEvery(code, false), 0);
      KeepNewestInSight(view, 1);
      TraceTickRows(*this, filledRows_, *stock);
    }
  } else if (type == answertype::HistoryTicks) {
    if (!InHistoryMode()) return;
    const int count = answer.Fitting(20, answer.I32(16), 24);
    if (count > 0) {
      const uint8_t* ticks = data + 20;
      // When the last record has a volume, the first record's total becomes the base. Totals of
      // 100, 300 and 600 then show deals of 200 and 300 shares, and the first record adds no row
      // where AddTick compares totals.
      lastVolume_ = Read<uint32_t>(ticks + 24 * (count - 1), 8) != 0 ? Read<uint32_t>(ticks, 8) : 0;
      filledRows_ = 0;
      lastBid_ = Read<int32_t>(ticks, 12);
      lastAsk_ = Read<int32_t>(ticks, 16);
      lastInterest_ = Read<int32_t>(ticks, 20);
      // Past days are measured against the reference price of the history mode, not against
      // today's previous close.
      TakeTickList(ticks, count, GetLotSize(&code, 0), dc.get(), market == MarketClass::Forex,
                   GetHistoryReferencePrice());
    }
  } else {
    return;
  }
  // If rows have run past the visible groups, the list moves to its end and the anchor goes with
  // it. With first row 13, one group of 18 and 32 rows, 32 is more than 31, so row 14 becomes the
  // first.
  if (filledRows_ > firstRow_ + rowsPerGroup_ * groups_) {
    SetScrollPos(view, 0, filledRows_ - rowsPerGroup_);
    anchorColumn_ = 0;
    anchorRow_ = filledRows_ - rowsPerGroup_;
  } else {
    RedrawAll(view);
  }
}
