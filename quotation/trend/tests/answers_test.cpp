// The trend pane's requests, and the answers and pushes that fill its arrays.
#include <gtest/gtest.h>

#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/trend/tests/shared_source_probe.h"
#include "quotation/trend/tests/support.h"

namespace {

using AnswersTest = TrendFixture;

// The type is the packet's first two bytes, low byte first: 0x01 0x03 reads as 0x0301.
uint16_t TypeOf(const Bytes& packet) { return static_cast<uint16_t>(packet[0] | packet[1] << 8); }

// The answer carries cumulative volumes and the pane stores differences. The totals 0, 0, 10, 30,
// 25, 45 give 10 at minute 2 and first 20 at minute 3. The fall to 25 takes those 20 back, so
// minute 4 counts from 10 and gets 15, and minute 5 gets 45 - 25 = 20.
TEST_F(AnswersTest, TheMinuteTrendFillsPricesVolumesAndAverages) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  // no trade for two minutes, then trades; the cumulative volume falls at minute 4
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 1010, 990,
                    {{0, 0}, {0, 0}, {1002, 10}, {1004, 30}, {1006, 25}, {1008, 45}}));
  // The arrays are sized for the whole day of 241 points, while the count follows the six points
  // that came.
  ASSERT_EQ(p->m_nCapacity, 241);
  ASSERT_EQ(p->m_nCount, 6);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(p->m_pPoints[i].lPrice, 1000) << "before the first trade the price is the previous close, " << i;
    EXPECT_EQ(p->m_pAvgPrice[i], 1000) << "and so is the average, " << i;
  }
  EXPECT_EQ(p->m_pVolume[2], 10);
  EXPECT_EQ(p->m_pVolume[3], 0) << "the point before the drop gives its volume back";
  EXPECT_EQ(p->m_pVolume[4], 15) << "counted from the total without the point before";
  EXPECT_EQ(p->m_pVolume[5], 20);
  EXPECT_EQ(p->m_pAvgPrice[2], 1002);
  EXPECT_EQ(p->m_lRefPrice, 1000);
  EXPECT_EQ(p->m_pTrendFigure->pointCount, 6);
}

// The shared source must follow whichever pane was fed last. Its records are derived from the
// pane's arrays: the price divided by 1000, the volume by the pane's volume unit, and the date
// from the digits of time format 0.
TEST_F(AnswersTest, TheMinuteRecordsBecomeTheSharedFormulaSourceUnderThePanesInstrument) {
  CCutStockTrend* gold = MakePane(StockOf(SpotType, "AU9999"));
  EXPECT_EQ(gold->BuildCalcDays(0), 0) << "refused without points";
  // Feeding has to be enough to fill the source, because both direct calls of BuildCalcDays in
  // this test are refused ones.
  Feed(MinuteAnswer(0x0301, *gold, gold->m_pStock->codeInfo, 1000, 1010, 990, {{1002, 100}, {1004, 300}, {1006, 600}}));
  EXPECT_EQ(gold->BuildCalcDays(-1), 0) << "refused before the first point";
  SharedSourceState state = ReadSharedSource();
  EXPECT_EQ(state.codeType, SpotType);
  EXPECT_EQ(state.code, "AU9999") << "the source is the pane's instrument, not an empty one";
  ASSERT_EQ(state.barCount, 3);
  // The size is asserted before the loop indexes the vector, so a short source fails here and is
  // not read past its end.
  ASSERT_EQ(state.closes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(state.closes[i], gold->m_pPoints[i].lPrice / 1000.0) << i;
    EXPECT_DOUBLE_EQ(state.volumes[i], static_cast<double>(gold->m_pVolume[i]) / gold->m_nVolumeUnit) << i;
    EXPECT_DOUBLE_EQ(state.dates[i], atoi(gold->GetPointTimeText(i, 0))) << i;
  }
  // a push of the next minute gives the source one more record
  Feed(RealTimePush({{gold->m_pStock->codeInfo, 3, 1010, 990, 1008, 700}}));
  EXPECT_EQ(ReadSharedSource().barCount, gold->m_nCount);
  // another instrument's answer moves the source to that instrument
  CCutStockTrend* silver = MakePane(StockOf(SpotType, "AG9999"));
  Feed(MinuteAnswer(0x0301, *silver, silver->m_pStock->codeInfo, 5000, 5010, 4990, {{5002, 10}, {5004, 30}}));
  state = ReadSharedSource();
  EXPECT_EQ(state.code, "AG9999");
  EXPECT_EQ(state.barCount, 2);
}

// One pane takes the cases in turn, so the answer cut in its head must leave it at 0 points, not
// at the 3 of the case before. A count beyond the packet's length is cut down to the points that
// are really there.
TEST_F(AnswersTest, AnswerCountsAreCheckedAgainstTheLength) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  struct Case {
    const char* name;
    Bytes answer;
    int count;
  } cases[] = {
      {"minute trend claiming 241 points with 3",
       MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1, 1}, {2, 2}, {3, 3}}, 241), 3},
      {"minute trend cut inside its head", MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1, 1}}), 0},
      {"buy and sell claiming a negative count", PairAnswer(*p, code, {{1, 2}}), 0},
  };
  // The quote of a minute answer starts at byte 44 and runs for 112 bytes, so 60 bytes end inside
  // it and before the first point.
  cases[1].answer.resize(60);
  // Bytes 16 and 17 hold the count, low byte first: 0xFB 0xFF is 0xFFFB, which is -5 as a signed
  // 16-bit number.
  cases[2].answer[16] = 0xFB;
  cases[2].answer[17] = 0xFF;
  for (const Case& c : cases) {
    Feed(c.answer);
    EXPECT_EQ(p->m_nCount, c.count) << c.name;
  }
  // a tick answer claiming a billion ticks allocates only what it holds
  p->AddStyle(TrendStyle::Tick);
  // In tick mode the capacity follows the ticks received and not the 241 minutes of a day, so a
  // claimed count taken at its word would size the arrays for a billion entries.
  Feed(TickAnswer(*p, code, 1000, {{0, {1001, 5}}, {1, {1002, 9}}}, 1000000000));
  EXPECT_EQ(p->m_nCount, 2);
  EXPECT_EQ(p->m_nCapacity, 2);
}

TEST_F(AnswersTest, AnswersOfAnotherKeyOrSerialAreIgnored) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  // The second object shares the view and the stock with the pane, so the request key is what
  // tells their answers apart.
  CCutStockTrend other(RECT{}, &view, p->m_pStock, 0x3000);
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, other, code, 1000, 0, 0, {{1001, 1}}));
  EXPECT_EQ(p->m_nCount, 0) << "another object's key";
  Bytes stale = MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1001, 1}});
  // Byte 2 holds the low byte of the request serial. Adding one makes it differ from the expected
  // one even when it wraps from 255 to 0.
  stale[2] = static_cast<uint8_t>(stale[2] + 1);
  Feed(stale);
  EXPECT_EQ(p->m_nCount, 0) << "an earlier serial";
}

// The pane has to compare an answer with the serial of its own latest request, not with the global
// one, which moves on whenever somebody else asks.
TEST_F(AnswersTest, TheAnswersOfThePanesNewestRequestsStayItsAfterOthersAsked) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  p->RequestData();
  // Built between the two requests on purpose: an answer takes the serial current when it is
  // built, so this one belongs to the first request and the next one to the second.
  const Bytes older = MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1001, 1}});
  p->RequestData();
  const Bytes newest = MinuteAnswer(0x0301, *p, code, 1000, 1003, 1002, {{1002, 1}, {1003, 2}});
  AdvanceRequestSerial(1);  // another page asks for its data before the answers come
  Feed(older);
  EXPECT_EQ(p->m_nCount, 0) << "an answer of an earlier request";
  Feed(newest);
  ASSERT_EQ(p->m_nCount, 2) << "the answer of the pane's newest request";
  EXPECT_EQ(p->m_pPoints[1].lPrice, 1003);
}

TEST_F(AnswersTest, BuySellPairsAndHoldingsWithLeadingZeros) {
  CCutStockTrend* p = MakePane(StockOf(DeferredType, "AUTD"));
  const CodeInfo code = p->m_pStock->codeInfo;
  // 120000 and 80000 do not fit into 16 bits, so a pair read with narrow fields would fail here.
  Feed(PairAnswer(*p, code, {{120000, 80000}, {5, 7}}));
  EXPECT_EQ(p->m_pBuyVolume[0], 120000);
  EXPECT_EQ(p->m_pSellVolume[1], 7);
  EXPECT_EQ(p->m_pBuySellFigure->pointCount, 2);
  // The first two zeros are filled backwards from 500, and the fourth value is filled forwards
  // from the third.
  Feed(HoldingAnswer(*p, code, {0, 0, 500, 0, 700}));
  EXPECT_EQ(std::vector<int32_t>(p->m_pHolding.begin(), p->m_pHolding.begin() + 5),
            (std::vector<int32_t>{500, 500, 500, 500, 700}))
      << "leading zeros take the first holding, a zero after one repeats it";
}

// The quote of the minute, tick and day answers starts with the previous
// close and holds no lot size: the volumes the user reads are in the
// instrument's lots, whatever the quote's later fields hold.
TEST_F(AnswersTest, TheVolumesOfTrendAnswersAreInTheInstrumentsLots) {
  AddTrendKinds(0x1100, {{0x1101, {"600000"}}});
  AddTrendMarket(0x4100, {"IF01"});
  struct Case {
    uint16_t type;
    const char* code;
    const char* volume;  // of 200 traded
  } cases[] = {{0x1101, "600000", "2"}, {0x4100, "IF01", "200"}};
  enum class Answer { Minutes, Ticks, Day };
  for (const Case& c : cases) {
    for (const Answer kind : {Answer::Minutes, Answer::Ticks, Answer::Day}) {
      const uint32_t style = kind == Answer::Ticks ? 0x3000 | TrendStyle::Tick
                             : kind == Answer::Day ? TrendStyle::SidePane
                                                   : 0;
      CCutStockTrend* p = MakePane(StockOf(c.type, c.code), style);
      const CodeInfo code = p->m_pStock->codeInfo;
      Bytes answer = kind == Answer::Ticks ? TickAnswer(*p, code, 1000, {{0, {1000, 100}}, {1, {1010, 300}}})
                     : kind == Answer::Day
                         ? DayAnswer(*p, code, 0, 1000, {{1000, 100}, {1010, 300}})
                         : MinuteAnswer(0x0301, *p, code, 1000, 1010, 990, {{1000, 100}, {1010, 300}});
      // the quote's fields past the previous close, high and low are busy
      const size_t quote = kind == Answer::Ticks ? 40 : kind == Answer::Day ? 24 : 44;
      // The quote begins at byte 40 for ticks, 24 for days and 44 for minutes. The loop starts 12
      // bytes into it, past three 4-byte fields, and ends where the quote's fields end, so the
      // points after it stay untouched.
      const size_t end = kind == Answer::Day ? 188 : quote + 112;
      // Sets the low byte of each later 4-byte field to 7. A pane that read its lot size from one
      // of them would then divide by a wrong number and miss the expected text.
      for (size_t at = quote + 12; at < end; at += 4) answer[at] = 7;
      Feed(answer);
      int shown = 0;
      const std::vector<CString> texts = p->PointInfoTexts(1, shown);
      // Must stop the test here, since back() on an empty vector is undefined. The volume is the
      // last of the texts.
      ASSERT_FALSE(texts.empty()) << c.code;
      EXPECT_EQ(texts.back(), CString(c.volume)) << c.code << " answer " << static_cast<int>(kind);
    }
  }
}

// The days of a multi-day pane count their volumes in the instrument's lots
// too, though no minute answer set them first.
TEST_F(AnswersTest, TheVolumesOfAMultiDayPaneAreInTheInstrumentsLots) {
  AddTrendKinds(0x1100, {{0x1101, {"600000"}}});
  AddTrendMarket(0x4100, {"IF01"});
  const struct {
    uint16_t type;
    const char* code;
    const char* volume;  // of 200 traded
  } cases[] = {{0x1101, "600000", "2"}, {0x4100, "IF01", "200"}};
  for (const auto& c : cases) {
    CCutStockTrend* p = MakePane(StockOf(c.type, c.code));
    p->AddStyle(TrendStyle::MultiDay);
    // DaysBase plus n asks for n earlier days, here one.
    p->OnCommand(TrendCommand::DaysBase + 1, &view);
    Feed(DayAnswer(*p, p->m_pStock->codeInfo, TradingDate - 1, 1000, {{1000, 100}, {1010, 300}, {1010, 300}}));
    int shown = 0;
    const std::vector<CString> texts = p->PointInfoTexts(1, shown);
    ASSERT_FALSE(texts.empty()) << c.code;
    EXPECT_EQ(texts.back(), CString(c.volume)) << c.code;
  }
}

// Four answer layouts feed the same arrays: ticks, a pushed tick, days and an index. A tick is
// written as its minute and then price and cumulative volume, and the minute ends up in lTag, so
// two ticks may share one.
TEST_F(AnswersTest, TicksDayAndIndexTrends) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"), 0x3000 | TrendStyle::Tick);
  const CodeInfo code = p->m_pStock->codeInfo;
  // The first tick has no price and takes the previous close, 1000. The third has no price and an
  // unchanged total of 4, so it repeats 1003.
  Feed(TickAnswer(*p, code, 1000, {{0, {0, 0}}, {0, {1003, 4}}, {2, {0, 4}}}));
  ASSERT_EQ(p->m_nCount, 3);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1000);
  EXPECT_EQ(p->m_pPoints[1].lTag, 0);
  EXPECT_EQ(p->m_pPoints[2].lPrice, 1003) << "a tick without trade repeats the one before";
  EXPECT_EQ(p->m_pVolume[1], 4);

  // a pushed tick of a contract: its holding is the int32 at 52, as in minute mode
  CCutStockTrend* contract = MakePane(StockOf(DeferredType, "AUTD"), 0x3000 | TrendStyle::Tick);
  Feed(TickAnswer(*contract, contract->m_pStock->codeInfo, 1000, {{0, {1001, 4}}}));
  // In tick mode a push adds one tick and fills no gap: the count goes from 1 to 2 although the
  // minute jumps from 0 to 3. The volume is 9 - 4 = 5.
  Feed(RealTimePush({{contract->m_pStock->codeInfo, 3, 1010, 990, 1004, 9, 7000}}));
  ASSERT_EQ(contract->m_nCount, 2);
  EXPECT_EQ(contract->m_pHolding[1], 7000);
  EXPECT_EQ(contract->m_pPoints[1].lTag, 3);
  EXPECT_EQ(contract->m_pVolume[1], 5);

  CCutStockTrend* side = MakePane(StockOf(SpotType, "AG9999"), TrendStyle::SidePane);
  // The totals 0, 10 and 30 leave 20 for the last point.
  Feed(DayAnswer(*side, side->m_pStock->codeInfo, 0, 900, {{0, 0}, {905, 10}, {907, 30}}));
  EXPECT_EQ(side->m_nCount, 3);
  EXPECT_EQ(side->m_pPoints[0].lPrice, 900) << "a day's first point without a price is its previous close";
  EXPECT_EQ(side->m_pVolume[2], 20);
  Bytes rate = DayAnswer(*side, side->m_pStock->codeInfo, 0, 900, {{901, 1}});
  // Changing the low byte of the type is enough, since both types share the high byte 0x03. The
  // layout stays that of a day answer, and the single point replaces the three held ones.
  rate[0] = 0x09;  // 0x0309
  Feed(rate);
  EXPECT_EQ(side->m_nCount, 1);
  Feed(IndexAnswer(*side, side->m_pStock->codeInfo, 900, {{0, 0}, {910, 5}}));
  EXPECT_EQ(side->m_nCount, 2);
  EXPECT_EQ(side->m_pPoints[1].lPrice, 910);
}

// The pane holds minutes 0 and 1 and the push is for minute 4, so minutes 2 and 3 must be made up:
// the last price, 1002, with no volume of any sort. The pushed minute gets the rest, 50 - 20 = 30.
TEST_F(AnswersTest, APushPastTheLastPointFillsFlatGapPoints) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1001, 10}, {1002, 20}}));
  // Planted so that gap points copied whole from the last minute would show 9 here and not 0.
  p->m_pBuyVolume[1] = 9;
  Feed(RealTimePush({{code, 4, 1010, 990, 1005, 50, 0, 3}}));
  ASSERT_EQ(p->m_nCount, 5);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(p->m_pPoints[i].lPrice, 1002) << i;
    EXPECT_EQ(p->m_pVolume[i], 0) << i;
    EXPECT_EQ(p->m_pBuyVolume[i], 0) << i;
    EXPECT_EQ(p->m_pSellVolume[i], 0) << i;
  }
  EXPECT_EQ(p->m_pPoints[4].lPrice, 1005);
  EXPECT_EQ(p->m_pVolume[4], 30);
  // The push was built with a bid volume of 3 for each of five levels, and 5 × 3 = 15.
  EXPECT_EQ(p->m_pBuyVolume[4], 15) << "the five bid volumes";
  // a push for a minute already held updates it
  Feed(RealTimePush({{code, 4, 1010, 990, 1006, 55, 0, 0}}));
  EXPECT_EQ(p->m_nCount, 5);
  EXPECT_EQ(p->m_pVolume[4], 35);
  // a push of another instrument, or with no entries, changes nothing
  Feed(RealTimePush({{StockOf(SpotType, "AG9999")->codeInfo, 6, 0, 0, 2000, 99}}));
  Feed(RealTimePush({}));
  EXPECT_EQ(p->m_nCount, 5);
}

// A trend push brings a running total for the whole pane, whatever minute it names. What exceeds
// the last total goes to the named minute: 35 - 30 = 5 makes minute 1 go from 10 to 15, while
// minute 2 keeps its 10.
TEST_F(AnswersTest, ATrendPushForAnEarlierMinuteChangesThatMinute) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1001, 10}, {1002, 20}, {1003, 30}}));
  // the gold market pushes its cumulative volume: 35 is 5 more
  Feed(TrendPushAnswer(code, 1, 1009, 35));
  EXPECT_EQ(p->m_pPoints[1].lPrice, 1009) << "the pushed minute";
  EXPECT_EQ(p->m_pVolume[1], 15);
  EXPECT_EQ(p->m_pPoints[2].lPrice, 1003) << "the newest minute keeps its price";
  EXPECT_EQ(p->m_pVolume[2], 10);
  // Counted from the 35 of the push before: 42 - 35 = 7. Minutes 3 and 4 are filled flat at 1003.
  Feed(TrendPushAnswer(code, 5, 1011, 42));
  EXPECT_EQ(p->m_nCount, 6);
  EXPECT_EQ(p->m_pPoints[4].lPrice, 1003);
  EXPECT_EQ(p->m_pVolume[5], 7);
}

// The settlement of 1050 is 5 % away from the previous close of 1000, inside the 20 % band. The
// difference is reported once and the reference price stays at 1000.
TEST_F(AnswersTest, ASettlementNearThePreviousCloseIsLoggedWhileTheMiddleLineStays) {
  StockUserInfo* stock = StockOf(DeferredType, "AUTD");
  stock->reserved = 1050;  // the settlement price, within 20 % of the previous close
  CCutStockTrend* p = MakePane(stock);
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 0, 0, {{1001, 10}}));
  Feed(RealTimePush({{code, 1, 1010, 990, 1005, 20}}));
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("该品种收到昨结有数据且不等于分时中线的数据，中线为：1000，品种昨结为:1050"),
            std::string::npos)
      << logLines[0];
  // Module, file and line are matched as plain text within the message, so a change to the wording
  // of the log entry breaks this test.
  EXPECT_NE(logLines[0].find("模块：DrawBaseLib  文件：.\\CutStockTrend.cpp 行：1535"), std::string::npos);
  EXPECT_EQ(p->m_lRefPrice, 1000);
}

// Follows one pane through requests, late and surplus days, labels, pushes, statistics and a cut
// in days. The rule behind all of it: the days lie oldest first in blocks of per points with
// today's block last, so today's minute m is at 2 * per + m while two days are kept.
TEST_F(AnswersTest, MultiDayKeepsTwoPreviousDaysInOneLayout) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  ASSERT_EQ(p->HandleKey(VK_DOWN, false, false, &view), 1);
  ASSERT_EQ(p->m_nPrevDays, 1);
  p->OnCommand(TrendCommand::DaysBase + 2, &view);
  ASSERT_EQ(p->m_nPrevDays, 2);
  posted.clear();
  p->RequestData();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 3u) << "today's day (none of its minutes came) and a request per missing day";
  EXPECT_EQ(posted[0][0].size(), 40u);
  const int per = p->DayPointCount();
  const CodeInfo code = p->m_pStock->codeInfo;
  // The days arrive newest first and with a gap between them, so their places must come from the
  // dates and not from the order of arrival.
  Feed(DayAnswer(*p, code, TradingDate - 1, 1000, {{1001, 1}, {1002, 2}}));
  Feed(DayAnswer(*p, code, TradingDate - 3, 1000, {{1003, 1}}));
  ASSERT_EQ(p->m_arDays.size(), 2u);
  EXPECT_EQ(p->m_nCapacity, 241 + 2 * per) << "each earlier day takes the same number of points";
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1003) << "the oldest day first";
  EXPECT_EQ(p->m_pPoints[per].lPrice, 1001);
  // Both places are taken by days newer than this one, so it has nowhere to go.
  Feed(DayAnswer(*p, code, TradingDate - 4, 1000, {{1004, 1}}));
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1003) << "a day older than both kept days is not inserted";
  // This day lies between the two kept ones. The older of them leaves, and the new one takes the
  // front block.
  Feed(DayAnswer(*p, code, TradingDate - 2, 1000, {{1005, 1}}));
  ASSERT_EQ(p->m_arDays.size(), 2u);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1005) << "a newer past day drops the oldest";
  EXPECT_EQ(p->m_pPoints[per].lPrice, 1001);
  EXPECT_EQ(p->m_nCapacity, 241 + 2 * per);
  // times and pushes use the same layout: a day's points, then today's
  EXPECT_EQ(p->GetPointTimeText(0, 1), CString("01/03-09:30")) << "the oldest kept day";
  EXPECT_EQ(p->GetPointTimeText(per + 1, 1), CString("01/04-09:31"));
  // Format 2 is the axis label: a date at a day's first point and an empty text in its middle.
  EXPECT_EQ(p->GetPointTimeText(per, 2), CString("01/04")) << "a day's start is labelled with its date";
  EXPECT_EQ(p->GetPointTimeText(per + per / 2, 2), CString()) << "its middle is not";
  EXPECT_EQ(p->GetPointTimeText(2 * per + 1, 1), CString("09:31")) << "today";
  // the figures' time axis: a division a day, the day's date at its start
  CString out, second;
  // The step equals one day's block, so the divisions fall on the points that carry a date.
  EXPECT_EQ(p->TimeAxisStep(p->m_nCapacity), per);
  EXPECT_EQ(p->GetTimeText(out, per, second, 2), CString("01/04"));
  Feed(RealTimePush({{code, 3, 1010, 990, 1007, 40}}));
  EXPECT_EQ(p->m_pPoints[2 * per + 3].lPrice, 1007) << "a push lands in today's points";
  // Index 4 is where minute 4 would land if it were used without the offset of the earlier days.
  const TrendPriceRecord oldest = p->m_pPoints[4];
  Feed(TrendPushAnswer(code, 4, 1009, 45));
  EXPECT_EQ(p->m_pPoints[2 * per + 4].lPrice, 1009) << "so does a trend push";
  EXPECT_EQ(p->m_pPoints[4].lPrice, oldest.lPrice) << "the oldest day keeps its minute";
  // a minute before today's first (a negative one) is no minute of any day
  const std::vector<TrendPriceRecord> held(p->m_pPoints.begin(), p->m_pPoints.begin() + p->m_nCapacity);
  // Added to today's start, -1 would hit the last point of the day before and -per its first, so a
  // check of the final index alone would let these through.
  for (const int minute : {-1, -3, -per}) {
    Feed(TrendPushAnswer(code, static_cast<int16_t>(minute), 1111, 50));
    for (int i = 0; i < p->m_nCapacity; ++i) ASSERT_EQ(held[i].lPrice, p->m_pPoints[i].lPrice) << minute << " " << i;
  }
  // The range runs from index per, the day before at 09:30, to 2 * per + 3, today at 09:33, both
  // ends included, which makes per + 4 points. Today's minute 4, priced 1009, lies past the end,
  // so the last price is 1007.
  TrendRangeStats stats;
  stats.startDate = TradingDate - 1;
  stats.endDate = TradingDate;
  stats.startTime = 930;
  stats.endTime = 933;
  ASSERT_EQ(p->RangeStatistics(stats), 1);
  EXPECT_EQ(stats.count, per + 4) << "from the day before's open to today's fourth minute";
  EXPECT_EQ(stats.firstPrice, 1001);
  EXPECT_EQ(stats.lastPrice, 1007);
  // fewer days drop the oldest points from the front
  p->OnCommand(TrendCommand::DaysBase + 1, &view);
  EXPECT_EQ(p->m_arDays.size(), 1u);
  EXPECT_EQ(p->m_nCapacity, 241 + per);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1001);
  EXPECT_EQ(p->m_pPoints[per + 3].lPrice, 1007);
}

// Whole earlier days side by side: each keeps every one of its points, its
// closing minute too, and the next day (today last) starts after it.
TEST_F(AnswersTest, MultiDayKeepsEachWholeDaysClosingMinute) {
  // Three blocks of 241 points are checked at their seams, where an error of one would lose a
  // closing minute or overwrite the next day's opening.
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  p->AskTodayWhenEmpty();
  p->AddStyle(TrendStyle::MultiDay);
  p->OnCommand(TrendCommand::DaysBase + 2, &view);
  const int points = p->m_nDayPoints;
  ASSERT_EQ(241, points);
  const CodeInfo code = p->m_pStock->codeInfo;
  // day k's minute i is priced 1000·(k + 1) + i and deals i + 1 lots
  auto whole = [points](int k) {
    std::vector<MinutePoint> day;
    uint32_t cumulative = 0;
    for (int i = 0; i < points; ++i) day.push_back({1000 * (k + 1) + i, cumulative += static_cast<uint32_t>(i + 1)});
    return day;
  };
  Feed(DayAnswer(*p, code, TradingDate - 1, 1900, whole(1)));
  Feed(DayAnswer(*p, code, TradingDate - 2, 900, whole(0)));
  // Today comes as a day answer too. Its date equals the trading date, so it fills the last block
  // and is not counted in m_arDays.
  Feed(DayAnswer(*p, code, TradingDate, 2900, {{3000, 5}, {3001, 9}}));
  ASSERT_EQ(p->m_arDays.size(), 2u);
  ASSERT_EQ(p->m_nCapacity, 3 * points) << "two whole days and today's";
  ASSERT_EQ(p->m_nCount, 2 * points + 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    int64_t dealt = 0;
    for (int i = 0; i < points; ++i) {
      ASSERT_EQ(p->m_pPoints[k * points + i].lPrice, 1000 * (k + 1) + i) << "minute " << i;
      dealt += p->m_pVolume[k * points + i];
    }
    // The volumes 1 to 241 add up to 241 × 242 / 2 = 29161, so a lost or doubled minute shows in
    // the sum.
    EXPECT_EQ(dealt, int64_t{points} * (points + 1) / 2) << "every minute's volume of the day";
    // The last index of a block is the close at 15:00 and the next index the following opening.
    // Today's label has no date.
    EXPECT_EQ(p->GetPointTimeText(k * points + points - 1, 1), k ? CString("01/04-15:00") : CString("01/03-15:00"));
    EXPECT_EQ(p->GetPointTimeText((k + 1) * points, 1), k ? CString("09:30") : CString("01/04-09:30"));
  }
  EXPECT_EQ(p->m_pPoints[2 * points].lPrice, 3000) << "today after both";
  EXPECT_EQ(p->TodayFirstPoint(), 2 * points);
  Feed(RealTimePush({{code, 2, 3010, 2990, 3005, 12}}));
  EXPECT_EQ(p->m_pPoints[2 * points + 2].lPrice, 3005) << "a push lands in today's minutes";
  // Index 2 * points - 1 touches today's block, so it is the first to suffer if the offset is one
  // too small. Its price is 2000 + 240 = 2240.
  EXPECT_EQ(p->m_pPoints[2 * points - 1].lPrice, 2000 + points - 1) << "the day before keeps its close";
  // fewer days: the oldest whole day leaves the front
  p->OnCommand(TrendCommand::DaysBase + 1, &view);
  ASSERT_EQ(p->m_nCapacity, 2 * points);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 2000);
  EXPECT_EQ(p->m_pPoints[points - 1].lPrice, 2000 + points - 1);
  EXPECT_EQ(p->m_pPoints[points].lPrice, 3000);
}

// A pane turned to the days while its minutes of today were still on their
// way: their answer takes today's place after the days, which stay, and the
// price scale keeps spanning every day through today's pushes (whose high
// and low are today's alone).
TEST_F(AnswersTest, TodaysMinutesAndPushesOfAMultiDayPaneKeepItsDays) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  ASSERT_EQ(p->OnKeyDown(VK_DOWN, 1, 0, &view), 1) << "Down turns the pane to the day before too";
  ASSERT_EQ(p->m_nPrevDays, 1);
  const int per = p->DayPointCount();
  const CodeInfo code = p->m_pStock->codeInfo;
  // Fed before today's minutes, so the minute answer finds a day already in place and has to write
  // behind it.
  Feed(DayAnswer(*p, code, TradingDate - 1, 1000, {{1200, 1}, {1100, 2}}));
  ASSERT_EQ(p->m_arDays.size(), 1u);
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 1010, 990, {{1001, 10}, {1004, 12}}));
  ASSERT_EQ(p->m_arDays.size(), 1u);
  ASSERT_EQ(p->m_nCapacity, 2 * per);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1200) << "the day before stays";
  EXPECT_EQ(p->m_pPoints[per].lPrice, 1001) << "today's first minute";
  EXPECT_EQ(p->m_pPoints[per + 1].lPrice, 1004);
  EXPECT_EQ(p->m_nCount, per + 2);
  EXPECT_GE(p->m_pTrendFigure->halfRange, 200) << "the scale reaches the day before's high";
  Feed(RealTimePush({{code, 2, 1010, 990, 1005, 14}}));
  EXPECT_EQ(p->m_pPoints[per + 2].lPrice, 1005);
  EXPECT_GE(p->m_pTrendFigure->halfRange, 200) << "a push of today's high and low keeps it";
  Feed(TrendPushAnswer(code, 3, 1006, 15));
  EXPECT_GE(p->m_pTrendFigure->halfRange, 200);
  // a pane whose minutes came asks for the days alone; Up goes back to today
  posted.clear();
  // Two days are wanted, one is held and today has its minutes, which leaves one packet to ask
  // for.
  p->OnCommand(TrendCommand::DaysBase + 2, &view);
  p->RequestData();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].size(), 1u) << "only the missing day";
  // One Up takes one day off, from 2 to 1.
  ASSERT_EQ(p->OnKeyDown(VK_UP, 1, 0, &view), 1);
  EXPECT_EQ(p->m_nPrevDays, 1);
}

// The volume ratio of the day's minutes reaches its figure with the minutes
// themselves, not only with the pushes after them: the figure's range spans
// every minute's ratio (else its line runs off the plot).
TEST_F(AnswersTest, TheMinuteAnswerGivesTheVolumeRatioFigureEveryMinute) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  // Set before the answer is fed, because the ratios are worked out while it is handled.
  p->m_pStock->fiveDayVolume = 240 * 10;
  p->SetSubFigure('2', false);
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(MinuteAnswer(0x0301, *p, code, 1000, 1010, 990, {{1001, 5}, {1002, 30}, {1003, 31}, {1004, 32}}));
  ASSERT_EQ(p->m_nCount, 4);
  const CDrawTVolumeRatio* figure = p->m_pVolumeRatioFigure;
  EXPECT_EQ(figure->pointCount, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(p->m_pVolumeRatio[i], 0);
    EXPECT_LE(p->m_pVolumeRatio[i], figure->topValue);
    EXPECT_GE(p->m_pVolumeRatio[i], figure->bottomValue);
  }
}

// An earlier day the server holds only a few minutes of stays flat at its
// last one up to the next day (the price line never drops to nothing).
TEST_F(AnswersTest, AShortEarlierDayStaysFlatUpToTheNextDay) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  p->AskTodayWhenEmpty();
  p->AddStyle(TrendStyle::MultiDay);
  p->OnCommand(TrendCommand::DaysBase + 1, &view);
  const CodeInfo code = p->m_pStock->codeInfo;
  Feed(DayAnswer(*p, code, TradingDate - 1, 1000, {{1001, 4}, {1003, 10}, {1002, 12}}));
  Feed(DayAnswer(*p, code, TradingDate, 1002, {{1010, 3}}));
  const int points = p->m_nDayPoints;
  ASSERT_EQ(p->m_nCount, points + 1);
  // The third total less the second: 12 - 10 = 2. The filled points after it have to stay at 0.
  EXPECT_EQ(p->m_pVolume[2], 2);
  for (int i = 3; i < points; ++i) {
    ASSERT_EQ(p->m_pPoints[i].lPrice, 1002) << i;
    ASSERT_EQ(p->m_pAvgPrice[i], p->m_pAvgPrice[2]) << i;
    ASSERT_EQ(p->m_pVolume[i], 0) << i;
  }
  EXPECT_EQ(p->m_pPoints[points].lPrice, 1010) << "today";
}

// A pane turned to the days before today without any minutes of its own
// (made for the days) asks for today's too; one that holds today's asks
// only for the days.
TEST_F(AnswersTest, AnEmptyPaneTurnedToTheDaysAsksForTodayToo) {
  for (const bool held : {false, true}) {
    CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
    if (held) Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 1010, 990, {{1001, 10}}));
    p->AskTodayWhenEmpty();
    p->AddStyle(TrendStyle::MultiDay);
    p->OnCommand(TrendCommand::DaysBase + 3, &view);
    posted.clear();
    p->RequestData();
    ASSERT_EQ(posted.size(), 1u) << held;
    EXPECT_EQ(posted[0].size(), held ? 3u : 4u) << held;
    // Today is asked for with the same day request as the earlier days, not with the minute
    // request 0x0301.
    for (const auto& packet : posted[0]) EXPECT_EQ(TypeOf(packet), 0x0304) << held;
  }
}

// Checks the sizes, types and number of the packets for three kinds of instrument, and which lower
// figure each kind accepts.
TEST_F(AnswersTest, DayPointsCapacityAndTheRequests) {
  AddTrendMarket(0x6300, {"XAU"}, 0);
  // The market is registered with 0 trading minutes, so the pane falls back to 241 points.
  CCutStockTrend* p = MakePane(StockOf(0x6300, "XAU"));
  EXPECT_EQ(p->m_nDayPoints, 241) << "a kind without trading minutes";
  posted.clear();
  p->RequestData();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 1u);
  EXPECT_EQ(posted[0][0].size(), 28u);
  EXPECT_EQ(TypeOf(posted[0][0]), 0x0301);
  // Byte 16 counts the payload in units of 8 bytes; with 28 bytes in all, 20 stand before it.
  EXPECT_EQ(posted[0][0][16], 1) << "one 8-byte unit of payload";

  CCutStockTrend* q = MakePane(StockOf(DeferredType, "AUTD"));
  // The same choice, '0', is made for the deferred contract and for spot gold below. The contract
  // turns it into '3', and its batch has a second packet of type 0x060B.
  q->SetSubFigure('0', false);
  EXPECT_EQ(q->m_nSubFigure, '3') << "a deferred contract shows the total holding";
  posted.clear();
  q->RequestData();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 2u);
  EXPECT_EQ(TypeOf(posted[0][1]), 0x060B);
  CCutStockTrend* r = MakePane(StockOf(SpotType, "AU9999"));
  r->SetSubFigure('0', false);
  EXPECT_EQ(r->m_nSubFigure, '0') << "spot gold keeps the volume";
}

// An ETF answer: per series its id, its declared value count and values.
struct EtfRow {
  uint16_t id;
  // Kept apart from the number of values, so that a row can claim more than it brings.
  int32_t declared;
  std::vector<int32_t> values;
};
// Builds a head of 20 bytes with type at 0, serial at 2, key at 4, instrument at 8 and the 16-bit
// row count at 16. Each row follows with 8 bytes, its id at 0 and declared count at 4, and then
// its 4-byte values, so a row of three values takes 20 bytes.
Bytes EtfAnswer(uint16_t type, const CQVBase& owner, const CodeInfo& code, const std::vector<EtfRow>& rows) {
  Bytes bytes(20, 0);
  memcpy(bytes.data(), &type, 2);
  // A step of 0 reads the serial without moving it. The answer therefore fits the latest request
  // made before this call, and its low byte alone is written.
  bytes[2] = static_cast<uint8_t>(AdvanceRequestSerial(0));
  const uint32_t key = owner.GetRequestKey();
  memcpy(bytes.data() + 4, &key, 4);
  memcpy(bytes.data() + 8, &code, 8);
  const int16_t count = static_cast<int16_t>(rows.size());
  memcpy(bytes.data() + 16, &count, 2);
  for (const EtfRow& row : rows) {
    // The row's start is kept as an offset because resize may move the buffer, and data() is taken
    // again after it.
    const size_t at = bytes.size();
    bytes.resize(at + 8 + 4 * row.values.size(), 0);
    memcpy(bytes.data() + at, &row.id, 2);
    memcpy(bytes.data() + at + 4, &row.declared, 4);
    memcpy(bytes.data() + at + 8, row.values.data(), 4 * row.values.size());
  }
  return bytes;
}

TEST_F(AnswersTest, EtfAnswersFillTheHeldSeriesAndThePriceAndVolumeSeriesFillThePane) {
  // Byte 4 of the display request chooses the lower figure of a pane when it is made, so it has to
  // be set before MakePane.
  reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = '4';
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  ASSERT_EQ(p->m_nSubFigure, '4');
  EXPECT_EQ(p->m_pLowerFigure, p->m_pEtfFigure);
  const CodeInfo code = p->m_pStock->codeInfo;
  // Series 0 fills the prices and series 1 the volumes, although here the volumes come first.
  // These volumes are stored as sent: point 2 holds 9, not 9 - 7 = 2.
  Feed(EtfAnswer(0x0306, *p, code,
                 {{1, 3, {5, 7, 9}},
                  {0, 3, {1002, 0, 1004}},
                  {5, 2, {1, 2}},  // not chosen: ignored
                  {26, 3, {1010, 990, 1000}},
                  {27, 1000, {3, 4}}}));  // cut short: read as far as it goes
  ASSERT_EQ(p->m_nCount, 3);
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1002);
  EXPECT_EQ(p->m_pPoints[1].lPrice, 1002) << "no price repeats the one before";
  EXPECT_EQ(p->m_pPoints[2].lPrice, 1004);
  EXPECT_EQ(p->m_pVolume[2], 9);
  // An id the pane does not hold is skipped, and the rows behind it must still be found at their
  // right places.
  EXPECT_FALSE(p->m_mapEtfSeries.Holds(5));
  ASSERT_NE(p->m_mapEtfSeries.Find(26), nullptr);
  const std::vector<int32_t>& iopv = p->m_mapEtfSeries.Find(26)->values;
  // The held values are stretched to the pane's capacity, so they can be indexed like its other
  // arrays, although three came.
  ASSERT_EQ(static_cast<int>(iopv.size()), p->m_nCapacity);
  EXPECT_EQ((std::vector<int32_t>(iopv.begin(), iopv.begin() + 3)), (std::vector<int32_t>{1010, 990, 1000}));
  EXPECT_EQ(p->m_pEtfFigure->seriesMap, &p->m_mapEtfSeries);
  EXPECT_GE(p->m_pEtfFigure->halfRange, 10) << "the IOPV series widens the ETF figure's range";

  // Type 0x0308 fills the second map, m_mapEtfDefault, and leaves the first map's job of feeding
  // prices and volumes alone.
  Feed(EtfAnswer(0x0308, *p, code, {{27, 2, {1020, 1021}}}));
  ASSERT_NE(p->m_mapEtfDefault.Find(27), nullptr);
  EXPECT_EQ(p->m_mapEtfDefault.Find(27)->values[1], 1021);
  EXPECT_EQ(p->m_nCount, 3) << "the default list leaves the pane's points";

  CCutStockTrend other(RECT{}, &view, StockOf(SpotType, "AG9999"), 0x3000);
  // The instrument in this packet is the pane's own, so the key of the other object is what must
  // keep it out.
  Feed(EtfAnswer(0x0306, other, code, {{0, 1, {2000}}}));
  EXPECT_EQ(p->m_pPoints[0].lPrice, 1002) << "another pane's answer";
  // Affects panes made from here on, so the new one starts without the ETF figure and has to
  // ignore an answer that carries its own key.
  reinterpret_cast<uint8_t*>(view.GetDisplayRequest())[4] = '0';
  CCutStockTrend* plain = MakePane(StockOf(SpotType, "AU9999"));
  Feed(EtfAnswer(0x0306, *plain, code, {{0, 1, {2000}}}));
  EXPECT_EQ(plain->m_nCount, 0) << "only the ETF choice takes them";
}

// Two checks in one: when a change of stock clears the pane, and which series ids survive storing
// and loading.
TEST_F(AnswersTest, TheSameStockLeavesTheDataAndSerializeKeepsTheSeriesIds) {
  CCutStockTrend* p = MakePane(StockOf(SpotType, "AU9999"));
  Feed(MinuteAnswer(0x0301, *p, p->m_pStock->codeInfo, 1000, 0, 0, {{1001, 10}}));
  StockUserInfo copy;
  // Copies 52 bytes starting at the instrument's code, enough for the pane to take the copy for
  // the same stock.
  memcpy(&copy.codeInfo, &p->m_pStock->codeInfo, 52);
  EXPECT_EQ(p->ChangeStockTo(&copy), 0);
  EXPECT_EQ(p->m_nCount, 1);
  // The code stays equal and the previous close alone differs, which is enough to count as a
  // change and drop the points.
  copy.prevClose = 999;
  EXPECT_EQ(p->ChangeStockTo(&copy), 1);
  EXPECT_EQ(p->m_nCount, 0);

  p->m_mapEtfSeries.AddSeries({2});
  CMemFile file;
  {
    // The archive's destructor flushes its buffer into the file, so this scope has to end before
    // the file is rewound and read.
    CArchive store(&file, CArchive::store);
    p->Serialize(store);
  }
  file.SeekToBegin();
  CCutStockTrend loaded(RECT{}, &view, StockOf(SpotType, "AG9999"), 0x3000);
  // Empties the new pane's own series first, so the ids found afterwards can come from nothing but
  // the file.
  loaded.m_mapEtfSeries.RemoveAllSeries();
  CArchive load(&file, CArchive::load);
  loaded.Serialize(load);
  std::vector<int> ids;
  for (const auto& entry : loaded.m_mapEtfSeries.Series()) ids.push_back(entry.first);
  // The test added 2; 0 and 26 were in the pane from the start.
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 26})) << "exactly the three stored ids";
}

}  // namespace

// A night session opens the trading day: its evening points carry the day
// before, those from midnight on the trading day itself.
TEST_F(AnswersTest, TheNightsEveningPointsCarryTheDayBeforeTheTradingDay) {
  // This record is shared by the panes of the kind, so it is saved here and put back at the end
  // for the tests that follow.
  KindRecord* kind = GetKindInfo(static_cast<short>(DeferredType));
  ASSERT_NE(kind, nullptr);
  const KindRecord saved = *kind;
  // Pairs of start and end in minutes from midnight: 20:00 to 24:00, 00:00 to 02:30, 09:00 to
  // 11:30 and 13:30 to 15:30. They last 240, 150, 150 and 120 minutes, 660 together. The unused
  // places are set to -1.
  const short sections[] = {1200, 1440, 0, 150, 540, 690, 810, 930};
  for (int i = 0; i < SectionCount * 2; ++i) kind->sections[i] = i < 8 ? sections[i] : -1;
  kind->totalMinutes = 660;
  CCutStockTrend* p = MakePane(StockOf(DeferredType, "AUTD"));
  // Format 0 is month, day, hour and minute. An index on a seam takes the start of the later
  // section: 240 is 00:00 of the next date, and 390, which is 240 + 150, is 09:00 and not 02:30.
  // Index 541 is one minute past 540, so 13:31.
  const struct {
    int index, format;
    const char* text;
  } cases[] = {{0, 0, "01042000"},   {239, 0, "01042359"},  {240, 0, "01050000"},   {390, 0, "01050900"},
               {660, 0, "01051530"}, {1, 1, "01/04-20:01"}, {541, 1, "01/05-13:31"}};
  for (const auto& c : cases) EXPECT_EQ(p->GetPointTimeText(c.index, c.format), CString(c.text)) << c.index;

  // the multi-day trend: a day before today as today, but its labels,
  // which name the day, keep its own date
  ASSERT_EQ(p->HandleKey(VK_DOWN, false, false, &view), 1);
  p->RequestData();
  Feed(DayAnswer(*p, p->m_pStock->codeInfo, TradingDate - 1, 1000, {{1001, 1}, {1002, 2}}));
  ASSERT_EQ(p->m_arDays.size(), 1u);
  const int per = p->DayPointCount();
  ASSERT_EQ(661, per) << "a day of 660 minutes and its opening point";
  // Index 0 is now the evening of 01/03, which opens the day of 01/04. Formats 0 and 1 give the
  // evening's calendar date, while format 2 names the trading day it belongs to. From per on the
  // points are today's, and format 1 leaves their date out.
  const struct {
    int index, format;
    const char* text;
  } days[] = {{0, 0, "01032000"}, {1, 1, "01/03-20:01"},    {240, 0, "01040000"},  {541, 1, "01/04-13:31"},
              {0, 2, "01/04"},    {per + 1, 0, "01042001"}, {per + 1, 1, "20:01"}, {per + 541, 0, "01051331"}};
  for (const auto& c : days)
    EXPECT_EQ(p->GetPointTimeText(c.index, c.format), CString(c.text)) << c.index << " " << c.format;
  *kind = saved;
}
