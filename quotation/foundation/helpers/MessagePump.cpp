/*
 * Pumps the thread's queue for loops nested inside the program's own. Each message taken is tested
 * for WM_QUIT before it can be dispatched.
 */
#include "quotation/foundation/helpers/MessagePump.h"

namespace messagepump {

namespace {
// Hands a quit back to the thread's queue for the loop that ends the program.
bool KeepQuit(const MSG& msg) {
  if (msg.message != WM_QUIT) return false;
  ::PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

void Dispatch(MSG& msg) {
  ::TranslateMessage(&msg);
  ::DispatchMessage(&msg);
}
}  // namespace

bool NextMessage(MSG& msg) {
  const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
  if (got > 0) return true;
  // GetMessage gives 0 for the quit and -1 for a failure, which leaves no message to post again.
  if (got == 0) KeepQuit(msg);
  return false;
}

bool TakeMessage(MSG& msg, HWND window, UINT first, UINT last) {
  return ::PeekMessage(&msg, window, first, last, PM_REMOVE) && !KeepQuit(msg);
}

Taken RunOneWaiting() {
  MSG msg;
  if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return Taken::Nothing;
  if (KeepQuit(msg)) return Taken::Quit;
  Dispatch(msg);
  return Taken::Message;
}

bool RunWaiting() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Going on here would take the reposted quit again and again.
    if (KeepQuit(msg)) return false;
    Dispatch(msg);
  }
  return true;
}

}  // namespace messagepump
