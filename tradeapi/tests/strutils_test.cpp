// String functions of the library: the byte-search rules that differ from the
// utility build, and the encodings the proxies and configuration rely on.
#include <gtest/gtest.h>

#include "tradeapi/strutils.h"

using std::string;
using std::vector;
using strutils::explode;

TEST(StrutilsExplode, ItemsAndEmptyRest) {
  // Empty items at the start and in the middle are kept, but a separator at the very end adds
  // none, and empty text gives no items at all.
  struct Case {
    string sep, text;
    vector<string> want;
  } cases[] = {
      {",", "a,b", {"a", "b"}},
      {",", "a,,b", {"a", "", "b"}},
      {",", "a,b,", {"a", "b"}},
      {",", ",a", {"", "a"}},
      {",", "", {}},
      {",", "abc", {"abc"}},
      {"::", "a::b::", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(explode(c.sep, c.text), c.want) << c.text;
}

TEST(StrutilsExplode, SplitsInsideDoubleByteCharacters) {
  // "\x81\x7C" is one GBK character whose trail byte is "|": plain byte
  // search splits there, unlike the utility build.
  string text = "A\x81|B";
  EXPECT_EQ(explode("|", text), (vector<string>{"A\x81", "B"}));
  // Trail byte of one character and lead byte of the next form "∧" (A1 C4).
  string across = "\xB0\xA1\xC4\xE3";  // "啊" then "\xC4\xE3"
  // The separator matches at offset 1, across the border of the two characters, and leaves half of
  // each behind.
  EXPECT_EQ(explode("\xA1\xC4", across), (vector<string>{"\xB0", "\xE3"}));
}

TEST(StrutilsExplodeQuoted, QuotesAndEscapes) {
  // Unlike explode, this keeps an empty item after a last separator and gives one empty item for
  // empty text. Quotes are dropped, a quoted separator does not split, and an unclosed quote runs
  // to the end of the text.
  struct Case {
    string text;
    vector<string> want;
  } cases[] = {
      {"a,b,", {"a", "b", ""}},      {"", {""}},
      {"x,\"y,z\"", {"x", "y,z"}},   {"k=\"a#b\"#c", {"k=a#b#c"}},
      {"a\\\"b,c", {"a\"b", "c"}},   {"\"open,end", {"open,end"}},
      {"q\"\\\"x\\n\"", {"q\"x\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(strutils::explodeQuoted(",", c.text), c.want) << c.text;
  EXPECT_EQ(strutils::explodeQuoted("#", "k=\"a#b\"#c=1"), (vector<string>{"k=a#b", "c=1"}));
}

TEST(StrutilsSubRight, CountsFromTheRight) {
  // The text is cut at the count-th separator from the right. A count of 0 returns it whole; a
  // count above the two separators present gives the odd pair in the last row.
  struct Case {
    unsigned count;
    string sub, left;
  } cases[] = {
      {0, "a.b.c", "a.b.c"},
      {1, "c", "a.b"},
      {2, "b.c", "a"},
      {5, ".b.c", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strutils::SubRight("a.b.c", '.', c.count), c.sub) << c.count;
    EXPECT_EQ(strutils::LeftSubRight("a.b.c", '.', c.count), c.left) << c.count;
  }
  EXPECT_EQ(strutils::LeftSubRight("xy.z.w", '.', 5), "x");  // before the byte before q
  EXPECT_EQ(strutils::LeftSubRight("C:\\prog\\bin\\app.exe", '\\', 1), "C:\\prog\\bin");
  EXPECT_EQ(strutils::LeftSubRight("C:\\prog\\bin\\app.exe", '\\', 2), "C:\\prog");
  EXPECT_EQ(strutils::LeftSubRight("nosep", "\\", 3), "nosep");
  EXPECT_EQ(strutils::SubRight("nosep", "\\", 3), "nosep");
}

TEST(StrutilsReplace, NeverRescansInsertedText) {
  EXPECT_EQ(strutils::replace("aXbXc", "X", "YY"), "aYYbYYc");
  // Searching the inserted "aa" again would find new matches without end.
  EXPECT_EQ(strutils::replace("aaa", "a", "aa"), "aaaaaa");
  // An empty search text matches nothing, so the input comes back unchanged.
  EXPECT_EQ(strutils::replace("abc", "", "z"), "abc");
  EXPECT_EQ(strutils::replace("\x81|x", "|", "/"), "\x81/x");  // plain byte search
}

TEST(StrutilsEncodings, Tables) {
  EXPECT_EQ(strutils::base64Encode("abc"), "YWJj");
  EXPECT_EQ(strutils::base64Encode("ab"), "YWI=");
  EXPECT_EQ(strutils::base64Encode("a"), "YQ==");
  EXPECT_EQ(strutils::base64Encode("user:pass12"), "dXNlcjpwYXNzMTI=");
  EXPECT_EQ(strutils::base64Decode("YWI="), "ab");
  // Decoding stops at the first character outside the alphabet, although the letters after it
  // would be valid.
  EXPECT_EQ(strutils::base64Decode("YWJj!ignored"), "abc");
  EXPECT_EQ(strutils::urlEncode("a b&c"), "a+b%26c");
  EXPECT_EQ(strutils::urlDecode("a+b%26c%zz"), "a b&c%");
  EXPECT_EQ(strutils::urlDecode("50%"), "50%");
  EXPECT_EQ(strutils::hexEncode(string("\x01\xAB", 2)), "01AB");
  EXPECT_EQ(strutils::hexDecode("01ab"), string("\x01\xAB", 2));
  // A lone last digit is read as if followed by the digit 0.
  EXPECT_EQ(strutils::hexDecode("01a"), string("\x01\xA0", 2));
  // The width of 3 includes the minus sign, so one zero is added.
  EXPECT_EQ(strutils::intstr(-5, 10, 3), "-05");
  EXPECT_EQ(strutils::uintstr(255, 16, 4), "00FF");
  // Zero has no digits of its own; just the width produces any.
  EXPECT_EQ(strutils::uintstr(0, 10, 0), "");
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit a 32-bit
  // literal. Its magnitude must not be computed in a signed 32-bit type either.
  EXPECT_EQ(strutils::intstr(-2147483647L - 1, 16, 0), "-80000000");
}

TEST(StrutilsEscapes, SlashesRoundTrip) {
  EXPECT_EQ(strutils::addSlashes("a\tb"), "a\\tb");
  // With the second argument set, bytes above ASCII become octal: 0xB0 is 176, or 260 in octal.
  EXPECT_EQ(strutils::addSlashes("\xB0", true), "\\260");
  EXPECT_EQ(strutils::addSlashes("q\"'\\"), "q\\\"\\'\\\\");
  // The third argument lists further characters to escape; "x" is 120, octal 170.
  EXPECT_EQ(strutils::addSlashes("x", false, "x"), "\\170");
  string raw = "line\n\x01\"end\"";
  EXPECT_EQ(strutils::stripSlashes(strutils::addSlashes(raw, true)), raw);
  EXPECT_EQ(strutils::stripSlashes("\\q"), string("\0q", 2));
  // An octal escape takes at most three digits: 101 is "A", and the last 1 stays as text.
  EXPECT_EQ(strutils::stripSlashes("\\1011"), "A1");
}

TEST(StrutilsTrim, OnlySpacesAndTabs) {
  EXPECT_EQ(strutils::trim("\t a b \r\n"), "a b \r\n");
  EXPECT_EQ(strutils::trim("   "), "");
  EXPECT_EQ(strutils::stripQuotes("\"x\""), "x");
  // A single quote character is no pair, so it stays.
  EXPECT_EQ(strutils::stripQuotes("\""), "\"");
  EXPECT_EQ(strutils::upperstr("aZ\xB0"), "AZ\xB0");
}
