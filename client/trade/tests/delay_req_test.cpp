// The delayed re-query thread against the scripted library: which parts an
// event asks for, merging within the delay, and stopping.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "client/trade/DelayReqHandler.h"
#include "client/trade/TradeHandler.h"
#include "support.h"

namespace {

using tradetest::PairValue;

// The scripted library, with a wait for a number of exchanges.
struct CountingApi : tradetest::ScriptedApi {
  std::mutex countLock;
  std::condition_variable counted;
  int HandleReqAndRsp(std::string& out, const std::string& r, const PACKET_INFO& i) override {
    const int result = ScriptedApi::HandleReqAndRsp(out, r, i);
    std::lock_guard<std::mutex> g(countLock);
    counted.notify_all();
    return result;
  }
  void WaitForCalls(std::size_t n) {
    std::unique_lock<std::mutex> g(countLock);
    counted.wait(g, [&] {
      std::lock_guard<std::mutex> l(lock);
      return calls.size() >= n;
    });
  }
};

// Holds the thread in its delay until released, telling when it got there.
class DelayGate {
 public:
  explicit DelayGate(CDelayReqHandler& handler) {
    handler.SetDelayWait([this](const std::function<bool()>& stopping) {
      std::unique_lock<std::mutex> g(m_lock);
      ++m_entered;
      m_changed.notify_all();
      m_changed.wait(g, [&] { return m_released >= m_entered || stopping(); });
    });
  }
  // Waits until the thread has entered the delay `n` times in all.
  void AwaitEntered(int n) {
    std::unique_lock<std::mutex> g(m_lock);
    m_changed.wait(g, [&] { return m_entered >= n; });
  }
  void Release() {
    std::lock_guard<std::mutex> g(m_lock);
    ++m_released;
    m_changed.notify_all();
  }
  // Wakes a wait so that it sees the stop flag.
  void Nudge() {
    std::lock_guard<std::mutex> g(m_lock);
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_entered = 0;
  int m_released = 0;
};

class DelayReqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RspHeader h;
    CCommHandler::Instance().InitHeader(h);
    CCommHandler::Instance().SetApi(&api);
  }
  void TearDown() override {
    handler.Stop();
    CCommHandler::Instance().SetApi(nullptr);
  }
  std::string Flag(std::size_t call, const char* key) { return PairValue(api.calls.at(call).request, key); }
  tradetest::LogCapture log;
  CountingApi api;
  CDelayReqHandler handler;
};

TEST_F(DelayReqTest, StartRaisesTheDelayAndRefusesANegativeOne) {
  EXPECT_EQ(handler.GetDelay(), 500);
  struct {
    int asked;
    bool started;
    int delay;
  } rows[] = {{-1, false, 500}, {0, true, 700}, {699, true, 700}, {500, true, 700}, {1500, true, 1500}};
  for (const auto& r : rows) {
    EXPECT_EQ(handler.Start(r.asked), r.started) << r.asked;
    EXPECT_EQ(handler.IsWorking(), r.started) << r.asked;
    EXPECT_EQ(handler.GetDelay(), r.delay) << r.asked;
    handler.Stop();
    EXPECT_FALSE(handler.IsWorking());
  }
  handler.SetDelay(0);
  handler.SetDelay(-3);
  EXPECT_EQ(handler.GetDelay(), 1500);
}

// Each event asks for the parts it touched; events within one delay give
// one query with the union of their parts.
TEST_F(DelayReqTest, PartsOfEachEventAndTheirUnion) {
  struct {
    const char* name;
    std::vector<TradeType> events;
    std::vector<const char*> set;
    std::vector<const char*> unset;
  } rows[] = {
      {"spot", {{1, 1}}, {"qry_fund", "qry_storage"}, {"qry_defer", "qry_forward"}},
      {"deferred open or close", {{1, 3}}, {"qry_fund", "qry_defer"}, {"qry_storage"}},
      {"deferred delivery", {{2, 8}}, {"qry_fund", "qry_defer", "qry_storage"}, {"qry_forward"}},
      {"kind 10", {{2, 10}}, {"qry_fund", "qry_defer", "qry_storage"}, {}},
      {"forward", {{1, 2}}, {"qry_fund", "qry_forward"}, {"qry_storage"}},
      {"spot match then forward order", {{1, 1}, {2, 2}}, {"qry_fund", "qry_storage", "qry_forward"}, {"qry_defer"}},
      {"no trade kind is nothing", {{1, 0}, {1, 7}}, {"qry_fund", "qry_defer"}, {"qry_storage"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    api.calls.clear();
    DelayGate gate(handler);
    ASSERT_TRUE(handler.Start(700));
    for (const TradeType& t : r.events) handler.RequestAfterOrder(t);
    gate.AwaitEntered(1);
    gate.Release();
    api.WaitForCalls(1);
    handler.Stop();
    ASSERT_EQ(api.calls.size(), 1u);
    EXPECT_EQ(api.calls[0].code, "1020");
    for (const char* key : r.set) EXPECT_EQ(Flag(0, key), "1") << key;
    for (const char* key : r.unset) EXPECT_EQ(Flag(0, key), "") << key;
    EXPECT_EQ(Flag(0, "qry_surplus"), "");
  }
  // An order without a trade kind queues nothing at all.
  handler.RequestAfterOrder(TradeType{1, 0});
  EXPECT_EQ(handler.QueuedCount(), 0u);
}

// A request after the batch was taken starts a new delay and a new query;
// the login's request asks for everything but the surplus.
TEST_F(DelayReqTest, RequestsAfterTheBatchStartANewDelay) {
  DelayGate gate(handler);
  ASSERT_TRUE(handler.Start(700));
  handler.RequestAllQueries();
  gate.AwaitEntered(1);
  handler.RequestAfterMatch(TradeType{1, 1});  // merged into the waiting request
  gate.Release();
  api.WaitForCalls(1);
  handler.RequestAfterOrder(TradeType{1, 2});
  gate.AwaitEntered(2);
  gate.Release();
  api.WaitForCalls(2);
  handler.Stop();
  ASSERT_EQ(api.calls.size(), 2u);
  for (const char* key : {"qry_fund", "qry_defer", "qry_forward", "qry_storage", "qry_cust_info"})
    EXPECT_EQ(Flag(0, key), "1") << key;
  EXPECT_EQ(Flag(0, "qry_surplus"), "");
  EXPECT_EQ(Flag(1, "qry_forward"), "1");
  EXPECT_EQ(Flag(1, "qry_storage"), "");
}

// Stopping wakes the thread wherever it waits and joins it; a request held
// in the delay is dropped, so no query runs after the stop.
TEST_F(DelayReqTest, StopWakesAndJoinsAndDropsTheWaitingRequest) {
  ASSERT_TRUE(handler.Start(700));
  handler.Stop();  // idle: waiting for work
  EXPECT_FALSE(handler.IsWorking());

  DelayGate gate(handler);
  ASSERT_TRUE(handler.Start(700));
  handler.RequestAllQueries();
  gate.AwaitEntered(1);
  handler.EndThread();  // the stop flag, then the gate sees it
  gate.Nudge();
  handler.Stop();
  EXPECT_FALSE(handler.IsWorking());
  EXPECT_TRUE(api.calls.empty());
  EXPECT_EQ(handler.QueuedCount(), 0u);

  // The default wait ends at once on a stop too.
  handler.SetDelayWait(nullptr);
  ASSERT_TRUE(handler.Start(60000));
  handler.RequestAllQueries();
  handler.Stop();
  EXPECT_FALSE(handler.IsWorking());
  EXPECT_TRUE(api.calls.empty());
}

}  // namespace
