// Data sources, data objects, drop targets and the drag loop, in process.
#include <afxole.h>

#include <cstring>

#include "ole_process.h"
#include "platform/user_tracking.h"
#include "process_settings.h"

const char afxOleModuleTag = 0;

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

// the process's, whichever copy of the framework sets or reads them
template <>
UINT& AfxDragSetting<UINT>::Value() const {
  AfxDragSettings* s = platform_mfc_drag_settings();
  switch (m_field) {
    case 0:
      return s->dragMinDist;
    case 1:
      return s->dragDelay;
    case 3:
      return s->scrollDelay;
    default:
      return s->scrollInterval;
  }
}
template <>
int& AfxDragSetting<int>::Value() const {
  return platform_mfc_drag_settings()->scrollInset;
}

namespace {

HGLOBAL copyGlobal(HGLOBAL h) {
  if (!h) return nullptr;
  SIZE_T n = GlobalSize(h);
  HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
  if (!c) return nullptr;
  void* d = GlobalLock(c);
  const void* s = GlobalLock(h);
  if (n) memcpy(d, s, n);
  GlobalUnlock(h);
  GlobalUnlock(c);
  return c;
}

// Each copy of the framework asks the process's state for its own targets
// and clipboard source back when its library goes, while their code is
// still there.
struct ModuleRelease {
  ~ModuleRelease() { platform_mfc_ole_forget_module(&afxOleModuleTag); }
} g_moduleRelease;

// The window object this copy of the framework has for a window.
CWnd* wndOfHere(HWND h) { return CWnd::FromHandle(h); }

bool isMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }
bool isKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// The buttons of a mouse message (or the last known ones) with the
// modifier keys held now.
DWORD keyState(const MSG* m, DWORD lastButtons) {
  DWORD buttons = lastButtons;
  if (m && isMouseMessage(m->message) && m->message != WM_MOUSEWHEEL)
    buttons = (DWORD)m->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
  DWORD k = buttons;
  if (GetKeyState(VK_SHIFT) < 0) k |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) k |= MK_CONTROL;
  if (GetKeyState(VK_MENU) < 0) k |= MK_ALT;
  return k;
}

// What the target asked for, within what the source allows: a copy or a
// move that is not allowed becomes the other one, a link stays refused.
DROPEFFECT filterEffect(DROPEFFECT wanted, DWORD allowed) {
  DROPEFFECT scroll = wanted & DROPEFFECT_SCROLL;
  wanted &= ~DROPEFFECT_SCROLL;
  if (wanted & allowed) return (wanted & allowed) | scroll;
  switch (wanted) {
    case DROPEFFECT_COPY:
      if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE | scroll;
      if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK | scroll;
      break;
    case DROPEFFECT_MOVE:
      if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY | scroll;
      if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK | scroll;
      break;
    default:
      break;
  }
  return DROPEFFECT_NONE | scroll;
}

CPoint clientPoint(HWND h, POINT screen) {
  ::ScreenToClient(h, &screen);
  return CPoint(screen.x, screen.y);
}

HWND createTracker() { return platform_mfc_ole_create_tracker(); }

// The mouse buttons held now, whatever the queue has told so far.
DWORD buttonsHeld() {
  DWORD b = 0;
  if (GetAsyncKeyState(VK_LBUTTON) < 0) b |= MK_LBUTTON;
  if (GetAsyncKeyState(VK_RBUTTON) < 0) b |= MK_RBUTTON;
  if (GetAsyncKeyState(VK_MBUTTON) < 0) b |= MK_MBUTTON;
  return b;
}

}  // namespace

void ReleaseStgMedium(LPSTGMEDIUM p) {
  if (!p) return;
  if (p->tymed == TYMED_HGLOBAL && p->hGlobal && !p->pUnkForRelease) GlobalFree(p->hGlobal);
  p->tymed = TYMED_NULL;
  p->hGlobal = nullptr;
}

HRESULT OleInitialize(LPVOID) { return S_OK; }
void OleUninitialize() {}
BOOL AFXAPI AfxOleInit() { return OleInitialize(nullptr) == S_OK; }

// ---- COleDataObject ----
COleDataObject::COleDataObject() = default;
COleDataObject::~COleDataObject() { Release(); }

BOOL COleDataObject::AttachClipboard() {
  Release();
  m_bClipboard = TRUE;
  return TRUE;
}

void COleDataObject::Attach(COleDataSource* pSource) {
  Release();
  m_pSource = pSource;
}

void COleDataObject::Release() {
  m_pSource = nullptr;
  m_bClipboard = FALSE;
  m_enum.clear();
  m_nEnum = 0;
}

COleDataSource* COleDataObject::Detach() {
  COleDataSource* s = m_pSource;
  m_pSource = nullptr;
  return s;
}

std::vector<CLIPFORMAT> COleDataObject::formats() const {
  if (m_pSource) return m_pSource->GetFormats();
  std::vector<CLIPFORMAT> v;
  if (m_bClipboard) {
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) v.push_back((CLIPFORMAT)f);
  }
  return v;
}

void COleDataObject::BeginEnumFormats() {
  m_enum = formats();
  m_nEnum = 0;
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC f) {
  if (m_nEnum >= m_enum.size()) return FALSE;
  if (f) *f = FORMATETC{m_enum[m_nEnum], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  m_nEnum++;
  return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cf, LPFORMATETC) {
  if (m_bClipboard) return IsClipboardFormatAvailable(cf);
  for (CLIPFORMAT f : formats())
    if (f == cf) return TRUE;
  return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cf, LPFORMATETC) {
  if (m_pSource) return m_pSource->CopyGlobalData(cf);
  if (!m_bClipboard || !::OpenClipboard(nullptr)) return nullptr;
  HGLOBAL h = copyGlobal((HGLOBAL)GetClipboardData(cf));
  ::CloseClipboard();
  return h;
}

BOOL COleDataObject::GetData(CLIPFORMAT cf, LPSTGMEDIUM m, LPFORMATETC f) {
  HGLOBAL h = GetGlobalData(cf, f);
  if (!h) return FALSE;
  m->tymed = TYMED_HGLOBAL;
  m->hGlobal = h;
  m->pUnkForRelease = nullptr;
  return TRUE;
}

CFile* COleDataObject::GetFileData(CLIPFORMAT cf, LPFORMATETC f) {
  HGLOBAL h = GetGlobalData(cf, f);
  if (!h) return nullptr;
  CSharedFile* file = new CSharedFile;
  file->SetHandle(h);
  GlobalFree(h);
  return file;
}

// ---- COleDataSource ----
COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource() {
  platform_mfc_ole_source_gone(this);
  Empty();
}

COleDataSource::Entry* COleDataSource::find(CLIPFORMAT cf) {
  for (auto& e : m_entries)
    if (e.cf == cf) return &e;
  return nullptr;
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cf, HGLOBAL h, LPFORMATETC) {
  Entry* e = find(cf);
  if (e) {
    if (e->h && e->h != h) GlobalFree(e->h);
    e->h = h;
    e->file = false;
    return;
  }
  m_entries.push_back(Entry{cf, h, false});
}

void COleDataSource::CacheData(CLIPFORMAT cf, LPSTGMEDIUM m, LPFORMATETC f) {
  if (!m || m->tymed != TYMED_HGLOBAL) return;
  CacheGlobalData(cf, m->hGlobal, f);
}

void COleDataSource::DelayRenderData(CLIPFORMAT cf, LPFORMATETC f) { CacheGlobalData(cf, nullptr, f); }

void COleDataSource::DelayRenderFileData(CLIPFORMAT cf, LPFORMATETC f) {
  CacheGlobalData(cf, nullptr, f);
  find(cf)->file = true;
}

void COleDataSource::Empty() {
  for (auto& e : m_entries)
    if (e.h) GlobalFree(e.h);
  m_entries.clear();
}

std::vector<CLIPFORMAT> COleDataSource::GetFormats() const {
  std::vector<CLIPFORMAT> v;
  for (auto& e : m_entries) v.push_back(e.cf);
  return v;
}

BOOL COleDataSource::OnRenderData(LPFORMATETC f, LPSTGMEDIUM m) {
  HGLOBAL h = nullptr;
  if (OnRenderGlobalData(f, &h) && h) {
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = h;
    m->pUnkForRelease = nullptr;
    return TRUE;
  }
  CSharedFile file;
  if (OnRenderFileData(f, &file)) {
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = file.Detach();
    m->pUnkForRelease = nullptr;
    return TRUE;
  }
  return FALSE;
}

HGLOBAL COleDataSource::CopyGlobalData(CLIPFORMAT cf) {
  Entry* e = find(cf);
  if (!e) return nullptr;
  if (e->h) return copyGlobal(e->h);
  // delayed: rendered afresh for each request
  FORMATETC f{cf, nullptr, DVASPECT_CONTENT, -1, (DWORD)(e->file ? TYMED_FILE : TYMED_HGLOBAL)};
  STGMEDIUM m{TYMED_NULL, nullptr, nullptr};
  if (!OnRenderData(&f, &m)) return nullptr;
  return m.hGlobal;
}

void COleDataSource::SetClipboard() {
  if (!::OpenClipboard(nullptr)) return;
  COleDataSource* old = platform_mfc_ole_take_clipboard();
  EmptyClipboard();
  for (auto& e : m_entries) {
    HGLOBAL h = CopyGlobalData(e.cf);
    if (h) SetClipboardData(e.cf, h);
  }
  ::CloseClipboard();
  if (old && old != this) delete old;
  platform_mfc_ole_set_clipboard(this, &afxOleModuleTag);
}

void PASCAL COleDataSource::FlushClipboard() {
  // the data stays on the clipboard; only the source goes
  delete platform_mfc_ole_take_clipboard();
}

COleDataSource* PASCAL COleDataSource::GetClipboardOwner() { return platform_mfc_ole_clipboard(); }

// ---- COleDropSource ----
COleDropSource::COleDropSource() { m_dwButtonDrop = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON; }

BOOL COleDropSource::OnBeginDrag(CWnd* pWnd) {
  m_bDragStarted = FALSE;
  HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!h) return m_bDragStarted = TRUE;
  // a click whose release has gone by already is no drag
  if (platform::ui::ReleasePast(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) return FALSE;
  ::SetCapture(h);
  HWND tracker = createTracker();
  UINT_PTR timer = ::SetTimer(tracker, 1, nDragDelay, nullptr);
  ULONGLONG until = GetTickCount64() + nDragDelay;
  while (!m_bDragStarted) {
    if (::GetCapture() != h) break;
    if (platform::ui::ReleasePast(MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) break;  // clicked, the release taken elsewhere
    MSG m;
    if (!::GetMessage(&m, nullptr, 0, 0)) {
      ::PostQuitMessage((int)m.wParam);
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      AfxOleDragStart* start = platform_mfc_ole_drag_start();
      start->known = true;
      start->point = m.pt;
      if (!m_rectStartDrag.PtInRect(m.pt)) m_bDragStarted = TRUE;
    } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_MBUTTONUP) {
      break;  // clicked, not dragged
    } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      break;
    } else if (m.message == WM_TIMER && m.hwnd == tracker) {
      if (GetTickCount64() >= until) m_bDragStarted = TRUE;
    } else if (!isMouseMessage(m.message)) {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
    }
  }
  ::KillTimer(tracker, timer);
  ::DestroyWindow(tracker);
  if (!m_bDragStarted && ::GetCapture() == h) ::ReleaseCapture();
  return m_bDragStarted;
}

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) {
  if (bEscapePressed || (m_dwButtonCancel & dwKeyState)) return DRAGDROP_S_CANCEL;
  if (!(dwKeyState & m_dwButtonDrop)) return DRAGDROP_S_DROP;
  return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT dropEffect) {
  ::SetCursor(::LoadCursor(nullptr, (dropEffect & ~DROPEFFECT_SCROLL) ? IDC_ARROW : IDC_NO));
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- the drag loop ----
DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource) {
  COleDropSource defaultSource;
  COleDropSource* src = pDropSource ? pDropSource : &defaultSource;
  POINT pt;
  ::GetCursorPos(&pt);
  if (lpRectStartDrag) {
    src->m_rectStartDrag = *lpRectStartDrag;
  } else {
    src->m_rectStartDrag.SetRect(pt.x, pt.y, pt.x + 1, pt.y + 1);
    src->m_rectStartDrag.InflateRect((int)COleDropSource::nDragMinDist, (int)COleDropSource::nDragMinDist);
  }
  // the drag belongs to the window that has the mouse
  HWND hSource = ::GetCapture();
  if (!hSource) hSource = ::WindowFromPoint(pt);
  if (!hSource) hSource = ::GetActiveWindow();
  // the button that started the drag counts as held until a message says otherwise
  DWORD buttons = MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0 && GetKeyState(VK_LBUTTON) >= 0) buttons = MK_RBUTTON;
  AfxOleDragStart* start = platform_mfc_ole_drag_start();
  start->known = false;
  start->point = pt;
  if (!src->OnBeginDrag(CWnd::FromHandle(hSource))) return DROPEFFECT_NONE;
  if (hSource && ::GetCapture() != hSource) ::SetCapture(hSource);
  if (!start->known) ::GetCursorPos(&start->point);
  pt = start->point;

  COleDataObject data;
  data.Attach(this);
  // the target, and the window object its own copy of the framework has
  COleDropTarget* target = nullptr;
  CWnd* (*wndOf)(HWND) = nullptr;
  HWND hTarget = nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  DWORD keys = keyState(nullptr, buttons);

  auto over = [&](bool entering) {
    CWnd* w = wndOf(hTarget);
    CPoint cp = clientPoint(hTarget, pt);
    DROPEFFECT e = target->OnDragScroll(w, keys, cp);
    if (!(e & DROPEFFECT_SCROLL))
      e = entering ? target->OnDragEnter(w, &data, keys, cp) : target->OnDragOver(w, &data, keys, cp);
    effect = filterEffect(e, dwEffects);
  };
  auto track = [&] {
    HWND hw = nullptr;
    AfxOleTargetEntry found{};
    if (!platform_mfc_ole_find(::WindowFromPoint(pt), &hw, &found)) found = AfxOleTargetEntry{};
    if (found.target != target || hw != hTarget) {
      if (target) target->OnDragLeave(wndOf(hTarget));
      target = found.target;
      wndOf = found.wndOf;
      hTarget = hw;
      effect = DROPEFFECT_NONE;
      if (target) over(true);
    } else if (target) {
      over(false);
    }
    src->GiveFeedback(effect);
  };
  track();

  HWND tracker = createTracker();
  // the target hears again while the mouse rests (to scroll, for one)
  UINT_PTR timer = ::SetTimer(tracker, 1, COleDropTarget::nScrollInterval, nullptr);
  DROPEFFECT result = DROPEFFECT_NONE;
  for (;;) {
    MSG m;
    BOOL escape = FALSE;
    if (hSource && ::GetCapture() != hSource) {
      escape = TRUE;  // the capture went elsewhere
    } else if (buttons && platform::ui::ReleasePast(buttons)) {
      // the release went to someone else: the drag ends where the mouse is
      keys = keyState(nullptr, buttonsHeld());
      buttons = keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
      ::GetCursorPos(&pt);
      track();
    } else if (!::GetMessage(&m, nullptr, 0, 0)) {
      ::PostQuitMessage((int)m.wParam);
      if (target) target->OnDragLeave(wndOf(hTarget));
      break;
    } else if (isMouseMessage(m.message)) {
      pt = m.pt;
      keys = keyState(&m, buttons);
      buttons = keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
      if (m.message == WM_MOUSEMOVE) track();
    } else if (isKeyMessage(m.message)) {
      if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_ESCAPE) escape = TRUE;
      DWORD k = keyState(nullptr, buttons);
      if (k != keys) {
        keys = k;
        if (target) over(false);  // a modifier changes the effect
        src->GiveFeedback(effect);
      }
    } else if (m.message == WM_TIMER && m.hwnd == tracker) {
      if (target) over(false);
      continue;
    } else {
      ::TranslateMessage(&m);
      ::DispatchMessage(&m);
      continue;
    }
    if (hSource && ::GetCapture() != hSource) escape = TRUE;
    SCODE sc = src->QueryContinueDrag(escape, keys);
    if (sc == DRAGDROP_S_CANCEL) {
      if (target) target->OnDragLeave(wndOf(hTarget));
      break;
    }
    if (sc == DRAGDROP_S_DROP) {
      if (!target) break;
      CWnd* w = wndOf(hTarget);
      CPoint cp = clientPoint(hTarget, pt);
      if ((effect & ~DROPEFFECT_SCROLL) == DROPEFFECT_NONE) {
        target->OnDragLeave(w);  // a refused drop is a leave
        break;
      }
      DROPEFFECT dflt = filterEffect(target->OnDragOver(w, &data, keys, cp), dwEffects) & ~DROPEFFECT_SCROLL;
      DROPEFFECT e = target->OnDropEx(w, &data, dflt, dwEffects, cp);
      if (e == (DROPEFFECT)-1) result = target->OnDrop(w, &data, dflt, cp) ? dflt : DROPEFFECT_NONE;
      else result = filterEffect(e, dwEffects) & ~DROPEFFECT_SCROLL;
      break;
    }
  }
  ::KillTimer(tracker, timer);
  ::DestroyWindow(tracker);
  if (hSource && ::GetCapture() == hSource) ::ReleaseCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return result;
}

// ---- COleDropTarget ----
COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* pWnd) {
  HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
  if (!h) return FALSE;
  const AfxOleTargetEntry entry{this, wndOfHere, &afxOleModuleTag};
  if (!platform_mfc_ole_register(h, &entry)) return FALSE;  // one target per window
  m_hWnd = h;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  platform_mfc_ole_revoke(m_hWnd, this);
  m_hWnd = nullptr;
}

COleDropTarget* PASCAL COleDropTarget::FindTarget(HWND h, HWND* phTarget) {
  AfxOleTargetEntry entry{};
  return platform_mfc_ole_find(h, phTarget, &entry) ? entry.target : nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return (DROPEFFECT)-1; }
void COleDropTarget::OnDragLeave(CWnd*) {}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint) { return DROPEFFECT_NONE; }
