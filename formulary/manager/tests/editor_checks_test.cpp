// The password and name entry, the disabled periods and the error lines.
#include <gtest/gtest.h>

#include "platform/winuser.h"

#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/manager/EditorChecks.h"

namespace {

// In name mode only the empty string is refused. In mode 0 a non-empty expected text is what the
// entry must match, case included; with an empty one the entry is checked against the formula's
// own password.
TEST(EntryCheck, ModesAcceptWhatTheyShould) {
  CExpression locked;
  locked.SetPassword("Secret");
  const char* wrong = " 密码输入不对，请重新输入... ";
  struct Case {
    int mode;
    const char* entry;
    const CExpression* formula;
    const char* expected;
    const char* message;  // null: accepted
  } cases[] = {
      {kEntryName, "新组", nullptr, "", nullptr},
      {kEntryName, "   ", nullptr, "", nullptr},  // blanks are a name
      {kEntryName, "", nullptr, "", " 名称不能为空，请重新输入... "},
      {0, "Secret", &locked, "", nullptr},
      {0, "secret", &locked, "", wrong},
      {0, "Secret", nullptr, "", wrong},  // no formula: nothing is right
      {0, "abc", nullptr, "abc", nullptr},
      {0, "ABC", nullptr, "abc", " 确认密码输入错误，请重新输入... "},
  };
  for (const Case& c : cases) {
    const char* got = CheckEntry(c.mode, c.entry, c.formula, c.expected);
    // Both sides become std::string so that text is compared, not pointers; null turns into "",
    // which stands for accepted.
    EXPECT_EQ(c.message ? std::string(c.message) : "", got ? std::string(got) : "") << c.entry;
  }
}

TEST(DisabledPeriods, MaskAndDefaultPeriod) {
  // A true element marks that period as disabled, and its index is its bit number in the mask.
  bool ticked[kAnalysisPeriodCount] = {};
  // With no earlier name to keep, the selection falls back to 日线.
  PeriodChoice choice = RebuildPeriodChoice(ticked, "");
  EXPECT_EQ(10u, choice.names.size());
  EXPECT_EQ("日线", std::string(choice.selected));
  EXPECT_EQ(0, DisabledPeriodMask(ticked));

  ticked[0] = ticked[6] = true;  // 分笔成交 and 日线
  // Bits 0 and 6: 0x01 + 0x40 = 0x41.
  EXPECT_EQ(0x41, DisabledPeriodMask(ticked));
  // The default ticked away leaves no selection (OK then asks for one).
  choice = RebuildPeriodChoice(ticked, " 日线 ");
  EXPECT_EQ(8u, choice.names.size());
  EXPECT_EQ("", std::string(choice.selected));
  EXPECT_EQ(0, PeriodBitOfName(choice.selected));
  // An earlier choice that is still enabled survives the rebuild.
  choice = RebuildPeriodChoice(ticked, "周线");
  EXPECT_EQ("周线", std::string(choice.selected));
  // The blank is ignored; index 7 gives 1 << 7 = 0x80.
  EXPECT_EQ(0x80, PeriodBitOfName(" 周线"));
  EXPECT_EQ(0x200, PeriodBitOfName("多日线"));
}

TEST(CompileErrorLine, RecordTextLosesLineBreaks) {
  CString line = FormatCompileErrorLine(-3, 2, 5, "MA(\r\nC");
  std::string text(line);
  // Position 0 means the line starts with this text, with both \r and \n dropped from the record.
  EXPECT_EQ(0u, text.find("错误号:-3;错误信息:MA(C ("));
  EXPECT_NE(std::string::npos, text.find(")错误行列:2-5"));
}

}  // namespace

TEST(EditorStyleItems, EachItemIsCheckedByItsOwnBitAndOtherCommandsAreLeft) {
  struct Case {
    UINT command;
    DWORD style;
    // MF_UNCHECKED is 0, so a command that is not a style item needs -1 to be told apart.
    int expected;
  } cases[] = {
      {10070, 0x10000000, MF_CHECKED},   {10070, 0x20000000, MF_UNCHECKED}, {10071, 0x20000000, MF_CHECKED},
      {10071, 0x10000000, MF_UNCHECKED}, {10071, 0x30000000, MF_CHECKED},   {10069, 0x30000000, -1},
      {10072, 0xFFFFFFFF, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, StyleItemCheck(c.command, c.style)) << c.command << " " << c.style;
}

TEST(EditorStyleItems, AGbkCharacterCountsOnceWithItsTrailByte) {
  // Holds only while the literal is compiled as GBK: 2 + 2 * 2 = 6 bytes, where UTF-8 would give
  // 8.
  EXPECT_EQ(4, CountGbkCharacters("AB黄金")) << "six bytes";
  EXPECT_EQ(0, CountGbkCharacters(nullptr));
  EXPECT_EQ(0, CountGbkCharacters(""));
  EXPECT_EQ(3, CountGbkCharacters("MA(")) << "plain bytes one each";
  // The terminator follows the lead byte directly, so a count that always skipped two bytes would
  // run past the end.
  const char cut[] = {'A', char(0xBB), 0};
  EXPECT_EQ(2, CountGbkCharacters(cut)) << "a lead byte at the end is one character";
}
