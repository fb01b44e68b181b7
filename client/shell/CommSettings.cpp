/*
 * Loads, edits and saves the proxy settings. The dialog reads them into m_settings, and
 * ShowMembers copies that to the controls; the browser box changes m_settings first and then shows
 * it again. OnOK goes the other way: it builds fresh settings from the controls and writes them,
 * so nothing reaches the file before the user confirms. The password takes a separate path through
 * the protected store, under one name for reading and writing.
 */
#include "client/shell/CommSettings.h"

#include <cstdlib>

#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ProtectedStore.h"
#include "client/shell/ShellResource.h"

const char kProxyPasswordSecret[] = "Proxy.proxy_password";

namespace {
constexpr char kSection[] = "Proxy";

std::string ReadKey(const std::string& file, const char* key, const char* def) {
  return CConfigMgr::Instance().ReadIniString(kSection, key, file, def);
}

struct Entry {
  const char* text;
  const char* code;
};
// The code is what the file holds and what SelectByData looks for. "No proxy" must stay at index
// 0, since EnableProxyEdits and OnOK take a selection above 0 as a proxy in use, and HTTP must
// stay at kBrowserProxyTypeIndex.
constexpr Entry kProxyTypes[] = {{"不使用代理", "0"}, {"HTTP1.1代理", "1"}, {"SOCKS4代理", "2"}, {"SOCKS5代理", "3"}};
constexpr Entry kOperators[] = {{"中国电信", "1"}, {"中国联通", "3"}};
constexpr int kDefaultPort = 8080;
constexpr int kBrowserProxyTypeIndex = 1;
const int kProxyEdits[] = {IDC_COMM_ADDRESS, IDC_COMM_PORT, IDC_COMM_USER, IDC_COMM_PASSWORD};

std::string ItemText(CWnd* dialog, int id) {
  CString text;
  dialog->GetDlgItemText(id, text);
  return std::string(text.GetString());
}
}  // namespace

ProxySettings ReadProxySettings(const std::string& userIni, const std::string& storeFolder) {
  ProxySettings s;
  s.net_agent = ReadKey(userIni, "net_agent", "1");
  s.proxy_type = ReadKey(userIni, "proxy_type", "0");
  s.proxy_ip = ReadKey(userIni, "proxy_ip", "");
  s.proxy_port = ReadKey(userIni, "proxy_port", "");
  s.proxy_user = ReadKey(userIni, "proxy_user", "");
  // A value in the settings file is a clear one an older client wrote.
  s.proxy_password = ReadKey(userIni, "proxy_password", "");
  // The store is asked only when the file has no password, so a value in the file wins over a
  // stored one.
  if (s.proxy_password.empty()) CProtectedStore(storeFolder).Load(kProxyPasswordSecret, s.proxy_password);
  s.proxy_ie = atoi(ReadKey(userIni, "proxy_ie", "0").c_str()) != 0;
  return s;
}

bool WriteProxySettings(const ProxySettings& s, const std::string& userIni, const std::string& storeFolder) {
  // The result is kept until the end, so the other keys are written even when the store refuses
  // the password.
  const bool stored = CProtectedStore(storeFolder).Store(kProxyPasswordSecret, s.proxy_password);
  CConfigMgr& config = CConfigMgr::Instance();
  config.WriteIniString(kSection, "net_agent", userIni, s.net_agent);
  config.WriteIniString(kSection, "proxy_type", userIni, s.proxy_type);
  config.WriteIniString(kSection, "proxy_ip", userIni, s.proxy_ip);
  config.WriteIniString(kSection, "proxy_port", userIni, s.proxy_port);
  config.WriteIniString(kSection, "proxy_user", userIni, s.proxy_user);
  // Blanking the key makes the next read go to the store; a clear value left here would hide the
  // password just stored.
  config.WriteIniString(kSection, "proxy_password", userIni, "");
  config.WriteIniString(kSection, "proxy_ie", userIni, s.proxy_ie ? "1" : "0");
  return stored;
}

// Reader and writer must name the same store folder, here the install folder, or a saved password
// is not found again.
ProxySettings ReadProxySettings() {
  const CConfigMgr& config = CConfigMgr::Instance();
  return ReadProxySettings(config.GetUserIniPath(), config.GetInstallDir());
}

bool WriteProxySettings(const ProxySettings& settings) {
  const CConfigMgr& config = CConfigMgr::Instance();
  return WriteProxySettings(settings, config.GetUserIniPath(), config.GetInstallDir());
}

// For example "proxy:8080/" loses its slash, the colon is found at 5, and the result is host
// "proxy" and port 8080. A second colon, as in "a:1:2", or a list with ";" or "=" is refused, and
// then host and port keep the caller's values. A port that does not start with a number becomes 0.
bool ParseBrowserProxy(const std::string& text, std::string& host, int& port) {
  std::string t = text;
  const std::string scheme = "http://";
  if (t.compare(0, scheme.size(), scheme) == 0) t = t.substr(scheme.size());
  if (!t.empty() && t.back() == '/') t.pop_back();
  const size_t colon = t.find(':');
  if (t.empty() || colon == std::string::npos || t.find(':', colon + 1) != std::string::npos ||
      t.find_first_of(" ;=") != std::string::npos)
    return false;
  host = t.substr(0, colon);
  port = atoi(t.substr(colon + 1).c_str());
  return true;
}

// The lower-case name goes first; a variable that is set but empty counts as absent.
std::string QuerySystemProxy() {
  for (const char* name : {"http_proxy", "HTTP_PROXY"})
    if (const char* value = getenv(name))
      if (*value) return value;
  return std::string();
}

BEGIN_MESSAGE_MAP(CCommSettingDlg, CBaseDialog)
ON_CBN_SELCHANGE(IDC_COMM_TYPE, OnTypeChange)
ON_BN_CLICKED(IDC_COMM_BROWSER, OnBrowserBox)
END_MESSAGE_MAP()

CCommSettingDlg::CCommSettingDlg(CWnd* parent) : CBaseDialog(IDD_COMM_SETTING, parent, false) {}

BOOL CCommSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_type.SubclassDlgItem(IDC_COMM_TYPE, this);
  m_operator.SubclassDlgItem(IDC_COMM_OPERATOR, this);
  int index = 0;
  for (const Entry& e : kProxyTypes) m_type.InsertItem(index++, e.text, e.code);
  index = 0;
  for (const Entry& e : kOperators) m_operator.InsertItem(index++, e.text, e.code);
  SetDlgItemInt(IDC_COMM_PORT, kDefaultPort, FALSE);
  m_settings = ReadProxySettings();
  ShowMembers();
  // The box is checked before the second ShowMembers because EnableProxyEdits reads it; that
  // second call puts the browser's current host and port over the saved ones.
  if (m_settings.proxy_ie) {
    CheckDlgButton(IDC_COMM_BROWSER, BST_CHECKED);
    TakeBrowserProxy();
    ShowMembers();
    m_type.EnableWindow(FALSE);
    for (int id : kProxyEdits) GetDlgItem(id)->EnableWindow(FALSE);
  }
  return TRUE;
}

void CCommSettingDlg::ShowMembers() {
  m_type.SelectByData(m_settings.proxy_type);
  m_operator.SelectByData(m_settings.net_agent);
  SetDlgItemText(IDC_COMM_ADDRESS, m_settings.proxy_ip.c_str());
  SetDlgItemInt(IDC_COMM_PORT, static_cast<UINT>(atoi(m_settings.proxy_port.c_str())), FALSE);
  SetDlgItemText(IDC_COMM_USER, m_settings.proxy_user.c_str());
  SetDlgItemText(IDC_COMM_PASSWORD, m_settings.proxy_password.c_str());
  // Comes last, as it depends on the type selected above.
  EnableProxyEdits();
}

void CCommSettingDlg::EnableProxyEdits() {
  // GetCurSel gives -1 without a selection, which locks the edits just as index 0 does.
  const BOOL on = m_type.GetCurSel() > 0 && IsDlgButtonChecked(IDC_COMM_BROWSER) != BST_CHECKED;
  for (int id : kProxyEdits) GetDlgItem(id)->EnableWindow(on);
}

void CCommSettingDlg::OnTypeChange() { EnableProxyEdits(); }

void CCommSettingDlg::TakeBrowserProxy() {
  std::string host;
  int port = 0;
  // Without a usable system proxy m_settings stays as it was, proxy_ie included.
  if (!ParseBrowserProxy(QuerySystemProxy(), host, port)) return;
  m_settings.proxy_ip = host;
  m_settings.proxy_port = std::to_string(port);
  m_settings.proxy_ie = true;
}

// Both branches end in m_settings shown again, so text typed but not saved is replaced. Unchecking
// clears only proxy_ie: the HTTP type and a host and port taken from the browser remain as a
// starting point for editing.
void CCommSettingDlg::OnBrowserBox() {
  if (IsDlgButtonChecked(IDC_COMM_BROWSER) == BST_CHECKED) {
    TakeBrowserProxy();
    m_settings.proxy_type = kProxyTypes[kBrowserProxyTypeIndex].code;
    ShowMembers();
    m_type.EnableWindow(FALSE);
  } else {
    m_settings.proxy_ie = false;
    m_type.EnableWindow(TRUE);
    ShowMembers();
  }
}

void CCommSettingDlg::OnOK() {
  if (ShellMessageBox(m_hWnd, "确认修改通讯设置?", "通讯设置", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  const bool browser = IsDlgButtonChecked(IDC_COMM_BROWSER) == BST_CHECKED;
  const std::string address = ItemText(this, IDC_COMM_ADDRESS);
  // The address may be empty without a proxy or with the browser's one. Returning without
  // EndDialog keeps the dialog open for a correction.
  if (m_type.GetCurSel() > 0 && address.empty() && !browser) {
    ShellMessageBox(m_hWnd, "地址不能为空", "提示", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  ProxySettings s;
  s.net_agent = m_operator.GetCurData();
  s.proxy_type = m_type.GetCurData();
  s.proxy_ip = address;
  s.proxy_port = std::to_string(GetDlgItemInt(IDC_COMM_PORT, nullptr, FALSE));
  s.proxy_user = ItemText(this, IDC_COMM_USER);
  s.proxy_password = ItemText(this, IDC_COMM_PASSWORD);
  s.proxy_ie = browser;
  // A password that could not be stored is reported, but the dialog still closes with IDOK, as the
  // other settings have been written.
  if (!WriteProxySettings(s)) CAppContext::Instance().ShowMessage("代理密码无法保存到受保护的存储中");
  CDialog::EndDialog(IDOK);
}
