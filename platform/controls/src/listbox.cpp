// "ListBox": single, multiple and extended selection, sorting, owner draw
// (fixed and variable), item data, LBN_* notifications. Also the list part
// of combo boxes, which then reports to its combo box.
#include "common.h"
#include "scrolling.h"

namespace ctl {
namespace {
// One row of the list. Which of `text` and `data` an insertion fills depends on hasStrings();
// `height` stays 0 until a variable-height row is measured, and heightOf() then falls back to the
// list's common height.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool sel = false;
  UINT height = 0;
};
// State of one list window, created in WM_NCCREATE and released in WM_NCDESTROY. Item indexes are
// zero-based, and -1 in `cur` or `anchor` means none.
struct Lb {
  std::vector<Item> items;
  int cur = -1;  // selection (single) / caret (multiple)
  // The fixed end of a Shift range in extended selection. While it is -1, a Shift click selects
  // just the clicked item.
  int anchor = -1;
  // First item shown; row positions, hit testing and visibleCount() all measure from it.
  int top = 0;
  // 0 means that rows follow the height of the font.
  UINT itemHeight = 0;
  HFONT font = nullptr;
  bool focus = false, tracking = false;
  HWND combo = nullptr;  // set when this list belongs to a combo box
  // While false, refresh() does nothing, so many items can be added without updating the scroll
  // bar each time.
  bool redraw = true;
};

LONG lstyle(HWND h) { return style(h); }
bool ownerDraw(HWND h) { return (lstyle(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Without strings the value passed at insertion is kept in `data` and `text` stays empty, so code
// that reads, compares or finds items has to ask this first.
bool hasStrings(HWND h) { return !ownerDraw(h) || (lstyle(h) & LBS_HASSTRINGS); }
bool multiSel(HWND h) { return (lstyle(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

// Where owner-draw messages and notifications go: the parent, or for the
// list of a combo box, the combo's parent in the combo's name.
HWND ownerOf(HWND h, Lb* l) { return l->combo ? GetParent(l->combo) : GetParent(h); }
UINT ctlType(Lb* l) { return l->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
HWND ctlWnd(HWND h, Lb* l) { return l->combo ? l->combo : h; }

// A combo box gets every code, whatever the list's styles; a plain list tells its parent only when
// it has LBS_NOTIFY.
void lbNotify(HWND h, Lb* l, WORD code) {
  if (l->combo) {
    SendMessage(l->combo, CBX_LISTNOTIFY, code, 0);
    return;
  }
  if (lstyle(h) & LBS_NOTIFY) notify(h, code);
}

// At least 1, so that loops adding up row heights always move forward.
UINT fontHeight(HWND h, Lb* l) {
  TEXTMETRICA tm = screenFontMetrics(l->font ? l->font : platform::ui::DefaultFont());
  return std::max<UINT>(1, tm.tmHeight);
}

// Tries the item's own height, then the list's, then the font's. An index outside the list is
// allowed and gets the common height: paint() asks for row 0 of an empty list.
UINT heightOf(HWND h, Lb* l, int i) {
  if ((lstyle(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < (int)l->items.size() && l->items[i].height)
    return l->items[i].height;
  return l->itemHeight ? l->itemHeight : fontHeight(h, l);
}

// Asks the owner for the height of one row. The item must already be in the list, since its data
// goes into the message. The font height is filled in beforehand, so an owner that leaves the
// field alone gets one line of text.
void measure(HWND h, Lb* l, int i) {
  if (!(lstyle(h) & LBS_OWNERDRAWVARIABLE)) return;
  MEASUREITEMSTRUCT mi{ctlType(l), (UINT)GetDlgCtrlID(ctlWnd(h, l)), (UINT)i, 0, fontHeight(h, l), l->items[i].data};
  SendMessage(ownerOf(h, l), WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
  // Kept above 0 because heightOf() reads 0 as not measured.
  l->items[i].height = std::max<UINT>(1, mi.itemHeight);
}

// Client rectangle of an item, which may lie outside the window. With 16-pixel rows and `top` 3,
// item 5 starts at y = 32 and item 1 at y = -32.
RECT itemRect(HWND h, Lb* l, int i) {
  RECT c;
  GetClientRect(h, &c);
  int y = 0;
  if (i >= l->top)
    for (int k = l->top; k < i; ++k) y += heightOf(h, l, k);
  else
    for (int k = i; k < l->top; ++k) y -= heightOf(h, l, k);
  return RECT{0, y, c.right, y + (int)heightOf(h, l, i)};
}

// Counts the rows that fit whole from `top` on, but at least 1 so that paging always has a step. A
// client height of 50 with 16-pixel rows gives 3, as the fourth would end at 64. Heights may
// differ from row to row, so the result holds only for the current `top`.
int visibleCount(HWND h, Lb* l) {
  RECT c;
  GetClientRect(h, &c);
  int n = 0, y = 0;
  for (int k = l->top; k < (int)l->items.size(); ++k) {
    y += heightOf(h, l, k);
    if (y > c.bottom) break;
    ++n;
  }
  return std::max(1, n);
}

void updateScroll(HWND h, Lb* l) {
  if (!(lstyle(h) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof(si),
                SIF_RANGE | SIF_PAGE | SIF_POS,
                0,
                std::max(0, (int)l->items.size() - 1),
                (UINT)visibleCount(h, l),
                l->top,
                0};
  // When everything fits, an empty range tells the scroll bar that there is nothing to scroll.
  if ((int)l->items.size() <= visibleCount(h, l)) si.nMax = 0, si.nPage = 0;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// To be called after a change to items, heights, selection or `top`. What is skipped while
// redrawing is off is made up for by onSetRedraw(), which calls this when it is turned on again.
void refresh(HWND h, Lb* l) {
  if (!l->redraw) return;
  updateScroll(h, l);
  InvalidateRect(h, nullptr, TRUE);
}

// Scrolls no further than needed: an item above becomes the first row, and for one below, `top`
// advances until it fits. With 3 rows visible and `top` 0, item 5 leaves `top` at 3. The count is
// taken anew at each step because row heights can differ, and `top` stops at the item itself if it
// is taller than the window.
void ensureVisible(HWND h, Lb* l, int i) {
  if (i < 0) return;
  if (i < l->top) l->top = i;
  else {
    while (i >= l->top + visibleCount(h, l) && l->top < i) ++l->top;
  }
}

void paint(HWND h, HDC dc) {
  Lb* l = state<Lb>(h);
  RECT c;
  GetClientRect(h, &c);
  HBRUSH br = l->combo ? ctlColor(l->combo, dc, WM_CTLCOLORLISTBOX) : ctlColor(h, dc, WM_CTLCOLORLISTBOX);
  // The whole client area is filled here because WM_ERASEBKGND is answered without erasing.
  FillRect(dc, &c, br);
  HGDIOBJ of = SelectObject(dc, l->font ? l->font : platform::ui::DefaultFont());
  // Read after ctlColor(), so that a text colour set in the DC while the brush was being obtained
  // is the one used for ordinary rows.
  COLORREF fg = GetTextColor(dc);
  bool enabled = IsWindowEnabled(h);
  for (int i = l->top; i < (int)l->items.size(); ++i) {
    RECT r = itemRect(h, l, i);
    // Tests the top edge, so a last row that is only partly visible is still drawn.
    if (r.top >= c.bottom) break;
    // Single selection lives in `cur` alone; with multiple selection `cur` is merely the caret and
    // each item has its own flag.
    bool sel = multiSel(h) ? l->items[i].sel : i == l->cur;
    if (lstyle(h) & LBS_NOSEL) sel = false;
    // The owner draws the row completely, selection and focus included, so the default drawing
    // below is skipped. The action is ODA_DRAWENTIRE each time, with the state flags telling how
    // the row should look.
    if (ownerDraw(h)) {
      DRAWITEMSTRUCT di{ctlType(l),      (UINT)GetDlgCtrlID(ctlWnd(h, l)), (UINT)i, ODA_DRAWENTIRE, 0, h, dc, r,
                        l->items[i].data};
      if (sel) di.itemState |= ODS_SELECTED;
      if (l->focus && i == l->cur) di.itemState |= ODS_FOCUS;
      if (!enabled) di.itemState |= ODS_DISABLED;
      SendMessage(ownerOf(h, l), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
      continue;
    }
    if (sel) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      // Set again for each row, since a selected row before it leaves the highlight text colour in
      // the DC.
      SetTextColor(dc, enabled ? fg : GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    RECT tr = r;
    tr.left += 2;
    auto& t = l->items[i].text;
    DrawText(dc, t.c_str(), (int)t.size(), &tr,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((lstyle(h) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (l->focus && i == l->cur && !l->combo) DrawFocusRect(dc, &r);
  }
  // An empty list still shows that it has the focus, with a frame where its first row would be.
  if (l->focus && l->items.empty() && !l->combo) {
    RECT r{0, 0, c.right, (int)heightOf(h, l, 0)};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, of);
}

// Negative when `a` sorts before `b`. Lists with strings compare text without regard to case; the
// others leave the order to the owner through WM_COMPAREITEM. insert() passes -1 as `ia`, as the
// new item has no index yet.
int compare(HWND h, Lb* l, const Item& a, const Item& b, int ia, int ib) {
  if (hasStrings(h)) return platform::GbkCompareNoCase(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT ci{ctlType(l), (UINT)GetDlgCtrlID(ctlWnd(h, l)), ctlWnd(h, l), (UINT)ia, a.data, (UINT)ib, b.data,
                       0};
  return (int)SendMessage(ownerOf(h, l), WM_COMPAREITEM, ci.CtlID, (LPARAM)&ci);
}

// Adds an item and returns its index. `lp` is a string or a bare value depending on hasStrings(),
// and a null string becomes empty text. LBS_SORT counts only when `sorted` is set, so
// LB_INSERTSTRING keeps the position it was given.
int insert(HWND h, Lb* l, int at, LPARAM lp, bool sorted) {
  Item it;
  if (hasStrings(h)) it.text = lp ? (const char*)lp : "";
  else it.data = (ULONG_PTR)lp;
  int n = (int)l->items.size();
  if (sorted && (lstyle(h) & LBS_SORT)) {
    // Stops at the first item the new one sorts before, which relies on the list being in order
    // already. Equal items keep their order of arrival: adding "b" to a, b, c puts it at index 2.
    at = n;
    for (int i = 0; i < n; ++i)
      if (compare(h, l, it, l->items[i], -1, i) < 0) {
        at = i;
        break;
      }
  } else if (at < 0 || at > n) {
    // A negative index, or one past the end, appends.
    at = n;
  }
  l->items.insert(l->items.begin() + at, it);
  // An insertion at or before the current item moves it down by one, so the index is raised to
  // keep naming the same item.
  if (l->cur >= at && !multiSel(h)) ++l->cur;
  else if (multiSel(h) && l->cur >= at) ++l->cur;
  // Must follow the insertion, as it reads the stored item, and precede the refresh, which adds up
  // row heights.
  measure(h, l, at);
  refresh(h, l);
  return at;
}

// Removes item `i`, which the caller must have checked; the caller also refreshes.
void deleteItem(HWND h, Lb* l, int i) {
  if (ownerDraw(h)) {
    DELETEITEMSTRUCT di{ctlType(l), (UINT)GetDlgCtrlID(ctlWnd(h, l)), (UINT)i, ctlWnd(h, l), l->items[i].data};
    // Sent before the erase, while the item's data and index are still valid, so that the owner
    // can free what the data refers to.
    SendMessage(ownerOf(h, l), WM_DELETEITEM, di.CtlID, (LPARAM)&di);
  }
  l->items.erase(l->items.begin() + i);
  // Deleting the selected item of a single-selection list leaves no selection. With multiple
  // selection the caret keeps its index and so moves to the next item, or to the new last one
  // through the clamp below: caret 4 of 5 items becomes 3.
  if (l->cur == i && !multiSel(h)) l->cur = -1;
  else if (l->cur > i) --l->cur;
  if (l->cur >= (int)l->items.size()) l->cur = (int)l->items.size() - 1;
  if (l->top >= (int)l->items.size()) l->top = std::max(0, (int)l->items.size() - 1);
}

// Searches from the item after `start`, wraps round and tries `start` itself last: with 4 items
// and `start` 1 the order is 2, 3, 0, 1. A `start` outside the list, such as -1, searches from the
// first item to the last. Unless `exact`, only the first strlen(s) bytes are compared, which
// matches a prefix.
int find(HWND h, Lb* l, int start, LPCSTR s, bool exact) {
  int n = (int)l->items.size();
  if (!n || !s) return LB_ERR;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (start < 0 || start >= n) i = k - 1;
    if (hasStrings(h)) {
      const std::string& t = l->items[i].text;
      if (exact ? platform::GbkCompareNoCase(t.c_str(), s) == 0
                : platform::GbkCompareNoCase(t.c_str(), s, strlen(s)) == 0)
        return i;
    } else if (l->items[i].data == (ULONG_PTR)s) {
      // Without strings `s` is not read as text; its pointer value is compared with the item's
      // data.
      return i;
    }
  }
  return LB_ERR;
}

// Only the y coordinate counts. A point above the first shown row or below the last item gives -1.
int itemFromPoint(HWND h, Lb* l, POINT p) {
  int y = 0;
  for (int i = l->top; i < (int)l->items.size(); ++i) {
    int hh = heightOf(h, l, i);
    if (p.y >= y && p.y < y + hh) return i;
    y += hh;
  }
  return -1;
}

// Applies a click or key to the selection according to the list's style, then scrolls to the item.
// `keys` takes MK_SHIFT and MK_CONTROL, which matter only for extended selection. An index outside
// the list is ignored, so callers may pass on a parent's reply unchecked.
void select(HWND h, Lb* l, int i, bool byUser, WPARAM keys = 0) {
  if (i < 0 || i >= (int)l->items.size()) return;
  if (lstyle(h) & LBS_NOSEL) return;
  bool changedSel = false;
  if (!multiSel(h)) {
    changedSel = l->cur != i;
    l->cur = i;
  } else if (lstyle(h) & LBS_EXTENDEDSEL) {
    if (keys & MK_SHIFT) {
      // The anchor is not moved, so later Shift clicks stretch or shrink the same range: with
      // anchor 2, clicking 5 selects 2 to 5, and then clicking 3 leaves 2 to 3.
      int a = l->anchor < 0 ? i : l->anchor;
      for (int k = 0; k < (int)l->items.size(); ++k) {
        bool s = k >= std::min(a, i) && k <= std::max(a, i);
        // With Ctrl held too, items outside the range are left as they are; without it they are
        // deselected.
        if (!(keys & MK_CONTROL) || s)
          changedSel |= l->items[k].sel != s, l->items[k].sel = s || ((keys & MK_CONTROL) && l->items[k].sel);
      }
    } else if (keys & MK_CONTROL) {
      // Ctrl alone toggles one item, leaves the rest, and starts the next Shift range here.
      l->items[i].sel = !l->items[i].sel;
      l->anchor = i;
      changedSel = true;
    } else {
      for (int k = 0; k < (int)l->items.size(); ++k) {
        bool s = k == i;
        changedSel |= l->items[k].sel != s;
        l->items[k].sel = s;
      }
      l->anchor = i;
    }
    l->cur = i;
  } else {
    l->items[i].sel = !l->items[i].sel;
    l->cur = i;
    changedSel = true;
  }
  ensureVisible(h, l, i);
  refresh(h, l);
  // Sent last, so that a receiver that queries the list sees the new selection. Choosing the item
  // that is already selected in a single-selection list sends nothing.
  if (byUser && changedSel) lbNotify(h, l, LBN_SELCHANGE);
}

// Whether `i` is the index of one of the `n` items.
bool inRange(int n, WPARAM i) { return (int)i >= 0 && (int)i < n; }

// ---- message handlers, in the order the procedure dispatches them ----

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Stored before default processing; until the state exists, proc() hands messages other than the
  // creation and destruction ones to DefWindowProc.
  setState(h, new Lb);
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onCreate(HWND h, Lb* l) {
  // Fixed owner-drawn rows share one height, so the parent is asked just once, here. Variable ones
  // are measured in insert().
  if (lstyle(h) & LBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mi{ODT_LISTBOX, (UINT)GetDlgCtrlID(h), 0, 0, fontHeight(h, l), 0};
    SendMessage(GetParent(h), WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    l->itemHeight = std::max<UINT>(1, mi.itemHeight);
  }
  updateScroll(h, l);
  return 0;
}

LRESULT onNcDestroy(HWND h, Lb* l, UINT m, WPARAM wp, LPARAM lp) {
  // Items go one at a time so that an owner-drawn list reports each with WM_DELETEITEM, which has
  // to happen before the state is released.
  if (l) {
    while (!l->items.empty()) deleteItem(h, l, (int)l->items.size() - 1);
  }
  return releaseState(h, l, m, wp, lp);
}

LRESULT onSetCombo(Lb* l, WPARAM wp, LPARAM lp) {
  l->combo = (HWND)wp;
  // Zero keeps the height the list already has.
  if (lp) l->itemHeight = (UINT)lp;
  return 0;
}

LRESULT onSize(HWND h, Lb* l) {
  refresh(h, l);
  return 0;
}

LRESULT onSetFont(HWND h, Lb* l, WPARAM wp, LPARAM lp) {
  l->font = (HFONT)wp;
  // Back to following the font, which also drops a height set by LB_SETITEMHEIGHT. Owner-drawn
  // rows keep the height their owner gave.
  if (!ownerDraw(h)) l->itemHeight = 0;
  if (lp) refresh(h, l);
  return 0;
}

LRESULT onSetRedraw(HWND h, Lb* l, WPARAM wp) {
  l->redraw = wp != 0;
  if (wp) refresh(h, l);
  return 0;
}

LRESULT onSetFocus(HWND h, Lb* l) {
  l->focus = true;
  InvalidateRect(h, nullptr, TRUE);
  lbNotify(h, l, LBN_SETFOCUS);
  return 0;
}

LRESULT onKillFocus(HWND h, Lb* l) {
  l->focus = false;
  InvalidateRect(h, nullptr, TRUE);
  lbNotify(h, l, LBN_KILLFOCUS);
  return 0;
}

LRESULT onLButtonDown(HWND h, Lb* l, WPARAM wp, LPARAM lp) {
  if (l->combo) {
    RECT c;
    GetClientRect(h, &c);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // In a combo box's list, a press outside the client area cancels the choice instead of
    // selecting.
    if (!PtInRect(&c, p)) {
      SendMessage(l->combo, CBX_LISTNOTIFY, 0xFFFE /* cancelled */, 0);
      return 0;
    }
  }
  // A combo box's list takes neither the focus nor, below, the capture.
  if (!l->combo && GetFocus() != h) SetFocus(h);
  int i = itemFromPoint(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  // `wp` carries the Shift and Ctrl flags that select() reads.
  if (i >= 0) select(h, l, i, true, wp);
  l->tracking = true;
  if (!l->combo) SetCapture(h);
  return 0;
}

// Dragging in a single-selection list selects the item under the pointer and notifies as it goes.
// In a combo box's list without the capture, moving only shifts the highlight.
LRESULT onMouseMove(HWND h, Lb* l, LPARAM lp) {
  if (l->tracking && (GetCapture() == h) && !multiSel(h)) {
    int i = itemFromPoint(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (i >= 0 && i != l->cur) select(h, l, i, true);
  } else if (l->combo) {
    int i = itemFromPoint(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (i >= 0 && i != l->cur) {
      // Set directly rather than through select(), so that passing over items sends no
      // LBN_SELCHANGE; the choice is reported when the button is released.
      l->cur = i;
      InvalidateRect(h, nullptr, TRUE);
    }
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Lb* l, LPARAM lp) {
  endTracking(h, l);
  if (l->combo) {
    // releasing over the list chooses; releasing elsewhere (the button
    // that dropped it) leaves it open
    RECT c;
    GetClientRect(h, &c);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (PtInRect(&c, p)) SendMessage(l->combo, CBX_LISTNOTIFY, 0xFFFF /* chosen */, 0);
  }
  return 0;
}

LRESULT onLButtonDblClk(HWND h, Lb* l, WPARAM wp, LPARAM lp) {
  int i = itemFromPoint(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  if (i >= 0) {
    select(h, l, i, true, wp);
    lbNotify(h, l, LBN_DBLCLK);
  }
  return 0;
}

LRESULT onMouseWheel(HWND h, Lb* l, int n, WPARAM wp) {
  // Three rows per message, whatever the size of the delta; a positive one scrolls towards the
  // start.
  int d = GET_WHEEL_DELTA_WPARAM(wp) > 0 ? -3 : 3;
  // Kept between 0 and the count less the visible rows: with 10 items, 3 visible and `top` 6,
  // scrolling down ends at 7, not 9.
  l->top = std::max(0, std::min(std::max(0, n - visibleCount(h, l)), l->top + d));
  refresh(h, l);
  return 0;
}

LRESULT onVScroll(HWND h, Lb* l, int n, WPARAM wp) {
  int vis = visibleCount(h, l), maxTop = std::max(0, n - vis);
  // The thumb position comes from the high word of `wp`, so it is limited to 16 bits.
  scrollRequest(
      LOWORD(wp), l->top, 1, vis, maxTop, [&] { return (int)HIWORD(wp); }, &l->top);
  l->top = std::max(0, std::min(maxTop, l->top));
  refresh(h, l);
  return 0;
}

LRESULT onKeyDown(HWND h, Lb* l, int n, WPARAM wp) {
  if ((lstyle(h) & LBS_WANTKEYBOARDINPUT) && !l->combo) {
    // The parent may take over the key: -2 means it did everything, 0 or more names an item to
    // select, and other negative replies continue with the default handling.
    LRESULT r = SendMessage(GetParent(h), WM_VKEYTOITEM, MAKEWPARAM(wp, l->cur), (LPARAM)h);
    if (r == -2) return 0;
    if (r >= 0) {
      select(h, l, (int)r, true);
      return 0;
    }
  }
  int to = l->cur;
  int vis = visibleCount(h, l);
  switch (wp) {
    case VK_UP:
    case VK_LEFT:
      to = std::max(0, l->cur - 1);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      to = std::min(n - 1, l->cur + 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    case VK_PRIOR:
      // Paging keeps one row in common: with 5 visible rows and the caret at 10, it goes to 6, or
      // to 14 with VK_NEXT.
      to = std::max(0, l->cur - vis + 1);
      break;
    case VK_NEXT:
      to = std::min(n - 1, l->cur + vis - 1);
      break;
    case VK_SPACE:
      // Space toggles the caret item, or item 0 when there is no caret yet.
      if (lstyle(h) & LBS_MULTIPLESEL) select(h, l, l->cur < 0 ? 0 : l->cur, true);
      return 0;
    default:
      return 0;
  }
  // Both tests are needed for an empty list: Down computes -1, but Up and Home compute 0.
  if (to < 0 || n == 0) return 0;
  // With LBS_MULTIPLESEL the keys move just the caret and leave the selection to the space bar.
  // Otherwise moving selects, and Shift extends the range in an extended list.
  if (lstyle(h) & LBS_MULTIPLESEL) {
    l->cur = to;
    ensureVisible(h, l, to);
    refresh(h, l);
  } else {
    WPARAM keys = GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
    select(h, l, to, true, keys);
  }
  return 0;
}

LRESULT onChar(HWND h, Lb* l, WPARAM wp) {
  // Control characters are not searched for.
  if (wp < 0x20) return 0;
  // Without strings there is no text to search, so the parent picks the item; a negative reply
  // selects nothing.
  if ((lstyle(h) & LBS_WANTKEYBOARDINPUT) && !hasStrings(h)) {
    LRESULT r = SendMessage(GetParent(h), WM_CHARTOITEM, MAKEWPARAM(wp, l->cur), (LPARAM)h);
    if (r >= 0) select(h, l, (int)r, true);
    return 0;
  }
  char s[2] = {(char)wp, 0};
  // Starting after the current item makes repeated typing step through the matches: in apple, cat,
  // cow with cat current, "c" goes to cow, and the next "c" wraps back to cat.
  int i = find(h, l, l->cur, s, false);
  if (i >= 0) select(h, l, i, true);
  return 0;
}

LRESULT onDeleteString(HWND h, Lb* l, int n, WPARAM wp) {
  if (!inRange(n, wp)) return LB_ERR;
  deleteItem(h, l, (int)wp);
  refresh(h, l);
  // The number of items left.
  return (LRESULT)l->items.size();
}

LRESULT onResetContent(HWND h, Lb* l) {
  while (!l->items.empty()) deleteItem(h, l, (int)l->items.size() - 1);
  l->cur = -1;
  l->anchor = -1;
  l->top = 0;
  refresh(h, l);
  return 0;
}

LRESULT onGetText(HWND h, Lb* l, int n, WPARAM wp, LPARAM lp) {
  if (!inRange(n, wp)) return LB_ERR;
  if (hasStrings(h)) {
    // The caller's buffer must hold the text and its terminator, one byte more than the length
    // returned here and by LB_GETTEXTLEN.
    if (lp) strcpy((char*)lp, l->items[wp].text.c_str());
    return (LRESULT)l->items[wp].text.size();
  }
  // Without strings the caller receives the stored value itself, and its size as the length.
  if (lp) memcpy((void*)lp, &l->items[wp].data, sizeof(ULONG_PTR));
  return sizeof(ULONG_PTR);
}

LRESULT onGetTextLen(HWND h, Lb* l, int n, WPARAM wp) {
  if (!inRange(n, wp)) return LB_ERR;
  return hasStrings(h) ? (LRESULT)l->items[wp].text.size() : (LRESULT)sizeof(ULONG_PTR);
}

LRESULT onGetItemData(Lb* l, int n, WPARAM wp) {
  if (!inRange(n, wp)) return LB_ERR;
  return (LRESULT)l->items[wp].data;
}

LRESULT onSetItemData(Lb* l, int n, WPARAM wp, LPARAM lp) {
  if (!inRange(n, wp)) return LB_ERR;
  // In a list without strings this replaces the item's content, which find() and compare() use
  // from then on.
  l->items[wp].data = (ULONG_PTR)lp;
  return LB_OKAY;
}

LRESULT onSetCurSel(HWND h, Lb* l, int n, WPARAM wp) {
  if (multiSel(h)) return LB_ERR;
  // Clearing the selection returns LB_ERR even though it succeeds, as callers of the standard
  // control expect.
  if ((int)wp == -1) {
    l->cur = -1;
    refresh(h, l);
    return LB_ERR;
  }
  if (!inRange(n, wp)) return LB_ERR;
  l->cur = (int)wp;
  ensureVisible(h, l, l->cur);
  refresh(h, l);
  return l->cur;
}

LRESULT onGetCurSel(HWND h, Lb* l) {
  if (multiSel(h)) return l->cur;  // the caret item
  return l->cur;
}

LRESULT onSetSel(HWND h, Lb* l, int n, WPARAM wp, LPARAM lp) {
  if (!multiSel(h)) return LB_ERR;
  // Index -1 applies to all items and leaves the caret where it is.
  if ((int)lp == -1) {
    for (auto& it : l->items) it.sel = wp != 0;
  } else {
    if (!inRange(n, lp)) return LB_ERR;
    l->items[lp].sel = wp != 0;
    l->cur = (int)lp;
  }
  refresh(h, l);
  return LB_OKAY;
}

LRESULT onGetSel(HWND h, Lb* l, int n, WPARAM wp) {
  if (!inRange(n, wp)) return LB_ERR;
  // Single-selection lists do not use the flags, so the answer comes from `cur`.
  return multiSel(h) ? l->items[wp].sel : (int)wp == l->cur;
}

LRESULT onGetSelCount(HWND h, Lb* l) {
  if (!multiSel(h)) return LB_ERR;
  int c = 0;
  for (auto& it : l->items) c += it.sel;
  return c;
}

LRESULT onGetSelItems(HWND h, Lb* l, int n, WPARAM wp, LPARAM lp) {
  if (!multiSel(h)) return LB_ERR;
  int c = 0;
  int* out = (int*)lp;
  // `wp` is the capacity of the caller's array; the result is the number of indexes written, in
  // ascending order.
  for (int i = 0; i < n && c < (int)wp; ++i)
    if (l->items[i].sel) out[c++] = i;
  return c;
}

LRESULT onSelItemRange(HWND h, Lb* l, int n, UINT m, WPARAM wp, LPARAM lp) {
  if (!multiSel(h)) return LB_ERR;
  int a, b;
  bool on;
  // The two messages pack their arguments differently. LB_SELITEMRANGE has both ends in `lp` and
  // on or off in `wp`. The extended one has an end in each, and their order decides: 2, 5 selects
  // items 2 to 5, while 5, 2 deselects them. `on` must therefore be worked out before the swap.
  if (m == LB_SELITEMRANGE) a = LOWORD(lp), b = HIWORD(lp), on = wp != 0;
  else a = (int)wp, b = (int)lp, on = a <= b;
  if (a > b) std::swap(a, b);
  for (int i = std::max(0, a); i <= b && i < n; ++i) l->items[i].sel = on;
  refresh(h, l);
  return LB_OKAY;
}

LRESULT onSelectString(HWND h, Lb* l, WPARAM wp, LPARAM lp) {
  // Matches by prefix, starting after item `wp`. With multiple selection the match is added to
  // what is already selected.
  int i = find(h, l, (int)wp, (LPCSTR)lp, false);
  if (i < 0) return LB_ERR;
  if (multiSel(h)) {
    l->items[i].sel = true;
    l->cur = i;
  } else {
    l->cur = i;
  }
  ensureVisible(h, l, i);
  refresh(h, l);
  return i;
}

// The largest top index: the one that shows the last items filling the
// client area (the list scrolls no further).
int maxTopIndex(HWND h, Lb* l) {
  RECT c;
  GetClientRect(h, &c);
  // Walks up from the end while whole rows still fit: 10 rows of 16 pixels in a height of 50 give
  // 7.
  int top = (int)l->items.size(), y = 0;
  while (top > 0 && y + (int)heightOf(h, l, top - 1) <= c.bottom) y += (int)heightOf(h, l, --top);
  // If not even the last item fits, `top` is still the item count, so it is brought back to the
  // last item, or to 0 for an empty list.
  return std::min(top, std::max(0, (int)l->items.size() - 1));
}

LRESULT onSetTopIndex(HWND h, Lb* l, int n, WPARAM wp) {
  if (n && !inRange(n, wp)) return LB_ERR;
  // As far as the item, or as far as the list scrolls.
  l->top = std::min((int)wp, maxTopIndex(h, l));
  refresh(h, l);
  return LB_OKAY;
}

LRESULT onGetItemRect(HWND h, Lb* l, int n, WPARAM wp, LPARAM lp) {
  // Index 0 is accepted in an empty list and gives the place its first row would take.
  if (!inRange(n, wp) && !(n == 0 && wp == 0)) return LB_ERR;
  if (lp) *(RECT*)lp = itemRect(h, l, (int)wp);
  return 1;
}

LRESULT onSetItemHeight(HWND h, Lb* l, int n, WPARAM wp, LPARAM lp) {
  if (lstyle(h) & LBS_OWNERDRAWVARIABLE) {
    if (!inRange(n, wp)) return LB_ERR;
    // Only this item changes; a height of 0 returns it to the common one.
    l->items[wp].height = LOWORD(lp);
  } else {
    l->itemHeight = LOWORD(lp);
  }
  refresh(h, l);
  return LB_OKAY;
}

LRESULT onSetCaretIndex(HWND h, Lb* l, int n, WPARAM wp) {
  if (!inRange(n, wp)) return LB_ERR;
  // `cur` is also the selection of a single-selection list, so there this selects the item. With
  // multiple selection the flags are untouched.
  l->cur = (int)wp;
  ensureVisible(h, l, l->cur);
  refresh(h, l);
  return LB_OKAY;
}

LRESULT onSetAnchorIndex(Lb* l, WPARAM wp) {
  // Stored unchecked: select() treats a negative anchor as none and visits only existing items.
  l->anchor = (int)wp;
  return LB_OKAY;
}

LRESULT onItemFromPoint(HWND h, Lb* l, int n, LPARAM lp) {
  int i = itemFromPoint(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  // The high word 1 says that the point is on no item, and the low word then names the last one:
  // below the end of 10 items the result is 9 with 1.
  if (i < 0) return MAKELONG(std::max(0, n - 1), 1);
  return MAKELONG(i, 0);
}

LRESULT onInitStorage(Lb* l, WPARAM wp) {
  // Reserves memory only; the item count does not change.
  l->items.reserve(l->items.size() + wp);
  return (LRESULT)(l->items.size() + wp);
}

// Creation and destruction are handled first because they must work without a state. The remaining
// handlers rely on `l` being set, and many take `n`, the item count from before the message.
LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Lb* l = state<Lb>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_CREATE:
      return onCreate(h, l);
    case WM_NCDESTROY:
      return onNcDestroy(h, l, m, wp, lp);
  }
  if (!l) return DefWindowProc(h, m, wp, lp);
  int n = (int)l->items.size();
  switch (m) {
    case LBX_SETCOMBO:
      return onSetCombo(l, wp, lp);
    case WM_GETDLGCODE:
      // In a dialog, arrows and characters come to the list, while Tab still moves between
      // controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Reported as erased, since paint() fills the background; erasing here as well would
      // flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
      return onSize(h, l);
    case WM_ENABLE:  // its items' text turns grey, or back
      return onEnable(h);
    case WM_SETFONT:
      return onSetFont(h, l, wp, lp);
    case WM_GETFONT:
      return (LRESULT)l->font;
    case WM_SETREDRAW:
      return onSetRedraw(h, l, wp);
    case WM_SETFOCUS:
      return onSetFocus(h, l);
    case WM_KILLFOCUS:
      return onKillFocus(h, l);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, l, wp, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, l, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, l, lp);
    case WM_CAPTURECHANGED:
      return forgetTracking(l);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, l, wp, lp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, l, n, wp);
    case WM_VSCROLL:
      return onVScroll(h, l, n, wp);
    case WM_KEYDOWN:
      return onKeyDown(h, l, n, wp);
    case WM_CHAR:
      return onChar(h, l, wp);
    case LB_ADDSTRING:
      return insert(h, l, -1, lp, true);
    case LB_INSERTSTRING:
      return insert(h, l, (int)wp, lp, false);
    case LB_DELETESTRING:
      return onDeleteString(h, l, n, wp);
    case LB_RESETCONTENT:
      return onResetContent(h, l);
    case LB_GETCOUNT:
      return n;
    case LB_GETTEXT:
      return onGetText(h, l, n, wp, lp);
    case LB_GETTEXTLEN:
      return onGetTextLen(h, l, n, wp);
    case LB_GETITEMDATA:
      return onGetItemData(l, n, wp);
    case LB_SETITEMDATA:
      return onSetItemData(l, n, wp, lp);
    case LB_SETCURSEL:
      return onSetCurSel(h, l, n, wp);
    case LB_GETCURSEL:
      return onGetCurSel(h, l);
    case LB_SETSEL:
      return onSetSel(h, l, n, wp, lp);
    case LB_GETSEL:
      return onGetSel(h, l, n, wp);
    case LB_GETSELCOUNT:
      return onGetSelCount(h, l);
    case LB_GETSELITEMS:
      return onGetSelItems(h, l, n, wp, lp);
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
      return onSelItemRange(h, l, n, m, wp, lp);
    case LB_FINDSTRING:
      return find(h, l, (int)wp, (LPCSTR)lp, false);
    case LB_FINDSTRINGEXACT:
      return find(h, l, (int)wp, (LPCSTR)lp, true);
    case LB_SELECTSTRING:
      return onSelectString(h, l, wp, lp);
    case LB_GETTOPINDEX:
      return l->top;
    case LB_SETTOPINDEX:
      return onSetTopIndex(h, l, n, wp);
    case LB_GETITEMRECT:
      return onGetItemRect(h, l, n, wp, lp);
    case LB_SETITEMHEIGHT:
      return onSetItemHeight(h, l, n, wp, lp);
    case LB_GETITEMHEIGHT:
      return heightOf(h, l, (int)wp);
    case LB_SETCARETINDEX:
      return onSetCaretIndex(h, l, n, wp);
    case LB_GETCARETINDEX:
      return l->cur;
    case LB_SETANCHORINDEX:
      return onSetAnchorIndex(l, wp);
    case LB_GETANCHORINDEX:
      return l->anchor;
    case LB_ITEMFROMPOINT:
      return onItemFromPoint(h, l, n, lp);
    case LB_INITSTORAGE:
      return onInitStorage(l, wp);
    case LB_SETCOUNT:
      // The count follows from the items added and cannot be set directly.
      return LB_ERR;
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
    case LB_SETHORIZONTALEXTENT:
      // Accepted without storing anything; painting uses no tab stops, columns or horizontal
      // extent of its own.
      return TRUE;
    case LB_GETHORIZONTALEXTENT:
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// Both classes share one procedure. What makes a list act for a combo box is LBX_SETCOMBO, not its
// class name.
void registerListBox() {
  registerControlClass(WC_LISTBOX, proc, CS_PARENTDC, IDC_ARROW);
  // The drop-down list of a combo box.
  registerControlClass("ComboLBox", proc, CS_SAVEBITS, IDC_ARROW);
}
}  // namespace ctl
