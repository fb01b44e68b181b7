/*
 * Edits the calculation period shared by all conditions and the sound file of one or more of them.
 * The constructor fixes the mode: m_pConditions is set in list mode and null in single mode, and
 * Target turns either into the condition whose sound is shown. The arrows and the browse button
 * change only the dialog's own state; OnOK checks the period and then writes the sound and
 * AlarmCalcPeriod, so a cancelled dialog leaves both as they were.
 */
#include "formulary/analysis/AlarmParamDlg.h"

#include <commctrl.h>

#include <cstdlib>

#include "formulary/analysis/AlarmResource.h"
#include "formulary/manager/DialogTemplates.h"
#include "quotation/controls/dialogs/Edits.h"

CDlgAlarmParamSet::CDlgAlarmParamSet(CAdvancedAlarmData* condition, int index, WORD, CWnd* parent)
    : CQelBaseDialog(IDD_ALARM_PARAM, parent), m_pCondition(condition), m_nIndex(index), m_nPeriod(AlarmCalcPeriod) {}

CDlgAlarmParamSet::CDlgAlarmParamSet(Conditions* conditions, int index, WORD options, CWnd* parent)
    : CQelBaseDialog(IDD_ALARM_PARAM, parent),
      m_pConditions(conditions),
      m_nIndex(index),
      m_nPeriod(AlarmCalcPeriod),
      m_bShareSound((options & ALARMOPT_SHARE_SOUND) != 0),
      m_bSaveRecords((options & ALARMOPT_SAVE_RECORDS) != 0) {}

INT_PTR CDlgAlarmParamSet::DoModal() {
  // CDialog loads a template resource when a name is set, so the name is cleared to make it use
  // the template in memory. A template that is not found gives -1, the value DoModal also returns
  // on failure.
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD_ALARM_PARAM);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

// An index outside the list, such as -1 for no current condition, gives null, so callers must test
// the result.
CAdvancedAlarmData* CDlgAlarmParamSet::Target() const {
  if (!m_pConditions) return m_pCondition;
  if (m_nIndex < 0 || m_nIndex >= static_cast<int>(m_pConditions->size())) return nullptr;
  return (*m_pConditions)[static_cast<size_t>(m_nIndex)].get();
}

BOOL CDlgAlarmParamSet::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  const bool listMode = m_pConditions != nullptr;
  CAdvancedAlarmData* target = Target();
  if (target || !listMode) {
    SetDlgItemInt(IDC_ALARM_PERIOD_EDIT, static_cast<UINT>(m_nPeriod), FALSE);
    if (target) SetDlgItemText(IDC_ALARM_SOUND_FILE, target->m_strSound);
  }
  GetDlgItem(IDC_ALARM_SHARE_SOUND)->EnableWindow(listMode);
  GetDlgItem(IDC_ALARM_SAVE_RECORDS)->EnableWindow(listMode);
  CheckDlgButton(IDC_ALARM_SHARE_SOUND, listMode && m_bShareSound ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALARM_SAVE_RECORDS, listMode && m_bSaveRecords ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// The delta is subtracted: at 5 a delta of -1 gives 6. At 86400 the same step gives 86401 and
// wraps to 1; at 1 a delta of 1 gives 0 and wraps to 86400.
void CDlgAlarmParamSet::StepPeriod(int delta) {
  m_nPeriod -= delta;
  if (m_nPeriod > kLongestAlarmPeriod) m_nPeriod = 1;
  else if (m_nPeriod <= 0) m_nPeriod = kLongestAlarmPeriod;
  if (GetSafeHwnd()) {
    CString text;
    text.Format("%d", m_nPeriod);
    SetDlgItemText(IDC_ALARM_PERIOD_EDIT, text);
  }
}

void CDlgAlarmParamSet::Browse() {
  CQelFileDialogBase dialog(TRUE, "wav", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                            "声音文件(*.wav)|*.wav|所有文件|*.*||", this);
  if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_ALARM_SOUND_FILE, dialog.GetPathName());
}

// Leaves period untouched on failure. At most five digits are let through, so atoi sees no more
// than 99999 and cannot overflow; " 060 " gives 60, while "1.5", "-3" and "86401" are refused.
bool ParseAlarmPeriod(const CString& text, int& period) {
  CString digits = text;
  digits.Trim();
  if (digits.IsEmpty() || digits.GetLength() > 5) return false;
  for (int i = 0; i < digits.GetLength(); i++)
    if (digits[i] < '0' || digits[i] > '9') return false;
  const int value = atoi(digits);
  if (value < 1 || value > kLongestAlarmPeriod) return false;
  period = value;
  return true;
}

void CDlgAlarmParamSet::OnOK() {
  CString period;
  GetDlgItemText(IDC_ALARM_PERIOD_EDIT, period);
  int seconds = 0;
  if (!ParseAlarmPeriod(period, seconds)) {
    // the typed text stays for the user to mend
    CString text;
    text.Format("预警计算周期须为1到%d之间的整数(秒)!", kLongestAlarmPeriod);
    ::MessageBox(GetSafeHwnd(), text, "提示...", MB_OK | MB_ICONINFORMATION);
    if (CWnd* edit = GetDlgItem(IDC_ALARM_PERIOD_EDIT)) {
      edit->SetFocus();
      edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return;
  }
  m_nPeriod = seconds;
  GetDlgItemText(IDC_ALARM_SOUND_FILE, m_strSound);
  m_bShareSound = IsDlgButtonChecked(IDC_ALARM_SHARE_SOUND) == BST_CHECKED;
  m_bSaveRecords = IsDlgButtonChecked(IDC_ALARM_SAVE_RECORDS) == BST_CHECKED;
  // A shared sound overwrites that of every condition in the list; otherwise only the current one
  // gets it, and with no current one the file name stays in the dialog alone.
  if (m_pConditions) {
    if (m_bShareSound) {
      for (auto& condition : *m_pConditions) condition->m_strSound = m_strSound;
    } else if (CAdvancedAlarmData* target = Target()) {
      target->m_strSound = m_strSound;
    }
  } else if (m_pCondition) {
    m_pCondition->m_strSound = m_strSound;
  }
  AlarmCalcPeriod = m_nPeriod;
  CQelBaseDialog::OnOK();
}

BOOL CDlgAlarmParamSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_ALARM_SOUND_BROWSE && HIWORD(wParam) == BN_CLICKED) {
    Browse();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

BOOL CDlgAlarmParamSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_ALARM_PERIOD_SPIN && header->code == UDN_DELTAPOS) {
    StepPeriod(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    *result = 1;  // the control's own position stays
    return TRUE;
  }
  return CQelBaseDialog::OnNotify(wParam, lParam, result);
}
