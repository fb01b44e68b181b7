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
