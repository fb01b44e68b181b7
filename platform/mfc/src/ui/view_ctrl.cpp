// Views that are controls.
#include "mfc/ui/ctrlview.h"

// Makes a view out of a system control by putting the control's window class and style into the
// creation data before CView sees it.
IMPLEMENT_DYNCREATE(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCSTR lpszClass, DWORD dwStyle)
    : m_strClass(lpszClass ? lpszClass : ""), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!m_strClass.IsEmpty()) cs.lpszClass = m_strClass;
  // the frame's default view style becomes the control's own default
  const DWORD defaultView = WS_CHILD | WS_VISIBLE | WS_BORDER;
  // Matches with or without WS_BORDER; a caller who asked for other styles keeps them.
  if (((DWORD)cs.style | WS_BORDER) == defaultView)
    cs.style = (LONG)(m_dwDefaultStyle & ((DWORD)cs.style | ~WS_VISIBLE));
  // Runs last, so that a WS_BORDER from the control's default also becomes a client edge.
  return CView::PreCreateWindow(cs);
}

#if __has_include("mfc/ui/cmn_list.h")
IMPLEMENT_DYNCREATE(CListView, CCtrlView)
CListView::CListView() : CCtrlView("SysListView32", WS_CHILD | WS_VISIBLE | WS_BORDER) {}
#endif

#if __has_include("mfc/ui/cmn_tree.h")
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)
CTreeView::CTreeView() : CCtrlView("SysTreeView32", WS_CHILD | WS_VISIBLE | WS_BORDER) {}
#endif
