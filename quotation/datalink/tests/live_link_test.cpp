// End to end on loopback: the communication manager loads the quote
// communication library by name beside the test program, as the market
// program does, logs in to the simulated quote server and hands the answers
// to the local store. The library's windows and socket events arrive in this
// thread's own message loop.
#include <gtest/gtest.h>
#include <windows.h>
#include "platform/winuser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "platform/idtable.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/LibraryBinders.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/StoreLink.h"
#include "quotation/datalink/LoginFiles.h"
#include "quotation/foundation/config/InfoPaths.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/datalink/tests/live_quote.h"
#include "quotation/datalink/tests/support.h"
#include "tradeapi/tests/support.h"

namespace {

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
commlink::CCommDataManager* g_manager = nullptr;
commlink::QuoteSession* g_session = nullptr;
// Route raises the first two and View the third. The wait loops watch them, so a test that waits
// on one must set it to zero first, or the count of an earlier test would end the wait at once.
int g_ready = 0, g_data = 0, g_initialised = 0;
// Null means that View keeps nothing; it is set once the test wants answers and cleared before the
// windows go.
std::vector<std::vector<uint8_t>>* g_keep = nullptr;

// The frame: its batches go out one request at a time; the login it is
// told of is kept for the test to start the initial transfer.
class LiveFrame : public commlink::SessionFrame {
 public:
  // The value is only stored, because the login is reported from inside message handling; the test
  // starts the transfer itself from the upper half of this value.
  void PostToFrame(int parameter, LPARAM value) override {
    if (parameter == commlink::LoginDoneOffset) loginValue = value;
  }
  void PostRequestPackets(int, const std::vector<std::vector<uint8_t>>& packets, int) override {
    // Each packet is sent at once instead of being spaced out, and only those a connection took
    // are counted. When InitTransfer returns, the count is therefore already complete for the
    // packets handed over by then.
    for (const auto& packet : packets)
      sent += g_session->SendToConnection(packet.data(), static_cast<int>(packet.size()), 0, 1) > 0;
  }
  LPARAM loginValue = 0;
  int sent = 0;
};

// A view: keeps the trend answers it is sent.
LRESULT CALLBACK View(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_keep) {
    const auto* notify = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    // The notification carries an identifier for the bytes, not a pointer, so it is resolved first
    // and the result checked before anything is read.
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(notify->data));
    // The length is checked before the type is read from the first two bytes. Answers of type
    // 0x0101 are only counted, while those of type 0x0303 are copied, so that they outlive the
    // message.
    if (data && notify->done >= 20 && quotepackets::ReadU16(data) == 0x0101) ++g_initialised;
    if (data && notify->done >= 20 && quotepackets::ReadU16(data) == 0x0303)
      g_keep->emplace_back(data, data + notify->done);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(lParam);
    // Counting comes before the manager handles the message, and the notification is passed on
    // unchanged, so the counters do not disturb the path under test.
    if (notify->kind == quotepackets::NotifyReady) ++g_ready;
    if (notify->kind == quotepackets::NotifyReceive && notify->status == quotepackets::StatusComplete) ++g_data;
    return g_manager->OnCommData(g_session, wParam, lParam);
  }
  if (message == WM_TIMER) {
    // The timer's identifier is the address of its holder, so no table is needed to find it. The
    // holder must therefore outlive its timer.
    reinterpret_cast<commlink::CommThreadData*>(wParam)->Tick();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Starts the quote server with `options` on a port it picks itself and
// names in its port file, logging to the server folder; the port, 0 when
// it did not start.
int StartQuoteServer(testsupport::Child& server, const testsupport::TempDir& serverDir,
                     const std::vector<std::string>& options) {
  std::vector<std::string> command = {livequote::ProgramFolderOfTest() + "quotesrv", "--port", "0", "--port-file",
                                      serverDir.File("quotesrv.port")};
  // The test's own options stand between the port arguments and the log argument; the log name is
  // fixed, so a failed wait can print that file.
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"--log", serverDir.File("server.log")});
  if (!server.Start(command, serverDir.File("out.log"))) return 0;
  return testsupport::PortOfPortFile(serverDir.File("quotesrv.port"), 10000);
}

// The site file of the program folder with one quote server on the port.
CString WriteSite(const TestProgramFolder& folder, int port) {
  CString file(folder.Native("Communication.ini").c_str());
  // These are EXPECT and not ASSERT because an ASSERT returns without a value, which a function
  // returning a string does not allow.
  EXPECT_TRUE(livequote::WriteLoopbackServer(file, "行情一", port));
  EXPECT_TRUE(siteconfig::SetCurrentServer("行情一", 1, file));
  return file;
}

// A window of this thread that routes the library's notifications.
HWND RouteWindow() {
  WNDCLASS type{};
  type.lpfnWndProc = Route;
  type.lpszClassName = "LiveLinkWindow";
  RegisterClass(&type);
  return CreateWindowEx(0, "LiveLinkWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

TEST(LiveLink, LogsInToTheQuoteServerThroughTheLibrary) {
  TestProgramFolder folder;
  g_ready = g_data = g_initialised = 0;  // counted afresh on every run
  // The folder is declared before the server, so the server object is destroyed first and the
  // folder with its log and port files afterwards.
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = StartQuoteServer(server, serverDir, {});
  ASSERT_GT(port, 0);

  const CString file = WriteSite(folder, port);

  HWND window = RouteWindow();
  commlink::CCommDataManager manager;
  manager.SetConfigurationFile(static_cast<const char*>(file));
  LiveFrame frame;
  commlink::QuoteSession session(manager, &frame);
  g_manager = &manager;
  g_session = &session;
  commlink::CommThreadData* holder = manager.CreateHolder(1, window);
  ASSERT_TRUE(holder->connection) << "the library loads and takes its settings";
  ASSERT_TRUE(binders::CApiCommunication::IsLoaded()) << "the library is loaded by name";
  // A countdown of zero makes the next tick dial at once; otherwise the first connect would wait
  // for the countdown to run out.
  holder->countdown = 0;
  holder->Tick();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  MSG message;
  while (!g_ready && std::chrono::steady_clock::now() < deadline) {
    // Dispatches one message per pass, or sleeps until one arrives or 50 ms are over. Without this
    // loop the library's socket events would never be delivered, since they come as messages to
    // this thread.
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  // The server's log is printed on failure, as it shows how far the login got.
  ASSERT_GT(g_ready, 0) << testsupport::ReadFile(serverDir.File("server.log"));
  EXPECT_EQ(holder->coverage, 0x0200) << "the login's flags are the coverage mask";

  // the trend of an instrument goes to the store as it arrives
  const CodeInfo code = MakeCode(0x6101, "AU9999");
  // The market, its instrument and the trend file have to exist before the trend arrives, because
  // the store keeps an answer in the file of the market the code belongs to. The head below
  // carries the same date, 20240102, as the market.
  CQVBourseInfo* market = AddMarket(0x6100, 20240102, {code}, {{570, 690}, {780, 900}});
  market->AddStockKeys("AU9999", "AU9999", "AU9999", 0);
  market->trendFile = new CQVTrendFile(market, 0);
  store::TrendFileHead head{store::TrendFileMagic, 20240102, store::TrendFileMark, 0};
  ASSERT_EQ(market->trendFile->LoadIndex(&head, *market->stocks, 0), 1);
  CQVDiskCommunication link;
  uint32_t storeSession = 0;
  siteconfig::ConnectInfo storeRecord{};
  storeRecord.window = platform::IdOf(window);
  // The store is given the address of storeSession through an identifier. That ties the identifier
  // to this local variable, so it is released before the test ends.
  storeRecord.handleSlot = platform::IdOf(&storeSession);
  ASSERT_EQ(link.Open(&storeRecord), 1);
  // The session gets the store only after Open has succeeded, and before the trend is requested,
  // so the answer can be saved on its way to the view.
  session.SetStore(&link, storeSession);
  static std::vector<std::vector<uint8_t>> answers;
  answers.clear();
  WNDCLASS viewType{};
  viewType.lpfnWndProc = View;
  viewType.lpszClassName = "LiveLinkView";
  RegisterClass(&viewType);
  HWND view = CreateWindowEx(0, "LiveLinkView", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The session passes arriving data on to the windows registered here, so the view sees an answer
  // after the manager and session have had it.
  session.AddCommDataReceiver(view);
  g_keep = &answers;

  // the login tells the frame to initialise the quote server's markets
  ASSERT_EQ(frame.loginValue >> 16, 258);
  // Started by the test because LiveFrame only stores the login's value; in this run nothing else
  // asks for the markets to be initialised.
  session.InitTransfer(static_cast<int>(frame.loginValue >> 16));
  ASSERT_GE(frame.sent, 1);
  while (!g_initialised && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20)) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(g_initialised, 1) << "the server answered the initialisation request";
  commlink::SetProbeSwitch(true);
  // Only the difference is checked later, so saves made during the initialisation do not count.
  const int savesBefore = session.saves;

  // The layout is the type at 0, the number 4242 at 4, the code at 8, a 1 at 16 and the code again
  // at 20, which fills the 28 bytes. The 4242 marks the request and is looked for again in the
  // stored answer.
  uint8_t request[28] = {};
  quotepackets::WriteU16(request, 0x0303);
  quotepackets::WriteI32(request + 4, 4242);
  memcpy(request + 8, &code, sizeof code);
  quotepackets::WriteU16(request + 16, 1);
  memcpy(request + 20, &code, sizeof code);
  ASSERT_GT(session.SendToConnection(request, sizeof request, 0, 1), 0);
  while (answers.empty() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20)) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(session.saves, savesBefore + 1);
  // A copy, because answers is cleared before the second round and the two trends are compared
  // afterwards.
  const std::vector<uint8_t> received = answers[0];

  // with the server gone the same request is answered from the store
  server.Stop();
  // With the server stopped and the connections shut, the request can only be met by the store.
  // The list is cleared next, so that a single answer after the call must be the new one.
  manager.Shutdown();
  answers.clear();
  EXPECT_EQ(session.SendToConnection(request, sizeof request, 0, 1), 0) << "no connection takes it";
  // No message loop runs between the call and this check, so the answer has to reach the view
  // inside SendToConnection itself.
  ASSERT_EQ(answers.size(), 1u) << "the store answered at once";
  ASSERT_EQ(answers[0].size(), received.size());
  // The first 16 bytes are left out of the comparison; of these only the request's number at
  // offset 4 is checked, on the next line.
  EXPECT_EQ(0, memcmp(answers[0].data() + 16, received.data() + 16, received.size() - 16)) << "the saved trend";
  EXPECT_EQ(quotepackets::ReadI32(answers[0].data() + 4), 4242);
  g_keep = nullptr;
  // Must come before the test returns, or the identifier would go on naming a variable that no
  // longer exists.
  platform::ReleaseId(&storeSession);
  DestroyWindow(view);
  DestroyWindow(window);
}

// --- files sent at login ---

TEST(LiveLink, TheFilesSentAtLoginAreStoredAndApplied) {
  TestProgramFolder folder;
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000")});
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = StartQuoteServer(server, serverDir, {"--login-files"});
  ASSERT_GT(port, 0);

  const CString file = WriteSite(folder, port);

  HWND window = RouteWindow();
  commlink::CCommDataManager manager;
  manager.SetConfigurationFile(static_cast<const char*>(file));
  commlink::QuoteSession session(manager);
  g_manager = &manager;
  g_session = &session;
  std::vector<CString> imported;
  loginfiles::Frame frame;
  // The callback holds the local list by reference and is installed outside this test's scope, so
  // it is taken out again with an empty frame at the end.
  frame.importFormulas = [&imported](const CString& path) { imported.push_back(path); };
  loginfiles::SetFrame(frame);
  commlink::CommThreadData* holder = manager.CreateHolder(1, window);
  ASSERT_TRUE(holder->connection);
  holder->countdown = 0;
  holder->Tick();

  const CodeInfo code = MakeCode(0x1101, "600000");
  // The share may have no array at all yet, so the pointer is tested before the size. This is the
  // only condition waited for, and the checks after the loop handle no messages: the other files
  // must be stored by the time the first event is in.
  auto arrived = [&] {
    const ChuQuanArray* events = FindChuQuanArray(&code);
    return events && events->GetSize() > 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message;
  while (!arrived() && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  ASSERT_TRUE(arrived()) << testsupport::ReadFile(serverDir.File("server.log"));

  std::vector<char> block;
  ASSERT_TRUE(ReadWholeFile(GetSystemPath(FolderKind::Block) + "自选一.BLK", block));
  // The size is checked before six bytes are compared at offset 6, which keeps the comparison
  // inside the block.
  ASSERT_EQ(20u, block.size());
  EXPECT_EQ(0, memcmp(block.data() + 6, "600000", 6));
  std::vector<char> formulas;
  ASSERT_TRUE(ReadWholeFile(GetSystemPath(23) + "demo.fun", formulas));
  EXPECT_EQ("MA5:MA(CLOSE,5);", std::string(formulas.begin(), formulas.end()));
  EXPECT_EQ(1u, imported.size());
  EXPECT_EQ(777, loginfiles::GetLocalFileStamp("demo.dll"));
  CString value;
  ReadIniString("行情服务器-模拟", "地址", value, GetSettingFilePath("Communication.ini"));
  EXPECT_STREQ("127.0.0.1", value) << "merged from the logged-in session";
  // Event(0) exists here because arrived() has already seen a size above zero.
  EXPECT_FLOAT_EQ(2.0f, FindChuQuanArray(&code)->Event(0)->ratio);
  // The date recorded for the file is the one the market was added with at the start of the test.
  EXPECT_EQ(20240110, GetPrivateProfileInt("LastUpdated", "exright.dat", 0, GetSettingFilePath("Orionel.ini")));

  server.Stop();
  manager.Shutdown();
  loginfiles::SetFrame({});
  // The table is shared by the whole process; left filled, it would satisfy a later test's wait
  // before any file arrived.
  ClearChuQuanTable(true);
  DestroyWindow(window);
}

// The server's latest finance figures (0x0801) update the share the table
// holds and add the seven it lacks; the table is saved for the next start.
TEST(LiveLink, TheServersLatestFinanceFiguresAddTheSharesTheTableLacks) {
  TestProgramFolder folder;
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000")});
  // Builds a table file with a head of 8 bytes and one record of 166, 174 bytes in all. Within the
  // record the code starts at 4 and the first figure at 18, which is offset 26 in the file.
  std::string file(8 + 166, '\0');
  memcpy(&file[8 + 4], "600000", 6);
  const float old = 3.0f;
  // Copied bytewise because offset 26 is not a multiple of four. The 3.0 stands for the outdated
  // figure, and the loop below checks that it is gone.
  memcpy(&file[8 + 10 + 8], &old, 4);
  ASSERT_TRUE(WriteWholeFile(GetSettingFilePath("curfinance.fin"), file.data(), file.size()));
  ASSERT_EQ(1, LoadCurFinanceFile(""));
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = StartQuoteServer(server, serverDir, {"--stocks", "--finance-update"});
  ASSERT_GT(port, 0);
  const CString site = WriteSite(folder, port);
  HWND window = RouteWindow();
  commlink::CCommDataManager manager;
  manager.SetConfigurationFile(static_cast<const char*>(site));
  commlink::QuoteSession session(manager);
  g_manager = &manager;
  g_session = &session;
  // Removes any callbacks an earlier test left installed, so this login runs without a frame.
  loginfiles::SetFrame({});
  commlink::CommThreadData* holder = manager.CreateHolder(1, window);
  ASSERT_TRUE(holder->connection);
  holder->countdown = 0;
  holder->Tick();

  // The last of the eight shares, and absent from the file loaded above, so finding it shows that
  // the server's figures were taken in. The loop after the wait expects the other seven without
  // waiting again.
  const CodeInfo last = MakeCode(0x1101, "600007");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message;
  while (!FindHisFinanceData(&last) && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  ASSERT_TRUE(FindHisFinanceData(&last)) << testsupport::ReadFile(serverDir.File("server.log"));
  for (const char* code : {"600000", "600001", "600002", "600003", "600004", "600005", "600006", "600007"}) {
    const CodeInfo share = MakeCode(0x1101, code);
    const HisFinanceData* data = FindHisFinanceData(&share);
    ASSERT_TRUE(data) << code;
    // The first figure must be positive and differ from 3.0; for 600000 this tells an updated
    // record from the one loaded out of the file.
    EXPECT_GT(data->items[0], 0) << code;
    EXPECT_NE(old, data->items[0]) << code << " takes the server's figures";
    EXPECT_GT(data->GetTradableShares(&share), 0) << code;
  }
  std::vector<char> saved;
  ASSERT_TRUE(ReadWholeFile(GetSettingFilePath("curfinance.fin"), saved));
  // One head and eight records make 8 + 8 * 166 = 1336 bytes, so the share that was already there
  // was updated in place and not added a second time.
  EXPECT_EQ(8u + 8 * 166, saved.size());
  EXPECT_EQ(20240110, GetPrivateProfileInt("LastUpdated", "curfinance.fin", 0, GetSettingFilePath("Orionel.ini")));

  server.Stop();
  manager.Shutdown();
  // Empties the table the process shares, so that the next test starts without these shares.
  ClearFinanceTable(true);
  DestroyWindow(window);
}

// --- information asked for ---

// A view: keeps the information answers it is sent, each with its notice.
std::vector<std::vector<uint8_t>>* g_information = nullptr;
LRESULT CALLBACK InformationView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam && g_information) {
    const auto* notify = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const auto* data = static_cast<const uint8_t*>(platform::Resolve(notify->data));
    // An answer has a head of 420 bytes, with the text's length at 416 and the text after it.
    // Shorter or incomplete ones are passed over, so readers of the kept bytes can rely on the
    // head being there.
    if (data && notify->status == quotepackets::StatusComplete && notify->done >= 420) {
      const uint16_t type = quotepackets::ReadU16(data);
      if (type >= 0x0501 && type <= 0x0505) {
        // Notice and answer are kept in one block, the notice first. The answer then starts at
        // sizeof(CommNotifyData), which is how the test finds it again.
        std::vector<uint8_t> kept(sizeof *notify);
        memcpy(kept.data(), notify, sizeof *notify);
        kept.insert(kept.end(), data, data + notify->done);
        g_information->push_back(std::move(kept));
      }
    }
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The index of a share's company files the server sends is read into item
// records; an item asked for by its record comes back as its own text and
// is kept as "title-file" in the folder of the provider and key; a whole
// file asked for by name is kept in the download folder.
TEST(LiveLink, TheInformationAskedForIsReadAndKeptWhereItsKeySays) {
  TestProgramFolder folder;
  mkdir(folder.Native("Setting").c_str(), 0755);
  // The section is the provider and the key names the kind of information. Both return below as
  // folder names under InfoData.
  WriteFileBytes(folder.Native("Setting/infopath.ini"),
                 "[综合资讯]\r\n上证F10资讯路径=f10\\$jys\\%s.idx;f10\\$jys\\%s;txt\r\n");
  testsupport::TempDir serverDir;
  testsupport::Child server;
  const int port = StartQuoteServer(server, serverDir, {"--stocks"});
  ASSERT_GT(port, 0);
  const CString site = WriteSite(folder, port);
  HWND window = RouteWindow();
  commlink::CCommDataManager manager;
  manager.SetConfigurationFile(static_cast<const char*>(site));
  LiveFrame frame;
  commlink::QuoteSession session(manager, &frame);
  g_manager = &manager;
  g_session = &session;
  // Earlier tests in the same process raise this count, and the wait for the login would end at
  // once if it were not reset.
  g_ready = 0;
  CQVDiskCommunication link;
  uint32_t storeSession = 0;
  siteconfig::ConnectInfo storeRecord{};
  storeRecord.window = platform::IdOf(window);
  storeRecord.handleSlot = platform::IdOf(&storeSession);
  ASSERT_EQ(link.Open(&storeRecord), 1);
  session.SetStore(&link, storeSession);
  std::vector<std::vector<uint8_t>> answers;
  g_information = &answers;
  WNDCLASS viewType{};
  viewType.lpfnWndProc = InformationView;
  viewType.lpszClassName = "LiveInformationView";
  RegisterClass(&viewType);
  HWND view = CreateWindowEx(0, "LiveInformationView", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  session.AddCommDataReceiver(view);
  commlink::CommThreadData* holder = manager.CreateHolder(1, window);
  ASSERT_TRUE(holder->connection);
  holder->countdown = 0;
  holder->Tick();
  // One deadline for the whole test: every pumpUntil below shares these 30 seconds, so a slow
  // login leaves less time for the answers.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message;
  auto pumpUntil = [&](const std::function<bool()>& done) {
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
      else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return done();
  };
  ASSERT_TRUE(pumpUntil([] { return g_ready > 0; })) << testsupport::ReadFile(serverDir.File("server.log"));
  // the login's initial transfer opens the requests, as in the program
  session.InitTransfer(static_cast<int>(frame.loginValue >> 16));
  // Each builder writes the request's length here while the argument of ask is evaluated. The
  // lambda holds the variable by reference and so reads the new value.
  int length = 0;
  // the answer to a request built by the program's own builder
  auto ask = [&](unsigned char* request) {
    // Taken before sending, so the wait ends on a new answer and not on one from an earlier
    // request.
    const size_t before = answers.size();
    EXPECT_TRUE(request && length > 0);
    if (!request) return std::vector<uint8_t>();
    EXPECT_GT(session.SendToConnection(request, length, 0, 1), 0);
    // The builder's array belongs to the caller and is freed once it has been sent; the null case
    // has already returned.
    delete[] request;
    EXPECT_TRUE(pumpUntil([&] { return answers.size() > before; }))
        << testsupport::ReadFile(serverDir.File("server.log"));
    // Returns the newest answer as a copy, or an empty one when the time ran out, which the
    // callers catch by checking the size.
    return answers.size() > before ? answers.back() : std::vector<uint8_t>();
  };

  const CodeInfo code = MakeCode(0x1101, "600001");
  // The %s takes the name of the share's market, giving "上证F10资讯路径" for this code, the key written
  // to infopath.ini above.
  const char* const format = "%sF10资讯路径";
  std::vector<uint8_t> index = ask(
      BuildInfoAskData(&code, 5, length, InfoAskType::CodeIndex, format, 77, nullptr, "综合资讯", "", "infopath.ini"));
  ASSERT_GT(index.size(), sizeof(quotepackets::CommNotifyData));
  auto* notify = reinterpret_cast<quotepackets::CommNotifyData*>(index.data());
  // The kept notice still names the buffer of the original message, so it is pointed at the copied
  // answer before it is parsed. The new identifier is released right after, as it refers to memory
  // the vector owns.
  notify->data = platform::IdOf(index.data() + sizeof *notify);
  CPtrArray records;
  ASSERT_TRUE(ParseInfoIndexAnswer(80, notify, &records, nullptr, false));
  platform::ReleaseId(index.data() + sizeof *notify);
  ASSERT_EQ(3, records.GetSize());
  const CString infoFolder = folder.Windows() + "InfoData\\综合资讯\\上证F10资讯路径\\";
  EXPECT_TRUE(PathExists(infoFolder + "600001.idx")) << "the index is kept by its path's file name";

  // the oldest item, the company's basic data, by its record
  const InfoRecord item = *static_cast<const InfoRecord*>(records[2]);
  // The parser allocated the records and the array holds only pointers, so they are deleted here.
  // The item needed below was copied by value first.
  for (int i = 0; i < records.GetSize(); ++i) delete static_cast<InfoRecord*>(records[i]);
  const CString title(item.title);
  // The checks take their arguments by reference, and a reference cannot be bound to a field of a
  // packed record.
  const int itemLength = item.length;  // a field of a packed record
  // The four characters take 8 bytes in GBK, so finding them at the length minus 8 means that the
  // title ends with them; in a title of 18 bytes they would start at 10.
  ASSERT_EQ(title.GetLength() - 8, title.Find("基本资料")) << title;
  const std::vector<uint8_t> text =
      ask(BuildInfoAskData(&code, 6, length, InfoAskType::Item, format, 77, &item, "综合资讯", "", "infopath.ini"));
  ASSERT_GE(text.size(), sizeof(quotepackets::CommNotifyData) + 420);
  const uint8_t* answer = text.data() + sizeof(quotepackets::CommNotifyData);
  // The length in the answer's head must match the one the index gave, which ties this text to the
  // record it was asked for by.
  ASSERT_EQ(itemLength, quotepackets::ReadI32(answer + 416));
  // Folder and file names are UTF-8 on disk while the program's strings are GBK, so each part is
  // converted before the path is put together.
  const std::string saved = ReadFileBytes(folder.Native("InfoData/" + platform::GbkToUtf8("综合资讯") + "/" +
                                                        platform::GbkToUtf8("上证F10资讯路径") + "/" +
                                                        platform::GbkToUtf8(title.GetString()) + "-600001.txt"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer + 420), size_t(itemLength)), saved);
  EXPECT_EQ(0u, saved.find("【基本资料】")) << saved;

  // a whole file by its name
  const std::vector<uint8_t> notice = ask(BuildFileDownloadAsk("notice.txt", 7, length, true, 0));
  ASSERT_FALSE(notice.empty());
  // Position zero means the file begins with this heading, so no part of the answer's head was
  // written in front of the text.
  EXPECT_EQ(0u, ReadFileBytes(folder.Native("DownloadDataTemp/notice.txt")).find("【系统公告】"));

  // The pointer refers to a local list, so it is cleared before the shutdown and the windows' end
  // can bring further messages to the view.
  g_information = nullptr;
  server.Stop();
  manager.Shutdown();
  platform::ReleaseId(&storeSession);
  DestroyWindow(view);
  DestroyWindow(window);
}

}  // namespace
