#pragma once
// The drawing helpers of the skinned controls: two ways of creating a font,
// PNG pictures loaded into bitmaps with premultiplied alpha and drawn with
// transparency, bitmaps packed as device-independent bitmaps and written as
// BMP files, and two small environment tests. Failures are reported by the
// result only (null, 0 or false).
#include <afxwin.h>

// CreateFontObject flags.
namespace FontObjectFlag {
constexpr int Bold = 2;
constexpr int Italic = 4;
constexpr int Underline = 8;
}  // namespace FontObjectFlag
// CreateFontHandle flags (other bits than those of CreateFontObject).
namespace FontHandleFlag {
constexpr int Italic = 1;
constexpr int Underline = 2;
constexpr int Bold = 4;
constexpr int StrikeOut = 8;
}  // namespace FontHandleFlag

// A font of `size` pixels owned by the caller; an empty face gives "宋体"
// of 16 pixels without flags. Null when the font cannot be made.
CFont* CreateFontObject(const char* face, int size, int flags);
// A font handle owned by the caller; without the bold flag the weight is 100.
HFONT CreateFontHandle(int height, const char* face, int flags);

// A picture file as a bitmap owned by the caller: 32-bit pictures with their
// colours premultiplied by alpha, others as they are; null on failure.
HBITMAP LoadPngFile(const char* path);
// The same for a resource of type "PNG" of a module.
HBITMAP LoadPngResource(HMODULE module, WORD resourceId);
bool GetBitmapExtent(HBITMAP bitmap, int& width, int& height);
// Draws the source rectangle stretched into the target: a 32-bit bitmap
// blended with its own alpha and `constantAlpha`, any other copied opaque.
void DrawBitmapAlpha(HDC target, int x, int y, int width, int height, HBITMAP bitmap, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, int constantAlpha);
// The packed 32-bit device-independent bitmap (header, one colour-table
// entry, pixels) in movable global memory owned by the caller; null for the
// compression code 3 or on failure.
HGLOBAL BitmapToDib(HBITMAP bitmap, DWORD compression, HPALETTE palette);
// 1 when the BMP file was written.
int WriteDibFile(const char* path, HGLOBAL dib);
// Saves the window's client area as a BMP file: 1 when the picture was
// taken and packed (whether the file could be written is not told), else 0.
int SaveWindowBitmap(const char* path, HWND window);

// Fills the window's client area with one colour; the area.
CRect FillClientArea(CDC& dc, CWnd& window, COLORREF colour);

bool IsSmallScreen();
// 0 the NT family, 1 Win32s, 2 Windows 9x.
bool IsOsFamily(int family);
