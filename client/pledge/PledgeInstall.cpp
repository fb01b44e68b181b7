#include "client/pledge/PledgeInstall.h"

#include "client/pledge/EtfBindDlg.h"
#include "client/pledge/EtfTradeDlg.h"
#include "client/pledge/ImpawnCancelDlg.h"
#include "client/pledge/ImpawnDlg.h"
#include "client/pledge/LendDlg.h"
#include "client/shell/ServiceWindows.h"

namespace {
// A window made as a child of the main window becomes a free pop-up with a
// caption.
template <class Window>
CWnd* MakeWindow(CWnd* mainWindow) {
  auto* window = new Window(mainWindow, true);
  if (!window->Create(mainWindow) || !::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  window->SetParent(nullptr);
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  return window;
}
}  // namespace

void InstallClientPledge() {
  InstallServiceWindow(kImpawnCommand, &MakeWindow<CImpawnDlg>);
  InstallServiceWindow(kLendCommand, &MakeWindow<CLendDlg>);
  InstallServiceWindow(kImpawnCancelCommand, &MakeWindow<CImpawnCancelDlg>);
  InstallServiceWindow(kEtfTradeCommand, &MakeWindow<CEtfTradeDlg>);
  InstallServiceWindow(kEtfBindCommand, &MakeWindow<CEtfBindDlg>);
}

void UninstallClientPledge() {
  UninstallServiceWindow(kImpawnCommand);
  UninstallServiceWindow(kLendCommand);
  UninstallServiceWindow(kImpawnCancelCommand);
  UninstallServiceWindow(kEtfTradeCommand);
  UninstallServiceWindow(kEtfBindCommand);
}
