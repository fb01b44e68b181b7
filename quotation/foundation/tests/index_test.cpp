// The instrument index end to end: a start-up answer of about 5,000
// instruments over two exchanges is stored, saved, read back after a reset
// and answered again in another order.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"

namespace {

// CollectStockList must later return exactly these counts, so they are the instruments stored and
// not just a rough size.
constexpr int StockCount = 4000;
constexpr int GoldCount = 1000;

// Stores every market of the answer as the child frame does.
int StoreAnswer(const std::string& answer) {
  int offset = 0, markets = 0;
  while (offset < (int)answer.size()) {
    const char* market = answer.data() + offset;
    int left = (int)answer.size() - offset;
    int size = GetMarketAnswerSize(market, left);
    // A size of zero would leave the offset where it is, so the walk ends here and the caller sees
    // the shortfall in the returned number of markets.
    if (size == 0) break;
    CQVBourseInfo* record = nullptr;
    if (!BuildMarketFromAnswer(market, left, GetMarketAnswerStockCount(market, left), &record, nullptr, 1)) break;
    // The first market gets its command ids before its file is saved. The test compares them after
    // the files are read back, without calling StoreAnswer again.
    if (markets == 0) AssignKindCommandIds(record->marketType);
    SaveMarketFile(record);
    offset += size;
    ++markets;
  }
  // Runs once after the loop, also for an answer that holds the Shanghai market alone.
  AssignKindCommandIds(0x6100);
  SetupAllKinds(0x1140);
  return markets;
}

// Each test starts with its own program folder, a loaded table of initials, the special bourses
// and the two encoded markets; storing the answer is left to the test, so it can check the result.
class IndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table file must be in the folder before LoadPyjcTable runs, and the table must be loaded
    // before a test stores the answer whose names are to be found by initials.
    WriteFileBytes(program.Native("Setting/pyjc.dat"), PoolPinyinTable());
    LoadPyjcTable();
    CreateSpecialBourses();
    markets = {MakeShanghaiStocks(StockCount), MakeShanghaiGold(GoldCount)};
    answer = EncodeMarket(markets[0]) + EncodeMarket(markets[1]);
  }
  // The table lives outside the fixture, so it has to be cleared by hand or it would reach into
  // the next test.
  void TearDown() override { ClearPyjcTable(); }

  // Every instrument is found by its code; the first instrument of each
  // name by its name, and by its initials when they are four plain letters.
  void ExpectLookups() {
    // emplace keeps the value already there when a key comes again, so each map ends with the
    // lowest position of a name or of its initials, which is the one FindPosition must return.
    std::map<std::string, int> firstOfName, firstOfInitials;
    for (const MarketSpec& market : markets) {
      // Positions count within one market, so the maps start afresh for each.
      firstOfName.clear();
      firstOfInitials.clear();
      for (int position = 0; position < (int)market.instruments.size(); ++position) {
        const InstrumentSpec& instrument = market.instruments[position];
        firstOfName.emplace(instrument.name, position);
        std::string initials = PoolInitials(instrument.name);
        if (!initials.empty()) firstOfInitials.emplace(initials, position);
        StockUserInfo* found = GetStockByCodeInfo(&instrument.key, 0);
        ASSERT_NE(found, nullptr) << instrument.key.GetCodeText();
        // The eight bytes compared cover the type as well as the code, so a record of the same
        // code under another type would fail.
        ASSERT_EQ(memcmp(&found->codeInfo, &instrument.key, 8), 0);
        ASSERT_EQ(found->prevClose, instrument.prevClose);
        ASSERT_EQ(found->fiveDayVolume, instrument.fiveDayVolume);
      }
      CQVBourseInfo* record = GetBourseInfoOfType((short)market.type);
      ASSERT_NE(record, nullptr);
      for (auto& entry : firstOfName)
        ASSERT_EQ(record->FindPosition(entry.first.c_str(), FindFlag::Name), entry.second) << entry.second;
      for (auto& entry : firstOfInitials) {
        ASSERT_EQ(record->FindPosition(entry.first.c_str(), FindFlag::Pyjc), entry.second) << entry.first;
        std::string lower = entry.first;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // Lower case and trailing blanks must lead to the same position as the plain initials.
        ASSERT_EQ(record->FindPosition((lower + "  ").c_str(), FindFlag::Pyjc), entry.second) << entry.first;
      }
      // Guards against a loop above that passes because hardly any name had usable initials.
      ASSERT_GT(firstOfInitials.size(), 100u);
    }
    // Names with characters of two readings carry both: one such character
    // gives two groups, two give four.
    struct Reading {
      const char* code;
      const char* name;
      const char* pyjc;
    } readings[] = {{"600010", "长国方金", "CGFJZGFJ"}, {"600982", "长行中华", "CHZHZXZHCXZHZHZH"}};
    // The first character of 长国方金 reads C or Z, which gives CGFJ and ZGFJ. In 长行中华 the second also
    // reads H or X, so the groups are CHZH, ZXZH, CXZH and ZHZH, in that order.
    for (const Reading& reading : readings) {
      StockUserInfo* record = FindStock(reading.code, 0x1100, FindFlag::Code, 0);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(std::string(record->GetName()), reading.name);
      EXPECT_EQ(std::string(record->GetPyjc()), reading.pyjc);
    }
  }

  TempProgramFolder program;
  std::vector<MarketSpec> markets;
  std::string answer;
};

}  // namespace

TEST_F(IndexTest, AnswerIsSavedReadBackAndReanswered) {
  ASSERT_EQ(StoreAnswer(answer), 2);
  ExpectLookups();
  CQVBourseInfo* shanghai = GetBourseInfoOfType(0x1100);
  // Copied by value because the record that holds the ids is freed by the reset below.
  std::vector<uint32_t> commandIds(shanghai->kindCommandIds, shanghai->kindCommandIds + KindSlotCount);
  EXPECT_EQ(commandIds[0], 26637u);
  EXPECT_EQ(commandIds[30], 26707u);

  // Reset, then start as the program does: the index comes from the files.
  FreeAllBourseInfo();
  EXPECT_EQ(FindStock("600000", 0x1100, FindFlag::Code | FindFlag::NoDefault, 1), nullptr);
  CreateSpecialBourses();
  ReadStockByFile("");
  ExpectLookups();
  // The earlier pointer belongs to a freed record, so the market has to be fetched again.
  shanghai = GetBourseInfoOfType(0x1100);
  EXPECT_EQ(std::vector<uint32_t>(shanghai->kindCommandIds, shanghai->kindCommandIds + KindSlotCount), commandIds);
  // The lookup by kind 0x1140 gives the same id as slot 30 above.
  EXPECT_EQ(GetKindCommandId(shanghai, 0x1140), 26707);
  EXPECT_EQ(std::string(GetBourseInfoOfType(0x1100)->kindNames[1]), "上证A股");

  // The same instruments in another order, one of them gone: the records
  // stay, their order follows the answer.
  std::map<std::string, StockUserInfo*> before;
  // The map's key is the six code characters and the high byte of the type, so equal codes on two
  // exchanges stay apart. The record addresses are noted before the second answer to show later
  // that the records were reused.
  for (const MarketSpec& market : markets)
    for (const InstrumentSpec& instrument : market.instruments)
      before[std::string(instrument.key.code, 6) + (char)(instrument.key.type >> 8)] =
          GetStockByCodeInfo(&instrument.key, 0);
  MarketSpec reordered = markets[0];
  // The reversal stays inside the second kind, after the first five instruments, so the kind
  // counts still match the runs of instruments they describe.
  std::reverse(reordered.instruments.begin() + 5, reordered.instruments.begin() + 5 + reordered.kinds[1].count);
  CodeInfo gone = reordered.instruments.back().key;
  reordered.instruments.pop_back();
  // The instrument taken off the end belongs to the last kind, whose count must drop with it.
  reordered.kinds.back().count -= 1;
  StockUserInfo* goneRecord = GetStockByCodeInfo(&gone, 0);
  ASSERT_NE(goneRecord, nullptr);
  ASSERT_EQ(StoreAnswer(EncodeMarket(reordered)), 1);
  for (int position = 0; position < (int)reordered.instruments.size(); ++position) {
    const InstrumentSpec& instrument = reordered.instruments[position];
    StockUserInfo* record = shanghai->GetStock(position);
    // Compares addresses, not contents: pointers held from before the answer must still lead to
    // the same instrument.
    ASSERT_EQ(record, before[std::string(instrument.key.code, 6) + (char)(instrument.key.type >> 8)]) << position;
    ASSERT_EQ(shanghai->FindPosition(instrument.key.GetCodeText(), FindFlag::Code), position);
  }
  EXPECT_EQ(GetStockByCodeInfo(&gone, 0), nullptr);
  EXPECT_EQ(shanghai->GetStockCount(), (int)reordered.instruments.size());
}

TEST_F(IndexTest, SectionsPricesAndUnitsOfBothExchanges) {
  ASSERT_EQ(StoreAnswer(answer), 2);
  // Indexes count trading minutes and skip the breaks: for 0x1101, 119 is 11:29 and 120 is already
  // 13:00. For 0x6101 the night runs through midnight at 240, and 390 is the morning's 9:00. The
  // last index of each, 240 and 660, is the closing minute itself.
  struct Edge {
    short type;
    int index, hour, minute;
  } edges[] = {{0x1101, 0, 9, 30},  {0x1101, 119, 11, 29}, {0x1101, 120, 13, 0}, {0x1101, 240, 15, 0},
               {0x6101, 0, 20, 0},  {0x6101, 239, 23, 59}, {0x6101, 240, 0, 0},  {0x6101, 389, 2, 29},
               {0x6101, 390, 9, 0}, {0x6101, 660, 15, 30}};
  for (const Edge& edge : edges) {
    CTime time;
    ASSERT_EQ(MinuteIndexToTime(time, edge.type, edge.index, 0), 1) << edge.index;
    EXPECT_EQ(time.GetHour() * 100 + time.GetMinute(), edge.hour * 100 + edge.minute) << edge.index;
  }
  CTime none;
  // 660 is the last index of this type, so 661 is refused.
  EXPECT_EQ(MinuteIndexToTime(none, 0x6101, 661, 0), 0);
  // the night's evening is the calendar day before the trading day
  struct Evening {
    short type;
    // For the gold type the evening starts at 1200, which is 20:00: 1199 is not part of it, while
    // 1440 still is. 0x1101 has no night session, so 21:00 does not count.
    int minute, before;
  } evenings[] = {{0x6101, 1200, 1}, {0x6101, 1439, 1}, {0x6101, 1440, 1}, {0x6101, 0, 0},
                  {0x6101, 150, 0},  {0x6101, 540, 0},  {0x6101, 1199, 0}, {0x1101, 1260, 0}};
  for (const Evening& e : evenings)
    EXPECT_EQ(e.before, IsEveningBeforeTradingDay(GetKindInfo(e.type), e.minute)) << e.type << " " << e.minute;
  // Here one section runs from 21:00 to 2:30, so its end is smaller than its start; minute 1300
  // lies before midnight and 100 after it. Unused section slots hold -1.
  KindRecord overMidnight{};
  const short sections[] = {1260, 150, 540, 690};
  for (int i = 0; i < SectionCount * 2; ++i) overMidnight.sections[i] = i < 4 ? sections[i] : -1;
  EXPECT_EQ(1, IsEveningBeforeTradingDay(&overMidnight, 1300));
  EXPECT_EQ(0, IsEveningBeforeTradingDay(&overMidnight, 100));
  EXPECT_EQ(0, IsEveningBeforeTradingDay(nullptr, 1300));

  struct Price {
    uint16_t type;
    const char* code;
    int decimals, lot, goldUnit;
  } prices[] = {{0x1101, "600000", 2, 100, 1}, {0x1104, "500001", 3, 100, 1}, {0x1100, "1A0001", 2, 1, 1},
                {0x1103, "010000", 2, 1, 1},   {0x6100, "AU9999", 2, 1, 100}, {0x6100, "AG9999", 2, 1, 15},
                {0x6101, "AUTD", 3, 1, 1000},  {0x6101, "G00001", 3, 1, 1}};
  for (const Price& price : prices) {
    CodeInfo key = MakeKey(price.type, price.code);
    StockUserInfo* record = GetStockByCodeInfo(&key, 0);
    ASSERT_NE(record, nullptr) << price.code;
    EXPECT_EQ(GetPriceDecimals(&key), price.decimals) << price.code;
    EXPECT_EQ(GetStockDecimals(record), price.decimals) << price.code;
    EXPECT_EQ(GetLotSize(&key, 0), price.lot) << price.code;
    EXPECT_EQ(GetGoldLotUnit(&key), price.goldUnit) << price.code;
  }
  EXPECT_EQ(GetPriceUnit(&GetBourseInfoOfType(0x6100)->GetStock(0)->codeInfo), 100);
  // A null list asks for the number alone; type 0 takes in both exchanges and 0x6000 just the gold
  // market.
  EXPECT_EQ(CollectStockList(nullptr, 0), StockCount + GoldCount);
  EXPECT_EQ(CollectStockList(nullptr, 0x6000), GoldCount);
}
