// The line studies of time cycles, arcs and regression channels: the
// periodic lines, the Fibonacci time lines, the arc, the half circles and
// the regression line, band and channel over the K-line figure's bars.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>

#include "quotation/chart/ChartView.h"
#include "quotation/chart/Figure.h"
#include "quotation/kline/KLineFigure.h"
#include "quotation/kline/LineStudies.h"

namespace {

// C2: the anchors resize, the body moves, nothing else.
HCURSOR AnchorCursor(int handle) {
  // The hit tests here answer 1 or 2 for an anchor and a negative number for the body, which is
  // why one sign test picks the move cursor. Handle 0 gets null.
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  return handle < 0 ? studytools::SystemCursor(IDC_SIZEALL) : nullptr;
}

// C3: as C2, the others and nothing the vertical resize.
HCURSOR CycleCursor(int handle) {
  if (handle == 1 || handle == 2) return studytools::SystemCursor(IDC_SIZENWSE);
  // Unlike AnchorCursor, this returns a cursor for handle 0 and for 3 upward too.
  return handle < 0 ? studytools::SystemCursor(IDC_SIZEALL) : studytools::SystemCursor(IDC_SIZENS);
}

// Storing and loading must keep the same order, x1, y1, x2, y2, or coordinates land in the wrong
// fields when an archive is read back.
void ArchiveLine(CArchive& archive, StudyLine& line) {
  if (archive.IsStoring()) archive << line.x1 << line.y1 << line.x2 << line.y2;
  else archive >> line.x1 >> line.y1 >> line.x2 >> line.y2;
}

}  // namespace

// ---- periodic lines

CDrawLPeriodicLine::CDrawLPeriodicLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLevelLine(type, box, figure) {
  // Both ends are open so that GetSegment can hand ClipSegment a vertical line that is not bound
  // to the anchors' heights. The 1 to 12 multiples are set for type 30106 alone;
  // CDrawLFibonacciLine fills the levels in its own constructor, which runs after this one.
  style_ |= StudyStyle::LeftOpen | StudyStyle::RightOpen;
  if (type != 30106) return;
  LoadProperties("dengbi");
  static const double defaults[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  SetDefaultLevels(levels, defaults, 12);
  LoadProperties("dengbi");
  LoadLevels("dengbi", levels, StudyLevelCount);
}

POINT CDrawLPeriodicLine::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLPeriodicLine::GetHandleCursor(int handle) { return CycleCursor(handle); }

// Pieces 1 and 2 stand on the anchors; from 3 on, a piece stands at a multiple of their distance,
// starting with levels[1]. With anchors at bars 10 and 15 and levels[1] = 2, piece 3 is at 10 + 5
// * 2 = 20. The bound on piece - 2 keeps the index inside levels, and any other piece is empty.
CMathBreakLine CDrawLPeriodicLine::GetSegment(int piece) {
  const double x1 = anchors.start.index, x2 = anchors.end.index;
  double x = 0;
  if (piece == 1) x = x1;
  else if (piece == 2) x = x2;
  else if (piece >= 3 && piece - 2 < StudyLevelCount) x = x1 + (x2 - x1) * levels[piece - 2];
  else return CMathBreakLine();
  // Both points share x, so the line is vertical; the anchors' values just supply two heights for
  // it.
  return ClipSegment(LineAnchor{x, anchors.start.value}, LineAnchor{x, anchors.end.value}, style_);
}

CString CDrawLPeriodicLine::LabelOf(int piece) const {
  CString text;
  // The second line shows the period in whole bars. abs keeps it positive when the end anchor lies
  // left of the start: bars 15 and 10 give 5.
  if (piece == 2) text.Format("%i", abs(studytools::Trunc(anchors.end.index - anchors.start.index)));
  return text;
}

void CDrawLPeriodicLine::DrawShape(CDC* dc) {
  const int count = GetHandleCount();
  for (int piece = 1; piece <= count; ++piece) {
    CMathBreakLine segment = GetSegment(piece);
    if (segment.IsEmpty()) continue;
    dc->MoveTo(segment.x1, segment.y1);
    // The start's x is used for both points, so the stroke is exactly vertical.
    dc->LineTo(segment.x1, segment.y2);
    const CString label = LabelOf(piece);
    if (label.IsEmpty()) continue;
    // Screen y grows downward, so the larger y is the lower end. The label box is 60 wide and 20
    // high, to the right of the line and resting on that end.
    const int bottom = std::max(segment.y1, segment.y2);
    DrawLabel(dc, label, RECT{segment.x1, bottom - 20, segment.x1 + 60, bottom});
  }
}

void CDrawLPeriodicLine::Draw(CDC* dc, const RECT& clip) {
  if (!owner || !dc) return;
  // The rectangle is brought up to date from the anchors before it is tested against the clip
  // area; a stale one could skip a visible study.
  RefreshRect();
  if (!Intersects(clip)) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen drawing(pen.lopnStyle, pen.lopnWidth.x, pen.lopnColor);
  CPen* oldPen = dc->SelectObject(&drawing);
  DrawShape(dc);
  // The old pen goes back before `drawing` is destroyed at the end of the method, since a GDI pen
  // must not be deleted while selected. The tracker is therefore drawn without the study's pen.
  dc->SelectObject(oldPen);
  if (IsActive()) DrawTracker(dc, 1, clip);
  dc->SetBkMode(oldMode);
}

// ---- Fibonacci time lines

CDrawLFibonacciLine::CDrawLFibonacciLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLPeriodicLine(type, box, figure) {
  static const double defaults[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233};
  SetDefaultLevels(levels, defaults, 12);
  LoadProperties("FeiBoNaQi");
  LoadLevels("FeiBoNaQi", levels, StudyLevelCount);
}

// Holds the anchors one bar apart, which makes the levels plain bar counts in the inherited
// GetSegment: with the start at bar 100, level 5 gives 100 + 1 * 5 = 105.
void CDrawLFibonacciLine::KeepUnit() {
  if (anchors.end.index != anchors.start.index + 1) anchors.end.index = anchors.start.index + 1;
}

void CDrawLFibonacciLine::Draw(CDC* dc, const RECT& clip) {
  // Must come before the base drawing, which takes its spacing from the distance between the
  // anchors.
  KeepUnit();
  CDrawLPeriodicLine::Draw(dc, clip);
}

CString CDrawLFibonacciLine::LabelOf(int piece) const {
  CString text;
  // Labels show the level itself, for levels[1] to levels[9]. Pieces 1 and 2 and those from 12 up
  // stay without text.
  if (piece >= 3 && piece <= 11) text.Format("%i", studytools::Trunc(levels[piece - 2]));
  return text;
}

// Dragging the body moves both anchors, but dragging an end changes its height alone: x is
// ignored, because the width is fixed at one bar. Handle 0 and those above 2 are refused with 0.
int CDrawLFibonacciLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (handle < 0) return MoveAnchors(handle, x, y, view);
  if (handle != 1 && handle != 2) return 0;
  KeepUnit();
  // Refreshed after KeepUnit so that the copied rectangle already has the one-bar width when its
  // top or bottom is replaced.
  RefreshRect();
  RECT rect = rect_;
  if (handle == 1) rect.top = y;
  else rect.bottom = y;
  SetRect(rect, view);
  return 1;
}

// ---- arc

CDrawLArc::CDrawLArc(int type, const RECT& box, CQVMinuteFigure* figure) : CDrawLine(type, box, figure) {
  LoadProperties("ArcLine1");
}

POINT CDrawLArc::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLArc::GetHandleCursor(int handle) { return AnchorCursor(handle); }

CMathBreakLine CDrawLArc::GetSegment(int) { return ClipSegment(anchors.start, anchors.end, style_); }

// Draws half an ellipse centred at the end's x and the start's y, so the start is one foot and the
// end is the apex. From (100,200) to (150,120) the box is 100 to 200 by 120 to 280, and the arc
// runs from (200,200) over (150,120) to (100,200).
void CDrawLArc::DrawShape(CDC* dc) {
  CMathBreakLine piece = GetSegment(0);
  if (piece.IsEmpty()) return;
  const int xa = piece.x1, ya = piece.y1, xb = piece.x2, yb = piece.y2;
  const int dx = abs(xb - xa), dy = abs(yb - ya);
  const RECT box{xb - dx, ya - dy, xb + dx, ya + dy};
  const POINT right{xb + dx, ya}, left{xb - dx, ya};
  // the arc runs counter-clockwise: from the right end over the top, or
  // from the left end under the bottom
  if (yb - ya < 0) dc->Arc(&box, right, left);
  else dc->Arc(&box, left, right);
}

int CDrawLArc::HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) {
  if (!owner) return 0;
  RefreshRect();
  // Ends are tested before the curve, which passes through them; otherwise a click on an end would
  // move the study instead of resizing it.
  if (const int end = HitEndHandle(x, y)) return end;
  CMathBreakLine piece = GetSegment(0);
  if (piece.IsEmpty()) return 0;
  // This is the ellipse equation multiplied out, zero on the curve, so the limit is in the
  // equation's scale and not in pixels. With dx = 50 and dy = 80, a point 78 above the centre
  // gives 15,210,000 - 16,000,000 = -790,000, a hit; the centre itself gives -16,000,000, a miss.
  // The products need 64 bits: sides of 1000 already reach 10^12.
  const int64_t dx = piece.x2 - piece.x1, dy = piece.y2 - piece.y1;
  const int64_t px = x - piece.x2, py = y - piece.y1;
  const int64_t value = px * px * dy * dy + py * py * dx * dx - dx * dx * dy * dy;
  return (value < 0 ? -value : value) < 10000000 ? -1 : 0;
}

// ---- half circles

CDrawLRadiusArc::CDrawLRadiusArc(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLevelLine(type, box, figure) {
  // Fractions of the distance between the anchors, used as radii around the start.
  static const double defaults[] = {0.666666, 0.611111, 0.5, 0.388888, 0.333333};
  SetDefaultLevels(levels, defaults, 5);
  LoadProperties("ArcLine2");
  LoadLevels("ArcLine2", levels, StudyLevelCount);
}

void CDrawLRadiusArc::Serialize(CArchive& archive) {
  CDrawLevelLine::Serialize(archive);
  // `radius` follows the base class's data in both directions, so its place in the archive must
  // not change.
  if (archive.IsStoring()) archive << radius;
  else archive >> radius;
}

void CDrawLRadiusArc::CopyFrom(const CLineStudy& source) {
  CDrawLevelLine::CopyFrom(source);
  // A source of another study type fails the cast and leaves this radius as it was.
  if (const auto* other = dynamic_cast<const CDrawLRadiusArc*>(&source)) radius = other->radius;
}

POINT CDrawLRadiusArc::GetHandle(int handle) { return EndHandle(handle); }

HCURSOR CDrawLRadiusArc::GetHandleCursor(int handle) { return AnchorCursor(handle); }

CMathBreakLine CDrawLRadiusArc::GetSegment(int piece) {
  if (piece == 1 || piece == 2) return ClipSegment(anchors.start, anchors.end, style_);
  return CMathBreakLine();
}

void CDrawLRadiusArc::DrawShape(CDC* dc) {
  CMathBreakLine piece = GetSegment(1);
  if (piece.IsEmpty()) return;
  const int xs = piece.x1, ys = piece.y1, xe = piece.x2, ye = piece.y2;
  DrawSegment(dc, piece);
  // The radius comes from the clipped segment in pixels, not from the `radius` field. From
  // (100,200) to (130,160) it is 50, so level 0.5 gives f = 25 and a box of 75 to 125 by 175 to
  // 225. The end is higher than the start, so the upper half is drawn; otherwise the lower one.
  const double dx = xs - xe, dy = ye - ys;
  const int r = studytools::Trunc(sqrt(dx * dx + dy * dy));
  for (double level : levels) {
    if (level <= 0) continue;
    const int f = studytools::Trunc(r * level);
    const RECT box{xs - f, ys - f, xs + f, ys + f};
    if (ye < ys) dc->Arc(&box, POINT{xs + f, ys}, POINT{xs - f, ys});
    else dc->Arc(&box, POINT{xs - f, ys}, POINT{xs + f, ys});
  }
}

int CDrawLRadiusArc::HitTestHandle(int x, int y, CQVView* view, int searching, UINT recordOffset) {
  if (!owner) return 0;
  RefreshRect();
  if (const int end = HitEndHandle(x, y)) return end;
  CMathBreakLine first = GetSegment(1);
  if (first.IsEmpty()) return 0;
  if (first.HitTest(POINT{x, y})) return -1;
  if (GetSegment(2).HitTest(POINT{x, y})) return -2;
  // Compares squared distances from the start and so needs no root. With r2 = 2500 and level 0.5
  // the target is 625: a point 28 pixels away gives 784, a hit, while 29 gives 841, a miss. The
  // same limit of 200 means a narrower band in pixels on larger circles.
  const double rx = first.x2 - first.x1, ry = first.y2 - first.y1;
  const double r2 = rx * rx + ry * ry;
  const double px = x - first.x1, py = y - first.y1;
  const double d2 = px * px + py * py;
  for (int i = 0; i < 5; ++i)
    if (fabs(d2 - levels[i] * levels[i] * r2) < 200) return -1;
  return 0;
}

int CDrawLRadiusArc::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (handle != 1 && handle != 2 && handle >= 0) return 0;
  const int moved = MoveAnchors(handle, x, y, view);
  // Taken after the move, as the diagonal of the new rectangle: 30 by 40 gives 50.
  const double dx = rect_.right - rect_.left, dy = rect_.bottom - rect_.top;
  radius = sqrt(dx * dx + dy * dy);
  return moved;
}

// ---- regression line, band and channel

CDrawLRecursiveLine::CDrawLRecursiveLine(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLine(type, box, figure) {
  LoadProperties("HGLine");
  // GetSegment draws `line` and not the anchors, so it needs a value before the first Recalculate.
  line = StudyLine{anchors.start.index, anchors.start.value, anchors.end.index, anchors.end.value};
}

void CDrawLRecursiveLine::Serialize(CArchive& archive) {
  CDrawLine::Serialize(archive);
  ArchiveLine(archive, line);
}

void CDrawLRecursiveLine::CopyFrom(const CLineStudy& source) {
  CDrawLine::CopyFrom(source);
  if (const auto* other = dynamic_cast<const CDrawLRecursiveLine*>(&source)) line = other->line;
}

int CDrawLRecursiveLine::SetRect(const RECT& rect, CQVView* view) { return SetRectRedrawingPane(rect, view); }

POINT CDrawLRecursiveLine::GetHandle(int handle) {
  if (handle != 1 && handle != 2) return NoHandle;
  CMathBreakLine piece = GetSegment(HandlePiece());
  // When clipping leaves nothing of the line, the handles fall back to the rectangle's corners.
  if (piece.IsEmpty()) return handle == 1 ? POINT{rect_.left, rect_.top} : POINT{rect_.right, rect_.bottom};
  return handle == 1 ? piece.Start() : piece.End();
}

HCURSOR CDrawLRecursiveLine::GetHandleCursor(int handle) { return AnchorCursor(handle); }

CMathBreakLine CDrawLRecursiveLine::GetSegment(int) {
  return ClipSegment(LineAnchor{line.x1, line.y1}, LineAnchor{line.x2, line.y2}, 0);
}

void CDrawLRecursiveLine::DrawShape(CDC* dc) { DrawSegment(dc, GetSegment(0)); }

int CDrawLRecursiveLine::MoveStudyHandle(int handle, int x, int y, CQVView* view) {
  if (!MoveAnchors(handle, x, y, view)) return 0;
  // The order matters: the anchors move, the fit replaces their values, `line` copies the fitted
  // anchors, and the rectangle follows last. The strip's Recalculate writes `line` itself.
  Recalculate();
  if (HandlePiece() == 0)
    line = StudyLine{anchors.start.index, anchors.start.value, anchors.end.index, anchors.end.value};
  RefreshRect();
  return 1;
}

// Least squares of the closes against the bar offset k = bar - g. Closes 10, 12, 14 give m = 3, sy
// = 36, sk = 3, sky = 40, skk = 5, so d = 6, b = (120 - 108) / 6 = 2 and a = 12 - 2 = 10. The
// anchors then get the values 10 and 14. Their indexes are the input and their old values are not
// read.
bool CDrawLRecursiveLine::Regress(int& first, int& last, double& a, double& b) {
  auto* figure = dynamic_cast<CDrawTechKLine*>(owner);
  if (!figure || !figure->Bars() || figure->DataCount() <= 0) return false;
  const KLineBar* bars = figure->Bars();
  const int count = figure->DataCount();
  int g = studytools::Trunc(anchors.start.index);
  if (g < 0) g = 0;
  const int h = studytools::Trunc(anchors.end.index);
  // The end must lie at least one whole bar right of the start. If not, it is pulled back onto the
  // start and no fit is made.
  if (h < 0 || g >= h) {
    anchors.end.index = anchors.start.index;
    return false;
  }
  double sy = 0, sk = 0, sky = 0, skk = 0;
  int m = 0;
  // Bars beyond the data stay out of the sums, yet the line still runs to h: with 10 bars and h =
  // 12, `last` is 9 and the end value is extrapolated to bar 12.
  for (int bar = g; bar <= h && bar < count; ++bar) {
    const double k = bar - g, y = bars[bar].close;
    sy += y;
    sk += k;
    sky += k * y;
    skk += k * k;
    ++m;
  }
  const double d = m * skk - sk * sk;
  // A single bar gives d = 0 and no slope, and a start beyond the data gives m = 0; both would
  // divide by zero below.
  if (m == 0 || d == 0) return false;
  b = (m * sky - sk * sy) / d;
  a = sy / m - b * sk / m;
  anchors.start.value = a;
  anchors.end.value = a + b * (h - g);
  first = g;
  last = std::min(h, count - 1);
  return true;
}

void CDrawLRecursiveLine::Recalculate() {
  int first = 0, last = 0;
  double a = 0, b = 0;
  Regress(first, last, a, b);
}

CDrawLRecursiveStrip::CDrawLRecursiveStrip(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLRecursiveLine(type, box, figure) {
  LoadProperties("HGDLine");
}

void CDrawLRecursiveStrip::Serialize(CArchive& archive) {
  CDrawLRecursiveLine::Serialize(archive);
  if (archive.IsStoring()) archive << above << below;
  else archive >> above >> below;
  ArchiveLine(archive, upper);
  ArchiveLine(archive, lower);
}

void CDrawLRecursiveStrip::CopyFrom(const CLineStudy& source) {
  CDrawLRecursiveLine::CopyFrom(source);
  if (const auto* other = dynamic_cast<const CDrawLRecursiveStrip*>(&source)) {
    above = other->above;
    below = other->below;
    upper = other->upper;
    lower = other->lower;
  }
}

// Widens the fitted line to the farthest high above it and the farthest low below it. With a = 10,
// b = 2, highs 11, 15, 14.5 and lows 9, 11, 12, `above` is 3 and `below` is 2: the upper line runs
// from 13 to 17, the lower from 8 to 12. A failed fit leaves the old lines in place.
void CDrawLRecursiveStrip::Recalculate() {
  int first = 0, last = 0;
  double a = 0, b = 0;
  if (!Regress(first, last, a, b)) return;
  // The static cast holds because Regress returns true only after its dynamic cast of the same
  // owner succeeded.
  const KLineBar* bars = static_cast<CDrawTechKLine*>(owner)->Bars();
  above = below = 0;
  for (int bar = first; bar <= last; ++bar) {
    const double v = a + b * (bar - first);
    above = std::max(above, bars[bar].high - v);
    below = std::max(below, v - bars[bar].low);
  }
  const double x1 = anchors.start.index, x2 = anchors.end.index, y2 = anchors.end.value;
  line = StudyLine{x1, a, x2, y2};
  upper = StudyLine{x1, a + above, x2, y2 + above};
  lower = StudyLine{x1, a - below, x2, y2 - below};
  // The anchors become opposite corners of the band, upper left and lower right. `y2` was read
  // before this, and the next Regress overwrites both values, so the offsets do not add up over
  // repeated calls.
  anchors.start.value = a + above;
  anchors.end.value = y2 - below;
}

CMathBreakLine CDrawLRecursiveStrip::GetSegment(int piece) {
  switch (piece) {
    case 1:
      // The middle line is clipped with style 0, whatever OuterStyle gives the two outer lines.
      return ClipSegment(LineAnchor{line.x1, line.y1}, LineAnchor{line.x2, line.y2}, 0);
    case 2:
      return ClipSegment(LineAnchor{upper.x1, upper.y1}, LineAnchor{upper.x2, upper.y2}, OuterStyle());
    case 3:
      return ClipSegment(LineAnchor{lower.x1, lower.y1}, LineAnchor{lower.x2, lower.y2}, OuterStyle());
    default:
      return CMathBreakLine();
  }
}

void CDrawLRecursiveStrip::DrawShape(CDC* dc) {
  for (int piece = 1; piece <= 3; ++piece) {
    CMathBreakLine segment = GetSegment(piece);
    if (segment.IsEmpty()) return;
    DrawSegment(dc, segment);
  }
}

CDrawLRecursiveChunnel::CDrawLRecursiveChunnel(int type, const RECT& box, CQVMinuteFigure* figure)
    : CDrawLRecursiveStrip(type, box, figure) {
  // Added to the style bits already set, and before the channel's own properties are loaded.
  style_ |= StudyStyle::RightOpen;
  LoadProperties("HGChannel");
}
