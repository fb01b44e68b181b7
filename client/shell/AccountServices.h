#pragma once
// The windows of the account services that the login dialog opens before
// anyone is logged in: the forgotten-password dialog and the pages of the
// account opening, run one after another while each reports completion.
// The account services sit above the shell: they install their runners here
// at start (InstallAccountServices). While none is installed, the stand-in
// pages below run; each tells the user that the function is not open yet
// and reports that it did not complete.
#include <functional>

class CWnd;

struct AccountServicesRunners {
  // Runs the whole account opening over the login window; the login window
  // is unchanged afterwards.
  std::function<void(CWnd* loginWindow)> runAccountOpening;
  // Runs the forgotten-password dialog modally over the login window; its
  // result (IDOK after a reset).
  std::function<int(CWnd* loginWindow)> runPasswordReset;
  // Runs the change of the login and the fund password together modally
  // over the main window, which offers it after a login whose answer asks
  // for new passwords; its result (IDOK after a change).
  std::function<int(CWnd* mainWindow)> runPasswordChange;
};

void InstallAccountServices(const AccountServicesRunners& runners);
void UninstallAccountServices();
// The runners installed; every function empty while none are.
const AccountServicesRunners& InstalledAccountServices();

class CResetPwdDlg {
 public:
  explicit CResetPwdDlg(CWnd* parent) : m_parent(parent) {}
  int DoModal();

 private:
  CWnd* m_parent;
};

// The change of both passwords that a login answer asks for, when it is
// installed; IDCANCEL, showing nothing, while it is not.
int RunPasswordChange(CWnd* mainWindow);

// The account-opening pages in their order: account verification, risk
// evaluation, investment experience, fitness, risk tips, telephone
// verification, the opening itself.
enum AccountOpeningPage {
  kPageAccountVerify = 0,
  kPageRiskEvaluate,
  kPageInvestExperience,
  kPageFitness,
  kPageRiskTips,
  kPageVerifyTel,
  kPageOpenAccount,
  kAccountOpeningPageCount
};

// Runs one page modally; IDOK when the page reports completion.
int RunAccountOpeningPage(int page, CWnd* parent);
