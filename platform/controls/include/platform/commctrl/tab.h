/*
 * Gives clients and the control one shared set of numbers and record layouts for tab pages. A
 * client fills a TCITEMA, names the valid fields in its mask and sends it with a TCM_ message,
 * usually through a TabCtrl_ macro that casts the arguments and passes the reply through ccResult.
 * Changes made by the user come back to the parent as TCN_ codes. The values are the protocol, so
 * sender and receiver have to agree on each number and field order. Item text is narrow; the
 * unsuffixed item names stand for the A forms.
 */
#pragma once
// The tab control "SysTabControl32": its items, styles, messages and
// notifications, and the TabCtrl_* helpers.
#include "platform/commctrl/common.h"

#define WC_TABCONTROLA "SysTabControl32"
#define WC_TABCONTROL WC_TABCONTROLA

// ---- styles ----
#define TCS_SCROLLOPPOSITE 0x0001
// Shares its bit with TCS_RIGHT: 0x0002 means the bottom edge for horizontal tabs and the right
// edge once TCS_VERTICAL is set, so read the two styles together.
#define TCS_BOTTOM 0x0002
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
// A zero style names a default and cannot be tested with &; tabs are the absence of TCS_BUTTONS,
// just as a single line is the absence of TCS_MULTILINE.
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

// Extended styles travel by TCM_SETEXTENDEDSTYLE, not in the window style, where the same bits
// already mean TCS_SCROLLOPPOSITE and TCS_BOTTOM.
#define TCS_EX_FLATSEPARATORS 0x00000001
#define TCS_EX_REGISTERDROP 0x00000002

#ifndef ODT_TAB
#define ODT_TAB 101
#endif

// ---- items ----
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

// Matches TCITEMA field for field up to iImage, the reserved pair standing where the state pair
// does. Clients that keep more than an LPARAM per tab put their own data after this header.
typedef struct tagTCITEMHEADERA {
  UINT mask;
  UINT lpReserved1;
  UINT lpReserved2;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
} TCITEMHEADERA, *LPTCITEMHEADERA;
typedef TCITEMHEADERA TCITEMHEADER;
typedef TCITEMHEADERA TC_ITEMHEADER;

// mask tells which fields count. When text is read, pszText is the caller's buffer and cchTextMax
// its size; when text is set, pszText is a terminated string.
typedef struct tagTCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMA, *LPTCITEMA;
typedef TCITEMA TCITEM;
typedef LPTCITEMA LPTCITEM;
typedef TCITEMA TC_ITEM;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
// Covers both item bits, 0x0006, so test with flags & TCHT_ONITEM rather than for equality.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;
typedef TCHITTESTINFO TC_HITTESTINFO;

// ---- messages ----
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETTOOLTIPS (TCM_FIRST + 45)
#define TCM_SETTOOLTIPS (TCM_FIRST + 46)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_HIGHLIGHTITEM (TCM_FIRST + 51)
#define TCM_SETEXTENDEDSTYLE (TCM_FIRST + 52)
#define TCM_GETEXTENDEDSTYLE (TCM_FIRST + 53)

// ---- notifications ----
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection moves, and the parent can refuse by returning nonzero; TCN_SELCHANGE
// follows once it has moved.
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCN_GETOBJECT (TCN_FIRST - 3)
#define TCN_FOCUSCHANGE (TCN_FIRST - 4)

#pragma pack(push, 1)
// Packed to one byte, so flags follows wVKey directly without two bytes of padding; both sides
// must compile it this way.
typedef struct tagTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTCKEYDOWN;
#pragma pack(pop)
typedef NMTCKEYDOWN TC_KEYDOWN;

// ---- helpers ----
#define TabCtrl_GetImageList(hwnd) ccResult<HIMAGELIST>(SendMessage((hwnd), TCM_GETIMAGELIST, 0, 0))
#define TabCtrl_SetImageList(hwnd, himl) \
  ccResult<HIMAGELIST>(SendMessage((hwnd), TCM_SETIMAGELIST, 0, (LPARAM)(HIMAGELIST)(himl)))
#define TabCtrl_GetItemCount(hwnd) ccResult<int>(SendMessage((hwnd), TCM_GETITEMCOUNT, 0, 0))
#define TabCtrl_GetItem(hwnd, iItem, pitem) \
  ccResult<BOOL>(SendMessage((hwnd), TCM_GETITEM, (WPARAM)(int)(iItem), (LPARAM)(TC_ITEM*)(pitem)))
#define TabCtrl_SetItem(hwnd, iItem, pitem) \
  ccResult<BOOL>(SendMessage((hwnd), TCM_SETITEM, (WPARAM)(int)(iItem), (LPARAM)(TC_ITEM*)(pitem)))
#define TabCtrl_InsertItem(hwnd, iItem, pitem) \
  ccResult<int>(SendMessage((hwnd), TCM_INSERTITEM, (WPARAM)(int)(iItem), (LPARAM)(const TC_ITEM*)(pitem)))
#define TabCtrl_DeleteItem(hwnd, i) ccResult<BOOL>(SendMessage((hwnd), TCM_DELETEITEM, (WPARAM)(int)(i), 0))
#define TabCtrl_DeleteAllItems(hwnd) ccResult<BOOL>(SendMessage((hwnd), TCM_DELETEALLITEMS, 0, 0))
#define TabCtrl_GetItemRect(hwnd, i, prc) \
  ccResult<BOOL>(SendMessage((hwnd), TCM_GETITEMRECT, (WPARAM)(int)(i), (LPARAM)(RECT*)(prc)))
#define TabCtrl_GetCurSel(hwnd) ccResult<int>(SendMessage((hwnd), TCM_GETCURSEL, 0, 0))
#define TabCtrl_SetCurSel(hwnd, i) ccResult<int>(SendMessage((hwnd), TCM_SETCURSEL, (WPARAM)(i), 0))
#define TabCtrl_HitTest(hwndTC, pinfo) \
  ccResult<int>(SendMessage((hwndTC), TCM_HITTEST, 0, (LPARAM)(TC_HITTESTINFO*)(pinfo)))
// Sets the bytes of client data per tab, so it has to come before the first insertion.
#define TabCtrl_SetItemExtra(hwndTC, cb) ccResult<BOOL>(SendMessage((hwndTC), TCM_SETITEMEXTRA, (WPARAM)(cb), 0))
// Rewrites *prc in place: bLarger TRUE turns a display area into the window rectangle it needs,
// FALSE does the reverse.
#define TabCtrl_AdjustRect(hwnd, bLarger, prc) \
  ccResult<int>(SendMessage(hwnd, TCM_ADJUSTRECT, (WPARAM)(BOOL)(bLarger), (LPARAM)(RECT*)prc))
// Width goes in the low word and height in the high word, so each has 16 bits.
#define TabCtrl_SetItemSize(hwnd, x, y) ccResult<DWORD>(SendMessage((hwnd), TCM_SETITEMSIZE, 0, MAKELPARAM(x, y)))
#define TabCtrl_RemoveImage(hwnd, i) ccResult<void>(SendMessage((hwnd), TCM_REMOVEIMAGE, i, 0))
#define TabCtrl_SetPadding(hwnd, cx, cy) ccResult<void>(SendMessage((hwnd), TCM_SETPADDING, 0, MAKELPARAM(cx, cy)))
#define TabCtrl_GetRowCount(hwnd) ccResult<int>(SendMessage((hwnd), TCM_GETROWCOUNT, 0, 0))
#define TabCtrl_GetCurFocus(hwnd) ccResult<int>(SendMessage((hwnd), TCM_GETCURFOCUS, 0, 0))
#define TabCtrl_SetCurFocus(hwnd, i) SendMessage((hwnd), TCM_SETCURFOCUS, i, 0)
#define TabCtrl_SetMinTabWidth(hwnd, x) ccResult<int>(SendMessage((hwnd), TCM_SETMINTABWIDTH, 0, x))
#define TabCtrl_DeselectAll(hwnd, fExcludeFocus) ccResult<void>(SendMessage((hwnd), TCM_DESELECTALL, fExcludeFocus, 0))
#define TabCtrl_HighlightItem(hwnd, i, fHighlight) \
  ccResult<BOOL>(SendMessage((hwnd), TCM_HIGHLIGHTITEM, (WPARAM)(i), (LPARAM)MAKELONG(fHighlight, 0)))
