#pragma once
// Painting helpers of the client's windows: a memory device context for
// flicker-free painting (CMDC), bitmaps drawn with per-pixel alpha, solid
// fills and frames, small arrow triangles, text measuring and wrapping of
// GBK text to a pixel width. The helpers are stateless; the caller owns
// every handle it passes and every handle returned.
#include <list>
#include <string>

#include <windows.h>
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "client/foundation/PngResource.h"

// A memory DC compatible with the screen holding one bitmap of a size, for
// one paint: draw into GetSafeHdc, then PaintTo or BitBltTo the paint DC.
class CMDC {
 public:
  // The window's client size is used when width or height is below 1.
  CMDC(HWND window, int width, int height);
  virtual ~CMDC();
  CMDC(const CMDC&) = delete;
  CMDC& operator=(const CMDC&) = delete;

  HDC GetSafeHdc() const { return m_memoryDc; }
  bool GetSize(SIZE& size) const;
  bool FillSolid(COLORREF color);
  void BitBltTo(HDC target, RECT rect) const;
  void PaintTo(HDC target, HWND window) const;

 private:
  HDC m_memoryDc = nullptr;
  HDC m_screenDc = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  HBITMAP m_bitmap = nullptr;
};

void SetHalftoneMode(HDC dc);
bool GetBitmapSize(HBITMAP bitmap, SIZE& size);
// A width of -1 (destination or source) takes the bitmap's own size; a
// 32-bit bitmap is blended with its per-pixel alpha and the constant alpha,
// any other is stretched.
void DrawBitmapAlpha(HDC dc, int x, int y, int width, int height, HBITMAP* bitmap, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, BYTE constantAlpha);
HFONT CreateGbFont(int height, const char* face);
void DrawTextCentered(HDC dc, const char* text, RECT rect, COLORREF color, HFONT font);
void FillRectColor(HDC dc, RECT rect, COLORREF color);
void FrameRectColor(HDC dc, RECT rect, COLORREF color);
// Makes the module's cursor current and keeps the window class from
// resetting it; returns the previous cursor, or null when the cursor does
// not load.
HCURSOR SetWindowCursor(HWND window, const char* cursorName, HINSTANCE module);
// The size the text takes as DrawText lays it out (several lines count),
// on the screen DC when none is given.
bool GetTextSize(const char* text, HFONT font, HDC dc, SIZE& size);
// The extent of the whole text on one line.
bool GetTextExtentSize(const char* text, HFONT font, HDC dc, SIZE& size);
// Breaks GBK text into lines no wider than the width (a double-byte
// character stays whole; a line feed ends a line, a carriage return is
// skipped); returns the number of lines.
int WrapTextLines(const char* text, int maxWidth, HFONT font, std::list<std::string>& lines);

// Arrow triangles centred in the rectangle; the size is the rectangle's
// width (up, down) or height (left, right) times the scale, made odd; the
// offset moves the arrow right and down (the pressed look).
void DrawTriangleDown(HDC dc, HBRUSH brush, RECT rect, float scale, int offset);
void DrawTriangleUp(HDC dc, HBRUSH brush, RECT rect, float scale, int offset);
void DrawTriangleRight(HDC dc, HBRUSH brush, RECT rect, float scale, int offset);
void DrawTriangleLeft(HDC dc, HBRUSH brush, RECT rect, float scale, int offset);
COLORREF GetBrushColor(HBRUSH brush);
