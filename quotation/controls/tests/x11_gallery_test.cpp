// The gallery's dialog page on a private X server, driven by synthesised
// pointer input: the skinned push button's hover and pressed looks on the
// screen, and a release outside that gives no click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/present.h"
#include "quotation/controls/dialogs/DataTip.h"
#include "quotation/controls/gallery/Gallery.h"
#include "support.h"
// after the test framework: Xlib defines names such as None and Bool
#include "xserver.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
class X11Gallery : public xtest::ServerSuite {};

TEST_F(X11Gallery, TheSkinnedButtonHoversPressesAndIgnoresAReleaseOutside) {
  ProgramFolder folder;
  CGalleryDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_QV_DIALOG, nullptr));
  dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(dialog.m_hWnd));
  ASSERT_NE(window, 0u);
  CRect frame, button;
  dialog.GetWindowRect(&frame);
  ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, IDC_QV_QUERY), &button);
  const CPoint inside(button.left + 6, button.top + 4);  // clear of the caption text
  auto shown = [&](int colour) {
    return xtest::WaitFor(
        [&] { return server->Pixel(window, inside.x - frame.left, inside.y - frame.top) == ::GetSysColor(colour); },
        [] { Pump(); });
  };
  HWND query = ::GetDlgItem(dialog.m_hWnd, IDC_QV_QUERY);
  auto pushed = [&] { return (::SendMessage(query, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
  ASSERT_TRUE(shown(COLOR_INFOBK)) << "the focused button shows the info-tip colour";
  EXPECT_EQ(server->Pixel(window, button.left - frame.left, button.top - frame.top), RGB(0, 0, 0)) << "black frame";
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, IDC_QV_CHECK));
  ASSERT_TRUE(shown(COLOR_BTNFACE));

  server->MoveTo(inside.x, inside.y);
  EXPECT_TRUE(shown(COLOR_WINDOW)) << "the mouse over it: the window colour";

  // Press, drag off and back, release outside: no click.
  XTestFakeButtonEvent(server->Dpy(), 1, True, CurrentTime);
  server->Sync();
  EXPECT_TRUE(xtest::WaitFor(pushed, [] { Pump(); }));
  EXPECT_TRUE(shown(COLOR_BTNFACE)) << "pressed: the face colour, not the focus colour";
  server->MoveTo(button.right + 40, button.bottom + 30);
  EXPECT_TRUE(xtest::WaitFor([&] { return !pushed(); }, [] { Pump(); })) << "dragged off: shown released";
  server->MoveTo(inside.x, inside.y);
  EXPECT_TRUE(xtest::WaitFor(pushed, [] { Pump(); })) << "dragged back: pushed again";
  server->MoveTo(button.right + 40, button.bottom + 30);
  EXPECT_TRUE(xtest::WaitFor([&] { return !pushed(); }, [] { Pump(); }));
  XTestFakeButtonEvent(server->Dpy(), 1, False, CurrentTime);
  server->Sync();
  xtest::WaitFor([] { return false; }, [] { Pump(); }, 300);
  EXPECT_TRUE(dialog.clicks.empty()) << "releasing outside gives no click";

  // A plain click does.
  server->Click(inside.x, inside.y);
  EXPECT_TRUE(xtest::WaitFor([&] { return !dialog.clicks.empty(); }, [] { Pump(); }));
  if (!dialog.clicks.empty()) {
    EXPECT_EQ(dialog.clicks[0], IDC_QV_QUERY);
  }

  server->SaveScreenshot("qv_gallery_dialog.png", "TOOLKIT_SCREENSHOT_DIR");
  dialog.DestroyWindow();
}
}  // namespace

namespace {
TEST_F(X11Gallery, ARestOnAButtonShowsItsDialogTipAndAKeyHidesIt) {
  ProgramFolder folder;
  CString lines;
  for (int i = 1; i <= 20; i++) {
    CString line;
    line.Format("%s第%d行", i > 1 ? "\r\n" : "", i);
    lines += line;
  }
  const CString section = QelModuleFileName() + "-140";
  CGalleryDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_QV_DIALOG, nullptr));
  dialog.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.ShowWindow(SW_SHOW);
  dialog.UpdateWindow();
  CRect button;
  ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, IDC_QV_QUERY), &button);

  // The first rest seeds the entry with the caption and shows nothing.
  server->MoveTo(button.left + 10, button.top + 5);
  xtest::WaitFor([] { return false; }, [] { Pump(); }, 1200);
  EXPECT_NE(folder.ReadSettingFile("DialogTip.cfg").find("1001=查询"), std::string::npos);
  EXPECT_EQ(CQVDataTip::VisibleTip(), nullptr);

  // With a text of its own the next rest shows it after the delay.
  ::WritePrivateProfileString(section, "1001", "查询行情", DialogTipFilePath());
  server->MoveTo(button.left + 12, button.top + 6);
  ASSERT_TRUE(xtest::WaitFor([] { return CQVDataTip::VisibleTip() != nullptr; }, [] { Pump(); }, 3000));
  CQVDataTip* tip = CQVDataTip::VisibleTip();
  EXPECT_EQ(tip->Text(), "查询行情");
  EXPECT_EQ(tip->Title(), "查询");

  // Twenty lines show as eight with a scroll bar.
  tip->SetTipText(lines);
  EXPECT_EQ(tip->BodyHeight(), 8 * DataTipSettings().lineHeight + 15);
  EXPECT_TRUE(tip->Body()->GetStyle() & WS_VSCROLL);

  server->Key(XK_F1);
  xtest::WaitFor([] { return false; }, [] { Pump(); }, 200);
  EXPECT_NE(CQVDataTip::VisibleTip(), nullptr) << "F1 leaves the tip up";
  server->Key(XK_a);
  EXPECT_TRUE(xtest::WaitFor([] { return CQVDataTip::VisibleTip() == nullptr; }, [] { Pump(); }));
  dialog.DestroyWindow();
}
// The frame page: the drawn caption, a click on the floating strip, the
// gold-quotes command once, and a tab closed from its close box by the X pointer.
TEST_F(X11Gallery, TheFramePageCaptionStripAndTabsWorkWithTheRealPointer) {
  ProgramFolder folder;
  CWinApp app("qv-gallery-test");
  auto* frame = new CGalleryFrame;
  ASSERT_TRUE(frame->CreateFrame());
  app.m_pMainWnd = frame;
  frame->ShowFrame();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(frame->m_hWnd));
  ASSERT_NE(window, 0u);
  CRect outer;
  frame->GetWindowRect(&outer);
  auto pixel = [&](CPoint screen) { return server->Pixel(window, screen.x - outer.left, screen.y - outer.top); };

  // the title's colour shows in the caption, left of the system buttons
  CRect caption;
  frame->title.m_sysButtons.GetWindowRect(&caption);
  auto titled = [&] {
    for (int x = caption.left; x < caption.right - 74; x += 1)
      for (int y = caption.top + 4; y < caption.bottom - 4; y += 2)
        if (pixel(CPoint(x, y)) == COLORREF(0x0A64C8)) return true;
    return false;
  };
  EXPECT_TRUE(xtest::WaitFor(titled, [] { Pump(); }));

  // the system buttons in their skins: the close button's normal face, the
  // white of its cross in the middle
  CRect close;
  frame->title.m_sysButtons.m_close.GetWindowRect(&close);
  EXPECT_EQ(close.Size(), CSize(30, 17));
  EXPECT_TRUE(
      xtest::WaitFor([&] { return pixel(close.TopLeft() + CSize(2, 2)) == RGB(0x3C, 0x50, 0x78); }, [] { Pump(); }));
  EXPECT_EQ(pixel(close.TopLeft() + CSize(11, 4)), RGB(255, 255, 255));
  // the pages' tabs start below the caption, not under it
  CRect bar, first;
  frame->title.GetWindowRect(&bar);
  frame->tabs.GetTabButton(0)->GetWindowRect(&first);
  EXPECT_GE(first.top, bar.bottom);

  // 28780 once, half a second after the host dialog started
  auto gold = [&] { return std::count(frame->commands.begin(), frame->commands.end(), 28780u); };
  EXPECT_TRUE(xtest::WaitFor([&] { return gold() == 1; }, [] { Pump(); }));

  // a click on the second button of the strip
  CRect strip;
  frame->strip.GetWindowRect(&strip);
  ASSERT_TRUE(frame->band.Host().IsWindowVisible());
  // the host, a pop-up owned by the frame and so above it, sits below the
  // caption, not over it
  CRect host;
  frame->band.Host().GetWindowRect(&host);
  EXPECT_GE(host.top, bar.bottom);
  // the strip sits in the host, a pop-up of its own over the frame: the
  // click goes in through the window layer's input
  platform::test::Click(frame->strip.m_hWnd, 150, 10);
  EXPECT_TRUE(xtest::WaitFor([&] { return !frame->floatCommands.empty(); }, [] { Pump(); }));
  EXPECT_EQ(frame->floatCommands, std::vector<std::string>{"30002 Ag(T+D)"});
  EXPECT_EQ(std::count(frame->commands.begin(), frame->commands.end(), 30002u), 1);

  // the current (last) tab closes from its close box; the first becomes current
  ASSERT_EQ(frame->tabs.GetTabCount(), 3);
  CTabButton* last = frame->tabs.GetTabButton(2);
  ASSERT_TRUE(last->m_bSelected);
  last->UpdateWindow();
  CRect box(last->m_rcClose);
  last->ClientToScreen(&box);
  server->Click(box.CenterPoint().x, box.CenterPoint().y);
  EXPECT_TRUE(xtest::WaitFor([&] { return frame->tabs.GetTabCount() == 2; }, [] { Pump(); }));
  EXPECT_EQ(frame->tabs.GetCurSel(), 0);
  EXPECT_EQ(gold(), 1);
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
  Pump();
}
}  // namespace

namespace {
// The frame page's cool bar: its gripper and close button on the screen, a
// press and release of the X pointer on the close button hide it and give
// the room back.
TEST_F(X11Gallery, TheCoolBarsCloseButtonHidesItUnderTheRealPointer) {
  ProgramFolder folder;
  CWinApp app("qv-gallery-test");
  auto* frame = new CGalleryFrame;
  ASSERT_TRUE(frame->CreateFrame());
  app.m_pMainWnd = frame;
  frame->ShowFrame();
  const Window window = PresentSurfaceXWindow(PresentFindSurface(frame->m_hWnd));
  ASSERT_NE(window, 0u);
  CRect outer, bar;
  frame->GetWindowRect(&outer);
  frame->cool.GetWindowRect(&bar);
  ASSERT_TRUE(frame->cool.IsHorzDocked());
  EXPECT_EQ(bar.Height(), 90);
  CRect button = frame->cool.CloseRect();
  button.OffsetRect(bar.TopLeft());
  auto pixel = [&](CPoint at) { return server->Pixel(window, at.x - outer.left, at.y - outer.top); };
  CRect client;
  frame->cool.GetClientRect(&client);
  frame->cool.ClientToScreen(&client);
  // docked at the bottom: the gripper runs down the left side, below the button
  const CPoint gripTop(client.left + 1 - 12, button.bottom + 5);
  EXPECT_TRUE(xtest::WaitFor([&] { return pixel(gripTop) == ::GetSysColor(COLOR_BTNHIGHLIGHT); }, [] { Pump(); }))
      << "the gripper's light line";
  server->Click(button.CenterPoint().x, button.CenterPoint().y);
  EXPECT_TRUE(xtest::WaitFor([&] { return !frame->cool.IsWindowVisible(); }, [] { Pump(); }));
  EXPECT_TRUE(::IsWindow(frame->cool.m_hWnd));
  EXPECT_TRUE(xtest::WaitFor([&] { return pixel(gripTop) != ::GetSysColor(COLOR_BTNHIGHLIGHT); }, [] { Pump(); }))
      << "the room goes back to the pages";
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
  Pump();
}
}  // namespace
