/*
 * Draws the small figures below a trend chart: volume bars, and lines for ratio, holding, buy/sell
 * power and index values. The pane's SetData call brings the arrays; apart from the holding, which
 * is copied, the figures keep the bare pointers, so the arrays must stay valid until the next
 * SetData. A non-empty update adjusts topValue and bottomValue, picks redrawRect_ and calls
 * RedrawSelf. Draw scales the series by that range. The line figures share TakeRange and
 * DrawTitle, while each supplies its own TitleItems for the cursor position.
 */
#include "quotation/trend/TrendSubFigures.h"

#include <limits.h>

#include <algorithm>

#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/CodeInfo.h"

namespace {
constexpr int SubFigureBackgroundStyle = 4;
constexpr int RiseStyle = 9;
constexpr int FallStyle = 10;
constexpr int DifferenceStyle = 16;
constexpr int VolumeTextStyle = 25;
constexpr int LabelStyle = 27;
constexpr int VolumeFallStyle = 33;
constexpr int VolumeRiseStyle = 34;
constexpr int RatioStyle = 35;
constexpr int BuyStyle = 38;
constexpr int SellStyle = 39;
constexpr int RatioBand = 17, HoldingBand = 20, BuySellBand = 15;
constexpr int HoldingTitleWidth = 140;

// Starts from the caller's own top and low and moves them outwards, so an earlier range is kept
// and can only widen. Entries equal to NoSeriesValue are skipped, and a null series changes
// nothing. The caller must see to it that end lies within the array.
int SeriesMax(const int32_t* values, int first, int end, int start, int& low) {
  int top = start;
  if (!values) return top;
  for (int i = std::max(first, 0); i < end; ++i) {
    if (values[i] == NoSeriesValue) continue;
    top = std::max(top, values[i]);
    low = std::min(low, values[i]);
  }
  return top;
}

void DrawItems(CTrendFigureBase* figure, CDC* dc, const std::vector<SubTitleItem>& items) {
  const RECT band = figure->GetTitleBand();
  int x = band.left + 1;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  for (const SubTitleItem& item : items) {
    CString text = item.text;
    if (item.valued) {
      CString value;
      value.Format("%.*f", item.decimals, item.value);
      text += value;
    }
    const COLORREF old = dc->SetTextColor(item.colour);
    dc->TextOut(x, band.top, text);
    dc->SetTextColor(old);
    // Measured with the value already appended, so a longer number pushes the items after it to
    // the right.
    x += dc->GetTextExtent(text).cx;
  }
  dc->SetBkMode(oldMode);
}
}  // namespace

// ---- volume

CDrawTVolume::CDrawTVolume(const RECT& rect, int extraFlags) : CTrendFigureBase(rect, 0) {
  // 0x20000 in this mask is the bit that Draw and DrawReplay test before writing the title.
  // extraFlags can add bits but cannot clear these.
  graphicsFlags |= 0x24000 | static_cast<uint32_t>(extraFlags);
  priceUnit = 1;
  decimals = 0;
  SetHelpID("[分时成交量]");
  SetName("分时成交量");
}

void CDrawTVolume::SetData(const TrendDataRecord& record, CQVView* view) {
  pointCount = record.count;
  // An empty update is the reset: it drops the borrowed pointers, so no later drawing reads the
  // pane's old arrays, and it returns without a redraw.
  if (pointCount == 0) {
    topValue = 0;
    step = 0;
    volume = nullptr;
    points = nullptr;
    return;
  }
  volume = record.arrays && record.arrayCount >= 1 ? static_cast<const int32_t*>(record.arrays[0]) : nullptr;
  // The prices are taken when exactly two arrays come; otherwise points is null and BarStyleOf
  // gives every bar the rising style.
  points = record.arrays && record.arrayCount == 2 ? static_cast<const TrendPriceRecord*>(record.arrays[1]) : nullptr;
  // An update from index 0 measures the top afresh from 0. A later one begins at the present top
  // and can only raise it: top 500 with new values 300 and 700 becomes 700.
  const int start = record.first != 0 ? static_cast<int>(topValue) : 0;
  int low = INT_MAX;
  const int top = SeriesMax(volume, record.first, pointCount, start, low);
  bottomValue = 0;
  SetRectEmpty(&redrawRect_);
  if (top != start) {
    topValue = top;
    // Half a grid division: a top of 800 over 4 divisions gives 100. The test keeps a figure
    // without divisions from dividing by zero.
    step = divCount > 0 ? topValue / divCount / 2 : 0;
    // A new top changes the scale texts beside the plot as well, so the whole figure is repainted;
    // with the same top the plot area is enough.
    redrawRect_ = rect_;
  } else {
    redrawRect_ = plotArea_;
  }
  RedrawSelf(view);
}

void CDrawTVolume::Recalc() {
  CTrendFigureBase::Recalc();
  if (slotCount != 0 && divCount > 0) {
    // Worked out again after the base class has recalculated, because the step depends on
    // divCount.
    step = topValue / divCount / 2;
    topValue = static_cast<int>(topValue);
  }
}

// With set at 0 the present top is copied into the record and nothing is redrawn. Otherwise the
// record's value becomes the top, except that NoSeriesValue keeps the present one, and the figure
// is redrawn in both cases. Answers 0 just for a null record.
int CDrawTVolume::ExchangeScale(TrendScaleRecord* record, int set, CQVView* view) {
  if (!record) return 0;
  if (!set) {
    record->reference = static_cast<int>(topValue);
    return 1;
  }
  if (record->reference != NoSeriesValue) topValue = record->reference;
  RedrawSelf(view);
  return 1;
}

CString CDrawTVolume::TitleWord() const {
  // Without a link or a stock the ordinary volume word is used.
  StockUserInfo* stock = link_ ? link_->GetPaneStock() : nullptr;
  if (stock && (GetMarketClass(stock->codeInfo.type) == MarketClass::Forex ||
                GetMarketBourse(stock->codeInfo.type) == Bourse::InternationalGold))
    return "跳动量   ";
  return "成交量   ";
}

int CDrawTVolume::BarStyleOf(int index) const {
  // The first shown bar is not compared with the hidden one before it and counts as rising. While
  // firstShown is not negative, this also keeps index - 1 from going below 0. An unchanged price
  // rises too: 1005 after 1010 gives 33, 1005 after 1005 gives 34.
  if (!points || index <= firstShown) return VolumeRiseStyle;
  return points[index].lPrice < points[index - 1].lPrice ? VolumeFallStyle : VolumeRiseStyle;
}

void CDrawTVolume::Draw(CDC* dc, const RECT& clip) {
  if (!dc || !drawFlag || divCount < 1 || slotCount < 1) return;
  const uint32_t paneStyle = link_ ? link_->GetPaneStyle() : 0;
  // A pane with both the SidePane and the HistoryDay bit gets nothing from this figure, not even a
  // background.
  if ((paneStyle & 0x4000) && (paneStyle & 0x800000)) return;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  // The volume's top does not describe a formula, which is drawn on its own range, so its scale
  // texts are left out while an indicator is set.
  if (!indicator_) DrawValueTexts(dc, 0, topValue, 0, priceUnit, decimals);
  const int count = DrawnCount(pointCount);
  const COLORREF rise = ChartColour(VolumeRiseStyle, RGB(255, 80, 80));
  const COLORREF fall = ChartColour(VolumeFallStyle, RGB(80, 255, 255));
  // a dropped formula takes the volume's place, on its own range
  if (!DrawIndicator(dc, 0, 0, 1))
    DrawBars(dc, volume, firstShown, count, topValue, 0,
             [&](int i) { return BarStyleOf(i) == VolumeFallStyle ? fall : rise; });
  if (graphicsFlags & 0x20000) {
    const RECT band = GetTitleBand();
    const COLORREF old = dc->SetTextColor(ChartColour(VolumeTextStyle, RGB(192, 192, 0)));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const CString title = indicator_ ? CString(indicator_->Name().c_str()) + "   " : TitleWord();
    // in the band above the bars (the plot's top where it keeps none)
    dc->TextOut(band.left + 1, band.bottom > band.top ? band.top : plotArea_.top, title);
    titleEnd = band.left + 1 + dc->GetTextExtent(title).cx - 70;
    dc->SetBkMode(oldMode);
    dc->SetTextColor(old);
  } else {
    // Without a title no room is taken, so an end left by an earlier drawing must not remain.
    titleEnd = 0;
  }
}

// Repeats the steps of Draw with the range given by ReplayCount in place of the shown points. It
// draws the volume and its own title word even while an indicator is set, and leaves titleEnd
// alone.
void CDrawTVolume::DrawReplay(CDC* dc) {
  if (!dc || !drawFlag || divCount < 1 || slotCount < 1) return;
  const uint32_t paneStyle = link_ ? link_->GetPaneStyle() : 0;
  if ((paneStyle & 0x4000) && (paneStyle & 0x800000)) return;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  DrawValueTexts(dc, 0, topValue, 0, priceUnit, decimals);
  int first = 0;
  const int count = ReplayCount(pointCount, first);
  const COLORREF rise = ChartColour(VolumeRiseStyle, RGB(255, 80, 80));
  const COLORREF fall = ChartColour(VolumeFallStyle, RGB(80, 255, 255));
  if (count > 0)
    DrawBars(dc, volume, first, count, topValue, 0,
             [&](int i) { return BarStyleOf(i) == VolumeFallStyle ? fall : rise; });
  if (graphicsFlags & 0x20000) {
    const RECT band = GetTitleBand();
    const COLORREF old = dc->SetTextColor(ChartColour(VolumeTextStyle, RGB(192, 192, 0)));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(band.left + 1, plotArea_.top, TitleWord());
    dc->SetBkMode(oldMode);
    dc->SetTextColor(old);
  }
}

// ---- line figures

void CTrendLineFigure::Recalc() {
  CTrendFigureBase::Recalc();
  // Before any points arrive, a range may still hold its INT_MIN and INT_MAX start values, whose
  // difference means nothing, so the step is left as it is.
  if (divCount >= 1 && pointCount >= 1) {
    step = (topValue - bottomValue) / divCount / 2;
    // Cuts the span to a whole number while the bottom stays fixed: bottom 100 and top 250.6
    // become 100 and 250.
    topValue = bottomValue + static_cast<int>(topValue - bottomValue);
  }
}

// Scans just the points from first on and relies on the present range to cover the earlier ones.
// With a range of 80 to 120, a new 150 gives 80 to 150 and repaints the whole figure, while a new
// 100 repaints the plot area. The result shows in redrawRect_; nothing is returned.
void CTrendLineFigure::TakeRange(const std::vector<const int32_t*>& series, int first, CQVView* view) {
  const int oldTop = static_cast<int>(topValue), oldBottom = static_cast<int>(bottomValue);
  int top = oldTop, low = oldBottom;
  // All series go into one range, so lines drawn together share a scale and can be compared by
  // height. A null series is passed over by SeriesMax.
  for (const int32_t* values : series) top = SeriesMax(values, first, pointCount, top, low);
  topValue = top;
  bottomValue = low;
  SetRectEmpty(&redrawRect_);
  if (top != oldTop || low != oldBottom) {
    step = divCount > 0 ? (topValue - bottomValue) / divCount / 2 : 0;
    topValue = bottomValue + static_cast<int>(topValue - bottomValue);
    redrawRect_ = rect_;
  } else {
    redrawRect_ = plotArea_;
  }
  RedrawSelf(view);
}

int CTrendLineFigure::DrawTitle(CDC* dc) {
  if (!dc || cursorIndex < 0 || !HasTitleSeries()) return 0;
  // At an unchanged cursor the same text is written over itself, so the band needs no erasing.
  // Draw methods that paint a new background set lastCursor to -1 first to force it.
  if (cursorIndex != lastCursor) {
    RECT band = GetTitleBand();
    // Leaves one pixel unerased at the left and right edges of the band.
    InflateRect(&band, -1, 0);
    dc->FillSolidRect(&band, ChartColour(SubFigureBackgroundStyle, 0));
  }
  DrawItems(this, dc, TitleItems());
  lastCursor = cursorIndex;
  return 1;
}

// ---- volume ratio

CDrawTVolumeRatio::CDrawTVolumeRatio(const RECT& rect) : CTrendLineFigure(rect, RatioBand) {
  graphicsFlags |= 0x4000;
  // The limits start crossed over, so the first real value replaces both and the range fits the
  // series without taking in 0.
  topValue = INT_MIN;
  bottomValue = INT_MAX;
  SetHelpID("[量比指标]");
  SetName("量比指标");
}

void CDrawTVolumeRatio::SetData(const TrendDataRecord& record, CQVView* view) {
  pointCount = record.count;
  if (pointCount == 0) {
    // After this reset the range widens from 0: values 80 to 120 then give 0 to 120, where a newly
    // built figure gives 80 to 120.
    topValue = bottomValue = step = 0;
    ratio = nullptr;
    cursorIndex = -1;
    return;
  }
  // Every update moves the cursor to the newest point, so the title shows the latest value until
  // SetCursor picks another.
  cursorIndex = pointCount - 1;
  ratio = record.arrays && record.arrayCount >= 1 ? static_cast<const int32_t*>(record.arrays[0]) : nullptr;
  TakeRange({ratio}, record.first, view);
}

std::vector<SubTitleItem> CDrawTVolumeRatio::TitleItems() const {
  std::vector<SubTitleItem> items{{"量比指标   ", 0, ChartColour(LabelStyle, RGB(192, 192, 192)), 0, false}};
  // The series holds hundredths: 135 is shown as 1.35. A cursor outside the points shows 0 instead
  // of reading past the array.
  const double value = ratio && cursorIndex >= 0 && cursorIndex < pointCount ? ratio[cursorIndex] / 100.0 : 0;
  items.push_back({" 量比：", value, ChartColour(RatioStyle, RGB(255, 255, 0)), 2});
  return items;
}

void CDrawTVolumeRatio::SetCursor(int index, CDC* dc) {
  // A negative index means the newest point. With no points this gives -1, at which DrawTitle
  // draws nothing.
  cursorIndex = index < 0 ? pointCount - 1 : index;
  if (rect_.bottom - rect_.top > 1 && dc) DrawTitle(dc);
}

void CDrawTVolumeRatio::Draw(CDC* dc, const RECT& clip) {
  if (!dc || divCount < 1 || slotCount < 1) return;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  const int count = DrawnCount(pointCount);
  if (count >= 1 && ratio)
    DrawPolyline(dc, ratio, firstShown, count, static_cast<int>(topValue), static_cast<int>(bottomValue),
                 ChartColour(RatioStyle, RGB(255, 255, 0)));
  // No valid cursor equals -1, so DrawTitle clears the band before it writes.
  lastCursor = -1;
  DrawTitle(dc);
}

// ---- total holding

CDrawTTotalHolding::CDrawTTotalHolding(const RECT& rect) : CTrendLineFigure(rect, HoldingBand) {
  graphicsFlags |= 0x4000;
  // One entry per slot is made up front; SetData copies into this room and does not enlarge it.
  holding.assign(static_cast<size_t>(slotCount), 0);
  SetHelpID("[总持指标]");
  SetName("总持指标");
}

void CDrawTTotalHolding::SetDataCount(int count) {
  // slotCount is compared before the new count goes to the base class, so the test sees the old
  // capacity. The same count keeps the stored values, a different one clears them all, and a
  // negative one leaves the vector empty.
  if (holding.empty() || count != slotCount) holding.assign(static_cast<size_t>(std::max(count, 0)), 0);
  CTrendLineFigure::SetDataCount(count);
}

void CDrawTTotalHolding::SetData(const TrendDataRecord* record, CQVView* view) {
  if (!record || record->count == 0) {
    pointCount = 0;
    topValue = bottomValue = step = 0;
    std::fill(holding.begin(), holding.end(), 0);
    return;
  }
  // The vector's size is the limit of the copy: 300 points offered to 241 entries give 241.
  pointCount = std::min<int>(record->count, static_cast<int>(holding.size()));
  const int32_t* source =
      record->arrays && record->arrayCount >= 1 ? static_cast<const int32_t*>(record->arrays[0]) : nullptr;
  // Copies from index 0 whatever first says, so the source must hold the whole series and not just
  // the new points. Without a source the earlier values stay and are measured again.
  if (source) std::copy(source, source + pointCount, holding.begin());
  int start = static_cast<int>(topValue);
  int low = static_cast<int>(bottomValue);
  // A full update starts the range at the first holding and not at 0, so small changes in a large
  // number remain visible: 5000, 5020 and 4990 give 4990 to 5020. The count test protects
  // holding[0] when the vector is empty.
  if (record->first == 0 && pointCount > 0) start = low = holding[0];
  const int top = SeriesMax(holding.data(), record->first, pointCount, start, low);
  topValue = top;
  bottomValue = low;
  SetRectEmpty(&redrawRect_);
  if (top != start) {
    step = divCount > 0 ? (topValue - bottomValue) / divCount / 2 : 0;
    redrawRect_ = rect_;
  } else {
    redrawRect_ = plotArea_;
  }
  RedrawSelf(view);
}

std::vector<SubTitleItem> CDrawTTotalHolding::TitleItems() const {
  std::vector<SubTitleItem> items{{"总持指标", 0, ChartColour(LabelStyle, RGB(192, 192, 192)), 0, false}};
  const double value = cursorIndex >= 0 && cursorIndex < pointCount ? holding[cursorIndex] : 0;
  items.push_back({"总持:", value, ChartColour(RatioStyle, RGB(255, 255, 0)), 0});
  return items;
}

int CDrawTTotalHolding::DrawTitle(CDC* dc) {
  // Tests the vector itself, as this figure does not override HasTitleSeries and the shared
  // DrawTitle would refuse to draw.
  if (!dc || cursorIndex < 0 || holding.empty()) return 0;
  if (cursorIndex != lastCursor) {
    const RECT band = GetTitleBand();
    dc->FillSolidRect(band.left + 1, band.top, HoldingTitleWidth, band.bottom - band.top,
                      ChartColour(SubFigureBackgroundStyle, 0));
  }
  DrawItems(this, dc, TitleItems());
  lastCursor = cursorIndex;
  return 1;
}

int CDrawTTotalHolding::SetCursor(int index, CDC* dc) {
  cursorIndex = index < 0 ? pointCount - 1 : index;
  // A collapsed figure still remembers the cursor but draws no title.
  if (rect_.bottom - rect_.top < 1) return 0;
  return dc ? DrawTitle(dc) : 0;
}

// Unlike the other line figures it neither fills the background nor writes the title here;
// SetCursor does the latter.
void CDrawTTotalHolding::Draw(CDC* dc, const RECT& clip) {
  if (!dc || divCount <= 0 || slotCount <= 0) return;
  DrawFrameAndGrid(dc);
  const int count = DrawnCount(pointCount);
  if (holding.empty() || count < 1) return;
  DrawPolyline(dc, holding.data(), firstShown, count, static_cast<int>(topValue), static_cast<int>(bottomValue),
               ChartColour(RatioStyle, RGB(255, 255, 0)));
}

// ---- buy and sell power

CDrawTBuySellPower::CDrawTBuySellPower(const RECT& rect) : CTrendLineFigure(rect, BuySellBand) {
  graphicsFlags |= 0x4000;
  topValue = INT_MIN;
  bottomValue = INT_MAX;
  difference.assign(static_cast<size_t>(slotCount), 0);
  SetHelpID("[买卖力道]");
  SetName("买卖力道");
}

void CDrawTBuySellPower::SetDataCount(int count) {
  // Must follow the capacity, since ZeroLineY writes the differences into this vector by point
  // index.
  if (difference.empty() || count != slotCount) difference.assign(static_cast<size_t>(std::max(count, 0)), 0);
  CTrendLineFigure::SetDataCount(count);
}

void CDrawTBuySellPower::SetData(const TrendDataRecord& record, CQVView* view) {
  pointCount = record.count;
  if (pointCount == 0) {
    topValue = bottomValue = step = 0;
    buy = sell = nullptr;
    cursorIndex = -1;
    return;
  }
  cursorIndex = pointCount - 1;
  buy = record.arrays && record.arrayCount >= 1 ? static_cast<const int32_t*>(record.arrays[0]) : nullptr;
  sell = record.arrays && record.arrayCount >= 2 ? static_cast<const int32_t*>(record.arrays[1]) : nullptr;
  // Buy and sell share one range, so the line that lies higher really is the larger.
  TakeRange({buy, sell}, record.first, view);
}

std::vector<SubTitleItem> CDrawTBuySellPower::TitleItems() const {
  std::vector<SubTitleItem> items{{"买卖力道   ", 0, ChartColour(LabelStyle, RGB(192, 192, 192)), 0, false}};
  // A price unit of 0 would divide by zero below, so it counts as 1.
  const int unit = priceUnit != 0 ? priceUnit : 1;
  const bool on = buy && sell && cursorIndex >= 0 && cursorIndex < pointCount;
  const int buyValue = on ? buy[cursorIndex] / unit : 0;
  const int sellValue = on ? sell[cursorIndex] / unit : 0;
  items.push_back({" Buy：", static_cast<double>(buyValue), ChartColour(BuyStyle, RGB(255, 0, 0)), 0});
  items.push_back({" Sell：", static_cast<double>(sellValue), ChartColour(SellStyle, RGB(0, 255, 0)), 0});
  // Taken from the two whole numbers already shown, so the title adds up: 1250 and 380 at unit 100
  // show 12, 3 and 9, not 8.7.
  items.push_back(
      {" Diff：", static_cast<double>(buyValue - sellValue), ChartColour(DifferenceStyle, RGB(255, 255, 0)), 0});
  return items;
}

int CDrawTBuySellPower::SetCursor(int index, CDC* dc) {
  cursorIndex = index < 0 ? pointCount - 1 : index;
  if (rect_.bottom - rect_.top < 1) return 0;
  return dc ? DrawTitle(dc) : 0;
}

// Besides finding the zero line it fills difference for the shown points, which Draw then reads,
// so it has to run before the bars are drawn.
int CDrawTBuySellPower::ZeroLineY() {
  if (!buy || !sell || firstShown >= pointCount) return -1;
  // Capped by the vector's size so that a longer series is not written past its end.
  const int end = std::min<int>(pointCount, static_cast<int>(difference.size()));
  // Both start at 0, so 0 lies within the spread and the two are equal only when no difference is
  // above or below it.
  int positive = 0, negative = 0;
  for (int i = firstShown; i < end; ++i) {
    difference[i] = buy[i] - sell[i];
    positive = std::max(positive, difference[i]);
    negative = std::min(negative, difference[i]);
  }
  if (positive == negative) return -1;
  const double height = plotArea_.bottom - plotArea_.top;
  // Places the bars in the middle half of the plot. With bottom 200, height 100 and differences
  // from -10 to 30, the offset is 25 + 12.5 + 0.5 = 38, so zero lies at 162; the longest bars then
  // reach up to 125 and down to 174.
  return plotArea_.bottom - static_cast<int>(height / 4 - height * negative / (2.0 * (positive - negative)) + 0.5);
}

void CDrawTBuySellPower::Draw(CDC* dc, const RECT& clip) {
  if (!dc || divCount < 1 || slotCount < 1) return;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  const int count = DrawnCount(pointCount);
  if (!buy || !sell || count <= 0 || firstShown >= pointCount) return;
  const int zero = ZeroLineY();
  // At -1 there are no bars to draw, but the two lines below are still drawn.
  if (zero >= 0) {
    int positive = 0, negative = 0;
    for (int i = firstShown; i < firstShown + count; ++i) {
      positive = std::max(positive, difference[i]);
      negative = std::min(negative, difference[i]);
    }
    // Twice the spread, matching ZeroLineY, so the bars take up half the height; changing one
    // factor without the other would shift them off centre.
    const double span = 2.0 * (positive - negative);
    const double height = plotArea_.bottom - plotArea_.top;
    for (int i = firstShown; i < firstShown + count; ++i) {
      if (difference[i] == 0) continue;
      CPen pen(PS_SOLID, 1, ChartColour(difference[i] > 0 ? RiseStyle : FallStyle, RGB(255, 0, 0)));
      CPen* old = dc->SelectObject(&pen);
      const int x = XOfIndex(i);
      dc->MoveTo(x, zero);
      // Screen y grows downwards, so a positive difference is subtracted and its bar rises from
      // the zero line.
      dc->LineTo(x, zero - static_cast<int>(height * difference[i] / span));
      // The old pen has to go back before pen is destroyed at the end of the pass, as GDI does not
      // delete a pen that is still selected.
      dc->SelectObject(old);
    }
  }
  // The lines come after the bars so that they stay visible on top of them.
  DrawPolyline(dc, buy, firstShown, count, static_cast<int>(topValue), static_cast<int>(bottomValue),
               ChartColour(BuyStyle, RGB(255, 0, 0)));
  DrawPolyline(dc, sell, firstShown, count, static_cast<int>(topValue), static_cast<int>(bottomValue),
               ChartColour(SellStyle, RGB(0, 255, 0)));
  lastCursor = -1;
  DrawTitle(dc);
}

// ---- the index's ADL and long-short lines

namespace {
constexpr int IndexLineBand = 15;
constexpr int AdlAxisStyle = 28, BbiAxisStyle = 29, AdlLineStyle = 36, BbiLineStyle = 37;
}  // namespace

CDrawTMajorIndexADL::CDrawTMajorIndexADL(const RECT& rect)
    : CDrawTMajorIndexADL(rect,
                          Look{"[大盘-ADL指标]", 0x4000, AdlAxisStyle, AdlLineStyle, "ＡＤＬ指标   ", " ＡＤＬ："}) {}

// Look carries everything in which the two index figures differ, so they share all methods. It
// keeps bare text pointers, which must outlive the figure; both callers pass literals.
CDrawTMajorIndexADL::CDrawTMajorIndexADL(const RECT& rect, const Look& look)
    : CTrendLineFigure(rect, IndexLineBand), look_(look) {
  graphicsFlags |= look.flags;
  // The range starts at 0 and so takes 0 in: values 40 to 90 give 0 to 90.
  topValue = bottomValue = 0;
  SetHelpID(look.help);
  SetName(look.name);
}

CDrawTBBI::CDrawTBBI(const RECT& rect)
    : CDrawTMajorIndexADL(rect, Look{"[大盘-多空指标]", 0x6000, BbiAxisStyle, BbiLineStyle, "多空指标   ", " 多空："}) {
}

void CDrawTMajorIndexADL::SetData(const TrendDataRecord& record, CQVView* view) {
  pointCount = record.count;
  if (pointCount == 0) {
    topValue = bottomValue = step = 0;
    values = nullptr;
    cursorIndex = -1;
    return;
  }
  values = record.arrays && record.arrayCount >= 1 ? static_cast<const int32_t*>(record.arrays[0]) : nullptr;
  TakeRange({values}, record.first, view);
  cursorIndex = pointCount - 1;
}

std::vector<SubTitleItem> CDrawTMajorIndexADL::TitleItems() const {
  std::vector<SubTitleItem> items{{look_.name, 0, ChartColour(look_.axisColour, RGB(192, 192, 192)), 0, false}};
  const int unit = priceUnit != 0 ? priceUnit : 1;
  // Divides without cutting, and the title format then rounds: 1260 at unit 100 is 12.6 and shows
  // 13.
  const double value = values && cursorIndex >= 0 && cursorIndex < pointCount ? values[cursorIndex] / double(unit) : 0;
  items.push_back({look_.value, value, ChartColour(look_.lineColour, RGB(255, 255, 255)), 0});
  return items;
}

void CDrawTMajorIndexADL::SetCursor(int index, CDC* dc) {
  // A negative index is stored as it is and not turned into the newest point; DrawTitle then
  // returns without drawing.
  cursorIndex = index;
  if (dc) DrawTitle(dc);
}

void CDrawTMajorIndexADL::Draw(CDC* dc, const RECT&) {
  if (!dc || divCount < 1 || slotCount < 1) return;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  // the scale's values beside the plot, in the figure's own axis colour
  DrawValueTexts(dc, bottomValue, topValue, 0, priceUnit, decimals, ChartColour(look_.axisColour, RGB(192, 192, 192)));
  const int count = DrawnCount(pointCount);
  // A flat range gives the line no height to scale by, so it is left out while the frame and title
  // still appear.
  if (count >= 1 && values && topValue != bottomValue)
    DrawPolyline(dc, values, firstShown, count, static_cast<int>(topValue), static_cast<int>(bottomValue),
                 ChartColour(look_.lineColour, RGB(255, 255, 255)));
  lastCursor = -1;
  DrawTitle(dc);
}
