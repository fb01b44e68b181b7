/*
 * Defines the protocol between a tree view, its clients and its parent. Items are opaque HTREEITEM
 * handles: TVM_INSERTITEM returns one, and later messages take it to read, change, expand, select
 * or delete the item. Item records carry a mask that says which fields count, and state changes
 * carry a second mask for the bits concerned. The control reports to its parent with TVN_ codes,
 * whose records embed the same item structure, and can ask there for text or images it does not
 * hold. The TreeView_ macros wrap SendMessage with the argument casts and the result type.
 */
#pragma once
// The tree view "SysTreeView32": items, their states, the notifications it
// sends its parent and the TreeView_* helpers.
#include "platform/commctrl/common.h"

#define WC_TREEVIEWA "SysTreeView32"
#define WC_TREEVIEW WC_TREEVIEWA

// ---- styles ----
#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_INFOTIP 0x0800
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000
#define TVS_NONEVENHEIGHT 0x4000
#define TVS_NOHSCROLL 0x8000

// A pointer to a structure left undefined here, so clients can store and compare handles but not
// look inside, and the compiler rejects other pointer types in their place.
typedef struct _TREEITEM* HTREEITEM;

// ---- items ----
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIF_INTEGRAL 0x0080
// Set by the parent in its answer to TVN_GETDISPINFO to have the control keep the supplied values
// instead of asking again.
#define TVIF_DI_SETITEM 0x1000

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_EXPANDPARTIAL 0x0080
// Bits 8 to 11 hold a number, not flags: the one-based overlay image, with 0 for none. Compare the
// masked value, as testing single bits would mix up images 1 and 3.
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000
#ifndef INDEXTOSTATEIMAGEMASK
// Places a state image index in bits 12 to 15: index 2 becomes 0x2000. Indexes run from 1 to 15, 0
// meaning no state image; 16 would land outside TVIS_STATEIMAGEMASK.
#define INDEXTOSTATEIMAGEMASK(i) ((UINT)(i) << 12)
#endif
#ifndef INDEXTOOVERLAYMASK
#define INDEXTOOVERLAYMASK(i) ((UINT)(i) << 8)
#endif

// Stored in cChildren, it makes the control ask the parent through TVN_GETDISPINFO whether the
// item has children, so a branch can show its button before it is filled.
#define I_CHILDRENCALLBACK (-1)

// hItem picks the item to read or change. Only the state bits named in stateMask are changed, and
// pszText needs cchTextMax set when the control is to write text into it.
typedef struct tagTVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMA, *LPTVITEMA;
typedef TVITEMA TVITEM;
typedef LPTVITEMA LPTVITEM;
typedef TVITEMA TV_ITEM;
typedef TVITEMA TV_ITEMA;

// Repeats TVITEMA field for field and adds iIntegral at the end, so code that knows only the
// shorter record can read this one. Keep the common part in step. TVIF_INTEGRAL may be set only
// when the record really is this longer one.
typedef struct tagTVITEMEXA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
  int iIntegral;
} TVITEMEXA, *LPTVITEMEXA;
typedef TVITEMEXA TVITEMEX;
typedef LPTVITEMEXA LPTVITEMEX;

// The four TVI_ values are sentinels, not items. The negative number is widened to pointer size,
// giving 0xFFFF0000 to 0xFFFF0003 in 32 bits and the same with leading ones in 64. TVI_ROOT serves
// as a parent, the other three as hInsertAfter.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

typedef struct tagTVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  // Both members start at the same address with the same leading fields, so a client may fill
  // either; iIntegral exists only through itemex and counts only with TVIF_INTEGRAL.
  union {
    TVITEMEXA itemex;
    TVITEMA item;
  };
} TVINSERTSTRUCTA, *LPTVINSERTSTRUCTA;
typedef TVINSERTSTRUCTA TVINSERTSTRUCT;
typedef LPTVINSERTSTRUCTA LPTVINSERTSTRUCT;
typedef TVINSERTSTRUCTA TV_INSERTSTRUCT;

// ---- messages ----
#define TV_FIRST 0x1100
#define TVM_INSERTITEMA (TV_FIRST + 0)
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETITEMA (TV_FIRST + 12)
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEMA (TV_FIRST + 13)
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABELA (TV_FIRST + 14)
#define TVM_EDITLABEL TVM_EDITLABELA
#define TVM_GETEDITCONTROL (TV_FIRST + 15)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_CREATEDRAGIMAGE (TV_FIRST + 18)
#define TVM_SORTCHILDREN (TV_FIRST + 19)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SORTCHILDRENCB (TV_FIRST + 21)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22)
#define TVM_GETISEARCHSTRINGA (TV_FIRST + 23)
#define TVM_SETTOOLTIPS (TV_FIRST + 24)
#define TVM_GETTOOLTIPS (TV_FIRST + 25)
#define TVM_SETINSERTMARK (TV_FIRST + 26)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_SETBKCOLOR (TV_FIRST + 29)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30)
#define TVM_GETBKCOLOR (TV_FIRST + 31)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32)
#define TVM_SETSCROLLTIME (TV_FIRST + 33)
#define TVM_GETSCROLLTIME (TV_FIRST + 34)
#define TVM_SETINSERTMARKCOLOR (TV_FIRST + 37)
#define TVM_GETINSERTMARKCOLOR (TV_FIRST + 38)
#define TVM_GETITEMSTATE (TV_FIRST + 39)
#define TVM_SETLINECOLOR (TV_FIRST + 40)
#define TVM_GETLINECOLOR (TV_FIRST + 41)

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equals TVE_COLLAPSE | TVE_EXPAND, so compare the low two bits as a value: a test for TVE_EXPAND
// alone also matches a toggle.
#define TVE_TOGGLE 0x0003
#define TVE_EXPANDPARTIAL 0x4000
// A modifier for TVE_COLLAPSE, sent as 0x8001: the children are deleted as well as hidden, so
// handles to them are no longer valid.
#define TVE_COLLAPSERESET 0x8000

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// One set of codes serves two messages: TVM_GETNEXTITEM walks or queries by them, and
// TVM_SELECTITEM takes the caret, drop highlight and first visible codes to set what the query
// returns.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMSTATEICON 0x0040
// Comes to 0x0046: icon, label and state icon. The indent, the button and the space right of the
// label are left out, so a click there does not count as on the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

// The caller fills pt in client coordinates; the control fills flags and hItem, and also returns
// the item, null when the point hits none.
typedef struct tagTVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
typedef TVHITTESTINFO TV_HITTESTINFO;

// Receives the lParam of two items, not their handles, so lParam must lead to whatever the order
// depends on. A negative result puts the first item ahead, zero ranks them equal. lParamSort is
// the lParam of the TVSORTCB.
typedef int(CALLBACK* PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
typedef struct tagTVSORTCB {
  HTREEITEM hParent;
  PFNTVCOMPARE lpfnCompare;
  LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;
typedef TVSORTCB TV_SORTCB;

// ---- notifications ----
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

// The codes ending in ING come before the change, and a nonzero return from the parent stops it;
// those ending in ED report a change already made.
#define TVN_SELCHANGINGA (TVN_FIRST - 1)
#define TVN_SELCHANGEDA (TVN_FIRST - 2)
#define TVN_GETDISPINFOA (TVN_FIRST - 3)
#define TVN_SETDISPINFOA (TVN_FIRST - 4)
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5)
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6)
#define TVN_BEGINDRAGA (TVN_FIRST - 7)
#define TVN_BEGINRDRAGA (TVN_FIRST - 8)
#define TVN_DELETEITEMA (TVN_FIRST - 9)
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10)
#define TVN_ENDLABELEDITA (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_GETINFOTIPA (TVN_FIRST - 13)
#define TVN_SINGLEEXPAND (TVN_FIRST - 15)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_SETDISPINFO TVN_SETDISPINFOA
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_BEGINDRAG TVN_BEGINDRAGA
#define TVN_BEGINRDRAG TVN_BEGINRDRAGA
#define TVN_DELETEITEM TVN_DELETEITEMA
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA
#define TVN_GETINFOTIP TVN_GETINFOTIPA

// Which parts are filled depends on the code: a selection change uses both items, an expansion
// itemNew, a deletion itemOld, and only drags use ptDrag. For expansions action holds a TVE_ code,
// for selection changes a TVC_ one.
typedef struct tagNMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
} NMTREEVIEWA, *LPNMTREEVIEWA;
typedef NMTREEVIEWA NMTREEVIEW;
typedef LPNMTREEVIEWA LPNMTREEVIEW;
typedef NMTREEVIEWA NM_TREEVIEW;

// Works in both directions: for TVN_GETDISPINFO the parent fills the fields that item.mask asks
// for, while for TVN_ENDLABELEDIT item.pszText brings the new label, or null when the edit was
// cancelled.
typedef struct tagTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
} NMTVDISPINFOA, *LPNMTVDISPINFOA;
typedef NMTVDISPINFOA NMTVDISPINFO;
typedef LPNMTVDISPINFOA LPNMTVDISPINFO;
typedef NMTVDISPINFOA TV_DISPINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags sits two bytes after the start of wVKey; default alignment would
// move it and the two sides would disagree.
typedef struct tagTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTVKEYDOWN, *LPNMTVKEYDOWN;
#pragma pack(pop)
typedef NMTVKEYDOWN TV_KEYDOWN;

// Begins with the general NMCUSTOMDRAW, so a handler can first look at the draw stage through that
// type. The handler may change the two colours before the item is drawn.
typedef struct tagNMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iLevel;
} NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

// The parent writes the tip into the buffer at pszText, at most cchTextMax characters with the
// terminator.
typedef struct tagNMTVGETINFOTIPA {
  NMHDR hdr;
  LPSTR pszText;
  int cchTextMax;
  HTREEITEM hItem;
  LPARAM lParam;
} NMTVGETINFOTIPA, *LPNMTVGETINFOTIPA;
typedef NMTVGETINFOTIPA NMTVGETINFOTIP;

// ---- helpers ----
#define TreeView_InsertItem(hwnd, lpis) \
  ccResult<HTREEITEM>(SendMessage((hwnd), TVM_INSERTITEM, 0, (LPARAM)(LPTVINSERTSTRUCT)(lpis)))
#define TreeView_DeleteItem(hwnd, hitem) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_DELETEITEM, 0, (LPARAM)(HTREEITEM)(hitem)))
// Deleting TVI_ROOT removes every item, as the whole tree hangs below it.
#define TreeView_DeleteAllItems(hwnd) ccResult<BOOL>(SendMessage((hwnd), TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT))
#define TreeView_Expand(hwnd, hitem, code) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_EXPAND, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetCount(hwnd) ccResult<UINT>(SendMessage((hwnd), TVM_GETCOUNT, 0, 0))
#define TreeView_GetIndent(hwnd) ccResult<UINT>(SendMessage((hwnd), TVM_GETINDENT, 0, 0))
#define TreeView_SetIndent(hwnd, indent) ccResult<BOOL>(SendMessage((hwnd), TVM_SETINDENT, (WPARAM)(indent), 0))
#define TreeView_GetImageList(hwnd, iImage) ccResult<HIMAGELIST>(SendMessage((hwnd), TVM_GETIMAGELIST, iImage, 0))
#define TreeView_SetImageList(hwnd, himl, iImage) \
  ccResult<HIMAGELIST>(SendMessage((hwnd), TVM_SETIMAGELIST, iImage, (LPARAM)(HIMAGELIST)(himl)))
#define TreeView_GetNextItem(hwnd, hitem, code) \
  ccResult<HTREEITEM>(SendMessage((hwnd), TVM_GETNEXTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetChild(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_CHILD)
#define TreeView_GetNextSibling(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_NEXT)
#define TreeView_GetPrevSibling(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUS)
#define TreeView_GetParent(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PARENT)
#define TreeView_GetFirstVisible(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_FIRSTVISIBLE)
#define TreeView_GetNextVisible(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_NEXTVISIBLE)
#define TreeView_GetPrevVisible(hwnd, hitem) TreeView_GetNextItem(hwnd, hitem, TVGN_PREVIOUSVISIBLE)
#define TreeView_GetSelection(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_CARET)
#define TreeView_GetDropHilight(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_DROPHILITE)
// Returns the first top-level item, or null for an empty tree, and not the TVI_ROOT sentinel. The
// item argument is NULL because the code alone decides the answer.
#define TreeView_GetRoot(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_ROOT)
#define TreeView_GetLastVisible(hwnd) TreeView_GetNextItem(hwnd, NULL, TVGN_LASTVISIBLE)
#define TreeView_Select(hwnd, hitem, code) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_SELECTITEM, (WPARAM)(code), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_SelectItem(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_CARET)
#define TreeView_SelectDropTarget(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_DROPHILITE)
#define TreeView_SelectSetFirstVisible(hwnd, hitem) TreeView_Select(hwnd, hitem, TVGN_FIRSTVISIBLE)
#define TreeView_GetItem(hwnd, pitem) ccResult<BOOL>(SendMessage((hwnd), TVM_GETITEM, 0, (LPARAM)(TVITEM*)(pitem)))
#define TreeView_SetItem(hwnd, pitem) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_SETITEM, 0, (LPARAM)(const TVITEM*)(pitem)))
#define TreeView_EditLabel(hwnd, hitem) \
  ccResult<HWND>(SendMessage((hwnd), TVM_EDITLABEL, 0, (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_GetEditControl(hwnd) ccResult<HWND>(SendMessage((hwnd), TVM_GETEDITCONTROL, 0, 0))
#define TreeView_GetVisibleCount(hwnd) ccResult<UINT>(SendMessage((hwnd), TVM_GETVISIBLECOUNT, 0, 0))
#define TreeView_HitTest(hwnd, lpht) \
  ccResult<HTREEITEM>(SendMessage((hwnd), TVM_HITTEST, 0, (LPARAM)(LPTVHITTESTINFO)(lpht)))
#define TreeView_SortChildren(hwnd, hitem, recurse) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_SORTCHILDREN, (WPARAM)(recurse), (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_EnsureVisible(hwnd, hitem) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_ENSUREVISIBLE, 0, (LPARAM)(HTREEITEM)(hitem)))
#define TreeView_SortChildrenCB(hwnd, psort, recurse) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_SORTCHILDRENCB, (WPARAM)(recurse), (LPARAM)(LPTVSORTCB)(psort)))
#define TreeView_EndEditLabelNow(hwnd, fCancel) \
  ccResult<BOOL>(SendMessage((hwnd), TVM_ENDEDITLABELNOW, (WPARAM)(fCancel), 0))
#define TreeView_SetItemHeight(hwnd, iHeight) \
  ccResult<int>(SendMessage((hwnd), TVM_SETITEMHEIGHT, (WPARAM)(int)(iHeight), 0))
#define TreeView_GetItemHeight(hwnd) ccResult<int>(SendMessage((hwnd), TVM_GETITEMHEIGHT, 0, 0))
#define TreeView_SetBkColor(hwnd, clr) ccResult<COLORREF>(SendMessage((hwnd), TVM_SETBKCOLOR, 0, (LPARAM)(clr)))
#define TreeView_SetTextColor(hwnd, clr) ccResult<COLORREF>(SendMessage((hwnd), TVM_SETTEXTCOLOR, 0, (LPARAM)(clr)))
#define TreeView_GetBkColor(hwnd) ccResult<COLORREF>(SendMessage((hwnd), TVM_GETBKCOLOR, 0, 0))
#define TreeView_GetTextColor(hwnd) ccResult<COLORREF>(SendMessage((hwnd), TVM_GETTEXTCOLOR, 0, 0))
#define TreeView_SetLineColor(hwnd, clr) ccResult<COLORREF>(SendMessage((hwnd), TVM_SETLINECOLOR, 0, (LPARAM)(clr)))
#define TreeView_GetLineColor(hwnd) ccResult<COLORREF>(SendMessage((hwnd), TVM_GETLINECOLOR, 0, 0))
#define TreeView_GetItemState(hwnd, hti, mask) \
  ccResult<UINT>(SendMessage((hwnd), TVM_GETITEMSTATE, (WPARAM)(hti), (LPARAM)(mask)))
// Shifts the state image index down and subtracts one: 0x2000 gives 1 for checked, 0x1000 gives 0
// for unchecked. An item without a state image gives 0 - 1, which as a UINT is 0xFFFFFFFF and not
// zero.
#define TreeView_GetCheckState(hwnd, hti) \
  ((((UINT)(SendMessage((hwnd), TVM_GETITEMSTATE, (WPARAM)(hti), TVIS_STATEIMAGEMASK))) >> 12) - 1)
// Changes only the bits in _mask: TVIS_BOLD for both data and _mask sets bold, 0 with the same
// mask clears it. The other fields stay unset because mask names the state alone. The do/while
// makes it one statement, so it yields no value and the result of the message is dropped.
#define TreeView_SetItemState(hwnd, hti, data, _mask)               \
  do {                                                              \
    TVITEM _ms_TVi;                                                 \
    _ms_TVi.mask = TVIF_STATE;                                      \
    _ms_TVi.hItem = (hti);                                          \
    _ms_TVi.stateMask = (_mask);                                    \
    _ms_TVi.state = (data);                                         \
    SendMessage((hwnd), TVM_SETITEM, 0, (LPARAM)(TVITEM*)&_ms_TVi); \
  } while (0)
// State image 1 is the empty box and 2 the ticked one, so TRUE stores 0x2000 and FALSE 0x1000;
// TreeView_GetCheckState reverses this.
#define TreeView_SetCheckState(hwnd, hti, fCheck) \
  TreeView_SetItemState(hwnd, hti, INDEXTOSTATEIMAGEMASK((fCheck) ? 2 : 1), TVIS_STATEIMAGEMASK)
// wParam TRUE: the label only. The RECT carries the item in.
#define TreeView_GetItemRect(hwnd, hitem, prc, code) \
  (*(HTREEITEM*)(prc) = (hitem), (BOOL)SendMessage((hwnd), TVM_GETITEMRECT, (WPARAM)(code), (LPARAM)(RECT*)(prc)))
