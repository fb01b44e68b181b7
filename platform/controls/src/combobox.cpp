// "ComboBox": simple, drop-down and drop-down list, owner draw, item data,
// CBN_* notifications. The list is a list box (a child for simple combos, a
// pop-up window for the drop-down kinds); the edit field is an edit control.
#include "common.h"

namespace ctl {
namespace {
#define ID_COMBO_EDIT 1001
#define ID_COMBO_LIST 1000

// State of one combo, created in onNcCreate. The list holds the entries and the selection, and the
// combo keeps no copy: it asks the list each time through curSel and itemText. edit is null for
// CBS_DROPDOWNLIST, so code that touches it tests for that first. selAtDrop remembers the
// selection at the moment of dropping, which closeUp uses to undo it or to decide whether it
// changed.
struct Cb {
  HWND edit = nullptr, list = nullptr;
  bool dropped = false, focus = false, extendedUi = false;
  // Set while the combo writes the selected entry into its edit: that is no
  // edit by the user, so it sends no CBN_EDITUPDATE or CBN_EDITCHANGE.
  bool syncingEdit = false;
  HFONT font = nullptr;
  int selHeight = 0;
  int dropWidth = 0;
  int listHeight = 0;  // of the drop-down (from the creation height)
  int selAtDrop = -1;
  bool listScroll = false;
};

// The low two bits are a number, not flags: CBS_DROPDOWNLIST has the bits of both CBS_SIMPLE and
// CBS_DROPDOWN, so compare the result with ==.
UINT kind(HWND h) { return style(h) & 3; }
bool ownerDraw(HWND h) { return (style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn combo without CBS_HASSTRINGS holds just item data, so its entries must not be
// read as text.
bool hasStrings(HWND h) { return !ownerDraw(h) || (style(h) & CBS_HASSTRINGS); }

// Full height of the selection field. A selHeight of 0 means none was set, and the height then
// follows the font. The extra 6 are the 3 pixels above and below the text that layout leaves
// around the edit.
int fieldHeight(HWND h, Cb* c) {
  if (c->selHeight) return c->selHeight;
  TEXTMETRICA tm = screenFontMetrics(c->font ? c->font : platform::ui::DefaultFont());
  return tm.tmHeight + 6;
}

RECT buttonRect(HWND h, Cb* c) {
  RECT r;
  GetClientRect(h, &r);
  int fh = kind(h) == CBS_SIMPLE ? 0 : r.bottom;
  int bw = GetSystemMetrics(SM_CXVSCROLL);
  // In client coordinates. For a combo 100 wide and 21 high with a scroll bar width of 17 this
  // gives left 81, top 2, right 98, bottom 19.
  return RECT{r.right - bw - 2, 2, r.right - 2, fh - 2};
}

// Places the child windows after a change of size, font or field height. A simple combo stacks the
// edit above the list; the other kinds fit the edit left of the button, while dropDown places
// their list.
void layout(HWND h, Cb* c) {
  RECT r;
  GetClientRect(h, &r);
  int fh = fieldHeight(h, c);
  if (kind(h) == CBS_SIMPLE) {
    if (c->edit) MoveWindow(c->edit, 0, 0, r.right, fh, TRUE);
    if (c->list) MoveWindow(c->list, 0, fh, r.right, std::max<LONG>(0, r.bottom - fh), TRUE);
  } else if (c->edit) {
    RECT b = buttonRect(h, c);
    // Starting at 3 with a width of b.left - 4 leaves one pixel before the button: with the button
    // at 81, the edit is 77 wide and ends at 80. The max keeps a very narrow combo from getting a
    // negative width.
    MoveWindow(c->edit, 3, 3, std::max<LONG>(0, b.left - 4), r.bottom - 6, TRUE);
  }
}

int curSel(Cb* c) { return (int)SendMessage(c->list, LB_GETCURSEL, 0, 0); }

std::string itemText(Cb* c, int i) {
  int n = (int)SendMessage(c->list, LB_GETTEXTLEN, i, 0);
  if (n < 0) return std::string();
  // Besides the text and its terminator there is room for a pointer-sized value, because
  // LB_GETTEXT on a list without strings writes the item data instead. The resize below then cuts
  // the string at its first zero byte.
  std::string s(n + 1 + sizeof(ULONG_PTR), 0);
  SendMessage(c->list, LB_GETTEXT, i, (LPARAM)&s[0]);
  s.resize(strlen(s.c_str()));
  return s;
}

// Writes the edit's text for the combo itself (see Cb::syncingEdit).
void setEditText(Cb* c, const char* text) {
  // This works because the edit's notifications arrive through onCommand before SetWindowText
  // returns; the flag must not stay set past that.
  c->syncingEdit = true;
  SetWindowText(c->edit, text);
  c->syncingEdit = false;
}

// Copies the selected entry into the edit. With no selection, or with entries that have no
// strings, the edit is emptied. When the combo has the focus the new text is selected whole, so
// typing replaces it.
void syncEdit(HWND h, Cb* c) {
  if (!c->edit) return;
  int i = curSel(c);
  std::string t = i >= 0 && hasStrings(h) ? itemText(c, i) : std::string();
  setEditText(c, t.c_str());
  if (c->focus) SendMessage(c->edit, EM_SETSEL, 0, -1);
}

// Hides the list and either keeps the selection (ok) or puts back the one from before the drop.
// The parent hears CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP, and CBN_SELCHANGE last if
// an accepted selection differs from selAtDrop.
void closeUp(HWND h, Cb* c, bool ok) {
  if (!c->dropped) return;
  // Cleared before the capture is released and the list hidden, so that a nested call caused by
  // either returns at the test above instead of notifying twice.
  c->dropped = false;
  if (GetCapture() == c->list) ReleaseCapture();
  ShowWindow(c->list, SW_HIDE);
  int sel = curSel(c);
  if (!ok && sel != c->selAtDrop) {
    SendMessage(c->list, LB_SETCURSEL, c->selAtDrop, 0);
    sel = c->selAtDrop;
  }
  notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notify(h, CBN_CLOSEUP);
  if (ok && sel != c->selAtDrop) {
    syncEdit(h, c);
    InvalidateRect(h, nullptr, TRUE);
    notify(h, CBN_SELCHANGE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

void dropDown(HWND h, Cb* c) {
  if (c->dropped || kind(h) == CBS_SIMPLE) return;
  // Sent before the entries are counted, so the parent can fill the list in its handler and still
  // get a window of the right height.
  notify(h, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(h, &wr);
  int n = (int)SendMessage(c->list, LB_GETCOUNT, 0, 0);
  int ih = (int)SendMessage(c->list, LB_GETITEMHEIGHT, 0, 0);
  // An empty list still gets the height of one row. With 5 entries of 16 the list wants 82; a
  // listHeight of 40 limits it to 40, and one of 200 leaves it at 82. The limit never goes below
  // one row plus the border.
  int want = std::max(1, n) * ih + 2;
  int hgt = std::min(want, std::max(ih + 2, c->listHeight));
  // The list is at least as wide as the combo; dropWidth can only widen it.
  int w = std::max<int>(c->dropWidth, wr.right - wr.left);
  SetWindowPos(c->list, HWND_TOPMOST, wr.left, wr.bottom, w, hgt, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c->selAtDrop = curSel(c);
  int sel = c->selAtDrop;
  if (sel >= 0) SendMessage(c->list, LB_SETTOPINDEX, sel, 0);
  c->dropped = true;
  // With the capture on the list, clicks outside it reach the list as well, which lets it report
  // that it should close.
  SetCapture(c->list);
  InvalidateRect(h, nullptr, TRUE);
}

void paint(HWND h, HDC dc) {
  Cb* c = state<Cb>(h);
  RECT r;
  GetClientRect(h, &r);
  bool enabled = IsWindowEnabled(h);
  if (kind(h) == CBS_SIMPLE) {
    // The edit and the list cover a simple combo, so there is just the background to fill.
    FillRect(dc, &r, ctlColor(h, dc, WM_CTLCOLORLISTBOX));
    return;
  }
  // a disabled combo's field is on what the parent gives a disabled control
  // (the button face by default), as its edit's is
  HBRUSH br = ctlColor(h, dc, !enabled || kind(h) == CBS_DROPDOWNLIST ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  HBRUSH field = enabled ? GetSysColorBrush(COLOR_WINDOW) : br;
  RECT frame = r;
  FillRect(dc, &frame, field);
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  RECT b = buttonRect(h, c);
  DrawFrameControl(dc, &b, DFC_SCROLL,
                   DFCS_SCROLLDOWN | (c->dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  // A CBS_DROPDOWN is done here, because its edit control draws the text itself.
  if (kind(h) != CBS_DROPDOWNLIST) return;
  RECT f{2, 2, b.left, r.bottom - 2};
  // The highlight shows while the closed combo has the focus; once dropped, the list shows the
  // selection instead.
  FillRect(dc, &f, enabled && c->focus && !c->dropped ? GetSysColorBrush(COLOR_HIGHLIGHT) : field);
  int sel = curSel(c);
  if (ownerDraw(h)) {
    DRAWITEMSTRUCT di{ODT_COMBOBOX,
                      (UINT)GetDlgCtrlID(h),
                      (UINT)sel,
                      ODA_DRAWENTIRE,
                      ODS_COMBOBOXEDIT,
                      h,
                      dc,
                      f,
                      sel >= 0 ? (ULONG_PTR)SendMessage(c->list, LB_GETITEMDATA, sel, 0) : 0};
    if (c->focus && !c->dropped) di.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (!enabled) di.itemState |= ODS_DISABLED;
    SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    return;
  }
  if (sel >= 0) {
    std::string t = itemText(c, sel);
    HGDIOBJ o = SelectObject(dc, c->font ? c->font : platform::ui::DefaultFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !enabled                  ? GetSysColor(COLOR_GRAYTEXT)
                     : c->focus && !c->dropped ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                               : GetSysColor(COLOR_WINDOWTEXT));
    RECT tr = f;
    tr.left += 2;
    // DT_NOPREFIX shows an & in an entry as it is instead of underlining the next letter.
    DrawText(dc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, o);
  }
  if (c->focus && !c->dropped) DrawFocusRect(dc, &f);
}

// Moves the selection by keyboard without dropping the list.
void step(HWND h, Cb* c, int to) {
  int n = (int)SendMessage(c->list, LB_GETCOUNT, 0, 0);
  if (!n) return;
  // Out-of-range targets are clamped, so callers can pass sel - 8 or sel + 1 unchecked. With
  // nothing selected (-1), Up asks for -2 and lands on entry 0.
  to = std::max(0, std::min(n - 1, to));
  if (to == curSel(c)) return;
  SendMessage(c->list, LB_SETCURSEL, to, 0);
  syncEdit(h, c);
  InvalidateRect(h, nullptr, TRUE);
  notify(h, CBN_SELCHANGE);
  // While the list is down, closeUp sends this when the user accepts.
  if (!c->dropped) notify(h, CBN_SELENDOK);
}

// Keyboard handling shared by the combo itself and, through editSub, its edit. The result tells
// editSub whether the key was used up or should go on to the edit control.
bool key(HWND h, Cb* c, WPARAM vk) {
  int sel = curSel(c);
  bool alt = GetKeyState(VK_MENU) < 0;
  // Has to be tested before the plain arrows below, or Alt+Down would move the selection instead
  // of opening the list.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (c->dropped) closeUp(h, c, true);
    else dropDown(h, c);
    return true;
  }
  if (c->dropped) {
    // Enter and Escape belong to the combo only while the list is down; otherwise they end in the
    // false below.
    if (vk == VK_RETURN) {
      closeUp(h, c, true);
      return true;
    }
    if (vk == VK_ESCAPE) {
      closeUp(h, c, false);
      return true;
    }
  }
  switch (vk) {
    case VK_UP:
    case VK_LEFT:
      step(h, c, sel - 1);
      return true;
    case VK_DOWN:
    case VK_RIGHT:
      step(h, c, sel + 1);
      return true;
    case VK_HOME:
      step(h, c, 0);
      return true;
    case VK_END:
      step(h, c, (int)SendMessage(c->list, LB_GETCOUNT, 0, 0) - 1);
      return true;
    case VK_PRIOR:
      step(h, c, sel - 8);
      return true;
    case VK_NEXT:
      step(h, c, sel + 8);
      return true;
  }
  return false;
}

LRESULT CALLBACK editSub(HWND h, UINT m, WPARAM wp, LPARAM lp);
// The edit class's own procedure, saved by the first combo that creates an edit. The edits are all
// of the same class, so one copy serves them all, and editSub passes on to it what it does not
// use.
WNDPROC g_editProc = nullptr;

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  setState(h, new Cb);
  // the scroll bar styles are for the list, not for the combo box itself
  LONG st = style(h);
  if (st & (WS_VSCROLL | WS_HSCROLL)) SetWindowLong(h, GWL_STYLE, st & ~(WS_VSCROLL | WS_HSCROLL));
  // Kept aside because the style bit has just been removed; onCreate reads it to give the list its
  // scroll bar.
  state<Cb>(h)->listScroll = (st & WS_VSCROLL) != 0;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onCreate(HWND h, Cb* c, const CREATESTRUCTA* cs) {
  LONG st = cs->style;
  // The creation height covers field and dropped list together: with a field of 19, a height of
  // 120 leaves 101 for the list, and a height of 20 gives the minimum of 40.
  c->listHeight = std::max(cs->cy - fieldHeight(h, c), 40);
  DWORD lbs = (c->listScroll ? WS_VSCROLL : 0) | LBS_NOTIFY | LBS_HASSTRINGS;
  if (st & CBS_SORT) lbs |= LBS_SORT;
  if (st & CBS_OWNERDRAWFIXED) lbs |= LBS_OWNERDRAWFIXED;
  if (st & CBS_OWNERDRAWVARIABLE) lbs |= LBS_OWNERDRAWVARIABLE;
  if (ownerDraw(h) && !(st & CBS_HASSTRINGS)) lbs &= ~LBS_HASSTRINGS;
  UINT itemH = 0;
  if (ownerDraw(h)) {
    // Item ID -1 asks the parent for the height of the selection field. itemHeight starts out at
    // the font's height, so a parent that ignores the message leaves a usable value.
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX, (UINT)GetDlgCtrlID(h), (UINT)-1, 0, (UINT)fieldHeight(h, c) - 6, 0};
    SendMessage(GetParent(h), WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    c->selHeight = mi.itemHeight + 6;
    MEASUREITEMSTRUCT mi2{ODT_COMBOBOX, (UINT)GetDlgCtrlID(h), 0, 0, (UINT)fieldHeight(h, c) - 6, 0};
    // Fixed-height entries are measured once, here. For the variable kind itemH stays 0.
    if (st & CBS_OWNERDRAWFIXED) {
      SendMessage(GetParent(h), WM_MEASUREITEM, mi2.CtlID, (LPARAM)&mi2);
      itemH = mi2.itemHeight;
    }
    lbs &= ~(LBS_OWNERDRAWFIXED);
    if (st & CBS_OWNERDRAWFIXED) lbs |= LBS_OWNERDRAWVARIABLE & 0;  // fixed height set below
    if (st & CBS_OWNERDRAWFIXED) lbs |= 0x10;
  }
  if (kind(h) == CBS_SIMPLE) {
    // Created with no size; the layout call at the end places it.
    c->list = CreateWindowEx(WS_EX_CLIENTEDGE, WC_LISTBOX, "",
                             WS_CHILD | WS_VISIBLE | (lbs & ~LBS_OWNERDRAWFIXED) | (lbs & 0x10 ? 0 : 0), 0, 0, 0, 0, h,
                             (HMENU)ID_COMBO_LIST, cs->hInstance, nullptr);
  } else {
    c->list =
        CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "",
                       WS_POPUP | WS_BORDER | (lbs & ~0x10), 0, 0, 0, 0, h, (HMENU) nullptr, cs->hInstance, nullptr);
    // The list is the combo's own and goes in the combo's WM_NCDESTROY: as
    // an owned window of the top-level window it would be destroyed before
    // the combo hears WM_DESTROY, when owners still read their item data.
    SetWindowLongPtr(c->list, GWL_HWNDPARENT, 0);
  }
  SendMessage(c->list, LBX_SETCOMBO, (WPARAM)h, itemH);
  if (kind(h) != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
    c->edit = CreateWindowEx(kind(h) == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDIT, "", es, 0, 0, 0, 0, h,
                             (HMENU)ID_COMBO_EDIT, cs->hInstance, nullptr);
    // Subclassed so that keys pressed in the edit can drive the list. GetParent of the edit must
    // stay the combo, as editSub finds the state that way.
    WNDPROC old = (WNDPROC)SetWindowLongPtr(c->edit, GWL_WNDPROC, (LONG_PTR)editSub);
    if (!g_editProc) g_editProc = old;
  }
  if (kind(h) != CBS_SIMPLE) {
    // the field has a fixed height, as the real control has
    SetWindowPos(h, nullptr, 0, 0, cs->cx, fieldHeight(h, c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  layout(h, c);
  return 0;
}

LRESULT onNcDestroy(HWND h, Cb* c, UINT m, WPARAM wp, LPARAM lp) {
  // The list of a simple combo is a child and is already gone by now, hence the IsWindow test; a
  // drop-down list is still alive and has to be destroyed here.
  if (c && c->list && IsWindow(c->list)) DestroyWindow(c->list);
  return releaseState(h, c, m, wp, lp);
}

LRESULT onGetComboBoxInfo(HWND h, Cb* c, PCOMBOBOXINFO info) {
  // A caller that has not filled in cbSize correctly gets FALSE and an untouched structure.
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
  RECT r;
  GetClientRect(h, &r);
  info->hwndCombo = h;
  info->hwndItem = c->edit;
  info->hwndList = c->list;
  if (kind(h) == CBS_SIMPLE) {
    info->rcButton = RECT{0, 0, 0, 0};
    info->stateButton = STATE_SYSTEM_INVISIBLE;
    info->rcItem = RECT{0, 0, r.right, fieldHeight(h, c)};
  } else {
    info->rcButton = buttonRect(h, c);
    info->stateButton = c->dropped ? STATE_SYSTEM_PRESSED : 0;
    info->rcItem = RECT{3, 3, std::max<LONG>(3, info->rcButton.left - 1), r.bottom - 3};
  }
  return TRUE;
}

// ---- list messages: most pass to the list box ----
LRESULT onSetCurSel(HWND h, Cb* c, WPARAM wp) {
  LRESULT r = SendMessage(c->list, LB_SETCURSEL, wp, 0);
  syncEdit(h, c);
  InvalidateRect(h, nullptr, TRUE);
  return r;
}

LRESULT onResetContent(HWND h, Cb* c) {
  SendMessage(c->list, LB_RESETCONTENT, 0, 0);
  // Goes through setEditText so that clearing the list is not reported as an edit by the user.
  if (c->edit) setEditText(c, "");
  InvalidateRect(h, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT onSelectString(HWND h, Cb* c, WPARAM wp, LPARAM lp) {
  LRESULT r = SendMessage(c->list, LB_FINDSTRING, wp, lp);
  // When nothing matches, the selection and the edit stay as they were.
  if (r >= 0) {
    SendMessage(c->list, LB_SETCURSEL, r, 0);
    syncEdit(h, c);
    InvalidateRect(h, nullptr, TRUE);
  }
  return r;
}

LRESULT onShowDropDown(HWND h, Cb* c, WPARAM wp) {
  if (wp) dropDown(h, c);
  else closeUp(h, c, true);
  return TRUE;
}

LRESULT onGetDroppedControlRect(HWND h, Cb* c, LPARAM lp) {
  if (lp) {
    RECT r;
    GetWindowRect(h, &r);
    // Reports the field and the full list height together in screen coordinates, even while the
    // list is closed.
    r.bottom += c->listHeight;
    *(RECT*)lp = r;
  }
  return TRUE;
}

LRESULT onSetItemHeight(HWND h, Cb* c, WPARAM wp, LPARAM lp) {
  // Index -1 means the selection field. The 6 pixels of margin are added here and taken off again
  // in onGetItemHeight, so a height of 20 is stored as 26 and read back as 20.
  if ((int)wp == -1) {
    c->selHeight = (int)lp + 6;
    layout(h, c);
    return 0;
  }
  return SendMessage(c->list, LB_SETITEMHEIGHT, wp, lp);
}

LRESULT onGetItemHeight(HWND h, Cb* c, WPARAM wp) {
  if ((int)wp == -1) return fieldHeight(h, c) - 6;
  return SendMessage(c->list, LB_GETITEMHEIGHT, wp, 0);
}

LRESULT onSetExtendedUi(Cb* c, WPARAM wp) {
  c->extendedUi = wp != 0;
  return CB_OKAY;
}

LRESULT onSetDroppedWidth(Cb* c, WPARAM wp) {
  c->dropWidth = (int)wp;
  return c->dropWidth;
}

LRESULT onLimitText(Cb* c, WPARAM wp) {
  if (c->edit) SendMessage(c->edit, EM_LIMITTEXT, wp, 0);
  return TRUE;
}

LRESULT onGetEditSel(Cb* c, WPARAM wp, LPARAM lp) {
  if (!c->edit) return CB_ERR;
  return SendMessage(c->edit, EM_GETSEL, wp, lp);
}

LRESULT onSetEditSel(Cb* c, LPARAM lp) {
  if (!c->edit) return CB_ERR;
  // Both halves are widened as signed 16-bit values, so 0xFFFF becomes -1: a start of 0 with an
  // end of -1 selects the whole text.
  SendMessage(c->edit, EM_SETSEL, (WPARAM)(int)(short)LOWORD(lp), (LPARAM)(int)(short)HIWORD(lp));
  return TRUE;
}

// The CB_ messages; one the control does not know answers CB_ERR.
LRESULT listMessage(HWND h, Cb* c, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case CB_ADDSTRING:
      return SendMessage(c->list, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING:
      return SendMessage(c->list, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING:
      return SendMessage(c->list, LB_DELETESTRING, wp, lp);
    case CB_GETCOUNT:
      return SendMessage(c->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return curSel(c);
    case CB_SETCURSEL:
      return onSetCurSel(h, c, wp);
    case CB_GETLBTEXT:
      return SendMessage(c->list, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN:
      return SendMessage(c->list, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA:
      return SendMessage(c->list, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA:
      return SendMessage(c->list, LB_SETITEMDATA, wp, lp);
    case CB_RESETCONTENT:
      return onResetContent(h, c);
    case CB_FINDSTRING:
      return SendMessage(c->list, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT:
      return SendMessage(c->list, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING:
      return onSelectString(h, c, wp, lp);
    case CB_SHOWDROPDOWN:
      return onShowDropDown(h, c, wp);
    case CB_GETDROPPEDSTATE:
      return c->dropped;
    case CB_GETDROPPEDCONTROLRECT:
      return onGetDroppedControlRect(h, c, lp);
    case CB_SETITEMHEIGHT:
      return onSetItemHeight(h, c, wp, lp);
    case CB_GETITEMHEIGHT:
      return onGetItemHeight(h, c, wp);
    case CB_SETEXTENDEDUI:
      return onSetExtendedUi(c, wp);
    case CB_GETEXTENDEDUI:
      return c->extendedUi;
    case CB_GETTOPINDEX:
      return SendMessage(c->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
      return SendMessage(c->list, LB_SETTOPINDEX, wp, 0);
    case CB_GETDROPPEDWIDTH:
      return c->dropWidth;
    case CB_SETDROPPEDWIDTH:
      return onSetDroppedWidth(c, wp);
    case CB_INITSTORAGE:
      return SendMessage(c->list, LB_INITSTORAGE, wp, lp);
    case CB_LIMITTEXT:
      return onLimitText(c, wp);
    case CB_GETEDITSEL:
      return onGetEditSel(c, wp, lp);
    case CB_SETEDITSEL:
      return onSetEditSel(c, lp);
    case CB_GETHORIZONTALEXTENT:
    case CB_SETHORIZONTALEXTENT:
      return 0;
    case CB_DIR:
      return CB_ERR;
    case CB_GETLOCALE:
    case CB_SETLOCALE:
      return 0x0804;
  }
  return CB_ERR;
}

// ---- window messages ----
LRESULT onListNotify(HWND h, Cb* c, WPARAM wp) {
  // The list's own code for closing without a choice: the selection from before the drop comes
  // back.
  if (wp == 0xFFFE) {
    if (c->dropped) closeUp(h, c, false);
    return 0;
  }
  if (wp == 0xFFFF) {
    // a click in the dropped list chooses its item
    if (c->dropped) closeUp(h, c, true);
    return 0;
  }
  if (wp == LBN_SELCHANGE && kind(h) == CBS_SIMPLE) {
    syncEdit(h, c);
    notify(h, CBN_SELCHANGE);
  } else if (wp == LBN_SELCHANGE && c->dropped) {
    // The edit follows the selection while the list is down, but CBN_SELCHANGE waits for closeUp.
    syncEdit(h, c);
  } else if (wp == LBN_DBLCLK && kind(h) == CBS_SIMPLE) {
    notify(h, CBN_DBLCLK);
  }
  return 0;
}

LRESULT onGetDlgCode(Cb* c) {
  LRESULT r = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the list is down the combo claims all keys, so a dialog does not take Enter or Escape as
  // its OK or Cancel.
  if (c->dropped) r |= DLGC_WANTALLKEYS;
  return r;
}

// A drop-down combo moved to a height keeps the height of its selection
// field; what the height gives beyond the field is the dropped list's.
LRESULT onWindowPosChanging(HWND h, Cb* c, WINDOWPOS* pos) {
  if (pos && kind(h) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE)) {
    const int field = fieldHeight(h, c);
    // With a field of 19, a height of 200 gives the list 181 and the window 19. A height no larger
    // than the field leaves listHeight alone.
    if (pos->cy > field) c->listHeight = std::max(pos->cy - field, 40);
    pos->cy = field;
  }
  return 0;
}

LRESULT onSize(HWND h, Cb* c) {
  layout(h, c);
  return 0;
}

LRESULT onSetFont(HWND h, Cb* c, WPARAM wp, LPARAM lp) {
  c->font = (HFONT)wp;
  SendMessage(c->list, WM_SETFONT, wp, lp);
  if (c->edit) SendMessage(c->edit, WM_SETFONT, wp, lp);
  if (kind(h) != CBS_SIMPLE) {
    RECT r;
    GetClientRect(h, &r);
    // The font can change the field height, so the window is resized to match. A simple combo
    // keeps its size and just divides it anew in layout.
    SetWindowPos(h, nullptr, 0, 0, r.right, fieldHeight(h, c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  layout(h, c);
  return 0;
}

// With an edit the text is simply set, and as syncingEdit is clear, a change the edit reports goes
// up to the parent. Without one, the text has to equal an entry, which is then selected; otherwise
// the result is CB_ERR.
LRESULT onSetText(HWND h, Cb* c, LPARAM lp) {
  if (c->edit) return SetWindowText(c->edit, (LPCSTR)lp);
  LRESULT i = lp ? SendMessage(c->list, LB_FINDSTRINGEXACT, (WPARAM)-1, lp) : CB_ERR;
  if (i < 0) return CB_ERR;
  SendMessage(c->list, LB_SETCURSEL, i, 0);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onGetText(Cb* c, WPARAM wp, LPARAM lp) {
  if (c->edit) return SendMessage(c->edit, WM_GETTEXT, wp, lp);
  // A size of 0 has to be turned away here, since wp - 1 below would wrap to a huge number.
  if (!wp || !lp) return 0;
  int i = curSel(c);
  std::string t = i >= 0 ? itemText(c, i) : std::string();
  // wp counts the terminator, so at most wp - 1 bytes of text are copied; a size of 1 gives an
  // empty string.
  size_t n = snap(t, std::min(t.size(), (size_t)wp - 1));
  memcpy((char*)lp, t.data(), n);
  ((char*)lp)[n] = 0;
  return (LRESULT)n;
}

LRESULT onGetTextLength(Cb* c) {
  if (c->edit) return SendMessage(c->edit, WM_GETTEXTLENGTH, 0, 0);
  int i = curSel(c);
  return i >= 0 ? (LRESULT)itemText(c, i).size() : 0;
}

LRESULT onSetFocus(HWND h, Cb* c) {
  if (c->edit) {
    // The focus flag and CBN_SETFOCUS are not handled here for a combo with an edit: they follow
    // when the edit reports EN_SETFOCUS to onCommand.
    SetFocus(c->edit);
    return 0;
  }
  if (!c->focus) {
    c->focus = true;
    InvalidateRect(h, nullptr, TRUE);
    notify(h, CBN_SETFOCUS);
  }
  return 0;
}

LRESULT onKillFocus(HWND h, Cb* c, HWND to) {
  // Focus moving to the combo's own edit or list has not left the combo, so the parent is not
  // told.
  if (to && (to == c->edit || to == c->list)) return 0;
  // Closed before CBN_KILLFOCUS goes out, and as a cancel, so leaving the combo with the list down
  // does not choose an entry.
  if (c->dropped) closeUp(h, c, false);
  if (c->focus) {
    c->focus = false;
    InvalidateRect(h, nullptr, TRUE);
    notify(h, CBN_KILLFOCUS);
  }
  return 0;
}

LRESULT onLButtonDown(HWND h, Cb* c, LPARAM lp) {
  if (kind(h) == CBS_SIMPLE) return 0;
  if (GetFocus() != h && GetFocus() != c->edit) SetFocus(h);
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  RECT b = buttonRect(h, c);
  // A drop-down list opens from a click anywhere in it; a combo with an edit opens from the button
  // alone.
  if (kind(h) == CBS_DROPDOWNLIST || PtInRect(&b, p)) {
    if (c->dropped) closeUp(h, c, true);
    else dropDown(h, c);
  }
  return 0;
}

LRESULT onKeyDown(HWND h, Cb* c, WPARAM wp) {
  key(h, c, wp);
  return 0;
}

LRESULT onChar(HWND h, Cb* c, WPARAM wp) {
  if (kind(h) != CBS_DROPDOWNLIST || wp < 0x20) return 0;
  char s[2] = {(char)wp, 0};
  // LB_FINDSTRING begins after the given index and wraps round, so repeating a letter cycles
  // through its matches: with "Apple" and "Avocado", pressing A moves from 0 to 1 and then back to
  // 0. If the sole match is already selected, step does nothing.
  LRESULT i = SendMessage(c->list, LB_FINDSTRING, curSel(c), (LPARAM)s);
  if (i >= 0) step(h, c, (int)i);
  return 0;
}

LRESULT onMouseWheel(HWND h, Cb* c, WPARAM wp) {
  // Moves one entry per message, whatever the size of the delta; wheeling up goes to the previous
  // entry.
  if (!c->dropped) step(h, c, curSel(c) + (GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -1 : 1));
  return 0;
}

// Notifications of the edit field become the combo's own.
LRESULT onCommand(HWND h, Cb* c, WPARAM wp, LPARAM lp) {
  // The list reports through CBX_LISTNOTIFY instead, so commands from anything but the edit are
  // dropped.
  if ((HWND)lp != c->edit) return 0;
  switch (HIWORD(wp)) {
    case EN_CHANGE:
      if (!c->syncingEdit) notify(h, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!c->syncingEdit) notify(h, CBN_EDITUPDATE);
      break;
    case EN_SETFOCUS:
      if (!c->focus) {
        c->focus = true;
        SendMessage(c->edit, EM_SETSEL, 0, -1);
        notify(h, CBN_SETFOCUS);
      }
      break;
    case EN_KILLFOCUS: {
      HWND f = GetFocus();
      // Focus that went to the combo or its list still counts as inside. Testing c->focus keeps
      // CBN_KILLFOCUS paired with an earlier CBN_SETFOCUS.
      if (f != h && f != c->list && c->focus) {
        if (c->dropped) closeUp(h, c, false);
        c->focus = false;
        notify(h, CBN_KILLFOCUS);
      }
      break;
    }
  }
  return 0;
}

LRESULT onEnable(HWND h, Cb* c, WPARAM wp) {
  // The parts are windows of their own and have to be enabled or disabled along with the combo.
  if (c->edit) EnableWindow(c->edit, (BOOL)wp);
  EnableWindow(c->list, (BOOL)wp);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Cb* c = state<Cb>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_CREATE:
      return onCreate(h, c, (const CREATESTRUCTA*)lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, c, m, wp, lp);
  }
  // Creation and destruction are handled above because they run without complete state. Until
  // onCreate has made the list, other messages get the default handling, and from here on the
  // handlers may use c and c->list untested.
  if (!c || !c->list) return DefWindowProc(h, m, wp, lp);
  if (m == CB_GETCOMBOBOXINFO) return onGetComboBoxInfo(h, c, (PCOMBOBOXINFO)lp);
  if (m >= CB_GETEDITSEL && m <= CB_INITSTORAGE) return listMessage(h, c, m, wp, lp);
  switch (m) {
    case CBX_LISTNOTIFY:
      return onListNotify(h, c, wp);
    case WM_GETDLGCODE:
      return onGetDlgCode(c);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_WINDOWPOSCHANGING:
      return onWindowPosChanging(h, c, (WINDOWPOS*)lp);
    case WM_SIZE:
      return onSize(h, c);
    case WM_SETFONT:
      return onSetFont(h, c, wp, lp);
    case WM_GETFONT:
      return (LRESULT)c->font;
    case WM_SETTEXT:
      return onSetText(h, c, lp);
    case WM_GETTEXT:
      return onGetText(c, wp, lp);
    case WM_GETTEXTLENGTH:
      return onGetTextLength(c);
    case WM_SETFOCUS:
      return onSetFocus(h, c);
    case WM_KILLFOCUS:
      return onKillFocus(h, c, (HWND)wp);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, c, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, c, wp);
    case WM_CHAR:
      return onChar(h, c, wp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, c, wp);
    case WM_COMMAND:
      return onCommand(h, c, wp, lp);
    case WM_ENABLE:
      return onEnable(h, c, wp);
    // owner-draw requests of the list go up to the parent
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      return SendMessage(GetParent(h), m, wp, lp);
    // the colours of its parts (its edit asks with WM_CTLCOLORSTATIC when
    // disabled or read-only) are the parent's to choose
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // When the parent answers 0 it has chosen no brush, and DefWindowProc supplies the default
      // one.
      return SendMessage(GetParent(h), m, wp, lp) ?: DefWindowProc(h, m, wp, lp);
  }
  return DefWindowProc(h, m, wp, lp);
}

// Keys of the edit field of a drop-down combo reach the combo.
LRESULT CALLBACK editSub(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  HWND combo = GetParent(h);
  Cb* c = combo ? state<Cb>(combo) : nullptr;
  if (c && m == WM_KEYDOWN) {
    bool alt = GetKeyState(VK_MENU) < 0;
    if (wp == VK_F4 || ((wp == VK_UP || wp == VK_DOWN) && (alt || kind(combo) != CBS_SIMPLE || true)) ||
        (c->dropped && (wp == VK_RETURN || wp == VK_ESCAPE))) {
      if (key(combo, c, wp)) return 0;
    }
  }
  if (c && m == WM_GETDLGCODE) {
    // The edit's own answer is kept and added to, so it still gets the keys it needs while the
    // open list claims Enter and Escape.
    LRESULT r = CallWindowProc(g_editProc, h, m, wp, lp);
    if (c->dropped) r |= DLGC_WANTALLKEYS;
    return r;
  }
  return CallWindowProc(g_editProc, h, m, wp, lp);
}
}  // namespace

// The redraw flags repaint the whole combo on a change of size, since the button moves with the
// right edge.
void registerComboBox() { registerControlClass(WC_COMBOBOX, proc, CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
