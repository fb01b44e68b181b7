/*
 * Gives the control headers one vocabulary for talking to their windows. A parent learns of events
 * through structures that begin with an NMHDR: it reads the code there first, then casts the
 * pointer to the larger type that belongs to the code. Each family counts its codes down from its
 * own base, so ranges must not run into the next base. During custom draw the control reports a
 * stage and the parent's return value chooses which further stages it hears of. Answers to
 * messages come back as LRESULT and pass through ccResult to get their real type.
 */
#pragma once
// What every common control shares: the notification codes and ranges, the
// custom-draw protocol, the common styles and messages, and the image-list
// handle. Each control family keeps its own messages in its own header
// beside this one; <commctrl.h> gathers them.
#include "platform/winuser.h"
#include "platform/wingdi.h"

// The structure is only named here, so users can hold and pass the handle but cannot reach into
// it.
typedef struct _IMAGELIST* HIMAGELIST;

// The answer of a control message in the type its message macro returns; a
// call, so a macro used as a statement discards it without a warning.
template <class T>
inline T ccResult(LRESULT r) {
  // A C-style cast, because T may be an integer such as BOOL or a handle such as HWND, and
  // static_cast would refuse to turn an integer into a pointer.
  return (T)r;
}

// ---- initialisation (the classes are registered when the library links) ----
typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
// The union of the eight class bits above it, 0x01 to 0x80; the date, cool bar and later classes
// have to be added separately.
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_INTERNET_CLASSES 0x00000800
#define ICC_PAGESCROLLER_CLASS 0x00001000
#define ICC_NATIVEFNTCTL_CLASS 0x00002000
void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

// ---- notification ranges (codes are negative, kept as UINT) ----
#define NM_FIRST (0U - 0U)
// The unsigned subtraction wraps: LVN_FIRST is 0xFFFFFF9C, which is -100 when read as an int. Keep
// codes in a UINT, since a switch over an int cannot take these values as case labels without
// narrowing.
#define LVN_FIRST (0U - 100U)
#define HDN_FIRST (0U - 300U)
#define TVN_FIRST (0U - 400U)
#define TTN_FIRST (0U - 520U)
#define TCN_FIRST (0U - 550U)
#define CDN_FIRST (0U - 601U)
#define TBN_FIRST (0U - 700U)
#define UDN_FIRST (0U - 721U)
#define DTN_FIRST (0U - 740U)
#define MCN_FIRST (0U - 746U)
#define DTN_FIRST2 (0U - 753U)
#define RBN_FIRST (0U - 831U)
#define SBN_FIRST (0U - 880U)
#define TRBN_FIRST (0U - 1501U)

#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
#define NM_NCHITTEST (NM_FIRST - 14)
#define NM_KEYDOWN (NM_FIRST - 15)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16)
#define NM_SETCURSOR (NM_FIRST - 17)
#define NM_CHAR (NM_FIRST - 18)
#define NM_TOOLTIPSCREATED (NM_FIRST - 19)

typedef struct tagNMMOUSE {
  NMHDR hdr;
  DWORD_PTR dwItemSpec;
  DWORD_PTR dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
} NMMOUSE, *LPNMMOUSE;
typedef NMMOUSE NMCLICK;
typedef LPNMMOUSE LPNMCLICK;

typedef struct tagNMKEY {
  NMHDR hdr;
  UINT nVKey;
  UINT uFlags;
} NMKEY, *LPNMKEY;

typedef struct tagNMCHAR {
  NMHDR hdr;
  UINT ch;
  DWORD dwItemPrev;
  DWORD dwItemNext;
} NMCHAR, *LPNMCHAR;

typedef struct tagNMTOOLTIPSCREATED {
  NMHDR hdr;
  HWND hwndToolTips;
} NMTOOLTIPSCREATED, *LPNMTOOLTIPSCREATED;

// ---- custom draw ----
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_DOERASE 0x00000008
#define CDRF_SKIPPOSTPAINT 0x00000100
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Shares its value with CDRF_NOTIFYITEMDRAW; the stage being answered tells them apart. At
// CDDS_PREPAINT the bit asks for items, at CDDS_ITEMPREPAINT for subitems.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040

// The four stages are numbers, not bits: CDDS_PREERASE (3) equals PREPAINT | POSTPAINT. Compare
// the whole stage for equality; an item's prepaint is 0x00010001, and a subitem's adds
// CDDS_SUBITEM to give 0x00030001.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_ITEMPREERASE (CDDS_ITEM | CDDS_PREERASE)
#define CDDS_ITEMPOSTERASE (CDDS_ITEM | CDDS_POSTERASE)
#define CDDS_SUBITEM 0x00020000

#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040
#define CDIS_MARKED 0x0080
#define CDIS_INDETERMINATE 0x0100
#define CDIS_SHOWKEYBOARDCUES 0x0200

typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// ---- common styles (toolbar, status bar, rebar, header) ----
#define CCS_TOP 0x00000001L
#define CCS_NOMOVEY 0x00000002L
// Equal to CCS_TOP | CCS_NOMOVEY, so the low two bits form one value. Mask with 3 and compare, or
// a bottom bar also passes a test for CCS_TOP.
#define CCS_BOTTOM 0x00000003L
#define CCS_NORESIZE 0x00000004L
#define CCS_NOPARENTALIGN 0x00000008L
#define CCS_ADJUSTABLE 0x00000020L
#define CCS_NODIVIDER 0x00000040L
#define CCS_VERT 0x00000080L
#define CCS_LEFT (CCS_VERT | CCS_TOP)
#define CCS_RIGHT (CCS_VERT | CCS_BOTTOM)
#define CCS_NOMOVEX (CCS_VERT | CCS_NOMOVEY)

// ---- common messages ----
#define CCM_FIRST 0x2000
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#define CCM_SETCOLORSCHEME (CCM_FIRST + 2)
#define CCM_GETCOLORSCHEME (CCM_FIRST + 3)
#define CCM_GETDROPTARGET (CCM_FIRST + 4)
#define CCM_SETUNICODEFORMAT (CCM_FIRST + 5)
#define CCM_GETUNICODEFORMAT (CCM_FIRST + 6)
#define CCM_SETVERSION (CCM_FIRST + 0x7)
#define CCM_GETVERSION (CCM_FIRST + 0x8)
#define CCM_SETNOTIFYWINDOW (CCM_FIRST + 0x9)

#define I_IMAGECALLBACK (-1)
#define I_IMAGENONE (-2)
// A marker, not a string: the pointer has all bits set and must be compared before anything reads
// through it. The step through LONG_PTR extends -1 to the full pointer width.
#define LPSTR_TEXTCALLBACKA ((LPSTR)(LONG_PTR)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
