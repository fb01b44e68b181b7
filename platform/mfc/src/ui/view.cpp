// Views: painting through OnPrepareDC/OnDraw, activation inside the frame,
// the command route to the document, and the form view.
#include "mfc/ui/doctempl.h"

namespace {
// The creation context of the form being created: a dialog's WM_CREATE
// carries no parameter of ours.
thread_local CCreateContext* t_formContext = nullptr;
}  // namespace

// Runs a view from its creation to its deletion. OnCreate joins the document named in the creation
// context and the destructor leaves it again; in between, OnPaint prepares the device context and
// draws, and a command the view's own map does not take goes on to the document. The form view
// gets its window from a dialog template, so Create parks its context in a thread-local variable
// for OnCreate to read. It also measures the template to set the extent of the scrolling it
// inherits.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
ON_COMMAND_EX(ID_WINDOW_SPLIT, OnSplitCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateSplitCmd)
ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

// A derived view may fill in lpszClass first; only an empty one gets the default class, registered
// once and then shared.
BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    static LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                            (HBRUSH)(COLOR_WINDOW + 1));
    cs.lpszClass = cls;
  }
  // a bordered view is drawn sunken instead
  if (cs.style & WS_BORDER) {
    cs.style &= ~WS_BORDER;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
  }
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  CCreateContext* ctx = (CCreateContext*)lpcs->lpCreateParams;
  // Must come before any use of ctx, because lpCreateParams of a dialog does not point to a
  // CCreateContext.
  if (dynamic_cast<CFormView*>(this)) ctx = t_formContext;
  if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  CFrameWnd* frame = GetParentFrame();
  // PostNcDestroy deletes this object soon after, so the frame must let go of its pointer now.
  if (frame && frame->GetActiveView() == this) frame->SetActiveView(nullptr);
  Default();
}

// Views have to be allocated with new. CWnd::CreateEx also calls this when PreCreateWindow
// refuses, so the pointer is dead after that failure too.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*) {
  // A sender is taken to show its own change already; the null sender of OnInitialUpdate repaints
  // the view.
  if (pSender != this) Invalidate(TRUE);
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

// The print machinery supplies the real versions of these.
__attribute__((weak)) BOOL CView::DoPreparePrinting(CPrintInfo*) { return FALSE; }
__attribute__((weak)) void CView::OnFilePrint() {}
__attribute__((weak)) void CView::OnFilePrintPreview() {}
__attribute__((weak)) void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CView*) {
  OnEndPrinting(pDC, pInfo);
}

// A dialog owned by the top-level window counts as active too, through GetLastActivePopup.
static BOOL isTopParentActive(const CWnd* w) {
  CWnd* top = w->GetTopLevelParent();
  HWND active = ::GetActiveWindow();
  return top && active && (top->m_hWnd == active || ::GetLastActivePopup(top->m_hWnd) == active);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
  // the active view of an active frame has the focus
  if (bActivate && isTopParentActive(this)) SetFocus();
}

int CView::OnMouseActivate(CWnd*, UINT, UINT) {
  int r = (int)Default();
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  if (CFrameWnd* frame = GetParentFrame()) {
    HWND focus = ::GetFocus();
    // The view is already the active one here, so only the focus has to return. Focus inside a
    // child of the view is not taken away by this branch.
    if (frame->GetActiveView() == this && m_hWnd != focus && !::IsChild(m_hWnd, focus))
      OnActivateView(TRUE, this, this);  // take the focus back
    else frame->SetActiveView(this);
  }
  return r;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

// ---- CFormView ----
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}
CFormView::CFormView(LPCSTR name) : m_lpszTemplateName(name) {}

BOOL CFormView::Create(LPCSTR, LPCSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext) {
  CREATESTRUCT cs{};
  cs.style = (LONG)(dwStyle ? dwStyle : (WS_CHILD | WS_VISIBLE | WS_BORDER));
  if (!PreCreateWindow(cs)) return FALSE;
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, m_lpszTemplateName, RT_DIALOG);
  if (!res && inst) res = ::FindResource(nullptr, m_lpszTemplateName, RT_DIALOG);
  LPCDLGTEMPLATE tmpl = res ? (LPCDLGTEMPLATE)::LockResource(::LoadResource(inst, res)) : nullptr;
  if (!tmpl) return FALSE;
  CCreateContext* saved = t_formContext;
  t_formContext = (CCreateContext*)pContext;
  // The hook attaches this object to the next window made, which is the dialog itself and not one
  // of its controls.
  AfxHookWindowCreate(this);
  HWND h = ::CreateDialogIndirectParam(inst, tmpl, _AfxHwnd(pParentWnd), AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  // Putting the old value back lets one form create another from inside its own creation.
  t_formContext = saved;
  if (!h) {
    if (m_hWnd) Detach();
    return FALSE;
  }
  // the template's style, with the border the frame asked for
  ModifyStyle(WS_BORDER | WS_CAPTION, (DWORD)cs.style & (WS_BORDER | WS_CAPTION));
  ModifyStyleEx(WS_EX_CLIENTEDGE, cs.dwExStyle & WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  SetDlgCtrlID((int)nID);
  CRect rc;
  // Measured before SetWindowPos below: the template's own size is the extent to scroll over,
  // whatever size the frame gives the view.
  GetWindowRect(&rc);
  SetScrollSizes(MM_TEXT, rc.Size());
  SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (cs.style & WS_VISIBLE) ShowWindow(SW_NORMAL);
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CScrollView::OnInitialUpdate();
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
  // the frames' accelerators come before the dialog keys, which would eat them
  for (CFrameWnd* f = GetParentFrame(); f; f = f->GetParentFrame())
    if (f->PreTranslateMessage(pMsg)) return TRUE;
  if (!::GetWindow(m_hWnd, GW_CHILD)) return FALSE;
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  // IsDialogMessage gets only keyboard and mouse input aimed at the form or its descendants.
  if (!input || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
  return ::IsDialogMessage(m_hWnd, pMsg);
}

void CFormView::OnSetFocus(CWnd*) {
  HWND focus = m_hWndFocus;
  // The remembered control may be destroyed or no longer inside the form; then the first tab stop
  // takes the focus.
  if (!focus || !::IsWindow(focus) || !::IsChild(m_hWnd, focus)) focus = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
  if (focus) ::SetFocus(focus);
  else Default();
}
