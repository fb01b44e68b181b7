/*
 * Runs the card and certificate page of the account opening. Initialisation attaches the controls,
 * checks the trading time, loads certificate types and the bank list, then shrinks the page to its
 * own-bank layout. Choosing a bank switches the extra fields and the certificate choices together.
 * Confirming checks the input locally before asking the server, and only success on both marks the
 * page as passed, which the wizard reads after the dialog closes.
 */
#include "client/services/AcctVerifyDlg.h"

#include <cstdio>
#include <string>

#include "client/business/AlmHtmBase.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/AccountWizard.h"
#include "client/services/OpenAcctChecks.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ServicesResource.h"
#include "client/trade/TradeHandler.h"

namespace {
const char kPhonePlaceholder[] = "请输入他行预留手机号码";
const char kLimitsTip[] = "请参考各银行的支付额度，选择适合的银行卡进行签约";
const char kCheckTitle[] = "卡信息和证件校验提示";

// Replaces the first %s by plain text insertion, so percent signs in the server's message are not
// treated as formats.
std::string VerifyWithMessage(const char* pattern, const std::string& text) {
  std::string out = pattern;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

// Until the bank limits window is installed: one line per bank.
void ListBankLimits(const HashtableMsg& banks) {
  std::string text;
  for (unsigned row = 0; row < banks.size(); ++row)
    text += banks.GetString(row, "bank_name") + "  单笔（万）" + banks.GetString(row, "trade_amt") + "  单日（万）" +
            banks.GetString(row, "day_trade_amt") + "\r\n";
  CAppContext::Instance().ShowMessageBox(text, "银行每日额度信息", nullptr, MB_OK);
}

// The function-local static is built on first use, so a viewer can be installed from another
// file's static initialiser, as the program's start does, whatever the initialisation order.
BankLimitsViewer& Viewer() {
  static BankLimitsViewer viewer;
  return viewer;
}
}  // namespace

void SetBankLimitsViewer(BankLimitsViewer viewer) { Viewer() = std::move(viewer); }

BEGIN_MESSAGE_MAP(CAcctVerifyDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_VERIFY_BANK, OnBankChanged)
ON_EN_SETFOCUS(IDC_VERIFY_PHONE, OnPhoneFocus)
ON_STN_CLICKED(IDC_VERIFY_LIMITS, OnLimits)
END_MESSAGE_MAP()

CAcctVerifyDlg::CAcctVerifyDlg() : CBaseDialog(IDD_ACCT_VERIFY, nullptr, false) {}

BOOL CAcctVerifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_bank.SubclassDlgItem(IDC_VERIFY_BANK, this);
  m_certType.SubclassDlgItem(IDC_VERIFY_CERT_TYPE, this);
  m_card.SubclassDlgItem(IDC_VERIFY_CARD, this);
  m_certNum.SubclassDlgItem(IDC_VERIFY_CERT_NUM, this);
  m_phone.SubclassDlgItem(IDC_VERIFY_PHONE, this);
  m_name.SubclassDlgItem(IDC_VERIFY_NAME, this);

  bool outside = false;
  // A failed query is reported but does not stop the opening; the out-of-hours question is asked
  // only when the query succeeded.
  if (QueryTradingTime(outside) != 0) {
    CAppContext::Instance().ShowMessage("查询交易时间失败", this);
  } else if (outside &&
             CAppContext::Instance().ShowMessageBox(
                 "当前是非交易时间，在非交易时间内，我行仅做开户受理，具体开户结果以上海黄金交易所的开户结果为准，"
                 "只有完成正式开户后，才能登陆并进行交易。\r\n是否继续开户？",
                 "开户提示", this, MB_YESNO | MB_ICONINFORMATION) != IDYES) {
    // Returns before the tooltip and layout are set up. The page stays not passed, so the chain
    // ends here.
    EndDialog(IDCANCEL);
    return TRUE;
  }

  if (m_tip.Create(this)) {
    m_tip.Activate(TRUE);
    m_tip.AddTool(GetDlgItem(IDC_VERIFY_LIMITS), kLimitsTip);
  }
  // The template starts with all fields visible. The flag must say so, or the later call to hide
  // them would return without doing anything.
  m_otherShown = true;
  m_phone.SetWindowText(kPhonePlaceholder);
  SetDlgItemText(IDC_VERIFY_HINT, "未在我行开立账户的客户，请先到我行网点办理开户。");
  GetDlgItem(IDC_VERIFY_HINT)->ShowWindow(SW_HIDE);
  RECT window;
  GetWindowRect(&window);
  // Taken while the window still has its full height; both layouts are derived from these values
  // later.
  m_width = window.right - window.left;
  m_height = window.bottom - window.top;
  m_card.SetModeAndLength(FilterRules::kDigits, kMaxCardLength);
  m_certNum.SetModeAndLength(FilterRules::kAnyText, kMaxCertLength);
  m_card.SendMessage(EM_LIMITTEXT, kMaxCardLength, 0);
  m_certNum.SendMessage(EM_LIMITTEXT, kMaxCertLength, 0);

  LoadCertType();
  // The dialog has already been ended when no bank list arrived, so the layout is left alone.
  if (m_closing) return TRUE;
  ShowOtherBankFields(false);
  return TRUE;
}

void CAcctVerifyDlg::LoadCertType() {
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string text = config.ReadIniString("OpenAccount", "CerType", config.GetSettingIniPath("Data"), "");
  m_certTypes.Parse(text);
  if (m_certTypes.size() == 0) {
    BusinessLog("CAcctVerifyDlg::LoadCertType", __LINE__, "读取证件配置异常！");
    return;
  }
  FillCertTypes(false);
  DownBankAlm();
  // The list only decides whether the page can go on: the combo gets the bank itself and none of
  // the listed rows. A failed download leaves the list empty and ends here too.
  if (m_bankList.size() > 0) {
    m_bank.InsertItem(0, "Halden银行", kOwnBankCode);
    m_bank.SetCurSel(0);
  } else {
    BusinessLog("CAcctVerifyDlg::LoadCertType", __LINE__, "获取银行列表配置异常");
    // EndDialog does not leave the calling function, so this flag tells OnInitDialog to stop.
    m_closing = true;
    EndDialog(IDCANCEL);
  }
}

bool CAcctVerifyDlg::DownBankAlm() {
  ReqQueryCodeTable req;
  req.oper_flag = 1;
  req.code_type = "bank_list_info";
  RspHtmTable rsp;
  if (CTradeHandler::Instance().QueryCodeTable(rsp, req, 2) != 0) {
    const std::string message = VerifyWithMessage("银行列表获取失败，失败信息：%s", rsp.rsp_msg);
    CAppContext::Instance().ShowMessageBox(message, "信息获取失败", this, MB_OK | MB_ICONWARNING);
    BusinessLog("CAcctVerifyDlg::DownBankAlm", __LINE__, "%s", message.c_str());
    return false;
  }
  m_bankList = rsp.table;
  return true;
}

void CAcctVerifyDlg::FillCertTypes(bool firstOnly) {
  m_certType.ClearItems();
  // With three configured types, another bank's card is offered one and the bank's own card three.
  // With none configured the count stays 0 and nothing is selected.
  const unsigned rows = firstOnly && m_certTypes.size() > 0 ? 1 : m_certTypes.size();
  for (unsigned row = 0; row < rows; ++row)
    m_certType.InsertItem(static_cast<int>(row), m_certTypes.GetString(row, "cert_name").c_str(),
                          m_certTypes.GetString(row, "cert_id").c_str());
  if (rows > 0) m_certType.SetCurSel(0);
}

void CAcctVerifyDlg::OnBankChanged() {
  const bool other = IsOtherBank(m_bank.GetCurData());
  ShowOtherBankFields(other);
  FillCertTypes(other);
}

void CAcctVerifyDlg::ShowOtherBankFields(bool show) {
  // The buttons move relative to where they are, so repeating the same state would push them a
  // further step each time.
  if (show == m_otherShown) return;
  m_otherShown = show;
  const int how = show ? SW_SHOW : SW_HIDE;
  for (int id : {IDC_VERIFY_PHONE, IDC_VERIFY_PHONE_LABEL, IDC_VERIFY_NAME, IDC_VERIFY_NAME_LABEL})
    GetDlgItem(id)->ShowWindow(how);
  for (int id : {IDOK, IDCANCEL}) {
    CWnd* button = GetDlgItem(id);
    RECT r;
    button->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates. A button at top 300 goes to 244 when the fields are hidden and back to
    // 300 when they are shown.
    ScreenToClient(&r);
    button->SetWindowPos(nullptr, r.left, r.top + (show ? kOtherBankShift : -kOtherBankShift), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowPos(nullptr, 0, 0, m_width, show ? m_height : m_height - kOtherBankShift,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CAcctVerifyDlg::OnPhoneFocus() {
  // The placeholder is ordinary text in the edit, so it is removed on focus only if the customer
  // has not replaced it.
  if (GetWindowString(m_phone.m_hWnd) == kPhonePlaceholder) m_phone.SetWindowText("");
}

std::string CAcctVerifyDlg::PhoneText() const {
  const std::string text = GetWindowString(m_phone.m_hWnd);
  // Reads an untouched placeholder as empty, so the input check does not take the hint for a phone
  // number.
  return text == kPhonePlaceholder ? "" : text;
}

BOOL CAcctVerifyDlg::PreTranslateMessage(MSG* msg) {
  // Mouse moves go to the child controls, so the tooltip sees them only if they are relayed. It
  // has no window until initialisation gets that far.
  if (m_tip.GetSafeHwnd() && msg->message == WM_MOUSEMOVE) m_tip.RelayEvent(msg);
  return CBaseDialog::PreTranslateMessage(msg);
}

void CAcctVerifyDlg::OnOK() {
  CardInput in;
  in.bankCode = m_bank.GetCurData();
  in.cardNo = GetWindowString(m_card.m_hWnd);
  in.certNum = GetWindowString(m_certNum.m_hWnd);
  // Phone and name are filled in only for another bank's card; otherwise they stay empty, even if
  // text remains in the hidden fields.
  if (IsOtherBank(in.bankCode)) {
    in.phone = PhoneText();
    in.name = GetWindowString(m_name.m_hWnd);
  }
  std::string message = CheckCardInput(in);
  if (!message.empty()) {
    CAppContext::Instance().ShowMessageBox(message, "输入错误", this, MB_OK | MB_ICONWARNING);
    return;
  }
  CString typeName;
  const int sel = m_certType.GetCurSel();
  // With no selection the index is negative and there is no text to fetch, so the type name stays
  // empty.
  if (sel >= 0) m_certType.GetLBText(sel, typeName);
  if (VerifyCard(in, m_certType.GetCurData(), typeName.GetString(), message) != 0) {
    CAppContext::Instance().ShowMessageBox(message, kCheckTitle, this, MB_OK);
    return;
  }
  m_passed = true;
  EndDialog(IDOK);
}

void CAcctVerifyDlg::OnCancel() {
  // Answering no keeps the page open with its input intact.
  if (AskCancelOpening(this)) EndDialog(IDCANCEL);
}

void CAcctVerifyDlg::OnLimits() {
  ReqOperFlag req;
  req.oper_flag = 1;
  RspQueryBankLimitList rsp;
  if (CTradeHandler::Instance().QueryBankLimitList(rsp, req, "获取银行额度列表", 3) != 0) {
    CAppContext::Instance().ShowMessageBox(VerifyWithMessage("获取银行额度列表失败，失败信息：%s", rsp.rsp_msg),
                                           kCheckTitle, this, MB_OK);
    return;
  }
  // The viewer is looked up on each click, so installing or removing one takes effect on an open
  // page.
  if (Viewer()) Viewer()(rsp.htm_bank_list);
  else ListBankLimits(rsp.htm_bank_list);
}
