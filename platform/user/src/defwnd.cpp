// The default window procedure: non-client area, text, activation, cursor,
// system commands, colours of controls, and the standard scroll bars.
#include "internal.h"

#include <algorithm>
#include <cstring>

namespace user {

// Built once, on the first call, and shared from then on: callers select it into a DC and must put
// the old font back, but must not delete it.
static HFONT captionFont() {
  static HFONT f = [] {
    LOGFONTA lf{};
    // A negative height asks for a character height of 12 units; a positive one would be read as
    // the cell height, which includes the internal leading.
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = 134;  // GB2312
    strcpy(lf.lfFaceName, "微软雅黑");
    return CreateFontIndirect(&lf);
  }();
  return f;
}

// The layout of a window's non-client parts, computed afresh by frameOf and never stored.
// Painting, hit testing, scroll tracking and the menu code work from the same rectangles, so what
// is drawn and what is clicked agree. A part the window lacks stays an empty rectangle, and users
// test for that with IsRectEmpty.
struct Frame {
  RECT window;   // window coordinates (0,0 = top-left of the window)
  RECT client;   // same coordinates
  RECT caption;  // empty without caption
  RECT menubar;  // empty without a menu
  RECT vscroll, hscroll;
  int border;
};

// Derives the parts from the window and client rectangles and the style bits. An unknown handle
// gives a Frame of zeros. The client area comes from rcClient as WM_NCCALCSIZE left it, so a style
// change shows up correctly only after the frame has been recalculated.
static Frame frameOf(HWND h) {
  Frame f{};
  auto w = get(h);
  if (!w) return f;
  Lock l(lock());
  RECT wr = w->rcWindow, cr = w->rcClient;
  f.window = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
  f.client = cr;
  // rcWindow and rcClient share one origin, so taking away the window's corner makes the client
  // rectangle relative to the window.
  OffsetRect(&f.client, -wr.left, -wr.top);
  int b = 0;
  // The order sets the priority: a sizing frame wins over a dialog frame, and that over a thin
  // border. WM_NCCALCSIZE makes the same choice in the same order, and the two must stay in step.
  if (w->style & WS_THICKFRAME) b = GetSystemMetrics(SM_CXFRAME);
  else if ((w->style & WS_DLGFRAME) || (w->exstyle & WS_EX_DLGMODALFRAME)) b = GetSystemMetrics(SM_CXDLGFRAME);
  else if (w->style & WS_BORDER) b = GetSystemMetrics(SM_CXBORDER);
  f.border = b;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask is compared;
  // testing for non-zero would take a plain border for a caption.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int ch = (w->exstyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    // The caption ends one row short of its metric; drawNonClient fills that row as a separator.
    // With a border of 4, a caption metric of 19 and a window 200 wide this gives {4, 4, 196, 22},
    // the separator is row 22, and a menu bar starts at 23.
    f.caption = {b, b, f.window.right - b, b + ch - 1};
  }
  if (w->menu && !(w->style & WS_CHILD)) {
    int top = IsRectEmpty(&f.caption) ? b : f.caption.bottom + 1;
    f.menubar = {b, top, f.window.right - b, top + GetSystemMetrics(SM_CYMENU)};
  }
  int edge = (w->exstyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : (w->exstyle & WS_EX_STATICEDGE) ? 1 : 0;
  // A bar needs both the style bit and its shown flag, the same test by which WM_NCCALCSIZE
  // reserves the room. The bars lie just outside the client area, to its right and below it.
  if ((w->style & WS_VSCROLL) && w->sb[SB_VERT].shown)
    f.vscroll = {f.client.right, f.client.top, f.client.right + GetSystemMetrics(SM_CXVSCROLL), f.client.bottom};
  if ((w->style & WS_HSCROLL) && w->sb[SB_HORZ].shown)
    f.hscroll = {f.client.left, f.client.bottom, f.client.right, f.client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  (void)edge;
  return f;
}

// The caption's buttons in window coordinates: the close button of a
// window with a system menu, and left of it the help button of one with
// WS_EX_CONTEXTHELP and neither a minimise nor a maximise box (as the
// system shows it). False when there is no help button.
static bool captionButtons(const Frame& f, DWORD style, DWORD ex, RECT* close, RECT* help) {
  const RECT& c = f.caption;
  int bs = c.bottom - c.top - 4;
  *close = {c.right - bs - 4, c.top + 2, c.right - 2, c.top + 2 + bs};
  *help = {close->left - bs - 2, close->top, close->left - 2, close->bottom};
  return !IsRectEmpty(&c) && (style & WS_SYSMENU) && (ex & WS_EX_CONTEXTHELP) &&
         !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

// Scroll bar geometry shared by window scroll bars and the ScrollBar control.
struct SbParts {
  RECT arrow1, arrow2, thumb, track;
};

// Splits a bar into its parts. Example: a vertical bar 16 wide and 100 high, range 0..99, page 10,
// position 45. The arrows take 16 each and leave a track of 68; the thumb would be 68*10/100 = 6
// and is raised to 8; span is 90, so the thumb starts 60*45/90 = 30 into the track.
static SbParts sbParts(const RECT& r, bool vert, const SCROLLINFO& si) {
  SbParts p{};
  int len = vert ? r.bottom - r.top : r.right - r.left;
  int thick = vert ? r.right - r.left : r.bottom - r.top;
  // On a bar shorter than two full arrows each arrow shrinks to half the length, so they never
  // overlap.
  int a = std::min(thick, len / 2);
  if (vert) {
    p.arrow1 = {r.left, r.top, r.right, r.top + a};
    p.arrow2 = {r.left, r.bottom - a, r.right, r.bottom};
    p.track = {r.left, r.top + a, r.right, r.bottom - a};
  } else {
    p.arrow1 = {r.left, r.top, r.left + a, r.bottom};
    p.arrow2 = {r.right - a, r.top, r.right, r.bottom};
    p.track = {r.left + a, r.top, r.right - a, r.bottom};
  }
  int tl = vert ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  int range = si.nMax - si.nMin + 1;
  if (range <= 0 || tl <= 0) return p;
  int page = si.nPage ? (int)si.nPage : 0;
  // With a page the thumb is proportional but at least 8 long, so it can still be grabbed; without
  // one it is as long as the bar is thick. The product is taken in 64 bits because track length
  // times page can overflow an int.
  int thumbLen = page ? std::max<int>(8, (int)((long long)tl * page / range)) : std::min(thick, tl);
  if (thumbLen > tl) thumbLen = tl;
  // The number of steps the position can take. The last reachable position is nMax - (page - 1),
  // the limit SetScrollInfo enforces, so at that position the thumb touches the far arrow. For
  // 0..99 with page 10 this is 100 - 9 - 1 = 90.
  int span = range - std::max(page - 1, 0) - 1;
  int pos = span > 0 ? (int)((long long)(tl - thumbLen) * (si.nPos - si.nMin) / span) : 0;
  // Callers may pass a position outside the range; the thumb is kept on the track all the same.
  pos = std::max(0, std::min(pos, tl - thumbLen));
  if (vert) p.thumb = {r.left, p.track.top + pos, r.right, p.track.top + pos + thumbLen};
  else p.thumb = {p.track.left + pos, r.top, p.track.left + pos + thumbLen, r.bottom};
  return p;
}

// Paints the background first, then the arrows and the thumb over it. A disabled bar, or one whose
// range holds a single value, gets no thumb.
void drawScrollBar(HDC dc, const RECT& r, bool vert, const SCROLLINFO& si, bool enabled) {
  SbParts p = sbParts(r, vert, si);
  FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
  UINT st = enabled ? 0 : DFCS_INACTIVE;
  RECT a1 = p.arrow1, a2 = p.arrow2;
  DrawFrameControl(dc, &a1, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | st);
  DrawFrameControl(dc, &a2, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | st);
  if (enabled && si.nMax > si.nMin && !IsRectEmpty(&p.thumb)) {
    RECT t = p.thumb;
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

// Which part of a scroll bar a point hits: SB_LINEUP, SB_LINEDOWN,
// SB_PAGEUP, SB_PAGEDOWN, SB_THUMBTRACK or -1.
int scrollHit(const RECT& r, bool vert, const SCROLLINFO& si, POINT pt) {
  SbParts p = sbParts(r, vert, si);
  if (PtInRect(&p.arrow1, pt)) return SB_LINEUP;
  if (PtInRect(&p.arrow2, pt)) return SB_LINEDOWN;
  if (PtInRect(&p.thumb, pt)) return SB_THUMBTRACK;
  if (!PtInRect(&p.track, pt)) return -1;
  bool before = vert ? pt.y < p.thumb.top : pt.x < p.thumb.left;
  return before ? SB_PAGEUP : SB_PAGEDOWN;
}

// Position for a thumb dragged to `pt`.
int scrollPosFromPoint(const RECT& r, bool vert, const SCROLLINFO& si, POINT pt, int grabOffset) {
  SbParts p = sbParts(r, vert, si);
  int tl = vert ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  int thumbLen = vert ? p.thumb.bottom - p.thumb.top : p.thumb.right - p.thumb.left;
  int off = (vert ? pt.y - p.track.top : pt.x - p.track.left) - grabOffset;
  int range = si.nMax - si.nMin + 1;
  int page = si.nPage ? (int)si.nPage : 0;
  int span = range - std::max(page - 1, 0) - 1;
  // When the thumb fills the track or there is nothing to scroll, a drag cannot choose a position;
  // leaving here also avoids dividing by zero below.
  if (tl - thumbLen <= 0 || span <= 0) return si.nMin;
  off = std::max(0, std::min(off, tl - thumbLen));
  return si.nMin + (int)((long long)off * span / (tl - thumbLen));
}

// Distance from the start of the thumb to the point, to be passed as grabOffset to
// scrollPosFromPoint. It has a meaning only when scrollHit returned SB_THUMBTRACK for that point.
int scrollThumbOffset(const RECT& r, bool vert, const SCROLLINFO& si, POINT pt) {
  SbParts p = sbParts(r, vert, si);
  return vert ? pt.y - p.thumb.top : pt.x - p.thumb.left;
}

// Paints the whole frame from back to front: border, caption with its buttons and text, menu bar,
// sunken edge, scroll bars. Apart from WM_NCPAINT it is called directly whenever caption text,
// activation, the help button or a scroll bar changes. It takes the lock for short reads, so
// callers in this code release theirs first.
static void drawNonClient(HWND h) {
  auto w = get(h);
  if (!w) return;
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  Frame f = frameOf(h);
  // leave the client area alone
  ExcludeClipRect(dc, f.client.left, f.client.top, f.client.right, f.client.bottom);
  DWORD style = w->style, ex = w->exstyle;
  RECT r = f.window;
  if (f.border > 0) {
    if (f.border == 1) {
      FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
      InflateRect(&r, -1, -1);
    } else {
      // A wide border fills the complete window rectangle; the parts drawn later go on top, and
      // the clip set above keeps the client pixels.
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      RECT e = r;
      DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
      InflateRect(&r, -f.border, -f.border);
    }
  }
  if (!IsRectEmpty(&f.caption)) {
    // a child window (an MDI child) shows the state its WM_NCACTIVATE gave
    bool active = (style & WS_CHILD) ? w->ncActive : GetActiveWindow() == h;
    RECT c = f.caption;
    FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT below{c.left, c.bottom, c.right, c.bottom + 1};
    FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
    RECT close, help;
    const bool helpButton = captionButtons(f, style, ex, &close, &help);
    if (style & WS_SYSMENU) DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    if (helpButton) {
      bool pushed;
      {
        // The flag is copied out under the lock and the drawing happens after it is released.
        Lock l(lock());
        pushed = w->helpPushed;
      }
      DrawFrameControl(dc, &help, DFC_CAPTION, DFCS_CAPTIONHELP | (pushed ? DFCS_PUSHED : 0));
    }
    HGDIOBJ old = SelectObject(dc, captionFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The text stops 2 units before the leftmost button there is, or before the caption's end when
    // there is none; DT_END_ELLIPSIS shortens a longer title.
    RECT tr{c.left + 4, c.top,
            helpButton             ? help.left - 2
            : (style & WS_SYSMENU) ? close.left - 2
                                   : c.right - 2,
            c.bottom};
    std::string text;
    {
      // The title is copied because another thread may replace it while the text is being drawn.
      Lock l(lock());
      text = w->text;
    }
    DrawText(dc, text.c_str(), (int)text.size(), &tr,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The shared caption font must not stay selected in a DC that is given back.
    SelectObject(dc, old);
  }
  if (!IsRectEmpty(&f.menubar)) drawMenuBar(h, dc, f.menubar);
  if (ex & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) {
    // The edge runs round the client area and its scroll bars as one block: the rectangle is first
    // stretched over the bars, then grown outwards by the thickness of the edge, into the room
    // WM_NCCALCSIZE set aside.
    RECT e = f.client;
    int d = (ex & WS_EX_CLIENTEDGE) ? 2 : 1;
    if (!IsRectEmpty(&f.vscroll)) e.right = f.vscroll.right;
    if (!IsRectEmpty(&f.hscroll)) e.bottom = f.hscroll.bottom;
    InflateRect(&e, d, d);
    DrawEdge(dc, &e, (ex & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  if (!IsRectEmpty(&f.vscroll))
    drawScrollBar(dc, f.vscroll, true, w->sb[SB_VERT].si,
                  !(style & WS_DISABLED) && w->sb[SB_VERT].disabled != ESB_DISABLE_BOTH);
  if (!IsRectEmpty(&f.hscroll))
    drawScrollBar(dc, f.hscroll, false, w->sb[SB_HORZ].si,
                  !(style & WS_DISABLED) && w->sb[SB_HORZ].disabled != ESB_DISABLE_BOTH);
  if (!IsRectEmpty(&f.vscroll) && !IsRectEmpty(&f.hscroll)) {
    // With both bars present, the square where they would meet belongs to neither, so it is filled
    // here.
    RECT g{f.vscroll.left, f.hscroll.top, f.vscroll.right, f.hscroll.bottom};
    FillRect(dc, &g, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(h, dc);
}

// Takes a screen point and tests the parts from the inside out. The frame comes last, as what
// remains once no other part matched.
static LRESULT hitTestNc(HWND h, POINT pt) {
  RECT wr = windowRectScreen(h);
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  auto w = get(h);
  if (!w) return HTNOWHERE;
  Frame f = frameOf(h);
  POINT p{pt.x - wr.left, pt.y - wr.top};
  if (PtInRect(&f.client, p)) return HTCLIENT;
  if (PtInRect(&f.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&f.hscroll, p)) return HTHSCROLL;
  if (PtInRect(&f.menubar, p)) return HTMENU;
  if (!IsRectEmpty(&f.caption) && PtInRect(&f.caption, p)) {
    int bs = f.caption.bottom - f.caption.top - 4;
    // The close area is wider than the drawn button: from its left edge to the end of the caption,
    // over the full caption height. For a caption ending at 196 with bs 14, each x from 178 on
    // counts as close.
    if ((w->style & WS_SYSMENU) && p.x >= f.caption.right - bs - 4) return HTCLOSE;
    RECT close, help;
    if (captionButtons(f, w->style, w->exstyle, &close, &help) && p.x >= help.left && p.x < help.right) return HTHELP;
    return HTCAPTION;
  }
  if (w->style & WS_THICKFRAME) {
    int b = f.border;
    bool l = p.x < b, r = p.x >= f.window.right - b, t = p.y < b, bo = p.y >= f.window.bottom - b;
    // Corners go first because a point in one also lies on two edges. With a border of 4, (2, 2)
    // is the top left corner while (2, 50) is the left edge.
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (bo && l) return HTBOTTOMLEFT;
    if (bo && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (bo) return HTBOTTOM;
  }
  // Other frames, and leftovers such as the square between two scroll bars, count as a border that
  // cannot be sized.
  return HTBORDER;
}

// Redraws only on a real change, so moving the mouse over the button does not repaint the frame
// each time. The lock ends before drawNonClient, which takes it again to read the flag.
static void setHelpPushed(HWND h, bool pushed) {
  auto w = get(h);
  if (!w) return;
  {
    Lock l(lock());
    if (w->helpPushed == pushed) return;
    w->helpPushed = pushed;
  }
  if (IsWindowVisible(h)) drawNonClient(h);
}

// A press on the caption's help button: the button stays pushed while the
// mouse is held over it; let go there, the window gets SC_CONTEXTHELP. A
// release taken by someone else, or a capture another window took, ends
// the press with no help.
static void trackHelpButton(HWND h, LPARAM lp) {
  bool over = true;
  // If the button is up by the time the message is handled, there is no release to wait for: the
  // loop is skipped and the command is sent at once with the original point.
  if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
    setHelpPushed(h, true);
    SetCapture(h);
    MSG m;
    for (;;) {
      if (GetCapture() != h || platform::ui::ReleasePast(MK_LBUTTON)) {
        over = false;
        break;
      }
      if (!GetMessage(&m, nullptr, 0, 0)) {
        // GetMessage has taken WM_QUIT off the queue; it is posted again so that the outer message
        // loop ends as well. The other modal loops here do the same.
        PostQuitMessage((int)m.wParam);
        over = false;
        break;
      }
      // Checked a second time because messages sent from other threads can run inside GetMessage
      // and move the capture.
      if (GetCapture() != h) {
        over = false;
        break;
      }
      if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP || m.message == WM_MOUSEMOVE ||
          m.message == WM_NCMOUSEMOVE) {
        // The window itself is asked, so a window procedure with its own hit testing decides where
        // the button is. m.pt is in screen coordinates, as WM_NCHITTEST expects.
        over = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(m.pt.x, m.pt.y)) == HTHELP;
        setHelpPushed(h, over);
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
          lp = MAKELPARAM(m.pt.x, m.pt.y);
          break;
        }
        continue;
      }
      if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
        over = false;
        break;
      }
      // Other mouse input is dropped while the button is tracked; keys, timers and painting go on
      // as usual.
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (GetCapture() == h) ReleaseCapture();
    setHelpPushed(h, false);
  }
  // Dispatched messages may have destroyed the window in the meantime, hence the check.
  if (over && IsWindow(h)) SendMessage(h, WM_SYSCOMMAND, SC_CONTEXTHELP, lp);
}

// Context-help mode: the help cursor until the next click; a click on the
// window or one of its controls sends WM_HELP to the window under it
// (which hands it on to its parents), anything else ends the mode with no
// help: a click another handler took, or a capture another window took,
// too.
static void contextHelpMode(HWND h) {
  HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_HELP));
  SetCapture(h);
  // Taken before the loop so that clickPast can tell presses made since the mode began from
  // earlier ones.
  const unsigned long presses = buttonPresses();
  HWND target = nullptr;
  POINT at{};
  MSG m;
  for (;;) {
    if (GetCapture() != h || clickPast(presses)) break;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (GetCapture() != h) break;
    // The click is consumed and not dispatched, so asking about a button does not also press it.
    if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN) {
      at = m.pt;
      RECT wr = windowRectScreen(h);
      if (PtInRect(&wr, at)) {
        // the deepest visible window under the point, disabled ones too
        target = h;
        for (;;) {
          POINT c = at;
          ScreenToClient(target, &c);
          // Goes down one level per round. ChildWindowFromPointEx returns the parent itself when
          // no child is there and null when the point is outside it; both end the search.
          HWND child = ChildWindowFromPointEx(target, c, CWP_SKIPINVISIBLE);
          if (!child || child == target) break;
          target = child;
        }
      }
      break;
    }
    if (m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN || m.message == WM_NCRBUTTONDOWN) break;
    if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE) break;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
      SetCursor(LoadCursor(nullptr, IDC_HELP));
      continue;
    }
    if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // Capture and cursor are restored before WM_HELP goes out, as its handler may well open a window
  // of its own.
  if (GetCapture() == h) ReleaseCapture();
  SetCursor(before);
  if (!target || !IsWindow(target)) return;
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  // The window itself is reported with control id 0, a control with its own id.
  hi.iCtrlId = target == h ? 0 : GetDlgCtrlID(target);
  hi.hItemHandle = target;
  hi.dwContextId = 0;
  hi.MousePos = at;
  // Sent while `hi` is still on the stack, so a handler must copy what it wants to keep.
  SendMessage(target, WM_HELP, 0, (LPARAM)&hi);
}

// Scrolling through the standard scroll bars of a window: a modal loop
// while the button is held, as the system runs it.
// Moves the window with the mouse while the left button stays down, from
// the screen point where it went down: the window manager does it when it
// offers to (a shown window under X), otherwise the window follows the
// pointer here. Escape puts the window back.
static void moveLoop(HWND h, POINT start) {
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;  // the button is up already
  // When this takes the move over, none of the steps below happen: no capture and no
  // WM_ENTERSIZEMOVE from here.
  if (presentBeginMove(h, start)) return;
  RECT wr;
  GetWindowRect(h, &wr);
  HWND parent = GetParent(h);
  // SetWindowPos wants a child's position relative to its parent. The style is checked as well
  // because GetParent returns the owner for a popup, whose position stays in screen coordinates.
  if (parent && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) MapWindowPoints(nullptr, parent, (POINT*)&wr, 2);
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(h);
  MSG m;
  for (;;) {
    // a release taken by someone else, or a capture another window took,
    // ends the move where the window is
    if (GetCapture() != h || platform::ui::ReleasePast(MK_LBUTTON)) break;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      // Each position is worked out from the starting rectangle and the total distance, so lost or
      // merged mouse moves add up to no error. With wr.left 50 and start.x 100, a pointer at 130
      // puts the window at 80. Escape goes back to the same wr.
      SetWindowPos(h, nullptr, wr.left + m.pt.x - start.x, wr.top + m.pt.y - start.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      SetWindowPos(h, nullptr, wr.left, wr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    if (GetCapture() != h) break;  // another window took the mouse
  }
  if (GetCapture() == h) ReleaseCapture();
  // Pairs with WM_ENTERSIZEMOVE above; each way out of the loop comes through here.
  SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// Runs a press on a window's own scroll bar until it is let go. An arrow or page area sends its
// one command at the press; the thumb sends SB_THUMBTRACK as its position changes and
// SB_THUMBPOSITION at the release. SB_ENDSCROLL closes the sequence. Bar, window rectangle and
// scroll values are those of the press, so a range changed by a handler does not affect a drag
// under way.
static void trackWindowScroll(HWND h, int bar, POINT screen) {
  auto w = get(h);
  if (!w) return;
  Frame f = frameOf(h);
  RECT r = bar == SB_VERT ? f.vscroll : f.hscroll;
  RECT wr = windowRectScreen(h);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  SCROLLINFO si = w->sb[bar].si;
  bool vert = bar == SB_VERT;
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  int part = scrollHit(r, vert, si, p);
  // A miss returns before the capture is taken, so there is nothing to undo and no SB_ENDSCROLL is
  // sent.
  if (part < 0) return;
  int grab = scrollThumbOffset(r, vert, si, p);
  SetCapture(h);
  if (part != SB_THUMBTRACK) SendMessage(h, msg, part, 0);
  MSG m;
  int last = si.nPos;
  for (;;) {
    if (GetCapture() != h) break;  // another window took the mouse
    if (platform::ui::ReleasePast(MK_LBUTTON)) {
      // the release went to someone else: the thumb stays where it was dragged
      if (part == SB_THUMBTRACK) SendMessage(h, msg, MAKEWPARAM(SB_THUMBPOSITION, last), 0);
      break;
    }
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    // Gives message filter hooks a first look; a message one of them handled goes no further.
    if (CallMsgFilter(&m, MSGF_SCROLLBAR)) continue;
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      if (part == SB_THUMBTRACK) {
        POINT q{m.pt.x - wr.left, m.pt.y - wr.top};
        int pos = scrollPosFromPoint(r, vert, si, q, grab);
        SendMessage(h, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
      }
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      if (part == SB_THUMBTRACK) {
        POINT q{m.pt.x - wr.left, m.pt.y - wr.top};
        int pos = scrollPosFromPoint(r, vert, si, q, grab);
        // Several pixels can map to one position, so the window hears only of real changes.
        if (pos != last) {
          last = pos;
          // Looked up again because a scroll handler may have destroyed the window since the last
          // round.
          auto ww = get(h);
          if (ww) {
            Lock l(lock());
            // The message carries just 16 bits of the position. The full value is stored before
            // the send, so a handler can read it through GetScrollInfo with SIF_TRACKPOS.
            ww->sb[bar].si.nTrackPos = pos;
          }
          SendMessage(h, msg, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
        }
      }
      continue;
    }
    if (GetCapture() != h) break;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  if (GetCapture() == h) ReleaseCapture();
  SendMessage(h, msg, SB_ENDSCROLL, 0);
}

// cch counts the terminating zero, so at most cch - 1 bytes of text are copied; n receives the
// length without it. With cch = 3, "A" followed by a two-byte character copies just "A": one more
// character would need 3 bytes and there is room for 2.
static void copyText(const std::string& t, WPARAM cch, LPARAM buf, LRESULT& n) {
  char* out = (char*)buf;
  if (!out || cch == 0) {
    n = 0;
    return;
  }
  size_t max = cch - 1, len = 0;
  // never cut a double-byte character in half
  while (len < t.size()) {
    // A byte from 0x81 up starts a pair; at the very end of the text, with no partner, it counts
    // as a single byte.
    size_t step = ((unsigned char)t[len] >= 0x81 && len + 1 < t.size()) ? 2 : 1;
    if (len + step > max) break;
    len += step;
  }
  memcpy(out, t.data(), len);
  out[len] = 0;
  n = (LRESULT)len;
}

}  // namespace user

using namespace user;

// Default handling for messages a window procedure passes on. Many cases turn a low-level message
// into a higher one sent back to the window, so its own procedure gets a say: a press on the close
// button becomes WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow. An unknown handle or an
// unlisted message gives 0.
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = getAny(h);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto cs = (CREATESTRUCTA*)lp;
      // The name may be a resource number instead of a pointer; such a value must not be read as a
      // string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Lock l(lock());
        w->text = cs->lpszName;
      }
      // FALSE here would make the creation of the window fail.
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = (RECT*)lp;  // rgrc[0] is the first member either way
      RECT rc = *r;
      RECT b;
      {
        Lock l(lock());
        int bx = 0;
        (void)bx;
      }
      // offset into the parent-relative rectangle
      RECT tmp = rc;
      {
        Lock l(lock());
        DWORD style = w->style, ex = w->exstyle;
        int fx = 0, fy = 0;
        if (style & WS_THICKFRAME) fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
        else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
          fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
        else if (style & WS_BORDER) fx = GetSystemMetrics(SM_CXBORDER), fy = GetSystemMetrics(SM_CYBORDER);
        if (ex & WS_EX_CLIENTEDGE) fx += GetSystemMetrics(SM_CXEDGE), fy += GetSystemMetrics(SM_CYEDGE);
        if (ex & WS_EX_STATICEDGE) fx += 1, fy += 1;
        // The room taken on each side. A sizing frame of 4, a client edge of 2, a caption of 19
        // and a menu of 18 give 6 on three sides and 6 + 19 + 18 = 43 at the top. frameOf places
        // caption and menu by the same metrics, so both must change together.
        b = {fx, fy, fx, fy};
        if ((style & WS_CAPTION) == WS_CAPTION)
          b.top += (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        if (w->menu && !(style & WS_CHILD)) b.top += GetSystemMetrics(SM_CYMENU);
        tmp.left += b.left, tmp.top += b.top, tmp.right -= b.right, tmp.bottom -= b.bottom;
        if ((style & WS_VSCROLL) && w->sb[SB_VERT].shown) tmp.right -= GetSystemMetrics(SM_CXVSCROLL);
        if ((style & WS_HSCROLL) && w->sb[SB_HORZ].shown) tmp.bottom -= GetSystemMetrics(SM_CYHSCROLL);
        // A window smaller than its frame gets a client area of size zero, not an inverted
        // rectangle.
        if (tmp.right < tmp.left) tmp.right = tmp.left;
        if (tmp.bottom < tmp.top) tmp.bottom = tmp.top;
      }
      *r = tmp;
      return 0;
    }
    case WM_NCHITTEST:
      return hitTestNc(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_NCPAINT:
      drawNonClient(h);
      return 0;
    case WM_NCACTIVATE: {
      // The lock lasts just for this block, so it is released before the drawing that follows.
      Lock l(lock());
      w->ncActive = wp != 0;
    }
      if (IsWindowVisible(h)) drawNonClient(h);
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (wp == HTCLOSE) {
        SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, lp);
      } else if (wp == HTHELP) {
        trackHelpButton(h, lp);
      } else if (wp == HTVSCROLL || wp == HTHSCROLL) {
        trackWindowScroll(h, wp == HTVSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      } else if (wp == HTMENU) {
        Frame f = frameOf(h);
        RECT wr = windowRectScreen(h), item;
        POINT p{GET_X_LPARAM(lp) - wr.left, GET_Y_LPARAM(lp) - wr.top};
        int i = menuBarItemAt(h, p, f.menubar, &item);
        if (i >= 0) {
          // The item rectangle is relative to the window; trackMenuBar is given screen
          // coordinates.
          OffsetRect(&item, wr.left, wr.top);
          trackMenuBar(h, i, item);
        }
      } else if (wp == HTCAPTION) {
        HWND top = topLevel(h);
        if (top && GetActiveWindow() != top) SetActiveWindow(top);
        // dragging the caption moves the window
        if (!IsZoomed(h)) SendMessage(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lp);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // a quick second press on the help button is a press of its own
      if (wp == HTHELP) trackHelpButton(h, lp);
      if (wp == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        SendMessage(h, WM_SYSCOMMAND, IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE, lp);
      return 0;
    case WM_SETTEXT: {
      {
        Lock l(lock());
        w->text = lp ? (const char*)lp : "";
      }
      // Called after the lock is released, like the redraw below it.
      presentTitle(h);
      if ((w->style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(h)) drawNonClient(h);
      return TRUE;
    }
    case WM_GETTEXT: {
      std::string t;
      {
        Lock l(lock());
        t = w->text;
      }
      LRESULT n;
      copyText(t, wp, lp, n);
      return n;
    }
    case WM_GETTEXTLENGTH: {
      Lock l(lock());
      // A count of bytes, not of characters: a double-byte character counts as two, and the
      // terminating zero is left out.
      return (LRESULT)w->text.size();
    }
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls ? w->cls->wc.hbrBackground : nullptr;
      // Without a class brush nothing is erased, and 0 tells the caller so.
      if (!br) return 0;
      RECT c;
      GetClientRect(h, &c);
      FillRect((HDC)wp, &c, br);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair draws nothing but validates the update region; without it WM_PAINT would come
      // again and again.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINT: {
      if (lp & 0x2 /* PRF_NONCLIENT */) {
      }
      if (lp & 0x4 /* PRF_CLIENT */) SendMessage(h, WM_PRINTCLIENT, wp, lp);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      auto p = (WINDOWPOS*)lp;
      // Size limits apply to windows with a sizing frame and to overlapped ones, which have
      // neither WS_POPUP nor WS_CHILD. The defaults are filled in first, so WM_GETMINMAXINFO need
      // only change what it wants different.
      if (!(p->flags & SWP_NOSIZE) && ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mm{};
        int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
        mm.ptMaxSize = {sx, sy};
        mm.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mm.ptMaxTrackSize = {sx + 8, sy + 8};
        SendMessage(h, WM_GETMINMAXINFO, 0, (LPARAM)&mm);
        if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
          // The minimum is applied last and so wins if the two limits conflict. On a screen 1024
          // wide the default maximum is 1032, so a request for 2000 becomes 1032.
          p->cx = std::max<int>(std::min<int>(p->cx, mm.ptMaxTrackSize.x), mm.ptMinTrackSize.x);
          p->cy = std::max<int>(std::min<int>(p->cy, mm.ptMaxTrackSize.y), mm.ptMinTrackSize.y);
        }
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto p = (WINDOWPOS*)lp;
      RECT c;
      {
        Lock l(lock());
        c = w->rcClient;
      }
      // WM_MOVE and WM_SIZE are derived here, from the client rectangle and not the window's. A
      // window procedure that keeps WM_WINDOWPOSCHANGED to itself does not get them from this
      // place.
      if (!(p->flags & SWP_NOCLIENTMOVE)) SendMessage(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
      if (!(p->flags & SWP_NOCLIENTSIZE)) {
        WPARAM kind = IsZoomed(h) ? SIZE_MAXIMIZED : IsIconic(h) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(h, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_ACTIVATE:
      // The high word is set for a minimised window, which takes no focus. Focus already on the
      // window or one of its children is left alone.
      if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
        HWND f = GetFocus();
        if (!f || (f != h && !IsChild(h, f))) SetFocus(h);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent) {
        // The parent is asked first, and through this same default its own parents in turn; the
        // first non-zero answer decides.
        LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wp, lp);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      // A parent that returns TRUE has set the cursor itself, and the child must not override it.
      if ((w->style & WS_CHILD) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
      if (LOWORD(lp) == HTCLIENT) {
        HCURSOR c = w->cls ? w->cls->wc.hCursor : nullptr;
        if (c) {
          SetCursor(c);
          return TRUE;
        }
        return FALSE;
      }
      if (LOWORD(lp) != (WORD)HTERROR) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_HELP:
      // Passed from child to parent until a window procedure handles it; contextHelpMode relies on
      // this for WM_HELP.
      if ((w->style & WS_CHILD) && w->parent) return SendMessage(w->parent, msg, wp, lp);
      return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
          return SendMessage(h, WM_CLOSE, 0, 0);
        case SC_CONTEXTHELP:
          contextHelpMode(h);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(h, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(h, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(h, SW_RESTORE);
          return 0;
        case SC_MOVE:
          moveLoop(h, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
          return 0;
        case SC_KEYMENU:
          // the menu of the top-level window, whichever window had the key
          if (w->style & WS_CHILD) {
            HWND p = GetParent(h);
            return p ? SendMessage(p, WM_SYSCOMMAND, wp, lp) : 0;
          }
          // lp is the mnemonic character from WM_SYSCHAR, or 0 when Alt or F10 was tapped.
          keyMenu(h, (UINT)lp);
          return 0;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held, so this is Alt+F4. The command goes to the top-level
      // window even when a child has the focus.
      if (wp == VK_F4 && (lp & (1 << 29))) SendMessage(topLevel(h), WM_SYSCOMMAND, SC_CLOSE, 0);
      // a press that reaches us may open the menu bar when it comes up again
      // alone; a window that takes F10 for itself keeps it shut
      if (wp == VK_MENU || wp == VK_F10) armKeyTap((UINT)wp);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt pressed and released alone, or F10 (without Shift or Ctrl)
      if ((wp == VK_MENU || (wp == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)) &&
          keyTapped((UINT)wp)) {
        // The tap is cleared before the menu opens, so one press cannot open it twice.
        forgetKeyTap();
        SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Alt+character: the menu item of that mnemonic
      if ((lp & (1 << 29)) && wp != VK_TAB && wp != VK_ESCAPE && wp != VK_RETURN)
        SendMessage(h, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(wp & 0xFF));
      return 0;
    case WM_KEYDOWN:
      // F10 can also arrive as an ordinary key press; it is armed here as in WM_SYSKEYDOWN, and
      // the key-up case above serves both.
      if (wp == VK_F10) armKeyTap((UINT)wp);
      return 0;
    case WM_CHAR:
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Sets the text and background colours in the control's DC and returns the brush for its
      // background. Edit and list boxes get the window colour, the rest the button face, scroll
      // bars their own brush. These are system brushes, which the caller must not delete.
      HDC dc = (HDC)wp;
      if (msg == WM_CTLCOLORSCROLLBAR) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_SCROLLBAR);
      }
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
      }
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
    }
    case WM_SETREDRAW: {
      Lock l(lock());
      w->redrawOff = !wp;
      return 0;
    }
    case WM_CANCELMODE:
      cancelMenu(h);  // a menu this window owns ends too
      if (GetCapture() == h) ReleaseCapture();
      return 0;
    case WM_GETICON:
      return (LRESULT)(wp == 1 ? w->iconBig : w->iconSmall);
    case WM_SETICON: {
      Lock l(lock());
      // The previous icon is returned, and nothing is destroyed here; it stays the business of
      // whoever set it.
      HICON old = wp == 1 ? w->iconBig : w->iconSmall;
      (wp == 1 ? w->iconBig : w->iconSmall) = (HICON)lp;
      return (LRESULT)old;
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_NOTIFYFORMAT:
      return 1;  // NFR_ANSI
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 tells the list box to carry out its own default action for the key.
      return -1;
    case WM_QUERYDRAGICON:
      return (LRESULT)(w->cls ? w->cls->wc.hIcon : nullptr);
  }
  return 0;
}

// ------------------------------------------------------------------ window scroll bars

namespace user {
static void redrawBar(HWND h) {
  if (IsWindowVisible(h)) drawNonClient(h);
}
}  // namespace user

// Updates the fields named in fMask, then brings page and position back into the range, and
// returns the position that resulted. With range 0..99 and page 10, a request for 95 is stored and
// returned as 90. SB_CTL means that hwnd is itself a scroll bar control, which gets the request as
// a message.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si) return 0;
  if (bar == SB_CTL) return (int)SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)si);
  auto w = get(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  int pos;
  {
    Lock l(lock());
    SCROLLINFO& s = w->sb[bar].si;
    if (si->fMask & SIF_RANGE) {
      s.nMin = si->nMin;
      s.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
    if (si->fMask & SIF_POS) s.nPos = si->nPos;
    // keep the page and the position inside the range
    int range = s.nMax - s.nMin + 1;
    // The page is limited first because the highest position depends on it.
    if ((int)s.nPage > range) s.nPage = range > 0 ? range : 0;
    int maxPos = s.nMax - std::max<int>((int)s.nPage - 1, 0);
    if (s.nPos > maxPos) s.nPos = maxPos;
    // The lower bound comes last, so an inverted range settles on nMin.
    if (s.nPos < s.nMin) s.nPos = s.nMin;
    pos = s.nPos;
  }
  // Drawing waits until the lock is released.
  if (redraw) redrawBar(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  if (!si) return FALSE;
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)si);
  auto w = get(hwnd);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  Lock l(lock());
  const SCROLLINFO& s = w->sb[bar].si;
  // Fields not asked for in fMask are left as the caller had them.
  if (si->fMask & SIF_RANGE) si->nMin = s.nMin, si->nMax = s.nMax;
  if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
  if (si->fMask & SIF_POS) si->nPos = s.nPos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s.nTrackPos;
  return TRUE;
}

// Returns the position from before the change. `old` starts out zeroed, so a window that cannot be
// read gives 0.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(old), SIF_POS};
  GetScrollInfo(hwnd, bar, &old);
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(si), SIF_POS};
  if (!GetScrollInfo(hwnd, bar, &si)) return 0;
  return si.nPos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int lo, int hi, BOOL redraw) {
  // With SIF_RANGE alone, page and position keep their values unless the new range forces
  // SetScrollInfo to reduce them.
  SCROLLINFO si{sizeof(si), SIF_RANGE, lo, hi, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT lo, LPINT hi) {
  SCROLLINFO si{sizeof(si), SIF_RANGE};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  // Either pointer may be null when the caller wants just one end.
  if (lo) *lo = si.nMin;
  if (hi) *hi = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  auto w = get(hwnd);
  if (!w) return FALSE;
  bool changed;
  {
    // under the lock, so that what another thread changes meanwhile stays
    Lock l(lock());
    DWORD style = w->style;
    if (bar == SB_VERT || bar == SB_BOTH) style = show ? (style | WS_VSCROLL) : (style & ~WS_VSCROLL);
    if (bar == SB_HORZ || bar == SB_BOTH) style = show ? (style | WS_HSCROLL) : (style & ~WS_HSCROLL);
    // Showing a bar whose style bit is set already changes nothing, and the frame recalculation
    // below is skipped.
    changed = style != w->style;
    w->style = style;
  }
  if (changed) {
    // Moves and sizes nothing; SWP_FRAMECHANGED has the client area calculated again, so that the
    // bar gains or gives back its room.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
  auto w = get(hwnd);
  if (!w) return FALSE;
  {
    Lock l(lock());
    // drawNonClient greys a bar only when this equals ESB_DISABLE_BOTH; with a single arrow
    // disabled it is still drawn as enabled.
    if (bar == SB_VERT || bar == SB_BOTH) w->sb[SB_VERT].disabled = arrows;
    if (bar == SB_HORZ || bar == SB_BOTH) w->sb[SB_HORZ].disabled = arrows;
  }
  redrawBar(hwnd);
  return TRUE;
}

#include "platform/user_draw.h"
namespace platform {
namespace ui {
// This and the next three functions pass straight through to the window scroll bar code, so a
// control drawn with them has the same geometry and hit areas as a window's own bars.
void DrawScrollBar(HDC dc, const RECT& r, bool v, const SCROLLINFO& si, bool en) {
  user::drawScrollBar(dc, r, v, si, en);
}
int ScrollBarHit(const RECT& r, bool v, const SCROLLINFO& si, POINT pt) { return user::scrollHit(r, v, si, pt); }
int ScrollBarPosFromPoint(const RECT& r, bool v, const SCROLLINFO& si, POINT pt, int grab) {
  return user::scrollPosFromPoint(r, v, si, pt, grab);
}
int ScrollBarThumbOffset(const RECT& r, bool v, const SCROLLINFO& si, POINT pt) {
  return user::scrollThumbOffset(r, v, si, pt);
}
// Created on the first call and shared after that, like the caption font: callers must not delete
// it.
HFONT DefaultFont() {
  static HFONT f = [] {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    strcpy(lf.lfFaceName, "宋体");
    return CreateFontIndirect(&lf);
  }();
  return f;
}
}  // namespace ui
}  // namespace platform

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  if (!rect) return FALSE;
  // A menu being tracked is looked at first. Otherwise the item can only be on the window's menu
  // bar, and then `menu` must be the very menu attached to hwnd.
  if (user::trackedMenuItemRect(menu, item, rect)) return TRUE;
  if (!hwnd || !menu || GetMenu(hwnd) != menu) return FALSE;
  Frame f = frameOf(hwnd);
  if (IsRectEmpty(&f.menubar) || !user::menuBarItemRect(hwnd, (int)item, f.menubar, rect)) return FALSE;
  RECT wr = windowRectScreen(hwnd);
  // The menu bar's rectangle is relative to the window; the caller is given screen coordinates.
  OffsetRect(rect, wr.left, wr.top);
  return TRUE;
}
