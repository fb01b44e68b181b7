// Stand-in of the account services' dialogs: the first account-opening page
// and the forgotten-password dialog tell the user that the function is not
// open yet; every page answers what its test control holds (Cancel unless a
// test set an answer).
#include "client/shell/AccountServices.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/MessageBoxSeam.h"

#include "client/shell/tests/AccountServicesControl.h"

namespace {
struct Record {
  std::vector<int> answers;
  std::vector<int> pagesRun;
  int resetRuns = 0;
  bool controlled = false;
};
AccountServicesRunners& Installed() {
  static AccountServicesRunners runners;
  return runners;
}
Record& TheRecord() {
  static Record record;
  return record;
}
}  // namespace

void InstallAccountServices(const AccountServicesRunners& runners) { Installed() = runners; }

void UninstallAccountServices() { Installed() = AccountServicesRunners(); }

const AccountServicesRunners& InstalledAccountServices() { return Installed(); }

int CResetPwdDlg::DoModal() {
  ++TheRecord().resetRuns;
  if (const auto& run = Installed().runPasswordReset) return run(m_parent);
  CAppContext::Instance().ShowMessage("找回密码功能暂未开放");
  return IDCANCEL;
}

int RunPasswordChange(CWnd* mainWindow) {
  if (const auto& run = Installed().runPasswordChange) return run(mainWindow);
  return IDCANCEL;
}

int RunAccountOpeningPage(int page, CWnd*) {
  Record& record = TheRecord();
  record.pagesRun.push_back(page);
  if (!record.controlled) {
    CAppContext::Instance().ShowMessage("网上开户功能暂未开放");
    return IDCANCEL;
  }
  return page >= 0 && page < static_cast<int>(record.answers.size()) ? record.answers[page] : IDCANCEL;
}

void AccountServicesControl::SetPageAnswers(const std::vector<int>& answers) {
  TheRecord().answers = answers;
  TheRecord().controlled = true;
}

std::vector<int> AccountServicesControl::PagesRun() { return TheRecord().pagesRun; }

int AccountServicesControl::ResetPasswordRuns() { return TheRecord().resetRuns; }

void AccountServicesControl::Reset() { TheRecord() = Record(); }
