// The grid, axis lines, ticks and value texts of the plot.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"

namespace {
constexpr int RiseItem = 9, FallItem = 10, FlatItem = 11, MiddleLineItem = 31, TopLineItem = 40, BackgroundItem = 4;
constexpr int FrameItem = 21, TickItem = 22, AxisTextItem = 24;
constexpr int HorzFont = 2010, VertFont = 2011, ZoomFont = 2012;
constexpr uint32_t HorzGridDotted = 0x2, VertGrid = 0x8, HorzGridSolid = 0x10;
constexpr int DotStep = 3;

COLORREF ItemColour(int id) {
  ColorProperty* item = GetPublicData()->GetColorItem(id);
  return item ? item->colour : 0;
}

CFont* Font(int id) {
  FontProperty* item = GetPublicData()->GetFontItem(id);
  return item ? item->font : nullptr;
}

bool DisplayOption(uint32_t bit) { return (GetPublicData()->chartFlags & bit) != 0; }

COLORREF ColourOf(SignColour colour) {
  switch (colour) {
    case SignColour::Fall:
      return ItemColour(FallItem);
    case SignColour::Rise:
      return ItemColour(RiseItem);
    default:
      return ItemColour(FlatItem);
  }
}

// The pen of an item (a plain colour draws solid, one pixel).
class ItemPen {
 public:
  ItemPen(CDC* dc, const ColorProperty* item)
      : dc_(dc),
        pen_(item && item->penStyle >= 0 ? item->penStyle : PS_SOLID, item ? item->penWidth : 1,
             item ? item->colour : 0) {
    previous_ = dc_->SelectObject(&pen_);
  }
  ~ItemPen() { dc_->SelectObject(previous_); }

 private:
  CDC* dc_;
  CPen pen_;
  CPen* previous_;
};

// Selects a font for one scope.
class FontScope {
 public:
  FontScope(CDC* dc, CFont* font) : dc_(dc), previous_(font ? dc->SelectObject(font) : nullptr) {}
  ~FontScope() {
    if (previous_) dc_->SelectObject(previous_);
  }

 private:
  CDC* dc_;
  CFont* previous_;
};

int Trunc(double value) {
  if (!isfinite(value) || value > (1 << 30) || value < -(1 << 30)) return 0;
  return static_cast<int>(value);
}
}  // namespace

CString GetUnitText(int divisor) {
  switch (divisor) {
    case 10:
      return "x10";
    case 100:
      return "x百";
    case 1000:
      return "x千";
    case 10000:
      return "x万";
    case 100000:
      return "x10万";
    case 1000000:
      return "x百万";
    case 10000000:
      return "x仟万";
    case 100000000:
      return "x亿";
    case 1000000000:
      return "x10亿";
    default:
      return "越界";
  }
}

CString FormatValue(int decimals, double value) {
  CString format, text;
  format.Format("%%.%df", decimals < 0 ? 0 : decimals);
  text.Format(format, value);
  if (text.Right(1) == ".") text = text.Left(text.GetLength() - 1);
  return text;
}

double ExponentFor(int width, int count, int room) {
  if (count <= 0) return 0;
  int overflow = width - room;
  int average = width / count;
  if (average <= 0 || overflow < 1) return 0;
  int power = (overflow + average - 1) / average;
  return pow(10.0, power);
}

CString PercentText(double value, double reference, SignColour& colour) {
  colour = value < reference ? SignColour::Fall : value > reference ? SignColour::Rise : SignColour::Flat;
  double percent = reference == 0 ? 0 : fabs(value - reference) / reference * 100;
  CString text;
  text.Format("%.2f%%", percent);
  return text;
}

void CGraphics::DrawMiddleLine(int x1, int y1, int x2, int y2, int width, int style) {
  if (!m_pDC) return;
  CPen pen(style, width, ItemColour(MiddleLineItem));
  CPen* previous = m_pDC->SelectObject(&pen);
  m_pDC->MoveTo(x1, y1);
  m_pDC->LineTo(x2, y2);
  m_pDC->SelectObject(previous);
}

namespace {
// The width and pen style of the middle lines' item.
std::pair<int, int> MiddleLinePen() {
  const ColorProperty* middle = GetPublicData()->GetColorItem(MiddleLineItem);
  return {middle ? middle->penWidth : 1, middle && middle->penStyle >= 0 ? middle->penStyle : 0};
}
}  // namespace

void CGraphics::DrawVertGridLines() {
  if (!m_pDC || !DisplayOption(VertGrid) || !m_pVGridLine || m_nHorzDivs <= 0) return;
  const auto [middleWidth, middleStyle] = MiddleLinePen();
  for (int i = 1; i < m_nHorzDivs; ++i) {
    int x = m_nPlotLeft + Trunc(static_cast<double>(m_nPlotWidth) * i / m_nHorzDivs);
    if (m_nHorzDivs == 20 && (i == 11 || i == 16)) {
      DrawMiddleLine(x, m_nPlotTop + 1, x, m_nPlotBottom - 1, middleWidth, middleStyle);
      continue;
    }
    uint8_t step = (i % 2 == 0 && (m_dwStyle & PlotStyle::AlternateGrid)) ? 1 : DotStep;
    DrawLine(x, m_nPlotTop + 1, x, m_nPlotBottom - 1, step, m_pVGridLine);
  }
}

void CGraphics::DrawGrid() {
  if (!m_pDC) return;
  DrawVertGridLines();
  DrawHorzGridLines();
}

void CGraphics::DrawHorzGridLines() {
  if (!m_pDC) return;
  const auto [middleWidth, middleStyle] = MiddleLinePen();
  int V = m_nVertDivs;
  if (!m_arGridValues.empty() || V == 0) {
    m_arGridValues.clear();
    return;
  }
  double range = m_dVertMax - m_dVertMin;
  double ratio = 1.0;
  int middleIndex = V / 2;
  bool listed =
      m_nScaleMode == ScaleMode::NaturalLog || m_nScaleMode == ScaleMode::Golden || m_nScaleMode == ScaleMode::Quarter;
  if (m_nScaleMode == ScaleMode::NaturalLog) {
    float step = static_cast<float>(range / V);
    for (int i = 1; i < V; ++i) m_arGridValues.push_back(i * step);
    if (m_dVertMin > 0 && m_dVertMax > 0) ratio = exp((log(m_dVertMax) - log(m_dVertMin)) / V);
  } else if (m_nScaleMode == ScaleMode::Quarter) {
    for (int i = 1; i <= 3; ++i) m_arGridValues.push_back(i * (range * 0.25));
    middleIndex = 1;
  } else if (m_nScaleMode == ScaleMode::Golden) {
    for (double fraction : {0.191, 0.382, 0.5, 0.618, 0.809})
      m_arGridValues.push_back(static_cast<float>(range * fraction));
    middleIndex = 2;
  } else if (m_nScaleMode == ScaleMode::CommonLog && m_dVertMin > 0 && m_dVertMax > 0) {
    ratio = pow(10.0, (log10(m_dVertMax) - log10(m_dVertMin)) / V);
  }
  int count = listed ? static_cast<int>(m_arGridValues.size()) : V - 1;
  bool compact = !m_pOwner || m_pOwner->IsCompact();
  for (int k = 0; k < count; ++k) {
    int i = listed ? k + 1 : k + 1;
    int y = listed ? m_nPlotTop + (range != 0 ? Trunc(m_nPlotHeight * m_arGridValues[k] / range) : 0)
                   : m_nPlotTop + Trunc(static_cast<double>(m_nPlotHeight) * i / V);
    bool isMiddle = listed ? k == middleIndex : i == V / 2;
    if ((m_dwStyle & PlotStyle::PlainTexts) && isMiddle) {
      DrawMiddleLine(m_nPlotLeft, y, m_nPlotRight - 1, y, middleWidth, middleStyle);
      continue;
    }
    if (!compact) {
      if (m_nScaleMode == ScaleMode::CommonLog || m_nScaleMode == ScaleMode::NaturalLog) {
        POINT point{};
        MapPoint(&point, 0, ValueToY(m_dVertMax / pow(ratio, V - i)));
        y = point.y;
      }
      if (DisplayOption(HorzGridDotted)) DrawLine(m_nPlotLeft + 1, y, m_nPlotRight - 1, y, DotStep, m_pHGridLine);
    } else if (DisplayOption(HorzGridSolid)) {
      DrawLine(m_nPlotLeft + 1, y, m_nPlotRight - 1, y, 0, m_pHGridLine);
    }
  }
  m_arGridValues.clear();
}

void CGraphics::DrawPlotFrame() {
  if (!m_pDC) return;
  ItemPen pen(m_pDC, GetPublicData()->GetColorItem(FrameItem));
  DrawRectOutline(m_nPlotLeft, m_nPlotTop, m_nPlotRight, m_nPlotBottom);
}

void CGraphics::DrawAxes() {
  if (!m_pDC) return;
  if (m_pOwner) {
    ItemPen pen(m_pDC, GetPublicData()->GetColorItem(FrameItem));
    if (m_pOwner->IsCompact()) {
      if (m_dwStyle & PlotStyle::PlainTexts) {
        DrawPlotFrame();
      } else {
        DrawLine(m_nPlotLeft, m_rcFrame.top, m_nPlotLeft, m_nPlotBottom, 0, nullptr);
        DrawLine(m_nPlotRight, m_rcFrame.top, m_nPlotRight, m_nPlotBottom, 0, nullptr);
        DrawLine(m_nPlotLeft, m_nPlotTop, m_nPlotRight, m_nPlotTop, 0, nullptr);
        DrawLine(m_rcFrame.left, m_nPlotBottom, m_rcFrame.right + 2, m_nPlotBottom, 0, nullptr);
      }
    } else if (m_dwStyle & PlotStyle::RightMargin) {
      ColorProperty* top = GetPublicData()->GetColorItem(TopLineItem);
      DrawLine(m_nPlotLeft, m_nPlotTop, m_nPlotRight, m_nPlotTop, DotStep, top);
      DrawLine(m_nPlotRight, m_rcFrame.top, m_nPlotRight, m_nPlotBottom, 0, nullptr);
      DrawLine(m_nPlotLeft, m_nPlotBottom, m_rcFrame.right + 2, m_nPlotBottom, 0, nullptr);
    } else {
      DrawLine(m_nPlotLeft, m_nPlotTop, m_nPlotRight, m_nPlotTop, 0, m_pVGridLine);
      DrawLine(m_nPlotLeft, m_rcFrame.top, m_nPlotLeft, m_nPlotBottom, 0, nullptr);
      DrawLine(m_rcFrame.left, m_nPlotBottom, m_rcFrame.right + 2, m_nPlotBottom, 0, nullptr);
    }
  }
  ItemPen ticks(m_pDC, GetPublicData()->GetColorItem(TickItem));
  COLORREF previousText = m_pDC->SetTextColor(ItemColour(AxisTextItem));
  if (m_dwStyle & PlotStyle::HorzTexts) {
    m_nTextHAlign = 1;
    m_nTextVAlign = 0;
    DrawHorzTexts();
  }
  if (m_dwStyle & PlotStyle::LeftTexts) {
    m_nTextHAlign = 2;
    m_nTextVAlign = 4;
    if (m_dwStyle & PlotStyle::PlainTexts) DrawLeftPlainTexts();
    else DrawLeftTexts();
  }
  if (m_dwStyle & PlotStyle::RightTexts) {
    if (m_dwStyle & PlotStyle::PlainTexts) DrawRightPercentTexts();
    else if (m_pOwner && !m_pOwner->IsCompact()) DrawRightTexts();
  }
  m_pDC->SetTextColor(previousText);
}

namespace {
// A value text by the scale's unit and decimals rule.
CString ScaledText(double value, int unit, int decimals) {
  if (unit != 0) value /= unit;
  return FormatValue(value > 1000 ? 0 : decimals, value);
}
}  // namespace

void CGraphics::DrawLeftPlainTexts() {
  if (!m_pDC || (m_dVertMin == 0 && m_dVertMax == 0) || m_nVertTicks == 0 || m_nVertSub == 0) return;
  FontScope font(m_pDC, Font(VertFont));
  int T = m_nVertTicks, S = m_nVertSub, half = (T / S) / 2;
  m_nTextHAlign = 2;
  m_nTextVAlign = 4;
  for (int i = 0; i <= T; ++i) {
    int y = Trunc(static_cast<double>(i) * m_nPlotHeight / T + m_nPlotTop);
    int d = i / S;
    if (i % S != 0) {
      if (i > 0 && i < T) DrawLine(m_nPlotLeft - 1, y, m_nPlotLeft, y, 0, nullptr);
      continue;
    }
    if (i > 0 && i < T) DrawLine(m_nPlotLeft - m_byTickLeft, y, m_nPlotLeft, y, 0, nullptr);
    if ((i == 0 && !(m_dwStyle & PlotStyle::TopText)) || (d == T / S && !(m_dwStyle & PlotStyle::BottomText))) continue;
    double value = m_dVertMax - i * (m_dVertMax - m_dVertMin) / T;
    SignColour colour = d > half ? SignColour::Fall : d < half ? SignColour::Rise : SignColour::Flat;
    COLORREF previous = m_pDC->SetTextColor(ColourOf(colour));
    DrawText(m_nPlotLeft - m_byTickLeft, y, 0, ScaledText(value, m_nVertUnit, m_nVertDecimals), 0);
    m_pDC->SetTextColor(previous);
  }
}

void CGraphics::DrawRightPercentTexts() {
  if (!m_pDC || (m_nScaleMode != 0 && m_nScaleMode != 1) || (m_dVertMin == 0 && m_dVertMax == 0) || m_nVertTicks == 0 ||
      m_nVertSub == 0)
    return;
  FontScope font(m_pDC, Font(VertFont));
  int T = m_nVertTicks, S = m_nVertSub, half = (T / S) / 2;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  for (int i = 0; i <= T; ++i) {
    int y = Trunc(static_cast<double>(i) * m_nPlotHeight / T + m_nPlotTop);
    int d = i / S;
    if (i % S != 0) {
      if (i > 0 && i < T) DrawLine(m_nPlotRight, y, m_nPlotRight + 2, y, 0, nullptr);
      continue;
    }
    if (i > 0 && i < T) DrawLine(m_nPlotRight, y, m_nPlotRight + m_byTickRight, y, 0, nullptr);
    if ((i == 0 && !(m_dwStyle & PlotStyle::TopText)) || (d == T / S && !(m_dwStyle & PlotStyle::BottomText))) continue;
    double value = m_dVertMax - i * (m_dVertMax - m_dVertMin) / T;
    SignColour colour = d > half ? SignColour::Fall : d < half ? SignColour::Rise : SignColour::Flat;
    SignColour ignored;
    CString text = (m_dwStyle & 0x2000000) ? ScaledText(value, m_nVertUnit, m_nVertDecimals)
                                           : PercentText(value, m_dVertRef, ignored);
    COLORREF previous = m_pDC->SetTextColor(ColourOf(colour));
    DrawText(m_nPlotRight + m_byTickRight, y, 0, text, 0);
    m_pDC->SetTextColor(previous);
  }
}

void CGraphics::DrawRightTexts() {
  if (!m_pDC || (m_dVertMin == 0 && m_dVertMax == 0)) return;
  FontScope font(m_pDC, Font(VertFont));
  m_nTextHAlign = 2;
  m_nTextVAlign = 4;
  COLORREF previousText = m_pDC->SetTextColor(ItemColour(AxisTextItem));
  if (!m_arGridValues.empty()) {
    for (double listed : m_arGridValues) {
      float value = static_cast<float>(listed);
      if (value == static_cast<float>(m_dVertMin)) continue;
      int y = m_nPlotBottom - ValueToY(value);
      DrawLine(m_nPlotRight, y, m_nPlotRight + m_byTickRight, y, 0, nullptr);
      DrawText(m_rcFrame.right, y, 0, FormatValue(value > 1000 ? 0 : m_nVertDecimals, value), 0);
      DrawLine(m_nPlotLeft + 1, y, m_nPlotRight - 1, y, DotStep, m_pHGridLine);
    }
    m_pDC->SetTextColor(previousText);
    return;
  }
  int T = m_nVertTicks, S = m_nVertSub;
  if (T == 0 || S == 0) {
    m_pDC->SetTextColor(previousText);
    return;
  }
  double min = m_dVertMin, max = m_dVertMax;
  CSize width = m_pDC->GetTextExtent(ScaledText(max, m_nVertUnit, m_nVertDecimals));
  int count = ScaledText(max, m_nVertUnit, m_nVertDecimals).GetLength();
  double exponent = ExponentFor(width.cx, count, m_nMarginRight);
  if (exponent != 0) {
    min /= exponent;
    max /= exponent;
  }
  bool percent = !(m_dwStyle & 0x2000000) && m_pOwner && m_pOwner->IsInFirstPane();
  for (int i = 0; i <= T; ++i) {
    int y = Trunc(static_cast<double>(i) * m_nPlotHeight / T + m_nPlotTop);
    int d = i / S;
    if (i % S != 0) {
      if (i > 0 && i < T) DrawLine(m_nPlotRight + 1, y, m_nPlotRight, y, 0, nullptr);
      continue;
    }
    if (i > 0 && i < T) DrawLine(m_nPlotRight + m_byTickRight, y, m_nPlotRight, y, 0, nullptr);
    if (i == 0 && !(m_dwStyle & PlotStyle::TopText)) continue;
    if (d == T / S && !(m_dwStyle & PlotStyle::BottomText)) {
      if (exponent != 0) {
        FontScope zoom(m_pDC, Font(ZoomFont));
        COLORREF previous = m_pDC->SetTextColor(ItemColour(BackgroundItem) ^ 0xFFFFFF);
        DrawText(m_rcFrame.right, y - m_byTickBottom - 1, 0, GetUnitText(Trunc(exponent)), 2);
        m_pDC->SetTextColor(previous);
      }
      continue;
    }
    double value = max - i * (max - min) / T;
    if (!percent) {
      DrawText(m_rcFrame.right - 2, y, 0, ScaledText(value, m_nVertUnit, m_nVertDecimals), 0);
      continue;
    }
    SignColour colour;
    CString text = PercentText(value, m_dVertRef, colour);
    COLORREF previous = m_pDC->SetTextColor(ColourOf(colour));
    DrawText(m_rcFrame.right - 2, y, 0, text, 0);
    m_pDC->SetTextColor(previous);
  }
  m_pDC->SetTextColor(previousText);
}

void CGraphics::DrawLeftTexts() {
  if (!m_pDC || (m_dVertMin == 0 && m_dVertMax == 0)) return;
  FontScope font(m_pDC, Font(VertFont));
  int T = m_nVertTicks, S = m_nVertSub, V = m_nVertDivs;
  if (T == 0 || S == 0) return;
  double min = m_dVertMin, max = m_dVertMax, exponent = 0;
  if (m_pOwner && !m_pOwner->IsCompact()) {
    CString widest = ScaledText(max, m_nVertUnit, m_nVertDecimals);
    exponent = ExponentFor(m_pDC->GetTextExtent(widest).cx, widest.GetLength(), m_sizeLeft.size);
    if (exponent != 0) {
      min /= exponent;
      max /= exponent;
    }
  }
  double ratio = 1.0;
  if (V != 0 && min > 0 && max > 0) {
    if (m_nScaleMode == ScaleMode::CommonLog) ratio = pow(10.0, (log10(max) - log10(min)) / V);
    if (m_nScaleMode == ScaleMode::NaturalLog) ratio = exp((log(max) - log(min)) / V);
  }
  bool signedTexts = !(m_dwStyle & 0x2000000) && m_pOwner && m_pOwner->IsInFirstPane();
  m_nTextHAlign = 2;
  m_nTextVAlign = 4;
  auto drawValue = [&](double value, int y) {
    if (!signedTexts) {
      DrawText(m_nPlotLeft - m_byTickLeft, y, 0, ScaledText(value, m_nVertUnit, m_nVertDecimals), 0);
      return;
    }
    SignColour colour = value < 0 ? SignColour::Fall : value > 0 ? SignColour::Rise : SignColour::Flat;
    CString text = (value < 0 ? "-" : "") + FormatValue(2, fabs(value - m_dVertRef));
    COLORREF previous = m_pDC->SetTextColor(ColourOf(colour));
    DrawText(m_nPlotLeft - m_byTickLeft, y, 0, text, 0);
    m_pDC->SetTextColor(previous);
  };
  if (m_nScaleMode == ScaleMode::Golden || m_nScaleMode == ScaleMode::Quarter) {
    std::vector<double> fractions = m_nScaleMode == ScaleMode::Golden
                                        ? std::vector<double>{0.191, 0.382, 0.5, 0.618, 0.809}
                                        : std::vector<double>{0.25, 0.5, 0.75};
    for (double fraction : fractions) {
      int y = m_nPlotTop + Trunc(m_nPlotHeight * fraction);
      drawValue(max - (max - min) * fraction, y);
      DrawLine(m_nPlotLeft - m_byTickLeft, y, m_nPlotLeft, y, 0, nullptr);
    }
    m_arGridValues.clear();
    return;
  }
  for (int i = 0; i <= T; ++i) {
    int y = Trunc(static_cast<double>(m_nPlotHeight) * i / T + m_nPlotTop);
    int d = i / S;
    if (i % S != 0) {
      if (i > 0 && i < T) DrawLine(m_nPlotLeft - 1, y, m_nPlotLeft, y, 0, nullptr);
      continue;
    }
    if (i > 0 && i < T) DrawLine(m_nPlotLeft - m_byTickLeft, y, m_nPlotLeft, y, 0, nullptr);
    if (i == 0 && !(m_dwStyle & PlotStyle::TopText)) continue;
    if (d == T / S && !(m_dwStyle & PlotStyle::BottomText)) {
      if (exponent != 0) {
        FontScope zoom(m_pDC, Font(ZoomFont));
        COLORREF previous = m_pDC->SetTextColor(ItemColour(BackgroundItem) ^ 0xFFFFFF);
        DrawText(m_nPlotLeft - m_byTickLeft, y - 2 * m_byTickBottom, 0, GetUnitText(Trunc(exponent)), 2);
        m_pDC->SetTextColor(previous);
      }
      continue;
    }
    if (m_nScaleMode == ScaleMode::CommonLog || m_nScaleMode == ScaleMode::NaturalLog) {
      double value = max / pow(ratio, V - d - 1);
      POINT point{};
      MapPoint(&point, 0, ValueToY(value));
      drawValue(value, point.y);
    } else {
      drawValue(max - i * static_cast<float>((max - min) / T), y);
    }
  }
}

void CGraphics::DrawHorzTexts() {
  if (!m_pDC || m_nHorzTicks == 0) return;
  FontScope font(m_pDC, Font(HorzFont));
  int ticks = m_nHorzTicks, sub = m_nHorzSub;
  m_nTextHAlign = 1;
  m_nTextVAlign = 0;
  // the texts as they stand: centred under their ticks, moved inside the
  // frame where they would stand over its edge (the first and last ones of
  // a plot without margins); one that would overlap the one before is left
  // out, except the last, which takes the place of the one before it
  struct Placed {
    int left, width;
    CString text;
  };
  std::vector<Placed> placed;
  for (int i = 0; i <= ticks; ++i) {
    if ((i == 0 && (m_dwStyle & 0x800000)) || (i == ticks && (m_dwStyle & 0x1000000))) continue;
    int x = Trunc(static_cast<double>(i) * m_nPlotWidth / ticks + m_nPlotLeft);
    bool inner = i > 0 && i < ticks;
    if (sub == 0 || i % sub != 0) {
      if (inner) DrawLine(x, m_nPlotBottom, x, m_nPlotBottom + 2, 0, nullptr);
      continue;
    }
    CString text;
    if ((m_dwStyle & PlotStyle::TimeTexts) && m_pOwner) {
      text = GetTimeText((i / sub) * m_nHorzUnit + Trunc(m_dHorzOffset), i == ticks);
    } else {
      double value = static_cast<double>(i) * (m_dHorzMax - m_dHorzMin) / ticks + m_dHorzMin;
      if (m_nHorzUnit != 0) value /= m_nHorzUnit;
      text = FormatValue(m_nHorzDecimals, value);
    }
    if (inner) DrawLine(x, m_nPlotBottom, x, m_nPlotBottom + m_byTickBottom, 0, nullptr);
    if (text.IsEmpty()) continue;
    int width = m_pDC->GetTextExtent(text).cx;
    int left = std::max(x - width / 2, static_cast<int>(m_rcFrame.left));
    left = std::max(std::min(left, static_cast<int>(m_rcFrame.right) - width), static_cast<int>(m_rcFrame.left));
    const auto overlaps = [&] { return !placed.empty() && left <= placed.back().left + placed.back().width; };
    if (overlaps() && i == ticks && placed.size() > 1) placed.pop_back();
    if (overlaps()) continue;
    placed.push_back({left, width, text});
  }
  for (const Placed& one : placed) DrawText(one.left + one.width / 2, m_nPlotBottom + m_byTickBottom, 0, one.text, 0);
}

int CGraphics::ValueAtY(CString& out, int y) {
  out.Empty();
  if (m_nPlotHeight == 0 || m_nVertUnit == 0 || y > m_nPlotBottom) return 0;
  double min = m_dVertMin, max = m_dVertMax;
  double value = (m_nScaleMode == ScaleMode::CommonLog && min > 0 && max > 0)
                     ? max / pow(pow(10.0, (log10(max) - log10(min)) / m_nPlotHeight), y - m_nPlotTop)
                     : max - (y - m_nPlotTop) * (max - min) / m_nPlotHeight;
  if (value < min || value > max) return 0;
  out = ScaledText(value, m_nVertUnit, m_nVertDecimals);
  return 1;
}

// ---- time texts, corner icons, margin texts and legends

namespace {
constexpr uint32_t DayPaging = 0x200000, DateTexts = 0x400000;
constexpr int IconSize = 16;

// The corner icons of a figure's state bits, in their order, with the flag
// each one answers.
std::vector<std::pair<int, uint32_t>> CornerIcons(uint32_t flags) {
  std::vector<std::pair<int, uint32_t>> icons;
  if (flags & 0x20) icons.emplace_back(12, 0x20);
  if (flags & 0x100) icons.emplace_back(9, 0x100);
  else if (flags & 0x200) icons.emplace_back(70, 0x200);
  if (flags & 0x80) icons.emplace_back(DisplayOption(0x80) ? 66 : 67, 0x80);
  else if (flags & 0x40) icons.emplace_back(49, 0x40);
  return icons;
}
}  // namespace

CString CGraphics::GetTimeText(int index, bool last) {
  if (!m_pOwner) return CString();
  const uint32_t style = m_pOwner->GetParentStyle();
  if (last && (style & DayPaging)) return CString();
  const int kind = (style & (DayPaging | DateTexts)) ? 2 : (last ? 4 : 3);
  CString text = m_pOwner->GetTimeText(index, kind);
  if ((style & DayPaging) && index != 0 && m_pOwner->GetTimeText(index - m_nHorzUnit, kind) == text) text.Empty();
  return text;
}

void CGraphics::DrawCornerIcons(uint32_t flags) {
  CImageList& images = GetPublicData()->GetImageList();
  if (!m_pDC || !images.m_hImageList) return;
  const RECT corner = GetCornerRect(1);
  if (IsRectEmpty(&corner)) return;
  if (flags & 0x800) {
    const COLORREF back = m_pBackColor ? m_pBackColor->colour : RGB(255, 255, 255);
    CBrush frame(back ^ 0xFFFFFF);
    m_pDC->FrameRect(&corner, &frame);
  }
  int x = corner.left;
  for (const auto& icon : CornerIcons(flags)) {
    images.Draw(m_pDC, icon.first, CPoint(x, corner.top - 1), ILD_NORMAL);
    x += IconSize;
  }
}

int CGraphics::CornerHitTest(int x, int y, uint32_t flags) {
  const RECT corner = GetCornerRect(2);
  int left = corner.left;
  const POINT point{x, y};
  for (const auto& icon : CornerIcons(flags)) {
    const RECT square{left, corner.top, left + IconSize, corner.top + IconSize};
    if (PtInRect(&square, point)) return static_cast<int>(icon.second);
    left += IconSize;
  }
  return -1;
}

void CGraphics::DrawBottomCornerText(const char* text, int side) {
  if (!m_pDC || !text) return;
  FontScope font(m_pDC, Font(HorzFont));
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = side;
  m_nTextVAlign = 4;
  const int x = side == 2 ? m_nPlotRight - 8 : m_nPlotLeft + 8;
  DrawText(x, m_nPlotBottom + m_nMarginBottom / 2 + 1, 0, text, 0);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
}

void CGraphics::DrawLeftMarginText(const char* text, bool bottom) {
  if (!m_pDC || !text || !*text) return;
  FontScope font(m_pDC, Font(VertFont));
  const int division = m_nVertDivs > 0 ? m_nPlotHeight / m_nVertDivs : m_nPlotHeight;
  RECT box{m_nPlotLeft - m_nMarginLeft + 8, bottom ? m_nPlotBottom - division : m_nPlotTop, m_nPlotLeft - 4,
           bottom ? m_nPlotBottom : m_nPlotTop + division};
  if (box.right <= box.left) return;
  const int length = static_cast<int>(strlen(text));
  if (bottom) {
    RECT measured = box;
    m_pDC->DrawText(text, length, &measured, DT_WORDBREAK | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    if (height < box.bottom - box.top) box.top = box.bottom - height;
  }
  m_pDC->DrawText(text, length, &box, DT_WORDBREAK | DT_LEFT | DT_TOP);
}

LOGFONT& CGraphics::LegendFont() {
  static LOGFONT font = [] {
    LOGFONT description{};
    description.lfWeight = 400;
    description.lfCharSet = 1;
    strcpy(description.lfFaceName, "宋体");
    return description;
  }();
  return font;
}

int CGraphics::SetLegendFontSize(int kind) {
  LOGFONT& font = LegendFont();
  auto sized = [&](int divisor, int weight) {
    font.lfHeight = std::min(m_nMinSide / divisor, -15);
    font.lfWeight = weight;
  };
  auto noTallerThan = [&](int room) { font.lfHeight = std::max<LONG>(font.lfHeight, -std::max(room, 0)); };
  switch (kind) {
    case 0:
      sized(-15, 700);
      break;
    case 1:
    case 2:
      sized(-20, 700);
      break;
    case 3:
      sized(-25, 500);
      break;
    case 4:
      sized(-25, 500);
      noTallerThan(m_nMarginBottom - m_byTickBottom - 1);
      break;
    case 5:
      font.lfHeight = -15;
      font.lfWeight = 500;
      break;
    case 10:
      font.lfHeight = -12;
      break;
    case 11:
    case 12:
      sized(-10, kind == 12 ? 700 : 0);
      noTallerThan(m_nMarginTop - m_byTickTop - 2);
      break;
    default:
      break;
  }
  return font.lfHeight;
}

void CGraphics::DrawLegendEntry(COLORREF colour, int row, const char* text) {
  if (!m_pDC || !text) return;
  const int height = SetLegendFontSize(3);
  CFont font;
  font.CreateFontIndirect(&LegendFont());
  FontScope scope(m_pDC, &font);
  const int e = (m_rcFrame.right - m_nPlotRight) / 20 + 1;
  const int y = m_nPlotTop - row * height * 3 / 2;
  m_pDC->MoveTo(m_nPlotRight + 2 * e, y);
  m_pDC->LineTo(m_nPlotRight + 6 * e, y);
  const COLORREF previous = m_pDC->SetTextColor(colour);
  const int h = m_nTextHAlign, v = m_nTextVAlign;
  m_nTextHAlign = 0;
  m_nTextVAlign = 4;
  DrawText(m_nPlotRight + 7 * e, y, 0, text, 0);
  m_nTextHAlign = h;
  m_nTextVAlign = v;
  m_pDC->SetTextColor(previous);
}
