#pragma once
// Helpers of the business data layer's tests: a window registered for
// notification groups that keeps what it is sent, and a fixed local time
// zone.
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <utility>
#include <vector>

#include "client/foundation/MsgNotifyMgr.h"
#include "platform/winuser.h"

namespace businesstest {

// A window of the window layer registered for notification groups; it keeps
// every message it is sent from WM_USER up, with its parameters.
class NotifyRecorder {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    explicit NotifyRecorder(std::vector<int> groups) : m_groups(std::move(groups))
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = "TradeNotifyRecorder";
        RegisterClass(&wc);
        m_hwnd = CreateWindowEx(0, "TradeNotifyRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        for (int g : m_groups)
            CMsgNotifyMgr::Instance().Register(g, m_hwnd);
        Messages().clear();
    }
    ~NotifyRecorder()
    {
        for (int g : m_groups)
            CMsgNotifyMgr::Instance().Unregister(g, m_hwnd);
        DestroyWindow(m_hwnd);
    }
    // The messages of that number received so far.
    std::vector<Message> Of(UINT msg) const
    {
        std::vector<Message> out;
        for (const Message& m : Messages())
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    void Clear() { Messages().clear(); }

private:
    static std::vector<Message>& Messages()
    {
        static std::vector<Message> messages;
        return messages;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l)
    {
        if (msg >= WM_USER)
            Messages().push_back({msg, w, l});
        return DefWindowProc(h, msg, w, l);
    }
    std::vector<int> m_groups;
    HWND m_hwnd = nullptr;
};

// While it lives, local time is China Standard Time, which has no daylight
// saving.
class FixedZone {
public:
    FixedZone()
    {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    ~FixedZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

}  // namespace businesstest
