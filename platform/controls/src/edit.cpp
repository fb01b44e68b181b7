// "Edit": single and multi-line text, password, read-only, limits,
// selection, one level of undo, the clipboard and EN_* notifications.
// Text is GBK; positions are byte offsets on character boundaries. Lines of
// a multi-line edit are the hard line breaks ("\r\n").
#include "common.h"
#include "edit_shared.h"

namespace ctl {
namespace {
// Keeps an edit control's text and selection in one Ed per window and answers the window's
// messages from it. proc looks the Ed up and hands messages to handlers; edits from keys, the
// clipboard and EM_REPLACESEL meet in replaceSel, which cuts to the limit, saves an undo snapshot
// when asked and calls changed to scroll, repaint and notify. Drawing, hit testing and caret
// placement share posOf, so they agree on alignment, masking and scrolling. Lines are recomputed
// from the text on each call, so no line table has to be kept in step.
struct Ed {
  std::string text;
  size_t selStart = 0, selEnd = 0;  // selEnd is where the caret is
  size_t limit = 0x7FFFFFFE;
  bool modified = false, focus = false, tracking = false;
  HFONT font = nullptr;
  char password = 0;
  // One snapshot of text and selection from before an edit; onUndo swaps it with the current
  // state.
  std::string undoText;
  size_t undoStart = 0, undoEnd = 0;
  // typing stays set while a run of typed characters shares one snapshot.
  bool canUndo = false, typing = false;
  int scrollX = 0;    // pixels, single line
  int firstLine = 0;  // multi-line
  int marginL = 1, marginR = 1;
  RECT fmt{};
  // While this is false, fmt is ignored and formatRect works from the client area and the margins.
  bool fmtSet = false;
};

HFONT fontOf(Ed* e) { return e->font ? e->font : platform::ui::DefaultFont(); }

std::string shown(HWND h, Ed* e) {
  if (!multi(h) && e->password) {
    // one mask character per character
    std::string s;
    for (size_t i = 0; i < e->text.size(); i = nextChar(e->text, i)) s.push_back(e->password);
    return s;
  }
  return e->text;
}

// lines as [start, end) byte ranges
std::vector<std::pair<size_t, size_t>> lines(const std::string& t) {
  std::vector<std::pair<size_t, size_t>> v;
  size_t s = 0;
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      v.push_back({s, i});
      s = i + 2;
      ++i;
    }
  v.push_back({s, t.size()});
  return v;
}

int lineOf(const std::string& t, size_t pos) {
  auto v = lines(t);
  for (size_t i = 0; i < v.size(); ++i)
    if (pos <= v[i].second) return (int)i;
  return (int)v.size() - 1;
}

// A rectangle from EM_SETRECT replaces the margins altogether; they count only when the area is
// derived from the client rectangle.
RECT formatRect(HWND h, Ed* e) {
  if (e->fmtSet) return e->fmt;
  RECT rc;
  GetClientRect(h, &rc);
  rc.left += e->marginL;
  rc.right -= e->marginR;
  return rc;
}

int lineHeight(HWND h, Ed* e) {
  TEXTMETRICA tm = screenFontMetrics(fontOf(e));
  // At least 1, because charFromPoint and scrollToCaret divide by it.
  return std::max<int>(1, tm.tmHeight);
}

int textWidth(Ed* e, const std::string& s) {
  if (s.empty()) return 0;
  HDC dc = GetDC(nullptr);
  // The text must be measured in the font paint selects, or the caret and the drawn characters
  // drift apart. The old font goes back before the DC is released.
  HGDIOBJ o = SelectObject(dc, fontOf(e));
  SIZE sz;
  GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
  SelectObject(dc, o);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}

// Client position of the character at `pos`.
POINT posOf(HWND h, Ed* e, size_t pos) {
  RECT f = formatRect(h, e);
  int lh = lineHeight(h, e);
  if (!multi(h)) {
    std::string s = shown(h, e);
    size_t p = pos;
    if (e->password) {
      // The shown string has one byte per character, so the byte offset becomes a character count:
      // after two double-byte characters pos is 4 and p is 2.
      size_t n = 0;
      for (size_t i = 0; i < pos && i < e->text.size(); i = nextChar(e->text, i)) ++n;
      p = n;
    }
    int x = textWidth(e, s.substr(0, std::min(p, s.size())));
    int total = textWidth(e, s);
    int w = f.right - f.left;
    LONG st = style(h);
    // Alignment shifts the line only while it fits. With w 100 and total 40, centring gives 30 and
    // right alignment 60; a wider line starts at the left edge and is scrolled instead.
    int off = 0;
    if ((st & ES_CENTER) && total < w) off = (w - total) / 2;
    else if ((st & ES_RIGHT) && total < w) off = w - total;
    int top = f.top + std::max(0, ((f.bottom - f.top) - lh) / 2);
    if (st & ES_AUTOHSCROLL || true) top = f.top;
    return POINT{f.left + off + x - e->scrollX, top};
  }
  auto v = lines(e->text);
  int l = lineOf(e->text, pos);
  int x = textWidth(e, e->text.substr(v[l].first, pos - v[l].first));
  return POINT{f.left + x - e->scrollX, f.top + (l - e->firstLine) * lh};
}

// Finds the row from y, then tries each character boundary in that row and keeps the one
// horizontally nearest to the point. On a tie the earlier boundary stays. Each try measures the
// text up to that boundary again through posOf, so the cost grows quickly with the length of the
// line.
size_t charFromPoint(HWND h, Ed* e, POINT p) {
  RECT f = formatRect(h, e);
  int lh = lineHeight(h, e);
  size_t a = 0, b = e->text.size();
  if (multi(h)) {
    auto v = lines(e->text);
    int l = e->firstLine + (p.y - f.top) / lh;
    // Points above or below the text are clamped to the first or last line, so a drag outside the
    // control still finds a position.
    l = std::max(0, std::min<int>(l, (int)v.size() - 1));
    a = v[l].first, b = v[l].second;
  }
  size_t best = a;
  int bestD = 1 << 30;
  for (size_t i = a;; i = nextChar(e->text, i)) {
    POINT q = posOf(h, e, i);
    int d = std::abs(q.x - p.x);
    if (d < bestD) bestD = d, best = i;
    // Tested after the measuring, so that b itself, the place behind the last character, can be
    // chosen too.
    if (i >= b) break;
  }
  return best;
}

// Changes only scrollX and firstLine; callers repaint and then place the caret, as both depend on
// these offsets.
void scrollToCaret(HWND h, Ed* e) {
  RECT f = formatRect(h, e);
  int lh = lineHeight(h, e);
  if (multi(h)) {
    int l = lineOf(e->text, e->selEnd);
    int visible = std::max(1, (int)((f.bottom - f.top) / lh));
    if (l < e->firstLine) e->firstLine = l;
    if (l >= e->firstLine + visible) e->firstLine = l - visible + 1;
  }
  int w = f.right - f.left;
  // A line narrower than the area shows whole, unscrolled: the caret at the
  // end of a right-aligned line stands on the area's right edge.
  if (!multi(h) && textWidth(e, shown(h, e)) < w) {
    e->scrollX = 0;
    return;
  }
  POINT p = posOf(h, e, e->selEnd);
  // Scrolls a quarter of the width further than needed, so that typing at the edge does not shift
  // the text at each character. With f.right 201, w 200 and the caret at 205, scrollX grows by 4 +
  // 50 + 1 = 55.
  if (p.x < f.left) e->scrollX -= (f.left - p.x) + w / 4;
  else if (p.x >= f.right) e->scrollX += (p.x - f.right) + w / 4 + 1;
  if (e->scrollX < 0) e->scrollX = 0;
  // Without ES_AUTOHSCROLL a single line stays at its start, even when the caret is beyond the
  // right edge.
  if (!multi(h) && !(style(h) & ES_AUTOHSCROLL)) e->scrollX = 0;
}

void placeCaret(HWND h, Ed* e) {
  // The caret belongs to the message queue, not to this window, so moving it without the focus
  // could move another window's caret.
  if (!e->focus) return;
  POINT p = posOf(h, e, e->selEnd);
  SetCaretPos(p.x, p.y);
}

// The common end of an edit. Scrolling comes before the caret is placed because posOf reads the
// new offsets, and the parent is notified last, so its handler already sees the final text,
// selection and modified flag.
void changed(HWND h, Ed* e, bool notifyChange = true) {
  e->modified = true;
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
  if (notifyChange) {
    notify(h, EN_UPDATE);
    notify(h, EN_CHANGE);
  }
}

// Must run before the text is changed. In a run of typing only the first character takes a
// snapshot, so typing "abc" and undoing removes all three. Moving the caret, losing the focus or
// an undoable edit that is not typing ends the run.
void saveUndo(Ed* e, bool typing) {
  if (typing && e->typing) return;  // a run of typing undoes at once
  e->undoText = e->text;
  e->undoStart = e->selStart;
  e->undoEnd = e->selEnd;
  e->canUndo = true;
  e->typing = typing;
}

// ES_UPPERCASE and ES_LOWERCASE fold the ASCII letters of a text, typed,
// pasted or set; the trail byte of a double-byte character stays as it is.
void foldCase(LONG st, std::string& s) {
  if (s.empty()) return;
  if (st & ES_UPPERCASE) CharUpperBuffA(&s[0], (DWORD)s.size());
  if (st & ES_LOWERCASE) CharLowerBuffA(&s[0], (DWORD)s.size());
}

// Replaces the selection with `s`, within the limit; returns false when
// nothing could be inserted because of the limit.
bool replaceSel(HWND h, Ed* e, std::string s, bool undoable, bool typing) {
  LONG st = style(h);
  if (!multi(h)) {
    // a single line keeps only up to the first line break
    size_t nl = s.find_first_of("\r\n");
    if (nl != std::string::npos) s.resize(nl);
  }
  foldCase(st, s);
  // The selection may run backwards, with the caret before its start, so the ends are ordered
  // first.
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  // Room is the limit less the text that stays. With limit 10, 8 bytes of text and 3 selected, 5
  // stay and 5 may come in. The comparison comes before the subtraction because WM_SETTEXT may
  // have stored more than the limit, and the unsigned difference would wrap.
  size_t room = e->limit > e->text.size() - (b - a) ? e->limit - (e->text.size() - (b - a)) : 0;
  bool truncated = false;
  if (s.size() > room) {
    // snap keeps the cut on a character boundary, so half of a double-byte character is not
    // stored.
    s.resize(snap(s, room));
    truncated = true;
  }
  if (truncated) notify(h, EN_MAXTEXT);
  // Nothing to insert and nothing to delete: leaves the undo snapshot and the modified flag alone
  // and sends no EN_CHANGE.
  if (s.empty() && a == b) return !truncated;
  if (undoable) saveUndo(e, typing);
  e->text.replace(a, b - a, s);
  e->selStart = e->selEnd = a + s.size();
  changed(h, e);
  return !truncated || !s.empty();
}

// A negative start only drops the selection where the caret is; a negative or too large end means
// the end of the text, so (0, -1) selects everything. A start greater than the end is kept as
// given, which puts the caret at the lower position.
void setSel(HWND h, Ed* e, long long s, long long t) {
  size_t n = e->text.size();
  if (s < 0) {
    e->selStart = e->selEnd;  // -1 removes the selection
  } else {
    if (t < 0 || (size_t)t > n) t = (long long)n;
    if ((size_t)s > n) s = (long long)n;
    e->selStart = snap(e->text, (size_t)s);
    e->selEnd = snap(e->text, (size_t)t);
  }
  e->typing = false;
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
}

void copySel(Ed* e, HWND h) {
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  // Text behind a password mask does not reach the clipboard.
  if (a == b || e->password) return;
  HGLOBAL g = globalText(e->text.substr(a, b - a));
  if (!g) return;
  if (OpenClipboard(h)) {
    EmptyClipboard();
    SetClipboardData(CF_TEXT, g);
    CloseClipboard();
  } else {
    // The clipboard was never opened, so the block still belongs to this function.
    GlobalFree(g);
  }
}

void paste(HWND h, Ed* e) {
  if (style(h) & ES_READONLY) return;
  if (!OpenClipboard(h)) return;
  std::string s = clipText(CF_TEXT);
  // Closed before replaceSel, whose notifications run the parent's code; the clipboard should not
  // be held open meanwhile.
  CloseClipboard();
  if (style(h) & ES_NUMBER) {
    // One character that is not a digit refuses the whole paste. The test sees the text before
    // replaceSel cuts it at a line break, so "12\r\n" is refused too.
    for (char c : s)
      if (c < '0' || c > '9') {
        MessageBeep(0);
        return;
      }
  }
  if (!s.empty()) replaceSel(h, e, s, true, false);
}

void paint(HWND h, HDC dc) {
  Ed* e = state<Ed>(h);
  RECT rc;
  GetClientRect(h, &rc);
  LONG st = style(h);
  bool ro = (st & ES_READONLY) || !IsWindowEnabled(h);
  HBRUSH br = ctlColor(h, dc, ro ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Fills the whole client area, margins included, before the clip narrows to the formatting area.
  // WM_ERASEBKGND relies on this and erases nothing.
  FillRect(dc, &rc, br);
  HGDIOBJ of = SelectObject(dc, fontOf(e));
  RECT f = formatRect(h, e);
  IntersectClipRect(dc, f.left, f.top, f.right, f.bottom);
  if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int lh = lineHeight(h, e);
  // Read after ctlColor and the grey of a disabled control have had their say, so drawRun can
  // return to this colour after a highlighted part.
  COLORREF fg = GetTextColor(dc);
  size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
  bool showSel = a != b && (e->focus || (st & ES_NOHIDESEL));
  auto drawRun = [&](size_t from, size_t to, int y) {
    // unselected, selected and unselected parts of [from, to)
    size_t cuts[4] = {from, std::max(from, std::min(a, to)), std::max(from, std::min(b, to)), to};
    if (!showSel) cuts[1] = cuts[2] = to;
    for (int k = 0; k < 3; ++k) {
      if (cuts[k] >= cuts[k + 1]) continue;
      POINT p = posOf(h, e, cuts[k]);
      std::string piece;
      if (!multi(h) && e->password) {
        // The mask is rebuilt from the characters of this piece, since the cuts are byte offsets
        // into the real text.
        size_t n = 0;
        for (size_t i = cuts[k]; i < cuts[k + 1]; i = nextChar(e->text, i)) ++n;
        piece.assign(n, e->password);
      } else {
        piece = e->text.substr(cuts[k], cuts[k + 1] - cuts[k]);
      }
      if (k == 1) {
        // The highlight is the text background itself, so the selected piece is drawn opaque and
        // the others let the filled background through.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fg);
      }
      TextOut(dc, p.x, y, piece.c_str(), (int)piece.size());
    }
  };
  if (!multi(h)) {
    POINT p = posOf(h, e, 0);
    drawRun(0, e->text.size(), p.y);
  } else {
    auto v = lines(e->text);
    for (int l = e->firstLine; l < (int)v.size(); ++l) {
      int y = f.top + (l - e->firstLine) * lh;
      // A line cut by the bottom edge is still drawn, and the clip trims it.
      if (y > f.bottom) break;
      drawRun(v[l].first, v[l].second, y);
    }
  }
  SelectObject(dc, of);
}

// Only white space separates words, so punctuation belongs to the word. In "one two" position 5
// gives the start 4, and wordEnd gives 7. The steps go by whole characters, so a trail byte is not
// tested by itself.
size_t wordStart(const std::string& t, size_t p) {
  while (p > 0 && !isspace((unsigned char)t[prevChar(t, p)])) p = prevChar(t, p);
  return p;
}
size_t wordEnd(const std::string& t, size_t p) {
  while (p < t.size() && !isspace((unsigned char)t[p])) p = nextChar(t, p);
  return p;
}

// selStart is the anchor: with extend it stays and the selection grows or shrinks to the new
// caret. Ending the typing run makes the next typed character take its own undo snapshot.
void moveCaret(HWND h, Ed* e, size_t to, bool extend) {
  e->selEnd = to;
  if (!extend) e->selStart = to;
  e->typing = false;
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
}

// ---- message handlers, in the order the procedure dispatches them ----

LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  auto n = new Ed;
  setState(h, n);
  auto cs = (CREATESTRUCTA*)lp;
  if (cs->style & ES_PASSWORD) n->password = '*';
  // The window name may be a resource number instead of a pointer, which must not be read as a
  // string.
  if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) n->text = cs->lpszName;
  if (!(cs->style & ES_MULTILINE)) {
    size_t nl = n->text.find_first_of("\r\n");
    if (nl != std::string::npos) n->text.resize(nl);
  }
  return DefWindowProc(h, m, wp, lp);
}

LRESULT onNcDestroy(HWND h, Ed* e, UINT m, WPARAM wp, LPARAM lp) {
  // The balloon is found through a property of this window, so it has to go while the window still
  // exists.
  editBalloon(h, WM_NCDESTROY, nullptr);
  return releaseState(h, e, m, wp, lp);
}

LRESULT onSetText(HWND h, Ed* e, UINT m, WPARAM wp, LPARAM lp) {
  std::string s = lp ? (const char*)lp : "";
  if (!multi(h)) {
    size_t nl = s.find_first_of("\r\n");
    if (nl != std::string::npos) s.resize(nl);
  }
  foldCase(style(h), s);
  // The text limit holds for typing and pasting, not for WM_SETTEXT.
  e->text = s;
  // Gives the default procedure the cut and folded text, not the caller's.
  DefWindowProc(h, m, wp, (LPARAM)s.c_str());
  e->selStart = e->selEnd = 0;
  e->scrollX = 0;
  e->firstLine = 0;
  e->canUndo = false;
  e->modified = false;
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, e);
  if (!multi(h)) {
    notify(h, EN_UPDATE);
    notify(h, EN_CHANGE);
  }
  return TRUE;
}

LRESULT onGetText(Ed* e, WPARAM wp, LPARAM lp) {
  // wp counts the terminating zero, so a size of 0 must leave here, before wp - 1 wraps around.
  if (!lp || !wp) return 0;
  char* out = (char*)lp;
  size_t n = snap(e->text, std::min(e->text.size(), (size_t)wp - 1));
  memcpy(out, e->text.data(), n);
  out[n] = 0;
  return (LRESULT)n;
}

LRESULT onSetFocus(HWND h, Ed* e) {
  e->focus = true;
  // WM_KILLFOCUS destroys the caret, so each focus makes a new one. It starts hidden and is placed
  // before it is shown, which avoids a flash at the old spot.
  CreateCaret(h, nullptr, 1, lineHeight(h, e));
  placeCaret(h, e);
  ShowCaret(h);
  InvalidateRect(h, nullptr, TRUE);
  notify(h, EN_SETFOCUS);
  return 0;
}

LRESULT onLButtonDown(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  // WM_SETFOCUS is handled inside this call, so the caret exists by the time moveCaret places it.
  if (GetFocus() != h) SetFocus(h);
  size_t p = charFromPoint(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  moveCaret(h, e, p, (wp & MK_SHIFT) != 0);
  e->tracking = true;
  SetCapture(h);
  return 0;
}

LRESULT onMouseMove(HWND h, Ed* e, LPARAM lp) {
  if (e->tracking && GetCapture() == h) {
    size_t p = charFromPoint(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    // Repaints only when the drag reaches another character, not at every mouse move.
    if (p != e->selEnd) moveCaret(h, e, p, true);
  }
  return 0;
}

LRESULT onLButtonUp(HWND h, Ed* e) {
  endTracking(h, e);
  return 0;
}

LRESULT onLButtonDblClk(HWND h, Ed* e, LPARAM lp) {
  size_t p = charFromPoint(h, e, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  // The anchor is set first, and moveCaret with extend keeps it. A click just behind a word
  // selects that word, because wordStart looks at the character before p.
  e->selStart = wordStart(e->text, p);
  moveCaret(h, e, wordEnd(e->text, p), true);
  return 0;
}

LRESULT onKeyDown(HWND h, Ed* e, bool ro, WPARAM wp, LPARAM lp) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  auto v = lines(e->text);
  int l = lineOf(e->text, e->selEnd);
  switch (wp) {
    case VK_LEFT:
      // Without Shift an arrow key first collapses the selection to its edge on that side and
      // moves no further.
      if (!shift && e->selStart != e->selEnd) moveCaret(h, e, std::min(e->selStart, e->selEnd), false);
      else
        moveCaret(h, e,
                  ctrl ? wordStart(e->text, prevChar(e->text, e->selEnd))
                  : (e->selEnd >= 2 && e->text[e->selEnd - 1] == '\n' && e->text[e->selEnd - 2] == '\r')
                      ? e->selEnd - 2
                      : prevChar(e->text, e->selEnd),
                  shift);
      return 0;
    case VK_RIGHT:
      if (!shift && e->selStart != e->selEnd) moveCaret(h, e, std::max(e->selStart, e->selEnd), false);
      else
        moveCaret(h, e,
                  (e->selEnd + 1 < e->text.size() && e->text[e->selEnd] == '\r' && e->text[e->selEnd + 1] == '\n')
                      ? e->selEnd + 2
                      : nextChar(e->text, e->selEnd),
                  shift);
      return 0;
    case VK_HOME:
      // Home and End work on the caret's line; with Ctrl, or in a single-line control, on the
      // whole text.
      moveCaret(h, e, ctrl || !multi(h) ? 0 : v[l].first, shift);
      return 0;
    case VK_END:
      moveCaret(h, e, ctrl || !multi(h) ? e->text.size() : v[l].second, shift);
      return 0;
    case VK_UP:
    case VK_DOWN:
      if (multi(h)) {
        int nl = l + (wp == VK_UP ? -1 : 1);
        if (nl >= 0 && nl < (int)v.size()) {
          // Keeps the caret's x and takes the nearest character on the next line. No column is
          // remembered, so passing through a short line loses the old one. y is an exact multiple
          // of the line height, so charFromPoint gets back to line nl even when it is scrolled out
          // of view.
          POINT p = posOf(h, e, e->selEnd);
          RECT f = formatRect(h, e);
          p.y = f.top + (nl - e->firstLine) * lineHeight(h, e);
          moveCaret(h, e, charFromPoint(h, e, p), shift);
        }
      } else {
        SendMessage(h, WM_KEYDOWN, wp == VK_UP ? VK_LEFT : VK_RIGHT, lp);
      }
      return 0;
    case VK_DELETE:
      if (ro) return 0;
      if (shift) {
        SendMessage(h, WM_CUT, 0, 0);
        return 0;
      }
      if (e->selStart == e->selEnd) {
        if (e->selEnd >= e->text.size()) return 0;
        size_t n = (e->selEnd + 1 < e->text.size() && e->text[e->selEnd] == '\r' && e->text[e->selEnd + 1] == '\n')
                       ? e->selEnd + 2
                       : nextChar(e->text, e->selEnd);
        // Selects the character to delete, or the whole "\r\n", so replaceSel can remove it. The
        // snapshot is taken after this, so undo brings the character back selected.
        e->selStart = n;
      }
      replaceSel(h, e, "", true, false);
      return 0;
    case VK_INSERT:
      editInsertKey(h, ctrl, shift);
      return 0;
  }
  return 0;
}

LRESULT onChar(HWND h, Ed* e, LONG st, bool ro, WPARAM wp) {
  unsigned char c = (unsigned char)wp;
  static thread_local int lead = 0;
  // A double-byte character arrives as two WM_CHAR messages. The second byte must be taken before
  // anything else, as it can have the value of an ASCII letter and would be inserted by itself.
  if (lead) {
    std::string s{(char)lead, (char)c};
    lead = 0;
    if (ro) return 0;
    if (st & ES_NUMBER) {
      MessageBeep(0);
      return 0;
    }
    replaceSel(h, e, s, true, true);
    return 0;
  }
  // Comes before the test for codes below 0x20, which would swallow the shortcuts.
  if (editShortcutChar(h, c)) return 0;
  switch (c) {
    case 1:  // Ctrl+A
      setSel(h, e, 0, -1);
      return 0;
    case 8:
      if (ro) return 0;
      if (e->selStart == e->selEnd) {
        if (e->selEnd == 0) return 0;
        size_t p = (e->selEnd >= 2 && e->text[e->selEnd - 1] == '\n' && e->text[e->selEnd - 2] == '\r')
                       ? e->selEnd - 2
                       : prevChar(e->text, e->selEnd);
        e->selStart = p;
      }
      // Not counted as typing, so each Backspace is an undo step of its own and ends the typing
      // run.
      replaceSel(h, e, "", true, false);
      return 0;
    case '\r':
      if (multi(h) && !ro) replaceSel(h, e, "\r\n", true, false);
      return 0;
    case '\n':
    case 0x1B:
      return 0;
    case '\t':
      if (multi(h) && !ro) replaceSel(h, e, "\t", true, true);
      return 0;
  }
  if (c < 0x20) return 0;
  if (ro) {
    MessageBeep(0);
    return 0;
  }
  // The first byte of a double-byte character is only kept; the text changes when the second one
  // arrives.
  if (c >= 0x81 && c != 0xFF) {
    lead = c;
    return 0;
  }
  if ((st & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return 0;
  }
  replaceSel(h, e, std::string(1, (char)c), true, true);
  return 0;
}

LRESULT onCut(HWND h, Ed* e, bool ro) {
  // copySel refuses masked text, so without this test the selection would be deleted and not
  // copied.
  if (ro || e->password) return 0;
  copySel(e, h);
  replaceSel(h, e, "", true, false);
  return 0;
}

LRESULT onCopy(HWND h, Ed* e) {
  copySel(e, h);
  return 0;
}

LRESULT onPaste(HWND h, Ed* e) {
  paste(h, e);
  return 0;
}

LRESULT onClear(HWND h, Ed* e, bool ro) {
  if (!ro) replaceSel(h, e, "", true, false);
  return 0;
}

// Swaps the snapshot with the current state instead of dropping it, so a second undo brings the
// undone edit back. canUndo therefore stays set.
LRESULT onUndo(HWND h, Ed* e) {
  if (!e->canUndo) return FALSE;
  std::string t = e->text;
  size_t a = e->selStart, b = e->selEnd;
  e->text = e->undoText;
  e->selStart = e->undoStart;
  e->selEnd = e->undoEnd;
  e->undoText = t;
  e->undoStart = a;
  e->undoEnd = b;
  e->typing = false;
  changed(h, e);
  return TRUE;
}

LRESULT onEmptyUndoBuffer(Ed* e) {
  e->canUndo = false;
  // With typing left set, saveUndo would return early and the rest of the run could not be undone.
  e->typing = false;
  return 0;
}

LRESULT onGetSel(Ed* e, WPARAM wp, LPARAM lp) {
  DWORD a = (DWORD)std::min(e->selStart, e->selEnd), b = (DWORD)std::max(e->selStart, e->selEnd);
  return answerSelection(a, b, wp, lp);
}

LRESULT onSetSel(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  // The casts through int keep the sign, so a -1 passed as a 32-bit value is still negative in a
  // 64-bit program.
  setSel(h, e, (long long)(int)wp, (long long)(int)lp);
  return 0;
}

// ES_READONLY is not consulted here, so a program can still write into a read-only control; wp
// decides whether the change can be undone.
LRESULT onReplaceSel(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  if (lp) {
    bool old = e->typing;
    e->typing = false;
    replaceSel(h, e, (const char*)lp, wp != 0, false);
    if (!wp) e->typing = old;
  }
  return 0;
}

LRESULT onLimitText(HWND h, Ed* e, WPARAM wp) {
  // Zero asks for the largest limit. Text already longer is not cut; replaceSel just finds no
  // room, and deleting still works.
  e->limit = wp ? (size_t)wp : (multi(h) ? 0xFFFFFFFF : 0x7FFFFFFE);
  return 0;
}

LRESULT onSetPasswordChar(HWND h, Ed* e, LONG st, WPARAM wp) {
  if (!multi(h)) {
    e->password = (char)wp;
    // The style bit follows the mask character, so both say the same about the control.
    SetWindowLong(h, GWL_STYLE, wp ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD));
    InvalidateRect(h, nullptr, TRUE);
  }
  return 0;
}

LRESULT onLineIndex(Ed* e, WPARAM wp) {
  auto v = lines(e->text);
  // -1 asks for the line of the caret. A line number outside the text is answered with -1.
  int l = (int)wp == -1 ? lineOf(e->text, e->selEnd) : (int)wp;
  if (l < 0 || l >= (int)v.size()) return -1;
  return (LRESULT)v[l].first;
}

LRESULT onLineLength(Ed* e, WPARAM wp) {
  auto v = lines(e->text);
  if ((int)wp == -1) {
    // the unselected part of the lines the selection touches
    size_t a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    int la = lineOf(e->text, a), lb = lineOf(e->text, b);
    // With "abcdef" and 2 to 4 selected this is (2 - 0) + (6 - 4) = 4.
    return (LRESULT)((a - v[la].first) + (v[lb].second - b));
  }
  // Here wp is a character position, not a line number.
  int l = lineOf(e->text, (size_t)wp);
  return (LRESULT)(v[l].second - v[l].first);
}

LRESULT onGetLine(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  auto v = lines(e->text);
  if (!lp) return 0;
  int l = multi(h) ? (int)wp : 0;
  if (l < 0 || l >= (int)v.size()) return 0;
  WORD cap;
  // The caller puts the buffer's capacity into its first two bytes, so it has to be read before
  // the text overwrites it.
  memcpy(&cap, (void*)lp, 2);
  size_t n = std::min<size_t>(cap, v[l].second - v[l].first);
  memcpy((void*)lp, e->text.data() + v[l].first, n);  // not zero-terminated
  return (LRESULT)n;
}

LRESULT onLineScroll(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  if (multi(h)) {
    int n = (int)lines(e->text).size();
    // The last line may scroll up to the top of the area, but no further. The sideways step below
    // counts in widths of "x" and is bounded only on the left.
    e->firstLine = std::max(0, std::min(n - 1, e->firstLine + (int)lp));
    e->scrollX = std::max(0, e->scrollX + (int)wp * textWidth(e, "x"));
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  return FALSE;
}

LRESULT onScroll(HWND h, Ed* e, WPARAM wp) {
  if (multi(h)) {
    int n = (int)lines(e->text).size();
    // A page is five lines whatever the height of the control; other scroll codes move nothing.
    int d = wp == SB_LINEUP ? -1 : wp == SB_LINEDOWN ? 1 : wp == SB_PAGEUP ? -5 : wp == SB_PAGEDOWN ? 5 : 0;
    int before = e->firstLine;
    e->firstLine = std::max(0, std::min(n - 1, e->firstLine + d));
    InvalidateRect(h, nullptr, TRUE);
    return MAKELRESULT(e->firstLine - before, TRUE);
  }
  return 0;
}

LRESULT onScrollCaret(HWND h, Ed* e) {
  scrollToCaret(h, e);
  InvalidateRect(h, nullptr, TRUE);
  return TRUE;
}

LRESULT onSetMargins(HWND h, Ed* e, WPARAM wp, LPARAM lp) {
  setMargins(e, wp, lp);
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onGetRect(HWND h, Ed* e, LPARAM lp) {
  if (lp) *(RECT*)lp = formatRect(h, e);
  return 0;
}

LRESULT onSetRect(HWND h, Ed* e, UINT m, LPARAM lp) {
  setFormatRect(e, lp);
  if (m == EM_SETRECT) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT onPosFromChar(HWND h, Ed* e, WPARAM wp) {
  // The position right behind the last character is valid, so only larger ones fail.
  if (wp > e->text.size()) return -1;
  POINT p = posOf(h, e, (size_t)wp);
  return MAKELONG((WORD)(short)p.x, (WORD)(short)p.y);
}

LRESULT onCharFromPos(HWND h, Ed* e, LPARAM lp) {
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  size_t c = charFromPoint(h, e, p);
  // Position and line are each cut to 16 bits to fit the result.
  return MAKELONG((WORD)c, (WORD)lineOf(e->text, c));
}

LRESULT onVScroll(HWND h, WPARAM wp) {
  // Sent on as EM_SCROLL, so the scroll bar and the message share the same steps and clamping.
  SendMessage(h, EM_SCROLL, LOWORD(wp), 0);
  return 0;
}

LRESULT onSize(HWND h) {
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Ed* e = state<Ed>(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case EM_SHOWBALLOONTIP:
    case EM_HIDEBALLOONTIP:
      return editBalloon(h, m, (const EDITBALLOONTIP*)lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, e, m, wp, lp);
  }
  // Messages can arrive before WM_NCCREATE has made the Ed, and the handlers below use it without
  // a test.
  if (!e) return DefWindowProc(h, m, wp, lp);
  LONG st = style(h);
  bool ro = (st & ES_READONLY) != 0;
  switch (m) {
    case WM_GETDLGCODE:
      return onGetDlgCode(h, st, lp);
    case WM_ERASEBKGND:
      // Claims the erasing as done, because paint fills the background itself; erasing here as
      // well would flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_SETFONT:
      return keepFont(h, e, wp, lp);
    case WM_GETFONT:
      return (LRESULT)e->font;
    case WM_SETTEXT:
      return onSetText(h, e, m, wp, lp);
    case WM_GETTEXT:
      return onGetText(e, wp, lp);
    case WM_GETTEXTLENGTH:
      return (LRESULT)e->text.size();
    case WM_SETFOCUS:
      return onSetFocus(h, e);
    case WM_KILLFOCUS:
      return onKillFocus(h, e);
    case WM_ENABLE:
      return onEnable(h);
    case WM_LBUTTONDOWN:
      return onLButtonDown(h, e, wp, lp);
    case WM_MOUSEMOVE:
      return onMouseMove(h, e, lp);
    case WM_LBUTTONUP:
      return onLButtonUp(h, e);
    case WM_CAPTURECHANGED:
      return forgetTracking(e);
    case WM_LBUTTONDBLCLK:
      return onLButtonDblClk(h, e, lp);
    case WM_KEYDOWN:
      return onKeyDown(h, e, ro, wp, lp);
    case WM_CHAR:
      return onChar(h, e, st, ro, wp);
    case WM_CUT:
      return onCut(h, e, ro);
    case WM_COPY:
      return onCopy(h, e);
    case WM_PASTE:
      return onPaste(h, e);
    case WM_CLEAR:
      return onClear(h, e, ro);
    case WM_UNDO:
    case EM_UNDO:
      return onUndo(h, e);
    case EM_CANUNDO:
      return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
      return onEmptyUndoBuffer(e);
    case EM_GETSEL:
      return onGetSel(e, wp, lp);
    case EM_SETSEL:
      return onSetSel(h, e, wp, lp);
    case EM_REPLACESEL:
      return onReplaceSel(h, e, wp, lp);
    case EM_LIMITTEXT:
      return onLimitText(h, e, wp);
    case EM_GETLIMITTEXT:
      return (LRESULT)e->limit;
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      return onSetModify(e, wp);
    case EM_SETREADONLY:
      return onSetReadOnly(h, st, wp);
    case EM_SETPASSWORDCHAR:
      return onSetPasswordChar(h, e, st, wp);
    case EM_GETPASSWORDCHAR:
      return (unsigned char)e->password;
    case EM_GETLINECOUNT:
      return multi(h) ? (LRESULT)lines(e->text).size() : 1;
    case EM_LINEINDEX:
      return onLineIndex(e, wp);
    case EM_LINELENGTH:
      return onLineLength(e, wp);
    case EM_GETLINE:
      return onGetLine(h, e, wp, lp);
    case EM_LINEFROMCHAR:
      // -1 asks for the line where the selection starts, which need not be the caret's line.
      return lineOf(e->text, (int)wp == -1 ? std::min(e->selStart, e->selEnd) : std::min((size_t)wp, e->text.size()));
    case EM_GETFIRSTVISIBLELINE:
      return multi(h) ? e->firstLine : 0;
    case EM_LINESCROLL:
      return onLineScroll(h, e, wp, lp);
    case EM_SCROLL:
      return onScroll(h, e, wp);
    case EM_SCROLLCARET:
      return onScrollCaret(h, e);
    case EM_SETMARGINS:
      return onSetMargins(h, e, wp, lp);
    case EM_GETMARGINS:
      return MAKELONG(e->marginL, e->marginR);
    case EM_GETRECT:
      return onGetRect(h, e, lp);
    case EM_SETRECT:
    case EM_SETRECTNP:
      return onSetRect(h, e, m, lp);
    case EM_POSFROMCHAR:
      return onPosFromChar(h, e, wp);
    case EM_CHARFROMPOS:
      return onCharFromPos(h, e, lp);
    case EM_SETTABSTOPS:
      return TRUE;
    case EM_FMTLINES:
      return wp;
    case WM_VSCROLL:
      return onVScroll(h, wp);
    case WM_MOUSEWHEEL:
      return onMouseWheel(h, m, wp, lp);
    case WM_SIZE:
      return onSize(h);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

void registerEdit() { registerControlClass(WC_EDIT, proc, CS_PARENTDC, IDC_IBEAM); }
}  // namespace ctl
