/*
 * Runs one dialog for two tasks, binding a partner institution or changing the bound one, with
 * m_mode choosing the captions, the checks and the operation sent. The mode must be set before
 * DoModal, because InitControls reads it while the dialog starts. OnBind checks the input, sends
 * the request, reports success, refreshes the institution cache and closes the dialog. A failed
 * check or request leaves it open.
 */
#include "client/services/ChangeThirdPartyInstDlg.h"

#include "client/business/AcctQueryCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgCustomer.h"
#include "client/services/AccountResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kInstCodeLength = 12;
constexpr int kInstBindOperation = 1;
constexpr int kInstChangeOperation = 3;
}  // namespace

BEGIN_MESSAGE_MAP(CChangeThirdPartyInstDlg, CBaseDialog)
ON_BN_CLICKED(IDC_BP_BIND, OnBind)
END_MESSAGE_MAP()

CChangeThirdPartyInstDlg::CChangeThirdPartyInstDlg(CWnd* parent) : CBaseDialog(IDD_BIND_PARTNER, parent, false) {}

void CChangeThirdPartyInstDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_BP_CURRENT, m_currentEdit);
  DDX_Control(exchange, IDC_BP_NEW, m_newEdit);
  // The same two edits are tied to strings as well. The strings follow the typing only when
  // UpdateData(TRUE) runs, which CheckInput does first.
  DDX_Text(exchange, IDC_BP_CURRENT, m_current);
  DDX_Text(exchange, IDC_BP_NEW, m_new);
}

BOOL CChangeThirdPartyInstDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  InitControls();
  return TRUE;
}

void CChangeThirdPartyInstDlg::InitControls() {
  // Typing filters: a letter or a thirteenth digit never reaches the text.
  for (CMyFilterEdit* edit : {&m_currentEdit, &m_newEdit}) {
    edit->SetModeAndLength(FilterRules::kDigits, kInstCodeLength);
    edit->SendMessage(EM_LIMITTEXT, kInstCodeLength, 0);
  }
  if (m_mode == kChange) {
    // The default institution is a proposal: the field stays editable, and CheckInput refuses it
    // when empty.
    m_currentEdit.SetWindowText(CAcctQueryCache::GetInstance().GetDefaultInst().instId.c_str());
    m_currentEdit.EnableWindow(TRUE);
    SetDlgItemText(IDC_BP_BIND, "变更");
    SetWindowText("第三方机构变更");
  } else {
    m_currentEdit.SetWindowText("");
    // A first binding has no old institution, so the field is blank and locked, and CheckInput
    // skips its test for an empty value.
    m_currentEdit.EnableWindow(FALSE);
    SetDlgItemText(IDC_BP_BIND, "绑定");
    SetWindowText("第三方机构绑定");
  }
}

// Names the operation both in the request call and in the success message, so the two agree.
std::string CChangeThirdPartyInstDlg::OperationName() const {
  return std::string("第三方机构") + (m_mode == kChange ? "变更" : "绑定");
}

bool CChangeThirdPartyInstDlg::CheckInput() {
  UpdateData(TRUE);
  CAppContext& context = CAppContext::Instance();
  if (m_mode == kChange && m_current.IsEmpty()) {
    context.ShowMessage("原第三方机构不能为空", this);
    m_currentEdit.SetFocus();
    return false;
  }
  if (m_new.IsEmpty()) {
    context.ShowMessage("新第三方机构不能为空", this);
    m_newEdit.SetFocus();
    return false;
  }
  // With "1001" in both fields a change is refused here. In bind mode m_current is empty and m_new
  // has just been found filled, so this test cannot stop a binding.
  if (m_new == m_current) {
    context.ShowMessage("新第三方机构不能与原三方机构相同", this);
    m_newEdit.SetFocus();
    return false;
  }
  return true;
}

void CChangeThirdPartyInstDlg::OnBind() {
  if (!CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  ReqQueryThirdPartyInst req;
  req.oper_flag = m_mode == kChange ? kInstChangeOperation : kInstBindOperation;
  req.acct_no = context.GetUserId();
  req.member_id = context.GetSessionText();
  // Only the new code is sent; the old one serves the comparison in CheckInput.
  req.mid_branch_id = m_new.GetString();
  RspQueryThirdPartyInst rsp;
  const std::string operation = OperationName();
  if (CTradeHandler::Instance().QueryThirdPartyInst(rsp, req, operation, kShowFailures) != 0) return;
  context.ShowMessage(operation + CLanguageMgr::Instance().Custom.sus, this);
  // Refreshed before the dialog ends, so a caller that gets IDOK comes back after the cache was
  // asked to reload.
  CAcctQueryCache::GetInstance().QueryThirdPartyInsts();
  // Calls CDialog directly because this class overrides OnOK with an empty body, which keeps the
  // Enter key from closing the dialog.
  CDialog::OnOK();
}

int RunChangeThirdPartyInst(int mode, CWnd* parent) {
  CChangeThirdPartyInstDlg dialog(parent);
  dialog.SetMode(mode);
  return int(dialog.DoModal());
}
