// Finding windows and reading them, for tests and the presenter.
#include "internal.h"

#include <cstring>

namespace platform {
namespace test {

// Lets tests find windows and read their text, class and position through the ordinary window
// calls. Top-level windows come in z-order, topmost first, and controls are sought by walking the
// child lists.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> v;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(h);
  return v;
}

std::string Text(HWND h) {
  int n = GetWindowTextLength(h);
  std::string s(n + 1, 0);
  GetWindowText(h, &s[0], n + 1);
  // Cuts the string at the first terminator, as the text may be shorter than the length announced.
  s.resize(strlen(s.c_str()));
  return s;
}

std::string ClassName(HWND h) {
  char b[256];
  int n = GetClassName(h, b, sizeof b);
  return std::string(b, n > 0 ? n : 0);
}

RECT ScreenRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Returns the topmost visible match; a null caption or class matches anything.
HWND FindTopLevel(LPCSTR caption, LPCSTR cls) {
  for (HWND h : TopLevelWindows()) {
    if (!IsWindowVisible(h)) continue;
    if (caption && Text(h) != caption) continue;
    if (cls && strcasecmp(ClassName(h).c_str(), cls) != 0) continue;
    return h;
  }
  return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling. The root itself is not
// tested.
static HWND findIn(HWND root, const std::function<bool(HWND)>& pred) {
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (pred(c)) return c;
    HWND d = findIn(c, pred);
    if (d) return d;
  }
  return nullptr;
}

HWND FindControl(HWND root, int id) {
  return findIn(root, [id](HWND c) { return GetDlgCtrlID(c) == id; });
}

HWND FindControlByText(HWND root, LPCSTR text, LPCSTR cls) {
  return findIn(root, [&](HWND c) {
    if (cls && strcasecmp(ClassName(c).c_str(), cls) != 0) return false;
    return Text(c) == text;
  });
}

}  // namespace test
}  // namespace platform
