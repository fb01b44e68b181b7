// A small library for the module tests, found as "PlatformProbe.dll". It
// carries its own copy of the layer (as the suite's shared libraries do), so
// the tests can check that both copies share the process's state.
#include <windows.h>
#include "platform/atoms.h"
#include "platform/idtable.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API int ProbeAdd(int a, int b) { return a + b; }
PROBE_API void ProbeSetLastError(DWORD code) { SetLastError(code); }
PROBE_API DWORD ProbeGetLastError() { return GetLastError(); }
PROBE_API DWORD ProbeThreadId() { return GetCurrentThreadId(); }
PROBE_API HANDLE ProbeCreateEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }
PROBE_API DWORD ProbeWait(HANDLE h, DWORD ms) { return WaitForSingleObject(h, ms); }
PROBE_API uint32_t ProbeIdOf(void* p) { return platform::IdOf(p); }
PROBE_API HGLOBAL ProbeGlobalText(const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  strcpy((char*)GlobalLock(h), text);
  GlobalUnlock(h);
  return h;
}
PROBE_API UINT ProbeRegisterName(const char* name) { return platform::RegisterSharedName(name); }
