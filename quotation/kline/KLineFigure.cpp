/*
 * Lays out, scales, hit-tests and draws one chart figure: price bars, an indicator's lines or the
 * moving-cost distribution. Recalc turns the rectangle, the zoom and the data count into plot_,
 * pitch_, shownCount_, positions_ and gridY_, then usually ends in ScrollTo, which clamps
 * firstShown_ and has PageRange take max and min from the indicator. Drawing and hit tests read
 * that shared state, so a change of rectangle, zoom or data has to pass through Recalc first. Slot
 * p of positions_ belongs to bar firstShown_ + p, and one more entry behind the slots marks the
 * plot's right edge.
 */
#include "quotation/kline/KLineFigure.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/CostDistribution.h"
#include "quotation/chart/Linear.h"

// Slot pitch in pixels by zoom level. Level 0 stands for "fit all bars": its 0.01 holds just until
// Recalc, given an item, replaces it with the plot's width divided by the bar count.
const float ZoomTable[ZoomLevels] = {0.01f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 40, 50, 60, 70, 80};
const float WideZoomTable[ZoomLevels] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 123, 140, 150, 160, 170, 180};

namespace {
// Pixels that Recalc takes off the top of the plot for the title, except in a time-axis figure;
// GetTitleRect places the title in the same band.
constexpr int TitleBand = 14;
// Period separators: the colour of "日线图，网格竖线" and their least distance.
constexpr int SeparatorColourItem = 88;
constexpr COLORREF DefaultSeparatorColour = RGB(168, 0, 0);
constexpr int MinimumSeparatorGap = 19;

COLORREF SeparatorColourOf() {
  ColorProperty* item = GetPublicData()->GetColorItem(SeparatorColourItem);
  return item ? item->GetColor() : DefaultSeparatorColour;
}
// An indicator's empty range (CalcMaxMin without values).
constexpr double NoValueMax = 2147483647.0, NoValueMin = -2147483648.0;
constexpr const char* MoveCostNotice = "移动成本分布\r只能在日线图上显示";
constexpr int MoveCostNoticeFont = 2013;  // "图元顶部标题"
constexpr int BackgroundItem = 4;
// The value axis: its side in the chart options, the plot's margin and
// text bits of either side.
constexpr uint64_t ValueAxisRight = 0x100000;
// AxisSides is the union of the two sides (0x10010 | 0x40040 = 0x50050), so LayValueAxis can clear
// both before it sets one. A new bit for a side has to go into the union too.
constexpr uint32_t AxisSides = 0x50050, LeftAxis = 0x10010, RightAxis = 0x40040;
// A plot narrower than this beside the axis's margin keeps no margin.
constexpr int MinimumPlotWidth = 40;
// The scheme colour of the moving-cost palette: the chart settings hold no
// items of the cost views, so the rising-bar outline gives it.
constexpr int MoveCostSchemeItem = 41;
}  // namespace

// divHeight comes first because SetZoomLevel runs Recalc, whose RebuildDivisions divides the
// plot's height by it.
CDrawTechKLine::CDrawTechKLine() : mode_(KLineMode::MoveCost) {
  divHeight = 36;
  SetZoomLevel(0);
}

// A level of -1 chooses the time-axis mode, other levels the bar mode. SetZoomLevel clamps a level
// that is too high to the last table entry, but refuses one below -1, which leaves the figure
// without a layout for now.
CDrawTechKLine::CDrawTechKLine(const RECT& rect, const FigureMargins& margins, int level)
    : CQVMinuteFigure(rect, margins), mode_(level == -1 ? KLineMode::TimeAxis : KLineMode::KLine) {
  if (mode_ == KLineMode::KLine) divHeight = 54;
  SetZoomLevel(mode_ == KLineMode::TimeAxis ? 0 : level);
}

// The figure owns its indicator but not the bars, which belong to whoever called SetKLineData.
CDrawTechKLine::~CDrawTechKLine() { delete indicator_; }

int CDrawTechKLine::SetRect(const RECT& rect, CQVView* view) {
  CQVMinuteFigure::SetRect(rect, view);
  return 1;
}

// Keeps the pointer without copying, so the array must outlive its use here or be replaced by
// another call. Null bars force a count of 0. hasItem_ has to be set before SetDataCount, because
// the Recalc that follows reads it when fitting the bars.
void CDrawTechKLine::SetKLineData(const KLineBar* bars, int count, bool item) {
  bars_ = bars;
  hasItem_ = item;
  SetDataCount(bars ? std::max(count, 0) : 0);
}

// Takes ownership and deletes the indicator held so far, unless it is the same one; null detaches
// it. max and min stay those of the former indicator until PageRange runs again, since nothing is
// recalculated here.
void CDrawTechKLine::SetIndicator(KLineIndicator* indicator) {
  if (indicator_ != indicator) delete indicator_;
  indicator_ = indicator;
}

// dataCount_ and cursor_ must be right before the base call, because the recalculation reads both.
// A negative count becomes 0.
void CDrawTechKLine::SetDataCount(int count) {
  dataCount_ = std::max(count, 0);
  if (dataCount_ == 0) cursor_ = -1;
  CQVMinuteFigure::SetDataCount(dataCount_);  // recalculates
  // Recalc can return before PageRange, for a time-axis figure or a plot too narrow for a slot, so
  // the indicator's range is emptied here explicitly.
  if (indicator_ && dataCount_ == 0) indicator_->CalcMaxMin(0, 0);
}

// Returns 0 without an indicator or when the indicator reports no change. Otherwise the whole
// layout is redone, since new parameters move the value range, and the result is 1 even if there
// is no view to redraw.
int CDrawTechKLine::OnIndicatorChange(int first, int second, const uint8_t* record) {
  if (!indicator_ || !indicator_->OnSettingsChange(first, second, record)) return 0;
  Recalc();
  if (CQVView* view = GetView()) view->RedrawObject(this);
  return 1;
}

// Setting a non-zero flag again still redraws; the redraw is skipped just when the flag was 0 and
// stays 0.
void CDrawTechKLine::SetActive(int flag) {
  if (!indicator_) return;
  const bool redraw = active_ || flag;
  active_ = flag;
  if (redraw)
    if (CQVView* view = GetView()) view->RedrawObject(this);
}

const CExpression* CDrawTechKLine::GetIndicatorExpression() const {
  return indicator_ ? indicator_->GetExpression() : nullptr;
}

// The mask keeps a real kind within 0 to 255, so -1 is unmistakably "no indicator".
int CDrawTechKLine::GetIndicatorKind() const { return indicator_ ? indicator_->GetKind() & 0xFF : -1; }

// Measures the axis margins with the view's device context if its window exists, else without one.
void CDrawTechKLine::MeasureMargins(CGraphics* plot) {
  int lineHeight = 0;
  CQVView* view = GetView();
  if (view && view->GetSafeHwnd()) {
    CClientDC dc(view);
    plot->CalcMargins(&lineHeight, false, &dc);
  } else {
    plot->CalcMargins(&lineHeight, false, nullptr);
  }
  // An indicator's grid division becomes as high as one line of axis text. The price bars keep the
  // fixed height given in the constructor, so this is skipped for them.
  if ((!indicator_ || !indicator_->IsKLine()) && lineHeight > 0) divHeight = lineHeight;
}

// The level is clamped first, so a negative one counts as 0 and any level above 0 answers 1
// unmeasured. At level 0 the answer is whether the bars fill the slots: 150 bars in 200 slots give
// 0.
int CDrawTechKLine::MeasureFitAll(int level) {
  if (std::min(std::max(level, 0), ZoomLevels - 1) != 0) return 1;
  if (CGraphics* plot = GetPlot()) MeasureMargins(plot);
  return dataCount_ >= shownCount_ ? 1 : 0;
}

// Sets the pitch in one of three ways: a time-axis figure just notes the level, since Recalc
// derives its pitch from the data; with a source the source's pitch and body are copied; otherwise
// the level picks from the table. The result, taken after Recalc, is how many more bars would fill
// the slots and the indicator's longest parameter: 100 slots, 80 bars and a parameter of 20 give
// 40, and enough bars give 0 or less.
int CDrawTechKLine::SetZoomLevel(int level, CQVView* view, const CDrawTechKLine* source, int shown) {
  if (level < 0 && !source) return 0;
  if (mode_ == KLineMode::TimeAxis) {
    pitch_ = body_ = 0;
    trendZoom_ = level;
    shownCount_ = shown;
    fitAll_ = false;
  } else if (source) {
    pitch_ = source->pitch_;
    body_ = source->body_;
    fitAll_ = source->fitAll_;
  } else {
    level = std::min(std::max(level, 0), ZoomLevels - 1);
    const float w = (wide_ ? WideZoomTable : ZoomTable)[level];
    pitch_ = w;
    // body_ still holds the width of the previous zoom here. If that was 3 or less, a pitch of 8
    // gives a body of 7; if it was more, a quarter is taken off and the body is 6, which Recalc
    // then makes odd.
    if (wide_ || body_ > 3) body_ = std::max(w - w * 0.25f, 1.0f);
    else body_ = level == 0 ? FitAllMarker : w - 1;
    fitAll_ = !wide_ && level == 0;
    if (fitAll_) body_ = FitAllMarker;
  }
  Recalc();
  if (view) view->RedrawObject(this);
  return shownCount_ - dataCount_ + (indicator_ ? indicator_->GetMaxParam() : 0);
}

// Fills one entry per slot and a last one at the plot's right edge, which hit tests leave out of
// their slot count and the time axis repeats for its own layout. From the right, the last slot
// starts one pitch before the edge.
void CDrawTechKLine::LayoutPositions(bool fromRight) {
  positions_.assign(shownCount_ + 1, SlotPosition{0, 0});
  if (fromRight) {
    float x = static_cast<float>(plot_.right);
    for (int i = shownCount_ - 1; i >= 0; --i) {
      x -= pitch_;
      positions_[i] = SlotPosition{x, i};
    }
  } else {
    // Half a body and two pixels of space keep the first bar inside the plot: a body of 5 and a
    // left edge of 10 put its centre at 14.
    float x = static_cast<float>(static_cast<int>(body_) / 2 + plot_.left + 2);
    for (int i = 0; i < shownCount_; ++i, x += pitch_) positions_[i] = SlotPosition{x, i};
  }
  positions_[shownCount_] = SlotPosition{static_cast<float>(plot_.right), plot_.right};
}

// Lists the grid lines from bottom to top. A plot lower than divHeight gets a divCount of 0 and no
// lines, and PageRange then sets valueStep to 0.
void CDrawTechKLine::RebuildDivisions() {
  const int height = plot_.bottom - plot_.top;
  divCount = divHeight > 0 ? height / divHeight : 1;
  gridY_.clear();
  if (divCount <= 0) return;
  float y = static_cast<float>(plot_.bottom);
  gridY_.push_back(plot_.bottom);
  for (int k = 1; k < divCount; ++k) {
    // Rounding to whole pixels accumulates from line to line, so the top is added exactly below
    // and the highest division takes up the remainder: a height of 200 in 3 divisions gives lines
    // at 200, 133, 66 and 0.
    y = floorf(y - static_cast<float>(height) / divCount + 0.5f);
    gridY_.push_back(static_cast<int>(y));
  }
  gridY_.push_back(plot_.top);
}

// Takes the axis margins off plot_, so it must run after Recalc has set plot_ from the bounds and
// before the slots are counted. A magnified drawing leaves the plot object's margins untouched.
void CDrawTechKLine::LayValueAxis() {
  CGraphics* plot = GetPlot();
  if (!plot || magnified_) return;
  if (!(mode_ & KLineMode::KLine) || !GetParentCut()) {
    // the figures of a pane have the axis; a figure on its own the whole plot
    plot->m_nMarginLeft = plot->m_nMarginRight = 0;
    return;
  }
  const RECT bounds = GetPlotBoundsRect();
  const bool right = (GetPublicData()->chartFlags & ValueAxisRight) != 0;
  plot->m_dwStyle = (plot->m_dwStyle & ~AxisSides) | (right ? RightAxis : LeftAxis);
  MeasureMargins(plot);
  // the date axis's band under the plot (the pane's last region), where
  // the plot is more than twice as high as the band
  const int axis = plot->m_nMarginBottom;
  // The band height was read from the margins just measured, before the lines below overwrite the
  // bottom margin.
  if (axis > 0 && plot_.bottom - plot_.top > 2 * axis) plot_.bottom -= axis;
  const int margin = right ? plot->m_nMarginRight : plot->m_nMarginLeft;
  if (bounds.right - bounds.left - margin < MinimumPlotWidth) {
    plot->m_nMarginLeft = plot->m_nMarginRight = 0;
  } else {
    plot_.left += plot->m_nMarginLeft;
    plot_.right -= plot->m_nMarginRight;
  }
  // The margins are rewritten as the distances from the bounds to plot_, title and date bands
  // included, so that the plot object covers the same pixels as the bars. They have to be in place
  // before SetPlotRect.
  plot->m_nMarginTop = static_cast<int>(plot_.top - bounds.top);
  plot->m_nMarginBottom = static_cast<int>(bounds.bottom - plot_.bottom);
  plot->SetPlotRect(bounds);
}

// Draws the value texts beside the plot, on whichever side LayValueAxis left a margin. A figure
// drawn on another's scale and a magnified one have none. hi and lo may come swapped for a flipped
// chart, and the texts then run the other way.
void CDrawTechKLine::DrawValueAxis(CDC* dc, double hi, double lo) {
  CGraphics* plot = GetPlot();
  if (!dc || !plot || !(mode_ & KLineMode::KLine) || magnified_ || scaleFigure_ || divCount < 1 || hi == lo) return;
  if (plot->m_nMarginLeft <= 0 && plot->m_nMarginRight <= 0) return;
  // the texts are the values in the indicator's own numbers: prices for the bars
  const double unit = indicator_ && indicator_->ValueUnit() > 0 ? indicator_->ValueUnit() : 1;
  plot->SetVertCount(divCount);
  // Raw values are divided by the indicator's unit: with a unit of 100, a raw 1234 reads 12.34. A
  // unit of 1 shows no decimals.
  plot->SetVertScale(lo / unit, hi / unit, (hi - lo) / unit / divCount, 0, 1, unit > 1 ? decimals : 0, 0);
  CQVBaseDC base(dc);
  plot->BeginDraw(&base);
  {
    const AxisInk ink(dc, RGB(168, 0, 0), RGB(168, 0, 0));
    if (plot->m_nMarginRight > 0) plot->DrawRightTexts();
    else plot->DrawLeftTexts();
  }
  plot->EndDraw(&base);
}

// The order matters: title band, axis margins, pitch, slot count, positions, divisions, and last
// the scroll position with its value range, since each step reads the ones before. With a width of
// 502 and a pitch of 8 there are 62 slots.
void CDrawTechKLine::Recalc() {
  positions_.clear();
  plot_ = GetPlotBoundsRect();
  if (mode_ != KLineMode::TimeAxis) plot_.top = std::min(plot_.top + TitleBand, plot_.bottom);
  LayValueAxis();
  const int width = plot_.right - plot_.left;
  if (mode_ & KLineMode::TimeAxis) {
    if (dataCount_ < 1) {
      shownCount_ = 0;
      pitch_ = 0;
      return;
    }
    shownCount_ = dataCount_;
    // n points have n - 1 gaps between them: 241 points across a width of 242 lie 1 pixel apart. A
    // single point divides by 1 instead of 0.
    pitch_ = static_cast<float>(width - 2) / (dataCount_ > 1 ? dataCount_ - 1 : 1);
    positions_.assign(shownCount_ + 1, SlotPosition{0, 0});
    for (int i = 0; i < shownCount_; ++i)
      positions_[i] = SlotPosition{std::min(plot_.left + 1 + i * pitch_ + 0.5f, plot_.right - 1.0f), i};
    positions_[shownCount_] = SlotPosition{static_cast<float>(plot_.right), plot_.right};
    RebuildDivisions();
    cursor_ = 0;
    return;
  }
  // In fit-all mode the pitch follows the data, so 1000 bars in 500 usable pixels get a pitch of
  // 0.5. The body can fall below zero here; the drawing code raises its width to at least 1.
  if (fitAll_ && hasItem_) {
    pitch_ = dataCount_ > 0 ? static_cast<float>(width - 2) / dataCount_ : 2;
    body_ = pitch_ - 1;
  }
  shownCount_ = pitch_ > 0 ? static_cast<int>((width - 2) / pitch_) : 0;
  if (shownCount_ < 1) {
    shownCount_ = std::max(shownCount_, 0);
    return;
  }
  // An even body has no centre pixel for the wick: a width of 6 would be drawn from x - 3 to x +
  // 3, which is 7 pixels, so it becomes 5.
  if (body_ > 1 && static_cast<int>(body_) % 2 == 0) body_ -= 1;
  LayoutPositions(false);
  RebuildDivisions();
  // A cursor beyond the page pulls it along until it stands in the last slot: cursor 120 with 50
  // slots gives a first bar of 71. Otherwise a page with empty slots moves back to show the last
  // bars. The last branch scrolls to the same place, because PageRange has to run for the new slot
  // count.
  if (cursor_ >= firstShown_ + shownCount_) ScrollTo(nullptr, cursor_ - shownCount_ + 1);
  else if (dataCount_ - firstShown_ < shownCount_) ScrollTo(nullptr, dataCount_ - shownCount_);
  else ScrollTo(nullptr, firstShown_);
}

// Takes the value range from the bars on the page alone, so scrolling rescales the figure.
void CDrawTechKLine::PageRange() {
  if (!indicator_ || mode_ == KLineMode::TimeAxis) return;
  indicator_->CalcMaxMin(firstShown_, DrawEnd());
  max = indicator_->GetMax();
  min = indicator_->GetMin();
  // a percentage axis of a pane's figure: the pane's limits off the reference price
  double lo = 0, hi = 0;
  if (percentAxis_ && GetParentCut() && indicator_->PercentRange(*this, percentLow_, percentHigh_, lo, hi)) {
    max = hi;
    min = lo;
  }
  // The range is cut to a whole number of raw units above min, and valueStep is half a division:
  // 1000 to 1250.6 becomes 1000 to 1250, which with 5 divisions makes a step of 25.
  const double r = trunc(max - min);
  valueStep = divCount > 0 ? r / divCount / 2 : 0;
  max = min + r;
}

// The outer max also covers an empty figure, where dataCount_ - 1 is -1 and the first bar becomes
// 0. A null view moves the page without a redraw.
int CDrawTechKLine::ScrollTo(CQVView* view, int first) {
  firstShown_ = std::max(0, std::min(first, dataCount_ - 1));
  PageRange();
  if (view) view->RedrawObject(this);
  return 1;
}

// Keeps the old scale as long as the new page fits into it, so the axis does not jump. Call it
// after PageRange, with the limits saved before: old 100 to 200 stays for a page of 120 to 180,
// and becomes 90 to 200 for one of 90 to 180. An active vertical window or an empty old range
// leaves the new limits alone.
void CDrawTechKLine::HoldScale(double oldMax, double oldMin) {
  if (!indicator_ || window_.flag || !(oldMax > oldMin)) return;
  if (max > oldMax || min < oldMin) {
    max = std::max(max, oldMax);
    min = std::min(min, oldMin);
    const double r = trunc(max - min);
    valueStep = divCount > 0 ? r / divCount / 2 : 0;
    max = min + r;
    return;
  }
  max = oldMax;
  min = oldMin;
  valueStep = divCount > 0 ? trunc(max - min) / divCount / 2 : 0;
}

// Opens the vertical window, which is measured in pixel rows. From here on valueStep is the value
// of one pixel. With a height of 200, limits of 1000 to 1400 and an indicator range of 800 to
// 1800, the step is 2, flag is 500 rows, and the window runs from row 500 to 700. A non-zero flag
// marks the window as active; a failure after the reset leaves it closed. The indicator's range
// must already span what can be panned over.
int CDrawTechKLine::SetVertRange(double minimum, double maximum, int code) {
  const int height = plot_.bottom - plot_.top;
  if (!indicator_ || height == 0) return 0;
  if (code == 11) return 1;
  window_ = VerticalWindow();
  valueStep = (maximum - minimum) / height;
  if (valueStep == 0) return 0;
  window_.flag = static_cast<int>((indicator_->GetMax() - indicator_->GetMin()) / valueStep);
  if (window_.flag == 0) return 0;
  window_.step = valueStep;
  window_.low = static_cast<float>(minimum / valueStep);
  window_.high = window_.low + height;
  window_.value = trunc((options_ & KLineOption::PanUpper) ? window_.high : window_.low) * valueStep;
  return 1;
}

// The code decides what value means: pixel rows for 8 and 11, a zoom amount for 9, 10 and 18, and
// otherwise the new first bar. A plain scroll leaves the value range alone unless the code is 17.
void CDrawTechKLine::ScrollBy(CQVView* view, int value, int code) {
  if (!indicator_) return;
  const int end = DrawEnd();
  switch (code) {
    case 6:
      // back to the page's range
      window_ = VerticalWindow();
      PageRange();
      break;
    case 8:
      if (window_.flag) {
        // Both edges move together, so the window keeps its height: rows 500 to 700 moved by 10
        // become 490 to 690. Code 11 below moves a single edge and so changes the height.
        window_.low -= value;
        window_.high -= value;
        window_.value = trunc((options_ & KLineOption::PanUpper) ? window_.high : window_.low) * valueStep;
      }
      break;
    case 11:
      if (window_.flag) ((options_ & KLineOption::PanUpper) ? window_.high : window_.low) -= value;
      break;
    case 5: {
      // The current limits must be saved first, because CalcMaxMin over the whole data overwrites
      // them. SetVertRange then needs both: the saved limits as the window, the whole range as the
      // extent for panning.
      const double lo = indicator_->GetMin(), hi = indicator_->GetMax();
      indicator_->CalcMaxMin(0, dataCount_);
      SetVertRange(lo, hi);
      break;
    }
    case 7: {
      // As for code 5, but the window starts from a fresh range of the page instead of the limits
      // the indicator happens to hold.
      indicator_->CalcMaxMin(firstShown_, end);
      const double lo = indicator_->GetMin(), hi = indicator_->GetMax();
      indicator_->CalcMaxMin(0, dataCount_);
      SetVertRange(lo, hi);
      break;
    }
    case 9:
    case 10:
    case 18:
      if (value != 0) Zoom((options_ & KLineOption::RightAligned) ? value : -value, 0, 0, code);
      break;
    default:
      firstShown_ = std::max(0, std::min(value, dataCount_ - 1));
      if (code == 17) PageRange();
      break;
  }
  indicator_->CalcMarks(firstShown_, DrawEnd());
  // For these codes the redraw is left to the caller.
  if (code == -1 || (code >= 5 && code <= 11)) return;
  if (view) view->RedrawObject(this);
}

// Returns 1 when the pitch was changed, and 0 when the record was refused or its kind is outside 1
// to 4, which merely lays the figure out again.
int CDrawTechKLine::ZoomCommand(const ZoomInAndOutData* record) {
  if (!record || record->a == 0) return 0;
  if (record->kind < 1 || record->kind > 4) {
    Recalc();
    return 0;
  }
  const int n = abs(firstShown_ - DrawEnd());
  if (n == 0) return 0;
  const int width = plot_.right - plot_.left;
  // Kind 1 gives the number of bars to show: 100 in a width of 502 make a pitch of 5. Kind 3 gives
  // pixels shared out among the shown bars: 50 more over 50 bars add 1 to the pitch. Kinds 2 and 4
  // give the pitch itself.
  float pitch = record->kind == 1 ? (width - 2) / record->a : record->kind == 3 ? pitch_ + record->a / n : record->a;
  if (pitch <= 0) return 0;
  if (record->kind >= 3 && (pitch > TableMax() || pitch == pitch_)) return 0;
  pitch_ = pitch;
  fitAll_ = false;
  // One pixel is left as a gap, and a body above 3 also loses a quarter: a pitch of 9 gives 8 and
  // then 6.
  body_ = pitch - 1;
  if (body_ > 3) body_ = truncf(body_ - body_ * 0.25f);
  shownCount_ = static_cast<int>((width - 2) / pitch_);
  if (shownCount_ < 1) {
    shownCount_ = 0;
    positions_.clear();
    return 1;
  }
  const bool right = (options_ & KLineOption::RightAligned) != 0;
  LayoutPositions(right);
  // Computes each position afresh from the unrounded half body, replacing those of
  // LayoutPositions, whose start is cut to whole pixels.
  if (!right)
    for (int i = 0; i < shownCount_; ++i) positions_[i].x = body_ / 2 + plot_.left + 2 + i * pitch_;
  RebuildDivisions();
  cursor_ = static_cast<int>(record->b);
  if (record->kind == 1) {
    zoomRecord.kind = 1;
    zoomRecord.a = record->a;
    zoomRecord.b = record->b;
  }
  // b is the bar just behind the page here: b = 300 with 62 slots starts at 238, so 299 is the
  // last bar shown.
  if (right) firstShown_ = std::max(0, std::min(static_cast<int>(record->b - shownCount_), dataCount_ - 1));
  // Kinds 1 and 2 go through Recalc, which counts the slots again, brings a cursor right of the
  // page back onto it and takes a new value range.
  if (record->kind <= 2) Recalc();
  return 1;
}

// The base for percentages: the open of the first bar on the page that has a date and a positive
// open. Without such a bar the result is NoValueMax, which callers have to test for.
double CDrawTechKLine::GetReferencePrice() const {
  if (!bars_ || firstShown_ < 0 || firstShown_ >= dataCount_) return NoValueMax;
  for (int i = firstShown_; i < DrawEnd(); ++i)
    if (bars_[i].date != 0 && bars_[i].open > 0) return bars_[i].open;
  return NoValueMax;
}

// -1 means the bar is not on the page. PointOfValue and ValueToPoint instead extend the slots in a
// straight line, so they also place bars outside it.
double CDrawTechKLine::XOfBar(int index) const {
  const int p = index - firstShown_;
  if (p < 0 || p >= shownCount_ || p >= static_cast<int>(positions_.size())) return -1;
  return positions_[p].x;
}

// Uses the figure's own max and min, while ValueToPoint uses the range from DrawnRange. With the
// plot from 100 to 300 and values of 1000 to 1400, the value 1100 lies 50 pixels up, at y = 250.
POINT CDrawTechKLine::PointOfValue(double index, double value) const {
  if (max == min) return POINT{-1, -1};
  const int height = plot_.bottom - plot_.top;
  const long dy = trunc(max - min) == 0 ? 0 : static_cast<long>((value - min) * height / (max - min));
  POINT p;
  p.y = plot_.bottom - dy;
  p.x = positions_.empty() ? -1 : static_cast<long>((trunc(index) - firstShown_) * pitch_ + positions_[0].x);
  return p;
}

// The inverse of ValueToPoint, except that x is rounded to a whole bar, which may lie outside the
// data. The value stays 0 when there is no range or no height.
DoublePoint CDrawTechKLine::PointToValue(int x, int y) {
  DoublePoint result{static_cast<double>(IndexOfPoint(x, y, false)), 0.0};
  double hi = 0, lo = 0;
  const int height = plot_.bottom - plot_.top;
  if (height >= 1 && DrawnRange(hi, lo)) result.y = lo + (hi - lo) * (static_cast<double>(plot_.bottom - y) / height);
  return result;
}

POINT CDrawTechKLine::ValueToPoint(double index, double value) const {
  double hi = 0, lo = 0;
  if (!DrawnRange(hi, lo) || positions_.empty()) return POINT{-1, -1};
  const double x = (index - firstShown_) * pitch_ + positions_[0].x;
  const double y = plot_.bottom - (value - lo) * (plot_.bottom - plot_.top) / (hi - lo);
  // A point far off the page could exceed what a LONG holds, and converting such a double is
  // undefined, so it is limited first.
  auto clamp = [](double v) { return static_cast<LONG>(std::max(-1e9, std::min(1e9, v))); };
  return POINT{clamp(x), clamp(y)};
}

// Without exact, y is ignored and the nearest slot is returned even where there is no bar, so the
// result may be negative or beyond the data, and callers check it as ShowHoverTip and GetDataTip
// do. With exact, a point outside the plot gives -1.
int CDrawTechKLine::IndexOfPoint(int x, int y, bool exact) const {
  if (positions_.empty()) return -1;
  const float x0 = positions_[0].x;
  if (!exact) {
    if (pitch_ <= 0) return -1;
    // Half a pitch is added so that a slot reaches to both sides of its centre: with x0 = 14 and a
    // pitch of 8, x = 19 gives slot 1. The cast cuts towards zero, so left of the first slot one
    // more is subtracted: x = 5 gives -5 / 8 - 1, which is cut to -1.
    const int c = static_cast<int>(x - x0 + pitch_ / 2);
    return (c < 0 ? static_cast<int>(c / pitch_ - 1) : static_cast<int>(c / pitch_)) + firstShown_;
  }
  if (y < plot_.top || y > plot_.bottom) return -1;
  if (mode_ == KLineMode::TimeAxis) {
    // A time-axis point owns the pixels from its own position up to the next one, and the last
    // point those up to the plot's edge.
    float from = x0 - body_ / 2;
    for (int i = 0; i < shownCount_; ++i) {
      const float to = i + 1 < shownCount_ ? positions_[i + 1].x : static_cast<float>(plot_.right);
      if (x >= from && x < to) return i;
      from = to;
    }
    return -1;
  }
  // Empty slots to the right of the data answer with the last bar.
  for (int p = 0; p < shownCount_; ++p) {
    if (x >= positions_[p].x - pitch_ / 2 && x < positions_[p].x + pitch_ / 2)
      return std::min(firstShown_ + p, dataCount_ - 1);
  }
  return -1;
}

// Binary search, so the dates must ascend. -2 means no bars and -1 no bar of that date; nearest is
// then the last bar before it, or -1 if the date precedes them all. Among dates 10, 20 and 30, a
// search for 25 gives -1 with nearest = 1. After a hit nearest is merely a leftover of the search.
int CDrawTechKLine::FindBarByDate(uint32_t date, int& nearest) const {
  nearest = -1;
  if (!bars_ || dataCount_ < 1) return -2;
  int lo = 0, hi = dataCount_ - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (bars_[mid].date == date) return mid;
    if (bars_[mid].date < date) {
      nearest = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return -1;
}

// Kinds 1 to 5 are packed with the time, 6 to 9 as a plain date; another kind comes back as the
// number itself.
uint32_t CDrawTechKLine::EncodeBarTime(int kind, const BarTime& t) {
  if (kind >= 1 && kind <= 5) return PackDate(1, t.year, t.month, t.day, t.hour, t.minute);
  if (kind >= 6 && kind <= 9) return PackDate(6, t.year, t.month, t.day, 0, 0);
  return static_cast<uint32_t>(kind);
}

// The inverse of EncodeBarTime. Minute dates count the year from 1990 so that they fit 32 bits,
// which they do up to 2032: 3403151030 is 2024-03-15 10:30. Day dates are plain, such as 20240315.
// An unsupported kind returns kind - 1 with t cleared; that cannot be the 1 of success, since kind
// 2 is handled above.
int CDrawTechKLine::DecodeBarTime(int kind, uint32_t date, BarTime& t) {
  t = BarTime();
  if (kind >= 1 && kind <= 5) {
    t.year = static_cast<uint16_t>(date / 100000000 + 1990);
    t.month = date / 1000000 % 100;
    t.day = date / 10000 % 100;
    t.hour = date / 100 % 100;
    t.minute = date % 100;
    return 1;
  }
  if (kind >= 6 && kind <= 9) {
    t.year = static_cast<uint16_t>(date / 10000);
    t.month = date / 100 % 100;
    t.day = date % 100;
    return 1;
  }
  return kind - 1;
}

// Finds the first bar from index on whose label differs from that of the bar before index. For
// kind 6 the label is the month, so after 20240131 the bar 20240201 answers with "2024/02"; kinds
// 7 to 9 change with the year. Bar 0 has no predecessor and so answers for itself. -1 means no
// change up to the end; label may be null.
int CDrawTechKLine::NextAxisLabel(const KLineBar* bars, int count, int kind, int index, std::string* label) {
  if (!bars || index < 0 || index >= count) return -1;
  auto labelOf = [kind](const KLineBar& bar) {
    BarTime t;
    DecodeBarTime(kind, bar.date, t);
    char text[16];
    if (kind == 6) snprintf(text, sizeof text, "%04d/%02d", t.year, t.month);
    else if (kind >= 7 && kind <= 9) snprintf(text, sizeof text, "%04d", t.year);
    else snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return std::string(text);
  };
  const std::string before = index > 0 ? labelOf(bars[index - 1]) : std::string();
  for (int i = index; i < count; ++i) {
    std::string text = labelOf(bars[i]);
    if (text == before) continue;
    if (label) *label = text;
    return i;
  }
  return -1;
}

std::vector<int> CDrawTechKLine::DrawPeriodSeparators(CDC* dc) {
  std::vector<int> drawn;
  if (!dc || !bars_ || periodKind_ <= 0) return drawn;
  // At least 1, so that the loop moves on even when a bar is narrower than a pixel.
  const int step = std::max(1, static_cast<int>(pitch_));
  const COLORREF colour = SeparatorColourOf();
  int lastX = 0;
  for (int i = firstShown_; i < DrawEnd();) {
    const int next = NextAxisLabel(bars_, dataCount_, periodKind_, i, nullptr);
    if (next < 0 || next >= DrawEnd()) break;
    const double x = XOfBar(next);
    if (x < 0) break;
    // lastX starts at 0, so a change within the first 19 pixels of the view gets no line. After a
    // line at 100, one at 119 is left out and one at 120 drawn.
    if (static_cast<int>(x) - lastX > MinimumSeparatorGap) {
      // one pixel in every three
      for (int y = plot_.top; y < plot_.bottom; y += 3) dc->SetPixel(static_cast<int>(x), y, colour);
      lastX = static_cast<int>(x);
      drawn.push_back(lastX);
    }
    i = next + step;
  }
  return drawn;
}

// The end of the page and the pitch are saved before the zoom changes them, since StopReplay needs
// both.
void CDrawTechKLine::StartReplay() {
  replayOn_ = true;
  replayFirst_ = 0;
  replayStart_ = 0;
  replayEnd_ = std::min(dataCount_, firstShown_ + shownCount_);
  replayStep_ = 0;
  firstShown_ = 0;
  replayPitch_ = pitch_;
  trendZoom_ = 6;
  SetZoomLevel(6);
  // Set again because the Recalc inside SetZoomLevel may have scrolled the page to the cursor.
  firstShown_ = 0;
}

void CDrawTechKLine::StopReplay() {
  ScrollBy(nullptr, replayEnd_ - shownCount_, 17);
  firstShown_ = std::max(0, std::min(replayEnd_ - shownCount_, dataCount_ - 1));
  const int level = static_cast<int>(floorf(replayPitch_ + 0.5f));
  replayOn_ = false;
  replayEnd_ = replayStart_ = replayStep_ = 0;
  SetZoomLevel(level);
}

// Moves the end of the revealed bars, backwards for negative steps, within 0 and the page end
// saved at the start. The page follows when that end leaves it: with 50 slots from bar 0, an end
// of 51 moves the first bar to 1. DrawContent stops at replayStart_ + replayStep_; nothing is
// redrawn here.
void CDrawTechKLine::StepReplay(int steps) {
  const int step = std::max(0, std::min(replayStep_ + steps, replayEnd_ - replayStart_));
  if (step == replayStep_) return;
  replayStep_ = step;
  const int e = replayStart_ + replayStep_;
  if (e < replayFirst_) {
    replayFirst_ = e;
    firstShown_ = std::max(0, std::min(e, dataCount_ - 1));
  } else if (e - replayFirst_ > shownCount_) {
    replayFirst_ = e - shownCount_;
    firstShown_ = std::max(0, std::min(replayFirst_, dataCount_ - 1));
  } else if (indicator_ && indicator_->IsKLine()) {
    indicator_->CalcMaxMin(replayFirst_, e);
  }
}

// With hi below lo, as for a flipped chart, the same formula puts larger values lower. Equal
// limits give the bottom instead of a division by zero.
int CDrawTechKLine::YOfValue(double value, double hi, double lo) const {
  if (hi == lo) return plot_.bottom;
  return static_cast<int>(plot_.bottom - (value - lo) * (plot_.bottom - plot_.top) / (hi - lo));
}

// True means the notice has been drawn and takes the place of the distribution; DrawContent relies
// on this.
bool CDrawTechKLine::DrawMoveCostNotice(CDC* dc) {
  // the distribution needs day bars; other periods get the notice, centred
  // in the view's first object (the figure itself without a view)
  if (!dc || mode_ != KLineMode::MoveCost || (periodKind_ == 6 && bars_ && dataCount_ > 0)) return false;
  RECT area = rect_;
  if (CQVView* view = GetView())
    if (!view->objects.empty() && view->objects.front()) view->objects.front()->GetObjectRect(area);
  CPublicData* settings = GetPublicData();
  FontProperty* font = settings->GetFontItem(MoveCostNoticeFont);
  CFont* old = font && font->font ? dc->SelectObject(font->font) : nullptr;
  ColorProperty* background = settings->GetColorItem(BackgroundItem);
  const COLORREF colour = background ? background->GetInverseColor() : RGB(255, 255, 255);
  const COLORREF oldColour = dc->SetTextColor(colour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(MoveCostNotice, -1, &area, DT_CENTER | DT_VCENTER);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  if (old) dc->SelectObject(old);
  return true;
}

// Returns whether the side figure has to be drawn again. The comparison comes first because the
// copying below would hide the differences; it looks at the bars' address and count, not their
// contents.
bool CDrawTechKLine::ShareScaleWith(const CDrawTechKLine& price, double hi, double lo) {
  const bool changed = bars_ != price.bars_ || dataCount_ != price.dataCount_ || cursor_ != price.cursor_ ||
                       periodKind_ != price.periodKind_ || options_ != price.options_ || capital_ != price.capital_ ||
                       !sharedScale_ || sharedHi_ != hi || sharedLo_ != lo;
  if (bars_ != price.bars_ || dataCount_ != price.dataCount_) SetKLineData(price.bars_, price.dataCount_);
  // Copied after SetKLineData, which resets the cursor when there are no bars.
  cursor_ = price.cursor_;
  periodKind_ = price.periodKind_;
  options_ = price.options_;
  capital_ = price.capital_;
  sharedScale_ = true;
  sharedHi_ = hi;
  sharedLo_ = lo;
  return changed;
}

// Looks for the side figure in this view first and then in the frame; null if neither has one.
CDrawTechKLine* CDrawTechKLine::MoveCostSide() {
  auto isSide = [this](CQVBase* object) {
    auto* side = dynamic_cast<CDrawTechKLine*>(object);
    return side && side != this && side->GetObjectID() == MoveCostSideId && side->Mode() == KLineMode::MoveCost
               ? side
               : nullptr;
  };
  CQVView* view = GetView();
  if (!view) return nullptr;
  for (CQVBase* object : view->objects)
    if (CDrawTechKLine* side = isSide(object)) return side;
  // the right-hand panel's cost tab lives in a view of its own
  CQVBaseMainFrame* frame = view->frame;
  return frame ? isSide(frame->costDistributionFigure) : nullptr;
}

// The rectangle is matched first, so that equal values fall on equal heights in both figures. A
// side figure in this same view is not redrawn from here, because this runs while the view's price
// figure is being drawn.
void CDrawTechKLine::FeedMoveCostSide(CDrawTechKLine* side, double hi, double lo) {
  if (!side) return;
  side->SyncRect(rect_);
  const bool changed = side->ShareScaleWith(*this, hi, lo);
  CQVView* there = side->GetView();
  if (changed && there && there != GetView()) there->RedrawObject(side);
}

// Needs bars_. With no bar on the page hi stays below lo at the extreme start values.
void CDrawTechKLine::ShownBarRange(double& hi, double& lo) const {
  hi = -1e300;
  lo = 1e300;
  for (int i = firstShown_; i < DrawEnd(); ++i) {
    hi = std::max<double>(hi, bars_[i].high);
    lo = std::min<double>(lo, bars_[i].low);
  }
}

// The range used by hit tests and conversions, chosen by precedence: a shared scale, else the
// scale figure's or own limits, over which an active vertical window wins; without an indicator
// the shown bars decide. The shared scale returns at once because the price figure hands over
// limits it has already flipped. A flipped chart gives hi below lo, which callers must allow for.
bool CDrawTechKLine::DrawnRange(double& hi, double& lo) const {
  if (sharedScale_) {
    hi = sharedHi_;
    lo = sharedLo_;
    return hi != lo;
  }
  hi = max;
  lo = min;
  if (scaleFigure_) {
    hi = scaleFigure_->max;
    lo = scaleFigure_->min;
  }
  // the pan's vertical window
  const VerticalWindow& window = scaleFigure_ ? scaleFigure_->window_ : window_;
  if (window.flag && window.step > 0) {
    // The window is kept in pixel rows, so they are turned back into values: row 500 with a step
    // of 2 is 1000.
    lo = window.low * window.step;
    hi = window.high * window.step;
  }
  if (!indicator_ && bars_) ShownBarRange(hi, lo);
  if (IsFlipped()) std::swap(hi, lo);
  return hi != lo && hi > NoValueMin && lo < NoValueMax && hi > -1e300 && lo < 1e300;
}

namespace {
// The chart's plot laid over the figure's plot rectangle, its data units x
// from the plot's left and y upwards from its bottom, `lo` to `hi`; its hit
// tests take points of the view.
void LayPlot(CQVLinear<float>& plot, const RECT& area, double hi, double lo) {
  plot.m_nMarginLeft = plot.m_nMarginTop = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
  plot.SetDataRange(0, 0, area.right - area.left, area.bottom - area.top);
  plot.SetPlotRect(area);
  plot.SetVertScale(lo, hi, -1, -1, -1, -1, -1);
}

// The amount stays 0; DrawStyledBars builds its own records because it needs that field.
StockDayRecord DayOf(const KLineBar& bar) {
  StockDayRecord day{};
  day.date = static_cast<int32_t>(bar.date);
  day.open = bar.open;
  day.high = bar.high;
  day.low = bar.low;
  day.close = bar.close;
  day.volume = bar.volume;
  return day;
}
}  // namespace

// Returns the hit bar counted from first, not from the start of the data, or -1. A first of -1
// means the first shown bar.
int CDrawTechKLine::HitTestBar(int x, int y, int first, int count, uint32_t flags) const {
  if (first == -1) first = firstShown_;
  if (!bars_ || first < 0 || first >= dataCount_ || positions_.empty()) return -1;
  double hi = 0, lo = 0;
  if (!DrawnRange(hi, lo)) return -1;
  // the bars asked that are shown: their positions start at first - first shown
  const int skipped = std::max(firstShown_ - first, 0);
  // With bar 100 shown first and 30 bars asked from 90, 10 are skipped, the slot is 0 and 20 bars
  // remain. A hit on bar 105 is number 5 among them and is returned as 15.
  const int slot = first + skipped - firstShown_;
  const int slots = static_cast<int>(positions_.size()) - 1 - slot;
  // Limited by the bars asked for, the bars there are and the slots left, so neither array is read
  // past its end.
  count = std::min({count - skipped, dataCount_ - first - skipped, slots});
  if (count <= 0) return -1;
  std::vector<StockDayRecord> days;
  days.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) days.push_back(DayOf(bars_[first + skipped + i]));
  CQVLinear<float> plot(nullptr);
  LayPlot(plot, plot_, hi, lo);
  // the plot's body hit test keeps the selection it finds
  const int hit = plot.HitTestBars(flags | 0x80 | DrawStyle::KeepSelection, POINT{x, y}, positions_.data() + slot,
                                   slots, days.data(), 0, count, std::max(static_cast<int>(body_), 1));
  return hit < 0 ? -1 : hit + skipped;
}

// values is indexed by bar like bars_, and the page's part of it is tested. A positive divisor
// narrows the body for lines that share a bar's width.
int CDrawTechKLine::HitTestCurve(POINT point, const std::vector<int32_t>& values, uint32_t style, int lineIndex,
                                 int divisor) const {
  if (firstShown_ < 0 || positions_.empty() || firstShown_ >= static_cast<int>(values.size())) return -1;
  double hi = 0, lo = 0;
  if (!DrawnRange(hi, lo)) return -1;
  const int count = std::min({DrawEnd(), static_cast<int>(values.size())}) - firstShown_;
  if (count <= 0) return -1;
  std::vector<double> shown(static_cast<size_t>(count));
  std::vector<StockDayRecord> days(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int32_t v = values[static_cast<size_t>(firstShown_ + i)];
    // The missing-value marker is exchanged for the plot's own, or it would count as a huge value.
    shown[static_cast<size_t>(i)] = v == INT32_MAX ? static_cast<double>(NoSeriesValue) : v;
    if (bars_ && firstShown_ + i < dataCount_) days[static_cast<size_t>(i)] = DayOf(bars_[firstShown_ + i]);
  }
  int width = static_cast<int>(body_);
  if (divisor > 0) width = static_cast<int>(body_ / divisor);
  CQVLinear<float> plot(nullptr);
  LayPlot(plot, plot_, hi, lo);
  return plot.HitTestFormulaLine(style | DrawStyle::KeepSelection, point, positions_.data(),
                                 static_cast<int>(positions_.size()) - 1, shown.data(), 0, count,
                                 bars_ ? days.data() : nullptr, std::max(width, 1), lineIndex, nullptr);
}

// Needs day bars, a chosen view and a usable range; returns 0 when nothing could be drawn.
int CDrawTechKLine::DrawMoveCost(CDC* dc, const RECT&) {
  const uint32_t view = options_ & KLineOption::MoveCostViews;
  if (!dc || !view || periodKind_ != 6 || !bars_ || dataCount_ <= 0 || positions_.empty()) return 0;
  double hi = 0, lo = 0;
  if (!DrawnRange(hi, lo)) return 0;
  // Undoes the flip of DrawnRange, so the distribution is calculated with hi above lo.
  if (hi < lo) std::swap(hi, lo);
  // The distribution is that of the cursor's bar, or of the last bar without a cursor. All bars
  // from the first up to it go in, not just those on the page.
  const int shown = cursor_ >= 0 && cursor_ < dataCount_ ? cursor_ : dataCount_ - 1;
  std::vector<StockDayRecord> days;
  days.reserve(static_cast<size_t>(shown + 1));
  for (int i = 0; i <= shown; ++i) days.push_back(DayOf(bars_[i]));
  const MoveCostSettings& settings = GetMoveCostSettings();
  CostDistribution cost(plot_.bottom - plot_.top, hi, lo);
  CostResult result;
  result.dayCount = shown;  // without the capital every bar up to the cursor counts
  if (!cost.Calc(days.data(), shown + 1, shown, capital_, view, settings, result)) return 0;
  CostPalette& palette = GetMoveCostPalette();
  ColorProperty* scheme = GetPublicData()->GetColorItem(MoveCostSchemeItem);
  ApplyChartColorScheme(scheme ? *scheme : ColorProperty(-1, RGB(255, 60, 60), PS_SOLID, 1, ""), view, palette);
  RECT legend = rect_;
  if (CQVView* owner = GetView())
    if (!owner->objects.empty() && owner->objects.front()) owner->objects.front()->GetObjectRect(legend);
  CQVLinear<float> plot(nullptr);
  LayPlot(plot, plot_, hi, lo);
  CQVBaseDC base(dc);
  plot.BeginDraw(&base);
  const int drawn =
      cost.Draw(&plot, result, palette, legend, view, options_, capital_ >= 0 ? capital_ / 100 : -1, settings);
  plot.EndDraw(&base);
  return drawn;
}

// The icons run leftwards from the plot's right edge in steps of 16 pixels: with the edge at 500
// they start at 484, 468, 452 and 436.
void CDrawTechKLine::DrawCornerIcons(CDC* dc, const RECT&) {
  CImageList& images = GetPublicData()->GetImageList();
  if (!dc || !images.m_hImageList) return;
  // at the figure's top edge (the Part's y = 0 for a figure at the view's top)
  for (int i = 0; i < 4; ++i)
    images.Draw(dc, CornerIconImages[i], CPoint(plot_.right - 16 * (i + 1), rect_.top), ILD_TRANSPARENT);
}

// The right end is where the last DrawTitle stopped, so clicks count on the text drawn and not on
// the whole band. A title beside a neighbour starts from the neighbour's end, so the neighbour
// must have been drawn first.
RECT CDrawTechKLine::GetTitleRect() const {
  // the band the layout keeps above the plot, inside the frame
  RECT band{plot_.left + 1, std::max<int>(rect_.top + 1, plot_.top - TitleBand), plot_.right - 1, plot_.top};
  if (titleNeighbour_) band.left = titleNeighbour_->titleEnd_ + titleOffset_;
  band.right = std::max<int>(band.left, titleEnd_);
  return band;
}

bool CDrawTechKLine::HitTestTitle(int x, int y) const {
  const RECT title = GetTitleRect();
  return PtInRect(&title, POINT{x, y}) != FALSE;
}

int CDrawTechKLine::DrawTitle(CDC* dc, const std::vector<TitleItem>& items) {
  if (!dc || !IsVisible() || !indicator_) return titleEnd_;
  if (drawnCursor_ != -1 && drawnCursor_ != cursor_) {
    // the title of another cursor bar goes first
    ColorProperty* background = GetPublicData()->GetColorItem(BackgroundItem);
    CBrush erase(background ? background->GetColor() : RGB(0, 0, 0));
    // titleEnd_ still belongs to the old title here, so the rectangle covers the text to be
    // erased; it has to be taken before the new text sets titleEnd_.
    const RECT old = GetTitleRect();
    dc->FillRect(&old, &erase);
  }
  const RECT title = GetTitleRect();
  int x = title.left + 1;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  for (const TitleItem& item : items) {
    dc->SetTextColor(item.colour);
    dc->TextOut(x, title.top, item.text);
    // Eight pixels separate the items: from a left edge of 10, texts 40 and 30 wide start at 11
    // and 59, and the title ends at 97.
    x += dc->GetTextExtent(item.text).cx + 8;
  }
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
  titleEnd_ = x;
  drawnCursor_ = cursor_;
  return titleEnd_;
}

// Borrows the figure itself for the close-up: its rectangle and zoom are replaced, it is drawn,
// and the saved state is put back. magnified_ must be set before the first layout, so that the
// value axis is left alone.
void CDrawTechKLine::DrawMagnified(CDC* dc, int bar, const RECT& rect) {
  if (!dc || mode_ != KLineMode::KLine || !bars_ || bar < 0 || bar >= dataCount_) return;
  const RECT savedRect = rect_;
  const float savedPitch = pitch_, savedBody = body_;
  const bool savedFit = fitAll_;
  const int savedFirst = firstShown_, savedCursor = cursor_;
  magnified_ = true;
  CQVMinuteFigure::SetRect(rect, nullptr);
  SetZoomLevel(8);
  // With 21 slots the page starts 10 bars before the bar. Near the first bar the page stops at 0,
  // so the line below asks XOfBar where the bar really stands. Code 17 takes the range of the new
  // page.
  ScrollBy(nullptr, bar - (shownCount_ - 1) / 2, 17);
  Draw(dc, rect);
  // the bar in the middle: a dotted yellow line through its centre
  const double x = XOfBar(bar);
  if (x >= 0) {
    CPen dotted(PS_DOT, 1, RGB(255, 255, 0));
    CPen* old = dc->SelectObject(&dotted);
    dc->MoveTo(static_cast<int>(x), rect.top);
    dc->LineTo(static_cast<int>(x), rect.bottom);
    dc->SelectObject(old);
  }
  // Cleared before the layout is restored, so that Recalc lays the value axis again. The scroll
  // comes last because Recalc may move the page to the cursor.
  magnified_ = false;
  CQVMinuteFigure::SetRect(savedRect, nullptr);
  pitch_ = savedPitch;
  body_ = savedBody;
  fitAll_ = savedFit;
  cursor_ = savedCursor;
  Recalc();
  ScrollBy(nullptr, savedFirst, 17);
}

void CDrawTechKLine::Draw(CDC* dc, const RECT& clip) {
  DrawContent(dc, clip);
  if (dc && !magnified_) DrawTitleButtons(dc);
  // the user's line studies over the bars and lines
  if (dc && mode_ != KLineMode::MoveCost && !magnified_ && !lineStudies.empty()) DrawLineStudies(dc, clip);
}

// Without signals the plot draws the whole page in one call. With them each bar becomes a record
// of its own, since marks and colours differ from bar to bar.
void CDrawTechKLine::DrawStyledBars(CDC* dc, int style, double hi, double lo, int end, const BarSignals* signals) {
  const int count = std::min(end - firstShown_, static_cast<int>(positions_.size()));
  if (!dc || count <= 0 || firstShown_ < 0) return;
  CQVLinear<float> plot(nullptr);
  plot.m_nMarginLeft = plot.m_nMarginTop = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
  plot.SetDataRange(0, 0, plot_.right - plot_.left, plot_.bottom - plot_.top);
  plot.SetPlotRect(plot_);
  plot.SetVertScale(lo, hi, -1, -1, -1, -1, -1);
  std::vector<StockDayRecord> days(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const KLineBar& bar = bars_[firstShown_ + i];
    StockDayRecord& day = days[static_cast<size_t>(i)];
    day = StockDayRecord{};
    day.date = static_cast<int32_t>(bar.date);
    day.open = bar.open;
    day.high = bar.high;
    day.low = bar.low;
    // an overlay's date without a record, a static indicator's value
    day.close = bar.date == 0 || bar.close == INT32_MAX || bar.close <= 0 ? 0 : bar.close;
    day.volume = bar.volume;
    day.amount = static_cast<float>(bar.amount);
  }
  ColorProperty up(-1, RGB(255, 60, 60), PS_SOLID, 1, ""), down(-1, RGB(0, 255, 230), PS_SOLID, 1, "");
  ColorProperty upFill(-1, RGB(0, 0, 0), PS_SOLID, 1, "");
  CQVBaseDC base(dc);
  plot.BeginDraw(&base);
  const int width = std::max(static_cast<int>(body_), 1);
  if (!signals || signals->Empty()) {
    plot.DrawKLineBars(0, style, positions_.data(), count, days.data(), 0, count, width, &up, &down, &upFill, &down);
    plot.EndDraw(&base);
    return;
  }
  if (!magnified_) TraceBarSignals(*signals, count);
  // the bars one by one as the plot lays them, each with the pane's
  // indications: their marks beside it, or its colours
  CPen upPen(PS_SOLID, 1, up.colour), downPen(PS_SOLID, 1, down.colour);
  CBrush upBrush(upFill.colour), downBrush(down.colour);
  // Summed before the loop because each bar's record carries the total of the page.
  double totalVolume = 0;
  for (const StockDayRecord& day : days) totalVolume += day.volume;
  BarPassState pass;
  RECT previousBody{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    const StockDayRecord& day = days[static_cast<size_t>(i)];
    // The close was set to 0 above for bars without a usable value, and they are left out here.
    if (day.date == NoSeriesValue || day.close == NoSeriesValue || day.close == 0) continue;
    // positions_ holds view coordinates, while the plot maps x from its own left edge.
    const float x = positions_[static_cast<size_t>(i)].x - plot.m_nPlotLeft;
    const int high = plot.ValueToY(day.high), low = plot.ValueToY(day.low), open = plot.ValueToY(day.open),
              close = plot.ValueToY(day.close);
    const POINT top = plot.MapPointF(nullptr, x, high), bottom = plot.MapPointF(nullptr, x, low);
    const POINT openPoint = plot.MapPointF(nullptr, x - width / 2, open);
    const POINT closePoint = plot.MapPointF(nullptr, x + width / 2, close);
    const RECT body{std::min(openPoint.x, closePoint.x), std::min(openPoint.y, closePoint.y),
                    std::max(openPoint.x, closePoint.x), std::max(openPoint.y, closePoint.y)};
    if (EqualRect(&body, &previousBody)) continue;  // the same pixels as the bar before
    previousBody = body;
    KLineBarRecord bar;
    bar.barStyle = style;
    bar.day = &day;
    bar.figures = &signals->figures;
    bar.up = day.close >= day.open;
    bar.index = i;
    bar.x = top.x;
    bar.top = top.y;
    bar.bottom = bottom.y;
    bar.body = body;
    bar.upPen = &upPen;
    bar.downPen = &downPen;
    bar.upBrush = &upBrush;
    bar.downBrush = &downBrush;
    bar.totalVolume = totalVolume;
    bar.pass = &pass;
    if (style == BarStyle::PointFigure) {
      // A box is as high as the body is wide, and the top is moved to the nearest row of boxes:
      // with the maximum at y = 20 and a box of 5, a top of 32 goes to 30 and one of 33 to 35.
      const int box = body.right - body.left;
      if (box > 0) {
        // boxes count from the scale maximum downwards
        const POINT maxPoint = plot.MapPointF(nullptr, x, plot.ValueToY(plot.m_dVertMax));
        const int startRow = maxPoint.y + ((top.y - box / 2 - maxPoint.y + box - 1) / box) * box;
        bar.top = startRow;
        bar.bottom = std::max(startRow, bottom.y);
      }
      // The direction comes from the comparison with the bar before, not from open and close; the
      // page's first bar has none to compare with.
      bar.up = CQVLinear<float>::RiseFall(i > 0 ? &days[static_cast<size_t>(i) - 1] : nullptr, day) > 0;
    }
    plot.DrawKLineBar(bar);
  }
  plot.EndDraw(&base);
}

// Takes one of four ways: the distribution, an indicator's lines, bars drawn by the plot, or
// candles drawn here. The grid is left out for a figure on another's scale, which would draw it a
// second time, and for the close-up.
void CDrawTechKLine::DrawContent(CDC* dc, const RECT& clip) {
  if (!dc) return;
  if (mode_ == KLineMode::MoveCost) {
    if (!DrawMoveCostNotice(dc)) {
      DrawCornerIcons(dc, clip);
      DrawMoveCost(dc, clip);
    }
    return;
  }
  if (!scaleFigure_ && !magnified_) {
    if (options_ & KLineOption::PeriodSeparators) DrawPeriodSeparators(dc);
    CPen grid(PS_DOT, 1, RGB(168, 0, 0));
    CPen* old = dc->SelectObject(&grid);
    for (int y : gridY_) {
      dc->MoveTo(plot_.left, y);
      dc->LineTo(plot_.right, y);
    }
    dc->SelectObject(old);
  }
  if (!bars_ || positions_.empty()) return;
  double hi = max, lo = min;
  if (scaleFigure_) {
    hi = scaleFigure_->max;
    lo = scaleFigure_->min;
  }
  if (indicator_ && !indicator_->IsKLine()) {
    if (IsFlipped()) std::swap(hi, lo);
    if (hi != lo && hi > NoValueMin && lo < NoValueMax) {
      DrawValueAxis(dc, hi, lo);
      indicator_->DrawLines(dc, *this, hi, lo);
    }
    return;
  }
  if (!indicator_) ShownBarRange(hi, lo);
  if (IsFlipped()) std::swap(hi, lo);
  if (hi == lo) return;
  if (hi > NoValueMin && lo < NoValueMax && hi > -1e300 && lo < 1e300) DrawValueAxis(dc, hi, lo);
  auto yOf = [&](double v) { return YOfValue(v, hi, lo); };
  const int half = static_cast<int>(body_) / 2;
  // During a replay the bars beyond the current step stay hidden.
  const int end = replayOn_ ? std::min(DrawEnd(), replayStart_ + replayStep_) : DrawEnd();
  const int style = indicator_ ? indicator_->BarStyle() : -1;
  if (style == BarStyle::CloseLine || style == BarStyle::Ohlc || style == BarStyle::Tower ||
      style == BarStyle::EquiVolume || style == BarStyle::PointFigure) {
    const BarSignals signals = GatherBarSignals();
    DrawStyledBars(dc, style, hi, lo, end, &signals);
    return;
  }
  // the pane's indications mark or colour the candles
  const BarSignals signals = indicator_ && indicator_->IsKLine() ? GatherBarSignals() : BarSignals();
  if (!signals.Empty()) DrawStyledBars(dc, BarStyle::Candles, hi, lo, end, &signals);
  // Starting at end leaves the loop empty when DrawStyledBars has already drawn the candles with
  // their marks.
  for (int i = signals.Empty() ? firstShown_ : end; i < end; ++i) {
    const KLineBar& bar = bars_[i];
    // an overlay's date without a record, a static indicator's value
    if (bar.date == 0 || bar.close <= 0 || bar.close == INT32_MAX) continue;
    const bool rising = bar.close >= bar.open;
    const COLORREF outline = rising ? RGB(255, 60, 60) : RGB(0, 255, 230);
    const int x = static_cast<int>(positions_[i - firstShown_].x);
    CPen pen(PS_SOLID, 1, outline);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x, yOf(bar.high));
    // LineTo leaves out its end point, so one pixel is added to reach the low.
    dc->LineTo(x, yOf(bar.low) + 1);
    // The right and bottom edges of a rectangle are not filled, hence the added pixels; a bar
    // whose open equals its close still shows as a line one pixel high.
    RECT body{x - half, yOf(std::max(bar.open, bar.close)), x + half + 1, yOf(std::min(bar.open, bar.close)) + 1};
    if (rising) {
      CBrush fill(RGB(0, 0, 0)), frame(outline);
      dc->FillRect(&body, &fill);
      dc->FrameRect(&body, &frame);
    } else {
      CBrush fill(RGB(0, 255, 230));
      dc->FillRect(&body, &fill);
    }
    dc->SelectObject(previous);
  }
  // the distribution with the day bars: inside the price figure, or in the
  // view's side figure on the same price axis
  if (!magnified_ && indicator_ && indicator_->IsKLine() && periodKind_ == 6 &&
      (options_ & KLineOption::MoveCostWithDays)) {
    if (options_ & KLineOption::MoveCostInPrice) {
      DrawMoveCost(dc, clip);
    } else {
      // The side figure gets the limits used for these bars, flipped if they are, so both share
      // one price axis.
      FeedMoveCostSide(MoveCostSide(), hi, lo);
    }
  }
}
