// The evaluation wizard's settings page.
#include "formulary/analysis/ExchSettingsPage.h"

#include "formulary/analysis/ExchParamSetDlg.h"
#include "formulary/analysis/ExchSheet.h"

namespace {
// Shows the evaluation's settings as a report and lets the user choose what an optimisation
// varies. The choice is made in m_Optimize, a copy refreshed from g_pCurrentCalc by OnSetActive
// and passed on by OnKillActive.
enum : UINT { IDC_OPTIMISE = 1403, IDC_REPORT_FRAME = 1409, IDC_REPORT = 50000 };
}  // namespace

CWizPageExchResult::CWizPageExchResult(CWnd* parent) : CWizPageExchBase(IDD_EXCH_SETTINGS, parent, &m_Optimize) {}

BOOL CWizPageExchResult::OnInitDialog() {
  CWizPageExchBase::OnInitDialog();
  if (!g_pCurrentCalc) g_pCurrentCalc = SheetCalc();
  // Without an evaluation the report window is not created, which is why ShowSettings tests its
  // handle.
  if (!g_pCurrentCalc) return TRUE;
  m_Optimize.Copy(g_pCurrentCalc->m_Optimize);
  m_wndReport.Create(this, IDC_REPORT);
  CRect place;
  GetDlgItem(IDC_REPORT_FRAME)->GetWindowRect(&place);
  // GetWindowRect gives screen coordinates, while a child window is placed in its parent's client
  // coordinates.
  ScreenToClient(&place);
  m_wndReport.MoveWindow(&place);
  m_wndReport.ShowWindow(SW_SHOW);
  ShowSettings();
  return TRUE;
}

void CWizPageExchResult::ShowSettings() {
  if (g_pCurrentCalc && m_wndReport.GetSafeHwnd()) m_wndReport.ShowSettings(g_pCurrentCalc, TRUE, 0, &m_Optimize);
}

void CWizPageExchResult::OnSetActive() {
  // Picks up changes made elsewhere, such as by the runs page, whose dialog is given the
  // evaluation's own record.
  if (g_pCurrentCalc) m_Optimize.Copy(g_pCurrentCalc->m_Optimize);
  SetSheetTitle("测试设置");
  ShowSettings();
}

void CWizPageExchResult::ChooseParameters() {
  if (!g_pCurrentCalc) {
    Warn("内部数据设置错误!");
    return;
  }
  CDlgExchParamSet dialog(&m_Optimize, this);
  if (dialog.DoModal() == IDOK) ShowSettings();
}

BOOL CWizPageExchResult::OnKillActive(int direction) {
  if (direction != kWizardDirectionOther) ApplyToCalc(nullptr);
  return TRUE;
}

BOOL CWizPageExchResult::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_OPTIMISE && HIWORD(wParam) == BN_CLICKED) {
    ChooseParameters();
    return TRUE;
  }
  return CWizPageExchBase::OnCommand(wParam, lParam);
}
