// Drawing helpers of the skinned controls.
#include "quotation/foundation/helpers/Drawing.h"

#include <string.h>

#include <vector>

#include "quotation/foundation/helpers/SystemPaths.h"

namespace {

// Creates fonts, loads and draws pictures, and saves bitmaps as BMP files. Pictures from a file or
// a resource pass through one decoder that premultiplies 32-bit colours, the form the alpha
// drawing needs. A window is saved in three steps: its client area is copied to a bitmap, packed
// into a global memory block, and written behind a file header. The packing and writing functions
// share one layout of header, single colour entry and pixels, so a change to one must be made in
// the other.
constexpr const char* DefaultFace = "宋体";
constexpr int DefaultSize = 16;
constexpr LONG BoldWeight = 700;
constexpr LONG ThinWeight = 100;
constexpr int SmallScreenWidth = 800;
constexpr DWORD BitFields = 3;
constexpr int ColorEntrySize = 4;

// Bytes in one row, rounded up to whole 32-bit units; at this depth nothing is padded: width 5
// gives (160 + 31) / 32 * 4 = 20.
LONG Stride32(LONG width) { return (width * 32 + 31) / 32 * 4; }

}  // namespace

CFont* CreateFontObject(const char* face, int size, int flags) {
  LOGFONT font{};
  if (!face || !*face) {
    face = DefaultFace;
    size = DefaultSize;
    flags = 0;
  }
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the whole cell.
  font.lfHeight = -size;
  font.lfWeight = (flags & FontObjectFlag::Bold) ? BoldWeight : FW_NORMAL;
  font.lfItalic = (flags & FontObjectFlag::Italic) ? 1 : 0;
  font.lfUnderline = (flags & FontObjectFlag::Underline) ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  // The structure starts zeroed and one byte is held back, so a face name that is too long is cut
  // but still terminated.
  strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  CFont* object = new CFont;
  if (!object->CreateFontIndirect(&font)) {
    delete object;
    return nullptr;
  }
  return object;
}

HFONT CreateFontHandle(int height, const char* face, int flags) {
  LOGFONT font{};
  // Unlike in CreateFontObject the height is passed on with its sign, so the caller chooses
  // between cell height (positive) and character height (negative).
  font.lfHeight = height;
  font.lfWeight = (flags & FontHandleFlag::Bold) ? BoldWeight : ThinWeight;
  font.lfItalic = (flags & FontHandleFlag::Italic) ? 1 : 0;
  font.lfUnderline = (flags & FontHandleFlag::Underline) ? 1 : 0;
  font.lfStrikeOut = (flags & FontHandleFlag::StrikeOut) ? 1 : 0;
  font.lfCharSet = DEFAULT_CHARSET;
  strncpy(font.lfFaceName, face ? face : "", LF_FACESIZE - 1);
  return CreateFontIndirect(&font);
}

namespace {

// Decodes picture bytes; 32-bit pictures get their colours premultiplied.
HBITMAP DecodePicture(const void* bytes, size_t size) {
  HBITMAP bitmap = PlatformDecodeImage(bytes, size, FALSE);
  if (!bitmap) return nullptr;
  DIBSECTION section{};
  // GetObject fills the full DIBSECTION only for a bitmap whose pixels are in reachable memory;
  // other bitmaps return a smaller size and are left as they are.
  if (GetObject(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBitsPixel == 32 &&
      section.dsBm.bmBits) {
    unsigned char* pixel = static_cast<unsigned char*>(section.dsBm.bmBits);
    // Rows of 32-bit pixels have no padding, so the picture can be walked as one run, whether it
    // is stored top-down or bottom-up.
    size_t count = (size_t)section.dsBm.bmWidth *
                   (size_t)(section.dsBm.bmHeight < 0 ? -section.dsBm.bmHeight : section.dsBm.bmHeight);
    for (size_t i = 0; i < count; ++i, pixel += 4) {
      double alpha = pixel[3] / 255.0;
      // AlphaBlend expects colours already multiplied by alpha: a channel of 200 with alpha 128
      // becomes 100. Running this twice on one bitmap would darken it.
      for (int channel = 0; channel < 3; ++channel) pixel[channel] = (unsigned char)(pixel[channel] * alpha);
    }
  }
  return bitmap;
}

}  // namespace

HBITMAP LoadPngFile(const char* path) {
  std::vector<char> bytes;
  if (!ReadWholeFile(path, bytes) || bytes.empty()) return nullptr;
  return DecodePicture(bytes.data(), bytes.size());
}

HBITMAP LoadPngResource(HMODULE module, WORD resourceId) {
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(resourceId), "PNG");
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  DWORD size = SizeofResource(module, resource);
  // Resource memory belongs to the module, so it is not freed here; the decoder only reads it.
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;
  return DecodePicture(bytes, size);
}

bool GetBitmapExtent(HBITMAP bitmap, int& width, int& height) {
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) return false;
  width = info.bmWidth;
  height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

void DrawBitmapAlpha(HDC target, int x, int y, int width, int height, HBITMAP bitmap, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, int constantAlpha) {
  BITMAP info{};
  if (!target || !bitmap || !GetObject(bitmap, sizeof info, &info)) return;
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ previous = SelectObject(source, bitmap);
  if (info.bmBitsPixel == 32) {
    BLENDFUNCTION blend{AC_SRC_OVER, 0,
                        (BYTE)(constantAlpha < 0     ? 0
                               : constantAlpha > 255 ? 255
                                                     : constantAlpha),
                        AC_SRC_ALPHA};
    AlphaBlend(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, blend);
  } else {
    StretchBlt(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, SRCCOPY);
  }
  // The bitmap must leave the device context before that is deleted; a bitmap can be selected into
  // only one context at a time.
  SelectObject(source, previous);
  DeleteDC(source);
}

HGLOBAL BitmapToDib(HBITMAP bitmap, DWORD compression, HPALETTE palette) {
  // Compression 3 needs three colour masks after the header, while the block made here has room
  // for a single colour entry.
  if (compression == BitFields || !bitmap) return nullptr;
  BITMAP info{};
  if (!GetObject(bitmap, sizeof info, &info)) return nullptr;
  HDC screen = GetDC(nullptr);
  HPALETTE previous = SelectPalette(screen, palette ? palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  RealizePalette(screen);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = info.bmWidth;
  header.biHeight = info.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = compression;
  DWORD imageSize = (DWORD)(Stride32(info.bmWidth) * (info.bmHeight < 0 ? -info.bmHeight : info.bmHeight));
  // Compressed data gets half as much room again: a 10 by 4 bitmap takes 160 bytes plain and 240
  // otherwise.
  if (compression != BI_RGB) imageSize = imageSize * 3 / 2;
  header.biSizeImage = imageSize;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + ColorEntrySize + imageSize);
  bool filled = false;
  if (block) {
    unsigned char* bytes = static_cast<unsigned char*>(GlobalLock(block));
    memcpy(bytes, &header, sizeof header);
    // The header now at the start of the block tells GetDIBits which format to produce, so it has
    // to be copied in first. A result of 0 means no rows were delivered, and the block is freed
    // below.
    filled = GetDIBits(screen, bitmap, 0, (UINT)header.biHeight, bytes + sizeof header + ColorEntrySize,
                       reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS) != 0;
    // The driver may have changed the header; the block keeps its own size.
    reinterpret_cast<BITMAPINFOHEADER*>(bytes)->biSizeImage = imageSize;
    GlobalUnlock(block);
  }
  SelectPalette(screen, previous, FALSE);
  ReleaseDC(nullptr, screen);
  if (!filled) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  return block;
}

int WriteDibFile(const char* path, HGLOBAL dib) {
  if (!dib || !path) return 0;
  SIZE_T size = GlobalSize(dib);
  const unsigned char* bytes = static_cast<const unsigned char*>(GlobalLock(dib));
  if (!bytes) return 0;
  BITMAPFILEHEADER head{};
  // The letters "BM" in little-endian order, the mark of a BMP file.
  head.bfType = 0x4D42;
  head.bfSize = (DWORD)(size + sizeof head);
  // Pixels start at 14 + 40 + 4 = 58 bytes, matching the block laid out by BitmapToDib.
  head.bfOffBits = (DWORD)(sizeof head + sizeof(BITMAPINFOHEADER) + ColorEntrySize);
  CFile file;
  int written = 0;
  if (file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
    try {
      file.Write(&head, sizeof head);
      file.Write(bytes, (UINT)size);
      file.Close();
      written = 1;
    } catch (CException* error) {
      error->Delete();
      // Abort closes the file without throwing, so a failed write ends with 0 and the block is
      // still unlocked below.
      file.Abort();
    }
  }
  GlobalUnlock(dib);
  return written;
}

CRect FillClientArea(CDC& dc, CWnd& window, COLORREF colour) {
  CRect client;
  window.GetClientRect(&client);
  CBrush back(colour);
  dc.FillRect(&client, &back);
  return client;
}

bool IsSmallScreen() { return GetSystemMetrics(SM_CXSCREEN) <= SmallScreenWidth; }

bool IsOsFamily(int family) {
  DWORD version = GetVersion();
  // The top bit of the version is clear on the NT family. With it set, a major version below 4
  // means Win32s and any other Windows 9x.
  int actual = !(version & 0x80000000u) ? 0 : (LOBYTE(LOWORD(version)) < 4 ? 1 : 2);
  return actual == family;
}

int SaveWindowBitmap(const char* path, HWND window) {
  RECT client{};
  if (!window || !GetClientRect(window, &client)) return 0;
  int width = client.right - client.left, height = client.bottom - client.top;
  HDC windowDc = GetDC(window);
  if (!windowDc) return 0;
  HDC memory = CreateCompatibleDC(windowDc);
  HBITMAP picture = CreateCompatibleBitmap(windowDc, width, height);
  HGDIOBJ previous = SelectObject(memory, picture);
  BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
  // GetDIBits requires a bitmap that is not selected into a device context, so this must come
  // before the packing.
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  // The screens of this layer have no palette: the default one serves.
  HGLOBAL dib = BitmapToDib(picture, BI_RGB, nullptr);
  DeleteObject(picture);
  if (!dib) return 0;
  WriteDibFile(path, dib);
  GlobalFree(dib);
  return 1;
}
