// The initialisation-packet worker: copies queued, one thread per packet,
// handled one at a time in arrival order.
#include "quotation/settings/InitPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/idtable.h"

namespace init_packets_tests {

// What the handler saw of one packet: the bytes are copied out while the data id still resolves,
// and the id is kept so a test can check later that it no longer does.
struct Seen {
  uint32_t session;
  std::string bytes;
  uint32_t dataId;
};

// Installs a recording handler for the length of one test. The handler runs on the worker threads,
// so the lock guards the list of records and the counters are atomic.
class InitPackets : public ::testing::Test {
 protected:
  InitPackets() {
    initpackets::SetHandler([this](quotepackets::CommNotifyData* packet) {
      // Counts the handlers running at this moment; a second one entering before the first leaves
      // would raise the peak to 2.
      const int inside = ++handling;
      if (inside > most) most = inside;
      const uint8_t* data = platform::ResolveAs<uint8_t>(packet->data);
      Seen seen{packet->session, data ? std::string(reinterpret_cast<const char*>(data), packet->total) : "",
                packet->data};
      --handling;
      std::lock_guard<std::mutex> hold(lock);
      seen_.push_back(seen);
      changed.notify_all();
      return 0;
    });
  }
  ~InitPackets() override {
    // The handler captures this fixture, so the threads must be done before the members it writes
    // to are destroyed.
    EXPECT_TRUE(initpackets::WaitForThreads(10000));
    initpackets::SetHandler(nullptr);
  }
  // Waits (bounded) until `count` packets were handled.
  std::vector<Seen> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock);
    // On a timeout the shorter list is returned, and the caller's check of the size fails.
    changed.wait_for(hold, std::chrono::seconds(10), [&] { return seen_.size() >= count; });
    return seen_;
  }

  std::mutex lock;
  std::condition_variable changed;
  std::vector<Seen> seen_;
  std::atomic<int> handling{0}, most{0};
};

}  // namespace init_packets_tests

using namespace init_packets_tests;

TEST_F(InitPackets, AThreadThatFindsTheQueueEmptyCallsNothing) {
  ASSERT_EQ(0, initpackets::QueuedCount());
  CDataInitThread thread;
  // The thread object is on the stack, so MFC must not delete it.
  thread.m_bAutoDelete = FALSE;
  EXPECT_FALSE(thread.InitInstance());
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(QueueInitPacket(nullptr));
  EXPECT_EQ(0, initpackets::QueuedCount());
}

TEST_F(InitPackets, EachPacketIsACopyHandledOnceInArrivalOrderOneAtATime) {
  constexpr int Packets = 8;
  for (int i = 0; i < Packets; ++i) {
    std::string bytes = "packet " + std::to_string(i);
    quotepackets::CommNotifyData packet{};
    packet.size = sizeof packet;
    packet.session = 100 + i;
    packet.total = static_cast<int32_t>(bytes.size());
    packet.data = platform::IdOf(&bytes[0]);
    ASSERT_TRUE(QueueInitPacket(&packet));
    // the caller's bytes may change or go at once: the queue has its copy
    platform::ReleaseId(&bytes[0]);
    bytes.assign(bytes.size(), 'x');
  }
  quotepackets::CommNotifyData bare{};  // a packet without data still goes through
  bare.session = 999;
  ASSERT_TRUE(QueueInitPacket(&bare));

  const std::vector<Seen> seen = WaitFor(Packets + 1);
  // The handler signals before it returns, so seeing all nine records does not yet mean that the
  // last copy was freed; waiting for the threads does.
  ASSERT_TRUE(initpackets::WaitForThreads(10000));
  ASSERT_EQ(size_t(Packets + 1), seen.size());
  for (int i = 0; i < Packets; ++i) {
    EXPECT_EQ(uint32_t(100 + i), seen[i].session);
    EXPECT_EQ("packet " + std::to_string(i), seen[i].bytes);
    // the copy is freed after its packet was handled
    EXPECT_EQ(nullptr, platform::Resolve(seen[i].dataId));
  }
  EXPECT_EQ(999u, seen[Packets].session);
  EXPECT_EQ(0u, seen[Packets].dataId);
  EXPECT_EQ(1, most.load());
  EXPECT_EQ(0, initpackets::QueuedCount());
}
