#pragma once
// The capital-amount edit: an amount edit taking a number with a limited
// count of integer digits and decimals that, after every change, sends its
// owner the amount written in Chinese capital numerals with the units 元, 角
// and 分 (message 3369, wParam a const char* to the GBK text, valid during
// the call; lParam 0; to the target window when it is one, else to the
// parent). A refused character is dropped silently; a paste goes in only
// when each of its characters would be accepted typed in turn.
#include <string>

#include <afxwin.h>

#include "client/controls/BaseEdit.h"

constexpr UINT kMsgCapitalAmount = 3369;
// The longest integer part written out (up to 9999 亿).
constexpr int kCapitalMaxIntegerDigits = 12;

// The capital text of an amount such as "1005" or "10.5"; empty for an empty
// text, for characters other than digits and one '.', and for an integer part
// longer than twelve digits.
std::string CapitalAmountText(const std::string& amount);

// Whether the character may be typed at `selStart` of the text.
bool AmountAcceptsChar(const std::string& text, int selStart, unsigned char ch, int maxIntegerDigits, int maxDecimals);

class CRMBEdit : public CBaseEdit {
 public:
  void SetLimits(int maxIntegerDigits, int maxDecimals);
  void SetTarget(CWnd* target) { m_target = target; }
  int GetMaxIntegerDigits() const { return m_maxIntegerDigits; }
  int GetMaxDecimals() const { return m_maxDecimals; }

 protected:
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void SendCapitalText();

  int m_maxIntegerDigits = kCapitalMaxIntegerDigits;
  int m_maxDecimals = 2;
  CWnd* m_target = nullptr;
};
