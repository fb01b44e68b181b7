/*
 * Puts drawn scroll bars on a window by hooking its window procedure. The hook lets the window's
 * former procedure handle a message first, then passes it to the shown bars registered for that
 * window: painting messages redraw a bar, and presses on it become scroll messages. These go to
 * the owner with the bar's address in lParam, and the bar leaves its own position alone; only a
 * thumb drag in list mode scrolls the watched window directly. Drawing, hit testing and dragging
 * share one set of geometry methods, so they agree on where a part lies. A derived class paints
 * the parts, here with three solid brushes.
 */
#include "client/controls/DrawScrollBar.h"

#include <algorithm>
#include <vector>

#include "client/controls/DrawHelpers.h"
#include "client/controls/WndMsgPass.h"
#include <commctrl.h>

namespace {
constexpr BYTE kNoHotPart = 0xF0;  // hot part -1, normal
constexpr float kArrowScale = 0.4f;

// The part fills the upper four bits and the state the lower: part 2 with state 1 gives 0x21, and
// part -1 is cut to 15, so with state 0 it gives 0xF0.
BYTE MakeHotState(int part, int state) { return BYTE(((part & 0x0F) << 4) | (state & 0x0F)); }

bool InRect(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Whether the object still hooks the window (a bar may go while an earlier
// procedure of the window runs).
bool StillListening(HWND window, void* listener) {
  WndProcData current;
  if (!CWndProcDataMgr::Instance().GetProcData(window, current)) return false;
  return std::find(current.listeners.begin(), current.listeners.end(), listener) != current.listeners.end();
}
}  // namespace

int CDrawScrollBar::s_repeatingPart = -1;

// Turns a scroll code into the position it leads to, held between nMin and the last position that
// still shows a full page. For a range of 0 to 99 and a page of 10 that is 90, so SB_BOTTOM starts
// as 99 and ends as 90. An unlisted code starts from the present position and reports false
// through known, which may be null.
int ScrollCodePosition(const SCROLLINFO& info, int code, int track, bool* known) {
  int position = info.nPos;
  bool isKnown = true;
  switch (code) {
    case SB_LINEUP:
      position -= 1;
      break;
    case SB_LINEDOWN:
      position += 1;
      break;
    case SB_PAGEUP:
      position -= int(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += int(info.nPage);
      break;
    case SB_THUMBTRACK:
      position = track;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      isKnown = false;
      break;
  }
  if (known) *known = isKnown;
  const int last = std::max(info.nMin, info.nMax - int(info.nPage) + 1);
  return std::clamp(position, info.nMin, last);
}

CDrawScrollBar::CDrawScrollBar()
    : m_hotState(kNoHotPart),
      m_delayTimer(this, &CDrawScrollBar::OnTimer),
      m_repeatTimer(this, &CDrawScrollBar::OnTimer) {
  m_info.cbSize = sizeof(SCROLLINFO);
}

CDrawScrollBar::~CDrawScrollBar() {
  m_delayTimer.Stop();
  m_repeatTimer.Stop();
  if (m_drawingDc) ::ReleaseDC(m_watched, m_drawingDc);
  if (!m_watched) return;
  CWndProcDataMgr& registry = CWndProcDataMgr::Instance();
  // The record is copied before this bar is removed, because the first procedure is still needed
  // afterwards.
  WndProcData record;
  registry.GetProcData(m_watched, record);
  registry.Remove(m_watched, this);
  // The last bar of a window that still lives gives the window its own
  // procedure back, so that nothing calls a hook without a record.
  if (!registry.Contains(m_watched) && ::IsWindow(m_watched) && record.firstProcedure &&
      ::GetWindowLongPtr(m_watched, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&CDrawScrollBar::SharedWindowProc))
    ::SetWindowLongPtr(m_watched, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(record.firstProcedure));
}

BOOL CDrawScrollBar::AttachWindow(HWND watched, HWND owner) {
  if (!::IsWindow(watched) || !::IsWindow(owner)) return FALSE;
  m_watched = watched;
  m_owner = owner;
  CWndProcDataMgr& registry = CWndProcDataMgr::Instance();
  WNDPROC previous = nullptr;
  // Only the first bar of a window swaps the procedure. A second swap would return the shared
  // procedure as the previous one, and calling that as the window's own would recurse without end.
  if (!registry.Contains(watched)) {
    previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(watched, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CDrawScrollBar::SharedWindowProc)));
    m_previousProcedure = previous;
  }
  registry.Add(watched, this, previous);
  return TRUE;
}

void CDrawScrollBar::SetBarRect(const RECT* rect) {
  m_barRect = *rect;
  // Arrows are as long as the bar is thick, judged by the bar type in force at this call.
  m_arrowLength = m_barType == SB_VERT ? rect->right - rect->left : rect->bottom - rect->top;
}

// The whole structure is taken over whatever its mask says, so every field must be filled. Nothing
// is redrawn here.
int CDrawScrollBar::SetScrollInfo(const SCROLLINFO* info) {
  m_info = *info;
  return 1;
}

int CDrawScrollBar::GetScrollInfo(SCROLLINFO* info) const {
  *info = m_info;
  return 1;
}

int CDrawScrollBar::BarLength() const {
  return m_barType == SB_VERT ? m_barRect.bottom - m_barRect.top : m_barRect.right - m_barRect.left;
}

int CDrawScrollBar::BarThickness() const {
  return m_barType == SB_VERT ? m_barRect.right - m_barRect.left : m_barRect.bottom - m_barRect.top;
}

// A bar too short for both arrows is split between them: with arrows of 16, a length of 20 gives
// 10 each and no track.
int CDrawScrollBar::GetArrowLength() const {
  const int length = BarLength();
  return length < 2 * m_arrowLength ? length / 2 : m_arrowLength;
}

int CDrawScrollBar::GetTrackLength() const { return BarLength() - 2 * GetArrowLength(); }

int CDrawScrollBar::GetThumbLength() const {
  const int track = GetTrackLength();
  const int thickness = BarThickness();
  const double range = double(m_info.nMax) - m_info.nMin + 1;
  // No thumb on a track no longer than the bar is thick, nor for an empty
  // range.
  if (thickness >= track || range <= 0) return 0;
  // A page of 10 in 0 to 99 on a track of 200 gives 20. A page of 5 gives 10, which a bar 16 thick
  // raises to 16, so the thumb stays large enough to grab.
  const int length = int(double(m_info.nPage) / range * track);
  return std::max(length, thickness);
}

// Maps a position to the thumb's distance from the first arrow. With a range of 0 to 99, page 10,
// track 200 and thumb 20, the last position is 90 and the free room 180, so position 45 lands at
// 90. When everything fits on one page the thumb stays at 0.
int CDrawScrollBar::ThumbOffsetFromPos(int position) const {
  const int last = m_info.nMax - m_info.nMin - int(m_info.nPage) + 1;
  const int room = GetTrackLength() - GetThumbLength();
  if (last <= 0 || room <= 0) return 0;
  position = std::clamp(position, m_info.nMin, std::max(m_info.nMin, last));
  return int(double(position - m_info.nMin) / last * room);
}

// The way back from ThumbOffsetFromPos, needed while dragging. In the same example offset 90 gives
// 45, and 91 gives 45.5, cut to 45.
int CDrawScrollBar::PosFromThumbOffset(int offset) const {
  const int last = m_info.nMax - m_info.nMin - int(m_info.nPage) + 1;
  const int thumb = GetThumbLength();
  const int track = GetTrackLength();
  const int room = track - thumb;
  if (room <= 0 || last <= 0) return m_info.nMin;
  if (offset < 1) offset = 0;
  if (offset + thumb > track) offset = room;
  const int position = int(double(offset) / room * last + m_info.nMin);
  return std::clamp(position, m_info.nMin, std::max(m_info.nMin, last));
}

// Rectangles are measured from the bar's own corner. The offset is a parameter so that a drag can
// show the thumb apart from nPos. A length of 232, arrows of 16, offset 90 and thumb 20 give the
// first page 16 to 106, the thumb 106 to 126 and the second page 126 to 216.
RECT CDrawScrollBar::GetPartRect(int part, int thumbOffset) const {
  const int length = BarLength();
  const int thickness = BarThickness();
  const int arrow = GetArrowLength();
  const int thumb = GetThumbLength();
  int from = 0, to = 0;
  switch (part) {
    case kFirstArrow:
      from = 0;
      to = arrow;
      break;
    case kSecondArrow:
      from = length - arrow;
      to = length;
      break;
    case kTrack:
      from = arrow;
      to = length - arrow;
      break;
    case kFirstPage:
      from = arrow;
      to = arrow + thumbOffset;
      break;
    case kThumb:
      from = arrow + thumbOffset;
      to = arrow + thumbOffset + thumb;
      break;
    case kSecondPage:
      from = arrow + thumbOffset + thumb;
      to = length - arrow;
      break;
    default:
      break;
  }
  // A part without room becomes empty instead of reversed.
  if (to < from) to = from;
  return m_barType == SB_VERT ? RECT{0, from, thickness, to} : RECT{from, 0, to, thickness};
}

int CDrawScrollBar::HitTest(POINT local) const {
  const int offset = ThumbOffsetFromPos(m_info.nPos);
  for (int part : {kFirstArrow, kSecondArrow, kFirstPage, kSecondPage, kThumb})
    if (InRect(GetPartRect(part, offset), local)) return part;
  return -1;
}

void CDrawScrollBar::Draw(HDC dc, int thumbOffset) {
  const int width = m_barRect.right - m_barRect.left, height = m_barRect.bottom - m_barRect.top;
  if (width <= 0 || height <= 0) return;
  // Without a DC of the caller the bar draws into the DC of the watched
  // window that it takes at its first drawing and keeps: that DC follows
  // the window as it moves, is sized, shown or covered.
  if (!dc) {
    if (!m_drawingDc && m_watched)
      m_drawingDc = (m_drawFlags & kDrawWindow) ? ::GetWindowDC(m_watched) : ::GetDC(m_watched);
    dc = m_drawingDc;
  }
  if (!dc) return;
  // The parts are painted into a bitmap and copied in one go, so that no half-drawn bar shows on
  // the screen.
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const RECT whole = {0, 0, width, height};
  DrawBack(memory, &whole);
  const int hotPart = GetHotPart(), hotKind = GetHotStateKind();
  auto stateOf = [&](int part) { return hotPart == part ? hotKind : kNormal; };
  const RECT first = GetPartRect(kFirstArrow, thumbOffset), second = GetPartRect(kSecondArrow, thumbOffset);
  const RECT before = GetPartRect(kFirstPage, thumbOffset), after = GetPartRect(kSecondPage, thumbOffset);
  const RECT thumb = GetPartRect(kThumb, thumbOffset);
  DrawFirstArrow(memory, &first, stateOf(kFirstArrow));
  DrawSecondArrow(memory, &second, stateOf(kSecondArrow));
  DrawFirstPage(memory, &before, stateOf(kFirstPage));
  DrawSecondPage(memory, &after, stateOf(kSecondPage));
  if (!::IsRectEmpty(&thumb)) DrawThumb(memory, &thumb, stateOf(kThumb));
  ::BitBlt(dc, m_barRect.left, m_barRect.top, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

LRESULT CALLBACK CDrawScrollBar::SharedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WndProcData record;
  // A window without a record (its last bar went while a message of it was
  // under way) gets the default handling instead of a null procedure.
  if (!CWndProcDataMgr::Instance().GetProcData(window, record)) return ::DefWindowProc(window, message, wParam, lParam);
  // The former procedure runs first, because a bar has to paint over what it drew and overrule its
  // answer to WM_NCHITTEST.
  LRESULT result = record.firstProcedure ? ::CallWindowProc(record.firstProcedure, window, message, wParam, lParam)
                                         : ::DefWindowProc(window, message, wParam, lParam);
  for (void* listener : record.listeners) {
    // The loop walks a copy of the list, and the call above or an earlier bar may have destroyed
    // this one, so the pointer is checked before it is followed.
    if (!StillListening(window, listener)) continue;
    CDrawScrollBar* bar = static_cast<CDrawScrollBar*>(listener);
    if (bar->m_shown) bar->OnWatchedMessage(message, wParam, lParam, result);
  }
  return result;
}

// The local point is filled in even when it lies outside the bar and the result is false; OnTimer
// relies on that.
bool CDrawScrollBar::LocalPoint(POINT screen, POINT& local) const {
  RECT window;
  ::GetWindowRect(m_watched, &window);
  local.x = screen.x - window.left - m_barRect.left;
  local.y = screen.y - window.top - m_barRect.top;
  return local.x >= 0 && local.y >= 0 && local.x < m_barRect.right - m_barRect.left &&
         local.y < m_barRect.bottom - m_barRect.top;
}

void CDrawScrollBar::OnWatchedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_PAINT || message == WM_NCPAINT) {
    Draw(nullptr, ThumbOffsetFromPos(m_info.nPos));
    return;
  }
  if (message != WM_NCHITTEST && message != WM_NCMOUSEMOVE && message != WM_NCLBUTTONDOWN &&
      message != WM_NCLBUTTONUP && message != WM_NCLBUTTONDBLCLK)
    return;
  // The messages carry screen coordinates, read as signed words because a monitor left of or above
  // the main one has negative ones.
  const POINT screen = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  POINT local;
  if (!LocalPoint(screen, local)) return;
  // HTBORDER makes Windows report clicks on the bar as the non-client button messages handled
  // below.
  if (message == WM_NCHITTEST) result = HTBORDER;
  else if (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK)
    OnButtonDown(local);  // a quick second press counts as a press
  else if (message == WM_NCLBUTTONUP) OnButtonUp(local);
}

void CDrawScrollBar::SetHotState(int part, int state) {
  const BYTE next = MakeHotState(part, state);
  if (next == m_hotState) return;
  m_hotState = next;
  Draw(nullptr, ThumbOffsetFromPos(m_info.nPos));
}

// A press scrolls one step at once, and the delay timer then leads over to the repeat timer. On
// the thumb, DragThumb runs until the drag has ended, so no timer is started.
void CDrawScrollBar::OnButtonDown(POINT local) {
  m_buttonDown = TRUE;
  const int part = HitTest(local);
  SetHotState(part, kPressed);
  if (part == kThumb) {
    DragThumb(local);
    return;
  }
  SendScrollCode(part);
  m_delayTimer.Start(kRepeatDelayMs, FALSE);
}

void CDrawScrollBar::OnButtonUp(POINT local) {
  m_buttonDown = FALSE;
  SetHotState(HitTest(local), kHot);
  m_delayTimer.Stop();
  m_repeatTimer.Stop();
}

void CDrawScrollBar::OnTimer(UINT_PTR timerId) {
  const int hotPart = GetHotPart();
  if (timerId != m_repeatTimer.GetId()) {
    // The delay has passed (the one-shot timer is stopped already).
    m_delayTimer.Stop();
    if (m_buttonDown && hotPart != kThumb) m_repeatTimer.Start(kRepeatIntervalMs, TRUE);
    // Remembering the part lets the repeat stop once another one is hot. One variable serves all
    // bars, as only one press can be repeating under the mouse.
    s_repeatingPart = hotPart;
    return;
  }
  if (!m_buttonDown || s_repeatingPart != hotPart) {
    m_repeatTimer.Stop();
    s_repeatingPart = -1;
    return;
  }
  POINT cursor, local;
  ::GetCursorPos(&cursor);
  LocalPoint(cursor, local);
  // The page parts shrink and grow with the thumb: once paging has brought the thumb under the
  // cursor, the point has left the page part and the repeat ends.
  if (!InRect(GetPartRect(hotPart, ThumbOffsetFromPos(m_info.nPos)), local)) {
    m_repeatTimer.Stop();
    s_repeatingPart = -1;
    return;
  }
  SendScrollCode(hotPart);
}

// Asks the owner to scroll and leaves nPos alone. SendMessage waits for the owner, so a position
// it sets while handling the message already counts at the next timer tick.
void CDrawScrollBar::SendScrollCode(int part) {
  int code;
  switch (part) {
    case kFirstArrow:
      code = SB_LINEUP;
      break;
    case kSecondArrow:
      code = SB_LINEDOWN;
      break;
    case kFirstPage:
      code = SB_PAGEUP;
      break;
    case kSecondPage:
      code = SB_PAGEDOWN;
      break;
    default:
      return;
  }
  const int last = m_info.nMax - m_info.nMin - int(m_info.nPage) + 1;
  // A step at an end is sent as SB_TOP or SB_BOTTOM: in 0 to 99 with page 10, the second arrow at
  // position 90 sends SB_BOTTOM.
  if ((code == SB_LINEUP || code == SB_PAGEUP) && m_info.nPos == m_info.nMin) code = SB_TOP;
  else if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && m_info.nPos == last) code = SB_BOTTOM;
  ::SendMessage(m_owner, ScrollMessage(), WPARAM(code), reinterpret_cast<LPARAM>(this));
}

// Runs its own message loop until the button is released, the foreground window changes or the
// program quits. Other messages are still dispatched, so windows keep painting during the drag.
void CDrawScrollBar::DragThumb(POINT local) {
  const bool vertical = m_barType == SB_VERT;
  const int arrow = GetArrowLength();
  ::SetCapture(m_watched);
  HWND foreground = ::GetForegroundWindow();
  m_dragging = TRUE;
  // Keeps the thumb from jumping to the cursor: with an arrow of 16 and offset 90, a press at 110
  // gives 4, and a move to 120 then gives offset 100.
  const int grab = (vertical ? local.y : local.x) - arrow - ThumbOffsetFromPos(m_info.nPos);
  MSG msg;
  for (;;) {
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The quit request is for the program's own loop.
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    if (msg.message == WM_LBUTTONUP) break;
    if (msg.message == WM_MOUSEMOVE) {
      // WM_MOUSEMOVE has client coordinates while the bar is measured from the window's outer
      // corner, so the point is converted by way of the screen.
      POINT point = {short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
      ::ClientToScreen(msg.hwnd, &point);
      RECT window;
      ::GetWindowRect(msg.hwnd, &window);
      const int along = vertical ? point.y - window.top - m_barRect.top : point.x - window.left - m_barRect.left;
      MoveThumbTo(along - arrow - grab);
      ::DispatchMessage(&msg);
      continue;
    }
    if (::GetForegroundWindow() != foreground) {
      // Another program came to the front: the drag ends, and the
      // message that showed it is still handled.
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == m_watched) ::ReleaseCapture();
  m_dragging = FALSE;
  // -1 lies outside the offsets a drag can reach, so the next drag can draw even at offset 0.
  m_dragOffset = -1;
  m_buttonDown = FALSE;
  ::SendMessage(m_owner, ScrollMessage(), MAKEWPARAM(SB_THUMBPOSITION, m_info.nTrackPos),
                reinterpret_cast<LPARAM>(this));
}

// Holds the thumb between 0 and the free room, and skips the redraw while the mouse moves on past
// an end: with a room of 180, offsets 200 and 230 in a row draw and report 180 once.
void CDrawScrollBar::MoveThumbTo(int offset) {
  if (offset == m_dragOffset) return;
  if (offset > 0) {
    const int limit = GetTrackLength() - GetThumbLength();
    if (offset > limit) {
      if (m_dragOffset == limit) return;
      offset = limit;
    }
  } else {
    if (m_dragOffset == 0) return;
    offset = 0;
  }
  m_dragOffset = offset;
  Draw(nullptr, offset);
  TrackTo(PosFromThumbOffset(offset));
}

void CDrawScrollBar::TrackTo(int position) {
  if (!(m_drawFlags & kScrollList)) {
    // The message is posted so that the drag loop does not wait for the owner. It carries just the
    // low 16 bits of the position; the whole value is in nTrackPos.
    m_info.nTrackPos = position;
    ::PostMessage(m_owner, ScrollMessage(), MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(this));
    return;
  }
  SCROLLINFO vertical = {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS};
  SCROLLINFO horizontal = vertical;
  ::GetScrollInfo(m_watched, SB_VERT, &vertical);
  ::GetScrollInfo(m_watched, SB_HORZ, &horizontal);
  RECT client;
  ::GetClientRect(m_watched, &client);
  int dx = 0, dy = 0;
  // A list without a page or range has nothing to scroll.
  if (m_barType == SB_VERT && vertical.nPage > 0 && vertical.nMax + 1 > 0) {
    // LVM_SCROLL takes a distance in pixels, so the height of the whole content is worked out
    // first: nMax 99, page 10 and a client height of 200 give 2000, and going from 40 to 45
    // scrolls by 100.
    const int pixels = (vertical.nMax + 1) * (client.bottom - client.top) / int(vertical.nPage);
    dy = (position - vertical.nPos) * pixels / (vertical.nMax + 1);
  } else if (m_barType != SB_VERT && horizontal.nPage > 0 && horizontal.nMax + 1 > 0) {
    const int pixels = (horizontal.nMax + 1) * (client.right - client.left) / int(horizontal.nPage);
    dx = (position - horizontal.nPos) * pixels / (horizontal.nMax + 1);
  }
  ::SendMessage(m_watched, LVM_SCROLL, WPARAM(dx), LPARAM(dy));
  // No scroll message goes to the owner on this path, so the bar stores the position itself and
  // later paints find the thumb in place.
  m_info.nPos = m_info.nTrackPos = position;
}

CColorScrollBar::CColorScrollBar()
    : m_backBrush(::CreateSolidBrush(kBackground)),
      m_thumbBrush(::CreateSolidBrush(kThumb)),
      m_frameBrush(::CreateSolidBrush(kFrame)) {}

CColorScrollBar::~CColorScrollBar() {
  ::DeleteObject(m_backBrush);
  ::DeleteObject(m_thumbBrush);
  ::DeleteObject(m_frameBrush);
}

// The brushes are passed to the fill calls and not kept selected in a DC, so the old one can be
// deleted between paints. The new colour shows at the next drawing.
void CColorScrollBar::Replace(HBRUSH& brush, COLORREF color) {
  ::DeleteObject(brush);
  brush = ::CreateSolidBrush(color);
}

// First, second and third stand for frame, thumb and background; the frame brush also fills the
// arrows.
void CColorScrollBar::SetFirstBrushColor(COLORREF color) { Replace(m_frameBrush, color); }
void CColorScrollBar::SetSecondBrushColor(COLORREF color) { Replace(m_thumbBrush, color); }
void CColorScrollBar::SetThirdBrushColor(COLORREF color) { Replace(m_backBrush, color); }

void CColorScrollBar::DrawBack(HDC dc, const RECT* bar) {
  ::FillRect(dc, bar, m_backBrush);
  ::FrameRect(dc, bar, m_frameBrush);
}

void CColorScrollBar::DrawArrow(HDC dc, const RECT* part, int state, bool first) {
  ::FrameRect(dc, part, m_frameBrush);
  // A pressed arrow moves one pixel right and down while its frame stays.
  const int offset = state == kPressed ? 1 : 0;
  if (GetBarType() == SB_VERT) {
    if (first) DrawTriangleUp(dc, m_frameBrush, *part, kArrowScale, offset);
    else DrawTriangleDown(dc, m_frameBrush, *part, kArrowScale, offset);
  } else if (first) {
    DrawTriangleLeft(dc, m_frameBrush, *part, kArrowScale, offset);
  } else {
    DrawTriangleRight(dc, m_frameBrush, *part, kArrowScale, offset);
  }
}

void CColorScrollBar::DrawFirstArrow(HDC dc, const RECT* part, int state) { DrawArrow(dc, part, state, true); }
void CColorScrollBar::DrawSecondArrow(HDC dc, const RECT* part, int state) { DrawArrow(dc, part, state, false); }

void CColorScrollBar::DrawThumb(HDC dc, const RECT* part, int state) {
  // The thumb gives up one pixel on each side across the bar, 16 becoming 14, so that the frame
  // lines from DrawBack stay visible. The state is not used: a pressed thumb looks like a normal
  // one.
  RECT thumb = *part;
  if (GetBarType() == SB_VERT) ::InflateRect(&thumb, -1, 0);
  else ::InflateRect(&thumb, 0, -1);
  ::FillRect(dc, &thumb, m_thumbBrush);
}
