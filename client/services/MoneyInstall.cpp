/*
 * Ties each command id of the account's money, password and delivery services to a maker of its
 * window, and removes the same ids again. Simple pages use the popup template directly, the
 * delivery contacts pass a customer type test first, and the closing commands share one dialog
 * that differs by mode. Both functions name the same commands, so one added to the first list must
 * be added to the second.
 */
#include "client/services/MoneyInstall.h"

#include "client/foundation/AppContext.h"

#include "client/services/ChangeInfo.h"
#include "client/services/CloseAcctDlg.h"
#include "client/services/ContactMaint.h"
#include "client/services/CusInfoDlg.h"
#include "client/services/ResetFundPwdDlg.h"
#include "client/services/TakeGoodDlg.h"
#include "client/services/TransferFundDlg.h"
#include "client/services/UserInfoDlg.h"
#include "client/shell/ServiceWindows.h"

namespace {
// Install and uninstall both loop over this table, so a further closing mode needs only a new row
// here.
const struct {
  int command;
  int mode;
} kCloseAcctWindows[] = {{kCloseAcctCommand, CCloseAcctDlg::kClose},
                         {kCloseAcctInterestCommand, CCloseAcctDlg::kCloseInterest},
                         {kCardChangeInterestCommand, CCloseAcctDlg::kCardInterest}};

// The persons who take delivery are a corporate customer's to name: another
// customer is told so and gets no page.
CWnd* MakeContactWindow(CWnd* mainWindow) {
  CAppContext& context = CAppContext::Instance();
  // The type is read when the window is asked for, not at installation, which runs during the
  // program's start.
  if (context.GetAcctType() != "2") {
    context.ShowMessage("此功能仅供法人客户操作");
    return nullptr;
  }
  return MakePopupServiceWindow<CContactMaint>(mainWindow);
}
}  // namespace

void InstallAccountMoneyWindows() {
  InstallServiceWindow(kTransferFundCommand, &MakePopupServiceWindow<CTransferFundDlg>);
  InstallServiceWindow(kResetFundPwdCommand, &MakePopupServiceWindow<CResetFundPwdDlg>);
  InstallServiceWindow(kChangeMobileCommand, &MakePopupServiceWindow<CChangeInfo>);
  InstallServiceWindow(kTakeGoodCommand, &MakePopupServiceWindow<CTakeGoodDlg>);
  InstallServiceWindow(kContactMaintCommand, &MakeContactWindow);
  InstallServiceWindow(kCusInfoCommand, &MakeCusInfoWindow);
  InstallServiceWindow(kUserInfoCommand, &MakePopupServiceWindow<CUserInfoDlg>);
  for (const auto& window : kCloseAcctWindows) {
    // The maker runs after this loop has ended, so it holds its own copy of the mode and no
    // reference.
    const int mode = window.mode;
    InstallServiceWindow(window.command, [mode](CWnd* main) { return MakeCloseAcctWindow(main, mode); });
  }
}

void UninstallAccountMoneyWindows() {
  UninstallServiceWindow(kTransferFundCommand);
  UninstallServiceWindow(kResetFundPwdCommand);
  UninstallServiceWindow(kChangeMobileCommand);
  UninstallServiceWindow(kTakeGoodCommand);
  UninstallServiceWindow(kContactMaintCommand);
  UninstallServiceWindow(kCusInfoCommand);
  UninstallServiceWindow(kUserInfoCommand);
  for (const auto& window : kCloseAcctWindows) UninstallServiceWindow(window.command);
}
