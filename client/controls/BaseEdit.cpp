/*
 * Tests input to an edit before the Windows control takes it. A typed character goes from OnChar
 * through FilterChar to the virtual AcceptsChar, and Default passes it on when accepted. A paste
 * is tried character by character against a copy of the text through the same AcceptsChar, so an
 * override governs both ways. The rules in m_rules count bytes, and the skinned frame beneath
 * follows the colour scheme group.
 */
#include "client/controls/BaseEdit.h"

#include "client/controls/CharCodes.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr WPARAM kKeyV = 0x56;
constexpr unsigned char kFirstLeadByte = 0x81;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool DecimalAccepts(const FilterRules& rules, const std::string& text, int s, int e, unsigned char ch) {
  const size_t dot = text.find('.');
  const bool hasDot = dot != std::string::npos;
  // Without a dot the whole text counts as the integer part, so every caret position falls in the
  // integer branch below.
  const int dotPos = hasDot ? int(dot) : int(text.size());
  const std::string integerPart = text.substr(0, size_t(dotPos));
  const int decimals = hasDot ? int(text.size() - dot - 1) : 0;
  // What stands right of the caret becomes the decimals. With two allowed, a dot in 1234 is taken
  // after the 2 (12.34) but refused after the 1, which would leave three.
  if (ch == '.') return !hasDot && s > 0 && int(text.size()) - s <= rules.secondLength;
  if (ch == '-') return !hasDot && s == 0;
  if (!IsDigit(ch)) return false;
  if (s <= dotPos) {
    // Nothing may follow a leading zero in the integer part, so 0 cannot grow into 05; a digit
    // typed in front of the zero passes this test.
    if (s > 0 && !integerPart.empty() && integerPart[0] == '0') return false;
    if (int(integerPart.size()) >= rules.firstLength && s == e) return false;
    return true;
  }
  return decimals < rules.secondLength;
}
}  // namespace

BEGIN_MESSAGE_MAP(CBaseEdit, CEdit)
ON_MESSAGE(kMsgColorSchemeChanged, OnColorSchemeChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CBaseEdit::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  // The window handle is already set when MFC calls this, so the frame and group can use it.
  Attach(m_hWnd);
}

void CBaseEdit::Attach(HWND hwnd) {
  CCustomBorder::Attach(hwnd);
  JoinGroup(kGroupColorScheme, hwnd);
  LoadColors();
}

void CBaseEdit::LoadColors() { LoadEditBorderColors(*this); }

LRESULT CBaseEdit::OnColorSchemeChanged(WPARAM, LPARAM) {
  LoadColors();
  return 1;
}

void CBaseEdit::OnDestroy() {
  CEdit::OnDestroy();
  // The handle stays valid through WM_DESTROY, so the group can still be left after the base call.
  LeaveGroup(kGroupColorScheme, m_hWnd);
}

bool FilterAcceptsChar(const FilterRules& rules, const std::string& text, int selStart, int selEnd, unsigned char ch) {
  bool accepted = false;
  switch (rules.mode) {
    case FilterRules::kDigits:
      accepted = IsDigit(ch);
      break;
    case FilterRules::kInteger:
      if (!IsDigit(ch) || (selStart > 0 && !text.empty() && text[0] == '0')) accepted = false;
      else accepted = int(text.size()) < rules.firstLength || selStart != selEnd;
      break;
    case FilterRules::kDecimal:
      accepted = DecimalAccepts(rules, text, selStart, selEnd, ch);
      break;
    case FilterRules::kAnyText:
      accepted = true;
      break;
    case FilterRules::kDigitsAndLetters:
      accepted = IsDigit(ch) || IsLetter(ch);
      break;
    default:
      accepted = false;
      break;
  }
  if (!accepted) return false;
  // At the full length a character is still taken when it replaces a selection, as the text does
  // not grow.
  return rules.maxTotalLength == FilterRules::kNoLimit || int(text.size()) < rules.maxTotalLength || selStart != selEnd;
}

BEGIN_MESSAGE_MAP(CFilterEdit, CBaseEdit)
ON_WM_CHAR()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

void CFilterEdit::SetDecimalMode(int integerDigits, int decimals, int noRightClick) {
  m_rules.mode = FilterRules::kDecimal;
  m_rules.firstLength = integerDigits;
  m_rules.secondLength = decimals;
  m_noRightClick = noRightClick;
}

void CFilterEdit::SetModeAndLength(int mode, int maxTotalLength) {
  m_rules.mode = mode;
  m_rules.maxTotalLength = maxTotalLength;
}

BOOL CFilterEdit::PreTranslateMessage(MSG* msg) {
  // TRUE swallows the message before it is dispatched to the control.
  if (msg->message == WM_RBUTTONDOWN && m_noRightClick) return TRUE;
  if (msg->wParam == kKeyV && ::GetKeyState(VK_CONTROL) < 0) return TRUE;
  return CBaseEdit::PreTranslateMessage(msg);
}

bool CFilterEdit::AcceptsChar(const std::string& text, int selStart, int selEnd, unsigned char ch) const {
  return FilterAcceptsChar(m_rules, text, selStart, selEnd, ch);
}

bool CFilterEdit::AcceptsPaste(const std::string& pasted) const {
  std::string text = CurrentText();
  int start = 0, end = 0;
  const_cast<CFilterEdit*>(this)->GetSel(start, end);
  if (start > end) std::swap(start, end);
  for (unsigned char ch : pasted) {
    if (!AcceptsChar(text, start, end, ch)) return false;
    // The first character replaces the selection and later ones are inserted behind it. In integer
    // mode with a maximum of 4, pasting 345 after 12 passes 123 and 1234, then fails on the 5, so
    // nothing is pasted.
    text.replace(size_t(start), size_t(end - start), 1, char(ch));
    end = ++start;
  }
  return true;
}

std::string CFilterEdit::CurrentText() const {
  CString text;
  GetWindowText(text);
  return std::string(text.GetString(), size_t(text.GetLength()));
}

void CFilterEdit::FilterChar(UINT ch, UINT, UINT) {
  if (ch == kBackspace) {
    m_dropTrailByte = false;
    Default();
    return;
  }
  // In the digits and letters mode, the bytes 0xB0 0x41 lose both halves: the first is refused and
  // sets the flag, and the second, which alone would pass as an A, is dropped here untested.
  if (m_dropTrailByte) {
    m_dropTrailByte = false;
    return;
  }
  int start = 0, end = 0;
  GetSel(start, end);
  if (AcceptsChar(CurrentText(), start, end, static_cast<unsigned char>(ch))) {
    Default();
    return;
  }
  if ((ch & 0xFF) >= kFirstLeadByte) m_dropTrailByte = true;
}

void CFilterEdit::OnChar(UINT ch, UINT repeat, UINT flags) { FilterChar(ch, repeat, flags); }

LRESULT CFilterEdit::OnPaste(WPARAM, LPARAM) {
  const std::string pasted = ClipboardText(m_hWnd);
  // Default is not called, so the control does not paste by itself. An empty clipboard text leaves
  // the selection untouched.
  if (!pasted.empty() && AcceptsPaste(pasted)) ReplaceSel(pasted.c_str(), TRUE);
  return 0;
}

// MFC does not pass a reflected EN_CHANGE on to the parent's own handler, so the parent learns of
// the change from this posted WM_CUT.
void CFilterEdit::OnChange() { ::PostMessage(::GetParent(m_hWnd), WM_CUT, 0, 0); }

BEGIN_MESSAGE_MAP(CMyFilterEdit, CFilterEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

bool CMyFilterEdit::AcceptsChar(const std::string& text, int selStart, int selEnd, unsigned char ch) const {
  return m_refused.count(ch) == 0 && CFilterEdit::AcceptsChar(text, selStart, selEnd, ch);
}

void CMyFilterEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  // The refused set is tested first, so it can also block the control codes below, which otherwise
  // skip the filter that would refuse them in a digits mode.
  if (m_refused.count(static_cast<unsigned char>(ch))) return;
  if (ch == kCtrlC || ch == kCtrlV || ch == kCtrlX) {
    Default();
    return;
  }
  FilterChar(ch, repeat, flags);
}
