#pragma once
// A window that cuts a strip off one side of its frame's client area: when
// the frame lays out its bars, the window's rectangle, widened by margins,
// is taken from the space left for the other bars and the client.
#include <afxwin.h>

class CFrameCutWnd : public CWnd {
  DECLARE_DYNAMIC(CFrameCutWnd)
 public:
  enum Side { Left = 0, Top = 1, Right = 2, Bottom = 3 };
  RECT m_rcMargins{0, 0, 0, 0};
  COLORREF m_crBack = RGB(255, 255, 255);
  int m_nSide = Left;

  // What the window takes from the layout rectangle (parent client
  // coordinates) of the frame.
  void CutLayout(RECT& layout) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
