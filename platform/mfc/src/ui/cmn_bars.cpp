// The wrappers of the tooltip, toolbar, status bar and rebar controls.
#include "mfc/ui/cmn_bars.h"
#include "ctl_wrap.h"

#include "mfc/ui/gdi.h"

// Wraps four common controls by turning each method call into a window message or a window
// creation call. The tooltip methods share one path: FillInToolInfo builds the structure that
// identifies a tool, the method adds text or a rectangle, and SendMessage delivers it. A tool must
// therefore be addressed later with the same window and ID it was added with. Toolbar, status bar
// and rebar windows are created through ctlwrap::createChild, while the tooltip goes straight to
// CWnd::CreateEx because it is a popup and not a child.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)

// ---- tooltips ----
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) { return CreateEx(pParentWnd, dwStyle, 0); }

// WS_POPUP is forced whatever style the caller gives, so pParentWnd acts as the owner and there is
// no control ID to pass.
BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  return CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, _AfxHwnd(pParentWnd), nullptr, nullptr);
}

// A tool is known to the control by the pair hwnd and uId, and this is where that pair is made. ID
// 0 is reserved for "the window itself": the tool then belongs to the parent and uId holds the
// window handle. With ID 5 the pair is the window itself and 5, and the tool is an area inside
// that window. Changing this mapping would stop deletes and updates from finding tools already
// added.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  memset(&ti, 0, sizeof ti);
  ti.cbSize = sizeof ti;
  HWND h = _AfxHwnd(pWnd);
  if (nIDTool == 0) {
    // the whole window is the tool, known by its handle
    ti.hwnd = ::GetParent(h);
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)h;
  } else {
    ti.hwnd = h;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // Without a rectangle, ti.rect keeps the zeros from FillInToolInfo. The control ignores it for a
  // whole-window tool, so a null rectangle suits ID 0.
  if (lpRectTool) ti.rect = *lpRectTool;
  // the tooltip watches the tool's mouse messages itself
  ti.uFlags |= TTF_SUBCLASS;
  ti.lpszText = (LPSTR)lpszText;
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  // The text is a local string whose buffer lasts only until this call returns.
  return AddTool(pWnd, (LPCSTR)s, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // The message reports no failure here, so the buffer starts empty and an unknown tool yields an
  // empty string. Text is limited to 1024 bytes including the terminator.
  char buf[1024] = "";
  ti.lpszText = buf;
  SendMessage(TTM_GETTEXT, sizeof buf, (LPARAM)&ti);
  str = buf;
}

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& toolInfo, CWnd* pWnd, UINT_PTR nIDTool) const {
  // toolInfo is passed as a TOOLINFO reference, so cbSize and the zero fill cover only that part
  // of it. The text buffer behind it needs its own reset on the next line, and lpszText must point
  // there before the message is sent.
  FillInToolInfo(toolInfo, pWnd, nIDTool);
  toolInfo.szText[0] = 0;
  toolInfo.lpszText = toolInfo.szText;
  return (BOOL)SendMessage(TTM_GETTOOLINFO, 0, (LPARAM)(TOOLINFO*)&toolInfo);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRect) ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const {
  TTHITTESTINFO hi{};
  hi.hwnd = _AfxHwnd(pWnd);
  hi.pt = pt;
  hi.ti.cbSize = sizeof(TOOLINFO);
  // On a miss the caller's structure is left untouched.
  if (!SendMessage(TTM_HITTEST, 0, (LPARAM)&hi)) return FALSE;
  if (lpToolInfo) *lpToolInfo = hi.ti;
  return TRUE;
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString s;
  s.LoadString(nIDText);
  UpdateTipText((LPCSTR)s, pWnd, nIDTool);
}

// ---- toolbar ----
BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!ctlwrap::createChild(this, TOOLBARCLASSNAME, 0, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The control uses this size to tell which TBBUTTON layout the program was built with, so it
  // must be set before any button is added.
  SetButtonStructSize(sizeof(TBBUTTON));
  return TRUE;
}

// Both style arguments are merged into the ordinary window style, and rcBorders has no effect. The
// empty rectangle is enough because a toolbar normally works out its own size.
BOOL CToolBarCtrl::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  (void)rcBorders;
  return Create(dwStyle | dwCtrlStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  // With a module handle, nID is a resource ID. The overload below passes a null module, which
  // makes the control read the same field as a bitmap handle.
  TBADDBITMAP ab{AfxGetResourceHandle(), nBitmapID};
  return (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&ab);
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  TBADDBITMAP ab{nullptr, (UINT_PTR)_AfxGdiHandle(pBitmap)};
  return (int)SendMessage(TB_ADDBITMAP, nNumButtons, (LPARAM)&ab);
}

void CToolBarCtrl::SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  TBSAVEPARAMS sp{hKeyRoot, lpszSubKey, lpszValueName};
  // One message serves both directions: TRUE in wParam saves to the registry and FALSE, in
  // RestoreState, loads from it.
  SendMessage(TB_SAVERESTORE, TRUE, (LPARAM)&sp);
}

void CToolBarCtrl::RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  TBSAVEPARAMS sp{hKeyRoot, lpszSubKey, lpszValueName};
  SendMessage(TB_SAVERESTORE, FALSE, (LPARAM)&sp);
}

int CToolBarCtrl::AddString(UINT nStringID) {
  return (int)SendMessage(TB_ADDSTRING, (WPARAM)AfxGetResourceHandle(), nStringID);
}

CString CToolBarCtrl::GetButtonText(UINT idButton) const {
  CString s;
  // The first send has no buffer and only asks for the length, which excludes the terminator. A
  // length of 4 leads to a 5-byte buffer, while 0 or -1 for an unknown button gives an empty
  // string.
  int n = (int)SendMessage(TB_GETBUTTONTEXT, idButton, 0);
  if (n > 0) {
    SendMessage(TB_GETBUTTONTEXT, idButton, (LPARAM)s.GetBuffer(n + 1));
    s.ReleaseBuffer();
  }
  return s;
}

// ---- status bar ----
BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, STATUSCLASSNAME, 0, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatusBarCtrl::CreateEx(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, const RECT& rect, UINT nID) {
  return ctlwrap::createChild(this, STATUSCLASSNAME, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

// No buffer size goes with the message, so the caller must provide room for the text and its
// terminator, for which GetTextLength can be asked first. The reply packs two values: 0x02000005
// means 5 characters and drawing type 0x0200.
int CStatusBarCtrl::GetText(LPSTR lpszText, int nPane, int* pType) const {
  DWORD r = (DWORD)SendMessage(SB_GETTEXT, nPane, (LPARAM)lpszText);
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  CString s;
  DWORD len = (DWORD)SendMessage(SB_GETTEXTLENGTH, nPane);
  int n = LOWORD(len);
  DWORD r = (DWORD)SendMessage(SB_GETTEXT, nPane, (LPARAM)s.GetBuffer(n + 1));
  s.ReleaseBuffer();
  if (pType) *pType = HIWORD(r);
  return s;
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  DWORD r = (DWORD)SendMessage(SB_GETTEXTLENGTH, nPane);
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
  int b[3] = {0, 0, 0};
  BOOL ok = GetBorders(b);
  nHorz = b[0];
  nVert = b[1];
  nSpacing = b[2];
  return ok;
}

CString CStatusBarCtrl::GetTipText(int nPane) const {
  char buf[512] = "";
  // The low word of wParam selects the pane and the high word gives the buffer size, so longer
  // tips are cut to fit 512 bytes.
  SendMessage(SB_GETTIPTEXT, MAKEWPARAM(nPane, sizeof buf), (LPARAM)buf);
  return CString(buf);
}

BOOL CStatusBarCtrl::OnChildNotify(UINT m, WPARAM w, LPARAM l, LRESULT* r) {
  // The base class sees the notification only when reflectDrawItem did not handle it.
  return ctlwrap::reflectDrawItem(this, m, l, r) || CWnd::OnChildNotify(m, w, l, r);
}

// ---- rebar ----
BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, REBARCLASSNAME, 0, dwStyle, rect, pParentWnd, nID);
}

BOOL CReBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return ctlwrap::createChild(this, REBARCLASSNAME, dwExStyle, dwStyle, rect, pParentWnd, nID);
}

#if __has_include("mfc/ui/cmn_list.h")
CImageList* CReBarCtrl::GetImageList() const {
  REBARINFO ri{sizeof ri, RBIM_IMAGELIST, nullptr};
  if (!GetBarInfo(&ri)) return nullptr;
  // The result may be a temporary wrapper that does not own the list; CImageList::DeleteTempMap
  // ends its life, so callers should not store the pointer.
  return CImageList::FromHandle(ri.himl);
}

BOOL CReBarCtrl::SetImageList(CImageList* pImageList) {
  // A null pImageList becomes a null handle, which asks the rebar to drop its image list.
  REBARINFO ri{sizeof ri, RBIM_IMAGELIST, _AfxImageListHandle(pImageList)};
  return SetBarInfo(&ri);
}
#endif
