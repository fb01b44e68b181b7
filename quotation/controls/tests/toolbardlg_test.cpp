// The band under the caption in a real frame: where the host dialog goes,
// when the pointer asks for the bar, the two modes, the commands it passes
// on and the one gold-quotes command.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "quotation/controls/bars/ToolBarDlg.h"
#include "quotation/controls/menus/MenuToolBar.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "support.h"

namespace {
class Frame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<std::pair<WPARAM, LPARAM>> shown;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == RegisteredMessage(MessageId::ShowToolBar)) shown.emplace_back(wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new Frame;
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450)));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(menu.Create(frame, 1001, 24101));
    ::SetCursorPos(900, 900);  // away from the frame
    ASSERT_TRUE(band.Create(frame, 24, IDD_TOOLBAR_HOST));
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    Pump();
  }
  CWinApp app{"QuoteTest"};
  Frame* frame = nullptr;
  CMenuToolBar menu;
  CAutoScalingToolBar band;
};

TEST_F(Band, TheHostSitsBelowTheMenuBarAcrossTheClientArea) {
  CToolBarDlg& host = band.Host();
  EXPECT_EQ(band.BandHeight(), 24);
  host.ShowHost(TRUE);
  CRect client, menuRect, placed;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  menu.GetWindowRect(&menuRect);
  host.GetWindowRect(&placed);
  EXPECT_EQ(placed.top, client.top + menuRect.Height());
  EXPECT_EQ(placed.left, client.left);
  EXPECT_EQ(placed.Width(), client.Width());
  EXPECT_EQ(placed.Height(), 24 + 4);
  // the lock button at the right end
  CRect lock;
  host.m_lockBtn.GetWindowRect(&lock);
  EXPECT_EQ(lock.left, placed.right - 25);
  EXPECT_EQ(lock.Size(), CSize(18, 17));
  // the frame moving takes the visible host along
  frame->SetWindowPos(nullptr, 80, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  host.GetWindowRect(&placed);
  EXPECT_EQ(placed.top, client.top + menuRect.Height());
}

TEST_F(Band, ThePointerAsksForTheBarOverTheCaptionAndJustBelowTheHost) {
  CToolBarDlg& host = band.Host();
  host.ShowHost(TRUE);
  CRect window, placed;
  frame->GetWindowRect(&window);
  host.GetWindowRect(&placed);
  EXPECT_TRUE(host.PointerWantsBar(CPoint(window.left + 100, window.top + 5)));
  EXPECT_TRUE(host.PointerWantsBar(CPoint(placed.left + 100, placed.bottom + 15)));
  EXPECT_FALSE(host.PointerWantsBar(CPoint(placed.left + 100, placed.bottom + 25)));
  host.ShowHost(FALSE);
  EXPECT_FALSE(host.PointerWantsBar(CPoint(placed.left + 100, placed.bottom + 15))) << "a hidden host has no zone";
}

TEST_F(Band, OnDemandTheBarHidesWithThePointerAwayAndTheLockBringsItBack) {
  CToolBarDlg& host = band.Host();
  host.SendMessage(WM_LOCKBTN_SETLOCKED, FALSE);  // unlocked: on demand
  EXPECT_TRUE(band.AutoHide());
  platform::test::PumpFor(700);
  EXPECT_EQ(band.BandHeight(), 0);
  EXPECT_FALSE(host.IsWindowVisible());
  ASSERT_FALSE(frame->shown.empty());
  EXPECT_EQ(frame->shown.back(), (std::pair<WPARAM, LPARAM>{0, 1}));
  host.SendMessage(WM_LOCKBTN_SETLOCKED, TRUE);  // locked: shown for good
  EXPECT_FALSE(band.AutoHide());
  EXPECT_EQ(band.BandHeight(), 24);
  EXPECT_TRUE(host.IsWindowVisible());
  EXPECT_EQ(frame->shown.back(), (std::pair<WPARAM, LPARAM>{1, 0}));
}

// A host given its own top (a frame whose title bar holds the menu bar)
// goes there, and the pointer asks for the bar above that line only; on
// demand, the pointer over the caption brings the bar only while the frame
// takes input (not over the frame's modal dialog).
TEST_F(Band, AHostWithItsOwnTopGoesThereAndComesOnlyWhileTheFrameTakesInput) {
  CToolBarDlg& host = band.Host();
  host.m_nTop = 30;
  host.ShowHost(TRUE);
  CRect client, placed;
  frame->GetClientRect(&client);
  frame->ClientToScreen(&client);
  host.GetWindowRect(&placed);
  EXPECT_EQ(placed.top, client.top + 30);
  EXPECT_TRUE(host.PointerWantsBar(CPoint(client.left + 100, client.top + 29)));
  host.ShowHost(FALSE);
  EXPECT_FALSE(host.PointerWantsBar(CPoint(client.left + 100, client.top + 30)));
  host.SendMessage(WM_LOCKBTN_SETLOCKED, FALSE);  // on demand
  ::SetCursorPos(client.left + 100, client.top + 10);
  frame->EnableWindow(FALSE);
  auto pumpUntilShown = [&] {
    for (int i = 0; i < 30 && !host.IsWindowVisible(); ++i) platform::test::PumpFor(50);
    return host.IsWindowVisible() != FALSE;
  };
  // the poll has run (it reports each time) and left the host hidden
  const size_t reports = frame->shown.size();
  for (int i = 0; i < 30 && frame->shown.size() < reports + 2; ++i) platform::test::PumpFor(50);
  ASSERT_GE(frame->shown.size(), reports + 2);
  EXPECT_FALSE(host.IsWindowVisible());
  frame->EnableWindow(TRUE);
  EXPECT_TRUE(pumpUntilShown());
}

TEST_F(Band, CommandsPassToTheFrameAndGoldQuotesComeOnce) {
  band.Host().SendMessage(WM_COMMAND, 32101);
  platform::test::PumpFor(1200);
  int gold = 0;
  for (UINT c : frame->commands) gold += c == GoldQuotesCommand;
  EXPECT_EQ(gold, 1);
}
}  // namespace
