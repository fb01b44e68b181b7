// Colour runs of formula source: a table of snippets and the runs they give.
#include <gtest/gtest.h>

#include <string>

#include "formulary/manager/FormulaColouring.h"

namespace {

// "kind:start-end" per run, other-text runs left out; K keyword, C constant,
// M comment, N number, S string.
std::string Runs(const ColourScan& scan) {
  std::string out;
  for (const ColourRun& r : scan.runs) {
    if (r.kind == TOKEN_OTHER) continue;
    // The kind's numeric value picks the letter, 1 for M up to 5 for C, so renumbering the token
    // kinds would shift the letters the tables expect.
    out += "?MNSKC"[r.kind];
    out += ":" + std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
  }
  return out;
}

class ColouringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keywords_.Append(" MA  EMA  CROSS ");
    constants_.Append(" CLOSE  VOL ");
  }
  FormulaWordList keywords_, constants_;
};

TEST_F(ColouringTest, SnippetsGiveTheirRuns) {
  // Starts count from 0 and ends are exclusive: in "A:=1;// note\r\nMA(C,2)" the comment runs
  // 5-12, \r and \n take 12 and 13, and MA starts at 14. The three snippets with a block comment
  // set whole, because a partial pass gives no runs for them.
  struct Case {
    const char* text;
    bool whole;
    const char* runs;
  } cases[] = {
      {"ma ", false, "K:0-2 "},
      {"MA(CLOSE,5);", false, "K:0-2 C:3-8 N:9-10 "},
      {"X:1.5e3+2;", false, "N:2-7 N:8-9 "},
      {"A:=1;// note\r\nMA(C,2)", false, "N:3-4 M:5-12 K:14-16 N:19-20 "},
      {"\"open\r\nMA", false, "S:0-5 K:7-9 "},
      {"\"a\"+MA", false, "S:0-3 K:4-6 "},
      {"MA{ unclosed\r\nEMA(C,2)", true, "K:0-2 M:2-22 "},
      {"{a}EMA", true, "M:0-3 K:3-6 "},
      {"/* x */MA", true, "M:0-7 K:7-9 "},
      // Double-byte characters count once; a word of them is no token.
      {"均线:MA(CLOSE,5);", false, "K:3-5 C:6-11 N:12-13 "},
      {"MAX(VOLUME,MA5)", false, ""},
  };
  for (const Case& c : cases) {
    ColourScan scan = ScanFormulaColours(c.text, c.whole, keywords_, constants_);
    EXPECT_EQ(c.runs, Runs(scan)) << c.text;
    EXPECT_FALSE(scan.needsWholeText) << c.text;
  }
}

TEST_F(ColouringTest, RunsCoverTheTextAndColoursFollowTheKind) {
  ColourScan scan = ScanFormulaColours("均线 ma(close);{x}", true, keywords_, constants_);
  ASSERT_FALSE(scan.runs.empty());
  int at = 0;
  for (const ColourRun& r : scan.runs) {
    // A gap or an overlap between two runs fails here, other-text runs included.
    EXPECT_EQ(at, r.start);
    at = r.end;
  }
  // The two double-byte characters and a blank put ma at 3-5, close at 6-11 and {x} at 13-16.
  EXPECT_EQ(16, at);
  // Colours are 0xBBGGRR, so 0xFF0000 is blue, not red.
  EXPECT_EQ(0xFF0000u, FormatOfToken(TOKEN_KEYWORD).colour);
  EXPECT_EQ(0x008000u, FormatOfToken(TOKEN_COMMENT).colour);
  EXPECT_TRUE(FormatOfToken(TOKEN_CONSTANT).bold);
  EXPECT_EQ(0xFF00FFu, FormatOfToken(TOKEN_STRING).colour);
}

TEST_F(ColouringTest, WordsTakeTheListsLetterCase) {
  ColourScan scan = ScanFormulaColours("x:ma(close,5)+Ema(c,3);", false, keywords_, constants_);
  // The lines below index the list, so a wrong count stops the test; x and c are in neither word
  // list and get no rewrite.
  ASSERT_EQ(3u, scan.rewrites.size());
  EXPECT_EQ(2, scan.rewrites[0].start);
  EXPECT_EQ("MA", std::string(scan.rewrites[0].word));
  EXPECT_EQ("CLOSE", std::string(scan.rewrites[1].word));
  EXPECT_EQ("EMA", std::string(scan.rewrites[2].word));
  // Case-sensitive lookups find no lower-case word and rewrite nothing.
  ColourScan exact = ScanFormulaColours("ma(close)", false, keywords_, constants_, true);
  EXPECT_EQ("", Runs(exact));
  EXPECT_TRUE(exact.rewrites.empty());
  // Only whole entries match.
  EXPECT_EQ(-1, keywords_.Lookup("M", false));
  EXPECT_EQ(-1, keywords_.Lookup("", false));
}

TEST_F(ColouringTest, BlockCommentInAPartialPassAsksForTheWholeText) {
  // One snippet leaves its block comment open and the other closes it; both must raise the flag
  // without giving runs.
  for (const char* text : {"MA { x", "/* x */"}) {
    ColourScan scan = ScanFormulaColours(text, false, keywords_, constants_);
    EXPECT_TRUE(scan.needsWholeText) << text;
    EXPECT_TRUE(scan.runs.empty()) << text;
  }
}

}  // namespace
