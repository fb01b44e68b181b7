/*
 * Implements the shared base of two modal editors: it passes changes and removals of lines to a
 * `DetailLines` built on the spot over `m_detailList`, and looks after the hint panel's window.
 */
#include "client/pledge/DetailEditorDlg.h"

#include "client/controls/ListStyle.h"
#include "client/controls/TextDlg.h"
#include "client/pledge/DetailLines.h"
#include "client/pledge/PledgeLists.h"

BEGIN_MESSAGE_MAP(CDetailEditorDlg, CBaseDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDetailEditorDlg::CDetailEditorDlg(UINT templateId, CWnd* parent, const char* flagTable, const char* weightKey,
                                   int editorKind)
    : CBaseDialog(templateId, parent, false), m_weightKey(weightKey), m_editorKind(editorKind) {
  m_flag.SetCodeType(flagTable, false);
  m_stat.SetCodeType("apply_stat", false);
}

// Defined here because destroying the `unique_ptr` needs the complete `CTextDlg`, which the header
// only declares.
CDetailEditorDlg::~CDetailEditorDlg() = default;

std::string CDetailEditorDlg::HintText() const { return HintPanelText(m_hint.get()); }

void CDetailEditorDlg::OnBnClickedChange() { Lines().Edit(this, "请选择要修改的品种明细"); }

void CDetailEditorDlg::OnBnClickedRemove() { Lines().Remove(this, "请选择要删除的品种明细！"); }

void CDetailEditorDlg::ApplyColors() {
  // The list has no window until the dialog's controls are attached, so a call before that does
  // nothing.
  if (m_detailList.GetSafeHwnd()) ApplyListStyle(&m_detailList, 24);
}

void CDetailEditorDlg::OnDestroy() {
  // Closes the panel's window while this dialog still exists. The `CTextDlg` object itself lives
  // on until `m_hint` is destroyed.
  if (m_hint && ::IsWindow(m_hint->GetSafeHwnd())) m_hint->DestroyWindow();
  CBaseDialog::OnDestroy();
}

std::string CDetailEditorDlg::Text(int id) const {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text.GetString();
}

DetailLines CDetailEditorDlg::Lines() { return DetailLines(m_detailList, m_weightKey, m_editorKind); }
