/*
 * Registers the bank limits viewer and three popup windows, one per card command, which share a
 * single dialog class instantiated with different modes. Removal has to name the same commands.
 */
#include "client/services/AccountInstall.h"

#include "client/services/AcctVerifyDlg.h"
#include "client/services/BankTradeInfoDlg.h"
#include "client/services/TransferFundAcctMaintain.h"
#include "client/shell/ServiceWindows.h"

void InstallAccountToolWindows() {
  InstallBankLimitsViewer();
  InstallServiceWindow(kOwnCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kOwnBank>>);
  InstallServiceWindow(kOtherCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kOtherBank>>);
  InstallServiceWindow(kUnbindCardCommand,
                       &MakePopupServiceWindow<CTransferFundAcctMaintainOf<CTransferFundAcctMaintain::kUnbindOther>>);
}

void UninstallAccountToolWindows() {
  // An empty viewer makes the account opening page list the limits in a message box again.
  SetBankLimitsViewer(nullptr);
  for (int command : {kOwnCardCommand, kOtherCardCommand, kUnbindCardCommand}) UninstallServiceWindow(command);
}
