// The hover tracker and the toolbar host's lock button.
#include <gtest/gtest.h>

#include <vector>

#include "quotation/controls/bars/HoverTrack.h"
#include "support.h"

namespace {
// Checks hover tracking and the lock button against real windows that record what reaches them.
// One window counts its paints, which shows when the tracker repaints its owner; another collects
// the lock states the button sends to its host. The lock tests point the application's profile at
// an ini file in a program folder, so a stored state can be read back directly or by a second
// button.
class PaintCounter : public CWnd {
 public:
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(HoverTrack, OnlyEnteringAndLeavingTheTrackedWindowRepaintTheOwner) {
  PaintCounter owner, other;
  owner.CreateEx(0, "Static", "o", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr);
  other.CreateEx(0, "Static", "x", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr);
  Pump();
  CHoverTrack track;
  track.Reset();
  track.SetOwner(owner.m_hWnd, CHoverTrack::RepaintOwner);
  // The pump above has handled the paints caused by creating the windows; from zero, only the
  // tracker's repaints count.
  owner.paints = 0;
  // The calls return 1 when the hover state changes and 0 otherwise. Nothing is pumped before the
  // paint count is checked, so the repaint must happen inside the call.
  EXPECT_EQ(track.NoteMouseMove(), 1);
  EXPECT_TRUE(track.IsHovering());
  EXPECT_EQ(owner.paints, 1);
  EXPECT_EQ(track.NoteMouseMove(), 0);
  EXPECT_EQ(track.NoteMouseMove(owner.m_hWnd), 0);
  EXPECT_EQ(owner.paints, 1) << "moving within the same window repaints nothing";
  EXPECT_EQ(track.NoteMouseLeave(other.m_hWnd), 0) << "not the tracked window";
  EXPECT_TRUE(track.IsHovering());
  EXPECT_EQ(track.NoteMouseMove(other.m_hWnd), 0) << "tracking moves to the other window";
  EXPECT_EQ(track.m_hTracked, other.m_hWnd);
  // Without an argument the leave does not concern the other window, which is now the tracked one,
  // so hovering goes on.
  EXPECT_EQ(track.NoteMouseLeave(), 0);
  EXPECT_EQ(track.NoteMouseLeave(other.m_hWnd), 1);
  EXPECT_FALSE(track.IsHovering());
  EXPECT_EQ(owner.paints, 2) << "leaving repaints once";
  other.DestroyWindow();
  owner.DestroyWindow();
}

class LockHost : public CWnd {
 public:
  std::vector<WPARAM> states;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LOCKBTN_SETLOCKED) states.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(LockButton, ClicksFlipTheStateShowTheHotFrameTellTheHostAndKeepItInTheProfile) {
  ProgramFolder folder;
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  CWinApp app("QuoteTest");
  // With this set, the application's profile functions read and write this ini file.
  app.m_pszProfileName = profile;
  LockHost host;
  host.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr);
  CLockBtn lock;
  ASSERT_TRUE(lock.Create(nullptr, "Lockbtn", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 30), &host, LockButtonId));
  lock.LoadState();
  EXPECT_FALSE(lock.m_bLocked);
  Pump();
  Picture shot(60, 30);
  // Draws one frame and samples (55, 15), the middle of the picture's rectangle.
  auto frameColour = [&](int frame) {
    lock.Draw(CDC::FromHandle(shot.dc()), frame);
    return shot.At(55, 15);
  };
  // Frames: 0 red, 1 green, 2 blue, 3 yellow; the picture sits at the right edge, centred.
  EXPECT_EQ(frameColour(1), RGB(0, 255, 0));
  // The picture is 10 by 10 in a 60 by 30 button: left is 60 - 10 = 50, top is (30 - 10) / 2 = 10.
  EXPECT_EQ(lock.m_rcImage, CRect(50, 10, 60, 20));
  EXPECT_EQ(frameColour(3), RGB(255, 255, 0));

  lock.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 15));
  EXPECT_TRUE(lock.m_bLocked);
  // The default of -1 tells a missing entry apart from a stored 0.
  EXPECT_EQ(app.GetProfileInt("工具条", "主工具条锁定", -1), 1);
  lock.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 15));
  EXPECT_FALSE(lock.m_bLocked);
  EXPECT_EQ(app.GetProfileInt("工具条", "主工具条锁定", -1), 0);
  EXPECT_EQ(host.states, (std::vector<WPARAM>{1, 0}));

  // A third press leaves the stored state locked; the second button has no window and can know it
  // only from the profile.
  lock.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 15));
  CLockBtn again;
  again.LoadState();
  EXPECT_TRUE(again.m_bLocked) << "the state survives in the profile";
  lock.DestroyWindow();
  host.DestroyWindow();
}
// Two clicks on the same spot, as quickly as a double click: each is a press
// that flips the lock, the second back to unlocked.
TEST(LockButton, AQuickSecondClickOnTheSameSpotFlipsTheLockBack) {
  ProgramFolder folder;
  CString profile = CString(folder.SettingFile("Orionel.ini").c_str());
  CWinApp app("QuoteTest");
  app.m_pszProfileName = profile;
  LockHost host;
  host.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr);
  CLockBtn lock;
  ASSERT_TRUE(lock.Create(nullptr, "Lockbtn", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 30), &host, LockButtonId));
  lock.LoadState();
  Pump();
  // A window class with CS_DBLCLKS receives WM_LBUTTONDBLCLK in place of the second
  // WM_LBUTTONDOWN, so both messages must flip the lock for two states to arrive.
  platform::test::DoubleClick(lock.m_hWnd, 55, 15);
  EXPECT_EQ(host.states, (std::vector<WPARAM>{1, 0}));
  EXPECT_FALSE(lock.m_bLocked);
  EXPECT_EQ(app.GetProfileInt("工具条", "主工具条锁定", -1), 0);
  lock.DestroyWindow();
  host.DestroyWindow();
}
}  // namespace
