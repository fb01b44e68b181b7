// The library's Base64 coder with its own "=" convention, and the standard
// form used for proxy authorization.
#include <gtest/gtest.h>

#include "quotecomm/Base64Coding.h"

using quotecomm::CBase64Coding;

namespace {

std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The closing pad is one extra "=" after a full final group, so "abc" gives "YWJj=" and empty
// input gives "=" alone. Input that already needs padding gets nothing more: "ab" stays "YWI=" and
// "a" stays "YQ==". Both encoders must agree on these short inputs.
TEST(Base64, EncodesWithTheLibrarysClosingPad) {
  struct Case {
    std::string in, out;
  } cases[] = {{"abc", "YWJj="}, {"ab", "YWI="}, {"a", "YQ=="}, {"", "="}, {"abcd", "YWJjZA=="}};
  CBase64Coding coder;
  for (auto& c : cases) {
    std::string text;
    EXPECT_EQ(coder.EncodeText(B(c.in), text), 1);
    EXPECT_EQ(text, c.out) << c.in;
    std::vector<uint8_t> bytes;
    coder.EncodeBytes(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.out) << c.in;
  }
}

TEST(Base64, TextEncoderBreaksLinesEvery72Characters) {
  CBase64Coding coder;
  std::string text;
  coder.EncodeText(std::vector<uint8_t>(54, 'x'), text);
  // 54 bytes are 18 groups of three, hence 72 characters. The break follows at once, even though
  // only the closing pad is left to go on the next line.
  ASSERT_EQ(text.size(), 72u + 2 + 1);
  EXPECT_EQ(text.substr(72), "\r\n=");
  std::vector<uint8_t> bytes;
  coder.EncodeBytes(std::vector<uint8_t>(54, 'x').data(), 54, bytes);
  EXPECT_EQ(bytes.size(), 73u) << "the byte encoder writes no line breaks";
}

// The result and the output are separate: "YWJj" returns 0 for the missing pad yet still leaves
// "abc" in the buffer. Tabs, spaces and line breaks are skipped, while "*" fails the text with no
// output.
TEST(Base64, DecodesOnlyTextsThatEndWithThePad) {
  struct Case {
    std::string in;
    int result;
    std::string out;
  } cases[] = {{"YWJj=", 1, "abc"}, {"YWJj", 0, "abc"}, {"YW*j=", 0, ""},         {"YWI=", 1, "ab"},
               {"YQ==", 1, "a"},    {"YW", 0, ""},      {"YW\r\nJ j=", 1, "abc"}, {"\tYWJjZA==", 1, "abcd"}};
  CBase64Coding coder;
  for (auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(coder.Decode(c.in, out), c.result) << c.in;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.in;
  }
}

TEST(Base64, StandardFormForProxyAuthorization) {
  struct Case {
    std::string in, out;
  } cases[] = {{"abc", "YWJj"},
               {"ab", "YWI="},
               {"a", "YQ=="},
               {"", ""},
               {"relay:pw", "cmVsYXk6cHc="},
               {std::string(60, 'x'), std::string(80, 'e')}};
  for (auto& c : cases) {
    // This row is checked by length alone, 60 / 3 * 4 = 80, which lies past the 72 characters
    // where the text encoder breaks; its out value is not compared.
    if (c.in.size() == 60) {
      std::string text = CBase64Coding::EncodeStandard(c.in);
      EXPECT_EQ(text.size(), 80u);
      EXPECT_EQ(text.find('\n'), std::string::npos) << "no line breaks";
      continue;
    }
    EXPECT_EQ(CBase64Coding::EncodeStandard(c.in), c.out) << c.in;
  }
}

}  // namespace
