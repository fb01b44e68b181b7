#include "client/shell/ShellDialogs.h"

#include <chrono>

#include "client/shell/MessageBoxSeam.h"

void CBusyDlg::SetTime(int ms)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_timeMs = ms;
}

int CBusyDlg::DoModal()
{
    std::unique_lock<std::mutex> g(m_lock);
    m_showing = true;
    m_ended = false;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(m_timeMs > 0 ? m_timeMs : 0);
    if (!m_cv.wait_until(g, until, [this] { return m_ended; }))
        m_result = IDCANCEL;  // the time has passed
    m_showing = false;
    m_ended = false;
    return m_result;
}

void CBusyDlg::EndDialog(int result)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_showing)
        return;
    m_result = result;
    m_ended = true;
    m_cv.notify_all();
}

bool CBusyDlg::IsShowing()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_showing;
}

namespace {
std::mutex g_seatLock;
int g_seatResult = IDCANCEL;
std::string g_seat, g_lastParam;
}  // namespace

int CSeatDlg::DoModal()
{
    std::lock_guard<std::mutex> g(g_seatLock);
    g_lastParam = m_param;
    if (g_seatResult == IDOK)
        m_seat = g_seat;
    return g_seatResult;
}

void SeatDlgStandIn::SetAnswer(int result, const std::string& seat)
{
    std::lock_guard<std::mutex> g(g_seatLock);
    g_seatResult = result;
    g_seat = seat;
}
std::string SeatDlgStandIn::LastParam() { std::lock_guard<std::mutex> g(g_seatLock); return g_lastParam; }
void SeatDlgStandIn::Reset() { SeatDlgStandIn::SetAnswer(IDCANCEL, ""); std::lock_guard<std::mutex> g(g_seatLock); g_lastParam.clear(); }
