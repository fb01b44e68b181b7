/*
 * Accepts an amount of money character by character and reports it written out in Chinese capital
 * numerals after each accepted edit. Typed and pasted characters pass the same test,
 * AmountAcceptsChar; only Backspace skips it. Once the control has changed its text,
 * SendCapitalText reads it back, CapitalAmountText builds the wording from groups of four digits,
 * and the result goes to the target window, or to the parent when there is no live target.
 */
#include "client/controls/RMBEdit.h"

#include <cstdlib>

#include "client/controls/CharCodes.h"
#include "client/controls/SchemeLink.h"

namespace {
constexpr int kGroupDigits = 4;
constexpr int kYiSplit = 8;  // the digits below 亿
const char* const kNumerals[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
const char* const kPlaceUnits[] = {"", "", "拾", "佰", "仟"};  // by position from the end of a group

bool AllDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

// One group of up to four digits with its unit; nothing at all when every
// digit is zero.
std::string Group(const std::string& digits, const char* unit) {
  const size_t lastNonZero = digits.find_last_not_of('0');
  if (lastNonZero == std::string::npos) return "";
  std::string text;
  bool lastWasZero = false;
  // A run of zeros gives one 零 and trailing zeros give none: 1005 becomes 壹仟零伍, 1200 becomes 壹仟贰佰.
  for (size_t i = 0; i <= lastNonZero; ++i) {
    const int digit = digits[i] - '0';
    if (digit == 0) {
      if (!lastWasZero) text += kNumerals[0];
      lastWasZero = true;
      continue;
    }
    lastWasZero = false;
    text += kNumerals[digit];
    const size_t position = digits.size() - i;
    if (position < sizeof kPlaceUnits / sizeof kPlaceUnits[0]) text += kPlaceUnits[position];
  }
  return text + unit;
}

std::string IntegerText(const std::string& integer) {
  const int length = int(integer.size());
  int yi = 0, wan = 0, ge = 0;
  if (length <= kYiSplit) {
    const int value = std::atoi(integer.c_str());
    wan = value / 10000;
    ge = value % 10000;
  } else {
    yi = std::atoi(integer.substr(0, size_t(length - kYiSplit)).c_str());
    wan = std::atoi(integer.substr(size_t(length - kYiSplit), kGroupDigits).c_str());
    ge = std::atoi(integer.substr(size_t(length - kGroupDigits)).c_str());
  }
  const std::string lastFour = length >= kGroupDigits ? integer.substr(size_t(length - kGroupDigits)) : integer;
  if (yi != 0) {
    std::string text = Group(std::to_string(yi), "亿");
    // With an empty 万 group the 零 must come from elsewhere. For 100000005 the last four digits
    // 0005 bring their own, giving 壹亿零伍; for 100005000 they start with 5, so the else branch adds
    // it: 壹亿零伍仟.
    if (wan != 0 || ge < 1000) text += Group(integer.substr(size_t(length - kYiSplit), kGroupDigits), "万");
    else text += kNumerals[0];
    return text + Group(lastFour, "");
  }
  // lastFour keeps its leading zeros, so 10005 becomes 壹万零伍; a number without 万 goes through
  // to_string to drop them.
  if (wan != 0) return Group(std::to_string(wan), "万") + Group(lastFour, "");
  if (ge != 0) return Group(std::to_string(ge), "");
  return kNumerals[0];
}
}  // namespace

std::string CapitalAmountText(const std::string& amount) {
  if (amount.empty()) return "";
  const size_t dot = amount.find('.');
  const std::string integer = amount.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : amount.substr(dot + 1);
  if (!AllDigits(integer) || !AllDigits(fraction) || int(integer.size()) > kCapitalMaxIntegerDigits) return "";
  if (fraction == "0" || fraction == "00") fraction.clear();
  std::string text = IntegerText(integer) + "元";
  if (fraction.empty()) return text + "整";
  // The added 0 makes sure that a second digit exists: 5 becomes 50 and reads 伍角, while 05 reads
  // 伍分. Digits beyond the second are not read.
  fraction += '0';
  if (fraction[0] != '0') text += std::string(kNumerals[fraction[0] - '0']) + "角";
  if (fraction[1] != '0') text += std::string(kNumerals[fraction[1] - '0']) + "分";
  return text;
}

bool AmountAcceptsChar(const std::string& text, int selStart, unsigned char ch, int maxIntegerDigits, int maxDecimals) {
  const size_t dot = text.find('.');
  const bool hasDot = dot != std::string::npos;
  if (ch == '.') return !hasDot && selStart > 0;
  if (ch < '0' || ch > '9') return false;
  const int dotPosition = hasDot ? int(dot) : int(text.size());
  if (selStart <= dotPosition) {
    const std::string integer = text.substr(0, size_t(dotPosition));
    // Behind a leading 0 only the point can follow, so 5 typed after 0 is refused.
    if (selStart > 0 && !integer.empty() && integer[0] == '0') return false;
    return int(integer.size()) < maxIntegerDigits;
  }
  return int(text.size()) - dotPosition - 1 < maxDecimals;
}

BEGIN_MESSAGE_MAP(CRMBEdit, CBaseEdit)
ON_WM_CHAR()
ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

void CRMBEdit::SetLimits(int maxIntegerDigits, int maxDecimals) {
  m_maxIntegerDigits = maxIntegerDigits;
  m_maxDecimals = maxDecimals;
}

void CRMBEdit::OnChar(UINT ch, UINT, UINT) {
  int start = 0, end = 0;
  GetSel(start, end);
  if (ch != kBackspace && !AmountAcceptsChar(GetWindowString(m_hWnd), start, static_cast<unsigned char>(ch),
                                             m_maxIntegerDigits, m_maxDecimals))
    return;
  Default();
  SendCapitalText();
}

LRESULT CRMBEdit::OnPaste(WPARAM, LPARAM) {
  const std::string pasted = ClipboardText(m_hWnd);
  std::string text = GetWindowString(m_hWnd);
  int start = 0, end = 0;
  GetSel(start, end);
  // The paste is tried out on a copy, without the selection that it will replace. One character
  // that fails, such as the comma in 1,234, refuses the whole paste before the control is touched.
  text.erase(size_t(start), size_t(end - start));
  for (unsigned char ch : pasted) {
    if (!AmountAcceptsChar(text, start, ch, m_maxIntegerDigits, m_maxDecimals)) return 0;
    text.insert(size_t(start++), 1, char(ch));
  }
  if (pasted.empty()) return 0;
  ReplaceSel(pasted.c_str(), TRUE);
  SendCapitalText();
  return 0;
}

void CRMBEdit::SendCapitalText() {
  const std::string capital = CapitalAmountText(GetWindowString(m_hWnd));
  HWND receiver = m_target && ::IsWindow(m_target->m_hWnd) ? m_target->m_hWnd : ::GetParent(m_hWnd);
  // SendMessage returns only after the receiver is done, which keeps the pointer valid; a receiver
  // that needs the text later must copy it.
  if (receiver) ::SendMessage(receiver, kMsgCapitalAmount, reinterpret_cast<WPARAM>(capital.c_str()), 0);
}
