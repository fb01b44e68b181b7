// Block import from text files into a block of the test's own program
// folder, and the start page of the system settings sheet.
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/BlockImport.h"

using namespace qshell;

namespace {

// One record of a block file: the first 8 bytes of the key, a 16-bit type followed by six
// characters of code.
std::string Entry(uint16_t type, const char* code) {
  CodeInfo key = MakeKey(type, code);
  return std::string(reinterpret_cast<const char*>(&key), 8);
}

// The length is given because the zero bytes would otherwise end the string after two characters.
const std::string ImportMagic("\x78\x03\x00\x00", 4);

class BlockImport : public ::testing::Test {
 protected:
  // The import keeps only instruments found in the market lists, so the tests need this market of
  // three shares: 600000 to 600002 are known, 999999 is not.
  void SetUp() override {
    CreateSpecialBourses();
    MarketSpec market{"上海证券", 0x1000, 20100615, {}, {}};
    market.kinds.push_back({"上证A股", 0x1001, 3, 1000, 2, {{570, 690}, {780, 900}}});
    market.instruments.push_back({MakeKey(0x1001, "600000"), "浦发", 1000, 0});
    market.instruments.push_back({MakeKey(0x1001, "600001"), "邯钢", 1000, 0});
    market.instruments.push_back({MakeKey(0x1001, "600002"), "齐鲁", 1000, 0});
    const std::string bytes = EncodeMarket(market);
    ASSERT_EQ(1,
              BuildMarketFromAnswer(bytes.data(), int(bytes.size()),
                                    GetMarketAnswerStockCount(bytes.data(), int(bytes.size())), nullptr, nullptr, 1));
    GetSystemPath(FolderKind::Block);
  }
  std::string Block(const char* name) { return platform::NativePath(GetSystemPath(FolderKind::Block) + name + ".blk"); }
  // Each call overwrites the same list.txt, so a text has to be imported before the next one is
  // written.
  std::string Write(const std::string& text) {
    WriteFileBytes(program_.Native("list.txt"), text);
    return static_cast<const char*>(program_.Windows("list.txt"));
  }
  TempProgramFolder program_;
};

TEST(BlockImportText, LinesAndPartsSplitAtRunsOfSeparators) {
  // Three entries come out: the blank lines vanish, "600001" and the last "4097" are dropped for
  // having one part only, leading blanks don't count and "extra", a third part, is ignored.
  const std::vector<CodeInfo> codes =
      ParseBlockImportText("4097 600000\r\n\r\n600001\n4097   6000020000\n\n  4353 AU9999 extra\r4097");
  ASSERT_EQ(3u, codes.size());
  EXPECT_EQ(4097, codes[0].type);
  EXPECT_EQ("600000", codes[0].GetCode());
  EXPECT_EQ("600002", codes[1].GetCode());  // the first six characters
  EXPECT_EQ(4353, codes[2].type);
  EXPECT_EQ("AU9999", codes[2].GetCode());
  // 70000 - 65536 = 4464 is what remains in the type.
  EXPECT_EQ(static_cast<short>(70000 & 0xFFFF), ParseBlockImportText("70000 x")[0].type);  // 16 bits
}

TEST_F(BlockImport, LfAndCrLfFilesImportTheSameKnownInstrumentsOnce) {
  // 4097 in the texts is 0x1001 here, the type of the A shares built in SetUp.
  const std::string both = ImportMagic + Entry(0x1001, "600000") + Entry(0x1001, "600001");
  struct Case {
    const char* name;
    std::string text;
    int handed;
  } cases[] = {
      {"CR LF", "4097 600000\r\n4097 600001\r\n", 2},
      {"LF, again and with an unknown code and a code alone", "4097 600001\n4097 999999\n600002\n4097 600000\n", 2},
  };
  // The cases share one block and run in order. The second returns 2 although both codes are
  // already there: the result counts the known instruments in the file, not the records added, and
  // the block keeps its first order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.handed, ImportBlockFile(Write(c.text).c_str(), "我的板块"));
    EXPECT_EQ(both, ReadFileBytes(Block("我的板块")));  // nothing doubled
  }
  // the default block, a read-only file, an empty file and one of nothing known
  const std::string file = Write("4097 600002\n");
  // The import must get by with read access. The attribute is taken off again below, as the next
  // Write goes to the same file.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(1, ImportBlockFile(file.c_str(), ""));
  EXPECT_EQ(ImportMagic + Entry(0x1001, "600002"), ReadFileBytes(Block("自选股")));
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(0, ImportBlockFile(Write("").c_str(), "空"));
  EXPECT_EQ(0, ImportBlockFile(Write("4097 999999\n").c_str(), "空"));
  // An import that finds nothing known returns 0 and creates no block file.
  EXPECT_FALSE(FileExists(Block("空")));
}

TEST_F(BlockImport, AMissingOrLockedFileFailsAndChangesNothing) {
  // -1 means that the file couldn't be read, as distinct from 0 for a file without known
  // instruments.
  EXPECT_EQ(-1, ImportBlockFile(program_.Windows("none.txt"), "我的板块"));
  const std::string file = Write("4097 600000\n");
  // Share mode 0 refuses every other open while the handle lives. The import that succeeds after
  // CloseHandle shows that the lock alone made the one before it fail.
  HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  EXPECT_EQ(-1, ImportBlockFile(file.c_str(), "我的板块"));
  CloseHandle(lock);
  EXPECT_FALSE(FileExists(Block("我的板块")));
  EXPECT_EQ(1, ImportBlockFile(file.c_str(), "我的板块"));
}

TEST(SystemSettings, TheStartPageIsAnIndexOrAPageIdElseTheFirst) {
  struct Case {
    // 0 to 5 are taken as indexes as they stand; 6 and -1 lie outside and give 0. Larger numbers
    // are looked up as page ids, so 30849 gives 4 and 10091 gives 5.
    int start, index;
  } cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 0}, {30849, 4}, {10091, 5}, {130, 0}, {30853, 1}, {10020, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.index, SystemSettingsStartIndex(c.start)) << c.start;
  EXPECT_STREQ("高级参数设置", SystemSettingsPages[3].caption);
  EXPECT_EQ(-1, ShowSystemSettings(nullptr, 30849));  // no settings pages linked: nothing shown
}

}  // namespace
