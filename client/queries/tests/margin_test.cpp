// The large-side margin query against the trading server on loopback: its
// list's request and the display forms of its rows.
#include <gtest/gtest.h>

#include "client/queries/MarginDlg.h"
#include "client/queries/QueryWindows.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

class MarginQuery : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // The column file has to be there before the menu command creates the window. Its five columns
    // after "num" are what the answer's values are matched to by position.
    queriestest::WriteListFile("AcctLargeSideDetail",
                               {"num", "prod_code", "blargeside", "blargeholdmargin", "effectdate", "msmallside"},
                               {"序号", "合约", "大边方向", "大边持仓保证金", "生效日期", "小边方向"});
  }
};

TEST_F(MarginQuery, TheMenuCommandOpensTheListWhoseSidesMarginsAndDatesAreShownInTheirForms) {
  // The three rows have five, seven and two values, so an exact, an overlong and a short row are
  // tried in one answer.
  server.Answer("6002",
                "@code=00000000\noper_flag=1\npaginal_num=${req.paginal_num}\ncurr_page=1\npage_count=1\n"
                "@list alm_result\n"
                "Au(T+D)|1|1234567.5|20240105|0\n"
                "Ag(T+D)|2|0|20241231|1|extra|more\n"
                "mAu(T+D)|0\n"
                "@end\n");
  CWnd* made = CreateQueryWindow(kCommandLargeSideMargin, nullptr);
  // The factory returns a plain window pointer. The cast checks that the command made the margin
  // dialog and not some other query.
  auto* window = dynamic_cast<CMarginDlg*>(made);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::test::Text(window->GetSafeHwnd()), "大边占用保证金查询");
  window->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
  const auto requests = server.Requests("6002");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  EXPECT_EQ(PairValue(RequestPairs(requests[0]), "query_id"), "AcctLargeSideDetail");
  CListCtrl& list = window->GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  // A side of 1 is shown as long and 0 as short, in the large and the small side's column alike.
  EXPECT_EQ(Cell(list, 0, "blargeside"), "多仓");
  // The raw 1234567.5 gets thousands separators and two decimals.
  EXPECT_EQ(Cell(list, 0, "blargeholdmargin"), "1,234,567.50");
  EXPECT_EQ(Cell(list, 0, "effectdate"), "2024-01-05");
  EXPECT_EQ(Cell(list, 0, "msmallside"), "空仓");
  EXPECT_EQ(Cell(list, 1, "blargeside"), "2") << "a side of no name stays as it came";
  EXPECT_EQ(Cell(list, 1, "msmallside"), "多仓") << "a longer row is cut to the columns";
  // A shorter row fills only its own columns.
  EXPECT_EQ(Cell(list, 2, "blargeside"), "空仓");
  EXPECT_EQ(Cell(list, 2, "blargeholdmargin"), "");
  EXPECT_EQ(Cell(list, 2, "effectdate"), "");
  // The window made by the factory belongs to the test, which first destroys it and then deletes
  // the object.
  window->DestroyWindow();
  delete window;
}

}  // namespace
