#pragma once
// Dialogs whose content is larger than the dialog.
//
// CScrollDlg uses the window's own scroll bars: the derived dialog paints
// its whole content (DrawContent, shifted with OffsetByScroll) and states
// the content size; the base keeps the ranges, scrolls the window and
// repaints at most every 50 ms.
//
// CScrollDlgEx draws skinned scroll bars (CColorScrollBar) in its
// non-client area and keeps a scroll offset (non-positive, the content's
// origin in client coordinates) for derived dialogs that draw their content
// shifted by it. Derived dialogs customise it through nine hooks, in their
// order of declaration.
#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DrawScrollBar.h"

class CScrollDlg : public CBaseDialog {
 public:
  CScrollDlg(UINT templateId, CWnd* parent, bool hosted);

  virtual void DrawContent(CDC* dc, CRect client) {}

  RECT OffsetByScroll(RECT content) const;
  void SetContentSize(int width, int height);
  int GetHorizontalPosition() const { return m_horizontalPosition; }
  int GetVerticalPosition() const { return m_verticalPosition; }

  BOOL OnInitDialog() override;

  static constexpr UINT_PTR kRepaintTimer = 1;
  static constexpr UINT kRepaintPeriodMs = 50;
  // Pixels per wheel notch: towards the user, away from the user.
  static constexpr int kWheelDown = 10;
  static constexpr int kWheelUp = 20;

 protected:
  void RecalcRanges();
  // Moves the bar by the scroll code and scrolls the window with it;
  // answers the new position.
  int ScrollByCode(int bar, UINT code, UINT position);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnPaint();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 protected:
  int m_horizontalPosition = 0;
  int m_verticalPosition = 0;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
  bool m_rangesOutdated = true;
  int m_repaintPending = 1;
  RECT m_contentRect = {};
};

class CScrollDlgEx : public CBaseDialog {
 public:
  enum Bar { kHorizontalBar = 0, kVerticalBar = 1 };
  static constexpr int kDefaultBarThickness = 17;
  static constexpr int kWheelUnits = 3;
  static constexpr COLORREF kBarFrameColor = RGB(0xB4, 0xB4, 0xB4);

  CScrollDlgEx(UINT templateId, CWnd* parent, bool hosted);

  virtual void GetClientArea(CRect& area);
  virtual void GetContentSize(SIZE& size);
  virtual void ShowBar(int bar, bool show);
  virtual void ScrollBy(int dx, int dy);
  virtual void GetBarsShown(bool& horizontal, bool& vertical);
  virtual void GetBarThickness(int& width, int& height);
  virtual void SetBarRange(int bar, int page, int total, int position, int step, bool barsShown);
  virtual void GetBarOffset(int bar, int step, int& offset);
  virtual void DrawSizeCorner();

  void SetContentSize(SIZE size, bool update);
  void SetVerticalStep(int step) { m_verticalStep = step < 1 ? 1 : step; }
  int GetVerticalStep() const { return m_verticalStep; }
  POINT GetOffset() const { return m_offset; }
  void ResetOffset() { m_offset = POINT{0, 0}; }
  void UpdateScrollBars();
  CColorScrollBar& GetBar(int bar) { return bar == kVerticalBar ? m_verticalBar : m_horizontalBar; }

  BOOL OnInitDialog() override;
  void ApplySkin() override;

 protected:
  void InitScrollBars();
  void ApplyBarColors();
  // The client area (GetClientArea) in window coordinates, where the bars
  // and the size corner are drawn.
  CRect ClientAreaInWindow();
  void PlaceBars();
  void ClampScroll();
  bool ApplyScrollCode(UINT message, WPARAM wParam);
  void WheelScroll(short delta);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  DECLARE_MESSAGE_MAP()

 protected:
  POINT m_offset = {0, 0};
  SIZE m_contentSize = {0, 0};
  int m_horizontalStep = 1;
  int m_verticalStep = 1;
  CColorScrollBar m_verticalBar;
  CColorScrollBar m_horizontalBar;
  int m_barThickness = kDefaultBarThickness;
  bool m_updatingBars = false;
};
