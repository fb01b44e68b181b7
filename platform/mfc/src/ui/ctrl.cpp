// Control wrappers and menus.
#include "mfc/ui/wnd.h"
#include "ctl_wrap.h"

#include <mutex>
#include <unordered_map>

// Wraps Win32 controls and menus in CWnd and CMenu objects. A control is created as a child
// window, and the owner-draw messages its parent reflects arrive in OnChildNotify, which turns
// them into calls on the control object. A menu handle maps to an object through two tables: a
// process-wide one, under a mutex, for attached objects, and a per-thread one for temporary
// wrappers made on demand. Attach and Detach keep the first table in step with m_hMenu.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNCREATE(CMenu, CObject)

static BOOL createCtl(CWnd* w, LPCSTR cls, LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return w->CreateEx(0, cls, text, style | WS_CHILD, r, parent, id);
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "Static", text, style, rc, parent, id);
}
BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "Button", text, style, rc, parent, id);
}
BOOL CEdit::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "Edit", nullptr, style, rc, parent, id);
}
BOOL CListBox::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "ListBox", nullptr, style, rc, parent, id);
}
BOOL CComboBox::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "ComboBox", nullptr, style, rc, parent, id);
}
BOOL CScrollBar::Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return createCtl(this, "ScrollBar", nullptr, style, rc, parent, id);
}

// Owner-drawn controls draw themselves: the parent's WM_DRAWITEM etc. come
// back to the control object's virtual functions.
BOOL CStatic::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}
BOOL CButton::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}

template <class T>
static BOOL listNotify(T* self, UINT m, LPARAM l, LRESULT* r) {
  // The result tells OnChildNotify whether to go on to CWnd: TRUE ends the matter, and FALSE from
  // the default case passes the message up. WM_COMPAREITEM returns early because its answer is the
  // sort order, which the TRUE stored at the end would overwrite.
  switch (m) {
    case WM_DRAWITEM:
      self->DrawItem((LPDRAWITEMSTRUCT)l);
      break;
    case WM_MEASUREITEM:
      self->MeasureItem((LPMEASUREITEMSTRUCT)l);
      break;
    case WM_COMPAREITEM: {
      int c = self->CompareItem((LPCOMPAREITEMSTRUCT)l);
      if (r) *r = c;
      return TRUE;
    }
    case WM_DELETEITEM:
      self->DeleteItem((LPDELETEITEMSTRUCT)l);
      break;
    default:
      return FALSE;
  }
  if (r) *r = TRUE;
  return TRUE;
}
BOOL CListBox::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return listNotify(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}
BOOL CComboBox::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  return listNotify(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}

void CListBox::GetText(int i, CString& s) const {
  // A negative length means there is no such item, and s comes back empty. Otherwise the buffer
  // has room for the terminator, and ReleaseBuffer sets the string's length from it.
  int n = GetTextLen(i);
  if (n < 0) {
    s.Empty();
    return;
  }
  GetText(i, s.GetBuffer(n + 1));
  s.ReleaseBuffer();
}
void CComboBox::GetLBText(int i, CString& s) const {
  int n = GetLBTextLen(i);
  if (n < 0) {
    s.Empty();
    return;
  }
  GetLBText(i, s.GetBuffer(n + 1));
  s.ReleaseBuffer();
}
UINT CListBox::ItemFromPoint(CPoint p, BOOL& outside) const {
  // The reply packs two values: 0x00010004 means item 4, with the point outside the client area.
  DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
  outside = HIWORD(r);
  return LOWORD(r);
}

// ---- menus ----
namespace {
std::mutex g_menuMutex;
std::unordered_map<HMENU, CMenu*>& menus() {
  static std::unordered_map<HMENU, CMenu*> m;
  return m;
}
struct MenuTemps {
  std::unordered_map<HMENU, CMenu*> map;
  ~MenuTemps() { clear(); }
  void clear() {
    for (auto& kv : map) {
      // Clearing the handle first matters, because ~CMenu calls DestroyMenu and would destroy a
      // menu the wrapper does not own.
      kv.second->m_hMenu = nullptr;
      delete kv.second;
    }
    map.clear();
  }
};
thread_local MenuTemps t_menus;
thread_local HMENU t_tracking = nullptr;
}  // namespace

void AfxDeleteMenuTemps() { t_menus.clear(); }
HMENU AFXAPI _AfxHmenu(const CMenu* p) { return p ? p->m_hMenu : nullptr; }
HMENU AFXAPI AfxGetTrackingMenu() { return t_tracking; }

CMenu::~CMenu() { DestroyMenu(); }

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> g(g_menuMutex);
  auto it = menus().find(h);
  return it == menus().end() ? nullptr : it->second;
}

// Looks for a permanent object, then for this thread's wrapper, and makes a new wrapper last. A
// wrapper lasts until AfxDeleteMenuTemps or the end of the thread, so its pointer should not be
// stored.
CMenu* PASCAL CMenu::FromHandle(HMENU h) {
  if (!h) return nullptr;
  if (CMenu* m = FromHandlePermanent(h)) return m;
  auto it = t_menus.map.find(h);
  if (it != t_menus.map.end()) return it->second;
  CMenu* m = new CMenu;
  m->m_hMenu = h;
  t_menus.map[h] = m;
  return m;
}

BOOL CMenu::Attach(HMENU h) {
  // A null handle is refused, which is how a failed LoadMenu comes back as FALSE. So is a second
  // handle, since the first one would be lost.
  if (!h || m_hMenu) return FALSE;
  std::lock_guard<std::mutex> g(g_menuMutex);
  menus()[h] = this;
  m_hMenu = h;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    std::lock_guard<std::mutex> g(g_menuMutex);
    // The entry is erased only if it names this object; another CMenu attached to the same handle
    // later keeps its place.
    auto it = menus().find(h);
    if (it != menus().end() && it->second == this) menus().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }
BOOL CMenu::LoadMenu(LPCSTR name) { return Attach(::LoadMenu(AfxGetResourceHandle(), name)); }

int CMenu::GetMenuString(UINT id, CString& s, UINT flags) const {
  int n = ::GetMenuString(m_hMenu, id, nullptr, 0, flags);
  if (n <= 0) {
    s.Empty();
    return 0;
  }
  ::GetMenuString(m_hMenu, id, s.GetBuffer(n + 1), n + 1, flags);
  s.ReleaseBuffer();
  return s.GetLength();
}

namespace {
struct Tracking {
  HMENU saved;
  // Popups can nest on a thread, so the previous handle is kept: when menu B opens while A is
  // tracked, AfxGetTrackingMenu gives B, then A again once B closes.
  explicit Tracking(HMENU h) : saved(t_tracking) { t_tracking = h; }
  ~Tracking() { t_tracking = saved; }
};
}  // namespace

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rc) {
  Tracking t(m_hMenu);
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, _AfxHwnd(owner), rc);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params) {
  Tracking t(m_hMenu);
  return ::TrackPopupMenuEx(m_hMenu, flags, x, y, _AfxHwnd(owner), params);
}

// Searches depth first and carries along the closest permanent CMenu on the path. For a submenu
// without an object of its own, the result is the nearest menu above it that has one. Null means
// either that the ID was not found or that nothing on its path has an object.
static CMenu* findFromID(HMENU h, UINT id, CMenu* nearest) {
  if (CMenu* p = CMenu::FromHandlePermanent(h)) nearest = p;
  int n = ::GetMenuItemCount(h);
  for (int i = 0; i < n; i++) {
    if (HMENU sub = ::GetSubMenu(h, i)) {
      if (CMenu* f = findFromID(sub, id, nearest)) return f;
    } else if (::GetMenuItemID(h, i) == id) {
      return nearest;
    }
  }
  return nullptr;
}

CMenu* PASCAL CMenu::FindPopupMenuFromID(HMENU h, UINT id) { return h ? findFromID(h, id, nullptr) : nullptr; }
