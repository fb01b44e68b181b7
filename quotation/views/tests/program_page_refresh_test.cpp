// A user's page of two units opened in the real program under a private X
// server, against the simulated quote server on loopback: the frame's
// refresh asks each unit it shows for its data, and a unit another unit's
// zoom hid asks when the zoom's second command shows it again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "page_layouts.h"
#include "program_support.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/support.h"

using namespace programtest;

namespace {

class ProgramPageRefresh : public ProgramTest {};

// Two columns, the day bars of AUTD and of AGTD.
bool WriteTwoBarsPageFile(const char* path) {
  std::vector<PageFileNode> views(1);
  SetSplitNode(views[0], pagefile::ColumnsState, 105, 500, 500, 600);
  views[0].children[0] = ChartUnitNode("AUTD", 105, 6 | 3 << 16);
  views[0].children[1] = ChartUnitNode("AGTD", 105, 6 | 3 << 16);
  return SavePageFile(path, views);
}

// The requests each refresh after a command sent, in order.
std::vector<int> RefreshRequests(const std::string& out) {
  const std::string head = "Quotation: the frame in front refreshed after the command, the request serial went from ";
  std::vector<int> sent;
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    const size_t comma = out.find(", ", at + head.size());
    if (comma != std::string::npos) sent.push_back(atoi(out.c_str() + comma + 2));
  }
  return sent;
}

}  // namespace

// The page's frame is a page file's (not the split page of the program's
// own): its refresh asks both units' bars (its split root asks nothing of
// its own). 放大/缩小单元 (29998) hides the first unit: the refresh asks the
// shown one alone; the second 29998 shows the first again, which asks for
// its bars at once.
TEST_F(ProgramPageRefresh, TheRefreshAsksEveryShownUnitAndAUnitShownAgainAsks) {
  ASSERT_TRUE(WriteTwoBarsPageFile((bin_ + "SelfDir/金银双日.qte").c_str()));
  int status = -1;
  // the refreshes once both units show their bars (a pane whose own
  // request still waits to leave asks nothing of a refresh)
  const std::string out = RunUsersPage("金银双日", "JYSR", "shown2,40504+refresh,29998,40504+refresh,29998",
                                       "refresh.out", &status, {"QUOTATION_PAGE_PANES=2"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ((std::vector<int>{2, 1}), RefreshRequests(out)) << out;
  const size_t zoomed = out.find("Quotation: after page command 29998 ");
  const size_t again = out.find("Quotation: 1 page shown again asked for its data\n");
  ASSERT_NE(std::string::npos, zoomed) << out;
  ASSERT_NE(std::string::npos, again) << out;
  EXPECT_LT(zoomed, again) << "asked when shown, not when hidden: " << out;
  EXPECT_EQ(std::string::npos, out.find("shown again", out.find('\n', again))) << "once: " << out;
}

// A table in a unit toggles the unit's size with the requests held back (as
// its double click does before it opens the row's chart): the unit that
// shows again asks for its bars once they go again, as it does when the
// frame's 放大/缩小单元 shows it. The server is asked as many K-line requests
// either way.
TEST_F(ProgramPageRefresh, AUnitShownAgainByATablesToggleAsksForItsBarsAsTheFramesCommandDoes) {
  ASSERT_TRUE(WriteTwoBarsPageFile((bin_ + "SelfDir/金银双日.qte").c_str()));
  const struct {
    const char* second;  // what shows the hidden unit again
    const char* told;
  } cases[] = {{"29998", "Quotation: after page command 29998 "},
               {"tabletoggle", "Quotation: the table's double click toggled its unit\n"}};
  std::vector<int> asked;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    // each run starts without the pages the run before left open
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bin_ + "SelfTemp", error))
      if (entry.path().filename().string().rfind("lastDisplay", 0) == 0) std::filesystem::remove(entry.path(), error);
    const size_t from = testsupport::ReadFile(File("quotesrv.log")).size();
    int status = -1;
    const std::string out = RunUsersPage("金银双日", "JYSR", std::string("shown2,29998,") + c.second,
                                         std::string(c.second) + ".out", &status, {"QUOTATION_PAGE_PANES=2"});
    EXPECT_EQ(0, status) << out;
    ASSERT_NE(std::string::npos, out.find(c.told)) << out;
    const std::string again = "Quotation: 1 page shown again asked for its data\n";
    const size_t asks = out.find(again);
    ASSERT_NE(std::string::npos, asks) << out;
    EXPECT_EQ(std::string::npos, out.find(again, asks + 1)) << "once: " << out;
    const std::string log = testsupport::ReadFile(File("quotesrv.log")).substr(from);
    int bars = 0;
    for (size_t at = log.find("REQ 0x0402 "); at != std::string::npos; at = log.find("REQ 0x0402 ", at + 1)) ++bars;
    asked.push_back(bars);
  }
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ(asked[0], asked[1]) << "the K-line requests of the frame's toggle and of the table's";
}
