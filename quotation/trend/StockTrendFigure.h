#pragma once
// The trend price figures: CDrawTStockTrend draws a day's price and average
// lines (or the series of an ETF map) on a scale symmetric around the
// reference price; CDrawTStockTrendAdd overlays another instrument's price
// line on the main figure. Also the ETF series map and the switch of a
// pane's scale mode. The figures keep pointers into their pane's arrays,
// handed over by SetTrendData; an overlay owns its own buffers.
#include <afxcoll.h>
#include <stdint.h>

#include <map>
#include <vector>
#include <vector>

#include "quotation/trend/TrendFigureBase.h"

// One ETF series: its values and its line style.
struct ETFData {
  std::vector<int32_t> values;
  const ColorProperty* style = nullptr;
  // n ≤ 0 frees the values (answers 0); a row of n values keeps them.
  int Resize(int count);
};

// The 29 ETF series styles, by series id ("成交价" ... "成本线2").
const std::vector<ColorProperty>& ETFSeriesStyles();

// Series id → ETF series, in id order, with four selected ids.
class ETFDataMap {
 public:
  ~ETFDataMap() { RemoveAllSeries(); }
  // Adds an empty series of each id not yet held.
  void AddSeries(std::initializer_list<int> ids);
  // The ids held except 0 and 1, at most `maximum`.
  int CollectIds(uint16_t* ids, int maximum) const;
  void GetSelectedIds(uint16_t ids[4]) const { memcpy(ids, selected_, sizeof selected_); }
  void SetSelectedIds(const uint16_t ids[4]) { memcpy(selected_, ids, sizeof selected_); }
  void ResizeAll(int count);
  void ClearValues();
  void RemoveAllSeries();
  void RemoveSeries(uint16_t id);
  bool Holds(uint16_t id) const { return series_.count(id) != 0; }
  ETFData* Find(uint16_t id);
  int Count() const { return static_cast<int>(series_.size()); }
  const std::map<uint16_t, ETFData*>& Series() const { return series_; }

 private:
  std::map<uint16_t, ETFData*> series_;
  uint16_t selected_[4] = {};
};

// Switches a pane's scale mode (see the table in the class comment of
// TrendScale): a request for 2 toggles the fixed ±10 % scale, restoring the
// shared fraction saved on the way in; any other request leaves mode 2 for
// the own scale. Nothing for a null scale.
void SetTrendScaleMode(TrendScale* scale, int requested);

// The price figures that share one value scale (the cells of a grid of
// trading days): while a pane keeps its own scale mode (0), each of them
// draws with the largest step of the list about its own reference, so that
// a price move is as tall in every cell and every day's line stays inside
// its plot. One list for the whole program, emptied and filled by the page
// laid out last; a figure leaves it when it is destroyed. UI thread only.
class CDrawTStockTrend;
namespace sharedtrend {
void Clear();
// Adds the figure (once); null is ignored.
void Join(CDrawTStockTrend* figure);
void Leave(CDrawTStockTrend* figure);
bool Holds(const CDrawTStockTrend* figure);
const std::vector<CDrawTStockTrend*>& Members();
// The largest positive step of the members; 0 without one.
double Step();
}  // namespace sharedtrend

// The scale record of ExchangeScale: step, half range, reference.
struct TrendScaleRecord {
  double step;
  int32_t halfRange;
  int32_t reference;
};

class CDrawTStockTrend : public CTrendFigureBase {
 public:
  explicit CDrawTStockTrend(const RECT& rect, int extraFlags = 0);
  // A figure that shares a scale leaves the shared list with its end.
  ~CDrawTStockTrend() override;

  void SetTrendData(const TrendDataRecord& record, CQVView* view);
  void SetReference(int reference) { reference_ = reference; }
  int AdjustStep(int range, double& stepOut);
  int ExchangeScale(TrendScaleRecord* record, int set, CQVView* view);
  void Draw(CDC* dc, const RECT& clip) override;
  // The drawing of a replay: the average and price lines run from the
  // replay's first point up to its position; no series map, no indicator.
  using CTrendFigureBase::DrawReplay;
  void DrawReplay(CDC* dc);
  void DrawReplay(CDC* dc, const RECT&) override { DrawReplay(dc); }
  void Relayout(RECT rect) override;
  void SetStock(const StockUserInfo* stock) override {
    if (stock) CTrendFigureBase::SetStock(stock);
  }
  void Recalc() override;
  CString GetHelpID() const override;
  // The step the figure draws with: its own, or the pane's shared fraction.
  double DisplayStep() const;
  int Tick();
  // The conversions over the rounded scale around the reference.
  DoublePoint PointToValue(int x, int y) override;
  POINT ValueToPoint(double index, double value) const override;

  int drawFlag = 1;
  int halfRange = 0;
  int reference_ = 0;
  int pointCount = 0;
  const TrendPriceRecord* points = nullptr;
  const int32_t* averages = nullptr;
  ETFDataMap* seriesMap = nullptr;
  int high = 0, low = 0;

 protected:
  void UpdateSharedFraction();
  // After the figure's step changed: the other figures of the shared scale
  // are redrawn when the common step moved from `before`.
  void RedrawSharingFigures(double before);
  // The step the value conversions use: the drawn one in a shared scale.
  double ConversionStep() const { return sharedtrend::Holds(this) ? DisplayStep() : step; }
  void DrawPrices(CDC* dc, int count, double top, double bottom, COLORREF colour, bool highlight);

 private:
  // What a drawing and a replay begin with: the price range about the
  // reference, the background and the frame; false where nothing is drawn.
  bool DrawRangeAndFrame(CDC* dc, double& top, double& bottom);
};

class CDrawTStockTrendAdd : public CDrawTStockTrend {
 public:
  explicit CDrawTStockTrendAdd(const RECT& rect) : CDrawTStockTrend(rect) {}
  void ReleaseBuffers();
  // Gives the buffers `capacity` zeroed points.
  void ResetBuffers(int capacity);
  bool IsSelected() const;
  static void SetSelectedIndex(int16_t index) { selectedIndex = index; }
  // The label's left edge in the low 16 bits, its width in the high 16.
  int HitTestLabel(uint32_t packedLabel, int x, int y, CQVView* view);
  void Relayout(RECT rect) override { CTrendFigureBase::SetRect(rect, nullptr); }
  int OnLButtonDown(UINT, int, int, CQVView*) override { return 0; }
  void Draw(CDC* dc, const RECT& clip) override;

  std::vector<TrendPriceRecord> overlayPoints;
  std::vector<int32_t> overlayVolume;
  std::vector<int32_t> overlayAverage;
  int overlayCount = 0;
  double totalVolume = 0;
  double totalAmount = 0;
  COLORREF colour = RGB(255, 255, 0);
  int ordinal = 0;
  StockUserInfo stock;

  // The overlay drawn highlighted when the figure has no pane; in a pane the
  // pane keeps its own selection.
  static int16_t selectedIndex;
};
