// The simulated quote server's market as its data folder holds it and as it
// answers: the day history ends on the weekday before the server's today,
// that of the instruments it shares with the trading server at the previous
// close it reports, the other instruments' previous close is their last
// day's close, their days what the fixed seed has always made, and a folder
// written by an older server is served consistently.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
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

int DateOf(const std::tm& t) { return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday; }

// The weekday before a date YYYYMMDD, by the calendar of the C library.
int WeekdayBefore(int date) {
  std::tm t{};
  t.tm_year = date / 10000 - 1900, t.tm_mon = date / 100 % 100 - 1, t.tm_mday = date % 100, t.tm_hour = 12;
  do {
    --t.tm_mday;
    std::mktime(&t);
  } while (t.tm_wday == 0 || t.tm_wday == 6);
  return DateOf(t);
}

int LocalToday() {
  const time_t now = time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return DateOf(t);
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
  // quotesrv on the test's data folder, answers unpacked, logged in; today
  // fixed unless `today` is empty (the clock's).
  void Start(const std::string& today = OldLastDayAfter, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--data", data_, "--compress-limit", "1000000000"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!today.empty()) args.insert(args.end(), {"--today", today});
    ASSERT_TRUE(srv_.Start(args, "quotesrv"));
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
  // Stops the server and starts it again on the data folder.
  void Restart(const std::string& today) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    srv_.Stop();
    Start(today);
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

  // The weekday after the last day of the history of older servers (Friday
  // 19 June 2026, from Monday 5 January): the dates those servers wrote.
  static constexpr const char* OldLastDayAfter = "20260622";

  TempDir dir_;
  std::string data_ = dir_ / "data";
  Server srv_;
  int fd_ = -1;
};

// The four instruments whose previous close and day come from the simulated
// market: the walk the seed makes (its first day's prices and last close as
// they were before it was made to end at the previous close, the day's
// volume about today's) scaled by one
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
      {0x6101, "AUTD", 59850, {20260105, 39104, 39226, 38951, 38996, 5567}, 39974},
      {0x6101, "AGTD", 7450, {20260105, 5316, 5341, 5296, 5323, 4181}, 5182},
      {0x6101, "AU9999", 59880, {20260105, 39025, 39162, 38808, 38965, 4010}, 40406},
      {0x6101, "AU9995", 59820, {20260105, 39023, 39208, 39015, 39128, 4787}, 41823},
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

// The other instruments are the quote server's own: their days as the seed
// has always made them (on the dates older servers wrote, for the today
// after those), their previous close the last day's close rather than the
// seed's close, and their trend, a walk from the seed's close, scaled to
// start from it.
TEST_F(QuoteServerMarket, TheOtherInstrumentsDaysAreTheFixedSeedsAndTheirLastCloseIsThePreviousClose) {
  Start();
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const struct {
    const char* code;
    uint64_t days, trend;  // FNV-1a of day-<code>.txt and trend-<code>.txt
    int lastClose;
  } cases[] = {
      {"AU100", 0x330e176e1f3bba6eull, 0xfa9337b1ca263337ull, 37727},
      {"AU50", 0x63ee0fcc22e8104bull, 0xacc59dc0b4bdfd8aull, 40548},
      {"AG9999", 0x6bd3ae6776b47570ull, 0xd443049a80273367ull, 5327},
      {"PT9995", 0x6274660f7975252dull, 0x57202a6fa26c4063ull, 21040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.lastClose, previous.at(c.code));
    const std::string days = ReadFile(data_ + "/day-" + c.code + ".txt");
    EXPECT_EQ(c.days, Fnv1a(days));
    EXPECT_EQ(c.trend, Fnv1a(ReadFile(data_ + "/trend-" + c.code + ".txt")));
    const std::vector<Day> parsed = ParseDays(days);
    ASSERT_EQ(120u, parsed.size());
    EXPECT_EQ(c.lastClose, parsed.back().close);
    EXPECT_TRUE(ServedDays(0x6101, c.code) == parsed);
    const std::string trend = Ask(0x0301, 0x6101, c.code);
    ASSERT_GE(trend.size(), 212u);
    EXPECT_EQ(c.lastClose, I32(trend, 44)) << "the trend's previous close";
    EXPECT_LT(std::abs(I32(trend, 208) - c.lastClose) * 100, c.lastClose) << "today opens next to it";
  }
}

// The days' dates are the weekdays up to the one before the server's today,
// fixed or the clock's, and the answers' date is that today; the days
// themselves (count, order, prices, volumes) are the same whatever today is.
// A folder written on an earlier day is served on the new dates.
TEST_F(QuoteServerMarket, TheDaysEndOnTheWeekdayBeforeTheServersToday) {
  Start();
  const std::vector<Day> reference = ServedDays(0x6101, "AUTD");
  ASSERT_EQ(120u, reference.size());
  EXPECT_EQ(20260105, reference.front().date);
  EXPECT_EQ(20260619, reference.back().date);
  const std::string written = ReadFile(data_ + "/day-AUTD.txt");
  auto served = [&](const char* code, int today) {
    SCOPED_TRACE(code);
    const std::vector<Day> days = ServedDays(0x6101, code);
    EXPECT_EQ(120u, days.size());
    const std::string initial = Ask(0x0101, 0, "");
    EXPECT_GE(initial.size(), 48u);
    if (initial.size() >= 48) {
      EXPECT_EQ(today, I32(initial, 44)) << "the answers' today";
    }
    return days;
  };
  const struct {
    const char* today;
    int first, last;
  } cases[] = {
      {"20261218", 20260703, 20261217},  // a Friday: Thursday
      {"20261219", 20260706, 20261218},  // a Saturday: Friday
      {"20261221", 20260706, 20261218},  // a Monday: the Friday before
      {"20270101", 20260717, 20261231},  // over the year's end
      {"20240301", 20230915, 20240229},  // a leap day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    // the first on the folder written for the older dates, the others fresh
    if (&c != cases) data_ = dir_ / (std::string("data-") + c.today);
    Restart(c.today);
    const std::vector<Day> days = served("AUTD", std::atoi(c.today));
    ASSERT_EQ(reference.size(), days.size());
    EXPECT_EQ(c.first, days.front().date);
    EXPECT_EQ(c.last, days.back().date);
    for (size_t i = 0; i < days.size(); ++i) {
      Day moved = reference[i];
      moved.date = days[i].date;
      ASSERT_TRUE(moved == days[i]) << i;
      if (i > 0) {
        ASSERT_EQ(WeekdayBefore(days[i].date), days[i - 1].date) << i;
      }
    }
    if (&c == cases) {
      EXPECT_EQ(written, ReadFile(data_ + "/day-AUTD.txt")) << "an older folder's files stay";
    } else {
      EXPECT_TRUE(ParseDays(ReadFile(data_ + "/day-AUTD.txt")) == days) << "what the server answers is the folder's";
    }
  }

  // a past day's trend is dated on the history's day that many days back
  data_ = dir_ / "data-20261201";
  Restart("20261201");  // a Tuesday
  const std::vector<Day> december = ServedDays(0x6101, "AUTD");
  ASSERT_EQ(120u, december.size());
  for (int back : {0, -1, -2, -6}) {
    std::string head(32, '\0');
    head[0] = 0x04, head[1] = 0x03, head[8] = 0x01, head[9] = 0x61;
    memcpy(&head[10], "AUTD", 4);
    for (int i = 0; i < 4; ++i) head[28 + i] = static_cast<char>(static_cast<uint32_t>(back) >> (8 * i) & 0xFF);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(head)) && ReadQuoteFrame(fd_, 5000, &answer));
    ASSERT_GE(answer.size(), 20u);
    EXPECT_EQ(back == 0 ? 20261201 : december[december.size() + back].date, I32(answer, 16)) << back;
  }

  // the clock's today
  data_ = dir_ / "data-clock";
  const int before = LocalToday();
  Restart("");
  const std::vector<Day> days = ServedDays(0x6101, "AU100");
  const int after = LocalToday();
  ASSERT_EQ(120u, days.size());
  EXPECT_TRUE(days.back().date == WeekdayBefore(before) || days.back().date == WeekdayBefore(after))
      << days.back().date << " is not the weekday before " << before;
}

// A folder of an older server holds the shared instruments' walk from the
// seed closes, the other instruments' seed closes as previous closes and
// days up to a fixed date: the server answers the shared days scaled to end
// at the previous close, each other instrument's previous close as its last
// day's close (its trend scaled along) and every history on the weekdays
// before today, and leaves the files as they are.
TEST_F(QuoteServerMarket, AnOlderFolderIsServedEndingAtThePreviousCloseOnTheDayBeforeToday) {
  const std::string list =
      "# code type, code, name (GBK), previous close\n33280 AUTD gold 59850\n33024 AU50 gold 39100\n";
  const std::string autd =
      "# date open high low close volume\n20260617 40000 40200 39800 40100 10\n20260618 40100 40300 39900 40150 20\n"
      "20260619 40130 40327 39910 39974 35483\n";
  const std::string au50 = "20260618 39000 39300 38900 39200 7\n20260619 39200 39400 39100 39300 8\n";
  const std::string au50Trend = "39100 5\n39200 3\n38900 2\n";
  ::mkdir(data_.c_str(), 0700);
  WriteFile(data_ + "/instruments.txt", list);
  WriteFile(data_ + "/day-AUTD.txt", autd);
  WriteFile(data_ + "/day-AU50.txt", au50);
  WriteFile(data_ + "/trend-AU50.txt", au50Trend);
  Start("20261221");  // a Monday
  const std::vector<Day> gold = ServedDays(0x6101, "AUTD");
  const std::vector<Day> expected = {{20261216, 59889, 60188, 59589, 60039, 10},
                                     {20261217, 60039, 60338, 59739, 60114, 20},
                                     {20261218, 60084, 60379, 59754, 59850, 35483}};
  EXPECT_TRUE(gold == expected);
  ASSERT_EQ(3u, gold.size());
  EXPECT_EQ(59850, gold.back().close);
  std::vector<Day> silver = ParseDays(au50);
  silver[0].date = 20261217, silver[1].date = 20261218;
  EXPECT_TRUE(ServedDays(0x6101, "AU50") == silver);
  const std::string trend = Ask(0x0301, 0x6101, "AU50");
  ASSERT_EQ(208u + 3 * 8, trend.size());
  EXPECT_EQ(39300, I32(trend, 44)) << "the previous close is the last day's close";
  // 39100, 39200, 38900 by 39300 / 39100, rounded half up
  EXPECT_EQ(39300, I32(trend, 208));
  EXPECT_EQ(39401, I32(trend, 216));
  EXPECT_EQ(39099, I32(trend, 224));
  // the older server's types (0x8200, 0x8100) are served as the gold kind
  const std::string initial = Ask(0x0101, 0, "");
  ASSERT_GE(initial.size(), 20u + 32 + 2 * 80 + 4 + 2 * 32);
  EXPECT_EQ(0x6100, I32(initial, 20 + 20) & 0xFFFF);
  const size_t contracts = 20 + 32 + 2 * 80 + 4;
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(0x6101, I32(initial, contracts + 32 * i + 16) & 0xFFFF) << initial.substr(contracts + 32 * i + 18, 4);
  EXPECT_EQ(autd, ReadFile(data_ + "/day-AUTD.txt"));
  EXPECT_EQ(au50, ReadFile(data_ + "/day-AU50.txt"));
  EXPECT_EQ(au50Trend, ReadFile(data_ + "/trend-AU50.txt"));
  EXPECT_EQ(list, ReadFile(data_ + "/instruments.txt"));
}

// The history download 0x0403: the list of markets (one 66-byte entry per
// bourse: its code type and display text), then per instrument asked for
// its day bars inside the range as 40-byte records (a market entry of an
// empty code brings every instrument of the market), then the end answer.
TEST_F(QuoteServerMarket, TheHistoryDownloadListsTheMarketsAndSendsTheAskedInstrumentsBarsThenItsEnd) {
  Start();
  auto request = [](uint16_t operation, uint32_t period, uint32_t start, uint32_t end,
                    const std::vector<std::pair<uint16_t, std::string>>& entries) {
    std::string r(62 + 8 * entries.size(), '\0');
    auto put16 = [&r](size_t at, uint16_t v) { r[at] = char(v & 0xFF), r[at + 1] = char(v >> 8); };
    auto put32 = [&r](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) r[at + i] = char(v >> (8 * i) & 0xFF);
    };
    put16(0, 0x0403);
    put16(16, uint16_t((34 + 8 * entries.size()) / 8 + 1));
    put16(20, operation);
    put32(22, period), put32(26, start), put32(30, end);
    r[38] = operation == 1 ? 3 : 0;
    put32(42, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      put16(46 + 8 * i, entries[i].first);
      memcpy(&r[48 + 8 * i], entries[i].second.data(), entries[i].second.size());
    }
    return r;
  };
  auto u16 = [](const std::string& b, size_t at) { return int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(request(128, 0, 0, 0, {}))) && ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_GE(answer.size(), 26u);
  EXPECT_EQ(0x0403, u16(answer, 0));
  EXPECT_EQ(128, u16(answer, 20));
  const int markets = I32(answer, 22);
  ASSERT_GE(markets, 1);
  ASSERT_EQ(26u + 66u * size_t(markets), answer.size());
  std::vector<uint16_t> bourses;
  for (int i = 0; i < markets; ++i) {
    bourses.push_back(uint16_t(u16(answer, 26 + 66 * size_t(i))));
    EXPECT_NE('\0', answer[28 + 66 * size_t(i)]) << "a display text";
  }
  // instruments.txt: code type, code, name, previous close
  std::vector<std::pair<uint16_t, std::string>> listed;
  std::istringstream lines(ReadFile(data_ + "/instruments.txt"));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int type = 0;
    std::string code;
    if (f >> type >> code) listed.push_back({uint16_t(type), code});
  }
  ASSERT_FALSE(listed.empty());
  const auto [type, code] = listed.front();
  EXPECT_NE(bourses.end(), std::find(bourses.begin(), bourses.end(), uint16_t(type & 0xFF00)));
  const std::vector<Day> days = ParseDays(ReadFile(data_ + "/day-" + code + ".txt"));
  ASSERT_GE(days.size(), 10u);
  const uint32_t from = uint32_t(days[2].date), to = uint32_t(days[6].date);
  ASSERT_TRUE(SendAll(fd_, Frame(request(1, 16, from, to, {{type, code}}))) && ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_GE(answer.size(), 26u);
  EXPECT_EQ(8, u16(answer, 20)) << "a range is merged into the file held";
  EXPECT_EQ(type, u16(answer, 8));
  EXPECT_EQ(code, answer.substr(10, code.size()));
  EXPECT_EQ(16, u16(answer, 18));
  ASSERT_EQ(5 * 40, I32(answer, 22));
  ASSERT_EQ(26u + 200u, answer.size());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(days[2 + i].date, I32(answer, 26 + 40 * i));
    EXPECT_EQ(days[2 + i].close, I32(answer, 26 + 40 * i + 16));
    EXPECT_EQ(days[2 + i].volume, I32(answer, 26 + 40 * i + 24));
    const Day& d = days[2 + i];
    ASSERT_EQ("AU9999", code) << "a contract of 100 g lots";
    EXPECT_EQ((int64_t(d.open) + d.high + d.low + d.close) / 4 * d.volume * 100 / 100000, I32(answer, 26 + 40 * i + 20))
        << "the amount in thousands of yuan, as the day history answer has it";
  }
  ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &answer));
  EXPECT_EQ(4096, u16(answer, 20)) << "the end of the download";
  // the whole market of the instrument, every day of each instrument
  size_t ofMarket = 0;
  for (const auto& in : listed) ofMarket += (in.first & 0xFF00) == (type & 0xFF00);
  ASSERT_TRUE(SendAll(fd_, Frame(request(1, 16, 0xFFFFFFFF, 0xFFFFFFFF, {{uint16_t(type & 0xFF00), ""}}))));
  size_t instruments = 0;
  while (ReadQuoteFrame(fd_, 5000, &answer) && answer.size() >= 26 && u16(answer, 20) == 1) {
    ++instruments;
    EXPECT_EQ(26u + size_t(I32(answer, 22)), answer.size());
  }
  EXPECT_EQ(ofMarket, instruments);
  EXPECT_EQ(4096, u16(answer, 20));
}

// Two markets of an edited folder list the same code: a download's entry
// brings the instrument of its own market, and one of a market that does
// not list the code brings nothing but the end.
TEST_F(QuoteServerMarket, TheHistoryDownloadTakesAnEntrysInstrumentOfItsOwnMarket) {
  ::mkdir(data_.c_str(), 0700);
  WriteFile(data_ + "/instruments.txt", "24833 X1 gold 1000\n4353 X1 share 1000\n");
  WriteFile(data_ + "/trend-X1.txt", "1001 5\n1002 6\n");
  WriteFile(data_ + "/day-X1.txt", "20260618 990 1010 980 1000 50\n20260619 1000 1020 990 1000 60\n");
  Start();
  auto request = [](uint16_t codeType) {
    std::string r(62 + 8, '\0');
    r[0] = 0x03, r[1] = 0x04, r[16] = (34 + 8) / 8 + 1, r[20] = 1, r[22] = 16;
    for (size_t at : {26, 30}) r[at] = r[at + 1] = r[at + 2] = r[at + 3] = char(0xFF);
    r[38] = 3, r[42] = 1;
    r[46] = char(codeType & 0xFF), r[47] = char(codeType >> 8), r[48] = 'X', r[49] = '1';
    return r;
  };
  auto u16 = [](const std::string& b, size_t at) { return int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
  for (const uint16_t codeType : {0x1101, 0x6101, 0x1201}) {
    SCOPED_TRACE(codeType);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(request(codeType))) && ReadQuoteFrame(fd_, 5000, &answer));
    ASSERT_GE(answer.size(), 26u);
    if (codeType == 0x1201) {
      EXPECT_EQ(4096, u16(answer, 20)) << "no instrument of that market";
      continue;
    }
    EXPECT_EQ(1, u16(answer, 20));
    EXPECT_EQ(codeType, u16(answer, 8)) << "the instrument of the entry's market";
    EXPECT_EQ("X1", answer.substr(10, 2));
    EXPECT_EQ(2 * 40, I32(answer, 22));
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &answer));
    EXPECT_EQ(4096, u16(answer, 20));
  }
}

}  // namespace

namespace quotesrv_code_request {
// A request of the given type naming the instruments (code type and code).
std::string CodeRequest(uint16_t type, const std::vector<std::pair<uint16_t, std::string>>& codes) {
  std::string r(20, '\0');
  r[0] = static_cast<char>(type & 0xFF), r[1] = static_cast<char>(type >> 8);
  for (const auto& [codeType, code] : codes) {
    std::string entry(8, '\0');
    entry[0] = static_cast<char>(codeType & 0xFF), entry[1] = static_cast<char>(codeType >> 8);
    memcpy(&entry[2], code.data(), code.size());
    r += entry;
  }
  return r;
}
}  // namespace quotesrv_code_request

// Two gold bourses of an edited folder list the same code, each with its
// own files (the second market's in its folder "6200"): the trend, the day
// history and the real-time answer take the instrument of the request's
// code type, and each instrument its own market's files.
TEST_F(QuoteServerMarket, AnswersTakeTheInstrumentOfTheRequestsMarketAndItsOwnFiles) {
  ::mkdir(data_.c_str(), 0700);
  ::mkdir((data_ + "/6200").c_str(), 0700);
  WriteFile(data_ + "/instruments.txt", "24833 X1 spot 1000\n25089 X1 deferred 5000\n");
  WriteFile(data_ + "/trend-X1.txt", "1001 5\n1002 6\n");
  WriteFile(data_ + "/day-X1.txt", "20260618 990 1010 980 1000 50\n20260619 1000 1020 990 1000 60\n");
  WriteFile(data_ + "/6200/trend-X1.txt", "5001 5\n5002 6\n");
  WriteFile(data_ + "/6200/day-X1.txt", "20260619 4990 5010 4980 5000 70\n");
  Start();
  const struct {
    uint16_t codeType;
    size_t days;
    int close;
  } cases[] = {{0x6101, 2, 1000}, {0x6201, 1, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codeType);
    const std::vector<Day> days = ServedDays(c.codeType, "X1");
    ASSERT_EQ(c.days, days.size());
    EXPECT_EQ(c.close, days.back().close);
    const std::string trend = Ask(0x0301, c.codeType, "X1");
    ASSERT_GE(trend.size(), 48u);
    EXPECT_EQ(c.close, I32(trend, 44)) << "the trend's previous close";
  }
  using quotesrv_code_request::CodeRequest;
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0201, {{0x6201, "X1"}, {0x6101, "X1"}}))) &&
              ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_GE(answer.size(), 20u);
  auto u16 = [](const std::string& b, size_t at) { return int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); };
  ASSERT_EQ(2, u16(answer, 16)) << "an item for each market's instrument";
  const size_t item = (answer.size() - 20) / 2;
  EXPECT_EQ(0x6201, u16(answer, 20));
  EXPECT_EQ(0x6101, u16(answer, 20 + item));
}

// The foreign-exchange class record, in the real-time answer and in every
// real-time push alike: open, high, low, last, then the bid one unit below
// the last and the ask one above, never the day's volume.
// The server's own market has no currency pair: a folder edited to hold one
// serves it so.
TEST_F(QuoteServerMarket, TheForeignExchangeRecordCarriesBidAndAskAroundTheLastRate) {
  ::mkdir(data_.c_str(), 0700);
  WriteFile(data_ + "/instruments.txt", "# code type, code, name (GBK), previous close\n33024 EURUSD eur 10850\n");
  std::string trend;
  for (int i = 0; i < 14; ++i) trend += std::to_string(10850 + (i % 3) - 1) + " 7\n";
  WriteFile(data_ + "/trend-EURUSD.txt", trend);
  WriteFile(data_ + "/day-EURUSD.txt", "20260619 10800 10900 10700 10850 5\n");
  Start(OldLastDayAfter, {"--trend-points", "10", "--pushes", "3"});
  using quotesrv_code_request::CodeRequest;
  auto expectRecord = [](const std::string& b, size_t at, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_GE(b.size(), at + 24);
    const int open = I32(b, at), high = I32(b, at + 4), low = I32(b, at + 8), last = I32(b, at + 12);
    EXPECT_GT(open, 0);
    EXPECT_LE(low, last);
    EXPECT_GE(high, last);
    EXPECT_EQ(I32(b, at + 16), std::max(last - 1, 1)) << "bid";
    EXPECT_EQ(I32(b, at + 20), last + 1) << "ask";
  };
  const std::vector<std::pair<uint16_t, std::string>> codes{{0x8100, "EURUSD"}};
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0201, codes))) && ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_EQ(20u + 56, answer.size());
  EXPECT_EQ(1, answer[16]);
  expectRecord(answer, 20 + 32, "0x0201 EURUSD");
  EXPECT_EQ(10849, I32(answer, 20 + 32 + 12)) << "the tenth minute's rate";

  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0A01, {{0x8100, "EURUSD"}}))));
  for (int n = 0; n < 3; ++n) {
    std::string push;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push)) << "push " << n;
    ASSERT_EQ(20u + 56, push.size());
    EXPECT_EQ(0x0A01, static_cast<unsigned char>(push[0]) | static_cast<unsigned char>(push[1]) << 8);
    EXPECT_EQ(1, I32(push, 16));
    EXPECT_EQ(10 + n, I32(push, 20 + 8)) << "minute index";
    expectRecord(push, 20 + 32, "push " + std::to_string(n));
  }
}

namespace quotesrv_gold_market {

using quotesrv_code_request::CodeRequest;
int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
std::string Text(const std::string& b, size_t at, size_t n) { return b.substr(at, strnlen(b.data() + at, n)); }

// Of the volume v a contract with the futures record deals in minute i,
// what it opens (the rest it closes), in a cycle of eight minutes: all, 3v/5,
// half (an odd lot opened), 2v/5, none, 3v/5, half, 2v/5.
int64_t OpenedIn(int i, int64_t v) {
  const int64_t cycle[8] = {v, v * 3 / 5, (v + 1) / 2, v * 2 / 5, 0, v * 3 / 5, (v + 1) / 2, v * 2 / 5};
  return cycle[i % 8];
}

// The first `minutes` points of a trend file: cumulative volume, the last
// price, the sum of price x volume and, were it a contract's, the volume
// opened and the open interest after 10000 before them.
struct Served {
  int64_t volume = 0, priced = 0, opened = 0;
  int last = 0;
  int64_t Interest() const { return 10000 + opened - (volume - opened); }
};
Served FirstMinutes(const std::string& trendFile, int minutes) {
  Served s;
  std::istringstream lines(trendFile);
  int n = 0;
  for (std::string line; n < minutes && std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int price = 0, volume = 0;
    if (!(f >> price >> volume)) continue;
    s.opened += OpenedIn(n, volume);
    s.volume += volume, s.priced += int64_t(price) * volume, s.last = price, ++n;
  }
  return s;
}

// Whether the last of the first `minutes` minutes of a trend file dealt at
// the ask: it rose above the price before it (the previous close before
// the first), or it stayed where the last rise left it.
bool LastDealtAtAsk(const std::string& trendFile, int minutes, int previousClose) {
  std::istringstream lines(trendFile);
  bool atAsk = true;
  int before = previousClose, n = 0;
  for (std::string line; n < minutes && std::getline(lines, line);) {
    std::istringstream f(line);
    int price = 0;
    if (line.empty() || line[0] == '#' || !(f >> price)) continue;
    if (price != before) atAsk = price > before;
    before = price, ++n;
  }
  return atAsk;
}

// The best bid and ask of a real-time record around its newest price: the
// price itself on the side its deal took, one unit off on the other.
void ExpectBestQuotes(const std::string& record, size_t at, size_t bidAt, size_t askAt, bool atAsk) {
  const int last = I32(record, at + 12);
  EXPECT_EQ(atAsk ? last - 1 : last, I32(record, at + bidAt)) << "best bid";
  EXPECT_EQ(atAsk ? last : last + 1, I32(record, at + askAt)) << "best ask";
}

}  // namespace quotesrv_gold_market

// The gold contracts are the one kind 0x6101 of the Shanghai gold spot
// bourse 0x6100, the listed spot contracts with the stock record (112
// bytes) and the deferred ones with the futures record (164 bytes: open
// interest and previous settlement), in the answer and in every push alike,
// with their volumes and the turnover in 10,000 yuan.
TEST_F(QuoteServerMarket, TheGoldContractsAreTheSpotBoursesKindWithStockAndFuturesRecords) {
  using namespace quotesrv_gold_market;
  Start(OldLastDayAfter, {"--trend-points", "10", "--pushes", "2"});
  const std::string initial = Ask(0x0101, 0, "");
  ASSERT_GE(initial.size(), 20u + 32 + 2 * 80 + 4 + 8 * 32);
  EXPECT_EQ(1, U16(initial, 16));
  EXPECT_EQ("黄金-上海现货", Text(initial, 20, 20));
  EXPECT_EQ(0x6100, U16(initial, 40));
  // the kind sits in the slot of its code type's low digit; slot 0 is the
  // whole bourse under its own type, with the same trading day
  ASSERT_EQ(2, U16(initial, 42)) << "the slots 0 and 1";
  const size_t whole = 52, kind = 52 + 80;
  EXPECT_EQ("黄金全部", Text(initial, whole, 20));
  EXPECT_EQ(0x6100, U16(initial, whole + 20));
  EXPECT_EQ(8, U16(initial, whole + 22));
  EXPECT_EQ(0, U16(initial, whole + 24));
  EXPECT_EQ(initial.substr(whole + 26, 54), initial.substr(kind + 26, 54)) << "unit, minutes, sections, decimals";
  EXPECT_EQ("上海黄金", Text(initial, kind, 20));
  EXPECT_EQ(0x6101, U16(initial, kind + 20));
  EXPECT_EQ(8, U16(initial, kind + 22));
  EXPECT_EQ(240, U16(initial, kind + 28));
  EXPECT_EQ((std::vector<int>{570, 690, 780, 900}),
            (std::vector<int>{U16(initial, kind + 32), U16(initial, kind + 34), U16(initial, kind + 36),
                              U16(initial, kind + 38)}));
  EXPECT_EQ(0xFFFF, U16(initial, kind + 40)) << "the sections end";
  EXPECT_EQ(2, U16(initial, kind + 78)) << "decimals";
  ASSERT_EQ(8, I32(initial, kind + 80));
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(0x6101, U16(initial, kind + 84 + 32 * i + 16)) << i;

  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const Served au = FirstMinutes(ReadFile(data_ + "/trend-AU9999.txt"), 10);
  const Served autd = FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 10);
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0201, {{0x6101, "AU9999"}, {0x6101, "AUTD"}}))) &&
              ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_EQ(20u + 32 + 112 + 32 + 164, answer.size());
  EXPECT_EQ(2, U16(answer, 16));
  const size_t spot = 20 + 32;
  EXPECT_EQ(9, I32(answer, spot - 24)) << "minute index";
  EXPECT_EQ(au.last, I32(answer, spot + 12));
  EXPECT_EQ(au.volume, I32(answer, spot + 16)) << "the day's volume";
  float amount = 0;
  memcpy(&amount, answer.data() + spot + 20, 4);
  EXPECT_FLOAT_EQ(static_cast<float>(au.priced * 100 / 1e6), amount)
      << "turnover of 100 g lots in 10,000 yuan, a float as the stock record holds it";
  const std::string auTrend = ReadFile(data_ + "/trend-AU9999.txt"), autdTrend = ReadFile(data_ + "/trend-AUTD.txt");
  ExpectBestQuotes(answer, spot, 24, 64, LastDealtAtAsk(auTrend, 10, previous.at("AU9999")));
  EXPECT_EQ(1, I32(answer, spot + 104)) << "lot";
  const size_t deferred = spot + 112 + 32;
  EXPECT_EQ("AUTD", answer.substr(deferred - 30, 4));
  EXPECT_EQ(autd.last, I32(answer, deferred + 12));
  EXPECT_EQ(autd.volume, I32(answer, deferred + 16));
  EXPECT_EQ(autd.Interest(), I32(answer, deferred + 20)) << "open interest: 10000 and the opened less the closed";
  EXPECT_EQ(autd.opened, I32(answer, deferred - 24 + 16)) << "opened today";
  EXPECT_EQ(autd.volume - autd.opened, I32(answer, deferred - 24 + 20)) << "closed today";
  EXPECT_EQ(autd.opened, I32(answer, deferred + 60) + I32(answer, deferred + 68)) << "long and short opened";
  EXPECT_EQ(autd.volume - autd.opened, I32(answer, deferred + 64) + I32(answer, deferred + 72)) << "and closed";
  EXPECT_EQ(10000, I32(answer, deferred + 56)) << "the open interest before the day";
  EXPECT_EQ(previous.at("AUTD"), I32(answer, deferred + 24)) << "previous settlement";
  EXPECT_EQ(autd.priced / autd.volume, I32(answer, deferred + 28)) << "average, in the price unit";
  EXPECT_EQ(previous.at("AUTD") * 11 / 10, I32(answer, deferred + 44));
  EXPECT_EQ(previous.at("AUTD") * 9 / 10, I32(answer, deferred + 48));
  EXPECT_EQ(autd.priced * 1000 / 1000000, I32(answer, deferred + 80)) << "turnover of 1 kg lots";
  ExpectBestQuotes(answer, deferred, 84, 124, LastDealtAtAsk(autdTrend, 10, previous.at("AUTD")));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(I32(answer, deferred + 84) - k, I32(answer, deferred + 84 + 8 * k)) << "bid " << k;
    EXPECT_EQ(10 * (k + 1), I32(answer, deferred + 88 + 8 * k));
    EXPECT_EQ(I32(answer, deferred + 124) + k, I32(answer, deferred + 124 + 8 * k)) << "ask " << k;
  }

  // the pushes carry the same records as of the next minutes
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0A01, {{0x6101, "AUTD"}, {0x6101, "AU9999"}}))));
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    std::string push;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push));
    ASSERT_EQ(20u + 32 + 164 + 32 + 112, push.size());
    EXPECT_EQ(2, I32(push, 16));
    const Served now = FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 11 + n);
    EXPECT_EQ(10 + n, U16(push, 20 + 8));
    EXPECT_EQ(0, push[20 + 10]) << "the seconds of the minute's quote";
    const Served before = FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 10 + n);
    EXPECT_EQ(now.volume - before.volume, I32(push, 20 + 12)) << "现手: the minute's volume";
    EXPECT_EQ(now.volume, I32(push, 20 + 32 + 16));
    EXPECT_EQ(now.Interest(), I32(push, 20 + 32 + 20));
    EXPECT_EQ(30, I32(push, 20 + 32 + 104)) << "the third bid's volume";
    ExpectBestQuotes(push, 20 + 32, 84, 124, LastDealtAtAsk(autdTrend, 11 + n, previous.at("AUTD")));
    ExpectBestQuotes(push, 20 + 32 + 164 + 32, 24, 64, LastDealtAtAsk(auTrend, 11 + n, previous.at("AU9999")));
    const Served spotNow = FirstMinutes(ReadFile(data_ + "/trend-AU9999.txt"), 11 + n);
    EXPECT_EQ(spotNow.volume, I32(push, 20 + 32 + 164 + 32 + 16));
    EXPECT_EQ(1, I32(push, 20 + 32 + 164 + 32 + 104));
  }

  // so do the trend pushes, after the minutes pushed: the day's volume up
  // to their minute
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0A06, {{0x6101, "AUTD"}}))));
  for (int n = 0; n < 2; ++n) {
    std::string push;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push));
    ASSERT_EQ(20u + 36, push.size());
    EXPECT_EQ(12 + n, U16(push, 20 + 12));
    EXPECT_EQ(FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 13 + n).volume, I32(push, 20 + 20)) << n;
  }

  // the trend, up to the last minute pushed, carries the day's volume so
  // far, as a stock's does
  const Served pushed = FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 14);
  const std::string trend = Ask(0x0301, 0x6101, "AUTD");
  ASSERT_EQ(208u + 14 * 8, trend.size());
  EXPECT_EQ(pushed.volume, I32(trend, 44 + 16));
  EXPECT_EQ(pushed.volume, I32(trend, 208 + 13 * 8 + 4));
  EXPECT_EQ(FirstMinutes(ReadFile(data_ + "/trend-AUTD.txt"), 1).volume, I32(trend, 208 + 4));

  // the bourse's sorted page holds all eight
  std::string page(20 + 16, '\0');
  page[0] = 0x03, page[1] = 0x02;
  page[20] = 0x00, page[21] = 0x61;  // the bourse 0x6100
  page[24] = 20;                     // page size
  page[28] = 0x41, page[29] = 0x27;  // by 现价 (10049)
  ASSERT_TRUE(SendAll(fd_, Frame(page)) && ReadQuoteFrame(fd_, 5000, &answer));
  ASSERT_GE(answer.size(), 20u);
  EXPECT_EQ(8, U16(answer, 16));
  EXPECT_EQ(8, U16(answer, 18));
  EXPECT_EQ(20u + 6 * (32 + 112) + 2 * (32 + 164), answer.size());
}

namespace quotesrv_requested_markets {

std::string Request(uint16_t type, const std::string& body) {
  std::string r(20, '\0');
  r[0] = static_cast<char>(type & 0xFF), r[1] = static_cast<char>(type >> 8);
  return r + body;
}
std::string CodeEntry(uint16_t codeType, const std::string& code) {
  std::string entry(8, '\0');
  entry[0] = static_cast<char>(codeType & 0xFF), entry[1] = static_cast<char>(codeType >> 8);
  memcpy(&entry[2], code.data(), code.size());
  return entry;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// The report request of the star field: masks, selection, count, codes.
std::string Report(uint32_t first, uint32_t second, uint16_t selection, const std::string& codes, uint16_t count) {
  std::string body(24, '\0');
  auto put = [&body](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) body[at - 20 + i] = static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(20, first, 4);
  put(24, second, 4);
  put(28, selection, 2);
  put(30, count, 2);
  return Request(0x0202, body.substr(0, 12) + (codes.empty() ? std::string(8, '\0') : codes));
}

}  // namespace quotesrv_requested_markets

// Without the options the market is the eight gold instruments and a report
// request is echoed (--index, still accepted, adds nothing of itself: the
// index comes with the shares); --stocks and --hong-kong add their bourses to the
// initial data, the report answers the stocks of the selection with a field
// per mask bit, and the real-time answer and push carry the stock and Hong
// Kong records.
TEST_F(QuoteServerMarket, TheStockAndHongKongMarketsAreServedOnlyOnRequest) {
  using namespace quotesrv_requested_markets;
  Start(OldLastDayAfter, {"--trend-points", "10", "--pushes", "1", "--index"});
  const std::string plain = Ask(0x0101, 0, "");
  ASSERT_GE(plain.size(), 20u);
  EXPECT_EQ(1, U16(plain, 16)) << "the gold bourse";
  std::string echo;
  ASSERT_TRUE(SendAll(fd_, Frame(Report(8, 0, 0x1101, "", 0))) && ReadQuoteFrame(fd_, 5000, &echo));
  EXPECT_EQ(20u, echo.size()) << "an echo of the head";
  ::close(fd_);
  fd_ = -1;
  srv_.Stop();

  Start(OldLastDayAfter, {"--trend-points", "10", "--pushes", "1", "--stocks", "--hong-kong"});
  const std::string initial = Ask(0x0101, 0, "");
  ASSERT_GE(initial.size(), 20u);
  ASSERT_EQ(4, U16(initial, 16));
  // the bourses in order: their heads name them by code type
  std::vector<uint16_t> bourses;
  for (size_t at = 20, b = 0; b < 4 && at + 32 <= initial.size(); ++b) {
    bourses.push_back(U16(initial, at + 20));
    const size_t kinds = U16(initial, at + 22);
    // each bourse's one kind x1 in slot 1, where the program looks it up;
    // the shares' slot 0 holds their index, listed first, Hong Kong's is
    // blank but for the trading day; the Shenzhen bourse holds its index
    // alone, in slot 0
    if (bourses.back() == 0x1200) {
      EXPECT_EQ(1u, kinds);
      EXPECT_EQ(0x1200, U16(initial, at + 32 + 20)) << "slot 0";
      EXPECT_EQ(1, U16(initial, at + 32 + 22));
      EXPECT_EQ(1, I32(initial, at + 32 + 80 * kinds)) << "one contract";
      EXPECT_EQ("2A01", initial.substr(at + 32 + 80 * kinds + 4 + 18, 4));
    } else {
      EXPECT_EQ(2u, kinds) << bourses.back();
    }
    if (kinds == 2 && bourses.back() != 0x6100) {
      const bool index = bourses.back() == 0x1100;
      EXPECT_EQ(index ? 0x1100 : 0, U16(initial, at + 32 + 20)) << "slot 0";
      EXPECT_EQ(index ? 1 : 0, U16(initial, at + 32 + 22));
      EXPECT_EQ(240, U16(initial, at + 32 + 28));
      EXPECT_EQ(bourses.back() | 1, U16(initial, at + 32 + 80 + 20));
      EXPECT_EQ(index ? 1 : 0, U16(initial, at + 32 + 80 + 24)) << "the first index";
    }
    at += 32 + 80 * kinds;
    at += 4 + 32 * static_cast<size_t>(I32(initial, at));
  }
  EXPECT_EQ((std::vector<uint16_t>{0x6100, 0x1100, 0x1200, 0x2100}), bourses);
  // the gold files of the folder hold no instrument of the requested markets
  EXPECT_EQ(std::string::npos, ReadFile(data_ + "/instruments.txt").find("600000"));

  struct Case {
    const char* what;
    uint32_t first, second;
    uint16_t selection, count;
    std::string codes;
    size_t records, fields;
  } cases[] = {
      {"the kind", 8, 0, 0x1101, 0, CodeEntry(0x1101, "000000"), 8, 1},
      {"the kind of every bourse", 8 | 16, 0, 0x1301, 0, std::string(8, '\0'), 8, 2},
      {"the bourse", 8 | 1u << 27, 3, 0x1100, 0, std::string(8, '\0'), 8, 4},
      {"a list", 8, 0, 0x800, 3, CodeEntry(0x1101, "600003") + CodeEntry(0x2101, "00168") + CodeEntry(0x1101, "600999"),
       1, 1},
      {"a block", 8, 0, 0x400, 0, std::string(8, '\0'), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(Report(c.first, c.second, c.selection, c.codes, c.count))) &&
                ReadQuoteFrame(fd_, 5000, &answer));
    ASSERT_GE(answer.size(), 28u);
    EXPECT_EQ(static_cast<int32_t>(c.first), I32(answer, 16));
    EXPECT_EQ(static_cast<int32_t>(c.second), I32(answer, 20));
    const size_t record = 8 + 4 * c.fields;
    EXPECT_EQ(static_cast<int32_t>(c.records * record), I32(answer, 24));
    ASSERT_EQ(28 + c.records * record, answer.size());
    for (size_t i = 0; i < c.records; ++i) {
      const size_t at = 28 + i * record;
      EXPECT_EQ(0x1101, U16(answer, at));
      EXPECT_EQ('6', answer[at + 2]);
      const int32_t newest = I32(answer, at + 8 + (c.first & 1 ? 4 : 0));  // bit 3 after bit 0
      EXPECT_GT(newest, 0);
      if (c.first == (8 | 1u << 27)) {
        EXPECT_EQ(0, I32(answer, at + 16)) << "bit 27";
        EXPECT_EQ(0, I32(answer, at + 20)) << "second mask";
      }
    }
    if (c.count == 3) EXPECT_EQ("600003", answer.substr(30, 6));
  }

  // the real-time answer: a stock's 112-byte record, Hong Kong's 108 bytes
  // with its lot size, best prices around the last and order counts
  std::string live;
  ASSERT_TRUE(SendAll(fd_, Frame(Request(0x0201, CodeEntry(0x1101, "600000") + CodeEntry(0x2101, "00168")))) &&
              ReadQuoteFrame(fd_, 5000, &live));
  ASSERT_EQ(20u + 32 + 112 + 32 + 108, live.size());
  EXPECT_EQ(2, U16(live, 16));
  const size_t hk = 20 + 32 + 112;
  EXPECT_EQ("00168", live.substr(hk + 2, 5));
  const int32_t last = I32(live, hk + 32 + 12);
  EXPECT_EQ(last - 1, I32(live, hk + 32 + 24));
  EXPECT_EQ(last + 1, I32(live, hk + 32 + 28));
  EXPECT_EQ(500, I32(live, hk + 32 + 104));
  EXPECT_EQ(1, U16(live, hk + 32 + 76)) << "orders of the best ask";
  EXPECT_EQ(9, I32(live, hk + 8)) << "minute index of the tenth minute";
  // the order-book snapshots of a share: one per minute served
  std::string book;
  std::string asked = CodeEntry(0x1101, "600002") + std::string(4, '\0') + std::string("\x01\x12\x34\x01", 4);
  std::string bookRequest = Request(0x0602, asked);
  memcpy(&bookRequest[8], CodeEntry(0x1101, "600002").data(), 8);
  ASSERT_TRUE(SendAll(fd_, Frame(bookRequest)) && ReadQuoteFrame(fd_, 5000, &book));
  ASSERT_EQ(28u + 10 * 96, book.size());
  EXPECT_EQ(0x01341201, I32(book, 20)) << "the date asked";
  EXPECT_EQ(10, I32(book, 24));
  for (size_t i = 1; i < 10; ++i) {
    const size_t at = 28 + 96 * i;
    EXPECT_EQ(i, U16(book, at));
    EXPECT_GT(I32(book, at + 4), I32(book, at + 4 - 96)) << "a running volume";
    EXPECT_EQ(I32(book, at + 8) - 1, I32(book, at + 16)) << "the best bid";
    EXPECT_EQ(I32(book, at + 8) + 1, I32(book, at + 56)) << "the best ask";
  }
  ASSERT_TRUE(SendAll(fd_, Frame(Request(0x0A01, CodeEntry(0x2101, "00168")))));
  std::string push;
  ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push));
  ASSERT_EQ(20u + 32 + 108, push.size());
  EXPECT_EQ(500, I32(push, 20 + 32 + 104));
}

// A server of the shares' market class: with --added-markets-only the
// initial data lists the bourses of --stocks alone, none of the folder's
// gold, and a gold contract is not known there.
TEST_F(QuoteServerMarket, AServerOfTheAddedMarketsOnlyListsTheirBoursesAlone) {
  using namespace quotesrv_requested_markets;
  Start(OldLastDayAfter, {"--stocks", "--added-markets-only"});
  const std::string initial = Ask(0x0101, 0, "");
  ASSERT_GE(initial.size(), 20u);
  ASSERT_EQ(2, U16(initial, 16));
  std::vector<uint16_t> bourses;
  for (size_t at = 20, b = 0; b < 2 && at + 32 <= initial.size(); ++b) {
    bourses.push_back(U16(initial, at + 20));
    at += 32 + 80 * static_cast<size_t>(U16(initial, at + 22));
    at += 4 + 32 * static_cast<size_t>(I32(initial, at));
  }
  EXPECT_EQ((std::vector<uint16_t>{0x1100, 0x1200}), bourses);
  EXPECT_EQ(std::string::npos, initial.find("AUTD"));
}

namespace quotesrv_trading_day {

int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

// A K-line request 0x0402 of the whole day's minute bars of a base type
// (192 one minute, 48 five minutes).
std::string MinuteBars(uint16_t baseType, uint16_t codeType, const std::string& code) {
  std::string r(20 + 24, '\0');
  r[0] = 0x02, r[1] = 0x04;
  r[8] = static_cast<char>(codeType & 0xFF), r[9] = static_cast<char>(codeType >> 8);
  memcpy(&r[10], code.data(), code.size());
  r[20] = 1;
  r[30] = static_cast<char>(baseType & 0xFF), r[31] = static_cast<char>(baseType >> 8);
  r[32] = r[8], r[33] = r[9];
  memcpy(&r[34], code.data(), code.size());
  return r;
}

}  // namespace quotesrv_trading_day

// The trend and the minute bars follow the trading day of the bourse, each
// bar dated by the clock time it ends (on the server's today, a night bar
// too): by default every bourse trades 9:30-11:30 and 13:00-15:00 (241
// points); with the exchange's day the gold contracts have 661 points from
// the night's opening at 20:00 to the afternoon's close at 15:30 and their
// kind records carry those sections, while the shares keep theirs.
TEST_F(QuoteServerMarket, TheTrendAndTheMinuteBarsFollowTheBoursesTradingDay) {
  using namespace quotesrv_trading_day;
  struct Case {
    uint16_t baseType, codeType;
    const char* code;
    size_t bars;
    std::vector<std::pair<size_t, int>> times;  // bar, hhmm
  };
  const struct {
    bool exchangeDay;
    int goldMinutes;
    std::vector<int> goldSections;
    std::vector<Case> cases;
  } days[] = {
      {false,
       240,
       {570, 690, 780, 900},
       {{192, 0x6101, "AUTD", 240, {{0, 931}, {119, 1130}, {120, 1301}, {239, 1500}}},
        {192, 0x1101, "600000", 240, {{0, 931}, {119, 1130}, {120, 1301}, {239, 1500}}}}},
      {true,
       660,
       {1200, 1440, 0, 150, 540, 690, 810, 930},
       {{192,
         0x6101,
         "AUTD",
         660,
         {{0, 2001}, {238, 2359}, {239, 0}, {240, 1}, {389, 230}, {390, 901}, {539, 1130}, {540, 1331}, {659, 1530}}},
        {48, 0x6101, "AU9999", 132, {{0, 2005}, {47, 0}, {77, 230}, {78, 905}, {107, 1130}, {108, 1335}, {131, 1530}}},
        {192, 0x1101, "600000", 240, {{0, 931}, {119, 1130}, {120, 1301}, {239, 1500}}}}},
  };
  for (const auto& day : days) {
    SCOPED_TRACE(day.exchangeDay ? "the exchange's day" : "the default day");
    data_ = dir_ / (day.exchangeDay ? "data-exchange-day" : "data-default-day");
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    srv_.Stop();
    std::vector<std::string> options{"--stocks"};
    if (day.exchangeDay) options.push_back("--exchange-day");
    Start(OldLastDayAfter, options);
    const std::string initial = Ask(0x0101, 0, "");
    ASSERT_GE(initial.size(), 20u + 32 + 2 * 80);
    const size_t kind = 20 + 32 + 80;  // the gold kind in slot 1, the first bourse
    EXPECT_EQ(0x6101, U16(initial, kind + 20));
    EXPECT_EQ(day.goldMinutes, U16(initial, kind + 28));
    EXPECT_EQ(day.goldMinutes, U16(initial, kind + 30)) << "the whole day traded";
    std::vector<int> sections;
    for (size_t at = kind + 32; at < kind + 76 && U16(initial, at) != 0xFFFF; at += 2)
      sections.push_back(U16(initial, at));
    EXPECT_EQ(day.goldSections, sections) << "then -1: the sections end";
    const std::string gold = Ask(0x0301, 0x6101, "AUTD");
    ASSERT_GE(gold.size(), 20u);
    EXPECT_EQ(day.goldMinutes + 1, U16(gold, 16));
    EXPECT_EQ(208u + size_t(day.goldMinutes + 1) * 8, gold.size());
    const std::string share = Ask(0x0301, 0x1101, "600000");
    ASSERT_GE(share.size(), 20u);
    EXPECT_EQ(241, U16(share, 16));
    for (const Case& c : day.cases) {
      SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.baseType));
      std::string answer;
      ASSERT_TRUE(SendAll(fd_, Frame(MinuteBars(c.baseType, c.codeType, c.code))) &&
                  ReadQuoteFrame(fd_, 5000, &answer));
      ASSERT_EQ(20 + 32 * c.bars, answer.size());
      EXPECT_EQ(static_cast<int>(c.bars), U16(answer, 16));
      for (const auto& [bar, hhmm] : c.times) {
        const uint32_t date = static_cast<uint32_t>(I32(answer, 20 + 32 * bar));  // a packed minute date
        EXPECT_EQ(static_cast<uint32_t>(hhmm), date % 10000) << "bar " << bar;
        EXPECT_EQ(622u, date / 10000 % 10000) << "the server's today, June 22";
      }
    }
  }
  // a trend cut short: the minutes traded so far, in every slot of the
  // bourse (the blank one of the whole bourse too), the minute bars up to
  // them (the five minutes they end in dated by its end) and the pushes
  // after them
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  srv_.Stop();
  data_ = dir_ / "data-cut-day";
  Start(OldLastDayAfter, {"--exchange-day", "--trend-points", "33", "--pushes", "1"});
  const std::string initial = Ask(0x0101, 0, "");
  ASSERT_GE(initial.size(), 20u + 32 + 2 * 80);
  EXPECT_EQ(32, U16(initial, 20 + 32 + 30)) << "slot 0";
  EXPECT_EQ(32, U16(initial, 20 + 32 + 80 + 30)) << "the gold kind";
  std::vector<int> prices;
  std::istringstream lines(ReadFile(data_ + "/trend-AU9999.txt"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') prices.push_back(atoi(line.c_str()));
  ASSERT_EQ(661u, prices.size());
  const struct {
    uint16_t baseType;
    size_t bars;
    int lastHhmm;
  } cut[] = {{192, 32, 2032}, {48, 7, 2035}};
  for (const auto& c : cut) {
    SCOPED_TRACE(c.baseType);
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(MinuteBars(c.baseType, 0x6101, "AU9999"))) && ReadQuoteFrame(fd_, 5000, &answer));
    ASSERT_EQ(20 + 32 * c.bars, answer.size());
    const size_t last = 20 + 32 * (c.bars - 1);
    EXPECT_EQ(static_cast<uint32_t>(c.lastHhmm), static_cast<uint32_t>(I32(answer, last)) % 10000);
    EXPECT_EQ(prices[32], I32(answer, last + 16)) << "the close of the last minute traded";
  }
  std::string push;
  ASSERT_TRUE(SendAll(fd_, Frame(quotesrv_code_request::CodeRequest(0x0A01, {{0x6101, "AU9999"}}))) &&
              ReadQuoteFrame(fd_, 5000, &push));
  ASSERT_GE(push.size(), 20u + 32 + 16);
  EXPECT_EQ(33, U16(push, 20 + 8)) << "the minute after the newest bar's";
  EXPECT_EQ(prices[33], I32(push, 20 + 32 + 12));
}

namespace quotesrv_volume_sides {

// The first `minutes` points of a trend file by side: a minute whose price
// rose dealt at the ask (outer), one that fell at the bid (inner), an
// unchanged one on the side of the move before (the ask before any).
struct Sides {
  int64_t outer = 0, inner = 0;
};
Sides SidesOfFile(const std::string& trendFile, int previousClose, int minutes) {
  Sides s;
  std::istringstream lines(trendFile);
  int before = previousClose, n = 0;
  bool ask = true;
  for (std::string line; n < minutes && std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int price = 0, volume = 0;
    if (!(f >> price >> volume)) continue;
    if (price != before) ask = price > before;
    (ask ? s.outer : s.inner) += volume;
    before = price, ++n;
  }
  return s;
}

}  // namespace quotesrv_volume_sides

// The outer and inner volume of the summary split the day's volume by the
// side each minute dealt at, in the real-time answer and in every push of
// the spot and the deferred contracts alike, and add up to the volume the
// record holds; the trend and tick answers carry the same split.
TEST_F(QuoteServerMarket, TheSummarySplitsTheVolumeIntoOuterAndInnerBySideInAnswersAndPushes) {
  using namespace quotesrv_volume_sides;
  using quotesrv_code_request::CodeRequest;
  Start(OldLastDayAfter, {"--trend-points", "30", "--pushes", "3"});
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const std::vector<std::pair<uint16_t, std::string>> codes{{0x6101, "AU9999"}, {0x6101, "AUTD"}};
  const size_t sizes[] = {112, 164};
  auto expectSides = [&](const std::string& b, int minutes, const std::string& where) {
    size_t at = 20;
    for (size_t k = 0; k < codes.size(); ++k) {
      SCOPED_TRACE(where + " " + codes[k].second);
      const Sides want =
          SidesOfFile(ReadFile(data_ + "/trend-" + codes[k].second + ".txt"), previous.at(codes[k].second), minutes);
      ASSERT_LE(at + 32 + sizes[k], b.size());
      EXPECT_GT(want.outer, 0);
      EXPECT_GT(want.inner, 0) << "a day of thirty minutes deals on both sides";
      EXPECT_EQ(want.outer, I32(b, at + 16)) << "outer";
      EXPECT_EQ(want.inner, I32(b, at + 20)) << "inner";
      EXPECT_EQ(I32(b, at + 32 + 16), I32(b, at + 16) + I32(b, at + 20)) << "the two make the day's volume";
      at += 32 + sizes[k];
    }
  };
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0201, codes))) && ReadQuoteFrame(fd_, 5000, &answer));
  expectSides(answer, 30, "0x0201");
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0A01, codes))));
  for (int n = 0; n < 3; ++n) {
    std::string push;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push));
    expectSides(push, 31 + n, "push " + std::to_string(n));
  }
  // so do the trend's and the ticks' summaries, before their quotes, up to
  // the last minute pushed
  const Sides autd = SidesOfFile(ReadFile(data_ + "/trend-AUTD.txt"), previous.at("AUTD"), 33);
  const std::string trend = Ask(0x0301, 0x6101, "AUTD"), ticks = Ask(0x0305, 0x6101, "AUTD");
  ASSERT_GE(trend.size(), 208u);
  ASSERT_GE(ticks.size(), 208u);
  EXPECT_EQ(autd.outer, I32(trend, 20 + 8));
  EXPECT_EQ(autd.inner, I32(trend, 20 + 12));
  EXPECT_EQ(I32(trend, 44 + 16), I32(trend, 20 + 8) + I32(trend, 20 + 12)) << "the two make the trend's volume";
  EXPECT_EQ(autd.outer, I32(ticks, 16 + 8));
  EXPECT_EQ(autd.inner, I32(ticks, 16 + 12));
}

// Every tick of the tick answers carries the side it dealt at: its price is
// the ask of an outer tick (direction 1, the bid a unit below) and the bid
// of an inner one (the ask a unit above), so that the ticks' volumes split
// by side give the summary's outer and inner volume.
TEST_F(QuoteServerMarket, EachTickCarriesTheSideItDealtAtAsTheSummarySplitsTheDay) {
  using namespace quotesrv_volume_sides;
  Start(OldLastDayAfter, {"--trend-points", "40"});
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  const Sides want = SidesOfFile(ReadFile(data_ + "/trend-AUTD.txt"), previous.at("AUTD"), 40);
  ASSERT_GT(want.outer, 0);
  ASSERT_GT(want.inner, 0);
  const struct {
    uint16_t type;
    size_t countAt, ticksAt;
  } answers[] = {{0x0305, 204, 208}, {0x0601, 16, 20}, {0x0604, 16, 20}};
  for (const auto& t : answers) {
    SCOPED_TRACE(t.type);
    const std::string a = Ask(t.type, 0x6101, "AUTD");
    ASSERT_GE(a.size(), t.ticksAt);
    const int n = I32(a, t.countAt);
    ASSERT_EQ(40, n);
    ASSERT_GE(a.size(), t.ticksAt + 24 * size_t(n));
    Sides got;
    int before = 0;
    for (int i = 0; i < n; ++i) {
      const size_t at = t.ticksAt + 24 * size_t(i);
      const int price = I32(a, at + 4), volume = I32(a, at + 8), bid = I32(a, at + 12), ask = I32(a, at + 16);
      const bool atAsk = static_cast<unsigned char>(a[at + 2]) == 1;
      SCOPED_TRACE("tick " + std::to_string(i));
      EXPECT_EQ(atAsk ? ask : bid, price);
      EXPECT_EQ(1, ask - bid);
      (atAsk ? got.outer : got.inner) += volume - before;
      before = volume;
    }
    EXPECT_EQ(want.outer, got.outer);
    EXPECT_EQ(want.inner, got.inner);
  }
}

// The value table's statistics 0x060A of a contract come from its day
// history: the previous close as reference, the averages of the last 10,
// 20 and 50 closes, the extremes of the month (22 days) and of 52 weeks
// (250 days, all 120 the history holds); an unknown code is only echoed.
TEST_F(QuoteServerMarket, TheContractStatisticsComeFromTheDayHistory) {
  Start();
  const std::map<std::string, int> previous = PreviousCloses(ReadFile(data_ + "/instruments.txt"));
  for (const std::string code : {"AUTD", "AGTD", "AU9999"}) {
    SCOPED_TRACE(code);
    const std::vector<Day> days = ServedDays(0x6101, code);
    ASSERT_EQ(120u, days.size());
    auto average = [&](size_t n) {
      int64_t sum = 0;
      for (size_t i = days.size() - n; i < days.size(); ++i) sum += days[i].close;
      return static_cast<int>(sum / static_cast<int64_t>(n));
    };
    auto extreme = [&](size_t n, bool high) {
      int v = high ? days.back().high : days.back().low;
      for (size_t i = days.size() - n; i < days.size(); ++i)
        v = high ? std::max(v, days[i].high) : std::min(v, days[i].low);
      return v;
    };
    const std::string a = Ask(0x060A, 0x6101, code);
    ASSERT_EQ(80u, a.size());
    EXPECT_EQ(0x060A, static_cast<unsigned char>(a[0]) | static_cast<unsigned char>(a[1]) << 8);
    EXPECT_EQ(code, a.substr(10, code.size()));
    EXPECT_EQ(previous.at(code), I32(a, 28)) << "reference price";
    EXPECT_EQ((std::vector<int>{average(10), average(20), average(50), extreme(22, true), extreme(22, false),
                                extreme(120, true), extreme(120, false)}),
              (std::vector<int>{I32(a, 52), I32(a, 56), I32(a, 60), I32(a, 64), I32(a, 68), I32(a, 72), I32(a, 76)}));
    EXPECT_LT(I32(a, 68), I32(a, 64));
    EXPECT_GE(I32(a, 72), I32(a, 64)) << "52 weeks hold the month";
    EXPECT_LE(I32(a, 76), I32(a, 68));
  }
  EXPECT_EQ(20u, Ask(0x060A, 0x6101, "NOSUCH").size()) << "the head echoed";
}

// The volume ratio's base: every contract of the initial data carries the
// average volume of its last five days; and the bars carry their amount in
// thousands of yuan (price x lots x grams a lot), the day bars at the mean
// of the day's four prices, so that the K-line box's 金额 is the turnover;
// the deferred contracts' bars keep their open interest there (10000 and
// the volume dealt).
TEST_F(QuoteServerMarket, TheInitialDataCarriesTheFiveDayVolumeAndTheBarsTheirAmount) {
  Start();
  const std::string initial = Ask(0x0101, 0, "");
  const size_t contracts = 52 + 2 * 80 + 4;
  ASSERT_GE(initial.size(), contracts + 8 * 32);
  const std::map<std::string, int> grams{{"AU9999", 100}, {"AU9995", 1000}, {"AU100", 100}, {"AU50", 50},
                                         {"AG9999", 15},  {"PT9995", 1000}, {"AUTD", 1000}, {"AGTD", 1000}};
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = contracts + 32 * i;
    const std::string code = initial.substr(at + 18, strnlen(initial.data() + at + 18, 6));
    SCOPED_TRACE(code);
    const std::vector<Day> days = ServedDays(0x6101, code);
    ASSERT_GE(days.size(), 5u);
    int64_t sum = 0;
    for (size_t k = days.size() - 5; k < days.size(); ++k) sum += days[k].volume;
    EXPECT_EQ(sum / 5, I32(initial, at + 28)) << "five-day average volume";
    // each day deals about today's whole trend: a volume ratio near 1
    int64_t today = 0;
    std::istringstream trend(ReadFile(data_ + "/trend-" + code + ".txt"));
    for (std::string line; std::getline(trend, line);) {
      std::istringstream f(line);
      int price = 0, volume = 0;
      if (!line.empty() && line[0] != '#' && f >> price >> volume) today += volume;
    }
    ASSERT_GT(today, 0);
    for (size_t k = 0; k < days.size(); ++k) {
      EXPECT_GE((days[k].volume + 1) * 10, today * 7) << "day " << k;
      EXPECT_LE(days[k].volume * 10, today * 13) << "day " << k;
    }
    const std::string a = Ask(0x0400, 0x6101, code);
    ASSERT_EQ(20u + 32 * days.size(), a.size());
    for (size_t k : {size_t(0), days.size() - 1}) {
      const Day& d = days[k];
      const int64_t mean = (int64_t(d.open) + d.high + d.low + d.close) / 4;
      const bool deferred = code == "AUTD" || code == "AGTD";
      EXPECT_EQ(deferred ? 10000 + d.volume : mean * d.volume * grams.at(code) / 100000, I32(a, 20 + 32 * k + 20))
          << "amount or open interest of day " << k;
    }
  }
  // a minute bar's amount is its minutes' price x volume
  const std::string bars = [&] {
    std::string r(20 + 24, '\0');
    r[0] = 0x02, r[1] = 0x04, r[8] = 0x01, r[9] = 0x61;
    memcpy(&r[10], "AU9999", 6);
    r[20] = 1, r[30] = static_cast<char>(192);
    std::string answer;
    return SendAll(fd_, Frame(r)) && ReadQuoteFrame(fd_, 5000, &answer) ? answer : std::string();
  }();
  ASSERT_GE(bars.size(), 20u + 32);
  std::istringstream lines(ReadFile(data_ + "/trend-AU9999.txt"));
  std::vector<std::pair<int, int>> points;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    int price = 0, volume = 0;
    if (line[0] != '#' && f >> price >> volume) points.push_back({price, volume});
  }
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(int64_t(points[1].first) * points[1].second * 100 / 100000, I32(bars, 20 + 20)) << "the first bar";
}

namespace quotesrv_ranking {

int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

// A sorted page request: the selection, the first position and the number
// of positions, the descending byte, the column id and the listed codes.
std::string SortedPage(uint16_t selection, int first, int number, bool descending, int column,
                       const std::vector<std::string>& listed = {}) {
  std::string r(20 + 16 + 8 * listed.size(), '\0');
  r[0] = 0x03, r[1] = 0x02;
  r[16] = static_cast<char>((r.size() - 20) / 8);
  auto put16 = [&](size_t at, int v) { r[at] = static_cast<char>(v & 0xFF), r[at + 1] = static_cast<char>(v >> 8); };
  put16(20, selection);
  put16(22, first);
  put16(24, number);
  r[26] = descending ? 1 : 0;
  put16(28, column);
  put16(32, static_cast<int>(listed.size()));
  for (size_t k = 0; k < listed.size(); ++k) {
    put16(36 + 8 * k, 0x6101);
    memcpy(&r[38 + 8 * k], listed[k].data(), listed[k].size());
  }
  return r;
}

// The codes and last prices of a sorted page answer's items (a gold
// contract's record: the last price at 12 of either layout).
struct Item {
  std::string code;
  int last;
};
std::vector<Item> Items(const std::string& answer) {
  std::vector<Item> items;
  size_t at = 20;
  for (int n = 0; n < U16(answer, 16) && at + 32 <= answer.size(); ++n) {
    const std::string code = answer.substr(at + 2, strnlen(answer.data() + at + 2, 6));
    items.push_back({code, I32(answer, at + 32 + 12)});
    const bool futures = code == "AUTD" || code == "AGTD";
    at += 32 + (futures ? 164 : 112);
  }
  return items;
}

}  // namespace quotesrv_ranking

// The sorted page is ranked as the bank's server ranks: the kind's
// contracts or the listed ones by the column's value in the order asked,
// ties by code, the page from its first position, the set's total beside
// the count; a column it cannot rank by and an empty page send no row.
TEST_F(QuoteServerMarket, TheSortedPageRanksTheSetByTheColumnAndSendsThePageAskedFor) {
  using namespace quotesrv_ranking;
  Start(OldLastDayAfter, {"--trend-points", "30"});
  const std::string initial = Ask(0x0101, 0, "");
  const size_t contracts = 52 + 2 * 80 + 4;
  ASSERT_GE(initial.size(), contracts + 8 * 32);
  std::map<std::string, double> previous;
  for (size_t i = 0; i < 8; ++i)
    previous[initial.substr(contracts + 32 * i + 18, strnlen(initial.data() + contracts + 32 * i + 18, 6))] =
        I32(initial, contracts + 32 * i + 24);
  auto ask = [&](const std::string& request) {
    std::string answer;
    EXPECT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
    return answer;
  };
  auto change = [&](const Item& item) { return (item.last - previous.at(item.code)) / previous.at(item.code); };

  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    const std::string all = ask(SortedPage(0x6101, 0, 20, descending, 10057));
    ASSERT_GE(all.size(), 20u);
    EXPECT_EQ(8, U16(all, 18)) << "the total";
    const std::vector<Item> ranked = Items(all);
    ASSERT_EQ(8u, ranked.size());
    for (size_t k = 1; k < ranked.size(); ++k) {
      const double before = change(ranked[k - 1]), after = change(ranked[k]);
      EXPECT_TRUE(descending ? before >= after : before <= after) << ranked[k - 1].code << " " << ranked[k].code;
      if (before == after) EXPECT_LT(ranked[k - 1].code, ranked[k].code) << "ties by code";
    }
    // a page from the third position: the positions of the whole ranking
    const std::string page = ask(SortedPage(0x6101, 2, 3, descending, 10057));
    EXPECT_EQ(8, U16(page, 18));
    const std::vector<Item> shown = Items(page);
    ASSERT_EQ(3u, shown.size());
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ranked[2 + k].code, shown[k].code);
  }

  // the listed codes alone, by the last price
  const std::vector<Item> listed = Items(ask(SortedPage(0x800, 0, 10, true, 10049, {"AU9999", "AG9999", "AUTD"})));
  ASSERT_EQ(3u, listed.size());
  EXPECT_GE(listed[0].last, listed[1].last);
  EXPECT_GE(listed[1].last, listed[2].last);

  struct Case {
    const char* what;
    std::string request;
  } none[] = {
      {"a column the server cannot rank by", SortedPage(0x6101, 0, 10, false, 10047)},
      {"no position asked", SortedPage(0x6101, 0, 0, false, 10057)},
      {"a page past the set", SortedPage(0x6101, 8, 10, false, 10057)},
  };
  for (const Case& c : none) {
    const std::string answer = ask(c.request);
    ASSERT_EQ(20u, answer.size()) << c.what;
    EXPECT_EQ(0, U16(answer, 16)) << c.what;
    EXPECT_EQ(8, U16(answer, 18)) << c.what;
  }
}

namespace quotesrv_finance {

float F32(const std::string& b, size_t at) {
  float v = 0;
  memcpy(&v, b.data() + at, 4);
  return v;
}

// A share of a sorted page or composite ranking, with what the server
// ranked it by.
struct Share {
  std::string code;
  int last = 0, volume = 0;
  float amount = 0;  // the record's 金额, in yuan
};
std::vector<Share> Shares(const std::string& answer) {
  std::vector<Share> shares;
  for (size_t n = 0, at = 20; n < quotesrv_ranking::U16(answer, 16) && at + 32 + 112 <= answer.size();
       ++n, at += 32 + 112)
    shares.push_back(
        {answer.substr(at + 2, 6), I32(answer, at + 32 + 12), I32(answer, at + 32 + 16), F32(answer, at + 32 + 20)});
  return shares;
}

}  // namespace quotesrv_finance

// With the files of the login the server sends the shares' finance table
// ("curfinance.fin" of a 0x0505 answer): a share's structure adds up to its
// total and each share has figures of its own. The sorted page ranks the
// shares by turnover (the volume over the tradable shares), by the price
// over the earnings and by the volume ratio (against the five days' average
// volume), and the composite ranking carries that ratio x 100.
TEST_F(QuoteServerMarket, TheSharesFinanceTableComesWithTheLoginFilesAndTheRankingsReadIt) {
  using namespace quotesrv_finance;
  using quotesrv_ranking::SortedPage;
  using quotesrv_ranking::U16;
  Start(OldLastDayAfter, {"--stocks", "--login-files", "--trend-points", "120"});
  std::string table;
  for (int i = 0; i < 10 && table.empty(); ++i) {
    std::string frame;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &frame));
    if (frame.size() >= 2 && U16(frame, 0) == 0x0505) table = frame;
  }
  ASSERT_FALSE(table.empty()) << "no finance table among the login files";
  EXPECT_EQ("curfinance.fin", table.substr(224, strnlen(table.data() + 224, 192)));
  const size_t records = 8, record = 168;
  ASSERT_EQ(20 + records * record, size_t(I32(table, 416)));
  ASSERT_GE(table.size(), 420 + 20 + records * record);
  // the items of columns 11151-11159 and 11172-11199 follow two head words
  auto item = [&](size_t share, int column) {
    const size_t index = column <= 11159 ? size_t(column - 11151) : size_t(column - 11172 + 9);
    return F32(table, 420 + 20 + share * record + 12 + 8 + 4 * index);
  };
  std::map<std::string, float> floating, earnings;
  for (size_t k = 0; k < records; ++k) {
    const size_t at = 420 + 20 + k * record;
    EXPECT_EQ(0x1101, U16(table, at));
    const std::string code = table.substr(at + 2, 6);
    SCOPED_TRACE(code);
    EXPECT_FLOAT_EQ(item(k, 11151), item(k, 11152) + item(k, 11153) + item(k, 11154) + item(k, 11157));
    EXPECT_GT(item(k, 11157), 0);
    EXPECT_GT(item(k, 11195), 0);
    EXPECT_NEAR(item(k, 11172), item(k, 11177) + item(k, 11178) + item(k, 11181), item(k, 11172) * 1e-5);
    floating[code] = item(k, 11157);
    earnings[code] = item(k, 11195);
  }
  std::set<float> distinct;
  for (const auto& share : floating) distinct.insert(share.second);
  EXPECT_EQ(records, distinct.size()) << "a figure of each share's own";

  auto ask = [&](const std::string& request) {
    std::string answer;
    EXPECT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
    return answer;
  };
  std::map<std::string, double> fiveDays;
  for (const auto& share : floating) {
    const std::vector<Day> days = ServedDays(0x1101, share.first);
    ASSERT_GE(days.size(), 5u);
    int64_t sum = 0;
    for (size_t k = days.size() - 5; k < days.size(); ++k) sum += days[k].volume;
    fiveDays[share.first] = double(sum / 5);
  }
  auto ratio = [&](const Share& s) { return s.volume * 241.0 / (fiveDays.at(s.code) * 120); };
  struct Case {
    int column;
    bool descending;
    std::function<double(const Share&)> value;
  } cases[] = {
      {10122, true, [&](const Share& s) { return s.volume / (floating.at(s.code) * 100.0 / 10000); }},
      {10124, false, [&](const Share& s) { return s.last / double(earnings.at(s.code)); }},
      {10060, true, ratio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const std::vector<Share> ranked = Shares(ask(SortedPage(0x1101, 0, 20, c.descending, c.column)));
    ASSERT_EQ(records, ranked.size());
    std::set<double> values;
    for (size_t k = 0; k < ranked.size(); ++k) {
      values.insert(c.value(ranked[k]));
      if (k)
        EXPECT_TRUE(c.descending ? c.value(ranked[k - 1]) >= c.value(ranked[k])
                                 : c.value(ranked[k - 1]) <= c.value(ranked[k]))
            << ranked[k - 1].code << " " << ranked[k].code;
    }
    EXPECT_GT(values.size(), 1u) << "not one value for all";
  }

  // the composite ranking's volume ratio block: the ratio x 100, highest first
  std::string composite = quotesrv_requested_markets::Request(0x0205, std::string(8, '\0'));
  composite[21] = 0x10, composite[22] = static_cast<char>(records), composite[24] = static_cast<char>(0x80);
  const std::string board = ask(composite);
  ASSERT_EQ(24 + 16 * records, board.size());
  EXPECT_EQ(0x080, U16(board, 16));
  const std::vector<Share> page = Shares(ask(SortedPage(0x1101, 0, 20, true, 10060)));
  ASSERT_EQ(records, page.size());
  for (size_t k = 0; k < records; ++k) {
    EXPECT_EQ(page[k].code, board.substr(24 + 16 * k + 2, 6));
    EXPECT_EQ(std::lround(ratio(page[k]) * 100), I32(board, 24 + 16 * k + 12)) << page[k].code;
  }

  // its 今日总金额 block: each share's amount in hundreds of yuan, its
  // record's 金额 over 100 (within the rounding of a minute's amount), so
  // that the board's two decimals read the 10,000 yuan of the 金额 column;
  // the largest first
  std::map<std::string, float> amounts;
  for (const Share& share : page) amounts[share.code] = share.amount;
  composite[24] = 0, composite[25] = 0x01;
  const std::string amountBoard = ask(composite);
  ASSERT_EQ(24 + 16 * records, amountBoard.size());
  EXPECT_EQ(0x100, U16(amountBoard, 16));
  for (size_t k = 0; k < records; ++k) {
    const std::string code = amountBoard.substr(24 + 16 * k + 2, 6);
    ASSERT_EQ(1u, amounts.count(code)) << k;
    const int32_t value = I32(amountBoard, 24 + 16 * k + 12);
    EXPECT_GT(value, 0) << code;
    EXPECT_NEAR(amounts[code] / 100, value, 2) << code;
    if (k) EXPECT_GE(I32(amountBoard, 24 + 16 * (k - 1) + 12), value) << code;
  }
}

// After a session's real-time pushes its quote answers stand at the last
// minute pushed, the rankings with them: the real-time answer, the sorted
// page and the composite ranking name the price the last push brought.
TEST_F(QuoteServerMarket, AfterThePushesTheQuotesAndTheRankingsStandAtTheLastMinutePushed) {
  using quotesrv_code_request::CodeRequest;
  using quotesrv_gold_market::FirstMinutes;
  using quotesrv_ranking::U16;
  constexpr int points = 30, pushes = 6;
  Start(OldLastDayAfter, {"--trend-points", std::to_string(points), "--pushes", std::to_string(pushes)});
  const std::string trend = ReadFile(data_ + "/trend-AU9999.txt");
  const int pushed = FirstMinutes(trend, points + pushes).last;
  ASSERT_NE(FirstMinutes(trend, points).last, pushed) << "the pushes move the price";
  ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(0x0A01, {{0x6101, "AU9999"}}))));
  std::string push;
  for (int n = 0; n < pushes; ++n) ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push)) << n;
  ASSERT_EQ(20u + 32 + 112, push.size());
  ASSERT_EQ(pushed, I32(push, 20 + 32 + 12)) << "the last push";

  auto ask = [&](const std::string& request) {
    std::string answer;
    EXPECT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
    return answer;
  };
  const std::string quote = ask(CodeRequest(0x0201, {{0x6101, "AU9999"}}));
  ASSERT_EQ(20u + 32 + 112, quote.size());
  EXPECT_EQ(pushed, I32(quote, 20 + 32 + 12)) << "the real-time answer";
  const std::vector<quotesrv_ranking::Item> page =
      quotesrv_ranking::Items(ask(quotesrv_ranking::SortedPage(0x800, 0, 1, false, 10049, {"AU9999"})));
  ASSERT_EQ(1u, page.size());
  EXPECT_EQ(pushed, page[0].last) << "the sorted page";
  // the gold class's rise ranking (0x001) over its eight contracts
  std::string composite = quotesrv_requested_markets::Request(0x0205, std::string(8, '\0'));
  composite[21] = 0x60, composite[22] = 8, composite[24] = 0x01;
  const std::string board = ask(composite);
  ASSERT_EQ(24u + 16 * 8, board.size());
  int ranked = -1;
  for (size_t k = 0; k < 8; ++k)
    if (board.substr(24 + 16 * k + 2, 6) == "AU9999") ranked = I32(board, 24 + 16 * k + 8);
  EXPECT_EQ(pushed, ranked) << "the composite ranking";
}

namespace quotesrv_bars_after_pushes {

using quotesrv_trading_day::MinuteBars;
using quotesrv_trading_day::U16;

struct Point {
  int price = 0, volume = 0;
};
std::vector<Point> TrendOf(const std::string& file) {
  std::vector<Point> points;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    Point p;
    if (!line.empty() && line[0] != '#' && f >> p.price >> p.volume) points.push_back(p);
  }
  return points;
}

// A K-line answer's 32-byte records: date, open, high, low, close, amount,
// volume, value.
struct Record {
  uint32_t date;
  int32_t open, high, low, close, amount, volume, value;
};
std::vector<Record> RecordsOf(const std::string& a) {
  std::vector<Record> records;
  if (a.size() < 20) return records;
  for (size_t i = 0; i < size_t(U16(a, 16)) && 20 + 32 * i + 32 <= a.size(); ++i) {
    const size_t at = 20 + 32 * i;
    records.push_back({uint32_t(I32(a, at)), I32(a, at + 4), I32(a, at + 8), I32(a, at + 12), I32(a, at + 16),
                       I32(a, at + 20), I32(a, at + 24), I32(a, at + 28)});
  }
  return records;
}

// A download request of one instrument's bars of a period in a range.
std::string DownloadRequest(uint32_t period, uint32_t start, uint32_t end, uint16_t codeType, const std::string& code,
                            char flags = 3) {
  std::string r(62 + 8, '\0');
  auto put32 = [&r](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r[at + i] = char(v >> (8 * i) & 0xFF);
  };
  r[0] = 0x03, r[1] = 0x04, r[16] = (34 + 8) / 8 + 1, r[20] = 1;
  put32(22, period), put32(26, start), put32(30, end);
  r[38] = flags, r[42] = 1;
  r[46] = char(codeType & 0xFF), r[47] = char(codeType >> 8);
  memcpy(&r[48], code.data(), code.size());
  return r;
}

}  // namespace quotesrv_bars_after_pushes

// A session's K-line answers stand where its pushes left off, as its quote
// answers do: the one-minute, five-minute and seconds records up to the last
// minute pushed (before the pushes up to the trend's points), the bar of
// that minute dated by its end, and the days end with today's so far; its
// download serves the same minutes and days (today's unless the request
// leaves it out, none of a period the store keeps no files of), not
// the minutes still to come, and merges a range into the file held where
// the whole history makes a new one. A later subscription's pushes go on
// after the last minute pushed.
TEST_F(QuoteServerMarket, AfterThePushesTheBarsAndTheDownloadStandAtTheLastMinutePushed) {
  using namespace quotesrv_bars_after_pushes;
  constexpr int points = 30, pushes = 6;
  Start(OldLastDayAfter, {"--trend-points", std::to_string(points), "--pushes", std::to_string(pushes)});
  const std::vector<Point> trend = TrendOf(ReadFile(data_ + "/trend-AU9999.txt"));
  ASSERT_EQ(241u, trend.size());
  auto ask = [&](const std::string& request) {
    std::string answer;
    EXPECT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
    return answer;
  };
  // the minutes a session has: its bars of each base type, the newest dated
  // (hhmm or hhmmss) by the clock time its last minute ends or will end
  struct Case {
    uint16_t baseType;
    size_t before, after;
    uint32_t lastBefore, lastAfter;
  } cases[] = {
      {192, points - 1, points + pushes - 1, 959, 1005},
      {48, 6, 7, 1000, 1005},
      {224, points, points + pushes, 95900, 100500},
  };
  auto check = [&](int minutes, bool after) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.baseType) + (after ? " after the pushes" : " before the pushes"));
      const std::vector<Record> records = RecordsOf(ask(MinuteBars(c.baseType, 0x6101, "AU9999")));
      ASSERT_EQ(after ? c.after : c.before, records.size());
      const uint32_t modulo = c.baseType == 224 ? 1000000 : 10000;
      EXPECT_EQ(after ? c.lastAfter : c.lastBefore, records.back().date % modulo);
      EXPECT_EQ(622u, records.back().date / modulo % 10000) << "the server's today";
      EXPECT_EQ(trend[size_t(minutes - 1)].price, records.back().close) << "the close of the last minute";
      int64_t volume = 0;
      for (const Record& r : records) volume += r.volume;
      int64_t served = 0;
      for (int i = c.baseType == 224 ? 0 : 1; i < minutes; ++i) served += trend[size_t(i)].volume;
      EXPECT_EQ(served, volume) << "every minute's deals, once";
    }
    // the days: the history, and after the pushes today's so far, its
    // totals those of the minutes pushed
    int64_t volume = 0, priced = 0;
    int high = trend[0].price, low = trend[0].price;
    for (int i = 0; i < minutes; ++i) {
      volume += trend[size_t(i)].volume, priced += int64_t(trend[size_t(i)].price) * trend[size_t(i)].volume;
      high = std::max(high, trend[size_t(i)].price), low = std::min(low, trend[size_t(i)].price);
    }
    auto isToday = [&](uint32_t date, int open, int high_, int low_, int close, int amount, int64_t volume_) {
      EXPECT_EQ(20260622u, date);
      EXPECT_EQ(trend[0].price, open);
      EXPECT_EQ(high, high_);
      EXPECT_EQ(low, low_);
      EXPECT_EQ(trend[size_t(minutes - 1)].price, close);
      EXPECT_EQ(volume, volume_);
      EXPECT_EQ(priced * 100 / 100000, amount) << "thousands of yuan, 100 g a lot";
    };
    const std::vector<Record> days = RecordsOf(Ask(0x0400, 0x6101, "AU9999"));
    ASSERT_EQ(after ? 121u : 120u, days.size());
    EXPECT_EQ(19u, days[119].date % 100) << "Friday before the server's today";
    if (after) {
      const Record& d = days.back();
      isToday(d.date, d.open, d.high, d.low, d.close, d.amount, d.volume);
    }
    // the day lines downloaded: today's so far unless the flags leave it out
    for (const char flags : {3, 2}) {
      SCOPED_TRACE(int(flags));
      const std::string lines = ask(DownloadRequest(16, 0xFFFFFFFF, 0xFFFFFFFF, 0x6101, "AU9999", flags));
      ASSERT_GE(lines.size(), 26u);
      const int count = I32(lines, 22) / 40;
      ASSERT_EQ(flags & 1 ? 120 : 121, count);
      ASSERT_EQ(26u + 40 * size_t(count), lines.size());
      if (!(flags & 1)) {
        const size_t at = 26 + 40 * 120;
        isToday(uint32_t(I32(lines, at)), I32(lines, at + 4), I32(lines, at + 8), I32(lines, at + 12),
                I32(lines, at + 16), I32(lines, at + 20), I32(lines, at + 24));
      }
      std::string end;
      ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &end));
      EXPECT_EQ(4096, U16(end, 20));
    }
    // a period the store keeps no files of: the end alone
    const std::string seconds = ask(DownloadRequest(224, 0xFFFFFFFF, 0xFFFFFFFF, 0x6101, "AU9999"));
    ASSERT_GE(seconds.size(), 22u);
    EXPECT_EQ(4096, U16(seconds, 20));
    const std::string whole = ask(DownloadRequest(192, 0xFFFFFFFF, 0xFFFFFFFF, 0x6101, "AU9999"));
    ASSERT_GE(whole.size(), 26u);
    EXPECT_EQ(1, U16(whole, 20)) << "the whole history: a new file";
    EXPECT_EQ(40 * (minutes - 1), I32(whole, 22));
    EXPECT_EQ(trend[size_t(minutes - 1)].price, I32(whole, 26 + 40 * size_t(minutes - 2) + 16));
    std::string end;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &end));
    EXPECT_EQ(4096, U16(end, 20));
    // today 00:00 to 24:00, as the download window asks for one day
    const std::string range = ask(DownloadRequest(192, 3606220000u, 3606222400u, 0x6101, "AU9999"));
    ASSERT_GE(range.size(), 26u);
    EXPECT_EQ(8, U16(range, 20)) << "a range: merged into the file held";
    EXPECT_EQ(40 * (minutes - 1), I32(range, 22));
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &end));
    EXPECT_EQ(4096, U16(end, 20));
    const std::string yesterday = ask(DownloadRequest(192, 3606190000u, 3606192400u, 0x6101, "AU9999"));
    ASSERT_GE(yesterday.size(), 26u);
    EXPECT_EQ(0, I32(yesterday, 22)) << "no minutes of a day before";
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &end));
  };
  {
    SCOPED_TRACE("before the pushes");
    check(points, false);
  }
  ASSERT_TRUE(SendAll(fd_, Frame(quotesrv_code_request::CodeRequest(0x0A01, {{0x6101, "AU9999"}}))));
  std::string push;
  for (int n = 0; n < pushes; ++n) ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push)) << n;
  ASSERT_EQ(points + pushes - 1, U16(push, 20 + 8)) << "the last push's minute";
  {
    SCOPED_TRACE("after the pushes");
    check(points + pushes, true);
  }
  // a later subscription's pushes go on from there, never back
  ASSERT_TRUE(SendAll(fd_, Frame(quotesrv_code_request::CodeRequest(0x0A01, {{0x6101, "AU9999"}}))));
  for (int n = 0; n < pushes; ++n) {
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push)) << n;
    EXPECT_EQ(points + pushes + n, U16(push, 20 + 8)) << n;
    EXPECT_EQ(trend[size_t(points + pushes + n)].price, I32(push, 20 + 32 + 12)) << n;
  }
  const std::vector<Record> minutes = RecordsOf(ask(MinuteBars(192, 0x6101, "AU9999")));
  ASSERT_EQ(size_t(points + 2 * pushes - 1), minutes.size());
  EXPECT_EQ(trend[size_t(points + 2 * pushes - 1)].price, minutes.back().close);
}

// A session's answers of today's minutes stand where its pushes left off,
// as its quote answers do: the trend, the day's trend, the ticks, the
// statistics, the order books and the big orders carry the minutes up to
// the last one pushed, by real-time or trend pushes alike, and every
// subscription, of either kind, goes on from the minute after it.
TEST_F(QuoteServerMarket, AfterThePushesTheTrendAnswersStandAtTheLastMinutePushed) {
  using namespace quotesrv_bars_after_pushes;
  using quotesrv_code_request::CodeRequest;
  constexpr int points = 30, pushes = 6;
  Start(OldLastDayAfter, {"--trend-points", std::to_string(points), "--pushes", std::to_string(pushes)});
  const std::vector<Point> trend = TrendOf(ReadFile(data_ + "/trend-AU9999.txt"));
  ASSERT_EQ(241u, trend.size());
  // per answer type: the minutes it carries and the price of its newest one
  // (-1 where it carries no price)
  const struct {
    uint16_t type;
    std::function<int(const std::string&)> count, last;
  } answers[] = {
      {0x0301, [](const std::string& a) { return U16(a, 16); },
       [](const std::string& a) { return I32(a, 208 + 8 * (U16(a, 16) - 1)); }},
      {0x0302, [](const std::string& a) { return U16(a, 16); }, [](const std::string& a) { return I32(a, 44 + 12); }},
      {0x0303, [](const std::string& a) { return U16(a, 16); }, nullptr},
      {0x060B, [](const std::string& a) { return U16(a, 16); }, nullptr},
      {0x0304, [](const std::string& a) { return U16(a, 188); },
       [](const std::string& a) { return I32(a, 192 + 20 * (U16(a, 188) - 1)); }},
      {0x0305, [](const std::string& a) { return I32(a, 204); },
       [](const std::string& a) { return I32(a, 208 + 24 * (I32(a, 204) - 1) + 4); }},
      {0x0601, [](const std::string& a) { return I32(a, 16); },
       [](const std::string& a) { return I32(a, 20 + 24 * (I32(a, 16) - 1) + 4); }},
      {0x0606, [](const std::string& a) { return I32(a, 16) + 1; }, [](const std::string& a) { return I32(a, 28); }},
      {0x0608, [](const std::string& a) { return I32(a, 24); },
       [](const std::string& a) { return I32(a, 28 + 58 * (I32(a, 24) - 1) + 6); }},
      {0x0901, [](const std::string& a) { return int(a.size() - 148) / 24; },
       [](const std::string& a) { return I32(a, a.size() - 24 + 12); }},
  };
  auto check = [&](int minutes) {
    SCOPED_TRACE(std::to_string(minutes) + " minutes");
    for (const auto& t : answers) {
      SCOPED_TRACE(t.type);
      const std::string a = Ask(t.type, 0x6101, "AU9999");
      ASSERT_GE(a.size(), 20u);
      ASSERT_EQ(minutes, t.count(a));
      if (t.last) {
        EXPECT_EQ(trend[size_t(minutes - 1)].price, t.last(a));
      }
    }
    const std::string holding = Ask(0x060B, 0x6101, "AU9999");
    int64_t volume = 0;
    for (int i = 0; i < minutes; ++i) volume += trend[size_t(i)].volume;
    EXPECT_EQ(volume, I32(holding, 20 + 4 * (minutes - 1))) << "the day's volume so far";
    EXPECT_EQ(volume, I32(Ask(0x0301, 0x6101, "AU9999"), 44 + 16)) << "the trend's quote";
  };
  check(points);
  // real-time pushes, then trend pushes, then real-time pushes again: each
  // goes on after the minute the one before ended with
  int next = points;
  for (const uint16_t type : {0x0A01, 0x0A06, 0x0A01}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(SendAll(fd_, Frame(CodeRequest(type, {{0x6101, "AU9999"}}))));
    for (int n = 0; n < pushes; ++n, ++next) {
      std::string push;
      ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &push)) << n;
      ASSERT_EQ(type, U16(push, 0));
      ASSERT_EQ(1, I32(push, 16));
      EXPECT_EQ(next, U16(push, type == 0x0A01 ? 20 + 8 : 20 + 12)) << "the minute";
      EXPECT_EQ(trend[size_t(next)].price, I32(push, type == 0x0A01 ? 20 + 32 + 12 : 20 + 16)) << n;
    }
    check(next);
  }
}

// The seconds records are the day's deals, one a trend point at the whole
// minute it stands at, dated MMDDhhmmss by the calendar day: the gold
// night's evening on the day before the trading day, from midnight on the
// day itself. Each carries its price four times, its volume and the amount
// a bar of it has (the deferred contract its open interest), and pages as
// the other records do.
TEST_F(QuoteServerMarket, TheSecondsRecordsAreTheDaysDealsDatedByTheirCalendarDay) {
  using namespace quotesrv_bars_after_pushes;
  constexpr int points = 245;
  Start(OldLastDayAfter, {"--exchange-day", "--trend-points", std::to_string(points)});
  const struct {
    const char* code;
    std::function<int64_t(const Point&, int64_t dealt)> amount;
  } cases[] = {
      {"AU9999", [](const Point& p, int64_t) { return int64_t(p.price) * p.volume * 100 / 100000; }},
      {"AUTD", nullptr},
  };
  const std::pair<size_t, uint32_t> stamps[] = {
      {0, 621200000u}, {1, 621200100u}, {239, 621235900u}, {240, 622000000u}, {244, 622000400u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<Point> trend = TrendOf(ReadFile(data_ + "/trend-" + c.code + ".txt"));
    ASSERT_EQ(661u, trend.size());
    std::string answer;
    ASSERT_TRUE(SendAll(fd_, Frame(MinuteBars(224, 0x6101, c.code))) && ReadQuoteFrame(fd_, 5000, &answer));
    EXPECT_EQ(0x0402, U16(answer, 0));
    const std::vector<Record> records = RecordsOf(answer);
    ASSERT_EQ(size_t(points), records.size());
    ASSERT_EQ(20u + 32 * points, answer.size());
    // a deferred contract's seconds keep its open interest after the deal
    int64_t dealt = 0, interest = 10000;
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      dealt += trend[i].volume;
      interest += 2 * quotesrv_gold_market::OpenedIn(int(i), trend[i].volume) - trend[i].volume;
      ASSERT_TRUE(r.open == trend[i].price && r.high == r.open && r.low == r.open && r.close == r.open) << i;
      ASSERT_EQ(trend[i].volume, r.volume) << i;
      ASSERT_EQ(c.amount ? c.amount(trend[i], dealt) : interest, r.amount) << i;
      ASSERT_EQ(0, r.value) << i;
    }
    for (const auto& [at, stamp] : stamps) EXPECT_EQ(stamp, records[at].date) << at;
  }
  // ten asked before the newest 240: the five oldest, 20:00 to 20:04
  std::string request = MinuteBars(224, 0x6101, "AU9999");
  const int32_t start = 240;
  memcpy(&request[24], &start, 4);
  request[28] = 10;
  std::string answer;
  ASSERT_TRUE(SendAll(fd_, Frame(request)) && ReadQuoteFrame(fd_, 5000, &answer));
  const std::vector<Record> page = RecordsOf(answer);
  ASSERT_EQ(5u, page.size()) << "the five before them";
  EXPECT_EQ(621200000u, page.front().date);
  EXPECT_EQ(621200400u, page.back().date);
}

namespace quotesrv_days_and_finance {

using quotesrv_finance::F32;
using quotesrv_requested_markets::CodeEntry;
using quotesrv_requested_markets::U16;

std::string WithCode(uint16_t type, uint16_t codeType, const std::string& code, const std::string& body) {
  std::string r = quotesrv_requested_markets::Request(type, body);
  r[8] = static_cast<char>(codeType & 0xFF), r[9] = static_cast<char>(codeType >> 8);
  memcpy(&r[10], code.data(), code.size());
  return r;
}

std::string DayRequest(uint16_t codeType, const std::string& code, int32_t day) {
  std::string body = CodeEntry(codeType, code);
  for (int i = 0; i < 4; ++i) body += static_cast<char>(static_cast<uint32_t>(day) >> (8 * i) & 0xFF);
  return WithCode(0x0304, codeType, code, body);
}

}  // namespace quotesrv_days_and_finance

// A day before today in the day trend answer is that day of the history:
// its date, the close of the day before as its previous close, and a whole
// trading day of minutes opening at the day's open, closing at its close,
// reaching its high and low and dealing its volume; the day after opens
// near it. Today's is the day's trend on the previous close.
TEST_F(QuoteServerMarket, ADayBeforeTodayIsThatDayOfTheHistoryWithItsOwnPreviousClose) {
  using namespace quotesrv_days_and_finance;
  Start(OldLastDayAfter, {"--stocks", "--trend-points", "120"});
  struct Case {
    uint16_t codeType;
    std::string code;
  } cases[] = {{0x6101, "AU9999"}, {0x1101, "600003"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::vector<Day> days = ServedDays(c.codeType, c.code);
    ASSERT_GE(days.size(), 4u);
    auto ask = [&](int32_t day) {
      std::string answer;
      EXPECT_TRUE(SendAll(fd_, Frame(DayRequest(c.codeType, c.code, day))) && ReadQuoteFrame(fd_, 5000, &answer));
      return answer;
    };
    int previousLast = 0;
    for (int back = 3; back >= 1; --back) {
      SCOPED_TRACE(back);
      const Day& day = days[days.size() - back];
      const Day& before = days[days.size() - back - 1];
      // asked by the days back and by the date alike
      for (const int32_t asked : {-back, day.date}) {
        const std::string a = ask(asked);
        ASSERT_GE(a.size(), 192u);
        EXPECT_EQ(day.date, I32(a, 16));
        EXPECT_EQ(before.close, I32(a, 20));
        const size_t n = U16(a, 188);
        ASSERT_EQ(241u, n) << "the whole day, not today's first minutes";
        ASSERT_EQ(192 + 20 * n, a.size());
        int high = 0, low = INT32_MAX;
        for (size_t i = 0; i < n; ++i) {
          high = std::max(high, I32(a, 192 + 20 * i));
          low = std::min(low, I32(a, 192 + 20 * i));
        }
        EXPECT_EQ(day.open, I32(a, 192));
        EXPECT_EQ(day.close, I32(a, 192 + 20 * (n - 1)));
        EXPECT_EQ(day.high, high);
        EXPECT_EQ(day.low, low);
        EXPECT_EQ(day.volume, I32(a, 192 + 20 * (n - 1) + 4)) << "the day's volume, counted up";
        EXPECT_EQ(high, I32(a, 28));
        EXPECT_EQ(low, I32(a, 32));
        EXPECT_EQ(day.close, I32(a, 36));
        if (previousLast) {
          EXPECT_LE(std::abs(I32(a, 192) - previousLast), std::max(previousLast / 50, 2)) << "joins the day before";
        }
      }
      previousLast = day.close;
    }
    const std::string today = ask(0);
    ASSERT_GE(today.size(), 192u);
    EXPECT_EQ(20260622, I32(today, 16));
    EXPECT_EQ(days.back().close, I32(today, 20)) << "today's previous close is the last day's close";
    EXPECT_EQ(120, U16(today, 188));
    EXPECT_LE(std::abs(I32(today, 192) - previousLast), std::max(previousLast / 50, 2));
  }
}

// The finance records of a share are half-year reports of the three years
// before today, the newest the finance table's own record and the older
// ones of the same shares with smaller amounts; an instrument without a
// finance record has none. The pushed latest figures (0x0801) come after
// the table and carry the same records.
TEST_F(QuoteServerMarket, TheFinanceRecordsAndThePushedFiguresAgreeWithTheFinanceTable) {
  using namespace quotesrv_days_and_finance;
  Start(OldLastDayAfter, {"--stocks", "--login-files", "--finance-update"});
  std::string table, update;
  for (int i = 0; i < 12 && update.empty(); ++i) {
    std::string frame;
    ASSERT_TRUE(ReadQuoteFrame(fd_, 5000, &frame));
    if (frame.size() >= 2 && U16(frame, 0) == 0x0505) table = frame;
    if (frame.size() >= 2 && U16(frame, 0) == 0x0801) update = frame;
  }
  ASSERT_FALSE(table.empty());
  ASSERT_FALSE(update.empty()) << "the latest figures after the table";
  const size_t shares = 8, tableRecord = 168, values = 39;
  auto tableValue = [&](size_t share, size_t v) { return F32(table, 420 + 20 + share * tableRecord + 12 + 4 * v); };
  ASSERT_EQ(shares, U16(update, 16));
  ASSERT_EQ(20 + 168 * shares, update.size());
  for (size_t k = 0; k < shares; ++k) {
    const size_t at = 20 + 168 * k;
    const std::string code = update.substr(at + 2, 6);
    SCOPED_TRACE(code);
    EXPECT_EQ(table.substr(420 + 20 + k * tableRecord, 8), update.substr(at, 8));
    EXPECT_EQ(1, I32(update, at + 8));
    for (size_t v = 0; v < values; ++v) EXPECT_EQ(tableValue(k, v), F32(update, at + 12 + 4 * v)) << v;

    const std::string records = [&] {
      std::string a;
      EXPECT_TRUE(SendAll(fd_, Frame(WithCode(2050, 0x1101, code, CodeEntry(0x1101, code)))) &&
                  ReadQuoteFrame(fd_, 5000, &a));
      return a;
    }();
    ASSERT_EQ(6, U16(records, 16));
    ASSERT_GE(records.size(), 20 + 160 * 6u);
    const int dates[6] = {20230630, 20231231, 20240630, 20241231, 20250630, 20251231};
    for (size_t r = 0; r < 6; ++r) {
      const size_t base = 20 + 160 * r;
      EXPECT_EQ(dates[r], I32(records, base));
      for (size_t v = 0; v < values; ++v) {
        const float newest = tableValue(k, v), value = F32(records, base + 4 + 4 * v);
        if (r == 5 || v < 11 || v >= 37) {
          EXPECT_EQ(newest, value) << r << " " << v;
        } else if (newest > 0) {
          EXPECT_LT(value, newest) << r << " " << v;
        }
      }
      if (r) {
        EXPECT_GT(F32(records, base + 4 + 4 * 11), F32(records, base - 160 + 4 + 4 * 11)) << "assets grow";
      }
    }
  }
  std::string gold;
  ASSERT_TRUE(SendAll(fd_, Frame(WithCode(2050, 0x6101, "AU9999", CodeEntry(0x6101, "AU9999")))) &&
              ReadQuoteFrame(fd_, 5000, &gold));
  EXPECT_EQ(0, U16(gold, 16)) << "no finance records of a gold contract";
}
