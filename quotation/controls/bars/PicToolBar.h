#pragma once
// The frame's two dark toolbars that paint their own buttons: `CNewToolBar`
// with images from one bitmap resource and a disabled look it derives, and
// `CPicToolBar` with normal, hot and pressed images from three picture
// strips drawn with their own transparency. `CPngImageList` cuts a strip
// into equal images.
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <map>
#include <vector>

// A button-face colour's share in the disabled look of a pixel.
COLORREF DisabledLook(COLORREF pixel, COLORREF face);
// The mask colour that stands for "the top-left pixel".
constexpr COLORREF MaskFromTopLeft = 0xFF000000;

class CPngImageList : public CObject {
 public:
  ~CPngImageList() override { Clear(); }
  // Cuts the strip from left to right into whole images; their number, 0
  // for no strip, a size below 1 or a strip smaller than one image.
  int Create(CSize imageSize, HBITMAP strip);
  BOOL GetImage(int index, CRect& rect, HBITMAP& bitmap) const;
  void Clear();
  int GetImageCount() const { return int(m_images.size()); }

 private:
  struct Entry {
    HBITMAP bitmap;  // not owned
    CRect rect;
  };
  int m_imageWidth = 0, m_imageHeight = 0;
  std::vector<Entry*> m_images;
};

class CNewToolBar : public CToolBar {
  DECLARE_DYNAMIC(CNewToolBar)
 public:
  ~CNewToolBar() override;
  BOOL LoadToolbarBitmap(LPCSTR resource, COLORREF mask);
  BOOL LoadToolbarBitmap(UINT resource, COLORREF mask) { return LoadToolbarBitmap(MAKEINTRESOURCE(resource), mask); }
  // The same from a strip the caller made (it stays the caller's): one
  // image of the bar's image size per button, from left to right.
  BOOL SetToolbarBitmap(HBITMAP strip, COLORREF mask);
  virtual void DrawGripper(CDC* dc, const CRect& bar);
  virtual void DrawButton(CDC* dc, const CRect& rect, int index, BOOL disabled, BOOL hot, BOOL pressed);
  virtual void SetButtonSize(CSize size);
  virtual void SetSizes(int buttonCx, int buttonCy, int imageCx, int imageCy);
  int DeleteButtonAt(int index);
  // The tooltip of a button (by index).
  void SetTipText(int index, const CString& text);
  // The tooltip given to a button (by index); empty when none was.
  CString GetTipText(int index) const;

  CImageList imageList, disabledImageList, extraImageList;
  COLORREF backColor = RGB(0x33, 0x33, 0x33);
  COLORREF hotBackColor = RGB(0xB6, 0xE4, 0xF7);
  COLORREF accentColor = 0xFF9933;
  COLORREF separatorColor = RGB(0x75, 0x75, 0x75);
  COLORREF gripperColor = RGB(0x89, 0x89, 0x89);
  CSize buttonSize{0, 0};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool BelongsToActiveWindow() const;
  // Fills both image lists from two copies of the strip (adding with a
  // mask changes the copy it adds).
  BOOL AddStrips(CBitmap& normal, CBitmap& fresh, COLORREF mask);
  void PaintButtons(CDC* dc);
  std::map<int, char*> m_tipTexts;
  CSize m_pendingButton{0, 0}, m_pendingImage{0, 0};
};

class CPicToolBar : public CNewToolBar {
  DECLARE_DYNAMIC(CPicToolBar)
 public:
  // The strips stay the caller's and must outlive the bar.
  BOOL SetPngImages(HBITMAP normal, HBITMAP pressed, HBITMAP hot, CSize imageSize);
  void DrawButton(CDC* dc, const CRect& rect, int index, BOOL disabled, BOOL hot, BOOL pressed) override;
  void SetButtonSize(CSize size) override;

  CPngImageList normalImages, pressedImages, hotImages;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
