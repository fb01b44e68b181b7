#include "client/services/ThirdPartyInstDlg.h"

#include "client/business/AcctQueryCache.h"
#include "client/foundation/AppContext.h"
#include "client/messages/MsgCustomer.h"
#include "client/services/CustInfoResource.h"
#include "client/services/ServiceTexts.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kShowFailures = 2;
constexpr int kBindFlag = 1;
constexpr int kChangeFlag = 3;
}  // namespace

BEGIN_MESSAGE_MAP(CThirdPartyInstDlg, CBaseDialog)
ON_BN_CLICKED(IDC_TP_BIND, OnBnClickedBind)
END_MESSAGE_MAP()

CThirdPartyInstDlg::CThirdPartyInstDlg(CWnd* parent, bool hosted) : CBaseDialog(IDD_THIRD_PARTY_INST, parent, hosted) {}

BOOL CThirdPartyInstDlg::Create(CWnd* parent) { return CDialog::Create(IDD_THIRD_PARTY_INST, parent); }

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
  cache.QueryThirdPartyInsts();
  code = cache.GetDefaultInst().instId;
  name = cache.GetDefaultInst().instName;
}

void CThirdPartyInstDlg::ShowInst() {
  std::string code, name;
  LoadCurInst(code, name);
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
  CChangeThirdPartyInstDlg dialog;
  dialog.SetMode(m_bound);
  dialog.DoModal();
  ShowInst();
}

BEGIN_MESSAGE_MAP(CChangeThirdPartyInstDlg, CBaseDialog)
ON_BN_CLICKED(IDC_CTP_OK, OnConfirm)
END_MESSAGE_MAP()

CChangeThirdPartyInstDlg::CChangeThirdPartyInstDlg() : CBaseDialog(IDD_CHANGE_THIRD_PARTY_INST, nullptr, false) {}

BOOL CChangeThirdPartyInstDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  const char* word = m_mode == kChange ? "变更" : "绑定";
  SetWindowText(word);
  SetDlgItemText(IDC_CTP_OK, word);
  CWnd* old = GetDlgItem(IDC_CTP_OLD);
  old->SetWindowText(m_mode == kChange ? CAcctQueryCache::GetInstance().GetDefaultInst().instId.c_str() : "");
  old->EnableWindow(m_mode == kChange);
  return TRUE;
}

void CChangeThirdPartyInstDlg::OnConfirm() {
  CAppContext& context = CAppContext::Instance();
  CString typed;
  GetDlgItemText(IDC_CTP_NEW, typed);
  const std::string code = typed.GetString();
  if (code.empty()) {
    context.ShowMessage("新第三方机构不能为空", this);
    GetDlgItem(IDC_CTP_NEW)->SetFocus();
    return;
  }
  if (code == CAcctQueryCache::GetInstance().GetDefaultInst().instId) {
    context.ShowMessage("新第三方机构不能与原三方机构相同", this);
    GetDlgItem(IDC_CTP_NEW)->SetFocus();
    return;
  }
  const std::string operation = m_mode == kChange ? "第三方机构变更" : "第三方机构绑定";
  ReqQueryThirdPartyInst request;
  request.oper_flag = m_mode == kChange ? kChangeFlag : kBindFlag;
  request.acct_no = context.GetUserId();
  request.member_id = context.GetSessionText();
  request.mid_branch_id = code;
  RspQueryThirdPartyInst answer;
  if (CTradeHandler::Instance().QueryThirdPartyInst(answer, request, operation, kShowFailures) != 0) return;
  context.ShowMessage(SuccessText(operation), this);
  CAcctQueryCache::GetInstance().QueryThirdPartyInsts();
  EndDialog(IDOK);
}
