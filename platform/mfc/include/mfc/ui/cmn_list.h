#pragma once
// The wrappers of the list family of common controls: image lists, the
// header control and the list control.
#include "mfc/ui/wnd.h"
#include <commctrl.h>

class CImageList;
// The handle of a possibly-NULL image list object.
HIMAGELIST AFXAPI _AfxImageListHandle(const CImageList* p);

class CImageList : public CObject {
  DECLARE_DYNCREATE(CImageList)
 public:
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  ~CImageList() override;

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
  BOOL SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
  COLORREF SetBkColor(COLORREF c) { return ImageList_SetBkColor(m_hImageList, c); }
  COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
  BOOL GetImageInfo(int i, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, i, info); }
  BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
  BOOL SetIconSize(int cx, int cy) { return ImageList_SetIconSize(m_hImageList, cx, cy); }

  int Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Add(m_hImageList, (HBITMAP)_AfxGdiHandle(pbmImage), (HBITMAP)_AfxGdiHandle(pbmMask));
  }
  int Add(CBitmap* pbmImage, COLORREF crMask) {
    return ImageList_AddMasked(m_hImageList, (HBITMAP)_AfxGdiHandle(pbmImage), crMask);
  }
  int Add(HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, -1, hIcon); }
  BOOL Remove(int i) { return ImageList_Remove(m_hImageList, i); }
  BOOL Replace(int i, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ImageList_Replace(m_hImageList, i, (HBITMAP)_AfxGdiHandle(pbmImage), (HBITMAP)_AfxGdiHandle(pbmMask));
  }
  int Replace(int i, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, i, hIcon); }
  HICON ExtractIcon(int i) { return ImageList_GetIcon(m_hImageList, i, ILD_NORMAL); }
  BOOL Copy(int iDst, int iSrc, UINT uFlags = ILCF_MOVE) {
    return ImageList_Copy(m_hImageList, iDst, m_hImageList, iSrc, uFlags);
  }
  BOOL Copy(int iDst, CImageList* pSrc, int iSrc, UINT uFlags = ILCF_MOVE) {
    return ImageList_Copy(m_hImageList, iDst, pSrc->GetSafeHandle(), iSrc, uFlags);
  }
  BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ImageList_Draw(m_hImageList, nImage, _AfxDCHandle(pDC), pt.x, pt.y, nStyle);
  }
  BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
    return ImageList_DrawEx(m_hImageList, nImage, _AfxDCHandle(pDC), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
  }
  BOOL DrawIndirect(IMAGELISTDRAWPARAMS* p) {
    p->himl = m_hImageList;
    return ImageList_DrawIndirect(p);
  }

  // dragging
  BOOL BeginDrag(int nImage, CPoint ptHotSpot) {
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
  }
  static void PASCAL EndDrag() { ImageList_EndDrag(); }
  static BOOL PASCAL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
  static BOOL PASCAL DragEnter(CWnd* pWndLock, CPoint pt) { return ImageList_DragEnter(_AfxHwnd(pWndLock), pt.x, pt.y); }
  static BOOL PASCAL DragLeave(CWnd* pWndLock) { return ImageList_DragLeave(_AfxHwnd(pWndLock)); }
  static BOOL PASCAL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
  BOOL SetDragCursorImage(int nDrag, CPoint ptHotSpot) {
    return ImageList_SetDragCursorImage(m_hImageList, nDrag, ptHotSpot.x, ptHotSpot.y);
  }
  static CImageList* PASCAL GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot) {
    return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot));
  }

 private:
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
};
