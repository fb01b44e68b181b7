#pragma once
// CPageToolStrip, the window of a page's tab strip of formulas and
// commands: the page's tool bar along the bottom of its drawing area. It
// paints the page's tabs (PageTabStrip) in one row, and the second row of
// group names above them when that row is shown; a press on a tab chooses
// it and tells the page with "BCGM_ONCHANGE_ACTIVE_TAB" (wParam the tab's
// index, lParam a record {-1, the strip}). Main thread only.
#include <afxwin.h>

class CViewCutPage;
struct PageTabStrip;

// The height of one row of the strip.
constexpr int kPageStripRowHeight = 20;

class CPageToolStrip : public CWnd {
 public:
  explicit CPageToolStrip(CViewCutPage* page) : m_pPage(page) {}
  // Made hidden along the bottom of the page; false when it cannot be.
  bool CreateOn(CViewCutPage* page);
  // The height its rows take now: one, or two with the second row shown.
  int WantedHeight() const;
  // The tab of the first row under a client point, or -1; `secondRow` gets
  // the index of a group name of the second row hit instead.
  int HitTab(CPoint point, int* secondRow = nullptr) const;
  // The rectangle of a first-row tab in the client area.
  CRect TabRect(int index) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  const PageTabStrip* Model() const;
  void Paint(CDC* dc);
  int SecondRowHeight() const;
  CViewCutPage* m_pPage;
};
