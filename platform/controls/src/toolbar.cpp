// The toolbar "ToolbarWindow32": buttons with images from added bitmaps or
// image lists and texts from a string pool, laid out in rows; clicks become
// WM_COMMAND to the notify window; check groups, drop-downs, hot tracking,
// custom draw, tool tips for buttons, saving the layout in the registry and
// the customize dialog.
#include <memory>

#include "toolbar_internal.h"
#if __has_include("platform/commctrl/imagelist.h")
#include "platform/commctrl/imagelist.h"
// Without the image-list header the TB_*IMAGELIST messages still store their handles, but drawing
// then uses only the bitmaps added with TB_ADDBITMAP.
#define TB_HAVE_IMAGELIST 1
#endif

namespace ctl {
namespace {

const int kDropWidth = 14;       // the arrow part of a split drop-down button
const int kWholeDropWidth = 10;  // the arrow inside a whole drop-down button

// One button of the bar. Code elsewhere refers to it by its position in Tb::buttons or by
// tb.idCommand, so positions held in `hot` and `pressed` go stale when the vector changes.
struct Button {
  TBBUTTON tb{};
  // Shared, so copies of a Button made by vector growth, onMoveButton or restore keep the same
  // characters alive, and a c_str() stored in tb.iString stays valid. When set, it wins over the
  // pool index in tb.iString.
  std::shared_ptr<std::string> own;  // text given through TB_SETBUTTONINFO or as a pointer
  int cx = 0;                        // fixed width (TBIF_SIZE), 0 for computed
  // Client coordinates written by layoutWidth; an empty rectangle for a hidden button. Hit
  // testing, painting and tool tips all read it, so a change that affects sizes must go through
  // layout.
  RECT rc{};
};

// One added strip of images, laid side by side. Image numbers run on through the strips in the
// order they were added, so a strip's position in the vector must not change.
struct Bitmap {
  HINSTANCE inst = nullptr;
  // A resource id when `inst` is set, otherwise the bitmap handle itself.
  UINT_PTR id = 0;
  // Null for the reserved standard images, which take up index numbers but draw nothing.
  HBITMAP bmp = nullptr;
  // True when the toolbar loaded the bitmap from a module and so must delete it; a handle passed
  // in by the caller is left alone.
  bool owned = false;
  // How many image numbers the strip takes. Changing it shifts the numbers of the strips after it.
  int count = 0;
};

// State of one toolbar window, created in WM_NCCREATE and released in WM_NCDESTROY. Setters change
// the settings here and then call layout, which recomputes effW, effH, rows and the button
// rectangles from them.
struct Tb {
  std::vector<Button> buttons;
  std::vector<std::string> strings;
  std::vector<Bitmap> bitmaps;
  int btnW = 24, btnH = 22;  // button size asked for (TB_SETBUTTONSIZE)
  int bmpW = 16, bmpH = 15;  // image size
  int padX = 8, padY = 7;
  // Zero in either means no limit on that side.
  int minW = 0, maxW = 0;    // TB_SETBUTTONWIDTH
  // Derived by measure from the sizes above; do not set these directly, since the next layout
  // overwrites them.
  int effW = 24, effH = 22;  // button size after measuring texts and images
  int indent = 0;
  int maxTextRows = 1;
  DWORD exStyle = 0;
  DWORD dtMask = 0, dtFlags = 0;
  // Size of the caller's TBBUTTON, used as the stride when reading button arrays. Zero is taken as
  // sizeof(TBBUTTON).
  UINT structSize = sizeof(TBBUTTON);
  HWND tooltip = nullptr;
  bool ownTooltip = false;  // created by the toolbar, destroyed with it
  // The ids as they were when registered, which lets syncTips remove the old tools even after a
  // button got another command id.
  std::vector<int> tipIds;  // tools registered with the tooltip
  HWND notifyWnd = nullptr;
  HIMAGELIST il = nullptr, hotIl = nullptr, disIl = nullptr;
  HFONT font = nullptr;
  // Index of the highlighted button, -1 for none. Code that inserts, moves or removes buttons has
  // to reset or shift it.
  int hot = -1;
  int pressed = -1;  // index of the button pressed with the mouse
  // True from a button press until release or loss of capture. It is cleared before ReleaseCapture
  // is called, so onCaptureChanged does not treat a normal release as a cancelled press.
  bool tracking = false;
  // Set while a leave notice from TrackMouseEvent is pending, so it is requested once per visit of
  // the mouse.
  bool mouseIn = false;
  // Set around the toolbar's own SetWindowPos, so that the resulting WM_SIZE does not start
  // autoSize again.
  bool inSize = false;
  int rows = 1;
  bool rowsFixed = false;  // TB_SETROWS chose the wraps; kept until the next resize
  TBINSERTMARK mark{-1, 0};
  COLORREF markColor = 0;
  bool anchor = false;
};

Tb* tbOf(HWND h) { return state<Tb>(h); }

bool isSep(const Button& b) { return (b.tb.fsStyle & TBSTYLE_SEP) != 0; }
bool hidden(const Button& b) { return (b.tb.fsState & TBSTATE_HIDDEN) != 0; }

// Finds the first button with the command id. With duplicate ids, and separators often share one,
// the later ones cannot be reached this way.
int indexOf(Tb* t, int id) {
  for (size_t i = 0; i < t->buttons.size(); ++i)
    if (t->buttons[i].tb.idCommand == id) return (int)i;
  return -1;
}

// Looks at the button's own string first, then at the pool. An iString outside the pool, such as
// -1, gives an empty text.
std::string buttonText(Tb* t, const Button& b) {
  if (b.own) return *b.own;
  INT_PTR s = b.tb.iString;
  if (s >= 0 && s < (INT_PTR)t->strings.size()) return t->strings[s];
  return std::string();
}

// Decides whether a label is drawn, and so also whether it takes part in measuring and whether
// onNotify offers it as a tool tip. The mixed-buttons style hides labels only together with
// TBSTYLE_LIST, and BTNS_SHOWTEXT brings a single one back.
bool showsText(HWND h, Tb* t, const Button& b) {
  if (t->maxTextRows <= 0 || isSep(b)) return false;
  if ((style(h) & TBSTYLE_LIST) && (t->exStyle & TBSTYLE_EX_MIXEDBUTTONS) && !(b.tb.fsStyle & BTNS_SHOWTEXT))
    return false;
  return !buttonText(t, b).empty();
}

// The text without '&' prefix marks ("&&" is one '&').
std::string stripPrefix(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // Skips the mark and lets the next character through unexamined, so "Save && E&xit" becomes
    // "Save & Exit". A single '&' at the very end has nothing to mark and is kept.
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
    }
    r += s[i];
  }
  return r;
}

HFONT fontOf(Tb* t) { return t->font ? t->font : platform::ui::DefaultFont(); }

// Measures in the toolbar's font without the prefix marks, because those are not drawn as
// characters. The old font is selected back before the DC is released.
SIZE textSize(HWND h, Tb* t, const std::string& s) {
  SIZE sz{0, 0};
  HDC dc = GetDC(h);
  HGDIOBJ o = SelectObject(dc, fontOf(t));
  std::string v = stripPrefix(s);
  // An empty string has no extent of its own; it gets width 0 but the height of a text line.
  if (v.empty()) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    sz.cy = tm.tmHeight;
  } else {
    GetTextExtentPoint32(dc, v.c_str(), (int)v.size(), &sz);
  }
  SelectObject(dc, o);
  ReleaseDC(h, dc);
  return sz;
}

int imageCount(Tb* t) {
  int n = 0;
  for (auto& b : t->bitmaps) n += b.count;
  return n;
}

bool hasImage(Tb*, const Button& b) {
  // I_IMAGECALLBACK counts as an image although the parent may later answer with none: the space
  // has to be reserved before the question is asked in paintButton.
  int i = b.tb.iBitmap;
  return i >= 0 || i == I_IMAGECALLBACK;
}

// The width of one button's own contents (list buttons and auto-size ones).
int contentWidth(HWND h, Tb* t, const Button& b) {
  bool list = (style(h) & TBSTYLE_LIST) != 0;
  bool img = hasImage(t, b);
  int w;
  if (showsText(h, t, b)) {
    int tw = textSize(h, t, buttonText(t, b)).cx;
    // In a list bar image and label stand side by side, otherwise one above the other. With a 16
    // wide image, a 40 wide label and padding 8, list gives 16 + 4 + 40 + 8 = 68 and the stacked
    // form max(16, 40) + 8 = 48.
    w = list ? (img ? t->bmpW + 4 : 0) + tw + t->padX : std::max(img ? t->bmpW : 0, tw) + t->padX;
  } else {
    // A list button with neither text nor image shrinks to the padding alone; in the stacked form
    // the image width is kept even without an image.
    w = (img || !list ? t->bmpW : 0) + t->padX;
  }
  return w;
}

// Room added beside the normal width for the arrow. BTNS_WHOLEDROPDOWN is tested before the
// extended style because its arrow is drawn regardless of TBSTYLE_EX_DRAWDDARROWS.
int extraWidth(Tb* t, const Button& b) {
  if (!(b.tb.fsStyle & TBSTYLE_DROPDOWN) && !(b.tb.fsStyle & BTNS_WHOLEDROPDOWN)) return 0;
  if (b.tb.fsStyle & BTNS_WHOLEDROPDOWN) return kWholeDropWidth;
  return (t->exStyle & TBSTYLE_EX_DRAWDDARROWS) ? kDropWidth : 0;
}

int sepWidth(HWND h, const Button& b) {
  // For a separator iBitmap is not an image number but a width in pixels; zero or less selects the
  // default.
  if (b.tb.iBitmap > 0) return b.tb.iBitmap;
  return (style(h) & TBSTYLE_FLAT) ? 6 : 8;
}

// Computes the common button size from the largest label and the image size. It must run before
// layoutWidth, which uses effW and effH. Hidden buttons are measured too, so hiding one does not
// change the size of the others.
void measure(HWND h, Tb* t) {
  bool list = (style(h) & TBSTYLE_LIST) != 0;
  bool anyText = false;
  int textW = 0, textH = 0;
  for (auto& b : t->buttons) {
    if (isSep(b) || !showsText(h, t, b)) continue;
    anyText = true;
    SIZE s = textSize(h, t, buttonText(t, b));
    textW = std::max(textW, (int)s.cx);
    textH = std::max(textH, (int)s.cy);
  }
  int w, ht;
  if (list) {
    w = t->bmpW + t->padX + (anyText ? textW + 4 : 0);
    ht = std::max(t->bmpH, anyText ? textH : 0) + t->padY;
  } else {
    // Example with image 16 x 15, padding 8 and 7 and a largest label of 40 x 13: the width is
    // max(16, 40) + 8 = 48 and the height 15 + 7 + 13 + 1 = 36. Without labels it is 24 x 22.
    w = std::max(t->bmpW, anyText ? textW : 0) + t->padX;
    ht = t->bmpH + t->padY + (anyText ? textH + 1 : 0);
  }
  // The size asked for is a lower bound: contents that need more room enlarge the buttons.
  t->effW = std::max(t->btnW, w);
  t->effH = std::max(t->btnH, ht);
  if (t->minW) t->effW = std::max(t->effW, t->minW);
  // Applied after the minimum, so the maximum wins if the two contradict each other.
  if (t->maxW) t->effW = std::min(t->effW, t->maxW);
}

// Width of a single button within the row. Separators and fixed widths are returned as they are;
// the others start from the common width or their own contents, are held to the limits, and then
// get the arrow width on top.
int buttonWidth(HWND h, Tb* t, const Button& b) {
  if (isSep(b)) return sepWidth(h, b);
  // A fixed width skips the limits and gets no extra room for an arrow; the arrow then takes its
  // space out of this width.
  if (b.cx) return b.cx;
  bool list = (style(h) & TBSTYLE_LIST) != 0;
  int w = t->effW;
  // In a mixed list bar a button without a visible label would look empty at the common width, so
  // it is sized by its contents like an auto-size button.
  if ((b.tb.fsStyle & TBSTYLE_AUTOSIZE) || (list && !showsText(h, t, b) && (t->exStyle & TBSTYLE_EX_MIXEDBUTTONS)))
    w = std::max(contentWidth(h, t, b), list ? 0 : t->bmpW + t->padX);
  if (t->minW) w = std::max(w, t->minW);
  if (t->maxW) w = std::min(w, t->maxW);
  // The arrow is added after the limits, so a split button can be up to kDropWidth wider than
  // maxW.
  return w + extraWidth(t, b);
}

// Space above the first row. The two extra pixels hold the divider line drawn by paint; barHeight
// and layoutWidth must both use this value or the last row would be cut off.
int topPad(HWND h) { return (style(h) & CCS_NODIVIDER) ? 2 : 4; }

void syncTips(HWND h, Tb* t);

// Places every button; wraps at TBSTATE_WRAP and, for a wrapable toolbar,
// where the next button would cross the right edge of `width`.
int layoutWidth(HWND h, Tb* t, int width, bool setWraps) {
  int x = t->indent, y = topPad(h);
  int rows = t->buttons.empty() ? 0 : 1;
  bool wrapable = width > 0;
  int maxRight = 0;
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    Button& b = t->buttons[i];
    if (hidden(b)) {
      // An empty rectangle at the current position can never be hit. The loop goes on before the
      // wrap test below, so a wrap flag on a hidden button has no effect.
      b.rc = RECT{x, y, x, y};
      continue;
    }
    int w = buttonWidth(h, t, b);
    // The test on x stops a button wider than the bar from leaving an empty row before it. A
    // separator does not open a new row but may stick out at the end of one. Example: at width 100
    // with 24 wide buttons the fifth would end at 120, so it moves down and the fourth carries the
    // wrap.
    if (setWraps && wrapable && x > t->indent && x + w > width && !isSep(b)) {
      // break before this button: the previous visible button carries the wrap
      for (int j = (int)i - 1; j >= 0; --j)
        if (!hidden(t->buttons[j])) {
          t->buttons[j].tb.fsState |= TBSTATE_WRAP;
          break;
        }
      // The button that received the flag was already passed in this loop, so the break is carried
      // out by hand here. A later pass without setWraps makes the same break from the flag.
      x = t->indent;
      y += t->effH;
      ++rows;
    }
    b.rc = RECT{x, y, x + w, y + t->effH};
    maxRight = std::max(maxRight, (int)b.rc.right);
    x += w;
    // A wrap on the last button is ignored, otherwise the bar would gain an empty row.
    if ((b.tb.fsState & TBSTATE_WRAP) && i + 1 < t->buttons.size()) {
      x = t->indent;
      y += t->effH;
      if (isSep(b)) {
        // a wrapped separator becomes a gap between the rows
        b.rc = RECT{0, b.rc.top, maxRight, b.rc.bottom};
      }
      ++rows;
    }
  }
  // An empty bar still counts as one row, which keeps its height from collapsing in barHeight.
  t->rows = std::max(rows, 1);
  return maxRight;
}

// The one routine to call after a change that affects sizes or positions. The order matters: sizes
// are measured first, then the buttons are placed, then the tool tips copy the new rectangles, and
// the repaint is requested last.
void layout(HWND h, Tb* t) {
  measure(h, t);
  RECT rc;
  GetClientRect(h, &rc);
  bool wrapable = (style(h) & TBSTYLE_WRAPABLE) != 0 && !t->rowsFixed;
  // Wraps of a wrapable bar are derived from the width, so old ones are removed first or the rows
  // would stay broken after the window got wider. For other bars, and after TB_SETROWS, the flags
  // are input and are kept.
  if (wrapable)
    for (auto& b : t->buttons) b.tb.fsState &= ~TBSTATE_WRAP;
  layoutWidth(h, t, rc.right, wrapable);
  syncTips(h, t);
  InvalidateRect(h, nullptr, TRUE);
}

// With the divider, one row of 22 pixel buttons gives 4 + 22 + 2 = 28.
int barHeight(HWND h, Tb* t) { return topPad(h) + t->rows * t->effH + 2; }

// Moves and sizes the toolbar along its parent as its CCS_* styles ask.
void autoSize(HWND h, Tb* t) {
  LONG st = style(h);
  HWND p = GetParent(h);
  // Aligning to the parent gives up the rows chosen by TB_SETROWS and lets the wraps follow the
  // width again.
  t->rowsFixed = false;
  // Needed even when the window is not resized below: it brings effW and effH up to date for the
  // wrapping and the height.
  layout(h, t);
  if (!p || (st & CCS_NORESIZE)) return;
  RECT pr;
  GetClientRect(p, &pr);
  RECT wr;
  POINT tl = placeInParent(h, p, &wr);
  int cx = pr.right;
  bool wrapable = (st & TBSTYLE_WRAPABLE) != 0;
  // The window still has its old width here, so the rows are computed for the parent's width
  // instead. Their number decides the height passed to SetWindowPos.
  if (wrapable && !(st & CCS_NOPARENTALIGN)) {
    for (auto& b : t->buttons) b.tb.fsState &= ~TBSTATE_WRAP;
    layoutWidth(h, t, cx, true);
  }
  int cy = barHeight(h, t);
  int x = 0, y = 0;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (st & CCS_NOPARENTALIGN) {
    x = tl.x;
    // CCS_BOTTOM consists of both low bits, one of which is CCS_NOMOVEY. The bottom case must
    // therefore be tested first, on both bits. Example: a parent 300 high and a bar of 28 give y =
    // 272.
    y = tl.y;
  } else if ((st & 3) == CCS_BOTTOM) {
    y = pr.bottom - cy;
  } else if (st & CCS_NOMOVEY) {
    y = tl.y;
  }
  t->inSize = true;
  SetWindowPos(h, nullptr, x, y, cx, cy, flags);
  t->inSize = false;
  // onSize skipped its own layout while inSize was set, so the buttons are placed here for the
  // final client width.
  layout(h, t);
}

void redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// ---- notifications ----
LRESULT sendNm(HWND h, UINT code, NMHDR* hdr) {
  return sendNotifyTo(toolbarNotifyWindow(h), h, (UINT_PTR)GetDlgCtrlID(h), code, hdr);
}

void command(HWND h, int id) {
  HWND to = toolbarNotifyWindow(h);
  if (to) SendMessage(to, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
}

// Changes the highlighted button after asking the parent through TBN_HOTITEMCHANGE. A nonzero
// answer keeps the old one and returns false. Setting the current index again succeeds without a
// notification. A non-negative idx must be a valid position.
bool setHot(HWND h, Tb* t, int idx, DWORD reason) {
  if (idx == t->hot) return true;
  NMTBHOTITEM nm{};
  // The stored index is range-checked, and id 0 stands for "no button" on either side of the
  // change.
  nm.idOld = t->hot >= 0 && t->hot < (int)t->buttons.size() ? t->buttons[t->hot].tb.idCommand : 0;
  nm.idNew = idx >= 0 ? t->buttons[idx].tb.idCommand : 0;
  // Coming from no hot button means the mouse enters the bar, going to none means it leaves; a
  // move between two buttons sets neither flag.
  nm.dwFlags = reason | (t->hot < 0 ? HICF_ENTERING : 0) | (idx < 0 ? HICF_LEAVING : 0);
  if (sendNm(h, TBN_HOTITEMCHANGE, &nm.hdr)) return false;
  t->hot = idx;
  redraw(h);
  return true;
}

// Returns the first button whose rectangle holds the point, or -1. With buttonsOnly a separator
// counts as empty space, which suits clicks; without it separators can be found too.
int hitIndex(Tb* t, POINT p, bool buttonsOnly) {
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    const Button& b = t->buttons[i];
    if (hidden(b) || (buttonsOnly && isSep(b))) continue;
    if (PtInRect(&b.rc, p)) return (int)i;
  }
  return -1;
}

// The tooltip control gets no mouse messages of this window by itself, so the handlers pass them
// on and it can time its appearance and hide on a click.
void relay(Tb* t, HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (!t->tooltip || !IsWindow(t->tooltip)) return;
  MSG msg{h, m, wp, lp, (DWORD)GetMessageTime(), {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}};
  SendMessage(t->tooltip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
}

// ---- tool tips ----
void syncTips(HWND h, Tb* t) {
  if (!t->tooltip || !IsWindow(t->tooltip)) return;
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = h;
  // Tools are identified by window and id, so the ids remembered from the last run are removed
  // before anything is added. Without this, removed or hidden buttons would still show tips at
  // their old places.
  for (int id : t->tipIds) {
    ti.uId = (UINT_PTR)id;
    SendMessage(t->tooltip, TTM_DELTOOL, 0, (LPARAM)&ti);
  }
  t->tipIds.clear();
  for (auto& b : t->buttons) {
    if (isSep(b) || hidden(b)) continue;
    ti.uFlags = 0;
    ti.uId = (UINT_PTR)b.tb.idCommand;
    ti.rect = b.rc;
    // The tooltip asks for the text when it is about to show. onNotify answers from the current
    // label, so a changed text needs no new registration.
    ti.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(t->tooltip, TTM_ADDTOOL, 0, (LPARAM)&ti);
    t->tipIds.push_back(b.tb.idCommand);
  }
}

// ---- state changes ----
void checkInGroup(Tb* t, int idx) {
  // the run of adjacent check-group buttons around idx
  int a = idx, z = idx;
  // TBSTYLE_CHECKGROUP combines two style bits, so both must be present; a plain nonzero test
  // would take an ordinary check button for a group member.
  auto inGroup = [&](int i) { return (t->buttons[i].tb.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP; };
  while (a > 0 && inGroup(a - 1)) --a;
  while (z + 1 < (int)t->buttons.size() && inGroup(z + 1)) ++z;
  for (int i = a; i <= z; ++i)
    if (i != idx) t->buttons[i].tb.fsState &= ~TBSTATE_CHECKED;
  t->buttons[idx].tb.fsState |= TBSTATE_CHECKED;
}

// Shared by the messages that switch one state bit by command id. An unknown id gives FALSE; a bit
// that already had the wanted value still gives TRUE, without a redraw.
LRESULT setStateBit(HWND h, Tb* t, int id, BYTE bit, bool on) {
  int i = indexOf(t, id);
  if (i < 0) return FALSE;
  Button& b = t->buttons[i];
  BYTE old = b.tb.fsState;
  // Only switching on goes through the group. Clearing the check touches just this button, so a
  // program can leave a group with nothing checked.
  if (bit == TBSTATE_CHECKED && on && (b.tb.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) checkInGroup(t, i);
  else if (on) b.tb.fsState |= bit;
  else b.tb.fsState &= ~bit;
  if (bit == TBSTATE_ENABLED && !on && t->hot == i) t->hot = -1;
  // Hiding or showing moves the buttons that follow and needs a new layout; the other bits change
  // only the look.
  if (bit == TBSTATE_HIDDEN && old != b.tb.fsState) layout(h, t);
  else if (old != b.tb.fsState) redraw(h);
  return TRUE;
}

// Reads one caller's record of structSize bytes. A shorter record leaves the remaining fields
// zero, and the tail of a longer one is not copied.
void copyIn(Tb* t, TBBUTTON& dst, const BYTE* src) {
  UINT n = std::min<UINT>(t->structSize ? t->structSize : sizeof(TBBUTTON), sizeof(TBBUTTON));
  memset(&dst, 0, sizeof dst);
  memcpy(&dst, src, n);
}

Button makeButton(Tb* t, const TBBUTTON& tb) {
  Button b;
  // Values below 0x10000 stay pool indices and negative ones mean no text. The copy frees the
  // caller from keeping its string.
  b.tb = tb;
  // a string given by pointer is copied; small values index the pool
  if (tb.iString >= 0x10000) b.own = std::make_shared<std::string>((LPCSTR)tb.iString);
  return b;
}

// Serves both TB_ADDBUTTONS and TB_INSERTBUTTON. A position outside the range, such as the -1
// passed for adding, appends. The buttons keep the order of the array, since each goes in at `at +
// k`.
bool insertButtons(HWND h, Tb* t, int at, int n, const BYTE* src) {
  if (!src || n < 0) return false;
  // Records are stepped by the caller's size, not by ours. With a wrong TB_BUTTONSTRUCTSIZE the
  // second and later buttons would be read from the wrong offset.
  UINT stride = t->structSize ? t->structSize : sizeof(TBBUTTON);
  if (at < 0 || at > (int)t->buttons.size()) at = (int)t->buttons.size();
  for (int k = 0; k < n; ++k) {
    TBBUTTON tb;
    copyIn(t, tb, src + (size_t)k * stride);
    t->buttons.insert(t->buttons.begin() + at + k, makeButton(t, tb));
  }
  // Buttons from `at` on have moved up, so an index at or beyond it no longer names the same
  // button.
  if (t->hot >= at) t->hot = -1;
  layout(h, t);
  return true;
}

// Tells the parent while the button still exists, so that it can free data attached to it, then
// removes it and repairs the stored indices. The caller must pass a valid index.
void deleteButton(HWND h, Tb* t, int i) {
  NMTOOLBARA nm{};
  nm.iItem = t->buttons[i].tb.idCommand;
  nm.tbButton = t->buttons[i].tb;
  sendNm(h, TBN_DELETINGBUTTON, &nm.hdr);
  // The handler of the notification may itself have removed buttons, so the index is tested again.
  if (i >= (int)t->buttons.size()) return;
  t->buttons.erase(t->buttons.begin() + i);
  // Example: with button 5 hot, removing button 2 makes it number 4, and removing button 5 leaves
  // none hot.
  if (t->hot == i) t->hot = -1;
  else if (t->hot > i) --t->hot;
  if (t->pressed == i) {
    t->pressed = -1;
    // Cleared before the capture is released, so that onCaptureChanged finds no press to cancel.
    t->tracking = false;
    if (GetCapture() == h) ReleaseCapture();
  }
  layout(h, t);
}

// Appends a strip and returns the number of its first image, or -1 on failure. With strips of 15
// and 4 images present, the next one starts at 19. Set the image size first, because a missing
// count is derived from it.
LRESULT addBitmap(HWND h, Tb* t, int n, const TBADDBITMAP* ab) {
  if (!ab) return -1;
  int first = imageCount(t);
  Bitmap bm;
  bm.inst = ab->hInst;
  bm.id = ab->nID;
  // Adding a bitmap that is already present returns its first number instead of using up new ones.
  // `idx` sums the counts of the strips before it. Standard sets are left out of this and get a
  // new range each time.
  for (size_t i = 0, idx = 0; i < t->bitmaps.size(); idx += t->bitmaps[i].count, ++i)
    if (t->bitmaps[i].inst == bm.inst && t->bitmaps[i].id == bm.id && bm.inst != HINST_COMMCTRL) return (LRESULT)idx;
  if (ab->hInst == HINST_COMMCTRL) {
    // the standard images are not shipped; the indices are reserved
    bm.count = n > 0 ? n : 15;
  } else {
    bm.bmp = ab->hInst ? LoadBitmap(ab->hInst, MAKEINTRESOURCE(ab->nID)) : (HBITMAP)ab->nID;
    bm.owned = ab->hInst != nullptr;
    if (!bm.bmp) return -1;
    BITMAP info{};
    GetObject(bm.bmp, sizeof info, &info);
    // Without a given count the strip is divided by the image width: 160 pixels at 16 each make 10
    // images.
    bm.count = n > 0 ? n : (t->bmpW > 0 ? info.bmWidth / t->bmpW : 0);
  }
  t->bitmaps.push_back(bm);
  layout(h, t);
  return first;
}

// Adds texts to the pool and returns the index of the first, or -1. Pool entries are only appended
// here, so indices held by buttons stay valid.
LRESULT addStrings(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  int first = (int)t->strings.size();
  if (wp) {
    char buf[1024];
    int n = LoadString((HINSTANCE)wp, (UINT)LOWORD(lp), buf, sizeof buf);
    if (n <= 0) return -1;
    t->strings.push_back(std::string(buf, n));
  } else {
    if (!lp) return -1;
    // The list ends with an empty string, that is, two zero bytes in a row. "Cut\0Copy\0" plus the
    // final zero adds two entries; with three already in the pool the result is 3.
    for (LPCSTR s = (LPCSTR)lp; *s; s += strlen(s) + 1) t->strings.push_back(s);
  }
  layout(h, t);
  return first;
}

// Fills only the fields named in dwMask and returns the button's index, or -1. With TBIF_BYINDEX,
// wp is a position, otherwise a command id.
LRESULT getButtonInfo(Tb* t, WPARAM wp, TBBUTTONINFOA* bi) {
  if (!bi || bi->cbSize < sizeof(TBBUTTONINFOA) - sizeof(int) - sizeof(LPSTR)) return -1;
  int i = (bi->dwMask & TBIF_BYINDEX) ? (int)wp : indexOf(t, (int)wp);
  if (i < 0 || i >= (int)t->buttons.size()) return -1;
  Button& b = t->buttons[i];
  if (bi->dwMask & TBIF_COMMAND) bi->idCommand = b.tb.idCommand;
  if (bi->dwMask & TBIF_IMAGE) bi->iImage = b.tb.iBitmap;
  if (bi->dwMask & TBIF_STATE) bi->fsState = b.tb.fsState;
  if (bi->dwMask & TBIF_STYLE) bi->fsStyle = b.tb.fsStyle;
  if (bi->dwMask & TBIF_LPARAM) bi->lParam = b.tb.dwData;
  // The width as laid out, arrow included, rather than the fixed width stored by setButtonInfo.
  if (bi->dwMask & TBIF_SIZE) bi->cx = (WORD)(b.rc.right - b.rc.left);
  if ((bi->dwMask & TBIF_TEXT) && bi->pszText && bi->cchText > 0) {
    std::string s = buttonText(t, b);
    // Cut to the buffer with room for the final zero: "Paste" into 4 characters gives "Pas".
    size_t n = std::min(s.size(), (size_t)bi->cchText - 1);
    memcpy(bi->pszText, s.data(), n);
    bi->pszText[n] = 0;
  }
  return i;
}

// Counterpart of getButtonInfo: changes only the masked fields and ends with one layout, since
// text, image, style, state and width can all move the buttons.
LRESULT setButtonInfo(HWND h, Tb* t, WPARAM wp, const TBBUTTONINFOA* bi) {
  if (!bi) return FALSE;
  int i = (bi->dwMask & TBIF_BYINDEX) ? (int)wp : indexOf(t, (int)wp);
  if (i < 0 || i >= (int)t->buttons.size()) return FALSE;
  Button& b = t->buttons[i];
  if (bi->dwMask & TBIF_COMMAND) b.tb.idCommand = bi->idCommand;
  if (bi->dwMask & TBIF_IMAGE) b.tb.iBitmap = bi->iImage;
  if (bi->dwMask & TBIF_STATE) b.tb.fsState = bi->fsState;
  if (bi->dwMask & TBIF_STYLE) b.tb.fsStyle = bi->fsStyle;
  if (bi->dwMask & TBIF_LPARAM) b.tb.dwData = bi->lParam;
  if (bi->dwMask & TBIF_SIZE) b.cx = bi->cx;
  if (bi->dwMask & TBIF_TEXT) {
    // The text is copied. A null or callback text becomes an empty string of the button's own,
    // which then also hides a pool text it used before.
    b.own = std::make_shared<std::string>(bi->pszText && bi->pszText != LPSTR_TEXTCALLBACK ? bi->pszText : "");
    b.tb.iString = (INT_PTR)b.own->c_str();
  }
  layout(h, t);
  return TRUE;
}

// ---- saving and restoring in the registry ----
// Each button is one record: command id, image index, state, style and
// two reserved bytes, little-endian.
const int kRecord = 12;

// Writes exactly kRecord bytes. memcpy is used because the place in the buffer may be unaligned
// when the parent has put data of its own before it. restore reads the same offsets.
void putRecord(BYTE* p, const TBBUTTON& b) {
  memcpy(p, &b.idCommand, 4);
  memcpy(p + 4, &b.iBitmap, 4);
  p[8] = b.fsState;
  p[9] = b.fsStyle;
  p[10] = p[11] = 0;
}

// Writes the buttons to the registry in a dialogue with the parent: one TBN_SAVE with item -1 to
// agree on the buffer, one per button, then the value is stored. The parent can enlarge the block
// and mix in its own data.
LRESULT save(HWND h, Tb* t, const TBSAVEPARAMSA* sp) {
  NMTBSAVE nm{};
  nm.iItem = -1;
  nm.cButtons = (int)t->buttons.size();
  nm.cbData = (UINT)(t->buttons.size() * kRecord);
  sendNm(h, TBN_SAVE, &nm.hdr);
  HGLOBAL block = nullptr;
  if (!nm.pData) {
    // At least one byte is requested, so an empty toolbar still gets a valid block. Zeroing
    // matters because cbData bytes are stored even if fewer were filled.
    block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, nm.cbData ? nm.cbData : 1);
    nm.pData = (DWORD*)block;
    nm.pCurrent = nm.pData;
  } else {
    // A block supplied by the parent passes to the toolbar, which frees it below with GlobalFree;
    // it must come from GlobalAlloc as fixed memory.
    block = (HGLOBAL)nm.pData;
    if (!nm.pCurrent) nm.pCurrent = nm.pData;
  }
  BYTE* end = (BYTE*)nm.pData + nm.cbData;
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    nm.iItem = (int)i;
    nm.tbButton = t->buttons[i].tb;
    sendNm(h, TBN_SAVE, &nm.hdr);
    // Read after the notification: the parent may have written its own bytes for this button and
    // moved pCurrent past them.
    BYTE* p = (BYTE*)nm.pCurrent;
    // Stops before a record that would not fit, for example when the parent used up space without
    // raising cbData.
    if (p + kRecord > end) break;
    putRecord(p, t->buttons[i].tb);
    nm.pCurrent = (DWORD*)(p + kRecord);
  }
  HKEY key;
  LONG r = RegCreateKeyEx(sp->hkr, sp->pszSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (r == ERROR_SUCCESS) {
    r = RegSetValueEx(key, sp->pszValueName, 0, REG_BINARY, (const BYTE*)nm.pData, nm.cbData);
    RegCloseKey(key);
  }
  GlobalFree(block);
  return r == ERROR_SUCCESS;
}

// Rebuilds the button set from a value written by save. Until the loop is finished the current
// buttons stay in place, so a missing key, a wrong type or a refusal by the parent changes nothing
// and returns FALSE.
LRESULT restore(HWND h, Tb* t, const TBSAVEPARAMSA* sp) {
  HKEY key;
  if (RegOpenKeyEx(sp->hkr, sp->pszSubKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0, size = 0;
  LONG r = RegQueryValueEx(key, sp->pszValueName, nullptr, &type, nullptr, &size);
  // The extra byte keeps the buffer non-empty, so data() is usable even for a value of length 0.
  std::vector<BYTE> data(size + 1);
  if (r == ERROR_SUCCESS) r = RegQueryValueEx(key, sp->pszValueName, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_BINARY) return FALSE;
  NMTBRESTORE nm{};
  nm.pData = (DWORD*)data.data();
  nm.pCurrent = nm.pData;
  nm.cbData = size;
  nm.iItem = -1;
  nm.cButtons = (int)(size / kRecord);
  nm.cbBytesPerRecord = kRecord;
  // The opening TBN_RESTORE lets the parent skip a header of its own, change the record size or
  // the count, or cancel with a nonzero answer.
  if (sendNm(h, TBN_RESTORE, &nm.hdr)) return FALSE;
  BYTE* p = (BYTE*)nm.pCurrent;
  BYTE* end = data.data() + size;
  // The parent may have put extra bytes after each record; a stride below the size of our own part
  // is not accepted.
  int per = nm.cbBytesPerRecord >= kRecord ? nm.cbBytesPerRecord : kRecord;
  // Limited by the bytes actually present. A value of 60 bytes holds 5 records of 12; after a 12
  // byte header 4 remain, and with a stride of 16 the full 60 bytes give 3.
  int count = std::min(nm.cButtons, (int)((end - p) / per));
  // buttons are taken from the current set by command id, then from the
  // buttons the parent offers (TBN_GETBUTTONINFO), else from the record
  std::vector<Button> old = t->buttons, fresh;
  // Marks current buttons already taken, so two records with the same command id get two different
  // buttons.
  std::vector<bool> used(old.size());
  for (int k = 0; k < count; ++k, p += per) {
    TBBUTTON rec{};
    memcpy(&rec.idCommand, p, 4);
    memcpy(&rec.iBitmap, p + 4, 4);
    rec.fsState = p[8];
    rec.fsStyle = p[9];
    nm.iItem = k;
    nm.pCurrent = (DWORD*)p;
    nm.tbButton = rec;
    sendNm(h, TBN_RESTORE, &nm.hdr);
    // The parent may have edited the record during the notification, so the changed version
    // decides what is looked up.
    rec = nm.tbButton;
    Button b;
    bool found = false;
    if (!(rec.fsStyle & TBSTYLE_SEP)) {
      for (size_t i = 0; i < old.size() && !found; ++i)
        if (!used[i] && !isSep(old[i]) && old[i].tb.idCommand == rec.idCommand) {
          b = old[i];
          used[i] = true;
          found = true;
        }
      // The parent is asked for index 0, 1, 2 and so on until it declines. The limit ends the
      // search if it answers every index.
      for (int i = 0; !found && i < 1000; ++i) {
        OfferedButton offered;
        if (!askOfferedButton(h, i, offered)) break;
        const NMTOOLBARA& q = offered.info;
        const char* text = offered.text;
        if (q.tbButton.idCommand == rec.idCommand && !(q.tbButton.fsStyle & TBSTYLE_SEP)) {
          b = makeButton(t, q.tbButton);
          // The separate text buffer is used only when the offered button has neither a string
          // pointer nor a valid pool index.
          if (text[0] && !b.own && (q.tbButton.iString < 0 || q.tbButton.iString >= (INT_PTR)t->strings.size())) {
            b.own = std::make_shared<std::string>(text);
            b.tb.iString = (INT_PTR)b.own->c_str();
          }
          found = true;
        }
      }
    }
    // Separators, and ids nobody knows, are built from the record itself. Records hold no text, so
    // the label is set to none.
    if (!found) {
      b = Button();
      b.tb = rec;
      b.tb.iString = -1;
    }
    // The saved state wins over that of the matched button; image, style, data and text come from
    // the button found.
    b.tb.fsState = rec.fsState;
    fresh.push_back(b);
  }
  t->buttons = fresh;
  // These refer to positions in the old set and would now name other buttons.
  t->hot = -1;
  t->pressed = -1;
  t->tracking = false;
  layout(h, t);
  NMHDR chg{};
  sendNm(h, TBN_TOOLBARCHANGE, &chg);
  return TRUE;
}

// ---- painting ----
UINT itemState(Tb* t, int i) {
  const Button& b = t->buttons[i];
  UINT s = 0;
  if (b.tb.fsState & TBSTATE_PRESSED) s |= CDIS_SELECTED;
  if (b.tb.fsState & TBSTATE_CHECKED) s |= CDIS_CHECKED;
  if (!(b.tb.fsState & TBSTATE_ENABLED)) s |= CDIS_DISABLED;
  if (b.tb.fsState & TBSTATE_INDETERMINATE) s |= CDIS_INDETERMINATE;
  if (b.tb.fsState & TBSTATE_MARKED) s |= CDIS_MARKED;
  if (i == t->hot) s |= CDIS_HOT;
  return s;
}

// Draws a small downward triangle of 5, 3 and 1 pixels around (cx, cy). LineTo leaves out its end
// point, so for k = 0 the line covers cx - 2 to cx + 2.
void drawArrow(HDC dc, int cx, int cy, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ o = SelectObject(dc, pen);
  for (int k = 0; k < 3; ++k) {
    MoveToEx(dc, cx - 2 + k, cy - 1 + k, nullptr);
    LineTo(dc, cx + 3 - k, cy - 1 + k);
  }
  SelectObject(dc, o);
  DeleteObject(pen);
}

// Draws one button from back to front: fill, edges, image, text, arrow. itemFlags is the parent's
// answer to the item prepaint notification and can switch off background, edges and the pressed
// offset; cd carries the colours it may have changed.
void paintButton(HWND h, Tb* t, HDC dc, int i, NMTBCUSTOMDRAW* cd, LRESULT itemFlags) {
  Button& b = t->buttons[i];
  LONG st = style(h);
  bool flat = (st & TBSTYLE_FLAT) != 0, list = (st & TBSTYLE_LIST) != 0;
  bool enabled = (b.tb.fsState & TBSTATE_ENABLED) != 0;
  bool down = (b.tb.fsState & TBSTATE_PRESSED) != 0, checked = (b.tb.fsState & TBSTATE_CHECKED) != 0;
  bool hot = i == t->hot && enabled;
  RECT rc = b.rc;
  int split = ((b.tb.fsStyle & TBSTYLE_DROPDOWN) && (t->exStyle & TBSTYLE_EX_DRAWDDARROWS) &&
               !(b.tb.fsStyle & BTNS_WHOLEDROPDOWN))
                  ? kDropWidth
                  : 0;
  RECT face = rc;
  // `face` is the part without the split arrow. Both parts get edges of their own, while fill,
  // image and text stay in the face.
  face.right -= split;
  if (checked && !down && !(itemFlags & TBCDRF_NOBACKGROUND)) {
    // Drawn one pixel inside, leaving the border for the edge.
    RECT f = face;
    InflateRect(&f, -1, -1);
    HBRUSH br = CreateSolidBrush(GetSysColor(COLOR_3DHILIGHT));
    FillRect(dc, &f, br);
    DeleteObject(br);
  }
  if (hot && (itemFlags & TBCDRF_HILITEHOTTRACK)) {
    HBRUSH br = CreateSolidBrush(cd->clrHighlightHotTrack);
    FillRect(dc, &face, br);
    DeleteObject(br);
  }
  if (!(itemFlags & TBCDRF_NOEDGES)) {
    if (down || checked) {
      DrawEdge(dc, &face, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
      if (split) {
        RECT a{face.right, rc.top, rc.right, rc.bottom};
        DrawEdge(dc, &a, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
      }
    } else if (!flat || hot) {
      DrawEdge(dc, &face, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
      if (split) {
        RECT a{face.right, rc.top, rc.right, rc.bottom};
        DrawEdge(dc, &a, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
      }
    }
  }
  // Image, text and arrow move one pixel right and down together, which gives the look of a
  // pressed button.
  int off = (down || checked) && !(itemFlags & TBCDRF_NOOFFSET) ? 1 : 0;
  int whole = (b.tb.fsStyle & BTNS_WHOLEDROPDOWN) ? kWholeDropWidth : 0;
  RECT content = face;
  content.right -= whole;
  bool img = hasImage(t, b);
  bool text = showsText(h, t, b);
  int ix, iy;
  if (list) {
    ix = content.left + t->padX / 2;
    iy = content.top + (content.bottom - content.top - t->bmpH) / 2;
  } else {
    ix = content.left + (content.right - content.left - t->bmpW) / 2;
    // With a label the image sits near the top to leave room beneath it; without one it is
    // centred.
    iy = content.top + (text ? t->padY / 2 : (content.bottom - content.top - t->bmpH) / 2);
  }
  int image = b.tb.iBitmap;
  // The parent names the image at each paint, unless it sets TBNF_DI_SETITEM, which stores the
  // answer and ends the asking. The preset I_IMAGENONE means that an unanswered question draws
  // nothing.
  if (image == I_IMAGECALLBACK) {
    NMTBDISPINFOA di{};
    di.dwMask = TBNF_IMAGE;
    di.idCommand = b.tb.idCommand;
    di.lParam = b.tb.dwData;
    di.iImage = I_IMAGENONE;
    sendNm(h, TBN_GETDISPINFOA, &di.hdr);
    image = di.iImage;
    if (di.dwMask & TBNF_DI_SETITEM) b.tb.iBitmap = image;
  }
  if (img && image >= 0) {
#ifdef TB_HAVE_IMAGELIST
    // Missing special lists fall back to the normal one. Disabled is tested first; `hot` is
    // already false for a disabled button.
    HIMAGELIST il = !enabled && t->disIl ? t->disIl : (hot && t->hotIl ? t->hotIl : t->il);
    // With image-list support the drawToolbarImage call after the #endif is the else branch;
    // without it, it is the only drawing call. Keep the statement in a form that works both ways.
    if (il) ImageList_Draw(il, image, dc, ix + off, iy + off, ILD_TRANSPARENT);
    else
#endif
      drawToolbarImage(h, dc, image, ix + off, iy + off, !enabled);
  }
  if (text) {
    std::string s = buttonText(t, b);
    RECT tr;
    UINT fmt = DT_SINGLELINE | DT_END_ELLIPSIS;
    if (list) {
      tr = RECT{(img ? ix + t->bmpW + 4 : content.left + t->padX / 2), content.top, content.right - 2, content.bottom};
      fmt |= DT_LEFT | DT_VCENTER;
    } else {
      tr = RECT{content.left + 2, iy + t->bmpH + 1, content.right - 2, content.bottom - 1};
      fmt |= DT_CENTER | DT_TOP;
    }
    OffsetRect(&tr, off, off);
    if (style(h) & TBSTYLE_NOPREFIX || (b.tb.fsStyle & BTNS_NOPREFIX)) fmt |= DT_NOPREFIX;
    // Bits in dtMask are taken from dtFlags, all others keep the toolbar's choice. Mask DT_CENTER
    // | DT_RIGHT with flags DT_RIGHT turns centred labels into right-aligned ones.
    fmt = (fmt & ~t->dtMask) | (t->dtFlags & t->dtMask);
    SetBkMode(dc, TRANSPARENT);
    if (enabled) {
      SetTextColor(dc, cd->clrText);
      DrawText(dc, s.c_str(), (int)s.size(), &tr, fmt);
    } else {
      // Disabled text is drawn twice: a light copy one pixel down and right, then the gray text
      // over it. The other order would cover the gray text with the light one.
      RECT e = tr;
      OffsetRect(&e, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
      DrawText(dc, s.c_str(), (int)s.size(), &e, fmt);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DrawText(dc, s.c_str(), (int)s.size(), &tr, fmt);
    }
  }
  COLORREF ac = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (split) drawArrow(dc, face.right + kDropWidth / 2 + off, (rc.top + rc.bottom) / 2, ac);
  else if (whole) drawArrow(dc, content.right + whole / 2 - 1 + off, (rc.top + rc.bottom) / 2, ac);
}

// Draws the background and divider, then every visible button, with custom-draw notifications
// before and after. The parent's first answer decides whether items are reported one by one and
// whether a final notification follows.
void paint(HWND h, HDC dc) {
  Tb* t = tbOf(h);
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  HGDIOBJ oldFont = SelectObject(dc, fontOf(t));
  NMTBCUSTOMDRAW cd{};
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.clrText = GetSysColor(COLOR_BTNTEXT);
  cd.clrTextHighlight = GetSysColor(COLOR_HIGHLIGHTTEXT);
  cd.clrBtnFace = GetSysColor(COLOR_BTNFACE);
  cd.clrBtnHighlight = GetSysColor(COLOR_3DHILIGHT);
  cd.clrHighlightHotTrack = GetSysColor(COLOR_HIGHLIGHT);
  cd.nStringBkMode = TRANSPARENT;
  cd.nHLStringBkMode = OPAQUE;
  if (!(st & TBSTYLE_TRANSPARENT)) {
    HBRUSH br = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &rc, br);
  }
  if (!(st & CCS_NODIVIDER)) {
    RECT d{rc.left, rc.top, rc.right, rc.top + 2};
    DrawEdge(dc, &d, EDGE_ETCHED, BF_TOP);
  }
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  LRESULT pre = sendNm(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  if (pre & CDRF_SKIPDEFAULT) {
    // The early return has to restore the font as well, since the DC belongs to the caller.
    SelectObject(dc, oldFont);
    return;
  }
  for (size_t i = 0; i < t->buttons.size(); ++i) {
    Button& b = t->buttons[i];
    if (hidden(b)) continue;
    if (isSep(b)) {
      // Only narrow separators in a flat bar show a line. One of 40 pixels or more, whether asked
      // for as a width or stretched into a row gap by layoutWidth, stays blank.
      if ((st & TBSTYLE_FLAT) && b.rc.right - b.rc.left < 40) {
        int x = (b.rc.left + b.rc.right) / 2 - 1;
        RECT l{x, b.rc.top + 1, x + 2, b.rc.bottom - 1};
        DrawEdge(dc, &l, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    RECT clip;
    if (!IntersectRect(&clip, &b.rc, &rc)) continue;
    LRESULT flags = 0;
    cd.nmcd.rc = b.rc;
    cd.nmcd.dwItemSpec = (DWORD_PTR)b.tb.idCommand;
    cd.nmcd.uItemState = itemState(t, (int)i);
    cd.nmcd.lItemlParam = (LPARAM)b.tb.dwData;
    // Reset for each button, because a handler may have changed the colour for the one before.
    cd.clrText = GetSysColor(COLOR_BTNTEXT);
    cd.rcText = b.rc;
    // Item notifications are sent only if asked for in the prepaint stage. Otherwise flags stays 0
    // and the button gets its normal look.
    if (pre & CDRF_NOTIFYITEMDRAW) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      flags = sendNm(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
      if (flags & CDRF_SKIPDEFAULT) continue;
    }
    paintButton(h, t, dc, (int)i, &cd, flags);
    if (flags & CDRF_NOTIFYPOSTPAINT) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      sendNm(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    cd.nmcd.rc = rc;
    sendNm(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  }
  SelectObject(dc, oldFont);
}

// ---- mouse ----
bool onArrow(Tb* t, const Button& b, POINT p) {
  if (b.tb.fsStyle & BTNS_WHOLEDROPDOWN) return true;
  if (!(b.tb.fsStyle & TBSTYLE_DROPDOWN)) return false;
  if (!(t->exStyle & TBSTYLE_EX_DRAWDDARROWS)) return true;
  return p.x >= b.rc.right - kDropWidth;
}

// Starts a press. Points outside the buttons and disabled buttons are ignored. A drop-down is
// reported at once on the press; an ordinary click sends its command only in buttonUp.
void buttonDown(HWND h, Tb* t, POINT p) {
  int i = hitIndex(t, p, true);
  if (i < 0) return;
  Button& b = t->buttons[i];
  if (!(b.tb.fsState & TBSTATE_ENABLED)) return;
  if (onArrow(t, b, p)) {
    b.tb.fsState |= TBSTATE_PRESSED;
    redraw(h);
    // Paints now, because the parent usually runs a menu inside the notification and the button
    // should look pressed all the while.
    UpdateWindow(h);
    NMTOOLBARA nm{};
    nm.iItem = b.tb.idCommand;
    nm.tbButton = b.tb;
    nm.rcButton = b.rc;
    LRESULT r = sendNm(h, TBN_DROPDOWN, &nm.hdr);
    // The handler may have added or removed buttons, so the button is looked up again by command
    // id instead of reusing the index or the reference.
    i = indexOf(t, nm.iItem);
    if (i < 0) return;
    // Normally the press ends with the drop-down. TBDDRET_TREATPRESSED lets it go on as an
    // ordinary press.
    if (r != TBDDRET_TREATPRESSED) {
      t->buttons[i].tb.fsState &= ~TBSTATE_PRESSED;
      redraw(h);
      return;
    }
  }
  t->buttons[i].tb.fsState |= TBSTATE_PRESSED;
  t->pressed = i;
  t->tracking = true;
  // With the capture, the release arrives here even if the mouse has left the window.
  SetCapture(h);
  redraw(h);
  NMTOOLBARA nm{};
  nm.iItem = t->buttons[i].tb.idCommand;
  nm.tbButton = t->buttons[i].tb;
  sendNm(h, TBN_BEGINDRAG, &nm.hdr);
}

// Ends a press begun by buttonDown. The command is sent only if the mouse is released over the
// same button; check marks are switched before that, so the command handler already sees the new
// state.
void buttonUp(HWND h, Tb* t, POINT p) {
  if (!t->tracking) return;
  int i = t->pressed;
  // The press is cleared before the capture is released; otherwise onCaptureChanged would remove
  // the pressed bit that is tested below.
  t->tracking = false;
  t->pressed = -1;
  if (GetCapture() == h) ReleaseCapture();
  if (i < 0 || i >= (int)t->buttons.size()) return;
  Button& b = t->buttons[i];
  bool in = PtInRect(&b.rc, p) && (b.tb.fsState & TBSTATE_PRESSED);
  b.tb.fsState &= ~TBSTATE_PRESSED;
  int id = b.tb.idCommand;
  if (in) {
    // A group button can only be switched on by a click, while a plain check button toggles.
    if ((b.tb.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) checkInGroup(t, i);
    else if (b.tb.fsStyle & TBSTYLE_CHECK) b.tb.fsState ^= TBSTATE_CHECKED;
  }
  redraw(h);
  UpdateWindow(h);
  NMTOOLBARA drag{};
  drag.iItem = id;
  drag.tbButton = b.tb;
  sendNm(h, TBN_ENDDRAG, &drag.hdr);
  if (in) {
    NMMOUSE nm{};
    nm.dwItemSpec = (DWORD_PTR)id;
    nm.dwItemData = b.tb.dwData;
    nm.pt = p;
    sendNm(h, NM_CLICK, &nm.hdr);
    command(h, id);
  }
}

// During a press it only shows whether the mouse is still over the pressed button; otherwise it
// does the hot tracking. Disabled buttons count as empty space for the latter.
void mouseMove(HWND h, Tb* t, POINT p) {
  if (!t->mouseIn) {
    // A leave request is used up by one WM_MOUSELEAVE, so it is made again at the first move after
    // the mouse returns.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
    TrackMouseEvent(&tme);
    t->mouseIn = true;
  }
  if (t->tracking && t->pressed >= 0 && t->pressed < (int)t->buttons.size()) {
    Button& b = t->buttons[t->pressed];
    bool in = PtInRect(&b.rc, p);
    bool was = (b.tb.fsState & TBSTATE_PRESSED) != 0;
    // Only a crossing of the button's border changes the bit, which avoids a repaint on every
    // move.
    if (in != was) {
      b.tb.fsState ^= TBSTATE_PRESSED;
      redraw(h);
    }
    return;
  }
  if (style(h) & (TBSTYLE_FLAT | TBSTYLE_LIST)) {
    int i = hitIndex(t, p, true);
    if (i >= 0 && !(t->buttons[i].tb.fsState & TBSTATE_ENABLED)) i = -1;
    setHot(h, t, i, HICF_MOUSE);
  }
}

// ---- message handlers, in the order the procedure dispatches them ----

LRESULT onNcCreate(HWND h, Tb* t, UINT m, WPARAM wp, LPARAM lp) {
  t = new Tb;
  setState(h, t);
  t->notifyWnd = ((CREATESTRUCT*)lp)->hwndParent;
  return DefWindowProc(h, m, wp, lp);
}

// Deletes the bitmaps loaded by the toolbar before the state that lists them is released. The font
// and the image lists are not deleted here; the toolbar was only lent them.
LRESULT onNcDestroy(HWND h, Tb* t, UINT m, WPARAM wp, LPARAM lp) {
  // A window whose creation failed before its state was made has none.
  if (t) {
    for (auto& b : t->bitmaps)
      if (b.owned && b.bmp) DeleteObject(b.bmp);
  }
  return releaseState(h, t, m, wp, lp);
}

LRESULT onCreate(HWND h, Tb* t) {
  if (style(h) & TBSTYLE_TOOLTIPS) {
    t->tooltip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, h, nullptr, nullptr, nullptr);
    t->ownTooltip = t->tooltip != nullptr;
    if (t->tooltip) {
      NMTOOLTIPSCREATED nm{};
      nm.hwndToolTips = t->tooltip;
      // The parent learns of the new tooltip before any tools are added, so it can adjust the
      // control first.
      sendNm(h, NM_TOOLTIPSCREATED, &nm.hdr);
    }
  }
  autoSize(h, t);
  return 0;
}

// Destroys only a tooltip the toolbar created. Clearing the handle makes later calls of relay and
// syncTips return at once.
LRESULT onDestroy(Tb* t) {
  if (t->ownTooltip && IsWindow(t->tooltip)) DestroyWindow(t->tooltip);
  t->tooltip = nullptr;
  return 0;
}

// Returns 1 on either path to say that nothing is left to erase: paint fills the background
// itself, which avoids flicker. With TBSTYLE_CUSTOMERASE the parent gets the chance to draw here.
LRESULT onEraseBkgnd(HWND h, WPARAM wp) {
  if (style(h) & TBSTYLE_CUSTOMERASE) {
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdc = (HDC)wp;
    GetClientRect(h, &cd.nmcd.rc);
    cd.nmcd.dwDrawStage = CDDS_PREERASE;
    LRESULT r = sendNm(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (r & CDRF_SKIPDEFAULT) return 1;
  }
  return 1;
}

LRESULT onSetFont(HWND h, Tb* t, WPARAM wp) {
  t->font = (HFONT)wp;
  layout(h, t);
  return 0;
}

LRESULT onSize(HWND h, Tb* t) {
  // a parent passes its WM_SIZE on: the bar aligns itself again
  if (!t->inSize) {
    t->rowsFixed = false;
    if (!(style(h) & CCS_NORESIZE) && GetParent(h)) autoSize(h, t);
    else layout(h, t);
  }
  return 0;
}

LRESULT onStyleChanged(HWND h, Tb* t) {
  layout(h, t);
  return 0;
}

// Answers the tooltip's request for a text when the label is not visible on the button. Everything
// else, including notifications of controls placed on the bar, goes on to the notify window, whose
// result is returned.
LRESULT onNotify(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  NMHDR* hdr = (NMHDR*)lp;
  if (hdr && hdr->hwndFrom == t->tooltip && (hdr->code == TTN_GETDISPINFOA || hdr->code == TTN_GETDISPINFOW)) {
    // a button whose label is not shown answers with its label
    NMTTDISPINFOA* di = (NMTTDISPINFOA*)lp;
    int i = indexOf(t, (int)hdr->idFrom);
    if (hdr->code == TTN_GETDISPINFOA && i >= 0 && !showsText(h, t, t->buttons[i])) {
      std::string s = stripPrefix(buttonText(t, t->buttons[i]));
      if (!s.empty()) {
        // Cut to the fixed buffer inside the structure, leaving room for the final zero.
        size_t n = std::min(s.size(), sizeof di->szText - 1);
        memcpy(di->szText, s.data(), n);
        di->szText[n] = 0;
        di->lpszText = di->szText;
        return 0;
      }
    }
  }
  HWND to = toolbarNotifyWindow(h);
  return to ? SendMessage(to, WM_NOTIFY, wp, lp) : 0;
}

LRESULT onMouseMove(HWND h, Tb* t, POINT pt, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  mouseMove(h, t, pt);
  return 0;
}

LRESULT onMouseLeave(HWND h, Tb* t) {
  t->mouseIn = false;
  // During a press the hot button is left as it is; the capture still brings mouse moves to this
  // window.
  if (!t->tracking) setHot(h, t, -1, HICF_MOUSE);
  return 0;
}

// On an adjustable bar a double click beside the buttons, or on a separator, opens the customize
// dialog. On a button it counts as another press, so fast clicking loses none.
LRESULT onLButtonDblClk(HWND h, Tb* t, POINT pt, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  if ((style(h) & CCS_ADJUSTABLE) && hitIndex(t, pt, true) < 0) {
    runToolbarCustomize(h);
    return 0;
  }
  buttonDown(h, t, pt);
  return 0;
}

LRESULT onLButtonDown(HWND h, Tb* t, POINT pt, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  buttonDown(h, t, pt);
  return 0;
}

LRESULT onLButtonUp(HWND h, Tb* t, POINT pt, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  buttonUp(h, t, pt);
  return 0;
}

LRESULT onRButtonDown(HWND h, Tb* t, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  return 0;
}

// Separators are reported with their id, and a point outside the buttons as -1. If the parent does
// not handle NM_RCLICK, the click is turned into a context-menu request, which needs screen
// coordinates.
LRESULT onRButtonUp(HWND h, Tb* t, POINT pt, UINT m, WPARAM wp, LPARAM lp) {
  relay(t, h, m, wp, lp);
  int i = hitIndex(t, pt, false);
  NMMOUSE nm{};
  nm.dwItemSpec = i >= 0 ? (DWORD_PTR)t->buttons[i].tb.idCommand : (DWORD_PTR)-1;
  nm.dwItemData = i >= 0 ? t->buttons[i].tb.dwData : 0;
  nm.pt = pt;
  if (!sendNm(h, NM_RCLICK, &nm.hdr)) {
    POINT sp = pt;
    ClientToScreen(h, &sp);
    DefWindowProc(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(sp.x, sp.y));
  }
  return 0;
}

// Cancels a press when another window takes the capture: the button is released without sending
// its command.
LRESULT onCaptureChanged(HWND h, Tb* t, LPARAM lp) {
  if (t->tracking && (HWND)lp != h) {
    t->tracking = false;
    if (t->pressed >= 0 && t->pressed < (int)t->buttons.size()) t->buttons[t->pressed].tb.fsState &= ~TBSTATE_PRESSED;
    t->pressed = -1;
    redraw(h);
  }
  return 0;
}

LRESULT onButtonStructSize(Tb* t, WPARAM wp) {
  t->structSize = (UINT)wp;
  return 0;
}

// Exchanges a strip in place, found by its old module and id. Position and image numbers stay the
// same, so the buttons need no change, and the count is kept unless a new one is given.
LRESULT onReplaceBitmap(HWND h, Tb* t, LPARAM lp) {
  const TBREPLACEBITMAP* rb = (const TBREPLACEBITMAP*)lp;
  if (!rb) return FALSE;
  for (auto& b : t->bitmaps)
    if (b.inst == rb->hInstOld && b.id == rb->nIDOld) {
      if (b.owned && b.bmp) DeleteObject(b.bmp);
      b.inst = rb->hInstNew;
      b.id = rb->nIDNew;
      b.bmp = b.inst ? LoadBitmap(b.inst, MAKEINTRESOURCE(b.id)) : (HBITMAP)b.id;
      b.owned = b.inst != nullptr;
      if (rb->nButtons > 0) b.count = rb->nButtons;
      redraw(h);
      return TRUE;
    }
  return FALSE;
}

LRESULT onDeleteButton(HWND h, Tb* t, WPARAM wp) {
  if ((int)wp < 0 || (int)wp >= (int)t->buttons.size()) return FALSE;
  deleteButton(h, t, (int)wp);
  return TRUE;
}

// The target position counts after the button has been taken out. Moving 1 to 3 in A B C D gives A
// C D B, so the button really ends at index 3.
LRESULT onMoveButton(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  int a = (int)wp, z = (int)lp, n = (int)t->buttons.size();
  if (a < 0 || a >= n || z < 0 || z >= n) return FALSE;
  Button b = t->buttons[a];
  t->buttons.erase(t->buttons.begin() + a);
  t->buttons.insert(t->buttons.begin() + z, b);
  t->hot = -1;
  layout(h, t);
  return TRUE;
}

// Copies no more than the caller's record size, the reverse of copyIn.
LRESULT onGetButton(Tb* t, WPARAM wp, LPARAM lp) {
  if ((int)wp < 0 || (int)wp >= (int)t->buttons.size() || !lp) return FALSE;
  TBBUTTON tb = t->buttons[wp].tb;
  memcpy((void*)lp, &tb, std::min<UINT>(t->structSize ? t->structSize : sizeof tb, sizeof tb));
  return TRUE;
}

LRESULT onSetCmdId(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  if ((int)wp < 0 || (int)wp >= (int)t->buttons.size()) return FALSE;
  t->buttons[wp].tb.idCommand = (int)lp;
  // Tool tips are registered under command ids, so they must follow the change.
  syncTips(h, t);
  return TRUE;
}

// Two messages share this: TB_GETITEMRECT takes a position, TB_GETRECT a command id. A hidden
// button's empty rectangle is stored too, but the result is then FALSE.
LRESULT onGetItemRect(Tb* t, UINT m, WPARAM wp, LPARAM lp) {
  int i = m == TB_GETITEMRECT ? (int)wp : indexOf(t, (int)wp);
  if (i < 0 || i >= (int)t->buttons.size() || !lp) return FALSE;
  *(RECT*)lp = t->buttons[i].rc;
  return !hidden(t->buttons[i]);
}

LRESULT onHitTest(Tb* t, LPARAM lp) {
  if (!lp) return -1;
  POINT p = *(POINT*)lp;
  int i = hitIndex(t, p, false);
  if (i >= 0) return isSep(t->buttons[i]) ? -i : i;
  // outside every button: the nearest button to the left, negated
  int near = -1;
  for (size_t k = 0; k < t->buttons.size(); ++k)
    if (!hidden(t->buttons[k]) && t->buttons[k].rc.left <= p.x && p.y >= t->buttons[k].rc.top) near = (int)k;
  return near >= 0 ? -near - 1 : -1;
}

// Replaces the entire state byte, unlike setStateBit, and does not clear other members of a check
// group.
LRESULT onSetState(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  int i = indexOf(t, (int)wp);
  if (i < 0) return FALSE;
  BYTE old = t->buttons[i].tb.fsState;
  t->buttons[i].tb.fsState = (BYTE)LOWORD(lp);
  if ((old ^ t->buttons[i].tb.fsState) & (TBSTATE_HIDDEN | TBSTATE_WRAP)) layout(h, t);
  else redraw(h);
  if (!(t->buttons[i].tb.fsState & TBSTATE_ENABLED) && t->hot == i) t->hot = -1;
  return TRUE;
}

LRESULT onGetState(Tb* t, WPARAM wp) {
  int i = indexOf(t, (int)wp);
  return i < 0 ? -1 : t->buttons[i].tb.fsState;
}

// An unknown id returns -1, which is also nonzero, so callers that need to tell the cases apart
// must compare with TRUE. TB_ISBUTTONHIGHLIGHTED is the last case of the choice.
LRESULT onIsButtonEnabled(Tb* t, UINT m, WPARAM wp) {
  int i = indexOf(t, (int)wp);
  if (i < 0) return -1;
  BYTE bit = m == TB_ISBUTTONENABLED         ? TBSTATE_ENABLED
             : m == TB_ISBUTTONCHECKED       ? TBSTATE_CHECKED
             : m == TB_ISBUTTONPRESSED       ? TBSTATE_PRESSED
             : m == TB_ISBUTTONHIDDEN        ? TBSTATE_HIDDEN
             : m == TB_ISBUTTONINDETERMINATE ? TBSTATE_INDETERMINATE
                                             : TBSTATE_MARKED;
  return (t->buttons[i].tb.fsState & bit) ? TRUE : FALSE;
}

// A zero width or height falls back to the default of 24 or 22.
LRESULT onSetButtonSize(HWND h, Tb* t, LPARAM lp) {
  t->btnW = LOWORD(lp) ? LOWORD(lp) : 24;
  t->btnH = HIWORD(lp) ? HIWORD(lp) : 22;
  layout(h, t);
  return TRUE;
}

LRESULT onSetBitmapSize(HWND h, Tb* t, LPARAM lp) {
  t->bmpW = LOWORD(lp);
  t->bmpH = HIWORD(lp);
  layout(h, t);
  return TRUE;
}

// Measures again first, so the result reflects the present texts even if no layout has run since.
LRESULT onGetButtonSize(HWND h, Tb* t) {
  measure(h, t);
  return MAKELONG(t->effW, t->effH);
}

LRESULT onSetButtonWidth(HWND h, Tb* t, LPARAM lp) {
  t->minW = LOWORD(lp);
  t->maxW = HIWORD(lp);
  layout(h, t);
  return TRUE;
}

LRESULT onSetPadding(HWND h, Tb* t, LPARAM lp) {
  LRESULT old = MAKELONG(t->padX, t->padY);
  // 0xFFFF, the low or high half of -1, restores the default for that direction; 0 is a real
  // value.
  t->padX = LOWORD(lp) == 0xFFFF ? 8 : LOWORD(lp);
  t->padY = HIWORD(lp) == 0xFFFF ? 7 : HIWORD(lp);
  layout(h, t);
  return old;
}

LRESULT onAutoSize(HWND h, Tb* t) {
  autoSize(h, t);
  return 0;
}

// Puts the list into the slot named by the message and returns the previous one, which is not
// destroyed. Only the normal list sets the image size; hot and disabled lists are expected to
// match it.
LRESULT onSetImageList(HWND h, Tb* t, UINT m, LPARAM lp) {
  HIMAGELIST* slot = m == TB_SETIMAGELIST ? &t->il : m == TB_SETHOTIMAGELIST ? &t->hotIl : &t->disIl;
  HIMAGELIST old = *slot;
  *slot = (HIMAGELIST)lp;
#ifdef TB_HAVE_IMAGELIST
  if (m == TB_SETIMAGELIST && *slot) {
    int cx = 0, cy = 0;
    if (ImageList_GetIconSize(*slot, &cx, &cy)) {
      t->bmpW = cx;
      t->bmpH = cy;
    }
  }
#endif
  layout(h, t);
  return (LRESULT)old;
}

LRESULT onChangeBitmap(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  int i = indexOf(t, (int)wp);
  if (i < 0) return FALSE;
  t->buttons[i].tb.iBitmap = (int)lp;
  redraw(h);
  return TRUE;
}

LRESULT onGetBitmap(Tb* t, WPARAM wp) {
  int i = indexOf(t, (int)wp);
  return i < 0 ? 0 : t->buttons[i].tb.iBitmap;
}

// wp packs the pool index in its high half and the buffer size in its low half. The full length is
// returned even if the copy was cut or no buffer was given.
LRESULT onGetString(Tb* t, WPARAM wp, LPARAM lp) {
  int idx = HIWORD(wp), cch = LOWORD(wp);
  if (idx < 0 || idx >= (int)t->strings.size()) return -1;
  const std::string& s = t->strings[idx];
  if (lp && cch > 0) {
    size_t n = std::min(s.size(), (size_t)cch - 1);
    memcpy((char*)lp, s.data(), n);
    ((char*)lp)[n] = 0;
  }
  return (LRESULT)s.size();
}

// No buffer size is passed, so the buffer must hold the text and a final zero. A call with lp null
// returns the length needed for that.
LRESULT onGetButtonText(Tb* t, WPARAM wp, LPARAM lp) {
  int i = indexOf(t, (int)wp);
  if (i < 0) return -1;
  std::string s = buttonText(t, t->buttons[i]);
  if (lp) memcpy((char*)lp, s.c_str(), s.size() + 1);
  return (LRESULT)s.size();
}

// Zero hides the labels through showsText; their room then disappears with the layout, and the
// tool tips show them instead.
LRESULT onSetMaxTextRows(HWND h, Tb* t, WPARAM wp) {
  t->maxTextRows = (int)wp;
  layout(h, t);
  return TRUE;
}

LRESULT onSetExtendedStyle(HWND h, Tb* t, LPARAM lp) {
  DWORD old = t->exStyle;
  t->exStyle = (DWORD)lp;
  layout(h, t);
  return old;
}

LRESULT onSetStyle(HWND h, Tb* t, LPARAM lp) {
  SetWindowLong(h, GWL_STYLE, (LONG)lp);
  layout(h, t);
  return 0;
}

LRESULT onSetTooltips(HWND h, Tb* t, WPARAM wp) {
  t->tooltip = (HWND)wp;
  // The remembered ids belong to the previous tooltip; against the new one they would ask it to
  // delete tools it never had.
  t->tipIds.clear();
  syncTips(h, t);
  return 0;
}

LRESULT onSetParent(HWND h, Tb* t, WPARAM wp) {
  // Asked before the change, so the result is the window that was really in use, including the
  // fallback to the parent.
  HWND old = toolbarNotifyWindow(h);
  t->notifyWnd = (HWND)wp;
  return (LRESULT)old;
}

LRESULT onSetIndent(HWND h, Tb* t, WPARAM wp) {
  t->indent = (int)wp;
  layout(h, t);
  return TRUE;
}

// Finds a width that gives the wanted number of rows by trying, then freezes the wraps. effW and
// effH from the last layout are used. The caller gets the size needed through lp and has to resize
// the window itself.
LRESULT onSetRows(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  int want = std::max(1, (int)LOWORD(wp));
  bool larger = HIWORD(wp) != 0;
  int total = 0;
  for (auto& b : t->buttons)
    if (!hidden(b)) total += buttonWidth(h, t, b);
  // the narrowest width that gives no more rows than asked for
  int width = std::max(1, total / want);
  // Starts at an equal share and widens by 2. Ten buttons of 24 in 3 rows start at 240 / 3 = 80,
  // where only three fit per row and four rows result; at 96 four fit, giving rows of 4, 4 and 2.
  for (;; width += 2) {
    for (auto& b : t->buttons) b.tb.fsState &= ~TBSTATE_WRAP;
    layoutWidth(h, t, width, true);
    if (t->rows <= want || width >= total) break;
  }
  // the asked count cannot be had: `larger` takes more rows instead of fewer
  for (int w = width - 2; larger && t->rows < want && w > 0; w -= 2) {
    for (auto& b : t->buttons) b.tb.fsState &= ~TBSTATE_WRAP;
    layoutWidth(h, t, w, true);
  }
  // From now on layout keeps these wraps instead of computing them from the window width; a resize
  // or TB_AUTOSIZE ends that.
  t->rowsFixed = true;
  // A last pass from the flags alone. It also turns a wrapped separator into a row gap, which
  // needs the flag to be there already.
  int right = layoutWidth(h, t, 0, false);
  syncTips(h, t);
  if (lp) {
    RECT* r = (RECT*)lp;
    *r = RECT{0, 0, right, barHeight(h, t)};
  }
  redraw(h);
  return 0;
}

LRESULT onGetMaxSize(Tb* t, LPARAM lp) {
  if (!lp) return FALSE;
  int right = 0, bottom = 0;
  for (auto& b : t->buttons)
    if (!hidden(b)) {
      right = std::max(right, (int)b.rc.right);
      bottom = std::max(bottom, (int)b.rc.bottom);
    }
  *(SIZE*)lp = SIZE{right, bottom};
  return TRUE;
}

// Separators and positions past the end mean no hot button. The parent can still refuse the change
// in setHot; the previous index is returned either way.
LRESULT onSetHotItem(HWND h, Tb* t, WPARAM wp) {
  int old = t->hot;
  int i = (int)wp;
  if (i >= (int)t->buttons.size() || (i >= 0 && isSep(t->buttons[i]))) i = -1;
  setHot(h, t, i, HICF_OTHER);
  return old;
}

LRESULT onSetAnchorHighlight(Tb* t, WPARAM wp) {
  bool old = t->anchor;
  t->anchor = wp != 0;
  return old;
}

LRESULT onSetDrawTextFlags(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  DWORD old = t->dtFlags;
  t->dtMask = (DWORD)wp;
  t->dtFlags = (DWORD)lp;
  redraw(h);
  return old;
}

// Finds the first button whose label marks the given character, ignoring case, and stores its
// command id. Later buttons with the same letter are not reached.
LRESULT onMapAccelerator(Tb* t, WPARAM wp, LPARAM lp) {
  char c = (char)wp;
  for (auto& b : t->buttons) {
    std::string s = buttonText(t, b);
    for (size_t k = 0; k + 1 < s.size(); ++k)
      if (s[k] == '&' && s[k + 1] != '&' && toupper((unsigned char)s[k + 1]) == toupper((unsigned char)c)) {
        if (lp) *(UINT*)lp = (UINT)b.tb.idCommand;
        return TRUE;
      }
  }
  return FALSE;
}

LRESULT onSetInsertMark(HWND h, Tb* t, LPARAM lp) {
  if (lp) t->mark = *(const TBINSERTMARK*)lp;
  redraw(h);
  return 0;
}

LRESULT onGetInsertMark(Tb* t, LPARAM lp) {
  if (lp) *(TBINSERTMARK*)lp = t->mark;
  return TRUE;
}

LRESULT onSetInsertMarkColor(Tb* t, LPARAM lp) {
  COLORREF old = t->markColor;
  t->markColor = (COLORREF)lp;
  return old;
}

// A nonzero wp saves and zero restores; both need the parameter block with key and value name.
LRESULT onSaveRestore(HWND h, Tb* t, WPARAM wp, LPARAM lp) {
  if (!lp) return FALSE;
  return wp ? save(h, t, (const TBSAVEPARAMSA*)lp) : restore(h, t, (const TBSAVEPARAMSA*)lp);
}

LRESULT onCustomize(HWND h) {
  runToolbarCustomize(h);
  return 0;
}

// Window procedure. Creation and destruction of the state are handled first, because they must
// work while t is null; the second switch can rely on t.
LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Tb* t = tbOf(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, t, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, t, m, wp, lp);
  }
  // Windows sends some messages before WM_NCCREATE, when there is no state yet.
  if (!t) return DefWindowProc(h, m, wp, lp);
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (m) {
    case WM_CREATE:
      return onCreate(h, t);
    case WM_DESTROY:
      return onDestroy(t);
    case WM_ERASEBKGND:
      return onEraseBkgnd(h, wp);
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SETFONT:
      return onSetFont(h, t, wp);
    case WM_GETFONT:
      return (LRESULT)t->font;
    case WM_SIZE:
      return onSize(h, t);
    case WM_STYLECHANGED:
      return onStyleChanged(h, t);
    case WM_NOTIFY:
      return onNotify(h, t, wp, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, t, pt, m, wp, lp);
    case WM_MOUSELEAVE:
      return onMouseLeave(h, t);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, t, pt, m, wp, lp);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, t, pt, m, wp, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, t, pt, m, wp, lp);
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return onRButtonDown(h, t, m, wp, lp);
    case WM_RBUTTONUP:
      return onRButtonUp(h, t, pt, m, wp, lp);
    case WM_CAPTURECHANGED:
      return onCaptureChanged(h, t, lp);
    case TB_BUTTONSTRUCTSIZE:
      return onButtonStructSize(t, wp);
    case TB_ADDBITMAP:
      return addBitmap(h, t, (int)wp, (const TBADDBITMAP*)lp);
    case TB_REPLACEBITMAP:
      return onReplaceBitmap(h, t, lp);
    case TB_ADDBUTTONSA:
      // The position -1 makes insertButtons append.
      return insertButtons(h, t, -1, (int)wp, (const BYTE*)lp);
    case TB_INSERTBUTTONA:
      return insertButtons(h, t, (int)wp, 1, (const BYTE*)lp);
    case TB_DELETEBUTTON:
      return onDeleteButton(h, t, wp);
    case TB_MOVEBUTTON:
      return onMoveButton(h, t, wp, lp);
    case TB_BUTTONCOUNT:
      return (LRESULT)t->buttons.size();
    case TB_GETBUTTON:
      return onGetButton(t, wp, lp);
    case TB_COMMANDTOINDEX:
      return indexOf(t, (int)wp);
    case TB_SETCMDID:
      return onSetCmdId(h, t, wp, lp);
    case TB_GETITEMRECT:
    case TB_GETRECT:
      return onGetItemRect(t, m, wp, lp);
    case TB_HITTEST:
      return onHitTest(t, lp);
    case TB_SETSTATE:
      return onSetState(h, t, wp, lp);
    case TB_GETSTATE:
      return onGetState(t, wp);
    case TB_ENABLEBUTTON:
      return setStateBit(h, t, (int)wp, TBSTATE_ENABLED, LOWORD(lp) != 0);
    case TB_CHECKBUTTON:
      return setStateBit(h, t, (int)wp, TBSTATE_CHECKED, LOWORD(lp) != 0);
    case TB_PRESSBUTTON:
      return setStateBit(h, t, (int)wp, TBSTATE_PRESSED, LOWORD(lp) != 0);
    case TB_HIDEBUTTON:
      return setStateBit(h, t, (int)wp, TBSTATE_HIDDEN, LOWORD(lp) != 0);
    case TB_INDETERMINATE:
      return setStateBit(h, t, (int)wp, TBSTATE_INDETERMINATE, LOWORD(lp) != 0);
    case TB_MARKBUTTON:
      return setStateBit(h, t, (int)wp, TBSTATE_MARKED, LOWORD(lp) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN:
    case TB_ISBUTTONINDETERMINATE:
    case TB_ISBUTTONHIGHLIGHTED:
      return onIsButtonEnabled(t, m, wp);
    case TB_SETBUTTONSIZE:
      return onSetButtonSize(h, t, lp);
    case TB_SETBITMAPSIZE:
      return onSetBitmapSize(h, t, lp);
    case TB_GETBUTTONSIZE:
      return onGetButtonSize(h, t);
    case TB_SETBUTTONWIDTH:
      return onSetButtonWidth(h, t, lp);
    case TB_SETPADDING:
      return onSetPadding(h, t, lp);
    case TB_GETPADDING:
      return MAKELONG(t->padX, t->padY);
    case TB_AUTOSIZE:
      return onAutoSize(h, t);
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST:
    case TB_SETDISABLEDIMAGELIST:
      return onSetImageList(h, t, m, lp);
    case TB_GETIMAGELIST:
      return (LRESULT)t->il;
    case TB_GETHOTIMAGELIST:
      return (LRESULT)t->hotIl;
    case TB_GETDISABLEDIMAGELIST:
      return (LRESULT)t->disIl;
    case TB_LOADIMAGES:
      return 0;
    case TB_GETBITMAPFLAGS:
      return 0;
    case TB_CHANGEBITMAP:
      return onChangeBitmap(h, t, wp, lp);
    case TB_GETBITMAP:
      return onGetBitmap(t, wp);
    case TB_ADDSTRINGA:
      return addStrings(h, t, wp, lp);
    case TB_GETSTRINGA:
      return onGetString(t, wp, lp);
    case TB_GETBUTTONTEXTA:
      return onGetButtonText(t, wp, lp);
    case TB_SETMAXTEXTROWS:
      return onSetMaxTextRows(h, t, wp);
    case TB_GETTEXTROWS:
      return t->maxTextRows;
    case TB_GETBUTTONINFOA:
      return getButtonInfo(t, wp, (TBBUTTONINFOA*)lp);
    case TB_SETBUTTONINFOA:
      return setButtonInfo(h, t, wp, (const TBBUTTONINFOA*)lp);
    case TB_SETEXTENDEDSTYLE:
      return onSetExtendedStyle(h, t, lp);
    case TB_GETEXTENDEDSTYLE:
      return t->exStyle;
    case TB_SETSTYLE:
      return onSetStyle(h, t, lp);
    case TB_GETSTYLE:
      return style(h);
    case TB_SETTOOLTIPS:
      return onSetTooltips(h, t, wp);
    case TB_GETTOOLTIPS:
      return (LRESULT)t->tooltip;
    case TB_SETPARENT:
      return onSetParent(h, t, wp);
    case TB_SETINDENT:
      return onSetIndent(h, t, wp);
    case TB_GETROWS:
      return t->rows;
    case TB_SETROWS:
      return onSetRows(h, t, wp, lp);
    case TB_GETMAXSIZE:
      return onGetMaxSize(t, lp);
    case TB_GETHOTITEM:
      return t->hot;
    case TB_SETHOTITEM:
      return onSetHotItem(h, t, wp);
    case TB_SETANCHORHIGHLIGHT:
      return onSetAnchorHighlight(t, wp);
    case TB_GETANCHORHIGHLIGHT:
      return t->anchor;
    case TB_SETDRAWTEXTFLAGS:
      return onSetDrawTextFlags(h, t, wp, lp);
    case TB_MAPACCELERATORA:
      return onMapAccelerator(t, wp, lp);
    case TB_SETINSERTMARK:
      return onSetInsertMark(h, t, lp);
    case TB_GETINSERTMARK:
      return onGetInsertMark(t, lp);
    case TB_SETINSERTMARKCOLOR:
      return onSetInsertMarkColor(t, lp);
    case TB_GETINSERTMARKCOLOR:
      return t->markColor;
    case TB_SAVERESTOREA:
      return onSaveRestore(h, t, wp, lp);
    case TB_CUSTOMIZE:
      return onCustomize(h);
    case CCM_SETVERSION:
      return 5;
    case CCM_GETVERSION:
      return 5;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// Gives the window for notifications and commands. If the chosen one has been destroyed, or there
// is no state, the real parent is used.
HWND toolbarNotifyWindow(HWND tb) {
  Tb* t = tbOf(tb);
  if (t && t->notifyWnd && IsWindow(t->notifyWnd)) return t->notifyWnd;
  return GetParent(tb);
}

LRESULT toolbarNotify(HWND tb, UINT code, NMHDR* hdr) { return sendNm(tb, code, hdr); }

// Asks the parent for the button at `index` among those it can offer; false ends the list for
// callers that count up, such as restore. The caller's structure holds the text buffer, and
// info.pszText points into it, so do not copy the structure and use the old pointer.
bool askOfferedButton(HWND tb, int index, OfferedButton& offered) {
  memset(offered.text, 0, sizeof offered.text);
  offered.info = NMTOOLBARA{};
  offered.info.iItem = index;
  offered.info.pszText = offered.text;
  offered.info.cchText = sizeof offered.text;
  const bool answered = sendNm(tb, TBN_GETBUTTONINFOA, &offered.info.hdr) != 0;
  // Makes sure the text ends within the buffer, even if the parent filled all of it.
  offered.text[sizeof offered.text - 1] = 0;
  return answered;
}

SIZE toolbarBitmapSize(HWND tb) {
  Tb* t = tbOf(tb);
  return t ? SIZE{t->bmpW, t->bmpH} : SIZE{16, 15};
}

// Draws one image by its running number, from the image list if there is one, else from the added
// bitmaps. A number beyond the last strip draws nothing.
void drawToolbarImage(HWND tb, HDC dc, int image, int x, int y, bool disabled) {
  Tb* t = tbOf(tb);
  if (!t || image < 0) return;
#ifdef TB_HAVE_IMAGELIST
  if (t->il) {
    ImageList_Draw(disabled && t->disIl ? t->disIl : t->il, image, dc, x, y, ILD_TRANSPARENT);
    return;
  }
#endif
  int base = 0;
  for (auto& b : t->bitmaps) {
    // `base` is the first number of the current strip. With strips of 15 and 4, image 17 is found
    // in the second at base 15, so its left edge is (17 - 15) * 16 = 32.
    if (image < base + b.count) {
      if (!b.bmp) return;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ o = SelectObject(mem, b.bmp);
      int sx = (image - base) * t->bmpW;
      const COLORREF key = RGB(192, 192, 192);
      if (!disabled) {
        // Light gray, RGB(192, 192, 192), counts as transparent in added bitmaps and lets the
        // button face show through.
        TransparentBlt(dc, x, y, t->bmpW, t->bmpH, mem, sx, 0, t->bmpW, t->bmpH, key);
      } else {
        // a disabled image is the embossed silhouette of its dark pixels
        COLORREF hi = GetSysColor(COLOR_3DHILIGHT), sh = GetSysColor(COLOR_3DSHADOW);
        std::vector<bool> ink((size_t)t->bmpW * t->bmpH);
        for (int yy = 0; yy < t->bmpH; ++yy)
          for (int xx = 0; xx < t->bmpW; ++xx) {
            COLORREF c = GetPixel(mem, sx + xx, yy);
            // Weighted brightness from 0 to 255. Mid gray (128, 128, 128) gives 128 and belongs to
            // the silhouette; white gives 255 and does not.
            int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
            ink[(size_t)yy * t->bmpW + xx] = c != key && c != CLR_INVALID && lum < 160;
          }
        // The light copy, shifted by one pixel, comes first and the shadow-coloured one goes over
        // it; reversed, the light pixels would cover the silhouette.
        for (int pass = 0; pass < 2; ++pass)
          for (int yy = 0; yy < t->bmpH; ++yy)
            for (int xx = 0; xx < t->bmpW; ++xx)
              if (ink[(size_t)yy * t->bmpW + xx])
                SetPixel(dc, x + xx + (pass ? 0 : 1), y + yy + (pass ? 0 : 1), pass ? sh : hi);
      }
      // A bitmap can be selected into only one DC at a time, so the strip must be released before
      // the DC goes, or the next draw could not select it.
      SelectObject(mem, o);
      DeleteDC(mem);
      return;
    }
    base += b.count;
  }
}

void registerToolbar() { registerControlClass(TOOLBARCLASSNAME, proc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW); }
}  // namespace ctl

// Creates a toolbar and sets it up through messages, in an order that matters: record size before
// the buttons are read, image size before bitmaps are added, and sizing to the parent at the end.
// Returns null if the window cannot be created.
HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int nBitmaps, HINSTANCE bmpInst, UINT_PTR bmpId,
                     LPCTBBUTTON buttons, int numButtons, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT structSize) {
  HWND h = CreateWindowEx(0, TOOLBARCLASSNAME, nullptr, style | WS_CHILD, 0, 0, 100, 30, parent, (HMENU)(UINT_PTR)id,
                          nullptr, nullptr);
  if (!h) return nullptr;
  SendMessage(h, TB_BUTTONSTRUCTSIZE, structSize, 0);
  // A pair with a zero in it is skipped, which leaves the defaults.
  if (dxBitmap && dyBitmap) SendMessage(h, TB_SETBITMAPSIZE, 0, MAKELONG(dxBitmap, dyBitmap));
  if (dxButton && dyButton) SendMessage(h, TB_SETBUTTONSIZE, 0, MAKELONG(dxButton, dyButton));
  if (nBitmaps > 0) {
    TBADDBITMAP ab{bmpInst, bmpId};
    SendMessage(h, TB_ADDBITMAP, nBitmaps, (LPARAM)&ab);
  }
  if (buttons && numButtons > 0) SendMessage(h, TB_ADDBUTTONS, numButtons, (LPARAM)buttons);
  SendMessage(h, TB_AUTOSIZE, 0, 0);
  return h;
}

// Loads a bitmap and returns a 32-bit copy with colours replaced; the caller owns the result.
// Without a map, the four standard colours, black, two grays and white, become the current system
// colours for button text, shadow, face and highlight.
HBITMAP CreateMappedBitmap(HINSTANCE inst, INT_PTR idBitmap, UINT flags, LPCOLORMAP colorMap, int numMaps) {
  (void)flags;
  HBITMAP src = LoadBitmap(inst, MAKEINTRESOURCE(idBitmap));
  if (!src) return nullptr;
  BITMAP bm{};
  GetObject(src, sizeof bm, &bm);
  static const COLORMAP standard[] = {
      {RGB(0, 0, 0), 0}, {RGB(128, 128, 128), 0}, {RGB(192, 192, 192), 0}, {RGB(255, 255, 255), 0}};
  COLORMAP sys[4];
  if (!colorMap) {
    const int idx[4] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
    // Only the `from` colours of the table are used; the system colours are read at each call, so
    // the result fits the scheme in force at that time.
    for (int i = 0; i < 4; ++i) sys[i] = COLORMAP{standard[i].from, GetSysColor(idx[i])};
    colorMap = sys;
    numMaps = 4;
  }
  HDC screen = GetDC(nullptr);
  HBITMAP out = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr);
  HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
  HGDIOBJ oa = SelectObject(a, src), ob = SelectObject(b, out);
  BitBlt(b, 0, 0, bm.bmWidth, bm.bmHeight, a, 0, 0, SRCCOPY);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      COLORREF c = GetPixel(b, x, y);
      for (int k = 0; k < numMaps; ++k)
        if (c == colorMap[k].from) {
          SetPixel(b, x, y, colorMap[k].to);
          break;
        }
    }
  // Both bitmaps are taken out of their DCs first: `src` can then be deleted, and the caller can
  // select `out` into a DC of its own.
  SelectObject(a, oa);
  SelectObject(b, ob);
  DeleteDC(a);
  DeleteDC(b);
  ReleaseDC(nullptr, screen);
  DeleteObject(src);
  return out;
}
