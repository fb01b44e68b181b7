/*
 * Filters the window messages of a page frame and keeps a table from view window to the heap
 * record of its former place. WindowProc decides which messages end here, which go to the page
 * frame and which straight to the default procedure. The table's records are freed on destruction
 * of the window and again, harmlessly on an empty table, in the destructor.
 */
#include "quotation/shell/ChildFrameSplit.h"

IMPLEMENT_DYNCREATE(CChildFrameSplit, CChildFrame)

CChildFrameSplit::~CChildFrameSplit() { FreeMinViews(); }

void CChildFrameSplit::FreeMinViews() {
  POSITION at = m_minViews.GetStartPosition();
  while (at) {
    void* view = nullptr;
    void* info = nullptr;
    m_minViews.GetNextAssoc(at, view, info);
    delete static_cast<CMinViewInfo*>(info);
  }
  m_minViews.RemoveAll();
}

void CChildFrameSplit::SetMinViewInfo(CWnd* view, CMinViewInfo* info) {
  if (!view) {
    delete info;
    return;
  }
  void* old = nullptr;
  if (m_minViews.Lookup(view, old)) {
    // The same record given twice must return here; deleting it would leave a freed pointer in the
    // table.
    if (old == info) return;
    delete static_cast<CMinViewInfo*>(old);
    m_minViews.RemoveKey(view);
  }
  if (info) m_minViews.SetAt(view, info);
}

CMinViewInfo* CChildFrameSplit::FindMinViewInfo(CWnd* view) const {
  void* info = nullptr;
  return m_minViews.Lookup(view, info) ? static_cast<CMinViewInfo*>(info) : nullptr;
}

LRESULT CChildFrameSplit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return 0;  // the pages inside make what they need
    case WM_SIZE:
    case WM_RBUTTONDOWN:
    case WM_CONTEXTMENU:
      return 0;
    case WM_PAINT:
      ValidateRect(nullptr);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_TIMER:
      return CChildFrame::WindowProc(message, wParam, lParam);
    case WM_DESTROY: {
      // The page frame's handlers run first, while the records still exist.
      const LRESULT r = CChildFrame::WindowProc(message, wParam, lParam);
      FreeMinViews();
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_KEYUP:
      return DefWindowProc(message, wParam, lParam);
    default:
      return CChildFrame::WindowProc(message, wParam, lParam);
  }
}
