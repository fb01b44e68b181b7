// The K-line bar in its six styles with the indicator colours, trading
// marks and per-bar icons, and the icons of formula drawings.
#include <stdarg.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Figure.h"
#include "quotation/chart/Plot.h"

namespace {

constexpr int InnerTextFont = 2014;

// Callers test this before giving icons room: DrawTitle advances by 16 pixels for an icon just
// when the image list has a handle, so text closes up without images.
bool HasImages() { return GetPublicData()->GetImageList().m_hImageList != nullptr; }

// Places a 16 by 16 icon with its top left corner at (x, y). The box is traced with whatever pen
// is selected at the time, so callers that pass boxed decide its colour by their selection.
// Without an image list neither icon nor box appears.
void DrawIcon(CQVBaseDC* dc, int icon, int x, int y, bool boxed) {
  if (!HasImages()) return;
  GetPublicData()->GetImageList().Draw(dc, icon, CPoint(x, y), ILD_NORMAL);
  if (boxed) {
    POINT box[] = {{x, y}, {x + 16, y}, {x + 16, y + 16}, {x, y + 16}, {x, y}};
    dc->Polyline(box, 5);
  }
}

void Line(CQVBaseDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// Traces the four edges with the current pen and leaves the interior untouched, unlike Rectangle,
// which also fills with the current brush. The fifth point repeats the first to close the shape.
void Outline(CQVBaseDC* dc, int left, int top, int right, int bottom) {
  POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  dc->Polyline(corners, 5);
}

}  // namespace

// Works in three steps: indicator signals and colours, then the bar itself unless an indicator
// already drew it, then the icons from the day's flags. The null test comes before the first
// SelectObject, so the early return has nothing to restore.
void CGraphics::DrawKLineBar(const KLineBarRecord& bar) {
  CQVBaseDC* dc = m_pDC;
  if (!dc || !bar.day) return;
  CPen* previousPen = dc->SelectObject(bar.up ? bar.upPen : bar.downPen);
  CBrush* previousBrush = dc->SelectObject(bar.up ? bar.upBrush : bar.downBrush);
  const int x = bar.x;
  RECT body = bar.body;

  // One bar in its style with the given pen and brush.
  auto drawStyled = [&](CPen* pen, CBrush* brush) {
    // Leaves the given pen and brush selected on return, so a caller passing local objects must
    // select others before those objects are destroyed.
    dc->SelectObject(pen);
    dc->SelectObject(brush);
    switch (bar.barStyle) {
      // The close is the body's top row on a rising bar and its bottom row on a falling one. Bars
      // of one pass are joined through the DC's current position, so nothing between two bars may
      // move it. A second bar in the same column adds no segment, and without a pass there is just
      // a MoveTo, which draws nothing.
      case BarStyle::CloseLine: {
        int row = bar.up ? body.top : body.bottom;
        if (!bar.pass || bar.pass->first) {
          dc->MoveTo(x, row);
        } else if (x != bar.pass->lastX) {
          dc->LineTo(x, row);
        }
        if (bar.pass) {
          bar.pass->first = false;
          bar.pass->lastX = x;
        }
        break;
      }
      case BarStyle::Ohlc: {
        Line(dc, x, bar.top, x, bar.bottom);
        // Rows grow downwards, so a rising bar opens at the bottom of its body and closes at the
        // top. The open tick goes left of the stem, the close tick right.
        int openRow = bar.up ? body.bottom : body.top, closeRow = bar.up ? body.top : body.bottom;
        Line(dc, body.left, openRow, x, openRow);
        Line(dc, x, closeRow, body.right, closeRow);
        break;
      }
      // Each tower depends on the one before it, so bars must come in order with a shared pass.
      // Direction is negative before the first bar, 1 while rising and 0 while falling. The
      // branches that draw select upPen or downPen themselves, which overrides the pen handed in.
      case BarStyle::Tower: {
        BarPassState local;
        BarPassState& pass = bar.pass ? *bar.pass : local;
        int closeRow = bar.up ? body.top : body.bottom;
        // The first bar just seeds direction and body rows; nothing is outlined for it.
        if (pass.direction < 0) {
          pass.direction = bar.up ? 1 : 0;
          pass.previousTop = body.top;
          pass.previousBottom = body.bottom;
          break;
        }
        if (pass.direction == 1) {
          if (bar.up) {
            dc->SelectObject(bar.upPen);
            Outline(dc, body.left, body.top, body.right, body.bottom);
            pass.previousTop = body.top;
            pass.previousBottom = body.bottom;
            break;
          }
          // A falling bar inside a rising tower. If its close is still above the previous bottom,
          // the tower is shortened in the up colour. If it is below, the column splits: with
          // previous rows 100 to 120 and a close at 130, 100 to 120 is outlined up and 121 to 130
          // down, and the direction turns to 0.
          if (closeRow < pass.previousBottom) {
            dc->SelectObject(bar.upPen);
            Outline(dc, body.left, pass.previousTop, body.right, closeRow);
          } else if (closeRow > pass.previousBottom) {
            dc->SelectObject(bar.upPen);
            Outline(dc, body.left, pass.previousTop, body.right, pass.previousBottom);
            dc->SelectObject(bar.downPen);
            Outline(dc, body.left, pass.previousBottom + 1, body.right, closeRow);
            pass.direction = 0;
          }
          pass.previousBottom = closeRow;
          // Keeps previousTop at or above previousBottom when the close lies above the old top;
          // both then hold the close row.
          if (pass.previousTop > closeRow) pass.previousTop = closeRow;
        } else {
          if (!bar.up) {
            dc->SelectObject(bar.downPen);
            Outline(dc, body.left, body.top, body.right, body.bottom);
            pass.previousTop = body.top;
            pass.previousBottom = body.bottom;
            break;
          }
          // The mirror case, a rising bar inside a falling tower. A close below the previous top
          // shortens the tower in the down colour. A close above it outlines the old body down,
          // adds an up part ending one row above it, and turns the direction to 1.
          if (closeRow > pass.previousTop) {
            dc->SelectObject(bar.downPen);
            Outline(dc, body.left, closeRow, body.right, pass.previousBottom);
          } else if (closeRow < pass.previousTop) {
            dc->SelectObject(bar.downPen);
            Outline(dc, body.left, pass.previousTop, body.right, pass.previousBottom);
            dc->SelectObject(bar.upPen);
            Outline(dc, body.left, closeRow, body.right, pass.previousTop - 1);
            pass.direction = 1;
          }
          pass.previousTop = closeRow;
          if (pass.previousBottom < closeRow) pass.previousBottom = closeRow;
        }
        break;
      }
      case BarStyle::EquiVolume: {
        // Without a total volume the body has no width: wicks and a line.
        int width = 0;
        if (bar.totalVolume > 0) {
          // The body's width is the bar's share of the total volume: 50 of 1000 on a plot 600 wide
          // gives 30 pixels, 15 to each side of x. The limit to the plot width is applied before
          // the cast to int.
          double share = m_nPlotWidth * static_cast<double>(bar.day->volume) / bar.totalVolume;
          width = static_cast<int>(std::min(share, static_cast<double>(m_nPlotWidth)));
        }
        int left = x - width / 2, right = left + width;
        Line(dc, x, bar.top, x, body.top);
        Line(dc, x, bar.bottom, x, body.bottom);
        Outline(dc, left, body.top, right, body.bottom);
        break;
      }
      case BarStyle::PointFigure: {
        // The body width serves as the cell size. From row 100 to 130 with d = 8, n is 30 / 8 + 1
        // = 4, giving marks at rows 100, 108, 116 and 124. A width of 1 or less falls back to a
        // plain stem, which also keeps the division away from zero.
        int d = body.right - body.left;
        if (d <= 1) {
          Line(dc, x, bar.top, x, bar.bottom);
          break;
        }
        int n = std::abs(bar.bottom - bar.top) / d + 1;
        for (int k = 0; k < n; ++k) {
          int row = bar.top + k * d;
          if (bar.up) DrawCross(POINT{x, row}, d / 2);
          else DrawCircle(x, row, d / 2);
        }
        break;
      }
      default: {  // "Ｋ线图"
        // The order matters: the stem runs the full height, the fill then hides it inside the
        // body, and the outline comes last. With a null brush the stem stays visible. When open
        // and close share a row there is no interior, and the outline collapses to a horizontal
        // line.
        Line(dc, x, bar.top, x, bar.bottom);
        RECT inner{body.left + 1, body.top + 1, body.right, body.bottom};
        if (brush && inner.right > inner.left && inner.bottom > inner.top) dc->FillRect(&inner, brush);
        Outline(dc, body.left, body.top, body.right, body.bottom);
        break;
      }
    }
  };

  // coloured means that some active indicator takes over bar colours; colouredThis means that one
  // of them had a signal at this very bar. The pair decides below who draws the bar.
  bool coloured = false, colouredThis = false;
  // With fewer than two figures no indicator is consulted, and the bar gets its normal colours.
  if (bar.figures && bar.figures->size() >= 2) {
    for (const BarIndicator* object : *bar.figures) {
      if (!object || (object->state & 0x1) || object->declines) continue;
      if (object->kind & 0x8) coloured = true;
      for (const BarSignalLine& line : object->lines) {
        // The index test must stay ahead of the read that follows, since a line may hold fewer
        // values than there are bars.
        if (!line.values || !(line.style & 0x200000) || bar.index < 0 || bar.index >= line.count) continue;
        double value = line.values[bar.index];
        // Zero and NoSeriesValue both mean no signal at this bar.
        if (value == 0 || value == static_cast<double>(NoSeriesValue)) continue;
        // The kind bits are tested in order and the first match wins. An object with both 0x2 and
        // 0x8 draws its icon here but does not paint the bar, although it has already set
        // coloured.
        if (object->kind & 0x2) {
          DrawIcon(dc, 22, x - 1, bar.bottom + 1, (object->state & 0x20000000) != 0);
        } else if (object->kind & 0x4) {
          FontProperty* font = GetPublicData()->FindFontProperty(InnerTextFont);
          CFont* previousFont = font && font->font ? dc->SelectObject(font->font) : nullptr;
          COLORREF previousColour = dc->SetTextColor(line.colour);
          bool boxed = (object->state & 0x80000000) != 0;
          // The comparison ignores case. EXITLONG puts the sell sign above the bar; any other line
          // name is taken as a buy and goes below it. Text and icon are stacked away from the bar,
          // 17 rows apart above it.
          if (strcasecmp(line.name, "EXITLONG") == 0) {
            dc->TextOut(x - 7, bar.top - 34, "卖");
            DrawIcon(dc, 84, x - 9, bar.top - 17, boxed);
          } else {
            dc->TextOut(x - 6, bar.bottom + 17, "买");
            DrawIcon(dc, 24, x - 6, bar.bottom + 2, boxed);
          }
          dc->SetTextColor(previousColour);
          if (previousFont) dc->SelectObject(previousFont);
        } else if (object->kind & 0x8) {
          // A negative pen style stands for none set and becomes solid. Rising bars keep their own
          // brush, while falling ones are filled with the indicator's colour.
          CPen pen(line.penStyle < 0 ? PS_SOLID : line.penStyle, line.penWidth, line.colour);
          CBrush fill(line.colour);
          drawStyled(&pen, bar.up ? bar.upBrush : &fill);
          // pen and fill die at the end of this block, so they must be deselected here. Later
          // boxed icons are then traced with the caller's pen.
          dc->SelectObject(previousPen);
          dc->SelectObject(previousBrush);
          colouredThis = true;
        }
      }
    }
  }
  // With no colouring indicator the bar takes its usual pen. If one exists but is silent at this
  // bar, the down pen is used even for a rising bar, while the brush still follows the direction;
  // signalled bars thus stand out.
  if (!coloured) drawStyled(bar.up ? bar.upPen : bar.downPen, bar.up ? bar.upBrush : bar.downBrush);
  else if (!colouredThis) drawStyled(bar.downPen, bar.up ? bar.upBrush : bar.downBrush);

  // The top bit of the style suppresses the day's icons. They sit at fixed rows near the plot's
  // top or bottom edge, not at the bar's price.
  if (!(bar.style & 0x80000000) && HasImages()) {
    const uint32_t flags = static_cast<uint32_t>(bar.day->reserved);
    const int bottom = m_nPlotBottom;
    if (flags & 0x1) DrawIcon(dc, 56, x - 8, m_nPlotTop + 1, false);
    if (flags & 0x100) DrawIcon(dc, 22, x - 4, bottom - 17, false);
    if (flags & 0x400) DrawIcon(dc, 42, x - 8, bottom - 33, false);
    if (flags & 0x80) {
      // The two optional icons flank the middle one and overlap it by a few pixels, so the middle
      // one is drawn last to lie on top.
      uint64_t options = GetPublicData()->chartFlags;
      if (options & 0x80000) DrawIcon(dc, 97, x + 3, bottom - 16, false);
      if (options & 0x40000) DrawIcon(dc, 98, x - 18, bottom - 16, false);
      DrawIcon(dc, 11, x - 8, bottom - 17, false);
    }
  }
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

// Tests the first point against the plot but draws at the second. It returns 0 when drawn or when
// count is below 1, -3 without images, and -30 to -33 when the point is within 16 pixels of the
// top, bottom, left or right edge, in that order.
int CGraphics::DrawFormulaIcon(int option, int count, POINT first, POINT second) {
  if (!HasImages()) return -3;
  if (count < 1) return 0;
  if (first.y < m_nPlotTop + 16) return -30;
  if (first.y > m_nPlotBottom - 16) return -31;
  if (first.x < m_nPlotLeft + 16) return -32;
  if (first.x > m_nPlotRight - 16) return -33;
  // Options 1 to 15 map to icons 105 to 119. Values outside are clamped, so 0 gives 105 and 20
  // gives 119.
  int icon = 105 + std::max(0, std::min(option - 1, 14));
  DrawIcon(m_pDC, icon, second.x, second.y, false);
  return 0;
}

namespace {

constexpr int TitleFont = 2013;
constexpr int HighlightItem = 89;

// Selects a font item's font for the life of the object.
class FontItemScope {
 public:
  // If the item or its font is missing, previous_ stays null, the DC keeps its font and the
  // destructor does nothing. The DC must outlive the object.
  FontItemScope(CQVBaseDC* dc, int id) : dc_(dc) {
    FontProperty* item = GetPublicData()->FindFontProperty(id);
    if (item && item->font) previous_ = dc_->SelectObject(item->font);
  }
  ~FontItemScope() {
    if (previous_) dc_->SelectObject(previous_);
  }

 private:
  CQVBaseDC* dc_;
  CFont* previous_ = nullptr;
};

COLORREF HighlightColour() {
  ColorProperty* item = GetPublicData()->FindColorProperty(HighlightItem);
  return item ? item->colour : RGB(0, 0, 128);
}

}  // namespace

// Takes the direction from the formatted text, not the number: "-1.25" points down, and text
// without a leading minus, even empty text, points up. Returns the 12 pixels that callers add to x
// before writing the value.
int CGraphics::DrawValueArrow(COLORREF colour, const CString& value, int x, int y) {
  CBrush brush(colour);
  CBrush* previous = m_pDC->SelectObject(&brush);
  PlotMarker marker;
  marker.x = x + 4;
  marker.y = y;
  marker.size = 6;
  marker.shape = value.GetLength() && value[0] == '-' ? MarkerShape::FilledDownTriangle : MarkerShape::FilledTriangle;
  DrawMarker(marker);
  m_pDC->SelectObject(previous);
  return 12;
}

// The pointers refer into items and are used just for the duration of the call.
int CGraphics::DrawLegendTitle(const std::vector<LegendItem>& items) {
  std::vector<const LegendItem*> line;
  for (const LegendItem& item : items) line.push_back(&item);
  return DrawLegendLine(line, false);
}

// The arguments must end with a null const LegendItem pointer, as the loop has no other way to
// find the end. A null first argument gives an empty line.
int CGraphics::DrawLegendTitleList(const LegendItem* first, ...) {
  std::vector<const LegendItem*> line;
  va_list args;
  va_start(args, first);
  for (const LegendItem* item = first; item; item = va_arg(args, const LegendItem*)) line.push_back(item);
  va_end(args);
  return DrawLegendLine(line, true);
}

// Writes names and values left to right until one does not fit, and returns the column where the
// next text would start. From x = 51, a name 30 wide moves x to 85, an arrow to 97 and a value 40
// wide to 141. fromList changes the highlight's height and drops the width test for values.
int CGraphics::DrawLegendLine(const std::vector<const LegendItem*>& items, bool fromList) {
  if (!m_pDC) return 0;
  CQVBaseDC* dc = m_pDC;
  FontItemScope font(dc, TitleFont);
  // DrawText is steered by these members, so they are saved here and put back at the end. The loop
  // leaves by break, not return, so that the restoring code still runs.
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  const RECT band = GetTitleBandRect();
  const int y = (m_nPlotTop + m_rcFrame.top) / 2 + 1;
  int x = m_nPlotLeft + 1;
  const COLORREF previousColour = dc->GetTextColor();
  for (const LegendItem* item : items) {
    dc->SetTextColor(item->colour);
    CSize name = dc->GetTextExtent(item->name, item->name.GetLength());
    if (x + name.cx + 20 > band.right) break;
    if (item->flags & 0x2) {
      RECT back{x + m_rcFrame.left, m_rcFrame.top, x + m_rcFrame.left + name.cx + 4, m_rcFrame.top + name.cy};
      // For a variadic list the highlight covers the full title band; otherwise it is as high as
      // the name, measured from the frame's top.
      if (fromList) back.top = band.top, back.bottom = band.bottom;
      dc->FillSolidRect(&back, HighlightColour());
    }
    DrawText(x, y, 0, item->name, 0);
    x += name.cx + 4;
    // A value of zero counts as no value: the name stands alone.
    if (item->value == 0) continue;
    CString text = FormatValue(item->decimals, item->value);
    if (item->flags & 0x1) x += DrawValueArrow(item->colour, text, x, y);
    CSize value = dc->GetTextExtent(text, text.GetLength());
    if (!fromList && x + value.cx + 20 > band.right) break;
    DrawText(x, y, 0, text, 0);
    x += value.cx + 4;
  }
  dc->SetTextColor(previousColour);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  return x;
}

// Links each price point to its text by a leader line. Text and line take the inverse of the
// background colour, so they contrast with it; in highlight mode the text uses the system's
// highlight colours instead.
void CGraphics::DrawPriceLabels(int x, int top, int bottom, const PriceMark* lowest, const PriceMark* highest) {
  if (!m_pDC) return;
  CQVBaseDC* dc = m_pDC;
  FontItemScope font(dc, InnerTextFont);
  const bool highlight = (GetPublicData()->chartFlags & 0x1) != 0;
  const COLORREF back = m_pBackColor ? m_pBackColor->colour : RGB(255, 255, 255);
  const COLORREF inverse = RGB(255 - GetRValue(back), 255 - GetGValue(back), 255 - GetBValue(back));
  const COLORREF previousColour = dc->SetTextColor(highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : inverse);
  CPen pen(m_pBackColor && m_pBackColor->penStyle >= 0 ? m_pBackColor->penStyle : PS_SOLID,
           m_pBackColor ? m_pBackColor->penWidth : 1, inverse);
  CPen* previousPen = dc->SelectObject(&pen);
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  int labelX = x;
  const PriceMark* marks[2] = {lowest, highest};
  // Must stay in the same order as marks: the lowest price belongs to the bottom row, the highest
  // to the top row.
  const int rows[2] = {bottom, top};
  for (int k = 0; k < 2; ++k) {
    if (!marks[k]) continue;
    // A unit of 0 means no scaling and would otherwise be a divisor.
    double price = m_nVertUnit != 0 ? marks[k]->price / m_nVertUnit : marks[k]->price;
    CString text = FormatValue(m_nVertDecimals, price);
    CSize size = dc->GetTextExtent(text, text.GetLength());
    int row = rows[k];
    // Pulls the label inside the plot. With the plot top at 20 and text 12 high, row 25 is less
    // than 32 and becomes 26. The leader still starts at the true row.
    if (row < m_nPlotTop + size.cy) row = m_nPlotTop + size.cy / 2;
    if (row > m_nPlotBottom - size.cy) row = m_nPlotBottom - size.cy / 2;
    if (labelX > m_nPlotRight - size.cx) labelX = m_nPlotRight - size.cx - 5;
    dc->MoveTo(x, rows[k]);
    dc->LineTo(labelX + 5, row);
    PlotMarker plus;
    plus.x = x;
    plus.y = rows[k];
    plus.shape = MarkerShape::Plus;
    plus.size = 2;
    DrawMarker(plus);
    // Near the right edge the text moves to the left of the leader's end. With the edge at 600,
    // text 40 wide and labelX at 580, labelX becomes 555 and the leader ends at 560; labelX then
    // drops to 515, so the text fills 520 to 560.
    if (labelX == m_nPlotRight - size.cx - 5) labelX -= size.cx;
    if (highlight) {
      RECT box{labelX + 5, row - size.cy / 2, labelX + 5 + size.cx, row - size.cy / 2 + size.cy};
      dc->FillSolidRect(&box, GetSysColor(COLOR_HIGHLIGHT));
    }
    DrawText(labelX + 5, row, 0, text, 0);
  }
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  dc->SelectObject(previousPen);
  dc->SetTextColor(previousColour);
}

// ---- formula drawings, indicator lines and point icons

namespace {

constexpr int RiseItem = 9, FallItem = 10, FlatItem = 11;
constexpr int UpLineItem = 41, DownLineItem = 42, UpFillItem = 43, DownFillItem = 44;
constexpr COLORREF TradeArrowColour = RGB(219, 219, 0);
// Marks a missing value. A double holds this number exactly, so comparing with == is reliable.
constexpr double NoValueDouble = 2147483647.0;

COLORREF ItemColour(int id, COLORREF fallback = 0) {
  ColorProperty* item = GetPublicData()->GetColorItem(id);
  return item ? item->colour : fallback;
}

int ItemPenStyle(int id) {
  ColorProperty* item = GetPublicData()->GetColorItem(id);
  return item && item->penStyle >= 0 ? item->penStyle : PS_SOLID;
}

// Widths of 0 or less fall back to 1, whereas ItemPenStyle accepts 0, because PS_SOLID is itself
// 0.
int ItemPenWidth(int id) {
  ColorProperty* item = GetPublicData()->GetColorItem(id);
  return item && item->penWidth > 0 ? item->penWidth : 1;
}

// Where the line through a and b meets the left (toLeft) or right edge of
// the plot, moved back along it to the top or bottom when it leaves there
// first.
POINT ExtendToEdge(POINT a, POINT b, bool toLeft, const RECT& plot) {
  // A vertical line has no slope to divide by; it runs towards b's side and toLeft has no effect.
  if (a.x == b.x) return POINT{a.x, b.y < a.y ? plot.top : plot.bottom};
  const double slope = static_cast<double>(b.y - a.y) / (b.x - a.x);
  int x = toLeft ? plot.left : plot.right;
  double y = a.y + slope * (x - a.x);
  // With a = (100, 100), b = (200, 150) and a plot reaching to x = 500 and y = 200, the slope is
  // 0.5 and the right edge would be met at row 300. That is below the plot, so the end moves back
  // to (300, 200). A horizontal line keeps the edge column, as it cannot be solved for x.
  if (y < plot.top || y > plot.bottom) {
    const double edge = y < plot.top ? plot.top : plot.bottom;
    if (slope != 0) x = static_cast<int>(a.x + (edge - a.y) / slope);
    y = edge;
  }
  return POINT{x, static_cast<int>(y)};
}

}  // namespace

// Turns a value into a screen row, counted up from the plot's bottom. With the bottom at 300, a
// data minimum of 10, 0.5 per pixel and ValueToY giving 60, the offset is 100 pixels and the row
// 200. When the scale is 0, ValueToY's result is used directly as the offset, which avoids the
// division.
int CGraphics::RowOf(double value) const {
  const int y = ValueToY(value);
  if (m_dYPerPixel == 0) return m_nPlotBottom - y;
  return static_cast<int>(m_nPlotBottom - (y - m_dDataYMin) / m_dYPerPixel);
}

// Draws one formula record, chosen by its type, from two points already in screen coordinates. The
// result is -1 except for type 1, which passes on DrawFormulaIcon's negative codes; its 0 also
// becomes -1.
int CGraphics::DrawFormulaItem(const FormulaDrawRecord& record, const FormulaDrawPoints& points) {
  CQVBaseDC* dc = m_pDC;
  if (!dc) return -1;
  const POINT p1 = points.first, p2 = points.second;
  const RECT plot = GetPlotRect();
  auto endMarks = [&](POINT a, POINT b) {
    Line(dc, a.x, a.y, b.x, b.y);
    for (POINT end : {a, b}) {
      PlotMarker mark;
      mark.x = end.x;
      mark.y = end.y;
      mark.shape = MarkerShape::FilledSquare;
      mark.size = 2;
      DrawMarker(mark);
    }
  };
  switch (record.type) {
    case 1: {
      int answer = DrawFormulaIcon(record.options[0], points.count, p1, p2);
      return answer < 0 ? answer : -1;
    }
    case 2: {
      POINT a = p1, b = p2;
      const int extend = record.options[2];
      // Bit 1 extends the start away from p2, bit 2 extends the end beyond p2. With p1 left of p2
      // these go to the left and right edges. Both are computed from the original points, so one
      // does not affect the other.
      if (extend & 1) a = ExtendToEdge(p1, p2, p2.x >= p1.x, plot);
      if (extend & 2) b = ExtendToEdge(p1, p2, p2.x < p1.x, plot);
      endMarks(a, b);
      break;
    }
    case 3: {
      FontItemScope font(dc, InnerTextFont);
      const COLORREF back = m_pBackColor ? m_pBackColor->colour : RGB(255, 255, 255);
      const bool highlight = (GetPublicData()->chartFlags & 0x1) != 0;
      // The XOR flips each colour channel, which gives the same inverse as DrawPriceLabels
      // computes.
      const COLORREF previous = dc->SetTextColor(highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : (back ^ 0xFFFFFF));
      CSize size = dc->GetTextExtent(record.text, record.text.GetLength());
      int row = p2.y;
      if (row < m_nPlotTop + size.cy) row = m_nPlotTop + size.cy / 2;
      if (row > m_nPlotBottom - size.cy) row = m_nPlotBottom - size.cy / 2;
      int x = p2.x;
      // Text that would cross the right edge moves left by two text widths: with the edge at 600
      // and a width of 40, x becomes 515 and the text covers 520 to 560. The square stays on the
      // point itself.
      if (x > m_nPlotRight - size.cx) x = m_nPlotRight - size.cx - 5 - size.cx;
      PlotMarker mark;
      mark.x = p2.x;
      mark.y = p2.y;
      mark.shape = MarkerShape::FilledSquare;
      mark.size = 2;
      DrawMarker(mark);
      const int h = m_nTextHAlign, v = m_nTextVAlign;
      m_nTextHAlign = 0;
      m_nTextVAlign = 4;
      DrawText(x + 5, row, 0, record.text, 0);
      m_nTextHAlign = h;
      m_nTextVAlign = v;
      dc->SetTextColor(previous);
      break;
    }
    case 4:
      // A path is spread over several records: a nonzero option starts it, and later ones continue
      // from the DC's current position, so drawing in between must not move that position.
      if (record.options[0] != 0) dc->MoveTo(p1.x, p1.y);
      else dc->LineTo(p1.x, p1.y);
      break;
    case 5: {
      // 255 asks for half the bar width: a bar 9 wide gives w = 4, from p1.x - 4 to p1.x + 4.
      const int w = record.options[0] == 255 ? points.barWidth / 2 : record.options[0];
      if (record.options[1] != 0) Outline(dc, p1.x - w, p1.y, p1.x + w, p2.y);
      else dc->Rectangle(p1.x - w, std::min(p1.y, p2.y), p1.x + w + 1, std::max(p1.y, p2.y) + 1);
      break;
    }
    case 6: {
      const int item = record.options[0] == 1 ? RiseItem : FlatItem;
      CPen pen(ItemPenStyle(item), ItemPenWidth(item), ItemColour(item));
      CPen* previous = dc->SelectObject(&pen);
      Line(dc, p1.x, p1.y, p2.x, p2.y);
      DrawCircle(p1.x, p1.y, std::max(1, points.barWidth / 2));
      dc->SelectObject(previous);
      break;
    }
    case 7: {
      CPen wide(PS_SOLID, 2, TradeArrowColour), thin(PS_SOLID, 0, TradeArrowColour);
      // The wide pen is used for the line and exchanged for the thin one before the triangle.
      // previous stays null when no pen was selected, and the restore at the end relies on that.
      CPen* previous = record.options[0] == 1 ? dc->SelectObject(&wide) : nullptr;
      PlotMarker triangle;
      triangle.shape = MarkerShape::FilledTriangle;
      triangle.size = 4;
      if (record.options[2] == 1) {
        // The letter and the start of the line stand one and a half bar widths left of the point,
        // 13 pixels for a bar width of 9.
        const int x = p1.x - points.barWidth * 3 / 2;
        COLORREF old = dc->SetTextColor(ItemColour(RiseItem));
        DrawText(x, p1.y, 0, "B", 0);
        dc->SetTextColor(old);
        Line(dc, x, p1.y, p2.x, p2.y);
        if (record.options[0] == 1) dc->SelectObject(&thin);
        triangle.x = p2.x;
        triangle.y = p2.y - 4;
        DrawMarker(triangle);
      } else if (record.options[2] == 2) {
        COLORREF old = dc->SetTextColor(ItemColour(FallItem));
        DrawText(p1.x, p1.y, 0, "S", 0);
        dc->SetTextColor(old);
        if (record.options[0] == 1) dc->SelectObject(&thin);
        triangle.x = p1.x;
        triangle.y = p1.y - 4;
        DrawMarker(triangle);
      } else {
        Line(dc, p1.x, p1.y, p2.x, p2.y);
      }
      if (previous) dc->SelectObject(previous);
      break;
    }
    case 8: {
      // The value is the slope in rows per pixel.
      auto toEdge = [&](bool right) {
        const int x = right ? plot.right : plot.left;
        // First projects the line to the plot's side edge, then lets ExtendToEdge pull the end
        // back if it leaves through the top or bottom.
        POINT end{x, static_cast<int>(p1.y + record.value * (x - p1.x))};
        return ExtendToEdge(p1, POINT{end.x, end.y}, !right, plot);
      };
      const bool forward = p2.x >= p1.x;
      // Option 1 draws from p1 away from p2, option 2 across the whole plot, and other values from
      // p1 towards p2's side.
      if (record.options[2] == 1) endMarks(p1, toEdge(!forward));
      else if (record.options[2] == 2) endMarks(toEdge(false), toEdge(true));
      else endMarks(p1, toEdge(forward));
      break;
    }
    case 10: {
      POINT end = p2;
      if (!points.countFlag) end.y = static_cast<int>(p1.y + record.value * (p2.x - p1.x));
      // Walks the end back column by column until it lies in the plot or reaches p1.x. From (100,
      // 100) with slope 2 to x = 200, the end row is 300; with the bottom at 250 the walk stops at
      // x = 175.
      while (end.x > p1.x && (end.x > plot.right || end.y < plot.top || end.y > plot.bottom)) {
        --end.x;
        if (!points.countFlag) end.y = static_cast<int>(p1.y + record.value * (end.x - p1.x));
      }
      Line(dc, p1.x, p1.y, end.x, end.y);
      break;
    }
    case 11: {
      // The record supplies high, open and low in that order and the close comes from points.
      // Shorter records are dropped before a pen is selected.
      if (record.values.size() < 3) break;
      const bool up = points.close >= record.values[0];
      CPen pen(ItemPenStyle(up ? UpLineItem : DownLineItem), ItemPenWidth(up ? UpLineItem : DownLineItem),
               ItemColour(up ? UpLineItem : DownLineItem));
      CBrush brush(ItemColour(up ? UpFillItem : DownFillItem));
      CPen* previousPen = dc->SelectObject(&pen);
      CBrush* previousBrush = dc->SelectObject(&brush);
      const int high = RowOf(record.values[0]), low = RowOf(record.values[2]);
      const int open = RowOf(record.values[1]), close = RowOf(points.close);
      // The half width is at least 1, so the body stays visible when bars are very narrow.
      const int w = std::max(1, points.barWidth / 2);
      Line(dc, p1.x, high, p1.x, low);
      dc->Rectangle(p1.x - w, std::min(open, close), p1.x + w + 1, std::max(open, close) + 1);
      dc->SelectObject(previousBrush);
      dc->SelectObject(previousPen);
      break;
    }
    default:
      break;
  }
  return -1;
}

// Looks at the last record alone. Returns 0 if its kind is neither 9 nor 10, and 1 otherwise, also
// when there was nothing to draw.
int CGraphics::DrawIndicatorLine(const ColorProperty* colour, int x, const IndicatorValues& values,
                                 const std::vector<IndicatorDrawRecord>* records) {
  if (records && !records->empty() && records->back().kind != 9 && records->back().kind != 10) return 0;
  if (values.count < 0 || !records || records->empty()) return 1;
  if (!values.values) return 1;
  const int last = values.first + values.count - 1;
  // The line is anchored at the newest value. A count of 0 puts last before first, which is
  // treated like a missing value, so the array is not read.
  const double current = last >= values.first ? values.values[last] : NoValueDouble;
  if (current == NoValueDouble) return 1;
  CQVBaseDC* dc = m_pDC;
  if (!dc) return 1;
  const IndicatorDrawRecord& record = records->back();
  CPen pen(colour && colour->penStyle >= 0 ? colour->penStyle : PS_SOLID,
           colour && colour->penWidth > 0 ? colour->penWidth : 1, colour ? colour->colour : 0);
  CBrush brush(colour ? colour->colour : 0);
  CPen* previousPen = dc->SelectObject(&pen);
  CBrush* previousBrush = dc->SelectObject(&brush);
  if (record.kind == 10) {
    const int row = RowOf(current);
    int endX = m_nPlotRight;
    // Row on the sloped line at a given column. The right end is moved back until this row lies
    // within the plot or the end reaches x.
    auto endRow = [&](int at) { return static_cast<int>(row + record.number * (at - x)); };
    while (endX > x && (endRow(endX) > m_nPlotBottom || endRow(endX) < m_nPlotTop)) --endX;
    Line(dc, x, row, endX, endRow(endX));
  } else if (record.number != 0) {
    // Entry i occupies pixel row i from the plot's top, so entries beyond the plot's height are
    // cut off.
    const int rows = std::min(static_cast<int>(record.entries.size()), m_nPlotBottom - m_nPlotTop);
    for (int i = 0; i < rows; ++i) {
      // An entry equal to record.number reaches a third of the plot's width: on a plot 600 wide,
      // 50 against 100 gives 100 pixels. The test for a nonzero number guards this division.
      const int length = static_cast<int>((m_nPlotRight - m_nPlotLeft) / 3.0 * record.entries[i] / record.number);
      const int y = m_nPlotTop + i;
      if (record.side) Line(dc, m_nPlotRight, y, m_nPlotRight - length, y);
      else Line(dc, m_nPlotLeft, y, m_nPlotLeft + length, y);
    }
  }
  dc->SelectObject(previousBrush);
  dc->SelectObject(previousPen);
  return 1;
}

void CGraphics::DrawPointIcons(const PointMarkRecord* records, int count, const ColorProperty* pen) {
  CQVBaseDC* dc = m_pDC;
  if (!dc || !records || count <= 0) return;
  CPen itemPen(pen && pen->penStyle >= 0 ? pen->penStyle : PS_SOLID, pen && pen->penWidth > 0 ? pen->penWidth : 1,
               pen ? pen->colour : 0);
  CPen* previous = dc->SelectObject(&itemPen);
  // A range of zero becomes 1, since both ranges are divisors below.
  auto span = [](double range) { return range < 5e-05 && range > -5e-06 ? 1.0 : range; };
  const double vertical = span(m_dVertMax - m_dVertMin), horizontal = span(m_dHorzMax - m_dHorzMin);
  const int width = m_nPlotRight - m_nPlotLeft, height = m_nPlotBottom - m_nPlotTop;
  for (int i = 0; i < count; ++i) {
    const PointMarkRecord& mark = records[i];
    if (mark.x == NoValueDouble || mark.y == NoValueDouble) continue;
    // The 16 pixels taken off, with 8 added back, leave room for half an icon at both ends. With a
    // height of 216 and the bottom at 300, a mark halfway up gets row 300 - 100 - 8 = 192.
    int row = m_nPlotBottom - static_cast<int>((height - 16) * (mark.y - m_dVertMin) / vertical) - 8;
    row = std::max(row, m_nPlotTop);
    int column = static_cast<int>((width - 16) * (mark.x - m_dHorzMin) / horizontal) + m_nPlotLeft + 8;
    column = std::max(column, m_nPlotLeft);
    // Subtracting 8 turns the centre into the icon's top left corner.
    DrawIcon(dc, mark.Icon(), std::min(column, m_nPlotRight) - 8, std::min(row, m_nPlotBottom) - 8, false);
  }
  dc->SelectObject(previous);
}

// ---- the figure title

namespace {

constexpr double NoTitleValue = 2147483647.0;
constexpr int FrameLineItem = 21;  // "图形边框线"

// "%f" without trailing zeros (and without a trailing point).
CString ParameterText(double value) {
  CString text;
  text.Format("%f", value);
  // Zeros go first, then the bare point: "5.000000" becomes "5" and "2.500000" becomes "2.5". The
  // test for a point protects the zeros of whole numbers such as "100".
  if (text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

}  // namespace

// Writes the icon, name, parameters and then each shown line with its value, moving x along.
// Returns the end column, or 0 if there is nothing to write. Figures must be drawn in list order,
// because a title starts where the nearest earlier one ended.
int CGraphics::DrawTitle(const FigureTitle& title) {
  CQVBaseDC* dc = m_pDC;
  // Cleared before the early return, so that a figure without a title is passed over by those
  // after it.
  m_nTitleEnd = 0;
  if (!dc || (title.lines.empty() && title.name.IsEmpty())) return 0;
  FontItemScope font(dc, TitleFont);
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  const RECT band = GetTitleBandRect();
  const int y = (m_nPlotTop + m_rcFrame.top) / 2;
  int x = m_nPlotLeft + 1 + title.offset;
  // The title goes on after the visible figure before this one.
  bool previous = false;
  if (m_pFigures) {
    auto self = std::find(m_pFigures->begin(), m_pFigures->end(), m_pOwner);
    for (auto at = self; at != m_pFigures->begin();) {
      --at;
      CGraphics* plot = *at ? (*at)->GetPlot() : nullptr;
      if (plot && plot->m_nTitleEnd > 0) {
        // With the plot's left at 50, no offset and an earlier end at 180, x goes from 51 to 181.
        x += plot->m_nTitleEnd - m_nPlotLeft;
        previous = true;
        break;
      }
    }
  }
  const int start = x;
  const COLORREF previousColour = dc->SetTextColor(title.colour);
  // The icon separates this title from the one before it, so the first title gets none. It goes
  // before the name or, if the name is hidden, before the parameters.
  bool iconDue = previous && HasImages();
  const int icon = (title.figureStyle & 0x40000) ? 6
                   : (title.bits & 0x2)          ? 22
                   : (title.bits & 0x4)          ? 24
                   : (title.bits & 0x8)          ? 21
                                                 : 12;
  // Captures x by reference and so measures from the current position, with room as spare pixels
  // to the right.
  auto fits = [&](const CString& text, int room) {
    return x + dc->GetTextExtent(text, text.GetLength()).cx + room <= band.right;
  };
  auto width = [&](const CString& text) { return static_cast<int>(dc->GetTextExtent(text, text.GetLength()).cx); };
  bool ended = false;
  if (!(title.style & 256)) {
    if (iconDue) {
      DrawIcon(dc, icon, x, m_rcFrame.top, title.selected);
      x += 16;
      iconDue = false;
    }
    const CString& name = (title.style & 2048) ? title.secondName : title.name;
    if (fits(name, 10)) DrawText(x, y, 0, name, 0);
    // x advances even if the name was not written. Later texts then fail the fit test too, so the
    // title is cut off there instead of showing gaps.
    x += width(name);
  }
  if (!(title.style & 512)) {
    if (iconDue) {
      DrawIcon(dc, icon, x, m_rcFrame.top, false);
      x += 16;
      iconDue = false;
    }
    if (fits(title.params, 10)) DrawText(x, y, 0, title.params, 0);
    x += width(title.params) + 4;
  }
  bool firstLine = true;
  for (const TitleLine& line : title.lines) {
    if (ended) break;
    if (!(line.style & 0x200000) || (line.style & 0x20000)) continue;
    if (!firstLine) x += 8;
    firstLine = false;
    dc->SetTextColor(line.colour);
    CString name = line.name;
    for (const auto& param : title.shownParams) {
      // Replaces a parameter name at the end of the line's name by its value: "MAN" with N = 5
      // becomes "MA5". The first match wins. The length test is needed because an empty name would
      // match every line.
      const int length = param.first.GetLength();
      if (length > 0 && name.GetLength() >= length && name.Right(length) == param.first) {
        name = name.Left(name.GetLength() - length) + ParameterText(param.second);
        break;
      }
    }
    name += ":";
    if (!fits(name, 10)) {
      ended = true;
      break;
    }
    DrawText(x, y, 0, name, 0);
    x += width(name);
    const int index = title.shownIndex;
    // The bounds are checked before the read. A line without a value here keeps its name and
    // colon, and the next line follows.
    if (!line.values || index < 0 || index >= line.count || line.values[index] == NoTitleValue) continue;
    const CString text = FormatValue(title.decimals, line.values[index]);
    if (title.triangles) {
      // 12 is the advance that DrawValueArrow returns.
      if (x + 12 > band.right) {
        ended = true;
        break;
      }
      x += DrawValueArrow(line.colour, text, x, y);
    }
    if (!fits(text, 16)) {
      ended = true;
      break;
    }
    DrawText(x, y, 0, text, 0);
    x += width(text);
  }
  if ((title.bits & 0x800) && HasImages()) {
    ColorProperty* frame = GetPublicData()->GetColorItem(FrameLineItem);
    CPen pen(PS_SOLID, 1, frame ? frame->colour : 0);
    CPen* old = dc->SelectObject(&pen);
    // The flag selects which strip between plot and frame is outlined, the right one or the left
    // one.
    if (GetPublicData()->chartFlags & 0x100000)
      Outline(dc, m_nPlotRight + 1, m_rcFrame.top, m_rcFrame.right + 2, m_nPlotBottom);
    else Outline(dc, m_nPlotLeft - 1, m_rcFrame.top, m_rcFrame.left + 1, m_nPlotBottom);
    dc->SelectObject(old);
  }
  // Registers the written stretch for the owner. start was taken after the earlier title's end, so
  // the two areas do not overlap.
  if (!title.lines.empty() && title.figureKind != 0x20000)
    SetTitleArea(RECT{start, band.top, x, band.bottom}, m_pOwner, 1);
  dc->SetTextColor(previousColour);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  // Read by the DrawTitle of later figures to find their starting column.
  m_nTitleEnd = x;
  return x;
}
