// The drawn caption of the main window: its buttons and their bitmaps, the
// title that gives way when there is no room, moving and maximising the
// main window from the caption, a menu opened for a page kind, and, on a
// private X server, a caption drag handed to the window manager.
#include <gtest/gtest.h>

#include <string>

#include "client/controls/DrawHelpers.h"
#include "client/controls/TitleBar.h"
#include "platform/present.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

namespace {
constexpr COLORREF kTitleBack = RGB(20, 40, 90);
constexpr COLORREF kTitleText = RGB(255, 255, 255);
constexpr int kTitleBarHeight = 30;

// A caption-less main window that records its system commands and keeps
// itself on a close request.
class TitleBarFrame : public CWnd {
 public:
  TitleBarFrame(int width, const char* title, bool withMenu,
                DWORD style = WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX | WS_MINIMIZEBOX) {
    CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE)), "main", style, 100, 100, width, 300,
             nullptr, nullptr);
    if (withMenu) {
      auto* root = new CMenuXP(kTitleBack, kTitleText, RGB(90, 120, 200));
      root->CreateMenu();
      for (const char* text : {"&System", "&Trade", "&Query"}) {
        auto* popup = new CMenuXP(kTitleBack, kTitleText, RGB(90, 120, 200));
        popup->CreatePopupMenu();
        popup->AppendItem(MF_STRING, new CMenuXPText(6000, "&Item"));
        root->AppendPopup(MF_STRING, popup, new CMenuXPText(0, text));
      }
      bar.SetMenu(root);
    }
    bar.SetTitle(title);
    bar.CreateBar(this, CRect(0, 0, width, kTitleBarHeight), 100);
    platform::test::Pump();
  }
  ~TitleBarFrame() override {
    DestroyWindow();
    platform::test::Pump();
  }
  POINT Screen(int x, int y) {
    POINT point = {x, y};
    bar.ClientToScreen(&point);
    return point;
  }
  POINT ButtonCentre(int button) {
    const RECT rect = bar.GetButtonRect(button);
    return Screen((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  void ClickAt(POINT down, POINT up) {
    // Both queued before they are handled, as a quick click arrives.
    platform::test::MouseDown(down.x, down.y);
    platform::test::MouseUp(up.x, up.y);
    platform::test::Pump();
  }
  std::vector<std::pair<UINT, WPARAM>> commands;
  std::vector<WPARAM> forwarded;  // the WM_COMMANDs that reached it
  CTitleBar bar;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      commands.emplace_back(message, 0);
      return 0;
    }
    if (message == WM_SYSCOMMAND) commands.emplace_back(message, wParam & 0xFFF0);
    if (message == WM_COMMAND) forwarded.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TitleBarTest : public ::testing::Test {
 protected:
  SchemeColors scheme{{{"clrTitleBarBk", kTitleBack}, {"clrTitleBarText", kTitleText}}};
  void TearDown() override { platform::test::SetModalHandler({}); }
};
}  // namespace

TEST_F(TitleBarTest, ButtonsMinimiseMaximiseRestoreAndCloseThroughTheParent) {
  TitleBarFrame frame(800, "Corvane", false);
  EXPECT_EQ(frame.bar.GetButtonRect(CTitleBar::kCloseButton).right, 800);
  EXPECT_EQ(frame.bar.GetButtonBitmap(CTitleBar::kMaxButton), CTitleBar::kMaxNormal);

  frame.ClickAt(frame.ButtonCentre(CTitleBar::kMaxButton), frame.ButtonCentre(CTitleBar::kMaxButton));
  EXPECT_TRUE(frame.IsZoomed());
  EXPECT_EQ(frame.bar.GetButtonBitmap(CTitleBar::kMaxButton), CTitleBar::kRestoreNormal);
  frame.ClickAt(frame.ButtonCentre(CTitleBar::kMaxButton), frame.ButtonCentre(CTitleBar::kMaxButton));
  EXPECT_FALSE(frame.IsZoomed());
  frame.ClickAt(frame.ButtonCentre(CTitleBar::kMinButton), frame.ButtonCentre(CTitleBar::kMinButton));
  EXPECT_TRUE(frame.IsIconic());
  frame.ShowWindow(SW_RESTORE);
  platform::test::Pump();
  frame.ClickAt(frame.ButtonCentre(CTitleBar::kCloseButton), frame.ButtonCentre(CTitleBar::kCloseButton));
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SYSCOMMAND, SC_MAXIMIZE}, {WM_SYSCOMMAND, SC_RESTORE}, {WM_SYSCOMMAND, SC_MINIMIZE}, {WM_CLOSE, 0}};
  EXPECT_EQ(frame.commands, expected);

  // A press on a button released elsewhere, or on a disabled button, does
  // nothing; a disabled button no longer bounds the caption.
  frame.commands.clear();
  frame.ClickAt(frame.ButtonCentre(CTitleBar::kCloseButton), frame.Screen(400, 40));
  frame.bar.EnableButton(CTitleBar::kMinButton, false);
  frame.ClickAt(frame.ButtonCentre(CTitleBar::kMinButton), frame.ButtonCentre(CTitleBar::kMinButton));
  // (the disabled button's place is caption now: a press there only moves)
  for (const auto& command : frame.commands) EXPECT_EQ(command, (std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_MOVE}));
  const RECT minimise = frame.bar.GetButtonRect(CTitleBar::kMinButton);
  EXPECT_TRUE(frame.bar.IsOnCaption(POINT{minimise.left + 2, 5}));
  EXPECT_FALSE(frame.bar.IsOnCaption(POINT{minimise.left + 2, CTitleBar::kCaptionDepth}));
}

TEST_F(TitleBarTest, ButtonBitmapsFollowTheMouse) {
  TitleBarFrame frame(800, "Corvane", false);
  struct Case {
    int button;
    UINT hover, normal;
  } cases[] = {{CTitleBar::kCloseButton, CTitleBar::kCloseHover, CTitleBar::kCloseNormal},
               {CTitleBar::kMaxButton, CTitleBar::kMaxHover, CTitleBar::kMaxNormal},
               {CTitleBar::kMinButton, CTitleBar::kMinHover, CTitleBar::kMinNormal}};
  for (const Case& c : cases) {
    const POINT over = frame.ButtonCentre(c.button);
    platform::test::MouseMove(over.x, over.y);
    platform::test::Pump();
    EXPECT_EQ(frame.bar.GetButtonBitmap(c.button), c.hover) << c.button;
    const POINT away = frame.Screen(400, 10);
    platform::test::MouseMove(away.x, away.y);
    platform::test::Pump();
    EXPECT_EQ(frame.bar.GetButtonBitmap(c.button), c.normal) << c.button;
  }
}

TEST_F(TitleBarTest, TheTitleGivesWayWhenThereIsNoRoom) {
  const std::string title = "黄金交易客户端";
  TitleBarFrame wide(900, title.c_str(), false);
  const int left = wide.bar.TitleLeft();
  ASSERT_GT(left, 0);
  wide.bar.Invalidate();
  platform::test::Pump();
  bool inked = false;
  for (int x = left; x < left + 8 * int(title.size()) && !inked; ++x)
    for (int y = 4; y < 26 && !inked; ++y) inked = ClientPixelAt(wide.bar.m_hWnd, x, y) != kTitleBack;
  EXPECT_TRUE(inked);

  TitleBarFrame narrow(520, "一个很长很长很长很长的标题文字", false);
  EXPECT_EQ(narrow.bar.TitleLeft(), -1);
  narrow.bar.Invalidate();
  platform::test::Pump();
  const int buttons = narrow.bar.GetButtonRect(CTitleBar::kMinButton).left;
  for (int x = kTitleBarHeight + narrow.bar.GetMenuBarWidth(); x < buttons; x += 2)
    for (int y = 0; y < 22; y += 3) ASSERT_EQ(ClientPixelAt(narrow.bar.m_hWnd, x, y), kTitleBack) << x << "," << y;
}

TEST_F(TitleBarTest, DraggingTheCaptionMovesTheMainWindowAndADoubleClickMaximisesIt) {
  TitleBarFrame frame(800, "Corvane", false);
  RECT before;
  frame.GetWindowRect(&before);
  const POINT grab = frame.Screen(450, 10);
  platform::test::SetModalHandler([&](HWND) {
    platform::test::MouseMove(grab.x + 25, grab.y + 15);
    platform::test::MouseMove(grab.x + 50, grab.y + 30);
    platform::test::MouseUp(grab.x + 50, grab.y + 30);
  });
  platform::test::MouseDown(grab.x, grab.y);
  platform::test::Pump();
  platform::test::SetModalHandler({});
  RECT after;
  frame.GetWindowRect(&after);
  EXPECT_EQ(after.left, before.left + 50);
  EXPECT_EQ(after.top, before.top + 30);

  // A double click, queued whole as it arrives.
  const POINT caption = frame.Screen(450, 10);
  for (int click = 0; click < 2; ++click) {
    platform::test::MouseDown(caption.x, caption.y);
    platform::test::MouseUp(caption.x, caption.y);
  }
  platform::test::Pump();
  EXPECT_TRUE(frame.IsZoomed());
  EXPECT_EQ(frame.bar.GetButtonBitmap(CTitleBar::kMaxButton), CTitleBar::kRestoreNormal);
}

TEST_F(TitleBarTest, APageKindOpensItsMenuAndWithoutAMenuIsRefused) {
  TitleBarFrame frame(800, "Corvane", true);
  int opened = -1;
  platform::test::SetModalHandler([&](HWND) {
    opened = frame.bar.GetMenuBar().GetCurrent();
    platform::test::KeyDown(VK_ESCAPE);
    platform::test::KeyUp(VK_ESCAPE);
  });
  EXPECT_EQ(frame.bar.SendMessage(CTitleBar::kMsgActivatePage, 13, 0), 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(frame.bar.GetMenuBar().GetButtonCount(), 3);
  platform::test::SetModalHandler({});
  TitleBarFrame plain(800, "Corvane", false);
  EXPECT_EQ(plain.bar.SendMessage(CTitleBar::kMsgActivatePage, 13, 0), 0);
}

// The commands of its menus and accelerators, and a control's click, go on
// to the main window; a drawn button's press, release and double click do not.
TEST_F(TitleBarTest, ItPassesOnCommandsAndClicksButNoButtonsPress) {
  TitleBarFrame frame(800, "Corvane", true);
  CButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(30, 2, 50, 20), &frame.bar, 1500));
  const LPARAM control = (LPARAM)button.GetSafeHwnd();
  for (WORD notice : {BN_HILITE, BN_UNHILITE, BN_DOUBLECLICKED})
    frame.bar.SendMessage(WM_COMMAND, MAKEWPARAM(1500, notice), control);
  EXPECT_TRUE(frame.forwarded.empty());
  frame.bar.SendMessage(WM_COMMAND, MAKEWPARAM(1500, BN_CLICKED), control);
  frame.bar.SendMessage(WM_COMMAND, 6000, 0);                 // a menu item
  frame.bar.SendMessage(WM_COMMAND, MAKEWPARAM(6001, 1), 0);  // an accelerator
  EXPECT_EQ(frame.forwarded, (std::vector<WPARAM>{1500, 6000, 6001}));
}

class X11TitleBar : public xtest::ServerSuite {};

TEST_F(X11TitleBar, ACaptionDragIsHandedToTheWindowManager) {
  SchemeColors scheme({{"clrTitleBarBk", kTitleBack}, {"clrTitleBarText", kTitleText}});
  // A window the window manager manages (a window without a caption is
  // shown unmanaged, and the window layer moves it itself).
  TitleBarFrame frame(800, "Corvane", false, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const Window window = PresentSurfaceXWindow(PresentFindSurface(frame.m_hWnd));
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(xtest::WaitFor([&] { return server->Viewable(window); }, [] { platform::test::Pump(); }));
  // The test plays a window manager that offers to move windows.
  Display* d = server->Dpy();
  const Window root = DefaultRootWindow(d);
  Atom moveResize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&moveResize), 1);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const POINT grab = frame.Screen(450, 10);
  server->MoveTo(grab.x, grab.y);
  XEvent event{};
  bool heard = false;
  // A press that stays down: the window manager takes it from there. Should
  // the layer move the window itself instead, the button comes up.
  platform::test::SetModalHandler([d](HWND) {
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
  });
  XTestFakeButtonEvent(d, 1, True, 0);
  XSync(d, False);
  heard = xtest::WaitFor(
      [&] {
        while (XPending(d)) {
          XNextEvent(d, &event);
          if (event.type == ClientMessage && event.xclient.message_type == moveResize) return true;
        }
        return false;
      },
      [] { platform::test::Pump(); });
  XTestFakeButtonEvent(d, 1, False, 0);
  XSelectInput(d, root, NoEventMask);
  XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
  XSync(d, False);
  platform::test::Pump();
  platform::test::SetModalHandler({});
  ASSERT_TRUE(heard);
  EXPECT_EQ(event.xclient.window, window);
  EXPECT_EQ(event.xclient.data.l[2], 8);
}
