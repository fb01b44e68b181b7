// End to end on loopback: chart objects ask the simulated quote server for
// real-time records through the frame's request batching and the quote
// communication library, and each answer reaches only the object whose key
// it carries, read with the object base's entry search.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/idtable.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/tests/live_quote.h"
#include "tradeapi/tests/support.h"

namespace {

constexpr uint16_t RealTimeRequest = 0x0201;

// An object asking for the real-time records of its stocks; it keeps what
// the answers addressed to it hold for each of them.
class QuoteAsker : public CQVBase {
 public:
  explicit QuoteAsker(std::vector<StockUserInfo*> stocks) : stocks_(std::move(stocks)) {}
  StockUserInfo* GetStock() override { return stocks_.front(); }

  // One request of all the object's stocks, handed to the batching.
  void Ask(uint32_t flags) {
    const int16_t length = static_cast<int16_t>(20 + 8 * stocks_.size());
    uint8_t* request = new uint8_t[length]();
    memcpy(request, &RealTimeRequest, 2);
    const uint32_t key = GetRequestKey();
    memcpy(request + 4, &key, 4);
    memcpy(request + 8, &stocks_.front()->codeInfo, 8);
    const uint16_t count = static_cast<uint16_t>(stocks_.size());
    memcpy(request + 16, &count, 2);
    for (size_t i = 0; i < stocks_.size(); ++i) memcpy(request + 20 + 8 * i, &stocks_[i]->codeInfo, 8);
    RequestList requests{request};
    LengthList lengths{length};
    PostRequestPackets(AdvanceRequestSerial(1), requests, lengths, StockList(), flags);
  }

  void OnNotifyData(const void* notification, CQVView*) override {
    const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
    const void* answer = platform::Resolve(note->data);
    if (!answer || !IsOwnerOf(answer)) return;
    ++answers;
    for (StockUserInfo* stock : stocks_) {
      std::vector<const void*> entries;
      if (FindRealTimeEntry(answer, note->done, nullptr, stock, &entries) != 1) continue;
      const uint8_t* entry = static_cast<const uint8_t*>(entries[0]);
      Record record{};
      memcpy(&record, entry + 32, sizeof record);
      records.emplace_back(stock, record);
    }
  }

  struct Record {
    int32_t open, high, low, last;
  };
  int answers = 0;
  std::vector<std::pair<StockUserInfo*, Record>> records;

 private:
  std::vector<StockUserInfo*> stocks_;
};

std::vector<QuoteAsker*> g_askers;
int g_foreign = 0;  // real-time answers no living object owns

// The view's window: each answer of the session goes to every object, which
// takes only its own.
LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const void* answer = platform::Resolve(note->data);
    if (!answer || note->done < 20 || quotepackets::ReadU16(static_cast<const uint8_t*>(answer)) != RealTimeRequest)
      return 1;
    bool owned = false;
    for (QuoteAsker* asker : g_askers) {
      if (asker->IsOwnerOf(answer)) owned = true;
      asker->OnNotifyData(note, nullptr);
    }
    if (!owned) ++g_foreign;
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The frame sends the batches' containers to the quote connection.
class SessionFrame : public CQVBaseMainFrame {
 public:
  explicit SessionFrame(commlink::QuoteSession& session) : session_(session) {}
  void SendRequestPacket(const void* packet, int length, int, int) override {
    ++containers;
    session_.SendToConnection(packet, length, 0, 1);
  }
  int containers = 0;

 private:
  commlink::QuoteSession& session_;
};

TEST(LiveChartTest, BatchedRequestsReachTheServerAndEachAnswerOnlyItsRequester) {
  testsupport::TempDir folder;
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder.File("Communication.ini"), {"--seed", "20260105", "--trend-points", "30"})) << live.why;
  const std::vector<int> gold = livequote::ServerPrices(live.data, "AU9999");
  const std::vector<int> silver = livequote::ServerPrices(live.data, "AG9999");
  ASSERT_GE(gold.size(), 30u);
  ASSERT_GE(silver.size(), 30u);

  StockUserInfo au, ag, unknown;
  au.codeInfo = MakeCode(0x8100, "AU9999");
  ag.codeInfo = MakeCode(0x8100, "AG9999");
  unknown.codeInfo = MakeCode(0x8100, "ZZ9999");
  HWND viewWindow = livequote::MakeWindow("LiveChartView", ViewWindow);
  live.session->AddCommDataReceiver(viewWindow);
  SessionFrame frame(*live.session);

  // an object that asks and is gone before its answer comes
  auto gone = std::make_unique<QuoteAsker>(std::vector<StockUserInfo*>{&au});
  gone->Ask(BatchFlag::SendNow | BatchFlag::NoPushNoReset);
  gone.reset();
  // two living ones (the first likely at the freed address), one sent at
  // once and one after the batch's hold
  auto owner = std::make_unique<QuoteAsker>(std::vector<StockUserInfo*>{&au, &unknown, &ag});
  QuoteAsker& both = *owner;
  QuoteAsker one({&ag});
  g_askers = {&both, &one};
  both.Ask(BatchFlag::SendNow | BatchFlag::NoPushNoReset);
  one.Ask(BatchFlag::NoPushNoReset);
  EXPECT_EQ(GetPendingBatchCount(), 1);
  ASSERT_TRUE(livequote::Pump([&] { return both.answers == 1 && one.answers == 1 && g_foreign == 1; }, 20))
      << live.ServerLog();
  EXPECT_EQ(frame.containers, 3);
  EXPECT_EQ(GetPendingBatchCount(), 0);

  // the day's first 30 minutes as the server keeps them
  auto expected = [](const std::vector<int>& prices) {
    QuoteAsker::Record record{prices[0], prices[0], prices[0], prices[29]};
    for (int i = 0; i < 30; ++i) {
      record.high = std::max(record.high, prices[i]);
      record.low = std::min(record.low, prices[i]);
    }
    return record;
  };
  auto same = [](const QuoteAsker::Record& a, const QuoteAsker::Record& b) {
    return a.open == b.open && a.high == b.high && a.low == b.low && a.last == b.last;
  };
  ASSERT_EQ(both.records.size(), 2u) << "the unknown code is left out";
  EXPECT_EQ(both.records[0].first, &au);
  EXPECT_TRUE(same(both.records[0].second, expected(gold)));
  EXPECT_EQ(both.records[1].first, &ag);
  EXPECT_TRUE(same(both.records[1].second, expected(silver)));
  ASSERT_EQ(one.records.size(), 1u);
  EXPECT_TRUE(same(one.records[0].second, expected(silver)));

  g_askers.clear();
  live.session->RemoveCommDataReceiver(viewWindow);
  DestroyWindow(viewWindow);
}

}  // namespace
