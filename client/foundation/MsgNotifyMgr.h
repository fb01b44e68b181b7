#pragma once
// Numbered groups of windows that want to hear of an event. A notifier sends
// (or posts) one message to every window of a group.
//
// The registry is shared by the window thread and by the threads that handle
// broadcasts and timers, so it keeps its own lock; a notification works on a
// snapshot of the group taken under the lock and sends without holding it
// (a sent message may register or unregister windows itself), and a window
// that has been destroyed without unregistering is skipped, never called.
//
// The broadcast, quote and worker threads never send to windows themselves:
// NotifyCopy hands a copy of the record to the window thread, which sends it
// there to the group's windows (each reads it while it is alive, as with a
// sent record) and frees it afterwards. Until a window thread is attached
// the copy is sent on the calling thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>

class HwndList {
 public:
  int IndexOf(HWND h) const;
  void AddUnique(HWND h);
  void Remove(HWND h);
  // Sends (or posts) to every live window in registration order; returns
  // the number of handles in the list.
  int NotifyAll(UINT msg, WPARAM wParam, LPARAM lParam, bool post) const;
  int Count() const { return static_cast<int>(m_handles.size()); }
  const std::vector<HWND>& Handles() const { return m_handles; }

 private:
  std::vector<HWND> m_handles;
};

class CMsgNotifyMgr {
 public:
  static CMsgNotifyMgr& Instance();

  void Register(int group, HWND h);
  void Unregister(int group, HWND h);
  // The number of windows in the group when the notification started.
  int Notify(int group, UINT msg, WPARAM wParam, LPARAM lParam, bool post = false);

  // Sends a copy of the record (wParam its address) to the group on the
  // window thread.
  template <class Record>
  void NotifyCopy(int group, UINT msg, const Record& record, LPARAM lParam = 0) {
    std::shared_ptr<Record> copy = std::make_shared<Record>(record);
    RunOnWindowThread(
        [this, group, msg, copy, lParam] { Notify(group, msg, reinterpret_cast<WPARAM>(copy.get()), lParam); });
  }
  // Runs the task on the window thread: at once when called there or when
  // no window thread is attached, otherwise queued to it.
  void RunOnWindowThread(std::function<void()> task);
  // The calling thread becomes the window thread (a hidden window of its
  // own takes the queued tasks); false when its window cannot be made.
  bool AttachWindowThread();
  // Drops the tasks still queued and forgets the window thread.
  void DetachWindowThread();

 private:
  static LRESULT CALLBACK DispatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::mutex m_lock;
  std::map<int, HwndList> m_groups;
  HWND m_dispatch = nullptr;  // under m_lock
  std::thread::id m_windowThread;
};
