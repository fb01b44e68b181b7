#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/strutils.h"

namespace {

using Strings = std::vector<std::string>;
using namespace strutils;

TEST(Strings, TrimCaseAndQuotes) {
  EXPECT_EQ("a b \r\n", trim("\t a b \r\n"));
  EXPECT_EQ("", trim("   "));
  EXPECT_EQ("x \t", trimLeft(" \tx \t"));
  EXPECT_EQ(" \tx", trimRight(" \tx \t"));
  EXPECT_EQ("abc金z", lowerstr("ABC金Z"));
  EXPECT_EQ("ABC金Z", upperstr("abc金z"));
  EXPECT_EQ("ab", stripNewLines("a\r\nb\n"));
  EXPECT_EQ("x", stripQuotes("\"x\""));
  EXPECT_EQ("", stripQuotes("\"\""));
  EXPECT_EQ("\"", stripQuotes("\""));
  EXPECT_EQ("\"x", stripQuotes("\"x"));
}

TEST(Strings, Explode) {
  struct Case {
    const char* text;
    Strings items;
  } cases[] = {
      {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {",a", {"", "a"}}, {"", {}}, {",", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.items, explode(",", c.text)) << c.text;
  EXPECT_EQ(Strings({"a", "b"}), explode("::", "a::b"));
  // The trail byte 0x7C of the double-byte character 81 7C is no separator.
  const std::string gbk = "x\x81\x7cy|z";
  EXPECT_EQ(Strings({"x\x81\x7cy", "z"}), explode("|", gbk));
  // A lead byte at the very end is a character of its own.
  EXPECT_EQ(Strings({"a", "\x81"}), explode("|", "a|\x81"));
}

TEST(Strings, ExplodeQuoted) {
  EXPECT_EQ(Strings({"a", "b", ""}), explodeQuoted(",", "a,b,"));
  EXPECT_EQ(Strings({"x", "y,z"}), explodeQuoted(",", "x,\"y,z\""));
  EXPECT_EQ(Strings({""}), explodeQuoted(",", ""));
  EXPECT_EQ(Strings({"a\"b", "c"}), explodeQuoted(",", "\"a\\\"b\",c"));
  // A backslash before a byte that is no escape letter yields a zero byte.
  EXPECT_EQ(Strings({std::string("a\0,b", 4)}), explodeQuoted(",", "a\\,b"));
  EXPECT_EQ(Strings({"open,rest"}), explodeQuoted(",", "\"open,rest"));
  EXPECT_EQ(Strings({"tab\there"}), explodeQuoted(",", "\"tab\\there\""));
  // An escape is the backslash and one byte, in quotes and out of them:
  // the digits after the first of an octal escape stay as they are.
  EXPECT_EQ(Strings({"\x01"
                     "01",
                     "\x07"
                     "7"}),
            explodeQuoted(",", "\"\\101\",\\77"));
}

TEST(Strings, ImplodeAndReplace) {
  EXPECT_EQ("a, b", implode(", ", {"a", "b"}));
  EXPECT_EQ("", implode(",", {}));
  EXPECT_EQ("aYYbYYc", replace("aXbXc", "X", "YY"));
  EXPECT_EQ("aaaaaa", replace("aaa", "a", "aa"));
  EXPECT_EQ("abc", replace("abc", "", "x"));
  const std::string gbk = "\x81\x7c|";
  EXPECT_EQ("\x81\x7c!", replace(gbk, "|", "!"));
}

TEST(Strings, SubRight) {
  struct Case {
    unsigned count;
    const char* expect;
  } cases[] = {{0, "a.b.c"}, {1, "c"}, {2, "b.c"}, {3, ".b.c"}, {5, ".b.c"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expect, SubRight("a.b.c", '.', c.count)) << c.count;
    EXPECT_EQ(c.expect, SubRight("a.b.c", std::string("."), c.count)) << c.count;
  }
  EXPECT_EQ("abc", SubRight("abc", '.', 1));
  EXPECT_EQ(".abc", SubRight(".abc", '.', 2));
  EXPECT_EQ(":c", SubRight("a::c", std::string("::"), 1));  // from the second byte of the match
}

TEST(Strings, Slashes) {
  EXPECT_EQ("a\\tb", addSlashes("a\tb"));
  EXPECT_EQ("\\260", addSlashes("\xb0", true));
  EXPECT_EQ("\xb0", addSlashes("\xb0", false));
  EXPECT_EQ("\\\"\\'\\\\", addSlashes("\"'\\"));
  EXPECT_EQ("\\001\\a\\r", addSlashes(std::string("\x01\x07\r")));
  EXPECT_EQ("\\170y", addSlashes("xy", false, "x"));
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\\"\\'\\\\", "\"'\\"},
      {"\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v"},
      {"\\101\\60x", "A0x"},
      {"\\0101", std::string("\x08") + "1"},
      {"\\777", std::string(1, '\xff')},
      {"\\q", std::string("\0q", 2)},
      {"end\\", std::string("end\0", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, stripSlashes(c.in)) << c.in;
  const std::string raw = std::string("x\x01\"\xb0\t", 5);
  EXPECT_EQ(raw, stripSlashes(addSlashes(raw, true)));
}

TEST(Strings, UrlAndHex) {
  EXPECT_EQ("a+b%26c", urlEncode("a b&c"));
  EXPECT_EQ("%2F%3A%40%23%25%2B%22%7F%BD%F0-_.~", urlEncode("/:@#%+\"\x7f\xbd\xf0-_.~"));
  EXPECT_EQ("a b&c%", urlDecode("a+b%26c%zz"));
  EXPECT_EQ("%4", urlDecode("%4"));
  EXPECT_EQ("x%", urlDecode("x%"));
  EXPECT_EQ("\xbd\xf0", urlDecode("%bd%F0"));
  EXPECT_EQ("01AB", hexEncode("\x01\xab"));
  EXPECT_EQ("\x01\xab", hexDecode("01ab"));
  EXPECT_EQ(std::string("\x01\xa0", 2), hexDecode("01a"));
}

TEST(Strings, Base64Rfc4648) {
  struct Case {
    const char* plain;
    const char* coded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {"ab", "YWI="}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.coded, base64Encode(c.plain)) << c.plain;
    EXPECT_EQ(c.plain, base64Decode(c.coded)) << c.coded;
  }
  EXPECT_EQ("ab", base64Decode("YWI=garbage"));
  EXPECT_EQ("fo", base64Decode("Zm8\n"));  // stops at the first byte outside the alphabet
  const std::string bin("\x00\xff\x10\x80", 4);
  EXPECT_EQ(bin, base64Decode(base64Encode(bin)));
  // the end of the data can fall in any place of a group of four, after
  // whole groups: each place gives the bytes its complete characters hold
  const std::string text = base64Encode("the quick brown fox");
  for (size_t cut = 0; cut <= text.size(); ++cut)
    for (char end : {'=', '\n', '\xA1', '*'}) {
      std::string cutText = text.substr(0, cut) + end + "QUJD";
      size_t whole = cut / 4 * 3, rest = cut % 4;
      std::string expected = std::string("the quick brown fox").substr(0, whole + (rest > 1 ? rest - 1 : 0));
      EXPECT_EQ(expected, base64Decode(cutText)) << cut;
    }
}

TEST(Strings, Numbers) {
  struct Case {
    std::string got, expect;
  } cases[] = {
      {intstr(-5, 10, 3), "-05"},     {uintstr(255, 16, 4), "00FF"},
      {uintstr(0, 10, 0), ""},        {intstr(0, 10, 1), "0"},
      {intstr(123), "123"},           {intstr(-123, 10, 0), "-123"},
      {uintstr(35, 36, 0), "Z"},      {intstr(-1, 2, 0), "-1"},
      {uintstr(5, 2, 8), "00000101"}, {intstr(-9223372036854775807L - 1, 16, 0), "-8000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expect, c.got);
}

}  // namespace

namespace {

TEST(Strings, ReplaceFollowsTheMarkingOfTheEditedText) {
  // "|" after a replacement that ends in a lone lead byte is that byte's
  // trail byte, so it is not replaced.
  EXPECT_EQ("a\x81|", strutils::replace("a||", "|", "\x81"));
  EXPECT_EQ("\x81\x7c\x81\x7c", strutils::replace("\x81\x7c\x81\x7c", "|", "!"));
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "金,";
  EXPECT_EQ(60000u, strutils::replace(many, ",", ";").size());
}

}  // namespace
