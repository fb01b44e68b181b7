// The communication manager on a fake clock: server rotation, probes,
// coverage of one class by another's connection, released sessions and the
// status menu. The quote library is played by a fake binder.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/stocks/MarketClasses.h"

using commlink::CCommDataManager;
using commlink::ClassSwitches;
using commlink::CommConnection;
using commlink::CommThreadData;
using quotepackets::CommNotifyData;

namespace {

// The frame's notification slots, counted.
class RecordingReceiver : public commlink::CCommDataNotify {
 public:
  explicit RecordingReceiver(CCommDataManager& manager) : CCommDataNotify(manager) {}
  // The two slots answer 1 and 2, so the result of OnCommData tells which of them gave it.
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

class Manager : public LinkFixture {
 protected:
  // A manager of its own over the fixture's files and fake library, made
  // on first use and made afresh once reset.
  CCommDataManager& Own() {
    if (!fresh_) {
      fresh_ = std::make_unique<CCommDataManager>();
      // No timers run: a test moves the clock itself by calling the ticks.
      fresh_->startTimers = false;
      fresh_->SetConfigurationFile(manager.ConfigurationFile());
      fresh_->SetProfileFile(manager.ProfileFile());
      // The binders keep a pointer to the fixture's fake library, so several managers can share it
      // and its counters run on from one manager to the next.
      fresh_->SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
    }
    return *fresh_;
  }
  // As a member of the derived class it is destroyed before the base fixture's library, which its
  // binders point to.
  std::unique_ptr<CCommDataManager> fresh_;
};

TEST_F(Manager, FailingConnectsRotateThroughTheServersAndWrap) {
  CommThreadData* holder = manager.CreateHolder(1, nullptr);
  ASSERT_TRUE(holder->connection);
  // every connect is followed by ten ticks of waiting before the next server
  std::vector<int> connectTicks;
  // Connects come 11 ticks apart, so four of them span 33 ticks and 45 leave room for the wrap.
  // Ticking singly lets the loop note the tick at which each connect was added.
  for (int i = 0; i < 45; ++i) {
    const size_t before = library.connects.size();
    Ticks(holder, 1);
    if (library.connects.size() > before) connectTicks.push_back(library.tick);
  }
  ASSERT_GE(library.connects.size(), 4u);
  EXPECT_EQ(connectTicks[1] - connectTicks[0], 11);
  EXPECT_EQ(connectTicks[2] - connectTicks[1], 11);
  const std::string first = library.connects[0];
  // Neighbouring servers must differ and the fourth must equal the first; together with the
  // message below this fixes a round of three.
  EXPECT_NE(library.connects[1], first);
  EXPECT_NE(library.connects[2], library.connects[1]);
  EXPECT_EQ(library.connects[3], first) << "after the third server comes the first again";
}

TEST_F(Manager, ConnectedHoldersAreProbedEveryElevenTicks) {
  CommThreadData* holder = manager.CreateHolder(1, nullptr);
  // The session is set by hand, as no library answers a connect here. A session other than 0 is
  // what makes a holder count as connected.
  holder->connection->session = 77;
  library.connected = true;
  commlink::SetProbeSwitch(true);
  Ticks(holder, 23);
  // A probe is followed by ten quiet ticks: 1 + 11 = 12 and 12 + 11 = 23.
  EXPECT_EQ(library.probeTicks, (std::vector<int>{1, 12, 23}));
  EXPECT_TRUE(manager.GetConnectedState(1));
  commlink::SetProbeSwitch(false);
  // The next probe would be due at tick 34, well inside these twenty, so an unchanged count shows
  // that the switch held it back.
  Ticks(holder, 20);
  EXPECT_EQ(library.probeTicks.size(), 3u) << "no probes while an initialisation is under way";
  // The switch belongs to the process and not to the manager, so it has to be on again for the
  // tests that follow.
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
  // A class's own live connection is preferred, although the futures' one covers it too.
  EXPECT_EQ(manager.FindConnectionFor(1), quotes->connection.get());
  // Session 0 means down, which leaves only the covering connection.
  quotes->connection->session = 0;
  EXPECT_EQ(manager.FindConnectionFor(1), futures->connection.get()) << "class 2's login covers class 1";
  // Even with every bit of 0xFF set, class 3 gets nothing while its own holder has no session.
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
  // The result is the receiver's own answer, and the ready notification also marks the class as
  // connected.
  EXPECT_EQ(manager.OnCommData(&receiver, 0, reinterpret_cast<LPARAM>(&notify)), 1);
  EXPECT_EQ(receiver.quoteCalls, 1);
  EXPECT_TRUE(manager.GetConnectedState(1));
  notify.kind = quotepackets::NotifyClosed;
  // The status is set along with the kind: it is the closed notification carrying a status that
  // gives the session back to the library and clears it in the holder.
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
  // The ids step by 0x10 from server to server and keep the class, here 1, in the lowest digit.
  EXPECT_EQ(menu[0].popup[0].id, 0x1001u);
  EXPECT_EQ(menu[0].popup[1].id, 0x1011u);
  EXPECT_EQ(menu[0].popup[2].id, 0x1021u);
  EXPECT_TRUE(menu[0].popup[0].checked);
  EXPECT_EQ(menu[1].id, 2u) << "a class of one server is a plain item";
  // Looks at the top level only; entries inside a popup are not searched.
  auto has = [](const std::vector<commlink::MenuItem>& items, UINT id) {
    for (const auto& item : items)
      if (item.id == id) return true;
    return false;
  };
  EXPECT_FALSE(has(menu, commlink::MenuDisconnectAll));
  // The second live session is what brings the entry in: with one, disconnecting everything would
  // be the same as disconnecting that class.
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
  CQVDiskCommunication link;
  uint32_t storeSession = 0;
  siteconfig::ConnectInfo record{};
  // Addresses travel as ids of the platform's table, here and in notify.data. The store writes its
  // session through this one, and both ids are released at the end of the test.
  record.handleSlot = platform::IdOf(&storeSession);
  ASSERT_EQ(link.Open(&record), 1);
  // the store's session is an id of the process: the quotes' one is another
  const uint32_t quoteSession = storeSession + 1;
  quotes->connection->session = quoteSession;
  RecordingFrame frame;
  commlink::QuoteSession session(manager, &frame);
  session.SetStore(&link, storeSession);
  std::vector<std::pair<int, LPARAM>>& posted = frame.posted;

  std::vector<uint8_t> login(64, 0), data(28, 0);
  quotepackets::WriteU16(login.data(), 0x0102);
  // The login carries its coverage at offset 10; classes 1 and 2 together make the 0x09 expected
  // below.
  quotepackets::WriteU16(login.data() + 10, commlink::CoverageBit(1) | commlink::CoverageBit(2));
  quotepackets::WriteU16(data.data(), 0x0301);
  std::vector<uint8_t> container = quotepackets::BuildContainer({login, data, data});
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = quoteSession;
  notify.kind = quotepackets::NotifyReceive;
  notify.status = quotepackets::StatusComplete;
  // Total and done are equal, so the container counts as fully received and is taken apart at
  // once.
  notify.total = notify.done = static_cast<int32_t>(container.size());
  notify.data = platform::IdOf(container.data());
  session.OnQuoteData(0, &notify);
  // Only the two answers are broadcast and saved. The login is used up by the session and shows as
  // coverage and a posted message instead.
  EXPECT_EQ(session.broadcasts, 2);
  EXPECT_EQ(session.saves, 2);
  EXPECT_EQ(quotes->coverage, 0x09);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, commlink::LoginDoneOffset);
  // The coverage is in the low half and the login's packet type in the high half: 258 is 0x0102,
  // so the value is 258 * 65536 + 9.
  EXPECT_EQ(posted[0].second, 0x09 | (258 << 16));

  // a request of class 2 goes over class 1's covering connection, not to the store
  std::vector<uint8_t> request(28, 0);
  quotepackets::WriteU16(request.data(), 0x0301);
  // Class 2 has a holder but no session of its own, so the login's coverage is what finds it a
  // connection.
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 2), 1);
  EXPECT_EQ(library.sentOn, (std::vector<uint32_t>{quoteSession}));
  // an answer of the store's own session is broadcast but not saved again
  notify.session = storeSession;
  // The same container goes in again with only the session changed: broadcasts rise from 2 to 4
  // while saves stay at 2, as the data already came from the store.
  session.OnQuoteData(0, &notify);
  EXPECT_EQ(session.broadcasts, 4);
  EXPECT_EQ(session.saves, 2);
  // Released only after the last OnQuoteData, which still has to find the container by its id.
  platform::ReleaseId(container.data());
  platform::ReleaseId(&storeSession);
}

ClassSwitches EveryClass() {
  ClassSwitches on;
  on.quotes = on.information = on.futures = on.forex = on.hongKong = on.outer = on.gold = true;
  return on;
}

// The order of Holders() is kept, so the tests compare the order of the classes as well as the
// classes themselves.
std::vector<int> HeldClasses(const CCommDataManager& manager) {
  std::vector<int> classes;
  for (const auto& [marketClass, holder] : manager.Holders()) classes.push_back(marketClass);
  return classes;
}

TEST_F(Manager, TheProfileSwitchesClassesOffButNeverTheQuotes) {
  const CString profile = Windows(folder.Native("Orionel.ini"));
  // Both classes are switched off in the same way, but only class 2 is missing afterwards: the
  // entry for the quotes has no effect.
  WritePrivateProfileString(commlink::ClassSwitchSection, "期货", "0", profile);
  WritePrivateProfileString(commlink::ClassSwitchSection, "行情", "0", profile);
  manager.CreateConnections(nullptr, EveryClass(), false);
  EXPECT_EQ(HeldClasses(manager), (std::vector<int>{1, 3, 4, 5, 6, 8}));
  EXPECT_EQ(library.inits, 6) << "every new connection takes the library's settings";
  EXPECT_EQ(manager.Holders().at(1)->connection->info.port, 7001) << "the class's current server";

  CCommDataManager relaying;
  relaying.startTimers = false;
  relaying.SetProfileFile(static_cast<const char*>(profile));
  // This manager uses the same fake library, so its connections would raise the count of inits
  // above 6 if they set the library up.
  relaying.SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
  ClassSwitches some;
  // The switches left alone are off, so just classes 3 and 8 are made.
  some.information = some.gold = true;
  relaying.CreateConnections(nullptr, some, true);
  EXPECT_TRUE(relaying.relay);
  EXPECT_EQ(HeldClasses(relaying), (std::vector<int>{3, 8}));
  EXPECT_EQ(library.inits, 6) << "a relaying manager leaves the settings to the other copy";
}

TEST_F(Manager, AGivenServerReplacesTheConfiguredLoginAndAddress) {
  ServerRecord server{};
  // The record's first text becomes the user and its second the password of the connection.
  strcpy(server.firstText, "guest");
  strcpy(server.secondText, "word");
  server.port = 7100;
  strcpy(server.address, "127.0.0.5");
  ClassSwitches quotes;
  quotes.quotes = true;
  manager.CreateConnections(nullptr, quotes, false, &server);
  const siteconfig::ConnectInfo& info = manager.Holders().at(1)->connection->info;
  EXPECT_STREQ(info.address, "127.0.0.5");
  EXPECT_EQ(info.port, 7100);
  EXPECT_STREQ(info.user, "guest");
  EXPECT_STREQ(info.password, "word");
  // Only the login and the address are replaced. The name still comes from the site list, so the
  // connection stays tied to its section there.
  EXPECT_STREQ(info.name, "行情一") << "the server keeps its section";
  EXPECT_TRUE(manager.explicitServerGiven);
}

TEST_F(Manager, TheFirstConnectWaitsThreeTicksAndMayChooseAtRandom) {
  for (const bool random : {false, true}) {
    SCOPED_TRACE(random ? "random server" : "current server");
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    siteconfig::ReadSiteInfo(site, Windows(file));
    // The choice at the first connect is a setting of the site file, so it is written before the
    // manager reads that file.
    site.chooseAtFirstConnect = 1;
    // Entry 0 belongs to class 1 and decides between a random server and the current one.
    site.randomFlags[0] = random ? 1 : 0;
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, Windows(file)));
    CCommDataManager own;
    own.startTimers = false;
    own.SetConfigurationFile(static_cast<const char*>(Windows(file)));
    own.SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
    // Both rounds share the library, and connects[0] below must be this round's first.
    library.connects.clear();
    CommThreadData* holder = own.CreateHolder(1, nullptr);
    std::vector<int> connectTicks;
    std::string current;
    // Sixteen ticks hold three connects: at tick 1, after three ticks of waiting at 1 + 3 + 1 = 5,
    // and after ten at 5 + 10 + 1 = 16.
    for (int i = 1; i <= 16; ++i) {
      const size_t before = library.connects.size();
      holder->Tick();
      if (library.connects.size() > before) connectTicks.push_back(i);
      // Read back right after the first connect, because a later rotation may move the current
      // server on.
      if (i == 1) {
        siteconfig::ReadSiteInfo(site, Windows(file));
        current = static_cast<const char*>(siteconfig::GetClassServerName(site, 1));
      }
    }
    ASSERT_EQ(connectTicks, (std::vector<int>{1, 5, 16})) << "3 ticks after the first connect, 10 after rotating";
    const std::set<std::string> servers = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    // With a random choice only membership can be checked; the exact address is checked for the
    // fixed choice alone.
    EXPECT_TRUE(servers.count(library.connects[0]));
    if (!random) {
      EXPECT_EQ(library.connects[0], "127.0.0.1");
    }
    const std::map<std::string, std::string> addressOf = {
        {"行情一", "127.0.0.1"}, {"行情二", "127.0.0.2"}, {"行情三", "127.0.0.3"}};
    // Asserted first, since at() below would throw on a name that is not in the table.
    ASSERT_TRUE(addressOf.count(current));
    EXPECT_EQ(addressOf.at(current), library.connects[0]) << "the chosen server becomes the class's current one";
    EXPECT_EQ(holder->firstConnectDone, true);
    // The rounds share one site file, so the current server is put back to the first before the
    // next round starts from it.
    siteconfig::SetCurrentServer("行情一", 1, Windows(file));
  }
}

TEST_F(Manager, ConnectMarketDisconnectsEveryClassFirstWhenAsked) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  CommThreadData* futures = manager.CreateHolder(2, nullptr);
  library.connected = true;
  quotes->connection->session = 1;
  futures->connection->session = 2;
  // Coverage is left standing on purpose to see it go with the session: a down holder that still
  // claimed class 1 could be taken for a connection to it.
  futures->coverage = 0x01;
  RecordingReceiver frame(manager);
  library.connects.clear();
  EXPECT_EQ(frame.ConnectMarket(1, 0, true), 1);
  EXPECT_EQ(futures->connection->session, 0u);
  EXPECT_EQ(futures->coverage, 0);
  EXPECT_EQ(quotes->connection->session, 0u);
  // Every class was disconnected, but only the one asked for is connected again.
  EXPECT_EQ(library.connects, (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(quotes->countdown, commlink::FirstConnectCountdown);
  EXPECT_EQ(frame.ConnectMarket(6, 0, false), 0) << "a class without a holder";
}

// What runs inside a disconnect may take the class's holder out of the
// manager (the close notification of a stopped holder retires it): the
// disconnect of every class goes on over the holders left, the connection
// is looked up again after the disconnects, a holder that went is not
// connected, and the shutdown frees it once.
TEST_F(Manager, ConnectMarketLooksTheConnectionUpAgainAfterEachDisconnect) {
  for (const bool allFirst : {false, true}) {
    SCOPED_TRACE(allFirst ? "every class disconnected first" : "the class alone");
    // Each round needs a manager of its own, as the one before it has been shut down.
    fresh_.reset();
    CCommDataManager& own = Own();
    CommThreadData* quotes = own.CreateHolder(1, nullptr);
    library.connected = true;
    quotes->connection->session = 31;
    // A stopped holder with a live session stays in the manager until that session closes, which
    // is what the callback below brings about.
    quotes->Stop();
    RecordingReceiver frame(own);
    // the library's close notification comes inside the next disconnect
    auto closeInsideDisconnect = [&] {
      // The fake library calls this from inside its disconnect, so OnCommData runs while
      // ConnectMarket or Shutdown is still at work on the holders.
      library.onDisconnect = [&](uint32_t session) {
        CommNotifyData closed{};
        closed.session = session;
        closed.kind = quotepackets::NotifyClosed;
        closed.status = 1;
        own.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&closed));
      };
    };
    closeInsideDisconnect();
    library.connects.clear();
    // The answer is 0, as for a class that never had a holder. A pointer kept from before the
    // disconnect would by now lead to a freed connection.
    EXPECT_EQ(0, frame.ConnectMarket(1, 0, allFirst));
    EXPECT_EQ(nullptr, own.FindConnection(1)) << "the stopped holder was retired by its close";
    EXPECT_TRUE(library.connects.empty()) << "a retired holder is not connected";
    // a second stopped holder retired by the close of the shutdown
    CommThreadData* futures = own.CreateHolder(2, nullptr);
    futures->connection->session = 32;
    futures->Stop();
    closeInsideDisconnect();
    // The shutdown meets the same case: the holder it disconnects leaves the manager during the
    // call, and must not be freed again afterwards.
    own.Shutdown();
    EXPECT_TRUE(own.Holders().empty());
  }
}

// The holders made at start: the switched-on classes whose servers the site
// list names (the fixture's quotes and futures), each but the quotes' also
// switched on in the profile.
TEST_F(Manager, ConfiguredConnectionsAreMadeForTheClassesTheSiteListNames) {
  ClassSwitches all;
  all.quotes = all.information = all.futures = all.forex = all.hongKong = all.outer = all.gold = true;
  struct Case {
    const char* futuresSwitch;  // the profile's switch of the futures ("": none)
    bool futuresWanted;
    std::vector<int> classes;
  };
  // The three cases are no entry in the profile, an entry of 0, and a class not asked for. Only
  // the first makes the futures, so a missing entry counts as on.
  const Case cases[] = {{"", true, {1, 2}}, {"0", true, {1}}, {"", false, {1}}};
  for (const Case& one : cases) {
    SCOPED_TRACE(std::string(one.futuresSwitch) + (one.futuresWanted ? " wanted" : " not wanted"));
    // A null value removes the key, so the 0 of the second case does not stay for the third. The
    // profile is written before the connections are made, since that is when it is read.
    WritePrivateProfileStringA(commlink::ClassSwitchSection, siteconfig::ClassWord(2),
                               *one.futuresSwitch ? one.futuresSwitch : nullptr, Own().ProfileFile().c_str());
    ClassSwitches on = all;
    on.futures = one.futuresWanted;
    Own().CreateConfiguredConnections(nullptr, on);
    std::vector<int> made;
    for (const auto& [marketClass, holder] : Own().Holders()) {
      made.push_back(marketClass);
      EXPECT_FALSE(holder->timerOn) << "the timers rest until the connect";
    }
    EXPECT_EQ(one.classes, made);
    // The next case then starts from a manager without holders.
    fresh_.reset();
  }
}

TEST_F(Manager, ARelayingCopyHandsOverConnectionsAndLogins) {
  manager.relay = true;
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  CommThreadData* futures = manager.CreateHolder(2, nullptr);
  CommConnection* connection = quotes->connection.get();
  library.connects.clear();
  // In a relaying copy the first message parameter names the request and the second carries the
  // connection itself. No receiver is needed, as the manager answers these requests alone.
  manager.OnCommData(nullptr, commlink::RelayConnect, reinterpret_cast<LPARAM>(connection));
  EXPECT_EQ(library.connects.size(), 1u);
  // The connect was only started: the holder has no session yet, so the answer is not connected.
  EXPECT_EQ(manager.OnCommData(nullptr, commlink::RelayIsConnected, reinterpret_cast<LPARAM>(connection)), 0);

  // a relayed login names its market class where the server kind belongs
  RecordingReceiver frame(manager);
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = 44;
  notify.kind = quotepackets::NotifyReady;
  notify.serverKind = 2;
  library.connected = true;
  EXPECT_EQ(manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify)), 1);
  // The login's session goes to the holder of class 2, which is found by serverKind because no
  // holder knows session 44 yet.
  EXPECT_EQ(futures->connection->session, 44u);
  // The class number is replaced in the notification itself by the server kind before the receiver
  // sees it.
  EXPECT_EQ(notify.serverKind, 264);
  EXPECT_EQ(frame.quoteCalls, 1);
  EXPECT_TRUE(manager.GetConnectedState(2));
  EXPECT_EQ(
      manager.OnCommData(nullptr, commlink::RelayIsConnected, reinterpret_cast<LPARAM>(futures->connection.get())), 1);
  manager.OnCommData(nullptr, commlink::RelayDisconnect, reinterpret_cast<LPARAM>(futures->connection.get()));
  EXPECT_EQ(futures->connection->session, 0u);

  // It has to be set anew, since the call above overwrote it. Without a holder the login is
  // dropped and the receiver is not called.
  notify.serverKind = 6;
  EXPECT_EQ(manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify)), 0) << "no holder of class 6";
  EXPECT_EQ(frame.quoteCalls, 1);
}

TEST_F(Manager, NotificationsAndRequestsFromAnotherThreadAreRefusedUnlessRelaying) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  library.connected = true;
  quotes->connection->session = 5;
  RecordingReceiver frame(manager);
  commlink::QuoteSession session(manager);
  CommNotifyData notify{};
  notify.size = sizeof notify;
  notify.session = 5;
  notify.kind = quotepackets::NotifyReceive;
  uint8_t request[28] = {};
  quotepackets::WriteU16(request, 0x0301);
  // Starting at -1 makes sure that the zeros checked below were really returned by the calls.
  LRESULT result = -1;
  int sent = -1;
  std::thread worker([&] {
    result = manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify));
    sent = session.SendToConnection(request, sizeof request, 0, 1);
  });
  // The join comes before any check, so the results written by the other thread can be read.
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(frame.quoteCalls, 0);
  EXPECT_TRUE(library.sentOn.empty());
  // The same notification from another thread is now accepted and reaches the quote slot.
  manager.relay = true;
  std::thread relayWorker([&] { result = manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify)); });
  relayWorker.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(frame.quoteCalls, 1);
}

TEST_F(Manager, InformationGoesToItsOwnSlotAndUnknownSessionsToBoth) {
  CommThreadData* information = manager.CreateHolder(3, nullptr);
  information->connection->session = 8;
  RecordingReceiver frame(manager);
  CommNotifyData notify{};
  notify.session = 8;
  notify.kind = quotepackets::NotifyReceive;
  // The 2 is the information slot's answer; the quote slot is not called for a session of class 3.
  EXPECT_EQ(manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify)), 2);
  EXPECT_EQ(frame.infoCalls, 1);
  EXPECT_EQ(frame.quoteCalls, 0);
  notify.session = 99;
  // No holder has session 99, so both slots are called, and the result is 0 and not the answer of
  // either.
  EXPECT_EQ(manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify)), 0);
  EXPECT_EQ(frame.infoCalls, 2);
  EXPECT_EQ(frame.quoteCalls, 1);
}

TEST_F(Manager, AStoppedHolderIsRetiredWhenItsSessionIsReleased) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  manager.CreateHolder(2, nullptr);
  quotes->connection->session = 12;
  // Stopping alone does not take the holder away: its session is still live, and the close below
  // has to find it.
  quotes->Stop();
  RecordingReceiver frame(manager);
  CommNotifyData notify{};
  notify.session = 12;
  notify.kind = quotepackets::NotifyClosed;
  notify.status = 1;
  manager.OnCommData(&frame, 0, reinterpret_cast<LPARAM>(&notify));
  EXPECT_EQ(library.releases, 1);
  EXPECT_EQ(HeldClasses(manager), (std::vector<int>{2}));
  // The shutdown has only class 2 left to free, as the retired holder is already gone.
  manager.Shutdown();
  EXPECT_TRUE(manager.Holders().empty());
}

TEST_F(Manager, ShutdownDisconnectsTheLiveSessionsAndLogsTheirServers) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  manager.CreateHolder(2, nullptr);
  // The log takes the name from the connection, so it is set here to be searched for afterwards.
  strcpy(quotes->connection->info.name, "行情一");
  quotes->connection->session = 3;
  manager.Shutdown();
  EXPECT_TRUE(manager.Holders().empty());
  EXPECT_GE(library.disconnects, 1);
  EXPECT_NE(ReadFileBytes(folder.Native("Setting/runlog.dat")).find("行情一"), std::string::npos);
}

TEST_F(Manager, ToggleConnectionDisconnectsALiveClassAndConnectsADownOne) {
  CommThreadData* quotes = manager.CreateHolder(1, nullptr);
  library.connected = true;
  quotes->connection->session = 4;
  quotes->coverage = 0x09;
  quotes->firstConnectDone = true;
  // The connected state is kept apart from the session, so the test sets both and checks that both
  // are cleared.
  manager.SetConnectedState(1, true);
  // A live class is only disconnected: coverage and the first-connect mark go with the session,
  // and no connect follows.
  manager.ToggleConnection(1);
  EXPECT_EQ(quotes->connection->session, 0u);
  EXPECT_EQ(quotes->coverage, 0);
  EXPECT_FALSE(quotes->firstConnectDone);
  EXPECT_FALSE(manager.GetConnectedState(1));
  EXPECT_TRUE(library.connects.empty());

  // With the session now 0 the same call takes the other way, connects to the current server and
  // starts the holder's timer.
  manager.ToggleConnection(1);
  EXPECT_EQ(library.connects, (std::vector<std::string>{"127.0.0.1"}));
  EXPECT_EQ(quotes->countdown, commlink::FirstConnectCountdown);
  EXPECT_TRUE(quotes->timerOn);

  // a named server of the class becomes the current one before connecting
  manager.ToggleConnection(1, "行情三");
  EXPECT_EQ(library.connects.back(), "127.0.0.3");
  EXPECT_EQ(quotes->currentServer, "行情三");
  // The file is read back to show that the choice is stored there and not just kept in the holder.
  siteconfig::SiteInfo site;
  siteconfig::InitSiteInfo(site);
  siteconfig::ReadSiteInfo(site, Windows(file));
  EXPECT_STREQ(static_cast<const char*>(siteconfig::GetClassServerName(site, 1)), "行情三");
  manager.ToggleConnection(7);
  EXPECT_EQ(library.connects.size(), 2u) << "a class without a holder";
}

// The table covers both ends of the accepted years, a month of 13, a day of 0, a 31st of April,
// and leap days: 2000 has one, 2023 does not.
TEST(MarketDates, ValidDatesAndMonthLengths) {
  const struct {
    int date;
    bool valid;
  } dates[] = {{19710101, true},  {19701231, false}, {20240229, true},  {20230229, false}, {20000229, true},
               {19000228, false}, {20241301, false}, {20240431, false}, {20240400, false}, {20380101, false}};
  for (const auto& item : dates) EXPECT_EQ(commlink::IsValidDate(item.date), item.valid) << item.date;
  const int today = commlink::TimeToDateNumber(time(nullptr));
  EXPECT_TRUE(commlink::IsValidDate(today));
  // Two days ahead stays later than today even if midnight passes between the two calls.
  EXPECT_FALSE(commlink::IsValidDate(commlink::TimeToDateNumber(time(nullptr) + 2 * 86400))) << "a later date";

  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Months count from 0 here, so month 1 is February.
  for (int month = 0; month < 12; ++month) EXPECT_EQ(commlink::DaysInMonth(2023, month), lengths[month]);
  EXPECT_EQ(commlink::DaysInMonth(2024, 1), 29);
  // Month 12 is outside the year and gives 30 instead of reading past a table.
  EXPECT_EQ(commlink::DaysInMonth(2024, 12), 30);
  EXPECT_TRUE(commlink::IsLeapYear(2000));
  EXPECT_FALSE(commlink::IsLeapYear(1900));
  // The number itself is odd and would be no leap year; its first four digits, 2024, are.
  EXPECT_TRUE(commlink::IsLeapYear(20240315)) << "a date is read by its year";

  // The date becomes midnight in local time, so localtime_r is the matching way back.
  const time_t midnight = commlink::DateToTime(20240229);
  struct tm local {};
  localtime_r(&midnight, &local);
  EXPECT_EQ(local.tm_hour, 0);
  EXPECT_EQ(commlink::TimeToDateNumber(midnight), 20240229);
  // An impossible date gives 0, which callers must not take for a real time.
  EXPECT_EQ(commlink::DateToTime(20230229), 0);
  // The lower twelve bits are dropped: 0x1234 leaves 0x1000. The result is a signed 16-bit number,
  // so 0x8000 comes back as -32768 and the expected value needs its cast.
  EXPECT_EQ(commlink::GetMarketBits(0x8100), static_cast<int16_t>(0x8000));
  EXPECT_EQ(commlink::GetMarketBits(0x1234), 0x1000);
}

}  // namespace
