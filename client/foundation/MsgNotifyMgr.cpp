/*
 * Delivers window messages to numbered groups of windows and runs tasks on one chosen thread
 * through a hidden window. Notify copies the group under m_lock and sends after releasing it, so a
 * handler may register or unregister windows. AttachWindowThread must be called on the thread that
 * is to run the tasks, and that thread must pump messages. While no thread is attached,
 * RunOnWindowThread runs the task on its caller.
 */
#include "MsgNotifyMgr.h"

#include <algorithm>

#include "platform/winuser.h"

int HwndList::IndexOf(HWND h) const {
  auto it = std::find(m_handles.begin(), m_handles.end(), h);
  return it == m_handles.end() ? -1 : static_cast<int>(it - m_handles.begin());
}

void HwndList::AddUnique(HWND h) {
  if (IndexOf(h) < 0) m_handles.push_back(h);
}

void HwndList::Remove(HWND h) {
  int i = IndexOf(h);
  if (i >= 0) m_handles.erase(m_handles.begin() + i);
}

int HwndList::NotifyAll(UINT msg, WPARAM wParam, LPARAM lParam, bool post) const {
  for (HWND h : m_handles) {
    // Checked just before each delivery, since an earlier handler may have destroyed this window.
    // Dead handles stay in the list until unregistered.
    if (!::IsWindow(h)) continue;
    if (post) ::PostMessage(h, msg, wParam, lParam);
    else ::SendMessage(h, msg, wParam, lParam);
  }
  return Count();
}

CMsgNotifyMgr& CMsgNotifyMgr::Instance() {
  static CMsgNotifyMgr mgr;
  return mgr;
}

void CMsgNotifyMgr::Register(int group, HWND h) {
  std::lock_guard<std::mutex> g(m_lock);
  m_groups[group].AddUnique(h);
}

void CMsgNotifyMgr::Unregister(int group, HWND h) {
  std::lock_guard<std::mutex> g(m_lock);
  m_groups[group].Remove(h);
}

int CMsgNotifyMgr::Notify(int group, UINT msg, WPARAM wParam, LPARAM lParam, bool post) {
  HwndList snapshot;
  {
    std::lock_guard<std::mutex> g(m_lock);
    snapshot = m_groups[group];
  }
  return snapshot.NotifyAll(msg, wParam, lParam, post);
}

namespace {
// The message that carries a queued task to the window thread (lParam the
// task, owned by the message).
constexpr UINT kRunTaskMsg = WM_APP + 0x3A1;
constexpr const char* kDispatchClass = "CfNotifyDispatch";
using Task = std::function<void()>;
}  // namespace

LRESULT CALLBACK CMsgNotifyMgr::DispatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kRunTaskMsg) {
    // Takes ownership before the call, so the task is freed even if it throws.
    std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
    (*task)();
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

bool CMsgNotifyMgr::AttachWindowThread() {
  DetachWindowThread();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &DispatchProc;
  wc.lpszClassName = kDispatchClass;
  ::RegisterClass(&wc);
  // A repeated attach finds the class already registered, which is enough here, so only the window
  // is checked.
  HWND window = ::CreateWindowEx(0, kDispatchClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) return false;
  std::lock_guard<std::mutex> g(m_lock);
  m_dispatch = window;
  m_windowThread = std::this_thread::get_id();
  return true;
}

void CMsgNotifyMgr::DetachWindowThread() {
  HWND window;
  {
    std::lock_guard<std::mutex> g(m_lock);
    window = m_dispatch;
    // Cleared before the queue is drained, so later tasks run on their callers. Call this on the
    // attached thread: a window's messages can be removed, and the window destroyed, only by the
    // thread that created it.
    m_dispatch = nullptr;
    m_windowThread = std::thread::id();
  }
  if (window == nullptr) return;
  MSG pending;
  while (::PeekMessage(&pending, window, kRunTaskMsg, kRunTaskMsg, PM_REMOVE)) {
    // every filter takes the program's end too: it goes back in the queue
    if (pending.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(pending.wParam));
      break;
    }
    // Tasks still queued are dropped without running; destroying the window alone would leak them.
    delete reinterpret_cast<Task*>(pending.lParam);
  }
  ::DestroyWindow(window);
}

void CMsgNotifyMgr::RunOnWindowThread(std::function<void()> task) {
  HWND window;
  {
    std::lock_guard<std::mutex> g(m_lock);
    window = m_dispatch;
    // On the window thread itself the task runs at once, ahead of tasks already queued.
    if (window != nullptr && m_windowThread == std::this_thread::get_id()) window = nullptr;
  }
  if (window == nullptr) {
    task();
    return;
  }
  auto* queued = new Task(std::move(task));
  // A window thread that has gone takes no more work; its windows are gone.
  if (!::PostMessage(window, kRunTaskMsg, 0, reinterpret_cast<LPARAM>(queued))) delete queued;
}
