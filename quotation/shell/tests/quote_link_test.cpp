// What the program's quote session shows of the servers' notices.
#include <gtest/gtest.h>

#include <string.h>

#include <stdio.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "quotation/chart/RequestBatch.h"
#include "quotation/datalink/CommManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/datalink/QuotePackets.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/foundation/stocks/RequestMarketClass.h"
#include "quotation/grid/PushSubscription.h"
#include "quotation/shell/ChildFrame.h"
#include "quotation/shell/PromptWindows.h"
#include "quotation/shell/QuoteLink.h"
#include "quotation/shell/QuoteLinkSession.h"
#include "quotation/shell/tests/pump_until.h"

namespace {

// The notice that moves a session names the host, the port and (as the
// session copies it) the session; a copy missing any of them moves nothing.
TEST(MovedSession, TheNoticeNamesHostPortAndSessionOrNothing) {
  struct Case {
    const char* host;
    uint16_t port;
    uint32_t session;
    bool moves;
  };
  const Case cases[] = {{"127.0.0.1", 7001, 5, true},
                        {"", 7001, 5, false},
                        {"127.0.0.1", 0, 5, false},
                        {"127.0.0.1", 7001, 0, false},
                        // a host of the whole field, without its end, is cut to the field
                        {"abcdefghijklmnopqrstuvwxyz", 7001, 5, true}};
  for (const Case& one : cases) {
    commlink::ServerNotice notice{};
    quotepackets::WriteU16(notice.bytes, 0x010E);
    memcpy(notice.bytes + 20, one.host, std::min<size_t>(strlen(one.host), 20));
    quotepackets::WriteU16(notice.bytes + 40, one.port);
    quotepackets::WriteI32(notice.bytes + commlink::ServerNoticeSessionAt, static_cast<int32_t>(one.session));
    std::string host;
    int port = 0;
    uint32_t session = 0;
    EXPECT_EQ(one.moves, qshell::ReadMovedSession(notice, &host, &port, &session)) << one.host << " " << one.port;
    if (!one.moves) continue;
    EXPECT_EQ(std::string(one.host).substr(0, 20), host);
    EXPECT_EQ(one.port, port);
    EXPECT_EQ(one.session, session);
  }
  // a move of a session that is not the link's (none before a connect) is
  // not followed
  qshell::CQuoteLink link;
  EXPECT_FALSE(link.MoveTo("127.0.0.1", 7001, 5));
  EXPECT_FALSE(link.Wanted());
}

// The account notice is one window: a second notice replaces the text of
// the first, and the window goes away by itself after its seconds.
TEST(AccountNotice, OneWindowShowsTheLatestNoticeAndGoesAwayAfterItsSeconds) {
  qshell::CQuoteLinkSessionFrame frame;
  frame.ShowAccountNotice("第一条", 60);
  qshell::PromptDialog* first = frame.AccountNotice();
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(first->IsShown());
  frame.ShowAccountNotice("第二条", 1);
  ASSERT_EQ(first, frame.AccountNotice());
  auto* standIn = dynamic_cast<qshell::CPromptStandIn*>(first);
  ASSERT_NE(nullptr, standIn);
  EXPECT_EQ("第二条", std::string(standIn->Text()));
  // the second notice's second, not the first one's minute
  EXPECT_TRUE(PumpUntil([&] { return !first->IsShown(); }));
  EXPECT_TRUE(first->Exists());
  // once the user closed it, the next notice makes a new window
  ::SendMessage(standIn->GetSafeHwnd(), WM_CLOSE, 0, 0);
  frame.ShowAccountNotice("第三条", 60);
  ASSERT_NE(nullptr, frame.AccountNotice());
  EXPECT_TRUE(frame.AccountNotice()->IsShown());
}

// The link sets the tick handler of the program's communication manager,
// which it does not own: at its end it clears that handler, and only while
// the handler is still its own. A tick event after the link went reaches
// no link (under the address checker a call into the gone link shows), and
// a handler another owner set since stays.
TEST(QuoteLinkLifetime, TheLinkClearsOnlyTheTickHandlerItSetItself) {
  TempProgramFolder folder;
  WNDCLASSA type{};
  type.lpfnWndProc = DefWindowProc;
  type.lpszClassName = "QuoteLinkLifetimeHost";
  RegisterClass(&type);
  HWND host = CreateWindowEx(0, "QuoteLinkLifetimeHost", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(host);
  commlink::CCommDataManager& manager = commlink::GetManager();
  int otherEvents = 0;
  const int otherOwner = 0;
  for (const bool otherTakesIt : {false, true}) {
    SCOPED_TRACE(otherTakesIt ? "another owner took the handler" : "the link's handler");
    {
      qshell::CQuoteLink link;
      if (!link.Bound()) GTEST_SKIP() << "the quote communication library is not beside the test";
      qshell::QuoteServer server;
      ASSERT_TRUE(qshell::ParseServer("127.0.0.1:1", &server));
      link.Connect(server, folder.Windows("Setting/Communication.ini"), host);
      ASSERT_TRUE(manager.tickHandler) << link.Error();
      if (otherTakesIt)
        manager.SetTickHandler(&otherOwner, [&](commlink::CommThreadData&, commlink::TickEvent) { ++otherEvents; });
    }
    commlink::CommThreadData* holder = nullptr;
    ASSERT_TRUE(manager.FindConnection(qshell::CQuoteLink::MarketClass, &holder));
    manager.Report(*holder, commlink::TickEvent::Dialled);
    EXPECT_EQ(otherTakesIt ? 1 : 0, otherEvents);
    EXPECT_EQ(otherTakesIt, static_cast<bool>(manager.tickHandler));
  }
  manager.ClearTickHandler(&otherOwner);
  manager.Shutdown();
  DestroyWindow(host);
}

}  // namespace

namespace {
// A request of an instrument (its code in the head), 28 bytes.
std::vector<uint8_t> AskingFor(uint16_t codeType, const char* code) {
  std::vector<uint8_t> bytes(28, 0);
  quotepackets::WriteU16(bytes.data(), 0x0301);
  quotepackets::WriteU16(bytes.data() + 8, codeType);
  memcpy(bytes.data() + 10, code, strlen(code));
  return bytes;
}
// A container of the requests.
std::vector<uint8_t> Container(const std::vector<std::vector<uint8_t>>& members) {
  std::vector<uint8_t> bytes(18, 0);
  quotepackets::WriteU16(bytes.data(), 0x8FFE);
  quotepackets::WriteU16(bytes.data() + 16, static_cast<uint16_t>(members.size()));
  for (const auto& member : members) {
    bytes.push_back(static_cast<uint8_t>(member.size()));
    bytes.push_back(static_cast<uint8_t>(member.size() >> 8));
  }
  for (const auto& member : members) bytes.insert(bytes.end(), member.begin(), member.end());
  return bytes;
}
}  // namespace

// A page's request while the request switch is on: the gold part on the
// link, a share's on the quotes' session, a share of a class that is down
// to the store alone (the link's flag 8); while a page is being built (the
// switch off) none of it leaves, on any road, and a store request neither.
TEST(PagesRequestRoad, EveryPartWaitsForTheRequestSwitchAndGoesToItsClass) {
  const std::vector<uint8_t> request = Container({AskingFor(0x6101, "AUTD"), AskingFor(0x1101, "600001")});
  struct Case {
    const char* why;
    bool switchOn;
    int flags;
    int shareRoute;  // where classOf sends the share
    int linkSends, storeSends, sessionSends;
  };
  const int store = commlink::QuoteSession::StoreRoute;
  const Case cases[] = {
      {"the quotes are up", true, 0, 1, 1, 0, 1},
      {"the quotes are down", true, 0, store, 1, 1, 0},
      {"a page being built", false, 0, 1, 0, 0, 0},
      {"a page being built, the quotes down", false, 0, store, 0, 0, 0},
      {"for the store alone", true, qshell::CQuoteLink::StoreOnlyFlag, 1, 0, 1, 0},
      {"for the store alone, a page being built", false, qshell::CQuoteLink::StoreOnlyFlag, 1, 0, 0, 0},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    int linkSends = 0, storeSends = 0, sessionSends = 0;
    std::vector<int> routed;
    qshell::PagesRequestRoad road;
    road.link = [&](const void*, int, int flags, int) {
      if (flags & qshell::CQuoteLink::StoreOnlyFlag) ++storeSends;
      else ++linkSends;
      return flags & qshell::CQuoteLink::StoreOnlyFlag ? 0 : 1;
    };
    road.classOf = [&](const CodeInfo& code) { return (code.type & 0xF000) == 0x1000 ? one.shareRoute : 0; };
    road.session = [&](const void*, int, int, int marketClass) {
      ++sessionSends;
      EXPECT_EQ(1, marketClass);
      return 1;
    };
    road.routed = [&](int marketClass, int) { routed.push_back(marketClass); };
    qshell::SetPageLoading(one.switchOn);
    const int sent = qshell::SendPagesRequest(road, request.data(), static_cast<int>(request.size()), one.flags, 0);
    qshell::SetPageLoading(true);
    EXPECT_EQ(one.linkSends, linkSends);
    EXPECT_EQ(one.storeSends, storeSends);
    EXPECT_EQ(one.sessionSends, sessionSends);
    EXPECT_EQ(one.linkSends + one.sessionSends, sent);
    EXPECT_EQ(one.sessionSends, std::count(routed.begin(), routed.end(), 1));
    EXPECT_EQ(one.shareRoute == store && one.switchOn && !one.flags ? 1 : 0,
              std::count(routed.begin(), routed.end(), store));
  }
  // the page-data flag and the request switch are one
  qshell::SetPageLoading(false);
  EXPECT_EQ(0, GetRequestsEnabled());
  SetRequestsEnabled(1);
  EXPECT_TRUE(qshell::IsPageLoading());
}

// The code list of a second class's initial batch: the instruments the
// pages show that the class serves, as a subscription of their pushes
// with the batch's index, marked with the class; nothing for a class the
// pages show none of (an empty subscription would name every instrument).
TEST(SessionFrameCodeList, TheClassesInstrumentsThePagesShowAreSubscribedOnItsSession) {
  const int view = 0;
  CodeInfo gold{}, share{}, other{};
  gold.type = 0x6101;
  memcpy(gold.code, "AUTD", 4);
  share.type = 0x1101;
  memcpy(share.code, "600001", 6);
  other.type = 0x1201;
  memcpy(other.code, "000002", 6);
  GetPushSubscription().SetViewStocks(&view, {gold, share, other});
  qshell::CQuoteLinkSessionFrame frame;
  const std::vector<uint8_t> quotes = frame.BuildCodeListRequest(7, 258);
  const std::vector<uint8_t> futures = frame.BuildCodeListRequest(7, 264);
  const std::vector<uint8_t> golds = frame.BuildCodeListRequest(3, 272);
  GetPushSubscription().SetViewStocks(&view, {});
  ASSERT_GE(quotes.size(), 20u + 2 * 8);
  EXPECT_EQ(0x0A01, quotepackets::ReadU16(quotes.data()));
  EXPECT_EQ(7, quotes[2]) << "the batch's index";
  EXPECT_EQ(1, GetRequestMarketClass(quotes.data(), static_cast<int>(quotes.size())));
  ASSERT_EQ(2, quotepackets::ReadU16(quotes.data() + 16)) << "the two shares, not the gold contract";
  EXPECT_EQ(0, memcmp(quotes.data() + 20, &share, 8));
  EXPECT_EQ(0, memcmp(quotes.data() + 28, &other, 8));
  EXPECT_TRUE(futures.empty());
  ASSERT_GE(golds.size(), 28u);
  EXPECT_EQ(1, quotepackets::ReadU16(golds.data() + 16));
  EXPECT_EQ(8, GetRequestMarketClass(golds.data(), static_cast<int>(golds.size())));
}

// With the connections' classes known, a class's code list names the
// instruments its connection serves by its login's coverage too (an outer
// index while the futures' login covers the outer markets), as the
// session's subscription names them for that connection; the batch sent
// tells that class's subscription, in the session's form.
TEST(SessionFrameCodeList, AClassesCodeListNamesTheInstrumentsItsLoginCovers) {
  const int view = 0;
  CodeInfo gold{}, contract{}, index{};
  gold.type = 0x6101;
  memcpy(gold.code, "AUTD", 4);
  contract.type = 0x4201;
  memcpy(contract.code, "CU2509", 6);
  index.type = 0x5101;
  memcpy(index.code, "DJI", 3);
  GetPushSubscription().SetViewStocks(&view, {gold, index, contract});
  qshell::CQuoteLinkSessionFrame frame;
  frame.connectionClassOf = [](const CodeInfo& code) { return (code.type & 0xF000) == 0x6000 ? 0 : 2; };
  std::vector<std::pair<int, std::vector<uint8_t>>> told;
  frame.codeListSent = [&](int marketClass, const std::vector<uint8_t>& subscription) {
    told.emplace_back(marketClass, subscription);
  };
  int sent = 1;
  frame.sendBatch = [&](const std::vector<uint8_t>&, int, int) { return sent; };
  const std::vector<uint8_t> futures = frame.BuildCodeListRequest(7, 264);
  ASSERT_GE(futures.size(), 20u + 2 * 8);
  ASSERT_EQ(2, quotepackets::ReadU16(futures.data() + 16)) << "the index and the contract, not the gold contract";
  EXPECT_EQ(0, memcmp(futures.data() + 20, &index, 8));
  EXPECT_EQ(0, memcmp(futures.data() + 28, &contract, 8));
  EXPECT_EQ(2, GetRequestMarketClass(futures.data(), static_cast<int>(futures.size())));
  frame.PostRequestPackets(7, {futures}, 0);
  ASSERT_EQ(1u, told.size());
  EXPECT_EQ(2, told[0].first);
  EXPECT_EQ(PushSubscription::BuildRequest({index, contract}), told[0].second);
  // a batch that did not leave tells nothing, nor does one without a code list
  sent = 0;
  frame.PostRequestPackets(7, {frame.BuildCodeListRequest(8, 264)}, 0);
  sent = 1;
  frame.BuildCodeListRequest(9, 264);
  frame.PostRequestPackets(9, {std::vector<uint8_t>(futures.begin(), futures.begin() + 20)}, 0);
  GetPushSubscription().SetViewStocks(&view, {});
  EXPECT_EQ(1u, told.size());
}

namespace {
CodeInfo Code(uint16_t type, const char* text) {
  CodeInfo code{};
  code.type = static_cast<short>(type);
  memcpy(code.code, text, strnlen(text, sizeof code.code));
  return code;
}
// The codes a subscription names, each "type:code" and a blank after it.
std::string NamedCodes(const std::vector<uint8_t>& request) {
  std::string named;
  const int count = request.size() >= 20 ? quotepackets::ReadU16(request.data() + 16) : 0;
  for (int i = 0; i < count && 20 + 8 * (i + 1) <= int(request.size()); ++i) {
    CodeInfo code{};
    memcpy(&code, request.data() + 20 + 8 * i, 8);
    char one[32];
    snprintf(one, sizeof one, "%04x:%.6s ", static_cast<uint16_t>(code.type), code.code);
    named += one;
  }
  return named;
}
// The classes of the test's instruments: gold the link's, the futures, the
// foreign exchange and the outer markets each their live session's, or
// the outer markets down.
int ClassOfTestCode(const CodeInfo& code, bool outerDown) {
  switch (code.type & 0xF000) {
    case 0x4000:
      return 2;
    case 0x8000:
      return 4;
    case 0x5000:
      return outerDown ? commlink::QuoteSession::StoreRoute : 6;
    default:
      return 0;
  }
}
}  // namespace

// The session's subscription by class: every class's codes to that class,
// whichever class comes first; gold's to the link (class 0); a class's that
// is down to none (the link's server would take a part naming only those as
// one of every instrument); nothing for a class it names none of, nor for
// one naming none (that would stand for every instrument). Each part is a whole
// subscription: the head as it came, its codes, the 8 bytes behind them.
TEST(PushSubscriptionSplit, EachClassesCodesGoToItsClassAndGoldsToTheLink) {
  const CodeInfo autd = Code(0x6101, "AUTD"), au = Code(0x6102, "AU9999"), cu = Code(0x4201, "CU2509"),
                 al = Code(0x4201, "AL2509"), usd = Code(0x8101, "USDJPY"), dji = Code(0x5101, "DJI");
  struct Case {
    const char* why;
    std::vector<CodeInfo> codes;
    bool outerDown;
    std::vector<std::pair<int, std::string>> parts;  // class and codes
  };
  const Case cases[] = {
      {"gold alone", {autd, au}, false, {{0, "6101:AUTD 6102:AU9999 "}}},
      {"gold first, a futures contract among them",
       {autd, cu, au},
       false,
       {{0, "6101:AUTD 6102:AU9999 "}, {2, "4201:CU2509 "}}},
      {"the foreign exchange behind gold", {autd, usd}, false, {{0, "6101:AUTD "}, {4, "8101:USDJPY "}}},
      {"the futures alone", {cu, al}, false, {{2, "4201:CU2509 4201:AL2509 "}}},
      {"the outer markets down: gold's alone on the link", {dji, autd}, true, {{0, "6101:AUTD "}}},
      {"the outer markets down, alone: no part", {dji}, true, {}},
      {"the outer markets down among the futures", {cu, dji, al}, true, {{2, "4201:CU2509 4201:AL2509 "}}},
      {"three classes, the futures first",
       {cu, autd, dji, al},
       false,
       {{2, "4201:CU2509 4201:AL2509 "}, {0, "6101:AUTD "}, {6, "5101:DJI "}}},
      {"none named", {}, false, {}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    const std::vector<uint8_t> request = PushSubscription::BuildRequest(one.codes);
    const auto parts = qshell::SplitPushSubscription(
        request, [&](const CodeInfo& code) { return ClassOfTestCode(code, one.outerDown); });
    ASSERT_EQ(one.parts.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::vector<uint8_t>& part = parts[i].packet;
      EXPECT_EQ(one.parts[i].first, parts[i].marketClass) << i;
      EXPECT_EQ(one.parts[i].second, NamedCodes(part)) << i;
      const size_t named = quotepackets::ReadU16(part.data() + 16);
      ASSERT_EQ(28 + 8 * named, part.size()) << i;
      EXPECT_TRUE(std::equal(request.begin(), request.begin() + 16, part.begin())) << "the head as it came";
      EXPECT_TRUE(std::all_of(part.end() - 8, part.end(), [](uint8_t b) { return b == 0; }));
    }
  }
}

// The parts leave on their roads, the whole subscription counting as sent
// only when every part left; without the classes' road the link takes it
// whole.
TEST(PushSubscriptionSplit, ThePartsLeaveOnTheirRoads) {
  const std::vector<uint8_t> request =
      PushSubscription::BuildRequest({Code(0x6101, "AUTD"), Code(0x4201, "CU2509"), Code(0x8101, "USDJPY")});
  struct Case {
    const char* why;
    bool classRoad;
    bool sessionSends;
    const char* link;      // the codes the link was given
    const char* sessions;  // the classes and codes the sessions were given
    bool sent;
  };
  const Case cases[] = {
      {"every session takes its part", true, true, "6101:AUTD ", "2 4201:CU2509 |4 8101:USDJPY |", true},
      {"a session does not take its part", true, false, "6101:AUTD ", "2 4201:CU2509 |4 8101:USDJPY |", false},
      {"no road of the classes", false, true, "6101:AUTD 4201:CU2509 8101:USDJPY ", "", true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    std::string link, sessions;
    int routed = 0;
    qshell::PushSubscriptionRoad road;
    road.link = [&](const void* packet, int length) {
      const auto* bytes = static_cast<const uint8_t*>(packet);
      link += NamedCodes(std::vector<uint8_t>(bytes, bytes + length));
      return true;
    };
    if (one.classRoad) {
      road.classOf = [](const CodeInfo& code) { return ClassOfTestCode(code, false); };
      road.session = [&](const void* packet, int length, int, int marketClass) {
        const auto* bytes = static_cast<const uint8_t*>(packet);
        sessions += std::to_string(marketClass) + " " + NamedCodes(std::vector<uint8_t>(bytes, bytes + length)) + "|";
        return one.sessionSends ? length : 0;
      };
    }
    road.routed = [&](int, int codes, bool) { routed += codes; };
    EXPECT_EQ(one.sent, qshell::SendPushSubscription(road, request));
    EXPECT_EQ(one.link, link);
    EXPECT_EQ(one.sessions, sessions);
    EXPECT_EQ(3, routed) << "every code told once";
  }
}

// A class that is down sends nothing anywhere: gold's server is given
// gold's codes alone, and a subscription naming only that class's codes
// leaves on no road (gold's server would push every instrument it has).
TEST(PushSubscriptionSplit, ADownClassesCodesLeaveOnNoRoad) {
  struct Case {
    const char* why;
    std::vector<CodeInfo> codes;
    const char* link;
    const char* sessions;
  };
  const Case cases[] = {
      {"the outer markets alone", {Code(0x5101, "DJI")}, "", ""},
      {"the outer markets before gold and the futures",
       {Code(0x5101, "DJI"), Code(0x6101, "AUTD"), Code(0x4201, "CU2509")},
       "6101:AUTD ",
       "2 4201:CU2509 |"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    std::string link, sessions;
    qshell::PushSubscriptionRoad road;
    road.link = [&](const void* packet, int length) {
      const auto* bytes = static_cast<const uint8_t*>(packet);
      link += NamedCodes(std::vector<uint8_t>(bytes, bytes + length));
      return true;
    };
    road.classOf = [](const CodeInfo& code) { return ClassOfTestCode(code, true); };
    road.session = [&](const void* packet, int length, int, int marketClass) {
      const auto* bytes = static_cast<const uint8_t*>(packet);
      sessions += std::to_string(marketClass) + " " + NamedCodes(std::vector<uint8_t>(bytes, bytes + length)) + "|";
      return length;
    };
    qshell::SendPushSubscription(road, PushSubscription::BuildRequest(one.codes));
    EXPECT_EQ(one.link, link);
    EXPECT_EQ(one.sessions, sessions);
  }
}

// With the parts each session took kept, a renewal sends only the parts
// that changed: a change in one class's codes leaves the other sessions'
// parts unsent, a part forgotten (its session took another subscription)
// goes again, a part that did not leave goes at the next renewal, and a
// class whose codes all left keeps what it had (nothing names none).
TEST(PushSubscriptionSplit, OnlyThePartsThatChangedLeave) {
  const CodeInfo autd = Code(0x6101, "AUTD"), au = Code(0x6102, "AU9999"), cu = Code(0x4201, "CU2509"),
                 al = Code(0x4201, "AL2509"), usd = Code(0x8101, "USDJPY");
  std::map<int, std::vector<uint8_t>> kept;
  bool sessionSends = true;
  std::string out;
  qshell::PushSubscriptionRoad road;
  road.link = [&](const void* packet, int length) {
    const auto* bytes = static_cast<const uint8_t*>(packet);
    out += "0 " + NamedCodes(std::vector<uint8_t>(bytes, bytes + length)) + "|";
    return true;
  };
  road.classOf = [](const CodeInfo& code) { return ClassOfTestCode(code, false); };
  road.session = [&](const void* packet, int length, int, int marketClass) {
    const auto* bytes = static_cast<const uint8_t*>(packet);
    out += std::to_string(marketClass) + " " + NamedCodes(std::vector<uint8_t>(bytes, bytes + length)) + "|";
    return sessionSends ? length : 0;
  };
  road.lastSent = &kept;
  std::string unchanged;
  road.unchanged = [&](int marketClass, int codes) {
    unchanged += std::to_string(marketClass) + ":" + std::to_string(codes) + " ";
  };
  struct Step {
    const char* why;
    std::vector<CodeInfo> codes;
    int forget;  // a class forgotten first, -1 none
    bool sessionSends;
    const char* sent;
    const char* same;
    bool left;
  };
  const Step steps[] = {
      {"the first: every part", {autd, cu, usd}, -1, true, "0 6101:AUTD |2 4201:CU2509 |4 8101:USDJPY |", "", true},
      {"the same again: none", {autd, cu, usd}, -1, true, "", "0:1 2:1 4:1 ", true},
      {"a futures contract more: the futures' part",
       {autd, cu, al, usd},
       -1,
       true,
       "2 4201:CU2509 4201:AL2509 |",
       "0:1 4:1 ",
       true},
      {"a gold row more: the link's part",
       {autd, au, cu, al, usd},
       -1,
       true,
       "0 6101:AUTD 6102:AU9999 |",
       "2:2 4:1 ",
       true},
      {"the futures' session took another",
       {autd, au, cu, al, usd},
       2,
       true,
       "2 4201:CU2509 4201:AL2509 |",
       "0:2 4:1 ",
       true},
      {"the foreign exchange's session does not take it", {autd, au, cu, al}, -1, false, "", "0:2 2:2 ", true},
      {"its codes back: the part it still has", {autd, au, cu, al, usd}, -1, false, "", "0:2 2:2 4:1 ", true},
      {"a new code it does not take",
       {autd, au, cu, al, usd, Code(0x8101, "EURUSD")},
       -1,
       false,
       "4 8101:USDJPY 8101:EURUSD |",
       "0:2 2:2 ",
       false},
      {"then it takes it",
       {autd, au, cu, al, usd, Code(0x8101, "EURUSD")},
       -1,
       true,
       "4 8101:USDJPY 8101:EURUSD |",
       "0:2 2:2 ",
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    out.clear();
    unchanged.clear();
    sessionSends = step.sessionSends;
    if (step.forget >= 0) kept.erase(step.forget);
    EXPECT_EQ(step.left, qshell::SendPushSubscription(road, PushSubscription::BuildRequest(step.codes)));
    EXPECT_EQ(step.sent, out);
    EXPECT_EQ(step.same, unchanged);
  }
}

// While a page is being built (the request switch off) the subscription
// waits: it leaves once when the switch is on again, with what the views
// show then (or the stand-in it was renewed with); a guard inside the
// building that puts the switch back off sends nothing, nor does a switch
// turned on with nothing held, nor one after the session went.
TEST(PushSubscriptionGate, ASubscriptionHeldWhileAPageIsBuiltLeavesWhenTheSwitchIsOnAgain) {
  PushSubscription& subscription = GetPushSubscription();
  const int view = 0, owner = 0;
  std::vector<std::string> sent;
  subscription.SetSender(&owner, [&](const std::vector<uint8_t>& request) {
    sent.push_back(NamedCodes(request));
    return true;
  });
  qshell::SetPageLoading(false);
  subscription.SetViewStocks(&view, {Code(0x6101, "AUTD")});
  EXPECT_EQ(0, subscription.Renew());
  EXPECT_TRUE(subscription.Held());
  {
    RequestsSuspended building;  // a view built inside the page
  }
  EXPECT_TRUE(sent.empty());
  subscription.SetViewStocks(&view, {Code(0x6101, "AUTD"), Code(0x4201, "CU2509")});
  qshell::SetPageLoading(true);
  EXPECT_EQ(std::vector<std::string>{"6101:AUTD 4201:CU2509 "}, sent) << "what the views show once it is built";
  EXPECT_FALSE(subscription.Held());
  qshell::SetPageLoading(false);
  qshell::SetPageLoading(true);
  EXPECT_EQ(1u, sent.size()) << "nothing held, nothing sent";
  // the stand-in of a session's listing, while no view shows an instrument
  subscription.SetViewStocks(&view, {});
  qshell::SetPageLoading(false);
  EXPECT_EQ(0, subscription.Renew({Code(0x6102, "AU9999")}));
  qshell::SetPageLoading(true);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ("6102:AU9999 ", sent.back());
  // the session went while the subscription waited
  subscription.SetViewStocks(&view, {Code(0x6101, "AUTD")});
  qshell::SetPageLoading(false);
  subscription.Renew();
  subscription.DropSender(&owner);
  qshell::SetPageLoading(true);
  EXPECT_EQ(2u, sent.size());
  EXPECT_FALSE(subscription.Held());
  subscription.SetViewStocks(&view, {});
}

// A page's batch that subscribes pushes replaces the subscription of the
// session it goes to, on a class's session as on the link: the session's
// next renewal goes out again though it names what the one before named. A
// batch that subscribes nothing, or that its session did not take, leaves
// the renewal to the comparison with the last one.
TEST(PushSubscriptionGate, ABatchThatSubscribesOnAClassesSessionHasTheNextRenewalGoOut) {
  const CodeInfo cu = Code(0x4201, "CU2509"), autd = Code(0x6101, "AUTD");
  struct Case {
    const char* why;
    std::vector<uint8_t> batch;
    int sessionTakes;  // what the class's session reports sent
    bool renewed;
  };
  const Case cases[] = {
      {"a chart's batch subscribing its futures contract",
       Container({AskingFor(0x4201, "CU2509"), MakePushRequestOfCodes({cu}, 0, 1)}), 1, true},
      {"a bare subscription of the futures contract", MakePushRequestOfCodes({cu}, 0, 1), 1, true},
      {"a batch subscribing nothing", Container({AskingFor(0x4201, "CU2509")}), 1, false},
      {"a batch the session did not take", MakePushRequestOfCodes({cu}, 0, 1), 0, false},
  };
  PushSubscription& subscription = GetPushSubscription();
  const int view = 0, owner = 0;
  int sent = 0;
  subscription.SetSender(&owner, [&](const std::vector<uint8_t>&) { return ++sent > 0; });
  subscription.SetViewStocks(&view, {autd, cu});
  for (const Case& one : cases) {
    SCOPED_TRACE(one.why);
    subscription.Forget();
    ASSERT_EQ(2, subscription.Renew());
    ASSERT_EQ(0, subscription.Renew()) << "the same subscription goes out once";
    qshell::PagesRequestRoad road;
    road.link = [](const void*, int, int, int) { return 1; };
    road.classOf = [](const CodeInfo& code) { return ClassOfTestCode(code, false); };
    road.session = [&](const void*, int, int, int) { return one.sessionTakes; };
    qshell::SendPagesRequest(road, one.batch.data(), static_cast<int>(one.batch.size()), 0, 0);
    EXPECT_EQ(one.renewed ? 2 : 0, subscription.Renew());
  }
  subscription.DropSender(&owner);
  subscription.SetViewStocks(&view, {});
}
