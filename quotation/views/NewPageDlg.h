#pragma once
// The page dialog (template 10110 "新建页面") behind the page commands:
// mode 0 names a new page, mode 1 saves the current page under another
// name ("页面另保存为..."), mode 2 picks a page to open ("打开页面") and may
// delete pages. On "确定" the record holds the name, the keyboard
// abbreviation, the description and, in modes 0 and 1, the three options
// the dialog shows: "不可覆盖", fixed split sizes and the quote category
// name. Mode 2 hides the options group. Main thread, modal.
#include <afxwin.h>

#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/views/PageRecords.h"

class CQVPageInfoSetting;
namespace qshell {
struct FramePage;
}

namespace qviews {
constexpr UINT NewPageTemplate = 10110;
constexpr UINT NewPageDescription = 10268;
constexpr UINT NewPagePicture = 10272;
constexpr UINT NewPageDelete = 3;
constexpr UINT NewPageNoAutoSave = 10131;  // the record's "不可覆盖"
constexpr UINT NewPageFixedSizes = 10132;  // "不允许改变窗口大小"
constexpr UINT NewPageCategory = 10368;    // the quote category name
// The height of a dialog without its options group (modes 0 and 2).
constexpr int NewPageShortHeight = 148;
}  // namespace qviews

class CQelDlgNewPage : public CQelBaseDialog {
 public:
  explicit CQelDlgNewPage(CWnd* parent = nullptr);

  CString m_strTitle;   // replaces the caption when not empty
  PageInfo m_PageInfo;  // the input and the result
  int m_nMode = 0;      // 0 new page, 1 save as, 2 open page
  // The page store (the program's when null).
  CQVPageInfoSetting* m_pStore = nullptr;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  CComboBox m_nameBox;  // 10269, made anew at the template's place
  CStatic m_picture;    // 10272

 protected:
  void OnNameSelected();
  void OnNameEdited();
  void OnDeletePage();
  // Shows the abbreviation and description of the selected entry.
  void ShowSelected();
  CQVPageInfoSetting* Store() const;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Saves the page of that name and closes its frame when it is open; false
// when its frame may not close (the last open page).
bool SavePageAndClose(const CString& name, CQVPageInfoSetting* store);

// The page dialog of the page commands (PageServices::pageDialog): runs the
// dialog with the main window as parent; false unless it ends with "确定".
bool RunPageDialog(int mode, const CString& title, qshell::FramePage& record);
