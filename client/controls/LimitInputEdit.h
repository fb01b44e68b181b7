#pragma once
// The edit of account numbers, quantities, rates and codes whose content
// must follow an input rule: an integer, a decimal number, or a text of
// chosen character classes, within length limits, optionally positive only.
// It does not filter keys: when it loses the focus it checks the whole text
// and, when the text breaks the rule, tells the user what is allowed (in a
// balloon tip on the edit or a message box) and selects the text. It can
// refuse its context menu, and copy and paste.
#include <string>
#include <vector>

#include "client/controls/BaseEdit.h"

// Rule bits.
constexpr int kLimitInteger = 0x1;
constexpr int kLimitDecimal = 0x2;
constexpr int kLimitDigits = 0x10;
constexpr int kLimitUpper = 0x20;
constexpr int kLimitLower = 0x40;
constexpr int kLimitAnyText = 0x80;
constexpr int kLimitNoContextMenu = 0x10000;
constexpr int kLimitNoCopyPaste = 0x20000;
constexpr int kLimitCheckOnLeave = 0x100000;
constexpr int kLimitUseMessageBox = 0x200000;

// Sign modes: a leading '+' or '-' allowed, positive only, no sign test.
constexpr int kSignAny = 0;
constexpr int kSignPositive = 1;

struct LimitRules {
  int bits = kLimitAnyText;
  int signMode = kSignAny;
  // Integer digits in the decimal rule; -1 for none.
  int maxLength = -1;
  int maxDecimals = 0;
};

// The tip texts by index (the rule texts, captions and refusals).
enum LimitTip {
  kTipInteger,
  kTipDecimal,
  kTipDigits,
  kTipUpper,
  kTipLower,
  kTipPunctuation,
  kTipNoContextMenu,
  kTipNoCopyPaste,
  kTipAllowed,
  kTipMaxLength,
  kTipDecimalLengths,
  kTipInvalidCaption,
  kTipNoticeCaption,
  kTipPositive,
  kTipCount
};
const std::vector<std::string>& LimitTipTexts();

bool IsLimitTextValid(const LimitRules& rules, const std::string& text);
// Shows a balloon with the warning icon on the edit (texts in GBK).
void ShowWarningBalloon(HWND edit, const std::string& caption, const std::string& text);
// What the rule allows, as the user is told.
std::string LimitRuleText(const LimitRules& rules);

class CLimitInputEdit : public CBaseEdit {
 public:
  static constexpr UINT_PTR kBalloonTimer = 1001;
  static constexpr UINT kBalloonMilliseconds = 2000;

  CLimitInputEdit();
  ~CLimitInputEdit() override;

  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual void LoadTipTexts();

  void SetDigitMode(int maxLength);
  void SetAlnumMode(int maxLength);
  void SetIntegerMode(int maxLength, int signMode);
  void SetFloatMode(int integerDigits, int decimals, int signMode);
  void SetCheckMode(bool checkOnLeave, bool useMessageBox);
  void SetNoCopyPaste(bool refuse);
  void ChangeRules(int clear, int set);
  const LimitRules& GetRules() const { return m_rules; }
  // Checks the text; false when the user is being told it breaks the rule.
  bool ShowRuleTip();

  // The edit that shows a balloon now, if any.
  static HWND BalloonWindow();

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Tell(const std::string& caption, const std::string& text);
  void ShowBalloon(const std::string& caption, const std::string& text);
  void HideBalloon();
  LRESULT OnShowErrorInfo();
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg LRESULT OnClipboardMessage(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  LimitRules m_rules;
  std::vector<std::string>* m_tipTexts;
  int m_textsLoaded = 0;
};
