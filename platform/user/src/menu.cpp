// Menus as data (items, states, sub-menus, loading from templates) and
// their tracking: pop-up menus, the menu bar by mouse and keyboard.
#include "internal.h"
#include "platform/user_draw.h"

#include <algorithm>
#include <cstring>
#include <set>

// The menu handle is a pointer to this object. It may be dereferenced only after valid() has found
// it in g_menus.
struct HMENU__ {
  struct Item {
    UINT flags = 0;  // MF_* type and state bits
    // The command id, or for an item made with MF_POPUP the sub-menu's handle, which is why
    // searches by command pass over such items.
    UINT_PTR id = 0;
    std::string text;
    HMENU sub = nullptr;
    // Program data; for an owner-drawn item inserted through InsertMenu it holds the pointer given
    // in place of a text.
    ULONG_PTR data = 0;
    // A bitmap handle or one of the small numbers that drawMenuBar draws as caption buttons.
    HBITMAP bmp = nullptr;
  };
  std::vector<Item> items;
  bool popup = false;
  UINT defItem = (UINT)-1;
};

namespace user {
namespace {
// Protects the set of live menus only, not the items inside a menu.
std::mutex g_menuMutex;
std::set<HMENU> g_menus;

// Looks the pointer up without touching what it points to, so a destroyed or made-up handle just
// gives false.
bool valid(HMENU m) {
  std::lock_guard<std::mutex> g(g_menuMutex);
  return m && g_menus.count(m);
}

HMENU newMenu(bool popup) {
  auto m = new HMENU__;
  m->popup = popup;
  std::lock_guard<std::mutex> g(g_menuMutex);
  g_menus.insert(m);
  return m;
}

// Finds an item by position or by command (searching sub-menus).
HMENU__::Item* find(HMENU m, UINT pos, UINT flags, HMENU* owner = nullptr, int* index = nullptr) {
  if (!valid(m)) return nullptr;
  // A position counts in this menu alone. MF_BYCOMMAND is zero, so a search by command is what
  // remains when the position bit is missing.
  if (flags & MF_BYPOSITION) {
    if (pos >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = (int)pos;
    return &m->items[pos];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == pos) {
      // The match may lie in a sub-menu, so callers that insert or erase must use owner and index,
      // not the menu they asked about. The returned pointer lasts until that menu's items change.
      if (owner) *owner = m;
      if (index) *index = (int)i;
      return &it;
    }
    if (it.sub) {
      auto r = find(it.sub, pos, flags, owner, index);
      if (r) return r;
    }
  }
  return nullptr;
}

void setItem(HMENU__::Item& it, UINT flags, UINT_PTR id, LPCSTR item) {
  // The position bit describes the call and not the item, so it is not stored.
  it.flags = flags & ~(MF_BYPOSITION | MF_BYCOMMAND);
  if (flags & MF_POPUP) {
    it.sub = (HMENU)id;
    it.id = id;
  } else {
    it.id = id;
    it.sub = nullptr;
  }
  // The last argument is read by type: program data for owner-drawn items, a bitmap for MF_BITMAP,
  // otherwise a text, where null becomes an empty one.
  if (flags & (MF_OWNERDRAW)) it.data = (ULONG_PTR)item;
  else if (flags & MF_BITMAP) it.bmp = (HBITMAP)item;
  else if (!(flags & MF_SEPARATOR)) it.text = item ? item : "";
}

struct MenuReader {
  const BYTE* p;
  const BYTE* end;
  WORD word() {
    WORD v = 0;
    // Past the end the value is 0 but the position still moves on, so a truncated template ends
    // the reading loops. memcpy copes with words at odd addresses.
    if (p + 2 <= end) memcpy(&v, p, 2);
    p += 2;
    return v;
  }
  std::string str() {
    std::u16string u;
    while (p < end) {
      WORD c = word();
      if (!c) break;
      u.push_back((char16_t)c);
    }
    // Templates hold UTF-16, while item texts are kept as GBK bytes.
    return platform::Utf16ToGbk(u);
  }
};

// Reads one level of a template: each item is flags, an id unless it is a pop-up, and a text. A
// pop-up's own items follow its text directly, and MF_END marks the last item of a level.
void readItems(MenuReader& r, HMENU m) {
  while (r.p < r.end) {
    WORD flags = r.word();
    if (flags & MF_POPUP) {
      std::string text = r.str();
      HMENU sub = newMenu(true);
      readItems(r, sub);
      // MF_END is dropped because it has the same value as MF_HILITE; stored in the item it would
      // show as highlighted.
      AppendMenu(m, (flags & ~MF_END) | MF_POPUP, (UINT_PTR)sub, text.c_str());
    } else {
      WORD id = r.word();
      std::string text = r.str();
      // An item whose id, text and flags are all empty is how a template writes a separator.
      if ((flags & MF_SEPARATOR) || (id == 0 && text.empty() && !(flags & ~MF_END)))
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
      else AppendMenu(m, flags & ~MF_END, id, text.c_str());
    }
    // Tested after a pop-up's contents were read, since its own flags may also mark the end of
    // this level.
    if (flags & MF_END) return;
  }
}
}  // namespace
}  // namespace user

using namespace user;

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

BOOL DestroyMenu(HMENU m) {
  if (!valid(m)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // The sub-menus are noted before the delete, as the items holding their handles go with the
  // menu.
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  {
    std::lock_guard<std::mutex> g(g_menuMutex);
    // The handle becomes invalid before the memory is freed. The lock ends here because the
    // recursion below takes it again.
    g_menus.erase(m);
  }
  delete m;
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

BOOL IsMenu(HMENU m) { return valid(m); }

HMENU LoadMenuIndirect(const void* tmpl) {
  if (!tmpl) return nullptr;
  MenuReader r{(const BYTE*)tmpl, (const BYTE*)tmpl + (1 << 20)};
  r.word();  // version
  // The second header word is the number of further header bytes to skip before the first item.
  WORD hdr = r.word();
  r.p += hdr;
  HMENU m = CreateMenu();
  readItems(r, m);
  return m;
}

HMENU LoadMenu(HINSTANCE inst, LPCSTR name) {
  HRSRC res = FindResource(inst, name, RT_MENU);
  if (!res) return nullptr;
  const BYTE* p = (const BYTE*)LockResource(LoadResource(inst, res));
  MenuReader r{p, p + SizeofResource(inst, res)};
  r.word();
  WORD hdr = r.word();
  r.p += hdr;
  HMENU m = CreateMenu();
  readItems(r, m);
  return m;
}

BOOL InsertMenu(HMENU m, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
  if (!valid(m)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  HMENU__::Item it;
  setItem(it, flags, id, item);
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position at or beyond the end appends, which is how AppendMenu works with (UINT)-1. In a
    // menu of three items, position 1 inserts before the second.
    if (pos < at) at = pos;
  } else {
    HMENU owner = nullptr;
    int index = -1;
    // By command the new item goes before the one found, in whichever sub-menu that is. If there
    // is none it is appended to m itself.
    if (find(m, pos, MF_BYCOMMAND, &owner, &index)) {
      owner->items.insert(owner->items.begin() + index, it);
      return TRUE;
    }
  }
  m->items.insert(m->items.begin() + at, it);
  return TRUE;
}

BOOL AppendMenu(HMENU m, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertMenu(m, (UINT)-1, flags | MF_BYPOSITION, id, item);
}

BOOL ModifyMenu(HMENU m, UINT pos, UINT flags, UINT_PTR id, LPCSTR item) {
  auto it = find(m, pos, flags);
  if (!it) return FALSE;
  setItem(*it, flags, id, item);
  return TRUE;
}

BOOL RemoveMenu(HMENU m, UINT pos, UINT flags) {
  HMENU owner = nullptr;
  int index = -1;
  if (!find(m, pos, flags, &owner, &index)) return FALSE;
  // Only the item goes; a sub-menu it had stays alive and belongs to the caller. DeleteMenu is the
  // variant that destroys it.
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU m, UINT pos, UINT flags) {
  HMENU owner = nullptr;
  int index = -1;
  auto it = find(m, pos, flags, &owner, &index);
  if (!it) return FALSE;
  // Read before the erase, which invalidates the item pointer.
  HMENU sub = it->sub;
  owner->items.erase(owner->items.begin() + index);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU m) {
  if (!valid(m)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return (int)m->items.size();
}

UINT GetMenuItemID(HMENU m, int pos) {
  if (!valid(m) || pos < 0 || pos >= (int)m->items.size()) return (UINT)-1;
  auto& it = m->items[pos];
  // A pop-up item has no command id and answers -1, like a bad position.
  return it.sub ? (UINT)-1 : (UINT)it.id;
}

HMENU GetSubMenu(HMENU m, int pos) {
  if (!valid(m) || pos < 0 || pos >= (int)m->items.size()) return nullptr;
  return m->items[pos].sub;
}

UINT GetMenuState(HMENU m, UINT id, UINT flags) {
  auto it = find(m, id, flags);
  if (!it) return (UINT)-1;
  UINT s = it->flags & 0xFFFF;
  // For a sub-menu the second byte is its item count: five items with no other flags give 0x0510,
  // the 0x10 being MF_POPUP.
  if (it->sub) s = (s & 0xFF) | ((UINT)GetMenuItemCount(it->sub) << 8) | MF_POPUP;
  return s;
}

int GetMenuString(HMENU m, UINT id, LPSTR buf, int cch, UINT flags) {
  auto it = find(m, id, flags);
  if (!it) return 0;
  // Without a buffer the length in bytes is returned, so that a caller can size one.
  if (!buf || cch <= 0) return (int)it->text.size();
  // One byte is kept for the terminator: "Open" with cch 3 is copied as "Op" and returns 2.
  int n = std::min<int>((int)it->text.size(), cch - 1);
  memcpy(buf, it->text.data(), n);
  buf[n] = 0;
  return n;
}

DWORD CheckMenuItem(HMENU m, UINT id, UINT check) {
  // The check argument serves twice, as the way of searching and as the new state.
  auto it = find(m, id, check);
  if (!it) return (DWORD)-1;
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU m, UINT id, UINT enable) {
  auto it = find(m, id, enable);
  // A missing item gives -1, which differs from 0, the answer for an item that was enabled.
  if (!it) return -1;
  BOOL old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU m, UINT first, UINT last, UINT check, UINT flags) {
  bool any = false;
  // Positions or ids without an item are skipped; the result tells whether the range held at least
  // one.
  for (UINT i = first; i <= last; ++i) {
    auto it = find(m, i, flags);
    if (!it) continue;
    any = true;
    if (i == check) it->flags |= MF_CHECKED | 0x200 /* MFT_RADIOCHECK */;
    else it->flags &= ~MF_CHECKED;
  }
  return any;
}

BOOL SetMenuDefaultItem(HMENU m, UINT item, UINT byPos) {
  if (!valid(m)) return FALSE;
  m->defItem = item;
  for (size_t i = 0; i < m->items.size(); ++i) {
    // Only this menu's own items are compared. Since every other item loses the mark, a number
    // that matches nothing leaves the menu without a default.
    bool d = byPos ? i == item : m->items[i].id == item;
    if (d) m->items[i].flags |= MF_DEFAULT;
    else m->items[i].flags &= ~MF_DEFAULT;
  }
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU m, UINT item, BOOL byPos, LPMENUITEMINFOA mi) {
  auto it = find(m, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !mi) return FALSE;
  if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE))
    mi->fType = it->flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | 0x200);
  if (mi->fMask & MIIM_STATE) mi->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
  if (mi->fMask & MIIM_ID) mi->wID = (UINT)it->id;
  if (mi->fMask & MIIM_SUBMENU) mi->hSubMenu = it->sub;
  if (mi->fMask & MIIM_DATA) mi->dwItemData = it->data;
  if (mi->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // On entry cch is the buffer size with the terminator, on return the length without it. With
    // no buffer or a zero size only the length comes back, which also keeps the subtraction from
    // wrapping.
    if (mi->dwTypeData && mi->cch) {
      UINT n = std::min<UINT>((UINT)it->text.size(), mi->cch - 1);
      memcpy(mi->dwTypeData, it->text.data(), n);
      mi->dwTypeData[n] = 0;
      mi->cch = n;
    } else {
      mi->cch = (UINT)it->text.size();
    }
  }
  return TRUE;
}

// Changes just the parts that fMask names and leaves the others as they were.
static void applyInfo(HMENU__::Item& it, LPCMENUITEMINFOA mi) {
  if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE))
    it.flags = (it.flags & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) |
               (mi->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | 0x200));
  if (mi->fMask & MIIM_STATE) it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | mi->fState;
  if (mi->fMask & MIIM_ID) it.id = mi->wID;
  if (mi->fMask & MIIM_SUBMENU) {
    it.sub = mi->hSubMenu;
    // Kept in step with sub, because find and the drawing code judge by the flag as well as by the
    // handle.
    if (it.sub) it.flags |= MF_POPUP;
    else it.flags &= ~MF_POPUP;
  }
  if (mi->fMask & MIIM_DATA) it.data = mi->dwItemData;
  // Checked against the type set above, so for a separator, owner-drawn or bitmap item dwTypeData
  // is not read as a text.
  if ((mi->fMask & (MIIM_STRING | MIIM_TYPE)) && mi->dwTypeData &&
      !(it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)))
    it.text = mi->dwTypeData;
}

BOOL SetMenuItemInfo(HMENU m, UINT item, BOOL byPos, LPCMENUITEMINFOA mi) {
  auto it = find(m, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !mi) return FALSE;
  applyInfo(*it, mi);
  return TRUE;
}

BOOL InsertMenuItem(HMENU m, UINT item, BOOL byPos, LPCMENUITEMINFOA mi) {
  if (!valid(m) || !mi) return FALSE;
  // An empty item is inserted first and filled in afterwards by applyInfo, so both ways of
  // inserting share the position rules.
  if (!InsertMenu(m, item, (byPos ? MF_BYPOSITION : MF_BYCOMMAND) | MF_STRING, 0, "")) return FALSE;
  // The size already includes the new item: position 10 in a menu that had three items gives
  // min(10, 3) = 3, the place where it was appended.
  size_t at = byPos ? std::min<size_t>(item, m->items.size() - 1) : m->items.size() - 1;
  if (!byPos) {
    HMENU owner = nullptr;
    int index = -1;
    if (find(m, 0, MF_BYCOMMAND, &owner, &index) && owner == m) at = index;
  }
  applyInfo(m->items[at], mi);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  auto w = get(hwnd);
  // Child windows have no menu bar; what CreateWindowEx takes as a menu is their id.
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  auto w = get(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  {
    // The lock covers just the assignment, since SetWindowPos below sends messages.
    Lock l(lock());
    w->menu = menu;
  }
  // SWP_FRAMECHANGED has the frame computed again, as a bar that appears or goes changes the
  // client area. The former menu is not destroyed.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL) {
  // Built at the first call and shared by all windows, so a change made to it shows in each of
  // them.
  static HMENU sys = [] {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "还原(&R)");
    AppendMenu(m, MF_STRING, SC_MOVE, "移动(&M)");
    AppendMenu(m, MF_STRING, SC_SIZE, "大小(&S)");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
    return m;
  }();
  return get(hwnd) ? sys : nullptr;
}

// ------------------------------------------------------------------ menu tracking
//
// One loop serves pop-up menus (TrackPopupMenu), the menu bar (a press on
// it, Alt or F10, Alt+letter) and the system menu (Alt+Space). It keeps a
// stack of open pop-ups, the deepest last; keys and mouse input of the
// thread are taken by it (menuKey) while it runs, and nothing it does
// nests another loop, so a key that opens a pop-up returns at once.

namespace user {
namespace {
// Menus use the layer's default GUI font.
HFONT menuFont() { return platform::ui::DefaultFont(); }

using Item = HMENU__::Item;

// One open pop-up. hot is the highlighted item, -1 for none, and rects is filled by layoutLevel
// before the window exists.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int hot = -1;
  std::vector<RECT> rects;  // the items, client coordinates
};

// The state of one menu run. It lives on the stack of the function that tracks, and t_track points
// to it meanwhile.
struct Track {
  HWND owner = nullptr;
  HMENU bar = nullptr;  // menu-bar mode: the owner's menu bar
  int barHot = -1;
  bool sys = false;      // the window's system menu: choices are system commands
  // Escape from the first pop-up then ends the menu, where a bar opened by keyboard keeps its
  // highlight.
  bool byMouse = false;  // opened by a press on the bar
  bool notify = true;
  // The one signal to stop. Handlers of messages sent to the owner can set it, so code tests it
  // again after sending.
  bool done = false;
  // The command to carry out once the menu is gone; 0 means cancelled.
  UINT chosen = 0;
  bool adjusting = false;  // the capture moves between our own pop-ups
  // Starts far off any screen, so the first real mouse move is taken as one.
  POINT lastMouse{-32768, -32768};
  std::vector<Level> levels;
};
// Set while this thread tracks a menu. Being per thread, it lets other threads run menus of their
// own.
thread_local Track* t_track = nullptr;

bool grayed(const Item& it) { return (it.flags & (MF_GRAYED | MF_DISABLED)) != 0; }
// what arrow keys stop at
bool reachable(const Item& it) { return !(it.flags & MF_SEPARATOR) && !grayed(it); }
bool executable(const Item& it) { return reachable(it) && !it.sub; }
bool opens(const Item& it) { return reachable(it) && it.sub && valid(it.sub); }
bool inRange(HMENU m, int i) { return valid(m) && i >= 0 && i < (int)m->items.size(); }

// The mnemonic of an item text: the character after a single '&' ("&&" is
// a literal ampersand), lower-cased; 0 when there is none or when it is a
// double-byte character.
int mnemonicOf(const std::string& s) {
  // "Save && E&xit" gives 'x': the doubled ampersand is stepped over as a pair. "Copy\tCtrl+C"
  // gives 0, as the search stops at the tab.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = (unsigned char)s[i];
    if (c == '\t') break;  // the accelerator's text
    if (c >= 0x81 && i + 1 < s.size()) {
      ++i;  // a double-byte character, whatever its second byte
      continue;
    }
    if (c != '&' || i + 1 >= s.size()) continue;
    unsigned char n = (unsigned char)s[i + 1];
    if (n == '&') {
      ++i;
      continue;
    }
    return n < 0x80 ? tolower(n) : 0;
  }
  return 0;
}

// Null while a pop-up's window is still being created, because openPopup stores the handle only
// afterwards; paintMenu then draws nothing.
Level* levelOf(HWND h) {
  Track* t = t_track;
  if (!t) return nullptr;
  for (auto& L : t->levels)
    if (L.wnd == h) return &L;
  return nullptr;
}

// The mark is kept in the menu item because drawMenuBar reads it there. An index of -1 is ignored,
// so callers can pass "none".
void hilite(HMENU m, int i, bool on) {
  if (!inRange(m, i)) return;
  if (on) m->items[i].flags |= MF_HILITE;
  else m->items[i].flags &= ~MF_HILITE;
}

void menuSelect(Track& t, HMENU m, int i, bool mouse) {
  if (!t.notify || !inRange(m, i)) return;
  const Item& it = m->items[i];
  UINT f = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW)) | MF_HILITE;
  if (it.sub) f |= MF_POPUP;
  if (t.sys) f |= MF_SYSMENU;
  if (mouse) f |= MF_MOUSESELECT;
  // The low word is the position for an item with a sub-menu and the command id for others, as
  // WM_MENUSELECT defines it.
  SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(it.sub ? (UINT)i : (UINT)it.id, f), (LPARAM)m);
}

void setBarHot(Track& t, int i, bool mouse) {
  if (i == t.barHot) return;
  hilite(t.bar, t.barHot, false);
  t.barHot = i;
  hilite(t.bar, i, true);
  DrawMenuBar(t.owner);
  // Comes last: the owner's handler may change the menu or end it, so callers check both
  // afterwards.
  menuSelect(t, t.bar, i, mouse);
}

void setHot(Track& t, size_t li, int i, bool mouse) {
  if (li >= t.levels.size() || i == t.levels[li].hot) return;
  Level& L = t.levels[li];
  hilite(L.menu, L.hot, false);
  L.hot = i;
  hilite(L.menu, i, true);
  InvalidateRect(L.wnd, nullptr, TRUE);
  menuSelect(t, L.menu, i, mouse);
}

// The next item from `from` in direction `dir` (wrapping) that arrows reach;
// `from` itself when there is none.
int nextReachable(HMENU m, int from, int dir) {
  if (!valid(m)) return from;
  int n = (int)m->items.size();
  for (int k = 1; k <= n; ++k) {
    // Without a start the search begins just outside the menu. With three items, -1 going up gives
    // 3 - 1 = 2, the last; from 2 going down 3 % 3 = 0; from 0 going up (-1 + 3) % 3 = 2. The last
    // round comes back to the start itself.
    int i = (((from < 0 ? (dir > 0 ? -1 : n) : from) + dir * k) % n + n) % n;
    if (reachable(m->items[i])) return i;
  }
  return from;
}

// The deepest pop-up holds the capture; the others (and `leaving`, a pop-up
// about to close) lose it to it quietly.
void recapture(Track& t, HWND leaving = nullptr) {
  // Moving the capture sends WM_CAPTURECHANGED to the pop-up that loses it, and popupProc would
  // take that for a cancel without this flag.
  t.adjusting = true;
  if (!t.levels.empty()) {
    if (GetCapture() != t.levels.back().wnd) SetCapture(t.levels.back().wnd);
  } else if (leaving && GetCapture() == leaving) {
    ReleaseCapture();
  }
  t.adjusting = false;
}

void layoutLevel(Track& t, Level& L, SIZE& total) {
  // The screen's device context serves for measuring, as the pop-up has no window yet.
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, menuFont());
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  int y = 2, w = 80;
  L.rects.clear();
  for (size_t i = 0; i < L.menu->items.size(); ++i) {
    auto& it = L.menu->items[i];
    int h = (it.flags & MF_SEPARATOR) ? 8 : tm.tmHeight + 6;
    int iw = 0;
    if (it.flags & MF_OWNERDRAW) {
      // The owner gets the ordinary height as a starting value and replaces it along with the
      // width.
      MEASUREITEMSTRUCT mi{ODT_MENU, 0, (UINT)it.id, 0, (UINT)h, it.data};
      SendMessage(t.owner, WM_MEASUREITEM, 0, (LPARAM)&mi);
      h = (int)mi.itemHeight;
      iw = (int)mi.itemWidth + 24;
    } else if (!(it.flags & MF_SEPARATOR)) {
      SIZE sz;
      GetTextExtentPoint32(dc, it.text.c_str(), (int)it.text.size(), &sz);
      // paintMenu writes from x = 22 to w - 10, so 48 extra pixels leave 16 to spare, which
      // separates a label from its accelerator text.
      iw = sz.cx + 48;
    }
    w = std::max(w, iw);
    // The right edge waits until the widest item is known and is set for all rows below.
    L.rects.push_back(RECT{2, y, 0, y + h});
    y += h;
  }
  for (auto& r : L.rects) r.right = w - 2;
  // With text 12 pixels high a row is 18: three commands and a separator make 2 + 54 + 8 + 2 = 66
  // pixels.
  total = {w, y + 2};
  SelectObject(dc, of);
  ReleaseDC(nullptr, dc);
}

void paintMenu(HWND h, HDC dc) {
  Level* L = levelOf(h);
  if (!L || !valid(L->menu)) return;
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  RECT e = c;
  DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
  HGDIOBJ of = SelectObject(dc, menuFont());
  SetBkMode(dc, TRANSPARENT);
  // Bounded by both lists, since the program can add or remove items after the pop-up was
  // measured.
  for (size_t i = 0; i < L->menu->items.size() && i < L->rects.size(); ++i) {
    auto& it = L->menu->items[i];
    RECT r = L->rects[i];
    bool hot = (int)i == L->hot;
    if (it.flags & MF_SEPARATOR) {
      RECT s{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &s, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT di{ODT_MENU, 0, (UINT)it.id, ODA_DRAWENTIRE, 0, (HWND)L->menu, dc, r, it.data};
      if (hot) di.itemState |= ODS_SELECTED;
      if (it.flags & MF_CHECKED) di.itemState |= ODS_CHECKED;
      if (grayed(it)) di.itemState |= ODS_GRAYED | ODS_DISABLED;
      SendMessage(t_track->owner, WM_DRAWITEM, 0, (LPARAM)&di);
      continue;
    }
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(grayed(it) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string label = it.text, accel;
    // A tab splits the text into the label on the left and the accelerator on the right. The
    // label's '&' becomes an underline, while the accelerator is drawn as it stands.
    size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT tr{r.left + 20, r.top, r.right - 8, r.bottom};
    DrawText(dc, label.c_str(), (int)label.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
      DrawText(dc, accel.c_str(), (int)accel.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (it.flags & MF_CHECKED) {
      RECT cr{r.left + 2, r.top, r.left + 18, r.bottom};
      DrawText(dc, "√", -1, &cr, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
    if (it.sub) {
      RECT ar{r.right - 14, r.top, r.right - 2, r.bottom};
      DrawText(dc, ">", 1, &ar, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    }
  }
  SelectObject(dc, of);
}

int itemAt(const Level& L, POINT client) {
  for (size_t i = 0; i < L.rects.size(); ++i)
    if (PtInRect(&L.rects[i], client)) return (int)i;
  return -1;
}

LRESULT CALLBACK popupProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  Track* t = t_track;
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) paintMenu(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // paintMenu fills the whole client area itself, so erasing first would only flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      // The owner stays the active window while its menu is clicked.
      return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
      // someone else took the mouse: the menu ends
      if (t && !t->adjusting && (HWND)lp != h) t->done = true;
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

void registerPopupClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32768";
    RegisterClassEx(&wc);
  });
}

// Shows `sub`, item `index` of the menu above it, where `place` puts a
// pop-up of its size (screen coordinates of its top-left corner).
bool openPopup(Track& t, HMENU sub, int index, const std::function<POINT(SIZE)>& place, bool selectFirst) {
  // Sent before the measuring, because owners use this message to add, check or gray items.
  if (t.notify) SendMessage(t.owner, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(index, t.sys ? TRUE : FALSE));
  // The handler may have ended the menu, destroyed the sub-menu or destroyed the owner.
  if (t.done || !valid(sub) || !IsWindow(t.owner)) return false;
  registerPopupClass();
  Level L;
  L.menu = sub;
  SIZE sz;
  layoutLevel(t, L, sz);
  POINT p = place(sz);
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  // On an 800-pixel screen a pop-up 200 wide asked for at x = 700 moves to 600. Taking the maximum
  // with 0 last keeps the top-left corner visible when a pop-up is larger than the screen.
  p.x = std::max(0, std::min<int>(p.x, sx - sz.cx));
  p.y = std::max(0, std::min<int>(p.y, sy - sz.cy));
  // Growing the vector invalidates references to its levels, so a caller must not use a Level&
  // after this call.
  t.levels.push_back(L);
  HWND w = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "", WS_POPUP, p.x, p.y, sz.cx,
                          sz.cy, t.owner, nullptr, nullptr, nullptr);
  t.levels.back().wnd = w;
  ShowWindow(w, SW_SHOWNA);
  recapture(t);
  if (selectFirst) setHot(t, t.levels.size() - 1, nextReachable(sub, -1, 1), false);
  return true;
}

void closeLevel(Track& t) {
  if (t.levels.empty()) return;
  Level L = t.levels.back();
  // Taken off the stack first, so that recapture gives the mouse to the pop-up beneath before this
  // window is destroyed.
  t.levels.pop_back();
  hilite(L.menu, L.hot, false);
  recapture(t, L.wnd);
  // The owner's destruction takes its pop-ups along, so the window may already be gone.
  if (IsWindow(L.wnd)) DestroyWindow(L.wnd);
  if (t.notify) SendMessage(t.owner, WM_UNINITMENUPOPUP, (WPARAM)L.menu, MAKELPARAM(0, t.sys ? MF_SYSMENU : 0));
}

// After a pop-up closed by keyboard: the item now current is announced
// again, so that prompts follow it.
void reannounce(Track& t) {
  if (t.done) return;
  if (!t.levels.empty()) menuSelect(t, t.levels.back().menu, t.levels.back().hot, false);
  else if (t.bar) menuSelect(t, t.bar, t.barHot, false);
}

void closeAll(Track& t) {
  while (!t.levels.empty()) closeLevel(t);
}

// Highlights item i of the bar, closing what is open, and drops its pop-up
// down when it has one.
void openBarItem(Track& t, int i, bool selectFirst, bool mouse) {
  closeAll(t);
  setBarHot(t, i, mouse);
  // Closing and highlighting sent messages to the owner, so the end flag and the item are checked
  // again.
  if (t.done || !inRange(t.bar, i) || !opens(t.bar->items[i])) return;
  HWND owner = t.owner;
  HMENU bar = t.bar;
  openPopup(
      t, bar->items[i].sub, i,
      [owner, bar, i](SIZE) {
        RECT r{};
        GetMenuItemRect(owner, bar, i, &r);
        return POINT{r.left, r.bottom};
      },
      selectFirst);
}

// Opens the sub-menu of the hot item of level li, to the right of it (or
// to the left of the level when there is no room).
void openSub(Track& t, size_t li, bool selectFirst) {
  if (li >= t.levels.size()) return;
  Level& L = t.levels[li];
  // Besides a usable item there must be a rectangle for it, which is missing for items added after
  // the layout.
  if (!inRange(L.menu, L.hot) || !opens(L.menu->items[L.hot]) || L.hot >= (int)L.rects.size()) return;
  // Both rectangles are copied into the placing function, because the level they come from may
  // move in memory when the new one is pushed.
  RECT r = L.rects[L.hot], wr;
  MapWindowPoints(L.wnd, nullptr, (LPPOINT)&r, 2);
  GetWindowRect(L.wnd, &wr);
  openPopup(
      t, L.menu->items[L.hot].sub, L.hot,
      [r, wr](SIZE sz) {
        POINT p{wr.right - 2, r.top - 2};
        // No room on the right: the sub-menu's right edge goes to the parent's left edge instead,
        // with the same two pixels of overlap.
        if (p.x + sz.cx > GetSystemMetrics(SM_CXSCREEN)) p.x = wr.left - sz.cx + 2;
        return p;
      },
      selectFirst);
}

// Only records the choice. The command is delivered by the tracking function after the menu has
// been taken down.
void choose(Track& t, UINT id) {
  t.chosen = id;
  t.done = true;
}

// A mnemonic or an MNC_EXECUTE answer: item i of the current menu (the
// deepest pop-up, or the bar) opens its pop-up or runs its command.
void activate(Track& t, int i) {
  if (t.levels.empty()) {
    if (!inRange(t.bar, i) || !reachable(t.bar->items[i])) return;
    if (t.bar->items[i].sub) {
      openBarItem(t, i, true, false);
    } else {
      // Read before the highlight changes, as the owner's WM_MENUSELECT handler could alter the
      // items.
      UINT id = (UINT)t.bar->items[i].id;
      setBarHot(t, i, false);
      choose(t, id);
    }
    return;
  }
  size_t li = t.levels.size() - 1;
  HMENU m = t.levels[li].menu;
  if (!inRange(m, i) || (m->items[i].flags & MF_SEPARATOR)) return;
  setHot(t, li, i, false);
  // The same message may have ended the menu, shortened it or changed the stack of pop-ups.
  if (t.done || !inRange(m, i) || li + 1 != t.levels.size()) return;
  if (opens(m->items[i])) openSub(t, li, true);
  else if (executable(m->items[i])) choose(t, (UINT)m->items[i].id);
}

// MNC_SELECT, or one of several items sharing a mnemonic: highlighted only.
void select(Track& t, int i) {
  if (t.levels.empty()) {
    if (inRange(t.bar, i) && !(t.bar->items[i].flags & MF_SEPARATOR)) setBarHot(t, i, false);
    return;
  }
  size_t li = t.levels.size() - 1;
  if (inRange(t.levels[li].menu, i) && !(t.levels[li].menu->items[i].flags & MF_SEPARATOR)) setHot(t, li, i, false);
}

void onChar(Track& t, UINT ch) {
  bool inBar = t.levels.empty();
  HMENU m = inBar ? t.bar : t.levels.back().menu;
  if (!valid(m)) return;
  int hot = inBar ? t.barHot : t.levels.back().hot;
  // Characters are matched by their low byte, and just the printable ASCII ones above the space
  // can be mnemonics.
  unsigned c = (unsigned)ch & 0xFF;
  std::vector<int> hits;
  if (c > ' ' && c < 0x80)
    for (size_t i = 0; i < m->items.size(); ++i)
      if (!(m->items[i].flags & MF_SEPARATOR) && mnemonicOf(m->items[i].text) == tolower((int)c))
        hits.push_back((int)i);
  if (hits.size() == 1) return activate(t, hits[0]);
  if (hits.size() > 1) {
    // several items share it: each press moves on to the next one
    auto next = std::find_if(hits.begin(), hits.end(), [hot](int i) { return i > hot; });
    return select(t, next == hits.end() ? hits[0] : *next);
  }
  // nothing matches: the owner may know (owner-drawn items have no text)
  LRESULT r = 0;
  if (t.notify) {
    UINT flags = (inBar ? 0 : MF_POPUP) | (t.sys ? MF_SYSMENU : 0);
    // The answer carries an MNC_ action in the high word and an item position in the low word.
    r = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(ch, flags), (LPARAM)m);
  }
  // The position refers to the menu that was asked about, so it is dropped if another one is
  // current by now.
  if (t.done || m != (t.levels.empty() ? t.bar : t.levels.back().menu)) return;
  switch (HIWORD(r)) {
    case MNC_EXECUTE:
      activate(t, LOWORD(r));
      break;
    case MNC_SELECT:
      select(t, LOWORD(r));
      break;
    case MNC_CLOSE:
      t.done = true;
      break;
    // An owner that does not handle the message answers 0, which ends here as a beep.
    default:
      MessageBeep(0);
      break;
  }
}

// A key press while the menu runs; false for keys that are not the menu's
// own (they become characters: mnemonics).
bool onKey(Track& t, UINT vk) {
  switch (vk) {
    case VK_MENU:
    case VK_F10:
      // leaves the menu; its release must not bring the bar back
      t.done = true;
      forgetKeyTap();
      return true;
    case VK_ESCAPE:
      if (t.levels.empty()) {
        t.done = true;
      } else {
        closeLevel(t);
        // back to the bar's highlight, unless the mouse opened the menu
        if (t.levels.empty() && (!t.bar || t.byMouse)) t.done = true;
        reannounce(t);
      }
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_HOME:
    case VK_END:
      break;
    default:
      return false;
  }
  int dir = (vk == VK_LEFT || vk == VK_UP) ? -1 : 1;
  if (t.levels.empty()) {
    // the bar, with nothing open
    if (!t.bar) return true;
    if (vk == VK_LEFT || vk == VK_RIGHT) {
      setBarHot(t, nextReachable(t.bar, t.barHot, dir), false);
    } else if (inRange(t.bar, t.barHot)) {
      const Item& it = t.bar->items[t.barHot];
      // Return, Down, Left-over keys of this group except Home and End drop the pop-up; Up opens
      // it as well.
      if (opens(it) && vk != VK_HOME && vk != VK_END) {
        openBarItem(t, t.barHot, vk != VK_UP, false);
        // Up starts at the bottom: a search upwards from -1 gives the last reachable item.
        if (vk == VK_UP && !t.levels.empty()) setHot(t, 0, nextReachable(t.levels[0].menu, -1, -1), false);
      } else if (vk == VK_RETURN && executable(it)) {
        choose(t, (UINT)it.id);
      }
    }
    return true;
  }
  size_t li = t.levels.size() - 1;
  HMENU m = t.levels[li].menu;
  int hot = t.levels[li].hot;
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
      setHot(t, li, nextReachable(m, hot, dir), false);
      break;
    case VK_HOME:
      setHot(t, li, nextReachable(m, -1, 1), false);
      break;
    case VK_END:
      setHot(t, li, nextReachable(m, -1, -1), false);
      break;
    case VK_RIGHT:
      // On an item with a sub-menu Right opens it. Elsewhere it moves to the bar's next item and
      // opens that, if there is a bar.
      if (inRange(m, hot) && opens(m->items[hot])) openSub(t, li, true);
      else if (t.bar) openBarItem(t, nextReachable(t.bar, t.barHot, 1), true, false);
      break;
    case VK_LEFT:
      // In a nested pop-up Left steps back one level; in the first one it moves along the bar.
      if (li > 0) {
        closeLevel(t);
        reannounce(t);
      } else if (t.bar) openBarItem(t, nextReachable(t.bar, t.barHot, -1), true, false);
      break;
    case VK_RETURN:
      // Return opens a sub-menu or runs a command. With nothing highlighted, or a grayed item, it
      // closes the menu without a choice.
      if (inRange(m, hot) && opens(m->items[hot])) openSub(t, li, true);
      else if (inRange(m, hot) && executable(m->items[hot])) choose(t, (UINT)m->items[hot].id);
      else t.done = true;
      break;
  }
  return true;
}

int barItemAt(Track& t, POINT screen) {
  if (!valid(t.bar)) return -1;
  for (int i = 0; i < (int)t.bar->items.size(); ++i) {
    RECT r;
    if (!(t.bar->items[i].flags & MF_SEPARATOR) && GetMenuItemRect(t.owner, t.bar, i, &r) && PtInRect(&r, screen))
      return i;
  }
  return -1;
}

void onMouse(Track& t, UINT msg, POINT pt) {
  // the deepest pop-up under the point, and its item there
  int li = -1, idx = -1;
  // Deepest first, because a sub-menu lies over the edge of the one that opened it.
  for (int k = (int)t.levels.size() - 1; k >= 0 && li < 0; --k) {
    RECT wr;
    GetWindowRect(t.levels[k].wnd, &wr);
    if (!PtInRect(&wr, pt)) continue;
    li = k;
    POINT c = pt;
    ScreenToClient(t.levels[k].wnd, &c);
    idx = itemAt(t.levels[k], c);
    if (idx >= 0 && (!inRange(t.levels[k].menu, idx) || (t.levels[k].menu->items[idx].flags & MF_SEPARATOR))) idx = -1;
  }
  int barIdx = li < 0 ? barItemAt(t, pt) : -1;
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
              msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP;
  if (msg == WM_MOUSEMOVE) {
    // Windows can repeat a move without motion, for instance when a pop-up appears under the
    // cursor; taking it would override a highlight set by keyboard.
    if (pt.x == t.lastMouse.x && pt.y == t.lastMouse.y) return;
    t.lastMouse = pt;
    if (li >= 0) {
      // Over a border or a separator the highlight and any open sub-menu stay as they are.
      if (idx < 0) return;
      // an item of a pop-up further up closes the ones below it
      while ((int)t.levels.size() > li + 1 && t.levels[li].hot != idx) closeLevel(t);
      setHot(t, (size_t)li, idx, true);
      // Opens the sub-menu only if this level is now the deepest, so moving back onto the item
      // whose sub-menu is already open does not reopen it.
      if (!t.done && (int)t.levels.size() == li + 1 && inRange(t.levels[li].menu, idx) &&
          opens(t.levels[li].menu->items[idx]))
        openSub(t, (size_t)li, false);
    } else if (barIdx >= 0 && barIdx != t.barHot && reachable(t.bar->items[barIdx])) {
      // along the bar: its pop-ups follow the mouse when one is open
      if (t.levels.empty()) setBarHot(t, barIdx, true);
      else openBarItem(t, barIdx, false, true);
    }
    return;
  }
  if (down) {
    // A press inside a pop-up does nothing yet; the item is chosen on release.
    if (li >= 0) return;
    if (barIdx >= 0) {
      if (barIdx == t.barHot && !t.levels.empty()) {
        t.done = true;  // a second press on the open item closes it
        return;
      }
      const Item& it = t.bar->items[barIdx];
      if (grayed(it)) return;
      if (it.sub) {
        openBarItem(t, barIdx, false, true);
      } else {
        // Copied first, since setBarHot sends a message that may change the bar's items.
        UINT id = (UINT)it.id;
        setBarHot(t, barIdx, true);
        choose(t, id);
      }
      return;
    }
    t.done = true;  // a press elsewhere cancels
    return;
  }
  // A release outside the pop-ups is ignored, so letting go of the button on the bar item just
  // opened leaves the menu up.
  if (up && li >= 0 && idx >= 0) {
    const Item& it = t.levels[li].menu->items[idx];
    if (executable(it)) choose(t, (UINT)it.id);
  }
}

bool isMouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

void beginTrack(Track& t, HMENU init, BOOL popupMode) {
  if (t.notify) {
    SendMessage(t.owner, WM_ENTERMENULOOP, popupMode, 0);
    // WM_INITMENU gives the owner the chance to update the menu before any of it is shown.
    SendMessage(t.owner, WM_INITMENU, (WPARAM)init, 0);
  }
  t_track = &t;
}

void runTrack(Track& t) {
  auto q = myQueue();
  // Counts this loop in the thread's queue state; it must be matched by the decrement at the end,
  // and the loop therefore leaves by break.
  q->modal++;
  MSG m;
  while (!t.done && IsWindow(t.owner)) {
    // Peeking rather than waiting shows when the queue is empty, which is the moment to send
    // WM_ENTERIDLE.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      HWND deepest = t.levels.empty() ? nullptr : t.levels.back().wnd;
      if (t.notify) SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)deepest);
      modalIdle(deepest ? deepest : t.owner);
      if (t.done) break;
      // The idle handlers may have posted something, so the queue is looked at again before
      // sleeping.
      if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) waitInOwnLoop();
      continue;
    }
    if (m.message == WM_QUIT) {
      // This loop consumed the quit message, so it is posted again for the program's main loop.
      PostQuitMessage((int)m.wParam);
      break;
    }
    // Message filter hooks see the message first and may take it; then the menu does, and the
    // rest, such as painting, is dispatched normally.
    if (CallMsgFilter(&m, MSGF_MENU)) continue;
    if (menuKey(&m)) continue;
    DispatchMessage(&m);
  }
  q->modal--;
}

// Takes the menu off the screen: pop-ups closed, the bar's highlight gone.
void dismiss(Track& t) {
  // Can run twice, from menuKey when a choice is made and from endTrack; the second time there is
  // nothing left to close.
  closeAll(t);
  if (t.bar && t.barHot >= 0) {
    hilite(t.bar, t.barHot, false);
    t.barHot = -1;
    if (IsWindow(t.owner)) DrawMenuBar(t.owner);
  }
}

void endTrack(Track& t, BOOL popupMode) {
  dismiss(t);
  // Cleared before the closing messages, so that their handlers can start a new menu. The pop-ups
  // were closed earlier, while popupProc could still find the Track.
  t_track = nullptr;
  if (t.notify && IsWindow(t.owner)) {
    // Flags of 0xFFFF with no menu tell the owner that the menu has closed, so that it can clear
    // its prompt.
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(t.owner, WM_EXITMENULOOP, popupMode, 0);
  }
}
}  // namespace

// While a menu is tracked, keys and the mouse go to it whatever has the
// focus or lies under the cursor.
bool menuKey(MSG* m) {
  Track* t = t_track;
  if (!t || t->done) return false;
  UINT msg = m->message;
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
    UINT vk = (UINT)m->wParam;
    // Bit 30 of lParam says the key was already down before this message.
    bool repeat = (m->lParam & (1 << 30)) != 0;
    // Alt held on after Alt+letter repeats: only a new press leaves
    if ((vk == VK_MENU || vk == VK_F10) && repeat) return true;
    // A key the menu has no use for is translated, and the resulting WM_CHAR comes back here as a
    // mnemonic.
    if (!onKey(*t, vk)) TranslateMessage(m);
  } else if (msg == WM_CHAR || msg == WM_SYSCHAR) {
    onChar(*t, (UINT)m->wParam);
  } else if (isMouse(msg)) {
    // Non-client messages lie in the same order as the client ones, so shifting is enough:
    // WM_NCLBUTTONDOWN 0xA1 - 0xA0 + 0x200 = 0x201, WM_LBUTTONDOWN.
    UINT base = msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK ? msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE : msg;
    // The point is the message's screen position, as the window it was meant for does not matter.
    // Wheel messages are swallowed without effect.
    if (msg != WM_MOUSEWHEEL) onMouse(*t, base, m->pt);
  } else if (msg != WM_KEYUP && msg != WM_SYSKEYUP) {
    return false;
  }
  // a choice or a cancel leaves the screen at once, whatever the loop does next
  if (t->done) dismiss(*t);
  return true;
}
}  // namespace user

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  if (!valid(menu)) {
    setError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t_track) return FALSE;  // one menu at a time per thread
  Track t;
  t.owner = owner;
  t.notify = !(flags & TPM_NONOTIFY);
  HWND oldFocus = GetFocus();
  beginTrack(t, menu, TRUE);
  openPopup(
      t, menu, 0,
      [flags, x, y](SIZE sz) {
        POINT p{x, y};
        // With x = 300 and a pop-up 120 wide, right alignment gives 180 and centering 240; y works
        // likewise. openPopup then fits the result to the screen.
        if (flags & TPM_RIGHTALIGN) p.x -= sz.cx;
        else if (flags & TPM_CENTERALIGN) p.x -= sz.cx / 2;
        if (flags & TPM_BOTTOMALIGN) p.y -= sz.cy;
        else if (flags & TPM_VCENTERALIGN) p.y -= sz.cy / 2;
        return p;
      },
      false);
  // No level means openPopup gave up, for example because the owner destroyed the menu in
  // WM_INITMENUPOPUP.
  if (!t.levels.empty()) runTrack(t);
  endTrack(t, TRUE);
  // Focus goes back only if something moved it and the window that had it still exists.
  if (oldFocus && IsWindow(oldFocus) && GetFocus() != oldFocus) SetFocus(oldFocus);
  // In this mode the result is the chosen id, or 0 for a cancel, and no command message is posted.
  if (flags & TPM_RETURNCMD) return (BOOL)t.chosen;
  if (t.chosen) PostMessage(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!t_track) return FALSE;
  // Just raises the flag; the loop notices it at its next test and the tracking function does the
  // cleaning up.
  t_track->done = true;
  return TRUE;
}

// ------------------------------------------------------------------ menu bars

namespace user {
namespace {
// The items' rectangles in the bar (window coordinates): left to right,
// the ones from the first MF_HELP item on at the right end.
std::vector<RECT> barLayout(HMENU m, const RECT& bar) {
  std::vector<RECT> rects;
  if (!valid(m)) return rects;
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, menuFont());
  int h = bar.bottom - bar.top;
  std::vector<int> widths;
  // Equal to the item count while no MF_HELP item was found; then the second loop below places
  // nothing.
  size_t firstRight = m->items.size();
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if ((it.flags & MF_HELP) && firstRight == m->items.size()) firstRight = i;
    int w = 0;
    if (it.flags & MF_BITMAP) {
      // Bitmap items are square, as wide as the bar is high.
      w = h;
    } else if (!(it.flags & MF_SEPARATOR)) {
      RECT tr{0, 0, 0, 0};
      DrawText(dc, it.text.c_str(), (int)it.text.size(), &tr, DT_SINGLELINE | DT_CALCRECT);
      w = tr.right - tr.left + 14;
    }
    widths.push_back(w);
  }
  rects.resize(m->items.size());
  int x = bar.left + 2;
  for (size_t i = 0; i < firstRight; ++i) {
    rects[i] = RECT{x, bar.top, x + widths[i], bar.bottom};
    x += widths[i];
  }
  int r = bar.right - 2;
  // Runs backwards from the right edge so that the items keep their order. In a bar 400 wide and
  // 20 high, three buttons lie at 338, 358 and 378.
  for (size_t i = m->items.size(); i-- > firstRight;) {
    rects[i] = RECT{r - widths[i], bar.top, r, bar.bottom};
    r -= widths[i];
  }
  SelectObject(dc, of);
  ReleaseDC(nullptr, dc);
  return rects;
}
}  // namespace

void drawMenuBar(HWND h, HDC dc, const RECT& bar) {
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  HMENU m = GetMenu(h);
  if (!valid(m)) return;
  std::vector<RECT> rects = barLayout(m, bar);
  HGDIOBJ of = SelectObject(dc, menuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    RECT r = rects[i];
    // Set by setBarHot while a menu runs; the bar has no other knowledge of the tracking.
    bool hot = (it.flags & MF_HILITE) != 0;
    if (it.flags & MF_BITMAP) {
      // the bitmaps a maximized MDI child brings: its system menu and buttons
      RECT b = r;
      InflateRect(&b, -2, -2);
      // Small numbers stand for drawn symbols, matching the constants that the MDI client passes
      // when it merges a maximized child. Other values are taken as bitmap handles.
      switch ((UINT_PTR)it.bmp) {
        case 1: {  // the child's system menu: a small window
          FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
          RECT cap{b.left + 1, b.top + 1, b.right - 1, b.top + 4};
          FillRect(dc, &cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
          break;
        }
        case 2:
          DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONRESTORE);
          break;
        case 3:
          DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONMIN);
          break;
        case 5:
          DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
          break;
        default: {
          HDC mem = CreateCompatibleDC(dc);
          // The old bitmap must be selected back before the memory context is deleted, or the
          // item's bitmap stays tied to it.
          HGDIOBJ ob = SelectObject(mem, it.bmp);
          BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, mem, 0, 0, SRCCOPY);
          SelectObject(mem, ob);
          DeleteDC(mem);
        }
      }
      if (hot) FrameRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      continue;
    }
    if (it.flags & MF_SEPARATOR) continue;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(grayed(it) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    DrawText(dc, it.text.c_str(), (int)it.text.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, of);
}

int menuBarItemAt(HWND h, POINT p, const RECT& bar, RECT* itemRect) {
  HMENU m = GetMenu(h);
  // The point and the bar's rectangle must be in the same coordinates, those of the window.
  // Separators are not hit.
  if (!valid(m) || !PtInRect(&bar, p)) return -1;
  std::vector<RECT> rects = barLayout(m, bar);
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p) && !(m->items[i].flags & MF_SEPARATOR)) {
      if (itemRect) *itemRect = rects[i];
      return (int)i;
    }
  return -1;
}

bool menuBarItemRect(HWND h, int index, const RECT& bar, RECT* itemRect) {
  HMENU m = GetMenu(h);
  if (!valid(m) || index < 0 || index >= (int)m->items.size()) return false;
  *itemRect = barLayout(m, bar)[index];
  return true;
}

// Answers for pop-ups that are open on this thread, in screen coordinates; false means the menu is
// not on screen or has no such item.
bool trackedMenuItemRect(HMENU menu, UINT index, RECT* itemScreen) {
  Track* t = t_track;
  if (!t) return false;
  for (auto& L : t->levels)
    if (L.menu == menu && L.wnd && index < L.rects.size()) {
      *itemScreen = L.rects[index];
      MapWindowPoints(L.wnd, nullptr, (LPPOINT)itemScreen, 2);
      return true;
    }
  return false;
}

// A press on the bar: a pop-up drops down below its item and the menu
// runs, a command item (the buttons of a maximized MDI child) is sent at
// once.
void trackMenuBar(HWND h, int index, const RECT&) {
  HMENU m = GetMenu(h);
  // Also refuses while another menu is tracked, as the thread has a single t_track.
  if (!valid(m) || index < 0 || index >= (int)m->items.size() || t_track) return;
  if (grayed(m->items[index])) return;
  if (!m->items[index].sub) {
    // Posted and not sent, so the command runs after the handling of the mouse press is over.
    PostMessage(h, WM_COMMAND, MAKEWPARAM((UINT)m->items[index].id, 0), 0);
    return;
  }
  Track t;
  t.owner = h;
  t.bar = m;
  t.byMouse = true;
  beginTrack(t, m, FALSE);
  openBarItem(t, index, false, true);
  // The owner may have ended the menu while the pop-up was being opened.
  if (!t.done) runTrack(t);
  endTrack(t, FALSE);
  if (t.chosen) PostMessage(h, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
}

void cancelMenu(HWND h) {
  // Only the window that owns the running menu can cancel it.
  if (t_track && h && t_track->owner == h) t_track->done = true;
}

// WM_SYSCOMMAND SC_KEYMENU: the menu bar by keyboard. ch 0 (Alt or F10)
// highlights its first item; a character opens the item whose mnemonic it
// is; a space opens the window's system menu.
void keyMenu(HWND h, UINT ch) {
  if (t_track || !IsWindow(h)) return;
  Track t;
  t.owner = h;
  HWND oldFocus = GetFocus();
  if (ch == ' ') {
    if (!(GetWindowLong(h, GWL_STYLE) & WS_SYSMENU)) {
      MessageBeep(0);
      return;
    }
    HMENU sys = GetSystemMenu(h, FALSE);
    t.sys = true;
    beginTrack(t, sys, FALSE);
    RECT wr;
    GetWindowRect(h, &wr);
    // Places the system menu inside the frame at the left, directly under the caption.
    POINT at{wr.left + GetSystemMetrics(SM_CXFRAME),
             wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION)};
    openPopup(
        t, sys, 0, [at](SIZE) { return at; }, true);
  } else {
    HMENU bar = GetMenu(h);
    if (!valid(bar) || bar->items.empty()) {
      if (ch) MessageBeep(0);
      return;
    }
    t.bar = bar;
    beginTrack(t, bar, FALSE);
    // No pop-up is open yet, so the character is matched against the bar's items.
    if (ch) onChar(t, ch);
    else setBarHot(t, nextReachable(bar, -1, 1), false);
  }
  // If the character matched nothing and the owner offered nothing, neither a highlight nor a
  // pop-up exists and the loop is skipped.
  if (!t.done && (t.barHot >= 0 || !t.levels.empty())) runTrack(t);
  endTrack(t, FALSE);
  if (oldFocus && IsWindow(oldFocus) && GetFocus() != oldFocus) SetFocus(oldFocus);
  // A system menu's choice goes out as WM_SYSCOMMAND with the bare SC_ value, one from the bar as
  // an ordinary menu command.
  if (t.chosen) PostMessage(h, t.sys ? WM_SYSCOMMAND : WM_COMMAND, t.sys ? t.chosen : MAKEWPARAM(t.chosen, 0), 0);
}
}  // namespace user
