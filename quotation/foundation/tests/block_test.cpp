// Block files of both layouts.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/helpers/BlockFiles.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/tests/support.h"

namespace {

// Writes block files byte by byte and reads them back through ReadBlockCodes, which fills a memory
// buffer with keys, and ReadBlockStocks, which gives records. StoreShanghai has to run first in
// each test, because codes are resolved against the stored market. Reading stocks also converts an
// older file on disk, while reading codes leaves it untouched.
std::string Magic() {
  int32_t magic = BlockFileMagic;
  return std::string((const char*)&magic, 4);
}

// Eight bytes: the two-byte type, then six code bytes.
std::string Record(uint16_t type, const char* code) {
  CodeInfo key = MakeKey(type, code);
  return std::string((const char*)&key, 8);
}

// Twelve bytes with the code at offset 2 and no type, which is why a conversion has to look the
// type up. Codes beyond six characters are cut.
std::string OldRecord(const char* code) {
  std::string record(12, '\0');
  memcpy(&record[2], code, strlen(code) < 6 ? strlen(code) : 6);
  return record;
}

// A failed ASSERT leaves only this helper, not the test that called it.
void StoreShanghai() {
  std::string bytes = EncodeMarket(MakeShanghaiStocks(60));
  ASSERT_EQ(BuildMarketFromAnswer(bytes.data(), (int)bytes.size(), 60, nullptr, nullptr, 1), 1);
}

}  // namespace

TEST(Blocks, CurrentLayoutRecordsAreCounted) {
  TempProgramFolder program;
  StoreShanghai();
  struct Case {
    std::string bytes;
    int records;
  } cases[] = {{Magic(), 0},
               {Magic() + Record(0x1101, "600000"), 1},
               {Magic() + Record(0x1101, "600000") + "x", 1},
               {Magic() + Record(0x1101, "600001") + Record(0x1101, "999999"), 2},
               {std::string("\x01\x02\x03\x04", 4) + Record(0x1101, "600000"), 0}};
  for (const Case& c : cases) {
    WriteFileBytes(program.Native("Block/板块.blk"), c.bytes);
    GlobalMemBuffer buffer;
    // The blanks around the name are ignored, so the same file is found.
    EXPECT_EQ(ReadBlockCodes(buffer, "  板块 "), c.records) << c.bytes.size();
    if (c.records > 0) {
      ASSERT_NE(buffer.GetHandle(), nullptr);
      // Only whole records count: with the stray "x" the file has 9 bytes after its first value,
      // which gives one record of 8.
      EXPECT_EQ(GlobalSize(buffer.GetHandle()), (SIZE_T)(8 * c.records));
    }
    std::vector<StockUserInfo*> stocks;
    int expected = c.records;
    EXPECT_EQ(ReadBlockStocks(&stocks, "板块"), expected);
    EXPECT_EQ((int)stocks.size(), expected);
    // A null list just counts.
    EXPECT_EQ(ReadBlockStocks(nullptr, "板块"), expected);
  }
  // An unknown code reads as the default instrument.
  std::vector<StockUserInfo*> stocks;
  // The file left by the last case starts with a foreign value, so nothing is added.
  ReadBlockStocks(&stocks, "板块");
  EXPECT_EQ(stocks.size(), 0u);
  WriteFileBytes(program.Native("Block/板块.blk"), Magic() + Record(0x1101, "999999"));
  ASSERT_EQ(ReadBlockStocks(&stocks, "板块"), 1);
  EXPECT_EQ(stocks[0], GetDefaultStock());

  GlobalMemBuffer buffer;
  EXPECT_EQ(ReadBlockCodes(buffer, "   "), 0);
  EXPECT_EQ(ReadBlockStocks(nullptr, nullptr), 0);
  EXPECT_EQ(ReadBlockCodes(buffer, "missing"), 0);
  EXPECT_EQ(buffer.Alloc(0), nullptr);
  EXPECT_EQ(buffer.GetHandle(), nullptr);
}

TEST(Blocks, OlderLayoutIsConvertedKeepingUnknownCodes) {
  TempProgramFolder program;
  StoreShanghai();
  std::string old = std::string("\xA5\x00\x00\x00", 4) + OldRecord("600000") + OldRecord("777777");
  ASSERT_EQ(old.size(), 28u);
  std::string path = program.Native("Block/old.blk");
  WriteFileBytes(path, old);
  GlobalMemBuffer buffer;
  // Has to come before ReadBlockStocks, which rewrites the file.
  EXPECT_EQ(ReadBlockCodes(buffer, "old"), 0);
  EXPECT_EQ(ReadFileBytes(path), old);

  std::vector<StockUserInfo*> stocks;
  EXPECT_EQ(ReadBlockStocks(&stocks, "old"), 2);
  // The known code gained its type from the stored market; the unknown one is kept with type 0
  // instead of being dropped.
  EXPECT_EQ(ReadFileBytes(path), Magic() + Record(0x1101, "600000") + Record(0, "777777"));
  EXPECT_EQ(std::string(stocks[0]->GetCode()), "600000");
  EXPECT_EQ(ReadBlockCodes(buffer, "old"), 2);
  EXPECT_FALSE(FileExists(path + ".tmp"));

  // Another first value leaves the file as it is.
  WriteFileBytes(path, std::string("\x07\x00\x00\x00", 4) + OldRecord("600000"));
  EXPECT_EQ(ReadBlockStocks(&stocks, "old"), 0);
  // Still 4 + 12 bytes, so no conversion took place.
  EXPECT_EQ(FileSize(path), 16);
}
