// The parameter optimisation settings.
#include "formulary/analysis/ExchParamSetDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formulary/analysis/NumEdits.h"
#include "formulary/analysis/ExchSheet.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/manager/DialogTemplates.h"

namespace {

constexpr int kRows = 4;
constexpr UINT kFirstCheck = 7082;
constexpr UINT kFirstEdit = 40011;  // row i: 40011 + 10 i (lowest), + 1 (highest), + 2 (step)
// Step field of the fourth row: 40011 + 30 + 2.
constexpr UINT kLastEdit = 40043;
constexpr UINT kFirstLabel = 50011;
constexpr UINT kCountLabel = 1416;
constexpr UINT kAccept = 3;
constexpr UINT kRefuse = 2;
constexpr double kSmallestStep = 0.001;

// Row 2, which 1 gives 40011 + 20 + 1 = 40032, the third row's highest value. OnEditChanged turns
// the id back into a row, so both must follow the same grid.
UINT EditId(int row, int which) { return kFirstEdit + 10 * (UINT)row + (UINT)which; }
UINT LabelId(int row, int which) { return kFirstLabel + 10 * (UINT)row + (UINT)which; }

// Rounds to two decimals and drops what is not needed: 2.50 becomes "2.5" and 10.00 becomes "10".
// The loop asks for a point first, so the zeros of a whole number stay.
CString NumberText(double value) {
  CString text;
  text.Format("%.2f", value);
  // Trailing zeros, then a trailing point.
  while (text.Find('.') >= 0 && text.Right(1) == "0") text.Delete(text.GetLength() - 1);
  if (text.Right(1) == ".") text.Delete(text.GetLength() - 1);
  return text;
}

}  // namespace

// A null target is allowed: the working copy then stays as constructed, and OnAccept writes
// nothing back.
CDlgExchParamSet::CDlgExchParamSet(TExchOptimize* target, CWnd* parent)
    : CQelBaseDialog(IDD, parent), m_pTarget(target) {
  if (target) m_Optimize.Copy(*target);
}

INT_PTR CDlgExchParamSet::DoModal() {
  m_lpszTemplateName = nullptr;
  m_lpDialogTemplate = FindFormularyTemplate(IDD);
  return m_lpDialogTemplate ? CDialog::DoModal() : -1;
}

void CDlgExchParamSet::ShowRow(int row, bool show) {
  const int mode = show ? SW_SHOW : SW_HIDE;
  GetDlgItem(kFirstCheck + (UINT)row)->ShowWindow(mode);
  for (int which = 0; which < 3; ++which) {
    GetDlgItem(EditId(row, which))->ShowWindow(mode);
    GetDlgItem(LabelId(row, which))->ShowWindow(mode);
  }
}

// The tick box is left out on purpose of the range: it has to stay usable so that the row can be
// ticked again.
void CDlgExchParamSet::EnableRow(int row, bool enable) {
  for (int which = 0; which < 3; ++which) {
    GetDlgItem(EditId(row, which))->EnableWindow(enable);
    GetDlgItem(LabelId(row, which))->EnableWindow(enable);
  }
}

void CDlgExchParamSet::UpdateCount() {
  CString text;
  text.Format("总共要进行%d次计算", m_Optimize.GetCombinationCount());
  SetDlgItemText(kCountLabel, text);
}

BOOL CDlgExchParamSet::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  if (!m_Optimize.IsValid()) {
    for (int row = 0; row < kRows; ++row) ShowRow(row, false);
    SetDlgItemText(kCountLabel, "无参数，无法进行优化设置!");
    return TRUE;
  }
  // Parameters past the fourth get no row but stay in the working copy. Their ticks still count in
  // the number of calculations and go back to the target with the rest.
  const int shown = std::min(m_Optimize.m_nCount, kRows);
  for (int row = 0; row < kRows; ++row) ShowRow(row, row < shown);
  for (int row = 0; row < shown; ++row) {
    const TExchOptimizeItem& item = m_Optimize.m_pItems[row];
    SetDlgItemText(kFirstCheck + (UINT)row, item.m_szName);
    // The three values are taken out before any field is filled. The first SetDlgItemText triggers
    // OnEditChanged, which rereads the whole row and overwrites the item with 0 for fields still
    // empty. Once the third field is set, the item is complete again.
    const double lowest = item.m_dMin, highest = item.m_dMax;
    double step = item.m_dStep;
    // A step of almost nothing is replaced by about a twentieth of the range, as a whole number: 0
    // to 100 gives 5.5, cut to 5. A range below 10 gives 0, which OnAccept refuses if the row is
    // ticked.
    if (std::fabs(step) <= kSmallestStep) step = (double)(int)(std::fabs(highest - lowest) / 20 + 0.5);
    // Each edit's change notice takes its value into the working copy.
    SetDlgItemText(EditId(row, 0), NumberText(lowest));
    SetDlgItemText(EditId(row, 1), NumberText(highest));
    SetDlgItemText(EditId(row, 2), NumberText(step));
    EnableRow(row, m_Optimize.IsSelected(row));
    UpdateCount();
  }
  // Setting a check mark from code sends no BN_CLICKED, so OnRowTicked does not run here.
  for (int row = 0; row < shown; ++row)
    CheckDlgButton(kFirstCheck + (UINT)row, m_Optimize.IsSelected(row) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDlgExchParamSet::OnRowTicked(int row) {
  m_bChanged = TRUE;
  if (!m_Optimize.IsValid() || row >= m_Optimize.m_nCount) return;
  const bool ticked = IsDlgButtonChecked(kFirstCheck + (UINT)row) == BST_CHECKED;
  EnableRow(row, ticked);
  // The record keeps its choices as the characters 'y' and 'n', the same ones that go into the
  // archive.
  m_Optimize.m_pSelected[row] = ticked ? 'y' : 'n';
  UpdateCount();
}

void CDlgExchParamSet::OnEditChanged(UINT id) {
  if (!m_Optimize.IsValid()) return;
  m_bChanged = TRUE;
  // Reverses EditId: 40032 gives 32 / 10 - 1 = row 2. The division drops the field's place, so all
  // three fields of the row are read again.
  const int row = (int)(id - 40000) / 10 - 1;
  if (row >= 0 && row < m_Optimize.m_nCount && row < kRows) {
    CString text;
    TExchOptimizeItem& item = m_Optimize.m_pItems[row];
    GetDlgItemText(EditId(row, 0), text);
    // atof takes half-typed text as far as it is a number and gives 0 for the rest, which will do
    // while the user types. OnAccept does the strict check.
    item.m_dMin = atof(text);
    GetDlgItemText(EditId(row, 1), text);
    item.m_dMax = atof(text);
    GetDlgItemText(EditId(row, 2), text);
    item.m_dStep = atof(text);
  }
  UpdateCount();
}

void CDlgExchParamSet::OnAccept() {
  // A ticked row needs three numbers, its lowest value not above its highest
  // and a step above none: else it would give no calculation, or calculate
  // one value over and over. The row's field is named and opened.
  for (int row = 0; m_Optimize.IsValid() && row < std::min(m_Optimize.m_nCount, kRows); ++row) {
    if (m_Optimize.m_pSelected[row] != 'y') continue;
    double values[3] = {};
    // Holds the first field that is not a number, or -1. The search stops there, so the
    // comparisons below are reached only with all three values read.
    int bad = -1;
    for (int which = 0; which < 3 && bad < 0; ++which)
      if (!ReadNumberField(this, EditId(row, which), &values[which])) bad = which;
    const char* problem = bad >= 0                ? "必须是数字"
                          : values[0] > values[1] ? "的最小值不能大于最大值"
                          : values[2] <= 0        ? "的测试步长必须大于0"
                                                  : nullptr;
    if (!problem) continue;
    CString text;
    text.Format("参数%s%s!", m_Optimize.m_pItems[row].m_szName, problem);
    MessageBox(text, kExchBoxCaption, MB_ICONWARNING);
    // Goes to the field the message is about: the unreadable one, the lowest value if the order is
    // wrong, or else the step.
    GotoDlgCtrl(GetDlgItem(EditId(row, bad >= 0 ? bad : values[0] > values[1] ? 0 : 2)));
    return;
  }
  // Exactly 10000 is still accepted: two ticked rows of 100 values pass, 101 by 100 do not. With
  // nothing ticked the count is 0 and passes too.
  if (m_Optimize.GetCombinationCount() > kExchMostCombinations) {
    CString text;
    text.Format("优化计算次数不能大于%d次!\n请您重新设置!", kExchMostCombinations);
    MessageBox(text, kExchBoxCaption, MB_ICONWARNING);
    return;
  }
  // The only place where the caller's record changes; every refusal above returns before it.
  if (m_pTarget) m_pTarget->Copy(m_Optimize);
  EndDialog(IDOK);
}

BOOL CDlgExchParamSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED && id >= kFirstCheck && id < kFirstCheck + kRows) {
    OnRowTicked((int)(id - kFirstCheck));
    return TRUE;
  }
  if (code == EN_CHANGE && id >= kFirstEdit && id <= kLastEdit) {
    OnEditChanged(id);
    return TRUE;
  }
  if (code == BN_CLICKED && id == kAccept) {
    OnAccept();
    return TRUE;
  }
  // The value is that of IDCANCEL, so Esc arrives here as well and the working copy is dropped.
  if (code == BN_CLICKED && id == kRefuse) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CQelBaseDialog::OnCommand(wParam, lParam);
}
