#include "client/services/MoneyInstall.h"

#include "client/services/TransferFundDlg.h"
#include "client/shell/ServiceWindows.h"

void InstallAccountMoneyWindows() {
  InstallServiceWindow(kTransferFundCommand, &MakePopupServiceWindow<CTransferFundDlg>);
}

void UninstallAccountMoneyWindows() { UninstallServiceWindow(kTransferFundCommand); }
