#pragma once
// The scrolling page host of the account opening's text and questionnaire
// pages. CScrollDlgEx1 scrolls content placed at run time with two bars
// drawn by the client in the window's non-client area (17 pixels each);
// CBaseDialogEx gives it the "System" font of the scheme; CGuiLabelMul is
// the one-line label the pages create for their texts.
#include <afxwin.h>

#include "client/controls/BaseDialog.h"
#include "client/controls/DrawScrollBar.h"
#include "client/services/ScrollMath.h"

// The size of the text in one line with the font (the screen's DC when
// `dc` is null).
SIZE MeasureTextSize(const char* text, HFONT font, HDC dc = nullptr);

class CScrollDlgEx1 : public CBaseDialog {
 public:
  CScrollDlgEx1(UINT templateId, CWnd* parent, bool hosted);

  void SetContentSize(SIZE size, bool recalc);
  SIZE GetContentSize() const { return m_content; }
  void SetVerticalStep(int step) { m_vStep = step < 1 ? 1 : step; }
  int GetVerticalStep() const { return m_vStep; }
  POINT GetScrollOffset() const { return m_offset; }
  BarsShown GetBarsShown() const { return m_shown; }
  BarRange GetBarRange(int bar) const { return bar == SB_VERT ? m_vRange : m_hRange; }
  void RecalcBars();

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnNcCalcSize(BOOL calcValid, NCCALCSIZE_PARAMS* params);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowBar(int bar, bool shown);
  void PlaceBars();
  void SetBarRange(int bar, int client, int content, int position, int step);
  void OnScroll(int bar, UINT code, int track);

  POINT m_offset = {0, 0};
  SIZE m_content = {0, 0};
  int m_hStep = 1;
  int m_vStep = 1;
  BarsShown m_shown;
  BarRange m_hRange, m_vRange;
  CColorScrollBar m_hBar, m_vBar;
};

class CBaseDialogEx : public CScrollDlgEx1 {
 public:
  CBaseDialogEx(UINT templateId, CWnd* parent, bool hosted) : CScrollDlgEx1(templateId, parent, hosted) {}
  // Every child gets the scheme font "System".
  void ApplyFonts() override;

 protected:
  BOOL OnInitDialog() override;
};

class CGuiLabelMul : public CStatic {
 public:
  void SetTextColor(COLORREF color) { m_textColor = color; }
  // A visible child static with the static id at the rectangle.
  BOOL CreateLabel(const char* text, const RECT& rect, CWnd* parent);

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF m_textColor = 0;
};
