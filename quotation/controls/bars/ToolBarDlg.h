#pragma once
// The band under the main window's caption: `CAutoScalingToolBar` reserves
// it with a rebar and lays the borderless host dialog `CToolBarDlg` over it.
// Shown for good, the band pushes the frame's content down; shown on
// demand, it takes no room and the host dialog appears over the content
// while the pointer is near the top of the frame. The host dialog carries
// the lock button that switches between the two.
#include <afxext.h>
#include <afxwin.h>

#include "quotation/controls/bars/HoverTrack.h"
#include "quotation/controls/dialogs/BaseDialog.h"
#include "quotation/controls/dialogs/ImageStrip.h"
#include "quotation/controls/menus/MsgManage.h"

constexpr UINT IDD_TOOLBAR_HOST = 10371;
constexpr UINT GoldQuotesCommand = 28780;
constexpr UINT_PTR GoldQuotesTimer = 12345;
constexpr UINT_PTR PointerPollTimer = 1;

class CAutoScalingToolBar;

class CToolBarDlg : public CQelBaseDialog, public CMSGManage {
  DECLARE_DYNAMIC(CToolBarDlg)
 public:
  CToolBarDlg() = default;
  int SetOwner(HWND owner, HWND toolbar);
  LRESULT OnHookMessage(int tag, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowHost(BOOL show);
  void PlaceLockButton();
  void SetLocked(BOOL locked);
  BOOL OnInitDialog() override;
  // Whether the pointer at `cursor` (screen) asks for the bar.
  bool PointerWantsBar(POINT cursor) const;

  HWND m_hOwner = nullptr;
  CAutoScalingToolBar* m_pToolBar = nullptr;
  // The dialog's top in the owner's client area; below 0 it goes just
  // below the menu bar window.
  int m_nTop = -1;
  COLORREF m_crBack = RGB(51, 51, 51);
  CLockBtn m_lockBtn;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CAutoScalingToolBar : public CObject {
 public:
  ~CAutoScalingToolBar() override;
  BOOL Create(CWnd* parent, int height, UINT dialogTemplate, int unused = 0);
  BOOL SetBandHeight(int height);
  void SetAutoHide(BOOL on);
  LRESULT ShowBar(BOOL show);

  BOOL AutoHide() const { return m_bAutoHide; }
  int BandHeight() const { return m_nBandHeight; }
  int Height() const { return m_nHeight; }
  CToolBarDlg& Host() { return m_dlg; }
  CQelReBar& ReBar() { return m_rebar; }

 private:
  CQelReBar m_rebar;
  CToolBar m_toolbar;
  CToolBarDlg m_dlg;
  int m_nBandHeight = 0;
  BOOL m_bAutoHide = FALSE;
  CFrameWnd* m_pFrame = nullptr;
  int m_nHeight = 0;
};
