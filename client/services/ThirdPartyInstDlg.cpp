/*
 * Shows the bound institution and keeps a flag for the button's next run. Opening the page and
 * returning from the change window both go through ShowInst, which queries again, so the text, the
 * button caption and m_bound stay in step.
 */
#include "client/services/ThirdPartyInstDlg.h"

#include "client/business/AcctQueryCache.h"
#include "client/services/ChangeThirdPartyInstDlg.h"
#include "client/services/CustInfoResource.h"
#include "client/services/ServiceTexts.h"

BEGIN_MESSAGE_MAP(CThirdPartyInstDlg, CHostedDialog)
ON_BN_CLICKED(IDC_TP_BIND, OnBnClickedBind)
END_MESSAGE_MAP()

CThirdPartyInstDlg::CThirdPartyInstDlg(CWnd* parent, bool hosted)
    : CHostedDialog(IDD_THIRD_PARTY_INST, parent, hosted) {}

void CThirdPartyInstDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_TP_INST, m_inst);
}

void CThirdPartyInstDlg::LoadTexts() { SetWindowText(LanguageText("Menu", "CusThirdPartyInst", "第三方机构").c_str()); }

BOOL CThirdPartyInstDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  ShowInst();
  return TRUE;
}

void CThirdPartyInstDlg::LoadCurInst(std::string& code, std::string& name) {
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  // The default institution is read only after this query, so a binding just changed can show up.
  cache.QueryThirdPartyInsts();
  code = cache.GetDefaultInst().instId;
  name = cache.GetDefaultInst().instName;
}

void CThirdPartyInstDlg::ShowInst() {
  std::string code, name;
  LoadCurInst(code, name);
  // An empty code alone means that nothing is bound; the name is not looked at.
  if (code.empty()) {
    SetDlgItemText(IDC_TP_BIND, "绑定");
    m_inst.SetText("未绑定第三方机构", TRUE);
    m_bound = 0;
    return;
  }
  SetDlgItemText(IDC_TP_BIND, "变更");
  m_inst.SetText(("[" + code + "]" + name).c_str(), TRUE);
  m_bound = 1;
}

void CThirdPartyInstDlg::OnBnClickedBind() {
  RunChangeThirdPartyInst(m_bound, this);
  // The outcome of the change window is not examined; the new query tells what is bound now.
  ShowInst();
}
