/*
 * Builds static dispatch tables from macro lines. An entry holds the keys to match (message,
 * notification code, id range or registered-message variable) and a captureless lambda; the lambda
 * casts the target to its class, unpacks an AFX_DISPATCH, calls the handler and returns whether
 * the message was handled. Tables are chained from class to base class, so a search can start at
 * the most derived class and go up. All entry macros rest on AFX_ENTRY, many through AFX_WM, which
 * matches by message number alone. BEGIN_MESSAGE_MAP and END_MESSAGE_MAP must enclose the entries,
 * since the first leaves a function and an array open that the second closes.
 */
#pragma once
// Message maps. Each class with DECLARE_MESSAGE_MAP has a table of entries
// that BEGIN_MESSAGE_MAP/END_MESSAGE_MAP build; every entry carries a small
// function that cracks wParam/lParam into the handler's arguments, so a
// handler has the signature the framework documents for its message.
#include <afx.h>

// Declarations are enough here: the casts in the macros compile where a table is expanded, and
// there the target classes must be complete.
class CCmdTarget;
class CCmdUI;

// What an entry's function receives. For window messages `pResult` takes
// the message's result; for commands and notifications `nID` is the id and
// `pExtra` the CCmdUI* or AFX_NOTIFY*.
struct AFX_DISPATCH {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT nID;
  void* pExtra;
  // AFX_RES_ writes through this without a check, so it must point to storage whenever an entry
  // returns a result. Entries for void handlers that store nothing leave the earlier value
  // standing.
  LRESULT* pResult;
};
// One plain function type for every handler signature; the lambdas convert to it because they
// capture nothing.
typedef BOOL (*AFX_THUNK)(CCmdTarget* target, AFX_DISPATCH& d);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  // Cut to 16 bits by AFX_ENTRY, so a code must be compared in that form.
  UINT nCode;
  // First id of an inclusive range ending at nLastID. Entries for a single id store it in both
  // fields; window messages store zeros.
  UINT nID;
  UINT nLastID;
  // The address is kept and not the value, because such an id is assigned at run time and may not
  // be set yet when the table is built.
  const UINT* pRegMsg;  // ON_REGISTERED_MESSAGE: the variable holding the id
  AFX_THUNK pfn;
};

// One class's link in the chain. The base is named by a function and not by a table address, so
// the chain does not depend on the order in which source files initialize their statics.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Carries the result pointer next to the header, because notification handlers write their result
// themselves instead of returning it.
struct AFX_NOTIFY {
  LRESULT* pResult;
  struct tagNMHDR* pNMHDR;
};

#define afx_msg
// Added to a message number to form the reflected one, for example 0xBC00 + 0x0019 = 0xBC19 for
// WM_CTLCOLOR. A control's own handler thus stays apart from the handler for messages of its
// children.
#define WM_REFLECT_BASE 0xBC00
// Equal to BN_CLICKED, so ON_COMMAND and ON_BN_CLICKED produce the same entry for the same id.
#define CN_COMMAND 0
// Becomes 0xFFFF in nCode through the WORD cast in AFX_ENTRY.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define WM_CTLCOLOR 0x0019
// The control types OnCtlColor receives.
#ifndef CTLCOLOR_MSGBOX
#define CTLCOLOR_MSGBOX 0
// The guard tests CTLCOLOR_MSGBOX alone, so a header that defines that name must supply these as
// well.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif

// Leaves the access level at private, so members declared after it need their own specifier.
// GetThisMessageMap is static and protected so that a derived class can link to the table without
// an object.
#define DECLARE_MESSAGE_MAP()                          \
 protected:                                            \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;    \
                                                       \
 private:

// ThisClass serves the cast in each entry and TheBaseClass the link made by END_MESSAGE_MAP.
// GetMessageMap is the virtual way in and yields the table of the object's real class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// The zero entry ends the table, which stores no length. If the named base has no map of its own,
// the lookup of GetThisMessageMap finds that of its nearest ancestor.
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr, nullptr }                                                              \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// An entry whose function runs `...` with `p` the object and `_d` the
// dispatch record, and reports the message handled.
#define AFX_ENTRY(msg, code, id, last, reg, ...)                                                                  \
  {(UINT)(msg), (UINT)(WORD)(code), (UINT)(id), (UINT)(last), reg, [](CCmdTarget* _t, AFX_DISPATCH& _d) -> BOOL { \
     ThisClass* p = static_cast<ThisClass*>(_t);                                                                  \
     (void)p;                                                                                                     \
     (void)_d;                                                                                                    \
     __VA_ARGS__;                                                                                                 \
     return TRUE;                                                                                                 \
   }},
// For messages known by number alone; code and ids stay zero. The variadic part may hold several
// statements, and unless one of them returns, the entry reports TRUE.
#define AFX_WM(msg, ...) AFX_ENTRY(msg, 0, 0, 0, nullptr, __VA_ARGS__)
#define AFX_PT_ CPoint(GET_X_LPARAM(_d.lParam), GET_Y_LPARAM(_d.lParam))
// Evaluates the handler call and stores its value; the cast lets BOOL, int and handle results
// share one macro. It names _d, so it works only inside an entry body.
#define AFX_RES_(x) *_d.pResult = (LRESULT)(x)

// ---- window messages ----
#define ON_WM_CREATE() AFX_WM(WM_CREATE, AFX_RES_(p->OnCreate((LPCREATESTRUCT)_d.lParam)))
#define ON_WM_DESTROY() AFX_WM(WM_DESTROY, p->OnDestroy())
#define ON_WM_NCDESTROY() AFX_WM(WM_NCDESTROY, p->OnNcDestroy())
#define ON_WM_CLOSE() AFX_WM(WM_CLOSE, p->OnClose())
// Width and height are unsigned halves, whereas OnMove takes signed ones, since a window can lie
// at negative coordinates.
#define ON_WM_SIZE() AFX_WM(WM_SIZE, p->OnSize((UINT)_d.wParam, LOWORD(_d.lParam), HIWORD(_d.lParam)))
// The handler edits the rectangle in place and returns nothing, so the TRUE this message expects
// is supplied here.
#define ON_WM_SIZING() AFX_WM(WM_SIZING, p->OnSizing((UINT)_d.wParam, (LPRECT)_d.lParam); AFX_RES_(TRUE))
#define ON_WM_MOVE() AFX_WM(WM_MOVE, p->OnMove(GET_X_LPARAM(_d.lParam), GET_Y_LPARAM(_d.lParam)))
#define ON_WM_PAINT() AFX_WM(WM_PAINT, p->OnPaint())
#define ON_WM_NCPAINT() AFX_WM(WM_NCPAINT, p->OnNcPaint())
#define ON_WM_ERASEBKGND() AFX_WM(WM_ERASEBKGND, AFX_RES_(p->OnEraseBkgnd(CDC::FromHandle((HDC)_d.wParam))))
#define ON_WM_TIMER() AFX_WM(WM_TIMER, p->OnTimer((UINT_PTR)_d.wParam))
#define ON_WM_SHOWWINDOW() AFX_WM(WM_SHOWWINDOW, p->OnShowWindow((BOOL)_d.wParam, (UINT)_d.lParam))
#define ON_WM_ENABLE() AFX_WM(WM_ENABLE, p->OnEnable((BOOL)_d.wParam))
#define ON_WM_GETMINMAXINFO() AFX_WM(WM_GETMINMAXINFO, p->OnGetMinMaxInfo((MINMAXINFO*)_d.lParam))
#define ON_WM_WINDOWPOSCHANGING() AFX_WM(WM_WINDOWPOSCHANGING, p->OnWindowPosChanging((WINDOWPOS*)_d.lParam))
#define ON_WM_WINDOWPOSCHANGED() AFX_WM(WM_WINDOWPOSCHANGED, p->OnWindowPosChanged((WINDOWPOS*)_d.lParam))
#define ON_WM_NCCALCSIZE() AFX_WM(WM_NCCALCSIZE, p->OnNcCalcSize((BOOL)_d.wParam, (NCCALCSIZE_PARAMS*)_d.lParam))
// The point is in screen coordinates, unlike that of the client mouse messages.
#define ON_WM_NCHITTEST() AFX_WM(WM_NCHITTEST, AFX_RES_(p->OnNcHitTest(AFX_PT_)))
#define ON_WM_NCACTIVATE() AFX_WM(WM_NCACTIVATE, AFX_RES_(p->OnNcActivate((BOOL)_d.wParam)))
#define ON_WM_ACTIVATE() \
  AFX_WM(WM_ACTIVATE, p->OnActivate(LOWORD(_d.wParam), CWnd::FromHandle((HWND)_d.lParam), HIWORD(_d.wParam)))
#define ON_WM_ACTIVATEAPP() AFX_WM(WM_ACTIVATEAPP, p->OnActivateApp((BOOL)_d.wParam, (DWORD)_d.lParam))
#define ON_WM_MOUSEACTIVATE() \
  AFX_WM(WM_MOUSEACTIVATE,    \
         AFX_RES_(p->OnMouseActivate(CWnd::FromHandle((HWND)_d.wParam), LOWORD(_d.lParam), HIWORD(_d.lParam))))
#define ON_WM_SETFOCUS() AFX_WM(WM_SETFOCUS, p->OnSetFocus(CWnd::FromHandle((HWND)_d.wParam)))
#define ON_WM_KILLFOCUS() AFX_WM(WM_KILLFOCUS, p->OnKillFocus(CWnd::FromHandle((HWND)_d.wParam)))
#define ON_WM_SETCURSOR() \
  AFX_WM(WM_SETCURSOR,    \
         AFX_RES_(p->OnSetCursor(CWnd::FromHandle((HWND)_d.wParam), LOWORD(_d.lParam), HIWORD(_d.lParam))))
// The window gaining the capture arrives in lParam, whereas the focus messages carry their window
// in wParam.
#define ON_WM_CAPTURECHANGED() AFX_WM(WM_CAPTURECHANGED, p->OnCaptureChanged(CWnd::FromHandle((HWND)_d.lParam)))
#define ON_WM_CANCELMODE() AFX_WM(WM_CANCELMODE, p->OnCancelMode())
// wParam is passed whole. The system uses its low four bits, so a handler must mask with 0xFFF0
// before comparing with an SC_ value.
#define ON_WM_SYSCOMMAND() AFX_WM(WM_SYSCOMMAND, p->OnSysCommand((UINT)_d.wParam, _d.lParam))
#define ON_WM_GETDLGCODE() AFX_WM(WM_GETDLGCODE, AFX_RES_(p->OnGetDlgCode()))
#define ON_WM_COPYDATA() \
  AFX_WM(WM_COPYDATA, AFX_RES_(p->OnCopyData(CWnd::FromHandle((HWND)_d.wParam), (COPYDATASTRUCT*)_d.lParam)))
// A menu asked for by keyboard sends lParam -1, which the signed extraction turns into the point
// (-1, -1).
#define ON_WM_CONTEXTMENU() AFX_WM(WM_CONTEXTMENU, p->OnContextMenu(CWnd::FromHandle((HWND)_d.wParam), AFX_PT_))
#define ON_WM_INITMENUPOPUP() \
  AFX_WM(WM_INITMENUPOPUP,    \
         p->OnInitMenuPopup(CMenu::FromHandle((HMENU)_d.wParam), LOWORD(_d.lParam), (BOOL)HIWORD(_d.lParam)))
// When a menu closes, the flags are 0xFFFF and the menu handle is null.
#define ON_WM_MENUSELECT() \
  AFX_WM(WM_MENUSELECT, p->OnMenuSelect(LOWORD(_d.wParam), HIWORD(_d.wParam), (HMENU)_d.lParam))
#define ON_WM_PARENTNOTIFY() AFX_WM(WM_PARENTNOTIFY, p->OnParentNotify(LOWORD(_d.wParam), _d.lParam))
#define ON_WM_DRAWITEM() AFX_WM(WM_DRAWITEM, p->OnDrawItem((int)_d.wParam, (LPDRAWITEMSTRUCT)_d.lParam); AFX_RES_(TRUE))
#define ON_WM_MEASUREITEM() \
  AFX_WM(WM_MEASUREITEM, p->OnMeasureItem((int)_d.wParam, (LPMEASUREITEMSTRUCT)_d.lParam); AFX_RES_(TRUE))
#define ON_WM_COMPAREITEM() \
  AFX_WM(WM_COMPAREITEM, AFX_RES_(p->OnCompareItem((int)_d.wParam, (LPCOMPAREITEMSTRUCT)_d.lParam)))
#define ON_WM_DELETEITEM() AFX_WM(WM_DELETEITEM, p->OnDeleteItem((int)_d.wParam, (LPDELETEITEMSTRUCT)_d.lParam))
// The colour messages of every control type arrive as one WM_CTLCOLOR.
#define ON_WM_CTLCOLOR()                                          \
  AFX_WM(WM_CTLCOLOR, AFX_CTLCOLOR* c = (AFX_CTLCOLOR*)_d.lParam; \
         AFX_RES_(p->OnCtlColor(CDC::FromHandle(c->hDC), CWnd::FromHandle(c->hWnd), c->nCtlType)))
// The thumb position has only 16 bits and is sign-extended: 0xFFFB becomes 0xFFFFFFFB, which a
// handler can cast back to int as -5. lParam is null for a window's own scroll bars.
#define AFX_SCROLL_(fn) \
  p->fn(LOWORD(_d.wParam), (UINT)(short)HIWORD(_d.wParam), AfxWndFromHandle<CScrollBar>((HWND)_d.lParam))
#define ON_WM_HSCROLL() AFX_WM(WM_HSCROLL, AFX_SCROLL_(OnHScroll))
#define ON_WM_VSCROLL() AFX_WM(WM_VSCROLL, AFX_SCROLL_(OnVScroll))
#define AFX_MOUSE_(msg, fn) AFX_WM(msg, p->fn((UINT)_d.wParam, AFX_PT_))
#define ON_WM_MOUSEMOVE() AFX_MOUSE_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_(WM_MBUTTONUP, OnMButtonUp)
// Arrives only after hover tracking was requested with TrackMouseEvent, as does WM_MOUSELEAVE.
#define ON_WM_MOUSEHOVER() AFX_MOUSE_(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() AFX_WM(WM_MOUSELEAVE, p->OnMouseLeave())
// For the non-client messages the first argument is a hit-test code instead of key flags, and the
// point is in screen coordinates.
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_MOUSE_(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
// The cast to short keeps the direction: a high word of 0xFF88 becomes -120, one notch towards the
// user. The point is in screen coordinates.
#define ON_WM_MOUSEWHEEL() \
  AFX_WM(WM_MOUSEWHEEL, AFX_RES_(p->OnMouseWheel(LOWORD(_d.wParam), (short)HIWORD(_d.wParam), AFX_PT_)))
// Splits lParam into repeat count and flags: 0x001E0001 gives count 1 and flags 0x1E.
#define AFX_KEY_(msg, fn) AFX_WM(msg, p->fn((UINT)_d.wParam, LOWORD(_d.lParam), HIWORD(_d.lParam)))
#define ON_WM_KEYDOWN() AFX_KEY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_(WM_SYSCHAR, OnSysChar)

// ---- reflected to the control that sent them ----
#define ON_WM_CTLCOLOR_REFLECT()                                                    \
  AFX_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AFX_CTLCOLOR* c = (AFX_CTLCOLOR*)_d.lParam; \
         AFX_RES_(p->CtlColor(CDC::FromHandle(c->hDC), c->nCtlType)))
// No scroll bar argument is passed, because the object handling the message is itself the control.
#define ON_WM_HSCROLL_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_HSCROLL, p->HScroll(LOWORD(_d.wParam), (UINT)(short)HIWORD(_d.wParam)))
#define ON_WM_VSCROLL_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_VSCROLL, p->VScroll(LOWORD(_d.wParam), (UINT)(short)HIWORD(_d.wParam)))
#define ON_WM_DRAWITEM_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_DRAWITEM, p->DrawItem((LPDRAWITEMSTRUCT)_d.lParam); AFX_RES_(TRUE))
#define ON_WM_MEASUREITEM_REFLECT() \
  AFX_WM(WM_REFLECT_BASE + WM_MEASUREITEM, p->MeasureItem((LPMEASUREITEMSTRUCT)_d.lParam); AFX_RES_(TRUE))
// The ids are zero since the control handles its own notification; only the code tells entries
// apart.
#define ON_CONTROL_REFLECT(code, fn) AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, p->fn())
// The return inside the body comes before the TRUE in AFX_ENTRY, so the handler's BOOL decides
// whether the notification counts as handled.
#define ON_CONTROL_REFLECT_EX(code, fn) AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, nullptr, return p->fn())
// Codes of WM_NOTIFY are mostly negative and are stored as 16 bits: NM_CLICK, -2, becomes 0xFFFE.
#define ON_NOTIFY_REFLECT(code, fn)                                                                   \
  AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; \
            p->fn(n->pNMHDR, n->pResult))
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                                \
  AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; \
            return p->fn(n->pNMHDR, n->pResult))

// ---- any message ----
#define ON_MESSAGE(msg, fn) AFX_WM(msg, AFX_RES_(p->fn(_d.wParam, _d.lParam)))
// 0xC000 is the start of the registered range and is the same in each such entry; the real id is
// read through the address of var. The static table keeps that address, so var must live as long
// as the table.
#define ON_REGISTERED_MESSAGE(var, fn) AFX_ENTRY(0xC000, 0, 0, 0, &(var), AFX_RES_(p->fn(_d.wParam, _d.lParam)))
// Thread messages are posted and no sender waits, so the handler's result is not stored.
#define ON_THREAD_MESSAGE(msg, fn) AFX_WM(msg, p->fn(_d.wParam, _d.lParam))
#define ON_REGISTERED_THREAD_MESSAGE(var, fn) AFX_ENTRY(0xC000, 0, 0, 0, &(var), p->fn(_d.wParam, _d.lParam))

// ---- commands and notifications ----
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, p->fn())
// The handler receives the id and its BOOL is handed back; with FALSE the command counts as not
// handled.
#define ON_COMMAND_EX(id, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, return p->fn(_d.nID))
// One handler serves the whole range and tells the commands apart by the id: with 100 to 105,
// command 103 calls fn(103).
#define ON_COMMAND_RANGE(id, last, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, last, nullptr, p->fn(_d.nID))
#define ON_COMMAND_EX_RANGE(id, last, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, last, nullptr, return p->fn(_d.nID))
// Shares message and id with ON_COMMAND; the code alone separates updating a command from carrying
// it out.
#define ON_UPDATE_COMMAND_UI(id, fn) \
  AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, nullptr, p->fn((CCmdUI*)_d.pExtra))
#define ON_UPDATE_COMMAND_UI_RANGE(id, last, fn) \
  AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, last, nullptr, p->fn((CCmdUI*)_d.pExtra))
// The code comes before the id here, as in the ON_NOTIFY macros.
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, code, id, id, nullptr, p->fn())
#define ON_CONTROL_RANGE(code, id, last, fn) AFX_ENTRY(WM_COMMAND, code, id, last, nullptr, p->fn(_d.nID))
#define ON_NOTIFY(code, id, fn) \
  AFX_ENTRY(WM_NOTIFY, code, id, id, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; p->fn(n->pNMHDR, n->pResult))
// Range handlers take the id as an extra first argument, which those of ON_NOTIFY do not.
#define ON_NOTIFY_RANGE(code, id, last, fn)                                             \
  AFX_ENTRY(WM_NOTIFY, code, id, last, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; \
            p->fn(_d.nID, n->pNMHDR, n->pResult))
// Passes the id even for a single one, so ON_NOTIFY_EX and ON_NOTIFY_EX_RANGE can share a handler.
#define ON_NOTIFY_EX(code, id, fn)                                                    \
  AFX_ENTRY(WM_NOTIFY, code, id, id, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; \
            return p->fn(_d.nID, n->pNMHDR, n->pResult))
#define ON_NOTIFY_EX_RANGE(code, id, last, fn)                                          \
  AFX_ENTRY(WM_NOTIFY, code, id, last, nullptr, AFX_NOTIFY* n = (AFX_NOTIFY*)_d.pExtra; \
            return p->fn(_d.nID, n->pNMHDR, n->pResult))

// These shorthands fix the code and go through ON_CONTROL, so their handlers take no arguments and
// the notification counts as handled.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// Sent before the edit control draws the altered text, whereas EN_CHANGE follows the drawing.
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
// A static control sends its notifications only if it has the SS_NOTIFY style.
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
