#pragma once
// Views that are controls: the view window is the control itself (created
// with the control's class and subclassed), so the control paints and
// handles input and the view's notifications come back reflected.
#include "mfc/ui/view.h"

class CCtrlView : public CView {
  DECLARE_DYNCREATE(CCtrlView)
 public:
  CCtrlView(LPCSTR lpszClass = nullptr, DWORD dwStyle = 0);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC*) override {}  // the control draws itself

  CString m_strClass;
  DWORD m_dwDefaultStyle;

 protected:
  afx_msg void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()
};

#if __has_include("mfc/ui/cmn_list.h")
#include "mfc/ui/cmn_list.h"
// A view that is a "SysListView32" control.
class CListView : public CCtrlView {
  DECLARE_DYNCREATE(CListView)
 public:
  CListView();
  // The view as its control: a wrapper over the view's window.
  CListCtrl& GetListCtrl() const { return m_control.Of(m_hWnd); }

 private:
  CControlWrapper<CListCtrl> m_control;
};
#endif

#if __has_include("mfc/ui/cmn_tree.h")
#include "mfc/ui/cmn_tree.h"
// A view that is a "SysTreeView32" control.
class CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  CTreeCtrl& GetTreeCtrl() const { return m_control.Of(m_hWnd); }

 private:
  CControlWrapper<CTreeCtrl> m_control;
};
#endif
