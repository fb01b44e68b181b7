#pragma once
// The settings and data-maintenance dialogs the pages open, standing in
// until the dialogs are built:
// - CDataOutput, "导出文件": the platform's save dialog of that title with the offered
//   types as its filters (text, Excel, bitmap, in that order) and the
//   default name "QV" with the first type's extension in the program
//   folder; after OK the chosen path and the index of the chosen type
//   among the offered ones (with all three offered, 2 is the bitmap);
// - CDlgFinanceData, "高级复权": a window that names the instrument and
//   says the finance and ex-rights data dialog is not built yet; modal
//   (mode 1) as a message box, else the program's one modeless window;
// - CDayDataUpdate, the data-maintenance window of a K-line pane: a window
//   with the dialog's caption that says the maintenance is not built yet;
//   it clears the holder that keeps it when it goes.
// InstallDataDialogs gives the pages the three (at start). Main thread only.
#include <afxwin.h>

class CViewCutPage;
class StockUserInfo;

namespace datadialogs {
constexpr int TextFiles = 1, ExcelFiles = 2, BitmapFiles = 4;
constexpr int FinanceTemplate = 229, DataMaintenanceTemplate = 196;
extern const char* const ExportTitle;       // "导出文件"
extern const char* const ExRightsTitle;     // "高级复权"
extern const char* const MaintenanceTitle;  // "数据维护 （鼠标双击后面选中指定日期K线）"
extern const char* const NotBuilt;
}  // namespace datadialogs

class CDataOutput {
 public:
  CDataOutput(CWnd* parent, int types);
  INT_PTR DoModal();
  // After OK: the chosen file and the index of its type among the offered.
  CString GetFileName() const { return file_; }
  int GetFileKind() const { return kind_; }
  // The filter of the offered types and the default path.
  CString Filter() const;
  CString DefaultPath() const;

 private:
  CWnd* parent_;
  int types_;
  CString file_;
  int kind_ = -1;
};

class CDlgFinanceData : public CWnd {
 public:
  CDlgFinanceData(int mode, StockUserInfo* stock) : mode_(mode), stock_(stock) {}
  // Mode 1: modal, the answer; else the program's one modeless window is
  // shown for the instrument (1).
  static int Open(int mode, StockUserInfo* stock);
  static CDlgFinanceData* Shown();
  CString Text() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  int mode_;
  StockUserInfo* stock_;
};

class CDayDataUpdate : public CWnd {
 public:
  // The window of the record's holder for the page; the previous one goes.
  static CWnd* Make(CWnd** holder, CViewCutPage* page, CWnd* previous);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CWnd** holder_ = nullptr;
};

void InstallDataDialogs();
