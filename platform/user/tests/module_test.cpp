// A library loaded at run time carries its own copy of the window layer; both
// copies must act on one window table, one set of queues and timers, and one
// table of drawing objects, as a program and its libraries do on Windows.
#include <gtest/gtest.h>

#include "platform/wingdi.h"
#include "platform/winuser.h"

#include "platform/user_test.h"
#include "test_util.h"

namespace {

constexpr UINT ProbeCountedMessage = WM_USER + 7;
constexpr UINT ProgramAnswerMessage = WM_USER + 8;
constexpr LRESULT ProgramAnswer = 4321;
constexpr DWORD BoundMs = 10000;

LRESULT CALLBACK ProgramProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == ProgramAnswerMessage) return ProgramAnswer + (LRESULT)wParam;
  return DefWindowProc(window, message, wParam, lParam);
}

// Runs this thread's message loop until `done` holds or the bound passes.
template <typename Done>
bool LoopUntil(Done done) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > BoundMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  return true;
}

struct Probe {
  HMODULE module = LoadLibraryA("PlatformWindowProbe.dll");
  ~Probe() {
    if (module) FreeLibrary(module);
  }
  template <typename F>
  F Bind(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
};

TEST(LibraryCopies, ShareOneWindowTableQueuesTimersAndDrawingObjects) {
  Probe probe;
  ASSERT_NE(probe.module, nullptr);
  auto create = probe.Bind<HWND (*)()>("ProbeCreateWindow");
  auto counted = probe.Bind<int (*)()>("ProbeCounted");
  auto find = probe.Bind<HWND (*)(const char*, const char*)>("ProbeFindWindow");
  auto send = probe.Bind<LRESULT (*)(HWND, UINT, WPARAM, LPARAM)>("ProbeSend");
  auto isWindow = probe.Bind<BOOL (*)(HWND)>("ProbeIsWindow");
  auto setTimer = probe.Bind<UINT_PTR (*)(HWND, UINT_PTR, UINT)>("ProbeSetTimer");
  auto brush = probe.Bind<HBRUSH (*)(COLORREF)>("ProbeBrush");
  ASSERT_TRUE(create && counted && find && send && isWindow && setTimer && brush);

  // The program's window, seen and reached from the library.
  WNDCLASS wc{};
  wc.lpfnWndProc = ProgramProcedure;
  wc.lpszClassName = "ModuleTestProgramWindow";
  RegisterClass(&wc);
  HWND program =
      CreateWindowEx(0, wc.lpszClassName, "program window", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(find("ModuleTestProgramWindow", "program window"), program);
  EXPECT_EQ(send(program, ProgramAnswerMessage, 5, 0), ProgramAnswer + 5);

  // The library's window, seen from the program and served by its loop.
  HWND library = create();
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(IsWindow(library));
  EXPECT_EQ(platform::test::ClassName(library), "PlatformProbeWindow");
  EXPECT_EQ(FindWindow("PlatformProbeWindow", "probe window"), library);
  EXPECT_EQ(GetWindowThreadProcessId(library, nullptr), GetCurrentThreadId());
  ASSERT_TRUE(PostMessage(library, ProbeCountedMessage, 0, 0));
  EXPECT_TRUE(LoopUntil([&] { return counted() == 1; })) << "a message posted to the library's window";
  ASSERT_NE(setTimer(library, 1, 10), 0u);
  EXPECT_TRUE(LoopUntil([&] { return counted() >= 2; })) << "the library's timer fires in the program's loop";
  KillTimer(library, 1);

  // Drawing objects of either copy are valid in the other.
  HBRUSH fromLibrary = brush(RGB(1, 2, 3));
  LOGBRUSH lb{};
  ASSERT_EQ(GetObject(fromLibrary, sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
  EXPECT_TRUE(DeleteObject(fromLibrary));

  EXPECT_TRUE(DestroyWindow(library));
  EXPECT_FALSE(isWindow(library));
  EXPECT_TRUE(DestroyWindow(program));
  EXPECT_FALSE(isWindow(program));
}

}  // namespace
