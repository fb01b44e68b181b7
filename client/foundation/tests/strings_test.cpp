#include <gtest/gtest.h>

#include "../StringUtils.h"

using V = std::vector<std::string>;

TEST(StringUtils, Trimming) {
  EXPECT_EQ(TrimString("  \t"), "");
  EXPECT_EQ(TrimString(" \ta b\t "), "a b");
  EXPECT_EQ(TrimLeft("\t x "), "x ");
  EXPECT_EQ(TrimRight(" x \t"), " x");
  EXPECT_EQ(RemoveCrLf("a\r\nb\n"), "ab");
  EXPECT_EQ(ToLowerText("AbC金"), "abc金");
}

TEST(StringUtils, UnescapeC) {
  struct {
    std::string in, out;
  } cases[] = {
      {"\\101", "A"},
      {"\\n\\t\\\\\\\"\\'", "\n\t\\\"'"},
      {"\\x", std::string("\0x", 2)},  // a non-digit gives a zero byte, then itself
      {"a\\", std::string("a\0", 2)},  // backslash at the end
      {"\\1234", "S4"},                // at most three octal digits
      {"\\08", std::string("\0"
                           "8",
                           2)},
  };
  for (auto& c : cases) EXPECT_EQ(UnescapeC(c.in), c.out) << c.in;
}

TEST(StringUtils, SplitByStringKeepsDoubleByteCharactersWhole) {
  EXPECT_EQ(SplitByString("|", "a||b|"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitByString("", "abc"), (V{"abc"}));
  EXPECT_EQ(SplitByString("∧", "1∧2∧∧3"), (V{"1", "2", "", "3"}));
  // 0x81 0x7C is one double-byte character whose trail byte is "|".
  std::string t = "x\x81|y|z";
  EXPECT_EQ(SplitByString("|", t), (V{"x\x81|y", "z"}));
  // A lead byte in the last position only marks itself.
  EXPECT_EQ(SplitByString("|", "a|\x81"), (V{"a", "\x81"}));
}

TEST(StringUtils, SplitQuoted) {
  EXPECT_EQ(SplitQuoted(",", "a,\"b,c\",d"), (V{"a", "b,c", "d"}));
  EXPECT_EQ(SplitQuoted(",", "x,"), (V{"x", ""}));
  EXPECT_EQ(SplitQuoted(",", ",,"), (V{"", "", ""}));
  EXPECT_EQ(SplitQuoted(",", "\"a\\\"b,c\""), (V{"a\"b,c"}));          // escaped quote does not close
  EXPECT_EQ(SplitQuoted(",", "a\\,b"), (V{std::string("a\0,b", 4)}));  // "\," is no escape: zero byte, then ","
  EXPECT_EQ(SplitQuoted(",", "\"open,end"), (V{"open,end"}));          // no closing quote
}

TEST(StringUtils, Base64Decode) {
  struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"QUJD", "ABC"}, {"QUI=", "AB"}, {"QU JD", "A"}, {"", ""}, {"QQ==QUJD", "A"}, {"/+8=", "\xFF\xEF"},
  };
  for (auto& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
  EXPECT_FALSE(IsBase64Char('='));
  EXPECT_TRUE(IsBase64Char('/'));
}
