// Menus as data: items, states, sub-menus, loading from templates. (The
// pop-up tracking loop belongs to the frame classes built on this.)
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <set>

struct HMENU__ {
  struct Item {
    UINT flags = 0;  // MF_* type and state bits
    UINT_PTR id = 0;
    std::string text;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    HBITMAP bmp = nullptr;
  };
  std::vector<Item> items;
  bool popup = false;
  UINT defItem = (UINT)-1;
};

namespace user {
namespace {
std::mutex g_menuMutex;
std::set<HMENU> g_menus;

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
  if (flags & MF_BYPOSITION) {
    if (pos >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = (int)pos;
    return &m->items[pos];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == pos) {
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
  it.flags = flags & ~(MF_BYPOSITION | MF_BYCOMMAND);
  if (flags & MF_POPUP) {
    it.sub = (HMENU)id;
    it.id = id;
  } else {
    it.id = id;
    it.sub = nullptr;
  }
  if (flags & (MF_OWNERDRAW)) it.data = (ULONG_PTR)item;
  else if (flags & MF_BITMAP) it.bmp = (HBITMAP)item;
  else if (!(flags & MF_SEPARATOR)) it.text = item ? item : "";
}

struct MenuReader {
  const BYTE* p;
  const BYTE* end;
  WORD word() {
    WORD v = 0;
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
    return platform::Utf16ToGbk(u);
  }
};

void readItems(MenuReader& r, HMENU m) {
  while (r.p < r.end) {
    WORD flags = r.word();
    if (flags & MF_POPUP) {
      std::string text = r.str();
      HMENU sub = newMenu(true);
      readItems(r, sub);
      AppendMenu(m, (flags & ~MF_END) | MF_POPUP, (UINT_PTR)sub, text.c_str());
    } else {
      WORD id = r.word();
      std::string text = r.str();
      if ((flags & MF_SEPARATOR) || (id == 0 && text.empty() && !(flags & ~MF_END))) AppendMenu(m, MF_SEPARATOR, 0, nullptr);
      else AppendMenu(m, flags & ~MF_END, id, text.c_str());
    }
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
  std::vector<HMENU> subs;
  for (auto& it : m->items)
    if (it.sub) subs.push_back(it.sub);
  {
    std::lock_guard<std::mutex> g(g_menuMutex);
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
    if (pos < at) at = pos;
  } else {
    HMENU owner = nullptr;
    int index = -1;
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
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU m, UINT pos, UINT flags) {
  HMENU owner = nullptr;
  int index = -1;
  auto it = find(m, pos, flags, &owner, &index);
  if (!it) return FALSE;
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
  if (it->sub) s = (s & 0xFF) | ((UINT)GetMenuItemCount(it->sub) << 8) | MF_POPUP;
  return s;
}

int GetMenuString(HMENU m, UINT id, LPSTR buf, int cch, UINT flags) {
  auto it = find(m, id, flags);
  if (!it) return 0;
  if (!buf || cch <= 0) return (int)it->text.size();
  int n = std::min<int>((int)it->text.size(), cch - 1);
  memcpy(buf, it->text.data(), n);
  buf[n] = 0;
  return n;
}

DWORD CheckMenuItem(HMENU m, UINT id, UINT check) {
  auto it = find(m, id, check);
  if (!it) return (DWORD)-1;
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU m, UINT id, UINT enable) {
  auto it = find(m, id, enable);
  if (!it) return -1;
  BOOL old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU m, UINT first, UINT last, UINT check, UINT flags) {
  bool any = false;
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
    bool d = byPos ? i == item : m->items[i].id == item;
    if (d) m->items[i].flags |= MF_DEFAULT;
    else m->items[i].flags &= ~MF_DEFAULT;
  }
  return TRUE;
}

BOOL GetMenuItemInfo(HMENU m, UINT item, BOOL byPos, LPMENUITEMINFOA mi) {
  auto it = find(m, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it || !mi) return FALSE;
  if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE)) mi->fType = it->flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | 0x200);
  if (mi->fMask & MIIM_STATE) mi->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
  if (mi->fMask & MIIM_ID) mi->wID = (UINT)it->id;
  if (mi->fMask & MIIM_SUBMENU) mi->hSubMenu = it->sub;
  if (mi->fMask & MIIM_DATA) mi->dwItemData = it->data;
  if (mi->fMask & (MIIM_STRING | MIIM_TYPE)) {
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

static void applyInfo(HMENU__::Item& it, LPCMENUITEMINFOA mi) {
  if (mi->fMask & (MIIM_TYPE | MIIM_FTYPE))
    it.flags = (it.flags & ~(MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) | (mi->fType & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK | 0x200));
  if (mi->fMask & MIIM_STATE) it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | mi->fState;
  if (mi->fMask & MIIM_ID) it.id = mi->wID;
  if (mi->fMask & MIIM_SUBMENU) {
    it.sub = mi->hSubMenu;
    if (it.sub) it.flags |= MF_POPUP;
    else it.flags &= ~MF_POPUP;
  }
  if (mi->fMask & MIIM_DATA) it.data = mi->dwItemData;
  if ((mi->fMask & (MIIM_STRING | MIIM_TYPE)) && mi->dwTypeData && !(it.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)))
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
  if (!InsertMenu(m, item, (byPos ? MF_BYPOSITION : MF_BYCOMMAND) | MF_STRING, 0, "")) return FALSE;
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
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  auto w = get(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  {
    Lock l(lock());
    w->menu = menu;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL) {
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

// ------------------------------------------------------------------ pop-up menus

namespace user {
namespace {
struct Track {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  HWND popup = nullptr;
  int hot = -1;
  bool done = false;
  UINT chosen = 0;
  std::vector<RECT> rects;
  HFONT font = nullptr;
};
thread_local Track* t_track = nullptr;

bool selectable(const HMENU__::Item& it) {
  return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) && !it.sub;
}

void layoutMenu(Track& t, SIZE& total) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, t.font);
  TEXTMETRICA tm;
  GetTextMetrics(dc, &tm);
  int y = 2, w = 80;
  t.rects.clear();
  for (size_t i = 0; i < t.menu->items.size(); ++i) {
    auto& it = t.menu->items[i];
    int h = (it.flags & MF_SEPARATOR) ? 8 : tm.tmHeight + 6;
    int iw = 0;
    if (it.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mi{ODT_MENU, 0, (UINT)it.id, 0, (UINT)h, it.data};
      SendMessage(t.owner, WM_MEASUREITEM, 0, (LPARAM)&mi);
      h = (int)mi.itemHeight;
      iw = (int)mi.itemWidth + 24;
    } else if (!(it.flags & MF_SEPARATOR)) {
      SIZE sz;
      GetTextExtentPoint32(dc, it.text.c_str(), (int)it.text.size(), &sz);
      iw = sz.cx + 48;
    }
    w = std::max(w, iw);
    t.rects.push_back(RECT{2, y, 0, y + h});
    y += h;
  }
  for (auto& r : t.rects) r.right = w - 2;
  total = {w, y + 2};
  SelectObject(dc, of);
  ReleaseDC(nullptr, dc);
}

void paintMenu(HWND h, HDC dc) {
  Track* t = t_track;
  if (!t) return;
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_MENU));
  RECT e = c;
  DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
  HGDIOBJ of = SelectObject(dc, t->font);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < t->menu->items.size() && i < t->rects.size(); ++i) {
    auto& it = t->menu->items[i];
    RECT r = t->rects[i];
    bool hot = (int)i == t->hot;
    if (it.flags & MF_SEPARATOR) {
      RECT s{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &s, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT di{ODT_MENU, 0, (UINT)it.id, ODA_DRAWENTIRE, 0, (HWND)t->menu, dc, r, it.data};
      if (hot) di.itemState |= ODS_SELECTED;
      if (it.flags & MF_CHECKED) di.itemState |= ODS_CHECKED;
      if (it.flags & (MF_GRAYED | MF_DISABLED)) di.itemState |= ODS_GRAYED | ODS_DISABLED;
      SendMessage(t->owner, WM_DRAWITEM, 0, (LPARAM)&di);
      continue;
    }
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor((it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string label = it.text, accel;
    size_t tab = label.find('\t');
    if (tab != std::string::npos) {
      accel = label.substr(tab + 1);
      label.resize(tab);
    }
    RECT tr{r.left + 20, r.top, r.right - 8, r.bottom};
    DrawText(dc, label.c_str(), (int)label.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty()) DrawText(dc, accel.c_str(), (int)accel.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    if (it.flags & MF_CHECKED) {
      RECT cr{r.left + 2, r.top, r.left + 18, r.bottom};
      DrawText(dc, "√", -1, &cr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (it.sub) {
      RECT ar{r.right - 14, r.top, r.right - 2, r.bottom};
      DrawText(dc, ">", 1, &ar, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }
  SelectObject(dc, of);
}

int itemAt(Track& t, POINT client) {
  for (size_t i = 0; i < t.rects.size(); ++i)
    if (PtInRect(&t.rects[i], client)) return (int)i;
  return -1;
}

void setHot(Track& t, int i) {
  if (i == t.hot) return;
  t.hot = i;
  InvalidateRect(t.popup, nullptr, TRUE);
  if (i >= 0) {
    auto& it = t.menu->items[i];
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(it.sub ? i : (UINT)it.id, (it.flags & 0xFFFF) | MF_POPUP * 0), (LPARAM)t.menu);
  }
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
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      if (t) setHot(*t, itemAt(*t, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (!t) return 0;
      RECT c;
      GetClientRect(h, &c);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!PtInRect(&c, p)) t->done = true;  // a click elsewhere cancels
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (!t) return 0;
      int i = itemAt(*t, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (i >= 0 && selectable(t->menu->items[i])) {
        t->chosen = (UINT)t->menu->items[i].id;
        t->done = true;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if (!t) return 0;
      int n = (int)t->menu->items.size();
      if (wp == VK_ESCAPE || wp == VK_MENU) {
        t->done = true;
      } else if (wp == VK_RETURN) {
        if (t->hot >= 0 && selectable(t->menu->items[t->hot])) t->chosen = (UINT)t->menu->items[t->hot].id;
        t->done = true;
      } else if (wp == VK_DOWN || wp == VK_UP) {
        for (int k = 1; k <= n; ++k) {
          int i = ((t->hot < 0 ? (wp == VK_DOWN ? -1 : 0) : t->hot) + (wp == VK_DOWN ? k : -k) % n + n) % n;
          if (!(t->menu->items[i].flags & MF_SEPARATOR)) {
            setHot(*t, i);
            break;
          }
        }
      }
      return 0;
    }
    case WM_CHAR: {
      if (!t) return 0;
      // a mnemonic chooses its item
      for (auto& it : t->menu->items) {
        size_t a = it.text.find('&');
        if (a != std::string::npos && a + 1 < it.text.size() && tolower((unsigned char)it.text[a + 1]) == tolower((int)wp) && selectable(it)) {
          t->chosen = (UINT)it.id;
          t->done = true;
          break;
        }
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (t && (HWND)lp != h) t->done = true;
      return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}
}  // namespace
}  // namespace user

namespace user {
// While a pop-up menu is tracked, keys go to it whatever has the focus.
bool menuKey(MSG* m) {
  if (!t_track || !t_track->popup) return false;
  if (m->message != WM_KEYDOWN && m->message != WM_SYSKEYDOWN && m->message != WM_CHAR && m->message != WM_SYSCHAR)
    return false;
  TranslateMessage(m);
  SendMessage(t_track->popup, m->message == WM_SYSKEYDOWN ? WM_KEYDOWN : m->message == WM_SYSCHAR ? WM_CHAR : m->message,
              m->wParam, m->lParam);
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
  if (t_track) return FALSE;  // one pop-up menu at a time per thread
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{sizeof(wc)};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32768";
    RegisterClassEx(&wc);
  });
  Track t;
  t.menu = menu;
  t.owner = owner;
  static HFONT font = [] {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    strcpy(lf.lfFaceName, "宋体");
    return CreateFontIndirect(&lf);
  }();
  t.font = font;
  bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENU, (WPARAM)menu, 0);
    SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(0, FALSE));
  }
  t_track = &t;
  SIZE sz;
  layoutMenu(t, sz);
  if (flags & TPM_RIGHTALIGN) x -= sz.cx;
  else if (flags & TPM_CENTERALIGN) x -= sz.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= sz.cy;
  else if (flags & TPM_VCENTERALIGN) y -= sz.cy / 2;
  int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  x = std::max(0, std::min<int>(x, sx - sz.cx));
  y = std::max(0, std::min<int>(y, sy - sz.cy));
  t.popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "", WS_POPUP, x, y, sz.cx, sz.cy,
                           owner, nullptr, nullptr, nullptr);
  ShowWindow(t.popup, SW_SHOWNA);
  SetCapture(t.popup);
  HWND oldFocus = GetFocus();
  auto q = myQueue();
  q->modal++;
  MSG m;
  while (!t.done && IsWindow(t.popup) && IsWindow(owner)) {
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (notify) SendMessage(owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)t.popup);
      modalIdle(t.popup);
      if (t.done) break;
      if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (CallMsgFilter(&m, MSGF_MENU)) continue;
    if (menuKey(&m)) continue;
    DispatchMessage(&m);
  }
  q->modal--;
  t_track = nullptr;
  if (GetCapture() == t.popup) ReleaseCapture();
  if (IsWindow(t.popup)) DestroyWindow(t.popup);
  if (oldFocus && IsWindow(oldFocus) && GetFocus() != oldFocus) SetFocus(oldFocus);
  if (notify) {
    SendMessage(owner, WM_UNINITMENUPOPUP, (WPARAM)menu, 0);
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return (BOOL)t.chosen;
  if (t.chosen) PostMessage(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!t_track) return FALSE;
  t_track->done = true;
  return TRUE;
}

// ------------------------------------------------------------------ menu bars

namespace user {
namespace {
HFONT menuBarFont() {
  static HFONT font = [] {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    strcpy(lf.lfFaceName, "宋体");
    return CreateFontIndirect(&lf);
  }();
  return font;
}

// The items' rectangles in the bar (window coordinates): left to right,
// the ones from the first MF_HELP item on at the right end.
std::vector<RECT> barLayout(HMENU m, const RECT& bar) {
  std::vector<RECT> rects;
  if (!valid(m)) return rects;
  HDC dc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(dc, menuBarFont());
  int h = bar.bottom - bar.top;
  std::vector<int> widths;
  size_t firstRight = m->items.size();
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    if ((it.flags & MF_HELP) && firstRight == m->items.size()) firstRight = i;
    int w = 0;
    if (it.flags & MF_BITMAP) {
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
  HGDIOBJ of = SelectObject(dc, menuBarFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    RECT r = rects[i];
    if (it.flags & MF_BITMAP) {
      // the bitmaps a maximized MDI child brings: its system menu and buttons
      RECT b = r;
      InflateRect(&b, -2, -2);
      switch ((UINT_PTR)it.bmp) {
        case 1: {  // the child's system menu: a small window
          FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
          RECT cap{b.left + 1, b.top + 1, b.right - 1, b.top + 4};
          FillRect(dc, &cap, GetSysColorBrush(COLOR_ACTIVECAPTION));
          break;
        }
        case 2: DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONRESTORE); break;
        case 3: DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONMIN); break;
        case 5: DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE); break;
        default: {
          HDC mem = CreateCompatibleDC(dc);
          HGDIOBJ ob = SelectObject(mem, it.bmp);
          BitBlt(dc, b.left, b.top, b.right - b.left, b.bottom - b.top, mem, 0, 0, SRCCOPY);
          SelectObject(mem, ob);
          DeleteDC(mem);
        }
      }
      continue;
    }
    if (it.flags & MF_SEPARATOR) continue;
    SetTextColor(dc, GetSysColor((it.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    DrawText(dc, it.text.c_str(), (int)it.text.size(), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, of);
}

int menuBarItemAt(HWND h, POINT p, const RECT& bar, RECT* itemRect) {
  HMENU m = GetMenu(h);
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

bool trackedMenuItemRect(HMENU menu, UINT index, RECT* itemScreen) {
  Track* t = t_track;
  if (!t || t->menu != menu || !t->popup || index >= t->rects.size()) return false;
  *itemScreen = t->rects[index];
  MapWindowPoints(t->popup, nullptr, (LPPOINT)itemScreen, 2);
  return true;
}

// A click on the bar: a pop-up drops down below its item, a command item
// (the buttons of a maximized MDI child) is sent at once.
void trackMenuBar(HWND h, int index, const RECT& itemScreen) {
  HMENU m = GetMenu(h);
  if (!valid(m) || index < 0 || index >= (int)m->items.size()) return;
  UINT flags = m->items[index].flags;
  if (flags & (MF_GRAYED | MF_DISABLED)) return;
  if (HMENU sub = m->items[index].sub) {
    SendMessage(h, WM_INITMENU, (WPARAM)m, 0);
    TrackPopupMenuEx(sub, TPM_LEFTALIGN | TPM_TOPALIGN, itemScreen.left, itemScreen.bottom, h, nullptr);
  } else {
    PostMessage(h, WM_COMMAND, MAKEWPARAM((UINT)m->items[index].id, 0), 0);
  }
}
}  // namespace user
