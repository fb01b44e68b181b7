#pragma once
// The sizing control bar kit: a control bar that docks at any side of a
// frame or floats, keeps one size per orientation and leaves its non-client
// area to three hooks a derived bar fills in: the client area it leaves
// (NcCalcClient, given the dock bar it sits in), the gripper it paints
// there (NcPaintGripper) and whether it has one (HasGripper, by default
// when docked). The kit's own non-client frame is a two-pixel border and,
// for each edge bit of m_dwSCBStyle, a sizing edge.
#include "mfc/ui/ctrlbar.h"

// m_dwSCBStyle
constexpr DWORD SCBS_EDGELEFT = 0x1, SCBS_EDGERIGHT = 0x2, SCBS_EDGETOP = 0x4, SCBS_EDGEBOTTOM = 0x8,
                SCBS_EDGEALL = 0xF, SCBS_SIZECHILD = 0x20;

class CSizingControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSizingControlBar)
 public:
  CSizingControlBar();
  ~CSizingControlBar() override;

  // A child of the parent (normally the frame that docks it) with the
  // title as its window text; `style` holds window and CBRS_ bits.
  virtual BOOL Create(LPCSTR title, CWnd* parent, CSize defaultSize, BOOL hasGripper, UINT id,
                      DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  // Docked at the top or bottom / at the left or right of its frame.
  BOOL IsHorzDocked() const;
  BOOL IsVertDocked() const;
  // The id of the dock bar it sits in (AFX_IDW_DOCKBAR_*), 0 when none.
  UINT DockBarId() const;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {
    OnUpdateCmdUITarget(pTarget, bDisableIfNoHndler);
  }

  // The hooks of the non-client area.
  virtual void NcCalcClient(LPRECT rc, UINT nDockBarID);
  virtual void NcPaintGripper(CDC* pDC, CRect rcClient) {}
  virtual BOOL HasGripper() const { return !Floats(); }
  // Floating, or already in a floating frame's dock bar while it moves there.
  BOOL Floats() const;

  static constexpr int EdgeWidth = 5, BorderWidth = 2;
  CSize m_szHorz{200, 100}, m_szVert{200, 100}, m_szFloat{200, 100};
  DWORD m_dwSCBStyle = SCBS_EDGEALL;
  BOOL m_bHasGripper = TRUE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintNonClient();
  // The sizing edge under a point in window coordinates (HTLEFT...), or HTCLIENT.
  LRESULT HitEdge(CPoint atWindow) const;
  UINT m_nDockBarID = 0;  // the dock bar the non-client area was computed for
};
