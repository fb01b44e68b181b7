#include "client/services/AccountWizard.h"

#include "client/foundation/AppContext.h"
#include "client/services/InvestExperienceDlg.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/RiskTipsDlg.h"
#include "client/services/VerifyTelDlg.h"
#include "client/shell/AccountServices.h"

#include <windows.h>

int RunWizardChain(const std::vector<WizardStep>& steps) {
  ClearOpenAcctFields();
  int passed = 0;
  for (const WizardStep& step : steps) {
    if (!step()) break;
    ++passed;
  }
  ClearOpenAcctFields();
  return passed;
}

bool AskCancelOpening(CWnd* owner) {
  return CAppContext::Instance().ShowMessageBox("确定取消开户？", "取消开户提示", owner,
                                                MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

namespace {
// A page still to come: the shell's page of that place.
WizardStep ShellPage(int page, CWnd* parent) {
  return [page, parent] { return RunAccountOpeningPage(page, parent) == IDOK; };
}
// A page of the services: made fresh, run modally, passed or not.
template <class Page>
WizardStep RunPage() {
  return [] {
    Page page;
    page.DoModal();
    return page.IsPassed();
  };
}
}  // namespace

void InstallAccountServicesWindows() {
  AccountServicesRunners runners;
  runners.runAccountOpening = [](CWnd* login) {
    std::vector<WizardStep> steps;
    steps.push_back(ShellPage(kPageAccountVerify, login));
    steps.push_back(ShellPage(kPageRiskEvaluate, login));
    steps.push_back(RunPage<CInvestExperienceDlg>());
    steps.push_back(ShellPage(kPageFitness, login));
    steps.push_back(RunPage<CRiskTipsDlg>());
    steps.push_back(RunPage<CVerifyTelDlg>());
    steps.push_back(ShellPage(kPageOpenAccount, login));
    RunWizardChain(steps);
  };
  InstallAccountServices(runners);
}
