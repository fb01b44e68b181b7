#pragma once
// The settings and data-maintenance dialogs the pages open:
// - CDataOutput, "导出文件" (below);
// - CDlgFinanceData, "高级复权" (ExRightsDialogs.h);
// - CDayDataUpdate, the data-maintenance window of a K-line pane
//   (BarMaintenance.h).
// InstallDataDialogs gives the pages the three (at start). Main thread only.
#include <afxwin.h>

#include <vector>

#include "quotation/controls/dialogs/BaseDialog.h"

class CViewCutPage;
class StockUserInfo;

namespace datadialogs {
constexpr int TextFiles = 1, ExcelFiles = 2, BitmapFiles = 4;
constexpr int FinanceTemplate = 229, DataMaintenanceTemplate = 196;
extern const char* const ExportTitle;       // "导出文件"
extern const char* const MaintenanceTitle;  // "数据维护 （鼠标双击后面选中指定日期K线）"
}  // namespace datadialogs

// The export file dialog "导出文件" (template 464): one tab per offered type
// (text, Excel, bitmap, in that order), the file name with the program
// folder's default "QV" and the tab's extension, and "浏览..." for a save
// dialog of the tab's type. It writes nothing: after OK the caller reads
// the chosen path and the index of the chosen tab.
class CDataOutput : public CQelBaseDialog {
 public:
  static constexpr UINT TemplateId = 464;
  static constexpr int TabId = 1100, NameEdit = 1379, BrowseButton = 1603;
  // What OK makes of a typed name.
  enum NameCheck { NameAccepted = 0, NameEmpty, NameWithoutTab, NameWrongType };

  CDataOutput(CWnd* parent, int types);
  // After OK: the chosen file and the index of its tab among the offered.
  CString GetFileName() const { return file_; }
  int GetFileKind() const { return kind_; }
  // The extensions of the offered types, in tab order.
  const std::vector<CString>& Extensions() const { return extensions_; }
  // The default path of the first offered type, and of a tab (empty for an
  // index that names no tab).
  CString DefaultPath() const;
  CString DefaultPathOf(int tab) const;
  // The save dialog's filter of a tab (empty for an invalid index).
  CString FilterOf(int tab) const;
  // OK's rules for the typed name with tab `tab` selected: a name without a
  // point becomes the tab's default path; one with a point must end in
  // "txt", "xls" or "bmp"; a name that is not a full path goes into the
  // program folder.
  NameCheck CheckName(const CString& typed, int tab, CString& path) const;

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  int SelectedTab();
  void LogTabFault(int line);
  void Browse();

  int types_;
  std::vector<CString> extensions_;
  CString file_;
  int kind_ = -1;
};

void InstallDataDialogs();
