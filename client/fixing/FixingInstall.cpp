/*
 * Ties four commands to the makers of their pop-up windows and sets the broadcast receiver;
 * uninstalling undoes the same five registrations, so a command added to one function needs its
 * line in the other or its maker stays registered.
 */
#include "client/fixing/FixingInstall.h"

#include "client/fixing/FPTradeDlg.h"
#include "client/fixing/FpBroadcasts.h"
#include "client/fixing/ReferencePriceDlg.h"
#include "client/shell/ServiceWindows.h"

void InstallClientFixing() {
  InstallServiceWindow(kFpTradeCommand, &MakePopupServiceWindow<CFPTradeDlg>);
  InstallServiceWindow(kFpTradeAgCommand, &MakePopupServiceWindow<CFPTradeAGDlg>);
  InstallServiceWindow(kReferencePriceCommand, &MakePopupServiceWindow<CReferencePriceInputDlg>);
  InstallServiceWindow(kReferencePriceAgCommand, &MakePopupServiceWindow<CReferencePriceInputAgDlg>);
  InstallFpBroadcasts();
}

void UninstallClientFixing() {
  UninstallServiceWindow(kFpTradeCommand);
  UninstallServiceWindow(kFpTradeAgCommand);
  UninstallServiceWindow(kReferencePriceCommand);
  UninstallServiceWindow(kReferencePriceAgCommand);
  UninstallFpBroadcasts();
}
