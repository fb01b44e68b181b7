#pragma once
// Control bars: the strips a frame lays out along its edges (toolbars,
// status bars, rebars, dialog bars) and the dock bars and docking context
// that let the user move them between the frame's edges and floating
// windows. Each bar takes its strip in answer to WM_SIZEPARENT and updates
// the state of its commands at idle time (WM_IDLEUPDATECMDUI) from its owner.
#include "mfc/ui/barids.h"
#include "mfc/ui/priv.h"
#include "mfc/ui/wnd.h"
#include "mfc/ui/frame.h"
// the control wrappers GetToolBarCtrl, GetStatusBarCtrl and GetReBarCtrl give
#include "mfc/ui/cmn_bars.h"

#include <vector>

class CFrameWnd;
class CDockBar;
class CDockContext;
class CToolBarCtrl;
class CStatusBarCtrl;
class CReBarCtrl;

// Pane styles of status bars.
#ifndef SBPS_NORMAL
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000
#endif

// Button styles of CToolBar: the control's style byte in the low word, its
// state byte in the high word, with "disabled" in place of "enabled".
#ifndef TBBS_BUTTON
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_GROUP 0x0004
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN 0x0008
#define TBBS_AUTOSIZE 0x0010
#define TBBS_NOPREFIX 0x0020
#define TBBS_CHECKED 0x00010000
#define TBBS_PRESSED 0x00020000
#define TBBS_DISABLED 0x00040000
#define TBBS_HIDDEN 0x00080000
#define TBBS_INDETERMINATE 0x00100000
#define TBBS_WRAPPED 0x00200000
#define TBBS_ELLIPSES 0x00400000
#define TBBS_MARKED 0x00800000
#endif

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;

  int GetCount() const { return m_nCount; }
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle);
  // The inner margins between the bar's edges and its contents.
  void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
  void SetBorders(LPCRECT lpRect) { SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }
  CFrameWnd* GetDockingFrame() const;
  BOOL IsFloating() const;
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
  // Sets the state of the bar's commands from pTarget's update handlers.
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
  // The same from any command target: the frame, or the window a bar is
  // placed on that is no frame (a dialog, say). The framework's bars work
  // with any target; a bar that only overrides OnUpdateCmdUI is updated
  // when its target is a frame.
  virtual void OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  // Shows or hides the bar at the next layout of its frame.
  virtual void DelayShow(BOOL bShow);
  virtual BOOL IsVisible() const;
  virtual DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
  virtual BOOL IsDockBar() const { return FALSE; }
  // The edges (CBRS_ALIGN_*) the bar may be docked at; 0 stops docking.
  virtual void EnableDocking(DWORD dwDockStyle);
  virtual void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {}
  virtual void DoPaint(CDC* pDC);
  virtual void DrawBorders(CDC* pDC, CRect& rect);
  virtual void DrawGripper(CDC* pDC, const CRect& rect);
  // Takes the borders, margins and gripper off rect.
  virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;
  // Paints the borders and gripper in the non-client area.
  void EraseNonClient();
  void SetOwner(CWnd* pOwner) { m_hWndOwner = pOwner ? pOwner->m_hWnd : nullptr; }
  CWnd* GetOwner() const { return CWnd::FromHandle(m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd)); }
  // The command id under a point of the client area, or -1.
  virtual INT_PTR OnToolHitTest(CPoint point) const { return -1; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override;

  BOOL m_bAutoDelete = FALSE;
  int m_cxLeftBorder, m_cxRightBorder;
  int m_cyTopBorder, m_cyBottomBorder;
  int m_cxDefaultGap;
  UINT m_nMRUWidth;

  int m_nCount = 0;
  enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
  UINT m_nStateFlags = 0;
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CWnd* m_pDockSite = nullptr;  // a frame, or any window docking is enabled on
  CDockBar* m_pDockBar = nullptr;
  CDockContext* m_pDockContext = nullptr;
  HWND m_hWndOwner = nullptr;
  INT_PTR m_nFlyBy = -1;  // the command whose prompt the owner shows

 protected:
  void PostNcDestroy() override;
  // Parent and owner lookups that do not need the frame class complete.
  CWnd* UpdateTarget() const;
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM);
  afx_msg LRESULT OnInitialUpdate(WPARAM, LPARAM);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint pt);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  DECLARE_MESSAGE_MAP()
};

// ---- toolbars ----
class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0x0800 /*TBSTYLE_FLAT*/,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  void SetHeight(int cyHeight);
  // A TOOLBAR resource (button size and command ids) with the bitmap of the
  // same id.
  BOOL LoadToolBar(LPCSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  BOOL SetBitmap(HBITMAP hbmImageWell);
  // Replaces the buttons: ID_SEPARATOR makes a separator, every other id a
  // button with the next image. NULL ids make nIDCount empty separators.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);
  CString GetButtonText(int nIndex) const;
  void GetButtonText(int nIndex, CString& rString) const { rString = GetButtonText(nIndex); }
  CToolBarCtrl& GetToolBarCtrl() const { return m_control.Of(m_hWnd); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {
    OnUpdateCmdUITarget(pTarget, bDisableIfNoHndler);
  }
  void OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
  void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
  INT_PTR OnToolHitTest(CPoint point) const override;

  HRSRC m_hRsrcImageWell = nullptr;
  HINSTANCE m_hInstImageWell = nullptr;
  HBITMAP m_hbmImageWell = nullptr;
  BOOL m_bDelayedButtonLayout = TRUE;
  CSize m_sizeImage;
  CSize m_sizeButton;

 protected:
  // The size of the buttons laid out in rows (horizontal) or a column, with
  // the bar's borders added.
  CSize CalcLayout(DWORD dwMode, int nLength = -1);
  void WrapButtons(BOOL bVertical);
  BOOL AddReplaceBitmap(HBITMAP hbmImageWell);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  DECLARE_MESSAGE_MAP()

 private:
  // the bar as its control
  CControlWrapper<CToolBarCtrl> m_control;
};

// ---- status bars ----
class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = AFX_IDW_STATUS_BAR);
  // One pane per id: ID_SEPARATOR makes an empty pane (the first one
  // stretches), every other id a pane showing its string resource, as wide
  // as that text. FALSE when a string is missing.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  void GetPaneText(int nIndex, CString& rString) const;
  CString GetPaneText(int nIndex) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  CStatusBarCtrl& GetStatusBarCtrl() const { return m_control.Of(m_hWnd); }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {
    OnUpdateCmdUITarget(pTarget, bDisableIfNoHndler);
  }
  void OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}

  struct AFX_STATUSPANE {
    UINT nID;
    UINT nStyle;
    int cxText;
    CString strText;
  };
  int m_nMinHeight = 0;

 protected:
  std::vector<AFX_STATUSPANE> m_panes;
  AFX_STATUSPANE* _GetPanePtr(int nIndex) const;
  // Sends the pane edges (bUpdateRects) and texts (bUpdateText) to the control.
  void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetTextLength(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // the bar as its control
  CControlWrapper<CStatusBarCtrl> m_control;
};

// ---- rebars ----
class CReBar : public CControlBar {
  DECLARE_DYNAMIC(CReBar)
 public:
  CReBar();
  BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = 0x0400 /*RBS_BANDBORDERS*/,
              DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
              UINT nID = AFX_IDW_REBAR);
  // A band holding pBar; its minimum size is the bar's size.
  BOOL AddBar(CWnd* pBar, LPCSTR pszText = nullptr, CBitmap* pbmp = nullptr,
              DWORD dwStyle = 0x0080 | 0x0020 /*RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP*/);
  BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText = nullptr,
              DWORD dwStyle = 0x0080 /*RBBS_GRIPPERALWAYS*/);
  CReBarCtrl& GetReBarCtrl() const { return m_control.Of(m_hWnd); }
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {
    OnUpdateCmdUITarget(pTarget, bDisableIfNoHndler);
  }
  void OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  BOOL _AddBar(CWnd* pBar, void* pRBBI);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnNcPaint();
  afx_msg void OnPaint() { Default(); }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  afx_msg LRESULT OnNotifyHeight(WPARAM, LPARAM);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()

 private:
  // the bar as its control
  CControlWrapper<CReBarCtrl> m_control;
};

// ---- dialog bars ----
class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar();
  ~CDialogBar() override;
  // The template must describe a child window without WS_VISIBLE.
  virtual BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);
  virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
  }
  CSize m_sizeDefault;  // the template's size
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {
    OnUpdateCmdUITarget(pTarget, bDisableIfNoHndler);
  }
  void OnUpdateCmdUITarget(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
};

// Sets the state of every control of pDialog from pTarget's update
// handlers; buttons without a handler are disabled when asked.
void AFXAPI AfxUpdateDialogControls(CWnd* pDialog, CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

// ---- docking ----
// The strip along one edge of a frame that holds docked bars in rows, or
// the content of a floating frame. m_arrBars holds the bars in row order,
// NULL between rows (and first and last).
class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)
 public:
  explicit CDockBar(BOOL bFloating = FALSE);
  ~CDockBar() override;
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

  BOOL m_bFloating;
  std::vector<void*> m_arrBars;
  BOOL m_bLayoutQuery = FALSE;
  CRect m_rectLayout;

  int GetDockedCount() const;
  virtual int GetDockedVisibleCount() const;
  // Docks pBar into this strip; lpRect (screen) chooses the row and place.
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
  void RemovePlaceHolder(CControlBar* pBar);
  int FindBar(CControlBar* pBar, int nPosExclude = -1) const;
  void ShowAll(BOOL bShow);

  BOOL IsDockBar() const override { return TRUE; }
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {}
  void DoPaint(CDC* pDC) override;
  BOOL IsFloatingDock() const { return m_bFloating; }

 protected:
  // The place in m_arrBars for a bar dropped at ptMid (client).
  int Insert(CControlBar* pBar, CRect rect, CPoint ptMid);
  afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  // The first dock bar of a site also passes the idle update on to the
  // site's floating bars, which are not the site's descendants.
  afx_msg LRESULT OnIdleUpdateFloating(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// Drags a bar by its gripper: the outline follows the mouse, showing where
// the bar would dock (a thin outline) or float (a thick one); Ctrl keeps it
// from docking; Esc cancels.
class CDockContext {
 public:
  explicit CDockContext(CControlBar* pBar);
  virtual ~CDockContext();
  virtual void StartDrag(CPoint pt);
  void Move(CPoint pt);
  void EndDrag();
  void CancelDrag();
  virtual void ToggleDocking();
  BOOL Track();
  void DrawFocusRect(BOOL bRemoveRect = FALSE);
  // The dock bar a rectangle (screen) would dock into, or NULL.
  CDockBar* GetDockBar(DWORD dwOverDockStyle);
  DWORD CanDock();
  void UpdateState(BOOL* pFlag, BOOL bNewValue);

  CPoint m_ptLast;
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bDitherLast = FALSE;
  CRect m_rectDragHorz, m_rectDragVert;
  CRect m_rectFrameDragHorz, m_rectFrameDragVert;
  CControlBar* m_pBar;
  CWnd* m_pDockSite = nullptr;  // a frame, or any window docking is enabled on
  DWORD m_dwDockStyle = 0;
  DWORD m_dwOverDockStyle = 0;
  DWORD m_dwStyle = 0;
  BOOL m_bFlip = FALSE;
  BOOL m_bForceFrame = FALSE;
  BOOL m_bDragging = FALSE;
  BOOL m_bTracking = FALSE;
  CPoint m_ptMRUFloatPos{-1, -1};
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle = 0;
  DWORD m_dwMRUDockingState = 0;
  UINT m_uMRUDockID = 0;
  BOOL m_bCanceled = FALSE;  // the last drag was cancelled

 private:
  BOOL m_bShown = FALSE;  // the outline is on the screen
  HHOOK m_hKeyHook = nullptr;
  HWND m_hWndFocus = nullptr;
  void Release();
  static LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam);
};

// The small floating frame that holds a bar taken off the frame's edges.
class CMiniDockFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
  // Sizes the frame around its dock bar's contents.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  CDockBar m_wndDockBar;
  CWnd* m_pDockSite = nullptr;

 protected:
  void PostNcDestroy() override { delete this; }
  afx_msg void OnClose();
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint pt);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint pt);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// Docking on a dock site (the frame); the frame's EnableDocking,
// DockControlBar, FloatControlBar, ShowControlBar, SaveBarState and
// LoadBarState do their work through these.
void AFXAPI AfxEnableDocking(CWnd* pSite, DWORD dwDockStyle);
// The bar of the site (docked, floating or plain) with id nID, or NULL.
CControlBar* AFXAPI AfxGetControlBar(CWnd* pSite, UINT nID);
// nDockBarID 0: the first of the top, bottom, left and right dock bars the
// bar may dock at. lpRect (screen) chooses the row and place; without it the
// bar gets a row of its own after the others.
void AFXAPI AfxDockControlBar(CWnd* pSite, CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
void AFXAPI AfxDockControlBar(CWnd* pSite, CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
// Floats the bar in a mini frame whose top-left corner is at point (screen);
// dwStyle's alignment gives the floating orientation.
void AFXAPI AfxFloatControlBar(CWnd* pSite, CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
void AFXAPI AfxShowControlBar(CWnd* pSite, CControlBar* pBar, BOOL bShow, BOOL bDelay);
// Where each bar of the site is, in the profile sections "<name>-Bar<n>"
// and "<name>-Summary".
void AFXAPI AfxSaveBarState(CWnd* pSite, LPCSTR lpszProfileName);
void AFXAPI AfxLoadBarState(CWnd* pSite, LPCSTR lpszProfileName);
