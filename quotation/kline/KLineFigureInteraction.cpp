// The K-line figures towards the mouse: where a press lies on a figure (its
// value-axis band, its title), the marks of the value-axis menu and of the
// period menu, the pane's choice of the menu at a right release, the zoom
// of a right drag (a range or a pixel delta, sent to the pane), the
// removal of a figure with its confirmation and the smart tip of a title.
#include <afxwin.h>

#include <algorithm>

#include "formulary/engine/Expression.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/Plot.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/KLineIndicators.h"
#include "quotation/kline/TechAnalysisPane.h"

namespace {

constexpr UINT SmartTipCommand = 30021;
constexpr uint16_t ReciprocalMarketClass = 0x8000;
// The period menu's items by period kind 1 to 10.
constexpr UINT PeriodItems[11] = {0, 29855, 29856, 29857, 29858, 29859, 29860, 29861, 29862, 29863, 29864};
constexpr UINT Period180Item = 29864;

bool HasArea(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

}  // namespace

// ---- the figure

RECT CDrawTechKLine::GetValueAxisRect() const {
  const RECT bounds = GetPlotBoundsRect();
  const CGraphics* plot = const_cast<CDrawTechKLine*>(this)->GetPlot();
  if (!plot) return RECT{};
  const bool right = (GetPublicData()->chartFlags & KLineCross::RightAxis) != 0;
  RECT band = right ? RECT{plot_.right, plot_.top, bounds.right, plot_.bottom}
                    : RECT{bounds.left, plot_.top, plot_.left, plot_.bottom};
  if (!HasArea(band)) return RECT{};
  return band;
}

int CDrawTechKLine::HitTestAxisArea(int x, int y) const {
  if (!IsVisible()) return 0;
  const RECT axis = GetValueAxisRect();
  const POINT point{x, y};
  if (HasArea(axis) && ::PtInRect(&axis, point)) return 14;
  if (indicator_ && HitTestTitle(x, y)) return 15;
  return 0;
}

FigureMenuRequest CDrawTechKLine::ValueAxisMenu(POINT point, bool reciprocalAllowed, bool reciprocal) const {
  using namespace KLineCommand;
  FigureMenuRequest request;
  request.menu = FigureMenu::ValueAxis;
  request.point = point;
  const CGraphics* plot = const_cast<CDrawTechKLine*>(this)->GetPlot();
  const struct {
    int mode;
    UINT item;
  } scales[] = {{ScaleMode::Quarter, EqualAxis},
                {ScaleMode::Golden, GoldenAxis},
                {ScaleMode::NaturalLog, LogAxis},
                {ScaleMode::CommonLog, RatioAxis}};
  UINT scaleItem = IsPercentAxis() ? PercentAxis : PlainAxis;
  for (const auto& scale : scales)
    if (plot && plot->IsScaleMode(scale.mode)) scaleItem = scale.item;
  request.checked.push_back(scaleItem);
  if (IsFlipped()) request.checked.push_back(FlipAxis);
  if (!reciprocalAllowed) request.removed.push_back(Reciprocal);
  else if (reciprocal) request.checked.push_back(Reciprocal);
  return request;
}

namespace {

// The figure's pane applies a zoom record to its figures and keeps the
// chained state on its zoom stack; false without a K-line pane.
bool SendZoom(CDrawTechKLine& figure, const ZoomInAndOutData& record) {
  auto* pane = dynamic_cast<CCutTechAnalysis*>(figure.GetParentCut());
  if (!pane) return false;
  pane->ApplyZoom(record);
  return true;
}

}  // namespace

int CDrawTechKLine::SlotAtX(int x) const {
  if (pitch_ <= 0) return -1;
  for (int p = 0; p < shownCount_ && p < static_cast<int>(positions_.size()); ++p)
    if (x >= positions_[p].x - pitch_ / 2 && x < positions_[p].x + pitch_ / 2) return p;
  return -1;
}

int CDrawTechKLine::OnDragStep(int, int x1, int y1, int x2, int y2, const uint8_t* code) {
  CQVView* view = GetView();
  auto* pane = dynamic_cast<CCutTechAnalysis*>(GetParentCut());
  std::vector<CDrawTechKLine*> figures{this};
  if (pane && pane->HoldsFigure(this)) figures = pane->Figures();
  const int c = code ? *code : -1;
  auto redraw = [view, pane, this] {
    if (!view) return;
    if (pane) view->RedrawObject(pane);
    else view->RedrawObject(this);
  };
  // the pan's vertical window on, off or back over the page's range
  if (c == DragCode::PanOn || c == DragCode::PanEnd || c == 7) {
    const int first = firstShown_;
    for (CDrawTechKLine* figure : figures) figure->ScrollBy(view, first, c);
    redraw();
    return 1;
  }
  if (c != DragCode::BottomStrip && c != DragCode::BottomStripRight && y1 != y2) {
    // the figure of the region that shows the value axis (an overlay's scale figure)
    CDrawTechKLine* axis = this;
    for (CDrawTechKLine* figure : figures)
      if (figure == scaleFigure_) axis = figure;
    axis->ScrollBy(view, y1 - y2, c == DragCode::PanStep ? 11 : 8);
    redraw();
  }
  if (c == DragCode::PanStep || c == DragCode::PanStart || c == DragCode::BottomStripRight) {
    ScrollBy(view, x1 - x2, c);
    return 1;
  }
  const int h = SlotAtX(x1), g = SlotAtX(x2);
  // a point beside the bars names no bar to follow
  if (h < 0 || g < 0 || h == g) return 0;
  const int first = firstShown_ + h - g;
  if (first < 1 || first >= DrawEnd() - 2) return 0;
  for (CDrawTechKLine* figure : figures) {
    if (figure->GetIndicator()) figure->ScrollBy(nullptr, first, c == DragCode::BottomStrip ? c : -1);
    else figure->ScrollTo(nullptr, first);
  }
  redraw();
  return 1;
}

int CDrawTechKLine::Zoom(int delta, int, int, int code) {
  if (code != 9 && code != 10 && code != 18) return 0;
  // narrower bars need bars beyond the page on the side they uncover
  const bool right = (options_ & KLineOption::RightAligned) != 0;
  if (delta < 0 && !(right ? firstShown_ > 0 : firstShown_ + shownCount_ < dataCount_)) return 0;
  if (code == 10) {
    ZoomInAndOutData clear;
    clear.kind = 5;
    SendZoom(*this, clear);
    return 0;
  }
  if (pitch_ == 0 || delta == 0) return 0;
  zoomRecord.kind = 3;
  zoomRecord.a = static_cast<float>(delta);
  zoomRecord.b = static_cast<float>(DrawEnd());
  if (!zoomRecord.next) zoomRecord.next = new ZoomInAndOutData;
  zoomRecord.next->kind = 4;
  zoomRecord.next->a = pitch_;
  zoomRecord.next->b = static_cast<float>(DrawEnd());
  return SendZoom(*this, zoomRecord) ? 1 : 0;
}

int CDrawTechKLine::SelectRange(int x1, int x2, CQVView* view) {
  if (!view) view = GetView();
  if (dataCount_ <= 0) return 0;
  // the bars under the press and the release and those between, in either
  // direction; beside the bars the first or the last drawn one
  const int from = SlotAtX(x1), to = SlotAtX(x2);
  const int last = DrawEnd() - 1;
  int e = from >= 0 ? from + firstShown_ : (x1 < x2 ? firstShown_ : last);
  int f = to >= 0 ? to + firstShown_ : (x2 > x1 ? last : firstShown_);
  if (f < e) std::swap(e, f);
  e = std::max(e, 0);
  const int n = f - e + 1;
  if (n <= 1) {
    if (view) view->RedrawObject(this);
    return 0;
  }
  RecordRangeZoom(n, f);
  return n;
}

void CDrawTechKLine::RecordRangeZoom(int count, int last) {
  // the chained record keeps the way back: the pitch and cursor before
  if (!zoomRecord.next) zoomRecord.next = new ZoomInAndOutData;
  zoomRecord.next->kind = 2;
  zoomRecord.next->a = pitch_;
  zoomRecord.next->b = static_cast<float>(cursor_);
  zoomRecord.kind = 1;
  zoomRecord.a = static_cast<float>(count);
  zoomRecord.b = static_cast<float>(last);
}

int CDrawTechKLine::ZoomRange(int x1, int x2, int code, CQVView* view) {
  if (!view) view = GetView();
  auto redraw = [this, view] {
    if (view) view->RedrawObject(this);
    return 0;
  };
  if (pitch_ >= TableMax() || dataCount_ <= 0) return redraw();
  const int from = SlotAtX(x1), to = SlotAtX(x2);
  int e = from >= 0 ? from + firstShown_ - 1 : -1;
  int f = to >= 0 ? to + firstShown_ : DrawEnd() - 1;
  if (f < e) std::swap(e, f);
  const int n = f - e;
  if (n <= 1) return redraw();
  if (n <= 4) return 1;
  RecordRangeZoom(n, f);
  if (code == 0 || code == 12 || code == 13) SendZoom(*this, zoomRecord);
  return 1;
}

// ---- the pane

RECT CCutTechAnalysis::GetPeriodLabelRect() const {
  CDrawTechKLine* bottom = indicatorFigure_;
  CGraphics* plot = bottom ? bottom->GetPlot() : nullptr;
  if (mode_ == 1 || !plot || !bottom->IsVisible()) return RECT{};
  RECT area{};
  bottom->GetObjectRect(area);
  const RECT inner = bottom->PlotRect();
  if (inner.bottom >= area.bottom) return RECT{};
  // as the date axis draws it
  const bool left = (plot->m_dwStyle & PlotStyle::LeftTexts) && plot->m_nMarginLeft > 0;
  RECT corner = left ? RECT{area.left, inner.bottom + 1, inner.left, area.bottom}
                     : RECT{inner.right + 1, inner.bottom + 1, area.right, area.bottom};
  return corner.right - corner.left > 2 ? corner : RECT{};
}

FigureMenuRequest CCutTechAnalysis::PeriodMenu(POINT point) const {
  FigureMenuRequest request;
  request.menu = FigureMenu::Periods;
  request.point = point;
  // the commands come back to the figure's view: the main frame hands its
  // period commands to its frame's active page, which need not be the view
  // that shows this pane (the chart page's K-line view is not); the pane
  // takes the periods, the page its trend and tick commands
  request.toMainFrame = false;
  if (period_ >= 1 && period_ <= 10) request.checked.push_back(PeriodItems[period_]);
  // the 180-minute bars are the forex's (as in the program's other period menus)
  if ((MarketClass() & 0xF000) != ReciprocalMarketClass && period_ != 10) request.removed.push_back(Period180Item);
  return request;
}

int CCutTechAnalysis::OnRButtonDown(UINT flags, int x, int y, CQVView* view, int) {
  if (!view) view = ownView_;
  rightFigure_ = nullptr;
  rightPress_ = POINT{-1, -1};
  // the menu of the release acts on the figure pressed: the one whose title
  // is under the press, else the one whose line it selects, else the one
  // under it
  const POINT point{x, y};
  selectedFigure_ = nullptr;
  for (CDrawTechKLine* figure : figures_) {
    if (!figure->IsVisible() || figure->GetScaleFigure()) continue;
    const RECT plot = figure->PlotRect();
    if (!::PtInRect(&plot, point)) continue;
    rightFigure_ = figure;
    rightPress_ = point;
    // the line study under the press becomes the selected one (or none),
    // for the line-study menu of the release
    if (view && !view->mouseTool && (figure->activeLine || !figure->lineStudies.empty())) {
      figure->RedrawLineStudy(figure->activeLine, view);
      figure->activeLine = figure->HitTestLineStudies(point, view, flags);
      figure->RedrawLineStudy(figure->activeLine, view);
    }
    // else a drawn line under the press is selected
    if (view && !view->mouseTool && !figure->activeLine) SelectCurveAt(x, y, view);
    break;
  }
  if (CDrawTechKLine* titled = FigureOfTitleAt(point)) selectedFigure_ = titled;
  for (CDrawTechKLine* figure : figures_) {
    if (selectedFigure_) break;
    RECT rect{};
    figure->GetObjectRect(rect);
    if (figure->IsVisible() && !figure->GetScaleFigure() && ::PtInRect(&rect, point)) selectedFigure_ = figure;
  }
  return 0;
}

FigureMenuRequest CCutTechAnalysis::RangeMenu(POINT point, int bars) const {
  FigureMenuRequest request;
  request.menu = FigureMenu::Range;
  request.point = point;
  // a zoom into fewer than five bars is refused
  if (bars < 5) request.removed.push_back(FigureMenu::RangeZoomItem);
  return request;
}

FigureMenuRequest CCutTechAnalysis::LineStudyMenu(POINT point) const {
  FigureMenuRequest request;
  request.menu = FigureMenu::LineStudy;
  request.point = point;
  return request;
}

int CCutTechAnalysis::OnRButtonUp(UINT flags, int x, int y, CQVView* view, int) {
  if (!view) view = ownView_;
  // a right drag on a plot selects its range
  const CDrawTechKLine* pressed = rightFigure_;
  const POINT from = rightPress_;
  rightFigure_ = nullptr;
  rightPress_ = POINT{-1, -1};
  const bool rangeMenu = (flags & MK_SHIFT) != 0 && view && mode_ != 1;
  if (pressed && from.x != x)
    for (CDrawTechKLine* figure : figures_) {
      if (figure != pressed) continue;
      if (!rangeMenu) {
        if (figure->ZoomRange(from.x, x, 13, view)) return 1;
        break;
      }
      // with Shift the range is kept for the range menu
      const int bars = figure->SelectRange(from.x, x, view);
      if (!bars) break;
      activeFigure_ = figure;
      // the statistics and the copy read the price bars' range: the same bars
      CDrawTechKLine* prices = FindFigure(KLineFigureId::KLine);
      if (prices && prices != figure) prices->SelectRange(from.x, x, view);
      FigureMenuRequest request = RangeMenu(view->LPtoDPPoint(POINT{x, y}), bars);
      view->OnObjectCommand(FigureMenu::Range, &request);
      return 1;
    }
  if (!view || mode_ == 1) return 0;
  const POINT point{x, y};
  const POINT client = view->LPtoDPPoint(point);
  const RECT label = GetPeriodLabelRect();
  if (HasArea(label) && ::PtInRect(&label, point)) {
    FigureMenuRequest request = PeriodMenu(client);
    return view->OnObjectCommand(FigureMenu::Periods, &request) ? 1 : 0;
  }
  if (CDrawTechKLine* titled = FigureOfTitleAt(point)) {
    int menu = FigureMenu::Indicator;
    if (ItemOf(titled) > 0) menu = FigureMenu::Overlay;
    else if (titled->GetIndicator() && titled->GetIndicator()->IsKLine()) menu = FigureMenu::BarStyle;
    // the indicator menu's commands go to the titled figure
    if (!titled->GetScaleFigure() || menu != FigureMenu::Overlay) activeFigure_ = titled;
    selectedFigure_ = titled;
    POINT at = client;
    return view->OnObjectCommand(static_cast<UINT>(menu), &at) ? 1 : 0;
  }
  for (CDrawTechKLine* figure : figures_) {
    if (figure->GetScaleFigure() || figure->HitTestAxisArea(x, y) != 14) continue;
    axisPoint_ = point;
    const bool reciprocal = (MarketClass() & 0xF000) == ReciprocalMarketClass;
    FigureMenuRequest request = figure->ValueAxisMenu(client, reciprocal, inverse_);
    return view->OnObjectCommand(FigureMenu::ValueAxis, &request) ? 1 : 0;
  }
  // a selected line study: its menu, whose commands reach the studies
  // through the view's line-study commands
  for (CDrawTechKLine* figure : figures_)
    if (figure->IsVisible() && figure->activeLine) {
      view->RedrawObject(figure);
      FigureMenuRequest request = LineStudyMenu(client);
      return view->OnObjectCommand(FigureMenu::LineStudy, &request) ? 1 : 0;
    }
  return 0;
}

int CCutTechAnalysis::RemoveFigureById(int id, int mode) {
  // (the indicators here keep no selected curve: -2 finds no figure)
  CDrawTechKLine* figure = id >= 0 ? FindFigure(static_cast<uint32_t>(id)) : nullptr;
  if (!figure) return 0;
  if (figure == FindFigure(KLineFigureId::KLine) && !(mode & 2)) return 0;
  if (mode & 1) {
    CWnd* main = AfxGetMainWnd();
    const int answer =
        ::MessageBox(main ? main->GetSafeHwnd() : nullptr, "您真的确定删除？", "提示：", MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return 0;
  }
  RemoveFigure(figure);
  RecalcLayout(rect_, ownView_, false);
  return 2;
}

int CCutTechAnalysis::ShowSmartTip(int x, int y) {
  CDrawTechKLine* figure = FigureOfTitleAt(POINT{x, y});
  if (!figure || !figure->GetIndicator()) return 0;
  const std::string name = FigureName(figure);
  const CExpression* formula = figure->GetIndicatorExpression();
  if (!formula && !name.empty()) formula = GetPublicData()->GetExpression(name.c_str(), 1);
  if (!formula || formula->GetNotes().IsEmpty()) return 0;
  DataTipInfo tip;
  tip.title.Format("%s 智能提示", formula->GetName().GetString());
  tip.text.Format("%s", formula->GetNotes().GetString());
  if (tip.text == shownHint_) return 1;
  shownHint_ = tip.text;
  if (ownView_) ownView_->OnObjectCommand(SmartTipCommand, &tip);
  return 1;
}

// ---- the title band's buttons

std::vector<CDrawTechKLine::TitleButton> CDrawTechKLine::TitleButtons() const {
  std::vector<TitleButton> buttons;
  if (!IsVisible() || !indicator_ || indicator_->IsKLine() || scaleFigure_ || mode_ != KLineMode::KLine) return buttons;
  auto* pane = dynamic_cast<CCutTechAnalysis*>(const_cast<CDrawTechKLine*>(this)->GetParentCut());
  if (!pane || !pane->HoldsFigure(this) || pane->ItemOf(this) > 0) return buttons;
  const int top = std::max<int>(rect_.top + 1, plot_.top - TitleButtonBand);
  const int size = std::min<int>(plot_.top - top, TitleButtonBand) - 2;
  if (size < 6) return buttons;
  // from the plot's right end leftwards: close, then the indicator list
  int right = plot_.right - 2;
  for (int value : {CloseButton, IndicatorMenuButton}) {
    const RECT rect{right - size, top + 1, right, top + 1 + size};
    if (rect.left <= plot_.left) break;
    buttons.push_back(TitleButton{value, rect});
    right = rect.left - 2;
  }
  return buttons;
}

int CDrawTechKLine::HitTestTitleButtons(int x, int y) const {
  for (const TitleButton& button : TitleButtons())
    if (::PtInRect(&button.rect, POINT{x, y})) return button.value;
  return -1;
}

int CDrawTechKLine::PressTitleButton(int x, int y, uint8_t* code) {
  if (!indicator_) return 0;
  const int value = HitTestTitleButtons(x, y);
  if (value < 0) return 0;
  const uint8_t before = code ? *code : 0;
  if (code) *code = 19;
  switch (value) {
    case CloseButton: {
      auto* pane = dynamic_cast<CCutTechAnalysis*>(GetParentCut());
      // the figure is gone afterwards
      return pane ? pane->CloseFigure(this) : 0;
    }
    case IdleButton:
      if (code) *code = before;
      return 1;
    default: {
      CQVView* view = GetView();
      int32_t argument = value;
      if (view) view->OnObjectCommand(TitleButtonCommand, &argument);
      return 1;
    }
  }
}

void CDrawTechKLine::DrawTitleButtons(CDC* dc) {
  if (!dc) return;
  // frames and fills only: no line of the button reaches the plot's lines
  CBrush frame(RGB(128, 128, 128)), mark(RGB(192, 192, 192));
  for (const TitleButton& button : TitleButtons()) {
    const RECT& r = button.rect;
    dc->FrameRect(&r, &frame);
    const int size = r.right - r.left;
    if (button.value == CloseButton) {
      // a cross, pixel by pixel
      for (int i = 2; i < size - 2; ++i) {
        const RECT down{r.left + i, r.top + i, r.left + i + 1, r.top + i + 1};
        const RECT up{r.right - 1 - i, r.top + i, r.right - i, r.top + i + 1};
        dc->FillRect(&down, &mark);
        dc->FillRect(&up, &mark);
      }
    } else {
      // a small triangle pointing down
      for (int row = 0; 3 + 2 * row < size - 3; ++row) {
        const RECT line{r.left + 3 + row, r.top + 3 + row, r.right - 3 - row, r.top + 4 + row};
        dc->FillRect(&line, &mark);
      }
    }
  }
}

// ---- the selected curve

int CDrawTechKLine::SelectCurveAt(int x, int y, CQVView* view) {
  auto* object = dynamic_cast<CTechAnalysisObj*>(indicator_);
  if (!object || firstShown_ < 0 || dataCount_ <= 0) return -1;
  const int count = std::min(dataCount_ - firstShown_, shownCount_);
  int line = -1;
  const int hit = count > 0 ? object->HitTest(*this, x, y, firstShown_, count, 0, &line) : -1;
  const int before = object->selectedLine;
  // a bar of the price bars selects no line
  object->selectedLine = hit >= 0 ? line : -1;
  if (view && before != object->selectedLine) view->RedrawObject(this);
  return hit;
}

int CDrawTechKLine::SelectedCurve() const {
  auto* object = dynamic_cast<CTechAnalysisObj*>(indicator_);
  return object ? object->selectedLine : -1;
}

void CDrawTechKLine::ClearSelectedCurve() {
  if (auto* object = dynamic_cast<CTechAnalysisObj*>(indicator_)) object->selectedLine = -1;
}

// ---- the pane

int CCutTechAnalysis::CloseFigure(CDrawTechKLine* figure) {
  // the price figure stays
  if (!HoldsFigure(figure) || figure == FindFigure(KLineFigureId::KLine) || ItemOf(figure) > 0) return 0;
  RemoveFigure(figure);
  RecalcLayout(rect_, ownView_, false);
  if (ownView_) ownView_->RedrawObject(this);
  return 1;
}
