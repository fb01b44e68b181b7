// Lookups with their default instrument, walking a kind, the major index
// ids and the price rules.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tests/test_market.h"

namespace {

// Has to return void, because a failing ASSERT leaves with a plain return. It ends this helper and
// not the test that called it.
void StoreMarket(const MarketSpec& market) {
  std::string bytes = EncodeMarket(market);
  ASSERT_EQ(BuildMarketFromAnswer(bytes.data(), (int)bytes.size(),
                                  GetMarketAnswerStockCount(bytes.data(), (int)bytes.size()), nullptr, nullptr, 1),
            1);
}

// Instruments carry no link to their kind's settings, so they stand in kind order and the two
// counts of 3 must match the runs below. The trading minutes are 9:30 to 11:30 and 13:00 to 15:00.
MarketSpec Shenzhen() {
  MarketSpec market{"深圳证券", 0x1200, 20100615, {}, {}};
  market.kinds.push_back({"深证指数", 0x1200, 3, 1000, 0, {{570, 690}, {780, 900}}});
  market.kinds.push_back({"深证A股", 0x1201, 3, 1000, 0, {{570, 690}, {780, 900}}});
  for (const char* code : {"2A01  ", "2C01  ", "2A09"})
    market.instruments.push_back({MakeKey(0x1200, code), "深证", 1000, 0});
  // The empty code in the middle is the record that walking the kind must step over.
  for (const char* code : {"000001", "", "000003"})
    market.instruments.push_back({MakeKey(0x1201, code), "深A", 1000, 0});
  return market;
}

// The hook is a plain function with no room for context, so the instrument it hands out has to be
// reachable at file level.
StockUserInfo g_active;
void CopyActive(StockUserInfo* destination) { destination->Copy(&g_active); }

}  // namespace

TEST(Lookup, DefaultInstrumentOnlyWhenAskedFor) {
  TempProgramFolder program;
  CreateSpecialBourses();
  StoreMarket(Shenzhen());
  // No Shanghai market is stored, so the answer is the default instrument. Its type is 0x1101,
  // which tells it apart from the stored Shenzhen record of the same code, 0x1201.
  StockUserInfo* fallback = FindStock("600000", 0x1100, FindFlag::Code, 1);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(std::string(fallback->GetCode()), "000001");
  EXPECT_EQ(fallback->codeInfo.type, 0x1101);
  // The NoDefault flag wins over a last argument of 1; a last argument of 0 is enough without the
  // flag.
  EXPECT_EQ(FindStock("600000", 0x1100, FindFlag::Code | FindFlag::NoDefault, 1), nullptr);
  EXPECT_EQ(FindStock("600000", 0x1100, FindFlag::Code, 0), nullptr);

  g_active.codeInfo = MakeKey(0x1201, "000003");
  SetDefaultStockHook(CopyActive);
  EXPECT_EQ(std::string(GetDefaultStock()->GetCode()), "000003");
  // The hook would otherwise stay set for the tests that follow.
  SetDefaultStockHook(nullptr);

  // Codes are found in any case and with trailing blanks, whole keys only.
  EXPECT_NE(FindStock("2a01", 0x1200, FindFlag::Code, 0), nullptr);
  EXPECT_NE(LookupStock("000001  ", 0, FindFlag::Code, 0), nullptr);
  // The start of a code is not a match, even though 000001 is listed.
  EXPECT_EQ(FindStock("00000", 0x1200, FindFlag::Code, 0), nullptr);
  EXPECT_EQ(FindStock("000001", 0x1100, FindFlag::Code, 0), nullptr);
  // The type given does not limit this search: the same code and type found nothing one line
  // above.
  EXPECT_NE(FindStockAnyMarket("000001", 0x1100, FindFlag::Code), nullptr);
  EXPECT_EQ(FindBlock("000001", FindFlag::Code), nullptr);
}

TEST(Lookup, WalkingAKindWrapsAndSkipsEmptyRecords) {
  TempProgramFolder program;
  StoreMarket(Shenzhen());
  // The step passes the empty record between the two, and the next steps wrap round the end in
  // both directions.
  EXPECT_EQ(std::string(GetNextStock("000001", 0x1201, FindFlag::Code)->GetCode()), "000003");
  EXPECT_EQ(std::string(GetNextStock("000003", 0x1201, FindFlag::Code)->GetCode()), "000001");
  EXPECT_EQ(std::string(GetPrevStock("000001", 0x1201, FindFlag::Code)->GetCode()), "000003");
  EXPECT_EQ(GetNextStock("999999", 0x1201, FindFlag::Code), nullptr);
  // The index kind seen from an A share's position is not walked.
  EXPECT_EQ(GetNextStock("000001", 0x1200, FindFlag::Code), nullptr);

  MarketSpec single = Shenzhen();
  // Three index records and one A share leave four instruments. With one record in the kind, a
  // wrapped step would come back to where it began, and the answer is null instead.
  single.kinds[1].count = 1;
  single.instruments.resize(4);
  StoreMarket(single);
  EXPECT_EQ(GetNextStock("000001", 0x1201, FindFlag::Code), nullptr);
}

TEST(Lookup, MajorIndexIds) {
  TempProgramFolder program;
  StoreMarket(Shenzhen());
  // Codes match in any case and with or without trailing blanks. An unlisted Shanghai index code
  // gets 40, while a share gets 96, the same answer as for no key at all.
  struct Case {
    uint16_t type;
    const char* code;
    int id;
  } cases[] = {{0x1100, "1A0001", 18}, {0x1100, "1a0002", 19}, {0x1100, "1A0009", 40},
               {0x1101, "600000", 96}, {0x1200, "2A01  ", 27}, {0x1200, "2C01", 25}};
  for (const Case& c : cases) {
    CodeInfo key = MakeKey(c.type, c.code);
    EXPECT_EQ(GetIndexId(&key), c.id) << c.code;
  }
  EXPECT_EQ(GetIndexId(nullptr), 96);
  short type = 0;
  // The ids taken here are not those GetIndexId returns: 2A01 is 26 in this list and 27 there, so
  // the two must not be mixed.
  EXPECT_EQ(std::string(GetMajorIndexCode(26, type)), "2A01  ");
  EXPECT_EQ(type, 0x1200);
  // An id outside the list yields an empty code and also overwrites the type with -1.
  EXPECT_EQ(std::string(GetMajorIndexCode(35, type)), "");
  EXPECT_EQ(type, -1);
  EXPECT_EQ(GetMajorIndexStock(35), nullptr);
  StockUserInfo* index = GetMajorIndexStock(26);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(std::string(index->GetCode()), "2A01  ");
}

TEST(Lookup, DecimalsWithoutKindSettings) {
  TempProgramFolder program;
  // No market is stored in this test, so the decimals have to come from the type alone.
  struct Case {
    uint16_t type;
    int decimals;
  } cases[] = {{0x1102, 3}, {0x1104, 4}, {0x1108, 4}, {0x1109, 3}, {0x1101, 2}, {0x4101, 0}, {0x5401, 3},
               {0x5402, 4}, {0x5900, 3}, {0x5101, 2}, {0x8100, 4}, {0x6101, 2}, {0x2101, 3}, {0x7100, 2}};
  for (const Case& c : cases) EXPECT_EQ(GetTypeDecimals((short)c.type), c.decimals) << std::hex << c.type;

  // For this currency the decimals shrink as the previous close gets longer, to five digits in
  // all: 6 gives 4, 68 gives 3, 1234 gives 1, and from five digits on it is 0.
  struct Pair {
    int prevClose, decimals;
  } pairs[] = {{6, 4}, {68, 3}, {1234, 1}, {10000, 0}, {25000, 0}};
  for (const Pair& pair : pairs) {
    StockUserInfo currency;
    currency.codeInfo = MakeKey(0x8100, "USDJPY");
    currency.prevClose = pair.prevClose;
    EXPECT_EQ(GetStockDecimals(&currency), pair.decimals) << pair.prevClose;
  }
  // The code's prefix comes before the type here: a plain 0x1101 code has two decimals, this one
  // three.
  CodeInfo bond = MakeKey(0x1101, "130001");
  EXPECT_EQ(GetCodePrefixDecimals(&bond), 3);
  EXPECT_EQ(GetPriceDecimals(&bond), 3);
  EXPECT_EQ(GetPriceDecimals(nullptr), 2);
  EXPECT_EQ(GetStockDecimals(nullptr), 2);
}

TEST(Lookup, LotSizesAndGoldUnits) {
  // The low byte alone does not settle the lot: kind 0A trades in ones on 0x11 and in hundreds on
  // 0x12.
  struct Case {
    uint16_t type;
    int lot;
  } cases[] = {{0x1101, 100}, {0x1100, 1}, {0x1103, 1}, {0x6101, 1}, {0x2101, 1}, {0x110A, 1}, {0x120A, 100}};
  for (const Case& c : cases) {
    CodeInfo key = MakeKey(c.type, "123456");
    EXPECT_EQ(GetLotSize(&key, 0), c.lot) << std::hex << c.type;
  }
  EXPECT_EQ(GetLotSize(nullptr, 0), 1);
  CodeInfo share = MakeKey(0x1101, "600000");
  // A lot size passed in replaces the one derived from the type.
  EXPECT_EQ(GetLotSize(&share, 50), 50);

  unsigned char realTime[164] = {};
  // Read as 32 bits, the bytes at 104 would give 65536 + 200; the expected 200 shows that just the
  // low 16 bits count.
  realTime[104] = 200;
  realTime[106] = 1;  // the high half is not used
  realTime[52] = 10;
  realTime[76] = 7;
  EXPECT_EQ(GetStockLotSize(&share, realTime), 200);
  CodeInfo index = MakeKey(0x1100, "1A0001");
  // Which field is read depends on the type: the share takes offset 104, the index 76 and the
  // futures 52, while gold ignores the data and keeps 1.
  EXPECT_EQ(GetStockLotSize(&index, realTime), 7);
  CodeInfo futures = MakeKey(0x4101, "cu1001");
  EXPECT_EQ(GetStockLotSize(&futures, realTime), 10);
  CodeInfo gold = MakeKey(0x6101, "AUTD");
  EXPECT_EQ(GetStockLotSize(&gold, realTime), 1);
  EXPECT_EQ(GetStockLotSize(&share, nullptr), 100);

  // The names must match closely: AG9999 is 15 but AG999 falls back to the 1000 of other silver
  // codes. The same AU9999 outside the 0x61 market has unit 1, as has an unknown code.
  struct Unit {
    uint16_t type;
    const char* code;
    int unit;
  } units[] = {{0x6101, "AU9999", 100}, {0x6201, "AU9999", 1},   {0x6101, "AU50", 50},    {0x6101, "AGTD", 1000},
               {0x6101, "AG9999", 15},  {0x6101, "AG999", 1000}, {0x6101, "AUTN2", 1000}, {0x6101, "XX", 1}};
  for (const Unit& u : units) {
    CodeInfo key = MakeKey(u.type, u.code);
    EXPECT_EQ(GetGoldLotUnit(&key), u.unit) << u.code;
  }
}

TEST(Lookup, ANotedListKeepsTheEntriesStillListedAndItsIndexFollowsItsEntry) {
  // The list as noted: four listed records and, in the middle, one that is
  // not listed (it stays as it is).
  constexpr uint16_t Kind = 0x6101;
  const char* const codes[] = {"AU", "AG", "PT", "PD"};
  // Sized once and never grown, because the lists and the set below keep the addresses of its
  // elements.
  std::vector<StockUserInfo> held(4);
  for (size_t i = 0; i < held.size(); ++i) held[i].codeInfo = MakeKey(Kind, codes[i]);
  StockUserInfo unlisted;
  unlisted.codeInfo = MakeKey(Kind, "NI");
  const std::unordered_set<const StockUserInfo*> listed{&held[0], &held[1], &held[2], &held[3]};
  // A listed record by its code, the others with a star.
  auto named = [](const StockUserInfo* stock) {
    std::string code = stock->GetCode().GetString();
    // Compares the address, so a record that merely has the same key as the listed one still gets
    // a star.
    return GetStockByCodeInfo(&stock->codeInfo, 0) == stock ? code : code + "*";
  };

  struct Case {
    const char* what;
    std::vector<const char*> after;  // the codes listed at the end
    bool changed;                    // the list changed meanwhile
    int index;
    std::vector<std::string> rows;
    // Every entry that leaves before an index moves it down by one: index 3 is 2 once AG is gone.
    // If the index's own entry left, both results are -1. Past the end, IndexAfter gives -1 while
    // the shifted one still counts the losses, so 6 becomes 4 after two left. A changed list
    // leaves both untouched.
    int indexAfter, shiftedAfter;
  } cases[] = {
      {"the first entry leaves", {"AG", "PT", "PD"}, false, 2, {"AG", "NI*", "PT", "PD"}, 1, 1},
      {"a middle one leaves", {"AU", "PT", "PD"}, false, 3, {"AU", "NI*", "PT", "PD"}, 2, 2},
      {"the last one leaves", {"AU", "AG", "PT"}, false, 3, {"AU", "AG", "NI*", "PT"}, 3, 3},
      {"the index's entry leaves", {"AU", "AG", "PD"}, false, 3, {"AU", "AG", "NI*", "PD"}, -1, -1},
      {"an index past the end", {"AU", "PD"}, false, 6, {"AU", "NI*", "PD"}, -1, 4},
      {"a negative index", {"AU", "PD"}, false, -2, {"AU", "NI*", "PD"}, -1, -2},
      {"none leaves, index past end", {"AU", "AG", "PT", "PD"}, false, 7, {"AU", "AG", "NI*", "PT", "PD"}, -1, 7},
      {"the list changed since noted", {"AU"}, true, 9, {"AU*", "AG*", "NI*", "PT*", "PD*", "NI*"}, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StockUserInfo*> list{&held[0], &held[1], &unlisted, &held[2], &held[3]};
    NotedList noted;
    // Must come before the new market is set up, while the set still says which of the list's
    // records were listed.
    noted.Note(list, listed);
    // One entry more than was noted: Refind must then leave the list alone, so the old records all
    // show a star.
    if (c.changed) list.push_back(&unlisted);
    // Lives until the end of the round, since both Refind and the naming of the rows look codes up
    // in it.
    quotetests::TestMarket market(Kind, c.after);
    noted.Refind(list);
    std::vector<std::string> rows;
    // A code without a star shows that Refind exchanged the held record for the one now in the
    // index.
    for (const StockUserInfo* stock : list) rows.push_back(named(stock));
    EXPECT_EQ(c.rows, rows);
    EXPECT_EQ(c.indexAfter, noted.IndexAfter(c.index));
    EXPECT_EQ(c.shiftedAfter, noted.ShiftedIndexAfter(c.index));
    // The list began with five entries, so fewer rows mean that at least one was dropped.
    EXPECT_EQ(!c.changed && rows.size() < 5, noted.Dropped());
  }
}
