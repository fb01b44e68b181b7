// The futures bourse and the outer market the quote server serves on
// request (--futures, --outer-markets): their bourses in the initial data,
// a listed contract's futures record with its open interest, settlements
// and limits adding up, the outer index's stock-like record, and the
// minute trend, holdings and order books telling the same day.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/tests/test_support.h"
using namespace simtest;

namespace quotesrv_markets {

constexpr int Points = 30;

std::string Frame(const std::string& payload) {
  std::string out = "2010";
  for (int i = 0; i < 4; ++i) out += static_cast<char>(payload.size() >> (8 * i) & 0xFF);
  return out + payload;
}
int32_t I32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}
int U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
void Put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF), b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
// A request of the type for the code in its head; with `listed` the code
// once more after the head, as a real-time request lists it.
std::string Request(uint16_t type, uint16_t codeType, const std::string& code, bool listed = false) {
  std::string r(listed ? 28 : 32, '\0');
  Put16(r, 0, type);
  Put16(r, 8, codeType);
  memcpy(&r[10], code.data(), code.size());
  if (listed) {
    Put16(r, 20, codeType);
    memcpy(&r[22], code.data(), code.size());
  } else {
    Put16(r, 30, 1000);  // an order book's count wanted
  }
  return r;
}

class QuoteServerMarkets : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(srv_.Start({"--data", dir_ / "data", "--compress-limit", "1000000000", "--futures", "--outer-markets",
                            "--added-markets-only", "--trend-points", std::to_string(Points), "--today", "20260622"},
                           "quotesrv"));
    fd_ = Dial(srv_.port());
    ASSERT_GE(fd_, 0);
    std::string login(48, '\0');
    login[0] = 0x00, login[1] = 0x0A;
    memcpy(&login[16], "trader", 6);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(login)) && ReadQuoteFrame(fd_, 5000, &answer));
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Ask(const std::string& request) {
    std::string answer;
    if (!SendAll(fd_, Frame(request)) || !ReadQuoteFrame(fd_, 5000, &answer)) return std::string();
    return answer;
  }

  TempDir dir_;
  Server srv_;
  int fd_ = -1;
};

// The initial data lists the two bourses alone (no gold with
// --added-markets-only), each kind in the slot the program looks it up in
// (the outer market's by its whole low byte), with its contracts and their
// previous closes.
TEST_F(QuoteServerMarkets, TheInitialDataListsTheFuturesBourseAndTheOuterMarket) {
  const std::string a = Ask(Request(0x0101, 0, ""));
  ASSERT_GE(a.size(), 20u);
  ASSERT_EQ(2, U16(a, 16));
  const struct {
    int bourse, kind;
    const char* first;
  } expected[] = {{0x4200, 0x4201, "CU2509"}, {0x5100, 0x5101, "DJI"}};
  size_t at = 20;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.first);
    ASSERT_GE(a.size(), at + 32);
    EXPECT_EQ(e.bourse, U16(a, at + 20));
    const int kinds = U16(a, at + 22);
    EXPECT_EQ((e.kind & 0xFF) + 1, kinds) << "the kind in slot " << (e.kind & 0xFF);
    const size_t slot = at + 32 + 80 * static_cast<size_t>(e.kind & 0xFF);
    EXPECT_EQ(e.kind, U16(a, slot + 20));
    EXPECT_EQ(3, U16(a, slot + 22)) << "three contracts";
    EXPECT_EQ(Points - 1, U16(a, slot + 30)) << "the minutes served so far";
    at += 32 + 80 * static_cast<size_t>(kinds);
    ASSERT_EQ(3, I32(a, at));
    EXPECT_EQ(e.kind, U16(a, at + 4 + 16));
    EXPECT_EQ(e.first, std::string(a.substr(at + 4 + 18, 6).c_str()));
    EXPECT_GT(I32(a, at + 4 + 24), 0) << "a previous close";
    at += 4 + 32 * 3;
  }
  EXPECT_EQ(a.size(), at);
}

// A listed contract's futures record adds up: the open interest is the
// previous one plus the volume opened less the volume closed (the summary's
// last two words), opened and closed split into long and short, the
// settlement the volume-weighted average of the minutes served, the limits
// 6 percent around the previous settlement, the book around the last
// price; the outer index has the stock-like record. The minute trend
// carries the same summary and record, the holdings and the order books
// the same open interest.
TEST_F(QuoteServerMarkets, AContractsRecordsAddUpAndTheOtherAnswersTellTheSameDay) {
  const struct {
    uint16_t type;
    const char* code;
    size_t body;
  } cases[] = {{0x4201, "CU2509", 164}, {0x4201, "RU2509", 164}, {0x5101, "DJI", 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string a = Ask(Request(0x0201, c.type, c.code, true));
    ASSERT_EQ(20 + 8 + 24 + c.body, a.size());
    ASSERT_EQ(1, U16(a, 16));
    const size_t extra = 28, record = 52;
    auto rec = [&](size_t at) { return I32(a, record + at); };
    const std::string trend = Ask(Request(0x0301, c.type, c.code));
    ASSERT_EQ(208u + 8 * Points, trend.size());
    EXPECT_EQ(a.substr(extra, 24 + c.body), trend.substr(20, 24 + c.body)) << "the trend's summary and record";
    int64_t priced = 0, volume = 0;
    int32_t high = 0, low = INT32_MAX;
    for (int i = 0; i < Points; ++i) {
      const int32_t price = I32(trend, 208 + 8 * size_t(i)), sofar = I32(trend, 212 + 8 * size_t(i));
      priced += int64_t(price) * (sofar - volume);
      volume = sofar;
      high = std::max(high, price), low = std::min(low, price);
    }
    EXPECT_EQ(I32(trend, 208 + 8 * (Points - 1)), rec(12)) << "last";
    EXPECT_EQ(volume, rec(16));
    EXPECT_EQ(high, rec(4));
    EXPECT_EQ(low, rec(8));
    EXPECT_EQ(Points - 1, I32(a, extra)) << "the minute index";
    EXPECT_EQ(volume, int64_t(I32(a, extra + 8)) + I32(a, extra + 12)) << "outer and inner";
    if (c.body == 112) {
      EXPECT_TRUE(rec(24) == rec(12) || rec(64) == rec(12)) << "the last price is the best bid or ask";
      EXPECT_EQ(1, rec(64) - rec(24));
      EXPECT_EQ(1, rec(104)) << "the lot";
      continue;
    }
    const int32_t interest = rec(20), settlementBefore = rec(24), interestBefore = rec(56);
    const int32_t opened = I32(a, extra + 16), closed = I32(a, extra + 20);
    EXPECT_EQ(volume, int64_t(opened) + closed);
    EXPECT_EQ(interestBefore + opened - closed, interest);
    EXPECT_EQ(opened, rec(60) + rec(68)) << "long and short opened";
    EXPECT_EQ(closed, rec(64) + rec(72)) << "long and short closed";
    EXPECT_GT(settlementBefore, 0);
    EXPECT_EQ(priced / volume, rec(28)) << "the settlement so far";
    EXPECT_EQ(int64_t(settlementBefore) * 106 / 100, rec(44));
    EXPECT_EQ(int64_t(settlementBefore) * 94 / 100, rec(48));
    EXPECT_LT(rec(48), low);
    EXPECT_GT(rec(44), high);
    EXPECT_GE(rec(36), high) << "the history's highest";
    EXPECT_LE(rec(40), low) << "the history's lowest";
    EXPECT_EQ(1, rec(124) - rec(84)) << "best ask a unit above the best bid";
    EXPECT_TRUE(rec(84) == rec(12) || rec(124) == rec(12));
    const std::string holdings = Ask(Request(0x060B, c.type, c.code));
    ASSERT_EQ(20u + 4 * Points, holdings.size());
    EXPECT_EQ(interest, I32(holdings, 20 + 4 * (Points - 1)));
    const std::string books = Ask(Request(0x0608, c.type, c.code));
    ASSERT_EQ(28u + 58 * Points, books.size());
    EXPECT_EQ(interest, I32(books, 28 + 58 * (Points - 1) + 18));
    EXPECT_EQ(I32(holdings, 20 + 4 * (Points - 2)), I32(books, 28 + 58 * (Points - 1) + 38)) << "the one before";
    if (c.body != 164) continue;
    // every tick list carries the open interest after each minute at 20,
    // the newest the record's
    for (const uint16_t tickType : {0x0305, 0x0601, 0x0603}) {
      SCOPED_TRACE(tickType);
      const std::string ticks = Ask(Request(tickType, c.type, c.code));
      const size_t from = tickType == 0x0305 ? 208 : 20;
      ASSERT_EQ(Points, I32(ticks, tickType == 0x0305 ? 204 : 16));
      ASSERT_EQ(from + 24 * Points, ticks.size());
      for (int i = 0; i < Points; ++i)
        EXPECT_EQ(I32(holdings, 20 + 4 * i), I32(ticks, from + 24 * i + 20)) << "minute " << i;
      EXPECT_EQ(interest, I32(ticks, from + 24 * (Points - 1) + 20));
    }
    // the bars keep the open interest in their amount: the days before
    // today the previous one, a minute bar the one at its end
    const std::string days = Ask(Request(0x0402, c.type, c.code));
    ASSERT_GT(I32(days, 16), 0);
    ASSERT_EQ(20u + 32 * size_t(I32(days, 16)), days.size());
    for (int d = 0; d < I32(days, 16); ++d) EXPECT_EQ(interestBefore, I32(days, 20 + 32 * size_t(d) + 20)) << d;
    std::string minutes = Request(0x0402, c.type, c.code);
    minutes.resize(44, '\0');
    Put16(minutes, 20, 1), Put16(minutes, 28, 0), Put16(minutes, 30, 192);
    Put16(minutes, 32, c.type);
    memcpy(&minutes[34], c.code, strlen(c.code));
    const std::string bars = Ask(minutes);
    ASSERT_EQ(Points - 1, I32(bars, 16)) << "one bar a minute after the opening one";
    for (int b = 0; b < Points - 1; ++b)
      EXPECT_EQ(I32(holdings, 20 + 4 * (b + 1)), I32(bars, 20 + 32 * size_t(b) + 20)) << "bar " << b;
  }
}

// The pushes carry the minutes after those served with the contract's own
// record, and the answers after them stand at the last minute pushed.
TEST_F(QuoteServerMarkets, ThePushesCarryTheNextMinutesWithTheContractsRecord) {
  ASSERT_TRUE(SendAll(fd_, Frame(Request(0x0A01, 0x4201, "AL2509", true))));
  ASSERT_TRUE(SendAll(fd_, Frame(Request(0x0201, 0x4201, "AL2509", true))));
  std::string push, a;
  int pushes = 0;
  while (a.empty()) {
    std::string frame;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &frame));
    ASSERT_GE(frame.size(), 2u);
    if (U16(frame, 0) == 0x0A01) {
      push = frame;
      EXPECT_EQ(Points + pushes, U16(push, 28)) << "the minute after the last one";
      ++pushes;
    } else if (U16(frame, 0) == 0x0201) {
      a = frame;
    }
  }
  ASSERT_GT(pushes, 0);
  ASSERT_EQ(20u + 32 + 164, push.size());
  ASSERT_EQ(20u + 8 + 24 + 164, a.size());
  EXPECT_EQ(U16(push, 28), I32(a, 28)) << "the answers stand at the minute pushed";
  EXPECT_EQ(a.substr(52, 164), push.substr(52, 164)) << "the same record";
  EXPECT_EQ(a.substr(28 + 16, 8), push.substr(28 + 16, 8)) << "opened and closed today";
}

// A contract's ticks tell every kind of deal: of a minute's volume v, its
// open interest rises by v (both sides opening), by less (more opened than
// closed), stays (the hands changing), falls by less than v (more closed)
// and falls by v (both sides closing); the day's opened and closed add up
// to its volume.
TEST_F(QuoteServerMarkets, AContractsTicksOpenCloseAndChangeHands) {
  for (const char* code : {"CU2509", "AL2509"}) {
    SCOPED_TRACE(code);
    const std::string ticks = Ask(Request(0x0601, 0x4201, code));
    ASSERT_EQ(20u + 24 * Points, ticks.size());
    const std::string a = Ask(Request(0x0201, 0x4201, code, true));
    ASSERT_EQ(20u + 8 + 24 + 164, a.size());
    int32_t interest = I32(a, 52 + 56), volume = 0;
    // both opening, more opened, changed, more closed, both closing
    int kinds[5] = {};
    for (int i = 0; i < Points; ++i) {
      const int32_t now = I32(ticks, 20 + 24 * size_t(i) + 20), dealt = I32(ticks, 20 + 24 * size_t(i) + 8);
      const int32_t v = dealt - volume, d = now - interest;
      ASSERT_GT(v, 0) << "minute " << i;
      ASSERT_LE(std::abs(d), v) << "minute " << i;
      ++kinds[d == v ? 0 : d > 0 ? 1 : d == 0 ? 2 : d > -v ? 3 : 4];
      interest = now, volume = dealt;
    }
    for (int k = 0; k < 5; ++k) EXPECT_GT(kinds[k], 0) << "kind " << k;
    EXPECT_EQ(I32(a, 52 + 20), interest) << "the record's open interest is the last tick's";
  }
}

// The composite ranking's 今日总金额 of the futures class: the contracts by
// their amount in hundreds of yuan (the sum of price x lots, prices in 0.01
// yuan, over 10,000), so that a 32-bit value holds a copper contract's day.
TEST_F(QuoteServerMarkets, TheAmountRankingCarriesAContractsAmountInHundredsOfYuan) {
  std::string request(32, '\0');
  Put16(request, 0, 0x0205);
  Put16(request, 20, 0x4201);
  Put16(request, 22, 4);      // rows per block
  Put16(request, 24, 0x100);  // 今日总金额排名
  const std::string a = Ask(request);
  ASSERT_EQ(24u + 4 * 16, a.size());
  EXPECT_EQ(0x100, U16(a, 16));
  EXPECT_EQ(4, U16(a, 18));
  int64_t before = INT64_MAX;
  for (size_t k = 0; k < 3; ++k) {
    const size_t at = 24 + 16 * k;
    const std::string code = a.substr(at + 2, 6).c_str();
    SCOPED_TRACE(code);
    EXPECT_EQ(0x4201, U16(a, at));
    const std::string trend = Ask(Request(0x0301, 0x4201, code));
    ASSERT_EQ(208u + 8 * Points, trend.size());
    int64_t priced = 0, volume = 0;
    for (int i = 0; i < Points; ++i) {
      const int32_t sofar = I32(trend, 212 + 8 * size_t(i));
      priced += int64_t(I32(trend, 208 + 8 * size_t(i))) * (sofar - volume);
      volume = sofar;
    }
    EXPECT_EQ(priced / 10000, I32(a, at + 12)) << "hundreds of yuan";
    EXPECT_EQ(I32(trend, 44 + 12), I32(a, at + 8)) << "the last price";
    EXPECT_LE(priced / 10000, before) << "the largest first";
    before = priced / 10000;
  }
  EXPECT_EQ(std::string(16, '\0'), a.substr(24 + 3 * 16, 16)) << "a zero record pads the three";
}

}  // namespace quotesrv_markets
