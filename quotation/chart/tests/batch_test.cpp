// Request batching: containers, push subscriptions, the 150 ms hold on a
// clock of the test's own, replacement and dropping of batches, routes,
// time stamps and the request serial.
#include <gtest/gtest.h>
#include <string.h>

#include <map>

#include <afxwin.h>
#include "platform/user_test.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/chart/tests/support.h"

namespace {

// The frame's send routine and its views' stocks.
class RecordingFrame : public CQVBaseMainFrame {
 public:
  void SendRequestPacket(const void* packet, int length, int flags, int market) override {
    const uint8_t* bytes = static_cast<const uint8_t*>(packet);
    // The bytes are copied because the packet is only lent for the call. The tests unpack them
    // after SendRequestPacket has returned.
    sent.emplace_back(bytes, bytes + length);
    sentFlags.push_back(flags);
  }
  // Adds viewStocks behind whatever the list already holds and returns the new total. The request
  // and length lists stay untouched, so a batch's push requests are built by the posting code and
  // not by this frame.
  int GetPushStocks(StockList* pushStocks, int, RequestList*, LengthList*) override {
    pushStocks->insert(pushStocks->end(), viewStocks.begin(), viewStocks.end());
    return static_cast<int>(pushStocks->size());
  }
  std::vector<std::vector<uint8_t>> sent;
  std::vector<int> sentFlags;
  StockList viewStocks;
};

// A clock the test moves by hand.
class TestClock : public BatchTimer {
 public:
  bool Start(uintptr_t id, unsigned milliseconds) override {
    // Keeps the absolute time at which the timer is due. Starting an id again overwrites its
    // entry, so the wait begins anew from now.
    due[id] = now + milliseconds;
    return true;
  }
  void Stop(uintptr_t id) override { due.erase(id); }
  // Moves the time in one step, then fires the timers that are due one by one until none is left.
  // The loop ends only because SendBatchOnTimer stops the timer it is called for; an entry that
  // stayed in the map would fire again without end.
  void Advance(unsigned milliseconds) {
    now += milliseconds;
    for (bool fired = true; fired;) {
      fired = false;
      for (auto& entry : due)
        if (entry.second <= now) {
          // The id is copied first because Stop erases this entry during the call. For the same
          // reason the scan starts over after each firing instead of going on with the iterator.
          uintptr_t id = entry.first;
          SendBatchOnTimer(id);  // stops the timer itself
          fired = true;
          break;
        }
    }
  }
  unsigned now = 0;
  std::map<uintptr_t, unsigned> due;
};

// A container's requests.
struct Container {
  uint8_t route;
  std::vector<std::vector<uint8_t>> requests;
};

// Splits a container into its requests. The type is at byte 0, the route at byte 3 and the count
// at byte 16; then come a two-byte length for each request and the requests themselves in the same
// order. One 24-byte request makes 18 + 2 + 24 = 44 bytes.
Container Unpack(const std::vector<uint8_t>& bytes) {
  Container container{};
  EXPECT_GE(bytes.size(), 18u);
  uint16_t type, count;
  memcpy(&type, bytes.data(), 2);
  EXPECT_EQ(type, ContainerType);
  container.route = bytes[3];
  memcpy(&count, bytes.data() + 16, 2);
  // The requests begin behind the length table: at byte 20 for one request, at byte 22 for two.
  size_t at = 18 + 2u * count;
  for (int i = 0; i < count; ++i) {
    uint16_t length;
    memcpy(&length, bytes.data() + 18 + 2 * i, 2);
    container.requests.emplace_back(bytes.begin() + at, bytes.begin() + at + length);
    at += length;
  }
  // The lengths must account for the whole container, so neither a missing nor a surplus byte goes
  // unnoticed.
  EXPECT_EQ(at, bytes.size());
  return container;
}

uint16_t TypeOf(const std::vector<uint8_t>& request) {
  uint16_t type;
  memcpy(&type, request.data(), 2);
  return type;
}

// The requester's key is at bytes 4 to 7, where Post writes it.
uint32_t KeyOf(const std::vector<uint8_t>& request) {
  uint32_t key;
  memcpy(&key, request.data() + 4, 4);
  return key;
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override { SetBatchTimer(&clock); }
  void TearDown() override {
    // Runs out the hold of any batch still waiting while the frame and the clock exist, so that
    // none is left over for the next test. This has to come before the clock is taken away.
    clock.Advance(1000);
    SetBatchTimer(nullptr);
    SetTimeStampOption(false);
  }
  // A request of a requester, 24 bytes, with a route byte.
  void Post(uint32_t key, uint8_t route, int serial, uint32_t flags, uint16_t type = 0x0301) {
    // The record is handed over to PostRequestPackets, which shows this by setting the list's
    // pointer to null and its length to 0. Post checks both, also for a batch that is dropped, and
    // must not delete the record itself.
    uint8_t* record = new uint8_t[24]();
    memcpy(record, &type, 2);
    record[3] = route;
    memcpy(record + 4, &key, 4);
    RequestList requests{record};
    LengthList lengths{24};
    PostRequestPackets(serial, requests, lengths, StockList(), flags);
    EXPECT_EQ(requests[0], nullptr);
    EXPECT_EQ(lengths[0], 0);
  }
  // The fixture owns the records. Each has its own allocation, so the returned pointers stay valid
  // when the vector grows.
  StockUserInfo* Stock(uint16_t type, const char* code) {
    stocks.emplace_back(new StockUserInfo);
    stocks.back()->codeInfo = MakeCode(type, code);
    return stocks.back().get();
  }
  TestClock clock;
  RecordingFrame frame;
  std::vector<std::unique_ptr<StockUserInfo>> stocks;
};

// The second post comes at 100 ms and is due at 250. At 249 nothing may have gone out, although
// the first batch would have been due at 150; at 250 the one packet carries the second type,
// 0x0402.
TEST_F(BatchTest, OnlyTheLaterOfTwoBatchesOfARequesterIsSent) {
  Post(77, 0, 1, BatchFlag::NoPushNoReset);
  clock.Advance(100);
  Post(77, 0, 2, BatchFlag::NoPushNoReset, 0x0402);
  EXPECT_TRUE(frame.sent.empty());
  EXPECT_EQ(GetPendingBatchCount(), 1);
  clock.Advance(149);
  EXPECT_TRUE(frame.sent.empty());
  clock.Advance(1);
  ASSERT_EQ(frame.sent.size(), 1u);
  Container container = Unpack(frame.sent[0]);
  ASSERT_EQ(container.requests.size(), 1u);
  EXPECT_EQ(TypeOf(container.requests[0]), 0x0402);
  EXPECT_EQ(GetPendingBatchCount(), 0);
}

TEST_F(BatchTest, ABatchOfAnotherRequesterWaitsBesideTheFirst) {
  Post(77, 0, 1, BatchFlag::NoPushNoReset);
  EXPECT_TRUE(IsBatchWaitingFor(77));
  Post(78, 0, 2, BatchFlag::NoPushNoReset);
  EXPECT_EQ(GetPendingBatchCount(), 2);
  // the later one is the batch a newer one of its requester replaces
  EXPECT_FALSE(IsBatchWaitingFor(77));
  EXPECT_TRUE(IsBatchWaitingFor(78));
  clock.Advance(150);
  EXPECT_FALSE(IsBatchWaitingFor(78)) << "sent";
  ASSERT_EQ(frame.sent.size(), 2u);
  // The sum 77 + 78 = 155 accepts the two packets in either order.
  EXPECT_EQ(KeyOf(Unpack(frame.sent[0]).requests[0]) + KeyOf(Unpack(frame.sent[1]).requests[0]), 155u);
}

// The batch already waiting wins: the newcomer with the same serial 9 is discarded, although it
// belongs to another requester.
TEST_F(BatchTest, SameSerialWithTheDropFlagIsDropped) {
  Post(77, 0, 9, BatchFlag::NoPushNoReset);
  Post(78, 0, 9, BatchFlag::NoPushNoReset | BatchFlag::DropSameSerial);
  EXPECT_EQ(GetPendingBatchCount(), 1);
  clock.Advance(150);
  ASSERT_EQ(frame.sent.size(), 1u);
  EXPECT_EQ(KeyOf(Unpack(frame.sent[0]).requests[0]), 77u);
}

TEST_F(BatchTest, SendNowGoesOutAfterTheSubscriptionReset) {
  frame.viewStocks = {Stock(0x1101, "600000"), Stock(0x6101, "AUTD")};
  Post(5, 0, 3, BatchFlag::SendNow);
  ASSERT_EQ(frame.sent.size(), 2u);
  Container reset = Unpack(frame.sent[0]);
  ASSERT_EQ(reset.requests.size(), 2u);
  EXPECT_EQ(TypeOf(reset.requests[0]), PushRequestType);
  EXPECT_EQ(TypeOf(reset.requests[1]), DeferredPushType);
  // A push request without stocks is 28 bytes long, and each stock adds 8. The reset thus names no
  // stock in either of its two requests.
  EXPECT_EQ(reset.requests[0].size(), 28u);
  // The reset is sent with flags 0, whereas the batch after it passes on the flags it was posted
  // with.
  EXPECT_EQ(frame.sentFlags[0], 0);
  Container batch = Unpack(frame.sent[1]);
  ASSERT_EQ(batch.requests.size(), 3u);
  EXPECT_EQ(TypeOf(batch.requests[0]), 0x0301);
  EXPECT_EQ(TypeOf(batch.requests[1]), PushRequestType);
  EXPECT_EQ(batch.requests[1].size(), 28u + 2 * 8);
  EXPECT_EQ(batch.requests[2].size(), 28u + 8);  // the deferred contract only
  EXPECT_EQ(batch.requests[1][2], 3);            // the batch's serial
  EXPECT_EQ(batch.requests[1][3], 4);            // market 1 × 4
  EXPECT_EQ(frame.sentFlags[1], static_cast<int>(BatchFlag::SendNow));
  EXPECT_EQ(GetPendingBatchCount(), 0);

  frame.sent.clear();
  // NoPushNoReset leaves out both the reset packet and the push requests, so one packet with the
  // posted request alone remains. NoPush below leaves out only the push requests.
  Post(5, 0, 3, BatchFlag::SendNow | BatchFlag::NoPushNoReset);
  ASSERT_EQ(frame.sent.size(), 1u);
  EXPECT_EQ(Unpack(frame.sent[0]).requests.size(), 1u);
  frame.sent.clear();
  Post(5, 0, 3, BatchFlag::SendNow | BatchFlag::NoPush);
  ASSERT_EQ(frame.sent.size(), 2u);  // the reset still goes
  EXPECT_EQ(Unpack(frame.sent[1]).requests.size(), 1u);
}

TEST_F(BatchTest, EmptyRequestsSendTheResetAndAnEmptyBatchSendsNothing) {
  uint8_t* record = new uint8_t[24]();
  RequestList requests{record, nullptr};
  // Each entry lacks one half: a record with length 0, and a length without a record. Both are
  // skipped, which leaves a batch with no requests.
  LengthList lengths{0, 24};
  EXPECT_EQ(PostRequestPackets(1, requests, lengths, StockList(), 0), 1);
  EXPECT_EQ(requests[0], record);  // not taken: it stays the caller's
  delete[] record;
  ASSERT_EQ(frame.sent.size(), 1u);
  // The reset went out during the call, but the empty batch still takes its place in the queue. It
  // leaves the queue when its time comes, without a packet.
  EXPECT_EQ(GetPendingBatchCount(), 1);
  clock.Advance(150);
  EXPECT_EQ(frame.sent.size(), 1u);
  EXPECT_EQ(GetPendingBatchCount(), 0);
}

TEST_F(BatchTest, PushStocksAloneAreSentAtOnce) {
  // The first and the last entry are different records with the same code, so duplicates have to
  // be found by code and not by pointer.
  StockList three = {Stock(0x1101, "600000"), Stock(0x1101, "600001"), Stock(0x1201, "000001"),
                     Stock(0x1101, "600000")};
  RequestList none;
  LengthList noLengths;
  PostRequestPackets(4, none, noLengths, three, 0);
  // The clock has not moved and there is one packet only: no hold, and no reset ahead of it.
  ASSERT_EQ(frame.sent.size(), 1u);
  Container container = Unpack(frame.sent[0]);
  ASSERT_EQ(container.requests.size(), 2u);
  const std::vector<uint8_t>& push = container.requests[0];
  ASSERT_EQ(push.size(), 52u);  // three stocks once each
  int16_t count;
  memcpy(&count, push.data() + 16, 2);
  EXPECT_EQ(count, 3);
  CodeInfo third;
  // The codes start at byte 20 and take 8 bytes each, so the third is at 36. Three of them end at
  // 44, and 8 zero bytes fill up the 52.
  memcpy(&third, push.data() + 20 + 16, 8);
  EXPECT_STREQ(third.GetCode(), "000001");
  EXPECT_EQ(std::vector<uint8_t>(push.end() - 8, push.end()), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(MakePushRequest2(three, 1, 1).size(), 52u);
  EXPECT_EQ(TypeOf(MakePushRequest2(three, 1, 1)), PushRequestType2);
}

// The public collectors make the push requests' choice on records: each code
// once (in any case), in order, after what the list held, deferred contracts
// alone when asked.
TEST_F(BatchTest, CollectorsChooseAsThePushRequestsDo) {
  StockUserInfo* bank = Stock(0x1101, "600000");
  StockUserInfo* autd = Stock(0x6101, "AUTD");
  StockUserInfo* gold = Stock(0x6101, "AU9999");
  StockUserInfo* agtd = Stock(0x6101, "AGTD");
  StockUserInfo* future = Stock(0x4501, "IF01");
  // This local list hides the fixture's vector of the same name, which still owns the records. It
  // holds a null, a second AUTD in small letters and the bank twice, none of which may add an
  // entry.
  const StockList stocks = {bank, nullptr, autd, gold, Stock(0x6101, "autd"), agtd, future, bank};
  struct Case {
    bool deferredOnly;
    StockList before, after;
  } cases[] = {
      {false, {}, {bank, autd, gold, agtd, future}},
      {true, {}, {autd, agtd, future}},
      {false, {nullptr, agtd}, {nullptr, agtd, bank, autd, gold, future}},
      {true, {bank}, {bank, autd, agtd, future}},
  };
  for (const Case& c : cases) {
    StockList out = c.before;
    int count = c.deferredOnly ? CollectDeferredPushStocks(stocks, out) : CollectPushStocks(stocks, out);
    EXPECT_EQ(out, c.after) << c.deferredOnly << " after " << c.before.size();
    // The result is the length of the whole list, not the number added. With the bank already in
    // the list, the deferred collector adds three and returns 4.
    EXPECT_EQ(count, static_cast<int>(out.size()));
    // Only a list that started empty holds just the collected stocks. One with earlier entries
    // would name other codes in its request.
    if (!c.before.empty()) continue;
    auto make = c.deferredOnly ? MakeDeferredPushRequest : MakePushRequest;
    EXPECT_EQ(make(stocks, 2, 1), make(out, 2, 1)) << "the request names the collected stocks";
  }
}

// A start-up answer of the gold bourse with one contract replaces the
// market's contracts: the records of the others are deleted while a batch
// that named them as push stocks still waits for its timer.
TEST_F(BatchTest, APendingBatchSubscribesItsStocksAsPostedThoughTheMarketIsRebuilt) {
  ChartTestFolder folder;
  CQVBourseInfo* market = AddTestMarket(0x6100, {{0x6101, {"AUTD", "AU9999"}}});
  frame.viewStocks = {market->GetStock(0), market->GetStock(1)};
  // The expected bytes are made while the old records still exist. The 3 is the serial that Post
  // passes below, so the requests can be compared byte for byte.
  const std::vector<uint8_t> push = MakePushRequest(frame.viewStocks, 3, 1);
  const std::vector<uint8_t> deferred = MakeDeferredPushRequest(frame.viewStocks, 3, 1);
  Post(5, 0, 3, 0);
  ASSERT_EQ(GetPendingBatchCount(), 1);

  std::vector<uint8_t> answer(sizeof(MarketAnswerHead) + sizeof(KindRecord) + 4 + sizeof(AnswerStockRecord), 0);
  auto* head = reinterpret_cast<MarketAnswerHead*>(answer.data());
  head->type = 0x6100;
  head->kindCount = 1;
  head->date = 20240105;
  auto* kind = reinterpret_cast<KindRecord*>(head + 1);
  kind->type = 0x6101;
  kind->stockCount = 1;
  answer[sizeof(MarketAnswerHead) + sizeof(KindRecord)] = 1;
  // The contract is the last record of the answer, so it is found by counting back from the end.
  auto* contract = reinterpret_cast<AnswerStockRecord*>(answer.data() + answer.size() - sizeof(AnswerStockRecord));
  contract->codeInfo = MakeCode(0x6101, "AGTD");
  ASSERT_EQ(BuildMarketFromAnswer(answer.data(), static_cast<int>(answer.size()), 1, nullptr, nullptr, 1), 1);
  ASSERT_STREQ(market->GetStock(0)->GetCode(), "AGTD");

  // The pointers in viewStocks now lead to deleted records. The batch can match only if it took
  // what it needs when it was posted.
  clock.Advance(150);
  Container batch = Unpack(frame.sent.back());
  ASSERT_EQ(batch.requests.size(), 3u);
  EXPECT_EQ(batch.requests[1], push);
  EXPECT_EQ(batch.requests[2], deferred);
  CodeInfo first;
  memcpy(&first, push.data() + 20, sizeof first);
  EXPECT_STREQ(first.GetCode(), "AUTD");
}

// Only the low two bits of the route count, read as a signed number: 0x06 ends in 10, which is -2
// or 0xFE; 0x07 ends in 11, which is -1 or 0xFF; 0x05 ends in 01 and gives 1. RouteOne sets the
// container's byte to 1 and leaves the record's at 0xFE.
TEST_F(BatchTest, RouteBitsAreSignExtended) {
  struct Case {
    uint8_t route;
    uint32_t flags;
    uint8_t recordRoute, containerRoute;
  } cases[] = {
      {0x06, 0, 0xFE, 0xFE}, {0x06, BatchFlag::RouteOne, 0xFE, 1}, {0x05, 0, 0x01, 0x01}, {0x07, 0, 0xFF, 0xFF}};
  for (const Case& c : cases) {
    frame.sent.clear();
    Post(9, c.route, 1, c.flags | BatchFlag::SendNow | BatchFlag::NoPushNoReset);
    ASSERT_EQ(frame.sent.size(), 1u);
    Container container = Unpack(frame.sent[0]);
    EXPECT_EQ(container.route, c.containerRoute) << int(c.route);
    EXPECT_EQ(container.requests[0][3], c.recordRoute) << int(c.route);
  }
}

TEST_F(BatchTest, TimeStampsPrecedeEachRequest) {
  SetTimeStampOption(true);
  Post(9, 2, 1, BatchFlag::SendNow | BatchFlag::NoPushNoReset);
  ASSERT_EQ(frame.sent.size(), 1u);
  const std::vector<uint8_t>& bytes = frame.sent[0];
  // With stamps on, the container's route byte is 0 although the request was posted with route 2.
  EXPECT_EQ(bytes[3], 0);
  // The stamp and its request share one entry of the length table: 16 + 24 = 40. The stamp begins
  // at byte 20 and holds the request's own length 4 bytes further on; the request follows at 36.
  ASSERT_EQ(bytes.size(), 18u + 2 + 16 + 24);
  uint16_t length, stamp;
  uint32_t requestLength;
  memcpy(&length, bytes.data() + 18, 2);
  memcpy(&stamp, bytes.data() + 20, 2);
  memcpy(&requestLength, bytes.data() + 24, 4);
  EXPECT_EQ(length, 40);
  EXPECT_EQ(stamp, TimeStampType);
  EXPECT_EQ(requestLength, 24u);
  EXPECT_EQ(TypeOf(std::vector<uint8_t>(bytes.begin() + 36, bytes.end())), 0x0301);
}

TEST(BatchCodes, DeferredContractsKindsAndTheSerial) {
  // For 0x6101 the whole code has to match, so AUTD1 fails. Kind 0x6201 accepts even the code X,
  // while 0x6301 refuses AUTD.
  struct Case {
    uint16_t type;
    const char* code;
    bool deferred;
  } cases[] = {{0x6101, "AUTD", true}, {0x6101, "AGTD", true}, {0x6101, "AUTD1", false},
               {0x6102, "AUTD", true}, {0x6201, "X", true},    {0x6301, "AUTD", false}};
  for (const Case& c : cases) {
    CodeInfo code = MakeCode(c.type, c.code);
    EXPECT_EQ(IsDeferredContract(static_cast<short>(c.type), code.code), c.deferred) << c.code;
  }
  EXPECT_TRUE(IsKind4501(0x4501));
  EXPECT_FALSE(IsKind4501(0x4502));
  EXPECT_FALSE(IsKind4501(0x5101));
  EXPECT_TRUE(IsSameMarketClass(0x1101, 0x1206));
  EXPECT_FALSE(IsSameMarketClass(0x1101, 0x6101));
  // The class keeps the top four bits of a signed type, so 0x8101 gives a negative number. A
  // comparison with plain 0x8000 would fail.
  EXPECT_EQ(GetChartMarketClass(static_cast<short>(0x8101)), static_cast<int32_t>(0xFFFF8000));
  // Advancing by 0 reads the serial without changing it. Earlier tests may have moved it, so the
  // test first brings it to 255, from 10 by adding 245 for instance; one more step wraps it to 0.
  int start = AdvanceRequestSerial(0);
  AdvanceRequestSerial(255 - start);
  EXPECT_EQ(AdvanceRequestSerial(0), 255);
  EXPECT_EQ(AdvanceRequestSerial(1), 0);
}

TEST(BatchWindowTimer, TheHiddenWindowSendsAfterItsDelay) {
  RecordingFrame frame;
  uint8_t* record = new uint8_t[24]();
  RequestList requests{record};
  LengthList lengths{24};
  PostRequestPackets(1, requests, lengths, StockList(), BatchFlag::NoPushNoReset);
  EXPECT_TRUE(frame.sent.empty());
  // No test clock is set here, so the timer needs its window messages pumped. The loop stops at
  // the first packet and gives up after 100 rounds of 20 ms, about two seconds, which leaves a
  // slow machine ample time beyond the hold.
  for (int i = 0; i < 100 && frame.sent.empty(); ++i) platform::test::PumpFor(20);
  EXPECT_EQ(frame.sent.size(), 1u);
}

}  // namespace
