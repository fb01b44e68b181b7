#pragma once
// The start and end of the extended drawing interface. A program starts it
// once (or once per user of it) and ends every start with its token; the
// layer draws through its one drawing engine either way, so the interface
// only keeps count of the live starts.
#include <windows.h>

namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2 };

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

// Gives a token for the start; InvalidParameter without a token or input,
// or for a version other than 1.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Ends the start of the token; an unknown or ended token is ignored.
void GdiplusShutdown(ULONG_PTR token);
// The number of starts not ended yet.
int GdiplusLiveStarts();

}  // namespace Gdiplus
