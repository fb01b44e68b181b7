// Nested text values: byte-exact tables and lists with the four GBK
// separators, including texts whose bytes collide with a separator.
#include <gtest/gtest.h>

#include "tradeapi/NestedMsg.h"

using std::string;

namespace {
// Separators as bytes, so the tests do not depend on the literal encoding.
const string D0 = "\xA1\xC4";  // ∧
const string D1 = "\xA3\xFC";  // ｜
const string D2 = "\xA1\xA6";  // ˇ
const string D3 = "\xA1\xA7";  // ¨
}  // namespace

TEST(NestedSeparators, LiteralsAreGbk) {
  EXPECT_EQ(string("∧"), D0);
  EXPECT_EQ(string("｜"), D1);
  EXPECT_EQ(string("ˇ"), D2);
  EXPECT_EQ(string("¨"), D3);
}

TEST(HashtableMsgText, ParseAndWriteBack) {
  HashtableMsg t("a｜b｜∧1ˇ2ˇ｜3ˇ｜∧");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.GetFields(), (std::vector<string>{"a", "b"}));
  EXPECT_EQ(t.GetString(0, "b"), "2");
  EXPECT_EQ(t.GetString(1, "a"), "3");
  EXPECT_EQ(t.GetString(1, "b"), "");
  EXPECT_EQ(t.ToString(), "a｜b｜∧1ˇ2ˇ｜3ˇˇ｜∧");
  string out = "old";
  t.ToString(out);
  EXPECT_EQ(out, "a｜b｜∧1ˇ2ˇ｜3ˇˇ｜∧");
}

TEST(HashtableMsgText, RowShapes) {
  struct Case {
    const char* text;
    unsigned rows;
    const char* written;
  } cases[] = {
      {"a｜b｜∧1ˇ2ˇ9ˇ｜∧", 1, "a｜b｜∧1ˇ2ˇ｜∧"},  // extra values dropped
      {"a｜a｜∧1ˇ2ˇ｜∧", 1, "a｜a｜∧1ˇ1ˇ｜∧"},    // the first of equal names stays
      {"a｜∧ˇ｜｜∧", 2, "a｜∧ˇ｜ˇ｜∧"},           // empty values and an empty row
      {"a｜b｜∧", 0, ""},                         // one item only: ignored
      {"a∧b∧c∧", 0, ""},                          // three items: ignored
      {"a｜∧1ˇ｜∧x∧", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    HashtableMsg t(c.text);
    EXPECT_EQ(t.size(), c.rows) << c.text;
    EXPECT_EQ(t.ToStringEx(), c.written) << c.text;
  }
}

TEST(HashtableMsgText, ParseAppendsRows) {
  HashtableMsg t;
  t.Parse("a｜b｜∧1ˇ2ˇ｜∧");
  t.Parse("a｜b｜∧3ˇ4ˇ｜∧");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.GetInt(1, "b"), 4);
  EXPECT_EQ(t.GetFields().size(), 2u);
  t.clear();
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.ToString(), "");
}

TEST(HashtableMsgValues, TypedAccess) {
  HashtableMsg t;
  t.AddValue(0, "d", 1.5);
  t.AddValue(0, "i", -42);
  t.AddValue(0, "u", 7u);
  t.AddValue(0, "c", 'Y');
  t.AddValue(0, "s", "文本");
  t.AddValue(0, "e", string());
  t.AddValue(0, "i", 99);  // the first value stays
  t.AddValue(1, "i", 5L);  // a new row holding only this pair
  EXPECT_EQ(t.GetString(0, "d"), "1.50");
  EXPECT_DOUBLE_EQ(t.GetDouble(0, "d"), 1.5);
  EXPECT_EQ(t.GetInt(0, "i"), -42);
  EXPECT_EQ(t.GetUInt(0, "u"), 7u);
  EXPECT_EQ(t.GetChar(0, "c"), 'Y');
  EXPECT_EQ(t.GetChar(0, "e"), 0);
  EXPECT_EQ(t.GetInt(0, "e"), 0);
  EXPECT_EQ(t.GetInt(0, "s"), 0);
  EXPECT_EQ(t.GetLong(0, "absent"), 0);
  EXPECT_EQ(t.GetString(9, "i"), "");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.GetMap(1).size(), 1u);
  // A table built value by value writes its columns in the order added.
  HashtableMsg back(t.ToStringEx());
  EXPECT_EQ(back.GetString(0, "s"), "文本");
  EXPECT_EQ(back.GetInt(1, "i"), 5);
  EXPECT_EQ(back.GetString(1, "d"), "");
}

TEST(HashtableMsgValues, InsertMapKeepsFieldNames) {
  HashtableMsg t("a｜∧1ˇ｜∧");
  t.InsertMap({{"a", "2"}, {"z", "9"}});
  EXPECT_EQ(t.GetFields(), (std::vector<string>{"a"}));
  EXPECT_EQ(t.ToStringEx(), "a｜∧1ˇ｜2ˇ｜∧");
}

TEST(HashtableMsgGbk, ByteSearchSplitsInsideCharacters) {
  // "\xB0\xA1" + "\xC4\xE3": the trail byte A1 and the next lead byte C4 read
  // as "∧". This library's build splits there (plain byte search), so the
  // value falls apart and the table text no longer has two parts.
  string value = "\xB0\xA1\xC4\xE3";
  HashtableMsg t;
  t.AddValue(0, "k", value);
  string text = t.ToStringEx();
  HashtableMsg back(text);
  EXPECT_EQ(back.size(), 0u);
  // A value whose characters only touch "｜" bytes inside a character:
  // "\xA3\xFC" inside "\xB0\xA3\xFC\xB1" (trail A3, next lead FC).
  string v2 = "\xB0\xA3\xFC\xB1";
  EXPECT_EQ(nested_split::Split(D1, "x" + D1 + v2), (std::vector<string>{"x", "\xB0", "\xB1"}));
}

TEST(ArrayListMsgText, NestedLists) {
  ArrayListMsg l("x∧y｜z｜∧w∧", 0);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l.GetStringEx(0), "x");
  EXPECT_EQ(l.GetStringEx(1, 0), "y");
  EXPECT_EQ(l.GetStringEx(1, 1), "z");
  EXPECT_EQ(l.GetValue(1).size(), 2u);
  EXPECT_EQ(l.GetStringEx(2), "w");
  EXPECT_EQ(l.ToString(), "x∧y｜z｜∧w∧");
  ArrayListMsg nth;
  l.GetValue(0, nth);                 // the first list element
  EXPECT_EQ(nth.ToString(), "y∧z∧");  // a parsed nested list has depth 0
}

TEST(ArrayListMsgText, DepthsAndEdges) {
  struct Case {
    const char* text;
    int depth;
    unsigned size;
    const char* written;
  } cases[] = {
      {"a∧b∧", 0, 2, "a∧b∧"},
      {"a∧∧b", 0, 3, "a∧∧b∧"},               // empty item inside, rest kept
      {"a｜bˇc¨d｜", 1, 2, "a｜bˇc¨d¨ˇ｜"},  // deeper lists end with their own separators
      {"p¨q¨ˇr", 3, 3, "p¨q¨ˇr¨"},           // depth 3: strings, whatever they hold
      {"  \t", 0, 0, ""},
      {"m∧nˇo∧", 0, 2, "m∧nˇo∧"},  // "ˇ" is not the next depth's separator
  };
  for (const Case& c : cases) {
    ArrayListMsg l(c.text, c.depth);
    EXPECT_EQ(l.size(), c.size) << c.text;
    EXPECT_EQ(l.ToString(), c.written) << c.text;
  }
}

TEST(ArrayListMsgText, EmptyNestedListReadsBackAsString) {
  ArrayListMsg top;
  top.AddValue(ArrayListMsg());
  ArrayListMsg inner("a｜b｜", 1);
  top.AddValue(inner);
  string text = top.ToString();
  EXPECT_EQ(text, "∧a｜b｜∧");
  ArrayListMsg back(text, 0);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.GetStringEx(0), "");
  EXPECT_EQ(back.GetStringEx(1, 1), "b");
}

TEST(ArrayListMsgAccess, WrongKindOrIndexGivesEmpty) {
  ArrayListMsg l("x∧y｜z｜∧", 0);
  EXPECT_EQ(l.GetStringEx(1), "");      // a list asked for as a string
  EXPECT_EQ(l.GetValue(0).size(), 0u);  // a string asked for as a list
  EXPECT_EQ(l.GetStringEx(7), "");
  EXPECT_EQ(l.GetStringEx(7, 0), "");
  l.AddValue(0, ArrayListMsg("q∧", 0));  // not a list: nothing happens
  l.AddValue(1, ArrayListMsg("q｜r｜", 1));
  EXPECT_EQ(l.GetValue(1).size(), 3u);
  l.clear();
  EXPECT_EQ(l.size(), 0u);
}

TEST(ArrayListMsgAccess, ReserveTargetsTheFilledVector) {
  ArrayListMsg strings("a∧b∧", 0);
  strings.Reserve(64);
  EXPECT_GE(strings.Capacity(), 64u);
  ArrayListMsg lists;
  lists.Reserve(16);
  EXPECT_GE(lists.Capacity(), 16u);
}
