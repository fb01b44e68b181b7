// The real-time data interface: its own connection to a simulated quote
// server, registered client windows, code lists, real-time lines and LME
// files through the exchange file.
#include <gtest/gtest.h>

#include <cstring>

#include "quotecomm/DataInterface.h"
// the window brings the window layer
#include "platform/idtable.h"
#include "platform/paths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotecomm/CommApp.h"
#include "quotecomm/QuoteComm.h"
#include "quotecomm/tests/support.h"

using namespace quotetest;
namespace qc = quotecomm;

namespace {

// A client window that reads the exchange file while it handles an event.
struct Client {
  // Static because the window procedure has no instance to reach. Clients a and b therefore record
  // into one list, and an event count in a test covers both windows.
  static std::string folder;
  static std::vector<std::pair<WPARAM, std::string>> events;
  HWND window = nullptr;
  static LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == qc::Settings().notifyMessage) {
      std::string text;
      // The exchange file is gone once the clients have been told, so its text must be taken here,
      // inside the handler. The LME event has no exchange text to read and is recorded with an
      // empty string.
      if (wp != qc::InterfaceLme) text = testsupport::ReadFile(folder + "init.dat");
      events.push_back({wp, text});
      return 1;
    }
    return DefWindowProc(w, m, wp, lp);
  }
  Client() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = "DataInterfaceClient";
    RegisterClass(&wc);
    window = CreateWindowEx(0, "DataInterfaceClient", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~Client() {
    // A test may already have closed the window itself to play a client that went away.
    if (IsWindow(window)) DestroyWindow(window);
  }
};
std::string Client::folder;
std::vector<std::pair<WPARAM, std::string>> Client::events;

struct DataInterface : ::testing::Test {
  testsupport::TempDir program, settings;
  // The client must look for init.dat in the same program folder the interface writes to. The
  // event list is static and would otherwise carry over from the previous test.
  void SetUp() override {
    qc::SetDataInterfaceFolders(program.Path() + "/", settings.Path() + "/");
    Client::folder = program.Path() + "/";
    Client::events.clear();
  }
  void TearDown() override {
    // The window is absent if the test did not get as far as registering a client. The comma keeps
    // the order: the window is destroyed first, then its object is deleted.
    if (qc::CDataInterfaceDlg* w = qc::DataInterfaceWindow(false)) w->DestroyWindow(), delete w;
    FreeAllBourseInfo();
  }
  bool Seen(const std::string& status) {
    qc::CDataInterfaceDlg* w = qc::DataInterfaceWindow(false);
    if (!w) return false;
    for (const std::string& s : w->StatusLines())
      if (s == status) return true;
    return false;
  }
  // A complete answer handed to the window as its connection would.
  void Answer(std::vector<uint8_t> packet) {
    quotepackets::CommNotifyData record{};
    record.size = sizeof record;
    record.kind = 32;
    record.status = 4;
    record.total = record.done = static_cast<int32_t>(packet.size());
    record.data = platform::IdOf(packet.data());
    qc::DataInterfaceWindow(false)->HandleNotice(&record);
    platform::ReleaseIdNumber(record.data);
  }
};

bool Exists(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f) fclose(f);
  return f != nullptr;
}

int Request(uint32_t type, const void* data, int length, HWND client) {
  return XQVInterFace(static_cast<int>(type), reinterpret_cast<intptr_t>(data), length,
                      reinterpret_cast<intptr_t>(client));
}

TEST_F(DataInterface, AClientRegisteredTwiceIsKeptOnceAndAClosedOneIsSkipped) {
  Client a, b;
  EXPECT_EQ(Request(qc::InterfaceRegister, nullptr, 0, a.window), 1);
  EXPECT_EQ(Request(qc::InterfaceRegister, nullptr, 0, a.window), 1);
  EXPECT_EQ(Request(qc::InterfaceRegister, nullptr, 0, b.window), 1);
  EXPECT_EQ(qc::DataInterfaceWindow(false)->Clients().size(), 2u);
  DestroyWindow(b.window);
  // real-time lines of a forex record, then a record with no valid code
  CodeInfo key{};
  key.type = static_cast<short>(0x8100);
  memcpy(key.code, "EURUSD", 6);
  // The layout is a 20-byte header with the record count at offset 16, then for each record 32
  // bytes that begin with the code, followed by size bytes of values. Six 32-bit prices need the
  // 24 bytes asserted below.
  int size = GetRealTimeDataSize(&key, 0);
  ASSERT_GE(size, 24);
  std::vector<uint8_t> packet(20 + 32 + size + 32 + size, 0);
  packet[0] = 513 & 0xFF, packet[1] = 513 >> 8;
  packet[16] = 2;
  memcpy(&packet[20], &key, sizeof key);
  for (int i = 0; i < 6; ++i) {
    int32_t v = 100 + i;
    memcpy(&packet[20 + 32 + 4 * i], &v, 4);
  }
  Answer(packet);
  // One event shows both rules: a, registered twice, is told once, and b, whose window is closed,
  // is passed over. It has arrived by the time Answer returns, with no message loop run.
  ASSERT_EQ(Client::events.size(), 1u);
  EXPECT_EQ(Client::events[0].first, qc::InterfaceSubscribe);
  // The type is printed as a signed 16-bit number, so 0x8100 appears as 33024 - 65536 = -32512.
  // The second record, all zeros, adds no text.
  EXPECT_EQ(Client::events[0].second, std::to_string(0x8100 - 0x10000) + ",EURUSD,100,101,102,103,104,105;");
  EXPECT_TRUE(Seen("不是有效窗口"));
  EXPECT_FALSE(Exists(program.File("init.dat"))) << "deleted once the clients have read it";

  // a first record without a valid code: an empty file, still announced
  memset(&packet[20], 0, 8);
  Answer(packet);
  ASSERT_EQ(Client::events.size(), 2u);
  EXPECT_EQ(Client::events[1].second, "");

  EXPECT_EQ(Request(qc::InterfaceUnregister, nullptr, 0, a.window), 1);
  // The client left is b: closing its window made the interface skip it but did not take it off
  // the list.
  EXPECT_TRUE(qc::DataInterfaceWindow(false)->Clients().size() == 1u);
}

// The library's pump notice runs the thread's waiting messages one a time;
// the quit, once reached, is not taken: it stays for the program's loop.
TEST_F(DataInterface, ThePumpNoticeLeavesTheQuitQueued) {
  Client a;
  ASSERT_EQ(Request(qc::InterfaceRegister, nullptr, 0, a.window), 1);
  ::PostMessage(a.window, WM_NULL, 0, 0);
  ::PostQuitMessage(6);
  quotepackets::CommNotifyData pump{};
  pump.size = sizeof pump;
  pump.kind = 512;
  // HandleNotice returns 1 for a message it ran, and the loop ends at the first other result. The
  // limit of 64 keeps the test from hanging if the quit were reported as a message again and
  // again.
  int taken = 0;
  while (taken < 64 && qc::DataInterfaceWindow(false)->HandleNotice(&pump) == 1) ++taken;
  EXPECT_GE(taken, 1) << "the waiting message ran";
  EXPECT_LT(taken, 64) << "the pump stopped at the quit";
  MSG quit = {};
  // Taking the quit out here also keeps it from ending a message loop in a later test.
  ASSERT_TRUE(::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is there still";
  EXPECT_EQ(6u, quit.wParam);
}

TEST_F(DataInterface, RecordsRunningPastTheAnswerAreNotRead) {
  Client a;
  Request(qc::InterfaceRegister, nullptr, 0, a.window);
  CodeInfo key{};
  key.type = static_cast<short>(0x8100);
  memcpy(key.code, "EURUSD", 6);
  // the count says 400 records; the packet holds one and half of another
  int size = GetRealTimeDataSize(&key, 0);
  // The second record has its 32 leading bytes but only 8 bytes of values, fewer than size. Its
  // code is valid, so the packet's length is the one thing that can keep it out of the text.
  std::vector<uint8_t> packet(20 + 32 + size + 40, 0);
  packet[0] = 513 & 0xFF, packet[1] = 513 >> 8;
  uint16_t count = 400;
  memcpy(&packet[16], &count, 2);
  memcpy(&packet[20], &key, sizeof key);
  memcpy(&packet[20 + 32 + size], &key, sizeof key);
  Answer(packet);
  ASSERT_EQ(Client::events.size(), 1u);
  // The zeros are the first record's values, which were left unset; a valid code is written out
  // even when its prices are all zero.
  EXPECT_EQ(Client::events[0].second, std::to_string(0x8100 - 0x10000) + ",EURUSD,0,0,0,0,0,0;");
}

TEST_F(DataInterface, AnLmeFileIsStoredUnderItsBaseNameOnly) {
  Client a;
  Request(qc::InterfaceRegister, nullptr, 0, a.window);
  // Builds an LME answer: type 1283, the file name at offset 160, the text's length at 416 and the
  // text from 420. For "CU 9000" the length field says 1007 while the packet holds 7 bytes of
  // text, and only those 7 may reach the file.
  auto lme = [](const char* name, const char* text) {
    std::vector<uint8_t> packet(420 + strlen(text), 0);
    packet[0] = 1283 & 0xFF, packet[1] = 1283 >> 8;
    strcpy(reinterpret_cast<char*>(&packet[160]), name);
    int32_t length = static_cast<int32_t>(strlen(text)) + 1000;  // longer than the packet
    memcpy(&packet[416], &length, 4);
    memcpy(&packet[420], text, strlen(text));
    return packet;
  };
  Answer(lme("copper.txt", "CU 9000"));
  EXPECT_EQ(testsupport::ReadFile(program.File("LMEDATA/copper.txt")), "CU 9000");
  // The file is already stored when Answer returns, but the event is posted, so the client gets it
  // only once messages are pumped.
  PumpUntil([] { return !Client::events.empty(); }, 5000);
  ASSERT_EQ(Client::events.size(), 1u);
  EXPECT_EQ(Client::events[0].first, qc::InterfaceLme) << "posted";
  // Names with a folder part, the parent folder and an empty name are refused with a status line
  // instead of being cut down to a usable name. The length 421 is the 420 bytes before the text
  // plus the one "X".
  for (const char* name : {"../escape.txt", "..\\escape.txt", "sub/escape.txt", "..", ""}) {
    qc::DataInterfaceWindow(false)->StoreLmeFile(lme(name, "X").data(), 421);
    EXPECT_TRUE(Seen("收到实时数据-文件打不开")) << name;
  }
  // One level above LMEDATA is the program folder, which is where "../escape.txt" would have
  // landed.
  EXPECT_FALSE(Exists(program.File("escape.txt")));
  EXPECT_EQ(qc::LmeBaseName("LME20261216.txt"), "LME20261216.txt");
}

TEST_F(DataInterface, TheWindowLoadsTheServersCodeTablesAndAnswersCodeLists) {
  QuoteServer server;
  ASSERT_TRUE(server.Start());
  // The port has to be in the settings file before the window makes its own connection, because
  // the simulated server's port is known only after it starts.
  WritePrivateProfileString("通讯设置", "端口", std::to_string(server.Port()).c_str(),
                            settings.File("DataInterface.ini").c_str());
  Client a;
  Request(qc::InterfaceRegister, nullptr, 0, a.window);
  qc::CDataInterfaceDlg* window = qc::DataInterfaceWindow(false);
  ASSERT_TRUE(window);
  // the window connects by itself two seconds after it starts
  ASSERT_TRUE(PumpUntil([&] { return Seen("收到初始化数据-连接成功"); })) << server.Log();
  // The test has sent no request itself, so this one in the server's log came from the window
  // after its login.
  EXPECT_NE(server.Log().find("REQ 0x0101"), std::string::npos);
  // Takes a type from the tables the answer filled, so the code list request below is sure to name
  // one that has stocks. Zero means no table was filled.
  short type = 0;
  for (CQVBourseInfo* b : AllBourseInfo())
    if (b->GetStockCount() > 0 && b->GetStock(0)) type = b->GetStock(0)->codeInfo.type;
  ASSERT_NE(type, 0) << "the answer filled the stock tables";

  std::vector<uint8_t> request(48, 0);
  memcpy(&request[8], &type, 2);
  EXPECT_EQ(Request(qc::InterfaceCodeList, request.data(), 48, a.window), 1);
  ASSERT_EQ(Client::events.size(), 1u);
  EXPECT_EQ(Client::events[0].first, qc::InterfaceCodeList);
  // A search from the end limited to position 0 matches only at the start, so this checks that the
  // list begins with the requested type.
  EXPECT_EQ(Client::events[0].second.rfind(std::to_string(type) + ",", 0), 0u) << Client::events[0].second;
  EXPECT_TRUE(Seen("返回OK"));

  // a type no bourse knows: nothing to send
  short unknown = 0x4F00;
  memcpy(&request[8], &unknown, 2);
  EXPECT_EQ(Request(qc::InterfaceCodeList, request.data(), 48, a.window), 1);
  EXPECT_EQ(Client::events.size(), 1u);
  EXPECT_TRUE(Seen("没有数据"));

  // Shutting down empties the client list and drops the session, but the window object remains, so
  // the pointer can still be used here and TearDown deletes it.
  EXPECT_EQ(Request(qc::InterfaceShutdown, nullptr, 0, nullptr), 1);
  EXPECT_TRUE(window->Clients().empty());
  EXPECT_EQ(window->Session(), 0u);
}

}  // namespace
