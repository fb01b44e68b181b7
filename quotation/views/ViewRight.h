#pragma once
// Stands in for the right-hand panel page (CViewRight) in the right
// information panel of the chart pages: a page view that says what it will
// show once the panel page is built. It is not in the view-class registry,
// as its page data is not the plain page view's. The panel owns it.
#include "quotation/views/ViewCutPage.h"

class CViewRight : public CViewCutPage {
  DECLARE_DYNCREATE(CViewRight)
 public:
  // The note it paints in the panel.
  static const char* const Note;  // "右边信息栏（行情明细）尚未建立"
  // Made as a visible child of `bar` with the id, its initial update run;
  // null when its window cannot be made.
  static CWnd* MakeInPanel(CWnd* bar, UINT id);
  bool IsRightHandView() const override { return true; }

 protected:
  void OnDrawOverlay(CDC* dc, CRect rect) override;
};

// Whether a page frame made with `context` carries the right panel: the
// pages of the template standing for the chart page's class (CViewQuote).
bool ChartPageTakesRightPanel(CCreateContext* context);
