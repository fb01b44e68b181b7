// Pre-order records, the date conversion, and the pre-order timer on a timer
// manager driven tick by tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "client/business/PreOrderInfo.h"
#include "client/business/PreOrderRecords.h"
#include "support.h"

namespace {

TEST(PreOrderRecordsTest, DateTextsAsLocalMidnight)
{
    businesstest::FixedZone zone;
    // 2024-01-31 00:00 at UTC+8 is 2024-01-30 16:00 UTC.
    constexpr std::time_t kJan31 = 1706630400;
    struct { const char* text; std::time_t want; } rows[] = {
        {"20240131", kJan31},
        {"20240201", kJan31 + 24 * 3600},
        {"2024013", 0},
        {"", 0},
        {"202401311", 0},
        {"2024AB31", 0},
        {"20241301", 0},
        {"20240231", 0},
        {"18991231", 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DateStrToTime(r.text), r.want) << "\"" << r.text << "\"";
    EXPECT_EQ(FormatInt(-42), "-42");
}

TEST(PreOrderRecordsTest, FreshRecordsAndAskBidPrices)
{
    const PreOrderInfo p;
    EXPECT_EQ(p.kind, 7);
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.id, 0);
    EXPECT_TRUE(p.createText.empty());
    EXPECT_EQ(p.serverFlag, 0);
    EXPECT_EQ(p.trigger.triggerBasis, 0);
    EXPECT_EQ(p.trigger.triggerPrice, 0);
    EXPECT_EQ(p.trigger.comparison, 0);
    EXPECT_EQ(p.trigger.matchNoText[0], '\0');
    EXPECT_EQ(p.trigger.dynamicPrice, 0);
    EXPECT_EQ(p.trigger.triggerTime, 0);

    AskBidQuoteRecord q;
    EXPECT_EQ(q.key.marketKind, 1);
    EXPECT_TRUE(q.key.instId.empty());
    q.askPrice = 301.5;
    q.bidPrice = 300.5;
    EXPECT_EQ(q.GetPriceByKind(24), 301.5);
    EXPECT_EQ(q.GetPriceByKind(25), 300.5);
    EXPECT_EQ(q.GetPriceByKind(1), 0);
}

// The timer manager of the utility library, its ticks run by hand, with a
// clock that stands still.
class StillClock : public CVeltraTimerClock {
public:
    unsigned long long NowMs() override { return 1000000; }
    time_t NowSeconds() override { return 1000; }
    void SleepMs(unsigned long) override {}
};

class HandTimerMgr : public CVeltraTimerMgrImp {
public:
    HandTimerMgr()
    {
        SetClock(&m_clock);
        Init(1);
    }
    void RunTick() { OnTimeout(); }
    bool Holds(const std::string& key) { return ToString().find("key:" + key + " ") != std::string::npos; }

private:
    StillClock m_clock;
};

// The time-triggered pre-orders of an owner: each has a trigger time; a tick
// sends the due ones and answers -1 when none waits.
struct TimedOrders {
    std::mutex lock;
    std::vector<std::pair<int, std::time_t>> waiting;
    std::vector<int> sent;
    std::time_t now = 0;

    int OnTick()
    {
        std::lock_guard<std::mutex> g(lock);
        if (waiting.empty())
            return -1;
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->second <= now) {
                sent.push_back(it->first);
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
        return 0;
    }
    void Add(int id, std::time_t at)
    {
        std::lock_guard<std::mutex> g(lock);
        waiting.push_back({id, at});
    }
};

TEST(PreOrderTimerTest, RemovedWhenNothingWaitsAndCreatedAgainForANewOrder)
{
    HandTimerMgr mgr;
    TimedOrders orders;
    CPreOrderTimer timer;
    unsigned long interval = 1;
    EXPECT_EQ(timer.TimeOut(CPreOrderTimer::kName, interval), -1) << "without an owner";
    timer.SetOwner([&orders](const std::string&, unsigned long&) { return orders.OnTick(); });

    ASSERT_TRUE(timer.StartIfStopped(mgr));
    EXPECT_TRUE(mgr.Holds(CPreOrderTimer::kName));
    EXPECT_TRUE(timer.StartIfStopped(mgr)) << "a running timer is left alone";
    mgr.RunTick();  // nothing waits: the timer goes
    EXPECT_FALSE(mgr.Holds(CPreOrderTimer::kName));
    EXPECT_FALSE(timer.IsRunning());

    // A new order starts it again; it fires at the first tick at or after
    // the trigger time.
    orders.now = 100;
    orders.Add(7, 102);
    ASSERT_TRUE(timer.StartIfStopped(mgr));
    for (int tick = 0; tick < 6 && orders.sent.empty(); ++tick) {
        mgr.RunTick();
        ++orders.now;
    }
    EXPECT_EQ(orders.sent, std::vector<int>{7});
    EXPECT_GE(orders.now, 102);
    mgr.RunTick();
    mgr.RunTick();
    EXPECT_FALSE(mgr.Holds(CPreOrderTimer::kName));
    mgr.DestroyTimer(&timer, CPreOrderTimer::kName);
}

// An order added after a tick has found nothing waiting but before the tick
// has removed the timer: the timer runs afterwards and fires the order.
TEST(PreOrderTimerTest, OrderAddedDuringRemovalStillFires)
{
    for (int round = 0; round < 20; ++round) {
        HandTimerMgr mgr;
        TimedOrders orders;
        CPreOrderTimer timer;
        std::promise<void> checked;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        bool first = true;
        timer.SetOwner([&](const std::string&, unsigned long&) {
            const int answer = orders.OnTick();
            if (first) {
                first = false;
                checked.set_value();
                released.wait();
            }
            return answer;
        });
        ASSERT_TRUE(timer.StartIfStopped(mgr));
        std::thread tick([&mgr] { mgr.RunTick(); });
        checked.get_future().wait();
        std::thread add([&] {
            orders.Add(9, 0);
            timer.StartIfStopped(mgr);
        });
        release.set_value();
        tick.join();
        add.join();
        ASSERT_TRUE(mgr.Holds(CPreOrderTimer::kName)) << "round " << round;
        mgr.RunTick();
        mgr.RunTick();
        EXPECT_EQ(orders.sent, std::vector<int>{9}) << "round " << round;
        mgr.DestroyTimer(&timer, CPreOrderTimer::kName);
    }
}

}  // namespace
