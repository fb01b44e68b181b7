// Command targets, CWnd, handle maps and message dispatch.
#include "mfc/ui/wnd.h"
#include "platform/commctrl/draglist.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>

// Ties window handles to CWnd objects and carries messages to the handlers in their message maps.
// Creation leaves the object in a thread-local variable, where a hook picks it up and attaches it
// before the window gets its first message. From then on AfxWndProc finds the object, records the
// message as the thread's current one and passes it through WindowProc and OnWndMsg; what no
// handler takes goes to the window's former procedure. Notifications from a control are offered to
// the control's own object before the parent's map. WM_NCDESTROY ends the path by separating
// object and handle.
void AfxDeleteGdiTemps();
// The temporary object of a window by its window class (tempwnd.cpp).
CWnd* _AfxControlTemporary(HWND h);

namespace {
// Permanent objects are shared by all threads (a window's object may be
// used from a worker); temporary ones belong to the thread that made them.
std::mutex g_mapMutex;
// Callers hold g_mapMutex. The map is a local static, so it exists as soon as the first caller
// needs it, whatever the order of static construction.
std::unordered_map<HWND, CWnd*>& permanent() {
  static std::unordered_map<HWND, CWnd*> m;
  return m;
}
// A window may have a temporary per class it was asked as.
struct WndTemps {
  std::map<std::pair<std::type_index, HWND>, CWnd*> map;
  ~WndTemps() { clear(); }
  void clear() {
    for (auto& kv : map) {
      // The window belongs to someone else, so the temporary forgets its handle before its
      // destructor runs.
      kv.second->m_hWnd = nullptr;
      delete kv.second;
    }
    map.clear();
  }
};
thread_local WndTemps t_wnds;
// Depth of nested AfxLockTempMaps calls; temporaries are kept while it is above zero.
thread_local int t_tempLocks = 0;
thread_local MSG t_curMsg{};
// The object waiting for its window, set by AfxHookWindowCreate and cleared by the hook or by
// AfxUnhookWindowCreate.
thread_local CWnd* t_wndInit = nullptr;
thread_local HHOOK t_cbtHook = nullptr;

LRESULT CALLBACK cbtHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && t_wndInit) {
    HWND h = (HWND)wp;
    CWnd* w = t_wndInit;
    // Cleared before anything else can create a window, so child windows made during WM_CREATE are
    // not attached to this object. The null also tells AfxUnhookWindowCreate that the attachment
    // was tried.
    t_wndInit = nullptr;
    w->Attach(h);
    w->PreSubclassWindow();
    WNDPROC old = (WNDPROC)::SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    // Keeping AfxWndProc as its own former procedure would make DefWindowProc call back into it
    // without end.
    if (old != AfxWndProc) w->m_pfnSuper = old;
  }
  return ::CallNextHookEx(t_cbtHook, code, wp, lp);
}

// A library that carries this layer is unloaded with its hook procedure:
// the hook of the unloading thread goes with it.
struct CbtHookRelease {
  ~CbtHookRelease() {
    if (t_cbtHook) ::UnhookWindowsHookEx(t_cbtHook);
    t_cbtHook = nullptr;
  }
};
const CbtHookRelease g_cbtHookRelease;
}  // namespace

HWND AFXAPI _AfxHwnd(const CWnd* p) { return p ? p->m_hWnd : nullptr; }

void AFXAPI AfxThrowUserException() { throw new CUserException; }

// ---- CCmdTarget ----
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  // The entry without a function ends the list, and the null base getter below ends the chain of
  // maps.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {
// The entries found for a message, by message map: the maps are fixed, so an
// answer holds for good. Registered messages (0xC000 and above) are looked
// up each time, as their numbers are set when they are registered.
struct EntryCache {
  // A table with one place per hash value: a new key overwrites whatever was there. It is per
  // thread and so needs no lock.
  struct Slot {
    const AFX_MSGMAP* map = nullptr;
    UINT msg = 0, code = 0, id = 0;
    // Null together with a set map is a remembered miss, which spares the next search through the
    // whole chain.
    const AFX_MSGMAP_ENTRY* entry = nullptr;
  };
  static constexpr size_t kSlots = 512;
  Slot slots[kSlots];
};
thread_local EntryCache t_entries;

// Walks from the most derived map to its bases, so the first match is the derived class's handler.
// Within a map the earlier entry wins.
const AFX_MSGMAP_ENTRY* SearchEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->pRegMsg) {
        // The entry holds a pointer to the number, as RegisterWindowMessage hands it out only at
        // run time.
        if (nMsg >= 0xC000 && *e->pRegMsg == nMsg) return e;
        continue;
      }
      if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    }
  }
  return nullptr;
}

// Different keys may share a slot; FindEntry compares all four parts, so a collision costs a new
// search and never gives a wrong handler.
size_t EntrySlot(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID) {
  const size_t key = (reinterpret_cast<uintptr_t>(map) >> 4) ^ (size_t(nMsg) * 0x9E3779B1u) ^ (size_t(nCode) << 7) ^
                     (size_t(nID) * 0x85EBCA77u);
  return key % EntryCache::kSlots;
}

// A message the thread's table does not know yet, or one it never keeps.
__attribute__((noinline)) const AFX_MSGMAP_ENTRY* SearchAndKeep(const AFX_MSGMAP* map, UINT nMsg, UINT nCode,
                                                                UINT nID) {
  const AFX_MSGMAP_ENTRY* found = SearchEntry(map, nMsg, nCode, nID);
  if (map && nMsg < 0xC000) t_entries.slots[EntrySlot(map, nMsg, nCode, nID)] = {map, nMsg, nCode, nID, found};
  return found;
}
}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID) {
  // One look at the thread's table; the search lies apart, so that a hit
  // keeps no registers.
  if (map && nMsg < 0xC000) {
    const EntryCache::Slot seen = t_entries.slots[EntrySlot(map, nMsg, nCode, nID)];
    if (seen.map == map && seen.msg == nMsg && seen.code == nCode && seen.id == nID) return seen.entry;
  }
  return SearchAndKeep(map, nMsg, nCode, nID);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // a code's high word names the message (reflected or WM_NOTIFY), the low
  // word the notification code
  UINT nMsg = HIWORD((UINT)nCode);
  // A WM_NOTIFY code of -2 arrives as 0x004EFFFE and splits into message 0x004E and code 0xFFFE.
  // This is how OnNotify packs it with MAKELONG.
  UINT code = LOWORD((UINT)nCode);
  // Plain command codes have a zero high word; they and update requests share the WM_COMMAND
  // entries.
  if (nMsg == 0 || nCode == (int)CN_UPDATE_COMMAND_UI) nMsg = WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), nMsg, code, nID);
  if (!e) return FALSE;
  if (pHandlerInfo) return TRUE;  // only asked whether there is a handler
  LRESULT r = 0;
  AFX_DISPATCH d{nMsg, 0, 0, nID, pExtra, &r};
  BOOL handled = e->pfn(this, d);
  // an update handler that calls ContinueRouting passes the command on to
  // the next target of the route (a child frame's bar commands reach the
  // main frame that owns the bars)
  if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra && ((CCmdUI*)pExtra)->m_bContinueRouting) {
    ((CCmdUI*)pExtra)->m_bContinueRouting = FALSE;
    return FALSE;
  }
  return handled;
}

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    if (m_pSubMenu) return;  // a pop-up item is not changed through its first item
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    m_pOther->EnableWindow(on);
  }
  // Tells DoUpdate that the handler has decided, so its own default does not overwrite the choice.
  m_bEnableChanged = TRUE;
}
void CCmdUI::SetCheck(int c) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (c ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, (WPARAM)c);
}
void CCmdUI::SetText(LPCSTR text) {
  if (m_pMenu) {
    // ModifyMenu replaces all flags of the item, so its grey and check state is read first and
    // passed back in.
    UINT st = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (st & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID,
                        text);
  } else if (m_pOther) {
    AfxSetWindowText(m_pOther->m_hWnd, text);
  }
}
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  // an update handler that only sets the check or the text leaves the
  // enabling to whether the command has a handler
  if (disableIfNoHandler && !m_bEnableChanged) {
    // The last argument serves as a flag only: with it non-null, CCmdTarget::OnCmdMsg reports
    // whether an entry exists without running it. A command without a handler is thus greyed out.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, (void*)1));
  }
  return handled;
}

// ---- CWnd ----
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only the permanent object takes its window down with it; a temporary one leaves the window
  // alone. Virtual calls made from here reach CWnd's own versions, so a derived PostNcDestroy that
  // deletes the object does not run a second time.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // the object goes first: the window must not call back into it
    DestroyWindow();
  }
}

namespace {
// The objects of the two windows a thread asked for last (a control and the
// parent it notifies take turns); they hold while no object has let go of its
// window since (a window keeps its object until then).
std::atomic<uint64_t> g_permanentDetaches{0};
struct PermanentLookup {
  HWND h[2] = {};
  CWnd* w[2] = {};
  // The value of g_permanentDetaches for which both remembered pairs hold.
  uint64_t detaches = 0;
};
thread_local PermanentLookup t_permanentLookup;

// A window the thread did not ask for last; under the map's lock.
__attribute__((noinline)) CWnd* FindPermanent(HWND h) {
  PermanentLookup& last = t_permanentLookup;
  std::lock_guard<std::mutex> g(g_mapMutex);
  auto it = permanent().find(h);
  // A miss is not remembered: a later Attach may give the handle an object, and Attach does not
  // change the detach count.
  if (it == permanent().end()) return nullptr;
  // No object lets go of its window while the lock is held.
  const uint64_t now = g_permanentDetaches.load(std::memory_order_acquire);
  // Some object has let go since the pairs were stored, and which one is not known, so both are
  // dropped.
  if (last.detaches != now) last = PermanentLookup{{}, {}, now};
  last.h[1] = last.h[0], last.w[1] = last.w[0];
  last.h[0] = h, last.w[0] = it->second;
  return it->second;
}
}  // namespace

CWnd* PASCAL CWnd::FromHandlePermanent(HWND h) {
  if (!h) return nullptr;
  const PermanentLookup& last = t_permanentLookup;
  // The usual case takes no lock. Detach in any thread raises the count, which makes the pairs of
  // all threads invalid at once.
  if (last.detaches == g_permanentDetaches.load(std::memory_order_acquire)) {
    if (last.h[0] == h) return last.w[0];
    if (last.h[1] == h) return last.w[1];
  }
  return FindPermanent(h);
}

// The key holds the type as well as the handle, so one window asked for as two classes gets two
// objects. They live until the thread's temporary map is cleared, so callers must not keep the
// pointer beyond that.
CWnd* AFXAPI _AfxTemporaryWnd(HWND h, const std::type_info& type, CWnd* (*make)()) {
  if (!h) return nullptr;
  const std::pair<std::type_index, HWND> key{std::type_index(type), h};
  auto it = t_wnds.map.find(key);
  if (it != t_wnds.map.end()) return it->second;
  CWnd* w = make();
  // Set directly and not through Attach, which would enter the object as the window's permanent
  // one.
  w->m_hWnd = h;
  t_wnds.map[key] = w;
  return w;
}

CWnd* PASCAL CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  if (CWnd* w = FromHandlePermanent(h)) return w;
  return _AfxControlTemporary(h);
}

void PASCAL CWnd::DeleteTempMap() { t_wnds.clear(); }

// Fails for a null handle, for an object that already has a window and for a handle that already
// has an object. Test and insertion happen under one lock, so two threads cannot both claim the
// same window.
BOOL CWnd::Attach(HWND h) {
  if (!h || m_hWnd) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_mapMutex);
    if (permanent().count(h)) return FALSE;  // one object per window
    permanent()[h] = this;
  }
  m_hWnd = h;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard<std::mutex> g(g_mapMutex);
    auto it = permanent().find(h);
    // A temporary object has a handle too, but the entry for it may belong to another object and
    // must stay.
    if (it != permanent().end() && it->second == this) {
      permanent().erase(it);
      // Raised while the lock is held, so FindPermanent cannot store a pair under a count that is
      // already out of date.
      g_permanentDetaches.fetch_add(1, std::memory_order_acq_rel);
    }
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND h) {
  // The object must be in the map before the procedure is swapped, because AfxWndProc sends
  // messages of a window without an object straight to the system default.
  if (!::IsWindow(h) || !Attach(h)) return FALSE;
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtr(h, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* parent) {
  HWND h = ::GetDlgItem(_AfxHwnd(parent), (int)nID);
  return h ? SubclassWindow(h) : FALSE;
}

// The window lives on with its former procedure, and the caller gets the handle back.
HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

// Each call needs AfxUnhookWindowCreate after the creation. The hook itself stays installed for
// the thread and does nothing while no object is waiting.
void AFXAPI AfxHookWindowCreate(CWnd* w) {
  if (!t_cbtHook) t_cbtHook = ::SetWindowsHookEx(WH_CBT, cbtHook, nullptr, ::GetCurrentThreadId());
  t_wndInit = w;
}

// Returns FALSE if no window was created to take the object. Clearing the pointer keeps a later,
// unrelated window from being attached to it.
BOOL AFXAPI AfxUnhookWindowCreate() {
  BOOL attached = t_wndInit == nullptr;
  t_wndInit = nullptr;
  return attached;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    static LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    cs.lpszClass = cls;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD ex, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                    HMENU idOrMenu, LPVOID param) {
  CREATESTRUCT cs;
  cs.dwExStyle = ex;
  cs.lpszClass = cls;
  cs.lpszName = name;
  cs.style = (LONG)style;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) {
    // No window means no WM_NCDESTROY, so the clean-up is called by hand. An object that deletes
    // itself there is gone when FALSE is returned.
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                            cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  AfxUnhookWindowCreate();
  if (!h) {
    // a window that failed in WM_CREATE has been destroyed and detached
    if (m_hWnd) Detach();
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD ex, LPCSTR cls, LPCSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id,
                    LPVOID param) {
  // For a child window the menu argument of CreateWindowEx carries the control's identifier.
  return CreateEx(ex, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top, _AfxHwnd(parent),
                  (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void* pContext) {
  // the creation context (of a view) reaches WM_CREATE as lpCreateParams
  return CreateEx(0, cls, name, style | WS_CHILD, r, parent, id, pContext);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The object may have deleted itself by the time this returns, so no member may be used after
  // the call.
  return ::DestroyWindow(m_hWnd);
}

// The default handling comes first, as it still needs the handle and the former procedure. If
// another procedure was installed on top in the meantime, it is left in place. PostNcDestroy has
// to be last, since the object may not exist after it.
void CWnd::OnNcDestroy() {
  Default();
  // the window is gone: give back its procedure, let go of the handle and
  // let the object clean up (modeless windows often delete themselves)
  if (m_pfnSuper && ::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == (LONG_PTR)AfxWndProc)
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  Detach();
  PostNcDestroy();
}

const MSG* PASCAL CWnd::GetCurrentMessage() { return &t_curMsg; }

// Passes on the message as it arrived, so a handler that changes its own arguments does not change
// what the default sees.
LRESULT CWnd::Default() { return DefWindowProc(t_curMsg.message, t_curMsg.wParam, t_curMsg.lParam); }

LRESULT CWnd::DefWindowProc(UINT m, WPARAM w, LPARAM l) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, m, w, l);
  return ::DefWindowProc(m_hWnd, m, w, l);
}

LRESULT CWnd::WindowProc(UINT m, WPARAM w, LPARAM l) {
  LRESULT r = 0;
  if (!OnWndMsg(m, w, l, &r)) r = DefWindowProc(m, w, l);
  return r;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* nm = (NMHDR*)lParam;
    if (!nm || !nm->hwndFrom) return FALSE;
    if (!OnNotify(wParam, lParam, &r)) return FALSE;
    if (pResult) *pResult = r;
    return TRUE;
  }
  AFX_CTLCOLOR ctl;
  UINT msg = message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    ctl.hDC = (HDC)wParam;
    ctl.hWnd = (HWND)lParam;
    // The offset in the message range is the control type: WM_CTLCOLOREDIT, 0x133, minus 0x132
    // gives 1. One WM_CTLCOLOR entry thus serves the whole range.
    ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
    msg = WM_CTLCOLOR;
    lParam = (LPARAM)&ctl;
  }
  const AFX_MSGMAP_ENTRY* e = CCmdTarget::FindEntry(GetMessageMap(), msg, 0, 0);
  if (!e) {
    // a drag list box hears of its drag through its parent
    static const UINT dragListMsg = ::RegisterWindowMessage(DRAGLISTMSGSTRING);
    if (message == dragListMsg && lParam) return ReflectLastMsg(((const DRAGLISTINFO*)lParam)->hWnd, pResult);
    return FALSE;
  }
  AFX_DISPATCH d{msg, wParam, lParam, 0, nullptr, &r};
  // The handler's answer comes back through r. Finding an entry already counts as handled, so a
  // handler that wants the default behaviour must call Default itself.
  e->pfn(this, d);
  if (pResult) *pResult = r;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND ctrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (!ctrl) {
    if (nID == 0) return FALSE;
    // Menus put 0 in the high word and accelerators 1; using one code for both lets a single map
    // entry serve them.
    nCode = CN_COMMAND;  // menus and accelerators
  } else {
    if (ReflectLastMsg(ctrl)) return TRUE;  // the control handled it
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* nm = (NMHDR*)lParam;
  if (ReflectLastMsg(nm->hwndFrom, pResult)) return TRUE;
  AFX_NOTIFY n{pResult, nm};
  return OnCmdMsg((UINT)nm->idFrom, (int)MAKELONG(nm->code, WM_NOTIFY), &n, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Relies on the thread's current message being the parent's notification, so it works only while
// that message is being handled. A child without a permanent object is passed over, and the parent
// keeps the message.
BOOL PASCAL CWnd::ReflectLastMsg(HWND child, LRESULT* pResult) {
  CWnd* w = FromHandlePermanent(child);
  if (!w) return FALSE;
  return w->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  return OnChildNotify(t_curMsg.message, t_curMsg.wParam, t_curMsg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) { return ReflectChildNotify(m, w, l, r); }

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      // The offset keeps a reflected message apart from the control's own message of the same
      // number. The calls in this switch name their class, so overrides of OnWndMsg and OnCmdMsg
      // are not entered.
      return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      int code = HIWORD(wParam);
      // The identifier is 0 because the control answers for itself; the high word carries the
      // reflected message number for CCmdTarget::OnCmdMsg to split off.
      return CCmdTarget::OnCmdMsg(0, (int)MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    }
    case WM_NOTIFY: {
      NMHDR* nm = (NMHDR*)lParam;
      AFX_NOTIFY n{pResult, nm};
      return CCmdTarget::OnCmdMsg(0, (int)MAKELONG(nm->code, WM_REFLECT_BASE + WM_NOTIFY), &n, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // Built again from the raw parameters, since the current message still holds the original
        // device context and window.
        AFX_CTLCOLOR ctl{(HWND)lParam, (HDC)wParam, message - WM_CTLCOLORMSGBOX};
        LRESULT r = 0;
        const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!e) return FALSE;
        AFX_DISPATCH d{WM_REFLECT_BASE + WM_CTLCOLOR, wParam, (LPARAM)&ctl, 0, nullptr, &r};
        e->pfn(this, d);
        if (!r) return FALSE;  // a NULL brush leaves the colours to the parent
        if (pResult) *pResult = r;
        return TRUE;
      }
      return FALSE;
  }
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT r = 0;
  // A window may be asked for its own background, as a dialog is; reflecting that would send the
  // question back to itself.
  if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return (HBRUSH)r;
  return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
  if (dis->CtlType == ODT_MENU) {
    // For a menu item, hwndItem holds the menu handle and not a window.
    if (CMenu* m = CMenu::FromHandlePermanent((HMENU)dis->hwndItem)) {
      m->DrawItem(dis);
      return;
    }
  } else if (ReflectLastMsg(dis->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis->CtlType == ODT_MENU) {
    // This message names no window or menu, only identifiers. The owner is looked for in the menu
    // being tracked, or else in the window's menu bar.
    HMENU root = AfxGetTrackingMenu();
    if (!root) root = ::GetMenu(m_hWnd);
    if (CMenu* m = CMenu::FindPopupMenuFromID(root, mis->itemID)) {
      m->MeasureItem(mis);
      return;
    }
  } else if (HWND c = ::GetDlgItem(m_hWnd, id)) {
    if (ReflectLastMsg(c)) return;
  }
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT cis) {
  LRESULT r = 0;
  if (ReflectLastMsg(cis->hwndItem, &r)) return (int)r;
  return (int)Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT dis) {
  if (ReflectLastMsg(dis->hwndItem)) return;
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* sb) {
  if (sb && ReflectLastMsg(sb->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* sb) {
  if (sb && ReflectLastMsg(sb->m_hWnd)) return;
  Default();
}

// Goes from the message's window up through its parents and includes stop itself. The first object
// that takes the message ends the walk.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND stop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(pMsg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* w = CWnd::FromHandlePermanent(hWnd);
  if (!w) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
  // Only the four fields set here change (nothing else writes the current
  // message), so only they are put back.
  MSG* const current = &t_curMsg;
  // Handlers often send further messages, which come through here again. Without putting the old
  // values back, a later Default in the outer handler would pass on the inner message.
  const MSG saved{current->hwnd, current->message, current->wParam, current->lParam, 0, {0, 0}};
  current->hwnd = hWnd;
  current->message = nMsg;
  current->wParam = wParam;
  current->lParam = lParam;
  LRESULT r;
  try {
    r = w->WindowProc(nMsg, wParam, lParam);
  } catch (CException* e) {
    // an exception must not unwind through the window layer
    e->Delete();
    r = 0;
  }
  // After a normal OnNcDestroy the handle has no object any more and w may be deleted, so w is
  // compared but not followed until the map confirms it.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == w) {
    // a derived OnNcDestroy that didn't call its base still lets go
    if (w->m_pfnSuper) ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)w->m_pfnSuper);
    w->m_pfnSuper = nullptr;
    w->Detach();
    w->PostNcDestroy();
  }
  current->hwnd = saved.hwnd;
  current->message = saved.message;
  current->wParam = saved.wParam;
  current->lParam = saved.lParam;
  return r;
}

// The name is built from all the arguments, so equal requests share one class. The returned
// pointer stays valid because a set does not move its strings and none is removed.
LPCSTR AFXAPI AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH bg, HICON icon) {
  static std::mutex m;
  static std::set<std::string> names;
  char buf[128];
  snprintf(buf, sizeof buf, "Afx:%p:%x:%p:%p:%p", (void*)AfxGetInstanceHandle(), style, (void*)cursor, (void*)bg,
           (void*)icon);
  std::lock_guard<std::mutex> g(m);
  auto it = names.find(buf);
  if (it != names.end()) return it->c_str();
  WNDCLASS wc;
  memset(&wc, 0, sizeof wc);
  wc.style = style;
  // Windows of this class start with the system default; the creation hook puts AfxWndProc in
  // front of it and keeps this as the former procedure.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = cursor;
  wc.hbrBackground = bg;
  wc.hIcon = icon;
  wc.lpszClassName = buf;
  WNDCLASS existing;
  // A class already registered under this name is accepted. A failed registration is not entered
  // in the set, so the next call tries again.
  if (!::GetClassInfo(wc.hInstance, buf, &existing) && !::RegisterClass(&wc)) return nullptr;
  return names.insert(buf).first->c_str();
}

void AfxDeleteMenuTemps();
void AFXAPI AfxLockTempMaps() { ++t_tempLocks; }
BOOL AFXAPI AfxUnlockTempMaps(BOOL del) {
  // Only the outermost unlock goes on to delete. A call without a matching lock leaves the count
  // at zero and also gets there.
  if (t_tempLocks > 0 && --t_tempLocks > 0) return FALSE;
  if (del) {
    CWnd::DeleteTempMap();
    AfxDeleteGdiTemps();
    AfxDeleteMenuTemps();
  }
  return TRUE;
}
BOOL AFXAPI AfxDeleteTempMaps() {
  // Someone still holds temporary pointers, so nothing is deleted.
  if (t_tempLocks > 0) return FALSE;
  CWnd::DeleteTempMap();
  AfxDeleteGdiTemps();
  AfxDeleteMenuTemps();
  return TRUE;
}

// ---- helpers of CWnd ----
void CWnd::GetWindowText(CString& s) const {
  // The length leaves out the terminating zero, hence the extra character in the buffer.
  int n = ::GetWindowTextLength(m_hWnd);
  LPSTR b = s.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, b, n + 1);
  s.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& s) const {
  HWND h = ::GetDlgItem(m_hWnd, id);
  s.Empty();
  if (!h) return 0;
  FromHandle(h)->GetWindowText(s);
  return s.GetLength();
}

// Bits in both arguments end up set, since add is applied last. An unchanged style returns FALSE
// and skips SetWindowPos even when flags are given.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD s = GetStyle(), n = (s & ~remove) | add;
  if (s == n) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, (LONG)n);
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD s = GetExStyle(), n = (s & ~remove) | add;
  if (s == n) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_EXSTYLE, (LONG)n);
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

// A RECT is laid out as two points, top left and bottom right, and each is converted in turn.
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, (LPPOINT)r);
  ::ClientToScreen(m_hWnd, ((LPPOINT)r) + 1);
}
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, (LPPOINT)r);
  ::ScreenToClient(m_hWnd, ((LPPOINT)r) + 1);
}

// Stops at the first window without WS_CHILD, because for a pop-up GetParent would return the
// owner and lead out of the window.
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd, p;
  while ((::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(h))) h = p;
  return FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const {
  HWND h = m_hWnd, p;
  while ((::GetWindowLong(h, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(h))) h = p;
  // Goes one step further than GetTopLevelParent, to the owner if there is one.
  return FromHandle(::GetParent(h) ? ::GetParent(h) : h);
}

void CWnd::CenterWindow(CWnd* alt) {
  RECT me, area;
  ::GetWindowRect(m_hWnd, &me);
  HWND ref = alt ? alt->m_hWnd : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
  if (ref && ::IsWindowVisible(ref) && !::IsIconic(ref)) ::GetWindowRect(ref, &area);
  else ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  int w = me.right - me.left, h = me.bottom - me.top;
  // In an area from 0 to 1000, a window 400 wide starts at (0 + 1000 - 400) / 2 = 300.
  POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
  // SetWindowPos places a child relative to its parent, while the sum above is in screen
  // coordinates.
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::GetCheckedRadioButton(int first, int last) {
  for (int id = first; id <= last; id++)
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  return 0;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO si, UINT mask) {
  si->cbSize = sizeof(SCROLLINFO);
  si->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, si);
}

int CWnd::GetScrollLimit(int bar) {
  SCROLLINFO si;
  if (!GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE)) return 0;
  // The highest position the thumb can reach: a maximum of 499 and a page of 283 give 499 - 282 =
  // 217. A page larger than the range falls back to the minimum below.
  int lim = si.nMax - (si.nPage ? (int)si.nPage - 1 : 0);
  return lim < si.nMin ? si.nMin : lim;
}

void CWnd::SendMessageToDescendants(UINT m, WPARAM w, LPARAM l, BOOL deep, BOOL permanentOnly) {
  for (HWND c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!permanentOnly) ::SendMessage(c, m, w, l);
    else if (CWnd* p = FromHandlePermanent(c)) p->SendMessage(m, w, l);
    // Uses FromHandle, so the walk also goes down through windows that have no permanent object,
    // even when only permanent ones get the message.
    if (deep) CWnd::FromHandle(c)->SendMessageToDescendants(m, w, l, deep, permanentOnly);
  }
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* m) { return ::SetMenu(m_hWnd, _AfxHmenu(m)); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

BOOL CWnd::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
}
