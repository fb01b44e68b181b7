// A user's split page whose right column is split again into rows, opened
// in the real program under a private X server against the simulated quote
// server on loopback: the lower unit of that column, locked in width, keeps
// the column's width while the page grows, and unlocked gives the column
// its share of the page again; the same on a page split by command.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "page_layouts.h"
#include "program_support.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/views/PageFile.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

// Two columns of 500 pixels, the right one two rows of 300.
bool WriteRowsInAColumnPageFile(const char* path);

class ProgramNestedLock : public ProgramTest {
 protected:
  // The user's page of rows in a column opened and given the commands; the
  // layout of each of its saves (40504) in `saves`.
  std::string RunRowsInAColumnPage(const std::string& commands, const std::string& out, int* status) {
    if (!WriteRowsInAColumnPageFile((bin_ + "SelfDir/金银行列.qte").c_str())) return "the page file was not written";
    return RunUsersPage("金银行列", "JYHL", commands, out, status);
  }
};

bool WriteRowsInAColumnPageFile(const char* path) {
  std::vector<PageFileNode> views(1);
  PageFileNode& root = views[0];
  SetSplitNode(root, pagefile::ColumnsState, 105, 500, 500, 600);
  root.children[0] = ChartUnitNode("AUTD", 96, 48);
  auto rows = std::make_unique<PageFileNode>();
  SetSplitNode(*rows, pagefile::RowsState, 96, 300, 300, 500);
  rows->children[0] = ChartUnitNode("AUTD", 96, 48);
  rows->children[1] = ChartUnitNode("AGTD", 96, 48);
  root.children[1] = std::move(rows);
  return SavePageFile(path, views);
}

// The widths of the units each layout line after `head` tells, line by
// line, in its order: the page, the left column, the right column, its
// upper and its lower unit (a page split by command: the page, the left
// column, its upper and lower unit, the right column).
std::vector<std::vector<int>> SavedWidths(const std::string& out, const std::string& head) {
  std::vector<std::vector<int>> saves;
  static const std::regex unit("CQVSplitViewBase#\\d+ (\\d+)x");
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + head.size())) {
    const size_t from = at + head.size();
    const std::string line = out.substr(from, out.find('\n', from) - from);
    std::vector<int> widths;
    for (std::sregex_iterator it(line.begin(), line.end(), unit), end; it != end; ++it)
      widths.push_back(std::stoi((*it)[1]));
    if (widths.size() == 5) saves.push_back(widths);
  }
  return saves;
}

}  // namespace

// The page opens with the lower unit's chart page the frame's current
// page; 锁定宽度 locks that unit, and the tool column hidden (29796) widens
// the page: the right column keeps its width, the left one takes the room.
TEST_F(ProgramNestedLock, AUnitLockedInARowOfAColumnKeepsTheColumnsWidth) {
  int status = -1;
  const std::string out = RunRowsInAColumnPage("40504,40511,29796,40504", "nested-lock.out", &status);
  EXPECT_EQ(0, status) << out;
  const std::vector<std::vector<int>> saves = SavedWidths(out, PageSavedHead("金银行列"));
  ASSERT_GE(saves.size(), 2u) << out;
  const std::vector<int>&before = saves[0], &after = saves[1];
  ASSERT_GT(after[0], before[0]) << "the page grows without the tool column: " << out;
  EXPECT_EQ(before[4], after[4]) << "the locked unit keeps its width: " << out;
  EXPECT_EQ(before[2], after[2]) << "and so does its column: " << out;
  EXPECT_EQ(before[1] + after[0] - before[0], after[1]) << out;
}

// Locked, widened, unlocked and narrowed back: the units come back to the
// widths the page opened with; widened again, the right column takes its
// share of the wider page (the units' proportion of before the lock), where
// the locked one kept its width.
TEST_F(ProgramNestedLock, AnUnlockedUnitTakesTheProportionOfBeforeTheLock) {
  int status = -1;
  const std::string out =
      RunRowsInAColumnPage("40504,40511,29796,40504,40511,29796,40504,29796,40504", "nested-unlock.out", &status);
  EXPECT_EQ(0, status) << out;
  const std::vector<std::vector<int>> saves = SavedWidths(out, PageSavedHead("金银行列"));
  ASSERT_GE(saves.size(), 4u) << out;
  const std::vector<int>&opened = saves[0], &locked = saves[1], &back = saves[2], &widened = saves[3];
  ASSERT_GT(locked[0], opened[0]) << "the page grows without the tool column: " << out;
  EXPECT_EQ(opened[2], locked[2]) << "the locked unit's column keeps its width: " << out;
  EXPECT_EQ(opened, back) << "unlocked and narrowed back, the widths the page opened with: " << out;
  ASSERT_EQ(locked[0], widened[0]) << out;
  // each column its share of the wider page, as when the page opened
  const int gap = opened[0] - opened[1] - opened[2];
  EXPECT_NEAR(opened[2] * (widened[0] - gap) / (opened[0] - gap), widened[2], 1) << out;
  EXPECT_EQ(widened[0] - gap - widened[1], widened[2]) << out;
  EXPECT_EQ(widened[2], widened[3]) << "the rows follow their column: " << out;
  EXPECT_EQ(widened[2], widened[4]) << out;
}

// The same on a page split by command: a page of one unit opened from its
// file, 右插入 (29995) splits it into columns and 下插入 (29996) the left
// one, the page staying in the upper unit, which 锁定宽度 locks. Through
// the widening, the unlock and the narrowing back the rows follow their
// column, and the units come back to the widths of before the lock.
TEST_F(ProgramNestedLock, AUnitOfAPageSplitByCommandUnlockedTakesItsWidthsOfBeforeTheLock) {
  std::vector<PageFileNode> views(1);
  views[0] = std::move(*ChartUnitNode("AUTD", 96, 48));
  ASSERT_TRUE(SavePageFile((bin_ + "SelfDir/金银单元.qte").c_str(), views));
  int status = -1;
  const std::string out =
      RunUsersPage("金银单元", "JYDY", "29995,29996,40504,40511,29796,40504,40511,29796,40504,29796,40504",
                   "by-command.out", &status);
  EXPECT_EQ(0, status) << out;
  // the page, the left column, its upper and lower unit, the right column
  const std::vector<std::vector<int>> saves = SavedWidths(out, PageSavedHead("金银单元"));
  ASSERT_GE(saves.size(), 4u) << out;
  const std::vector<int>&opened = saves[0], &locked = saves[1], &back = saves[2], &widened = saves[3];
  ASSERT_NE(std::string::npos, out.find("columns(CQVSplitViewBase#2 " + std::to_string(opened[1]) + "x")) << out;
  ASSERT_GT(locked[0], opened[0]) << "the page grows without the tool column: " << out;
  EXPECT_EQ(opened[1], locked[1]) << "the locked unit's column keeps its width: " << out;
  EXPECT_EQ(opened, back) << "unlocked and narrowed back, the widths the page had: " << out;
  const int gap = opened[0] - opened[1] - opened[4];
  for (const std::vector<int>* widths : {&locked, &widened}) {
    EXPECT_EQ((*widths)[0] - gap - (*widths)[1], (*widths)[4]) << "the page filled: " << out;
    EXPECT_EQ((*widths)[1], (*widths)[2]) << "the rows follow their column: " << out;
    EXPECT_EQ((*widths)[1], (*widths)[3]) << out;
  }
}
