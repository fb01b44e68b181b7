// "Button": push, default, check, 3-state, radio, group box, owner draw.
#include "common.h"

namespace ctl {
namespace {
// Per-window state that proc fetches for each message and hands to the handlers. Mouse and key
// input changes it by sending BM_SETSTATE and BM_SETCHECK to the window itself, so input and
// program requests share onSetState and onSetCheck. pushed is the look of the moment, while
// tracking means a mouse press is still open even if the pointer has left the button. The font and
// image handles belong to the caller and are not deleted here.
struct Btn {
  UINT check = 0;
  bool pushed = false, focus = false, tracking = false;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = 0;
};

// The type is a number held in the low style bits, not a set of flags, so it has to be masked out
// and compared with ==.
UINT type(HWND h) { return style(h) & BS_TYPEMASK; }
bool isPush(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }
bool isRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool isCheck(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

void paint(HWND h, HDC dc) {
  Btn* b = state<Btn>(h);
  RECT rc;
  GetClientRect(h, &rc);
  UINT t = type(h);
  LONG st = style(h);
  bool enabled = IsWindowEnabled(h);
  // Each way out of paint has to put oldFont back, the early owner-draw return included, because
  // the DC belongs to the caller.
  HGDIOBJ oldFont = SelectObject(dc, b->font ? b->font : platform::ui::DefaultFont());
  std::string tx = text(h);
  if (t == BS_OWNERDRAW) {
    DRAWITEMSTRUCT di{ODT_BUTTON, (UINT)GetDlgCtrlID(h), 0, ODA_DRAWENTIRE, 0, h, dc, rc, 0};
    if (b->pushed) di.itemState |= ODS_SELECTED;
    if (b->focus) di.itemState |= ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    SendMessage(GetParent(h), WM_DRAWITEM, GetDlgCtrlID(h), (LPARAM)&di);
    SelectObject(dc, oldFont);
    return;
  }
  // Must run before labelColour is read: the parent may set the DC's text colour while it answers
  // the WM_CTLCOLOR message.
  HBRUSH br = ctlColor(h, dc, isPush(t) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  // labels of check boxes, radio buttons and group boxes take the colour
  // the parent set; push buttons keep the button text colour
  const COLORREF labelColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  // A check box or radio button with BS_PUSHLIKE is drawn as a push button, and its checked state
  // then shows as the pressed look through down.
  bool pushLike = isPush(t) || ((st & BS_PUSHLIKE) && (isRadio(t) || isCheck(t)));
  SetBkMode(dc, TRANSPARENT);
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask. A result of 0 means no
  // alignment was asked for: push buttons then centre, check boxes and group boxes go left.
  UINT align = st & BS_CENTER;
  UINT valign = st & BS_VCENTER;
  UINT dt = DT_SINGLELINE;
  if (st & BS_MULTILINE) dt = DT_WORDBREAK;
  if (pushLike) {
    FillRect(dc, &rc, br);
    RECT r = rc;
    bool def = t == BS_DEFPUSHBUTTON;
    if (def) {
      FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
      InflateRect(&r, -1, -1);
    }
    bool down = b->pushed || (!isPush(t) && b->check);
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    RECT tr = rc;
    InflateRect(&tr, -4, -3);
    // Shifting the label or image one pixel right and down along with the pressed frame makes the
    // face appear to move.
    if (down) OffsetRect(&tr, 1, 1);
    UINT ha = align == BS_LEFT ? DT_LEFT : align == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    UINT va = valign == BS_TOP ? DT_TOP : valign == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
    if (b->image && (st & (BS_ICON | BS_BITMAP))) {
      if (b->imageType == IMAGE_ICON) {
        ICONINFO ii{};
        BITMAP bm{};
        if (GetIconInfo((HICON)b->image, &ii) && ii.hbmColor) GetObject(ii.hbmColor, sizeof bm, &bm);
        // Centres by the size of the colour bitmap: with tr from 4 to 76 and an icon 32 wide, the
        // left edge is (4 + 76 - 32) / 2 = 24.
        DrawIconEx(dc, (tr.left + tr.right - bm.bmWidth) / 2, (tr.top + tr.bottom - bm.bmHeight) / 2, (HICON)b->image,
                   0, 0, 0, nullptr, 3);
      } else {
        BITMAP bm{};
        GetObject(b->image, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ o = SelectObject(mem, b->image);
        BitBlt(dc, (tr.left + tr.right - bm.bmWidth) / 2, (tr.top + tr.bottom - bm.bmHeight) / 2, bm.bmWidth,
               bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before the DC is deleted, as a bitmap can be
        // selected into just one DC at a time.
        SelectObject(mem, o);
        DeleteDC(mem);
      }
    } else {
      SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      // DrawText honours the vertical flags for single-line text only, so va is left out when the
      // label wraps.
      DrawText(dc, tx.c_str(), (int)tx.size(), &tr, dt | ha | (dt == DT_SINGLELINE ? va : 0));
    }
    if (b->focus) {
      RECT f = rc;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  } else if (t == BS_GROUPBOX) {
    FillRect(dc, &rc, br);
    SIZE sz{0, 0};
    // An empty caption is measured as "M", so the frame sits at the same height with or without
    // text.
    GetTextExtentPoint32(dc, tx.empty() ? "M" : tx.c_str(), tx.empty() ? 1 : (int)tx.size(), &sz);
    RECT fr = rc;
    // The frame's top edge runs through the middle of the caption: for text 16 high it starts 8
    // below the top.
    fr.top += sz.cy / 2;
    DrawEdge(dc, &fr, EDGE_ETCHED, BF_RECT);
    if (!tx.empty()) {
      RECT tr{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + sz.cy};
      // The caption starts 8 from the left and is 4 wider than its text. In a box 200 wide with
      // text 40 wide, right alignment moves 8..52 by 140 to 148..192, and centring moves it by 70
      // to 78..122.
      if (align == BS_RIGHT) OffsetRect(&tr, rc.right - 16 - sz.cx - 4, 0);
      else if (align == BS_CENTER) OffsetRect(&tr, (rc.right - rc.left - sz.cx - 20) / 2, 0);
      // Painted after DrawEdge on purpose: this fill cuts the gap in the frame line where the
      // caption goes.
      FillRect(dc, &tr, br);
      SetTextColor(dc, labelColour);
      DrawText(dc, tx.c_str(), (int)tx.size(), &tr, DT_SINGLELINE | DT_CENTER);
    }
  } else {
    // check boxes and radio buttons
    FillRect(dc, &rc, br);
    int box = 13;
    bool leftText = (st & BS_LEFTTEXT) != 0;
    // The box is centred vertically: in a control 20 high it runs from (20 - 13) / 2 = 3 to 16.
    RECT br2{leftText ? rc.right - box : rc.left, (rc.top + rc.bottom - box) / 2, 0, 0};
    br2.right = br2.left + box;
    br2.bottom = br2.top + box;
    UINT s = isRadio(t)                               ? DFCS_BUTTONRADIO
             : (t == BS_3STATE || t == BS_AUTO3STATE) ? DFCS_BUTTON3STATE
                                                      : DFCS_BUTTONCHECK;
    if (b->check) s |= DFCS_CHECKED;
    if (b->pushed) s |= DFCS_PUSHED;
    if (!enabled) s |= DFCS_INACTIVE;
    DrawFrameControl(dc, &br2, DFC_BUTTON, s);
    RECT tr = rc;
    if (leftText) tr.right -= box + 4;
    else tr.left += box + 4;
    SetTextColor(dc, labelColour);
    UINT ha = align == BS_RIGHT ? DT_RIGHT : align == BS_CENTER ? DT_CENTER : DT_LEFT;
    // DT_CALCRECT overwrites the rectangle it is given, so the measuring is done on a copy and tr
    // stays whole for the real drawing and the focus rectangle.
    RECT calc = tr;
    DrawText(dc, tx.c_str(), (int)tx.size(), &calc, dt | ha | DT_CALCRECT);
    DrawText(dc, tx.c_str(), (int)tx.size(), &tr, dt | ha | (dt == DT_SINGLELINE ? DT_VCENTER : 0));
    if (b->focus && !tx.empty()) {
      int h2 = calc.bottom - calc.top;
      RECT f{tr.left - 1, (tr.top + tr.bottom - h2) / 2 - 1, std::min(tr.left + (calc.right - calc.left) + 1, tr.right),
             0};
      f.bottom = f.top + h2 + 2;
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, oldFont);
}

// No background erase is asked for, since paint fills the client area itself and WM_ERASEBKGND is
// answered with 1.
void redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// Unchecks the other auto radio buttons of the group.
void radioGroup(HWND h) {
  HWND dlg = GetParent(h);
  if (!dlg) return;
  HWND c = h;
  // back to the start of the group
  HWND start = h;
  // Siblings are walked backwards until one with WS_GROUP, or to the first sibling if none has it.
  // With A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, start becomes A and the loop below
  // ends at D, so A and B are unchecked.
  for (HWND p = h; p; p = GetWindow(p, GW_HWNDPREV)) {
    start = p;
    if (GetWindowLong(p, GWL_STYLE) & WS_GROUP) break;
  }
  for (c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != start && (GetWindowLong(c, GWL_STYLE) & WS_GROUP)) break;
    char cls[16];
    GetClassName(c, cls, sizeof cls);
    // The class is compared first because the low style bits mean something else in other window
    // classes. Plain BS_RADIOBUTTON siblings are left to the program.
    if (c != h && strcasecmp(cls, "Button") == 0 && (GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Shared end of a mouse click and a space key press. The check state is updated before BN_CLICKED,
// so a parent that asks with BM_GETCHECK in its handler reads the new value. BS_AUTO3STATE cycles
// 0, 1, 2, 0; the types without AUTO only notify.
void clicked(HWND h) {
  Btn* b = state<Btn>(h);
  UINT t = type(h);
  if (t == BS_AUTOCHECKBOX) SendMessage(h, BM_SETCHECK, b->check ? BST_UNCHECKED : BST_CHECKED, 0);
  else if (t == BS_AUTO3STATE) SendMessage(h, BM_SETCHECK, (b->check + 1) % 3, 0);
  else if (t == BS_AUTORADIOBUTTON) {
    SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    radioGroup(h);
  }
  notify(h, BN_CLICKED);
}

// Tells the dialog manager what kind of button this is, which it needs to move the default button
// and to handle arrow keys among radio buttons.
LRESULT onGetDlgCode(UINT t) {
  if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (isRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (t == BS_GROUPBOX) return DLGC_STATIC;
  return DLGC_BUTTON;
}

LRESULT onNcHitTest(HWND h, UINT t, UINT m, WPARAM wp, LPARAM lp) {
  // Lets the mouse reach the controls that lie inside the frame of the group box.
  if (t == BS_GROUPBOX) return HTTRANSPARENT;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onSetFont(HWND h, Btn* b, WPARAM wp, LPARAM lp) {
  b->font = (HFONT)wp;
  if (lp) redraw(h);
  return 0;
}

LRESULT onSetText(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // DefWindowProc stores the new text, so it has to run before the repaint is requested.
  LRESULT r = DefWindowProc(h, m, wp, lp);
  redraw(h);
  return r;
}

LRESULT onLButtonDown(HWND h, Btn* b, UINT t) {
  if (t == BS_GROUPBOX) return 0;
  // The capture keeps mouse moves and the release coming here when the pointer leaves the button,
  // which onMouseMove and onLButtonUp rely on.
  SetCapture(h);
  if (GetFocus() != h) SetFocus(h);
  b->tracking = true;
  SendMessage(h, BM_SETSTATE, TRUE, 0);
  return 0;
}

// A double click is a notification of its own for radio and owner-draw
// buttons and those with BS_NOTIFY; for the others, a second press.
LRESULT onLButtonDblClk(HWND h, Btn* b, UINT t) {
  if (isRadio(t) || t == BS_OWNERDRAW || (style(h) & BS_NOTIFY)) {
    notify(h, BN_DOUBLECLICKED);
    return 0;
  }
  return onLButtonDown(h, b, t);
}

bool insideClient(HWND h, LPARAM lp) {
  RECT rc;
  GetClientRect(h, &rc);
  // While captured, the pointer can be left of or above the window, so the coordinates must be
  // read as signed values.
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&rc, p);
}

LRESULT onMouseMove(HWND h, Btn* b, LPARAM lp) {
  if (b->tracking && GetCapture() == h) {
    bool in = insideClient(h, lp);
    // Dragging out releases the look and dragging back in presses it again; tracking stays set
    // throughout.
    if (in != b->pushed) SendMessage(h, BM_SETSTATE, in, 0);
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Btn* b, LPARAM lp) {
  if (!b->tracking) return 0;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED and
  // onCaptureChanged would otherwise treat this as a cancelled press. The click comes last, and b
  // is not used after it, since the parent may destroy the button in its handler.
  b->tracking = false;
  bool in = insideClient(h, lp);
  SendMessage(h, BM_SETSTATE, FALSE, 0);
  if (GetCapture() == h) ReleaseCapture();
  if (in) clicked(h);
  return 0;
}

// Losing the capture to another window ends the press without a click.
LRESULT onCaptureChanged(HWND h, Btn* b) {
  if (b->tracking) {
    b->tracking = false;
    if (b->pushed) SendMessage(h, BM_SETSTATE, FALSE, 0);
  }
  return 0;
}

LRESULT onKeyDown(HWND h, Btn* b, UINT t, UINT m, WPARAM wp, LPARAM lp) {
  if (wp == VK_SPACE && t != BS_GROUPBOX) {
    // Auto-repeat sends further WM_KEYDOWN messages while space is held; the test lets the first
    // one through.
    if (!b->pushed) SendMessage(h, BM_SETSTATE, TRUE, 0);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onKeyUp(HWND h, Btn* b, UINT m, WPARAM wp, LPARAM lp) {
  if (wp == VK_SPACE && b->pushed) {
    SendMessage(h, BM_SETSTATE, FALSE, 0);
    clicked(h);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onSetFocus(HWND h, Btn* b) {
  b->focus = true;
  redraw(h);
  if (style(h) & BS_NOTIFY) notify(h, BN_SETFOCUS);
  return 0;
}

LRESULT onKillFocus(HWND h, Btn* b) {
  b->focus = false;
  // Dropping the pressed state here means a space key released after the focus has moved on finds
  // pushed false and does not click.
  if (b->pushed) SendMessage(h, BM_SETSTATE, FALSE, 0);
  if (GetCapture() == h) ReleaseCapture();
  redraw(h);
  if (style(h) & BS_NOTIFY) notify(h, BN_KILLFOCUS);
  return 0;
}

LRESULT onSetCheck(HWND h, Btn* b, UINT t, WPARAM wp) {
  UINT c = (UINT)wp;
  // Values out of range, and 2 on a button without a third state, become 1: a check box sent 2
  // ends up checked.
  if (c > 2 || (c == 2 && !(t == BS_3STATE || t == BS_AUTO3STATE))) c = c ? 1 : 0;
  if (isPush(t)) return 0;
  if (c != b->check) {
    b->check = c;
    redraw(h);
  }
  // a checked radio button is the tab stop of its group
  if (isRadio(t)) {
    LONG s = style(h);
    SetWindowLong(h, GWL_STYLE, c ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
  }
  return 0;
}

LRESULT onSetState(HWND h, Btn* b, UINT t, WPARAM wp) {
  const bool pushed = wp != 0;
  // A repeated request ends here, so the parent gets one BN_HILITE or BN_UNHILITE for each real
  // change.
  if (pushed == b->pushed) return 0;
  b->pushed = pushed;
  redraw(h);
  // Paints at once, so that the pressed look shows even if the release follows directly, as in
  // onClick.
  UpdateWindow(h);
  // the owner's drawing may have ended the button (and its state with it)
  if (!IsWindow(h)) return 0;
  if (t == BS_OWNERDRAW || (style(h) & BS_NOTIFY)) notify(h, pushed ? BN_HILITE : BN_UNHILITE);
  return 0;
}

LRESULT onSetStyle(HWND h, WPARAM wp, LPARAM lp) {
  LONG s = style(h);
  // The low 16 bits hold the BS_ styles and are replaced; the WS_ bits above them, such as
  // WS_VISIBLE, are kept.
  SetWindowLong(h, GWL_STYLE, (s & ~0xFFFF) | (wp & 0xFFFF));
  if (lp) redraw(h);
  return 0;
}

// Plays a whole press and release at the centre, so focus, notifications and check changes follow
// the same path as a real click. The point must lie inside the client area or onLButtonUp would
// not count it.
LRESULT onClick(HWND h) {
  if (!IsWindowEnabled(h)) return 0;
  RECT rc;
  GetClientRect(h, &rc);
  LPARAM c = MAKELPARAM(rc.right / 2, rc.bottom / 2);
  SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, c);
  SendMessage(h, WM_LBUTTONUP, 0, c);
  return 0;
}

LRESULT onSetImage(HWND h, Btn* b, WPARAM wp, LPARAM lp) {
  // The former image goes back to the caller, who stays responsible for deleting it.
  HANDLE old = b->image;
  b->image = (HANDLE)lp;
  b->imageType = (UINT)wp;
  redraw(h);
  return (LRESULT)old;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (ownState<Btn>(h, m)) return DefWindowProc(h, m, wp, lp);
  Btn* b = state<Btn>(h);
  // Messages that arrive while the window has no state get the default handling, so the handlers
  // below can use b without a test.
  if (!b) return DefWindowProc(h, m, wp, lp);
  UINT t = type(h);
  switch (m) {
    case WM_GETDLGCODE:
      return onGetDlgCode(t);
    case WM_NCHITTEST:
      return onNcHitTest(h, t, m, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SETFONT:
      return onSetFont(h, b, wp, lp);
    case WM_GETFONT:
      return (LRESULT)b->font;
    case WM_SETTEXT:
      return onSetText(h, m, wp, lp);
    case WM_ENABLE:
      return onEnableRepaint(h);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, b, t);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, b, t);
    case WM_MOUSEMOVE:
      return onMouseMove(h, b, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, b, lp);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, b);
    case WM_KEYDOWN:
      return onKeyDown(h, b, t, m, wp, lp);
    case WM_KEYUP:
      return onKeyUp(h, b, m, wp, lp);
    case WM_SETFOCUS:
      return onSetFocus(h, b);
    case WM_KILLFOCUS:
      return onKillFocus(h, b);
    case BM_GETCHECK:
      return b->check;
    case BM_SETCHECK:
      return onSetCheck(h, b, t, wp);
    case BM_GETSTATE:
      return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      return onSetState(h, b, t, wp);
    case BM_SETSTYLE:
      return onSetStyle(h, wp, lp);
    case BM_CLICK:
      return onClick(h);
    case BM_GETIMAGE:
      return (LRESULT)b->image;
    case BM_SETIMAGE:
      return onSetImage(h, b, wp, lp);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// The redraw flags repaint the whole button when its size changes, which the centred labels and
// frames need.
void registerButton() { registerControlClass(WC_BUTTON, proc, CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
