/*
 * Scales and draws the intraday price line, its average, optional ETF series and overlay lines on
 * one price axis centred on a reference price. SetTrendData takes a record, derives half the price
 * range, lets AdjustStep fit the grid step to the price tick, and redraws; Draw and ValueToPoint
 * later turn that step back into a top and bottom price. Two pieces of state are shared: the
 * pane's TrendScale, reached through link_, and the sharedtrend list, whose members draw with
 * their largest step. A figure's change of step therefore has to be followed by a redraw of the
 * other members.
 */
#include "quotation/trend/StockTrendFigure.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/trend/TrendStyles.h"

// Selection used by overlays that have no link_; with a link_ the pane keeps it. -1 is the initial
// value.
int16_t CDrawTStockTrendAdd::selectedIndex = -1;

namespace {
constexpr int PriceLineStyle = 30;    // "分时图, 价格线"
constexpr int AverageLineStyle = 32;  // "均线"
// Share of the reference shown on each side in mode 2: a reference of 1000 spans 900 to 1100.
constexpr double FixedFraction = 0.1;
constexpr int LabelBandHeight = 20;

// The largest distance of the non-zero prices from the reference.
int MaxPriceDistance(const TrendPriceRecord* points, int first, int end, int reference) {
  // Zero prices are skipped, otherwise an empty slot would count as a distance of the whole
  // reference. With reference 1000, prices 1010, 0 and 985 give 15.
  int distance = 0;
  if (!points) return 0;
  for (int i = std::max(first, 0); i < end; ++i)
    if (points[i].lPrice != 0) distance = std::max(distance, abs(points[i].lPrice - reference));
  return distance;
}

// Widens a running maximum and never lowers it, so calls can be chained over several series. 0 and
// NoSeriesValue mark slots without a value.
int MaxSeriesDistance(const int32_t* values, int first, int end, int reference, int current) {
  if (!values) return current;
  for (int i = std::max(first, 0); i < end; ++i)
    if (values[i] != 0 && values[i] != NoSeriesValue) current = std::max(current, abs(values[i] - reference));
  return current;
}
}  // namespace

// ---- ETF series

int ETFData::Resize(int count) {
  // shrink_to_fit follows because clear alone would leave the memory reserved.
  if (count <= 0) {
    values.clear();
    values.shrink_to_fit();
    return 0;
  }
  // The same size keeps the values; a different size zeroes the whole row, old values included.
  if (static_cast<int>(values.size()) == count) return 1;
  values.assign(static_cast<size_t>(count), 0);
  return 1;
}

// A row's position is the series id that AddSeries looks up, so inserting or reordering rows
// changes the colours of existing ids. The table is built on first use and then stays put, which
// lets series keep pointers into it.
const std::vector<ColorProperty>& ETFSeriesStyles() {
  static const std::vector<ColorProperty> styles = [] {
    struct Row {
      const char* name;
      int r, g, b;
    } rows[] = {{"成交价", 255, 255, 255},   {"成交量", 0, 255, 255},       {"ETF买1", 255, 0, 255},
                {"ETF买2", 234, 234, 0},     {"ETF买3", 174, 0, 174},       {"ETF买4", 0, 255, 255},
                {"ETF买5", 0, 0, 255},       {"ETF卖1", 128, 128, 128},     {"ETF卖2", 128, 128, 0},
                {"ETF卖3", 128, 0, 0},       {"ETF卖4", 0, 128, 128},       {"ETF卖5", 0, 0, 128},
                {"股份买1", 0, 0, 255},      {"股份买2", 123, 123, 192},    {"股份买3", 102, 102, 102},
                {"股份买4", 255, 0, 0},      {"股份买5", 255, 173, 91},     {"股份卖1", 60, 179, 113},
                {"股份卖2", 255, 255, 0},    {"股份卖3", 0, 255, 0},        {"股份卖4", 104, 131, 139},
                {"股份卖5", 255, 255, 255},  {"ETF卖自动", 0, 128, 0},      {"ETF买自动", 0, 255, 0},
                {"股份买自动", 50, 205, 50}, {"股份卖自动", 108, 108, 108}, {"IOPV", 0, 200, 208},
                {"成本线1", 106, 106, 106},  {"成本线2", 110, 110, 110}};
    std::vector<ColorProperty> out;
    for (const Row& row : rows) out.emplace_back(0, RGB(row.r, row.g, row.b), PS_SOLID, 1, row.name);
    return out;
  }();
  return styles;
}

void ETFDataMap::AddSeries(std::initializer_list<int> ids) {
  for (int id : ids) {
    if (id == 0xFFFF || id < 0) continue;
    const uint16_t key = static_cast<uint16_t>(id);
    // A repeated id keeps its existing row and values.
    if (series_.count(key)) continue;
    // The map owns this row; RemoveSeries and RemoveAllSeries delete it.
    auto* row = new ETFData;
    if (key < ETFSeriesStyles().size()) row->style = &ETFSeriesStyles()[key];
    series_[key] = row;
  }
}

// Leaves out ids 0 and 1, the first two rows of the style table, and stops at maximum, so the
// buffer needs room for that many ids.
int ETFDataMap::CollectIds(uint16_t* ids, int maximum) const {
  int count = 0;
  for (const auto& entry : series_) {
    if (count >= maximum) break;
    if (entry.first == 0 || entry.first == 1 || !entry.second) continue;
    ids[count++] = entry.first;
  }
  return count;
}

void ETFDataMap::ResizeAll(int count) {
  for (auto& entry : series_)
    if (entry.second) entry.second->Resize(count);
}

// Row lengths stay as they are. Zeroed values no longer widen the scale, because MaxSeriesDistance
// skips 0.
void ETFDataMap::ClearValues() {
  for (auto& entry : series_)
    if (entry.second) std::fill(entry.second->values.begin(), entry.second->values.end(), 0);
}

void ETFDataMap::RemoveAllSeries() {
  for (auto& entry : series_) delete entry.second;
  series_.clear();
}

void ETFDataMap::RemoveSeries(uint16_t id) {
  auto found = series_.find(id);
  if (found == series_.end()) return;
  delete found->second;
  series_.erase(found);
}

// Returns null for an unknown id without inserting it. The row still belongs to the map, so the
// pointer dies when the series is removed.
ETFData* ETFDataMap::Find(uint16_t id) {
  auto found = series_.find(id);
  return found == series_.end() ? nullptr : found->second;
}

// ---- the scale mode

void SetTrendScaleMode(TrendScale* scale, int requested) {
  if (!scale) return;
  const int current = scale->mode;
  // Request 2 works as a toggle. From mode 1 with fraction 0.035 it saves 0.035 and shows 0.1; the
  // next request 2 restores mode 1 and 0.035. From mode 0 it goes to mode 2 and back to 0.
  if (requested == 2) {
    if (current == 1) {
      scale->saved = scale->fraction;
      scale->hasSaved = true;
      scale->mode = 2;
      scale->fraction = FixedFraction;
    } else if (scale->hasSaved) {
      scale->mode = 1;
      scale->fraction = scale->saved;
      scale->hasSaved = false;
      scale->saved = 0;
    } else if (current == 2) {
      scale->mode = 0;
      scale->fraction = 0;
    } else {
      scale->mode = 2;
      scale->fraction = FixedFraction;
    }
    return;
  }
  // Leaving mode 2 by another request leads to mode 0, whatever was asked. The fraction restarts
  // at 0 because mode 1 only lets it grow.
  scale->mode = current == 2 ? 0 : static_cast<uint8_t>(requested);
  scale->fraction = 0;
}

// ---- the shared scale

namespace sharedtrend {
namespace {
// The list holds plain pointers and owns none of the figures; the figure's destructor takes itself
// out.
std::vector<CDrawTStockTrend*>& List() {
  static std::vector<CDrawTStockTrend*> list;
  return list;
}
}  // namespace

void Clear() { List().clear(); }

void Join(CDrawTStockTrend* figure) {
  if (figure && !Holds(figure)) List().push_back(figure);
}

void Leave(CDrawTStockTrend* figure) {
  std::vector<CDrawTStockTrend*>& list = List();
  list.erase(std::remove(list.begin(), list.end(), figure), list.end());
}

bool Holds(const CDrawTStockTrend* figure) {
  const std::vector<CDrawTStockTrend*>& list = List();
  return figure && std::find(list.begin(), list.end(), figure) != list.end();
}

const std::vector<CDrawTStockTrend*>& Members() { return List(); }

double Step() {
  double largest = 0;
  for (const CDrawTStockTrend* figure : List())
    if (figure->pointCount > 0 && figure->step > largest) largest = figure->step;
  return largest;
}
}  // namespace sharedtrend

// ---- the price figure

CDrawTStockTrend::CDrawTStockTrend(const RECT& rect, int extraFlags) : CTrendFigureBase(rect, 0) {
  graphicsFlags |= 0x4700 | static_cast<uint32_t>(extraFlags);
  SetHelpID("[分时走势]");
  SetName("分时走势");
}

CDrawTStockTrend::~CDrawTStockTrend() { sharedtrend::Leave(this); }

// The caller passes the common step as it was before its change; if that is still the same, the
// others already show the right scale.
void CDrawTStockTrend::RedrawSharingFigures(double before) {
  if (!sharedtrend::Holds(this) || sharedtrend::Step() == before) return;
  // the others draw with the new common step
  for (CDrawTStockTrend* figure : sharedtrend::Members())
    if (figure != this) figure->RedrawSelf(figure->ownView_);
}

// Divides the price unit by ten for each decimal place: a unit of 10000 with 2 places gives 100.
// The result is 0 without a stock, which callers take as no tick to fit to.
int CDrawTStockTrend::Tick() {
  StockUserInfo* own = CQVDrawObj::GetStock();
  if (!own) return 0;
  int tick = GetPriceUnit(&own->codeInfo);
  const int places = GetPriceDecimals(&own->codeInfo);
  for (int i = 0; i < places; ++i) tick /= 10;
  return tick;
}

// Sets stepOut and hands range back unchanged, except that equal high and low collapse both to 0.
// The step is corrected by at most one tick each way per test. With reference 1000, high 1010, low
// 995, 4 divisions, tick 1 and range 40, the step starts at 10; 9 still covers 982 to 1018, so 9
// is used.
int CDrawTStockTrend::AdjustStep(int range, double& stepOut) {
  if (high == low) {
    stepOut = 0;
    return 0;
  }
  if (divCount <= 0) return range;
  stepOut = static_cast<double>(range) / divCount;
  const int tick = Tick();
  if (tick <= 0) return range;
  // A division never gets smaller than one tick.
  if (tick > stepOut) {
    stepOut = tick;
    return range;
  }
  if (high > reference_ + divCount * stepOut * 0.5) stepOut += tick;
  if (low < reference_ - divCount * stepOut * 0.5) stepOut += tick;
  const double smaller = stepOut - tick;
  if (high < reference_ + divCount * smaller * 0.5 && low > reference_ - divCount * smaller * 0.5) stepOut = smaller;
  return range;
}

void CDrawTStockTrend::UpdateSharedFraction() {
  TrendScale* scale = link_ ? link_->GetTrendScale() : nullptr;
  if (!scale || scale->mode == 0) {
    // In mode 0 the field carries the step itself, not a ratio; the overlay's Draw reads it that
    // way in a multi-day pane.
    if (scale) scale->fraction = step;
    return;
  }
  if (scale->mode == 1) {
    if (reference_ != 0) {
      // The top is rounded as in ValueToPoint. With reference 1000, 2 half divisions and step 5 it
      // is 1010, a fraction of 0.01.
      const double top = static_cast<int>(HalfDivisions() * step + reference_ + 0.5);
      // The widest fraction so far wins, so a narrower figure can't shrink the scale of the
      // others.
      scale->fraction = std::max(scale->fraction, (top - reference_) / reference_);
    }
    return;
  }
  scale->fraction = FixedFraction;
}

// The record's arrays are kept as pointers, not copied, so they must outlive their use by later
// draws. A record with no points clears the pointers and the scale.
void CDrawTStockTrend::SetTrendData(const TrendDataRecord& record, CQVView* view) {
  // Must be read before pointCount and step change, since sharedtrend::Step looks at both.
  const double sharedBefore = sharedtrend::Step();
  pointCount = record.count;
  high = record.high;
  low = record.low;
  TrendScale* scale = link_ ? link_->GetTrendScale() : nullptr;
  if (pointCount == 0) {
    step = 0;
    halfRange = 0;
    reference_ = 0;
    points = nullptr;
    averages = nullptr;
    seriesMap = nullptr;
    if (scale) scale->fraction = 0;
    RedrawSharingFigures(sharedBefore);
    return;
  }
  bool averageWidens = false;
  // Slots are fixed: prices, averages, series map. A fourth one is merely tested for null and lets
  // the averages widen the range. A slot that isn't supplied leaves the earlier pointer in place.
  if (record.arrays) {
    if (record.arrayCount >= 1) points = static_cast<const TrendPriceRecord*>(record.arrays[0]);
    if (record.arrayCount >= 2) averages = static_cast<const int32_t*>(record.arrays[1]);
    if (record.arrayCount >= 3) seriesMap = static_cast<ETFDataMap*>(record.arrays[2]);
    if (record.arrayCount == 4) averageWidens = record.arrays[3] != nullptr;
  }
  const int oldReference = reference_;
  reference_ = record.reference;
  const int first = std::max(record.first, 0);
  // a day's answer (a history day, a multi-day or side pane) gives no high
  // and low: the day's own prices stand for them, else the scale would
  // collapse and the day's line lie flat on its previous close
  if (high == 0 && low == 0 && reference_ != 0 && points && !seriesMap)
    for (int i = 0; i < pointCount; ++i)
      if (const int price = points[i].lPrice) {
        // 0 means not set yet, so the first non-zero price seeds both ends.
        high = high ? std::max(high, price) : price;
        low = low ? std::min(low, price) : price;
      }
  const int distance = MaxPriceDistance(points, first, pointCount, reference_);
  // Starts from the previous range, which the branch for missing high or low can widen but not
  // narrow.
  int half = halfRange;
  if (seriesMap) {
    half = high > 0 && low > 0 ? std::max(high - reference_, reference_ - low) : 0;
    // A series away from the reference on either side widens the range.
    for (const auto& entry : seriesMap->Series()) {
      const ETFData* row = entry.second;
      if (!row || row->values.empty()) continue;
      const int end = std::min<int>(pointCount, static_cast<int>(row->values.size()));
      half = MaxSeriesDistance(row->values.data(), first, end, reference_, half);
    }
  } else if (high != 0 && low != 0 && high != low) {
    // The points may lie outside the given high and low: with reference 1000, high 1020, low 990
    // and a point at 1025, half is 25.
    half = std::max({high - reference_, reference_ - low, distance});
  } else if (high != 0 && low != 0) {
    // a high equal to the low: AdjustStep collapses the scale
  } else {
    half = std::max(halfRange, distance);
    // Without a previous close the first point becomes the centre, and the range measured from 0
    // is dropped as meaningless.
    if (reference_ == 0 && points) {
      reference_ = points[0].lPrice;
      half = 0;
    }
    if (averageWidens) half = MaxSeriesDistance(averages, first, pointCount, reference_, half);
  }
  SetRectEmpty(&redrawRect_);
  const int tick = Tick();
  // Leaves room for at least one tick per division.
  if (tick > 0) half = std::max(half, HalfDivisions() * tick);
  // AdjustStep works on the full range, hence the doubling and halving.
  halfRange = AdjustStep(2 * half, step) / 2;
  redrawRect_ = plotArea_;
  // A new reference changes more than the plot, so the area to redraw is extended up to 0.
  if (reference_ != oldReference) redrawRect_.top = 0;
  if (reference_ == 0) step = 0;
  // Needs the final step, and has to run before the redraws, which read the fraction through
  // DisplayStep.
  UpdateSharedFraction();
  RedrawSelf(view);
  RedrawSharingFigures(sharedBefore);
}

void CDrawTStockTrend::Recalc() {
  CTrendFigureBase::Recalc();
  // Refits the step to the current divCount from the stored range. Equal high and low are left
  // out, as AdjustStep would zero halfRange.
  if (divCount > 0 && high != low) halfRange = AdjustStep(2 * halfRange, step) / 2;
  if (link_) UpdateSharedFraction();
}

// With set at 0 the scale is copied into the record; otherwise it is taken from it, and a field
// holding NoSeriesValue leaves the figure's own value alone.
int CDrawTStockTrend::ExchangeScale(TrendScaleRecord* record, int set, CQVView* view) {
  if (!record) return 0;
  if (!set) {
    record->step = step;
    record->halfRange = halfRange;
    record->reference = reference_;
    return 1;
  }
  if (record->step != static_cast<double>(NoSeriesValue)) step = record->step;
  if (record->halfRange != NoSeriesValue) halfRange = record->halfRange;
  if (record->reference != NoSeriesValue) reference_ = record->reference;
  redrawRect_ = rect_;
  RedrawSelf(view);
  return 1;
}

double CDrawTStockTrend::DisplayStep() const {
  const TrendScale* scale = link_ ? link_->GetTrendScale() : nullptr;
  // A figure with step 0 has no scale yet and doesn't borrow the common one.
  if ((!scale || scale->mode == 0) && step > 0 && sharedtrend::Holds(this)) return std::max(step, sharedtrend::Step());
  if (!scale || scale->mode == 0 || HalfDivisions() == 0) return step;
  const double f = scale->fraction;
  // Full height divided by all divisions: reference 1000, fraction 0.1 and 5 half divisions give
  // (1100 - 900) / 10 = 20.
  return (reference_ + reference_ * f - (reference_ - reference_ * f)) / (HalfDivisions() * 2);
}

DoublePoint CDrawTStockTrend::PointToValue(int x, int y) {
  const double used = ConversionStep();
  // Both limits are refreshed before the base class converts, so the result follows the step in
  // use now, not that of the last draw.
  topValue = static_cast<int>(HalfDivisions() * used + reference_ + 0.5);
  bottomValue = static_cast<int>(reference_ - HalfDivisions() * used + 0.5);
  return CTrendFigureBase::PointToValue(x, y);
}

POINT CDrawTStockTrend::ValueToPoint(double index, double value) const {
  // No scale means top equals bottom, and the division below would fail; (-1, -1) tells the caller
  // there is no point.
  if (step == 0) return POINT{-1, -1};
  const double used = ConversionStep();
  const double top = static_cast<int>(HalfDivisions() * used + reference_ + 0.5);
  const double bottom = static_cast<int>(reference_ - HalfDivisions() * used + 0.5);
  const int height = plotArea_.bottom - plotArea_.top;
  // Larger values lie higher, so y is counted up from the bottom edge: between 990 and 1010 on a
  // plot from 0 to 200, the value 1000 lands at 100.
  const int y = static_cast<int>(plotArea_.bottom - (value - bottom) * height / (top - bottom));
  return POINT{XOfIndex(static_cast<int>(index)), y};
}

void CDrawTStockTrend::Relayout(RECT rect) {
  CTrendFigureBase::SetRect(rect, ownView_);
  // Runs after SetRect so the overlays get the new rect_.
  if (link_) link_->RelayoutOverlays(rect_);
}

CString CDrawTStockTrend::GetHelpID() const {
  if (link_ && (link_->GetPaneStyle() & TrendStyle::Tick)) return "[分笔图]";
  return CTrendFigureBase::GetHelpID();
}

void CDrawTStockTrend::DrawPrices(CDC* dc, int count, double top, double bottom, COLORREF colour, bool highlight) {
  DrawPriceLine(dc, points, firstShown, count, top, bottom, colour, highlight);
}

// On false nothing was drawn and top and bottom are not set, so callers must stop. On true the
// background is already filled; data lines have to come after it or they would be covered.
bool CDrawTStockTrend::DrawRangeAndFrame(CDC* dc, double& top, double& bottom) {
  if (!dc || !drawFlag || divCount < 1 || slotCount < 1) return false;
  const uint32_t paneStyle = link_ ? link_->GetPaneStyle() : 0;
  if ((paneStyle & TrendStyle::SidePane) && (paneStyle & TrendStyle::HistoryDay)) return false;
  const double displayStep = DisplayStep();
  top = static_cast<int>(reference_ + HalfDivisions() * displayStep);
  bottom = static_cast<int>(reference_ - HalfDivisions() * displayStep);
  topValue = top;
  bottomValue = bottom;
  FillBackground(dc);
  DrawFrameAndGrid(dc);
  DrawReferenceLine(dc, reference_);
  DrawValueTexts(dc, bottom, top, reference_, priceUnit, decimals);
  return true;
}

void CDrawTStockTrend::Draw(CDC* dc, const RECT& clip) {
  double top = 0, bottom = 0;
  if (!DrawRangeAndFrame(dc, top, bottom)) return;
  const int count = DrawnCount(pointCount);
  // A series map replaces the price and average lines.
  if (seriesMap) {
    for (const auto& entry : seriesMap->Series()) {
      const ETFData* row = entry.second;
      if (!row || row->values.empty() || !row->style) continue;
      // A row too short for the visible window is skipped, as drawing would read past its end: 60
      // hidden and 180 shown points need 240 values.
      if (static_cast<int>(row->values.size()) < firstShown + count) continue;
      DrawPolyline(dc, row->values.data(), firstShown, count, top, bottom, row->style->GetColor());
    }
  } else {
    // The average goes first so that the price line lies over it.
    if (averages)
      DrawPolyline(dc, averages, firstShown, count, top, bottom, ChartColour(AverageLineStyle, RGB(255, 255, 84)));
    DrawPrices(dc, count, top, bottom, ChartColour(PriceLineStyle, RGB(255, 255, 255)), false);
  }
  // a dropped formula of coloured bars draws on the price scale
  DrawIndicator(dc, top, bottom, calcUnit_);
  if (link_) titleEnd = link_->DrawTitleLine(dc, this) - 70;
  else titleEnd = 0;
}

void CDrawTStockTrend::DrawReplay(CDC* dc) {
  double top = 0, bottom = 0;
  if (!DrawRangeAndFrame(dc, top, bottom)) return;
  int first = 0;
  // The replay has its own start index, which is why the lines below use first in place of
  // firstShown.
  const int count = ReplayCount(pointCount, first);
  if (count > 0) {
    if (averages)
      DrawPolyline(dc, averages, first, count, top, bottom, ChartColour(AverageLineStyle, RGB(255, 255, 84)));
    DrawPriceLine(dc, points, first, count, top, bottom, ChartColour(PriceLineStyle, RGB(255, 255, 255)), false);
  }
  if (link_) titleEnd = link_->DrawTitleLine(dc, this) - 70;
  else titleEnd = 0;
}

// ---- the overlay figure

void CDrawTStockTrendAdd::ReleaseBuffers() {
  overlayPoints.clear();
  overlayVolume.clear();
  overlayAverage.clear();
  // The count drops with the arrays, so it can't point into released data.
  overlayCount = 0;
}

// Leaves zeroed slots and a count of 0; a negative capacity is treated as 0.
void CDrawTStockTrendAdd::ResetBuffers(int capacity) {
  ReleaseBuffers();
  overlayPoints.assign(static_cast<size_t>(std::max(capacity, 0)), TrendPriceRecord{});
  overlayVolume.assign(static_cast<size_t>(std::max(capacity, 0)), 0);
  overlayAverage.assign(static_cast<size_t>(std::max(capacity, 0)), 0);
}

bool CDrawTStockTrendAdd::IsSelected() const {
  return (link_ ? link_->GetSelectedOverlay() : selectedIndex) == ordinal;
}

int CDrawTStockTrendAdd::HitTestLabel(uint32_t packedLabel, int x, int y, CQVView* view) {
  RECT band = GetTitleBand();
  RECT box = band;
  // The low 16 bits hold the left edge and the high 16 bits the width: 0x003C0064 spans 100 to
  // 160. The casts keep the sign of each half.
  box.left = static_cast<int16_t>(packedLabel & 0xFFFF);
  box.right = box.left + static_cast<int16_t>(packedLabel >> 16);
  box.bottom = box.top + LabelBandHeight;
  if (!PtInRect(&box, POINT{x, y})) return 0;
  if (link_) link_->SetSelectedOverlay(ordinal);
  else selectedIndex = static_cast<int16_t>(ordinal);
  RedrawSelf(view);
  return 1;
}

void CDrawTStockTrendAdd::Draw(CDC* dc, const RECT& clip) {
  if (!dc || !drawFlag || divCount < 1 || slotCount < 1) return;
  const int count = DrawnCount(overlayCount);
  const TrendScale* scale = link_ ? link_->GetTrendScale() : nullptr;
  double drawStep = step;
  // Outside mode 0 the overlay follows the shared fraction. In mode 0 a multi-day pane takes the
  // step that UpdateSharedFraction left in the fraction field; otherwise the overlay's own step
  // applies.
  if (scale && scale->mode != 0) drawStep = DisplayStep();
  else if (scale && link_ && (link_->GetPaneStyle() & TrendStyle::MultiDay)) drawStep = scale->fraction;
  const double top = static_cast<int>(reference_ + HalfDivisions() * drawStep + 0.5);
  const double bottom = static_cast<int>(reference_ - HalfDivisions() * drawStep + 0.5);
  if (overlayPoints.empty()) return;
  // The count is cut to what the buffer holds after firstShown: 240 slots with firstShown 60 allow
  // at most 180 points.
  DrawPriceLine(dc, overlayPoints.data(), firstShown,
                std::min<int>(count, static_cast<int>(overlayPoints.size()) - firstShown), top, bottom, colour,
                IsSelected());
}
