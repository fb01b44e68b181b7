#pragma once
// The program's docking bar for its trading area: a sizing control bar with
// the look of a docked tool window, a gripper of two raised lines along the
// docked side and a small close button at the gripper's end that hides the
// bar. Floating, the mini frame's own caption serves instead. The close
// button follows the mouse at the frame's idle updates.
#include <afxext.h>

#include "mfc/ui/sizecbar.h"

constexpr UINT CoolBarId = 0x1008;
extern const char* const CoolBarTitle;  // "Trade Form Bar"

class CCoolBar : public CSizingControlBar {
  DECLARE_DYNAMIC(CCoolBar)
 public:
  CCoolBar();

  void NcPaintGripper(CDC* pDC, CRect rcClient) override;
  void NcCalcClient(LPRECT rc, UINT nDockBarID) override;
  BOOL HasGripper() const override { return !Floats(); }
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  // The close button in window coordinates.
  CRect CloseRect() const { return CRect(m_ptClose.x, m_ptClose.y, m_ptClose.x + 13, m_ptClose.y + 13); }
  // The glyph font's size in tenths of a point for a vertical resolution.
  static int GlyphPointTenths(int dotsPerInch) { return 60 * 96 / (dotsPerInch > 0 ? dotsPerInch : 96); }
  // Whether the glyph's symbol font ("Marlett") is installed; without it the
  // close button's cross is drawn with lines.
  static bool HasGlyphFont();
  void PaintCloseButton(CDC* pDC);

  int m_cyGripper = 12;
  BOOL m_bPushed = FALSE, m_bRaised = FALSE;
  CPoint m_ptClose{0, 0};
  BOOL m_bActive = FALSE;  // a child of the bar has the focus

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
