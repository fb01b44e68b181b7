// The server's conditional orders against the trading server on loopback
// (sim/tradesrv): the query and its rows read by position (short rows
// included), the cancel sent by the worker thread and its answer shown on
// the page's, the refresh period's floor and automatic refreshing switched
// off after failed queries in a row.
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "client/business/tests/fill.h"
#include "client/business/tests/support.h"
#include "client/controls/tests/support.h"
#include "client/foundation/ConfigMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/ServerPreOrderDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/WorkThreadHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using panelstest::Cell;

// Thirty columns: serial, .., kind 0, match, exch code, instrument, price,
// amount, price type 9 (the order price), condition, value type, trigger
// price, ticks, slip, state, time, .., send state, message, seq, order.
const char kRows[] =
    "@list alm_result\n"
    "S1|a|b|0|M1|4041|Au(T+D)|280.5|2|9|0|2|281|0|0|0|09:30:05.123|x|x|x|x|x|x|x|x|x|1|委托成功|77|O9\n"
    "S2|a|b|0|M2|4041|Au(T+D)|0|1|2|1|0|279|2|-3|0|09:31:00|x|x|x|x|x|x|x|x|x|1|ok\n"
    "S3|short\n"
    "@end\n";

class ServerPreOrderTest : public businesstest::ServerTest {
 protected:
  void SetUp() override {
    businesstest::ServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    panelstest::ResetOptions();
    tablefill::ResetTables();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_RefreshFailMaxCount = 3;
    config.SetServerPreOrderSetting(true, 60);
    server.Answer("4074", kRows);
    ASSERT_TRUE(panel.Create(IDD_SER_PRE_ORDER, &parent));
    panel.MoveWindow(0, 0, 900, 200);
    panel.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    CWorkThreadHandler::Instance().Stop();
    if (::IsWindow(panel.m_hWnd)) panel.DestroyWindow();
    tablefill::ResetTables();
    MessageBoxStandIn::Reset();
  }
  CMulLanListCtl& list() { return panel.GetList(); }
  // Waits until the worker has run what was queued before, then pumps the
  // page's messages until `done` holds.
  static bool AfterTheWorker(const std::function<bool()>& done) {
    std::promise<void> reached;
    CWorkThreadHandler::Instance().QueueTask([&reached] { reached.set_value(); });
    reached.get_future().wait();
    for (int i = 0; i < 200 && !done(); ++i) platform::test::PumpFor(10);
    return done();
  }
  ParentWindow parent;
  CServerPreOrderFlowDlg panel{&parent};
};

TEST_F(ServerPreOrderTest, RowsAreReadByPositionShortRowsIncluded) {
  ASSERT_EQ(panel.Refresh(), 0) << server.Log();
  const std::vector<std::string> requests = server.Requests("4074");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("#oper_flag=1#"), std::string::npos) << requests[0];
  ASSERT_EQ(list().GetItemCount(), 3);
  EXPECT_EQ(Cell(list(), 0, "serial_no"), "S1") << "reply order";
  EXPECT_EQ(Cell(list(), 0, "Price"), "280.5") << "price type 9: the order price";
  EXPECT_EQ(Cell(list(), 0, "Time"), "09:30:05");
  EXPECT_EQ(Cell(list(), 0, "seq_no"), "77");
  EXPECT_EQ(Cell(list(), 0, "order_no"), "O9");
  EXPECT_EQ(Cell(list(), 0, "rsp_msg"), "委托成功");
  EXPECT_EQ(Cell(list(), 1, "seq_no"), "") << "28 columns: no numbers";
  EXPECT_NE(Cell(list(), 1, "Price").find("-3T"), std::string::npos) << Cell(list(), 1, "Price");
  EXPECT_NE(Cell(list(), 1, "TriCondition").find("279.02"), std::string::npos) << Cell(list(), 1, "TriCondition");
  EXPECT_EQ(Cell(list(), 2, "serial_no"), "S3");
  EXPECT_EQ(Cell(list(), 2, "ProdCode"), "");
  EXPECT_EQ(Cell(list(), 2, "rsp_msg"), "");
}

// The cancel of the selected order is sent by the worker thread; its
// message is shown on the page's thread once the answer is back. A second
// click while the answer is awaited sends nothing more; a refused cancel
// tells no success and the order can be cancelled again.
TEST_F(ServerPreOrderTest, TheCancelIsSentByTheWorkerAndItsAnswerShownOnThePage) {
  ASSERT_EQ(panel.Refresh(), 0) << server.Log();
  CWorkThreadHandler& worker = CWorkThreadHandler::Instance();
  worker.BeginThread();
  panelstest::SelectRows(list(), {1});
  const struct {
    const char* name;
    const char* answer;
    const char* shown;
  } cases[] = {{"refused", "@code=HJ0001\nrsp_msg=撤销失败\n", ""}, {"cancelled", "rsp_msg=撤销成功\n", "撤销成功"}};
  // The requests of 4074 with the operation `flag` (1 a query, 4 a cancel).
  auto sentWith = [this](const char* flag) {
    std::vector<std::string> sent;
    for (const std::string& line : server.Requests("4074"))
      if (line.find(std::string("#oper_flag=") + flag + "#") != std::string::npos) sent.push_back(line);
    return sent;
  };
  const size_t queries = sentWith("1").size();
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxStandIn::Reset();
    server.Answer("4074", c.answer);
    panel.CancelSelection();
    EXPECT_TRUE(panel.IsCancelling());
    panel.CancelSelection();  // the answer is still awaited
    EXPECT_EQ(MessageBoxStandIn::LastText(), "") << "nothing shown before the answer";
    ASSERT_TRUE(AfterTheWorker([&] { return !panel.IsCancelling(); }));
    const std::vector<std::string> cancels = sentWith("4");
    ASSERT_EQ(cancels.size(), ++sent) << "one cancel\n" << server.Log();
    EXPECT_NE(cancels.back().find("#serial_no=S2#"), std::string::npos) << cancels.back();
    EXPECT_EQ(MessageBoxStandIn::LastText(), c.shown);
  }
  // The change the cancel made queries the list again, once.
  ASSERT_TRUE(AfterTheWorker([&] { return sentWith("1").size() == queries + 1; })) << server.Log();
  EXPECT_EQ(panel.ChangeNotices(), 1);
  worker.Stop();
  // No selection: the user is told, nothing is sent.
  panelstest::SelectRows(list(), {});
  panel.CancelSelection();
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
  EXPECT_EQ(sentWith("4").size(), sent);
}

TEST_F(ServerPreOrderTest, ThreeFailuresInARowSwitchAutomaticRefreshOff) {
  CSerPreOrderCtrlDlg& bar = panel.Bar();
  EXPECT_TRUE(bar.IsAutoRefresh());
  EXPECT_TRUE(bar.IsTimerRunning());
  // A period of 10 is stored and used as 30.
  ::SetDlgItemText(bar.m_hWnd, kIdSerInterval, "10");
  EXPECT_EQ(bar.GetPeriod(), 30);
  EXPECT_EQ(panelstest::UserOption("Interval"), "");  // section [ServerPreOrder], not [System]
  CConfigMgr& config = CConfigMgr::Instance();
  EXPECT_EQ(config.ReadIniString("ServerPreOrder", "Interval", config.GetUserIniPath(), ""), "30");
  server.Answer("4074", "@code=HJ0001\nrsp_msg=查询失败\n");
  panel.Refresh();
  panel.Refresh();
  server.Answer("4074", kRows);
  panel.Refresh();  // a success in between resets the count
  EXPECT_EQ(panel.FailureCount(), 0);
  server.Answer("4074", "@code=HJ0001\nrsp_msg=查询失败\n");
  panel.Refresh();
  panel.Refresh();
  EXPECT_TRUE(bar.IsAutoRefresh());
  panel.Refresh();
  EXPECT_FALSE(bar.IsAutoRefresh());
  EXPECT_FALSE(bar.IsTimerRunning());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(bar.m_hWnd, kIdSerInterval)));
  EXPECT_EQ(config.ReadIniString("ServerPreOrder", "AutoRefresh", config.GetUserIniPath(), ""), "0");
  EXPECT_EQ(list().GetItemCount(), 0);
}

// The server's limit on its conditional orders is asked when a panel is
// first shown, not when the main window makes it hidden, and only once.
TEST_F(ServerPreOrderTest, TheLimitIsAskedWhenThePanelIsFirstShown) {
  CSystemParamMgr::Instance().Clear();
  server.Answer("9030", "@code=00000000\n@table htm_para_info\npara_id|para_value\nMaxEntrAmount|20\n@end\n");
  const size_t before = server.Requests("9030").size();
  CServerPreOrderFlowDlg hidden{&parent};
  ASSERT_TRUE(hidden.Create(IDD_SER_PRE_ORDER, &parent));
  EXPECT_EQ(server.Requests("9030").size(), before) << "nothing asked for a hidden panel";
  HWND limit = ::GetDlgItem(hidden.Bar().GetSafeHwnd(), kIdSerLimit);
  EXPECT_EQ(TextOf(limit), "");
  hidden.ShowWindow(SW_SHOW);
  ASSERT_EQ(server.Requests("9030").size(), before + 1) << server.Log();
  EXPECT_NE(server.Requests("9030").back().find("#para_id=MaxEntrAmount#"), std::string::npos);
  EXPECT_EQ(TextOf(limit), "您的服务器预报单数量最多为20条");
  hidden.ShowWindow(SW_HIDE);
  hidden.ShowWindow(SW_SHOW);
  EXPECT_EQ(server.Requests("9030").size(), before + 1) << "asked once";
  hidden.DestroyWindow();
  CSystemParamMgr::Instance().Clear();
}

// The bar's buttons are taller than the list's scroll bar: with or without
// a horizontal bar it sits under the list at its own height, each of its
// controls whole, and the list keeps its whole horizontal bar.
TEST_F(ServerPreOrderTest, TheBarSitsWholeUnderTheListWithOrWithoutAHorizontalBar) {
  ASSERT_EQ(panel.Refresh(), 0) << server.Log();
  auto placed = [this](CWnd& window) {
    CRect rect;
    window.GetWindowRect(&rect);
    panel.ScreenToClient(&rect);
    return rect;
  };
  CSerPreOrderCtrlDlg& bar = panel.Bar();
  const int barHeight = placed(bar).Height();
  ASSERT_GT(barHeight, CScrollListCtrl::kBarWidth);
  const struct {
    const char* name;
    int width;
    bool horizontal;
  } cases[] = {
      {"columns wider than the panel", 700, true}, {"every column fits", 2400, false}, {"narrow again", 600, true}};
  for (const auto& c : cases) {
    panel.MoveWindow(0, 0, c.width, 200);
    platform::test::Pump();
    ASSERT_EQ((list().GetStyle() & WS_HSCROLL) != 0, c.horizontal) << c.name;
    EXPECT_FALSE(list().IsCompanionInside()) << c.name;
    EXPECT_EQ(bar.GetParent(), &panel) << c.name;
    EXPECT_EQ(placed(bar), CRect(0, 200 - barHeight, c.width, 200)) << c.name;
    EXPECT_EQ(placed(list()), CRect(0, 0, c.width, 200 - barHeight)) << c.name;
    CRect inside;
    bar.GetClientRect(&inside);
    for (UINT id : {kIdSerCancel, kIdSerRefresh, kIdSerFilter, kIdSerAuto, kIdSerInterval, kIdSerLimit}) {
      CRect control;
      ::GetWindowRect(::GetDlgItem(bar.m_hWnd, id), &control);
      bar.ScreenToClient(&control);
      CRect clipped;
      clipped.IntersectRect(&control, &inside);
      EXPECT_EQ(clipped, control) << c.name << ": control " << id << " cut off";
    }
    if (c.horizontal) {
      CRect client, hbar;
      list().GetClientRect(&client);
      list().GetHorizontalBar().GetWindowRect(&hbar);
      list().ScreenToClient(&hbar);
      EXPECT_EQ(hbar, CRect(0, client.bottom - CScrollListCtrl::kBarWidth, client.right, client.bottom)) << c.name;
    }
  }
}

}  // namespace
