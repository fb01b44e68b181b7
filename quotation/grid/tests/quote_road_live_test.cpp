// End to end on loopback: a quote table asks the simulated quote server
// for the real-time data of its rows through the quote communication
// library, as the market program does, and its cells show the answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "platform/idtable.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/grid/CompositeRanking.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/grid/QVGridTable.h"
#include "support.h"
#include "tradeapi/tests/support.h"

namespace {

commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
CQVGridTable* g_table = nullptr;
CQVGridTable* g_otherTable = nullptr;  // a second table of the frame, when there is one
int g_ready = 0;
int g_answers = 0;
int g_pushes = 0;
std::string g_ranking;  // the last composite ranking answer

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
    if (notify->kind == quotepackets::NotifyReady) ++g_ready;
    return g_manager->OnCommData(g_session, wParam, lParam);
  }
  if (message == WM_TIMER) {
    reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The table's frame: hands every answer of the session to the table.
LRESULT CALLBACK Frame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* notify = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const BYTE*>(platform::Resolve(notify->data));
    const int type = data && notify->done >= 20 ? quotepackets::ReadU16(data) : 0;
    if (type == 0x0205) {
      g_ranking.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(notify->done));
      ++g_answers;
    } else if (g_table && type == 0x0A01) {
      ++g_pushes;
      g_table->OnCommNotify(4, data, static_cast<size_t>(notify->done));
      if (g_otherTable) g_otherTable->OnCommNotify(4, data, static_cast<size_t>(notify->done));
    } else if (g_table && (type == 0x0201 || type == 0x0203)) {
      ++g_answers;
      g_table->OnCommNotify(4, data, static_cast<size_t>(notify->done));
      if (g_otherTable) g_otherTable->OnCommNotify(4, data, static_cast<size_t>(notify->done));
    }
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class SessionFrame : public commlink::SessionFrame {
 public:
  void PostToFrame(int parameter, LPARAM value) override {
    if (parameter == commlink::LoginDoneOffset) loginValue = value;
  }
  void PostRequestPackets(int, const std::vector<std::vector<uint8_t>>&, int) override {}
  LPARAM loginValue = 0;
};

// The tables post their requests straight to the session.
class SessionRequests : public QuoteRequests {
 public:
  SessionRequests() { InstallQuoteRequests(this); }
  ~SessionRequests() override { InstallQuoteRequests(nullptr); }
  bool PostRequestPackets(BYTE, const std::vector<RequestPacket>& packets, int) override {
    for (const RequestPacket& packet : packets)
      sent += g_session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1) > 0;
    return true;
  }
  // The push subscription (0x0A01) of the instruments, as the program's
  // batch builds it.
  bool PostPushStocks(BYTE serial, const std::vector<CodeInfo>& stocks, int option) override {
    RequestPacket packet(20 + 8 * stocks.size(), 0);
    packet[0] = 0x01;
    packet[1] = 0x0A;
    packet[2] = serial;
    const uint16_t count = static_cast<uint16_t>(stocks.size());
    std::memcpy(packet.data() + 16, &count, 2);
    for (size_t i = 0; i < stocks.size(); ++i) std::memcpy(packet.data() + 20 + 8 * i, &stocks[i], 8);
    pushOptions.push_back(option);
    return g_session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1) > 0;
  }
  int sent = 0;
  std::vector<int> pushOptions;
};

std::string ProgramFolderOfTest() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}

HWND MakeWindow(const char* type, WNDPROC procedure) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = type;
  RegisterClass(&windowClass);
  return CreateWindowEx(0, type, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

template <class Done>
bool Pump(Done done, std::chrono::steady_clock::time_point deadline) {
  MSG message;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return done();
}

// The server with gold and silver of the Shanghai gold spot bourse, a session
// logged in to it and a table frame that hears the session's answers.
class QuoteRoadLive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gold with three minutes of its day, silver with none (its prices are
    // the previous close).
    ASSERT_TRUE(testsupport::WriteFile(serverDir.File("instruments.txt"),
                                       "24833 AU9999 gold 39000\n24833 AG9999 silver 5320\n"));
    ASSERT_TRUE(testsupport::WriteFile(serverDir.File("trend-AU9999.txt"), "39100 5\n39200 3\n38900 2\n"));
    // on a port the server picks itself and names in its port file
    ASSERT_TRUE(
        server.Start({ProgramFolderOfTest() + "quotesrv", "--port", "0", "--port-file", serverDir.File("quotesrv.port"),
                      "--data", serverDir.File(""), "--trend-points", "3", "--log", serverDir.File("server.log")},
                     serverDir.File("out.log")));
    const int port = testsupport::PortOfPortFile(serverDir.File("quotesrv.port"), 10000);
    ASSERT_GT(port, 0);
    const CString file = folder.path + "Communication.ini";
    siteconfig::ConnectInfo entry{};
    std::strcpy(entry.name, "行情一");
    std::strcpy(entry.address, "127.0.0.1");
    std::strcpy(entry.user, "trader");
    entry.port = static_cast<uint16_t>(port);
    ASSERT_TRUE(siteconfig::WriteServerEntry(entry, file));
    ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));

    route = MakeWindow("QuoteRoadRoute", Route);
    manager.SetConfigurationFile(static_cast<const char*>(file));
    session = std::make_unique<commlink::QuoteSession>(manager, &frame);
    g_manager = &manager;
    g_session = session.get();
    g_ready = g_answers = g_pushes = 0;
    commlink::CommThreadData* holder = manager.CreateHolder(1, route);
    ASSERT_TRUE(holder && holder->connection) << "the library loads and takes its settings";
    holder->countdown = 0;
    holder->Tick();
    ASSERT_TRUE(Pump([] { return g_ready > 0; }, Deadline())) << Log();
    tableFrame = MakeWindow("QuoteRoadFrame", Frame);
    session->AddCommDataReceiver(tableFrame);

    CodeInfo gold{};
    gold.type = static_cast<short>(0x6101);
    std::memcpy(gold.code, "AU9999", 6);
    CodeInfo silver = gold;
    std::memcpy(silver.code, "AG9999", 6);
    CodeInfo platinum = gold;
    std::memcpy(platinum.code, "PT9995", 6);
    au = GetStockByCodeInfo(&gold, 0);
    ag = GetStockByCodeInfo(&silver, 0);
    pt = GetStockByCodeInfo(&platinum, 0);
    ASSERT_TRUE(au && ag && pt);
    au->prevClose = 39000;
    ag->prevClose = 5320;
  }
  void TearDown() override {
    g_table = g_otherTable = nullptr;
    server.Stop();
    manager.Shutdown();
    if (tableFrame) DestroyWindow(tableFrame);
    if (route) DestroyWindow(route);
  }
  // A table of gold and silver (in this order, or the rows given) with 名称,
  // 现价, 开盘, 最高 and 最低 (with 代码 after 名称 when asked, and a last
  // column when given).
  CQVGridTable* MakeTable(bool paged, bool code = false, std::vector<StockUserInfo*> listed = {}, int last = 0) {
    CQVGridTable* table = new CQVGridTable;
    table->AddColumn(ColumnId::Name);
    if (code) table->AddColumn(ColumnId::Code);
    table->AddColumn(ColumnId::Price);
    for (int id : {10048, 10053, 10054}) table->AddColumn(id);
    if (last) table->AddColumn(last);
    table->SetPaging(paged);
    EXPECT_NE(0u, table->Create(CRect(0, 0, 400, 300), &host, 0));
    GridTableInit setup;
    table->InitTable(setup);
    CArray<StockUserInfo*, StockUserInfo*> rows;
    if (listed.empty()) listed = {au, ag};
    for (StockUserInfo* stock : listed) rows.Add(stock);
    table->SetRowStocks(rows);
    GridTableInit fill;
    fill.options = TableInit::RowList;
    table->InitTable(fill);
    g_table = table;
    return table;
  }
  struct Case {
    int row, id;
    const char* text;  // sign character and price
  };
  void ExpectCells(CQVGridTable* table, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const CString text = table->GetItemText(c.row, table->FindColumnIndex(c.id));
      ASSERT_GT(text.GetLength(), 1) << c.row << " " << c.id;
      EXPECT_EQ(text[0], c.text[0]) << c.row << " " << c.id << " " << std::string(text);
      EXPECT_DOUBLE_EQ(std::atof(text.Mid(1)), std::atof(c.text + 1)) << c.row << " " << c.id;
    }
  }
  static std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(30);
  }
  std::string Log() { return testsupport::ReadFile(serverDir.File("server.log")); }

  TestLook look;
  TempProgramFolder folder;
  HostWindow host;
  TestMarket market{0x6101, {"AU9999", "AG9999", "PT9995"}};  // platinum the server does not serve
  testsupport::TempDir serverDir;
  testsupport::Child server;
  HWND route = nullptr;
  HWND tableFrame = nullptr;
  commlink::CCommDataManager manager;
  SessionFrame frame;
  std::unique_ptr<commlink::QuoteSession> session;
  SessionRequests requests;
  StockUserInfo* au = nullptr;
  StockUserInfo* ag = nullptr;
  StockUserInfo* pt = nullptr;
};

TEST_F(QuoteRoadLive, ATableShowsTheServersRealTimeData) {
  CQVGridTable* table = MakeTable(false);
  table->RequestRealTimeData();
  EXPECT_EQ(requests.sent, 1);
  EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  ExpectCells(table, {
                         {1, ColumnId::Price, "-38.9"},
                         {1, 10048, "+39.1"},
                         {1, 10053, "+39.2"},
                         {1, 10054, "-38.9"},
                         {2, ColumnId::Price, " 5.32"},
                         {2, 10048, " 5.32"},
                         {2, 10053, " 5.32"},
                         {2, 10054, " 5.32"},
                     });
}

TEST_F(QuoteRoadLive, ATableSortedByTheServerShowsItsPageInTheServersOrder) {
  CQVGridTable* table = MakeTable(true);
  table->SetSettingKind(0x200);  // a block: the server sorts the listed codes
  HostWindow page;
  table->m_pDropTargetWnd = &page;
  table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), TRUE);
  ASSERT_NE(nullptr, table->GetCurRowData());
  table->RequestRealTimeData();
  EXPECT_EQ(requests.sent, 1);
  EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  EXPECT_NE(Log().find("REQ 0x0203"), std::string::npos) << Log();
  ASSERT_NE(table->GetRowStock(1), nullptr);
  EXPECT_STREQ("AG9999", table->GetRowStock(1)->GetCode()) << "silver's 5.32 first when rising";
  EXPECT_STREQ("AU9999", table->GetRowStock(2)->GetCode());
  ExpectCells(table, {{1, ColumnId::Price, " 5.32"}, {2, ColumnId::Price, "-38.9"}, {2, 10053, "+39.2"}});

  // Falling: gold first.
  g_answers = 0;
  table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), FALSE);
  table->RequestRealTimeData();
  EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  EXPECT_STREQ("AU9999", table->GetRowStock(1)->GetCode());
  EXPECT_STREQ("AG9999", table->GetRowStock(2)->GetCode());
  table->m_pDropTargetWnd = nullptr;
}

// The server's sorted page chose the table's rows: their pushes are
// subscribed anew (an empty batch with option 0x402), the server pushes
// them and the rows take the pushes in their sorted order. An unsorted
// table's real-time answer renews nothing.
TEST_F(QuoteRoadLive, TheRowsOfASortedPageAreSubscribedAndTakeTheServersPushes) {
  CQVGridTable* table = MakeTable(true);
  HostWindow page;
  table->m_pDropTargetWnd = &page;
  table->RequestRealTimeData();
  ASSERT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  EXPECT_TRUE(requests.pushOptions.empty()) << "a real-time answer";

  g_answers = 0;
  table->SetSettingKind(0x200);  // a block: the server sorts the listed codes
  table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), FALSE);
  table->RequestRealTimeData();
  ASSERT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  EXPECT_EQ(requests.pushOptions, std::vector<int>{0x402});
  // the pushes that follow fill the sorted rows again
  const int price = table->FindColumnIndex(ColumnId::Price);
  if (g_pushes == 0) table->SetItemText(1, price, "");
  ASSERT_TRUE(Pump([] { return g_pushes > 0; }, Deadline())) << Log();
  ExpectCells(table, {{1, ColumnId::Price, "-38.9"}});
  const std::string log = Log();
  const size_t sorted = log.find("REQ 0x0203");
  ASSERT_NE(sorted, std::string::npos) << log;
  EXPECT_NE(log.find("REQ 0x0A01 36", sorted), std::string::npos) << "gold and silver: " << log;
  EXPECT_STREQ("AU9999", table->GetRowStock(1)->GetCode());
  EXPECT_STREQ("AG9999", table->GetRowStock(2)->GetCode());
  EXPECT_EQ(table->GetItemText(1, table->FindColumnIndex(ColumnId::Name)), CString(au->GetName()));
  table->m_pDropTargetWnd = nullptr;
}

// Two tables sorted by the server, gold's and then silver's (which the
// server does not push: it has no minute today). The session has one
// subscription of pushes, so the one each sorted page renews carries the
// rows of both tables, and the pushes after silver's page still fill the
// gold table's row.
TEST_F(QuoteRoadLive, TwoTablesSortedByTheServerBothKeepTheirRowsInThePushes) {
  CQVGridTable* gold = MakeTable(true, false, {au});
  CQVGridTable* silver = MakeTable(true, false, {ag});
  g_table = gold;
  g_otherTable = silver;
  HostWindow goldPage, silverPage;
  gold->m_pDropTargetWnd = &goldPage;
  silver->m_pDropTargetWnd = &silverPage;
  for (CQVGridTable* table : {gold, silver}) {
    table->SetSettingKind(0x200);  // a block: the server sorts the listed codes
    table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), FALSE);
    g_answers = 0;
    table->RequestRealTimeData();
    ASSERT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  }
  ASSERT_EQ(requests.pushOptions, (std::vector<int>{0x402, 0x402})) << "each sorted page renewed the subscription";
  // the three pushes of the subscription silver's page renewed (the earlier
  // ones came before its answer) fill the gold row again
  gold->SetItemText(1, gold->FindColumnIndex(ColumnId::Price), "");
  const int before = g_pushes;
  ASSERT_TRUE(Pump([&] { return g_pushes >= before + 3; }, Deadline())) << Log();
  ExpectCells(gold, {{1, ColumnId::Price, "-38.9"}});
  const std::string log = Log();
  const size_t last = log.rfind("REQ 0x0A01 ");
  ASSERT_NE(last, std::string::npos) << log;
  EXPECT_EQ(last, log.rfind("REQ 0x0A01 36")) << "gold and silver: " << log;
  EXPECT_GT(last, log.rfind("REQ 0x0203")) << log;
  gold->m_pDropTargetWnd = silver->m_pDropTargetWnd = nullptr;
}

// The session's one subscription names every view's instruments once: the
// table's gold and the silver another view (a chart page) shows, gold named
// by both. A request the session sent last is not sent again, a new sender
// (a new session) sends it anyway, and only the owner of the sender takes
// it back.
TEST_F(QuoteRoadLive, TheSubscriptionNamesEveryViewsInstrumentsOnceAndIsNotSentTwice) {
  MakeTable(false, false, {au});
  PushSubscription& subscription = GetPushSubscription();
  const int view = 0, link = 0, other = 0;
  subscription.SetViewStocks(&view, {ag->codeInfo, au->codeInfo});
  EXPECT_EQ(0, subscription.Renew()) << "no sender yet";
  auto sender = [](const std::vector<uint8_t>& request) {
    return g_session->SendToConnection(request.data(), static_cast<int>(request.size()), 0, 1) > 0;
  };
  auto subscribed = [&](const std::string& codes) {
    int n = 0;
    const std::string line = "SUBSCRIBED 0x0A01 " + codes + "\n";
    const std::string log = Log();
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  subscription.SetSender(&link, sender);
  EXPECT_EQ(2, subscription.Renew());
  ASSERT_TRUE(Pump([&] { return subscribed("AU9999 AG9999") == 1; }, Deadline())) << Log();
  EXPECT_EQ(0, subscription.Renew()) << "the same request again";
  subscription.SetViewStocks(&view, {});  // the chart page closed
  EXPECT_EQ(1, subscription.Renew());
  ASSERT_TRUE(Pump([&] { return subscribed("AU9999") == 1; }, Deadline())) << Log();
  EXPECT_EQ(1, subscribed("AU9999 AG9999")) << "the repeated request stayed: " << Log();
  subscription.SetSender(&link, sender);  // the session anew
  EXPECT_EQ(1, subscription.Renew());
  ASSERT_TRUE(Pump([&] { return subscribed("AU9999") == 2; }, Deadline())) << Log();
  subscription.DropSender(&other);
  EXPECT_TRUE(subscription.HasSender());
  subscription.DropSender(&link);
  EXPECT_FALSE(subscription.HasSender());
}

// The request on the wire: the head of type 0x0A01 with serial 0 and market
// 1 (byte 3, four times), the count at 16, the codes each once, 8 zero bytes.
TEST(PushSubscriptionRequest, IsTheBatchesSubscriptionOfTheCodesEachOnce) {
  CodeInfo gold{}, silver{};
  gold.type = 0x6100;
  std::strncpy(gold.code, "AU9999", sizeof gold.code);
  silver.type = 0x6100;
  std::strncpy(silver.code, "AG9999", sizeof silver.code);
  const std::vector<uint8_t> request = PushSubscription::BuildRequest({gold, silver, gold});
  ASSERT_EQ(28u + 8 * 2, request.size());
  EXPECT_EQ(0x01, request[0]);
  EXPECT_EQ(0x0A, request[1]);
  EXPECT_EQ(0, request[2]);
  EXPECT_EQ(4, request[3]);
  for (size_t at = 4; at < 16; ++at) EXPECT_EQ(0, request[at]) << at;
  EXPECT_EQ(2, request[16] | request[17] << 8);
  EXPECT_EQ(0, request[18] | request[19] << 8);
  EXPECT_EQ(0, std::memcmp(request.data() + 20, &gold, sizeof gold));
  EXPECT_EQ(0, std::memcmp(request.data() + 28, &silver, sizeof silver));
  for (size_t at = 36; at < request.size(); ++at) EXPECT_EQ(0, request[at]) << at;
}

// A block's later page sorted by the server holds the positions after the
// first page's of the whole block's ranking: silver, then gold when rising,
// one instrument a page.
TEST_F(QuoteRoadLive, ABlocksSecondPageSortedByTheServerHoldsTheNextPositionsOfTheWholeBlock) {
  CQVGridTable* table = MakeTable(true);
  table->SetSettingKind(0x200);
  HostWindow page;
  table->m_pDropTargetWnd = &page;
  for (int height = 300; height > 10 && table->GetPageCount() < 2; height -= 4) table->MoveWindow(0, 0, 400, height);
  ASSERT_EQ(2, table->GetPageCount()) << "a row a page";
  table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), TRUE);
  table->GoToRow(2, 1);
  ASSERT_NE(nullptr, table->GetCurRowData());
  ASSERT_EQ(2, table->GetCurRowData()->firstRow) << "the second page";
  table->RequestRealTimeData();
  EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  ASSERT_NE(table->GetRowStock(1), nullptr);
  EXPECT_STREQ("AU9999", table->GetRowStock(1)->GetCode()) << "the second position: gold's 389.00";
  ExpectCells(table, {{1, ColumnId::Price, "-38.9"}});
  table->m_pDropTargetWnd = nullptr;
}

// A block of platinum, gold and silver, one a page, whose server ranks only
// gold and silver: the answer on the second page keeps that page (its rows
// the second position, gold when rising), and the next request still lists
// the whole block.
TEST_F(QuoteRoadLive, ABlockTheServerRanksFewerOfKeepsThePageShownAndAsksForTheWholeBlock) {
  CQVGridTable* table = MakeTable(true, false, {pt, au, ag});
  table->SetSettingKind(0x200);
  HostWindow page;
  table->m_pDropTargetWnd = &page;
  for (int height = 300; height > 10 && table->GetPageCount() < 3; height -= 4) table->MoveWindow(0, 0, 400, height);
  ASSERT_EQ(3, table->GetPageCount()) << "a row a page";
  table->SetSortColumn(table->FindColumnIndex(ColumnId::Price), TRUE);
  table->GoToRow(2, 1);
  for (const char* pass : {"the first answer", "the next request's"}) {
    g_answers = 0;
    table->RequestRealTimeData();
    EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
    EXPECT_EQ(2, table->GetPageCount()) << pass;
    EXPECT_EQ(1, table->GetCurrentPage()) << pass << ": the second page";
    ASSERT_NE(table->GetRowStock(1), nullptr) << pass;
    EXPECT_STREQ("AU9999", table->GetRowStock(1)->GetCode()) << pass;
    ExpectCells(table, {{1, ColumnId::Price, "-38.9"}});
  }
  table->m_pDropTargetWnd = nullptr;
}

// A column the server cannot rank by (结算价): the sort ends, the rows keep
// the block's order and the next page shows its own row with its data.
TEST_F(QuoteRoadLive, AColumnTheServerCannotRankLeavesEveryPageItsOwnRows) {
  CQVGridTable* table = MakeTable(true, false, {}, 10173);
  table->SetSettingKind(0x200);
  HostWindow page;
  table->m_pDropTargetWnd = &page;
  table->ShowWindow(SW_SHOW);
  for (int height = 300; height > 10 && table->GetPageCount() < 2; height -= 4) table->MoveWindow(0, 0, 400, height);
  ASSERT_EQ(2, table->GetPageCount()) << "a row a page";
  table->SetSortColumn(table->FindColumnIndex(10173), TRUE);
  table->RequestRealTimeData();
  EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
  EXPECT_EQ(-1, table->GetSortColumn());
  ASSERT_EQ(2, requests.sent) << "the rows' own data asked for";
  EXPECT_TRUE(Pump([] { return g_answers > 1; }, Deadline())) << Log();
  ASSERT_EQ(table->GetRowStock(1), au);
  ExpectCells(table, {{1, ColumnId::Price, "-38.9"}});
  table->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
  ASSERT_EQ(table->GetRowStock(1), ag) << "the second page's row";
  table->RequestRealTimeData();  // as the page asks after a page key
  EXPECT_TRUE(Pump([] { return g_answers > 2; }, Deadline())) << Log();
  ExpectCells(table, {{1, ColumnId::Price, " 5.32"}});
  table->m_pDropTargetWnd = nullptr;
}

// A click on the code column's heading orders gold's letter codes at once,
// and the table's next request (which sorts the column itself) keeps that
// order when the server's answer fills the rows.
TEST_F(QuoteRoadLive, TheCodeColumnsHeadingSortsTheLetterCodesAndTheAnswerKeepsTheOrder) {
  CQVGridTable* table = MakeTable(true, true);
  const int code = table->FindColumnIndex(ColumnId::Code);
  ASSERT_GE(code, 0);
  table->ShowWindow(SW_SHOW);
  struct Case {
    const char* name;
    const char* first;
    const char* second;
  } cases[] = {
      {"the first click: ascending", "AG9999", "AU9999"},
      {"the second click: descending", "AU9999", "AG9999"},
  };
  for (const Case& c : cases) {
    table->OnFixedRowClick(CCellID(0, code));
    ASSERT_NE(nullptr, table->GetRowStock(1)) << c.name;
    EXPECT_STREQ(c.first, table->GetItemText(1, code)) << c.name;
    EXPECT_STREQ(c.second, table->GetItemText(2, code)) << c.name;
    g_answers = 0;
    table->RequestRealTimeData();
    EXPECT_TRUE(Pump([] { return g_answers > 0; }, Deadline())) << Log();
    EXPECT_STREQ(c.first, table->GetRowStock(1)->GetCode()) << c.name;
    EXPECT_STREQ(c.second, table->GetRowStock(2)->GetCode()) << c.name;
    EXPECT_STREQ(c.first, table->GetItemText(1, code)) << c.name;
  }
}

// The part of a composite ranking answer for one block, as the ranking
// page hands it to the block's table: the head with that block's bit, then
// the block's records.
std::string BlockPart(const std::string& answer, WORD bit) {
  if (answer.size() < 24) return {};
  WORD present = 0, rows = 0;
  std::memcpy(&present, &answer[16], 2);
  std::memcpy(&rows, &answer[18], 2);
  size_t at = 24;
  for (WORD b = 0x001; b < bit; b = static_cast<WORD>(b << 1))
    if (present & b) at += 16u * rows;
  if (!(present & bit) || at + 16u * rows > answer.size()) return {};
  std::string part = answer.substr(0, 24);
  std::memcpy(&part[16], &bit, 2);
  return part + answer.substr(at, 16u * rows);
}

TEST_F(QuoteRoadLive, TheRankingTablesShowTheServersRankings) {
  CQelGridTableSpe* rise = new CQelGridTableSpe;
  CQelGridTableSpe* fall = new CQelGridTableSpe;
  for (CQelGridTableSpe* table : {rise, fall}) {
    ASSERT_NE(0u, table->Create(CRect(0, 0, 300, 215), &host, 0));
    GridTableInit setup;
    table->InitTable(setup);
    table->SetSettingCategory(static_cast<short>(0x6100));
  }
  rise->SetBlock(&g_CompositeRankingBlocks[0]);  // 今日涨幅排名, 0x001
  fall->SetBlock(&g_CompositeRankingBlocks[3]);  // 今日跌幅排名, 0x002
  g_ranking.clear();
  const BYTE serial = GetQuoteRequests().AdvanceRequestSerial(1);
  RequestPacket packet = rise->MakeAskData(serial, nullptr);
  ASSERT_EQ(packet.size(), 36u);
  ASSERT_TRUE(requests.PostRequestPackets(serial, {packet}, 1));
  EXPECT_TRUE(Pump([] { return !g_ranking.empty(); }, Deadline())) << Log();
  WORD present = 0;
  std::memcpy(&present, &g_ranking[16], 2);
  EXPECT_EQ(present, 0x1FF) << "all nine blocks";
  WORD minutes = 0;
  std::memcpy(&minutes, &g_ranking[22], 2);
  EXPECT_EQ(minutes, 5);

  // Gold fell from 390.00 to 389.00 (-0.25%), silver stayed at 53.20.
  for (auto [table, bit, first, second] :
       {std::tuple<CQelGridTableSpe*, WORD, const char*, const char*>{rise, 0x001, "AG9999", "AU9999"},
        std::tuple<CQelGridTableSpe*, WORD, const char*, const char*>{fall, 0x002, "AU9999", "AG9999"}}) {
    const std::string part = BlockPart(g_ranking, bit);
    ASSERT_FALSE(part.empty()) << bit;
    table->OnRankingAnswer(reinterpret_cast<const BYTE*>(part.data()), part.size(), table == rise ? 0 : 3);
    ASSERT_NE(table->GetRowStock(1), nullptr) << bit;
    ASSERT_NE(table->GetRowStock(2), nullptr) << bit;
    EXPECT_STREQ(first, table->GetRowStock(1)->GetCode()) << bit;
    EXPECT_STREQ(second, table->GetRowStock(2)->GetCode()) << bit;
  }
  const CString gold = fall->GetItemText(1, fall->FindColumnIndex(fall->GetValueColumnId()));
  EXPECT_EQ('-', gold[0]) << std::string(gold);
  EXPECT_DOUBLE_EQ(-0.25, std::atof(gold.Mid(0, gold.Find('%')))) << std::string(gold);
  ExpectCells(fall, {{1, ColumnId::Price, "-38.9"}, {2, ColumnId::Price, " 5.32"}});
  for (CompositeRankingBlock& block : g_CompositeRankingBlocks) block.owner = nullptr;
  g_CompositeRankingRows = 9;
}

}  // namespace
