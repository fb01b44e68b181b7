/*
 * Runs the data page of the account opening and the result page that follows it. OnInitDialog
 * binds the controls, loads provinces and cities, and shows the identity VerifyCard left in the
 * field map, so that check must have succeeded before. OnOK gathers the entries into a
 * CustomerInput, has them checked and confirmed, and submits them. A refusal leaves the page open
 * with its entries; an acceptance shows COpenAcctSusDlg and then closes the page.
 */
#include "client/services/OpenAccountDlg.h"

#include "client/business/AlmHtmBase.h"
#include "client/controls/InputLimits.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/AccountWizard.h"
#include "client/services/OpenAcctChecks.h"
#include "client/services/OpenAcctFlow.h"
#include "client/services/ServicesResource.h"

namespace {
const char kEntryTitle[] = "开户信息录入错误提示";
}  // namespace

COpenAcctSusDlg::COpenAcctSusDlg(const std::string& rspCode, const std::string& rspMsg, const std::string& custId,
                                 const std::string& account)
    : CBaseDialog(IDD_OPEN_SUCCESS, nullptr, false),
      m_rspCode(rspCode),
      m_rspMsg(rspMsg),
      m_custId(custId),
      m_account(account) {}

// Only the code HJ1180, a request received but not finished, changes the title and hides the
// reminder; with another code the dialog template's own texts stay.
BOOL COpenAcctSusDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (Accepted()) {
    SetWindowText("开户受理成功");
    SetDlgItemText(IDC_SUS_TITLE, "代理贵金属开户受理成功");
    GetDlgItem(IDC_SUS_REMINDER)->ShowWindow(SW_HIDE);
  }
  // Without a scheme font the controls keep the font they have. The code line is enlarged only
  // when it holds the trading code, not when it holds a server message.
  if (HFONT big = SchemeFont("BigFont")) {
    CFont* font = CFont::FromHandle(big);
    GetDlgItem(IDC_SUS_ACCOUNT)->SetFont(font);
    GetDlgItem(IDC_SUS_TITLE)->SetFont(font);
    if (!Accepted()) GetDlgItem(IDC_SUS_CODE)->SetFont(font);
  }
  // One control serves both results: the server's message while the opening is only received, the
  // trading code once there is one.
  SetDlgItemText(IDC_SUS_CODE, (Accepted() ? m_rspMsg : m_custId).c_str());
  SetDlgItemText(IDC_SUS_ACCOUNT, m_account.c_str());
  return TRUE;
}

void COpenAcctSusDlg::OnOK() { OnCancel(); }

// Both buttons end here, and answering no keeps the window open so the customer can still write
// down the code. A confirmed close returns IDOK whichever button was pressed.
void COpenAcctSusDlg::OnCancel() {
  int answer;
  if (Accepted()) {
    answer = CAppContext::Instance().ShowMessageBox("是否关闭对话框？", "开户已受理", this, MB_YESNO);
  } else {
    const std::string text = "确认已经记录您的黄金交易编码" + m_custId + "，是否关闭对话框？";
    answer = CAppContext::Instance().ShowMessageBox(text, "开户成功", this, MB_YESNO);
  }
  if (answer == IDYES) EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(COpenAccountDlg, CDialog)
ON_CBN_SELCHANGE(IDC_OPEN_PROVINCE, OnProvinceChanged)
END_MESSAGE_MAP()

COpenAccountDlg::COpenAccountDlg() : CDialog(IDD_OPEN_ACCOUNT, nullptr) {}

BOOL COpenAccountDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The combos must be bound to their controls before LoadCityAndProvince inserts rows into them.
  m_province.SubclassDlgItem(IDC_OPEN_PROVINCE, this);
  m_city.SubclassDlgItem(IDC_OPEN_CITY, this);
  m_email.SubclassDlgItem(IDC_OPEN_EMAIL, this);
  m_zip.SubclassDlgItem(IDC_OPEN_ZIP, this);
  m_addr.SubclassDlgItem(IDC_OPEN_ADDR, this);
  m_loginPwd.SubclassDlgItem(IDC_OPEN_LOGIN_PWD, this);
  m_loginPwd2.SubclassDlgItem(IDC_OPEN_LOGIN_PWD2, this);
  m_fundPwd.SubclassDlgItem(IDC_OPEN_FUND_PWD, this);
  m_fundPwd2.SubclassDlgItem(IDC_OPEN_FUND_PWD2, this);
  m_messagePass.SubclassWindow(m_hWnd);
  for (COskEdit* edit : {&m_loginPwd, &m_loginPwd2, &m_fundPwd, &m_fundPwd2}) {
    InitPasswordEdit(edit, &m_messagePass);
    // The same upper limit of 16 that CheckPassword applies, so the two must be changed together.
    edit->SetMaxLength(16);
  }
  LoadCityAndProvince();
  SetDlgItemText(IDC_OPEN_NAME, OpenAcctField("cust_name").c_str());
  SetDlgItemText(IDC_OPEN_CERT_TYPE, OpenAcctField("cert_type_name").c_str());
  SetDlgItemText(IDC_OPEN_CARD, OpenAcctField("account_no").c_str());
  SetDlgItemText(IDC_OPEN_CERT_NUM, OpenAcctField("cert_num").c_str());
  SetDlgItemText(IDC_OPEN_FARE, OpenAcctField("open_fare").c_str());
  return TRUE;
}

// The province rows are needed only while the combo is filled, but the cities stay in m_cities
// because OnProvinceChanged filters them at each choice. Without provinces the function stops
// early and m_cities is not loaded.
void COpenAccountDlg::LoadCityAndProvince() {
  CConfigMgr& config = CConfigMgr::Instance();
  const std::string file = config.GetSettingIniPath("Data");
  const std::string provinces = config.ReadIniString("city_info", "province", file, "");
  HashtableMsg table(provinces);
  if (table.size() == 0) {
    BusinessLog("COpenAccountDlg::LoadCityAndProvince", __LINE__, "读取省份配置异常！省份信息【%s】",
                provinces.c_str());
    return;
  }
  for (unsigned row = 0; row < table.size(); ++row)
    m_province.InsertItem(static_cast<int>(row), table.GetString(row, "name").c_str(),
                          table.GetString(row, "id").c_str());
  const std::string cities = config.ReadIniString("city_info", "city", file, "");
  m_cities.Parse(cities);
  // The city list starts empty and gets its rows when a province is chosen.
  if (m_cities.size() > 0) m_city.ClearItems();
  else
    BusinessLog("COpenAccountDlg::LoadCityAndProvince", __LINE__, "读取城市配置异常！城市信息【%s】", cities.c_str());
}

void COpenAccountDlg::OnProvinceChanged() {
  // Cleared before anything else, so no city of the former province remains, even when nothing is
  // selected now.
  m_city.ClearItems();
  const std::string& province = m_province.GetCurData();
  if (m_province.GetCurSel() < 0) return;
  // Counts inserted rows apart from the table's row, because combo positions must follow on
  // without gaps: matches in rows 2, 5 and 6 go to positions 0, 1 and 2.
  int at = 0;
  for (unsigned row = 0; row < m_cities.size(); ++row)
    if (m_cities.GetString(row, "province") == province)
      m_city.InsertItem(at++, m_cities.GetString(row, "name").c_str(), m_cities.GetString(row, "id").c_str());
}

std::string COpenAccountDlg::Password(COskEdit& edit) {
  CString text;
  edit.GetPassword(text);
  return text.GetString();
}

void COpenAccountDlg::OnOK() {
  CustomerInput in;
  in.tel = GetWindowString(GetDlgItem(IDC_OPEN_TEL)->m_hWnd);
  in.email = GetWindowString(m_email.m_hWnd);
  in.zipcode = GetWindowString(m_zip.m_hWnd);
  in.provinceChosen = m_province.GetCurSel() >= 0;
  in.address = GetWindowString(m_addr.m_hWnd);
  in.loginPwd = Password(m_loginPwd);
  in.loginPwd2 = Password(m_loginPwd2);
  in.fundPwd = Password(m_fundPwd);
  in.fundPwd2 = Password(m_fundPwd2);
  // With neither button checked custType stays 0, which CheckCustomerInput refuses.
  if (::IsDlgButtonChecked(m_hWnd, IDC_OPEN_OWN_CUSTOMER) == BST_CHECKED) in.custType = 1;
  else if (::IsDlgButtonChecked(m_hWnd, IDC_OPEN_PARTNER) == BST_CHECKED) in.custType = 2;
  in.instCode = GetWindowString(GetDlgItem(IDC_OPEN_INST)->m_hWnd);
  in.managerNo = GetWindowString(GetDlgItem(IDC_OPEN_MANAGER)->m_hWnd);
  const std::string problem = CheckCustomerInput(in);
  if (!problem.empty()) {
    CAppContext::Instance().ShowMessageBox(problem, kEntryTitle, this, MB_OK);
    return;
  }
  if (CAppContext::Instance().ShowMessageBox("请确认信息是否填写正确。", "提示", this, MB_YESNO) != IDYES) return;
  // The combo's data is the province id; its visible name is fetched too, because the submission
  // puts it in front of the address.
  std::string provinceName;
  if (m_province.GetCurSel() >= 0) {
    CString text;
    m_province.GetLBText(m_province.GetCurSel(), text);
    provinceName = text.GetString();
  }
  const SubmitResult result = SubmitAccount(in, m_province.GetCurData(), provinceName);
  if (!result.accepted) {
    CAppContext::Instance().ShowMessageBox(result.message, "开户结果提示", this, MB_OK);
    return;
  }
  COpenAcctSusDlg sus(result.rspCode, result.rspMsg, result.custId, OpenAcctField("account_no"));
  sus.DoModal();
  EndDialog(IDOK);
}

void COpenAccountDlg::OnCancel() {
  if (AskCancelOpening(this)) EndDialog(IDCANCEL);
}
