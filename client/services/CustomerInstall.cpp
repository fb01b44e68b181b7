/*
 * Registers makers of customer service windows under their command ids and takes the registrations
 * back. Installing only hands over function pointers and a lambda; the windows are made later,
 * when a maker is called. The install and uninstall functions mirror each other, so a command
 * added to one must be added to the other.
 */
#include "client/services/CustomerInstall.h"

#include "client/services/BusiTypeDlg.h"
#include "client/services/CusInfoDlg.h"
#include "client/services/CusInfoFRDlg.h"
#include "client/services/CusInfoModifyDlg.h"
#include "client/services/FundAccountDlg.h"
#include "client/services/LegalDocSignDlg.h"
#include "client/services/QueryLegalDocSignFlowDlg.h"
#include "client/services/ThirdPartyInstDlg.h"
#include "client/services/UserManageDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ServiceWindows.h"

namespace {
// The latest documents show the reminder's window instead when it is open.
CWnd* MakeLatestDocsWindow(CWnd* mainWindow) {
  // Null when the main window is of another class; the search for an open reminder is then skipped
  // and a new window is made.
  if (auto* main = dynamic_cast<CCorvaneDlg*>(mainWindow)) {
    if (CWnd* reminder = main->FindCmdWnd(kLegalDocRemindCommand)) {
      main->ShowCmdWnd(reminder);
      return nullptr;
    }
  }
  return MakePopupServiceWindow<CLegalDocSignModeDlg<CLegalDocSignDlg::kLatest>>(mainWindow);
}
}  // namespace

void InstallCustomerServiceWindows() {
  InstallServiceWindow(kLegalDocSignCommand, &MakeLatestDocsWindow);
  InstallServiceWindow(kLegalDocRemindCommand,
                       &MakePopupServiceWindow<CLegalDocSignModeDlg<CLegalDocSignDlg::kReminder>>);
  InstallServiceWindow(kBusiTypeCommand, &MakePopupServiceWindow<CBusiTypeDlg>);
  InstallServiceWindow(kLegalDocSignedCommand, &MakeLegalDocSignedWindow);
  InstallServiceWindow(kFundAccountCommand, &MakePopupServiceWindow<CFundAccountDlg>);
  InstallServiceWindow(kThirdPartyInstCommand, &MakePopupServiceWindow<CThirdPartyInstDlg>);
  InstallServiceWindow(kUserManageCommand, &MakePopupServiceWindow<CUserManageDlg>);
  SetCorporateCusInfoMaker(&MakeCorpCusInfoWindow);
  // The dialog lives on the stack for one modal run, and its result, IDOK only after an accepted
  // change, is what the runner returns.
  CCusInfoDlg::SetModifyRunner([] {
    CCusInfoModifyDlg change;
    return int(change.DoModal());
  });
}

void UninstallCustomerServiceWindows() {
  UninstallServiceWindow(kLegalDocSignCommand);
  UninstallServiceWindow(kLegalDocRemindCommand);
  UninstallServiceWindow(kBusiTypeCommand);
  UninstallServiceWindow(kLegalDocSignedCommand);
  UninstallServiceWindow(kFundAccountCommand);
  UninstallServiceWindow(kThirdPartyInstCommand);
  UninstallServiceWindow(kUserManageCommand);
  // An empty runner and a null maker undo the two hooks that are not registered by command id.
  CCusInfoDlg::SetModifyRunner({});
  SetCorporateCusInfoMaker(nullptr);
}
