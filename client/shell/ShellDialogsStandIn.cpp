/*
 * Runs the seat dialog through the installed runner or, without one, returns the preset answer and
 * records the parameter it was asked with; one lock guards this shared state.
 */
#include "client/shell/ShellDialogs.h"

#include <mutex>

#include "client/foundation/MessageBoxSeam.h"

namespace {
std::mutex g_seatLock;
int g_seatResult = IDCANCEL;
SeatDialogRunner g_seatRunner = nullptr;
std::string g_seat, g_lastParam;
}  // namespace

void InstallSeatDialog(SeatDialogRunner runner) {
  std::lock_guard<std::mutex> g(g_seatLock);
  g_seatRunner = runner;
}

int CSeatDlg::DoModal() {
  SeatDialogRunner runner;
  {
    std::lock_guard<std::mutex> g(g_seatLock);
    // Copied out so that the lock is free while the runner shows its dialog.
    runner = g_seatRunner;
  }
  if (runner) return runner(m_param, m_seat);
  std::lock_guard<std::mutex> g(g_seatLock);
  g_lastParam = m_param;
  if (g_seatResult == IDOK) m_seat = g_seat;
  return g_seatResult;
}

void SeatDlgStandIn::SetAnswer(int result, const std::string& seat) {
  std::lock_guard<std::mutex> g(g_seatLock);
  g_seatResult = result;
  g_seat = seat;
}
std::string SeatDlgStandIn::LastParam() {
  std::lock_guard<std::mutex> g(g_seatLock);
  return g_lastParam;
}
void SeatDlgStandIn::Reset() {
  // SetAnswer takes the same non-recursive lock, so it must finish before Reset locks.
  SeatDlgStandIn::SetAnswer(IDCANCEL, "");
  std::lock_guard<std::mutex> g(g_seatLock);
  g_lastParam.clear();
}
