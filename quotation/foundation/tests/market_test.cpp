// Market records from start-up answers and files: kinds, trend points and
// clock times, kind command ids, pseudo kinds and refused input.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/tests/support.h"

namespace {

// Markets are described as a MarketSpec, encoded to answer bytes, built into the shared bourse
// records and then questioned through the lookup functions. Store is that path: a negative count
// means the count the answer itself gives, and the result is the record found by type, or null
// when the answer is refused. A temporary program folder is set up first in each test, since the
// log and the market files are kept under it. Later steps often change the stored record in place,
// so the order inside a test matters.
CQVBourseInfo* Store(const MarketSpec& market, int count = -1) {
  std::string bytes = EncodeMarket(market);
  CQVBourseInfo* record = nullptr;
  int stored = BuildMarketFromAnswer(bytes.data(), (int)bytes.size(),
                                     count < 0 ? GetMarketAnswerStockCount(bytes.data(), (int)bytes.size()) : count,
                                     &record, nullptr, 1);
  return stored ? GetBourseInfoOfType((short)market.type) : nullptr;
}

// Builds four kinds with two instruments each. Codes are the kind digit and five digits of the
// bourse number plus the index: 0x1100 is 4352, so kind 1 starts at "104352", which fits the 8
// bytes with its terminator. The sessions are minutes of the day, 9:30 to 11:30 and 13:00 to
// 15:00.
MarketSpec FourKinds(uint16_t bourse) {
  MarketSpec market{"市场", bourse, 20100615, {}, {}};
  for (int kind = 0; kind < 4; ++kind) {
    market.kinds.push_back({"品种", (uint16_t)(bourse | kind), 2, 100, 0, {{570, 690}, {780, 900}}});
    for (int i = 0; i < 2; ++i) {
      char code[8];
      snprintf(code, sizeof code, "%d%05d", kind, i + bourse);
      market.instruments.push_back({MakeKey(bourse | kind, code), PoolName(kind * 2 + i), 100, 0});
    }
  }
  return market;
}

}  // namespace

TEST(Market, AnswerCountsDecideWhatIsStored) {
  TempProgramFolder program;
  CreateSpecialBourses();
  MarketSpec market = MakeShanghaiStocks(120);
  for (int i = 0; i < 30; ++i) market.instruments.push_back({MakeKey(0x1101, "999999"), "extra", 0, 0});
  // A count below the stored total cuts the list short, while asking for 150 still yields 120: the
  // 30 extra records are not taken.
  struct Case {
    int count, stored;
  } cases[] = {{100, 100}, {150, 120}};
  for (const Case& c : cases) {
    CQVBourseInfo* record = Store(market, c.count);
    ASSERT_NE(record, nullptr) << c.count;
    EXPECT_EQ(record->GetStockCount(), c.stored) << c.count;
    EXPECT_EQ((int)record->stocks->size(), c.stored) << c.count;
  }
}

TEST(Market, AnswersThatDoNotFitTheirBytesAreRefused) {
  TempProgramFolder program;
  CreateSpecialBourses();
  MarketSpec market = MakeShanghaiStocks(120);
  CQVBourseInfo* record = Store(market);
  ASSERT_NE(record, nullptr);
  // The pointer is kept to show that a refused answer does not rebuild the stock list.
  StockUserInfo* first = record->GetStock(0);

  MarketSpec other = market;
  // The refused answers carry a different first code, so an answer applied only in part would show
  // up as "1Z9999".
  other.instruments[0].key = MakeKey(0x1100, "1Z9999");
  std::string bytes = EncodeMarket(other);
  int count = GetMarketAnswerStockCount(bytes.data(), (int)bytes.size());
  struct Case {
    const char* what;
    int length, count;
  } cases[] = {{"records cut", (int)bytes.size() - 1, count},
               {"kinds cut", 32 + 80, count},
               {"head cut", 20, count},
               {"count beyond the records", (int)bytes.size(), count + 1},
               {"negative count", (int)bytes.size(), -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(BuildMarketFromAnswer(bytes.data(), c.length, c.count, nullptr, nullptr, 1), 0) << c.what;
    EXPECT_EQ(record->GetStock(0), first) << c.what;
    EXPECT_EQ(std::string(record->GetStock(0)->GetCode()), "1A0001") << c.what;
  }
  // The size is answered only when the whole answer is there; one byte less gives 0.
  EXPECT_EQ(GetMarketAnswerSize(bytes.data(), (int)bytes.size() - 1), 0);
  EXPECT_EQ(GetMarketAnswerSize(bytes.data(), (int)bytes.size()), (int)bytes.size());

  MarketSpec undated = market;
  // Length and count are right here, so the zero date alone causes the refusal; the zero type
  // below is tested the same way.
  undated.date = 0;
  std::string undatedBytes = EncodeMarket(undated);
  EXPECT_EQ(BuildMarketFromAnswer(undatedBytes.data(), (int)undatedBytes.size(), 120, nullptr, nullptr, 1), 0);
  MarketSpec untyped = market;
  untyped.type = 0;
  std::string untypedBytes = EncodeMarket(untyped);
  EXPECT_EQ(BuildMarketFromAnswer(untypedBytes.data(), (int)untypedBytes.size(), 120, nullptr, nullptr, 1), 0);
  EXPECT_NE(ReadFileBytes(program.Native("Setting/runlog.dat")).find("StockManager"), std::string::npos);
}

TEST(Market, KindsAndTrendPoints) {
  TempProgramFolder program;
  MarketSpec market = MakeShanghaiStocks(60);
  // A zero price unit is read back as 1, so callers that divide by it need no check of their own.
  market.kinds[2].priceUnit = 0;
  ASSERT_NE(Store(market), nullptr);
  EXPECT_EQ(GetKindPriceUnit(0x1102), 1);
  EXPECT_EQ(GetKindPriceUnit(0x1101), 1000);
  // Two sessions of 120 minutes and one closing point: 120 + 120 + 1 = 241.
  EXPECT_EQ(GetTrendPointCount(0x1101), 241);
  // GetBourseInfo wants the type of the bourse itself, while GetBourseInfoOfType also accepts the
  // type of a kind in it.
  EXPECT_EQ(GetBourseInfo(0x1101), nullptr);
  EXPECT_NE(GetBourseInfoOfType(0x1101), nullptr);
  EXPECT_EQ(GetKindFirstIndex(0x1101), 5);
  EXPECT_EQ(GetKindStockCount(0x1101), 42);
  EXPECT_EQ(std::string(GetBourseInfoOfType(0x1101)->kindNames[1]), "上证A股");
  // The name takes 7 bytes, two for each Chinese character and one for the letter; what follows
  // must be zero, not leftover padding.
  EXPECT_EQ(memcmp(GetBourseInfoOfType(0x1101)->kindNames[1] + 7, "\0\0\0\0", 4), 0);

  struct Case {
    // Index 120 is 13:00 and not 11:30, because the second session starts there. With snap set,
    // 235 (780 + 115 = 895, or 14:55) moves to the 15:00 close, while 230 stays at 14:50. Index
    // 241 is past the last point.
    int index, snap, found, hour, minute;
  } cases[] = {{0, 0, 1, 9, 30},   {119, 0, 1, 11, 29}, {120, 0, 1, 13, 0}, {239, 0, 1, 14, 59},
               {240, 0, 1, 15, 0}, {241, 0, 0, 0, 0},   {235, 1, 1, 15, 0}, {230, 1, 1, 14, 50}};
  for (const Case& c : cases) {
    CTime time;
    ASSERT_EQ(MinuteIndexToTime(time, 0x1101, c.index, c.snap), c.found) << c.index;
    if (!c.found) continue;
    EXPECT_EQ(time.GetHour(), c.hour) << c.index;
    EXPECT_EQ(time.GetMinute(), c.minute) << c.index;
    EXPECT_EQ(time.GetDay(), 15) << c.index;
  }
  struct Clock {
    // The end of the morning and the start of the afternoon share index 120. Times in the break or
    // before the opening have no index.
    int hhmm, index;
  } clocks[] = {{930, 0}, {1300, 120}, {1130, 120}, {1200, -1}, {1500, 240}, {800, -1}};
  for (const Clock& c : clocks) EXPECT_EQ(TimeToMinuteIndex(0x1101, c.hhmm), c.index) << c.hhmm;
  EXPECT_EQ(TimeToMinuteIndex(0x1301, 930), -1);
  // Starts at a nonzero value so that the reset to 0 can be seen. Index 130 is ten minutes into
  // the second session, 780 + 10 = 790, and 400 is held at the close, 900.
  int shift = 7;
  EXPECT_EQ(IndexToMinuteOfDay(130, shift, GetKindInfo(0x1101)), 790);
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(IndexToMinuteOfDay(400, shift, GetKindInfo(0x1101)), 900);
}

TEST(Market, NightSessionRollsTheDay) {
  TempProgramFolder program;
  ASSERT_NE(Store(MakeShanghaiGold(20)), nullptr);
  int roll = 0;
  // The evening session starts at minute 1200, so index 239 is 1439, or 23:59. Index 245 would be
  // 1445; it wraps by 1440 to 5 and reports one day of roll.
  EXPECT_EQ(TrendIndexToMinute(0x6101, 239, roll), 1439);
  EXPECT_EQ(roll, 0);
  EXPECT_EQ(TrendIndexToMinute(0x6101, 245, roll), 5);
  EXPECT_EQ(roll, 1);
}

TEST(Market, KindCommandIdsCountAcrossTheClass) {
  TempProgramFolder program;
  CreateSpecialBourses();
  ASSERT_NE(Store(FourKinds(0x1100)), nullptr);
  ASSERT_NE(Store(FourKinds(0x1200)), nullptr);
  // One call numbers both bourses: four kinds of 0x1100 take 26637 to 26640 and those of 0x1200 go
  // on from 26641. Both must be stored before it.
  AssignKindCommandIds(0x1100);
  CQVBourseInfo* shanghai = GetBourseInfoOfType(0x1100);
  CQVBourseInfo* shenzhen = GetBourseInfoOfType(0x1200);
  for (int kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(GetKindCommandId(shanghai, (short)(0x1100 | kind)), 26637 + kind);
    EXPECT_EQ(GetKindCommandId(shenzhen, (short)(0x1200 | kind)), 26641 + kind);
  }
  EXPECT_EQ(FindKindCommandId(0x1200, 3), 26644);
  EXPECT_EQ(FindKindTypeOfCommand(26642), 0x1201);
  EXPECT_EQ(GetKindCommandId(shanghai, 0x1109), -1);

  ASSERT_EQ(SetupAllKinds(0x1140), 1);
  EXPECT_EQ(GetKindCommandId(shanghai, 0x1140), 26707);
  EXPECT_EQ(GetKindTypeOfCommand(26707, shanghai), 0x1140);
  EXPECT_EQ(GetKindTypeOfCommand(26712, shanghai), 0x114A);
  // A pseudo kind planted by hand in the other bourse's table must not be found by its command id,
  // even though type and id are both filled in.
  shenzhen->kinds[31].type = 0x1241;
  shenzhen->kindCommandIds[31] = 26708;
  EXPECT_EQ(GetKindTypeOfCommand(26708, shenzhen), -1);
  EXPECT_EQ(std::string(shanghai->kindNames[34]), "所有基金 ");
}

TEST(Market, PseudoKindsNeedFreeSlots) {
  TempProgramFolder program;
  // No market is stored yet, so there is no table to add the pseudo kinds to.
  EXPECT_EQ(SetupAllKinds(0x1140), 0);
  ASSERT_NE(Store(FourKinds(0x1100)), nullptr);
  CQVBourseInfo* shanghai = GetBourseInfoOfType(0x1100);
  // With 31 kinds slot 30 is taken, and setting up the pseudo kinds would overwrite it. Back at 4
  // the setup succeeds although slot 30 still holds a type: the count decides what is free, not
  // the contents.
  shanghai->kindCount = 31;
  shanghai->kinds[30].type = 0x110F;
  EXPECT_EQ(SetupAllKinds(0x1140), 0);
  EXPECT_EQ(shanghai->kinds[30].type, 0x110F);
  shanghai->kindCount = 4;
  EXPECT_EQ(SetupAllKinds(0x1140), 1);
}

TEST(Market, FundKindGathersItsCodes) {
  TempProgramFolder program;
  ASSERT_NE(Store(MakeShanghaiStocks(60)), nullptr);
  CQVBourseInfo* shanghai = GetBourseInfoOfType(0x1100);
  // Taken before the setup, because the fund kind is appended at this index. It covers the same
  // run of stocks as kind 4 and copies none.
  int kinds = shanghai->kindCount;
  ASSERT_EQ(SetupAllKinds(0x1100), 1);
  const KindRecord& fund = shanghai->kinds[kinds];
  EXPECT_EQ(fund.type, 0x1104 | 4);
  EXPECT_EQ(std::string(shanghai->kindNames[kinds]), "上海基金");
  EXPECT_EQ(fund.firstIndex, shanghai->kinds[4].firstIndex);
  EXPECT_EQ(fund.stockCount, shanghai->kinds[4].stockCount);
}

TEST(Market, FilesOfAnotherVersionOrShortOnesAreNotTrusted) {
  TempProgramFolder program;
  CreateSpecialBourses();
  CQVBourseInfo* record = Store(MakeShanghaiStocks(60));
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(SaveMarketFile(record), 1);
  // The file is named by the bourse type in decimal, 0x1100 = 4352. It holds 6280 bytes ahead of
  // the stocks and 56 for each of the 60.
  std::string path = program.Native("InitDat/4352.int");
  std::string saved = ReadFileBytes(path);
  ASSERT_EQ(saved.size(), 6280u + 60 * 56);

  std::string other = saved;
  other[0] = (char)0xE7;  // version 999
  other[1] = 0x03;
  WriteFileBytes(path, other);
  StockUserInfo* first = record->GetStock(0);
  EXPECT_EQ(LoadMarketFile(record), 0);
  // A refused file is left on disk as it was, and the stocks in memory keep their place.
  EXPECT_EQ(FileSize(path), (long long)other.size());
  EXPECT_EQ(record->GetStock(0), first);

  // A count beyond the file's records takes the records that are there.
  std::string shortFile = saved.substr(0, 6280 + 10 * 56);
  WriteFileBytes(path, shortFile);
  EXPECT_EQ(LoadMarketFile(record), 1);
  EXPECT_EQ(record->GetStockCount(), 10);
  // Finding the code at its old position shows that lookups work on the shortened list.
  EXPECT_EQ(record->FindPosition("600000", FindFlag::Code), 5);
  WriteFileBytes(path, saved.substr(0, 8));
  EXPECT_EQ(LoadMarketFile(record), 0);
}
