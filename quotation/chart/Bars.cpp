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

bool HasImages() { return GetPublicData()->GetImageList().m_hImageList != nullptr; }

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

void Outline(CQVBaseDC* dc, int left, int top, int right, int bottom) {
  POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  dc->Polyline(corners, 5);
}

}  // namespace

void CGraphics::DrawKLineBar(const KLineBarRecord& bar) {
  CQVBaseDC* dc = m_pDC;
  if (!dc || !bar.day) return;
  CPen* previousPen = dc->SelectObject(bar.up ? bar.upPen : bar.downPen);
  CBrush* previousBrush = dc->SelectObject(bar.up ? bar.upBrush : bar.downBrush);
  const int x = bar.x;
  RECT body = bar.body;

  // One bar in its style with the given pen and brush.
  auto drawStyled = [&](CPen* pen, CBrush* brush) {
    dc->SelectObject(pen);
    dc->SelectObject(brush);
    switch (bar.barStyle) {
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
        int openRow = bar.up ? body.bottom : body.top, closeRow = bar.up ? body.top : body.bottom;
        Line(dc, body.left, openRow, x, openRow);
        Line(dc, x, closeRow, body.right, closeRow);
        break;
      }
      case BarStyle::Tower: {
        BarPassState local;
        BarPassState& pass = bar.pass ? *bar.pass : local;
        int closeRow = bar.up ? body.top : body.bottom;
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
          if (pass.previousTop > closeRow) pass.previousTop = closeRow;
        } else {
          if (!bar.up) {
            dc->SelectObject(bar.downPen);
            Outline(dc, body.left, body.top, body.right, body.bottom);
            pass.previousTop = body.top;
            pass.previousBottom = body.bottom;
            break;
          }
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
        Line(dc, x, bar.top, x, bar.bottom);
        RECT inner{body.left + 1, body.top + 1, body.right, body.bottom};
        if (brush && inner.right > inner.left && inner.bottom > inner.top) dc->FillRect(&inner, brush);
        Outline(dc, body.left, body.top, body.right, body.bottom);
        break;
      }
    }
  };

  bool coloured = false, colouredThis = false;
  if (bar.figures && bar.figures->size() >= 2) {
    for (const BarIndicator* object : *bar.figures) {
      if (!object || (object->state & 0x1) || object->declines) continue;
      if (object->kind & 0x8) coloured = true;
      for (const BarSignalLine& line : object->lines) {
        if (!line.values || !(line.style & 0x200000) || bar.index < 0 || bar.index >= line.count) continue;
        double value = line.values[bar.index];
        if (value == 0 || value == static_cast<double>(NoSeriesValue)) continue;
        if (object->kind & 0x2) {
          DrawIcon(dc, 22, x - 1, bar.bottom + 1, (object->state & 0x20000000) != 0);
        } else if (object->kind & 0x4) {
          FontProperty* font = GetPublicData()->FindFontProperty(InnerTextFont);
          CFont* previousFont = font && font->font ? dc->SelectObject(font->font) : nullptr;
          COLORREF previousColour = dc->SetTextColor(line.colour);
          bool boxed = (object->state & 0x80000000) != 0;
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
          CPen pen(line.penStyle < 0 ? PS_SOLID : line.penStyle, line.penWidth, line.colour);
          CBrush fill(line.colour);
          drawStyled(&pen, bar.up ? bar.upBrush : &fill);
          dc->SelectObject(previousPen);
          dc->SelectObject(previousBrush);
          colouredThis = true;
        }
      }
    }
  }
  if (!coloured) drawStyled(bar.up ? bar.upPen : bar.downPen, bar.up ? bar.upBrush : bar.downBrush);
  else if (!colouredThis) drawStyled(bar.downPen, bar.up ? bar.upBrush : bar.downBrush);

  if (!(bar.style & 0x80000000) && HasImages()) {
    const uint32_t flags = static_cast<uint32_t>(bar.day->reserved);
    const int bottom = m_nPlotBottom;
    if (flags & 0x1) DrawIcon(dc, 56, x - 8, m_nPlotTop + 1, false);
    if (flags & 0x100) DrawIcon(dc, 22, x - 4, bottom - 17, false);
    if (flags & 0x400) DrawIcon(dc, 42, x - 8, bottom - 33, false);
    if (flags & 0x80) {
      uint64_t options = GetPublicData()->chartFlags;
      if (options & 0x80000) DrawIcon(dc, 97, x + 3, bottom - 16, false);
      if (options & 0x40000) DrawIcon(dc, 98, x - 18, bottom - 16, false);
      DrawIcon(dc, 11, x - 8, bottom - 17, false);
    }
  }
  dc->SelectObject(previousPen);
  dc->SelectObject(previousBrush);
}

int CGraphics::DrawFormulaIcon(int option, int count, POINT first, POINT second) {
  if (!HasImages()) return -3;
  if (count < 1) return 0;
  if (first.y < m_nPlotTop + 16) return -30;
  if (first.y > m_nPlotBottom - 16) return -31;
  if (first.x < m_nPlotLeft + 16) return -32;
  if (first.x > m_nPlotRight - 16) return -33;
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

int CGraphics::DrawLegendTitle(const std::vector<LegendItem>& items) {
  if (!m_pDC) return 0;
  CQVBaseDC* dc = m_pDC;
  FontItemScope font(dc, TitleFont);
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  const RECT band = GetTitleBandRect();
  const int y = (m_nPlotTop + m_rcFrame.top) / 2 + 1;
  int x = m_nPlotLeft + 1;
  const COLORREF previousColour = dc->GetTextColor();
  for (const LegendItem& item : items) {
    dc->SetTextColor(item.colour);
    CSize name = dc->GetTextExtent(item.name, item.name.GetLength());
    if (x + name.cx + 20 > band.right) break;
    if (item.flags & 0x2) {
      RECT back{x + m_rcFrame.left, m_rcFrame.top, x + m_rcFrame.left + name.cx + 4, m_rcFrame.top + name.cy};
      dc->FillSolidRect(&back, HighlightColour());
    }
    DrawText(x, y, 0, item.name, 0);
    x += name.cx + 4;
    if (item.value == 0) continue;
    CString text = FormatValue(item.decimals, item.value);
    if (item.flags & 0x1) {
      CBrush brush(item.colour);
      CBrush* previous = dc->SelectObject(&brush);
      PlotMarker marker;
      marker.x = x + 4;
      marker.y = y;
      marker.size = 6;
      marker.shape = text.GetLength() && text[0] == '-' ? MarkerShape::FilledDownTriangle : MarkerShape::FilledTriangle;
      DrawMarker(marker);
      dc->SelectObject(previous);
      x += 12;
    }
    CSize value = dc->GetTextExtent(text, text.GetLength());
    if (x + value.cx + 20 > band.right) break;
    DrawText(x, y, 0, text, 0);
    x += value.cx + 4;
  }
  dc->SetTextColor(previousColour);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  return x;
}

int CGraphics::DrawLegendTitleList(const LegendItem* first, ...) {
  if (!m_pDC) return 0;
  CQVBaseDC* dc = m_pDC;
  FontItemScope font(dc, TitleFont);
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  const RECT band = GetTitleBandRect();
  const int y = (m_nPlotTop + m_rcFrame.top) / 2 + 1;
  int x = m_nPlotLeft + 1;
  const COLORREF previousColour = dc->GetTextColor();
  va_list args;
  va_start(args, first);
  for (const LegendItem* item = first; item; item = va_arg(args, const LegendItem*)) {
    dc->SetTextColor(item->colour);
    CSize name = dc->GetTextExtent(item->name, item->name.GetLength());
    if (x + name.cx + 20 > band.right) break;
    if (item->flags & 0x2) {
      RECT back{x + m_rcFrame.left, band.top, x + m_rcFrame.left + name.cx + 4, band.bottom};
      dc->FillSolidRect(&back, HighlightColour());
    }
    DrawText(x, y, 0, item->name, 0);
    x += name.cx + 4;
    if (item->value == 0) continue;
    CString text = FormatValue(item->decimals, item->value);
    if (item->flags & 0x1) {
      CBrush brush(item->colour);
      CBrush* previous = dc->SelectObject(&brush);
      PlotMarker marker;
      marker.x = x + 4;
      marker.y = y;
      marker.size = 6;
      marker.shape = text.GetLength() && text[0] == '-' ? MarkerShape::FilledDownTriangle : MarkerShape::FilledTriangle;
      DrawMarker(marker);
      dc->SelectObject(previous);
      x += 12;
    }
    CSize value = dc->GetTextExtent(text, text.GetLength());
    DrawText(x, y, 0, text, 0);
    x += value.cx + 4;
  }
  va_end(args);
  dc->SetTextColor(previousColour);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  return x;
}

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
  const int rows[2] = {bottom, top};
  for (int k = 0; k < 2; ++k) {
    if (!marks[k]) continue;
    double price = m_nVertUnit != 0 ? marks[k]->price / m_nVertUnit : marks[k]->price;
    CString text = FormatValue(m_nVertDecimals, price);
    CSize size = dc->GetTextExtent(text, text.GetLength());
    int row = rows[k];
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
