/*
 * Draws a scroll bar from bitmaps and answers its mouse and scroll-info messages itself, with
 * range, page and position kept in m_si. Geometry() copies that state and the client rectangle
 * into a ScrollGeometry, which painting, hit testing and dragging work from. Presses on the arrows
 * and channel go out through SendScroll, drags through DragThumb and TrackThumb. A press does not
 * move the thumb by itself: nPos changes when SBM_SETSCROLLINFO arrives. m_hot packs the part
 * under the mouse with its state and so picks the bitmap frames.
 */
#include "quotation/controls/dialogs/ScrollBarEx.h"

#include <algorithm>

#include <afxcmn.h>

IMPLEMENT_DYNAMIC(CScrollBarEx, CScrollBar)

namespace {
int g_lastTickPart = -1;  // shared by every bar
constexpr UINT_PTR FirstRepeatTimer = 500, RepeatTimer = 50;
}  // namespace

// ---- geometry ------------------------------------------------------------------------
int ScrollGeometry::ChannelLength() const { return (vertical ? client.Height() : client.Width()) - 2 * ArrowLength(); }

// The thumb takes the share of the channel that the page takes of the range. A client height of
// 130 less two 15-pixel arrows leaves 100, and a page of 10 in 0..99 gives 10 * 100 / 100 = 10
// pixels.
int ScrollGeometry::ThumbLength() const {
  const int L = ChannelLength();
  const double range = double(nMax) - nMin + 1;
  // An empty or inverted range: the thumb fills the channel.
  if (range <= 0) return std::max(L, 0);
  int t = int(double(page) * L / range);
  return std::clamp(t, 0, std::max(L, 0));
}

// Maps pos to pixels past the first arrow. In the same example span is 99 - 0 - 10 + 1 = 90 and
// travel is 100 - 10 = 90, so position 45 puts the thumb 45 pixels in.
int ScrollGeometry::ThumbOffset() const {
  const double span = double(nMax) - nMin - double(page) + 1;
  if (span <= 0) return 0;  // the page covers the whole range
  const int travel = ChannelLength() - ThumbLength();
  return std::max(0, int((pos - nMin) / span * travel));
}

// Before, Thumb and After share their edges, so no pixel along the channel belongs to two of them.
// With a vertical client of 130, O = 45 and T = 10 they cover 15..60, 60..70 and 70..115.
CRect ScrollGeometry::PartRect(int part) const {
  const int A = arrowCx, H = arrowCy;
  const int O = ThumbOffset(), T = ThumbLength();
  if (!vertical) {
    switch (part) {
      case ScrollPart::FirstArrow:
        return CRect(0, 0, A, H);
      case ScrollPart::SecondArrow:
        return CRect(client.right - A, 0, client.right, H);
      case ScrollPart::Channel:
        return CRect(A, 0, client.right - A, H);
      case ScrollPart::Before:
        return CRect(A, 0, A + O, H);
      case ScrollPart::Thumb:
        return CRect(A + O, 0, A + O + T, H);
      case ScrollPart::After:
        return CRect(A + O + T, 0, client.right - A, H);
      default:
        return CRect(0, 0, 0, 0);
    }
  }
  switch (part) {
    case ScrollPart::FirstArrow:
      return CRect(0, 0, client.right, H);
    case ScrollPart::SecondArrow:
      return CRect(0, client.bottom - H, client.right, client.bottom);
    case ScrollPart::Channel:
      return CRect(0, H, client.right, client.bottom - H);
    case ScrollPart::Before:
      return CRect(0, H, A, H + O);
    case ScrollPart::Thumb:
      return CRect(0, H + O, A, H + O + T);
    case ScrollPart::After:
      return CRect(0, H + O + T, A, client.bottom - H);
    default:
      return CRect(0, 0, 0, 0);
  }
}

// The thumb is the remainder after the four other parts, so a point outside the client also counts
// as the thumb. Channel is not tried because it overlaps Before and After.
int ScrollGeometry::HitTest(CPoint pt) const {
  for (int part : {ScrollPart::FirstArrow, ScrollPart::SecondArrow, ScrollPart::Before, ScrollPart::After})
    if (PartRect(part).PtInRect(pt)) return part;
  return ScrollPart::Thumb;
}

// The inverse of ThumbOffset: 45 pixels of 90 gives back position 45. The clamp lets callers pass
// a distance beyond either end; its inner max keeps the upper bound from falling below nMin when
// the page exceeds the range.
int ScrollGeometry::PositionAt(int d, bool centre) const {
  const int travel = ChannelLength() - ThumbLength();
  if (travel <= 0) return nMin;  // nothing to travel: the thumb fills the channel
  const double along = centre ? d + ThumbLength() / 2.0 : d;
  const int p = int(along / travel * (MaxPos() - nMin) + nMin);
  return std::clamp(p, nMin, std::max(nMin, MaxPos()));
}

// ---- the bar ----------------------------------------------------------------------------
CScrollBarEx::CScrollBarEx() { m_si.cbSize = sizeof m_si; }

void CScrollBarEx::PreSubclassWindow() {
  m_arrowCx = m_arrowCy = 15;
  if (!m_notify) m_notify = GetParent();
}

ScrollGeometry CScrollBarEx::Geometry() const {
  ScrollGeometry g;
  if (m_hWnd) GetClientRect(&g.client);
  g.arrowCx = m_arrowCx;
  g.arrowCy = m_arrowCy;
  g.vertical = m_hWnd && Vertical();
  g.nMin = m_si.nMin;
  g.nMax = m_si.nMax;
  g.page = m_si.nPage;
  g.pos = m_si.nPos;
  return g;
}

// The order fixes the indices that BitmapOf and Paint use. This class does not delete the handles,
// so the caller must keep them alive while the bar can paint.
void CScrollBarEx::SetBitmaps(HBITMAP first, HBITMAP second, HBITMAP channel, HBITMAP thumb, HBITMAP grip) {
  m_bitmaps[0] = first;
  m_bitmaps[1] = second;
  m_bitmaps[2] = channel;
  m_bitmaps[3] = thumb;
  m_bitmaps[4] = grip;
}

void CScrollBarEx::GetHotState(int& part, int& state) const {
  // The signed cast brings back part -1: 0xF0 is -16 as a signed char, and -16 >> 4 is -1. A plain
  // BYTE would give 15.
  part = static_cast<signed char>(m_hot) >> 4;
  state = m_hot & 0xF;
}

// Part goes in the high four bits and state in the low four: Thumb (5) pressed (2) is 0x52.
// Callers redraw on TRUE, which spares a repaint on mouse moves that change nothing.
BOOL CScrollBarEx::SetHotState(int part, int state) {
  const BYTE hot = BYTE(((part & 0xF) << 4) | (state & 0xF));
  if (hot == m_hot) return FALSE;
  m_hot = hot;
  return TRUE;
}

SIZE CScrollBarEx::GetBitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (bitmap && ::GetObject(bitmap, sizeof bm, &bm)) return SIZE{bm.bmWidth, bm.bmHeight};
  return SIZE{0, 0};
}

HBITMAP CScrollBarEx::BitmapOf(int part) const {
  switch (part) {
    case ScrollPart::FirstArrow:
      return m_bitmaps[0];
    case ScrollPart::SecondArrow:
      return m_bitmaps[1];
    case ScrollPart::Before:
    case ScrollPart::After:
    case ScrollPart::Channel:
      return m_bitmaps[2];
    case ScrollPart::Thumb:
      return m_bitmaps[3];
    case ScrollPart::Grip:
      return m_bitmaps[4];
    default:
      return nullptr;
  }
}

// Frames have equal width: a bitmap 45 wide with 3 frames gives 15 each, so frame 2 is 30..45. A
// frame number out of range falls back to frame 0.
CRect CScrollBarEx::GetFrameRect(int part, int frame) const {
  const SIZE size = GetBitmapSize(BitmapOf(part));
  if (m_frames <= 1) return CRect(0, 0, size.cx, size.cy);
  const int w = size.cx / m_frames;
  if (frame >= m_frames || frame < 0) frame = 0;
  return CRect(frame * w, 0, frame * w + w, size.cy);
}

namespace {
void Stretch(HDC dc, HBITMAP bitmap, const CRect& src, const CRect& dst) {
  if (!bitmap || dst.IsRectEmpty() || src.IsRectEmpty()) return;
  HDC mem = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::StretchBlt(dc, dst.left, dst.top, dst.Width(), dst.Height(), mem, src.left, src.top, src.Width(), src.Height(),
               SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
}
}  // namespace

// Copies two pixels at each end unscaled along the bar and stretches a single pixel line between
// them, so a long thumb keeps crisp edges. A 10-pixel thumb is drawn as 2 + 6 + 2.
void CScrollBarEx::DrawSlices(HDC dc, HBITMAP bitmap, const CRect& src, const CRect& dst, bool vertical) {
  if (vertical) {
    Stretch(dc, bitmap, CRect(src.left, src.top, src.right, src.top + 2),
            CRect(dst.left, dst.top, dst.right, dst.top + 2));
    Stretch(dc, bitmap, CRect(src.left, src.bottom - 2, src.right, src.bottom),
            CRect(dst.left, dst.bottom - 2, dst.right, dst.bottom));
    Stretch(dc, bitmap, CRect(src.left, src.top + 2, src.right, src.top + 3),
            CRect(dst.left, dst.top + 2, dst.right, dst.bottom - 2));
  } else {
    Stretch(dc, bitmap, CRect(src.left, src.top, src.left + 2, src.bottom),
            CRect(dst.left, dst.top, dst.left + 2, dst.bottom));
    Stretch(dc, bitmap, CRect(src.right - 2, src.top, src.right, src.bottom),
            CRect(dst.right - 2, dst.top, dst.right, dst.bottom));
    Stretch(dc, bitmap, CRect(src.left + 2, src.top, src.left + 3, src.bottom),
            CRect(dst.left + 2, dst.top, dst.right - 2, dst.bottom));
  }
}

// With dragging set, the arrows are not drawn and the thumb sits at thumbOffset; otherwise its
// place follows from nPos and thumbOffset is ignored. Later layers cover earlier ones: background,
// channel, parts, thumb, grip.
void CScrollBarEx::Paint(HDC dc, const CRect& area, int thumbOffset, bool dragging) {
  int hotPart, hotState;
  GetHotState(hotPart, hotState);
  auto frameOf = [&](int part) { return dragging ? 2 : (hotPart == part ? hotState : 0); };
  CBrush bk(m_bkColor);
  ::FillRect(dc, &area, HBRUSH(bk.m_hObject));
  Stretch(dc, m_bitmaps[2], GetFrameRect(ScrollPart::Channel, 0), area);
  ScrollGeometry g = Geometry();
  const bool vertical = g.vertical;
  CRect thumb = g.PartRect(ScrollPart::Thumb);
  if (!dragging) {
    for (int part : {ScrollPart::FirstArrow, ScrollPart::SecondArrow, ScrollPart::Before, ScrollPart::After})
      Stretch(dc, BitmapOf(part), GetFrameRect(part, frameOf(part)), g.PartRect(part));
  } else {
    const CRect channel = g.PartRect(ScrollPart::Channel);
    const int T = g.ThumbLength();
    thumb = vertical ? CRect(0, channel.top + thumbOffset, m_arrowCx, channel.top + thumbOffset + T)
                     : CRect(channel.left + thumbOffset, 0, channel.left + thumbOffset + T, m_arrowCy);
  }
  DrawSlices(dc, m_bitmaps[3], GetFrameRect(ScrollPart::Thumb, frameOf(ScrollPart::Thumb)), thumb, vertical);
  const CRect gripFrame = GetFrameRect(ScrollPart::Grip, frameOf(ScrollPart::Thumb));
  CRect grip;
  if (vertical) {
    const int top = thumb.top + thumb.Height() / 2 - gripFrame.Height() / 2;
    grip = CRect(thumb.left, top, thumb.right, top + gripFrame.Height());
  } else {
    const int left = thumb.left + thumb.Width() / 2 - gripFrame.Width() / 2;
    grip = CRect(left, thumb.top, left + gripFrame.Width(), thumb.bottom);
  }
  Stretch(dc, m_bitmaps[4], gripFrame, grip);
}

void CScrollBarEx::DrawBar() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  PaintBuffered(client, 0, false);
}

void CScrollBarEx::DrawThumbAt(int offset) {
  if (!m_hWnd) return;
  PaintBuffered(Geometry().PartRect(ScrollPart::Channel), offset, true);
}

void CScrollBarEx::PaintBuffered(const CRect& area, int thumbOffset, bool dragging) {
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bits;
  // The whole client's size lets Paint use client coordinates unchanged, though just area is
  // copied back, so a drag leaves the arrows on screen untouched.
  bits.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* old = mem.SelectObject(&bits);
  Paint(mem.m_hDC, area, thumbOffset, dragging);
  dc.BitBlt(area.left, area.top, area.Width(), area.Height(), &mem, area.left, area.top, SRCCOPY);
  mem.SelectObject(old);
}

// At either end of the range the code becomes SB_TOP or SB_BOTTOM. For 0..99 with page 10 the far
// end is MaxPos() = 90, not 99. A press on the thumb sends nothing.
void CScrollBarEx::SendScroll(int part) {
  const ScrollGeometry g = Geometry();
  int code = -1;
  switch (part) {
    case ScrollPart::FirstArrow:
      code = m_si.nPos == m_si.nMin ? SB_TOP : SB_LINEUP;
      break;
    case ScrollPart::Before:
      code = m_si.nPos == m_si.nMin ? SB_TOP : SB_PAGEUP;
      break;
    case ScrollPart::SecondArrow:
      code = m_si.nPos == g.MaxPos() ? SB_BOTTOM : SB_LINEDOWN;
      break;
    case ScrollPart::After:
      code = m_si.nPos == g.MaxPos() ? SB_BOTTOM : SB_PAGEDOWN;
      break;
    default:
      return;
  }
  if (m_notify && m_notify->m_hWnd)
    m_notify->SendMessage(Vertical() ? WM_VSCROLL : WM_HSCROLL, WPARAM(code), LPARAM(m_hWnd));
}

void CScrollBarEx::TrackThumb(int position) {
  if (m_scrollParentDirect && GetParent()) {
    CWnd* parent = GetParent();
    SCROLLINFO v{sizeof v, SIF_ALL}, h{sizeof h, SIF_ALL};
    ::GetScrollInfo(parent->m_hWnd, SB_VERT, &v);
    ::GetScrollInfo(parent->m_hWnd, SB_HORZ, &h);
    CRect client;
    parent->GetClientRect(&client);
    int dx = 0, dy = 0;
    const SCROLLINFO& si = Vertical() ? v : h;
    const int extent = Vertical() ? client.Height() : client.Width();
    if (si.nPage > 0 && si.nMax + 1 != 0) {
      // One position unit is extent / nPage pixels. With nMax 99, nPage 10, extent 200 and a move
      // from 5 to 15 this gives 2000 * 10 / 100 = 200.
      const int d = ((si.nMax + 1) * extent / int(si.nPage)) * (position - si.nPos) / (si.nMax + 1);
      (Vertical() ? dy : dx) = d;
    }
    parent->SendMessage(LVM_SCROLL, WPARAM(dx), LPARAM(dy));
    m_si.nTrackPos = m_si.nPos = position;
    SCROLLINFO again = m_si;
    again.fMask = SIF_ALL;
    SendMessage(SBM_SETSCROLLINFO, TRUE, LPARAM(&again));
    return;
  }
  // On this path nPos stays as it is until the owner sets it. The message holds just the low 16
  // bits of the position, while nTrackPos keeps the full value for SBM_GETSCROLLINFO.
  m_si.nTrackPos = position;
  if (m_notify && m_notify->m_hWnd)
    m_notify->PostMessage(Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), LPARAM(m_hWnd));
}

void CScrollBarEx::EndThumbTrack() {
  if (m_notify && m_notify->m_hWnd)
    m_notify->SendMessage(Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_si.nTrackPos),
                          LPARAM(m_hWnd));
}

// With the mouse at y 65, a grab 5 pixels into the thumb and a 15-pixel arrow, d is 45. The thumb
// is drawn at that pixel, not at the offset of the rounded position, so it follows the mouse
// smoothly.
void CScrollBarEx::DragThumb(int x, int y) {
  const ScrollGeometry g = Geometry();
  const int d = (g.vertical ? y : x) - m_grabOffset - g.ArrowLength();
  const int travel = std::max(0, g.ChannelLength() - g.ThumbLength());
  DrawThumbAt(std::clamp(d, 0, travel));
  TrackThumb(g.PositionAt(d, m_grabCentre));
}

LRESULT CScrollBarEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect client;
      GetClientRect(&client);
      Paint(dc.m_hDC, client, 0, false);
      return 0;
    }
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!si) return m_si.nPos;
      m_si.fMask |= si->fMask;
      if (si->fMask & SIF_PAGE) m_si.nPage = si->nPage;
      if (si->fMask & SIF_RANGE) {
        m_si.nMin = si->nMin;
        m_si.nMax = si->nMax;
      }
      if (si->fMask & SIF_TRACKPOS) m_si.nTrackPos = si->nTrackPos;
      // Comes after page and range because MaxPos() depends on both: with 0..99 and page 10 in the
      // same call, position 95 is stored as 90.
      if (si->fMask & SIF_POS) {
        const int maxPos = Geometry().MaxPos();
        m_si.nPos = std::max(m_si.nMin, std::min(si->nPos, std::max(m_si.nMin, maxPos)));
      }
      // During a drag DrawBar would put the thumb back at nPos and undo what DragThumb has drawn.
      if (wParam && !m_dragging) DrawBar();
      return m_si.nPos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!si) return 0;
      if (si->fMask & SIF_PAGE) si->nPage = m_si.nPage;
      if (si->fMask & SIF_POS) si->nPos = m_si.nPos;
      if (si->fMask & SIF_RANGE) {
        si->nMin = m_si.nMin;
        si->nMax = m_si.nMax;
      }
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = m_si.nTrackPos;
      return 1;
    }
    case WM_TIMER: {
      int part, state;
      GetHotState(part, state);
      if (wParam == FirstRepeatTimer) {
        KillTimer(FirstRepeatTimer);
        if (m_buttonDown && part != ScrollPart::Thumb) SetTimer(RepeatTimer, 50, nullptr);
      } else if (wParam == RepeatTimer) {
        // The repeat stops once the button is up, the hot part has changed or the pointer has left
        // the part; a new press starts it again.
        if (m_buttonDown && part == g_lastTickPart && GetPartRect(part).PtInRect(CPoint(m_mouseX, m_mouseY))) {
          SendScroll(part);
        } else {
          KillTimer(RepeatTimer);
          part = -1;
        }
      }
      g_lastTickPart = part;
      return CScrollBar::WindowProc(message, wParam, lParam);
    }
    case WM_MOUSEMOVE: {
      m_mouseX = GET_X_LPARAM(lParam);
      m_mouseY = GET_Y_LPARAM(lParam);
      if (m_dragging) {
        // On the first move after the press the offset within the thumb is taken once, so the
        // thumb does not jump to the pointer. Capture keeps the moves coming outside the bar.
        if (m_grabOffset < 0) {
          SetCapture();
          const CRect thumb = GetPartRect(ScrollPart::Thumb);
          m_grabOffset = Vertical() ? m_mouseY - thumb.top : m_mouseX - thumb.left;
        }
        DragThumb(m_mouseX, m_mouseY);
      } else {
        if (SetHotState(HitTest(m_mouseX, m_mouseY), m_buttonDown ? 2 : 1)) DrawBar();
        if (!m_tracking) {
          TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_HOVER, m_hWnd, 1};
          m_tracking = ::TrackMouseEvent(&tme);
        }
      }
      return 0;
    }
    // A double click counts as another press, so quick clicks each scroll. The base class does not
    // see the press, which keeps the system's own scroll tracking from starting.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      m_buttonDown = TRUE;
      m_mouseX = GET_X_LPARAM(lParam);
      m_mouseY = GET_Y_LPARAM(lParam);
      const int part = HitTest(m_mouseX, m_mouseY);
      if (part == ScrollPart::Thumb) m_dragging = TRUE;
      if (SetHotState(part, 2)) DrawBar();
      SendScroll(part);
      g_lastTickPart = part;
      SetTimer(FirstRepeatTimer, 500, nullptr);
      return 0;
    }
    case WM_LBUTTONUP:
      m_buttonDown = FALSE;
      if (m_dragging) {
        ::ReleaseCapture();
        m_grabOffset = -1;
        // Cleared before EndThumbTrack, so that a position the owner sets in reply is drawn by
        // SBM_SETSCROLLINFO.
        m_dragging = FALSE;
        EndThumbTrack();
      }
      [[fallthrough]];
    case WM_MOUSEHOVER:
      if (SetHotState(HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), 1)) DrawBar();
      return 0;
    case WM_MOUSELEAVE: {
      m_tracking = FALSE;
      // This point lies outside the arrows and channel, so a running repeat timer stops at its
      // next tick.
      m_mouseX = m_mouseY = -1;
      int part, state;
      GetHotState(part, state);
      if (SetHotState(part, 0)) DrawBar();
      return 0;
    }
    case WM_MOUSEWHEEL:
      return 1;
    default:
      return CScrollBar::WindowProc(message, wParam, lParam);
  }
}
