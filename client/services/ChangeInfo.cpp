/*
 * Sends a new mobile number for the logged-in customer. OnInitDialog fills the account,
 * certificate type and certificate number from CAppContext and locks them, so the customer cannot
 * edit these. OnBnClickedOk, which OnOK also calls, runs CheckInput, builds the request from the
 * texts of the controls and sends it. The window closes only after success; a failed check or
 * request leaves it open with the entries in place.
 */
#include "client/services/ChangeInfo.h"

#include "client/foundation/AppContext.h"
#include "client/messages/MsgAccount.h"
#include "client/services/CertTypes.h"
#include "client/services/MoneyResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kChangeInfoTextLength = 20;
// The fund password may have 16 characters (the transfer and the password
// windows take as many).
constexpr int kFundPasswordLength = 16;
const char kChangeInfoInputError[] = "信息输入有误";
}  // namespace

BEGIN_MESSAGE_MAP(CChangeInfo, CBaseDialog)
ON_BN_CLICKED(IDOK, OnBnClickedOk)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CChangeInfo::CChangeInfo(CWnd* parent, bool hosted) : CBaseDialog(IDD_CHANGE_MOBILE, parent, hosted) {}

BOOL CChangeInfo::Create(CWnd* parent) { return CDialog::Create(IDD_CHANGE_MOBILE, parent); }

void CChangeInfo::DoDataExchange(CDataExchange* exchange) {
  CBaseDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_CM_ACCT_NO, m_acctNo);
  DDX_Control(exchange, IDC_CM_CERT_TYPE, m_certType);
  DDX_Control(exchange, IDC_CM_CERT_NUM, m_certNum);
  DDX_Control(exchange, IDC_CM_FUND_PWD, m_fundPwd);
  DDX_Control(exchange, IDC_CM_MOBILE, m_mobile);
  DDX_Control(exchange, IDC_CM_CARD_NO, m_cardNo);
}

BOOL CChangeInfo::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetWindowText("手机号修改");
  struct Rule {
    CMyFilterEdit* edit;
    int length;
  } rules[] = {{&m_acctNo, kChangeInfoTextLength},
               {&m_certNum, kChangeInfoTextLength},
               {&m_fundPwd, kFundPasswordLength},
               {&m_mobile, kMobileLength},
               {&m_cardNo, kChangeInfoTextLength}};
  for (const Rule& rule : rules) {
    rule.edit->SetModeAndLength(FilterRules::kAnyText, rule.length);
    // EM_LIMITTEXT bounds what the user types or pastes, not text the program sets, so it does not
    // shorten the numbers filled in below.
    rule.edit->SendMessage(EM_LIMITTEXT, rule.length, 0);
  }
  CAppContext& context = CAppContext::Instance();
  SetDlgItemText(IDC_CM_ACCT_NO, context.GetAcctNo().c_str());
  SetDlgItemText(IDC_CM_CERT_NUM, context.GetCertNum().c_str());
  m_acctNo.EnableWindow(FALSE);
  m_certNum.EnableWindow(FALSE);
  // The entries must be loaded before SelectByData can find the customer's type among them.
  LoadCertTypes(&m_certType, "CChangeInfo::LoadCertType");
  m_certType.SelectByData(context.GetCertType());
  m_certType.EnableWindow(FALSE);
  // Made once and held by the member, because OnCtlColor hands out its handle at each repaint and
  // the brush must still exist then.
  m_noteBrush.CreateSolidBrush(RGB(255, 255, 255));
  return TRUE;
}

// The base class decides the colours first, and its brush stands for every control but the note.
// The note gets red text, with a text background in the same white as its brush so that no box
// shows behind the letters.
HBRUSH CChangeInfo::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  HBRUSH brush = CBaseDialog::OnCtlColor(dc, wnd, kind);
  if (wnd && wnd->GetDlgCtrlID() == IDC_CM_NOTE) {
    dc->SetTextColor(RGB(255, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_noteBrush.GetSafeHandle());
  }
  return brush;
}

// A control that does not exist gives an empty string, which CheckInput treats as a field left
// blank.
std::string CChangeInfo::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

// Only the first failing check is reported. The length test catches short numbers, such as one of
// 10 characters, while the edit's limit of 11 keeps longer ones from being typed; together they
// ask for exactly 11.
bool CChangeInfo::CheckInput() {
  const char* message = nullptr;
  if (Text(IDC_CM_ACCT_NO).empty()) message = "请输入客户号";
  else if (Text(IDC_CM_FUND_PWD).empty()) message = "请输入资金密码";
  else if (Text(IDC_CM_CERT_NUM).empty()) message = "请输入证件号码";
  else if (Text(IDC_CM_MOBILE).empty()) message = "手机号不能为空";
  else if (Text(IDC_CM_MOBILE).size() < size_t(kMobileLength)) message = "手机号长度不对";
  if (!message) return true;
  CAppContext::Instance().ShowMessageBox(message, kChangeInfoInputError, this, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CChangeInfo::OnBnClickedOk() {
  if (!CheckInput()) return;
  ReqChangeMobilePhone req;
  req.oper_flag = 1;
  req.acct_no = Text(IDC_CM_ACCT_NO);
  req.cert_type = m_certType.GetCurData();
  req.cert_num = Text(IDC_CM_CERT_NUM);
  req.account_no = CAppContext::Instance().GetBankAccountNo();
  req.mobile_phone = Text(IDC_CM_MOBILE);
  req.fund_pwd = Text(IDC_CM_FUND_PWD);
  RspHeader rsp;
  const int result = CTradeHandler::Instance().ChangeMobilePhone(rsp, req, "手机号修改", kNoTipOfItsOwn);
  // Overwrites the password in the request before the result is looked at, so both the failure and
  // the success path are covered. The text in the edit control is not touched and stays for
  // another try.
  req.fund_pwd.assign(req.fund_pwd.size(), '\0');
  CAppContext& context = CAppContext::Instance();
  if (result != 0) {
    context.ShowMessageBox("手机号修改失败，错误信息：" + rsp.rsp_msg, "手机号修改失败", this,
                           MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  context.ShowMessageBox("手机号修改成功，请记住您的新绑定手机号。", "手机号修改成功", this,
                         MB_OK | MB_ICONEXCLAMATION);
  // A hosted window is deleted by the main window here.
  CBaseDialog::OnOK();
}
