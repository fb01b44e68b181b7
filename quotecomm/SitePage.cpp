// The site page of the settings sheet and the site dialog.
#include <cstring>

#include "quotecomm/CommApp.h"
#include "quotecomm/CommDialogs.h"
#include "quotecomm/SiteNames.h"

namespace quotecomm {

namespace {

// The position in this array is the stored value: the combo box index goes into byte 350 of the
// site record. Reordering the texts would change the meaning of sites already saved, and a new
// entry also needs a higher limit in OnInitDialog, which now accepts 0 to 2.
const char* const LineTypes[] = {"电信宽带", "网通宽带", "其他"};
constexpr int DefaultSitePort = 9988;
constexpr int TradingClass = 7;
// Byte offset of a 16-bit value inside ConnectInfo. RecordFromDialog sets it to 1 for class 7, and
// UpdateButtons tests it for 0.
constexpr size_t TradePageOffset = 488;
constexpr int AnyClass = siteconfig::AnyServerClass;

// The class picks the section prefix and the bytes of the common record for the whole life of a
// page. Any other template gives 0, a class with no market word.
int ClassOfTemplate(UINT id) {
  switch (id) {
    case IDD_COMM_SITES:
      return 1;
    case IDD_COMM_SITES_FUTURES:
      return 2;
    case IDD_COMM_SITES_NEWS:
      return 3;
    case IDD_COMM_SITES_FOREX:
      return 4;
    case IDD_COMM_SITES_HONGKONG:
      return 5;
    case IDD_COMM_SITES_OVERSEAS:
      return 6;
    case IDD_COMM_SITES_TRADING:
      return 7;
    case IDD_COMM_SITES_GOLD:
      return 8;
    default:
      return 0;
  }
}

// The value is addressed by offset and not as a member, so memcpy reads it without relying on
// alignment.
uint16_t TradePage(const siteconfig::ConnectInfo& site) {
  uint16_t value;
  memcpy(&value, reinterpret_cast<const uint8_t*>(&site) + TradePageOffset, 2);
  return value;
}

}  // namespace

// ---- the site dialog

CDlgAddHQServer::CDlgAddHQServer(CWnd* parent, int mode_, int class_)
    : CCommDialog(IDD_COMM_ADDSITE, parent), mode(mode_), marketClass(class_) {}

// The caller fills the members before DoModal, because they are copied into the controls here. A
// stored line type above 2 selects the first entry.
BOOL CDlgAddHQServer::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND line = ::GetDlgItem(m_hWnd, IDC_SITE_LINE);
  for (const char* text : LineTypes) ::SendMessage(line, CB_ADDSTRING, 0, (LPARAM)text);
  ::SendMessage(line, CB_SETCURSEL, lineType <= 2 ? lineType : 0, 0);
  SetItemText(IDC_SITE_NAME, name);
  SetItemText(IDC_SITE_ADDRESS, address);
  SetItemText(IDC_SITE_PORT, std::to_string(port));
  SetItemText(IDC_SITE_USER, user);
  SetItemText(IDC_SITE_PASSWORD, password);
  Check(IDC_SITE_SAVE, savePassword != 0);
  return TRUE;
}

// Checks run in the order port, name, address, duplicate. A failed check leaves the dialog open
// with the focus on the field at fault. Port, address and login members are overwritten before the
// later checks, so after a cancel they may hold typed text; callers must read them after IDOK
// only.
void CDlgAddHQServer::OnOK() {
  std::string portText = ItemText(IDC_SITE_PORT);
  char* end = nullptr;
  // strtol stops at the first character it can't use, so "99x" leaves end at "x" and is refused.
  // An overflowing number is clamped to the limit of long and then fails the range test. Empty
  // text needs its own test, since end then points at the terminator too.
  long number = strtol(portText.c_str(), &end, 10);
  // a port must be a number a socket can take
  if (portText.empty() || *end != 0 || number < 1 || number > 65535) {
    Box("请输入端口!", "提示", MB_ICONINFORMATION);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_SITE_PORT));
    return;
  }
  std::string typed = ItemText(IDC_SITE_NAME).substr(0, 64);
  port = static_cast<int>(number);
  address = ItemText(IDC_SITE_ADDRESS);
  user = ItemText(IDC_SITE_USER);
  password = ItemText(IDC_SITE_PASSWORD);
  savePassword = Checked(IDC_SITE_SAVE) ? 1 : 0;
  if (typed.empty()) {
    Box("请输入名称!", "提示", MB_ICONINFORMATION);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_SITE_NAME));
    return;
  }
  if (address.empty()) {
    Box("请输入地址!", "提示", MB_ICONINFORMATION);
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_SITE_ADDRESS));
    return;
  }
  // From here name is the full section name, while oldName is still the short one shown on screen.
  // For class 1 a typed "A" becomes "行情-A".
  name = MakeSiteSectionName(marketClass, typed);
  LRESULT line = ::SendDlgItemMessage(m_hWnd, IDC_SITE_LINE, CB_GETCURSEL, 0, 0);
  lineType = line == CB_ERR ? 0 : static_cast<uint8_t>(line);
  // A changed site that keeps its name would find its own section and be refused, so the duplicate
  // test runs for mode 1 or a new name. Case is ignored: changing "a" to "A" passes without the
  // test.
  if (mode == 1 || strcasecmp(name.c_str(), MakeSiteSectionName(marketClass, oldName).c_str()) != 0) {
    if (SectionExists(ProfilePath(), name)) {
      Box("名称已经存在!", "提示", MB_ICONWARNING);
      ::SetFocus(::GetDlgItem(m_hWnd, IDC_SITE_NAME));
      return;
    }
  }
  EndDialog(IDOK);
}

// ---- the site page

CPropertyPageAddress::CPropertyPageAddress(UINT templateId) : CPropertyPage(templateId) {
  m_class = ClassOfTemplate(templateId);
  // PSP_DLGINDIRECT makes the sheet use the template in memory at pResource instead of looking up
  // a resource id. pResource shares its storage with the template name set by the base
  // constructor, so it has to be assigned here, afterwards.
  m_psp.dwFlags |= PSP_DLGINDIRECT;
  m_psp.pResource = LibraryTemplate(templateId);
}

BOOL CPropertyPageAddress::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_list.Attach(::GetDlgItem(m_hWnd, IDC_LIST));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (m_list.GetHeaderCtrl() == nullptr || m_list.GetHeaderCtrl()->GetItemCount() == 0) {
    InsertFittedColumn(m_list, 0, "服务器名称", 128);
    InsertFittedColumn(m_list, 1, "服务器地址", 104, "255.255.255.255");
    InsertFittedColumn(m_list, 2, "端口", 36, "65535");
  }
  LibrarySettings& s = Settings();
  // The current site and both check boxes below are read from this record, so it is refreshed
  // first.
  ReloadCommonSiteRecord();
  std::string current = GetCurrentSite(s.common, m_class);
  int made = -1;
  for (const std::string& section : ProfileSections(ProfilePath())) {
    siteconfig::ConnectInfo site;
    // Sections of other classes are skipped before a row is counted, so row numbers run without
    // gaps over the sites of this class.
    if (!ReadSite(section, site, m_class)) continue;
    int row = m_list.GetItemCount();
    FillRow(row, site, true);
    // Class 7 remembers its current site by row number, the other classes by section name in any
    // letter case. The first match wins.
    bool isCurrent = m_class == TradingClass ? row == s.common[CommonTradeRow]
                                             : strcasecmp(FieldText(site.name, 128).c_str(), current.c_str()) == 0;
    if (isCurrent && made < 0) made = row;
  }
  // Without a match row 0 becomes current. MakeCurrent ends in SetAsDefault, so merely opening the
  // page then stores that site as the current one.
  if (m_list.GetItemCount() > 0) MakeCurrent(made < 0 ? 0 : made);
  m_list.SetFocus();
  // An offset of 0 means the class has no such byte, so each offset is tested before it is used as
  // an index.
  size_t autoSelect = AutoSelectByte(m_class), mainLogin = MainLoginByte(m_class);
  ::CheckDlgButton(m_hWnd, IDC_AUTO_SELECT, autoSelect && s.common[autoSelect] ? BST_CHECKED : BST_UNCHECKED);
  bool main = mainLogin && s.common[mainLogin];
  ::CheckDlgButton(m_hWnd, IDC_MAIN_LOGIN, main ? BST_CHECKED : BST_UNCHECKED);
  // the main-login class is not switched off on its own page
  if (main) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MAIN_LOGIN), FALSE);
  UpdateButtons();
  // FALSE keeps the focus on the list; TRUE would let the dialog manager move it to the first
  // control.
  return FALSE;
}

// An inserted row starts with the icon of a non-current site. Updating a row leaves its icon
// alone, so the current site stays marked after an edit. Column 0 must hold the short name,
// because other methods rebuild the section name from it.
void CPropertyPageAddress::FillRow(int row, const siteconfig::ConnectInfo& site, bool insert) {
  std::string shown = DisplaySiteName(FieldText(site.name, 128));
  if (insert) m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, row, shown.c_str(), 0, 0, OtherRowImage, 0);
  else m_list.SetItemText(row, 0, shown.c_str());
  m_list.SetItemText(row, 1, FieldText(site.address, 128).c_str());
  m_list.SetItemText(row, 2, std::to_string(site.port).c_str());
}

// The icon is the page's record of which row is current, so this must be asked before a row is
// deleted.
bool CPropertyPageAddress::IsCurrentRow(int row) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  return m_list.GetItem(&item) && item.iImage == CurrentRowImage;
}

void CPropertyPageAddress::MakeCurrent(int row) {
  m_list.EnsureVisible(row, FALSE);
  // Selection and selection mark are separate list states. Both are set, because SetAsDefault
  // works on the mark and UpdateButtons looks at the selection.
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  SetAsDefault();
}

void CPropertyPageAddress::SetAsDefault() {
  int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  // Every row is repainted, which leaves exactly one row with the current icon and clears the
  // previous one.
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    m_list.SetItem(row, 0, LVIF_IMAGE, nullptr, row == mark ? CurrentRowImage : OtherRowImage, 0, 0, 0);
  SetCurrentSite(m_class, false, std::string(m_list.GetItemText(mark, 0)));
  if (m_class == TradingClass) {
    Settings().common[CommonTradeRow] = static_cast<uint8_t>(mark);
  }
}

// Called from another page when its main-login box is clicked. It also enables the box again,
// which OnInitDialog disables on the page of the main-login class.
void CPropertyPageAddress::ReleaseMainLogin() {
  ::CheckDlgButton(m_hWnd, IDC_MAIN_LOGIN, BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_MAIN_LOGIN), TRUE);
}

void CPropertyPageAddress::UpdateButtons() {
  int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  bool currentSelected = selected >= 0 && IsCurrentRow(selected);
  bool enabled = selected >= 0;
  int mark = m_list.GetSelectionMark();
  if (enabled && mark >= 0) {
    siteconfig::ConnectInfo site;
    std::string section = MakeSiteSectionName(m_class, std::string(m_list.GetItemText(mark, 0)));
    // Change and delete are disabled for a class 7 site whose trade page value is 0. If the
    // section can't be read, the buttons follow the selection alone.
    if (ReadSite(section, site, AnyClass)) enabled = !(m_class == TradingClass && TradePage(site) == 0);
  }
  for (int id : {IDC_SET_DEFAULT, IDC_CHANGE, IDC_DELETE}) ::EnableWindow(::GetDlgItem(m_hWnd, id), enabled);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SET_DEFAULT), !currentSelected);
}

// Expects the dialog after IDOK, when its name is already the full section name. The record is
// zeroed first, so whatever the dialog has no control for is 0, also when an existing site is
// changed.
void CPropertyPageAddress::RecordFromDialog(siteconfig::ConnectInfo& site, const CDlgAddHQServer& d) {
  memset(&site, 0, sizeof site);
  CopyField(site.name, sizeof site.name, d.name);
  site.loginOption = static_cast<uint8_t>(d.savePassword);
  CopyField(site.user, sizeof site.user, d.user);
  CopyField(site.password, sizeof site.password, d.password);
  site.port = static_cast<uint16_t>(d.port);
  reinterpret_cast<uint8_t*>(&site)[350] = d.lineType;
  CopyField(site.address, sizeof site.address, d.address);
  if (m_class == TradingClass) {
    uint16_t one = 1;
    memcpy(reinterpret_cast<uint8_t*>(&site) + TradePageOffset, &one, 2);
  }
}

void CPropertyPageAddress::AddSite() {
  const uint8_t* common = Settings().common;
  CDlgAddHQServer dialog(this, 1, m_class);
  dialog.port = DefaultSitePort;
  dialog.user = FieldText(reinterpret_cast<const char*>(common + CommonLoginUser), 64);
  dialog.savePassword = common[CommonSavePassword];
  // The common password is offered only when the save-password byte is set.
  if (dialog.savePassword) dialog.password = FieldText(reinterpret_cast<const char*>(common + CommonLoginPassword), 64);
  dialog.lineType = 0;
  if (dialog.DoModal() != IDOK) return;
  siteconfig::ConnectInfo site;
  RecordFromDialog(site, dialog);
  WriteSite(site);
  int row = m_list.GetItemCount();
  FillRow(row, site, true);
  // SetAsDefault acts on the selection mark, so the mark moves to the new row first. An added site
  // thereby becomes current at once.
  m_list.SetSelectionMark(row);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetAsDefault();
  UpdateButtons();
}

void CPropertyPageAddress::ChangeSite() {
  int mark = m_list.GetSelectionMark();
  if (mark < 0) return;
  siteconfig::ConnectInfo old;
  if (!ReadSite(MakeSiteSectionName(m_class, std::string(m_list.GetItemText(mark, 0))), old, AnyClass)) return;
  std::string oldSection = FieldText(old.name, 128);
  CDlgAddHQServer dialog(this, 3, m_class);
  dialog.name = dialog.oldName = DisplaySiteName(oldSection);
  dialog.address = FieldText(old.address, 128);
  dialog.port = old.port;
  dialog.user = FieldText(old.user, 64);
  dialog.savePassword = old.loginOption;
  if (old.loginOption) dialog.password = FieldText(old.password, 64);
  dialog.lineType = reinterpret_cast<const uint8_t*>(&old)[350];
  if (dialog.DoModal() != IDOK) return;
  // Both sides are full section names. A change of letter case alone doesn't count as a rename, so
  // the row is updated in place.
  bool renamed = strcasecmp(dialog.name.c_str(), oldSection.c_str()) != 0;
  bool wasCurrent = false;
  if (renamed) {
    DeleteSection(ProfilePath(), oldSection);
    // Read before DeleteItem, since the icon disappears with the row.
    wasCurrent = IsCurrentRow(mark);
    m_list.DeleteItem(mark);
  }
  siteconfig::ConnectInfo site;
  RecordFromDialog(site, dialog);
  WriteSite(site);
  // After a rename the old row is gone, so a new one is inserted at the same index; otherwise the
  // existing row is rewritten.
  FillRow(mark, site, renamed);
  m_list.EnsureVisible(mark, FALSE);
  m_list.SetItemState(mark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(mark);
  m_list.SetFocus();
  // The inserted row carries the non-current icon and the stored current site still has the old
  // name. SetAsDefault renews both.
  if (wasCurrent) SetAsDefault();
  UpdateButtons();
}

void CPropertyPageAddress::DeleteSite() {
  int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (selected < 0) return;
  if (::MessageBox(m_hWnd, "您真的确定删除选中项？", "提示：", MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  int mark = m_list.GetSelectionMark();
  if (mark < 0) mark = selected;
  DeleteSection(ProfilePath(), MakeSiteSectionName(m_class, std::string(m_list.GetItemText(mark, 0))));
  bool wasCurrent = IsCurrentRow(mark);
  m_list.DeleteItem(mark);
  int count = m_list.GetItemCount();
  if (wasCurrent && count > 0) {
    // The following row moves up into the deleted index. With three rows, deleting row 0 makes the
    // former row 1 current, while deleting row 2 leaves a count of 2 and falls back to row 1.
    MakeCurrent(mark < count ? mark : count - 1);
  } else if (count > 0) {
    m_list.SetSelectionMark(mark < count ? mark : count - 1);
  }
  UpdateButtons();
}

BOOL CPropertyPageAddress::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_SET_DEFAULT:
        SetAsDefault();
        UpdateButtons();
        return TRUE;
      case IDC_ADD:
        AddSite();
        return TRUE;
      case IDC_CHANGE:
        ChangeSite();
        return TRUE;
      case IDC_DELETE:
        DeleteSite();
        return TRUE;
      case IDC_MAIN_LOGIN: {
        bool on = ::IsDlgButtonChecked(m_hWnd, IDC_MAIN_LOGIN) == BST_CHECKED;
        size_t byte = MainLoginByte(m_class);
        // The byte holds the class number itself when on, and 0 when off.
        if (byte) SetMainLoginMarket(byte, on ? static_cast<uint8_t>(m_class) : 0);
        // One class at most holds the main login, so the other pages drop their check. Pages
        // without a window are passed over; they read the record when they are created.
        for (auto& entry : PageRegistry())
          if (entry.second != this && entry.second->GetSafeHwnd()) entry.second->ReleaseMainLogin();
        return TRUE;
      }
      // This changes the record in memory; nothing is written to the profile here.
      case IDC_AUTO_SELECT:
        if (size_t byte = AutoSelectByte(m_class))
          Settings().common[byte] = ::IsDlgButtonChecked(m_hWnd, IDC_AUTO_SELECT) == BST_CHECKED ? 1 : 0;
        return TRUE;
      default:
        break;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPropertyPageAddress::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->idFrom == IDC_LIST) {
    if (header->code == NM_DBLCLK) {
      SetAsDefault();
      UpdateButtons();
      return TRUE;
    }
    // LVN_ITEMCHANGED also arrives when the code itself selects or fills rows, so UpdateButtons
    // must cope with a half-built list and must not change the list itself.
    if (header->code == LVN_ITEMCHANGED || header->code == NM_CLICK) {
      UpdateButtons();
      return TRUE;
    }
  }
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

}  // namespace quotecomm
