// The order road end to end through the windows: the order entry panel, the
// order flow and the trading server on loopback (sim/tradesrv). Orders and
// cancellations go to the server as transactions 4041 and 4061; the
// server's order, match and cancellation broadcasts reach the windows
// through the client's broadcast handler and order book.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>

#include "client/business/OrderHandler.h"
#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/panels/EntryFlowDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/TradeDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/DelayReqHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::DialogAnswers;
using platform::test::FindControl;

// One broadcast as the server frames it.
void Broadcast(const std::string& pairs) {
  char length[16];
  std::snprintf(length, sizeof length, "%08zu", pairs.size() + 8);
  CBroadcastHandler::Instance().OnRevPacket(length + pairs);
}

void OrderNotice(const std::string& local, const std::string& orderNo, const std::string& status, int remain) {
  Broadcast("#ApiName=onRecvRtnDeferOrder#localOrderNo=" + local + "#orderNo=" + orderNo +
            "#instID=Au(T+D)#buyOrSell=b#offSetFlag=0#order_type=0#status=" + status +
            "#amount=2#remainAmount=" + std::to_string(remain) + "#price=100.12#");
}

// The value of a pair in a logged request body.
std::string Field(const std::string& line, const std::string& key) {
  const std::string mark = "#" + key + "=";
  const std::size_t at = line.find(mark);
  if (at == std::string::npos) return "<none>";
  const std::size_t start = at + mark.size();
  return line.substr(start, line.find('#', start) - start);
}

class OrderRoadTest : public businesstest::ServerTest {
 protected:
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    panelstest::ResetOptions();
    tablefill::ResetTables();
    COrderHandler::Instance().Clear();
    CQuoteCache::Instance().Clear();
    CDelayReqHandler::Instance().Stop();
    panelstest::AddInstWithQuote("Au(T+D)", 100, 99.9, 100.1, 90, 110);
    server.Answer("4041", "rsp_msg=委托成功\nlocal_order_no=L${seq}\n");
    server.Answer("4061", "rsp_msg=撤单成功\n");
    MessageBoxStandIn::SetAnswer(IDYES);  // the largest quantity is 0 without funds: go on
    ASSERT_TRUE(trade.Create(IDD_TRADE, &parent));
    trade.MoveWindow(0, 0, 290, 250);
    trade.ShowWindow(SW_SHOW);
    ASSERT_TRUE(flow.Create(IDD_ENTRY_FLOW, &parent));
    flow.MoveWindow(0, 0, 400, 150);
    flow.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    platform::test::SetModalHandler(nullptr);
    if (::IsWindow(flow.m_hWnd)) flow.DestroyWindow();
    if (::IsWindow(trade.m_hWnd)) trade.DestroyWindow();
    COrderHandler::Instance().Clear();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
  }
  // Types into a spin edit of the panel as the user does.
  void TypeInto(int id, const char* text) {
    HWND edit = ::GetWindow(FindControl(trade.m_hWnd, id), GW_CHILD);
    platform::test::Click(edit);
    PumpTranslated(parent.m_hWnd);
    KeyTranslated(parent.m_hWnd, 'A', {VK_CONTROL});
    TypeTranslated(parent.m_hWnd, text);
    PumpTranslated(parent.m_hWnd);
  }
  void Click(HWND window, int id) {
    platform::test::Click(FindControl(window, id));
    PumpTranslated(parent.m_hWnd);
  }
  void SelectFlowRow(int row) { panelstest::SelectRows(flow.List(), {row}); }
  // Enters and confirms an order of two hands at the price typed.
  void EnterOrder(const char* price) {
    TypeInto(IDC_TRADE_AMOUNT, "2");
    TypeInto(IDC_TRADE_PRICE, price);
    DialogAnswers answers({DialogAnswers::kOk});
    Click(trade.m_hWnd, IDC_TRADE_ORDER);
    confirmations += int(answers.bodies.size());
  }
  std::string LastTipBody() {
    std::list<PromptMsg> tips;
    CTipsStore::Instance().GetTips(tips, 0);
    return tips.empty() ? std::string() : tips.back().body;
  }
  ParentWindow parent;
  CTradeDlg trade{&parent};
  CEntryFlowDlg flow{&parent};
  int confirmations = 0;
};

TEST_F(OrderRoadTest, AnOrderIsConfirmedSentAndWorkedInTheOrderFlow) {
  CConfigMgr& config = CConfigMgr::Instance();
  config.m_AskConfirm = true;
  config.m_AllMatchTime = 1;
  trade.LoadInstrument(InstKey("Au(T+D)"));
  EnterOrder("100.125");
  EXPECT_EQ(confirmations, 1);
  const std::vector<std::string> sent = server.Requests("4041");
  ASSERT_EQ(sent.size(), 1u) << server.Log();
  EXPECT_EQ(Field(sent[0], "prod_code"), "Au(T+D)");
  EXPECT_EQ(Field(sent[0], "bs"), "b");
  EXPECT_EQ(Field(sent[0], "entr_amount"), "2");
  EXPECT_EQ(Field(sent[0], "order_type"), "0");
  EXPECT_EQ(std::atof(Field(sent[0], "entr_price").c_str()), 100.12) << Field(sent[0], "entr_price");

  // The server's notices: accepted, partly matched, completely matched.
  OrderNotice("L1", "E1", "o", 2);
  ASSERT_EQ(flow.FindOrderRow("L1"), 0);
  OrderNotice("L0", "E0", "o", 2);  // an earlier order arriving late still goes on top
  EXPECT_EQ(flow.FindOrderRow("L0"), 0);
  OrderNotice("L1", "E1", "p", 1);
  Broadcast(
      "#ApiName=onRecvRtnDeferMatch#localOrderNo=L1#orderNo=E1#matchNo=M1#instID=Au(T+D)#buyOrSell=b#"
      "offSetFlag=0#price=100.12#volume=1#");
  const int row = flow.FindOrderRow("L1");
  ASSERT_GE(row, 0);
  const FlowRowData* deal = FlowData(flow.List(), row + 1);
  ASSERT_NE(deal, nullptr);
  EXPECT_TRUE(deal->is_deal);
  EXPECT_EQ(panelstest::Cell(flow.List(), row + 1, "matchNo"), "M1");
  EXPECT_TRUE(flow.IsBlinking("L1"));
  OrderNotice("L1", "E1", "c", 0);
  EXPECT_TRUE(flow.IsBlinking("L1"));
  EXPECT_GE(flow.FindOrderRow("L1"), 0);  // it stays while it blinks
  // The blink timer ends it after AllMatchTime, and it leaves the working view.
  for (int i = 0; i < 40 && flow.FindOrderRow("L1") >= 0; ++i) platform::test::PumpFor(100);
  EXPECT_EQ(flow.FindOrderRow("L1"), -1);
  EXPECT_GE(flow.FindOrderRow("L0"), 0);
}

TEST_F(OrderRoadTest, CancelAndCancelAllAskFirst) {
  CConfigMgr::Instance().m_CancelOrderConfirm = true;
  OrderNotice("L1", "E1", "o", 2);
  OrderNotice("L2", "E2", "o", 2);
  SelectFlowRow(flow.FindOrderRow("L1"));
  {
    DialogAnswers answers({DialogAnswers::kCancel});
    Click(flow.m_hWnd, IDC_FLOW_CANCEL);
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  EXPECT_TRUE(server.Requests("4061").empty());
  {
    DialogAnswers answers({DialogAnswers::kOk});
    Click(flow.m_hWnd, IDC_FLOW_CANCEL);
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  std::vector<std::string> cancels = server.Requests("4061");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(Field(cancels[0], "cancel_order_no"), "E1");
  {
    DialogAnswers answers({DialogAnswers::kOk});
    Click(flow.m_hWnd, IDC_FLOW_CANCEL_ALL);
    ASSERT_EQ(answers.bodies.size(), 1u);
    EXPECT_EQ(answers.bodies[0], "撤单: 报单号E2\r\n撤单: 报单号E1\r\n");
  }
  cancels = server.Requests("4061");
  ASSERT_EQ(cancels.size(), 3u);
  EXPECT_EQ(Field(cancels[1], "cancel_order_no"), "E2");
  // The rows change only with the server's cancellation notices.
  EXPECT_EQ(flow.List().GetItemCount(), 2);
  Broadcast("#ApiName=onRecvRtnDeferOrderCancel#localOrderNo=L2#orderNo=E2#instID=Au(T+D)#status=d#");
  EXPECT_EQ(flow.FindOrderRow("L2"), -1);
}

TEST_F(OrderRoadTest, AModificationInTimeSendsTheNewOrderALateOneSendsNothing) {
  CConfigMgr& config = CConfigMgr::Instance();
  OrderNotice("L1", "E1", "o", 2);
  config.m_ModifyOrderDelay = 10000;
  // The modify dialog gets new values; during the wait the server's
  // cancellation notice arrives.
  auto modify = [&](bool cancellationArrives) {
    int step = 0;
    platform::test::SetModalHandler([&, cancellationArrives](HWND modal) {
      if (step == 0) {
        ++step;
        ::SetWindowText(::GetWindow(FindControl(modal, IDC_MODIFY_AMOUNT), GW_CHILD), "3");
        ::SetWindowText(::GetWindow(FindControl(modal, IDC_MODIFY_PRICE), GW_CHILD), "100.5");
        ::PostMessage(modal, WM_COMMAND, IDOK, 0);
      } else if (step == 1) {
        ++step;
        if (cancellationArrives)
          Broadcast(
              "#ApiName=onRecvRtnDeferOrderCancel#localOrderNo=L1#orderNo=E1#instID=Au(T+D)#"
              "status=d#");
      }
    });
    SelectFlowRow(flow.FindOrderRow("L1"));
    Click(flow.m_hWnd, IDC_FLOW_MODIFY);
    platform::test::SetModalHandler(nullptr);
  };
  modify(true);
  ASSERT_EQ(server.Requests("4061").size(), 1u);
  std::vector<std::string> orders = server.Requests("4041");
  ASSERT_EQ(orders.size(), 1u) << server.Log();
  EXPECT_EQ(Field(orders[0], "entr_amount"), "3");
  EXPECT_EQ(std::atof(Field(orders[0], "entr_price").c_str()), 100.5);

  // Late: the wait ends without the notice; the prompt names the old order.
  OrderNotice("L5", "E5", "o", 2);
  config.m_ModifyOrderDelay = 400;
  auto modifyLate = [&]() {
    int step = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      if (step++ == 0) ::PostMessage(modal, WM_COMMAND, IDOK, 0);
    });
    SelectFlowRow(flow.FindOrderRow("L5"));
    Click(flow.m_hWnd, IDC_FLOW_MODIFY);
    platform::test::SetModalHandler(nullptr);
  };
  modifyLate();
  EXPECT_EQ(server.Requests("4061").size(), 2u);
  EXPECT_EQ(server.Requests("4041").size(), 1u);
  EXPECT_NE(LastTipBody().find("原报单(E5)"), std::string::npos) << LastTipBody();
}

}  // namespace
