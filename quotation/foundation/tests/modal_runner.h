#pragma once
// Runs a modal dialog from inside a dispatched window message, as the
// program's commands do: only then does the window layer offer its modal
// loop to the test's handler.
#include <functional>
#include <utility>

#include <afxwin.h>

namespace quotetests {

class ModalRunner : public CWnd {
 public:
  std::function<INT_PTR()> run;
  INT_PTR result = -1;
  bool done = false;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_APP) return CWnd::WindowProc(message, wParam, lParam);
    result = run();
    done = true;
    return 0;
  }
};

inline INT_PTR RunInHandler(std::function<INT_PTR()> run) {
  ModalRunner runner;
  runner.run = std::move(run);
  if (!runner.CreateEx(0, AfxRegisterWndClass(0), "runner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr)) return -1;
  runner.PostMessage(WM_APP);
  MSG msg;
  while (!runner.done && ::GetMessage(&msg, nullptr, 0, 0)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  runner.DestroyWindow();
  return runner.result;
}

inline INT_PTR RunModalInHandler(CDialog& dialog) {
  return RunInHandler([&dialog] { return dialog.DoModal(); });
}

}  // namespace quotetests
