// The running program's quote session against the simulated quote server:
// what a server tells the user after the login (a text notice, the days
// left of the account, a move of the session to another server), also
// inside a container, the server identifier of the login kept in the
// profile, and answers that come in containers.
#include <gtest/gtest.h>

#include <afx.h>

#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace session_notices_program {

using testsupport::ReadFile;

class SessionNoticesProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  // A quote server of the test's own with more options, logging into `log`;
  // its port.
  int StartServer(testsupport::Child& server, const std::string& name, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv",
                                     "--port",
                                     "0",
                                     "--port-file",
                                     dir_.File(name + ".port"),
                                     "--log",
                                     dir_.File(name + ".log")};
    argv.insert(argv.end(), options.begin(), options.end());
    if (!server.Start(argv, dir_.File(name + ".out"))) return 0;
    return testsupport::PortOfPortFile(dir_.File(name + ".port"), 10000);
  }
  static std::string U(const char* gbk) { return platform::GbkToUtf8(gbk); }
};

class NoticesAfterLoginTest : public SessionNoticesProgramTest {
 protected:
  NoticesAfterLoginTest() {
    serverOptions_ = {"--text-notice", "今晚二十点停机维护",    "--account-notice", "张三:7", "--server-id",
                      "4321",          "--notices-in-container"};
  }
};

// The notices come in one container after the login: each member is
// shown where it belongs, and the server identifier of the login is
// stamped under the connection's name.
TEST_F(NoticesAfterLoginTest, TheServersNoticesInAContainerAreShownAndTheLoginIsStamped) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(U("Quotation: the prompt window shows the server's text 今晚二十点停机维护\n")))
      << out;
  // the account notice, centred over the main window (the whole screen)
  const std::string notice =
      U("Quotation: the account notice shows 张三您好,您的帐号还有 7 天将要到期，请关注，谢谢！ for 5 seconds, shown, "
        "its centre at ");
  const size_t shown = out.find(notice);
  ASSERT_NE(std::string::npos, shown) << out;
  int x = 0, y = 0;
  ASSERT_EQ(2, sscanf(out.c_str() + shown + notice.size(), "%d,%d", &x, &y)) << out;
  EXPECT_NEAR(640, x, 1);
  EXPECT_NEAR(512, y, 1);
  // the pages still get their data after the notices
  EXPECT_NE(std::string::npos, out.find("Quotation: login 1 subscribed the pushes")) << out;
  char stamp[32] = {0};
  GetPrivateProfileStringA("服务器标识", "黄金行情", "", stamp, sizeof stamp, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("4321", stamp) << ReadFile(bin_ + "Setting/Orionel.ini");
}

// An account notice with no days left in the notice's range shows nothing.
class FarAccountNoticeTest : public SessionNoticesProgramTest {
 protected:
  FarAccountNoticeTest() { serverOptions_ = {"--account-notice", "李四:31"}; }
};

TEST_F(FarAccountNoticeTest, AnAccountThatExpiresInAMonthIsNotAnnounced) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: login 1 subscribed the pushes")) << out;
  EXPECT_EQ(std::string::npos, out.find("Quotation: the account notice shows")) << out;
}

// A server that answers every request in one container: the link takes
// the instrument list from its member, and the pages their charts' and
// tables' answers.
class ContainedAnswersTest : public SessionNoticesProgramTest {
 protected:
  ContainedAnswersTest() { serverOptions_ = {"--answers-in-container"}; }
};

TEST_F(ContainedAnswersTest, TheMembersOfTheServersContainersReachTheLinkAndThePages) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: login 1 subscribed the pushes of 8 instruments")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: trend chart of AUTD drawn, 241 points")) << out;
  EXPECT_NE(std::string::npos, out.find(U("Quotation: the market quote table shows 8 rows"))) << out;
}

// A server that moves the session elsewhere: the program logs in there at
// once with the same login, and the pages get their data from there.
TEST_F(SessionNoticesProgramTest, AServerThatMovesTheSessionHasTheProgramLogInWhereItSays) {
  if (!Ready()) return;
  testsupport::Child target, mover;
  const int to = StartServer(target, "target", {});
  ASSERT_GT(to, 0) << ReadFile(dir_.File("target.out"));
  const int from = StartServer(mover, "mover", {"--moved-to", "127.0.0.1:" + std::to_string(to)});
  ASSERT_GT(from, 0) << ReadFile(dir_.File("mover.out"));
  port_ = from;
  int status = 0;
  const std::string out = Run(&status, {});
  EXPECT_EQ(0, status) << out;
  const size_t moved =
      out.find("Quotation: the server moved the session to 127.0.0.1:" + std::to_string(to) + " (move 1)\n");
  ASSERT_NE(std::string::npos, moved) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: logged in again (login 2) at port " + std::to_string(to), moved))
      << out;
  const std::string log = ReadFile(dir_.File("target.log"));
  EXPECT_NE(std::string::npos, log.find("LOGIN user=guest")) << log;
  EXPECT_NE(std::string::npos, log.find("SUBSCRIBED 0x0A01")) << log;
}

// Two servers that move the session each to the other: the program follows
// the first move at once and a move soon after it only after the wait of
// a failed try, instead of logging in without pause.
TEST_F(SessionNoticesProgramTest, ServersThatKeepMovingTheSessionAreNotDialledWithoutPause) {
  if (!Ready()) return;
  // the first server's port, taken again once the second server knows it
  testsupport::Child first, second;
  const int one = StartServer(first, "probe", {});
  ASSERT_GT(one, 0) << ReadFile(dir_.File("probe.out"));
  first.Stop();
  const int two = StartServer(second, "second", {"--moved-to", std::to_string(one)});
  ASSERT_GT(two, 0) << ReadFile(dir_.File("second.out"));
  std::vector<std::string> argv = {testsupport::ProgramFolder() + "quotesrv",
                                   "--port",
                                   std::to_string(one),
                                   "--log",
                                   dir_.File("first.log"),
                                   "--moved-to",
                                   std::to_string(two)};
  ASSERT_TRUE(first.Start(argv, dir_.File("first.out")));
  ASSERT_TRUE(testsupport::WaitForPort(one, 10000)) << ReadFile(dir_.File("first.out"));
  port_ = one;
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::string out = Run(&status, {});
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // the demonstration's end, with its data (0) or at its bound when the
  // sessions moved before it came (1), and a clean one: no session of the
  // library left behind, which the sanitizers' leak check would report with
  // a status of its own
  EXPECT_TRUE(status == 0 || status == 1) << status << "\n" << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the server moved the session to 127.0.0.1:" + std::to_string(two) + " (move 1)\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find(" (move 2)\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order")) << out;
  auto logins = [&](const std::string& log) {
    const std::string text = ReadFile(dir_.File(log));
    int count = 0;
    for (size_t at = text.find("LOGIN user="); at != std::string::npos; at = text.find("LOGIN user=", at + 1)) ++count;
    return count;
  };
  // a login at the start and at the first move, then one a wait (10 s)
  // after each hurried move, within the run's length however slow the
  // build (without the wait the two servers see thousands)
  EXPECT_LE(logins("first.log") + logins("second.log"), 2 + 2 * (seconds / 10 + 1)) << out;
}

}  // namespace session_notices_program
