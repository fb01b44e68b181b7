// Block files and block names of the chart settings, on a program folder of
// the test's own with a small market.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/chart/tests/support.h"

namespace {

// The entry is the plain memory of a CodeInfo, two bytes of type and six of code. The length 8 is
// given because the bytes may include zeros, which would end a C string early.
std::string Entry(uint16_t type, const char* code) {
  CodeInfo key = MakeCode(type, code);
  return std::string(reinterpret_cast<const char*>(&key), 8);
}

const std::string Magic("\x78\x03\x00\x00", 4);  // 888

class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only these three codes exist for the tests; an entry with another code cannot be resolved to
    // a stock.
    AddTestMarket(0x1100, {{0x1101, {"600000", "600001", "600002"}}});
    folder = platform::NativePath(GetSystemPath(FolderKind::Block));
  }
  // The native path of a block file (the names are GBK, the disk's are not).
  static std::string Blk(const std::string& name) {
    return platform::NativePath(GetSystemPath(FolderKind::Block) + name.c_str() + ".blk");
  }
  const StockUserInfo* Stock(const char* code) {
    CodeInfo key = MakeCode(0x1101, code);
    return GetStockByCodeInfo(&key, 0);
  }

  // Members are set up in the order of their declaration and before SetUp runs, so the program
  // folder is in place before the settings are fetched and the market is added.
  ChartTestFolder program;
  CPublicData* settings = GetPublicData();
  std::string folder;
};

TEST_F(BlocksTest, EntriesAreEightByteCodesAfterTheMagicAndOldFilesAreConverted) {
  WriteFileBytes(Blk("four"), Magic);
  // Magic, one entry and a stray byte make 13 bytes. The incomplete second entry is ignored, so
  // one stock is loaded.
  WriteFileBytes(Blk("thirteen"), Magic + Entry(0x1101, "600001") + "x");
  WriteFileBytes(Blk("other"), std::string("\x01\x02\x03\x04", 4) + Entry(0x1101, "600001"));
  std::vector<StockUserInfo*> stocks;
  EXPECT_EQ(settings->LoadBlockStocks(&stocks, "four", false, nullptr, nullptr), 0);
  // The blanks around the name are trimmed before the file is looked up.
  EXPECT_EQ(settings->LoadBlockStocks(&stocks, " thirteen ", false, nullptr, nullptr), 1);
  ASSERT_EQ(stocks.size(), 1u);
  EXPECT_EQ(stocks[0]->GetCode(), "600001");
  EXPECT_EQ(settings->LoadBlockStocks(nullptr, "other", false, nullptr, nullptr), 0);
  EXPECT_EQ(ReadFileBytes(Blk("other")).size(), 12u);  // an unknown layout is left alone

  // The old layout: 165, then 12-byte entries with the code at bytes 2 to 7.
  std::string old("\xA5\x00\x00\x00", 4);
  // Each old entry is 2 + 6 + 4 = 12 bytes and has no type in the new form. The code is looked up
  // among the known stocks, so 600002 gains its type 0x1101 and the unknown 999999 is lost in the
  // conversion.
  old += std::string("\x00\x00", 2) + "600002" + std::string(4, '\0');
  old += std::string("\x00\x00", 2) + "999999" + std::string(4, '\0');
  WriteFileBytes(Blk("old"), old);
  CStringArray names;
  EXPECT_EQ(settings->LoadBlockStocks(nullptr, "old", false, nullptr, &names), 1);
  EXPECT_EQ(ReadFileBytes(Blk("old")), Magic + Entry(0x1101, "600002"));
  CodeInfo known = MakeCode(0x1101, "600002"), absent = MakeCode(0x1101, "600000");
  // With the flag set and a code given, the call answers whether the block holds that code: 1 for
  // 600002, 0 for 600000. The file is in the new layout by now.
  EXPECT_EQ(settings->LoadBlockStocks(nullptr, "old", true, &known, nullptr), 1);
  EXPECT_EQ(settings->LoadBlockStocks(nullptr, "old", true, &absent, nullptr), 0);
}

// Kind 241 reads the names in UsrDefblock.def, 242 those in block.def except its [自定义板块] section,
// so x is missing. Kind 243 lists the files on disk, with 自选板块 in front although it has no file.
TEST_F(BlocksTest, NamesOfTheThreeKinds) {
  // The extension counts in capitals too, so this file yields the name a. The text file, the
  // folder dir.blk and 条件选股 must not show up in kind 243.
  WriteFileBytes(platform::NativePath(GetSystemPath(FolderKind::Block) + "a.BLK"), Magic);
  WriteFileBytes(folder + "b.txt", Magic);
  WriteFileBytes(Blk("条件选股"), Magic);
  std::filesystem::create_directories(folder + "dir.blk");
  WriteFileBytes(folder + "UsrDefblock.def", "[自定义板块]\r\n自选板块=-\r\n我的=\r\n");
  WriteFileBytes(folder + "block.def", "[行业]\r\n钢铁=\r\n煤炭=\r\n[自定义板块]\r\nx=\r\n[地区]\r\n上海=\r\n");
  struct Case {
    int kind;
    std::vector<std::string> names;
  } cases[] = {
      {241, {"自选板块", "我的"}},
      {242, {"钢铁", "煤炭", "上海"}},
      {243, {"自选板块", "a"}},
  };
  for (const Case& c : cases) {
    CStringArray names;
    int answer = settings->GetBlockNames(c.kind, &names, nullptr);
    std::vector<std::string> got;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) got.push_back(names[i].GetString());
    EXPECT_EQ(got, c.names) << c.kind;
    EXPECT_EQ(answer, static_cast<int>(c.names.size())) << c.kind;
  }
  // Given a name to look for and no list, the call answers 1 where the full listing gives 2. "A"
  // matches a.BLK, so case makes no difference.
  EXPECT_EQ(settings->GetBlockNames(243, nullptr, "A"), 1);
  // A user block is one named in UsrDefblock.def; 钢铁 is named only in block.def.
  EXPECT_TRUE(settings->IsUserBlock("我的"));
  EXPECT_FALSE(settings->IsUserBlock("钢铁"));
  EXPECT_FALSE(settings->IsUserBlock(""));
}

TEST_F(BlocksTest, ModifyingABlockFileAndItsEntries) {
  std::vector<const StockUserInfo*> two{Stock("600000"), Stock("600001")};
  std::vector<const StockUserInfo*> one{Stock("600001")};
  ASSERT_TRUE(two[0] && two[1]);
  const std::string both = Magic + Entry(0x1101, "600000") + Entry(0x1101, "600001");
  // The rows build on each other: each starts from the files the row before has left, so their
  // order matters.
  struct Case {
    int operation;
    const std::vector<const StockUserInfo*>* stocks;
    const char* group;
    int answer;
    std::string file;  // the block file afterwards; "-" when missing
    bool listed;       // in UsrDefblock.def afterwards
  } cases[] = {
      {0, &one, "", 0, "-", false},                                                   // no file to append to
      {2, nullptr, "我的组", 1, "", true},                                            // made empty, listed in the group
      {1, &two, "", 2, both, true},                                                   // appended, with the magic first
      {0, &one, "", 1, both, true},                                                   // already there: unchanged
      {1, nullptr, "", 0, both, true},       {4, nullptr, "我的组", 0, both, false},  // the entry goes, the file stays
      {5, nullptr, "我的组", 0, both, true}, {3, nullptr, "", 1, "-", false},         // deleted with every entry
  };
  const std::string ini = folder + "UsrDefblock.def";
  for (const Case& c : cases) {
    // For the appending operations the answer counts the stocks handed in, not those written.
    // 600001 is already in the file in the fourth row and still gives 1.
    EXPECT_EQ(settings->ModifyBlockFile("板块一", c.operation, c.stocks, c.group, false), c.answer) << c.operation;
    // A missing file needs its own mark because an empty text stands for a file that exists with
    // no bytes, as operation 2 leaves it.
    if (c.file == "-") EXPECT_FALSE(FileExists(Blk("板块一"))) << c.operation;
    else EXPECT_EQ(ReadFileBytes(Blk("板块一")), c.file) << c.operation;
    EXPECT_EQ(ReadFileBytes(ini).find("板块一") != std::string::npos, c.listed) << c.operation;
  }
  CStringArray containing;
  settings->ModifyBlockFile("板块二", 1, &one, "", false);
  // 板块一 was deleted by the last row, so 板块二 is the only block left that holds 600001.
  EXPECT_EQ(settings->FindBlocksContaining(one[0], containing, nullptr), 1);
  ASSERT_EQ(containing.GetSize(), 1);
  EXPECT_EQ(containing[0], "板块二");
}

TEST_F(BlocksTest, NamesThatAreNotPlainFileNamesTouchNothing) {
  std::vector<const StockUserInfo*> one{Stock("600001")};
  // The file lies outside the block folder. A name with a way out of that folder must not reach
  // it, whether to delete, empty or extend it.
  WriteFileBytes(program.Native("victim.blk"), Magic);
  // The names cover both kinds of slash, a drive colon, blanks alone, a leading dot and a
  // wildcard. The operations 3, 2 and 1 and the loading must all answer 0 for each of them.
  for (const char* name : {"../victim", "..\\victim", "a/b", "a\\b", "c:x", "   ", ".hidden", "a*"}) {
    EXPECT_FALSE(CPublicData::IsValidBlockName(name)) << name;
    EXPECT_EQ(settings->ModifyBlockFile(name, 3, nullptr, "", false), 0) << name;
    EXPECT_EQ(settings->ModifyBlockFile(name, 2, nullptr, "g", false), 0) << name;
    EXPECT_EQ(settings->ModifyBlockFile(name, 1, &one, "", false), 0) << name;
    EXPECT_EQ(settings->LoadBlockStocks(nullptr, name, false, nullptr, nullptr), 0) << name;
  }
  EXPECT_EQ(ReadFileBytes(program.Native("victim.blk")), Magic);
  EXPECT_FALSE(FileExists(Blk("a")));
  // Blanks inside a name and Chinese characters are allowed.
  for (const char* name : {"钢铁", "A股 100", "自选板块"}) EXPECT_TRUE(CPublicData::IsValidBlockName(name)) << name;
}

}  // namespace

namespace {

struct timespec ModifiedAt(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mtim;
}

// Nanoseconds are compared as well, since two files written within one second would otherwise pass
// as equally old.
bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

TEST_F(BlocksTest, ANewBlockDefIsReducedToNamesAndKeptWithItsTime) {
  const std::string def = folder + "block.def", kept = folder + "block.def.def", info = folder + "UsrblockInfo.dat";
  const std::string downloaded = "[行业]\r\n钢铁=600000,600001\r\n煤炭=x\r\n[地区]\r\n上海=1\r\n";
  WriteFileBytes(def, downloaded);
  WriteFileBytes(info, "old user block data");
  // The first run moves the full text to block.def.def, leaves only section heads and names with
  // empty values in block.def, and empties the old user data.
  EXPECT_EQ(settings->CleanBlockDefinitions(), 1);
  EXPECT_EQ(ReadFileBytes(def), "[行业]\r\n钢铁=\r\n煤炭=\r\n[地区]\r\n上海=\r\n");
  EXPECT_EQ(ReadFileBytes(kept), downloaded);
  EXPECT_EQ(ReadFileBytes(info), "");
  EXPECT_TRUE(SameTime(ModifiedAt(def), ModifiedAt(kept)));

  // Cleaned already: nothing changes, not even the user data.
  WriteFileBytes(info, "kept");
  struct stat before {};
  stat(def.c_str(), &before);
  EXPECT_EQ(settings->CleanBlockDefinitions(), 1);
  EXPECT_EQ(ReadFileBytes(info), "kept");
  // Had the second run treated the reduced file as a new download, the copy would now hold the
  // reduced text and the full one would be lost.
  EXPECT_EQ(ReadFileBytes(kept), downloaded);

  // An interrupted clean (block.def gone, the copy kept) is finished from
  // the copy instead of losing the names.
  std::filesystem::remove(def);
  EXPECT_EQ(settings->CleanBlockDefinitions(), 1);
  EXPECT_EQ(ReadFileBytes(def), "[行业]\r\n钢铁=\r\n煤炭=\r\n[地区]\r\n上海=\r\n");
  // The copy outlasts the repair unchanged, so the names can be restored from it again.
  EXPECT_EQ(ReadFileBytes(kept), downloaded);
}

TEST_F(BlocksTest, EveryBlockIsARecordOfTheBlockMarket) {
  EXPECT_FALSE(settings->BuildBlockMarket(true)) << "no block market";
  CQVBourseInfo* market = new CQVBourseInfo(static_cast<short>(Bourse::Blocks));
  AddBourseInfo(market);
  WriteFileBytes(folder + "block.def", "[行业]\r\n钢铁=\r\n");
  WriteFileBytes(Blk("钢铁"), Magic);
  WriteFileBytes(Blk("煤炭"), Magic);
  ASSERT_TRUE(settings->BuildBlockMarket(false));
  EXPECT_NE(ReadFileBytes(folder + "UsrDefblock.def").find("自选板块=-"), std::string::npos);
  // The three are 自选板块, which has no file, 钢铁 and 煤炭. 钢铁 is both in block.def and on disk but gets
  // one record.
  ASSERT_EQ(market->stockCount, 3);
  std::vector<std::string> names, codes;
  for (int i = 0; i < market->stockCount; ++i) {
    StockUserInfo* record = market->GetStock(i);
    names.push_back(record->GetName().GetString());
    codes.push_back(record->GetCode().GetString());
    EXPECT_EQ(static_cast<uint16_t>(record->codeInfo.type), 0x1401);
  }
  EXPECT_EQ(names[0], "自选板块");
  // The codes number the records by position, starting at 1, so index 1 is BK0002.
  EXPECT_EQ(codes, (std::vector<std::string>{"BK0001", "BK0002", "BK0003"}));
  EXPECT_EQ(market->FindPosition("BK0002", FindFlag::Code), 1);
  EXPECT_EQ(market->kindCount, 1);
  EXPECT_EQ(static_cast<uint16_t>(market->kinds[0].type), 0x1401);
  EXPECT_EQ(market->kinds[0].stockCount, 3);
  const int date = market->date;  // the market record is packed: compare a copy
  // The date is written as year, month and day in one number, so this holds for any day from 2020
  // on and fails if the build left the date at 0.
  EXPECT_GT(date, 20200000);

  // Same date: only user blocks that are new are appended.
  settings->ModifyBlockFile("我的", 2, nullptr, "自定义板块", false);
  EXPECT_TRUE(settings->BuildBlockMarket(false));
  // The new block goes behind the existing ones, which keep their positions and codes; it becomes
  // number 4.
  ASSERT_EQ(market->stockCount, 4);
  EXPECT_EQ(market->GetStock(3)->GetName(), "我的");
  EXPECT_EQ(market->GetStock(3)->GetCode(), "BK0004");
  // The answer tells whether the market changed, so a second call on the same date without a new
  // user block gives false.
  EXPECT_FALSE(settings->BuildBlockMarket(false)) << "nothing new";
  EXPECT_EQ(market->stockCount, 4);

  // A long name keeps its 32 characters in the block record.
  const std::string longName(40, 'k');
  WriteFileBytes(Blk(longName), Magic);
  // The file was put straight into the folder and is not listed as a user block. With true the
  // market is built anew despite the unchanged date, which brings it in.
  EXPECT_TRUE(settings->BuildBlockMarket(true));
  bool found = false;
  for (int i = 0; i < market->stockCount; ++i)
    found |= market->GetStock(i)->GetName() == CString(longName.substr(0, 32).c_str());
  EXPECT_TRUE(found);
}

TEST(BlockCodes, TheTenThousandthBlockIsBK0000) {
  ChartTestFolder program;
  CQVBourseInfo* market = new CQVBourseInfo(static_cast<short>(Bourse::Blocks));
  AddBourseInfo(market);
  const std::string folder = platform::NativePath(GetSystemPath(FolderKind::Block));
  // The files are empty, without even the magic, and still count as blocks, because the market is
  // built from their names.
  for (int i = 0; i < 10000; ++i) WriteFileBytes(folder + "b" + std::to_string(i) + ".blk", "");
  ASSERT_TRUE(GetPublicData()->BuildBlockMarket(true));
  ASSERT_EQ(market->stockCount, 10001);  // with "自选板块"
  // Four digits hold the position plus one modulo 10000: index 9999 is number 10000 and becomes
  // 0000, index 10000 is number 10001 and becomes 0001.
  EXPECT_EQ(market->GetStock(9999)->GetCode(), "BK0000");
  EXPECT_EQ(market->GetStock(10000)->GetCode(), "BK0001");
}
