/*
 * Declares the Win32-style window API the layer offers to programs, and holds little executable
 * code itself: packing macros, plain structures and inline wrappers that forward to the declared
 * functions. A program registers a class with its WNDPROC, creates windows of that class, then
 * loops over GetMessage, TranslateMessage and DispatchMessage, which brings each message to the
 * procedure; what the procedure leaves alone goes to DefWindowProc or its dialog and MDI
 * counterparts. Structures travel through that path as pointers in LPARAM, so their member order
 * and size matter to callers. The test interface is included last and includes this header in
 * turn, which the include guard turns into nothing.
 */
#pragma once
// Windows, messages, queues, input, dialogs and resources of the platform
// layer. Text is GBK throughout; numeric values are the documented ones
// (see winuser_consts.h). Everything here may be called from any thread;
// a window belongs to the thread that created it and its procedure runs
// on that thread.
#include "platform/wintypes.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"
#include "platform/winuser_consts.h"

// The two parameters carry whatever the message defines: numbers, packed halves (see the macros
// below) or pointers to the structures declared here. Their meaning depends on the UINT alone.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure is not a window procedure: it returns whether it handled the message, and
// leaves default handling to DefDlgProc instead of calling it itself.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);
typedef BOOL(CALLBACK* PROPENUMPROC)(HWND, LPCSTR, HANDLE);

// The step through DWORD keeps the sign of the LONG out of the upper half where WPARAM has 64
// bits. MAKELONG(0, 0x8000) is a negative LONG; cast directly it would widen to
// 0xFFFFFFFF80000000, through DWORD it stays 0x80000000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// Packs two signed coordinates as well: MAKELPARAM(-5, 10) keeps the low 16 bits of each and gives
// 0x000AFFFB. Read it back with GET_X_LPARAM and GET_Y_LPARAM, since LOWORD would give 65531 for
// the -5.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#ifndef MAKELONG
// Each half is cut to 16 bits before joining, so an oversized low part can't spill into the high
// one: MAKELONG(0x12345, 2) is 0x00022345. The shift is done on a DWORD because shifting a set top
// bit in a signed int would overflow.
#define MAKELONG(a, b) \
  ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#endif
#ifndef LOWORD
// One guard covers LOWORD and HIWORD, so a header that defines LOWORD earlier has to supply HIWORD
// too.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31 and drops anything above them, so a sign-extended 64-bit value gives the
// same result as its 32-bit form.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#endif
#ifndef GET_X_LPARAM
// The cast to short restores the sign. Points left of or above the origin do occur, for instance
// while the mouse is captured, and would otherwise read as values near 65535.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif
// Signed, because the direction is in the sign: a high half of 0xFF88 is -120, one notch towards
// the user.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
// The low half of a wheel message's wParam holds the MK_* buttons and modifiers, so compare with
// these bits only after splitting off the delta.
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

typedef struct tagMSG {
  // Null for a message posted to a thread rather than a window; DispatchMessage has no procedure
  // to give it to, so the loop must handle it itself.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // The cursor position in screen coordinates, unlike the client coordinates most mouse messages
  // carry in lParam.
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes kept for each window of the class, reached with GetWindowLongPtr and
  // SetWindowLongPtr at offsets from 0; negative indexes name the built-in values instead.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, WNDCLASS, *LPWNDCLASSA, *LPWNDCLASS;

typedef struct tagWNDCLASSEXA {
  // The caller sets this to sizeof(WNDCLASSEX) before the call. Apart from it and the small icon
  // at the end, the members match WNDCLASS in name and order.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, WNDCLASSEX, *LPWNDCLASSEXA, *LPWNDCLASSEX;

typedef struct tagCREATESTRUCTA {
  // The members are CreateWindowEx's arguments from last to first, so cy comes before cx and y
  // before x. Fill and read them by name; a positional initializer in the call's order would swap
  // them. This first one is the `param` of the call, handed to the procedure untouched.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, CREATESTRUCT, *LPCREATESTRUCTA, *LPCREATESTRUCT;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  // On the way in, entry 0 is the proposed window rectangle, entry 1 the old window rectangle and
  // entry 2 the old client rectangle. The handler of WM_NCCALCSIZE writes the new client rectangle
  // back into entry 0.
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  // The smallest size the user can drag the window to. The structure arrives with defaults filled
  // in, so a handler changes only the limits it cares about.
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagPAINTSTRUCT {
  // Valid between BeginPaint and EndPaint only. Pass the same structure to both, so that the
  // second can give back what the first obtained.
  HDC hdc;
  // Nonzero when the background was not erased, which leaves the erasing to the painting code.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // The rectangle the window returns to when restored; it stays meaningful while the window is
  // minimized or maximized, when GetWindowRect reports something else.
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagCBT_CREATEWNDA {
  LPCREATESTRUCTA lpcs;
  HWND hwndInsertAfter;
} CBT_CREATEWNDA, CBT_CREATEWND, *LPCBT_CREATEWNDA, *LPCBT_CREATEWND;

typedef struct tagCBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

typedef struct tagMOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT, *PMOUSEHOOKSTRUCT;

typedef struct tagCWPSTRUCT {
  // The members run in the reverse order of a window procedure's parameters, so assign them by
  // name.
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  // Counts bytes at lpData. The receiver may use that memory only while it handles the message and
  // has to copy what it wants to keep.
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

typedef struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  // For an owner-drawn menu item this holds the menu's handle instead of a window, so check
  // CtlType before using it as a window.
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  // The handler fills in the width and height; the other members tell it which item is meant.
  // There is no window handle here, so a control has to be found by CtlID.
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagDELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
} DELETEITEMSTRUCT, *PDELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

typedef struct tagCOMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *PCOMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

typedef struct tagSCROLLINFO {
  UINT cbSize;
  // Selects with SIF_* bits which members are read or written; the others are ignored when setting
  // and left alone when getting.
  UINT fMask;
  int nMin;
  // The range includes this value, and the page takes part of it: the furthest position is nMax -
  // nPage + 1. With nMin 0, nMax 99 and nPage 10 the bar ends at 90, where the last page shows 90
  // to 99.
  int nMax;
  UINT nPage;
  int nPos;
  // The thumb's position during a drag, in full width. The scroll messages carry only 16 bits of
  // it, so ranges beyond 65535 need GetScrollInfo.
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

typedef struct tagNMHDR {
  // This structure opens every larger notification structure, so a WM_NOTIFY handler can read
  // lParam as NMHDR first, and cast to the larger type once `code` and the sender are known.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagACCEL {
  BYTE fVirt;
  // A virtual key code or a character code, depending on the FVIRTKEY bit in fVirt.
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

// Dialog templates in their binary layout (packed to 2 bytes, strings are
// 16-bit units), as CreateDialogIndirect reads them.
#pragma pack(push, 2)
typedef struct {
  // The packing makes this header 18 bytes (4 + 4 + 2 + 4 × 2); natural alignment would round it
  // to 20 and misplace the menu, class, title and font that follow in the stream.
  // DialogTemplateBuilder::begin writes the same members in the same order.
  DWORD style;
  DWORD dwExtendedStyle;
  // The number of items that follow, at byte offset 8. DialogTemplateBuilder records this place as
  // countAt and rewrites it after each item, because a reader relies on it to know where to stop.
  WORD cdit;
  // Position and size are in dialog units, which depend on the dialog's font; MapDialogRect turns
  // such units into pixels.
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE;
typedef struct {
  // Each item starts on a 4-byte boundary although the structure itself is packed to 2. An 18-byte
  // header and its variable strings can end anywhere even, hence the padding
  // DialogTemplateBuilder::item adds first.
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  // Directly followed by class, text and creation data, so the next item can be found only by
  // walking over these, not by adding sizeof(DLGITEMTEMPLATE).
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef DLGTEMPLATE* LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef DLGITEMTEMPLATE* LPDLGITEMTEMPLATE;

typedef struct tagMENUITEMINFOA {
  UINT cbSize;
  // The MIIM_* bits that say which members count in a get or set call; a member without its bit is
  // not to be relied on.
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;
  // When reading text, the caller gives the buffer's size here and finds the text's length
  // afterwards, so it must be set again before the structure is reused.
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOA, MENUITEMINFO, *LPMENUITEMINFOA, *LPMENUITEMINFO;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFO;
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// The older way to ask for type and text together; MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP ask for
// these separately and aren't meant to be mixed with it.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_OWNERDRAW MF_OWNERDRAW
// Two bits at once, the grayed and the disabled one (1 | 2). A test with & succeeds when either is
// set; compare the masked value with MFS_GRAYED to require both.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED
#define MFS_DEFAULT MF_DEFAULT

// ---- window classes ----
ATOM RegisterClass(const WNDCLASSA* wc);
ATOM RegisterClassEx(const WNDCLASSEXA* wc);
BOOL UnregisterClass(LPCSTR name, HINSTANCE inst);
BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, LPWNDCLASSA wc);
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR name, LPWNDCLASSEXA wc);
int GetClassName(HWND hwnd, LPSTR buf, int cch);
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
// Returns 32 bits, which can't hold a pointer or handle of a 64-bit process; use GetClassLongPtr
// for the class's procedure, icons, cursor and brush.
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);

// ---- windows ----
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU menu, HINSTANCE inst, LPVOID param);
inline HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                         HINSTANCE inst, LPVOID param) {
  // Same as CreateWindowEx with no extended styles; `param` reaches the procedure as
  // lpCreateParams of the CREATESTRUCT.
  return CreateWindowEx(0, cls, name, style, x, y, cx, cy, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
// For a pop-up window this gives the owner rather than a parent. GetAncestor follows the real
// parent chain.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// Takes screen coordinates, whereas the ChildWindowFromPoint family takes client coordinates of
// the parent.
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
// Zero means no filter, so it can't be tested with &; the other CWP_* values are bits and may be
// combined.
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);

LONG GetWindowLong(HWND hwnd, int index);
// Cuts the value to 32 bits; procedures, pointers and handles go through SetWindowLongPtr.
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int GetDlgCtrlID(HWND hwnd);
int SetDlgCtrlID(HWND hwnd, int id);

// The window stores only the handle value. Whoever set it still owns what it refers to, and should
// remove the property before the window is gone.
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
int EnumProps(HWND hwnd, PROPENUMPROC proc);

int GetWindowText(HWND hwnd, LPSTR buf, int cch);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int InternalGetWindowText(HWND hwnd, LPWSTR buf, int cch);

// ---- geometry ----
BOOL GetWindowRect(HWND hwnd, LPRECT rc);
BOOL GetClientRect(HWND hwnd, LPRECT rc);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be converted in one call as two points, with
// `count` 2.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowWindowAsync(HWND hwnd, int cmd);
BOOL ShowOwnedPopups(HWND hwnd, BOOL show);
BOOL BringWindowToTop(HWND hwnd);
BOOL CloseWindow(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
BOOL AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle);
// A pointer to a structure that is never defined here, which gives the handle a type of its own:
// mixing it up with another handle fails to compile.
typedef struct HDWP__* HDWP;
HDWP BeginDeferWindowPos(int n);
// Continue with the handle returned here, not the one passed in, since the batch may have moved. A
// null result means the batch is lost and EndDeferWindowPos must not be called.
HDWP DeferWindowPos(HDWP h, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP h);
// On success the region belongs to the window; the caller must neither use nor delete it
// afterwards.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);

// ---- messages ----
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                           DWORD_PTR* result);
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SENDASYNCPROC cb, ULONG_PTR data);
// Returns before the message is handled, so lParam must not point to the caller's local variables.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Despite the BOOL it has three outcomes: 0 for WM_QUIT, -1 for an error and nonzero otherwise. A
// loop that tests only for nonzero keeps running on an error.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
// A result of WAIT_OBJECT_0 + count means that input arrived rather than a handle being signalled:
// with 2 handles, 0 and 1 are the handles and 2 is the queue.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
BOOL ReplyMessage(LRESULT result);
// Packs the screen position like a mouse message's lParam, so unpack it with GET_X_LPARAM and
// GET_Y_LPARAM to keep negative coordinates.
DWORD GetMessagePos();
LONG GetMessageTime();
LPARAM GetMessageExtraInfo();
UINT RegisterWindowMessage(LPCSTR name);
// TRUE means the message has been dealt with, and the loop must then skip TranslateMessage and
// DispatchMessage.
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
BOOL CallMsgFilter(LPMSG msg, int code);

// ---- timers ----
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- painting ----
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL LockWindowUpdate(HWND hwnd);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rc, const RECT* clip, HRGN update, LPRECT rcUpdate,
                   UINT flags);
BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* rc, const RECT* clip, HRGN update, LPRECT rcUpdate);
BOOL PrintWindow(HWND hwnd, HDC hdc, UINT flags);
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL MessageBeep(UINT type);

// ---- focus, activation, capture, keyboard ----
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();
// The top bit tells that the key is down, which makes the SHORT negative; the lowest bit is the
// toggle state. Test with < 0 rather than for nonzero, or a Caps Lock that is merely on looks
// pressed.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
// Needs a buffer of 256 bytes, one for each virtual key.
BOOL GetKeyboardState(PBYTE state);
BOOL SetKeyboardState(PBYTE state);
UINT MapVirtualKey(UINT code, UINT mapType);
// The low byte is the virtual key, the high byte the modifiers needed; -1 (both bytes 0xFF) means
// no key produces the character.
SHORT VkKeyScan(CHAR ch);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme);
// The parts of a combo box: its field and drop button (client coordinates),
// the button's state (0, STATE_SYSTEM_PRESSED while the list is dropped,
// STATE_SYSTEM_INVISIBLE for a simple combo), the edit and the list windows.
// FALSE for a window that is no combo box or a wrong cbSize.
typedef struct tagCOMBOBOXINFO {
  DWORD cbSize;
  RECT rcItem;
  RECT rcButton;
  DWORD stateButton;
  HWND hwndCombo;
  HWND hwndItem;
  HWND hwndList;
} COMBOBOXINFO, *PCOMBOBOXINFO, *LPCOMBOBOXINFO;
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO info);
BOOL DragDetect(HWND hwnd, POINT pt);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL ClipCursor(const RECT* rc);
BOOL GetClipCursor(LPRECT rc);
BOOL SwapMouseButton(BOOL swap);
struct HKL__;
typedef struct HKL__* HKL;
HKL GetKeyboardLayout(DWORD threadId);
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);
#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
typedef struct tagINPUT_KEYBD {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
} KEYBDINPUT;
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_ABSOLUTE 0x8000
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);

// ---- caret and cursors ----
BOOL CreateCaret(HWND hwnd, HBITMAP bmp, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves a counter up or down and returns it; the cursor shows while it is 0 or more. Each hide
// therefore needs one matching show.
int ShowCursor(BOOL show);
BOOL DestroyCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
HANDLE LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmap(HINSTANCE inst, LPCSTR name);

// ---- hooks ----
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE mod, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- dialogs ----
HWND CreateDialogParam(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
HWND CreateDialogIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
// Passes 0 as the init value, so WM_INITDIALOG arrives with an lParam of 0; use the Param form to
// hand the dialog data.
inline HWND CreateDialog(HINSTANCE i, LPCSTR t, HWND p, DLGPROC f) { return CreateDialogParam(i, t, p, f, 0); }
inline HWND CreateDialogIndirect(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC f) {
  return CreateDialogIndirectParam(i, t, p, f, 0);
}
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
// Modal: it returns only once the dialog has ended, with the value its procedure gave to
// EndDialog.
inline INT_PTR DialogBox(HINSTANCE i, LPCSTR t, HWND p, DLGPROC f) { return DialogBoxParam(i, t, p, f, 0); }
inline INT_PTR DialogBoxIndirect(HINSTANCE i, LPCDLGTEMPLATE t, HWND p, DLGPROC f) {
  return DialogBoxIndirectParam(i, t, p, f, 0);
}
BOOL EndDialog(HWND dlg, INT_PTR result);
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dlg, int id);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int cch);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
// A result of 0 is ambiguous, as the field may hold 0 or no number at all; `translated` tells the
// two apart.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
BOOL MapDialogRect(HWND dlg, LPRECT rc);
LONG GetDialogBaseUnits();
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBoxA(HWND o, LPCSTR t, LPCSTR c, UINT f) { return MessageBox(o, t, c, f); }
int MessageBoxEx(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD lang);

// ---- resources ----
HRSRC FindResource(HMODULE mod, LPCSTR name, LPCSTR type);
// Takes the type before the name, the opposite of FindResource. Both are LPCSTR, so swapped
// arguments still compile and simply search for the wrong resource.
HRSRC FindResourceEx(HMODULE mod, LPCSTR type, LPCSTR name, WORD lang);
// The resources of a type of one module (null: the program's file), named
// ones first, then the numbered ones in ascending order, each once; the
// callback ends the walk by returning FALSE.
typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE mod, LPCSTR type, LPSTR name, LONG_PTR param);
BOOL EnumResourceNames(HMODULE mod, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param);
inline BOOL EnumResourceNamesA(HMODULE m, LPCSTR t, ENUMRESNAMEPROCA p, LONG_PTR l) {
  return EnumResourceNames(m, t, p, l);
}
// The middle step of reading a resource: find it, load it, then LockResource for the bytes.
// SizeofResource takes the found HRSRC, not the handle returned here.
HGLOBAL LoadResource(HMODULE mod, HRSRC res);
LPVOID LockResource(HGLOBAL res);
DWORD SizeofResource(HMODULE mod, HRSRC res);
BOOL FreeResource(HGLOBAL res);
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int cch);
inline int LoadStringA(HINSTANCE i, UINT id, LPSTR b, int c) { return LoadString(i, id, b, c); }
HACCEL LoadAccelerators(HINSTANCE inst, LPCSTR name);
HACCEL CreateAcceleratorTable(LPACCEL accel, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
int CopyAcceleratorTable(HACCEL accel, LPACCEL dst, int count);
// Nonzero means the key became a command; the loop must not translate and dispatch it as well.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// ---- menus (data; the pop-up loop comes with the frame classes) ----
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);
HMENU LoadMenuIndirect(const void* tmpl);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCSTR item);
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags);
// Destroys a submenu attached to the item, where RemoveMenu only detaches it and leaves the handle
// usable.
BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buf, int cch, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPos, LPMENUITEMINFOA info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPos, LPCMENUITEMINFOA info);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPos, LPCMENUITEMINFOA info);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// Changes what the BOOL result means: it then holds the chosen command's id, or 0 when nothing was
// chosen, so don't compare it with TRUE.
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;
// Shows a pop-up menu and runs its modal loop: WM_ENTERMENULOOP,
// WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT while moving, owner-drawn
// items through WM_MEASUREITEM/WM_DRAWITEM, WM_EXITMENULOOP; the chosen
// command is returned (TPM_RETURNCMD) or posted as WM_COMMAND.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL EndMenu();
// The screen rectangle of an item of hwnd's menu bar, or of the pop-up menu
// being tracked; FALSE when the menu is neither.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);

// ---- multiple-document interface: the "MDIClient" window class ----
typedef struct tagCLIENTCREATESTRUCT {
  HANDLE hWindowMenu;  // the pop-up that lists the children
  // Further children count up from here: with 1000 the third child gets 1002. Keep this range
  // clear of the frame's own command ids.
  UINT idFirstChild;   // command id of the first child's item
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;
typedef struct tagMDICREATESTRUCTA {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
} MDICREATESTRUCTA, MDICREATESTRUCT, *LPMDICREATESTRUCTA, *LPMDICREATESTRUCT;
#define MDIS_ALLCHILDSTYLES 0x0001
// Zero, so it is the absence of MDITILE_HORIZONTAL and can't be tested with &.
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002
#define MDITILE_ZORDER 0x0004
// The frame's default procedure: sizes the client to the frame's client
// area, passes window-menu commands and system commands of a maximized
// child on, keeps the frame's caption with the maximized child's title.
LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT msg, WPARAM wParam, LPARAM lParam);
// A child's default procedure: activation, system commands, maximizing
// inside the client and the frame's menu while maximized.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4, Ctrl+F6 and Ctrl+Tab (with Shift: backwards) as the active
// child's system commands; TRUE when the key was one of them.
BOOL TranslateMDISysAccel(HWND mdiClient, LPMSG msg);
HWND CreateMDIWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND mdiClient,
                     HINSTANCE inst, LPARAM lParam);
WORD TileWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids);
WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids);
UINT ArrangeIconicWindows(HWND parent);

// ---- scroll bars of windows (and of SB_CTL controls) ----
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw);
// Set cbSize and fMask before the call; they tell it which members to fill.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- clipboard ----
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Belongs between OpenClipboard and the first SetClipboardData: it clears the old formats and
// makes the window that opened the clipboard its owner.
BOOL EmptyClipboard();
// On success the memory passes to the clipboard, and the caller must no longer free or change it.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The handle stays the clipboard's; copy the data before CloseClipboard and don't free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
HWND GetClipboardOwner();
int CountClipboardFormats();
// Start with 0 and pass each result back in to get the next format; 0 ends the walk. The clipboard
// has to be open throughout.
UINT EnumClipboardFormats(UINT format);

// ---- misc ----
BOOL SystemParametersInfo(UINT action, UINT param, PVOID pv, UINT winIni);
// `pv` points to a RECT that receives the screen area left free by the taskbar.
#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029
// The sizes and fonts of the non-client parts of windows. This layer's
// fonts are those its default interface font uses ("宋体", 12 pixels).
typedef struct tagNONCLIENTMETRICSA {
  // Set to sizeof(NONCLIENTMETRICS) before passing the structure to SystemParametersInfo with
  // SPI_GETNONCLIENTMETRICS.
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, NONCLIENTMETRICS;
DWORD GetGuiResources(HANDLE process, DWORD flags);
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT cmd, ULONG_PTR data);
UINT GetDoubleClickTime();

#include "platform/user_test.h"
