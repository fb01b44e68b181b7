// The worker thread against the scripted library: sounds in queue order,
// pre-orders claimed once and sent with their checks, refusals that back off.
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "client/business/tests/fill.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/ConfigMgr.h"
#include "client/trade/WorkThreadHandler.h"
#include "support.h"

namespace {

using tradetest::LastTip;
using tradetest::LogCapture;

PreOrderInfo PreOrder(int id, int kind = 0, double price = 100, int tradeKind = 3, const char* cmd = "0") {
  PreOrderInfo p;
  p.id = id;
  p.kind = kind;
  p.order.key = InstKey("Au(T+D)");
  p.order.tradeType.Set(1, tradeKind);
  p.order.price = price;
  p.order.amount = 1;
  p.order.orderCmd = cmd;
  return p;
}

int StateOf(int id) {
  PreOrderInfo p;
  return CPreOrderMgr::Instance().FindPreOrder(p, id) ? p.state : -1;
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RspHeader h;
    CCommHandler::Instance().InitHeader(h);
    CCommHandler::Instance().SetApi(&api);
    CPreOrderMgr::Instance().ClearPreOrders();
    tablefill::ResetTables();
    CQuoteCache::Instance().Clear();
    CPreOrderMgr::Instance().SetClock([this] { return now; });
    CConfigMgr::Instance().m_TipsAndFeedBackOrderSucceed = 0;
    CConfigMgr::Instance().m_TipsAndFeedBackOrderFail = 1;
  }
  void TearDown() override {
    worker.Stop();
    CCommHandler::Instance().SetApi(nullptr);
    CPreOrderMgr::Instance().ClearPreOrders();
    CPreOrderMgr::Instance().SetClock([] { return std::time(nullptr); });
    CQuoteCache::Instance().Clear();
  }
  // Queues the pre-order (claiming it) and sends it here, as the thread
  // would.
  bool SendQueued(int id) {
    EXPECT_TRUE(worker.QueueSendPreOrder(id));
    return worker.SendOrder(id, false);
  }
  LogCapture log;
  tradetest::ScriptedApi api;
  CWorkThreadHandler worker;
  std::time_t now = 1765000000;
};

TEST_F(WorkerTest, SoundsPlayOnTheThreadInQueueOrder) {
  std::mutex lock;
  std::condition_variable played;
  std::vector<std::string> names;
  worker.SetSoundPlayer([&](const std::string& name) {
    std::lock_guard<std::mutex> g(lock);
    names.push_back(name);
    played.notify_all();
  });
  worker.BeginThread();
  worker.QueueSound("b.wav");
  worker.QueueSound("");
  ActionPara several;
  several.kind = CWorkThreadHandler::kPlaySoundKind;
  several.SetFlag("z.wav", "");
  several.SetFlag("s", "");
  worker.AddAction(several);
  worker.QueueSound("a.wav");
  std::unique_lock<std::mutex> g(lock);
  played.wait(g, [&] { return names.size() >= 4; });
  EXPECT_EQ(names, (std::vector<std::string>{"b.wav", "s", "z.wav", "a.wav"}));
}

TEST_F(WorkerTest, AutomaticSendPlacesTheOrderAndMarksItSent) {
  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(5, 1));
  // The take-profit order made from the same opening match.
  PreOrderInfo partner = PreOrder(50, 2);
  CPreOrderMgr::Instance().RestorePreOrder(partner);
  ASSERT_TRUE(SendQueued(5));
  ASSERT_EQ(api.calls.size(), 1u);
  EXPECT_EQ(api.calls[0].code, "4041");
  EXPECT_EQ(StateOf(5), 1);
  EXPECT_EQ(StateOf(50), -1) << "a stop loss retires its partner";
  EXPECT_EQ(LogCapture::Count("关联预埋单ID:5,"), 1);
  // Sent once: it can be neither queued nor sent by hand again.
  EXPECT_FALSE(worker.QueueSendPreOrder(5));
  EXPECT_FALSE(worker.SendOrder(5, true));
  EXPECT_EQ(LastTip().body, "当前项不处于未发送状态!");
  EXPECT_EQ(api.calls.size(), 1u);
}

// A refusal other than HJ4013 marks the pre-order failed and tells the
// windows; a revoked or frozen pre-order that was queued is not sent.
TEST_F(WorkerTest, RefusedFailsAndRevokedIsLeft) {
  api.code = "HJ2001";
  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(6));
  EXPECT_FALSE(SendQueued(6));
  EXPECT_EQ(StateOf(6), 2);

  for (int later : {4, 5}) {
    CPreOrderMgr::Instance().RestorePreOrder(PreOrder(7));
    ASSERT_TRUE(worker.QueueSendPreOrder(7));
    CPreOrderMgr::Instance().SetPreOrderState(7, later);
    api.calls.clear();
    EXPECT_FALSE(worker.SendOrder(7, false));
    EXPECT_TRUE(api.calls.empty());
    EXPECT_EQ(StateOf(7), later);
  }
}

// A send by hand that the server refuses fails, and its reason reaches the
// prompts once: popped up when the options show failures, else kept
// unread without a pop-up.
TEST_F(WorkerTest, ARefusedSendByHandKeepsTheServersReason) {
  api.code = "HJ2001";
  api.body = "#rsp_msg=合约不在交易时段#";
  int id = 20;
  for (int shown : {1, 0}) {
    SCOPED_TRACE(shown);
    CConfigMgr::Instance().m_TipsAndFeedBackOrderFail = shown;
    CPreOrderMgr::Instance().RestorePreOrder(PreOrder(++id));
    const int tips = CTipsStore::Instance().GetCount();
    EXPECT_FALSE(worker.SendOrder(id, true));
    EXPECT_EQ(StateOf(id), 2);
    EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 1);
    EXPECT_EQ(LastTip().title, "下单失败");
    EXPECT_NE(LastTip().body.find("合约不在交易时段"), std::string::npos) << LastTip().body;
    EXPECT_EQ(LastTip().popup, shown);
  }
}

// An automatic send refused with HJ4013 waits again, tells the user once and
// is not queued again until the back-off has passed.
TEST_F(WorkerTest, HJ4013BacksOffAndTellsOnce) {
  api.code = "HJ4013";
  api.body = "#rsp_msg=资金不足#";
  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(8));
  const int tips = CTipsStore::Instance().GetCount();
  EXPECT_FALSE(SendQueued(8));
  EXPECT_EQ(StateOf(8), 0);
  // The order's own failure tip and one refusal tip.
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 2);
  EXPECT_EQ(LastTip().title, "预埋单发送失败");
  EXPECT_NE(LastTip().body.find("资金不足"), std::string::npos);

  EXPECT_FALSE(worker.QueueSendPreOrder(8)) << "within the back-off";
  EXPECT_EQ(StateOf(8), 0);
  now += 30;  // the first back-off
  EXPECT_FALSE(SendQueued(8));
  EXPECT_EQ(CTipsStore::Instance().GetCount(), tips + 3) << "only the order's tip this time";
  EXPECT_EQ(api.calls.size(), 2u);
}

TEST_F(WorkerTest, PriceLimitsStopTheSend) {
  CPairPacket quote;
  quote.ParseFields("#instID=Au(T+D)#lowLimit=95#highLimit=105#", "#", "=");
  CQuoteCache::Instance().HandleQuotation(quote);

  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(9, 0, 110));
  EXPECT_FALSE(SendQueued(9));
  EXPECT_TRUE(api.calls.empty());
  EXPECT_EQ(StateOf(9), 0);
  EXPECT_EQ(LogCapture::Count("预埋单发送失败, 报单价格不在涨跌范围之内, 报单价格:110.00, 预埋单ID:9"), 1);
  EXPECT_FALSE(worker.QueueSendPreOrder(9)) << "backs off like a refusal";

  // By hand: the prompt.
  EXPECT_FALSE(worker.SendOrder(9, true));
  EXPECT_EQ(LastTip().title, "预埋单发送失败");
  EXPECT_EQ(LastTip().body, "\t报单价格不在涨跌范围之内! \r\n报单价格:110.00\r\n预埋单ID:9");
  EXPECT_EQ(StateOf(9), 0);

  // Delivery applications and market instructions are sent unchecked.
  struct {
    int id, tradeKind;
    const char* cmd;
  } unchecked[] = {{10, 8, "0"}, {11, 9, "0"}, {12, 3, "4"}};
  for (const auto& u : unchecked) {
    CPreOrderMgr::Instance().RestorePreOrder(PreOrder(u.id, 0, 110, u.tradeKind, u.cmd));
    EXPECT_TRUE(SendQueued(u.id)) << u.id;
  }
  EXPECT_EQ(api.calls.size(), 3u);
}

// After the end, queued and later actions are never carried out.
TEST_F(WorkerTest, NothingRunsAfterTheEnd) {
  std::vector<std::string> names;
  worker.SetSoundPlayer([&](const std::string& name) { names.push_back(name); });
  worker.BeginThread();
  worker.Stop();
  worker.QueueSound("late.wav");
  EXPECT_FALSE(worker.IsWorking());
  worker.Stop();
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(worker.QueuedCount(), 0u);
}

// A send the stop drops, still queued or behind another action of its
// batch, gives the pre-order back to waiting, and a trigger may claim it
// again.
TEST_F(WorkerTest, ASendTheStopDropsGoesBackToWaiting) {
  // Queued while the thread is held in its delay.
  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(21));
  worker.SetDelayWait([](const std::function<bool()>& stopping) {
    while (!stopping()) std::this_thread::yield();
  });
  worker.BeginThread();
  ASSERT_TRUE(worker.QueueSendPreOrder(21));
  EXPECT_EQ(StateOf(21), kPreOrderSending);
  worker.Stop();
  EXPECT_EQ(StateOf(21), kPreOrderWaiting);
  EXPECT_TRUE(CPreOrderMgr::Instance().ClaimForTrigger(21)) << "no back-off: nothing was refused";

  // Behind a sound that is playing when the stop comes: both are taken
  // in one batch (the delay lets go only once both are queued).
  CPreOrderMgr::Instance().RestorePreOrder(PreOrder(22));
  std::mutex lock;
  std::condition_variable changed;
  bool queued = false, playing = false, release = false;
  worker.SetDelayWait([&](const std::function<bool()>&) {
    std::unique_lock<std::mutex> g(lock);
    changed.wait(g, [&] { return queued; });
  });
  worker.SetSoundPlayer([&](const std::string&) {
    std::unique_lock<std::mutex> g(lock);
    playing = true;
    changed.notify_all();
    changed.wait(g, [&] { return release; });
  });
  worker.BeginThread();
  worker.QueueSound("b.wav");
  ASSERT_TRUE(worker.QueueSendPreOrder(22));
  {
    std::unique_lock<std::mutex> g(lock);
    queued = true;
    changed.notify_all();
    changed.wait(g, [&] { return playing; });
  }
  worker.EndThread();
  {
    std::lock_guard<std::mutex> g(lock);
    release = true;
  }
  changed.notify_all();
  worker.Stop();
  EXPECT_EQ(StateOf(22), kPreOrderWaiting);
  EXPECT_TRUE(api.calls.empty()) << "nothing was sent";
}

}  // namespace
