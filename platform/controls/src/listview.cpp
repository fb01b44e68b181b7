// "SysListView32". Report view is the real thing: columns kept in a header
// child that scrolls sideways with the rows, items with sub-items, image
// lists, selection and focus with the mouse and the keyboard, check boxes,
// owner-drawn rows, owner data, custom draw, sorting, searching, label
// editing. The other views show the items as one column of rows.
//
// Every paint and every lookup touches only the rows on screen: items live in
// blocks (listview_store.h), and nothing walks the whole list except what by
// nature must (sorting, searching, sizing a column to its contents).
#include "common.h"
#include "images.h"
#include "scrolling.h"
#include "notify.h"
#include "commctrl.h"
#include "listview_store.h"

namespace ctl {
namespace {
using lv::Cell;
using lv::Item;

// Posted to the list by onNotify when a column drag ends, and handled by onSyncHeader.
#define LVX_SYNCHEADER (WM_USER + 0x7F10)  // re-read widths and order from the header
// Identifies the timer between a click on an already selected label and the start of editing. The
// wait lasts one double-click time, so that a second press can still cancel it in buttonDown.
const UINT_PTR kEditTimer = 0x4C56;
// Space in pixels left and right of the text, for the label cell and for the other cells. drawRow
// and autoWidth must use the same values, or a column sized to its contents would cut its text
// off.
const int kLabelPad = 2, kSubPad = 6;

// One column, indexed like the header's items and not by its place on screen, which Lv::order
// keeps. The width is a copy of the header's, renewed by syncFromHeader. The column shows the
// sub-item numbered sub, which can differ from the column's own index.
struct Col {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  int sub = 0;
  int image = -1;
};

// All the state of one list window, created in onNcCreate. Items live either in the store or, with
// LVS_OWNERDATA, only as a count and a selection byte each, so code that touches items must first
// ask ownerData.
struct Lv {
  lv::Store items;
  int odCount = 0;             // LVS_OWNERDATA: the item count
  std::vector<uint8_t> odSel;  // LVS_OWNERDATA: selection per item
  std::vector<Col> cols;
  std::vector<int> order;  // display position -> column
  HWND header = nullptr;
  int headerH = 0;
  HFONT font = nullptr;
  int rowH = 0;  // 0: measure again
  // Indexed by the LVSIL_ constants. The small and state lists take part in measuring and drawing;
  // the normal one is only stored and handed back.
  HIMAGELIST il[3] = {nullptr, nullptr, nullptr};
  bool ownStateList = false;  // the check-box images are ours
  COLORREF bk, text, textBk;
  DWORD ex = 0;
  UINT callbackMask = 0;
  // The first row shown, as an item index, and the sideways scroll in pixels. layout and scrollTo
  // keep them between 0 and maxTop or maxScrollX.
  int top = 0, scrollX = 0;
  // Focus, mark and hot are item indexes, -1 for none; mark is the fixed end of a Shift selection.
  // selCount must match the number of selected items exactly, because several loops stop as soon
  // as it says that nothing is left to clear.
  int focus = -1, mark = -1, selCount = 0, hot = -1;
  bool hasFocus = false, redraw = true, inLayout = false;
  bool textBkSet = false;  // until LVM_SETTEXTBKCOLOR, text sits on the list's colour
  bool layoutPending = false;
  bool framePending = false;  // the scroll bars wait for WM_NCPAINT
  // The bars as the last layout left them, and the bars that the owner hid
  // since (ShowScrollBar or the style): those the list does not show again
  // until the owner shows them itself.
  bool barsLaidOut = false, laidV = false, laidH = false;
  bool ownerHidV = false, ownerHidH = false;
  // mouse
  int downItem = -1;
  // Where the left button went down. onMouseMove measures the drag distance from it and reports it
  // as the start of the drag.
  POINT downPt{0, 0};
  // What the current press may still become. Moving past the drag distance clears the drag, edit
  // and click flags together, so a release after a drag counts as neither a click nor a request to
  // edit.
  bool dragArmed = false, rightArmed = false, editArmed = false, clickArmed = false;
  bool wasSelected = false;    // the pressed item was selected before the press
  bool pendingSingle = false;  // the release selects the pressed item alone
  // Wheel movement not yet worth a whole notch, carried over to the next wheel message.
  int wheel = 0;
  // label editing
  HWND edit = nullptr;
  int editItem = -1;
  // The edit control's own window procedure, to which the subclass procedure editProc passes on
  // what it does not handle.
  WNDPROC editProc = nullptr;
  // type-ahead search
  std::string search;
  // Tick of the last typed character; more than a second of silence starts a new search string.
  DWORD searchTick = 0;
};

// While a list view paints, its style is read from the window once: the
// paint asks for it for every cell, and each read goes through the window
// table. A style change in the middle of a paint (WM_STYLECHANGED) updates
// the copy.
struct PaintStyle {
  // Null outside a paint, so that st falls back to reading the window's style.
  HWND window = nullptr;
  LONG style = 0;
};
thread_local PaintStyle t_paintStyle;
// Puts the cached style in place for the length of one paint. The earlier value is restored
// afterwards, so a list painted from inside another list's paint, for example by a parent's draw
// handler, leaves the outer one's copy intact.
class PaintStyleScope {
 public:
  explicit PaintStyleScope(HWND h) : saved_(t_paintStyle) { t_paintStyle = PaintStyle{h, style(h)}; }
  ~PaintStyleScope() { t_paintStyle = saved_; }
  PaintStyleScope(const PaintStyleScope&) = delete;
  PaintStyleScope& operator=(const PaintStyleScope&) = delete;

 private:
  PaintStyle saved_;
};
// The style by way of the paint copy. The cached window is compared first, so other lists asked
// about during this paint still get their own style.
LONG st(HWND h) { return h == t_paintStyle.window ? t_paintStyle.style : style(h); }
bool report(HWND h) { return (st(h) & LVS_TYPEMASK) == LVS_REPORT; }
bool ownerData(HWND h) { return (st(h) & LVS_OWNERDATA) != 0; }
bool ownerDraw(HWND h) { return (st(h) & LVS_OWNERDRAWFIXED) && report(h); }
bool singleSel(HWND h) { return (st(h) & LVS_SINGLESEL) != 0; }
// The number of items in either storage mode. Loops that notify the parent call it again on each
// turn, because the parent may add or delete items while it is told.
int count(HWND h, Lv* l) { return ownerData(h) ? l->odCount : l->items.size(); }
HFONT fontOf(Lv* l) { return l->font ? l->font : platform::ui::DefaultFont(); }

// Sends a notification in the general list view form and returns the parent's answer, which
// matters where the parent may refuse or suppress something, as with LVN_DELETEALLITEMS.
LRESULT listNotify(HWND h, UINT code, int item, int sub = 0, LPARAM lp = 0, POINT pt = POINT{0, 0}) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.lParam = lp;
  nm.ptAction = pt;
  return sendNotify(h, code, &nm.hdr);
}

// ---- columns ----
int colCount(HWND h, Lv* l) { return report(h) ? (int)l->cols.size() : 1; }
// In the other views the single column fills the client area, or is wider if the first column was
// given more: with 200 pixels of client width and a first column of 250 it is 250.
int colWidth(HWND h, Lv* l, int c) {
  if (report(h)) return l->cols[c].cx;
  RECT r;
  GetClientRect(h, &r);
  return std::max<int>(r.right, l->cols.empty() ? 0 : l->cols[0].cx);
}
// Needs order to have one entry per column, which syncFromHeader restores after columns come or
// go.
int colAt(HWND h, Lv* l, int pos) { return report(h) ? l->order[pos] : 0; }
int colSub(HWND h, Lv* l, int c) { return report(h) && c < (int)l->cols.size() ? l->cols[c].sub : 0; }
int colFmt(HWND h, Lv* l, int c) { return report(h) ? l->cols[c].fmt : LVCFMT_LEFT; }
// Left edge of column c in list coordinates (before scrolling).
int colLeft(HWND h, Lv* l, int c) {
  // Widths add up in display order, not by index. With widths 50, 60 and 70 for columns 0, 1 and 2
  // and the order 2, 0, 1, column 2 starts at 0, column 0 at 70 and column 1 at 120.
  int x = 0;
  for (int p = 0; p < colCount(h, l); ++p) {
    int k = colAt(h, l, p);
    if (k == c) return x;
    x += colWidth(h, l, k);
  }
  return x;
}
// The sum does not depend on the display order, so this walks the columns by index.
int totalWidth(HWND h, Lv* l) {
  int x = 0;
  for (int c = 0; c < colCount(h, l); ++c) x += colWidth(h, l, c);
  return x;
}
// The column that shows sub-item `sub`, or -1.
int colOfSub(Lv* l, int sub) {
  for (int c = 0; c < (int)l->cols.size(); ++c)
    if (l->cols[c].sub == sub) return c;
  return -1;
}

// Copies the header's order and widths into order and cols. The header is the authority on both,
// since the user changes them there. Call it after any change to the number of columns, or order
// no longer fits cols.
void syncFromHeader(HWND h, Lv* l) {
  if (!l->header) return;
  int n = (int)l->cols.size();
  l->order.assign(n, 0);
  // Starts from the plain order 0, 1, 2 and so on, so that order stays a valid permutation if the
  // header does not fill it in.
  for (int i = 0; i < n; ++i) l->order[i] = i;
  if (n) SendMessage(l->header, HDM_GETORDERARRAY, n, (LPARAM)l->order.data());
  for (int c = 0; c < n; ++c) {
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    if (SendMessage(l->header, HDM_GETITEMA, c, (LPARAM)&hi)) l->cols[c].cx = hi.cxy;
  }
}

// ---- metrics ----
int fontHeight(Lv* l) {
  TEXTMETRICA tm = screenFontMetrics(fontOf(l));
  return tm.tmHeight;
}
// Height of every row, measured once and kept until rowH is set to 0. Whatever affects it (font,
// image lists, style) must reset it. A font 16 pixels high gives 20; a small image 32 high raises
// that to 34.
int rowHeight(HWND h, Lv* l) {
  if (l->rowH) return l->rowH;
  int hh = fontHeight(l) + 4;
  hh = std::max<int>(hh, imageSize(l->il[LVSIL_SMALL]).cy + 2);
  hh = std::max<int>(hh, imageSize(l->il[LVSIL_STATE]).cy + 2);
  if (ownerDraw(h)) {
    // The parent of an owner-drawn list decides the height. The structure goes out with the
    // computed height in it, so a parent that does not answer keeps that. The lower limit of 1
    // matters because row positions are found by dividing by this value.
    MEASUREITEMSTRUCT mi{ODT_LISTVIEW, (UINT)GetDlgCtrlID(h), 0, 0, (UINT)hh, 0};
    SendMessage(GetParent(h), WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    hh = std::max<int>(1, (int)mi.itemHeight);
  }
  l->rowH = hh;
  return hh;
}
int listTop(HWND h, Lv* l) { return report(h) ? l->headerH : 0; }
RECT clientRect(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return c;
}
// Rows that fit completely; one cut off at the bottom does not count. With a client height of 210,
// a header of 20 and rows of 18, 190 / 18 gives 10.
int perPage(HWND h, Lv* l) {
  RECT c = clientRect(h);
  return std::max(0, (int)(c.bottom - listTop(h, l)) / rowHeight(h, l));
}
// At least one row, so that paging still moves in a window too low for a single full row.
int pageStep(HWND h, Lv* l) { return std::max(1, perPage(h, l)); }
// The largest allowed first row, which puts the last item at the bottom of the page: 100 items at
// 10 per page give 90.
int maxTop(HWND h, Lv* l) { return std::max(0, count(h, l) - perPage(h, l)); }
int maxScrollX(HWND h, Lv* l) {
  RECT c = clientRect(h);
  return report(h) ? std::max(0, totalWidth(h, l) - (int)c.right) : 0;
}

// Row bounds in client coordinates.
RECT rowRect(HWND h, Lv* l, int i) {
  // Works for rows outside the window too, which then get coordinates outside the client area.
  // With the rows starting at 20, top 5 and rows of 18, item 7 begins at 20 + 2 * 18 = 56.
  int rh = rowHeight(h, l);
  int y = listTop(h, l) + (i - l->top) * rh;
  return RECT{-l->scrollX, y, totalWidth(h, l) - l->scrollX, y + rh};
}
// The cell of column c in row i.
RECT cellRect(HWND h, Lv* l, int i, int c) {
  RECT r = rowRect(h, l, i);
  r.left = colLeft(h, l, c) - l->scrollX;
  r.right = r.left + colWidth(h, l, c);
  return r;
}
// Parts of the first column: state image, small icon, label.
struct Parts {
  RECT state, icon, label;
};
// Splits the cell that shows sub-item 0 from left to right. With state and small images 16 wide
// and a cell starting at 0, the state image has 0 to 16, the icon 16 to 32 and the label the rest.
// Without an image list that part has no width. If no column shows sub-item 0, the whole row is
// split instead.
Parts partsOf(HWND h, Lv* l, int i) {
  int c0 = report(h) ? colOfSub(l, 0) : 0;
  RECT cell = c0 >= 0 ? cellRect(h, l, i, c0) : rowRect(h, l, i);
  Parts p;
  int x = cell.left;
  int sw = l->il[LVSIL_STATE] ? imageSize(l->il[LVSIL_STATE]).cx : 0;
  p.state = RECT{x, cell.top, x + sw, cell.bottom};
  x += sw;
  int iw = l->il[LVSIL_SMALL] ? imageSize(l->il[LVSIL_SMALL]).cx : 0;
  p.icon = RECT{x, cell.top, x + iw, cell.bottom};
  x += iw;
  // In a column narrower than its images the label shrinks to zero width instead of turning inside
  // out.
  p.label = RECT{x, cell.top, std::max<int>(x, cell.right), cell.bottom};
  return p;
}

// ---- item access ----
UINT stateOf(HWND h, Lv* l, int i) {
  // For owner data the list knows just selection and focus, and puts the state together from odSel
  // and the focus index. For stored items the index must be valid.
  if (ownerData(h)) {
    UINT s = (i >= 0 && i < (int)l->odSel.size() && l->odSel[i]) ? LVIS_SELECTED : 0;
    if (i == l->focus) s |= LVIS_FOCUSED;
    return s;
  }
  return l->items.at(i)->state;
}
LPARAM paramOf(HWND h, Lv* l, int i) { return ownerData(h) ? 0 : l->items.at(i)->lParam; }

// Asks the parent for what it keeps itself (LVN_GETDISPINFO).
void dispInfo(HWND h, Lv* l, int i, int sub, UINT mask, LVITEMA& out, char* buf, int cb) {
  // The answer comes back in out. The parent may fill buf or point pszText at a string of its own,
  // so callers must read out.pszText and not buf. The buffer is emptied first, so a parent that
  // writes nothing leaves an empty text.
  NMLVDISPINFOA di{};
  di.item.mask = mask;
  di.item.iItem = i;
  di.item.iSubItem = sub;
  di.item.pszText = buf;
  di.item.cchTextMax = cb;
  di.item.stateMask = (mask & LVIF_STATE) ? (l->callbackMask | LVIS_STATEIMAGEMASK) : 0;
  if (!ownerData(h)) di.item.lParam = l->items.at(i)->lParam;
  if (buf && cb) buf[0] = 0;
  sendNotify(h, LVN_GETDISPINFOA, &di.hdr);
  out = di.item;
  // With LVIF_DI_SETITEM the parent asks the list to keep the answer. The text then stops being a
  // callback, and the next lookup finds it in the item without asking.
  if (!ownerData(h) && (di.item.mask & LVIF_DI_SETITEM)) {
    Item* it = l->items.at(i);
    if ((mask & LVIF_TEXT) && di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACKA) {
      Cell& cell = sub == 0 ? it->label : it->sub[sub - 1];
      cell.text = di.item.pszText;
      cell.callback = false;
    }
    if ((mask & LVIF_IMAGE) && sub == 0) it->image = di.item.iImage;
  }
}

// The text of a cell wherever it is kept: in the item, or with the parent for callback cells and
// owner data. A sub-item never set has no cell and reads as empty.
std::string textOf(HWND h, Lv* l, int i, int sub) {
  if (!ownerData(h)) {
    Item* it = l->items.at(i);
    const Cell* cell = sub == 0 ? &it->label : (sub - 1 < (int)it->sub.size() ? &it->sub[sub - 1] : nullptr);
    if (!cell) return std::string();
    if (!cell->callback) return cell->text;
  }
  // The parent is told 260 characters, so text that it copies into the buffer is cut at that
  // length. Text behind a pointer of its own is taken whole.
  char buf[264];
  LVITEMA r;
  dispInfo(h, l, i, sub, LVIF_TEXT, r, buf, 260);
  // Copied at once, because the pointer may lead into the local buffer or into memory that the
  // parent reuses for its next answer.
  return r.pszText && r.pszText != LPSTR_TEXTCALLBACKA ? std::string(r.pszText) : std::string();
}
// A stored image index is used as it is; I_IMAGECALLBACK and owner data go to the parent.
int imageOf(HWND h, Lv* l, int i) {
  if (!ownerData(h) && l->items.at(i)->image != I_IMAGECALLBACK) return l->items.at(i)->image;
  LVITEMA r;
  dispInfo(h, l, i, 0, LVIF_IMAGE, r, nullptr, 0);
  return r.iImage;
}

// ---- invalidation and scrolling ----
void invalidateRow(HWND h, Lv* l, int i) {
  // Rows out of view are skipped. The extra room at the end covers a row that is cut off at the
  // bottom. Index -1 falls out too, so callers may pass an unset hot or edited item.
  if (!l->redraw || i < l->top || i > l->top + perPage(h, l) + 1) return;
  RECT r = rowRect(h, l, i);
  RECT c = clientRect(h);
  r.left = 0;
  r.right = c.right;
  InvalidateRect(h, &r, TRUE);
}
// Rows from i to the end of the list (insertions and deletions).
void invalidateFrom(HWND h, Lv* l, int i) {
  if (!l->redraw) return;
  RECT c = clientRect(h);
  // Starts no higher than the first visible row and never inside the header: a change far above
  // the window repaints all the rows, one below it nothing.
  int y = std::max<int>(listTop(h, l), rowRect(h, l, std::max(i, l->top)).top);
  if (y >= c.bottom) return;
  RECT r{0, y, c.right, c.bottom};
  InvalidateRect(h, &r, TRUE);
}
// Repaints the rows without the header; the handlers that also move or change columns invalidate
// the whole window instead.
void invalidateList(HWND h, Lv* l) {
  if (!l->redraw) return;
  RECT c = clientRect(h);
  c.top = listTop(h, l);
  InvalidateRect(h, &c, TRUE);
}

void layout(HWND h, Lv* l);

// The scroll bars take new values at once; their pixels follow with the next
// paint, so that a run of insertions draws them once.
void updateScrollBars(HWND h, Lv* l) {
  if (st(h) & LVS_NOSCROLL) return;
  RECT c = clientRect(h);
  // The vertical bar counts rows. With 100 items and a page of 10 the range is 0 to 99, and the
  // highest position Windows allows is 99 - 10 + 1 = 90, the same as maxTop.
  SCROLLINFO v{sizeof(v), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count(h, l) - 1), (UINT)pageStep(h, l), l->top,
               0};
  // The horizontal bar counts pixels: 500 pixels of columns in a window of 300 give a range up to
  // 499 and a last position of 200, as maxScrollX computes.
  SCROLLINFO hz{
      sizeof(hz), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, totalWidth(h, l) - 1), (UINT)c.right, l->scrollX, 0};
  bool changed = false;
  for (int bar : {SB_VERT, SB_HORZ}) {
    const SCROLLINFO& want = bar == SB_VERT ? v : hz;
    SCROLLINFO now{sizeof(now), SIF_RANGE | SIF_PAGE | SIF_POS};
    GetScrollInfo(h, bar, &now);
    // Bars that already hold the wanted values are left alone, so no frame repaint is asked for.
    if (now.nMin == want.nMin && now.nMax == want.nMax && now.nPage == want.nPage && now.nPos == want.nPos) continue;
    SetScrollInfo(h, bar, &want, FALSE);
    changed = true;
  }
  // One request is enough until onNcPaint clears the flag; further value changes before then are
  // drawn by the same paint.
  if (changed && l->redraw && !l->framePending) {
    l->framePending = true;
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  }
}

// Places the header over the rows, shifted by the horizontal scroll.
void placeHeader(HWND h, Lv* l) {
  // Shows, moves or hides the header and stores its height in headerH, on which the row positions
  // depend. layout therefore calls it before it counts the rows that fit.
  if (!l->header) return;
  bool show = report(h) && !(st(h) & LVS_NOCOLUMNHEADER);
  if (!show) {
    // its own style, not IsWindowVisible: in a window not shown yet (a
    // dialog setting its controls up) the heading would show with it
    if (GetWindowLong(l->header, GWL_STYLE) & WS_VISIBLE) ShowWindow(l->header, SW_HIDE);
    l->headerH = 0;
    return;
  }
  RECT c = clientRect(h);
  // The left edge starts at minus scrollX, so the header is wider than the window by that amount
  // and its columns stay above the cells they name. HDM_LAYOUT answers with the header's place in
  // wp and moves rc.top down to where the rows begin.
  RECT rc{-l->scrollX, 0, c.right, c.bottom};
  WINDOWPOS wp{};
  HDLAYOUT lay{&rc, &wp};
  SendMessage(l->header, HDM_LAYOUT, 0, (LPARAM)&lay);
  RECT now;
  GetWindowRect(l->header, &now);
  MapWindowPoints(nullptr, h, (LPPOINT)&now, 2);
  // The header is moved only if its place or visibility really changes, which spares it needless
  // repaints.
  if (!(GetWindowLong(l->header, GWL_STYLE) & WS_VISIBLE) || now.left != wp.x || now.top != wp.y ||
      now.right - now.left != wp.cx || now.bottom - now.top != wp.cy)
    SetWindowPos(l->header, nullptr, wp.x, wp.y, wp.cx, wp.cy,
                 (wp.flags & ~SWP_HIDEWINDOW) | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  l->headerH = std::max<int>(0, rc.top);
}

// Scroll bars shown as needed, header placed, positions kept in range.
void layout(HWND h, Lv* l) {
  // ShowScrollBar changes the client area, and the size message that follows comes back here
  // through onSize. The flag turns that inner call away while the outer one finishes.
  if (l->inLayout) return;
  l->inLayout = true;
  if (l->barsLaidOut) {
    // a bar that changed since the last layout was changed by the owner
    const bool hasV = (style(h) & WS_VSCROLL) != 0, hasH = (style(h) & WS_HSCROLL) != 0;
    // Compares the bars with what the last layout left. A bar that was shown and is now gone was
    // hidden by the owner and stays hidden; one that has appeared since lifts that again.
    if (hasV != l->laidV) l->ownerHidV = !hasV;
    if (hasH != l->laidH) l->ownerHidH = !hasH;
  }
  if (!(st(h) & LVS_NOSCROLL)) {
    // One bar can make the other necessary: a vertical bar takes width, and the columns may then
    // no longer fit. The second pass decides again with the reduced client area, and a pass that
    // changes nothing ends the loop.
    for (int pass = 0; pass < 2; ++pass) {
      placeHeader(h, l);
      RECT c = clientRect(h);
      bool needV = !l->ownerHidV && count(h, l) > perPage(h, l) && c.bottom > 0;
      bool needH = !l->ownerHidH && report(h) && totalWidth(h, l) > c.right;
      bool hasV = (style(h) & WS_VSCROLL) != 0, hasH = (style(h) & WS_HSCROLL) != 0;
      if (needV != hasV) ShowScrollBar(h, SB_VERT, needV);
      if (needH != hasH) ShowScrollBar(h, SB_HORZ, needH);
      if (needV == hasV && needH == hasH) break;
    }
  }
  // The positions are brought into range only now, because maxTop and maxScrollX depend on the
  // client area that the bars have left.
  l->top = std::max(0, std::min(l->top, maxTop(h, l)));
  l->scrollX = std::max(0, std::min(l->scrollX, maxScrollX(h, l)));
  // Placed once more, since the scroll position or the client width may have changed since the
  // call in the loop.
  placeHeader(h, l);
  updateScrollBars(h, l);
  l->barsLaidOut = true;
  l->laidV = (style(h) & WS_VSCROLL) != 0;
  l->laidH = (style(h) & WS_HSCROLL) != 0;
  l->inLayout = false;
}

// After items came or went: the scroll bars follow at once, or when drawing
// is switched on again.
void itemsChanged(HWND h, Lv* l) {
  // With drawing switched off a run of insertions does no layout work at all; onSetRedraw runs one
  // full layout when drawing comes back.
  if (!l->redraw) {
    l->layoutPending = true;
    return;
  }
  // The quick way for the common case in which the vertical bar neither comes nor goes: only the
  // first row and the bar's values are adjusted. The full layout runs when its visibility has to
  // change.
  bool hasV = (style(h) & WS_VSCROLL) != 0;
  bool needV = !(l->ownerHidV && !hasV) && count(h, l) > perPage(h, l) && clientRect(h).bottom > 0;
  if ((st(h) & LVS_NOSCROLL) || needV == hasV) {
    l->top = std::max(0, std::min(l->top, maxTop(h, l)));
    updateScrollBars(h, l);
  } else {
    layout(h, l);
  }
}

// Moves the view to a first row and a sideways position. Callers may pass targets out of range, as
// the wheel and arrow handlers do; they are clamped here, and if nothing moves nothing is
// repainted.
void scrollTo(HWND h, Lv* l, int top, int x) {
  top = std::max(0, std::min(top, maxTop(h, l)));
  x = std::max(0, std::min(x, maxScrollX(h, l)));
  if (top == l->top && x == l->scrollX) return;
  bool moved = x != l->scrollX;
  l->top = top;
  l->scrollX = x;
  if (moved) placeHeader(h, l);
  updateScrollBars(h, l);
  invalidateList(h, l);
}

// Scrolls as little as needed. An item above becomes the first row; one below becomes the last
// full row: with 10 rows per page, item 12 makes row 3 the first, so that 3 to 12 show.
void ensureVisible(HWND h, Lv* l, int i, bool partialOk) {
  if (i < 0 || i >= count(h, l)) return;
  int pp = perPage(h, l);
  if (i < l->top) scrollTo(h, l, i, l->scrollX);
  else if (i >= l->top + pp) {
    // Only the row right after the full ones can be partly visible, so no other row is tested for
    // it.
    if (partialOk && i == l->top + pp) {
      RECT r = rowRect(h, l, i);
      if (r.top < clientRect(h).bottom) return;
    }
    scrollTo(h, l, i - std::max(1, pp) + 1, l->scrollX);
  }
}

// ---- state changes ----
void rawSetState(HWND h, Lv* l, int i, UINT s) {
  // Stores a state and keeps selCount and focus in step with it. It tells nobody and repaints
  // nothing. Selection and focus changes of single items should come through here, or the count
  // drifts away from the items.
  UINT old = stateOf(h, l, i);
  if ((old ^ s) & LVIS_SELECTED) l->selCount += (s & LVIS_SELECTED) ? 1 : -1;
  if (ownerData(h)) {
    if (i < (int)l->odSel.size()) l->odSel[i] = (s & LVIS_SELECTED) ? 1 : 0;
  } else {
    l->items.at(i)->state = s;
  }
  if (s & LVIS_FOCUSED) l->focus = i;
  else if (l->focus == i) l->focus = -1;
}

// Changes the masked state bits of item i through LVN_ITEMCHANGING and
// LVN_ITEMCHANGED. Gaining focus or (single selection) the selection takes it
// from the item that had it first.
bool setItemState(HWND h, Lv* l, int i, UINT state, UINT mask);

// Changes one item and notifies, without taking the focus or the selection from others;
// setItemState does that first. True also means that nothing had to change; false means that the
// item does not exist, was removed meanwhile or that the parent refused.
bool changeOne(HWND h, Lv* l, int i, UINT state, UINT mask) {
  if (i < 0 || i >= count(h, l)) return false;  // (a parent may delete items while it is told)
  UINT old = stateOf(h, l, i);
  // Bits outside the mask keep their value: a selected and focused item with state 0 and mask
  // LVIS_SELECTED ends up focused only.
  UINT nw = (old & ~mask) | (state & mask);
  if (nw == old) return true;
  NMLISTVIEW nm{};
  nm.iItem = i;
  nm.uNewState = nw;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = paramOf(h, l, i);
  // A nonzero answer refuses the change. Owner data lists are not asked beforehand, only told
  // afterwards.
  if (!ownerData(h) && sendNotify(h, LVN_ITEMCHANGING, &nm.hdr)) return false;
  if (i >= count(h, l)) return false;  // the parent removed it meanwhile
  rawSetState(h, l, i, nw);
  invalidateRow(h, l, i);
  // Both states are written again because the parent had the structure in its hands. The message
  // goes out after the new state is stored, so a parent that reads the item now sees the new
  // value.
  nm.uOldState = old;
  nm.uNewState = nw;
  sendNotify(h, LVN_ITEMCHANGED, &nm.hdr);
  return true;
}

bool setItemState(HWND h, Lv* l, int i, UINT state, UINT mask) {
  if (i < 0 || i >= count(h, l)) return false;
  // The focus moves first, then a single selection is cleared, and only then does the item itself
  // change. The parent so hears of each loss before the gain.
  UINT old = stateOf(h, l, i);
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && l->focus >= 0 && l->focus != i && l->focus < count(h, l))
    changeOne(h, l, l->focus, 0, LVIS_FOCUSED);
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && !(old & LVIS_SELECTED) && singleSel(h) && l->selCount > 0) {
    // Stops as soon as nothing is selected, so the whole list is walked only if the selected item
    // lies near its end.
    for (int k = 0; k < count(h, l) && l->selCount > 0; ++k)
      if (k != i && (stateOf(h, l, k) & LVIS_SELECTED)) changeOne(h, l, k, 0, LVIS_SELECTED);
  }
  return changeOne(h, l, i, state, mask);
}

// Owner data: one notification for a whole range.
void odRangeChanged(HWND h, Lv* l, UINT nw, UINT old) {
  NMLISTVIEW nm{};
  // Item -1 stands for all items, so the parent hears once however many items there are.
  nm.iItem = -1;
  nm.uNewState = nw;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  sendNotify(h, LVN_ITEMCHANGED, &nm.hdr);
}

// Clears the selection except on item keep, which stays selected if it was but is not selected
// here; -1 clears everything. Owner data is cleared in one step with one notification, stored
// items one by one.
void deselectAllBut(HWND h, Lv* l, int keep) {
  if (ownerData(h)) {
    bool keepSel = keep >= 0 && keep < (int)l->odSel.size() && l->odSel[keep];
    // Nothing to clear means no notification and no repaint.
    if (l->selCount - (keepSel ? 1 : 0) <= 0) return;
    std::fill(l->odSel.begin(), l->odSel.end(), 0);
    l->selCount = 0;
    if (keepSel) l->odSel[keep] = 1, l->selCount = 1;
    odRangeChanged(h, l, 0, LVIS_SELECTED);
    invalidateList(h, l);
    return;
  }
  for (int k = 0; k < count(h, l); ++k) {
    // Evaluated on every turn, because each change notifies the parent, which may delete items or
    // change the selection during the loop.
    bool keepSel = keep >= 0 && keep < count(h, l) && (stateOf(h, l, keep) & LVIS_SELECTED);
    if (l->selCount <= (keepSel ? 1 : 0)) break;
    if (k != keep && (stateOf(h, l, k) & LVIS_SELECTED)) changeOne(h, l, k, 0, LVIS_SELECTED);
  }
}

// Selects a to b inclusive, in either order, and unless keepOthers is set clears what lies
// outside. Both ends must be valid items, which moveTo sees to: the owner data branch indexes
// odSel with them directly.
void selectRange(HWND h, Lv* l, int a, int b, bool keepOthers) {
  if (a > b) std::swap(a, b);
  if (!keepOthers) {
    for (int k = 0; k < count(h, l) && l->selCount > 0; ++k)
      if ((k < a || k > b) && (stateOf(h, l, k) & LVIS_SELECTED)) changeOne(h, l, k, 0, LVIS_SELECTED);
  }
  if (ownerData(h)) {
    bool any = false;
    for (int k = a; k <= b; ++k)
      if (!l->odSel[k]) l->odSel[k] = 1, ++l->selCount, any = true;
    if (any) {
      // A single notification names the whole range, including items in it that were already
      // selected. It is sent only if at least one item was newly selected.
      NMLVODSTATECHANGE od{};
      od.iFrom = a;
      od.iTo = b;
      od.uNewState = LVIS_SELECTED;
      od.uOldState = 0;
      sendNotify(h, LVN_ODSTATECHANGED, &od.hdr);
      invalidateList(h, l);
    }
    return;
  }
  for (int k = a; k <= b && k < count(h, l); ++k) changeOne(h, l, k, LVIS_SELECTED, LVIS_SELECTED);
}

// Moves the focus (and, unless only the focus moves, the selection) to item
// i, as a click or an arrow key does.
void moveTo(HWND h, Lv* l, int i, bool shift, bool ctrl) {
  int n = count(h, l);
  if (i < 0 || i >= n) return;
  // With single selection Shift and Ctrl have no effect, and each move selects the target alone.
  if (singleSel(h)) shift = ctrl = false;
  if (shift) {
    // The mark stays where it is while Shift is held, so the range can grow and shrink: with the
    // mark on 3, item 7 selects 3 to 7, and item 5 after that selects 3 to 5. Without a valid mark
    // the target starts the range.
    if (l->mark < 0 || l->mark >= n) l->mark = i;
    selectRange(h, l, l->mark, i, ctrl);
    setItemState(h, l, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (ctrl) {
    setItemState(h, l, i, LVIS_FOCUSED, LVIS_FOCUSED);
  } else {
    // The others are cleared before the item is selected; an item that was selected already keeps
    // its selection and causes no extra notification.
    deselectAllBut(h, l, i);
    setItemState(h, l, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    l->mark = i;
  }
  ensureVisible(h, l, i, false);
}

// ---- check boxes ----
// The two state images of LVS_EX_CHECKBOXES: an empty box and a ticked one.
HIMAGELIST makeCheckImages() {
  const int s = 16;
  // A colour that the boxes are not meant to use. ImageList_AddMasked turns each pixel of this
  // colour transparent, here the margin around the boxes.
  const COLORREF key = RGB(255, 0, 255);
  HIMAGELIST il = ImageList_Create(s, s, ILC_COLOR24 | ILC_MASK, 2, 2);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 2 * s, s);
  HGDIOBJ o = SelectObject(dc, bmp);
  RECT all{0, 0, 2 * s, s};
  HBRUSH kb = CreateSolidBrush(key);
  FillRect(dc, &all, kb);
  DeleteObject(kb);
  HPEN tick = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  for (int k = 0; k < 2; ++k) {
    RECT box{k * s + 2, 2, k * s + 15, 15};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!k) continue;
    HGDIOBJ op = SelectObject(dc, tick);
    // Each stroke lies one pixel lower than the one before. In the second image the first stroke
    // runs from (21, 7) down to (23, 9) and up towards (28, 4).
    for (int d = 0; d < 3; ++d) {  // a tick three pixels thick
      int x = k * s + 5, y = 7 + d;
      MoveToEx(dc, x, y, nullptr);
      LineTo(dc, x + 2, y + 2);
      LineTo(dc, x + 7, y - 3);
    }
    SelectObject(dc, op);
  }
  DeleteObject(tick);
  // The bitmap must leave the device context before the image list reads it and before it is
  // deleted.
  SelectObject(dc, o);
  ImageList_AddMasked(il, bmp, key);
  DeleteObject(bmp);
  DeleteDC(dc);
  return il;
}

// Only bits in mask are changed. What each bit needs is done only when it really flips, so setting
// the same style again has no effect.
void setExStyle(HWND h, Lv* l, DWORD mask, DWORD value) {
  DWORD old = l->ex;
  l->ex = (l->ex & ~mask) | (value & mask);
  DWORD changed = old ^ l->ex;
  if (changed & LVS_EX_CHECKBOXES) {
    if (l->ex & LVS_EX_CHECKBOXES) {
      // An image list that the program has set is kept. Only a list made here is marked as our
      // own, and only that one is destroyed when the style goes away.
      if (!l->il[LVSIL_STATE]) {
        l->il[LVSIL_STATE] = makeCheckImages();
        l->ownStateList = true;
      }
      // every item starts unchecked
      if (!ownerData(h))
        for (int i = 0; i < l->items.size(); ++i) {
          // Items that already carry a state image keep it; image 1 is the empty box.
          Item* it = l->items.at(i);
          if (!(it->state & LVIS_STATEIMAGEMASK)) it->state |= INDEXTOSTATEIMAGEMASK(1);
        }
    } else {
      if (l->ownStateList) ImageList_Destroy(l->il[LVSIL_STATE]);
      l->il[LVSIL_STATE] = nullptr;
      l->ownStateList = false;
    }
    // The state images count towards the row height, so it is measured again by the layout below.
    l->rowH = 0;
  }
  if ((changed & LVS_EX_HEADERDRAGDROP) && l->header) {
    LONG hs = GetWindowLong(l->header, GWL_STYLE);
    SetWindowLong(l->header, GWL_STYLE, (l->ex & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP));
  }
  if (changed) {
    layout(h, l);
    InvalidateRect(h, nullptr, TRUE);
  }
}

void toggleCheck(HWND h, Lv* l, int i) {
  UINT s = stateOf(h, l, i);
  // The state image index sits in bits 12 to 15 and counts from 1: 1 is unchecked, 2 checked, 0
  // none.
  UINT img = (s & LVIS_STATEIMAGEMASK) >> 12;
  if (ownerData(h)) {
    // the parent keeps owner data's check state: it learns of the click through
    // NM_CLICK / LVN_KEYDOWN and the state it reports
    return;
  }
  // Anything but checked becomes checked. The change goes through setItemState, so the parent can
  // refuse it and is told about it.
  UINT next = img == 2 ? 1 : 2;
  setItemState(h, l, i, INDEXTOSTATEIMAGEMASK(next), LVIS_STATEIMAGEMASK);
}

// ---- hit testing ----
int hitTest(HWND h, Lv* l, POINT pt, UINT* flags, int* sub, bool anyCell) {
  // Finds the item under a client point, or -1. With anyCell every cell counts; otherwise cells
  // other than the label's count only with full row select. *sub receives a column index, which
  // the mouse handlers turn into a sub-item with colSub.
  RECT c = clientRect(h);
  UINT f = 0;
  // Points outside the client area can carry two flags, such as above and to the left, and never
  // hit an item.
  if (pt.y < 0) f |= LVHT_ABOVE;
  if (pt.y >= c.bottom) f |= LVHT_BELOW;
  if (pt.x < 0) f |= LVHT_TOLEFT;
  if (pt.x >= c.right) f |= LVHT_TORIGHT;
  int item = -1, col = -1;
  if (!f) {
    f = LVHT_NOWHERE;
    int y = pt.y - listTop(h, l);
    if (y >= 0) {
      // With rows of 18 and top 5, a point 50 pixels below the header lies in row 5 + 50 / 18 = 7.
      int i = l->top + y / rowHeight(h, l);
      int x = pt.x + l->scrollX;
      if (i < count(h, l) && x < totalWidth(h, l)) {
        int left = 0;
        for (int p = 0; p < colCount(h, l); ++p) {
          int k = colAt(h, l, p), w = colWidth(h, l, k);
          if (x >= left && x < left + w) {
            col = k;
            break;
          }
          left += w;
        }
        if (col >= 0) {
          if (colSub(h, l, col) == 0) {
            // In the label cell the parts decide the flag, tested from left to right. A part
            // without images has no width and is never hit.
            Parts pa = partsOf(h, l, i);
            if (pt.x < pa.state.right) f = LVHT_ONITEMSTATEICON;
            else if (pt.x < pa.icon.right) f = LVHT_ONITEMICON;
            else f = LVHT_ONITEMLABEL;
            item = i;
          } else if (anyCell || (l->ex & LVS_EX_FULLROWSELECT)) {
            f = LVHT_ONITEMLABEL;
            item = i;
          }
        }
      }
    }
  }
  if (flags) *flags = f;
  if (sub) *sub = item >= 0 ? col : -1;
  return item;
}

// ---- painting ----
LRESULT customDraw(HWND h, NMLVCUSTOMDRAW& cd, DWORD stage) {
  // The same structure goes through all stages of a row, so colours that the parent changes in it
  // are visible to the caller afterwards.
  cd.nmcd.dwDrawStage = stage;
  return sendNotify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

// Fills a rectangle by drawing an empty opaque text, which needs no brush. CLR_NONE and empty
// rectangles draw nothing.
void fill(HDC dc, const RECT& r, COLORREF c) {
  if (c == CLR_NONE || r.right <= r.left || r.bottom <= r.top) return;
  COLORREF old = SetBkColor(dc, c);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  SetBkColor(dc, old);
}

UINT alignOf(int fmt) {
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return DT_RIGHT;
    case LVCFMT_CENTER:
      return DT_CENTER;
  }
  return DT_LEFT;
}

// Whether the label cell must be clipped to itself while it is drawn: where
// it shows images, lies narrower than its padding, or its label reaches out
// of it.
bool labelNeedsClip(Lv* l, const RECT& cell, const RECT& label) {
  if (l->il[LVSIL_STATE] || l->il[LVSIL_SMALL]) return true;
  if (cell.right - cell.left < 2 * kLabelPad) return true;
  return label.left < cell.left || label.right > cell.right || label.top < cell.top || label.bottom > cell.bottom;
}

// Draws one row: the parent is asked about the item, then each visible cell is drawn in display
// order, then the focus rectangle, and last the parent hears that the item is done if it asked for
// that.
void drawRow(HWND h, Lv* l, HDC dc, int i, bool notifyItems) {
  RECT row = rowRect(h, l, i);
  UINT state = stateOf(h, l, i);
  // Without the keyboard focus the selection shows only with LVS_SHOWSELALWAYS, and then in the
  // grey button colours below.
  bool showSel = l->hasFocus || (st(h) & LVS_SHOWSELALWAYS);
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = row;
  cd.nmcd.dwItemSpec = (DWORD_PTR)i;
  cd.nmcd.uItemState =
      ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) && l->hasFocus ? CDIS_FOCUS : 0);
  cd.nmcd.lItemlParam = paramOf(h, l, i);
  cd.clrText = l->text;
  cd.clrTextBk = l->textBkSet ? l->textBk : l->bk;
  LRESULT ir = CDRF_DODEFAULT;
  if (notifyItems) {
    ir = customDraw(h, cd, CDDS_ITEMPREPAINT);
    if (ir & CDRF_SKIPDEFAULT) return;
  }
  bool notifySub = notifyItems && (ir & CDRF_NOTIFYSUBITEMDRAW);
  HGDIOBJ savedFont = nullptr;
  // A parent that answers CDRF_NEWFONT has selected a font of its own, which must not be replaced
  // here.
  if (!(ir & CDRF_NEWFONT)) savedFont = SelectObject(dc, fontOf(l));
  // Read from the structure and not from the item, so a parent that clears CDIS_SELECTED in its
  // handler switches the highlight off and can colour the row itself.
  bool selected = (cd.nmcd.uItemState & CDIS_SELECTED) && showSel;
  COLORREF selBk = l->hasFocus ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
  COLORREF selText = l->hasFocus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_BTNTEXT);
  bool fullRow = (l->ex & LVS_EX_FULLROWSELECT) || !report(h);
  // Kept so that every cell starts from the item's colours; a colour set for one sub-item does not
  // run on into the next.
  COLORREF itemText = cd.clrText, itemBk = cd.clrTextBk;
  RECT c = clientRect(h);
  SetBkMode(dc, TRANSPARENT);
  // The cells' edges follow from the columns in display order, summed once
  // along the row. Each cell is clipped to itself and the clip put back; the
  // clip it starts from is taken once per row, and again after a sub-item
  // handler, which may change it.
  int columnX = 0;
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only if a clip region exists. Without one the clip is later removed by
  // selecting null rather than this empty region, which would hide everything.
  bool hadClip = GetClipRgn(dc, clip) == 1;
  for (int p = 0; p < colCount(h, l); ++p) {
    int col = colAt(h, l, p);
    int width = colWidth(h, l, col);
    RECT cell = row;
    cell.left = columnX - l->scrollX;
    cell.right = cell.left + width;
    columnX += width;
    // Cells out of view are skipped before their text is fetched, so the parent is not asked for
    // what nobody sees.
    if (cell.right <= 0 || cell.left >= c.right || cell.right <= cell.left) continue;
    int sub = colSub(h, l, col);
    cd.iSubItem = sub;
    cd.clrText = itemText;
    cd.clrTextBk = itemBk;
    if (notifySub) {
      cd.nmcd.rc = cell;
      LRESULT sr = customDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
      if (sr & CDRF_SKIPDEFAULT) continue;
      hadClip = GetClipRgn(dc, clip) == 1;
    }
    COLORREF fg = cd.clrText == CLR_DEFAULT ? l->text : cd.clrText;
    COLORREF bg = cd.clrTextBk == CLR_DEFAULT ? (l->textBkSet ? l->textBk : l->bk) : cd.clrTextBk;
    // A cell draws its colour over itself (the label cell over itself or its
    // label) and its text inside its padding, which DrawText clips to, so it
    // needs no clip of its own unless it is narrower than its padding. The
    // label cell's images may stick out, and so may a label that does not
    // lie inside its cell.
    Parts pa{};
    if (sub == 0) pa = partsOf(h, l, i);
    // A cell narrower than twice its padding, under 12 pixels for sub-items, would get a text
    // rectangle with its right edge left of its left one.
    bool clipCell = sub == 0 ? labelNeedsClip(l, cell, pa.label) : cell.right - cell.left < 2 * kSubPad;
    if (clipCell) IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
    RECT text = cell;
    text.left += sub == 0 ? kLabelPad : kSubPad;
    text.right -= sub == 0 ? kLabelPad : kSubPad;
    std::string s;
    COLORREF cellBk = bg == l->bk ? CLR_NONE : bg;  // the row already shows the list's colour
    if (sub == 0) {
      s = textOf(h, l, i, 0);
      RECT lab = pa.label;
      fill(dc, fullRow ? cell : lab, cellBk);
      if (selected) {
        RECT hi = cell;
        if (!fullRow) {
          // Without full row select the highlight is only as wide as the text and its padding, and
          // ends at the label's edge if the text is longer.
          SIZE sz{0, 0};
          GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
          hi = lab;
          hi.right = std::min<int>(lab.right, lab.left + sz.cx + 2 * kLabelPad);
        }
        fill(dc, hi, selBk);
      }
      if (l->il[LVSIL_STATE]) {
        UINT simg = (state & LVIS_STATEIMAGEMASK) >> 12;
        // For owner data the parent keeps the check marks, so it is asked for the state image on
        // each paint.
        if (ownerData(h) && (l->ex & LVS_EX_CHECKBOXES)) {
          LVITEMA r;
          dispInfo(h, l, i, 0, LVIF_STATE, r, nullptr, 0);
          simg = (r.state & LVIS_STATEIMAGEMASK) >> 12;
        }
        // State images count from 1 and image list entries from 0; 0 means that the item has none.
        if (simg) {
          SIZE sz = imageSize(l->il[LVSIL_STATE]);
          ImageList_Draw(l->il[LVSIL_STATE], simg - 1, dc, pa.state.left,
                         pa.state.top + (pa.state.bottom - pa.state.top - sz.cy) / 2, ILD_TRANSPARENT);
        }
      }
      if (l->il[LVSIL_SMALL]) {
        SIZE sz = imageSize(l->il[LVSIL_SMALL]);
        int img = imageOf(h, l, i);
        // A negative index means no image. The overlay bits of the item state have the same
        // position as those of the drawing flags and are passed on unchanged.
        if (img >= 0)
          ImageList_Draw(l->il[LVSIL_SMALL], img, dc, pa.icon.left,
                         pa.icon.top + (pa.icon.bottom - pa.icon.top - sz.cy) / 2,
                         ILD_TRANSPARENT | (state & LVIS_OVERLAYMASK));
      }
      text.left = lab.left + kLabelPad;
    } else {
      s = textOf(h, l, i, sub);
      fill(dc, cell, selected && fullRow ? selBk : cellBk);
    }
    SetTextColor(dc, selected && (fullRow || sub == 0) ? selText : fg);
    DrawText(dc, s.c_str(), (int)s.size(), &text,
             alignOf(colFmt(h, l, col)) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Puts back the clip that the row started with, so the next cell is not confined to this one.
    if (clipCell) SelectClipRgn(dc, hadClip ? clip : nullptr);
  }
  DeleteObject(clip);
  // Drawn after all cells, or their backgrounds would cover it.
  if ((state & LVIS_FOCUSED) && l->hasFocus) {
    RECT fr = row;
    if (!fullRow) fr = partsOf(h, l, i).label;
    fr.right = std::min<int>(fr.right, c.right);
    DrawFocusRect(dc, &fr);
  }
  if (savedFont) SelectObject(dc, savedFont);
  if (ir & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = row;
    cd.iSubItem = 0;
    customDraw(h, cd, CDDS_ITEMPOSTPAINT);
  }
}

void paint(HWND h, HDC dc) {
  PaintStyleScope paintStyle(h);
  Lv* l = state<Lv>(h);
  RECT c = clientRect(h);
  int topY = listTop(h, l);
  RECT area{0, topY, c.right, c.bottom};
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = area;
  cd.clrText = l->text;
  cd.clrTextBk = l->textBkSet ? l->textBk : l->bk;
  // The background is filled before the parent is asked, so what it draws at the first stage stays
  // visible under the rows.
  fill(dc, area, l->bk);
  LRESULT pre = customDraw(h, cd, CDDS_PREPAINT);
  if (pre & CDRF_SKIPDEFAULT) return;
  int n = count(h, l), rh = rowHeight(h, l);
  // Rounded up, so that a row cut off at the bottom is drawn too.
  int first = l->top, last = std::min(n - 1, l->top + (int)(c.bottom - topY + rh - 1) / rh);
  RECT box;
  if (GetClipBox(dc, &box) != NULLREGION) {
    // only the rows the update region touches
    first = std::max(first, l->top + (int)(box.top - topY) / rh);
    last = std::min(last, l->top + (int)(box.bottom - 1 - topY) / rh);
  }
  if (ownerData(h) && first <= last) {
    // Tells the parent which rows are about to be asked for, so that it can load them together.
    // The count is read again afterwards, since the parent may have changed it.
    NMLVCACHEHINT hint{};
    hint.iFrom = first;
    hint.iTo = last;
    sendNotify(h, LVN_ODCACHEHINT, &hint.hdr);
    n = count(h, l);
    last = std::min(last, n - 1);
  }
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  bool hadClip = GetClipRgn(dc, clip) == 1;
  // Keeps the rows, and what the parent draws for them, out of the header.
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  for (int i = std::max(0, first); i <= last; ++i) {
    // The parent draws such rows completely; they pass neither through drawRow nor through custom
    // draw for items.
    if (ownerDraw(h)) {
      RECT r = rowRect(h, l, i);
      UINT s = stateOf(h, l, i);
      DRAWITEMSTRUCT di{
          ODT_LISTVIEW, (UINT)GetDlgCtrlID(h), (UINT)i, ODA_DRAWENTIRE, 0, h, dc, r, (ULONG_PTR)paramOf(h, l, i)};
      if (s & LVIS_SELECTED) di.itemState |= ODS_SELECTED;
      if ((s & LVIS_FOCUSED) && l->hasFocus) di.itemState |= ODS_FOCUS;
      if (!IsWindowEnabled(h)) di.itemState |= ODS_DISABLED;
      SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
      continue;
    }
    drawRow(h, l, dc, i, (pre & CDRF_NOTIFYITEMDRAW) != 0);
  }
  if ((l->ex & LVS_EX_GRIDLINES) && report(h)) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ op = SelectObject(dc, pen);
    int w = totalWidth(h, l) - l->scrollX;
    // The lines lie on the last pixel of each row and go on below the last item to the bottom of
    // the window.
    for (int y = topY + rh - 1; y < c.bottom; y += rh) {
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, std::min<int>(w, c.right), y);
    }
    int x = -l->scrollX;
    for (int p = 0; p < colCount(h, l); ++p) {
      x += colWidth(h, l, colAt(h, l, p));
      if (x - 1 < 0 || x - 1 >= c.right) continue;
      MoveToEx(dc, x - 1, topY, nullptr);
      LineTo(dc, x - 1, c.bottom);
    }
    SelectObject(dc, op);
    DeleteObject(pen);
  }
  SelectClipRgn(dc, hadClip ? clip : nullptr);
  DeleteObject(clip);
  if (pre & CDRF_NOTIFYPOSTPAINT) customDraw(h, cd, CDDS_POSTPAINT);
}

// ---- items ----
int compareLabels(HWND h, Lv* l, const std::string& a, int b) {
  return platform::GbkCompareNoCase(a.c_str(), textOf(h, l, b, 0).c_str());
}

// Adds an item and returns its index, or -1. The wanted position is only a request: it is clamped
// to the list, so 1000 in a list of three becomes 3, and in a sorted list the label decides.
// Sub-items are set later through setItem.
int insertItem(HWND h, Lv* l, const LVITEMA* in) {
  if (!in || in->iSubItem != 0 || ownerData(h)) return -1;
  int n = l->items.size();
  auto* it = new Item;
  if (in->mask & LVIF_TEXT) {
    it->label.callback = in->pszText == LPSTR_TEXTCALLBACKA;
    if (!it->label.callback && in->pszText) it->label.text = in->pszText;
  }
  if (in->mask & LVIF_IMAGE) it->image = in->iImage;
  if (in->mask & LVIF_PARAM) it->lParam = in->lParam;
  if (in->mask & LVIF_INDENT) it->indent = in->iIndent;
  UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  if ((l->ex & LVS_EX_CHECKBOXES) && !(state & LVIS_STATEIMAGEMASK)) state |= INDEXTOSTATEIMAGEMASK(1);
  // Selection and focus are left out here and applied by setItemState further down, so that the
  // counters, the previous focus and the notifications come out right.
  it->state = state & ~(LVIS_SELECTED | LVIS_FOCUSED);
  int at = std::max(0, std::min(n, in->iItem));
  LONG s = st(h);
  // A label that the parent supplies on request is not sorted in, and the item goes where the
  // caller asked.
  if ((s & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !it->label.callback) {
    // binary search for the place among the sorted labels
    bool desc = (s & LVS_SORTDESCENDING) != 0;
    int lo = 0, hi = n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = compareLabels(h, l, it->label.text, mid);
      // Equal labels send the search to the right, so a new item lands behind those of the same
      // name: c added to a, c, c gets index 3.
      if (desc ? c > 0 : c < 0) hi = mid;
      else lo = mid + 1;
    }
    at = lo;
  }
  l->items.insert(at, it);
  // Indexes from the insertion point on move up by one; this is done before the parent is told, so
  // that it sees consistent values.
  if (l->focus >= at) ++l->focus;
  if (l->mark >= at) ++l->mark;
  listNotify(h, LVN_INSERTITEM, at);
  if (state & (LVIS_SELECTED | LVIS_FOCUSED)) setItemState(h, l, at, state, LVIS_SELECTED | LVIS_FOCUSED);
  itemsChanged(h, l);
  invalidateFrom(h, l, at);
  return at;
}

// The parent is notified while the item still exists, so it can release what lParam refers to.
// After that the item goes, and the counters and indexes are adjusted.
bool deleteItem(HWND h, Lv* l, int i) {
  if (ownerData(h)) {
    if (i < 0 || i >= l->odCount) return false;
    listNotify(h, LVN_DELETEITEM, i);
    if (i < (int)l->odSel.size()) {
      if (l->odSel[i]) --l->selCount;
      l->odSel.erase(l->odSel.begin() + i);
    }
    --l->odCount;
  } else {
    if (i < 0 || i >= l->items.size()) return false;
    listNotify(h, LVN_DELETEITEM, i, 0, l->items.at(i)->lParam);
    // The handler may have deleted items itself, so the index is checked once more.
    if (i >= l->items.size()) return false;
    Item* it = l->items.erase(i);
    if (it->state & LVIS_SELECTED) --l->selCount;
    delete it;
  }
  int n = count(h, l);
  if (l->focus == i) l->focus = -1;
  else if (l->focus > i) --l->focus;
  // If the marked item itself is deleted, the mark passes to the one that takes its place, or to
  // the new last item; in an empty list it becomes -1.
  if (l->mark > i) --l->mark;
  if (l->mark >= n) l->mark = n - 1;
  // A negative index cancels the edit, so nothing typed for the deleted item is stored.
  if (l->edit && l->editItem == i) SendMessage(h, LVM_EDITLABELA, (WPARAM)-1, 0);
  itemsChanged(h, l);
  invalidateFrom(h, l, i);
  return true;
}

void deleteAll(HWND h, Lv* l) {
  // A nonzero answer means that the parent does not want a notification for each item.
  bool each = !listNotify(h, LVN_DELETEALLITEMS, -1);
  if (ownerData(h)) {
    l->odCount = 0;
    l->odSel.clear();
  } else {
    if (each)
      for (int i = 0; i < l->items.size(); ++i) listNotify(h, LVN_DELETEITEM, i, 0, l->items.at(i)->lParam);
    l->items.clear();
  }
  l->selCount = 0;
  l->focus = l->mark = -1;
  l->top = l->scrollX = 0;
  layout(h, l);
  invalidateList(h, l);
}

// LVM_SETITEM: texts of any sub-item; image, data, state and indent of items.
bool setItem(HWND h, Lv* l, const LVITEMA* in) {
  // Changes nothing for an invalid index. For stored items, text, image, data and indent go
  // through one pair of change notifications and the state through its own.
  if (!in || in->iItem < 0 || in->iItem >= count(h, l) || in->iSubItem < 0) return false;
  int i = in->iItem;
  // The list stores only state for owner data; other fields are accepted and ignored, because the
  // parent supplies them when asked.
  if (ownerData(h)) {
    if ((in->mask & LVIF_STATE) && in->iSubItem == 0) setItemState(h, l, i, in->state, in->stateMask);
    return true;
  }
  Item* it = l->items.at(i);
  if (in->iSubItem > 0) {
    // Without text there is nothing to store for a sub-item. A request that names only an image
    // still succeeds, any other field fails.
    if (!(in->mask & LVIF_TEXT)) return in->mask == 0 || (in->mask & ~(LVIF_TEXT | LVIF_IMAGE)) == 0;
    // The cells grow only as far as needed: sub-item 3 makes three cells, of which the first two
    // read as empty until they are set.
    if ((int)it->sub.size() < in->iSubItem) it->sub.resize(in->iSubItem);
    Cell& cell = it->sub[in->iSubItem - 1];
    cell.callback = in->pszText == LPSTR_TEXTCALLBACKA;
    cell.text = (!cell.callback && in->pszText) ? in->pszText : "";
    invalidateRow(h, l, i);
    return true;
  }
  UINT other = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
  if (other) {
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uChanged = other;
    nm.lParam = it->lParam;
    nm.uOldState = nm.uNewState = it->state;
    // A refusal here ends the whole call, so the state part of the request is not applied either.
    if (sendNotify(h, LVN_ITEMCHANGING, &nm.hdr)) return false;
    if (i >= l->items.size()) return false;
    // Fetched again, because the parent may have changed the list in its handler and the old
    // pointer may no longer be valid.
    it = l->items.at(i);
    if (in->mask & LVIF_TEXT) {
      it->label.callback = in->pszText == LPSTR_TEXTCALLBACKA;
      it->label.text = (!it->label.callback && in->pszText) ? in->pszText : "";
    }
    if (in->mask & LVIF_IMAGE) it->image = in->iImage;
    if (in->mask & LVIF_PARAM) it->lParam = in->lParam;
    if (in->mask & LVIF_INDENT) it->indent = in->iIndent;
    // The parent sees the old lParam before the change and the new one after it.
    nm.lParam = it->lParam;
    sendNotify(h, LVN_ITEMCHANGED, &nm.hdr);
    invalidateRow(h, l, i);
  }
  if (in->mask & LVIF_STATE) setItemState(h, l, i, in->state, in->stateMask);
  return true;
}

bool getItem(HWND h, Lv* l, LVITEMA* out) {
  if (!out || out->iItem < 0 || out->iItem >= count(h, l) || out->iSubItem < 0) return false;
  int i = out->iItem, sub = out->iSubItem;
  UINT mask = out->mask;
  if (ownerData(h)) {
    if (mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT)) {
      // The parent gets the caller's own buffer to write into. Only if it answers with a pointer
      // to another string is the text copied afterwards.
      char* buf = out->pszText;
      LVITEMA r;
      dispInfo(h, l, i, sub, mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT), r, buf, out->cchTextMax);
      if ((mask & LVIF_TEXT) && buf && out->cchTextMax > 0 && r.pszText && r.pszText != buf &&
          r.pszText != LPSTR_TEXTCALLBACKA)
        lstrcpyn(buf, r.pszText, out->cchTextMax);
      if (mask & LVIF_IMAGE) out->iImage = r.iImage;
      if (mask & LVIF_PARAM) out->lParam = r.lParam;
      if (mask & LVIF_INDENT) out->iIndent = r.iIndent;
    }
    if (mask & LVIF_STATE) out->state = stateOf(h, l, i) & out->stateMask;
    return true;
  }
  Item* it = l->items.at(i);
  if (mask & LVIF_TEXT) {
    // textOf also resolves callback texts, so the caller gets the real text and not the callback
    // marker.
    if (out->pszText && out->cchTextMax > 0) lstrcpyn(out->pszText, textOf(h, l, i, sub).c_str(), out->cchTextMax);
  }
  if (sub == 0) {
    if (mask & LVIF_IMAGE) out->iImage = imageOf(h, l, i);
    if (mask & LVIF_PARAM) out->lParam = it->lParam;
    if (mask & LVIF_STATE) out->state = it->state & out->stateMask;
    if (mask & LVIF_INDENT) out->iIndent = it->indent;
  }
  return true;
}

// ---- sorting and searching ----
struct SortCtx {
  PFNLVCOMPARE fn;
  LPARAM data;
};
// Sorts stored items with the caller's function, which gets either the items' lParam or, with
// byIndex, their positions before the sort. Equal items keep their order. Owner data cannot be
// sorted here, since the list does not hold it.
bool sortItems(HWND h, Lv* l, PFNLVCOMPARE fn, LPARAM data, bool byIndex) {
  if (!fn || ownerData(h)) return false;
  int n = l->items.size();
  // Only this list of indexes is sorted at first: if the items C, A, B are to become A, B, C, it
  // ends as 1, 2, 0.
  std::vector<int> idx(n);
  std::vector<Item*> items(n);
  for (int i = 0; i < n; ++i) idx[i] = i, items[i] = l->items.at(i);
  // the list keeps its order while the comparisons run, so that a compare
  // function may read items by their index
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
    LPARAM pa = byIndex ? (LPARAM)a : items[a]->lParam;
    LPARAM pb = byIndex ? (LPARAM)b : items[b]->lParam;
    return fn(pa, pb, data) < 0;
  });
  if (l->items.size() != n) return false;  // the compare function changed the list
  std::vector<Item*> sorted(n);
  int mark = -1;
  for (int k = 0; k < n; ++k) {
    sorted[k] = items[idx[k]];
    // The mark follows its item to the new position.
    if (idx[k] == l->mark) mark = k;
  }
  l->items.assign(sorted);
  // The focus index is rebuilt from the state bits, which travel with the items.
  l->focus = -1;
  for (int k = 0; k < n; ++k)
    if (sorted[k]->state & LVIS_FOCUSED) l->focus = k;
  l->mark = mark;
  invalidateList(h, l);
  return true;
}

// Searches behind start, or from the beginning with -1. Owner data passes the question to the
// parent and returns its answer.
int findItem(HWND h, Lv* l, int start, const LVFINDINFOA* fi) {
  if (!fi) return -1;
  int n = count(h, l);
  if (!n) return -1;
  if (ownerData(h)) {
    NMLVFINDITEMA nm{};
    nm.iStart = start + 1;
    nm.lvfi = *fi;
    return (int)sendNotify(h, LVN_ODFINDITEMA, &nm.hdr);
  }
  int from = start < 0 || start >= n ? 0 : start + 1;
  size_t plen = fi->psz ? strlen(fi->psz) : 0;
  // Without wrapping the search ends at the last item. With five items and start 3, it looks at 4
  // only; with LVFI_WRAP at 4, 0, 1, 2 and at last 3 itself.
  int total = (fi->flags & LVFI_WRAP) ? n : n - from;
  for (int k = 0; k < total; ++k) {
    int i = (from + k) % n;
    Item* it = l->items.at(i);
    if (fi->flags & LVFI_PARAM) {
      if (it->lParam == fi->lParam) return i;
    } else if (fi->flags & (LVFI_STRING | LVFI_PARTIAL)) {
      if (!fi->psz) return -1;
      std::string t = textOf(h, l, i, 0);
      // The partial comparison covers only the length of the search text, so "ab" finds "abc".
      bool hit = (fi->flags & LVFI_PARTIAL) ? platform::GbkCompareNoCase(t.c_str(), fi->psz, plen) == 0
                                            : platform::GbkCompareNoCase(t.c_str(), fi->psz) == 0;
      if (hit) return i;
    }
  }
  return -1;
}

// Finds the next item whose state has all the requested bits; without any, every item matches. The
// start itself is never returned.
int nextItem(HWND h, Lv* l, int start, UINT flags) {
  int n = count(h, l);
  UINT want = 0;
  if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
  if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
  if (flags & LVNI_CUT) want |= LVIS_CUT;
  if (flags & LVNI_DROPHILITED) want |= LVIS_DROPHILITED;
  auto ok = [&](int i) { return (stateOf(h, l, i) & want) == want; };
  if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;  // rows only: nothing beside an item
  if (flags & LVNI_ABOVE) {
    for (int i = std::min(start, n) - 1; i >= 0; --i)
      if (ok(i)) return i;
    return -1;
  }
  // At most one item has the focus, so a look at its index replaces the walk.
  if ((want & LVIS_FOCUSED) && !(flags & LVNI_BELOW)) {
    return l->focus > start && l->focus < n && ok(l->focus) ? l->focus : -1;
  }
  // Spares a walk through the whole list when nothing is selected.
  if ((want & LVIS_SELECTED) && l->selCount == 0) return -1;
  for (int i = std::max(0, start + 1); i < n; ++i)
    if (ok(i)) return i;
  return -1;
}

int stringWidth(Lv* l, LPCSTR s) {
  if (!s) return 0;
  HDC dc = GetDC(nullptr);
  HGDIOBJ o = SelectObject(dc, fontOf(l));
  SIZE sz{0, 0};
  GetTextExtentPoint32(dc, s, (int)strlen(s), &sz);
  SelectObject(dc, o);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}

// The width a column needs for its texts, and with useHeader for its title too. Every stored item
// is measured, so the cost grows with the list.
int autoWidth(HWND h, Lv* l, int col, bool useHeader) {
  int sub = l->cols[col].sub;
  HDC dc = GetDC(nullptr);
  HGDIOBJ o = SelectObject(dc, fontOf(l));
  int w = 0;
  int n = count(h, l), from = 0, to = n;
  if (ownerData(h)) from = l->top, to = std::min(n, l->top + pageStep(h, l) + 1);  // the parent keeps the rest
  for (int i = from; i < to; ++i) {
    std::string t = textOf(h, l, i, sub);
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, t.c_str(), (int)t.size(), &sz);
    w = std::max<int>(w, sz.cx);
  }
  // The label cell also holds the images, in the same widths that partsOf gives them.
  if (sub == 0) w += 2 * kLabelPad + imageSize(l->il[LVSIL_SMALL]).cx + imageSize(l->il[LVSIL_STATE]).cx;
  else w += 2 * kSubPad;
  if (useHeader && l->header) {
    char buf[260] = "";
    HDITEMA hi{};
    hi.mask = HDI_TEXT;
    hi.pszText = buf;
    hi.cchTextMax = sizeof(buf);
    SendMessage(l->header, HDM_GETITEMA, col, (LPARAM)&hi);
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, buf, (int)strlen(buf), &sz);
    w = std::max<int>(w, sz.cx + 2 * kSubPad + 6);
    // the last column takes what is left of the window
    if (!l->order.empty() && l->order.back() == col) {
      RECT c = clientRect(h);
      w = std::max<int>(w, c.right - colLeft(h, l, col));
    }
  }
  SelectObject(dc, o);
  ReleaseDC(nullptr, dc);
  return w;
}

bool setColumnWidth(HWND h, Lv* l, int col, int cx) {
  if (!report(h)) {
    if (!l->cols.empty() && cx > 0) l->cols[0].cx = cx;
    return true;
  }
  if (col < 0 || col >= (int)l->cols.size()) return false;
  // The two special values are negative, so they must be resolved before the clamp to 0 below.
  if (cx == LVSCW_AUTOSIZE) cx = autoWidth(h, l, col, false);
  else if (cx == LVSCW_AUTOSIZE_USEHEADER) cx = autoWidth(h, l, col, true);
  cx = std::max(0, cx);
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = cx;
  // The width goes to the header and is read back by syncFromHeader, so cols holds what the header
  // really accepted.
  if (l->header) SendMessage(l->header, HDM_SETITEMA, col, (LPARAM)&hi);
  else l->cols[col].cx = cx;
  syncFromHeader(h, l);
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// ---- label editing ----
void endEdit(HWND h, Lv* l, bool accept);

// Subclass procedure of the label's edit control. Return accepts, Escape cancels, and losing the
// focus accepts as well.
LRESULT CALLBACK editProc(HWND e, UINT m, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  Lv* l = h ? state<Lv>(h) : nullptr;
  WNDPROC base = l && l->editProc ? l->editProc : (WNDPROC)DefWindowProc;
  // False once endEdit has begun, so the messages sent while the control is destroyed go straight
  // to its own procedure and do not end the edit twice.
  if (l && l->edit == e) {
    switch (m) {
      case WM_GETDLGCODE:
        // Claims all keys, or a dialog would take Return and Escape for its default and cancel
        // buttons.
        return DLGC_WANTALLKEYS | CallWindowProc(base, e, m, wp, lp);
      case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_ESCAPE) {
          endEdit(h, l, wp == VK_RETURN);
          return 0;
        }
        break;
      case WM_CHAR:
        // The characters that belong to Return and Escape are swallowed, so that a single-line
        // edit does not beep at them.
        if (wp == '\r' || wp == 27) return 0;
        break;
      case WM_KILLFOCUS: {
        // The control handles the loss of focus first, because endEdit destroys it.
        LRESULT r = CallWindowProc(base, e, m, wp, lp);
        endEdit(h, l, true);
        return r;
      }
    }
  }
  return CallWindowProc(base, e, m, wp, lp);
}

// Opens an edit control over an item's label and returns it, or null if the index is invalid or
// the parent refuses. An edit in progress is accepted first.
HWND beginEdit(HWND h, Lv* l, int i) {
  if (l->edit) endEdit(h, l, true);
  if (i < 0 || i >= count(h, l)) return nullptr;
  SetFocus(h);
  // Scrolled before the label's position is taken, or the control would open at the old place.
  ensureVisible(h, l, i, false);
  std::string t = textOf(h, l, i, 0);
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  di.item.iItem = i;
  di.item.pszText = &t[0];
  di.item.cchTextMax = (int)t.size() + 1;
  di.item.lParam = paramOf(h, l, i);
  di.item.state = stateOf(h, l, i);
  if (sendNotify(h, LVN_BEGINLABELEDITA, &di.hdr)) return nullptr;
  RECT r = partsOf(h, l, i).label;
  int c0 = colOfSub(l, 0);
  if (c0 >= 0 && report(h)) r.right = cellRect(h, l, i, c0).right;
  HWND e = CreateWindowEx(0, WC_EDIT, t.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                          std::max<int>(40, r.right - r.left), r.bottom - r.top, h, nullptr, nullptr, nullptr);
  if (!e) return nullptr;
  SendMessage(e, WM_SETFONT, (WPARAM)fontOf(l), FALSE);
  // Set before the control gets the focus, since editProc acts only on the window recorded here.
  l->edit = e;
  l->editItem = i;
  l->editProc = (WNDPROC)SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)editProc);
  SendMessage(e, EM_SETSEL, 0, -1);
  SetFocus(e);
  return e;
}

void endEdit(HWND h, Lv* l, bool accept) {
  HWND e = l->edit;
  if (!e) return;
  int i = l->editItem;
  // Cleared before anything else is sent. The notification and the destruction below can take the
  // focus away and lead back here, and that inner call then finds nothing to end.
  l->edit = nullptr;
  l->editItem = -1;
  std::string t = text(e);
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM;
  di.item.iItem = i;
  // A null text tells the parent that the edit was cancelled.
  di.item.pszText = accept ? &t[0] : nullptr;
  di.item.cchTextMax = (int)t.size() + 1;
  di.item.lParam = i >= 0 && i < count(h, l) ? paramOf(h, l, i) : 0;
  LRESULT ok = i >= 0 ? sendNotify(h, LVN_ENDLABELEDITA, &di.hdr) : 0;
  // The list stores the text only if the parent agrees with a nonzero answer. It goes through
  // setItem, so the usual change notifications follow.
  if (accept && ok && i >= 0 && i < count(h, l) && !ownerData(h)) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = i;
    it.pszText = &t[0];
    setItem(h, l, &it);
  }
  // The focus returns to the list only if the edit still had it; if the user went to another
  // window it is not pulled back.
  bool hadFocus = GetFocus() == e;
  DestroyWindow(e);
  if (hadFocus && IsWindow(h)) SetFocus(h);
  invalidateRow(h, l, i);
}

// ---- mouse and keyboard ----
UINT keyFlags() {
  UINT f = 0;
  if (GetKeyState(VK_SHIFT) < 0) f |= LVKF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) f |= LVKF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) f |= LVKF_ALT;
  return f;
}

// Reports a click or an activation together with the modifier keys. For an index outside the list,
// as after a click on empty space, the data and state stay 0.
LRESULT activateNotify(HWND h, Lv* l, UINT code, int item, int sub, POINT pt) {
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.ptAction = pt;
  nm.uKeyFlags = keyFlags();
  if (item >= 0 && item < count(h, l)) {
    nm.lParam = paramOf(h, l, item);
    nm.uNewState = nm.uOldState = stateOf(h, l, item);
  }
  return sendNotify(h, code, &nm.hdr);
}

void buttonDown(HWND h, Lv* l, POINT pt, WPARAM keys, bool dbl) {
  if (l->edit) endEdit(h, l, true);
  bool wasFocusedSelected = false;
  UINT f;
  int sub;
  int i = hitTest(h, l, pt, &f, &sub, false);
  // Taken before SetFocus below, which would make hasFocus true. A click that only brings the
  // focus to the list therefore does not start editing.
  if (i >= 0) wasFocusedSelected = i == l->focus && (stateOf(h, l, i) & LVIS_SELECTED) && l->hasFocus;
  l->wasSelected = i >= 0 && (stateOf(h, l, i) & LVIS_SELECTED);
  if (GetFocus() != h) SetFocus(h);
  // Changing the focus notifies the parent, which may destroy the list in its handler.
  if (!IsWindow(h)) return;
  l->editArmed = false;
  if (i < 0) {
    if (!(keys & (MK_SHIFT | MK_CONTROL))) deselectAllBut(h, l, -1);
    // A press on the check box only toggles it. The selection stays, and with downItem at -1
    // neither a drag nor an activation follows.
    l->downItem = -1;
  } else if ((f & LVHT_ONITEMSTATEICON) && (l->ex & LVS_EX_CHECKBOXES) && !dbl) {
    toggleCheck(h, l, i);
    l->downItem = -1;
  } else {
    bool plain = !(keys & (MK_SHIFT | MK_CONTROL));
    if (plain && !dbl && l->wasSelected && l->selCount > 1) {
      // pressing one of several selected items keeps them for a drag; the
      // release without a drag selects it alone
      setItemState(h, l, i, LVIS_FOCUSED, LVIS_FOCUSED);
      l->mark = i;
      l->pendingSingle = true;
    } else {
      moveTo(h, l, i, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
    }
    if ((keys & MK_CONTROL) && !(keys & MK_SHIFT) && !singleSel(h)) {
      // moveTo has only moved the focus for Ctrl, so the selection is toggled here. The item also
      // becomes the mark, from which a later Shift click extends.
      setItemState(h, l, i, (stateOf(h, l, i) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      l->mark = i;
    }
    l->downItem = i;
    // Editing starts only from a plain single press on the label of an item that already had focus
    // and selection; onLButtonUp then starts the timer.
    l->editArmed = !dbl && wasFocusedSelected && (st(h) & LVS_EDITLABELS) && (f & LVHT_ONITEMLABEL) &&
                   !(keys & (MK_SHIFT | MK_CONTROL));
  }
  l->downPt = pt;
  l->dragArmed = i >= 0 && !dbl;
  l->clickArmed = !dbl;  // the second press of a double click makes no click
  // With the capture the list gets the release even if the mouse has left the window.
  SetCapture(h);
  if (dbl) {
    int s2;
    UINT f2;
    int hit = hitTest(h, l, pt, &f2, &s2, true);
    // Stops an edit that the first click of this double click had scheduled.
    KillTimer(h, kEditTimer);
    activateNotify(h, l, NM_DBLCLK, hit, s2 < 0 ? 0 : colSub(h, l, s2), pt);
    if (IsWindow(h) && i >= 0) activateNotify(h, l, LVN_ITEMACTIVATE, i, 0, pt);
  }
}

// ---- message handlers, in the order the procedure dispatches them ----

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto* nl = new Lv;
  nl->bk = GetSysColor(COLOR_WINDOW);
  nl->text = GetSysColor(COLOR_WINDOWTEXT);
  nl->textBk = GetSysColor(COLOR_WINDOW);
  setState(h, nl);
  return DefWindowProc(h, m, wp, lp);
}

// Tells the parent about the items still there, as deleteAll does, and then frees the image lists.
LRESULT onNcDestroy(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  if (l) {
    KillTimer(h, kEditTimer);
    if (!ownerData(h) && l->items.size()) {
      bool each = !listNotify(h, LVN_DELETEALLITEMS, -1);
      if (each)
        for (int i = 0; i < l->items.size(); ++i) listNotify(h, LVN_DELETEITEM, i, 0, l->items.at(i)->lParam);
    }
    // Our own check images go first and leave a null behind, so the loop below does not destroy
    // them again. Lists shared by the program stay alive.
    if (l->ownStateList) ImageList_Destroy(l->il[LVSIL_STATE]), l->il[LVSIL_STATE] = nullptr;
    if (!(st(h) & LVS_SHAREIMAGELISTS))
      for (auto& il : l->il)
        if (il) ImageList_Destroy(il);
  }
  return releaseState(h, l, m, wp, lp);
}

LRESULT onCreate(HWND h, Lv* l) {
  // The header is created without WS_VISIBLE and without a size; placeHeader shows it when the
  // view calls for it.
  DWORD hs = WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((st(h) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS);
  l->header = CreateWindowEx(0, WC_HEADERA, "", hs, 0, 0, 0, 0, h, (HMENU)0, nullptr, nullptr);
  if (l->header) SendMessage(l->header, WM_SETFONT, (WPARAM)fontOf(l), FALSE);
  layout(h, l);
  return 0;
}

LRESULT onNcPaint(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  l->framePending = false;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onPaint(HWND h, UINT m, WPARAM wp) {
  if (wp) {
    paint(h, (HDC)wp);
    return 0;
  }
  return paintMessage(h, m, wp, paint);
}

LRESULT onSize(HWND h, Lv* l) {
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onWindowPosChanged(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  // owner-drawn rows are measured again, whoever sends it
  if (ownerDraw(h)) l->rowH = 0;
  LRESULT r = DefWindowProc(h, m, wp, lp);
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return r;
}

LRESULT onStyleChanged(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  // Changes of the extended window style are ignored here.
  if (wp == (WPARAM)GWL_STYLE) {
    const STYLESTRUCT* ss = (const STYLESTRUCT*)lp;
    if (t_paintStyle.window == h) t_paintStyle.style = (LONG)ss->styleNew;
    if (l->header && ((ss->styleOld ^ ss->styleNew) & LVS_NOSORTHEADER)) {
      LONG hs = GetWindowLong(l->header, GWL_STYLE);
      SetWindowLong(l->header, GWL_STYLE, (ss->styleNew & LVS_NOSORTHEADER) ? (hs & ~HDS_BUTTONS) : (hs | HDS_BUTTONS));
    }
    // Both the view and owner drawing influence the row height, so it is measured anew.
    l->rowH = 0;
    layout(h, l);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT onSetFont(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  l->font = (HFONT)wp;
  l->rowH = 0;
  if (l->header) SendMessage(l->header, WM_SETFONT, wp, lp);
  layout(h, l);
  if (lp) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onSetRedraw(HWND h, Lv* l, WPARAM wp) {
  l->redraw = wp != 0;
  if (wp) {
    // This layout makes up for everything that itemsChanged put off while drawing was disabled.
    l->layoutPending = false;
    layout(h, l);
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT onSetFocus(HWND h, Lv* l) {
  l->hasFocus = true;
  sendPlainNotify(h, NM_SETFOCUS);
  // The selection has other colours with and without the focus, so all rows are repainted.
  invalidateList(h, l);
  return 0;
}

LRESULT onKillFocus(HWND h, Lv* l) {
  l->hasFocus = false;
  sendPlainNotify(h, NM_KILLFOCUS);
  invalidateList(h, l);
  return 0;
}

LRESULT onNotify(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  NMHDR* nm = (NMHDR*)lp;
  // Only the list's own header is listened to.
  if (!nm || nm->hwndFrom != l->header || !l->header) return 0;
  switch (nm->code) {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
      // The user has dragged a divider or a program has changed the header, so the copied widths
      // are renewed before the layout uses them.
      syncFromHeader(h, l);
      layout(h, l);
      invalidateList(h, l);
      break;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW: {
      LRESULT r = SendMessage(GetParent(h), WM_NOTIFY, wp, lp);
      // After the header's own message, the parent gets the list view's form of it, with the
      // column index as sub-item and no item.
      if (!(st(h) & LVS_NOSORTHEADER)) listNotify(h, LVN_COLUMNCLICK, -1, ((NMHEADERA*)lp)->iItem);
      return r;
    }
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW: {
      LRESULT r = SendMessage(GetParent(h), WM_NOTIFY, wp, lp);
      setColumnWidth(h, l, ((NMHEADERA*)lp)->iItem, LVSCW_AUTOSIZE);
      return r;
    }
    case HDN_ENDDRAG:
      // Posted and not sent: the header announces the end of the drag before it applies the new
      // order, so reading it now would give the old one.
      PostMessage(h, LVX_SYNCHEADER, 0, 0);
      break;
    case NM_CUSTOMDRAW:
      return CDRF_DODEFAULT;  // the header draws itself
  }
  // the parent hears of the header's notifications and answers them
  return SendMessage(GetParent(h), WM_NOTIFY, wp, lp);
}

LRESULT onDrawItem(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  // owner-drawn header items are drawn by the list's parent
  if (lp && ((DRAWITEMSTRUCT*)lp)->hwndItem == l->header && l->header) return SendMessage(GetParent(h), m, wp, lp);
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onSyncHeader(HWND h, Lv* l) {
  syncFromHeader(h, l);
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onLButtonDown(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  buttonDown(h, l, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, wp, m == WM_LBUTTONDBLCLK);
  return 0;
}

LRESULT onMouseMove(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  if ((l->ex & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_TWOCLICKACTIVATE)) && GetCapture() != h) {
    // the hot item follows the mouse; the parent may keep it where it is
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    UINT f;
    int sub;
    int i = hitTest(h, l, pt, &f, &sub, false);
    // The parent is asked only when the mouse reaches another item; a nonzero answer leaves the
    // hot item where it was.
    if (i != l->hot) {
      NMLISTVIEW nm{};
      nm.iItem = i;
      nm.iSubItem = sub < 0 ? 0 : sub;
      nm.ptAction = pt;
      if (!sendNotify(h, LVN_HOTTRACK, &nm.hdr) && IsWindow(h)) {
        invalidateRow(h, l, l->hot);
        l->hot = i;
        invalidateRow(h, l, i);
        // Without this request no WM_MOUSELEAVE would come, and the last item would stay hot after
        // the mouse has left.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, h, 0};
        TrackMouseEvent(&tme);
      }
    }
  }
  if (l->dragArmed && GetCapture() == h && (wp & MK_LBUTTON)) {
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    // Leaving the system's drag distance in either direction is enough.
    if (abs(pt.x - l->downPt.x) > GetSystemMetrics(SM_CXDRAG) ||
        abs(pt.y - l->downPt.y) > GetSystemMetrics(SM_CYDRAG)) {
      l->dragArmed = false;
      l->editArmed = false;
      l->clickArmed = false;
      l->pendingSingle = false;
      // Released before the parent is told, so that it can capture the mouse for the drag itself.
      ReleaseCapture();
      if (l->downItem >= 0 && l->downItem < count(h, l))
        listNotify(h, LVN_BEGINDRAG, l->downItem, 0, paramOf(h, l, l->downItem), l->downPt);
    }
  }
  return 0;
}

// Finishes a press. Depending on what is still armed, it selects the pressed item alone, reports
// the click, activates the item and schedules label editing, in that order.
LRESULT onLButtonUp(HWND h, Lv* l, LPARAM lp) {
  bool captured = GetCapture() == h;
  bool click = l->clickArmed;
  l->clickArmed = false;
  l->dragArmed = false;
  if (captured) ReleaseCapture();
  if (l->pendingSingle) {
    l->pendingSingle = false;
    // The selection of several items was kept for a possible drag. None came, so the pressed item
    // is now selected alone.
    if (click && l->downItem >= 0 && l->downItem < count(h, l)) moveTo(h, l, l->downItem, false, false);
  }
  if (!click) return 0;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT f;
  int sub;
  // Any cell counts here, so the parent learns which sub-item was clicked even without full row
  // select.
  int i = hitTest(h, l, pt, &f, &sub, true);
  activateNotify(h, l, NM_CLICK, i, sub < 0 ? 0 : colSub(h, l, sub), pt);
  if (!IsWindow(h)) return 0;
  // one-click activation; two-click activation on an item that was already selected
  if (i >= 0 && i == l->downItem &&
      ((l->ex & LVS_EX_ONECLICKACTIVATE) || ((l->ex & LVS_EX_TWOCLICKACTIVATE) && l->wasSelected)))
    activateNotify(h, l, LVN_ITEMACTIVATE, i, 0, pt);
  // Starts the wait for a possible second click. The release must be over the item that was
  // pressed.
  if (IsWindow(h) && l->editArmed && i == l->downItem) SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
  l->editArmed = false;
  return 0;
}

LRESULT onTimer(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  if (wp == kEditTimer) {
    // Timers repeat, so it is stopped at once. The item edited is the one that has the focus when
    // the time is up.
    KillTimer(h, kEditTimer);
    if (l->focus >= 0) beginEdit(h, l, l->focus);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onCaptureChanged(Lv* l) {
  l->dragArmed = false;
  return 0;
}

LRESULT onMouseLeave(HWND h, Lv* l) {
  if (l->hot >= 0) {
    invalidateRow(h, l, l->hot);
    l->hot = -1;
  }
  return 0;
}

LRESULT onRButtonDown(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  if (l->edit) endEdit(h, l, true);
  if (GetFocus() != h) SetFocus(h);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT f;
  int sub;
  int i = hitTest(h, l, pt, &f, &sub, false);
  // An unselected item is selected alone, or with Ctrl only focused. An item already selected
  // keeps the whole selection, so a context menu can act on all of it.
  if (i >= 0 && !(stateOf(h, l, i) & LVIS_SELECTED)) moveTo(h, l, i, false, (wp & MK_CONTROL) != 0);
  else if (i >= 0) setItemState(h, l, i, LVIS_FOCUSED, LVIS_FOCUSED);
  else if (!(wp & (MK_SHIFT | MK_CONTROL))) deselectAllBut(h, l, -1);
  l->rightArmed = true;
  if (m == WM_RBUTTONDBLCLK) {
    int s2;
    UINT f2;
    int hit = hitTest(h, l, pt, &f2, &s2, true);
    activateNotify(h, l, NM_RDBLCLK, hit, s2 < 0 ? 0 : colSub(h, l, s2), pt);
  }
  return 0;
}

LRESULT onRButtonUp(HWND h, Lv* l, LPARAM lp) {
  // A release whose press went to another window is ignored.
  if (!l->rightArmed) return 0;
  l->rightArmed = false;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT f;
  int sub;
  int i = hitTest(h, l, pt, &f, &sub, true);
  // A nonzero answer to NM_RCLICK means that the parent has dealt with the click, and no context
  // menu is asked for. The menu message carries screen coordinates, hence the conversion.
  if (!activateNotify(h, l, NM_RCLICK, i, sub < 0 ? 0 : colSub(h, l, sub), pt) && IsWindow(h)) {
    POINT sp = pt;
    ClientToScreen(h, &sp);
    SendMessage(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(sp.x, sp.y));
  }
  return 0;
}

LRESULT onMouseWheel(HWND h, Lv* l, WPARAM wp) {
  l->wheel += GET_WHEEL_DELTA_WPARAM(wp);
  // Three rows for each full notch. Two movements of 60 give nothing at first and then three rows,
  // as 120 make a notch. Turning the wheel forward is positive and scrolls up.
  int lines = l->wheel / WHEEL_DELTA * 3;
  l->wheel %= WHEEL_DELTA;
  if (lines) scrollTo(h, l, l->top - lines, l->scrollX);
  return 0;
}

LRESULT onVScroll(HWND h, Lv* l, WPARAM wp) {
  int top = 0;
  // Positions are row indexes here and pixels in onHScroll; scrollTo does the moving in both.
  if (!scrollRequest(
          LOWORD(wp), l->top, 1, pageStep(h, l), maxTop(h, l), [&] { return thumbPos32(h, SB_VERT, wp); }, &top))
    return 0;
  scrollTo(h, l, top, l->scrollX);
  return 0;
}

LRESULT onHScroll(HWND h, Lv* l, WPARAM wp) {
  int x = 0;
  RECT c = clientRect(h);
  if (!scrollRequest(
          LOWORD(wp), l->scrollX, 10, c.right, maxScrollX(h, l), [&] { return thumbPos32(h, SB_HORZ, wp); }, &x))
    return 0;
  scrollTo(h, l, l->top, x);
  return 0;
}

// The parent hears of every key first. After that each key either acts on the current item
// directly or yields a target, to which moveTo goes at the end with the Shift and Ctrl rules.
LRESULT onKeyDown(HWND h, Lv* l, WPARAM wp) {
  NMLVKEYDOWN kd{};
  kd.wVKey = (WORD)wp;
  sendNotify(h, LVN_KEYDOWN, &kd.hdr);
  if (!IsWindow(h)) return 0;
  int n = count(h, l);
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Without a focused item the mark serves as the starting point, and without that the keys start
  // from the list's edge.
  int cur = l->focus >= 0 ? l->focus : (l->mark >= 0 ? l->mark : -1);
  int to = -1;
  int pp = pageStep(h, l);
  switch (wp) {
    case VK_UP:
      to = cur < 0 ? 0 : std::max(0, cur - 1);
      break;
    case VK_DOWN:
      to = cur < 0 ? 0 : std::min(n - 1, cur + 1);
      break;
    case VK_HOME:
      to = 0;
      break;
    case VK_END:
      to = n - 1;
      break;
    case VK_PRIOR:
      // to the top of the page, then a page further
      if (cur < 0) to = 0;
      else to = cur > l->top ? l->top : std::max(0, cur - pp + 1);
      break;
    case VK_NEXT: {
      // The last full row: with top 20 and 10 rows per page, item 25 goes to 29, and a further
      // press from 29 to 38.
      int bottom = std::min(n - 1, l->top + pp - 1);
      if (cur < 0) to = bottom;
      else to = cur < bottom ? bottom : std::min(n - 1, cur + pp - 1);
      break;
    }
    case VK_LEFT:
    case VK_RIGHT:
      // In report view the arrow keys scroll sideways by 10 pixels; in the other views they move
      // through the rows.
      if (report(h)) scrollTo(h, l, l->top, l->scrollX + (wp == VK_LEFT ? -10 : 10));
      else to = cur < 0 ? 0 : (wp == VK_LEFT ? std::max(0, cur - 1) : std::min(n - 1, cur + 1));
      break;
    case VK_SPACE:
      if (cur >= 0 && cur < n) {
        // Space toggles the check box where there is one. With Ctrl it toggles the selection,
        // otherwise it selects the item.
        if ((l->ex & LVS_EX_CHECKBOXES) && !ctrl) toggleCheck(h, l, cur);
        else if (ctrl && !singleSel(h))
          setItemState(h, l, cur, (stateOf(h, l, cur) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        else moveTo(h, l, cur, shift, false);
      }
      return 0;
    case VK_RETURN: {
      sendPlainNotify(h, NM_RETURN);
      if (IsWindow(h) && cur >= 0 && cur < n) activateNotify(h, l, LVN_ITEMACTIVATE, cur, 0, POINT{0, 0});
      return 0;
    }
    case VK_F2:
      if ((st(h) & LVS_EDITLABELS) && cur >= 0) beginEdit(h, l, cur);
      return 0;
    default:
      return 0;
  }
  // In an empty list the targets are 0 or -1, and both fail this test.
  if (to >= 0 && to < n) moveTo(h, l, to, shift, ctrl);
  return 0;
}

LRESULT onChar(HWND h, Lv* l, WPARAM wp) {
  // Control characters do not belong to a search. Owner data is not searched by typing.
  if (wp < 0x20 || ownerData(h)) return 0;
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps around.
  if (now - l->searchTick > 1000) l->search.clear();
  l->searchTick = now;
  l->search += (char)wp;
  int n = count(h, l);
  if (!n) return 0;
  int start = l->focus < 0 ? 0 : l->focus;
  // a fresh search starts after the focused item; a continued one includes it
  if (l->search.size() == 1) start = (start + 1) % n;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    if (platform::GbkCompareNoCase(textOf(h, l, i, 0).c_str(), l->search.c_str(), l->search.size()) == 0) {
      moveTo(h, l, i, false, false);
      break;
    }
  }
  return 0;
}

LRESULT onSetBkColor(HWND h, Lv* l, LPARAM lp) {
  l->bk = (COLORREF)lp;
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onSetTextColor(HWND h, Lv* l, LPARAM lp) {
  l->text = (COLORREF)lp;
  invalidateList(h, l);
  return TRUE;
}

LRESULT onSetTextBkColor(HWND h, Lv* l, LPARAM lp) {
  l->textBk = (COLORREF)lp;
  l->textBkSet = true;
  invalidateList(h, l);
  return TRUE;
}

LRESULT onSetImageList(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  if ((int)wp < 0 || wp >= 3) return 0;
  HIMAGELIST old = l->il[wp];
  // Our own check images are destroyed and null is returned in their place, so the caller never
  // receives a handle that is no longer valid. Other lists go back to the caller.
  if (wp == LVSIL_STATE && l->ownStateList) {
    ImageList_Destroy(old);
    old = nullptr;
    l->ownStateList = false;
  }
  l->il[wp] = (HIMAGELIST)lp;
  l->rowH = 0;
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return (LRESULT)old;
}

LRESULT onSetItemCount(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  int n = std::max(0, (int)wp);
  if (!ownerData(h)) return TRUE;  // only a hint for the storage
  l->odCount = n;
  l->odSel.resize(n, 0);
  // Counted anew, because shrinking the list drops the selection of the items cut off. New items
  // start unselected.
  l->selCount = (int)std::count(l->odSel.begin(), l->odSel.end(), (uint8_t)1);
  if (l->focus >= n) l->focus = -1;
  if (l->mark >= n) l->mark = -1;
  if (!(lp & LVSICF_NOSCROLL)) l->top = std::min(l->top, maxTop(h, l));
  layout(h, l);
  if (!(lp & LVSICF_NOINVALIDATEALL)) invalidateList(h, l);
  return TRUE;
}

LRESULT onDeleteAllItems(HWND h, Lv* l) {
  deleteAll(h, l);
  return TRUE;
}

LRESULT onSetCallbackMask(Lv* l, WPARAM wp) {
  l->callbackMask = (UINT)wp;
  return TRUE;
}

LRESULT onGetItemRect(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  RECT* r = (RECT*)lp;
  int i = (int)wp;
  if (!r || i < 0 || i >= count(h, l)) return FALSE;
  // The caller passes the wanted part in the left field, so it must be read before the rectangle
  // is overwritten.
  int code = r->left;
  Parts pa = partsOf(h, l, i);
  switch (code) {
    case LVIR_BOUNDS:
      *r = rowRect(h, l, i);
      break;
    case LVIR_ICON:
      *r = pa.icon;
      break;
    case LVIR_LABEL:
      *r = pa.label;
      break;
    case LVIR_SELECTBOUNDS:
      *r = (l->ex & LVS_EX_FULLROWSELECT) ? rowRect(h, l, i)
                                          : RECT{pa.icon.left, pa.icon.top, pa.label.right, pa.label.bottom};
      break;
    default:
      return FALSE;
  }
  return TRUE;
}

LRESULT onGetSubItemRect(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  RECT* r = (RECT*)lp;
  int i = (int)wp;
  if (!r || i < 0 || i >= count(h, l)) return FALSE;
  // On the way in, top holds the column and left the wanted part.
  int col = r->top, code = r->left;
  if (col == 0 || !report(h)) {
    Parts pa = partsOf(h, l, i);
    if (code == LVIR_BOUNDS) *r = rowRect(h, l, i);
    else if (code == LVIR_ICON) *r = pa.icon;
    else if (code == LVIR_LABEL) *r = pa.label;
    else return FALSE;
    return TRUE;
  }
  if (col < 0 || col >= (int)l->cols.size()) return FALSE;
  RECT cell = cellRect(h, l, i, col);
  // Without images for sub-items the icon part has no width.
  if (code == LVIR_ICON)
    cell.right = cell.left + ((l->ex & LVS_EX_SUBITEMIMAGES) ? imageSize(l->il[LVSIL_SMALL]).cx : 0);
  *r = cell;
  return TRUE;
}

LRESULT onGetItemPosition(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  POINT* p = (POINT*)lp;
  if (!p || (int)wp < 0 || (int)wp >= count(h, l)) return FALSE;
  RECT r = rowRect(h, l, (int)wp);
  *p = POINT{r.left, r.top};
  return TRUE;
}

LRESULT onHitTest(HWND h, Lv* l, UINT m, LPARAM lp) {
  LVHITTESTINFO* hi = (LVHITTESTINFO*)lp;
  if (!hi) return -1;
  int sub = -1;
  // LVM_SUBITEMHITTEST accepts any cell, while LVM_HITTEST follows the same rule as a mouse press.
  hi->iItem = hitTest(h, l, hi->pt, &hi->flags, &sub, m == LVM_SUBITEMHITTEST);
  if (m == LVM_SUBITEMHITTEST) hi->iSubItem = hi->iItem >= 0 ? sub : 0;
  return hi->iItem;
}

LRESULT onEnsureVisible(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  if ((int)wp < 0 || (int)wp >= count(h, l)) return FALSE;
  ensureVisible(h, l, (int)wp, LOWORD(lp) != 0);
  return TRUE;
}

LRESULT onScroll(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  int dy = (int)lp, rh = rowHeight(h, l);
  // whole rows, to the nearest
  int lines = dy >= 0 ? (dy + rh / 2) / rh : -((-dy + rh / 2) / rh);
  scrollTo(h, l, l->top + lines, l->scrollX + (int)wp);
  return TRUE;
}

LRESULT onRedrawItems(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  int a = std::max(0, (int)wp), b = std::min(count(h, l) - 1, (int)lp);
  if (l->redraw && a <= b) {
    RECT c = clientRect(h);
    RECT r1 = rowRect(h, l, a), r2 = rowRect(h, l, b);
    // Limited to the area below the header, also when the range begins above the first visible
    // row.
    RECT r{0, std::max<int>(r1.top, listTop(h, l)), c.right, std::min<int>(r2.bottom, c.bottom)};
    if (r.bottom > r.top) InvalidateRect(h, &r, TRUE);
  }
  return TRUE;
}

LRESULT onUpdate(HWND h, Lv* l, WPARAM wp) {
  invalidateRow(h, l, (int)wp);
  return TRUE;
}

LRESULT onEditLabel(HWND h, Lv* l, WPARAM wp) {
  if ((int)wp < 0) {
    endEdit(h, l, false);
    return 0;
  }
  return (LRESULT)beginEdit(h, l, (int)wp);
}

LRESULT onGetColumn(Lv* l, WPARAM wp, LPARAM lp) {
  LVCOLUMNA* c = (LVCOLUMNA*)lp;
  int col = (int)wp;
  if (!c || col < 0 || col >= (int)l->cols.size()) return FALSE;
  const Col& k = l->cols[col];
  if (c->mask & LVCF_FMT) c->fmt = k.fmt;
  if (c->mask & LVCF_WIDTH) c->cx = k.cx;
  if (c->mask & LVCF_SUBITEM) c->iSubItem = k.sub;
  if (c->mask & LVCF_IMAGE) c->iImage = k.image;
  if (c->mask & LVCF_ORDER) {
    c->iOrder = 0;
    for (int p = 0; p < (int)l->order.size(); ++p)
      if (l->order[p] == col) c->iOrder = p;
  }
  // The title is not kept in Col; it is fetched from the header, which holds the only copy.
  if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0 && l->header) {
    HDITEMA hi{};
    hi.mask = HDI_TEXT;
    hi.pszText = c->pszText;
    hi.cchTextMax = c->cchTextMax;
    SendMessage(l->header, HDM_GETITEMA, col, (LPARAM)&hi);
  }
  return TRUE;
}

// Serves both inserting and changing a column. It fills the column's own record and a header item
// side by side, sends the latter to the header and reads the result back. Inserting returns the
// new index or -1, changing TRUE or FALSE.
LRESULT onSetColumn(HWND h, Lv* l, UINT m, WPARAM wp, LPARAM lp) {
  const LVCOLUMNA* c = (const LVCOLUMNA*)lp;
  if (!c) return m == LVM_INSERTCOLUMNA ? -1 : FALSE;
  int col = (int)wp;
  int n = (int)l->cols.size();
  if (m == LVM_SETCOLUMNA && (col < 0 || col >= n)) return FALSE;
  if (m == LVM_INSERTCOLUMNA) {
    if (col < 0) return -1;
    col = std::min(col, n);
    Col k;
    // A new column shows the sub-item of the same number unless the caller names another. Existing
    // columns keep theirs.
    k.sub = col;
    l->cols.insert(l->cols.begin() + col, k);
  }
  Col& k = l->cols[col];
  HDITEMA hi{};
  if (c->mask & LVCF_FMT) {
    k.fmt = c->fmt;
    hi.mask |= HDI_FORMAT;
    hi.fmt = (c->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    if (c->fmt & LVCFMT_IMAGE) hi.fmt |= HDF_IMAGE;
    if (c->fmt & LVCFMT_BITMAP_ON_RIGHT) hi.fmt |= HDF_BITMAP_ON_RIGHT;
  }
  if (c->mask & LVCF_WIDTH) {
    k.cx = c->cx == LVSCW_AUTOSIZE || c->cx == LVSCW_AUTOSIZE_USEHEADER ? 0 : std::max(0, c->cx);
    hi.mask |= HDI_WIDTH;
    hi.cxy = k.cx;
  }
  if (c->mask & LVCF_SUBITEM) k.sub = c->iSubItem;
  if (c->mask & LVCF_IMAGE) {
    k.image = c->iImage;
    hi.mask |= HDI_IMAGE;
    hi.iImage = c->iImage;
  }
  if (c->mask & LVCF_TEXT) {
    hi.mask |= HDI_TEXT;
    hi.pszText = c->pszText;
  }
  if ((c->mask & LVCF_ORDER) && m == LVM_SETCOLUMNA) {
    hi.mask |= HDI_ORDER;
    hi.iOrder = c->iOrder;
  }
  if (m == LVM_INSERTCOLUMNA) {
    // The header shows a title only if the format says that there is one, so a default is sent
    // when the caller gives no format.
    if (!(hi.mask & HDI_FORMAT)) hi.mask |= HDI_FORMAT, hi.fmt = HDF_LEFT | HDF_STRING;
    // Sent even if the caller gave no width, because syncFromHeader takes the width from the
    // header right afterwards.
    hi.mask |= HDI_WIDTH;
    hi.cxy = k.cx;
    if (c->mask & LVCF_ORDER) hi.mask |= HDI_ORDER, hi.iOrder = c->iOrder;
    if (l->header) SendMessage(l->header, HDM_INSERTITEMA, col, (LPARAM)&hi);
  } else if (l->header && hi.mask) {
    SendMessage(l->header, HDM_SETITEMA, col, (LPARAM)&hi);
  }
  syncFromHeader(h, l);
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return m == LVM_INSERTCOLUMNA ? col : TRUE;
}

// Drops an item's sub-item; the later ones move down one place (without
// sub-item 0 the item's label takes the text of sub-item 1).
void dropSubItem(Item& item, int sub) {
  if (sub == 0) {
    item.label = item.sub.empty() ? Cell() : item.sub.front();
    if (!item.sub.empty()) item.sub.erase(item.sub.begin());
  } else if (sub > 0 && sub - 1 < (int)item.sub.size()) {
    item.sub.erase(item.sub.begin() + (sub - 1));
  }
}

LRESULT onDeleteColumn(HWND h, Lv* l, WPARAM wp) {
  int col = (int)wp;
  if (col < 0 || col >= (int)l->cols.size()) return FALSE;
  // As in Windows, the sub-items after the deleted column's move down: the
  // column that showed sub-item k shows k - 1, so a list whose placeholder
  // column 0 was deleted has its first column on sub-item 0 again.
  const int sub = l->cols[col].sub;
  // The column leaves our list before the header deletes its item, so the counts agree again when
  // syncFromHeader reads the header.
  l->cols.erase(l->cols.begin() + col);
  for (Col& other : l->cols)
    if (other.sub > sub) --other.sub;
  if (!ownerData(h))
    for (int i = 0; i < l->items.size(); ++i) dropSubItem(*l->items.at(i), sub);
  if (l->header) SendMessage(l->header, HDM_DELETEITEM, col, 0);
  syncFromHeader(h, l);
  layout(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onGetColumnWidth(HWND h, Lv* l, WPARAM wp) {
  if (!report(h)) return l->cols.empty() ? colWidth(h, l, 0) : l->cols[0].cx;
  return (int)wp >= 0 && (int)wp < (int)l->cols.size() ? l->cols[wp].cx : 0;
}

LRESULT onSetColumnOrderArray(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  // The array must name every column, so the count has to match exactly. The header applies the
  // order, and it is then read back from there.
  if ((int)wp != (int)l->cols.size() || !lp || !l->header) return FALSE;
  BOOL ok = (BOOL)SendMessage(l->header, HDM_SETORDERARRAY, wp, lp);
  syncFromHeader(h, l);
  InvalidateRect(h, nullptr, TRUE);
  return ok;
}

LRESULT onGetColumnOrderArray(Lv* l, WPARAM wp, LPARAM lp) {
  if ((int)wp != (int)l->cols.size() || !lp) return FALSE;
  std::copy(l->order.begin(), l->order.end(), (int*)lp);
  return TRUE;
}

// Draws the icon and the label of an item into a new image list, which then belongs to the caller.
// lp, if given, receives the item's upper left corner.
LRESULT onCreateDragImage(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  int i = (int)wp;
  if (i < 0 || i >= count(h, l)) return 0;
  Parts pa = partsOf(h, l, i);
  std::string t = textOf(h, l, i, 0);
  int w = std::max(1, (int)(pa.icon.right - pa.icon.left) + stringWidth(l, t.c_str()) + 2 * kLabelPad);
  int hh = rowHeight(h, l);
  HDC sdc = GetDC(h);
  HDC mdc = CreateCompatibleDC(sdc);
  HBITMAP bmp = CreateCompatibleBitmap(sdc, w, hh);
  HGDIOBJ o = SelectObject(mdc, bmp);
  HGDIOBJ of = SelectObject(mdc, fontOf(l));
  RECT r{0, 0, w, hh};
  // Without a list colour of its own the image still needs a background, so the window colour is
  // used.
  fill(mdc, r, l->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : l->bk);
  int iw = pa.icon.right - pa.icon.left;
  if (l->il[LVSIL_SMALL] && imageOf(h, l, i) >= 0)
    ImageList_Draw(l->il[LVSIL_SMALL], imageOf(h, l, i), mdc, 0, (hh - imageSize(l->il[LVSIL_SMALL]).cy) / 2,
                   ILD_NORMAL);
  SetBkMode(mdc, TRANSPARENT);
  SetTextColor(mdc, l->text);
  RECT tr{iw + kLabelPad, 0, w, hh};
  DrawText(mdc, t.c_str(), (int)t.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Both objects leave the device context before the bitmap is added to the image list and
  // deleted.
  SelectObject(mdc, of);
  SelectObject(mdc, o);
  HIMAGELIST il = ImageList_Create(w, hh, ILC_COLOR32 | ILC_MASK, 1, 1);
  ImageList_Add(il, bmp, nullptr);
  DeleteObject(bmp);
  DeleteDC(mdc);
  ReleaseDC(h, sdc);
  if (lp) *(POINT*)lp = POINT{pa.icon.left, pa.icon.top};
  return (LRESULT)il;
}

LRESULT onGetViewRect(HWND h, Lv* l, LPARAM lp) {
  RECT* r = (RECT*)lp;
  if (!r) return FALSE;
  *r = RECT{-l->scrollX, listTop(h, l) - l->top * rowHeight(h, l), totalWidth(h, l) - l->scrollX,
            listTop(h, l) + (count(h, l) - l->top) * rowHeight(h, l)};
  return TRUE;
}

LRESULT onGetOrigin(HWND h, LPARAM lp) {
  if (lp) *(POINT*)lp = POINT{0, 0};
  return report(h) ? FALSE : TRUE;
}

LRESULT onSetItemState(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  const LVITEMA* in = (const LVITEMA*)lp;
  if (!in) return FALSE;
  int i = (int)wp;
  int n = count(h, l);
  // Index -1 addresses all items. For owner data the selection is changed in one step with one
  // notification; otherwise each item is changed through changeOne.
  if (i == -1) {
    if (ownerData(h) && (in->stateMask & LVIS_SELECTED)) {
      bool on = (in->state & LVIS_SELECTED) != 0;
      // With single selection not all items can be selected.
      if (on && singleSel(h)) return FALSE;
      std::fill(l->odSel.begin(), l->odSel.end(), on ? 1 : 0);
      l->selCount = on ? n : 0;
      odRangeChanged(h, l, on ? LVIS_SELECTED : 0, on ? 0 : LVIS_SELECTED);
      if ((in->stateMask & LVIS_FOCUSED) && !(in->state & LVIS_FOCUSED)) l->focus = -1;
      invalidateList(h, l);
      return TRUE;
    }
    UINT mask = in->stateMask;
    if ((in->state & LVIS_FOCUSED) && (mask & LVIS_FOCUSED)) mask &= ~LVIS_FOCUSED;  // one item at most
    // Bits that only one item may have are dropped from the mask, and the remaining ones are still
    // applied to all.
    if ((in->state & LVIS_SELECTED) && (mask & LVIS_SELECTED) && singleSel(h)) mask &= ~LVIS_SELECTED;
    for (int k = 0; k < count(h, l); ++k) changeOne(h, l, k, in->state, mask);
    return TRUE;
  }
  if (i < 0 || i >= n) return FALSE;
  return setItemState(h, l, i, in->state, in->stateMask);
}

LRESULT onGetItemState(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  if ((int)wp < 0 || (int)wp >= count(h, l)) return 0;
  return stateOf(h, l, (int)wp) & (UINT)lp;
}

LRESULT onGetItemText(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  LVITEMA* it = (LVITEMA*)lp;
  if (!it || (int)wp < 0 || (int)wp >= count(h, l) || !it->pszText || it->cchTextMax <= 0) return 0;
  std::string t = textOf(h, l, (int)wp, it->iSubItem);
  lstrcpyn(it->pszText, t.c_str(), it->cchTextMax);
  // The length actually copied, which is less than that of the full text if the buffer was too
  // small.
  return (LRESULT)strlen(it->pszText);
}

LRESULT onSetItemText(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  LVITEMA* in = (LVITEMA*)lp;
  if (!in) return FALSE;
  LVITEMA it{};
  it.mask = LVIF_TEXT;
  it.iItem = (int)wp;
  it.iSubItem = in->iSubItem;
  it.pszText = in->pszText;
  return setItem(h, l, &it);
}

LRESULT onSetExtendedListviewStyle(HWND h, Lv* l, WPARAM wp, LPARAM lp) {
  DWORD old = l->ex;
  // A zero mask means that all styles are replaced.
  setExStyle(h, l, wp ? (DWORD)wp : 0xFFFFFFFF, (DWORD)lp);
  return old;
}

LRESULT onSetHotItem(Lv* l, WPARAM wp) {
  int old = l->hot;
  l->hot = (int)wp;
  return old;
}

LRESULT onApproximateViewRect(HWND h, Lv* l, WPARAM wp) {
  // A count of -1 asks about the items now in the list.
  int n = (int)wp == -1 ? count(h, l) : (int)wp;
  return MAKELONG(totalWidth(h, l), listTop(h, l) + n * rowHeight(h, l));
}

LRESULT onSetSelectionMark(Lv* l, LPARAM lp) {
  int old = l->mark;
  l->mark = (int)lp;
  return old;
}

LRESULT onGetNumberOfWorkAreas(LPARAM lp) {
  if (lp) *(UINT*)lp = 0;
  return 0;
}

LRESULT onSetView(HWND h, WPARAM wp) {
  // The first four view numbers equal the type bits of the window style, so they can be stored
  // there directly; higher ones are refused.
  if (wp > LV_VIEW_LIST) return -1;
  // The style change comes back as WM_STYLECHANGED, and onStyleChanged measures, lays out and
  // repaints.
  SetWindowLong(h, GWL_STYLE, (st(h) & ~LVS_TYPEMASK) | (LONG)wp);
  return 1;
}

// Creation and destruction are handled before the check for a state, since the first creates it
// and the second must also cope without it. All other messages can rely on l being there.
LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Lv* l = state<Lv>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, l, m, wp, lp);
  }
  if (!l) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_CREATE:
      return onCreate(h, l);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims that the background is erased. paint fills it itself, which avoids flicker.
      return 1;
    case WM_NCPAINT:
      return onNcPaint(h, l, m, wp, lp);
    case WM_PAINT:
      return onPaint(h, m, wp);
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
      return onSize(h, l);
    case WM_WINDOWPOSCHANGED:
      return onWindowPosChanged(h, l, m, wp, lp);
    case WM_STYLECHANGED:
      return onStyleChanged(h, l, wp, lp);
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
    case WM_ENABLE:
      return onEnable(h);
    case WM_NOTIFY:
      return onNotify(h, l, wp, lp);
    case WM_DRAWITEM:
      return onDrawItem(h, l, m, wp, lp);
    case LVX_SYNCHEADER:
      return onSyncHeader(h, l);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, l, m, wp, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, l, wp, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, l, lp);
    case WM_TIMER:
      return onTimer(h, l, m, wp, lp);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(l);
    case WM_MOUSELEAVE:
      return onMouseLeave(h, l);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return onRButtonDown(h, l, m, wp, lp);
    case WM_RBUTTONUP:
      return onRButtonUp(h, l, lp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, l, wp);
    case WM_VSCROLL:
      return onVScroll(h, l, wp);
    case WM_HSCROLL:
      return onHScroll(h, l, wp);
    case WM_KEYDOWN:
      return onKeyDown(h, l, wp);
    case WM_CHAR:
      return onChar(h, l, wp);

    // ---- messages ----
    case LVM_GETBKCOLOR:
      return l->bk;
    case LVM_SETBKCOLOR:
    case CCM_SETBKCOLOR:
      return onSetBkColor(h, l, lp);
    case LVM_GETTEXTCOLOR:
      return l->text;
    case LVM_SETTEXTCOLOR:
      return onSetTextColor(h, l, lp);
    case LVM_GETTEXTBKCOLOR:
      return l->textBk;
    case LVM_SETTEXTBKCOLOR:
      return onSetTextBkColor(h, l, lp);
    case LVM_GETIMAGELIST:
      return (int)wp >= 0 && wp < 3 ? (LRESULT)l->il[wp] : 0;
    case LVM_SETIMAGELIST:
      return onSetImageList(h, l, wp, lp);
    case LVM_GETITEMCOUNT:
      return count(h, l);
    case LVM_SETITEMCOUNT:
      return onSetItemCount(h, l, wp, lp);
    case LVM_GETITEMA:
      return getItem(h, l, (LVITEMA*)lp);
    case LVM_SETITEMA:
      return setItem(h, l, (const LVITEMA*)lp);
    case LVM_INSERTITEMA:
      return insertItem(h, l, (const LVITEMA*)lp);
    case LVM_DELETEITEM:
      return deleteItem(h, l, (int)wp);
    case LVM_DELETEALLITEMS:
      return onDeleteAllItems(h, l);
    case LVM_GETCALLBACKMASK:
      return l->callbackMask;
    case LVM_SETCALLBACKMASK:
      return onSetCallbackMask(l, wp);
    case LVM_GETNEXTITEM:
      return nextItem(h, l, (int)wp, LOWORD(lp));
    case LVM_FINDITEMA:
      return findItem(h, l, (int)wp, (const LVFINDINFOA*)lp);
    case LVM_GETITEMRECT:
      return onGetItemRect(h, l, wp, lp);
    case LVM_GETSUBITEMRECT:
      return onGetSubItemRect(h, l, wp, lp);
    case LVM_GETITEMPOSITION:
      return onGetItemPosition(h, l, wp, lp);
    case LVM_SETITEMPOSITION:
    case LVM_SETITEMPOSITION32:
      return report(h) ? FALSE : TRUE;
    case LVM_GETSTRINGWIDTHA:
      return stringWidth(l, (LPCSTR)lp);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
      return onHitTest(h, l, m, lp);
    case LVM_ENSUREVISIBLE:
      return onEnsureVisible(h, l, wp, lp);
    case LVM_SCROLL:
      return onScroll(h, l, wp, lp);
    case LVM_REDRAWITEMS:
      return onRedrawItems(h, l, wp, lp);
    case LVM_UPDATE:
      return onUpdate(h, l, wp);
    case LVM_ARRANGE:
      return TRUE;
    case LVM_EDITLABELA:
      return onEditLabel(h, l, wp);
    case LVM_GETEDITCONTROL:
      return (LRESULT)l->edit;
    case LVM_GETCOLUMNA:
      return onGetColumn(l, wp, lp);
    case LVM_SETCOLUMNA:
    case LVM_INSERTCOLUMNA:
      return onSetColumn(h, l, m, wp, lp);
    case LVM_DELETECOLUMN:
      return onDeleteColumn(h, l, wp);
    case LVM_GETCOLUMNWIDTH:
      return onGetColumnWidth(h, l, wp);
    case LVM_SETCOLUMNWIDTH:
      // Cast to short so that the two negative autosize values keep their sign.
      return setColumnWidth(h, l, (int)wp, (short)LOWORD(lp));
    case LVM_GETHEADER:
      return (LRESULT)l->header;
    case LVM_SETCOLUMNORDERARRAY:
      return onSetColumnOrderArray(h, l, wp, lp);
    case LVM_GETCOLUMNORDERARRAY:
      return onGetColumnOrderArray(l, wp, lp);
    case LVM_CREATEDRAGIMAGE:
      return onCreateDragImage(h, l, wp, lp);
    case LVM_GETVIEWRECT:
      return onGetViewRect(h, l, lp);
    case LVM_GETORIGIN:
      return onGetOrigin(h, lp);
    case LVM_GETTOPINDEX:
      return l->top;
    case LVM_GETCOUNTPERPAGE:
      return perPage(h, l);
    case LVM_SETITEMSTATE:
      return onSetItemState(h, l, wp, lp);
    case LVM_GETITEMSTATE:
      return onGetItemState(h, l, wp, lp);
    case LVM_GETITEMTEXTA:
      return onGetItemText(h, l, wp, lp);
    case LVM_SETITEMTEXTA:
      return onSetItemText(h, l, wp, lp);
    case LVM_SORTITEMS:
      return sortItems(h, l, (PFNLVCOMPARE)lp, (LPARAM)wp, false);
    case LVM_SORTITEMSEX:
      return sortItems(h, l, (PFNLVCOMPARE)lp, (LPARAM)wp, true);
    case LVM_GETSELECTEDCOUNT:
      return l->selCount;
    case LVM_GETITEMSPACING:
      return MAKELONG(report(h) ? 0 : colWidth(h, l, 0), rowHeight(h, l));
    case LVM_GETISEARCHSTRINGA:
      return answerSearchString(l->search, lp);
    case LVM_SETICONSPACING:
      return MAKELONG(64, 64);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return onSetExtendedListviewStyle(h, l, wp, lp);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return l->ex;
    case LVM_SETHOTITEM:
      return onSetHotItem(l, wp);
    case LVM_GETHOTITEM:
      return l->hot;
    case LVM_SETHOTCURSOR:
    case LVM_GETHOTCURSOR:
      return 0;
    case LVM_APPROXIMATEVIEWRECT:
      return onApproximateViewRect(h, l, wp);
    case LVM_GETSELECTIONMARK:
      return l->mark;
    case LVM_SETSELECTIONMARK:
      return onSetSelectionMark(l, lp);
    case LVM_SETHOVERTIME:
    case LVM_GETHOVERTIME:
      return -1;
    case LVM_SETWORKAREAS:
    case LVM_GETWORKAREAS:
      return 0;
    case LVM_GETNUMBEROFWORKAREAS:
      return onGetNumberOfWorkAreas(lp);
    case LVM_SETTOOLTIPS:
    case LVM_GETTOOLTIPS:
      return 0;
    case LVM_SETVIEW:
      return onSetView(h, wp);
    case LVM_GETVIEW:
      return st(h) & LVS_TYPEMASK;
    case CCM_SETUNICODEFORMAT:
    case CCM_GETUNICODEFORMAT:
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// Registers the window class; it must run before the first list view window is created.
void registerListView() { registerControlClass(WC_LISTVIEWA, proc, 0, IDC_ARROW); }
}  // namespace ctl
