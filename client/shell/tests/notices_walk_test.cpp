// The notices of the real Corvane program, against tradesrv on loopback on
// a private X server. A corporate customer's status bar asks the exchange
// for its risk notices: the one the exchange issued comes up in the corner
// of the screen, and its "查看" shows the notice with its fields. The
// prompts a customer is given are counted, read and unread, on the status
// bar as the store keeps them.
#include <gtest/gtest.h>

#include <unistd.h>

#include "peers.h"
#include "platform/winstr.h"
#include "exchange_fixture.h"
#include "program.h"

using namespace testsupport;

namespace {

class NoticesWalk : public shelltest::ExchangeClientTest {
 protected:
  void SetUp() override {
    shelltest::ExchangeClientTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(x.Start(dir.File("xvfb.out"))) << ReadFile(dir.File("xvfb.out"));
  }
  // The client's output after a walk as `user` (its password `password`).
  std::string Walk(const std::string& user, const std::string& password, const std::string& walk,
                   const std::string& name = "client") {
    const std::vector<std::string> env =
        shelltest::DemoLogin(x.Display(), dir.File(name + ".png"), user, password, {"CORVANE_DEMO_ORDERS=" + walk});
    EXPECT_EQ(0, shelltest::RunClient(bin, env, dir.File(name + ".out"))) << ReadFile(dir.File(name + ".out"));
    return ReadFile(dir.File(name + ".out"));
  }
  shelltest::XServer x;
};

TEST_F(NoticesWalk, ACorporateCustomerIsShownTheRiskNoticeTheExchangeIssued) {
  ASSERT_EQ(shelltest::Control(control, "risknotice demo02"), "OK risknotice RN000001");
  const std::string out = Walk("demo02", "demo5678", "risk");
  EXPECT_NE(
      out.find(platform::GbkToUtf8("walk: the pop-up \"风险通知\" says \"    系统向您发送了一条风险通知，请查看！\"")),
      std::string::npos)
      << out;
  const std::string shown = shelltest::WalkOutcome(out, 1);
  for (const char* field :
       {"[风险通知] title \"追加保证金通知\" code \"RN000001\" degree \"0%\" margin call \"0.00\" date \"",
        "text \"您的风险度为0.0000，请于下一交易日开市前追加保证金0.00元。\""})
    EXPECT_NE(shown.find(platform::GbkToUtf8(field)), std::string::npos) << field << "\n" << out;
}

// With the deal tips on, the match the exchange pushes pops its prompt up:
// it is counted and read. A refused order's prompt, whose tip is off, is
// kept unread: the status bar counts it and shows its title.
TEST_F(NoticesWalk, APushedPromptIsReadAndARefusalsPromptIsKeptUnread) {
  ASSERT_TRUE(WriteFile(bin + "config_user.ini", "[System]\r\nTipsAndFeedBackDealSucceed=1\r\n"));
  const std::string walk = "Au(T+D),b,open,ask+5,1;prompts";
  const std::string matched = Walk("demo01", "demo1234", walk, "matched");
  EXPECT_NE(shelltest::WalkOutcome(matched, 1).find("status c kind 3 side 1"), std::string::npos) << matched;
  EXPECT_EQ(shelltest::WalkOutcome(matched, 2),
            platform::GbkToUtf8("1 prompts, 0 unread; the status bar \" 共 1 \" \" 未读 0   \" \"\""))
      << matched;

  const std::string closed = shelltest::ClosedSections();
  ASSERT_EQ(shelltest::Control(control, "sections " + closed), "OK sections " + closed);
  const std::string refused = Walk("demo01", "demo1234", walk, "refused");
  EXPECT_EQ(shelltest::WalkOutcome(refused, 1).rfind(platform::GbkToUtf8("prompt \"下单失败\""), 0), 0u) << refused;
  EXPECT_EQ(shelltest::WalkOutcome(refused, 2),
            platform::GbkToUtf8("1 prompts, 1 unread (\"下单失败\"); the status bar \" 共 1 \" \" 未读 1   \" "
                                "\"下单失败\""))
      << refused;
}

}  // namespace
