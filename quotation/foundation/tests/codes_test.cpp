// Code type bits, code validity, real-time record sizes and the instrument
// records.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/stocks/CodeInfo.h"
#include "quotation/foundation/tests/support.h"

// Checks the functions that read a code's type and text, then the records built on them. Tables of
// types and codes go through the masking, validity and record size functions, each row giving the
// expected answer. The last test takes one filled record through Copy and through an archive, and
// compares what arrives.
TEST(Codes, TypeBitsAreReadAfterMasking) {
  struct Case {
    uint16_t type;
    uint16_t marketClass, bourse, kind;
    bool index;
  } cases[] = {{0x8100, 0x8000, 0x8100, 0, false}, {0x5123, 0x5000, 0x5100, 0x23, false},
               {0x6123, 0x6000, 0x6100, 3, false}, {0x1000, 0x1000, 0x1000, 0, false},
               {0x110E, 0x1000, 0x1100, 14, true}, {0x1101, 0x1000, 0x1100, 1, false},
               {0x1200, 0x1000, 0x1200, 0, true},  {0x4100, 0x4000, 0x4100, 0, false}};
  for (const Case& c : cases) {
    // Types from 0x8000 up turn negative in a short, so the 0x8100 row shows that sign extension
    // does not leak into the masked parts.
    short type = (short)c.type;
    EXPECT_EQ(GetMarketClass(type), c.marketClass) << std::hex << c.type;
    EXPECT_EQ(GetMarketBourse(type), c.bourse) << std::hex << c.type;
    // The kind is wider in class 0x5000: 0x5123 gives 0x23, while 0x6123 gives only 3.
    EXPECT_EQ(GetCodeKind(type), c.kind) << std::hex << c.type;
    // Kind 0 alone does not make an index: 0x1200 is one, 0x1000 and 0x4100 are not.
    EXPECT_EQ(IsIndexCode(type), c.index) << std::hex << c.type;
  }
  // The two types differ only in kind, which the bourse comparison leaves out.
  EXPECT_TRUE(IsSameBourse((short)0x8101, (short)0x8102));
  EXPECT_FALSE(IsSameMarket(0x1100, 0x2100));
  EXPECT_TRUE(IsStockKindNine(0x1209));
}

TEST(Codes, ValidCodes) {
  struct Case {
    uint16_t type;
    const char* code;
    bool valid;
  } cases[] = {
      {0x6101, "AUTD", true},   {0x6101, "AU", false},     {0x2101, "00001", false}, {(uint16_t)0x8100, "USDJPY", true},
      {0x1101, "600000", true}, {0x1101, "60 000", false}, {0xF000, "ABC", false},   {0x4100, "cu1001", true}};
  for (const Case& c : cases) {
    CodeInfo key = MakeKey(c.type, c.code);
    // The type decides along with the text: "AUTD" passes under 0x6101 where "AU" fails, and a
    // blank inside a code is refused.
    EXPECT_EQ(IsValidCode(&key), c.valid) << c.code;
  }
  CodeInfo late = MakeKey(0x1101, "ABC");
  late.code[4] = '9';  // a letter after a NUL is still accepted
  EXPECT_TRUE(IsValidCode(&late));
  EXPECT_FALSE(IsValidCode(nullptr));
}

// The codes quote records carry: the valid ones and Hong Kong codes of
// letters and digits.
TEST(Codes, QuotedCodesAreTheValidOnesAndHongKongs) {
  struct Case {
    uint16_t type;
    const char* code;
    bool quoted;
  } cases[] = {{0x2101, "00168", true},  {0x2101, "00 68", false}, {0x2000, "0", false},
               {0x1101, "600000", true}, {0xF000, "ABC", false},   {0x3101, "00168", false}};
  for (const Case& c : cases) {
    CodeInfo key = MakeKey(c.type, c.code);
    // A code of digits is not enough: "00168" is quoted under 0x2101 but not under 0x3101.
    EXPECT_EQ(IsQuotedCode(&key), c.quoted) << std::hex << c.type << " " << c.code;
    if (c.type == 0x2101) EXPECT_FALSE(IsValidCode(&key)) << "Hong Kong stays out of the valid codes";
  }
  EXPECT_FALSE(IsQuotedCode(nullptr));
}

TEST(Codes, RealTimeRecordSizes) {
  struct Case {
    uint16_t type;
    const char* code;
    int size;
  } cases[] = {{0x6100, "AG999", 112}, {0x6100, "AG9990", 164}, {0x6100, "AU9999", 112}, {0x6100, "AUTD", 164},
               {0x6300, "XAU", 112},   {0x5101, "XX", 112},     {0x1100, "1A0001", 80},  {0x1101, "600000", 112},
               {0x2101, "00001", 108}, {0x8100, "USDJPY", 24},  {0xF000, "X", 0}};
  for (const Case& c : cases) {
    CodeInfo key = MakeKey(c.type, c.code);
    // The extra 10 bytes are added only to a known size: "600000" gives 112 + 10 = 122, while the
    // unknown class 0xF000 gives 0, not 10. The code matters as well as the type, as "AG999" and
    // "AG9990" share a type but differ in size.
    EXPECT_EQ(GetRealTimeDataSize(&key, 10), c.size ? c.size + 10 : 0) << c.code;
  }
  EXPECT_EQ(GetRealTimeDataSize(nullptr, 10), 0);
}

TEST(Codes, RecordsCopyAndSerialiseWithoutTheReservedField) {
  StockUserInfo source;
  source.codeInfo = MakeKey(0x1101, "600000");
  // No room is left for a terminating NUL, so GetName has to stop at the field's end.
  SetFixedText(source.name, 16, "浦发银行浦发银行");  // fills all 16 bytes
  SetFixedText(source.pyjc, 16, "PFYH");
  source.prevClose = 1234;
  // Not zero, so that a copy which carried the field along would show.
  source.reserved = 77;
  source.fiveDayVolume = 99;

  StockUserInfo copy;
  copy.Copy(&source);
  // A null source leaves the earlier copy as it was.
  copy.Copy(nullptr);
  EXPECT_EQ(std::string(copy.GetName()), "浦发银行浦发银行");
  EXPECT_EQ(std::string(copy.GetCode()), "600000");
  EXPECT_EQ(copy.reserved, 0);
  EXPECT_EQ(copy.fiveDayVolume, 99);

  CMemFile memory;
  {
    // The inner block matters: the archive flushes into the memory file when it is destroyed,
    // which must happen before the file is rewound and read.
    CArchive store(&memory, CArchive::store);
    source.Serialize(store);
  }
  memory.SeekToBegin();
  StockUserInfo loaded;
  {
    CArchive load(&memory, CArchive::load);
    loaded.Serialize(load);
  }
  EXPECT_EQ(memcmp(&loaded.codeInfo, &source.codeInfo, 8), 0);
  EXPECT_EQ(std::string(loaded.GetPyjc()), "PFYH");
  EXPECT_EQ(loaded.prevClose, 1234);
  EXPECT_EQ(loaded.reserved, 0);

  StockUserBlock block;
  SetFixedText(block.name, 16, "short");
  // Sixteen two-byte characters fill all 32 bytes. GetName prefers this longer name to the 16-byte
  // one set above.
  SetFixedText(block.blockName, 32, "一个很长的板块名称一个很长的板块");
  EXPECT_EQ(std::string(block.GetName()), "一个很长的板块名称一个很长的板块");
  StockUserBlock other;
  other.Copy(&block);
  EXPECT_EQ(std::string(other.GetName()), std::string(block.GetName()));
  other.Copy(&source);  // a plain record carries no block name
  EXPECT_EQ(std::string(other.GetName()), std::string(block.GetName()));

  // A null record gives an all-zero key rather than a failure.
  EXPECT_EQ(GetStockCodeInfo(nullptr).type, 0);
  CodeInfo zero = GetStockCodeInfo(nullptr);
  EXPECT_EQ(memcmp(zero.code, "\0\0\0\0\0\0", 6), 0);
  EXPECT_EQ(CompareCodeInfo(&source.codeInfo, &copy), 0);
  // The two comparisons differ on a null record: this one treats it as equal, the plain one as
  // different.
  EXPECT_EQ(CompareCodeInfoOrEqual(&source.codeInfo, nullptr), 0);
  EXPECT_NE(CompareCodeInfo(&source.codeInfo, nullptr), 0);
}
