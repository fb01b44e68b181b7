#pragma once
// The library's numeric edits and their spin button.
//
// `CQelNumEdit` accepts only number texts (an optional leading sign or
// point, digits, at most one point) and reads and writes its value as a
// double written with `m_nDecimals` decimals (trailing zeros dropped, so a
// zero with decimals shows as an empty text). `CQelNumRangeEdit` adds a
// lower and an upper bound: writing a value outside them clamps it, or wraps
// it round to the other bound; reading always clamps. `CQelSpin` steps the
// value of its buddy numeric edit by a step of its own; its own position
// means nothing.
//
// A numeric edit tells its parent of every text change by calling the
// parent's `OnEditUpdate` when that parent is a `CQelNumSpinEdit`; under any
// other parent a change tells no one. A spin whose buddy is not a numeric
// edit does nothing.
#include <afxcmn.h>
#include <afxwin.h>

// The text of a dialog's field as a number, white space around it left
// out; false (and `value` untouched) when it is empty, holds more than a
// number, or is no finite one ("inf", "nan", "1e999").
bool ReadNumberField(const CWnd* dialog, UINT id, double* value);

class CQelNumEdit : public CEdit {
  DECLARE_DYNAMIC(CQelNumEdit)
 public:
  CQelNumEdit() = default;

  // The text as a number (0 when it is none), held within the range.
  virtual double GetValue();
  virtual void SetValue(double value);
  virtual void OnCharFilter(UINT character, UINT repeat, UINT flags);
  // -1 below, 0 inside, 1 above the range; always 0 here (no range).
  virtual int CheckRange(double value);
  // Whether a digit typed at the caret may go in.
  virtual BOOL CanInsertDigit(UINT character);
  virtual double GetMin() { return 0.0; }
  virtual double GetMax() { return 0.0; }

  // Whether text is a number text as typing may leave it (empty included).
  static bool IsNumberText(const CString& text);
  // value written with `decimals` decimals, trailing zeros dropped.
  static CString ValueText(double value, int decimals);

  int m_nDecimals = 3;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CString Text() const;
  // The text with character in place of the selection.
  CString TextWithTyped(UINT character) const;

 private:
  void OnKillFocus();
};

class CQelNumRangeEdit : public CQelNumEdit {
  DECLARE_DYNAMIC(CQelNumRangeEdit)
 public:
  void SetRange(double minimum, double maximum) {
    m_dMin = minimum;
    m_dMax = maximum;
  }
  void SetWrap(BOOL wrap) { m_bWrap = wrap ? 1 : 0; }

  void SetValue(double value) override;
  int CheckRange(double value) override;
  BOOL CanInsertDigit(UINT character) override;
  double GetMin() override { return m_dMin; }
  double GetMax() override { return m_dMax; }

  double m_dMax = 0.0;
  double m_dMin = 0.0;
  BYTE m_bWrap = 0;
};

class CQelSpin : public CSpinButtonCtrl {
  DECLARE_DYNAMIC(CQelSpin)
 public:
  void SetStep(double step) { m_dStep = step; }
  double GetStep() const { return m_dStep; }
  // Steps the buddy numeric edit by steps (negative downwards).
  void StepBuddy(int steps);

  double m_dStep = 1.0;

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
