#pragma once
// Small drawing helpers shared by the menus, the flat toolbar and the XP
// buttons: an off-screen drawing context, scoped selections that restore what
// they replaced and delete what they made, and colour shading in
// hue-lightness-saturation space.
#include <afxwin.h>

// Packed hue (bits 0-7, 0-360 degrees scaled to 0-255), lightness (bits
// 8-15) and saturation (bits 16-23).
DWORD ColorToHLS(COLORREF color);
COLORREF HLSToColor(DWORD hls);
// Lightness and saturation moved by percentages (-100 to 100): a positive one
// towards 255, a negative one towards 0.
COLORREF ShadeColor(COLORREF color, int lightnessPercent, int saturationPercent);

// Draws into a memory copy of `rect` (the target's clip box when empty) and
// copies it to the target when it ends.
class CBufferDC : public CDC {
 public:
  CBufferDC(HDC target, const CRect& rect = CRect(0, 0, 0, 0));
  ~CBufferDC() override;
  const CRect& Rect() const { return m_rect; }

 private:
  HDC m_hTarget;
  CRect m_rect;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOldBitmap = nullptr;
};

class CSelectPen {
 public:
  CSelectPen(HDC dc, COLORREF color);
  ~CSelectPen();
  void SetColor(COLORREF color);
  COLORREF GetColor() const;

 private:
  HDC m_hDC;
  HPEN m_hPen;
  HGDIOBJ m_hOld;
};

// Colour -1 selects the hollow stock brush.
class CSelectBrush {
 public:
  CSelectBrush(HDC dc, COLORREF color);
  ~CSelectBrush();
  void SetColor(COLORREF color);

 private:
  HBRUSH Make(COLORREF color);
  HDC m_hDC;
  HBRUSH m_hBrush = nullptr;
  HGDIOBJ m_hOld;
};

// A text colour of 0xFF000000 leaves the DC's text colour alone.
class CSelectStockObject {
 public:
  CSelectStockObject(HDC dc, int stockObject, COLORREF textColor = 0xFF000000);
  ~CSelectStockObject();
  void Select(int stockObject);
  void ChangeTextColor(COLORREF color);

 private:
  HDC m_hDC;
  HGDIOBJ m_hOld;
  COLORREF m_savedText = CLR_INVALID;
};

// Selects a bold (or normal) form of the DC's font; makes nothing when the
// font already has that weight.
class CSelectBoldFont {
 public:
  CSelectBoldFont(HDC dc, bool bold = true);
  ~CSelectBoldFont();

 private:
  HDC m_hDC;
  HFONT m_hFont = nullptr;
  HGDIOBJ m_hOld = nullptr;
};
