// The prompt hand-over, the splash switch and the about text, with real
// windows of the layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "quotation/shell/DayTip.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/modal_runner.h"
#include "quotation/shell/tests/pump_until.h"
#include "platform/user_test.h"

using namespace qshell;

namespace {

using quotetests::RunInHandler;
using quotetests::RunModalInHandler;

class Prompt : public ::testing::Test {
 protected:
  void SetUp() override { COpenPromptThread::SetShowDelay(20); }
  void TearDown() override {
    COpenPromptThread::Release();
    COpenPromptThread::SetShowDelay(1000);
  }
  static CPromptStandIn* StandIn() { return dynamic_cast<CPromptStandIn*>(COpenPromptThread::Dialog()); }
};

TEST_F(Prompt, TwoQuickPromptsBothReachTheDialogInOrderAndABlankOneChangesNothing) {
  COpenPromptThread::ShowPrompt("  第一条  ");
  COpenPromptThread::ShowPrompt("\t第二条\r\n");
  ASSERT_TRUE(PumpUntil([] { return StandIn() && StandIn()->IsShown(); }));
  EXPECT_EQ((std::vector<std::string>{"第一条", "第二条"}), StandIn()->Texts());
  EXPECT_EQ("第二条", std::string(StandIn()->Text()));
  COpenPromptThread::ShowPrompt("   ");  // nothing is even queued
  EXPECT_EQ(2u, StandIn()->Texts().size());
  EXPECT_TRUE(StandIn()->IsShown());
}

TEST_F(Prompt, AfterTheUserClosesTheDialogTheNextPromptMakesANewOne) {
  COpenPromptThread::ShowPrompt("one");
  ASSERT_TRUE(PumpUntil([] { return StandIn() && StandIn()->IsShown(); }));
  ::SendMessage(StandIn()->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(nullptr, COpenPromptThread::Dialog());
  COpenPromptThread::ShowPrompt("two");
  ASSERT_TRUE(PumpUntil([] { return StandIn() && StandIn()->IsShown(); }));
  EXPECT_EQ((std::vector<std::string>{"two"}), StandIn()->Texts());
}

TEST_F(Prompt, TextsQueuedFromAnotherThreadAreShownByTheWindowThread) {
  COpenPromptThread::ShowPrompt("first");  // the hand-over's window is the window thread's
  std::thread other([] {
    for (int i = 0; i < 20; ++i) COpenPromptThread::ShowPrompt(CString("from another ") + std::to_string(i).c_str());
  });
  other.join();
  ASSERT_TRUE(PumpUntil([] { return StandIn() && StandIn()->Texts().size() == 21; }));
  EXPECT_EQ("from another 19", std::string(StandIn()->Text()));
}

TEST(Splash, OffItShowsNothingOnWithoutItsPictureNeither) {
  TempProgramFolder folder;
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen(nullptr);
  EXPECT_EQ(nullptr, CSplashWnd::Current());
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(nullptr);  // no "Splash.bmp"
  EXPECT_EQ(nullptr, CSplashWnd::Current());
  CSplashWnd::EnableSplashScreen(false);
}

TEST(About, TheTextIsTheProgramsNameAndTheInstalledVersion) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("update.ini"), "[Update]\r\nVERSION=3.99\r\n");
  EXPECT_EQ("Halden银行黄金交易行情软件3.99", std::string(AboutText(folder.Windows("update.ini"))));
  EXPECT_EQ("Halden银行黄金交易行情软件", std::string(AboutText(folder.Windows("none.ini"))));
}

TEST(About, TheBoxRunsModallyWithTheInstalledVersionAndEndsOnItsButton) {
  namespace t = platform::test;
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("update.ini"), "[Update]\r\nVERSION=3.99\r\n");
  CAboutDlg about;
  about.m_updateIni = folder.Windows("update.ini");
  std::string caption, text;
  t::SetModalHandler([&](HWND modal) {
    if (!caption.empty()) return;
    caption = t::Text(modal);
    text = t::Text(t::FindControl(modal, AboutTextControl));
    t::Click(t::FindControl(modal, IDOK));
  });
  const INT_PTR result = RunModalInHandler(about);
  t::SetModalHandler({});
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ("关于", caption);
  EXPECT_EQ("Halden银行黄金交易行情软件3.99", text);
  EXPECT_TRUE(ProgramUpdateIni().Right(11) == "\\update.ini") << std::string(ProgramUpdateIni());
}

}  // namespace

// The tip of the day: the tips follow each other from where the last run
// stopped, a line's tabs give the header and the footer, the last tip is
// followed by the first; a replaced file starts again at its first line;
// closing with the box cleared switches the tip off at start-up. Without
// the file the dialog says so and has no next tip.
TEST(DayTip, TipsFollowEachOtherAndClosingKeepsTheStartUpSwitch) {
  namespace t = platform::test;
  TempProgramFolder folder;
  CWinApp app("Quotation");
  const CString profile = folder.Windows("Setting/Orionel.ini");
  app.m_pszProfileName = profile;
  WriteFileBytes(folder.Native("Setting/Orionel.ini"), "");
  EXPECT_TRUE(CQelDayTip::ShowsAtStartUp());
  {
    CQelDayTip missing;
    EXPECT_EQ(CString("Oops!"), missing.m_strHeader);
    EXPECT_EQ(CString("文件不存在！"), missing.m_strTip);
  }
  WriteFileBytes(folder.Native("Setting/tips.txt"), "第一条\n第二条\t标题二\n第三条\t\t\t页脚三 \n");
  std::vector<std::string> seen;
  t::SetModalHandler([&](HWND modal) {
    if (seen.size() >= 4) return;  // closing
    seen.push_back(t::Text(t::FindControl(modal, DayTipHeaderControl)) + "|" +
                   t::Text(t::FindControl(modal, DayTipTextControl)) + "|" +
                   t::Text(t::FindControl(modal, DayTipFooterControl)));
    if (seen.size() < 4) {
      ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(DayTipNextControl, BN_CLICKED),
                    reinterpret_cast<LPARAM>(t::FindControl(modal, DayTipNextControl)));
    } else {
      ::CheckDlgButton(modal, DayTipStartUpControl, BST_UNCHECKED);
      ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    }
  });
  {
    CQelDayTip tip;
    EXPECT_EQ(IDOK, RunModalInHandler(tip));
  }
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ("您是否知道...|第一条|", seen[0]);
  EXPECT_EQ("标题二|第二条|", seen[1]);
  EXPECT_EQ("您是否知道...|第三条|页脚三", seen[2]);
  EXPECT_EQ("您是否知道...|第一条|", seen[3]) << "after the last, the first";
  EXPECT_FALSE(CQelDayTip::ShowsAtStartUp());
  // The next run goes on after the tip shown last.
  t::SetModalHandler({});
  {
    CQelDayTip tip;
    EXPECT_EQ(CString("第二条"), tip.m_strTip);
    EXPECT_FALSE(tip.m_bStartUp);
  }
  // A replaced file starts at its first line again.
  app.WriteProfileString(DayTipSection, "TimeStamp", "2001-01-01 00:00:00");
  CQelDayTip replaced;
  EXPECT_EQ(CString("第一条"), replaced.m_strTip);
}
