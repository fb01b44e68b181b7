#pragma once
// Helpers of the business data layer's tests: a window registered for
// notification groups that keeps what it is sent, a fixed local time zone,
// and a program folder of its own with the offline mode's canned answers.
#include <windows.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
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

// A temporary program folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        char pattern[] = "/tmp/business-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? std::string(made) + "/" : std::string();
    }
    ~TempFolder()
    {
        if (!m_path.empty()) {
            const std::string command = "rm -rf '" + m_path + "'";
            if (std::system(command.c_str()) != 0) {
            }
        }
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + name; }
    void Write(const std::string& name, const std::string& text) const
    {
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            mkdir((m_path + name.substr(0, slash)).c_str(), 0755);
        std::ofstream(m_path + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_path + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string m_path;
};

}  // namespace businesstest
