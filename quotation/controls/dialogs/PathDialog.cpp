/*
 * Lets the user pick a folder in a shell tree and hands its path back through the caller's string.
 * OnInitDialog builds the tree helper, OnNotify feeds it the tree's notifications, and each path
 * it finds goes into the edit, from which OnOK reads the result.
 */
#include "quotation/controls/dialogs/PathDialog.h"

IMPLEMENT_DYNAMIC(CPathDialog, CDialog)

CPathDialog::CPathDialog(CWnd* parent, CString* result) : CDialog(IDD_PATH_DIALOG, parent), m_pResult(result) {}
CPathDialog::~CPathDialog() = default;

BOOL CPathDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pTree = static_cast<CTreeCtrl*>(GetDlgItem(IDC_PATH_TREE));
  if (m_pTree) {
    m_shell = std::make_unique<ShellFolderTree>(m_pTree->m_hWnd, m_hWnd);
    m_shell->SetSystemImageList();
    m_shell->FillRoot();
  }
  return TRUE;
}

BOOL CPathDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // Notifications that arrive before OnInitDialog has made m_shell take the default route.
  if (!m_shell || !hdr || hdr->idFrom != IDC_PATH_TREE) return CDialog::OnNotify(wParam, lParam, result);
  auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
  switch (hdr->code) {
    case TVN_ITEMEXPANDING:
      *result = m_shell->OnItemExpanding(nm);
      return TRUE;
    case NM_RCLICK:
      *result = m_shell->OnRightClick();
      return TRUE;
    case TVN_DELETEITEM:
      *result = m_shell->OnDeleteItem(nm);
      return TRUE;
    case TVN_SELCHANGED: {
      BOOL found = FALSE;
      *result = m_shell->OnSelectionChanged(nm, &m_strPath, &found);
      // A selection without a path leaves the previous folder in the edit, and OK would then
      // return that one.
      if (found) SetDlgItemText(IDC_PATH_EDIT, m_strPath);
      return TRUE;
    }
    default:
      return CDialog::OnNotify(wParam, lParam, result);
  }
}

BOOL CPathDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_PATH_NEWFOLDER) return TRUE;  // not offered
  return CDialog::OnCommand(wParam, lParam);
}

void CPathDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The caller's string is written only here, so cancelling leaves it untouched.
  if (m_pResult) GetDlgItemText(IDC_PATH_EDIT, *m_pResult);
  EndDialog(IDOK);
}
