// The pinyin character table and abbreviations.
#include <gtest/gtest.h>
#include <string.h>

#include "quotation/foundation/stocks/Pinyin.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/foundation/tools/PinyinTable.h"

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

// The table the program ships: every first-level character under the
// initial of its reading, by the code ranges of the initials (the first
// and last character of a range and its neighbours), read by the program
// (also the characters that lie beyond the first few hundred bytes of a
// letter's list) so that 黄金 is HJ and 中国石油 ZGSY; the second level and
// the symbols are left out.
TEST(Pinyin, TheShippedTableGivesEachFirstLevelCharacterItsInitial) {
  const struct {
    const char* character;
    char initial;
  } cases[] = {{"啊", 'A'}, {"澳", 'A'}, {"芭", 'B'}, {"怖", 'B'}, {"擦", 'C'}, {"搭", 'D'}, {"蛾", 'E'},
               {"贰", 'E'}, {"发", 'F'}, {"噶", 'G'}, {"哈", 'H'}, {"祸", 'H'}, {"击", 'J'}, {"喀", 'K'},
               {"垃", 'L'}, {"妈", 'M'}, {"拿", 'N'}, {"哦", 'O'}, {"啪", 'P'}, {"期", 'Q'}, {"然", 'R'},
               {"撒", 'S'}, {"塌", 'T'}, {"挖", 'W'}, {"昔", 'X'}, {"迅", 'X'}, {"压", 'Y'}, {"孕", 'Y'},
               {"匝", 'Z'}, {"座", 'Z'}, {"亍", 0},   {"，", 0},   {"A", 0}};
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.character);
    EXPECT_EQ(c.initial, pinyintable::InitialOf(bytes[0], bytes[1])) << c.character;
  }
  TempProgramFolder program;
  WriteFileBytes(program.Native("Setting/pyjc.dat"), pinyintable::TableText());
  LoadPyjcTable();
  EXPECT_EQ(Abbreviation("黄金9999"), "HJ9999");
  EXPECT_EQ(Abbreviation("中国石油"), "ZGSY");
  EXPECT_EQ(Abbreviation("白银9999"), "BY9999");
  EXPECT_EQ(Abbreviation("沪铜2509"), "HT2509");
  ClearPyjcTable();
}
