// A library for the window layer's tests, found as "PlatformWindowProbe.dll".
// It carries its own copy of the window layer, as the suite's libraries do,
// so the tests can check that the program and the library see one set of
// windows, queues, timers and drawing objects.
#include "platform/wingdi.h"
#include "platform/winuser.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr UINT ProbeCountedMessage = WM_USER + 7;
constexpr char ProbeClassName[] = "PlatformProbeWindow";
int g_counted = 0;  // ProbeCountedMessage and WM_TIMER received by the probe's windows

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ProbeCountedMessage || message == WM_TIMER) {
    ++g_counted;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

PROBE_API HWND ProbeCreateWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProbeProcedure;
  wc.lpszClassName = ProbeClassName;
  RegisterClass(&wc);  // fails harmlessly when registered already
  return CreateWindowEx(0, ProbeClassName, "probe window", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
}
PROBE_API int ProbeCounted() { return g_counted; }
PROBE_API HWND ProbeFindWindow(const char* className, const char* title) { return FindWindow(className, title); }
PROBE_API LRESULT ProbeSend(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(window, message, wParam, lParam);
}
PROBE_API BOOL ProbeIsWindow(HWND window) { return IsWindow(window); }
PROBE_API UINT_PTR ProbeSetTimer(HWND window, UINT_PTR id, UINT ms) { return SetTimer(window, id, ms, nullptr); }
PROBE_API HBRUSH ProbeBrush(COLORREF colour) { return CreateSolidBrush(colour); }
