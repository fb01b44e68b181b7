/*
 * Keeps a number field within a number form and a range while the user types, deletes or pastes. A
 * keystroke is refused, carried out here by rewriting the text, or passed on to the edit control.
 * Accepted user edits post WM_CUT with wParam 1 to the parent, while the control's own change
 * notification posts it with 0. The format setters must run before a value is set, because
 * FormatValue reads the form they store.
 */
#include "client/controls/PriceEdit.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "client/controls/CharCodes.h"
#include "client/controls/LimitInputEdit.h"
#include "client/controls/SchemeLink.h"

#include <commctrl.h>

namespace {
constexpr double kTinyStep = 1e-10;

bool IsPriceDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a text that is a plain number and nothing else (blanks
// around it allowed); false for "1,234.50", "12abc", "" and the like.
bool ParsePlainNumber(const std::string& text, double& value) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(" \t\r\n");
  const std::string number = text.substr(first, last - first + 1);
  for (char c : number)
    if (!IsPriceDigit(c) && c != '.' && c != '-' && c != '+') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(number.c_str(), &end);
  // strtod must consume the whole text, so 1-2 or 1.2.3 fails; the character test above has
  // already shut out exponents, hex and inf.
  return errno == 0 && end == number.c_str() + number.size() && std::isfinite(value);
}
}  // namespace

double PatternBound(double value, char fill) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  // The first character stays as it is: 123.45 prints as 123.450000 and becomes 100.000000 with
  // '0' or 199.999999 with '9'.
  for (char* p = text + 1; *p; ++p)
    if (*p != '.') *p = fill;
  return std::atof(text);
}

bool CNumCommn::InRange(double value) const {
  switch (m_rangeKind) {
    case kRangeLowerOnly:
      return value >= m_lower;
    case kRangeUpperOnly:
      return value <= m_upper;
    case kRangeBoth:
      return value >= m_lower && value <= m_upper;
    default:
      return true;
  }
}

bool CNumCommn::CheckFormat(const std::string& text) const {
  // 007 is refused, while 0 and 0.5 pass.
  if (text.size() > 1 && text[0] == '0' && text[1] != '.') return false;
  if (m_integer) return true;
  const size_t dot = text.find('.');
  const size_t decimals = dot == std::string::npos ? 0 : text.size() - dot - 1;
  return decimals <= size_t(m_decimals);
}

bool CNumCommn::IsAcceptableText(const std::string& text) const {
  return InRange(std::atof(text.c_str())) && CheckFormat(text);
}

bool CNumCommn::IsAcceptableChar(char c) const {
  if (IsPriceDigit(c)) return true;
  if (c == '.') return m_integer == 0;
  if (c == '-') return !((m_rangeKind == kRangeLowerOnly || m_rangeKind == kRangeBoth) && m_lower >= 0);
  return false;
}

std::string CNumCommn::FormatValue(double value) const {
  char text[64];
  if (m_integer == 1) std::snprintf(text, sizeof text, "%d", int(value));
  else std::snprintf(text, sizeof text, "%.*f", int(m_decimals), value);
  return text;
}

BEGIN_MESSAGE_MAP(CPriceEdit, CBaseEdit)
ON_WM_CHAR()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_LBUTTONUP()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_WM_TIMER()
END_MESSAGE_MAP()

void CPriceEdit::SetIntegerFormat(int rangeKind, double step, double lower, double upper) {
  m_integer = 1;
  m_step = step;
  // Only the two format setters widen the bounds, so SetPatternRange must be called before them;
  // SetRange stores its bounds as given.
  if (m_patternRange) {
    lower = PatternBound(lower, '0');
    upper = PatternBound(upper, '9');
  }
  m_rangeKind = rangeKind;
  m_lower = lower;
  m_upper = upper;
}

void CPriceEdit::SetDecimalFormat(int rangeKind, short decimals, double step, double lower, double upper) {
  m_integer = 0;
  if (m_patternRange) {
    lower = PatternBound(lower, '0');
    upper = PatternBound(upper, '9');
  }
  m_lower = lower;
  m_upper = upper;
  m_rangeKind = rangeKind;
  m_decimals = decimals;
  // A step of practically zero means one unit of the last decimal: with 2 decimals it becomes
  // 0.01.
  m_step = std::fabs(step) < kTinyStep ? std::pow(10.0, -decimals) : step;
}

void CPriceEdit::SetValue(double value) { SetWindowText(FormatValue(value).c_str()); }

void CPriceEdit::SelectTail() {
  const int length = GetWindowTextLength();
  if (m_tailLength > 0) {
    // With a tail of 3, 12.345 has 345 selected; a text shorter than the tail is selected whole.
    SendMessage(EM_SETSEL, WPARAM(std::max(0, length - m_tailLength)), length);
    SendMessage(EM_SCROLLCARET, 0, 0);
  } else {
    SetFocus();
    SendMessage(EM_SETSEL, 0, -1);
  }
}

std::string CPriceEdit::RuleText() const {
  const std::vector<std::string>& tips = LimitTipTexts();
  std::string text = tips[kTipAllowed] + (m_integer ? tips[kTipInteger] : tips[kTipDecimal]);
  if (m_rangeKind == kRangeBoth || m_rangeKind == kRangeLowerOnly) text += "\n≥ " + FormatValue(m_lower);
  if (m_rangeKind == kRangeBoth || m_rangeKind == kRangeUpperOnly) text += "\n≤ " + FormatValue(m_upper);
  return text;
}

void CPriceEdit::SetTextAndCaret(const std::string& text, int caret) {
  SetWindowText(text.c_str());
  SetSel(caret, caret);
}

int CPriceEdit::HandleBackspace() {
  const std::string text = GetWindowString(m_hWnd);
  // While the value is outside the range the control deletes normally, so that the user can
  // correct it.
  if (!m_zeroOnBackspace || !InRange(std::atof(text.c_str()))) return 1;
  int s = 0, e = 0;
  GetSel(s, e);
  std::string zeroed = text;
  int caret = s;
  if (s < e) {
    for (int i = s; i < e && i < int(zeroed.size()); ++i)
      if (zeroed[size_t(i)] != '.') zeroed[size_t(i)] = '0';
  } else if (s > 0) {
    int at = s - 1;
    // Backspace steps over the point: in 12.50 with the caret at 3 it zeroes the 2, giving 10.50
    // with the caret at 1.
    if (zeroed[size_t(at)] == '.' && at > 0) --at;
    zeroed[size_t(at)] = '0';
    caret = at;
  } else {
    return -1;
  }
  if (!InRange(std::atof(zeroed.c_str()))) return -1;
  SetTextAndCaret(zeroed, caret);
  return 0;
}

int CPriceEdit::HandleCharacter(char c) {
  if (!IsAcceptableChar(c)) return -1;
  const std::string text = GetWindowString(m_hWnd);
  int s = 0, e = 0;
  GetSel(s, e);
  if (c == '.') return s != 0 && text.find('.') == std::string::npos ? 1 : -1;
  if (c == '-') return s == 0 && text.find('-') == std::string::npos ? 1 : -1;
  const std::string candidate = text.substr(0, size_t(s)) + c + text.substr(size_t(e));
  if (IsAcceptableText(candidate)) return 1;
  // When inserting fails, the digit at the caret is overwritten instead. With 2 decimals, 7 typed
  // at position 3 of 12.50 would make 12.750, so the text becomes 12.70 and the caret moves to 4.
  // A caret just before the point overwrites the digit after it.
  if (s < int(text.size())) {
    int at = s;
    if (!m_integer && text[size_t(at)] == '.') ++at;
    if (at < int(text.size())) {
      std::string overwritten = text;
      overwritten[size_t(at)] = c;
      if (InRange(std::atof(overwritten.c_str()))) {
        SetTextAndCaret(overwritten, at + 1);
        return 0;
      }
    }
  }
  // Typing towards the range stays possible while the value is outside it.
  if (InRange(std::atof(text.c_str()))) return -1;
  // With a lower bound of 100 an empty field counts as 0, so 1 and then 10 get through on the way
  // to 100.
  return CheckFormat(candidate) ? 1 : -1;
}

void CPriceEdit::OnChar(UINT ch, UINT, UINT) {
  int result = -1;
  if (ch == kBackspace) result = HandleBackspace();
  else if (m_integer == 0 || m_integer == 1) result = HandleCharacter(char(ch));
  if (result == 1) Default();
  if (result >= 0) ::PostMessage(::GetParent(m_hWnd), WM_CUT, 1, 0);
}

LRESULT CPriceEdit::OnPaste(WPARAM, LPARAM) {
  const std::string pasted = ClipboardText(m_hWnd);
  // An order field takes only a plain number inside its range; anything
  // else leaves the field as it was and tells the rule.
  double value = 0;
  if (!ParsePlainNumber(pasted, value) || !InRange(value)) {
    ShowWarningBalloon(m_hWnd, LimitTipTexts()[kTipInvalidCaption], RuleText());
    KillTimer(kBalloonTimer);
    SetTimer(kBalloonTimer, kBalloonMilliseconds);
    return 0;
  }
  // A paste replaces the whole text, not just the selection, and takes the field's own form: with
  // 2 decimals 1.5 becomes 1.50.
  SetWindowText(FormatValue(value).c_str());
  ::PostMessage(::GetParent(m_hWnd), WM_CUT, 1, 0);
  return 0;
}

void CPriceEdit::OnTimer(UINT_PTR id) {
  if (id == kBalloonTimer) {
    KillTimer(kBalloonTimer);
    SendMessage(EM_HIDEBALLOONTIP, 0, 0);
    return;
  }
  Default();
}

void CPriceEdit::OnLButtonUp(UINT, CPoint) {
  // The control finishes its own click handling before the tail is selected. Later clicks place
  // the caret freely until the focus is lost.
  Default();
  if (!m_clickedSinceFocus) {
    SelectTail();
    m_clickedSinceFocus = 1;
  }
}

void CPriceEdit::OnKillFocus(CWnd*) {
  Default();
  m_clickedSinceFocus = 0;
}

void CPriceEdit::OnChange() { ::PostMessage(::GetParent(m_hWnd), WM_CUT, 0, 0); }
