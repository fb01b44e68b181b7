// The share market's index as the quote server serves it: its trend and
// breadth drawn from the eight shares' own minutes, in every index answer
// and in its push, and the buy and sell volumes of the 0x0303 answer as the
// books of the pushes hold them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sim/tests/test_support.h"
using namespace simtest;

namespace quotesrv_index {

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
int16_t I16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
void Put32(std::string& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}
void Put16(std::string& b, size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF), b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
std::string Request(uint16_t type, uint16_t codeType, const std::string& code) {
  std::string r(20, '\0');
  Put16(r, 0, type);
  Put16(r, 8, codeType);
  memcpy(&r[10], code.data(), code.size());
  return r;
}

struct Share {
  int32_t previousClose;
  std::vector<int32_t> prices, volumes;  // volumes: the day's so far
};

class QuoteServerIndex : public ::testing::Test {
 protected:
  // The trend points the answers serve.
  virtual int Served() const { return Points; }
  void SetUp() override {
    ASSERT_TRUE(srv_.Start({"--data", dir_ / "data", "--compress-limit", "1000000000", "--stocks", "--trend-points",
                            std::to_string(Served()), "--pushes", "1", "--today", "20260622"},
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
  // A share's minutes as its trend answer 0x0301 serves them.
  Share ShareOf(const std::string& code) {
    const std::string a = Ask(Request(0x0301, 0x1101, code));
    Share s{};
    if (a.size() < 208) return s;
    s.previousClose = I32(a, 44);
    for (int i = 0; i < I16(a, 16); ++i) {
      s.prices.push_back(I32(a, 208 + 8 * static_cast<size_t>(i)));
      s.volumes.push_back(I32(a, 212 + 8 * static_cast<size_t>(i)));
    }
    return s;
  }

  TempDir dir_;
  Server srv_;
  int fd_ = -1;
};

// The index answers, byte for byte: the head, the index's record, the
// count and per minute the price and the day's volume so far of the
// shares' price-weighted sum, with the breadth each type carries.
TEST_F(QuoteServerIndex, TheIndexAnswersCarryTheSharesMinutesAndBreadthByteForByte) {
  std::vector<Share> shares;
  for (int k = 0; k < 8; ++k) {
    shares.push_back(ShareOf("60000" + std::to_string(k)));
    ASSERT_EQ(Points, static_cast<int>(shares.back().prices.size()));
  }
  const std::string trend = Ask(Request(0x0301, 0x1100, "1A0001"));
  ASSERT_GE(trend.size(), 208u);
  const int32_t base = I32(trend, 44);
  ASSERT_GT(base, 0);
  int64_t closes = 0;
  for (const Share& s : shares) closes += s.previousClose;
  struct Minute {
    int32_t price, volume, adl;
    int lead, rising, falling;
  };
  std::vector<Minute> expected;
  int32_t adl = 0;
  for (int i = 0; i < Points; ++i) {
    int64_t prices = 0, change = 0, volume = 0;
    Minute m{};
    for (const Share& s : shares) {
      const int32_t p = s.prices[size_t(i)], before = i > 0 ? s.prices[size_t(i - 1)] : s.previousClose;
      prices += p;
      volume += s.volumes[size_t(i)];
      change += int64_t(p - s.previousClose) * 10000 / s.previousClose;
      m.rising += p > s.previousClose;
      m.falling += p < s.previousClose;
      adl += (p > before) - (p < before);
    }
    m.price = static_cast<int32_t>(prices * base / closes);
    m.volume = static_cast<int32_t>(volume);
    m.lead = static_cast<int>(change / 8);
    m.adl = adl;
    expected.push_back(m);
  }
  // the books of eight shares, in shares: 100 to 500 round lots of 100 a
  // bid level, 200 to 1000 an ask level
  constexpr int32_t Buy = 8 * 150 * 1000, Sell = 8 * 300 * 1000;
  for (int i = 0; i < Points; ++i) {
    EXPECT_EQ(expected[size_t(i)].price, I32(trend, 208 + 8 * size_t(i))) << i;
    EXPECT_EQ(expected[size_t(i)].volume, I32(trend, 212 + 8 * size_t(i))) << i;
  }
  const std::string record = Ask(Request(0x0201, 0, "") + std::string("\x00\x11"
                                                                      "1A0001",
                                                                      8));
  ASSERT_EQ(20u + 32 + 80, record.size()) << "the index record is 80 bytes";
  const Minute& last = expected.back();
  EXPECT_EQ(last.price, I32(record, 52 + 12));
  EXPECT_EQ(Buy, I32(record, 52 + 32));
  EXPECT_EQ(Sell, I32(record, 52 + 36));
  EXPECT_EQ(last.lead, I16(record, 52 + 42));
  EXPECT_EQ(last.rising, I16(record, 52 + 44));
  EXPECT_EQ(last.falling, I16(record, 52 + 46));
  // the counts again where the quote form reads them, with the shares counted
  EXPECT_EQ(last.rising, I16(record, 52 + 24));
  EXPECT_EQ(last.falling, I16(record, 52 + 26));
  EXPECT_EQ(8, I16(record, 52 + 28));
  EXPECT_EQ(last.adl, I32(record, 52 + 60));

  const struct {
    uint16_t type;
    size_t size;
  } types[] = {{0x0702, 16}, {0x0703, 8}, {0x0704, 12}, {0x0705, 16}, {0x0706, 16}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    const std::string request = Request(t.type, 0x1100, "1A0001");
    std::string want(100 + t.size * Points, '\0');
    memcpy(&want[0], request.data(), 16);
    memcpy(&want[16], record.data() + 52, 80);
    Put32(want, 96, Points);
    for (int i = 0; i < Points; ++i) {
      const Minute& m = expected[size_t(i)];
      const size_t at = 100 + t.size * size_t(i);
      Put32(want, at, m.price);
      Put32(want, at + 4, m.volume);
      if (t.type == 0x0704) Put32(want, at + 8, m.adl);
      if (t.type == 0x0706) Put32(want, at + 8, Buy), Put32(want, at + 12, Sell);
      if (t.type == 0x0702 || t.type == 0x0705)
        Put16(want, at + 8, m.lead), Put16(want, at + 10, m.rising), Put16(want, at + 12, m.falling);
    }
    const std::string a = Ask(request);
    ASSERT_EQ(want.size(), a.size());
    for (size_t at = 0; at < want.size(); ++at) ASSERT_EQ(want[at], a[at]) << "byte " << at;
  }
}

// A share's 0x0303 answer gives each minute the sums of the book's five bid
// and ask levels, the figures its push then carries, so the buy and sell
// lines run on at the pushed minute; the index's push carries its breadth.
TEST_F(QuoteServerIndex, BuyAndSellVolumesAgreeWithThePushedBooks) {
  const std::string power = Ask(Request(0x0303, 0x1101, "600003"));
  ASSERT_EQ(20u + 8 * Points, power.size());
  std::string subscribe = Request(0x0A01, 0, "");
  subscribe += std::string(
                   "\x01\x11"
                   "600003",
                   8) +
               std::string(
                   "\x00\x11"
                   "1A0001",
                   8);
  std::string push;
  ASSERT_TRUE(SendAll(fd_, Frame(subscribe)) && ReadQuoteFrame(fd_, 5000, &push));
  ASSERT_EQ(2, I32(push, 16));
  const size_t share = 20, index = share + 32 + 112;
  int32_t bids = 0, asks = 0;
  for (size_t k = 0; k < 5; ++k) {
    const int32_t bid = I32(push, share + 32 + 28 + 8 * k), ask = I32(push, share + 32 + 68 + 8 * k);
    // a share's book in shares, round lots of 100: a market's size in lots
    EXPECT_EQ(10000 * int32_t(k + 1), bid) << "bid level " << k;
    EXPECT_EQ(20000 * int32_t(k + 1), ask) << "ask level " << k;
    bids += bid, asks += ask;
  }
  for (int i = 0; i < Points; ++i) {
    EXPECT_EQ(bids, I32(power, 20 + 8 * size_t(i))) << i;
    EXPECT_EQ(asks, I32(power, 24 + 8 * size_t(i))) << i;
  }
  ASSERT_EQ(index + 32 + 80, push.size());
  EXPECT_EQ(Points, I16(push, index + 8)) << "the minute after those served";
  // the breadth of the pushed minute, as the answers now serve it
  const std::string lead = Ask(Request(0x0702, 0x1100, "1A0001"));
  ASSERT_EQ(100u + 16 * (Points + 1), lead.size());
  const size_t at = 100 + 16 * Points;
  EXPECT_EQ(I32(lead, at), I32(push, index + 0x2C));
  EXPECT_EQ(I16(lead, at + 8), I16(push, index + 0x4A));
  EXPECT_EQ(I16(lead, at + 10), I16(push, index + 0x4C));
  EXPECT_EQ(I16(lead, at + 12), I16(push, index + 0x4E));
  EXPECT_EQ(8 * bids, I32(push, index + 0x40));
  EXPECT_EQ(8 * asks, I32(push, index + 0x44));
  const std::string adl = Ask(Request(0x0704, 0x1100, "1A0001"));
  ASSERT_EQ(100u + 12 * (Points + 1), adl.size());
  EXPECT_EQ(I32(adl, 100 + 12 * Points + 8), I32(push, index + 0x5C));
}

// Before the day's first minute every index answer still carries the
// record and a count of 0.
class QuoteServerIndexBeforeTheOpen : public QuoteServerIndex {
 protected:
  int Served() const override { return 0; }
};
TEST_F(QuoteServerIndexBeforeTheOpen, EveryIndexAnswerIsTheRecordAndNoMinute) {
  for (uint16_t type = 0x0702; type <= 0x0706; ++type) {
    SCOPED_TRACE(type);
    const std::string a = Ask(Request(type, 0x1100, "1A0001"));
    ASSERT_EQ(100u, a.size());
    EXPECT_EQ(0, I32(a, 96));
    EXPECT_GT(I32(a, 16 + 12), 0) << "the last price: the previous close";
  }
}

}  // namespace quotesrv_index

namespace quotesrv_index {

// The Shenzhen bourse's index 2A01, served with the shares: its record
// holds its amount (the minutes' price x volume / 100) and its breadth at
// the last minute served; its lead answer each minute a lead near its
// change against the previous close, and a board split about its previous
// close as the index leans.
TEST_F(QuoteServerIndex, TheShenzhenIndexCarriesItsAmountAndABreadthOfItsOwn) {
  const std::string trend = Ask(Request(0x0301, 0x1200, "2A01"));
  ASSERT_GE(trend.size(), 208u + 8 * Points);
  ASSERT_EQ(Points, I16(trend, 16));
  const int32_t close = I32(trend, 44);
  ASSERT_GT(close, 0);
  const std::string record = Ask(Request(0x0201, 0, "") + std::string("\x00\x12"
                                                                      "2A01\0\0",
                                                                      8));
  ASSERT_EQ(20u + 32 + 80, record.size()) << "the index record is 80 bytes";
  double amount = 0;
  int32_t before = 0;
  for (int i = 0; i < Points; ++i) {
    const int32_t volume = I32(trend, 212 + 8 * size_t(i));
    amount += double(int64_t(I32(trend, 208 + 8 * size_t(i))) * (volume - before) / 100);
    before = volume;
  }
  float served = 0;
  memcpy(&served, record.data() + 52 + 20, sizeof served);
  EXPECT_GT(served, 0.f);
  EXPECT_NEAR(amount, served, amount * 1e-6);
  const std::string lead = Ask(Request(0x0702, 0x1200, "2A01"));
  ASSERT_EQ(100u + 16 * Points, lead.size());
  for (int i = 0; i < Points; ++i) {
    const size_t at = 100 + 16 * size_t(i);
    const int32_t price = I32(lead, at);
    EXPECT_EQ(I32(trend, 208 + 8 * size_t(i)), price) << i;
    const int64_t change = int64_t(price - close) * 10000 / close;
    EXPECT_LE(std::abs(I16(lead, at + 8) - change), 15) << i;
    const int rising = I16(lead, at + 10), falling = I16(lead, at + 12);
    EXPECT_EQ(450, rising + falling) << i;
    EXPECT_EQ(price > close, rising > falling) << i;
  }
  const size_t last = 100 + 16 * size_t(Points - 1);
  EXPECT_EQ(I16(lead, last + 8), I16(record, 52 + 42));
  EXPECT_EQ(I16(lead, last + 10), I16(record, 52 + 44));
  EXPECT_GT(I32(record, 52 + 32), 0) << "the board's bids";
}

}  // namespace quotesrv_index
