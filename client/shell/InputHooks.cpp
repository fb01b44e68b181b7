/*
 * Forwards the mouse and keyboard input of one thread to registered listeners. The first Instance
 * call installs the hook for the calling thread, so it has to come from the thread whose input is
 * wanted. Procedure filters an event, Dispatch chooses the listener method, and EachListener makes
 * the calls under the same lock that guards Add, Remove and Contains. Whether or not listeners
 * were called, the event then goes on to the next hook.
 */
#include "client/shell/InputHooks.h"

#include <new>

namespace {
// Calls `call` for each listener in address order. The next listener is
// taken before the current one is called and looked up again afterwards,
// so a listener may remove or add itself (or others) while it is called.
template <class Listener, class Call>
void EachListener(CVeltraMutex& lock, std::set<Listener*>& listeners, const Call& call) {
  // The lock stays held during the calls: other threads wait in Add and Remove, while a listener
  // that uses them takes it again on the same thread.
  CVeltraGuard guard(lock);
  auto it = listeners.begin();
  while (it != listeners.end()) {
    Listener* current = *it;
    auto next = std::next(it);
    Listener* following = next == listeners.end() ? nullptr : *next;
    call(current);
    // The round ends with the listener that was last when its call began; one added behind it
    // during that call first hears the next event.
    if (!following) break;
    // The call may have erased the element an iterator points to, so the place is searched anew.
    // `following` serves only as a search key here and may already be gone: with listeners at
    // 0x10, 0x20 and 0x30, if 0x10 removes 0x20, the search finds 0x30.
    it = listeners.lower_bound(following);
  }
}

template <class Listener>
bool AddListener(CVeltraMutex& lock, std::set<Listener*>& listeners, Listener* listener) {
  if (!listener) return false;
  CVeltraGuard guard(lock);
  try {
    listeners.insert(listener);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
}  // namespace

// ---- mouse ----

MouseHook& MouseHook::Instance() {
  static MouseHook instance;
  return instance;
}

MouseHook::MouseHook() { m_hook = ::SetWindowsHookEx(WH_MOUSE, Procedure, nullptr, ::GetCurrentThreadId()); }

MouseHook::~MouseHook() {
  if (m_hook) ::UnhookWindowsHookEx(m_hook);
}

bool MouseHook::Add(Notify* listener) { return AddListener(m_lock, m_listeners, listener); }

void MouseHook::Remove(Notify* listener) {
  CVeltraGuard guard(m_lock);
  m_listeners.erase(listener);
}

bool MouseHook::Contains(Notify* listener) {
  CVeltraGuard guard(m_lock);
  return m_listeners.count(listener) != 0;
}

void MouseHook::Dispatch(UINT message, const MOUSEHOOKSTRUCT& data) {
  void (Notify::*operation)(const MOUSEHOOKSTRUCT&) = nullptr;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      operation = &Notify::OnMouseMove;
      break;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      operation = &Notify::OnLButtonDown;
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      operation = &Notify::OnLButtonUp;
      break;
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      operation = &Notify::OnMButtonDown;
      break;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      operation = &Notify::OnRButtonDown;
      break;
    // Other messages, such as double clicks and the release of the middle or right button, reach
    // no listener.
    default:
      return;
  }
  EachListener(m_lock, m_listeners, [&](Notify* listener) { (listener->*operation)(data); });
}

LRESULT CALLBACK MouseHook::Procedure(int code, WPARAM wParam, LPARAM lParam) {
  MouseHook& self = Instance();
  // The system passes HC_NOREMOVE instead of HC_ACTION for a message that is only peeked at, so
  // listeners hear of it when it is removed from the queue.
  if (code == HC_ACTION && lParam)
    self.Dispatch(static_cast<UINT>(wParam), *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam));
  return ::CallNextHookEx(self.m_hook, code, wParam, lParam);
}

// ---- keyboard ----

KeyboardHook& KeyboardHook::Instance() {
  static KeyboardHook instance;
  return instance;
}

KeyboardHook::KeyboardHook() { m_hook = ::SetWindowsHookEx(WH_KEYBOARD, Procedure, nullptr, ::GetCurrentThreadId()); }

KeyboardHook::~KeyboardHook() {
  if (m_hook) ::UnhookWindowsHookEx(m_hook);
}

bool KeyboardHook::Add(Notify* listener) { return AddListener(m_lock, m_listeners, listener); }

void KeyboardHook::Remove(Notify* listener) {
  CVeltraGuard guard(m_lock);
  m_listeners.erase(listener);
}

bool KeyboardHook::Contains(Notify* listener) {
  CVeltraGuard guard(m_lock);
  return m_listeners.count(listener) != 0;
}

void KeyboardHook::Dispatch(WPARAM wParam, LPARAM lParam) {
  EachListener(m_lock, m_listeners, [&](Notify* listener) { listener->OnKeyDown(wParam, lParam); });
}

LRESULT CALLBACK KeyboardHook::Procedure(int code, WPARAM wParam, LPARAM lParam) {
  KeyboardHook& self = Instance();
  // Bit 31 of the key data is set for a key going up.
  if (code == HC_ACTION && (static_cast<DWORD>(lParam) & 0x80000000u) == 0) self.Dispatch(wParam, lParam);
  return ::CallNextHookEx(self.m_hook, code, wParam, lParam);
}
