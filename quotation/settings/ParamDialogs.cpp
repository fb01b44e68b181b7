/*
 * Runs three small modal dialogs and hands them to the pages as callbacks. Each loads its starting
 * values, checks what was typed in `OnOK`, and closes through the base class only once the values
 * are accepted; a refused entry leaves the dialog open. Results travel differently: the
 * multi-period length goes through the application profile, while the other two write into storage
 * the caller provides, which the wrappers at the end copy back after IDOK only.
 */
#include "quotation/settings/ParamDialogs.h"

#include <stdlib.h>

#include "quotation/panels/MassData.h"
#include "quotation/reports/AnalysisReports.h"
#include "quotation/shell/FrameCommands.h"

using namespace paramdialogs;

const char* const paramdialogs::MultiPeriodSection = "多日线天数";

namespace {

const char* const TypeKey = "多周期类型";
const char* const DaysKey = "多日线天数";
const char* const MinutesKey = "多分钟";
constexpr int DefaultDaysLength = 10, DefaultMinutesLength = 3;

int Profile(const char* key, int fallback) {
  CWinApp* app = AfxGetApp();
  // The fallback serves both a missing profile entry and a missing application object.
  return app ? static_cast<int>(app->GetProfileInt(MultiPeriodSection, key, fallback)) : fallback;
}

void WriteProfile(const char* key, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(MultiPeriodSection, key, value);
}

}  // namespace

// ---- the multi-period length

CInputMultiPeriod::CInputMultiPeriod(CWnd* parent) : CQelBaseDialog(MultiPeriodTemplate, parent) {}

void CInputMultiPeriod::DoDataExchange(CDataExchange* pDX) {
  CQelBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, LengthEdit, m_nLength);
  DDX_Check(pDX, MinutesCheck, m_bMinutes);
}

void CInputMultiPeriod::ShowStoredLength() {
  // Reads by `m_bMinutes`, so the switch must be set first. The length only reaches the member
  // here; the caller's `UpdateData(FALSE)` puts it into the edit.
  m_nLength = m_bMinutes ? Profile(MinutesKey, DefaultMinutesLength) : Profile(DaysKey, DefaultDaysLength);
  SetDlgItemText(UnitLabel, m_bMinutes ? "分" : "日");
}

BOOL CInputMultiPeriod::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  m_bMinutes = Profile(TypeKey, 0) != 0 ? 1 : 0;
  ShowStoredLength();
  UpdateData(FALSE);
  return TRUE;
}

BOOL CInputMultiPeriod::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == MinutesCheck && HIWORD(wParam) == BN_CLICKED) {
    // the other state shows its own stored length; what was typed goes
    m_bMinutes = IsDlgButtonChecked(MinutesCheck) == BST_CHECKED ? 1 : 0;
    ShowStoredLength();
    UpdateData(FALSE);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

// Only the length of the chosen unit is written. With minutes ticked and 15 typed, the type
// becomes 1 and the minutes 15, while the stored days stay as they were.
void CInputMultiPeriod::OnOK() {
  if (!UpdateData(TRUE)) return;
  WriteProfile(TypeKey, m_bMinutes ? 1 : 0);
  WriteProfile(m_bMinutes ? MinutesKey : DaysKey, m_nLength);
  CQelBaseDialog::OnOK();
}

// ---- the big-order class

CDlgMassSetting::CDlgMassSetting(CWnd* parent) : CQelBaseDialog(MassSettingTemplate, parent) {}

void CDlgMassSetting::DoDataExchange(CDataExchange* pDX) {
  CQelBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, LeftEdit, m_nLeft);
  DDX_Text(pDX, RightEdit, m_nRight);
}

void CDlgMassSetting::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_nLeft >= m_nRight) {
    MessageBox("您设置的区间不是有效区间，右区间必须大于左区间！", "错误", MB_ICONERROR);
    return;
  }
  // Left is already known to be below right, so one bound for each end is enough: 4 and 30000
  // pass, 3 and 10 do not. The upper bound also keeps both values within the 16-bit results.
  if (m_nRight > MassMaximum || m_nLeft < MassMinimum) {
    MessageBox("您设置的区间不是有效区间，有效区间为：〔4 - 30000 百手〕", "错误", MB_ICONERROR);
    return;
  }
  if (m_pResult) {
    m_pResult[0] = static_cast<int16_t>(m_nLeft);
    m_pResult[1] = static_cast<int16_t>(m_nRight);
  }
  CQelBaseDialog::OnOK();
}

// ---- the strength report's day counts

CTableParamSetting::CTableParamSetting(CWnd* parent, std::vector<int32_t>* days)
    : CQelBaseDialog(TableParamTemplate, parent), m_pDays(days) {
  // Edits go to a copy, so cancelling leaves the caller's counts untouched.
  if (days) m_working = *days;
}

void CTableParamSetting::FillEdits() {
  for (int i = 0; i < 5; ++i) SetDlgItemInt(DayEdits[i], static_cast<UINT>(m_working[i]), TRUE);
}

BOOL CTableParamSetting::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  // `FillEdits` indexes five counts, so a shorter list is padded with zeros first.
  m_working.resize(5, 0);
  FillEdits();
  return TRUE;
}

BOOL CTableParamSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == DefaultsButton && HIWORD(wParam) == BN_CLICKED) {
    // The defaults reach only the working copy and the edits; the caller sees them after OK.
    m_working.assign(DefaultDays, DefaultDays + 5);
    FillEdits();
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}

void CTableParamSetting::OnOK() {
  m_working.resize(5, 0);
  for (int i = 0; i < 5; ++i) {
    if (!GetDlgItem(DayEdits[i])) continue;
    CString text;
    GetDlgItemText(DayEdits[i], text);
    // Text without a leading number gives 0 and so fails the lower bound of 1. In the first edit
    // 20 passes and 21 is refused.
    m_working[i] = static_cast<int32_t>(strtol(text, nullptr, 10));
    if (m_working[i] < 1 || m_working[i] > DayLimits[i]) {
      CString warning;
      warning.Format("区间%d设置错误，只能设置1~%d之间的值!", i + 1, DayLimits[i]);
      MessageBox(warning, "提示", MB_ICONEXCLAMATION);
      return;  // the later counts are not read
    }
  }
  if (!m_pDays) return;
  // The comparison covers the length too, so a caller's list that did not hold five counts is
  // taken as changed.
  if (*m_pDays != m_working) {
    *m_pDays = m_working;
    CQelBaseDialog::OnOK();
    return;
  }
  EndDialog(IDCANCEL);  // nothing changed: the report need not recalculate
}

// ---- installing

bool EditStrengthPeriods(CWnd* parent, std::vector<long>& periods) {
  // The dialog works on 32-bit counts, so the periods are converted into a local list and assigned
  // back only after IDOK.
  std::vector<int32_t> days(periods.begin(), periods.end());
  CTableParamSetting dialog(parent, &days);
  if (dialog.DoModal() != IDOK) return false;
  periods.assign(days.begin(), days.end());
  return true;
}

void InstallParamDialogs() {
  qshell::SetMultiPeriodPrompt([](CWnd* parent) {
    CInputMultiPeriod dialog(parent);
    return dialog.DoModal() == IDOK;
  });
  SetPeriodsEditor(EditStrengthPeriods);
  InstallMassClassDialog([](CWnd* parent, int16_t& begin, int16_t& end) {
    CDlgMassSetting dialog(parent);
    // The dialog writes its accepted pair here, and `begin` and `end` change only once it has
    // returned IDOK.
    int16_t result[2] = {begin, end};
    dialog.m_nLeft = begin;
    dialog.m_nRight = end;
    dialog.m_pResult = result;
    if (dialog.DoModal() != IDOK) return false;
    begin = result[0];
    end = result[1];
    return true;
  });
}
