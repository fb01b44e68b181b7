#pragma once
// The tips combo: a skinned combo that shows a floating tip - over the
// closed combo the tip of the selected entry, over its edit part the whole
// text when it does not fit, and in the dropped list the tip of the entry
// under the cursor. Entries in the disabled list cannot be clicked and the
// mouse wheel steps over them. A tip hides after nine seconds, when the
// mouse leaves its window, or when another tip replaces it.
//
// All tips combos of the process share one tip window, created by the first
// and destroyed with the last. The tip font comes from the layer's default
// GUI font (the status-bar font of the non-client metrics is not offered).
#include <afxtempl.h>
#include <afxwin.h>

#include "client/controls/BaseComboBox.h"

class CTipsCombox : public CBaseComboBox {
 public:
  static constexpr UINT kHideTimer = 1;
  static constexpr UINT kTipShowMs = 9000;

  CTipsCombox();
  ~CTipsCombox() override;

  // Set before the window is subclassed or created.
  int m_tipsEnabled = 1;
  // Entry indexes that cannot be chosen.
  CUIntArray m_disabledItems;
  // Entry index to tip text; an entry without one shows its own text.
  CMap<int, int, CString, LPCSTR> m_itemTips{10};

  static HWND TipWindow();
  static int ShownEntry();
  const COMBOBOXINFO& PartsInfo() const { return m_info; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CWnd::PreCreateWindow(cs); }
  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnMouseHover(WPARAM, LPARAM);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK TipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void TrackMouse(HWND window, LPARAM point);
  static void ShowTip(const CString& text, RECT rect);
  static void HideTip();
  static void OnPartMouseLeave();
  static void ForgetPart(HWND part);

  void SubclassParts();
  bool IsDisabled(int index) const;
  CString TipOf(int index, const CString& fallback) const;
  void OnEditHover(HWND edit);
  void OnListMouseMove(HWND list, LPARAM point);

  RECT m_buttonRect{};
  COMBOBOXINFO m_info{};
};
