#pragma once
// The flat toolbar: every button painted by the bar itself, on a lighter
// face, hot and checked buttons in tones of the highlight colour, a shadow
// under the hot icon, grey silhouettes for disabled buttons and split
// drop-down buttons. The main frame's one bar of this class (bar 26151) is
// hidden and lends its icons to the menus.
#include "quotation/controls/bars/ToolBarEx.h"

class CToolBarXP : public CQVCJToolBar {
  DECLARE_DYNAMIC(CToolBarXP)
 public:
  BOOL LoadBar(int barId) override;
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  // Paints the buttons meeting `area` as the cursor (client coordinates) and
  // the left button stand.
  void PaintButtons(CDC& dc, const CRect& area, CPoint cursor, bool leftDown);

  BYTE m_placeholderMode = 0;  // 1 placeholders report hidden, 2 shown

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
