#pragma once
// The Windows interfaces with the plain records of the drawing layer (RECT,
// POINT, SIZE), which the client's settings and layouts keep.
#include <windows.h>
#if __has_include("platform/wingdi.h")
#include "platform/wingdi.h"
#endif
