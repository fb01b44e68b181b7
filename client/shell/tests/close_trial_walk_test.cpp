// The close-position trial of the real main window against the simulated
// exchange on loopback: the trial of a lot of the customer's deferred long
// position shows what the exchange reckons for it, from the position's
// opening price.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/business/tests/fill.h"
#include "client/controls/Selectors.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/panels/ClosePosTrialDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

constexpr int kTrialCommand = 1030;

// The login of demo01 at the exchange, which checks the verification code.
void LogInAtTheExchange(const shelltest::Server& server) {
  TradeApiSettings s;
  s.ip_info = server.Address();
  RspHeader started;
  CCommHandler::Instance().InitHeader(started);
  ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, s), 0);
  ReqAuthenticate auth;
  auth.user_id = "demo01";
  auth.user_pwd = CTradeHandler::HashPassword("demo1234", false);
  auth.validate_code = "8341";
  RspAuthenticate authRsp;
  ASSERT_EQ(CTradeHandler::Instance().Authenticate(authRsp, auth, 3), 0) << server.Log();
  ReqLogin login;
  login.user_id = auth.user_id;
  login.user_pwd = auth.user_pwd;
  RspLogin loginRsp;
  CIniSection info;
  ASSERT_EQ(CTradeHandler::Instance().Login(loginRsp, login, info, 3), 0) << server.Log();
}

class CloseTrialWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(true, {"--exchange", "--sections", "0000-2400", "--tick-rate", "0.01"}));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    LogInAtTheExchange(m_server);
    if (HasFatalFailure()) return;
    tablefill::ResetTables();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
  }
  void TearDown() override {
    MessageBoxStandIn::Reset();
    tablefill::ResetTables();
  }
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

// demo01 holds two lots long; one sold at a yuan a gram above the price it
// was opened at.
TEST_F(CloseTrialWalk, ATrialOfAHeldLotShowsTheExchangesReckoning) {
  std::string charge, profit, longLeft, shortLeft, usable;
  int result = -1;
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kTrialCommand, 0);
    auto* trial = dynamic_cast<CClosePosTrialDlg*>(main.FindCmdWnd(kTrialCommand));
    ASSERT_NE(trial, nullptr);
    OrderParam order;
    order.key = InstKey("Au(T+D)");
    order.tradeType.Set(kSideSell, 0);
    trial->SetOrderParam(order);
    trial->PriceEdit().SetText("599.50", true);
    trial->AmountEdit().SetText("1", true);
    result = trial->RunTrial();
    const auto text = [&](int id) { return platform::test::Text(::GetDlgItem(trial->m_hWnd, id)); };
    charge = text(IDC_TRIAL_CHARGE);
    profit = text(IDC_TRIAL_PL);
    longLeft = text(IDC_TRIAL_LONG);
    shortLeft = text(IDC_TRIAL_SHORT);
    usable = text(IDC_TRIAL_BAL);
  }));
  ASSERT_EQ(result, 0) << MessageBoxStandIn::LastText() << m_server.Log();
  EXPECT_EQ(charge, "239.80");
  EXPECT_EQ(profit, "1000.00");
  EXPECT_EQ(longLeft, "1");
  EXPECT_EQ(shortLeft, "0");
  EXPECT_FALSE(usable.empty());
  EXPECT_NE(m_server.Cmd("state demo01").find("posi=Au(T+D):2/0"), std::string::npos) << "nothing closed";
}

}  // namespace
