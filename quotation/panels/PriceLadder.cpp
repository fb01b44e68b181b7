/*
 * Draws a chart of the volume traded at each price, with bid volume to the right of a centre line
 * and ask volume to the left, around a reference price halfway up. OnAnswerData turns answers into
 * ticks, AddTicks gathers them into levels_ and works out the largest volume and the price range,
 * and Draw fits a grid and a price scale to the plot. Draw also leaves behind the row prices and
 * level prices that YOfPrice and HitTestHandle read, so those two depend on it having run. Clicks,
 * keys and the wheel move a cursor over the levels, whose figures appear in the header band.
 */
#include "quotation/panels/PriceLadder.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <climits>

#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/panels/TickTable.h"
#include "quotation/trend/TrendRecords.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

using tabletext::Read;

IMPLEMENT_DYNCREATE(CDrawSpread, CQVDrawObj)

namespace {
constexpr int LadderHeaderGap = 9;
constexpr int LadderMinimumWidth = 72, LadderMinimumHeight = 54;
// Style bit that Draw sets while there are no levels and removes once there are.
constexpr uint32_t LadderNoLevels = 0x8;

// Stops at nine digits, so the result fits an int; zero or negative decimals give 1.
int LadderPower10(int decimals) {
  int value = 1;
  for (int i = 0; i < decimals && i < 9; ++i) value *= 10;
  return value;
}

COLORREF LadderColour(int id, COLORREF fallback) { return TableColourOf(TableColourItem(id), fallback); }

// Returns the font that was selected before, or null when the wanted font is missing, which tells
// Draw there is nothing to put back.
CFont* LadderSelectFont(CDC* dc, int fontId) {
  FontProperty* font = TableFontItem(fontId);
  return font && font->font ? dc->SelectObject(font->font) : nullptr;
}
}  // namespace

// The second rectangle holds distances, not a place: 60 on the left, 30 above, 30 on the right and
// 40 below the plot.
CDrawSpread::CDrawSpread() : CDrawSpread(RECT{}, RECT{60, 30, 30, 40}) {}

CDrawSpread::CDrawSpread(const RECT& rect, const RECT& margins) : CQVDrawObj(rect), margins_(margins) {
  PlotFromRect(rect);
  StockUserInfo empty;
  CQVDrawObj::SetStock(&empty);
  SetHelpID("[个股-右小图价]");
}

CDrawSpread::~CDrawSpread() = default;

// Takes the margins off the outer rectangle: 0, 0, 300, 400 with the default margins gives a plot
// of 60, 30, 270, 360. If the right or bottom edge would fall below 0, that direction collapses to
// nothing, and CalcGrid then finds no room in it.
void CDrawSpread::PlotFromRect(const RECT& rect) {
  plot_ = RECT{rect.left + margins_.left, rect.top + margins_.top, rect.right - margins_.right,
               rect.bottom - margins_.bottom};
  if (rect.right - margins_.right < 0) plot_.left = plot_.right = 0;
  if (rect.bottom - margins_.bottom < 0) plot_.top = plot_.bottom = 0;
}

// Unit and lot size are held at 1 or more because prices and volumes are divided by them. The
// levels are not touched here; ClearLevels or a full tick list removes them.
void CDrawSpread::UpdateStock(const StockUserInfo* stock, int, CQVView*) {
  if (!stock) return;
  CQVDrawObj::SetStock(stock);
  priceUnit_ = std::max(1, GetPriceUnit(&stock->codeInfo));
  decimals_ = GetPriceDecimals(&stock->codeInfo);
  lotSize_ = std::max(1, GetLotSize(&stock->codeInfo, 0));
}

void CDrawSpread::Redraw(CQVView* view) {
  redrawRect_ = rect_;
  if (view) view->RedrawObject(this);
}

// Asks for a redraw just when there was something to remove. previousTotal_ stays; a full list
// resets it in AddTicks.
void CDrawSpread::ClearLevels() {
  const bool had = !levels_.empty();
  levels_.clear();
  levels_.shrink_to_fit();
  if (had && GetView()) Redraw(GetView());
}

int CDrawSpread::SetRect(const RECT& rect, CQVView* view) {
  const int result = CQVDrawObj::SetRect(rect, view);
  // Plot and grid are worked out again when the base returns nonzero.
  if (result) {
    PlotFromRect(rect);
    CalcGrid();
  }
  return result;
}

// Builds a request of 28 bytes for today's ticks or 44 for a past day's, which adds the day at
// byte 32. The buffer comes from new[], is zero-filled and passes to the caller, with its size in
// length. stockOut points to an instrument pointer, which is filled in if it is still null.
void* CDrawSpread::MakeAskData(void* stockOut, int serial, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  StockUserInfo* stock = GetStock();
  if (!stock) return nullptr;
  if (stockOut) {
    auto** out = static_cast<StockUserInfo**>(stockOut);
    if (!*out) *out = stock;
  }
  const bool history = IsStyle(TableStyle::HistoryDay) != 0;
  if (history) levels_.clear();
  const int size = history ? 44 : 28;
  auto* request = new uint8_t[static_cast<size_t>(size)]();
  const uint16_t type = history ? answertype::HistoryTicks : answertype::Ticks;
  memcpy(request, &type, 2);
  request[2] = static_cast<uint8_t>(serial);
  const uint32_t key = GetRequestKey();
  memcpy(request + 4, &key, 4);
  memcpy(request + 8, &stock->codeInfo, 8);
  const int16_t units = history ? 3 : 1;
  memcpy(request + 16, &units, 2);
  memcpy(request + 20, &stock->codeInfo, 8);
  if (history) {
    const uint16_t all = 0xFFFF;
    memcpy(request + 28, &all, 2);
    const int32_t day = TrendPaneDay(GetView());
    memcpy(request + 32, &day, 4);
  }
  if (length) *length = static_cast<int16_t>(size);
  // The request has one byte for the serial, so the same low byte is kept for matching the answer:
  // serial 300 is remembered as 44.
  askSerial_ = serial & 0xFF;
  return request;
}

void CDrawSpread::OnAnswerData(const void* notification, CQVView* view) {
  const uint8_t* data = nullptr;
  int length = 0;
  StockUserInfo* stock = GetStock();
  if (!NotifiedAnswer(notification, data, length) || !stock || !TakesAnswer(*this, data, askSerial_)) return;
  if (view && !GetView()) SetView(view);
  const bool history = IsStyle(TableStyle::HistoryDay) != 0;
  const CodeInfo& code = stock->codeInfo;
  AnswerReader answer(data, length);
  if (IsAnswerType(data, 0)) {
    // A ladder of a past day takes no live data, and Hong Kong trades arrive as tick pushes
    // instead.
    if (history || GetMarketClass(code.type) == MarketClass::HongKong || answer.I32(16) <= 0) return;
    const void* found = nullptr;
    if (FindRealTimeEntry(data, length, &found, stock, nullptr) < 0 || !found) return;
    // The record begins 32 bytes into the entry. Its fields are copied into a single tick so that
    // live data goes through the same AddTicks as a list.
    const uint8_t* record = static_cast<const uint8_t*>(found) + 32;
    StockTick tick{};
    tick.price = Read<int32_t>(record, 12);
    // Forex records have the bid and ask at bytes 16 and 20, where the others have the running
    // volume at 16.
    if (GetMarketClass(code.type) == MarketClass::Forex) {
      tick.bid = Read<int32_t>(record, 16);
      tick.ask = Read<int32_t>(record, 20);
    } else {
      tick.volume = Read<uint32_t>(record, 16);
      // the best bid and ask where the instrument's record keeps them
      const bool futures = HasFuturesLayout(code);
      tick.bid = Read<int32_t>(record, futures ? 84 : 24);
      tick.ask = Read<int32_t>(record, futures ? 124 : 64);
    }
    AddTicks(&tick, 1, false, view, 0);
    return;
  }
  if (!IsAnswerForStock(data, stock)) return;
  const uint16_t type = answer.Type();
  if (type == answertype::PushTicks) {
    if (history) return;
    const int offset = FindEntry12(data, length, stock);
    if (offset < 0) return;
    const int entry = 20 + offset;
    const int count = answer.Fitting(entry + 12, answer.I32(entry + 8), 24);
    if (count <= 0) return;
    std::vector<StockTick> ticks(static_cast<size_t>(count));
    memcpy(ticks.data(), data + entry + 12, sizeof(StockTick) * ticks.size());
    AddTicks(ticks.data(), count, false, view, 0);
  } else if (type == answertype::Ticks || type == answertype::HistoryTicks) {
    // AddTicks refuses to work without the main frame. Testing for it here, before ClearLevels,
    // keeps the present ladder from being emptied for nothing.
    if (!GetBaseMainFrame(view ? view : GetView())) return;
    // A list of today's ticks would put the wrong day into a history ladder.
    if (history && type != answertype::HistoryTicks) return;
    const int count = answer.Fitting(20, answer.I32(16), 24);
    // An empty list leaves the present levels standing.
    if (count <= 0) return;
    std::vector<StockTick> ticks(static_cast<size_t>(count));
    memcpy(ticks.data(), data + 20, sizeof(StockTick) * ticks.size());
    ClearLevels();
    // A reference of 0 makes AddTicks use the instrument's previous close; a past day brings its
    // own.
    AddTicks(ticks.data(), count, true, view, history ? GetHistoryReferencePrice() : 0);
  }
}

// Binary search that also gives the insertion point. With levels 520, 510 and 500, a search for
// 515 looks at 510, then 520, and returns 1 with found false. AddTicks inserts at this index,
// which is what keeps the levels descending for the cursor and the click search.
int CDrawSpread::LevelIndex(int32_t price, bool& found) const {
  // descending prices
  int low = 0, high = static_cast<int>(levels_.size());
  while (low < high) {
    const int middle = (low + high) / 2;
    if (levels_[static_cast<size_t>(middle)].price == price) {
      found = true;
      return middle;
    }
    if (levels_[static_cast<size_t>(middle)].price > price) low = middle + 1;
    else high = middle;
  }
  found = false;
  return low;
}

// Adds ticks to the levels, then works out the scale and asks for a redraw. Outside Hong Kong the
// volume is a running total, so totals of 1000, 1400 and 1400 add 1000, 400 and nothing; a Hong
// Kong tick adds its own volume. With full set, the levels and the running total start from zero;
// otherwise the ticks continue from the last total.
void CDrawSpread::AddTicks(const StockTick* ticks, int count, bool full, CQVView* view, int32_t reference) {
  StockUserInfo* stock = GetStock();
  if (!ticks || count <= 0 || !stock || !GetBaseMainFrame(view ? view : GetView())) return;
  const CodeInfo& code = stock->codeInfo;
  priceUnit_ = std::max(1, GetPriceUnit(&code));
  decimals_ = GetPriceDecimals(&code);
  reference_ = reference != 0 ? reference : stock->prevClose;
  if (full) {
    previousTotal_ = 0;
    levels_.clear();
  }
  const bool perTrade = GetMarketClass(code.type) == MarketClass::HongKong;
  for (int i = 0; i < count; ++i) {
    const StockTick& tick = ticks[i];
    if (tick.volume == 0) continue;
    const int64_t increment =
        perTrade ? static_cast<int64_t>(tick.volume) : static_cast<int64_t>(tick.volume) - previousTotal_;
    if (increment > 0) {
      bool found = false;
      const int at = LevelIndex(tick.price, found);
      if (!found) levels_.insert(levels_.begin() + at, SpreadLevel{tick.price, 0, 0});
      SpreadLevel& level = levels_[static_cast<size_t>(at)];
      const int32_t amount = static_cast<int32_t>(std::min<int64_t>(increment, INT32_MAX));
      // A trade exactly at the bid or the ask goes to that side, with the bid tested first, so it
      // wins when the two are equal. A price between them goes to the nearer: with bid 998 and ask
      // 1002, 999 is 1 from the bid and 3 from the ask, so it counts as bid volume.
      if (tick.price == tick.bid) {
        level.bidVolume += amount;
      } else if (tick.price == tick.ask) {
        level.askVolume += amount;
      } else {
        const int64_t toBid = llabs(static_cast<int64_t>(tick.price) - tick.bid);
        const int64_t toAsk = llabs(static_cast<int64_t>(tick.price) - tick.ask);
        if (toBid == toAsk) {
          level.bidVolume += amount / 2;
          level.askVolume += amount / 2;
        } else if (toBid < toAsk) {
          level.bidVolume += amount;
        } else {
          level.askVolume += amount;
        }
      }
    }
    // Follows the total even when it did not rise, so a total that falls becomes the new base for
    // the next tick.
    previousTotal_ = tick.volume;
  }
  largest_ = 0;
  // The largest volume on one side of one level; bars and volume labels are scaled to it.
  for (const SpreadLevel& level : levels_) largest_ = std::max({largest_, level.bidVolume, level.askVolume});
  // The range must be wide enough for a row to cover at least one displayed price step. With a
  // unit of 1000, 2 decimals and 10 rows, a step is 1000 / 100 = 10 and the half range is 10 x 5 =
  // 50. The loop below widens it to the farthest level, so a level 80 from the reference makes it
  // 80.
  int minimum = 0;
  if (decimals_ >= 1) {
    const double step = static_cast<double>(priceUnit_) / LadderPower10(decimals_);
    minimum = static_cast<int>(floor(reference_ + step * (rowCount_ / 2) + 0.5)) - reference_;
  } else {
    minimum = rowCount_ / 2;
  }
  halfRange_ = minimum;
  for (const SpreadLevel& level : levels_) halfRange_ = std::max(halfRange_, abs(level.price - reference_));
  CalcGrid();
  Redraw(view ? view : GetView());
}

// Lays out the grid edges from plot_. In each direction either the count is fixed and the size
// follows, or the size is set and the count follows. Spare pixels are spread over the cells: a
// height of 100 with rows of 18 gives 5 rows, 20 apart. If no column fits, the rows are not laid
// out either, and both edge lists stay empty.
void CDrawSpread::CalcGrid() {
  columnX_.clear();
  rowY_.clear();
  const int width = plot_.right - plot_.left, height = plot_.bottom - plot_.top;
  if (columnsFixed_) columnWidth_ = columnCount_ > 0 ? width / columnCount_ : 0;
  else columnCount_ = columnWidth_ > 0 ? width / columnWidth_ : 0;
  if (columnCount_ <= 0) return;
  columnX_.resize(static_cast<size_t>(columnCount_) + 1);
  float x = static_cast<float>(plot_.left);
  const float columnStep = static_cast<float>(width) / columnCount_;
  for (int i = 0; i <= columnCount_; ++i) {
    columnX_[static_cast<size_t>(i)] = static_cast<int>(lroundf(x));
    x += columnStep;
  }
  // The steps are added up in floating point, so the outer edges are set exactly to those of the
  // plot. One more edge than there are columns is stored.
  columnX_.front() = plot_.left;
  columnX_.back() = plot_.right;
  if (rowsFixed_) rowHeight_ = rowCount_ > 0 ? height / rowCount_ : 0;
  else rowCount_ = rowHeight_ > 0 ? height / rowHeight_ : 0;
  if (rowCount_ <= 0) return;
  rowY_.resize(static_cast<size_t>(rowCount_) + 1);
  // Rows count upwards from the bottom, so rowY_[0] is the bottom edge and prices rise with the
  // index.
  float y = static_cast<float>(plot_.bottom);
  const float rowStep = static_cast<float>(height) / rowCount_;
  for (int i = 0; i <= rowCount_; ++i) {
    rowY_[static_cast<size_t>(i)] = static_cast<int>(lroundf(y));
    y -= rowStep;
  }
  rowY_.front() = plot_.bottom;
  rowY_.back() = plot_.top;
}

// Setting a size lets the count follow the plot; setting a count lets the size follow. The latest
// call for a direction decides.
void CDrawSpread::SetRowHeight(int height) {
  rowHeight_ = height;
  rowsFixed_ = false;
  CalcGrid();
}
void CDrawSpread::SetColumnWidth(int width) {
  columnWidth_ = width;
  columnsFixed_ = false;
  CalcGrid();
}
void CDrawSpread::SetRowCount(int count) {
  rowCount_ = count;
  rowsFixed_ = true;
  CalcGrid();
}
void CDrawSpread::SetColumnCount(int count) {
  columnCount_ = count;
  columnsFixed_ = true;
  CalcGrid();
}

CString CDrawSpread::PriceText(int32_t price) const {
  CString text;
  if (decimals_ <= 0) {
    text.Format("%ld", static_cast<long>(price / priceUnit_));
    return text;
  }
  const int scale = LadderPower10(decimals_);
  long fraction = labs(static_cast<long>(price)) % priceUnit_;
  if (priceUnit_ < scale) fraction = fraction * (scale / priceUnit_);
  else fraction = fraction / (priceUnit_ / scale);
  text.Format("%ld.%0*ld", static_cast<long>(price / priceUnit_), decimals_, fraction);
  return text;
}

// Finds the height of a price from rowPrices_, which Draw must have filled. INT_MIN means there is
// no scale yet or the price lies outside it.
int CDrawSpread::YOfPrice(int32_t price) const {
  const int rows = static_cast<int>(rowPrices_.size());
  if (rows < 2 || topPrice_ == bottomPrice_ || static_cast<int>(rowY_.size()) < rows) return INT_MIN;
  for (int r = 0; r + 1 < rows; ++r) {
    const int lower = rowPrices_[static_cast<size_t>(r)], upper = rowPrices_[static_cast<size_t>(r) + 1];
    if (price < lower || price > upper) continue;
    // the nearer row; a tie goes to the lower one
    const int near = (price - lower) <= (upper - price) ? r : r + 1;
    int y = 0;
    if (near >= 1) {
      // Moves from the nearer row in proportion to the price difference. With rows 20 pixels and
      // 10 in price apart and 1010 at y 200, a price of 1007 lands at 200 + 20 x 3 / 10 = 206,
      // which is lower on the screen.
      y = rowY_[static_cast<size_t>(near)] +
          static_cast<int>(lround((rowY_[static_cast<size_t>(near) - 1] - rowY_[static_cast<size_t>(near)]) *
                                  (rowPrices_[static_cast<size_t>(near)] - price) / pricePerRow_));
    } else {
      // The bottom row has no row below it to measure against, so a price just above it is placed
      // in the middle of the first cell.
      y = price == rowPrices_[0] ? rowY_[0] : (rowY_[0] + rowY_[1]) / 2;
    }
    if (y < plot_.top) y = plot_.top + lineWidth_;
    if (y > plot_.bottom) y = plot_.bottom - lineWidth_;
    return y;
  }
  return INT_MIN;
}

void CDrawSpread::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CQVView* view = GetView();
  // In this layout a plot that is too small is enlarged to the right and downwards, and rect_
  // grows with it, so drawing can change the object's size. At the minimum the grid gets 72 / 36 =
  // 2 columns and 54 / 18 = 3 rows, which become 4 below.
  if ((style_ & 0xF000) == SpreadPanelLayout) {
    if (plot_.right - plot_.left < LadderMinimumWidth) {
      plot_.right = plot_.left + LadderMinimumWidth;
      rect_.right = plot_.right + margins_.right;
    }
    if (plot_.bottom - plot_.top < LadderMinimumHeight) {
      plot_.bottom = plot_.top + LadderMinimumHeight;
      rect_.bottom = plot_.bottom + margins_.bottom;
    }
  }
  if (view) {
    view->EraseBackground(dc, rect_);
  } else {
    CBrush back(LadderColour(TableColour::Background, RGB(0, 0, 0)));
    dc->FillRect(&rect_, &back);
  }
  RECT meet{};
  if (levels_.empty()) {
    // Without levels just the background is painted. The style bit is taken off again even when
    // the clip misses the ladder, because RemoveStyle runs before the intersection is tested.
    AddStyle(LadderNoLevels);
  } else if (RemoveStyle(LadderNoLevels), ::IntersectRect(&meet, &clip, &rect_)) {
    rowHeight_ = 18;
    columnWidth_ = 36;
    // The calls below may have fixed the counts in an earlier drawing; clearing the flags lets
    // them follow the present plot size again.
    rowsFixed_ = columnsFixed_ = false;
    CalcGrid();
    if (rowCount_ > 0 && columnCount_ > 0) {
      // Both counts are made even so that a grid line falls exactly on the reference price and on
      // the centre. A plot 210 wide and 330 high gives 5 columns and 18 rows, and the columns are
      // raised to 6.
      if (rowCount_ % 2) SetRowCount(rowCount_ + 1);
      if (columnCount_ % 2) SetColumnCount(columnCount_ + 1);
      const int rows = rowCount_, columns = columnCount_;
      const int minimumStep = std::max(1, priceUnit_ / LadderPower10(std::max(0, decimals_)));
      // A row covers at least one displayed step: a half range of 80 over 18 rows would give 8.9,
      // so with a step of 10 it becomes 10. Around a reference of 1000 the scale then runs from
      // 910 to 1090.
      pricePerRow_ = std::max(2.0 * halfRange_ / rows, static_cast<double>(minimumStep));
      topPrice_ = static_cast<int>(reference_ + (rows / 2) * pricePerRow_ + 0.5);
      bottomPrice_ = static_cast<int>(reference_ - (rows / 2) * pricePerRow_ + 0.5);
      thickness_ = std::max(1, static_cast<int>((plot_.bottom - plot_.top) / 140));
      // Rounds the bar thickness up to one of these steps: a plot 560 high gives 4, which becomes
      // 5. Anything above 7 stays as it is.
      for (int step : {1, 2, 3, 5, 7})
        if (thickness_ <= step) {
          thickness_ = step;
          break;
        }
      // The full width stands for twice the largest volume, half for each side: 600 over 6 columns
      // is 200 a column.
      volumePerColumn_ = 2.0 * largest_ / columns;
      // grid lines
      CPen solid(PS_SOLID, lineWidth_, LadderColour(TableColour::HorizontalLine, RGB(128, 0, 0)));
      CPen dotted(PS_DOT, 1, LadderColour(TableColour::HorizontalLine, RGB(128, 0, 0)));
      CPen* oldPen = dc->SelectObject(&solid);
      for (int y : rowY_) {
        dc->MoveTo(plot_.left, y);
        dc->LineTo(plot_.right, y);
      }
      for (int y : {plot_.top - LadderHeaderGap, plot_.bottom + LadderHeaderGap}) {
        dc->MoveTo(plot_.left, y);
        dc->LineTo(plot_.right, y);
      }
      const int centreIndex = (columns + 1) / 2;
      for (int i = 0; i <= columns; ++i) {
        // Even lines are solid and odd ones dotted; the centre line is solid even when its index
        // is odd, as with 6 columns, where it is 3.
        dc->SelectObject(i % 2 == 0 || i == centreIndex ? &solid : &dotted);
        const int x = columnX_[static_cast<size_t>(i)];
        dc->MoveTo(x, plot_.top - LadderHeaderGap);
        dc->LineTo(x, plot_.bottom + LadderHeaderGap);
      }
      dc->SelectObject(&solid);
      const int centre = columnX_[static_cast<size_t>(centreIndex)];
      for (int dx : {-lineWidth_, lineWidth_}) {
        dc->MoveTo(centre + dx, plot_.top - LadderHeaderGap);
        dc->LineTo(centre + dx, plot_.bottom + LadderHeaderGap);
      }
      // The pens are destroyed at the end of this block, so neither may still be selected then.
      dc->SelectObject(oldPen);
      // price labels
      CFont* oldFont = LadderSelectFont(dc, TableFont::Axis);
      // These row prices have to be filled before the bars, because YOfPrice reads them. They are
      // stored even for rows whose label is skipped.
      rowPrices_.assign(static_cast<size_t>(rows) + 1, 0);
      double price = reference_ - rows * pricePerRow_ / 2;
      const int centreRow = (rows + 1) / 2;
      for (int j = 0; j <= rows; ++j, price += pricePerRow_) {
        const int32_t rowPrice = static_cast<int32_t>(price + 0.5);
        rowPrices_[static_cast<size_t>(j)] = rowPrice;
        if (reference_ <= 0 || rowPrice / priceUnit_ < 0) continue;
        // Rows below the centre take the falling colour, the centre row the level colour and those
        // above it the rising colour.
        dc->SetTextColor(j < centreRow    ? LadderColour(TableColour::Down, RGB(0, 230, 0))
                         : j == centreRow ? LadderColour(TableColour::Level, RGB(255, 255, 255))
                                          : LadderColour(TableColour::Up, RGB(255, 0, 0)));
        const CString text = PriceText(rowPrice);
        const int gap = decimals_ > 0 ? 3 : 2;
        RECT label{rect_.left, rowY_[static_cast<size_t>(j)] - 8, plot_.left - gap, rowY_[static_cast<size_t>(j)] + 8};
        dc->DrawText(text, -1, &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      // volume labels
      for (int i = 0; i <= columns; i += 2) {
        const double value = i == 0 || i == columns ? static_cast<double>(largest_) / lotSize_
                                                    : fabs(i * volumePerColumn_ - largest_) / lotSize_;
        CString text;
        text.Format("%ld", static_cast<long>(floor(value + 0.5)));
        dc->SetTextColor(i == centreIndex ? RGB(255, 255, 255)
                                          : LadderColour(TableColour::TitleText, RGB(192, 192, 192)));
        const int x = columnX_[static_cast<size_t>(i)];
        RECT label{x - 30, plot_.bottom + 13, x + 30, plot_.bottom + 29};
        dc->DrawText(text, -1, &label, DT_CENTER | DT_TOP | DT_SINGLELINE);
      }
      // bars
      const COLORREF up = LadderColour(TableColour::Up, RGB(255, 0, 0)),
                     down = LadderColour(TableColour::Down, RGB(0, 230, 0));
      CBrush upBrush(up), downBrush(down);
      // The drawn positions and prices are kept by level index, for the cursor line here and for
      // the click search.
      levelY_.assign(levels_.size(), INT_MIN);
      levelPrices_.assign(levels_.size(), 0);
      const int plotWidth = plot_.right - plot_.left;
      for (size_t n = 0; n < levels_.size(); ++n) {
        const SpreadLevel& level = levels_[n];
        levelPrices_[n] = level.price;
        const int y = YOfPrice(level.price);
        levelY_[n] = y;
        if (y == INT_MIN || largest_ <= 0) continue;
        const int top = y - thickness_ / 2;
        auto bar = [&](int from, int to, CBrush& brush) {
          RECT r{std::min(from, to), top, std::max(from, to), top + thickness_};
          // A volume too small for a pixel still gets a bar one pixel wide.
          if (r.right - r.left <= 0) r.right = r.left + 1;
          if (r.bottom - r.top <= 0) r.bottom = r.top + 1;
          dc->FillRect(&r, &brush);
        };
        if (level.bidVolume > 0) {
          // Length is the share of half the plot: in a plot 210 wide, a volume of 300 against a
          // largest of 600 gives 210 x 300 / 1200 = 52 pixels. Bars start 2 pixels from the centre
          // to leave the centre lines visible.
          const int t = static_cast<int>(static_cast<double>(plotWidth) * level.bidVolume / (2.0 * largest_));
          bar(centre + 2, centre + t, downBrush);
        }
        if (level.askVolume > 0) {
          const int t = static_cast<int>(static_cast<double>(plotWidth) * level.askVolume / (2.0 * largest_));
          bar(centre - t, centre - 2, upBrush);
        }
      }
      lastLevel_ = static_cast<int>(levels_.size()) - 1;
      // the cursor line
      if (cursorShown_) {
        // The list may have become shorter since the cursor was placed.
        selected_ = std::min(selected_, lastLevel_);
        const int y = selected_ >= 0 ? levelY_[static_cast<size_t>(selected_)] : INT_MIN;
        if (y != INT_MIN) {
          ColorProperty* item = TableColourItem(TableColour::CursorLine);
          CPen cursor(item && item->penStyle >= 0 ? item->penStyle : PS_SOLID, item ? std::max(1, item->penWidth) : 1,
                      TableColourOf(item, RGB(255, 255, 255)));
          CPen* old = dc->SelectObject(&cursor);
          // Exclusive-or drawing keeps the line visible across bars and background alike.
          const int oldRop = dc->SetROP2(R2_XORPEN);
          dc->MoveTo(plot_.left + 1, y);
          dc->LineTo(plot_.right - 1, y);
          dc->SetROP2(oldRop);
          dc->SelectObject(old);
        }
      }
      // the header band
      if (oldFont) dc->SelectObject(oldFont);
      oldFont = LadderSelectFont(dc, TableFont::Fixed);
      const int bandLeft = rect_.left + 10, bandRight = rect_.right;
      const int cellWidth = (bandRight - bandLeft) / 3;
      const RECT band{bandLeft, rect_.top, bandRight, plot_.top - LadderHeaderGap};
      const char* labels[3] = {"价:", "卖:", "买:"};
      dc->SetTextColor(LadderColour(TableColour::FixedText, RGB(192, 192, 192)));
      for (int c = 0; c < 3; ++c) {
        RECT cell{band.left + c * cellWidth, band.top, band.left + (c + 1) * cellWidth, band.bottom};
        dc->DrawText(labels[c], -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      }
      if (cursorShown_ && selected_ >= 0 && selected_ < static_cast<int>(levels_.size())) {
        const int32_t shown = levels_[static_cast<size_t>(selected_)].price;
        bool found = false;
        const int at = LevelIndex(shown, found);
        const SpreadLevel level = found ? levels_[static_cast<size_t>(at)] : SpreadLevel{shown, 0, 0};
        // Compared in hundredths of a whole unit, so a smaller difference counts as level: with a
        // unit of 1000, 12344 and 12340 both become 1234.
        const long mine = static_cast<long>(100.0 * shown / priceUnit_),
                   theirs = static_cast<long>(100.0 * reference_ / priceUnit_);
        dc->SetTextColor(mine > theirs   ? LadderColour(TableColour::Up, RGB(255, 0, 0))
                         : mine < theirs ? LadderColour(TableColour::Down, RGB(0, 230, 0))
                                         : LadderColour(TableColour::Level, RGB(255, 255, 255)));
        RECT cell{band.left, band.top, band.left + cellWidth - (decimals_ > 0 ? 4 : 2), band.bottom};
        if (decimals_ <= 0) {
          dc->SelectObject(TableFontItem(TableFont::Axis) ? TableFontItem(TableFont::Axis)->font : nullptr);
        }
        dc->DrawText(PriceText(shown), -1, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        if (CFont* axis = TableFontItem(TableFont::Axis) ? TableFontItem(TableFont::Axis)->font : nullptr)
          dc->SelectObject(axis);
        CString text;
        text.Format("%ld", static_cast<long>(level.askVolume / lotSize_));
        dc->SetTextColor(LadderColour(TableColour::Up, RGB(255, 0, 0)));
        cell = RECT{band.left + cellWidth, band.top, band.left + 2 * cellWidth - 4, band.bottom};
        dc->DrawText(text, -1, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        text.Format("%ld", static_cast<long>(level.bidVolume / lotSize_));
        dc->SetTextColor(LadderColour(TableColour::Down, RGB(0, 230, 0)));
        cell = RECT{band.left + 2 * cellWidth, band.top, rect_.right - 4, band.bottom};
        dc->DrawText(text, -1, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      if (oldFont) dc->SelectObject(oldFont);
    }
  }
  dc->SetBkMode(oldMode);
}

// The square is built in device units and then converted back, so a handle measures 12 pixels on
// the screen whatever the view's mapping.
RECT CDrawSpread::GetHandleRect(int handle, CQVView* view) {
  POINT point{};
  GetHandle(point, handle);
  if (view) point = view->LPtoDPPoint(point);
  RECT square{point.x - 6, point.y - 6, point.x + 6, point.y + 6};
  return view ? view->DPtoLPRect(square) : square;
}

// Returns the number of the handle under the point, otherwise 0. With select set, a click in the
// ladder also moves the cursor to a level, and that too returns 0, so the caller cannot tell from
// the result.
int CDrawSpread::HitTestHandle(int x, int y, CQVView* view, int select, UINT) {
  const POINT point{x, y};
  for (int handle = 1; handle <= GetHandleCount(); ++handle) {
    const RECT square = GetHandleRect(handle, view);
    if (::PtInRect(&square, point)) return handle;
  }
  if (!select || !::PtInRect(&rect_, point) || plot_.bottom == plot_.top) return 0;
  // Reads the price off the scale of the last drawing. With a plot from 30 to 360 and prices from
  // 910 to 1090, y 195 is halfway and gives 1000.
  const int price = static_cast<int>(
      static_cast<double>(plot_.bottom - y) / (plot_.bottom - plot_.top) * (topPrice_ - bottomPrice_) + bottomPrice_);
  const int count = static_cast<int>(levelPrices_.size());
  // The search works on pairs of neighbouring levels, so it needs two.
  if (count < 2) return 0;
  int chosen = -1;
  if (price < levelPrices_.back()) {
    chosen = count - 1;
  } else {
    for (int n = 0; n + 1 < count; ++n) {
      const int upper = levelPrices_[static_cast<size_t>(n)], lower = levelPrices_[static_cast<size_t>(n) + 1];
      if (price <= upper && price >= lower) {
        // The nearer of the pair is chosen; a tie goes to the lower price.
        chosen = (price - lower) <= (upper - price) ? n + 1 : n;
        break;
      }
    }
  }
  if (chosen < 0) return 0;
  cursorShown_ = true;
  selected_ = chosen;
  Redraw(view ? view : GetView());
  return 0;
}

// Moves the cursor through the levels, which run from high to low, so Up lowers the index and Home
// is the highest price. Up and Down wrap round at the ends. With the cursor hidden, Up brings it
// in at the lowest price and Down at the highest, provided there are at least two levels. Returns
// 1 when the key did something.
int CDrawSpread::OnKey(UINT key, UINT, UINT, CQVView* view) {
  const int last = static_cast<int>(levels_.size()) - 1;
  int used = 0;
  switch (key) {
    case VK_ESCAPE:
      if (cursorShown_) {
        cursorShown_ = false;
        used = 1;
      }
      break;
    case VK_END:
      if (cursorShown_) {
        selected_ = last;
        used = 1;
      }
      break;
    case VK_HOME:
      if (cursorShown_) {
        selected_ = 0;
        used = 1;
      }
      break;
    case VK_UP:
      if (cursorShown_) {
        selected_ = selected_ <= 0 ? last : selected_ - 1;
        used = 1;
      } else if (last > 0) {
        cursorShown_ = true;
        selected_ = last;
        used = 1;
      }
      break;
    case VK_DOWN:
      if (cursorShown_) {
        selected_ = selected_ >= last ? 0 : selected_ + 1;
        used = 1;
      } else if (last > 0) {
        cursorShown_ = true;
        selected_ = 0;
        used = 1;
      }
      break;
    default:
      break;
  }
  // With no levels last is -1; the inner maximum keeps the stored index at 0 in that case. The
  // redraw follows even for keys that were not used.
  selected_ = std::max(0, std::min(selected_, std::max(0, last)));
  Redraw(view ? view : GetView());
  return used;
}

int CDrawSpread::OnMouseWheel(UINT flags, short delta, int x, int y) {
  const POINT point{x, y};
  if (!::PtInRect(&rect_, point)) return 0;
  // One wheel notch is 120 and acts as one Up or Down key, so 240 moves two levels. A smaller
  // movement rounds to none, yet 1 is still returned for a point inside the ladder.
  const int notches = delta / 120;
  for (int i = 0; i < abs(notches); ++i) OnKey(notches > 0 ? VK_UP : VK_DOWN, 1, flags, GetView());
  return 1;
}
