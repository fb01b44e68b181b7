// The multiple-document interface: the "MDIClient" window that holds the
// child windows of a frame, activates, maximizes, tiles and cascades them
// and lists them in the frame's window menu; the default procedures of the
// frame and of the children, and the MDI keys.
#include "internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace user {
namespace {

// the bitmaps of the menu-bar items a maximized child brings along
const UINT_PTR kBmpSystem = 1, kBmpRestore = 2, kBmpMinimize = 3, kBmpClose = 5;
const int kMaxListed = 9;  // children listed in the window menu

// State of one MDI client window. It is held by shared_ptr so that a handler which fetched it
// stays on valid memory even when a message it sends destroys the client and drops the map entry.
struct Client {
  HMENU windowMenu = nullptr;
  // The child at kids[i] carries the window id firstId + i; renumber restores this after a
  // removal, and DefFrameProc finds a child by that id.
  UINT firstId = 0;
  HWND active = nullptr;
  std::vector<HWND> kids;      // in the order of their ids
  bool listed = false;         // the window menu holds our items
  HMENU mergedInto = nullptr;  // the menu bar holding a maximized child's items
  HMENU sysPopup = nullptr;    // that child's system menu in the bar
  // Compared with the active child in merge, together with mergedInto, to tell whether the bar
  // already shows the right items.
  HWND mergedChild = nullptr;
  // Set on WM_DESTROY. From then on refreshAll leaves the menus and the caption alone and
  // removeChild picks no successor.
  bool dying = false;
};

// Guards the two maps below, not the fields of a Client. It is not recursive, so clientOf must not
// be called while it is held.
std::mutex g_mdiMutex;
std::unordered_map<HWND, std::shared_ptr<Client>>& clients() {
  static std::unordered_map<HWND, std::shared_ptr<Client>> m;
  return m;
}
// The caption a frame set for itself; a maximized child's title is added.
std::unordered_map<HWND, std::string>& frameTitles() {
  static std::unordered_map<HWND, std::string> m;
  return m;
}

// Hands out a shared reference and releases the lock on return, so callers can send messages
// freely. Null for a window that is no MDI client or is past WM_NCDESTROY.
std::shared_ptr<Client> clientOf(HWND h) {
  std::lock_guard<std::mutex> g(g_mdiMutex);
  auto it = clients().find(h);
  return it == clients().end() ? nullptr : it->second;
}

// Goes straight to DefWindowProc, so the window's own procedure is not asked. The buffer limits
// the result to 511 bytes and a terminator.
std::string textOf(HWND h) {
  char buf[512] = "";
  DefWindowProc(h, WM_GETTEXT, sizeof buf, (LPARAM)buf);
  return buf;
}

// A null handle gives false here and in the two tests below, so callers can pass the active child
// without checking it first.
bool isMaximized(HWND h) { return h && (GetWindowLong(h, GWL_STYLE) & WS_MAXIMIZE); }
bool isMinimized(HWND h) { return h && (GetWindowLong(h, GWL_STYLE) & WS_MINIMIZE); }
bool isVisible(HWND h) { return h && (GetWindowLong(h, GWL_STYLE) & WS_VISIBLE); }

// The frame's caption: its own text, with " - [child]" while a child is
// maximized.
void updateFrameCaption(HWND frame, HWND client) {
  if (!frame) return;
  std::string base;
  {
    std::lock_guard<std::mutex> g(g_mdiMutex);
    auto it = frameTitles().find(frame);
    if (it == frameTitles().end()) {
      // the text the frame was created with; nothing has been added yet
      char buf[512] = "";
      DefWindowProc(frame, WM_GETTEXT, sizeof buf, (LPARAM)buf);
      it = frameTitles().emplace(frame, buf).first;
    }
    base = it->second;
  }
  // The lock has to be released by now, because clientOf and textOf's callers below run without it
  // and clientOf takes it again.
  auto c = clientOf(client);
  std::string text = base;
  if (c && c->active && isMaximized(c->active)) text += " - [" + textOf(c->active) + "]";
  // Set through DefWindowProc and not by SendMessage: DefFrameProc would record the combined text
  // as the frame's own caption. With "Editor" and a maximized child "a.txt" the result is "Editor
  // - [a.txt]"; an unchanged caption is not set again.
  if (textOf(frame) != text) DefWindowProc(frame, WM_SETTEXT, 0, (LPARAM)text.c_str());
}

// ---- the window menu ----
void unlist(Client& c) {
  if (!c.listed) return;
  c.listed = false;
  // The program may have destroyed the menu since it was filled; the flag is cleared first, so the
  // items simply count as gone.
  if (!IsMenu(c.windowMenu)) return;
  // Covers the ten command ids from firstId on. An id without an item only makes DeleteMenu return
  // FALSE.
  for (int i = 0; i <= kMaxListed; i++) DeleteMenu(c.windowMenu, c.firstId + i, MF_BYCOMMAND);
  int n = GetMenuItemCount(c.windowMenu);
  // The separator that relist put ahead of the children is now the last item, so it goes too.
  if (n > 0 && (GetMenuState(c.windowMenu, n - 1, MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(c.windowMenu, n - 1, MF_BYPOSITION);
}

// Rebuilds the list from nothing, so that titles, numbers and the check mark follow the present
// state whatever changed.
void relist(Client& c) {
  unlist(c);
  if (!c.windowMenu || !IsMenu(c.windowMenu)) return;
  std::vector<HWND> shown;
  for (HWND k : c.kids)
    if (isVisible(k)) shown.push_back(k);
  // Without a visible child there is no separator either, and listed stays false from the unlist
  // above.
  if (shown.empty()) return;
  AppendMenu(c.windowMenu, MF_SEPARATOR, 0, nullptr);
  int n = 0;
  for (HWND k : c.kids) {
    if (n == kMaxListed) break;
    if (!isVisible(k)) continue;
    // The command id is the child's window id, which counts hidden children as well, while the
    // number in the text counts the visible ones.
    UINT id = (UINT)GetWindowLongPtr(k, GWLP_ID);
    // The digit is the mnemonic: the third visible child "a.txt" becomes "&3 a.txt".
    std::string item = "&" + std::to_string(n + 1) + " " + textOf(k);
    AppendMenu(c.windowMenu, MF_STRING | (k == c.active ? MF_CHECKED : 0), id, item.c_str());
    n++;
  }
  c.listed = true;
}

// Closes the gap a removed child leaves. With firstId 100 and three children, removing the second
// moves the third from id 102 to 101.
void renumber(Client& c) {
  for (size_t i = 0; i < c.kids.size(); i++) SetWindowLongPtr(c.kids[i], GWLP_ID, (LONG_PTR)(c.firstId + i));
}

// ---- a maximized child's items in the frame's menu bar ----
void unmerge(Client& c) {
  HMENU bar = c.mergedInto;
  if (bar && IsMenu(bar)) {
    int n = GetMenuItemCount(bar);
    // The pop-up is looked for by its handle and not at position 0, since the program may have
    // inserted items ahead of it.
    for (int i = 0; i < n; i++)
      if (GetSubMenu(bar, i) == c.sysPopup) {
        RemoveMenu(bar, i, MF_BYPOSITION);
        break;
      }
    // These come after the pop-up has left the bar. A search by command descends into sub-menus,
    // so it would otherwise hit the commands of the same ids inside the pop-up and leave the
    // buttons in the bar.
    RemoveMenu(bar, SC_MINIMIZE, MF_BYCOMMAND);
    RemoveMenu(bar, SC_RESTORE, MF_BYCOMMAND);
    RemoveMenu(bar, SC_CLOSE, MF_BYCOMMAND);
  }
  // RemoveMenu detached the pop-up without freeing it, so it is destroyed here. If the bar was
  // destroyed earlier the pop-up went with it, hence the test.
  if (c.sysPopup && IsMenu(c.sysPopup)) DestroyMenu(c.sysPopup);
  c.sysPopup = nullptr;
  c.mergedInto = nullptr;
  c.mergedChild = nullptr;
}

void merge(HWND client, Client& c) {
  HWND frame = GetParent(client);
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  HWND child = c.active && isMaximized(c.active) ? c.active : nullptr;
  // Child and bar are both as last time, so the items stand. This keeps the frequent calls from
  // refreshAll from rebuilding and redrawing the bar.
  if (c.mergedChild == child && c.mergedInto == bar) return;
  unmerge(c);
  if (!child || !bar) {
    if (frame) DrawMenuBar(frame);
    return;
  }
  // A choice from this pop-up reaches the frame as WM_COMMAND with an SC_ id, and DefFrameProc
  // passes it to the active child as WM_SYSCOMMAND. Maximizing is grayed because the child already
  // is maximized.
  HMENU sys = CreatePopupMenu();
  AppendMenu(sys, MF_STRING, SC_RESTORE, "还原(&R)");
  AppendMenu(sys, MF_STRING, SC_MOVE, "移动(&M)");
  AppendMenu(sys, MF_STRING, SC_SIZE, "大小(&S)");
  AppendMenu(sys, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenu(sys, MF_STRING | MF_GRAYED, SC_MAXIMIZE, "最大化(&X)");
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING, SC_CLOSE, "关闭(&C)\tCtrl+F4");
  AppendMenu(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenu(sys, MF_STRING, SC_NEXTWINDOW, "下一个(&T)\tCtrl+F6");
  // With MF_BITMAP the last argument is a small number in place of a bitmap handle; drawMenuBar
  // switches on it. With MF_POPUP the id argument is the pop-up's handle.
  InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, (UINT_PTR)sys, (LPCSTR)kBmpSystem);
  // MF_HELP sends the bar's layout to the right end from this item on. The order here is the order
  // on screen, so the close button ends up rightmost.
  AppendMenu(bar, MF_BITMAP | MF_HELP, SC_MINIMIZE, (LPCSTR)kBmpMinimize);
  AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE, (LPCSTR)kBmpRestore);
  AppendMenu(bar, MF_BITMAP | MF_HELP, SC_CLOSE, (LPCSTR)kBmpClose);
  c.sysPopup = sys;
  c.mergedInto = bar;
  c.mergedChild = child;
  DrawMenuBar(frame);
}

// A maximized child covers the client with its frame and caption outside.
void placeMaximized(HWND client, HWND child) {
  // The client area is grown by the child's borders. For a 600 by 400 client, a 4-pixel frame and
  // an 18-pixel caption this gives left -4, top -22, right 604, bottom 404, so the child's own
  // client area fills the MDI client exactly.
  RECT r;
  GetClientRect(client, &r);
  AdjustWindowRectEx(&r, (DWORD)GetWindowLong(child, GWL_STYLE) & ~WS_MAXIMIZE, FALSE,
                     (DWORD)GetWindowLong(child, GWL_EXSTYLE));
  RECT now;
  GetWindowRect(child, &now);
  // GetWindowRect answers in screen coordinates, but a child is positioned in those of its parent.
  MapWindowPoints(nullptr, client, (LPPOINT)&now, 2);
  // Moving the child can bring another WM_SIZE, whose handler calls this again. The comparison
  // ends that circle once the rectangle fits.
  if (!EqualRect(&now, &r))
    SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings the window menu, the menu bar and the frame's caption in line with the Client. Handlers
// call it after they have changed the children, the active one or a title.
void refreshAll(HWND client) {
  auto c = clientOf(client);
  if (!c || c->dying) return;
  relist(*c);
  merge(client, *c);
  updateFrameCaption(GetParent(client), client);
}

// ---- activation ----
void activateChild(HWND client, HWND child) {
  auto c = clientOf(client);
  if (!c) return;
  HWND prev = c->active;
  if (child == prev) {
    // Focus moves only while the frame's window is the active one, and a control inside the child
    // that already has it keeps it.
    if (child && GetActiveWindow() == topLevel(client)) {
      HWND f = GetFocus();
      if (f != child && !IsChild(child, f)) SetFocus(child);
    }
    return;
  }
  // Read before any message goes out, because the calls below change the state of the previous
  // child.
  bool wasMax = isMaximized(prev);
  if (prev && get(prev)) {
    SendMessage(prev, WM_NCACTIVATE, FALSE, 0);
    SendMessage(prev, WM_MDIACTIVATE, (WPARAM)prev, (LPARAM)child);
  }
  // Set before the child is shown. Showing it maximized sends WM_SIZE, and DefMDIChildProc would
  // start a second activation if the child were not yet the active one.
  c->active = child;
  if (child) {
    // the maximized state passes to the child that becomes active
    if (wasMax) {
      if (!isMaximized(child) && !isMinimized(child)) ShowWindow(child, SW_SHOWMAXIMIZED);
      if (prev && get(prev) && isMaximized(prev)) ShowWindow(prev, SW_RESTORE);
    }
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, (WPARAM)prev, (LPARAM)child);
    // The handlers of the messages above may have activated yet another child; focus then belongs
    // to that one.
    if (GetActiveWindow() == topLevel(client) && c->active == child) {
      HWND f = GetFocus();
      if (f != child && !IsChild(child, f)) SetFocus(child);
    }
  }
  refreshAll(client);
}

// The children that tiling, cascading and Ctrl+F6 visit: visible ones in
// z-order, topmost first.
std::vector<HWND> arrangeable(HWND client, bool skipDisabled, bool withIcons) {
  std::vector<HWND> v;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!isVisible(h)) continue;
    if (!withIcons && isMinimized(h)) continue;
    if (skipDisabled && (GetWindowLong(h, GWL_STYLE) & WS_DISABLED)) continue;
    v.push_back(h);
  }
  return v;
}

void removeChild(HWND client, HWND child, bool activateNext) {
  auto c = clientOf(client);
  if (!c) return;
  auto it = std::find(c->kids.begin(), c->kids.end(), child);
  // Makes a second call harmless. WM_MDIDESTROY removes the child first, and the WM_DESTROY that
  // follows comes here again and finds it gone.
  if (it == c->kids.end()) return;
  if (c->active == child) {
    HWND next = nullptr;
    // The successor is the topmost other child that is visible and enabled, minimized ones
    // included. A dying client activates nobody.
    if (activateNext && !c->dying)
      for (HWND h : arrangeable(client, true, true))
        if (h != child) {
          next = h;
          break;
        }
    if (next) {
      activateChild(client, next);
    } else {
      // With no successor activateChild is not called, so the child is told of its deactivation
      // here, provided the window still exists.
      if (get(child)) {
        SendMessage(child, WM_NCACTIVATE, FALSE, 0);
        SendMessage(child, WM_MDIACTIVATE, (WPARAM)child, 0);
      }
      c->active = nullptr;
    }
  }
  // The messages above can run code that closes children or the client, so the Client and the
  // iterator are both fetched anew.
  c = clientOf(client);
  if (!c) return;
  it = std::find(c->kids.begin(), c->kids.end(), child);
  if (it != c->kids.end()) c->kids.erase(it);
  // Done directly, since refreshAll does nothing for a dying client and the items would stay in
  // the bar.
  if (c->mergedChild == child) unmerge(*c);
  renumber(*c);
  refreshAll(client);
}

// ---- arranging ----
int staggerStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1; }

// The n-th default position and size of a child: staggered down and right
// by one caption, starting again at the corner when the client is full.
RECT defaultChildRect(HWND client, int n) {
  RECT r;
  GetClientRect(client, &r);
  int step = staggerStep();
  // The deepest offset takes about a third of the height. With a 600 by 400 client and a step of
  // 20 this is 400 / 60 = 6: children are 480 by 280, the offsets run from 0 to 120, and child 7
  // starts at the corner again.
  int stagger = std::max(0, (int)(r.bottom - r.top) / (3 * step));
  int w = r.right - r.left - stagger * step, h = r.bottom - r.top - stagger * step;
  int pos = step * (n % (stagger + 1));
  return RECT{pos, pos, pos + std::max(w, 1), pos + std::max(h, 1)};
}

void restoreMaximized(HWND client) {
  auto c = clientOf(client);
  if (c && c->active && isMaximized(c->active)) ShowWindow(c->active, SW_RESTORE);
}

int iconRowHeight(HWND client) {
  // One row is reserved as soon as a single minimized child is visible, however many there are.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (isVisible(h) && isMinimized(h)) return GetSystemMetrics(SM_CYMINIMIZED);
  return 0;
}

UINT arrangeIcons(HWND client) {
  RECT r;
  GetClientRect(client, &r);
  int w = GetSystemMetrics(SM_CXMINIMIZED), h = GetSystemMetrics(SM_CYMINIMIZED);
  int x = 0, y = r.bottom - h;
  UINT n = 0;
  for (HWND k = GetWindow(client, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    if (!isVisible(k) || !isMinimized(k)) continue;
    // Rows fill from the left and stack upwards from the bottom. With icons 160 wide and a client
    // of 500, three fit and the fourth starts a new row. The x > 0 test lets a client narrower
    // than one icon still hold one per row.
    if (x + w > r.right && x > 0) {
      x = 0;
      y -= h;
    }
    SetWindowPos(k, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    x += w;
    n++;
  }
  return n;
}

BOOL tile(HWND client, UINT how) {
  restoreMaximized(client);
  std::vector<HWND> v = arrangeable(client, (how & MDITILE_SKIPDISABLED) != 0, false);
  if (v.empty()) return FALSE;
  RECT r;
  GetClientRect(client, &r);
  r.bottom -= iconRowHeight(client);
  int total = (int)v.size();
  // a square-ish grid; the last column takes the ones left over
  int rows = (int)std::sqrt((double)total);
  // Seven windows give 2 rows and 3 columns: two columns of 2, then 7 - 4 = 3 in the last. With
  // MDITILE_HORIZONTAL the numbers swap, giving columns of 3 and 4. The list is not empty here, so
  // neither divisor is zero.
  int cols = total / rows;
  if (how & MDITILE_HORIZONTAL) std::swap(rows, cols);
  int xs = (r.right - r.left) / cols;
  size_t i = 0;
  int x = r.left;
  for (int col = 1; col <= cols && i < v.size(); col++) {
    int rowsHere = col == cols ? total - (int)i : rows;
    int ys = (r.bottom - r.top) / rowsHere;
    int y = r.top;
    for (int row = 1; row <= rowsHere && i < v.size(); row++, i++) {
      SetWindowPos(v[i], nullptr, x, y, xs, ys, SWP_NOZORDER | SWP_NOACTIVATE);
      y += ys;
    }
    x += xs;
  }
  return TRUE;
}

BOOL cascade(HWND client, UINT how) {
  restoreMaximized(client);
  std::vector<HWND> v = arrangeable(client, (how & MDITILE_SKIPDISABLED) != 0, false);
  if (v.empty()) return FALSE;
  // the bottom of the z-order at the corner, the active child last on top
  int n = 0;
  // Walking backwards gives the topmost child the largest offset, so the captions of those beneath
  // stay in view without a change of z-order.
  for (auto it = v.rbegin(); it != v.rend(); ++it, ++n) {
    RECT r = defaultChildRect(client, n);
    SetWindowPos(*it, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return TRUE;
}

HWND createChild(HWND client, const MDICREATESTRUCTA* mcs) {
  auto c = clientOf(client);
  if (!c || !mcs) return nullptr;
  DWORD style = mcs->style;
  if (!(GetWindowLong(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
    style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP;
  bool visible = (style & WS_VISIBLE) != 0;
  // A new child also opens maximized when the active one is, matching what activateChild does on a
  // switch.
  bool maximize = (style & WS_MAXIMIZE) != 0 || (c->active && isMaximized(c->active));
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  RECT def = defaultChildRect(client, (int)c->kids.size());
  // CW_USEDEFAULT in x replaces y as well, and in cx it replaces cy, whatever those two hold.
  if (x == CW_USEDEFAULT) x = def.left, y = def.top;
  if (cx == CW_USEDEFAULT || cx == 0) cx = def.right - def.left, cy = def.bottom - def.top;
  UINT id = c->firstId + (UINT)c->kids.size();
  // Created hidden and unmaximized; both styles are applied below, once the child is in kids. The
  // creation parameter is the MDICREATESTRUCT itself, as MDI children expect in WM_CREATE.
  HWND h = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x, y, cx, cy,
                          client, (HMENU)(UINT_PTR)id, (HINSTANCE)mcs->hOwner, (LPVOID)mcs);
  if (!h) return nullptr;
  // Creating the window ran the child's own handlers, which may have destroyed the client.
  c = clientOf(client);
  if (!c) return h;
  c->kids.push_back(h);
  if (visible) {
    if (maximize) ShowWindow(h, SW_SHOWMAXIMIZED);
    else ShowWindow(h, SW_SHOWNOACTIVATE);
    activateChild(client, h);
  }
  refreshAll(client);
  return h;
}

LRESULT CALLBACK mdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      auto c = std::make_shared<Client>();
      auto cs = (CREATESTRUCTA*)lp;
      // Without a CLIENTCREATESTRUCT the client works with no window menu and ids from 0.
      if (cs && cs->lpCreateParams) {
        auto ccs = (CLIENTCREATESTRUCT*)cs->lpCreateParams;
        c->windowMenu = (HMENU)ccs->hWindowMenu;
        c->firstId = ccs->idFirstChild;
      }
      std::lock_guard<std::mutex> g(g_mdiMutex);
      clients()[h] = c;
      return 0;
    }
    case WM_DESTROY: {
      if (auto c = clientOf(h)) c->dying = true;
      break;
    }
    case WM_NCDESTROY: {
      std::shared_ptr<Client> c;
      {
        // The entry leaves the map under the lock, while the menu work waits until it is released.
        // The local reference keeps the Client alive for that.
        std::lock_guard<std::mutex> g(g_mdiMutex);
        auto it = clients().find(h);
        if (it != clients().end()) {
          c = it->second;
          clients().erase(it);
        }
      }
      if (c) {
        unmerge(*c);
        unlist(*c);
      }
      break;
    }
    case WM_MDICREATE:
      return (LRESULT)createChild(h, (const MDICREATESTRUCTA*)lp);
    case WM_MDIDESTROY: {
      HWND child = (HWND)wp;
      if (!child || GetParent(child) != h) return 0;
      // Removing before destroying lets the next child be activated while this one still exists
      // and can receive its deactivation messages.
      removeChild(h, child, true);
      DestroyWindow(child);
      return 0;
    }
    case WM_MDIACTIVATE: {
      // only one of this client's children can be activated; anything else
      // (no window at all) leaves the active child as it is
      HWND child = (HWND)wp;
      if (!child || !IsWindow(child) || GetParent(child) != h) return 0;
      activateChild(h, child);
      return 0;
    }
    case WM_MDIGETACTIVE: {
      auto c = clientOf(h);
      HWND a = c ? c->active : nullptr;
      if (lp) *(BOOL*)lp = isMaximized(a);
      return (LRESULT)a;
    }
    case WM_MDINEXT: {
      auto c = clientOf(h);
      if (!c) return 0;
      HWND cur = wp ? (HWND)wp : c->active;
      std::vector<HWND> v = arrangeable(h, true, true);
      if (!cur || v.size() < 2) return 0;
      auto it = std::find(v.begin(), v.end(), cur);
      if (it == v.end()) return 0;
      if (!lp) {
        // the next one comes up, the current one goes to the back
        HWND next = (it + 1 == v.end()) ? v.front() : *(it + 1);
        activateChild(h, next);
        // Sending the current child to the back makes repeated steps visit all of the list. From
        // z-order A, B, C the first step gives B, C, A and the next one C, A, B.
        SetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      } else {
        // Backwards the bottom child comes up, undoing a forward step: B, C, A becomes A, B, C. If
        // the current child is itself at the bottom, the one above it is taken.
        HWND prev = v.back() != cur ? v.back() : v[v.size() - 2];
        activateChild(h, prev);
      }
      return 0;
    }
    case WM_MDIMAXIMIZE:
      if (wp && GetParent((HWND)wp) == h) ShowWindow((HWND)wp, SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDIRESTORE:
      if (wp && GetParent((HWND)wp) == h) ShowWindow((HWND)wp, SW_RESTORE);
      return 0;
    case WM_MDITILE:
      return tile(h, (UINT)wp);
    case WM_MDICASCADE:
      return cascade(h, (UINT)wp);
    case WM_MDIICONARRANGE:
      arrangeIcons(h);
      return 0;
    case WM_MDISETMENU: {
      auto c = clientOf(h);
      HWND frame = GetParent(h);
      HMENU old = frame ? GetMenu(frame) : nullptr;
      if (!c) return (LRESULT)old;
      if (lp && (HMENU)lp != c->windowMenu) {
        // The old menus must be cleaned while the Client still refers to them; refreshAll then
        // fills the new ones. A zero wp or lp leaves the respective menu as it is.
        unlist(*c);
        c->windowMenu = (HMENU)lp;
      }
      if (wp && (HMENU)wp != old) {
        unmerge(*c);
        SetMenu(frame, (HMENU)wp);
      }
      refreshAll(h);
      return (LRESULT)old;
    }
    case WM_MDIREFRESHMENU: {
      refreshAll(h);
      HWND frame = GetParent(h);
      return (LRESULT)(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SETFOCUS: {
      auto c = clientOf(h);
      if (c && c->active && !isMinimized(c->active)) SetFocus(c->active);
      return 0;
    }
    case WM_SIZE: {
      auto c = clientOf(h);
      if (c && c->active && isMaximized(c->active)) placeMaximized(h, c->active);
      arrangeIcons(h);
      break;
    }
    default:
      break;
  }
  return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void registerMdiClientClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = mdiClientProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    wc.lpszClassName = "MDIClient";
    RegisterClassEx(&wc);
  });
}

}  // namespace user

using namespace user;

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      auto c = client ? clientOf(client) : nullptr;
      UINT id = LOWORD(wp);
      // A non-zero lp means a control sent the command, and its id may coincide with a child's, so
      // only menu and accelerator commands are matched.
      if (c && !lp) {
        // an item of the window menu brings its child up
        for (HWND k : c->kids)
          if ((UINT)GetWindowLongPtr(k, GWLP_ID) == id) {
            if (isMinimized(k)) ShowWindow(k, SW_RESTORE);
            SendMessage(client, WM_MDIACTIVATE, (WPARAM)k, 0);
            // Returning at once also ends the walk over kids, which the activation may have
            // changed.
            return 0;
          }
        // the buttons and system menu of a maximized child in the bar
        if (id >= 0xF000 && c->active && isMaximized(c->active)) return SendMessage(c->active, WM_SYSCOMMAND, wp, lp);
      }
      break;
    }
    case WM_SETTEXT: {
      {
        std::lock_guard<std::mutex> g(g_mdiMutex);
        // Remembers the bare text, so that the caption can be put together again whenever a child
        // is maximized, restored or renamed.
        frameTitles()[frame] = lp ? (const char*)lp : "";
      }
      auto c = client ? clientOf(client) : nullptr;
      if (c && c->active && isMaximized(c->active)) {
        updateFrameCaption(frame, client);
        return TRUE;
      }
      break;
    }
    case WM_NCACTIVATE: {
      // the active child's caption follows the frame's
      auto c = client ? clientOf(client) : nullptr;
      if (c && c->active) SendMessage(c->active, WM_NCACTIVATE, wp, lp);
      break;
    }
    case WM_SETFOCUS:
      // The client in turn passes the focus to its active child unless that is minimized.
      if (client && IsWindow(client)) SetFocus(client);
      return 0;
    case WM_SIZE:
      if (client && IsWindow(client)) MoveWindow(client, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      break;
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> g(g_mdiMutex);
      frameTitles().erase(frame);
      break;
    }
    default:
      break;
  }
  return DefWindowProc(frame, msg, wp, lp);
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wp, LPARAM lp) {
  HWND client = GetParent(child);
  auto c = client ? clientOf(client) : nullptr;
  switch (msg) {
    case WM_SETTEXT: {
      // The text has to be stored first, because refreshAll reads it back for the window menu and
      // the caption.
      LRESULT r = DefWindowProc(child, msg, wp, lp);
      if (c) refreshAll(client);
      return r;
    }
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
      if (c && c->active != child) activateChild(client, child);
      return msg == WM_SETFOCUS ? DefWindowProc(child, msg, wp, lp) : 0;
    case WM_MOUSEACTIVATE: {
      if (c && c->active != child) activateChild(client, child);
      return DefWindowProc(child, msg, wp, lp);
    }
    case WM_CLOSE:
      // The client does the destroying, so that a successor is activated first.
      if (client) SendMessage(client, WM_MDIDESTROY, (WPARAM)child, 0);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used internally by Windows and must be masked
      // off before comparing.
      switch (wp & 0xFFF0) {
        case SC_NEXTWINDOW:
          if (client) SendMessage(client, WM_MDINEXT, (WPARAM)child, 0);
          return 0;
        case SC_PREVWINDOW:
          if (client) SendMessage(client, WM_MDINEXT, (WPARAM)child, 1);
          return 0;
        case SC_MAXIMIZE:
          if (client) SendMessage(client, WM_MDIMAXIMIZE, (WPARAM)child, 0);
          return 0;
        case SC_RESTORE:
          if (client) SendMessage(client, WM_MDIRESTORE, (WPARAM)child, 0);
          return 0;
        case SC_CLOSE:
          SendMessage(child, WM_CLOSE, 0, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_GETMINMAXINFO: {
      LRESULT r = DefWindowProc(child, msg, wp, lp);
      if (client) {
        RECT rc;
        GetClientRect(client, &rc);
        AdjustWindowRectEx(&rc, (DWORD)GetWindowLong(child, GWL_STYLE) & ~WS_MAXIMIZE, FALSE,
                           (DWORD)GetWindowLong(child, GWL_EXSTYLE));
        auto mm = (MINMAXINFO*)lp;
        // Reports the same rectangle that placeMaximized sets; the position is negative by the
        // width of the borders.
        mm->ptMaxSize = {rc.right - rc.left, rc.bottom - rc.top};
        mm->ptMaxPosition = {rc.left, rc.top};
      }
      return r;
    }
    case WM_SIZE: {
      LRESULT r = DefWindowProc(child, msg, wp, lp);
      if (!c) return r;
      if (wp == SIZE_MAXIMIZED) {
        placeMaximized(client, child);
        // a maximized child is the active one
        if (c->active != child) activateChild(client, child);
      } else if (wp == SIZE_MINIMIZED) {
        arrangeIcons(client);
      }
      refreshAll(client);
      return r;
    }
    case WM_DESTROY:
      // Serves children destroyed directly by DestroyWindow; after WM_MDIDESTROY the child is
      // already out of the list.
      if (c) removeChild(client, child, true);
      break;
    case WM_MDIACTIVATE:
      return 0;
    default:
      break;
  }
  return DefWindowProc(child, msg, wp, lp);
}

BOOL TranslateMDISysAccel(HWND client, LPMSG m) {
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN)) return FALSE;
  auto c = client ? clientOf(client) : nullptr;
  if (!c || !c->active || (GetWindowLong(c->active, GWL_STYLE) & WS_DISABLED)) return FALSE;
  // GetKeyState is negative while a key is down, so this asks for Ctrl held and Alt not held.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  UINT sc;
  switch (m->wParam) {
    case VK_F4:
      sc = SC_CLOSE;
      break;
    case VK_F6:
    case VK_TAB:
      sc = shift ? SC_PREVWINDOW : SC_NEXTWINDOW;
      break;
    default:
      return FALSE;
  }
  SendMessage(c->active, WM_SYSCOMMAND, sc, MAKELPARAM(m->wParam, 0));
  return TRUE;
}

HWND CreateMDIWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND client, HINSTANCE inst,
                     LPARAM lParam) {
  MDICREATESTRUCTA mcs{cls, title, (HANDLE)inst, x, y, cx, cy, style, lParam};
  return (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mcs);
}

WORD TileWindows(HWND parent, UINT how, const RECT*, UINT, const HWND*) {
  return (WORD)(SendMessage(parent, WM_MDITILE, how, 0) ? arrangeable(parent, false, false).size() : 0);
}

WORD CascadeWindows(HWND parent, UINT how, const RECT*, UINT, const HWND*) {
  return (WORD)(SendMessage(parent, WM_MDICASCADE, how, 0) ? arrangeable(parent, false, false).size() : 0);
}

UINT ArrangeIconicWindows(HWND parent) { return arrangeIcons(parent); }
