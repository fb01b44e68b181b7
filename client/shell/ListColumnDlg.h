#pragma once
// The dialog in which a user edits one list column while the lists are in
// their design mode ("列表列配置", template 205): the caption and the text
// alignment of the column record it is given. The toolkit's lists reach it
// through their column-edit seam (client/controls/ColumnEditor.h), which
// Install fills.
#include <afxwin.h>

#include "client/controls/ColumnEditor.h"

class CTestListColSetDlg : public CDialog {
 public:
  explicit CTestListColSetDlg(ColumnEditRecord& record, CWnd* parent = nullptr);
  // Makes this dialog the lists' column editor.
  static void Install();

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  ColumnEditRecord& m_record;
};
