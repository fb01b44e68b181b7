// The rebar "ReBarWindow32": bands with a gripper, an image, a caption and a
// child window, laid out in rows across the bar; the last band of a row takes
// what is left of it. The user resizes bands and moves them between rows by
// dragging the gripper; the bar grows and shrinks with its rows.
#include "common.h"
#include "commctrl.h"
#include "images.h"
#include "notify.h"

namespace ctl {
namespace {

// Bands are kept in display order, and the calls that change them edit the stored records and then
// run layout. layout has arrange split the visible bands into rows and compute their rectangles,
// resizes the bar to the resulting height, places the child windows and reports a changed height.
// Painting, hit testing and dragging read those computed rectangles and row numbers, so they are
// current only after a layout. Dragging is a small state machine in Rb, driven either by the mouse
// or by RB_BEGINDRAG, RB_DRAGMOVE and RB_ENDDRAG.
const int kEdge = 2;       // space before the gripper
const int kGripper = 6;    // gripper and the gap after it
const int kChildEdge = 4;  // margin around a child with RBBS_CHILDEDGE
const int kBorder = 2;     // between rows with RBS_BANDBORDERS

// info holds what callers set, while rc and row are results that arrange overwrites. The caption
// lives in text, not in info.lpText. minimized is separate from a zero cx because it also keeps
// arrange from handing the band the spare width of its row.
struct Band {
  REBARBANDINFOA info{};
  std::string text;
  RECT rc{};
  int row = 0;
  bool minimized = false;
};

// rows, rowTop, rowHeight and height describe the last arrangement. inSize is true while the bar
// resizes itself, so that onSize ignores the WM_SIZE this causes. drag is a band index, or -1 when
// nothing is being dragged, and must be updated when the dragged band changes its index.
struct Rb {
  std::vector<Band> bands;
  HIMAGELIST il = nullptr;
  COLORREF bk = CLR_NONE, fg = CLR_NONE;
  HWND tooltip = nullptr;
  HWND notifyWnd = nullptr;
  HFONT font = nullptr;
  int rows = 0;
  std::vector<int> rowTop, rowHeight;
  int height = 0;
  bool inSize = false;
  // dragging
  int drag = -1;
  int grab = 0;
  POINT downAt{0, 0};
  bool moved = false;
};

Rb* rbOf(HWND h) { return state<Rb>(h); }

HFONT fontOf(Rb* r) { return r->font ? r->font : platform::ui::DefaultFont(); }
bool hiddenBand(const Band& b) { return (b.info.fStyle & RBBS_HIDDEN) != 0; }

// The chosen notify window may have been destroyed since it was set; the real parent then takes
// over.
HWND notifyWindow(HWND h, Rb* r) { return r->notifyWnd && IsWindow(r->notifyWnd) ? r->notifyWnd : GetParent(h); }

LRESULT sendNm(HWND h, Rb* r, UINT code, NMHDR* hdr) {
  return sendNotifyTo(notifyWindow(h, r), h, (UINT_PTR)GetDlgCtrlID(h), code, hdr);
}

// The notice record of band i: its index, style, id and item data.
NMREBAR bandRecord(Rb* r, int i) {
  NMREBAR nm{};
  nm.dwMask = RBNM_ID | RBNM_STYLE | RBNM_LPARAM;
  nm.uBand = (UINT)i;
  nm.fStyle = r->bands[i].info.fStyle;
  nm.wID = r->bands[i].info.wID;
  nm.lParam = r->bands[i].info.lParam;
  return nm;
}

LRESULT bandNote(HWND h, Rb* r, UINT code, int i) {
  NMREBAR nm = bandRecord(r, i);
  return sendNm(h, r, code, &nm.hdr);
}

// Empty text measures zero wide but still one line of the font high.
SIZE textSize(HWND h, Rb* r, const std::string& s) {
  SIZE sz{0, 0};
  HDC dc = GetDC(h);
  HGDIOBJ o = SelectObject(dc, fontOf(r));
  if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (!sz.cy) sz.cy = tm.tmHeight;
  SelectObject(dc, o);
  ReleaseDC(h, dc);
  return sz;
}

// RBBS_NOGRIPPER wins over RBBS_GRIPPERALWAYS, which wins over RBBS_FIXEDSIZE. Otherwise the
// gripper depends on the number of visible bands, so showing or hiding one band can change the
// header width of another.
bool hasGripper(Rb* r, const Band& b) {
  if (b.info.fStyle & RBBS_NOGRIPPER) return false;
  if (b.info.fStyle & RBBS_GRIPPERALWAYS) return true;
  if (b.info.fStyle & RBBS_FIXEDSIZE) return false;
  int visible = 0;
  for (auto& x : r->bands) visible += !hiddenBand(x);
  return visible > 1;
}

int gripperEnd(Rb* r, const Band& b) { return kEdge + (hasGripper(r, b) ? kGripper : 0); }

// A width given by the caller replaces the computed one entirely. Otherwise gripper, image and
// caption add up: a gripper end of 8 and a caption 30 pixels wide make 8 + 30 + 4 = 42. paint
// advances x by the same amounts, so the two must change together.
int headerWidth(HWND h, Rb* r, const Band& b) {
  if (b.info.fMask & RBBIM_HEADERSIZE) return (int)b.info.cxHeader;
  int w = gripperEnd(r, b);
  bool title = !(b.info.fStyle & RBBS_HIDETITLE);
  if (b.info.iImage >= 0 && r->il) w += imageSize(r->il).cx + 2;
  if (title && !b.text.empty()) w += textSize(h, r, b.text).cx + 4;
  return w;
}

// Half the margin goes on each side, which is why the width and height sums count it twice.
int childEdge(const Band& b) { return (b.info.fStyle & RBBS_CHILDEDGE) ? kChildEdge / 2 : 0; }

// With a header of 42, a minimum child width of 100 and RBBS_CHILDEDGE this is 42 + 100 + 2 * 2 =
// 146.
int minWidth(HWND h, Rb* r, const Band& b) { return headerWidth(h, r, b) + (int)b.info.cxMinChild + 2 * childEdge(b); }

// The tallest of child, caption and image decides. The floor of 4 also means a visible band never
// yields 0, which arrange uses to mean that no uniform height applies.
int bandHeight(HWND h, Rb* r, const Band& b) {
  int child = (int)b.info.cyMinChild;
  if ((b.info.fStyle & RBBS_VARIABLEHEIGHT) && b.info.cyChild > b.info.cyMinChild) child = (int)b.info.cyChild;
  int ht = child + 2 * childEdge(b);
  if (!b.text.empty() && !(b.info.fStyle & RBBS_HIDETITLE)) ht = std::max(ht, (int)textSize(h, r, b.text).cy + 4);
  if (b.info.iImage >= 0 && r->il) ht = std::max(ht, (int)imageSize(r->il).cy + 4);
  return std::max(ht, 4);
}

void placeChildren(HWND h, Rb* r) {
  for (size_t i = 0; i < r->bands.size(); ++i) {
    Band& b = r->bands[i];
    HWND c = b.info.hwndChild;
    if (!c || !IsWindow(c)) continue;
    if (hiddenBand(b)) {
      ShowWindow(c, SW_HIDE);
      continue;
    }
    int e = childEdge(b);
    RECT rc{b.rc.left + headerWidth(h, r, b) + e, b.rc.top + e, b.rc.right - e, b.rc.bottom - e};
    int want = (int)b.info.cyMinChild;
    // A variable-height band stretches its child over the full band height, and so does a minimum
    // height of 0, because the block below then does nothing.
    if ((b.info.fStyle & RBBS_VARIABLEHEIGHT)) want = rc.bottom - rc.top;
    if (want > 0 && want < rc.bottom - rc.top) {
      if (b.info.fStyle & RBBS_TOPALIGN) rc.bottom = rc.top + want;
      else {
        // A child of 22 in a space of 30 moves down by 4 and ends 4 above the bottom.
        rc.top += (rc.bottom - rc.top - want) / 2;
        rc.bottom = rc.top + want;
      }
    }
    NMREBARCHILDSIZE cs{};
    cs.uBand = (UINT)i;
    cs.wID = b.info.wID;
    cs.rcChild = rc;
    cs.rcBand = b.rc;
    // The parent may change rcChild during this notification, so the rectangle is read back before
    // the child is moved.
    sendNm(h, r, RBN_CHILDSIZE, &cs.hdr);
    rc = cs.rcChild;
    SetWindowPos(c, nullptr, rc.left, rc.top, std::max(0, (int)(rc.right - rc.left)),
                 std::max(0, (int)(rc.bottom - rc.top)), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

// Lays the bands out in rows for the client width; returns the bar height.
int arrange(HWND h, Rb* r, int width) {
  r->rowTop.clear();
  r->rowHeight.clear();
  bool borders = (style(h) & RBS_BANDBORDERS) != 0;
  std::vector<std::vector<int>> rows;
  int used = 0;
  // Rows are formed from minimum widths, not wished-for ones. A second band joins a row only if
  // the minimums and borders still fit, so only a band alone in its row can be wider than the bar.
  for (size_t i = 0; i < r->bands.size(); ++i) {
    Band& b = r->bands[i];
    if (hiddenBand(b)) {
      // Hidden bands keep their place in the list but get an empty rectangle, so hit testing
      // cannot find them. Their row number is not updated, which is why the row helpers skip
      // hidden bands.
      b.rc = RECT{0, 0, 0, 0};
      continue;
    }
    int mw = minWidth(h, r, b);
    bool brk = rows.empty() || (b.info.fStyle & RBBS_BREAK) || (used + mw > width && !rows.back().empty());
    if (brk) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back((int)i);
    used += mw + (borders ? kBorder : 0);
  }
  int y = 0;
  int uniform = 0;
  // Without RBS_VARHEIGHT every row takes the height of the tallest visible band in the whole bar;
  // otherwise uniform stays 0 and each row is measured by itself.
  if (!(style(h) & RBS_VARHEIGHT))
    for (auto& b : r->bands)
      if (!hiddenBand(b)) uniform = std::max(uniform, bandHeight(h, r, b));
  for (size_t k = 0; k < rows.size(); ++k) {
    auto& row = rows[k];
    int n = (int)row.size();
    std::vector<int> w(n), mins(n);
    int total = 0;
    int rh = uniform;
    for (int j = 0; j < n; ++j) {
      Band& b = r->bands[row[j]];
      mins[j] = minWidth(h, r, b);
      // The wished-for width counts only above the minimum, so a cx of 0 means as small as
      // possible.
      w[j] = std::max((int)b.info.cx, mins[j]);
      if (b.minimized) w[j] = mins[j];
      total += w[j];
      if (!uniform) rh = std::max(rh, bandHeight(h, r, b));
    }
    int gaps = borders ? kBorder * (n - 1) : 0;
    int avail = std::max(0, width - gaps);
    if (total < avail) {
      // what is left goes to the last band, or to the one before a minimized last band
      int fill = n - 1;
      while (fill > 0 && r->bands[row[fill]].minimized) --fill;
      // With a width of 400 and bands wanting 150 and 200, the spare 50 makes the last one 250. If
      // every band in the row is minimized, the first one takes the space, so the row is still
      // filled.
      w[fill] += avail - total;
    } else {
      // Excess is taken from the right, each band giving down to its minimum. At width 400, two
      // bands wanting 250 with minimums of 100 are 100 over: the last shrinks to 150 and the first
      // keeps 250.
      for (int j = n - 1; j >= 0 && total > avail; --j) {
        int give = std::min(total - avail, w[j] - mins[j]);
        w[j] -= give;
        total -= give;
      }
    }
    int x = 0;
    for (int j = 0; j < n; ++j) {
      Band& b = r->bands[row[j]];
      b.rc = RECT{x, y, x + w[j], y + rh};
      b.row = (int)k;
      x += w[j] + (borders ? kBorder : 0);
    }
    r->rowTop.push_back(y);
    r->rowHeight.push_back(rh);
    // The border lies only between rows, so the returned height ends at the bottom of the last
    // one.
    y += rh + (borders && k + 1 < rows.size() ? kBorder : 0);
  }
  r->rows = (int)rows.size();
  return y;
}

// The bar follows its rows: it takes their height (and, aligned on its
// parent, the parent's width) and tells the parent when the height changed.
void layout(HWND h, Rb* r, bool alignParent = true) {
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  HWND p = GetParent(h);
  int width = rc.right;
  // onSize passes alignParent as false, so a width the bar has just been given is laid out as it
  // is instead of being replaced by the parent's.
  bool align = alignParent && p && !(st & (CCS_NORESIZE | CCS_NOPARENTALIGN));
  if (align) {
    RECT pr;
    GetClientRect(p, &pr);
    width = pr.right;
  }
  int oldHeight = r->height;
  // The bands are arranged before the window is resized because the new height comes from the
  // rows, and the rows depend on the width.
  int ht = arrange(h, r, width);
  r->height = ht;
  if (!(st & CCS_NORESIZE) && p) {
    RECT wr;
    POINT tl = placeInParent(h, p, &wr);
    int x = tl.x, y = tl.y, cx = wr.right - wr.left;
    UINT f = SWP_NOZORDER | SWP_NOACTIVATE;
    if (align) {
      RECT pr;
      GetClientRect(p, &pr);
      x = 0;
      cx = pr.right;
      // CCS_BOTTOM contains the bit of CCS_NOMOVEY, so both bits are compared together and the
      // bottom case comes first; otherwise a bottom-aligned bar would be treated as one that keeps
      // its y.
      y = (st & 3) == CCS_BOTTOM ? pr.bottom - ht : (st & CCS_NOMOVEY) ? tl.y : 0;
    } else {
      f |= SWP_NOMOVE;
    }
    // Skipping an unchanged position and size avoids a needless round of size messages.
    if (cx != wr.right - wr.left || ht != wr.bottom - wr.top || x != tl.x || y != tl.y) {
      r->inSize = true;
      SetWindowPos(h, nullptr, x, y, cx, ht, f);
      r->inSize = false;
    }
  }
  placeChildren(h, r);
  InvalidateRect(h, nullptr, TRUE);
  // The height notice goes out last, when the stored height, the window and the children already
  // agree, so a parent that queries the bar in reply gets the new values.
  if (ht != oldHeight) {
    NMHDR nm{};
    sendNm(h, r, RBN_HEIGHTCHANGE, &nm);
  }
}

// ---- band records ----
bool validInfo(const REBARBANDINFOA* bi) { return bi && bi->cbSize >= REBARBANDINFOA_V3_SIZE; }

// Copies only the fields named in fMask and leaves the others as they were, which serves both a
// fresh band and a later change. It does not lay out; callers do that afterwards.
void setInfo(HWND h, Rb* r, Band& b, const REBARBANDINFOA* bi) {
  UINT m = bi->fMask;
  bool v6 = bi->cbSize >= REBARBANDINFOA_V6_SIZE;
  if (m & RBBIM_STYLE) b.info.fStyle = bi->fStyle;
  if (m & RBBIM_COLORS) b.info.clrFore = bi->clrFore, b.info.clrBack = bi->clrBack;
  if (m & RBBIM_TEXT) b.text = bi->lpText ? bi->lpText : "";
  if (m & RBBIM_IMAGE) b.info.iImage = bi->iImage;
  if (m & RBBIM_CHILD) {
    HWND old = b.info.hwndChild;
    // A replaced child is hidden, not destroyed, and remains a child window of the bar.
    if (old && old != bi->hwndChild && IsWindow(old)) ShowWindow(old, SW_HIDE);
    b.info.hwndChild = bi->hwndChild;
    if (bi->hwndChild && GetParent(bi->hwndChild) != h) SetParent(bi->hwndChild, h);
  }
  if (m & RBBIM_CHILDSIZE) {
    b.info.cxMinChild = bi->cxMinChild;
    b.info.cyMinChild = bi->cyMinChild;
    if (v6 || bi->cbSize > REBARBANDINFOA_V3_SIZE) {
      b.info.cyChild = bi->cyChild;
      b.info.cyMaxChild = bi->cyMaxChild;
      b.info.cyIntegral = bi->cyIntegral;
    }
  }
  if (m & RBBIM_SIZE) {
    b.info.cx = bi->cx;
    // An explicit size ends the minimized state, which would otherwise override it in arrange.
    b.minimized = false;
  }
  if (m & RBBIM_BACKGROUND) b.info.hbmBack = bi->hbmBack;
  if (m & RBBIM_ID) b.info.wID = bi->wID;
  // A caller with the short V3 record has no memory for the fields after wID, so they must not be
  // read even if the mask names them.
  if (bi->cbSize > REBARBANDINFOA_V3_SIZE) {
    if (m & RBBIM_IDEALSIZE) b.info.cxIdeal = bi->cxIdeal;
    if (m & RBBIM_LPARAM) b.info.lParam = bi->lParam;
    if (m & RBBIM_HEADERSIZE) b.info.cxHeader = bi->cxHeader;
  }
  // Only this mask bit is remembered. It tells headerWidth that the caller fixed the header, and
  // it stays set through later changes that do not mention it.
  b.info.fMask |= m & RBBIM_HEADERSIZE;
  (void)h;
  (void)r;
}

void getInfo(HWND h, Rb* r, const Band& b, REBARBANDINFOA* bi) {
  UINT m = bi->fMask;
  if (m & RBBIM_STYLE) bi->fStyle = b.info.fStyle;
  if (m & RBBIM_COLORS) bi->clrFore = b.info.clrFore, bi->clrBack = b.info.clrBack;
  if ((m & RBBIM_TEXT) && bi->lpText && bi->cch > 0) {
    // Text is cut to leave room for the terminator: a cch of 5 takes at most 4 bytes.
    size_t n = std::min(b.text.size(), (size_t)bi->cch - 1);
    memcpy(bi->lpText, b.text.data(), n);
    bi->lpText[n] = 0;
  }
  if (m & RBBIM_IMAGE) bi->iImage = b.info.iImage;
  if (m & RBBIM_CHILD) bi->hwndChild = b.info.hwndChild;
  if (m & RBBIM_CHILDSIZE) {
    bi->cxMinChild = b.info.cxMinChild;
    bi->cyMinChild = b.info.cyMinChild;
    if (bi->cbSize > REBARBANDINFOA_V3_SIZE) {
      bi->cyChild = b.info.cyChild;
      bi->cyMaxChild = b.info.cyMaxChild;
      bi->cyIntegral = b.info.cyIntegral;
    }
  }
  // The size reported is the width on screen, which can differ from the stored cx after arrange
  // has filled or shortened the row.
  if (m & RBBIM_SIZE) bi->cx = (UINT)(b.rc.right - b.rc.left);
  if (m & RBBIM_BACKGROUND) bi->hbmBack = b.info.hbmBack;
  if (m & RBBIM_ID) bi->wID = b.info.wID;
  if (bi->cbSize > REBARBANDINFOA_V3_SIZE) {
    if (m & RBBIM_IDEALSIZE) bi->cxIdeal = b.info.cxIdeal;
    if (m & RBBIM_LPARAM) bi->lParam = b.info.lParam;
    if (m & RBBIM_HEADERSIZE) bi->cxHeader = (UINT)headerWidth(h, r, b);
  }
}

// ---- rows as the user rearranges them ----
int rowStart(Rb* r, int row) {
  for (size_t i = 0; i < r->bands.size(); ++i)
    if (!hiddenBand(r->bands[i]) && r->bands[i].row == row) return (int)i;
  return -1;
}

// Returns band indexes in display order, so neighbours in the result are neighbours on screen.
std::vector<int> rowBands(Rb* r, int row) {
  std::vector<int> v;
  for (size_t i = 0; i < r->bands.size(); ++i)
    if (!hiddenBand(r->bands[i]) && r->bands[i].row == row) v.push_back((int)i);
  return v;
}

// Moves band i to the end of row `row` (rows >= the count make a new row).
int moveToRow(HWND h, Rb* r, int i, int row) {
  // The band is copied out because the erase below shifts the elements after it, and any reference
  // into the vector would then mean another band or none.
  Band b = r->bands[i];
  int oldRow = b.row;
  // the next band of the old row starts that row when b did
  bool wasStart = rowStart(r, oldRow) == i;
  if (wasStart && i + 1 < (int)r->bands.size() && r->bands[i + 1].row == oldRow)
    r->bands[i + 1].info.fStyle |= RBBS_BREAK;
  r->bands.erase(r->bands.begin() + i);
  // The band joins the end of an existing row, so it must not force a break; the cases below set
  // the flag again where it has to start a row.
  b.info.fStyle &= ~RBBS_BREAK;
  b.minimized = false;
  int at;
  if (row >= r->rows) {
    at = (int)r->bands.size();
    b.info.fStyle |= RBBS_BREAK;
  } else {
    // Finds the place after the last visible band in the target row or above it. If the remaining
    // bands lie in rows 0, 0, 1, a move to row 0 inserts at index 2.
    at = 0;
    for (size_t k = 0; k < r->bands.size(); ++k)
      if (r->bands[k].row <= row && !hiddenBand(r->bands[k])) at = (int)k + 1;
    if (rowStart(r, row) < 0) b.info.fStyle |= RBBS_BREAK;
  }
  r->bands.insert(r->bands.begin() + at, b);
  layout(h, r);
  (void)h;
  return at;
}

// Dragging the gripper of band `drag` to x (its left edge plus the grab) and y.
void dragTo(HWND h, Rb* r, POINT p) {
  // The index is checked on each move because bands can be deleted while a drag is under way.
  int i = r->drag;
  if (i < 0 || i >= (int)r->bands.size()) return;
  Band& b = r->bands[i];
  // another row under the mouse: the band moves there (not with a fixed order)
  if (!(style(h) & RBS_FIXEDORDER) && r->rows > 0) {
    int target = b.row;
    if (p.y < 0 && b.row > 0) target = b.row - 1;
    else if (p.y >= r->height) target = r->rows;  // below the bar: a row of its own
    else
      for (int k = 0; k < r->rows; ++k)
        if (p.y >= r->rowTop[k] && p.y < r->rowTop[k] + r->rowHeight[k]) target = k;
    // A band already alone in its row would gain nothing from a new row below the bar, so that
    // move is skipped and the drag goes on within the row.
    bool alone = rowBands(r, b.row).size() == 1;
    if (target != b.row && !(alone && target >= r->rows)) {
      // The move gives the band a new index, which the drag must follow. It also leaves b
      // referring to another element, hence the immediate return.
      r->drag = moveToRow(h, r, i, target);
      r->grab = std::min(r->grab, 4);
      return;
    }
  }
  // within the row: the band's left edge follows, the band before gives or takes
  std::vector<int> row = rowBands(r, b.row);
  auto pos = std::find(row.begin(), row.end(), i);
  // The first band of a row has no neighbour on its left to trade width with, so its edge stays
  // put.
  if (pos == row.begin()) return;
  Band& prev = r->bands[*(pos - 1)];
  int left = p.x - r->grab;
  int minPrev = minWidth(h, r, prev);
  int maxLeft = b.rc.right - minWidth(h, r, b);
  // The edge stays where both bands keep their minimum. With the previous band starting at 0 with
  // minimum 60, and this one ending at 400 with minimum 100, it moves between 60 and 300.
  left = std::max((int)prev.rc.left + minPrev, std::min(left, maxLeft));
  int delta = left - b.rc.left;
  if (!delta) return;
  // Both widths start from the rectangles on screen, since a stored cx may be out of date after
  // filling. What one gains the other loses: a shift of 30 turns 200 and 200 into 230 and 170, so
  // the row total is unchanged.
  prev.info.cx = (UINT)(prev.rc.right - prev.rc.left + delta);
  b.info.cx = (UINT)(b.rc.right - b.rc.left - delta);
  prev.minimized = b.minimized = false;
  layout(h, r);
}

// Works by setting wishes and letting arrange settle them. The other bands of the row ask for 0
// and fall to their minimums, while this one asks for the whole bar and is cut back to what
// remains. With ideal set and an ideal width stored, it asks for that plus its header.
void maximize(HWND h, Rb* r, int i, bool ideal) {
  Band& b = r->bands[i];
  for (int k : rowBands(r, b.row))
    if (k != i) {
      r->bands[k].info.cx = 0;
      r->bands[k].minimized = false;
    }
  b.minimized = false;
  RECT rc;
  GetClientRect(h, &rc);
  b.info.cx = ideal && b.info.cxIdeal ? (UINT)(b.info.cxIdeal + headerWidth(h, r, b)) : (UINT)rc.right;
  layout(h, r);
}

// The flag is needed besides the zero width, because arrange would otherwise give a last band all
// the spare space again.
void minimize(HWND h, Rb* r, int i) {
  Band& b = r->bands[i];
  b.info.cx = 0;
  b.minimized = true;
  layout(h, r);
}

// Points are in client coordinates. The gripper test comes before the caption test because the
// header width includes the gripper.
int hitTest(HWND h, Rb* r, POINT p, UINT* flags) {
  for (size_t i = 0; i < r->bands.size(); ++i) {
    Band& b = r->bands[i];
    if (hiddenBand(b) || !PtInRect(&b.rc, p)) continue;
    int x = p.x - b.rc.left;
    if (hasGripper(r, b) && x < gripperEnd(r, b)) *flags = RBHT_GRABBER;
    else if (x < headerWidth(h, r, b)) *flags = RBHT_CAPTION;
    else *flags = RBHT_CLIENT;
    return (int)i;
  }
  *flags = RBHT_NOWHERE;
  return -1;
}

// ---- painting ----
void paint(HWND h, HDC dc) {
  Rb* r = rbOf(h);
  RECT rc;
  GetClientRect(h, &rc);
  // System brushes are not ours to delete, so the condition is repeated below and only a brush
  // created here is freed.
  HBRUSH bk = r->bk == CLR_NONE || r->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(r->bk);
  FillRect(dc, &rc, bk);
  if (r->bk != CLR_NONE && r->bk != CLR_DEFAULT) DeleteObject(bk);
  HGDIOBJ of = SelectObject(dc, fontOf(r));
  SetBkMode(dc, TRANSPARENT);
  bool borders = (style(h) & RBS_BANDBORDERS) != 0;
  for (auto& b : r->bands) {
    if (hiddenBand(b)) continue;
    RECT br = b.rc;
    if (b.info.hbmBack) {
      BITMAP bm{};
      GetObject(b.info.hbmBack, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ o = SelectObject(mem, b.info.hbmBack);
      // The bitmap is tiled from the band's corner, with the last tile cut at its edges. The size
      // checks matter: if GetObject fails the sizes stay 0, and a step of 0 would never end the
      // loop.
      for (int y = br.top; bm.bmHeight > 0 && y < br.bottom; y += bm.bmHeight)
        for (int x = br.left; bm.bmWidth > 0 && x < br.right; x += bm.bmWidth)
          BitBlt(dc, x, y, std::min((int)bm.bmWidth, (int)br.right - x), std::min((int)bm.bmHeight, (int)br.bottom - y),
                 mem, 0, 0, SRCCOPY);
      SelectObject(mem, o);
      DeleteDC(mem);
    } else if (b.info.clrBack != CLR_DEFAULT && b.info.clrBack != CLR_NONE) {
      HBRUSH bb = CreateSolidBrush(b.info.clrBack);
      FillRect(dc, &br, bb);
      DeleteObject(bb);
    }
    int x = br.left + kEdge;
    if (hasGripper(r, b)) {
      RECT g{x, br.top + 2, x + 3, br.bottom - 2};
      DrawEdge(dc, &g, BDR_RAISEDINNER, BF_RECT);
      x += kGripper;
    }
    if (b.info.iImage >= 0 && r->il) {
      SIZE is = imageSize(r->il);
      ImageList_Draw(r->il, b.info.iImage, dc, x, (br.top + br.bottom - is.cy) / 2, ILD_TRANSPARENT);
      x += is.cx + 2;
    }
    if (!b.text.empty() && !(b.info.fStyle & RBBS_HIDETITLE)) {
      // A band's own text colour wins over the bar's, which wins over the system colour.
      COLORREF fg = r->fg != CLR_NONE && r->fg != CLR_DEFAULT ? r->fg : GetSysColor(COLOR_BTNTEXT);
      if (b.info.clrFore != CLR_DEFAULT && b.info.clrFore != CLR_NONE) fg = b.info.clrFore;
      SetTextColor(dc, fg);
      RECT tr{x, br.top, br.left + headerWidth(h, r, b), br.bottom};
      DrawText(dc, b.text.c_str(), (int)b.text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // The line is drawn in the gap that arrange leaves to the left of a band; the first band of a
    // row starts at 0 and has none.
    if (borders && br.left > 0) {
      RECT l{br.left - kBorder, br.top, br.left, br.bottom};
      DrawEdge(dc, &l, EDGE_ETCHED, BF_LEFT);
    }
  }
  if (borders)
    for (int k = 1; k < r->rows; ++k) {
      RECT l{0, r->rowTop[k] - kBorder, rc.right, r->rowTop[k]};
      DrawEdge(dc, &l, EDGE_ETCHED, BF_TOP);
    }
  SelectObject(dc, of);
}

// The point of RB_BEGINDRAG and RB_DRAGMOVE: packed in lParam, or the cursor
// where lParam is -1.
POINT dragPoint(HWND h, LPARAM lp) {
  POINT p;
  if (lp == -1) {
    GetCursorPos(&p);
    ScreenToClient(h, &p);
  } else {
    p = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  }
  return p;
}

// Guards the band numbers that callers send. The cast turns a -1 passed as WPARAM negative, so it
// is refused too.
bool bandIndex(Rb* r, WPARAM wp) { return (int)wp >= 0 && (int)wp < (int)r->bands.size(); }

// A band at its smallest size grows to its largest, any other shrinks.
void toggleSize(HWND h, Rb* r, int i) {
  Band& b = r->bands[i];
  if (b.rc.right - b.rc.left > minWidth(h, r, b)) minimize(h, r, i);
  else maximize(h, r, i, false);
}

// grab keeps the distance from the band's left edge to the mouse, so the edge does not jump to the
// pointer at the first move.
void beginDrag(Rb* r, int i, POINT p) {
  r->drag = i;
  r->grab = p.x - r->bands[i].rc.left;
  r->downAt = p;
  r->moved = false;
}

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Rb* r = new Rb;
  setState(h, r);
  r->notifyWnd = ((CREATESTRUCT*)lp)->hwndParent;
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onCreate(HWND h, Rb* r) {
  layout(h, r);
  return 0;
}

LRESULT onSize(HWND h, Rb* r) {
  // While the bar sets its own size, the code that does so runs the layout itself; a nested one
  // here would repeat the work.
  if (r->inSize) return 0;
  RECT before{0, 0, 0, r->height};
  layout(h, r, false);
  if (style(h) & RBS_AUTOSIZE) {
    NMRBAUTOSIZE nm{};
    GetClientRect(h, &nm.rcTarget);
    nm.rcActual = RECT{0, 0, nm.rcTarget.right, r->height};
    nm.fChanged = before.bottom != r->height;
    sendNm(h, r, RBN_AUTOSIZE, &nm.hdr);
  }
  return 0;
}

LRESULT onSetFont(HWND h, Rb* r, WPARAM wp) {
  r->font = (HFONT)wp;
  layout(h, r);
  return 0;
}

// The children's commands and notifications go on to the parent.
LRESULT onChildMessage(HWND h, Rb* r, UINT m, WPARAM wp, LPARAM lp) {
  // The message passes through unchanged, so the receiver sees the child's own id and handle, and
  // its answer returns to the child.
  HWND to = notifyWindow(h, r);
  return to ? SendMessage(to, m, wp, lp) : 0;
}

LRESULT onSetCursor(HWND h, Rb* r, UINT m, WPARAM wp, LPARAM lp) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(h, &p);
  UINT f;
  // The test on wp leaves the cursor over child windows to the default handling.
  if ((HWND)wp == h && hitTest(h, r, p, &f) >= 0 && f == RBHT_GRABBER) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    return TRUE;
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onLButtonDown(HWND h, Rb* r, POINT pt) {
  UINT f;
  int i = hitTest(h, r, pt, &f);
  if (i < 0 || (f != RBHT_GRABBER && f != RBHT_CAPTION)) return 0;
  // A nonzero answer from the parent forbids the drag, so nothing may be recorded or captured
  // before asking.
  if (bandNote(h, r, RBN_BEGINDRAG, i)) return 0;
  beginDrag(r, i, pt);
  SetCapture(h);
  return 0;
}

LRESULT onMouseMove(HWND h, Rb* r, POINT pt) {
  if (r->drag >= 0 && GetCapture() == h) {
    // Movement under 2 pixels in both directions still counts as a click, which onLButtonUp treats
    // differently. Once the limit is passed, moved stays true even if the mouse comes back.
    if (!r->moved && abs(pt.x - r->downAt.x) < 2 && abs(pt.y - r->downAt.y) < 2) return 0;
    r->moved = true;
    dragTo(h, r, pt);
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Rb* r) {
  if (r->drag < 0) return 0;
  // Index and moved flag are saved first because ReleaseCapture sends WM_CAPTURECHANGED, whose
  // handler resets the drag. The band count is then checked, since bands may have gone during the
  // drag.
  int i = r->drag;
  bool moved = r->moved;
  r->drag = -1;
  if (GetCapture() == h) ReleaseCapture();
  if (i < (int)r->bands.size()) {
    // a click on the gripper toggles between the smallest and the largest size
    if (!moved && !(style(h) & RBS_DBLCLKTOGGLE) && !(r->bands[i].info.fStyle & RBBS_FIXEDSIZE)) toggleSize(h, r, i);
    bandNote(h, r, RBN_ENDDRAG, i);
    if (moved) {
      NMHDR nm{};
      sendNm(h, r, RBN_LAYOUTCHANGED, &nm);
    }
  }
  return 0;
}

LRESULT onLButtonDblClk(HWND h, Rb* r, POINT pt) {
  UINT f;
  int i = hitTest(h, r, pt, &f);
  if (i >= 0 && (style(h) & RBS_DBLCLKTOGGLE) && (f == RBHT_GRABBER || f == RBHT_CAPTION)) toggleSize(h, r, i);
  return 0;
}

LRESULT onCaptureChanged(HWND h, Rb* r, LPARAM lp) {
  // The message also arrives when the bar takes the capture it already holds; lParam is then the
  // bar itself and the drag must survive.
  if ((HWND)lp != h) r->drag = -1;
  return 0;
}

LRESULT onInsertBand(HWND h, Rb* r, WPARAM wp, const REBARBANDINFOA* bi) {
  if (!validInfo(bi)) return FALSE;
  Band b;
  b.info.cbSize = sizeof b.info;
  // 0 is a valid image index, so a band without an image needs -1; the record would otherwise
  // start out showing the first image.
  b.info.iImage = -1;
  b.info.clrFore = b.info.clrBack = CLR_DEFAULT;
  setInfo(h, r, b, bi);
  int at = (int)wp;
  // An index out of range, such as -1, appends the band.
  if (at < 0 || at > (int)r->bands.size()) at = (int)r->bands.size();
  r->bands.insert(r->bands.begin() + at, b);
  layout(h, r);
  return TRUE;
}

LRESULT onDeleteBand(HWND h, Rb* r, WPARAM wp) {
  if (!bandIndex(r, wp)) return FALSE;
  int i = (int)wp;
  // This notice goes out while the band can still be queried. The second one uses a record copied
  // before the erase, because the index then no longer refers to this band.
  bandNote(h, r, RBN_DELETINGBAND, i);
  HWND c = r->bands[i].info.hwndChild;
  NMREBAR nm = bandRecord(r, i);  // sent once the band is gone
  // a band that started a row hands the start on
  if ((r->bands[i].info.fStyle & RBBS_BREAK) && i + 1 < (int)r->bands.size() && r->bands[i + 1].row == r->bands[i].row)
    r->bands[i + 1].info.fStyle |= RBBS_BREAK;
  r->bands.erase(r->bands.begin() + i);
  // The child window is only hidden; destroying it remains the business of its owner.
  if (c && IsWindow(c)) ShowWindow(c, SW_HIDE);
  sendNm(h, r, RBN_DELETEDBAND, &nm.hdr);
  layout(h, r);
  return TRUE;
}

LRESULT onSetBandInfo(HWND h, Rb* r, WPARAM wp, const REBARBANDINFOA* bi) {
  if (!validInfo(bi) || !bandIndex(r, wp)) return FALSE;
  setInfo(h, r, r->bands[wp], bi);
  layout(h, r);
  return TRUE;
}

LRESULT onGetBandInfo(HWND h, Rb* r, WPARAM wp, REBARBANDINFOA* bi) {
  if (!validInfo(bi) || !bandIndex(r, wp)) return FALSE;
  getInfo(h, r, r->bands[wp], bi);
  return TRUE;
}

// wp is a band index, not a row number; the height returned is that of the row holding the band.
LRESULT onGetRowHeight(Rb* r, WPARAM wp) {
  if (!bandIndex(r, wp) || hiddenBand(r->bands[wp])) return 0;
  int row = r->bands[wp].row;
  return row < (int)r->rowHeight.size() ? r->rowHeight[row] : 0;
}

LRESULT onGetRect(Rb* r, WPARAM wp, LPARAM lp) {
  if (!bandIndex(r, wp) || !lp) return FALSE;
  *(RECT*)lp = r->bands[wp].rc;
  return TRUE;
}

LRESULT onGetBandBorders(HWND h, Rb* r, WPARAM wp, LPARAM lp) {
  if (!bandIndex(r, wp) || !lp) return 0;
  RECT* b = (RECT*)lp;
  int e = childEdge(r->bands[wp]);
  *b = RECT{headerWidth(h, r, r->bands[wp]) + e, e, e, e};
  return 0;
}

LRESULT onIdToIndex(Rb* r, WPARAM wp) {
  // If several bands share an id, the first in display order is returned.
  for (size_t i = 0; i < r->bands.size(); ++i)
    if (r->bands[i].info.wID == (UINT)wp) return (LRESULT)i;
  return -1;
}

LRESULT onMaximizeBand(HWND h, Rb* r, WPARAM wp, LPARAM lp) {
  if (bandIndex(r, wp)) maximize(h, r, (int)wp, lp != 0);
  return 0;
}

LRESULT onMinimizeBand(HWND h, Rb* r, WPARAM wp) {
  if (bandIndex(r, wp)) minimize(h, r, (int)wp);
  return 0;
}

LRESULT onShowBand(HWND h, Rb* r, WPARAM wp, LPARAM lp) {
  if (!bandIndex(r, wp)) return FALSE;
  if (lp) r->bands[wp].info.fStyle &= ~RBBS_HIDDEN;
  else r->bands[wp].info.fStyle |= RBBS_HIDDEN;
  // A hidden band stays in the list, so the indexes of the others do not shift; the layout closes
  // its gap and hides its child.
  layout(h, r);
  return TRUE;
}

LRESULT onMoveBand(HWND h, Rb* r, WPARAM wp, LPARAM lp) {
  if (!bandIndex(r, wp) || !bandIndex(r, (WPARAM)lp)) return FALSE;
  Band b = r->bands[wp];
  r->bands.erase(r->bands.begin() + wp);
  // lp is the index the band has after the move. With A, B, C, moving 0 to 2 erases A and inserts
  // it at the end, giving B, C, A.
  r->bands.insert(r->bands.begin() + lp, b);
  layout(h, r);
  return TRUE;
}

LRESULT onHitTest(HWND h, Rb* r, RBHITTESTINFO* hi) {
  if (!hi) return -1;
  hi->iBand = hitTest(h, r, hi->pt, &hi->flags);
  return hi->iBand;
}

LRESULT onSetBarInfo(HWND h, Rb* r, const REBARINFO* ri) {
  if (!ri || ri->cbSize < sizeof(REBARINFO)) return FALSE;
  if (ri->fMask & RBIM_IMAGELIST) r->il = ri->himl;
  // Image size enters both header width and band height, so a new list can change the rows.
  layout(h, r);
  return TRUE;
}

LRESULT onGetBarInfo(Rb* r, REBARINFO* ri) {
  if (!ri || ri->cbSize < sizeof(REBARINFO)) return FALSE;
  if (ri->fMask & RBIM_IMAGELIST) ri->himl = r->il;
  return TRUE;
}

LRESULT onSetToolTips(Rb* r, WPARAM wp) {
  r->tooltip = (HWND)wp;
  return 0;
}

LRESULT onSetParent(HWND h, Rb* r, WPARAM wp) {
  // The old value is read through notifyWindow, so the caller gets the window that was really
  // receiving the notices, even if the stored one no longer exists.
  HWND old = notifyWindow(h, r);
  r->notifyWnd = (HWND)wp;
  return (LRESULT)old;
}

LRESULT onSizeToRect(HWND h, Rb* r, const RECT* rc) {
  if (!rc) return FALSE;
  int before = r->height;
  // The flag suppresses the layout in onSize, and the explicit one below runs once with the
  // requested width. The result tells whether the bar's height changed.
  r->inSize = true;
  SetWindowPos(h, nullptr, 0, 0, rc->right - rc->left, rc->bottom - rc->top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  r->inSize = false;
  layout(h, r, false);
  return before != r->height;
}

LRESULT onBeginDrag(HWND h, Rb* r, WPARAM wp, LPARAM lp) {
  // No capture is taken here, so onMouseMove stays out of a drag that the program steers, unless
  // the bar already holds the capture.
  if (bandIndex(r, wp)) beginDrag(r, (int)wp, dragPoint(h, lp));
  return 0;
}

LRESULT onDragMove(HWND h, Rb* r, LPARAM lp) {
  if (r->drag < 0) return 0;
  POINT p = dragPoint(h, lp);
  // Marking the drag as moved keeps a later button release from being taken for a click that
  // toggles the size.
  r->moved = true;
  dragTo(h, r, p);
  return 0;
}

LRESULT onEndDrag(Rb* r) {
  r->drag = -1;
  return 0;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Rb* r = rbOf(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return releaseState(h, r, m, wp, lp);
  }
  // Messages can arrive before WM_NCCREATE has attached the state, and the handlers below all use
  // r without checking it.
  if (!r) return DefWindowProc(h, m, wp, lp);
  // Unpacked for every message, but only the mouse cases use it; for others lParam is no point and
  // the value means nothing.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (m) {
    case WM_CREATE:
      return onCreate(h, r);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SIZE:
      return onSize(h, r);
    case WM_SETFONT:
      return onSetFont(h, r, wp);
    case WM_GETFONT:
      return (LRESULT)r->font;
    case WM_COMMAND:
    case WM_NOTIFY:
      return onChildMessage(h, r, m, wp, lp);
    case WM_SETCURSOR:
      return onSetCursor(h, r, m, wp, lp);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, r, pt);
    case WM_MOUSEMOVE:
      return onMouseMove(h, r, pt);
    case WM_LBUTTONUP:
      return onLButtonUp(h, r);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, r, pt);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, r, lp);
    case RB_INSERTBANDA:
      return onInsertBand(h, r, wp, (const REBARBANDINFOA*)lp);
    case RB_DELETEBAND:
      return onDeleteBand(h, r, wp);
    case RB_SETBANDINFOA:
      return onSetBandInfo(h, r, wp, (const REBARBANDINFOA*)lp);
    case RB_GETBANDINFOA:
      return onGetBandInfo(h, r, wp, (REBARBANDINFOA*)lp);
    case RB_GETBANDCOUNT:
      return (LRESULT)r->bands.size();
    case RB_GETROWCOUNT:
      return r->rows;
    case RB_GETROWHEIGHT:
      return onGetRowHeight(r, wp);
    case RB_GETBARHEIGHT:
      return r->height;
    case RB_GETRECT:
      return onGetRect(r, wp, lp);
    case RB_GETBANDBORDERS:
      return onGetBandBorders(h, r, wp, lp);
    case RB_IDTOINDEX:
      return onIdToIndex(r, wp);
    case RB_MAXIMIZEBAND:
      return onMaximizeBand(h, r, wp, lp);
    case RB_MINIMIZEBAND:
      return onMinimizeBand(h, r, wp);
    case RB_SHOWBAND:
      return onShowBand(h, r, wp, lp);
    case RB_MOVEBAND:
      return onMoveBand(h, r, wp, lp);
    case RB_HITTEST:
      return onHitTest(h, r, (RBHITTESTINFO*)lp);
    case RB_SETBARINFO:
      return onSetBarInfo(h, r, (const REBARINFO*)lp);
    case RB_GETBARINFO:
      return onGetBarInfo(r, (REBARINFO*)lp);
    case RB_SETBKCOLOR:
      return replaceAndRepaint(h, r->bk, lp, TRUE);
    case RB_GETBKCOLOR:
      return r->bk;
    case RB_SETTEXTCOLOR:
      return replaceAndRepaint(h, r->fg, lp, TRUE);
    case RB_GETTEXTCOLOR:
      return r->fg;
    case RB_SETTOOLTIPS:
      return onSetToolTips(r, wp);
    case RB_GETTOOLTIPS:
      return (LRESULT)r->tooltip;
    case RB_SETPARENT:
      return onSetParent(h, r, wp);
    case RB_SIZETORECT:
      return onSizeToRect(h, r, (const RECT*)lp);
    case RB_BEGINDRAG:
      return onBeginDrag(h, r, wp, lp);
    case RB_DRAGMOVE:
      return onDragMove(h, r, lp);
    case RB_ENDDRAG:
      return onEndDrag(r);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerReBar() { registerControlClass(REBARCLASSNAME, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl
