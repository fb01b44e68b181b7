#pragma once
// CQVLinear<float>, the plot every figure creates: a CGraphics whose data
// positions are 32-bit floats, with the series drawers the trend and K-line
// figures call while they paint (volume sticks, signed sticks, price and
// value lines, K-line bars, formula output lines) and the hit tests that
// find the bar or line under the mouse.
//
// x positions come from the figure's slot array (absolute pixels); a point
// is mapped as (x - plot left, height above the plot bottom), so the
// figures set the data range to the plot's size. A slot whose x is not
// valid is skipped; a value of NoSeriesValue ends the current segment.
// Every drawer makes its pens and brushes for the one call and restores
// what was selected before it returns. Degenerate input draws nothing.
#include <stdint.h>

#include <functional>

#include "quotation/chart/Figure.h"
#include "quotation/chart/Plot.h"

// Draw-style bits of a formula output line.
namespace DrawStyle {
constexpr uint32_t Stick = 0x1;
constexpr uint32_t ColorStick = 0x2;
constexpr uint32_t VolStick = 0x4;
constexpr uint32_t LineStick = 0x8;
constexpr uint32_t CrossDot = 0x10;
constexpr uint32_t CircleDot = 0x20;
constexpr uint32_t PointDot = 0x40;
constexpr uint32_t Marks = 0x100;
constexpr uint32_t RaisedBar = 0x200;
constexpr uint32_t ZeroLine = 0x1000;
constexpr uint32_t NoExtremes = 0x2000;
constexpr uint32_t KeepSelection = 0x4000;
constexpr uint32_t RaisedLine = 0x8000;
constexpr uint32_t NotDrawLine = 0x10000;
constexpr uint32_t HighLowHit = 0x40000;
constexpr uint32_t ExtendRight = 0x20000000;
}  // namespace DrawStyle

// The selected-line index of the K-line bars themselves.
constexpr int16_t KLineSelected = 241;

// The x step of lines drawn side by side.
struct SideBySide {
  int step = 0;
};

// A 12-byte price record of the trend figures: the price first.
struct PriceRecord {
  uint32_t price;
  uint32_t flags;
  uint32_t volume;
};
static_assert(sizeof(PriceRecord) == 12, "a price record is 12 bytes");

// The mark record a formula drawing function leaves with a value (style
// 0x100): the drawing's kind, a slot count (its low byte doubles as the
// drawing's first option: 1 starts a polyline) and a second value.
#pragma pack(push, 1)
struct FormulaMarkRecord {
  uint8_t kind = 0;  // 0: none
  uint16_t slots = 0;
  double value = 0;
};
#pragma pack(pop)
static_assert(sizeof(FormulaMarkRecord) == 11, "a mark record is 11 bytes");

// The marks of one formula line: a record per value (kind 0 for none) and
// what the drawing function gave the whole line (its text and the options
// beyond the record's two bytes).
struct FormulaMarks {
  FormulaMarkRecord* records = nullptr;
  CString text;
  uint8_t extend = 0;
};

// A series' legend entry beside the plot (row 0 or an empty text: none).
struct SeriesLegend {
  COLORREF colour = 0;
  int row = 0;
  CString text;
};

template <typename T>
class CQVLinear;

template <>
class CQVLinear<float> : public CGraphics {
 public:
  explicit CQVLinear(PlotOwner* owner) : CGraphics(owner) {}

  // `rect` is in data units; its corners are mapped to pixels (-1 stays -1).
  int HitTest(uint32_t drawFlags, POINT point, RECT& rect, int16_t index) override;
  virtual POINT MapPointF(POINT* out, float x, float y);
  virtual void PixelToData(POINT pixel, double* x, double* y) const;
  virtual void DrawVolumeSticks(const SlotPosition* xPos, const PriceRecord* prices, const float* values, int count,
                                double max, double min, const ColorProperty* up, const ColorProperty* down);
  virtual void DrawVolumeSticksBySeries(const SlotPosition* xPos, const int32_t* riseFall, const float* values,
                                        int count, double max, double min, const ColorProperty* up,
                                        const ColorProperty* down);
  virtual void DrawSignedSticks(const SlotPosition* xPos, const float* values, int count, double scale,
                                const ColorProperty* up, const ColorProperty* down);
  // `prices` with a price of 0 or NoSeriesValue have no point.
  virtual void DrawPriceLine(uint32_t style, const SlotPosition* xPos, const PriceRecord* prices, int count, double max,
                             double min, const ColorProperty* item, bool intervalMarks,
                             const SeriesLegend* legend = nullptr);
  virtual void DrawValueLine(uint32_t style, const SlotPosition* xPos, const int32_t* values, int count, double max,
                             double min, const ColorProperty* item, const SeriesLegend* legend = nullptr);
  // Bars first .. first + count - 1 (held below slotCount) in the bar style
  // `chartKind`; bars on the same pixels as the previous one are drawn once.
  virtual void DrawKLineBars(uint32_t style, int chartKind, const SlotPosition* xPos, int slotCount,
                             const StockDayRecord* days, int first, int count, int barWidth,
                             const ColorProperty* upLine, const ColorProperty* downLine, const ColorProperty* upFill,
                             const ColorProperty* downFill);
  virtual void DrawFormulaLine(uint32_t style, const SlotPosition* xPos, int baseIndex, int slotCount,
                               const double* values, int first, int count, int barWidth, const ColorProperty* line,
                               const ColorProperty* up, const ColorProperty* down, const ColorProperty* upFill,
                               const ColorProperty* downFill, int lineIndex, const SideBySide* side,
                               FormulaMarks* marks = nullptr);
  // The text-and-icon drawing of a value with a mark of kind 9 or 10 or none
  // (null); non-zero ends the series. The base draws nothing.
  virtual int DrawSeriesMark(const FormulaMarkRecord* mark, int index, POINT at) { return 0; }
  virtual int MarkInterval(float x, float y, float* lastX, float minGap);
  virtual int HitTestBars(uint32_t style, POINT point, const SlotPosition* xPos, int slotCount,
                          const StockDayRecord* days, int first, int end, int barWidth);
  virtual int HitTestFormulaLine(uint32_t style, POINT point, const SlotPosition* xPos, int slotCount,
                                 const double* values, int first, int end, const StockDayRecord* days, int barWidth,
                                 int lineIndex, const SideBySide* side);

  void MoveToData(float x, float y);
  void LineToData(float x, float y);
  void DrawMarkAt(float x, float y, int style, int kind);
  // 1 when the close rose against the previous record, -1 fell, 0 else.
  static int RiseFall(const StockDayRecord* previous, const StockDayRecord& day);

 private:
  // The end of a price or value line: drawn on to the right edge where the
  // style asks and a point was drawn, then the legend's entry.
  void EndLine(uint32_t style, bool any, float lastX, float lastY, const SeriesLegend* legend);
  // Volume sticks in the up pen, those of the bars `falling` names in the down pen.
  void DrawSticks(const SlotPosition* xPos, const float* values, int count, double max, double min,
                  const ColorProperty* up, const ColorProperty* down, const std::function<bool(int)>& falling);
};
