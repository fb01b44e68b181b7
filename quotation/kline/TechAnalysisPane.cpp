/*
 * Keeps one instrument's K-line page: it asks for bars, takes answers and pushes into the road's
 * items, and rebuilds from them the working records that the figures calculate on and draw.
 * PrepareMainData is the hub of that path; new bars, ex-rights marks, inverted prices and
 * information items lead to it, and it hands the result on through HandFigures. Figures, their
 * names, the regions and the overlay map describe the same set and change together. A change of
 * instrument or period clears the records, and the caller then sends the new request with
 * RequestData.
 */
#include "quotation/kline/TechAnalysisPane.h"

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <time.h>

#include <algorithm>

#include "platform/idtable.h"
#include "platform/winstr.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/kline/LineStudies.h"
#include "quotation/kline/StarField.h"
#include "quotation/chart/PaneFactory.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/DataExtraction.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteStore.h"
#include "quotation/datalink/StorePaths.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/trend/StockTrendPane.h"
#include "quotation/trend/TrendDataSource.h"
#include "quotation/foundation/stocks/AnswerTypes.h"

namespace {
constexpr UINT CopyRangeCommand = 28739;  // "区间数据复制"
constexpr int DefaultRegions = 3;
constexpr int DefaultPeriod = 6;
// The date axis's tick length.
constexpr int AxisTickLength = 5;
constexpr int MaximumStoredRegions = 64;
constexpr int MaximumStoredFigures = 64;
// FigureRequestBars falls back to this count without a main figure, or when the figure wants fewer
// than FewestBars.
constexpr int FirstBars = 80;
// A figure asking for fewer bars asks for the first request's.
constexpr int FewestBars = 30;
// Indicator parameters of this size and more are no look-back.
constexpr int LongestLookBack = 360;
constexpr uint8_t FigureObjectType = 2;
const FigureMargins CreationMargins{70, 0, 1, 0};
// The chart options of the ex-rights adjustment.
constexpr uint32_t AutoExRights = 0x40000;      // "日线图, 自动除权"
constexpr uint32_t BackwardExRights = 0x80000;  // "日线图, 向后除权"
// A bar's marks: a special date of the data source, information items.
constexpr uint16_t SpecialDateFlag = 0x0100;
// Setting a special date writes both bits of this mask, while a bar without one has
// SpecialDateFlag alone cleared.
constexpr uint16_t SpecialDateFlags = 0x2100;
constexpr uint16_t InfoMarkFlag = 0x0400;
constexpr int MarkDateSlot = 0, MarkInfoSlot = 2;
constexpr int CirculatingCapitalItem = 11151;
// The posting flags of a request of the pane alone.
constexpr uint32_t PaneOnlyFlags = 0x801;
// The key code of the region-count message.
constexpr UINT RegionCountCommand = 1026;
// The information answers the pane hands to the outside module: the type's
// lowest hexadecimal digit 2 and its third 1.
constexpr uint16_t InfoTypeMask = 0x0F0F, InfoType = 0x0102;
// The information index of the day bars: its answer types and its kind.
namespace InfoIndexType {
constexpr uint16_t Items = answertype::InfoIndex, Index = answertype::InfoIndexReversed;
}
constexpr int InfoIndexKind = 105;
// The chart setting "多日线天数".
constexpr uint32_t MultiDaysSetting = 26170;
// The style bits of the formula data source: the period (day dates,
// minute dates), the ex-rights direction and those always set.
constexpr uint32_t SourceDayDates = 0x1, SourceMinuteDates = 0x2;
constexpr uint32_t SourceForward = 0x20000, SourceBackward = 0x40000, SourceAlways = 0x90000;
// The data source's empty marker, the close of a static indicator's records.
constexpr int32_t SourceEmpty = INT32_MAX;
// The bar width level a static indicator starts from (one step up follows).
constexpr int StaticLevel = 2;
// The indicators a new region takes, by its index less one.
const char* const DefaultIndicators[] = {"VOL", "MACD", "KDJ"};

// The code texts of two codes are the same: the first 6 characters, or 4
// from the third for bourse 0x1200.
bool SameCodeText(const CodeInfo& a, const CodeInfo& b) {
  // The cast to an unsigned 16-bit value keeps a type with its top bit set from being
  // sign-extended before the mask.
  if ((static_cast<uint16_t>(a.type) & 0xFF00) == 0x1200) return memcmp(a.code + 2, b.code + 2, 4) == 0;
  return memcmp(a.code, b.code, 6) == 0;
}

// The multi-period of the profile: its kind of base record and counts.
MultiPeriodSetting ReadMultiPeriod() {
  // Without an application object the setting keeps the values it is constructed with; the
  // defaults below apply to profile entries that do not exist.
  MultiPeriodSetting multi;
  CWinApp* app = AfxGetApp();
  if (!app) return multi;
  multi.kind = static_cast<int>(app->GetProfileInt("多日线天数", "多周期类型", 0));
  multi.days = static_cast<int>(app->GetProfileInt("多日线天数", "多日线天数", 10));
  multi.minutes = static_cast<int>(app->GetProfileInt("多日线天数", "多分钟", 3));
  multi.seconds = static_cast<int>(app->GetProfileInt("多日线天数", "多秒钟", 3));
  return multi;
}

// Compares without regard to letter case. A null name matches nothing.
bool SameName(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Copies the packets into buffers of their own and posts them through the host's hook, or directly
// when there is none. Buffers still in the list afterwards are deleted here, so a hook that keeps
// one has to take it out of the list or null its entry.
void PostKLinePackets(int serial, std::vector<std::vector<uint8_t>>& packets, uint32_t flags, const StockList& stocks) {
  RequestList requests;
  LengthList lengths;
  CopyRequestPackets(packets, requests, lengths);
  if (GetKLineHost().postRequests) GetKLineHost().postRequests(serial, requests, lengths, stocks, flags);
  else PostRequestPackets(serial, requests, lengths, stocks, flags);
  for (uint8_t* left : requests) delete[] left;
}

KLineHost& GetKLineHost() {
  // Built at the first call and shared by the whole process, so hooks set through the returned
  // reference hold for the panes that exist and those made later.
  static KLineHost host;
  return host;
}

// ---- construction

CCutTechAnalysis::CCutTechAnalysis() { InitMembers(); }

// Builds the pane in one of two ways. A page setting with figures decides period, display byte and
// figures by itself, and the arguments for them are not used; otherwise the arguments are brought
// into range and the default figures are made.
CCutTechAnalysis::CCutTechAnalysis(CQVView* view, StockUserInfo* stock, int regions, int period, uint8_t displayByte,
                                   int mode) {
  InitMembers();
  SetView(view);
  // a K-line page setting of the view with figures builds the pane
  KLinePageSetting setting;
  // GetKLinePageSetting fills the setting as a side effect, so it has to run before the figures
  // are looked at.
  if (view && view->GetKLinePageSetting(&setting) && !setting.figures.empty()) {
    BuildFromPageSetting(stock, setting);
    return;
  }
  AddStyle(1);
  mode_ = mode;
  displayByte_ = displayByte;
  // Period 10 is not accepted here and becomes the default, although SetPeriod takes it.
  period_ = period >= 1 && period <= 9 ? period : DefaultPeriod;
  if (regions < 1 || regions > 3) regions = DefaultRegions;
  if (stock) {
    // The pane works on a copy of its own, which the destructor deletes; the caller's record stays
    // the caller's.
    stock_ = new StockUserInfo;
    stock_->Copy(stock);
    road_.SetMain(stock_->codeInfo, period_);
  }
  CreateDefaultFigures(regions);
  core_.SetMode(mode_);
  // Force is needed: stock_ is already a copy of the same record, so ChangeStockTo would otherwise
  // see no change and return before it sets the units and hands out the figures.
  SetPeriod(period_, stock, 1);
}

// The counterpart of the constructor's second half for a stored page setting. The figures have to
// exist before SetPeriod runs, since it loads the period's parameters into their indicators.
void CCutTechAnalysis::BuildFromPageSetting(StockUserInfo* stock, const KLinePageSetting& setting) {
  mode_ = 0;
  inverse_ = false;
  AddStyle(1);
  displayByte_ = setting.displayByte;
  periodName_ = setting.periodName;
  period_ = setting.periodKind >= 1 && setting.periodKind <= 9 ? setting.periodKind : DefaultPeriod;
  if (stock) {
    stock_ = new StockUserInfo;
    stock_->Copy(stock);
    road_.SetMain(stock_->codeInfo, period_);
  }
  ApplyFigureList(false, setting.figures);
  core_.SetMode(mode_);
  SetPeriod(period_, stock, 1);
}

CCutTechAnalysis::~CCutTechAnalysis() {
  // Comes first, while the road's items and the view it looks through are still there.
  SaveReceived();
  if (zoomBox_) {
    // The view is told to let go of the box before the box is deleted, so that it does not keep a
    // dangling pointer.
    if (ownView_) ownView_->RemoveObject(zoomBox_);
    delete zoomBox_;
  }
  RemoveAllFigures();
  delete stock_;
}

void CCutTechAnalysis::InitMembers() {
  SetHelpID("[技术分析]");
  // These units hold until ChangeStockTo reads those of an instrument.
  priceUnit_ = 1000;
  priceDecimals_ = 2;
  cursor_ = -1;
  chartMode_ = KLineChartMode::Plain;
  road_.BeginAsking(serial_);  // until the pane asks, its serial is the first one
}

// Writes received bars to the local store: those of one item, or of each item when the index is
// negative. Nothing is written without a view, its main frame and the disk instance.
void CCutTechAnalysis::SaveReceived(int only) {
  if (!ownView_ || !GetBaseMainFrame(ownView_) || !GetDiskInstance()) return;
  for (size_t at = 0; at < road_.Items().size(); ++at) {
    if (only >= 0 && at != static_cast<size_t>(only)) continue;
    const KLineItem& item = road_.Items()[at];
    // what the server and the store sent; bars of pushes are partial
    std::vector<store::StockDay> records;
    for (const KLineBar& bar : item.received) {
      if (bar.flags & BarFromPush) continue;
      store::StockDay record{};
      // The first KLineAnswerRecordSize bytes of a bar and of a store record have the same layout.
      // A new field in KLineBar therefore has to come after them, here and in the other copies of
      // this size.
      memcpy(&record, &bar, KLineAnswerRecordSize);
      records.push_back(record);
    }
    if (records.empty()) continue;
    KLineRequestParams params = road_.Params();
    KLinePeriodInfo info;
    // Leaves the method instead of going on to the next item, since the period is the same for all
    // of them.
    if (!GetKLinePeriodInfo(period_, info, multi_)) return;
    params.multiplier = info.multiplier;
    params.baseType = info.baseType;
    // The parameters are the road's, copied per item, with this item's code put in; the road's own
    // stay as they were asked.
    params.code = item.code;
    store::SaveAfterCloseData(&params, records.data(), static_cast<int>(records.size()));
  }
}

uint16_t CCutTechAnalysis::MarketClass() const { return stock_ ? GetMarketClass(stock_->codeInfo.type) : 0; }

void CCutTechAnalysis::MarkMainFigure() {
  // Compares each figure with mainFigure_, so a previous main figure loses its mark in the same
  // pass. To be called whenever mainFigure_ changes.
  for (CDrawTechKLine* figure : figures_) figure->SetMainKLine(figure == mainFigure_);
}

// Makes the figures of a fresh pane. With three regions most instruments get KLINE, VOL and MACD,
// futures get KLINE, VOL and OPI, and forex, which has no volume region, gets KLINE, MACD and KDJ.
// MA and the net value then move onto the price bars.
void CCutTechAnalysis::CreateDefaultFigures(int regions) {
  mainFigure_ = AddFigure("KLINE", KLineFigureId::KLine, true, true);
  MarkMainFigure();
  // Mode 1 starts with the price figure alone.
  if (mode_ == 1) return;
  const uint16_t marketClass = MarketClass();
  if (regions >= 2 && marketClass != MarketClass::Forex) AddFigure("VOL", KLineFigureId::Volume, true, true);
  if (regions == 3) {
    if (marketClass == MarketClass::Futures) AddFigure("OPI", 0, true, true);
    else AddFigure("MACD", KLineFigureId::Indicator, false, true);
    if (marketClass == MarketClass::Forex) AddFigure("KDJ", 0, true, true);
  }
  // AddFigure makes its newest figure the indicator figure. The one of the bottom region is put
  // aside here and set again below, after the two figures that end up in the price region.
  CDrawTechKLine* indicator = indicatorFigure_;
  if (CDrawTechKLine* ma = AddFigure("MA", 0, true, true)) MoveFigureToRegion(ma, mainFigure_);
  if (CDrawTechKLine* net = AddFigure("净值", KLineFigureId::NetValue, true, true)) {
    // The net value figure starts hidden; it is made now so that it can be found by its id later.
    net->Show(0, nullptr);
    MoveFigureToRegion(net, mainFigure_);
  }
  indicatorFigure_ = indicator;
}

// Makes a figure with its indicator and enters it in the figure list, the name list and the core,
// and with region set in a region of its own. A caller that wants it on another figure moves it
// afterwards with MoveFigureToRegion. Gives null for a missing or empty name.
CDrawTechKLine* CCutTechAnalysis::AddFigure(const char* name, uint32_t objectId, bool, bool region) {
  if (!name || !*name) return nullptr;
  RECT start{};
  if (mainFigure_) mainFigure_->GetRect(start);
  // A negative bar width level stands for none chosen, so the figure starts from 7 instead.
  auto* figure = new CDrawTechKLine(start, CreationMargins, core_.BarWidthLevel() < 0 ? 7 : core_.BarWidthLevel());
  CTechAnalysisObj* indicator = CreateTechAnalysisObj(name, true);
  // A name without an indicator computed in code is taken as the name of a formula.
  if (!indicator) indicator = new CTechAnalysisFormula(name, figure);
  indicator->SetFigure(figure);
  indicator->SetName(name);
  figure->SetIndicator(indicator);
  if (objectId) figure->SetObjectID(objectId, FigureObjectType);
  figure->SetName(name);
  figure->SetView(ownView_);
  figure->SetParentCut(this);
  figure->SetPriceUnit(priceUnit_, priceDecimals_, false);
  // figures_ and names_ run in parallel: the same index means the same figure. Whatever inserts or
  // removes in one has to do so in the other.
  figures_.push_back(figure);
  names_.push_back(name);
  core_.AddFigure(figure);
  if (region) regions_.push_back(Region{{figure}, RECT{}});
  // The newest figure becomes the indicator figure even if it soon moves to another region, so
  // callers that do not want that save and restore the member.
  indicatorFigure_ = figure;
  return figure;
}

// Takes a figure out of every list and pointer that refers to it and deletes it last. A figure the
// pane does not hold is left alone.
void CCutTechAnalysis::RemoveFigure(CDrawTechKLine* figure) {
  const auto at = std::find(figures_.begin(), figures_.end(), figure);
  if (at == figures_.end()) return;
  // The index comes from the iterator, so the name has to go before the figure's own erase
  // invalidates it.
  names_.erase(names_.begin() + (at - figures_.begin()));
  figures_.erase(at);
  figureItems_.erase(figure);
  for (auto region = regions_.begin(); region != regions_.end();) {
    auto& list = region->figures;
    // A region that loses its last figure goes too. The rest of the code relies on this, as it
    // calls front() on the figures of a region without a test.
    list.erase(std::remove(list.begin(), list.end(), figure), list.end());
    if (list.empty()) region = regions_.erase(region);
    else ++region;
  }
  // Figures that took their scale from the removed one go back to a scale of their own.
  for (CDrawTechKLine* other : figures_)
    if (other->GetScaleFigure() == figure) other->SetScaleFigure(nullptr);
  if (mainFigure_ == figure) mainFigure_ = nullptr;
  if (indicatorFigure_ == figure) indicatorFigure_ = nullptr;
  if (activeFigure_ == figure) activeFigure_ = nullptr;
  selectedFigure_ = nullptr;
  // The core is emptied and filled again from the remaining figures, which keeps its order equal
  // to that of figures_.
  core_.ClearFigures();
  for (CDrawTechKLine* other : figures_) core_.AddFigure(other);
  delete figure;
}

// Clears the core first, so that it holds no pointer to a figure being deleted. The main item and
// its received bars stay, so new figures can be filled without a new request.
void CCutTechAnalysis::RemoveAllFigures() {
  core_.ClearFigures();
  core_.ClearZoomStack();
  for (CDrawTechKLine* figure : figures_) delete figure;
  figures_.clear();
  activeFigure_ = selectedFigure_ = nullptr;
  names_.clear();
  regions_.clear();
  // the overlays go with their figures
  figureItems_.clear();
  if (road_.Items().size() > 1) road_.Items().resize(1);
  overlayWorking_.clear();
  mainFigure_ = indicatorFigure_ = nullptr;
}

CDrawTechKLine* CCutTechAnalysis::FindFigure(uint32_t objectId) const {
  // The id -1 stands for the main figure here; GetFigureOrSelected reads the same value as the
  // selected one.
  if (objectId == static_cast<uint32_t>(-1)) return mainFigure_;
  for (CDrawTechKLine* figure : figures_)
    if (figure->GetObjectID() == objectId) return figure;
  return nullptr;
}

CDrawTechKLine* CCutTechAnalysis::FindFigureByName(const char* name) const {
  for (size_t i = 0; i < figures_.size(); ++i)
    if (SameName(names_[i], name)) return figures_[i];
  return nullptr;
}

std::string CCutTechAnalysis::FigureName(const CDrawTechKLine* figure) const {
  for (size_t i = 0; i < figures_.size(); ++i)
    if (figures_[i] == figure) return names_[i];
  return std::string();
}

// The cast also gives null for an indicator of another type, so callers have to test the result
// even when the figure has an indicator.
CTechAnalysisObj* CCutTechAnalysis::IndicatorOf(const CDrawTechKLine* figure) const {
  return figure ? dynamic_cast<CTechAnalysisObj*>(figure->GetIndicator()) : nullptr;
}

int CCutTechAnalysis::RegionOf(const CDrawTechKLine* figure) const {
  for (size_t r = 0; r < regions_.size(); ++r)
    for (CDrawTechKLine* member : regions_[r].figures)
      if (member == figure) return static_cast<int>(r);
  return -1;
}

// Takes the figure out of its region and lays it on the target's, where it shares the scale of the
// region's first figure. Nothing happens when both are already together or the target is in no
// region.
void CCutTechAnalysis::MoveFigureToRegion(CDrawTechKLine* figure, CDrawTechKLine* target) {
  const int to = RegionOf(target);
  if (!figure || to < 0 || RegionOf(figure) == to) return;
  for (auto region = regions_.begin(); region != regions_.end();) {
    auto& list = region->figures;
    list.erase(std::remove(list.begin(), list.end(), figure), list.end());
    if (list.empty()) region = regions_.erase(region);
    else ++region;
  }
  // Looked up again because erasing an emptied region shifts those after it: with the figure alone
  // in region 0 and the target in region 2, the target is now in region 1.
  Region& region = regions_[RegionOf(target)];
  region.figures.push_back(figure);
  figure->SetScaleFigure(region.figures.front());
}

// Gives the names in the shape ApplyFigureList takes, so the result can be kept and applied again.
FigureList CCutTechAnalysis::Regions() const {
  FigureList list;
  for (const Region& region : regions_) {
    list.emplace_back();
    for (CDrawTechKLine* figure : region.figures) list.back().push_back(FigureName(figure));
  }
  return list;
}

std::vector<RECT> CCutTechAnalysis::RegionRects() const {
  std::vector<RECT> rects;
  for (const Region& region : regions_) rects.push_back(region.rect);
  return rects;
}

// Replaces the figures by those of the list, one inner list per region. The list is taken by value
// because a price region may be put in front of it. Overlaid instruments are dropped along with
// the old figures.
int CCutTechAnalysis::ApplyFigureList(bool, FigureList list) {
  RemoveAllFigures();
  // A list that does not begin with the price bars gets a region with them in front, so {{"VOL"}}
  // gives a price region and VOL below it.
  if (list.empty() || list.front().empty() || strcasecmp(list.front().front().c_str(), "KLINE") != 0)
    list.insert(list.begin(), std::vector<std::string>{"KLINE", "MA", "净值"});
  for (size_t r = 0; r < list.size(); ++r) {
    CDrawTechKLine* first = nullptr;
    for (size_t i = 0; i < list[r].size(); ++i) {
      const std::string& name = list[r][i];
      const uint32_t id = name == "净值" ? KLineFigureId::NetValue : (r == 0 && i == 0 ? KLineFigureId::KLine : 0);
      CDrawTechKLine* figure = AddFigure(name.c_str(), id, r + 1 < list.size(), true);
      // An empty name makes no figure. The next one then becomes the first of the region, which is
      // why the first is kept in a variable and not taken by index.
      if (!figure) continue;
      if (!first) first = figure;
      else MoveFigureToRegion(figure, first);
      if (r == 0 && figure == first) mainFigure_ = figure;
    }
  }
  // Falls back to the last figure when the first region yielded none.
  if (!mainFigure_ && !figures_.empty()) mainFigure_ = figures_.back();
  MarkMainFigure();
  indicatorFigure_ = regions_.empty() ? mainFigure_ : regions_.back().figures.front();
  if (CDrawTechKLine* net = FindFigure(KLineFigureId::NetValue)) net->Show(0, nullptr);
  core_.SetMode(mode_);
  core_.ClearZoomStack();
  // Rectangles come first, then units, then the bars; the bar width is forced last, when the
  // figures know both their size and their data.
  RecalcLayout(rect_, ownView_, false);
  ApplyUnits();
  HandFigures();
  ChangeBarWidth(0, 1);
  return 1;
}

// Adds or removes regions at the bottom until the count fits; the highest is one price region plus
// the default indicators, four in all. Returns 0 when nothing was to be done or the count is out
// of range.
int CCutTechAnalysis::SetRegionCount(int count) {
  if (count == RegionCount()) return 0;
  if (count < 1 || count > 1 + static_cast<int>(sizeof DefaultIndicators / sizeof *DefaultIndicators)) return 0;
  while (RegionCount() > count) {
    Region& last = regions_.back();
    // The region of the price bars is not taken away, even if more regions than asked for then
    // remain.
    if (std::find(last.figures.begin(), last.figures.end(), mainFigure_) != last.figures.end()) break;
    // A copy, because RemoveFigure edits the region's list and erases the region itself with its
    // last figure.
    const std::vector<CDrawTechKLine*> doomed = last.figures;
    for (CDrawTechKLine* figure : doomed) RemoveFigure(figure);
  }
  // The names are used by position: from one region to three this adds VOL for index 1 and MACD
  // for index 2.
  for (int j = RegionCount(); j < count; ++j) AddFigure(DefaultIndicators[j - 1], 0, true, true);
  indicatorFigure_ = regions_.back().figures.front();
  RecalcLayout(rect_, ownView_, false);
  ApplyUnits();
  HandFigures();
  ChangeBarWidth(0, 1);
  return 1;
}

// ---- layout and drawing

int CCutTechAnalysis::SetRect(const RECT& rect, CQVView* view) {
  // Kept for the later layouts, which run without a new rectangle when figures come or go.
  rect_ = rect;
  RecalcLayout(rect, view, false);
  return 1;
}

// Gives the regions and their figures their rectangles, then settles anew which figure is the main
// one and which the bottom one. With keep the old proportions are carried over to the new height,
// else LayoutRegions decides.
void CCutTechAnalysis::RecalcLayout(const RECT& rect, CQVView* view, bool keep) {
  if (regions_.empty()) return;
  std::vector<RECT> rects = LayoutRegions(rect, RegionCount());
  if (keep) {
    // each region keeps its share of the height
    const int before = regions_.back().rect.bottom - regions_.front().rect.top;
    // Before the first layout the old rectangles are empty; the heights from LayoutRegions then
    // stand and the division by zero is avoided.
    if (before >= 1) {
      const int h = rect.bottom - rect.top;
      int top = rect.top;
      for (size_t r = 0; r < regions_.size(); ++r) {
        const RECT& old = regions_[r].rect;
        const int height = static_cast<int>(static_cast<float>(old.bottom - old.top) / before * h);
        // The last region ends at the rectangle's bottom and takes up the rounding: three regions
        // of 100 brought to a height of 400 become 133, 133 and 134.
        rects[r] = RECT{rect.left, top, rect.right, r + 1 == regions_.size() ? rect.bottom : top + height};
        top = rects[r].bottom;
      }
    }
  }
  for (size_t r = 0; r < regions_.size(); ++r) {
    regions_[r].rect = rects[r];
    // the last region keeps the band of the date axis under its plots
    const bool last = r + 1 == regions_.size();
    for (CDrawTechKLine* figure : regions_[r].figures) {
      if (CGraphics* plot = figure->GetPlot()) {
        if (last) plot->m_dwStyle |= PlotStyle::BottomMargin;
        else plot->m_dwStyle &= ~PlotStyle::BottomMargin;
      }
      figure->SetRect(rects[r], view);
    }
  }
  if (!regions_.front().figures.empty()) {
    // the price figure, also when a static indicator lies under it
    CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
    mainFigure_ = kline && RegionOf(kline) == 0 ? kline : regions_.front().figures.front();
  }
  MarkMainFigure();
  // The bottom region's first figure, whose plot has just been given the date band; DrawTimeAxis
  // draws under it.
  indicatorFigure_ = regions_.back().figures.front();
  if (view) view->RedrawObject(this);
}

// Builds a figure's part of the title line: the period's name before the first figure of region 0,
// the instrument's text for price bars, and for an indicator its name, its parameters and its
// values at the cursor. A hidden figure, or one in no region, gives nothing.
std::vector<TitleItem> CCutTechAnalysis::TitleItemsOf(const CDrawTechKLine* figure) const {
  std::vector<TitleItem> items;
  const int region = RegionOf(figure);
  if (region < 0 || !figure->IsVisible()) return items;
  if (region == 0 && regions_[0].figures.front() == figure) items.push_back(TitleItem{periodName_, RGB(192, 192, 192)});
  CTechAnalysisObj* indicator = IndicatorOf(figure);
  // price bars: the text given them (an overlay's instrument)
  if (indicator && indicator->IsKLine() && !indicator->titleText.IsEmpty()) {
    const std::vector<IndicatorLine>& lines = indicator->Lines();
    const COLORREF colour =
        !lines.empty() && lines.front().colour != CLR_INVALID ? lines.front().colour : RGB(192, 192, 192);
    items.push_back(TitleItem{indicator->titleText, colour});
  }
  if (!indicator || indicator->IsKLine()) return items;
  CString name(FigureName(figure).c_str());
  if (auto* formula = dynamic_cast<const CTechAnalysisFormula*>(indicator)) name += formula->ParamText().c_str();
  items.push_back(TitleItem{name, RGB(192, 192, 192)});
  const int decimals = std::max<int>(priceDecimals_, 0);
  // Without a cursor the newest bar is shown. With no records this is -1, and the loop below then
  // adds no values.
  const int at = cursor_ >= 0 ? cursor_ : static_cast<int>(working_.size()) - 1;
  const std::vector<IndicatorLine>& lines = indicator->Lines();
  for (size_t k = 0; k < lines.size(); ++k) {
    const IndicatorLine& line = lines[k];
    // Leaves out lines without this style bit, those too short for the bar and those holding the
    // INT32_MAX marker there.
    if (!(line.style & 0x200000) || at < 0 || at >= static_cast<int>(line.values.size()) ||
        line.values[at] == INT32_MAX)
      continue;
    CString text;
    // A line with a unit of 1 is printed without decimals, others with the price's: 12340 with a
    // unit of 1000 and two decimals reads 12.34.
    text.Format("%s:%.*f", line.name.c_str(), line.unit == 1 ? 0 : decimals, line.values[at] / line.unit);
    // k also counts the lines left out above, so a line keeps its colour when a neighbour has no
    // value at the cursor.
    items.push_back(TitleItem{text, CTechAnalysisObj::LineColour(static_cast<int>(k))});
  }
  return items;
}

std::vector<TitleItem> CCutTechAnalysis::TitleOf(int region) const {
  std::vector<TitleItem> items;
  if (region < 0 || region >= RegionCount()) return items;
  for (CDrawTechKLine* figure : regions_[region].figures) {
    const std::vector<TitleItem> own = TitleItemsOf(figure);
    items.insert(items.end(), own.begin(), own.end());
  }
  return items;
}

CDrawTechKLine* CCutTechAnalysis::FigureOfTitleAt(POINT point) const {
  for (const Region& region : regions_)
    for (CDrawTechKLine* figure : region.figures)
      if (figure->IsVisible() && figure->HitTestTitle(point.x, point.y)) return figure;
  return nullptr;
}

// Draws in three layers: the figures, then the title lines over them, then the crosshair and the
// date axis.
void CCutTechAnalysis::Draw(CDC* dc, const RECT& clip) {
  if (!dc) return;
  // first figures before the figures overlaid on them
  for (const Region& region : regions_)
    for (CDrawTechKLine* figure : region.figures)
      if (figure->IsVisible()) figure->Draw(dc, clip);
  // each region's title line: every figure's title after the one before it
  for (const Region& region : regions_) {
    const CDrawTechKLine* previous = nullptr;
    for (CDrawTechKLine* figure : region.figures) {
      if (!figure->IsVisible()) continue;
      // The neighbour is the last visible figure, so a hidden one leaves no gap in the line.
      figure->SetTitleNeighbour(previous);
      // The pane's cursor is limited to the figure's own bars, as an overlay without data yet has
      // fewer than the main figure.
      figure->SetCursorIndex(cursor_ >= 0 ? std::min(cursor_, figure->DataCount() - 1) : figure->CursorIndex());
      figure->DrawTitle(dc, TitleItemsOf(figure));
      previous = figure;
    }
  }
  if (!ownView_ || !(ownView_->showFlags & 0x10000)) DrawCrossCursor(dc);
  DrawTimeAxis(dc);
}

// Draws the dates, their ticks and the period corner in the band under the bottom figure. Returns
// the x positions of the labels drawn; it is empty when there is no band or nothing to draw on.
std::vector<int> CCutTechAnalysis::DrawTimeAxis(CDC* dc) {
  std::vector<int> drawn;
  CDrawTechKLine* bottom = indicatorFigure_;
  CDrawTechKLine* kline = mainFigure_;
  CGraphics* plot = bottom ? bottom->GetPlot() : nullptr;
  if (!dc || !plot || !kline || !bottom->IsVisible()) return drawn;
  RECT area{};
  bottom->GetObjectRect(area);
  const RECT inner = bottom->PlotRect();
  if (inner.bottom >= area.bottom) return drawn;  // no band
  CFont* font = plot->GetPlotFont(4);
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const AxisInk ink(dc, RGB(168, 0, 0), RGB(168, 0, 0));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const float pitch = kline->Pitch();
  // The number of bars a short text covers, at least 1. At a pitch of 8 pixels a text 30 wide
  // gives 3, so the search resumes three bars after the last label.
  const int step = std::max(1, pitch > 0 ? static_cast<int>(dc->GetTextExtent("12345").cx / pitch) : 1);
  int previousX = 0;
  for (int i = kline->FirstShown(); i < kline->DrawEnd();) {
    std::string label;
    const int next = CDrawTechKLine::NextAxisLabel(kline->Bars(), kline->DataCount(), period_, i, &label);
    if (next < 0 || next >= kline->DrawEnd()) break;
    const int x = static_cast<int>(kline->XOfBar(next));
    if (x < 0) break;
    const int width = dc->GetTextExtent(label.c_str()).cx;
    // Labels run from left to right, so once one would pass the plot's right edge the later ones
    // would too.
    if (x + 2 + width > inner.right) break;
    // A label too close to the previous one is passed over without ending the loop; 4 pixels stay
    // free between two.
    if (drawn.empty() || x - previousX >= width + 4) {
      dc->MoveTo(x, inner.bottom);
      dc->LineTo(x, inner.bottom + AxisTickLength);
      dc->TextOut(x + 2, inner.bottom + 1, label.c_str());
      drawn.push_back(x);
      previousX = x;
    }
    // The step is at least 1, so the loop moves on even when the label was not drawn.
    i = next + step;
  }
  if (mode_ != 1 && !periodName_.IsEmpty()) {
    // the period's name in the corner under the value axis
    const bool left = (plot->m_dwStyle & PlotStyle::LeftTexts) && plot->m_nMarginLeft > 0;
    RECT corner = left ? RECT{area.left, inner.bottom + 1, inner.left, area.bottom}
                       : RECT{inner.right + 1, inner.bottom + 1, area.right, area.bottom};
    if (corner.right - corner.left > 2) {
      dc->FillSolidRect(&corner, RGB(255, 255, 0));
      dc->SetTextColor(RGB(0x1E, 0x1E, 0x1E));
      dc->DrawText(periodName_, &corner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      dc->Draw3dRect(&corner, RGB(255, 255, 255), RGB(128, 128, 128));
    }
  }
  // The device context goes back with its mode and font restored; the early returns above come
  // before either is changed.
  dc->SetBkMode(oldMode);
  if (oldFont) dc->SelectObject(oldFont);
  return drawn;
}

// ---- periods and instruments

int CCutTechAnalysis::SetPeriod(int kind, StockUserInfo* stock, int force) {
  // A force still pending from an earlier call is not taken back by a call without one;
  // ChangeStockTo clears it.
  if (!forceReload_) forceReload_ = force;
  // A kind of -1 keeps the period and goes straight to the figures and the instrument.
  if (kind != -1) {
    KLinePeriodInfo info;
    // This first lookup only tests the kind. The second one below uses the multi-period setting,
    // which has to be read in between.
    if (kind < 1 || kind > 10 || !GetKLinePeriodInfo(kind, info)) kind = DefaultPeriod;
    period_ = kind;
    // the multi-period's kind of base record and count, from the profile
    multi_ = ReadMultiPeriod();
    road_.SetMultiPeriod(multi_);
    GetKLinePeriodInfo(kind, info, multi_);
    periodName_ = info.name;
    if (kind == 9) {
      periodName_ = "多日线";
      // The fixed name gives way to the count where the mode is known: a multiplier of 10 in mode
      // 0 reads "10日", one of 3 in mode 1 "3分". Other modes keep the general name.
      if (info.multiMode == 0) periodName_.Format("%d日", static_cast<int>(info.multiplier));
      else if (info.multiMode == 1) periodName_.Format("%d分", static_cast<int>(info.multiplier));
    }
    if (ownView_) ownView_->SetPeriod(static_cast<int16_t>(kind));
    volumeUnit_ = 1;
  }
  for (CDrawTechKLine* figure : figures_) {
    // The name also selects the stored parameters in the next statement, so it has to be settled
    // before this loop.
    figure->SetTitle(periodName_);
    // the indicators' parameters stored for the period
    if (CTechAnalysisObj* indicator = IndicatorOf(figure)) indicator->LoadPeriodParams(periodName_);
  }
  return ChangeStockTo(stock ? stock : stock_);
}

// Turns the pane to an instrument: sets the road's main item, drops the old records, reads the
// units and hands the now empty records to the figures. It sends no request itself; the paging and
// period keys call RequestData right after it. Returns 0 without a stock or when nothing changed.
int CCutTechAnalysis::ChangeStockTo(StockUserInfo* stock) {
  if (!stock) return 0;
  // The same code with the same previous close counts as no change unless a reload is forced.
  if (!forceReload_ && stock_ && memcmp(&stock_->codeInfo, &stock->codeInfo, sizeof(CodeInfo)) == 0 &&
      stock_->prevClose == stock->prevClose) {
    // a new period of the same instrument has studies of its own
    if (mainFigure_ && mainFigure_->GetPeriodText() != periodName_) LoadLineStudies();
    return 0;
  }
  // an instrument the pane turned to while it was overlaid is overlaid again
  if (pendingMain_ && memcmp(&pendingMain_->codeInfo, &stock->codeInfo, sizeof(CodeInfo)) != 0) RestoreMainFigure();
  FollowOverlayStock(stock);
  // SetPeriod may pass stock_ itself, which must not be copied onto itself.
  if (stock != stock_) {
    if (!stock_) stock_ = new StockUserInfo;
    stock_->Copy(stock);
  }
  // with force every item is cleared, else the overlays keep their records
  road_.SetMain(stock_->codeInfo, period_, forceReload_ ? KLineRoad::ClearOverlays : KLineRoad::KeepOverlays);
  // Cleared after the road has used it, so the force holds for one change.
  forceReload_ = 0;
  // The old bars go before the figures are handed their data below, so nothing of the previous
  // instrument or period stays on the page while the answer is awaited.
  working_.clear();
  // the information items were the previous instrument's
  infoItems_.clear();
  staticShown_ = false;
  for (auto& records : overlayWorking_) records.clear();
  requestsSent_ = 0;
  priceDecimals_ = static_cast<int16_t>(GetPriceDecimals(&stock_->codeInfo));
  const int unit = GetPriceUnit(&stock_->codeInfo);
  // A unit of 0 or less becomes 1000, as prices are divided by it.
  priceUnit_ = unit > 0 ? unit : 1000;
  ApplyUnits();
  HandFigures();
  cursor_ = -1;
  // The bar width goes back to the automatic level unless Shift is held during the change.
  if (!(::GetKeyState(VK_SHIFT) & 0x8000)) core_.SetBarWidthLevel(-1);
  if (CDrawTechKLine* net = FindFigure(KLineFigureId::NetValue)) net->Show(0, nullptr);
  LoadLineStudies();
  return ChangeBarWidth(0, 1);
}

void CCutTechAnalysis::LoadLineStudies() {
  CDrawTechKLine* figure = FindFigure(KLineFigureId::KLine);
  if (!figure) return;
  // This text is what ChangeStockTo compares to notice that the studies belong to another period.
  figure->SetPeriodText(periodName_);
  // The studies on the figure go first, so those of the previous instrument or period do not
  // remain beside the new ones.
  figure->ClearLineStudies();
  if (stock_) figure->SerializeLineStudies(stock_, false);
}

// Offers the press to its takers in a fixed order: line studies, title buttons, curves, the period
// label, the panning areas, and last the base class. The first that accepts ends the handling with
// 1.
int CCutTechAnalysis::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  bool claimed = false;
  for (CDrawTechKLine* figure : figures_) {
    if (!figure->IsVisible()) continue;
    // After one figure has claimed the press the loop goes on, so that the others can still
    // release their active study.
    if (!claimed && figure->IsOnActiveLineStudy(x, y)) {
      claimed = true;
      continue;
    }
    figure->ReleaseActiveIfOutside(x, y);
  }
  if (claimed) return 1;
  // a button of a figure's title band (a figure closed is gone at once)
  for (CDrawTechKLine* figure : figures_) {
    uint8_t code = 255;
    // Returns at once because the button may have removed the figure, which would make the list
    // being walked invalid.
    if (figure->IsVisible() && figure->HitTestTitleButtons(x, y) >= 0) return figure->PressTitleButton(x, y, &code);
  }
  // a press on a drawn line selects it (with the chart option, outside the
  // drawing tools and the pan mode); one beside them selects none
  if (view && !view->mouseTool && !IsStyle(PanStyle::Mode) && SelectCurveAt(x, y, view) >= 0) return 1;
  // the period label's menu, for the left button too
  const RECT label = GetPeriodLabelRect();
  if (view && ::PtInRect(&label, POINT{x, y})) {
    FigureMenuRequest request = PeriodMenu(view->LPtoDPPoint(POINT{x, y}));
    if (view->OnObjectCommand(FigureMenu::Periods, &request)) return 1;
  }
  // a press in the date band under a plot pans the bars horizontally; one
  // on a plot pans them while the view is in pan mode
  const bool panMode = IsStyle(PanStyle::Mode);
  for (CDrawTechKLine* figure : figures_) {
    // A figure laid on another is skipped; the one that gives the scale answers for the region.
    if (!figure->IsVisible() || figure->GetScaleFigure() || !figure->GetView()) continue;
    RECT area{};
    figure->GetObjectRect(area);
    const RECT plot = figure->PlotRect();
    const POINT point{x, y};
    uint8_t code = 0;
    // The band between the plot and the figure's lower edge works in both modes; the plot itself
    // starts a drag in pan mode alone.
    if (x >= plot.left && x < plot.right && y > plot.bottom && y < area.bottom) code = DragCode::BottomStrip;
    else if (panMode && ::PtInRect(&plot, point)) code = 1;
    if (code == 0) continue;
    figure->TrackDrag(1, x, y, &code);
    return 1;
  }
  return CCutBase::OnLButtonDown(flags, x, y, view);
}

// Selects the curve under the point in the first figure that has one and clears the selection in
// the others. Returns the hit, or -1 when no curve was selected. With the chart option off it
// still clears what was selected.
int CCutTechAnalysis::SelectCurveAt(int x, int y, CQVView* view) {
  const bool allowed = (GetPublicData()->chartFlags & CDrawTechKLine::CurveSelectionOption) != 0;
  CDrawTechKLine* selected = nullptr;
  int hit = -1;
  for (CDrawTechKLine* figure : figures_) {
    const RECT plot = figure->PlotRect();
    const bool under = allowed && !selected && figure->IsVisible() && ::PtInRect(&plot, POINT{x, y});
    const int before = figure->SelectedCurve();
    if (under && (hit = figure->SelectCurveAt(x, y, view)) >= 0 && figure->SelectedCurve() >= 0) {
      selected = figure;
      continue;
    }
    // A hit that left no curve selected does not count, so the value is reset before the next
    // figure is tried.
    if (under) hit = -1;
    figure->ClearSelectedCurve();
    // Redraws just the figures that had a selection to lose.
    if (before >= 0 && view) view->RedrawObject(figure);
  }
  // the indicator menu's commands go to the figure of the selected line
  if (selected) {
    activeFigure_ = selectedFigure_ = selected;
    for (CDrawTechKLine* figure : figures_)
      if (figure->IsActiveShown() != (figure == selected)) figure->SetActive(figure == selected ? 1 : 0);
  }
  return selected ? hit : -1;
}

CQVMinuteFigure* CCutTechAnalysis::GetLineStudyFigure() const {
  // Searched by id and not taken from mainFigure_, which RecalcLayout may point at another figure
  // of the first region.
  for (CDrawTechKLine* figure : figures_)
    if (figure->GetObjectID() == KLineFigureId::KLine) return figure;
  return nullptr;
}

bool CCutTechAnalysis::HoldsFigure(const void* figure) const {
  // Compares addresses without reading through the pointer, so it can be asked about a figure that
  // may have been deleted.
  return figure && std::find(figures_.begin(), figures_.end(), figure) != figures_.end();
}

// Gives the stored pointer only while the pane still holds that figure.
CDrawTechKLine* CCutTechAnalysis::ActiveFigure() const {
  if (!activeFigure_) return nullptr;
  return std::find(figures_.begin(), figures_.end(), activeFigure_) != figures_.end() ? activeFigure_ : nullptr;
}

CDrawTechKLine* CCutTechAnalysis::SelectedFigure() const {
  return HoldsFigure(selectedFigure_) ? selectedFigure_ : nullptr;
}

// Settles which figure is under the mouse, passes the hit test to it, and moves tips and crosshair
// along. The active figure is kept while the point lies in it; otherwise the first visible figure
// around the point that is not laid on another takes over.
int CCutTechAnalysis::HitTestHandle(int x, int y, CQVView* view, int mode, UINT flags) {
  auto inside = [x, y](CDrawTechKLine* figure) {
    RECT rect{};
    figure->GetObjectRect(rect);
    return figure->IsVisible() && !figure->GetScaleFigure() && ::PtInRect(&rect, POINT{x, y});
  };
  CDrawTechKLine* active = ActiveFigure();
  if (!active || !inside(active)) {
    active = nullptr;
    for (CDrawTechKLine* figure : figures_)
      if (inside(figure)) {
        active = figure;
        break;
      }
  }
  // Also stored when it is null: leaving the figures ends the active one, and the cursor and drag
  // calls then find none.
  activeFigure_ = active;
  if (!active) return 0;
  if (view && !active->GetView()) active->SetView(view);
  const int hit = active->HitTestHandle(x, y, view, mode, flags);
  // hovering over a title shows the smart tip of its indicator, over the
  // price bars' marks their hints, over a bar its data tip
  if (mode == 0 && !(flags & (MK_LBUTTON | MK_RBUTTON)) && !ShowSmartTip(x, y)) ShowHoverTip(active, x, y);
  // the crosshair follows the bar under the mouse
  if (hit >= 0 && cursorMode_ == 1 && (GetPublicData()->chartFlags & KLineCross::Mode) && active->DataCount() > 0 &&
      (!view || !(view->showFlags & 0x10000))) {
    // A point beside the bars is brought to the nearest end of the data, from 0 to the last index.
    const int bar = std::max(0, std::min(active->IndexOfPoint(x, y, false), active->DataCount() - 1));
    MoveCursorTo(bar, y);
  }
  return hit;
}

void CCutTechAnalysis::MoveHandleTo(int handle, int x, int y, CQVView* view, int extra) {
  CDrawTechKLine* active = ActiveFigure();
  // Negative handles belong to the figure and its drags; the others lead to the crosshair, if the
  // chart option for it is on.
  if (active && handle < 0) {
    active->MoveHandleTo(handle, x, y, view, extra);
    return;
  }
  if (!active || !(GetPublicData()->chartFlags & KLineCross::Mode) || active->DataCount() <= 0) return;
  const int bar = active->IndexOfPoint(x, y, false);
  if (bar > 0) MoveCursorTo(std::min(bar, active->DataCount() - 1), y);
}

HCURSOR CCutTechAnalysis::GetHandleCursor(int handle) {
  CDrawTechKLine* active = ActiveFigure();
  if (active && handle < 0) return active->GetHandleCursor(handle);
  return nullptr;
}

int CCutTechAnalysis::OnPaneCommand(CQVView* view, int number, int flag) {
  if (!view) return 0;
  // The first visible figure that takes the command ends the search.
  for (CDrawTechKLine* figure : figures_)
    if (figure->IsVisible() && figure->LineStudyCommand(view, number, flag)) return 1;
  return 0;
}

void CCutTechAnalysis::ApplyUnits() {
  // Brings the period's name and the price unit to figures made after the instrument was set,
  // which is why the methods that add figures call it.
  for (size_t i = 0; i < figures_.size(); ++i) {
    figures_[i]->SetTitle(periodName_);
    figures_[i]->SetPriceUnit(priceUnit_, priceDecimals_, false);
  }
}

// ---- bar widths and zoom

int CCutTechAnalysis::ChangeBarWidth(int step, int force) {
  if (!mainFigure_) return 0;
  // The core works out the width and ranges for the figures it was given; a negative result keeps
  // the Down key from asking for older bars.
  const int result = core_.ChangeBarWidth(step, force != 0);
  if (mainFigure_ && ownView_) ownView_->RedrawObject(this);
  return result;
}

void CCutTechAnalysis::ApplyZoom(const ZoomInAndOutData& record) {
  core_.ApplyZoom(record);
  if (ownView_) ownView_->RedrawObject(this);
}

int CCutTechAnalysis::GoBack() {
  const int back = core_.GoBack();
  if (back && ownView_) ownView_->RedrawObject(this);
  return back;
}

// ---- keys

int CCutTechAnalysis::OnKeyDown(UINT key, UINT repeat, UINT flags, CQVView* view) {
  if (view && !ownView_) SetView(view);
  // the active figure's selected line study first (Delete removes it)
  if (CDrawTechKLine* active = ActiveFigure())
    if (int answer = active->OnKeyDown(key, repeat, flags, view)) return answer;
  // Escape ends the pan mode: every figure back to its page's range
  if (key == VK_ESCAPE && IsStyle(PanStyle::Mode)) {
    // The state of a running drag ends before the figures are put back, while the pan mode itself
    // is cleared after it.
    RemoveStyle(PanStyle::Moving | PanStyle::Started);
    for (CDrawTechKLine* figure : figures_) figure->ScrollBy(nullptr, figure->FirstShown(), DragCode::PanEnd);
    RemoveStyle(PanStyle::Mode);
    if (ownView_) ownView_->RedrawObject(this);
    return 1;
  }
  // Ctrl+Enter is the page view's (the overlay of the keyboard wizard's instrument)
  if (key == VK_RETURN && ::GetKeyState(VK_CONTROL) < 0 && ownView_) return 2;
  // The crosshair has the first claim on the keys it uses; what it declines falls through to
  // paging, zooming and asking for older bars.
  if (int answer = CursorKey(key, repeat, flags)) return answer;
  const int answer = HandleCommand(key, 0, 0);
  // after a zoom the crosshair goes back onto its bar's close on the new scale
  if ((key == VK_UP || key == VK_DOWN) && cursorMode_ == 1 && cursor_ >= 0) CursorKey(key, repeat, flags);
  return answer;
}

void CCutTechAnalysis::RequestOlder() {
  // the multi-period's older records come in blocks of the chart setting's day count
  const QelSettingProperty* days = GetPublicData()->GetSettingProperty(MultiDaysSetting);
  // A missing chart setting counts as 0 days.
  const int count = GetMoreHistoryCount(road_.History(), period_, days ? atoi(days->value) : 0);
  if (count <= 0) return;
  // The field has 16 bits; the limit of 32000 keeps the count below the largest signed value of
  // that size too.
  road_.Params().count = static_cast<uint16_t>(std::min(count, 32000));
  requestsSent_ = 0;
  // the pane's own request under the current serial
  std::vector<std::vector<uint8_t>> packets = road_.BuildRequests(serial_, 0);
  if (packets.size() > 1) packets.resize(1);  // the main item's code alone
  if (packets.empty()) return;
  // Set once there is a packet to send, so a request that could not be built does not leave the
  // history waiting.
  road_.History().morePending = 1;
  PostKLinePackets(serial_, packets, PaneOnlyFlags);
  requestsSent_ = 1;
}

int CCutTechAnalysis::HandleCommand(UINT code, int low, int high) {
  switch (code) {
    case VK_RETURN:
      // The typed text "08" followed by Enter does the same as F8. It is emptied first, so a
      // second Enter does not repeat the change.
      if (typedText != "08") return 0;
      typedText.Empty();
      return HandleCommand(VK_F8, low, high);
    case VK_PRIOR:
    case VK_NEXT: {
      StockUserInfo* next = nullptr;
      // A paging hook set on the pane is asked in place of the view. Without a next instrument the
      // key counts as not handled.
      if (pagingStock) next = pagingStock(stock_, code == VK_NEXT);
      else if (ownView_) next = ownView_->NextPagingStock(stock_, code == VK_NEXT);
      if (!next) return 0;
      ChangeStockTo(next);
      RequestData();
      return 1;
    }
    case VK_LEFT:
      RequestOlder();
      return 1;
    case VK_UP:
      // After a change of instrument the level is negative; it is set to 0 so that the step counts
      // from a real level.
      if (core_.BarWidthLevel() < 0) core_.SetBarWidthLevel(0);
      ChangeBarWidth(1, 0);
      return 1;
    case VK_DOWN: {
      const int result = ChangeBarWidth(-1, 0);
      // Narrower bars make room for more of them on the page, so older ones are asked for if the
      // width change did not fail.
      if (result >= 0) RequestOlder();
      return 1;
    }
    case VK_F1:
    case VK_F2: {
      const KLineHost& host = GetKLineHost();
      if (!host.showDialog) return 0;
      return host.showDialog(KLineRecordsDialog, static_cast<int>(working_.size()),
                             working_.empty() ? nullptr : working_.data(), stock_);
    }
    case VK_F8:
      // Forces the reload, as the instrument stays the same and ChangeStockTo would otherwise
      // return early.
      forceReload_ = 1;
      SetPeriod(NextPeriodKind(period_, low, high), stock_, 1);
      RequestData();
      return 1;
    case RegionCountCommand:
      // the region count in both words
      return low == high && low != 0 ? SetRegionCount(high) : 0;
    default:
      return 0;
  }
}

// ---- requests and answers

int CCutTechAnalysis::FigureRequestBars() const {
  // A start above 0 gives 0 bars: no count comes from the figures then.
  if (road_.Params().start > 0) return 0;
  if (!mainFigure_) return FirstBars;
  // the look-back: the longest parameter of every figure's indicator
  int lookBack = 0;
  for (const CDrawTechKLine* figure : figures_)
    if (const KLineIndicator* indicator = figure ? figure->GetIndicator() : nullptr)
      lookBack = std::max(lookBack, indicator->LookBack(LongestLookBack));
  const int wanted = mainFigure_->GetExtraBarsNeeded(lookBack);
  // Small wishes are raised to the first request's size: 12 bars give 80, while 45 stay 45.
  return wanted < FewestBars ? FirstBars : wanted;
}

// Counts the received records a refresh has to cover: those of the page and after it. Without a
// usable page start it gives the number of all received records.
int CCutTechAnalysis::RefreshRecords() const {
  if (!mainFigure_ || road_.Items().empty()) return 0;
  // The received base records are counted by date and not by index, since one working bar can
  // stand for several of them.
  const std::vector<KLineBar>& received = road_.Items()[0].received;
  const int first = mainFigure_->FirstShown();
  if (first <= 0 || first > static_cast<int>(working_.size())) return static_cast<int>(received.size());
  // the records after the bar before the page, counted from the newest, in
  // time order (the seconds dates of 1 January after those of 31 December)
  const bool seconds = road_.SecondsDates();
  const time_t near = seconds ? road_.Now() : 0;
  auto order = [seconds, near](uint32_t date) {
    return seconds ? static_cast<int64_t>(SecondsDateTime(date, near)) : static_cast<int64_t>(date);
  };
  // first is at least 1 and at most the record count here, so the bar before the page exists.
  const int64_t before = order(working_[static_cast<size_t>(first - 1)].date);
  int count = 0;
  // Goes backwards from the newest record and stops at the first one not after that date. With the
  // bar before the page on 20240105 and newest records of the 8th, 9th and 10th, the count is 3.
  for (auto at = received.rbegin(); at != received.rend() && order(at->date) > before; ++at) ++count;
  return count;
}

std::vector<std::vector<uint8_t>> CCutTechAnalysis::MakeRequests() {
  // Mode 1 shows an indicator's values and asks for no bars.
  if (!stock_ || mode_ == 1) return {};
  return road_.BuildRequests(serial_, FigureRequestBars());
}

// Builds a refresh request on behalf of the page and returns it as a new[] buffer that the caller
// deletes, with its size in length. Null with a length of 0 means there is nothing to ask.
void* CCutTechAnalysis::MakeAskData(void* record, int serial, int, int16_t* length, int, int, int) {
  if (length) *length = 0;
  // The caller's record goes before the pane's own instrument.
  auto* stock = record ? static_cast<StockUserInfo*>(record) : stock_;
  if (!stock || mode_ == 1) return nullptr;
  // The pane's own batch still waits out its delay: a batch of this
  // request would take its place and go without what the pane's own asks
  // besides (the real-time data, the page's request). The pane is asked.
  if (IsBatchWaitingFor(road_.Key())) return nullptr;
  // The answers come back under the asker's serial, which counts beside
  // the pane's own until the next refresh. A pane that holds the server's
  // bars asks for the newest ones, not for the block before them: those
  // of the page and after it, at least as many as the page has room for.
  const int pageBars = std::max(FirstBars, mainFigure_ ? mainFigure_->ShownCount() : 0);
  const std::vector<uint8_t> packet = road_.BuildRefreshRequest(static_cast<uint8_t>(serial), FigureRequestBars(),
                                                                pageBars, RefreshRecords(), &stock->codeInfo);
  if (packet.empty()) return nullptr;
  auto* copy = new uint8_t[packet.size()];
  memcpy(copy, packet.data(), packet.size());
  if (length) *length = static_cast<int16_t>(packet.size());
  requestsSent_ = 1;
  return copy;
}

void CCutTechAnalysis::AddPageRequest(std::vector<std::vector<uint8_t>>& packets) {
  // a page whose active pane is this one would give this pane's request again
  if (!ownView_ || ownView_->GetActivePane() == this) return;
  int16_t length = 0;
  uint8_t* request = ownView_->MakeAskData(serial_, &length);
  // The bytes are copied into the batch, so the view's buffer is deleted below whether it was used
  // or not.
  if (request && length > 0) packets.emplace_back(request, request + length);
  delete[] request;
}

// Starts a new asking: resets the history and the first-request marks, takes a new serial and
// posts the batch. Call it after the instrument and period are set, since the requests are built
// from the road.
void CCutTechAnalysis::RequestData() {
  askedPastStore_ = false;
  if (!stock_ || mode_ == 1) return;
  road_.Params().start = 0;
  road_.Params().storedCount = 0;
  // A fresh state also ends the waiting for older bars of the previous asking.
  road_.History() = HistoryState();
  for (KLineItem& item : road_.Items()) item.firstRequested = false;
  // Cut to one byte because an answer carries its serial in a single byte, which the road
  // compares.
  serial_ = static_cast<uint8_t>(AdvanceRequestSerial(1));
  // The road has to know the serial and key before the requests are built and before an answer can
  // arrive.
  road_.BeginAsking(serial_);
  std::vector<std::vector<uint8_t>> packets = MakeRequests();
  if (packets.empty()) return;
  // the whole batch: the K-line requests, the hosting page's own request,
  // then the instrument's real-time data
  AddPageRequest(packets);
  // Carries the road's key, by which TakeRealTimeAnswer recognises the answer to this batch.
  packets.push_back(BuildRealTimeRequest(stock_->codeInfo, serial_, road_.Key()));
  // and the instruments of the frame's panels
  StockList stocks;
  CQVBaseMainFrame* frame = ownView_ ? GetBaseMainFrame(ownView_) : nullptr;
  // A pane without a view, or whose view has no frame, falls back to the frame found without one.
  if (!frame) frame = GetBaseMainFrame(nullptr);
  if (frame) frame->GetPushStocks(&stocks, serial_, nullptr, nullptr);
  PostKLinePackets(serial_, packets, 1, stocks);
  requestsSent_ = 1;
}

void CCutTechAnalysis::OnAnswerData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  // Only completed receptions with data go on; other notifications are dropped here.
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  const void* data = platform::Resolve(note->data);
  if (!data || note->done <= 0) return;
  // Information index answers are tried first. A true result means the notification is used up and
  // must not be read as bars.
  if (TakeInfoIndex(notification, view)) return;
  CQVBaseMainFrame* frame = GetBaseMainFrame(view ? view : ownView_);
  TakeAnswer(static_cast<const uint8_t*>(data), static_cast<size_t>(note->done), view,
             frame && frame->IsLocalAnswer(notification));
}

namespace {
// A real-time push entry: the minute index and seconds at 8 and 12, the
// real-time record from 32 (open, high, low, newest, volume, amount, ...,
// field 26 the lot size, field 27 the extra value).
constexpr size_t EntryMinute = 8, EntrySeconds = 12, EntryRecord = 32;
// Numbers of four-byte fields, not bytes: the lot size lies at 104 and the extra value at 108 from
// the start of the record.
constexpr size_t LotSizeField = 26, ExtraField = 27;

// Copies the bytes instead of casting the pointer, as the offsets in a packet need not be aligned
// for the type. The caller has to have checked the length.
template <typename T>
T ReadAt(const uint8_t* at) {
  T value{};
  memcpy(&value, at, sizeof value);
  return value;
}

// Minutes since the trading-day open to a clock minute through the kind's
// sections (pairs of opening and closing minutes).
int ClockMinuteOf(const KindRecord* kind, int index) {
  // Without sections the index counts from 9:30, so 30 gives 10:00.
  if (!kind || kind->sections[0] < 0) return 9 * 60 + 30 + index;
  int left = index;
  for (int s = 0; s + 1 < SectionCount * 2 && kind->sections[s] >= 0 && kind->sections[s + 1] >= 0; s += 2) {
    const int length = kind->sections[s + 1] - kind->sections[s];
    // With sections 570-690 and 780-900 the index 120 is still 690, the first closing, and 130
    // leaves 10 for the second section and gives 790, which is 13:10.
    if (left <= length) return kind->sections[s] + left;
    left -= length;
  }
  // An index past the last section stays at its closing minute.
  int last = 0;
  for (int s = 0; s < SectionCount * 2 && kind->sections[s] >= 0; ++s) last = kind->sections[s];
  return last;
}
}  // namespace

// Finds the pane's instrument in a real-time packet and copies its fields into the quote. Returns
// the entry's address inside the packet, valid as long as the data, or null when the instrument is
// not there or its entry is cut short.
const uint8_t* CCutTechAnalysis::ReadRealTimeQuote(const uint8_t* data, size_t length, RealTimeQuote& quote) {
  const void* found = nullptr;
  if (!stock_ || FindRealTimeEntry(data, static_cast<int>(length), &found, stock_, nullptr) < 0 || !found)
    return nullptr;
  const uint8_t* entry = static_cast<const uint8_t*>(found);
  const size_t at = static_cast<size_t>(entry - data);
  // the entry's size follows its code type: the short records (foreign
  // exchange) end after the amount and hold no lot size or extra value
  const size_t size = static_cast<size_t>(GetRealTimeDataSize(&stock_->codeInfo, static_cast<int>(EntryRecord)));
  // The six fields read below take 24 bytes, so the entry needs at least 56, and it has to end
  // within the packet.
  if (size < EntryRecord + 24 || at + size > length) return nullptr;
  // The extra value ends at 144 bytes; a shorter entry gives 0 for it and for the lot size.
  const bool full = size >= EntryRecord + 4 * (ExtraField + 1);
  const uint8_t* record = entry + EntryRecord;
  quote = RealTimeQuote();
  quote.open = ReadAt<int32_t>(record);
  quote.high = ReadAt<int32_t>(record + 4);
  quote.low = ReadAt<int32_t>(record + 8);
  quote.newest = ReadAt<int32_t>(record + 12);
  quote.volume = ReadAt<uint32_t>(record + 16);
  quote.amountBits = ReadAt<int32_t>(record + 20);
  quote.lotSize = full ? ReadAt<int32_t>(record + 4 * LotSizeField) : 0;
  quote.extra = full ? ReadAt<int32_t>(record + 4 * ExtraField) : 0;
  return entry;
}

// Gives the road the day's totals from the answer to this pane's own batch. It returns 0 on each
// path, as the totals alone change no bar on the page.
int CCutTechAnalysis::TakeRealTimeAnswer(const uint8_t* data, size_t length) {
  // the answer to the pane's own batch of its current asking
  if (length < 20 || !road_.Asked(data[2]) || ReadAt<uint32_t>(data + 4) != road_.Key()) return 0;
  RealTimeQuote quote;
  if (!ReadRealTimeQuote(data, length, quote)) return 0;
  road_.TakeRealTimeTotals(quote, MakeQuoteKind(stock_->codeInfo, priceUnit_, quote.lotSize));
  return 0;
}

// Brings a pushed quote into the newest bar of the main item. Returns 1 when a bar changed and was
// handed to the figures. Inverted prices, period 10 and a pane without items take no pushes.
int CCutTechAnalysis::TakePush(const uint8_t* data, size_t length) {
  if (!stock_ || period_ == 10 || inverse_ || road_.Items().empty()) return 0;
  RealTimeQuote quote;
  const uint8_t* entry = ReadRealTimeQuote(data, length, quote);
  // A newest price of 0 or less is no trade to put into a bar.
  if (!entry || quote.newest <= 0) return 0;
  const CodeInfo& code = stock_->codeInfo;
  QuoteKind kind = MakeQuoteKind(code, priceUnit_, quote.lotSize);
  KLinePeriodInfo info;
  // The base record of period 9 follows the multi-period setting, so its mode and multiplier
  // travel with the quote's kind.
  if (period_ == 9 && GetKLinePeriodInfo(period_, info, multi_)) {
    kind.multiMode = info.multiMode;
    kind.multiplier = info.multiplier;
  }
  // the quote time: the bourse's trading date at the clock minute of the bar's end
  // (of the base record where the pane builds the period's bars)
  const int barPeriod = PushedBarPeriod(period_, kind.multiMode, ServerOptions::Test(SavedPeriodsOption) != 0);
  int minute = ReadAt<uint16_t>(entry + EntryMinute);
  if (IsMinutePeriod(barPeriod)) minute = RaiseToBarEnd(minute, barPeriod);
  const CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  int date = bourse ? bourse->date : 0;
  struct tm day {};
  const time_t now = time(nullptr);
  // Without a valid trading date from the bourse the current UTC date is used.
  if (!IsValidDayDate(static_cast<uint32_t>(date))) {
    gmtime_r(&now, &day);
    date = (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday;
  }
  day = tm{};
  // The fields of tm count years from 1900 and months from 0: 20240102 becomes 124, 0 and 2.
  day.tm_year = date / 10000 - 1900;
  day.tm_mon = date / 100 % 100 - 1;
  day.tm_mday = date % 100;
  const int clock = ClockMinuteOf(GetKindInfo(code.type), minute);
  // The exchange's clock time is read as if it were UTC, so the machine's time zone does not move
  // it. Seconds are added for day-based bars alone, as a minute bar bears its end.
  time_t quoteTime =
      timegm(&day) + clock * 60 + (IsMinutePeriod(barPeriod) ? 0 : ReadAt<int32_t>(entry + EntrySeconds) % 60);
  // the gold bourse's night, from its opening minute on, belongs to the day
  // before, as its minute bars do
  const bool minuteBase = IsMinutePeriod(barPeriod) || (period_ == 9 && kind.multiMode == 1);
  if (minuteBase && (static_cast<uint16_t>(code.type) & 0xFF00) == 0x6100 && clock >= NightFrom) quoteTime -= 86400;
  if (!road_.UpdateCurrentBar(quote, quoteTime, kind)) return 0;
  // Marks the bar as partial, which keeps SaveReceived from writing it to the store.
  if (!road_.Items()[0].received.empty()) road_.Items()[0].received.back().flags |= BarFromPush;
  // a push leaves the page where it is; a cursor on the newest bar stays there
  PrepareMainData(false, true);
  return 1;
}

// The entry for every packet of the pane: it sorts out real-time answers and pushes by their type
// and gives the rest to the road as bars. Returns 1 when the page changed, 0 when the data was not
// for it or had no effect.
int CCutTechAnalysis::TakeAnswer(const uint8_t* data, size_t length, CQVView* view, bool fromLocalStore) {
  if (view && !ownView_) SetView(view);
  if (mode_ == 1 || !data || length < 16) return 0;
  // the day's totals as the server's bars leave them, which the pushes count on from
  if (ReadAt<uint16_t>(data) == KLineType::RealTime) return fromLocalStore ? 0 : TakeRealTimeAnswer(data, length);
  if (ReadAt<uint16_t>(data) == KLineType::Push) {
    const int taken = TakePush(data, length);
    // a push of the instrument after stored records: the server's replace
    // them, asked for once until the pane asks anew
    const void* entry = nullptr;
    if (road_.LastFromLocalStore() && !askedPastStore_ && stock_ && period_ != 10 && !inverse_ &&
        FindRealTimeEntry(data, static_cast<int>(length), &entry, stock_, nullptr) >= 0 && entry) {
      RequestData();
      // Set after the call because RequestData clears it. The flag lets one push start the new
      // request and keeps the following ones from repeating it.
      askedPastStore_ = true;
    }
    return taken;
  }
  // the store keeps no bars of 15, 30 and 60 minutes unless the server saves
  // that period
  if (fromLocalStore && period_ >= 3 && period_ <= 5 && !IsSavedPeriod(road_.Params().multiplier)) return 0;
  // The road decides by serial and content which item the bars belong to; a negative number means
  // none.
  const int item = road_.TakeAnswer(data, length, fromLocalStore);
  if (item < 0) return 0;
  // what the server sent for the requested instrument goes to the store
  if (!fromLocalStore && SameCodeText(road_.Items()[static_cast<size_t>(item)].code, road_.Params().code))
    SaveReceived(item);
  if (item == 0) {
    // Rebuilds the overlays as well, since they are aligned to the main bars; an answer for an
    // overlay needs its own records rebuilt and no more.
    PrepareMainData();
  } else {
    PrepareOverlayData(static_cast<size_t>(item));
    HandFigures();
    RefreshFigures();
  }
  return 1;
}

void CCutTechAnalysis::SetKLineData(const std::vector<KLineBar>& bars) {
  // Makes a main item if there is none, with an empty code when the pane has no instrument, so
  // that the bars have a place.
  if (road_.Items().empty()) road_.SetMain(stock_ ? stock_->codeInfo : CodeInfo{}, period_);
  road_.Items()[0].received = bars;
  PrepareMainData();
}

void CCutTechAnalysis::RecalcAtPosition(const std::vector<KLineBar>* data, int position) {
  if (!ownView_) return;
  // Remembered before PrepareMainData, which sets the cursor by its own rules. A negative position
  // keeps the one the pane has.
  const int kept = position >= 0 ? position : cursor_;
  if (data) {
    if (road_.Items().empty()) road_.SetMain(stock_ ? stock_->codeInfo : CodeInfo{}, period_);
    road_.Items()[0].received = *data;
  }
  PrepareMainData();
  // A position past the new data is dropped, and the cursor stays where the preparation put it.
  if (kept >= 0 && kept < static_cast<int>(working_.size())) {
    cursor_ = kept;
    if (mainFigure_) mainFigure_->SetCursorIndex(cursor_);
    RefreshFigures();
  }
}

// Joins base records to the bars of periods that hold several of them, in place. The default
// period and a multiplier of 1 need no joining and keep their records.
void CCutTechAnalysis::ExtractPeriod(std::vector<KLineBar>& records, const CodeInfo& code) const {
  // periods of several base records per bar: the store's period extraction
  KLinePeriodInfo info;
  if (period_ == DefaultPeriod || !GetKLinePeriodInfo(period_, info, multi_) || info.multiplier <= 1 || records.empty())
    return;
  std::vector<store::StockDay> base(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    base[i] = store::StockDay{};
    memcpy(&base[i], &records[i], KLineAnswerRecordSize);
  }
  store::ExtractionRequest request{code, info.multiplier, static_cast<int16_t>(info.baseType)};
  const std::vector<store::StockDay>* bars =
      store::GetDataExtraction().Extract(base.data(), static_cast<int>(base.size()), &request, 0, 0);
  // An extraction without a result leaves the base records as they are.
  if (bars && !bars->empty()) {
    // The new bars start from zero, so fields beyond the copied part carry nothing over from the
    // base records.
    records.assign(bars->size(), KLineBar{});
    for (size_t i = 0; i < bars->size(); ++i) memcpy(&records[i], &(*bars)[i], KLineAnswerRecordSize);
  }
}

// The direction option counts only together with the automatic one: alone it gives 0, no
// adjustment.
int CCutTechAnalysis::ExRightsMode(uint64_t chartFlags) {
  const uint32_t options = static_cast<uint32_t>(chartFlags);
  if (!(options & AutoExRights)) return 0;
  return (options & BackwardExRights) ? ExRightsBackward : ExRightsForward;
}

// Adjusts the prices for ex-rights events and gives bars their marks. bar.mark is the position in
// marks_ counted from 1, with 0 for none. The list is cleared first, so marks from an earlier pass
// must not be used with it.
void CCutTechAnalysis::BuildMarks(std::vector<KLineBar>& records) {
  marks_.Clear();
  const int mode = ExRightsMode(GetPublicData()->chartFlags);
  // No events are looked up with the adjustment off, which leaves the prices as received.
  const ChuQuanArray* events = stock_ && mode ? FindChuQuanArray(&stock_->codeInfo) : nullptr;
  if (events && events->GetSize() == 0) events = nullptr;
  for (KLineBar& bar : records) {
    bar.mark = 0;
    bar.flags &= static_cast<uint16_t>(~InfoMarkFlag);
    MarkNode* entry = nullptr;
    if (events) {
      // the store's record layout: amount and volume at 20 and 24, the extra value at 28
      ExRightsPriceRecord record{};
      memcpy(&record, &bar, KLineAnswerRecordSize);
      record.flags = bar.flags;
      // The size before and after the call tells whether an event added an entry for this bar.
      const INT_PTR before = marks_.GetSize();
      ApplyExRightsToRecord(&record, events, mode, priceUnit_, &marks_);
      memcpy(&bar, &record, KLineAnswerRecordSize);
      bar.flags = record.flags;
      if (marks_.GetSize() > before) {
        entry = record.marks;
        bar.mark = static_cast<uint32_t>(marks_.GetSize());
      }
    }
    // Makes the bar's entry at the first need, so an ex-rights event, a special date and
    // information items of one bar share a single entry.
    auto markEntry = [&]() -> MarkNode* {
      if (!entry) {
        entry = marks_.AddEntry();
        bar.mark = static_cast<uint32_t>(marks_.GetSize());
      }
      return entry;
    };
    // The binary search needs the dates in rising order, which SetSpecialDates takes care of.
    if (std::binary_search(specialDates_.begin(), specialDates_.end(), bar.date)) {
      bar.flags |= SpecialDateFlags;
      if (MarkNode* slot = markEntry()->GetSlot(MarkDateSlot)) slot->value = static_cast<int32_t>(bar.date);
    } else {
      bar.flags &= static_cast<uint16_t>(~SpecialDateFlag);
      if (entry)
        if (MarkNode* slot = entry->GetSlot(MarkDateSlot)) slot->value = 0;
    }
    int items = 0;
    for (const InfoItem& item : infoItems_) items += item.date == bar.date ? 1 : 0;
    if (items > 0) {
      bar.flags |= InfoMarkFlag;
      if (MarkNode* slot = markEntry()->GetSlot(MarkInfoSlot)) slot->value = items;
    }
  }
}

// Brings an overlay to the length of the main records, matched by date, so that one index means
// the same bar in both. With main dates 0102, 0103, 0104 and overlay dates 0102 and 0104, the
// middle record is zero. The records have to be in rising date order for lower_bound.
void CCutTechAnalysis::AlignToMain(std::vector<KLineBar>& records) const {
  std::vector<KLineBar> aligned(working_.size(), KLineBar{});
  for (size_t i = 0; i < working_.size(); ++i) {
    const auto at = std::lower_bound(records.begin(), records.end(), working_[i].date,
                                     [](const KLineBar& bar, uint32_t date) { return bar.date < date; });
    if (at != records.end() && at->date == working_[i].date) aligned[i] = *at;
  }
  records.swap(aligned);
}

// Builds an overlay's working records from what it received, with the same steps as the main item.
// The alignment reads working_, so the main records have to be ready first.
void CCutTechAnalysis::PrepareOverlayData(size_t item) {
  std::vector<KLineItem>& items = road_.Items();
  if (item == 0 || item >= items.size()) return;
  if (overlayWorking_.size() < items.size()) overlayWorking_.resize(items.size());
  std::vector<KLineBar>& records = overlayWorking_[item];
  // A copy: the received bars stay unadjusted, and a change of options can start from them again.
  records = items[item].received;
  const int mode = ExRightsMode(GetPublicData()->chartFlags);
  if (const ChuQuanArray* events = mode ? FindChuQuanArray(&items[item].code) : nullptr) {
    // The overlay's own unit serves the adjustment, while the inversion at the end uses the main
    // instrument's.
    const int unit = GetPriceUnit(&items[item].code);
    for (KLineBar& bar : records) {
      ExRightsPriceRecord record{};
      memcpy(&record, &bar, KLineAnswerRecordSize);
      ApplyExRightsToRecord(&record, events, mode, unit > 0 ? unit : 1000, nullptr);
      memcpy(&bar, &record, KLineAnswerRecordSize);
    }
  }
  // every period of several base records, as the main item's (the store's
  // overlay history would give the same bars)
  ExtractPeriod(records, items[item].code);
  if (chartMode_ == KLineChartMode::MergedTrend) MergeTrendBars(records);
  AlignToMain(records);
  if (inverse_) InvertPrices(records, priceUnit_);
}

// Rebuilds the working records from the received ones and sets cursor, page and scales after it.
// Marks and adjustment work on base records, so they come before the period's extraction. With
// followNewData the cursor goes to the target date or the newest bar; with keepPosition, as for a
// push, the page stays.
void CCutTechAnalysis::PrepareMainData(bool followNewData, bool keepPosition) {
  const int before = static_cast<int>(working_.size());
  // Read before working_ is replaced: a cursor on the last bar, or none, follows the newest bar.
  const bool atNewest = cursor_ < 0 || cursor_ >= before - 1;
  const int firstShown = mainFigure_ ? mainFigure_->FirstShown() : 0;
  // a push keeps the figures' scales unless its bars reach beyond them
  std::vector<std::pair<double, double>> scales;
  // One pair per figure in the order of figures_, taken before the new bars change the scales.
  if (keepPosition)
    for (const CDrawTechKLine* figure : figures_) scales.emplace_back(figure->max, figure->min);
  formulabridge::ChangeSharedSourceStyle(SourceForward | SourceBackward,
                                         DataSourceExRightsBits(GetPublicData()->chartFlags));
  // Has to be cleared before HandFigures, which would otherwise call this method again without
  // end.
  staticShown_ = false;
  working_ = road_.Items().empty() ? std::vector<KLineBar>() : road_.Items()[0].received;
  BuildMarks(working_);
  if (stock_) ExtractPeriod(working_, stock_->codeInfo);
  if (chartMode_ == KLineChartMode::MergedTrend) MergeTrendBars(working_);
  // Before the inversion of the main prices and after their extraction, so the overlays meet the
  // final set of main dates.
  for (size_t item = 1; item < road_.Items().size(); ++item) PrepareOverlayData(item);
  if (inverse_) InvertPrices(working_, priceUnit_);
  HandFigures();
  const int last = static_cast<int>(working_.size()) - 1;
  if (followNewData)
    cursor_ = targetDate_ >= 0 && last >= 0 ? FindNearestDate(working_, static_cast<uint32_t>(targetDate_), period_,
                                                              road_.MultiPeriod().kind, road_.Now())
                                            : last;
  else cursor_ = atNewest ? last : std::min(cursor_, last);
  if (mainFigure_) {
    const int shown = mainFigure_->ShownCount();
    int first = static_cast<int>(working_.size()) - shown;
    if (keepPosition) first = firstShown;
    else if (followNewData && targetDate_ >= 0 && cursor_ >= 0) first = std::min(first, cursor_);
    // the cursor bar comes onto the page, unless the page stays
    if (!keepPosition && cursor_ >= 0 && cursor_ >= first + shown) first = cursor_ - shown + 1;
    // a pushed bar just past the page scrolls it, five positions left free at its right
    const int count = static_cast<int>(working_.size());
    const bool scrolls = keepPosition && before > 0 && count - first - 2 < shown && shown < count - first;
    // With 100 bars shown from 400, a count of 501 is one past the page and moves the start to
    // 406. At 500 the bar still fits, and at 502 the page is already away from the newest bar and
    // stays.
    if (scrolls) first = count - shown + 5;
    for (size_t i = 0; i < figures_.size(); ++i) {
      CDrawTechKLine* figure = figures_[i];
      figure->SetCursorIndex(cursor_ >= 0 && cursor_ < figure->DataCount() ? cursor_ : figure->DataCount() - 1);
      figure->ScrollTo(nullptr, first);
      // After a scroll the range is a different one, so the old scale is held only for a page that
      // stayed.
      if (keepPosition && !scrolls && before > 0 && i < scales.size())
        figure->HoldScale(scales[i].first, scales[i].second);
    }
  }
  SyncDataSource();
  RefreshFigures();
  // Last of all, because it replaces the working records by the indicator's values.
  if (mode_ == 1) ShowStaticIndicator();
}

uint32_t CCutTechAnalysis::DataSourceExRightsBits(uint64_t chartFlags) {
  const int mode = ExRightsMode(chartFlags);
  // The constant part is joined with one direction at most; with the adjustment off neither is
  // set.
  return SourceAlways | (mode == ExRightsForward ? SourceForward : mode == ExRightsBackward ? SourceBackward : 0);
}

// Gives the working bars to the data source shared by the formulas and sets its date form. Returns
// 0 without an instrument or bars, and leaves the source as it was.
int CCutTechAnalysis::SyncDataSource() {
  if (!stock_ || working_.empty()) return 0;
  const int done = HandDaysToSharedSource(&stock_->codeInfo, working_.data(), static_cast<int>(working_.size()),
                                          volumeUnit_, priceUnit_, priceDecimals_);
  // the period bit; the other stays as it is
  formulabridge::ChangeSharedSourceStyle(0, period_ >= 6 && period_ <= 9 ? SourceDayDates : SourceMinuteDates);
  return done ? 1 : 0;
}

// In mode 1 turns the values of an indicator into the pane's records, so that the bars on the page
// are the values and no longer days. Returns 0 when no figure of the main item has calculated any.
int CCutTechAnalysis::ShowStaticIndicator() {
  if (mode_ != 1 || !mainFigure_) return 0;
  SyncDataSource();
  // the first figure of the main item whose indicator calculated values
  CDrawTechKLine* shown = nullptr;
  const IndicatorLine* values = nullptr;
  for (CDrawTechKLine* figure : figures_) {
    if (ItemOf(figure) != 0) continue;
    CTechAnalysisObj* indicator = IndicatorOf(figure);
    if (!indicator || indicator->IsKLine()) continue;
    for (const IndicatorLine& line : indicator->Lines()) {
      if (!(line.style & 0x200000)) continue;
      // A line holding nothing but empty markers does not count, and the search goes on to the
      // next line or figure.
      if (std::any_of(line.values.begin(), line.values.end(), [](int32_t v) { return v != INT32_MAX; })) {
        values = &line;
        break;
      }
    }
    if (values) {
      shown = figure;
      break;
    }
  }
  if (!shown) return 0;
  std::vector<KLineBar> records(values->values.size(), KLineBar{});
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t v = values->values[i];
    // The value without its unit serves as the record's date, cut to a whole number; an empty one
    // gives 0. A value of 250000 with a unit of 1000 becomes 250.
    records[i].date = v == INT32_MAX ? 0 : static_cast<uint32_t>(static_cast<int64_t>(v / values->unit));
    records[i].close = SourceEmpty;
  }
  working_.swap(records);
  // Tells HandFigures that working_ holds values, so it rebuilds the real bars before it
  // calculates again.
  staticShown_ = true;
  // the indicator draws on its own scale, the K-line figure laid over it
  const int region = RegionOf(mainFigure_);
  if (region >= 0 && shown != mainFigure_) {
    for (auto at = regions_.begin(); at != regions_.end();) {
      auto& list = at->figures;
      list.erase(std::remove(list.begin(), list.end(), shown), list.end());
      if (list.empty()) at = regions_.erase(at);
      else ++at;
    }
    // Looked up again, since the erased region may have stood before this one.
    Region& target = regions_[static_cast<size_t>(RegionOf(mainFigure_))];
    // At the front the indicator is drawn first and gives the scale to the other members, the
    // price figure among them.
    target.figures.insert(target.figures.begin(), shown);
    for (CDrawTechKLine* member : target.figures) member->SetScaleFigure(member == shown ? nullptr : shown);
    RecalcLayout(rect_, ownView_, false);
  }
  const KLineBar* bars = working_.empty() ? nullptr : working_.data();
  // The records go to the figures without a new calculation, which would otherwise run on the
  // values themselves.
  for (CDrawTechKLine* figure : figures_)
    if (ItemOf(figure) == 0) figure->SetKLineData(bars, static_cast<int>(working_.size()));
  core_.SetBarWidthLevel(StaticLevel);
  ChangeBarWidth(1, 0);
  return 1;
}

// Gives each figure the options, the capital, freshly calculated values and the bars of its item.
// Call it after a change to the figures or the working records.
void CCutTechAnalysis::HandFigures() {
  // a static indicator's records are its values: the bars are prepared anew
  if (staticShown_) {
    PrepareMainData();
    return;
  }
  const uint32_t options = static_cast<uint32_t>(GetPublicData()->chartFlags);
  double capital = -1;
  if (stock_)
    if (HisFinanceData* finance = FindHisFinanceData(&stock_->codeInfo)) {
      const double shares = finance->GetItem(CirculatingCapitalItem);
      // The shares are stored in units of ten thousand: 1940 becomes 19400000. Values outside the
      // plausible range leave -1, no capital.
      if (shares > 0 && shares < 1e12) capital = shares * 10000;
    }
  for (size_t i = 0; i < figures_.size(); ++i) {
    CDrawTechKLine* figure = figures_[i];
    const std::vector<KLineBar>& records = WorkingOf(ItemOf(figure));
    const KLineBar* bars = records.empty() ? nullptr : records.data();
    const int count = static_cast<int>(records.size());
    figure->SetChartOptions(options);
    figure->SetCirculatingCapital(capital);
    // Calculated before the bars are set, so the indicator's values already match them when the
    // figure takes them.
    CalculateFigure(figure);
    figure->SetPeriodKind(period_);
    figure->SetKLineData(bars, count);
  }
}

void CCutTechAnalysis::CalculateFigure(CDrawTechKLine* figure, int* changed) {
  const auto at = std::find(figures_.begin(), figures_.end(), figure);
  if (at == figures_.end()) return;
  const std::vector<KLineBar>& records = WorkingOf(ItemOf(figure));
  const KLineBar* bars = records.empty() ? nullptr : records.data();
  const int count = static_cast<int>(records.size());
  if (auto* formula = dynamic_cast<CTechAnalysisFormula*>(figure->GetIndicator())) {
    // VOL is scaled by the volume unit; other formulas get the price unit.
    const double scale = SameName(names_[at - figures_.begin()], "VOL") ? 1.0 / volumeUnit_ : priceUnit_;
    formula->Calculate(bars, count, priceUnit_, scale, changed);
  } else if (auto* object = IndicatorOf(figure)) {
    // An indicator computed in code is told the number of bars here and calculates nothing in this
    // step.
    object->SetDataCount(count);
  }
}

void CCutTechAnalysis::RenameFigure(const CDrawTechKLine* figure, const std::string& name) {
  // Changes the name in the pane's list alone; the figure and its indicator keep theirs.
  for (size_t i = 0; i < figures_.size(); ++i)
    if (figures_[i] == figure) names_[i] = name;
}

void CCutTechAnalysis::RefreshFigures() {
  // An overlay's values widen the scale of the figure it lies on.
  for (const Region& region : regions_) {
    if (region.figures.size() < 2) continue;
    CDrawTechKLine* first = region.figures.front();
    for (size_t i = 1; i < region.figures.size(); ++i) {
      CDrawTechKLine* overlay = region.figures[i];
      if (!overlay->IsVisible() || !overlay->GetIndicator() || overlay->DataCount() == 0) continue;
      // Measured over the bars the first figure shows, as the overlay is drawn on that figure's
      // page.
      overlay->GetIndicator()->CalcMaxMin(first->FirstShown(), first->DrawEnd());
      const double high = overlay->GetIndicator()->GetMax(), low = overlay->GetIndicator()->GetMin();
      // The comparison with the marker keeps an overlay without any value on the page from
      // stretching the scale.
      if (high > NoMax && high > first->max) first->max = high;
      if (low < NoMin && low < first->min) first->min = low;
    }
  }
  if (ownView_) ownView_->RedrawObject(this);
}

// ---- overlays

const std::vector<KLineBar>& CCutTechAnalysis::WorkingOf(size_t item) const {
  // The result is a reference, so an item without records needs an empty list that outlives the
  // call.
  static const std::vector<KLineBar> none;
  if (item == 0) return working_;
  return item < overlayWorking_.size() ? overlayWorking_[item] : none;
}

size_t CCutTechAnalysis::ItemOf(const CDrawTechKLine* figure) const {
  const auto at = figureItems_.find(figure);
  // Figures missing from the map belong to the main item; just the overlays are entered.
  return at == figureItems_.end() ? 0 : at->second;
}

// Lays another instrument's price bars over the main ones. Returns null in mode 1, without a main
// figure, or when the instrument is already on the pane, be it as the main one or as an overlay.
CDrawTechKLine* CCutTechAnalysis::AddOverlay(StockUserInfo* stock) {
  if (!stock || !stock_ || !mainFigure_ || mode_ == 1) return nullptr;
  for (const KLineItem& item : road_.Items())
    if (memcmp(&item.code, &stock->codeInfo, sizeof(CodeInfo)) == 0) return nullptr;
  road_.AddOverlay(stock->codeInfo);
  const size_t item = road_.Items().size() - 1;
  overlayWorking_.resize(road_.Items().size());
  CDrawTechKLine* indicator = indicatorFigure_;
  // Made with id 0, so a search by the price figure's id still finds the main one.
  CDrawTechKLine* figure = AddFigure("KLINE", 0, true, true);
  indicatorFigure_ = indicator;
  if (!figure) {
    // Undoes the entry in the road, so that items and working records keep the same length.
    road_.Items().pop_back();
    overlayWorking_.resize(road_.Items().size());
    return nullptr;
  }
  // Has to stand before the figures are handed their data, or this one would be given the main
  // instrument's bars.
  figureItems_[figure] = item;
  // its title names its instrument
  figure->SetText("");
  MoveFigureToRegion(figure, mainFigure_);
  RecalcLayout(rect_, ownView_, false);
  // what the local store holds shows until the server answers
  ReadOverlayHistory(item);
  HandFigures();
  return figure;
}

// Removes an overlay with its figures and closes the gap in the numbering. Item 0 is the main
// instrument and cannot be removed.
int CCutTechAnalysis::RemoveOverlay(size_t item) {
  std::vector<KLineItem>& items = road_.Items();
  if (item == 0 || item >= items.size()) return 0;
  std::vector<CDrawTechKLine*> doomed;
  for (const auto& entry : figureItems_)
    if (entry.second == item) doomed.push_back(const_cast<CDrawTechKLine*>(entry.first));
  // The figures were collected first because RemoveFigure erases entries of the map the loop above
  // walks through.
  for (CDrawTechKLine* figure : doomed) RemoveFigure(figure);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(item));
  if (item < overlayWorking_.size()) overlayWorking_.erase(overlayWorking_.begin() + static_cast<std::ptrdiff_t>(item));
  // The items after the removed one move down by one: with item 1 gone, a figure of item 2 now
  // belongs to item 1.
  for (auto& entry : figureItems_)
    if (entry.second > item) --entry.second;
  RecalcLayout(rect_, ownView_, false);
  HandFigures();
  RefreshFigures();
  return 1;
}

// Compares the whole code record, type included, with the main item and the overlays.
bool CCutTechAnalysis::IsMyCode(const CodeInfo& code) const {
  for (const KLineItem& item : road_.Items())
    if (memcmp(&item.code, &code, sizeof code) == 0) return true;
  return false;
}

CDrawTechKLine* CCutTechAnalysis::GetFigureOrSelected(uint32_t objectId) const {
  if (objectId != static_cast<uint32_t>(-1)) return FindFigure(objectId);
  for (CDrawTechKLine* figure : figures_)
    if (figure->IsActiveShown()) return figure;
  return nullptr;
}

CDrawTechKLine* CCutTechAnalysis::FigureAtPoint(int flag, POINT point) const {
  // A flag other than 0 finds nothing.
  if (flag != 0) return nullptr;
  for (CDrawTechKLine* figure : figures_) {
    RECT rect{};
    figure->GetRect(rect);
    if (figure->IsVisible() && PtInRect(&rect, point)) return figure;
  }
  return nullptr;
}

// Keeps the overlays in step with a new main instrument. An index overlay is exchanged for the
// index of the new market; an overlay of the very instrument that becomes the main one is taken
// off and remembered in pendingMain_.
void CCutTechAnalysis::FollowOverlayStock(const StockUserInfo* stock) {
  if (!stock) return;
  if (indexOverlay_) {
    if (road_.Items().size() < 2) return;
    const bool shanghai = (static_cast<uint16_t>(stock->codeInfo.type) & 0xFF00) == 0x1100;
    const StockUserInfo* index = GetMajorIndexStock(shanghai ? 17 : 26);
    road_.Items()[1].code = index ? index->codeInfo : CodeInfo{};
    road_.Items()[1].received.clear();
    // With its bars cleared and this mark reset, the index is asked for anew by the next request.
    road_.Items()[1].firstRequested = false;
    return;
  }
  for (size_t item = 1; item < road_.Items().size(); ++item) {
    if (memcmp(&road_.Items()[item].code, &stock->codeInfo, sizeof(CodeInfo)) != 0) continue;
    bool hasFigure = false;
    for (const auto& entry : figureItems_) hasFigure = hasFigure || entry.second == item;
    if (!hasFigure) continue;
    // the listed record when there is one
    StockUserInfo* listed = GetStockByCodeInfo(&stock->codeInfo, 0);
    pendingMain_.reset(new StockUserInfo);
    pendingMain_->Copy(listed ? listed : stock);
    RemoveOverlay(item);
    // Leaves at once, as the removal has changed the items being walked.
    return;
  }
}

// Lays the remembered instrument over the chart again once the pane moves on to another one.
// Returns 0 when none is waiting or it could not be added.
int CCutTechAnalysis::RestoreMainFigure() {
  if (!pendingMain_ || road_.Items().empty()) return 0;
  // Taken out of the member first, so the wish is used up whether the overlay succeeds or not.
  std::unique_ptr<StockUserInfo> pending = std::move(pendingMain_);
  // the main code blanked meanwhile, so that the overlay is not the main one
  const CodeInfo main = road_.Items()[0].code;
  road_.Items()[0].code = CodeInfo{};
  CDrawTechKLine* figure = AddOverlay(pending.get());
  road_.Items()[0].code = main;
  return figure ? 1 : 0;
}

void CCutTechAnalysis::SetInversePrices(bool inverse) {
  if (inverse_ == inverse) return;
  inverse_ = inverse;
  // The prices are built again from the received bars, so switching back and forth does not invert
  // a price twice.
  PrepareMainData();
}

void CCutTechAnalysis::SetSpecialDates(std::vector<uint32_t> dates) {
  // BuildMarks looks the dates up with a binary search.
  std::sort(dates.begin(), dates.end());
  specialDates_ = std::move(dates);
  PrepareMainData();
}

// ---- information answers

void CCutTechAnalysis::OnNotifyData(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  if (!note || note->kind != quotepackets::NotifyReceive || note->status != quotepackets::StatusComplete) return;
  const void* data = platform::Resolve(note->data);
  if (!data || note->done <= 0) return;
  TakeInfoAnswer(static_cast<const uint8_t*>(data), static_cast<size_t>(note->done), view);
}

// Takes the information items for the bars from the outside module. Returns 1 when the answer held
// items; an accepted answer without them still clears the previous ones.
int CCutTechAnalysis::TakeInfoAnswer(const uint8_t* data, size_t length, CQVView* view) {
  if (view && !ownView_) SetView(view);
  if (!data || length < 16 || !stock_ || mode_ == 1) return 0;
  // A type of 0x3152 leaves 0x0102 under the mask and passes.
  if ((ReadAt<uint16_t>(data) & InfoTypeMask) != InfoType) return 0;
  // the outside information module's binding: its request serial and its export
  const TrendHost& host = GetTrendHost();
  if (!host.infoExport || !host.infoSerial || data[2] != static_cast<uint8_t>(host.infoSerial())) return 0;
  if (ownView_ && ownView_->IsPartView()) return 0;
  // The host function gets a buffer it may write to, so the received data is copied.
  std::vector<uint8_t> buffer(data, data + length);
  std::vector<InfoIndexSub> items;
  host.infoExport(buffer.data(), static_cast<int>(buffer.size()), InfoExportCode, &items);
  infoItems_.clear();
  for (const InfoIndexSub& item : items) {
    // the module writes the item's date (YYYYMMDD, or the minute form) in
    // the last four bytes of its head
    const uint32_t date = ReadAt<uint32_t>(item.head + 3);
    // An item without a date has no bar to stand at.
    if (date == 0) continue;
    infoItems_.push_back(InfoItem{date, CString(item.text, static_cast<int>(strnlen(item.text, sizeof item.text)))});
  }
  PrepareMainData();
  return items.empty() ? 0 : 1;
}

// Takes an information index of the day bars and replaces the items with it. True means that the
// notification was used; the serial and the code have to be those of this pane, else it is left to
// the other readers.
bool CCutTechAnalysis::TakeInfoIndex(const void* notification, CQVView* view) {
  const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
  const auto* data = note ? static_cast<const uint8_t*>(platform::Resolve(note->data)) : nullptr;
  if (!data || note->done < 16 || !stock_ || mode_ == 1) return false;
  const uint16_t type = ReadAt<uint16_t>(data);
  if ((type != InfoIndexType::Items && type != InfoIndexType::Index) || !road_.Asked(data[2])) return false;
  if (memcmp(data + 8, &stock_->codeInfo, sizeof(CodeInfo)) != 0) return false;
  CPtrArray groups;
  const bool accepted = ParseInfoIndexAnswer(InfoIndexKind, notification, nullptr, &groups, false);
  if (accepted) {
    // a group's value is the date of its items
    infoItems_.clear();
    for (INT_PTR g = 0; g < groups.GetSize(); ++g) {
      const auto* group = static_cast<const InfoGroup*>(groups[g]);
      for (INT_PTR r = 0; r < group->records.GetSize(); ++r) {
        const auto* record = static_cast<const InfoRecord*>(group->records[r]);
        // The length is limited to 64 characters, as a title that fills its field has no closing
        // zero.
        infoItems_.push_back(InfoItem{static_cast<uint32_t>(group->value),
                                      CString(record->title, static_cast<int>(strnlen(record->title, 64)))});
      }
    }
  }
  // The parsed groups belong to this method and are deleted whether the answer was accepted or
  // not.
  for (INT_PTR g = 0; g < groups.GetSize(); ++g) delete static_cast<InfoGroup*>(groups[g]);
  if (!accepted) return false;
  if (view && !ownView_) SetView(view);
  PrepareMainData();
  return true;
}

// ---- page files

int CCutTechAnalysis::StoredKindOf(const CDrawTechKLine* figure) const {
  // price bars and the indicators computed in code count as technical
  const int kind = FormulaKindOf(figure);
  return kind == 2 || kind == 4 || kind == 8 ? kind : 1;
}

void CCutTechAnalysis::BindStoredKind(CDrawTechKLine* figure, const char* name, int32_t kind) {
  // a figure made by name holds a technical formula; another kind (any
  // other stored value reads as technical) takes an object of its kind
  if (kind != 2 && kind != 4 && kind != 8) return;
  // An indicator computed in code is not exchanged for a formula, whatever kind was stored.
  if (!dynamic_cast<CTechAnalysisFormula*>(IndicatorOf(figure))) return;
  CTechAnalysisFormula* indicator = MakeFormulaOfKind(name, kind, figure);
  // The new object knows nothing of the stored parameters, so those of the period are loaded
  // before the figure takes it.
  indicator->LoadPeriodParams(periodName_);
  figure->SetIndicator(indicator);
}

// Writes and reads the pane's page record. The two branches have to keep the same order and widths
// of fields, since nothing in the record names them.
void CCutTechAnalysis::Serialize(CArchive& archive) {
  CCutBase::Serialize(archive);
  if (archive.IsStoring()) {
    archive << displayByte_;
    archive << static_cast<int32_t>(period_);
    archive << periodName_;
    archive << static_cast<int32_t>(core_.BarWidthLevel());
    archive << static_cast<int32_t>(regions_.size());
    for (const Region& region : regions_) {
      archive << static_cast<int32_t>(region.figures.size());
      for (CDrawTechKLine* figure : region.figures) {
        if (!figure->GetIndicator()) {
          // A figure without an indicator leaves this 0 alone; the reader sees it and goes on to
          // the next figure without reading a name.
          archive << static_cast<int32_t>(0);
          continue;
        }
        // the formula's own kind: a trading system, coloured bars or a
        // selection is bound to its kind again when the page comes back
        archive << static_cast<int32_t>(1);
        archive << CString(FigureName(figure).c_str());
        archive << static_cast<int32_t>(StoredKindOf(figure));
        archive << static_cast<int32_t>(figure->GetObjectID());
      }
    }
    return;
  }
  // The base class has read the instrument by now; the pane takes a copy of it.
  if (StockUserInfo* loaded = CQVDrawObj::GetStock()) {
    if (!stock_) stock_ = new StockUserInfo;
    stock_->Copy(loaded);
  }
  int32_t period = 0, level = 0, regions = 0;
  archive >> displayByte_;
  archive >> period;
  archive >> periodName_;
  archive >> level;
  archive >> regions;
  // The count is tested before the lists are made from it, and an impossible one ends the reading
  // with an archive exception.
  if (regions < 0 || regions > MaximumStoredRegions) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
  struct Stored {
    std::string name;
    int32_t kind;
    uint32_t id;
  };
  // The figure entries are read in full before the present figures are removed, so an exception in
  // the middle leaves those in place.
  std::vector<std::vector<Stored>> stored(static_cast<size_t>(regions));
  for (auto& region : stored) {
    int32_t count = 0;
    archive >> count;
    if (count < 0 || count > MaximumStoredFigures) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    for (int32_t i = 0; i < count; ++i) {
      int32_t present = 0;
      archive >> present;
      if (!present) continue;
      CString name;
      int32_t kind = 0, id = 0;
      archive >> name >> kind >> id;
      region.push_back(Stored{static_cast<const char*>(name), kind, static_cast<uint32_t>(id)});
    }
  }
  period_ = period >= 1 && period <= 9 ? period : DefaultPeriod;
  RemoveAllFigures();
  if (stock_) road_.SetMain(stock_->codeInfo, period_);
  for (size_t r = 0; r < stored.size(); ++r) {
    CDrawTechKLine* first = nullptr;
    for (const Stored& entry : stored[r]) {
      CDrawTechKLine* figure = AddFigure(entry.name.c_str(), entry.id, r + 1 < stored.size(), true);
      // An entry whose name makes no figure is skipped, and the next one leads the region.
      if (!figure) continue;
      BindStoredKind(figure, entry.name.c_str(), entry.kind);
      // The id tells the price figure, wherever in the region it was stored.
      if (entry.id == KLineFigureId::KLine) mainFigure_ = figure;
      if (!first) first = figure;
      else MoveFigureToRegion(figure, first);
    }
  }
  if (!mainFigure_ && !figures_.empty()) mainFigure_ = figures_.back();
  MarkMainFigure();
  if (CDrawTechKLine* net = FindFigure(KLineFigureId::NetValue)) net->Show(0, nullptr);
  if (getenv("QUOTATION_TRACE")) {
    // the figures read back, each formula of another kind than the
    // technical one with its kind
    std::string text;
    for (const Region& region : regions_) {
      std::string names;
      for (CDrawTechKLine* figure : region.figures) {
        names += (names.empty() ? "" : "+") + FigureName(figure);
        if (StoredKindOf(figure) != 1) names += "(" + std::to_string(StoredKindOf(figure)) + ")";
      }
      text += (text.empty() ? "" : " | ") + names;
    }
    printf("Quotation: the K-line pane of %s read its page record: %s\n",
           stock_ ? stock_->GetCode().GetString() : "none", platform::GbkToUtf8(text.c_str()).c_str());
    fflush(stdout);
  }
  core_.SetMode(mode_);
  // A level outside -1 .. ZoomLevels - 1 becomes -1. This comes after SetMode and before the
  // forced width change at the end, which applies it.
  core_.SetBarWidthLevel(level >= -1 && level < ZoomLevels ? level : -1);
  RecalcLayout(rect_, ownView_, false);
  ApplyUnits();
  HandFigures();
  ChangeBarWidth(0, 1);
}

// ---- the factory

void RegisterKLinePanes() {
  // the trend figures draw dropped formulas through the K-line charts' engine binding
  InstallTrendFormulas();
  InstallLineStudies();
  RegisterStarFieldPane();
  // The request's periodStyle goes in as the number of regions, where a value outside 1 to 3
  // becomes the default of three. The new pane belongs to whoever called the factory.
  RegisterPaneFactory(PaneClass::TechAnalysis, [](const PaneRequest& request) -> CCutBase* {
    return new CCutTechAnalysis(request.view, request.stock, request.periodStyle, request.period,
                                static_cast<uint8_t>(request.pageTypeByte), 0);
  });
}
