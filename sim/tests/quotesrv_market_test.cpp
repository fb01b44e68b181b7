// The simulated quote server's market as its data folder holds it and as it
// answers: the day history of the instruments it shares with the trading
// server ends at the previous close it reports, the other instruments are
// what the fixed seed has always made, and a folder written by an older
// server is served consistently.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/tests/test_support.h"

using namespace simtest;

namespace {

struct Day {
  int date = 0, open = 0, high = 0, low = 0, close = 0, volume = 0;
  bool operator==(const Day& o) const {
    return date == o.date && open == o.open && high == o.high && low == o.low && close == o.close && volume == o.volume;
  }
};

std::vector<Day> ParseDays(const std::string& text) {
  std::vector<Day> days;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    Day d;
    if (f >> d.date >> d.open >> d.high >> d.low >> d.close >> d.volume) days.push_back(d);
  }
  return days;
}

// code -> previous close of instruments.txt
std::map<std::string, int> PreviousCloses(const std::string& text) {
  std::map<std::string, int> closes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int type = 0, close = 0;
    std::string code, name;
    if (f >> type >> code >> name >> close) closes[code] = close;
  }
  return closes;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

int32_t I32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return static_cast<int32_t>(v);
}

std::string Frame(const std::string& payload) {
  std::string out = "2010";
  for (int i = 0; i < 4; ++i) out += static_cast<char>(payload.size() >> (8 * i) & 0xFF);
  return out + payload;
}

class QuoteServerMarket : public ::testing::Test {
 protected:
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // quotesrv on the test's data folder, answers unpacked, logged in.
  void Start() {
    ASSERT_TRUE(srv_.Start({"--data", data_, "--compress-limit", "1000000000"}, "quotesrv"));
    fd_ = Dial(srv_.port());
    ASSERT_GE(fd_, 0);
    std::string login(48, '\0');
    login[0] = 0x00, login[1] = 0x0A;
    memcpy(&login[16], "trader", 6);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(login)) && ReadQuoteFrame(fd_, 5000, &answer));
    ASSERT_GE(answer.size(), 20u);
    ASSERT_EQ(0, answer[16]) << "login accepted";
  }
  // The answer to a request of the type with no body but its head.
  std::string Ask(uint16_t type, uint16_t codeType, const std::string& code) {
    std::string head(20, '\0');
    head[0] = static_cast<char>(type & 0xFF), head[1] = static_cast<char>(type >> 8);
    head[8] = static_cast<char>(codeType & 0xFF), head[9] = static_cast<char>(codeType >> 8);
    memcpy(&head[10], code.data(), code.size());
    std::string answer;
    if (!SendAll(fd_, Frame(head)) || !ReadQuoteFrame(fd_, 5000, &answer)) return std::string();
    return answer;
  }
  // The day history answer 0x0400: date, open, high, low, close, amount,
  // volume, value per day.
  std::vector<Day> ServedDays(uint16_t codeType, const std::string& code) {
    const std::string a = Ask(0x0400, codeType, code);
    std::vector<Day> days;
    if (a.size() < 20) return days;
    const size_t n = static_cast<unsigned char>(a[16]) | static_cast<unsigned char>(a[17]) << 8;
    for (size_t i = 0; i < n && 20 + 32 * i + 32 <= a.size(); ++i) {
      const size_t at = 20 + 32 * i;
      days.push_back({I32(a, at), I32(a, at + 4), I32(a, at + 8), I32(a, at + 12), I32(a, at + 16), I32(a, at + 24)});
    }
    return days;
  }

  TempDir dir_;
  std::string data_ = dir_ / "data";
  Server srv_;
  int fd_ = -1;
};

// The four instruments whose previous close and day come from the simulated
// market: the walk the seed makes (its first day and last close as they
// were before it was made to end at the previous close) scaled by one
// factor so that its last close is the previous close, on the dates of the
// other instruments.
TEST_F(QuoteServerMarket, TheSharedInstrumentsDaysEndAtThePreviousCloseTheServerReports) {
  Start();
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const std::vector<Day> reference = ParseDays(ReadFile(data_ + "/day-AU100.txt"));
  ASSERT_EQ(120u, reference.size());
  const struct {
    uint16_t codeType;
    const char* code;
    int previousClose;
    Day walkFirst;
    int walkLastClose;
  } cases[] = {
      {0x8200, "AUTD", 59850, {20260105, 39104, 39226, 38951, 38996, 63252}, 39974},
      {0x8200, "AGTD", 7450, {20260105, 5316, 5341, 5296, 5323, 24181}, 5182},
      {0x8100, "AU9999", 59880, {20260105, 39025, 39162, 38808, 38965, 16405}, 40406},
      {0x8100, "AU9995", 59820, {20260105, 39023, 39208, 39015, 39128, 37871}, 41823},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(c.previousClose, previous.at(c.code));
    const std::vector<Day> days = ParseDays(ReadFile(data_ + "/day-" + c.code + ".txt"));
    ASSERT_EQ(reference.size(), days.size());
    for (size_t i = 0; i < days.size(); ++i) {
      const Day& d = days[i];
      EXPECT_EQ(reference[i].date, d.date) << i;
      EXPECT_LE(d.low, std::min(d.open, d.close)) << i;
      EXPECT_GE(d.high, std::max(d.open, d.close)) << i;
    }
    EXPECT_EQ(c.previousClose, days.back().close);
    auto scaled = [&](int price) {
      return static_cast<int>(std::lround(double(price) * c.previousClose / c.walkLastClose));
    };
    const Day& w = c.walkFirst;
    EXPECT_EQ((Day{w.date, scaled(w.open), scaled(w.high), scaled(w.low), scaled(w.close), w.volume}), days.front());

    // what the server answers is the folder's
    EXPECT_TRUE(ServedDays(c.codeType, c.code) == days);
    const std::string trend = Ask(0x0301, c.codeType, c.code);
    ASSERT_GE(trend.size(), 212u);
    EXPECT_EQ(c.previousClose, I32(trend, 44)) << "the trend's previous close";
    // today opens next to the last day's close
    EXPECT_LT(std::abs(I32(trend, 208) - days.back().close) * 100, days.back().close);
  }
}

// The other instruments: their files as the seed has always made them.
TEST_F(QuoteServerMarket, TheOtherInstrumentsAreTheFixedSeedsAsBefore) {
  Start();
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const struct {
    const char* code;
    int previousClose;
    uint64_t days, trend;  // FNV-1a of day-<code>.txt and trend-<code>.txt
    int lastClose;
  } cases[] = {
      {"AU100", 39120, 0xc9e0da1b1d05f012ull, 0x1ece1ee2b2e98ba6ull, 37727},
      {"AU50", 39100, 0x6855af0c8e2849a4ull, 0xb7c9035272c92c5dull, 40548},
      {"AG9999", 5320, 0x0d60568d2e06a9eaull, 0x21f94a673d900206ull, 5327},
      {"PT9995", 21500, 0x69d5884811729e52ull, 0xe73c89c239c541f8ull, 21040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.previousClose, previous.at(c.code));
    const std::string days = ReadFile(data_ + "/day-" + c.code + ".txt");
    EXPECT_EQ(c.days, Fnv1a(days));
    EXPECT_EQ(c.trend, Fnv1a(ReadFile(data_ + "/trend-" + c.code + ".txt")));
    const std::vector<Day> parsed = ParseDays(days);
    ASSERT_EQ(120u, parsed.size());
    EXPECT_EQ(c.lastClose, parsed.back().close);
    EXPECT_TRUE(ServedDays(0x8100, c.code) == parsed);
  }
}

// A folder of an older server holds the shared instruments' walk from the
// seed closes: the server answers it scaled to end at the previous close
// and leaves the files as they are; the other instruments are served as
// written.
TEST_F(QuoteServerMarket, AnOlderFoldersSharedDaysAreServedEndingAtThePreviousClose) {
  const std::string list =
      "# code type, code, name (GBK), previous close\n33280 AUTD gold 59850\n33024 AU50 gold 39100\n";
  const std::string autd =
      "# date open high low close volume\n20260617 40000 40200 39800 40100 10\n20260618 40100 40300 39900 40150 20\n"
      "20260619 40130 40327 39910 39974 35483\n";
  const std::string au50 = "20260618 39000 39300 38900 39200 7\n20260619 39200 39400 39100 39300 8\n";
  ::mkdir(data_.c_str(), 0700);
  WriteFile(data_ + "/instruments.txt", list);
  WriteFile(data_ + "/day-AUTD.txt", autd);
  WriteFile(data_ + "/day-AU50.txt", au50);
  Start();
  const std::vector<Day> gold = ServedDays(0x8200, "AUTD");
  const std::vector<Day> expected = {{20260617, 59889, 60188, 59589, 60039, 10},
                                     {20260618, 60039, 60338, 59739, 60114, 20},
                                     {20260619, 60084, 60379, 59754, 59850, 35483}};
  EXPECT_TRUE(gold == expected);
  ASSERT_EQ(3u, gold.size());
  EXPECT_EQ(59850, gold.back().close);
  EXPECT_TRUE(ServedDays(0x8100, "AU50") == ParseDays(au50));
  EXPECT_EQ(autd, ReadFile(data_ + "/day-AUTD.txt"));
  EXPECT_EQ(list, ReadFile(data_ + "/instruments.txt"));
}

}  // namespace
