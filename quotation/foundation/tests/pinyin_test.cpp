// The pinyin character table and abbreviations.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/foundation/tests/support.h"

namespace {
std::string Abbreviation(const char* name) {
  char name16[16] = {};
  strncpy(name16, name, sizeof name16);
  char pyjc[17] = {};
  MakeStockPyjc(name16, pyjc);
  return pyjc;
}
}  // namespace

TEST(Pinyin, WithoutTableOnlyOneByteCharactersCount) {
  TempProgramFolder program;
  LoadPyjcTable();
  EXPECT_EQ(Abbreviation("中国银行"), "");
  EXPECT_EQ(Abbreviation("AU9999"), "AU9999");
  EXPECT_EQ(Abbreviation("A股B1"), "AB1");
}

TEST(Pinyin, ReadingsAreGatheredInLetterOrder) {
  TempProgramFolder program;
  // 行 is listed under X before H in the file; its initials are H then X.
  WriteFileBytes(
      program.Native("Setting/pyjc.dat"),
      "[X]\r\nX=行,信\r\n[H]\r\nH=行,华,海\r\n[Z]\r\nZ=中,长\r\n[C]\r\nC=长\r\n[G]\r\nG=国\r\n[Y]\r\nY=银\r\n"
      "[T]\r\nT=天\r\n[D]\r\nD=东\r\n");
  LoadPyjcTable();
  const char* cursor = "行";
  int bytes = 0;
  CStringArray* initials = GetCharInitials(cursor, bytes);
  ASSERT_EQ(initials->GetSize(), 2);
  EXPECT_EQ(std::string((*initials)[0]), "H");
  EXPECT_EQ(std::string((*initials)[1]), "X");
  EXPECT_EQ(bytes, 2);
  delete initials;

  struct Case {
    const char* name;
    const char* pyjc;
  } cases[] = {
      {"中国银行", "ZGYHZGYX"},                                      // one ambiguous character: two groups
      {"中国天东华", "ZGTDH"},                                       // five plain characters: five letters
      {"中国天东行", "ZGTDZGTD"},                                    // the ambiguous fifth falls out of the groups
      {"行中国银", "HZGYXZGY"},   {"长行天东", "CHTDZXTDCXTDZHTD"},  // two ambiguous characters: four groups
      {"中国银行信", "ZGYHZGYX"},
  };
  for (const Case& c : cases) EXPECT_EQ(Abbreviation(c.name), c.pyjc) << c.pyjc;
}

TEST(Pinyin, ReloadingReplacesTheTable) {
  TempProgramFolder program;
  WriteFileBytes(program.Native("Setting/pyjc.dat"), "[Z]\r\nZ=中\r\n");
  LoadPyjcTable();
  EXPECT_EQ(Abbreviation("中"), "Z");
  WriteFileBytes(program.Native("Setting/pyjc.dat"), "[A]\r\nA=中\r\n");
  LoadPyjcTable();
  EXPECT_EQ(Abbreviation("中"), "A");
  ClearPyjcTable();
  EXPECT_EQ(Abbreviation("中"), "");
}
