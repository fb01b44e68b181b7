#pragma once
// CGraphics, the plot of one figure: it lays a figure's outer rectangle out
// as a frame, margins and a plot area, keeps the vertical and horizontal
// scales, converts values to pixels (linear or logarithmic), holds the
// drawing context during one paint (BeginDraw ... EndDraw) and offers the
// drawing primitives of the charts. Pixel positions are truncated toward
// zero and rows count upward from the plot's bottom edge.
//
// A value whose pixel cannot be computed (the logarithm of a value of 0 or
// below, an infinite result) lies on the plot's bottom edge; results are
// held within the int range. The plot reports nothing else.
#include <afxwin.h>
#include <stdint.h>

#include <initializer_list>
#include <vector>

#include "quotation/chart/ChartItems.h"

class CQVBaseDC;
class CGraphics;
struct StockDayRecord;

// What the plot asks of the figure that owns it.
class PlotOwner {
 public:
  virtual ~PlotOwner() = default;
  virtual CGraphics* GetPlot() { return nullptr; }
  // The state bits of the figure's technical-analysis object and its line
  // count; null without one.
  virtual uint32_t* GetTechState(int* lineCount) { return nullptr; }
  virtual int IsUpBar(int index) { return 0; }
  // Bit 0 of the figure's state word: a small figure.
  virtual bool IsCompact() { return false; }
  // Whether the first pane of the page lists this figure.
  virtual bool IsInFirstPane() { return false; }
  // The time text of a data index that the figure's parent object writes
  // (kind 2, 3 or 4 as the axis asks), and that parent's style.
  virtual CString GetTimeText(int index, int kind) { return CString(); }
  virtual uint32_t GetParentStyle() { return 0; }
};

// The colour of a signed text: fall, flat or rise.
enum class SignColour { Fall, Flat, Rise };

// Plot style bits.
namespace PlotStyle {
constexpr uint32_t LeftTexts = 0x10;
constexpr uint32_t RightTexts = 0x40;
constexpr uint32_t HorzTexts = 0x80;
constexpr uint32_t TopText = 0x100;
constexpr uint32_t BottomText = 0x200;
constexpr uint32_t PlainTexts = 0x400;
constexpr uint32_t Background = 0x800;
constexpr uint32_t Frame = 0x1000;
constexpr uint32_t ZeroLine = 0x2000;
constexpr uint32_t AlternateGrid = 0x4000;
constexpr uint32_t TimeTexts = 0x8000;
constexpr uint32_t LeftMargin = 0x10000;
constexpr uint32_t TopMargin = 0x20000;
constexpr uint32_t RightMargin = 0x40000;
constexpr uint32_t BottomMargin = 0x80000;
constexpr uint32_t TitleArea = 0x100000;
constexpr uint32_t Initial = 0x50010;
}  // namespace PlotStyle

// Scale modes.
namespace ScaleMode {
constexpr int Linear = 0;
constexpr int CommonLog = 4;
constexpr int NaturalLog = 5;
constexpr int Golden = 7;
constexpr int Quarter = 8;
}  // namespace ScaleMode

// Marker shapes of DrawMarker.
namespace MarkerShape {
constexpr int Plus = 1, Cross = 2, Star = 4, Circle = 8, Triangle = 16, Diamond = 32, Square = 64, Disc = 128;
constexpr int FilledTriangle = 256, FilledDiamond = 512, FilledSquare = 1024, Inverted = 2048;
constexpr int FilledDownTriangle = 4096, Icon = 8192, Text = 16384;
}  // namespace MarkerShape

struct PlotMarker {
  int x = 0, y = 0, shape = 0, size = 0;
  CString text;
};

// Bar styles: the command ids of the K-line menu.
namespace BarStyle {
constexpr int Candles = 28724;      // "Ｋ线图"
constexpr int CloseLine = 28725;    // "收盘价线"
constexpr int Ohlc = 28726;         // "美国线"
constexpr int Tower = 28727;        // "宝塔线"
constexpr int EquiVolume = 28728;   // "压缩线"
constexpr int PointFigure = 28731;  // "圈叉线"
}  // namespace BarStyle

// An output line of an indicator that colours or marks the bars: its name,
// draw style, pen and values by data index.
struct BarSignalLine {
  CString name;
  uint32_t style = 0;
  COLORREF colour = 0;
  int penStyle = 0, penWidth = 1;
  const double* values = nullptr;
  int count = 0;
};

// What the bar drawing reads of a figure's technical-analysis object:
// its state bits (0x1 hidden), its kind bits (0x2 icons, 0x4 trading
// marks, 0x8 bar colours) and its output lines.
struct BarIndicator {
  uint32_t state = 0;
  uint32_t kind = 0;
  bool declines = false;  // answers non-zero to the object's draw query
  std::vector<BarSignalLine> lines;
};

// One pass of bar drawing: the tower direction (-1 before the first bar,
// 1 rising, 0 falling) and range, and the close line's last point.
struct BarPassState {
  int direction = -1;
  int previousTop = 0, previousBottom = 0;
  int lastX = INT32_MIN;
  bool first = true;
};

// One K-line bar as the float-series plot hands it over.
struct KLineBarRecord {
  uint32_t style = 0;  // bit 0x80000000: no per-bar icons
  int barStyle = BarStyle::Candles;
  const StockDayRecord* day = nullptr;
  const std::vector<const BarIndicator*>* figures = nullptr;
  bool up = true;
  int index = 0;
  int x = 0;
  int top = 0, bottom = 0;  // rows of the high and the low
  RECT body{};              // top is the higher of open and close
  CPen* upPen = nullptr;
  CBrush* upBrush = nullptr;
  CPen* downPen = nullptr;
  CBrush* downBrush = nullptr;
  double totalVolume = 0;  // of the shown bars, for "压缩线"
  BarPassState* pass = nullptr;
};

// One entry of a legend title.
struct LegendItem {
  CString name;
  double value = 0;
  COLORREF colour = 0;
  int16_t decimals = 2;
  uint16_t flags = 0;  // 0x1 an up or down triangle before the value, 0x2 a highlighted name
};

// An output line of a figure's title: shown with style 0x200000 unless
// 0x20000; its value at the title's shown index.
struct TitleLine {
  CString name;
  COLORREF colour = 0;
  uint32_t style = 0x200000;
  const double* values = nullptr;
  int count = 0;
};
// What a figure's title shows: the indicator's name (or its second text
// with style 2048; none with 256), its parameter text (none with 512), its
// output lines with their values, and the shown parameters whose names end
// a line's name (MAN with N = 5 is written MA5).
struct FigureTitle {
  CString name, secondName, params;
  uint32_t style = 0;
  uint32_t bits = 0;  // 0x2, 0x4, 0x8 the icon kind; 0x800 a frame beside the plot
  int offset = 0;
  COLORREF colour = 0;
  int decimals = 2;
  int shownIndex = -1;
  bool triangles = false;
  uint32_t figureStyle = 0;  // 0x40000: icon 6
  uint32_t figureKind = 0;   // 0x20000: no title area
  bool selected = false;     // the technical-analysis object is selected: the icon boxed
  std::vector<std::pair<CString, double>> shownParams;
  std::vector<TitleLine> lines;
};

// A price to label: the bar's index and its price.
struct PriceMark {
  int index = -1;
  double price = 0;
};

// One drawing of an indicator formula: its type (1 icon, 2 line, 3 text,
// 4 polyline, 5 stick, 6 line with a dot, 7 trading arrow, 8 ray, 10 slope
// line, 11 K-line), three options, a value, a text and, for type 11, its
// values (high, open or close, low).
struct FormulaDrawRecord {
  uint8_t type = 0;
  uint8_t options[3] = {};
  double value = 0;
  CString text;
  std::vector<double> values;
};
// Where a formula drawing goes: its two points, the count of values, the
// bar width and, for type 10, whether the end is given (no slope).
struct FormulaDrawPoints {
  POINT first{}, second{};
  int count = 1;
  int barWidth = 4;
  bool countFlag = false;
  double close = 0;  // type 11: the close that decides up or down
};

// The last drawing record of an indicator line: kind 9 a price histogram
// (number: the largest entry; side: from the right edge) or kind 10 a ray
// (number: its slope in rows per pixel).
struct IndicatorDrawRecord {
  uint8_t kind = 0;
  uint8_t side = 0;
  double number = 0;
  std::vector<double> entries;
};
struct IndicatorValues {
  const double* values = nullptr;
  int first = 0;
  int count = 0;
};

#pragma pack(push, 1)
// A point mark of the K-line charts: x and y as values, and its icon.
struct PointMarkRecord {
  double x = 0;
  double reserved = 0;
  double y = 0;
  uint8_t kind = 0;  // 0, 1 or 2: icons 91, 92, 93
  uint8_t padding[3] = {};
  uint32_t flags = 0;  // 0x100: the icon three further on
  uint8_t rest[16] = {};
  int Icon() const { return 91 + kind + ((flags & 0x100) ? 3 : 0); }
};
#pragma pack(pop)
static_assert(sizeof(PointMarkRecord) == 48, "a point mark is 48 bytes");

// A margin size record: the size the margin takes, and two more.
struct MarginSizes {
  int size = 0, second = 0, third = 0;
};

class CGraphics {
 public:
  explicit CGraphics(PlotOwner* owner);
  virtual ~CGraphics() = default;
  CGraphics(const CGraphics&) = delete;
  CGraphics& operator=(const CGraphics&) = delete;

  // ---- virtual operations
  virtual int SetDataRange(double xMin, double yMin, double xMax, double yMax);
  virtual int HitTest(uint32_t drawFlags, POINT point, RECT& rect, int16_t index);
  virtual POINT MapPoint(POINT* out, double x, double y);

  void Init();

  // ---- geometry and scales
  void SetPlotRect(const RECT& rect);
  void SetFrameFractions(double left, double top, double right, double bottom);
  void SetMarginSizes(int kind, int size, int second, int third);
  MarginSizes* GetRange(int kind);
  void ApplyMargins(int left, int top, int right, int bottom);
  void SetTickLengths(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void SetHorzCount(int divisions);
  void SetVertCount(int divisions);
  void SetVertScale(double min, double max, double step, double reference, int unit, int decimals, int flags);
  void SetHorzScale(double min, double max, double step, double offset, int unit, int decimals, int flags);
  void SetScaleMode(int mode) { m_nScaleMode = mode; }
  bool IsScaleMode(int mode) const { return m_nScaleMode == mode; }
  void MeasureTexts(CDC* dc);
  // `lineHeight` receives the value-text line height.
  void CalcMargins(int* lineHeight, bool compact, CDC* dc);
  void CalcMarginsDefault(CDC* dc);
  void AddGridValue(double value, bool clear);

  // ---- rectangles
  RECT GetPlotRect() const { return RECT{m_nPlotLeft, m_nPlotTop, m_nPlotRight, m_nPlotBottom}; }
  RECT GetFrameRect() const { return m_rcFrame; }
  RECT GetTitleBandRect() const;
  RECT GetMarginRect(uint32_t side) const;
  RECT GetCornerRect(int kind) const;
  void SetTitleArea(const RECT& area, PlotOwner* figure, int kind);
  void ClearTitleArea();
  RECT GetTitleMarkRect() const;
  void SetObjectLists(std::vector<PlotOwner*>* figures) { m_pFigures = figures; }

  // ---- the paint bracket
  void BeginDraw(CQVBaseDC* dc);
  void EndDraw(CQVBaseDC* dc);
  CQVBaseDC* GetDC() const { return m_pDC; }

  // ---- conversion
  // Height above the plot bottom.
  int ValueToY(double value) const;
  // The pixel row of a value (ValueToY in data units, then to the plot).
  int RowOf(double value) const;
  PlotOwner* GetOwner() const { return m_pOwner; }

  // ---- primitives (inside the bracket)
  void DrawLine(int x1, int y1, int x2, int y2, uint8_t step, const ColorProperty* item);
  void DrawRectOutline(int left, int top, int right, int bottom);
  void DrawCross(POINT point, int half);
  void DrawCircle(int x, int y, int radius);
  void DrawDisc(int x, int y, int radius);
  // A three-dimensional column of the item's colour over the rectangle.
  void DrawRaisedBar(int left, int top, int right, int bottom, const ColorProperty* item);
  void DrawMarker(const PlotMarker& marker);
  // Writes the text anchored at (x, y) by the text anchors; box bit 2 frames it.
  void DrawText(int x, int y, int angle, const char* text, int box);
  CFont* GetPlotFont(int kind) const;

  // ---- bars, marks and formula drawings (Bars.cpp)
  // A title line of legend items; answers the x where it ends.
  int DrawLegendTitle(const std::vector<LegendItem>& items);
  // The title line of the owner figure, after the title of the visible
  // figure before it in the pane's list; the x where it ends (0 for an
  // empty title). A part that does not fit ends the title.
  int DrawTitle(const FigureTitle& title);
  // Where this plot's last title ended (0: none drawn).
  int m_nTitleEnd = 0;
  // The same from item pointers closed by a null one; a value that does not
  // fit is written anyway.
  int DrawLegendTitleList(const LegendItem* first, ...);
  // The lowest price labelled at (x, bottom), the highest at (x, top); a
  // null record gets no label.
  void DrawPriceLabels(int x, int top, int bottom, const PriceMark* lowest, const PriceMark* highest);
  void DrawKLineBar(const KLineBarRecord& bar);
  // An icon of a formula at (x2, y2); 0 drawn, -3 without an image list,
  // -30 .. -33 when the first point lies within 16 pixels of the top,
  // bottom, left or right edge.
  int DrawFormulaIcon(int option, int count, POINT first, POINT second);
  // One formula drawing with the selected brush, bounded by the plot; -1,
  // or the icon's negative code when an icon cannot be placed.
  int DrawFormulaItem(const FormulaDrawRecord& record, const FormulaDrawPoints& points);
  // A ray (kind 10) or price histogram (kind 9) of an indicator line at x;
  // 0 when the last drawing record is missing or of another kind, 1 when
  // drawn or when there is nothing to draw.
  int DrawIndicatorLine(const ColorProperty* colour, int x, const IndicatorValues& values,
                        const std::vector<IndicatorDrawRecord>* records);
  // The icons of point marks at their values, kept inside the plot.
  void DrawPointIcons(const PointMarkRecord* records, int count, const ColorProperty* pen);

  // ---- grid, axes and value texts (Axes.cpp)
  // The vertical grid lines, then the horizontal ones.
  virtual void DrawGrid();
  // The vertical grid lines at the horizontal divisions, with the display
  // option 0x8 only: dotted in the vertical grid item's colour (every pixel
  // on the even ones with style 0x4000); of 20 divisions the 11th and 16th
  // as middle lines.
  void DrawVertGridLines();
  // The horizontal grid lines at the vertical divisions (or at the extra
  // grid values of the scale modes 5, 7 and 8, which it empties): with
  // style 0x400 the middle one as a middle line; the others dotted in the
  // horizontal grid item's colour with the display option 0x2, or solid in
  // its pen with 0x10 where the owner is compact or missing.
  void DrawHorzGridLines();
  // The four sides of the plot area in the pen of "图形边框线".
  void DrawPlotFrame();
  void DrawAxes();
  virtual void DrawHorzTexts();
  virtual void DrawLeftTexts();
  virtual void DrawRightTexts();
  virtual void DrawLeftPlainTexts();
  virtual void DrawRightPercentTexts();
  virtual void DrawMiddleLine(int x1, int y1, int x2, int y2, int width, int style);
  // The text of the row y; 0 and an empty text outside the scale.
  int ValueAtY(CString& out, int y);
  // The axis text of a data index: a date only where it changes when the
  // parent pages by day (style 0x200000), none then for the last tick.
  CString GetTimeText(int index, bool last);
  // The owner figure's state icons in the top-left corner, and the flag of
  // the icon under a point (-1 for none).
  void DrawCornerIcons(uint32_t flags);
  int CornerHitTest(int x, int y, uint32_t flags);
  // Texts in the margins: beside the bottom corners (side 2 the right), and
  // word-wrapped in the left margin over the first or last division.
  void DrawBottomCornerText(const char* text, int side);
  void DrawLeftMarginText(const char* text, bool bottom);
  // A legend line and text right of the plot in row `row`.
  virtual void DrawLegendEntry(COLORREF colour, int row, const char* text);
  // Sizes the library-wide legend font for a kind; answers its height.
  int SetLegendFontSize(int kind);
  static LOGFONT& LegendFont();
  ColorProperty GetFrameLineItem() const;
  ColorProperty GetTickLineItem() const;

  // ---- fields the figures set and read
  uint32_t m_dwStyle = PlotStyle::Initial;
  int16_t m_nLinearState = -1;
  double m_dVertMin = 0, m_dVertMax = 0, m_dVertStep = 1, m_dVertRef = 0;
  int m_nVertUnit = 1, m_nVertDecimals = 0, m_nVertFlags = 0;
  std::vector<double> m_arGridValues;
  double m_dHorzMin = 0, m_dHorzMax = 0, m_dHorzStep = 1, m_dHorzOffset = 0;
  int m_nHorzUnit = 1, m_nHorzDecimals = 0, m_nHorzFlags = 0;
  ColorProperty* m_pBackColor = nullptr;
  ColorProperty* m_pVGridLine = nullptr;
  ColorProperty* m_pHGridLine = nullptr;
  ColorProperty* m_pFrameLine = nullptr;
  ColorProperty* m_pTickLine = nullptr;
  ColorProperty* m_pAxisText = nullptr;
  ColorProperty* m_pTitle = nullptr;
  double m_dXPerPixel = 0, m_dYPerPixel = 0;
  double m_dDataXMin = 0, m_dDataYMin = 0, m_dDataXMax = 0, m_dDataYMax = 0;
  double m_dFrameLeft = 0, m_dFrameTop = 0, m_dFrameRight = 1, m_dFrameBottom = 1;
  int m_nMinSide = 0;
  int m_nTextHAlign = 0, m_nTextVAlign = 0;
  int m_nScaleMode = ScaleMode::Linear;
  int m_nMarginLeft = 0, m_nMarginTop = 0, m_nMarginRight = 0, m_nMarginBottom = 0;
  MarginSizes m_sizeLeft, m_sizeTop, m_sizeRight, m_sizeBottom;
  int m_nPlotLeft = 0, m_nPlotRight = 0, m_nPlotTop = 0, m_nPlotBottom = 0, m_nPlotWidth = 0, m_nPlotHeight = 0;
  int m_nHorzTicks = 50, m_nVertTicks = 50, m_nHorzDivs = 10, m_nVertDivs = 10;
  uint8_t m_byTickLeft = 3, m_byTickTop = 3, m_byTickRight = 3, m_byTickBottom = 4;
  int m_nHorzSub = 5, m_nVertSub = 5;
  POINT m_ptLast{};
  RECT m_rcTitleArea{};

 private:
  // The rising or falling arrow of a legend or title value at x, in the
  // line's colour; the width it takes.
  int DrawValueArrow(COLORREF colour, const CString& value, int x, int y);
  // The legend title line of both forms: the list's highlight fills the
  // title band, and its values are written even where they do not fit.
  int DrawLegendLine(const std::vector<const LegendItem*>& items, bool fromList);

  std::vector<PlotOwner*>* m_pFigures = nullptr;
  PlotOwner* m_pOwner = nullptr;
  RECT m_rcFrame{};
  RECT m_rcOuter{};
  RECT m_rcPlot{};
  CQVBaseDC* m_pDC = nullptr;
  int m_nBkMode = 0;
};

// Truncation toward zero, held at the ends of the int range; not a number is 0.
int TruncToInt(double value);
// Whether none of the values is a no-value marker (0x7FFFFFFF, 0x80000000).
int AllIntsValid(std::initializer_list<const int*> values);
int AllDoublesValid(std::initializer_list<const double*> values);
int AllFloatsValid(std::initializer_list<const float*> values);
float IntPower(float x, int n);
bool PointNearEnds(POINT a, POINT b, POINT p);
bool PointNearSegment(POINT a, POINT b, POINT p);

// "x10" ... "x10亿" for the powers of ten from 10 to 10^9, else "越界".
CString GetUnitText(int divisor);
// The value with that many decimals, without a trailing point.
CString FormatValue(int decimals, double value);
// The power of ten that makes a text of `width` pixels and `count`
// characters fit `room` pixels; 0 when it fits.
double ExponentFor(int width, int count, int room);
// The percentage of a value against its reference, "%.2f%" of the
// distance (0 for a reference of 0), and its colour.
CString PercentText(double value, double reference, SignColour& colour);
