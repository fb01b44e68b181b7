/*
 * Checks the text of an edit against a set of rule bits and tells the user when it fails. Losing
 * the focus leads through ShowRuleTip to IsLimitTextValid; a failure posts a message whose handler
 * shows the rule text and selects the content. Refused copy, paste and menu requests go straight
 * to Tell, which picks a message box or a balloon. The edits share one balloon handle and one
 * message-box flag. The mode setters only change m_rules and do not check the present text again.
 */
#include "client/controls/LimitInputEdit.h"

#include <cstdio>

#include "client/controls/CharCodes.h"
#include "client/controls/SchemeLink.h"
#include "client/foundation/RegisteredMsgs.h"
#include "platform/winstr.h"

#include <commctrl.h>

namespace {
constexpr UINT kGbkCodePage = 936;

// The one balloon of the process and whether a message box of these edits
// is open; both are only touched from window messages of the UI thread.
HWND g_balloonWindow = nullptr;
bool g_messageBoxOpen = false;

bool IsLimitDigit(char c) { return c >= '0' && c <= '9'; }

// The caller has ruled out empty text. A sign mode other than the two tested here passes at once.
// An integer may start with zero only if it is zero: "0" and "+0" pass, "07" and "+07" fail. A
// sign alone fails.
bool SignTestPasses(const LimitRules& rules, const std::string& text, bool integer) {
  const char c = text[0];
  const size_t n = text.size();
  const bool zeroAfterSign = integer && n > 2 && text[1] == '0';
  if (rules.signMode != kSignAny && rules.signMode != kSignPositive) return true;
  if (IsLimitDigit(c)) return !(integer && c == '0' && n >= 2);
  if (rules.signMode == kSignPositive) return c == '+' && n != 1 && !zeroAfterSign;
  return (c == '+' || c == '-') && n != 1 && !zeroAfterSign;
}

// Drops one leading sign, then measures both sides of the point. With maxLength 3 and maxDecimals
// 2, "-123.45" leaves m = 6 and d = 3, so 3 integer digits and 6 - 3 - 1 = 2 decimals pass.
bool DecimalDigitsPass(const LimitRules& rules, const std::string& text) {
  if (text.empty()) return false;
  std::string rest = text;
  if (!IsLimitDigit(rest[0])) rest.erase(0, 1);
  if (rest.empty()) return false;
  const int m = int(rest.size());
  const size_t dot = rest.find('.');
  if (dot == std::string::npos) return m <= rules.maxLength;
  const int d = int(dot);
  // A digit is needed on both sides of the point: "+.5" gives d = 0 and fails.
  if (!(d > 0 && d < m - 1)) return false;
  if (rest[0] == '0' && d != 1) return false;
  return d <= rules.maxLength && m - d - 1 <= rules.maxDecimals;
}

std::vector<WCHAR> ToUtf16(const std::string& gbk) {
  // The length -1 makes the count include the closing zero. A failed conversion still leaves one
  // zero in the vector, so callers get an empty string.
  const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.c_str(), -1, nullptr, 0);
  std::vector<WCHAR> wide(size_t(n > 0 ? n : 1), 0);
  if (n > 0) MultiByteToWideChar(kGbkCodePage, 0, gbk.c_str(), -1, wide.data(), n);
  return wide;
}

// Both numbers are always passed; printf ignores a surplus one, so a pattern may hold one or two
// %d. The result is cut at 255 bytes.
std::string Formatted(const std::string& pattern, int a, int b = 0) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern.c_str(), a, b);
  return buffer;
}
}  // namespace

void ShowWarningBalloon(HWND edit, const std::string& caption, const std::string& text) {
  const std::vector<WCHAR> title = ToUtf16(caption), body = ToUtf16(text);
  EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title.data(), body.data(), TTI_WARNING};
  ::SendMessage(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
}

// The LimitTip values index this list, so its order must stay that of the enum.
const std::vector<std::string>& LimitTipTexts() {
  static const std::vector<std::string> texts = {"整数",
                                                 "浮点数",
                                                 "数字字符",
                                                 "英文大写",
                                                 "英文小写",
                                                 "标点符号",
                                                 "不能使用右键菜单",
                                                 "不能复制、粘贴",
                                                 "允许输入：",
                                                 "最大长度：%d",
                                                 "整数位最大长度：%d，小数位最大长度：%d",
                                                 "非法输入",
                                                 "操作提示",
                                                 "正"};
  return texts;
}

bool IsLimitTextValid(const LimitRules& rules, const std::string& text) {
  if (text.empty()) return true;
  const bool integer = (rules.bits & kLimitInteger) != 0;
  const bool decimal = !integer && (rules.bits & kLimitDecimal) != 0;
  const bool anyText = !integer && !decimal && (rules.bits & kLimitAnyText) != 0;
  int signs = 0, dots = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (integer || decimal) {
      // A sign counts only as the first character, and a point only between two others. Elsewhere
      // they reach the digit test and fail the text.
      if ((c == '+' || c == '-') && i == 0) ++signs;
      else if (decimal && c == '.' && i != 0 && i + 1 != text.size()) ++dots;
      else if (!IsLimitDigit(c)) return false;
    } else if (!anyText) {
      const bool passes = (IsLimitDigit(c) && (rules.bits & kLimitDigits)) ||
                          (c >= 'A' && c <= 'Z' && (rules.bits & kLimitUpper)) ||
                          (c >= 'a' && c <= 'z' && (rules.bits & kLimitLower));
      if (!passes) return false;
    }
  }
  if (signs > 1 || dots > 1) return false;
  if (integer) {
    if (!SignTestPasses(rules, text, true)) return false;
    // The sign uses up no length: "-123" counts 4 - 1 = 3.
    return int(text.size()) - signs <= rules.maxLength;
  }
  if (decimal) return SignTestPasses(rules, text, false) && DecimalDigitsPass(rules, text);
  // Here -1 lifts the limit. Bytes are counted, so a double-byte character takes two.
  return rules.maxLength == -1 || int(text.size()) <= rules.maxLength;
}

// Tests the rule kinds in the same order as IsLimitTextValid, so the tip describes the rule
// applied. Any-text without a length gives an empty string.
std::string LimitRuleText(const LimitRules& rules) {
  const std::vector<std::string>& tips = LimitTipTexts();
  if (rules.bits & kLimitAnyText && !(rules.bits & (kLimitInteger | kLimitDecimal)))
    return rules.maxLength >= 1 ? Formatted(tips[kTipMaxLength], rules.maxLength) : std::string();
  std::string text = tips[kTipAllowed];
  const std::string positive = rules.signMode == kSignPositive ? tips[kTipPositive] : std::string();
  if (rules.bits & kLimitInteger) {
    text += positive + tips[kTipInteger];
  } else if (rules.bits & kLimitDecimal) {
    text += positive + tips[kTipDecimal] + "\n";
    if (rules.maxLength > 0) text += Formatted(tips[kTipDecimalLengths], rules.maxLength, rules.maxDecimals);
    return text;
  } else {
    std::string classes;
    const std::pair<int, int> kinds[] = {
        {kLimitDigits, kTipDigits}, {kLimitUpper, kTipUpper}, {kLimitLower, kTipLower}};
    for (const auto& kind : kinds)
      if (rules.bits & kind.first) classes += tips[size_t(kind.second)] + "、";
    if (!classes.empty()) classes.erase(classes.size() - std::string("、").size());
    text += classes;
  }
  if (rules.maxLength > 0) text += "\n" + Formatted(tips[kTipMaxLength], rules.maxLength);
  return text;
}

BEGIN_MESSAGE_MAP(CLimitInputEdit, CBaseEdit)
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_PASTE, OnClipboardMessage)
ON_MESSAGE(WM_COPY, OnClipboardMessage)
ON_MESSAGE(WM_CUT, OnClipboardMessage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLimitInputEdit::CLimitInputEdit() : m_tipTexts(new std::vector<std::string>(kTipCount)) {
  m_rules.bits = kLimitAnyText;
  SetCheckMode(true, true);
}

CLimitInputEdit::~CLimitInputEdit() { delete m_tipTexts; }

// PreSubclassWindow loads the texts as well, because an edit taken over from a dialog template
// does not pass through Create. An override of LoadTipTexts must set m_textsLoaded, or it runs
// twice.
BOOL CLimitInputEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!m_textsLoaded) LoadTipTexts();
  return CEdit::Create(style, rect, parent, id);
}

void CLimitInputEdit::LoadTipTexts() {
  *m_tipTexts = LimitTipTexts();
  m_textsLoaded = 1;
}

void CLimitInputEdit::PreSubclassWindow() {
  if (!m_textsLoaded) LoadTipTexts();
  CBaseEdit::PreSubclassWindow();
}

// The mask 0xE3 clears the other content kinds and leaves the check and refusal bits alone: the
// constructor's 0x300080 becomes 0x300010. The other mode setters do the same with their own
// masks.
void CLimitInputEdit::SetDigitMode(int maxLength) {
  ChangeRules(0xE3, kLimitDigits);
  m_rules.maxLength = maxLength;
  m_rules.maxDecimals = 0;
}

void CLimitInputEdit::SetAlnumMode(int maxLength) {
  ChangeRules(0x83, kLimitDigits | kLimitUpper | kLimitLower);
  m_rules.maxLength = maxLength;
  m_rules.maxDecimals = 0;
}

void CLimitInputEdit::SetIntegerMode(int maxLength, int signMode) {
  ChangeRules(0xF2, kLimitInteger);
  m_rules.maxLength = maxLength;
  m_rules.maxDecimals = 0;
  m_rules.signMode = signMode;
}

void CLimitInputEdit::SetFloatMode(int integerDigits, int decimals, int signMode) {
  ChangeRules(0xF1, kLimitDecimal);
  m_rules.maxLength = integerDigits;
  m_rules.maxDecimals = decimals;
  m_rules.signMode = signMode;
}

// Without the check on leaving, useMessageBox is ignored and both bits go, so refusals then appear
// as balloons.
void CLimitInputEdit::SetCheckMode(bool checkOnLeave, bool useMessageBox) {
  if (!checkOnLeave) ChangeRules(kLimitCheckOnLeave | kLimitUseMessageBox, 0);
  else if (useMessageBox) ChangeRules(0, kLimitCheckOnLeave | kLimitUseMessageBox);
  else ChangeRules(kLimitUseMessageBox, kLimitCheckOnLeave);
}

void CLimitInputEdit::SetNoCopyPaste(bool refuse) {
  if (refuse) ChangeRules(0, kLimitNoCopyPaste);
  else ChangeRules(kLimitNoCopyPaste, 0);
}

void CLimitInputEdit::ChangeRules(int clear, int set) { m_rules.bits = (m_rules.bits & ~clear) | set; }

HWND CLimitInputEdit::BalloonWindow() { return g_balloonWindow; }

// Also returns true when no check was made, because the edit is hidden or its window is not in the
// foreground.
bool CLimitInputEdit::ShowRuleTip() {
  if (!::IsWindow(m_hWnd) || !::IsWindowVisible(m_hWnd)) return true;
  // The climb has to stop at a popup: GetParent of a popup returns its owner, which is not the
  // window to compare.
  HWND top = m_hWnd;
  while (!(::GetWindowLong(top, GWL_STYLE) & WS_POPUP) && ::GetParent(top)) top = ::GetParent(top);
  // Nobody is told while the user works in another window.
  if (top != ::GetForegroundWindow()) return true;
  if (IsLimitTextValid(m_rules, GetWindowString(m_hWnd))) return true;
  // Posted so that nothing is shown inside the focus change when OnKillFocus calls this.
  PostMessage(RegisteredMsgs::ShowErrorInfo(), 0, 0);
  return false;
}

LRESULT CLimitInputEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisteredMsgs::ShowErrorInfo()) return OnShowErrorInfo();
  return CBaseEdit::WindowProc(message, wParam, lParam);
}

// A message box has closed and given the focus back when Tell returns, so the selection comes last
// and the next typed key replaces the text.
LRESULT CLimitInputEdit::OnShowErrorInfo() {
  Tell((*m_tipTexts)[kTipInvalidCaption], LimitRuleText(m_rules));
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET, 0, 0);
  return 0;
}

void CLimitInputEdit::OnKillFocus(CWnd*) {
  Default();
  if (m_rules.bits & kLimitCheckOnLeave) ShowRuleTip();
}

void CLimitInputEdit::OnChar(UINT ch, UINT, UINT) {
  // The Ctrl combinations arrive as control characters. Returning without Default keeps the edit
  // from acting on them.
  if (::GetAsyncKeyState(VK_CONTROL) < 0 && (m_rules.bits & kLimitNoCopyPaste) &&
      (ch == kCtrlC || ch == kCtrlV || ch == kCtrlX)) {
    Tell((*m_tipTexts)[kTipNoticeCaption], (*m_tipTexts)[kTipNoCopyPaste]);
    return;
  }
  Default();
}

LRESULT CLimitInputEdit::OnClipboardMessage(WPARAM, LPARAM) {
  // Shift+Insert and Ctrl+Insert copy and paste without Ctrl+C or Ctrl+V:
  // the refusal covers them as well.
  if (m_rules.bits & kLimitNoCopyPaste) {
    Tell((*m_tipTexts)[kTipNoticeCaption], (*m_tipTexts)[kTipNoCopyPaste]);
    return 0;
  }
  return Default();
}

void CLimitInputEdit::OnContextMenu(CWnd*, CPoint) {
  // The standard menu offers cut, copy and paste, so refusing those refuses the menu too.
  if (!(m_rules.bits & (kLimitNoContextMenu | kLimitNoCopyPaste))) {
    Default();
    return;
  }
  Tell((*m_tipTexts)[kTipNoticeCaption], (*m_tipTexts)[kTipNoContextMenu]);
}

void CLimitInputEdit::Tell(const std::string& caption, const std::string& text) {
  if (!(m_rules.bits & kLimitUseMessageBox)) {
    ShowBalloon(caption, text);
    return;
  }
  // The box runs its own message loop, so Tell can be entered again while it is open. Such notices
  // are dropped, whichever edit they come from.
  if (g_messageBoxOpen) return;
  g_messageBoxOpen = true;
  ::MessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION);
  if (::IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
  g_messageBoxOpen = false;
}

void CLimitInputEdit::ShowBalloon(const std::string& caption, const std::string& text) {
  if (g_balloonWindow && ::IsWindow(g_balloonWindow)) ::SendMessage(g_balloonWindow, EM_HIDEBALLOONTIP, 0, 0);
  g_balloonWindow = nullptr;
  ShowWarningBalloon(m_hWnd, caption, text);
  g_balloonWindow = m_hWnd;
  // Restarts the count, so a repeated balloon stays its full 2000 ms.
  KillTimer(kBalloonTimer);
  SetTimer(kBalloonTimer, kBalloonMilliseconds);
}

void CLimitInputEdit::HideBalloon() {
  SendMessage(EM_HIDEBALLOONTIP, 0, 0);
  if (g_balloonWindow == m_hWnd) g_balloonWindow = nullptr;
}

void CLimitInputEdit::OnTimer(UINT_PTR id) {
  if (id == kBalloonTimer) {
    KillTimer(kBalloonTimer);
    HideBalloon();
    return;
  }
  Default();
}

// The window still exists during WM_DESTROY, so it can take the hide message. Afterwards the
// shared handle no longer names this edit.
void CLimitInputEdit::OnDestroy() {
  CBaseEdit::OnDestroy();
  HideBalloon();
}
