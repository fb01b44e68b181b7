#pragma once
// Loading a Windows bitmap file into a device-dependent bitmap, with a
// logical palette for pictures of 256 colours or fewer when the caller asks
// for one. A file whose headers disagree with its length is refused.
class CBitmap;
class CPalette;

// 1 when the bitmap was made and attached to `bitmap`; 0 otherwise, with
// nothing attached.
int LoadBitmapFile(CBitmap& bitmap, const char* path, CPalette* palette);
