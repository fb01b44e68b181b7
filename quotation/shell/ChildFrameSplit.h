#pragma once
// A page child frame that leaves the work to what it holds: the pages and
// splitters inside it size, paint and take the mouse themselves. Its own
// window handling is cut to the minimum (creation, sizing, painting,
// erasing and the right button do nothing); keys, characters, timers and
// destruction go to the page frame's own handlers. It keeps the table of the
// minimised views of its page.
#include <afxwin.h>

#include "quotation/shell/ChildFrame.h"

// Where a minimised view of the page was before it was minimised.
struct CMinViewInfo {
  CRect normal;
  int showCommand = SW_SHOWNORMAL;
};

class CChildFrameSplit : public CChildFrame {
  DECLARE_DYNCREATE(CChildFrameSplit)
 public:
  CChildFrameSplit() = default;
  ~CChildFrameSplit() override;

  // The minimised views: the frame owns the records; a view given again
  // replaces its record, a null record removes it.
  void SetMinViewInfo(CWnd* view, CMinViewInfo* info);
  CMinViewInfo* FindMinViewInfo(CWnd* view) const;
  INT_PTR MinViewCount() const { return m_minViews.GetCount(); }

  BOOL PreTranslateMessage(MSG* msg) override { return CFrameWnd::PreTranslateMessage(msg); }
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
  }
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override {
    return CQVChildFrame::OnCreateClient(cs, context);
  }

  // The index of the split view that is current (its top bar's index);
  // -1 before any.
  int16_t m_nCurrentView = -1;
  CBitmap m_bitmap;
  struct {
    int kind = 0;
    int flags = 0;
  } m_state;
  CString m_text;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    return CWnd::OnNotify(wParam, lParam, result);
  }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  void FreeMinViews();

  CMapPtrToPtr m_minViews{10};  // view window -> CMinViewInfo*
};
