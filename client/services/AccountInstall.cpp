#include "client/services/AccountInstall.h"

#include "client/services/TransferFundAcctMaintain.h"
#include "client/shell/ServiceWindows.h"

void InstallAccountToolWindows() {
  InstallServiceWindow(kOwnCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kOwnBank>>);
  InstallServiceWindow(kOtherCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kOtherBank>>);
  InstallServiceWindow(kUnbindCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kUnbindOther>>);
}

void UninstallAccountToolWindows() {
  for (int command : {kOwnCardCommand, kOtherCardCommand, kUnbindCardCommand}) UninstallServiceWindow(command);
}
