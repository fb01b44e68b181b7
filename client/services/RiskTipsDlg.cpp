/*
 * Presents the risk disclosure and lets the customer go on only after ticking that it is
 * understood. OnInitDialog fills in all texts and creates the brush that OnCtlColor later hands
 * out for the link labels. A click on a link opens a modal viewer, while OnOK and OnCancel decide
 * whether the page closes, and IsPassed reports the outcome.
 */
#include "client/services/RiskTipsDlg.h"

#include <ctime>
#include <string>

#include "client/foundation/AppContext.h"
#include "client/services/AccountWizard.h"
#include "client/services/AgreementDlg.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ServicesResource.h"

namespace {
const char kAgreement[] = "Halden银行代理个人客户贵金属交易业务协议书";
const char kDisclosure[] = "Halden银行代理个人贵金属延期交收交易风险揭示书";

std::string DisclosureText() {
  return "1.贵金属投资具有风险，延期交收类产品采用保证金交易方式，具有杠杆效应，损失可能超过全部保证金；"
         "现货黄金同样可能遭受较大损失。\r\n\r\n"
         "2.请根据自身的经济实力和判断能力审慎投资，控制风险。\r\n\r\n"
         "3.开通本业务后默认开通现货黄金和延期交收交易，请选择适合自己的产品。\r\n\r\n"
         "4.本风险提示无法揭示全部风险。\r\n\r\n"
         "5.本文件与Halden银行《" +
         std::string(83, ' ') + "》同时生效，对双方均具有约束力。";
}

// Uses the local time zone, with month and day padded to two digits, as in 03月07日.
std::string Today() {
  const time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  char text[64];
  strftime(text, sizeof text, "%Y年%m月%d日", &local);
  return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CRiskTipsDlg, CBaseDialog)
ON_STN_CLICKED(IDC_TIPS_LINK_TEXT, OnAgreement)
ON_STN_CLICKED(IDC_TIPS_LINK_AGREEMENT, OnAgreement)
ON_STN_CLICKED(IDC_TIPS_LINK_DISCLOSURE, OnDisclosure)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CRiskTipsDlg::CRiskTipsDlg() : CBaseDialog(IDD_RISK_TIPS, nullptr, false) {}

BOOL CRiskTipsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_TIPS_TITLE, "风险提示");
  SetDlgItemText(IDC_TIPS_TEXT, DisclosureText().c_str());
  SetDlgItemText(IDC_TIPS_UNDERSTOOD, "我已了解相关风险提示内容");
  SetDlgItemText(IDC_TIPS_CONFIRM_TITLE, "客户确认");
  // Two blank runs, 83 and 91 spaces long, stand where the names of two documents would be.
  const std::string confirm = "本人已详细阅读Halden银行《" + std::string(83, ' ') + "》、《" + std::string(91, ' ') +
                              "》，充分认识到贵金属投资的风险！\r\n\r\n"
                              "本人已不存在任何疑问或异议，依自身判断、自主参与交易，并愿意承担相关风险。";
  SetDlgItemText(IDC_TIPS_CONFIRM_TEXT, confirm.c_str());
  SetDlgItemText(IDC_TIPS_SIGNATURE, ("客户（签名)：" + OpenAcctField("cust_name")).c_str());
  SetDlgItemText(IDC_TIPS_DATE, Today().c_str());
  SetDlgItemText(IDC_TIPS_LINK_TEXT, kAgreement);
  SetDlgItemText(IDC_TIPS_LINK_AGREEMENT, kAgreement);
  SetDlgItemText(IDC_TIPS_LINK_DISCLOSURE, kDisclosure);
  // Kept as a member because Windows paints with the handle after OnCtlColor has returned; a local
  // brush would already be deleted.
  m_linkBrush.CreateSolidBrush(RGB(255, 255, 255));
  return TRUE;
}

// Only this path sets m_passed, and it does so before the dialog ends. With the box unticked the
// page stays open.
void CRiskTipsDlg::OnOK() {
  if (::IsDlgButtonChecked(m_hWnd, IDC_TIPS_UNDERSTOOD) != BST_CHECKED) {
    CAppContext::Instance().ShowMessageBox("请确认已了解相关风险提示内容", "提示", this, MB_OK);
    return;
  }
  m_passed = true;
  EndDialog(IDOK);
}

// If the customer does not confirm the cancellation, the page stays open.
void CRiskTipsDlg::OnCancel() {
  if (AskCancelOpening(this)) EndDialog(IDCANCEL);
}

// Serves both labels that carry the agreement's name. The viewer's result is not used, so OnOK
// does not depend on the document having been opened.
void CRiskTipsDlg::OnAgreement() {
  CAgreementDlg viewer;
  viewer.DoModal();
}

void CRiskTipsDlg::OnDisclosure() {
  CAgreement2Dlg viewer;
  viewer.DoModal();
}

// Draws the three link labels in blue on white; the text background and the returned brush have
// the same colour, so no edge shows around the letters. Everything else keeps the base class's
// colours.
HBRUSH CRiskTipsDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (id == IDC_TIPS_LINK_TEXT || id == IDC_TIPS_LINK_AGREEMENT || id == IDC_TIPS_LINK_DISCLOSURE) {
    dc->SetTextColor(RGB(53, 53, 255));
    dc->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(m_linkBrush.GetSafeHandle());
  }
  return CBaseDialog::OnCtlColor(dc, wnd, kind);
}
