// The login dialog.
#include <cstring>

#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/CommSupport.h"
#include "quotecomm/ServerTest.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// Lets the user pick a site, account and window style before a session and copies the choice into
// the caller's SiteRecord. The dialog works directly on the byte block Settings().common, which
// ShowLoginDialog loads before and writes after it. OnOK stores the typed account there first,
// then ValidateLogin reads the chosen site from the profile and SetConnectionSite joins the two.
// The automatic server test runs alongside from OnInitDialog until OK or Cancel.
const char* const StyleSection = "页面风格";
const char* const StyleKey = "当前风格";

std::string WindowStyleFile() { return SettingsFolder() + "WindowStyle.ini"; }

}  // namespace

std::string GetMainLoginMarketWord() {
  int marketClass = GetMainLoginMarket(Settings().common);
  // Market classes outside 1 to 5 have no word and give an empty string.
  return marketClass >= 1 && marketClass <= 5 ? MarketWord(marketClass) : "";
}

void SetConnectionSite(SiteRecord& connect, const siteconfig::ConnectInfo& site, const uint8_t* common) {
  CopyField(connect.name, sizeof connect.name, FieldText(site.name, sizeof site.name));
  CopyField(connect.address, sizeof connect.address, FieldText(site.address, sizeof site.address));
  connect.port = site.port;
  // With unified login one account from the common block serves all sites; otherwise the site's
  // own account is used. Name, address and port come from the site either way.
  if (common[CommonUnifiedLogin]) {
    CopyField(connect.user, sizeof connect.user,
              FieldText(reinterpret_cast<const char*>(common + CommonLoginUser), 64));
    CopyField(connect.password, sizeof connect.password,
              FieldText(reinterpret_cast<const char*>(common + CommonLoginPassword), 64));
    connect.savePassword = common[CommonSavePassword];
  } else {
    CopyField(connect.user, sizeof connect.user, FieldText(site.user, sizeof site.user));
    CopyField(connect.password, sizeof connect.password, FieldText(site.password, sizeof site.password));
    connect.savePassword = site.loginOption;
  }
}

CPropertyPageLogin::CPropertyPageLogin(SiteRecord* connect)
    : CCommDialog(IDD_COMM_LOGIN, nullptr), m_connect(connect) {}

BOOL CPropertyPageLogin::OnInitDialog() {
  CDialog::OnInitDialog();
  StartAutomaticTest(this);
  RefreshLoginSites();
  HWND style = ::GetDlgItem(m_hWnd, IDC_LOGIN_STYLE);
  char current[256] = {0};
  std::string styles = WindowStyleFile();
  GetPrivateProfileString(StyleSection, StyleKey, "", current, sizeof current, styles.c_str());
  int chosen = 0;
  for (const std::string& section : ProfileSections(styles)) {
    // The section holding the current choice lies in the same file as the styles and is not a
    // style itself.
    if (strcasecmp(section.c_str(), StyleSection) == 0) continue;
    LRESULT at = ::SendMessage(style, CB_ADDSTRING, 0, (LPARAM)section.c_str());
    // The index returned by the combo box is kept rather than a counter, since a sorted list may
    // insert the entry elsewhere. If no name matches, the first entry is chosen.
    if (strcasecmp(section.c_str(), current) == 0) chosen = static_cast<int>(at);
  }
  ::SendMessage(style, CB_SETCURSEL, chosen, 0);
  const uint8_t* c = Settings().common;
  Check(IDC_LOGIN_AUTO, c[CommonAutoLogin] != 0);
  Check(IDC_LOGIN_UNIFIED, c[CommonUnifiedLogin] != 0);
  int marketClass = GetMainLoginMarket(c);
  if (marketClass >= 1 && marketClass <= 5) {
    uint8_t autoSelect = c[AutoSelectByte(marketClass)];
    // Automatic selection switches the site list off: 0 enables it, 255 leaves it as it is, and
    // other values disable it.
    if (autoSelect != 255) Enable(IDC_LOGIN_SITES, autoSelect == 0);
  }
  return TRUE;
}

void CPropertyPageLogin::FillLogin() {
  const uint8_t* c = Settings().common;
  SetItemText(IDC_LOGIN_USER, FieldText(reinterpret_cast<const char*>(c + CommonLoginUser), 64));
  SetItemText(IDC_LOGIN_PASSWORD, FieldText(reinterpret_cast<const char*>(c + CommonLoginPassword), 64));
}

// Also run after the settings sheet, when sites may have been added or removed, so it starts from
// an empty list.
void CPropertyPageLogin::RefreshLoginSites() {
  FillLogin();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_LOGIN_SITES);
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  int marketClass = GetMainLoginMarket(Settings().common);
  std::string current = GetCurrentSite(Settings().common, marketClass);
  for (const std::string& section : ProfileSections(ProfilePath())) {
    siteconfig::ConnectInfo site;
    if (!ReadSite(section, site, marketClass)) continue;
    std::string name = FieldText(site.name, sizeof site.name);
    // The list shows the display form of the name; NameBeforeBracket is applied to it before a
    // site is looked up again.
    LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)DisplaySiteName(name).c_str());
    if (strcasecmp(name.c_str(), current.c_str()) == 0) ::SendMessage(combo, CB_SETCURSEL, at, 0);
  }
  SetItemText(IDC_LOGIN_LABEL, GetMainLoginMarketWord() + "站点：");
  // Setting the selection from code sends no CBN_SELCHANGE, so the change is handled by hand. If
  // the current site was not listed, nothing is selected and the call returns at once.
  SiteChanged();
}

namespace {
std::string SelectedText(HWND combo) {
  LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return std::string();
  char text[512] = {0};
  ::SendMessage(combo, CB_GETLBTEXT, at, (LPARAM)text);
  return text;
}
}  // namespace

void CPropertyPageLogin::SiteChanged() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_LOGIN_SITES);
  if (::SendMessage(combo, CB_GETCURSEL, 0, 0) == CB_ERR) return;
  std::string name = NameBeforeBracket(SelectedText(combo));
  int marketClass = GetMainLoginMarket(Settings().common);
  siteconfig::ConnectInfo site;
  if (ReadSite(MakeSiteSectionName(marketClass, name), site, siteconfig::AnyServerClass)) {
    SetCurrentSite(marketClass, false, name);
    // Shows the account from the common block again, so text typed but not yet confirmed is
    // replaced when the site changes.
    FillLogin();
  }
}

BOOL CPropertyPageLogin::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam), code = HIWORD(wParam);
  uint8_t* c = Settings().common;
  if (id == IDC_LOGIN_SITES && code == CBN_SELCHANGE) {
    SiteChanged();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_LOGIN_AUTO:
        c[CommonAutoLogin] = c[CommonAutoLogin] ? 0 : 1;
        // This flag is written at once; the unified flag below reaches the file with the next
        // write, at the latest when ShowLoginDialog ends.
        WriteSiteCommonInfo();
        return TRUE;
      case IDC_LOGIN_UNIFIED:
        c[CommonUnifiedLogin] = c[CommonUnifiedLogin] ? 0 : 1;
        return TRUE;
      case IDC_LOGIN_SETTINGS:
        if (ShowCommSettingsSheet(m_connect, "", true, true)) {
          // The sheet can change the sites as well as the common block, so the list and both check
          // boxes are loaded again.
          RefreshLoginSites();
          Check(IDC_LOGIN_AUTO, c[CommonAutoLogin] != 0);
          Check(IDC_LOGIN_UNIFIED, c[CommonUnifiedLogin] != 0);
        }
        return TRUE;
      case IDC_LOGIN_TEST:
        RunServerTest(m_hWnd, nullptr, 0, nullptr);
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

bool CPropertyPageLogin::ValidateLogin() {
  // Without a record to fill there is nothing to check, and the style is not saved either.
  if (!m_connect) return true;
  HWND combo = ::GetDlgItem(m_hWnd, IDC_LOGIN_SITES);
  if (::SendMessage(combo, CB_GETCURSEL, 0, 0) == CB_ERR) {
    bool none = ::SendMessage(combo, CB_GETCOUNT, 0, 0) <= 0;
    Box(none ? "必须添加一个地址！" : "必须选择一个地址！", "", MB_OK);
    ::SetFocus(combo);
    return false;
  }
  const uint8_t* c = Settings().common;
  int marketClass = GetMainLoginMarket(c);
  siteconfig::ConnectInfo site;
  // The site is read again from the profile, as the list holds only names and the section may be
  // gone by now.
  if (!ReadSite(MakeSiteSectionName(marketClass, NameBeforeBracket(SelectedText(combo))), site,
                siteconfig::AnyServerClass)) {
    Box("必须添加一个地址！", "", MB_OK);
    return false;
  }
  if (IsAutoSelectSite(marketClass)) {
    siteconfig::ConnectInfo random;
    memset(&random, 0, sizeof random);
    // The random server replaces the selected site only if one was found; otherwise the selected
    // one stays in use.
    if (siteconfig::ChooseRandomServer(random, marketClass, ProfilePath().c_str())) site = random;
  }
  SetConnectionSite(*m_connect, site, c);
  HWND style = ::GetDlgItem(m_hWnd, IDC_LOGIN_STYLE);
  // The style is saved only once the site has been accepted; with no styles listed there is no
  // selection to save.
  if (::SendMessage(style, CB_GETCURSEL, 0, 0) != CB_ERR)
    WritePrivateProfileString(StyleSection, StyleKey, SelectedText(style).c_str(), WindowStyleFile().c_str());
  return true;
}

void CPropertyPageLogin::OnOK() {
  uint8_t* c = Settings().common;
  // Must come before ValidateLogin, which passes these fields on under unified login. Cutting at
  // 63 characters leaves room for the closing zero in 64 bytes. The typed account stays in the
  // common block even if the check fails.
  CopyField(reinterpret_cast<char*>(c + CommonLoginUser), 64, ItemText(IDC_LOGIN_USER).substr(0, 63));
  CopyField(reinterpret_cast<char*>(c + CommonLoginPassword), 64, ItemText(IDC_LOGIN_PASSWORD).substr(0, 63));
  if (!ValidateLogin()) return;
  EndDialog(IDOK);
  // EndDialog only marks the modal loop to end, so waiting here still happens before DoModal
  // returns. Cancel closes the test instead.
  WaitForAutomaticTest();
}

void CPropertyPageLogin::OnCancel() {
  EndDialog(IDCANCEL);
  CloseAutomaticTest();
}

bool ShowLoginDialog(SiteRecord* connect) {
  ReloadCommonSiteRecord();
  CPropertyPageLogin dialog(connect);
  uint8_t* c = Settings().common;
  c[CommonDialogKind] = 1;
  // With this byte at 1 the login counts as accepted without a dialog: the connect record is left
  // unchanged and nothing is written.
  if (c[CommonLoginDialogSkip] == 1) return true;
  INT_PTR result = dialog.DoModal();
  // Written after Cancel too, because the check boxes change the common block directly.
  WriteSiteCommonInfo();
  return result == IDOK;
}

}  // namespace quotecomm
