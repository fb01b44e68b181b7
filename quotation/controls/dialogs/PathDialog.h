#pragma once
// The folder chooser ("浏览文件夹", template 26114): the shell folder tree
// (26115), the chosen folder's full path in a read-only edit (26116), and
// OK storing that path where the caller asked.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>

#include "quotation/controls/dialogs/ShellTree.h"

#define IDD_PATH_DIALOG 26114
#define IDC_PATH_TREE 26115
#define IDC_PATH_EDIT 26116
#define IDC_PATH_NEWFOLDER 26117

class CPathDialog : public CDialog {
  DECLARE_DYNAMIC(CPathDialog)
 public:
  explicit CPathDialog(CWnd* parent = nullptr, CString* result = nullptr);
  ~CPathDialog() override;

  CString m_strPath;
  CTreeCtrl* m_pTree = nullptr;
  CString* m_pResult;

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  std::unique_ptr<ShellFolderTree> m_shell;
};
