// The numeric edits and their spin button.
#include "formulary/analysis/NumEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formulary/analysis/NumSpinEdit.h"
#include "formulary/engine/FormulaMaps.h"

// Restricts typing in edit controls to numbers and lets an up-down control step the number shown.
// The window text is the only store of the value: GetValue parses it anew and SetValue formats
// into it. Typed characters are filtered before the control gets them, and the range edit
// overrides the range and digit checks, so the base class clamps without knowing the bounds. A
// click on the spin reaches it as a reflected notification and goes through the edit's GetValue
// and SetValue.
bool ReadNumberField(const CWnd* dialog, UINT id, double* value) {
  if (!dialog) return false;
  CString text;
  dialog->GetDlgItemText(id, text);
  text.Trim();
  if (text.IsEmpty()) return false;
  char* end = nullptr;
  const double read = strtod(text, &end);
  // strtod stops at the first character it cannot use, so "12x" leaves end on the x and is
  // refused.
  if (!end || *end || !std::isfinite(read)) return false;
  *value = read;
  return true;
}

IMPLEMENT_DYNAMIC(CQelNumEdit, CEdit)
IMPLEMENT_DYNAMIC(CQelNumRangeEdit, CQelNumEdit)
IMPLEMENT_DYNAMIC(CQelSpin, CSpinButtonCtrl)

namespace {

bool IsDigit(UINT character) { return character >= '0' && character <= '9'; }

// The spin's own position is kept away from its ends, so that it never
// stops stepping.
constexpr int kSpinCentre = 500;
constexpr int kSpinSpan = 1000;

}  // namespace

// ---- the numeric edit

bool CQelNumEdit::IsNumberText(const CString& text) {
  if (text.IsEmpty()) return true;
  const char first = text[0];
  if (!IsDigit((unsigned char)first) && first != '+' && first != '-' && first != '.') return false;
  int points = first == '.' ? 1 : 0;
  for (int at = 1; at < text.GetLength(); ++at) {
    if (text[at] == '+' || text[at] == '-') return false;
    if (text[at] == '.' && ++points > 1) return false;
  }
  return true;
}

// The format is built at run time: 3 decimals give "%0.3f". For them 0.00005 is added first, so
// the tie 1.0625 comes out as 1.063.
CString CQelNumEdit::ValueText(double value, int decimals) {
  CString format;
  format.Format("%%0.%df", decimals);
  CString text;
  // Half a unit of the first decimal not shown rounds the last shown one.
  text.Format(format, value + 0.5 / std::pow(10.0, decimals + 1));
  return FormatTrimZeros(text);
}

CString CQelNumEdit::Text() const {
  CString text;
  GetWindowText(text);
  return text;
}

CString CQelNumEdit::TextWithTyped(UINT character) const {
  int start = 0, end = 0;
  GetSel(start, end);
  CString text = Text();
  if (start > end) std::swap(start, end);
  // The limits keep 0 <= start <= end <= length, so Left and Mid cut at valid places.
  start = std::max(0, std::min(start, text.GetLength()));
  end = std::max(start, std::min(end, text.GetLength()));
  return text.Left(start) + CString((char)character) + text.Mid(end);
}

double CQelNumEdit::GetValue() {
  const double number = atof(Text());
  // CheckRange is virtual: the base answers 0 and the number passes as it is, while a range edit
  // returns its bound. The text stays as typed.
  switch (CheckRange(number)) {
    case -1:
      return GetMin();
    case 1:
      return GetMax();
    default:
      return number;
  }
}

void CQelNumEdit::SetValue(double value) { SetWindowText(ValueText(value, m_nDecimals)); }

int CQelNumEdit::CheckRange(double) { return 0; }

BOOL CQelNumEdit::CanInsertDigit(UINT) {
  int start = 0, end = 0;
  GetSel(start, end);
  if (start > end) std::swap(start, end);
  const CString text = Text();
  // A digit before the sign: only when the sign itself is replaced.
  if (!text.IsEmpty() && (text[0] == '-' || text[0] == '+') && start == 0 && end == 0) return FALSE;
  const int point = text.Find('.');
  if (point >= 0 && start > point) {
    // Decimals after typing are those present, less the selected ones, plus the new digit. With
    // "1.234" and the caret at the end that is 5 - 1 - 1 - 0 + 1 = 4, over a limit of 3.
    const int decimals = text.GetLength() - point - 1 - (end - start) + 1;
    if (decimals > m_nDecimals) return FALSE;
  }
  return TRUE;
}

void CQelNumEdit::OnCharFilter(UINT character, UINT, UINT) {
  if (!IsDigit(character) && character != VK_BACK && character != '+' && character != '-' && character != '.') return;
  if (IsDigit(character) && !CanInsertDigit(character)) return;
  const CString before = Text();
  int start = 0, end = 0;
  GetSel(start, end);
  // Default hands the current message to the control, so text and selection must be saved before
  // it. A misplaced sign or second point shows only in the resulting text, and the saved state is
  // then put back.
  Default();
  if (!IsNumberText(Text())) {
    SetWindowText(before);
    SetSel(start, end);
  }
}

void CQelNumEdit::OnKillFocus() {
  Default();
  const CString text = Text();
  // A range edit's text outside its range is set again, so that the owner
  // reads the held value once more.
  if (atof(text) != GetValue()) SetWindowText(text);
}

LRESULT CQelNumEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      OnCharFilter((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus();
      return 0;
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

BOOL CQelNumEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
    if (auto* owner = dynamic_cast<CQelNumSpinEdit*>(GetParent())) owner->OnEditUpdate(0, 0);
    return FALSE;  // the parent's own handlers still see the change
  }
  return CEdit::OnChildNotify(message, wParam, lParam, result);
}

// ---- the range edit

void CQelNumRangeEdit::SetValue(double value) {
  // Wrapping jumps to the opposite bound and drops the excess: in 0 to 100, 103 becomes 0 and not
  // 3.
  if (value > m_dMax) value = m_bWrap ? m_dMin : m_dMax;
  else if (value < m_dMin) value = m_bWrap ? m_dMax : m_dMin;
  CQelNumEdit::SetValue(value);
}

int CQelNumRangeEdit::CheckRange(double value) {
  if (value < m_dMin) return -1;
  if (value > m_dMax) return 1;
  return 0;
}

BOOL CQelNumRangeEdit::CanInsertDigit(UINT character) {
  if (!CQelNumEdit::CanInsertDigit(character)) return FALSE;
  // The check uses the text as typing would leave it. In 0 to 100 without wrap, a 0 typed after
  // "50" gives 500: the edit is set to 100 and the digit refused.
  const double number = atof(TextWithTyped(character));
  if (CheckRange(number) == 0) return TRUE;
  ::MessageBeep(MB_ICONQUESTION);
  SetValue(number);
  return FALSE;
}

// ---- the spin button

void CQelSpin::StepBuddy(int steps) {
  // FromHandlePermanent returns no temporary wrapper, so the cast sees the buddy's real class.
  CWnd* buddy = CWnd::FromHandlePermanent((HWND)SendMessage(UDM_GETBUDDY));
  auto* edit = dynamic_cast<CQelNumEdit*>(buddy);
  if (!edit) return;
  const double value = edit->GetValue();
  const double delta = steps * m_dStep;
  if (value == -delta) edit->SetValue(0.0);
  else edit->SetValue(value + delta);
}

BOOL CQelSpin::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS) {
    auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
    // With a delta of 1, a position of 1 or less, or of 999 or more, goes back to 500.
    if (change->iPos <= change->iDelta || change->iPos >= kSpinSpan - change->iDelta) change->iPos = kSpinCentre;
    StepBuddy(change->iDelta);
    // Zero lets the control go on with its own position change.
    if (result) *result = 0;
    return TRUE;
  }
  return CSpinButtonCtrl::OnChildNotify(message, wParam, lParam, result);
}
