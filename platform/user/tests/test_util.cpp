/*
 * Records what windows of one test class receive and turns the record into text a test can
 * compare. Messages arriving at recProc are appended to the list behind log(), then offered to
 * g_answer, and go to DefWindowProc if that hook doesn't claim them. A test typically creates a
 * window with makeTop, empties the list with clear, acts on the window, then passes the result of
 * messages through names. The list and the hook are shared by all windows of the class, so entries
 * and answers carry over between tests unless reset.
 */
#include "test_util.h"

#include <algorithm>
#include <map>

namespace testutil {
// Null means every message gets default handling. The hook's result counts only if it sets the
// bool to true.
LRESULT (*g_answer)(HWND, UINT, WPARAM, LPARAM, bool*) = nullptr;

// The returned reference is to the live list: a message recorded later may reallocate it and
// invalidate references to its entries.
std::vector<Rec>& log() {
  static std::vector<Rec> v;
  return v;
}

void clear() { log().clear(); }

static LRESULT CALLBACK recProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Recorded before answering, so messages sent from within the answer are listed after the one
  // that caused them. A pointer in lp is stored as a bare value and may be stale once the call
  // returns.
  log().push_back({h, m, wp, lp});
  if (g_answer) {
    bool handled = false;
    LRESULT r = g_answer(h, m, wp, lp, &handled);
    if (handled) return r;
  }
  return DefWindowProc(h, m, wp, lp);
}

const char* recorderClass() {
  // The static's initializer runs on the first call only, so later calls don't register the name
  // again.
  static bool done = [] {
    WNDCLASSEXA wc{sizeof(wc)};
    // Without this style a quick second click arrives as another WM_LBUTTONDOWN, not as
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TestRecorder";
    return RegisterClassEx(&wc) != 0;
  }();
  (void)done;
  return "TestRecorder";
}

// Creation itself sends messages such as WM_NCCREATE and WM_CREATE, so they are logged, and
// offered to g_answer, before the handle is returned.
HWND makeTop(const char* title, DWORD style, int x, int y, int cx, int cy) {
  return CreateWindowEx(0, recorderClass(), title, style, x, y, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

std::vector<UINT> messages(HWND h, const std::vector<UINT>& only) {
  static const UINT noise[] = {WM_GETICON,     WM_NCPAINT,        WM_ERASEBKGND,   WM_PAINT,
                               WM_SETCURSOR,   WM_NCHITTEST,      WM_GETTEXT,      WM_GETTEXTLENGTH,
                               WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX,
                               WM_CTLCOLORDLG, WM_GETDLGCODE,     WM_NOTIFYFORMAT, WM_NULL};
  std::vector<UINT> v;
  for (auto& r : log()) {
    // A null h keeps the entries of all windows, in order of arrival.
    if (h && r.hwnd != h) continue;
    // A non-empty filter replaces the noise list: asking for {WM_PAINT} returns paints that an
    // empty filter would drop.
    if (!only.empty()) {
      if (std::find(only.begin(), only.end(), r.msg) == only.end()) continue;
    } else if (std::find(std::begin(noise), std::end(noise), r.msg) != std::end(noise)) {
      continue;
    }
    v.push_back(r.msg);
  }
  return v;
}

std::string names(const std::vector<UINT>& v) {
  static const std::map<UINT, const char*> n{{WM_CREATE, "CREATE"},
                                             {WM_DESTROY, "DESTROY"},
                                             {WM_MOVE, "MOVE"},
                                             {WM_SIZE, "SIZE"},
                                             {WM_ACTIVATE, "ACTIVATE"},
                                             {WM_SETFOCUS, "SETFOCUS"},
                                             {WM_KILLFOCUS, "KILLFOCUS"},
                                             {WM_SHOWWINDOW, "SHOWWINDOW"},
                                             {WM_ACTIVATEAPP, "ACTIVATEAPP"},
                                             {WM_GETMINMAXINFO, "GETMINMAXINFO"},
                                             {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"},
                                             {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
                                             {WM_NCCREATE, "NCCREATE"},
                                             {WM_NCDESTROY, "NCDESTROY"},
                                             {WM_NCCALCSIZE, "NCCALCSIZE"},
                                             {WM_NCACTIVATE, "NCACTIVATE"},
                                             {WM_PARENTNOTIFY, "PARENTNOTIFY"},
                                             {WM_PAINT, "PAINT"},
                                             {WM_ERASEBKGND, "ERASEBKGND"},
                                             {WM_NCPAINT, "NCPAINT"},
                                             {WM_INITDIALOG, "INITDIALOG"},
                                             {WM_COMMAND, "COMMAND"},
                                             {WM_TIMER, "TIMER"},
                                             {WM_CAPTURECHANGED, "CAPTURECHANGED"},
                                             {WM_LBUTTONDOWN, "LBUTTONDOWN"},
                                             {WM_LBUTTONUP, "LBUTTONUP"},
                                             {WM_MOUSEMOVE, "MOUSEMOVE"},
                                             {WM_KEYDOWN, "KEYDOWN"},
                                             {WM_KEYUP, "KEYUP"},
                                             {WM_CHAR, "CHAR"},
                                             {WM_MOUSEACTIVATE, "MOUSEACTIVATE"},
                                             {WM_STYLECHANGING, "STYLECHANGING"},
                                             {WM_STYLECHANGED, "STYLECHANGED"},
                                             {WM_ENABLE, "ENABLE"},
                                             {WM_CLOSE, "CLOSE"},
                                             {WM_SETTEXT, "SETTEXT"},
                                             {WM_ENTERIDLE, "ENTERIDLE"},
                                             {WM_SETFONT, "SETFONT"},
                                             {WM_CANCELMODE, "CANCELMODE"},
                                             {WM_MOUSELEAVE, "MOUSELEAVE"},
                                             {WM_MOUSEHOVER, "MOUSEHOVER"}};
  std::string s;
  for (UINT m : v) {
    auto it = n.find(m);
    if (!s.empty()) s += " ";
    // A message missing from the table appears as its decimal number: {WM_CREATE, WM_USER} gives
    // "CREATE 1024".
    s += it == n.end() ? std::to_string(m) : it->second;
  }
  return s;
}
}  // namespace testutil
