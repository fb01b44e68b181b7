// The holdings and quote panels hosted in the real main window, logged in
// to the trading server on loopback: the positions, storage and funds
// panels fill from the server's 1020 answer, a close from the positions
// panel reaches the server as an order, its trial opens as the main
// window's command window 1030 and asks the server, and the ladder and the
// quotation table follow the quotes the main window's panels are sent.
#include <gtest/gtest.h>

#include <functional>

#include "client/business/InstMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/tests/fill.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/PanelsResource.h"
#include "client/controls/MyTabCtrl.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/ScrollPanelDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"
#include "support.h"

using shelltest::Has;

namespace {

const char kUserInfoAnswer[] =
    "@code=00000000\n"
    "oper_flag=1\n"
    "rsp_msg=查询成功\n"
    "@if req.qry_fund=1\n"
    "f_curr_bal=500000.00\n"
    "f_can_use_bal=380300.00\n"
    "@endif\n"
    "@if req.qry_storage=1\n"
    "@table hlm_stor_info\n"
    "s_variety_id|s_curr_amt|s_can_use_amt|s_entr_sell_amt|s_offset_froz\n"
    "Au99.99|3000|2500|500|0\n"
    "@end\n"
    "@endif\n"
    "@if req.qry_defer=1\n"
    "@table htm_td_info\n"
    "td_prod_code|td_long_amt|td_short_amt|td_can_use_long|td_can_use_short|td_long_posi_avg_price\n"
    "Au(T+D)|5|2|4|2|280.50\n"
    "@end\n"
    "@endif\n";

// Pumps the window thread until the condition holds or a second passed.
bool PumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 100 && !condition(); ++i) platform::test::PumpFor(10);
  return condition();
}

// A button of the positions panel's bar as its click reports it (the page
// may lie in a tab that is not shown).
void Press(CPosiDlg& positions, UINT id) {
  positions.Bar().SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                              reinterpret_cast<LPARAM>(positions.Bar().Button(id).m_hWnd));
}

std::string Field(const std::string& line, const std::string& key) { return shelltest::RequestField(line, key); }

class HoldingsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_Timeout = 5;
    config.m_ShowFundInfo = false;
    config.m_QtLoadAllInst = true;
    config.m_ClickUpdateTrade = true;
    config.m_CovPosiConfirm = false;
    config.m_AskConfirm = false;
    config.m_PosiOFConfirm = false;
    config.m_TipsAndFeedBackOrderSucceed = 0;
    config.m_TipsAndFeedBackOrderFail = 0;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDNO);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    tablefill::ResetTables();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Au99.99", 0, 0.01, 0, 0, 1000);
    QuoteRecord quote;
    quote.key = InstKey("Au(T+D)");
    quote.SetField(QuoteRecord::kLast, 280.3);
    quote.SetField(QuoteRecord::kBid1, 280.126);
    quote.SetField(QuoteRecord::kAsk1, 280.5);
    CQuoteCache::Instance().UpdateQuote(quote);
    m_server.Answer("1020", kUserInfoAnswer);
    // A deferred close goes out as transaction 4043.
    m_server.Answer("4043", "rsp_msg=委托成功\nlocal_order_no=L${seq}\n");
    m_server.Answer("4071", "cov_exch_fare=6.4\ncov_surplus=12\ncan_use_bal=380000\nremain_long=1\nremain_short=2\n");
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CAppContext::Instance().SetStartMode(1);
    CConfigMgr::Instance().m_QtLoadAllInst = false;
  }
  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(HoldingsWindow, ThePanelsFillFromTheServerAndAClosePlacesAnOrder) {
  Run([&](CCorvaneDlg& main) {
    CPosiDlg& positions = main.GetPositionPanel();
    ASSERT_EQ(main.GetPanelWindow(kPagePosition), &positions);
    ASSERT_EQ(main.GetPanelWindow(kPageStore), &main.GetStorePanel());
    ASSERT_EQ(main.GetPanelWindow(kPageFund), &main.GetFundPanel());
    ASSERT_EQ(main.GetPanelWindow(kPageQuotation), &main.GetQuotationPanel());
    ASSERT_EQ(main.GetPanelWindow(kPageMultiQuote), &main.GetMultiQuotePanel());
    ASSERT_EQ(main.GetPanelWindow(kPagePreOrder), &main.GetPreOrderPanel());
    // The refresh queries of the three panels; their answers come back
    // through the position cache's posted notifications.
    positions.SendMessage(WM_COMMAND, kCommandPosiRefresh, 0);
    main.GetStorePanel().SendMessage(WM_COMMAND, kCommandStoreRefresh, 0);
    main.GetFundPanel().SendMessage(WM_COMMAND, kCommandFundRefresh, 0);
    const std::vector<std::string> queries = m_server.Requests("1020");
    ASSERT_EQ(queries.size(), 3u) << m_server.Log();
    EXPECT_EQ(Field(queries[0], "qry_defer"), "1");
    EXPECT_EQ(Field(queries[0], "qry_forward"), "1");
    EXPECT_EQ(Field(queries[1], "qry_storage"), "1");
    EXPECT_EQ(Field(queries[2], "qry_fund"), "1");
    CMulLanListCtl& rows = positions.GetList();
    ASSERT_TRUE(PumpUntil([&] { return rows.GetItemCount() == 2; })) << rows.GetItemCount();
    EXPECT_EQ(std::string(rows.GetCellTextById(0, "long_short")), "空仓");
    EXPECT_EQ(std::string(rows.GetCellTextById(1, "long_short")), "多仓");
    CMulLanListCtl& storage = main.GetStorePanel().GetList();
    ASSERT_TRUE(PumpUntil([&] { return storage.GetItemCount() == 1; }));
    EXPECT_EQ(std::string(storage.GetCellTextById(0, "useful_amt")), "2500");
    ASSERT_TRUE(PumpUntil(
        [&] { return std::string(main.GetFundPanel().GetList().GetCellTextById(0, "f_curr_bal")) == "500,000.00"; }));

    // Close the long row from the bar: an order of the usable quantity at
    // the best bid, rounded.
    rows.SetSelectionMark(1);
    Press(positions, kIdPosiClose);
    const std::vector<std::string> orders = m_server.Requests("4043");
    ASSERT_EQ(orders.size(), 1u) << MessageBoxStandIn::LastText() << m_server.Log();
    EXPECT_EQ(Field(orders[0], "prod_code"), "Au(T+D)");
    EXPECT_EQ(Field(orders[0], "bs"), "s");
    EXPECT_EQ(Field(orders[0], "offset_flag"), "1");
    EXPECT_EQ(Field(orders[0], "entr_amount"), "4");
    EXPECT_EQ(Field(orders[0], "entr_price"), "280.13000000");
    EXPECT_EQ(Field(orders[0], "order_type"), "0");

    // The trial opens as command window 1030, preset from the row, and
    // asks the server.
    Press(positions, kIdPosiTrial);
    auto* trial = dynamic_cast<CClosePosTrialDlg*>(main.FindCmdWnd(1030));
    ASSERT_NE(trial, nullptr);
    EXPECT_TRUE(trial->IsWindowVisible());
    EXPECT_NE(trial->GetStyle() & WS_POPUP, 0u) << "a top-level window";
    EXPECT_EQ(trial->GetStyle() & WS_CHILD, 0u);
    EXPECT_EQ(trial->CloseType(), "s");
    EXPECT_EQ(trial->AmountEdit().GetText(), "4");
    trial->SendMessage(WM_COMMAND, IDC_TRIAL_COMMIT, 0);
    const std::vector<std::string> trials = m_server.Requests("4071");
    ASSERT_EQ(trials.size(), 1u) << m_server.Log();
    EXPECT_EQ(Field(trials[0], "cov_amount"), "4");
    EXPECT_EQ(platform::test::Text(::GetDlgItem(trial->m_hWnd, IDC_TRIAL_CHARGE)), "6.40");
    // The menu command shows the same window; closing it forgets it.
    main.SendMessage(WM_COMMAND, 1030, 0);
    EXPECT_EQ(main.FindCmdWnd(1030), trial);
    trial->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(main.FindCmdWnd(1030), nullptr);

    // A click on the quotation table's row proposes the instrument to the
    // order panels; the ladder follows it.
    CQuotationDlg& table = main.GetQuotationPanel();
    table.FillList();
    const int row = table.GetList().FindRowByCellText("instID", "Au(T+D)", 0);
    ASSERT_GE(row, 0);
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = table.GetList().m_hWnd;
    click.hdr.idFrom = kListControlId;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    table.SendMessage(WM_NOTIFY, kListControlId, LPARAM(&click));
    EXPECT_EQ(main.GetMultiQuotePanel().GetInst().instId, "Au(T+D)");
    EXPECT_DOUBLE_EQ(main.GetMultiQuotePanel().GetQuote().GetField(QuoteRecord::kAsk1), 280.5);
    if (main.GetTradePanel().IsWindowVisible()) {
      EXPECT_EQ(main.GetTradePanel().GetCurrentInst().instId, "Au(T+D)");
    }
  });
}

// The storage and funds panels keep their buttons in the button strip in
// the corner of their lists: a click on "提货" or "转账" in the real main
// window opens the main window's take-delivery or transfer window.
TEST_F(HoldingsWindow, TheStripButtonsOfTheStorageAndFundsPanelsOpenTheMainWindowsWindows) {
  Run([&](CCorvaneDlg& main) {
    struct {
      CWnd* panel;
      CWnd* button;
      int command;
    } rows[] = {
        {&main.GetStorePanel(), &main.GetStorePanel().TakeDeliveryButton(), 1035},
        {&main.GetFundPanel(), &main.GetFundPanel().TransferButton(), 1034},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.command);
      CWnd* strip = row.button->GetParent();
      ASSERT_NE(dynamic_cast<CScrollPanelDlg*>(strip), nullptr) << "the button lies in the strip";
      EXPECT_EQ(dynamic_cast<CScrollPanelDlg*>(strip)->GetOwnerWnd(), row.panel);
      // The page in front of its tabs, the button clicked as the user does.
      if (auto* tabs = dynamic_cast<CMyTabCtrl*>(row.panel->GetParent())) tabs->ActivateTab(row.panel);
      platform::test::Pump();
      ASSERT_TRUE(row.button->IsWindowVisible());
      EXPECT_EQ(main.FindCmdWnd(row.command), nullptr);
      platform::test::Click(row.button->m_hWnd);
      ASSERT_TRUE(PumpUntil([&] { return main.FindCmdWnd(row.command) != nullptr; }));
      EXPECT_TRUE(main.FindCmdWnd(row.command)->IsWindowVisible());
    }
  });
}

}  // namespace
