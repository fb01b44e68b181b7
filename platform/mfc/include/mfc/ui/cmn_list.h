/*
 * Gives C++ faces to image list handles and to the header and list-view windows, mostly through
 * inline methods that forward straight to an ImageList function or a SendMessage call. The
 * wrappers keep no copy of rows, columns or images: the data lives behind the handle or in the
 * window, so that must exist before these methods are of use. Handles that come back are turned
 * into objects by CImageList::FromHandle or AfxWndFromHandle, while CImageList pointers going in
 * pass through _AfxImageListHandle so that NULL can stand for no list. Results packed into one
 * DWORD are split here into signed 16-bit halves.
 */
#pragma once
// The wrappers of the list family of common controls: image lists, the
// header control and the list control.
#include "mfc/ui/wnd.h"
#include <commctrl.h>

// Declared ahead of the class because the inline handle accessors inside CImageList call the
// function below, which takes a pointer to it.
class CImageList;
// The handle of a possibly-NULL image list object.
HIMAGELIST AFXAPI _AfxImageListHandle(const CImageList* p);

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  // The one piece of state of the class. Most methods pass it on unchecked, so they need a list
  // that has been created or attached first.
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  ~CImageList() override;

  // Goes through the helper rather than reading the member, so that the NULL test sits in one
  // place for this operator, GetSafeHandle and the methods that take a CImageList pointer.
  operator HIMAGELIST() const { return _AfxImageListHandle(this); }
  HIMAGELIST GetSafeHandle() const { return _AfxImageListHandle(this); }
  // The permanent object of a list, or a temporary one that keeps the handle
  // without owning it.
  static CImageList* PASCAL FromHandle(HIMAGELIST h);
  static CImageList* PASCAL FromHandlePermanent(HIMAGELIST h);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();

  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // From a bitmap resource of the program: images cx wide, crMask is the
  // transparent colour (CLR_NONE: none, CLR_DEFAULT: the top-left pixel).
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(LPCSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL Create(CImageList& list1, int nImage1, CImageList& list2, int nImage2, int dx, int dy);
  BOOL Create(CImageList* pImageList);
  BOOL DeleteImageList();

  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  // Growing the list this way adds slots without defined pictures; fill them with Replace before
  // drawing them.
  BOOL SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
  COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL GetImageInfo(int i, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, i, info); }
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
  // Changing the size also removes the images already in the list, so set it before adding any.
  BOOL SetIconSize(int cx, int cy) { return ImageList_SetIconSize(m_hImageList, cx, cy); }

  // The number of images added follows from the bitmap's width: a bitmap 64 pixels wide in a list
  // of 16-pixel images adds four. Returns the index of the first, or -1 on failure. The pixels are
  // copied, so the caller still owns both bitmaps.
  int Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Add(m_hImageList, (HBITMAP)_AfxGdiHandle(pbmImage), (HBITMAP)_AfxGdiHandle(pbmMask));
  }
  // Builds the mask from the pixels that have the colour crMask. Those pixels are turned black in
  // the passed bitmap too, so do not count on reusing it unchanged.
  int Add(CBitmap* pbmImage, COLORREF crMask) {
    return ImageList_AddMasked(m_hImageList, (HBITMAP)_AfxGdiHandle(pbmImage), crMask);
  }
  // Index -1 makes ImageList_ReplaceIcon append instead of overwrite. The icon is copied and stays
  // the caller's to destroy.
  int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
  // Images after i move down by one, so indices stored elsewhere go stale; -1 removes them all.
  BOOL Remove(int i) { return ImageList_Remove(m_hImageList, i); }
  BOOL Replace(int i, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Replace(m_hImageList, i, (HBITMAP)_AfxGdiHandle(pbmImage), (HBITMAP)_AfxGdiHandle(pbmMask));
  }
  int Replace(int i, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, i, hIcon); }
  // Makes a new icon on each call, which the caller must release with DestroyIcon.
  HICON ExtractIcon(int i) { return ImageList_GetIcon(m_hImageList, i, ILD_NORMAL); }
  // Source and destination are the same list here. ILCF_MOVE copies the source image over the
  // destination one, while ILCF_SWAP exchanges the two.
  BOOL Copy(int iDst, int iSrc, UINT uFlags = ILCF_MOVE) {
    return ImageList_Copy(m_hImageList, iDst, m_hImageList, iSrc, uFlags);
  }
  BOOL Copy(int iDst, CImageList* pSrc, int iSrc, UINT uFlags = ILCF_MOVE) {
    return ImageList_Copy(m_hImageList, iDst, _AfxImageListHandle(pSrc), iSrc, uFlags);
  }
  // Overlay numbers start at 1. To draw one over an image, put INDEXTOOVERLAYMASK(nOverlay) into
  // the nStyle argument of Draw or DrawEx.
  BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, _AfxDCHandle(pDC), pt.x, pt.y, nStyle);
  }
  BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
    return ImageList_DrawEx(m_hImageList, nImage, _AfxDCHandle(pDC), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
  }
  // Overwrites the himl field of the caller's structure with this list; the other fields, cbSize
  // among them, must be filled in beforehand.
  BOOL DrawIndirect(IMAGELISTDRAWPARAMS* p) {
    p->himl = m_hImageList;
    return ImageList_DrawIndirect(p);
  }

  // dragging
  BOOL BeginDrag(int nImage, CPoint ptHotSpot) {
    // The hot spot is measured from the top-left corner of the image. The usual order is
    // BeginDrag, DragEnter, DragMove for each mouse move, DragLeave, then EndDrag. The later steps
    // are static because the system keeps a single current drag image and not one for each list.
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
  }
  static void PASCAL EndDrag() { ImageList_EndDrag(); }
  static BOOL PASCAL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
  // The point is relative to the window's top-left corner, borders and caption included, not to
  // its client area. The window is locked against updates until DragLeave, so call that before
  // repainting it.
  static BOOL PASCAL DragEnter(CWnd* pWndLock, CPoint pt) {
    return ImageList_DragEnter(_AfxHwnd(pWndLock), pt.x, pt.y);
  }
  static BOOL PASCAL DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(_AfxHwnd(pWndLock)); }
  // Hides or shows the drag image without releasing the window lock, for drawing in the middle of
  // a drag.
  static BOOL PASCAL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
  // Merges the given image with the one being dragged, so a drag must already have begun.
  BOOL SetDragCursorImage(int nDrag, CPoint ptHotSpot) {
    return ImageList_SetDragCursorImage(m_hImageList, nDrag, ptHotSpot.x, ptHotSpot.y);
  }
  static CImageList* PASCAL GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot) {
    return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot));
  }

 private:
  // Copying is ruled out because two objects would then hold the same handle with no way to tell
  // which of them owns it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
};

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetItemCount() const { return (int)SendMessage(HDM_GETITEMCOUNT); }
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const {
    return (BOOL)SendMessage(HDM_GETITEM, nPos, (LPARAM)pHeaderItem);
  }
  BOOL SetItem(int nPos, HDITEM* pHeaderItem) { return (BOOL)SendMessage(HDM_SETITEM, nPos, (LPARAM)pHeaderItem); }
  int InsertItem(int nPos, HDITEM* phdi) { return (int)SendMessage(HDM_INSERTITEM, nPos, (LPARAM)phdi); }
  BOOL DeleteItem(int nPos) { return (BOOL)SendMessage(HDM_DELETEITEM, nPos); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
    return (BOOL)SendMessage(HDM_GETITEMRECT, nIndex, (LPARAM)lpRect);
  }
  BOOL Layout(HDLAYOUT* pHeaderLayout) { return (BOOL)SendMessage(HDM_LAYOUT, 0, (LPARAM)pHeaderLayout); }
  int HitTest(LPHDHITTESTINFO pHeaderHitTestInfo) {
    return (int)SendMessage(HDM_HITTEST, 0, (LPARAM)pHeaderHitTestInfo);
  }
  // Order is the place on screen from left to right, index the number the item is addressed by.
  // They differ once the user has dragged columns around.
  int OrderToIndex(int nOrder) const { return (int)SendMessage(HDM_ORDERTOINDEX, nOrder); }
  BOOL GetOrderArray(LPINT piArray, int iCount = -1);
  BOOL SetOrderArray(int iCount, LPINT piArray) {
    return (BOOL)SendMessage(HDM_SETORDERARRAY, iCount, (LPARAM)piArray);
  }
  // Returns the list that was set before, not the new one. Passing NULL takes the images away.
  CImageList* SetImageList(CImageList* pImageList) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(HDM_SETIMAGELIST, HDSIL_NORMAL, (LPARAM)_AfxImageListHandle(pImageList)));
  }
  CImageList* GetImageList() const { return CImageList::FromHandle((HIMAGELIST)SendMessage(HDM_GETIMAGELIST)); }
  // The control makes a new image list for this call and leaves it to the caller to destroy. A
  // temporary object from FromHandle does not own the handle, so letting go of the object does not
  // free the list.
  CImageList* CreateDragImage(int nIndex) {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(HDM_CREATEDRAGIMAGE, nIndex));
  }
  // The TRUE in wParam says that lParam holds a client point packed as two words; the overload
  // below sends FALSE with a divider index instead.
  int SetHotDivider(CPoint pt) { return (int)SendMessage(HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y)); }
  int SetHotDivider(int nIndex) { return (int)SendMessage(HDM_SETHOTDIVIDER, FALSE, nIndex); }
  int SetBitmapMargin(int nWidth) { return (int)SendMessage(HDM_SETBITMAPMARGIN, nWidth); }
  int GetBitmapMargin() const { return (int)SendMessage(HDM_GETBITMAPMARGIN); }
  // Empty by default, so a header item with the owner-draw format stays blank unless a derived
  // class paints it here.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // attributes
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(LVM_GETBKCOLOR); }
  // The colour travels in lParam and wParam must be 0. CLR_NONE means no background colour.
  BOOL SetBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, cr); }
  COLORREF GetTextColor() const { return (COLORREF)SendMessage(LVM_GETTEXTCOLOR); }
  BOOL SetTextColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, cr); }
  COLORREF GetTextBkColor() const { return (COLORREF)SendMessage(LVM_GETTEXTBKCOLOR); }
  BOOL SetTextBkColor(COLORREF cr) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, cr); }
  CImageList* GetImageList(int nImageList) const {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(LVM_GETIMAGELIST, nImageList));
  }
  // Unless the control has the LVS_SHAREIMAGELISTS style, it destroys its image lists when it is
  // destroyed itself. Set that style when the list is also used or owned elsewhere. The result is
  // the previous list of that type.
  CImageList* SetImageList(CImageList* pImageList, int nImageListType) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, nImageListType, (LPARAM)_AfxImageListHandle(pImageList)));
  }
  int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
  BOOL GetItem(LVITEM* pItem) const { return (BOOL)SendMessage(LVM_GETITEM, 0, (LPARAM)pItem); }
  // The row and column are taken from iItem and iSubItem in the structure, and only the fields
  // named by its mask are applied.
  BOOL SetItem(const LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEM, 0, (LPARAM)pItem); }
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
               LPARAM lParam, int nIndent);
  UINT GetCallbackMask() const { return (UINT)SendMessage(LVM_GETCALLBACKMASK); }
  // For the states named in the mask the control asks the parent instead of storing them, so the
  // program must keep them itself.
  BOOL SetCallbackMask(UINT nMask) { return (BOOL)SendMessage(LVM_SETCALLBACKMASK, nMask); }
  // The search begins after nItem and leaves nItem itself out; -1 therefore covers the list from
  // row 0. Returns -1 when nothing matches.
  int GetNextItem(int nItem, int nFlags) const {
    return (int)SendMessage(LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0));
  }
  // A POSITION here is the row index plus one, so that row 0 does not look like the end. Row 0
  // becomes 1, and "not found" (-1) becomes NULL.
  POSITION GetFirstSelectedItemPosition() const { return (POSITION)(DWORD_PTR)(1 + GetNextItem(-1, LVNI_SELECTED)); }
  // Returns the row in pos and moves pos on to the next selected one. With rows 2 and 5 selected,
  // pos starts at 3: the first call returns 2 and sets 6, the second returns 5 and sets NULL. Call
  // it only while pos is not NULL; otherwise it returns -1 and pos goes back to the first selected
  // row.
  int GetNextSelectedItem(POSITION& pos) const {
    int n = (int)(DWORD_PTR)pos - 1;
    pos = (POSITION)(DWORD_PTR)(1 + GetNextItem(n, LVNI_SELECTED));
    return n;
  }
  // The message reads which part is wanted (an LVIR_ code) from the left field of the rectangle
  // that it then fills, so the code must be stored before sending.
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
    if (lpRect) lpRect->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
  }
  // The rectangle carries input as well: the message expects the column in top and the LVIR_ code
  // in left, then overwrites both with the result.
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
    ref.top = iSubItem;
    ref.left = nArea;
    return (BOOL)SendMessage(LVM_GETSUBITEMRECT, iItem, (LPARAM)(RECT*)&ref);
  }
  // Uses the message that takes a pointer to a POINT, as the older one packs both coordinates into
  // 16 bits each and would cut values beyond 32767.
  BOOL SetItemPosition(int nItem, POINT pt) { return (BOOL)SendMessage(LVM_SETITEMPOSITION32, nItem, (LPARAM)&pt); }
  BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const {
    return (BOOL)SendMessage(LVM_GETITEMPOSITION, nItem, (LPARAM)lpPoint);
  }
  int GetStringWidth(LPCSTR lpsz) const { return (int)SendMessage(LVM_GETSTRINGWIDTH, 0, (LPARAM)lpsz); }
  // The control reports a NULL handle while no label is being edited, and the edit window is gone
  // once editing ends, so do not keep the pointer.
  CEdit* GetEditControl() const { return AfxWndFromHandle<CEdit>((HWND)SendMessage(LVM_GETEDITCONTROL)); }
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const { return (BOOL)SendMessage(LVM_GETCOLUMN, nCol, (LPARAM)pColumn); }
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn) { return (BOOL)SendMessage(LVM_SETCOLUMN, nCol, (LPARAM)pColumn); }
  int GetColumnWidth(int nCol) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, nCol); }
  // The width goes in the low word, so only 16 bits of it arrive. The special value LVSCW_AUTOSIZE
  // (-1) is sent as 0xFFFF.
  BOOL SetColumnWidth(int nCol, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)); }
  BOOL GetViewRect(LPRECT lpRect) const { return (BOOL)SendMessage(LVM_GETVIEWRECT, 0, (LPARAM)lpRect); }
  int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
  int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
  BOOL GetOrigin(LPPOINT lpPoint) const { return (BOOL)SendMessage(LVM_GETORIGIN, 0, (LPARAM)lpPoint); }
  BOOL SetItemState(int nItem, LVITEM* pItem) { return (BOOL)SendMessage(LVM_SETITEMSTATE, nItem, (LPARAM)pItem); }
  // Only the bits set in nMask change, to their values in nState. Row -1 means all rows:
  // SetItemState(-1, 0, LVIS_SELECTED) clears the selection.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEM it{};
    it.state = nState;
    it.stateMask = nMask;
    return SetItemState(nItem, &it);
  }
  UINT GetItemState(int nItem, UINT nMask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, nItem, nMask); }
  CString GetItemText(int nItem, int nSubItem) const;
  // nLen is the size of the buffer including the closing zero; longer text is cut. The result is
  // the number of characters copied, without that zero.
  int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
    LVITEM it{};
    it.iSubItem = nSubItem;
    it.pszText = lpszText;
    it.cchTextMax = nLen;
    return (int)SendMessage(LVM_GETITEMTEXT, nItem, (LPARAM)&it);
  }
  // The cast only drops const to fit the structure, which serves for reading and writing; the text
  // is not changed by this message.
  BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    LVITEM it{};
    it.iSubItem = nSubItem;
    it.pszText = (LPSTR)lpszText;
    return (BOOL)SendMessage(LVM_SETITEMTEXT, nItem, (LPARAM)&it);
  }
  // In an ordinary list this only reserves memory ahead of many inserts; with LVS_OWNERDATA it
  // sets the number of virtual rows.
  void SetItemCount(int nItems) { SendMessage(LVM_SETITEMCOUNT, nItems); }
  // The flags count only for LVS_OWNERDATA lists. The default avoids a full repaint unless visible
  // rows are affected.
  BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL) {
    return (BOOL)SendMessage(LVM_SETITEMCOUNT, iCount, dwFlags);
  }
  // The mask names LVIF_PARAM alone, so the NULL text and the zeros are ignored. The value belongs
  // to the row as a whole, hence column 0.
  BOOL SetItemData(int nItem, DWORD_PTR dwData) {
    return SetItem(nItem, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)dwData);
  }
  DWORD_PTR GetItemData(int nItem) const;
  UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
  CHeaderCtrl* GetHeaderCtrl() const { return AfxWndFromHandle<CHeaderCtrl>((HWND)SendMessage(LVM_GETHEADER)); }
  int GetHotItem() const { return (int)SendMessage(LVM_GETHOTITEM); }
  int SetHotItem(int iIndex) { return (int)SendMessage(LVM_SETHOTITEM, iIndex); }
  int GetSelectionMark() const { return (int)SendMessage(LVM_GETSELECTIONMARK); }
  int SetSelectionMark(int iIndex) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, iIndex); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
  // The 0 in wParam means no mask, so the whole set of styles is replaced. To add one, combine it
  // with GetExtendedStyle first. Returns the previous styles.
  DWORD SetExtendedStyle(DWORD dwNewStyle) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
  BOOL SetColumnOrderArray(int iCount, LPINT piArray) {
    return (BOOL)SendMessage(LVM_SETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
  }
  BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1) const;
  // The check box is a state image whose number sits in bits 12 to 15: 1 is unchecked, 2 checked.
  // 0x2000 gives 2 - 1 = 1, so TRUE; 0x1000 gives 0, so FALSE. With no state image the unsigned
  // subtraction wraps to 0xFFFFFFFF, which is also FALSE.
  BOOL GetCheck(int nItem) const { return (BOOL)(((GetItemState(nItem, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1); }
  // The reverse of GetCheck: picks state image 2 or 1 and shifts it into place, 0x2000 or 0x1000.
  // The mask leaves selection and focus alone.
  BOOL SetCheck(int nItem, BOOL fCheck = TRUE) {
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
  }
  CSize GetItemSpacing(BOOL fSmall = FALSE) const {
    DWORD v = (DWORD)SendMessage(LVM_GETITEMSPACING, fSmall);
    return CSize((short)LOWORD(v), (short)HIWORD(v));
  }
  DWORD GetView() const { return (DWORD)SendMessage(LVM_GETVIEW); }
  int SetView(int iView) { return (int)SendMessage(LVM_SETVIEW, iView); }

  // operations
  int InsertItem(const LVITEM* pItem) { return (int)SendMessage(LVM_INSERTITEM, 0, (LPARAM)pItem); }
  // The returned index is the one to use afterwards: in a sorted list the row may not land at
  // nItem. Returns -1 on failure.
  int InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }
  // LVIF_IMAGE has to be in the mask, or the control would ignore nImage.
  int InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
  }
  int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  // Rows below move up by one, so delete several by index from the last to the first.
  BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, nItem); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
  // As with GetNextItem, the search starts after nStart, and -1 starts at the beginning.
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const {
    return (int)SendMessage(LVM_FINDITEM, nStart, (LPARAM)pFindInfo);
  }
  // The compare function gets the lParam values of two rows, the ones set by SetItemData, and not
  // their indices. dwData is handed to it as the third argument.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return (BOOL)SendMessage(LVM_SORTITEMS, dwData, (LPARAM)pfnCompare);
  }
  // Here the compare function gets the current indices of the two rows, so it can read their text
  // from the control.
  BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return (BOOL)SendMessage(LVM_SORTITEMSEX, dwData, (LPARAM)pfnCompare);
  }
  int HitTest(LVHITTESTINFO* pHitTestInfo) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo); }
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
    return (BOOL)SendMessage(LVM_ENSUREVISIBLE, nItem, MAKELPARAM(bPartialOK, 0));
  }
  BOOL Scroll(CSize size) { return (BOOL)SendMessage(LVM_SCROLL, size.cx, size.cy); }
  // Only marks the rows for repainting; call UpdateWindow to have them drawn at once.
  BOOL RedrawItems(int nFirst, int nLast) { return (BOOL)SendMessage(LVM_REDRAWITEMS, nFirst, nLast); }
  BOOL Update(int nItem) { return (BOOL)SendMessage(LVM_UPDATE, nItem); }
  BOOL Arrange(UINT nCode) { return (BOOL)SendMessage(LVM_ARRANGE, nCode); }
  // The control must have the focus before this is called, and needs the LVS_EDITLABELS style.
  CEdit* EditLabel(int nItem) { return AfxWndFromHandle<CEdit>((HWND)SendMessage(LVM_EDITLABEL, nItem)); }
  int InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    return (int)SendMessage(LVM_INSERTCOLUMN, nCol, (LPARAM)pColumn);
  }
  int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return (BOOL)SendMessage(LVM_DELETECOLUMN, nCol); }
  // As in CHeaderCtrl, the new image list is the caller's to destroy; lpPoint receives the
  // starting top-left corner of the image.
  CImageList* CreateDragImage(int nItem, LPPOINT lpPoint) {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(LVM_CREATEDRAGIMAGE, nItem, (LPARAM)lpPoint));
  }
  // A -1 in either dimension means the control's present size, and iCount -1 its present number of
  // rows. Width and height come back in the low and high word: 0x00C80140 is 320 by 200.
  CSize ApproximateViewRect(CSize sz = CSize(-1, -1), int iCount = -1) const {
    DWORD v = (DWORD)SendMessage(LVM_APPROXIMATEVIEWRECT, iCount, MAKELPARAM(sz.cx, sz.cy));
    return CSize((short)LOWORD(v), (short)HIWORD(v));
  }

  // owner-drawn rows come back here from the parent
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
