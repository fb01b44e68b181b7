// The X presenter on a private X server: surfaces become X windows of the
// right place, size, title and kind, show their image, and X input comes
// back as neutral events.
#include <gtest/gtest.h>
// after the test framework: Xlib defines names such as None and Bool
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/suite_paths.h"
#include "platform/present.h"
#include "xserver.h"

namespace {
int frameWindow, popupWindow;  // stand-ins for window handles
const COLORREF kGreen = RGB(0, 160, 64);

class PresentX11 : public xtest::ServerSuite {
 protected:
  // Polls the presenter (as an idle UI thread would) and collects events.
  void Poll() {
    PresentEvent buf[32];
    int n = PresentPollEvents(buf, 32, TRUE);
    events.insert(events.end(), buf, buf + n);
  }
  bool Wait(const std::function<bool()>& cond) {
    return xtest::WaitFor(cond, [this] { Poll(); });
  }
  const PresentEvent* Find(int type) {
    for (auto& e : events)
      if (e.type == type) return &e;
    return nullptr;
  }
  std::vector<PresentEvent> events;
};

PresentSurface* paintedSurface(void* window, int x, int y, int cx, int cy, COLORREF c) {
  PresentSurface* s = PresentCreateSurface(window, cx, cy);
  PresentMoveSurface(s, x, y);
  HDC dc = PresentCreateDC(s, 0, 0, nullptr);
  HBRUSH b = CreateSolidBrush(c);
  RECT r{0, 0, cx, cy};
  FillRect(dc, &r, b);
  DeleteObject(b);
  DeleteDC(dc);
  return s;
}
}  // namespace

TEST_F(PresentX11, ShownSurfacesAreXWindowsWithTheirPlaceTitleAndPicture) {
  EXPECT_FALSE(PresentIsHeadless());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  PresentSurface* s = paintedSurface(&frameWindow, 120, 90, 240, 160, kGreen);
  EXPECT_EQ(PresentSurfaceXWindow(s), 0u);  // not shown yet: no window
  PresentSetSurfaceTitle(s, "行情 窗口");
  PresentShowSurface(s, TRUE, 0, nullptr);
  Window w = PresentSurfaceXWindow(s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w) && server->Pixel(w, 239, 159) == kGreen; }));
  RECT g;
  ASSERT_TRUE(server->Geometry(w, &g));
  EXPECT_EQ(g.left, 120);
  EXPECT_EQ(g.top, 90);
  EXPECT_EQ(g.right - g.left, 240);
  EXPECT_EQ(g.bottom - g.top, 160);
  EXPECT_TRUE(server->IsRootChild(w));
  EXPECT_FALSE(server->OverrideRedirect(w));  // an ordinary top-level window
  EXPECT_EQ(server->Utf8Property(w, "_NET_WM_NAME"), u8"行情 窗口");
  // painting again shows once the presenter is polled
  HDC dc = PresentCreateDC(s, 10, 10, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 20, 20};
  FillRect(dc, &r, red);
  DeleteObject(red);
  DeleteDC(dc);
  EXPECT_TRUE(Wait([&] { return server->Pixel(w, 15, 15) == RGB(255, 0, 0); }));
  // moving and resizing follow; the new part is shown too
  PresentMoveSurface(s, 200, 150);
  PresentResizeSurface(s, 300, 100);
  EXPECT_TRUE(Wait([&] {
    RECT q;
    return server->Geometry(w, &q) && q.left == 200 && q.top == 150 && q.right - q.left == 300;
  }));
  EXPECT_TRUE(Wait([&] { return server->Pixel(w, 299, 99) == GetSysColor(COLOR_WINDOW); }));
  // a popup bypasses the window manager
  PresentSurface* p = paintedSurface(&popupWindow, 400, 400, 80, 60, RGB(0, 0, 255));
  PresentShowSurface(p, TRUE, PRESENT_POPUP, nullptr);
  Window pw = PresentSurfaceXWindow(p);
  ASSERT_TRUE(Wait([&] { return server->Viewable(pw); }));
  EXPECT_TRUE(server->OverrideRedirect(pw));
  EXPECT_EQ(server->MappedPopups(), 1);
  EXPECT_TRUE(Wait([&] { return server->Pixel(pw, 5, 5) == RGB(0, 0, 255); }));
  EXPECT_TRUE(server->SaveScreenPNG(suitepaths::BinaryDir() + "/present_x11_screen.png"));
  // hiding unmaps; destroying removes the window
  PresentShowSurface(p, FALSE, 0, nullptr);
  EXPECT_TRUE(Wait([&] { return !server->Viewable(pw); }));
  PresentDestroySurface(p);
  server->Sync();
  EXPECT_TRUE(Wait([&] { return !server->IsRootChild(pw); }));
  PresentDestroySurface(s);
  EXPECT_TRUE(Wait([&] { return !server->IsRootChild(w); }));
}

TEST_F(PresentX11, XInputComesBackAsEventsOfTheSurfacesWindow) {
  PresentSurface* s = paintedSurface(&frameWindow, 50, 60, 200, 100, kGreen);
  PresentShowSurface(s, TRUE, 0, nullptr);
  PresentActivateSurface(s);  // takes the keyboard once mapped
  Window w = PresentSurfaceXWindow(s);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w); }));
  server->Click(70, 90, 3);  // the right button
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_MOUSEUP) != nullptr; }));
  const PresentEvent* d = Find(PRESENT_MOUSEDOWN);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->window, &frameWindow);
  EXPECT_EQ(d->x, 70);
  EXPECT_EQ(d->y, 90);
  EXPECT_EQ(d->button, 1);
  server->Click(70, 90, 4);  // wheel away from the user
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_MOUSEWHEEL) != nullptr; }));
  EXPECT_EQ(Find(PRESENT_MOUSEWHEEL)->delta, 120);
  events.clear();
  server->Key(XK_a, true);
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_KEYUP) && Find(PRESENT_KEYUP)->vk == 'A'; }));
  std::vector<const PresentEvent*> downs;
  for (auto& e : events)
    if (e.type == PRESENT_KEYDOWN) downs.push_back(&e);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0]->vk, 0x10u);  // VK_SHIFT
  EXPECT_EQ(downs[1]->vk, UINT('A'));
  EXPECT_STREQ(downs[1]->text, "A");
  // a character no key has arrives as text, in GBK
  events.clear();
  server->TypeUnicode(0x91D1);
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_TEXT) != nullptr; }));
  EXPECT_STREQ(Find(PRESENT_TEXT)->text, "金");
  // the window manager's close request and its moves
  server->SendDelete(w);
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_CLOSE) != nullptr; }));
  XMoveResizeWindow(server->Dpy(), w, 300, 310, 220, 120);
  server->Sync();
  ASSERT_TRUE(Wait([&] { return Find(PRESENT_CONFIGURE) != nullptr; }));
  const PresentEvent* c = Find(PRESENT_CONFIGURE);
  EXPECT_EQ(c->x, 300);
  EXPECT_EQ(c->y, 310);
  EXPECT_EQ(c->cx, 220);
  EXPECT_EQ(c->cy, 120);
  PresentDestroySurface(s);
}

TEST(PresentKeys, KeysymsMapToVirtualKeys) {
  struct {
    unsigned long keysym;
    UINT vk;
  } cases[] = {
      {XK_a, 'A'},           {XK_Z, 'Z'},          {XK_7, '7'},
      {XK_F1, 0x70},         {XK_F12, 0x7B},       {XK_Left, 0x25},
      {XK_Down, 0x28},       {XK_Home, 0x24},      {XK_End, 0x23},
      {XK_Prior, 0x21},      {XK_Next, 0x22},      {XK_Insert, 0x2D},
      {XK_Delete, 0x2E},     {XK_Return, 0x0D},    {XK_KP_Enter, 0x0D},
      {XK_Escape, 0x1B},     {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09},
      {XK_BackSpace, 0x08},  {XK_space, 0x20},     {XK_Shift_R, 0x10},
      {XK_Control_L, 0x11},  {XK_Alt_L, 0x12},     {XK_KP_0, 0x60},
      {XK_KP_9, 0x69},       {XK_KP_Add, 0x6B},    {XK_KP_Decimal, 0x6E},
      {XK_KP_Home, 0x24},    {XK_semicolon, 0xBA}, {XK_bracketleft, 0xDB},
      {XK_apostrophe, 0xDE}, {XK_eacute, 0},       {0x10091D1, 0},
  };
  for (auto& c : cases) EXPECT_EQ(PresentKeysymToVK(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST_F(PresentX11, AMoveWithTheMouseGoesToAWindowManagerThatOffersIt) {
  PresentSurface* s = paintedSurface(&frameWindow, 300, 200, 120, 80, kGreen);
  PresentShowSurface(s, TRUE, 0, nullptr);
  Window w = PresentSurfaceXWindow(s);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w); }));
  // Without a window manager that lists the request, the layer moves it.
  EXPECT_FALSE(PresentBeginMoveSurface(s, 310, 205));

  // The test plays the window manager: it lists the request and hears it.
  Display* d = server->Dpy();
  Window root = DefaultRootWindow(d);
  Atom moveResize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  (const unsigned char*)&moveResize, 1);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  EXPECT_TRUE(PresentBeginMoveSurface(s, 310, 205));
  XEvent e{};
  bool heard = xtest::WaitFor(
      [&] {
        while (XPending(d)) {
          XNextEvent(d, &e);
          if (e.type == ClientMessage && e.xclient.message_type == moveResize) return true;
        }
        return false;
      },
      [] {});
  XSelectInput(d, root, NoEventMask);
  XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
  XSync(d, False);
  ASSERT_TRUE(heard);
  EXPECT_EQ(e.xclient.window, w);
  EXPECT_EQ(e.xclient.data.l[0], 310);
  EXPECT_EQ(e.xclient.data.l[1], 205);
  EXPECT_EQ(e.xclient.data.l[2], 8);  // a move
  EXPECT_EQ(e.xclient.data.l[3], Button1);
  PresentDestroySurface(s);
}

// A DC kept open and placed on another surface, as a window DC that
// follows its window into another top-level window: what it draws after
// being placed, also after the presenter has put the surface once, shows
// in the new surface's X window.
TEST_F(PresentX11, AKeptDCPlacedOnAnotherSurfaceShowsThere) {
  PresentSurface* first = paintedSurface(&frameWindow, 40, 40, 120, 80, kGreen);
  PresentSurface* second = paintedSurface(&popupWindow, 300, 40, 120, 80, kGreen);
  PresentShowSurface(first, TRUE, 0, nullptr);
  PresentShowSurface(second, TRUE, PRESENT_POPUP, nullptr);
  Window w = PresentSurfaceXWindow(second);
  ASSERT_TRUE(Wait([&] { return server->Viewable(w) && server->Pixel(w, 5, 5) == kGreen; }));
  HDC dc = PresentCreateDC(first, 0, 0, nullptr);
  ASSERT_TRUE(PresentPlaceDC(second, dc, 20, 10, nullptr));
  Poll();  // the surfaces are put once before the DC draws
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 30, 30};
  FillRect(dc, &r, red);
  EXPECT_TRUE(Wait([&] { return server->Pixel(w, 25, 15) == RGB(255, 0, 0); }));
  EXPECT_EQ(server->Pixel(w, 15, 15), kGreen);
  EXPECT_EQ(server->Pixel(PresentSurfaceXWindow(first), 5, 5), kGreen);
  DeleteObject(red);
  DeleteDC(dc);
  PresentDestroySurface(second);
  PresentDestroySurface(first);
}

// A DC kept open on a surface has the surface put again only when its image
// changes: what another client drew on the window stays while the DC draws
// nothing, and goes once it draws. (A second surface's painting, shown,
// tells that what the presenter put before it has reached the server.)
TEST_F(PresentX11, AnOpenDCHasItsPartPutOnlyWhenTheImageChanges) {
  PresentSurface* kept = paintedSurface(&frameWindow, 40, 40, 120, 80, kGreen);
  PresentSurface* other = paintedSurface(&popupWindow, 300, 40, 60, 40, kGreen);
  PresentShowSurface(kept, TRUE, 0, nullptr);
  PresentShowSurface(other, TRUE, PRESENT_POPUP, nullptr);
  const Window w = PresentSurfaceXWindow(kept), ow = PresentSurfaceXWindow(other);
  HDC dc = PresentCreateDC(kept, 0, 0, nullptr);
  ASSERT_TRUE(Wait([&] {
    return server->Viewable(w) && server->Viewable(ow) && server->Pixel(w, 5, 5) == kGreen &&
           server->Pixel(ow, 5, 5) == kGreen;
  }));
  int step = 0;
  auto showOnOther = [&] {
    const COLORREF c = RGB(0, 0, 100 + 50 * ++step);
    HDC odc = PresentCreateDC(other, 0, 0, nullptr);
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 60, 40};
    FillRect(odc, &r, b);
    DeleteObject(b);
    DeleteDC(odc);
    return Wait([&] { return server->Pixel(ow, 5, 5) == c; });
  };
  ASSERT_TRUE(showOnOther());  // the exposures of the mapping are handled
  Display* d = server->Dpy();
  GC gc = XCreateGC(d, w, 0, nullptr);
  XSetForeground(d, gc, 0xFFFF00);
  XFillRectangle(d, w, gc, 0, 0, 10, 10);
  XFreeGC(d, gc);
  XSync(d, False);
  ASSERT_EQ(server->Pixel(w, 5, 5), RGB(255, 255, 0));
  for (int i = 0; i < 3; ++i) Poll();
  ASSERT_TRUE(showOnOther());
  EXPECT_EQ(server->Pixel(w, 5, 5), RGB(255, 255, 0)) << "put again with nothing changed";
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{50, 30, 60, 40};
  FillRect(dc, &r, red);
  DeleteObject(red);
  EXPECT_TRUE(Wait([&] { return server->Pixel(w, 55, 35) == RGB(255, 0, 0); }));
  EXPECT_EQ(server->Pixel(w, 5, 5), kGreen) << "all the open DC may have painted is put";
  DeleteDC(dc);
  PresentDestroySurface(other);
  PresentDestroySurface(kept);
}

namespace {
// Another client owning the CLIPBOARD selection on a connection of its own:
// it answers `requests` requests on its thread, with the UTF-8 text or a
// refusal, or (with no requests) never answers.
class SelectionOwner {
 public:
  SelectionOwner(const std::string& display, const std::string& utf8, bool refuse, int requests) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return;
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(dpy_, "CLIPBOARD", False);
    const Atom utf8Type = XInternAtom(dpy_, "UTF8_STRING", False);
    XSetSelectionOwner(dpy_, clipboard, window_, CurrentTime);
    XSync(dpy_, False);  // the owner before the presenter asks who owns it
    thread_ = std::thread([this, utf8, refuse, requests, utf8Type] {
      for (int served = 0; served < requests;) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type != SelectionRequest) continue;
        const XSelectionRequestEvent& rq = ev.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = rq.requestor;
        reply.selection = rq.selection;
        reply.target = rq.target;
        reply.time = rq.time;
        reply.property = None;
        if (!refuse && rq.target == utf8Type) {
          XChangeProperty(dpy_, rq.requestor, rq.property, utf8Type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
          reply.property = rq.property;
        }
        XSendEvent(dpy_, rq.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy_);
        ++served;
      }
    });
  }
  ~SelectionOwner() {
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool Ready() const { return dpy_ != nullptr; }

 private:
  Display* dpy_ = nullptr;
  Window window_ = 0;
  std::thread thread_;
};
}  // namespace

// What another client holds in the selection is read as GBK, cut to the
// buffer with its whole length told; a refusal, or an owner that never
// answers (after the second it has), gives nothing.
TEST_F(PresentX11, TheSelectionAnotherClientHoldsIsReadOrNothingInTime) {
  const std::string gbk = "\xBB\xC6\xBD\xF0 ab";  // 黄金 ab
  struct Case {
    const char* what;
    bool refuse;
    int requests;
    int size;  // of the buffer
    int length;
    std::string text;
  } cases[] = {
      {"answered", false, 1, 64, 7, gbk},
      {"answered into a short buffer", false, 1, 3, 7, gbk.substr(0, 2)},
      {"refused", true, 1, 64, -1, ""},
      {"never answered", false, 0, 64, -1, ""},
  };
  for (const Case& c : cases) {
    SelectionOwner owner(server->Name(), u8"黄金 ab", c.refuse, c.requests);
    ASSERT_TRUE(owner.Ready()) << c.what;
    std::vector<char> out(size_t(c.size), 'x');
    EXPECT_EQ(PresentReadClipboardText(out.data(), c.size), c.length) << c.what;
    if (c.length >= 0) {
      EXPECT_EQ(std::string(out.data()), c.text) << c.what;
    }
  }
}
