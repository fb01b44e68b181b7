/*
 * Lets the user edit the parameters of the Gann square and the Gann hexagon in two dialogs.
 * EditGannParams picks the dialog by kind and gives it the caller's record; the dialog fills its
 * controls from a copy and writes back only when OK finds the price and step valid. Both dialogs
 * share the same parsing, number formatting and step list helpers. InstallGannParamDialogs hands
 * EditGannParams to the tools as their parameter editor.
 */
#include "quotation/settings/GannParamDialogs.h"

#include <afxcmn.h>
#include <stdio.h>
#include <stdlib.h>

#include <cmath>

#include "quotation/chart/ChartView.h"
#include "quotation/tools/DateDialogs.h"

using namespace gannparams;

// ShowStep compares these as text with what NumberText gives, so a new entry must have the same
// form: at most three decimals and no trailing zeros.
const char* const gannparams::StepTexts[7] = {"0.001", "0.01", "0.1", "1", "10", "100", "1000"};

namespace {

// The row number stands for the size: row r is size 7 + 2 * r, so row 9 is 25. The order and the
// count of ten are relied on when the dialog fills the list and reads it back.
const char* const GridTexts[] = {"7 *", "9", "11", "13", "15", "17", "19", "21", "23", "25 *"};
const char* const Algorithms[] = {"阻力位", "支撑位"};
const char* const Arrangements[] = {"逆时针排列 *", "普通排列"};

// The whole text must be one finite number with only spaces around it: " 12.5 " gives 12.5, while
// "12a", a blank text and "inf" fail. The value is left untouched on failure.
bool ParseNumber(const char* text, double& value) {
  if (!text) return false;
  while (*text == ' ') ++text;
  if (!*text) return false;
  char* end = nullptr;
  const double parsed = strtod(text, &end);
  while (end && *end == ' ') ++end;
  if (!end || *end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

CString NumberText(double value) {
  // the shortest text of at most three decimals: 12.5, 0.1, 100
  CString text;
  text.Format("%.3f", value);
  // 12.5 goes from "12.500" to "12.5" and stops at the 5; 100 goes from "100.000" to "100." and
  // then loses the point, which ends the loop before the zeros of 100.
  while (text.Find('.') >= 0 && (text.Right(1) == "0" || text.Right(1) == ".")) {
    const bool point = text.Right(1) == ".";
    text = text.Left(text.GetLength() - 1);
    if (point) break;
  }
  return text;
}

void FillList(CWnd* dialog, int id, const char* const* texts, int count) {
  for (int i = 0; i < count; ++i) dialog->SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
}

void Select(CWnd* dialog, int id, int index) { dialog->SendDlgItemMessage(id, CB_SETCURSEL, index, 0); }
int Selected(CWnd* dialog, int id) { return static_cast<int>(dialog->SendDlgItemMessage(id, CB_GETCURSEL, 0, 0)); }

// The step list: the listed steps, the value's selected; a value that is
// not listed is added to them.
void ShowStep(CWnd* dialog, int id, double step) {
  // Compared as text and not as doubles, so a stored 0.1 finds its entry despite its inexact
  // binary value.
  FillList(dialog, id, StepTexts, 7);
  const CString text = NumberText(step);
  for (int i = 0; i < 7; ++i)
    if (text == StepTexts[i]) {
      Select(dialog, id, i);
      return;
    }
  // A step that is not positive selects nothing; StepText is then empty and OK is refused until a
  // step is chosen.
  if (step <= 0) return;
  const int at =
      static_cast<int>(dialog->SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())));
  // Selects the place the list reports, since a sorted list may not add at the end.
  Select(dialog, id, at);
}

// The text of the step selected; empty without a selection.
CString StepText(CWnd* dialog, int id) {
  const int at = Selected(dialog, id);
  if (at < 0) return CString();
  const int length = static_cast<int>(dialog->SendDlgItemMessage(id, CB_GETLBTEXTLEN, at, 0));
  if (length <= 0) return CString();
  CString text;
  // The extra character is for the terminating null that the list box writes.
  dialog->SendDlgItemMessage(id, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text.GetBuffer(length + 1)));
  text.ReleaseBuffer();
  return text;
}

// The start price and step typed in, each checked; a bad one is named.
bool ReadPriceAndStep(CWnd* dialog, int priceEdit, int stepList, double& price, double& step) {
  CString text;
  dialog->GetDlgItemText(priceEdit, text);
  if (!ParsePrice(text, price)) {
    dialog->MessageBox("起始价格必须是不小于0的数字！", "提示", MB_ICONEXCLAMATION);
    if (CWnd* edit = dialog->GetDlgItem(priceEdit)) edit->SetFocus();
    return false;
  }
  if (!ParseStep(StepText(dialog, stepList), step)) {
    dialog->MessageBox("变换系数必须是大于0的数字！", "提示", MB_ICONEXCLAMATION);
    if (CWnd* list = dialog->GetDlgItem(stepList)) list->SetFocus();
    return false;
  }
  return true;
}

}  // namespace

bool gannparams::ParsePrice(const char* text, double& price) {
  double value = 0;
  // Zero is a valid start price, while ParseStep below refuses a zero step. Neither changes its
  // output on failure.
  if (!ParseNumber(text, value) || value < 0) return false;
  price = value;
  return true;
}

bool gannparams::ParseStep(const char* text, double& step) {
  double value = 0;
  if (!ParseNumber(text, value) || value <= 0) return false;
  step = value;
  return true;
}

// ---- the square

CGannSquareParamDlg::CGannSquareParamDlg(CWnd* parent, GannSquareParams* params)
    : CQelBaseDialog(SquareTemplate, parent), m_pParams(params) {}

BOOL CGannSquareParamDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  const GannSquareParams shown = m_pParams ? *m_pParams : GannSquareParams{};
  SetDlgItemText(SquarePriceEdit, NumberText(shown.startPrice));
  ShowStep(this, SquareStepList, shown.step);
  FillList(this, GridList, GridTexts, 10);
  // the lists' places: 7 is the first size, each next one two more
  const int grid = gann::IsGridSize(shown.gridSize) ? shown.gridSize : 9;
  Select(this, GridList, (grid - gann::MinGrid) / 2);
  FillList(this, AlgorithmList, Algorithms, 2);
  Select(this, AlgorithmList, shown.algorithm == 1 ? 1 : 0);
  FillList(this, ArrangementList, Arrangements, 2);
  Select(this, ArrangementList, shown.arrangement == 1 ? 1 : 0);
  CheckDlgButton(NumbersCheck, shown.showNumbers ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// The record is written only after both numbers pass, so a refusal or a cancel leaves it whole.
void CGannSquareParamDlg::OnOK() {
  double price = 0, step = 0;
  if (!ReadPriceAndStep(this, SquarePriceEdit, SquareStepList, price, step)) return;
  if (m_pParams) {
    const int grid = Selected(this, GridList);
    m_pParams->startPrice = price;
    m_pParams->step = step;
    // Row 3 gives 7 + 2 * 3 = 13. Without a selection the row is -1 and the old size stays,
    // whereas the two lists below then give 0.
    if (grid >= 0 && grid < 10) m_pParams->gridSize = gann::MinGrid + 2 * grid;
    m_pParams->algorithm = Selected(this, AlgorithmList) == 1 ? 1 : 0;
    m_pParams->arrangement = Selected(this, ArrangementList) == 1 ? 1 : 0;
    m_pParams->showNumbers = IsDlgButtonChecked(NumbersCheck) == BST_CHECKED ? 1 : 0;
  }
  CQelBaseDialog::OnOK();
}

// ---- the hexagon

CGannHexagonParamDlg::CGannHexagonParamDlg(CWnd* parent, GannHexagonParams* params)
    : CQelBaseDialog(HexagonTemplate, parent), m_pParams(params) {}

BOOL CGannHexagonParamDlg::OnInitDialog() {
  CQelBaseDialog::OnInitDialog();
  const GannHexagonParams shown = m_pParams ? *m_pParams : GannHexagonParams{};
  CDlgSelDatetime::SetPickerDate(GetDlgItem(DatePicker), shown.startDate);
  SetDlgItemText(HexagonPriceEdit, NumberText(shown.startPrice));
  ShowStep(this, HexagonStepList, shown.step);
  return TRUE;
}

void CGannHexagonParamDlg::OnOK() {
  double price = 0, step = 0;
  if (!ReadPriceAndStep(this, HexagonPriceEdit, HexagonStepList, price, step)) return;
  if (m_pParams) {
    m_pParams->startPrice = price;
    m_pParams->step = step;
    // A date of 0 from the picker keeps the start date the record already has.
    if (const int32_t date = CDlgSelDatetime::PickerDate(GetDlgItem(DatePicker))) m_pParams->startDate = date;
  }
  CQelBaseDialog::OnOK();
}

// ---- installing

int EditGannParams(CWnd* parent, int kind, void* record) {
  if (!record) return 0;
  if (kind == gann::SquareKind) {
    CGannSquareParamDlg dialog(parent, static_cast<GannSquareParams*>(record));
    return dialog.DoModal() == IDOK ? 1 : 0;
  }
  if (kind == gann::HexagonKind) {
    CGannHexagonParamDlg dialog(parent, static_cast<GannHexagonParams*>(record));
    return dialog.DoModal() == IDOK ? 1 : 0;
  }
  return 0;
}

void InstallGannParamDialogs() { SetToolParamsEditor(EditGannParams); }
