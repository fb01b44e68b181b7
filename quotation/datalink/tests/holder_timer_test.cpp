// What a connection holder's own timer does beyond the rotation: a try that
// a server takes and never answers with a login is given up, a connection
// that is down stays down while "断线时自动重连" is unticked, the holder's
// own servers come first in the turn, a failed try's session is freed
// before the next, and the notify window's timer ticks its holder; the
// switch is read again only once the configuration changed. The quote
// library is played by the fake binder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quotation/datalink/CommManager.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/datalink/tests/support.h"

using commlink::CommThreadData;
using commlink::TickEvent;

namespace {

class HolderTimer : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    manager.tickHandler = [this](CommThreadData&, TickEvent event) { events.push_back(event); };
  }
  // The holder of the quotes, on its first server (行情一), after a first try.
  CommThreadData* TriedHolder() {
    CommThreadData* holder = manager.CreateHolder(1, nullptr);
    holder->ConnectNow(0);
    library.connects.clear();
    return holder;
  }
  void WriteAutoReconnect(bool on) {
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    siteconfig::ReadSiteInfo(site, Windows(file));
    site.autoReconnect = on ? 1 : 0;
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, Windows(file)));
  }
  std::vector<TickEvent> events;
};

// A server that took the connection (status 1) and never logs in keeps the
// try for twenty ticks; then it is closed, the summary says why, and the
// next server is dialled in the same tick. A login clears the text and the
// summary shows the server's identifier.
TEST_F(HolderTimer, ATryThatNeverLogsInIsGivenUpAndTheNextServerDialled) {
  CommThreadData* holder = TriedHolder();
  holder->connection->session = 5;
  library.status = 1;
  Ticks(holder, CommThreadData::LoginWaitTicks - 1);
  EXPECT_TRUE(library.connects.empty());
  EXPECT_TRUE(events.empty());
  Ticks(holder, 1);
  EXPECT_EQ((std::vector<TickEvent>{TickEvent::GaveUp, TickEvent::Dialled}), events);
  EXPECT_EQ(1, library.disconnects);
  EXPECT_EQ((std::vector<std::string>{"127.0.0.2"}), library.connects);
  EXPECT_EQ("行情二：服务器没有应答登录", manager.GetStatusText());
  library.status = 0;
  holder->connection->session = 9;
  library.connected = true;
  holder->connection->info.serverId = 4321;
  quotepackets::CommNotifyData login{};
  login.session = 9;
  login.kind = quotepackets::NotifyReady;
  manager.OnCommData(nullptr, 0, reinterpret_cast<LPARAM>(&login));
  Ticks(holder, 1);
  EXPECT_EQ((std::vector<std::string>{"127.0.0.2"}), library.connects) << "connected: no new try";
  EXPECT_EQ("行情二：连接 4321", manager.GetStatusText());
}

// Down after a try: dialled again only while the box is ticked; unticked,
// the holder stops its timer and says so. The first try is made either way.
TEST_F(HolderTimer, ADownHolderIsDialledAgainOnlyWhileAutomaticReconnectionIsTicked) {
  for (const bool ticked : {true, false}) {
    SCOPED_TRACE(ticked ? "ticked" : "unticked");
    WriteAutoReconnect(ticked);
    commlink::CCommDataManager own;
    own.startTimers = false;
    own.SetConfigurationFile(static_cast<const char*>(Windows(file)));
    own.SetBinderFactory([this] { return std::make_unique<FakeBinder>(&library); });
    events.clear();
    own.tickHandler = [this](CommThreadData&, TickEvent event) { events.push_back(event); };
    library.connects.clear();
    CommThreadData* holder = own.CreateHolder(1, nullptr);
    holder->SetTimer(true);
    Ticks(holder, 1);
    ASSERT_EQ(1u, library.connects.size()) << "the first try";
    Ticks(holder, commlink::RotationCountdown + 1);
    EXPECT_EQ(ticked ? 2u : 1u, library.connects.size());
    EXPECT_EQ(!ticked, holder->heldDown);
    EXPECT_EQ(ticked, holder->timerOn);
    EXPECT_EQ(ticked ? TickEvent::Dialled : TickEvent::HeldDown, events.back());
    // a connect of the user's (the status menu) dials it again
    own.ToggleConnection(1);
    EXPECT_FALSE(holder->heldDown);
    EXPECT_TRUE(holder->timerOn);
  }
}

// The status menu's "断开" of a live connection: it stays down, though
// "断线时自动重连" is ticked and whoever switches every timer on again,
// until the user connects it (the class's item) or every class is closed to
// be made again; either way the holder dials again.
TEST_F(HolderTimer, AConnectionTheUserClosedStaysDownUntilTheUserConnectsIt) {
  for (const bool everyClass : {false, true}) {
    SCOPED_TRACE(everyClass ? "every class closed to be made again" : "the class's item");
    CommThreadData* holder = TriedHolder();
    holder->connection->session = 5;
    library.connected = true;
    holder->SetTimer(true);
    events.clear();
    const int disconnects = library.disconnects;
    manager.ToggleConnection(1);
    EXPECT_EQ(disconnects + 1, library.disconnects);
    EXPECT_EQ((std::vector<TickEvent>{TickEvent::UserClosed}), events);
    EXPECT_TRUE(holder->userDown);
    EXPECT_FALSE(holder->timerOn);
    library.connected = false;
    manager.SetTimers(true);
    Ticks(holder, 2 * commlink::RotationCountdown);
    EXPECT_TRUE(library.connects.empty()) << "no try while the user keeps it closed";
    if (everyClass) {
      manager.ToggleConnection(-1);
      Ticks(holder, 1);
    } else {
      manager.ToggleConnection(1);
    }
    EXPECT_EQ(1u, library.connects.size());
    EXPECT_FALSE(holder->userDown);
    EXPECT_TRUE(holder->timerOn);
    EXPECT_EQ(TickEvent::Dialled, events.back());
    holder->SetTimer(false);
  }
}

// A connection the user closed, then every class closed: by the data
// download's stop (the other timers run on) it comes back with the others,
// no longer the user's closed one; by "断开所有" (every timer stops) it
// stays down with them, and comes back with them once the timers run.
// Never closed by the user and stopped both (nothing would dial it).
TEST_F(HolderTimer, AConnectionTheUserClosedFollowsEveryClassOnceEveryClassIsClosed) {
  struct Case {
    const char* how;
    bool timersStop;  // "断开所有": every timer stops after the close
  };
  for (const Case& one : {Case{"the data download's stop", false}, Case{"断开所有", true}}) {
    SCOPED_TRACE(one.how);
    CommThreadData* holder = TriedHolder();
    CommThreadData* other = manager.CreateHolder(2, nullptr);
    ASSERT_TRUE(other && other->connection);
    holder->connection->session = 5;
    library.connected = true;
    holder->SetTimer(true);
    other->SetTimer(true);
    manager.ToggleConnection(1);
    ASSERT_TRUE(holder->userDown);
    ASSERT_FALSE(holder->timerOn);
    library.connected = false;
    if (one.timersStop) {
      RecordingFrame frame;
      commlink::QuoteSession session{manager, &frame};
      session.OnDisconnectAll();
    } else {
      manager.ToggleConnection(-1);
    }
    EXPECT_FALSE(holder->userDown) << "no longer the user's closed one";
    EXPECT_EQ(holder->timerOn, other->timerOn) << "it goes as every class goes";
    EXPECT_EQ(!one.timersStop, holder->timerOn);
    // the window timer ticks a holder while its timer is on
    if (one.timersStop) manager.SetTimers(true);
    ASSERT_TRUE(holder->timerOn);
    library.connects.clear();
    holder->countdown = 0;
    Ticks(holder, 1);
    EXPECT_EQ(1u, library.connects.size()) << "dialled again";
    holder->SetTimer(false);
    other->SetTimer(false);
  }
}

// The holder's own servers (the one the program was given, one a server
// moved the session to) come first, then the configured ones; a configured
// server that is one of the own ones comes once, and one without a login of
// its own logs in as the first own server.
TEST_F(HolderTimer, OwnServersComeFirstInTheTurnAndListedOnesLogInAsTheFirst) {
  CommThreadData* holder = TriedHolder();
  siteconfig::ConnectInfo given = Server("黄金行情", "10.0.0.1", 9001);
  strcpy(given.user, "user");
  strcpy(given.password, "secret");
  holder->ownServers = {given, Server("黄金行情", "127.0.0.2", 7002)};
  holder->connection->info = given;
  std::vector<std::string> users, passwords;
  for (int i = 0; i < 5; ++i) {
    holder->countdown = 0;
    Ticks(holder, 1);
    users.push_back(holder->connection->info.user);
    passwords.push_back(holder->connection->info.password);
  }
  EXPECT_EQ((std::vector<std::string>{"127.0.0.2", "127.0.0.1", "127.0.0.3", "10.0.0.1", "127.0.0.2"}),
            library.connects);
  EXPECT_EQ("user", users[1]) << "行情一 has no login of its own";
  EXPECT_EQ("secret", passwords[1]);
  EXPECT_EQ("user", users[3]);
  // a held server (one a session was moved to) is dialled again, then the turn goes on
  holder->holdServer = true;
  holder->countdown = 0;
  Ticks(holder, 1);
  holder->countdown = 0;
  Ticks(holder, 1);
  EXPECT_EQ("127.0.0.2", library.connects[5]);
  EXPECT_EQ("127.0.0.1", library.connects[6]);
}

// The session of a try that failed (the library keeps it until it is
// freed) is freed before the next try; a live one is left alone.
TEST_F(HolderTimer, ASessionLeftByAFailedTryIsFreedBeforeTheNext) {
  CommThreadData* holder = TriedHolder();
  holder->connection->session = 55;
  Ticks(holder, 1);
  EXPECT_EQ(1, library.releases);
  EXPECT_EQ(1u, library.connects.size());
  holder->connection->session = 56;
  library.connected = true;
  holder->ConnectNow(0);
  EXPECT_EQ(1, library.releases);
}

// The notify window's timer reaches the holder it was started for through
// OnTimer; other timer ids are not the manager's.
TEST_F(HolderTimer, TheNotifyWindowsTimerTicksItsHolder) {
  static commlink::CCommDataManager* routed = nullptr;
  routed = &manager;
  WNDCLASSA type{};
  type.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_TIMER && routed && routed->OnTimer(wParam)) return 0;
    return DefWindowProc(window, message, wParam, lParam);
  };
  type.lpszClassName = "HolderTimerWindow";
  RegisterClass(&type);
  HWND window = CreateWindowEx(0, "HolderTimerWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  CommThreadData* holder = manager.CreateHolder(1, window);
  EXPECT_FALSE(manager.OnTimer(reinterpret_cast<UINT_PTR>(holder) + 1));
  holder->SetTimer(true);
  bool ticked = false;
  for (int round = 0; round < 4000 && library.connects.empty(); ++round) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    else MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  ticked = !library.connects.empty();
  EXPECT_TRUE(ticked) << "the first tick connects";
  holder->SetTimer(false);
  DestroyWindow(window);
  routed = nullptr;
}

// "断线时自动重连" is read once per change of the configuration, not on
// every tick of the holder, and a change is seen on the next question.
TEST(RedialSwitch, TheRecordIsReadOncePerChangeOfTheConfiguration) {
  TestProgramFolder folder;
  std::filesystem::create_directories(folder.Native("Setting"));
  const CString profile = folder.Windows() + "Setting\\Communication.ini";
  auto write = [&](int reconnect) {
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    site.classBytes[0] = 1;
    site.autoReconnect = static_cast<uint8_t>(reconnect);
    ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, siteconfig::SiteSection,
                                           siteconfig::EncodeLettersUnsigned(&site, sizeof site), profile));
  };
  commlink::CRedialSwitch redial;
  EXPECT_TRUE(redial.On(profile));  // no profile yet: dialled again
  EXPECT_EQ(1, redial.Reads());
  write(0);
  for (int tick = 0; tick < 5; ++tick) EXPECT_FALSE(redial.On(profile)) << tick;
  EXPECT_EQ(2, redial.Reads());
  write(1);
  EXPECT_TRUE(redial.On(profile));
  EXPECT_TRUE(redial.On(profile));
  EXPECT_EQ(3, redial.Reads());
  // a profile without the site record, and one removed, dial again
  ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, nullptr, nullptr, profile));
  write(0);
  EXPECT_FALSE(redial.On(profile));
  ASSERT_TRUE(WritePrivateProfileStringA(siteconfig::SiteSection, nullptr, nullptr, profile));
  EXPECT_TRUE(redial.On(profile));
  write(0);
  EXPECT_FALSE(redial.On(profile));
  ASSERT_EQ(0, unlink(folder.Native("Setting/Communication.ini").c_str()));
  EXPECT_TRUE(redial.On(profile));
  EXPECT_EQ(7, redial.Reads());
}

}  // namespace
