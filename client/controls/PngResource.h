#pragma once
// Bitmaps from the PNG resources of a module (resource type "PNG").
#include <windows.h>

// The PNG resource of that number turned into a bitmap: a picture with
// transparency becomes a 32-bit bitmap whose colour channels are multiplied
// by their alpha (ready for AlphaBlend); an opaque one a 24-bit bitmap. Null
// when the module has no such resource or its bytes are not a PNG picture.
HBITMAP LoadPngResource(UINT id, HINSTANCE module);
