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

#include "program_support.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/views/PageFile.h"
#include "quotation/foundation/stocks/CodeInfo.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

class ProgramNestedLock : public ProgramTest {};

std::unique_ptr<PageFileNode> Chart(const char* code) {
  auto leaf = std::make_unique<PageFileNode>();
  leaf->nodeClass = pagefile::SplitCellClass;
  leaf->pageKind = 3;
  leaf->request.kind = 96;
  leaf->request.flags = 48;
  leaf->request.code.type = static_cast<short>(0x6101);
  SetFixedText(leaf->request.code.code, sizeof leaf->request.code.code, code);
  leaf->hostedClass = "CViewQuote";
  leaf->contentId = -1;
  leaf->viewStyle = 0x30;  // the views' default: the side bar shown at the top
  return leaf;
}

// Two columns of 500 pixels, the right one two rows of 300.
bool WriteRowsInAColumnPageFile(const char* path) {
  std::vector<PageFileNode> views(1);
  PageFileNode& root = views[0];
  root.nodeClass = pagefile::SplitCellClass;
  root.pageKind = 4;
  root.pageState = pagefile::ColumnsState;
  root.request.kind = 105;
  root.layout[0] = LayoutSizeWord(500, 0);
  root.layout[1] = LayoutRatioWord(0.5f);
  root.layout[2] = LayoutSizeWord(500, 0);
  root.layout[3] = LayoutSizeWord(600, 0);
  root.children[0] = Chart("AUTD");
  auto rows = std::make_unique<PageFileNode>();
  rows->nodeClass = pagefile::SplitCellClass;
  rows->pageKind = 4;
  rows->pageState = pagefile::RowsState;
  rows->request.kind = 96;
  rows->layout[0] = LayoutSizeWord(300, 0);
  rows->layout[1] = LayoutRatioWord(0.5f);
  rows->layout[2] = LayoutSizeWord(300, 0);
  rows->layout[3] = LayoutSizeWord(500, 0);
  rows->children[0] = Chart("AUTD");
  rows->children[1] = Chart("AGTD");
  root.children[1] = std::move(rows);
  return SavePageFile(path, views);
}

// The widths of the units a layout line tells, in its order: the page,
// the left column, the right column, its upper and its lower unit.
bool WidthsAfter(const std::string& out, const std::string& head, size_t* from, std::vector<int>* widths) {
  const size_t at = out.find(head, *from);
  if (at == std::string::npos) return false;
  *from = at + head.size();
  const std::string line = out.substr(*from, out.find('\n', *from) - *from);
  static const std::regex unit("CQVSplitViewBase#\\d+ (\\d+)x");
  widths->clear();
  for (std::sregex_iterator it(line.begin(), line.end(), unit), end; it != end; ++it)
    widths->push_back(std::stoi((*it)[1]));
  return widths->size() == 5;
}

}  // namespace

// The page opens with the lower unit's chart page the frame's current
// page; 锁定宽度 locks that unit, and the tool column hidden (29796) widens
// the page: the right column keeps its width, the left one takes the room.
TEST_F(ProgramNestedLock, AUnitLockedInARowOfAColumnKeepsTheColumnsWidth) {
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银行列]\r\n快键=JYHL\r\n描述=走势\r\n"));
  ASSERT_TRUE(WriteRowsInAColumnPageFile((bin_ + "SelfDir/金银行列.qte").c_str()));
  int status = -1;
  const std::string out = Run("nested-lock.out",
                              {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银行列"),
                               "QUOTATION_PAGE_COMMANDS=40504,40511,29796,40504"},
                              &status);
  EXPECT_EQ(0, status) << out;
  const std::string saved = platform::GbkToUtf8("Quotation: page file 金银行列.qte saved: ");
  size_t from = 0;
  std::vector<int> before, after;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &before)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &after)) << out;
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
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银行列]\r\n快键=JYHL\r\n描述=走势\r\n"));
  ASSERT_TRUE(WriteRowsInAColumnPageFile((bin_ + "SelfDir/金银行列.qte").c_str()));
  int status = -1;
  const std::string out = Run("nested-unlock.out",
                              {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银行列"),
                               "QUOTATION_PAGE_COMMANDS=40504,40511,29796,40504,40511,29796,40504,29796,40504"},
                              &status);
  EXPECT_EQ(0, status) << out;
  const std::string saved = platform::GbkToUtf8("Quotation: page file 金银行列.qte saved: ");
  size_t from = 0;
  std::vector<int> opened, locked, back, widened;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &opened)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &locked)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &back)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &widened)) << out;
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
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银单元]\r\n快键=JYDY\r\n描述=走势\r\n"));
  std::vector<PageFileNode> views(1);
  views[0] = std::move(*Chart("AUTD"));
  ASSERT_TRUE(SavePageFile((bin_ + "SelfDir/金银单元.qte").c_str(), views));
  int status = -1;
  const std::string out =
      Run("by-command.out",
          {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银单元"),
           "QUOTATION_PAGE_COMMANDS=29995,29996,40504,40511,29796,40504,40511,29796,40504,29796,40504"},
          &status);
  EXPECT_EQ(0, status) << out;
  const std::string saved = platform::GbkToUtf8("Quotation: page file 金银单元.qte saved: ");
  // the page, the left column, its upper and lower unit, the right column
  size_t from = 0;
  std::vector<int> opened, locked, back, widened;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &opened)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &locked)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &back)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &widened)) << out;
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
