/*
 * Puts C++ objects in front of Win32 window and menu handles and declares the path a message takes
 * from the system to their handlers. Many members are thin inline calls on the stored handle, so
 * they keep the Win32 results and failure values and need a handle that is already attached.
 * Messages enter at AfxWndProc, go through CWnd's virtual functions and message maps, and fall
 * back to the window's original procedure; requests sent to a parent can return to the control
 * through OnChildNotify. Dialogs exchange data with their controls through a CDataExchange.
 * Getters built on FromHandle may return temporary objects, so their results are for immediate
 * use, not for storing.
 */
#pragma once
// Windows of the framework: command targets, CWnd with its message map,
// the control wrappers, menus, dialogs with data exchange, and the
// application and thread objects.
#include <typeinfo>

#include "mfc/ui/gdi.h"
#include "mfc/ui/msgmap.h"

class CWnd;
class CMenu;
class CScrollBar;
class CDataExchange;
class CDocManager;
class CFrameWnd;
class CDocTemplate;
class CDocument;
class CRecentFileList;

// Win32 has a separate WM_CTLCOLOR message for each kind of control. Here the kind is a number
// beside the window and the DC, in the form OnCtlColor takes it.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};

// Thrown (as a pointer) when data exchange fails validation; the user has
// already been told why.
class CUserException : public CSimpleException {
 public:
  CUserException() = default;
};
// Control does not come back from this call, so a caller needs no return value or cleanup code
// after it; cleanup belongs in destructors that run while the exception unwinds.
[[noreturn]] void AFXAPI AfxThrowUserException();

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  // Looks the command up in this object's message map; TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  void BeginWaitCursor() {}
  void EndWaitCursor() {}
  void RestoreWaitCursor() {}

 protected:
  // The static function names the map of one class, while the virtual GetMessageMap gives the map
  // of the object's actual class. A lookup has to start from the virtual one, or entries of
  // derived classes would be passed over.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The map functions are protected, and C++ lets a derived class use protected members only
  // through its own type. The friendship lets CWnd search the map of another command target as
  // well.
  friend class CWnd;
  // Finds the entry for (message, code, id) along the class chain.
  static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT nMsg, UINT nCode, UINT nID);
};

// The state of a menu item or control during the update of command states.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;
  // Starts FALSE for a new object. It records that a handler has decided the enabled state, which
  // DoUpdate needs to tell an item nobody enabled or disabled from one that was set on purpose.
  BOOL m_bEnableChanged = FALSE;
  // ContinueRouting sets this to TRUE to say that a handler ran but the search for a further
  // handler should go on.
  BOOL m_bContinueRouting = FALSE;
  UINT m_nIndexMax = 0;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  // 0 is unchecked, 1 checked and 2 the indeterminate state of a three-state control.
  virtual void SetCheck(int nCheck = 1);
  // Reduces the radio state to SetCheck(1) or SetCheck(0). A derived class that overrides just
  // SetCheck therefore receives radio updates too, but sees them as plain checks.
  virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
  virtual void SetText(LPCSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // The target is the object asked for an update handler. With disableIfNoHandler set, an item
  // without a command handler ends up greyed.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Declared ahead of CWnd because its inline members turn their window pointer arguments into
// handles through this function.
HWND AFXAPI _AfxHwnd(const CWnd* p);
HMENU AFXAPI _AfxHmenu(const CMenu* p);

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  // Null while no window is attached. The inline wrappers below pass it to Win32 as it stands, so
  // calls made before creation or after destruction reach the system with a null handle.
  HWND m_hWnd = nullptr;
  CWnd();
  ~CWnd() override;

  operator HWND() const { return _AfxHwnd(this); }
  HWND GetSafeHwnd() const { return _AfxHwnd(this); }
  // Compares handles, not object addresses: a permanent object and a wrapper for the same window
  // are equal. Two objects that both have no window are equal as well, since null equals null.
  bool operator==(const CWnd& w) const { return w.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& w) const { return w.m_hWnd != m_hWnd; }

  // handle maps: the permanent object of a window, or a temporary one that
  // lives until the thread's next idle time; a temporary is of the control
  // class the window's class names (a CComboBox for a "ComboBox"), or CWnd
  static CWnd* PASCAL FromHandle(HWND h);
  // Finds the long-lived object tied to the handle without creating a temporary, so a null result
  // means that no such object exists for the window in this thread.
  static CWnd* PASCAL FromHandlePermanent(HWND h);
  static void PASCAL DeleteTempMap();
  // Ties this object to an existing window in the handle map but leaves the window procedure
  // alone. To receive the window's messages as well, SubclassWindow is the call to use.
  BOOL Attach(HWND h);
  HWND Detach();
  // Attaches and also routes the window's messages to this object. The former procedure is kept in
  // m_pfnSuper so that unhandled messages still reach the control's own code.
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT nID, CWnd* parent);
  HWND UnsubclassWindow();

  // creation and destruction
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, void* pContext = nullptr);
  // The last handle has two meanings, as in Win32: for a child window it is the control id cast to
  // HMENU, for a top-level window it is the menu.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int cx, int cy, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // Runs before the window exists, so styles, class and position in cs can still be changed, but
  // m_hWnd cannot be used yet. Returning FALSE stops the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // A hook for setup that must also happen when the object takes over an existing window, as a
  // dialog control does. WM_CREATE was sent to such a window long before and will not reach this
  // object.
  virtual void PreSubclassWindow() {}
  // The last hook after the window is gone, and thus the place where an object made with new may
  // delete itself. The body is empty because many windows are members or locals that their holder
  // destroys.
  virtual void PostNcDestroy() {}

  // message handling
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means the message was handled and its answer is in *pResult. FALSE leaves it to the
  // default processing.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // FALSE lets the message go on to translation and dispatch; an override that returns TRUE has
  // consumed it.
  virtual BOOL PreTranslateMessage(MSG* pMsg) { return FALSE; }
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Lets a control answer a message that Windows sent to its parent. TRUE with *pResult filled in
  // stands for the parent's answer; FALSE leaves the message to the parent.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // One function serves both directions: the same list of DDX calls fills the controls or reads
  // them, depending on pDX->m_bSaveAndValidate. The order of the calls matters because validation
  // refers to the control handled last.
  virtual void DoDataExchange(CDataExchange* pDX) {}
  // Sends the current message on to the child that sent it; TRUE when the
  // child handled it.
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Calls PreTranslateMessage of the windows from pMsg->hwnd up to hWndStop.
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  // Takes no arguments because it works on the message the thread is handling now. It therefore
  // makes sense only while a message is being processed.
  LRESULT Default();
  static const MSG* PASCAL GetCurrentMessage();
  // TRUE copies from the controls into the members and validates; FALSE fills the controls from
  // the members. Members are stale until the first, and edits on screen are overwritten by the
  // second.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessage(m_hWnd, m, w, l); }
  // Returns before the message is handled, so a pointer passed in w or l must stay valid until
  // then. A local variable's address would be dead by that time.
  BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessage(m_hWnd, m, w, l); }
  // Waits for the result when the window belongs to the calling thread, but returns at once when
  // another thread owns it. That avoids blocking on a thread that does not answer.
  BOOL SendNotifyMessage(UINT m, WPARAM w, LPARAM l) const { return ::SendNotifyMessage(m_hWnd, m, w, l); }
  // With deep set the message goes on to the children of children. permanentOnly restricts it to
  // windows that have a permanent object.
  void SendMessageToDescendants(UINT m, WPARAM w = 0, LPARAM l = 0, BOOL deep = TRUE, BOOL permanentOnly = FALSE);

  // Control-bar layout: every child whose id lies in [nIDFirst, nIDLast]
  // takes its part of the client rectangle (WM_SIZEPARENT, in z-order) and
  // the child nIDLeftOver gets what remains. reposQuery only measures into
  // lpRectParam; reposExtra first deflates the rest by lpRectParam.
  enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
  // For example, with a client area of 400 by 300 and one bar that takes the top 30 rows, the
  // leftover child gets the rectangle from (0, 30) to (400, 300). Since the bars subtract their
  // parts in z-order, changing that order changes which bar reaches into a corner.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                      LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

  // styles and texts
  DWORD GetStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLong(m_hWnd, GWL_EXSTYLE); }
  // Nonzero flags are SetWindowPos flags. Changes to frame styles need SWP_FRAMECHANGED there,
  // because Windows caches the frame and would otherwise keep the old one.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void SetWindowText(LPCSTR s) { ::SetWindowText(m_hWnd, s); }
  // n counts the terminating null, while the result does not: a buffer of 10 holds at most 9
  // characters and then returns 9. Longer text is cut without an error.
  int GetWindowText(LPSTR s, int n) const { return ::GetWindowText(m_hWnd, s, n); }
  void GetWindowText(CString& s) const;
  // An upper bound for sizing a buffer; the system may report more characters than the text really
  // has.
  int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
  // A control uses the font without taking ownership, so the font object must outlive its use by
  // the window.
  void SetFont(CFont* f, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, (WPARAM)_AfxGdiHandle(f), redraw); }
  // WM_GETFONT answers NULL when the control still uses the system font, so this is not a sure way
  // to get a font object.
  CFont* GetFont() const { return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return ::SetDlgCtrlID(m_hWnd, id); }

  // geometry
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  void MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, _AfxHwnd(to), p, n); }
  // A RECT is four LONGs laid out like two POINTs, its top left and bottom right corners, hence
  // the cast and the count of 2.
  void MapWindowPoints(CWnd* to, LPRECT r) const { ::MapWindowPoints(m_hWnd, _AfxHwnd(to), (LPPOINT)r, 2); }
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
    // MoveWindow wants a size where the rectangle has corners: (10, 20, 110, 70) becomes position
    // (10, 20), width 100 and height 50.
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    // A null `after` becomes HWND_TOP, whose value is 0. Unless flags contain SWP_NOZORDER, the
    // window then rises to the top of the z-order.
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
  }
  // The result tells whether the window was visible before the call, not whether the call worked.
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  // TRUE requires WS_VISIBLE on the window and on its ancestors, so a shown child of a hidden
  // parent gives FALSE. It says nothing about being covered by other windows.
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // Nonzero means the window was disabled before. Code that disables a window for a while can use
  // this to restore the former state rather than enable it blindly.
  BOOL EnableWindow(BOOL e = TRUE) { return ::EnableWindow(m_hWnd, e); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL IsChild(const CWnd* w) const { return ::IsChild(m_hWnd, _AfxHwnd(w)); }
  void CenterWindow(CWnd* alternateOwner = nullptr);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }
  // After success the system owns the region; the caller must neither delete nor reuse the handle.
  // After a failure it still belongs to the caller.
  int SetWindowRgn(HRGN r, BOOL redraw) { return ::SetWindowRgn(m_hWnd, r, redraw); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

  // relations
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // Returns the previous parent. The WS_CHILD and WS_POPUP styles stay as they were, so moving a
  // window between child and top-level use needs a style change too.
  CWnd* SetParent(CWnd* p) { return FromHandle(::SetParent(m_hWnd, _AfxHwnd(p))); }
  // The owner is the window a top-level window stays above, which differs from a parent: for a
  // child window GW_OWNER yields NULL.
  CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  CWnd* GetTopLevelParent() const;
  // The nearest frame window above this one, and the outermost one
  // (defined with the frame classes).
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  // The descendant with control id nID (direct children first).
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  CWnd* GetParentOwner() const;
  CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
  // The direction comes from cmd, so GW_HWNDPREV makes it step backwards; the name fits just the
  // default.
  CWnd* GetNextWindow(UINT cmd = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  // Gives the raw handle and so avoids looking up or creating a temporary object. It also suits a
  // handle that is to be kept past idle time.
  void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
  // p is in client coordinates. A point inside this window but over no child gives this window
  // itself, and hidden or disabled children count as hits.
  CWnd* ChildWindowFromPoint(POINT p) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, p)); }
  static CWnd* PASCAL WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
  static CWnd* PASCAL FindWindow(LPCSTR cls, LPCSTR name) { return FromHandle(::FindWindow(cls, name)); }
  static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
  // Looks at the calling thread's windows, whereas GetForegroundWindow below can name a window of
  // another program.
  static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
  static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
  // Returns the window that had the focus before, not this one. The kill-focus and set-focus
  // messages are sent during the call, so handlers run before it returns.
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

  // dialog items
  void SetDlgItemText(int id, LPCSTR s) { ::SetDlgItemText(m_hWnd, id, s); }
  int GetDlgItemText(int id, LPSTR s, int n) const { return (int)::GetDlgItemText(m_hWnd, id, s, n); }
  int GetDlgItemText(int id, CString& s) const;
  // `sign` decides how the bits of v are read: 0xFFFFFFFF shows as -1 with TRUE and as 4294967295
  // with FALSE.
  void SetDlgItemInt(int id, UINT v, BOOL sign = TRUE) { ::SetDlgItemInt(m_hWnd, id, v, sign); }
  // 0 is both a valid number and the error result, so pass `ok` when text that is empty or not a
  // number must be told from a typed 0.
  UINT GetDlgItemInt(int id, BOOL* ok = nullptr, BOOL sign = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, ok, sign);
  }
  void CheckDlgButton(int id, UINT c) { ::CheckDlgButton(m_hWnd, id, c); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
  int GetCheckedRadioButton(int first, int last);
  LRESULT SendDlgItemMessage(int id, UINT m, WPARAM w = 0, LPARAM l = 0) const {
    return ::SendDlgItemMessage(m_hWnd, id, m, w, l);
  }
  CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL prev = FALSE) const {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, _AfxHwnd(ctl), prev));
  }
  CWnd* GetNextDlgGroupItem(CWnd* ctl, BOOL prev = FALSE) const {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, _AfxHwnd(ctl), prev));
  }
  // TRUE means that the message has already been processed, including its dispatch. The message
  // loop must not translate or dispatch it again.
  BOOL IsDialogMessage(LPMSG m) { return ::IsDialogMessage(m_hWnd, m); }

  // painting
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  CDC* GetDCEx(CRgn* clip, DWORD flags) { return CDC::FromHandle(::GetDCEx(m_hWnd, (HRGN)_AfxGdiHandle(clip), flags)); }
  // Pairs with GetDC, GetWindowDC and GetDCEx and must be called on the same window. The CDC from
  // those calls is a wrapper, so letting it die does not stand in for the release.
  int ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, _AfxDCHandle(dc)); }
  // For use while handling WM_PAINT, with EndPaint given the same structure. It also validates the
  // update region; without that, Windows would keep sending WM_PAINT.
  CDC* BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }
  void EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }
  // Only marks the client area as needing paint. Several calls merge into one later WM_PAINT,
  // unless UpdateWindow forces it now.
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void InvalidateRgn(CRgn* r, BOOL erase = TRUE) { ::InvalidateRgn(m_hWnd, (HRGN)_AfxGdiHandle(r), erase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  // The default flags erase and repaint before the call returns. Pass RDW_INVALIDATE alone to
  // leave the painting to the message loop.
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, r, (HRGN)_AfxGdiHandle(rgn), flags);
  }
  BOOL GetUpdateRect(LPRECT r, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, r, erase); }
  // Turning redraw back on does not by itself repaint what changed in the meantime, so invalidate
  // the window after the matching TRUE.
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
  void ScrollWindow(int dx, int dy, LPCRECT r = nullptr, LPCRECT clip = nullptr) {
    ::ScrollWindow(m_hWnd, dx, dy, r, clip);
  }
  // Just one window on the whole desktop can be locked at a time; the call fails while another one
  // is.
  BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
  // Passing null releases whichever window holds the lock, so the object it is called on does not
  // matter.
  void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

  // timers, scroll bars, menus, misc
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, void(CALLBACK* proc)(HWND, UINT, UINT_PTR, DWORD) = nullptr) {
    // Without a proc the timer arrives as WM_TIMER and reaches OnTimer. Reusing an id on the same
    // window replaces the running timer instead of adding one.
    return ::SetTimer(m_hWnd, id, ms, proc);
  }
  // Stops further ticks, but a WM_TIMER already in the queue is still delivered, so OnTimer must
  // cope with one late call.
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
  void SetScrollRange(int bar, int mn, int mx, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, mn, mx, redraw); }
  void GetScrollRange(int bar, LPINT mn, LPINT mx) const { ::GetScrollRange(m_hWnd, bar, mn, mx); }
  BOOL SetScrollInfo(int bar, LPSCROLLINFO si, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, si, redraw); }
  BOOL GetScrollInfo(int bar, LPSCROLLINFO si, UINT mask = SIF_ALL);
  int GetScrollLimit(int bar);
  void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, bar, show); }
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* m);
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  // TRUE for revert throws the window's modified copy away and gives back no menu; pass FALSE to
  // get the copy for editing.
  CMenu* GetSystemMenu(BOOL revert) const;
  HICON SetIcon(HICON ic, BOOL big) { return (HICON)SendMessage(WM_SETICON, big, (LPARAM)ic); }
  HICON GetIcon(BOOL big) const { return (HICON)SendMessage(WM_GETICON, big); }
  BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }
  void DragAcceptFiles(BOOL = TRUE) {}
  BOOL SetProp(LPCSTR n, HANDLE h) { return ::SetProp(m_hWnd, n, h); }
  HANDLE GetProp(LPCSTR n) const { return ::GetProp(m_hWnd, n); }
  // Returns the stored handle so that the caller can free it. Windows does not free property data
  // when the window goes, so remove it by then.
  HANDLE RemoveProp(LPCSTR n) { return ::RemoveProp(m_hWnd, n); }
  int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
  BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
  // The null bitmap makes the block solid. A new caret is hidden until ShowCaret, and a thread's
  // message queue has one caret, so this replaces any earlier one.
  void CreateSolidCaret(int w, int h) { ::CreateCaret(m_hWnd, nullptr, w, h); }
  void ShowCaret() { ::ShowCaret(m_hWnd); }
  // Hiding counts: two HideCaret calls need two ShowCaret calls before the caret is visible again.
  void HideCaret() { ::HideCaret(m_hWnd); }
  static void PASCAL SetCaretPos(POINT p) { ::SetCaretPos(p.x, p.y); }
  // Minimizes the window, as the Win32 call of that name does. DestroyWindow is what ends it.
  void CloseWindow() { ::CloseWindow(m_hWnd); }

  WNDPROC m_pfnSuper = nullptr;  // the procedure the window had before it was subclassed

 protected:
  // default handlers: each passes the current message on to the window's
  // original procedure
  afx_msg int OnCreate(LPCREATESTRUCT) { return (int)Default(); }
  afx_msg void OnDestroy() { Default(); }
  // WM_NCDESTROY is the last message a window gets, after its children are gone. Unlike its inline
  // neighbours this handler is defined elsewhere, as the tie between handle and object has to end
  // here.
  afx_msg void OnNcDestroy();
  afx_msg void OnClose() { Default(); }
  // The arguments are ignored here because Default uses the message as it arrived. An override
  // that passes changed values to this base version does not change what the original procedure
  // sees.
  afx_msg void OnSize(UINT, int, int) { Default(); }
  afx_msg void OnSizing(UINT, LPRECT) { Default(); }
  afx_msg void OnMove(int, int) { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnNcPaint() { Default(); }
  // Nonzero says the background is erased. Zero leaves it marked for erasing, which BeginPaint
  // then reports in fErase.
  afx_msg BOOL OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnShowWindow(BOOL, UINT) { Default(); }
  afx_msg void OnEnable(BOOL) { Default(); }
  afx_msg void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
  // lParam of the current message points to this same structure, so changes an override makes in
  // it before calling the base are seen by the original procedure, unlike changes to arguments
  // passed by value.
  afx_msg void OnWindowPosChanging(WINDOWPOS*) { Default(); }
  afx_msg void OnWindowPosChanged(WINDOWPOS*) { Default(); }
  afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
  afx_msg LRESULT OnNcHitTest(CPoint) { return Default(); }
  afx_msg BOOL OnNcActivate(BOOL) { return (BOOL)Default(); }
  afx_msg void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  afx_msg void OnActivateApp(BOOL, DWORD) { Default(); }
  afx_msg int OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
  afx_msg void OnSetFocus(CWnd*) { Default(); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }
  // TRUE means the cursor has been set. The original procedure would set the class cursor again,
  // so a handler with its own cursor returns TRUE without calling this.
  afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
  afx_msg void OnCaptureChanged(CWnd*) { Default(); }
  afx_msg void OnCancelMode() { Default(); }
  afx_msg void OnSysCommand(UINT, LPARAM) { Default(); }
  afx_msg UINT OnGetDlgCode() { return (UINT)Default(); }
  afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
  afx_msg void OnContextMenu(CWnd*, CPoint) { Default(); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  afx_msg void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  afx_msg void OnParentNotify(UINT, LPARAM) { Default(); }
  // Windows sends owner-draw requests to the control's parent. The control classes below declare
  // their own DrawItem for this, which the request reaches by being reflected to the child.
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMIS);
  afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCIS);
  afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDIS);
  // The brush paints the control's background, while text colours are set on pDC. The system does
  // not delete the brush, so it must outlive the call and be freed by its owner.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnHScroll(UINT, UINT, CScrollBar*);
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*);
  afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnRButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnMButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnMouseHover(UINT, CPoint) { Default(); }
  afx_msg void OnMouseLeave() { Default(); }
  afx_msg void OnNcMouseMove(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDown(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonUp(UINT, CPoint) { Default(); }
  afx_msg void OnNcLButtonDblClk(UINT, CPoint) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
  afx_msg void OnKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnChar(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysKeyUp(UINT, UINT, UINT) { Default(); }
  afx_msg void OnSysChar(UINT, UINT, UINT) { Default(); }

  DECLARE_MESSAGE_MAP()
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  // Gives CDialog access to protected members of other CWnd objects, which deriving from CWnd
  // alone would not.
  friend class CDialog;
};

// The temporary object of class `type` (made by `make`) for a window the
// calling thread has no object of that class for; it lives until the
// thread's next idle time, as FromHandle's do.
CWnd* AFXAPI _AfxTemporaryWnd(HWND h, const std::type_info& type, CWnd* (*make)());
// The object of a window as the class a caller knows the window to be: the
// window's permanent object when it is of that class, otherwise a temporary
// of that class. The framework's control wrappers add no data of their own,
// so any window of the matching control class can be wrapped this way.
template <class Window>
Window* AfxWndFromHandle(HWND h) {
  // A null handle gives a null pointer, so the result of a failed lookup can be passed straight
  // in, but the caller has to test what comes back.
  if (!h) return nullptr;
  // The permanent object comes first because it may be of a derived class with its own state. A
  // permanent object of an unrelated class fails the cast and the search goes on.
  if (Window* own = dynamic_cast<Window*>(CWnd::FromHandlePermanent(h))) return own;
  // FromHandle returns a temporary of the class that the window's class name suggests. For a
  // "ComboBox" window and Window = CComboBox the cast succeeds and no second wrapper is needed.
  if (Window* made = dynamic_cast<Window*>(CWnd::FromHandle(h))) return made;
  // Reached when the window's known object has another class. The lambda captures nothing and so
  // converts to the plain function pointer; Window must have a default constructor. The thread's
  // temporary objects take ownership, so callers must not delete the result.
  return static_cast<Window*>(_AfxTemporaryWnd(h, typeid(Window), []() -> CWnd* { return new Window; }));
}

// The control wrapper of a window whose object is of another class (a bar or
// a view that is the control itself). The wrapper shares the window's handle
// but is never its permanent object: messages still reach the owner, and the
// wrapper destroys nothing. It lives as long as the object that holds it.
template <class Control>
class CControlWrapper {
 public:
  CControlWrapper() = default;
  // A copy would be a second wrapper claiming the same handle, so copying and assignment are
  // disabled.
  CControlWrapper(const CControlWrapper&) = delete;
  CControlWrapper& operator=(const CControlWrapper&) = delete;
  // Clears the borrowed handle before m_control's own destructor runs, so that the destructor
  // finds no window to act on. Without this line the wrapper's end could affect a window it does
  // not own.
  ~CControlWrapper() { m_control.m_hWnd = nullptr; }
  // Sets the handle anew on each call, so it stays right if the owner's window is created again.
  // Every call returns the same object: after Of(a) and then Of(b), a reference kept from the
  // first call also works on b.
  Control& Of(HWND h) const {
    m_control.m_hWnd = h;
    return m_control;
  }

 private:
  // Mutable because Of is const, which lets const members of the holder reach the control.
  mutable Control m_control;
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// While set, the next window the calling thread creates is attached to `w`
// before it receives its first message.
void AFXAPI AfxHookWindowCreate(CWnd* w);
// Ends the hook. If creation fails before a window appears, a hook left in place would attach the
// object to the next, unrelated window of the thread.
BOOL AFXAPI AfxUnhookWindowCreate();
// A window class name registered once per distinct set of attributes.
LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                  HICON hIcon = nullptr);
// While the maps are locked, temporary objects survive idle processing. A nested message loop
// needs this, since callers further up the stack may still hold such pointers. Each lock needs its
// unlock.
void AFXAPI AfxLockTempMaps();
BOOL AFXAPI AfxUnlockTempMaps(BOOL bDeleteTemps = TRUE);
BOOL AFXAPI AfxDeleteTempMaps();

// ---- menus ----
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  HMENU m_hMenu = nullptr;
  CMenu() = default;
  ~CMenu() override;
  operator HMENU() const { return _AfxHmenu(this); }
  HMENU GetSafeHmenu() const { return _AfxHmenu(this); }
  static CMenu* PASCAL FromHandle(HMENU h);
  static CMenu* PASCAL FromHandlePermanent(HMENU h);
  BOOL Attach(HMENU h);
  // Gives the handle up without destroying the menu. Use it when the menu is to outlive this
  // object, for instance after a window has taken it over.
  HMENU Detach();
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(LPCSTR name);
  BOOL DestroyMenu();
  // `id` is pointer-sized because with MF_POPUP it carries the handle of a submenu instead of a
  // command id. The same holds for the insert and modify calls below.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) { return ::AppendMenu(m_hMenu, flags, id, item); }
  BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) {
    return ::InsertMenu(m_hMenu, pos, flags, id, item);
  }
  BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) {
    return ::ModifyMenu(m_hMenu, pos, flags, id, item);
  }
  // Takes the item out but leaves its submenu alive, so the caller becomes responsible for that
  // handle. DeleteMenu destroys the submenu too.
  BOOL RemoveMenu(UINT pos, UINT flags) { return ::RemoveMenu(m_hMenu, pos, flags); }
  BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
  // as on Windows: -1 for a menu that is not one
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  // An item that opens a submenu has no command id and gives (UINT)-1; a separator gives 0.
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
  // (UINT)-1 means there is no such item, so test for it before testing flag bits, as each of them
  // would seem set. For a submenu the high byte of the low word holds its number of items.
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPSTR s, int n, UINT flags) const { return ::GetMenuString(m_hMenu, id, s, n, flags); }
  int GetMenuString(UINT id, CString& s, UINT flags) const;
  // `check` combines the new state with MF_BYCOMMAND or MF_BYPOSITION. The result is the previous
  // state, or (UINT)-1 for a missing item.
  UINT CheckMenuItem(UINT id, UINT check) { return (UINT)::CheckMenuItem(m_hMenu, id, check); }
  UINT EnableMenuItem(UINT id, UINT enable) { return (UINT)::EnableMenuItem(m_hMenu, id, enable); }
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) {
    return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
  }
  BOOL SetDefaultItem(UINT item, BOOL byPos = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPos); }
  // Passes info through untouched, so the caller must have filled in cbSize and fMask. Note that
  // byPos comes last here but before info in the Win32 call.
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPos = FALSE) {
    return ::GetMenuItemInfo(m_hMenu, item, byPos, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPos = FALSE) {
    return ::SetMenuItemInfo(m_hMenu, item, byPos, info);
  }
  BOOL InsertMenuItem(UINT item, LPMENUITEMINFO info, BOOL byPos = FALSE) {
    return ::InsertMenuItem(m_hMenu, item, byPos, info);
  }
  // Runs the pop-up menu's modal loop; owner-drawn items are measured and
  // drawn through this object's MeasureItem/DrawItem.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rc = nullptr);
  BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, LPTPMPARAMS params);
  // The empty bodies let a menu without owner-drawn items leave these alone. A menu that has such
  // items must override both, or they get no drawing of their own.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // The permanent menu object holding item `id` in the menu being tracked
  // by the calling thread (or in `hMenu` and its pop-ups).
  static CMenu* PASCAL FindPopupMenuFromID(HMENU hMenu, UINT id);
};
HMENU AFXAPI AfxGetTrackingMenu();

// ---- controls ----
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id = 0xffff);
  // Returns the icon shown before. The control does not free it, so whoever loaded it still has
  // to.
  HICON SetIcon(HICON h) { return (HICON)SendMessage(STM_SETICON, (WPARAM)h); }
  HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON); }
  HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // Overridden so that a drawing request reflected from the parent can end in this object's
  // virtual DrawItem.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id);
  // 0, 1 or 2, the last for the indeterminate state of a three-state button.
  int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
  void SetCheck(int c) { SendMessage(BM_SETCHECK, (WPARAM)c); }
  UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
  // Sets the pressed look, not the check mark, which is SetCheck's business.
  void SetState(BOOL h) { SendMessage(BM_SETSTATE, (WPARAM)h); }
  // The button type sits in the low byte, below the general window styles. A visible child with a
  // tab stop and BS_AUTOCHECKBOX has style 0x50010003, and the mask leaves 3.
  UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xff; }
  void SetButtonStyle(UINT s, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, s, redraw); }
  HICON SetIcon(HICON h) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)h); }
  HBITMAP SetBitmap(HBITMAP h) { return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)h); }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  // 0 does not forbid input: it selects the largest limit the control supports. A limit affects
  // typing, not text set by the program.
  void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, (WPARAM)n); }
  void SetLimitText(UINT n) { SendMessage(EM_SETLIMITTEXT, n); }
  UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
  // Packs the start into the low word and the end into the high word, so it fails for positions
  // above 65535. The overload with two ints has no such limit.
  DWORD GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
  void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end); }
  void SetSel(DWORD sel, BOOL noScroll = FALSE) {
    // Unpacks what GetSel returned: 0x00050002 selects from position 2 up to, but not including,
    // 5.
    SendMessage(EM_SETSEL, LOWORD(sel), HIWORD(sel));
    (void)noScroll;
  }
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    // 0 and -1 select the whole text, and a start of -1 removes the selection. EM_SETSEL does not
    // scroll, which is why EM_SCROLLCARET follows when the caret should come into view.
    SendMessage(EM_SETSEL, start, end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // Inserts at the caret when nothing is selected. With canUndo FALSE the user cannot take the
  // change back.
  void ReplaceSel(LPCSTR s, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, (LPARAM)s); }
  BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  void Cut() { SendMessage(WM_CUT); }
  void Copy() { SendMessage(WM_COPY); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  // EM_GETLINE expects the buffer's capacity in its first word, so buf must have room for a WORD
  // even for a very short line. The copied text is not null-terminated: the caller ends it at the
  // returned length and keeps one spare character for that.
  int GetLine(int line, LPSTR buf, int max) const {
    *(WORD*)buf = (WORD)max;
    return (int)SendMessage(EM_GETLINE, line, (LPARAM)buf);
  }
  // -1 stands for the line with the caret. A line number past the end gives -1.
  int LineIndex(int line = -1) const { return (int)SendMessage(EM_LINEINDEX, line); }
  // Takes a character position, not a line number; for line n pass LineIndex(n).
  int LineLength(int ch = -1) const { return (int)SendMessage(EM_LINELENGTH, ch); }
  int LineFromChar(int ch = -1) const { return (int)SendMessage(EM_LINEFROMCHAR, ch); }
  // EM_LINESCROLL wants the characters in wParam and the lines in lParam, the reverse of the order
  // here.
  void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, chars, lines); }
  BOOL SetReadOnly(BOOL ro = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, ro); }
  // The BYTE cast stops sign extension: a character 0x95 held in a signed char would otherwise
  // reach the control as a huge value instead of 0x95.
  void SetPasswordChar(TCHAR c) { SendMessage(EM_SETPASSWORDCHAR, (WPARAM)(BYTE)c); }
  TCHAR GetPasswordChar() const { return (TCHAR)SendMessage(EM_GETPASSWORDCHAR); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  void SetModify(BOOL m = TRUE) { SendMessage(EM_SETMODIFY, m); }
  // One message sets both margins: the two flags say which are meant, and the values travel as low
  // word (left) and high word (right).
  void SetMargins(UINT l, UINT r) { SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(l, r)); }
  void GetRect(LPRECT r) const { SendMessage(EM_GETRECT, 0, (LPARAM)r); }
  void SetRect(LPCRECT r) { SendMessage(EM_SETRECT, 0, (LPARAM)r); }
  // The result is packed: the low word is the character index and the high word the line index.
  // Mask with LOWORD before using it as a position.
  int CharFromPos(CPoint p) const { return (int)SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(p.x, p.y)); }
  CPoint PosFromChar(UINT ch) const { return CPoint((LPARAM)SendMessage(EM_POSFROMCHAR, ch)); }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
  // Returns the index where the string landed, which with LBS_SORT need not be the end, or a
  // negative value on failure. InsertString ignores the sort order and takes -1 for the end.
  int AddString(LPCSTR s) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
  int InsertString(int i, LPCSTR s) { return (int)SendMessage(LB_INSERTSTRING, i, (LPARAM)s); }
  // Returns the number of items left. Later items move down by one, so a loop that deletes several
  // should run from the end.
  int DeleteString(UINT i) { return (int)SendMessage(LB_DELETESTRING, i); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
  int SetCurSel(int i) { return (int)SendMessage(LB_SETCURSEL, i); }
  int GetSel(int i) const { return (int)SendMessage(LB_GETSEL, i); }
  // The message has the state in wParam and the index in lParam, so the arguments change places.
  // It is for multiple-selection boxes, where an index of -1 means every item.
  int SetSel(int i, BOOL sel = TRUE) { return (int)SendMessage(LB_SETSEL, sel, i); }
  int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
  int GetSelItems(int n, LPINT items) const { return (int)SendMessage(LB_GETSELITEMS, n, (LPARAM)items); }
  int SelItemRange(BOOL sel, int first, int last) {
    // Both indexes share one LONG, 16 bits each, so the range cannot go beyond item 65535.
    return (int)SendMessage(LB_SELITEMRANGE, sel, MAKELONG(first, last));
  }
  // The message has no room for a buffer size; s must hold GetTextLen(i) + 1 characters.
  int GetText(int i, LPSTR s) const { return (int)SendMessage(LB_GETTEXT, i, (LPARAM)s); }
  void GetText(int i, CString& s) const;
  int GetTextLen(int i) const { return (int)SendMessage(LB_GETTEXTLEN, i); }
  DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, i); }
  int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(LB_SETITEMDATA, i, (LPARAM)d); }
  // A bad index makes the message return LB_ERR, which arrives here as the pointer value -1, not
  // as null.
  void* GetItemDataPtr(int i) const { return (void*)GetItemData(i); }
  int SetItemDataPtr(int i, void* p) { return SetItemData(i, (DWORD_PTR)p); }
  int GetItemRect(int i, LPRECT r) const { return (int)SendMessage(LB_GETITEMRECT, i, (LPARAM)r); }
  int GetItemHeight(int i) const { return (int)SendMessage(LB_GETITEMHEIGHT, i); }
  int SetItemHeight(int i, UINT h) { return (int)SendMessage(LB_SETITEMHEIGHT, i, MAKELONG(h, 0)); }
  int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
  int SetTopIndex(int i) { return (int)SendMessage(LB_SETTOPINDEX, i); }
  int GetCaretIndex() const { return (int)SendMessage(LB_GETCARETINDEX); }
  int SetCaretIndex(int i, BOOL scroll = TRUE) { return (int)SendMessage(LB_SETCARETINDEX, i, scroll); }
  // Matches the beginning of an item and ignores case. The search starts after `start` and wraps
  // around; -1 searches from the top. FindStringExact needs the whole item to match.
  int FindString(int start, LPCSTR s) const { return (int)SendMessage(LB_FINDSTRING, start, (LPARAM)s); }
  int FindStringExact(int start, LPCSTR s) const { return (int)SendMessage(LB_FINDSTRINGEXACT, start, (LPARAM)s); }
  int SelectString(int start, LPCSTR s) { return (int)SendMessage(LB_SELECTSTRING, start, (LPARAM)s); }
  UINT ItemFromPoint(CPoint p, BOOL& outside) const;
  // A list box does not measure its strings for this. Unless the width in pixels is set, text
  // wider than the box cannot be scrolled into view.
  void SetHorizontalExtent(int cx) { SendMessage(LB_SETHORIZONTALEXTENT, cx); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // For sorted owner-drawn boxes without strings: negative, 0 or positive, as the first item sorts
  // before, with or after the second. The default treats items as equal.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
  int AddString(LPCSTR s) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
  int InsertString(int i, LPCSTR s) { return (int)SendMessage(CB_INSERTSTRING, i, (LPARAM)s); }
  int DeleteString(UINT i) { return (int)SendMessage(CB_DELETESTRING, i); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  void Clear() { SendMessage(WM_CLEAR); }
  int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
  // -1 clears the selection. A change made this way sends no CBN_SELCHANGE to the parent, so the
  // caller must do any follow-up work itself.
  int SetCurSel(int i) { return (int)SendMessage(CB_SETCURSEL, i); }
  int GetLBText(int i, LPSTR s) const { return (int)SendMessage(CB_GETLBTEXT, i, (LPARAM)s); }
  void GetLBText(int i, CString& s) const;
  int GetLBTextLen(int i) const { return (int)SendMessage(CB_GETLBTEXTLEN, i); }
  DWORD_PTR GetItemData(int i) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, i); }
  int SetItemData(int i, DWORD_PTR d) { return (int)SendMessage(CB_SETITEMDATA, i, (LPARAM)d); }
  void* GetItemDataPtr(int i) const { return (void*)GetItemData(i); }
  int SetItemDataPtr(int i, void* p) { return SetItemData(i, (DWORD_PTR)p); }
  int FindString(int start, LPCSTR s) const { return (int)SendMessage(CB_FINDSTRING, start, (LPARAM)s); }
  int FindStringExact(int start, LPCSTR s) const { return (int)SendMessage(CB_FINDSTRINGEXACT, start, (LPARAM)s); }
  int SelectString(int start, LPCSTR s) { return (int)SendMessage(CB_SELECTSTRING, start, (LPARAM)s); }
  void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
  BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
  void GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)r); }
  int SetDroppedWidth(UINT w) { return (int)SendMessage(CB_SETDROPPEDWIDTH, w); }
  BOOL LimitText(int n) { return (BOOL)SendMessage(CB_LIMITTEXT, n); }
  DWORD GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
  // The two positions are packed into 16 bits each: 0 and -1 give 0xFFFF0000, which selects the
  // whole text.
  BOOL SetEditSel(int start, int end) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELONG(start, end)); }
  // Index -1 means the selection field; 0 or more means the list items.
  int SetItemHeight(int i, UINT h) { return (int)SendMessage(CB_SETITEMHEIGHT, i, h); }
  int GetItemHeight(int i) const { return (int)SendMessage(CB_GETITEMHEIGHT, i); }
  int GetTopIndex() const { return (int)SendMessage(CB_GETTOPINDEX); }
  int SetTopIndex(int i) { return (int)SendMessage(CB_SETTOPINDEX, i); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id);
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  void GetScrollRange(LPINT mn, LPINT mx) const { ::GetScrollRange(m_hWnd, SB_CTL, mn, mx); }
  void SetScrollRange(int mn, int mx, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, mn, mx, redraw); }
  BOOL SetScrollInfo(LPSCROLLINFO si, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, si, redraw); }
  // The names without a bar argument hide CWnd's versions, so the base call must be qualified.
  // SB_CTL stands for the control itself rather than a window's own scroll bar.
  BOOL GetScrollInfo(LPSCROLLINFO si, UINT mask = SIF_ALL) { return CWnd::GetScrollInfo(SB_CTL, si, mask); }
  int GetScrollLimit() { return CWnd::GetScrollLimit(SB_CTL); }
  void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
};

// ---- dialogs and data exchange ----
class CDataExchange {
 public:
  // TRUE while data goes from the controls to the members, FALSE the other way. Custom exchange
  // functions must test it before they write to either side.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control of the latest exchange step. Fail returns the focus to it, which is why a
  // validation call has to follow the exchange of its own control directly.
  UINT m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
  CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}
  // Exchange functions call this, or PrepareEditCtrl for a control with text, before touching the
  // control, so that a later failure is tied to it.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Puts the focus on the control that failed and throws CUserException.
  [[noreturn]] void Fail();
};

// Attaches rControl to the dialog's control. It has to come before code that uses the member as a
// window, since its handle is null until the first exchange.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of a group and value the zero-based position in it: the third button
// gives 2, and -1 means none is checked. The first button needs WS_GROUP to mark where the group
// starts.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Filling the control looks for an item that begins with the value; the Exact variant requires the
// whole text to match.
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Put it right after the DDX_Text for the same value. With another control's exchange in between,
// the focus would go to the wrong field after a failure.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
// Sets the text only when it differs, so that unchanged fields don't flicker.
void AFXAPI AfxSetWindowText(HWND h, LPCSTR text);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* pParentWnd = nullptr);
  // Prepares the object from a template in memory; DoModal then runs it. The template must stay
  // valid until that is done.
  BOOL InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* pParentWnd = nullptr);
  // Ends the modal loop with nResult as DoModal's answer. The window is not destroyed at once, so
  // the running handler still returns into a live object.
  void EndDialog(int nResult);
  // TRUE lets Windows give the focus to the first control. An override that has set the focus
  // itself returns FALSE, or its choice is undone.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  void NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  // The 1 in lParam marks wParam as a window handle rather than a direction. Going through the
  // message instead of SetFocus also keeps the default button's border right.
  void GotoDlgCtrl(CWnd* ctl) { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)_AfxHwnd(ctl), 1); }
  void SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }
  // The low word is the id and the high word holds DC_HASDEFID when there is a default button, so
  // take LOWORD before comparing.
  DWORD GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }
  // Converts dialog units to pixels in place, using the dialog's font, so the window must exist.
  void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }

  LPCSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
  int m_nModalResult = -1;

 protected:
  HWND PreModal();
  DECLARE_MESSAGE_MAP()
};

INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

// ---- threads and the application ----
class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  ~CWinThread() override;
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};
  // FALSE means there is nothing to run, so a thread with a message loop must override it. CWinApp
  // changes the default to TRUE.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  // Called with a rising count while no message waits. TRUE asks for another round, and FALSE lets
  // the thread sleep until the next message.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  // Such a message belongs to no window, so a modal loop that merely dispatches to windows loses
  // it. The call fails until the thread has a message queue.
  BOOL PostThreadMessage(UINT m, WPARAM w, LPARAM l) { return ::PostThreadMessage(m_nThreadID, m, w, l); }
  // Posted thread messages (hwnd NULL) through the map's ON_THREAD_MESSAGE.
  BOOL DispatchThreadMessageEx(MSG* pMsg);

 protected:
  DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;

  BOOL InitInstance() override { return TRUE; }
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;

  // settings: an INI file (m_pszProfileName, by default "<exe>.ini" beside
  // the program)
  void SetRegistryKey(LPCSTR key);
  CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def = nullptr);
  BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
  // The default is returned for a missing entry. As the result is unsigned, a negative default
  // comes back as a large number unless the caller casts it to int.
  UINT GetProfileInt(LPCSTR section, LPCSTR entry, int def);
  BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
  // Raw bytes, written as two letters 'A' to 'P' per byte (low nibble
  // first). The read allocates *data with new[] (the caller deletes it) and
  // fails for a missing or malformed value.
  BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE* data, UINT* bytes);
  BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, LPBYTE data, UINT bytes);

  HICON LoadIcon(UINT id) const { return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(id)); }
  HICON LoadIcon(LPCSTR n) const { return ::LoadIcon(m_hInstance, n); }
  // The null instance selects the system's predefined icons, such as IDI_WARNING, instead of the
  // program's own resources.
  HICON LoadStandardIcon(LPCSTR n) const { return ::LoadIcon(nullptr, n); }
  HCURSOR LoadCursor(UINT id) const { return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(id)); }
  HCURSOR LoadCursor(LPCSTR n) const { return ::LoadCursor(m_hInstance, n); }
  HCURSOR LoadStandardCursor(LPCSTR n) const { return ::LoadCursor(nullptr, n); }
  virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT help);
  // The default printer's settings (hDevMode, hDevNames) into pPrintDlg;
  // FALSE when there is no printer.
  BOOL GetPrinterDeviceDefaults(struct tagPDA* pPrintDlg);

  // documents: the templates, the file commands and the recent-file list
  // (defined with the document classes)
  CDocManager* m_pDocManager = nullptr;
  CRecentFileList* m_pRecentFileList = nullptr;
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  // Returns the template at pos and moves pos to the next one, null after the last. Test pos
  // before each call, not the returned pointer.
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  virtual void AddToRecentFileList(LPCSTR lpszPathName);
  // FALSE means the user cancelled or a save failed, and the caller must then give up closing.
  virtual BOOL SaveAllModified();
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();
  // The file dialog of the open and save commands; FALSE when the user
  // cancels or no file dialog is available.
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog, CDocTemplate* pTemplate);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void HideApplication();
  // While a modal window of the framework runs, the main frame is disabled.
  void EnableModeless(BOOL bEnable);
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnAppExit();
  afx_msg BOOL OnOpenRecentFile(UINT nID);
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  CString m_strProfile;
};
// Frees the document manager and the recent-file list of the application.
void AFXAPI AfxTermDocuments(CWinApp* pApp);

CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
// Changes where templates, strings and icons are looked up. Code that switches for a while should
// keep the old value from AfxGetResourceHandle and put it back.
void AFXAPI AfxSetResourceHandle(HINSTANCE h);
LPCSTR AFXAPI AfxGetAppName();
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpCmdLine, int nCmdShow);
// InitInstance, Run (or ExitInstance when InitInstance fails).
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpCmdLine, int nCmdShow);
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The prompt is a string resource here. The default help id of (UINT)-1 means that the prompt's
// own id also serves as the help topic.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
