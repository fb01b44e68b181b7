/*
 * Describes columns to the header control and carries its answers back. An HDITEM travels in both
 * directions, its mask naming the members that count, and the inline helpers pack it with an index
 * into SendMessage. A column has two numbers: its index, which identifies it in messages, and its
 * order, the place where it is shown, which dragging changes. User actions reach the parent as HDN
 * codes with an NMHEADER. The names without a suffix choose the ANSI forms, so text is char-based
 * throughout.
 */
#pragma once
// The header control "SysHeader32": a row of column captions that can be
// clicked, sized by dragging their dividers and reordered by dragging.
#include "platform/commctrl/common.h"

#define WC_HEADERA "SysHeader32"
#define WC_HEADER WC_HEADERA

#ifndef ODT_HEADER
// Control type that an owner-drawn header item reports in DRAWITEMSTRUCT; the guard lets another
// header define it first.
#define ODT_HEADER 100
#endif

// styles
#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080
#define HDS_FILTERBAR 0x0100
#define HDS_FLAT 0x0200

// item masks
#define HDI_WIDTH 0x0001
// The same bit as HDI_WIDTH, because cxy holds either measure, depending on the header's
// direction.
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_DI_SETITEM 0x0040
#define HDI_ORDER 0x0080
#define HDI_FILTER 0x0100

// item formats
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// Alignment is a two-bit number and HDF_LEFT is zero, so it can't be found with a bit test. Clear
// the mask before setting another: a right-aligned string, 0x4001, becomes centred as (0x4001 &
// ~0x0003) | HDF_CENTER, or 0x4002.
#define HDF_JUSTIFYMASK 0x0003
#define HDF_RTLREADING 0x0004
// The two sort arrows are separate bits; clear both before setting one when the direction turns.
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

typedef struct _HD_ITEMA {
  // HDI bits for the members that are valid when setting, or wanted when getting. To get text, the
  // caller also supplies the buffer in pszText and its size in cchTextMax.
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
  UINT type;
  void* pvFilter;
} HDITEMA, *LPHDITEMA;
typedef HDITEMA HDITEM;
typedef LPHDITEMA LPHDITEM;
typedef HDITEMA HD_ITEM;
// The size of the structure up to lParam, for a shorter form that lacks the image, order and
// filter members.
#define HDITEMA_V1_SIZE offsetof(HDITEMA, iImage)

// For HDM_LAYOUT: prc gives the space available and comes back without the strip the header takes,
// and pwpos receives the position to hand to SetWindowPos.
typedef struct _HD_LAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
} HDLAYOUT, *LPHDLAYOUT;
typedef HDLAYOUT HD_LAYOUT;

#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ONFILTER 0x0010
#define HHT_ONFILTERBUTTON 0x0020
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

// The caller fills pt in the header's client coordinates; flags and iItem are the answer.
typedef struct _HD_HITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;
typedef HDHITTESTINFO HD_HITTESTINFO;

// messages
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_INSERTITEMA (HDM_FIRST + 1)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
// Turns a place in the displayed order into an index. If the first of three columns is dragged to
// the end, the order array is {1, 2, 0} and place 0 answers index 1.
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_CREATEDRAGIMAGE (HDM_FIRST + 16)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
#define HDM_SETHOTDIVIDER (HDM_FIRST + 19)
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

#define HDSIL_NORMAL 0
#define HDSIL_STATE 1

// notifications
#define HDN_ITEMCHANGINGA (HDN_FIRST - 0)
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1)
#define HDN_ITEMCLICKA (HDN_FIRST - 2)
#define HDN_ITEMDBLCLICKA (HDN_FIRST - 3)
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_BEGINTRACKA (HDN_FIRST - 6)
#define HDN_ENDTRACKA (HDN_FIRST - 7)
#define HDN_TRACKA (HDN_FIRST - 8)
#define HDN_GETDISPINFOA (HDN_FIRST - 9)
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
// Each wide code lies 20 below its ANSI twin, for example ITEMCLICK at 0U - 302 and 0U - 322. The
// drag codes above have a single form. A parent that compares with the unsuffixed names matches
// the ANSI codes.
#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)
#define HDN_GETDISPINFOW (HDN_FIRST - 29)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_ITEMDBLCLICK HDN_ITEMDBLCLICKA
#define HDN_DIVIDERDBLCLICK HDN_DIVIDERDBLCLICKA
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACK HDN_TRACKA
#define HDN_GETDISPINFO HDN_GETDISPINFOA

typedef struct tagNMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
} NMHEADERA, *LPNMHEADERA;
typedef NMHEADERA NMHEADER;
typedef LPNMHEADERA LPNMHEADER;
typedef NMHEADERA HD_NOTIFY;

// Sent when an item's text or image was left to a callback; the parent fills the members that mask
// asks for.
typedef struct tagNMHDDISPINFOA {
  NMHDR hdr;
  int iItem;
  UINT mask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} NMHDDISPINFOA, *LPNMHDDISPINFOA;
typedef NMHDDISPINFOA NMHDDISPINFO;
typedef LPNMHDDISPINFOA LPNMHDDISPINFO;

inline int Header_GetItemCount(HWND h) { return (int)SendMessage(h, HDM_GETITEMCOUNT, 0, 0); }
// Returns the new item's index, or -1 on failure. An index beyond the last item appends. The cast
// to LPARAM drops the const, which the type system can't enforce across the message.
inline int Header_InsertItem(HWND h, int i, const HDITEMA* phdi) {
  return (int)SendMessage(h, HDM_INSERTITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_DeleteItem(HWND h, int i) { return (BOOL)SendMessage(h, HDM_DELETEITEM, (WPARAM)i, 0); }
inline BOOL Header_GetItem(HWND h, int i, HDITEMA* phdi) {
  return (BOOL)SendMessage(h, HDM_GETITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_SetItem(HWND h, int i, const HDITEMA* phdi) {
  return (BOOL)SendMessage(h, HDM_SETITEM, (WPARAM)i, (LPARAM)phdi);
}
inline BOOL Header_Layout(HWND h, HDLAYOUT* playout) { return (BOOL)SendMessage(h, HDM_LAYOUT, 0, (LPARAM)playout); }
inline BOOL Header_GetItemRect(HWND h, int i, RECT* prc) {
  return (BOOL)SendMessage(h, HDM_GETITEMRECT, (WPARAM)i, (LPARAM)prc);
}
// Sets the HDSIL_NORMAL list and returns the one it replaces; to set the state images, send
// HDM_SETIMAGELIST with HDSIL_STATE directly.
inline HIMAGELIST Header_SetImageList(HWND h, HIMAGELIST himl) {
  return (HIMAGELIST)SendMessage(h, HDM_SETIMAGELIST, HDSIL_NORMAL, (LPARAM)himl);
}
inline HIMAGELIST Header_GetImageList(HWND h) { return (HIMAGELIST)SendMessage(h, HDM_GETIMAGELIST, 0, 0); }
inline int Header_OrderToIndex(HWND h, int i) { return (int)SendMessage(h, HDM_ORDERTOINDEX, (WPARAM)i, 0); }
// The array needs room for n ints, and n should be the item count; entry k receives the index of
// the column shown at place k.
inline BOOL Header_GetOrderArray(HWND h, int n, int* a) {
  return (BOOL)SendMessage(h, HDM_GETORDERARRAY, (WPARAM)n, (LPARAM)a);
}
inline BOOL Header_SetOrderArray(HWND h, int n, const int* a) {
  return (BOOL)SendMessage(h, HDM_SETORDERARRAY, (WPARAM)n, (LPARAM)a);
}
