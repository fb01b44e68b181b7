/*
 * Builds the account opening from closures that each run one modal page, and hands it to the login
 * side together with the password reset and password change. The pages share the opening field
 * map, which is why the chain clears it around every run.
 */
#include "client/services/AccountWizard.h"

#include "client/foundation/AppContext.h"
#include "client/services/AcctVerifyDlg.h"
#include "client/services/InvestExperienceDlg.h"
#include "client/services/ModifyLoginFundsPwdDlg.h"
#include "client/services/OpenAccountDlg.h"
#include "client/services/QuestionnaireDlg.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ResetLoginPwdDlg.h"
#include "client/services/RiskTipsDlg.h"
#include "client/services/VerifyTelDlg.h"
#include "client/shell/AccountServices.h"

#include <windows.h>

int RunWizardChain(const std::vector<WizardStep>& steps) {
  ClearOpenAcctFields();
  int passed = 0;
  for (const WizardStep& step : steps) {
    // A refused page ends the chain uncounted: if the third page fails, the result is 2.
    if (!step()) break;
    ++passed;
  }
  // Also reached after an early stop, so an abandoned opening leaves no fields for the next
  // customer.
  ClearOpenAcctFields();
  return passed;
}

bool AskCancelOpening(CWnd* owner) {
  return CAppContext::Instance().ShowMessageBox("确定取消开户？", "取消开户提示", owner,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

namespace {
// A page of the services: made fresh, run modally, passed or not.
template <class Page>
WizardStep RunPage() {
  // The page is constructed inside the closure, so it exists only while its step runs and begins
  // with fresh state each time.
  return [] {
    Page page;
    page.DoModal();
    return page.IsPassed();
  };
}
// The data page: its own result is not examined; the chain ends with it.
WizardStep RunDataPage() {
  return [] {
    COpenAccountDlg page;
    page.DoModal();
    return true;
  };
}
}  // namespace

void InstallAccountServicesWindows() {
  AccountServicesRunners runners;
  runners.runAccountOpening = [](CWnd*) {
    std::vector<WizardStep> steps;
    steps.push_back(RunPage<CAcctVerifyDlg>());
    steps.push_back(RunPage<CRiskEvaluateDlg>());
    steps.push_back(RunPage<CInvestExperienceDlg>());
    steps.push_back(RunPage<CFitnessDlg>());
    steps.push_back(RunPage<CRiskTipsDlg>());
    steps.push_back(RunPage<CVerifyTelDlg>());
    steps.push_back(RunDataPage());
    RunWizardChain(steps);
  };
  runners.runPasswordReset = &RunResetLoginPassword;
  runners.runPasswordChange = [](CWnd* mainWindow) {
    CModifyLoginFundsPwdDlg change(mainWindow);
    return int(change.DoModal());
  };
  InstallAccountServices(runners);
}
