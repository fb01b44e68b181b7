#pragma once
// The print preview of a report: a top-level frame "打印预览" holding the
// view that prints the report, switched at once to the layer's preview. While
// it is open it stands in for the window that opened it (hidden meanwhile);
// closing it shows that window again and tells the notify window (message
// "CReportDlg::sm_uMsgPrintViewClose"). Printing from the preview prints in
// mode 2 (no footers) and leaves the preview open; a direct print ends the
// frame. The print view keeps its own report, given by the opener.
#include <string>

#include <afxwin.h>

#include <mfc/ui/frame.h>
#include <mfc/ui/print.h>

#include "client/queries/ReportMgr.h"

class CPrintView : public CScrollView, public CReportMgr {
  DECLARE_DYNCREATE(CPrintView)
 public:
  CPrintView() = default;
  void StartPreview();
  bool IsDirectPrint() const { return m_directPrint; }

  void OnDraw(CDC*) override {}
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override { CView::OnPrepareDC(dc, info); }
  BOOL OnPreparePrinting(CPrintInfo* info) override { return DoPreparePrinting(info); }
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  void OnPrint(CDC* dc, CPrintInfo* info) override { Draw(dc, info); }
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  void OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler) override;

 private:
  static void CALLBACK OnPreviewFrameClose(CFrameWnd* frame);
  bool m_directPrint = true;
  int m_printableWidth = 0, m_printableHeight = 0;
};

class CPreviewPrint : public CPreviewView {
  DECLARE_DYNCREATE(CPreviewPrint)
 public:
  void OnPreviewClose() override;
  // The preview bar's print: mode 2, the print command to the print view.
  void PrintFromPreview();
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler) override;
  bool m_closedByFrame = false;
};

class CPrintFrame : public CFrameWnd {
 public:
  explicit CPrintFrame(CWnd* owner);
  // The frame was made (a box said so when not).
  bool IsMade() const { return ::IsWindow(GetSafeHwnd()) && m_printView; }
  void ShowPreview();
  CPrintView* GetPrintView() const { return m_printView; }
  // The owner while its window lives, else null.
  CWnd* GetOwnerWnd() const;
  void SetNotifyWnd(CWnd* notify) { m_notify = notify ? notify->GetSafeHwnd() : nullptr; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  // Handles: either window may go while the preview is open.
  HWND m_owner;
  CPrintView* m_printView = nullptr;
  HWND m_notify = nullptr;
};

// Opens the preview of a statement over `owner`, telling `notify` when it
// closes; the frame, or null when it could not be made.
CPrintFrame* OpenStatementPreview(CWnd* owner, CWnd* notify, int type, const std::string& title,
                                  const RspQueryReportData& data);
// Opens the preview of a take-delivery form over `owner`.
CPrintFrame* OpenTakeGoodsPreview(CWnd* owner, const RspAlmList& data);
