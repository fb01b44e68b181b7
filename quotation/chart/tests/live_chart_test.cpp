// End to end on loopback: chart objects ask the simulated quote server for
// real-time records through the frame's request batching and the quote
// communication library, and each answer reaches only the object whose key
// it carries, read with the object base's entry search.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

#include "platform/idtable.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/DayBuffer.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/chart/tests/support.h"
#include "quotation/datalink/tests/live_quote.h"
#include "tradeapi/tests/support.h"

namespace {

// Two kinds of asking objects write request packets byte by byte and post them. The batching
// passes the packets to the frame, which forwards them to the session, and the answers come back
// as window messages. A window procedure hands each message to the askers in a global list, and an
// asker keeps only what carries its own key. Those lists hold plain pointers, so a test fills them
// before it pumps messages and empties them before the askers are destroyed. Expected values come
// from the server's data rather than from constants.
constexpr uint16_t RealTimeRequest = 0x0201;

// An object asking for the real-time records of its stocks; it keeps what
// the answers addressed to it hold for each of them.
class QuoteAsker : public CQVBase {
 public:
  explicit QuoteAsker(std::vector<StockUserInfo*> stocks) : stocks_(std::move(stocks)) {}
  StockUserInfo* GetStock() override { return stocks_.front(); }

  // One request of all the object's stocks, handed to the batching.
  void Ask(uint32_t flags) {
    // A 20-byte header, then 8 bytes per stock: three stocks give 20 + 24 = 44. The header holds
    // the type at 0, the key at 4, the first stock's code at 8 and the number of stocks at 16. The
    // list must not be empty, since front() is read here and in GetStock.
    const int16_t length = static_cast<int16_t>(20 + 8 * stocks_.size());
    // The trailing parentheses zero the buffer, so the header bytes that are not written below go
    // out as 0.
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

  // An answer with another object's key is dropped before it is counted. The loop follows the
  // object's own stock order, so records come out in that order whatever the order of entries in
  // the answer, and a stock without an entry adds no record.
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
      // The four prices are copied as one 16-byte block from offset 32 of the entry, so the order
      // and width of Record's fields must match the wire.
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

// Plain pointers to objects on the test's stack or in its unique_ptr; an asker must leave the list
// before it is destroyed.
std::vector<QuoteAsker*> g_askers;
int g_foreign = 0;  // real-time answers no living object owns

// The view's window: each answer of the session goes to every object, which
// takes only its own.
LRESULT CALLBACK ViewWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    const auto* note = reinterpret_cast<const quotepackets::CommNotifyData*>(lParam);
    const void* answer = platform::Resolve(note->data);
    // The order matters: the pointer is tested first, then the length, and only then is the type
    // read. Messages that fail here count neither as an answer nor as foreign.
    if (!answer || note->done < 20 || quotepackets::ReadU16(static_cast<const uint8_t*>(answer)) != RealTimeRequest)
      return 1;
    bool owned = false;
    for (QuoteAsker* asker : g_askers) {
      if (asker->IsOwnerOf(answer)) owned = true;
      asker->OnNotifyData(note, nullptr);
    }
    // Counted once per answer, after all askers have been tried. In the test below this is how the
    // answer to the destroyed object becomes visible.
    if (!owned) ++g_foreign;
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The frame sends the batches' containers to the quote connection.
class SessionFrame : public CQVBaseMainFrame {
 public:
  // The test never hands the frame to the askers; constructing it before the first Ask is enough
  // for the batching to reach it. It keeps a reference to the session and so must not outlive it.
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
  au.codeInfo = MakeCode(0x6101, "AU9999");
  ag.codeInfo = MakeCode(0x6101, "AG9999");
  unknown.codeInfo = MakeCode(0x6101, "ZZ9999");
  HWND viewWindow = livequote::MakeWindow("LiveChartView", ViewWindow);
  live.session->AddCommDataReceiver(viewWindow);
  SessionFrame frame(*live.session);

  // an object that asks and is gone before its answer comes
  auto gone = std::make_unique<QuoteAsker>(std::vector<StockUserInfo*>{&au});
  // SendNow is needed here: the request has to be on its way before reset() destroys the object
  // that asked.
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
  // Only the request without SendNow is still held. This has to be checked before messages are
  // pumped, because the hold runs out during the wait.
  EXPECT_EQ(GetPendingBatchCount(), 1);
  // If the destroyed object's answer were taken by its successor, both.answers would go on to 2
  // and g_foreign would stay 0, so this condition would never hold.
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

// The server's days of an instrument, from its data folder.
std::vector<StockDayRecord> ServerDays(const std::string& folder, const char* code) {
  std::ifstream file(folder + "/day-" + code + ".txt");
  std::vector<StockDayRecord> days;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    StockDayRecord day{};
    // A row with fewer than six readable numbers is skipped, and anything after the volume is
    // ignored. A file that cannot be opened gives an empty list, which the caller's size asserts
    // catch.
    if (fields >> day.date >> day.open >> day.high >> day.low >> day.close >> day.volume) days.push_back(day);
  }
  return days;
}

// An object asking for the last days of its stock; it keeps them in a day
// buffer as the K-line panes do.
class HistoryAsker : public CQVBase {
 public:
  HistoryAsker(StockUserInfo* stock, uint16_t days) : stock_(stock), days_(days) {}
  StockUserInfo* GetStock() override { return stock_; }
  // The same header start as a real-time request, but a fixed 32 bytes with one code at 8 and the
  // number of days at 28.
  void Ask() {
    uint8_t* request = new uint8_t[32]();
    const uint16_t type = 0x0400;
    memcpy(request, &type, 2);
    const uint32_t key = GetRequestKey();
    memcpy(request + 4, &key, 4);
    memcpy(request + 8, &stock_->codeInfo, 8);
    memcpy(request + 28, &days_, 2);
    RequestList requests{request};
    LengthList lengths{32};
    PostRequestPackets(AdvanceRequestSerial(1), requests, lengths, StockList(),
                       BatchFlag::SendNow | BatchFlag::NoPushNoReset);
  }
  void OnNotifyData(const void* notification, CQVView*) override {
    const auto* note = static_cast<const quotepackets::CommNotifyData*>(notification);
    const uint8_t* answer = static_cast<const uint8_t*>(platform::Resolve(note->data));
    if (!answer || note->done < 20 || !IsOwnerOf(answer)) return;
    CodeInfo code;
    memcpy(&code, answer + 8, sizeof code);
    if (!IsSameCode(&code, &stock_->codeInfo)) return;
    uint16_t count = 0;
    memcpy(&count, answer + 16, 2);
    std::vector<StockDayRecord> days;
    // The count in the answer is not enough by itself: a row is read only if it lies wholly within
    // the received bytes. Thirty rows need 20 + 32 * 30 = 980 bytes; with 979 received the loop
    // stops after 29.
    for (int i = 0; i < count && 20 + 32 * (i + 1) <= note->done; ++i) {
      int32_t fields[8];
      memcpy(fields, answer + 20 + 32 * i, sizeof fields);
      StockDayRecord day{};
      day.date = fields[0];
      day.open = fields[1];
      day.high = fields[2];
      day.low = fields[3];
      day.close = fields[4];
      // The volume is the seventh field and is taken as unsigned; the sixth and eighth are not
      // used.
      day.volume = static_cast<uint32_t>(fields[6]);
      days.push_back(day);
    }
    // The flag takes the result of Assign, so the test's wait ends only once the buffer has
    // accepted the days.
    answered = buffer.Assign(days.data(), static_cast<int>(days.size()));
  }
  KLineDataBuffer buffer;
  bool answered = false;

 private:
  StockUserInfo* stock_;
  uint16_t days_;
};

std::vector<HistoryAsker*> g_history;

LRESULT CALLBACK HistoryWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("QEL Comm Data") && lParam) {
    for (HistoryAsker* asker : g_history) asker->OnNotifyData(reinterpret_cast<const void*>(lParam), nullptr);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(LiveChartTest, TheServersDaysFillDayBuffersThatAlignAndInvert) {
  testsupport::TempDir folder;
  livequote::LiveQuote live;
  ASSERT_TRUE(live.Start(folder.File("Communication.ini"), {"--seed", "20260105"})) << live.why;
  const std::vector<StockDayRecord> gold = ServerDays(live.data, "AU9999"), silver = ServerDays(live.data, "AG9999");
  ASSERT_GE(gold.size(), 30u);
  ASSERT_GE(silver.size(), 30u);

  StockUserInfo au, ag;
  au.codeInfo = MakeCode(0x6101, "AU9999");
  ag.codeInfo = MakeCode(0x6101, "AG9999");
  HWND window = livequote::MakeWindow("LiveHistoryView", HistoryWindow);
  live.session->AddCommDataReceiver(window);
  SessionFrame frame(*live.session);
  HistoryAsker main(&au, 30), other(&ag, 20);
  g_history = {&main, &other};
  main.Ask();
  other.Ask();
  ASSERT_TRUE(livequote::Pump([&] { return main.answered && other.answered; }, 20)) << live.ServerLog();
  ASSERT_EQ(main.buffer.count, 30);
  ASSERT_EQ(other.buffer.count, 20);
  for (int i = 0; i < 30; ++i) {
    // The buffer holds the newest 30 days, oldest first. With 250 server days, record 0 is
    // compared with row 220 and record 29 with row 249.
    const StockDayRecord& want = gold[gold.size() - 30 + i];
    ASSERT_EQ(main.buffer.records[i].date, want.date) << i;
    ASSERT_EQ(main.buffer.records[i].close, want.close) << i;
    ASSERT_EQ(main.buffer.records[i].volume, want.volume) << i;
  }

  // silver on gold's dates: the ten earlier days are missing
  other.buffer.AlignToSeries(main.buffer);
  ASSERT_EQ(other.buffer.count, 30);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(other.buffer.records[i].date, MissingDayDate) << i;
  for (int i = 10; i < 30; ++i) {
    ASSERT_EQ(other.buffer.records[i].date, main.buffer.records[i].date) << i;
    // At i = 10 this is the row 20 from the end, the first of the twenty silver days asked for, so
    // the alignment must have moved silver's records up by ten places.
    ASSERT_EQ(other.buffer.records[i].close, silver[silver.size() - 30 + i].close) << i;
  }
  // gold against its first close
  const int base = main.buffer.records[0].close;
  main.buffer.InvertPrices(base);
  EXPECT_EQ(main.buffer.records[0].close, base);
  const int64_t last = gold.back().close;
  // Each price becomes base * base / price, so the first close maps to itself, and a base of 400
  // with a last close of 500 gives 320. The product is formed as a double because the square of a
  // price such as 50000 exceeds 32 bits; the tolerance of 1 leaves room for rounding to whole
  // prices.
  EXPECT_NEAR(main.buffer.records[29].close, static_cast<double>(base) * base / last, 1.0);

  g_history.clear();
  live.session->RemoveCommDataReceiver(window);
  DestroyWindow(window);
}

}  // namespace
