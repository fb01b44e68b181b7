// Frame windows: creation from resources, the view pane, the layout of bars
// around it, the command route, command states of menus and bars, the
// message bar, titles, closing and modal state.
#include "mfc/ui/ctrlbar.h"
#include "mfc/ui/doctempl.h"

#include <algorithm>
#include <vector>

namespace {
// A command's state as the update handlers leave it; used to refuse a
// command that has become disabled before it is routed.
class CTestCmdUI : public CCmdUI {
 public:
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

BOOL loadStringProc(UINT nID, CString& s) { return AfxLoadString(nID, s); }
// CString::LoadString finds the program's string table through the window
// layer once frames are in use.
struct InstallLoadString {
  InstallLoadString() { AfxSetLoadStringProc(loadStringProc); }
} g_installLoadString;
}  // namespace

BOOL AFXAPI AfxLoadString(UINT nID, CString& rString) {
  char buf[2048];
  int n = ::LoadString(AfxGetResourceHandle(), nID, buf, (int)sizeof buf);
  if (n <= 0 && AfxGetResourceHandle()) n = ::LoadString(nullptr, nID, buf, (int)sizeof buf);
  if (n <= 0) {
    rString.Empty();
    return FALSE;
  }
  rString = CString(buf, n);
  return TRUE;
}

BOOL AFXAPI AfxExtractSubString(CString& rString, LPCSTR full, int iSub, char sep) {
  rString.Empty();
  if (!full) return FALSE;
  const char* p = full;
  while (iSub-- > 0) {
    p = strchr(p, sep);
    if (!p) return FALSE;
    ++p;
  }
  const char* e = strchr(p, sep);
  rString = e ? CString(p, (int)(e - p)) : CString(p);
  return TRUE;
}

static void formatString(CString& out, LPCSTR tmpl, LPCSTR const* args, int n) {
  out.Empty();
  for (const char* p = tmpl; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      if (i < n) {
        out += args[i] ? args[i] : "";
        ++p;
        continue;
      }
    }
    out += *p;
  }
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  CString t;
  AfxLoadString(nIDS, t);
  LPCSTR a[1] = {lpsz1};
  formatString(rString, t, a, 1);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString t;
  AfxLoadString(nIDS, t);
  LPCSTR a[2] = {lpsz1, lpsz2};
  formatString(rString, t, a, 2);
}

// ---- CWnd helpers that concern frames ----
CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h))
    if (CFrameWnd* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  CFrameWnd* f = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(this));
  if (!f) f = GetParentFrame();
  while (f) {
    CFrameWnd* up = f->GetParentFrame();
    if (!up) break;
    f = up;
  }
  return f;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  HWND c = ::GetDlgItem(m_hWnd, nID);
  if (c && ::GetParent(c) == m_hWnd) {
    if (!bOnlyPerm) return FromHandle(c);
    if (CWnd* w = FromHandlePermanent(c)) return w;
  }
  for (c = ::GetTopWindow(m_hWnd); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    CWnd tmp;
    tmp.m_hWnd = c;
    CWnd* w = tmp.GetDescendantWindow(nID, bOnlyPerm);
    tmp.m_hWnd = nullptr;
    if (w) return w;
  }
  return nullptr;
}

// ---- CFrameWnd ----
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_ERASEBKGND()
ON_WM_INITMENUPOPUP()
ON_WM_MENUSELECT()
ON_WM_ENTERIDLE()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() { delete[] m_phWndDisable; }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) {
    static LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    cs.lpszClass = cls;
  }
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  // the frame draws the sunken edge around its view
  if (!(cs.style & WS_CHILD)) cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

LPCSTR CFrameWnd::GetIconWndClass(DWORD, UINT nIDResource) {
  // (LoadIcon with no instance would mean the system's icons)
  HICON icon =
      (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  if (!icon) return nullptr;  // PreCreateWindow picks the plain class
  return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1), icon);
}

BOOL CFrameWnd::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rect, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, CCreateContext* pContext) {
  HMENU menu = nullptr;
  if (menuName) {
    menu = ::LoadMenu(AfxGetResourceHandle(), menuName);
    if (!menu && AfxGetResourceHandle()) menu = ::LoadMenu(nullptr, menuName);
    if (!menu) {
      PostNcDestroy();
      return FALSE;
    }
  }
  m_strTitle = name ? name : "";
  // The default rectangle's left is CW_USEDEFAULT (the smallest int): it is
  // told apart before any width is taken from it.
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  if (!(rect.left == CW_USEDEFAULT && rect.right == 0 && rect.bottom == 0)) {
    x = rect.left;
    y = rect.top;
    cx = (int)((long long)rect.right - rect.left);
    cy = (int)((long long)rect.bottom - rect.top);
  }
  if (!CreateEx(exStyle, cls, name, style, x, y, cx, cy, _AfxHwnd(parent), menu, (LPVOID)pContext)) {
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), name);
  if (!m_hAccelTable && AfxGetResourceHandle()) m_hAccelTable = ::LoadAccelerators(nullptr, name);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  if (AfxLoadString(nIDResource, full)) AfxExtractSubString(m_strTitle, full, 0);
  LPCSTR cls = GetIconWndClass(style, nIDResource);
  CString title = m_strTitle;
  // a frame without a menu resource is still a frame
  LPCSTR menuName = MAKEINTRESOURCE(nIDResource);
  HMENU probe = ::LoadMenu(AfxGetResourceHandle(), menuName);
  if (!probe && AfxGetResourceHandle()) probe = ::LoadMenu(nullptr, menuName);
  if (probe) ::DestroyMenu(probe);
  else menuName = nullptr;
  if (!Create(cls, title, style, rectDefault, parent, menuName, 0, pContext)) return FALSE;
  m_hMenuDefault = ::GetMenu(m_hWnd);
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) { return OnCreateHelper(lpcs, (CCreateContext*)lpcs->lpCreateParams); }

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // the message bar starts with the idle prompt
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* obj = pContext->m_pNewViewClass->CreateObject();
  CWnd* view = dynamic_cast<CWnd*>(obj);
  if (!view) {
    delete obj;
    return nullptr;
  }
  // A view that fails has deleted itself (PostNcDestroy), so it is told
  // apart before it is created and never touched after a failure; any other
  // window object is deleted here.
  const bool deletesItself = dynamic_cast<CView*>(view) != nullptr;
  bool created =
      view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, nID, pContext);
  if (!created) {
    if (!deletesItself && !view->m_hWnd) delete view;
    return nullptr;
  }
  // with a sunken view the frame drops its own edge
  if (view->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // the view covers the client area; erasing it first would flicker
  if (m_pViewActive) return TRUE;
  (void)pDC;
  return (BOOL)Default();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  m_pViewActive = nullptr;  // no view is active while the old one hears of it
  if (pViewOld) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* v = GetActiveView();
  return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (!(GetStyle() & WS_CHILD)) {
    ::BringWindowToTop(m_hWnd);
    HWND last = ::GetLastActivePopup(m_hWnd);
    if (last && last != m_hWnd) ::BringWindowToTop(last);
  }
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* view = nullptr;
  if (!GetActiveView()) {
    view = dynamic_cast<CView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
    if (view) SetActiveView(view, FALSE);
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (view) view->OnActivateFrame(WA_INACTIVE, this);
    int show = -1;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
      show = app->m_nCmdShow;
      app->m_nCmdShow = -1;  // only the first time
    }
    ActivateFrame(show);
    if (view) view->OnActivateView(TRUE, view, view);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

LRESULT CFrameWnd::OnInitialUpdateMsg(WPARAM, LPARAM) {
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return 0;
}

// ---- titles ----
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && doc) UpdateFrameTitleForDocument(doc->GetTitle());
  else UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR docName) {
  CString text;
  if (GetStyle() & FWS_PREFIXTITLE) {
    // "document:n - program"
    if (docName) {
      text = docName;
      if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
      text += " - ";
    }
    text += m_strTitle;
  } else {
    text = m_strTitle;
    if (docName) {
      text += " - ";
      text += docName;
      if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
    }
  }
  AfxSetWindowText(m_hWnd, text);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (!hMenuAlt)
    if (CDocument* doc = GetActiveDocument()) hMenuAlt = doc->GetDefaultMenu();
  if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
  if (::GetMenu(m_hWnd) != hMenuAlt) ::SetMenu(m_hWnd, hMenuAlt);
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
  HACCEL accel = m_hAccelTable;
  if (!accel)
    if (CDocument* doc = GetActiveDocument()) accel = doc->GetDefaultAccelerator();
  return accel;
}

// ---- the command route ----
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // the active view (and through it the document), the frame, the program
  if (CView* view = GetActiveView())
    if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWinApp* app = AfxGetApp())
    if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  if (!lParam && nID != 0) {
    // a menu item or accelerator whose command has become disabled since
    // the menu was shown does nothing
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled) return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL accel = GetDefaultAccelerator();
    return accel && ::TranslateAccelerator(m_hWnd, accel, pMsg);
  }
  return FALSE;
}

// ---- command states ----
void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  Default();
  if (bSysMenu || !pMenu) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  const int items = pMenu->GetMenuItemCount();
  if (items <= 0) return;
  state.m_nIndexMax = (UINT)items;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) {
      // a pop-up: its first item decides (never disabled for want of a handler)
      state.m_pSubMenu = pMenu->GetSubMenu((int)state.m_nIndex);
      if (!state.m_pSubMenu || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 || state.m_nID == (UINT)-1)
        continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // an update handler may have removed or added items
    UINT count = (UINT)std::max(0, pMenu->GetMenuItemCount());
    if (count < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - count);
      while (state.m_nIndex < count && pMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = count;
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (m_nIdleFlags & idleMenu) OnUpdateFrameMenu(nullptr);
  if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
  if (m_nIdleFlags & idleLayout) {
    RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    UpdateWindow();
  }
  m_nIdleFlags = 0;
  return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* bar = GetControlBar(pCmdUI->m_nID);
  if (!bar) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* bar = GetControlBar(nID);
  if (!bar) return FALSE;
  ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}

// GetControlBar and ShowControlBar live with the docking code (dock.cpp),
// which knows the bars that float in frames of their own.

// ---- the message bar ----
CWnd* CFrameWnd::GetMessageBar() {
  if (CWnd* bar = GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE)) return bar;
  // a child frame shows its prompts in the main frame's bar
  CFrameWnd* top = GetTopLevelFrame();
  if (top && top != this) return top->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
  return nullptr;
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CString full;
  if (AfxLoadString(nID, full)) {
    AfxExtractSubString(rMessage, full, 0);
  } else if (nID == AFX_IDS_IDLEMESSAGE) {
    rMessage = "Ready";
  } else {
    rMessage.Empty();
  }
}

void CFrameWnd::SetMessageText(LPCSTR text) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)text); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT last = m_nIDLastMessage;
  if (CWnd* bar = GetMessageBar()) {
    CString msg;
    LPCSTR text = nullptr;
    if (lParam) {
      text = (LPCSTR)lParam;
    } else if (wParam) {
      GetMessageString((UINT)wParam, msg);
      text = msg;
    }
    ::SetWindowText(bar->m_hWnd, text ? text : "");
    if (CFrameWnd* owner = bar->GetParentFrame()) {
      owner->m_nIDLastMessage = (UINT)wParam;
      owner->m_nIDTracking = (UINT)wParam;
    }
  }
  m_nIDLastMessage = (UINT)wParam;
  m_nIDTracking = (UINT)wParam;
  return (LRESULT)last;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  CFrameWnd* top = GetTopLevelFrame();
  if (!top) top = this;
  if (nFlags == 0xFFFF && !hSysMenu) {
    // the menu closed: back to the idle prompt
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    top->SendMessage(WM_SETMESSAGESTRING, (WPARAM)m_nIDTracking);
    return;
  }
  if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) m_nIDTracking = 0;
  else if (nItemID >= 0xF000 && nItemID < 0xF1F0)
    m_nIDTracking = AFX_IDS_SCFIRST + ((nItemID - 0xF000) >> 4);  // system commands
  else if (nItemID >= AFX_IDM_FIRST_MDICHILD) m_nIDTracking = AFX_IDS_MDICHILD;
  else m_nIDTracking = nItemID;
  // the prompt changes as the selection moves
  if (m_nIDTracking != m_nIDLastMessage) top->SendMessage(WM_SETMESSAGESTRING, (WPARAM)m_nIDTracking);
  m_nIDLastMessage = m_nIDTracking;
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd*) {
  Default();
  if (nWhy != MSGF_MENU || m_nIDTracking == m_nIDLastMessage) return;
  SetMessageText(m_nIDTracking);
}

// ---- focus and activation ----
void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
  else Default();
}

void CFrameWnd::OnActivate(UINT nState, CWnd*, BOOL bMinimized) {
  Default();
  CView* view = GetActiveView();
  if (!view) {
    CFrameWnd* f = GetActiveFrame();
    if (f && f != this) view = f->GetActiveView();
  }
  if (view) {
    if (nState != WA_INACTIVE && !bMinimized) view->OnActivateView(TRUE, view, view);
    view->OnActivateFrame(nState, this);
  }
}

// ---- closing ----
__attribute__((weak)) void CFrameWnd::OnSetPreviewMode(BOOL, CPrintPreviewState*) {}

void CFrameWnd::OnClose() {
  if (m_lpfnCloseProc) {
    // a preview is showing: close that first
    (*m_lpfnCloseProc)(this);
    return;
  }
  CDocument* doc = GetActiveDocument();
  if (doc && !doc->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // the main frame ends the program: every document is saved or dropped
    if (!doc && !app->SaveAllModified()) return;
    app->HideApplication();
    app->CloseAllDocuments(FALSE);
    // closing the documents may have destroyed this window already
    if (!app->m_pMainWnd) return;
    doc = nullptr;
  }
  if (doc && doc->m_bAutoDelete) {
    // the last frame of a document closes the document instead
    bool otherFrame = false;
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
      CView* v = doc->GetNextView(pos);
      if (v->GetParentFrame() != this) {
        otherFrame = true;
        break;
      }
    }
    if (!otherFrame) {
      doc->OnCloseDocument();
      return;
    }
    doc->PreCloseFrame(this);
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // the shared menus of templates are not the window's to destroy
  if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  Default();
}

void CFrameWnd::OnNcDestroy() {
  // the main window's end ends the thread's message loop
  CWinThread* thread = AfxGetThread();
  if (thread && thread->m_pMainWnd == this) {
    ::PostQuitMessage(0);
    thread->m_pMainWnd = nullptr;
  }
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  HMENU menu = m_hMenuDefault;
  CWnd::OnNcDestroy();  // ends in PostNcDestroy, which deletes the object
  if (menu && ::IsMenu(menu)) ::DestroyMenu(menu);
}

void CFrameWnd::PostNcDestroy() { delete this; }

// ---- modal state ----
void CFrameWnd::BeginModalState() {
  if (m_cModalStack++ > 0) return;
  // this frame and the enabled top-level windows it owns
  std::vector<HWND> tops, off;
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        ((std::vector<HWND>*)l)->push_back(h);
        return TRUE;
      },
      (LPARAM)&tops);
  for (HWND h : tops) {
    if (h == m_hWnd || !::IsWindowEnabled(h)) continue;
    HWND owner = ::GetWindow(h, GW_OWNER);
    while (owner && owner != m_hWnd) owner = ::GetWindow(owner, GW_OWNER);
    if (owner == m_hWnd && ::SendMessage(h, WM_DISABLEMODAL, 0, 0) == 0) off.push_back(h);
  }
  delete[] m_phWndDisable;
  m_phWndDisable = new HWND[off.size() + 1];
  for (size_t i = 0; i < off.size(); i++) {
    m_phWndDisable[i] = off[i];
    ::EnableWindow(off[i], FALSE);
  }
  m_phWndDisable[off.size()] = nullptr;
  EnableWindow(FALSE);
}

void CFrameWnd::EndModalState() {
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  if (m_phWndDisable) {
    for (HWND* p = m_phWndDisable; *p; ++p)
      if (::IsWindow(*p)) ::EnableWindow(*p, TRUE);
    delete[] m_phWndDisable;
    m_phWndDisable = nullptr;
  }
  EnableWindow(TRUE);
}
