// The K-line pane's commands, the page view's steps and drops, the overlay
// of further instruments, the page setting, the crosshair and the info box.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/kline/FormulaBridge.h"
#include "quotation/kline/TechAnalysisPane.h"
#include "quotation/trend/TrendFormula.h"
#include "quotation/trend/TrendTips.h"

namespace {
constexpr UINT CopyRangeToClipboard = 28739;  // "区间数据复制"
// The page view's first arguments of ApplyDropData.
constexpr int NavigateData = 0x4000000, FigureListData = 4096, PanData = -1;
// Targets a Formula drop may name in ApplyDropData. The first takes the active figure and opens a
// new region when there is none; the second adds the formula beside the chosen figure instead of
// replacing what that figure shows.
constexpr int UnderMouseTarget = 1, NewFigureTarget = 4100;
constexpr int32_t AddFigureKind = 4, AddFormulaKind = 11, ReplaceKind = 12;
// A formula drawn on the price scale; one that wants a region of its own.
constexpr DWORD PriceScaleStyle = 8, OwnRegionStyle = 16;
// The formula kinds: technical, selection, trading system, coloured bars.
constexpr int FormulaKinds[] = {1, 2, 4, 8};
// Set in the view's showFlags, this bit swallows one call of MoveCursorTo: the call clears it and
// leaves the cursor where it was.
constexpr uint32_t NoCursorState = 0x10000;
constexpr int CrossColourItem = 55;
constexpr double ScaleStep = 1.2;
// The zoom box's size and the bar pitch up to which it shows.
constexpr int ZoomBoxWidth = 150, ZoomBoxHeight = 120;
constexpr float NarrowBars = 3.0f;
// how near the crosshair may come to the info box before the box gives way
constexpr int InfoBoxClearance = 4;
// Ctrl held: a dropped formula takes a region of its own.
bool CtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }
// The gold and silver spot contracts of class 0x6000 shown as stocks.
bool IsListedSpot(const char* code) {
  static const char* const spots[] = {"AG999", "AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"};
  // At most six bytes of the code are read, so a code that fills six bytes needs no terminator.
  // AG999 doesn't match AG9999, since its terminator stands where the other has a 9.
  for (const char* spot : spots)
    if (strncmp(code, spot, 6) == 0 && strlen(spot) == strnlen(code, 6)) return true;
  return false;
}
}  // namespace

// One holder serves every pane of the program. It is returned by reference because ModifyData
// passes its address on and resets it, while ToggleCrossCursor reads it. The pointer may outlive
// its window, so callers test ::IsWindow before using it.
CWnd*& CCutTechAnalysis::DataEditWindow() {
  static CWnd* window = nullptr;
  return window;
}

// ---- lookups

bool CCutTechAnalysis::HasItemOfCode(const StockUserInfo* stock) const {
  return stock && FindItemByCode(stock->codeInfo) != nullptr;
}

// Compares the whole CodeInfo byte by byte, type included, so the same code text under another
// type is another instrument. The pointer returned leads into the road's own list and shouldn't be
// kept across a change of the items.
const KLineItem* CCutTechAnalysis::FindItemByCode(const CodeInfo& code) const {
  for (const KLineItem& item : const_cast<KLineRoad&>(road_).Items())
    if (memcmp(&item.code, &code, sizeof code) == 0) return &item;
  return nullptr;
}

// The result is one bit that callers test against a mask: 0 for no indicator or for K-line bars,
// the formula's own kind for a formula object, and 1 for any other built-in indicator.
int CCutTechAnalysis::FormulaKindOf(const CDrawTechKLine* figure) const {
  CTechAnalysisObj* indicator = IndicatorOf(figure);
  if (!indicator || indicator->IsKLine()) return 0;
  if (auto* formula = dynamic_cast<CTechAnalysisFormula*>(indicator)) return formula->Kind();
  return 1;
}

// The value -100 looks at the first region and -200 at the last; any other value, or a chosen
// region without figures, looks at all figures of the pane. One figure whose kind shares a bit
// with flags is enough, and with visible set hidden figures don't count.
int CCutTechAnalysis::RegionHasIndicatorFlag(uint16_t flags, int where, bool visible) const {
  std::vector<CDrawTechKLine*> figures = figures_;
  if (where == -100 && !regions_.empty() && !regions_.front().figures.empty()) figures = regions_.front().figures;
  else if (where == -200 && !regions_.empty() && !regions_.back().figures.empty()) figures = regions_.back().figures;
  for (CDrawTechKLine* figure : figures)
    if ((!visible || figure->IsVisible()) && (FormulaKindOf(figure) & flags)) return 1;
  return 0;
}

// Formulas are compared by address, so the name must lead to the very expression object the figure
// calculates. Only the price figure's region is searched, and a hidden figure still counts as
// shown.
int CCutTechAnalysis::IsIndicatorShown(const char* name) const {
  const CExpression* formula = name ? GetPublicData()->GetExpression(name, 1) : nullptr;
  const int region = RegionOf(FindFigure(KLineFigureId::KLine));
  if (!formula || region < 0) return 0;
  for (CDrawTechKLine* figure : regions_[region].figures)
    if (CTechAnalysisObj* indicator = IndicatorOf(figure))
      if (indicator->GetExpression() == formula) return 1;
  return 0;
}

// ---- the menu

CDrawTechKLine* CCutTechAnalysis::MenuFigure() const {
  if (CDrawTechKLine* selected = SelectedFigure())
    if (selected->IsVisible()) return selected;
  return GetFigureOrSelected(static_cast<uint32_t>(-1));
}

int CCutTechAnalysis::GetContextMenuId(UINT, int x, int y) {
  // The point is kept for the command that follows the menu: the axis commands run after the menu
  // has closed and find their region from it through RegionAtAxisPoint.
  axisPoint_ = POINT{x, y};
  if (mode_ == 1) return KLineMenu::Static;
  if (indicatorFigure_) {
    RECT rect{};
    indicatorFigure_->GetObjectRect(rect);
    const RECT plot = indicatorFigure_->PlotRect();
    // The period menu belongs to the strip between the bottom of the indicator figure's plot and
    // the bottom of its rectangle. The plot's bottom row itself still gives the pane menu.
    if (x >= rect.left && x < rect.right && y > plot.bottom && y < rect.bottom) return KLineMenu::Period;
  }
  return KLineMenu::Pane;
}

// No figure at the point gives -1, which SetRegionAxis ignores, so the axis commands can pass the
// result on untested.
int CCutTechAnalysis::RegionAtAxisPoint() const {
  CDrawTechKLine* figure = FigureAtPoint(0, axisPoint_);
  return figure ? RegionOf(figure) : -1;
}

// A negative scaleMode or percent leaves that setting as it is. So (region, Linear, -1) changes
// the scale alone, and (region, -1, 1) switches on the percentage axis alone. A region out of
// range changes nothing.
void CCutTechAnalysis::SetRegionAxis(int region, int scaleMode, int percent) {
  if (region < 0 || region >= RegionCount()) return;
  for (CDrawTechKLine* figure : regions_[region].figures) {
    if (CGraphics* plot = figure->GetPlot())
      if (scaleMode >= 0) plot->SetScaleMode(scaleMode);
    if (percent >= 0) figure->SetPercentAxis(percent != 0);
  }
}

// Figures calculate over the same bars but keep their own first shown bar. Callers run this after
// giving a figure a new indicator, so that one bar stands at the same place in all regions.
void CCutTechAnalysis::AlignFigures() {
  if (!mainFigure_) return;
  const int first = mainFigure_->FirstShown();
  for (CDrawTechKLine* figure : figures_)
    if (figure != mainFigure_) figure->ScrollTo(nullptr, first);
}

int CCutTechAnalysis::ApplyMainIndicator(const char* name) {
  // The object is made only to learn which bar style the name stands for. It is never given to a
  // figure and goes with the unique_ptr; the figures keep the indicators they have and take over
  // just the style.
  std::unique_ptr<CTechAnalysisObj> probe(CreateTechAnalysisObj(name, true));
  auto* style = dynamic_cast<CTechAnalysisKLine*>(probe.get());
  if (!style) {
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", ".\\CutTechAnalysisData", 3211,
                "内存分配错误");
    WriteRunLog(line);
    return 0;
  }
  for (CDrawTechKLine* figure : figures_) {
    // Only the price figure and the overlays' figures, which are the keys of figureItems_, change
    // style, so that all instruments are drawn alike.
    if (figure != FindFigure(KLineFigureId::KLine) && !figureItems_.count(figure)) continue;
    if (auto* bars = dynamic_cast<CTechAnalysisKLine*>(IndicatorOf(figure))) bars->SetBarStyle(style->GetBarStyle());
  }
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

// ---- commands

int CCutTechAnalysis::OnCommand(UINT command, CQVView* view) {
  if (!view) view = ownView_;
  using namespace KLineCommand;
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  const int klineRegion = RegionOf(kline);
  // Returns 0 so that a command can end with "return layout()"; commands that must report 1 call
  // it as a plain statement first.
  auto layout = [this, view] {
    RecalcLayout(rect_, view, false);
    return 0;
  };
  // Periods count from 1: FirstPeriod itself gives period 1 and FirstPeriod + 3 gives period 4.
  // Without an instrument, or in mode 1, the command is left untaken.
  if (command >= FirstPeriod && command <= LastPeriod) {
    if (!stock_ || mode_ == 1) return 0;
    forceReload_ = 1;
    SetPeriod(static_cast<int>(command - FirstPeriod) + 1, stock_, 1);
    RequestData();
    return 1;
  }
  switch (command) {
    case CopyRangeToClipboard: {
      CTechAnalysisObj* indicator = IndicatorOf(mainFigure_);
      return indicator ? indicator->CopyRangeToClipboard(mainFigure_) : 0;
    }
    case RangeStatistics:
      if (view) view->OnObjectCommand(RangeStatistics, this);
      return 1;
    case DeleteFigure: {
      // the main frame's indicator service first, then the pane removes the
      // figure of the menu (never the price figure)
      CDrawTechKLine* figure = MenuFigure();
      if (CTechAnalysisObj* indicator = IndicatorOf(figure ? figure : indicatorFigure_))
        if (int taken = indicator->OnCommand(command, view)) return taken;
      // The active figure stands in only after the indicator has passed on the command, because
      // above that point a missing menu figure means the indicator figure's indicator is asked.
      if (!figure) figure = ActiveFigure();
      if (figure && figure != kline) {
        // Item 0 is the main instrument, so a non-zero item marks an overlay. An overlay goes with
        // its item through RemoveOverlay; any other figure is removed alone, and the last figure
        // of the pane stays.
        const size_t item = ItemOf(figure);
        if (item) RemoveOverlay(item);
        else if (figures_.size() > 1) {
          RemoveFigure(figure);
          layout();
        }
      }
      return 1;
    }
    case Candles:
      return ApplyMainIndicator("KLINE"), 1;
    case CloseLine:
      return ApplyMainIndicator("CLOSE"), 1;
    case Ohlc:
      return ApplyMainIndicator("BAR"), 1;
    case Tower:
      return ApplyMainIndicator("TWR"), 1;
    case EquiVolume:
      return ApplyMainIndicator("CNDEQV"), 1;
    case PointFigure:
      return ApplyMainIndicator("XO"), 1;
    case HideBars:
      if (kline) {
        kline->Show(kline->IsVisible() ? 0 : 1, nullptr);
        if (view) view->RedrawObject(this);
      }
      return 1;
    case ModifyData: {
      CWnd*& window = DataEditWindow();
      // A window already open is brought forward instead of being asked for again. The IsWindow
      // test is needed because the holder can still point to a window that was closed.
      if (window && ::IsWindow(window->GetSafeHwnd())) {
        window->SetFocus();
        return 1;
      }
      window = nullptr;
      // the page's record of the notification: two values, the holder of the
      // window, the pane and four more values
      struct {
        intptr_t first, second;
        CWnd** holder;
        CCutBase* pane;
        intptr_t rest[4];
      } record{0, 0, &window, this, {0, 0, 0, 0}};
      static_assert(sizeof record == 4 * sizeof(intptr_t) + 2 * sizeof(void*) + 2 * sizeof(intptr_t),
                    "the page's record of eight words");
      // The receiver gets the address of the shared holder, not a copy of the pointer, so it can
      // store the window it opens there. An answer of 0 empties the holder again.
      if (view && !view->OnObjectCommand(ModifyData, &record)) window = nullptr;
      return 1;
    }
    case PlainAxis:
      // Two regions may be concerned: the price region always goes back to a linear scale, while
      // the percentage switch applies to the region where the menu was opened. When both are the
      // same region the two calls simply add up.
      SetRegionAxis(klineRegion, ScaleMode::Linear, -1);
      SetRegionAxis(RegionAtAxisPoint(), -1, 0);
      return layout();
    case PercentAxis:
      SetRegionAxis(klineRegion, ScaleMode::Linear, -1);
      SetRegionAxis(RegionAtAxisPoint(), -1, 1);
      return layout();
    case RatioAxis:
      // The ratio, equal, log and golden scales also switch the percentage axis off in the price
      // region, because they pass 0 rather than -1.
      SetRegionAxis(klineRegion, ScaleMode::CommonLog, 0);
      return layout();
    case EqualAxis:
      SetRegionAxis(klineRegion, ScaleMode::Quarter, 0);
      return layout();
    case LogAxis:
      SetRegionAxis(klineRegion, ScaleMode::NaturalLog, 0);
      return layout();
    case GoldenAxis:
      SetRegionAxis(klineRegion, ScaleMode::Golden, 0);
      return layout();
    case Reciprocal:
      SetInversePrices(!inverse_);
      if (view) view->RedrawObject(this);
      return layout();
    case FlipAxis: {
      const int region = RegionAtAxisPoint();
      if (region >= 0)
        for (CDrawTechKLine* figure : regions_[region].figures) figure->ToggleFlipped();
      return layout();
    }
    case AxisLeft:
    case AxisRight:
      // The side of the axis is kept in the program-wide chartFlags, not in the pane.
      // PlaceAxisTips reads the same bit to place the value tip.
      if (command == AxisRight) GetPublicData()->chartFlags |= KLineCross::RightAxis;
      else GetPublicData()->chartFlags &= ~KLineCross::RightAxis;
      HandFigures();
      return layout();
    case ScrollLeft:
    case ScrollRight: {
      CDrawTechKLine* main = FindFigure(static_cast<uint32_t>(-1));
      // The quarter page comes from the main figure, but each figure adds it to its own first bar.
      // With bars 100 to 179 shown the quarter is 20: ScrollLeft aims at bar 80 and ScrollRight at
      // 100 + 80 + 20 = 200, both then held within the figure's records.
      const int quarter = main ? main->ShownCount() / 4 : 0;
      for (CDrawTechKLine* figure : figures_) {
        const int first = figure->FirstShown();
        const int to = command == ScrollLeft ? first - quarter : first + figure->ShownCount() + quarter;
        // the bar is scrolled onto the page
        figure->SetCursorIndex(std::max(0, std::min(to, figure->DataCount() - 1)), nullptr, nullptr);
      }
      // The pane's cursor takes the main figure's bar after the loop, as the other figures may
      // have fewer records and stop at an earlier bar.
      if (main) cursor_ = main->CursorIndex();
      if (view) view->RedrawObject(this);
      return 1;
    }
    case KLineChartMode::Plain:
    case KLineChartMode::MergedTrend:
      chartMode_ = static_cast<int>(command);
      PrepareMainData(false, false);
      return 0;
    case DeleteSignals: {
      // The figures are collected first and removed afterwards, because RemoveFigure alters the
      // list that the search walks through. The mask takes in trading systems and coloured bars.
      std::vector<CDrawTechKLine*> doomed;
      for (CDrawTechKLine* figure : figures_)
        if (FormulaKindOf(figure) & (4 | 8)) doomed.push_back(figure);
      for (CDrawTechKLine* figure : doomed) RemoveFigure(figure);
      layout();
      return 1;
    }
    case ToggleIndicators: {
      if (regions_.empty()) return 0;
      // One visible technical indicator is enough to hide them all; only when none is visible are
      // they shown. A mixed state therefore becomes all hidden first, and the next command shows
      // every one.
      const uint8_t show = RegionHasIndicatorFlag(1, -100, true) ? 0 : 1;
      for (CDrawTechKLine* figure : regions_.front().figures)
        if (FormulaKindOf(figure) & 1) figure->Show(show, nullptr);
      if (view) view->RedrawObject(this);
      return 0;
    }
    case ZoomIn:
      HandleCommand(VK_UP, 0, 0);
      return 1;
    case ZoomOut:
      HandleCommand(VK_DOWN, 0, 0);
      return 1;
    default:
      break;
  }
  // The first command of the range has an empty name and ends without effect. The others take the
  // same way as a formula dropped by hand, so region choice, replacing and removal on a second use
  // follow the rules of ApplyDropData.
  if (command >= FirstCommonIndicator && command <= LastCommonIndicator) {
    const CString name =
        command == FirstCommonIndicator ? CString() : GetPublicData()->GetCommonIndicatorName(command - 28827);
    CExpression* formula = name.IsEmpty() ? nullptr : GetPublicData()->GetExpression(name, 1);
    if (!formula) return 0;
    // No sender is filled in, since ApplyDropData checks the sender for every kind except
    // DropKind::Formula.
    CutDropRecord record;
    record.kind = DropKind::Formula;
    record.payload = formula;
    ApplyDropData(4098, &record);
    return 0;
  }
  if (CTechAnalysisObj::IsIndicatorCommand(command)) {
    // the indicator menu of the figure pressed, else of the indicator figure
    CDrawTechKLine* figure = MenuFigure();
    CTechAnalysisObj* indicator = IndicatorOf(figure ? figure : indicatorFigure_);
    const int taken = indicator ? indicator->OnCommand(command, view) : 0;
    // When the indicator doesn't take QuickFormula the pane is laid out again and the command
    // still counts as untaken.
    if (command == QuickFormula && !taken) return layout();
    return taken;
  }
  // "放大" of the range menu: the range the last right drag selected
  if (command == ZoomSelection) {
    CDrawTechKLine* figure = ActiveFigure() ? ActiveFigure() : mainFigure_;
    // Kind 1 marks a record that holds a finished selection; without one there is no range to zoom
    // to, and the command is refused.
    if (!figure || figure->zoomRecord.kind != 1) return 0;
    ApplyZoom(figure->zoomRecord);
    return 1;
  }
  // the figures' own commands
  if (CDrawTechKLine* active = ActiveFigure())
    if (int taken = active->OnCommand(command, view)) return taken;
  return CCutBase::OnCommand(command, view);
}

// ---- the page view's steps and drops

int CCutTechAnalysis::Navigate(int step) {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  switch (step) {
    case 0:
    case 1: {
      if (!kline) return 0;
      const int count = kline->DataCount(), shown = kline->ShownCount();
      int first = kline->FirstShown();
      if (step == 0) {
        if (count - first <= shown / 2 - 1) return 0;
        first += shown / 2;
        // At least about half a page of bars stays in view. With 200 bars, 60 shown and first at
        // 150, the step leads to 180, which would leave only 20 bars; first becomes 200 - 30 + 1 =
        // 171 with 29 bars left, and the next step forward is refused by the test above.
        if (count - first <= shown / 2 - 1) first = count - shown / 2 + 1;
      } else {
        if (first < 1) return 0;
        // The step back stops at the oldest bar: from first 20 with 60 shown, 20 - 30 is negative
        // and gives 0.
        first = std::max(0, first - shown / 2);
      }
      for (CDrawTechKLine* figure : figures_) figure->ScrollTo(nullptr, first);
      if (ownView_) ownView_->RedrawObject(this);
      return 1;
    }
    case 2:
      return HandleCommand(VK_DOWN, 0, 0);
    case 3:
      return HandleCommand(VK_UP, 0, 0);
    case 4:
    case 5:
      // Steps 4 and 5 undo each other, as do 6 and 7, because they divide and multiply by the same
      // factor. They touch only the scale array and need the redraw below to be seen.
      scale_[1] = step == 4 ? scale_[1] / ScaleStep : scale_[1] * ScaleStep;
      break;
    case 6:
    case 7:
      scale_[0] = step == 6 ? scale_[0] / ScaleStep : scale_[0] * ScaleStep;
      break;
    default:
      return 0;
  }
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

// Two passes: first a visible figure other than the price figure that is shown as active, even an
// overlay; failing that, the first visible one that isn't an overlay. Null means there is no
// figure to take an indicator, and callers must handle it.
CDrawTechKLine* CCutTechAnalysis::IndicatorTarget() const {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  for (CDrawTechKLine* figure : figures_)
    if (figure != kline && figure->IsVisible() && figure->IsActiveShown()) return figure;
  for (CDrawTechKLine* figure : figures_)
    if (figure != kline && figure->IsVisible() && !figureItems_.count(figure)) return figure;
  return nullptr;
}

namespace {
// The common indicator after (next) or before the named one, the list
// wrapping round at both ends; empty for a name not in the list.
CString NeighbourIndicatorName(const char* name, bool next) {
  CPublicData* settings = GetPublicData();
  const CMapVariabile* list = settings->GetSettingVariableMap();
  const int count = list ? list->GetOrderCount() : 0;
  for (int i = 0; name && *name && i < count; ++i)
    if (settings->GetCommonIndicatorName(i).CompareNoCase(name) == 0)
      return settings->GetCommonIndicatorName(next ? (i + 1) % count : (i + count - 1) % count);
  return CString();
}
}  // namespace

// Reports 1 even if no figure or no neighbour was found, so the key counts as used in CursorKey
// and isn't handled a second time.
int CCutTechAnalysis::StepIndicator(bool next) {
  CDrawTechKLine* figure = IndicatorTarget();
  if (!figure) return 1;
  const CTechAnalysisObj* own = IndicatorOf(figure);
  // The indicator's own name is preferred; the figure's name serves when the indicator has none. A
  // name missing from the common list leads to an empty neighbour and no change.
  const std::string name = own && !own->GetName().empty() ? own->GetName() : FigureName(figure);
  const CString neighbour = NeighbourIndicatorName(name.c_str(), next);
  if (neighbour.IsEmpty()) return 1;
  // A built-in indicator of that name comes first; only if there is none is a formula object made
  // for it. SetFigureIndicator takes the object over in either case, so it isn't deleted here.
  CTechAnalysisObj* indicator = CreateTechAnalysisObj(neighbour, true);
  if (!indicator) indicator = new CTechAnalysisFormula(neighbour, figure);
  // The name must be set before the next call, which reads it back to rename the figure.
  indicator->SetName(static_cast<const char*>(neighbour));
  SetFigureIndicator(indicator, figure);
  return 1;
}

// Takes ownership of the indicator: it goes to the figure, or is deleted if no usable figure is
// found. A null figure means IndicatorTarget chooses, and a figure that isn't in this pane is
// refused, so a stale pointer is compared but never followed.
int CCutTechAnalysis::SetFigureIndicator(CTechAnalysisObj* indicator, CDrawTechKLine* figure) {
  if (!indicator) return 0;
  if (!figure) figure = IndicatorTarget();
  if (!figure || std::find(figures_.begin(), figures_.end(), figure) == figures_.end()) {
    delete indicator;
    return 0;
  }
  const std::string name = indicator->GetName();
  indicator->SetFigure(figure);
  indicator->LoadPeriodParams(periodName_);
  figure->SetIndicator(indicator);
  figure->SetName(name.c_str());
  // The pane keeps the figures' names in a list of its own beside the figures, so the figure's
  // name and the pane's entry have to change together.
  RenameFigure(figure, name);
  figure->SetTitle(periodName_);
  figure->SetPriceUnit(priceUnit_, priceDecimals_, false);
  HandFigures();
  // The new indicator must show the same first bar as the main figure, otherwise its curve would
  // stand beside the wrong bars.
  AlignFigures();
  for (CDrawTechKLine* each : figures_) each->ClearSelectedCurve();
  if (mode_ == 1) ShowStaticIndicator();
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}

// Finds the figure in the price region that a newly dropped formula would displace. Callers pass 0
// as kind for a technical formula, which leads to the comparison by formula or by price scale;
// null means nothing stands in the way.
CDrawTechKLine* CCutTechAnalysis::FigureOfKind(int kind, const CExpression* formula, bool priceScale) const {
  const int region = RegionOf(FindFigure(KLineFigureId::KLine));
  if (region < 0) return nullptr;
  for (CDrawTechKLine* figure : regions_[region].figures) {
    CTechAnalysisObj* indicator = IndicatorOf(figure);
    if (!indicator || indicator->IsKLine()) continue;
    // Selections, trading systems and coloured bars are matched by kind alone, whatever their
    // formula, so one of a kind displaces another. Any other indicator matches if it has the same
    // formula, or if both are drawn on the price scale.
    if (kind & (2 | 4 | 8)) {
      if (FormulaKindOf(figure) & kind) return figure;
    } else if (indicator->GetExpression() == formula || (priceScale && indicator->OnPriceScale())) {
      return figure;
    }
  }
  return nullptr;
}

CDrawTechKLine* CCutTechAnalysis::ReplaceFormula(CDrawTechKLine* target, const CExpression* formula, int kind) {
  if (!target || !formula || target->TestState(1) == 1) return nullptr;
  const CString name = formula->GetName();
  CTechAnalysisFormula* indicator = MakeFormulaOfKind(name, kind, target);
  target->SetIndicator(indicator);
  target->SetName(name);
  // names_ runs parallel to figures_ by index, and FigureName and the stored page depend on the
  // two agreeing, so the entry is changed along with the figure's own name.
  for (size_t i = 0; i < figures_.size(); ++i)
    if (figures_[i] == target) names_[i] = static_cast<const char*>(name);
  indicator->LoadPeriodParams(periodName_);
  HandFigures();
  AlignFigures();
  // the date band stays under the last region, wherever the formula went
  if (ownView_) ownView_->RedrawObject(this);
  return target;
}

// Adds a figure and puts it into the target's region, leaving the target's own indicator alone. A
// null formula gives an unbound figure. Returns the new figure, or null if the target is missing
// or refused or no figure could be made.
CDrawTechKLine* CCutTechAnalysis::AddFormulaTo(CDrawTechKLine* target, const CExpression* formula, int kind) {
  if (!target) return nullptr;
  if (target->IsKLineFigure() && FigureName(target).find("MIKE") != std::string::npos) return nullptr;
  const CString name = formula ? formula->GetName() : CString();
  // AddFigure can make the new figure the indicator figure, but this one is moved into an existing
  // region. The old value is therefore kept and put back, also when adding failed.
  CDrawTechKLine* indicator = indicatorFigure_;
  CDrawTechKLine* figure = AddFigure(name.IsEmpty() ? "" : static_cast<const char*>(name), 0, true, true);
  if (!figure && !formula) {
    // an unbound figure: a formula object without a name
    figure = AddFigure(" ", 0, true, true);
  }
  indicatorFigure_ = indicator;
  if (!figure) return nullptr;
  // AddFigure knows only the name, so a formula object is made once more with the kind, since the
  // same name may exist under several kinds.
  if (formula && dynamic_cast<CTechAnalysisFormula*>(IndicatorOf(figure)))
    figure->SetIndicator(MakeFormulaOfKind(name, kind, figure));
  // the target's scale kind, and the percentage axis of the first region
  if (CGraphics* from = target->GetPlot())
    if (CGraphics* to = figure->GetPlot())
      for (int mode : {ScaleMode::CommonLog, ScaleMode::NaturalLog, ScaleMode::Golden, ScaleMode::Quarter})
        if (from->IsScaleMode(mode)) to->SetScaleMode(mode);
  // The first figure of the first region stands for the whole region: if it uses the percentage
  // axis, the new figure has to use it too.
  if (!regions_.empty() && !regions_.front().figures.empty() && regions_.front().figures.front()->IsPercentAxis())
    figure->SetPercentAxis(true);
  // The move comes before the layout, as the layout gives the figures their places by the regions
  // they belong to.
  MoveFigureToRegion(figure, target);
  RecalcLayout(rect_, ownView_, false);
  ApplyUnits();
  HandFigures();
  if (target->IsKLineFigure()) figure->ScrollTo(nullptr, target->FirstShown());
  if (mode_ == 1) ShowStaticIndicator();
  if (ownView_) ownView_->RedrawObject(this);
  return figure;
}

// What first means depends on the call: one of the page view's special values, the id of a figure,
// or a target code for a formula. Except for a figure list, whose result is passed on, the answer
// is 0 whether or not something changed.
int CCutTechAnalysis::ApplyDropData(int first, const void* second) {
  // Here the second argument is the step number itself and not an address. It has to be handled
  // before the null test below, which would otherwise drop step 0.
  if (first == NavigateData) return Navigate(static_cast<int>(reinterpret_cast<intptr_t>(second))), 0;
  if (!second) return 0;
  if (first == FigureListData) return ApplyFigureList(true, *static_cast<const FigureList*>(second));
  if (first == PanData) {
    if (CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine))
      kline->OnDragStep(0, 0, 0, 0, 0, static_cast<const uint8_t*>(second));
    return 0;
  }
  const auto* record = static_cast<const CutDropRecord*>(second);
  int kind = record->kind;
  if (kind != AddFigureKind && kind != AddFormulaKind && kind != ReplaceKind && kind != DropKind::Instrument &&
      kind != DropKind::Formula)
    return 0;
  // kind 4 reads no payload, kind 13 carries an instrument
  const auto* formula = kind == AddFormulaKind || kind == ReplaceKind || kind == DropKind::Formula
                            ? static_cast<const CExpression*>(record->payload)
                            : nullptr;
  // The record carries only the formula's address, so its kind is found by looking up its name
  // under each kind until the same object comes back. If none gives it, the formula counts as
  // technical.
  int formulaKind = 1;
  if (formula)
    for (int each : FormulaKinds)
      if (GetPublicData()->GetExpression(formula->GetName(), each) == formula) formulaKind = each;
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  CDrawTechKLine* target = nullptr;
  if (kind != DropKind::Formula) {
    // only what the view's own main frame sends
    CQVBaseMainFrame* frame = GetBaseMainFrame(ownView_);
    CWnd* window = frame ? frame->GetFrameWnd() : nullptr;
    // Every kind but Formula must come from the main frame's window and carry a payload, even the
    // kind whose payload isn't read. Without a frame the window is null, and the test on the
    // sender already ends the call.
    if (!record->sender || !record->payload || record->sender != window) return 0;
    if (kind == DropKind::Instrument) {
      if (first >= 0) AddOverlay(static_cast<StockUserInfo*>(record->payload), static_cast<uint32_t>(first), "KLINE");
      return 0;
    }
    if (first < 0) return 0;
    target = FindFigure(static_cast<uint32_t>(first));
  } else {
    if (!formula) return 0;
    // Price-scale formulas and all kinds other than technical belong over the bars, so the target
    // is the price figure whatever first says.
    const bool priceScale = formula->IsStyle(PriceScaleStyle) != 0;
    if (formulaKind != 1 || priceScale) {
      target = kline;
      if (!kline) return 0;
      const int region = RegionOf(kline);
      // A region with the price figure alone has nothing to displace, so the search is left out. A
      // technical formula is passed as kind 0, to be compared by formula and scale instead of by
      // kind.
      CDrawTechKLine* same = region >= 0 && regions_[region].figures.size() > 1
                                 ? FigureOfKind(formulaKind == 1 ? 0 : formulaKind, formula, priceScale)
                                 : nullptr;
      if (same && IndicatorOf(same)->GetExpression() == formula) {
        // a second drop of the formula shown takes it away
        if (mode_ != 1) {
          RemoveFigure(same);
          RecalcLayout(rect_, ownView_, false);
          if (ownView_) ownView_->RedrawObject(this);
        }
        return 0;
      }
      // Another formula of the same sort is replaced in its own figure. If none was found, kind
      // stays Formula and the end of the method adds a figure over the price bars.
      if (same) {
        target = same;
        kind = ReplaceKind;
      }
    } else {
      bool newRegion = false;
      if (first == UnderMouseTarget) {
        target = ActiveFigure();
        newRegion = !target;
      } else if (RegionCount() <= 1 && formula->IsStyle(OwnRegionStyle)) {
        newRegion = true;
      } else {
        target = IndicatorTarget();
        newRegion = !target;
        // A technical formula should not displace an indicator lying over the bars, so such a
        // target gives way to the first figure of the last region. With NewFigureTarget nothing is
        // displaced, and the target stays.
        if (target && first != NewFigureTarget && (target == kline || RegionOf(target) == RegionOf(kline)))
          if (!regions_.empty() && !regions_.back().figures.empty()) target = regions_.back().figures.front();
      }
      // Ctrl overrides the choice made above: even with a fitting target, the formula gets a new
      // region.
      if (newRegion || CtrlDown()) {
        CDrawTechKLine* indicator = AddFigure(formula->GetName(), 0, true, true);
        if (!indicator) return 0;
        if (auto* bound = dynamic_cast<CTechAnalysisFormula*>(IndicatorOf(indicator)))
          bound->SetExpression(formula->GetName(), formulaKind);
        RecalcLayout(rect_, ownView_, false);
        ApplyUnits();
        HandFigures();
        // A new figure starts with its own page position, so it is scrolled to the price figure's
        // first bar.
        if (kline) indicator->ScrollTo(nullptr, kline->FirstShown());
        if (ownView_) ownView_->RedrawObject(this);
        return 0;
      }
      // Once a target exists, NewFigureTarget adds beside it, while other drops replace its
      // formula. The price figure's indicator is never replaced: there the kind stays Formula,
      // which leads to adding.
      kind = first == NewFigureTarget ? AddFormulaKind : (target != kline ? ReplaceKind : DropKind::Formula);
    }
  }
  if (!target) return 0;
  if (kind == ReplaceKind) ReplaceFormula(target, formula, formulaKind);
  else AddFormulaTo(target, kind == AddFigureKind ? nullptr : formula, formulaKind);
  return 0;
}

// ---- overlays

int CCutTechAnalysis::AddOverlay(StockUserInfo* stock, uint32_t target, const char* name) {
  if (!name || !*name || !stock || road_.Items().empty()) return -1;
  if (working_.empty() || HasItemOfCode(stock)) return -1;
  // True when the instrument added is the pending main one itself. It then skips both the limit on
  // overlays and the question about the percentage axis.
  const bool pending = pendingMain_ && memcmp(&pendingMain_->codeInfo, &stock->codeInfo, sizeof(CodeInfo)) == 0;
  const int items = static_cast<int>(road_.Items().size());
  // While another main instrument is pending, one place is kept free for it, so a further overlay
  // is refused one item earlier than usual.
  if (!pending && items >= (pendingMain_ ? MaximumKLineItems - 1 : MaximumKLineItems)) {
    ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, "超出最大叠加支数，不能再叠加！",
                 "叠加提示", MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  // the first overlay puts the main chart back to plain bars
  if (items == 1) ApplyMainIndicator("KLINE");
  CDrawTechKLine* figure = AddOverlay(stock);
  if (!figure) return -1;
  // the overlay's line style by its item
  if (CLineProperty* style = GetPublicData()->GetLineProperty(static_cast<int>(ItemOf(figure))))
    if (auto* bars = dynamic_cast<CTechAnalysisObj*>(IndicatorOf(figure)))
      if (!bars->Lines().empty()) bars->Lines().front().colour = style->colour;
  // Only when no cursor has been used yet is it put on the overlay's last bar; a crosshair already
  // placed stays where it is.
  if (cursorMode_ == 0 && !WorkingOf(ItemOf(figure)).empty()) {
    cursor_ = static_cast<int>(WorkingOf(ItemOf(figure)).size()) - 1;
    figure->SetCursorIndex(cursor_);
  }
  CDrawTechKLine* first = nullptr;
  if (!regions_.empty())
    for (CDrawTechKLine* each : regions_.front().figures)
      if (each != figure && each->GetPlot()) {
        first = each;
        break;
      }
  // The first region's other figure shows which axis is in use. The user is asked only if that
  // isn't the percentage axis; if it is, the overlay follows without a question, since prices of
  // different size can only be compared on one axis.
  if (first && !first->IsPercentAxis() && !pending) {
    const int answer = ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, "是否切换到百分比坐标?",
                                    "叠加提示", MB_YESNO | MB_ICONEXCLAMATION);
    if (answer == IDYES) {
      SetRegionAxis(0, -1, 1);
      // The new figure is switched by itself, because setting region 0 reaches it only if it lies
      // there.
      figure->SetPercentAxis(true);
    }
  } else if (first && first->IsPercentAxis()) {
    figure->SetPercentAxis(true);
  }
  if (CDrawTechKLine* onto = FindFigure(target)) MoveFigureToRegion(figure, onto);
  RecalcLayout(rect_, ownView_, false);
  // the overlay's records, from the first
  // under a serial of its own, which the main instrument's answers on their
  // way do not lose
  serial_ = static_cast<uint8_t>(AdvanceRequestSerial(1));
  // The serial must be noted before the packets go out, so that the answers arriving under it are
  // recognised as the road's own.
  road_.AddAsked(serial_);
  std::vector<std::vector<uint8_t>> packets = road_.BuildRequests(serial_, std::max(FigureRequestBars(), 80));
  if (packets.size() > 1) {
    // The overlay was added last, so its request is the last packet. The others ask for
    // instruments whose requests were made before, and are left out.
    std::vector<std::vector<uint8_t>> own(packets.end() - 1, packets.end());
    road_.Items().back().firstRequested = true;
    StockList stocks;
    if (CQVBaseMainFrame* frame = GetBaseMainFrame(ownView_)) frame->GetPushStocks(&stocks, serial_, nullptr, nullptr);
    PostKLinePackets(serial_, own, 1, stocks);
  }
  if (ownView_) ownView_->RedrawObject(this);
  return 0;
}

// ---- ranges and the page setting

int CCutTechAnalysis::CalcPercentRange(int first, int end, double& maximum, double& minimum) const {
  maximum = minimum = 0;
  if (regions_.empty() || regions_.front().figures.empty()) return 0;
  // NoMax stands for "nothing found yet" in both results, the minimum included. If no K-line
  // figure yields a usable bar both keep it, though the answer is 1, so the caller has to test for
  // it.
  maximum = minimum = NoMax;
  for (CDrawTechKLine* figure : regions_.front().figures) {
    CTechAnalysisObj* indicator = IndicatorOf(figure);
    if (!indicator || !indicator->IsKLine() || !figure->Bars() || figure->DataCount() <= 0) continue;
    const double reference = figure->GetReferencePrice();
    // Without a reference price there is no percentage, and zero would be a divisor.
    if (reference == INT32_MAX || reference == 0) continue;
    double high = NoMax, low = NoMin;
    // The range is half open, and end may lie beyond the records; each figure stops at its own
    // last bar, since overlays can be shorter than the main instrument.
    const int stop = std::min(end, figure->DataCount());
    for (int i = std::max(first, 0); i < stop; ++i) {
      const KLineBar& bar = figure->Bars()[i];
      if (bar.date == 0 || bar.close == INT32_MAX) continue;
      high = std::max<double>(high, bar.high);
      low = std::min<double>(low, bar.low);
    }
    if (high == NoMax) continue;
    // Each instrument is measured against its own reference: with 1000 as reference, a high of
    // 1100 gives 10 and a low of 950 gives -5. The results then span the widest range of all
    // instruments.
    const double up = (high - reference) * 100.0 / reference, down = (low - reference) * 100.0 / reference;
    maximum = maximum == NoMax ? up : std::max(maximum, up);
    minimum = minimum == NoMax ? down : std::min(minimum, down);
  }
  return 1;
}

// Fills the pane's block within the caller's page record, which must be large enough for the block
// at B::At. A null record or a non-zero flag writes nothing.
void CCutTechAnalysis::GetPageSetting(uint8_t* record, int flag) const {
  namespace B = KLinePageBlock;
  if (!record || flag) return;
  uint8_t* block = record + B::At;
  block[0] = displayByte_;
  const int32_t period = period_, level = core_.BarWidthLevel(), regions = RegionCount();
  memcpy(block + B::PeriodKind, &period, 4);
  memset(block + B::PeriodName, 0, 32);
  // A name of 32 bytes or more fills the field completely and has no terminator; shorter names end
  // in the zeros set just before.
  memcpy(block + B::PeriodName, periodName_.GetString(), std::min<size_t>(32, periodName_.GetLength()));
  memcpy(block + B::Level, &level, 4);
  memcpy(block + B::Regions, &regions, 4);
  uint8_t* list = block + B::List;
  memset(list, 0, B::ListSize);
  size_t at = 0;
  // The list holds, for each region, a four-byte count followed by that many fixed-size entries.
  // Both size tests come before the writing, so nothing goes beyond ListSize.
  for (const Region& region : regions_) {
    if (at + 4 > B::ListSize) break;
    const int32_t count = static_cast<int32_t>(region.figures.size());
    memcpy(list + at, &count, 4);
    at += 4;
    for (CDrawTechKLine* figure : region.figures) {
      if (at + B::Entry > B::ListSize) return;
      KLinePageEntry entry;
      // A figure without an indicator still gets an entry, left at its default values, so that the
      // entries agree with the region's count.
      if (IndicatorOf(figure)) {
        const std::string name = FigureName(figure);
        entry.kind = StoredKindOf(figure);
        memcpy(entry.name, name.data(), std::min(sizeof entry.name, name.size()));
      }
      memcpy(list + at, &entry, sizeof entry);
      at += B::Entry;
    }
  }
}

// ---- the crosshair and the info box

int CCutTechAnalysis::ToggleCrossCursor(CQVView* view) {
  if (!view) view = ownView_;
  CWnd* edit = DataEditWindow();
  // While the data edit window is open and the cursor stands on a bar, the command goes to that
  // window with this pane as its argument, and the crosshair stays as it is.
  if (cursor_ >= 0 && edit && ::IsWindow(edit->GetSafeHwnd()) && edit->IsWindowVisible()) {
    edit->SendMessage(RegisteredMessage(MessageId::CompileData), 0, reinterpret_cast<LPARAM>(this));
    return 1;
  }
  uint64_t& flags = GetPublicData()->chartFlags;
  // the program-wide mode may be on from the settings while this pane shows
  // no crosshair yet: then the toggle turns it on here
  if ((flags & KLineCross::Mode) && cursorMode_ == 1) {
    // The cursor has to be taken away while cursorMode_ is still 1 and the mode bit still set:
    // CrossCursorLines gives no lines afterwards, and the old ones would not be repainted.
    MoveCursorTo(-1);
    cursorMode_ = -1;
    keyCross_ = false;
    PlaceInfoBox(0, 0, 0, 0, 0);
    flags &= ~KLineCross::Mode;
    for (int which : {0, 1})
      if (CQVDrawObj* tip = GetTip(which)) tip->Show(0, nullptr);
    if (view && GetInfoBox()) view->RedrawObject(GetInfoBox());
  } else {
    cursorMode_ = 1;
    cursor_ = -1;
    // the zoom box of very narrow bars
    CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
    if (mode_ != 1 && mode_ != 2 && kline && kline->Pitch() <= NarrowBars) ShowZoomBox(false);
    if (mode_ != 1 && mode_ != 2) PlaceInfoBox(1, 0, 0, 0, 0);
    flags |= KLineCross::Mode;
    POINT at{};
    // The crosshair has no bar yet. Moving the pointer down by one pixel makes Windows report a
    // mouse move, so it can appear without the user touching the mouse.
    if (::GetCursorPos(&at)) ::SetCursorPos(at.x, at.y + 1);
  }
  if (view) view->RedrawObject(this);
  return 1;
}

int CCutTechAnalysis::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  CDrawTechKLine* figure = FigureAtPoint(0, POINT{x, y});
  const RECT plot = figure ? figure->PlotRect() : RECT{};
  // A double click on an axis, the date band or outside all figures isn't meant for the crosshair
  // and goes to the base class.
  if (!figure || !::PtInRect(&plot, POINT{x, y})) return CCutBase::OnLButtonDblClk(flags, x, y, view);
  if (view && !ownView_) SetView(view);
  if (figure == FindFigure(KLineFigureId::KLine) && OnMarkDoubleClick(figure, x, y, view ? view : ownView_)) return 1;
  // in pan mode a double click puts the vertical windows back over the page
  if (IsStyle(PanStyle::Mode)) {
    const uint8_t reset = 7;
    return figure->OnDragStep(0, x, y, x, y, &reset);
  }
  ToggleCrossCursor(view);
  // The flag is read after the toggle: if the click turned the crosshair off, nothing more
  // happens. If it turned it on, it goes straight to the bar clicked, held within the figure's
  // records.
  if ((GetPublicData()->chartFlags & KLineCross::Mode) && figure->DataCount() > 0)
    MoveCursorTo(std::max(0, std::min(figure->IndexOfPoint(x, y, false), figure->DataCount() - 1)), y);
  return 1;
}

// Moves the pane's cursor to a bar and a height. Index -1 takes the cursor away, and y of -1 means
// no height is known, in which case no lines are drawn. Repainting, info box and axis tips all
// follow from here, so other methods shouldn't set cursor_ alone while a crosshair is visible.
void CCutTechAnalysis::MoveCursorTo(int index, int y) {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  if (CrosshairShown() && kline && indicatorFigure_ && y != -1) {
    RECT bottom{};
    indicatorFigure_->GetObjectRect(bottom);
    const int top = kline->PlotRect().top + 1, low = indicatorFigure_->PlotRect().bottom;
    // The height stays between the top of the price plot and the bottom of the indicator figure's
    // plot: with 20 and 400 as limits, 450 becomes 400. The inner max keeps the range valid when a
    // very low pane would turn it upside down.
    y = std::max(top, std::min(y, std::max(top, low)));
  }
  // The crosshair is drawn by the pane's painting: where it was and where
  // it goes are repainted. Inverting it straight onto the window left
  // trails wherever a repaint came between its drawing and its erasing.
  if (index == cursor_ && index >= 0) {
    if (y != crossY_) {
      // The call before the change repaints the old place and the one after it the new place,
      // because the lines are worked out from crossY_ at that moment. On the same bar the figures
      // needn't calculate again.
      InvalidateCrossCursor();
      crossY_ = y;
      InvalidateCrossCursor();
      ShowBarInfo();
      PlaceAxisTips(index, y);
    }
    return;
  }
  // Must come before cursor_ and crossY_ change, while the old lines can still be worked out.
  InvalidateCrossCursor();
  if (ownView_ && (ownView_->showFlags & NoCursorState)) {
    ownView_->showFlags &= ~NoCursorState;
    return;
  }
  if (index >= 0) cursorMode_ = 1;
  cursor_ = index;
  crossY_ = y;
  if (index >= 0) {
    // the figures bring the bar onto their pages and calculate again what
    // follows the cursor
    for (CDrawTechKLine* figure : figures_)
      figure->SetCursorIndex(std::min(index, figure->DataCount() - 1), nullptr, nullptr);
    // the figures' titles show the new bar's values too: the whole pane
    if (ownView_ && ::IsWindow(ownView_->GetSafeHwnd())) {
      const RECT whole = ownView_->LPtoDPRect(rect_);
      ownView_->InvalidateRect(&whole, FALSE);
    }
    InvalidateCrossCursor();
    ShowBarInfo();
    PlaceAxisTips(index, y);
  }
}

// Two ways lead to a crosshair: the program-wide mode, and keyCross_, which the arrow keys set for
// this pane alone without changing the shared flag.
bool CCutTechAnalysis::CrosshairShown() const {
  return keyCross_ || (GetPublicData()->chartFlags & KLineCross::Mode) != 0;
}

// Works out the bar a key leads to in work, then moves the cursor there at the height of its
// close. An answer of 1 means the key is used up; up and down answer 0 even when the crosshair was
// placed, so that the zoom still follows.
int CCutTechAnalysis::CursorKey(UINT key, UINT repeat, UINT flags) {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  if (!kline) return 0;
  const int count = static_cast<int>(WorkingOf(0).size());
  const int firstBefore = kline->FirstShown();
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool on = cursorMode_ == 1 && cursor_ >= 0;
  int work = cursor_;
  switch (key) {
    case VK_ESCAPE: {
      // the crosshair goes, and with it the crosshair mode of every pane
      const bool shown = cursorMode_ == 1 && CrosshairShown();
      if (shown) {
        keyCross_ = false;
        MoveCursorTo(-1);
        cursorMode_ = -1;
        GetPublicData()->chartFlags &= ~KLineCross::Mode;
        PlaceInfoBox(0, 0, 0, 0, 0);
        for (int which : {0, 1})
          if (CQVDrawObj* tip = GetTip(which)) tip->Show(0, nullptr);
        if (ownView_) ownView_->RedrawObject(this);
      }
      // the newest zoom of a range is undone
      if (core_.ZoomDepth() > 0) {
        ChangeBarWidth(-1, 0);
        return 1;
      }
      return shown ? 1 : 0;
    }
    case VK_HOME:
    case VK_END:
      // Without a crosshair these keys step through the common indicators instead, Home to the one
      // before and End to the one after.
      if (cursorMode_ != 1) return StepIndicator(key == VK_END);
      // Home and End go to the edges of the page, with Ctrl to the first and last of all records.
      // DrawEnd lies one past the last bar drawn, hence the 1 taken off.
      if (key == VK_HOME) work = ctrl ? 0 : kline->FirstShown();
      else work = ctrl ? count - 1 : kline->DrawEnd() - 1;
      break;
    case VK_MULTIPLY:
    case VK_OEM_PERIOD:
      return StepIndicator(true);
    case VK_DIVIDE:
    case VK_OEM_2:
      return StepIndicator(false);
    case VK_LEFT:
    case VK_RIGHT: {
      // a negative key word names the bar to start from (the history
      // trend's steps)
      const int32_t word = static_cast<int32_t>((flags << 16) | (repeat & 0xFFFF));
      if (word < 0 && (key == VK_RIGHT || flags != 0xFFFF) && -word < count) {
        MoveCursorTo(-word, -1);
        work = cursor_;
      }
      if (cursorMode_ != 1 || cursor_ < 0) {
        keyCross_ = true;
        cursor_ = -1;
        cursorMode_ = 1;
        // The start lies just outside the page, so that the step below lands on its edge: with
        // bars 100 to 179 shown, left begins at 180 and reaches 179, right begins at 99 and
        // reaches 100.
        work = key == VK_LEFT ? kline->DrawEnd() : kline->FirstShown() - 1;
        if ((key == VK_LEFT ? work > 0 : work >= 0) && mode_ != 1 && mode_ != 2) PlaceInfoBox(1, 0, 0, 0, 0);
      }
      const int step = ctrl ? kline->ShownCount() / 4 : 1;
      if (key == VK_LEFT) {
        // At the oldest bar of the oldest page there is nothing further left, and the key is
        // reported as unused.
        if (kline->FirstShown() <= 0 && work <= 0) return 0;
        work = std::max(0, work - step);
        if (work > count) work = count - 1;
      } else {
        work += step;
        if (work >= count) work = count - 1;
        if (work < 0) work = 0;
      }
      break;
    }
    case VK_UP:
    case VK_DOWN:
      // the crosshair back on the cursor bar; the zoom follows
      if (!on) return 0;
      break;
    default:
      return 0;
  }
  if (!ownView_ || work < 0 || work >= count) return key == VK_UP || key == VK_DOWN ? 0 : 1;
  // at the height of the bar's close
  const KLineBar& bar = WorkingOf(0)[static_cast<size_t>(work)];
  MoveCursorTo(work, kline->PointOfValue(work, bar.close).y);
  // Moving the cursor can scroll the page and so change the price scale, which makes the height
  // worked out before wrong. The second call takes the same bar and only corrects the height.
  if (kline->FirstShown() != firstBefore) {
    // the page scrolled: the close's height on the new page's scale
    MoveCursorTo(work, kline->PointOfValue(work, bar.close).y);
    ownView_->RedrawObject(this);
  }
  return key == VK_UP || key == VK_DOWN ? 0 : 1;
}

// Works out both lines as rectangles one pixel thick, for drawing and for repainting alike, so the
// area repainted always matches the lines drawn. False means no crosshair is to be seen, and the
// rectangles aren't filled.
bool CCutTechAnalysis::CrossCursorLines(RECT& across, RECT& down) const {
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  if (cursorMode_ != 1 || cursor_ < 0 || !kline || !indicatorFigure_ || mode_ == 1 || mode_ == 2 || crossY_ == -1 ||
      !CrosshairShown())
    return false;
  RECT last{};
  indicatorFigure_->GetObjectRect(last);
  const RECT lastPlot = indicatorFigure_->PlotRect();
  // The width of the axis beside the last plot is taken off the pane's right edge: with both right
  // edges at 800 and the plot ending at 740, the line ends at 740.
  const int right = rect_.right - (last.right - lastPlot.right);
  across = RECT{kline->PlotRect().left + 1, crossY_, right, crossY_ + 1};
  const int x = static_cast<int>(kline->XOfBar(cursor_));
  down = RECT{x, kline->PlotRect().top + 1, x + 1, lastPlot.bottom};
  return true;
}

void CCutTechAnalysis::InvalidateCrossCursor() {
  RECT across{}, down{};
  if (!ownView_ || !::IsWindow(ownView_->GetSafeHwnd()) || !CrossCursorLines(across, down)) return;
  // Each line is repainted as a narrow strip of its own, since one rectangle around both would
  // cover most of the pane. The extra pixel on each side allows for rounding in the conversion to
  // device units.
  for (RECT line : {across, down}) {
    line = ownView_->LPtoDPRect(line);
    ::InflateRect(&line, 1, 1);
    ownView_->InvalidateRect(&line, FALSE);
  }
}

CString CCutTechAnalysis::BarTimeText(int index) const {
  CString text;
  if (index < 0 || index >= static_cast<int>(working_.size())) return text;
  const uint32_t date = working_[index].date;
  // Periods 6 to 9 hold year, month and day: 20240315 becomes 2024/03/15. Other dates are read
  // from the right as month, day, hour and minute, with digits further left ignored: 103151030
  // becomes 03/15-10:30.
  if (period_ >= 6 && period_ <= 9 && date < 100000000u)
    text.Format("%04u/%02u/%02u", date / 10000, date / 100 % 100, date % 100);
  else text.Format("%02u/%02u-%02u:%02u", date / 1000000 % 100, date / 10000 % 100, date / 100 % 100, date % 100);
  return text;
}

void CCutTechAnalysis::PlaceAxisTips(int index, int y) {
  if (!CrosshairShown() || cursorMode_ != 1 || mode_ == 1 || mode_ == 2) return;
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  if (!kline || !indicatorFigure_ || index < 0) return;
  // the tips, made with the first crosshair the pane shows
  if (!tipsWanted && ownView_) {
    // The wish has to be set before the pane is attached once more, as the attaching is what makes
    // the tips.
    tipsWanted = true;
    AttachToView(ownView_, 0);
  }
  const int x = static_cast<int>(kline->XOfBar(index));
  RECT last{};
  indicatorFigure_->GetObjectRect(last);
  const RECT lastPlot = indicatorFigure_->PlotRect();
  if (auto* time = dynamic_cast<CDrawTip*>(GetTip(0))) {
    time->text = BarTimeText(index);
    // The base class's SetRect is named outright, so an override in the tip class isn't used and
    // the rectangle is taken as given: from the bar to the plot's right edge, within the date
    // band.
    time->CQVDrawObj::SetRect(RECT{x, lastPlot.bottom + 1, lastPlot.right, last.bottom - 1}, nullptr);
    time->Show(time->text.IsEmpty() ? 0 : 1, nullptr);
  }
  // the value of the figure under y, in its indicator's unit
  CDrawTechKLine* under = nullptr;
  for (const Region& region : regions_)
    if (y >= region.rect.top && y < region.rect.bottom && !region.figures.empty()) under = region.figures.front();
  auto* value = dynamic_cast<CDrawTip*>(GetTip(1));
  if (!value) return;
  // Between regions, or without a height, there is no value to show, so the tip is hidden rather
  // than left with its last text.
  if (!under || y < 0) {
    value->Show(0, nullptr);
    return;
  }
  const RECT plot = under->PlotRect();
  RECT area{};
  under->GetObjectRect(area);
  const KLineIndicator* indicator = under->GetIndicator();
  // A missing indicator or a unit of 0 counts as 1, which keeps the division below defined. A unit
  // of 1 also means the value is shown without decimals.
  const double unit = indicator && indicator->ValueUnit() ? indicator->ValueUnit() : 1;
  const double at = under->PointToValue(x, y).y / unit;
  const bool right = (GetPublicData()->chartFlags & KLineCross::RightAxis) != 0;
  value->text.Format("%.*f", unit == 1 ? 0 : std::max<int>(priceDecimals_, 0), at);
  // The tip is 16 units high with y at its middle, and lies beside the plot on whichever side the
  // value axis is.
  value->CQVDrawObj::SetRect(
      right ? RECT{plot.right + 1, y - 8, area.right, y + 8} : RECT{area.left, y - 8, plot.left - 1, y + 8}, nullptr);
  value->Show(1, nullptr);
  if (ownView_) {
    ownView_->RedrawObject(GetTip(0));
    ownView_->RedrawObject(value);
  }
}

void CCutTechAnalysis::DrawCrossCursor(CDC* dc) {
  RECT across{}, down{};
  if (!dc || !CrossCursorLines(across, down)) return;
  const ColorProperty* colour = GetPublicData()->GetColorItem(CrossColourItem);
  CPen pen(PS_SOLID, 1, colour ? colour->colour : RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&pen);
  // Drawn by XOR, the lines stay visible on any background other than black pen on it, and the
  // pixel where they cross is inverted twice. Mode and pen are put back before the pen is
  // destroyed, since a selected pen must not be deleted.
  const int oldRop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(across.left, across.top);
  dc->LineTo(across.right, across.top);
  dc->MoveTo(down.left, down.top);
  dc->LineTo(down.left, down.bottom);
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
}

// Builds the texts of the info box in the order of its rows, together with the word that tells the
// box which rows it has. The two must agree: a line too many or too few would put later texts in
// the wrong rows. An invalid bar gives no lines and the word 68.
std::vector<CString> CCutTechAnalysis::FormatBarInfo(int index, uint32_t* rowSet) const {
  std::vector<CString> lines;
  if (rowSet) *rowSet = 68;
  if (!stock_ || index < 0 || index >= static_cast<int>(working_.size())) return lines;
  const KLineBar& bar = working_[index];
  // The first bar has no bar before it. Its own close is then the reference, so its change is
  // shown as 0.00%, and the range line further down is left out.
  const int32_t previous = index > 0 ? working_[index - 1].close : 0;
  const double reference = previous ? previous : bar.close;
  const uint16_t type = static_cast<uint16_t>(stock_->codeInfo.type);
  const uint16_t market = GetMarketClass(stock_->codeInfo.type);
  const uint16_t kind = type & 0xFF0F;
  const bool stocks = market == MarketClass::Stocks;
  const double unit = priceUnit_ > 0 ? priceUnit_ : 1;
  const int decimals = std::max<int>(priceDecimals_, 0);
  CString text;
  // a day's date as YYMMDD, a minute's as MMDDhhmm, leading zeros kept
  if (bar.date < 1100000000u) text.Format("%06u", bar.date % 1000000u);
  else text.Format("%08u", bar.date % 100000000u);
  lines.push_back(text);
  for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) {
    // Prices are whole numbers scaled by the price unit: 12345 with a unit of 100 and two decimals
    // shows 123.45.
    text.Format("%.*f", decimals, price / unit);
    lines.push_back(text);
  }
  const double volume = static_cast<double>(bar.volume) / std::max(volumeUnit_, 1);
  text.Format("%.0f", volume);
  // The position is remembered because this line and the one after it may be taken out again once
  // the row set is known.
  const size_t volumeLine = lines.size();
  lines.push_back(text);
  const double amount = bar.amount;
  const bool futuresLike = market == MarketClass::Futures || kind == 0x6200 ||
                           (market == MarketClass::Gold && !IsListedSpot(stock_->codeInfo.code) && kind != 0x6300);
  if (stocks) {
    // The text changes its unit with the size: 250000 shows 2.50亿 and 500 shows 50万.
    if (amount > 100000) text.Format("%.2f亿", amount / 100000.0);
    else if (amount > 10) text.Format("%.0f万", amount / 10.0);
    else text.Format("%.0f", amount * 100);
  } else if (futuresLike && (type & 0xFF00) != 0x6100) {
    text.Format("%.0f", amount);
  } else if ((type & 0xFF00) == 0x6100) {
    if (amount > 100000) text.Format("%.2f亿", amount / 100000.0);
    else text.Format("%.0f万", amount / 10.0);
  } else {
    // The largest limit is tested first: 250000000 shows 2.50千亿, 250000 shows 2.50亿 and 250 shows
    // 25万; small amounts appear as they are.
    if (amount > 99999999) text.Format("%.2f千亿", amount / 1e8);
    else if (amount > 99999) text.Format("%.2f亿", amount / 100000.0);
    else if (amount > 9) text.Format("%.0f万", amount / 10.0);
    else text.Format("%.0f", amount);
  }
  lines.push_back(text);
  // With a previous close of 1000, a close of 1025 shows 2.50%.
  text.Format("%.2f%%", reference ? (bar.close - reference) * 100.0 / reference : 0.0);
  lines.push_back(text);
  if (stocks) {
    // The line is added even when no capital is known and is then empty, so that the rows after it
    // keep their places.
    text.Empty();
    if (HisFinanceData* finance = FindHisFinanceData(&stock_->codeInfo)) {
      const double capital = finance->GetItem(11151);
      if (capital > 0.0001) text.Format("%.2f%%", bar.volume / capital * 100.0);
    }
    lines.push_back(text);
  }
  if (previous) {
    // The bar's whole range is measured against the previous close: high 1030 and low 990 on 1000
    // give 4.00%. The minus sign only tells that the bar closed below the previous close.
    const double range = (bar.high - bar.low) * 100.0 / previous;
    text.Format("%s%.2f%%", bar.close < previous ? "-" : "", range);
    lines.push_back(text);
  }
  lines.push_back(CString(" "));
  // The starting value 68 contains the bit 0x40 and none of the amount bits, so it shows neither
  // volume nor amount. The values 6, 260 and 2052 each contain one amount bit and lack 0x40, so
  // they show both.
  uint32_t word = 68;
  if (stocks) word = 6;
  else if (futuresLike && (type & 0xFF00) != 0x6100) word = 260;
  else if ((type & 0xFF00) == 0x6100) word = 2052;
  if (market == MarketClass::HongKong) word |= 0x200;
  if (market == MarketClass::Forex) word |= 0x40;
  // the box of the row set shows no volume with 0x40, and an amount only
  // with 0x800, 0x1000, 0x2 or 0x100
  const bool amountRow = (word & (0x800 | 0x1000 | 0x2 | 0x100)) != 0;
  // The amount goes before the volume: it stands one place later, and erasing the volume first
  // would shift it away from the position used here.
  if (!amountRow) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(volumeLine) + 1);
  if (word & 0x40) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(volumeLine));
  if (rowSet) *rowSet = word;
  return lines;
}

void CCutTechAnalysis::PlaceInfoBox(int show, int left, int top, int right, int bottom) {
  CCutBase::PlaceInfoBox(show, left, top, right, bottom);
  CQVDrawObj* info = GetInfoBox();
  CDrawTechKLine* price = FindFigure(KLineFigureId::KLine);
  if (info && right > left && bottom > top) {
    // the box ends with the rectangle: the rows below it are left out
    RECT box{};
    info->GetRect(box);
    // The box is cut only if it begins above the rectangle's bottom; otherwise its height would
    // turn negative.
    if (box.bottom > bottom && box.top < bottom) {
      box.bottom = bottom;
      info->SetRect(box, ownView_);
    }
  }
  if (info && price && cursor_ >= 0 && right > left && bottom > top) {
    RECT box{};
    info->GetRect(box);
    const int x = static_cast<int>(price->XOfBar(cursor_));
    const int width = box.right - box.left;
    // Moving helps only if the box is narrower than half the rectangle; a wider one would cover
    // the crosshair from the other side as well. In a rectangle from 0 to 800, a box from 600 to
    // 700 with the crosshair at 650 moves to 1.
    if (x >= box.left - InfoBoxClearance && x < box.right + InfoBoxClearance && width < (right - left) / 2) {
      // the box at the rectangle's right half moves to its left end, and
      // the other way round
      const bool atRight = box.left + box.right > left + right;
      box.left = atRight ? left + 1 : right - 1 - width;
      box.right = box.left + width;
      info->SetRect(box, ownView_);
    }
  }
  if (!zoomBox_) return;
  RECT box{};
  zoomBox_->GetRect(box);
  // A box without an area gets the standard size from its top left corner, while a box that
  // already has one keeps it.
  if (box.right <= box.left || box.bottom <= box.top) {
    box.right = box.left + ZoomBoxWidth;
    box.bottom = box.top + ZoomBoxHeight;
    zoomBox_->SetRect(box, ownView_);
  }
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  zoomBox_->Show(show && kline && kline->Pitch() <= NarrowBars ? 1 : 0, nullptr);
}

// Returns the pane's zoom box, making it on first use; create forces a new one. Null means there
// is no maker or no view, or the maker gave no box. The pane owns the box and takes it out of the
// view before deleting it, so the view keeps no dead pointer.
CQVDrawObj* CCutTechAnalysis::ShowZoomBox(bool create) {
  ZoomBoxMaker* maker = GetZoomBoxMaker();
  if (!maker || !ownView_) return nullptr;
  if (create || !zoomBox_) {
    if (zoomBox_) {
      ownView_->RemoveObject(zoomBox_);
      delete zoomBox_;
    }
    const RECT chart = ownView_->GetChartRect();
    const RECT rect{chart.left + 77, chart.top + 21, chart.left + 77 + ZoomBoxWidth, chart.top + 21 + ZoomBoxHeight};
    zoomBox_ = maker->MakeZoomBox(rect);
    if (!zoomBox_) return nullptr;
    zoomBox_->SetView(ownView_);
    maker->ZoomBoxPicture(zoomBox_, ownView_, true);
  }
  zoomBox_->Show(1, nullptr);
  ownView_->AddObject(zoomBox_);
  return zoomBox_;
}

// Draws the bars around the cursor into the box's picture and then has the box show it. Answers 0
// if the box is hidden, no bar is chosen or any part needed for drawing is missing.
int CCutTechAnalysis::DrawZoomBox() {
  ZoomBoxMaker* maker = GetZoomBoxMaker();
  if (!maker || !zoomBox_ || !zoomBox_->IsVisible() || !ownView_ || cursor_ < 0) return 0;
  CBitmap* picture = maker->ZoomBoxPicture(zoomBox_, ownView_, false);
  if (!picture) return 0;
  BITMAP info{};
  picture->GetBitmap(&info);
  const RECT whole{0, 0, info.bmWidth, info.bmHeight};
  CDC memory;
  if (!memory.CreateCompatibleDC(nullptr)) return 0;
  CBitmap* old = memory.SelectObject(picture);
  const ColorProperty* background = GetPublicData()->GetColorItem(4);
  memory.FillSolidRect(&whole, background ? background->colour : RGB(0, 0, 0));
  // the lower third magnifies the volume: the figure that shows "VOL" now,
  // wherever the indicator keys or a drop have put it (none: no third)
  CDrawTechKLine* volume = FindFigureByName("VOL");
  if (volume && !volume->IsVisible()) volume = nullptr;
  RECT upper = whole;
  // With a volume figure the price gets the upper two thirds: a picture 120 high is split at 80.
  if (volume) upper.bottom = whole.bottom * 2 / 3;
  // the overlays' bars first, then the price figure's
  CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine);
  // What is drawn later lies on top, so the price figure's bars stay visible over those of the
  // overlays.
  for (CDrawTechKLine* figure : figures_)
    if (figureItems_.count(figure) && figure->IsVisible()) figure->DrawMagnified(&memory, cursor_, upper);
  if (kline) kline->DrawMagnified(&memory, cursor_, upper);
  if (volume) {
    const RECT lower{0, upper.bottom + 1, whole.right, whole.bottom};
    CPen line(PS_SOLID, 1, RGB(192, 192, 192));
    CPen* previous = memory.SelectObject(&line);
    memory.MoveTo(0, lower.top);
    memory.LineTo(whole.right, lower.top);
    memory.SelectObject(previous);
    volume->DrawMagnified(&memory, cursor_, lower);
  }
  // The picture must leave the memory context before the box is refreshed, because a bitmap can be
  // selected into only one device context at a time.
  memory.SelectObject(old);
  maker->RefreshZoomBox(zoomBox_, ownView_);
  return 1;
}

void CCutTechAnalysis::ShowBarInfo() {
  if (mode_ == 1 || mode_ == 2 || cursor_ < 0) return;
  // Comes before the texts are made, so the zoom box follows the cursor even when there are no
  // lines for the bar.
  DrawZoomBox();
  uint32_t word = 0;
  std::vector<CString> lines = FormatBarInfo(cursor_, &word);
  if (lines.empty()) return;
  // the info box of the K-line pane, made for the row set when the
  // crosshair first shows a bar
  if (!ownView_) return;
  ShowInfoBox(this, 0, word, &lines, 0);
  // at the price figure's plot, on the value axis's side
  if (CDrawTechKLine* kline = FindFigure(KLineFigureId::KLine)) {
    const RECT plot = kline->PlotRect();
    PlaceInfoBox(1, plot.left, plot.top, plot.right, plot.bottom);
  }
  // The lines and their row set are kept, because GetCursorSnapshot reads them after this call has
  // ended.
  infoLines_ = lines;
  infoRowSet_ = word;
  if (GetPublicData()->chartFlags & KLineCross::DataWindowFollows) UpdateDataWindow(-1);
}

// ---- formulas compiled again, the snapshot, small lookups

void CCutTechAnalysis::Refresh(CQVView* view, UINT code, LPARAM extra) {
  if (!view) view = ownView_;
  const UINT update = RegisteredMessage(MessageId::CompileUpdateData);
  const bool compiled = code == update || code + 1 == update;
  // after a compilation every figure hears of it: its formula is read anew
  // and calculated (the message's formula is only passed on); other codes
  // only redraw
  const auto* formula = reinterpret_cast<const CExpression*>(extra);
  // a formula renamed in the formula library: the figures calculating it
  // take its new name before they read it anew by name (`extra` is looked
  // at only when it is their formula)
  for (size_t i = 0; compiled && i < figures_.size(); ++i) {
    auto* bound = dynamic_cast<CTechAnalysisFormula*>(figures_[i]->GetIndicator());
    if (!bound || !bound->FollowRename(formula)) continue;
    figures_[i]->SetName(bound->GetName().c_str());
    // The pane's own list of names has to follow too, as it is what FigureName and the stored page
    // go by.
    names_[i] = bound->GetName();
  }
  for (CDrawTechKLine* figure : figures_) {
    // A figure that handles the notification itself is finished; for the others the indicator is
    // told that settings changed, which makes it calculate again.
    if (!compiled || figure->OnCompileNotify(0, code, formula)) continue;
    if (KLineIndicator* indicator = figure->GetIndicator()) indicator->OnSettingsChange(0, 0, nullptr);
  }
  // the records are prepared again (the ex-rights data may have changed too)
  if (stock_ && !road_.Items().empty() && compiled) PrepareMainData(false, true);
  if (view) view->RedrawObject(this);
}

int CCutTechAnalysis::GetCursorSnapshot(int, int x, int y, CursorSnapshot* record) {
  if (!record) return 1;
  // Only a point with both coordinates above 0 is looked up. If it hits no figure or lies beyond
  // the records, record->bar keeps what the caller put there.
  if (x > 0 && y > 0) {
    HitTestHandle(x, y, ownView_, 1, 0);
    CDrawTechKLine* active = ActiveFigure();
    const int index = active ? active->IndexOfPoint(x, y, false) : -1;
    if (index >= 0 && index < static_cast<int>(working_.size())) record->bar = working_[index];
  }
  if (stock_) {
    record->code = stock_->codeInfo;
    memcpy(record->name, stock_->name, sizeof record->name);
    memset(record->second, 0, sizeof record->second);
    record->prevClose = stock_->prevClose;
    record->volume5 = 0;
  }
  record->axisValue = static_cast<float>(atof(infoLines_.empty() ? "0" : infoLines_.back().GetString()));
  record->period = period_;
  return 1;
}

bool CCutTechAnalysis::IsForwardExRights() const {
  // the shared data source's style word, read without a change
  return period_ >= 6 && period_ <= 9 && (GetPublicData()->chartFlags & 0xC0000) &&
         (formulabridge::ChangeSharedSourceStyle(0, 0) & 0x20000);
}

// Same conditions as the forward case with another bit of the shared style word: outside periods 6
// to 9, or without either of the two chart flags, neither adjustment applies.
bool CCutTechAnalysis::IsBackwardExRights() const {
  return period_ >= 6 && period_ <= 9 && (GetPublicData()->chartFlags & 0xC0000) &&
         (formulabridge::ChangeSharedSourceStyle(0, 0) & 0x40000);
}

bool CCutTechAnalysis::IsMarketKind3() const {
  return stock_ && GetMarketClass(stock_->codeInfo.type) == MarketClass::Stocks &&
         GetCodeKind(stock_->codeInfo.type) == 3;
}

// An item number beyond the list, or a code the stock manager doesn't know, gives an empty name,
// so callers needn't check the number first.
CString CCutTechAnalysis::GetItemStockName(size_t item) const {
  const std::vector<KLineItem>& items = const_cast<KLineRoad&>(road_).Items();
  if (item >= items.size()) return CString();
  StockUserInfo* stock = GetStockByCodeInfo(&items[item].code, 0);
  return stock ? stock->GetName() : CString();
}
