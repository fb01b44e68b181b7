#pragma once
// A strip of flat text buttons in a child window of its own. A click sends
// the owner the button's command and then "FloatToolBarRegMessage" with the
// command and the button's data text.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

constexpr UINT FloatStripBackground = 10365;

class CFloatToolBar : public CWnd {
 public:
  struct FloatButton {
    UINT id;
    CRect rect;
    HBITMAP bitmap;  // none is ever set: buttons show their captions
    CString caption;
    CString data;
    COLORREF text;
    COLORREF back;
  };
  enum { StateNone = 0, StateHot = 1, StatePressed = 2 };

  ~CFloatToolBar() override;
  void SetButtonSize(int cx, int cy) {
    m_nButtonWidth = cx;
    m_nButtonHeight = cy;
  }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetTextFont(int height, LPCSTR face);
  void AddButton(UINT id, COLORREF text, COLORREF back, LPCSTR caption, LPCSTR data, int length, int gap);
  void FitToButtons(int mode);
  BOOL PreTranslateMessage(MSG* msg) override;

  void SetOwner(CWnd* owner) { m_pOwner = owner; }
  int ButtonCount() const { return int(m_buttons.size()); }
  const FloatButton& Button(int i) const { return *m_buttons[size_t(i)]; }
  // Button index times 16 plus the state.
  int HotState() const { return m_nHot; }
  int ButtonAt(CPoint point) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetHot(int index, int state);
  void Paint();
  void UpdateTip();

  BOOL m_bTracking = FALSE;
  HFONT m_font = nullptr;
  BOOL m_bVertical = FALSE;
  int m_nHot = 0;
  int m_nButtonHeight = 22, m_nButtonWidth = 22;
  int m_nOffset = 0;
  CToolTipCtrl m_tooltip;
  std::vector<FloatButton*> m_buttons;
  CWnd* m_pOwner = nullptr;
};
