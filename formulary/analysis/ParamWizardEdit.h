#pragma once
// The parameter-wizard edit (`CEditEidolon`): a formula's wizard text shown
// as running text in which every marker "Param#N" is replaced by a live
// numeric spin edit bound to parameter N of the formula, either one row per
// line (SetLines) or as one wrapped paragraph (SetText). A spin edit's
// change reaches the parent as "Compile Update Data" (same wParam and
// lParam). Tab and Enter step the focus through the spin edits.
//
// The spin edit here (`CParamSpinEdit`) is the library's own small numeric
// edit with an up-down control bound to a `CNumericValue`: every change is
// written into the parameter (clamped to its minimum and maximum) and told
// to the parent.
#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

class CMapVariabile;
class CNumericValue;

class CParamSpinEdit : public CWnd {
 public:
  enum : UINT { IDC_EDIT = 1, IDC_SPIN = 2 };
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void SetValueObject(CNumericValue* value);
  CNumericValue* GetValueObject() const { return m_pValue; }
  // Moves the spin edit to (x, y) in its parent and shows it.
  void MoveTo(int x, int y);
  void SetControlFont(CFont* font);
  CEdit& Edit() { return m_edit; }
  // Takes the edit's text as the parameter's value; false when it is no
  // number (the value stays and the text shows it again).
  bool ApplyText();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowValue();
  void Step(int delta);
  void Changed();
  CNumericValue* m_pValue = nullptr;
  CEdit m_edit;
  CSpinButtonCtrl m_spin;
  bool m_bShowing = false;
};

class CEditEidolon : public CWnd {
 public:
  struct DrawData {
    CRect first, second;
    CString firstText, secondText;
    CParamSpinEdit* spin = nullptr;
  };

  CEditEidolon();
  ~CEditEidolon() override;
  BOOL Create(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetControlFont(CFont* font, BOOL redraw);
  void SetLines(const CStringArray* lines, CMapVariabile* parameters, BOOL focusFirst);
  void SetText(const CString& text, CMapVariabile* parameters, BOOL focusFirst);
  void ClearText();

  const std::vector<DrawData>& Items() const { return m_items; }
  int SpinCount() const { return (int)m_spins.size(); }
  CParamSpinEdit* Spin(int index) const {
    return index >= 0 && index < SpinCount() ? m_spins[(size_t)index].get() : nullptr;
  }
  bool NoParameters() const { return m_bNoParameters; }
  int TotalHeight() const { return m_nTotalHeight; }
  int RowCount() const { return m_nRows; }
  const CString& Text() const { return m_strText; }
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MeasureSpin();
  void KeepSpins(int count);
  bool ShowsParameters(CMapVariabile* parameters, bool repaint);
  void StartLayout();
  void BindSpin(int number, int x, int y);
  int TextWidth(CDC& dc, const CString& text) const;
  void LayoutLines(BOOL focusFirst);
  void LayoutText(BOOL focusFirst);
  void Finish(BOOL focusFirst);
  void Relayout(BOOL focusFirst);
  void OnPaint();
  void OnVScroll(UINT code);

  CString m_strText;
  const CStringArray* m_pLines = nullptr;
  std::vector<std::unique_ptr<CParamSpinEdit>> m_spins;
  CMapVariabile* m_pParameters = nullptr;
  std::vector<DrawData> m_items;
  bool m_bLayoutValid = false;
  int m_nRows = 0;
  int m_nTotalHeight = 0;
  int m_nLineHeight = 12;
  int m_nScroll = 0;
  int m_nSpinWidth = 60;
  int m_nSpinHeight = 14;
  bool m_bNoParameters = true;
  BOOL m_bFocusFirst = FALSE;
  CFont m_font;
};

// Gives the manager's notes window (its parameter mode) a parameter-wizard
// edit as its parameter panel.
void InstallParamWizardPanel();

// The whole words at the start of `text` within `count` bytes: `count`
// becomes the bytes taken, `rest` what is left.
CString LeftWords(const CString& text, int& count, CString& rest);
