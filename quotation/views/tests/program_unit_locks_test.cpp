// A user's split page opened in the real program under a private X server,
// against the simulated quote server on loopback: its file holds no unit
// locked, and the unit the user works in, locked in width, keeps its width
// while the page grows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "page_layouts.h"
#include "program_support.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

class ProgramUnitLocks : public ProgramTest {};

struct Widths {
  int page = 0, first = 0, second = 0;
};

// The widths a layout line of the chart page's two units gives, from the
// text after `head` at or after `from`; `from` moves past it.
bool WidthsAfter(const std::string& out, const std::string& head, size_t* from, Widths* widths) {
  const size_t at = out.find(head, *from);
  if (at == std::string::npos) return false;
  *from = at + head.size();
  return sscanf(out.c_str() + at + head.size(),
                "CQVSplitViewBase#%*d %dx%*d columns(CQVSplitViewBase#2 %dx%*d tabs[%*[^]]], CQVSplitViewBase#3 %dx",
                &widths->page, &widths->first, &widths->second) == 3;
}

}  // namespace

// The page opens with the second unit's chart page the frame's current
// page; 锁定宽度 given to the frame locks that unit. The tool column hidden
// next (29796) widens the page: the locked unit keeps its width and the
// first unit takes all the room the page gained.
TEST_F(ProgramUnitLocks, AUnitOfAPageOpenedFromItsFileLocksItsWidth) {
  ASSERT_TRUE(WriteChartPageFile((bin_ + "SelfDir/金银走势.qte").c_str()));
  int status = -1;
  const std::string out = RunUsersPage("金银走势", "JYZS", "40504,40511,29796,40504", "locks.out", &status);
  EXPECT_EQ(0, status) << out;
  const std::string saved = PageSavedHead("金银走势");
  size_t from = 0;
  Widths before, after;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &before)) << out;
  ASSERT_TRUE(WidthsAfter(out, saved, &from, &after)) << out;
  ASSERT_GT(after.page, before.page) << "the page grows without the tool column: " << out;
  EXPECT_EQ(before.second, after.second) << "the locked unit keeps its width: " << out;
  EXPECT_EQ(before.first + after.page - before.page, after.first) << out;
}
