#include "client/services/MoneyInstall.h"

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
const struct {
  int command;
  int mode;
} kCloseAcctWindows[] = {{kCloseAcctCommand, CCloseAcctDlg::kClose},
                         {kCloseAcctInterestCommand, CCloseAcctDlg::kCloseInterest},
                         {kCardChangeInterestCommand, CCloseAcctDlg::kCardInterest}};
}  // namespace

void InstallAccountMoneyWindows() {
  InstallServiceWindow(kTransferFundCommand, &MakePopupServiceWindow<CTransferFundDlg>);
  InstallServiceWindow(kResetFundPwdCommand, &MakePopupServiceWindow<CResetFundPwdDlg>);
  InstallServiceWindow(kChangeMobileCommand, &MakePopupServiceWindow<CChangeInfo>);
  InstallServiceWindow(kTakeGoodCommand, &MakePopupServiceWindow<CTakeGoodDlg>);
  InstallServiceWindow(kContactMaintCommand, &MakePopupServiceWindow<CContactMaint>);
  InstallServiceWindow(kCusInfoCommand, &MakeCusInfoWindow);
  InstallServiceWindow(kUserInfoCommand, &MakePopupServiceWindow<CUserInfoDlg>);
  for (const auto& window : kCloseAcctWindows) {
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
