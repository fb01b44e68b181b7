// "SysTreeView32": a hierarchy of items with buttons, lines, check boxes,
// label editing, custom draw and the notifications of the common tree view.
#include "images.h"
#include "notify.h"
#include "scrolling.h"

#include <unordered_set>

namespace ctl {
namespace {

// Stands for a background or text colour that was not set. bkColor() and fgColor() look up the
// system colour each time they are asked, so an unset colour follows the system colours.
const COLORREF kDefault = (COLORREF)-1;
// Started when the label of the already selected item is clicked again. A new left press or a
// double click kills it; if it runs out, the label edit opens.
const UINT_PTR kEditTimer = 0x54AE;
// The room kept for a check box when there is no state image list. The box that paint() draws in
// it is 13 pixels wide and starts one pixel in.
const int kCheckWidth = 16;
const int kEditId = 1;

// A node of the tree, whose address doubles as its HTREEITEM. Siblings form a doubly linked list
// between the parent's first and last. The parent of a top-level item is Tree::root, not null, so
// loops over ancestors test p->parent to stop short of the root.
struct Item {
  Item* parent = nullptr;
  Item* first = nullptr;
  Item* last = nullptr;
  Item* next = nullptr;
  Item* prev = nullptr;
  std::string text;
  bool textCb = false;
  int image = 0, selImage = 0;
  // TVIS_ bits. The state image index sits in bits 12 to 15, where 0 means no state icon; for
  // check boxes 1 is unchecked and 2 is checked.
  UINT state = 0;
  int children = -2;  // -2: from the items themselves; I_CHILDRENCALLBACK; 0; 1
  LPARAM param = 0;
  int integral = 1;
  int depth = 0;   // 0 for the top-level items
  int textW = -1;  // the measured width of a text of its own, -1 until measured
};

// The state of one control, made in WM_NCCREATE and released in WM_NCDESTROY. Pointers to items
// kept here must be cleared in destroyItem(), or they outlive the item.
struct Tree {
  // Holds the top-level items so that linking and unlinking need no special case. It is not in
  // live, so valid() never returns it, and code that accepts TVI_ROOT has to map it to this node
  // itself.
  Item root;
  // The items that exist right now. Handles from outside are looked up here before use, and so are
  // items after a notification, because the parent may delete items while it handles one.
  std::unordered_set<Item*> live;
  UINT count = 0;
  Item* sel = nullptr;
  Item* drop = nullptr;
  Item* hot = nullptr;
  Item* insertMark = nullptr;
  // An index into rows, not a pixel offset; updateScroll() pulls it back when rows disappear or
  // the window grows.
  int top = 0;   // first row shown
  int xoff = 0;  // horizontal scroll in pixels
  // The width of one level in pixels, which is also the width of the button cell.
  int indent = 19;
  int height = 0;  // set by TVM_SETITEMHEIGHT, 0 for the default
  COLORREF bk = kDefault, fg = kDefault, line = CLR_DEFAULT;
  HIMAGELIST il = nullptr, stateIl = nullptr;
  // font belongs to whoever sent WM_SETFONT and is not deleted here. bold is derived from it by
  // makeBold() and owned by the control.
  HFONT font = nullptr, bold = nullptr;
  HWND tips = nullptr;
  bool focus = false;
  // label editing
  HWND edit = nullptr;
  Item* editing = nullptr;
  // The window procedure the edit had before it was subclassed. editProc() forwards to it, and
  // endEdit() puts it back before the edit is destroyed.
  WNDPROC editProc = nullptr;
  // Set while endEdit() runs. The parent's TVN_ENDLABELEDIT handler may move the focus or ask for
  // the edit to end, and either would otherwise start a second endEdit() inside the first.
  bool ending = false;
  // the mouse
  Item* downItem = nullptr;
  // The hit test result at the press. The release acts on this and not on where the mouse has gone
  // since.
  UINT downFlags = 0;
  POINT downPt{};
  // wasSelected records whether the pressed item was the selection before the click. Only such an
  // item opens its label edit on a click.
  bool lDown = false, rDown = false, wasSelected = false, tracking = false;
  // the rows in display order
  std::vector<Item*> rows;
  // Set when rows no longer matches the items or their expansion; rows() then rebuilds the list at
  // its next call.
  bool dirty = true;
  bool layoutDue = true;  // scroll bars and the first row wait for the next look
  // The right end of the widest row, measured with no horizontal scroll. It is the range of the
  // horizontal scroll bar.
  int contentWidth = 0;
  // incremental search
  std::string search;
  DWORD searchTime = 0;
  // The first byte of a double-byte character whose second byte has not arrived yet, or -1.
  int pendingLead = -1;
};

Tree* tv(HWND h) { return state<Tree>(h); }
// Compares the address only and never reads through it, so a handle of a deleted item, null or
// TVI_ROOT can be passed and gives nullptr.
Item* valid(Tree* t, LPARAM p) {
  Item* it = (Item*)p;
  return t->live.count(it) ? it : nullptr;
}
HTREEITEM hti(Item* it) { return (HTREEITEM)it; }

// Copies the state as it is at the moment of the call, so a notification sent after a change needs
// a freshly filled structure. For a null item the handle stays null, which tells the parent that
// there is no old or new item.
void fillItem(TVITEMA& v, Item* it) {
  v.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  if (!it) return;
  v.hItem = hti(it);
  v.state = it->state;
  v.stateMask = 0xFFFF;
  v.lParam = it->param;
}

// ---- callbacks to the parent ----
std::string dispText(HWND h, Item* it) {
  if (!it->textCb) return it->text;
  char buf[MAX_PATH + 1] = {0};
  NMTVDISPINFOA nm{};
  nm.item.mask = TVIF_TEXT;
  nm.item.hItem = hti(it);
  nm.item.state = it->state;
  nm.item.lParam = it->param;
  nm.item.pszText = buf;
  // One less than the buffer holds, so a text of MAX_PATH characters still ends in the null that
  // the buffer was filled with.
  nm.item.cchTextMax = MAX_PATH;
  sendNotify(h, TVN_GETDISPINFO, &nm.hdr);
  // The parent may fill the buffer or point pszText at a string of its own; copying at once covers
  // both.
  std::string s = nm.item.pszText ? nm.item.pszText : "";
  // With TVIF_DI_SETITEM the parent hands the text over for good: the item keeps it and stops
  // asking.
  if (nm.item.mask & TVIF_DI_SETITEM) {
    Tree* t = tv(h);
    // The handler may have deleted the item or even the control, so both are looked up again
    // before the item is written to.
    if (t && valid(t, (LPARAM)it)) {
      it->text = s;
      it->textCb = false;
      it->textW = -1;
    }
  }
  return s;
}

// The normal and the selected image are separate values, and each can be a callback of its own.
// With TVIF_DI_SETITEM the answer replaces I_IMAGECALLBACK and later calls return from the first
// test.
int dispImage(HWND h, Item* it, bool selected) {
  int v = selected ? it->selImage : it->image;
  if (v != I_IMAGECALLBACK) return v;
  NMTVDISPINFOA nm{};
  nm.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
  nm.item.hItem = hti(it);
  nm.item.state = it->state;
  nm.item.lParam = it->param;
  sendNotify(h, TVN_GETDISPINFO, &nm.hdr);
  int r = selected ? nm.item.iSelectedImage : nm.item.iImage;
  if (nm.item.mask & TVIF_DI_SETITEM) (selected ? it->selImage : it->image) = r;
  return r;
}

// Decides on the button and on whether the item can be expanded. A count given by the parent wins
// over the real items, so an item with children set to 1 gets a button while it is still empty,
// and the parent can insert the children during TVN_ITEMEXPANDING.
bool hasChildren(HWND h, Item* it) {
  if (it->children == -2) return it->first != nullptr;
  if (it->children != I_CHILDRENCALLBACK) return it->children > 0;
  NMTVDISPINFOA nm{};
  nm.item.mask = TVIF_CHILDREN;
  nm.item.hItem = hti(it);
  nm.item.state = it->state;
  nm.item.lParam = it->param;
  sendNotify(h, TVN_GETDISPINFO, &nm.hdr);
  if (nm.item.mask & TVIF_DI_SETITEM) it->children = nm.item.cChildren;
  return nm.item.cChildren > 0;
}

// ---- layout ----
int itemHeight(HWND h, Tree* t) {
  // A height that was set wins over the font and the image lists.
  if (t->height > 0) return t->height;
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, t->font ? t->font : platform::ui::DefaultFont());
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Font, icons and check boxes each set a minimum, and the result is rounded up to even unless
  // TVS_NONEVENHEIGHT is set. A 13 pixel font gives 16, an icon 16 pixels high raises it to 17,
  // and rounding makes it 18.
  int ht = tm.tmHeight + 3;
  ht = std::max(ht, (int)imageSize(t->il).cy + 1);
  ht = std::max(ht, (int)imageSize(t->stateIl).cy + 1);
  if (style(h) & TVS_CHECKBOXES) ht = std::max(ht, 16);
  if (!(style(h) & TVS_NONEVENHEIGHT) && (ht & 1)) ++ht;
  return ht;
}

// True when all ancestors are expanded, so that the item has a row. The row may still be scrolled
// out of the window.
bool shown(Item* it) {
  for (Item* p = it->parent; p && p->parent; p = p->parent)
    if (!(p->state & TVIS_EXPANDED)) return false;
  return true;
}

// Adds each item before its children, which is the order on the screen. Children of a collapsed
// item are skipped with all that is below them.
void collectRows(Item* first, std::vector<Item*>& out) {
  for (Item* c = first; c; c = c->next) {
    out.push_back(c);
    if ((c->state & TVIS_EXPANDED) && c->first) collectRows(c->first, out);
  }
}

// Rebuilds the list only after a change. Callers get a reference to the cached vector itself, so a
// rebuild during a notification changes the contents they are looking at.
const std::vector<Item*>& rows(Tree* t) {
  if (t->dirty) {
    t->rows.clear();
    collectRows(t->root.first, t->rows);
    t->dirty = false;
  }
  return t->rows;
}

// Searches row by row, so the cost grows with the number of rows. An item below a collapsed
// ancestor gives -1, which callers have to test.
int rowOf(Tree* t, Item* it) {
  auto& r = rows(t);
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i] == it) return (int)i;
  return -1;
}

bool hasRootCell(HWND h) { return (style(h) & TVS_LINESATROOT) != 0; }

// The left edge of the item's state icon (or icon, or label).
int levelX(HWND h, Tree* t, Item* it) {
  // TVS_LINESATROOT moves everything one level to the right to make room for buttons at the top
  // level. With it, an item of depth 2 at an indent of 19 and no scroll starts at (2 + 1) * 19 =
  // 57.
  int lv = it->depth + (hasRootCell(h) ? 1 : 0);
  return lv * t->indent - t->xoff;
}

bool hasStateIcon(HWND h, Tree* t, Item* it) {
  // Index 0 means no icon even when there is a state image list, so image 0 of that list is not
  // drawn as a state.
  UINT idx = (it->state & TVIS_STATEIMAGEMASK) >> 12;
  return idx > 0 && (t->stateIl || (style(h) & TVS_CHECKBOXES));
}
int stateWidth(Tree* t) { return t->stateIl ? imageSize(t->stateIl).cx : kCheckWidth; }
int iconWidth(Tree* t) { return t->il ? imageSize(t->il).cx + 3 : 0; }

// The horizontal layout of one row, shared by painting, hit testing, the label edit and the item
// rectangle so that they agree. The values are client coordinates with the horizontal scroll
// already taken off, and they rise from cell to right.
struct Parts {
  int cell;   // start of the button cell (when there is one)
  int state;  // start of the state icon
  int icon;   // start of the icon
  int label;  // start of the label
  int right;  // end of the label
  bool hasCell;
};

HFONT itemFont(Tree* t, Item* it) {
  if ((it->state & TVIS_BOLD) && t->bold) return t->bold;
  return t->font ? t->font : platform::ui::DefaultFont();
}

// Keeps the width of an item's own text, while a callback text is measured anew each time because
// the parent may change it unseen. Whatever changes the text, the font or the bold state must
// reset textW to -1.
int textWidth(HWND h, Tree* t, Item* it, HDC given = nullptr) {
  if (!it->textCb && it->textW >= 0) return it->textW;
  std::string s = dispText(h, it);
  // A caller that measures many items passes its own device context to save fetching one per item.
  // Only a context fetched here is released here.
  HDC dc = given ? given : GetDC(h);
  HGDIOBJ old = SelectObject(dc, itemFont(t, it));
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, old);
  if (!given) ReleaseDC(h, dc);
  // Tested again because dispText() may just have turned a callback text into one of the item's
  // own, which can be kept.
  if (!it->textCb) it->textW = sz.cx;
  return sz.cx;
}

// Lays the row out from left to right. With an indent of 19, no TVS_LINESATROOT, no images and a
// text 40 wide, an item of depth 1 has its cell at 0, its state, icon and label at 19, and its
// right end at 19 + 40 + 4 = 63.
Parts parts(HWND h, Tree* t, Item* it, HDC dc = nullptr) {
  Parts p;
  int x = levelX(h, t, it);
  // A top-level item without TVS_LINESATROOT has no cell; its cell position would lie left of the
  // content and must not be used.
  p.hasCell = it->depth > 0 || hasRootCell(h);
  p.cell = x - t->indent;
  p.state = x;
  if (hasStateIcon(h, t, it)) x += stateWidth(t);
  p.icon = x;
  x += iconWidth(t);
  p.label = x;
  // Two pixels of padding on either side of the text; paint() insets the text rectangle by the
  // same amount.
  p.right = x + textWidth(h, t, it, dc) + 4;
  return p;
}

void updateScroll(HWND h, Tree* t);

// Changes of the items only mark the layout; it is brought up to date before
// anything looks at rows, pixels or scroll bars, so filling a tree stays cheap.
void relayout(HWND h, Tree* t) {
  t->dirty = true;
  t->layoutDue = true;
  InvalidateRect(h, nullptr, TRUE);
}
void ensureLayout(HWND h, Tree* t) {
  if (!t->layoutDue) return;
  t->layoutDue = false;
  updateScroll(h, t);
}
// Needed when the font changes, since the kept widths were measured with the old one.
void forgetWidths(Tree* t) {
  for (Item* it : t->live) it->textW = -1;
}

// Counts whole rows only, and at least one, so that paging and clamping still work in a window
// lower than a row.
int pageRows(HWND h, Tree* t) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, (int)(rc.bottom / itemHeight(h, t)));
}

// Clamps both scroll positions to the present items and window size, then shows, hides and sets
// the bars to match. Whoever changes top or xoff relies on it for the upper limits.
void updateScroll(HWND h, Tree* t) {
  // Cleared first, because showing a scroll bar resizes the client area and sends messages back to
  // this control, whose ensureLayout() must find nothing left to do.
  t->layoutDue = false;
  if (style(h) & TVS_NOSCROLL) {
    t->top = std::min<int>(t->top, std::max<int>(0, (int)rows(t).size() - 1));
    return;
  }
  auto& r = rows(t);
  int n = (int)r.size();
  // the widest row decides the horizontal range
  int width = 0;
  if (!(style(h) & TVS_NOHSCROLL) && n) {
    HDC dc = GetDC(h);
    int xo = t->xoff;
    // parts() subtracts the scroll offset, so it is set to 0 while measuring and restored
    // afterwards. Otherwise the range would shrink as the user scrolls right.
    t->xoff = 0;
    for (Item* it : r) width = std::max(width, parts(h, t, it, dc).right);
    t->xoff = xo;
    ReleaseDC(h, dc);
  }
  t->contentWidth = width;
  // A bar that appears takes room from the client area and may make the other one necessary, or
  // change the page. The second pass measures again; if the first changed no bar, it is skipped.
  for (int pass = 0; pass < 2; ++pass) {
    RECT rc;
    GetClientRect(h, &rc);
    int page = std::max(1, (int)(rc.bottom / itemHeight(h, t)));
    // With 50 rows and a page of 10, the bar is needed and top can be at most 40, which puts the
    // last row at the bottom of the page.
    bool needV = n > page;
    if (!needV) t->top = 0;
    else t->top = std::max(0, std::min(t->top, n - page));
    bool hasV = (style(h) & WS_VSCROLL) != 0;
    if (needV != hasV) ShowScrollBar(h, SB_VERT, needV);
    if (needV) {
      // The range ends at n - 1 because the system subtracts the page itself: 0 to 49 with a page
      // of 10 lets the thumb go to 40, the same limit as for top.
      SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, 0, n - 1, (UINT)page, t->top, 0};
      SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    bool needH = !(style(h) & TVS_NOHSCROLL) && width > rc.right;
    // Content 300 wide in a client area of 200 can be moved by at most 100. When it fits, the
    // offset returns to 0.
    if (!needH) t->xoff = 0;
    else t->xoff = std::max(0, std::min(t->xoff, (int)(width - rc.right)));
    bool hasH = (style(h) & WS_HSCROLL) != 0;
    if (needH != hasH) ShowScrollBar(h, SB_HORZ, needH);
    if (needH) {
      SCROLLINFO si{sizeof(si), SIF_ALL, 0, width - 1, (UINT)rc.right, t->xoff, 0};
      SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
    if (needV == hasV && needH == hasH) break;
  }
}

// Takes a row beyond the end as well, since updateScroll() clamps it, and compares afterwards so
// that a scroll that went nowhere causes no repaint.
void scrollTo(HWND h, Tree* t, int top) {
  int old = t->top;
  t->top = top;
  updateScroll(h, t);
  if (t->top != old) InvalidateRect(h, nullptr, TRUE);
}

// Scrolls no further than needed: a row above the window becomes the first, a row below it the
// last whole one. With a page of 10 and top at 0, row 12 sets top to 12 - 10 + 1 = 3.
void ensureRowVisible(HWND h, Tree* t, Item* it) {
  int row = rowOf(t, it);
  if (row < 0) return;
  int page = pageRows(h, t);
  if (row < t->top) scrollTo(h, t, row);
  else if (row >= t->top + page) scrollTo(h, t, row - page + 1);
}

// ---- hit testing ----
Item* hitTest(HWND h, Tree* t, POINT pt, UINT* flagsOut) {
  RECT rc;
  GetClientRect(h, &rc);
  UINT flags = 0;
  if (pt.y < 0) flags |= TVHT_ABOVE;
  if (pt.y >= rc.bottom) flags |= TVHT_BELOW;
  if (pt.x < 0) flags |= TVHT_TOLEFT;
  if (pt.x >= rc.right) flags |= TVHT_TORIGHT;
  Item* it = nullptr;
  // Outside the client area the direction flags may combine, as in above and to the left, and no
  // item is reported.
  if (!flags) {
    auto& r = rows(t);
    int row = t->top + pt.y / itemHeight(h, t);
    if (row >= (int)r.size()) {
      flags = TVHT_NOWHERE;
    } else {
      it = r[row];
      Parts p = parts(h, t, it);
      if (pt.x < p.state) {
        // The whole cell reacts as the button over the full row height, not just the small box
        // drawn in it. hasChildren() stands last because it may have to ask the parent.
        bool button = p.hasCell && pt.x >= p.cell && (style(h) & TVS_HASBUTTONS) && hasChildren(h, it);
        flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
      } else if (pt.x < p.icon) {
        flags = TVHT_ONITEMSTATEICON;
      } else if (pt.x < p.label) {
        flags = TVHT_ONITEMICON;
      } else if (pt.x < p.right) {
        flags = TVHT_ONITEMLABEL;
      } else {
        flags = TVHT_ONITEMRIGHT;
      }
    }
  }
  if (flagsOut) *flagsOut = flags;
  return it;
}

// ---- selection, expansion ----
bool expand(HWND h, Tree* t, Item* it, UINT code, bool user);

// Expands the collapsed ancestors from the outermost inwards, then scrolls. They are expanded as
// by a program, so the parent is told only of those never expanded before.
void ensureVisible(HWND h, Tree* t, Item* it) {
  std::vector<Item*> chain;
  for (Item* p = it->parent; p && p->parent; p = p->parent) chain.push_back(p);
  for (auto i = chain.rbegin(); i != chain.rend(); ++i)
    if (!((*i)->state & TVIS_EXPANDED)) expand(h, t, *i, TVE_EXPAND, false);
  // The parent may have deleted the item while it was told of an expansion.
  if (valid(t, (LPARAM)it)) ensureRowVisible(h, t, it);
}

// The way in for selections by mouse, keyboard and message. A null item clears the selection. It
// returns false when the parent refuses the change or the new item did not survive the question,
// and true when the item was selected already.
bool selectItem(HWND h, Tree* t, Item* it, UINT action) {
  if (it == t->sel) {
    if (it) ensureVisible(h, t, it);
    return true;
  }
  NMTREEVIEWA nm{};
  nm.action = action;
  fillItem(nm.itemOld, t->sel);
  fillItem(nm.itemNew, it);
  // Any nonzero answer to TVN_SELCHANGING refuses the change, and nothing has been altered up to
  // here.
  if (sendNotify(h, TVN_SELCHANGING, &nm.hdr)) return false;
  if (it && !valid(t, (LPARAM)it)) return false;
  // The old selection may have been deleted during the notification as well; it must not be
  // touched then.
  if (t->sel && !valid(t, (LPARAM)t->sel)) t->sel = nullptr;
  Item* old = t->sel;
  if (old) old->state &= ~TVIS_SELECTED;
  t->sel = it;
  if (it) {
    it->state |= TVIS_SELECTED;
    ensureVisible(h, t, it);
  }
  InvalidateRect(h, nullptr, TRUE);
  // Filled again rather than reused, so that the states sent with TVN_SELCHANGED are those after
  // the change.
  NMTREEVIEWA done{};
  done.action = action;
  fillItem(done.itemOld, old);
  fillItem(done.itemNew, it);
  sendNotify(h, TVN_SELCHANGED, &done.hdr);
  return true;
}

// Climbs from the item to the root, so the cost is its depth and not the size of the subtree. An
// item counts as part of its own subtree.
bool inSubtree(Item* it, Item* top) {
  for (Item* p = it; p; p = p->parent)
    if (p == top) return true;
  return false;
}

void endEdit(HWND h, Tree* t, bool cancel);

// Takes the item out of its sibling list but leaves its parent pointer. Only the links change
// here; live and count are the caller's business.
void unlink(Item* it) {
  Item* p = it->parent;
  if (it->prev) it->prev->next = it->next;
  else p->first = it->next;
  if (it->next) it->next->prev = it->prev;
  else p->last = it->prev;
  it->next = it->prev = nullptr;
}

// Deletes the children first, then the item, telling the parent of each.
void destroyItem(HWND h, Tree* t, Item* it) {
  while (it->first) destroyItem(h, t, it->first);
  NMTREEVIEWA nm{};
  fillItem(nm.itemOld, it);
  // Only the handle and the parameter are announced as valid in TVN_DELETEITEM.
  nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
  // Sent while the item is still linked and in live, so the parent can use the handle in its
  // handler, for instance to free what the parameter refers to.
  sendNotify(h, TVN_DELETEITEM, &nm.hdr);
  // Every field of Tree that may point at the item is cleared before it is freed, except editing:
  // deleteItem() and deleteAll() end the label edit beforehand. A new field of this kind belongs
  // here too.
  if (t->sel == it) t->sel = nullptr;
  if (t->drop == it) t->drop = nullptr;
  if (t->hot == it) t->hot = nullptr;
  if (t->downItem == it) t->downItem = nullptr;
  if (t->insertMark == it) t->insertMark = nullptr;
  unlink(it);
  t->live.erase(it);
  --t->count;
  delete it;
}

// Ends an edit inside the subtree first, then moves the selection out of it, and only then
// destroys. It does not update the layout; callers do that through relayout().
void deleteItem(HWND h, Tree* t, Item* it) {
  if (t->editing && inSubtree(t->editing, it)) endEdit(h, t, true);
  if (t->sel && inSubtree(t->sel, it)) {
    // the selection moves to a neighbour first, as the user would see it
    Item* next = it->next ? it->next : it->prev ? it->prev : (it->parent != &t->root ? it->parent : nullptr);
    // The parent may refuse the move. The item is going away all the same, so the selection is
    // then dropped without another notification.
    if (!selectItem(h, t, next, TVC_UNKNOWN) && t->sel && inSubtree(t->sel, it)) {
      t->sel->state &= ~TVIS_SELECTED;
      t->sel = nullptr;
    }
  }
  // Handlers of the selection change may already have deleted the item.
  if (valid(t, (LPARAM)it)) destroyItem(h, t, it);
}

// Drops the selection before destroying, so the parent gets TVN_DELETEITEM for the items but no
// changes of selection from one to the next.
void deleteAll(HWND h, Tree* t) {
  if (t->editing) endEdit(h, t, true);
  t->sel = nullptr;
  while (t->root.first) destroyItem(h, t, t->root.first);
  t->top = 0;
  t->xoff = 0;
}

// A selection hidden by a collapse moves up to the collapsed item. If the parent refuses the move,
// the collapse goes on regardless.
void collapseSelection(HWND h, Tree* t, Item* it) {
  if (t->sel && t->sel != it && inSubtree(t->sel, it)) selectItem(h, t, it, TVC_UNKNOWN);
}

// Expands, collapses or toggles an item. user is true for mouse and keyboard, and then the parent
// is told each time. It returns false when there is nothing to do, the item has no children or the
// parent refuses.
bool expand(HWND h, Tree* t, Item* it, UINT code, bool user) {
  // TVE_TOGGLE has the bits of both TVE_COLLAPSE and TVE_EXPAND, so it serves as the mask for the
  // operation; flags such as TVE_COLLAPSERESET lie above it.
  UINT op = code & TVE_TOGGLE;
  bool expanded = (it->state & TVIS_EXPANDED) != 0;
  if (op == TVE_TOGGLE) op = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  if (!op) return FALSE;
  if (op == TVE_EXPAND && expanded) return TRUE;
  // A reset goes on even for a collapsed item, because its children still have to be removed.
  if (op == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET)) return FALSE;
  if (!hasChildren(h, it) && !(code & TVE_COLLAPSERESET)) return FALSE;
  // a programmatic expansion tells the parent only until the item was expanded once
  bool tell = user || !(it->state & TVIS_EXPANDEDONCE);
  if (tell) {
    NMTREEVIEWA nm{};
    nm.action = op;
    fillItem(nm.itemNew, it);
    // The parent may refuse, delete the item, or insert its children just now, which is how a tree
    // is filled on demand.
    if (sendNotify(h, TVN_ITEMEXPANDING, &nm.hdr)) return FALSE;
    if (!valid(t, (LPARAM)it)) return FALSE;
  }
  if (op == TVE_EXPAND) {
    it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    collapseSelection(h, t, it);
    it->state &= ~TVIS_EXPANDED;
    if (code & TVE_COLLAPSERESET) {
      // Forgetting that the item was expanded once makes the next expansion by a program tell the
      // parent again, so it can supply the children that are removed here.
      it->state &= ~TVIS_EXPANDEDONCE;
      while (it->first) deleteItem(h, t, it->first);
    }
  }
  relayout(h, t);
  if (tell) {
    NMTREEVIEWA nm{};
    nm.action = op;
    fillItem(nm.itemNew, it);
    sendNotify(h, TVN_ITEMEXPANDED, &nm.hdr);
  }
  return TRUE;
}

// Expands an item before walking its children, so that children the parent inserts during the
// notification are expanded as well.
void expandAll(HWND h, Tree* t, Item* it) {
  if (hasChildren(h, it)) expand(h, t, it, TVE_EXPAND, true);
  for (Item* c = it->first; c; c = c->next) expandAll(h, t, c);
}

// Moves to the next state and starts over after the last. Check boxes have two: 1 % 2 + 1 = 2 and
// 2 % 2 + 1 = 1. A state list of four images has three, because image 0 stands for none: 1, 2, 3
// and back to 1.
void toggleState(HWND h, Tree* t, Item* it) {
  UINT idx = (it->state & TVIS_STATEIMAGEMASK) >> 12;
  if (!idx) return;
  int n = 2;
  if (t->stateIl) {
    n = std::max(1, ImageList_GetImageCount(t->stateIl) - 1);
  }
  idx = idx % n + 1;
  it->state = (it->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(idx);
  InvalidateRect(h, nullptr, FALSE);
}

// ---- label editing ----
LRESULT CALLBACK editProc(HWND e, UINT m, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  Tree* t = h ? tv(h) : nullptr;
  if (!t || t->edit != e) return DefWindowProc(e, m, wp, lp);
  WNDPROC orig = t->editProc;
  switch (m) {
    case WM_GETDLGCODE:
      // Without this a dialog would take Enter and Escape for its buttons before the edit sees
      // them.
      return CallWindowProc(orig, e, m, wp, lp) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      // Enter keeps the text and Escape drops it. Both destroy the edit, so the message must not
      // be forwarded afterwards.
      if (wp == VK_RETURN || wp == VK_ESCAPE) {
        endEdit(h, t, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == '\r' || wp == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit's own handling comes first, since endEdit() destroys the window. Losing the focus
      // keeps the text, as Enter does.
      LRESULT r = CallWindowProc(orig, e, m, wp, lp);
      if (!t->ending) endEdit(h, t, false);
      return r;
    }
  }
  return CallWindowProc(orig, e, m, wp, lp);
}

// Opens the edit over the label of an item and returns it, or nullptr when the parent refuses. An
// edit still open is finished first, even when the item passed is null.
HWND editLabel(HWND h, Tree* t, Item* it) {
  if (t->edit) endEdit(h, t, false);
  // Tested after endEdit(), whose notification may have led the parent to delete this item.
  if (!it || !valid(t, (LPARAM)it)) return nullptr;
  std::string cur = dispText(h, it);
  NMTVDISPINFOA nm{};
  nm.item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT;
  nm.item.hItem = hti(it);
  nm.item.state = it->state;
  nm.item.lParam = it->param;
  nm.item.pszText = &cur[0];
  nm.item.cchTextMax = (int)cur.size() + 1;
  // A nonzero answer refuses the edit. Otherwise the item is checked once more and scrolled into
  // view before its position is computed.
  if (sendNotify(h, TVN_BEGINLABELEDIT, &nm.hdr)) return nullptr;
  if (!valid(t, (LPARAM)it)) return nullptr;
  ensureVisible(h, t, it);
  int row = rowOf(t, it);
  if (row < 0) return nullptr;
  Parts p = parts(h, t, it);
  int ih = itemHeight(h, t);
  RECT rc;
  GetClientRect(h, &rc);
  int y = (row - t->top) * ih;
  // Leaves 20 pixels to type in, at least 60 in all, but stays within the window unless that
  // leaves less than 30. A label from 150 to 210 in a window 200 wide wants 80 and gets 50.
  int w = std::max(p.right - p.label + 20, 60);
  w = std::min<int>(w, std::max<int>(rc.right - p.label, 30));
  HWND e = CreateWindowEx(0, WC_EDIT, cur.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, p.label - 1, y - 1,
                          w, ih + 2, h, (HMENU)(INT_PTR)kEditId, nullptr, nullptr);
  if (!e) return nullptr;
  SendMessage(e, WM_SETFONT, (WPARAM)itemFont(t, it), FALSE);
  // Set before the subclassing below, because editProc() treats a window other than t->edit as not
  // its own.
  t->edit = e;
  t->editing = it;
  t->editProc = (WNDPROC)SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)editProc);
  SendMessage(e, EM_SETSEL, 0, -1);
  ShowWindow(e, SW_SHOW);
  SetFocus(e);
  return e;
}

// Finishes the label edit: reads the text, asks the parent, stores the result and destroys the
// edit. With cancel the parent is still told, but the text is dropped.
void endEdit(HWND h, Tree* t, bool cancel) {
  if (!t->edit || t->ending) return;
  t->ending = true;
  HWND e = t->edit;
  Item* it = t->editing;
  // One character more than the text for the terminating null; the resize then cuts the string to
  // what was really read.
  std::string s(GetWindowTextLength(e) + 1, '\0');
  s.resize(GetWindowText(e, &s[0], (int)s.size()));
  if (it && valid(t, (LPARAM)it)) {
    NMTVDISPINFOA nm{};
    nm.item.mask = TVIF_TEXT;
    nm.item.hItem = hti(it);
    nm.item.state = it->state;
    nm.item.lParam = it->param;
    // A null text is how the parent learns that the edit was cancelled.
    nm.item.pszText = cancel ? nullptr : &s[0];
    nm.item.cchTextMax = (int)s.size() + 1;
    LRESULT r = sendNotify(h, TVN_ENDLABELEDIT, &nm.hdr);
    // The text is taken only if the parent answers with nonzero. The item is looked up again
    // because the handler may have deleted it.
    if (!cancel && r && valid(t, (LPARAM)it)) {
      // The parent owns a callback text, so it is asked to store the new one itself.
      if (it->textCb) {
        NMTVDISPINFOA set{};
        set.item = nm.item;
        sendNotify(h, TVN_SETDISPINFO, &set.hdr);
      } else {
        // Copied up to the first null, so a shorter text that the parent wrote into the buffer
        // ends where it should.
        it->text = s.c_str();
        it->textW = -1;
      }
    }
  }
  // Cleared before the focus moves and the window goes, so messages caused by either find no edit
  // open.
  t->edit = nullptr;
  t->editing = nullptr;
  // Takes the focus back only from the edit. If the user has gone to another window, it stays
  // there.
  if (GetFocus() == e) SetFocus(h);
  SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)t->editProc);
  DestroyWindow(e);
  t->ending = false;
  relayout(h, t);
}

// ---- insertion, items ----
Item* insertItem(HWND h, Tree* t, const TVINSERTSTRUCTA* is) {
  if (!is) return nullptr;
  Item* parent = &t->root;
  // A null parent means the top level. Any other handle must belong to an existing item, or
  // nothing is inserted.
  if (is->hParent && is->hParent != TVI_ROOT) {
    parent = valid(t, (LPARAM)is->hParent);
    if (!parent) return nullptr;
  }
  const TVITEMA& in = is->item;
  Item* it = new Item;
  it->parent = parent;
  it->depth = parent == &t->root ? 0 : parent->depth + 1;
  if (in.mask & TVIF_TEXT) {
    if (in.pszText == LPSTR_TEXTCALLBACK) it->textCb = true;
    else if (in.pszText) it->text = in.pszText;
  }
  if (in.mask & TVIF_IMAGE) it->image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) it->selImage = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) it->param = in.lParam;
  // Takes only the bits named in stateMask, and never the selection, which is moved by
  // selectItem() alone.
  if (in.mask & TVIF_STATE) it->state = in.state & in.stateMask & ~TVIS_SELECTED;
  if (in.mask & TVIF_CHILDREN) it->children = in.cChildren;
  if ((in.mask & TVIF_INTEGRAL) && is->itemex.iIntegral > 0) it->integral = is->itemex.iIntegral;
  // New items start unchecked unless the caller gave a state index of its own.
  if ((style(h) & TVS_CHECKBOXES) && !(it->state & TVIS_STATEIMAGEMASK)) it->state |= INDEXTOSTATEIMAGEMASK(1);
  // where among the siblings
  Item* after = nullptr;  // nullptr: first
  HTREEITEM where = is->hInsertAfter;
  if (where == TVI_FIRST) {
    after = nullptr;
  } else if (where == TVI_SORT) {
    std::string mine = it->textCb ? std::string() : it->text;
    after = nullptr;
    for (Item* c = parent->first; c; c = c->next) {
      std::string theirs = c->textCb ? dispText(h, c) : c->text;
      // Stops at the first sibling that sorts after the new item, so equal texts keep the order of
      // insertion. This finds the right place only if the siblings are sorted already.
      if (lstrcmpi(theirs.c_str(), mine.c_str()) > 0) break;
      after = c;
    }
  } else {
    // A handle that is unknown or belongs to another parent is treated as TVI_LAST.
    Item* a = (where && where != TVI_LAST) ? valid(t, (LPARAM)where) : nullptr;
    after = (a && a->parent == parent) ? a : parent->last;
  }
  it->prev = after;
  it->next = after ? after->next : parent->first;
  if (it->prev) it->prev->next = it;
  else parent->first = it;
  if (it->next) it->next->prev = it;
  else parent->last = it;
  t->live.insert(it);
  ++t->count;
  // An item that has a row asks for new scroll bars and a repaint. One below a collapsed ancestor
  // only marks the row list, which keeps filling hidden branches cheap.
  if (shown(it)) relayout(h, t);
  else t->dirty = true;
  return it;
}

// Fills in the fields named in the mask. Text, images and the child count may come from the parent
// by way of notifications. The state is returned whole, whatever stateMask says.
BOOL getItem(HWND h, Tree* t, TVITEMA* v, bool ex) {
  if (!v) return FALSE;
  Item* it = valid(t, (LPARAM)v->hItem);
  if (!it) return FALSE;
  if (v->mask & TVIF_TEXT) {
    if (v->pszText && v->cchTextMax > 0) {
      copyText(dispText(h, it), v->pszText, v->cchTextMax);
    }
  }
  if (v->mask & TVIF_IMAGE) v->iImage = dispImage(h, it, false);
  if (v->mask & TVIF_SELECTEDIMAGE) v->iSelectedImage = dispImage(h, it, true);
  if (v->mask & TVIF_PARAM) v->lParam = it->param;
  if (v->mask & TVIF_STATE) v->state = it->state;
  if (v->mask & TVIF_CHILDREN) {
    if (it->children == -2) v->cChildren = it->first ? 1 : 0;
    else if (it->children == I_CHILDRENCALLBACK) v->cChildren = hasChildren(h, it) ? 1 : 0;
    else v->cChildren = it->children;
  }
  // ex says that the structure is the longer TVITEMEXA; only then may the field behind TVITEMA be
  // touched.
  if (ex && (v->mask & TVIF_INTEGRAL)) ((TVITEMEXA*)v)->iIntegral = it->integral;
  return TRUE;
}

// Changes just the fields named in the mask and sends no notification. The layout is marked as due
// even if only the parameter changed.
BOOL setItem(HWND h, Tree* t, const TVITEMA* v, bool ex) {
  if (!v) return FALSE;
  Item* it = valid(t, (LPARAM)v->hItem);
  if (!it) return FALSE;
  if (v->mask & TVIF_TEXT) {
    if (v->pszText == LPSTR_TEXTCALLBACK) {
      it->textCb = true;
      it->text.clear();
    } else {
      it->textCb = false;
      it->text = v->pszText ? v->pszText : "";
    }
    it->textW = -1;
  }
  if (v->mask & TVIF_IMAGE) it->image = v->iImage;
  if (v->mask & TVIF_SELECTEDIMAGE) it->selImage = v->iSelectedImage;
  if (v->mask & TVIF_PARAM) it->param = v->lParam;
  if (v->mask & TVIF_STATE) {
    // the caret is moved by TVM_SELECTITEM only
    UINT mask = v->stateMask & ~TVIS_SELECTED;
    // The exclusive or finds the bits that differ. Only a real change of the bold bit picks
    // another font and makes the kept width wrong.
    if ((it->state ^ v->state) & mask & TVIS_BOLD) it->textW = -1;
    it->state = (it->state & ~mask) | (v->state & mask);
  }
  if (v->mask & TVIF_CHILDREN) it->children = v->cChildren;
  if (ex && (v->mask & TVIF_INTEGRAL) && ((const TVITEMEXA*)v)->iIntegral > 0)
    it->integral = ((const TVITEMEXA*)v)->iIntegral;
  relayout(h, t);
  return TRUE;
}

// Steps through the rows on display, across levels, and gives nullptr past either end.
Item* nextVisible(Tree* t, Item* it, int delta) {
  auto& r = rows(t);
  int row = rowOf(t, it);
  if (row < 0) return nullptr;
  row += delta;
  if (row < 0 || row >= (int)r.size()) return nullptr;
  return r[row];
}

Item* getNext(HWND h, Tree* t, UINT code, LPARAM lp) {
  Item* it = valid(t, lp);
  switch (code) {
    case TVGN_ROOT:
      return t->root.first;
    case TVGN_CARET:
      return t->sel;
    case TVGN_DROPHILITE:
      return t->drop;
    // The row at the top of the window, which is nullptr in an empty tree.
    case TVGN_FIRSTVISIBLE: {
      auto& r = rows(t);
      return t->top < (int)r.size() ? r[t->top] : nullptr;
    }
    // The last row of the whole tree, even if it lies below the window.
    case TVGN_LASTVISIBLE: {
      auto& r = rows(t);
      return r.empty() ? nullptr : r.back();
    }
    case TVGN_CHILD:
      if (!lp || (HTREEITEM)lp == TVI_ROOT) return t->root.first;
      return it ? it->first : nullptr;
  }
  // The codes above need no valid item, while those below start from one.
  if (!it) return nullptr;
  switch (code) {
    case TVGN_NEXT:
      return it->next;
    case TVGN_PREVIOUS:
      return it->prev;
    case TVGN_PARENT:
      // The root node is internal, so a top-level item reports no parent.
      return it->parent == &t->root ? nullptr : it->parent;
    case TVGN_NEXTVISIBLE:
      return shown(it) ? nextVisible(t, it, 1) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      return shown(it) ? nextVisible(t, it, -1) : nullptr;
  }
  (void)h;
  return nullptr;
}

// Sorts pointers to the children and then relinks the list in the new order. The sorts are stable,
// so children that compare equal keep their places. The caller updates the layout.
void sortChildren(HWND h, Tree* t, Item* parent, bool recurse, PFNTVCOMPARE cmp, LPARAM sortParam) {
  std::vector<Item*> kids;
  for (Item* c = parent->first; c; c = c->next) kids.push_back(c);
  if (cmp) {
    // The callback compares the items' parameters, not the items, and a negative result puts the
    // first one in front.
    std::stable_sort(kids.begin(), kids.end(),
                     [&](Item* a, Item* b) { return cmp(a->param, b->param, sortParam) < 0; });
  } else {
    std::vector<std::pair<std::string, Item*>> keyed;
    // Texts are fetched once per child before sorting, so the parent is not asked again for each
    // comparison.
    for (Item* c : kids) keyed.push_back({dispText(h, c), c});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return lstrcmpi(a.first.c_str(), b.first.c_str()) < 0; });
    for (size_t i = 0; i < kids.size(); ++i) kids[i] = keyed[i].second;
  }
  Item* prev = nullptr;
  parent->first = kids.empty() ? nullptr : kids.front();
  for (Item* c : kids) {
    c->prev = prev;
    if (prev) prev->next = c;
    prev = c;
  }
  // The last child still carries the next pointer of the old order and would lead back into the
  // list if it were not cleared.
  if (prev) prev->next = nullptr;
  parent->last = prev;
  if (recurse)
    for (Item* c : kids) sortChildren(h, t, c, true, cmp, sortParam);
}

// Must run after each change of t->font, as the bold font is a copy of it with another weight.
void makeBold(Tree* t) {
  if (t->bold) DeleteObject(t->bold);
  LOGFONTA lf{};
  GetObject(t->font ? t->font : platform::ui::DefaultFont(), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  t->bold = CreateFontIndirect(&lf);
}

// ---- painting ----
COLORREF bkColor(Tree* t) { return t->bk == kDefault ? GetSysColor(COLOR_WINDOW) : t->bk; }
COLORREF fgColor(Tree* t) { return t->fg == kDefault ? GetSysColor(COLOR_WINDOWTEXT) : t->fg; }
COLORREF lineColor(Tree* t) { return t->line == CLR_DEFAULT ? GetSysColor(COLOR_GRAYTEXT) : t->line; }

// Dots fall on even coordinates, whatever the start, so pieces drawn row by row join without a
// break: from 17 the first dot is at 18. The end is not included.
void dotV(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0 + ((y0 & 1) ? 1 : 0); y < y1; y += 2) SetPixel(dc, x, y, c);
}
void dotH(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0 + ((x0 & 1) ? 1 : 0); x < x1; x += 2) SetPixel(dc, x, y, c);
}

void drawLinesAndButton(HWND h, Tree* t, HDC dc, Item* it, const Parts& p, int y, int ih) {
  LONG st = style(h);
  COLORREF lc = lineColor(t);
  int mid = y + ih / 2;
  bool lines = (st & TVS_HASLINES) != 0;
  if (lines && p.hasCell) {
    int cx = p.cell + t->indent / 2;
    // own cell: up to the previous sibling (or the parent), down to the next
    bool fromAbove = it->prev || it->depth > 0;
    // An item's vertical line runs the full row height if a sibling follows and stops at the
    // middle if not. In a row from 20 with height 18, the line of the last child ends at the
    // middle, 29. A first top-level item starts at its middle.
    dotV(dc, cx, fromAbove ? y : mid, it->next ? y + ih : mid + 1, lc);
    dotH(dc, cx, p.state, mid, lc);
    // the ancestors' continuing lines
    int x = p.cell;
    // Goes one indent to the left per ancestor. An ancestor's line passes through this row only if
    // it has a later sibling further down to reach.
    for (Item* a = it->parent; a && a->parent; a = a->parent) {
      x -= t->indent;
      if (a->next && (a->depth > 0 || hasRootCell(h))) dotV(dc, x + t->indent / 2, y, y + ih, lc);
    }
  }
  if ((st & TVS_HASBUTTONS) && p.hasCell && hasChildren(h, it)) {
    int cx = p.cell + t->indent / 2;
    // A box of 9 by 9 pixels around the middle of the cell. It is filled with the background so
    // the lines drawn before do not show through the sign.
    RECT b{cx - 4, mid - 4, cx + 5, mid + 5};
    HBRUSH wb = CreateSolidBrush(bkColor(t));
    FillRect(dc, &b, wb);
    DeleteObject(wb);
    HBRUSH fb = CreateSolidBrush(lc);
    FrameRect(dc, &b, fb);
    DeleteObject(fb);
    HPEN pen = CreatePen(PS_SOLID, 1, fgColor(t));
    HGDIOBJ op = SelectObject(dc, pen);
    MoveToEx(dc, cx - 2, mid, nullptr);
    LineTo(dc, cx + 3, mid);
    // The horizontal stroke alone is a minus; a collapsed item gets the vertical one too, which
    // makes a plus.
    if (!(it->state & TVIS_EXPANDED)) {
      MoveToEx(dc, cx, mid - 2, nullptr);
      LineTo(dc, cx, mid + 3);
    }
    SelectObject(dc, op);
    DeleteObject(pen);
  }
}

// Draws the rows from top until the window is full, and offers the whole control and then each row
// to the parent for custom draw. The answer to CDDS_PREPAINT decides whether it is asked about the
// rows at all.
void paint(HWND h, HDC dc) {
  Tree* t = tv(h);
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  HBRUSH bg = CreateSolidBrush(bkColor(t));
  NMTVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  LRESULT pre = sendNotify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  if (pre & CDRF_SKIPDEFAULT) {
    DeleteObject(bg);
    return;
  }
  // The only place the background is filled, because WM_ERASEBKGND is answered without drawing.
  FillRect(dc, &rc, bg);
  auto& r = rows(t);
  int ih = itemHeight(h, t);
  SetBkMode(dc, TRANSPARENT);
  bool showSel = t->focus || (st & TVS_SHOWSELALWAYS);
  // Full-row selection is ignored in a tree with lines, since the bar would cover them.
  bool fullRow = (st & TVS_FULLROWSELECT) && !(st & TVS_HASLINES);
  for (int row = t->top; row < (int)r.size(); ++row) {
    int y = (row - t->top) * ih;
    if (y >= rc.bottom) break;
    Item* it = r[row];
    HFONT f = itemFont(t, it);
    HGDIOBJ oldFont = SelectObject(dc, f);
    // a drop target takes the highlight from the selection
    bool sel = it == t->drop || (it == t->sel && showSel && !t->drop);
    COLORREF text = fgColor(t), back = bkColor(t);
    if (sel) {
      // Without the focus the selection is drawn in the muted button colours, and only under
      // TVS_SHOWSELALWAYS. A drop target keeps the strong ones.
      bool active = t->focus || it == t->drop;
      text = GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
      back = GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    } else if (it == t->hot && (st & TVS_TRACKSELECT)) {
      text = GetSysColor(COLOR_HOTLIGHT);
    }
    UINT cdState = 0;
    if (it->state & TVIS_SELECTED) cdState |= CDIS_SELECTED;
    if (it == t->sel && t->focus) cdState |= CDIS_FOCUS;
    if (it == t->hot) cdState |= CDIS_HOT;
    LRESULT itemRes = CDRF_DODEFAULT;
    NMTVCUSTOMDRAW icd{};
    if (pre & CDRF_NOTIFYITEMDRAW) {
      icd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      icd.nmcd.hdc = dc;
      icd.nmcd.rc = RECT{0, y, rc.right, y + ih};
      icd.nmcd.dwItemSpec = (DWORD_PTR)it;
      icd.nmcd.uItemState = cdState;
      icd.nmcd.lItemlParam = it->param;
      icd.clrText = text;
      icd.clrTextBk = back;
      icd.iLevel = it->depth;
      itemRes = sendNotify(h, NM_CUSTOMDRAW, &icd.nmcd.hdr);
      // The parent may have deleted the item in its handler, and the row list may be stale with
      // it, so the drawing stops.
      if (!valid(t, (LPARAM)it)) break;
      // The parent may have changed the colours in the structure; they are used from here on.
      text = icd.clrText;
      back = icd.clrTextBk;
      if (itemRes & CDRF_NEWFONT) f = (HFONT)GetCurrentObject(dc, OBJ_FONT);
    }
    if (!(itemRes & CDRF_SKIPDEFAULT)) {
      Parts p = parts(h, t, it, dc);
      drawLinesAndButton(h, t, dc, it, p, y, ih);
      if (hasStateIcon(h, t, it)) {
        UINT idx = (it->state & TVIS_STATEIMAGEMASK) >> 12;
        if (t->stateIl) {
          int cy = imageSize(t->stateIl).cy;
          drawImage(t->stateIl, (int)idx, dc, p.state, y + (ih - cy) / 2, ILD_TRANSPARENT);
        } else {
          // Without a state image list the system draws the box, centred in the row: with a height
          // of 18 it starts (18 - 13) / 2 = 2 pixels down. Index 2 and above shows as checked.
          RECT b{p.state + 1, y + (ih - 13) / 2, p.state + 14, y + (ih - 13) / 2 + 13};
          DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (idx >= 2 ? DFCS_CHECKED : 0));
        }
      }
      if (t->il) {
        int cy = imageSize(t->il).cy;
        bool selImg = (it->state & TVIS_SELECTED) != 0;
        // the icon is blended only as a drop target or when cut
        bool blend = it == t->drop || (it->state & TVIS_CUT);
        drawImage(t->il, dispImage(h, it, selImg), dc, p.icon, y + (ih - cy) / 2,
                  blend ? ILD_SELECTED : ILD_TRANSPARENT);
      }
      RECT lr{p.label, y, p.right, y + ih};
      if (fullRow && sel) lr = RECT{0, y, rc.right, y + ih};
      // The window background is there already, so the label is filled only for a highlight or a
      // colour chosen by the parent.
      if (sel || back != bkColor(t)) {
        HBRUSH b = CreateSolidBrush(back);
        FillRect(dc, &lr, b);
        DeleteObject(b);
      }
      SetTextColor(dc, text);
      std::string s = dispText(h, it);
      RECT tr{p.label + 2, y, p.right - 2, y + ih};
      DrawText(dc, s.c_str(), (int)s.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
      if (it == t->hot && (st & TVS_TRACKSELECT)) {
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HGDIOBJ op = SelectObject(dc, pen);
        MoveToEx(dc, tr.left, y + ih - 2, nullptr);
        LineTo(dc, tr.right, y + ih - 2);
        SelectObject(dc, op);
        DeleteObject(pen);
      }
      if (it == t->sel && t->focus && !t->edit) {
        RECT fr = fullRow ? RECT{0, y, rc.right, y + ih} : RECT{p.label, y, p.right, y + ih};
        DrawFocusRect(dc, &fr);
      }
      // The mark is a line along the bottom of the row, so it shows a place after this item.
      if (it == t->insertMark) {
        HPEN pen = CreatePen(PS_SOLID, 2, fgColor(t));
        HGDIOBJ op = SelectObject(dc, pen);
        MoveToEx(dc, p.label, y + ih - 1, nullptr);
        LineTo(dc, rc.right, y + ih - 1);
        SelectObject(dc, op);
        DeleteObject(pen);
      }
    }
    if (itemRes & CDRF_NOTIFYPOSTPAINT) {
      icd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      sendNotify(h, NM_CUSTOMDRAW, &icd.nmcd.hdr);
    }
    SelectObject(dc, oldFont);
    // Asking for texts, images or a post-paint may have deleted the item as well; the next rows
    // can then no longer be relied on.
    if (!valid(t, (LPARAM)it)) break;
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    sendNotify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  }
  DeleteObject(bg);
}

// ---- input ----
void keyDown(HWND h, Tree* t, UINT vk) {
  // moving about ends an incremental search
  if ((vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_BACK) t->search.clear();
  NMTVKEYDOWN k{};
  k.wVKey = (WORD)vk;
  // The parent hears of the key before the control acts on it, and may change the items or destroy
  // the window, hence the test that follows.
  sendNotify(h, TVN_KEYDOWN, &k.hdr);
  if (!IsWindow(h) || !tv(h)) return;
  auto& r = rows(t);
  if (r.empty()) return;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int page = pageRows(h, t);
  // With Ctrl the keys scroll the view and leave the selection alone. scrollTo() clamps a position
  // past the end.
  if (ctrl && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END)) {
    int top = t->top;
    switch (vk) {
      case VK_UP:
        --top;
        break;
      case VK_DOWN:
        ++top;
        break;
      case VK_PRIOR:
        top -= page;
        break;
      case VK_NEXT:
        top += page;
        break;
      case VK_HOME:
        top = 0;
        break;
      case VK_END:
        top = (int)r.size();
        break;
    }
    scrollTo(h, t, std::max(0, top));
    return;
  }
  Item* cur = t->sel;
  // Is -1 without a selection, and also when the selection has no row. Up and Down then go to the
  // first row.
  int row = cur ? rowOf(t, cur) : -1;
  Item* target = nullptr;
  switch (vk) {
    case VK_UP:
      target = row < 0 ? r[0] : r[std::max(0, row - 1)];
      break;
    case VK_DOWN:
      target = row < 0 ? r[0] : r[std::min<int>((int)r.size() - 1, row + 1)];
      break;
    case VK_HOME:
      target = r.front();
      break;
    case VK_END:
      target = r.back();
      break;
    case VK_PRIOR:
      // Moves by one row less than a page, so one row stays in view as a guide: from row 20 with a
      // page of 10 to row 11.
      target = r[std::max(0, row - (page - 1))];
      break;
    case VK_NEXT:
      target = r[std::min<int>((int)r.size() - 1, std::max(0, row) + (page - 1))];
      break;
    case VK_LEFT:
      // Left collapses an expanded item first, and goes to the parent when there is nothing to
      // collapse.
      if (!cur) target = r[0];
      else if ((cur->state & TVIS_EXPANDED) && hasChildren(h, cur)) expand(h, t, cur, TVE_COLLAPSE, true);
      else if (cur->parent != &t->root) target = cur->parent;
      break;
    case VK_BACK:
      if (cur && cur->parent != &t->root) target = cur->parent;
      break;
    case VK_RIGHT:
      if (!cur) target = r[0];
      else if (hasChildren(h, cur)) {
        // Right expands first and goes to the first child on the next press.
        if (!(cur->state & TVIS_EXPANDED)) expand(h, t, cur, TVE_EXPAND, true);
        else if (cur->first) target = cur->first;
      }
      break;
    case VK_ADD:
      if (cur) expand(h, t, cur, TVE_EXPAND, true);
      break;
    case VK_SUBTRACT:
      if (cur) expand(h, t, cur, TVE_COLLAPSE, true);
      break;
    case VK_MULTIPLY:
      if (cur) expandAll(h, t, cur);
      break;
    case VK_SPACE:
      if (cur && (style(h) & TVS_CHECKBOXES)) toggleState(h, t, cur);
      break;
    case VK_RETURN: {
      sendPlainNotify(h, NM_RETURN);
      break;
    }
    case VK_F2:
      if (cur && (style(h) & TVS_EDITLABELS)) editLabel(h, t, cur);
      break;
  }
  if (target && valid(t, (LPARAM)target)) selectItem(h, t, target, TVC_BYKEYBOARD);
}

void charIn(HWND h, Tree* t, UINT ch) {
  // Control characters do not search, and neither does a space when it toggles check boxes.
  if (ch < ' ' || (ch == ' ' && (style(h) & TVS_CHECKBOXES))) return;
  std::string piece;
  // Checked before the range of first bytes, since the second byte of a character may fall into
  // that range too.
  if (t->pendingLead >= 0) {
    piece = std::string(1, (char)t->pendingLead) + (char)ch;
    t->pendingLead = -1;
  } else if (ch >= 0x81 && ch <= 0xFE) {
    t->pendingLead = (int)ch;
    return;
  } else {
    piece = std::string(1, (char)ch);
  }
  DWORD now = GetTickCount();
  // A pause of more than a second begins a new search. The unsigned difference stays right when
  // the tick count wraps around.
  bool fresh = t->search.empty() || now - t->searchTime > 1000;
  t->searchTime = now;
  t->search = fresh ? piece : t->search + piece;
  auto& r = rows(t);
  if (r.empty()) return;
  int start = t->sel ? rowOf(t, t->sel) : -1;
  if (start < 0) start = 0;
  else if (fresh) start += 1;
  int n = (int)r.size();
  for (int i = 0; i < n; ++i) {
    // Wraps past the last row to the first. With five rows and the last one selected, start is 5
    // and the first row looked at is 5 % 5 = 0.
    Item* it = r[(start + i) % n];
    std::string s = dispText(h, it);
    if (s.size() >= t->search.size() && _strnicmp(s.c_str(), t->search.c_str(), t->search.size()) == 0) {
      selectItem(h, t, it, TVC_BYKEYBOARD);
      return;
    }
  }
}

void setHot(HWND h, Tree* t, Item* it) {
  if (it == t->hot) return;
  t->hot = it;
  if (style(h) & TVS_TRACKSELECT) InvalidateRect(h, nullptr, FALSE);
}

// The thumb of a scroll request: where it is dragged to, or where it was let go.
int thumbOf(HWND h, int bar, UINT code) {
  // Read from the scroll bar because the message itself carries only 16 bits of the position, too
  // few for long lists.
  SCROLLINFO si{sizeof(si), SIF_TRACKPOS | SIF_POS};
  GetScrollInfo(h, bar, &si);
  return code == SB_THUMBTRACK ? si.nTrackPos : si.nPos;
}

void scrollMsg(HWND h, Tree* t, UINT code, bool vert) {
  if (vert) {
    int top = 0;
    if (!scrollRequest(
            code, t->top, 1, pageRows(h, t), (int)rows(t).size(), [&] { return thumbOf(h, SB_VERT, code); }, &top))
      return;
    // The edit is a child window at a fixed place and would not move along with its row.
    if (t->edit) endEdit(h, t, false);
    scrollTo(h, t, std::max(0, top));
  } else {
    RECT rc;
    GetClientRect(h, &rc);
    int x = 0;
    if (!scrollRequest(
            code, t->xoff, 8, rc.right, t->contentWidth, [&] { return thumbOf(h, SB_HORZ, code); }, &x))
      return;
    if (t->edit) endEdit(h, t, false);
    // Only the lower end is limited here; updateScroll() applies the upper one.
    t->xoff = std::max(0, x);
    updateScroll(h, t);
    InvalidateRect(h, nullptr, TRUE);
  }
}

// Gives items without a state index the unchecked box, in collapsed branches too, and leaves
// existing states as they are.
void fixCheckBoxes(HWND h, Tree* t, Item* first) {
  for (Item* c = first; c; c = c->next) {
    if (!(c->state & TVIS_STATEIMAGEMASK)) c->state |= INDEXTOSTATEIMAGEMASK(1);
    fixCheckBoxes(h, t, c->first);
  }
}

// ---- message handlers, in the order the procedure dispatches them ----

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Attached before anything else, as proc() passes messages without a state to the default
  // procedure.
  setState(h, new Tree);
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onNcDestroy(HWND h, Tree* t, UINT m, WPARAM wp, LPARAM lp) {
  if (t) {
    if (t->bold) DeleteObject(t->bold);
    // Frees items without telling the parent. After an ordinary WM_DESTROY there are none left,
    // because deleteAll() ran there.
    for (Item* it : t->live) delete it;
  }
  return releaseState(h, t, m, wp, lp);
}

LRESULT onCreate(HWND h, Tree* t) {
  makeBold(t);
  updateScroll(h, t);
  return 0;
}

LRESULT onDestroy(HWND h, Tree* t) {
  KillTimer(h, kEditTimer);
  if (t->edit) endEdit(h, t, true);
  // Done in WM_DESTROY, while the window and its state still exist, so the parent gets a
  // TVN_DELETEITEM for each item.
  deleteAll(h, t);
  return 0;
}

LRESULT onSize(HWND h, Tree* t) {
  updateScroll(h, t);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onStyleChanged(HWND h, Tree* t) {
  // Items inserted before the style was set have no state index, and so no box, until this gives
  // them one.
  if (style(h) & TVS_CHECKBOXES) fixCheckBoxes(h, t, t->root.first);
  relayout(h, t);
  return 0;
}

LRESULT onSetFont(HWND h, Tree* t, WPARAM wp) {
  t->font = (HFONT)wp;
  // Reads t->font, so it has to follow the assignment.
  makeBold(t);
  forgetWidths(t);
  relayout(h, t);
  return 0;
}

LRESULT onSetRedraw(HWND h, Tree* t, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT r = DefWindowProc(h, m, wp, lp);
  // The repaints asked for while drawing was off are lost, so all is laid out and drawn again when
  // it comes back on.
  if (wp) relayout(h, t);
  return r;
}

LRESULT onSetFocus(HWND h, Tree* t) {
  t->focus = true;
  InvalidateRect(h, nullptr, FALSE);
  sendPlainNotify(h, NM_SETFOCUS);
  return 0;
}

LRESULT onKillFocus(HWND h, Tree* t) {
  t->focus = false;
  InvalidateRect(h, nullptr, FALSE);
  sendPlainNotify(h, NM_KILLFOCUS);
  return 0;
}

LRESULT onKeyDown(HWND h, Tree* t, WPARAM wp) {
  keyDown(h, t, (UINT)wp);
  return 0;
}

LRESULT onChar(HWND h, Tree* t, WPARAM wp) {
  charIn(h, t, (UINT)(BYTE)wp);
  return 0;
}

LRESULT onLButtonDown(HWND h, Tree* t, LPARAM lp) {
  // A click elsewhere in the tree keeps the edited text, as leaving the edit does.
  if (t->edit) endEdit(h, t, false);
  KillTimer(h, kEditTimer);
  if (GetFocus() != h) SetFocus(h);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags;
  Item* it = hitTest(h, t, pt, &flags);
  // A button acts on the press and ends here: no capture, no selection and no NM_CLICK follow.
  if (it && (flags & TVHT_ONITEMBUTTON)) {
    expand(h, t, it, TVE_TOGGLE, true);
    return 0;
  }
  t->lDown = true;
  t->downItem = it;
  t->downFlags = flags;
  t->downPt = pt;
  // Noted now because the selection moves on release, when the question could no longer be
  // answered.
  t->wasSelected = it && it == t->sel;
  // Brings the release here even if the mouse has left the window by then.
  SetCapture(h);
  return 0;
}

// Remembers the item for a drag but does not select it.
LRESULT onRButtonDown(HWND h, Tree* t, LPARAM lp) {
  if (t->edit) endEdit(h, t, false);
  if (GetFocus() != h) SetFocus(h);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags;
  t->downItem = hitTest(h, t, pt, &flags);
  t->downFlags = flags;
  t->downPt = pt;
  t->rDown = true;
  SetCapture(h);
  return 0;
}

LRESULT onMouseMove(HWND h, Tree* t, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // A drag starts only from the icon, label or state icon of an item, and only after the mouse has
  // gone further than the system's threshold in one direction.
  if ((t->lDown || t->rDown) && t->downItem && (t->downFlags & TVHT_ONITEM) && !(style(h) & TVS_DISABLEDRAGDROP)) {
    if (abs(pt.x - t->downPt.x) > GetSystemMetrics(SM_CXDRAG) ||
        abs(pt.y - t->downPt.y) > GetSystemMetrics(SM_CYDRAG)) {
      // Saved before the flags are cleared. With both flags off, the release that ends the drag is
      // not taken for a click.
      bool right = t->rDown;
      t->lDown = t->rDown = false;
      Item* it = t->downItem;
      if (GetCapture() == h) ReleaseCapture();
      NMTREEVIEWA nm{};
      nm.action = 0;
      fillItem(nm.itemNew, it);
      // The point of the press, not the present one, so the parent can work out where in the item
      // the drag took hold.
      nm.ptDrag = t->downPt;
      sendNotify(h, right ? TVN_BEGINRDRAG : TVN_BEGINDRAG, &nm.hdr);
      return 0;
    }
  }
  if (style(h) & TVS_TRACKSELECT) {
    UINT flags;
    Item* it = hitTest(h, t, pt, &flags);
    setHot(h, t, (flags & TVHT_ONITEM) ? it : nullptr);
    // The system reports a leave once per request. tracking stays set until onMouseLeave(), so one
    // request is made for each visit of the mouse.
    if (!t->tracking) {
      TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, h, 0};
      TrackMouseEvent(&tme);
      t->tracking = true;
    }
  }
  return 0;
}

LRESULT onMouseLeave(HWND h, Tree* t) {
  t->tracking = false;
  setHot(h, t, nullptr);
  return 0;
}

LRESULT onLButtonUp(HWND h, Tree* t) {
  if (!t->lDown) return 0;
  t->lDown = false;
  if (GetCapture() == h) ReleaseCapture();
  Item* it = t->downItem;
  UINT flags = t->downFlags;
  NMHDR nm{};
  LRESULT r = sendNotify(h, NM_CLICK, &nm);
  // A nonzero answer to NM_CLICK stops the default handling, and the handler may have destroyed
  // the window or the item.
  if (!IsWindow(h) || !tv(h) || r) return 0;
  if (!it || !valid(t, (LPARAM)it)) return 0;
  // A click on the state icon toggles a check box without moving the selection.
  if (flags & TVHT_ONITEMSTATEICON) {
    if (style(h) & TVS_CHECKBOXES) toggleState(h, t, it);
    return 0;
  }
  bool fullRow = (style(h) & TVS_FULLROWSELECT) != 0;
  if ((flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) || (fullRow && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)))) {
    selectItem(h, t, it, TVC_BYMOUSE);
    // Waits for the double-click time, so that a second click can still turn this into a double
    // click, which kills the timer.
    if (t->wasSelected && (flags & TVHT_ONITEMLABEL) && (style(h) & TVS_EDITLABELS))
      SetTimer(h, kEditTimer, GetDoubleClickTime(), nullptr);
  }
  return 0;
}

LRESULT onLButtonDblClk(HWND h, Tree* t, LPARAM lp) {
  KillTimer(h, kEditTimer);
  // The release after a double click then counts for nothing, and NM_CLICK is not sent a second
  // time.
  t->lDown = false;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT flags;
  Item* it = hitTest(h, t, pt, &flags);
  if (it && (flags & TVHT_ONITEMBUTTON)) {
    expand(h, t, it, TVE_TOGGLE, true);
    return 0;
  }
  NMHDR nm{};
  LRESULT r = sendNotify(h, NM_DBLCLK, &nm);
  if (!IsWindow(h) || !tv(h) || r) return 0;
  if (it && valid(t, (LPARAM)it) && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) expand(h, t, it, TVE_TOGGLE, true);
  return 0;
}

LRESULT onRButtonUp(HWND h, Tree* t, LPARAM lp) {
  if (!t->rDown) return 0;
  t->rDown = false;
  if (GetCapture() == h) ReleaseCapture();
  NMHDR nm{};
  LRESULT r = sendNotify(h, NM_RCLICK, &nm);
  if (!IsWindow(h) || r) return 0;
  POINT sp{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  ClientToScreen(h, &sp);
  // Takes screen coordinates. The default procedure passes the message on to the parent.
  SendMessage(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(sp.x, sp.y));
  return 0;
}

LRESULT onCaptureChanged(Tree* t) {
  // Whoever takes the capture ends a press or drag in progress; the release will not come here.
  t->lDown = t->rDown = false;
  return 0;
}

LRESULT onTimer(HWND h, Tree* t, UINT m, WPARAM wp, LPARAM lp) {
  if (wp == kEditTimer) {
    KillTimer(h, kEditTimer);
    if (t->sel && (style(h) & TVS_EDITLABELS)) editLabel(h, t, t->sel);
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onMouseWheel(HWND h, Tree* t, WPARAM wp) {
  // One notch away from the user is 120 and scrolls up three rows: -120 / 120 * 3 = -3. The
  // division drops turns smaller than a notch.
  int lines = -(short)HIWORD(wp) / WHEEL_DELTA * 3;
  if (lines) scrollTo(h, t, std::max(0, t->top + lines));
  return 0;
}

LRESULT onVScroll(HWND h, Tree* t, UINT m, WPARAM wp, LPARAM lp) {
  // Serves both scroll bars of the window. A handle in lp means a separate scroll bar control,
  // which is not meant for the tree.
  if (lp) return DefWindowProc(h, m, wp, lp);
  scrollMsg(h, t, LOWORD(wp), m == WM_VSCROLL);
  return 0;
}

LRESULT onCommand(HWND h, Tree* t, UINT m, WPARAM wp, LPARAM lp) {
  // the label edit's own notifications stay here
  if ((HWND)lp == t->edit) return 0;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onDeleteItem(HWND h, Tree* t, LPARAM lp) {
  if (!lp || (HTREEITEM)lp == TVI_ROOT) {
    deleteAll(h, t);
    relayout(h, t);
    return TRUE;
  }
  Item* it = valid(t, lp);
  if (!it) return FALSE;
  deleteItem(h, t, it);
  relayout(h, t);
  return TRUE;
}

LRESULT onExpand(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  Item* it = valid(t, lp);
  // Counts as a program's request, so the parent is told only until the item has been expanded
  // once.
  return it ? expand(h, t, it, (UINT)wp, false) : FALSE;
}

LRESULT onGetItemRect(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  RECT* r = (RECT*)lp;
  if (!r) return FALSE;
  // The rectangle is input and output at once: its first bytes hold the item handle on entry, so
  // they must be read before the result is written.
  Item* it = valid(t, (LPARAM) * (HTREEITEM*)r);
  if (!it || !shown(it)) return FALSE;
  int row = rowOf(t, it);
  if (row < 0) return FALSE;
  int ih = itemHeight(h, t);
  // Negative for a row above the window. A rectangle is given for any item with a row, in view or
  // not.
  int y = (row - t->top) * ih;
  RECT rc;
  GetClientRect(h, &rc);
  if (wp) {
    Parts p = parts(h, t, it);
    *r = RECT{p.label, y, p.right, y + ih};
  } else {
    *r = RECT{0, y, rc.right, y + ih};
  }
  return TRUE;
}

// The picture of an item for a drag: its icon and its label on the tree's
// background, which is the mask; the image ends where the label does. The
// caller destroys the list.
LRESULT onCreateDragImage(HWND h, Tree* t, LPARAM lp) {
  Item* it = valid(t, lp);
  if (!it) return 0;
  const Parts p = parts(h, t, it);
  // The picture starts at the icon, so positions in it are those of the row less p.icon, and the
  // state icon is left out.
  const int ih = itemHeight(h, t), w = p.right - p.icon;
  if (w <= 0 || ih <= 0) return 0;
  HDC wdc = GetDC(h);
  HDC dc = CreateCompatibleDC(wdc);
  HBITMAP bmp = CreateCompatibleBitmap(wdc, w, ih);
  ReleaseDC(h, wdc);
  HGDIOBJ oldBmp = SelectObject(dc, bmp);
  const COLORREF back = bkColor(t);
  RECT all{0, 0, w, ih};
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  if (t->il) drawImage(t->il, dispImage(h, it, false), dc, 0, (ih - imageSize(t->il).cy) / 2, ILD_TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, itemFont(t, it));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fgColor(t));
  const std::string text = dispText(h, it);
  RECT tr{p.label - p.icon + 2, 0, w - 2, ih};
  DrawText(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  SelectObject(dc, oldFont);
  // The image list functions need a bitmap that is not selected into a device context.
  SelectObject(dc, oldBmp);
  DeleteDC(dc);
  HIMAGELIST list = ImageList_Create(w, ih, ILC_COLOR24 | ILC_MASK, 1, 1);
  // The pixels in the background colour become transparent. The list takes a copy, so the bitmap
  // is deleted below in either case.
  if (list && ImageList_AddMasked(list, bmp, back) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  DeleteObject(bmp);
  return (LRESULT)list;
}

LRESULT onSetIndent(HWND h, Tree* t, WPARAM wp) {
  t->indent = std::max<int>(5, (int)wp);
  relayout(h, t);
  return 0;
}

// Hands back the previous list and destroys neither, so they remain the caller's. Text widths stay
// valid, as they do not include the icons.
LRESULT onSetImageList(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  HIMAGELIST old;
  if (wp == TVSIL_NORMAL) {
    old = t->il;
    t->il = (HIMAGELIST)lp;
  } else if (wp == TVSIL_STATE) {
    old = t->stateIl;
    t->stateIl = (HIMAGELIST)lp;
  } else {
    return 0;
  }
  relayout(h, t);
  return (LRESULT)old;
}

LRESULT onSelectItem(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  Item* it = lp ? valid(t, lp) : nullptr;
  // Null clears the selection or drop target, while a handle that is no longer valid is an error
  // and changes nothing.
  if (lp && !it) return FALSE;
  switch (wp & 0xFF) {
    case TVGN_CARET:
      return selectItem(h, t, it, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
      // The state bit moves along with the target, so at most one item is marked by this message.
      if (t->drop) t->drop->state &= ~TVIS_DROPHILITED;
      t->drop = it;
      if (it) it->state |= TVIS_DROPHILITED;
      InvalidateRect(h, nullptr, FALSE);
      return TRUE;
    case TVGN_FIRSTVISIBLE:
      if (!it) return FALSE;
      ensureVisible(h, t, it);
      scrollTo(h, t, rowOf(t, it));
      return TRUE;
  }
  return FALSE;
}

LRESULT onGetItemState(Tree* t, WPARAM wp, LPARAM lp) {
  Item* it = valid(t, (LPARAM)wp);
  return it ? (it->state & (UINT)lp) : 0;
}

LRESULT onEndEditLabelNow(HWND h, Tree* t, WPARAM wp) {
  if (!t->edit) return FALSE;
  endEdit(h, t, wp != 0);
  return TRUE;
}

// Whole rows that fit, whether or not there are items for them. Unlike pageRows() it can be 0.
LRESULT onGetVisibleCount(HWND h, Tree* t) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.bottom / itemHeight(h, t);
}

LRESULT onHitTest(HWND h, Tree* t, LPARAM lp) {
  auto* hi = (TVHITTESTINFO*)lp;
  if (!hi) return 0;
  hi->hItem = hti(hitTest(h, t, hi->pt, &hi->flags));
  return (LRESULT)hi->hItem;
}

// A nonzero wp sorts all levels below the parent too. Null and TVI_ROOT both mean the top level.
LRESULT onSortChildren(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  Item* parent = (!lp || (HTREEITEM)lp == TVI_ROOT) ? &t->root : valid(t, lp);
  if (!parent) return FALSE;
  sortChildren(h, t, parent, wp != 0, nullptr, 0);
  relayout(h, t);
  return TRUE;
}

LRESULT onSortChildrenCb(HWND h, Tree* t, WPARAM wp, LPARAM lp) {
  auto* sc = (const TVSORTCB*)lp;
  if (!sc || !sc->lpfnCompare) return FALSE;
  Item* parent = (!sc->hParent || sc->hParent == TVI_ROOT) ? &t->root : valid(t, (LPARAM)sc->hParent);
  if (!parent) return FALSE;
  sortChildren(h, t, parent, wp != 0, sc->lpfnCompare, sc->lParam);
  relayout(h, t);
  return TRUE;
}

LRESULT onEnsureVisible(HWND h, Tree* t, LPARAM lp) {
  Item* it = valid(t, lp);
  if (!it) return FALSE;
  ensureVisible(h, t, it);
  return TRUE;
}

LRESULT onSetTooltips(Tree* t, WPARAM wp) {
  HWND old = t->tips;
  t->tips = (HWND)wp;
  return (LRESULT)old;
}

LRESULT onSetInsertMark(HWND h, Tree* t, LPARAM lp) {
  // A null or unknown handle removes the mark.
  t->insertMark = valid(t, lp);
  InvalidateRect(h, nullptr, FALSE);
  return TRUE;
}

LRESULT onSetItemHeight(HWND h, Tree* t, WPARAM wp) {
  int old = itemHeight(h, t);
  // Read as a signed 16-bit value, so that -1 is recognised; it restores the height derived from
  // font and icons.
  int nh = (int)(short)LOWORD(wp);
  // An odd height is rounded down without TVS_NONEVENHEIGHT, so 21 becomes 20. Zero and other
  // negative values change nothing.
  if (nh == -1) t->height = 0;
  else if (nh > 0) t->height = (!(style(h) & TVS_NONEVENHEIGHT) && (nh & 1)) ? nh - 1 : nh;
  relayout(h, t);
  return old;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Tree* t = tv(h);
  // These two come before the test for the state: the first creates it and the second has to work
  // without it.
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, t, m, wp, lp);
  }
  if (!t) return DefWindowProc(h, m, wp, lp);
  // Decides whether the layout must be current before the message is handled. A new message whose
  // handler looks at rows, pixels or scroll positions belongs to the default branch; listing it
  // here would let it work with an old top or old scroll bars.
  switch (m) {
    // what only changes or reads items leaves the layout for later
    case TVM_INSERTITEMA:
    case TVM_DELETEITEM:
    case TVM_GETITEMA:
    case TVM_SETITEMA:
    case TVM_GETCOUNT:
    case TVM_GETITEMSTATE:
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB:
    case TVM_SETIMAGELIST:
    case TVM_SETINDENT:
    case TVM_SETITEMHEIGHT:
    case WM_SETFONT:
    case WM_SETREDRAW:
    case WM_NCDESTROY:
    case WM_DESTROY:
    case WM_NCCALCSIZE:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      break;
    default:
      ensureLayout(h, t);
  }
  switch (m) {
    case WM_CREATE:
      return onCreate(h, t);
    case WM_DESTROY:
      return onDestroy(h, t);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
      // Claims the background as erased to avoid flicker; paint() fills it.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
      return onSize(h, t);
    case WM_STYLECHANGED:
      return onStyleChanged(h, t);
    case WM_SETFONT:
      return onSetFont(h, t, wp);
    case WM_GETFONT:
      return (LRESULT)t->font;
    case WM_SETREDRAW:
      return onSetRedraw(h, t, m, wp, lp);
    case WM_ENABLE:
      return onEnable(h);
    case WM_SETFOCUS:
      return onSetFocus(h, t);
    case WM_KILLFOCUS:
      return onKillFocus(h, t);
    case WM_KEYDOWN:
      return onKeyDown(h, t, wp);
    case WM_CHAR:
      return onChar(h, t, wp);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, t, lp);
    case WM_RBUTTONDOWN:
      return onRButtonDown(h, t, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, t, lp);
    case WM_MOUSELEAVE:
      return onMouseLeave(h, t);
    case WM_LBUTTONUP:
      return onLButtonUp(h, t);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, t, lp);
    case WM_RBUTTONUP:
      return onRButtonUp(h, t, lp);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(t);
    case WM_TIMER:
      return onTimer(h, t, m, wp, lp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, t, wp);
    case WM_VSCROLL:
    case WM_HSCROLL:
      return onVScroll(h, t, m, wp, lp);
    case WM_COMMAND:
      return onCommand(h, t, m, wp, lp);
    case TVM_INSERTITEMA:
      return (LRESULT)insertItem(h, t, (const TVINSERTSTRUCTA*)lp);
    case TVM_DELETEITEM:
      return onDeleteItem(h, t, lp);
    case TVM_EXPAND:
      return onExpand(h, t, wp, lp);
    case TVM_GETITEMRECT:
      return onGetItemRect(h, t, wp, lp);
    case TVM_GETCOUNT:
      return t->count;
    case TVM_GETINDENT:
      return t->indent;
    case TVM_SETINDENT:
      return onSetIndent(h, t, wp);
    case TVM_GETIMAGELIST:
      return (LRESULT)(wp == TVSIL_STATE ? t->stateIl : wp == TVSIL_NORMAL ? t->il : nullptr);
    case TVM_SETIMAGELIST:
      return onSetImageList(h, t, wp, lp);
    case TVM_GETNEXTITEM:
      return (LRESULT)getNext(h, t, (UINT)wp, lp);
    case TVM_SELECTITEM:
      return onSelectItem(h, t, wp, lp);
    case TVM_GETITEMA:
      return getItem(h, t, (TVITEMA*)lp, true);
    case TVM_SETITEMA:
      return setItem(h, t, (const TVITEMA*)lp, true);
    case TVM_GETITEMSTATE:
      return onGetItemState(t, wp, lp);
    case TVM_EDITLABELA:
      // An invalid handle becomes null, which still finishes an open edit before nullptr is
      // returned.
      return (LRESULT)editLabel(h, t, valid(t, lp));
    case TVM_GETEDITCONTROL:
      return (LRESULT)t->edit;
    case TVM_ENDEDITLABELNOW:
      return onEndEditLabelNow(h, t, wp);
    case TVM_GETVISIBLECOUNT:
      return onGetVisibleCount(h, t);
    case TVM_HITTEST:
      return onHitTest(h, t, lp);
    case TVM_CREATEDRAGIMAGE:
      return onCreateDragImage(h, t, lp);
    case TVM_SORTCHILDREN:
      return onSortChildren(h, t, wp, lp);
    case TVM_SORTCHILDRENCB:
      return onSortChildrenCb(h, t, wp, lp);
    case TVM_ENSUREVISIBLE:
      return onEnsureVisible(h, t, lp);
    case TVM_GETISEARCHSTRINGA:
      return answerSearchString(t->search, lp);
    case TVM_SETTOOLTIPS:
      return onSetTooltips(t, wp);
    case TVM_GETTOOLTIPS:
      return (LRESULT)t->tips;
    case TVM_SETINSERTMARK:
      return onSetInsertMark(h, t, lp);
    case TVM_SETITEMHEIGHT:
      return onSetItemHeight(h, t, wp);
    case TVM_GETITEMHEIGHT:
      return itemHeight(h, t);
    case TVM_SETBKCOLOR:
    case CCM_SETBKCOLOR:
      return replaceAndRepaint(h, t->bk, lp, TRUE);
    case TVM_SETTEXTCOLOR:
      return replaceAndRepaint(h, t->fg, lp, TRUE);
    case TVM_GETBKCOLOR:
      return (LRESULT)t->bk;
    case TVM_GETTEXTCOLOR:
      return (LRESULT)t->fg;
    case TVM_SETLINECOLOR:
      return replaceAndRepaint(h, t->line, lp, TRUE);
    case TVM_GETLINECOLOR:
      return (LRESULT)t->line;
    case TVM_SETSCROLLTIME:
    case TVM_GETSCROLLTIME:
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// Has to run before the first window of this class is created.
void registerTreeView() { registerControlClass(WC_TREEVIEW, proc, 0, IDC_ARROW); }
}  // namespace ctl
