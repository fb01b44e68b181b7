/*
 * Holds an indicator's lines as whole numbers, works out their range, draws them, finds the one
 * under the mouse and writes them out as text. SetDataCount comes first: it gives the lines one
 * slot per bar, set to INT32_MAX, which the later steps read as a gap. CalcRange then scans a span
 * of bars into max_ and min_, while DrawLines and HitTest reach pixels through the figure. Objects
 * sharing a pane meet in OverlayRange, which compares them in prices because their units can
 * differ. Price bars override the range and the hit test, and the MIKE object fills its lines
 * straight from the bars.
 */
#include "quotation/kline/KLineIndicators.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/BaseMainFrame.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/FormulaOutput.h"
#include "quotation/chart/Linear.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/kline/TechAnalysisPane.h"

// Earlier values are discarded, not kept for the bars that remain, so the lines must be calculated
// again afterwards. A negative count is taken as 0.
void CTechAnalysisObj::SetDataCount(int count) {
  dataCount_ = std::max(count, 0);
  for (IndicatorLine& line : lines_) line.values.assign(dataCount_, INT32_MAX);
}

std::string CTechAnalysisObj::FormatParams(const CExpression* expression) {
  return formulabridge::FormatParams(expression);
}

int CTechAnalysisObj::LoadPeriodParams(const char* text) {
  if (!text) return 0;
  // the object's name is its parameter section
  const std::string section = name_.substr(0, 15);
  CArray<int, int> values;
  if (section.empty() || !CPublicData::ReadIniIntList(section.c_str(), text, values)) return 0;
  // Only as many values as both lists hold are copied. With three parameters and "5;10" stored,
  // the first two become 5 and 10 and the third keeps its value.
  const size_t count = std::min(params_.size(), static_cast<size_t>(values.GetSize()));
  for (size_t i = 0; i < count; ++i) params_[i] = values[static_cast<INT_PTR>(i)];
  periodText_ = std::string(text).substr(0, 15);
  return 1;
}

namespace {
// Null both for a missing figure and for one whose parent is another kind of pane, so callers have
// to test the result.
const CCutTechAnalysis* PaneOf(const CDrawTechKLine* figure) {
  return figure ? dynamic_cast<const CCutTechAnalysis*>(figure->GetParentCut()) : nullptr;
}
}  // namespace

double CTechAnalysisKLine::ValueUnit() const {
  const CCutTechAnalysis* pane = PaneOf(figure_);
  // A missing pane or a unit of 0 or less gives 1, so OverlayRange can divide by the result.
  return pane && pane->PriceUnit() > 0 ? pane->PriceUnit() : 1;
}

// Finds the highest or lowest price among the pane's figures, then turns it back into this
// object's unit. For example, bars with a maximum of 10500 in unit 1000 stand at 10.5 and a
// formula with 1100 in unit 100 at 11; the bars' object gets 11 * 1000 = 11000.
double CTechAnalysisObj::OverlayRange(bool maximum) const {
  const double own = maximum ? max_ : min_, none = maximum ? NoMax : NoMin;
  const CCutTechAnalysis* pane = PaneOf(figure_);
  if (!pane || pane->Figures().size() < 2) return own == none ? 0 : own;
  // compared in prices: price bars and the formulas drawn on the price scale
  bool any = false;
  double result = 0;
  for (const CDrawTechKLine* figure : pane->Figures()) {
    const CTechAnalysisObj* object = pane->IndicatorOf(figure);
    if (!object) continue;
    if (!object->IsKLine()) {
      // An object without a formula adds nothing of its own here and takes the range of the
      // others.
      if (object == this && !GetExpression() && !dynamic_cast<const CTechAnalysisFormula*>(this)) continue;
      // A formula on its own scale must not be stretched by the prices, so the search ends with
      // its own range.
      if (object == this && !OnPriceScale()) return own == none ? 0 : own;
      if (!object->OnPriceScale()) continue;
    }
    const double value = maximum ? object->GetMax() : object->GetMin();
    // NoMax and NoMin mean that no value was found; divided by a unit they would pass for real
    // prices.
    if (value == none || object->ValueUnit() == 0) continue;
    const double candidate = value / object->ValueUnit();
    if (!any || (maximum ? candidate > result : candidate < result)) result = candidate;
    any = true;
  }
  return any ? result * ValueUnit() : 0;
}

// On a percentage axis the value comes from the reference price alone, not from the data. A
// reference bar price of 10000 in unit 1000 and a percent of 10 give 11000 for price bars; a
// formula in unit 100 first gets 10000 / 1000 * 100 = 1000, then 1100.
double CTechAnalysisObj::PercentToValue(const CDrawTechKLine* figure, double percent, bool maximum) const {
  if (figure && figure->IsPercentAxis()) {
    double reference = figure->GetReferencePrice();
    // NoMin stands for a figure without a reference price; the shared range is used then.
    if (reference != NoMin) {
      // the reference is a bar price: in this object's unit
      if (!IsKLine()) {
        const CCutTechAnalysis* pane = PaneOf(figure);
        const int unit = pane && pane->PriceUnit() > 0 ? pane->PriceUnit() : 1000;
        reference = reference / unit * ValueUnit();
      }
      return reference * (percent / 100 + 1);
    }
  }
  return OverlayRange(maximum);
}

int CTechAnalysisObj::GetMaxParam() const {
  int best = 0;
  for (int32_t p : params_) best = std::max(best, p);
  return best;
}

// The limit itself is excluded: parameters 5, 10 and 250 with a limit of 200 give 10, and with a
// limit of 10 they give 5. The result is 0 when none lies below it.
int CTechAnalysisObj::LookBack(int below) const {
  int best = 0;
  for (int32_t p : params_)
    if (p < below) best = std::max(best, static_cast<int>(p));
  return best;
}

bool CTechAnalysisObj::BeginRange(int first, int end, int reset) {
  if (dataCount_ == 0) {
    max_ = NoMax;
    min_ = NoMin;
    return false;
  }
  // A span outside the data leaves the last range as it was; only an object without data loses it.
  if (!(first < end && first >= 0 && end <= dataCount_)) return false;
  if (reset) {
    max_ = NoMax;
    min_ = NoMin;
  }
  return true;
}

// With reset at 0 the new span widens the range already held; otherwise the range starts afresh.
// Lines without the drawn bit, or with the bit that keeps them unmeasured, do not count.
void CTechAnalysisObj::CalcRange(int first, int end, int reset) {
  drawn_ = 0;
  if (!BeginRange(first, end, reset)) return;
  if (!references_.empty()) {
    // Reference values start the range afresh even when reset is 0, so what was gathered before is
    // dropped. The lines below can still widen it.
    max_ = NoMax;
    min_ = NoMin;
    for (double v : references_) {
      max_ = std::max(max_, v);
      min_ = std::min(min_, v);
    }
  }
  for (const IndicatorLine& line : lines_) {
    if (line.values.empty() || !(line.style & 0x200000) || (line.style & 0x40000000)) continue;
    ++drawn_;
    double lineMax = NoMax, lineMin = NoMin;
    for (int i = first; i < end && i < static_cast<int>(line.values.size()); ++i) {
      if (line.values[i] == INT32_MAX) continue;
      lineMax = std::max<double>(lineMax, line.values[i]);
      lineMin = std::min<double>(lineMin, line.values[i]);
    }
    // The span is just bar 0 here, so one value would leave a range without height. It is
    // stretched to or around zero: 5 gives 0 to 5, -5 gives -5 to 0, and 0 gives -1 to 1.
    if (lineMax == lineMin && lineMin != NoMin && end == 1) {
      const double v = lineMax;
      lineMin = v > 0 ? 0 : v == 0 ? -1 : v;
      lineMax = v > 0 ? v : v == 0 ? 1 : 0;
    }
    if (lineMin != NoMin) min_ = std::min(min_, lineMin);
    if (lineMax != NoMax) max_ = std::max(max_, lineMax);
  }
  // lines that all hold one value (a constant line, X:10;) leave no range
  // to draw in: they get a single bar's range, so the level shows
  if (drawn_ && max_ == min_ && min_ != NoMin && max_ != NoMax) {
    // The value is copied first because min_ is overwritten before max_ is worked out from it. A
    // level of 10 ends up with the range 0 to 10.
    const double v = max_;
    min_ = v > 0 ? 0 : v == 0 ? -1 : v;
    max_ = v > 0 ? v : v == 0 ? 1 : 0;
  }
}

COLORREF CTechAnalysisObj::LineColour(int index) {
  static const COLORREF colours[] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 0, 255),
                                     RGB(0, 255, 0),     RGB(0, 160, 255), RGB(255, 128, 0)};
  // The colours repeat after six lines, so index 6 is white again. The cast to unsigned keeps a
  // negative index inside the table too.
  return colours[static_cast<unsigned>(index) % (sizeof colours / sizeof *colours)];
}

namespace {
// The formula's drawing styles that the chart's plot draws.
constexpr uint32_t PlotStyles = DrawStyle::Stick | DrawStyle::ColorStick | DrawStyle::VolStick | DrawStyle::LineStick |
                                DrawStyle::CrossDot | DrawStyle::CircleDot | DrawStyle::PointDot;

// A formula line with drawing functions (DRAWTEXT, STICKLINE, DRAWICON,
// DRAWLINE, POLYLINE) or drawing styles (STICK, COLORSTICK, VOLSTICK,
// LINESTICK, CROSSDOT, CIRCLEDOT, POINTDOT) goes through the chart's plot,
// laid over the figure's plot rectangle with its value range.
void DrawPlotLine(CDC* dc, const CDrawTechKLine& figure, const IndicatorLine& line, COLORREF colour, double hi,
                  double lo) {
  FormulaMarks* marks = line.marks ? line.marks->Marks() : nullptr;
  const double unit = line.unit != 0 ? line.unit : 1;
  // the formula's values: those of the cells, else the line's in its unit
  std::vector<double> own;
  if (!marks) {
    own.reserve(line.values.size());
    // The gap mark has to be replaced before the division, or it would be plotted as a huge value.
    for (int32_t v : line.values) own.push_back(v == INT32_MAX ? static_cast<double>(NoSeriesValue) : v / unit);
  }
  const double* values = marks ? line.marks->Values() : own.data();
  const int available = marks ? line.marks->Count() : static_cast<int>(own.size());
  const std::vector<SlotPosition>& positions = figure.Positions();
  const int first = figure.FirstShown();
  // A bar is plotted only if it lies before the draw end, has a value and has a screen position,
  // so the smallest of the three limits ends the span.
  const int end = std::min({figure.DrawEnd(), available, first + static_cast<int>(positions.size())});
  if (!values || first < 0 || end <= first) return;
  const RECT area = figure.PlotRect();
  CQVLinear<float> plot(nullptr);
  plot.m_nMarginLeft = plot.m_nMarginTop = plot.m_nMarginRight = plot.m_nMarginBottom = 0;
  plot.SetDataRange(0, 0, area.right - area.left, area.bottom - area.top);
  plot.SetPlotRect(area);
  // The range arrives in the line's whole-number scale while the plotted values are the formula's
  // own, so both ends are divided by the unit.
  plot.SetVertScale(lo / unit, hi / unit, -1, -1, -1, -1, -1);
  ColorProperty lineItem(-1, colour, PS_SOLID, 1 + line.widthIndex, ""), up(-1, RGB(255, 60, 60), PS_SOLID, 1, ""),
      down(-1, RGB(0, 255, 230), PS_SOLID, 1, "");
  // The shown bars only: the plot counts them from 0.
  FormulaMarks shown;
  if (marks) {
    // The records are moved on by the same number of bars as the values passed below, so that
    // record 0 and value 0 both belong to the first shown bar. The text and the extra data are
    // shared unshifted.
    shown.records = marks->records + first;
    shown.text = marks->text;
    shown.extend = marks->extend;
  }
  const int count = end - first;
  const int barWidth = std::max(static_cast<int>(figure.BodyWidth()), 1);
  CQVBaseDC base(dc);
  plot.BeginDraw(&base);
  plot.DrawFormulaLine(marks ? DrawStyle::Marks : (line.style & PlotStyles), positions.data(), first, count,
                       values + first, 0, count, barWidth, &lineItem, &up, &down, &up, &down, 0, nullptr,
                       marks ? &shown : nullptr);
  plot.EndDraw(&base);
}
}  // namespace
namespace {
FormulaDrawContext drawContext;
}  // namespace

const FormulaDrawContext& CurrentFormulaDrawContext() { return drawContext; }

// The four fields are replaced together, so the context describes only the figure loaded last.
// Load it again before calculating for another figure.
void LoadFormulaDrawContext(const CDrawTechKLine& figure) {
  drawContext.plot = figure.PlotRect();
  drawContext.cursor = figure.CursorIndex();
  drawContext.firstShown = figure.FirstShown();
  drawContext.drawEnd = figure.DrawEnd();
}

bool CTechAnalysisObj::FollowsCursor() const {
  for (const IndicatorLine& line : lines_)
    if (line.drawAttribute4 & 1) return true;
  return false;
}

void ApplyDrawAttributes(IndicatorLine& line, const std::vector<double>& attributes, int& styleCounter) {
  auto nextStyle = [&] {
    // The counter moves on even when the settings have no style at that place, so later outputs do
    // not ask for the same place again.
    if (CLineProperty* style = GetPublicData()->GetLineProperty(styleCounter)) {
      line.colour = style->GetColor();
      line.widthIndex = style->penWidth;
      line.styleIndex = style->penStyle;
    }
    ++styleCounter;
  };
  const size_t count = std::min<size_t>(attributes.size(), 5);
  for (size_t j = 0; j < count; ++j) {
    // Such an attribute leaves its setting alone. The test must come before the cast, because
    // converting NaN or infinity to an integer is undefined.
    if (!std::isfinite(attributes[j])) continue;
    const int64_t v = static_cast<int64_t>(attributes[j]);
    switch (j) {
      case 0:
        if (v == -1) break;
        // Bit 0x100000 switches the line off by clearing 0x200000, and the mask below stops the
        // attribute from setting that bit itself. For example, 0x300000 on a default line leaves
        // 0x100000. Other bits are only added, so earlier style bits stay.
        if (v & 0x100000) line.style &= ~0x200000u;
        line.style |= static_cast<uint32_t>(v & ~int64_t(0x200000) & 0xFFFFFFFF);
        break;
      case 1:
        // The settings' style brings a width and a style index along with the colour. Attributes 2
        // and 3 are handled after this and so can override them.
        if (v == -1) nextStyle();
        else line.colour = static_cast<COLORREF>(v & 0xFFFFFF);
        break;
      case 2:
        if (v != -1) line.widthIndex = v > 5 || v < 0 ? 0 : static_cast<int>(v);
        break;
      case 3:
        if (v != -1) line.styleIndex = v > 10 || v < 0 ? 0 : static_cast<int>(v);
        break;
      default:
        line.drawAttribute4 = static_cast<int>(v);
        break;
    }
  }
  if (attributes.size() < 2) nextStyle();
}

int CTechAnalysisObj::OnCommand(UINT command, CQVView* view) {
  CQVBaseMainFrame* frame = GetBaseMainFrame(nullptr);
  if (!frame || !frame->GetFrameWnd()) return 0;
  // Copying is done here and needs a figure; the other commands go to the main frame. The frame
  // check above applies to both.
  if (command == CopyDataCommand) return figure_ ? CopyAllToClipboard(figure_->Bars(), figure_->DataCount()) : 0;
  return frame->OnTechCommand(static_cast<int>(command), name_.c_str(), GetKind() & 0xFF);
}

int CTechAnalysisObj::HitTest(const CDrawTechKLine& figure, int x, int y, int first, int count, uint32_t flags,
                              int* line) const {
  if (line) *line = -1;
  // The span is only checked here; the curve test below gets the whole line and the point.
  if (first < 0 || count <= 0 || first + count > figure.DataCount()) return -1;
  double hi = 0, lo = 0;
  if (!figure.DrawnRange(hi, lo)) return -1;
  const int kind = GetKind() & 0xFF;
  const bool overlayKind = kind == 2 || kind == 4 || kind == 8;
  for (size_t k = 0; k < lines_.size(); ++k) {
    const IndicatorLine& entry = lines_[k];
    if (!(entry.style & 0x200000) || entry.values.empty()) continue;
    // the lines drawn as sticks are tested as sticks
    uint32_t style = flags & ~DrawStyle::NotDrawLine;
    if (entry.name == "VOLUME") style |= DrawStyle::VolStick;
    else if (entry.name == "MACD") style |= DrawStyle::Stick;
    // DrawLines draws nothing for these three kinds, yet their lines can still be hit, through a
    // test of their own.
    if (overlayKind) style |= DrawStyle::HighLowHit;
    const int hit = figure.HitTestCurve(POINT{x, y}, entry.values, style, static_cast<int>(k));
    if (hit != -1) {
      if (line) *line = static_cast<int>(k);
      return hit;
    }
  }
  return -1;
}

int CTechAnalysisKLine::HitTest(const CDrawTechKLine& figure, int x, int y, int first, int count, uint32_t flags,
                                int* line) const {
  if (line) *line = -1;
  if (first < 0 || count <= 0 || first + count > figure.DataCount()) return -1;
  // Bars are tested before lines, so a bar wins where both lie under the mouse. In a wide table
  // only the lines are tested.
  if (!figure.IsWideTable()) {
    const int bar = figure.HitTestBar(x, y, first, count, flags);
    if (bar != -1) return bar;
  }
  return CTechAnalysisObj::HitTest(figure, x, y, first, count, flags, line);
}

void CTechAnalysisObj::DrawLines(CDC* dc, const CDrawTechKLine& figure, double hi, double lo) {
  // a selection, a trading system and coloured bars draw no lines: the
  // price bars carry their marks and colours
  const int kind = GetKind() & 0xFF;
  if (!dc || kind == 2 || kind == 4 || kind == 8) return;
  const std::vector<SlotPosition>& positions = figure.Positions();
  const int first = figure.FirstShown(), end = figure.DrawEnd();
  const KLineBar* bars = figure.Bars();
  const RECT plot = figure.PlotRect();
  // The body reaches this far to both sides of the bar's centre: a width of 7 gives 3, and the
  // frame from x - 3 up to x + 4, whose right edge is not drawn, is again 7 pixels wide.
  const int half = std::max(static_cast<int>(figure.BodyWidth()) / 2, 0);
  for (size_t k = 0; k < lines_.size(); ++k) {
    const IndicatorLine& line = lines_[k];
    if (!(line.style & 0x200000)) continue;
    const bool volume = line.name == "VOLUME", sticks = volume || line.name == "MACD";
    // VOLUME and MACD keep the sticks drawn below even if their style asks for a plot style; only
    // marks send them to the plot. Lines drawn by the plot skip the selection squares.
    if ((line.marks && line.marks->Marks()) || (!sticks && (line.style & PlotStyles))) {
      DrawPlotLine(dc, figure, line, line.colour != CLR_INVALID ? line.colour : LineColour(static_cast<int>(k)), hi,
                   lo);
      continue;
    }
    CPen pen(PS_SOLID, 1 + line.widthIndex, line.colour != CLR_INVALID ? line.colour : LineColour(static_cast<int>(k)));
    CPen* old = dc->SelectObject(&pen);
    bool drawing = false;
    for (int i = first; i < end && i < static_cast<int>(line.values.size()); ++i) {
      if (i - first >= static_cast<int>(positions.size())) break;
      const int32_t v = line.values[i];
      if (v == INT32_MAX) {
        // A gap lifts the pen, so the next value starts a new stroke instead of being joined
        // across the missing bars.
        drawing = false;
        continue;
      }
      const int x = static_cast<int>(positions[i - first].x);
      const int y = std::max<int>(plot.top, std::min<int>(plot.bottom, figure.YOfValue(v, hi, lo)));
      if (sticks) {
        // Volume stands on the bottom edge, MACD on the zero level. When zero lies outside the
        // range, the clamp moves the base to the nearest edge of the plot.
        const int base =
            volume ? plot.bottom : std::max<int>(plot.top, std::min<int>(plot.bottom, figure.YOfValue(0, hi, lo)));
        // Volume takes its direction from the bar's close against its open, and counts as falling
        // when there are no bars. MACD goes by the sign of its value, with 0 as rising.
        const bool rising = volume ? (bars && bars[i].close >= bars[i].open) : v >= 0;
        const COLORREF colour = rising ? RGB(255, 60, 60) : RGB(0, 255, 230);
        if (volume && half > 0) {
          RECT body{x - half, std::min(y, base), x + half + 1, std::max(y, base) + 1};
          CBrush brush(colour);
          dc->FrameRect(&body, &brush);
        } else {
          CPen stick(PS_SOLID, 1, colour);
          CPen* previous = dc->SelectObject(&stick);
          dc->MoveTo(x, base);
          dc->LineTo(x, y);
          // The local pen must be out of the device context before it is destroyed at the end of
          // this block.
          dc->SelectObject(previous);
        }
        continue;
      }
      if (drawing) dc->LineTo(x, y);
      else dc->MoveTo(x, y);
      drawing = true;
    }
    dc->SelectObject(old);
    if (static_cast<int>(k) == selectedLine) DrawSelectionMarks(dc, figure, line, hi, lo);
  }
}

void CTechAnalysisObj::DrawSelectionMarks(CDC* dc, const CDrawTechKLine& figure, const IndicatorLine& line, double hi,
                                          double lo) const {
  const std::vector<SlotPosition>& positions = figure.Positions();
  const int first = figure.FirstShown();
  const int end =
      std::min({figure.DrawEnd(), static_cast<int>(line.values.size()), first + static_cast<int>(positions.size())});
  if (first < 0 || end <= first) return;
  const RECT plot = figure.PlotRect();
  // about ten squares over the page, at least SelectionMarkGap pixels apart
  const float pitch = std::max(figure.Pitch(), 1.0f);
  // The largest of the three steps wins. With 200 bars at a pitch of 2 pixels, 200 / 10 = 20 beats
  // 12 / 2 = 6; with 30 bars at a pitch of 3, the gap's 4 beats 3.
  const int step = std::max({1, (end - first) / 10, static_cast<int>(SelectionMarkGap / pitch)});
  CBrush brush(line.colour != CLR_INVALID ? line.colour : LineColour(selectedLine));
  for (int i = first; i < end; i += step) {
    const int32_t v = line.values[i];
    // A square that falls on a gap is left out, not moved to a neighbouring bar.
    if (v == INT32_MAX) continue;
    const int x = static_cast<int>(positions[i - first].x);
    const int y = std::max<int>(plot.top, std::min<int>(plot.bottom, figure.YOfValue(v, hi, lo)));
    RECT mark{x - 2, y - 2, x + 3, y + 3};
    dc->FillRect(&mark, &brush);
  }
}

std::string CTechAnalysisObj::FormatExportHeader(const char* separator) const {
  std::string text;
  for (const IndicatorLine& line : lines_) {
    text += line.name.empty() ? name_ : name_ + "." + line.name;
    text += separator;
  }
  return text;
}

std::string CTechAnalysisObj::FormatExportRow(int index, const char* separator) const {
  std::string text;
  if (index < 0 || index >= dataCount_ || lines_.empty()) return text;
  for (const IndicatorLine& line : lines_) {
    if (index < static_cast<int>(line.values.size()) && line.values[index] != INT32_MAX) {
      char value[64];
      snprintf(value, sizeof value, "%-.3f", line.values[index] / line.unit);
      text += value;
    }
    // The separator is written for a gap as well, so the columns stay under the names of
    // FormatExportHeader.
    text += separator;
  }
  return text;
}

void CTechAnalysisObj::AppendLineValues(std::string& text, int i) const {
  char field[64];
  for (const IndicatorLine& line : lines_) {
    if (i < static_cast<int>(line.values.size()) && line.values[i] != INT32_MAX) {
      snprintf(field, sizeof field, "%f\t", line.values[i] / line.unit);
      text += field;
    } else {
      text += "\t";
    }
  }
}

std::string CTechAnalysisObj::ClipboardText(const KLineBar* bars, int count) const {
  std::string text = " 时  间  \t";
  for (const IndicatorLine& line : lines_) text += (line.name.empty() ? name_ : line.name) + "\t";
  char field[64];
  if (!lines_.empty()) {
    text += "\r\n";
    // The rows end at the shorter of the caller's bars and this object's data count.
    for (int i = 0; i < count && i < dataCount_; ++i) {
      snprintf(field, sizeof field, "%d\t", static_cast<int>(bars[i].date));
      text += field;
      AppendLineValues(text, i);
      text += "\r\n";
    }
    return text;
  }
  // An object without lines finishes the same heading row with the price fields. Its prices are
  // written as the stored whole numbers, while RangeClipboardText divides them by the price unit.
  text += "开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t\r\n";
  for (int i = 0; i < count; ++i) {
    const KLineBar& bar = bars[i];
    snprintf(field, sizeof field, "%d\t%d\t%d\t%d\t%d\t%d\t%d\t\r\n", static_cast<int>(bar.date), bar.open, bar.high,
             bar.low, bar.close, static_cast<int>(bar.volume), bar.amount);
    text += field;
  }
  return text;
}

namespace {
// Puts the text on the clipboard as CF_TEXT; false where the clipboard is
// busy or refuses it, and nothing was copied.
bool PutOnClipboard(const std::string& text) {
  if (!::OpenClipboard(nullptr)) return false;
  // Once this succeeds the old contents are gone, so a failure further down leaves the clipboard
  // empty.
  if (!::EmptyClipboard()) {
    ::CloseClipboard();
    return false;
  }
  // SetClipboardData needs a movable block, and CF_TEXT ends at a zero byte, hence the extra byte.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  void* at = block ? ::GlobalLock(block) : nullptr;
  if (!at) {
    if (block) ::GlobalFree(block);
    ::CloseClipboard();
    return false;
  }
  memcpy(at, text.c_str(), text.size() + 1);
  ::GlobalUnlock(block);
  // On success the system owns the block and it must not be freed here; only a refused block is
  // still ours to free.
  if (!::SetClipboardData(CF_TEXT, block)) {
    ::GlobalFree(block);
    ::CloseClipboard();
    return false;
  }
  ::CloseClipboard();
  return true;
}
}  // namespace

int CTechAnalysisObj::CopyAllToClipboard(const KLineBar* bars, int count) const {
  if (!bars || count <= 0) return 0;
  if (!PutOnClipboard(ClipboardText(bars, count))) return 0;
  ::MessageBox(nullptr, "数据已复制到剪贴板上！", "提示", MB_OK | MB_ICONINFORMATION);
  return 1;
}

bool CTechAnalysisObj::RangeOfSelection(const CDrawTechKLine* figure, int& first, int& count) {
  if (!figure) return false;
  // the record holds the count and the last bar, as a range zoom shows
  // them: the bars last - count + 1 to last, those shown
  count = static_cast<int>(figure->zoomRecord.a);
  int last = static_cast<int>(figure->zoomRecord.b);
  const int shownEnd = std::min(figure->DataCount(), figure->FirstShown() + figure->ShownCount());
  if (count - 1 < 0) return false;
  // A count of 20 ending at bar 119 starts at bar 100. If the shown bars end at 110, last becomes
  // 109 and 10 bars are left.
  first = last - count + 1;
  if (first >= shownEnd) return false;
  if (first < 0) first = 0;
  if (last >= shownEnd) last = shownEnd - 1;
  // A selection that ends before bar 0 gives 0 or less here, and the final test then reports it as
  // empty.
  const int held = last - first + 1;
  if (count > held) count = std::min(held, figure->DrawEnd());
  return count > 0;
}

std::string CTechAnalysisObj::RangeClipboardText(const CDrawTechKLine* figure, int first, int count) const {
  const KLineBar* bars = figure ? figure->Bars() : nullptr;
  if (!bars) return std::string();
  CQVView* view = const_cast<CDrawTechKLine*>(figure)->GetView();
  StockUserInfo* stock = view ? view->GetCurrentStock() : nullptr;
  int unit = stock ? GetPriceUnit(&stock->codeInfo) : 0;
  // Without a stock, or with a unit of 0, prices are divided by 1000, so that 10500 reads 10.50
  // with the two decimals used when there is no stock.
  if (unit == 0) unit = 1000;
  const int decimals = stock ? GetPriceDecimals(&stock->codeInfo) : 2;
  std::string text = " 时  间  \t开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t";
  for (const IndicatorLine& line : lines_) text += (line.name.empty() ? name_ : line.name) + "\t";
  text += "\r\n";
  char field[64];
  auto price = [&](int32_t value) {
    snprintf(field, sizeof field, "%.*f\t", decimals, static_cast<double>(value) / unit);
    text += field;
  };
  for (int i = first; i < first + count && i < figure->DataCount(); ++i) {
    const KLineBar& bar = bars[i];
    snprintf(field, sizeof field, "%d\t", static_cast<int>(bar.date));
    text += field;
    for (int32_t value : {bar.open, bar.high, bar.low, bar.close}) price(value);
    snprintf(field, sizeof field, "%d\t%d\t", static_cast<int>(bar.volume), bar.amount);
    text += field;
    AppendLineValues(text, i);
    text += "\r\n";
  }
  return text;
}

int CTechAnalysisObj::CopyRangeToClipboard(const CDrawTechKLine* figure) const {
  int first = 0, count = 0;
  // The bars are checked here because the message below reads the first and last date straight
  // from them.
  if (!RangeOfSelection(figure, first, count) || !figure->Bars()) return 0;
  if (!PutOnClipboard(RangeClipboardText(figure, first, count))) return 0;
  const KLineBar* bars = figure->Bars();
  char message[128];
  snprintf(message, sizeof message, "已复制%d至%d数据到剪贴板上!", static_cast<int>(bars[first].date),
           static_cast<int>(bars[first + count - 1].date));
  ::MessageBox(nullptr, message, "提示", MB_OK | MB_ICONINFORMATION);
  return 1;
}

CTechAnalysisKLine::CTechAnalysisKLine(CDrawTechKLine* figure) : CTechAnalysisObj(figure) { name_ = "KLINE"; }

void CTechAnalysisKLine::CalcRange(int first, int end, int reset) {
  if (!BeginRange(first, end, reset)) return;
  const KLineBar* bars = figure_ ? figure_->Bars() : nullptr;
  double high = 0, low = 0;
  if (bars) {
    int32_t h = INT32_MIN, l = INT32_MAX;
    for (int i = first; i < end; ++i) {
      // A bar with date 0 is an empty slot; its prices would pull the range off. If only such bars
      // are found, the range is 0 to 0.
      if (bars[i].date == 0) continue;
      h = std::max(h, bars[i].high);
      l = std::min(l, bars[i].low);
    }
    if (h != INT32_MIN) {
      high = h;
      low = l;
    }
  }
  max_ = high;
  min_ = low;
  // The order matters: the lower margin is taken from the range already widened at the top. A high
  // of 110 and a low of 100 give 110.5, then 100 - 10.5 * 0.05 = 99.475.
  if (max_ != NoMax) max_ = max_ + (max_ - min_) * 0.05;
  if (min_ != NoMin) min_ = min_ - (max_ - min_) * 0.05;
  // With reset at 2 the marks cover the span passed in; otherwise they cover the figure's shown
  // bars, whatever span was measured.
  if (reset == 2) CalcMarks(first, end);
  else if (figure_) CalcMarks(figure_->FirstShown(), figure_->DrawEnd());
}

void CTechAnalysisKLine::CalcMarks(int first, int end) {
  const KLineBar* bars = figure_ ? figure_->Bars() : nullptr;
  // A bad span keeps the earlier marks; only an object without data has them cleared to -1.
  if (dataCount_ == 0 || !bars || !(first < end && first >= 0 && end <= dataCount_)) {
    if (dataCount_ == 0) lowIndex_ = highIndex_ = -1, lowValue_ = highValue_ = -1;
    return;
  }
  lowIndex_ = highIndex_ = -1;
  lowValue_ = NoMin;
  highValue_ = NoMax;
  volumeSum_ = 0;
  for (int i = first; i < end; ++i) {
    if (bars[i].date == 0) continue;
    // The strict comparisons here and below keep the first bar when several share the same low or
    // high.
    if (bars[i].low < lowValue_) lowValue_ = bars[i].low, lowIndex_ = i;
    if (bars[i].high > highValue_) highValue_ = bars[i].high, highIndex_ = i;
    volumeSum_ += bars[i].volume;
  }
}

CTechAnalysisMIKE::CTechAnalysisMIKE(CDrawTechKLine* figure) : CTechAnalysisObj(figure) {
  name_ = "MIKE";
  params_ = {25};
  lines_.resize(7);
}

void CTechAnalysisMIKE::Calculate(const KLineBar* bars, int first, int end) {
  if (!bars || !(first < end && first >= 0 && end <= dataCount_)) return;
  // The first parameter is used as a divisor below, so a parameter under 1 ends the calculation
  // with the lines untouched.
  for (int32_t p : params_)
    if (p < 1) return;
  const int n = params_[0];
  for (IndicatorLine& line : lines_)
    if (static_cast<int>(line.values.size()) < dataCount_) line.values.resize(dataCount_, INT32_MAX);
  for (int i = first; i < end; ++i) {
    // Bars without n bars before them get 0, not the gap mark, so they count as real values.
    if (i < n) {
      for (IndicatorLine& line : lines_) line.values[i] = 0;
      continue;
    }
    int64_t hh = INT32_MIN, ll = INT32_MAX, s = 0;
    // The window is the n bars before bar i and leaves out bar i itself. s adds up the mean of
    // high, low and close, rounded toward zero for each bar.
    for (int k = i - n; k < i; ++k) {
      hh = std::max<int64_t>(hh, bars[k].high);
      ll = std::min<int64_t>(ll, bars[k].low);
      s += (static_cast<int64_t>(bars[k].high) + bars[k].low + bars[k].close) / 3;
    }
    // Multiplying by n first leaves a single division at the end, which loses less to rounding.
    // With n = 2, hh = 14, ll = 9 and s = 22 the first six lines are 13, 16, 19, 8, 6 and 4; the
    // seventh is the bar's own close. The sums are 64-bit so that adding many prices does not
    // overflow.
    const int64_t values[7] = {(2 * s - n * ll) / n, ((hh - ll) * n + s) / n, (2 * hh - ll) * n / n,
                               (2 * s - n * hh) / n, ((ll - hh) * n + s) / n, (2 * ll - hh) * n / n,
                               bars[i].close};
    for (int k = 0; k < 7; ++k) lines_[k].values[i] = static_cast<int32_t>(values[k]);
  }
}

// The caller owns the new object and has to give it a figure with SetFigure. A null name passes
// over the strict test and gives the plain object.
CTechAnalysisObj* CreateTechAnalysisObj(const char* name, bool strict) {
  static const struct {
    const char* name;
    int style;
  } styles[] = {{"KLINE", BarStyle::Candles}, {"CLOSE", BarStyle::CloseLine},   {"BAR", BarStyle::Ohlc},
                {"TWR", BarStyle::Tower},     {"CNDEQV", BarStyle::EquiVolume}, {"NEWPRICE", NewPriceStyle},
                {"XO", BarStyle::PointFigure}};
  if (name) {
    for (const auto& s : styles) {
      if (strcasecmp(name, s.name) == 0) {
        // The object is named KLINE whichever style was asked for; the style alone tells them
        // apart.
        auto* object = new CTechAnalysisKLine;
        object->SetBarStyle(s.style);
        return object;
      }
    }
    if (strict) return nullptr;
  }
  return new CTechAnalysisObj;
}
