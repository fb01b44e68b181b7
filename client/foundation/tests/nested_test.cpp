// The client's nested values keep GBK text whole: a separator's two bytes
// count only where a character begins, never as the second byte of one
// character and the first of the next.
#include <gtest/gtest.h>

#include <string>

#include "tradeapi/NestedMsg.h"

namespace {

// Texts whose bytes hold a separator across two double-byte characters:
// 0xB0 0xA3 0xFC 0xA1 holds "｜" (A3 FC), 0xB0 0xA1 0xC4 0xB0 holds "∧"
// (A1 C4), 0xB0 0xA1 0xA6 0xA1 holds "ˇ" (A1 A6) and 0xB0 0xA1 0xA7 0xA1
// holds "¨" (A1 A7).
const std::string kAcrossBar = "\xB0\xA3\xFC\xA1";
const std::string kAcrossWedge = "\xB0\xA1\xC4\xB0";
const std::string kAcrossCaron = "\xB0\xA1\xA6\xA1";
const std::string kAcrossDiaeresis = "\xB0\xA1\xA7\xA1";

TEST(ClientNestedValues, TableCellsKeepCharactersThatHoldSeparatorBytes) {
  for (const std::string& text : {kAcrossBar, kAcrossWedge, kAcrossCaron, kAcrossDiaeresis, "上海库" + kAcrossBar}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const HashtableMsg table("name｜code｜∧" + text + "ˇ001ˇ｜" + "乙ˇ002ˇ｜∧");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.GetString(0, "name"), text);
    EXPECT_EQ(table.GetString(0, "code"), "001");
    EXPECT_EQ(table.GetString(1, "name"), "乙");
  }
}

TEST(ClientNestedValues, ListValuesKeepCharactersThatHoldSeparatorBytes) {
  for (const std::string& text : {kAcrossBar, kAcrossWedge, kAcrossCaron, kAcrossDiaeresis}) {
    SCOPED_TRACE(testing::PrintToString(text));
    const ArrayListMsg list(text + "｜v1｜∧" + "w0｜" + text + "｜∧", 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetStringEx(0, 0), text);
    EXPECT_EQ(list.GetStringEx(0, 1), "v1");
    EXPECT_EQ(list.GetStringEx(1, 1), text);
  }
}

// Values built in the client and written out come back whole.
TEST(ClientNestedValues, WrittenValuesReadBackWhole) {
  HashtableMsg table;
  table.AddValue(0, "name", kAcrossBar + "金");
  table.AddValue(0, "memo", kAcrossWedge);
  table.AddValue(1, "name", "尾");
  table.AddValue(1, "memo", kAcrossCaron);
  const HashtableMsg back(table.ToStringEx());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.GetString(0, "name"), kAcrossBar + "金");
  EXPECT_EQ(back.GetString(0, "memo"), kAcrossWedge);
  EXPECT_EQ(back.GetString(1, "memo"), kAcrossCaron);
  EXPECT_EQ(back.GetString(1, "name"), "尾");
}

}  // namespace
