// The wizard's text files: lines and sections as the agreements and the
// questionnaires read them, and the scroll arithmetic of the pages that
// show them.
#include <gtest/gtest.h>

#include "client/services/ScrollMath.h"
#include "client/services/WizardTexts.h"
#include "tradeapi/tests/support.h"

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
using Lines = std::vector<std::string>;

// Only spaces and tabs at the ends go; blanks inside stay. A header needs the opening bracket
// first, the closing one last and at least one character between them, so "[]" counts as text.
TEST(WizardTexts, TrimAndHeaders) {
  EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  struct {
    const char* line;
    bool header;
  } rows[] = {{"[Q]", true}, {"[]", false}, {"[a", false}, {"a]", false}, {"[问题]", true}, {"x[a]", false}};
  for (const auto& row : rows) EXPECT_EQ(IsSectionHeader(row.line), row.header) << row.line;
}

// An empty section name reads the whole file, and the text after the last line end counts as a
// line too: "a\r\nb\r\n" gives a, b and an empty line. With a section name no such empty line
// comes back.
TEST(WizardTexts, ReadsLinesWithAndWithoutSection) {
  TempDir dir;
  const std::string file = dir.File("a.ini");
  struct {
    const char* name;
    std::string text;
    std::string section;
    Lines lines;
  } rows[] = {
      {"an empty file is one empty line", "", "", {""}},
      {"CR LF ends one line", "a\r\nb\r\n", "", {"a", "b", ""}},
      {"a lone CR ends a line", "a\rb", "", {"a", "b"}},
      {"without a section comments and blanks stay", "# c\n\n  x  \n", "", {"# c", "", "x", ""}},
      {"a section's lines, comments skipped", "[A]\na1\n#c\n[B]\nb1\n  b2\n[C]\nc1\n", "B", {"b1", "b2"}},
      {"\"[]\" is an ordinary line", "[A]\n[]\na\n", "A", {"[]", "a"}},
      {"a missing section gives nothing", "[A]\na\n", "Z", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(file, row.text);
    Lines lines;
    // A section that is not found still returns 0, with no lines; -1 is for a file that cannot be
    // read.
    EXPECT_EQ(ReadTextLines(lines, file, row.section), 0);
    EXPECT_EQ(lines, row.lines);
  }
  Lines lines;
  EXPECT_EQ(ReadTextLines(lines, dir.File("missing.ini"), ""), -1);
}

TEST(WizardTexts, ReadsSectionsAsQuestions) {
  TempDir dir;
  const std::string file = dir.File("q.ini");
  // GBK text: a question's options may begin with a double-byte character.
  WriteFile(file, "lead\r\n[Q1]\r\nA 是\r\n# note\r\n\r\nB 否\r\n[Q2]\r\n\xCA\xC7\r\n[Q3]\r\nC\r\n");
  std::vector<TextSection> all;
  ASSERT_EQ(ReadTextSections(all, file, ""), 0);
  ASSERT_EQ(all.size(), 3u);
  // Lines before the first header belong to the first section.
  EXPECT_EQ(all[0].name, "Q1");
  EXPECT_EQ(all[0].lines, (Lines{"lead", "A 是", "B 否"}));
  EXPECT_EQ(all[1].lines, (Lines{"\xCA\xC7"}));
  EXPECT_EQ(all[2].name, "Q3");

  std::vector<TextSection> last;
  // A name limits the result to that section, without the lines that precede the first header.
  ASSERT_EQ(ReadTextSections(last, file, "Q3"), 0);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].lines, Lines{"C"});
  std::vector<TextSection> middle;
  ASSERT_EQ(ReadTextSections(middle, file, "Q2"), 0);
  ASSERT_EQ(middle.size(), 1u);
  EXPECT_EQ(middle[0].name, "Q2");

  // Filled beforehand to show that a failed call empties the result. Unlike ReadTextLines, a
  // missing section is an error here.
  std::vector<TextSection> missing{{"old", {}}};
  EXPECT_EQ(ReadTextSections(missing, file, "Q9"), -1);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(ReadTextSections(missing, dir.File("none.ini"), ""), -1);
}

// A bar takes 17 pixels from the other direction. At 300 by 200, content 301 wide needs the
// horizontal bar, which leaves a height of 183; content 190 high then needs the vertical bar as
// well.
TEST(ScrollMath, BarsFollowTheContentWithTheBarThicknessInterplay) {
  struct {
    const char* name;
    int cw, ch, w, h;
    // The client size excludes the bars already shown. In the last row both are on, so without
    // them the area is 317 by 217 and content of 300 by 210 fits.
    BarsShown now, need;
  } rows[] = {
      {"content that fits shows none", 300, 200, 300, 200, {}, {}},
      {"one pixel wider: horizontal only", 300, 200, 301, 150, {}, {true, false}},
      {"wider and within 17 of the height: both", 300, 200, 301, 190, {}, {true, true}},
      {"taller and within 17 of the width: both", 300, 200, 290, 201, {}, {true, true}},
      {"the horizontal bar goes and gives its height back", 300, 200, 300, 210, {true, true}, {false, false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NeededBars(row.cw, row.ch, row.w, row.h, row.now), row.need);
  }
}

TEST(ScrollMath, RangesGrowthAndWheel) {
  EXPECT_EQ(MakeBarRange(300, 300, 0, 20), BarRange());
  // Step 20 and 45 pixels more: 3 positions beyond the first page.
  const BarRange r = MakeBarRange(200, 245, 0, 20);
  // The page is 200 / 20 = 10 positions. The 45 hidden pixels make 2.25 steps, rounded up to 3, so
  // max is 10 + 3 - 1 = 12.
  EXPECT_EQ(r.page, 10);
  EXPECT_EQ(r.max, 12);
  EXPECT_EQ(r.max - r.page + 1, 3);
  // The offset is rounded up as well: 41 / 20 gives position 3.
  EXPECT_EQ(MakeBarRange(200, 245, 41, 20).pos, 3);
  EXPECT_EQ(MakeBarRange(200, 245, 0, 0).page, 200) << "a step below 1 counts as 1";

  // Growing: the content comes back without an empty band, never past 0.
  EXPECT_EQ(GrownOffset(-40, 300, 320, 1), -20);
  // At offset -40, content of 320 ends at 280. A window of 300 leaves a band of 20 and moves the
  // offset to -20; one of 400 would move it by 120 and stops at 0; one of 250 shows no band.
  EXPECT_EQ(GrownOffset(-40, 400, 320, 1), 0);
  EXPECT_EQ(GrownOffset(-40, 250, 320, 1), -40);
  EXPECT_EQ(GrownOffset(-40, 300, 320, 21), -40) << "less than a step of room moves nothing";

  BarRange wheel = r;
  wheel.pos = 0;
  EXPECT_EQ(WheelPosition(wheel, true), 0) << "at the top turning away";
  EXPECT_EQ(WheelPosition(wheel, false), 3);
  // From position 2, one turn stops at the last position, 3, or at 0, and does not leave the
  // range.
  wheel.pos = 2;
  EXPECT_EQ(WheelPosition(wheel, false), 3) << "clamped to max - page + 1";
  EXPECT_EQ(WheelPosition(wheel, true), 0);
}

}  // namespace
