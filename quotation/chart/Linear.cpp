/*
 * Draws the series of a chart in its plot area and finds the cell under the mouse. The drawers
 * take slot positions and values of the same index, make x relative to the plot's left, scale the
 * value to a height and pass both through MapPointF to the device context. Cells without a value
 * or a position are gaps. The hit tests repeat the drawers' geometry and store what was hit in
 * m_nLinearState, which the drawers read to decide which series gets interval marks. Pens and
 * brushes live for one call and are selected through Selection.
 */
#include "quotation/chart/Linear.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "quotation/chart/BaseDC.h"

namespace {

std::unique_ptr<CPen> MakePen(const ColorProperty* item) {
  if (!item) return std::make_unique<CPen>(PS_SOLID, 1, RGB(0, 0, 0));
  return std::make_unique<CPen>(item->penStyle < 0 ? PS_SOLID : item->penStyle, item->penWidth, item->colour);
}

std::unique_ptr<CBrush> MakeBrush(const ColorProperty* item) {
  return std::make_unique<CBrush>(item ? item->colour : RGB(0, 0, 0));
}

bool ValidX(const SlotPosition& slot) { return AllFloatsValid({&slot.x}); }

bool IsNoValue(double value) { return value == static_cast<double>(NoSeriesValue); }
// The marker as a float rounds to 2^31.
bool IsNoValue(float value) { return value == static_cast<float>(NoSeriesValue); }

// A formula line's cell i: its x from the plot's left, or false where the
// line has a gap (no value, or a slot without a position), after which it
// starts afresh.
bool FormulaCellX(const SlotPosition* xPos, const double* values, int i, int plotLeft, bool* havePrevious, float* x) {
  if (IsNoValue(values[i]) || !ValidX(xPos[i])) {
    *havePrevious = false;
    return false;
  }
  *x = xPos[i].x - plotLeft;
  return true;
}

// Restores the pen and brush selected before a drawer.
class Selection {
 public:
  // Each drawer declares its Selection after its pens and brushes, so it is destroyed first and
  // the old objects are back in the context before the new ones are deleted. Keep that order when
  // adding a pen.
  explicit Selection(CQVBaseDC* dc) : dc_(dc) {}
  ~Selection() {
    if (!dc_) return;
    if (pen_) dc_->SelectObject(pen_);
    if (brush_) dc_->SelectObject(brush_);
  }
  void Pen(CPen* pen) {
    CPen* old = dc_->SelectObject(pen);
    // Only the first replaced pen is remembered. Later calls replace the drawer's own pens, which
    // must not be restored because they are about to be deleted.
    if (!pen_) pen_ = old ? old : nullptr;
  }
  void Brush(CBrush* brush) {
    CBrush* old = dc_->SelectObject(brush);
    if (!brush_) brush_ = old ? old : nullptr;
  }

 private:
  CQVBaseDC* dc_;
  CPen* pen_ = nullptr;
  CBrush* brush_ = nullptr;
};

}  // namespace

POINT CQVLinear<float>::MapPointF(POINT* out, float x, float y) { return MapPoint(out, x, y); }

// Either output may be null. The y axis runs upwards from the plot's bottom: with the bottom at
// 400, 0.5 units per pixel and a minimum of 10, pixel y 300 gives (400 - 300) * 0.5 + 10 = 60.
void CQVLinear<float>::PixelToData(POINT pixel, double* x, double* y) const {
  if (x) *x = (pixel.x - m_nPlotLeft) * m_dXPerPixel + m_dDataXMin;
  if (y) *y = (m_nPlotBottom - pixel.y) * m_dYPerPixel + m_dDataYMin;
}

void CQVLinear<float>::MoveToData(float x, float y) {
  POINT point = MapPointF(nullptr, x, y);
  if (GetDC()) GetDC()->MoveTo(point.x, point.y);
}

void CQVLinear<float>::LineToData(float x, float y) {
  POINT point = MapPointF(nullptr, x, y);
  if (GetDC()) GetDC()->LineTo(point.x, point.y);
}

void CQVLinear<float>::DrawMarkAt(float x, float y, int style, int kind) {
  POINT point = MapPointF(nullptr, x, y);
  PlotMarker marker;
  marker.x = point.x;
  marker.y = point.y;
  marker.shape = style;
  marker.size = kind;
  DrawMarker(marker);
}

int CQVLinear<float>::RiseFall(const StockDayRecord* previous, const StockDayRecord& day) {
  // Without an earlier day, or with an earlier close of 0, the day is compared with itself, so the
  // answer is 0. Closes of 10 and then 12 give 1.
  const StockDayRecord& base = previous && previous->close != 0 ? *previous : day;
  if (day.close == 0 || day.close == base.close) return 0;
  return day.close > base.close ? 1 : -1;
}

// Maps the caller's rectangle in place before the base class tests it, so the rectangle holds
// device pixels afterwards. A coordinate of -1 is passed on unmapped, even when its partner is
// mapped.
int CQVLinear<float>::HitTest(uint32_t drawFlags, POINT point, RECT& rect, int16_t index) {
  auto map = [this](LONG& x, LONG& y) {
    POINT mapped = MapPoint(nullptr, x, y);
    if (x != -1) x = mapped.x;
    if (y != -1) y = mapped.y;
  };
  map(rect.left, rect.top);
  map(rect.right, rect.bottom);
  return CGraphics::HitTest(drawFlags, point, rect, index);
}

void CQVLinear<float>::DrawVolumeSticks(const SlotPosition* xPos, const PriceRecord* prices, const float* values,
                                        int count, double max, double min, const ColorProperty* up,
                                        const ColorProperty* down) {
  if (!prices) return;
  // A stick takes the down colours only when its price is below that of the cell before. Prices of
  // 10, 10 and 9 give up, up and down, and the first cell counts as up.
  DrawSticks(xPos, values, count, max, min, up, down,
             [prices](int i) { return i > 0 && prices[i].price < prices[i - 1].price; });
}

void CQVLinear<float>::DrawVolumeSticksBySeries(const SlotPosition* xPos, const int32_t* riseFall, const float* values,
                                                int count, double max, double min, const ColorProperty* up,
                                                const ColorProperty* down) {
  if (!riseFall) return;
  // The direction comes from comparing neighbouring entries of the series, not from the sign of an
  // entry: 1 followed by 0 is a fall.
  DrawSticks(xPos, values, count, max, min, up, down,
             [riseFall](int i) { return i > 0 && riseFall[i] < riseFall[i - 1]; });
}

void CQVLinear<float>::DrawSticks(const SlotPosition* xPos, const float* values, int count, double max, double min,
                                  const ColorProperty* up, const ColorProperty* down,
                                  const std::function<bool(int)>& falling) {
  CQVBaseDC* dc = GetDC();
  // The test on min and max also refuses NaN limits and keeps the division below from meeting
  // zero.
  if (!dc || !xPos || !values || count < 1 || !(min < max)) return;
  auto upPen = MakePen(up), downPen = MakePen(down);
  Selection keep(dc);
  keep.Pen(upPen.get());
  bool downSelected = false;
  for (int i = 0; i < count; ++i) {
    bool fell = falling(i);
    // The pen changes only where the direction does. This comes before the skip below, so
    // downSelected still names the selected pen after a skipped cell.
    if (fell != downSelected) {
      keep.Pen(fell ? downPen.get() : upPen.get());
      downSelected = fell;
    }
    if (!ValidX(xPos[i]) || values[i] == min) continue;
    float x = xPos[i].x - m_nPlotLeft;
    MoveToData(x, 1.0f);
    // Heights are rounded by adding one half before truncation. With limits 0 and 100 and a plot
    // height of 200, a value of 50 gives 100.5, then 100, and the stick runs from 1 to 99.
    LineToData(x, static_cast<float>(TruncToInt((values[i] - min) * m_nPlotHeight / (max - min) + 0.5) - 1));
  }
}

// Draws straight in device pixels, without MapPointF, so neither x nor y is made relative to the
// plot. The whole plot height stands for scale, so from a centred base line a value of half the
// scale reaches the top.
void CQVLinear<float>::DrawSignedSticks(const SlotPosition* xPos, const float* values, int count, double scale,
                                        const ColorProperty* up, const ColorProperty* down) {
  CQVBaseDC* dc = GetDC();
  if (!dc || !xPos || !values || count < 1 || scale == 0) return;
  // The base line is halfway down the plot only when there are vertical divisions; otherwise it is
  // the plot's top.
  const int middle = m_nPlotTop + (m_nVertDivs > 0 ? TruncToInt(m_nPlotHeight / 2.0) : 0);
  auto upPen = MakePen(up), downPen = MakePen(down);
  Selection keep(dc);
  for (int i = 0; i < count; ++i) {
    float value = values[i];
    if (!ValidX(xPos[i]) || value == 0 || IsNoValue(value)) continue;
    int x = TruncToInt(xPos[i].x);
    int end = middle - TruncToInt(m_nPlotHeight * value / scale + 0.5);
    keep.Pen(value > 0 ? upPen.get() : downPen.get());
    dc->MoveTo(x, middle);
    // A line leaves out its last pixel, so the target lies one beyond the end. With the middle at
    // 100, height 200 and scale 400, a value of 100 ends at 50 and the line is drawn to 49.
    dc->LineTo(x, value > 0 ? end - 1 : end + 1);
  }
}

void CQVLinear<float>::DrawPriceLine(uint32_t style, const SlotPosition* xPos, const PriceRecord* prices, int count,
                                     double max, double min, const ColorProperty* item, bool intervalMarks,
                                     const SeriesLegend* legend) {
  CQVBaseDC* dc = GetDC();
  if (!dc || !xPos || !prices || count < 1 || max == min) return;
  auto pen = MakePen(item);
  Selection keep(dc);
  keep.Pen(pen.get());
  // A price of 0 counts as missing here, just like the marker; DrawValueLine accepts 0 as a value.
  auto has = [&](int i) { return prices[i].price != 0 && prices[i].price != static_cast<uint32_t>(NoSeriesValue); };
  auto height = [&](int i) {
    double difference = static_cast<double>(prices[i].price) - min;
    return static_cast<float>(TruncToInt(difference * m_nPlotHeight / (max - min)));
  };
  // The far negative start makes the first point exceed any usual gap, so it gets a mark.
  float lastMarked = -1e9f, lastX = 0, lastY = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (!has(i) || !ValidX(xPos[i])) continue;
    float x = xPos[i].x - m_nPlotLeft, y = height(i);
    // Only direct neighbours are joined. Prices of 5, 0 and 7 draw no segment at all, since the
    // middle cell is a gap, yet the last point is still kept for EndLine.
    if (i > 0 && has(i - 1) && ValidX(xPos[i - 1])) {
      MoveToData(xPos[i - 1].x - m_nPlotLeft, height(i - 1));
      LineToData(x, y);
    }
    if (intervalMarks) MarkInterval(x, y, &lastMarked, m_nPlotWidth / 10.0f);
    lastX = x;
    lastY = y;
    any = true;
  }
  EndLine(style, any, lastX, lastY, legend);
}

// Shared end of the price and value lines. The extension runs level from the last valid point to
// the plot's right edge; without a valid point it is left out, since lastX and lastY would still
// be 0. The legend does not depend on any point having been drawn.
void CQVLinear<float>::EndLine(uint32_t style, bool any, float lastX, float lastY, const SeriesLegend* legend) {
  if (any && (style & DrawStyle::ExtendRight)) {
    MoveToData(lastX, lastY);
    LineToData(static_cast<float>(m_nPlotWidth), lastY);
  }
  if (legend && legend->row > 0 && !legend->text.IsEmpty()) DrawLegendEntry(legend->colour, legend->row, legend->text);
}

void CQVLinear<float>::DrawValueLine(uint32_t style, const SlotPosition* xPos, const int32_t* values, int count,
                                     double max, double min, const ColorProperty* item, const SeriesLegend* legend) {
  CQVBaseDC* dc = GetDC();
  if (!dc || !xPos || !values || count < 1 || max == min) return;
  auto pen = MakePen(item);
  Selection keep(dc);
  keep.Pen(pen.get());
  // Only the marker or a missing position makes a gap, so zero and negative values are joined like
  // the rest.
  auto has = [&](int i) { return values[i] != NoSeriesValue && ValidX(xPos[i]); };
  auto height = [&](int i) { return static_cast<float>(TruncToInt((values[i] - min) * m_nPlotHeight / (max - min))); };
  float lastX = 0, lastY = 0;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (!has(i)) continue;
    float x = xPos[i].x - m_nPlotLeft, y = height(i);
    if (i > 0 && has(i - 1)) {
      MoveToData(xPos[i - 1].x - m_nPlotLeft, height(i - 1));
      LineToData(x, y);
    }
    lastX = x;
    lastY = y;
    any = true;
  }
  EndLine(style, any, lastX, lastY, legend);
}

// Fills one record for each visible day and hands it to DrawKLineBar. Days and slot positions
// share the index i, which runs from first and stops at slotCount. The owner decides whether a bar
// is up, with close against open as the fallback, but point-and-figure bars replace that answer
// with RiseFall.
void CQVLinear<float>::DrawKLineBars(uint32_t style, int chartKind, const SlotPosition* xPos, int slotCount,
                                     const StockDayRecord* days, int first, int count, int barWidth,
                                     const ColorProperty* upLine, const ColorProperty* downLine,
                                     const ColorProperty* upFill, const ColorProperty* downFill) {
  CQVBaseDC* dc = GetDC();
  if (!dc || !xPos || !days || count < 1 || first < 0) return;
  const int end = std::min(first + count, slotCount);
  auto upPen = MakePen(upLine), downPen = MakePen(downLine);
  auto upBrush = MakeBrush(upFill), downBrush = MakeBrush(downFill);
  Selection keep(dc);
  keep.Pen(upPen.get());
  keep.Brush(upBrush.get());
  double totalVolume = 0;
  // Each bar record carries the total, so it must be complete before the first bar is drawn. Days
  // the next loop skips are counted too.
  for (int i = first; i < end; ++i) totalVolume += days[i].volume;
  BarPassState pass;
  // These limits match no real body, so the first bar is not taken for a repeat.
  RECT previousBody{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  float lastMarked = -1e9f;
  for (int i = first; i < end; ++i) {
    const StockDayRecord& day = days[i];
    if (!ValidX(xPos[i]) || day.date == NoSeriesValue || day.close == NoSeriesValue || day.close == 0) continue;
    const float x = xPos[i].x - m_nPlotLeft;
    const int high = ValueToY(day.high), low = ValueToY(day.low), open = ValueToY(day.open),
              close = ValueToY(day.close);
    if (m_nLinearState == KLineSelected) MarkInterval(x, high, &lastMarked, m_nPlotWidth / 10.0f);
    POINT top = MapPointF(nullptr, x, high), bottom = MapPointF(nullptr, x, low);
    // The halves are whole-number divisions, so widths 6 and 7 both put the body's sides 3 to the
    // left and 3 to the right of x before mapping.
    POINT openPoint = MapPointF(nullptr, x - barWidth / 2, open);
    POINT closePoint = MapPointF(nullptr, x + barWidth / 2, close);
    RECT body{std::min(openPoint.x, closePoint.x), std::min(openPoint.y, closePoint.y),
              std::max(openPoint.x, closePoint.x), std::max(openPoint.y, closePoint.y)};
    if (EqualRect(&body, &previousBody)) continue;  // the same pixels as the bar before
    previousBody = body;
    KLineBarRecord bar;
    bar.style = style;
    bar.barStyle = chartKind;
    bar.day = &day;
    bar.up = GetOwner() ? GetOwner()->IsUpBar(i) != 0 : day.close >= day.open;
    bar.index = i;
    bar.x = top.x;
    bar.top = top.y;
    bar.bottom = bottom.y;
    bar.body = body;
    bar.upPen = upPen.get();
    bar.downPen = downPen.get();
    bar.upBrush = upBrush.get();
    bar.downBrush = downBrush.get();
    bar.totalVolume = totalVolume;
    bar.pass = &pass;
    if (chartKind == BarStyle::PointFigure) {
      int box = body.right - body.left;
      // A bar width of 1 halves to 0 and gives a body without width, which would make the division
      // below fail.
      if (box > 0) {
        // Boxes count from the scale maximum downwards.
        POINT maxPoint = MapPointF(nullptr, x, ValueToY(m_dVertMax));
        // Moves the high to the nearest row of a grid that starts at the maximum. With the maximum
        // at 10, a box of 8 and the high at 45, (45 - 4 - 10 + 7) / 8 is 4, so the bar starts at
        // 10 + 4 * 8 = 42.
        int startRow = maxPoint.y + ((top.y - box / 2 - maxPoint.y + box - 1) / box) * box;
        bar.top = startRow;
        bar.bottom = std::max(startRow, bottom.y);
      }
      // The first visible bar is compared with the day before it when first is above 0. An
      // unchanged close is not up.
      bar.up = RiseFall(i > 0 ? &days[i - 1] : nullptr, day) > 0;
    }
    DrawKLineBar(bar);
  }
}

// Handles each cell in a fixed order: gap test, bar rectangle, repeat test, then either its mark
// record or the first style bit that matches. VolStick is tested before ColorStick, then
// RaisedBar, LineStick and Stick; without any of them the cell is joined to, or marked at, the
// previous point. Values and marks are indexed by i, while the owner's bars are indexed by
// baseIndex + i.
void CQVLinear<float>::DrawFormulaLine(uint32_t style, const SlotPosition* xPos, int baseIndex, int slotCount,
                                       const double* values, int first, int count, int barWidth,
                                       const ColorProperty* lineItem, const ColorProperty* upItem,
                                       const ColorProperty* downItem, const ColorProperty* upFillItem,
                                       const ColorProperty* downFillItem, int lineIndex, const SideBySide* side,
                                       FormulaMarks* marks) {
  CQVBaseDC* dc = GetDC();
  if (!dc || (style & DrawStyle::NotDrawLine) || !xPos || !values || count < 1 || first < 0) return;
  const int end = std::min(first + count, slotCount);
  if (end <= first) return;
  auto linePen = MakePen(lineItem), upPen = MakePen(upItem), downPen = MakePen(downItem);
  auto upFill = MakeBrush(upFillItem), downFill = MakeBrush(downFillItem);
  Selection keep(dc);
  const bool coloured = (style & (DrawStyle::ColorStick | DrawStyle::VolStick)) != 0;
  keep.Pen(coloured ? upPen.get() : linePen.get());
  if (coloured) keep.Brush(upFill.get());
  // Starting at 1 agrees with the up pen and brush selected above for the coloured styles, the
  // only ones that call choose.
  int choice = 1;  // 1 up colours, 0 down colours
  auto choose = [&](int wanted) {
    if (wanted == choice) return;
    choice = wanted;
    keep.Pen(wanted ? upPen.get() : downPen.get());
    keep.Brush(wanted ? upFill.get() : downFill.get());
  };
  // A bar's pixels; one without height is drawn as a line just above it
  // (true).
  auto flatBar = [&](const RECT& bar, RECT* pixels) {
    POINT a = MapPointF(nullptr, static_cast<float>(bar.left), static_cast<float>(bar.top));
    POINT b = MapPointF(nullptr, static_cast<float>(bar.right), static_cast<float>(bar.bottom));
    *pixels = RECT{a.x, std::min(a.y, b.y), b.x, std::max(a.y, b.y)};
    if (pixels->bottom != pixels->top) return false;
    dc->MoveTo(pixels->left, pixels->top - 1);
    dc->LineTo(pixels->right, pixels->top - 1);
    return true;
  };
  const float zero = static_cast<float>(ValueToY(0));
  bool havePrevious = false;
  float previousX = 0, previousY = 0;
  RECT previousRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  float lastMarked = -1e9f;
  bool polylineStarted = false;
  const bool withMarks = (style & DrawStyle::Marks) && marks && marks->records;
  for (int i = first; i < end; ++i) {
    float x;
    if (!FormulaCellX(xPos, values, i, m_nPlotLeft, &havePrevious, &x)) continue;
    const double value = values[i];
    const float y = static_cast<float>(ValueToY(value));
    RECT rect;
    rect.left = TruncToInt(x - barWidth / 2.0);
    rect.right = rect.left + barWidth;
    if (side && lineIndex > 0) {
      rect.left += lineIndex * side->step;
      rect.right += lineIndex * side->step;
    }
    rect.top = static_cast<LONG>(y);
    rect.bottom = static_cast<LONG>(zero);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    rect.bottom += 1;
    // A repeat is skipped whole, its mark record included, and the previous point stays at the
    // last cell handled. After a gap the cell is drawn even if its rectangle is the same.
    if (havePrevious && EqualRect(&rect, &previousRect)) continue;  // the same pixels
    previousRect = rect;

    if (withMarks) {
      // The record is packed: its fields are read into locals, never bound
      // to references (slots and value lie off their alignment).
      FormulaMarkRecord& mark = marks->records[i];
      const uint16_t slots = mark.slots;
      const double markValue = mark.value;
      const POINT here = MapPointF(nullptr, x, y);
      auto pointAt = [&](int index, double at) {
        return MapPointF(nullptr, xPos[index].x - m_nPlotLeft, static_cast<float>(ValueToY(at)));
      };
      // The far end of a mark must lie in the drawn range and have a position.
      auto inRange = [&](int index) { return index >= first && index < end && ValidX(xPos[index]); };
      FormulaDrawPoints points;
      points.barWidth = barWidth;
      points.count = count;
      points.first = points.second = here;
      bool draw = true;
      // Kinds 2 and 8 reach forward by slots cells: from cell 10 with slots 5 they end at cell 15,
      // at the mark's value for 2 and at the cell's own value for 8. Kind 5 stays in its cell and
      // ends at the mark's value. The default runs from the previous point, or starts and ends at
      // this one after a gap.
      switch (mark.kind) {
        case 2:
        case 8:
          draw = inRange(i + slots);
          if (draw) points.second = pointAt(i + slots, mark.kind == 2 ? markValue : value);
          break;
        case 4:
          // The first mark of this kind in a call gets 1 in its low byte, so 0x0300 becomes
          // 0x0301. This writes into the caller's records.
          if (!polylineStarted) mark.slots = static_cast<uint16_t>((slots & 0xFF00) | 1);
          polylineStarted = true;
          break;
        case 5:
          points.second = pointAt(i, markValue);
          break;
        case 0:
        case 9:
        case 10:
          draw = false;
          // A nonzero answer ends the whole drawer, so the remaining cells and the zero line are
          // not drawn.
          if (DrawSeriesMark(mark.kind ? &mark : nullptr, i, here)) return;
          break;
        case 11:
          draw = false;
          break;
        default:
          if (havePrevious) points.first = MapPointF(nullptr, previousX, previousY);
          break;
      }
      if (draw) {
        FormulaDrawRecord record;
        record.type = mark.kind;
        // The bytes are taken from the record again, not from the local slots, because kind 4 may
        // just have changed the low one.
        record.options[0] = static_cast<uint8_t>(mark.slots & 0xFF);
        record.options[1] = static_cast<uint8_t>(mark.slots >> 8);
        record.options[2] = marks->extend;
        record.value = mark.value;
        record.text = marks->text;
        DrawFormulaItem(record, points);
      }
      havePrevious = true;
      previousX = x;
      previousY = y;
      continue;
    }
    auto stick = [&] {
      MoveToData(x, zero);
      LineToData(x, y);
    };
    if (style & DrawStyle::VolStick) {
      // With ColorStick also set, a value of 0 or more is up by itself; otherwise the owner's bar
      // decides, and without an owner the bar is down.
      bool up =
          ((style & DrawStyle::ColorStick) && value >= 0) || (GetOwner() && GetOwner()->IsUpBar(baseIndex + i) != 0);
      choose(up ? 1 : 0);
      RECT pixels;
      if (!flatBar(rect, &pixels)) {
        if (pixels.right > pixels.left) dc->Rectangle(&pixels);
        else DrawRectOutline(pixels.left, pixels.top, pixels.right, pixels.bottom);
      }
    } else if (style & DrawStyle::ColorStick) {
      choose(value >= 0 ? 1 : 0);
      stick();
    } else if (style & DrawStyle::RaisedBar) {
      RECT pixels;
      if (!flatBar(rect, &pixels)) {
        if (pixels.right > pixels.left) {
          DrawRaisedBar(pixels.left, pixels.top, pixels.right, pixels.bottom, lineItem);
        } else {
          DrawRectOutline(pixels.left, pixels.top, pixels.right, pixels.bottom);
          DrawRectOutline(pixels.left - 2, pixels.top - 2, pixels.right - 2, pixels.bottom - 2);
        }
      }
    } else if (style & DrawStyle::LineStick) {
      stick();
      if (havePrevious) {
        MoveToData(previousX, previousY);
        LineToData(x, y);
      }
    } else if (style & DrawStyle::Stick) {
      stick();
    } else if (havePrevious) {
      // The dot styles mark the previous point, not this one, and HitTestFormulaLine tests around
      // that same point.
      if (style & DrawStyle::CrossDot) DrawMarkAt(previousX, previousY, MarkerShape::Plus, 4);
      else if (style & DrawStyle::CircleDot) DrawMarkAt(previousX, previousY, MarkerShape::Circle, 3);
      else if (style & DrawStyle::PointDot) DrawMarkAt(previousX, previousY, MarkerShape::Disc, 1);
      else if (style & DrawStyle::RaisedLine) {
        POINT a = MapPointF(nullptr, previousX, previousY), b = MapPointF(nullptr, x, y);
        // A level segment has no height to raise, so it becomes a plain line one pixel higher.
        if (a.y == b.y) {
          dc->MoveTo(a.x, a.y - 1);
          dc->LineTo(b.x, b.y - 1);
        } else {
          DrawRaisedBar(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), lineItem);
        }
      } else {
        MoveToData(previousX, previousY);
        LineToData(x, y);
      }
    }
    // HitTestFormulaLine stores the index of the line it hit, so only the selected line gets these
    // marks.
    if (lineIndex == m_nLinearState) MarkInterval(x, y, &lastMarked, m_nPlotWidth / 10.0f);
    havePrevious = true;
    previousX = x;
    previousY = y;
  }
  if (style & DrawStyle::ZeroLine) {
    // The coloured styles may have left the up or down pen selected, so the line's own pen is
    // chosen again.
    keep.Pen(linePen.get());
    MoveToData(0, zero);
    LineToData(static_cast<float>(m_nPlotWidth), zero);
  }
}

int CQVLinear<float>::MarkInterval(float x, float y, float* lastX, float minGap) {
  // The gap is measured from the last mark, not the last point, and must be exceeded. With a gap
  // of 50, points at 0, 30, 60, 110 and 111 are marked at 0, 60 and 111.
  if (!lastX || !(x - *lastX > minGap)) return 0;
  DrawMarkAt(x, y, MarkerShape::Inverted, 6);
  *lastX = x;
  return 1;
}

// Tests the bars from left to right and answers the index of the first hit, or -1. The tested
// rectangle spans open to close, so the high and low play no part.
int CQVLinear<float>::HitTestBars(uint32_t style, POINT point, const SlotPosition* xPos, int slotCount,
                                  const StockDayRecord* days, int first, int end, int barWidth) {
  if (!xPos || !days || first < 0 || first >= end || first >= slotCount) return -1;
  end = std::min(end, slotCount);
  for (int i = first; i < end; ++i) {
    const StockDayRecord& day = days[i];
    if (!ValidX(xPos[i]) || day.date == NoSeriesValue || day.close == NoSeriesValue) continue;
    const float x = xPos[i].x - m_nPlotLeft;
    RECT rect{TruncToInt(x - barWidth / 2.0), ValueToY(day.open), TruncToInt(x - barWidth / 2.0) + barWidth,
              ValueToY(day.close)};
    int answer = HitTest(0x200, point, rect, 0);
    // An answer of 2 ends the search as a miss, without trying later bars.
    if (answer == 2) return -1;
    if (answer == 1) {
      // DrawKLineBars puts interval marks on the bars while this state is set; KeepSelection lets
      // a caller ask for the index without changing it.
      if (!(style & DrawStyle::KeepSelection)) m_nLinearState = KLineSelected;
      return i;
    }
  }
  return -1;
}

// Follows the style branches of DrawFormulaLine so that the tested shape matches the drawn one,
// and answers the cell index or -1. Gaps break segments in the same way, through FormulaCellX.
int CQVLinear<float>::HitTestFormulaLine(uint32_t style, POINT point, const SlotPosition* xPos, int slotCount,
                                         const double* values, int first, int end, const StockDayRecord* days,
                                         int barWidth, int lineIndex, const SideBySide* side) {
  if ((style & DrawStyle::NotDrawLine) || !xPos || !values || first < 0 || first >= end) return -1;
  end = std::min(end, slotCount);
  const int zero = ValueToY(0);
  bool havePrevious = false;
  float previousX = 0;
  int previousY = 0;
  for (int i = first; i < end; ++i) {
    float x;
    if (!FormulaCellX(xPos, values, i, m_nPlotLeft, &havePrevious, &x)) continue;
    const double value = values[i];
    const int y = ValueToY(value);
    int answer = 0;
    bool tested = true;
    // With day records, this style tests the day's whole high-to-low range instead of the line
    // itself, and cells with a value of 0 are left out.
    if ((style & DrawStyle::HighLowHit) && days) {
      tested = value != 0;
      if (tested) {
        RECT rect{TruncToInt(x - barWidth / 2.0), ValueToY(days[i].high), TruncToInt(x - barWidth / 2.0) + barWidth,
                  ValueToY(days[i].low)};
        answer = HitTest(0x200, point, rect, static_cast<int16_t>(lineIndex));
      }
    } else if (style & (DrawStyle::VolStick | DrawStyle::RaisedBar)) {
      int left = TruncToInt(x - barWidth / 2.0) + (side && lineIndex > 0 ? lineIndex * side->step : 0);
      // Limiting both edges to 0 or more also keeps them from being -1, which HitTest would leave
      // unmapped.
      RECT rect{left, std::max(y, 0), left + barWidth, std::max(zero, 0)};
      answer = HitTest(0x200, point, rect, static_cast<int16_t>(lineIndex));
    } else if (style & (DrawStyle::ColorStick | DrawStyle::Stick | DrawStyle::LineStick)) {
      RECT rect{TruncToInt(x), y, TruncToInt(x), zero};
      answer = HitTest(0, point, rect, static_cast<int16_t>(lineIndex));
      // The segment from the previous point is tried only when the stick itself was missed.
      if (answer == 0 && (style & DrawStyle::LineStick) && havePrevious) {
        RECT segment{TruncToInt(previousX), previousY, TruncToInt(x), y};
        answer = HitTest(0, point, segment, static_cast<int16_t>(lineIndex));
      }
    } else if (havePrevious) {
      RECT segment{TruncToInt(previousX), previousY, TruncToInt(x), y};
      if (style & (DrawStyle::CrossDot | DrawStyle::CircleDot | DrawStyle::PointDot))
        segment = RECT{TruncToInt(previousX) - 3, previousY - 3, TruncToInt(previousX) + 3, previousY + 3};
      answer = HitTest((style & 0x70) ? 0x200 : 0, point, segment, static_cast<int16_t>(lineIndex));
    } else {
      tested = false;
    }
    // The previous point is updated before untested cells are skipped, so the first cell after a
    // gap can still begin the next segment.
    havePrevious = true;
    previousX = x;
    previousY = y;
    if (!tested) continue;
    if (answer == 2) return -1;
    if (answer == 1) {
      if (!(style & DrawStyle::KeepSelection)) m_nLinearState = static_cast<int16_t>(lineIndex);
      return i;
    }
  }
  return -1;
}
