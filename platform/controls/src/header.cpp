// "SysHeader32": column captions in display order, their dividers tracked
// with the mouse, clicks on buttons, reordering by dragging (HDS_DRAGDROP),
// owner draw and custom draw. Notifications go to the parent as WM_NOTIFY.
#include "common.h"
#include "commctrl.h"
#include "notify.h"

namespace ctl {
namespace {
// Draws a row of column captions and turns mouse input on it into notifications, new widths and a
// new order. Messages enter through proc, which passes them with the window's Hd state to the
// handlers. An item keeps its index while columns move: order maps display positions to indices,
// and drawing, hit testing and coordinates walk that map. A mouse action is a mode in Hd that
// lasts from button down until button up or loss of the capture. Code that finishes a mode clears
// it before releasing the capture, because the release comes back as WM_CAPTURECHANGED, where a
// mode still set counts as cancelled.
const int kDivider = 4;  // half the width of the zone that grabs a divider

// One column, stored by index and not by display position. The bitmap and the image list index
// refer to things the caller owns; nothing here deletes them.
struct Item {
  std::string text;
  // Set when the caller passed LPSTR_TEXTCALLBACKA. The text field is then empty and textOf asks
  // the parent at each use.
  bool callback = false;
  // Width in pixels, kept at zero or above. Zero hides the column, which can be pulled open again
  // by its divider.
  int cxy = 0;
  HBITMAP hbm = nullptr;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
  int image = 0;
};
// What the held mouse button is doing. kPress can turn into kDrag; kTrack changes a width and
// starts straight from the button down.
enum Mode { kNone, kPress, kTrack, kDrag };
// State of one header window. order must stay a permutation of 0 to items.size() - 1, as its
// entries index items without a check.
struct Hd {
  std::vector<Item> items;
  std::vector<int> order;  // display position -> item index
  HFONT font = nullptr;
  int fontH = 0;  // height of the font's text, measured once
  HIMAGELIST images = nullptr;
  bool redraw = true;
  int bitmapMargin = 6;
  Mode mode = kNone;
  int item = -1;        // the item pressed, tracked or dragged
  bool inside = false;  // the pressed item is under the mouse
  // startWidth is the width to return to on cancel, trackWidth the last width the parent accepted
  // while tracking, and grab the distance from the column's right edge to the point where the
  // mouse took it.
  int startWidth = 0, grab = 0, trackWidth = 0;
  POINT down{0, 0};
  // The gap a dragged item would land in, 0 to the item count, where the count means after the
  // last; -1 outside a drag.
  int dropPos = -1;
};

int count(Hd* d) { return (int)d->items.size(); }
// Inverse of order, found by a linear search. It loops up to the item count, so items and order
// must have the same length when it is called.
int posOf(Hd* d, int index) {
  for (int p = 0; p < count(d); ++p)
    if (d->order[p] == index) return p;
  return -1;
}
// Sums the widths of the columns before pos. pos may equal the item count, which gives the right
// end of the last column.
int leftOfPos(Hd* d, int pos) {
  int x = 0;
  for (int p = 0; p < pos; ++p) x += d->items[d->order[p]].cxy;
  return x;
}
RECT itemRect(HWND h, Hd* d, int index) {
  RECT c;
  GetClientRect(h, &c);
  int l = leftOfPos(d, posOf(d, index));
  return RECT{l, 0, l + d->items[index].cxy, c.bottom};
}

// Sends one header notification and returns the parent's answer. Callers that ask for permission
// read a nonzero answer as a refusal. pitem goes out as a pointer, so the parent can edit the
// caller's structure.
LRESULT hdNotify(HWND h, UINT code, int item, HDITEMA* pitem, int button = 0) {
  NMHEADERA nm{};
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = pitem;
  return sendNotify(h, code, &nm.hdr);
}

void refresh(HWND h, Hd* d) {
  // With redraw switched off changes pile up without invalidating; onSetRedraw invalidates the
  // whole window when it is switched on again.
  if (d->redraw) InvalidateRect(h, nullptr, TRUE);
}

int fontHeight(Hd* d) {
  // Zero marks the height as not measured; onSetFont sets it back to zero so that a new font is
  // measured on the next layout.
  if (d->fontH) return d->fontH;
  TEXTMETRICA tm = screenFontMetrics(d->font ? d->font : platform::ui::DefaultFont());
  d->fontH = tm.tmHeight;
  return tm.tmHeight;
}

// The item and the part of it a point lies on.
int hitTest(HWND h, Hd* d, POINT pt, UINT* flags) {
  RECT c;
  GetClientRect(h, &c);
  UINT f = 0;
  if (pt.y < 0) f |= HHT_ABOVE;
  if (pt.y >= c.bottom) f |= HHT_BELOW;
  if (pt.x < 0) f |= HHT_TOLEFT;
  if (pt.x >= c.right) f |= HHT_TORIGHT;
  int hit = -1;
  // A point outside the client area keeps its direction flags, two of them at a corner, and hits
  // no item.
  if (!f) {
    f = HHT_NOWHERE;
    int x = 0;
    for (int p = 0; p < count(d); ++p) {
      int idx = d->order[p], w = d->items[idx].cxy, r = x + w;
      // The zone reaches kDivider pixels to both sides of the right edge. For an item ending at
      // 100 it covers 96 to 103. Items are tried from the left, so where zones overlap the left
      // item wins: a column 3 pixels wide at 100 cannot be hit by its body, just by the part of
      // its own zone from 104 on.
      if (pt.x >= r - kDivider && pt.x < r + kDivider) {
        // a divider: the zone right of it opens a hidden (zero-width) item after it
        if (pt.x >= r && p + 1 < count(d) && d->items[d->order[p + 1]].cxy == 0) {
          f = HHT_ONDIVOPEN;
          hit = d->order[p + 1];
        } else {
          f = HHT_ONDIVIDER;
          hit = idx;
        }
        break;
      }
      if (pt.x >= x && pt.x < r) {
        f = HHT_ONHEADER;
        hit = idx;
        // the divider just after may still take the point (checked on the next round)
        if (pt.x < r - kDivider) break;
      }
      x = r;
    }
  }
  if (flags) *flags = f;
  return hit;
}

// Applies a change through HDN_ITEMCHANGING / HDN_ITEMCHANGED.
bool changeItem(HWND h, Hd* d, int index, const HDITEMA& in) {
  // The parent gets a copy to look at. The values applied below come from in, so edits the parent
  // makes to the copy during HDN_ITEMCHANGING do not reach the item.
  HDITEMA copy = in;
  if (hdNotify(h, HDN_ITEMCHANGINGA, index, &copy)) return false;
  Item& it = d->items[index];
  if (in.mask & HDI_WIDTH) it.cxy = std::max(0, in.cxy);
  if (in.mask & HDI_TEXT) {
    // The callback marker is a special pointer value, not a string, so it has to be recognised
    // before the pointer is read. A null pointer clears the text.
    it.callback = in.pszText == LPSTR_TEXTCALLBACKA;
    it.text = (!it.callback && in.pszText) ? in.pszText : "";
  }
  if (in.mask & HDI_FORMAT) it.fmt = in.fmt;
  if (in.mask & HDI_LPARAM) it.lParam = in.lParam;
  if (in.mask & HDI_BITMAP) it.hbm = in.hbm;
  if (in.mask & HDI_IMAGE) it.image = in.iImage;
  if (in.mask & HDI_ORDER) {
    // The wanted position is clamped to the existing ones. Removing first and inserting after
    // makes iOrder the final position: in order 0,1,2 moving item 0 to 2 leaves 1,2 and then gives
    // 1,2,0.
    int from = posOf(d, index), to = std::max(0, std::min(count(d) - 1, in.iOrder));
    d->order.erase(d->order.begin() + from);
    d->order.insert(d->order.begin() + to, index);
  }
  hdNotify(h, HDN_ITEMCHANGEDA, index, &copy);
  refresh(h, d);
  return true;
}

// Gives the caption to draw. For a callback item the parent may fill the buffer or point pszText
// at a string of its own; either is copied into the result before the buffer goes away. A null
// pointer or the marker left in place gives an empty caption.
std::string textOf(HWND h, Hd* d, int index) {
  const Item& it = d->items[index];
  if (!it.callback) return it.text;
  char buf[260] = "";
  NMHDDISPINFOA di{};
  di.iItem = index;
  di.mask = HDI_TEXT;
  di.pszText = buf;
  di.cchTextMax = sizeof(buf);
  di.lParam = it.lParam;
  sendNotify(h, HDN_GETDISPINFOA, &di.hdr);
  return di.pszText && di.pszText != LPSTR_TEXTCALLBACKA ? di.pszText : "";
}

// Sends one custom draw stage and returns the parent's CDRF_* flags, by which paint decides
// whether to draw and which later stages to send.
LRESULT customDraw(HWND h, HDC dc, DWORD stage, const RECT& rc, DWORD_PTR spec, UINT state, LPARAM lp) {
  NMCUSTOMDRAW cd{};
  cd.dwDrawStage = stage;
  cd.hdc = dc;
  cd.rc = rc;
  cd.dwItemSpec = spec;
  cd.uItemState = state;
  cd.lItemlParam = lp;
  return sendNotify(h, NM_CUSTOMDRAW, &cd.hdr);
}

void drawSortArrow(HDC dc, const RECT& r, bool up) {
  // The triangle spans cx - 4 to cx + 4, so it lies between 12 and 4 pixels from the right edge;
  // drawItem takes 14 pixels off the text area for it.
  int cx = r.right - 8, cy = (r.top + r.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ op = SelectObject(dc, pen);
  HBRUSH br = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ ob = SelectObject(dc, br);
  POINT pts[3];
  if (up) pts[0] = {cx, cy - 2}, pts[1] = {cx - 4, cy + 2}, pts[2] = {cx + 4, cy + 2};
  else pts[0] = {cx, cy + 2}, pts[1] = {cx - 4, cy - 2}, pts[2] = {cx + 4, cy - 2};
  Polygon(dc, pts, 3);
  // The old brush and pen go back first, since GDI objects should not be deleted while selected
  // into a DC.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  DeleteObject(pen);
}

// Draws one caption into r and works inward: the edge, then the sort arrow and the picture, which
// cut down the text rectangle t, then the text in what is left. The font must already be selected
// into dc, because the text is measured and drawn with it.
void drawItem(HWND h, Hd* d, HDC dc, int index, RECT r, bool pressed) {
  const Item& it = d->items[index];
  // An owner-drawn item is left wholly to the parent, without edge, arrow or clipping from here.
  if (it.fmt & HDF_OWNERDRAW) {
    DRAWITEMSTRUCT di{
        ODT_HEADER, (UINT)GetDlgCtrlID(h), (UINT)index, ODA_DRAWENTIRE, pressed ? (UINT)ODS_SELECTED : 0u, h, dc,
        r,          (ULONG_PTR)it.lParam};
    SendMessage(GetParent(h), WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    return;
  }
  RECT e = r;
  // BF_ADJUST shrinks e to the area inside the edge. The shift by one pixel below makes the
  // content of a pressed item look pushed in.
  DrawEdge(dc, &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
  if (pressed) OffsetRect(&e, 1, 1);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 when the DC had a clip region and then stores a copy in clip. It is kept
  // because the intersection below narrows the clip to this item and would otherwise cut off the
  // next ones.
  bool hadClip = GetClipRgn(dc, clip) == 1;
  IntersectClipRect(dc, e.left, e.top, e.right, e.bottom);
  RECT t = e;
  t.left += d->bitmapMargin;
  t.right -= d->bitmapMargin;
  bool sorted = it.fmt & (HDF_SORTUP | HDF_SORTDOWN);
  if (sorted) {
    drawSortArrow(dc, e, (it.fmt & HDF_SORTUP) != 0);
    t.right -= 14;
  }
  int icx = 0, icy = 0;
  // An image list picture takes precedence over a bitmap. Without a list, or when its size cannot
  // be read, the bitmap branch gets its chance.
  if ((it.fmt & HDF_IMAGE) && d->images && ImageList_GetIconSize(d->images, &icx, &icy)) {
    int y = (e.top + e.bottom - icy) / 2;
    if (it.fmt & HDF_BITMAP_ON_RIGHT) {
      // right after the text
      SIZE sz{0, 0};
      std::string s = textOf(h, d, index);
      GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
      // The image follows the text but is held inside the right margin. With t.left 8, a text 40
      // wide and a margin of 6 it starts at 54, unless t.right - icx is smaller; the text then
      // ends one margin before the image.
      int x = std::min<int>(t.left + sz.cx + d->bitmapMargin, t.right - icx);
      ImageList_Draw(d->images, it.image, dc, x, y, ILD_TRANSPARENT);
      t.right = x - d->bitmapMargin;
    } else {
      ImageList_Draw(d->images, it.image, dc, t.left, y, ILD_TRANSPARENT);
      t.left += icx + d->bitmapMargin;
    }
  } else if ((it.fmt & HDF_BITMAP) && it.hbm) {
    BITMAP bm{};
    GetObject(it.hbm, sizeof(bm), &bm);
    HDC mdc = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(mdc, it.hbm);
    int y = (e.top + e.bottom - bm.bmHeight) / 2;
    // Unlike an image list picture on the right, a bitmap sits at the right end of the area and
    // not next to the text.
    int x = (it.fmt & HDF_BITMAP_ON_RIGHT) ? t.right - bm.bmWidth : t.left;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mdc, 0, 0, SRCCOPY);
    SelectObject(mdc, o);
    DeleteDC(mdc);
    if (it.fmt & HDF_BITMAP_ON_RIGHT) t.right = x - d->bitmapMargin;
    else t.left += bm.bmWidth + d->bitmapMargin;
  }
  // Text is also drawn for callback items and for items whose format names no content at all, so a
  // format of plain alignment still shows its caption.
  if ((it.fmt & HDF_STRING) || it.callback || !(it.fmt & (HDF_BITMAP | HDF_IMAGE | HDF_OWNERDRAW))) {
    std::string s = textOf(h, d, index);
    UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                 : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                            : DT_LEFT;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // DT_VCENTER works just together with DT_SINGLELINE. DT_NOPREFIX shows an ampersand as it is
    // instead of underlining the next letter.
    DrawText(dc, s.c_str(), (int)s.size(), &t, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // Passing null removes the clip when there was none before. SelectClipRgn works on a copy, so
  // the region can be deleted right after.
  SelectClipRgn(dc, hadClip ? clip : nullptr);
  DeleteObject(clip);
}

// Paints the whole header in display order, with the custom draw stages around the full area and
// around the items. It also fills the background, since WM_ERASEBKGND is answered without erasing.
void paint(HWND h, HDC dc) {
  Hd* d = state<Hd>(h);
  RECT c;
  GetClientRect(h, &c);
  HGDIOBJ of = SelectObject(dc, d->font ? d->font : platform::ui::DefaultFont());
  LRESULT pre = customDraw(h, dc, CDDS_PREPAINT, c, 0, 0, 0);
  if (!(pre & CDRF_SKIPDEFAULT)) {
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    int x = 0;
    for (int p = 0; p < count(d); ++p) {
      int idx = d->order[p];
      RECT r{x, 0, x + d->items[idx].cxy, c.bottom};
      x = r.right;
      // Hidden columns and those beyond the right end get no drawing and no custom draw
      // notification. x has already moved on, so the next column still starts at the right place.
      if (r.right <= r.left || r.left >= c.right) continue;
      // A pressed item springs back while the mouse is off it; a dragged one stays sunken for the
      // whole drag.
      bool pressed = (d->mode == kPress && d->item == idx && d->inside) || (d->mode == kDrag && d->item == idx);
      LRESULT ir = CDRF_DODEFAULT;
      UINT st = pressed ? CDIS_SELECTED : 0;
      if (pre & CDRF_NOTIFYITEMDRAW) ir = customDraw(h, dc, CDDS_ITEMPREPAINT, r, idx, st, d->items[idx].lParam);
      if (!(ir & CDRF_SKIPDEFAULT)) drawItem(h, d, dc, idx, r, pressed);
      if (ir & CDRF_NOTIFYPOSTPAINT) customDraw(h, dc, CDDS_ITEMPOSTPAINT, r, idx, st, d->items[idx].lParam);
    }
    // The space after the last column gets a raised edge too, so that the bar looks unbroken.
    if (x < c.right) {
      RECT rest{x, 0, c.right, c.bottom};
      DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    if (d->mode == kDrag && d->dropPos >= 0) {
      // where the dragged item will land
      int lx = leftOfPos(d, d->dropPos);
      // The mark is two pixels wide around the gap, 99 to 101 for a gap at 100. At the left end it
      // is cut to one pixel, as max keeps it inside the window.
      RECT mark{std::max(0, lx - 1), 0, lx + 1, c.bottom};
      FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) customDraw(h, dc, CDDS_POSTPAINT, c, 0, 0, 0);
  SelectObject(dc, of);
}

// The display position a dragged item lands on when dropped at x.
int dropPosAt(Hd* d, int x) {
  int left = 0;
  for (int p = 0; p < count(d); ++p) {
    int w = d->items[d->order[p]].cxy;
    if (x < left + w / 2) return p;
    left += w;
  }
  return count(d);
}

// Common end of a mouse action. The mode is cleared before ReleaseCapture, because that call sends
// WM_CAPTURECHANGED at once and onCaptureChanged would treat a mode still set as cancelled.
void endMode(HWND h, Hd* d) {
  d->mode = kNone;
  d->item = -1;
  d->dropPos = -1;
  if (GetCapture() == h) ReleaseCapture();
  refresh(h, d);
}

// Takes the mouse position to a new width and offers it to the parent with HDN_TRACKA. It may end
// the tracking itself, so callers must look at the mode afterwards.
void trackTo(HWND h, Hd* d, int x) {
  // Subtracting grab keeps the edge at the same distance from the mouse. For a column from 100 to
  // 180 taken at 178, grab is -2, and moving to 200 gives 200 + 2 - 100 = 102. Left of the
  // column's start the width stays 0.
  int w = std::max(0, x - d->grab - leftOfPos(d, posOf(d, d->item)));
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = w;
  if (hdNotify(h, HDN_TRACKA, d->item, &hi)) {
    // the parent ends the tracking
    HDITEMA e{};
    e.mask = HDI_WIDTH;
    // The end is reported with the last width the parent accepted, not with the one it has just
    // refused.
    e.cxy = d->trackWidth;
    int item = d->item;
    d->mode = kNone;
    hdNotify(h, HDN_ENDTRACKA, item, &e);
    endMode(h, d);
    return;
  }
  d->trackWidth = w;
  // With HDS_FULLDRAG the column follows the mouse at once; without it the item keeps its width
  // until endTrack.
  if ((style(h) & HDS_FULLDRAG) && d->items[d->item].cxy != w) changeItem(h, d, d->item, hi);
}

// The cast brings an index passed as -1 back to -1, so it is refused here and not taken for a huge
// number.
bool inRange(Hd* d, WPARAM i) { return (int)i >= 0 && (int)i < count(d); }

LRESULT onPaint(HWND h, UINT m, WPARAM wp) {
  if (wp) {  // painting into the caller's DC
    paint(h, (HDC)wp);
    return 0;
  }
  return paintMessage(h, m, wp, paint);
}

LRESULT onSetFont(HWND h, Hd* d, WPARAM wp, LPARAM lp) {
  d->font = (HFONT)wp;
  d->fontH = 0;
  if (lp) refresh(h, d);
  return 0;
}

LRESULT onSetRedraw(HWND h, Hd* d, WPARAM wp) {
  d->redraw = wp != 0;
  if (wp) refresh(h, d);
  return 0;
}

LRESULT onSize(HWND h, Hd* d) {
  refresh(h, d);
  return 0;
}

// Over a divider, and while tracking one, the cursor is the sizing arrow.
LRESULT onSetCursor(HWND h, Hd* d, UINT m, WPARAM wp, LPARAM lp) {
  // WM_SETCURSOR carries no mouse position, so it is read from the system and converted to client
  // coordinates for hitTest.
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(h, &pt);
  UINT f;
  hitTest(h, d, pt, &f);
  if (d->mode == kTrack || (f & (HHT_ONDIVIDER | HHT_ONDIVOPEN))) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return DefWindowProc(h, m, wp, lp);
}

// A press on a divider starts tracking its width unless the parent refuses;
// on an item of a button or drag header it presses the item.
LRESULT onLButtonDown(HWND h, Hd* d, bool doubleClick, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  UINT f;
  int i = hitTest(h, d, pt, &f);
  if (i < 0) return 0;
  if (f & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) {
    if (doubleClick) {
      hdNotify(h, HDN_DIVIDERDBLCLICKA, i, nullptr);
      return 0;
    }
    HDITEMA hi{};
    hi.mask = HDI_WIDTH;
    hi.cxy = d->items[i].cxy;
    // Nothing has been stored yet at this point, so a refusal leaves no state to undo.
    if (hdNotify(h, HDN_BEGINTRACKA, i, &hi)) return 0;  // refused
    d->mode = kTrack;
    d->item = i;
    d->startWidth = d->trackWidth = d->items[i].cxy;
    // Distance from the right edge to the press, negative when the press was left of the edge. For
    // a hidden column the edge lies at its start and tracking begins at width 0.
    d->grab = pt.x - (leftOfPos(d, posOf(d, i)) + d->items[i].cxy);
    SetCapture(h);
    return 0;
  }
  // The second press of a double click also goes on as a normal press, so a button header sends
  // HDN_ITEMCLICKA again on release.
  if (doubleClick) hdNotify(h, HDN_ITEMDBLCLICKA, i, nullptr);
  if (style(h) & (HDS_BUTTONS | HDS_DRAGDROP)) {
    d->mode = kPress;
    d->item = i;
    d->inside = true;
    d->down = pt;
    SetCapture(h);
    refresh(h, d);
  }
  return 0;
}

// A pressed item: moved far enough on a drag header it starts a drag
// (unless the parent refuses); otherwise it shows whether the mouse is on it.
void pressMove(HWND h, Hd* d, POINT pt) {
  if ((style(h) & HDS_DRAGDROP) && abs(pt.x - d->down.x) > GetSystemMetrics(SM_CXDRAG)) {
    // After a refusal the item stays pressed and the code below runs. The mode is still kPress, so
    // further moves past the threshold ask again.
    if (!hdNotify(h, HDN_BEGINDRAG, d->item, nullptr)) {
      d->mode = kDrag;
      d->dropPos = dropPosAt(d, pt.x);
      refresh(h, d);
      return;
    }
  }
  UINT f;
  // The zone of the item's own right divider counts as being on it, since hitTest reports the same
  // index there.
  bool in = hitTest(h, d, pt, &f) == d->item;
  if (in != d->inside) {
    d->inside = in;
    refresh(h, d);
  }
}

LRESULT onMouseMove(HWND h, Hd* d, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (d->mode == kTrack) {
    trackTo(h, d, pt.x);
  } else if (d->mode == kPress) {
    pressMove(h, d, pt);
  } else if (d->mode == kDrag) {
    int p = dropPosAt(d, pt.x);
    if (p != d->dropPos) {
      d->dropPos = p;
      refresh(h, d);
    }
  }
  return 0;
}

// item is passed by value because trackTo can end the mode and set d->item to -1.
void endTrack(HWND h, Hd* d, int item, int x) {
  // The release point is tracked like a last move. If the parent ends the tracking there,
  // HDN_ENDTRACKA has already gone out and the check below keeps it from being sent twice.
  trackTo(h, d, x);
  if (d->mode != kTrack) return;
  HDITEMA hi{};
  hi.mask = HDI_WIDTH;
  hi.cxy = d->trackWidth;
  // Both steps come before the notification and the width change. If the mode were still kTrack
  // when the capture goes, onCaptureChanged would put a full-drag column back to startWidth.
  d->mode = kNone;
  if (GetCapture() == h) ReleaseCapture();
  hdNotify(h, HDN_ENDTRACKA, item, &hi);
  // hi went to the parent by pointer, so a width it wrote there is the one applied. After a full
  // drag the item usually has this width already and no second change is announced.
  if (d->items[item].cxy != hi.cxy) changeItem(h, d, item, hi);
  endMode(h, d);
}

// The dragged item takes its new place unless the parent refuses.
void endDrag(HWND h, Hd* d, int item) {
  // Read before endMode, which resets dropPos.
  int to = d->dropPos;
  int from = posOf(d, item);
  // Example: in order A,B,C item A dropped in gap 2 gives to = 1; removing A leaves B,C and
  // inserting at 1 gives B,A,C. For A the gaps 0 and 1 both come to its own place and change
  // nothing.
  if (to > from) --to;  // the item leaves its own place first
  endMode(h, d);
  HDITEMA hi{};
  hi.mask = HDI_ORDER;
  hi.iOrder = to;
  if (!hdNotify(h, HDN_ENDDRAG, item, &hi) && to != from && to >= 0) {
    d->order.erase(d->order.begin() + from);
    d->order.insert(d->order.begin() + std::min(to, (int)d->order.size()), item);
    refresh(h, d);
  }
}

LRESULT onLButtonUp(HWND h, Hd* d, LPARAM lp) {
  Mode mode = d->mode;
  int item = d->item;
  if (mode == kTrack) {
    endTrack(h, d, item, GET_X_LPARAM(lp));
  } else if (mode == kPress) {
    // Taken before endMode wipes the press. A header with HDS_DRAGDROP but without HDS_BUTTONS
    // shows the press and sends no click.
    bool click = d->inside && (style(h) & HDS_BUTTONS);
    endMode(h, d);
    if (click) hdNotify(h, HDN_ITEMCLICKA, item, nullptr, 0);
  } else if (mode == kDrag) {
    endDrag(h, d, item);
  }
  return 0;
}

// Losing the mouse cancels what it was doing; a full-drag track puts the
// width back.
LRESULT onCaptureChanged(HWND h, Hd* d, LPARAM lp) {
  // lp is the window that gets the capture. The mode goes on if that is this header itself.
  if (d->mode != kNone && (HWND)lp != h) {
    if (d->mode == kTrack && (style(h) & HDS_FULLDRAG) && d->items[d->item].cxy != d->startWidth) {
      HDITEMA hi{};
      hi.mask = HDI_WIDTH;
      hi.cxy = d->startWidth;
      changeItem(h, d, d->item, hi);
    }
    d->mode = kNone;
    d->item = -1;
    refresh(h, d);
  }
  return 0;
}

LRESULT onKeyDown(Hd* d, WPARAM wp) {
  // The mode is left set on purpose, unlike in endMode, so that onCaptureChanged sees it and
  // cancels.
  if (wp == VK_ESCAPE && d->mode != kNone) ReleaseCapture();  // cancels, see onCaptureChanged
  return 0;
}

LRESULT onRButtonUp(HWND h) {
  sendPlainNotify(h, NM_RCLICK);
  return 0;
}

LRESULT onInsertItem(HWND h, Hd* d, WPARAM wp, const HDITEMA* in) {
  if (!in) return -1;
  int n = count(d);
  // An index past the end appends; a negative one inserts at the front.
  int at = std::max(0, std::min(n, (int)wp));
  Item it;
  if (in->mask & HDI_WIDTH) it.cxy = std::max(0, in->cxy);
  if (in->mask & HDI_TEXT) {
    it.callback = in->pszText == LPSTR_TEXTCALLBACKA;
    if (!it.callback && in->pszText) it.text = in->pszText;
  }
  if (in->mask & HDI_FORMAT) it.fmt = in->fmt;
  if (in->mask & HDI_LPARAM) it.lParam = in->lParam;
  if (in->mask & HDI_BITMAP) it.hbm = in->hbm;
  if (in->mask & HDI_IMAGE) it.image = in->iImage;
  // Items from at on move up by one index, so their entries in order must follow. Inserting at 1
  // into order 2,0,1 first gives 3,0,2 and, with no iOrder, then 3,1,0,2.
  for (int& o : d->order)
    if (o >= at) ++o;
  d->items.insert(d->items.begin() + at, it);
  // A valid iOrder runs from 0 to n, with n meaning last. Anything else falls back to the position
  // equal to the index.
  int pos = (in->mask & HDI_ORDER) && in->iOrder >= 0 && in->iOrder <= n ? in->iOrder : std::min(at, n);
  d->order.insert(d->order.begin() + pos, at);
  refresh(h, d);
  return at;
}

LRESULT onDeleteItem(HWND h, Hd* d, WPARAM wp) {
  if (!inRange(d, wp)) return FALSE;
  int i = (int)wp;
  // Must come before the item is erased, because posOf searches as many positions as there are
  // items. Deleting item 0 from order 2,0,1 leaves 2,1, which the loop below renumbers to 1,0.
  d->order.erase(d->order.begin() + posOf(d, i));
  for (int& o : d->order)
    if (o > i) --o;
  d->items.erase(d->items.begin() + i);
  refresh(h, d);
  return TRUE;
}

LRESULT onGetItem(Hd* d, WPARAM wp, HDITEMA* out) {
  if (!out || !inRange(d, wp)) return FALSE;
  const Item& it = d->items[wp];
  if (out->mask & HDI_WIDTH) out->cxy = it.cxy;
  if (out->mask & HDI_TEXT) {
    // The marker is handed back as it was set, without asking the parent for the text. A real text
    // is cut to cchTextMax with its terminator.
    if (it.callback) out->pszText = LPSTR_TEXTCALLBACKA;
    else if (out->pszText && out->cchTextMax > 0) lstrcpyn(out->pszText, it.text.c_str(), out->cchTextMax);
  }
  if (out->mask & HDI_FORMAT) out->fmt = it.fmt;
  if (out->mask & HDI_LPARAM) out->lParam = it.lParam;
  if (out->mask & HDI_BITMAP) out->hbm = it.hbm;
  if (out->mask & HDI_IMAGE) out->iImage = it.image;
  if (out->mask & HDI_ORDER) out->iOrder = posOf(d, (int)wp);
  return TRUE;
}

LRESULT onSetItem(HWND h, Hd* d, WPARAM wp, LPARAM lp) {
  if (!lp || !inRange(d, wp)) return FALSE;
  return changeItem(h, d, (int)wp, *(const HDITEMA*)lp);
}

// Works out where the header belongs at the top of the given rectangle and takes that strip off
// it. A text height of 16 gives a header 22 high and moves top from 0 to 22. The caller has to
// apply the position; no window is moved here.
LRESULT onLayout(HWND h, Hd* d, HDLAYOUT* lay) {
  if (!lay || !lay->prc || !lay->pwpos) return FALSE;
  int hh = (style(h) & HDS_HIDDEN) ? 0 : fontHeight(d) + 6;
  RECT* r = lay->prc;
  *lay->pwpos = WINDOWPOS{h, nullptr, r->left, r->top, r->right - r->left, hh, SWP_NOZORDER | SWP_NOACTIVATE};
  if (style(h) & HDS_HIDDEN) lay->pwpos->flags |= SWP_HIDEWINDOW;
  r->top += hh;
  return TRUE;
}

LRESULT onGetItemRect(HWND h, Hd* d, WPARAM wp, LPARAM lp) {
  if (!lp || !inRange(d, wp)) return FALSE;
  *(RECT*)lp = itemRect(h, d, (int)wp);
  return TRUE;
}

LRESULT onHitTest(HWND h, Hd* d, HDHITTESTINFO* hi) {
  if (!hi) return -1;
  hi->iItem = hitTest(h, d, hi->pt, &hi->flags);
  return hi->iItem;
}

LRESULT onSetImageList(HWND h, Hd* d, WPARAM wp, LPARAM lp) {
  if (wp != HDSIL_NORMAL) return 0;
  // The previous list goes back to the caller, and this control destroys neither.
  HIMAGELIST old = d->images;
  d->images = (HIMAGELIST)lp;
  refresh(h, d);
  return (LRESULT)old;
}

LRESULT onGetOrderArray(Hd* d, WPARAM wp, LPARAM lp) {
  if ((int)wp != count(d) || !lp) return FALSE;
  std::copy(d->order.begin(), d->order.end(), (int*)lp);
  return TRUE;
}

LRESULT onSetOrderArray(HWND h, Hd* d, WPARAM wp, LPARAM lp) {
  int n = count(d);
  if ((int)wp != n || !lp) return FALSE;
  const int* a = (const int*)lp;
  // Sorting a copy and comparing it with 0 to n - 1 finds duplicates and indices out of range in
  // one pass: 0,2,2 fails at position 1. A bad order would make painting read outside items.
  std::vector<int> o(a, a + n), check = o;
  std::sort(check.begin(), check.end());
  for (int i = 0; i < n; ++i)
    if (check[i] != i) return FALSE;  // not a permutation
  d->order = o;
  refresh(h, d);
  return TRUE;
}

LRESULT onSetBitmapMargin(HWND h, Hd* d, WPARAM wp) {
  int old = d->bitmapMargin;
  d->bitmapMargin = (int)wp;
  refresh(h, d);
  return old;
}

// An image list holding the picture of one item.
LRESULT onCreateDragImage(HWND h, Hd* d, WPARAM wp) {
  if (!inRange(d, wp)) return 0;
  RECT r = itemRect(h, d, (int)wp);
  // A hidden column still gives a picture one pixel wide, since an image list cannot be created
  // with a size of zero.
  int w = std::max(1, (int)(r.right - r.left)), hh = std::max(1, (int)r.bottom);
  HDC sdc = GetDC(h);
  HDC mdc = CreateCompatibleDC(sdc);
  HBITMAP bmp = CreateCompatibleBitmap(sdc, w, hh);
  HGDIOBJ o = SelectObject(mdc, bmp);
  HGDIOBJ of = SelectObject(mdc, d->font ? d->font : platform::ui::DefaultFont());
  RECT ir{0, 0, w, hh};
  FillRect(mdc, &ir, GetSysColorBrush(COLOR_BTNFACE));
  drawItem(h, d, mdc, (int)wp, ir, false);
  SelectObject(mdc, of);
  // The bitmap has to leave the DC before ImageList_Add, because reading its pixels requires that
  // it is not selected anywhere. The list keeps its own copy, so the bitmap can then be deleted;
  // the returned list belongs to the caller.
  SelectObject(mdc, o);
  HIMAGELIST il = ImageList_Create(w, hh, ILC_COLOR32, 1, 1);
  ImageList_Add(il, bmp, nullptr);
  DeleteObject(bmp);
  DeleteDC(mdc);
  ReleaseDC(h, sdc);
  return (LRESULT)il;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (ownState<Hd>(h, m)) return DefWindowProc(h, m, wp, lp);
  Hd* d = state<Hd>(h);
  if (!d) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_ERASEBKGND:
      // Claims the background as erased, as paint fills it; erasing here as well would flicker.
      return 1;
    case WM_PAINT:
      return onPaint(h, m, wp);
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SETFONT:
      return onSetFont(h, d, wp, lp);
    case WM_GETFONT:
      return (LRESULT)d->font;
    case WM_SETREDRAW:
      return onSetRedraw(h, d, wp);
    case WM_SIZE:
      return onSize(h, d);
    case WM_SETCURSOR:
      return onSetCursor(h, d, m, wp, lp);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, d, false, lp);
    case WM_LBUTTONDBLCLK:
      return onLButtonDown(h, d, true, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, d, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, d, lp);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, d, lp);
    case WM_KEYDOWN:
      return onKeyDown(d, wp);
    case WM_RBUTTONUP:
      return onRButtonUp(h);
    case HDM_GETITEMCOUNT:
      return count(d);
    case HDM_INSERTITEMA:
      return onInsertItem(h, d, wp, (const HDITEMA*)lp);
    case HDM_DELETEITEM:
      return onDeleteItem(h, d, wp);
    case HDM_GETITEMA:
      return onGetItem(d, wp, (HDITEMA*)lp);
    case HDM_SETITEMA:
      return onSetItem(h, d, wp, lp);
    case HDM_LAYOUT:
      return onLayout(h, d, (HDLAYOUT*)lp);
    case HDM_GETITEMRECT:
      return onGetItemRect(h, d, wp, lp);
    case HDM_HITTEST:
      return onHitTest(h, d, (HDHITTESTINFO*)lp);
    case HDM_SETIMAGELIST:
      return onSetImageList(h, d, wp, lp);
    case HDM_GETIMAGELIST:
      return (LRESULT)d->images;
    case HDM_ORDERTOINDEX:
      // A position out of range is returned unchanged.
      return inRange(d, wp) ? d->order[wp] : (LRESULT)wp;
    case HDM_GETORDERARRAY:
      return onGetOrderArray(d, wp, lp);
    case HDM_SETORDERARRAY:
      return onSetOrderArray(h, d, wp, lp);
    case HDM_SETBITMAPMARGIN:
      return onSetBitmapMargin(h, d, wp);
    case HDM_GETBITMAPMARGIN:
      return d->bitmapMargin;
    case HDM_SETHOTDIVIDER:
      return -1;
    case HDM_CREATEDRAGIMAGE:
      return onCreateDragImage(h, d, wp);
    // texts are GBK here: the wide forms are not offered
    case HDM_INSERTITEMW:
      return -1;
    case HDM_GETITEMW:
    case HDM_SETITEMW:
      return FALSE;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerHeader() { registerControlClass(WC_HEADERA, proc, 0, IDC_ARROW); }
}  // namespace ctl
