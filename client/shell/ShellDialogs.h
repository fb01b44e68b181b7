#pragma once
// The busy and seat dialogs of the client shell, as stand-ins: the busy
// dialog shows nothing but keeps its modal contract (DoModal returns when it
// is ended from outside with OK or Cancel, or with Cancel once its time has
// passed); the seat dialog shows nothing and gives the answer a test has set
// (Cancel when none is set).
#include <condition_variable>
#include <mutex>
#include <string>

class CBusyDlg {
public:
    // The time in milliseconds after which the dialog ends itself with Cancel.
    void SetTime(int ms);
    // Runs modally; returns IDOK or IDCANCEL.
    int DoModal();
    // Ends a running dialog with the given result (a call before DoModal is
    // forgotten, as a window that does not exist cannot be ended).
    void EndDialog(int result);
    bool IsShowing();

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_timeMs = 0;
    bool m_showing = false;
    bool m_ended = false;
    int m_result = 0;
};

class CSeatDlg {
public:
    CSeatDlg() = default;
    std::string m_param;  // set by the caller before DoModal
    std::string m_seat;   // the chosen seat after OK
    int DoModal();
};

struct SeatDlgStandIn {
    static void SetAnswer(int result, const std::string& seat);
    static std::string LastParam();
    static void Reset();
};
