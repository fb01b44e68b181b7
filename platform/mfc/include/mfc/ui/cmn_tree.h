/*
 * Turns C++ calls on seven common controls into the window messages those controls answer. The
 * classes add no data members of their own: text, positions, ranges and colours live in the
 * control window, so Create, or attaching an existing window, has to come before the other calls.
 * A typical inline method packs its arguments into wParam and lParam, sends one message and casts
 * the result back. Methods that return a window, font or image list pass the raw handle through a
 * FromHandle-style lookup to get an object. The DDX functions at the end connect some of these
 * controls to dialog variables.
 */
#pragma once
// The wrappers of the tree view, tab, progress, up-down, trackbar, date-time
// picker and month calendar controls.
#include "mfc/ui/wnd.h"
#include "mfc/ui/cmn_list.h"
#include <commctrl.h>

// Items are named by HTREEITEM handles that the control hands out, not by index. Most navigation
// goes through GetNextItem with a TVGN_ code, most item changes through the long SetItem, and
// selection through Select, so a change to one of those three reaches all their shorthands.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
  UINT GetIndent() const { return (UINT)SendMessage(TVM_GETINDENT); }
  void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
  // nImageList picks one of the tree's two lists: TVSIL_NORMAL for the item pictures, TVSIL_STATE
  // for the state images that also serve as check boxes.
  CImageList* GetImageList(int nImageList) const {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_GETIMAGELIST, (WPARAM)nImageList));
  }
  // The result is the list that was set before. The tree does not take ownership of the new one,
  // so the caller must keep it alive while the tree shows it and destroy it afterwards.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, (WPARAM)nImageListType, (LPARAM)_AfxImageListHandle(pImageList)));
  }

  // Asks the control for one step from hItem; nCode says in which direction. Codes that describe
  // the whole tree, such as TVGN_ROOT or TVGN_CARET, need no starting item, which is why their
  // wrappers pass nullptr. A null result means there is no such item.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const {
    return (HTREEITEM)SendMessage(TVM_GETNEXTITEM, nCode, (LPARAM)hItem);
  }
  HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  // "Visible" here means that no ancestor is collapsed; the item may still be scrolled out of the
  // window.
  HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
  // Gives the last item that expanded branches expose, which may lie below the bottom edge of the
  // window.
  HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  // The next item of a depth-first walk over the whole tree.
  HTREEITEM GetNextItem(HTREEITEM hItem) const;

  // The caller fills in hItem and mask first. For TVIF_TEXT it must also supply pszText and
  // cchTextMax, since the control copies the text into that buffer.
  BOOL GetItem(TVITEM* pItem) const { return (BOOL)SendMessage(TVM_GETITEM, 0, (LPARAM)pItem); }
  BOOL SetItem(TVITEM* pItem) { return (BOOL)SendMessage(TVM_SETITEM, 0, (LPARAM)pItem); }
  // nMask decides which of the other arguments count. The shorthands below pass zeros for the
  // rest, and those zeros do not erase anything because their mask bits are absent.
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCSTR lpszItem) { return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0); }
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
  }
  // nStateMask selects the bits of interest. State flags and the overlay and state image indexes
  // share one word, so a caller after an index must still shift it down.
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    return (UINT)SendMessage(TVM_GETITEMSTATE, (WPARAM)hItem, (LPARAM)nStateMask);
  }
  // Only the bits in nStateMask change. To clear a flag, name it in the mask and leave it out of
  // nState: nState 0 with mask TVIS_BOLD turns bold off and keeps the rest.
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
  }
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  // The value is kept in the item's lParam, the same field that InsertItem fills when TVIF_PARAM
  // is in its mask and that a SortChildrenCB comparison receives.
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData);
  }
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  // Check boxes are the state images 1 (clear) and 2 (checked).
  BOOL GetCheck(HTREEITEM hItem) const { return (BOOL)(GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) - 1; }
  // The state image index sits in bits 12 to 15. Checking stores 2 << 12 = 0x2000, which GetCheck
  // reads as 2 - 1 = 1; clearing stores 0x1000, read as 1 - 1 = 0. An item with no state image
  // reads as -1, so compare with TRUE to ask for a checked box.
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
  }
  // TVM_GETITEMRECT takes the item through the same buffer that returns the rectangle, so the
  // handle has to be written over the start of *lpRect before sending. In a 64-bit build it covers
  // left and top. When the result is FALSE, as for an item hidden in a collapsed branch, the
  // buffer holds no usable rectangle.
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    *(HTREEITEM*)lpRect = hItem;
    return (BOOL)SendMessage(TVM_GETITEMRECT, (WPARAM)bTextOnly, (LPARAM)lpRect);
  }
  CEdit* GetEditControl() const { return AfxWndFromHandle<CEdit>((HWND)SendMessage(TVM_GETEDITCONTROL)); }
  UINT GetVisibleCount() const { return (UINT)SendMessage(TVM_GETVISIBLECOUNT); }
  // A result of -1 means that the tree uses the system window colour; GetTextColor uses the same
  // value for the system text colour.
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(TVM_GETBKCOLOR); }
  COLORREF SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)clr); }
  COLORREF GetTextColor() const { return (COLORREF)SendMessage(TVM_GETTEXTCOLOR); }
  COLORREF SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)clr); }
  COLORREF GetLineColor() const { return (COLORREF)SendMessage(TVM_GETLINECOLOR); }
  // CLR_DEFAULT puts the lines back to the control's default colour.
  COLORREF SetLineColor(COLORREF clr = CLR_DEFAULT) { return (COLORREF)SendMessage(TVM_SETLINECOLOR, 0, (LPARAM)clr); }
  SHORT GetItemHeight() const { return (SHORT)SendMessage(TVM_GETITEMHEIGHT); }
  // Returns the previous height in pixels. A height of -1 restores the default, and an odd height
  // is rounded down to even unless the tree has TVS_NONEVENHEIGHT.
  SHORT SetItemHeight(SHORT cyHeight) { return (SHORT)SendMessage(TVM_SETITEMHEIGHT, (WPARAM)cyHeight); }
  CWnd* GetToolTips() const { return CWnd::FromHandle((HWND)SendMessage(TVM_GETTOOLTIPS)); }
  CWnd* SetToolTips(CWnd* pWndTip) {
    return CWnd::FromHandle((HWND)SendMessage(TVM_SETTOOLTIPS, (WPARAM)_AfxHwnd(pWndTip)));
  }

  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct) {
    return (HTREEITEM)SendMessage(TVM_INSERTITEM, 0, (LPARAM)lpInsertStruct);
  }
  // As with SetItem, nMask says which values are used. hInsertAfter is a sibling under hParent or
  // one of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState, UINT nStateMask,
                       LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  HTREEITEM InsertItem(LPCSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
  }
  // nSelectedImage is shown while the item is selected. Pass the same index twice for a picture
  // that should not change.
  HTREEITEM InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
  }
  // Takes the whole branch below hItem with it, so handles to its descendants are invalid
  // afterwards too.
  BOOL DeleteItem(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)hItem); }
  // The same message as DeleteItem: TVI_ROOT in place of an item stands for everything in the
  // tree.
  BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
  // nCode is a TVE_ value. TVE_COLLAPSERESET, which also removes the children, works only together
  // with TVE_COLLAPSE.
  BOOL Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_EXPAND, nCode, (LPARAM)hItem); }
  BOOL Select(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_SELECTITEM, nCode, (LPARAM)hItem); }
  // Moves the caret and so raises the selection notifications to the parent. A null item leaves
  // nothing selected.
  BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
  // Only draws the item as a drop target; the caret stays where it is. Pass null when the drag
  // ends to remove the highlight.
  BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
  BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }
  // The tree needs the TVS_EDITLABELS style and the focus before editing can start. The edit
  // control belongs to the tree and is gone once editing ends.
  CEdit* EditLabel(HTREEITEM hItem) {
    return AfxWndFromHandle<CEdit>((HWND)SendMessage(TVM_EDITLABEL, 0, (LPARAM)hItem));
  }
  // TRUE drops the typed text, FALSE ends the edit with it.
  BOOL EndEditLabelNow(BOOL fCancelWithoutSave) { return (BOOL)SendMessage(TVM_ENDEDITLABELNOW, fCancelWithoutSave); }
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  // The caller sets pt in client coordinates; the control fills in flags and hItem. Check flags as
  // well, since a hit may be on the button or the indent rather than on the label.
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const {
    return (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)pHitTestInfo);
  }
  CImageList* CreateDragImage(HTREEITEM hItem) {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_CREATEDRAGIMAGE, 0, (LPARAM)hItem));
  }
  // Sorts by text, and only the direct children of hItem.
  BOOL SortChildren(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)hItem); }
  // The comparison function gets the lParam of two items, not their handles, so item data must be
  // set before sorting. pSort also names the parent whose children are sorted.
  BOOL SortChildrenCB(LPTVSORTCB pSort) { return (BOOL)SendMessage(TVM_SORTCHILDRENCB, 0, (LPARAM)pSort); }
  BOOL EnsureVisible(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)hItem); }
  // fAfter puts the mark below the item instead of above it. A null item removes the mark.
  BOOL SetInsertMark(HTREEITEM hItem, BOOL fAfter = TRUE) {
    return (BOOL)SendMessage(TVM_SETINSERTMARK, fAfter, (LPARAM)hItem);
  }
};

// Tabs are named by zero-based index, so inserting or deleting one shifts the indexes behind it.
// The control draws the tabs only: showing the page that belongs to the selected tab is up to the
// owner.
class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(TCM_GETIMAGELIST)); }
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)_AfxImageListHandle(pImageList)));
  }
  int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const {
    return (BOOL)SendMessage(TCM_GETITEM, nItem, (LPARAM)pTabCtrlItem);
  }
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem) { return (BOOL)SendMessage(TCM_SETITEM, nItem, (LPARAM)pTabCtrlItem); }
  // Sets the bytes of application data per tab, and works only while the control has no tabs, so
  // call it before the first InsertItem.
  BOOL SetItemExtra(int nBytes) { return (BOOL)SendMessage(TCM_SETITEMEXTRA, nBytes); }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const { return (BOOL)SendMessage(TCM_GETITEMRECT, nItem, (LPARAM)lpRect); }
  int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
  // Returns the previously selected index, or -1. The parent gets no TCN_SELCHANGE for this call,
  // so the caller has to switch the page itself.
  int SetCurSel(int nItem) { return (int)SendMessage(TCM_SETCURSEL, nItem); }
  // Without TCS_BUTTONS, moving the focus selects the tab as well; with it, only the focus moves.
  void SetCurFocus(int nItem) { SendMessage(TCM_SETCURFOCUS, nItem); }
  int GetCurFocus() const { return (int)SendMessage(TCM_GETCURFOCUS); }
  // The message returns the old size packed in one DWORD, width in the low word and height in the
  // high word: 0x00140050 gives CSize(80, 20).
  CSize SetItemSize(CSize size) {
    DWORD r = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(r), HIWORD(r));
  }
  void SetPadding(CSize size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
  int GetRowCount() const { return (int)SendMessage(TCM_GETROWCOUNT); }
  CWnd* GetToolTips() const { return CWnd::FromHandle((HWND)SendMessage(TCM_GETTOOLTIPS)); }
  void SetToolTips(CWnd* pWndTip) { SendMessage(TCM_SETTOOLTIPS, (WPARAM)_AfxHwnd(pWndTip)); }
  int SetMinTabWidth(int cx) { return (int)SendMessage(TCM_SETMINTABWIDTH, 0, cx); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(TCM_GETEXTENDEDSTYLE); }
  // dwExMask limits which styles change. Zero means no limit, so with the default mask the styles
  // missing from dwNewStyle are switched off. The mask travels in wParam, ahead of the styles,
  // unlike the parameter order here.
  DWORD SetExtendedStyle(DWORD dwNewStyle, DWORD dwExMask = 0) {
    return (DWORD)SendMessage(TCM_SETEXTENDEDSTYLE, dwExMask, dwNewStyle);
  }
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem) {
    return (LONG)SendMessage(TCM_INSERTITEM, nItem, (LPARAM)pTabCtrlItem);
  }
  // Joins the long overload with only TCIF_TEXT set. Note that the mask comes before the index
  // there.
  LONG InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0); }
  LONG InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
  }
  LONG InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(TCM_DELETEITEM, nItem); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
  // bLarger TRUE turns a page area into the window rectangle that surrounds it; FALSE goes the
  // other way, from the tab control's rectangle to the space left for the page.
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }
  void RemoveImage(int nImage) { SendMessage(TCM_REMOVEIMAGE, nImage); }
  int HitTest(TCHITTESTINFO* pHitTestInfo) const { return (int)SendMessage(TCM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  void DeselectAll(BOOL fExcludeFocus) { SendMessage(TCM_DESELECTALL, fExcludeFocus); }
  BOOL HighlightItem(int idItem, BOOL fHighlight = TRUE) {
    return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, idItem, MAKELONG(fHighlight, 0));
  }
  // Does nothing by default; an owner-drawn tab control overrides it to paint a tab.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The range, position and step are all held by the control, which keeps the position inside the
// range.
class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Both limits travel in one LPARAM of two 16-bit halves. Use SetRange32 for limits above 32767.
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper); }
  // The message itself returns only one limit, chosen by wParam; both come back through the
  // PBRANGE, so the return value is ignored. The struct starts zeroed.
  void GetRange(int& nLower, int& nUpper) const {
    PBRANGE r{};
    SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&r);
    nLower = r.iLow;
    nUpper = r.iHigh;
  }
  int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
  int OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)nPos); }
  // Returns the position before the change, as OffsetPos and StepIt do.
  int SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)nPos); }
  int SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)nStep); }
  int GetStep() const { return (int)SendMessage(PBM_GETSTEP); }
  // Advances by the SetStep amount, and starts again from the minimum after passing the maximum.
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
  COLORREF SetBarColor(COLORREF clrBar) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)clrBar); }
  COLORREF GetBarColor() const { return (COLORREF)SendMessage(PBM_GETBARCOLOR); }
  COLORREF SetBkColor(COLORREF clrNew) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)clrNew); }
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(PBM_GETBKCOLOR); }
  int SetState(int iState) { return (int)SendMessage(PBM_SETSTATE, (WPARAM)iState); }
  int GetState() const { return (int)SendMessage(PBM_GETSTATE); }
  // Needs the PBS_MARQUEE style. nInterval is the time in milliseconds between animation steps.
  BOOL SetMarquee(BOOL fMarqueeMode, int nInterval) {
    return (BOOL)SendMessage(PBM_SETMARQUEE, fMarqueeMode, nInterval);
  }
};

// Offers two sets of calls: the plain ones squeeze positions and limits into 16-bit words, the
// ones ending in 32 carry full integers. Values outside -32768 to 32767 need the second set.
class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // nAccel is the number of entries in pAccel, each pairing a number of seconds held with a step
  // size.
  BOOL SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)SendMessage(UDM_SETACCEL, nAccel, (LPARAM)pAccel); }
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const { return (UINT)SendMessage(UDM_GETACCEL, nAccel, (LPARAM)pAccel); }
  int SetBase(int nBase) { return (int)SendMessage(UDM_SETBASE, nBase); }
  UINT GetBase() const { return (UINT)SendMessage(UDM_GETBASE); }
  CWnd* SetBuddy(CWnd* pWndBuddy) {
    return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)_AfxHwnd(pWndBuddy)));
  }
  CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
  // The old position comes back in the low word and is cast to short so that negatives survive:
  // 0xFFFB becomes -5, not 65531.
  int SetPos(int nPos) { return (short)LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
  // The low word is the position, the high word non-zero when the buddy holds no number.
  int GetPos() const { return (int)SendMessage(UDM_GETPOS); }
  int SetPos32(int nPos) { return (int)SendMessage(UDM_SETPOS32, 0, (LPARAM)nPos); }
  // *lpbError becomes nonzero when the position could not be read, for example when the buddy
  // holds no valid number.
  int GetPos32(LPBOOL lpbError = nullptr) const { return (int)SendMessage(UDM_GETPOS32, 0, (LPARAM)lpbError); }
  // The message wants the upper limit in the low word, hence the swapped arguments. An upper limit
  // smaller than the lower one is allowed and makes the up arrow count down.
  void SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper); }
  DWORD GetRange() const { return (DWORD)SendMessage(UDM_GETRANGE); }
  // Undoes the packing of SetRange, with short casts to restore the sign. A range of -5 to 100
  // arrives as 0xFFFB0064: the high word gives lower -5, the low word upper 100.
  void GetRange(int& lower, int& upper) const {
    DWORD r = GetRange();
    lower = (short)HIWORD(r);
    upper = (short)LOWORD(r);
  }
  void GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper); }
};

// The position, range, tick marks and selection are separate settings in the control. Calls that
// take bRedraw leave repainting off by default, so several can be combined before one final
// redraw.
class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
  int SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, nSize); }
  int GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
  int SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, nSize); }
  int GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
  int GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
  void GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
  }
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
  // Sends the minimum without a redraw and lets the second message repaint if asked, so the slider
  // is not drawn with one new and one old limit.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
  }
  void GetSelection(int& nMin, int& nMax) const {
    nMin = (int)SendMessage(TBM_GETSELSTART);
    nMax = (int)SendMessage(TBM_GETSELEND);
  }
  // Only the second message redraws, for the same reason as in SetRange. The selection shows only
  // with TBS_ENABLESELRANGE.
  void SetSelection(int nMin, int nMax) {
    SendMessage(TBM_SETSELSTART, FALSE, nMin);
    SendMessage(TBM_SETSELEND, TRUE, nMax);
  }
  void GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, (LPARAM)lprc); }
  void GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)lprc); }
  int GetPos() const { return (int)SendMessage(TBM_GETPOS); }
  void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
  UINT GetNumTics() const { return (UINT)SendMessage(TBM_GETNUMTICS); }
  // The array belongs to the control: do not free it, and fetch it again after the tick marks
  // change. It leaves out the first and last ticks, which the control draws itself.
  DWORD* GetTicArray() const { return (DWORD*)SendMessage(TBM_GETPTICS); }
  int GetTic(int nTic) const { return (int)SendMessage(TBM_GETTIC, nTic); }
  // Gives a client coordinate in pixels, whereas GetTic gives the logical position on the scale
  // for the same index.
  int GetTicPos(int nTic) const { return (int)SendMessage(TBM_GETTICPOS, nTic); }
  BOOL SetTic(int nTic) { return (BOOL)SendMessage(TBM_SETTIC, 0, nTic); }
  // Works only with TBS_AUTOTICKS.
  void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, nFreq); }
  // TRUE asks for the buddy left of or above the slider, FALSE for the one to the right or below.
  CWnd* GetBuddy(BOOL fLocation = TRUE) const { return CWnd::FromHandle((HWND)SendMessage(TBM_GETBUDDY, fLocation)); }
  CWnd* SetBuddy(CWnd* pWndBuddy, BOOL fLocation = TRUE) {
    return CWnd::FromHandle((HWND)SendMessage(TBM_SETBUDDY, fLocation, (LPARAM)_AfxHwnd(pWndBuddy)));
  }
  CWnd* GetToolTips() const { return CWnd::FromHandle((HWND)SendMessage(TBM_GETTOOLTIPS)); }
  void SetToolTips(CWnd* pWndTip) { SendMessage(TBM_SETTOOLTIPS, (WPARAM)_AfxHwnd(pWndTip)); }
  int SetTipSide(int nLocation) { return (int)SendMessage(TBM_SETTIPSIDE, nLocation); }
  // Takes effect only with TBS_FIXEDLENGTH.
  void SetThumbLength(int nLength) { SendMessage(TBM_SETTHUMBLENGTH, nLength); }
  int GetThumbLength() const { return (int)SendMessage(TBM_GETTHUMBLENGTH); }
  void ClearSel(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARSEL, bRedraw); }
  void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw); }
  // Writes the current position back so that the control checks it against the range again.
  void VerifyPos() { SetPos(GetPos()); }
};

// Declared ahead because CDateTimeCtrl returns a pointer to it before the class is defined.
class CMonthCalCtrl;

// The same date can be exchanged as COleDateTime, CTime or SYSTEMTIME. The overloads signal an
// empty date differently, so check which form a call uses before testing its result.
class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  COLORREF GetMonthCalColor(int iColor) const { return (COLORREF)SendMessage(DTM_GETMCCOLOR, iColor); }
  COLORREF SetMonthCalColor(int iColor, COLORREF ref) { return (COLORREF)SendMessage(DTM_SETMCCOLOR, iColor, ref); }
  // The picker formats dates with this string; a null pointer returns it to the default format for
  // its style.
  BOOL SetFormat(LPCSTR pstrFormat) { return (BOOL)SendMessage(DTM_SETFORMAT, 0, (LPARAM)pstrFormat); }
  CMonthCalCtrl* GetMonthCalCtrl() const;
  CFont* GetMonthCalFont() const { return CFont::FromHandle((HFONT)SendMessage(DTM_GETMCFONT)); }
  // Takes a raw HFONT that the caller still owns and must keep alive while the calendar uses it.
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { SendMessage(DTM_SETMCFONT, (WPARAM)hFont, bRedraw); }
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
  DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
  // GetTime: the COleDateTime form returns TRUE, with the status null when no
  // date is set; the others return GDT_VALID, GDT_NONE or GDT_ERROR.
  BOOL GetTime(COleDateTime& timeDest) const;
  DWORD GetTime(CTime& timeDest) const;
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
  // SetTime: a null date or time (a NULL pointer, a COleDateTime whose status
  // is null) clears the check box of DTS_SHOWNONE.
  BOOL SetTime(const COleDateTime& timeNew);
  BOOL SetTime(const CTime* pTimeNew);
  // Forwards to the pointer form, so a CTime passed by reference can never mean "no date".
  BOOL SetTime(const CTime& timeNew) { return SetTime(&timeNew); }
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
};

// Selection calls depend on the style: GetCurSel and SetCurSel work on a single date and fail
// under MCS_MULTISELECT, while SetMaxSelCount needs that style.
class CMonthCalCtrl : public CWnd {
  DECLARE_DYNAMIC(CMonthCalCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // At a point, with its minimum size.
  BOOL Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID);
  // Gives the size needed for one full month, with left and top zero, so right and bottom are the
  // width and height.
  BOOL GetMinReqRect(RECT* pRect) const { return (BOOL)SendMessage(MCM_GETMINREQRECT, 0, (LPARAM)pRect); }
  BOOL SizeMinReq(BOOL bRepaint = TRUE);
  int SetMonthDelta(int iDelta) { return (int)SendMessage(MCM_SETMONTHDELTA, iDelta); }
  int GetMonthDelta() const { return (int)SendMessage(MCM_GETMONTHDELTA); }
  // Days count from 0 for Monday to 6 for Sunday, unlike wDayOfWeek in SYSTEMTIME, where 0 is
  // Sunday.
  BOOL SetFirstDayOfWeek(int iDay, int* lpnOld = nullptr);
  int GetFirstDayOfWeek(BOOL* pbLocal = nullptr) const;
  COLORREF GetColor(int nRegion) const { return (COLORREF)SendMessage(MCM_GETCOLOR, nRegion); }
  COLORREF SetColor(int nRegion, COLORREF ref) { return (COLORREF)SendMessage(MCM_SETCOLOR, nRegion, ref); }
  // Set cbSize and pt before the call; the control fills in the rest.
  DWORD HitTest(PMCHITTESTINFO pMCHitTest) { return (DWORD)SendMessage(MCM_HITTEST, 0, (LPARAM)pMCHitTest); }
  int GetMaxSelCount() const { return (int)SendMessage(MCM_GETMAXSELCOUNT); }
  BOOL SetMaxSelCount(int nMax) { return (BOOL)SendMessage(MCM_SETMAXSELCOUNT, nMax); }
  void SetToday(const COleDateTime& refDateTime);
  void SetToday(const CTime* pDateTime);
  // const applies to the pointer here, not to the SYSTEMTIME behind it. A null pointer makes the
  // control follow the system date again.
  void SetToday(const LPSYSTEMTIME pDateTime) { SendMessage(MCM_SETTODAY, 0, (LPARAM)pDateTime); }
  BOOL GetToday(CTime& refTime) const;
  BOOL GetToday(COleDateTime& refDateTime) const;
  BOOL GetToday(LPSYSTEMTIME pDateTime) const { return (BOOL)SendMessage(MCM_GETTODAY, 0, (LPARAM)pDateTime); }
  BOOL GetCurSel(LPSYSTEMTIME pDateTime) const { return (BOOL)SendMessage(MCM_GETCURSEL, 0, (LPARAM)pDateTime); }
  BOOL GetCurSel(CTime& refDateTime) const;
  BOOL GetCurSel(COleDateTime& refDateTime) const;
  BOOL SetCurSel(const LPSYSTEMTIME pDateTime) { return (BOOL)SendMessage(MCM_SETCURSEL, 0, (LPARAM)pDateTime); }
  BOOL SetCurSel(const CTime& refDateTime);
  BOOL SetCurSel(const COleDateTime& refDateTime);
  BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
  DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
  DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;
  BOOL SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange);
  DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
};

// ---- data exchange with these controls ----
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// As with other DDX functions, pDX->m_bSaveAndValidate gives the direction: from the control into
// value when TRUE, from value into the control when FALSE.
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, CTime& value);
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Progress(CDataExchange* pDX, int nIDC, int& value);
