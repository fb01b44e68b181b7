// The long link lost and back while the customer trades, with the real
// main window, trading library and exchange: an order placed while the link
// is away is sent once and matches at the exchange, whose broadcasts never
// reach the client; once the link is back the customer's funds and holdings
// are asked again and show what the exchange holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "client/business/CustPosiCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

namespace {

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

// A value of the server's state line of a customer.
std::string StateField(const std::string& state, const std::string& key) {
  const std::size_t at = state.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return state.substr(from, state.find_first_of(" \n", from) - from);
}

// In a process of its own: the after-login start is once per program run.
TEST(LinkLoss, FundsAndHoldingsAreAskedAgainWhenTheLinkComesBack) {
  const char* marker = "SHELL_LINK_LOSS_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(shelltest::RunInOwnProcess("LinkLoss.FundsAndHoldingsAreAskedAgainWhenTheLinkComesBack", marker))
        << "the run failed (its output is above)";
    return;
  }
  shelltest::Server server;
  // A still market open all day; no verification code.
  ASSERT_TRUE(server.Start(true, {"--exchange", "--code", "", "--tick-rate", "0.01", "--sections", "0000-2400"}));
  for (const std::string& code : shelltest::DemoAnswerCodes()) server.Answer(code, shelltest::DemoAnswer(code));
  shelltest::ClientFolder folder(server.Address());
  CConfigMgr::Instance().m_Timeout = 5;
  CCommHandler::Instance().SetApi(nullptr);
  CAppContext::Instance().Reset();
  CTipsStore::Instance().Clear();
  SetShellMessageBoxPresenter(&AnswerOk);
  RspLogin login;
  shelltest::LogIn(server, &login);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
  CTradeHandler::Instance().InitAfterLogin(login);

  CCustPosiCache& holdings = CCustPosiCache::Instance();
  const InstKey gold("Au(T+D)");
  auto connected = [] { return CConnectStateMgr::Instance().IsConnected() == 1; };
  int outcome = -1;
  std::string before, after;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  // A step that waits for `done`, keeping the main window's loop awake
  // until the deadline.
  auto waitFor = [&](CCorvaneDlg& main, bool done) {
    if (done || std::chrono::steady_clock::now() > deadline) return true;
    main.PostMessage(WM_NULL);
    return false;
  };
  const size_t steps = shelltest::RunMainWindowSteps({
      // Logged in: the link is up and the funds are known. Then the
      // exchange drops the link and refuses it for now.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, connected() && holdings.GetUsableFunds() > 0)) return false;
        before = server.Cmd("state demo01");
        EXPECT_EQ(server.Cmd("blogin close").substr(0, 2), "OK");
        EXPECT_EQ(server.Cmd("bdrop").substr(0, 2), "OK");
        return true;
      },
      // The link is lost; one lot is bought well above the ask.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, !connected())) return false;
        OrderParam order;
        order.key = gold;
        order.tradeType.Set(1, 3);
        order.price = 650.00;
        order.amount = 1;
        RspPlaceOrder rsp;
        outcome = CTradeHandler::Instance().PlaceOrder(rsp, order, 2);
        after = server.Cmd("state demo01");
        EXPECT_EQ(server.Cmd("blogin accept").substr(0, 2), "OK");
        return true;
      },
      // The link comes back; the funds and holdings follow the exchange.
      [&](CCorvaneDlg& main) {
        const bool followed =
            std::abs(holdings.GetUsableFunds() - std::atof(StateField(after, "can_use").c_str())) < 0.005;
        return waitFor(main, connected() && followed);
      },
      [&](CCorvaneDlg& main) {
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      },
  });
  EXPECT_EQ(steps, 4u);
  EXPECT_TRUE(connected()) << "the link never came back";
  ASSERT_EQ(outcome, 0) << "the order was refused";
  // Sent once, matched at once.
  EXPECT_EQ(StateField(after, "orders"), "1") << after;
  EXPECT_EQ(StateField(after, "matches"), "1") << after;
  EXPECT_EQ(StateField(before, "posi"), "Au(T+D):2/0") << before;
  EXPECT_EQ(StateField(after, "posi"), "Au(T+D):3/0") << after;
  EXPECT_NEAR(holdings.GetUsableFunds(), std::atof(StateField(after, "can_use").c_str()), 0.005) << after;
  EXPECT_EQ(holdings.GetDeferCanUse(gold, true), 3);
  CAppContext::Instance().StopThreads();
  SetShellMessageBoxPresenter(nullptr);
}

}  // namespace
