#include "client/fixing/FixingInstall.h"

#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/ReferencePriceDlg.h"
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

void InstallClientFixing() {
  InstallServiceWindow(kFpTradeCommand, &MakeWindow<CFPTradeDlg>);
  InstallServiceWindow(kFpTradeAgCommand, &MakeWindow<CFPTradeAGDlg>);
  InstallServiceWindow(kReferencePriceCommand, &MakeWindow<CReferencePriceInputDlg>);
  InstallServiceWindow(kReferencePriceAgCommand, &MakeWindow<CReferencePriceInputAgDlg>);
}

void UninstallClientFixing() {
  UninstallServiceWindow(kFpTradeCommand);
  UninstallServiceWindow(kFpTradeAgCommand);
  UninstallServiceWindow(kReferencePriceCommand);
  UninstallServiceWindow(kReferencePriceAgCommand);
}
