/*
 * Shows the fund account and lets the user replace it. Both dialogs take the current account from
 * CAcctQueryCache: CFundAccountDlg queries before it reads the cache, and CModifyFundAccountDlg
 * fills its old account from what the cache then holds. The change dialog ends with IDOK only
 * after the server accepted the request, and that result makes the first dialog query again. The
 * on-screen keyboard is a window of its own that the change dialog creates, hides and destroys.
 */
#include "client/services/FundAccountDlg.h"

#include "client/business/AcctQueryCache.h"
#include "client/business/CodeTexts.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/LanguageMgr.h"
#include "client/messages/MsgCustomer.h"
#include "client/services/CustInfoResource.h"
#include "client/services/ServiceTexts.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kAccountLength = 32;
constexpr size_t kShortestPassword = 6;
constexpr size_t kLongestPassword = 20;
constexpr int kChangeAccount = 2;

// Accepts 1 to 32 digits; the upper limit is the same constant the account edits get in
// OnInitDialog.
bool IsAccountNumber(const std::string& text) {
  if (text.empty() || text.size() > size_t(kAccountLength)) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Overwrites the edit's text before it is emptied.
void WipeEdit(CWnd* edit) {
  CString text;
  edit->GetWindowText(text);
  // Writes as many stars as the text had characters, so a text of eight is replaced by eight
  // stars.
  edit->SetWindowText(std::string(size_t(text.GetLength()), '*').c_str());
  edit->SetWindowText("");
}
}  // namespace

BEGIN_MESSAGE_MAP(CFundAccountDlg, CHostedDialog)
ON_BN_CLICKED(IDC_FA_CHANGE, OnBnClickedChange)
END_MESSAGE_MAP()

CFundAccountDlg::CFundAccountDlg(CWnd* parent, bool hosted) : CHostedDialog(IDD_FUND_ACCOUNT, parent, hosted) {}

void CFundAccountDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_FA_ACCOUNT, m_account);
}

void CFundAccountDlg::LoadTexts() { SetWindowText(LanguageText("Menu", "CusFundAccount", "资金账户").c_str()); }

BOOL CFundAccountDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  ShowFundAccount();
  return TRUE;
}

void CFundAccountDlg::ShowFundAccount() {
  CAcctQueryCache& cache = CAcctQueryCache::GetInstance();
  // The account shown below is read from the cache, so the query has to come first.
  cache.QueryFundAccount();
  m_account.SetText(cache.GetFundAccount().c_str(), TRUE);
}

void CFundAccountDlg::OnBnClickedChange() {
  CModifyFundAccountDlg change;
  if (change.DoModal() == IDOK) ShowFundAccount();
}

BEGIN_MESSAGE_MAP(CModifyFundAccountDlg, CBaseDialog)
ON_BN_CLICKED(IDC_MFA_MODIFY, OnBnClickedModify)
ON_BN_CLICKED(IDC_MFA_KEYBOARD, OnBnClickedKeyboard)
ON_WM_MOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CModifyFundAccountDlg::CModifyFundAccountDlg()
    : CBaseDialog(IDD_MODIFY_FUND_ACCOUNT, nullptr, false), m_keyboard(this) {}

void CModifyFundAccountDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_MFA_OLD, m_old);
  DDX_Control(exchange, IDC_MFA_NEW, m_new);
  DDX_Control(exchange, IDC_MFA_CONFIRM, m_confirm);
}

BOOL CModifyFundAccountDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  for (CLimitInputEdit* edit : {&m_old, &m_new, &m_confirm}) edit->SetDigitMode(kAccountLength);
  // Created once and hidden, so that the first click on the keyboard button finds it invisible and
  // shows it.
  m_keyboard.Create(CKeyBoard::kTemplate, this);
  m_keyboard.ShowWindow(SW_HIDE);
  m_old.SetWindowText(CAcctQueryCache::GetInstance().GetFundAccount().c_str());
  return TRUE;
}

std::string CModifyFundAccountDlg::Text(int id) const {
  CString text;
  GetDlgItem(id)->GetWindowText(text);
  return text.GetString();
}

// The result is always false, so a check can report, move the focus and fail in one return.
bool CModifyFundAccountDlg::Refuse(const char* message, int focus) {
  CAppContext::Instance().ShowMessage(message, this);
  GetDlgItem(focus)->SetFocus();
  return false;
}

bool CModifyFundAccountDlg::CheckInput() {
  const std::string old = Text(IDC_MFA_OLD);
  const std::string fresh = Text(IDC_MFA_NEW);
  // The old account is checked too, because its edit starts empty when the cache holds no account.
  if (!IsAccountNumber(old)) return Refuse("请输入有效的原资金账户", IDC_MFA_OLD);
  if (!IsAccountNumber(fresh)) return Refuse("请输入有效的新资金账户", IDC_MFA_NEW);
  // Compared as text, so 00123 and 123 count as different accounts.
  if (fresh == old) return Refuse("新资金账户与旧资金账户不能相同", IDC_MFA_NEW);
  if (Text(IDC_MFA_CONFIRM) != fresh) return Refuse("两次输入资金账户不一致", IDC_MFA_CONFIRM);
  CAppContext& context = CAppContext::Instance();
  const std::string password = Text(IDC_MFA_PASSWORD);
  std::string reason;
  // The rule check runs before the length check, so a password that breaks both is answered with
  // the rule's reason; this path leaves the focus where it was.
  if (!CheckPasswordRule(password, reason)) {
    context.ShowMessageBox(LanguageText("System", "ModifyPsw_NewPsw", "新密码：") + reason,
                           LanguageText("System", "SystemTitle", "黄金交易系统"), this, MB_ICONEXCLAMATION);
    return false;
  }
  // Both ends are allowed: 6 and 20 characters pass, 5 and 21 are refused.
  if (password.size() < kShortestPassword || password.size() > kLongestPassword) {
    context.ShowMessageBox(LanguageText("Tips", "PwdIsSixAndTen2", "密码长度必须在6-20位之间！"),
                           CLanguageMgr::Instance().GetLoginText("LoginFailTitle").GetString(), this,
                           MB_ICONEXCLAMATION);
    GetDlgItem(IDC_MFA_PASSWORD)->SetFocus();
    return false;
  }
  return true;
}

void CModifyFundAccountDlg::OnBnClickedModify() {
  if (!CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  ReqQueryFundAccount request;
  request.oper_flag = kChangeAccount;
  request.acct_no = context.GetUserId();
  request.member_id = context.GetSessionText();
  request.old_account_no = Text(IDC_MFA_OLD);
  request.new_account_no = Text(IDC_MFA_NEW);
  request.branch_id = context.GetBranchId();
  std::string password = Text(IDC_MFA_PASSWORD);
  // The request carries the digest and not the typed password.
  request.exch_pwd = CTradeHandler::HashPassword(password, true);
  password.assign(password.size(), '\0');
  RspQueryFundAccount answer;
  const int outcome = CTradeHandler::Instance().QueryFundAccount(answer, request, "资金账户信息变更", kShowFailures);
  // A nonzero outcome keeps the dialog open with the typed accounts, so the user can try again.
  if (outcome != 0) return;
  // Done before EndDialog, while the edit's window still exists.
  WipeEdit(GetDlgItem(IDC_MFA_PASSWORD));
  context.ShowMessage("资金账户变更成功", this);
  EndDialog(IDOK);
}

void CModifyFundAccountDlg::OnBnClickedKeyboard() {
  if (!::IsWindow(m_keyboard.GetSafeHwnd())) return;
  if (m_keyboard.IsWindowVisible()) m_keyboard.ShowWindow(SW_HIDE);
  else m_keyboard.ShowForCtrl(IDC_MFA_PASSWORD);
}

void CModifyFundAccountDlg::OnMove(int x, int y) {
  CBaseDialog::OnMove(x, y);
  // WM_MOVE can arrive while the dialog is being created, before OnInitDialog has made the
  // keyboard, so the handle is tested first. The keyboard is hidden rather than moved along; the
  // button brings it back.
  if (::IsWindow(m_keyboard.GetSafeHwnd())) m_keyboard.ShowWindow(SW_HIDE);
}

void CModifyFundAccountDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  // The handle is tested because the keyboard may already be destroyed or may never have been
  // created.
  if (::IsWindow(m_keyboard.GetSafeHwnd())) m_keyboard.DestroyWindow();
}
