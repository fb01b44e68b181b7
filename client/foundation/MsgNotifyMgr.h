#pragma once
// Numbered groups of windows that want to hear of an event. A notifier sends
// (or posts) one message to every window of a group.
//
// The registry is shared by the window thread and by the threads that handle
// broadcasts and timers, so it keeps its own lock; a notification works on a
// snapshot of the group taken under the lock and sends without holding it
// (a sent message may register or unregister windows itself), and a window
// that has been destroyed without unregistering is skipped, never called.
#include <map>
#include <mutex>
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

private:
    std::mutex m_lock;
    std::map<int, HwndList> m_groups;
};
