// The broadcast receiver: dispatch by command name with the trace mask's
// log lines, and the handlers' effects on the order book, the re-queries,
// the tips, the sounds and the windows.
#include <gtest/gtest.h>

#include "client/trade/HisMatchNo.h"
#include "client/business/OrderHandler.h"
#include "client/business/tests/fill.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/foundation/TipsStore.h"
#include "client/trade/BroadcastHandler.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/DelayReqHandler.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using businesstest::LogMark;
using businesstest::LogSince;

// A broadcast text: the eight-digit length, then the pairs.
std::string Text(const std::string& pairs) {
  // The length counts its own eight digits too: the five characters "#a=1#" give 13 and the text
  // "00000013#a=1#".
  char length[16];
  std::snprintf(length, sizeof length, "%08zu", pairs.size() + 8);
  return length + pairs;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  // The search goes on one character after each hit, so overlapping hits count: "aa" is found
  // twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The receiver is new for each test, but the order book, settings, tables and re-query queue are
// shared singletons. They are put back before each test, and most of them again after it, so that
// counts and settings do not leak from one test to the next.
class BroadcastHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler.SetFirstStatePause(0);
    COrderHandler::Instance().Clear();
    ContextServicesRecorder::Reset();
    // Requeries reads the length of this handler's queue, so its thread must not be taking entries
    // out while a test counts them.
    CDelayReqHandler::Instance().Stop();
    CConfigMgr::Instance().m_print = 0;
    tablefill::ResetTables();
    // The instrument that the notices in these tests name.
    tablefill::AddInst("Au(T+D)", 1, 0.01);
  }
  void TearDown() override {
    CConfigMgr::Instance().m_print = 0;
    CConfigMgr::Instance().m_TipsAndFeedBackDealSucceed = 0;
    COrderHandler::Instance().Clear();
    tablefill::ResetTables();
  }
  // Number of re-queries waiting in the queue; they are counted and not sent.
  std::size_t Requeries() { return CDelayReqHandler::Instance().QueuedCount(); }
  CBroadcastHandler handler;
};

TEST_F(BroadcastHandlerTest, CommandsRunTheirRowAndTheTraceMaskChoosesTheLogLines) {
  tradetest::NotifyRecorder days({CBroadcastHandler::kSysInitGroup});
  const std::size_t mark = LogMark();
  // An empty packet must pass without any effect; the checks that follow see just the one day
  // change.
  handler.OnRevPacket("");
  handler.OnRevPacket(Text("#ApiName=onSysInit#old_exch_date=20261214#new_exch_date=20261215#"));
  EXPECT_EQ(CAppContext::Instance().GetExchDate(), "20261215");
  EXPECT_EQ(CAppContext::Instance().GetLastExchDate(), "20261214");
  // Notifications are posted, so the recorder sees them only after the message queue has been
  // pumped.
  platform::test::Pump();
  EXPECT_EQ(days.Of(CBroadcastHandler::kSysInitMsg).size(), 1u);

  // Another letter case is no command; bit 32 logs it as kind 8.
  handler.OnRevPacket(Text("#ApiName=onsysinit#new_exch_date=20990101#"));
  EXPECT_EQ(CAppContext::Instance().GetExchDate(), "20261215");
  CConfigMgr::Instance().m_print = 32;
  // The same unknown command as above, now with its bit set. The earlier one ran with mask 0,
  // which is why one line of kind 8 is expected below.
  handler.OnRevPacket(Text("#ApiName=onsysinit#"));
  // Bit 4 logs quotes, bit 2 orders, bit 8 system notices.
  const struct {
    long mask;
    const char* pairs;
    const char* line;
  } traced[] = {
      {4, "#ApiName=onRecvDeferQuotation#instID=Au(T+D)#last=1#", "广播[0]"},
      {2, "#ApiName=onRecvRtnSpotOrder#localOrderNo=T1#status=o#", "广播[3]"},
      {8, "#ApiName=onForceLogout#session_id=S9#hint_msg=bye#", "广播[7]"},
  };
  // Each notice is sent twice, first with mask 17, which holds none of the bits 2, 4 and 8, then
  // with its own bit. One log line per kind therefore shows that the mask decides.
  for (const auto& t : traced) {
    CConfigMgr::Instance().m_print = 1 | 16;  // none of the three bits
    handler.OnRevPacket(Text(t.pairs));
    CConfigMgr::Instance().m_print = t.mask;
    handler.OnRevPacket(Text(t.pairs));
  }
  const std::string lines = LogSince(mark);
  EXPECT_EQ(Count(lines, "广播[8]"), 1) << lines;
  EXPECT_EQ(Count(lines, "广播[0]"), 1);
  EXPECT_EQ(Count(lines, "广播[3]"), 1);
  EXPECT_EQ(Count(lines, "广播[7]"), 1);
  EXPECT_EQ(Count(lines, "session_id=******"), 1) << "the session id is masked";
  // The second half of the masking check: the real id must not turn up anywhere in the lines.
  EXPECT_EQ(Count(lines, "S9"), 0);

  handler.AddLocalOrderNo("L1");
  // Adding the same number twice keeps one entry, which the erasing lookup below proves.
  handler.AddLocalOrderNo("L1");
  EXPECT_TRUE(handler.HasLocalOrderNo("L1"));
  EXPECT_FALSE(handler.HasLocalOrderNo(""));
  // The second argument asks for the entry to be removed once found, so the next lookup fails.
  EXPECT_TRUE(handler.HasLocalOrderNo("L1", true));
  EXPECT_FALSE(handler.HasLocalOrderNo("L1")) << "one entry, erased";
}

TEST_F(BroadcastHandlerTest, OrderNoticesCarryTheirTradeTypeAndFailuresTipAfterStoring) {
  tradetest::NotifyRecorder orders({1});
  // A sell with offset flag 1 becomes direction 2 and kind 4, which IsLongPosition counts to the
  // long side. D2 has no offset flag and keeps kind 0.
  handler.OnRevPacket(
      Text("#ApiName=onRecvRtnDeferOrder#localOrderNo=D1#instID=Au(T+D)#buyOrSell=s#offSetFlag=1#"
           "status=o#amount=2#"));
  handler.OnRevPacket(Text("#ApiName=onRecvRtnDeferOrder#localOrderNo=D2#instID=Au(T+D)#buyOrSell=b#status=o#"));
  OrderRecord d1, d2;
  d1.localOrderNo = "D1";
  d2.localOrderNo = "D2";
  ASSERT_TRUE(COrderHandler::Instance().FindOrder(d1));
  ASSERT_TRUE(COrderHandler::Instance().FindOrder(d2));
  EXPECT_EQ(d1.tradeType, (TradeType{2, 4}));
  EXPECT_EQ(d2.tradeType.kind, 0) << "no offset flag, no kind";
  EXPECT_EQ(Requeries(), 1u) << "the kind-0 order asks nothing; D1 asks funds and positions";

  // The tip store is shared and may already hold tips, so the tests compare with the count taken
  // beforehand.
  const int tips = CTipsStore::Instance().GetCount();
  // The text says status "o", but the error code decides: the order is stored with status "2" and
  // one tip is added.
  handler.OnRevPacket(
      Text("#ApiName=onRecvRspSpotOrder#localOrderNo=S1#instID=Au(T+D)#buyOrSell=b#status=o#"
           "RspCode=HJ4013#RspMsg=资金不足#"));
  OrderRecord s1;
  s1.localOrderNo = "S1";
  ASSERT_TRUE(COrderHandler::Instance().FindOrder(s1));
  EXPECT_EQ(s1.status, "2");
  ASSERT_EQ(CTipsStore::Instance().GetCount(), tips + 1);
  platform::test::Pump();
  // One order notification each for D1, D2 and S1; the refused order is announced like the others.
  EXPECT_EQ(orders.Of(3028).size(), 3u);

  // A final order takes no later notice.
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotOrder#localOrderNo=S1#status=o#"));
  ASSERT_TRUE(COrderHandler::Instance().FindOrder(s1));
  EXPECT_EQ(s1.status, "2");
}

TEST_F(BroadcastHandlerTest, MatchesAreTakenOnceAndOwnMatchesTipped) {
  CConfigMgr::Instance().m_TipsAndFeedBackDealSucceed = 1;
  CConfigMgr::Instance().m_TipsAndFeedBackDealSucceedSoundFile = "deal.wav";
  tradetest::NotifyRecorder matches({2});
  // Registered before the match arrives, which makes L7 an order of this login and lets its match
  // be tipped at once.
  handler.AddLocalOrderNo("L7");
  const int tips = CTipsStore::Instance().GetCount();
  const std::string match = Text(
      "#ApiName=onRecvRtnSpotMatch#localOrderNo=L7#orderNo=E7#matchNo=M7#"
      "instID=Au(T+D)#buyOrSell=b#price=300#volume=2#");
  handler.OnRevPacket(match);
  // The same match number and order number again: the repeat must add no notification, re-query,
  // tip or sound.
  handler.OnRevPacket(match);
  platform::test::Pump();
  EXPECT_EQ(matches.Of(3029).size(), 1u);
  EXPECT_EQ(Requeries(), 1u);
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 1);
  EXPECT_EQ(ContextServicesRecorder::QueuedActions().size(), 1u) << "one sound";

  // A match of an order not sent by this login is stored, not tipped.
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotMatch#localOrderNo=X1#orderNo=E8#matchNo=M8#instID=Au(T+D)#"));
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 1);
  EXPECT_TRUE(COrderHandler::Instance().HasMatch("M8", "E8"));

  // A match that overtook its order's answer is tipped when the answer
  // names the order, once; a later match of it at once.
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotMatch#localOrderNo=L9#orderNo=E9#matchNo=M9#instID=Au(T+D)#"));
  // The count now runs +1, +2, +2, +3: nothing for the early match, one tip when L9 is registered,
  // none when it is registered again, and one for match M10.
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 1);
  handler.AddLocalOrderNo("L9");
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 2);
  handler.AddLocalOrderNo("L9");
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 2);
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotMatch#localOrderNo=L9#orderNo=E9#matchNo=M10#instID=Au(T+D)#"));
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 3);
  // TearDown resets the tip option but not the sound file, so the test clears it itself.
  CConfigMgr::Instance().m_TipsAndFeedBackDealSucceedSoundFile.clear();
}

TEST_F(BroadcastHandlerTest, CancellationsOfUnknownOrdersListTheOrder) {
  tradetest::NotifyRecorder lists({1, 3});
  // C1 is not in the book, so the notice is announced as a new order with message 3028, not as a
  // cancellation with 3030, and it asks for no re-query.
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotOrderCancel#localOrderNo=C1#orderNo=E1#instID=Au(T+D)#status=d#"));
  platform::test::Pump();
  EXPECT_EQ(lists.Of(3028).size(), 1u);
  EXPECT_TRUE(lists.Of(3030).empty());
  EXPECT_EQ(Requeries(), 0u);

  handler.OnRevPacket(
      Text("#ApiName=onRecvRtnSpotOrder#localOrderNo=C2#orderNo=E2#instID=Au(T+D)#buyOrSell=b#"
           "status=o#"));
  lists.Clear();
  // Carries no instrument: the order numbers are enough to find C2, whose status then changes from
  // "o" to "d".
  handler.OnRevPacket(Text("#ApiName=onRecvRtnSpotOrderCancel#localOrderNo=C2#orderNo=E2#status=d#"));
  platform::test::Pump();
  EXPECT_EQ(lists.Of(3030).size(), 1u);
  OrderRecord c2;
  c2.localOrderNo = "C2";
  ASSERT_TRUE(COrderHandler::Instance().FindOrder(c2));
  EXPECT_EQ(c2.status, "d");
}

TEST_F(BroadcastHandlerTest, SystemNoticesForThisCustomerAndSession) {
  tradetest::NotifyRecorder windows(
      {CBroadcastHandler::kRiskDegreeGroup, CBroadcastHandler::kForceLogoutGroup, CBroadcastHandler::kSysStateGroup});
  RspLogin login;
  login.user_id = "U1";
  // Logging in with the date already held keeps this test from changing the exchange date.
  login.exch_date = CAppContext::Instance().GetExchDate();
  CAppContext::Instance().SetLoginInfo(login);
  // An empty account list concerns every customer and U1 is the one logged in, so two of the three
  // notices get through; the one for U2 does not.
  handler.OnRevPacket(Text("#ApiName=onCustRiskDegreeChange#AcctNos=#risk_degree1=0.5#"));
  handler.OnRevPacket(Text("#ApiName=onCustRiskDegreeChange#AcctNos=U2#risk_degree1=0.9#"));
  handler.OnRevPacket(Text("#ApiName=onCustRiskDegreeChange#AcctNos=U1#risk_degree1=0.7#"));
  platform::test::Pump();
  EXPECT_EQ(windows.Of(CBroadcastHandler::kRiskDegreeMsg).size(), 2u);

  // Only this session's force-logout reaches the main window.
  CAppContext::Instance().SetAuthInfo("S1", "K1");
  handler.OnRevPacket(Text("#ApiName=onForceLogout#session_id=S2#hint_msg=别的会话#"));
  handler.OnRevPacket(Text("#ApiName=onForceLogout#session_id=S1#hint_msg=被强制退出#"));
  // Without a session id the notice is meant for all sessions. Together with the one for S1 that
  // makes two, and S2 is ignored.
  handler.OnRevPacket(Text("#ApiName=onForceLogout#hint_msg=全部退出#"));
  platform::test::Pump();
  EXPECT_EQ(windows.Of(CBroadcastHandler::kForceLogoutMsg).size(), 2u);

  windows.Clear();
  // Brings the connection to a known state first. The messages this causes are pumped and cleared,
  // so that they do not count below.
  CConnectStateMgr::Instance().HandleConnectStateChange("0");
  platform::test::Pump();
  windows.Clear();
  // The first notice changes 0 to 1 and is announced. The second repeats the state and the third
  // carries none, so neither adds a message.
  handler.OnRevPacket(Text("#ApiName=ConState#con_state=1#"));
  handler.OnRevPacket(Text("#ApiName=ConState#con_state=1#"));
  handler.OnRevPacket(Text("#ApiName=ConState#con_state=#"));
  platform::test::Pump();
  EXPECT_EQ(windows.Of(CBroadcastHandler::kSysStateMsg).size(), 1u) << "a change only";
}

}  // namespace

namespace {

// The same text is sent before and after Open, so the closed state alone explains why the order is
// missing the first time and present the second.
TEST_F(BroadcastHandlerTest, AClosedReceiverDropsBroadcastsUntilItIsOpenedAgain) {
  const std::string order = "#ApiName=onRecvRtnSpotOrder#localOrderNo=C1#orderNo=X1#instID=Au(T+D)#status=o#amount=1#";
  handler.Close();
  EXPECT_TRUE(handler.IsClosed());
  handler.OnRevPacket(Text(order));
  EXPECT_FALSE(COrderHandler::Instance().HasOrder("C1")) << "the notice reached the book after the close";
  handler.Open();
  EXPECT_FALSE(handler.IsClosed());
  handler.OnRevPacket(Text(order));
  EXPECT_TRUE(COrderHandler::Instance().HasOrder("C1"));
}

}  // namespace
