// The thread's queue as the program's inner loops run it: a quit they meet
// ends them and stays queued for the loop that ends the program.
#include "quotation/foundation/helpers/MessagePump.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace message_pump_tests {

// A window that notes the numbers of the user messages it is sent.
class Recorder {
 public:
  Recorder() {
    WNDCLASS kind = {};
    kind.lpfnWndProc = &Recorder::Procedure;
    kind.hInstance = ::GetModuleHandle(nullptr);
    kind.lpszClassName = "MessagePumpRecorder";
    ::RegisterClass(&kind);
    window = ::CreateWindowEx(0, "MessagePumpRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, kind.hInstance,
                              nullptr);
    Seen().clear();
  }
  ~Recorder() { ::DestroyWindow(window); }
  static std::vector<WPARAM>& Seen() {
    static std::vector<WPARAM> seen;
    return seen;
  }
  HWND window;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) Seen().push_back(wParam);
    return ::DefWindowProc(window, message, wParam, lParam);
  }
};

// Empties the queue and answers the exit code of the quit found in it (-1
// without one).
int DrainQuit() {
  MSG msg;
  int code = -1;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) code = static_cast<int>(msg.wParam);
  return code;
}

// Each way a loop runs the queue meets two messages and the quit (which,
// as ever, comes once the posted messages are taken): the messages are
// dispatched, the loop is told of the quit, and the quit is still queued
// with its code.
TEST(MessagePump, EachLoopStopsAtTheQuitAndLeavesItQueued) {
  struct Case {
    const char* name;
    std::function<bool()> toldOfQuit;  // runs the queue as a loop would
  };
  const std::vector<Case> cases = {
      {"NextMessage",
       [] {
         MSG msg;
         for (int i = 0; i < 4; ++i) {
           if (!messagepump::NextMessage(msg)) return true;
           ::DispatchMessage(&msg);
         }
         return false;
       }},
      {"RunOneWaiting",
       [] {
         for (int i = 0; i < 4; ++i) {
           const messagepump::Taken taken = messagepump::RunOneWaiting();
           if (taken != messagepump::Taken::Message) return taken == messagepump::Taken::Quit;
         }
         return false;
       }},
      {"RunWaiting", [] { return !messagepump::RunWaiting(); }},
      {"TakeMessage",
       [] {
         MSG msg;
         for (int i = 0; i < 4; ++i) {
           if (!messagepump::TakeMessage(msg, nullptr, WM_APP, WM_APP)) return true;
           ::DispatchMessage(&msg);
         }
         return false;
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DrainQuit();
    Recorder recorder;
    ::PostMessage(recorder.window, WM_APP, 1, 0);
    ::PostQuitMessage(23);
    ::PostMessage(recorder.window, WM_APP, 2, 0);
    EXPECT_TRUE(test.toldOfQuit());
    EXPECT_EQ((std::vector<WPARAM>{1, 2}), Recorder::Seen());
    MSG quit = {};
    ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is there still";
    EXPECT_EQ(23u, quit.wParam);
    DrainQuit();
  }
}

// Without a quit the runs take what waits and tell an empty queue apart.
TEST(MessagePump, AnEmptyQueueIsNoQuit) {
  DrainQuit();
  EXPECT_EQ(messagepump::Taken::Nothing, messagepump::RunOneWaiting());
  EXPECT_TRUE(messagepump::RunWaiting());
  Recorder recorder;
  ::PostMessage(recorder.window, WM_APP, 5, 0);
  ::PostMessage(recorder.window, WM_APP, 6, 0);
  EXPECT_TRUE(messagepump::RunWaiting());
  EXPECT_EQ((std::vector<WPARAM>{5, 6}), Recorder::Seen());
  EXPECT_EQ(-1, DrainQuit());
}

}  // namespace message_pump_tests
