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
#include "client/panels/PosiDlg.h"
#include "client/panels/TradeDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "platform/winstr.h"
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

// Opened from the menu the trial starts on the order panel's instrument
// when that is a deferred one, else on the first row of the positions panel
// that can be trialled (a forward row is passed over), its close type and
// usable quantity preset; with neither it tells what to choose. An
// instrument once chosen is kept when the menu opens it again.
TEST_F(CloseTrialWalk, OpenedFromTheMenuItStartsOnTheInstrumentWorkedOn) {
  tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
  tablefill::AddInst("Au99.99", 0, 0.01, 0, 0, 1000);
  tablefill::AddInst("Au(T+5)", 2, 0.01, 0, 0, 1000);
  const auto position = [](const std::string& id, int longAmount, int shortAmount) {
    PosiEntry entry{InstKey(id)};
    entry.longSide.counts[kPosiAmount] = entry.longSide.counts[kPosiCanUse] = longAmount;
    entry.shortSide.counts[kPosiAmount] = entry.shortSide.counts[kPosiCanUse] = shortAmount;
    return entry;
  };
  const std::string choose = u8"请选择要试算的延期合约";
  const struct {
    const char* panelInst;
    bool positions;
    const char* inst;
    const char* type;
    const char* usable;
    const char* amount;
  } cases[] = {
      {"Au(T+D)", true, "Au(T+D)", "b", u8"多仓:0  空仓:0", "0"},
      {"Au99.99", true, "Ag(T+D)", "b", u8"多仓:0  空仓:3", "3"},
      {"", true, "Ag(T+D)", "b", u8"多仓:0  空仓:3", "3"},
      {"Au99.99", false, "", "b", choose.c_str(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.panelInst) + (c.positions ? " with positions" : " without positions"));
    tablefill::ResetPositions();
    if (c.positions) {
      // The forward row comes out on top of the panel, above the deferred one.
      tablefill::SetPosition(position("Ag(T+D)", 0, 3), false);
      tablefill::SetPosition(position("Au(T+5)", 4, 0), true);
    }
    std::string inst, type, usable, amount, again;
    EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
      main.GetPositionPanel().FillList();
      if (*c.panelInst) main.GetTradePanel().LoadInstrument(InstKey(c.panelInst));
      main.SendMessage(WM_COMMAND, kTrialCommand, 0);
      auto* trial = dynamic_cast<CClosePosTrialDlg*>(main.FindCmdWnd(kTrialCommand));
      ASSERT_NE(trial, nullptr);
      inst = trial->GetOrderParam().key.instId;
      type = trial->CloseType();
      usable = platform::test::Text(::GetDlgItem(trial->m_hWnd, IDC_TRIAL_USABLE));
      amount = trial->AmountEdit().GetText();
      if (inst.empty()) return;
      // Chosen once, the instrument stays whatever the order panel shows.
      main.GetTradePanel().LoadInstrument(InstKey("Au99.99"));
      main.SendMessage(WM_COMMAND, kTrialCommand, 0);
      again = trial->GetOrderParam().key.instId;
    }));
    EXPECT_EQ(inst, c.inst);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(platform::GbkToUtf8(usable), c.usable);
    if (*c.amount) EXPECT_EQ(amount, c.amount);
    if (*c.inst) EXPECT_EQ(again, c.inst);
  }
}

}  // namespace
