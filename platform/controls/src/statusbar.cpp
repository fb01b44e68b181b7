// The status bar "msctls_statusbar32": parts with texts (tab-separated
// alignment), icons and owner-drawn contents, a simple mode with one text,
// tips for parts, and a place at the bottom of its parent.
#include "common.h"
#include "commctrl.h"
#include "notify.h"

namespace ctl {
namespace {

// Implements the STATUSCLASSNAME window and the two exported helpers at the end. proc hands each
// message to a small handler that changes the window's Sb; most changes end in InvalidateRect, and
// paint redraws from that state. partRect is the shared source of geometry for painting, mouse
// notifications, tips and SB_GETRECT, so these agree on where a part lies. place puts the bar at
// its parent's edge on creation and on WM_SIZE, then syncTips registers the tip areas anew.
const int kBorderH = 0, kBorderV = 2, kGap = 2;
// Side of the square grip in the bottom-right corner. paint and onNcHitTest share it, so the drawn
// grip and the sizing corner match.
const int kGrip = 14;

struct Part {
  // Right edge in client coordinates; -1 stretches the part to the right end of the bar.
  int right = -1;
  std::string text;
  // SBT_ drawing bits, kept at the place they have in the wParam of SB_SETTEXTA (mask 0xFF00).
  UINT type = 0;
  LPARAM data = 0;  // owner-drawn parts keep the caller's value
  HICON icon = nullptr;
  std::string tip;
};

struct Sb {
  // Holds at least one part at all times: onSetParts refuses a count below 1, and the WM_SETTEXT
  // and WM_GETTEXT handlers use parts[0] unchecked.
  std::vector<Part> parts = std::vector<Part>(1);
  // Kept apart from parts, so their texts survive while the simple mode is shown.
  Part simple;
  bool isSimple = false;
  int minHeight = 0;
  COLORREF bk = CLR_DEFAULT;
  HFONT font = nullptr;
  HWND tooltip = nullptr;
  // How many tools the tooltip holds now; syncTips needs the old count to delete them before it
  // adds new ones.
  int tools = 0;
  // True while place moves the window itself, so the WM_SIZE this causes does not call place
  // again.
  bool inSize = false;
};

HFONT fontOf(Sb* s) { return s->font ? s->font : platform::ui::DefaultFont(); }

int fontHeight(HWND h, Sb* s) {
  HDC dc = GetDC(h);
  HGDIOBJ o = SelectObject(dc, fontOf(s));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, o);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

// A font 13 high with no minimum gives max(15, 0) + 4 + 2 = 21; a minimum of 30 gives 36.
int barHeight(HWND h, Sb* s) { return std::max(fontHeight(h, s) + 2, s->minHeight) + 2 * kBorderV + 2; }

bool grip(HWND h) {
  if (!(style(h) & SBARS_SIZEGRIP)) return false;
  HWND p = GetParent(h);
  // A maximized parent cannot be sized by its corner, so the grip disappears.
  return !p || !IsZoomed(p);
}

// Each part begins kGap after the previous right edge. With edges 100, 200, -1 in a client 300
// wide, the parts span 0-100, 102-200 and 202-300. In simple mode the index is ignored and the
// whole width is answered.
RECT partRect(HWND h, Sb* s, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  if (s->isSimple) return RECT{rc.left, rc.top + kBorderV, rc.right, rc.bottom};
  int left = i == 0 ? 0 : s->parts[i - 1].right + kGap;
  // After a part that stretches to the end there is no room left, so the next one starts at the
  // far edge and comes out empty.
  if (i > 0 && s->parts[i - 1].right == -1) left = rc.right;
  int right = s->parts[i].right == -1 ? rc.right : s->parts[i].right;
  // Edges that run backwards give an empty part, not a negative width: after 100, an edge of 50
  // moves left from 102 to 50.
  if (i > 0 && left > right) left = right;
  return RECT{left + kBorderH, rc.top + kBorderV, right, rc.bottom};
}

// Replaces the whole set of tools, as the number of parts, their rectangles or the mode may have
// changed. The tool id is the part index, which onTipText relies on.
void syncTips(HWND h, Sb* s) {
  if (!s->tooltip) return;
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = h;
  for (int i = 0; i < s->tools; ++i) {
    ti.uId = (UINT_PTR)i;
    SendMessage(s->tooltip, TTM_DELTOOL, 0, (LPARAM)&ti);
  }
  s->tools = s->isSimple ? 1 : (int)s->parts.size();
  for (int i = 0; i < s->tools; ++i) {
    ti.uId = (UINT_PTR)i;
    ti.rect = partRect(h, s, s->isSimple ? 0 : i);
    // No text is stored in the tooltip; it asks with TTN_GETDISPINFOA when a tip is due, so later
    // changes of text need no update here.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(s->tooltip, TTM_ADDTOOL, 0, (LPARAM)&ti);
  }
}

void place(HWND h, Sb* s) {
  LONG st = style(h);
  HWND p = GetParent(h);
  if (!p || (st & CCS_NORESIZE)) {
    syncTips(h, s);
    return;
  }
  RECT pr;
  GetClientRect(p, &pr);
  RECT wr;
  POINT tl = placeInParent(h, p, &wr);
  int cy = barHeight(h, s);
  // Default is the bottom edge across the full width: a parent 400 high and a bar of 21 give y =
  // 379.
  int x = 0, y = pr.bottom - cy, cx = pr.right;
  if (st & CCS_NOPARENTALIGN) {
    x = tl.x;
    y = tl.y;
    cx = wr.right - wr.left;
  } else if ((st & 3) == CCS_TOP) {
    // CCS_TOP, CCS_NOMOVEY and CCS_BOTTOM are values 1, 2 and 3 of a two-bit field, hence the
    // comparison of both bits.
    y = 0;
  } else if ((st & 3) == CCS_NOMOVEY) {
    y = tl.y;
  }
  s->inSize = true;
  SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  s->inSize = false;
  syncTips(h, s);
  InvalidateRect(h, nullptr, TRUE);
}

// Draws a part's text: before the first tab at the left, after it centred,
// after the second tab at the right.
void drawText(HDC dc, RECT r, const std::string& text, UINT type) {
  std::string cols[3];
  int c = 0;
  for (char ch : text) {
    // Two tabs at most separate columns; a third stays in the right-hand text. With
    // SBT_NOTABPARSING the whole text lands in the left column.
    if (ch == '\t' && c < 2 && !(type & SBT_NOTABPARSING)) ++c;
    else cols[c] += ch;
  }
  const UINT al[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (int k = 0; k < 3; ++k) {
    if (cols[k].empty()) continue;
    // The columns share one rectangle and may overlap when the texts are long; just the left one
    // is shortened with an ellipsis.
    DrawText(dc, cols[k].c_str(), (int)cols[k].size(), &r,
             al[k] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (k == 0 ? DT_END_ELLIPSIS : 0));
  }
}

// Needs nothing but the DC and the part, so DrawStatusTextA can use it without a window. Font and
// text colour are whatever the caller left in the DC.
void drawPart(HDC dc, RECT r, const Part& p) {
  if (p.type & SBT_POPOUT) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  else if (!(p.type & SBT_NOBORDERS)) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  RECT in = r;
  InflateRect(&in, -2, -1);
  if (p.icon) {
    // The icon shrinks with a low bar: an inner height of 17 gives 16 pixels, an inner height of
    // 10 gives 10.
    int sz = std::min(16, (int)(in.bottom - in.top));
    DrawIconEx(dc, in.left, in.top + (in.bottom - in.top - sz) / 2, p.icon, sz, sz, 0, nullptr, DI_NORMAL);
    in.left += sz + 2;
  }
  in.left += 1;
  drawText(dc, in, p.text, p.type);
}

void paint(HWND h, HDC dc) {
  Sb* s = state<Sb>(h);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->bk);
  FillRect(dc, &rc, br);
  // The system's brush must not be deleted, the one created for a custom colour must.
  if (s->bk != CLR_DEFAULT) DeleteObject(br);
  HGDIOBJ of = SelectObject(dc, fontOf(s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int n = s->isSimple ? 1 : (int)s->parts.size();
  for (int i = 0; i < n; ++i) {
    const Part& p = s->isSimple ? s->simple : s->parts[i];
    RECT r = partRect(h, s, i);
    // The last part stops short of the grip: in a client 300 wide it ends at 288. The outer max
    // keeps the right edge from passing the left one in a narrow bar.
    if (i == n - 1 && grip(h)) r.right = std::max(r.left, std::min(r.right, rc.right - kGrip + 2));
    // An empty part draws nothing and sends its owner no WM_DRAWITEM.
    if (r.right <= r.left) continue;
    if (p.type & SBT_OWNERDRAW) {
      if (!(p.type & SBT_NOBORDERS))
        DrawEdge(dc, &r, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
      DRAWITEMSTRUCT di{};
      di.CtlID = (UINT)GetDlgCtrlID(h);
      di.itemID = s->isSimple ? SB_SIMPLEID : (UINT)i;
      di.itemAction = ODA_DRAWENTIRE;
      di.hwndItem = h;
      di.hDC = dc;
      di.rcItem = r;
      // The owner gets the area inside the edge drawn above.
      InflateRect(&di.rcItem, -1, -1);
      di.itemData = (ULONG_PTR)p.data;
      SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
      continue;
    }
    drawPart(dc, r, p);
  }
  if (grip(h)) {
    RECT g{rc.right - kGrip, rc.bottom - kGrip, rc.right, rc.bottom};
    DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  SelectObject(dc, of);
}

// Null for an index out of range, which callers must test. The pointer goes stale when SB_SETPARTS
// resizes the vector.
Part* partAt(Sb* s, int i) {
  if (i == SB_SIMPLEID) return &s->simple;
  if (i < 0 || i >= (int)s->parts.size()) return nullptr;
  return &s->parts[i];
}

void sendMouse(HWND h, Sb* s, UINT code, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  NMMOUSE nm{};
  // Stays -1 when the point hits no part, for example in the gap between two.
  nm.dwItemSpec = (DWORD_PTR)-1;
  nm.pt = p;
  if (s->isSimple) nm.dwItemSpec = SB_SIMPLEID;
  else
    for (int i = 0; i < (int)s->parts.size(); ++i) {
      RECT r = partRect(h, s, i);
      // The border strip above the parts counts as belonging to them.
      r.top = 0;
      if (PtInRect(&r, p)) {
        nm.dwItemSpec = (DWORD_PTR)i;
        break;
      }
    }
  sendNotify(h, code, &nm.hdr);
}

void relay(Sb* s, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (!s->tooltip) return;
  MSG msg{h, m, wp, lp, (DWORD)GetMessageTime(), {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}};
  SendMessage(s->tooltip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
}

LRESULT textResult(const Part& p) {
  if (p.type & SBT_OWNERDRAW) return p.data;
  // Length in the low word, type in the high word: "Ready" with SBT_POPOUT (0x0200) gives
  // 0x02000005.
  return MAKELONG(p.text.size(), p.type);
}

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Sb* s = new Sb;
  setState(h, s);
  if (((CREATESTRUCT*)lp)->lpszName) s->parts[0].text = ((CREATESTRUCT*)lp)->lpszName;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onCreate(HWND h, Sb* s) {
  if (style(h) & SBARS_TOOLTIPS) {
    s->tooltip =
        CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, h, nullptr, nullptr, nullptr);
  }
  // Comes after the tooltip exists, because place also registers the tools.
  place(h, s);
  return 0;
}

LRESULT onDestroy(Sb* s) {
  if (s->tooltip && IsWindow(s->tooltip)) DestroyWindow(s->tooltip);
  // Null turns relay and syncTips into no-ops for messages that still arrive during destruction.
  s->tooltip = nullptr;
  return 0;
}

LRESULT onSize(HWND h, Sb* s) {
  if (!s->inSize) place(h, s);
  return 0;
}

// The window text is the first part's text, in simple mode too. The part stops being owner-drawn,
// or the new text would not be shown.
LRESULT onSetText(HWND h, Sb* s, LPARAM lp) {
  s->parts[0].text = lp ? (LPCSTR)lp : "";
  s->parts[0].type &= ~SBT_OWNERDRAW;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

// Copies `text` into a buffer of `size` bytes, cut to fit with its zero;
// answers the bytes copied.
size_t copyText(const std::string& text, char* buffer, size_t size) {
  // `size` must be at least 1, since size - 1 would wrap at 0; both callers check. "Ready" into 4
  // bytes becomes "Rea" plus the zero, answer 3.
  size_t n = std::min(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

LRESULT onGetText(Sb* s, WPARAM wp, LPARAM lp) {
  if (!lp || wp == 0) return 0;
  return (LRESULT)copyText(s->parts[0].text, (char*)lp, (size_t)wp);
}

// The size grip is the parent's bottom-right sizing corner.
LRESULT onNcHitTest(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (grip(h)) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ScreenToClient(h, &p);
    RECT rc;
    GetClientRect(h, &rc);
    if (p.x >= rc.right - kGrip && p.y >= rc.bottom - kGrip) {
      // The corner sizes the window just when the top-level window has a sizing border; otherwise
      // the hit is handled like any other point.
      HWND top = GetAncestor(h, GA_ROOT);
      if (top && (GetWindowLong(top, GWL_STYLE) & WS_THICKFRAME)) return HTBOTTOMRIGHT;
    }
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onMouse(HWND h, Sb* s, UINT m, WPARAM wp, LPARAM lp) {
  relay(s, h, m, wp, lp);
  return 0;
}

LRESULT onButtonUp(HWND h, Sb* s, UINT m, WPARAM wp, LPARAM lp, UINT code) {
  relay(s, h, m, wp, lp);
  sendMouse(h, s, code, lp);
  return 0;
}

LRESULT onDoubleClick(HWND h, Sb* s, LPARAM lp, UINT code) {
  sendMouse(h, s, code, lp);
  return 0;
}

// The tip of a part: its own, or without one its text when the part cuts it.
LRESULT onTipText(HWND h, Sb* s, NMTTDISPINFOA* di) {
  // The answered pointers lead into the part's own strings, so they hold until that text or tip
  // changes.
  Part* p = s->isSimple ? &s->simple : partAt(s, (int)di->hdr.idFrom);
  if (p && !p->tip.empty()) {
    di->lpszText = (LPSTR)p->tip.c_str();
    return 0;
  }
  if (p && !(p->type & SBT_OWNERDRAW) && !p->text.empty()) {
    HDC dc = GetDC(h);
    HGDIOBJ o = SelectObject(dc, fontOf(s));
    SIZE sz{};
    GetTextExtentPoint32(dc, p->text.c_str(), (int)p->text.size(), &sz);
    SelectObject(dc, o);
    ReleaseDC(h, dc);
    RECT r = partRect(h, s, s->isSimple ? 0 : (int)di->hdr.idFrom);
    // Six pixels are held back for the part's insets: in a part 100 wide, a text of 95 gets a tip
    // and one of 94 does not.
    if (sz.cx > r.right - r.left - 6) di->lpszText = (LPSTR)p->text.c_str();
  }
  return 0;
}

LRESULT onNotify(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  NMHDR* hdr = (NMHDR*)lp;
  if (hdr && hdr->hwndFrom == s->tooltip && hdr->code == TTN_GETDISPINFOA) return onTipText(h, s, (NMTTDISPINFOA*)lp);
  // Notifications from other children pass on to the parent, with the parent's answer.
  return SendMessage(GetParent(h), WM_NOTIFY, wp, lp);
}

LRESULT onSetParts(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  int n = (int)wp;
  if (n <= 0 || n > 256 || !lp) return FALSE;
  const int* rights = (const int*)lp;
  // Parts that remain keep their text, icon and tip; added ones start empty, and those cut off are
  // lost.
  s->parts.resize(n);
  for (int i = 0; i < n; ++i) s->parts[i].right = rights[i];
  syncTips(h, s);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onGetParts(Sb* s, WPARAM wp, LPARAM lp) {
  // Copies no more edges than the caller has room for. A null lp just asks for the count.
  int n = (int)s->parts.size();
  if (lp)
    for (int i = 0; i < std::min(n, (int)wp); ++i) ((int*)lp)[i] = s->parts[i].right;
  return s->isSimple ? 1 : n;
}

LRESULT onSetPartText(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  // Low byte is the part, the next byte the type: 0x0202 is part 2 with SBT_POPOUT.
  Part* p = partAt(s, (int)(wp & 0xFF));
  if (!p) return FALSE;
  p->type = (UINT)(wp & 0xFF00);
  // A part holds either a text or the owner's value; setting one clears the other.
  if (p->type & SBT_OWNERDRAW) {
    p->data = lp;
    p->text.clear();
  } else {
    p->text = lp ? (LPCSTR)lp : "";
    p->data = 0;
  }
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onGetPartText(Sb* s, WPARAM wp, LPARAM lp) {
  Part* p = partAt(s, (int)(wp & 0xFF));
  if (!p) return 0;
  // The message carries no buffer size, so the caller must provide the length from
  // SB_GETTEXTLENGTHA plus one byte for the zero.
  if (lp && !(p->type & SBT_OWNERDRAW)) memcpy((char*)lp, p->text.c_str(), p->text.size() + 1);
  return textResult(*p);
}

LRESULT onGetPartTextLength(Sb* s, WPARAM wp) {
  Part* p = partAt(s, (int)(wp & 0xFF));
  if (!p) return 0;
  return MAKELONG(p->type & SBT_OWNERDRAW ? 0 : p->text.size(), p->type);
}

LRESULT onGetBorders(LPARAM lp) {
  if (!lp) return FALSE;
  ((int*)lp)[0] = kBorderH;
  ((int*)lp)[1] = kBorderV;
  ((int*)lp)[2] = kGap;
  return TRUE;
}

LRESULT onSetMinHeight(Sb* s, WPARAM wp) {
  // Just stored: the bar takes the new height the next time place runs, as on WM_SIZE.
  s->minHeight = (int)wp;
  return 0;
}

LRESULT onSimple(HWND h, Sb* s, WPARAM wp) {
  bool v = wp != 0;
  if (v != s->isSimple) {
    // Set before the notification, so a parent that asks back already sees the new mode.
    s->isSimple = v;
    sendPlainNotify(h, SBN_SIMPLEMODECHANGE);
    syncTips(h, s);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT onGetRect(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  int i = (int)wp;
  // In simple mode the index is not checked, as partRect does not use it.
  if (!lp || (!s->isSimple && (i < 0 || i >= (int)s->parts.size()))) return FALSE;
  *(RECT*)lp = partRect(h, s, s->isSimple ? 0 : i);
  return TRUE;
}

// The part an icon message means: -1 is the simple mode's.
Part* iconPart(Sb* s, WPARAM wp) { return partAt(s, (int)wp == -1 ? SB_SIMPLEID : (int)wp); }

LRESULT onSetIcon(HWND h, Sb* s, WPARAM wp, LPARAM lp) {
  Part* p = iconPart(s, wp);
  if (!p) return FALSE;
  p->icon = (HICON)lp;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onGetIcon(Sb* s, WPARAM wp) {
  Part* p = iconPart(s, wp);
  return p ? (LRESULT)p->icon : 0;
}

LRESULT onSetTipText(Sb* s, WPARAM wp, LPARAM lp) {
  Part* p = partAt(s, (int)wp);
  if (p) p->tip = lp ? (LPCSTR)lp : "";
  return 0;
}

LRESULT onGetTipText(Sb* s, WPARAM wp, LPARAM lp) {
  Part* p = partAt(s, LOWORD(wp));
  // High word of wParam is the buffer size, low word the part.
  int cch = HIWORD(wp);
  if (!p || !lp || cch <= 0) return 0;
  copyText(p->tip, (char*)lp, (size_t)cch);
  return 0;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Sb* s = state<Sb>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, s, m, wp, lp);
  }
  if (!s) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_CREATE:
      return onCreate(h, s);
    case WM_DESTROY:
      return onDestroy(s);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
      return onSize(h, s);
    case WM_SETFONT:
      return keepFont(h, s, wp, lp);
    case WM_GETFONT:
      return (LRESULT)s->font;
    case WM_SETTEXT:
      return onSetText(h, s, lp);
    case WM_GETTEXTLENGTH:
      return (LRESULT)s->parts[0].text.size();
    case WM_GETTEXT:
      return onGetText(s, wp, lp);
    case WM_NCHITTEST:
      return onNcHitTest(h, m, wp, lp);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return onMouse(h, s, m, wp, lp);
    case WM_LBUTTONUP:
      return onButtonUp(h, s, m, wp, lp, NM_CLICK);
    case WM_RBUTTONUP:
      return onButtonUp(h, s, m, wp, lp, NM_RCLICK);
    case WM_LBUTTONDBLCLK:
      return onDoubleClick(h, s, lp, NM_DBLCLK);
    case WM_RBUTTONDBLCLK:
      return onDoubleClick(h, s, lp, NM_RDBLCLK);
    case WM_NOTIFY:
      return onNotify(h, s, wp, lp);
    case SB_SETPARTS:
      return onSetParts(h, s, wp, lp);
    case SB_GETPARTS:
      return onGetParts(s, wp, lp);
    case SB_SETTEXTA:
      return onSetPartText(h, s, wp, lp);
    case SB_GETTEXTA:
      return onGetPartText(s, wp, lp);
    case SB_GETTEXTLENGTHA:
      return onGetPartTextLength(s, wp);
    case SB_GETBORDERS:
      return onGetBorders(lp);
    case SB_SETMINHEIGHT:
      return onSetMinHeight(s, wp);
    case SB_SIMPLE:
      return onSimple(h, s, wp);
    case SB_ISSIMPLE:
      return s->isSimple;
    case SB_GETRECT:
      return onGetRect(h, s, wp, lp);
    case SB_SETICON:
      return onSetIcon(h, s, wp, lp);
    case SB_GETICON:
      return onGetIcon(s, wp);
    case SB_SETBKCOLOR:
      return replaceAndRepaint(h, s->bk, lp, TRUE);
    case SB_SETTIPTEXTA:
      return onSetTipText(s, wp, lp);
    case SB_GETTIPTEXTA:
      return onGetTipText(s, wp, lp);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerStatusBar() { registerControlClass(STATUSCLASSNAME, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
  // The position and size are placeholders: place sets the real ones during WM_CREATE, unless the
  // style has CCS_NORESIZE.
  return CreateWindowEx(0, STATUSCLASSNAME, text, (DWORD)style | WS_CHILD, -100, -100, 10, 10, parent,
                        (HMENU)(UINT_PTR)id, nullptr, nullptr);
}

void DrawStatusTextA(HDC dc, LPCRECT rc, LPCSTR text, UINT flags) {
  if (!dc || !rc) return;
  // A temporary part carries the text and SBT_ bits to drawPart; without an icon, just edge and
  // text are drawn.
  ctl::Part p;
  p.text = text ? text : "";
  p.type = flags;
  int mode = SetBkMode(dc, TRANSPARENT);
  ctl::drawPart(dc, *rc, p);
  SetBkMode(dc, mode);
}
