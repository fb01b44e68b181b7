/*
 * Runs a report's print preview in a frame of its own. The open functions make the frame, whose
 * WM_CREATE makes the print view, fill that view's report and call ShowPreview, which hides the
 * owner and starts the preview. Printing from the preview goes as a command to the print view,
 * which measures and pages the report before drawing it. Closing runs back along the same chain:
 * the preview ends, the print view destroys the frame, and PostNcDestroy shows the owner again.
 */
#include "client/queries/ReportPreview.h"

#include "client/queries/StatementDlgs.h"

IMPLEMENT_DYNCREATE(CPrintView, CScrollView)
IMPLEMENT_DYNCREATE(CPreviewPrint, CPreviewView)

namespace {
constexpr UINT kPrintCommand = 57607;  // ID_FILE_PRINT

CPrintFrame* FrameOf(CWnd* wnd) {
  for (CWnd* up = wnd; up; up = up->GetParent())
    if (auto* frame = dynamic_cast<CPrintFrame*>(up)) return frame;
  return nullptr;
}

void SetMainWindow(CWnd* wnd) {
  if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = wnd;
}
}  // namespace

// ---- the print view ----

void CPrintView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  m_printableWidth = dc->GetDeviceCaps(HORZRES);
  m_printableHeight = dc->GetDeviceCaps(VERTRES);
  SetPageSize(m_printableWidth, m_printableHeight);
  // The scales are printer pixels per screen pixel: 4800 printable dots against a 1920 pixel
  // screen give 2.5. They and the page size have to be in place before the measuring draw below.
  SetScaleX(static_cast<double>(m_printableWidth) / ::GetSystemMetrics(SM_CXSCREEN));
  SetScaleY(static_cast<double>(m_printableHeight) / ::GetSystemMetrics(SM_CYSCREEN));
  // A measuring draw on the screen gives the content height in these units.
  if (CDC* screen = GetDC()) {
    SetPageCount(1);
    Draw(screen, info);
    ReleaseDC(screen);
  }
  int height = GetContentHeight();
  PreparePages(info, height);
}

void CPrintView::OnEndPrinting(CDC* dc, CPrintInfo* info) {
  CScrollView::OnEndPrinting(dc, info);
  // m_directPrint starts true and StartPreview clears it, so a print sent from the preview does
  // not destroy the frame here.
  if (m_directPrint)
    if (CPrintFrame* frame = FrameOf(this)) frame->DestroyWindow();
}

void CPrintView::OnEndPrintPreview(CDC* dc, CPrintInfo* info, POINT point, CView* view) {
  CScrollView::OnEndPrintPreview(dc, info, point, view);
  if (CPrintFrame* frame = FrameOf(this); frame && ::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
}

BOOL CPrintView::OnCmdMsg(UINT id, int code, void* extra, void* handler) {
  if (id == kPrintCommand && code == CN_COMMAND) {
    // A non-null handler means MFC is asking whether the command is handled, not running it: the
    // answer is TRUE and nothing prints.
    if (!handler) OnFilePrint();
    return TRUE;
  }
  return CScrollView::OnCmdMsg(id, code, extra, handler);
}

void CPrintView::StartPreview() {
  m_directPrint = false;
  // On the heap because MFC keeps the state until the preview ends; it is deleted here just when
  // the preview did not start.
  auto* state = new CPrintPreviewState;
  state->lpfnCloseProc = &CPrintView::OnPreviewFrameClose;
  if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewPrint), state)) {
    AfxMessageBox("命令执行失败。");
    delete state;
  }
}

void CALLBACK CPrintView::OnPreviewFrameClose(CFrameWnd* frame) {
  // During a preview the first pane normally is the preview view; the active view is the fallback
  // when that lookup gives another class.
  auto* preview = dynamic_cast<CPreviewPrint*>(CWnd::FromHandle(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
  if (!preview) preview = dynamic_cast<CPreviewPrint*>(frame->GetActiveView());
  if (!preview) return;
  preview->m_closedByFrame = true;
  preview->OnPreviewClose();
}

// ---- the preview ----

void CPreviewPrint::OnPreviewClose() {
  CPrintFrame* frame = FrameOf(this);
  // MFC ends the application when its main window is destroyed, so the owner takes that place
  // before the frame goes.
  if (frame) SetMainWindow(frame->GetOwnerWnd());
  // Ending the preview ends the frame through the print view, and with its
  // window the frame object and this view go: only the handle is asked after.
  const HWND frameWindow = frame ? frame->GetSafeHwnd() : nullptr;
  // Copied now, as the member cannot be read once the base call has freed this view. True means
  // the frame's own close is under way, and the destroy below is left out.
  const bool byFrame = m_closedByFrame;
  CPreviewView::OnPreviewClose();
  if (!byFrame && frameWindow && ::IsWindow(frameWindow)) ::DestroyWindow(frameWindow);
}

void CPreviewPrint::PrintFromPreview() {
  CPrintFrame* frame = FrameOf(this);
  if (!frame || !frame->GetPrintView()) return;
  // Set before the command, since SendMessage returns only after the print view has handled it.
  frame->GetPrintView()->SetPrintMode(kPrintFromPreview);
  frame->GetPrintView()->SendMessage(WM_COMMAND, kPrintCommand, 0);
}

BOOL CPreviewPrint::OnCmdMsg(UINT id, int code, void* extra, void* handler) {
  if (code == CN_COMMAND && !handler) {
    if (id == AFX_ID_PREVIEW_PRINT) {
      PrintFromPreview();
      return TRUE;
    }
    if (id == AFX_ID_PREVIEW_CLOSE) {
      OnPreviewClose();
      return TRUE;
    }
  }
  return CPreviewView::OnCmdMsg(id, code, extra, handler);
}

// ---- the frame ----

CPrintFrame::CPrintFrame(CWnd* owner) : m_owner(owner ? owner->GetSafeHwnd() : nullptr) {
  if (!Create(nullptr, "打印预览", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600))) {
    ::MessageBox(nullptr, "Failed to create view window\n", "", MB_OK);
    return;
  }
  CenterWindow();
}

LRESULT CPrintFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      if (CFrameWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      CCreateContext context;
      context.m_pNewViewClass = RUNTIME_CLASS(CPrintView);
      // Made inside WM_CREATE, so IsMade can be asked as soon as the constructor returns; the -1
      // below makes the window's creation fail.
      m_printView = dynamic_cast<CPrintView*>(CreateView(&context, AFX_IDW_PANE_FIRST));
      return m_printView ? 0 : -1;
    }
    case WM_DESTROY:
      // Sent, not posted: the notify window handles it before the base class goes on with the
      // destruction.
      if (m_notify && ::IsWindow(m_notify)) ::SendMessage(m_notify, PrintViewCloseMessage(), 0, 0);
      break;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

CWnd* CPrintFrame::GetOwnerWnd() const {
  // FromHandlePermanent gives null for a window without a lasting CWnd, so no temporary object
  // becomes the application's main window.
  return m_owner && ::IsWindow(m_owner) ? CWnd::FromHandlePermanent(m_owner) : nullptr;
}

void CPrintFrame::PostNcDestroy() {
  // Owner and handle go into locals first, because the base call frees this object and its
  // members.
  CWnd* owner = GetOwnerWnd();
  const HWND ownerWindow = m_owner;
  CFrameWnd::PostNcDestroy();  // deletes the frame
  SetMainWindow(owner);
  if (ownerWindow && ::IsWindow(ownerWindow)) ::ShowWindow(ownerWindow, SW_SHOW);
}

void CPrintFrame::ShowPreview() {
  if (!m_printView) return;
  m_printView->ShowWindow(SW_SHOW);
  SetActiveView(m_printView);
  if (CWnd* owner = GetOwnerWnd()) {
    SetIcon(owner->GetIcon(FALSE), FALSE);
    SetIcon(owner->GetIcon(TRUE), TRUE);
  }
  ShowWindow(SW_SHOWMAXIMIZED);
  if (m_owner && ::IsWindow(m_owner)) ::ShowWindow(m_owner, SW_HIDE);
  // MFC builds the preview inside the application's main window, so the frame must hold that place
  // before StartPreview.
  SetMainWindow(this);
  m_printView->StartPreview();
}

CPrintFrame* OpenStatementPreview(CWnd* owner, CWnd* notify, int type, const std::string& title,
                                  const RspQueryReportData& data) {
  auto* frame = new CPrintFrame(owner);
  if (!frame->IsMade()) {
    if (!::IsWindow(frame->GetSafeHwnd())) delete frame;
    return nullptr;
  }
  frame->SetNotifyWnd(notify);
  CPrintView* view = frame->GetPrintView();
  // The type comes first, since the setters after it go to the report it selects; all of them
  // precede ShowPreview, which starts the preview.
  view->SetReportType(type);
  view->SetTitle(title.c_str());
  view->SetPrintMode(kPrintPreview);
  view->SetReportData(data);
  frame->ShowPreview();
  // The frame deletes itself when its window goes, so the caller must not delete it.
  return frame;
}

CPrintFrame* OpenTakeGoodsPreview(CWnd* owner, const RspAlmList& data) {
  auto* frame = new CPrintFrame(owner);
  if (!frame->IsMade()) {
    if (!::IsWindow(frame->GetSafeHwnd())) delete frame;
    return nullptr;
  }
  CPrintView* view = frame->GetPrintView();
  view->SetReportType(kReportTakeGoods);
  view->SetPrintMode(kPrintPreview);
  view->SetData(data);
  frame->ShowPreview();
  return frame;
}
