/*
 * Closes the customer's account or settles its interest, as m_mode says, through one transaction.
 * The customer first asks for a phone code, which OnGetCode requests through m_code and the
 * function set in OnInitDialog. OnBnClickedOk then checks the fields, asks for a confirmation and
 * sends both passwords with the code. A failure keeps the window open; success closes it, and
 * closing an account also tells the main window to close.
 */
#include "client/services/CloseAcctDlg.h"

#include <cstdio>

#include "client/foundation/AppContext.h"
#include "client/messages/MsgAccount.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kCloseOperation = 1;
constexpr int kInterestOperation = 3;
constexpr int kCloseTextLength = 20;
constexpr int kCloseCaptchaLength = 4;
constexpr int kCloseCodeLength = 6;
constexpr LPARAM kExitAccountClosed = 4;
const char kCloseInputError[] = "信息输入错误";
}  // namespace

BEGIN_MESSAGE_MAP(CCloseAcctDlg, CPhoneCodeDlg)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_BN_CLICKED(IDC_CA_GET_CODE, OnGetCode)
ON_EN_CHANGE(IDC_CA_CAPTCHA, OnCaptchaChanged)
END_MESSAGE_MAP()

CCloseAcctDlg::CCloseAcctDlg(CWnd* parent, int mode, bool hosted)
    : CPhoneCodeDlg(IDD_CLOSE_ACCT, parent, hosted, IDC_CA_CAPTCHA), m_mode(mode) {}

// Returns null when the window cannot be created, after deleting the object, so the caller has
// nothing to clean up.
CWnd* MakeCloseAcctWindow(CWnd* mainWindow, int mode) {
  auto* window = new CCloseAcctDlg(mainWindow, mode, true);
  if (!window->Create(mainWindow) || !::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  // The window is created as a child and then made a top-level one. Windows leaves the style bits
  // alone in SetParent, so WS_CHILD must be exchanged for WS_POPUP by hand, and the caption and
  // system menu added.
  window->SetParent(nullptr);
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  return window;
}

void CCloseAcctDlg::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CA_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_CA_LOGIN_PWD, m_loginPwd);
  DDX_Control(exchange, IDC_CA_FUND_PWD, m_fundPwd);
  DDX_Control(exchange, IDC_CA_CAPTCHA, m_captchaEdit);
  DDX_Control(exchange, IDC_CA_CAPTCHA_PICTURE, m_captcha);
  DDX_Control(exchange, IDC_CA_CODE, m_codeEdit);
  DDX_Control(exchange, IDC_CA_GET_CODE, m_getCode);
}

BOOL CCloseAcctDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  static const char* const titles[] = {"销户", "销户结息", "结息"};
  // The titles stand in the order of the modes. A mode outside the range takes the title of kClose
  // instead of reading past the array.
  SetWindowText(titles[m_mode >= kClose && m_mode <= kCardInterest ? m_mode : kClose]);
  if (m_mode == kCardInterest)
    CAppContext::Instance().ShowMessageBox(
        "进行他行卡变更或解绑时系统提示需要做账户结息操作时才可以处理，不可随意操作！", "提示", this,
        MB_OK | MB_ICONEXCLAMATION);
  for (CMyFilterEdit* edit : {&m_acctNo, &m_loginPwd, &m_fundPwd}) {
    edit->SetModeAndLength(FilterRules::kAnyText, kCloseTextLength);
    edit->SendMessage(EM_LIMITTEXT, kCloseTextLength, 0);
  }
  m_codeEdit.SetModeAndLength(FilterRules::kAnyText, kCloseCodeLength);
  m_codeEdit.SendMessage(EM_LIMITTEXT, kCloseCodeLength, 0);
  m_captchaEdit.SetDigitMode(kCloseCaptchaLength);
  m_captchaEdit.SendMessage(EM_LIMITTEXT, kCloseCaptchaLength, 0);
  SetDlgItemText(IDC_CA_ACCT_NO, CAppContext::Instance().GetAcctNo().c_str());
  m_acctNo.EnableWindow(FALSE);
  // Picture and edit share the length of 4 and the restriction to digits, so what is shown can be
  // typed in full. Change both together.
  m_captcha.Init(SW_SHOW, CVerCodeCtrl::kDigitsOnly, kCloseCaptchaLength);
  m_getCode.EnableWindow(FALSE);
  if (m_mode != kClose) SetDlgItemText(IDOK, "结息");
  m_code.Attach(this, IDC_CA_GET_CODE, IDC_CA_CODE, CPhoneCodeRequester::kWaitCaption);
  // The request for a code carries operation 2 and the account number, without the passwords. The
  // result is returned and the text of the answer goes out through message. The function captures
  // this, so it must not be called once the window object is gone.
  m_code.SetRequest([this](std::string& message) {
    ReqCloseAccount req;
    req.oper_flag = 2;
    req.acct_no = Text(IDC_CA_ACCT_NO);
    RspHeader rsp;
    const int result = CTradeHandler::Instance().CloseAccount(rsp, req, "销户", kNoTipOfItsOwn);
    message = rsp.rsp_msg;
    return result;
  });
  return TRUE;
}

void CCloseAcctDlg::Say(const std::string& text, const char* title) {
  CAppContext::Instance().ShowMessageBox(text, title, this, MB_OK | MB_ICONEXCLAMATION);
}

void CCloseAcctDlg::OnGetCode() {
  // Without an account number m_code is not started at all.
  if (Text(IDC_CA_ACCT_NO).empty()) {
    Say("请输入客户号", "请求验证码失败");
    return;
  }
  m_code.RequestCode();
}

// Reports the first failing field only. The picture code comes last in the chain, so CheckCode is
// called only when the four other fields are filled.
bool CCloseAcctDlg::CheckInput() {
  const char* message = nullptr;
  if (Text(IDC_CA_ACCT_NO).empty()) message = "请输入客户号";
  else if (Text(IDC_CA_LOGIN_PWD).empty()) message = "请输入登录密码";
  else if (Text(IDC_CA_FUND_PWD).empty()) message = "请输入资金密码";
  else if (Text(IDC_CA_CODE).empty()) message = "请输入手机验证码";
  else if (!m_captcha.CheckCode(Text(IDC_CA_CAPTCHA).c_str())) message = "验证码输入错误";
  if (!message) return true;
  Say(message, kCloseInputError);
  return false;
}

void CCloseAcctDlg::OnBnClickedOk() {
  if (!CheckInput()) return;
  // Both interest modes send the same operation 3; here they differ only in the text shown after
  // success.
  const bool closing = m_mode == kClose;
  CAppContext& context = CAppContext::Instance();
  if (context.ShowMessageBox(closing ? "请确认已出金资金已经到账，是否立即销户？" : "确定进行结息？",
                             closing ? "销户" : "结息", this, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  ReqCloseAccount req;
  req.oper_flag = closing ? kCloseOperation : kInterestOperation;
  req.acct_no = Text(IDC_CA_ACCT_NO);
  req.exch_pwd = Text(IDC_CA_LOGIN_PWD);
  req.fund_pwd = Text(IDC_CA_FUND_PWD);
  req.dy_password = Text(IDC_CA_CODE);
  RspHeader rsp;
  const int result = CTradeHandler::Instance().CloseAccount(rsp, req, "销户", kNoTipOfItsOwn);
  // Overwrites the passwords and the phone code in the request before the result is examined, so
  // the early return on failure is covered too.
  for (std::string* field : {&req.exch_pwd, &req.fund_pwd, &req.dy_password}) field->assign(field->size(), '\0');
  if (result != 0) {
    Say((closing ? "销户失败,失败信息：" : "结息失败,失败信息：") + rsp.rsp_msg, closing ? "销户失败" : "结息失败");
    return;
  }
  if (closing) {
    Say("您的账户已注销，若仍需交易，请重新申请账号", "销户成功");
    // Copied to a local because the object may be deleted during the call below, after which its
    // members must not be read.
    const HWND self = m_hWnd;
    // Sent only after the customer has dismissed the success message, since the main window may
    // end during this call. The last argument carries kExitAccountClosed along with WM_CLOSE.
    context.SendMainWndMsg(WM_CLOSE, 0, kExitAccountClosed);
    // The main window may have ended and taken this window with it.
    if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) OnCancel();
    return;
  }
  Say(m_mode == kCloseInterest ? "销户结息成功！请客户先通过【出入金】功能清空资金后，方可进行【销户】操作。"
                               : "结息成功！请客户先通过【出入金】功能清空资金后，方可进行银行卡维护操作。",
      "结息成功");
  OnCancel();
}
