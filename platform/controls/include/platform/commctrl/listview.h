/*
 * Gives a program the numbers, records and thin wrappers for driving a list view through window
 * messages. A caller fills a record such as LVITEMA or LVCOLUMNA, names the fields that count in
 * its mask, and passes it to a ListView_ function, which packs the arguments into wParam and
 * lParam and casts what SendMessage returns. In the other direction the control reports to its
 * parent with LVN_ codes and records that begin with an NMHDR. The wrappers hold no state; it
 * lives in the window behind the HWND. The values and the field order are a binary contract with
 * the control.
 */
#pragma once
// The list view "SysListView32": items with sub-items in columns (report
// view), selection and focus, image lists, check boxes, owner draw, owner
// data, custom draw, sorting and searching.
#include "platform/commctrl/header.h"
#include "platform/commctrl/imagelist.h"

#define WC_LISTVIEWA "SysListView32"
#define WC_LISTVIEW WC_LISTVIEWA

#ifndef ODT_LISTVIEW
// The guard lets another header define the same owner-draw type first without a redefinition.
#define ODT_LISTVIEW 102
#endif

// styles
#define LVS_ICON 0x0000
// The four views are values of a two-bit field and not separate flags. LVS_LIST (3) contains the
// bit of LVS_REPORT (1), so test with (style & LVS_TYPEMASK) == LVS_REPORT, not with a bare AND.
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNTOP 0x0000
#define LVS_ALIGNLEFT 0x0800
// The mask also covers the bit of LVS_OWNERDRAWFIXED (0x0400). An owner-drawn list therefore
// yields 0x0400 or 0x0c00 here, which equals neither LVS_ALIGNTOP nor LVS_ALIGNLEFT.
#define LVS_ALIGNMASK 0x0c00
// With this style the control keeps no item data of its own and asks the parent for it through
// LVN_GETDISPINFO. The style has to be given when the window is created.
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000
#define LVS_TYPESTYLEMASK 0xfc00

// extended styles
#define LVS_EX_GRIDLINES 0x00000001
// Extended styles travel in their own message, LVM_SETEXTENDEDLISTVIEWSTYLE, and not in the
// window's style words. Their bits may therefore repeat LVS_ values: 0x0004 is LVS_SINGLESEL there
// and LVS_EX_CHECKBOXES here.
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB 0x00000100
#define LVS_EX_REGIONAL 0x00000200
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_UNDERLINEHOT 0x00000800
#define LVS_EX_UNDERLINECOLD 0x00001000
#define LVS_EX_MULTIWORKAREAS 0x00002000
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_BORDERSELECT 0x00008000
#define LVS_EX_DOUBLEBUFFER 0x00010000
#define LVS_EX_HIDELABELS 0x00020000
#define LVS_EX_SINGLEROW 0x00040000
#define LVS_EX_SNAPTOGRID 0x00080000
#define LVS_EX_SIMPLESELECT 0x00100000

// image lists
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// items
#define LVIF_TEXT 0x0001
// LVIF_ bits say which fields of an LVITEMA are meant. Fields whose bit is clear are ignored on a
// set and left unfilled on a get.
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIF_GROUPID 0x0100
#define LVIF_COLUMNS 0x0200
#define LVIF_NORECOMPUTE 0x0800
// Set by the parent in its answer to LVN_GETDISPINFO, so that the control stores the supplied data
// and need not ask for it again.
#define LVIF_DI_SETITEM 0x1000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_GLOW 0x0010
#define LVIS_ACTIVATING 0x0020
// The two masks below cut numbers, not flags, out of the state word: bits 8 to 11 hold an overlay
// image index and bits 12 to 15 a state image index.
#define LVIS_OVERLAYMASK 0x0F00
#define LVIS_STATEIMAGEMASK 0xF000
// Moves a one-based state image index into the bits of LVIS_STATEIMAGEMASK. Index 2 gives 0x2000;
// 0 means no state image, and 15 is the largest index that still fits the mask.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

// One item or sub-item, used for both reading and writing. Start from a zeroed record, so that
// fields added by a later caller or left unused carry no stray values.
typedef struct tagLVITEMA {
  UINT mask;
  int iItem;
  // Zero addresses the item itself; 1 and up address its sub-items, which have text and images but
  // no lParam of their own.
  int iSubItem;
  UINT state;
  // Names the bits of state that are to be changed or fetched. A bit set in state but clear here
  // has no effect.
  UINT stateMask;
  LPSTR pszText;
  // Size of the buffer at pszText when text is read. It is ignored when text is set, where the
  // string ends at its terminator.
  int cchTextMax;
  int iImage;
  // The caller's own value for the item. ListView_SortItems hands these values to the compare
  // function, so they must be enough to identify an item.
  LPARAM lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  PUINT puColumns;
} LVITEMA, *LPLVITEMA;
typedef LVITEMA LVITEM;
typedef LPLVITEMA LPLVITEM;
typedef LVITEMA LV_ITEM;
// Size of the record up to and including lParam, for callers that deal in the shorter layout
// without iIndent and the fields after it.
#define LVITEMA_V1_SIZE offsetof(LVITEMA, iIndent)

// columns
#define LVCF_FMT 0x0001
// LVCF_ bits play the same part for LVCOLUMNA as LVIF_ bits do for LVITEMA, but the numbering
// differs: 0x0002 is the width here and the image there.
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Alignment is a two-bit value, and LVCFMT_LEFT is zero. Mask fmt first and compare the result,
// because an AND with LVCFMT_LEFT is zero for every column.
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800
#define LVCFMT_BITMAP_ON_RIGHT 0x1000
#define LVCFMT_COL_HAS_IMAGES 0x8000

// One column of the report view. iSubItem ties the column to the sub-item it shows, while iOrder
// is its place from left to right, so dragging a header changes the second and not the first.
typedef struct tagLVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
  int iImage;
  int iOrder;
} LVCOLUMNA, *LPLVCOLUMNA;
typedef LVCOLUMNA LVCOLUMN;
typedef LPLVCOLUMNA LPLVCOLUMN;
typedef LVCOLUMNA LV_COLUMN;

// Negative widths are requests, not sizes: the first fits the column to its items, the second also
// takes the header text into account.
#define LVSCW_AUTOSIZE -1
#define LVSCW_AUTOSIZE_USEHEADER -2

// searching and navigation
#define LVNI_ALL 0x0000
// The low byte selects by state and repeats the LVIS_ values (focused 1, selected 2, cut 4, drop
// highlight 8). The bits from 0x0100 up select a direction.
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020
#define LVFI_NEARESTXY 0x0040

// Search terms for ListView_FindItem. The flags decide which fields are read: psz for LVFI_STRING
// and LVFI_PARTIAL, lParam for LVFI_PARAM, pt and vkDirection for LVFI_NEARESTXY.
typedef struct tagLVFINDINFOA {
  UINT flags;
  LPCSTR psz;
  LPARAM lParam;
  POINT pt;
  UINT vkDirection;
} LVFINDINFOA, *LPFINDINFOA;
typedef LVFINDINFOA LVFINDINFO;
typedef LVFINDINFOA LV_FINDINFO;

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// The union is 0x000E, so one AND tells whether a point lies on some part of an item.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
// This is the same bit as LVHT_ONITEMSTATEICON. The flag alone cannot tell the two cases apart;
// look at iItem as well, which is -1 when no item was hit.
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

// Filled in both directions: the caller sets pt in client coordinates, and the control writes
// flags and iItem. iSubItem is written for ListView_SubItemHitTest.
typedef struct tagLVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
} LVHITTESTINFO, *LPLVHITTESTINFO;
typedef LVHITTESTINFO LV_HITTESTINFO;

#define LVA_DEFAULT 0x0000
#define LVA_ALIGNLEFT 0x0001
#define LVA_ALIGNTOP 0x0002
#define LVA_SNAPTOGRID 0x0005

// Flags for ListView_SetItemCountEx on an owner-data list. They keep a change of the count from
// repainting the whole list or moving the scroll position.
#define LVSICF_NOINVALIDATEALL 0x00000001
#define LVSICF_NOSCROLL 0x00000002

#define LV_VIEW_ICON 0x0000
// The first four values equal LVS_ICON, LVS_REPORT, LVS_SMALLICON and LVS_LIST. LV_VIEW_TILE (4)
// does not fit in LVS_TYPEMASK, so it can be chosen through LVM_SETVIEW but not through the window
// style.
#define LV_VIEW_DETAILS 0x0001
#define LV_VIEW_SMALLICON 0x0002
#define LV_VIEW_LIST 0x0003
#define LV_VIEW_TILE 0x0004

// Compares two items for a sort: negative puts the first before the second, positive after it,
// zero makes them equal. The third argument is the lPrm given to the sort call.
typedef int(CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

// messages
#define LVM_FIRST 0x1000
// The offsets are fixed message numbers with gaps, for example 32 and 68. A new entry needs its
// own explicit offset and must not shift its neighbours.
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_GETITEMA (LVM_FIRST + 5)
#define LVM_SETITEMA (LVM_FIRST + 6)
#define LVM_INSERTITEMA (LVM_FIRST + 7)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_FINDITEMA (LVM_FIRST + 13)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_SETITEMPOSITION (LVM_FIRST + 15)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_ARRANGE (LVM_FIRST + 22)
#define LVM_EDITLABELA (LVM_FIRST + 23)
#define LVM_GETEDITCONTROL (LVM_FIRST + 24)
#define LVM_GETCOLUMNA (LVM_FIRST + 25)
#define LVM_SETCOLUMNA (LVM_FIRST + 26)
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_CREATEDRAGIMAGE (LVM_FIRST + 33)
#define LVM_GETVIEWRECT (LVM_FIRST + 34)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETITEMTEXTA (LVM_FIRST + 45)
#define LVM_SETITEMTEXTA (LVM_FIRST + 46)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
// LVM_SETITEMPOSITION packs x and y into two 16-bit halves of lParam. This message takes a pointer
// to a POINT instead, so larger coordinates survive.
#define LVM_SETITEMPOSITION32 (LVM_FIRST + 49)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETITEMSPACING (LVM_FIRST + 51)
#define LVM_GETISEARCHSTRINGA (LVM_FIRST + 52)
#define LVM_SETICONSPACING (LVM_FIRST + 53)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVM_SETHOTITEM (LVM_FIRST + 60)
#define LVM_GETHOTITEM (LVM_FIRST + 61)
#define LVM_SETHOTCURSOR (LVM_FIRST + 62)
#define LVM_GETHOTCURSOR (LVM_FIRST + 63)
#define LVM_APPROXIMATEVIEWRECT (LVM_FIRST + 64)
#define LVM_SETWORKAREAS (LVM_FIRST + 65)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETWORKAREAS (LVM_FIRST + 70)
#define LVM_SETHOVERTIME (LVM_FIRST + 71)
#define LVM_GETHOVERTIME (LVM_FIRST + 72)
#define LVM_GETNUMBEROFWORKAREAS (LVM_FIRST + 73)
#define LVM_SETTOOLTIPS (LVM_FIRST + 74)
#define LVM_GETTOOLTIPS (LVM_FIRST + 78)
#define LVM_SORTITEMSEX (LVM_FIRST + 81)
#define LVM_SETVIEW (LVM_FIRST + 142)
#define LVM_GETVIEW (LVM_FIRST + 143)
// The plain names stand for the ANSI messages whatever UNICODE says, matching the LVITEMA and
// LVCOLUMNA records declared above.
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_FINDITEM LVM_FINDITEMA
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHA
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#define LVM_GETISEARCHSTRING LVM_GETISEARCHSTRINGA

// notifications
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
// Notification codes count down from LVN_FIRST. LVN_ITEMCHANGING comes before a change and can
// refuse it with a nonzero result; LVN_ITEMCHANGED comes after it, and its result is ignored.
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5)
#define LVN_ENDLABELEDITA (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ODCACHEHINT (LVN_FIRST - 13)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#define LVN_HOTTRACK (LVN_FIRST - 21)
#define LVN_GETDISPINFOA (LVN_FIRST - 50)
#define LVN_SETDISPINFOA (LVN_FIRST - 51)
#define LVN_ODFINDITEMA (LVN_FIRST - 52)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_MARQUEEBEGIN (LVN_FIRST - 56)
#define LVN_GETINFOTIPA (LVN_FIRST - 57)
#define LVN_GETINFOTIPW (LVN_FIRST - 58)
#define LVN_BEGINLABELEDITW (LVN_FIRST - 75)
#define LVN_ENDLABELEDITW (LVN_FIRST - 76)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)
#define LVN_ODFINDITEMW (LVN_FIRST - 79)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVN_GETDISPINFO LVN_GETDISPINFOA
#define LVN_SETDISPINFO LVN_SETDISPINFOA
#define LVN_ODFINDITEM LVN_ODFINDITEMA
#define LVN_GETINFOTIP LVN_GETINFOTIPA

// Describes a change to an item. To see whether the selection changed, check uChanged for
// LVIF_STATE, then test (uNewState ^ uOldState) & LVIS_SELECTED. An iItem of -1 means that the
// change applies to all items.
typedef struct tagNMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW;
typedef NMLISTVIEW NM_LISTVIEW;
typedef LPNMLISTVIEW LPNM_LISTVIEW;

#define LVKF_ALT 0x0001
#define LVKF_CONTROL 0x0002
#define LVKF_SHIFT 0x0004

// Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags, a mix of LVKF_ bits, at
// the end. Keep the common part identical, so that code reading it as an NMLISTVIEW finds the same
// fields.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;

// Carries a request for item data or an edited value. For LVN_GETDISPINFO, item.mask names what
// the control wants, and the parent fills those fields before it returns.
typedef struct tagLVDISPINFO {
  NMHDR hdr;
  LVITEMA item;
} NMLVDISPINFOA, *LPNMLVDISPINFOA;
typedef NMLVDISPINFOA NMLVDISPINFO;
typedef NMLVDISPINFOA LV_DISPINFO;

#pragma pack(push, 1)
// Packing to one byte puts flags directly after the two-byte wVKey. With normal alignment two
// bytes of padding would come between them and flags would be read from the wrong place.
typedef struct tagLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN;
#pragma pack(pop)
typedef NMLVKEYDOWN LV_KEYDOWN;

// Announces the rows iFrom to iTo, both included, that an owner-data list is about to need, so the
// parent can load them in one go.
typedef struct tagNMLVCACHEHINT {
  NMHDR hdr;
  int iFrom;
  int iTo;
} NMLVCACHEHINT, *LPNMLVCACHEHINT;

// Asks the parent of an owner-data list to do the search, since the control has no items to look
// through. The parent's result is the index found, or -1.
typedef struct tagNMLVFINDITEMA {
  NMHDR hdr;
  int iStart;
  LVFINDINFOA lvfi;
} NMLVFINDITEMA, *LPNMLVFINDITEMA;
typedef NMLVFINDITEMA NMLVFINDITEM;

// Reports one state change for the whole run iFrom to iTo, both included, in place of a separate
// notification for each item.
typedef struct tagNMLVODSTATECHANGE {
  NMHDR hdr;
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
} NMLVODSTATECHANGE, *LPNMLVODSTATECHANGE;

// Begins with the general custom draw record, so a pointer to it also serves as an NMCUSTOMDRAW.
// The parent may overwrite clrText and clrTextBk before it returns; iSubItem has meaning in the
// sub-item drawing stages.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

// the helper functions of <commctrl.h>
inline int ListView_GetItemCount(HWND h) { return (int)SendMessage(h, LVM_GETITEMCOUNT, 0, 0); }
inline BOOL ListView_GetItem(HWND h, LVITEMA* pitem) { return (BOOL)SendMessage(h, LVM_GETITEM, 0, (LPARAM)pitem); }
inline BOOL ListView_SetItem(HWND h, const LVITEMA* pitem) {
  return (BOOL)SendMessage(h, LVM_SETITEM, 0, (LPARAM)pitem);
}
inline int ListView_InsertItem(HWND h, const LVITEMA* pitem) {
  return (int)SendMessage(h, LVM_INSERTITEM, 0, (LPARAM)pitem);
}
inline BOOL ListView_DeleteItem(HWND h, int i) { return (BOOL)SendMessage(h, LVM_DELETEITEM, (WPARAM)i, 0); }
inline BOOL ListView_DeleteAllItems(HWND h) { return (BOOL)SendMessage(h, LVM_DELETEALLITEMS, 0, 0); }
// Finds the next item after i that fits the LVNI_ flags. Pass -1 to start before the first item,
// then the last result to go on; -1 back ends the loop. The flags travel in the low word of
// lParam.
inline int ListView_GetNextItem(HWND h, int i, UINT flags) {
  return (int)SendMessage(h, LVM_GETNEXTITEM, (WPARAM)i, MAKELPARAM(flags, 0));
}
// The search begins after iStart, so -1 includes item 0. The result is the index found or -1.
inline int ListView_FindItem(HWND h, int iStart, const LVFINDINFOA* plvfi) {
  return (int)SendMessage(h, LVM_FINDITEM, (WPARAM)iStart, (LPARAM)plvfi);
}
inline BOOL ListView_GetItemRect(HWND h, int i, RECT* prc, int code) {
  // The message has no free parameter for the LVIR_ code, so it goes in through prc->left and is
  // overwritten by the result. Set it again before each call that reuses the rectangle.
  if (prc) prc->left = code;
  return (BOOL)SendMessage(h, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)prc);
}
inline BOOL ListView_GetSubItemRect(HWND h, int iItem, int iSubItem, int code, RECT* prc) {
  // Two inputs ride in the rectangle here: the sub-item in top and the LVIR_ code in left. Both
  // are replaced by coordinates on success.
  if (prc) prc->top = iSubItem, prc->left = code;
  return (BOOL)SendMessage(h, LVM_GETSUBITEMRECT, (WPARAM)iItem, (LPARAM)prc);
}
inline int ListView_HitTest(HWND h, LVHITTESTINFO* pinfo) { return (int)SendMessage(h, LVM_HITTEST, 0, (LPARAM)pinfo); }
inline int ListView_SubItemHitTest(HWND h, LVHITTESTINFO* pinfo) {
  return (int)SendMessage(h, LVM_SUBITEMHITTEST, 0, (LPARAM)pinfo);
}
inline BOOL ListView_EnsureVisible(HWND h, int i, BOOL fPartialOK) {
  return (BOOL)SendMessage(h, LVM_ENSUREVISIBLE, (WPARAM)i, MAKELPARAM(fPartialOK, 0));
}
inline BOOL ListView_Scroll(HWND h, int dx, int dy) { return (BOOL)SendMessage(h, LVM_SCROLL, (WPARAM)dx, (LPARAM)dy); }
inline BOOL ListView_RedrawItems(HWND h, int iFirst, int iLast) {
  return (BOOL)SendMessage(h, LVM_REDRAWITEMS, (WPARAM)iFirst, (LPARAM)iLast);
}
inline BOOL ListView_GetColumn(HWND h, int iCol, LVCOLUMNA* pcol) {
  return (BOOL)SendMessage(h, LVM_GETCOLUMN, (WPARAM)iCol, (LPARAM)pcol);
}
inline BOOL ListView_SetColumn(HWND h, int iCol, const LVCOLUMNA* pcol) {
  return (BOOL)SendMessage(h, LVM_SETCOLUMN, (WPARAM)iCol, (LPARAM)pcol);
}
inline int ListView_InsertColumn(HWND h, int iCol, const LVCOLUMNA* pcol) {
  return (int)SendMessage(h, LVM_INSERTCOLUMN, (WPARAM)iCol, (LPARAM)pcol);
}
inline BOOL ListView_DeleteColumn(HWND h, int iCol) { return (BOOL)SendMessage(h, LVM_DELETECOLUMN, (WPARAM)iCol, 0); }
inline int ListView_GetColumnWidth(HWND h, int iCol) {
  return (int)SendMessage(h, LVM_GETCOLUMNWIDTH, (WPARAM)iCol, 0);
}
inline BOOL ListView_SetColumnWidth(HWND h, int iCol, int cx) {
  // Only the low 16 bits of cx reach the control. LVSCW_AUTOSIZE (-1) arrives as 0xFFFF and
  // LVSCW_AUTOSIZE_USEHEADER (-2) as 0xFFFE, and the receiver has to read that word as signed.
  return (BOOL)SendMessage(h, LVM_SETCOLUMNWIDTH, (WPARAM)iCol, MAKELPARAM(cx, 0));
}
inline HWND ListView_GetHeader(HWND h) { return (HWND)SendMessage(h, LVM_GETHEADER, 0, 0); }
inline int ListView_GetTopIndex(HWND h) { return (int)SendMessage(h, LVM_GETTOPINDEX, 0, 0); }
inline int ListView_GetCountPerPage(HWND h) { return (int)SendMessage(h, LVM_GETCOUNTPERPAGE, 0, 0); }
inline BOOL ListView_Update(HWND h, int i) { return (BOOL)SendMessage(h, LVM_UPDATE, (WPARAM)i, 0); }
// Changes just the state bits named in mask. The record's own mask and iItem stay zero, since the
// message takes the index from wParam; -1 applies the change to all items.
inline BOOL ListView_SetItemState(HWND h, int i, UINT data, UINT mask) {
  LVITEMA it{};
  it.stateMask = mask;
  it.state = data;
  return (BOOL)SendMessage(h, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&it);
}
inline UINT ListView_GetItemState(HWND h, int i, UINT mask) {
  return (UINT)SendMessage(h, LVM_GETITEMSTATE, (WPARAM)i, (LPARAM)mask);
}
inline BOOL ListView_SetCheckState(HWND h, int i, BOOL fCheck) {
  // The check box is a state image: 1 is unchecked and 2 is checked, so TRUE sends 0x2000 and
  // FALSE 0x1000. The mask keeps selection and focus as they are.
  return ListView_SetItemState(h, i, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}
inline BOOL ListView_GetCheckState(HWND h, int i) {
  // Reverses ListView_SetCheckState: 0x2000 shifts down to 2 and gives 1, and 0x1000 shifts down
  // to 1 and gives 0. It relies on the item having one of these two state images.
  return (BOOL)((ListView_GetItemState(h, i, LVIS_STATEIMAGEMASK) >> 12) - 1);
}
// Copies at most cch characters, the terminator included, into text. The item index goes in
// wParam; the record carries the sub-item and the buffer.
inline int ListView_GetItemText(HWND h, int i, int iSub, LPSTR text, int cch) {
  LVITEMA it{};
  it.iSubItem = iSub;
  it.cchTextMax = cch;
  it.pszText = text;
  return (int)SendMessage(h, LVM_GETITEMTEXT, (WPARAM)i, (LPARAM)&it);
}
inline BOOL ListView_SetItemText(HWND h, int i, int iSub, LPCSTR text) {
  LVITEMA it{};
  it.iSubItem = iSub;
  // The cast is needed because reading and writing share one record, whose pszText is not const.
  it.pszText = (LPSTR)text;
  return (BOOL)SendMessage(h, LVM_SETITEMTEXT, (WPARAM)i, (LPARAM)&it);
}
// On an owner-data list this sets how many items there are. On other lists it is a hint for
// reserving memory and adds no items.
inline BOOL ListView_SetItemCount(HWND h, int n) { return (BOOL)SendMessage(h, LVM_SETITEMCOUNT, (WPARAM)n, 0); }
inline BOOL ListView_SetItemCountEx(HWND h, int n, DWORD flags) {
  return (BOOL)SendMessage(h, LVM_SETITEMCOUNT, (WPARAM)n, (LPARAM)flags);
}
inline BOOL ListView_SortItems(HWND h, PFNLVCOMPARE pfn, LPARAM lPrm) {
  // The parameters swap places: lPrm goes in wParam and the function in lParam. The compare
  // function receives the lParam values of the two items.
  return (BOOL)SendMessage(h, LVM_SORTITEMS, (WPARAM)lPrm, (LPARAM)pfn);
}
// Differs from ListView_SortItems in what the compare function gets: the current indices of the
// two items instead of their lParam values.
inline BOOL ListView_SortItemsEx(HWND h, PFNLVCOMPARE pfn, LPARAM lPrm) {
  return (BOOL)SendMessage(h, LVM_SORTITEMSEX, (WPARAM)lPrm, (LPARAM)pfn);
}
inline UINT ListView_GetSelectedCount(HWND h) { return (UINT)SendMessage(h, LVM_GETSELECTEDCOUNT, 0, 0); }
inline int ListView_GetSelectionMark(HWND h) { return (int)SendMessage(h, LVM_GETSELECTIONMARK, 0, 0); }
inline int ListView_SetSelectionMark(HWND h, int i) { return (int)SendMessage(h, LVM_SETSELECTIONMARK, 0, (LPARAM)i); }
inline DWORD ListView_SetExtendedListViewStyle(HWND h, DWORD dw) {
  // A zero mask in wParam means that every extended style is replaced, so styles missing from dw
  // are switched off.
  return (DWORD)SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dw);
}
// Changes just the styles named in mask. With mask LVS_EX_CHECKBOXES and dw 0, the check boxes go
// and the other extended styles stay.
inline DWORD ListView_SetExtendedListViewStyleEx(HWND h, DWORD mask, DWORD dw) {
  return (DWORD)SendMessage(h, LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)mask, (LPARAM)dw);
}
inline DWORD ListView_GetExtendedListViewStyle(HWND h) {
  return (DWORD)SendMessage(h, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
}
inline HIMAGELIST ListView_SetImageList(HWND h, HIMAGELIST himl, int which) {
  return (HIMAGELIST)SendMessage(h, LVM_SETIMAGELIST, (WPARAM)which, (LPARAM)himl);
}
inline HIMAGELIST ListView_GetImageList(HWND h, int which) {
  return (HIMAGELIST)SendMessage(h, LVM_GETIMAGELIST, (WPARAM)which, 0);
}
inline BOOL ListView_SetBkColor(HWND h, COLORREF c) { return (BOOL)SendMessage(h, LVM_SETBKCOLOR, 0, (LPARAM)c); }
inline BOOL ListView_SetTextColor(HWND h, COLORREF c) { return (BOOL)SendMessage(h, LVM_SETTEXTCOLOR, 0, (LPARAM)c); }
inline BOOL ListView_SetTextBkColor(HWND h, COLORREF c) {
  return (BOOL)SendMessage(h, LVM_SETTEXTBKCOLOR, 0, (LPARAM)c);
}
inline int ListView_GetStringWidth(HWND h, LPCSTR psz) {
  return (int)SendMessage(h, LVM_GETSTRINGWIDTH, 0, (LPARAM)psz);
}
inline BOOL ListView_SetColumnOrderArray(HWND h, int n, const int* pi) {
  return (BOOL)SendMessage(h, LVM_SETCOLUMNORDERARRAY, (WPARAM)n, (LPARAM)pi);
}
// Fills pi with column indices in their order from left to right. The array must have room for n
// values, and n should be the number of columns.
inline BOOL ListView_GetColumnOrderArray(HWND h, int n, int* pi) {
  return (BOOL)SendMessage(h, LVM_GETCOLUMNORDERARRAY, (WPARAM)n, (LPARAM)pi);
}
inline HWND ListView_EditLabel(HWND h, int i) { return (HWND)SendMessage(h, LVM_EDITLABEL, (WPARAM)i, 0); }
inline HWND ListView_GetEditControl(HWND h) { return (HWND)SendMessage(h, LVM_GETEDITCONTROL, 0, 0); }
