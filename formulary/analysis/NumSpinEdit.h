#pragma once
// A numeric edit with an up-down control in one container window
// (`CQelNumSpinEdit`), and the same bound to a numeric formula parameter
// (`CSpinEditEx`): every change of the text is written into the parameter
// and told to the parent as "Compile Update Data" (wParam 0, lParam 0).
//
// The container lays its children out itself: the edit on the left, the
// up-down 15 pixels wide on the right, none when the container is narrower
// than 60 pixels after a resize (20 when moved with `MoveWindow`). Page Up
// and Page Down step the value by ten steps; focus given to the container
// goes to the edit. Before `SetTextColor` the edit's text has the system's
// window-text colour.
#include <afxwin.h>

#include <memory>

#include "formulary/analysis/NumEdits.h"

class CNumericValue;

class CQelNumSpinEdit : public CWnd {
  DECLARE_DYNAMIC(CQelNumSpinEdit)
 public:
  enum : UINT { kEditId = 1, kSpinId = 2 };
  CQelNumSpinEdit();
  ~CQelNumSpinEdit() override;

  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  CQelNumRangeEdit* GetEdit() const { return m_pEdit.get(); }
  CQelSpin* GetSpin() const { return m_pSpin.get(); }
  // The edit writes three decimals.
  void SetDecimals();
  void SetStep(double step);
  // Parameters in the order red, blue, green.
  void SetTextColor(int red, int blue, int green);
  COLORREF GetTextColor() const { return m_crText; }
  void SetRange(double minimum, double maximum, double value, BOOL wrap);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  BOOL PreTranslateMessage(MSG* msg) override;

  // Called on every change of the edit's text.
  virtual LRESULT OnEditUpdate(WPARAM wParam, LPARAM lParam);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Places the children for a container width, with the width below which
  // the up-down is left out.
  void LayoutChildren(int width, int height, int narrowest);

  std::unique_ptr<CQelSpin> m_pSpin;
  std::unique_ptr<CQelNumRangeEdit> m_pEdit;
  COLORREF m_crText;

 private:
  int OnCreate();
};

class CSpinEditEx : public CQelNumSpinEdit {
  DECLARE_DYNAMIC(CSpinEditEx)
 public:
  // Creates the container hidden, with three decimals, the range 0 to 100
  // (wrapping), step 1 and red text.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // Binds a numeric parameter (its range and value shown); anything else
  // unbinds, leaving the text as it is.
  void SetValueObject(CNumericValue* value);
  CNumericValue* GetValueObject() const { return m_pValue; }
  // Moves to (x, y) in the parent, keeping the size, and shows it.
  void MoveTo(int x, int y);
  LRESULT OnEditUpdate(WPARAM wParam, LPARAM lParam) override;

 private:
  CNumericValue* m_pValue = nullptr;
};
