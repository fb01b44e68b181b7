// The member bulletins query against the trading server on loopback: the
// 8031 request of its filters, rows of four fields with their text decoded,
// the refusals, and the detail view of a row.
#include <gtest/gtest.h>

#include <memory>

#include "client/business/DateControls.h"
#include "client/queries/MemberNoticeQuery.h"
#include "client/queries/QueryWindows.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

class MemberNoticeQuery : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // Four columns and no row number: a bulletin row has to bring exactly these four fields to be
    // shown.
    queriestest::WriteListFile("MemberNotice", {"Seq", "Title", "Content", "PublishTime"},
                               {"公告序号", "公告标题", "公告内容", "发布时间"});
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDOK);
    window.reset(dynamic_cast<CQueryMemberNoticeDlg*>(CreateQueryWindow(kCommandBulletins, nullptr)));
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    // The handler set by a test refers to that test's local variables, so it is removed before the
    // window is destroyed.
    platform::test::SetModalHandler({});
    if (window && window->GetSafeHwnd()) window->DestroyWindow();
    window.reset();
    MessageBoxStandIn::Reset();
    QueryServerTest::TearDown();
  }
  void Press(UINT id) { window->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::unique_ptr<CQueryMemberNoticeDlg> window;
};

TEST_F(MemberNoticeQuery, TheFiltersGoToTheServerAndRowsOfFourFieldsShowTheirTextDecoded) {
  // The content field arrives URL-encoded. In the first row %0A becomes a line break, shown as CR
  // LF, and the plus sign becomes a blank. In the second row six escaped bytes make two
  // characters.
  server.Answer("8031",
                "@code=00000000\n@list alm_result\n"
                "1001|金价公告|line1%0Aline2+end|2026-12-16 09:00:00\n"
                "1002|休市通知|%E4%BC%91%E5%B8%82|2026-12-15 15:00:00\n"
                "1003|缺一项|只有三项\n"
                "@end\n");
  EXPECT_EQ(platform::test::Text(window->GetSafeHwnd()), "会员公告查询");
  window->SetDlgItemText(CQueryMemberNoticeDlg::kIdNumber, "1001");
  window->SetDlgItemText(CQueryMemberNoticeDlg::kIdTitle, "金价");
  Press(kIdQuery);
  const auto requests = server.Requests("8031");
  ASSERT_EQ(requests.size(), 1u) << server.Log();
  const auto pairs = RequestPairs(requests[0]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "1");
  EXPECT_EQ(PairValue(pairs, "bulletin_id"), "1001");
  EXPECT_EQ(PairValue(pairs, "title"), "金价");
  // The start date depends on the day of the run, so it is compared with the control's own text.
  // The size check below pins the form to eight characters.
  EXPECT_EQ(PairValue(pairs, "s_exch_date"), GetDlgDateText(window.get(), CQueryMemberNoticeDlg::kIdBegin));
  EXPECT_EQ(PairValue(pairs, "s_exch_date").size(), 8u);
  CListCtrl& list = window->GetList();
  ASSERT_EQ(list.GetItemCount(), 2) << "the row of three fields is left out";
  EXPECT_EQ(Cell(list, 0, "Seq"), "1001");
  EXPECT_EQ(Cell(list, 0, "Content"), "line1\r\nline2 end");
  EXPECT_EQ(Cell(list, 1, "Content"), "休市") << "UTF-8 bytes become the text";
  EXPECT_EQ(Cell(list, 1, "PublishTime"), "2026-12-15 15:00:00");
  // The detail view of the selected row; the right click offers no menu.
  std::string shownTitle;
  // The detail view is modal, so the press that opens it does not return until it is closed. The
  // handler therefore has to be set beforehand: it skips the query window, notes the title from
  // control 1545 and presses button 1531.
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal == window->GetSafeHwnd()) return;
    shownTitle = platform::test::Text(::GetDlgItem(modal, 1545));
    ::SendMessage(modal, WM_COMMAND, MAKEWPARAM(1531, BN_CLICKED), 0);
  });
  list.SetSelectionMark(1);
  Press(CQueryMemberNoticeDlg::kIdDetails);
  EXPECT_EQ(shownTitle, "休市通知");
  // A double click shows the clicked row.
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = list.GetSafeHwnd();
  click.hdr.idFrom = kIdResultList;
  click.hdr.code = NM_DBLCLK;
  // Row 0 is clicked while the selection mark is still on row 1, so the title shows which of the
  // two the double click uses.
  click.iItem = 0;
  window->SendMessage(WM_NOTIFY, kIdResultList, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(shownTitle, "金价公告");
  // Without a selection: the message, no detail view.
  shownTitle.clear();
  // The noted title was cleared just before, so one left over from the double click cannot pass
  // for a new detail view.
  list.SetSelectionMark(-1);
  Press(CQueryMemberNoticeDlg::kIdDetails);
  EXPECT_EQ(shownTitle, "");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "当前没有选中项！");
}

TEST_F(MemberNoticeQuery, AStartAfterTheEndAsksNothingAndAnAnswerWithoutRowsSaysSo) {
  server.Answer("8031", "@code=00000000\n@list alm_result\n1001|金价公告|正文|2026-12-16 09:00:00\n@end\n");
  // This first query succeeds and puts one row into the list, which the refused query further down
  // must leave there.
  Press(kIdQuery);
  ASSERT_EQ(window->GetList().GetItemCount(), 1);
  SYSTEMTIME later{};
  later.wYear = 2099;
  later.wMonth = 1;
  later.wDay = 1;
  // The end date is left alone. Moving the start to 2099 is enough to put it after the end.
  DateTime_SetSystemtime(window->GetDlgItem(CQueryMemberNoticeDlg::kIdBegin)->GetSafeHwnd(), GDT_VALID, &later);
  const int boxes = MessageBoxStandIn::Count();
  Press(kIdQuery);
  EXPECT_EQ(server.Requests("8031").size(), 1u) << "an invalid range never reaches the server";
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 1);
  EXPECT_EQ(window->GetList().GetItemCount(), 1) << "the list keeps its rows";
  window->SetDlgItemText(CQueryMemberNoticeDlg::kIdNumber, "");
  SYSTEMTIME early{};
  early.wYear = 2000;
  early.wMonth = 1;
  early.wDay = 1;
  // A start in 2000 makes the range valid again, so the next press does reach the server.
  DateTime_SetSystemtime(window->GetDlgItem(CQueryMemberNoticeDlg::kIdBegin)->GetSafeHwnd(), GDT_VALID, &early);
  // The code reports success but no list follows. This is treated as no bulletins found: the old
  // row goes and a message appears.
  server.Answer("8031", "@code=00000000\n");
  Press(kIdQuery);
  EXPECT_EQ(server.Requests("8031").size(), 2u);
  EXPECT_EQ(window->GetList().GetItemCount(), 0);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "查询无公告");
}

}  // namespace
