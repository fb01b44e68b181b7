// The command line of the client and the update handshake: the after-update
// start, the link to the market program's window (accepted only from a live
// window of the recorded program of the same user) and the start of the
// second-stage updater, with its message when it is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "client/controls/WndMsgPass.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/CorvaneApp.h"
#include "client/shell/Startup.h"
#include "client/shell/ThreadStop.h"
#include "file_wait.h"
#include "platform/winuser.h"
#include "support.h"

using namespace testsupport;

namespace {

// The end of the threads waits as long as it promises and says whether they
// ended: a stop that hangs gives false after the wait, and is released later.
TEST(ThreadStop, AStopThatDoesNotEndInTimeIsReportedAfterTheWait) {
  EXPECT_TRUE(StopWithin([] {}, 1000));
  std::promise<void> release, finished;
  std::shared_future<void> released = release.get_future().share();
  std::future<void> done = finished.get_future();
  EXPECT_FALSE(StopWithin(
      [released, &finished] {
        released.wait();
        finished.set_value();
      },
      50));
  EXPECT_EQ(std::future_status::timeout, done.wait_for(std::chrono::milliseconds(0)));
  release.set_value();
  EXPECT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(10)));
}

// The program's exit frees the registry of subclassed windows it made at start.
TEST(ProgramExit, TheExitDestroysTheWindowSubclassRegistry) {
  CWndMsgPassHandle::CreateHandleMap();
  ASSERT_TRUE(CWndMsgPassHandle::HasHandleMap());
  CCorvaneApp app;
  app.ExitInstance();
  EXPECT_FALSE(CWndMsgPassHandle::HasHandleMap());
}

TEST(CommandLine, SplitsAtEveryBlankAndDropsATrailingEmptyPiece) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine("a b  c"), (V{"a", "b", "", "c"}));
  EXPECT_EQ(SplitCommandLine("Corvane UUPDATE "), (V{"Corvane", "UUPDATE"}));
  EXPECT_EQ(SplitCommandLine(""), V{});
}

// The updater stand-in: a script "vantor2" that records its arguments.
class Handshake : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBoxStandIn::Reset();
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
  }
  void TearDown() override {
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
    if (m_window) DestroyWindow(m_window);
  }
  void InstallUpdater() {
    const std::string script = m_dir.File("vantor2");
    WriteFile(script, "#!/bin/sh\necho \"$@\" > '" + m_dir.File("started") + "'\n");
    chmod(script.c_str(), 0755);
  }
  // Waits for the updater's record; empty when it never ran.
  std::string UpdaterArguments(bool expectRun) {
    std::string text;
    return shelltest::AwaitFile(
               m_dir.File("started"), [](const std::string& t) { return !t.empty(); }, expectRun ? 5000 : 100, &text)
               ? text
               : "";
  }
  HWND LiveWindow() {
    m_window = CreateWindowEx(0, "Static", "Quotation", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return m_window;
  }
  static std::string Handle(HWND h) { return std::to_string(reinterpret_cast<intptr_t>(h)); }
  static std::string Self() { return "/proc/self/exe"; }

  TempDir m_dir;
  HWND m_window = nullptr;
};

TEST_F(Handshake, AfterAnUpdateNothingIsStarted) {
  InstallUpdater();
  for (const char* line :
       {"/opt/corvane/Corvane UUPDATE", "/opt/corvane/Corvane uupdate", "/opt/corvane/Corvane UUPDATE "}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(CheckUpdateArgs(line, m_dir.Path(), Self()), kStartNormal);
  }
  EXPECT_EQ(UpdaterArguments(false), "");
  EXPECT_EQ(CAppContext::Instance().GetStartMode(), 1);
}

TEST_F(Handshake, LinkModeOnlyForALiveWindowOfThePeerProgram) {
  InstallUpdater();
  HWND live = LiveWindow();
  ASSERT_NE(live, nullptr);
  // Any mode before a live window of the recorded program: link mode 4.
  for (const char* mode : {"4", "7"}) {
    SCOPED_TRACE(mode);
    CAppContext::Instance().SetStartMode(1);
    EXPECT_EQ(CheckUpdateArgs(std::string("Corvane ") + mode + " " + Handle(live), m_dir.Path(), Self()), kStartLinked);
    EXPECT_TRUE(CAppContext::Instance().IsLinkMode());
    EXPECT_EQ(CCopyDataSender::Instance().GetTargetWnd(), reinterpret_cast<intptr_t>(live));
  }
  EXPECT_EQ(UpdaterArguments(false), "") << "no updater in link mode";

  // The same live window claimed for another program is no peer: a
  // normal start that starts the updater.
  CAppContext::Instance().SetStartMode(1);
  CCopyDataSender::Instance().SetTargetWnd(0);
  EXPECT_EQ(CheckUpdateArgs("Corvane 4 " + Handle(live), m_dir.Path(), m_dir.File("Quotation")), kStartNormal);
  EXPECT_FALSE(CAppContext::Instance().IsLinkMode());
  EXPECT_EQ(CCopyDataSender::Instance().GetTargetWnd(), 0);
  EXPECT_EQ(UpdaterArguments(true), "UPDATE\n");
}

TEST_F(Handshake, AGoneWindowOrAPathStartsTheUpdater) {
  InstallUpdater();
  HWND gone = LiveWindow();
  DestroyWindow(gone);
  m_window = nullptr;
  const std::string lines[] = {"Corvane 4 " + Handle(gone), "/opt/my corvane/Corvane", "Corvane 4 12x"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    unlink(m_dir.File("started").c_str());
    EXPECT_EQ(CheckUpdateArgs(line, m_dir.Path(), Self()), kStartNormal);
    EXPECT_FALSE(CAppContext::Instance().IsLinkMode());
    EXPECT_EQ(UpdaterArguments(true), "UPDATE\n");
  }
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
}

TEST_F(Handshake, AMissingUpdaterEndsTheStartWithItsMessage) {
  EXPECT_EQ(CheckUpdateArgs("Corvane", m_dir.Path(), Self()), kStartUpdaterMissing);
  EXPECT_EQ(MessageBoxStandIn::Count(), 1);
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "错误");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "客户端更新程序丢失， 请重新安装客户端程序！[2]");
  EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST(PeerProgram, TheConfiguredProgramOrQuotationBesideTheClient) {
  EXPECT_EQ(ExpectedPeerProgram("/opt/c/", ""), "/opt/c/Quotation");
  EXPECT_EQ(ExpectedPeerProgram("/opt/c/", "/opt/q/Quotation.exe"), "/opt/q/Quotation.exe");
  EXPECT_FALSE(IsAcceptedPeerWindow(nullptr, "/proc/self/exe"));
}

}  // namespace
