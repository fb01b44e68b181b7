#pragma once
// Scroll bars that deliver their scroll notifications to a window other
// than their parent (the view or grid that owns the scrolled content), on
// the standard and on the bitmap scroll bar, and the gradient progress bar
// with its percentage.
#include <afxcmn.h>
#include <afxwin.h>

#include "quotation/controls/dialogs/ScrollBarEx.h"

class CQelScrollBar : public CScrollBar {
  DECLARE_DYNAMIC(CQelScrollBar)
 public:
  void SetNotifyWindow(HWND wnd) { m_notify = wnd; }
  virtual void OnButtonDown(UINT flags, int x, int y) {}
  virtual int SetScrollPos(int pos, BOOL redraw) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  virtual void SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
  }
  virtual void ShowScrollBar(BOOL show) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  virtual BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask);
  virtual BOOL EnableScrollBar(UINT arrows) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND m_notify = nullptr;
};

class CQelSkinScrollBarEx : public CScrollBarEx {
  DECLARE_DYNAMIC(CQelSkinScrollBarEx)
 public:
  void SetNotifyWindow(HWND wnd) { m_notifyWnd = wnd ? CWnd::FromHandle(wnd) : nullptr; }
  virtual void OnButtonDown(UINT flags, int x, int y) {}
  virtual int SetScrollPos(int pos, BOOL redraw);
  virtual void SetScrollRange(int minPos, int maxPos, BOOL redraw);
  virtual void ShowScrollBar(BOOL show) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
  virtual BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask);
  virtual BOOL EnableScrollBar(UINT arrows) { return ::EnableWindow(m_hWnd, arrows != ESB_DISABLE_BOTH); }

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CWnd* m_notifyWnd = nullptr;
};

class CQelProgressCtrl : public CProgressCtrl {
  DECLARE_DYNAMIC(CQelProgressCtrl)
 public:
  void SetPos(float fraction);
  float GetFraction() const { return m_fPos; }
  void SetColors(COLORREF start, COLORREF end) {
    m_crStart = start;
    m_crEnd = end;
  }
  void SetBkColor(COLORREF c) { m_crBk = c; }
  void SetTextColor(COLORREF c) { m_crText = c; }
  void ShowText(BOOL show) { m_bShowText = show; }
  // Paints the bar into `dc` over `client`.
  void PaintBar(HDC dc, const CRect& client);
  // "45%": the text drawn for the fraction.
  CString PercentText() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  float m_fPos = 0;
  COLORREF m_crStart = RGB(255, 0, 0);
  COLORREF m_crEnd = RGB(0, 0, 255);
  COLORREF m_crBk = ::GetSysColor(COLOR_BTNFACE);
  COLORREF m_crText = RGB(255, 255, 255);
  BOOL m_bShowText = 1;
};
