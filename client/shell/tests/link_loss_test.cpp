// The long link lost and back while the customer trades, with the real
// main window, trading library and exchange: an order placed while the link
// is away is sent once and matches at the exchange, whose broadcasts never
// reach the client; once the link is back the customer's funds and holdings
// are asked again and show what the exchange holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/business/OrderHandler.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/FlowRows.h"
#include "client/panels/MatchFlowDlg.h"
#include "client/panels/OrderCodes.h"
#include "client/panels/PanelsResource.h"
#include "client/shell/CorvaneDlg.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "program.h"
#include "support.h"

namespace {

using shelltest::StateField;

int AnswerOk(HWND, const char*, const char*, UINT) { return IDOK; }

// The customer logged in, with the after-login start done, against an
// exchange whose market stands still, open all day, without a verification
// code.
struct LoggedInCustomer {
  shelltest::Server server;
  std::unique_ptr<shelltest::ClientFolder> folder;
  RspLogin login;
  void Start() {
    ASSERT_TRUE(server.Start(true, {"--exchange", "--code", "", "--tick-rate", "0.01", "--sections", "0000-2400"}));
    for (const std::string& code : shelltest::DemoAnswerCodes()) server.Answer(code, shelltest::DemoAnswer(code));
    folder = std::make_unique<shelltest::ClientFolder>(server.Address());
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    CTipsStore::Instance().Clear();
    SetShellMessageBoxPresenter(&AnswerOk);
    shelltest::LogIn(server, &login);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
    CTradeHandler::Instance().InitAfterLogin(login);
  }
};

// In a process of its own: the after-login start is once per program run.
TEST(LinkLoss, FundsAndHoldingsAreAskedAgainWhenTheLinkComesBack) {
  const char* marker = "SHELL_LINK_LOSS_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(shelltest::RunInOwnProcess("LinkLoss.FundsAndHoldingsAreAskedAgainWhenTheLinkComesBack", marker))
        << "the run failed (its output is above)";
    return;
  }
  LoggedInCustomer customer;
  customer.Start();
  if (HasFatalFailure()) return;
  shelltest::Server& server = customer.server;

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

// The rows of the order flow: each order's local order number with its deal
// rows, in the list's order.
struct FlowOrder {
  std::string localOrderNo, state;
  int deals = 0;
};
std::vector<FlowOrder> EntryFlowOrders(CEntryFlowDlg& flow) {
  std::vector<FlowOrder> orders;
  for (int row = 0; row < flow.List().GetItemCount(); ++row) {
    const FlowRowData* data = FlowData(flow.List(), row);
    if (data == nullptr) continue;
    if (!data->is_deal) orders.push_back({data->local_order_no, data->state, 0});
    else if (!orders.empty()) ++orders.back().deals;
  }
  return orders;
}
const FlowOrder* FindFlowOrder(const std::vector<FlowOrder>& orders, const std::string& localOrderNo) {
  for (const FlowOrder& order : orders)
    if (order.localOrderNo == localOrderNo) return &order;
  return nullptr;
}

// While the link is away a resting order shown before is cancelled and a
// new one matches; once it is back, both windows list every order and
// match of the day once: the new order with its deal, the cancelled one
// with its new state, the one matched before unchanged.
TEST(LinkLoss, OrdersAndMatchesMissedWhileTheLinkWasAwayAreListedOnceItIsBack) {
  const char* marker = "SHELL_LINK_LOSS_FLOWS_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(
        shelltest::RunInOwnProcess("LinkLoss.OrdersAndMatchesMissedWhileTheLinkWasAwayAreListedOnceItIsBack", marker))
        << "the run failed (its output is above)";
    return;
  }
  LoggedInCustomer customer;
  customer.Start();
  if (HasFatalFailure()) return;
  shelltest::Server& server = customer.server;

  auto connected = [] { return CConnectStateMgr::Instance().IsConnected() == 1; };
  auto order = [](double price) {
    OrderParam param;
    param.key = InstKey("Au(T+D)");
    param.tradeType.Set(1, 3);
    param.price = price;
    param.amount = 1;
    RspPlaceOrder rsp;
    EXPECT_EQ(CTradeHandler::Instance().PlaceOrder(rsp, param, 3), 0) << "refused at " << price;
    return rsp.local_order_no;
  };
  std::string matched, resting, missed, newestDeal;
  std::vector<FlowOrder> rows;
  CEntryFlowDlg* flow = nullptr;
  CMatchFlowDlg* deals = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  auto waitFor = [&](CCorvaneDlg& main, bool done) {
    if (done || std::chrono::steady_clock::now() > deadline) return true;
    main.PostMessage(WM_NULL);
    return false;
  };
  auto shown = [&](const std::string& localOrderNo, const char* state, int dealCount) {
    const std::vector<FlowOrder> orders = EntryFlowOrders(*flow);
    const FlowOrder* row = FindFlowOrder(orders, localOrderNo);
    return row && row->state == state && row->deals == dealCount;
  };
  const size_t steps = shelltest::RunMainWindowSteps({
      // Every order listed; one bought above the ask, one resting below.
      [&](CCorvaneDlg& main) {
        flow = dynamic_cast<CEntryFlowDlg*>(main.GetPanelWindow(kPageEntryFlow));
        deals = dynamic_cast<CMatchFlowDlg*>(main.GetPanelWindow(kPageMatchFlow));
        if (!flow || !deals) return true;
        if (!waitFor(main, connected() && CCustPosiCache::Instance().GetUsableFunds() > 0)) return false;
        platform::test::Click(platform::test::FindControl(flow->FilterBar().GetSafeHwnd(), IDC_FILTER_ALL));
        double bid = 0;
        if (!CQuoteCache::Instance().GetQuoteValue(bid, kPriceTypeBid, InstKey("Au(T+D)")) || bid <= 0) return false;
        matched = order(650.00);
        resting = order(std::round(bid * 100 - 100) / 100);
        return true;
      },
      // Both shown from their broadcasts; then the link is dropped and
      // kept away.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, shown(matched, "c", 1) && shown(resting, "o", 0))) return false;
        EXPECT_EQ(server.Cmd("blogin close").substr(0, 2), "OK");
        EXPECT_EQ(server.Cmd("bdrop").substr(0, 2), "OK");
        return true;
      },
      // Away: the resting order cancelled, a new one matched; then the
      // link may come back.
      [&](CCorvaneDlg& main) {
        if (!waitFor(main, !connected())) return false;
        OrderRecord probe;
        probe.localOrderNo = resting;
        EXPECT_TRUE(COrderHandler::Instance().FindOrder(probe));
        ReqCancelOrder cancel;
        cancel.cancel_order_no = probe.orderNo;
        RspHeader rsp;
        EXPECT_EQ(CTradeHandler::Instance().CancelOrder(rsp, cancel, 3), 0);
        missed = order(650.00);
        EXPECT_EQ(server.Cmd("blogin accept").substr(0, 2), "OK");
        return true;
      },
      [&](CCorvaneDlg& main) {
        return waitFor(main, connected() && shown(missed, "c", 1) && shown(resting, "d", 0) &&
                                 deals->GetList().GetItemCount() == 2);
      },
      [&](CCorvaneDlg& main) {
        rows = EntryFlowOrders(*flow);
        if (const FlowRowData* data = FlowData(deals->GetList(), 0)) newestDeal = data->order_no;
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      },
  });
  ASSERT_TRUE(flow && deals) << "the main window has no order or match flow";
  EXPECT_EQ(steps, 5u);
  EXPECT_TRUE(connected()) << "the link never came back";
  ASSERT_FALSE(missed.empty());
  // The order book: the three orders, the two matches, each once.
  std::vector<OrderRecord> book;
  COrderHandler::Instance().CollectOrdersByState(book, 0);
  ASSERT_EQ(book.size(), 3u);
  std::vector<MatchRecord> bookDeals;
  COrderHandler::Instance().CopyMatches(bookDeals);
  ASSERT_EQ(bookDeals.size(), 2u);
  EXPECT_EQ(bookDeals[1].localOrderNo, missed);
  EXPECT_EQ(bookDeals[1].tradeType, book[2].tradeType);
  EXPECT_EQ(bookDeals[1].amount, 1);
  // The order flow, newest on top, and the match flow.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].localOrderNo, missed);
  EXPECT_EQ(rows[1].localOrderNo, resting);
  EXPECT_EQ(rows[1].state, "d");
  EXPECT_EQ(rows[2].localOrderNo, matched);
  EXPECT_EQ(rows[2].deals, 1);
  EXPECT_EQ(newestDeal, bookDeals[1].orderNo) << "the newest deal on top";
  CAppContext::Instance().StopThreads();
  SetShellMessageBoxPresenter(nullptr);
}
