// The MDI frame with its client window and the MDI child frames: creation
// through the client, activation of child frames and their views, the
// shared menus of templates, the window commands and the command route
// through the active child.
#include "mfc/ui/doctempl.h"

// Lets one frame window hold several document windows inside a system "mdiclient" window. The
// child frame is two parents below the MDI frame, so each side finds the other through the client:
// the frame asks it for the active child, the child walks up its parents. Commands, titles and
// menus go through that active child first and fall back to the frame. Creation must run in order,
// frame, client, then children, since a child is made by a message to the client. When activation
// moves, the client tells the children, and they put their menu and caption on the frame.
void AfxPromptMessage(UINT nID);

// ---- CMDIFrameWnd ----
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_WM_SIZE()
ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;

// A class name set by the caller or a derived class is kept; only an empty one gets the default.
BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // "program - document": no prefix title; the client window has the
  // sunken edge, not the frame
  if (!cs.lpszClass) {
    // The static runs the registration once, on first use, and later frames share the name. The +
    // 1 is the Win32 way to pass a system colour in place of a brush handle.
    static LPCSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_APPWORKSPACE + 1));
    cs.lpszClass = cls;
  }
  return TRUE;
}

// DefFrameProc needs the client's handle because it works with the client on menu commands, focus
// and sizing. The plain default procedure would leave those MDI parts undone.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The menu handle is saved after the base has made the window and before a child can replace the
// menu. Without it the frame could not get its own menu back when the last child goes.
BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, style, parent, pContext)) return FALSE;
  // the menu shown while no child is active
  m_hMenuDefault = ::GetMenu(m_hWnd);
  return TRUE;
}

// Searches the top-level popups from right to left and returns the first that holds a command from
// ID_WINDOW_NEW to 0xE13F. Separators report 0 and nested popups report -1, which as a UINT is
// above the range, so neither matches. Returns null when no popup qualifies.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; i--) {
    HMENU pop = ::GetSubMenu(hMenuBar, i);
    if (!pop) continue;
    int n = ::GetMenuItemCount(pop);
    for (int k = 0; k < n; k++) {
      UINT id = ::GetMenuItemID(pop, k);
      if (id >= ID_WINDOW_NEW && id <= 0xE13F) return pop;
    }
  }
  return nullptr;
}

// The client needs the window menu at creation, because it lists the open children there. A popup
// with known window commands wins over the position rule; with four top-level entries that rule
// takes index 2. A bar with fewer than two entries, or no bar, leaves the client without a list.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* windowMenu = nullptr;
  HMENU bar = ::GetMenu(m_hWnd);
  if (HMENU pop = GetWindowMenuPopup(bar)) {
    windowMenu = CMenu::FromHandle(pop);
  } else if (bar && ::GetMenuItemCount(bar) >= 2) {
    // by the guidelines the window menu is the one before the last (help)
    windowMenu = CMenu::FromHandle(::GetSubMenu(bar, ::GetMenuItemCount(bar) - 2));
  }
  return CreateClient(lpcs, windowMenu);
}

// Makes the client with zero size, as RecalcLayout gives it its place later. Both arguments may be
// null: no create data means no scroll bars to take over, and no menu means no window list.
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu) {
  DWORD style = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr;
  // Children get consecutive ids from this one, and the window menu's entries send them as
  // commands. They must not collide with the program's own command ids.
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  if (lpcs && (lpcs->style & (WS_HSCROLL | WS_VSCROLL))) {
    // the frame's scroll bars move to the client
    style |= (DWORD)lpcs->style & (WS_HSCROLL | WS_VSCROLL);
    // Taken off the frame, or both windows would show scroll bars.
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_NOREDRAW | SWP_FRAMECHANGED);
  }
  // The pane id is how the frame's layout recognises the client as the window that fills the space
  // left by the bars.
  m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, "mdiclient", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                     (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
  if (!m_hWndMDIClient) return FALSE;
  ::BringWindowToTop(m_hWndMDIClient);
  return TRUE;
}

void CMDIFrameWnd::OnSize(UINT nType, int, int) {
  // the layout places the client; the default would give it everything
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// Asks the client each time, so no cached pointer can go stale. The result is null without a
// client, or when the active window has no CMDIChildWnd object. The maximized flag is optional and
// is reset to FALSE when a hidden, pseudo-inactive child is passed over.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  BOOL max = FALSE;
  HWND h = m_hWndMDIClient ? (HWND)::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)&max) : nullptr;
  if (pbMaximized) *pbMaximized = max;
  CMDIChildWnd* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h));
  // a hidden child that has given up its activation doesn't count
  if (child && child->m_bPseudoInactive && !child->IsWindowVisible()) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  return child;
}

// Returns the menu that was replaced, which is not destroyed here. The menu bar has to be redrawn
// after the exchange, as OnMDIActivate does with DrawMenuBar.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU last = (HMENU)::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)pFrameMenu->GetSafeHmenu(),
                                    (LPARAM)pWindowMenu->GetSafeHmenu());
  return CMenu::FromHandle(last);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? (CFrameWnd*)child : (CFrameWnd*)this;
}

// Does nothing without FWS_ADDTOTITLE, which CMDIChildWnd::DestroyWindow uses to hold the caption
// still. The frame's own active document is preferred, then the child's; a child without a
// document gives its window title. A null name leaves the frame with its plain title.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CMDIChildWnd* child = nullptr;
  CDocument* doc = GetActiveDocument();
  // a maximized child's title is added by the client itself
  if (bAddToTitle && (child = MDIGetActive()) != nullptr && !(child->GetStyle() & WS_MAXIMIZE) &&
      (doc || (doc = child->GetActiveDocument()) != nullptr)) {
    UpdateFrameTitleForDocument(doc->GetTitle());
  } else {
    CString title;
    // Points into the buffer of title, so title has to live until the call below.
    LPCSTR name = nullptr;
    // With bAddToTitle FALSE the condition above stops before child is assigned, so child is still
    // null here and no name is added.
    if (child && !(child->GetStyle() & WS_MAXIMIZE)) {
      title = child->GetTitle();
      if (!title.IsEmpty()) name = title;
    }
    UpdateFrameTitleForDocument(name);
  }
}

// The active child decides when there is one, because its document or template may have a menu of
// its own. Otherwise hMenuAlt, or the default saved by LoadFrame, goes to the client with its
// matching window popup.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (CMDIChildWnd* child = MDIGetActive()) {
    child->OnUpdateFrameMenu(TRUE, child, hMenuAlt);
    return;
  }
  if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
  ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)hMenuAlt, (LPARAM)GetWindowMenuPopup(hMenuAlt));
}

HACCEL CMDIFrameWnd::GetDefaultAccelerator() {
  // a document's own table wins over the frame's
  CDocument* doc = GetActiveDocument();
  HACCEL accel = doc ? doc->GetDefaultAccelerator() : nullptr;
  return accel ? accel : m_hAccelTable;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // Calls CWnd directly and skips CFrameWnd, since the accelerator step is done here in its own
  // order: the frame's table first, then the MDI keys.
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
    // the client's own keys (Ctrl+F6, Ctrl+F4) unless a view stands in
    // for the children (print preview)
    if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN))
      if (::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
  }
  return FALSE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // the active child (its view and document) comes first
  if (CMDIChildWnd* child = MDIGetActive())
    if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Reached when there is no active child or the child, with its view and document, left the
  // command unhandled.
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // menus and accelerators reach the active child as its own command first
  if (CMDIChildWnd* child = MDIGetActive())
    if (child->SendMessage(WM_COMMAND, wParam, lParam) != 0) return TRUE;
  // The order matters: a child's handler can override the frame's for the same id, and the default
  // procedure sees only what both left.
  if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  // A zero lParam means a menu or accelerator, not a control. SC_CLOSE, 0xF060, masks to 0xF000
  // and is passed on, while an id such as 0xE130 masks to 0xE000 and is reported as unhandled.
  if (!lParam && (LOWORD(wParam) & 0xF000) == 0xF000) {
    // the window menu's children and a maximized child's buttons
    DefWindowProc(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

// Opens a second frame on the active child's document. The template is needed because it knows
// which frame and view classes to create; a missing document or template and a failed creation
// give the same message.
void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* child = MDIGetActive();
  CDocument* doc = child ? child->GetActiveDocument() : nullptr;
  if (!doc || !doc->GetDocTemplate()) {
    AfxPromptMessage(AFX_IDP_COMMAND_FAILURE);
    return;
  }
  CDocTemplate* t = doc->GetDocTemplate();
  CFrameWnd* frame = t->CreateNewFrame(doc, child);
  if (!frame) {
    AfxPromptMessage(AFX_IDP_COMMAND_FAILURE);
    return;
  }
  // Has to come last: the views must exist and be attached to the document before their first
  // update.
  t->InitialUpdateFrame(frame, doc);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  UINT msg = 0;
  WPARAM wp = 0;
  switch (nID) {
    case ID_WINDOW_ARRANGE:
      msg = WM_MDIICONARRANGE;
      break;
    case ID_WINDOW_CASCADE:
      msg = WM_MDICASCADE;
      break;
    case ID_WINDOW_TILE_HORZ:
      wp = MDITILE_HORIZONTAL;
      msg = WM_MDITILE;
      break;
    case ID_WINDOW_TILE_VERT:
      wp = MDITILE_VERTICAL;
      msg = WM_MDITILE;
      break;
    default:
      // FALSE tells the command routing that the id was not handled, so other targets may still
      // get it.
      return FALSE;
  }
  ::SendMessage(m_hWndMDIClient, msg, wp, 0);
  return TRUE;
}

// A hidden child that gave up its activation counts as none, so these commands are then disabled.
void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// Makes a child without a document template. Returns null if the class is missing, can't be
// created or isn't a CMDIChildWnd.
CMDIChildWnd* CMDIFrameWnd::CreateNewChild(CRuntimeClass* pClass, UINT nResource, HMENU hMenu, HACCEL hAccel) {
  CMDIChildWnd* child = pClass ? dynamic_cast<CMDIChildWnd*>(pClass->CreateObject()) : nullptr;
  if (!child) return nullptr;
  CCreateContext ctx;
  ctx.m_pCurrentFrame = this;
  // Set before LoadFrame because the child puts up its menu during activation. LoadFrame replaces
  // these handles only when the context names a CMultiDocTemplate, and none is set here.
  child->SetHandles(hMenu, hAccel);
  // The child is not deleted on failure: Create ends its life through PostNcDestroy, so the
  // pointer must not be used afterwards.
  if (!child->LoadFrame(nResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &ctx)) return nullptr;
  child->InitialUpdateFrame(nullptr, TRUE);
  return child;
}

// ---- CMDIChildWnd ----
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_MOUSEACTIVATE()
ON_WM_MDIACTIVATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

// The direct parent is the client and the frame is one step above it. Null before the window
// exists or when that window isn't a CMDIFrameWnd, so callers test the result.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  HWND frame = client ? ::GetParent(client) : nullptr;
  return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(frame));
}

// MDI children need this procedure for activation, maximizing and the system menu; it works
// together with DefFrameProc on the frame.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCSTR cls, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* pContext) {
  // Without a given frame the program's main window is used, if it is an MDI frame.
  if (!parent) parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  if (!parent || !parent->m_hWndMDIClient) {
    // No window exists yet, so no WM_NCDESTROY will come to end the object. The call does it by
    // hand, and the caller must not use the object after FALSE.
    PostNcDestroy();
    return FALSE;
  }
  parent->RecalcLayout();  // the client has its place before children go in
  CREATESTRUCT cs{};
  cs.lpszClass = cls;
  cs.lpszName = title;
  cs.style = (LONG)style;
  // The default rectangle's left is CW_USEDEFAULT (the smallest int): it is
  // told apart before any width is taken from it.
  if (rect.left == CW_USEDEFAULT && rect.right == 0 && rect.bottom == 0) {
    cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
  } else {
    cs.x = rect.left;
    cs.y = rect.top;
    // The difference is taken in 64 bits because an extreme left edge would overflow an int. Edges
    // of 100 and 500 give a width of 400.
    cs.cx = (int)((long long)rect.right - rect.left);
    cs.cy = (int)((long long)rect.bottom - rect.top);
  }
  cs.hwndParent = parent->m_hWnd;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = pContext;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = title ? title : "";
  // Filled after PreCreateWindow so that its changes count. The structure has no extended style,
  // parent or menu, so changes to those members of cs don't reach the window.
  MDICREATESTRUCT mcs;
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.hOwner = cs.hInstance;
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  // always made hidden; shown and activated below
  mcs.style = (DWORD)cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
  mcs.lParam = (LPARAM)cs.lpCreateParams;
  // The hook ties this object to the window during WM_MDICREATE, so even the first messages reach
  // its handlers. It must be removed right after the send.
  AfxHookWindowCreate(this);
  HWND h = (HWND)::SendMessage(parent->m_hWndMDIClient, WM_MDICREATE, 0, (LPARAM)&mcs);
  if (!AfxUnhookWindowCreate()) PostNcDestroy();  // the window never came
  // The object may be gone by now, so only locals are read before this return.
  if (!h) return FALSE;
  if (cs.style & WS_VISIBLE) {
    ::BringWindowToTop(h);
    // Minimized is tested first and wins if both style bits are set.
    if (cs.style & WS_MINIMIZE) ShowWindow(SW_SHOWMINIMIZED);
    else if (cs.style & WS_MAXIMIZE) ShowWindow(SW_SHOWMAXIMIZED);
    else ShowWindow(SW_SHOWNORMAL);
    // Activation comes after showing, and the menu refresh last, so the window list shows the
    // final state.
    parent->MDIActivate(this);
    ::SendMessage(parent->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
  return TRUE;
}

// Menu and accelerators are copied from the template before Create, because activation inside
// Create already uses them. A missing resource string leaves an empty title, and a parent that
// isn't an MDI frame is treated as null.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  style |= WS_CHILD;
  // the template's shared menu and accelerators
  if (pContext)
    if (CMultiDocTemplate* t = dynamic_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate)) {
      m_hMenuShared = t->m_hMenuShared;
      m_hAccelTable = t->m_hAccelTable;
    }
  CString full, title;
  if (AfxLoadString(nIDResource, full)) AfxExtractSubString(title, full, CDocTemplate::docName);
  return Create(GetIconWndClass(style, nIDResource), title, style, rectDefault, dynamic_cast<CMDIFrameWnd*>(parent),
                pContext);
}

// The client passes its own MDICREATESTRUCT as the create parameter, so the context lies one level
// deeper than in an ordinary frame: it is the lParam that Create filled.
int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
  MDICREATESTRUCT* mcs = (MDICREATESTRUCT*)lpcs->lpCreateParams;
  return OnCreateHelper(lpcs, mcs ? (CCreateContext*)mcs->lParam : nullptr);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // the frame's caption stays put while the child goes
  CMDIFrameWnd* frame = GetMDIFrame();
  HWND hFrame = frame ? frame->m_hWnd : nullptr;
  // The whole style is saved and later restored. With FWS_ADDTOTITLE off, title updates during the
  // destruction return at once, and one update follows at the end.
  LONG style = hFrame ? ::GetWindowLong(hFrame, GWL_STYLE) : 0;
  if (hFrame) ::SetWindowLong(hFrame, GWL_STYLE, style & ~FWS_ADDTOTITLE);
  // May delete this object, so the lines after it use only locals. The frame could have gone too,
  // hence the IsWindow test.
  MDIDestroy();
  if (hFrame && ::IsWindow(hFrame)) {
    ::SetWindowLong(hFrame, GWL_STYLE, style);
    frame->OnUpdateFrameTitle(TRUE);
  }
  return TRUE;
}

// With -1 and no maximized or minimized state, the value is passed on and the base chooses. The
// child is activated only after the base has shown it, and only if it is really visible.
void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame) return;
  if (nCmdShow == -1) {
    // like the child that was active: maximized stays maximized
    BOOL maximized = FALSE;
    frame->MDIGetActive(&maximized);
    DWORD style = GetStyle();
    if (maximized || (style & WS_MAXIMIZE)) nCmdShow = SW_SHOWMAXIMIZED;
    else if (style & WS_MINIMIZE) nCmdShow = SW_SHOWMINIMIZED;
  }
  CFrameWnd::ActivateFrame(nCmdShow);
  m_bPseudoInactive = FALSE;
  if (IsWindowVisible()) MDIActivate();
  ::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

// Sent to both the child losing activation and the one gaining it. The old view is told before the
// title changes, the new one after. With no successor, bActivate is FALSE and pActivateWnd null,
// so the frame's title drops the document name.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  m_bPseudoInactive = FALSE;
  CView* view = GetActiveView();
  if (!bActivate && view) view->OnActivateView(FALSE, view, view);
  OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
  CMDIFrameWnd* frame = GetMDIFrame();
  // The view is activated only while the frame is the active window, as doing so could otherwise
  // pull the focus from another window.
  if (bActivate && view && frame && frame->m_hWnd == ::GetActiveWindow()) view->OnActivateView(TRUE, view, view);
  OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
  // WM_MDISETMENU does not repaint the menu bar by itself.
  if (frame) frame->DrawMenuBar();
}

// The menu is chosen in the order hMenuAlt, the document's menu, the template's shared menu. When
// activation passes from one child to another, the outgoing one changes nothing and the incoming
// one sets its menu, so the default doesn't flash in between.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (!frame) return;
  if (!hMenuAlt && bActivate)
    if (CDocument* doc = GetActiveDocument()) hMenuAlt = doc->GetDefaultMenu();
  if (!hMenuAlt) hMenuAlt = m_hMenuShared;
  if (hMenuAlt && bActivate) {
    ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)hMenuAlt, (LPARAM)frame->GetWindowMenuPopup(hMenuAlt));
  } else if (!bActivate && !pActivateWnd) {
    // the last child went: the frame's own menu again
    ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)frame->m_hMenuDefault,
                  (LPARAM)frame->GetWindowMenuPopup(frame->m_hMenuDefault));
  }
}

// Updates the frame's caption, then the child's own. Without a document the title stored by Create
// is used.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (frame) frame->OnUpdateFrameTitle(bAddToTitle);
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* doc = GetActiveDocument();
  if (!bAddToTitle) return;
  CString text = doc ? doc->GetTitle() : m_strTitle;
  // The second window on "Report" becomes "Report:2"; a number of zero or less adds nothing.
  if (m_nWindow > 0) text.AppendFormat(":%d", m_nWindow);
  AfxSetWindowText(m_hWnd, text);
}

// The default runs first so that its answer can forbid activation. Otherwise a click anywhere in
// an inactive child activates it.
int CMDIChildWnd::OnMouseActivate(CWnd*, UINT, UINT) {
  int r = (int)Default();
  if (r == MA_NOACTIVATE || r == MA_NOACTIVATEANDEAT) return r;
  CMDIFrameWnd* frame = GetMDIFrame();
  if (frame && frame->MDIGetActive() != this) MDIActivate();
  return r;
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // the frame's caption differs with a maximized child
  if (CMDIFrameWnd* frame = GetMDIFrame())
    if (nType == SIZE_MAXIMIZED || nType == SIZE_RESTORED) frame->OnUpdateFrameTitle(TRUE);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // the child's accelerators, as commands of the MDI frame
  CMDIFrameWnd* frame = GetMDIFrame();
  if (frame && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL accel = GetDefaultAccelerator();
    // Sent to the frame, not to this child: CMDIFrameWnd::OnCommand offers the command to the
    // active child first and can still handle it itself.
    if (accel && ::TranslateAccelerator(frame->m_hWnd, accel, pMsg)) return TRUE;
  }
  return FALSE;
}
