/*
 * Lays out a time-axis plot and converts between points, values and pixels for the drawing
 * helpers. A change of rectangle, point count or division count ends in Recalc, which derives the
 * plot area, the plot's margins, the x table and the time divisions. The flags are read there too,
 * so a changed margin bit moves the layout only at the next Recalc. Drawing goes through XOfIndex
 * and YOfValue; helpers given a scale of their own put it into topValue and bottomValue while they
 * draw and restore the old range afterwards.
 */
#include "quotation/trend/TrendFigureBase.h"

#include <math.h>

#include <algorithm>
#include <utility>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/trend/TrendStyles.h"

namespace {
constexpr COLORREF GridColour = RGB(128, 0, 0);
constexpr int BackgroundStyle = 4;
constexpr int MiddleLineItem = 31;
// The margins are kept where the plot beside them keeps this many pixels
// and one for each point.
constexpr int MinimumPlotWidth = 40;
// Below a plot with a value text at its bottom line: half a line of text.
constexpr int BottomTextRoom = 8;
// The time axis: divisions of whole half hours, eight at most.
constexpr int HalfHour = 30, MostTimeDivisions = 8;
}  // namespace

int TrendPaneLink::TimeAxisStep(int points) const {
  const int minutes = points - 1;
  if (minutes < 1) return 1;
  // Rounds up to whole half hours: 241 points are 240 minutes, (240 + 239) / 240 = 1, so a step of
  // 30 and eight divisions; one more point gives 480 / 240 = 2 and a step of 60.
  return HalfHour * ((minutes + HalfHour * MostTimeDivisions - 1) / (HalfHour * MostTimeDivisions));
}

COLORREF ChartColour(int id, COLORREF fallback) {
  ColorProperty* item = GetPublicData()->FindColorProperty(id);
  return item ? item->GetColor() : fallback;
}

CTrendFigureBase::CTrendFigureBase(const RECT& rect, int titleBand)
    : CQVMinuteFigure(rect, FigureMargins{0, 0, 0, 0}), titleBand_(titleBand) {
  divCount = 8;
  // In a constructor this runs this class's Recalc even for a derived figure, so an override in a
  // derived class is not reached from here.
  Recalc();
}

int CTrendFigureBase::SetRect(const RECT& rect, CQVView* view) {
  const RECT old = rect_;
  rect_ = rect;
  redrawRect_ = rect;
  if (view && memcmp(&old, &rect, sizeof rect) != 0) {
    view->RedrawObject(this);
  }
  // The bounds must be set before Recalc, which reads them back through GetPlotBoundsRect.
  CQVMinuteFigure::SetPlotBounds(rect, nullptr, 0);
  Recalc();
  return 1;
}

void CTrendFigureBase::SetDataCount(int count) {
  slotCount = std::max(count, 0);
  // A new count shows all points again, dropping an earlier narrower shown count; the first shown
  // point survives if it still exists, and DrawnCount then cuts the overlap at the end.
  shownCount = slotCount;
  if (firstShown >= slotCount) firstShown = 0;
  Recalc();
}

void CTrendFigureBase::Recalc() {
  RECT bounds = GetPlotBoundsRect();
  plotArea_ = bounds;
  // Capped at the bottom edge, so a rectangle lower than its title band gives an empty plot and
  // not one of negative height.
  plotArea_.top = std::min<LONG>(bounds.top + titleBand_, bounds.bottom);
  if (CGraphics* plot = GetPlot()) {
    // a value text at the plot's top or bottom line keeps room beside it:
    // the title band above the plot, half a text line below it
    if ((graphicsFlags & PlotStyle::TopText) && bounds.bottom - bounds.top > 4 * plot->m_sizeTop.size)
      plotArea_.top = std::max<LONG>(plotArea_.top, bounds.top + plot->m_sizeTop.size);
    // the time axis's band below the plot: a line of the axis's texts under
    // their ticks, where the plot is more than twice as high as the band
    const int axis = plot->m_sizeBottom.size + 1;
    const bool timeAxis = (graphicsFlags & PlotStyle::BottomMargin) && plotArea_.bottom - plotArea_.top > 2 * axis;
    // With an axis text size of 14 the band is 15 pixels and needs a plot higher than 30; a lower
    // plot falls through to the smaller room for a bottom value text.
    if (timeAxis) plotArea_.bottom -= axis;
    else if ((graphicsFlags & PlotStyle::BottomText) && plotArea_.bottom - plotArea_.top > 4 * BottomTextRoom)
      plotArea_.bottom -= BottomTextRoom;
    // the title line of the top margin (the volume's "成交量") stands above
    // the plot, not over its bars, where the plot keeps twice its height
    if ((graphicsFlags & PlotStyle::TopMargin) && plotArea_.bottom - plotArea_.top > 2 * plot->m_sizeTop.size)
      plotArea_.top = std::max<LONG>(plotArea_.top, bounds.top + plot->m_sizeTop.size);
    // the value texts' margins left and right of the plot, where they fit
    int left = (graphicsFlags & PlotStyle::LeftMargin) ? plot->m_sizeLeft.size : 0;
    int right = (graphicsFlags & PlotStyle::RightMargin) ? plot->m_sizeRight.size : 0;
    // (while the plot keeps a pixel for every point; of every day's points
    // where it shows several days side by side, which never fit otherwise)
    int needed = slotCount;
    // By the default step rule, 1205 points need only 180 pixels here and not 1205.
    if (link_ && (link_->GetPaneStyle() & TrendStyle::MultiDay))
      needed = std::min(slotCount, link_->TimeAxisStep(slotCount));
    // Both side margins go together: if the plot would become too narrow, neither is kept, and
    // DrawValueTexts then leaves its texts out because the margins are zero.
    if (bounds.right - bounds.left - left - right < std::max(MinimumPlotWidth, needed)) left = right = 0;
    plot->m_dwStyle = graphicsFlags;
    plot->m_nMarginLeft = left;
    plot->m_nMarginRight = right;
    plot->m_nMarginTop = static_cast<int>(plotArea_.top - bounds.top);
    plot->m_nMarginBottom = static_cast<int>(bounds.bottom - plotArea_.bottom);
    plot->SetPlotRect(bounds);
    plotArea_.left = bounds.left + left;
    plotArea_.right = bounds.right - right;
  }
  xPos.assign(static_cast<size_t>(slotCount) + 1, SlotPosition{static_cast<float>(plotArea_.left), 0});
  if (slotCount > 1) {
    // Each point stands half a slot in from its slot's left edge: a plot 482 pixels wide with 241
    // points has slots of 2 pixels, so point 10 lies 21 pixels from the left. HitTestIndex must
    // use the same width to find the same point again.
    const float width = static_cast<float>(plotArea_.right - plotArea_.left - 2) / (slotCount - 1);
    for (int i = 0; i <= slotCount; ++i)
      xPos[i] = SlotPosition{plotArea_.left + static_cast<float>(static_cast<int>(i * width + width / 2)), i};
  }
  if (shownCount > slotCount || shownCount <= 0) shownCount = slotCount;
  if (CGraphics* plot = GetPlot()) {
    // the time axis's divisions: a whole step of points each, a last part
    // of more than one point a division of its own
    static TrendPaneLink plain;
    // At least 1, because a pane's own TimeAxisStep may answer anything and the count is divided
    // by it below.
    const int step = std::max((link_ ? link_ : &plain)->TimeAxisStep(slotCount), 1);
    // 241 points at a step of 30 give 8 divisions, the one left over being just the closing point;
    // 250 points at a step of 60 give 4 and a fifth for the remaining 10.
    const int divisions = slotCount / step + (slotCount % step > 1 ? 1 : 0);
    plot->SetHorzCount(std::max(divisions, 1));
    plot->SetHorzScale(0, std::max(slotCount - 1, 0), step, 0, divisions > 0 ? slotCount / divisions : 1, 0, 0);
  }
}

// Inverse of the x table. Without `exact` the index may lie outside the points, so callers must
// check it; with fewer than two points there is no slot width and the answer is -1.
int CTrendFigureBase::HitTestIndex(int x, int y, bool exact) const {
  if (slotCount <= 1) return -1;
  const float width = static_cast<float>(plotArea_.right - plotArea_.left - 2) / (slotCount - 1);
  if (!(width > 0)) return -1;
  const float distance = x - static_cast<float>(plotArea_.left);
  // Rounded down and not towards zero, so a pixel just left of the plot gives -1 and not point 0.
  const int index = static_cast<int>(floorf(distance / width));
  if (exact && (index < 0 || index >= slotCount)) return -1;
  return index;
}

DoublePoint CTrendFigureBase::PointToValue(int x, int y) {
  DoublePoint result{static_cast<double>(HitTestIndex(x, y, false)), 0.0};
  const int height = plotArea_.bottom - plotArea_.top;
  // On a range of 1000 to 1100 and a plot 200 pixels high, a pixel 50 above the bottom gives 1025;
  // pixels outside the plot extrapolate beyond the range.
  if (height >= 1) result.y = bottomValue + (topValue - bottomValue) * (plotArea_.bottom - y) / height;
  return result;
}

POINT CTrendFigureBase::ValueToPoint(double index, double value) const {
  // An empty range has no position here, while YOfValue answers the middle of the plot for it. An
  // index outside the points gives an x of -1 with a usable y.
  if (topValue == bottomValue) return POINT{-1, -1};
  const int slot = static_cast<int>(index);
  return POINT{XOfIndex(slot), YOfValue(value)};
}

RECT CTrendFigureBase::GetTitleBand() const {
  RECT bounds = GetPlotBoundsRect();
  // Reaches down to the plot when a top text or top margin has pushed the plot below the title
  // band's own height.
  return RECT{bounds.left, bounds.top, bounds.right, std::max<LONG>(bounds.top + titleBand_, plotArea_.top)};
}

int CTrendFigureBase::XOfIndex(int index) const {
  if (index < 0 || index >= slotCount || index >= static_cast<int>(xPos.size())) return -1;
  return static_cast<int>(xPos[index].x);
}

int CTrendFigureBase::YOfValue(double value) const {
  const int height = plotArea_.bottom - plotArea_.top;
  if (topValue == bottomValue) return plotArea_.top + height / 2;
  const double y = plotArea_.bottom - (value - bottomValue) * height / (topValue - bottomValue);
  // Values beyond the range are held at the plot's edge, so series never leave the plot
  // vertically.
  return static_cast<int>(std::max<double>(std::min<double>(y, plotArea_.bottom), plotArea_.top));
}

int CTrendFigureBase::DrawnCount(int points) const {
  // Zero when the data ends before the first shown point; with 241 slots all shown from 0 and 100
  // points loaded, 100.
  return std::max(0, std::min({slotCount - firstShown, shownCount, points - firstShown}));
}

void CTrendFigureBase::RedrawSelf(CQVView* view) {
  if (view) view->RedrawObject(this);
}

void CTrendFigureBase::FillBackground(CDC* dc) { dc->FillSolidRect(&rect_, ChartColour(BackgroundStyle, 0)); }

namespace {
// Draws with the plot on dc in the axis's tick pen and text colour, as the
// chart's colours give them.
template <typename Draw>
void DrawOnAxis(CDC* dc, CGraphics* plot, Draw draw) {
  CQVBaseDC base(dc);
  plot->BeginDraw(&base);
  {
    // The inner block ends the ink's lifetime before EndDraw, while the plot is still set up on
    // the device context.
    const AxisInk ink(dc, GridColour, RGB(192, 0, 0));
    draw();
  }
  plot->EndDraw(&base);
}
}  // namespace

void CTrendFigureBase::DrawFrameAndGrid(CDC* dc) {
  CGraphics* plot = GetPlot();
  if (!dc || !plot) return;
  // the frame round the plot and the grid at the value divisions and at the
  // time axis's, as the plot draws them (the chart's display options and
  // colours)
  plot->m_dwStyle = graphicsFlags;
  plot->SetVertCount(divCount);
  // Without points there is no time axis to divide, so only the frame and the value lines are
  // drawn.
  const bool timeAxis = slotCount > 0;
  DrawOnAxis(dc, plot, [plot, timeAxis] {
    plot->DrawPlotFrame();
    plot->DrawHorzGridLines();
    if (timeAxis) plot->DrawVertGridLines();
  });
  DrawTimeAxis(dc);
}

void CTrendFigureBase::DrawTimeAxis(CDC* dc) {
  CGraphics* plot = GetPlot();
  const uint32_t texts = PlotStyle::HorzTexts | PlotStyle::TimeTexts;
  if (!dc || !plot || (graphicsFlags & texts) != texts || slotCount < 1) return;
  // When Recalc kept the band, the margin is at least one more than the text size, which passes
  // this test.
  if (plot->m_nMarginBottom <= plot->m_sizeBottom.size) return;  // the plot kept no band for the axis
  // The flags are public and may have changed since Recalc copied them, so the plot gets them
  // afresh before it draws.
  plot->m_dwStyle = graphicsFlags;
  DrawOnAxis(dc, plot, [plot] { plot->DrawHorzTexts(); });
}

void CTrendFigureBase::DrawValueTexts(CDC* dc, double bottom, double top, double reference, int unit, int decimals,
                                      COLORREF colour) {
  CGraphics* plot = GetPlot();
  if (!dc || !plot || divCount < 1 || top <= bottom) return;
  plot->m_dwStyle = graphicsFlags;
  plot->SetVertCount(divCount);
  // The guard above keeps divCount from dividing by zero. From 1000 to 1080 with 8 divisions the
  // texts are 10 apart.
  plot->SetVertScale(bottom, top, (top - bottom) / divCount, reference, unit > 0 ? unit : 1, decimals, 0);
  const uint32_t flags = graphicsFlags;
  DrawOnAxis(dc, plot, [dc, plot, flags, colour] {
    if (colour != CLR_INVALID) dc->SetTextColor(colour);
    const bool plain = (flags & PlotStyle::PlainTexts) != 0;
    if ((flags & PlotStyle::LeftTexts) && plot->m_nMarginLeft > 0) {
      if (plain) plot->DrawLeftPlainTexts();
      else plot->DrawLeftTexts();
    }
    if ((flags & PlotStyle::RightTexts) && plot->m_nMarginRight > 0) {
      if (plain) plot->DrawRightPercentTexts();
      else plot->DrawRightTexts();
    }
  });
}

void CTrendFigureBase::DrawReferenceLine(CDC* dc, double value) {
  // Strictly inside the range only: YOfValue would hold an outside value at the edge and show a
  // line at a price that is not there.
  if (!dc || topValue == bottomValue || value <= bottomValue || value >= topValue) return;
  const ColorProperty* item = GetPublicData()->GetColorItem(MiddleLineItem);
  CPen pen(item && item->penStyle >= 0 ? item->penStyle : PS_SOLID, item ? std::max(item->penWidth, 1) : 1,
           item ? item->colour : GridColour);
  CPen* old = dc->SelectObject(&pen);
  const int y = YOfValue(value);
  dc->MoveTo(plotArea_.left, y);
  dc->LineTo(plotArea_.right, y);
  // The pen must be out of the device context before its destructor deletes it; the other drawing
  // helpers keep the same order.
  dc->SelectObject(old);
}

// `first` and `count` are point indices, not offsets, and `stride` is in 32-bit words. Callers
// keep the range within the slots, for instance with DrawnCount, since XOfIndex gives -1 beyond
// them.
void CTrendFigureBase::DrawPolyline(CDC* dc, const int32_t* values, int first, int count, double top, double bottom,
                                    COLORREF colour, int stride) {
  if (!values || count < 1) return;
  const double saveTop = topValue, saveBottom = bottomValue;
  topValue = top;
  bottomValue = bottom;
  CPen pen(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&pen);
  bool started = false;
  for (int i = first; i < first + count; ++i) {
    const int32_t value = values[static_cast<size_t>(i) * stride];
    // A missing value is skipped without ending the line, so its neighbours are joined straight
    // across the gap.
    if (value == NoSeriesValue) continue;
    const int x = XOfIndex(i), y = YOfValue(value);
    if (!started) dc->MoveTo(x, y);
    else dc->LineTo(x, y);
    started = true;
  }
  dc->SelectObject(old);
  topValue = saveTop;
  bottomValue = saveBottom;
}

void CTrendFigureBase::DrawPriceLine(CDC* dc, const TrendPriceRecord* points, int first, int count, double top,
                                     double bottom, COLORREF colour, bool markers) {
  if (!points || count < 1) return;
  static_assert(sizeof(TrendPriceRecord) % sizeof(int32_t) == 0, "points are whole words");
  // The stride of one whole record lets the polyline step from price to price inside the record
  // array.
  DrawPolyline(dc, &points[0].lPrice, first, count, top, bottom, colour,
               static_cast<int>(sizeof(TrendPriceRecord) / sizeof(int32_t)));
  if (!markers) return;
  const double saveTop = topValue, saveBottom = bottomValue;
  topValue = top;
  bottomValue = bottom;
  for (int i = first; i < first + count; ++i) {
    const int x = XOfIndex(i), y = YOfValue(points[i].lPrice);
    // A 3 by 3 square centred on the point.
    dc->FillSolidRect(x - 1, y - 1, 3, 3, colour);
  }
  topValue = saveTop;
  bottomValue = saveBottom;
}

// Destroys the previous indicator, so pointers from GetIndicator end here. Set the indicator
// before calling SetCalcData, which does not keep the records for a later one.
void CTrendFigureBase::SetIndicator(std::unique_ptr<TrendIndicator> indicator) { indicator_ = std::move(indicator); }

void CTrendFigureBase::SetCalcData(const StockDayRecord* records, int count, int kind, int unit) {
  calcUnit_ = unit > 0 ? unit : 1;
  if (indicator_ && records && count > 0) indicator_->Calculate(records, count, kind, calcUnit_);
}

COLORREF CTrendFigureBase::IndicatorColour(int line) {
  static const COLORREF colours[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 0, 255),
                                     RGB(0, 255, 0),     RGB(0, 255, 255), RGB(255, 128, 0)};
  // The colours repeat after the sixth line.
  return colours[static_cast<size_t>(line) % (sizeof colours / sizeof colours[0])];
}

int CTrendFigureBase::DrawIndicator(CDC* dc, double top, double bottom, double scale) {
  if (!dc || !indicator_) return 0;
  const int end = firstShown + shownCount;
  if (top == bottom) {
    double hi = 0, lo = 0;
    if (!indicator_->Range(firstShown, end, hi, lo)) return 0;
    // A flat line at 5 gets the range 4 to 6 and so runs through the middle of the plot.
    if (hi == lo) hi += 1, lo -= 1;
    top = hi;
    bottom = lo;
    // The range just taken is in the indicator's own values, so the caller's scale no longer
    // applies.
    scale = 1;
  }
  const double saveTop = topValue, saveBottom = bottomValue;
  topValue = top;
  bottomValue = bottom;
  int drawn = 0;
  for (const TrendIndicator::Line& line : indicator_->Lines()) {
    CPen pen(PS_SOLID, 1, IndicatorColour(drawn));
    CPen* old = dc->SelectObject(&pen);
    bool started = false;
    for (int i = firstShown; i < end && i < static_cast<int>(line.values.size()); ++i) {
      const double value = line.values[static_cast<size_t>(i)];
      if (!std::isfinite(value)) {
        // Unlike in DrawPolyline, a value that is not finite breaks the line, and the next finite
        // one starts a new piece.
        started = false;
        continue;
      }
      const int x = XOfIndex(i), y = YOfValue(value * scale);
      if (!started) dc->MoveTo(x, y);
      else dc->LineTo(x, y);
      started = true;
    }
    dc->SelectObject(old);
    ++drawn;
  }
  topValue = saveTop;
  bottomValue = saveBottom;
  return drawn;
}

int CTrendFigureBase::DrawTitleRow(CDC* dc, int x, const std::vector<TitleText>& items) {
  const RECT band = GetTitleBand();
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  for (const TitleText& item : items) {
    CString text = item.text;
    // A zero value means a label alone; otherwise "MA" with 12.5 and 2 decimals reads "MA12.50".
    if (item.value != 0) {
      CString value;
      value.Format("%.*f", item.decimals, item.value);
      text += value;
    }
    const CSize size = dc->GetTextExtent(text);
    // The first item that does not fit ends the row, even if a later one is shorter; the answer is
    // the end of the last item drawn.
    if (x + size.cx > band.right) break;
    const COLORREF oldColour = dc->SetTextColor(item.colour);
    dc->TextOut(x, band.top, text);
    dc->SetTextColor(oldColour);
    x += size.cx;
  }
  dc->SetBkMode(oldMode);
  return x;
}

int CTrendFigureBase::ReplayCount(int points, int& first) const {
  first = std::max(GetReplayStart(), firstShown);
  // With a replay from 30 to 100, all 241 points shown and 80 loaded, this ends at 80 and the
  // count is 50. `first` is set even when the count is 0.
  const int end = std::min({GetReplayEnd(), GetDrawEnd(points), firstShown + slotCount});
  return std::max(end - first, 0);
}
