#pragma once
// The dialog in which a user renames one list column while the lists are in
// their design mode: it edits a copy of the caption and, confirmed, leaves
// the edited caption in the text it was given.
#include <afx.h>

class CWnd;

class CTestListColSetDlg {
 public:
  explicit CTestListColSetDlg(CString& caption, CWnd* parent = nullptr);
  // IDOK when the user confirmed (the caption then holds the edited text),
  // else IDCANCEL.
  int DoModal();

 private:
  CString& m_caption;
  CWnd* m_parent;
};
