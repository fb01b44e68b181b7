#pragma once
// The windows of the account services that the login dialog opens before
// anyone is logged in: the forgotten-password dialog and the pages of the
// account opening, run one after another while each reports completion.
// The account services are a later part of the client; until they are
// built, each tells the user that the function is not open yet and reports
// that it did not complete.
class CWnd;

class CResetPwdDlg {
 public:
  explicit CResetPwdDlg(CWnd* parent) : m_parent(parent) {}
  int DoModal();

 private:
  CWnd* m_parent;
};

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
