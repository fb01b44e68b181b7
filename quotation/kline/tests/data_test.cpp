#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>

#include "platform/idtable.h"
#include "quotation/foundation/helpers/Periods.h"
#include "quotation/kline/KLineData.h"
#include "quotation/kline/KLineRoad.h"

namespace {
CodeInfo Code(short type, const char* text) {
  CodeInfo code{};
  code.type = type;
  memcpy(code.code, text, strnlen(text, 6));
  return code;
}

KLineBar Bar(uint32_t date, int close, uint16_t flags = 0) {
  KLineBar bar{};
  bar.date = date;
  bar.open = bar.high = bar.low = bar.close = close;
  bar.volume = 10;
  bar.flags = flags;
  return bar;
}

// An answer packet: the 16-byte head, the count (and for 0x409 the new
// start), then 32-byte records.
std::vector<uint8_t> Answer(uint16_t type, uint8_t serial, uint32_t key, const CodeInfo& code,
                            const std::vector<KLineBar>& bars, int declared = INT32_MIN, int32_t newStart = 0) {
  std::vector<uint8_t> out(16, 0);
  memcpy(out.data(), &type, 2);
  out[2] = serial;
  memcpy(out.data() + 4, &key, 4);
  memcpy(out.data() + 8, &code, 8);
  int32_t n = declared == INT32_MIN ? static_cast<int32_t>(bars.size()) : declared;
  out.resize(20);
  memcpy(out.data() + 16, type == KLineType::NewStart ? &newStart : &n, 4);
  if (type == KLineType::RecordsWithStart) {
    out.resize(24);
    memcpy(out.data() + 20, &newStart, 4);
  }
  for (const KLineBar& bar : bars) {
    size_t at = out.size();
    out.resize(at + 32);
    memcpy(out.data() + at, &bar, 32);
  }
  return out;
}

std::vector<uint32_t> Dates(const std::vector<KLineBar>& bars) {
  std::vector<uint32_t> out;
  for (const KLineBar& bar : bars) out.push_back(bar.date);
  return out;
}
}  // namespace

TEST(KLineRequest, GoldenBytesOfTheRealTimeAndKLineRequests) {
  const CodeInfo code = Code(0x6000, "AU9999");
  const std::vector<uint8_t> realTime = BuildRealTimeRequest(code, 7, 0x11223344);
  const std::vector<uint8_t> expectRealTime = {0x01, 0x02, 7,   0,   0x44, 0x33, 0x22, 0x11, 0x00, 0x60,
                                               'A',  'U',  '9', '9', '9',  '9',  1,    0,    0,    0,
                                               0x00, 0x60, 'A', 'U', '9',  '9',  '9',  '9'};
  EXPECT_EQ(expectRealTime, realTime);

  KLineRoad road;
  road.SetMain(code, 6);
  const auto requests = road.BuildRequests(9, 20);
  ASSERT_EQ(1u, requests.size());
  const uint32_t key = road.Key();
  const std::vector<uint8_t> expect = {0x02,
                                       0x04,
                                       9,
                                       0,
                                       uint8_t(key),
                                       uint8_t(key >> 8),
                                       uint8_t(key >> 16),
                                       uint8_t(key >> 24),
                                       0x00,
                                       0x60,
                                       'A',
                                       'U',
                                       '9',
                                       '9',
                                       '9',
                                       '9',
                                       3,
                                       0,
                                       0,
                                       0,  // size 3, reserved
                                       1,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,  // multiplier, stored, start
                                       80,
                                       0,
                                       16,
                                       0,  // count 80, day records
                                       0x00,
                                       0x60,
                                       'A',
                                       'U',
                                       '9',
                                       '9',
                                       '9',
                                       '9',
                                       0,
                                       0,
                                       0,
                                       0};
  EXPECT_EQ(expect, requests[0]);
  EXPECT_EQ(road.Key(), key);
  EXPECT_EQ(static_cast<void*>(&road), platform::Resolve(key));
}

TEST(KLineRequest, CountsAreScaledIn32BitsAndClamped) {
  struct Case {
    int period, figureBars;
    uint16_t expect;
  } cases[] = {
      {5, 20, 960},       // 60 minutes: 80 bars of 12 five-minute records
      {6, 200, 200},      // days: the figure's own count
      {10, 1000, 32000},  // 36000 base records cap at 32000
      {10, 2000, 32000},  // 72000 would wrap to 6464 in 16 bits
      {8, 1092, 32760},   // just under the cap
      {8, 1093, 32000},   // just over it
      {8, 1092 / 30, 1080},
  };
  for (const Case& c : cases) {
    KLineRoad road;
    road.SetMain(Code(0x1000, "600000"), c.period);
    const auto requests = road.BuildRequests(1, c.figureBars);
    ASSERT_EQ(1u, requests.size());
    uint16_t count;
    memcpy(&count, requests[0].data() + 28, 2);
    EXPECT_EQ(c.expect, count) << c.period << " " << c.figureBars;
  }
  EXPECT_EQ(32000, ScaledRequestCount(2000, 36));
  EXPECT_EQ(32000, OverlayFirstCount(30000, 5000));
  KLineRoad refused;
  refused.SetMain(Code(0x1000, "600000"), 11);
  EXPECT_TRUE(refused.BuildRequests(1, 10).empty());
}

TEST(KLineRequest, FirstOverlayRequestCoversTheMainStartFromZero) {
  KLineRoad road;
  road.SetMain(Code(0x1000, "600000"), 6);
  road.AddOverlay(Code(0x1000, "000001"));
  road.Params().start = 150;
  road.Params().count = 100;
  auto requests = road.BuildRequests(1, 0);
  ASSERT_EQ(2u, requests.size());
  KLineRequestParams main, overlay;
  memcpy(&main, requests[0].data() + 20, 20);
  memcpy(&overlay, requests[1].data() + 20, 20);
  EXPECT_EQ(150, main.start);
  EXPECT_EQ(100, main.count);
  EXPECT_EQ(0, overlay.start);
  EXPECT_EQ(250, overlay.count);
  EXPECT_EQ(0, memcmp(overlay.code.code, "000001", 6));
  // The second time the overlay asks as the main instrument does.
  requests = road.BuildRequests(1, 0);
  memcpy(&overlay, requests[1].data() + 20, 20);
  EXPECT_EQ(150, overlay.start);
  EXPECT_EQ(100, overlay.count);
}

TEST(KLineAnswerTest, RecordCountsAreBoundedByTheAnswerLength) {
  const CodeInfo code = Code(0x1000, "600000");
  KLineAnswer answer;
  auto packet = Answer(KLineType::Records, 1, 5, code, {Bar(20260105, 10), Bar(20260106, 11)}, 1000000);
  ASSERT_TRUE(ReadKLineAnswer(packet.data(), packet.size(), answer));
  EXPECT_EQ(1000000, answer.declared);
  EXPECT_EQ(2u, answer.records.size());
  packet.resize(packet.size() - 1);  // a cut record is not read
  ASSERT_TRUE(ReadKLineAnswer(packet.data(), packet.size(), answer));
  EXPECT_EQ(1u, answer.records.size());
  packet = Answer(KLineType::Records, 1, 5, code, {Bar(20260105, 10)}, -7);
  ASSERT_TRUE(ReadKLineAnswer(packet.data(), packet.size(), answer));
  EXPECT_TRUE(answer.records.empty());
  packet = Answer(KLineType::RecordsWithStart, 1, 5, code, {Bar(20260105, 10)}, INT32_MIN, 321);
  ASSERT_TRUE(ReadKLineAnswer(packet.data(), packet.size(), answer));
  EXPECT_EQ(321, answer.newStart);
  ASSERT_EQ(1u, answer.records.size());
  EXPECT_EQ(20260105u, answer.records[0].date);
  EXPECT_EQ(0, answer.records[0].flags);
  EXPECT_FALSE(ReadKLineAnswer(packet.data(), 15, answer));
  packet[0] = 0x99;
  EXPECT_FALSE(ReadKLineAnswer(packet.data(), packet.size(), answer));
}

TEST(KLineMerge, DayRecordsKeepOnePerDateAndTheFirstKept) {
  std::vector<KLineBar> received;
  MergeDayRecords(received, {Bar(20260105, 10), Bar(0, 11), Bar(20260107, -1), Bar(20260230, 5), Bar(20260108, 12)});
  EXPECT_EQ((std::vector<uint32_t>{20260105, 20260108}), Dates(received));
  // An overlapping answer: records inside its range are replaced by it,
  // older and newer ones stay, equal dates keep the first.
  received = {Bar(20260101, 1), Bar(20260105, 5), Bar(20260106, 6), Bar(20260110, 10)};
  MergeDayRecords(received, {Bar(20260105, 50), Bar(20260106, 60), Bar(20260106, 61), Bar(20260108, 80)});
  EXPECT_EQ((std::vector<uint32_t>{20260101, 20260105, 20260106, 20260108, 20260110}), Dates(received));
  EXPECT_EQ(50, received[1].close);
  EXPECT_EQ(60, received[2].close);
  // An answer of only invalid records leaves the block.
  const auto before = Dates(received);
  MergeDayRecords(received, {Bar(20261301, 5)});
  EXPECT_EQ(before, Dates(received));
}

TEST(KLineMerge, MinuteServerRecordsReplaceStoredOnes) {
  const uint32_t d1 = PackDate(1, 2026, 1, 5, 9, 31), d2 = PackDate(1, 2026, 1, 5, 9, 32);
  EXPECT_GT(d1, 0x7FFFFFFFu);
  std::vector<KLineBar> received;
  MergeMinuteRecords(received, {Bar(d1, 10, BarFromStore), Bar(d2, 11, BarFromStore)});
  EXPECT_EQ((std::vector<uint32_t>{d1, d2}), Dates(received));
  // The server's record of d2 (unflagged) beats the stored one; a stored
  // record never beats a kept one.
  std::vector<KLineBar> answer = {Bar(d2, 21), Bar(d2, 22, BarFromStore)};
  MergeMinuteRecords(received, answer);
  ASSERT_EQ(2u, received.size());
  EXPECT_EQ(21, received[1].close);
  // An impossible minute date never enters.
  MergeMinuteRecords(received, {Bar(PackDate(1, 2026, 2, 30, 9, 0), 5), Bar(PackDate(1, 2026, 1, 5, 25, 0), 5)});
  EXPECT_EQ(2u, received.size());
}

TEST(KLineMerge, TrendBarsMergeRunsOfOneDirection) {
  std::vector<KLineBar> bars;
  const int closes[] = {10, 11, 11, 12, 9, 8};
  for (int i = 0; i < 6; ++i) {
    KLineBar bar = Bar(20260105 + i, closes[i]);
    bar.open = 100 + i;
    bar.high = closes[i] + 1;
    bar.low = closes[i] - 1;
    bar.amount = 1;
    bars.push_back(bar);
  }
  MergeTrendBars(bars);
  ASSERT_EQ(2u, bars.size());
  EXPECT_EQ(100, bars[0].open);
  EXPECT_EQ(12, bars[0].close);
  EXPECT_EQ(20260108u, bars[0].date);
  EXPECT_EQ(13, bars[0].high);
  EXPECT_EQ(9, bars[0].low);
  EXPECT_EQ(40u, bars[0].volume);
  EXPECT_EQ(4, bars[0].amount);
  EXPECT_EQ(104, bars[1].open);
  EXPECT_EQ(8, bars[1].close);
  EXPECT_EQ(20u, bars[1].volume);
  std::vector<KLineBar> none;
  MergeTrendBars(none);
  EXPECT_TRUE(none.empty());
}

TEST(KLineDates, NightRecordsAndValidity) {
  // the gold bourse's day (the night from 20:00, 9:00-11:30, 13:30-15:30)
  // and the default one (9:30-11:30, 13:00-15:00)
  const short exchange[22] = {1200, 1440, 0,  150, 540, 690, 810, 930, -1, -1, -1,
                              -1,   -1,   -1, -1,  -1,  -1,  -1,  -1,  -1, -1, -1};
  const short plain[22] = {570, 690, 780, 900, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  struct Case {
    const short* sections;
    uint32_t in, out;
  } cases[] = {
      {exchange, PackDate(1, 2026, 1, 15, 21, 0), PackDate(1, 2026, 1, 14, 21, 0)},
      {plain, PackDate(1, 2026, 1, 15, 21, 0), PackDate(1, 2026, 1, 14, 21, 0)},
      {exchange, PackDate(1, 2026, 1, 15, 13, 30), PackDate(1, 2026, 1, 15, 11, 30)},
      // 13:30 inside the afternoon: a bar of its own, not the morning's close
      {plain, PackDate(1, 2026, 1, 15, 13, 30), PackDate(1, 2026, 1, 15, 13, 30)},
      {nullptr, PackDate(1, 2026, 1, 15, 13, 30), PackDate(1, 2026, 1, 15, 13, 30)},
      {exchange, PackDate(1, 2026, 1, 15, 10, 0), PackDate(1, 2026, 1, 15, 10, 0)},
      {exchange, PackDate(1, 2026, 1, 15, 0, 0), PackDate(1, 2026, 1, 15, 0, 0)},
      {exchange, PackDate(1, 2026, 3, 1, 20, 1), PackDate(1, 2026, 2, 28, 20, 1)},
      // the night's opening minute is the night's, the minute before it the day's
      {exchange, PackDate(1, 2026, 3, 1, 20, 0), PackDate(1, 2026, 2, 28, 20, 0)},
      {exchange, PackDate(1, 2026, 3, 1, 19, 59), PackDate(1, 2026, 3, 1, 19, 59)},
      // the record's own year: a leap year's February, New Year's night
      {exchange, PackDate(1, 2024, 3, 1, 21, 0), PackDate(1, 2024, 2, 29, 21, 0)},
      {exchange, PackDate(1, 2027, 1, 1, 23, 59), PackDate(1, 2026, 12, 31, 23, 59)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, RedateNightRecord(c.in, c.sections)) << c.in;
  EXPECT_TRUE(IsValidDayDate(20240229));
  EXPECT_TRUE(IsValidDayDate(20260229));  // February allows 29 days in every year
  EXPECT_FALSE(IsValidDayDate(20260230));
  EXPECT_FALSE(IsValidDayDate(20260431));
  EXPECT_FALSE(IsValidDayDate(18991231));
  EXPECT_TRUE(IsValidMinuteDate(PackDate(1, 2026, 12, 31, 24, 60)));
  EXPECT_FALSE(IsValidMinuteDate(PackDate(1, 2026, 12, 31, 24, 61)));
}

TEST(KLineHistory, MoreHistoryCountByPeriod) {
  struct Case {
    int period, start, expect;
  } cases[] = {{4, 2000, 1000}, {4, 100, 600}, {6, 0, 100}, {10, 0, 3600}, {9, 0, 1000}, {6, 100000, 32000}};
  for (const Case& c : cases) {
    HistoryState state;
    state.start = c.start;
    EXPECT_EQ(c.expect, GetMoreHistoryCount(state, c.period)) << c.period;
    EXPECT_EQ(0, GetMoreHistoryCount(state, c.period)) << "pending";
  }
  HistoryState none;
  none.start = -1;
  EXPECT_EQ(0, GetMoreHistoryCount(none, 6));
}

TEST(KLineRoadTest, TakesOnlyCurrentAnswersOfItsOwnKeyAndItems) {
  const CodeInfo code = Code(0x1000, "600000");
  auto road = std::make_unique<KLineRoad>();
  road->SetMain(code, 6);
  road->BuildRequests(4, 0);
  road->BeginAsking(4);
  const uint32_t key = road->Key();
  const std::vector<KLineBar> bars = {Bar(20260105, 10), Bar(20260106, 11)};
  auto packet = Answer(KLineType::Records, 3, key, code, bars);  // stale serial
  EXPECT_EQ(-1, road->TakeAnswer(packet.data(), packet.size(), false));
  packet = Answer(KLineType::Records, 4, key + 1, code, bars);  // someone else's key
  EXPECT_EQ(-1, road->TakeAnswer(packet.data(), packet.size(), false));
  packet = Answer(KLineType::Records, 4, key, Code(0x1000, "600001"), bars);  // not an item
  EXPECT_EQ(-1, road->TakeAnswer(packet.data(), packet.size(), false));
  EXPECT_TRUE(road->Items()[0].received.empty());

  packet = Answer(KLineType::Records, 4, key, code, bars);
  EXPECT_EQ(0, road->TakeAnswer(packet.data(), packet.size(), false));
  EXPECT_EQ(2u, road->Items()[0].received.size());
  EXPECT_EQ(2, +road->Params().start);
  packet = Answer(KLineType::NewStart, 4, key, code, {}, INT32_MIN, 77);
  road->TakeAnswer(packet.data(), packet.size(), false);
  EXPECT_EQ(77, +road->Params().start);
  packet = Answer(KLineType::NoOlder, 4, key, code, {});
  road->TakeAnswer(packet.data(), packet.size(), false);
  EXPECT_EQ(-1, +road->Params().start);
  EXPECT_EQ(0, GetMoreHistoryCount(road->History(), 6));

  // A page's or the frame's batch that asks for the road's records again
  // under its own serial leaves the answers on their way under the first
  // the road's own; a serial it never asked under stays stale, and a new
  // asking makes the earlier ones stale.
  road->AddAsked(6);
  packet = Answer(KLineType::Records, 4, key, code, {Bar(20260107, 12)});
  EXPECT_EQ(0, road->TakeAnswer(packet.data(), packet.size(), false));
  packet = Answer(KLineType::Records, 6, key, code, {Bar(20260108, 13)});
  EXPECT_EQ(0, road->TakeAnswer(packet.data(), packet.size(), false));
  packet = Answer(KLineType::Records, 5, key, code, {Bar(20260109, 14)});
  EXPECT_EQ(-1, road->TakeAnswer(packet.data(), packet.size(), false));
  EXPECT_EQ(4u, road->Items()[0].received.size());
  road->BeginAsking(7);
  packet = Answer(KLineType::Records, 4, key, code, {Bar(20260109, 14)});
  EXPECT_EQ(-1, road->TakeAnswer(packet.data(), packet.size(), false));
  road->BeginAsking(4);

  // Stored records are flagged and counted, and do not move start.
  packet = Answer(KLineType::Records, 4, key, code, {Bar(20260102, 9)});
  EXPECT_EQ(0, road->TakeAnswer(packet.data(), packet.size(), true));
  EXPECT_EQ(1, +road->Params().storedCount);
  EXPECT_EQ(BarFromStore, road->Items()[0].received[0].flags);
  EXPECT_TRUE(road->LastFromLocalStore());

  // A late answer to a road that is gone reaches nothing, even when a new
  // road takes the same address.
  road.reset();
  KLineRoad next;
  next.SetMain(code, 6);
  next.BeginAsking(4);
  packet = Answer(KLineType::Records, 4, key, code, bars);
  EXPECT_EQ(-1, next.TakeAnswer(packet.data(), packet.size(), false));
  EXPECT_NE(key, next.Key());
}

// The server dates a night bar by the trading day: every period built of
// minute records moves it back a day, so that the night comes first.
TEST(KLineRoadTest, NightInstrumentsAreRedatedInEveryPeriodOfMinutesAndSpotVolumesCleared) {
  const CodeInfo code = Code(0x6100, "AGTD");
  const std::vector<uint32_t> served = {PackDate(1, 2026, 1, 15, 21, 0), PackDate(1, 2026, 1, 15, 0, 0),
                                        PackDate(1, 2026, 1, 15, 15, 30)};
  const std::vector<uint32_t> redated = {PackDate(1, 2026, 1, 14, 21, 0), PackDate(1, 2026, 1, 15, 0, 0),
                                         PackDate(1, 2026, 1, 15, 15, 30)};
  struct Case {
    int period;
    MultiPeriodSetting multi;
    bool moved;
  } cases[] = {{1, {}, true},
               {2, {}, true},
               {3, {}, true},
               {5, {}, true},
               {10, {}, true},
               {9, {1, 10, 5, 3}, true},
               {9, {2, 10, 5, 3}, false}};
  for (const Case& c : cases) {
    KLineRoad road;
    road.SetMultiPeriod(c.multi);
    road.SetMain(code, c.period);
    road.BuildRequests(1, 0);
    road.BeginAsking(1);
    std::vector<KLineBar> bars;
    for (uint32_t date : served) bars.push_back(Bar(date, 10));
    auto packet = Answer(KLineType::Records, 1, road.Key(), code, bars);
    ASSERT_EQ(0, road.TakeAnswer(packet.data(), packet.size(), false)) << c.period;
    EXPECT_EQ(c.moved ? redated : served, Dates(road.Items()[0].received)) << c.period << " " << c.multi.kind;
  }
  // day bars keep their dates
  KLineRoad days;
  days.SetMain(code, 6);
  days.BuildRequests(1, 0);
  days.BeginAsking(1);
  auto packet = Answer(KLineType::Records, 1, days.Key(), code, {Bar(20260115, 10)});
  ASSERT_EQ(0, days.TakeAnswer(packet.data(), packet.size(), false));
  EXPECT_EQ((std::vector<uint32_t>{20260115}), Dates(days.Items()[0].received));

  // the international spot kind and the foreign-exchange class keep no
  // volumes; a gold contract of the spot bourse keeps its own
  const struct {
    CodeInfo code;
    uint32_t volume;
  } spotDays[] = {{Code(0x6300, "AU9999"), 0}, {Code(0x8100, "EURUSD"), 0}, {Code(0x6101, "AU9999"), 10}};
  KLineRoad road;
  for (const auto& day : spotDays) {
    road.SetMain(day.code, 6);
    road.BuildRequests(1, 0);
    road.BeginAsking(1);
    packet = Answer(KLineType::Records, 1, road.Key(), day.code, {Bar(20260105, 10)});
    ASSERT_EQ(0, road.TakeAnswer(packet.data(), packet.size(), false)) << day.code.GetCode();
    EXPECT_EQ(day.volume, road.Items()[0].received[0].volume) << day.code.GetCode();
  }
}

namespace {
time_t At(int year, int month, int day, int hour, int minute) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}
RealTimeQuote Quote(int newest, uint32_t volume, int amount) {
  RealTimeQuote q;
  q.open = 100;
  q.high = 130;
  q.low = 90;
  q.newest = newest;
  q.volume = volume;
  // a stock record's amount is a float
  const float value = static_cast<float>(amount);
  memcpy(&q.amountBits, &value, sizeof value);
  q.extra = 3;
  return q;
}
}  // namespace

TEST(KLinePush, DayBarsFromPushesAfterTheFirstRecordsTotals) {
  KLineRoad road;
  const CodeInfo code = Code(0x1000, "600000");
  road.SetMain(code, 6);
  road.Items()[0].received = {Bar(20261215, 110)};
  QuoteKind kind;
  kind.codeType = 0x1000;
  kind.volumeDivisor = 100;
  EXPECT_EQ(0, road.UpdateCurrentBar(Quote(120, 10000, 5000), At(2026, 12, 16, 10, 0), kind));
  EXPECT_EQ(1u, road.Items()[0].received.size());
  EXPECT_EQ(10000u, road.Totals().lastVolume);

  // A new day starts a bar from the quote's open, high, low and newest,
  // with the day's totals so far.
  EXPECT_EQ(1, road.UpdateCurrentBar(Quote(121, 12000, 7000), At(2026, 12, 16, 10, 1), kind));
  ASSERT_EQ(2u, road.Items()[0].received.size());
  EXPECT_EQ(110, road.Items()[0].received[0].close) << "the day before stays";
  KLineBar bar = road.Items()[0].received[1];
  EXPECT_EQ(20261216u, bar.date);
  EXPECT_EQ(100, bar.open);
  EXPECT_EQ(130, bar.high);
  EXPECT_EQ(121, bar.close);
  EXPECT_EQ(120u, bar.volume);  // 12000 in lots of 100
  EXPECT_EQ(7, bar.amount);     // 7000 * 1 / price unit 1000
  EXPECT_EQ(30, bar.extra);

  // The same day takes the day's totals as they stand, never adding them
  // to what the bar holds.
  RealTimeQuote later = Quote(125, 15000, 9000);
  later.high = 140;
  later.low = 80;
  EXPECT_EQ(1, road.UpdateCurrentBar(later, At(2026, 12, 16, 10, 2), kind));
  ASSERT_EQ(2u, road.Items()[0].received.size());
  bar = road.Items()[0].received[1];
  EXPECT_EQ(125, bar.close);
  EXPECT_EQ(140, bar.high);
  EXPECT_EQ(80, bar.low);
  EXPECT_EQ(150u, bar.volume);
  EXPECT_EQ(9, bar.amount);  // 9000 * 1 / price unit 1000

  // The next day's totals start again below the last ones: its bar holds
  // them, not a difference to the day before.
  EXPECT_EQ(1, road.UpdateCurrentBar(Quote(126, 3000, 2000), At(2026, 12, 17, 9, 31), kind));
  ASSERT_EQ(3u, road.Items()[0].received.size());
  EXPECT_EQ(150u, road.Items()[0].received[1].volume);
  EXPECT_EQ(20261217u, road.Items()[0].received[2].date);
  EXPECT_EQ(30u, road.Items()[0].received[2].volume);
  EXPECT_EQ(2, road.Items()[0].received[2].amount);
}

// The first pushes after the server's minute bars: a push of a later
// minute than the newest bar starts the next bar and leaves the server's
// bar as it was; one of the newest bar's minute, or a late one of an
// earlier minute, goes into the newest bar, which keeps its end.
TEST(KLinePush, PushesAfterTheServersMinuteBarsContinueOrFollowItsNewestBar) {
  struct Case {
    const char* what;
    int period;
    int day, hhmm;          // the server's newest bar (day of December)
    int pushDay, pushHhmm;  // the push's time (raised to its bar's end)
    bool starts;
  } cases[] = {
      {"the next minute", 1, 16, 1000, 16, 1001, true},
      {"the newest bar's minute", 1, 16, 1000, 16, 1000, false},
      {"a late minute", 1, 16, 959, 16, 958, false},
      {"the night after the afternoon's close", 1, 16, 1530, 16, 2000, true},
      {"the next five minutes", 2, 16, 1005, 16, 1010, true},
      {"the newest five minutes", 2, 16, 1005, 16, 1005, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLineRoad road;
    road.SetMain(Code(0x6101, "AUTD"), c.period);
    QuoteKind kind;
    kind.codeType = 0x6101;
    const uint32_t newest = PackDate(1, 2026, 12, c.day, c.hhmm / 100, c.hhmm % 100);
    KLineBar server = Bar(newest, 110);
    server.high = 112;
    server.low = 108;
    road.Items()[0].received = {Bar(newest - 1, 105), server};
    const time_t at = At(2026, 12, c.pushDay, c.pushHhmm / 100, c.pushHhmm % 100);
    EXPECT_EQ(0, road.UpdateCurrentBar(Quote(111, 5000, 0), at, kind)) << "the totals only";
    ASSERT_EQ(1, road.UpdateCurrentBar(Quote(120, 5007, 0), at, kind));
    const std::vector<KLineBar>& bars = road.Items()[0].received;
    ASSERT_EQ(c.starts ? 3u : 2u, bars.size());
    EXPECT_EQ(105, bars[0].close);
    if (c.starts) {
      EXPECT_EQ(newest, bars[1].date);
      EXPECT_EQ(110, bars[1].close);
      EXPECT_EQ(112, bars[1].high);
      EXPECT_EQ(10u, bars[1].volume);
      EXPECT_EQ(PackDate(1, 2026, 12, c.pushDay, c.pushHhmm / 100, c.pushHhmm % 100), bars[2].date);
      EXPECT_EQ(120, bars[2].open);
      EXPECT_EQ(120, bars[2].low);
      EXPECT_EQ(7u, bars[2].volume);
    } else {
      EXPECT_EQ(newest, bars[1].date);
      EXPECT_EQ(110, bars[1].open);
      EXPECT_EQ(120, bars[1].close);
      EXPECT_EQ(120, bars[1].high);
      EXPECT_EQ(108, bars[1].low);
      EXPECT_EQ(17u, bars[1].volume);
    }
  }
}

// The day's totals the pane's real-time answer gives with the server's
// bars are what the first push counts on from: its minute starts a bar of
// that minute's volume (without them it only records the totals). A kind
// whose pushes carry no volume, as the international spot kind, makes a
// bar of every push after the first.
TEST(KLinePush, TheFirstPushCountsOnFromTheRealTimeAnswersTotals) {
  const struct {
    const char* what;
    uint16_t type;
    bool answered;             // the real-time answer came before the pushes
    std::vector<size_t> bars;  // the bar count after each push
    uint32_t firstVolume;      // of the first pushed bar
  } cases[] = {
      {"answered", 0x6101, true, {3, 4, 5}, 7},
      {"answered with nothing dealt yet", 0x6101, true, {3, 4, 5}, 5007},
      {"not answered", 0x6101, false, {2, 3, 4}, 5},
      {"a kind without volumes", 0x6300, false, {2, 3, 4}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KLineRoad road;
    road.SetMain(Code(static_cast<short>(c.type), "AUTD"), 1);
    QuoteKind kind;
    kind.codeType = c.type;
    const uint32_t newest = PackDate(1, 2026, 12, 16, 10, 0);
    road.Items()[0].received = {Bar(newest - 1, 105), Bar(newest, 110)};
    road.BuildRequests(1, 0);
    const bool nothingDealt = std::string(c.what).find("nothing") != std::string::npos;
    if (c.answered) road.TakeRealTimeTotals(Quote(110, nothingDealt ? 0 : 5000, 0), kind);
    for (size_t n = 0; n < c.bars.size(); ++n) {
      const uint32_t total = 5007 + 5 * static_cast<uint32_t>(n);
      road.UpdateCurrentBar(Quote(120 + static_cast<int>(n), total, 0), At(2026, 12, 16, 10, 1 + static_cast<int>(n)),
                            kind);
      ASSERT_EQ(c.bars[n], road.Items()[0].received.size()) << "push " << n;
    }
    const std::vector<KLineBar>& bars = road.Items()[0].received;
    EXPECT_EQ(110, bars[1].close) << "the server's newest bar stays";
    EXPECT_EQ(c.firstVolume, bars[2].volume);
    EXPECT_EQ(c.type == 0x6300 ? 0u : 5u, bars.back().volume);
    EXPECT_EQ(122, bars.back().close);
  }
}

// A listed spot contract's stock record carries its amount as a float (in
// 10,000 yuan), a deferred contract's futures record its open interest as an
// integer: the day bar the pushes make keeps the one in thousands and the
// other as it is.
TEST(KLinePush, TheDayBarTakesTheSpotRecordsFloatAmountAndTheDeferredRecordsOpenInterest) {
  for (const char* name : {"AU9999", "AUTD"}) {
    SCOPED_TRACE(name);
    const CodeInfo code = Code(0x6101, name);
    const QuoteKind kind = MakeQuoteKind(code, 100, 1);
    const bool deferred = std::string(name) == "AUTD";
    ASSERT_EQ(deferred, kind.futuresLike);
    KLineRoad road;
    road.SetMain(code, 6);
    road.Items()[0].received = {Bar(20261215, 110)};
    RealTimeQuote q = Quote(120, 10000, 0);
    const float amount = 2990.5f;
    if (deferred) q.amountBits = 23719;
    else memcpy(&q.amountBits, &amount, sizeof amount);
    road.UpdateCurrentBar(q, At(2026, 12, 16, 10, 0), kind);
    q.volume = 12000;
    road.UpdateCurrentBar(q, At(2026, 12, 16, 10, 1), kind);
    q.volume = 13000;
    EXPECT_EQ(1, road.UpdateCurrentBar(q, At(2026, 12, 16, 10, 2), kind));
    ASSERT_EQ(2u, road.Items()[0].received.size());
    EXPECT_EQ(deferred ? 23719 : 29905, road.Items()[0].received[1].amount);
  }
}

// The pushes that come before the server's answer to the bars start no bar
// of their own, which would stand alone until the history came and stay as
// the newest bar after it; they give the totals the pushes after it count
// on from. An answer without bars lets the pushes begin them.
TEST(KLinePush, PushesBeforeTheHistoryStartNoBar) {
  const CodeInfo code = Code(0x6101, "AUTD");
  QuoteKind kind;
  kind.codeType = 0x6101;
  for (const bool withBars : {true, false}) {
    SCOPED_TRACE(withBars ? "the history" : "an answer without bars");
    KLineRoad road;
    road.SetMain(code, 6);
    road.BuildRequests(4, 0);
    road.BeginAsking(4);
    EXPECT_EQ(0, road.UpdateCurrentBar(Quote(120, 10000, 0), At(2026, 12, 16, 10, 0), kind));
    EXPECT_EQ(0, road.UpdateCurrentBar(Quote(121, 12000, 0), At(2026, 12, 16, 10, 1), kind));
    EXPECT_TRUE(road.Items()[0].received.empty());
    EXPECT_EQ(10000u, road.Totals().lastVolume) << "the first push's totals";
    std::vector<KLineBar> history;
    if (withBars) history = {Bar(20261214, 105), Bar(20261215, 110)};
    auto packet = Answer(KLineType::Records, 4, road.Key(), code, history);
    ASSERT_EQ(0, road.TakeAnswer(packet.data(), packet.size(), false));
    ASSERT_EQ(history.size(), road.Items()[0].received.size());
    EXPECT_EQ(1, road.UpdateCurrentBar(Quote(122, 13000, 0), At(2026, 12, 16, 10, 2), kind));
    const std::vector<KLineBar>& bars = road.Items()[0].received;
    ASSERT_EQ(history.size() + 1, bars.size());
    EXPECT_EQ(20261216u, bars.back().date);
    EXPECT_EQ(122, bars.back().close);
    EXPECT_EQ(13000u, bars.back().volume) << "the day's totals";
  }
}

TEST(KLinePush, MinuteBarsFollowThePackedMinute) {
  KLineRoad road;
  road.SetMain(Code(0x1000, "600000"), 1);
  road.Items()[0].answered = true;  // the server has no bars of it
  QuoteKind kind;
  kind.codeType = 0x1000;
  road.UpdateCurrentBar(Quote(120, 1000, 0), At(2026, 12, 16, 9, 30), kind);
  EXPECT_EQ(1, road.UpdateCurrentBar(Quote(120, 1010, 0), At(2026, 12, 16, 9, 30), kind));  // no bar yet: new
  EXPECT_EQ(1, road.UpdateCurrentBar(Quote(124, 1030, 0), At(2026, 12, 16, 9, 30), kind));  // same minute
  ASSERT_EQ(1u, road.Items()[0].received.size());
  EXPECT_EQ(124, road.Items()[0].received[0].high);
  EXPECT_EQ(120, road.Items()[0].received[0].low);
  EXPECT_EQ(30u, road.Items()[0].received[0].volume);
  EXPECT_EQ(PackDate(1, 2026, 12, 16, 9, 30), road.Items()[0].received[0].date);
  EXPECT_EQ(1, road.UpdateCurrentBar(Quote(119, 1040, 0), At(2026, 12, 16, 9, 31), kind));
  ASSERT_EQ(2u, road.Items()[0].received.size());
  EXPECT_EQ(119, road.Items()[0].received[1].open);
  EXPECT_EQ(10u, road.Items()[0].received[1].volume);

  KLineRoad slow;
  slow.SetMain(Code(0x1000, "600000"), 10);  // the 180-minute period ignores pushes
  slow.UpdateCurrentBar(Quote(120, 1000, 0), At(2026, 12, 16, 9, 30), kind);
  EXPECT_EQ(0, slow.UpdateCurrentBar(Quote(120, 1010, 0), At(2026, 12, 16, 9, 31), kind));
  EXPECT_TRUE(slow.Items()[0].received.empty());

  struct Case {
    int kind, minute, expect;
  } cases[] = {{2, 1, 5}, {2, 5, 5}, {2, 6, 10}, {4, 31, 60}, {10, 1, 180}, {6, 7, 7}, {1, 7, 7}};
  for (const Case& c : cases) EXPECT_EQ(c.expect, RaiseToBarEnd(c.minute, c.kind)) << c.kind << " " << c.minute;
}

TEST(KLinePush, InvertedPricesSkipRecordsWithoutPrices) {
  std::vector<KLineBar> bars = {Bar(20261216, 2000), KLineBar{}};
  bars[0].high = 4000;
  bars[0].low = 1000;
  InvertPrices(bars, 1000);
  EXPECT_EQ(500, bars[0].open);
  EXPECT_EQ(1000, bars[0].high);  // from the low
  EXPECT_EQ(250, bars[0].low);    // from the high
  EXPECT_EQ(0, bars[1].close);    // an inserted empty record stays empty
}

// Distances of packed dates in 100-nanosecond units, by the period's form
// (the minute form of 2026 lies above the signed 32-bit range), and the
// nearest record: the one of that date, else the nearest, the later on a tie.
TEST(KLineDates, DistancesAndTheNearestRecord) {
  const uint32_t minuteA = PackDate(1, 2026, 12, 17, 9, 31), minuteB = PackDate(1, 2026, 12, 17, 10, 1);
  ASSERT_GT(minuteA, 0x7FFFFFFFu);
  struct Case {
    int kind;
    uint32_t a, b;
    int64_t expected;
  } cases[] = {
      {1, minuteA, minuteB, 30 * 60 * 10000000LL},
      {10, minuteB, minuteA, 30 * 60 * 10000000LL},
      {6, 20261231, 20270101, 24 * 3600 * 10000000LL},
      {8, 20260101, 20260201, 31 * 24 * 3600 * 10000000LL},
      {6, 20260105, 20260105, 0},
      {11, 20260101, 20260201, 0},
      {0, 20260101, 20260201, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, PackedDateDistance(c.kind, c.a, c.b)) << c.kind << " " << c.a;
  // kind 9 of minutes carries the minute form; of seconds MMDDhhmmss, in the
  // year nearest the clock's time
  const time_t newYear = At(2027, 1, 1, 0, 0);
  struct MultiCase {
    int multiMode;
    uint32_t a, b;
    int64_t seconds;
  } multi[] = {
      {1, minuteA, minuteB, 30 * 60},
      {2, 1231235958u, 101000003u, 5},
      {2, 101000003u, 1231235958u, 5},
      {2, 1216100000u, 1216100100u, 60},
  };
  for (const MultiCase& c : multi)
    EXPECT_EQ(c.seconds * 10000000LL, PackedDateDistance(9, c.a, c.b, c.multiMode, newYear)) << c.a << " " << c.b;
  const std::vector<KLineBar> seconds = {Bar(1231235950u, 1), Bar(1231235955u, 2), Bar(101000000u, 3),
                                         Bar(101000010u, 4)};
  EXPECT_EQ(2, FindNearestDate(seconds, 1231235959u, 9, 2, newYear)) << "a second before midnight";
  EXPECT_EQ(1, FindNearestDate(seconds, 1231235956u, 9, 2, newYear));
  EXPECT_EQ(3, FindNearestDate(seconds, 101000006u, 9, 2, newYear));

  const std::vector<KLineBar> days = {Bar(20260105, 1), Bar(20260107, 2), Bar(20260109, 3), Bar(20260115, 4)};
  EXPECT_EQ(1, FindNearestDate(days, 20260107, 6));
  EXPECT_EQ(2, FindNearestDate(days, 20260108, 6)) << "a tie: the later";
  EXPECT_EQ(2, FindNearestDate(days, 20260111, 6));
  EXPECT_EQ(3, FindNearestDate(days, 20260301, 6));
  EXPECT_EQ(0, FindNearestDate(days, 20250101, 6));
  EXPECT_EQ(0, FindNearestDate({}, 20260107, 6));
}

// How an instrument's pushes are read: which ones carry float amounts and
// holdings, the volume divisor and the amount factor.
TEST(KLinePush, TheQuoteKindOfAnInstrument) {
  struct Case {
    uint16_t type;
    const char* code;
    int32_t recordLot;
    bool futuresLike, listedSpot;
    int divisor, factor;
  } cases[] = {
      {0x4100, "CU2601", 0, true, false, 1, 1},       // futures
      {0x5200, "GC2612", 0, true, false, 1, 1},       // foreign futures
      {0x5100, "HSI", 0, false, false, 1, 1},         // but kind 0x5100
      {0x6100, "AUTD", 0, true, false, 1, 1},         // a deferred gold contract
      {0x6100, "AU9999", 0, false, true, 1, 1},       // a listed spot contract
      {0x6100, "AU50", 0, false, true, 1, 1},         // compared over four bytes
      {0x6100, "AU100X", 0, false, true, 1, 1},       // over five
      {0x6300, "IAU", 0, false, false, 1, 1},         // kind 0x6300
      {0x8100, "EURUSD", 0, false, false, 1, 1},      // foreign exchange
      {0x1100, "000001", 0, false, false, 1, 100},    // a stock-market index
      {0x110A, "580001", 250, false, false, 250, 1},  // kind 10: the record's lot size
      {0x110A, "580002", 0, false, false, 1, 1},      // 0 becomes 1
      {0x1101, "600000", 0, false, false, 100, 1},    // the code's lot size
  };
  for (const Case& c : cases) {
    const QuoteKind kind = MakeQuoteKind(Code(static_cast<short>(c.type), c.code), 100, c.recordLot);
    EXPECT_EQ(c.futuresLike, kind.futuresLike) << c.code;
    EXPECT_EQ(c.listedSpot, kind.listedSpot) << c.code;
    EXPECT_EQ(c.divisor, kind.volumeDivisor) << c.code;
    EXPECT_EQ(c.factor, kind.amountFactor) << c.code;
    EXPECT_EQ(100, kind.priceUnit);
  }
}

// The multi-period of seconds: a bar goes on while fewer than the
// multiplier's seconds have passed since it started, dated MMDDhhmmss (of its
// newest quote). Of minutes the pushes make one-minute records, the base the
// pane builds its bars of; of days the day's record.
TEST(KLinePush, MultiPeriodBarsOfMinutesAndSeconds) {
  struct Case {
    int mode, multiplier;
    time_t step;            // seconds between the quotes
    std::vector<int> bars;  // the bar count after each quote
    uint32_t firstDate;
  } cases[] = {
      {1, 3, 60, {1, 2, 3, 4, 5, 6, 7}, PackDate(1, 2026, 12, 16, 10, 0)},
      {2, 3, 1, {1, 1, 1, 2, 2, 2, 3}, 1216100002u},
      {0, 10, 3600, {1, 1, 1, 1, 1, 1, 1}, 20261216u},
  };
  for (const Case& c : cases) {
    KLineRoad road;
    road.SetMain(Code(0x1101, "600000"), 9);
    road.Items()[0].answered = true;  // the server has no bars of it
    QuoteKind kind;
    kind.codeType = 0x1101;
    kind.multiMode = c.mode;
    kind.multiplier = c.multiplier;
    road.UpdateCurrentBar(Quote(120, 1000, 0), At(2026, 12, 16, 10, 0), kind);  // the totals only
    for (size_t i = 0; i < c.bars.size(); ++i) {
      road.UpdateCurrentBar(Quote(120 + static_cast<int>(i), 1010 + 10 * static_cast<uint32_t>(i), 0),
                            At(2026, 12, 16, 10, 0) + c.step * static_cast<time_t>(i), kind);
      EXPECT_EQ(static_cast<size_t>(c.bars[i]), road.Items()[0].received.size()) << c.mode << " quote " << i;
    }
    ASSERT_FALSE(road.Items()[0].received.empty());
    EXPECT_EQ(c.firstDate, road.Items()[0].received[0].date) << c.mode;
  }
}

// The first push after the server's bars of a longer period: the received
// records are the day or one-minute base records the pane builds the bars
// of (a multi-period of seconds shows its records as they come), and a push
// past the newest one starts the next; one of its day (minute, second) goes
// into it, a day record taking the day's totals as they stand.
TEST(KLinePush, PushesAfterTheServersBarsOfALongerPeriodStartOrContinueTheNewestBaseRecord) {
  struct Case {
    const char* what;
    int period, mode;
    uint32_t newest;  // the server's newest record
    time_t at;        // the pushes' time
    bool starts;
    uint32_t date;    // the newest record's date after the push
    uint32_t volume;  // and its volume
  } cases[] = {
      {"minutes: the next minute", 9, 1, PackDate(1, 2026, 12, 16, 10, 0), At(2026, 12, 16, 10, 1), true,
       PackDate(1, 2026, 12, 16, 10, 1), 7},
      {"minutes: the newest minute", 9, 1, PackDate(1, 2026, 12, 16, 10, 0), At(2026, 12, 16, 10, 0), false,
       PackDate(1, 2026, 12, 16, 10, 0), 17},
      {"seconds: a later second", 9, 2, 1216100000u, At(2026, 12, 16, 10, 0) + 5, true, 1216100005u, 7},
      {"seconds: the newest second", 9, 2, 1216100000u, At(2026, 12, 16, 10, 0), false, 1216100000u, 17},
      // the dates carry no year: the last second of the old year is before
      // the first of the new one
      {"seconds: the new year's", 9, 2, 1231235955u, At(2027, 1, 1, 0, 0) + 5, true, 101000005u, 7},
      {"seconds: the old year's last", 9, 2, 1231235955u, At(2026, 12, 31, 23, 59) + 55, false, 1231235955u, 17},
      {"days: the next day", 9, 0, 20261216, At(2026, 12, 17, 10, 0), true, 20261217, 5007},
      {"days: the newest day", 9, 0, 20261216, At(2026, 12, 16, 14, 0), false, 20261216, 5007},
      {"week: the next day", 7, 0, 20261216, At(2026, 12, 17, 10, 0), true, 20261217, 5007},
      {"week: the newest day", 7, 0, 20261216, At(2026, 12, 16, 14, 0), false, 20261216, 5007},
      {"month: the next day", 8, 0, 20261216, At(2026, 12, 17, 10, 0), true, 20261217, 5007},
      {"month: the next month", 8, 0, 20261231, At(2027, 1, 4, 10, 0), true, 20270104, 5007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLineRoad road;
    road.SetMain(Code(0x1101, "600000"), c.period);
    QuoteKind kind;
    kind.codeType = 0x1101;
    kind.multiMode = c.mode;
    kind.multiplier = 3;
    KLineBar server = Bar(c.newest, 110);
    server.volume = 10;
    road.Items()[0].received = {Bar(c.newest - 1, 105), server};
    road.BuildRequests(1, 0);  // the pushes' bar start begins anew with the request
    EXPECT_EQ(0, road.UpdateCurrentBar(Quote(111, 5000, 0), c.at, kind)) << "the totals only";
    ASSERT_EQ(1, road.UpdateCurrentBar(Quote(120, 5007, 0), c.at, kind));
    const std::vector<KLineBar>& bars = road.Items()[0].received;
    ASSERT_EQ(c.starts ? 3u : 2u, bars.size());
    EXPECT_EQ(105, bars[0].close);
    if (c.starts) {
      EXPECT_EQ(c.newest, bars[1].date) << "the server's record stays";
      EXPECT_EQ(110, bars[1].close);
      EXPECT_EQ(10u, bars[1].volume);
    }
    EXPECT_EQ(c.date, bars.back().date);
    EXPECT_EQ(120, bars.back().close);
    EXPECT_EQ(c.volume, bars.back().volume);
  }
}

// Where the server sends the week's bars themselves, a push inside the week
// adds what was dealt since the last push, the next day's totals once.
TEST(KLinePush, AServersWeekBarAddsThePushedVolumeOnce) {
  struct OptionGuard {
    OptionGuard() { ServerOptions::Set(SavedPeriodsOption); }
    ~OptionGuard() { ServerOptions::Set(0); }
  } option;
  KLineRoad road;
  road.SetMain(Code(0x1101, "600000"), 7);
  QuoteKind kind;
  kind.codeType = 0x1101;
  KLineBar week = Bar(20261215, 110);  // Tuesday
  week.volume = 900;
  road.Items()[0].received = {week};
  road.UpdateCurrentBar(Quote(111, 5000, 0), At(2026, 12, 16, 10, 0), kind);  // the totals only
  struct Step {
    int day;
    uint32_t total, volume;
  } steps[] = {{16, 5007, 907}, {16, 5010, 910}, {17, 40, 950}, {17, 45, 955}};
  for (const Step& step : steps) {
    ASSERT_EQ(1, road.UpdateCurrentBar(Quote(120, step.total, 0), At(2026, 12, step.day, 10, 1), kind));
    ASSERT_EQ(1u, road.Items()[0].received.size()) << step.day;
    EXPECT_EQ(step.volume, road.Items()[0].received[0].volume) << step.day << " " << step.total;
  }
}

// The records of a multi-period of minutes carry minute dates and are merged
// as day periods are: a date valid in either form enters, one per date.
TEST(KLineMerge, DayMergesTakeTheMinuteDatesOfAMultiPeriod) {
  std::vector<KLineBar> received;
  MergeDayRecords(received, {Bar(PackDate(1, 2026, 3, 2, 10, 0), 50), Bar(PackDate(1, 2026, 13, 2, 10, 1), 51),
                             Bar(PackDate(1, 2026, 3, 2, 10, 1), 52)});
  ASSERT_EQ(2u, received.size()) << "month 13 stays out";
  MergeDayRecords(received, {Bar(PackDate(1, 2026, 3, 2, 10, 1), 60), Bar(PackDate(1, 2026, 3, 2, 10, 2), 61)});
  ASSERT_EQ(3u, received.size());
  EXPECT_EQ(50, received[0].close);
  EXPECT_EQ(60, received[1].close) << "the answer's record of a date it covers";
  EXPECT_EQ(61, received[2].close);
}

// The records of a multi-period of seconds carry MMDDhhmmss: they enter the
// day merges when their month, day and clock are possible, one per date.
TEST(KLineMerge, DayMergesTakeTheSecondDatesOfAMultiPeriod) {
  const struct {
    uint32_t date;
    bool enters;
  } cases[] = {
      {1216100002u, true},  {1231245960u, true},  {229000000u, true},    {101000000u, true},
      {1332100000u, false}, {230100000u, false},  {1216106100u, false},  {1216100061u, false},
      {1216250000u, false}, {1200100000u, false}, {1000000u - 1, false},
  };
  for (const auto& c : cases) {
    std::vector<KLineBar> received;
    MergeDayRecords(received, {Bar(c.date, 50)});
    EXPECT_EQ(c.enters ? 1u : 0u, received.size()) << c.date;
  }
  std::vector<KLineBar> received;
  MergeDayRecords(received, {Bar(1216100000u, 50), Bar(1216100003u, 51)});
  MergeDayRecords(received, {Bar(1216100003u, 60), Bar(1216100006u, 61)});
  ASSERT_EQ(3u, received.size());
  EXPECT_EQ(60, received[1].close) << "the answer's record of a date it covers";
  EXPECT_EQ(1216100006u, received[2].date);
}

// Over New Year the seconds of 31 December come before those of 1 January:
// the merge orders them by their times in the year nearest the clock's, and
// an answer over midnight replaces the records it covers.
TEST(KLineMerge, SecondsOverNewYearKeepTheirOrder) {
  const time_t near = At(2027, 1, 1, 0, 1);
  std::vector<KLineBar> received = {Bar(1231235950u, 50), Bar(1231235955u, 51)};
  MergeDayRecords(received, {Bar(101000005u, 52), Bar(101000010u, 53)}, near);
  MergeDayRecords(received, {Bar(1231235955u, 61), Bar(101000005u, 62)}, near);
  std::vector<uint32_t> dates;
  std::vector<int> closes;
  for (const KLineBar& bar : received) dates.push_back(bar.date), closes.push_back(bar.close);
  EXPECT_EQ((std::vector<uint32_t>{1231235950u, 1231235955u, 101000005u, 101000010u}), dates);
  EXPECT_EQ((std::vector<int>{50, 61, 62, 53}), closes) << "the answer's records of the seconds it covers";
}
