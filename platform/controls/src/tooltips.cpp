// Tooltips "tooltips_class32": tools (rectangles of windows or whole
// windows) whose mouse messages arrive by relay or by subclassing; after the
// initial delay the tip pops up near the cursor, sized to its text, and goes
// after the autopop delay or when the mouse leaves the tool. Tracking tips
// stay where they are put. Balloon tips are drawn with a tail.
#include <map>
#include <mutex>

#include "common.h"
#include "commctrl.h"
#include "notify.h"

namespace ctl {
namespace {

// Initial counts from entering a tool to showing its tip, autopop limits how long the tip stays,
// and leave repeats while the tip is up to check the cursor.
enum { kTimerInitial = 1, kTimerAutopop = 2, kTimerLeave = 3 };
const int kTail = 12;   // height of a balloon's tail
const int kRound = 10;  // corner size of a balloon

// Window and id together identify a tool. With TTF_IDISHWND the id is itself a window handle and
// the whole window is the tool, so `rect` is not used for hit testing.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  std::string text;
  LPARAM lParam = 0;
};

// `hover`, `current` and `tracking` are indexes into `tools`, with -1 for none. Whatever removes a
// tool has to shift all three, as onDelTool does.
struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  int initial = -1, autopop = -1, reshow = -1;  // -1: from the double-click time
  int maxWidth = -1;
  COLORREF bk = CLR_DEFAULT, fg = CLR_DEFAULT;
  RECT margin{0, 0, 0, 0};
  std::string title;
  UINT titleIcon = 0;
  HFONT font = nullptr;
  int hover = -1;           // tool under the mouse, waiting for the initial delay
  int current = -1;         // tool whose tip is shown
  bool suppressed = false;  // a click on the tool hid its tip until the mouse leaves it
  int tracking = -1;
  POINT trackPos{0, 0};
  // Tick count of the last hiding. It counts only once `everShown` is set, since 0 could otherwise
  // pass for a recent time.
  DWORD lastPop = 0;
  bool everShown = false;
  // The text as measured and displayed, kept so that paint neither asks the owner again nor draws
  // something the window was not sized for.
  std::string shown;
};

Tip* tipOf(HWND h) { return state<Tip>(h); }

// With a double-click time of 500 ms the defaults are 500 for initial, 5000 for autopop and 100
// for reshow. A stored 0 counts as set; only negative values fall back.
int delay(Tip* t, int which) {
  int dbl = (int)GetDoubleClickTime();
  switch (which) {
    case TTDT_INITIAL:
      return t->initial >= 0 ? t->initial : dbl;
    case TTDT_AUTOPOP:
      return t->autopop >= 0 ? t->autopop : dbl * 10;
    case TTDT_RESHOW:
      return t->reshow >= 0 ? t->reshow : dbl / 5;
  }
  return 0;
}

COLORREF bkColor(Tip* t) { return t->bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : t->bk; }
COLORREF fgColor(Tip* t) { return t->fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : t->fg; }
HFONT fontOf(Tip* t) { return t->font ? t->font : platform::ui::DefaultFont(); }
bool balloon(HWND h) { return (style(h) & TTS_BALLOON) != 0; }

bool sameTool(const Tool& a, HWND hwnd, UINT_PTR id) { return a.hwnd == hwnd && a.id == id; }

// Returns -1 for a null description too, so handlers that look up the tool first need no null
// check of their own before reading `ti`.
int findTool(Tip* t, const TOOLINFOA* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < t->tools.size(); ++i)
    if (sameTool(t->tools[i], ti->hwnd, ti->uId)) return (int)i;
  return -1;
}

// The window whose messages a tool watches.
HWND toolWindow(const Tool& tool) { return (tool.flags & TTF_IDISHWND) ? (HWND)tool.id : tool.hwnd; }

// Accepts the oldest structure size as well, so fields added later may only be touched after a
// further size check.
bool validInfo(const TOOLINFOA* ti) { return ti && ti->cbSize >= TTTOOLINFOA_V1_SIZE; }

// Takes text in three forms: the callback marker, a string resource id (a pointer value below
// 0x10000), or a string that is copied. Null or a failed load leaves the text empty, and show
// displays nothing for such a tool.
void setText(Tool& tool, LPSTR text, HINSTANCE inst) {
  tool.callback = false;
  tool.text.clear();
  if (text == LPSTR_TEXTCALLBACK) {
    tool.callback = true;
  } else if (text && (ULONG_PTR)text < 0x10000) {
    char buf[1024];
    int n = LoadString(inst, (UINT)(ULONG_PTR)text, buf, sizeof buf);
    if (n > 0) tool.text.assign(buf, n);
  } else if (text) {
    tool.text = text;
  }
}

// Fills the caller's structure. `lParam` is written only when the stated size includes it. The
// text goes into the buffer the caller supplied, and only with `copyText`; a callback tool reports
// the marker instead.
void toInfo(const Tool& tool, TOOLINFOA* ti, bool copyText) {
  ti->uFlags = tool.flags;
  ti->hwnd = tool.hwnd;
  ti->uId = tool.id;
  ti->rect = tool.rect;
  ti->hinst = tool.hinst;
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = tool.lParam;
  if (tool.callback) ti->lpszText = LPSTR_TEXTCALLBACK;
  else if (copyText && ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACK && (ULONG_PTR)ti->lpszText >= 0x10000)
    strcpy(ti->lpszText, tool.text.c_str());
}

// ---- subclassed tool windows relay their own mouse messages ----
struct Sub {
  // Window procedure found at subclassing time; subProc passes each message on to it.
  WNDPROC old = nullptr;
  std::vector<HWND> tips;
};
// Windows of every thread may be tools; the table is shared.
std::map<HWND, Sub>& subs() {
  static std::map<HWND, Sub> m;
  return m;
}
// Recursive, so that a thread already holding the lock can enter subProc or the subclassing
// functions again without blocking itself.
std::recursive_mutex& subsLock() {
  static std::recursive_mutex m;
  return m;
}

// Copies the old procedure and the tip list under the lock and releases it before sending
// anything. Relaying can show or hide tips and run owner code, which may change the table or need
// the lock on another thread.
LRESULT CALLBACK subProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  WNDPROC old;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::recursive_mutex> l(subsLock());
    auto it = subs().find(h);
    if (it == subs().end()) return DefWindowProc(h, m, wp, lp);
    old = it->second.old;
    tips = it->second.tips;
    // WM_NCDESTROY is the last message a window gets. Removing the entry now keeps a later window
    // that reuses the handle from inheriting it.
    if (m == WM_NCDESTROY) {
      SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)old);
      subs().erase(it);
    }
  }
  if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_NCMOUSEMOVE) {
    MSG msg{h, m, wp, lp, (DWORD)GetMessageTime(), {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}};
    for (HWND tip : tips)
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, (LPARAM)&msg);
  }
  return CallWindowProc(old, h, m, wp, lp);
}

// Each window is subclassed once however many tooltips watch it; further tooltips only join the
// list, and joining twice has no effect.
void subclass(HWND tip, HWND w) {
  if (!w || !IsWindow(w)) return;
  std::lock_guard<std::recursive_mutex> l(subsLock());
  auto it = subs().find(w);
  if (it == subs().end()) {
    Sub s;
    s.old = (WNDPROC)GetWindowLongPtr(w, GWLP_WNDPROC);
    s.tips.push_back(tip);
    // The entry must exist before the procedure is switched, because subProc falls back to
    // DefWindowProc for a window it does not find and would bypass the old procedure.
    subs()[w] = s;
    SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)subProc);
  } else if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end()) {
    it->second.tips.push_back(tip);
  }
}

// With `t` given, the window stays subclassed while another of that tooltip's tools needs it, so
// the deleted tool must already be out of the list. A null `t` skips that test, for a tooltip that
// is being destroyed.
void unsubclass(HWND tip, HWND w, Tip* t) {
  std::lock_guard<std::recursive_mutex> l(subsLock());
  auto it = subs().find(w);
  if (it == subs().end()) return;
  // still needed by another subclassing tool of this tooltip?
  if (t)
    for (auto& tool : t->tools)
      if ((tool.flags & TTF_SUBCLASS) && toolWindow(tool) == w) return;
  auto& v = it->second.tips;
  v.erase(std::remove(v.begin(), v.end(), tip), v.end());
  // The old procedure is restored only while subProc is still the outermost one. If someone
  // subclassed the window later, the entry remains with an empty tip list and subProc just passes
  // messages through.
  if (v.empty() && (WNDPROC)GetWindowLongPtr(w, GWLP_WNDPROC) == subProc) {
    SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)it->second.old);
    subs().erase(it);
  }
}

// ---- showing ----
LRESULT notifyTool(HWND h, const Tool& tool, NMHDR* hdr, UINT code) {
  return sendNotifyTo(IsWindow(tool.hwnd) ? tool.hwnd : nullptr, h, tool.id, code, hdr);
}

// For a callback tool the owner is asked on each call and may answer with its own pointer, a
// string resource, or text in the supplied buffer.
std::string toolText(HWND h, Tip* t, int i) {
  Tool& tool = t->tools[i];
  if (!tool.callback) return tool.text;
  NMTTDISPINFOA di{};
  di.lpszText = di.szText;
  di.hinst = nullptr;
  di.uFlags = tool.flags;
  di.lParam = tool.lParam;
  notifyTool(h, tool, &di.hdr, TTN_GETDISPINFOA);
  // The owner may have deleted tools while answering, so the index is checked again and the
  // reference taken above is no longer used.
  if (i >= (int)t->tools.size()) return std::string();
  std::string s;
  if (di.hinst && di.lpszText && (ULONG_PTR)di.lpszText < 0x10000) {
    char buf[1024];
    int n = LoadString(di.hinst, (UINT)(ULONG_PTR)di.lpszText, buf, sizeof buf);
    if (n > 0) s.assign(buf, n);
  } else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK && (ULONG_PTR)di.lpszText >= 0x10000) {
    s = di.lpszText;
  }
  // The owner asks for its answer to be kept: the tool becomes an ordinary text tool and is not
  // asked again.
  if (di.uFlags & TTF_DI_SETITEM) {
    t->tools[i].text = s;
    t->tools[i].callback = false;
  }
  return s;
}

// Removes accelerator marks unless TTS_NOPREFIX is set: "S&ave" becomes "Save", "A && B" becomes
// "A & B", and a single ampersand at the end disappears.
std::string displayText(HWND h, const std::string& s) {
  if (style(h) & TTS_NOPREFIX) return s;
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') r += '&', ++i;
      continue;
    }
    r += s[i];
  }
  return r;
}

// Creates a new font on each call. The caller must delete it, after selecting another font into
// the device context.
HFONT titleFont(Tip* t) {
  LOGFONT lf{};
  GetObject(fontOf(t), sizeof lf, &lf);
  lf.lfWeight = FW_BOLD;
  return CreateFontIndirect(&lf);
}

// The size of the text area (and title) for `text`.
SIZE textArea(HWND h, Tip* t, const std::string& text, RECT* textRc, RECT* titleRc) {
  HDC dc = GetDC(h);
  HGDIOBJ o = SelectObject(dc, fontOf(t));
  // Without a maximum width the text is a single line and 4096 is just room to measure in; with
  // one, lines wrap at that width and the height grows.
  RECT r{0, 0, t->maxWidth > 0 ? t->maxWidth : 4096, 0};
  UINT fmt = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
  if (t->maxWidth > 0) fmt |= DT_WORDBREAK;
  else fmt |= DT_SINGLELINE;
  if (!text.empty()) DrawText(dc, text.c_str(), (int)text.size(), &r, fmt);
  RECT tr{0, 0, 0, 0};
  if (!t->title.empty()) {
    HFONT bold = titleFont(t);
    SelectObject(dc, bold);
    DrawText(dc, t->title.c_str(), (int)t->title.size(), &tr, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, fontOf(t));
    DeleteObject(bold);
    // Room for the 16 pixel icon and a gap of 4; paint shifts the title by the same 20.
    if (t->titleIcon) tr.right += 20;
    tr.bottom += 2;
  }
  SelectObject(dc, o);
  ReleaseDC(h, dc);
  if (textRc) *textRc = r;
  if (titleRc) *titleRc = tr;
  // The title stands above the text, so the widths compete and the heights add up.
  return SIZE{std::max(r.right, tr.right), r.bottom + tr.bottom};
}

// Adds padding, a 1 pixel frame on each side and the margins. With no margins, text of 100 by 13
// gives 108 by 17 for a plain tip and 118 by 39 for a balloon, whose height includes the tail. The
// padding values recur in paint and onAdjustRect and must stay equal there.
SIZE bubbleSize(HWND h, Tip* t, const std::string& text) {
  SIZE a = textArea(h, t, text, nullptr, nullptr);
  int padX = balloon(h) ? 8 : 3, padY = balloon(h) ? 6 : 1;
  int w = a.cx + 2 * padX + 2 + t->margin.left + t->margin.right;
  int ht = a.cy + 2 * padY + 2 + t->margin.top + t->margin.bottom;
  if (balloon(h)) ht += kTail;
  return SIZE{w, ht};
}

bool tailAtTop(HWND h) { return GetProp(h, "TipTailTop") != nullptr; }

// Cuts the window to a rounded body joined with a triangular tail, and leaves the tail's side and
// position in window properties so that paint draws the same outline.
void shapeBalloon(HWND h, int w, int ht, bool tailTop, int tailX) {
  int top = tailTop ? kTail : 0, bottom = tailTop ? ht : ht - kTail;
  HRGN body = CreateRoundRectRgn(0, top, w + 1, bottom + 1, kRound, kRound);
  POINT tri[3];
  if (tailTop) {
    tri[0] = POINT{tailX, 0};
    tri[1] = POINT{tailX + 2, top + 1};
    tri[2] = POINT{tailX + kTail + 4, top + 1};
  } else {
    tri[0] = POINT{tailX, ht};
    tri[1] = POINT{tailX + 2, bottom - 1};
    tri[2] = POINT{tailX + kTail + 4, bottom - 1};
  }
  HRGN tail = CreatePolygonRgn(tri, 3, WINDING);
  CombineRgn(body, body, tail, RGN_OR);
  DeleteObject(tail);
  // The system owns the region from here on, which is why only `tail` is deleted.
  SetWindowRgn(h, body, TRUE);
  SetProp(h, "TipTailTop", tailTop ? (HANDLE)1 : nullptr);
  // Stored one higher so that position 0 differs from a missing property, which reads as null;
  // paint subtracts it again.
  SetProp(h, "TipTailX", (HANDLE)(INT_PTR)(tailX + 1));
}

// Hides the tip and notifies the owner, if one is shown; the two timers are stopped either way.
// `current` is cleared first, so a nested call during hiding or from the owner's TTN_POP handler
// returns early.
void pop(HWND h, Tip* t) {
  KillTimer(h, kTimerAutopop);
  KillTimer(h, kTimerLeave);
  if (t->current < 0) return;
  int i = t->current;
  t->current = -1;
  t->lastPop = GetTickCount();
  ShowWindow(h, SW_HIDE);
  if (i < (int)t->tools.size()) {
    NMHDR hdr{};
    notifyTool(h, t->tools[i], &hdr, TTN_POP);
  }
}

// Gets the text before changing anything, so a tool without text leaves the state as it was.
// Calling it again for the tool already shown refreshes text, size and place without a TTN_POP in
// between.
void show(HWND h, Tip* t, int i) {
  if (i < 0 || i >= (int)t->tools.size()) return;
  std::string text = displayText(h, toolText(h, t, i));
  // toolText may have run owner code that removed tools.
  if (i >= (int)t->tools.size()) return;
  if (text.empty()) return;
  if (t->current >= 0 && t->current != i) pop(h, t);
  Tool& tool = t->tools[i];
  t->shown = text;
  // Goes straight to the default procedure, which stores the string as the window's text.
  DefWindowProc(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
  SIZE sz = bubbleSize(h, t, text);
  t->current = i;
  t->everShown = true;
  // where: at the tracking point, centred under the tool, or under the cursor
  POINT at;
  bool bal = balloon(h);
  RECT tr = tool.rect;
  HWND tw = toolWindow(tool);
  if (tool.flags & TTF_IDISHWND) GetClientRect(tw, &tr);
  // Brings the tool's rectangle to screen coordinates, the ones the cursor and SetWindowPos use.
  MapWindowPoints(tw, nullptr, (LPPOINT)&tr, 2);
  if (tool.flags & TTF_TRACK) {
    at = t->trackPos;
    if (!(tool.flags & TTF_ABSOLUTE) && !bal) at.y += 2;
  } else if (tool.flags & TTF_CENTERTIP) {
    at = POINT{(tr.left + tr.right) / 2 - (bal ? kTail : sz.cx / 2), tr.bottom};
  } else {
    GetCursorPos(&at);
    // Puts a plain tip below the pointer: with a cursor height of 32 it starts 20 pixels under the
    // hot spot.
    if (!bal) at.y += GetSystemMetrics(SM_CYCURSOR) > 0 ? GetSystemMetrics(SM_CYCURSOR) - 12 : 20;
  }
  int x = at.x, y = at.y;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  bool tailTop = true;
  int tailX = kTail;
  if (bal) {
    // the tail points at `at`: the body hangs below it, or above near the bottom
    x = at.x - kTail;
    // With a screen height of 1080, a 39 pixel balloon pointing at y 1070 would end at 1109, so it
    // goes above with its top at 1031 and its tail at the bottom.
    if (sh > 0 && y + sz.cy > sh) {
      tailTop = false;
      y = at.y - sz.cy;
    }
  }
  // Pushes the tip back from the right edge and moves the tail by the same amount, so it still
  // points at the target. On a 1920 wide screen, a 200 wide balloon for x 1900 moves from 1888 to
  // 1720 and its tail from 12 to 180, which is again 1900.
  if (sw > 0 && x + sz.cx > sw) {
    int nx = std::max(0, sw - sz.cx);
    tailX += x - nx;
    x = nx;
  }
  if (x < 0) x = 0;
  // Flips a plain tip above the pointer. `at.y` already includes the offset below the cursor, and
  // subtracting 24 undoes it: with an offset of 20 the tip ends 4 pixels above the hot spot.
  if (!bal && sh > 0 && y + sz.cy > sh) y = std::max(0, at.y - sz.cy - 24);
  NMHDR hdr{};
  // A nonzero answer means the owner has positioned the window itself, so SWP_NOMOVE keeps that
  // place while the size is still applied.
  bool placed = notifyTool(h, tool, &hdr, TTN_SHOW) != 0;
  if (bal) shapeBalloon(h, sz.cx, sz.cy, tailTop, std::min(std::max(tailX, 4), (int)sz.cx - kTail - 6));
  UINT f = SWP_NOACTIVATE | SWP_SHOWWINDOW;
  if (placed) f |= SWP_NOMOVE;
  SetWindowPos(h, HWND_TOPMOST, x, y, sz.cx, sz.cy, f);
  InvalidateRect(h, nullptr, TRUE);
  // Tracking tips get neither timer, as they stay until tracking is switched off. The others poll
  // every 100 ms, because no further message need arrive once the mouse has left the tool's
  // window.
  if (!(tool.flags & TTF_TRACK)) {
    SetTimer(h, kTimerAutopop, (UINT)delay(t, TTDT_AUTOPOP), nullptr);
    SetTimer(h, kTimerLeave, 100, nullptr);
  }
}

// The tool under a mouse message of window `w` at client point `p`.
int hit(Tip* t, HWND w, POINT p) {
  // Where tools overlap, the one added first wins. Tracking tools are skipped, as the mouse does
  // not trigger them, and a whole-window tool matches by handle whatever the point.
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const Tool& tool = t->tools[i];
    if (tool.flags & TTF_TRACK) continue;
    if (tool.flags & TTF_IDISHWND) {
      if ((HWND)tool.id == w) return (int)i;
    } else if (tool.hwnd == w && PtInRect(&tool.rect, p)) {
      return (int)i;
    }
  }
  return -1;
}

// Turns relayed mouse messages into hover changes and starts the initial timer; the tip itself
// appears in onTimer. Nothing happens while the tooltip is inactive or a tracking tip is up.
void relay(HWND h, Tip* t, const MSG* msg) {
  if (!msg || !t->active || t->tracking >= 0) return;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      // a click hides the tip until the mouse leaves the tool
      KillTimer(h, kTimerInitial);
      pop(h, t);
      t->suppressed = t->hover >= 0;
      return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      break;
    default:
      return;
  }
  POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
  // Non-client messages carry screen coordinates, while the tool rectangles are in client
  // coordinates.
  if (msg->message == WM_NCMOUSEMOVE) ScreenToClient(msg->hwnd, &p);
  int i = hit(t, msg->hwnd, p);
  if (i >= 0 && !(style(h) & TTS_ALWAYSTIP)) {
    // tips only for the active window's tools (or those of its own pop-ups)
    HWND active = GetActiveWindow();
    HWND top = GetAncestor(msg->hwnd, GA_ROOT);
    // GetActiveWindow sees only the calling thread's windows, so null does not rule the tool out.
    // Otherwise the tool's top-level window or one of its owners has to be the active one.
    bool ok = !active || active == top;
    for (HWND o = top; !ok && o; o = GetWindow(o, GW_OWNER)) ok = o == active;
    if (!ok) i = -1;
  }
  // Movement within the same tool neither restarts the delay nor lifts the suppression after a
  // click; only a change of tool does.
  if (i == t->hover) return;
  t->hover = i;
  t->suppressed = false;
  KillTimer(h, kTimerInitial);
  if (i < 0) {
    pop(h, t);
    return;
  }
  // from one tip straight to the next one after the short reshow delay
  bool quick = t->current >= 0 || (t->everShown && GetTickCount() - t->lastPop < (DWORD)delay(t, TTDT_RESHOW));
  // `quick` had to be worked out before this call, since pop clears `current` and resets the time
  // of the last hiding.
  if (t->current >= 0) pop(h, t);
  SetTimer(h, kTimerInitial, (UINT)(quick ? delay(t, TTDT_RESHOW) : delay(t, TTDT_INITIAL)), nullptr);
}

// Whether the cursor is still over the tool whose tip is shown.
bool stillOver(Tip* t) {
  if (t->current < 0 || t->current >= (int)t->tools.size()) return false;
  const Tool& tool = t->tools[t->current];
  POINT p;
  GetCursorPos(&p);
  HWND w = toolWindow(tool);
  if (!IsWindow(w)) return false;
  RECT r;
  if (tool.flags & TTF_IDISHWND) GetClientRect(w, &r);
  else r = tool.rect;
  MapWindowPoints(w, nullptr, (LPPOINT)&r, 2);
  if (tool.flags & TTF_IDISHWND) {
    RECT wr;
    GetWindowRect(w, &wr);
    r = wr;
  }
  return PtInRect(&r, p) != 0;
}

// Repeats the layout of bubbleSize from the same padding, margins and textArea, so a change to one
// needs the same change in the other.
void paint(HWND h, HDC dc) {
  Tip* t = tipOf(h);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bk = CreateSolidBrush(bkColor(t));
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
  RECT body = rc;
  bool bal = balloon(h);
  bool tailTop = tailAtTop(h);
  if (bal) {
    if (tailTop) body.top += kTail;
    else body.bottom -= kTail;
    HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
    FillRect(dc, &rc, back);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, bk);
    RoundRect(dc, body.left, body.top, body.right, body.bottom, kRound, kRound);
    int tx = (int)(INT_PTR)GetProp(h, "TipTailX") - 1;
    // No stored position reads as -1 and falls back to the default place of the tail.
    if (tx < 0) tx = kTail;
    POINT tri[3];
    if (tailTop) tri[0] = POINT{tx, rc.top}, tri[1] = POINT{tx + 2, body.top}, tri[2] = POINT{tx + kTail + 4, body.top};
    else
      tri[0] = POINT{tx, rc.bottom - 1}, tri[1] = POINT{tx + 2, body.bottom - 1},
      tri[2] = POINT{tx + kTail + 4, body.bottom - 1};
    Polygon(dc, tri, 3);
    // join the tail to the body without the body's edge between them
    HPEN fill = CreatePen(PS_SOLID, 1, bkColor(t));
    SelectObject(dc, fill);
    int ey = tailTop ? body.top : body.bottom - 1;
    MoveToEx(dc, tx + 3, ey, nullptr);
    // LineTo leaves out its end point, so with tx 12 the pixels 15 to 26 are overpainted, inside
    // the tail's base that runs from 14 to 28.
    LineTo(dc, tx + kTail + 3, ey);
    // Pens and brushes have to leave the device context before they are deleted.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(fill);
  } else {
    FillRect(dc, &rc, bk);
    FrameRect(dc, &rc, frame);
  }
  DeleteObject(bk);
  DeleteObject(frame);
  int padX = bal ? 8 : 3, padY = bal ? 6 : 1;
  RECT textRc, titleRc;
  textArea(h, t, t->shown, &textRc, &titleRc);
  int x = body.left + 1 + padX + t->margin.left, y = body.top + 1 + padY + t->margin.top;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fgColor(t));
  HGDIOBJ of = SelectObject(dc, fontOf(t));
  if (!t->title.empty()) {
    int ix = x;
    // The range check protects the table lookup, which holds just the three standard icons
    // starting at TTI_INFO.
    if (t->titleIcon >= TTI_INFO && t->titleIcon <= TTI_ERROR) {
      LPCSTR ids[] = {IDI_INFORMATION, IDI_WARNING, IDI_ERROR};
      DrawIconEx(dc, x, y, LoadIcon(nullptr, ids[t->titleIcon - 1]), 16, 16, 0, nullptr, DI_NORMAL);
      ix += 20;
    }
    HFONT bold = titleFont(t);
    SelectObject(dc, bold);
    RECT r{ix, y, body.right - padX, y + titleRc.bottom};
    DrawText(dc, t->title.c_str(), (int)t->title.size(), &r, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, fontOf(t));
    DeleteObject(bold);
    y += titleRc.bottom;
  }
  RECT r{x, y, x + textRc.right, y + textRc.bottom};
  // Must agree with the format textArea measured with, or the lines would break at other places
  // than the window was sized for.
  UINT fmt = DT_NOPREFIX | DT_EXPANDTABS | (t->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawText(dc, t->shown.c_str(), (int)t->shown.size(), &r, fmt);
  SelectObject(dc, of);
}

// Creates the state that proc needs for nearly all other messages; onNcDestroy hands it to
// releaseState.
LRESULT onNcCreate(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  setState(h, new Tip);
  // a tooltip is a pop-up whatever style it was given
  LONG st = style(h);
  SetWindowLong(h, GWL_STYLE, (st & ~WS_CHILD & ~(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP);
  SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  return DefWindowProc(h, m, wp, lp);
}

// Takes this tooltip out of the shared subclass table first, so that tool windows which outlive it
// no longer relay to it.
LRESULT onNcDestroy(HWND h, Tip* t, UINT m, WPARAM wp, LPARAM lp) {
  if (t) {
    for (auto& tool : t->tools)
      if (tool.flags & TTF_SUBCLASS) unsubclass(h, toolWindow(tool), nullptr);
  }
  RemoveProp(h, "TipTailTop");
  RemoveProp(h, "TipTailX");
  return releaseState(h, t, m, wp, lp);
}

LRESULT onNcHitTest(HWND h, Tip* t, UINT m, WPARAM wp, LPARAM lp) {
  // Lets the mouse reach the window beneath the tip, if that belongs to the same thread, so a tip
  // lying over its own tool does not cut off the tool's messages.
  if (t->current >= 0 && t->current < (int)t->tools.size() && (t->tools[t->current].flags & TTF_TRANSPARENT))
    return HTTRANSPARENT;
  return DefWindowProc(h, m, wp, lp);
}

// The mouse on the tip itself takes it away.
LRESULT onMouse(HWND h, Tip* t) {
  if (t->tracking < 0) pop(h, t);
  return 0;
}

// The initial timer fires once and checks the state again, since a click or deactivation may have
// come after it was started.
LRESULT onTimer(HWND h, Tip* t, WPARAM wp) {
  switch (wp) {
    case kTimerInitial:
      KillTimer(h, kTimerInitial);
      if (t->hover >= 0 && !t->suppressed && t->active) show(h, t, t->hover);
      break;
    case kTimerAutopop:
      KillTimer(h, kTimerAutopop);
      if (t->tracking < 0) {
        pop(h, t);
        t->suppressed = true;  // shown once until the mouse leaves the tool
      }
      break;
    case kTimerLeave:
      if (t->tracking < 0 && t->current >= 0 && !stillOver(t)) {
        pop(h, t);
        // Forgetting the tool makes a return to it count as a new entry, which starts the delay
        // again; relay would otherwise see no change.
        t->hover = -1;
      }
      break;
  }
  return 0;
}

// Keeps the handle without copying the font, so it has to stay valid as long as the tooltip uses
// it.
LRESULT onSetFont(Tip* t, WPARAM wp) {
  t->font = (HFONT)wp;
  return 0;
}

LRESULT onActivate(HWND h, Tip* t, WPARAM wp) {
  t->active = wp != 0;
  if (!t->active) {
    KillTimer(h, kTimerInitial);
    pop(h, t);
  }
  return 0;
}

LRESULT onSetDelayTime(Tip* t, WPARAM wp, LPARAM lp) {
  // The time is a signed 16-bit value: 0xFFFF becomes -1 and restores the default, and 32767 ms is
  // the longest delay.
  int v = (int)(short)LOWORD(lp);
  switch (wp) {
    case TTDT_AUTOMATIC:
      // Derives all three from one value in the same ratios as the defaults: 400 gives 400, 4000
      // and 80.
      if (v < 0) t->initial = t->autopop = t->reshow = -1;
      else t->initial = v, t->autopop = v * 10, t->reshow = v / 5;
      break;
    case TTDT_INITIAL:
      t->initial = v;
      break;
    case TTDT_AUTOPOP:
      t->autopop = v;
      break;
    case TTDT_RESHOW:
      t->reshow = v;
      break;
  }
  return 0;
}

// What a tool description sets of a tool, beside its window and id.
void applyInfo(Tool& tool, const TOOLINFOA* ti) {
  // The identity is left alone here, so the same code serves both adding a tool and changing an
  // existing one.
  tool.flags = ti->uFlags;
  tool.rect = ti->rect;
  tool.hinst = ti->hinst;
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) tool.lParam = ti->lParam;
  setText(tool, ti->lpszText, ti->hinst);
}

// A tool with the same window and id is replaced in place, which keeps the indexes in `hover`,
// `current` and `tracking` pointing at it.
LRESULT onAddTool(HWND h, Tip* t, const TOOLINFOA* ti) {
  if (!validInfo(ti)) return FALSE;
  Tool tool;
  tool.hwnd = ti->hwnd;
  tool.id = ti->uId;
  applyInfo(tool, ti);
  int i = findTool(t, ti);
  if (i >= 0) t->tools[i] = tool;
  else t->tools.push_back(tool);
  if (tool.flags & TTF_SUBCLASS) subclass(h, toolWindow(tool));
  return TRUE;
}

// The order matters: the tip is hidden while the tool is still listed, so TTN_POP can name it, and
// the subclassing is undone after the erase, so that only the remaining tools are considered.
LRESULT onDelTool(HWND h, Tip* t, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i < 0) return 0;
  if (t->current == i) pop(h, t);
  Tool tool = t->tools[i];
  t->tools.erase(t->tools.begin() + i);
  // Indexes behind the gap move down by one: deleting tool 2 turns 4 into 3, leaves 1 alone and
  // turns 2 into -1.
  auto fix = [i](int& v) {
    if (v == i) v = -1;
    else if (v > i) --v;
  };
  fix(t->current);
  fix(t->hover);
  fix(t->tracking);
  if (tool.flags & TTF_SUBCLASS) unsubclass(h, toolWindow(tool), t);
  return 0;
}

LRESULT onNewToolRect(Tip* t, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i >= 0) t->tools[i].rect = ti->rect;
  return 0;
}

LRESULT onGetToolInfo(Tip* t, TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i < 0 || !validInfo(ti)) return FALSE;
  toInfo(t->tools[i], ti, true);
  return TRUE;
}

// Starts relaying when TTF_SUBCLASS is newly set. A tip already on screen keeps its old text and
// size until the next show or TTM_UPDATE.
LRESULT onSetToolInfo(HWND h, Tip* t, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i < 0 || !validInfo(ti)) return 0;
  Tool& tool = t->tools[i];
  UINT oldFlags = tool.flags;
  applyInfo(tool, ti);
  if ((tool.flags & TTF_SUBCLASS) && !(oldFlags & TTF_SUBCLASS)) subclass(h, toolWindow(tool));
  return 0;
}

LRESULT onUpdateTipText(HWND h, Tip* t, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i < 0) return 0;
  t->tools[i].hinst = ti->hinst;
  setText(t->tools[i], ti->lpszText, ti->hinst);
  if (t->current == i) show(h, t, i);
  return 0;
}

// The buffer holds `wp` bytes, or 80 when none is said.
LRESULT onGetText(HWND h, Tip* t, WPARAM wp, TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (!ti || !ti->lpszText) return 0;
  if (i < 0) {
    ti->lpszText[0] = 0;
    return 0;
  }
  std::string s = toolText(h, t, i);
  size_t cap = wp ? (size_t)wp : 80;
  // Leaves room for the terminator: with the default of 80, a text of 100 characters is cut to 79,
  // and the number copied is returned.
  size_t n = std::min(s.size(), cap - 1);
  memcpy(ti->lpszText, s.data(), n);
  ti->lpszText[n] = 0;
  return (LRESULT)n;
}

LRESULT onEnumTools(Tip* t, WPARAM wp, TOOLINFOA* ti) {
  if (wp >= t->tools.size() || !validInfo(ti)) return FALSE;
  toInfo(t->tools[wp], ti, true);
  return TRUE;
}

// The result tells whether a tip is shown, so a caller that only wants to know that may pass null.
LRESULT onGetCurrentTool(Tip* t, TOOLINFOA* ti) {
  if (t->current < 0) return FALSE;
  if (validInfo(ti)) toInfo(t->tools[t->current], ti, true);
  return TRUE;
}

LRESULT onHitTest(Tip* t, TTHITTESTINFOA* hi) {
  if (!hi) return FALSE;
  int i = hit(t, hi->hwnd, hi->pt);
  if (i < 0) return FALSE;
  // A caller that left the size unset gets the full structure, `lParam` included. The text is not
  // copied, because the buffer pointer may be just as unset.
  if (hi->ti.cbSize < TTTOOLINFOA_V1_SIZE) hi->ti.cbSize = sizeof(TOOLINFOA);
  toInfo(t->tools[i], &hi->ti, false);
  return TRUE;
}

LRESULT onRelayEvent(HWND h, Tip* t, const MSG* msg) {
  relay(h, t, msg);
  return 0;
}

// `tracking` is set before show, and from then on relay ignores the mouse. Switching off with an
// unknown or null tool ends whatever is tracked, while naming a different known tool changes
// nothing.
LRESULT onTrackActivate(HWND h, Tip* t, WPARAM wp, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (wp) {
    if (i < 0) return 0;
    t->tracking = i;
    show(h, t, i);
  } else if (t->tracking >= 0 && (i < 0 || i == t->tracking)) {
    t->tracking = -1;
    pop(h, t);
  }
  return 0;
}

LRESULT onTrackPosition(HWND h, Tip* t, LPARAM lp) {
  t->trackPos = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  // Every move runs the whole of show, so a callback text is asked for anew and the owner gets
  // TTN_SHOW each time.
  if (t->tracking >= 0) show(h, t, t->tracking);
  return 0;
}

LRESULT onPop(HWND h, Tip* t) {
  KillTimer(h, kTimerInitial);
  pop(h, t);
  return 0;
}

// Shows the tip of the tool under the mouse, or else of the one hovered last.
LRESULT onPopup(HWND h, Tip* t) {
  POINT p;
  GetCursorPos(&p);
  int i = -1;
  for (size_t k = 0; k < t->tools.size() && i < 0; ++k) {
    HWND w = toolWindow(t->tools[k]);
    POINT c = p;
    ScreenToClient(w, &c);
    // The point is converted for each tool's own window, and comparing with k makes sure the hit
    // is this tool and not an earlier one that overlaps it.
    if (hit(t, w, c) == (int)k) i = (int)k;
  }
  if (i < 0) i = t->hover;
  if (i >= 0) {
    t->hover = i;
    show(h, t, i);
  }
  return 0;
}

LRESULT onUpdate(HWND h, Tip* t) {
  if (t->current >= 0) show(h, t, t->current);
  return 0;
}

// `field` is either the background or the text colour of the tip; storing CLR_DEFAULT goes back to
// the system colour.
LRESULT onSetColour(HWND h, COLORREF& field, WPARAM wp) {
  field = (COLORREF)wp;
  InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// Returns the previous width. Zero or a negative value means a single line without wrapping.
LRESULT onSetMaxTipWidth(Tip* t, LPARAM lp) {
  int old = t->maxWidth;
  t->maxWidth = (int)lp;
  return old;
}

LRESULT onSetMargin(Tip* t, LPARAM lp) {
  if (lp) t->margin = *(const RECT*)lp;
  return 0;
}

LRESULT onGetMargin(Tip* t, LPARAM lp) {
  if (lp) *(RECT*)lp = t->margin;
  return 0;
}

LRESULT onSetTitle(Tip* t, WPARAM wp, LPARAM lp) {
  t->titleIcon = (UINT)wp;
  t->title = lp ? (LPCSTR)lp : "";
  return TRUE;
}

LRESULT onGetTitle(Tip* t, TTGETTITLE* g) {
  if (!g) return 0;
  g->uTitleBitmap = t->titleIcon;
  if (g->pszTitle && g->cch > 0) {
    // `cch` counts the terminator too, so at most cch - 1 characters are copied, each byte widened
    // to one WCHAR without a code page conversion.
    size_t n = std::min(t->title.size(), (size_t)g->cch - 1);
    for (size_t k = 0; k < n; ++k) g->pszTitle[k] = (WCHAR)(unsigned char)t->title[k];
    g->pszTitle[n] = 0;
  }
  return 0;
}

// Packs the width into the low word and the height into the high word, measured for the text as
// displayed, without ampersand marks.
LRESULT onGetBubbleSize(HWND h, Tip* t, const TOOLINFOA* ti) {
  int i = findTool(t, ti);
  if (i < 0) return 0;
  SIZE s = bubbleSize(h, t, displayText(h, toolText(h, t, i)));
  return MAKELONG(s.cx, s.cy);
}

// Converts between text and window rectangles by padding plus frame: 4 by 2 pixels for a plain
// tip, 9 by 7 for a balloon. Margins and the tail are not counted.
LRESULT onAdjustRect(HWND h, WPARAM larger, RECT* r) {
  if (!r) return FALSE;
  int dx = (balloon(h) ? 8 : 3) + 1, dy = (balloon(h) ? 6 : 1) + 1;
  if (larger) InflateRect(r, dx, dy);
  else InflateRect(r, -dx, -dy);
  return TRUE;
}

// Creation and destruction are handled before the null check, because there is no state until
// WM_NCCREATE has run. Messages that come earlier go to the default procedure.
LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Tip* t = tipOf(h);
  switch (m) {
    case WM_NCCREATE:
      return onNcCreate(h, m, wp, lp);
    case WM_NCDESTROY:
      return onNcDestroy(h, t, m, wp, lp);
  }
  if (!t) return DefWindowProc(h, m, wp, lp);
  switch (m) {
    case WM_ERASEBKGND:
      // Nothing to erase, as paint fills the whole client area itself; this avoids a flicker on
      // each refresh.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return paintMessage(h, m, wp, paint);
    case WM_MOUSEACTIVATE:
      // A click on the tip must not take the activation away from the window in use.
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return onNcHitTest(h, t, m, wp, lp);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      return onMouse(h, t);
    case WM_TIMER:
      return onTimer(h, t, wp);
    case WM_SETFONT:
      return onSetFont(t, wp);
    case WM_GETFONT:
      return (LRESULT)t->font;
    case TTM_ACTIVATE:
      return onActivate(h, t, wp);
    case TTM_SETDELAYTIME:
      return onSetDelayTime(t, wp, lp);
    case TTM_GETDELAYTIME:
      // There is no single automatic value to return, so that request gets the initial delay.
      return delay(t, (int)wp == TTDT_AUTOMATIC ? TTDT_INITIAL : (int)wp);
    case TTM_ADDTOOLA:
      return onAddTool(h, t, (const TOOLINFOA*)lp);
    case TTM_DELTOOLA:
      return onDelTool(h, t, (const TOOLINFOA*)lp);
    case TTM_NEWTOOLRECTA:
      return onNewToolRect(t, (const TOOLINFOA*)lp);
    case TTM_GETTOOLINFOA:
      return onGetToolInfo(t, (TOOLINFOA*)lp);
    case TTM_SETTOOLINFOA:
      return onSetToolInfo(h, t, (const TOOLINFOA*)lp);
    case TTM_UPDATETIPTEXTA:
      return onUpdateTipText(h, t, (const TOOLINFOA*)lp);
    case TTM_GETTEXTA:
      return onGetText(h, t, wp, (TOOLINFOA*)lp);
    case TTM_GETTOOLCOUNT:
      return (LRESULT)t->tools.size();
    case TTM_ENUMTOOLSA:
      return onEnumTools(t, wp, (TOOLINFOA*)lp);
    case TTM_GETCURRENTTOOLA:
      return onGetCurrentTool(t, (TOOLINFOA*)lp);
    case TTM_HITTESTA:
      return onHitTest(t, (TTHITTESTINFOA*)lp);
    case TTM_WINDOWFROMPOINT:
      return lp ? (LRESULT)WindowFromPoint(*(POINT*)lp) : 0;
    case TTM_RELAYEVENT:
      return onRelayEvent(h, t, (const MSG*)lp);
    case TTM_TRACKACTIVATE:
      return onTrackActivate(h, t, wp, (const TOOLINFOA*)lp);
    case TTM_TRACKPOSITION:
      return onTrackPosition(h, t, lp);
    case TTM_POP:
      return onPop(h, t);
    case TTM_POPUP:
      return onPopup(h, t);
    case TTM_UPDATE:
      return onUpdate(h, t);
    case TTM_SETTIPBKCOLOR:
      return onSetColour(h, t->bk, wp);
    case TTM_SETTIPTEXTCOLOR:
      return onSetColour(h, t->fg, wp);
    case TTM_GETTIPBKCOLOR:
      return bkColor(t);
    case TTM_GETTIPTEXTCOLOR:
      return fgColor(t);
    case TTM_SETMAXTIPWIDTH:
      return onSetMaxTipWidth(t, lp);
    case TTM_GETMAXTIPWIDTH:
      return t->maxWidth;
    case TTM_SETMARGIN:
      return onSetMargin(t, lp);
    case TTM_GETMARGIN:
      return onGetMargin(t, lp);
    case TTM_SETTITLEA:
      return onSetTitle(t, wp, lp);
    case TTM_GETTITLE:
      return onGetTitle(t, (TTGETTITLE*)lp);
    case TTM_GETBUBBLESIZE:
      return onGetBubbleSize(h, t, (const TOOLINFOA*)lp);
    case TTM_ADJUSTRECT:
      return onAdjustRect(h, wp, (RECT*)lp);
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace

// CS_SAVEBITS suits a small window shown briefly: the system may keep the covered screen area and
// restore it without having the windows beneath repaint.
void registerTooltips() { registerControlClass(TOOLTIPS_CLASS, proc, CS_SAVEBITS, IDC_ARROW); }
}  // namespace ctl
