/*
 * Draws a pair of scroll bars for a list control and keeps the list's column layout in an ini
 * file. The bars keep no scroll position of their own: a paint, a track click or a drag step reads
 * it from the list's native scroll info, turns it into rectangles, and scrolling goes back to the
 * list as messages. The list in turn marks the bars for repainting on keys, wheel and paint, and
 * gives them the room its native bars took. Column loading creates the bars first, then inserts
 * the columns chosen in the file and registers their keys by final position, by which cells are
 * later addressed.
 */
#include "client/controls/ScrollList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/GDIMgr.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/TextConst.h"
#include "client/foundation/TextSplit.h"

namespace {
constexpr UINT_PTR kArrowTimer = 1;
// While an arrow is held the list moves one line per tick, about 20 lines a second.
constexpr UINT kArrowRepeatMs = 50;
constexpr UINT_PTR kDragTimer = 2;
// Mouse moves during a drag are gathered and applied once per tick, so a fast mouse cannot flood
// the list with scroll messages.
constexpr UINT kDragApplyMs = 40;
constexpr int kMinimumThumb = 20;
// A track of this length or less keeps its proportional thumb, since a thumb of the minimum size
// would leave it hardly any room to travel.
constexpr int kThumbStretchTrack = 30;
constexpr int kArrowGap = 2;
// The cursor may leave a pressed bar by this much across and along it.
constexpr int kConfineAcross = 20;
constexpr int kConfineAlong = 100;
constexpr UINT kBarId = 0xFFFF;
// SS_NOTIFY is essential in both styles: without it a static control reports itself as transparent
// to the mouse and the bar would get no button or move messages.
constexpr DWORD kHorizontalBarStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY | SS_CENTER;
constexpr DWORD kVerticalBarStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY;
constexpr int kConfigBuffer = 2000;
constexpr int kEnglish = 1;
constexpr int kDefaultWidth = 100;
constexpr int kDefaultWidthEnglish = 120;
// A default width is wide enough for its caption in the list font: a byte
// of the caption's GBK text takes at most 7 pixels (a Chinese character 14),
// besides the heading's insets.
constexpr int kCaptionBytePixels = 7;
constexpr int kCaptionMargin = 14;

enum ArrowDirection { kArrowUp, kArrowDown, kArrowLeft, kArrowRight };

// Adds a half and lets the cast truncate toward zero: 2.5 gives 3, while -1.2 becomes -0.7 and
// gives 0.
int RoundHalfUp(double value) { return int(value + 0.5); }

// The pointer lives as long as the string. A const char* argument makes a temporary string, so the
// result must be used within the same full expression, as the callers here do.
const char* Key(const std::string& key) { return key.c_str(); }

// Puts the separator after each item, the last one included; an empty list gives an empty text.
CString JoinItems(const std::vector<CString>& items) {
  CString joined;
  for (const CString& item : items) joined += item + SEP_LEVEL0.c_str();
  return joined;
}

CString JoinNumbers(const std::vector<int>& numbers) {
  CString joined;
  for (int number : numbers) {
    CString item;
    item.Format("%d", number);
    joined += item + SEP_LEVEL0.c_str();
  }
  return joined;
}

void WriteConfigValue(const CString& file, const std::string& key, const CString& value) {
  ::WritePrivateProfileStringA(Key(COLUMN_FILE_SECTION), Key(key), value, file);
}

// The thumb along one axis of the track [trackStart, trackEnd).
void PlaceThumb(int trackStart, int trackEnd, int units, const SCROLLINFO& info, LONG& thumbStart, LONG& thumbEnd) {
  // Units must not be zero, which the caller ensures by testing nMax against nMin first. For a
  // vertical range of 0 to 99 (100 units), a page of 20 and position 50 on a track from 0 to 200,
  // the thumb starts at 100 and is 40 long, so it spans 100 to 140.
  const int length = trackEnd - trackStart;
  int start = trackStart + RoundHalfUp(double(info.nPos - info.nMin) * length / units);
  int size = RoundHalfUp(double(length) * info.nPage / units);
  // A long list would shrink the thumb too far to grab. With 1000 units, a page of 10 and position
  // 990 on a track from 0 to 200 it would be 2 pixels at 198; it is stretched to 20 and moved back
  // to 180 so that it still ends on the track.
  if (size < kMinimumThumb && length > kThumbStretchTrack) {
    size = kMinimumThumb;
    if (start + size > trackEnd) start = trackEnd - size;
  }
  start = std::max(start, trackStart);
  thumbStart = start;
  thumbEnd = std::min(start + size, trackEnd);
}
}  // namespace

// ---- CScrollBarEx ----

BEGIN_MESSAGE_MAP(CScrollBarEx, CStatic)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
END_MESSAGE_MAP()

CScrollBarEx::~CScrollBarEx() { FreeDrawingObjects(); }

// Works from its arguments alone, without touching the window. The arrow buttons are squares as
// large as the bar is thick, and the track lies between them. A vertical client of 17 by 200 is
// trimmed to 15 by 198, which puts the arrows at 1 to 16 and 182 to 197 and the track at 18 to
// 180.
ScrollBarGeometry CScrollBarEx::ComputeGeometry(RECT client, int orientation, const SCROLLINFO& info) {
  RECT r = client;
  // The outlines are drawn on the right and bottom coordinates themselves, so these must lie
  // inside the client area or the lines would be cut off.
  r.right -= 2;
  r.bottom -= 2;
  ScrollBarGeometry g;
  if (orientation == kVertical) {
    const int width = r.right - r.left;
    g.firstArrow = RECT{r.left, r.top + 1, r.right, r.top + width + 1};
    g.secondArrow = RECT{r.left, r.bottom - width - 1, r.right, r.bottom - 1};
    g.track = RECT{r.left, g.firstArrow.bottom + kArrowGap, r.right, g.secondArrow.top - kArrowGap};
    // The thumb starts out with no height and stays so when there is no range to scroll; painting
    // then skips it and no click can hit it.
    g.thumb = RECT{g.track.left, g.track.top, g.track.right, g.track.top};
    if (info.nMax != info.nMin)
      PlaceThumb(g.track.top, g.track.bottom, info.nMax - info.nMin + 1, info, g.thumb.top, g.thumb.bottom);
  } else {
    const int height = r.bottom - r.top;
    g.firstArrow = RECT{r.left + 1, r.top, r.left + height + 1, r.bottom};
    g.secondArrow = RECT{r.right - height - 1, r.top, r.right - 1, r.bottom};
    g.track = RECT{g.firstArrow.right + kArrowGap, r.top, g.secondArrow.left - kArrowGap, r.bottom};
    g.thumb = RECT{g.track.left, g.track.top, g.track.left, g.track.bottom};
    if (info.nMax != info.nMin)
      PlaceThumb(g.track.left, g.track.right, info.nMax - info.nMin, info, g.thumb.left, g.thumb.right);
  }
  return g;
}

int CScrollBarEx::OnCreate(LPCREATESTRUCT create) {
  if (CStatic::OnCreate(create) == -1) return -1;
  FreeDrawingObjects();
  m_thumbBrush = ::CreateSolidBrush(m_thumbColor);
  m_arrowBrush = ::CreateSolidBrush(m_arrowColor);
  m_framePen = ::CreatePen(PS_SOLID, 1, m_frameColor);
  // The drag timer runs for the whole life of the window; its ticks do nothing unless a mouse move
  // is pending.
  SetTimer(kDragTimer, kDragApplyMs, nullptr);
  return 0;
}

void CScrollBarEx::OnDestroy() {
  KillTimer(kArrowTimer);
  KillTimer(kDragTimer);
  FreeDrawingObjects();
  CStatic::OnDestroy();
}

// Clears each handle after deleting it, so it can run repeatedly: before creation, on destroy and
// again from the destructor.
void CScrollBarEx::FreeDrawingObjects() {
  for (HGDIOBJ* object : {reinterpret_cast<HGDIOBJ*>(&m_thumbBrush), reinterpret_cast<HGDIOBJ*>(&m_arrowBrush),
                          reinterpret_cast<HGDIOBJ*>(&m_framePen)}) {
    if (*object) ::DeleteObject(*object);
    *object = nullptr;
  }
}

void CScrollBarEx::SetColors(COLORREF thumb, COLORREF background) {
  m_thumbColor = thumb;
  m_backgroundColor = background;
  // Before the window exists only the colors are stored, and OnCreate makes the brush from them.
  // Nothing is repainted here; new colors show at the next paint.
  if (m_thumbBrush) {
    ::DeleteObject(m_thumbBrush);
    m_thumbBrush = ::CreateSolidBrush(m_thumbColor);
  }
}

// The native bar still holds range, page and position although it is disabled for the user. On
// false the info is all zero apart from its size and mask.
bool CScrollBarEx::ReadOwnerScrollInfo(SCROLLINFO& info) const {
  info = SCROLLINFO{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!m_owner || !::IsWindow(m_owner->GetSafeHwnd())) return false;
  ::GetScrollInfo(m_owner->GetSafeHwnd(), IsVertical() ? SB_VERT : SB_HORZ, &info);
  return true;
}

void CScrollBarEx::UpdateGeometry() {
  CRect client;
  GetClientRect(&client);
  SCROLLINFO info;
  // The result can be ignored: without an owner the zeroed range has equal ends, which gives an
  // empty thumb.
  ReadOwnerScrollInfo(info);
  m_geometry = ComputeGeometry(client, m_orientation, info);
}

// Reports the background as erased, because OnPaint draws through a buffer and a separate erase
// would flicker.
BOOL CScrollBarEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CScrollBarEx::OutlineRect(CDC& dc, const RECT& rect) const {
  dc.MoveTo(rect.left, rect.top);
  dc.LineTo(rect.right, rect.top);
  dc.LineTo(rect.right, rect.bottom);
  dc.LineTo(rect.left, rect.bottom);
  dc.LineTo(rect.left, rect.top);
}

void CScrollBarEx::DrawArrow(CDC& dc, const RECT& button, int direction) const {
  const bool vertical = direction == kArrowUp || direction == kArrowDown;
  CRect inner(button);
  // Shrinking by a third along the arrow's direction makes it flat: in a button of 15 by 15 an up
  // arrow gets a box 13 wide and 5 high.
  if (vertical) inner.DeflateRect(1, inner.Height() / 3);
  else inner.DeflateRect(inner.Width() / 3, 1);
  const int middleX = (inner.left + inner.right) / 2;
  const int middleY = (inner.top + inner.bottom) / 2;
  POINT corners[3];
  switch (direction) {
    case kArrowUp:
      corners[0] = POINT{middleX, inner.top};
      corners[1] = POINT{inner.left, inner.bottom};
      corners[2] = POINT{inner.right, inner.bottom};
      break;
    case kArrowDown:
      corners[0] = POINT{inner.left, inner.top};
      corners[1] = POINT{inner.right, inner.top};
      corners[2] = POINT{middleX, inner.bottom};
      break;
    case kArrowLeft:
      corners[0] = POINT{inner.left, middleY};
      corners[1] = POINT{inner.right, inner.top};
      corners[2] = POINT{inner.right, inner.bottom};
      break;
    default:
      corners[0] = POINT{inner.left, inner.top};
      corners[1] = POINT{inner.right, middleY};
      corners[2] = POINT{inner.left, inner.bottom};
      break;
  }
  HRGN region = ::CreatePolygonRgn(corners, 3, WINDING);
  ::FillRgn(dc.GetSafeHdc(), region, m_arrowBrush);
  ::DeleteObject(region);
  OutlineRect(dc, button);
}

void CScrollBarEx::OnPaint() {
  BufferedPaint paint(this, m_backgroundColor);
  if (paint.IsEmpty()) return;
  CDC* dc = paint.Memory();
  // Computed anew at each paint, so the thumb follows scrolling that did not start in this bar.
  UpdateGeometry();
  ScopedSelect selectedPen(dc->GetSafeHdc(), m_framePen ? m_framePen : ::GetStockObject(BLACK_PEN));
  // The thumb is filled before the track is outlined, so that the frame stays visible along its
  // edges.
  if (m_thumbBrush && !::IsRectEmpty(&m_geometry.thumb)) ::FillRect(dc->GetSafeHdc(), &m_geometry.thumb, m_thumbBrush);
  OutlineRect(*dc, m_geometry.track);
  DrawArrow(*dc, m_geometry.firstArrow, IsVertical() ? kArrowUp : kArrowLeft);
  DrawArrow(*dc, m_geometry.secondArrow, IsVertical() ? kArrowDown : kArrowRight);
  paint.Present();
}

void CScrollBarEx::OnLButtonDown(UINT, CPoint point) {
  // Capture and the clipped cursor keep the moves coming to the bar while the button is down. Both
  // must be undone in OnLButtonUp, or the mouse would stay confined to the bar.
  SetCapture();
  CRect confine;
  GetWindowRect(&confine);
  if (IsVertical()) confine.InflateRect(kConfineAcross, kConfineAlong);
  else confine.InflateRect(kConfineAlong, kConfineAcross);
  ::ClipCursor(&confine);
  // The hit tests and JumpTo use this geometry, so it has to match the list's present position
  // rather than the last paint.
  UpdateGeometry();
  if (::PtInRect(&m_geometry.firstArrow, point)) {
    // A press only sets the flag and starts the timer; the first line is scrolled by the first
    // tick, 50 ms later.
    m_firstArrowHeld = true;
    SetTimer(kArrowTimer, kArrowRepeatMs, nullptr);
  } else if (::PtInRect(&m_geometry.secondArrow, point)) {
    m_secondArrowHeld = true;
    SetTimer(kArrowTimer, kArrowRepeatMs, nullptr);
  } else if (::PtInRect(&m_geometry.thumb, point)) {
    m_dragAnchor = point;
    m_dragging = true;
  } else if (::PtInRect(&m_geometry.track, point)) {
    JumpTo(point);
  }
}

void CScrollBarEx::OnLButtonUp(UINT, CPoint) {
  ::ClipCursor(nullptr);
  ReleaseCapture();
  // A move that is still pending is kept, and the next drag tick applies it, so the list ends
  // where the mouse was last seen in the drag.
  m_dragging = false;
  if (m_firstArrowHeld || m_secondArrowHeld) {
    m_firstArrowHeld = false;
    m_secondArrowHeld = false;
    KillTimer(kArrowTimer);
  }
}

void CScrollBarEx::OnMouseMove(UINT, CPoint point) {
  if (!m_dragging) return;
  // Overwrites the previous point: only the newest position counts when the timer fires.
  m_pendingDrag = point;
  m_dragPending = true;
}

void CScrollBarEx::OnTimer(UINT_PTR id) {
  if (id == kArrowTimer) {
    if (m_firstArrowHeld) IsVertical() ? ScrollLineUp() : ScrollLineLeft();
    else if (m_secondArrowHeld) IsVertical() ? ScrollLineDown() : ScrollLineRight();
  } else if (id == kDragTimer && m_dragPending) {
    // Cleared before the drag is applied, so each recorded move is used once.
    m_dragPending = false;
    ApplyDrag(m_pendingDrag);
  }
}

void CScrollBarEx::ScrollOwnerBy(int units) {
  if (!m_owner) return;
  // LVM_SCROLL wants pixels. The vertical bar counts rows, so 3 rows with a row step of 20 become
  // 60 pixels, while the horizontal units are passed on as they are.
  const int pixels = IsVertical() ? units * m_rowStep : units;
  m_owner->SendMessage(LVM_SCROLL, IsVertical() ? 0 : WPARAM(pixels), IsVertical() ? LPARAM(pixels) : 0);
  m_owner->Invalidate();
}

// Brings the near end of the thumb to the click. With a range of 0 to 99, a page of 20 and a track
// of 200, a click at offset 150 gives 74; past the thumb the page is taken off, giving 54, so the
// thumb's far end lands close to the click. A click before the thumb keeps the full figure, which
// moves its start there.
void CScrollBarEx::JumpTo(CPoint point) {
  SCROLLINFO info;
  if (!ReadOwnerScrollInfo(info)) return;
  // Redrawing is off while the list scrolls, so it is painted once at the new position. It must be
  // turned on again before the Invalidate below.
  m_owner->SendMessage(WM_SETREDRAW, FALSE, 0);
  const RECT& track = m_geometry.track;
  const int offset = IsVertical() ? point.y - track.top : point.x - track.left;
  const int length = IsVertical() ? track.bottom - track.top : track.right - track.left;
  int position = info.nMin;
  if (length > 0) position += RoundHalfUp(double(info.nMax - info.nMin) * offset / length);
  const bool beyondThumb = IsVertical() ? point.y > m_geometry.thumb.bottom : point.x > m_geometry.thumb.right;
  if (beyondThumb) position -= int(info.nPage);
  position = std::max(info.nMin, std::min(position, info.nMax));
  ScrollOwnerBy(position - info.nPos);
  m_owner->SendMessage(WM_SETREDRAW, TRUE, 0);
  m_owner->Invalidate();
}

void CScrollBarEx::ApplyDrag(CPoint point) {
  SCROLLINFO info;
  if (!ReadOwnerScrollInfo(info)) return;
  UpdateGeometry();
  const RECT& track = m_geometry.track;
  const int length = IsVertical() ? track.bottom - track.top : track.right - track.left;
  const int moved = IsVertical() ? point.y - m_dragAnchor.y : point.x - m_dragAnchor.x;
  if (length <= 0) return;
  const int delta = RoundHalfUp(double(info.nMax - info.nMin) * moved / length);
  // The anchor stays put when the move is too small for one unit, so slow movement adds up instead
  // of being lost. With a range of 0 to 9 on a track of 200, 11 pixels give 0.495 and do nothing;
  // at 12 pixels the result is 0.54 and the list moves by one.
  if (delta == 0) return;
  const int position = std::max(info.nMin, std::min(info.nPos + delta, info.nMax));
  ScrollOwnerBy(position - info.nPos);
  // The next move is measured from here, because the list's position already includes this one.
  m_dragAnchor = point;
}

// The line steps send the owner the message its native bar would send, so the list does its usual
// line scrolling, and then mark the bar to show the new position.
void CScrollBarEx::ScrollLineUp() {
  if (m_owner) m_owner->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  Refresh();
}

void CScrollBarEx::ScrollLineDown() {
  if (m_owner) m_owner->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  Refresh();
}

void CScrollBarEx::ScrollLineLeft() {
  if (m_owner) m_owner->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  Refresh();
}

void CScrollBarEx::ScrollLineRight() {
  if (m_owner) m_owner->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  Refresh();
}

void CScrollBarEx::Refresh() {
  if (::IsWindow(m_hWnd)) Invalidate();
}

// ---- CScrollListCtrl ----

BEGIN_MESSAGE_MAP(CScrollListCtrl, CListControl)
ON_WM_NCCALCSIZE()
ON_WM_ERASEBKGND()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_MOUSEWHEEL()
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

void CScrollListCtrl::PreSubclassWindow() {
  SetListFont(CGDIMgr::Instance().GetListFont());
  CListControl::PreSubclassWindow();
}

void CScrollListCtrl::InitScrollBars() {
  // The layer's plain scroll bars stand in for the flat ones; both are
  // disabled, as the drawn bars do the scrolling.
  ::EnableScrollBar(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
  const struct {
    CScrollBarEx& bar;
    DWORD style;
    int orientation;
  } bars[] = {{m_horizontalBar, kHorizontalBarStyle, CScrollBarEx::kHorizontal},
              {m_verticalBar, kVerticalBarStyle, CScrollBarEx::kVertical}};
  for (const auto& entry : bars) {
    // Existing bars are left alone, as LoadColumns comes through here each time it runs.
    if (::IsWindow(entry.bar.GetSafeHwnd())) continue;
    entry.bar.Create("", entry.style, CRect(0, 0, 0, 0), this, kBarId);
    entry.bar.SetOwner(this);
    entry.bar.SetOrientation(entry.orientation);
  }
  UpdateScrollLayout();
}

void CScrollListCtrl::UpdateScrollLayout() {}

void CScrollListCtrl::PlaceScrollBars() {}

void CScrollListCtrl::SetScrollBarColors(COLORREF thumb, COLORREF background) {
  m_horizontalBar.SetColors(thumb, background);
  m_verticalBar.SetColors(thumb, background);
}

// This only marks the bars. They read the list's position when their own paint comes, which is why
// the handlers below may call it before the base class has scrolled.
void CScrollListCtrl::InvalidateBars() {
  if (::IsWindow(m_horizontalBar.GetSafeHwnd())) m_horizontalBar.Invalidate();
  if (::IsWindow(m_verticalBar.GetSafeHwnd())) m_verticalBar.Invalidate();
}

void CScrollListCtrl::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  // The bars are child windows within the list's client area; without this style the list would
  // paint over them.
  if (!(GetStyle() & WS_CLIPCHILDREN)) ModifyStyle(0, WS_CLIPCHILDREN);
  // The default handling has to come first: it turns the proposed window rectangle into the client
  // rectangle that is widened below.
  Default();
  // The client area takes back exactly what the native bars took, so they
  // lie outside it while the border stays and no row or column of the
  // client lies beyond the window's edge.
  if (calcValidRects && m_ownBars && params) {
    const DWORD style = GetStyle();
    if (style & WS_VSCROLL) params->rgrc[0].right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) params->rgrc[0].bottom += ::GetSystemMetrics(SM_CYHSCROLL);
  }
}

// The erase message serves to match the drawn bars to the native ones: the list's style bits tell
// which directions currently need scrolling.
BOOL CScrollListCtrl::OnEraseBkgnd(CDC*) {
  const DWORD style = GetStyle();
  if (::IsWindow(m_horizontalBar.GetSafeHwnd())) m_horizontalBar.ShowWindow((style & WS_HSCROLL) ? SW_SHOW : SW_HIDE);
  if (::IsWindow(m_verticalBar.GetSafeHwnd())) m_verticalBar.ShowWindow((style & WS_VSCROLL) ? SW_SHOW : SW_HIDE);
  return TRUE;
}

void CScrollListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  InvalidateBars();
  CListControl::OnKeyDown(key, repeat, flags);
}

void CScrollListCtrl::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  InvalidateBars();
  CListControl::OnKeyUp(key, repeat, flags);
}

BOOL CScrollListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
  InvalidateBars();
  return CListControl::OnMouseWheel(flags, delta, point);
}

void CScrollListCtrl::OnPaint() {
  // Covers position changes that came by neither key nor wheel, such as scrolling from code, since
  // those repaint the list too.
  InvalidateBars();
  CListControl::OnPaint();
}

void CScrollListCtrl::OnSize(UINT type, int width, int height) {
  CListControl::OnSize(type, width, height);
  UpdateScrollLayout();
}

// ---- CListCtlEx ----

bool ColumnConfig::IsUsable(int index) const {
  // The negative test comes before the cast, which would turn -1 into a huge size. The four lists
  // are read from separate keys and may differ in length, so the index must fit each of them.
  const auto within = [index](size_t size) { return index >= 0 && size_t(index) < size; };
  return within(ids.size()) && within(names.size()) && within(widths.size()) && within(aligns.size());
}

std::vector<CString> CListCtlEx::ReadConfigTexts(const CString& file, const char* key) {
  // The profile call cuts a longer value to fit, leaving at most 1999 bytes of it; a missing key
  // reads as an empty text.
  char buffer[kConfigBuffer] = {0};
  ::GetPrivateProfileStringA(Key(COLUMN_FILE_SECTION), key, "", buffer, sizeof buffer, file);
  std::vector<std::string> pieces;
  SplitString(buffer, SEP_LEVEL0, &pieces, true, true);
  std::vector<CString> texts;
  texts.reserve(pieces.size());
  for (const std::string& piece : pieces) texts.emplace_back(piece.c_str());
  return texts;
}

std::vector<int> CListCtlEx::ReadConfigNumbers(const CString& file, const char* key) {
  std::vector<int> numbers;
  // A piece that is not a number counts as 0.
  for (const CString& text : ReadConfigTexts(file, key)) numbers.push_back(std::atoi(text));
  return numbers;
}

// The user indexes point into the parallel lists of all columns and give the order shown. Without
// names the result is false, and widths and aligns are left as they were.
bool CListCtlEx::ReadColumnConfig(const CString& file, ColumnConfig& config) {
  config.userIndexes = ReadConfigNumbers(file, Key(COLKEY_UserColumnIndexs));
  config.ids = ReadConfigTexts(file, Key(COLKEY_AllColumnIDs));
  config.names = ReadConfigTexts(file, Key(COLKEY_AllColumnNames));
  if (config.names.empty()) return false;
  config.widths = ReadConfigNumbers(file, Key(COLKEY_AllColumnWidths));
  config.aligns = ReadConfigNumbers(file, Key(COLKEY_AllColumnAligns));
  return true;
}

BOOL CListCtlEx::LoadColumns(const CString& file) {
  m_configPath = file;
  // Done before the file is read, so the list has its bars even when loading fails.
  InitScrollBars();
  ColumnConfig config;
  if (!ReadColumnConfig(file, config)) return FALSE;
  // A placeholder column 0 lets the first real column take any alignment.
  std::vector<CString> keys;
  for (int index : config.userIndexes) {
    if (!config.IsUsable(index)) {
      CMyLog::Instance().Log("CListCtlEx::LoadColumns", __LINE__, 1, 0, "列配置文件%s的列序号%d无对应列，已跳过",
                             file.GetString(), index);
      continue;
    }
    const size_t k = size_t(index);
    if (keys.empty()) InsertColumn(0, "", LVCFMT_LEFT);
    // The offset of one skips the placeholder. With user indexes 2, 0, 9 and five known columns,
    // columns 2 and 0 go in at 1 and 2 and 9 is skipped; deleting the placeholder then moves them
    // to 0 and 1, the positions their keys take in the list.
    InsertColumn(int(keys.size()) + 1, config.names[k], config.aligns[k], config.widths[k]);
    keys.push_back(config.ids[k]);
  }
  if (!keys.empty()) DeleteColumn(0);
  SetColumnKeys(keys);
  return TRUE;
}

void CListCtlEx::SaveColumns(const CString& file) {
  if (file.IsEmpty()) return;
  ColumnConfig config;
  ReadColumnConfig(file, config);
  const int columns = GetColumnCount();
  // Columns are matched to the stored indexes by position alone. If the counts differ, for
  // instance because loading skipped an index, captions and widths would go to the wrong columns,
  // so nothing is written.
  if (int(config.userIndexes.size()) != columns) return;
  for (int column = 0; column < columns; ++column) {
    // Only shown columns are updated; the others keep what was read, and since whole lists are
    // written back, their entries survive.
    const int index = config.userIndexes[size_t(column)];
    if (!config.IsUsable(index)) continue;
    ColumnLook look;
    if (!ReadColumn(column, look)) continue;
    const size_t k = size_t(index);
    config.names[k] = look.caption;
    config.aligns[k] = look.format & LVCFMT_JUSTIFYMASK;
    // A locked column keeps its stored width, whatever width it has on screen.
    if (!IsColumnLocked(column)) config.widths[k] = look.width;
  }
  const bool english = CConfigMgr::Instance().GetLanguage() == kEnglish;
  WriteConfigValue(file, english ? COLKEY_AllColumnNamesEn : COLKEY_AllColumnNames, JoinItems(config.names));
  WriteConfigValue(file, english ? COLKEY_AllColumnWidthsEn : COLKEY_AllColumnWidths, JoinNumbers(config.widths));
  WriteConfigValue(file, COLKEY_AllColumnAligns, JoinNumbers(config.aligns));
}

int CListCtlEx::CaptionWidth(const CString& caption, int least) {
  // Sixteen bytes of caption need 16 * 7 + 14 = 126 pixels; eight bytes need only 70, so a minimum
  // of 100 applies.
  return std::max(least, int(caption.GetLength()) * kCaptionBytePixels + kCaptionMargin);
}

int CListCtlEx::DefaultWidth(const CString& caption) { return CaptionWidth(caption, kDefaultWidth); }

// The English caption a column takes before the user names it: its key in
// words ("remainAmount" "Remain Amount", "exch_date" "Exch Date", "instID"
// "Inst ID"); a column without a key keeps its caption.
CString CListCtlEx::EnglishCaptionOfKey(const CString& key, const CString& caption) {
  const std::string id = static_cast<const char*>(key);
  std::string words;
  for (size_t i = 0; i < id.size(); ++i) {
    // The character functions need an unsigned value; a plain char above 127 could be negative,
    // which they do not allow.
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (c == '_' || c == ' ') {
      // Leading separators are dropped and a run of them gives one space.
      if (!words.empty() && words.back() != ' ') words += ' ';
      continue;
    }
    const bool upper = std::isupper(c) != 0;
    // A capital starts a new word only right after a small letter. This keeps "ID" together in
    // "instID", and "bid1Price" stays one word, "Bid1Price", because a digit comes before the
    // capital.
    const bool afterLower = i > 0 && std::islower(static_cast<unsigned char>(id[i - 1])) != 0;
    if (upper && afterLower && !words.empty() && words.back() != ' ') words += ' ';
    const bool first = words.empty() || words.back() == ' ';
    words += first ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words.empty() ? caption : CString(words.c_str());
}

int CListCtlEx::WriteDefaultColumns(const CString& file, const std::vector<CString>& ids,
                                    const std::vector<CString>& names, const std::vector<int>& least) {
  // Returns 0 and writes nothing when there are no columns or the two lists do not pair up.
  if (ids.empty() || names.empty() || ids.size() != names.size()) return 0;
  std::vector<CString> englishNames;
  std::vector<int> positions, widths, englishWidths, zeros;
  for (size_t i = 0; i < ids.size(); ++i) {
    englishNames.push_back(EnglishCaptionOfKey(ids[i], names[i]));
    positions.push_back(int(i));
    // The list of minimum widths may be shorter than the columns, and an entry can only raise the
    // default: 80 still gives 100, while 150 gives at least 150.
    widths.push_back(CaptionWidth(names[i], i < least.size() ? std::max(kDefaultWidth, least[i]) : kDefaultWidth));
    englishWidths.push_back(kDefaultWidthEnglish);
    zeros.push_back(0);
  }
  WriteConfigValue(file, COLKEY_AllColumnIDs, JoinItems(ids));
  WriteConfigValue(file, COLKEY_AllColumnNames, JoinItems(names));
  WriteConfigValue(file, COLKEY_AllColumnNamesEn, JoinItems(englishNames));
  WriteConfigValue(file, COLKEY_AllColumnWidths, JoinNumbers(widths));
  WriteConfigValue(file, COLKEY_AllColumnWidthsEn, JoinNumbers(englishWidths));
  WriteConfigValue(file, COLKEY_AllColumnAligns, JoinNumbers(zeros));
  WriteConfigValue(file, COLKEY_DefaultColumnIndexs, JoinNumbers(positions));
  WriteConfigValue(file, COLKEY_ShowFlag, JoinNumbers(zeros));
  // The user's choice starts as every column in the given order, replacing a choice already in the
  // file.
  WriteConfigValue(file, COLKEY_UserColumnIndexs, JoinNumbers(positions));
  return 1;
}

// Replaces the whole key table, so the keys must be in the order of the columns on screen. The
// sort mark is cleared as it belonged to the former columns.
void CListCtlEx::SetColumnKeys(const std::vector<CString>& keys) {
  ClearColumnInfos();
  for (size_t position = 0; position < keys.size(); ++position) AddColumnInfo(keys[position], int(position));
  m_header.ClearSortMark();
}

void CListCtlEx::ResetList() {
  CListControl::DeleteAllItems();
  // Removes the first column each time, as the remaining ones move down after each deletion.
  for (int column = GetColumnCount(); column > 0; --column) DeleteColumn(0);
}

BOOL CListCtlEx::SetItemTextByKey(int row, const CString& key, const char* text) {
  const int column = FindColumnById(key);
  // An unknown key leaves the row untouched, so callers may set a column that the user has not
  // chosen to show.
  if (column < 0) return FALSE;
  return SetItemText(row, column, text);
}
