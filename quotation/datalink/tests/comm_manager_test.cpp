// The communication manager on a fake clock: server rotation, probes,
// coverage of one class by another's connection, released sessions and the
// status menu. The quote library is played by a fake binder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/tests/support.h"

using commlink::CCommDataManager;
using commlink::CommThreadData;
using quotepackets::CommNotifyData;

namespace {

// What the fake library saw, shared by the binders of one test.
struct FakeLibrary {
  std::vector<std::string> connects;  // server addresses, in order
  std::vector<int> probeTicks;
  int tick = 0;
  int releases = 0;
  bool connected = false;
  std::vector<uint32_t> sentOn;  // sessions that carried requests
};

class FakeBinder : public binders::CApiCommunication {
 public:
  explicit FakeBinder(FakeLibrary* library) : library_(library) {}
  int CommInit(const char*, siteconfig::ConnectInfo*) override { return 1; }
  int Connect(siteconfig::ConnectInfo* record) override {
    library_->connects.push_back(record->address);
    return 0;  // the connect fails
  }
  int IsConnect(uint32_t session) override { return session && library_->connected; }
  int Disconnect(uint32_t) override { return 1; }
  int SendData(uint32_t session, const void* data, int length) override {
    if (data) library_->sentOn.push_back(session);
    if (!data && length == -1) library_->probeTicks.push_back(library_->tick);
    return 1;
  }
  int SendFile(uint32_t, int) override { return ++library_->releases; }
  int GetConnectStatus(uint32_t, int) override { return 0; }

 private:
  FakeLibrary* library_;
};

siteconfig::ConnectInfo Server(const char* name, const char* address, uint16_t port) {
  siteconfig::ConnectInfo entry{};
  strncpy(entry.name, name, sizeof entry.name - 1);
  strncpy(entry.address, address, sizeof entry.address - 1);
  entry.port = port;
  return entry;
}

// The frame's notification slots, counted.
class RecordingReceiver : public commlink::CCommDataNotify {
 public:
  explicit RecordingReceiver(CCommDataManager& manager) : CCommDataNotify(manager) {}
  LRESULT OnQuoteData(WPARAM, CommNotifyData*) override {
    ++quoteCalls;
    return 1;
  }
  LRESULT OnInfoData(WPARAM, CommNotifyData*) override {
    ++infoCalls;
    return 2;
  }
  int quoteCalls = 0, infoCalls = 0;
};

class Manager : public ::testing::Test {
 protected:
  void SetUp() override {
    file = folder.Native("Communication.ini");
    for (const char* name : {"行情一", "行情二", "行情三"}) {
      static int port = 7001;
      std::string address = "127.0.0." + std::to_string(port - 7000);
      ASSERT_TRUE(
          siteconfig::WriteServerEntry(Server(name, address.c_str(), static_cast<uint16_t>(port++)), Windows(file)));
    }
    ASSERT_TRUE(siteconfig::WriteServerEntry(Server("期货一", "127.0.0.9", 7009), Windows(file)));
    ASSERT_TRUE(siteconfig::SetCurrentServer("行情一", 1, Windows(file)));
    manager.startTimers = false;
    manager.SetConfigurationFile(static_cast<const char*>(Windows(file)));
    manager.SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
  }
  static CString Windows(const std::string& native) {
    CString path(native.c_str());
    path.Replace('/', '\\');
    return "Z:" + path;
  }
  void Ticks(CommThreadData* holder, int count) {
    for (int i = 0; i < count; ++i) {
      ++library.tick;
      holder->Tick();
    }
  }

  TestProgramFolder folder;
  std::string file;
  FakeLibrary library;
  CCommDataManager manager;
};

TEST_F(Manager, FailingConnectsRotateThroughTheServersAndWrap) {
  CommThreadData* holder = manager.CreateHolder(1, nullptr);
  ASSERT_TRUE(holder->connection);
  // every connect is followed by ten ticks of waiting before the next server
  std::vector<int> connectTicks;
  for (int i = 0; i < 45; ++i) {
    const size_t before = library.connects.size();
    Ticks(holder, 1);
    if (library.connects.size() > before) connectTicks.push_back(library.tick);
  }
  ASSERT_GE(library.connects.size(), 4u);
  EXPECT_EQ(connectTicks[1] - connectTicks[0], 11);
  EXPECT_EQ(connectTicks[2] - connectTicks[1], 11);
  const std::string first = library.connects[0];
  EXPECT_NE(library.connects[1], first);
  EXPECT_NE(library.connects[2], library.connects[1]);
  EXPECT_EQ(library.connects[3], first) << "after the third server comes the first again";
}

TEST_F(Manager, ConnectedHoldersAreProbedEveryElevenTicks) {
  CommThreadData* holder = manager.CreateHolder(1, nullptr);
  holder->connection->session = 77;
  library.connected = true;
  commlink::SetProbeSwitch(true);
  Ticks(holder, 23);
  EXPECT_EQ(library.probeTicks, (std::vector<int>{1, 12, 23}));
  EXPECT_TRUE(manager.GetConnectedState(1));
  commlink::SetProbeSwitch(false);
  Ticks(holder, 20);
  EXPECT_EQ(library.probeTicks.size(), 3u) << "no probes while an initialisation is under way";
  commlink::SetProbeSwitch(true);
}

TEST_F(Manager, ACoveringConnectionServesAnotherClassButNeverInformation) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  CommThreadData* futures = manager.CreateHolder(2, nullptr);
  manager.CreateHolder(3, nullptr);
  library.connected = true;
  quotes->connection->session = 1;
  futures->connection->session = 2;
  futures->coverage = commlink::CoverageBit(1);
  EXPECT_EQ(manager.FindConnectionFor(1), quotes->connection.get());
  quotes->connection->session = 0;
  EXPECT_EQ(manager.FindConnectionFor(1), futures->connection.get()) << "class 2's login covers class 1";
  futures->coverage = 0xFF;
  EXPECT_EQ(manager.FindConnectionFor(3), nullptr);
}

TEST_F(Manager, AClosedNotificationWithAStatusReleasesTheSession) {
  CommThreadData* holder = manager.CreateHolder(1, nullptr);
  holder->connection->session = 55;
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = 55;
  notify.kind = quotepackets::NotifyReady;
  RecordingReceiver receiver(manager);
  EXPECT_EQ(manager.OnCommData(&receiver, 0, reinterpret_cast<LPARAM>(&notify)), 1);
  EXPECT_EQ(receiver.quoteCalls, 1);
  EXPECT_TRUE(manager.GetConnectedState(1));
  notify.kind = quotepackets::NotifyClosed;
  notify.status = 1;
  manager.OnCommData(&receiver, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(holder->connection->session, 0u);
  EXPECT_EQ(library.releases, 1);
}

TEST_F(Manager, TheStatusMenuListsServersAndDisconnectAllNeedsTwoConnections) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  CommThreadData* futures = manager.CreateHolder(2, nullptr);
  strcpy(quotes->connection->info.name, "行情一");
  strcpy(futures->connection->info.name, "期货一");
  library.connected = true;
  quotes->connection->session = 1;
  auto menu = manager.BuildStatusMenu(true);
  ASSERT_GE(menu.size(), 2u);
  ASSERT_EQ(menu[0].popup.size(), 3u);
  EXPECT_EQ(menu[0].popup[0].id, 0x1001u);
  EXPECT_EQ(menu[0].popup[1].id, 0x1011u);
  EXPECT_EQ(menu[0].popup[2].id, 0x1021u);
  EXPECT_TRUE(menu[0].popup[0].checked);
  EXPECT_EQ(menu[1].id, 2u) << "a class of one server is a plain item";
  auto has = [](const std::vector<commlink::MenuItem>& items, UINT id) {
    for (const auto& item : items)
      if (item.id == id) return true;
    return false;
  };
  EXPECT_FALSE(has(menu, commlink::MenuDisconnectAll));
  futures->connection->session = 2;
  menu = manager.BuildStatusMenu(true);
  EXPECT_TRUE(has(menu, commlink::MenuDisconnectAll));
  EXPECT_TRUE(has(menu, commlink::MenuSettings));
  EXPECT_TRUE(has(menu, commlink::MenuReconnectAll));
}

TEST_F(Manager, AContainerOfALoginAndTwoAnswersLogsInAndBroadcastsTwice) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  manager.CreateHolder(2, nullptr);
  library.connected = true;
  quotes->connection->session = 31;
  CQVDiskCommunication link;
  uint32_t storeSession = 0;
  siteconfig::ConnectInfo record{};
  record.handleSlot = platform::IdOf(&storeSession);
  ASSERT_EQ(link.Open(&record), 1);
  RecordingFrame frame;
  commlink::QuoteSession session(manager, &frame);
  session.SetStore(&link, storeSession);
  std::vector<std::pair<int, LPARAM>>& posted = frame.posted;

  std::vector<uint8_t> login(64, 0), data(28, 0);
  quotepackets::WriteU16(login.data(), 0x0102);
  quotepackets::WriteU16(login.data() + 10, commlink::CoverageBit(1) | commlink::CoverageBit(2));
  quotepackets::WriteU16(data.data(), 0x0301);
  std::vector<uint8_t> container = quotepackets::BuildContainer({login, data, data});
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = 31;
  notify.kind = quotepackets::NotifyReceive;
  notify.status = quotepackets::StatusComplete;
  notify.total = notify.done = static_cast<int32_t>(container.size());
  notify.data = platform::IdOf(container.data());
  session.OnQuoteData(0, &notify);
  EXPECT_EQ(session.broadcasts, 2);
  EXPECT_EQ(session.saves, 2);
  EXPECT_EQ(quotes->coverage, 0x09);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, commlink::LoginDoneOffset);
  EXPECT_EQ(posted[0].second, 0x09 | (258 << 16));

  // a request of class 2 goes over class 1's covering connection, not to the store
  std::vector<uint8_t> request(28, 0);
  quotepackets::WriteU16(request.data(), 0x0301);
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 2), 1);
  EXPECT_EQ(library.sentOn, (std::vector<uint32_t>{31}));
  // an answer of the store's own session is broadcast but not saved again
  notify.session = storeSession;
  session.OnQuoteData(0, &notify);
  EXPECT_EQ(session.broadcasts, 4);
  EXPECT_EQ(session.saves, 2);
  platform::ReleaseId(container.data());
  platform::ReleaseId(&storeSession);
}

}  // namespace
