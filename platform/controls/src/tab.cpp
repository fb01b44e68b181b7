// "SysTabControl32": tabs or buttons in one or more rows above (or below) a
// display area, with the selection notifications a property page needs.
#include "images.h"
#include "notify.h"

namespace ctl {
namespace {

// Implements the WC_TABCONTROL window. Messages change the window's Tab and call changed, which
// marks the layout dirty and asks for a repaint; the rectangles are worked out later, when ensure
// finds the mark. Painting, hit testing and the size queries all read what layout stored, so they
// must go through ensure first. A selection made by mouse or keyboard runs through userSelect,
// where the parent can refuse it, while TCM_SETCURSEL sets it without any notification.
struct TabItem {
  std::string text;
  // -1 means no image; onRemoveImage sets it back to that.
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
  // Client coordinates from the last layout; out of date while Tab::dirty is set.
  RECT rc{};
  int row = 0;
};

struct Tab {
  std::vector<TabItem> items;
  // -1 means none. The focused tab can differ from the selected one in button style, where
  // TCM_SETCURFOCUS moves the focus alone.
  int cur = -1, focusItem = -1;
  int sizeCx = 0, sizeCy = 0;  // TCM_SETITEMSIZE (0: from the texts)
  // Space around the content of a tab, at each side and at top and bottom.
  int padX = 6, padY = 3;
  // A negative value means no minimum.
  int minWidth = -1;
  int rows = 1;
  int rowHeight = 0;
  int scroll = 0;       // first tab shown on a single line
  bool showCur = true;  // bring the selected tab into view at the next layout
  HWND spin = nullptr;  // the arrows of a single line that does not fit
  HIMAGELIST il = nullptr;
  HFONT font = nullptr;
  HWND tips = nullptr;
  DWORD exStyle = 0;
  bool focus = false, dirty = true;
  // Set by a press on this window, so a release that began elsewhere sends no click.
  bool lDown = false, rDown = false;
};

Tab* tb(HWND h) { return state<Tab>(h); }
bool buttons(HWND h) { return (style(h) & TCS_BUTTONS) != 0; }
bool bottom(HWND h) { return (style(h) & TCS_BOTTOM) != 0; }
HFONT fontOf(Tab* t) { return t->font ? t->font : platform::ui::DefaultFont(); }

// Works in stages: measure each tab, break the tabs into rows, order the rows by the selection,
// settle the scroll position of a single line, then store a rectangle per tab. Later stages rely
// on the widths and gaps of the earlier ones.
void layout(HWND h, Tab* t) {
  // Cleared before the work, so an ensure reached while the arrows are being created or moved does
  // not start a second layout.
  t->dirty = false;
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, fontOf(t));
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SIZE icon = imageSize(t->il);
  int icx = icon.cx, icy = icon.cy;
  // Without a set height, a font 13 high, no icon and padY 3 give 13 + 6 + 1 = 20.
  t->rowHeight = t->sizeCy > 0 ? t->sizeCy : std::max<int>(tm.tmHeight, icy) + 2 * t->padY + 1;
  std::vector<int> widths;
  for (auto& it : t->items) {
    int w;
    if ((st & (TCS_FIXEDWIDTH | TCS_OWNERDRAWFIXED)) && t->sizeCx > 0) {
      w = t->sizeCx;
    } else {
      SIZE sz{0, 0};
      if (!it.text.empty()) GetTextExtentPoint32(dc, it.text.c_str(), (int)it.text.size(), &sz);
      // A text 40 wide with padX 6 gives 52; an icon of 16 adds 16 + 3, so 71. drawTab uses the
      // same sums to centre the content.
      w = sz.cx + 2 * t->padX;
      if (t->il && it.image >= 0) w += icx + t->padX / 2;
      // Fixed width without a set size is a floor of 96, which a longer text can still exceed.
      if (st & TCS_FIXEDWIDTH) w = std::max(w, 96);
    }
    int minW = t->minWidth >= 0 ? t->minWidth : 0;
    widths.push_back(std::max(w, minW));
  }
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  int gap = buttons(h) ? 3 : 0;
  // Two pixels stay free at each end; x0 below is the left margin.
  int avail = rc.right - 4;
  // rows: fill each row left to right
  std::vector<std::vector<int>> rows(1);
  int x = 0;
  bool multi = (st & TCS_MULTILINE) != 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    // x > 0 lets a tab wider than the line have a row of its own instead of leaving an empty row
    // before it. Three tabs of 80 in 196 break as two and one.
    if (multi && x > 0 && x + widths[i] > avail) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back((int)i);
    x += widths[i] + gap;
  }
  t->rows = (int)rows.size();
  // the row of the selected tab sits next to the display area
  int selRow = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    for (int i : rows[r])
      if (i == t->cur) selRow = (int)r;
  std::vector<int> order;  // order[r]: distance of row r from the display area
  for (int r = 0; r < t->rows; ++r) order.push_back(r);
  // With three rows and the selection in row 1, order becomes 1, 2, 0: row 1 moves next to the
  // display area and the others follow in turn. Button rows stay where they are.
  if (multi && !buttons(h) && selRow != 0) std::rotate(order.begin(), order.begin() + selRow, order.end());
  int x0 = 2;
  // a single line that does not fit scrolls with a pair of arrows at its end
  int total = 0;
  for (int w : widths) total += w + gap;
  bool overflow = !multi && total > avail;
  int n = (int)widths.size();
  if (!overflow) {
    // All tabs fit again, so an old scroll position must not keep the first ones hidden.
    t->scroll = 0;
    if (t->spin) ShowWindow(t->spin, SW_HIDE);
  } else {
    int aw = 2 * GetSystemMetrics(SM_CXVSCROLL);
    // The arrows take their room from the tabs, so the limits below use the reduced width.
    avail -= aw;
    // Finds the first tab from which the rest fits. Four tabs of 100 in 250: the last two take
    // 200, three would take 300, so maxScroll is 2. If not even the last tab fits, it stays n - 1.
    int maxScroll = n - 1, tail = 0;
    for (int i = n - 1; i >= 0; --i) {
      tail += widths[i] + gap;
      if (tail > avail) break;
      maxScroll = i;
    }
    // Done just after a change of selection; otherwise the arrows could never scroll the selected
    // tab out of view.
    if (t->showCur && t->cur >= 0) {
      if (t->cur < t->scroll) t->scroll = t->cur;
      // Scrolls on until the selected tab's right edge fits: with tabs of 100 in 250 and tab 3
      // selected, scroll goes from 0 to 2. It stops at the selected tab itself, so a tab wider
      // than the line ends the loop too.
      for (;;) {
        int right = 0;
        for (int i = t->scroll; i <= t->cur && i < n; ++i) right += widths[i] + gap;
        if (right <= avail || t->scroll >= t->cur) break;
        ++t->scroll;
      }
    }
    // Needed after tabs were deleted or the window grew, when the old position may lie beyond the
    // new limit.
    t->scroll = std::max(0, std::min(t->scroll, maxScroll));
    int sy = bottom(h) ? rc.bottom - 2 - std::min(t->rowHeight, 20) : 2;
    // Created once, on the first overflow; later layouts just move, show or hide it.
    if (!t->spin)
      t->spin =
          CreateWindowEx(0, UPDOWN_CLASS, nullptr, WS_CHILD | UDS_HORZ, 0, 0, aw, 10, h, (HMENU)1, nullptr, nullptr);
    if (t->spin) {
      SetWindowPos(t->spin, HWND_TOP, rc.right - aw, sy, aw, std::min(t->rowHeight, 20),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // The arrows' position is the index of the first tab shown, which onHScroll takes over
      // unchanged.
      SendMessage(t->spin, UDM_SETRANGE32, 0, maxScroll);
      SendMessage(t->spin, UDM_SETPOS32, 0, t->scroll);
    }
  }
  t->showCur = false;
  for (int r = 0; r < t->rows; ++r) {
    // Inverts order: the distance of row r is the place where r stands in it.
    int dist = 0;
    for (int k = 0; k < t->rows; ++k)
      if (order[k] == r) dist = k;
    // With three rows, distance 0 gives level 2, the innermost; at a row height of 20 its tabs
    // start at y = 42. Buttons keep plain top-to-bottom order.
    int level = buttons(h) ? r : t->rows - 1 - dist;  // 0: the outermost row
    int y = 2 + level * (t->rowHeight + (buttons(h) ? 3 : 0));
    int total = 0;
    for (int i : rows[r]) total += widths[i] + gap;
    int extra = 0, count = (int)rows[r].size();
    // Several rows are stretched to a common right edge unless TCS_RAGGEDRIGHT is set; a lone row
    // keeps its natural widths.
    if (multi && t->rows > 1 && !(st & TCS_RAGGEDRIGHT) && count) extra = std::max(0, avail - total);
    int xx = x0;
    if (!multi) {
      // Tabs before the first shown one get places left of the window: with scroll 2 and widths of
      // 100 the line starts at -198, so the third tab lands at 2.
      for (int i = 0; i < t->scroll && i < (int)widths.size(); ++i) xx -= widths[i] + gap;
    }
    int k = 0;
    for (int i : rows[r]) {
      // The spare pixels are shared out, with the remainder going to the first tabs: 10 over three
      // tabs adds 4, 3 and 3.
      int w = widths[i] + (count ? extra / count + (k < extra % count ? 1 : 0) : 0);
      RECT ir{xx, y, xx + w, y + t->rowHeight};
      if (bottom(h)) {
        // Mirrors the row to the bottom edge: in a client 100 high, y = 2 and a height of 20 give
        // 78 to 98.
        int by = rc.bottom - y - t->rowHeight;
        ir.top = by;
        ir.bottom = by + t->rowHeight;
      }
      t->items[i].rc = ir;
      t->items[i].row = r;
      xx += w + gap;
      ++k;
    }
  }
}

void ensure(HWND h, Tab* t) {
  if (t->dirty) layout(h, t);
}
void changed(HWND h, Tab* t) {
  t->dirty = true;
  InvalidateRect(h, nullptr, TRUE);
}

// Two rows of 20 give 42 for tabs and 45 for buttons, which have 3 pixels between rows.
int tabsHeight(HWND h, Tab* t) {
  ensure(h, t);
  return t->rows * t->rowHeight + (buttons(h) ? (t->rows - 1) * 3 : 0) + 2;
}

// Takes the strip of tabs and the margins off rc. With one row of 20, a rectangle from 0,0 to
// 200,100 becomes 4,24 to 196,96. Without tabs no strip is taken, and the top margin is 2.
RECT displayRect(HWND h, Tab* t, RECT rc) {
  int th = t->items.empty() ? 0 : tabsHeight(h, t);
  if (buttons(h)) {
    if (bottom(h)) rc.bottom -= th + 1;
    else rc.top += th + 1;
    return rc;
  }
  InflateRect(&rc, -4, -4);
  if (bottom(h)) rc.bottom -= th - 2;
  else rc.top += th - 2;
  return rc;
}

// The focus rectangle lives on a tab: a change of focus repaints the strip
// of tabs only, not the display area that the pages' controls cover.
void invalidateTabs(HWND h, Tab* t) {
  RECT c;
  GetClientRect(h, &c);
  RECT d = displayRect(h, t, c);
  RECT strip = c;
  if (bottom(h)) strip.top = d.bottom;
  else strip.bottom = d.top;
  InvalidateRect(h, &strip, FALSE);
}

// Answers the tab's index or -1; flags may be null. Tabs scrolled off to the left have negative
// coordinates, so a point in the client area does not hit them.
int hitTest(HWND h, Tab* t, POINT p, UINT* flags) {
  ensure(h, t);
  for (size_t i = 0; i < t->items.size(); ++i) {
    const RECT& r = t->items[i].rc;
    if (PtInRect(&r, p)) {
      if (flags) {
        int icx = imageSize(t->il).cx;
        bool onIcon = t->il && t->items[i].image >= 0 && p.x < r.left + t->padX + icx;
        *flags = onIcon ? TCHT_ONITEMICON : TCHT_ONITEMLABEL;
      }
      return (int)i;
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

// Moves the selection as the user does: the parent may refuse.
bool userSelect(HWND h, Tab* t, int i) {
  // Choosing the tab that is selected already sends the parent nothing.
  if (i < 0 || i >= (int)t->items.size() || i == t->cur) return false;
  if (sendPlainNotify(h, TCN_SELCHANGING)) return false;
  // The parent's handler may have destroyed the window or deleted tabs. IsWindow must be asked
  // first, since t belongs to the window.
  if (!IsWindow(h) || i >= (int)t->items.size()) return false;
  // The new state is complete before TCN_SELCHANGE goes out, so a parent that asks for the
  // selection in its handler gets the new tab.
  t->cur = t->focusItem = i;
  t->showCur = true;
  changed(h, t);
  sendPlainNotify(h, TCN_SELCHANGE);
  return true;
}

void drawTab(HWND h, Tab* t, HDC dc, int i, bool sel) {
  TabItem& it = t->items[i];
  RECT r = it.rc;
  LONG st = style(h);
  bool bot = bottom(h);
  if (buttons(h)) {
    bool down = sel || (it.state & TCIS_BUTTONPRESSED);
    if (st & TCS_FLATBUTTONS) {
      if (down) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    } else {
      DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT);
    }
  } else {
    if (sel) {
      // The selected tab grows over its neighbours and one pixel over the panel's edge, so that it
      // looks joined to the page. This is why paint draws it last.
      InflateRect(&r, 2, 0);
      if (bot) r.bottom += 2, r.top -= 1;
      else r.top -= 2, r.bottom += 1;
    }
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &r, face);
    HPEN hi = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN sh = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN dk = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    HGDIOBJ op = SelectObject(dc, hi);
    if (!bot) {
      MoveToEx(dc, r.left, r.bottom - 1, nullptr);
      LineTo(dc, r.left, r.top + 2);
      LineTo(dc, r.left + 2, r.top);
      LineTo(dc, r.right - 2, r.top);
      // Changing the pen keeps the current position, so the dark edge continues where the light
      // one ended.
      SelectObject(dc, dk);
      LineTo(dc, r.right - 1, r.top + 1);
      LineTo(dc, r.right - 1, r.bottom);
      SelectObject(dc, sh);
      MoveToEx(dc, r.right - 2, r.top + 1, nullptr);
      LineTo(dc, r.right - 2, r.bottom);
    } else {
      MoveToEx(dc, r.left, r.top, nullptr);
      LineTo(dc, r.left, r.bottom - 3);
      SelectObject(dc, dk);
      LineTo(dc, r.left + 2, r.bottom - 1);
      LineTo(dc, r.right - 2, r.bottom - 1);
      LineTo(dc, r.right - 1, r.bottom - 2);
      LineTo(dc, r.right - 1, r.top - 1);
      SelectObject(dc, sh);
      MoveToEx(dc, r.right - 2, r.top, nullptr);
      LineTo(dc, r.right - 2, r.bottom - 2);
    }
    // The pens can be deleted once none of them is selected in the DC.
    SelectObject(dc, op);
    DeleteObject(hi);
    DeleteObject(sh);
    DeleteObject(dk);
  }
  // The frame above is drawn in either case; the owner fills in the content, within the tab's
  // rectangle before it was enlarged.
  if (st & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_TAB;
    di.CtlID = (UINT)GetDlgCtrlID(h);
    di.itemID = (UINT)i;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = sel ? ODS_SELECTED : 0;
    if (sel && t->focus) di.itemState |= ODS_FOCUS;
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = it.rc;
    di.itemData = (ULONG_PTR)it.param;
    SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    return;
  }
  RECT tr = it.rc;
  // The label moves with its tab: a pixel outwards for a selected tab, right and down for a
  // pressed button.
  if (sel && !buttons(h)) OffsetRect(&tr, 0, bot ? 1 : -1);
  if (buttons(h) && sel) OffsetRect(&tr, 1, 1);
  SIZE icon = imageSize(t->il);
  int icx = icon.cx, icy = icon.cy;
  SIZE sz{0, 0};
  if (!it.text.empty()) GetTextExtentPoint32(dc, it.text.c_str(), (int)it.text.size(), &sz);
  int content = sz.cx + ((t->il && it.image >= 0) ? icx + t->padX / 2 : 0);
  // A tab from 2 to 73 with content 59 wide starts it at 8, which is padX from the left edge.
  int x = (tr.left + tr.right - content) / 2;
  if (t->il && it.image >= 0) {
    drawImage(t->il, it.image, dc, x, (tr.top + tr.bottom - icy) / 2, ILD_TRANSPARENT);
    x += icx + t->padX / 2;
  }
  SetBkMode(dc, TRANSPARENT);
  bool hl = (it.state & TCIS_HIGHLIGHTED) != 0;
  if (hl) {
    RECT hr = tr;
    InflateRect(&hr, -2, -2);
    FillRect(dc, &hr, GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  SetTextColor(dc, GetSysColor(!IsWindowEnabled(h) ? COLOR_GRAYTEXT : hl ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  RECT txt{x, tr.top, x + sz.cx + 1, tr.bottom};
  DrawText(dc, it.text.c_str(), (int)it.text.size(), &txt, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (t->focus && i == t->focusItem) {
    RECT fr = tr;
    InflateRect(&fr, -3, -3);
    DrawFocusRect(dc, &fr);
  }
}

void paint(HWND h, HDC dc) {
  Tab* t = tb(h);
  ensure(h, t);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = ctlColor(h, dc, WM_CTLCOLORDLG);
  FillRect(dc, &rc, br ? br : GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, fontOf(t));
  if (!buttons(h)) {
    RECT panel = rc;
    int th = t->items.empty() ? 0 : tabsHeight(h, t);
    if (bottom(h)) panel.bottom -= th;
    else panel.top += th;
    DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  // The selected tab is left out here and drawn afterwards, over the edges of its neighbours and
  // the panel.
  for (size_t i = 0; i < t->items.size(); ++i)
    if ((int)i != t->cur) drawTab(h, t, dc, (int)i, false);
  if (t->cur >= 0 && t->cur < (int)t->items.size()) drawTab(h, t, dc, t->cur, true);
  SelectObject(dc, old);
}

BOOL getItem(Tab* t, int i, TCITEMA* v) {
  if (!v || i < 0 || i >= (int)t->items.size()) return FALSE;
  TabItem& it = t->items[i];
  if (v->mask & TCIF_TEXT) copyText(it.text, v->pszText, v->cchTextMax);
  if (v->mask & TCIF_IMAGE) v->iImage = it.image;
  if (v->mask & TCIF_PARAM) v->lParam = it.param;
  // Just the state bits the caller named in dwStateMask are answered.
  if (v->mask & TCIF_STATE) v->dwState = it.state & v->dwStateMask;
  return TRUE;
}

// Fields outside the mask keep their value: the present one for TCM_SETITEMA, the defaults of a
// new TabItem for TCM_INSERTITEMA.
void applyItem(TabItem& it, const TCITEMA* v) {
  if (v->mask & TCIF_TEXT) it.text = v->pszText ? v->pszText : "";
  if (v->mask & TCIF_IMAGE) it.image = v->iImage;
  if (v->mask & TCIF_PARAM) it.param = v->lParam;
  // State 3 with a mask of 1 and a new value of 0 becomes 2; bits outside the mask stay.
  if (v->mask & TCIF_STATE) it.state = (it.state & ~v->dwStateMask) | (v->dwState & v->dwStateMask);
}

LRESULT onHScroll(HWND h, Tab* t, WPARAM wp, LPARAM lp) {
  if ((HWND)lp == t->spin && t->spin && LOWORD(wp) == SB_THUMBPOSITION) {
    // Taken as it comes, since the next layout limits it. showCur stays unset, so that layout does
    // not scroll back to the selection.
    t->scroll = (short)HIWORD(wp);
    changed(h, t);
  }
  return 0;
}

LRESULT onSize(HWND h, Tab* t) {
  changed(h, t);
  return 0;
}

LRESULT onSetFont(HWND h, Tab* t, WPARAM wp) {
  t->font = (HFONT)wp;
  changed(h, t);
  return 0;
}

LRESULT onSetFocus(HWND h, Tab* t) {
  t->focus = true;
  // The focus rectangle needs a tab; without an earlier one it starts at the selection.
  if (t->focusItem < 0) t->focusItem = t->cur;
  invalidateTabs(h, t);
  sendPlainNotify(h, NM_SETFOCUS);
  return 0;
}

LRESULT onKillFocus(HWND h, Tab* t) {
  t->focus = false;
  invalidateTabs(h, t);
  sendPlainNotify(h, NM_KILLFOCUS);
  return 0;
}

// Only the tabs take the mouse: over the display area the point goes through
// to the page controls that lie beneath.
LRESULT onNcHitTest(HWND h, Tab* t, UINT m, WPARAM wp, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ScreenToClient(h, &p);
  RECT c;
  GetClientRect(h, &c);
  if (PtInRect(&c, p) && hitTest(h, t, p, nullptr) < 0) return HTTRANSPARENT;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onLButtonDown(HWND h, Tab* t, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  int i = hitTest(h, t, p, nullptr);
  // Focus moves before the selection, so the parent gets NM_SETFOCUS ahead of the selection
  // notices. userSelect checks the index again in case a handler changed the tabs meanwhile.
  if (!(style(h) & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
  t->lDown = true;
  if (i >= 0) userSelect(h, t, i);
  return 0;
}

LRESULT onLButtonUp(HWND h, Tab* t) {
  if (t->lDown) {
    // Cleared ahead of the notification, as t is not touched once the parent's handler has run.
    t->lDown = false;
    sendPlainNotify(h, NM_CLICK);
  }
  return 0;
}

LRESULT onRButtonDown(Tab* t) {
  t->rDown = true;
  return 0;
}

// A right click the parent does not take opens the context menu.
LRESULT onRButtonUp(HWND h, Tab* t, LPARAM lp) {
  if (t->rDown) {
    t->rDown = false;
    if (!sendPlainNotify(h, NM_RCLICK) && IsWindow(h)) {
      POINT sp{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // WM_CONTEXTMENU carries screen coordinates, the button message client ones.
      ClientToScreen(h, &sp);
      SendMessage(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(sp.x, sp.y));
    }
  }
  return 0;
}

LRESULT onKeyDown(HWND h, Tab* t, int n, WPARAM wp, LPARAM lp) {
  NMTCKEYDOWN k{};
  k.wVKey = (WORD)wp;
  k.flags = HIWORD(lp);
  // The parent hears of the key even when there are no tabs. Its handler may destroy the window,
  // hence the check that follows.
  sendNotify(h, TCN_KEYDOWN, &k.hdr);
  if (!IsWindow(h) || !n) return 0;
  // Movement starts at the focused tab, or at the selected one if none has the focus. With
  // neither, from is -1 and an arrow key leads to tab 0.
  int from = t->focusItem >= 0 ? t->focusItem : t->cur;
  int to = from;
  switch (wp) {
    case VK_LEFT:
    case VK_UP:
      to = std::max(0, from - 1);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      to = std::min(n - 1, from + 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    default:
      return 0;
  }
  // The ends do not wrap, so a key there changes nothing, except that with no selection it selects
  // the tab it stops at.
  if (to != from || t->cur < 0) userSelect(h, t, to);
  return 0;
}

LRESULT onSetImageList(HWND h, Tab* t, LPARAM lp) {
  HIMAGELIST old = t->il;
  t->il = (HIMAGELIST)lp;
  changed(h, t);
  // The previous list goes back to the caller and is not destroyed here.
  return (LRESULT)old;
}

LRESULT onSetItem(HWND h, Tab* t, int n, WPARAM wp, LPARAM lp) {
  if (!lp || (int)wp < 0 || (int)wp >= n) return FALSE;
  applyItem(t->items[wp], (const TCITEMA*)lp);
  changed(h, t);
  return TRUE;
}

LRESULT onInsertItem(HWND h, Tab* t, int n, WPARAM wp, LPARAM lp) {
  if (!lp || (int)wp < 0) return -1;
  // An index past the end appends: 99 with three tabs becomes 3.
  int i = std::min((int)wp, n);
  TabItem it;
  applyItem(it, (const TCITEMA*)lp);
  t->items.insert(t->items.begin() + i, it);
  if (t->cur < 0 && n == 0) t->cur = 0;  // the first tab is selected
  else if (t->cur >= i) ++t->cur;
  // Both indexes keep pointing at the same tabs: with the selection at 2, an insertion at 1 moves
  // it to 3.
  if (t->focusItem >= i) ++t->focusItem;
  changed(h, t);
  return i;
}

LRESULT onDeleteItem(HWND h, Tab* t, int n, WPARAM wp) {
  int i = (int)wp;
  if (i < 0 || i >= n) return FALSE;
  t->items.erase(t->items.begin() + i);
  // Deleting the selected tab leaves none selected and sends no notification; choosing another one
  // is up to the caller.
  if (t->cur == i) t->cur = -1;
  else if (t->cur > i) --t->cur;
  if (t->focusItem == i) t->focusItem = -1;
  else if (t->focusItem > i) --t->focusItem;
  changed(h, t);
  return TRUE;
}

LRESULT onDeleteAllItems(HWND h, Tab* t) {
  t->items.clear();
  t->cur = t->focusItem = -1;
  changed(h, t);
  return TRUE;
}

LRESULT onGetItemRect(HWND h, Tab* t, int n, WPARAM wp, LPARAM lp) {
  int i = (int)wp;
  if (i < 0 || i >= n || !lp) return FALSE;
  ensure(h, t);
  *(RECT*)lp = t->items[i].rc;
  return TRUE;
}

LRESULT onSetCurSel(HWND h, Tab* t, int n, WPARAM wp) {
  // Answers the previous selection, which is -1 if there was none, the same value as for a refused
  // index.
  int i = (int)wp, old = t->cur;
  if (i < 0 || i >= n) return -1;
  t->cur = t->focusItem = i;
  t->showCur = true;
  changed(h, t);
  return old;
}

LRESULT onSetCurFocus(HWND h, Tab* t, int n, WPARAM wp) {
  int i = (int)wp;
  if (i < 0 || i >= n) return 0;
  // Buttons can have the focus without being selected. For tabs the focus is the selection, so
  // this goes through userSelect with its notifications.
  if (buttons(h)) {
    if (t->focusItem != i) {
      t->focusItem = i;
      sendPlainNotify(h, TCN_FOCUSCHANGE);
      InvalidateRect(h, nullptr, FALSE);
    }
  } else if (i != t->cur) {
    userSelect(h, t, i);
  }
  return 0;
}

LRESULT onHitTest(HWND h, Tab* t, TCHITTESTINFO* hi) {
  if (!hi) return -1;
  return hitTest(h, t, hi->pt, &hi->flags);
}

// Between the window rectangle (`larger`) and the display area.
LRESULT onAdjustRect(HWND h, Tab* t, WPARAM larger, RECT* r) {
  if (!r) return 0;
  // A square of 1000 measures the four margins through displayRect, independent of the caller's
  // rectangle and of the window size. With one row of 20 they are 4 left, 24 top, 4 right and 4
  // bottom; they are then taken off, or added for `larger`.
  RECT probe{0, 0, 1000, 1000};
  RECT in = displayRect(h, t, probe);
  int sign = larger ? -1 : 1;
  r->left += sign * in.left;
  r->top += sign * in.top;
  r->right -= sign * (probe.right - in.right);
  r->bottom -= sign * (probe.bottom - in.bottom);
  return 0;
}

LRESULT onSetItemSize(HWND h, Tab* t, int n, LPARAM lp) {
  ensure(h, t);
  // The answer is the size in use before, so the layout must be current first. An automatic width
  // is reported as the first tab's real width.
  int oldCx = n ? t->items[0].rc.right - t->items[0].rc.left : t->sizeCx;
  int oldCy = t->rowHeight;
  t->sizeCx = (short)LOWORD(lp);
  t->sizeCy = (short)HIWORD(lp);
  changed(h, t);
  return MAKELONG(oldCx, oldCy);
}

LRESULT onRemoveImage(HWND h, Tab* t, WPARAM wp) {
  int img = (int)wp;
  for (auto& it : t->items) {
    // Higher images move down one place: after removing 2, tabs with images 0, 2 and 3 have 0, -1
    // and 2.
    if (it.image == img) it.image = -1;
    else if (it.image > img) --it.image;
  }
  changed(h, t);
  return 0;
}

LRESULT onSetPadding(HWND h, Tab* t, LPARAM lp) {
  t->padX = (short)LOWORD(lp);
  t->padY = (short)HIWORD(lp);
  changed(h, t);
  return 0;
}

LRESULT onGetRowCount(HWND h, Tab* t) {
  ensure(h, t);
  return t->rows;
}

LRESULT onSetToolTips(Tab* t, WPARAM wp) {
  t->tips = (HWND)wp;
  return 0;
}

LRESULT onSetMinTabWidth(HWND h, Tab* t, LPARAM lp) {
  int old = t->minWidth;
  t->minWidth = (int)lp;
  changed(h, t);
  return old;
}

LRESULT onDeselectAll(HWND h, Tab* t, int n, WPARAM wp) {
  // A nonzero wParam spares the selected tab.
  for (int i = 0; i < n; ++i)
    if (!wp || i != t->cur) t->items[i].state &= ~TCIS_BUTTONPRESSED;
  InvalidateRect(h, nullptr, FALSE);
  return 0;
}

LRESULT onHighlightItem(HWND h, Tab* t, int n, WPARAM wp, LPARAM lp) {
  int i = (int)wp;
  if (i < 0 || i >= n) return FALSE;
  if (LOWORD(lp)) t->items[i].state |= TCIS_HIGHLIGHTED;
  else t->items[i].state &= ~TCIS_HIGHLIGHTED;
  // Highlighting changes colours but no size, so a repaint is enough and the layout stays valid.
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT onSetExtendedStyle(Tab* t, WPARAM wp, LPARAM lp) {
  DWORD old = t->exStyle;
  // A mask of 0 means all bits, so the style is then replaced as a whole.
  DWORD mask = wp ? (DWORD)wp : 0xFFFFFFFF;
  t->exStyle = (t->exStyle & ~mask) | ((DWORD)lp & mask);
  return old;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (ownState<Tab>(h, m)) return DefWindowProc(h, m, wp, lp);
  Tab* t = tb(h);
  if (!t) return DefWindowProc(h, m, wp, lp);
  // Counted before the handler runs; code that notifies the parent must not trust it afterwards,
  // which is why userSelect asks for the size again.
  int n = (int)t->items.size();
  switch (m) {
    case WM_GETDLGCODE:
      // Makes a dialog pass the arrow keys to the tabs instead of moving the focus with them.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_HSCROLL:
      return onHScroll(h, t, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
    case WM_STYLECHANGED:
      return onSize(h, t);
    case WM_SETFONT:
      return onSetFont(h, t, wp);
    case WM_GETFONT:
      return (LRESULT)t->font;
    case WM_ENABLE:
      return onEnable(h);
    case WM_SETFOCUS:
      return onSetFocus(h, t);
    case WM_KILLFOCUS:
      return onKillFocus(h, t);
    case WM_NCHITTEST:
      return onNcHitTest(h, t, m, wp, lp);
    case WM_LBUTTONDOWN:
    // A double click counts as another press, so quick clicks on different tabs all select.
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, t, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, t);
    case WM_RBUTTONDOWN:
      return onRButtonDown(t);
    case WM_RBUTTONUP:
      return onRButtonUp(h, t, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, t, n, wp, lp);
    case TCM_GETIMAGELIST:
      return (LRESULT)t->il;
    case TCM_SETIMAGELIST:
      return onSetImageList(h, t, lp);
    case TCM_GETITEMCOUNT:
      return n;
    case TCM_GETITEMA:
      return getItem(t, (int)wp, (TCITEMA*)lp);
    case TCM_SETITEMA:
      return onSetItem(h, t, n, wp, lp);
    case TCM_INSERTITEMA:
      return onInsertItem(h, t, n, wp, lp);
    case TCM_DELETEITEM:
      return onDeleteItem(h, t, n, wp);
    case TCM_DELETEALLITEMS:
      return onDeleteAllItems(h, t);
    case TCM_GETITEMRECT:
      return onGetItemRect(h, t, n, wp, lp);
    case TCM_GETCURSEL:
      return t->cur;
    case TCM_SETCURSEL:
      return onSetCurSel(h, t, n, wp);
    case TCM_GETCURFOCUS:
      return t->focusItem >= 0 ? t->focusItem : t->cur;
    case TCM_SETCURFOCUS:
      return onSetCurFocus(h, t, n, wp);
    case TCM_HITTEST:
      return onHitTest(h, t, (TCHITTESTINFO*)lp);
    case TCM_SETITEMEXTRA:
      return n == 0 && (int)wp >= 0 ? TRUE : FALSE;
    case TCM_ADJUSTRECT:
      return onAdjustRect(h, t, wp, (RECT*)lp);
    case TCM_SETITEMSIZE:
      return onSetItemSize(h, t, n, lp);
    case TCM_REMOVEIMAGE:
      return onRemoveImage(h, t, wp);
    case TCM_SETPADDING:
      return onSetPadding(h, t, lp);
    case TCM_GETROWCOUNT:
      return onGetRowCount(h, t);
    case TCM_GETTOOLTIPS:
      return (LRESULT)t->tips;
    case TCM_SETTOOLTIPS:
      return onSetToolTips(t, wp);
    case TCM_SETMINTABWIDTH:
      return onSetMinTabWidth(h, t, lp);
    case TCM_DESELECTALL:
      return onDeselectAll(h, t, n, wp);
    case TCM_HIGHLIGHTITEM:
      return onHighlightItem(h, t, n, wp, lp);
    case TCM_SETEXTENDEDSTYLE:
      return onSetExtendedStyle(t, wp, lp);
    case TCM_GETEXTENDEDSTYLE:
      return t->exStyle;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerTab() { registerControlClass(WC_TABCONTROL, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
