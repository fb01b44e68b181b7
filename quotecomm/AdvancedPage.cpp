// The advanced page of the settings sheet, the proxy list and the proxy
// dialog.
#include <cstring>

#include "platform/paths.h"
#include "platform/secrets.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// Runs three dialogs that open one another: the settings page holds the check boxes, its proxy
// button opens the list, and the list opens the dialog for a single proxy. The page writes into
// the shared bytes of Settings().common. Proxies are sections of the profile, and the list's first
// column holds the section name, from which a row is turned back into a record. The row with the
// current image is the proxy in use. Making a row current copies its record into the common
// settings and writes the proxy ini, while the password goes to the secret store.
const char* const AdvancedLineTypes[] = {"电信宽带", "网通宽带", "其他"};
const char* const ProxyPrefix = "代理";
// Put before the name typed in the dialog to form the section name; ChangeProxy cuts it off again
// by PrefixBytes.
const char* const EnteredPrefix = "代理1-";
// Sections that begin with this are listed, but the list's buttons and double click do not act on
// them.
const char* const ProvidedPrefix = "代理0";
const char* const ProxyIniSection = "proxy";
// The beginning of the proxy passwords' names, as the update programs read them.
const char* const ProxyPasswordSecret = "updaters proxy password";
// The count rests on an encoding with two bytes to a Chinese character: 2 * 2 + 2 = 6.
constexpr size_t PrefixBytes = 6;  // "代理" and the two characters after it
constexpr int DialEntriesListed = 10;

struct TypeButton {
  int id;
  int type;
};
// The type numbers are what a proxy record stores. They skip 4, so a place in this table is not a
// type.
const TypeButton TypeButtons[] = {
    {IDC_TYPE_SOCKS4, 0}, {IDC_TYPE_CONNECT, 1}, {IDC_TYPE_SOCKS5, 2}, {IDC_TYPE_GET, 3}, {IDC_TYPE_SOCKS4A, 5}};

// This is a view of bytes inside the common settings, not a copy, so assigning to it changes the
// settings in place.
ProxyRecord& CurrentProxy() { return *reinterpret_cast<ProxyRecord*>(Settings().common + CommonCurrentProxy); }

// A name shorter than the prefix compares as different, so an empty text counts as not provided.
bool ProvidedName(const std::string& section) {
  return section.compare(0, strlen(ProvidedPrefix), ProvidedPrefix) == 0;
}

// The path is worked out at the first use and then kept. A reference is returned so that
// SetProxyIniPath can replace it.
std::string& ProxyIni() {
  static std::string path = platform::ProgramFolder() + "proxy.ini";
  return path;
}

// The proxy the dialog was left with, written under its section name.
ProxyRecord SaveProxy(const CDlgProxySetting& dialog) {
  ProxyRecord record{};
  CopyField(record.address, sizeof record.address, dialog.address);
  CopyField(record.user, sizeof record.user, dialog.user);
  CopyField(record.password, sizeof record.password, dialog.password);
  record.port = dialog.port;
  record.type = dialog.type;
  WriteProxyRecord(dialog.sectionName.c_str(), record);
  return record;
}

}  // namespace

// The folder, user, address and port are all part of the name, so two installations or two proxies
// keep separate passwords. The end of it looks like "user@host:8080". Changing one of these parts
// gives a new name and leaves the old secret behind until someone removes it, as SetAsDefault
// does.
std::string ProxyPasswordSecretName(const ProxyRecord& proxy) {
  return std::string(ProxyPasswordSecret) + " " + platform::ProgramFolder() + " " +
         FieldText(proxy.user, sizeof proxy.user) + "@" + FieldText(proxy.address, sizeof proxy.address) + ":" +
         std::to_string(proxy.port);
}

void SetProxyIniPath(const std::string& path) { ProxyIni() = path; }

void WriteProxyIni(const ProxyRecord& proxy, int useProxy) {
  const char* file = ProxyIni().c_str();
  WritePrivateProfileString(ProxyIniSection, "proxy", std::to_string(useProxy).c_str(), file);
  WritePrivateProfileString(ProxyIniSection, "proxytype", std::to_string(proxy.type).c_str(), file);
  WritePrivateProfileString(ProxyIniSection, "ip", FieldText(proxy.address, sizeof proxy.address).c_str(), file);
  WritePrivateProfileString(ProxyIniSection, "port", std::to_string(proxy.port).c_str(), file);
  WritePrivateProfileString(ProxyIniSection, "usr", FieldText(proxy.user, sizeof proxy.user).c_str(), file);
  // the password goes to the secret store, never into the file
  std::string password = FieldText(proxy.password, sizeof proxy.password);
  // Without a password the stored one is removed; otherwise an old secret would remain under the
  // same name.
  if (password.empty()) platform::RemoveSecret(ProxyPasswordSecretName(proxy));
  else platform::StoreSecret(ProxyPasswordSecretName(proxy), password);
  // A null value deletes the key, so the file is left without a password entry.
  WritePrivateProfileString(ProxyIniSection, "password", nullptr, file);
}

// ---- the proxy dialog

CDlgProxySetting::CDlgProxySetting(CWnd* parent) : CCommDialog(IDD_COMM_PROXY, parent) {}

BOOL CDlgProxySetting::OnInitDialog() {
  CDialog::OnInitDialog();
  SetItemText(IDC_PROXY_NAME, name);
  SetItemText(IDC_PROXY_ADDRESS, address);
  SetItemText(IDC_PROXY_PORT, std::to_string(port));
  SetItemText(IDC_PROXY_USER, user);
  SetItemText(IDC_PROXY_PASSWORD, password);
  // GET is withdrawn only when a trade quote window exists and the setting is non-zero; without
  // the window the setting is not read.
  bool noGet = TradeQuoteWindow() != nullptr && OrionelInt("通讯设置-市场分类开关", "交易", 0) != 0;
  if (noGet) ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TYPE_GET), SW_HIDE);
  ::SetFocus(::GetDlgItem(m_hWnd, IDC_PROXY_NAME));
  for (const TypeButton& b : TypeButtons) {
    // With GET hidden, a record of type 3 shows CONNECT as checked. type itself stays 3 until a
    // button is clicked.
    int id = b.id == IDC_TYPE_GET && noGet ? IDC_TYPE_CONNECT : b.id;
    if (b.type == type) Check(id, true);
  }
  // Kept so that OnOK can tell a rename from an edit under the same name.
  openingName = name;
  // FALSE tells the dialog manager that the focus has been set here, so it does not move it.
  return FALSE;
}

BOOL CDlgProxySetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED)
    for (const TypeButton& b : TypeButtons)
      if (b.id == static_cast<int>(LOWORD(wParam))) {
        // The type is taken at the click, while the text fields are read only in OnOK.
        type = b.type;
        return TRUE;
      }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgProxySetting::OnOK() {
  name = ItemText(IDC_PROXY_NAME);
  address = ItemText(IDC_PROXY_ADDRESS);
  user = ItemText(IDC_PROXY_USER);
  password = ItemText(IDC_PROXY_PASSWORD);
  std::string portText = ItemText(IDC_PROXY_PORT);
  port = 0;
  // Reads the leading digits and stops at another character or once the value has passed 65535,
  // which keeps it far from overflow. "80a" gives 80, an empty text gives 0, and "70000" gives
  // 70000, which the range check below refuses.
  for (char c : portText) {
    if (c < '0' || c > '9' || port > 65535) break;
    port = port * 10 + (c - '0');
  }
  const char* caption = "设置代理服务器";
  // Each failed check returns without EndDialog, so the dialog stays open with what was typed. A
  // caller that gets IDOK therefore has an address, a port from 1 to 65535 and a name.
  if (address.empty()) {
    Box("请输入代理服务器的IP地址!", caption, MB_ICONINFORMATION);
    return;
  }
  if (port <= 0 || port > 65535) {
    Box("请输入代理服务器的端口号!", caption, MB_ICONINFORMATION);
    return;
  }
  if (name.empty()) {
    Box("请输入代理服务器的代理名称!", caption, MB_ICONINFORMATION);
    return;
  }
  sectionName = std::string(EnteredPrefix) + name;
  // The search is skipped when the name differs from the opening one at most in case, because the
  // section found would be the entry being edited. Changing "a" to "b" is refused if a section for
  // "b" exists.
  if (strcasecmp(name.c_str(), openingName.c_str()) != 0 && SectionExists(ProfilePath(), sectionName)) {
    Box("该名称已经存在!", "", MB_OK);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_PROXY_NAME));
    return;
  }
  EndDialog(IDOK);
}

// ---- the proxy list

VPKDlgProxyList::VPKDlgProxyList(CWnd* parent) : CCommDialog(IDD_COMM_PROXYLIST, parent) {}

BOOL VPKDlgProxyList::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.Attach(::GetDlgItem(m_hWnd, IDC_LIST));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  InsertFittedColumn(m_list, 0, "服务器名称", 128);
  InsertFittedColumn(m_list, 1, "服务器地址", 104, "255.255.255.255");
  InsertFittedColumn(m_list, 2, "端口", 36, "65535");
  InsertFittedColumn(m_list, 3, "登录用户", 62);
  // A copy, so the values stay as they were when MakeCurrent writes to the common settings.
  const ProxyRecord current = CurrentProxy();
  int matched = -1;
  for (const std::string& section : ProfileSections(ProfilePath())) {
    ProxyRecord record{};
    // Sections that do not read as a proxy are passed over, so the row number comes from the
    // list's count and not from the section's place.
    if (ReadProxyRecord(section.c_str(), record) <= 0) continue;
    int row = m_list.GetItemCount();
    FillRow(row, section, record, true);
    // The first row that agrees in address, port and type wins. User and password are not
    // compared, so entries that differ only in those count as the same proxy.
    if (matched < 0 &&
        strcasecmp(FieldText(record.address, 128).c_str(), FieldText(current.address, 128).c_str()) == 0 &&
        record.port == current.port && record.type == current.type)
      matched = row;
  }
  // The matching row is preferred, then the first row. With an empty list, the proxy in the
  // settings is saved as an entry named after its address. Each branch ends in MakeCurrent, so
  // merely opening the list can rewrite the current proxy and the ini file.
  if (matched >= 0) {
    MakeCurrent(matched);
  } else if (m_list.GetItemCount() > 0) {
    MakeCurrent(0);
  } else if (current.address[0]) {
    std::string section = std::string(EnteredPrefix) + FieldText(current.address, 128);
    WriteProxyRecord(section.c_str(), current);
    FillRow(0, section, current, true);
    MakeCurrent(0);
  }
  m_list.SetFocus();
  UpdateButtons();
  return FALSE;
}

// With insert a new row is made, which starts with OtherRowImage; without it only the texts change
// and the image stays. The first column must hold the exact section name, since the other methods
// read the record back by it.
void VPKDlgProxyList::FillRow(int row, const std::string& section, const ProxyRecord& record, bool insert) {
  if (insert) m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, row, section.c_str(), 0, 0, OtherRowImage, 0);
  else m_list.SetItemText(row, 0, section.c_str());
  m_list.SetItemText(row, 1, FieldText(record.address, sizeof record.address).c_str());
  m_list.SetItemText(row, 2, std::to_string(record.port).c_str());
  m_list.SetItemText(row, 3, FieldText(record.user, sizeof record.user).c_str());
}

void VPKDlgProxyList::MakeCurrent(int row) {
  m_list.EnsureVisible(row, FALSE);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The mark has to be set before SetAsDefault, which works on the marked row and not on the
  // selected one.
  m_list.SetSelectionMark(row);
  SetAsDefault();
}

void VPKDlgProxyList::SetAsDefault() {
  int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  // The image is set on every row, which also takes it off the row that was current before.
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, row == mark ? CurrentRowImage : OtherRowImage, 0, 0, 0);
  ProxyRecord record{};
  // The record comes from the profile, so a new or changed proxy must be saved before this method
  // is called.
  if (ReadProxyRecord(std::string(m_list.GetItemText(mark, 0)).c_str(), record) <= 0) return;
  // the password of the proxy that was current leaves the updaters' name
  const std::string before = ProxyPasswordSecretName(CurrentProxy());
  // The old secret's name is taken before this assignment, which overwrites the fields that name
  // is built from.
  CurrentProxy() = record;
  WriteSiteCommonInfo();
  WriteProxyIni(record, Settings().common[CommonUseProxy]);
  // WriteProxyIni has just handled the password under the new name. If both names are equal,
  // removing the old one would delete the password just stored.
  if (before != ProxyPasswordSecretName(record)) platform::RemoveSecret(before);
}

void VPKDlgProxyList::UpdateButtons() {
  int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = selected;
  bool currentSelected = selected >= 0 && m_list.GetItem(&item) && item.iImage == CurrentRowImage;
  int mark = m_list.GetSelectionMark();
  // Both are required because the actions work on the mark, while the user sees the selection.
  bool enabled = selected >= 0 && mark >= 0 && !ProvidedName(std::string(m_list.GetItemText(mark, 0)));
  for (int id : {IDC_SET_DEFAULT, IDC_CHANGE, IDC_DELETE}) Enable(id, enabled);
  // The loop switches the three buttons together; this then turns off the default button for a row
  // that is current already.
  Enable(IDC_SET_DEFAULT, enabled && !currentSelected);
}

void VPKDlgProxyList::AddProxy() {
  CDlgProxySetting dialog(this);
  if (dialog.DoModal() != IDOK) return;
  const ProxyRecord record = SaveProxy(dialog);
  int row = m_list.GetItemCount();
  FillRow(row, dialog.sectionName, record, true);
  // The new row is selected and marked so that SetAsDefault takes it: adding a proxy also switches
  // to it.
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  SetAsDefault();
  UpdateButtons();
}

void VPKDlgProxyList::ChangeProxy() {
  int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  std::string section(m_list.GetItemText(mark, 0));
  if (ProvidedName(section)) return;  // provided with the file: read-only
  ProxyRecord old{};
  if (ReadProxyRecord(section.c_str(), old) <= 0) return;
  CDlgProxySetting dialog(this);
  dialog.address = FieldText(old.address, sizeof old.address);
  dialog.user = FieldText(old.user, sizeof old.user);
  dialog.password = FieldText(old.password, sizeof old.password);
  dialog.port = old.port;
  dialog.type = old.type;
  // The length test keeps substr from throwing when the section is shorter than the prefix.
  dialog.name = section.size() > PrefixBytes ? section.substr(PrefixBytes) : std::string();
  if (dialog.DoModal() != IDOK) return;
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = mark;
  // Read before a rename deletes the row, because the image goes with it.
  bool wasCurrent = m_list.GetItem(&item) && item.iImage == CurrentRowImage;
  bool renamed = strcasecmp(dialog.sectionName.c_str(), section.c_str()) != 0;
  // The section name is the key, so a rename deletes the old section and row, then saves under the
  // new name and inserts a row at the same index. A change of case alone is no rename and rewrites
  // the row in place.
  if (renamed) {
    DeleteSection(ProfilePath(), section);
    m_list.DeleteItem(mark);
  }
  const ProxyRecord record = SaveProxy(dialog);
  FillRow(mark, dialog.sectionName, record, renamed);
  // An inserted row starts with OtherRowImage, so the image that marks the current proxy has to be
  // put back.
  if (renamed) m_list.SetItem(mark, 0, LVIF_IMAGE, nullptr, wasCurrent ? CurrentRowImage : OtherRowImage, 0, 0, 0);
  m_list.EnsureVisible(mark, FALSE);
  m_list.SetItemState(mark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(mark);
  // A change to the proxy in use must also reach the common settings and the ini file; for other
  // rows saving to the profile is enough.
  if (wasCurrent) SetAsDefault();
  UpdateButtons();
}

void VPKDlgProxyList::DeleteProxy() {
  int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  std::string section(m_list.GetItemText(mark, 0));
  if (ProvidedName(section)) return;
  if (Box("您真的确定删除选中项？", "提示：", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = mark;
  // Read before the deletion, after which the same index belongs to the next row.
  bool wasCurrent = m_list.GetItem(&item) && item.iImage == CurrentRowImage;
  DeleteSection(ProfilePath(), section);
  m_list.DeleteItem(mark);
  int count = m_list.GetItemCount();
  // The following row moves into the freed index; if the last row went, the one before it is
  // taken. Deleting row 2 of three leaves a count of 2, so row 1 is used. It becomes current only
  // if the deleted row was; otherwise just the mark moves.
  if (wasCurrent && count > 0) MakeCurrent(mark < count ? mark : count - 1);
  else if (count > 0) m_list.SetSelectionMark(mark < count ? mark : count - 1);
  UpdateButtons();
}

BOOL VPKDlgProxyList::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_SET_DEFAULT: {
        int mark = m_list.GetSelectionMark();
        // The name is tested here as well as in UpdateButtons, so a provided entry is refused
        // whatever state the button is in.
        if (mark >= 0 && !ProvidedName(std::string(m_list.GetItemText(mark, 0)))) SetAsDefault();
        UpdateButtons();
        return TRUE;
      }
      case IDC_ADD:
        AddProxy();
        return TRUE;
      case IDC_CHANGE:
        ChangeProxy();
        return TRUE;
      case IDC_DELETE:
        DeleteProxy();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VPKDlgProxyList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->idFrom == IDC_LIST) {
    if (header->code == NM_DBLCLK) {
      int mark = m_list.GetSelectionMark();
      if (mark >= 0 && !ProvidedName(std::string(m_list.GetItemText(mark, 0)))) SetAsDefault();
      UpdateButtons();
      return TRUE;
    }
    // MakeCurrent changes the item's state before it sets the mark, so this may run while the mark
    // is not set yet; UpdateButtons tests both for that reason.
    if (header->code == LVN_ITEMCHANGED || header->code == NM_CLICK) {
      UpdateButtons();
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- the advanced page

CPropertyPageSetting::CPropertyPageSetting() : CPropertyPage(IDD_COMM_SETTING) {
  // The flag makes the property sheet take its dialog template from memory, through pResource,
  // instead of looking it up by id.
  m_psp.dwFlags |= PSP_DLGINDIRECT;
  m_psp.pResource = LibraryTemplate(IDD_COMM_SETTING);
}

bool CPropertyPageSetting::Checked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CPropertyPageSetting::Enable(int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); }

BOOL CPropertyPageSetting::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  const uint8_t* c = Settings().common;
  ::CheckDlgButton(m_hWnd, IDC_USE_BROWSER, c[CommonUseBrowserSettings] ? BST_CHECKED : BST_UNCHECKED);
  // This must follow the check above, because BrowserStep reads the box and writes its state back
  // to the settings.
  BrowserStep();
  ::CheckDlgButton(m_hWnd, IDC_USE_DIAL, c[CommonUseDialUp] ? BST_CHECKED : BST_UNCHECKED);
  // BrowserStep ran before the dial-up box was set, so the entry field is enabled here from the
  // stored value.
  Enable(IDC_DIAL_ENTRY, c[CommonUseDialUp] != 0);
  // no dial-up entries on this system: the list stays empty
  (void)DialEntriesListed;
  ::CheckDlgButton(m_hWnd, IDC_USE_PROXY, c[CommonUseProxy] ? BST_CHECKED : BST_UNCHECKED);
  if (c[CommonUseProxy]) Enable(IDC_PROXY_SET, true);
  ::CheckDlgButton(m_hWnd, IDC_RECONNECT, c[CommonAutoReconnect] ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_FASTEST, c[CommonAutoSelectFastest] ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_UNIFIED, c[CommonUnifiedLogin] ? BST_CHECKED : BST_UNCHECKED);
  Enable(IDC_FASTEST, c[CommonAutoReconnect] != 0);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_UNIFIED), SW_HIDE);
  HWND line = ::GetDlgItem(m_hWnd, IDC_LINE_TYPE);
  for (const char* text : AdvancedLineTypes) ::SendMessage(line, CB_ADDSTRING, 0, (LPARAM)text);
  // Only 0 to 2 match the three lines just added. Another stored value leaves the box without a
  // selection, which DoDataExchange saves as 0.
  if (c[CommonLineType] <= 2) ::SendMessage(line, CB_SETCURSEL, c[CommonLineType], 0);
  ::CheckDlgButton(m_hWnd, IDC_ASK_LINE, c[CommonAskLineType] ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CPropertyPageSetting::BrowserStep() {
  uint8_t* c = Settings().common;
  bool browser = Checked(IDC_USE_BROWSER);
  c[CommonUseBrowserSettings] = browser ? 1 : 0;
  Enable(IDC_USE_DIAL, !browser);
  Enable(IDC_USE_PROXY, !browser);
  // With the browser's settings in use, both boxes are greyed and ticked to show what the system
  // has. CheckDlgButton sends no click, so the dial-up and proxy bytes do not change here;
  // DoDataExchange takes them from the boxes later.
  if (browser) {
    std::string entry;
    if (GetSystemDialEntry(entry)) {
      ::CheckDlgButton(m_hWnd, IDC_USE_DIAL, BST_CHECKED);
      ::SendDlgItemMessage(m_hWnd, IDC_DIAL_ENTRY, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)entry.c_str());
    }
    Enable(IDC_DIAL_ENTRY, false);
    ProxyInfo proxy;
    if (GetSystemProxy(proxy, -1)) ::CheckDlgButton(m_hWnd, IDC_USE_PROXY, BST_CHECKED);
    Enable(IDC_PROXY_SET, false);
  } else {
    // Without the browser's settings, each field is open only while its own box is ticked.
    Enable(IDC_PROXY_SET, Checked(IDC_USE_PROXY));
    Enable(IDC_DIAL_ENTRY, Checked(IDC_USE_DIAL));
  }
}

BOOL CPropertyPageSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  uint8_t* c = Settings().common;
  switch (LOWORD(wParam)) {
    case IDC_USE_BROWSER:
      BrowserStep();
      return TRUE;
    case IDC_USE_DIAL:
      c[CommonUseDialUp] = Checked(IDC_USE_DIAL) ? 1 : 0;
      Enable(IDC_DIAL_ENTRY, Checked(IDC_USE_DIAL));
      return TRUE;
    case IDC_USE_PROXY:
      c[CommonUseProxy] = Checked(IDC_USE_PROXY) ? 1 : 0;
      // Unlike the other boxes, this one also updates the ini file at once, under the same key
      // that WriteProxyIni uses for the flag.
      WritePrivateProfileString(ProxyIniSection, "proxy", std::to_string(c[CommonUseProxy]).c_str(),
                                ProxyIni().c_str());
      Enable(IDC_PROXY_SET, Checked(IDC_USE_PROXY));
      return TRUE;
    case IDC_RECONNECT:
      c[CommonAutoReconnect] = Checked(IDC_RECONNECT) ? 1 : 0;
      Enable(IDC_FASTEST, Checked(IDC_RECONNECT));
      return TRUE;
    case IDC_FASTEST:
      c[CommonAutoSelectFastest] = Checked(IDC_FASTEST) ? 1 : 0;
      return TRUE;
    case IDC_UNIFIED:
      c[CommonUnifiedLogin] = Checked(IDC_UNIFIED) ? 1 : 0;
      return TRUE;
    case IDC_PROXY_SET: {
      VPKDlgProxyList list(nullptr);
      // The result is not needed, since the list saves each change as it is made.
      list.DoModal();
      return TRUE;
    }
    default:
      return CPropertyPage::OnCommand(wParam, lParam);
  }
}

void CPropertyPageSetting::DoDataExchange(CDataExchange* pDX) {
  // Only the saving direction does anything, as OnInitDialog loads the controls itself. A page
  // whose window does not exist has no controls to read, and its settings stay untouched.
  if (!pDX->m_bSaveAndValidate || !m_hWnd) return;
  uint8_t* c = Settings().common;
  LRESULT entry = ::SendDlgItemMessage(m_hWnd, IDC_DIAL_ENTRY, CB_GETCURSEL, 0, 0);
  // Without a selection the stored entry is kept, not cleared.
  if (entry != CB_ERR) {
    char text[256] = {0};
    ::SendDlgItemMessage(m_hWnd, IDC_DIAL_ENTRY, CB_GETLBTEXT, entry, (LPARAM)text);
    CopyField(reinterpret_cast<char*>(c + CommonDialEntry), 128, text);
  }
  c[CommonUseDialUp] = Checked(IDC_USE_DIAL) ? 1 : 0;
  c[CommonUseProxy] = Checked(IDC_USE_PROXY) ? 1 : 0;
  LRESULT line = ::SendDlgItemMessage(m_hWnd, IDC_LINE_TYPE, CB_GETCURSEL, 0, 0);
  // CB_ERR is -1 and would turn into 255 in a byte, so no selection is stored as 0.
  c[CommonLineType] = line == CB_ERR ? 0 : static_cast<uint8_t>(line);
  c[CommonAskLineType] = Checked(IDC_ASK_LINE) ? 1 : 0;
}

}  // namespace quotecomm
