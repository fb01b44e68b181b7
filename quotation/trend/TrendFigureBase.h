#pragma once
// CTrendFigureBase, the time-axis figure every trend figure builds on: a
// figure of `slotCount` points across its plot (one x position per point,
// the first shown point and the shown count), a vertical range from
// `bottomValue` to `topValue` with `divCount` divisions, a title band of
// its own height above the plot, and the cursor readout index. It draws a
// frame, the grid and series as lines or bars with the pens of the chart
// settings' line styles. The K-line figure's own time-axis mode replaces it
// once the K-line charts exist; the trend figures use only what is here.
//
// TrendPaneLink is what a trend figure asks of the pane it lies in: the
// pane's scale state, its style word, its title line and its overlays.
#include <afxwin.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "quotation/chart/Figure.h"
#include "quotation/trend/TrendFormula.h"
#include "quotation/trend/TrendRecords.h"

// The pane's scale state: the shared fraction of the price axis and its
// mode (0 own scale, 1 shared percentage scale, 2 fixed ±10 %), with the
// fraction saved while the fixed scale is shown. Every pane has its own.
struct TrendScale {
  double fraction = 0;
  uint8_t mode = 0;
  double saved = 0;
  bool hasSaved = false;
};

class CGraphics;
class CTrendFigureBase;

class TrendPaneLink {
 public:
  virtual ~TrendPaneLink() = default;
  virtual TrendScale* GetTrendScale() { return nullptr; }
  virtual uint32_t GetPaneStyle() const { return 0; }
  // Draws the pane's title line in the figure's title band; answers its right end.
  virtual int DrawTitleLine(CDC* dc, CTrendFigureBase* figure) { return 0; }
  // Gives every overlay the main figure's rectangle.
  virtual void RelayoutOverlays(const RECT& rect) {}
  virtual StockUserInfo* GetPaneStock() { return nullptr; }
  // The pane's selected overlay (drawn highlighted), -1 for none.
  virtual int GetSelectedOverlay() const { return -1; }
  virtual void SetSelectedOverlay(int ordinal) {}
  // The points between two divisions of the time axis under a figure of
  // `points` points: whole half hours, as many as keep the axis to eight
  // divisions at most.
  virtual int TimeAxisStep(int points) const;
};

// Colours of the chart settings' items, by id, with a fallback.
COLORREF ChartColour(int id, COLORREF fallback);

class CTrendFigureBase : public CQVMinuteFigure {
 public:
  CTrendFigureBase(const RECT& rect, int titleBand);

  int SetRect(const RECT& rect, CQVView* view) override;
  void SetDataCount(int count) override;
  void Recalc() override;
  int HitTestIndex(int x, int y, bool exact) const override;
  // (index, value) of a pixel and back, over bottomValue .. topValue.
  DoublePoint PointToValue(int x, int y) override;
  POINT ValueToPoint(double index, double value) const override;

  void SetPaneLink(TrendPaneLink* link) { link_ = link; }
  TrendPaneLink* GetPaneLink() const { return link_; }
  void SetDivisionCount(int count) {
    divCount = count;
    Recalc();
  }
  int HalfDivisions() const { return divCount / 2; }
  // The plot: the bounds less the title band (with a value text at the top
  // line at least the plot's title height), the value texts' margins and,
  // with the bottom margin's option bit, the time axis's band below it.
  RECT GetPlotArea() const { return plotArea_; }
  RECT GetTitleBand() const;
  int GetTitleBandHeight() const { return titleBand_; }
  // The x of a point, -1 outside 0 .. slotCount - 1.
  int XOfIndex(int index) const;
  // The y of a value on the range bottomValue .. topValue.
  int YOfValue(double value) const;
  // min(capacity - first shown, shown, points - first shown).
  int DrawnCount(int points) const;
  // The replay: the first point and the position drawn up to (exclusive).
  void SetReplayRange(int first, int position) {
    replayValues_[0] = first;
    replayValues_[2] = position;
  }
  // The points of a replay drawing: from the replay's first point up to its
  // position, within the shown points; the first of them in `first`.
  int ReplayCount(int points, int& first) const;
  // What the pane draws of a replaying figure: the figures with a replay
  // drawing of their own give it, the others draw as usual.
  using CReplayer::DrawReplay;
  virtual void DrawReplay(CDC* dc, const RECT& clip) { Draw(dc, clip); }
  int GetDrawEnd(int points) const { return std::min(points, firstShown + shownCount); }

  // A formula dropped on the pane, drawn by the figure (owned; null takes
  // it away), and the pane's minute records it is calculated over (prices
  // in `unit`); the records are calculated at once when there is one.
  void SetIndicator(std::unique_ptr<TrendIndicator> indicator);
  TrendIndicator* GetIndicator() const { return indicator_.get(); }
  void SetCalcData(const StockDayRecord* records, int count, int kind, int unit);

  // The figure's own redraw: its rectangle through the view.
  void RedrawSelf(CQVView* view);
  // The whole figure's rectangle or the plot, as the next redraw covers.
  RECT GetRedrawArea() const { return redrawRect_; }

  int firstShown = 0;
  int shownCount = 241;
  double topValue = 0, bottomValue = 0;
  double step = 0;
  int cursorIndex = -1;
  int lastCursor = -1;
  int titleEnd = 0;
  // The plot option bits (PlotStyle) the figure and its pane set and clear:
  // the margins beside the plot (laid out again with the rectangle) and the
  // value texts drawn in them.
  uint32_t graphicsFlags = PlotStyle::Initial;
  CString titleText;  // the figure's title: the instrument's name

 protected:
  // Drawing helpers inside a figure's Draw.
  void FillBackground(CDC* dc);
  // The plot's frame (CGraphics::DrawPlotFrame), its horizontal grid lines
  // at the value divisions (CGraphics::DrawHorzGridLines) and its vertical
  // ones at the time axis's divisions (CGraphics::DrawVertGridLines); then,
  // with the option bits of the horizontal texts, the time axis in the band
  // below the plot.
  void DrawFrameAndGrid(CDC* dc);
  // The time texts of the axis's divisions (the pane's times of their
  // points) with their ticks, in the chart settings' axis font and colours.
  void DrawTimeAxis(CDC* dc);
  // The value texts of the scale from `bottom` to `top` (values in `unit`
  // with `decimals`) in the margins the option bits keep beside the plot, one
  // at every division: plain texts give the values on the left, coloured by
  // their side of the reference, and the percentages against it (the values
  // with 0x2000000) on the right.
  // The scale's values beside the plot, in the settings' axis text colour
  // or in `colour` when one is given.
  void DrawValueTexts(CDC* dc, double bottom, double top, double reference, int unit, int decimals,
                      COLORREF colour = CLR_INVALID);
  // The reference's line across the plot, in the middle line's style.
  void DrawReferenceLine(CDC* dc, double value);
  void DrawPolyline(CDC* dc, const int32_t* values, int first, int count, double top, double bottom, COLORREF colour,
                    int stride = 1);
  void DrawPriceLine(CDC* dc, const TrendPriceRecord* points, int first, int count, double top, double bottom,
                     COLORREF colour, bool markers);
  // Bars from `base` to each value; `colourOf` picks a bar's colour.
  template <typename ColourOf>
  void DrawBars(CDC* dc, const int32_t* values, int first, int count, double top, double bottom, ColourOf colourOf);
  // One title row of (text, value, colour, decimals) items from x; answers the end.
  struct TitleText {
    CString text;
    double value;
    COLORREF colour;
    int decimals;
  };
  int DrawTitleRow(CDC* dc, int x, const std::vector<TitleText>& items);
  // The indicator's lines over the shown points: on top .. bottom with the
  // values times `scale`, or on their own range when top equals bottom.
  // Answers the number of lines drawn.
  int DrawIndicator(CDC* dc, double top, double bottom, double scale);
  static COLORREF IndicatorColour(int line);

  std::unique_ptr<TrendIndicator> indicator_;
  int calcUnit_ = 1;  // the price unit of the calculation records

  TrendPaneLink* link_ = nullptr;
  int titleBand_ = 0;
  RECT plotArea_{};
};

template <typename ColourOf>
void CTrendFigureBase::DrawBars(CDC* dc, const int32_t* values, int first, int count, double top, double bottom,
                                ColourOf colourOf) {
  if (!values || top == bottom) return;
  double saveTop = topValue, saveBottom = bottomValue;
  topValue = top;
  bottomValue = bottom;
  const int baseY = YOfValue(bottom);
  for (int i = first; i < first + count; ++i) {
    if (values[i] == NoSeriesValue || values[i] <= bottom) continue;
    CPen pen(PS_SOLID, 1, colourOf(i));
    CPen* old = dc->SelectObject(&pen);
    const int x = XOfIndex(i);
    dc->MoveTo(x, baseY);
    dc->LineTo(x, YOfValue(values[i]));
    dc->SelectObject(old);
  }
  topValue = saveTop;
  bottomValue = saveBottom;
}
