// The child frame's quote session over the fake library: where requests go
// (the gate, the multi-market switch, the flags, the relay, the store),
// what failures, logins and notices show in a recording frame, the
// receive progress, and the initial batch after a login.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/idtable.h"
#include "quotation/datalink/QuoteSession.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/MarketClasses.h"

using commlink::CommThreadData;
using quotepackets::CommNotifyData;
using quotepackets::ReadI32;
using quotepackets::ReadU16;
using quotepackets::WriteI32;
using quotepackets::WriteU16;

namespace {

// The store link, recording the commands it is given with the bytes of
// their packets.
class RecordingStoreLink : public CQVDiskCommunication {
 public:
  // Copies the packet's bytes during the call, because the id in the command no longer resolves
  // once the session's send has returned.
  int Send(uint32_t, const quotepackets::StoreCommand* command, int) override {
    commands.push_back(*command);
    const auto* bytes = static_cast<const uint8_t*>(platform::Resolve(command->packet));
    // An id that does not resolve gives a null pointer; both ends of the range are then null and
    // an empty packet is recorded, which keeps both lists the same length.
    packets.emplace_back(bytes, bytes ? bytes + command->length : bytes);
    return 1;
  }
  std::vector<quotepackets::StoreCommand> commands;
  std::vector<std::vector<uint8_t>> packets;
};

// A packet delivered in a notification: its id lives as long as the object.
struct Delivery {
  // Registers the id of this object's own buffer, so a Delivery has to stay where it was built and
  // its packet must not be resized. Tests that need a partial answer lower notify.done afterwards.
  Delivery(uint32_t session, std::vector<uint8_t> bytes, int32_t status = quotepackets::StatusComplete)
      : packet(std::move(bytes)) {
    notify.size = sizeof notify;
    notify.session = session;
    notify.kind = quotepackets::NotifyReceive;
    notify.status = status;
    notify.total = notify.done = static_cast<int32_t>(packet.size());
    notify.data = platform::IdOf(packet.data());
  }
  // Runs before the vector frees its buffer, so the id never refers to released memory.
  ~Delivery() { platform::ReleaseId(packet.data()); }
  std::vector<uint8_t> packet;
  CommNotifyData notify{};
};

// The default of 28 bytes is a 20-byte head and one 8-byte unit, the shortest request from which a
// code is read.
std::vector<uint8_t> Packet(uint16_t type, int length = 28) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
  WriteU16(bytes.data(), type);
  return bytes;
}

// Lays out a login answer: routing at offset 3, server id at 4, the type once more at 8 and the
// flags, which become the connection's coverage, at 10.
std::vector<uint8_t> LoginAnswer(uint16_t type, uint16_t flags, int32_t serverId = 0, uint8_t routing = 0) {
  std::vector<uint8_t> bytes = Packet(type, 64);
  bytes[3] = routing;
  WriteI32(bytes.data() + 4, serverId);
  WriteU16(bytes.data() + 8, type);
  WriteU16(bytes.data() + 10, flags);
  return bytes;
}

constexpr uint32_t QuoteSessionHandle = 31;
constexpr uint32_t FuturesSessionHandle = 32;
constexpr uint32_t StoreSessionHandle = 900;

// Gives each test a quotes connection (class 1) and a futures connection (class 2), both up, and a
// store. The session is declared last so that it is destroyed before the frame and the store it
// points to.
class Session : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    quotes = manager.CreateHolder(1, nullptr);
    futures = manager.CreateHolder(2, nullptr);
    strcpy(quotes->connection->info.name, "行情一");
    strcpy(futures->connection->info.name, "期货一");
    // A class counts as up only when its session is not 0 and the library reports it connected;
    // tests take a class down by clearing either one.
    library.connected = true;
    quotes->connection->session = QuoteSessionHandle;
    futures->connection->session = FuturesSessionHandle;
    session.SetStore(&store, StoreSessionHandle);
  }
  // The request gate is program-wide, so a test that closed it would otherwise block the sends of
  // the next one.
  void TearDown() override { SetRequestsEnabled(1); }
  // Writes a site record of the class.
  void WriteSiteClass(int marketClass) {
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    // The existing record is read first so that the write changes nothing but the class.
    siteconfig::ReadSiteInfo(site, Windows(file));
    // Clears every class byte, so no class of an earlier call remains beside the new one.
    memset(site.classBytes, 0, sizeof site.classBytes);
    site.classBytes[0] = static_cast<int8_t>(marketClass);
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, Windows(file)));
  }

  CommThreadData* quotes = nullptr;
  CommThreadData* futures = nullptr;
  RecordingFrame frame;
  RecordingStoreLink store;
  commlink::QuoteSession session{manager, &frame};
};

// Walks one request through the decisions in order: the gate, the store-only flag, the
// multi-market switch, then the state of the class's connection. The counts of sends and store
// commands carry over from step to step, so the steps cannot be reordered without changing the
// expected numbers.
TEST_F(Session, RequestsGoWhereTheGateTheSwitchAndTheFlagsSay) {
  std::vector<uint8_t> request = Packet(0x0301);
  SetRequestsEnabled(0);
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 1), 0);
  EXPECT_TRUE(library.sent.empty() && store.commands.empty()) << "the gate is closed";
  SetRequestsEnabled(1);

  // Returns 0 although the store was asked: the result counts only what went to a connection.
  EXPECT_EQ(session.SendToConnection(request.data(), 28, commlink::SendStoreOnly, 1), 0);
  EXPECT_TRUE(library.sent.empty());
  ASSERT_EQ(store.commands.size(), 1u) << "flag 8 asks only the store";
  EXPECT_EQ(store.commands[0].command, quotepackets::StoreAnswerRequest);
  EXPECT_EQ(store.commands[0].option, 1) << "no connection: the store answers";
  EXPECT_EQ(store.packets[0], request);

  // With several markets class 2 goes to the futures connection; the same call after the switch is
  // off goes to the quotes.
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 2), 1);
  frame.multiMarket = false;
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 2), 1);
  EXPECT_EQ(library.sentOn, (std::vector<uint32_t>{FuturesSessionHandle, QuoteSessionHandle}))
      << "without several markets every request goes to the quotes";
  frame.multiMarket = true;

  // class 2 down and covered by the quotes: only its own connection may serve
  futures->connection->session = 0;
  quotes->coverage = commlink::CoverageBit(2);
  // The covering quotes connection is passed over because of the flag, so the request falls to the
  // store: its commands rise from 1 to 2 and nothing is sent.
  EXPECT_EQ(session.SendToConnection(request.data(), 28, commlink::SendOwnClassOnly, 2), 0);
  EXPECT_EQ(library.sentOn.size(), 2u);
  EXPECT_EQ(store.commands.size(), 2u);
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 2), 1);
  EXPECT_EQ(library.sentOn.back(), QuoteSessionHandle);
  EXPECT_EQ(store.commands.size(), 2u) << "a covering connection serves it, not the store";
  EXPECT_EQ(frame.receiveProgress.back(), 0) << "the receive indicator starts again";
}

// The order of the rows matters. A missing setting repeats the last one read, so the first missing
// row gives 1 after "1" and the second gives 0 after "0".
TEST_F(Session, AskingTheStoreAsWellFollowsTheSettingAndRemembersIt) {
  std::vector<uint8_t> request = Packet(0x0301);
  const struct {
    const char* setting;
    int option;
  } cases[] = {{"1", 1}, {nullptr, 1}, {"0", 0}, {nullptr, 0}, {"1是", 1}};
  for (const auto& item : cases) {
    frame.autoStore = item.setting;
    ASSERT_EQ(session.SendToConnection(request.data(), 28, commlink::SendAskStoreToo, 1), 1);
    EXPECT_EQ(store.commands.back().option, item.option) << (item.setting ? item.setting : "missing");
  }
  // The store is told of all five requests; the setting changes only the option that says whether
  // it should answer.
  EXPECT_EQ(store.commands.size(), 5u);
}

// Registering and releasing the caller's own buffer for the store would take away an id the caller
// still uses, so the session sends a copy under a separate id.
TEST_F(Session, AskingTheStoreLeavesTheCallersRegistrationOfThePacket) {
  std::vector<uint8_t> request = Packet(0x0301);
  const uint32_t id = platform::IdOf(request.data());
  session.SendToConnection(request.data(), 28, commlink::SendStoreOnly, 1);
  EXPECT_EQ(platform::Resolve(id), request.data()) << "the caller's id still resolves";
  EXPECT_NE(store.commands[0].packet, id) << "the store saw a copy of its own";
  EXPECT_EQ(platform::Resolve(store.commands[0].packet), nullptr) << "and the copy's id is gone";
  platform::ReleaseId(request.data());
}

TEST_F(Session, SendRequestTakesTheClassFromThePacket) {
  std::vector<uint8_t> request = Packet(0x0301);
  // Class 2 in the routing byte, above the requester's two low bits; the packet has no code, so
  // this alone sends it to the futures connection.
  request[3] = static_cast<uint8_t>(2 << 2);
  EXPECT_EQ(session.SendRequest(request.data(), 28, 0, 0), 1);
  EXPECT_EQ(library.sentOn, (std::vector<uint32_t>{FuturesSessionHandle}));
  // Has a zero routing byte and no code, so no class can be found. It is not even offered to the
  // store.
  std::vector<uint8_t> classless = Packet(0x8FFE, 16);
  EXPECT_EQ(session.SendRequest(classless.data(), 16, 0, 0), 0);
  EXPECT_EQ(library.sentOn.size(), 1u);
  EXPECT_TRUE(store.commands.empty()) << "a packet without class is dropped";

  // The frame's way of sending: the packet's address travels in the LPARAM and its length beside
  // it. It reaches the same routing as SendRequest and is the second packet sent.
  commlink::FrameRequest send{commlink::FrameRequestSend, reinterpret_cast<LPARAM>(request.data()), 28};
  EXPECT_EQ(session.OnFrameRequest(send), 1);
  // Accepted with 1 but sends nothing, while 0x10003 is answered 0; the count of two below covers
  // both.
  EXPECT_EQ(session.OnFrameRequest(commlink::FrameRequest{0x20000, 0, 0}), 1);
  EXPECT_EQ(session.OnFrameRequest(commlink::FrameRequest{0x10003, 0, 0}), 0);
  EXPECT_EQ(library.sentOn.size(), 2u);
}

// The relay target: keeps the relayed request and answers 7.
std::vector<CommNotifyData> g_relayed;
// These lists are global because a window procedure has no test object to write to; the test
// clears them before use.
std::vector<std::vector<uint8_t>> g_relayedBytes;
LRESULT CALLBACK RelayTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registering the same name yields the same message number everywhere, so the target needs no
  // constant shared with the sender.
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* notify = reinterpret_cast<const CommNotifyData*>(lParam);
    g_relayed.push_back(*notify);
    const auto* bytes = static_cast<const uint8_t*>(platform::Resolve(notify->data));
    g_relayedBytes.emplace_back(bytes, bytes ? bytes + notify->total : bytes);
    // An unusual result, so the test can tell that SendToConnection returns the target's answer
    // and not its own 1.
    return 7;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(Session, ARelayingFrameHandsRequestsToTheRelayTarget) {
  WNDCLASS type{};
  type.lpfnWndProc = RelayTarget;
  type.lpszClassName = "SessionRelayTarget";
  RegisterClass(&type);
  HWND target = CreateWindowEx(0, "SessionRelayTarget", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  frame.relayTarget = target;
  // Relaying needs both this flag and the frame's target window; the request then never reaches
  // the library.
  manager.relay = true;
  g_relayed.clear();
  g_relayedBytes.clear();
  std::vector<uint8_t> request = Packet(0x0301);
  // A marker in the payload shows that the whole packet is relayed and not only its head.
  request[20] = 0x5A;
  EXPECT_EQ(session.SendToConnection(request.data(), 28, 0, 1), 7);
  EXPECT_TRUE(library.sent.empty());
  ASSERT_EQ(g_relayed.size(), 1u);
  EXPECT_EQ(g_relayed[0].kind, quotepackets::NotifyRelaySend);
  EXPECT_EQ(g_relayed[0].session, QuoteSessionHandle);
  EXPECT_EQ(g_relayed[0].total, 28);
  EXPECT_EQ(g_relayedBytes[0], request);

  // a relayed login only tells the frame the server kind
  CommNotifyData login{};
  login.session = QuoteSessionHandle;
  login.kind = quotepackets::NotifyReady;
  login.serverKind = 258;
  EXPECT_EQ(session.OnQuoteData(0, &login), 1);
  ASSERT_EQ(frame.posted.size(), 1u);
  // The server kind goes into the high word; the low word, which carries the login flags in a
  // direct login, stays 0.
  EXPECT_EQ(frame.posted[0].second, 258 << 16);
  DestroyWindow(target);
}

// The failure text arrives as an id, and without one the progress window shows a default while the
// holder's status text becomes empty. A status of 1 means no retry: the text is also shown as a
// tip and the class's timer is stopped.
TEST_F(Session, FailuresShowTheirTextAndStopTheClassWhenNoRetryIsWanted) {
  const struct {
    const char* text;
    int32_t status;
    const char* progress;
    bool tip, timerStopped;
  } cases[] = {
      {nullptr, 0, "登陆失败,服务器期货一::请查看网络", false, false},
      {"连接超时", 0, "登陆失败,服务器期货一::连接超时", false, false},
      {"用户被禁止", 1, "登陆失败,服务器期货一::用户被禁止", true, true},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.progress);
    // A fresh frame per row, since its lists grow; the holder is shared, so its timer and status
    // text are set again too.
    frame = RecordingFrame{};
    frame.progressOpen = true;
    futures->SetTimer(true);
    futures->statusText = "旧的";
    // Must outlive the notification, which holds only the id of its characters.
    std::string text = item.text ? item.text : "";
    CommNotifyData notify{};
    notify.session = FuturesSessionHandle;
    notify.kind = quotepackets::NotifyFailed;
    notify.serverKind = 264;
    notify.status = item.status;
    notify.value = item.text ? platform::IdOf(text.data()) : 0;
    session.OnQuoteData(0, &notify);
    ASSERT_EQ(frame.progressTexts.size(), 1u);
    EXPECT_EQ(frame.progressTexts[0], item.progress);
    // The bar is set to full and then to empty.
    EXPECT_EQ(frame.progressBars, (std::vector<double>{1, 0}));
    EXPECT_EQ(frame.receiveProgress, (std::vector<double>{-1}));
    EXPECT_EQ(futures->statusText, text);
    EXPECT_EQ(frame.tips.size(), item.tip ? 1u : 0u);
    EXPECT_EQ(futures->timerOn, !item.timerStopped);
    if (item.text) platform::ReleaseId(text.data());
  }
}

// The failureTip flag works once: the first failure shows the summary and clears it, so the second
// identical failure adds nothing.
TEST_F(Session, AFailureAfterChangedSettingsShowsTheConnectionSummaryOnce) {
  manager.failureTip = true;
  frame.client = RECT{100, 200, 500, 600};
  std::string text = "连接超时";
  CommNotifyData notify{};
  notify.session = FuturesSessionHandle;
  notify.kind = quotepackets::NotifyFailed;
  notify.value = platform::IdOf(text.data());
  session.OnQuoteData(0, &notify);
  session.OnQuoteData(0, &notify);
  ASSERT_EQ(frame.dataTips.size(), 1u);
  EXPECT_EQ(frame.dataTips[0].first, "连接/断开|" + manager.GetStatusText());
  // With the client area ending at 500 and 600, the tip stands 5 to the left of the right edge and
  // 18 above the bottom.
  EXPECT_EQ(frame.dataTips[0].second.x, 495);
  EXPECT_EQ(frame.dataTips[0].second.y, 582);
  EXPECT_FALSE(manager.failureTip);
  platform::ReleaseId(text.data());
}

// Follows one login through all it changes: the holder's coverage, the server id, the settings
// file, the keyboard list, the progress window and the message posted to the frame.
TEST_F(Session, ALoginRecordsTheServerAndTellsTheFrame) {
  frame.progressOpen = true;
  frame.progressMode = commlink::ProgressKeepOpenMode;
  frame.listedBourses = 2;
  Delivery login(QuoteSessionHandle, LoginAnswer(0x0102, 0x0009, 0x12345));
  session.OnQuoteData(0, &login.notify);
  EXPECT_EQ(quotes->coverage, 0x0009);
  // The connection keeps only the low 16 bits, 0x2345 of 0x12345, while the settings file below
  // stores the full number, 74565.
  EXPECT_EQ(quotes->connection->info.serverId, 0x2345);
  EXPECT_EQ(commlink::QuoteLoginFlags(), 0x0009);
  char value[32] = {};
  GetPrivateProfileString("服务器标识", "行情一", "", value, sizeof value,
                          static_cast<const char*>(Windows(folder.Native("Orionel.ini"))));
  EXPECT_STREQ(value, "74565");
  EXPECT_EQ(frame.keyboardRebuilds, 1) << "bourses were removed";
  EXPECT_EQ(frame.receiveProgress, (std::vector<double>{1}));
  EXPECT_EQ(frame.progressTexts.back(), "行情一:连接成功");
  ASSERT_EQ(frame.posted.size(), 1u);
  // The login flags are in the low word and the server kind 258 in the high word, so both fit one
  // parameter.
  EXPECT_EQ(frame.posted[0], std::make_pair(commlink::LoginDoneOffset, LPARAM{0x0009 | (258 << 16)}));
  EXPECT_EQ(session.broadcasts, 0) << "a login is neither saved nor broadcast";
  EXPECT_TRUE(store.commands.empty());

  // The flag 0x0040 refuses the login. The coverage bit 0x0001 sent with it is ignored and the
  // frame gets no second message.
  Delivery refused(FuturesSessionHandle, LoginAnswer(0x0108, 0x0040 | 0x0001));
  session.OnQuoteData(0, &refused.notify);
  EXPECT_EQ(futures->coverage, 0) << "a refused login covers nothing";
  EXPECT_EQ(frame.posted.size(), 1u);
}

// Flag 0x0100 turns delayed quotes on: routing 3 gives an interval of 30 and routing 0 gives 1.
// Without the flag the interval is 0 whatever the routing says, and the last row also shows that a
// new login resets an earlier value.
TEST_F(Session, TheHongKongLoginSetsTheDelayedQuoteInterval) {
  CommThreadData* hongKong = manager.CreateHolder(5, nullptr);
  // Must equal the session in the notification, which is how the login finds this holder.
  hongKong->connection->session = 35;
  const struct {
    uint16_t flags;
    uint8_t routing;
    int interval;
  } cases[] = {{0x0100, 3, 30}, {0x0100, 0, 1}, {0x0000, 5, 0}};
  for (const auto& item : cases) {
    Delivery login(35, LoginAnswer(0x0107, item.flags, 1, item.routing));
    session.OnQuoteData(0, &login.notify);
    EXPECT_EQ(commlink::DelayedQuoteInterval(), item.interval) << item.flags << " " << int(item.routing);
  }
}

TEST_F(Session, NoticesReachThePromptTheFrameAndTheAccountNotice) {
  std::vector<uint8_t> text = Packet(0x0104, 30);
  // The length counts bytes, not characters: the two characters that follow take four bytes in the
  // source's encoding.
  WriteI32(text.data() + 16, 4);
  memcpy(text.data() + 20, "收盘", 4);
  Delivery textNotice(QuoteSessionHandle, text);
  session.OnQuoteData(0, &textNotice.notify);
  EXPECT_EQ(frame.tips, (std::vector<std::string>{"收盘"}));

  std::vector<uint8_t> server = Packet(0x010E, 60);
  server[20] = 0x77;
  Delivery serverNotice(FuturesSessionHandle, server);
  session.OnQuoteData(0, &serverNotice.notify);
  // a typed copy, nothing posted by address
  EXPECT_TRUE(frame.posted.empty());
  ASSERT_EQ(frame.serverNotices.size(), 1u);
  const uint8_t* copy = frame.serverNotices[0].bytes;
  EXPECT_EQ(copy[20], 0x77);
  // The session writes the number of the receiving connection into the copy, so the frame can tell
  // which server sent the notice.
  EXPECT_EQ(ReadI32(copy + commlink::ServerNoticeSessionAt), static_cast<int32_t>(FuturesSessionHandle));
  EXPECT_EQ(session.broadcasts, 2) << "notices are broadcast";
  EXPECT_TRUE(store.commands.empty()) << "but not saved";

  // An account notice is shown only when it comes from the site's own class, here class 1, and 1
  // to 30 days remain, both ends included. The last row has fitting days but the wrong connection.
  WriteSiteClass(1);
  const struct {
    uint32_t session;
    int32_t days;
    bool shown;
  } accounts[] = {{QuoteSessionHandle, 0, false},
                  {QuoteSessionHandle, 1, true},
                  {QuoteSessionHandle, 30, true},
                  {QuoteSessionHandle, 31, false},
                  {FuturesSessionHandle, 5, false}};
  for (const auto& item : accounts) {
    frame.notices.clear();
    std::vector<uint8_t> account = Packet(0x0103, 72);
    memcpy(account.data() + 48, "王五", 4);
    WriteI32(account.data() + 68, item.days);
    Delivery notice(item.session, account);
    session.OnQuoteData(0, &notice.notify);
    EXPECT_EQ(frame.notices.size(), item.shown ? 1u : 0u) << item.days;
    if (item.shown) {
      EXPECT_EQ(frame.notices[0], "王五您好,您的帐号还有 " + std::to_string(item.days) + " 天将要到期，请关注，谢谢！");
    }
  }
  // Matches the five account notices, though only two of them were shown.
  EXPECT_EQ(frame.frontTimers, 5);
}

// The window closes on a complete answer unless the frame keeps it open, the answer is of type
// 0x0A02, or a class still waits to resume.
TEST_F(Session, TheProgressWindowClosesOnceTheInitialTransfersAreDone) {
  const struct {
    uint16_t type;
    int mode;
    bool pendingClass;
    bool closed;
  } cases[] = {{0x0301, 0, false, true},
               {0x0301, commlink::ProgressKeepOpenMode, false, false},
               {0x0A02, 0, false, false},
               {0x0301, 0, true, false}};
  for (const auto& item : cases) {
    frame = RecordingFrame{};
    frame.progressOpen = true;
    frame.progressMode = item.mode;
    // A pending resume holds the window open only while its class has no session, which is why the
    // same pendingResume value matters in the last row alone.
    futures->connection->session = item.pendingClass ? 0 : FuturesSessionHandle;
    futures->pendingResume = true;
    quotes->pendingResume = false;
    Delivery answer(QuoteSessionHandle, Packet(item.type));
    session.OnQuoteData(0, &answer.notify);
    // The text appears in every row, also where the window stays open.
    EXPECT_EQ(frame.progressTexts.front(), "行情一:初始化传输完成");
    EXPECT_EQ(frame.closedProgress, item.closed ? 1 : 0) << item.type << " " << item.mode;
  }
}

// Progress goes to the window while it is open and to the status bar otherwise, but type 0x0A02
// stays on the status bar in either case. In the final phase size counts as well: 400 bytes show
// nowhere, 600 show in the window.
TEST_F(Session, ReceiveProgressGoesToTheStatusBarOrTheProgressWindow) {
  const struct {
    uint16_t type;
    int total;
    bool progressOpen, finalPhase;
    bool onStatusBar, onProgressBar;
  } cases[] = {{0x0301, 100, false, false, true, false},
               {0x0301, 100, true, false, false, true},
               {0x0A02, 100, true, false, true, false},
               {0x0201, 400, true, true, false, false},
               {0x0201, 600, true, true, false, true}};
  for (const auto& item : cases) {
    frame = RecordingFrame{};
    frame.progressOpen = item.progressOpen;
    frame.progressFinalPhase = item.finalPhase;
    Delivery part(QuoteSessionHandle, Packet(item.type, item.total), quotepackets::StatusPart);
    // Half received, which gives the 0.5 expected in both places.
    part.notify.done = item.total / 2;
    session.OnQuoteData(0, &part.notify);
    EXPECT_EQ(frame.receiveProgress, item.onStatusBar ? std::vector<double>{0.5} : std::vector<double>{}) << item.type;
    EXPECT_EQ(frame.progressBars, item.onProgressBar ? std::vector<double>{0.5} : std::vector<double>{}) << item.type;
  }
  EXPECT_EQ(session.broadcasts, 0) << "parts are not dispatched";
}

// An 0x0206 answer with server kind 0x108, that is 264, at offset 16 starts the timer of the
// futures class, although it came in on the quotes connection. It is used up there and not
// broadcast.
TEST_F(Session, AServerAsksForTheTimerOfAKind) {
  futures->SetTimer(false);
  std::vector<uint8_t> answer = Packet(0x0206);
  WriteU16(answer.data() + 16, 0x108);
  Delivery timerOn(QuoteSessionHandle, answer);
  session.OnQuoteData(0, &timerOn.notify);
  EXPECT_TRUE(futures->timerOn);
  EXPECT_EQ(session.broadcasts, 0);
  // The first delivery has its own copy of the bytes, so the buffer can be changed and used again.
  WriteU16(answer.data() + 16, 0x0999);
  Delivery other(QuoteSessionHandle, answer);
  session.OnQuoteData(0, &other.notify);
  EXPECT_EQ(session.broadcasts, 1) << "another value makes it an ordinary answer";
}

// The view parameter is 0 for an answer on the quotes connection and 1 for one on another, so a
// view can ignore what it didn't ask for.
TEST_F(Session, BroadcastsTellViewsWhetherTheAnswerCameFromAnotherConnection) {
  Delivery own(QuoteSessionHandle, Packet(0x0301));
  Delivery other(FuturesSessionHandle, Packet(0x0301));
  session.OnQuoteData(0, &own.notify);
  session.OnQuoteData(0, &other.notify);
  EXPECT_EQ(frame.viewParameters, (std::vector<WPARAM>{0, 1}));
  EXPECT_EQ(store.commands.size(), 2u);
  EXPECT_EQ(store.commands[0].command, quotepackets::StoreSaveAnswer);
  frame.autoStore = "0";
  session.OnQuoteData(0, &own.notify);
  EXPECT_EQ(store.commands.size(), 2u) << "ordinary answers are saved only with the setting on";
  // Still under setting "0": type 0x0502 is saved regardless, which takes the count from 2 to 3.
  Delivery info(QuoteSessionHandle, Packet(0x0502));
  session.OnQuoteData(0, &info.notify);
  EXPECT_EQ(store.commands.size(), 3u) << "information answers are always saved";
}

// One notification is reused with changing kinds, so each result depends on the kind alone.
TEST_F(Session, OtherKindsCloseTheFrameMarkLostConnectionsAndRunTheIdleHandler) {
  CommNotifyData notify{};
  notify.session = QuoteSessionHandle;
  notify.kind = quotepackets::NotifyClosed;
  EXPECT_EQ(session.OnQuoteData(0, &notify), 0);
  EXPECT_EQ(frame.receiveProgress, (std::vector<double>{-1}));
  notify.kind = quotepackets::NotifyCloseFrame;
  session.OnQuoteData(0, &notify);
  EXPECT_EQ(frame.destroyed, 1);
  notify.kind = quotepackets::NotifyIdle;
  // The handler is called again as long as it wants more, three times here, all within one idle
  // notification.
  frame.idleCallsWanted = 3;
  EXPECT_EQ(session.OnQuoteData(0, &notify), 1);
  EXPECT_EQ(frame.idleCalls, 3);
  EXPECT_EQ(session.OnQuoteData(1, &notify), 0) << "a message parameter is not a notification";
}

// Bourses are chosen by class, by a trading date other than 0 and by not being kept apart. That
// drops 0x8100, 0x1300 and 0x1400 in turn and leaves two entries of five.
TEST_F(Session, TheInitialBatchListsTheTradingBoursesOfTheKind) {
  AddMarket(0x1100, 20240102, {});
  AddMarket(0x1200, 20240102, {})->crc = 77;
  AddMarket(0x1300, 0, {});
  AddMarket(0x1400, 20240102, {});
  AddMarket(0x8100, 20240102, {});
  frame.serial = 9;
  frame.codeListRequest = Packet(0x0A03);
  commlink::SetProbeSwitch(true);
  SetRequestsEnabled(0);
  // A kind of 1264 belongs to no class. The gate still opens, because that happens before the
  // batch is looked at.
  session.InitTransfer(264 + 1000);
  EXPECT_EQ(GetRequestsEnabled(), 1) << "the gate opens";
  EXPECT_TRUE(frame.batches.empty()) << "a kind without a served class sends nothing";

  session.InitTransfer(258);
  ASSERT_EQ(frame.batches.size(), 1u);
  EXPECT_EQ(frame.batchFlags[0], commlink::InitialBatchFlags);
  const std::vector<std::vector<uint8_t>>& batch = frame.batches[0];
  ASSERT_GE(batch.size(), 2u);
  const std::vector<uint8_t>& initialise = batch.front();
  EXPECT_EQ(ReadU16(initialise.data()), 0x0101);
  // The frame's serial goes to offset 2 and the class to the upper bits of offset 3, so the
  // answers can be matched to the frame.
  EXPECT_EQ(initialise[2], 9);
  EXPECT_EQ(initialise[3] >> 2, 1);
  EXPECT_EQ(static_cast<uint32_t>(ReadI32(initialise.data() + 4)), session.Key());
  EXPECT_EQ(platform::Resolve(session.Key()), &session) << "the key is the frame's id";
  ASSERT_EQ(ReadU16(initialise.data() + 20), 2) << "0x1100 and 0x1200: traded, not kept apart";
  EXPECT_EQ(ReadI32(initialise.data() + 24), 0x1100);
  EXPECT_EQ(ReadI32(initialise.data() + 32), 0x1200);
  EXPECT_EQ(ReadI32(initialise.data() + 36), 77);
  // 20 + 40 + 16 = 76 bytes: the entries not used stay in the packet behind the two listed ones.
  EXPECT_EQ(initialise.size(), 20u + 8 * 5 + 16) << "the length counts every known bourse";
  EXPECT_FALSE(commlink::ProbeSwitch()) << "no probes while the market initialises";
  // The code list request closes the batch, behind the initialising packet that opens it.
  EXPECT_EQ(batch.back(), frame.codeListRequest);
  // The switch is program-wide and the transfer turned it off, so it is turned on again for later
  // tests.
  commlink::SetProbeSwitch(true);

  EXPECT_TRUE(session.BuildInitialBatch(0, 267).empty()) << "the information server has no batch";
}

// The quote server's batch asks for the report index named by the
// provider's entry of the information paths; without the entry it does not.
TEST_F(Session, TheQuoteServersBatchAsksForTheReportIndex) {
  AddMarket(0x1100, 20240102, {});
  SetInfoProvider("资讯甲", false);
  // Searches a newly built batch for the first packet of type 0x0502 and returns an empty one when
  // there is none, so emptiness stands for "not asked".
  auto reportRequest = [this](int kind) -> std::vector<uint8_t> {
    for (const std::vector<uint8_t>& packet : session.BuildInitialBatch(7, kind))
      if (packet.size() >= 2 && ReadU16(packet.data()) == 0x0502) return packet;
    return {};
  };
  EXPECT_TRUE(reportRequest(258).empty()) << "no entry, no request";

  // Three parts separated by semicolons; the first is the path that the request must name at
  // offset 228.
  WriteIniString("资讯甲", "%s报表资讯路径", "report\\index.dat;资讯甲;报表", GetSettingFilePath("infopath.ini"));
  const std::vector<uint8_t> request = reportRequest(258);
  ASSERT_EQ(request.size(), 420u);
  EXPECT_EQ(request[2], 7) << "the batch's request index";
  EXPECT_EQ(request[3] >> 2, 1) << "marked with the quote class";
  // The number is 0x0502, the request's own type once more in the key field.
  EXPECT_EQ(ReadI32(request.data() + 4), 1282);
  EXPECT_EQ(ReadU16(request.data() + 18), 1) << "the option";
  EXPECT_EQ(std::vector<uint8_t>(request.begin() + 20, request.begin() + 36), std::vector<uint8_t>(16, 0));
  EXPECT_STREQ(reinterpret_cast<const char*>(request.data() + 36), "%s报表资讯路径; ;%s报表资讯路径;infopath.ini")
      << "the key the store and the index reader expect";
  EXPECT_STREQ(reinterpret_cast<const char*>(request.data() + 228), "report\\index.dat");
  EXPECT_TRUE(reportRequest(264).empty()) << "only the quote server is asked";

  // Each entry is a file name, with a label behind a colon if it has one. The plug-in becomes a
  // 292-byte request of type 0x0708, the help file a 436-byte request of type 0x0505 that names
  // the file at offset 228.
  frame.downloadList = {"calc.dll:计算", "help.chm"};
  int fileRequests = 0;
  std::string wholeFiles;
  for (const std::vector<uint8_t>& packet : session.BuildInitialBatch(7, 258)) {
    if (packet.size() == 292 && ReadU16(packet.data()) == 0x0708) ++fileRequests;
    if (packet.size() == 436 && ReadU16(packet.data()) == 0x0505)
      wholeFiles += reinterpret_cast<const char*>(packet.data() + 228) + std::string(";");
  }
  EXPECT_EQ(fileRequests, 1) << "the chart settings' download list is asked for: the plug-in by its file request";
  EXPECT_EQ(wholeFiles, "help.chm;") << "and the help file whole";
  frame.downloadList.clear();
  // The provider and the probe switch outlive the fixture's objects, so both are put back.
  SetInfoProvider("", false);
  commlink::SetProbeSwitch(true);
}

// The question is put by server kind or by class, with -1 for the one not given. Kind 264 matches
// class 2 and kind 258 matches class 1.
TEST_F(Session, TheSiteDecidesItsServerKind) {
  WriteSiteClass(2);
  EXPECT_EQ(session.IsSiteServerKind(264, -1), 1);
  EXPECT_EQ(session.IsSiteServerKind(258, -1), 0);
  EXPECT_EQ(session.IsSiteServerKind(-1, 2), 1);
  EXPECT_EQ(session.IsSiteServerKind(-1, 1), 0);
  WriteSiteClass(7);
  EXPECT_EQ(session.IsSiteServerKind(258, -1), 0) << "a trading site has no server kind";
  // Points the manager at a file that does not exist. The answer turns to yes, so a missing site
  // record doesn't shut a server out.
  manager.SetConfigurationFile(static_cast<const char*>(Windows(folder.Native("missing.ini"))));
  EXPECT_EQ(session.IsSiteServerKind(258, -1), 1) << "an unreadable site says yes";
}

TEST_F(Session, LookupsOfLoginsServersAndServedClasses) {
  strcpy(quotes->connection->info.user, "trader");
  strcpy(quotes->connection->info.password, "secret");
  // Without an argument the login is that of the quotes connection; with one it is the given
  // connection's, empty if none was entered.
  EXPECT_EQ(session.GetLoginUser(), "trader");
  EXPECT_EQ(session.GetLoginPassword(), "secret");
  EXPECT_EQ(session.GetLoginUser(futures->connection.get()), "");
  EXPECT_EQ(session.GetServerLabel(264), "期货一");
  // No holder exists for the gold server in this fixture, so a placeholder label is returned.
  EXPECT_EQ(session.GetServerLabel(272), "未知");
  EXPECT_TRUE(session.IsClassServed(2));
  EXPECT_FALSE(session.IsClassServed(3));
  EXPECT_FALSE(session.IsLocalAnswer(nullptr));
  CommNotifyData stored{};
  stored.session = StoreSessionHandle;
  EXPECT_TRUE(session.IsLocalAnswer(&stored));
  // Without a notification the quotes connection decides: the same call gave false while class 1
  // had a session.
  quotes->connection->session = 0;
  EXPECT_TRUE(session.IsLocalAnswer(nullptr)) << "class 1 without a session";
}

// The class whose own session serves an instrument, beside the default
// way (the gold connection): its bourse's class while that class's
// connection, or one covering it, is up and is not the default one.
TEST_F(Session, AnInstrumentsRequestsGoToTheLiveConnectionOfItsBoursesClass) {
  CommThreadData* gold = manager.CreateHolder(8, nullptr);
  gold->connection->session = 33;
  // Asks with gold as the default class, so 0 means "leave it to the gold connection" and any
  // other result names a class.
  const auto route = [&](uint16_t type) {
    CodeInfo code{};
    code.type = static_cast<short>(type);
    return session.RouteClassOf(code, quotepackets::MarketGold);
  };
  EXPECT_EQ(1, route(0x1101)) << "a share: the quotes' connection";
  EXPECT_EQ(2, route(0x4101)) << "a futures contract";
  EXPECT_EQ(0, route(0x6101)) << "a gold contract: the default way";
  EXPECT_EQ(0, route(0x2101)) << "Hong Kong has no connection, none covers it";
  EXPECT_EQ(0, route(0x3101)) << "market bits of no class";
  quotes->coverage = commlink::CoverageBit(quotepackets::MarketHongKong);
  EXPECT_EQ(5, route(0x2101)) << "the quotes' login covers Hong Kong";
  quotes->connection->session = 0;
  EXPECT_EQ(0, route(0x1101)) << "the quotes are down";
  quotes->connection->session = QuoteSessionHandle;
  // The session number stays set; only the library's state changes, and that is enough to take the
  // route away.
  library.connected = false;
  EXPECT_EQ(0, route(0x1101)) << "a session that is not connected";
  library.connected = true;
  // the gold login covers the quotes: while their own connection is down
  // the default way serves them
  gold->coverage = commlink::CoverageBit(quotepackets::MarketQuotes);
  quotes->connection->session = 0;
  EXPECT_EQ(0, route(0x1101));
}

// An instrument of a class that has a holder of its own goes to the local
// store while neither that class's connection nor one covering it is up:
// the default connection knows none of its instruments. Without a holder
// of the class it goes the default way as before.
TEST_F(Session, AnInstrumentOfAConfiguredClassThatIsDownGoesToTheStore) {
  CommThreadData* gold = manager.CreateHolder(8, nullptr);
  gold->connection->session = 33;
  struct Case {
    const char* why;
    uint32_t quotesSession;
    uint16_t goldCoverage;
    uint16_t type;
    int route;
  };
  // Hides the fixture's store link of the same name within this test; here it is a route number.
  const int store = commlink::QuoteSession::StoreRoute;
  for (const Case& one :
       {Case{"the quotes are up", QuoteSessionHandle, 0, 0x1101, 1}, Case{"the quotes are down", 0, 0, 0x1101, store},
        Case{"the quotes are down, the gold login covers them", 0, commlink::CoverageBit(quotepackets::MarketQuotes),
             0x1101, 0},
        Case{"a gold contract", 0, 0, 0x6101, 0}, Case{"Hong Kong has no holder", 0, 0, 0x2101, 0}}) {
    SCOPED_TRACE(one.why);
    // Both fields are set in every row, so no row depends on the one before it.
    quotes->connection->session = one.quotesSession;
    gold->coverage = one.goldCoverage;
    CodeInfo code{};
    code.type = static_cast<short>(one.type);
    EXPECT_EQ(one.route, session.RouteOf(code, quotepackets::MarketGold));
  }
}

// The class of the connection an instrument's requests go on: a covered
// class's instruments are the covering connection's, so that one
// subscription of that connection names them with its own.
TEST_F(Session, ACoveredClassesInstrumentsAreTheCoveringConnections) {
  CommThreadData* gold = manager.CreateHolder(8, nullptr);
  gold->connection->session = 33;
  CommThreadData* outer = manager.CreateHolder(6, nullptr);
  const auto connectionOf = [&](uint16_t type) {
    CodeInfo code{};
    code.type = static_cast<short>(type);
    return session.ConnectionClassOf(code, quotepackets::MarketGold);
  };
  quotes->coverage =
      commlink::CoverageBit(quotepackets::MarketOuter) | commlink::CoverageBit(quotepackets::MarketHongKong);
  ASSERT_TRUE(outer->connection);
  outer->connection->session = 0;
  EXPECT_EQ(1, connectionOf(0x1101)) << "a share: the quotes' own";
  EXPECT_EQ(1, connectionOf(0x5101)) << "an outer index, its class down: the covering quotes'";
  EXPECT_EQ(1, connectionOf(0x2101)) << "Hong Kong without a holder: the covering quotes'";
  EXPECT_EQ(1, session.ConnectionClassFor(quotepackets::MarketOuter));
  EXPECT_EQ(0, connectionOf(0x6101)) << "gold: the default way";
  // Any session other than 0 will do, as the library reports every session connected.
  outer->connection->session = 77;
  EXPECT_EQ(6, connectionOf(0x5101)) << "its own class up";
  outer->connection->session = 0;
  quotes->connection->session = 0;
  EXPECT_EQ(commlink::QuoteSession::StoreRoute, connectionOf(0x5101)) << "neither up";
  // Asked by class the result is 0 when neither connection is up, where the lookup by instrument
  // above says StoreRoute.
  EXPECT_EQ(0, session.ConnectionClassFor(quotepackets::MarketOuter));
  EXPECT_EQ(0, session.ConnectionClassFor(0));
}

namespace {
// A code record is 8 bytes: the type word and up to 6 characters. Shorter codes such as "AUTD" are
// filled up with zeros, longer ones are cut.
std::vector<uint8_t> CodeBytes(uint16_t type, const char* code) {
  std::vector<uint8_t> bytes(8, 0);
  WriteU16(bytes.data(), type);
  memcpy(bytes.data() + 2, code, std::min<size_t>(6, strlen(code)));
  return bytes;
}
// A request of an instrument (its code in the head).
std::vector<uint8_t> Asking(uint16_t type, uint16_t codeType, const char* code) {
  std::vector<uint8_t> bytes = Packet(type, 28);
  const std::vector<uint8_t> named = CodeBytes(codeType, code);
  // Puts the code record at offset 8, its place in the request head.
  std::copy(named.begin(), named.end(), bytes.begin() + 8);
  return bytes;
}
// A list request (the head names none) of the codes, with the 8 bytes
// the pages' subscriptions carry behind the list.
std::vector<uint8_t> Listing(uint16_t type, const std::vector<std::vector<uint8_t>>& codes) {
  std::vector<uint8_t> bytes = Packet(type, 20);
  WriteU16(bytes.data() + 16, static_cast<uint16_t>(codes.size()));
  for (const auto& code : codes) bytes.insert(bytes.end(), code.begin(), code.end());
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  return bytes;
}
// All lengths come before all members, hence the two loops. The routing byte gets a value other
// than 0, so the test sees whether each part of a split keeps it.
std::vector<uint8_t> Container(const std::vector<std::vector<uint8_t>>& members, uint8_t route = 5) {
  std::vector<uint8_t> bytes = Packet(0x8FFE, 18);
  bytes[3] = route;
  WriteU16(bytes.data() + 16, static_cast<uint16_t>(members.size()));
  for (const auto& member : members) {
    bytes.push_back(static_cast<uint8_t>(member.size()));
    bytes.push_back(static_cast<uint8_t>(member.size() >> 8));
  }
  for (const auto& member : members) bytes.insert(bytes.end(), member.begin(), member.end());
  return bytes;
}
// Puts a 16-byte head with the request's length at offset 4 before the request, so the
// instrument's code lies 16 bytes further in than usual.
std::vector<uint8_t> Stamped(const std::vector<uint8_t>& request) {
  std::vector<uint8_t> bytes = Packet(0x0904, 16);
  WriteI32(bytes.data() + 4, static_cast<int32_t>(request.size()));
  bytes.insert(bytes.end(), request.begin(), request.end());
  return bytes;
}
}  // namespace

// A request of the pages split by the class of its instruments (here the
// shares class 1, all else the default way): a container's members and a
// list's codes each to their class, the heads and the bytes behind a list
// kept; a request of one class goes as it came; a malformed one nowhere.
TEST(RequestSplit, MembersAndListedCodesGoToTheClassOfTheirInstrument) {
  // The top four type bits name the market: 0x1101 gives class 1, while 0x6101 gives 0, the
  // default way.
  const auto classOf = [](const CodeInfo& code) { return (code.type & 0xF000) == 0x1000 ? 1 : 0; };
  using Parts = std::vector<commlink::ClassRequest>;
  const auto share = CodeBytes(0x1101, "600000"), gold = CodeBytes(0x6101, "AUTD"), other = CodeBytes(0x1101, "600001");
  const auto shareTrend = Asking(0x0301, 0x1101, "600000"), goldTrend = Asking(0x0301, 0x6101, "AUTD");
  // a file request: the head and payload name no instrument
  const auto file = Packet(0x0708, 40);
  struct Case {
    const char* what;
    std::vector<uint8_t> request;
    Parts parts;
  };
  // Parts come in the order in which their classes first appear, so the list that starts with gold
  // yields class 0 first and the container that starts with a share yields class 1 first. A list
  // inside a container is split as well, and its count and the container's table are rewritten for
  // each part.
  const Case cases[] = {
      {"a share's request", shareTrend, {{1, shareTrend}}},
      {"a request of no instrument", file, {{0, file}}},
      {"a subscription of every instrument", Listing(0x0A01, {}), {{0, Listing(0x0A01, {})}}},
      {"a list of one class", Listing(0x0A01, {share, other}), {{1, Listing(0x0A01, {share, other})}}},
      {"a list of two",
       Listing(0x0A01, {gold, share, other}),
       {{0, Listing(0x0A01, {gold})}, {1, Listing(0x0A01, {share, other})}}},
      {"a container of one class", Container({goldTrend, file}), {{0, Container({goldTrend, file})}}},
      {"a container of two",
       Container({shareTrend, goldTrend, Listing(0x0A0A, {share, gold})}),
       {{1, Container({shareTrend, Listing(0x0A0A, {share})})}, {0, Container({goldTrend, Listing(0x0A0A, {gold})})}}},
      {"stamped members",
       Container({Stamped(goldTrend), Stamped(shareTrend)}),
       {{0, Container({Stamped(goldTrend)})}, {1, Container({Stamped(shareTrend)})}}},
      {"a container inside",
       Container({Container({shareTrend, goldTrend})}),
       {{1, Container({Container({shareTrend})})}, {0, Container({Container({goldTrend})})}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.what);
    const Parts parts =
        commlink::SplitRequestByClass(one.request.data(), static_cast<int>(one.request.size()), classOf);
    // Must stop the test on a mismatch, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(one.parts.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(one.parts[i].marketClass, parts[i].marketClass) << i;
      EXPECT_EQ(one.parts[i].packet, parts[i].packet) << i;
    }
  }
  // members beyond the container's bytes, a list longer than its request
  std::vector<uint8_t> cut = Container({shareTrend, goldTrend});
  // One byte less makes the last member run past the end; the whole container is refused,
  // including the first member, which would still fit.
  cut.resize(cut.size() - 1);
  EXPECT_TRUE(commlink::SplitRequestByClass(cut.data(), static_cast<int>(cut.size()), classOf).empty());
  std::vector<uint8_t> longList = Listing(0x0A01, {share, gold});
  // Nine codes would need 20 + 72 = 92 bytes where 44 exist. Unlike the cut container this is not
  // dropped but sent on unsplit.
  WriteU16(longList.data() + 16, 9);
  const Parts whole = commlink::SplitRequestByClass(longList.data(), static_cast<int>(longList.size()), classOf);
  ASSERT_EQ(1u, whole.size()) << "a count beyond the bytes: the request as it came, the default way";
  EXPECT_EQ(0, whole[0].marketClass);
  EXPECT_TRUE(commlink::SplitRequestByClass(nullptr, 0, classOf).empty());
}

// Runs the settings twice, cancelled and confirmed. Both runs end with the timers on; only the
// confirmed one disconnects, connects again and arms the one-time failure tip.
TEST_F(Session, TheCommunicationSettingsReconnectTheSiteWhenConfirmed) {
  WriteSiteClass(1);
  library.settingsConfirmed = 0;
  manager.SetTimers(true);
  // A number used nowhere else, so an unchanged value after cancelling proves that the connection
  // was left alone.
  quotes->connection->session = 0x51;
  library.connects.clear();
  session.OnCommSettings();
  EXPECT_EQ(library.options, (std::vector<int>{2})) << "the settings sheet";
  EXPECT_TRUE(quotes->timerOn) << "cancelled: the connections are watched again";
  EXPECT_TRUE(futures->timerOn);
  EXPECT_FALSE(manager.failureTip);
  EXPECT_TRUE(library.connects.empty()) << "and go on as they were";
  EXPECT_EQ(quotes->connection->session, 0x51u);

  library.settingsConfirmed = 1;
  library.connects.clear();
  session.OnCommSettings();
  EXPECT_TRUE(manager.failureTip);
  EXPECT_EQ(library.connects, (std::vector<std::string>{"127.0.0.1"})) << "the site's class connects again";
  EXPECT_EQ(futures->connection->session, 0u) << "after every class was disconnected";
  EXPECT_TRUE(quotes->timerOn);
  EXPECT_TRUE(futures->timerOn);

  // Disconnecting on request also stops the timers, otherwise they would bring the connections
  // back.
  session.OnDisconnectAll();
  EXPECT_FALSE(quotes->timerOn);
  EXPECT_EQ(quotes->connection->session, 0u);
}

// OK on the settings closes every class to connect the site's class: the
// others that have servers to go to come back at once (here gold on its
// own server, "断线时自动重连" not ticked), a class without servers stays
// down; class 1 stays down too once its sites were deleted, though the
// record still names its current site.
TEST_F(Session, AfterOKOnTheSettingsEveryClassWithServersConnectsAgain) {
  struct Case {
    const char* what;
    bool sitesDeleted;
    std::vector<std::string> connects;
  };
  // The deleting row has to come last, because the removed sections are not written back. The
  // expected order shows that the site's class connects before the others.
  for (const Case& one : {Case{"class 1 on its site", false, {"127.0.0.1", "10.0.0.8"}},
                          Case{"class 1's sites deleted", true, {"10.0.0.8"}}}) {
    SCOPED_TRACE(one.what);
    siteconfig::SiteInfo site;
    siteconfig::InitSiteInfo(site);
    ASSERT_GT(siteconfig::ReadSiteInfo(site, Windows(file)), 0);
    // With automatic reconnecting off, the connects seen below can only come from the confirmed
    // settings.
    site.autoReconnect = 0;
    ASSERT_TRUE(siteconfig::WriteSiteInfo(site, Windows(file)));
    // Reads the record just written and changes only its class, so the reconnect setting above is
    // kept.
    WriteSiteClass(1);
    if (one.sitesDeleted)
      for (const char* name : {"行情一", "行情二", "行情三"})
        WritePrivateProfileString(name, nullptr, nullptr, Windows(file));
    CommThreadData* gold = manager.CreateHolder(8, nullptr);
    ASSERT_TRUE(gold && gold->connection);
    siteconfig::ConnectInfo own{};
    strcpy(own.name, "黄金自有");
    strcpy(own.address, "10.0.0.8");
    own.port = 8008;
    // The server is entered both as the class's own list and as the connection's current one.
    gold->ownServers.assign(1, own);
    gold->connection->info = own;
    gold->connection->session = 0x88;
    // The previous row disconnected every class, so the sessions are set up again before each
    // confirmation.
    quotes->connection->session = QuoteSessionHandle;
    futures->connection->session = FuturesSessionHandle;
    library.settingsConfirmed = 1;
    library.connects.clear();
    ASSERT_TRUE(session.OnCommSettings());
    EXPECT_EQ(library.connects, one.connects);
    EXPECT_EQ(futures->connection->session, 0u) << "futures has no current server";
    EXPECT_TRUE(gold->timerOn);
  }
}

// A program that keeps one class only, which the site names no server of:
// the settings open on that class's connection, and after OK it connects
// again to the server it had.
TEST_F(LinkFixture, TheCommunicationSettingsOfAProgramOfOneClassConnectItAgain) {
  CommThreadData* gold = manager.CreateHolder(8, nullptr);
  ASSERT_TRUE(gold && gold->connection);
  strcpy(gold->connection->info.address, "10.0.0.8");
  gold->connection->session = 0x88;
  library.connected = true;
  RecordingFrame frame;
  commlink::QuoteSession session{manager, &frame};
  library.settingsConfirmed = 1;
  EXPECT_TRUE(session.OnCommSettings());
  EXPECT_EQ(library.options, (std::vector<int>{2}));
  EXPECT_EQ(library.connects, (std::vector<std::string>{"10.0.0.8"}));
  EXPECT_TRUE(gold->timerOn);
}

// A frame whose page style has the colour template "经典" and the font
// template "宋体".
class StyledFrame : public RecordingFrame {
 public:
  void GetStyleTemplates(std::string& colour, std::string& font) override {
    colour = "经典";
    font = "宋体";
  }
  // Records the pair as one string, so a test sees both which template changed and which one was
  // carried over.
  void ApplyStyle(const std::string& colour, const std::string& font) override {
    applied.push_back(colour + "/" + font);
  }
  void RedrawAllFrames() override { ++redraws; }
  std::vector<std::string> applied;
  int redraws = 0;
};

// The last argument picks the colour (0) or the font (1) template. The other one is taken from the
// frame, which here always reports its original pair, so the second switch gives "经典/楷体" and not
// "黑底/楷体".
TEST_F(Session, AStyleTemplateIsSwitchedOnlyWhenItDiffers) {
  StyledFrame styled;
  commlink::QuoteSession styledSession(manager, &styled);
  EXPECT_EQ(styledSession.SwitchStyleTemplate("经典", true, 0), 0);
  EXPECT_EQ(styledSession.SwitchStyleTemplate("宋体", true, 1), 0);
  EXPECT_TRUE(styled.applied.empty());
  EXPECT_EQ(styledSession.SwitchStyleTemplate("黑底", false, 0), 1);
  EXPECT_EQ(styledSession.SwitchStyleTemplate("楷体", true, 1), 1);
  EXPECT_EQ(styled.applied, (std::vector<std::string>{"黑底/宋体", "经典/楷体"}));
  // Two switches but one redraw: the middle argument asks for it and was false for the first.
  EXPECT_EQ(styled.redraws, 1);
}

// The manager from GetManager also fills the tables that the free functions read, while a manager
// built separately leaves them untouched.
TEST(ProcessTables, TheProcessManagerKeepsTheProgramWideTables) {
  commlink::CCommDataManager& process = commlink::GetManager();
  process.SetConnectedState(4, true);
  process.SetCoverage(4, 0x10);
  EXPECT_EQ(GetMarketClassState(4), 1);
  EXPECT_TRUE(IsMarketClassServed(4));
  // Clearing takes back both the state and the coverage, which also leaves class 4 clean for the
  // second half of the test.
  process.ClearTables();
  EXPECT_EQ(GetMarketClassState(4), 0);
  EXPECT_FALSE(IsMarketClassServed(4));
  commlink::CCommDataManager own;
  own.SetConnectedState(4, true);
  EXPECT_EQ(GetMarketClassState(4), 0) << "another manager keeps only its own table";
}

// Entries of 32 bytes follow the 20-byte head. The search has to pass the first entry, and it
// matches "AU9999" with the "au9999" of the packet, so letter case does not count.
TEST(PushList, AnInstrumentsEntryIsCopiedIntoTheStatusRecord) {
  std::vector<uint8_t> answer(20 + 2 * 32, 0);
  WriteU16(answer.data(), 0x0A02);
  WriteU16(answer.data() + 16, 2);
  for (int i = 0; i < 2; ++i) {
    uint8_t* entry = answer.data() + 20 + 32 * i;
    WriteU16(entry, 0x6100);
    memcpy(entry + 2, i ? "au9999" : "ag9999", 6);
    // Gives every byte of the second entry a value 16 above the first entry's, so fields copied
    // from the wrong entry are noticed.
    for (int k = 8; k < 32; ++k) entry[k] = static_cast<uint8_t>(k + 16 * i);
  }
  quotepackets::CodeInfo gold{0x6100, {'A', 'U', '9', '9', '9', '9'}};
  uint8_t record[commlink::StatusQuoteRecordSize] = {};
  ASSERT_TRUE(commlink::FindInPushList(gold, record, answer.data(), static_cast<int>(answer.size())));
  // Source offsets count from the entry's start and target offsets from the record's. The fields
  // are not one block: the 4 bytes at 8 go to 12, but the 2 bytes at 30 go to 58.
  const struct {
    int from, to, width;
  } fields[] = {{8, 12, 4},  {12, 16, 4}, {16, 20, 4}, {20, 24, 2}, {22, 26, 2},
                {24, 42, 2}, {26, 44, 2}, {28, 46, 2}, {30, 58, 2}};
  for (const auto& field : fields)
    EXPECT_EQ(0, memcmp(record + field.to, answer.data() + 52 + field.from, field.width)) << field.to;
  EXPECT_EQ(record[0], 0) << "nothing else is written";

  quotepackets::CodeInfo missing{0x6100, {'P', 'T', '9', '9', '9', '5'}};
  EXPECT_FALSE(commlink::FindInPushList(missing, record, answer.data(), static_cast<int>(answer.size())));
  // Claims three entries while the bytes left hold only the first, so the search must end at the
  // answer's length and not at the count.
  WriteU16(answer.data() + 16, 3);
  answer.resize(20 + 32);
  EXPECT_FALSE(commlink::FindInPushList(gold, record, answer.data(), static_cast<int>(answer.size())))
      << "a count that runs past the answer";
}

}  // namespace

// Containers whose members are packed containers come back into the
// session's dispatch once per level; the depth is counted across those
// returns, so a packet nested without end is dropped at the bound.
TEST_F(Session, ContainersPackedInsideContainersStopAtTheDepthBound) {
  // Each level packs the packet and puts the result into a container of one member. The splitter
  // cannot see through a packed member, so every level costs one unpacking and one return into the
  // dispatch.
  auto nested = [](int levels) {
    std::vector<uint8_t> packet = Packet(0x0301);
    for (int i = 0; i < levels; ++i)
      packet = quotepackets::BuildContainer({quotepackets::PackAnswer(packet.data(), static_cast<int>(packet.size()))});
    return packet;
  };
  Delivery shallow(QuoteSessionHandle, nested(quotepackets::MaximumContainerDepth));
  session.OnQuoteData(0, &shallow.notify);
  EXPECT_EQ(frame.viewParameters.size(), 1u) << "within the bound the answer arrives";
  // One level above the bound, against the delivery before it at exactly the bound, shows that the
  // limit itself is still allowed.
  Delivery deep(QuoteSessionHandle, nested(quotepackets::MaximumContainerDepth + 1));
  session.OnQuoteData(0, &deep.notify);
  EXPECT_EQ(frame.viewParameters.size(), 1u) << "beyond it nothing is broadcast";
  Delivery endless(QuoteSessionHandle, nested(400));
  session.OnQuoteData(0, &endless.notify);
  EXPECT_EQ(frame.viewParameters.size(), 1u);
}

// What of a server's answers the store keeps, by type and by the setting
// "自动从本地盘读取数据" (null: missing).
TEST(StoreSaves, TheTypeAndTheSettingDecideWhetherAnAnswerIsSaved) {
  struct Case {
    uint16_t type;
    const char* setting;
    bool saved;
  } cases[] = {
      {0x0301, nullptr, true}, {0x0301, "1", true},  {0x0301, "0", false}, {0x0400, "", false},
      {0x0501, "0", true},     {0x0A08, "0", true},  {0x0A01, "1", false}, {0x0A02, nullptr, false},
      {0x0403, "1", false},    {0x010F, "1", false}, {0x0A09, "1", false},
  };
  for (const Case& c : cases) {
    uint8_t answer[32] = {};
    // The type is stored low byte first, so 0x0301 becomes 01 03.
    answer[0] = static_cast<uint8_t>(c.type);
    answer[1] = static_cast<uint8_t>(c.type >> 8);
    EXPECT_EQ(c.saved, commlink::SavesToStore(answer, sizeof answer, c.setting))
        << std::hex << c.type << " " << (c.setting ? c.setting : "missing");
  }
  EXPECT_FALSE(commlink::SavesToStore(nullptr, 32, nullptr));
  // The arguments are the packet's id and its length; the length goes into the command twice.
  const quotepackets::StoreCommand save = commlink::SaveAnswerCommand(77, 300);
  EXPECT_EQ(quotepackets::StoreSaveAnswer, save.command);
  EXPECT_EQ(77u, save.packet);
  EXPECT_EQ(300, save.length);
  EXPECT_EQ(300, save.option);  // the store takes a save whose option is its length
}
