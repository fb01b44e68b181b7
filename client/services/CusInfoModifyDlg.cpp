/*
 * Lets a personal customer change contact data and keeps the session's record in step with the
 * server. FillFields puts the record held by CAppContext into the edits; OnBnClickedModify copies
 * the edits into the members, has CheckInput judge those members, sends the request and then
 * stores the same values in the record. CheckInput reads the members and not the edits, so it must
 * run after that copy.
 */
#include "client/services/CusInfoModifyDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/StringUtils.h"
#include "client/messages/MsgCustomer.h"
#include "client/services/CustInfoResource.h"
#include "client/trade/ResultModes.h"
#include "client/trade/TradeHandler.h"

namespace {
constexpr int kPersonal = 2;
constexpr size_t kPostcodeLength = 6;
constexpr size_t kModifyMobileLength = 11;
// Places of the texts in the customer record.
constexpr int kCertType = 7;
constexpr int kCertNum = 8;
constexpr int kAddress = 9;
constexpr int kPostcode = 10;
constexpr int kPhone = 11;
constexpr int kMobile = 12;
constexpr int kEmail = 13;

// Empty text gives false, so callers need no separate test for a missing number; "021-5550" fails
// on the dash.
bool ModifyAllDigits(const std::string& text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}
}  // namespace

BEGIN_MESSAGE_MAP(CCusInfoModifyDlg, CBaseDialog)
ON_BN_CLICKED(IDC_CM2_MODIFY, OnBnClickedModify)
END_MESSAGE_MAP()

CCusInfoModifyDlg::CCusInfoModifyDlg() : CBaseDialog(IDD_CUS_INFO_MODIFY, nullptr, false) {}

BOOL CCusInfoModifyDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SkinChildControls();
  FillFields();
  return TRUE;
}

void CCusInfoModifyDlg::FillFields() {
  const CustBaseInfo info = CAppContext::Instance().GetCustBaseInfo();
  SetDlgItemText(IDC_CM2_ADDRESS, info.fields[kAddress].c_str());
  SetDlgItemText(IDC_CM2_POSTCODE, info.fields[kPostcode].c_str());
  SetDlgItemText(IDC_CM2_PHONE, info.fields[kPhone].c_str());
  SetDlgItemText(IDC_CM2_MOBILE, info.fields[kMobile].c_str());
  SetDlgItemText(IDC_CM2_EMAIL, info.fields[kEmail].c_str());
}

bool CCusInfoModifyDlg::CheckInput() {
  // Returns false itself so that each check below can show its message, set the focus and end the
  // method in one statement; only the first bad field is reported.
  auto refuse = [&](const char* message, int focus) {
    CAppContext::Instance().ShowMessage(message, this);
    GetDlgItem(focus)->SetFocus();
    return false;
  };
  if (m_address.empty()) return refuse("请输入正确的地址", IDC_CM2_ADDRESS);
  if (!ModifyAllDigits(m_postcode) || m_postcode.size() != kPostcodeLength)
    return refuse("请输入正确的邮政编码", IDC_CM2_POSTCODE);
  // Only digits are asked of the phone and no fixed length, unlike the six digits of the postcode
  // and the eleven of the mobile.
  if (!ModifyAllDigits(m_phone)) return refuse("请输入正确的电话号码", IDC_CM2_PHONE);
  if (!ModifyAllDigits(m_mobile) || m_mobile.size() != kModifyMobileLength)
    return refuse("请输入正确的手机号码", IDC_CM2_MOBILE);
  if (m_email.empty()) return refuse("请输入正确的电子邮箱", IDC_CM2_EMAIL);
  return true;
}

void CCusInfoModifyDlg::OnBnClickedModify() {
  auto text = [&](int id) {
    CString value;
    GetDlgItemText(id, value);
    return TrimString(value.GetString());
  };
  m_address = text(IDC_CM2_ADDRESS);
  m_postcode = text(IDC_CM2_POSTCODE);
  m_phone = text(IDC_CM2_PHONE);
  m_mobile = text(IDC_CM2_MOBILE);
  m_email = text(IDC_CM2_EMAIL);
  if (!CheckInput()) return;
  CAppContext& context = CAppContext::Instance();
  const CustBaseInfo record = context.GetCustBaseInfo();
  ReqModifyCustInfo request;
  request.oper_flag = kPersonal;
  request.acct_type = context.GetAcctType();
  request.acct_no = context.GetUserId();
  request.member_id = context.GetSessionText();
  request.addr = m_address;
  request.zipcode = m_postcode;
  request.tel = m_phone;
  request.mobile_phone = m_mobile;
  request.mail = m_email;
  request.cert_type_id = record.fields[kCertType];
  request.cert_num = record.fields[kCertNum];
  RspHeader answer;
  // On failure the dialog stays open with the typed values, and the session's record is unchanged.
  if (CTradeHandler::Instance().ModifyCustInfo(answer, request, "客户基本信息修改", kShowFailures) != 0) return;
  context.ShowMessage("客户基本信息修改成功", this);
  // Starts from the record as it stands after the server call and replaces just the five contact
  // texts, so the certificate and the other texts are kept.
  CustBaseInfo changed = context.GetCustBaseInfo();
  changed.fields[kAddress] = m_address;
  changed.fields[kPostcode] = m_postcode;
  changed.fields[kPhone] = m_phone;
  changed.fields[kMobile] = m_mobile;
  changed.fields[kEmail] = m_email;
  context.SetCustBaseInfo(changed);
  EndDialog(IDOK);
}
