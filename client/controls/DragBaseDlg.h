#pragma once
// What carries the dragging of tabs between the main window's tab panels:
//  - COleDropTargetEx turns the drop-target callbacks into window messages
//    (3000 enter, 3001 over, 3002 drop, 3003 drop-ex, 3004 leave; wParam the
//    COleDropInfo of the call), so that message maps handle drag and drop;
//  - CDragDashWnd is the half-transparent dotted rectangle that shows where
//    a dragged tab would land;
//  - CDragBaseDlg is the base of every page and panel of the main window: it
//    owns a splitter, moves the outline on request (3101), carries out dock
//    commands of its tab controls (3102), reports its minimum size, keeps
//    its tab title in step with the shortcut keys (3139) and brings its tab
//    to the front on request (3136).
#include <afxole.h>
#include <afxwin.h>

#include "client/controls/Splitter.h"
#include "client/controls/TabPopupBaseDlg.h"

class CMyTabCtrl;

constexpr UINT kMsgDragEnter = 3000;
constexpr UINT kMsgDragOver = 3001;
constexpr UINT kMsgDrop = 3002;
constexpr UINT kMsgDropEx = 3003;
constexpr UINT kMsgDragLeave = 3004;
// Show the drag outline at the RECT* of wParam (screen coordinates); an
// empty rectangle hides it.
constexpr UINT kMsgShowDragOutline = 3101;
// Dock command of a tab control: wParam the tab panel, lParam the action.
constexpr UINT kMsgDockCommand = 3102;
// Activate the page of the page kind in wParam.
constexpr UINT kMsgActivatePageKind = 3136;
// The shortcut keys changed.
constexpr UINT kMsgShortcutsChanged = 3139;
// Window group of the draggable pages.
constexpr int kGroupDraggablePages = 51;
// Sent to the tab panels (group 73) when a tab became current; wParam the
// page's title as a std::string*.
constexpr UINT kMsgTabBecameCurrent = 3103;
constexpr int kGroupTabPanels = 73;

// Dock command actions.
constexpr LPARAM kDockPanelEmptied = 4;
constexpr LPARAM kDockPageLeft = 5;
constexpr LPARAM kDockRelayout = 7;

// One drop-target callback's arguments; lives during the message only.
class COleDropInfo : public CObject {
  DECLARE_DYNAMIC(COleDropInfo)
 public:
  COleDropInfo(COleDataObject* data, DWORD keys, DROPEFFECT effect, DROPEFFECT effects, CPoint where)
      : dataObject(data), keyState(keys), dropEffect(effect), dropEffectList(effects), point(where) {}
  COleDataObject* dataObject;
  DWORD keyState;
  DROPEFFECT dropEffect;
  DROPEFFECT dropEffectList;
  CPoint point;
};

class COleDropTargetEx : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, DROPEFFECT effects, CPoint point) override;
  void OnDragLeave(CWnd* wnd) override;
};

// The outline window shown while a tab is dragged over a tab control.
class CDragDashWnd : public CWnd {
 public:
  bool Create(CWnd* owner);
  COLORREF GetKeyColor() const { return m_keyColor; }
  // Shows the window at the screen rectangle, or hides it when empty.
  void ShowAt(const RECT& rect);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  COleDropTargetEx m_dropTarget;
  COLORREF m_keyColor = RGB(255, 255, 255);
};

class CDragBaseDlg : public CTabPopupBaseDlg {
  DECLARE_DYNAMIC(CDragBaseDlg)
 public:
  explicit CDragBaseDlg(CWnd* parent);
  CDragBaseDlg(UINT templateId, CWnd* parent, bool hosted);

  void ApplyColors() override;
  // Asked when the page should refresh its data; empty here.
  virtual void OnRefreshRequest() {}

  CSSplitter& GetSplitter() { return m_splitter; }
  // The minimum size reported to a splitter (the preferred size of the
  // page in the layout).
  void SetMinSize(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
  }
  int GetMinWidth() const { return m_minWidth; }
  int GetMinHeight() const { return m_minHeight; }
  // When false the outline and dock messages are refused.
  void SetDockEnabled(bool enabled) { m_dockEnabled = enabled; }
  bool IsDockEnabled() const { return m_dockEnabled; }
  // The page kind this dialog shows in the main window; -1 for none.
  void SetPageKind(int kind) { m_pageKind = kind; }
  int GetPageKind() const { return m_pageKind; }

  BOOL OnInitDialog() override;

 protected:
  void PostNcDestroy() override;
  afx_msg LRESULT OnShowDragOutline(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDockCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnActivatePageKind(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShortcutsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  // The page kind's name followed by its shortcut, "竞价行情(F1)".
  CString PageTitle() const;
  CMyTabCtrl* ParentTabCtrl() const;
  // Sets the text of this page's tab when a tab control holds it.
  void SetOwnTabTitle(const CString& title);

  CSSplitter m_splitter;
  int m_minWidth = 0;
  int m_minHeight = 0;
  bool m_dockEnabled = true;
  int m_pageKind = -1;
  HWND m_registeredHandle = nullptr;
};
