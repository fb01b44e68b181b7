#pragma once
// A private X server for tests: Xvfb on a display number it picks itself,
// with a connection of the test's own to read windows back and inject
// input (XTest).
#include <gtest/gtest.h>
// after the test framework: Xlib defines names such as None and Bool
#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "platform/wingdi.h"

namespace xtest {

class Server {
 public:
  ~Server() { Stop(); }
  // Starts Xvfb (1280x1024x24) and connects. False when Xvfb is not
  // installed or does not come up; Why() says which. Started by the main
  // thread, the server ends with the test program, also one that is killed
  // (platform/base/tests/x_server_start.h).
  bool Start();
  void Stop();
  const std::string& Name() const { return name_; }  // e.g. ":93"
  Display* Dpy() const { return dpy_; }
  const std::string& Why() const { return why_; }

  // ---- reading back ----
  bool Viewable(Window w);
  bool OverrideRedirect(Window w);
  bool Geometry(Window w, RECT* screenRect);  // position on the root, size
  std::string Utf8Property(Window w, const char* name);
  bool IsRootChild(Window w);
  // Whether the keys go to w or a window inside it: it has the keyboard's
  // focus, or the focus follows the pointer and the pointer is over it. A
  // window can be viewable before its program has given it the focus, and
  // keys pressed then go elsewhere.
  bool Focused(Window w);
  // Waits up to `ms` for Focused(w).
  bool WaitForFocus(Window w, unsigned ms = 5000);
  COLORREF Pixel(Window w, int x, int y);  // CLR_INVALID when unreadable
  // Mapped override-redirect children of the root.
  int MappedPopups();
  // Writes the whole screen as PNG.
  bool SaveScreenPNG(const std::string& path);
  // Writes the whole screen as PNG named `name` into the folder the
  // environment variable `keepIn` names, where it stays (the path is
  // printed); without the variable into a temporary folder, removed at once.
  bool SaveScreenshot(const std::string& name, const char* keepIn);

  // ---- input ----
  void MoveTo(int x, int y);
  void Click(int x, int y, int button = 1);
  void Key(unsigned long keysym, bool shift = false);
  // Types one character that no key has: maps a spare key code to the
  // Unicode keysym and presses it.
  void TypeUnicode(unsigned codepoint);
  void SendDelete(Window w);  // WM_DELETE_WINDOW as a window manager sends it
  void Sync();

 private:
  int pid_ = 0;
  std::string name_, why_;
  Display* dpy_ = nullptr;
};

// Calls `step` (which pumps) until `cond` holds or `ms` pass.
bool WaitFor(const std::function<bool()>& cond, const std::function<void()>& step, unsigned ms = 5000);

// One step of a window loop's idle handler that waits for `done`: true
// (the wait is over) once it holds or after `limit` steps, failing the test
// with `what` then; otherwise it syncs with the server, sleeps a
// millisecond and calls `wake` (which posts the loop a message, so that it
// comes idle again). `steps` counts the steps of the current wait.
bool IdleWait(Server& server, const std::function<void()>& wake, bool done, const char* what, int& steps,
              int limit = 20000);

// A test suite on one private server: started before the suite's first test
// and made the presenter's display, given back and stopped after its last.
// Every test skips, saying why, when the server could not be started.
class ServerSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  static Server* server;
};

}  // namespace xtest
