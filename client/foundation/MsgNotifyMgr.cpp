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
        if (!::IsWindow(h)) continue;
        if (post)
            ::PostMessage(h, msg, wParam, lParam);
        else
            ::SendMessage(h, msg, wParam, lParam);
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
