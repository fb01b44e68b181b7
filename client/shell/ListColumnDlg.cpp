/*
 * Lets the user change a column's caption and alignment in the caller's record. Install registers
 * RunColumnEditor, which runs the dialog modally. OnInitDialog copies the record into the controls
 * and only OnOK writes it back, so a cancel leaves it unchanged.
 */
#include "client/shell/ListColumnDlg.h"

#include "client/shell/ShellResource.h"

namespace {
// The alignments in the order of the combo: their indexes are the record's.
const char* const kAlignments[] = {"左对齐", "右对齐", "居中"};
constexpr int kAlignmentCount = 3;

bool RunColumnEditor(ColumnEditRecord& record, CWnd* parent) {
  CTestListColSetDlg dialog(record, parent);
  return dialog.DoModal() == IDOK;
}
}  // namespace

CTestListColSetDlg::CTestListColSetDlg(ColumnEditRecord& record, CWnd* parent)
    : CDialog(IDD_LIST_COLUMN, parent), m_record(record) {}

void CTestListColSetDlg::Install() { InstallColumnEditor(&RunColumnEditor); }

BOOL CTestListColSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_LIST_COLUMN_CAPTION, m_record.caption);
  CWnd* combo = GetDlgItem(IDC_LIST_COLUMN_ALIGN);
  if (combo) {
    for (const char* alignment : kAlignments) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(alignment));
    // An alignment outside 0 to 2 falls back to entry 0: a record holding 5 opens as left-aligned.
    const int selected = m_record.alignment >= 0 && m_record.alignment < kAlignmentCount ? m_record.alignment : 0;
    combo->SendMessage(CB_SETCURSEL, selected, 0);
  }
  return TRUE;
}

void CTestListColSetDlg::OnOK() {
  CString caption;
  GetDlgItemText(IDC_LIST_COLUMN_CAPTION, caption);
  const LRESULT selected = SendDlgItemMessage(IDC_LIST_COLUMN_ALIGN, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected; the record then keeps its alignment.
  if (selected >= 0 && selected < kAlignmentCount) m_record.alignment = static_cast<int>(selected);
  m_record.caption = caption;
  CDialog::OnOK();
}
