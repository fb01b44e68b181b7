/*
 * Makes the user tick at least one product before the page can be passed. IsPassed turns true only
 * through OnOK, while the cancel button and OnCancel both go through AskCancelOpening.
 */
#include "client/services/InvestExperienceDlg.h"

#include "client/foundation/AppContext.h"
#include "client/services/AccountWizard.h"
#include "client/services/ServicesResource.h"

namespace {
const char* const kProducts[] = {"基金",         "股票",     "债券",    "信托计划", "衍生品金融产品如期权、期货",
                                 "银行理财产品", "外汇交易", "黄金交易"};
}  // namespace

BEGIN_MESSAGE_MAP(CInvestExperienceDlg, CBaseDialog)
ON_BN_CLICKED(IDC_INVEST_CANCEL, OnCancelOpening)
END_MESSAGE_MAP()

CInvestExperienceDlg::CInvestExperienceDlg() : CBaseDialog(IDD_INVEST_EXPERIENCE, nullptr, false) {}

BOOL CInvestExperienceDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The ids must run without a gap and match kProducts in number and order: IDC_INVEST_FIRST + 2
  // gets the third text, "债券".
  for (int id = IDC_INVEST_FIRST; id <= IDC_INVEST_LAST; ++id) SetDlgItemText(id, kProducts[id - IDC_INVEST_FIRST]);
  return TRUE;
}

void CInvestExperienceDlg::OnOK() {
  bool any = false;
  for (int id = IDC_INVEST_FIRST; id <= IDC_INVEST_LAST; ++id)
    any = any || ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
  if (!any) {
    CAppContext::Instance().ShowMessageBox("至少选择一项", "提示", this, MB_OK);
    return;
  }
  m_passed = true;
  EndDialog(IDOK);
}

void CInvestExperienceDlg::OnCancelOpening() { OnCancel(); }

void CInvestExperienceDlg::OnCancel() {
  // Without a yes from AskCancelOpening the page stays open.
  if (AskCancelOpening(this)) EndDialog(IDCANCEL);
}
