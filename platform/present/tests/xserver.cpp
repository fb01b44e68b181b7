/*
 * Runs a private X server for tests and talks to it over an Xlib connection of its own. Start sets
 * up that connection, which the reading and input methods expect to be open. The input methods
 * inject XTest or client events and only flush them, so a test polls for their effect with WaitFor
 * or IdleWait. ServerSuite shares one server among a suite's tests and points the presenter at it.
 */
#include "xserver.h"

#include "platform/base/tests/temp_folder.h"
#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
#include "platform/present.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace xtest {

bool Server::Start() {
  if (dpy_) return true;
  // With -noreset the server keeps its state when its last client disconnects, instead of
  // resetting.
  pid_ = suitepaths::StartXServer("", &name_, &why_, {"-noreset"});
  if (pid_ < 0) {
    // Zero stands for no server; the destructor's Stop hands pid_ on, so the negative result must
    // not stay.
    pid_ = 0;
    return false;
  }
  // For ":93" this is /tmp/.X11-unix/X93.
  const std::string sock = "/tmp/.X11-unix/X" + name_.substr(1);
  // Waits about 5 seconds at most (500 times 10 ms); running out is no error yet, as XOpenDisplay
  // decides.
  for (int i = 0; i < 500 && access(sock.c_str(), F_OK) != 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  dpy_ = XOpenDisplay(name_.c_str());
  // Xlib's default handler ends the process on a protocol error. This one is process-wide, so it
  // covers every connection in the test program.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows read while they go away
  if (!dpy_) {
    why_ = "cannot connect to " + name_;
    Stop();
    return false;
  }
  return true;
}

// The connection goes first, while the server still runs: Xlib exits the process when it finds a
// connection broken.
void Server::Stop() {
  if (dpy_) XCloseDisplay(dpy_);
  dpy_ = nullptr;
  suitepaths::EndXServer(pid_, name_);
  pid_ = 0;
}

bool Server::Viewable(Window w) {
  XWindowAttributes a;
  if (!w || !XGetWindowAttributes(dpy_, w, &a)) return false;
  // A mapped window inside an unmapped parent is IsUnviewable and gives false.
  return a.map_state == IsViewable;
}

// Climbs from the focus window through its parents. With the focus on a button in w, the first
// round misses and the second finds w.
bool Server::Focused(Window w) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  if (focus == PointerRoot) {
    // The keys go to the window under the pointer.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
    // Over the bare root the child is 0, which skips the loop and gives false.
    focus = child;
  }
  while (w && focus != 0) {
    if (focus == w) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

bool Server::WaitForFocus(Window w, unsigned ms) {
  return WaitFor([&] { return Focused(w); }, [this] { Sync(); }, ms);
}

bool Server::OverrideRedirect(Window w) {
  XWindowAttributes a;
  if (!w || !XGetWindowAttributes(dpy_, w, &a)) return false;
  return a.override_redirect != 0;
}

bool Server::Geometry(Window w, RECT* r) {
  XWindowAttributes a;
  if (!w || !XGetWindowAttributes(dpy_, w, &a)) return false;
  int x, y;
  Window child;
  // The attributes' x and y are relative to the parent, perhaps a window manager's frame, so the
  // origin is translated to the root. A 300x200 window at (10, 20) gives {10, 20, 310, 220}.
  XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  *r = RECT{x, y, x + a.width, y + a.height};
  return true;
}

std::string Server::Utf8Property(Window w, const char* name) {
  Atom prop = XInternAtom(dpy_, name, False), type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string s;
  // The length counts 32-bit units, so at most 4096 bytes are read. A missing property leaves the
  // string empty.
  if (XGetWindowProperty(dpy_, w, prop, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    s.assign((const char*)data, n);
    XFree(data);
  }
  return s;
}

// Looks at direct children only; a window reparented into a frame is not found.
bool Server::IsRootChild(Window w) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  bool found = false;
  if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; i++) found = found || kids[i] == w;
    if (kids) XFree(kids);
  }
  return found;
}

int Server::MappedPopups() {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  int count = 0;
  if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n; i++)
      if (Viewable(kids[i]) && OverrideRedirect(kids[i])) count++;
    if (kids) XFree(kids);
  }
  return count;
}

COLORREF Server::Pixel(Window w, int x, int y) {
  XImage* img = XGetImage(dpy_, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return CLR_INVALID;
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  // Takes red from bits 16 to 23: pixel 0x336699 becomes RGB(0x33, 0x66, 0x99).
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool Server::SaveScreenPNG(const std::string& path) {
  int w = DisplayWidth(dpy_, 0), h = DisplayHeight(dpy_, 0);
  XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!img) return false;
  void* bits = nullptr;
  HBITMAP b = PlatformCreateBitmap32(w, h, &bits);
  auto* out = (uint32_t*)bits;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  BOOL ok = PlatformSaveBitmapPNG(b, nullptr, path.c_str());
  // The pixels belong to the bitmap, so it is deleted only after saving.
  DeleteObject(b);
  return ok != FALSE;
}

bool Server::SaveScreenshot(const std::string& name, const char* keepIn) {
  const char* folder = std::getenv(keepIn);
  if (folder && *folder) {
    const std::string path = std::string(folder) + "/" + name;
    if (!SaveScreenPNG(path)) return false;
    std::printf("screenshot: %s\n", path.c_str());
    return true;
  }
  // The folder must outlive the save; it goes when this function returns.
  const suitepaths::TempFolder scratch("screenshot");
  return !scratch.path().empty() && SaveScreenPNG(scratch / name);
}

void Server::MoveTo(int x, int y) {
  XTestFakeMotionEvent(dpy_, 0, x, y, CurrentTime);
  XFlush(dpy_);
}

void Server::Click(int x, int y, int button) {
  MoveTo(x, y);
  XTestFakeButtonEvent(dpy_, (unsigned)button, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, (unsigned)button, False, CurrentTime);
  XFlush(dpy_);
}

// The keysym only selects a key: XK_A without shift types a small a.
void Server::Key(unsigned long keysym, bool shift) {
  KeyCode sc = XKeysymToKeycode(dpy_, XK_Shift_L);
  KeyCode kc = XKeysymToKeycode(dpy_, keysym);
  if (shift) XTestFakeKeyEvent(dpy_, sc, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy_, sc, False, CurrentTime);
  XFlush(dpy_);
}

void Server::TypeUnicode(unsigned cp) {
  int minkc, maxkc;
  XDisplayKeycodes(dpy_, &minkc, &maxkc);
  // Unicode keysyms are the code point plus 0x01000000: U+4E2D becomes 0x01004E2D.
  KeySym ks = 0x01000000ul | cp;
  KeyCode kc = (KeyCode)(maxkc - 1);
  XChangeKeyboardMapping(dpy_, kc, 1, &ks, 1);
  // The server has handled the new mapping before the key is pressed.
  XSync(dpy_, False);
  XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
  XFlush(dpy_);
}

void Server::SendDelete(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XFlush(dpy_);
}

void Server::Sync() { XSync(dpy_, False); }

bool WaitFor(const std::function<bool()>& cond, const std::function<void()>& step, unsigned ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    step();
    // Tested before the deadline, so even with 0 ms the condition gets one check.
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

bool IdleWait(Server& server, const std::function<void()>& wake, bool done, const char* what, int& steps, int limit) {
  // With a limit of 2, two calls return false and the third gives up. Resetting the counter
  // readies it for the next wait.
  if (done || ++steps > limit) {
    EXPECT_TRUE(done) << "waited in vain for " << what;
    steps = 0;
    return true;
  }
  server.Sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  wake();
  return false;
}

Server* ServerSuite::server = nullptr;

void ServerSuite::SetUpTestSuite() {
  server = new Server();
  // A failed start is no failure here; SetUp then skips each test.
  if (server->Start()) {
    ASSERT_TRUE(PresentUseDisplay(server->Name().c_str()));
  }
}

void ServerSuite::TearDownTestSuite() {
  // The presenter lets go of the display before its server ends.
  PresentUseDisplay(nullptr);
  delete server;
  server = nullptr;
}

void ServerSuite::SetUp() {
  if (!server->Dpy()) GTEST_SKIP() << server->Why();
}

}  // namespace xtest
