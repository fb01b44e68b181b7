/*
 * Lets the user choose an export file and its type, and plugs the settings dialogs into the pages
 * that open them. CDataOutput builds its tabs from the types the caller offers; a tab change or
 * the save dialog fills in the name, and OK checks it and keeps the path and tab index for the
 * caller. InstallDataDialogs registers the dialogs as callbacks and puts its own handler in front
 * of the frames' tool-dialog handler.
 */
#include "quotation/settings/DataDialogs.h"

#include <stdio.h>
#include <stdlib.h>

#include "quotation/settings/BarMaintenance.h"
#include "quotation/settings/ExRightsDialogs.h"

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/shell/FrameMarketCommands.h"
#include "quotation/tools/ToolSupport.h"
#include "quotation/views/PaneDialogs.h"
#include "quotation/views/ViewCutPage.h"

namespace datadialogs {
const char* const ExportTitle = "导出文件";
const char* const MaintenanceTitle = "数据维护 （鼠标双击后面选中指定日期K线）";
}  // namespace datadialogs

using namespace datadialogs;

namespace datadialogs_local {

struct FileType {
  int bit;
  const char* name;
  const char* extension;
};
// The order here is the tab order. The constructor and OnInitDialog both walk this table with the
// same bit test, so tab i and extensions_[i] name the same type. Text and bitmap files (1 | 4 = 5)
// give tabs 0 and 1 with "txt" and "bmp".
const FileType Types[] = {
    {TextFiles, "文本文件", "txt"}, {ExcelFiles, "Excel文件", "xls"}, {BitmapFiles, "图形文件", "bmp"}};

}  // namespace datadialogs_local

using namespace datadialogs_local;

// ---- the export dialog

namespace datadialogs_local {

int TabCount(HWND tab) { return TabCtrl_GetItemCount(tab); }
int TabSelection(HWND tab) { return TabCtrl_GetCurSel(tab); }
void TabSelect(HWND tab, int at) { TabCtrl_SetCurSel(tab, at); }
// TCITEM wants a non-const text pointer, hence the cast; inserting a tab just reads the text.
void TabAdd(HWND tab, int at, const char* text) {
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text);
  TabCtrl_InsertItem(tab, at, &item);
}

// A full path names its drive or starts at a root.
bool IsFullPath(const CString& name) {
  // "C:\a.txt" and "\a.txt" are full paths; "sub\a.txt" is not and goes under the program folder.
  return name.Find(':') >= 0 || (!name.IsEmpty() && (name[0] == '\\' || name[0] == '/'));
}

}  // namespace datadialogs_local

using namespace datadialogs_local;

CDataOutput::CDataOutput(CWnd* parent, int types) : CQelBaseDialog(TemplateId, parent), types_(types) {
  for (const FileType& type : Types)
    if (types_ & type.bit) extensions_.push_back(type.extension);
}

// An index outside the offered types, such as the -1 of a missing tab control, gives an empty
// path, which leads to a logged tab fault.
CString CDataOutput::DefaultPathOf(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(extensions_.size())) return CString();
  return GetProgramPath() + "QV." + extensions_[static_cast<size_t>(tab)];
}

CString CDataOutput::DefaultPath() const { return extensions_.empty() ? GetProgramPath() + "QV" : DefaultPathOf(0); }

// Label and pattern are split by "|" and the list ends with "||", the form CFileDialog takes.
CString CDataOutput::FilterOf(int tab) const {
  if (tab < 0 || tab >= static_cast<int>(extensions_.size())) return CString();
  const CString& extension = extensions_[static_cast<size_t>(tab)];
  if (extension == "txt") return "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||";
  if (extension == "xls") return "Excel Files(*.xls)|*.xls|All Files(*.*)|*.*||";
  return "Bitmap Files(*.bmp)|*.bmp|All Files(*.*)|*.*||";
}

CDataOutput::NameCheck CDataOutput::CheckName(const CString& typed, int tab, CString& path) const {
  CString name = typed;
  name.Trim();
  path.Empty();
  if (name.IsEmpty()) return NameEmpty;
  // The last point decides, so "a.b.xls" has the extension "xls".
  const int point = name.ReverseFind('.');
  if (point < 0) {
    path = DefaultPathOf(tab);
    return path.IsEmpty() ? NameWithoutTab : NameAccepted;
  }
  const CString extension = name.Mid(point + 1);
  if (extension.CompareNoCase("txt") != 0 && extension.CompareNoCase("xls") != 0 && extension.CompareNoCase("bmp") != 0)
    return NameWrongType;
  path = IsFullPath(name) ? name : GetProgramPath() + name;
  return NameAccepted;
}

int CDataOutput::SelectedTab() {
  HWND tab = ::GetDlgItem(GetSafeHwnd(), TabId);
  return tab ? TabSelection(tab) : -1;
}

// The number is fixed at the place of the call, so the log entry tells which check failed.
void CDataOutput::LogTabFault(int line) {
  CString text;
  text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Tessel", ".\\DataOutput", line, "文件输出TAB选择出错");
  WriteRunLog(text);
}

BOOL CDataOutput::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  HWND tab = ::GetDlgItem(GetSafeHwnd(), TabId);
  int at = 0;
  for (const FileType& type : Types)
    if (types_ & type.bit) TabAdd(tab, at++, type.name);
  // `at` now holds the number of tabs; with none there is nothing to select.
  if (at) TabSelect(tab, 0);
  SetDlgItemText(NameEdit, DefaultPath());
  return TRUE;
}

BOOL CDataOutput::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(TabId) && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
    // TCN_SELCHANGE comes after the control has switched, so SelectedTab gives the new tab. Its
    // default path replaces what was typed.
    const CString path = DefaultPathOf(SelectedTab());
    if (path.IsEmpty()) LogTabFault(215);
    else SetDlgItemText(NameEdit, path);
    if (result) *result = 0;
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}

void CDataOutput::Browse() {
  const int tab = SelectedTab();
  const CString filter = FilterOf(tab);
  // FilterOf is empty exactly for an index outside extensions_, so this test also guards the
  // lookup below.
  if (filter.IsEmpty()) return LogTabFault(248);
  CFileDialog dialog(FALSE, extensions_[static_cast<size_t>(tab)], "QV", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                     this);
  if (dialog.DoModal() == IDOK) SetDlgItemText(NameEdit, dialog.GetPathName());
}

BOOL CDataOutput::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a button's click acts: its drawn press and double click are no command.
  if (lParam && HIWORD(wParam) != BN_CLICKED) return CQelBaseDialog::OnCommand(wParam, lParam);
  if (LOWORD(wParam) == BrowseButton) {
    Browse();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// A refused name leaves the dialog open with file_ and kind_ unchanged.
void CDataOutput::OnOK() {
  CString typed, path;
  GetDlgItemText(NameEdit, typed);
  const int tab = SelectedTab();
  switch (CheckName(typed, tab, path)) {
    case NameEmpty:
      ::MessageBox(GetSafeHwnd(), "请输入文件名", "提示", MB_OK);
      return;
    case NameWithoutTab:
      LogTabFault(63);
      return;
    case NameWrongType:
      ::MessageBox(GetSafeHwnd(), "请输入合法文件名", "提示", MB_OK);
      return;
    case NameAccepted:
      break;
  }
  // Stored before the base class ends the dialog, because the caller reads them once DoModal
  // returns. The kind is the index of the selected tab, whatever extension was typed, and -1 if
  // there is no tab.
  file_ = path;
  kind_ = tab;
  CQelBaseDialog::OnOK();
}

void InstallDataDialogs() {
  cutpage::SetExportDialog([](int types, CString& file, int& kind) {
    CWnd* main = AfxGetMainWnd();
    CDataOutput dialog(main && ::IsWindow(main->GetSafeHwnd()) ? main : nullptr, types);
    // Cancel returns false and leaves the caller's file and kind untouched.
    if (dialog.DoModal() != IDOK) return false;
    file = dialog.GetFileName();
    kind = dialog.GetFileKind();
    return true;
  });
  panedialogs::SetExRightsDialog(&CDlgFinanceData::Open);
  // the frames' 29936, 29937 and 29939 on a page: its instrument's records
  panedialogs::SetExRightsSwitch([](CViewCutPage* page, StockUserInfo* stock, int flag) {
    // the program's table is made on first use, from its Setting file
    if (stock && !FindChuQuanArray(&stock->codeInfo)) LoadChuQuanFile("");
    const int result = ApplyExRightsFlag(page, stock, flag);
    // The trace reads the records after the switch and counts those marked valid; it has no effect
    // on the result.
    if (getenv("QUOTATION_TRACE")) {
      CPtrArray records;
      const int count = stock ? GetChuQuanData(&stock->codeInfo, records) : 0;
      int applied = 0;
      for (INT_PTR i = 0; i < records.GetSize(); ++i)
        if (auto* record = static_cast<ChuQuanData*>(records[i])) applied += record->valid ? 1 : 0;
      printf("Quotation: the ex-rights records of %s switched %s: %d, %d of %d applied\n",
             stock ? stock->codeInfo.GetCode().GetString() : "no instrument", flag ? "on" : "off", result, applied,
             count);
      fflush(stdout);
    }
    return result;
  });
  // the frames' "高级复权" (29938): the one window for the active page's
  // instrument; their "财务/除权数据" (30030): the same editor for it, modal
  qshell::MarketPageServices services = qshell::GetMarketPageServices();
  // The handler installed so far is copied into the lambda, because `services` is a local. Names
  // not matched here go on to it, so installers can be chained; without an earlier handler the
  // name goes to the log.
  auto before = services.runToolDialog;
  services.runToolDialog = [before](const char* name, CWnd* parent, int argument) {
    const bool modal = name && strcmp(name, "CDlgFinanceData") == 0;
    if (modal || (name && strcmp(name, exrights::WindowTitle) == 0)) {
      CViewCutPage* page = tools::ActivePage();
      // Without an active page the editor is opened with a null stock.
      CDlgFinanceData::Open(modal ? 1 : 0, page ? page->GetCurrentStock() : nullptr);
      return;
    }
    if (before) before(name, parent, argument);
    else WriteRunLog(CString("the tool dialog ") + (name ? name : "") + " is not in this program");
  };
  qshell::SetMarketPageServices(services);
  panedialogs::SetDataMaintenanceMaker(&CDayDataUpdate::Make);
}
