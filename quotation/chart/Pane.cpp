/*
 * Runs a pane of a chart view, which owns its figures, splitter bars, two tips and an info box.
 * Figures and bars sit both in their own list and in the common child list, through which mouse
 * events find the child under the point. Attaching passes the objects to the view, but the pane
 * still deletes them. Zooming and changing the info box empty the view first and then attach
 * again. A dragged bar finds its neighbours in the pane by id, moves their facing edges and has
 * each laid out again.
 */
#include "quotation/chart/Pane.h"

#include <algorithm>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/foundation/stocks/BourseInfo.h"

namespace {
// The static inside the function is built on first use, so a factory can be set even from another
// file's static initialiser.
std::function<CQVDrawObj*(const RECT&)>& TipFactory() {
  static std::function<CQVDrawObj*(const RECT&)> factory;
  return factory;
}

InfoBoxMaker*& BoxMaker() {
  static InfoBoxMaker* maker = nullptr;
  return maker;
}

constexpr uint64_t RightEdgeBoxOption = 0x100000;
constexpr int BoxWidth = 267, BoxHeight = 136, PlacedWidth = 50, PlacedDrop = 14;

// Without a factory the tip is a plain drawing object with an empty rectangle.
CQVDrawObj* MakeTip() {
  RECT empty{};
  return TipFactory() ? TipFactory()(empty) : new CQVDrawObj(empty);
}

RECT NormalisedPaneRect(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

bool HasId(const std::vector<uint32_t>& ids, uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Replaces the rectangle by its screen position, with the corners ordered first. A view without a
// window yields device coordinates only, and a null view leaves the rectangle as it was.
bool ToScreen(CQVView* view, RECT& rect) {
  if (!view) return false;
  RECT device = NormalisedPaneRect(rect);
  POINT a = view->LPtoDPPoint(POINT{device.left, device.top});
  POINT b = view->LPtoDPPoint(POINT{device.right, device.bottom});
  if (view->GetSafeHwnd()) {
    ClientToScreen(view->GetSafeHwnd(), &a);
    ClientToScreen(view->GetSafeHwnd(), &b);
  }
  rect = RECT{a.x, a.y, b.x, b.y};
  return true;
}

constexpr UINT XBarCursor = 28549, YBarCursor = 28551;
}  // namespace

void SetTipFactory(std::function<CQVDrawObj*(const RECT&)> factory) { TipFactory() = std::move(factory); }
namespace {
ZoomBoxMaker*& ZoomMaker() {
  static ZoomBoxMaker* maker = nullptr;
  return maker;
}
}  // namespace

// The maker is only remembered, not deleted here, so it must outlive its use.
void SetZoomBoxMaker(ZoomBoxMaker* maker) { ZoomMaker() = maker; }
ZoomBoxMaker* GetZoomBoxMaker() { return ZoomMaker(); }

void SetInfoBoxMaker(InfoBoxMaker* maker) { BoxMaker() = maker; }

// The qualified call runs this class's release; a derived class's part is already gone by now.
CCutBase::~CCutBase() { CCutBase::ReleaseStock(); }

// The pane takes ownership: the bar must come from new and be added once, since ReleaseStock
// deletes each entry.
void CCutBase::AddBar(CQVDrawObj* bar) {
  if (!bar) return;
  bars_.push_back(bar);
  AddChild(bar);
  bar->SetParentCut(this);
}

void CCutBase::AddFigure(CQVDrawObj* figure) {
  if (!figure) return;
  figures_.push_back(figure);
  AddChild(figure);
  figure->SetParentCut(this);
}

// Drops the stock and everything the pane owns, so pointers to its figures, bars, tips or info box
// are dead afterwards.
void CCutBase::ReleaseStock() {
  CQVDrawObj::ReleaseStock();
  for (CQVDrawObj*& bar : bars_) {
    bar->ReleaseStock();
    delete bar;
    bar = nullptr;
  }
  for (CQVDrawObj*& figure : figures_) {
    figure->ReleaseStock();
    delete figure;
    figure = nullptr;
  }
  bars_.clear();
  figures_.clear();
  // These entries are the pointers just deleted, and the zoomed child was one of them, so both
  // must go too.
  children_.clear();
  zoomed_ = nullptr;
  for (CQVDrawObj** tip : {&firstTip_, &secondTip_}) {
    if (!*tip) continue;
    // A tip leaves the view before it is deleted, or the view would keep a dangling pointer. The
    // info box below follows the same order.
    if (ownView_) ownView_->RemoveObject(*tip);
    delete *tip;
    *tip = nullptr;
  }
  if (infoBox_) {
    if (ownView_) ownView_->RemoveObject(infoBox_);
    delete infoBox_;
    infoBox_ = nullptr;
  }
}

// The stock is stored as a presence byte followed by its record if there is one. Loading must read
// in the same order.
void CCutBase::Serialize(CArchive& archive) {
  CQVDrawObj::Serialize(archive);
  if (archive.IsStoring()) {
    StockUserInfo* stock = GetStock();
    archive << static_cast<BYTE>(stock ? 1 : 0);
    if (stock) stock->Serialize(archive);
    return;
  }
  BYTE present = 0;
  archive >> present;
  // The base version is named on purpose: the pane's own ReleaseStock would also delete the
  // figures and bars.
  CQVDrawObj::ReleaseStock();
  if (!present) return;
  StockUserInfo loaded;
  loaded.Serialize(archive);
  SetStock(&loaded);
}

void CCutBase::OnDragged() {
  for (CQVDrawObj* bar : bars_)
    if (bar && bar->TestState(ObjectState::Active)) bar->OnDragged();
}

void CCutBase::UpdateCursor(CQVView* view, int value, int flag) {
  CQVView* target = view ? view : ownView_;
  if (!target) return;
  for (CQVDrawObj* figure : figures_)
    if (figure) figure->UpdateCursor(target, value, flag);
  // The redraw area is set to the whole pane before the view is asked to redraw it.
  redrawRect_ = rect_;
  target->RedrawObject(this);
}

// Gives the first visible child under the point in the order of adding, so an earlier child wins
// where two overlap. A states value of 0 accepts a child in whatever state.
CQVBase* CCutBase::ChildAt(int x, int y, int16_t states) const {
  for (CQVBase* child : children_) {
    if (!child || !child->IsVisible()) continue;
    if (states && !child->TestState(states)) continue;
    RECT rect{};
    child->GetRect(rect);
    // PtInRect counts the left and top edges as inside and the right and bottom ones as outside,
    // so touching children do not both claim a pixel.
    if (PtInRect(&rect, POINT{x, y})) return child;
  }
  return nullptr;
}

// Both the id and the class must match; a figure with the right id but another type is passed
// over.
CQVMinuteFigure* CCutBase::GetLineStudyFigure() const {
  for (CQVDrawObj* figure : figures_)
    if (figure && figure->GetObjectID() == MainPriceFigureId)
      if (auto* minute = dynamic_cast<CQVMinuteFigure*>(figure)) return minute;
  return nullptr;
}

// Only addresses are compared, so a pointer whose object may already be deleted can be asked
// about.
bool CCutBase::HoldsFigure(const void* figure) const {
  return figure && std::find(figures_.begin(), figures_.end(), figure) != figures_.end();
}

int CCutBase::OnLButtonDown(UINT flags, int x, int y, CQVView* view) {
  CQVBase* child = ChildAt(x, y, ObjectState::Active | ObjectState::TakesButtonDown);
  return child ? child->OnLButtonDown(flags, x, y, view) : 0;
}

int CCutBase::OnLButtonDblClk(UINT flags, int x, int y, CQVView* view) {
  // Double clicks and right clicks go to a visible child in whatever state, while presses and the
  // cursor need a matching state.
  CQVBase* child = ChildAt(x, y, 0);
  return child ? child->OnLButtonDblClk(flags, x, y, view) : 0;
}

int CCutBase::OnSetCursor(UINT flags, int x, int y) {
  CQVBase* child = ChildAt(x, y, ObjectState::Active | ObjectState::TakesCursor);
  return child ? child->OnSetCursor(flags, x, y) : 0;
}

int CCutBase::RouteRButtonUp(UINT flags, int x, int y) {
  CQVBase* child = ChildAt(x, y, 0);
  return child ? child->OnRButtonUp(flags, x, y, nullptr, 0) : 0;
}

// May run again after the view was emptied: existing tips are kept and only added once more.
void CCutBase::CreateTips(CQVView* view) {
  if (!firstTip_) firstTip_ = MakeTip();
  if (!secondTip_) secondTip_ = MakeTip();
  firstTip_->AddStyle(TipStyle::First);
  secondTip_->AddStyle(TipStyle::Second);
  for (CQVDrawObj* tip : {firstTip_, secondTip_}) {
    tip->SetParentCut(this);  // the pane's to free, not the view's
    tip->RemoveStyle(ObjectStyle::HiddenByPane);
    tip->SetView(view);
    view->AddObject(tip);
  }
}

int CCutBase::AttachToView(CQVView* view, int addSelf) {
  if (!view) return 0;
  SetView(view);
  // Bars learn their view but are not added to its objects, unlike the figures. Callers here empty
  // the view before attaching again, so the figures are not added on top of an earlier set.
  for (CQVDrawObj* bar : bars_) bar->SetView(view);
  for (CQVDrawObj* figure : figures_) {
    figure->SetView(view);
    view->AddObject(figure);
  }
  if (addSelf) view->AddObject(this);
  if (tipsWanted) CreateTips(view);
  if (infoBoxKind) CreateInfoBox(view);
  return 1;
}

// A box that exists is only attached again; a new one needs a kind and a maker.
void CCutBase::CreateInfoBox(CQVView* view) {
  if (!view) return;
  if (!infoBox_ && infoBoxKind && BoxMaker()) {
    // the page views keep the chart rectangle whose left and right values
    // give the new box's corner
    const RECT chart = view->GetChartRect();
    // With a chart left of 10 and right of 40 the box becomes 10, 40, 277, 176.
    infoBox_ = BoxMaker()->MakeInfoBox(RECT{chart.left, chart.right, chart.left + BoxWidth, chart.right + BoxHeight},
                                       view, infoBoxKind);
  }
  // The maker may have produced nothing, or there may be no maker.
  if (!infoBox_) return;
  infoBox_->SetParentCut(this);
  infoBox_->SetView(view);
  view->AddObject(infoBox_);
}

void CCutBase::PlaceInfoBox(int show, int left, int top, int right, int bottom) {
  if (!infoBox_) return;
  const RECT rect{left, top, right, bottom};
  // An empty rectangle changes only the visibility, which is how ShowInfoBox shows the box where
  // it stands.
  if (!IsRectEmpty(&rect)) {
    RECT box{};
    infoBox_->GetRect(box);
    const int height = box.bottom - box.top;
    RECT placed;
    // The right edge is used only if both the chart option and the box's kind ask for it. With
    // right 800, top 20 and height 136 the box is 750, 20, 799, 156.
    if ((GetPublicData()->chartFlags & RightEdgeBoxOption) && (infoBoxKind & InfoBoxRightEdge)) {
      placed = RECT{right - PlacedWidth, top, right - 1, top + height};
    } else {
      const int chartLeft = ownView_ ? ownView_->GetChartRect().left : 0;
      // Otherwise the box stands at the chart's left, 14 below the given top. Chart left 10, top
      // 20 and height 136 give 10, 34, 60, 170.
      placed = RECT{chartLeft, top + PlacedDrop, chartLeft + PlacedWidth, top + PlacedDrop + height};
    }
    infoBox_->SetRect(placed, ownView_);
  }
  infoBox_->Show(static_cast<uint8_t>(show), nullptr);
}

void CCutBase::ShowInfoBox(void* source, int, uint32_t kind, void* data, int) {
  // The box is made anew when there is none, or when data arrives for another non-zero kind. Kind
  // 0 keeps the present box.
  if ((data && kind != infoBoxKind && kind != 0) || !infoBox_) {
    if (infoBox_) {
      if (ownView_) ownView_->RemoveObject(infoBox_);
      delete infoBox_;
      infoBox_ = nullptr;
    }
    infoBoxKind = kind;
    if (ownView_) {
      CQVView* view = ownView_;
      // The view is emptied because AttachToView adds the figures, the pane and the tips again
      // along with the new box.
      view->RemoveAllObjects();
      AttachToView(view, 1);
      LayoutPane(rect_, nullptr, view, 0);
    }
  }
  if (!infoBox_) return;
  if (data) {
    // With data the box is shown and then filled; a call without data only redraws it.
    PlaceInfoBox(1, 0, 0, 0, 0);
    if (BoxMaker()) BoxMaker()->FillInfoBox(infoBox_, source, data);
  } else if (ownView_) {
    ownView_->RedrawObject(infoBox_);
  }
}

int CCutBase::TakeNotify() {
  // A stored 2 is reported as 0. The value is taken before the reset below, so each notice is
  // handed out once.
  int value = notifyValue_ == 2 ? 0 : notifyValue_;
  if (ownView_) DrawMark(-1, -1, ownView_);
  notifyValue_ = 0;
  return value;
}

void CCutBase::OnAnswerData(const void* answer, CQVView* view) {
  for (CQVDrawObj* figure : figures_)
    if (figure) figure->OnAnswerData(answer, view);
}

void CCutBase::OnNotifyData(const void* notification, CQVView* view) {
  for (CQVDrawObj* figure : figures_)
    if (figure) figure->OnNotifyData(notification, view);
}

// Handles only the zoomed state, where one child gets the whole rectangle. 0 tells the caller that
// nothing was laid out.
int CCutBase::LayoutPane(const RECT& rect, RECT* out, CQVView* view, int flag) {
  if (!zoomed_) return 0;
  zoomed_->Relayout(rect);
  return 1;
}

// Hides the children other than the given one; null shows them all again.
void CCutBase::HideOthers(CQVBase* child) {
  for (CQVBase* entry : children_) {
    if (!entry) continue;
    if (child && entry != child) entry->AddStyle(ObjectStyle::HiddenByPane);
    else entry->RemoveStyle(ObjectStyle::HiddenByPane);
  }
}

// While zoomed, a call with another child also ends the zoom instead of moving it.
void CCutBase::ToggleZoom(CQVDrawObj* child) {
  if (!child || !ownView_) return;
  CQVView* view = ownView_;
  if (zoomed_) {
    // Cleared before the relayout at the end, or LayoutPane would still give that child the whole
    // pane.
    zoomed_ = nullptr;
    view->RemoveAllObjects();
    AttachToView(view, 1);
    HideOthers(nullptr);
  } else {
    zoomed_ = child;
    HideOthers(child);
    view->RemoveAllObjects();
    AttachZoomedChild(child);
  }
  view->Relayout(0, 0, 0, 0, -1);
}

// Adds only the zoomed child and the pane itself to the emptied view, then the tips and box if
// wanted. The other figures stay off it until the zoom ends.
int CCutBase::AttachZoomedChild(CQVDrawObj* child) {
  if (!child || !ownView_) return 0;
  child->SetView(ownView_);
  ownView_->AddObject(child);
  RemoveStyle(ObjectStyle::HiddenByPane);
  ownView_->AddObject(this);
  if (tipsWanted) CreateTips(ownView_);
  if (infoBoxKind) CreateInfoBox(ownView_);
  return 1;
}

void CCutBase::DetachFromView(bool skip, bool removeSelf) {
  if (!ownView_ || skip) return;
  for (CQVDrawObj* figure : figures_) ownView_->RemoveObject(figure);
  if (removeSelf) ownView_->RemoveObject(this);
  UpdateCursor(ownView_, 0, 0);
}

// Looks at figures only, so a bar under the point is not found.
CQVDrawObj* CCutBase::FindFigureAt(POINT point) const {
  for (CQVDrawObj* figure : figures_) {
    if (!figure || !figure->IsVisible()) continue;
    RECT rect{};
    figure->GetRect(rect);
    if (PtInRect(&rect, point)) return figure;
  }
  return nullptr;
}

// ---- splitters

CDrawSplitter::CDrawSplitter(const RECT& rect, CQVView* view, CCutBase* pane, uint8_t objectType) : CQVDrawObj(rect) {
  SetView(view);
  SetParentCut(pane);
  SetObjectType(objectType);
}

void CDrawSplitter::ClearLinks() {
  before_.clear();
  after_.clear();
  rect_ = RECT{};
}

bool CDrawSplitter::IsLinked(uint32_t id, bool before) const { return HasId(before ? before_ : after_, id); }

// The limit is worked out in logical units and then turned into screen ones. 0 means the bar has
// no room to move.
int CDrawSplitter::GetDragLimitRect(RECT& out, int x, int y) {
  if (!GetLogicalLimit(out)) return 0;
  ToScreen(ownView_, out);
  return 1;
}

void CDrawSplitter::EraseBackground(CDC* dc) {
  if (!dc) return;
  CQVBaseDC wrapper(dc);
  CBrush white(RGB(255, 255, 255));
  wrapper.FillRect(&rect_, &white);
}

// The member pointers name the edge to move, so one loop serves both directions: right and left
// for an X bar, bottom and top for a Y bar.
void CDrawSplitter::MoveNeighbours(LONG RECT::*beforeEdge, LONG beforeValue, LONG RECT::*afterEdge, LONG afterValue) {
  CCutBase* pane = GetParentCut();
  if (!pane) return;
  for (bool before : {true, false})
    for (uint32_t id : before ? before_ : after_)
      if (CQVBase* neighbour = pane->FindChild(id)) {
        RECT rect{};
        // Ordering the corners first makes sure that the named edge really is the one facing the
        // bar.
        rect = NormalisedPaneRect(neighbour->GetRect(rect));
        rect.*(before ? beforeEdge : afterEdge) = before ? beforeValue : afterValue;
        neighbour->Relayout(rect);
      }
}

CDrawXSplitter::CDrawXSplitter(const RECT& rect, CQVView* view, CCutBase* pane)
    : CDrawSplitter(rect, view, pane, ObjectType::Horizontal) {}

int CDrawXSplitter::AddLeftLink(uint32_t id) {
  before_.push_back(id);
  return 1;
}

int CDrawXSplitter::AddRightLink(uint32_t id) {
  after_.push_back(id);
  return 1;
}

// Starts from the bar and widens it towards the neighbours, leaving each deciding one
// SplitterMinimum wide. If a left neighbour starts at 100, the limit is 100 + SplitterMinimum.
// With several, the one reaching farthest out decides.
bool CDrawXSplitter::GetLogicalLimit(RECT& out) const {
  out = rect_;
  CCutBase* pane = GetParentCut();
  for (uint32_t id : before_) {
    CQVBase* neighbour = pane ? pane->FindChild(id) : nullptr;
    RECT rect{};
    if (neighbour && neighbour->GetRect(rect).left + SplitterMinimum < out.left) out.left = rect.left + SplitterMinimum;
  }
  for (uint32_t id : after_) {
    CQVBase* neighbour = pane ? pane->FindChild(id) : nullptr;
    RECT rect{};
    if (neighbour && neighbour->GetRect(rect).right - SplitterMinimum > out.right)
      out.right = rect.right - SplitterMinimum;
  }
  return out.left < out.right;
}

void CDrawXSplitter::OnDragged() {
  RECT bar = NormalisedPaneRect(rect_);
  // The neighbours stop one unit short of the bar: for a bar from 300 to 304 the left ones end at
  // 299 and the right ones begin at 305.
  MoveNeighbours(&RECT::right, bar.left - 1, &RECT::left, bar.right + 1);
}

int CDrawXSplitter::OnSetCursor(UINT flags, int x, int y) {
  if (!IsVisible() || flags != 0) return 0;
  // The cursor is loaded once and kept; if the resource is missing, the system's sizing arrow is
  // used.
  static HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(XBarCursor));
  SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_SIZEWE));
  OnCursorSet();
  return 1;
}

CDrawYSplitter::CDrawYSplitter(const RECT& rect, CQVView* view, CCutBase* pane)
    : CDrawSplitter(rect, view, pane, ObjectType::Vertical) {}

int CDrawYSplitter::AddTopLink(uint32_t id) {
  before_.push_back(id);
  return 1;
}

int CDrawYSplitter::AddBottomLink(uint32_t id) {
  after_.push_back(id);
  return 1;
}

// Returns the first linked id, or -1 when that side has none.
int CDrawYSplitter::GetFirstLink(bool top) const {
  const std::vector<uint32_t>& ids = top ? before_ : after_;
  return ids.empty() ? -1 : static_cast<int>(ids.front());
}

bool CDrawYSplitter::GetLogicalLimit(RECT& out) const {
  out = rect_;
  CCutBase* pane = GetParentCut();
  for (uint32_t id : before_) {
    CQVBase* neighbour = pane ? pane->FindChild(id) : nullptr;
    RECT rect{};
    if (neighbour && neighbour->GetRect(rect).top + SplitterMinimum < out.top) out.top = rect.top + SplitterMinimum;
  }
  for (uint32_t id : after_) {
    CQVBase* neighbour = pane ? pane->FindChild(id) : nullptr;
    if (!neighbour) continue;
    RECT rect{};
    if (neighbour->GetRect(rect).bottom - SplitterMinimum > out.bottom) out.bottom = rect.bottom - SplitterMinimum;
    break;  // only the first neighbour below that is found
  }
  return out.top < out.bottom;
}

void CDrawYSplitter::OnDragged() {
  RECT bar = NormalisedPaneRect(rect_);
  // Only the bar's top counts here: with a top of 200 the upper neighbours end at 200 and the
  // lower ones begin at 201, whatever the bar's height.
  MoveNeighbours(&RECT::bottom, bar.top, &RECT::top, bar.top + 1);
}

int CDrawYSplitter::OnSetCursor(UINT flags, int x, int y) {
  if (!IsVisible() || flags != 0) return 0;
  static HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(YBarCursor));
  SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_SIZENS));
  OnCursorSet();
  return 1;
}

// Redraws the minute figures that report a change and resets their marks, so a second call with no
// new change draws nothing.
void CCutBase::RefreshFigures() {
  for (CQVDrawObj* object : figures_) {
    CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(object);
    if (!figure) continue;
    int lines = 0;
    uint32_t* techState = figure->GetTechState(&lines);
    CGraphics* plot = figure->GetPlot();
    const bool stale = figure->IsStyle(ObjectStyle::StaleFigure) != 0;
    // A change shows in one of three places: the top three bits of the tech state, a plot state
    // other than -1, or the stale style.
    const bool changed = (techState && (*techState & 0xE0000000u)) || (plot && plot->m_nLinearState != -1) || stale;
    if (!changed) continue;
    if (plot) plot->m_nLinearState = -1;
    // The low 29 bits survive, so 0xA0000003 becomes 3. Resetting before the redraw keeps a mark
    // that the drawing itself sets for the next pass.
    if (techState) *techState &= 0x1FFFFFFFu;
    CQVView* view = figure->GetView();
    // A stale figure has the whole view redrawn; otherwise the figure alone is enough.
    if (stale) {
      if (view) view->RedrawObject(nullptr);
    } else {
      figure->Redraw(nullptr);
    }
    figure->RemoveStyle(ObjectStyle::StaleFigure);
  }
}

void CCutBase::SetFigureAxisFlags(uint32_t set, uint32_t clear) {
  for (CQVDrawObj* object : figures_) {
    CQVMinuteFigure* figure = dynamic_cast<CQVMinuteFigure*>(object);
    CGraphics* plot = figure ? figure->GetPlot() : nullptr;
    if (!plot) continue;
    // Setting comes before clearing, so a bit given in both masks ends up cleared.
    plot->m_dwStyle |= set;
    plot->m_dwStyle &= ~clear;
  }
}

// Fills both texts and returns the same one. They are emptied first, so a negative index, a
// missing stock or market, or a failed conversion leaves no old time behind.
CString CCutBase::GetTimeText(CString& out, int index, CString& second, int kind) {
  second.Empty();
  out.Empty();
  StockUserInfo* stock = GetStock();
  if (index < 0 || !stock || !GetBourseInfoOfType(stock->codeInfo.type)) return CString();
  CTime time;
  if (!MinuteIndexToTime(time, stock->codeInfo.type, index, kind == 4 ? 1 : 0)) return CString();
  // The kind picks the layout. For 5 March 14:07, kinds 3 and 4 give 14:07, kind 1 gives
  // 03/05-14:07 and the others give 03051407.
  if (kind == 3 || kind == 4) second.Format("%02d:%02d", time.GetHour(), time.GetMinute());
  else if (kind == 1)
    second.Format("%02d/%02d-%02d:%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  else second.Format("%02d%02d%02d%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  out = second;
  return second;
}
