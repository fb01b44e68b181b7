#pragma once
// The single-line edits of the client: CBaseEdit gives an edit the skinned
// frame in the colours of the current scheme and follows scheme changes;
// CFilterEdit restricts what may be typed or pasted by a mode and lengths;
// CMyFilterEdit refuses a set of characters as well. A refused character is
// dropped silently; a paste goes in only when every character of it would
// have been accepted typed one after another, otherwise the field stays as
// it was.
#include <set>
#include <string>

#include <afxwin.h>

#include "client/controls/CustomBorder.h"

class CBaseEdit : public CEdit, public CCustomBorder {
 public:
  void Attach(HWND hwnd) override;
  virtual void LoadColors();

 protected:
  void PreSubclassWindow() override;
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// What a filter edit takes.
struct FilterRules {
  static constexpr int kDigits = 0;
  static constexpr int kInteger = 1;
  static constexpr int kDecimal = 2;
  static constexpr int kAnyText = 3;
  static constexpr int kDigitsAndLetters = 4;
  static constexpr int kNoLimit = -1;

  int mode = kDigits;
  // Integer: the maximum length; decimal: the maximum integer digits.
  int firstLength = 100;
  // Decimal: the maximum number of decimals.
  int secondLength = 100;
  int maxTotalLength = kNoLimit;
};

// Whether the character typed over the selection [selStart, selEnd) of the
// text is accepted (Backspace is not asked about: it always goes through).
bool FilterAcceptsChar(const FilterRules& rules, const std::string& text, int selStart, int selEnd, unsigned char ch);

class CFilterEdit : public CBaseEdit {
 public:
  void SetDecimalMode(int integerDigits, int decimals, int noRightClick);
  void SetModeAndLength(int mode, int maxTotalLength);
  void SetMode(int mode) { m_rules.mode = mode; }
  const FilterRules& GetRules() const { return m_rules; }
  BOOL PreTranslateMessage(MSG* msg) override;

  // Whether the character may be typed over the selection of the text.
  virtual bool AcceptsChar(const std::string& text, int selStart, int selEnd, unsigned char ch) const;
  // Whether the text may be pasted over the selection: each character in
  // turn, as if typed.
  bool AcceptsPaste(const std::string& pasted) const;

 protected:
  // Passes the character to the control when the filter accepts it.
  void FilterChar(UINT ch, UINT repeat, UINT flags);
  std::string CurrentText() const;
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg LRESULT OnPaste(WPARAM, LPARAM);
  afx_msg void OnChange();
  DECLARE_MESSAGE_MAP()

 protected:
  FilterRules m_rules;
  int m_noRightClick = 0;
  // The lead byte of a double-byte character was refused: its trail byte
  // (which may look like a letter) goes with it.
  bool m_dropTrailByte = false;
};

class CMyFilterEdit : public CFilterEdit {
 public:
  // The characters the owner refuses.
  std::set<unsigned char> m_refused;
  bool AcceptsChar(const std::string& text, int selStart, int selEnd, unsigned char ch) const override;

 protected:
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()
};
