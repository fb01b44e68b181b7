// The order boards (kind 9) and the conditional-order window (kind 13)
// hosted in the real main window, logged in to the trading server on
// loopback: a double click on a depth board's level makes the order panel
// send the order at that level's price, and a stop loss placed in the
// conditional-order window is sent by the worker when a quote crosses it;
// the depth level under the pointer is framed on the boards' tab, which
// their shortcut's action brings to the front. The quick order (kind 12)
// and the quote-driven lists (14, 15), installed as the program installs
// them (panel_pages.cpp), are tabs of the layout: the quick order closes the whole position
// through the server, the lists follow the quote-driven records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "client/business/CustPosiCache.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QuoteCache.h"
#include "client/business/tests/fill.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/controls/DragBaseDlg.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"
#include "client/panels/BriskBuyDlg.h"
#include "client/panels/PanelsResource.h"
#include "client/panels/QuoteDrivenLists.h"
#include "client/panels/ServerPreOrderDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "client/trade/WorkThreadHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

// Tests the condition before each 10 ms pump, so one that already holds returns without pumping,
// and gives up after 300 rounds, about three seconds of pumping. The condition is evaluated once
// more for the result, so it runs at least twice and must have no side effects. The pumping is
// what lets work handed over from the worker thread reach the windows while a test waits.
bool BoardsPumpUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 300 && !condition(); ++i) platform::test::PumpFor(10);
  return condition();
}

std::string BoardsField(const std::string& line, const std::string& key) { return shelltest::RequestField(line, key); }

// Sets up one logged-in client with one instrument, one quote, one long position and one depth
// board. Much of that state lives in process-wide singletons, so whatever SetUp puts there has to
// be undone in TearDown or it reaches the next test.
class BoardsWindow : public ::testing::Test {
 protected:
  // The order matters: the server must be listening before the folder is made from its address,
  // and the tables, quote and position are filled after the login and before Run builds the main
  // window.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr& config = CConfigMgr::Instance();
    config.m_Timeout = 5;
    config.m_ShowFundInfo = false;
    config.m_AskConfirm = false;
    config.m_PreOrderConfirm = false;
    config.m_TipsAndFeedBackOrderSucceed = 0;
    config.m_TipsAndFeedBackOrderFail = 0;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDYES);
    shelltest::LogIn(m_server);
    // A fatal assertion inside LogIn returns from LogIn alone, so the failure has to be looked for
    // here before going on.
    if (HasFatalFailure()) return;
    tablefill::ResetTables();
    tablefill::AddInst("Au(T+D)", 1, 0.01, 0, 0, 1000);
    // Last, bid and ask differ on purpose: the price in a sent order then tells where it came
    // from. 280.50 can only be the ask, which the depth test expects, and 280.30 the last price,
    // which the quick order test expects.
    QuoteRecord quote;
    quote.key = InstKey("Au(T+D)");
    quote.SetField(QuoteRecord::kLast, 280.3);
    quote.SetField(QuoteRecord::kBid1, 280.2);
    quote.SetField(QuoteRecord::kAsk1, 280.5);
    quote.SetField(QuoteRecord::kLowLimit, 260);
    quote.SetField(QuoteRecord::kHighLimit, 300);
    CQuoteCache::Instance().UpdateQuote(quote);
    PosiEntry held(InstKey("Au(T+D)"));
    // Three lots, all usable. The stop loss sells two of them and the quick order closes all
    // three, so the two tests expect different amounts from the same position.
    held.longSide.counts[kPosiAmount] = 3;
    held.longSide.counts[kPosiCanUse] = 3;
    CCustPosiCache::Instance().PutPosition(held, false);
    CPreOrderMgr::Instance().ClearPreOrders();
    // The purchase from the depth board arrives as 4041, the sales that close the long position as
    // 4043. Both need an answer prepared before a test sends them.
    m_server.Answer("4041", "rsp_msg=委托成功\nlocal_order_no=L${seq}\n");
    m_server.Answer("4043", "rsp_msg=委托成功\nlocal_order_no=L${seq}\n");
    // One board position: the depth board of Au(T+D).
    std::string path = config.GetSettingIniPath("Panel");
    // Outside Windows a backslash is an ordinary character in a path, so without this parent_path
    // would not find the folder to create.
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the main window is built.
    std::ofstream(path, std::ios::binary) << "[Trade]\nnum=1\nwidth=250\nheight=176\nlock=0\ninst=Au(T+D)∧\n"
                                          << "ExchangeID=1∧\ntype=1∧\n";
  }
  // Runs even when SetUp stopped early, so each step must also work on state that was never
  // filled.
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    CPreOrderMgr::Instance().ClearPreOrders();
    CCustPosiCache::Instance().Clear();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CAppContext::Instance().SetStartMode(1);
  }
  // An ASSERT in the body leaves the lambda and not the test, so anything that depends on it
  // belongs inside the same body.
  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  // Declared before the folder and therefore destroyed after it.
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(BoardsWindow, ADepthLevelDoubleClickMakesTheOrderPanelSendAtThatLevel) {
  Run([&](CCorvaneDlg& main) {
    CTradeBlockPanelDlg& boards = main.GetOrderBoards();
    ASSERT_EQ(main.GetPanelWindow(kPageOrderBoards), &boards);
    ASSERT_EQ(boards.GetBoards().size(), 1u);
    CDepthQtBlockDlg* depth = boards.GetBoards()[0].depth;
    ASSERT_EQ(boards.GetBoards()[0].shown, depth);
    // No price is set here, so the 280.50 in the request has to come from the level clicked, while
    // the amount of 2 is carried over from this order.
    OrderParam typed;
    typed.key = InstKey("Au(T+D)");
    typed.tradeType.Set(0, 3);
    typed.amount = 2;
    depth->LoadFromOrder(typed);
    // The message is handed straight to PreTranslateMessage instead of being posted, so the order
    // has been sent by the time the call returns and the requests can be read without pumping.
    MSG click = {::GetDlgItem(depth->m_hWnd, CDepthQtBlockDlg::kFirstLevelId + 10), WM_LBUTTONDBLCLK, 0, 0, 0, {}};
    ASSERT_TRUE(depth->PreTranslateMessage(&click));  // the best ask: a purchase
    const std::vector<std::string> orders = m_server.Requests("4041");
    ASSERT_EQ(orders.size(), 1u) << MessageBoxStandIn::LastText() << m_server.Log();
    EXPECT_EQ(BoardsField(orders[0], "prod_code"), "Au(T+D)");
    EXPECT_EQ(BoardsField(orders[0], "bs"), "b");
    EXPECT_EQ(BoardsField(orders[0], "entr_amount"), "2");
    EXPECT_EQ(BoardsField(orders[0], "entr_price"), "280.50000000");
  });
}

TEST_F(BoardsWindow, TheDepthLevelUnderThePointerIsFramedInTheMainWindow) {
  Run([&](CCorvaneDlg& main) {
    // Brought to the front of its tab panel, beside the order entry, by its
    // shortcut's action.
    CTradeBlockPanelDlg& boards = main.GetOrderBoards();
    // Sharing a host with the order entry means the boards can be hidden behind another tab, which
    // is why they are activated before the pointer is moved.
    ASSERT_EQ(CDragMgr::Instance().FindHostOfPage(&boards),
              CDragMgr::Instance().FindHostOfPage(main.GetPanelWindow(kPageTrade)));
    CMsgNotifyMgr::Instance().Notify(kGroupDraggablePages, kMsgActivatePageKind, kPageOrderBoards, 0);
    platform::test::Pump();
    ASSERT_TRUE(::IsWindowVisible(boards.m_hWnd));
    CDepthQtBlockDlg* depth = boards.GetBoards()[0].depth;
    ASSERT_TRUE(::IsWindowVisible(depth->m_hWnd));
    // Gives screen coordinates, as MouseMove is also fed with the board's screen rectangle below.
    auto centre = [&](UINT id) {
      const RECT r = platform::test::ScreenRect(::GetDlgItem(depth->m_hWnd, id));
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const POINT ask = centre(CDepthQtBlockDlg::kFirstLevelId + 11);  // the best ask's quantity
    platform::test::MouseMove(ask.x, ask.y);
    // Each level has two adjacent controls, price and quantity: offsets 10 and 11 both belong to
    // level 5, since 11 / 2 is 5. The move takes effect through the message loop, hence the wait.
    ASSERT_TRUE(BoardsPumpUntil([&] { return depth->GetHoverLevel() == 5; })) << depth->GetHoverLevel();
    const RECT board = platform::test::ScreenRect(depth->m_hWnd);
    // One pixel inside the board's corner is still on the board but on no level, so the hover
    // level must fall back to -1.
    platform::test::MouseMove(board.left + 1, board.top + 1);
    EXPECT_TRUE(BoardsPumpUntil([&] { return depth->GetHoverLevel() == -1; })) << depth->GetHoverLevel();
  });
}

TEST_F(BoardsWindow, AStopLossFromTheConditionWindowIsSentWhenAQuoteCrossesIt) {
  Run([&](CCorvaneDlg& main) {
    // The worker that sends fired pre-orders, as after a login.
    InstallTradeHandlingServices();
    CWorkThreadHandler::Instance().BeginThread();
    CConDlg& window = main.GetConditionOrders();
    ASSERT_EQ(main.GetPanelWindow(13), &window);
    CPreBuy& page = window.GetStopPage();
    // The control found by id is a container; the text goes into its first child window.
    auto type = [&](int id, const char* text) {
      ::SetWindowText(::GetWindow(platform::test::FindControl(page.m_hWnd, id), GW_CHILD), text);
    };
    page.SelectInst(InstKey("Au(T+D)"));
    type(IDC_CON_AMOUNT, "2");
    // With the profit price at 0 the loss price is the one trigger, and exactly one pre-order is
    // expected in the store.
    type(IDC_CON_PROFIT_PRICE, "0");
    type(IDC_CON_LOSS_PRICE, "275");
    page.Place();
    std::vector<PreOrderInfo> stored;
    CPreOrderMgr::Instance().CollectPreOrders(stored, 6);
    ASSERT_EQ(stored.size(), 1u) << MessageBoxStandIn::LastText();
    // Placing the stop loss stores it on the client; nothing may reach the server while the last
    // price is 280.3, above the trigger of 275.
    EXPECT_TRUE(m_server.Requests("4043").empty());
    // The last price falls to the trigger.
    QuoteRecord quote;
    quote.key = InstKey("Au(T+D)");
    // Filled from the cache by its key, so the bid, ask and limits stay as they were and the last
    // price alone changes.
    ASSERT_TRUE(CQuoteCache::Instance().FindQuote(quote));
    quote.SetField(QuoteRecord::kLast, 274.9);
    // The cache is updated first, so it already holds 274.9 when the manager checks the same quote
    // against the trigger of 275.
    CQuoteCache::Instance().UpdateQuote(quote);
    CPreOrderMgr::Instance().HandleRevQuotation(quote);
    // The order is sent from the worker thread, so it can arrive some time after
    // HandleRevQuotation returns.
    ASSERT_TRUE(BoardsPumpUntil([&] { return m_server.Requests("4043").size() == 1; })) << m_server.Log();
    const std::string order = m_server.Requests("4043")[0];
    EXPECT_EQ(BoardsField(order, "bs"), "s") << "the long position is sold";
    EXPECT_EQ(BoardsField(order, "entr_amount"), "2");
  });
}

// Adds a second instrument and the load-all setting before any main window exists, so that the
// quote-driven lists have a row to show.
class PanelPagesWindow : public BoardsWindow {
 protected:
  void SetUp() override {
    BoardsWindow::SetUp();
    // A fatal failure in the base SetUp returns from that function alone and must be checked again
    // here.
    if (HasFatalFailure()) return;
    tablefill::AddInst("Au100g", 6, 0.01);
    CConfigMgr::Instance().m_QtLoadAllInst = true;
  }
  void TearDown() override {
    CConfigMgr::Instance().m_QtLoadAllInst = false;
    BoardsWindow::TearDown();
  }
};

TEST_F(PanelPagesWindow, TheQuickOrderAndTheQuoteDrivenListsAreRealTabsOfTheLayout) {
  Run([&](CCorvaneDlg& main) {
    // The cast gives null both for a missing page and for one of another class, so the checks
    // below cover the two cases.
    auto* quick = dynamic_cast<CBriskBuyDlg*>(main.GetPanelWindow(kPageQuickOrder));
    auto* deals = dynamic_cast<CQuoDealQuotation*>(main.GetPanelWindow(kPageQuoteDeals));
    auto* prices = dynamic_cast<CQuoQuotation*>(main.GetPanelWindow(kPageQuotedPrices));
    ASSERT_NE(quick, nullptr) << "a real page, no stand-in";
    ASSERT_NE(deals, nullptr);
    ASSERT_NE(prices, nullptr);
    for (CWnd* page : std::initializer_list<CWnd*>{quick, deals, prices}) {
      EXPECT_NE(CDragMgr::Instance().FindHostOfPage(page), nullptr) << "a tab of the layout";
      // Starts at -1 so that a page whose kind is not filled in fails the check.
      int kind = -1;
      main.GetPanelKind(page, kind);
      EXPECT_GE(kind, 12);
    }
    TabPageList pages;
    main.GetPagesOfKinds(pages, {kPageQuickOrder, kPageQuoteDeals, kPageQuotedPrices});
    ASSERT_EQ(pages.size(), 3u);
    // rfind from position 0 matches at the start alone: the quick order's title may go on after
    // its name, while the other two are compared whole.
    EXPECT_EQ(std::string(pages[0].second.GetString()).rfind("闪电下单", 0), 0u) << pages[0].second.GetString();
    EXPECT_EQ(std::string(pages[1].second.GetString()), "报价成交行情");
    EXPECT_EQ(std::string(pages[2].second.GetString()), "报价行情");

    // The whole long position closed from the quick order, through tradesrv.
    quick->LoadInstrument(InstKey("Au(T+D)"));
    EXPECT_EQ(quick->GetOpenCloseKind(), 4) << "nothing to open, a long position";
    CGroupRadio& fractions = quick->GetFractions();
    ASSERT_TRUE(fractions.IsWindowEnabled());
    // The choice of fraction has to come before the sale, as it sets the amount: all three usable
    // lots. Both messages are sent, not posted, so the request is there to read right after.
    fractions.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), LPARAM(fractions.GetItem(1004)->m_hWnd));
    quick->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRISK_SELL, BN_CLICKED), 0);
    const std::vector<std::string> orders = m_server.Requests("4043");
    ASSERT_EQ(orders.size(), 1u) << MessageBoxStandIn::LastText() << m_server.Log();
    EXPECT_EQ(BoardsField(orders[0], "prod_code"), "Au(T+D)");
    EXPECT_EQ(BoardsField(orders[0], "bs"), "s");
    EXPECT_EQ(BoardsField(orders[0], "offset_flag"), "1") << "a close";
    EXPECT_EQ(BoardsField(orders[0], "entr_amount"), "3");
    EXPECT_EQ(BoardsField(orders[0], "entr_price"), "280.30000000") << "the last price";
    EXPECT_EQ(CConfigMgr::Instance().GetLastOrderInst(), "Au(T+D)");

    // The quote-driven lists: zeros, then the stand-in producer's records.
    CMulLanListCtl& priceList = prices->GetList();
    // One row although two instruments are in the tables: Au100g is listed and Au(T+D) is not.
    ASSERT_EQ(priceList.GetItemCount(), 1);
    EXPECT_EQ(priceList.GetCellTextById(0, "askPrice"), "0.00");
    QuotePriceRecord quoted;
    quoted.key = InstKey("Au100g");
    quoted.askPrice = 301.25;
    quoted.bidPrice = 301.05;
    // The cell is read without pumping, so publishing has to update the list before it returns.
    // The ask, bid and deal prices all differ, so a value in the wrong column would show.
    PublishQuotedPrice(quoted);
    EXPECT_EQ(priceList.GetCellTextById(0, "askPrice"), "301.25");
    QuotedDealRecord deal;
    deal.key = InstKey("Au100g");
    deal.lastPrice = 301.15;
    PublishQuotedDeal(deal);
    EXPECT_EQ(deals->GetList().GetCellTextById(0, "lastPrice"), "301.15");
  });
}

// A change of the shortcut keys retitles every tab of the layout; the quick
// order and the two quote-driven lists, which share no page kind of their
// own, keep the titles they had.
TEST_F(PanelPagesWindow, TheQuickOrderAndTheQuoteDrivenListsKeepTheirTitlesWhenTheShortcutsChange) {
  Run([&](CCorvaneDlg& main) {
    const struct {
      int kind;
      const char* name;
    } pages[] = {{kPageQuickOrder, "闪电下单"}, {kPageQuoteDeals, "报价成交行情"}, {kPageQuotedPrices, "报价行情"}};
    // A page without a tab gives a text that matches no expected name, so it fails the prefix
    // check instead of crashing.
    auto title = [&](int kind) {
      CWnd* page = main.GetPanelWindow(kind);
      auto* tabs = page ? dynamic_cast<CMyTabCtrl*>(page->GetParent()) : nullptr;
      if (!tabs) return std::string("(no tab)");
      CString text = tabs->GetTabText(tabs->IndexOfWindow(page));
      text.Trim();
      return std::string(text.GetString());
    };
    std::vector<std::string> before;
    for (const auto& p : pages) {
      before.push_back(title(p.kind));
      EXPECT_EQ(before.back().rfind(p.name, 0), 0u) << before.back();
    }
    CMsgNotifyMgr::Instance().Notify(kGroupDraggablePages, kMsgShortcutsChanged, 0, 0);
    // Compared with the title read earlier and not with the bare name, so whatever follows the
    // name must survive too.
    for (size_t i = 0; i < std::size(pages); ++i) EXPECT_EQ(title(pages[i].kind), before[i]) << pages[i].name;
  });
}

// The server's conditional orders are the layout's tab of kind 6 beside
// the local ones; its refresh button queries the server through the trade
// handler on the worker thread and lists the answer.
TEST_F(PanelPagesWindow, TheServersConditionalOrdersAreATabOfTheLayoutThatQueriesTheServer) {
  // Prepared before the window opens. The first field of the row, SV7, is what the serial_no
  // column must show at the end.
  m_server.Answer("4074",
                  "@list alm_result\n"
                  "SV7|a|b|0|M7|4041|Au(T+D)|280.5|2|9|0|2|281|0|0|0|09:30:05.123|x|x|x|x|x|x|x|x|x|1|ok|7|O7\n"
                  "@end\n");
  Run([&](CCorvaneDlg& main) {
    auto* orders = dynamic_cast<CServerPreOrderFlowDlg*>(main.GetPanelWindow(kPageServerPreOrders));
    ASSERT_NE(orders, nullptr) << "a real page";
    CWnd* host = CDragMgr::Instance().FindHostOfPage(orders);
    ASSERT_NE(host, nullptr) << "a tab of the layout";
    EXPECT_EQ(host, CDragMgr::Instance().FindHostOfPage(main.GetPanelWindow(kPagePreOrder)))
        << "beside the local conditional orders";
    int kind = -1;
    main.GetPanelKind(orders, kind);
    EXPECT_EQ(kind, kPageServerPreOrders);
    TabPageList pages;
    main.GetPagesOfKinds(pages, {kPageServerPreOrders});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(std::string(pages[0].second.GetString()).rfind("服务器预埋单", 0), 0u) << pages[0].second.GetString();
    // Zero requests at this point makes the single one counted at the end the work of the button.
    EXPECT_TRUE(m_server.Requests("4074").empty()) << "nothing is asked before the user asks";
    // The button is a child of the page's bar, so both the lookup and the click go to the bar's
    // window.
    HWND refresh = ::GetDlgItem(orders->Bar().GetSafeHwnd(), kIdSerRefresh);
    ASSERT_NE(refresh, nullptr);
    CWorkThreadHandler::Instance().BeginThread();
    ::SendMessage(orders->Bar().GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kIdSerRefresh, BN_CLICKED), LPARAM(refresh));
    // The query runs on the worker, so the row appears only after a while, with this thread
    // pumping.
    ASSERT_TRUE(BoardsPumpUntil([&] { return orders->GetList().GetItemCount() == 1; })) << m_server.Log();
    CWorkThreadHandler::Instance().Stop();
    EXPECT_EQ(m_server.Requests("4074").size(), 1u) << m_server.Log();
    EXPECT_EQ(std::string(orders->GetList().GetCellTextById(0, "serial_no").GetString()), "SV7");
  });
}

}  // namespace
