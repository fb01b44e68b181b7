#pragma once
// The spin number edit of orders: a window that holds a price edit and a
// spin button. The spin steps the value by the configured step (the
// instrument's tick for prices) and never leaves the range; every change is
// posted to the parent (and to a chosen target) as WM_CUT. Its price
// setters, which take the price from a quote or the quote cache or the step
// from the instrument's tick, are compiled with the client foundation.
// Before its first format call it has no children and keeps the value and
// its text itself.
#include <string>

#include <afxwin.h>

#include "client/controls/CustomBorder.h"
#include "client/controls/DateTimeCtrls.h"
#include "client/controls/PriceEdit.h"

struct QuoteRecord;

class CScrollEditEx : public CWnd, public CCustomBorder {
 public:
  static constexpr UINT kEditId = 1234;
  static constexpr UINT kSpinId = 235799;

  CScrollEditEx();
  ~CScrollEditEx() override;

  void SetNumberFormat(int rangeKind, short tailLength, double step, double lower, double upper, bool zeroOnBackspace);
  void SetDecimalFormat(int rangeKind, short decimals, double step, short tailLength, double lower, double upper,
                        bool zeroOnBackspace);
  void SetPatternRange() { m_edit.SetPatternRange(true); }
  // Shows the number: in the edit's form once formatted, else with as many
  // decimals as the step has (two without a step).
  void SetValue(double value);
  void SetText(const char* text, bool numeric);
  double GetValue() const;
  std::string GetText() const;
  void SetRange(double minimum, double maximum);
  void GetRange(double& minimum, double& maximum) const;
  void SetStep(double step);
  double GetStep() const { return m_step; }
  void SetEditFocus();
  void SetEditFont(CFont* font);
  void SetBkColor(COLORREF color);
  void SetTextColor(COLORREF color);
  void EnableEdit(bool enable);
  bool IsEditEnabled() const;
  void SetNotifyTarget(HWND target) { m_notifyTarget = target; }
  virtual void LoadColors();
  void Attach(HWND hwnd) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  CPriceEdit& GetEdit() { return m_edit; }
  // True when the user changed the text since the program last set it: a
  // keystroke whose posted notification may not have arrived yet.
  bool TypedSinceSet() { return ::IsWindow(m_edit.GetSafeHwnd()) && m_edit.GetModify(); }
  CBaseSpinButtonCtrl& GetSpin() { return m_spin; }

  // The price setters.
  void SetPriceValue(double price);
  // The quote's numeric field of that number.
  void SetPriceFromQuote(const QuoteRecord& quote, int field);
  // The field of the instrument's quote in the local quote cache.
  void SetPriceFromCache(const std::string& instId, int field);
  // Range and step by the instrument's tick; false when the instrument is
  // not in the instrument table.
  bool SetTickByInst(const std::string& instId);

 protected:
  void CreateChildren();
  // The edit's own font: as high as the client area allows, lower while
  // the figure would not show whole in the edit's width.
  void FitOwnFont();
  // Tells the parent and the target that the value changed.
  void NotifyChanged(WPARAM how);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
  afx_msg LRESULT OnEditChanged(WPARAM how, LPARAM);
  afx_msg LRESULT OnColorSchemeChanged(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  CPriceEdit m_edit;
  CBaseSpinButtonCtrl m_spin;
  CFont m_editFont;
  int m_editFontHeight = 0;
  COLORREF m_textColor = 0;
  COLORREF m_backColor = 0x00FFFFFF;
  CBrush m_backBrush;
  HWND m_notifyTarget = nullptr;
  double m_value = 0;
  double m_min = 0;
  double m_max = 0;
  double m_step = 0;
  std::string m_text;
};
