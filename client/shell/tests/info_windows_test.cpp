// Information windows of the real main window logged in to the trading
// server on loopback: the delivery quotation list starts from the login
// answer's list, follows the quotations the server pushes over the live
// broadcast link, and moves between the main window's tabs and a window of
// its own; the trading state, contract details and test commands open
// their real windows.
#include <gtest/gtest.h>

#include <functional>

#include "client/business/QuoteCache.h"
#include "client/business/tests/fill.h"
#include "client/controls/DragMgr.h"
#include "client/controls/tests/headings.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/panels/ContractDetailsDlg.h"
#include "client/panels/DeliveryQtDlg.h"
#include "client/panels/PanelWindows.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenDlgs.h"
#include "client/panels/TestDlg.h"
#include "client/panels/TradeStateDlg.h"
#include "client/panels/ServerDataDlg.h"
#include "client/panels/BroadcastReplayDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"
#include "support.h"

using shelltest::Has;

namespace {

bool InfoPumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 500 && !condition(); ++i) platform::test::PumpFor(10);
  return condition();
}

std::string Cell(CListControl& list, int row, const char* key) { return list.GetCellTextById(row, key).GetString(); }

// The login answer with the lists the information windows start from.
const char kLoginAnswer[] =
    "@code=00000000\n"
    "oper_flag=1\n"
    "rsp_msg=登录成功\n"
    "user_id=demo01\n"
    "exch_date=${date}\n"
    "@list alm_delivery_quota\n"
    "Au(T+D)|3|4|5|6\n"
    "Ag(T+D)|10|0|0|0\n"
    "@end\n";

class InfoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start(true));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_Timeout = 5;
    config.m_ShowFundInfo = false;
    config.m_DeliveryQtInMain = false;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDOK);
    m_server.Answer("8001", kLoginAnswer);
    RspLogin login;
    shelltest::LogIn(m_server, &login);
    if (HasFatalFailure()) return;
    CAppContext::Instance().SetDeliveryQuota(login.alm_delivery_quota);
    tablefill::ResetTables();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    tablefill::AddInst("Ag(T+D)", 1, 1, 0, 0, 1);
    // The broadcast thread's records reach the windows through this thread.
    ASSERT_TRUE(CMsgNotifyMgr::Instance().AttachWindowThread());
  }
  void TearDown() override {
    CMsgNotifyMgr::Instance().DetachWindowThread();
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CAppContext::Instance().SetStartMode(1);
  }
  // The broadcast link of the logged-in session, open and accepted.
  void OpenBroadcast() {
    CBroadcastHandler::Instance().Regist();
    std::string error;
    ASSERT_EQ(CCommHandler::Instance().SubscribeYC(error), 0) << error;
    ASSERT_TRUE(InfoPumpUntil([&] { return Has(m_server.Cmd("stats"), "baccept=1"); })) << m_server.Cmd("stats");
  }
  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(InfoWindows, DeliveryQuotesStartFromTheLoginListFollowPushesAndDockAndFloat) {
  OpenBroadcast();
  if (HasFatalFailure()) return;
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kKeyDeliveryQuotes, 0);
    auto* quotes = dynamic_cast<CDeliveryQtDlg*>(main.FindCmdWnd(kKeyDeliveryQuotes));
    ASSERT_NE(quotes, nullptr) << "a real list, no stand-in";
    EXPECT_EQ(main.GetPanelWindow(kPageDeliveryQuote), quotes);
    EXPECT_TRUE(quotes->IsWindowVisible());
    EXPECT_TRUE(quotes->GetStyle() & WS_POPUP) << "floating while the option is off";
    // A window of its own has its title bar, to be moved and closed by.
    const auto hasTitleBar = [quotes] {
      CRect frame, client;
      quotes->GetWindowRect(&frame);
      quotes->GetClientRect(&client);
      return frame.Height() - client.Height() >= ::GetSystemMetrics(SM_CYCAPTION);
    };
    EXPECT_TRUE(hasTitleBar());
    CMulLanListCtl& list = quotes->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Cell(list, 0, "prod_code"), "Au(T+D)");
    EXPECT_EQ(Cell(list, 0, "mid_ask_numb"), "6");
    EXPECT_EQ(Cell(list, 1, "bid_numb"), "10");

    // The server pushes; the broadcast thread hands the quotation over.
    EXPECT_TRUE(Has(m_server.Cmd("bsend ApiName=onRecvDeferDeliveryQuotation#instID=Au(T+D)#bidLot=30#askLot=40#"
                                 "midBidLot=50#midAskLot=60#"),
                    "OK"));
    EXPECT_TRUE(Has(m_server.Cmd("bsend ApiName=onRecvDeferDeliveryQuotation#instID=mAu(T+D)#bidLot=1#askLot=2#"
                                 "midBidLot=0#midAskLot=0#"),
                    "OK"));
    ASSERT_TRUE(InfoPumpUntil([&] { return list.GetItemCount() == 3 && Cell(list, 0, "bid_numb") == "30"; }))
        << list.GetItemCount() << " " << m_server.Log();
    EXPECT_EQ(Cell(list, 0, "mid_ask_numb"), "60");
    EXPECT_EQ(Cell(list, 2, "prod_code"), "mAu(T+D)");
    EXPECT_EQ(Cell(list, 2, "prod_name"), "") << "not in the instrument table";

    // Command 1070 of the list docks it into the main window's tabs...
    quotes->SendMessage(WM_COMMAND, kCommandDeliveryQtPlace, 0);
    EXPECT_TRUE(CConfigMgr::Instance().m_DeliveryQtInMain);
    EXPECT_TRUE(quotes->GetStyle() & WS_CHILD);
    EXPECT_NE(CDragMgr::Instance().FindHostOfPage(quotes), nullptr) << "a tab of the layout";
    CRect docked, dockedClient;
    quotes->GetWindowRect(&docked);
    quotes->GetClientRect(&dockedClient);
    EXPECT_EQ(docked.Height(), dockedClient.Height()) << "no title bar inside the tab";
    // ... and again floats it as a window of its own, shown.
    quotes->SendMessage(WM_COMMAND, kCommandDeliveryQtPlace, 0);
    EXPECT_FALSE(CConfigMgr::Instance().m_DeliveryQtInMain);
    EXPECT_TRUE(quotes->GetStyle() & WS_POPUP);
    EXPECT_TRUE(hasTitleBar()) << "floated again";
    EXPECT_EQ(CDragMgr::Instance().FindHostOfPage(quotes), nullptr);
    EXPECT_TRUE(quotes->IsWindowVisible());
    EXPECT_EQ(list.GetItemCount(), 3) << "its rows kept";
  });
}

// The position statistics the server pushes bring a wind-vane box per
// product into the top strip, beside the information bar from the right
// edge, the last one rightmost; a product's next statistics reach its box
// (37.5 shows the bar at 37) and bring no other.
TEST_F(InfoWindows, PositionStatisticsBringAWindVaneBoxPerProductBesideTheInformationBar) {
  OpenBroadcast();
  if (HasFatalFailure()) return;
  CConfigMgr::Instance().m_ShowFundInfo = true;
  Run([&](CCorvaneDlg& main) {
    EXPECT_TRUE(main.GetPositionBoxes().empty());
    auto push = [&](const char* product, const char* longShare) {
      EXPECT_TRUE(Has(m_server.Cmd(std::string("bsend ApiName=onWindVane#prod_code=") + product +
                                   "#moreStorPer=" + longShare + "#nullStorPer=40#lookPer=22.5#"),
                      "OK"));
    };
    push("Au(T+D)", "37.5");
    push("Ag(T+D)", "10");
    ASSERT_TRUE(InfoPumpUntil([&] { return main.GetPositionBoxes().size() == 2; })) << m_server.Log();
    push("Au(T+D)", "60");
    auto* gold = dynamic_cast<CWindVaneDlg*>(main.GetPositionBoxes()[0].window.get());
    ASSERT_NE(gold, nullptr);
    ASSERT_TRUE(InfoPumpUntil([&] { return gold->Bar(0).GetPosition() == 60; }));
    EXPECT_EQ(main.GetPositionBoxes().size(), 2u);
    auto* silver = dynamic_cast<CWindVaneDlg*>(main.GetPositionBoxes()[1].window.get());
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(silver->GetProduct(), "Ag(T+D)");
    EXPECT_EQ(silver->Bar(0).GetPosition(), 10);
    // Laid out at a client width of 1000.
    CRect window;
    main.GetWindowRect(&window);
    CRect client;
    main.GetClientRect(&client);
    main.SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + 1000, window.Height(),
                      SWP_NOMOVE | SWP_NOZORDER);
    auto placed = [&](CWnd& box) {
      CRect rc;
      box.GetWindowRect(&rc);
      main.ScreenToClient(&rc);
      return rc;
    };
    EXPECT_EQ(placed(*silver).left, 843) << "the last one rightmost";
    EXPECT_EQ(placed(*gold).left, 686);
    EXPECT_EQ(placed(*gold).Width(), 157);
    EXPECT_EQ(placed(*gold).Height(), 43);
    EXPECT_TRUE(silver->IsWindowVisible());
    EXPECT_EQ(placed(main.GetInfoBar()).Width(), 686);
    EXPECT_EQ(placed(main.GetInfoBar()).top, placed(*gold).top);
    // Without the information bar, no boxes.
    CConfigMgr::Instance().m_ShowFundInfo = false;
    main.SendMessage(3049, 0, 0);
    EXPECT_FALSE(gold->IsWindowVisible());
    CConfigMgr::Instance().m_ShowFundInfo = true;
  });
}

TEST_F(InfoWindows, TheStateDetailsAndTestCommandsOpenTheirRealWindowsOnce) {
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kCommandTradeState, 0);
    main.SendMessage(WM_COMMAND, kCommandContractDetails, 0);
    main.SendMessage(WM_COMMAND, kCommandTestWindow, 0);
    auto* state = dynamic_cast<CTradeStateDlg*>(main.FindCmdWnd(kCommandTradeState));
    auto* details = dynamic_cast<CContractDetailsDlg*>(main.FindCmdWnd(kCommandContractDetails));
    auto* test = dynamic_cast<CTestDlg*>(main.FindCmdWnd(kCommandTestWindow));
    ASSERT_NE(state, nullptr);
    ASSERT_NE(details, nullptr);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(state->ListOfMarket("02")->GetItemCount(), 2) << "the session's deferred instruments";
    EXPECT_EQ(details->GetList().GetItemCount(), 2);
    for (CWnd* window : {static_cast<CWnd*>(state), static_cast<CWnd*>(details), static_cast<CWnd*>(test)}) {
      EXPECT_TRUE(window->IsWindowVisible());
      EXPECT_TRUE(window->GetStyle() & WS_POPUP) << "a window of its own";
    }
    // The test window opens the broadcast replay.
    test->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEST_REPLAY, BN_CLICKED), 0);
    ASSERT_NE(test->Replay(), nullptr);
    EXPECT_TRUE(test->Replay()->IsWindowVisible());
    // Closed by its button, the window is forgotten and made anew.
    platform::test::Click(platform::test::FindControl(state->GetSafeHwnd(), IDOK));
    EXPECT_EQ(main.FindCmdWnd(kCommandTradeState), nullptr);
    main.SendMessage(WM_COMMAND, kCommandTradeState, 0);
    EXPECT_NE(main.FindCmdWnd(kCommandTradeState), nullptr);
  });
}

// The customer data from the server: three pages, each asking 1020 for its
// own part once when made, listing the answer with its formats under
// readable headings; a page's
// refresh asks once more with only its flags; shown again, nothing is asked.
TEST_F(InfoWindows, TheServerCustomerDataAsksEachPartOnceAndListsItFormatted) {
  m_server.Answer("1020",
                  "@code=00000000\n"
                  "@if req.qry_defer=1\n"
                  "@table htm_td_info\n"
                  "td_prod_code|td_long_amt|td_long_posi_avg_price|td_short_posi_avg_price\n"
                  "Au(T+D)|2|285.126|1234.5\n"
                  "Ag(T+D)|5||\n"
                  "@end\n"
                  "@endif\n"
                  "@if req.qry_storage=1\n"
                  "@table hlm_stor_info\n"
                  "s_variety_id|s_curr_amt|s_unit_cost\n"
                  "ZZ|1000|2345.678\n"
                  "@end\n"
                  "@endif\n"
                  "@if req.qry_fund=1\n"
                  "f_curr_bal=500000\n"
                  "f_offset_quota=12.345\n"
                  "@endif\n");
  Run([&](CCorvaneDlg& main) {
    const size_t before = m_server.Requests("1020").size();
    main.SendMessage(WM_COMMAND, kCommandCustomerData, 0);
    auto* window = dynamic_cast<CCurCustomDataDlg*>(main.FindCmdWnd(kCommandCustomerData));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetPages().size(), 3u);
    EXPECT_EQ(window->GetPages()[0].second, CString("持仓"));
    EXPECT_EQ(window->GetPages()[2].second, CString("资金"));
    const auto requests = m_server.Requests("1020");
    ASSERT_EQ(requests.size(), before + 3) << "one request a page";
    const char* flags[][3] = {{"1", "", ""}, {"", "1", ""}, {"", "", "1"}};
    for (int page = 0; page < 3; ++page) {
      const std::string& line = requests[before + page];
      EXPECT_EQ(shelltest::RequestField(line, "qry_defer"), flags[page][0]) << page;
      EXPECT_EQ(shelltest::RequestField(line, "qry_storage"), flags[page][1]) << page;
      EXPECT_EQ(shelltest::RequestField(line, "qry_fund"), flags[page][2]) << page;
      EXPECT_EQ(shelltest::RequestField(line, "qry_surplus"), flags[page][2]) << page;
    }
    CMulLanListCtl& positions = window->Page(0)->GetList();
    ASSERT_EQ(positions.GetItemCount(), 2);
    EXPECT_EQ(Cell(positions, 0, "prod_code"), "Au(T+D)");
    EXPECT_EQ(Cell(positions, 0, "long_posi_avg_price"), "285.13");
    EXPECT_EQ(Cell(positions, 0, "short_posi_avg_price"), "1,234.50");
    EXPECT_EQ(Cell(positions, 1, "long_amt"), "5");
    for (const char* price : {"long_posi_avg_price", "last_settle_price"})
      EXPECT_EQ(Cell(positions, 1, price), "") << "a price the server leaves out";
    CMulLanListCtl& storage = window->Page(1)->GetList();
    ASSERT_EQ(storage.GetItemCount(), 1);
    EXPECT_EQ(Cell(storage, 0, "prod_code"), "") << "a variety not in the table has no name";
    EXPECT_EQ(Cell(storage, 0, "all_amt"), "1000");
    EXPECT_EQ(Cell(storage, 0, "unit_cost"), "2,345.68");
    CMulLanListCtl& funds = window->Page(2)->GetList();
    ASSERT_EQ(funds.GetItemCount(), 1);
    EXPECT_EQ(Cell(funds, 0, "f_curr_bal"), "500,000.00");
    EXPECT_EQ(Cell(funds, 0, "f_exch_fare"), "0.00") << "an empty amount";
    EXPECT_EQ(Cell(funds, 0, "f_offset_quota"), "12.35");
    // Every heading of the three pages is a caption a customer reads, not
    // the field's key, shown whole.
    for (int page = 0; page < 3; ++page) {
      CListHeaderCtrl& header = window->Page(page)->GetList().GetListHeader();
      ASSERT_GT(header.GetItemCount(), 0) << page;
      EXPECT_EQ(controlstest::HeadingsNotWhole(header), std::vector<std::string>{}) << page;
      for (int item = 0; item < header.GetItemCount(); ++item) {
        const std::string text = controlstest::HeadingText(header, item);
        EXPECT_FALSE(text.empty()) << page << " " << item;
        EXPECT_EQ(text.find('_'), std::string::npos) << page << " " << text;
      }
    }
    // The funds page's refresh asks once, for the funds only.
    window->Page(2)->SendMessage(WM_COMMAND, window->Page(2)->GetRefreshCommand(), 0);
    const auto after = m_server.Requests("1020");
    ASSERT_EQ(after.size(), before + 4);
    EXPECT_EQ(shelltest::RequestField(after.back(), "qry_fund"), "1");
    EXPECT_EQ(shelltest::RequestField(after.back(), "qry_defer"), "");
    EXPECT_EQ(funds.GetItemCount(), 1);
    // Shown again, the window asks nothing.
    main.SendMessage(WM_COMMAND, kCommandCustomerData, 0);
    EXPECT_EQ(main.FindCmdWnd(kCommandCustomerData), window);
    EXPECT_EQ(m_server.Requests("1020").size(), before + 4);
  });
}

}  // namespace
