/*
 * Passes the messages of subclassed windows to watchers, and separately keeps a registry of
 * windows hooked by several objects. SubclassWindow installs the shared MsgPassWndProc and enters
 * the object in s_handleMap; each message is then looked up there and handed to WindowProc, which
 * runs the watchers around the saved procedure. The map must therefore last until the windows are
 * unsubclassed. CWndProcDataMgr is independent of this: it replaces no procedure itself and only
 * records what callers pass to Add and Remove.
 */
#include "client/controls/WndMsgPass.h"

#include <algorithm>
#include <vector>

#include "client/foundation/RegisteredMsgs.h"

std::map<HWND, CWndMsgPassHandle*>* CWndMsgPassHandle::s_handleMap = nullptr;

// An object has room for one window and one saved procedure, so it must be unsubclassed before it
// is used for another window.
BOOL CWndMsgPassHandle::SubclassWindow(HWND window) {
  if (!::IsWindow(window) || FindHandle(window)) return FALSE;
  // The map is made on first use when the program has not made it yet, so
  // that the entry below is never lost.
  CreateHandleMap();
  m_savedProcedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndMsgPassHandle::MsgPassWndProc)));
  m_window = window;
  InsertHandle(window, this);
  return TRUE;
}

void CWndMsgPassHandle::UnsubclassWindow() {
  // The procedure goes back before the map entry is erased, so the window does not point to the
  // shared procedure without an entry to route it.
  if (m_window && ::IsWindow(m_window) && m_savedProcedure)
    ::SetWindowLongPtr(m_window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_savedProcedure));
  // Must come before m_window is cleared, because EraseHandle finds the entry by it.
  EraseHandle(this);
  m_window = nullptr;
  m_savedProcedure = nullptr;
}

void CWndMsgPassHandle::AddHandler(IMsgPassHandleInterface* handler) {
  if (handler && std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
    m_handlers.push_back(handler);
}

void CWndMsgPassHandle::AddListenerWindow(HWND listener) {
  // Unlike handlers, windows are not checked for duplicates: one added twice is notified twice.
  if (listener) m_listenerWindows.push_back(listener);
}

// Listener windows come before handlers in both rounds, and the answer is the window's own. The
// members are read again after the saved procedure returns, so this object must outlive the
// message. A watcher added during the message sees its end without having seen its beginning.
LRESULT CWndMsgPassHandle::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Copies, so that a handler that adds another while a message runs does
  // not disturb the walk; each walk takes the list as it was at its start.
  const std::vector<HWND> listeners(m_listenerWindows.begin(), m_listenerWindows.end());
  for (HWND listener : listeners) ::SendMessage(listener, RegisteredMsgs::MsgPassMsgProcBegin(), wParam, lParam);
  const std::vector<IMsgPassHandleInterface*> handlers(m_handlers.begin(), m_handlers.end());
  for (IMsgPassHandleInterface* handler : handlers) handler->OnMsgProcBegin(window, message, wParam, lParam);

  // A saved procedure has to be run through CallWindowProc, since Windows may return a special
  // handle in place of a plain function address.
  const LRESULT result = m_savedProcedure ? ::CallWindowProc(m_savedProcedure, window, message, wParam, lParam)
                                          : ::DefWindowProc(window, message, wParam, lParam);

  const std::vector<HWND> endListeners(m_listenerWindows.begin(), m_listenerWindows.end());
  for (HWND listener : endListeners) ::SendMessage(listener, RegisteredMsgs::MsgPassMsgProcEnd(), wParam, lParam);
  const std::vector<IMsgPassHandleInterface*> endHandlers(m_handlers.begin(), m_handlers.end());
  for (IMsgPassHandleInterface* handler : endHandlers) handler->OnMsgProcEnd(window, message, wParam, lParam);
  return result;
}

LRESULT CALLBACK CWndMsgPassHandle::MsgPassWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWndMsgPassHandle* handle = FindHandle(window)) return handle->WindowProc(window, message, wParam, lParam);
  return 1;
}

void CWndMsgPassHandle::CreateHandleMap() {
  if (!s_handleMap) s_handleMap = new std::map<HWND, CWndMsgPassHandle*>;
}

// Deletes only the map; the handle objects belong to their owners.
void CWndMsgPassHandle::DestroyHandleMap() {
  delete s_handleMap;
  s_handleMap = nullptr;
}

CWndMsgPassHandle* CWndMsgPassHandle::FindHandle(HWND window) {
  if (!s_handleMap) return nullptr;
  const auto found = s_handleMap->find(window);
  return found == s_handleMap->end() ? nullptr : found->second;
}

bool CWndMsgPassHandle::InsertHandle(HWND window, CWndMsgPassHandle* handle) {
  if (!s_handleMap) return false;
  // emplace keeps an existing entry and returns false, so a window's first handle is not replaced.
  return s_handleMap->emplace(window, handle).second;
}

void CWndMsgPassHandle::EraseHandle(CWndMsgPassHandle* handle) {
  if (!s_handleMap || !handle->m_window) return;
  const auto found = s_handleMap->find(handle->m_window);
  // Erases only this object's own entry, never one that another object holds for the same window.
  if (found != s_handleMap->end() && found->second == handle) s_handleMap->erase(found);
}

CWndProcDataMgr& CWndProcDataMgr::Instance() {
  static CWndProcDataMgr instance;
  return instance;
}

// Frees the records but not the listeners, which are only stored as pointers.
CWndProcDataMgr::~CWndProcDataMgr() {
  for (auto& record : m_records) delete record.second;
}

WndProcData* CWndProcDataMgr::Find(HWND window) {
  CVeltraGuard guard(m_lock);
  const auto found = m_records.find(window);
  return found == m_records.end() ? nullptr : found->second;
}

int CWndProcDataMgr::GetProcData(HWND window, WndProcData& data) {
  CVeltraGuard guard(m_lock);
  // Find locks again on the same thread, so m_lock has to allow nested locking. Holding it here
  // keeps the record from being removed before it is copied.
  WndProcData* record = Find(window);
  if (!record) return 0;
  data = *record;
  return int(record->listeners.size());
}

bool CWndProcDataMgr::Contains(HWND window) {
  CVeltraGuard guard(m_lock);
  return Find(window) != nullptr;
}

void CWndProcDataMgr::Add(HWND window, void* listener, WNDPROC procedure) {
  CVeltraGuard guard(m_lock);
  if (WndProcData* record = Find(window)) {
    // Repeated listeners are kept, and each needs its own Remove: from A, B, A one removal of A
    // leaves B, A.
    record->listeners.push_back(listener);
    return;
  }
  WndProcData* record = new WndProcData;
  record->firstProcedure = procedure;
  record->listeners.push_back(listener);
  m_records[window] = record;
}

void CWndProcDataMgr::Remove(HWND window, void* listener) {
  if (!window) return;
  CVeltraGuard guard(m_lock);
  const auto found = m_records.find(window);
  if (found == m_records.end()) return;
  auto& listeners = found->second->listeners;
  const auto entry = std::find(listeners.begin(), listeners.end(), listener);
  // An unknown listener changes nothing.
  if (entry == listeners.end()) return;
  listeners.erase(entry);
  if (listeners.empty()) {
    // Ends the life of the list that `listeners` refers to, so nothing may use it from here on;
    // the iterator stays valid for the erase.
    delete found->second;
    m_records.erase(found);
  }
}
