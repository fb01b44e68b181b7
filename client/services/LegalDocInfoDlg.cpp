/*
 * Shows one legal document's details with the rows that suit the caller's mode and offers ways to
 * open it. ShowSelectedLegalDoc builds a LegalDocRef from a list row and passes it to
 * ShowLegalDocDetails, which fetches the document, sets mode and document, and only then runs the
 * dialog, because OnInitDialog reads both.
 */
#include "client/services/LegalDocInfoDlg.h"

#include "client/foundation/AppContext.h"
#include "client/foundation/Formatting.h"
#include "client/services/LegalResource.h"
#include "client/services/LegalRows.h"

namespace {
// Label and value of each row, top to bottom.
constexpr int kRows[][2] = {{IDC_LI_L_ID, IDC_LI_ID},       {IDC_LI_L_NAME, IDC_LI_NAME},
                            {IDC_LI_L_BUSI, IDC_LI_BUSI},   {IDC_LI_L_DATE, IDC_LI_DATE},
                            {IDC_LI_L_GRACE, IDC_LI_GRACE}, {IDC_LI_L_VERSION, IDC_LI_VERSION},
                            {IDC_LI_L_FILE, IDC_LI_FILE}};
constexpr int kQueryHidden[] = {IDC_LI_L_NAME, IDC_LI_NAME, IDC_LI_L_BUSI,  IDC_LI_BUSI,
                                IDC_LI_L_DATE, IDC_LI_DATE, IDC_LI_L_GRACE, IDC_LI_GRACE};
}  // namespace

BEGIN_MESSAGE_MAP(CLegalDocInfoDlg, CBaseDialog)
ON_BN_CLICKED(IDC_LI_VIEW, OnView)
ON_BN_CLICKED(IDC_LI_BROWSER, OnBrowserView)
END_MESSAGE_MAP()

CLegalDocInfoDlg::CLegalDocInfoDlg() : CBaseDialog(IDD_LEGAL_DOC_INFO, nullptr, false) {}

BOOL CLegalDocInfoDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_LI_NAME, m_doc.legal_name.c_str());
  SetDlgItemText(IDC_LI_BUSI, m_doc.busi_name.c_str());
  SetDlgItemText(IDC_LI_VERSION, m_doc.version.c_str());
  SetDlgItemText(IDC_LI_ID, m_doc.legal_id.c_str());
  if (m_mode == kFromQuery) {
    for (int id : kQueryHidden) GetDlgItem(id)->ShowWindow(SW_HIDE);
  } else {
    GetDlgItem(IDC_LI_L_ID)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_LI_ID)->ShowWindow(SW_HIDE);
  }
  // Has to follow the hiding above, since it places the rows by their visible style.
  CloseGaps();
  SetDlgItemText(IDC_LI_GRACE, (m_doc.grace_days + "天").c_str());
  SetDlgItemText(IDC_LI_DATE, FormatDateText(m_doc.effective_date).c_str());
  SetDlgItemText(IDC_LI_FILE, GetLegalPdfFileName(m_doc).c_str());
  return TRUE;
}

void CLegalDocInfoDlg::CloseGaps() {
  CRect first;
  GetDlgItem(kRows[0][0])->GetWindowRect(&first);
  ScreenToClient(&first);
  CRect second;
  GetDlgItem(kRows[1][0])->GetWindowRect(&second);
  ScreenToClient(&second);
  // The distance between the first two labels is used for all rows, so the template must space
  // them evenly; it is measured before any row is moved.
  const int step = second.top - first.top;
  int top = first.top;
  for (const auto& row : kRows) {
    CWnd* label = GetDlgItem(row[0]);
    // The style bit is tested instead of IsWindowVisible, which also asks the parent and would be
    // false for each control while the dialog itself is not yet shown.
    if (!(label->GetStyle() & WS_VISIBLE)) continue;
    // Label and value get the same top, while each keeps its own left edge and size.
    for (int id : row) {
      CWnd* control = GetDlgItem(id);
      CRect rect;
      control->GetWindowRect(&rect);
      ScreenToClient(&rect);
      control->SetWindowPos(nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Advances only for rows that stay. With the first label at 20 and a step of 30, the query
    // mode puts id, version and file at 20, 50 and 80.
    top += step;
  }
}

void CLegalDocInfoDlg::OnView() { OpenLegalDocFile(m_doc, this); }

void CLegalDocInfoDlg::OnBrowserView() { ShowPdfPage(m_doc, this); }

void ShowLegalDocDetails(LegalDocRef doc, int mode) {
  // The parameter is a copy, so whatever the fetch fills in stays out of the caller's document.
  if (!FetchLegalDoc(doc)) return;
  CLegalDocInfoDlg dialog;
  dialog.SetMode(mode);
  dialog.SetDoc(doc);
  dialog.DoModal();
}

void ShowSelectedLegalDoc(CListControl& list, const char* versionKey, const char* dateKey, int mode) {
  const int row = list.GetSelectionMark();
  if (row < 0) {
    CAppContext::Instance().ShowMessage("请选择要查看的项");
    return;
  }
  LegalDocRef doc;
  doc.legal_name = CellText(list, row, "legal_name");
  doc.legal_id = CellText(list, row, "legal_id");
  doc.busi_name = CellText(list, row, "busi_name");
  doc.version = CellText(list, row, versionKey);
  // A null key stands for a list without a date column to read.
  if (dateKey) doc.effective_date = CellText(list, row, dateKey);
  ShowLegalDocDetails(doc, mode);
}
