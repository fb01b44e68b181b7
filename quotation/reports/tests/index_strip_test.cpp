// The index strip's groups: the default major indexes, the positions of a
// group's codes, all markets' instruments, and the file round trip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "quotation/foundation/tests/test_market.h"
#include "quotation/reports/IndexStrip.h"
#include "tradeapi/tests/support.h"

namespace stripstests {

using quotetests::TestMarket;

class IndexStrips : public ::testing::Test {
 protected:
  IndexStrips() { set.SetFile(dir.File("UserDefineIndex.dat").c_str()); }
  testsupport::TempDir dir;
  TestMarket shanghai{0x1100, {"1A0001", "1B0007"}};
  TestMarket shenzhen{0x1200, {"2A01"}};
  IndexStripSet set;
};

TEST_F(IndexStrips, AMarketWithoutAGroupShowsTheMajorIndexesAndAllMarketsListThemEach) {
  IndexStripGroup* group = set.GetGroup(0x8000);
  std::vector<StockUserInfo*> stocks;
  ASSERT_EQ(3, group->GetStocks(&stocks));
  EXPECT_EQ(CString("1A0001"), stocks[0]->GetCode());
  EXPECT_EQ(CString("2A01"), stocks[1]->GetCode().Trim());
  EXPECT_EQ(CString("1B0007"), stocks[2]->GetCode());
  EXPECT_EQ(5, group->PositionOf(&stocks[1]->codeInfo));
  CodeInfo other{};
  other.type = 0x1100;
  std::memcpy(other.code, "600000", 6);
  EXPECT_EQ(-1, group->PositionOf(&other));
  EXPECT_EQ(-1, group->PositionOf(nullptr));
  std::vector<StockUserInfo*> all;
  EXPECT_EQ(18, set.CollectAll(&all)) << "each market's group, the same index once per market";
  EXPECT_EQ(-1, set.PositionOfCode(&other));
  EXPECT_EQ(0, set.PositionOfCode(&stocks[0]->codeInfo)) << "the current market 0x1000 has its group now";
}

// A group read before the indexes are listed holds nothing (not the
// default stock in their place) and takes them once they are listed.
TEST(IndexStripGroups, AGroupReadBeforeTheIndexesAreListedTakesThemWhenTheyAre) {
  IndexStripGroup group;
  std::vector<StockUserInfo*> stocks;
  EXPECT_EQ(0, group.GetStocks(&stocks));
  for (const StockUserInfo& slot : group.stocks) EXPECT_EQ(0, slot.codeInfo.type);
  TestMarket shanghai{0x1100, {"1A0001"}};
  TestMarket shenzhen{0x1200, {"2A01"}};
  ASSERT_EQ(2, group.GetStocks(&stocks)) << "the third, 1B0007, is not listed";
  EXPECT_EQ(CString("1A0001"), stocks[0]->GetCode());
  EXPECT_EQ(CString("2A01"), stocks[1]->GetCode().Trim());
  EXPECT_EQ(0, group.stocks[2].codeInfo.type);
}

// A group built from the defaults takes each default index as it is
// listed: the Shenzhen one listed after the Shanghai one joins; a group the
// user chose keeps the slots he left empty.
TEST(IndexStripGroups, AGroupBuiltFromTheDefaultsTakesEachIndexAsItIsListed) {
  IndexStripGroup group;
  std::vector<StockUserInfo*> stocks;
  TestMarket shanghai{0x1100, {"1A0001"}};
  ASSERT_EQ(1, group.GetStocks(&stocks));
  TestMarket shenzhen{0x1200, {"2A01"}};
  stocks.clear();
  ASSERT_EQ(2, group.GetStocks(&stocks)) << "the Shenzhen index joins";
  EXPECT_EQ(CString("1A0001"), stocks[0]->GetCode());
  EXPECT_EQ(CString("2A01"), stocks[1]->GetCode().Trim());
  EXPECT_EQ(0, group.stocks[2].codeInfo.type);

  IndexStripGroup chosen;
  chosen.stocks[0] = *stocks[0];
  stocks.clear();
  EXPECT_EQ(1, chosen.GetStocks(&stocks)) << "the user's one index stays alone";
  group.fromDefaults = false;  // as the strip settings write a choice
  group.stocks[1] = StockUserInfo();
  stocks.clear();
  EXPECT_EQ(1, group.GetStocks(&stocks));
}

TEST_F(IndexStrips, TheFileKeepsTheCurrentMarketAndTheGroupsBehindItsHeader) {
  IndexStripGroup* gold = set.GetGroup(0x8100);
  gold->stocks[0].codeInfo.type = static_cast<short>(0x8100);
  std::memcpy(gold->stocks[0].codeInfo.code, "AU9999", 6);
  set.SetCurrentMarket(0x8100);  // saved at once
  const std::string header("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  const std::string saved = testsupport::ReadFile(dir.File("UserDefineIndex.dat"));
  EXPECT_EQ(header + std::string("\x00\x81\x01\x00\x00\x00\x00\x81", 8), saved.substr(0, 24));
  IndexStripSet loaded;
  loaded.SetFile(set.FilePath());
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(0x8100, loaded.CurrentMarket());
  EXPECT_EQ(CString("AU9999"), loaded.GetGroup(-1)->stocks[0].GetCode());
  EXPECT_EQ(0, loaded.PositionOfCode(&gold->stocks[0].codeInfo));

  // a file with no group: every market shows the defaults
  ASSERT_TRUE(testsupport::WriteFile(dir.File("none.dat"), header + std::string("\x00\x40\x00\x00\x00\x00", 6)));
  IndexStripSet empty;
  empty.SetFile(dir.File("none.dat").c_str());
  ASSERT_TRUE(empty.Load());
  EXPECT_EQ(0x4000, empty.CurrentMarket());
  std::vector<StockUserInfo*> stocks;
  EXPECT_EQ(3, empty.GetGroup(-1)->GetStocks(&stocks));
  // a file cut short inside a group is deleted and every market shows the
  // defaults
  ASSERT_TRUE(testsupport::WriteFile(dir.File("short.dat"),
                                     header + std::string("\x00\x81\x02\x00\x00\x00\x00\x81\x00\x81\x06", 11)));
  IndexStripSet cut;
  cut.SetFile(dir.File("short.dat").c_str());
  EXPECT_FALSE(cut.Load());
  EXPECT_FALSE(std::ifstream(dir.File("short.dat")).good());
  std::vector<StockUserInfo*> defaults;
  EXPECT_EQ(3, cut.GetGroup(0x8100)->GetStocks(&defaults)) << "nothing of the cut group is kept";
  EXPECT_EQ(CString("1A0001"), defaults[0]->GetCode());
}

// A store whose target cannot be written fails, and says so: a path that is
// a folder cannot be opened, and a device that refuses the write raises an
// error there, which must not leave the store.
TEST_F(IndexStrips, AStoreThatCannotWriteItsTargetFails) {
  const std::string folder = dir.File("folder.dat");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  for (const std::string& target : {folder, std::string("/dev/full")}) {
    SCOPED_TRACE(target);
    set.SetFile(target.c_str());
    EXPECT_FALSE(set.Save());
  }
  set.SetFile(dir.File("UserDefineIndex.dat").c_str());
  EXPECT_TRUE(set.Save());
}

// A file of earlier builds holds the groups without the header: its picks
// are read, and the file is written back with the header, which reads the
// same. Cut short, or with bytes past its last group, it is not taken for
// that form: the picks it held in part are not shown and it is not written
// back.
TEST_F(IndexStrips, AFileWithoutTheHeaderIsReadAndWrittenBackWithIt) {
  IndexStripSet picks;
  IndexStripGroup* gold = picks.GetGroup(0x8100);
  const char* codes[] = {"AU9999", "AG9999", "PT9995"};
  for (int i = 0; i < IndexStripGroup::Count; ++i) {
    gold->stocks[i].codeInfo.type = static_cast<short>(0x8101);
    std::memcpy(gold->stocks[i].codeInfo.code, codes[i], 6);
  }
  picks.GetGroup(0x1000)->stocks[1].codeInfo.type = static_cast<short>(0x1100);
  std::memcpy(picks.GetGroup(0x1000)->stocks[1].codeInfo.code, "1B0007", 6);
  picks.SetFile(dir.File("picks.dat").c_str());
  picks.SetCurrentMarket(0x8100);
  const std::string header("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16);
  const std::string withHeader = testsupport::ReadFile(dir.File("picks.dat"));
  ASSERT_EQ(header, withHeader.substr(0, 16));
  const std::string body = withHeader.substr(16);
  const struct {
    const char* what;
    std::string bytes;
    bool read;
  } cases[] = {
      {"whole", body, true},
      {"cut short", body.substr(0, body.size() - 3), false},
      {"bytes past the last group", body + std::string("\x01\x02", 2), false},
  };
  const std::string file = dir.File("UserDefineIndex.dat");
  auto showsPicks = [&](IndexStripSet& shown) {
    if (shown.CurrentMarket() != 0x8100 || shown.GetGroup(0x1000)->stocks[1].GetCode() != "1B0007") return false;
    for (int i = 0; i < IndexStripGroup::Count; ++i)
      if (shown.GetGroup(0x8100)->stocks[i].GetCode() != codes[i]) return false;
    return true;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testsupport::WriteFile(file, c.bytes));
    IndexStripSet loaded;
    loaded.SetFile(file.c_str());
    loaded.Load();
    EXPECT_EQ(c.read, showsPicks(loaded));
    if (!c.read) {
      EXPECT_NE(withHeader, testsupport::ReadFile(file)) << "not written back";
      continue;
    }
    EXPECT_EQ(withHeader, testsupport::ReadFile(file)) << "written back with the header";
    IndexStripSet again;
    again.SetFile(file.c_str());
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(showsPicks(again));
  }
}

}  // namespace stripstests
