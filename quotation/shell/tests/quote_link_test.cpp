// What the program's quote session shows of the servers' notices.
#include <gtest/gtest.h>

#include "quotation/datalink/CommManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/datalink/QuotePackets.h"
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
