// A user's split page opened in the real program under a private X server,
// against the simulated quote server on loopback: 放大/缩小单元 gives the
// unit the user works in the whole page, which it keeps while the page
// grows and shrinks, and gives it its own width back when asked again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "page_layouts.h"
#include "program_support.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

class ProgramUnitZoom : public ProgramTest {};

struct Layout {
  int page = 0, first = 0, second = 0;
  bool firstHidden = false;
};

// The next layout line of the chart page's two units after `from`.
bool NextLayout(const std::string& out, const std::string& head, size_t* from, Layout* layout) {
  const size_t at = out.find(head, *from);
  if (at == std::string::npos) return false;
  const size_t end = out.find('\n', at);
  *from = at + head.size();
  const std::string line = out.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at);
  layout->firstHidden = line.find("CQVSplitViewBase#2 ") != std::string::npos &&
                        line.find(" hidden", line.find("CQVSplitViewBase#2 ")) < line.find("CQVSplitViewBase#3 ");
  return sscanf(line.c_str(), "CQVSplitViewBase#%*d %dx%*d columns(CQVSplitViewBase#2 %dx", &layout->page,
                &layout->first) == 2 &&
         sscanf(line.c_str() + line.find("CQVSplitViewBase#3 "), "CQVSplitViewBase#3 %dx", &layout->second) == 1;
}

}  // namespace

// The second unit's chart page is the frame's current page. 29998 hides the
// first unit; the tool column hidden (29796) and shown again grows and
// shrinks the page, the unit filling it each time; a second 29998 shows the
// first unit with the widths the two had at the start.
TEST_F(ProgramUnitZoom, AUnitGivenTheWholePageKeepsItThroughResizesAndGivesItBack) {
  ASSERT_TRUE(WriteChartPageFile((bin_ + "SelfDir/金银走势.qte").c_str()));
  int status = -1;
  const std::string out =
      RunUsersPage("金银走势", "JYZS", "40504,29998,40504,29796,40504,29796,40504,29998,40504", "zoom.out", &status);
  EXPECT_EQ(0, status) << out;
  const std::string saved = PageSavedHead("金银走势");
  size_t from = 0;
  Layout start, zoomed, grown, shrunk, back;
  ASSERT_TRUE(NextLayout(out, saved, &from, &start)) << out;
  ASSERT_TRUE(NextLayout(out, saved, &from, &zoomed)) << out;
  ASSERT_TRUE(NextLayout(out, saved, &from, &grown)) << out;
  ASSERT_TRUE(NextLayout(out, saved, &from, &shrunk)) << out;
  ASSERT_TRUE(NextLayout(out, saved, &from, &back)) << out;
  ASSERT_FALSE(start.firstHidden) << out;
  ASSERT_GT(start.first, 100) << out;
  ASSERT_GT(grown.page, start.page) << "the page grows without the tool column: " << out;
  ASSERT_EQ(start.page, shrunk.page) << out;
  for (const Layout& l : {zoomed, grown, shrunk}) {
    EXPECT_TRUE(l.firstHidden) << out;
    EXPECT_EQ(l.page, l.second) << "the unit fills the page: " << out;
  }
  EXPECT_FALSE(back.firstHidden) << out;
  EXPECT_NEAR(start.first, back.first, 1) << out;
  EXPECT_NEAR(start.second, back.second, 1) << out;
}
