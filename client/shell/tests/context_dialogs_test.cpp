// The login context's seat switch and busy dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "client/foundation/AppContext.h"
#include "client/foundation/ContextServices.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/messages/MsgLogin.h"
#include "client/shell/ShellDialogs.h"

namespace {

class AppContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContextServicesRecorder::Reset();
    MessageBoxStandIn::Reset();
    SeatDlgStandIn::Reset();
    // A test before may have installed the real dialog (the program does).
    InstallSeatDialog(nullptr);
    ctx.SetStartMode(1);
  }
  CAppContext ctx;
};

TEST_F(AppContextTest, SeatSwitchKeepsSeatOnlyOnOk) {
  RspLogin login;
  login.member_id = "M001";
  login.member_name = "演示会员";
  ctx.SetLoginInfo(login);
  EXPECT_EQ(ctx.GetSessionText(), "M001") << "the login's seat until a switch";
  SeatDlgStandIn::SetAnswer(IDOK, "S01");
  EXPECT_EQ(ctx.SwitchSeat("p"), IDOK);
  EXPECT_EQ(SeatDlgStandIn::LastParam(), "p");
  EXPECT_EQ(ctx.GetSessionText(), "S01");
  SeatDlgStandIn::SetAnswer(IDCANCEL, "S02");
  EXPECT_EQ(ctx.SwitchSeat("p"), IDCANCEL);
  EXPECT_EQ(ctx.GetSessionText(), "S01");
  EXPECT_EQ(ctx.GetLoginSeat(), "M001") << "the seat list's seat stays the login's";
}

// A new login in the process after a seat switch: its seat is the
// session's; what the context learned about the customer survives the
// same customer's login and is asked anew for another customer.
TEST_F(AppContextTest, ANewLoginTakesItsSeatAndKeepsTheSameCustomersValues) {
  RspLogin first;
  first.user_id = "demo01";
  first.member_id = "M001";
  first.member_name = "演示会员";
  ctx.SetLoginInfo(first);
  CustInfoAnswer info;
  info.member_id = "M001";
  info.cust_abbr = "张三";
  ContextServicesRecorder::SetCustInfoAnswer(0, info);
  ASSERT_EQ(ctx.GetCustAbbr(), "张三");
  ctx.SetCertInfo("1", "310000198001011234");
  ctx.SetBankName("演示银行");
  SeatDlgStandIn::SetAnswer(IDOK, "S01");
  ASSERT_EQ(ctx.SwitchSeat("1"), IDOK);
  ASSERT_EQ(ctx.GetSessionText(), "S01");
  const int asked = ContextServicesRecorder::CustInfoQueries();

  const struct {
    const char* user;
    const char* seat;
    bool kept;
  } logins[] = {{"demo01", "M001", true}, {"demo02", "M002", false}};
  for (const auto& login : logins) {
    SCOPED_TRACE(login.user);
    RspLogin again = first;
    again.user_id = login.user;
    again.member_id = login.seat;
    again.member_name = std::string(login.seat) + "会员";
    ctx.SetLoginInfo(again);
    EXPECT_EQ(ctx.GetSessionText(), login.seat);
    EXPECT_EQ(ctx.GetLoginSeat(), login.seat);
    EXPECT_EQ(ctx.GetLoginSeatName(), again.member_name);
    EXPECT_EQ(ctx.GetCertNum(), login.kept ? "310000198001011234" : "");
    EXPECT_EQ(ctx.GetBankName(), login.kept ? "演示银行" : "");
    // The other customer's short name is asked of the exchange again.
    info.cust_abbr = "李四";
    ContextServicesRecorder::SetCustInfoAnswer(0, info);
    EXPECT_EQ(ctx.GetCustAbbr(), login.kept ? "张三" : "李四");
    EXPECT_EQ(ContextServicesRecorder::CustInfoQueries(), asked + (login.kept ? 0 : 1));
    ASSERT_EQ(ctx.SwitchSeat("1"), IDOK);
  }
}

TEST_F(AppContextTest, BusyDialogIsSingleAndEndsByOkCancelOrTime) {
  auto shown = std::async(std::launch::async, [&] { return ctx.ShowBusyDialog(10000); });
  while (!ctx.IsBusy()) std::this_thread::yield();
  EXPECT_FALSE(ctx.ShowBusyDialog(10000));  // one at a time
  // Wait until the dialog is up, then end it with OK.
  for (int i = 0; i < 500 && shown.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
    ctx.CloseBusyDialog(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(shown.get());
  EXPECT_FALSE(ctx.IsBusy());

  // Its time passes: it ends itself with Cancel.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ctx.ShowBusyDialog(50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_FALSE(ctx.IsBusy());

  // Closing when nothing shows just clears the flag.
  ctx.CloseBusyDialog(false);
  EXPECT_FALSE(ctx.IsBusy());
}

}  // namespace
