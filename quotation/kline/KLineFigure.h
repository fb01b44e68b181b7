#pragma once
// CDrawTechKLine, the K-line figure: a run of bars at a pitch taken from the
// zoom level (K-line mode) or spread evenly over the plot (time-axis mode),
// the bar position table every drawing, hit test and index lookup reads,
// the vertical range of its indicator, scrolling, zoom records, replay and
// the conversion of bar dates. The figure only points at its bars; whoever
// owns them hands it the new pointer, or a count of 0, when they change.
#include <afxwin.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/chart/Figure.h"
#include "quotation/kline/KLineData.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

// A zoom state the figure sends to its pane and the pane stacks.
struct ZoomInAndOutData {
  uint8_t kind = 0;  // 1 range, 2 back from range, 3 delta, 4 back from delta, 5 clear the stack
  float a = 0, b = 0;
  ZoomInAndOutData* next = nullptr;  // owned
  ~ZoomInAndOutData() { delete next; }
};

// The figures' menus the view shows at a point: the view's object command
// of the menu's id with this record (26010, 26015 and 26060) or with the
// point alone (26006, 26009, 26080). The line-study menu (26015) has its
// first item, the study's properties, as its default. The view checks the listed items, deletes
// the removed ones and sends the chosen command to itself (and so to the
// pane), or to the main window when the record says so.
namespace FigureMenu {
constexpr int Range = 26005, Indicator = 26006, BarStyle = 26009, ValueAxis = 26010, LineStudy = 26015, Periods = 26060,
              Overlay = 26080;
// The range menu's items: its zoom, its statistics, its copy.
constexpr UINT RangeZoomItem = 28714, RangeStatisticsItem = 28716, RangeCopyItem = 28739;
}  // namespace FigureMenu
struct FigureMenuRequest {
  int menu = 0;
  POINT point{};  // in the view's client units
  std::vector<UINT> checked;
  std::vector<UINT> removed;
  bool toMainFrame = false;
};

// One piece of a figure's title line.
struct TitleItem {
  CString text;
  COLORREF colour;
};

// A date and time as the replay exchanges them.
struct BarTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0;
};

// What the figure needs of its indicator: the value range over a run of
// bars, the marks over the page and the drawing of its bars.
class KLineIndicator {
 public:
  virtual ~KLineIndicator() = default;
  virtual void CalcMaxMin(int first, int end) = 0;
  virtual double GetMax() const = 0;
  virtual double GetMin() const = 0;
  virtual void CalcMarks(int first, int end) {}
  virtual int GetMaxParam() const { return 0; }
  // The bars before the first one its values need: its longest parameter
  // below `below` (longer ones are no look-back); 0 for none.
  virtual int LookBack(int below) const { return 0; }
  virtual bool IsKLine() const { return false; }
  // The bar style of price bars (BarStyle), -1 for candles or none.
  virtual int BarStyle() const { return -1; }
  // Draws the indicator's lines over the shown bars between the values lo
  // (bottom of the plot) and hi (top); nothing for price bars.
  virtual void DrawLines(CDC* dc, const class CDrawTechKLine& figure, double hi, double lo) {}
  // The formula the indicator draws, or null; its kind byte (1 technical,
  // 2 selection, 4 trading system, 8 coloured bars; 0 for price bars).
  virtual const CExpression* GetExpression() const { return nullptr; }
  virtual int GetKind() const { return 0; }
  // What one of the indicator's values is in the numbers it shows (the
  // value axis writes value / unit).
  virtual double ValueUnit() const { return 1; }
  // A change of the indicator's settings: the formula is read anew at the
  // next calculation. 1 when the indicator takes the change.
  virtual int OnSettingsChange(int first, int second, const uint8_t* record) { return 0; }
  // On a percentage axis: the values `low` and `high` percent off the
  // figure's reference price; false when the indicator keeps its own range.
  virtual bool PercentRange(const class CDrawTechKLine& figure, double low, double high, double& lo, double& hi) const {
    return false;
  }
};

namespace KLineMode {
constexpr uint16_t TimeAxis = 1;
constexpr uint16_t KLine = 2;
constexpr uint16_t MoveCost = 4;
constexpr uint16_t Flipped = 8;
}  // namespace KLineMode

namespace KLineOption {
constexpr uint32_t PeriodSeparators = 0x4;
constexpr uint32_t RightAligned = 0x20;
constexpr uint32_t PanUpper = 0x40;
constexpr uint32_t MoveCostInPrice = 0x200000;   // the distribution inside the price figure
constexpr uint32_t MoveCostWithDays = 0x400000;  // the distribution with the day bars
constexpr uint32_t MoveCostViews = 0x1000000 | 0x2000000 | 0x800000;
}  // namespace KLineOption

constexpr float FitAllMarker = 0.01f;
constexpr int ZoomLevels = 17;
extern const float ZoomTable[ZoomLevels];
extern const float WideZoomTable[ZoomLevels];

struct DataTipInfo;

class CDrawTechKLine : public CQVMinuteFigure {
 public:
  // Moving-cost figure.
  CDrawTechKLine();
  // K-line (level >= 0) or time-axis (level -1) figure.
  CDrawTechKLine(const RECT& rect, const FigureMargins& margins, int level);
  ~CDrawTechKLine() override;

  int SetRect(const RECT& rect, CQVView* view) override;
  void SetDataCount(int count) override;
  void Recalc() override;
  void Draw(CDC* dc, const RECT& clip) override;
  // The chart image list's images 27, 59, 58 and 57 at the right end of
  // the figure's top edge (27 right-most, 16 pixels apart); nothing without
  // the list.
  virtual void DrawCornerIcons(CDC* dc, const RECT& clip);
  static constexpr int CornerIconImages[4] = {27, 59, 58, 57};

  // ---- the title line
  // The title band above the plot (the plot frame inset by one pixel, one
  // line high) from the title end of the region's previous figure (plus the
  // title offset) to this figure's title end.
  RECT GetTitleRect() const;
  bool HitTestTitle(int x, int y) const;
  // The value-axis band beside the plot (on the side the value axis lies),
  // from the plot's top to its bottom; empty for a figure without one.
  RECT GetValueAxisRect() const;
  // Where a press lies: 14 in the value-axis band, 15 in the title band
  // (the indicator's name), 0 elsewhere.
  int HitTestAxisArea(int x, int y) const;
  // The value-axis menu's marks: the scale mode's item (28744 ratio, 28745
  // equal parts, 28746 logarithmic, 28747 golden section; a linear scale
  // 28733 on a percentage axis, else 28732), 28736 while flipped, 28734
  // while the prices are reciprocal; 28734 is removed unless allowed.
  FigureMenuRequest ValueAxisMenu(POINT point, bool reciprocalAllowed, bool reciprocal) const;
  // Writes the figure's title items from its title area's left end, in
  // their colours; a title drawn before for another cursor bar is erased
  // first in the background colour. Nothing for a hidden figure or one
  // without an indicator; the x where the title ends.
  int DrawTitle(CDC* dc, const std::vector<TitleItem>& items);
  // The visible figure before this one in its region, whose title this
  // one's follows (the pane sets it); null for the first.
  void SetTitleNeighbour(const CDrawTechKLine* previous) { titleNeighbour_ = previous; }
  void SetTitleOffset(int offset) { titleOffset_ = offset; }
  int TitleEnd() const { return titleEnd_; }
  int DrawnCursor() const { return drawnCursor_; }

  // The zoom box: the bars around `bar` at level 8 in `rect`, the bar in
  // the middle marked by a dotted yellow line; the figure is as it was
  // afterwards.
  void DrawMagnified(CDC* dc, int bar, const RECT& rect);
  bool IsMagnified() const { return magnified_; }

  // A moving-cost figure outside day bars writes "移动成本分布\r只能在日线图上显示"
  // centred in the view's first object; whether it did.
  bool DrawMoveCostNotice(CDC* dc);
  // The moving-cost distribution of the cursor bar (the newest without a
  // cursor) over day bars, in the view the chart options choose (by age
  // 0x1000000, by recency 0x2000000, five shades 0x800000; none: nothing),
  // with the program's settings and palette and the legend in the view's
  // first object. 1 when it was drawn.
  int DrawMoveCost(CDC* dc, const RECT& clip);
  // The circulating capital in shares the distribution goes back to;
  // negative when it is not known (then every bar up to the cursor counts).
  void SetCirculatingCapital(double shares) { capital_ = shares; }
  // The moving-cost side figure (object 40008 of the view): with option
  // 0x400000 and without 0x200000 a price figure of day bars hands it its
  // bars, cursor and value range, so that both share the price axis.
  static constexpr uint32_t MoveCostSideId = 40008;
  // Answers whether the side figure's bars, cursor, options or range changed.
  bool ShareScaleWith(const CDrawTechKLine& price, double hi, double lo);
  // The side figure: the figure's own view's object 40008, else the one the
  // right-hand cost pane published on the view's main frame; null for none.
  CDrawTechKLine* MoveCostSide();
  // The side figure takes the bars, cursor and range (ShareScaleWith); one
  // shown in another view is drawn again there when that changed them.
  void FeedMoveCostSide(CDrawTechKLine* side, double hi, double lo);
  // The hook of a rectangle change of the price figure; nothing here.
  virtual int SyncRect(const RECT&) { return 0; }
  bool IsKLineFigure() const override { return mode_ == KLineMode::KLine; }
  // The main K-line figure of its pane (the pane marks it).
  bool IsMainKLine() const override { return mainKLine_ != 0; }
  void SetMainKLine(bool main) { mainKLine_ = main ? 1 : 0; }
  // An indicator change handed on by the figure's group: the indicator
  // takes it and the figure recalculates and redraws. 1 when it was taken,
  // 0 without an indicator or when the indicator refuses it.
  int OnIndicatorChange(int first, int second, const uint8_t* record) override;
  // The indicator's formula and kind byte: null and -1 without one.
  const CExpression* GetIndicatorExpression() const override;
  int GetIndicatorKind() const override;

  // The bars shown and their count; `item` tells that a data item backs
  // them (fit-all then fits its records).
  void SetKLineData(const KLineBar* bars, int count, bool item = true);
  // The indicator; owned.
  void SetIndicator(KLineIndicator* indicator);
  KLineIndicator* GetIndicator() const { return indicator_; }
  const KLineBar* Bars() const { return bars_; }
  // The wide table is used in a single-figure pane.
  void SetSingleFigurePane(bool single) { wide_ = single; }
  bool IsWideTable() const { return wide_; }
  // The pane's active figure (1) or another (0): an inactive figure that
  // stays inactive is not redrawn.
  void SetActive(int flag);
  // The figure has an indicator, is the active one and is shown.
  bool IsActiveShown() const { return indicator_ && active_ && IsVisible(); }
  void SetChartOptions(uint32_t options) { options_ = options; }
  // The period of the bars (1 to 5 minutes, 6 days, 7 to 9 longer); 0 for
  // a figure without a pane, which then draws no period separators.
  void SetPeriodKind(int kind) { periodKind_ = kind; }
  // The first bar at or after `index` whose time label differs from the
  // bar before `index` (a new month for days, a new year for kinds 7 to 9,
  // a new time of day otherwise), with that label; -1 when there is none
  // or the index lies outside the bars.
  static int NextAxisLabel(const KLineBar* bars, int count, int kind, int index, std::string* label);
  // Dotted lines where the period changes, at least 20 pixels apart; the
  // x of each line drawn.
  std::vector<int> DrawPeriodSeparators(CDC* dc);
  // An overlay figure draws on the scale of the first figure of its region
  // and leaves the grid to it; null for a figure of its own.
  void SetScaleFigure(const CDrawTechKLine* figure) { scaleFigure_ = figure; }
  const CDrawTechKLine* GetScaleFigure() const { return scaleFigure_; }
  // The percentage axis (the overlay commands switch it): the indicators
  // then take their range from the reference price.
  // Its limits are the pane's: -50 and 50 percent unless it sets others.
  void SetPercentAxis(bool percent) { percentAxis_ = percent; }
  void SetPercentLimits(double low, double high) { percentLow_ = low, percentHigh_ = high; }
  bool IsPercentAxis() const { return percentAxis_; }
  // The open of the first bar with a date from the first shown one to the
  // draw end; 2147483647 without one.
  double GetReferencePrice() const;
  // The y of a value between lo (plot bottom) and hi (plot top).
  int YOfValue(double value, double hi, double lo) const;

  // The value range the figure draws between its plot's bottom (lo) and
  // top (hi): its own, the first figure's of its region for an overlay,
  // the shown bars' for a figure without indicator; false when empty.
  bool DrawnRange(double& hi, double& lo) const;
  // Hit tests of the indicator objects over the shown bars, at a point of
  // the view: the index (counted from `first`, the first shown bar for -1)
  // of the bar whose body holds the point; -1 for none, without bars or
  // for a negative first.
  int HitTestBar(int x, int y, int first, int count, uint32_t flags = 0) const;
  // A line of one value per bar (INT32_MAX: none) drawn in `style`
  // (DrawStyle bits): the index of the bar, counted from the first shown
  // one, near whose value the line passes; -1 for none. A `divisor` above 0
  // makes sticks trunc(body width / divisor) wide.
  int HitTestCurve(POINT point, const std::vector<int32_t>& values, uint32_t style, int lineIndex,
                   int divisor = 0) const;

  // Whether the figure takes a zoom level: any level but 0 (after
  // clamping) at once; for fit-all (0) the plot margins are measured anew
  // (on the view window's device context when there is one), a figure of an
  // indicator other than price bars takes the measured text height as its
  // division height, and the level is taken only when the figure has at
  // least as many bars as it shows now.
  int MeasureFitAll(int level);
  // Answers how many more bars the figure could show than it has.
  int SetZoomLevel(int level, CQVView* view = nullptr, const CDrawTechKLine* source = nullptr, int shown = 0);
  int ScrollTo(CQVView* view, int first);
  // After a push: the page's range (taken) widened to the union with the
  // scale before (`oldMax`, `oldMin`) and made whole when it reaches
  // beyond it, else the scale before, which never shrinks between pushes.
  // Nothing in the pan's vertical window or without a scale before.
  void HoldScale(double oldMax, double oldMin);
  // A range selected by a right drag from x1 to x2: from the bar before the
  // one under x1 to the one under x2 (the last drawn where there is none).
  // Over five bars or more the zoom record becomes kind 1 (the count, the
  // last bar) with its chained record kind 2 (the pitch and the cursor bar
  // before the zoom), sent to the pane for code 0, 12 and 13; two to four
  // bars change nothing (1); one or none, or bars already at the widest
  // pitch, redraw the figure and answer 0.
  int ZoomRange(int x1, int x2, int code, CQVView* view = nullptr);
  // A range selected without a zoom, for the range menu: the bars from the
  // one under x1 to the one under x2 (in either order; beside the bars the
  // first or last drawn one). From two bars on the zoom record becomes
  // kind 1 (the count, the last bar) with its chained record kind 2, as a
  // zoom into it would leave them; the count of its bars, or 0 (the figure
  // redrawn) for one bar or none.
  int SelectRange(int x1, int x2, CQVView* view = nullptr);
  // The zoom record of a range of `count` bars ending at bar `last` (kind 1)
  // with its chained way back (kind 2: the pitch and the cursor bar now).
  void RecordRangeZoom(int count, int last);
  // The range the framework's drag loop selected with the right button:
  // ZoomRange with its code (12 or 13). A left-button range (no code, the
  // rubber band of the selection tool) is left to the line studies: 0.
  int OnDragRange(int x0, int y0, int x1, int y1, const uint8_t* code) override {
    return code ? ZoomRange(x0, x1, *code) : 0;
  }
  // A step of the framework's drag loop (a pan, its start and end, a zoom
  // by a pixel delta, the date strip's horizontal pan). Codes 5 and 6 turn
  // the pan's vertical window on and off for every figure of the pane, 7
  // resets it; a vertical move pans the vertical window (8, none) or zooms
  // it (9); codes 9, 10 and 18 zoom by the horizontal delta. Otherwise the
  // bars follow the mouse: the new first shown bar moves every figure of
  // the pane, refused (0) when it would lie before bar 1 or leave fewer
  // than three bars on the page. 1 when something moved.
  int OnDragStep(int button, int x1, int y1, int x2, int y2, const uint8_t* code) override;
  // The slot of the shown bar at x (0 the first shown), -1 outside them.
  int SlotAtX(int x) const;
  void ScrollBy(CQVView* view, int value, int code = -1);
  int ZoomCommand(const ZoomInAndOutData* record);
  int SetVertRange(double minimum, double maximum, int code = -1);

  // The line studies' conversions: a pixel to the bar index at its x (a
  // whole number) and the value at its y over the drawn range, and back.
  DoublePoint PointToValue(int x, int y) override;
  POINT ValueToPoint(double index, double value) const override;
  RECT GetLineStudyPlotRect() const override { return plot_; }
  // The period's name of the pane ("日线"), which the study file carries.
  CString GetPeriodText() const override { return periodText_; }
  void SetPeriodText(const char* text) { periodText_ = text ? text : ""; }

  double XOfBar(int index) const;
  POINT PointOfValue(double index, double value) const;
  int IndexOfPoint(int x, int y, bool exact) const;
  // -2 without records; else the index of the date, or -1 with `nearest`
  // the last record before it (-1 when the date lies before all).
  int FindBarByDate(uint32_t date, int& nearest) const;
  static uint32_t EncodeBarTime(int kind, const BarTime& time);
  static int DecodeBarTime(int kind, uint32_t date, BarTime& time);
  int GetExtraBarsNeeded(int lookBack) const { return shownCount_ + lookBack - dataCount_; }

  // Replay: the figure shows zoom level 6 and the bars up to the position.
  void StartReplay();
  void StopReplay();
  void StepReplay(int steps);
  int ReplayEnd() const { return replayOn_ ? replayStart_ + replayStep_ : -1; }

  // The read-outs of the bars (none changes the figure). The number of bars
  // from the bar of `start` (or the nearest earlier one) to the bar of
  // `end` (or the nearest earlier one); 0 without either.
  int CountBarsBetween(uint32_t start, uint32_t end) const;
  // The data tip of bar `index` at a point of the view: the first figure of
  // this figure's region (in the pane, visible, with records past the
  // index) whose indicator passes the point fills the title and text (the
  // price bars their prices, volume, amount or holding, change and
  // turnover; a line its value; a trading system its signal; a selection
  // or coloured bars the formula's notes), and the time text (extra1)
  // becomes the bar's date ("%u") when the last figure visited has the
  // bar. 1 after the visit; 0 for a negative index, a time-axis figure or
  // a figure outside a pane.
  virtual int GetDataTip(DataTipInfo& tip, int index, POINT point);
  // The texts of that tip for this figure's indicator at bar `index` (the
  // line `line` for a line hit, -1 for the bar); false when it writes none.
  bool FillDataTip(DataTipInfo& tip, int index, int line) const;
  // The figure's commands: 28739 copies the range the last right drag
  // selected, the indicator menu's commands go to its indicator; 0 for
  // others and without an indicator.
  int OnCommand(UINT command, CQVView* view) override;
  // The page's highest high and lowest low (bars with a date, no-value
  // markers skipped) in per cent of the reference price; 0 and both 0
  // without a reference price.
  int GetRangePercents(double& high, double& low) const;
  // The bars of a range found by dates (`last` the nearest earlier bar of
  // the end date, else the last shown; `first` that of the start date, else
  // 0): 0 when the range is empty, starts beyond the page or ends before
  // it starts.
  int FindRangeByDates(uint32_t startDate, uint32_t endDate, int& first, int& last) const;
  uint16_t Mode() const { return mode_; }
  // The flipped value axis (the highest value at the bottom).
  void ToggleFlipped() { flipped_ = !flipped_; }
  bool IsFlipped() const { return (mode_ & KLineMode::Flipped) || flipped_; }
  int FirstShown() const { return firstShown_; }
  int ShownCount() const { return shownCount_; }
  int DataCount() const { return dataCount_; }
  float Pitch() const { return pitch_; }
  float BodyWidth() const { return body_; }
  int CursorIndex() const { return cursor_; }
  void SetCursorIndex(int index) { cursor_ = index; }
  // The cursor bar brought onto the page: one at or past the page's end
  // becomes its last bar, one before the page its first; a negative index
  // scrolls nothing. With a device context and a figure of some height the
  // title is written again at once (through the pane's title of the bar).
  // Then the indicator's lines that follow the cursor are calculated again
  // at the new bar, and the view draws the whole figure again when there
  // were any.
  void SetCursorIndex(int index, CQVView* view, CDC* dc);
  // The indicator's lines that follow the cursor, calculated again at the
  // cursor bar with the page's range measured anew: -1 when there were any
  // (and the view, when given, draws the whole figure again), else 1.
  int RecalculateAtCursor(CQVView* view);
  int DrawEnd() const { return std::min(dataCount_, firstShown_ + shownCount_); }
  // What the price bars show of the pane's indications: per figure of the
  // pane its state (0x1 hidden), the kind of its formula (0x2 a selection's
  // icon under the bar, 0x4 a trading system's buy and sell marks, 0x8 bars
  // in the formula's colours) and its drawn lines' values from the first
  // shown bar on (0 and INT32_MAX mark nothing). Only the pane's main price
  // figure gathers them, and only while its pane shows one of those kinds
  // (empty otherwise). Moved, never copied: the lines point into it.
  struct BarSignals {
    BarSignals() = default;
    BarSignals(BarSignals&&) = default;
    BarSignals(const BarSignals&) = delete;
    BarSignals& operator=(const BarSignals&) = delete;
    std::vector<BarIndicator> objects;
    std::vector<std::vector<double>> values;
    std::vector<const BarIndicator*> figures;
    // the figures' names, for the traces
    std::vector<std::string> names;
    bool Empty() const { return figures.empty(); }
  };
  BarSignals GatherBarSignals() const;
  // With QUOTATION_TRACE: the marks the page's first `count` bars carry, as
  // "Quotation: the K-line price bars of CODE show NAME's 3 buy and 2 sell
  // marks" (coloured bars, selection icons), when that changes.
  void TraceBarSignals(const BarSignals& signals, int count) const;
  // The highest high and lowest low of the bars shown (-1e300, 1e300 for none).
  void ShownBarRange(double& hi, double& lo) const;
  RECT PlotRect() const { return plot_; }
  const std::vector<SlotPosition>& Positions() const { return positions_; }
  const std::vector<int>& GridY() const { return gridY_; }
  // The vertical window of the pan: while its flag is set the figure draws
  // the values from low to high (pixels of `step` value each) instead of
  // fitting each page.
  struct VerticalWindow {
    int flag = 0;
    float low = 0, high = 0;
    double value = 0;
    double step = 0;
  };
  const VerticalWindow& Window() const { return window_; }
  double valueStep = 0;

  // ---- what the panes hand the figure
  // A new indicator (owned; null refused, 0): the figure's title is its
  // name, the indicator's figure this one; it is calculated over the bars
  // (by the figure's pane when a K-line pane holds it), its range over the
  // page (every bar in the pan's vertical window) made whole; 1.
  int SetTechObj(KLineIndicator* indicator, CQVView* view);
  // A formula dropped on the figure: the figure's own formula again takes
  // its indicator away; another replaces it by an indicator bound to the
  // formula's name and kind (without a formula: to `name`, a technical
  // formula, or the price bars of a bar-style name). 1 when the figure has
  // an indicator afterwards.
  int SetIndicatorByName(const char* name, const CExpression* formula);
  // What a pane hands over: a kind (RealTimeKind marks an update of the
  // newest bars), the count of bars, the first one changed and the bars.
  static constexpr uint16_t RealTimeKind = answertype::Push;
  struct DataRecord {
    uint16_t kind = 0;
    int count = 0;
    int first = 0;
    const KLineBar* records = nullptr;
  };
  // An intraday pane's bars for the figure's indicator (type 2 resizes it
  // even for the same count): the figure takes the bars, its indicator is
  // calculated and, for an update, ranged over the page; nothing without
  // an indicator or bars (0). 1 when taken.
  int SetTrendData(const DataRecord& record, CQVView* view, int type);
  // The title text of price bars: the text, or the name of the figure's
  // instrument for an empty one (the pane's item of the figure), written
  // after the bars' name; other indicators keep theirs. Without an
  // indicator the base's title.
  void SetText(const char* text);
  // With the line-study handle (-32000) and a selected study, the study's
  // properties; otherwise the indicator's parameter dialog, after which the
  // indicator is calculated again over every bar and ranged over the page.
  void ShowProperties(int hit, CQVView* view) override;
  // The formulas were compiled again ("Compile Data", "Compile Update
  // Data": the message ids), or the settings changed (another id: with
  // `remeasure` the plot's texts are measured again on the view's window,
  // and the indicator binds its formula of the same name and kind anew).
  // The indicator is calculated again over every bar and ranged; 1 when it
  // was, 0 without an indicator, a formula or bars, or when the binding
  // fails.
  int OnCompileNotify(int remeasure, UINT message, const CExpression* formula);

  // ---- the buttons of the title band (right-aligned, one line high):
  // 64 removes the figure from its pane, 512 does nothing, the others go to
  // the view as its command 28741 with the button's value (32 the indicator
  // list menu)
  static constexpr int CloseButton = 64, IdleButton = 512, IndicatorMenuButton = 32;
  static constexpr UINT TitleButtonCommand = 28741;
  static constexpr int TitleButtonBand = 14;
  struct TitleButton {
    int value;
    RECT rect;
  };
  // The figure's buttons: an indicator figure of a K-line pane other than
  // the price figure and its overlays shows the indicator menu and the
  // close button; none when hidden, without an indicator or a title band.
  virtual std::vector<TitleButton> TitleButtons() const;
  // The value of the button under the point, -1 for none.
  int HitTestTitleButtons(int x, int y) const;
  // A press on a button: `code` becomes 19 (512 gives it back its value);
  // 64 removes the figure from its pane (0 without one), others are the
  // view's command 28741. 1 when a button took the press.
  int PressTitleButton(int x, int y, uint8_t* code);
  void DrawTitleButtons(CDC* dc);

  // ---- the selected curve of the indicator: with chart option 0x1000 a
  // press on a drawn line selects it (drawn with small squares along it,
  // and the indicator's commands go to it); a press beside the lines
  // selects none. The index of the bar hit (from the first shown), -1.
  static constexpr uint32_t CurveSelectionOption = 0x1000;
  int SelectCurveAt(int x, int y, CQVView* view);
  // The line selected, -1 for none.
  int SelectedCurve() const;
  void ClearSelectedCurve();

  // The figure's own zoom record: after a range zoom the bar count (a) and
  // the end index of the selection (b).
  ZoomInAndOutData zoomRecord;

 protected:
  // The figure without its line studies.
  void DrawContent(CDC* dc, const RECT& clip);
  // Bars firstShown_ .. end - 1 in a bar style other than candles (candles
  // too under indications), through the chart's plot on the value range lo
  // (bottom) to hi (top).
  // With the pane's indications the bars carry their marks and colours.
  void DrawStyledBars(CDC* dc, int style, double hi, double lo, int end, const BarSignals* signals = nullptr);
  // Zoom by a horizontal pixel delta of a right drag (codes 9 and 18) or
  // the first move of one in pan mode (code 10, the pane's zoom stack
  // cleared; 0). Narrower bars (a negative delta) only while bars lie
  // beyond the page on the side the zoom uncovers. The figure's zoom record
  // becomes kind 3 (the delta, the draw end), its chained record kind 4
  // (the pitch, the draw end), and goes to the pane; 1 when it went.
  virtual int Zoom(int delta, int from, int to, int code);
  float TableMax() const { return (wide_ ? WideZoomTable : ZoomTable)[ZoomLevels - 1]; }
  void LayoutPositions(bool fromRight);
  void RebuildDivisions();
  void PageRange();
  // K-line mode, in a pane: the value axis's margin beside the plot, on the
  // side the chart options say (0x100000 the right); the plot rectangle
  // less it.
  void LayValueAxis();
  // The plot's margins measured with the view's fonts (the stored line
  // height without a window); an indicator's division is one text line high.
  void MeasureMargins(CGraphics* plot);
  // The values of the axis from `lo` (plot bottom) to `hi` (plot top) at
  // the grid's divisions, in the margin.
  void DrawValueAxis(CDC* dc, double hi, double lo);
  // The indicator calculated over every bar: by the pane that holds the
  // figure, else by itself over the figure's bars.
  // With `changed` (a new cursor bar, 1) only an indicator with lines that
  // follow the cursor is calculated, and `changed` becomes -1.
  void CalculateIndicator(int* changed = nullptr);
  // The indicator's range over the page (every bar in the pan's vertical
  // window) becomes the figure's, made whole.
  void TakeIndicatorRange();

  uint16_t mode_ = KLineMode::KLine;
  uint8_t mainKLine_ = 0;
  const KLineBar* bars_ = nullptr;
  int dataCount_ = 0;
  bool hasItem_ = false;
  bool wide_ = false;
  bool fitAll_ = false;
  uint32_t options_ = 0;
  int periodKind_ = 0;
  CString periodText_;
  double capital_ = -1;
  bool sharedScale_ = false;
  bool percentAxis_ = false;
  bool flipped_ = false;
  double percentLow_ = -50.0, percentHigh_ = 50.0;
  bool magnified_ = false;
  const CDrawTechKLine* titleNeighbour_ = nullptr;
  int titleOffset_ = 0, titleEnd_ = 0, drawnCursor_ = -1;
  double sharedHi_ = 0, sharedLo_ = 0;
  int active_ = 0;
  KLineIndicator* indicator_ = nullptr;
  const CDrawTechKLine* scaleFigure_ = nullptr;
  int firstShown_ = 0, shownCount_ = 0, cursor_ = -1, trendZoom_ = 0;
  float pitch_ = 0, body_ = FitAllMarker;
  RECT plot_{};
  std::vector<SlotPosition> positions_;
  std::vector<int> gridY_;
  VerticalWindow window_;
  bool replayOn_ = false;
  int replayStart_ = 0, replayEnd_ = 0, replayStep_ = 0, replayFirst_ = 0;
  float replayPitch_ = 0;
};
