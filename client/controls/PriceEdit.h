#pragma once
// The number edits of orders: CNumCommn holds the number form (integer or
// fixed decimals, a range, a spin step) and its tests; CPriceEdit keeps its
// text a valid number of that form inside the range. It checks every typed
// character against the result, overwrites digits in place when the text is
// full, can turn Backspace into putting 0 in place of a digit, takes only
// pasted text that is a plain number inside the range (telling the rule
// otherwise), and selects its last digits when it is entered so that the
// user can retype them.
#include <string>

#include "client/controls/BaseEdit.h"

// Range kinds.
constexpr int kRangeLowerOnly = 0;
constexpr int kRangeUpperOnly = 1;
constexpr int kRangeBoth = 3;
constexpr int kRangeNone = 2;

// The bound widened to a digit pattern: every digit after the first of its
// "%f" form becomes the fill digit (0 stays 0, 100000000 with '9' becomes
// 199999999.999999).
double PatternBound(double value, char fill);

class CNumCommn {
 public:
  bool InRange(double value) const;
  // No leading zero before another digit; in decimal mode at most the
  // decimals after the '.'.
  bool CheckFormat(const std::string& text) const;
  bool IsAcceptableText(const std::string& text) const;
  bool IsAcceptableChar(char c) const;
  // "%d" of the value truncated in integer mode, else the decimals.
  std::string FormatValue(double value) const;
  int IsIntegerForm() const { return m_integer; }
  double GetStep() const { return m_step; }
  double GetLower() const { return m_lower; }
  double GetUpper() const { return m_upper; }
  int GetRangeKind() const { return m_rangeKind; }
  short GetDecimals() const { return m_decimals; }

 protected:
  int m_integer = 1;
  int m_rangeKind = kRangeNone;
  double m_lower = 0;
  double m_upper = 0;
  double m_step = 0;
  short m_decimals = 1;
};

class CPriceEdit : public CBaseEdit, public CNumCommn {
 public:
  static constexpr UINT_PTR kBalloonTimer = 1001;
  static constexpr UINT kBalloonMilliseconds = 2000;

  CPriceEdit() { m_decimals = 5; }
  void SetIntegerFormat(int rangeKind, double step, double lower, double upper);
  void SetDecimalFormat(int rangeKind, short decimals, double step, double lower, double upper);
  void SetValue(double value);
  void SetTailLength(short length) { m_tailLength = length; }
  void SetPatternRange(bool on) { m_patternRange = on ? 1 : 0; }
  void SetZeroOnBackspace(bool on) { m_zeroOnBackspace = on ? 1 : 0; }
  void SetRange(int rangeKind, double lower, double upper) {
    m_rangeKind = rangeKind;
    m_lower = lower;
    m_upper = upper;
  }
  void SetStep(double step) { m_step = step; }
  // Selects the last digits (the whole text for a tail of 0).
  void SelectTail();
  // What the range and form allow, as a refused paste tells it.
  std::string RuleText() const;

 protected:
  // The result of a keystroke: -1 refused, 0 handled here, 1 to the
  // control.
  int HandleBackspace();
  int HandleCharacter(char c);
  void SetTextAndCaret(const std::string& text, int caret);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnChange();
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  unsigned char m_clickedSinceFocus = 0;
  short m_tailLength = 3;
  unsigned char m_patternRange = 0;
  unsigned char m_zeroOnBackspace = 0;
};
