#include "quotation/settings/SystemSettings.h"

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "platform/winstr.h"

#include "formulary/engine/Expression.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/settings/ColourSchemes.h"
#include "quotation/settings/CommonIndicators.h"
#include "quotation/settings/TechUnion.h"
#include "quotation/shell/BlockImport.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/StyleTemplates.h"

using namespace syssettings;

namespace {

// The numeric edits checked before storing: the lowest value and what
// replaces a value out of range (above 65535 too).
struct NumericEdit {
  int id;
  int lowest;
  const char* replacement;
};
constexpr NumericEdit NumericEdits[] = {{26175, 1, "10"}, {26176, 100, "800"}, {26165, 1, "1"}, {26170, 1, "10"}};
constexpr int MultiMinuteEdit = 26172, MultiDayEdit = 26170, ServerTestEdit = 26178;

// Writes a setting line into the current colour scheme (the section the
// profile's "system" value "ColorTempl.cfg" names); 0 without one. Without
// one the profile keeps the line, which the next start applies: the user's
// change is not lost for want of a scheme.
int WriteTemplateSetting(const CString& key, const CString& value) {
  CWinApp* app = AfxGetApp();
  const CString scheme = app ? app->GetProfileString("system", "ColorTempl.cfg", "") : CString();
  if (scheme.IsEmpty()) {
    qshell::KeepSettingLine(key, value);
    return 0;
  }
  const CString file = GetSystemPath(FolderKind::Setting) + "ColorTempl.cfg";
  return ::WritePrivateProfileString(scheme, key, value, file) ? 1 : 0;
}

// The modifier flags of a hot-key control and of a stored value agree
// (shift 1, control 2, alt 4, extended 8).
WORD HotKeyWord(long stored) { return MAKEWORD(stored & 0xFF, (stored >> 16) & 0xFF); }
long StoredHotKey(WORD word) { return (static_cast<long>(HIBYTE(word)) << 16) | LOBYTE(word); }

}  // namespace

// ---- the sheet

CSystemSetProSheet::CSystemSetProSheet(CWnd* parent) : CQVPropertySheetBase("系统设置", parent, 0) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CSystemSetProSheet::~CSystemSetProSheet() {
  for (SystemSetPageInfo* entry : m_entries) {
    if (!(entry->flags & 1)) delete entry->page;
    delete entry;
  }
}

void CSystemSetProSheet::AddSettingPage(CPropertyPage* page, int id, uint32_t flags) {
  if (!page) return;
  m_entries.push_back(new SystemSetPageInfo{flags, page, id});
  AddPage(page);
}

CPropertyPage* CSystemSetProSheet::GetPageById(int id) const {
  for (const SystemSetPageInfo* entry : m_entries)
    if (entry->id == id) return entry->page;
  return nullptr;
}

int CSystemSetProSheet::SetStartPage(int value) {
  int index = -1;
  if (value >= 0 && value < static_cast<int>(m_entries.size())) index = value;
  for (size_t i = 0; index < 0 && i < m_entries.size(); ++i)
    if (m_entries[i]->id == value) index = static_cast<int>(i);
  if (index < 0) return 0;
  SetActivePage(index);
  return 1;
}

// ---- the parameter pages

namespace {

// The choices of the drop-down lists.
const char* const GridChoices[] = {"1*2", "1*3", "1*4", "2*1", "2*2", "3*1", "3*2",
                                   "3*3", "3*4", "4*1", "4*2", "4*3", "4*4"};
const char* const TableLineChoices[] = {"1,横向表格线", "2,纵向表格线", "3,纵横表格线", "4,无表格线"};
const char* const WindowStyleChoices[] = {"1,单窗口风格", "2,多窗口风格"};

template <size_t N>
void FillList(CWnd* page, int id, const char* const (&items)[N]) {
  CWnd* combo = page->GetDlgItem(id);
  if (!combo) return;
  combo->SendMessage(CB_RESETCONTENT);
  for (const char* item : items) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

}  // namespace

BOOL CSysParamSetting::OnInitDialog() {
  CQVPropertyPageBase::OnInitDialog();
  FillList(this, 26187, GridChoices);
  for (int id : {26188, 26189, 26190}) FillList(this, id, TableLineChoices);
  FillList(this, 26194, WindowStyleChoices);
  SendMessage(WM_COMMAND, ReloadCommand);
  // the 多日线 length in use is the one the profile keeps, which the
  // analysis-period prompt writes too: the page shows it, so that its OK
  // keeps what the prompt took
  CWinApp* app = AfxGetApp();
  const int keptDays = app ? static_cast<int>(app->GetProfileInt("多日线天数", "多日线天数", -1)) : -1;
  if (GetDlgItem(MultiDayEdit) && keptDays >= 0) SetDlgItemInt(MultiDayEdit, static_cast<UINT>(keptDays), FALSE);
  if (getenv("QUOTATION_TRACE")) {
    // the program's tests read what the user sees: each control's value
    CString shown;
    std::vector<QelSettingProperty*> items = PageSettings();
    std::sort(items.begin(), items.end(),
              [](const QelSettingProperty* a, const QelSettingProperty* b) { return a->number < b->number; });
    for (const QelSettingProperty* item : items) {
      CString value;
      const int id = static_cast<int>(item->number);
      if (GetSettingControl(item->number) == SettingControl::CheckBox)
        value.Format("%i", IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
      else if (GetSettingControl(item->number) == SettingControl::HotKey)
        value.Format("%d",
                     static_cast<int>(StoredHotKey(static_cast<WORD>(SendDlgItemMessage(id, HKM_GETHOTKEY, 0, 0)))));
      else GetDlgItemText(id, value);
      shown.AppendFormat(" %d=%s", id, static_cast<const char*>(value));
    }
    printf("Quotation: the parameter page %u shows%s\n", m_template, platform::GbkToUtf8(shown.GetString()).c_str());
    fflush(stdout);
  }
  if (const char* edits = getenv("QUOTATION_PARAMETER_EDIT")) {
    // QUOTATION_PARAMETER_EDIT=<id>=<text>,...: the user types each text
    // into the control of that id that this page has (a list takes the item
    // that begins with it, a box 1 or 0), then turns to the advanced page,
    // and from there presses the sheet's OK
    for (const char* p = edits; *p;) {
      const char* end = strchr(p, ',');
      const std::string edit(p, end ? static_cast<size_t>(end - p) : strlen(p));
      p = end ? end + 1 : p + strlen(p);
      const size_t equals = edit.find('=');
      if (equals == std::string::npos) continue;
      const int id = atoi(edit.c_str());
      const CString text = platform::Utf8ToGbk(edit.substr(equals + 1)).c_str();
      if (!GetDlgItem(id)) continue;
      switch (GetSettingControl(static_cast<uint32_t>(id))) {
        case SettingControl::DropDown:
          SendDlgItemMessage(id, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.GetString()));
          break;
        case SettingControl::CheckBox:
          CheckDlgButton(id, atoi(text) ? BST_CHECKED : BST_UNCHECKED);
          break;
        default:
          SetDlgItemText(id, text);
      }
    }
    CWnd* sheet = GetParent();
    if (sheet && m_template == BasicPage) sheet->PostMessage(PSM_SETCURSEL, 3, 0);
    else if (sheet) sheet->PostMessage(PSM_PRESSBUTTON, PSBTN_OK, 0);
  }
  return TRUE;
}

BOOL CSysParamSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ReloadCommand && lParam == 0) {
    ReloadFromSettings();
    return TRUE;
  }
  return CQVPropertyPageBase::OnCommand(wParam, lParam);
}

std::vector<QelSettingProperty*> CSysParamSetting::PageSettings() {
  std::vector<QelSettingProperty*> found;
  CPublicData* data = GetPublicData();
  const std::vector<QelSettingProperty*>& list = data->GetSettingList();
  // from the last entry down to the second: the first is a switch setting
  for (size_t i = list.size(); i-- > 1;) {
    QelSettingProperty* item = list[i];
    if (!item || item->kind != SettingKind::Text) continue;
    CWnd* control = GetDlgItem(static_cast<int>(item->number));
    if (!control || !::IsWindow(control->GetSafeHwnd())) continue;
    if (GetSettingControl(item->number) == SettingControl::None) continue;
    found.push_back(item);
  }
  return found;
}

void CSysParamSetting::ReloadFromSettings() {
  for (QelSettingProperty* item : PageSettings()) {
    const int id = static_cast<int>(item->number);
    switch (GetSettingControl(item->number)) {
      case SettingControl::Edit:
        SetDlgItemText(id, item->value);
        break;
      case SettingControl::DropDown: {
        // the first item that begins with the text, none when no item does;
        // an empty text (none was chosen) chooses none too
        SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        if (!item->value.IsEmpty())
          SendDlgItemMessage(id, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(item->value)));
        break;
      }
      case SettingControl::CheckBox:
        CheckDlgButton(id, atoi(item->value) ? BST_CHECKED : BST_UNCHECKED);
        break;
      case SettingControl::HotKey:
        SendDlgItemMessage(id, HKM_SETHOTKEY, HotKeyWord(atol(item->value)), 0);
        break;
      case SettingControl::None:
        break;
    }
  }
}

void CSysParamSetting::StoreSettings() {
  // a number out of range is put right before it is stored
  for (const NumericEdit& edit : NumericEdits) {
    if (!GetDlgItem(edit.id)) continue;
    CString text;
    GetDlgItemText(edit.id, text);
    const long value = strtol(text, nullptr, 10);
    if (value < edit.lowest || value > 65535) SetDlgItemText(edit.id, edit.replacement);
  }
  CWinApp* app = AfxGetApp();
  for (QelSettingProperty* item : PageSettings()) {
    const int id = static_cast<int>(item->number);
    CString value;
    switch (GetSettingControl(item->number)) {
      case SettingControl::Edit:
        GetDlgItemText(id, value);
        break;
      case SettingControl::DropDown: {
        const LRESULT chosen = SendDlgItemMessage(id, CB_GETCURSEL, 0, 0);
        if (chosen >= 0) {
          CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(id));
          combo->GetLBText(static_cast<int>(chosen), value);
        }
        break;
      }
      case SettingControl::CheckBox:
        value.Format("%i", IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
        break;
      case SettingControl::HotKey:
        value.Format("%d",
                     static_cast<int>(StoredHotKey(static_cast<WORD>(SendDlgItemMessage(id, HKM_GETHOTKEY, 0, 0)))));
        break;
      case SettingControl::None:
        break;
    }
    if (id == MultiMinuteEdit) {
      const long minutes = strtol(value, nullptr, 10);
      if (minutes % 5 != 0) value.Format("%d", static_cast<int>(minutes / 5));
    }
    if (id == MultiDayEdit && app) app->WriteProfileInt("多日线天数", "多日线天数", atoi(value));
    if (id == ServerTestEdit && app) app->WriteProfileInt("通讯测试时间", "自动连接测试最长等待时间", atoi(value));
    item->value = value;
    CString key, line;
    key.Format("%s-%i", static_cast<const char*>(item->name), item->id);
    line.Format("%i;%i;%i;%s", 8, item->id, item->kind, static_cast<const char*>(item->value));
    WriteTemplateSetting(key, line);
  }
}

namespace {

void RefreshFrames(CWnd* owner) {
  auto* frame = dynamic_cast<CQVChildFrame*>(owner);
  if (!frame) frame = dynamic_cast<CQVChildFrame*>(qshell::GetActiveChildFrame());
  if (frame) qshell::ApplyColorFontToAll(frame);
}

}  // namespace

void CSysParamSetting::OnOK() {
  StoreSettings();
  RefreshFrames(m_pOwner);
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd())) main->ApplySystemSettings();
}

void CSysParamSetting::OnCancel() { RefreshFrames(m_pOwner); }

// ---- building and running

CString IndicatorRowText(const CExpression& formula) {
  CString text;
  const CString description = formula.GetDescription();
  if (description.IsEmpty()) text = formula.GetName();
  else text.Format("%s-%s", static_cast<const char*>(formula.GetName()), static_cast<const char*>(description));
  return text;
}

INT_PTR RunSystemSettings(CWnd* parent, int startPage) {
  CSystemSetProSheet sheet(parent);
  sheet.AddSettingPage(new CDlgColorSetting(ColourPage, parent, colourschemes::ColourKind), ColourPage);
  sheet.AddSettingPage(new CDlgColorSetting(FontPage, parent, colourschemes::FontKind), FontPage);
  sheet.AddSettingPage(new CSysParamSetting(BasicPage, parent), BasicPage);
  sheet.AddSettingPage(new CSysParamSetting(AdvancedPage, parent), AdvancedPage);
  sheet.AddSettingPage(new CCommonTechSetDlg(parent), CommonIndicatorPage);
  sheet.AddSettingPage(new CTechUnionDlg(nullptr), CombinationPage);
  // the demonstration's edits begin on the basic parameter page
  sheet.SetStartPage(getenv("QUOTATION_PARAMETER_EDIT") ? static_cast<int>(BasicPage) : startPage);
  return sheet.DoModal();
}

void InstallSystemSettings() { qshell::SetSystemSettingsRunner(RunSystemSettings); }
