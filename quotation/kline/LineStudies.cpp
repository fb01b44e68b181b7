// The line studies' pixel geometry, their base CDrawLine and the factory
// of the study types.
#include "quotation/kline/LineStudies.h"

#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "quotation/chart/BaseDC.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/datalink/StorePaths.h"

namespace {

// The slope that stands for an upright line. The constructor from a slope compares with it
// exactly, so Perpendicular has to pass this very value.
constexpr double Vertical = DBL_MAX;
// In device units on each side of a handle's centre; HitTestHandle converts the box back to
// logical units.
constexpr int HandleReach = 3;
constexpr int StudyTextFont = 2014;  // "图元内文本"

// Studies keep their box in drawing order, so left may exceed right. Win32 calls such as
// IntersectRect take such a box for empty.
RECT Normalised(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

// The right and bottom edges are outside. Callers that want points on the plot's last column or
// row widen the rectangle by 1 first.
bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// ---- CMathLine

CMathLine::CMathLine(POINT first, POINT second) : x0(first.x), y0(first.y) {
  // Two points with the same x, equal points included, make an upright line, which avoids a
  // division by zero.
  if (first.x == second.x) {
    vertical = 1;
    slope = Vertical;
  } else {
    slope = static_cast<double>(second.y - first.y) / (second.x - first.x);
  }
}

CMathLine::CMathLine(POINT base, double value) : x0(base.x), y0(base.y), slope(value) {
  vertical = value == Vertical ? 1 : 0;
}

// Answers false and leaves y untouched for an upright line, which has no single y for an x.
bool CMathLine::YAt(int x, int& y) const {
  if (vertical) return false;
  y = studytools::Trunc(y0 + (static_cast<double>(x) - x0) * slope);
  return true;
}

// Answers false for a level line, which either never meets that y or lies on it everywhere. An
// upright line gives its own x for any y.
bool CMathLine::XAt(int y, int& x) const {
  if (vertical) {
    x = x0;
    return true;
  }
  if (slope == 0) return false;
  x = studytools::Trunc(x0 + (static_cast<double>(y) - y0) / slope);
  return true;
}

// Lines of equal slope answer false, even when they coincide, and `at` is left as it was. The
// point found is cut to whole pixels.
bool CMathLine::Intersect(const CMathLine& other, POINT& at) const {
  if (vertical && other.vertical) return false;
  if (vertical || other.vertical) {
    const CMathLine& upright = vertical ? *this : other;
    const CMathLine& slanted = vertical ? other : *this;
    int y = 0;
    // The result needs no test: only one of the two is upright here, and YAt fails for upright
    // lines only.
    slanted.YAt(upright.x0, y);
    at = POINT{upright.x0, y};
    return true;
  }
  if (slope == other.slope) return false;
  // Solves slope * (x - x0) + y0 for both lines. With y = x and a line of slope -1 through (4, 0),
  // x = (0 + 4 + 0 - 0) / 2 = 2.
  const double x = (slope * x0 - other.slope * other.x0 + other.y0 - y0) / (slope - other.slope);
  at = POINT{studytools::Trunc(x), studytools::Trunc(slope * (x - x0) + y0)};
  return true;
}

// Answers how many border points were found, 0 when the line misses the rectangle, in which case
// first and second are untouched. The line is endless here; cutting it to a segment is
// ClipSegment's work. The points come in the order of the borders tested, not in the line's own
// direction.
int CMathLine::ClipToRect(const RECT& rect, POINT& first, POINT& second) const {
  if (!vertical && slope == 0) {
    if (y0 < rect.top || y0 > rect.bottom) return 0;
    first = POINT{rect.left, y0};
    second = POINT{rect.right, y0};
    return 2;
  }
  if (vertical) {
    if (x0 < rect.left || x0 > rect.right) return 0;
    first = POINT{x0, rect.top};
    second = POINT{x0, rect.bottom};
    return 2;
  }
  POINT found[2];
  int count = 0;
  auto take = [&](POINT point) {
    // There is room for two points only, so later finds are dropped.
    if (count < 2) found[count++] = point;
  };
  int v = 0;
  if (YAt(rect.left, v) && v >= rect.top && v <= rect.bottom) take(POINT{rect.left, v});
  if (XAt(rect.top, v) && v >= rect.left && v <= rect.right) take(POINT{v, rect.top});
  if (YAt(rect.right, v) && v >= rect.top && v <= rect.bottom) take(POINT{rect.right, v});
  if (XAt(rect.bottom, v) && v > rect.left && v <= rect.right) take(POINT{v, rect.bottom});
  if (count == 0) return 0;
  first = found[0];
  // With a single find both outputs name the same point, so the caller never reads an unset one.
  second = count > 1 ? found[1] : found[0];
  return count;
}

// The sign tells the side: negative above a level line, left of an upright one, and left of the
// foot of the perpendicular for a slanted one. The foot is in whole pixels, so the distance is
// approximate. For y = x and the point (4, 0) the foot is (2, 2) and the answer about 2.83.
double CMathLine::SignedDistance(POINT point) const {
  if (!vertical && slope == 0) return point.y - y0;
  if (vertical) return point.x - x0;
  POINT foot{};
  Intersect(Perpendicular(&point), foot);
  const double dx = foot.x - point.x, dy = foot.y - point.y;
  const double d = sqrt(dx * dx + dy * dy);
  return point.x < foot.x ? -d : d;
}

// Measures to the endless line, so a hit on a segment needs the range test of
// CMathBreakLine::HitTest as well.
bool CMathLine::IsNear(POINT point) const { return fabs(SignedDistance(point)) < 3; }

// Runs through the given point, or through the line's base when it is null. The level and upright
// cases come first because -1 / slope has no meaning for them.
CMathLine CMathLine::Perpendicular(const POINT* point) const {
  const POINT base = point ? *point : Base();
  if (vertical) return CMathLine(base, 0.0);
  if (slope == 0) return CMathLine(base, Vertical);
  return CMathLine(base, -1.0 / slope);
}

// Starts from the given point only if it lies near the line, else from the base.
POINT CMathLine::PointAtDistance(double distance, const POINT* point) const {
  const POINT start = point && IsNear(*point) ? *point : Base();
  if (vertical) return POINT{start.x, studytools::Trunc(start.y + distance)};
  // The step in x: dividing by slope * slope + 1 turns the length along the line into its
  // horizontal part. Distance 5 at slope 0.75 gives sqrt(25 / 1.5625) = 4, so 4 across and 3 down.
  // The root loses the sign, which the next line restores.
  double e = sqrt(distance * distance / (slope * slope + 1));
  if (distance < 0) e = -e;
  return POINT{studytools::Trunc(start.x + (e + 0.5)), studytools::Trunc(start.y + (e * slope + 0.5))};
}

CMathBreakLine::CMathBreakLine(POINT first, POINT second)
    : CMathLine(first, second), x1(first.x), y1(first.y), x2(second.x), y2(second.y) {}

// One range is enough, because a level segment has no height: a click 2 pixels above it fails inY,
// yet passes inX and is near.
bool CMathBreakLine::HitTest(POINT point) const {
  const bool inX = point.x >= std::min(x1, x2) && point.x <= std::max(x1, x2);
  const bool inY = point.y >= std::min(y1, y2) && point.y <= std::max(y1, y2);
  if (!inX && !inY) return false;
  return IsNear(point);
}

// ---- CDrawLine

CDrawLine::CDrawLine(int type, const RECT& box, CQVMinuteFigure* figure) : CLineStudy(type, box, figure) {
  rect_ = box;
  anchors = LineAnchors{};
  if (figure) TakeRect(box);
}

// The anchors are the study's lasting place in data terms, and rect_ is their pixel image for the
// present scale. Whoever sets rect_ by hand has to update the anchors too, or the next RefreshRect
// undoes the change. Without an owner nothing can be converted and the anchors stay.
void CDrawLine::TakeRect(const RECT& rect) {
  if (!owner) return;
  POINT range{};
  anchors = owner->RectToAnchors(rect, &range);
  range_[0] = range.x;
  range_[1] = range.y;
}

void CDrawLine::RefreshRect() {
  if (owner) rect_ = owner->AnchorsToRect(anchors);
}

// Without an owner the answer is (-1, -1).
POINT CDrawLine::DataToPixel(const LineAnchor& anchor) const {
  return owner ? owner->ValueToPoint(anchor.index, anchor.value) : POINT{-1, -1};
}

LineAnchor CDrawLine::PixelToData(POINT point) const {
  if (!owner) return LineAnchor{};
  DoublePoint value = owner->PointToValue(point.x, point.y);
  return LineAnchor{value.x, value.y};
}

RECT CDrawLine::PlotRect() const { return owner ? owner->GetLineStudyPlotRect() : RECT{}; }

// The order and the sizes are the stored format: the reading half has to mirror the writing half
// field by field, and a change to one alone shifts everything after it.
void CDrawLine::Serialize(CArchive& archive) {
  if (archive.IsStoring()) {
    archive.Write(&objectId_, 4);
    archive.Write(&rect_, 16);
    archive.Write(&previousRect, 16);
    archive.Write(&user1_, 4);
    archive.Write(&user2_, 4);
    archive.Write(&style_, 4);
    archive.Write(&visible_, 1);
    archive.Write(&pen.lopnStyle, 4);
    archive.Write(&pen.lopnWidth.x, 4);
    archive.Write(&pen.lopnWidth.y, 4);
    archive.Write(&pen.lopnColor, 4);
    archive.Write(&lastHit_.x, 4);
    archive.Write(&lastHit_.y, 4);
    archive << anchors.start.index << anchors.start.value << anchors.end.index << anchors.end.value;
    archive.Write(&moveStep_, 4);
    archive.Write(name, LineStudyNameSize);
    // Goes through a 32-bit local so that the stored size does not hang on the member's type.
    int32_t type = typeId;
    archive.Write(&type, 4);
    archive.Write(range_, 8);
    return;
  }
  archive.EnsureRead(&objectId_, 4);
  archive.EnsureRead(&rect_, 16);
  archive.EnsureRead(&previousRect, 16);
  archive.EnsureRead(&user1_, 4);
  archive.EnsureRead(&user2_, 4);
  archive.EnsureRead(&style_, 4);
  archive.EnsureRead(&visible_, 1);
  archive.EnsureRead(&pen.lopnStyle, 4);
  archive.EnsureRead(&pen.lopnWidth.x, 4);
  archive.EnsureRead(&pen.lopnWidth.y, 4);
  archive.EnsureRead(&pen.lopnColor, 4);
  archive.EnsureRead(&lastHit_.x, 4);
  archive.EnsureRead(&lastHit_.y, 4);
  archive >> anchors.start.index >> anchors.start.value >> anchors.end.index >> anchors.end.value;
  archive.EnsureRead(&moveStep_, 4);
  archive.EnsureRead(name, LineStudyNameSize);
  int32_t type = 0;
  archive.EnsureRead(&type, 4);
  // The stored type replaces the one given at construction.
  typeId = type;
  archive.EnsureRead(range_, 8);
  // a stored step outside its limits would make the keys move nothing
  moveStep_ = std::max(StudyMoveStepMin, std::min<int32_t>(StudyMoveStepMax, moveStep_));
}

// A source that is not a CDrawLine passes on only what the base class copies.
void CDrawLine::CopyFrom(const CLineStudy& source) {
  CLineStudy::CopyFrom(source);
  const auto* other = dynamic_cast<const CDrawLine*>(&source);
  if (!other) return;
  rect_ = other->rect_;
  user1_ = other->user1_;
  user2_ = other->user2_;
  style_ = other->style_;
  visible_ = other->visible_;
  pen = other->pen;
  lastHit_ = other->lastHit_;
  moveStep_ = other->moveStep_;
  range_[0] = other->range_[0];
  range_[1] = other->range_[1];
}

// Handles run clockwise from the start corner: odd numbers are corners, even ones the middles of
// the sides. The box is not normalised, so handle 1 stays with left and top even when they lie
// right of or below the opposite corner.
POINT CDrawLine::GetHandle(int handle) {
  const RECT& r = rect_;
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case 1:
      return POINT{r.left, r.top};
    case 2:
      return POINT{cx, r.top};
    case 3:
      return POINT{r.right, r.top};
    case 4:
      return POINT{r.right, cy};
    case 5:
      return POINT{r.right, r.bottom};
    case 6:
      return POINT{cx, r.bottom};
    case 7:
      return POINT{r.left, r.bottom};
    case 8:
      return POINT{r.left, cy};
    default:
      return NoHandle;
  }
}

// The base moves nothing and answers 0.
int CDrawLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) { return 0; }

// Flags and extra take no part in the move; the view is the one the study keeps.
int CDrawLine::MoveHandleTo(int handle, int x, int y, UINT flags, int extra) {
  return MoveStudyHandle(handle, x, y, view_);
}

// Pushes an open end to the plot's border on the side it faces. In a plot from 0 to 200, a study
// drawn from x 80 back to 40 and open on the left gets left = 200, since its start points right.
RECT CDrawLine::GetExtendedRect() const {
  RECT rect = rect_;
  if (!owner) return rect;
  const RECT plot = PlotRect();
  if (style_ & StudyStyle::LeftOpen) {
    rect.left = rect.right < rect.left ? plot.right : plot.left;
    rect.top = rect.bottom < rect.top ? plot.bottom : plot.top;
  }
  if (style_ & StudyStyle::RightOpen) {
    rect.right = rect.right < rect.left ? plot.left : plot.right;
    rect.bottom = rect.bottom < rect.top ? plot.top : plot.bottom;
  }
  return rect;
}

int CDrawLine::Intersects(const RECT& rect) {
  if (style_ & StudyStyle::NoIntersect) return 0;
  RECT own = Normalised(GetExtendedRect());
  // A level or upright study has no height or width, and IntersectRect finds nothing in common
  // with an empty rectangle. One pixel all round turns top = bottom = 50 into 49 to 51.
  InflateRect(&own, 1, 1);
  RECT other = Normalised(rect), common{};
  return IntersectRect(&common, &own, &other) ? 1 : 0;
}

// Turns a data segment into the pixels to draw inside the plot, or into an empty line. It first
// finds the chord the endless line cuts through the plot, then uses the chord's ends for open ends
// and for an end lying outside.
CMathBreakLine CDrawLine::ClipSegment(LineAnchor first, LineAnchor second, uint32_t style) const {
  POINT a = DataToPixel(first), b = DataToPixel(second);
  RECT plot = PlotRect();
  POINT c1{}, c2{};
  if (CMathLine(a, b).ClipToRect(plot, c1, c2) < 2) return CMathBreakLine();
  // the chord runs the way a -> b does
  if ((c2.x - c1.x) * (b.x - a.x) < 0) std::swap(c1.x, c2.x);
  if ((c2.y - c1.y) * (b.y - a.y) < 0) std::swap(c1.y, c2.y);
  // The chord's ends may lie on the right or bottom border, which Inside leaves out, so the plot
  // grows by one pixel for the tests below.
  plot.right += 1;
  plot.bottom += 1;
  if (style & StudyStyle::LeftOpen) a = c1;
  if (style & StudyStyle::RightOpen) b = c2;
  const bool aIn = Inside(plot, a), bIn = Inside(plot, b);
  if (!aIn && !bIn) return CMathBreakLine();
  // At most one end is outside here, as the case of both has returned, so one replacement is
  // enough.
  if (!aIn) a = c1;
  else if (!bIn && !(style & StudyStyle::RightOpen)) b = c2;
  if (Inside(plot, a) && Inside(plot, b)) return CMathBreakLine(a, b);
  return CMathBreakLine();
}

// The four sides follow one another round the box, each beginning where the last ended, under odd
// numbers. Any other number gives an empty line, which HitTestHandle and DrawSegment skip.
CMathBreakLine CDrawLine::BoxEdge(int piece) const {
  const LineAnchor& p = anchors.start;
  const LineAnchor& q = anchors.end;
  switch (piece) {
    case 1:
      return ClipSegment(LineAnchor{p.index, p.value}, LineAnchor{q.index, p.value}, style_);
    case 3:
      return ClipSegment(LineAnchor{q.index, p.value}, LineAnchor{q.index, q.value}, style_);
    case 5:
      return ClipSegment(LineAnchor{q.index, q.value}, LineAnchor{p.index, q.value}, style_);
    case 7:
      return ClipSegment(LineAnchor{p.index, q.value}, LineAnchor{p.index, p.value}, style_);
    default:
      return CMathBreakLine();
  }
}

// Answers i for handle i, -i for segment i, and 0 for a miss. The Move methods read the same
// signs: negative means the study's body was caught. Handles are tried first, so they win where
// they lie on the line.
int CDrawLine::HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) {
  if (!owner) return 0;
  // The scale may have changed since the last drawing, so the pixels are worked out again from the
  // anchors.
  RefreshRect();
  const int count = GetHandleCount();
  for (int i = 1; i <= count; ++i) {
    POINT handle = GetHandle(i);
    if (handle.x == NoHandle.x && handle.y == NoHandle.y) continue;
    // The box is built in device units and converted back, which keeps the reach the same on
    // screen whatever the view's scale.
    if (view) handle = view->LPtoDPPoint(handle);
    RECT box{handle.x - HandleReach, handle.y - HandleReach, handle.x + HandleReach, handle.y + HandleReach};
    if (view) box = view->DPtoLPRect(box);
    if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) return i;
  }
  lastHit_ = POINT{x, y};
  for (int i = 1; i <= count; ++i) {
    CMathBreakLine piece = GetSegment(i);
    if (piece.IsEmpty() || !piece.HitTest(POINT{x, y})) continue;
    // Bit 0 asks to remember where in the box the study was caught; MoveKeepingGrab needs it.
    if (recordOffset & 1) grab_ = POINT{x - rect_.left, y - rect_.top};
    return -i;
  }
  return 0;
}

// Answers 0 when nothing changes or no view or owner is there. The redraw is asked for twice, once
// with the old place and once with the new, so the assignments have to stay between the two calls.
int CDrawLine::SetRect(const RECT& rect, CQVView* view) {
  if (EqualRect(&rect, &rect_) || !view || !owner) return 0;
  owner->RedrawLineStudy(this, view);
  TakeRect(rect);
  rect_ = rect;
  owner->RedrawLineStudy(this, view);
  return 1;
}

// Like SetRect, but it redraws the whole pane and leaves range_ as it was, since no range is asked
// for.
int CDrawLine::SetRectRedrawingPane(const RECT& rect, CQVView* view) {
  if (EqualRect(&rect, &rect_) || !view || !owner) return 0;
  RedrawPane(view);
  if (owner) anchors = owner->RectToAnchors(rect, nullptr);
  rect_ = rect;
  RedrawPane(view);
  return 1;
}

// The view's active pane goes first; the owner is redrawn only when there is none.
void CDrawLine::RedrawPane(CQVView* view) const {
  if (!view) return;
  if (view->activePane) view->RedrawObject(view->activePane);
  else if (owner) view->RedrawObject(owner);
}

bool CDrawLine::IsActive() const { return owner && owner->IsActiveLineStudy(this); }

// Handle 1 moves the start corner, 2 the end corner, and a negative handle the whole study; 0 and
// numbers above 2 are refused. Answers 1 for an accepted handle even if the box did not change.
int CDrawLine::MoveAnchors(int handle, int x, int y, CQVView* view) {
  RECT rect = rect_;
  if (handle == 1) {
    rect.left = x;
    rect.top = y;
  } else if (handle == 2) {
    rect.right = x;
    rect.bottom = y;
  } else if (handle < 0) {
    // (-1, -1) means that no point was recorded to measure the move from.
    if (lastHit_.x == -1 && lastHit_.y == -1) return 0;
    OffsetRect(&rect, x - lastHit_.x, y - lastHit_.y);
    // The next step is measured from here: from (100, 50) to (104, 47) the box shifts by 4 and -3,
    // and the following step starts at (104, 47).
    lastHit_ = POINT{x, y};
  } else {
    return 0;
  }
  SetRect(rect, view);
  return 1;
}

// For studies that cannot be resized: handles 1 to 8 and the segments all drag the box.
// WholeBoxCursor accepts the same numbers, so change both together.
int CDrawLine::MoveWholeBox(int handle, int x, int y, CQVView* view) {
  if (lastHit_.x == -1 && lastHit_.y == -1) return 0;
  if (handle == 0 || handle > 8) return 0;
  RECT rect = rect_;
  OffsetRect(&rect, x - lastHit_.x, y - lastHit_.y);
  lastHit_ = POINT{x, y};
  SetRect(rect, view);
  return 1;
}

HCURSOR CDrawLine::WholeBoxCursor(int handle) {
  return handle != 0 && handle <= 8 ? studytools::SystemCursor(IDC_SIZEALL) : nullptr;
}

// For studies with two handles, numbered as MoveAnchors expects them.
POINT CDrawLine::EndHandle(int handle) const {
  if (handle == 1) return POINT{rect_.left, rect_.top};
  if (handle == 2) return POINT{rect_.right, rect_.bottom};
  return NoHandle;
}

int CDrawLine::HitEndHandle(int x, int y) {
  for (int i = 1; i <= 2; ++i) {
    const POINT handle = GetHandle(i);
    if (x >= handle.x - 3 && x <= handle.x + 3 && y >= handle.y - 3 && y <= handle.y + 3) return i;
  }
  // A miss on both ends records the point, so that a move of the whole study can start from it.
  lastHit_ = POINT{x, y};
  return 0;
}

// Places the box by the caught point instead of adding up mouse steps, so rounding in one step is
// not carried into the next. Caught 30 pixels from left, with the mouse at 150, left becomes 120.
// Without a recorded grab, or on a handle, it falls back to MoveAnchors.
int CDrawLine::MoveKeepingGrab(int handle, int x, int y, CQVView* view) {
  if (handle >= 0 || grab_.x == -1) return MoveAnchors(handle, x, y, view);
  RECT rect = rect_;
  const int left = x - grab_.x, top = y - grab_.y;
  OffsetRect(&rect, left - rect.left, top - rect.top);
  lastHit_ = POINT{x, y};
  SetRect(rect, view);
  return 1;
}

// Arrows shift the study by moveStep_; with Control only the end corner moves, which resizes it.
// Plus and minus change the step within its limits and count as handled even at a limit. Answers 0
// for other keys, so the caller can tell they were not used.
int CDrawLine::OnKey(UINT key, UINT repeat, UINT flags, CQVView* view) {
  RECT rect = rect_;
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  switch (key) {
    case VK_LEFT:
      if (control) rect.right -= moveStep_;
      else OffsetRect(&rect, -moveStep_, 0);
      break;
    case VK_UP:
      if (control) rect.bottom -= moveStep_;
      else OffsetRect(&rect, 0, -moveStep_);
      break;
    case VK_RIGHT:
      if (control) rect.right += moveStep_;
      else OffsetRect(&rect, moveStep_, 0);
      break;
    case VK_DOWN:
      if (control) rect.bottom += moveStep_;
      else OffsetRect(&rect, 0, moveStep_);
      break;
    case VK_ADD:
    case VK_OEM_PLUS:
      if (moveStep_ < StudyMoveStepMax) ++moveStep_;
      return 1;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      if (moveStep_ > StudyMoveStepMin) --moveStep_;
      return 1;
    default:
      return 0;
  }
  if (!owner) return 0;
  RedrawPane(view);
  TakeRect(rect);
  rect_ = rect;
  RedrawPane(view);
  return 1;
}

// May be null; Draw then keeps the font already selected.
CFont* CDrawLine::StudyFont() const {
  FontProperty* item = GetPublicData()->GetFontItem(StudyTextFont);
  return item ? item->font : nullptr;
}

void CDrawLine::Draw(CDC* dc, const RECT& clip) {
  if (!owner || !dc) return;
  // Has to come before Intersects, which tests rect_ and would otherwise judge the place of an
  // earlier scale.
  RefreshRect();
  if (!Intersects(clip)) return;
  CFont* font = StudyFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  CPen drawing(pen.lopnStyle, pen.lopnWidth.x, pen.lopnColor);
  CQVBaseDC wrapper(dc);
  CPen* oldPen = wrapper.SelectObject(&drawing);
  DrawShape(dc);
  // The pen has to leave the DC before `drawing` is destroyed at the end of the method, as GDI
  // does not delete a selected object.
  dc->SelectObject(oldPen);
  if (IsActive()) DrawTracker(dc, 1, clip);
  if (oldFont) dc->SelectObject(oldFont);
}

// Drawing the same shape a second time in XOR mode restores the pixels, so a study being dragged
// can be shown and wiped without repainting. The anchors and the pen have to be the same both
// times.
void CDrawLine::DrawXor(CDC* dc, int penStyle) {
  if (!owner || !dc) return;
  ColorProperty* background = GetPublicData()->GetColorItem(4);
  const COLORREF colour = background ? background->GetInverseColor() : RGB(255, 255, 255);
  // A penStyle of 5 asks for the study's own style.
  CPen drawing(penStyle == 5 ? pen.lopnStyle : penStyle, pen.lopnWidth.x, colour);
  CPen* oldPen = dc->SelectObject(&drawing);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  DrawShape(dc);
  dc->SetROP2(oldRop);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldPen);
}

void CDrawLine::DrawTracker(CDC* dc, int mode, const RECT& clip) {
  if (!dc || !Intersects(clip) || !(style_ & StudyStyle::HandlesDrawn) || mode < 1 || mode > 3) return;
  RECT plot = owner ? owner->GetLineStudyPlotRect() : RECT{};
  // Lets handles on the plot's right and bottom border pass Inside.
  plot.right += 1;
  plot.bottom += 1;
  const int count = GetHandleCount();
  for (int i = 1; i <= count; ++i) {
    POINT handle = GetHandle(i);
    if (handle.x == NoHandle.x && handle.y == NoHandle.y) continue;
    if (!Inside(plot, handle)) continue;
    // Inverts a 5 by 5 square round the handle: at (50, 50) it covers 48 to 52. Inverting again
    // removes it.
    dc->PatBlt(handle.x - 2, handle.y - 2, 5, 5, DSTINVERT);
  }
}

void CDrawLine::DrawSegment(CDC* dc, const CMathBreakLine& segment) const {
  if (segment.IsEmpty()) return;
  dc->MoveTo(segment.x1, segment.y1);
  dc->LineTo(segment.x2, segment.y2);
}

// The study's own view decides, else the owner's. With no view at all labels are shown.
bool CDrawLine::LabelsShown() const {
  CQVView* view = view_ ? view_ : (owner ? owner->GetView() : nullptr);
  return !(view && view->TestViewStyle(NoStudyLabelsStyle));
}

void CDrawLine::DrawLabel(CDC* dc, const CString& text, RECT box) const {
  const COLORREF old = dc->SetTextColor(pen.lopnColor);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, -1, &box, 0);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(old);
}

// The list ends at the entry whose first number is 0. The pen and style entries point at the
// study's own members, not at copies.
void CDrawLine::ShowProperties(int handle, CQVView* view) {
  if (!owner || !view) return;
  LineStudyItem items[] = {{32, this, 280},  {1, owner, 392}, {2, &pen, 16}, {3, const_cast<char*>(TypeKey()), 4},
                           {16, &style_, 4}, {0, nullptr, 0}};
  // Moves the end of the list up over the style entry for types that do not pass it.
  if (!PassesStyleWord()) items[4] = LineStudyItem{0, nullptr, 0};
  view->ShowLineStudyProperties(items);
}

// Also stores the study's properties as the defaults of its type. LOGPEN uses only the x of its
// width, so y is kept at 0.
void CDrawLine::ApplyProperties(const LOGPEN& given) {
  pen = given;
  pen.lopnWidth.y = 0;
  SaveProperties(TypeKey());
}

namespace {
// The study types' defaults live in the program's profile, "Orionel.ini" of
// the settings folder.
bool ReadKey(const char* section, const char* key, CString& value) {
  // A blank value counts as missing, so callers keep what they had.
  if (!CPublicData::ReadIniString(section, key, value, store::GetApplicationProfilePath(), nullptr)) return false;
  value.Trim();
  return !value.IsEmpty();
}
}  // namespace

// Each key stands alone: a missing one leaves its property unchanged. For the open ends only "1"
// sets the bit; other values clear it.
void CDrawLine::LoadProperties(const char* key) {
  CString value;
  if (ReadKey(key, "PenStyle", value)) pen.lopnStyle = atoi(value);
  if (ReadKey(key, "PenWidth", value)) {
    pen.lopnWidth.x = atoi(value);
    pen.lopnWidth.y = 0;
  }
  if (ReadKey(key, "PenColor", value)) pen.lopnColor = static_cast<COLORREF>(atol(value));
  if (ReadKey(key, "LeftOpen", value)) SetStyleBits(StudyStyle::LeftOpen, value == "1");
  if (ReadKey(key, "RightOpen", value)) SetStyleBits(StudyStyle::RightOpen, value == "1");
}

void CDrawLine::SaveProperties(const char* key) {
  CString value;
  value.Format("%d", static_cast<int>(pen.lopnStyle));
  CPublicData::WriteIniString(key, "PenStyle", value, store::GetApplicationProfilePath(), nullptr);
  value.Format("%d", static_cast<int>(pen.lopnWidth.x));
  CPublicData::WriteIniString(key, "PenWidth", value, store::GetApplicationProfilePath(), nullptr);
  value.Format("%ld", static_cast<long>(pen.lopnColor));
  CPublicData::WriteIniString(key, "PenColor", value, store::GetApplicationProfilePath(), nullptr);
  CPublicData::WriteIniString(key, "LeftOpen", (style_ & StudyStyle::LeftOpen) ? "1" : "0",
                              store::GetApplicationProfilePath(), nullptr);
  CPublicData::WriteIniString(key, "RightOpen", (style_ & StudyStyle::RightOpen) ? "1" : "0",
                              store::GetApplicationProfilePath(), nullptr);
}

// Without a stored list the values stay as they are, so defaults have to be set before the call. A
// stored list replaces all of them: "38.2;61.8;" with count 4 gives 38.2, 61.8, 0, 0.
void CDrawLine::LoadLevels(const char* key, double* values, int count) {
  CString text;
  if (!values || !ReadKey(key, "Percent", text)) return;
  for (int i = 0; i < count; ++i) values[i] = 0;
  int filled = 0, start = 0;
  while (filled < count && start < text.GetLength()) {
    int end = text.Find(';', start);
    if (end < 0) end = text.GetLength();
    values[filled++] = atof(text.Mid(start, end - start));
    start = end + 1;
  }
}

void CDrawLine::SaveLevels(const char* key, const double* values, int count) {
  CString text, one;
  for (int i = 0; values && i < count; ++i) {
    // Unused levels are left out, so the others close up: 38.2, 0, 61.8 is read back as 38.2,
    // 61.8, 0.
    if (values[i] <= 0) continue;
    one.Format("%lf;", values[i]);
    text += one;
  }
  CPublicData::WriteIniString(key, "Percent", text, store::GetApplicationProfilePath(), nullptr);
}

// Writes all StudyLevelCount entries, so `levels` needs that much room whatever `count` says;
// those past `count` become 0.
void CDrawLine::SetDefaultLevels(double* levels, const double* defaults, int count) {
  for (int i = 0; i < StudyLevelCount; ++i) levels[i] = i < count ? defaults[i] : 0;
}

// ---- CDrawLevelLine

void CDrawLevelLine::Serialize(CArchive& archive) {
  // The base part comes first in both directions, and the levels follow without a count, so their
  // number is part of the stored format.
  CDrawLine::Serialize(archive);
  if (archive.IsStoring()) {
    for (double level : levels) archive << level;
  } else {
    for (double& level : levels) archive >> level;
  }
}

void CDrawLevelLine::CopyFrom(const CLineStudy& source) {
  CDrawLine::CopyFrom(source);
  if (const auto* other = dynamic_cast<const CDrawLevelLine*>(&source)) memcpy(levels, other->levels, sizeof levels);
}

// Levels of 0 or less are unused slots and do not count.
int CDrawLevelLine::PositiveLevels() const {
  int count = 0;
  for (double level : levels) count += level > 0 ? 1 : 0;
  return count;
}

// ---- the factory

CLineStudy* MakeLineStudy(int typeId, const RECT& box, CQVMinuteFigure* figure, CQVView* view) {
  // The type id goes on to the constructor, which lets one class serve two ids, as 30112 and 30113
  // do. An unknown id gives null, which the caller has to expect. No pointer to the new study is
  // kept here.
  switch (typeId) {
    case 30095:
      return new CDrawLSpeedLine(typeId, box, figure);
    case 30096:
      return new CDrawLGannLine(typeId, box, figure);
    case 30097:
      return new CDrawLTrendLine(typeId, box, figure);
    case 30098:
      return new CDrawLLongLine(typeId, box, figure);
    case 30099:
      return new CDrawLParallelLine(typeId, box, figure);
    case 30100:
      return new CDrawLGoldenLine(typeId, box, figure);
    case 30101:
      return new CDrawLWaveBandLine(typeId, box, figure);
    case 30102:
      return new CDrawLPercentLine(typeId, box, figure);
    case 30103:
      return new CDrawLRecursiveLine(typeId, box, figure);
    case 30104:
      return new CDrawLRecursiveStrip(typeId, box, figure);
    case 30105:
      return new CDrawLRecursiveChunnel(typeId, box, figure);
    case 30106:
      return new CDrawLPeriodicLine(typeId, box, figure);
    case 30107:
      return new CDrawLFibonacciLine(typeId, box, figure);
    case 30108:
      return new CDrawLRect(typeId, box, figure);
    case 30109:
      return new CDrawLArc(typeId, box, figure);
    case 30110:
      return new CDrawLRadiusArc(typeId, box, figure);
    case 30111: {
      auto* text = new CDrawLText(typeId, box, figure);
      // The text study is the one type given its view here, as its constructor takes only the
      // figure.
      text->SetView(view);
      return text;
    }
    case 30112:
    case 30113:
      return new CDrawLArrow(typeId, box, figure);
    default:
      return nullptr;
  }
}

// Has to run before studies are made through the installed factory.
void InstallLineStudies() { SetLineStudyFactory(MakeLineStudy); }
