/*
 * Places one plot inside its outer rectangle, turns data values into pixels and draws lines,
 * markers and text on a borrowed device context. Margins, frame fractions and the data range are
 * only stored when set; SetPlotRect derives the plot's edges and the units per pixel from them, so
 * it must run after each change and before MapPoint or ValueToY. Drawing goes between BeginDraw
 * and EndDraw, which set and clear the context that the drawing methods share; without it they
 * return at once. The free functions at the end check for missing values and test points against
 * line segments.
 */
#include "quotation/chart/Plot.h"

#include <math.h>

#include <algorithm>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartSettings.h"

namespace {
// The two ends of the int range stand for a missing value, so neither can be used as a real number
// in the plot's data.
constexpr int NoValueHigh = 0x7FFFFFFF;
constexpr int NoValueLow = static_cast<int>(0x80000000u);
// 2 to the 30th, half the int range, so that a plot edge can still be added to a held value
// without overflow, as MapPoint does.
constexpr double PixelLimit = 1 << 30;

// Colour items of the plot.
constexpr int BackgroundItem = 47, VGridItem = 20, HGridItem = 19, FrameItem = 21, TickItem = 22, AxisTextItem = 24;
constexpr int TitleItem = 46;
// Font items of the text kinds.
constexpr int HorzFont = 2010, VertFont = 2011, ZoomFont = 2012, TitleFont = 2013, InnerFont = 2014;
constexpr int FloatingFont = 2015;

// Truncation toward zero, held within the int range; a value that is not
// a number counts as 0.
int Trunc(double value) {
  // Values that are not finite are sorted out before any cast, whose result would be undefined for
  // them. NaN fails both comparisons and ends as 0; an infinity takes the limit of its sign.
  if (!isfinite(value)) return value > 0 ? static_cast<int>(PixelLimit) : value < 0 ? -static_cast<int>(PixelLimit) : 0;
  if (value > PixelLimit) return static_cast<int>(PixelLimit);
  if (value < -PixelLimit) return -static_cast<int>(PixelLimit);
  return static_cast<int>(value);
}

bool IsNoValue(int value) { return value == NoValueHigh || value == NoValueLow; }

// Selects the font just for the measurement and puts the old one back. With a null font the text
// is measured in whatever font the context holds.
SIZE Measure(CDC* dc, CFont* font, const char* text) {
  CFont* previous = font ? dc->SelectObject(font) : nullptr;
  SIZE size = dc->GetTextExtent(text, static_cast<int>(strlen(text)));
  if (font) dc->SelectObject(previous);
  return size;
}

CFont* FontOf(int id) {
  FontProperty* item = GetPublicData()->GetFontItem(id);
  return item ? item->font : nullptr;
}
}  // namespace

// Init clears the owner, so it has to be stored afterwards.
CGraphics::CGraphics(PlotOwner* owner) {
  Init();
  m_pOwner = owner;
}

void CGraphics::Init() {
  m_pFigures = nullptr;
  m_pOwner = nullptr;
  m_dFrameLeft = m_dFrameTop = 0;
  m_dFrameRight = m_dFrameBottom = 1;
  CPublicData* settings = GetPublicData();
  // The plot keeps pointers to the settings' colour items, not copies, so the items must stay
  // alive as long as the plot uses them. Drawing tolerates a null background or frame item.
  m_pBackColor = settings->GetColorItem(BackgroundItem);
  m_pVGridLine = settings->GetColorItem(VGridItem);
  m_pHGridLine = settings->GetColorItem(HGridItem);
  m_pFrameLine = settings->GetColorItem(FrameItem);
  m_pTickLine = settings->GetColorItem(TickItem);
  m_pAxisText = settings->GetColorItem(AxisTextItem);
  m_pTitle = settings->GetColorItem(TitleItem);
  // Must come before ApplyMargins below, which reads the margin bits of the style.
  m_dwStyle = PlotStyle::Initial;
  m_nLinearState = -1;
  m_nScaleMode = ScaleMode::Linear;
  m_rcPlot = m_rcFrame = m_rcOuter = RECT{};
  m_nPlotLeft = m_nPlotRight = m_nPlotTop = m_nPlotBottom = m_nPlotWidth = m_nPlotHeight = 0;
  m_nHorzTicks = m_nVertTicks = 50;
  m_nHorzDivs = m_nVertDivs = 10;
  m_nHorzSub = m_nVertSub = 5;
  // None of the arguments is -1, the value that means "keep", so every field of the horizontal
  // scale gets a defined start.
  SetHorzScale(0, 0, 1.0, 0, 1, 0, 0);
  m_dHorzMin = m_dHorzMax = 0;
  m_dVertMin = m_dVertMax = 0;
  m_dVertStep = 1.0;
  m_dVertRef = 0;
  m_nVertUnit = 1;
  m_nVertDecimals = m_nVertFlags = 0;
  SetTickLengths(3, 3, 3, 4);
  m_sizeLeft = {66, 45, 70};
  m_sizeTop = {20, 20, 30};
  m_sizeRight = {50, 35, 60};
  m_sizeBottom = {23, 20, 30};
  ApplyMargins(m_sizeLeft.size, m_sizeTop.size, m_sizeRight.size, m_sizeBottom.size);
  m_rcTitleArea = RECT{};
}

// The units per pixel are not touched here. Until SetPlotRect runs again, MapPoint would combine
// the new minimum with the old scale.
int CGraphics::SetDataRange(double xMin, double yMin, double xMax, double yMax) {
  m_dDataXMin = xMin;
  m_dDataYMin = yMin;
  m_dDataXMax = xMax;
  m_dDataYMax = yMax;
  return 1;
}

// Works inward: the outer rectangle, the frame as a fraction of it, then the plot as the frame
// less the margins in force. With an outer width of 0 to 400 and fractions 0.25 and 0.75 the frame
// runs from 100 to 300; margins of 66 and 50 leave a plot from 166 to 250.
void CGraphics::SetPlotRect(const RECT& rect) {
  m_rcOuter = rect;
  double width = rect.right - rect.left, height = rect.bottom - rect.top;
  m_rcFrame.left = Trunc(rect.left + width * m_dFrameLeft);
  m_rcFrame.top = Trunc(rect.top + height * m_dFrameTop);
  m_rcFrame.right = Trunc(rect.right - width * (1 - m_dFrameRight));
  m_rcFrame.bottom = Trunc(rect.bottom - height * (1 - m_dFrameBottom));
  m_nPlotLeft = m_rcFrame.left + m_nMarginLeft;
  m_nPlotTop = m_rcFrame.top + m_nMarginTop;
  m_nPlotRight = m_rcFrame.right - m_nMarginRight;
  m_nPlotBottom = m_rcFrame.bottom - m_nMarginBottom;
  m_nPlotWidth = m_nPlotRight - m_nPlotLeft;
  m_nPlotHeight = m_nPlotBottom - m_nPlotTop;
  m_rcPlot = GetPlotRect();
  // A plot without width or height gets a scale of 0 instead of a division by zero; MapPoint
  // checks for that 0.
  m_dXPerPixel = m_nPlotWidth ? (m_dDataXMax - m_dDataXMin) / m_nPlotWidth : 0;
  m_dYPerPixel = m_nPlotHeight ? (m_dDataYMax - m_dDataYMin) / m_nPlotHeight : 0;
  m_nMinSide = m_nPlotHeight <= m_nPlotWidth ? m_nPlotHeight : m_nPlotWidth;
  // Only the top and bottom follow the frame; left and right stay as SetTitleArea set them. The
  // height comes from the stored top size, so it exists even when the top margin is switched off.
  m_rcTitleArea.top = m_rcFrame.top + 1;
  m_rcTitleArea.bottom = m_rcFrame.top + m_sizeTop.size - 1;
}

// Each fraction is measured from the left or top of the outer rectangle, so 0, 0, 1, 1 fills it.
// The frame moves at the next SetPlotRect.
void CGraphics::SetFrameFractions(double left, double top, double right, double bottom) {
  m_dFrameLeft = left;
  m_dFrameTop = top;
  m_dFrameRight = right;
  m_dFrameBottom = bottom;
}

// Only the low byte of the kind counts, so callers may carry flags above it. The pointer leads
// into the plot itself: writing through it changes the stored sizes, while the margins in force
// change when ApplyMargins or CalcMargins runs. Other kinds give null.
MarginSizes* CGraphics::GetRange(int kind) {
  switch (kind & 0xFF) {
    case 0:
      return &m_sizeLeft;
    case 1:
      return &m_sizeTop;
    case 2:
      return &m_sizeRight;
    case 3:
      return &m_sizeBottom;
    default:
      return nullptr;
  }
}

void CGraphics::SetMarginSizes(int kind, int size, int second, int third) {
  if (MarginSizes* record = GetRange(kind)) *record = {size, second, third};
}

// A side whose style bit is off gets no margin whatever size is passed, so style changes need this
// call again, followed by SetPlotRect.
void CGraphics::ApplyMargins(int left, int top, int right, int bottom) {
  m_nMarginLeft = (m_dwStyle & PlotStyle::LeftMargin) ? left : 0;
  m_nMarginTop = (m_dwStyle & PlotStyle::TopMargin) ? top : 0;
  m_nMarginRight = (m_dwStyle & PlotStyle::RightMargin) ? right : 0;
  m_nMarginBottom = (m_dwStyle & PlotStyle::BottomMargin) ? bottom : 0;
}

void CGraphics::SetTickLengths(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  m_byTickLeft = left;
  m_byTickTop = top;
  m_byTickRight = right;
  m_byTickBottom = bottom;
}

// The tick count is the divisions times the subdivisions: 10 divisions of 5 give the 50 ticks that
// Init starts with.
void CGraphics::SetHorzCount(int divisions) {
  m_nHorzDivs = divisions;
  m_nHorzTicks = divisions * m_nHorzSub;
}

void CGraphics::SetVertCount(int divisions) {
  m_nVertDivs = divisions;
  m_nVertTicks = divisions * m_nVertSub;
}

// Here -1 keeps the old value for the step and the fields after it, but min and max are always
// taken, so -1 is a valid limit. A reference equal to the missing-value mark is also passed over.
void CGraphics::SetVertScale(double min, double max, double step, double reference, int unit, int decimals, int flags) {
  m_dVertMin = min;
  m_dVertMax = max;
  if (step != -1.0) m_dVertStep = step;
  if (reference != -1.0 && reference != static_cast<double>(NoValueHigh)) m_dVertRef = reference;
  if (unit != -1) m_nVertUnit = unit;
  if (decimals != -1) m_nVertDecimals = decimals;
  if (flags != -1) m_nVertFlags = flags;
}

// Unlike in SetVertScale, -1 means "keep" for min and max too, so a caller can change a single
// field.
void CGraphics::SetHorzScale(double min, double max, double step, double offset, int unit, int decimals, int flags) {
  if (min != -1.0) m_dHorzMin = min;
  if (max != -1.0) m_dHorzMax = max;
  if (step != -1.0) m_dHorzStep = step;
  if (offset != -1.0) m_dHorzOffset = offset;
  if (unit != -1) m_nHorzUnit = unit;
  if (decimals != -1) m_nHorzDecimals = decimals;
  if (flags != -1) m_nHorzFlags = flags;
}

// Sizes the margins by sample texts as wide as the longest expected label. The left side takes the
// wider of a price and a date plus 4 pixels, and its second size becomes a line pitch of four
// thirds of the text height: 12 pixels give 16. The other second and third sizes stay as they
// were.
void CGraphics::MeasureTexts(CDC* dc) {
  if (!dc) return;
  SIZE value = Measure(dc, FontOf(VertFont), "999999.99");
  SIZE date = Measure(dc, FontOf(FloatingFont), "+19990909 ");
  m_sizeLeft.size = (value.cx > date.cx ? value.cx : date.cx) + 4;
  m_sizeLeft.second = value.cy + value.cy / 3;
  m_sizeRight.size = Measure(dc, FontOf(VertFont), "999.99%").cx;
  m_sizeTop.size = Measure(dc, FontOf(TitleFont), "测").cy + 4;
  m_sizeBottom.size = Measure(dc, FontOf(HorzFont), "测").cy + 4;
  ApplyMargins(m_sizeLeft.size, m_sizeTop.size, m_sizeRight.size, m_sizeBottom.size);
}

// Without a context the sizes measured earlier are used. For a stored line pitch of 16 the line
// height is 17 when compact and 19 otherwise. The new margins reach the plot's edges at the next
// SetPlotRect.
void CGraphics::CalcMargins(int* lineHeight, bool compact, CDC* dc) {
  if (dc) MeasureTexts(dc);
  m_nMarginLeft = (m_dwStyle & PlotStyle::LeftMargin) ? m_sizeLeft.size : 0;
  if (lineHeight) *lineHeight = m_sizeLeft.second + (compact ? 1 : 3);
  // With the top margin bit set, the margin from ApplyMargins stays in force. Without it, room is
  // made only if text is wanted there: a pitch of 16 gives 16 / 2 + 5 = 13 pixels when compact.
  if (!(m_dwStyle & PlotStyle::TopMargin)) {
    if (m_dwStyle & PlotStyle::TopText) m_nMarginTop = compact ? m_sizeLeft.second / 2 + 5 : m_sizeTop.size;
    else m_nMarginTop = 0;
  }
  m_nMarginRight = (m_dwStyle & PlotStyle::RightMargin) ? (compact ? m_sizeRight.size : 50) : 0;
  m_nMarginBottom = (m_dwStyle & PlotStyle::BottomMargin) ? m_sizeBottom.size + (compact ? 3 : 1) : 0;
}

void CGraphics::CalcMarginsDefault(CDC* dc) {
  int scratch = 0;
  if (dc) MeasureTexts(dc);
  // The texts have just been measured, so a null context is passed to avoid measuring them twice.
  CalcMargins(&scratch, false, nullptr);
}

// With `clear` the list is emptied and the value is ignored, so the first value of a new list
// needs a second call.
void CGraphics::AddGridValue(double value, bool clear) {
  if (clear) m_arGridValues.clear();
  else m_arGridValues.push_back(value);
}

RECT CGraphics::GetTitleBandRect() const {
  return RECT{m_nPlotLeft + 1, m_rcFrame.top + 1, m_nPlotRight + 1, m_rcFrame.top + m_nMarginTop - 1};
}

// One side is answered per call; if several bits are set, the first of left, top, right and bottom
// wins. The strip runs along the whole frame, corners included.
RECT CGraphics::GetMarginRect(uint32_t side) const {
  RECT rect = m_rcFrame;
  if (side & PlotStyle::LeftMargin) rect.right = m_nPlotLeft;
  else if (side & PlotStyle::TopMargin) rect.bottom = m_nPlotTop;
  else if (side & PlotStyle::RightMargin) rect.left = m_nPlotRight;
  else if (side & PlotStyle::BottomMargin) rect.top = m_nPlotBottom;
  else rect = RECT{};
  return rect;
}

// The right margin takes precedence over the left. Its answer has no width and serves as a
// position with the top margin's height; kind 2 does the same one pixel inside the frame's left
// edge, while kind 1 stretches the left corner to x = 0.
RECT CGraphics::GetCornerRect(int kind) const {
  if (m_dwStyle & PlotStyle::RightMargin)
    return RECT{m_nPlotRight, m_rcFrame.top, m_nPlotRight, m_rcFrame.top + m_nMarginTop};
  if (!(m_dwStyle & PlotStyle::LeftMargin)) return RECT{};
  RECT rect{m_rcFrame.left, m_rcFrame.top, m_nPlotLeft, m_rcFrame.top + m_nMarginTop};
  if (kind == 1) rect.left = 0;
  if (kind == 2) rect.left = rect.right = m_rcFrame.left + 1;
  return rect;
}

// Kind 2 changes nothing, kind 3 stores the area without marking the style, and kind 1 replaces an
// area only if there is one already. Any other kind claims the title for this plot and, given the
// figure, takes it from the other plots in the list, so that one plot holds it at a time.
void CGraphics::SetTitleArea(const RECT& area, PlotOwner* figure, int kind) {
  if (kind == 2) return;
  if (kind == 3) {
    m_rcTitleArea = area;
    return;
  }
  if (kind == 1) {
    if (!IsRectEmpty(&m_rcTitleArea)) m_rcTitleArea = area;
    return;
  }
  m_rcTitleArea = area;
  if (!IsRectEmpty(&area)) m_dwStyle |= PlotStyle::TitleArea;
  if (!figure || !m_pFigures) return;
  for (PlotOwner* other : *m_pFigures) {
    if (!other || other == figure) continue;
    CGraphics* plot = other->GetPlot();
    if (plot && plot != this && (plot->m_dwStyle & PlotStyle::TitleArea)) plot->ClearTitleArea();
  }
}

void CGraphics::ClearTitleArea() {
  // An area stored by kind 1 or 3 without the style bit is left alone.
  if (!(m_dwStyle & PlotStyle::TitleArea)) return;
  m_dwStyle &= ~PlotStyle::TitleArea;
  m_rcTitleArea = RECT{};
}

RECT CGraphics::GetTitleMarkRect() const {
  if (!(m_dwStyle & PlotStyle::TitleArea)) return RECT{};
  return RECT{m_rcTitleArea.left, m_rcTitleArea.top, m_rcTitleArea.left, m_rcTitleArea.bottom};
}

// The background covers the whole outer rectangle, so it has to be painted before the frame and
// everything else. The old background mode is kept for EndDraw, which makes the two calls a pair.
void CGraphics::BeginDraw(CQVBaseDC* dc) {
  m_pDC = dc;
  if (!dc) return;
  m_nBkMode = dc->SetBkMode(TRANSPARENT);
  if ((m_dwStyle & PlotStyle::Background) && m_pBackColor) dc->FillSolidRect(&m_rcOuter, m_pBackColor->colour);
  if ((m_dwStyle & PlotStyle::Frame) && m_pFrameLine) {
    CPen pen(m_pFrameLine->penStyle < 0 ? PS_SOLID : m_pFrameLine->penStyle, m_pFrameLine->penWidth,
             m_pFrameLine->colour);
    // The old pen must be selected again before the local one is destroyed, since GDI does not
    // delete an object that is still selected.
    CPen* previous = dc->SelectObject(&pen);
    DrawRectOutline(m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.bottom);
    dc->SelectObject(previous);
  }
}

// The mode is restored on the context that BeginDraw stored, not on the argument. Drawing calls
// after this do nothing.
void CGraphics::EndDraw(CQVBaseDC* dc) {
  if (m_pDC) m_pDC->SetBkMode(m_nBkMode);
  m_pDC = nullptr;
}

// Gives the height above the plot's bottom edge, not a y coordinate, and does not limit it to the
// plot. Linear: with limits 10 and 20 and a height of 200, 15 gives 100. Common logarithm: with
// limits 10 and 1000, 100 gives (2 - 1) * 200 / (3 - 1) = 100.
int CGraphics::ValueToY(double value) const {
  double range = m_dVertMax - m_dVertMin;
  double height = m_nPlotHeight;
  bool logarithmic = m_nScaleMode == ScaleMode::CommonLog || m_nScaleMode == ScaleMode::NaturalLog;
  bool noMinimum = m_dVertMin == static_cast<double>(NoValueHigh);
  if (!logarithmic) {
    // Equal limits would divide by zero, so the distance from the minimum is then scaled by the
    // height alone, or the value itself when the minimum is missing.
    if (range != 0) return Trunc((value - m_dVertMin) * height / range);
    return noMinimum ? Trunc(value * height + 0.5) : Trunc((value - m_dVertMin) * height + 0.5);
  }
  // A logarithm of 0 or below has no pixel: such values lie on the bottom.
  auto log = [this](double v) { return m_nScaleMode == ScaleMode::CommonLog ? log10(v) : ::log(v); };
  if (value <= 0) return 0;
  if (range != 0) {
    if (m_dVertMin <= 0 || m_dVertMax <= 0) return 0;
    return Trunc((log(value) - log(m_dVertMin)) * height / (log(m_dVertMax) - log(m_dVertMin)));
  }
  if (noMinimum) return Trunc(log(value) * height + 0.5);
  if (m_dVertMin <= 0) return 0;
  return Trunc((log(value) - log(m_dVertMin)) * height + 0.5);
}

// Data y grows upward and pixels downward, so y is taken off the bottom edge. With data 0 to 100
// on a plot from 20 to 220 a pixel is 0.5 units, and 25 lands at 220 - 50 = 170. The result is
// also kept as the last point.
POINT CGraphics::MapPoint(POINT* out, double x, double y) {
  POINT point{0, 0};
  if (m_dXPerPixel != 0) point.x = Trunc((x - m_dDataXMin) / m_dXPerPixel) + m_nPlotLeft;
  if (m_dYPerPixel != 0) point.y = Trunc(m_nPlotBottom - (y - m_dDataYMin) / m_dYPerPixel);
  // Holds y one pixel inside the plot, so that a value at a limit does not fall on the edge; 0 in
  // the example gives 219, not 220. x is not held.
  if (point.y <= m_nPlotTop) point.y = m_nPlotTop + 1;
  if (point.y >= m_nPlotBottom) point.y = m_nPlotBottom - 1;
  m_ptLast = point;
  if (out) *out = point;
  return point;
}

// Returns 2 without a test for the flags 0x70, otherwise 1 for a hit and 0 for none. The caller's
// rectangle is put in order and may be moved to the strip that was tested, so it must not be
// reused as the original line.
int CGraphics::HitTest(uint32_t drawFlags, POINT point, RECT& rect, int16_t index) {
  if (drawFlags & 0x70) return 2;
  // A line's ends as the caller gave them: normalising first would test a
  // rising line as its falling mirror image.
  const POINT from{rect.left, rect.top}, to{rect.right, rect.bottom};
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (drawFlags & 0x40000) {
    int lineCount = 0;
    uint32_t* state = m_pOwner ? m_pOwner->GetTechState(&lineCount) : nullptr;
    if (!state) return 0;
    uint32_t mark;
    // The strip tested is the 16 pixels under the rectangle: 100 to 120 becomes 120 to 136.
    auto below = [&rect] {
      rect.top = rect.bottom;
      rect.bottom += 16;
    };
    if (*state & 0x2) {
      below();
      mark = 0x20000000;
    } else if (*state & 0x4) {
      // The last line is tested in the 16 pixels above its rectangle and the one before it in the
      // 16 below; other lines are tested in the rectangle itself.
      if (index == lineCount - 1) {
        rect.bottom = rect.top;
        rect.top -= 16;
      } else if (index == lineCount - 2) {
        below();
      }
      mark = 0x80000000;
    } else if (*state & 0x8) {
      below();
      mark = 0x40000000;
    } else {
      return 0;
    }
    // All four edges count as inside, unlike with PtInRect further down, which leaves out the
    // right and bottom ones.
    bool hit = point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
    // A hit leaves one of the top three bits in the owner's state, which the pane's header names
    // as the marks RefreshFigures looks for. Flag 0x4000 tests without leaving a mark.
    if (hit && !(drawFlags & 0x4000)) *state |= mark;
    return hit ? 1 : 0;
  }
  if ((drawFlags & 0x84) || (drawFlags & 0x200)) return PtInRect(&rect, point) ? 1 : 0;
  return PointNearSegment(from, to, point) ? 1 : 0;
}

// Step 0 draws a solid line, with the pen already selected if there is no item. Any other step
// sets single pixels and needs an item, a level or upright line and ends in rising order: x from
// 10 to 20 by 4 sets 10, 14 and 18.
void CGraphics::DrawLine(int x1, int y1, int x2, int y2, uint8_t step, const ColorProperty* item) {
  if (!m_pDC) return;
  if (step == 0) {
    if (!item) {
      m_pDC->MoveTo(x1, y1);
      m_pDC->LineTo(x2, y2);
      return;
    }
    CPen pen(item->penStyle < 0 ? PS_SOLID : item->penStyle, item->penWidth, item->colour);
    CPen* previous = m_pDC->SelectObject(&pen);
    m_pDC->MoveTo(x1, y1);
    m_pDC->LineTo(x2, y2);
    m_pDC->SelectObject(previous);
    return;
  }
  if (!item) return;
  if (y1 == y2)
    for (int x = x1; x <= x2; x += step) m_pDC->SetPixel(x, y1, item->colour);
  else
    for (int y = y1; y <= y2; y += step) m_pDC->SetPixel(x1, y, item->colour);
}

void CGraphics::DrawRectOutline(int left, int top, int right, int bottom) {
  if (!m_pDC) return;
  // The first corner is repeated because Polyline does not close the figure; the inside is left
  // untouched.
  POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  m_pDC->Polyline(corners, 5);
}

void CGraphics::DrawCross(POINT point, int half) {
  if (!m_pDC) return;
  m_pDC->MoveTo(point.x - half, point.y - half);
  m_pDC->LineTo(point.x + half, point.y + half);
  m_pDC->MoveTo(point.x + half, point.y - half);
  m_pDC->LineTo(point.x - half, point.y + half);
}

void CGraphics::DrawCircle(int x, int y, int radius) {
  if (!m_pDC) return;
  // Equal start and end points make Arc draw the full circle, unfilled.
  m_pDC->Arc(x - radius, y - radius, x + radius, y + radius, x, y + radius, x, y + radius);
}

void CGraphics::DrawRaisedBar(int left, int top, int right, int bottom, const ColorProperty* item) {
  if (!m_pDC) return;
  RECT rect{left, top, right, bottom};
  // The colour travels as a float, which holds whole numbers up to 24 bits exactly, enough for a
  // plain RGB value.
  DrawBar(m_pDC, rect, 1, static_cast<float>(item ? item->colour : 0), 0);
}

void CGraphics::DrawDisc(int x, int y, int radius) {
  if (m_pDC) m_pDC->Ellipse(x - radius, y - radius, x + radius, y + radius);
}

// Shapes use the pen and brush the caller has selected. The size is the reach from the centre for
// most shapes, but the full side of the inverted square.
void CGraphics::DrawMarker(const PlotMarker& marker) {
  if (!m_pDC) return;
  const int x = marker.x, y = marker.y, w = marker.size, b = w / 2;
  auto line = [this](double x1, double y1, double x2, double y2) {
    m_pDC->MoveTo(Trunc(x1), Trunc(y1));
    m_pDC->LineTo(Trunc(x2), Trunc(y2));
  };
  // An equilateral triangle of side 2w has its centre a third of its height above the base. For w
  // = 12 and y = 100 the base lies at 106 and the tip at 86.
  const double third = w * sqrt(3.0) / 3, twoThirds = 2 * w * sqrt(3.0) / 3;
  auto polygon = [this](std::initializer_list<POINT> points, bool filled) {
    std::vector<POINT> all(points);
    if (filled) {
      m_pDC->Polygon(all.data(), static_cast<int>(all.size()));
    } else {
      // Polygon closes itself, but Polyline needs the first point again at the end.
      all.push_back(all.front());
      m_pDC->Polyline(all.data(), static_cast<int>(all.size()));
    }
  };
  switch (marker.shape) {
    case MarkerShape::Plus:
      line(x - w, y, x + w, y);
      line(x, y - w, x, y + w);
      break;
    case MarkerShape::Cross: {
      // Scaling by half the root of 2 makes the slanted arms as long as those of the plus: size 10
      // reaches about 7 pixels each way.
      double f = sqrt(2.0) * w / 2;
      line(x + f, y - f, x - f, y + f);
      line(x - f, y - f, x + f, y + f);
      break;
    }
    case MarkerShape::Star: {
      double h = sqrt(3.0) * w / 2;
      line(x - w, y, x + w, y);
      line(x - b, y + h, x + b, y - h);
      line(x - b, y - h, x + b, y + h);
      break;
    }
    case MarkerShape::Circle:
      DrawCircle(x, y, w);
      break;
    case MarkerShape::Triangle:
      polygon({{x - w, Trunc(y + third)}, {x + w, Trunc(y + third)}, {x, Trunc(y - twoThirds)}}, false);
      break;
    case MarkerShape::Diamond:
      polygon({{x - w, y}, {x, y + w}, {x + w, y}, {x, y - w}}, false);
      break;
    case MarkerShape::Square:
      polygon({{x - w, y - w}, {x + w, y - w}, {x + w, y + w}, {x - w, y + w}}, false);
      break;
    case MarkerShape::Disc:
      DrawDisc(x, y, w);
      break;
    case MarkerShape::FilledTriangle:
      polygon({{x - w, Trunc(y + third)}, {x + w, Trunc(y + third)}, {x, Trunc(y - twoThirds)}}, true);
      break;
    case MarkerShape::FilledDiamond:
      polygon({{x - w, y}, {x, y + w}, {x + w, y}, {x, y - w}}, true);
      break;
    case MarkerShape::FilledSquare:
      m_pDC->Rectangle(x - w, y - w, x + w, y + w);
      break;
    case MarkerShape::Inverted: {
      // The right and bottom edges are counted from the left and top, so an odd size keeps its
      // full width: size 7 at x = 50 covers 47 to 54. Drawing the same marker again restores the
      // pixels.
      RECT square{x - b, y - b, x - b + w, y - b + w};
      m_pDC->InvertRect(&square);
      break;
    }
    case MarkerShape::FilledDownTriangle:
      polygon({{x, Trunc(y + third)}, {x - w, Trunc(y - twoThirds)}, {x + w, Trunc(y - twoThirds)}}, true);
      break;
    case MarkerShape::Icon:
      // The icon stands at the top of the plot; the marker's y is not used.
      GetPublicData()->GetImageList().Draw(m_pDC, 56, CPoint(x - 12, m_nPlotTop), ILD_NORMAL);
      break;
    case MarkerShape::Text:
      m_pDC->TextOut(x - b, y - b, marker.text);
      break;
    default:
      break;
  }
}

// The point is an anchor: horizontal alignment 1 centres the text on it and 2 ends it there, and
// vertical 4 and 8 do the same for the height. Only the start point is turned by the angle, in
// degrees; the slope of the letters must come from the selected font.
void CGraphics::DrawText(int x, int y, int angle, const char* text, int box) {
  if (!m_pDC || !text) return;
  int length = static_cast<int>(strlen(text));
  CSize extent = m_pDC->GetTextExtent(text, length);
  int left = x, top = y;
  if (m_nTextHAlign == 1) left = x - extent.cx / 2;
  if (m_nTextHAlign == 2) left = x - extent.cx;
  if (m_nTextVAlign == 4) top = y - extent.cy / 2;
  if (m_nTextVAlign == 8) top = y - extent.cy;
  if (angle != 0) {
    // Anchor offsets turn with the text.
    double radians = angle * 3.14159265358979 / 180, dx = left - x, dy = top - y;
    // Because y grows downward, a positive angle turns the text anticlockwise. Centred text 40
    // wide has dx = -20; at 90 degrees it starts 20 pixels below the anchor and runs up through
    // it.
    left = x + Trunc(dx * cos(radians) + dy * sin(radians));
    top = y + Trunc(-dx * sin(radians) + dy * cos(radians));
  }
  if ((box & 2) && m_pFrameLine) {
    CPen pen(m_pFrameLine->penStyle < 0 ? PS_SOLID : m_pFrameLine->penStyle, m_pFrameLine->penWidth,
             m_pFrameLine->colour);
    CPen* previous = m_pDC->SelectObject(&pen);
    DrawRectOutline(left, top, left + extent.cx, top + extent.cy - 3);
    m_pDC->SelectObject(previous);
  }
  m_pDC->TextOut(left, top, text, length);
}

// Unlisted kinds fall back to the inner font. The result is null when the settings have no such
// font item.
CFont* CGraphics::GetPlotFont(int kind) const {
  switch (kind) {
    case 4:
      return FontOf(HorzFont);
    case 5:
    case 6:
    case 8:
    case 9:
      return FontOf(VertFont);
    case 10:
      return FontOf(ZoomFont);
    case 11:
      return FontOf(TitleFont);
    default:
      return FontOf(InnerFont);
  }
}

// Returns a copy, so a caller may change it without touching the settings; a missing item gives a
// default one.
ColorProperty CGraphics::GetFrameLineItem() const { return m_pFrameLine ? *m_pFrameLine : ColorProperty(); }
ColorProperty CGraphics::GetTickLineItem() const { return m_pTickLine ? *m_pTickLine : ColorProperty(); }

// Unlike Trunc it uses the whole int range, so a value held at either end equals a missing-value
// mark and fails AllIntsValid.
int TruncToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(value);
}

// Null pointers are skipped, so optional values can be passed as they are; an empty list counts as
// valid.
int AllIntsValid(std::initializer_list<const int*> values) {
  for (const int* value : values)
    if (value && IsNoValue(*value)) return 0;
  return 1;
}

int AllDoublesValid(std::initializer_list<const double*> values) {
  for (const double* value : values)
    if (value && (*value == static_cast<double>(NoValueHigh) || *value == static_cast<double>(NoValueLow))) return 0;
  return 1;
}

// A float cannot hold 2147483647 and rounds it to 2147483648, so the marks are caught by range
// instead of equality. The range test also has to come before the cast, which would overflow.
int AllFloatsValid(std::initializer_list<const float*> values) {
  for (const float* value : values)
    if (value && (*value >= 2147483648.0f || *value <= -2147483648.0f || IsNoValue(static_cast<int>(*value)))) return 0;
  return 1;
}

// Squares the base once per bit of n and multiplies in those whose bit is set: n = 5 is binary
// 101, so the result is x times x to the 4th. n = 0 gives 1.
float IntPower(float x, int n) {
  if (n < 0) return 1.0f / IntPower(x, -n);
  float result = 1.0f;
  for (float base = x; n; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return result;
}

bool PointNearEnds(POINT a, POINT b, POINT p) {
  return (abs(p.x - a.x) < 2 && abs(p.y - a.y) < 2) || (abs(p.x - b.x) < 2 && abs(p.y - b.y) < 2);
}

bool PointNearSegment(POINT a, POINT b, POINT p) {
  // Tested first because the range check below would reject a point one pixel beyond an end.
  if (PointNearEnds(a, b, p)) return true;
  if (a.x > b.x) std::swap(a, b);
  if (p.x < a.x || p.x > b.x) return false;
  if (a.x != b.x) {
    // The distance is measured straight up or down, not at right angles to the line. From (0, 0)
    // to (100, 50) the line is at y = 20 for x = 40, so y from 13 to 27 hits.
    float y = a.y + static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x) * (p.x - a.x);
    return fabsf(y - p.y) < 8;
  }
  // A vertical segment is hit between its ends in either order.
  return p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}
