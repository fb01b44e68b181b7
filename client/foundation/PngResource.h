#pragma once
// Bitmaps from PNG pictures: resources of type "PNG" of a module, and image
// files. A picture with transparency becomes a 32-bit bitmap whose colour
// channels are multiplied by their alpha (ready for AlphaBlend with
// per-pixel alpha); an opaque one a 24-bit bitmap.
#include <windows.h>
#include "platform/wingdi.h"

// Null when the module has no such resource or its bytes are not a PNG.
HBITMAP LoadPngResource(UINT id, HINSTANCE module);
// Null when the file cannot be read or decoded.
HBITMAP LoadImageFileBitmap(const char* path);
// Multiplies blue, green and red of every pixel of a 32-bit bitmap by
// alpha / 255 (single precision, truncated); other bitmaps stay as they are.
void PremultiplyAlpha(HBITMAP bitmap);
