// The application context's seat and busy dialogs, which are the shell's:
// members of the context that the shell compiles.
#include <memory>

#include "client/foundation/AppContext.h"
#include "client/shell/BusyDlg.h"
#include "client/shell/ShellDialogs.h"

// m_seat changes only after IDOK and under m_lock; any other result leaves the old seat.
int CAppContext::SwitchSeat(const std::string& param) {
  CSeatDlg dlg;
  dlg.m_param = param;
  const int result = dlg.DoModal();
  if (result == IDOK) {
    CVeltraGuard g(m_lock);
    m_seat = dlg.m_seat;
  }
  return result;
}

bool CAppContext::ShowBusyDialog(int timeMs) {
  bool expected = false;
  // The exchange lets one caller through; a call made while m_busy is set returns false without a
  // dialog.
  if (!m_busy.compare_exchange_strong(expected, true)) return false;
  std::shared_ptr<CBusyDlg> dlg;
  {
    CVeltraGuard g(m_lock);
    if (m_busyDlg == nullptr) m_busyDlg = std::make_shared<CBusyDlg>();
    // The copied pointer keeps the dialog alive and lets DoModal run with m_lock released, so
    // CloseBusyDialog can take it.
    dlg = m_busyDlg;
  }
  dlg->SetTimeout(timeMs);
  const int result = dlg->DoModal();
  m_busy.store(false);
  return result == IDOK;
}

void CAppContext::CloseBusyDialog(bool ok) {
  std::shared_ptr<CBusyDlg> dlg;
  {
    CVeltraGuard g(m_lock);
    dlg = m_busyDlg;
  }
  if (dlg != nullptr) dlg->EndBusy(ok);
  m_busy.store(false);
}
