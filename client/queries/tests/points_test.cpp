// The customer's points, the goods they buy, and the marketing activities,
// against the trading server: the requests sent and the lists filled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/queries/ActivityQuery.h"
#include "client/queries/CustomerPoints.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairIndex;
using queriestest::PairValue;
using queriestest::RequestPairs;

// Sets a date picker of the dialog; the control must exist, since the pointer is used directly.
// The zero after the month is the day of the week.
void SetDate(CWnd& dlg, int id, WORD year, WORD month, WORD day) {
  SYSTEMTIME t = {year, month, 0, day, 0, 0, 0, 0};
  static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(id))->SetTime(&t);
}

// The handler has run to its end when this returns, so requests and message boxes can be checked
// on the next line.
void Press(CWnd& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The window's group boxes: caption and rectangle in client coordinates.
std::vector<std::pair<std::string, CRect>> GroupBoxes(CWnd& dlg) {
  std::vector<std::pair<std::string, CRect>> boxes;
  // Walks the direct children in z-order, and the boxes come back in that order. The tests index
  // the result by position, so the order of the frames in the window is part of what they check.
  for (HWND child = ::GetWindow(dlg.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // The low four bits of a button's style hold its type, so the other style bits have to be
    // masked off before the comparison.
    if ((::GetWindowLong(child, GWL_STYLE) & 0xF) != BS_GROUPBOX) continue;
    // The rectangle is fetched in screen coordinates and then mapped as two points, its top left
    // and bottom right corners, into the dialog's client area.
    CRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    boxes.emplace_back(platform::test::Text(child), rect);
  }
  return boxes;
}

// Whether the control `id` lies inside `frame`, below its caption.
bool Framed(CWnd& dlg, int id, const CRect& frame) {
  CRect rect;
  ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &rect);
  ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  // The extra 8 pixels at the top keep the control clear of the caption line. All four comparisons
  // are strict, so a control that touches the frame does not count as inside.
  return rect.left > frame.left && rect.right < frame.right && rect.top > frame.top + 8 && rect.bottom < frame.bottom;
}

// Prepares the column files of all the lists and the answers to 5019 and 5029 before a window
// exists, because the points window sends both requests while it is being created.
class Points : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    queriestest::WriteListFile("IntegralChangeInfo", {"change_date", "change_integral"}, {"日期", "积分"});
    queriestest::WriteListFile("IntegralDueReminderInfo", {"expire_date", "expire_integral"}, {"到期日", "积分"});
    queriestest::WriteListFile("CustIntegral",
                               {"matter_id", "matter_name", "matter_desc", "matter_price", "matter_system"},
                               {"编号", "名称", "描述", "价格", "系统"});
    queriestest::WriteListFile("ActivityQuery",
                               {"activity_id", "activity_start_date", "market_id_info", "activity_status_id"},
                               {"编号", "开始", "市场", "状态"});
    // This answer names its columns in a heading line, and "other" has no column in the list, so
    // it must be dropped without shifting the values beside it.
    server.Answer("5019",
                  "@code=00000000\n@table htm_list_info\nchange_date|change_integral|other\n20260105|12|x\n@end\n");
    // Only the first expiry date and amount are given; the rows after it have to be made up by the
    // window.
    server.Answer("5029",
                  "@code=00000000\nintegral_total=1234.5\nexpire_date_1=20261231\nexpire_date_1_integral=100\n");
  }
};

TEST_F(Points, TheWindowAsksAtOnceAndAlwaysListsSixExpiryRows) {
  // Set before the window is created: the 5029 request goes out during creation and carries this
  // date.
  CAppContext::Instance().SetExchDate("20260106");
  CQueryCustIntegralDlg dlg(nullptr, false);
  ASSERT_TRUE(dlg.CreateWindowNow());
  EXPECT_EQ(platform::test::Text(dlg.GetSafeHwnd()), "客户积分查询");
  // No button has been pressed yet, so one request of each kind is the window's own opening query.
  ASSERT_EQ(server.Requests("5019").size(), 1u) << server.Log();
  ASSERT_EQ(server.Requests("5029").size(), 1u);
  auto pairs = RequestPairs(server.Requests("5019")[0]);
  EXPECT_EQ(PairValue(pairs, "integral_change_type_id"), "") << "all change types";
  EXPECT_EQ(PairValue(pairs, "cust_id"), CAppContext::Instance().GetUserId());
  EXPECT_EQ(PairValue(RequestPairs(server.Requests("5029")[0]), "query_date"), "20260106");
  EXPECT_EQ(dlg.GetFlow().GetItemCount(), 1);
  EXPECT_EQ(Cell(dlg.GetFlow(), 0, "change_integral"), "12");
  EXPECT_EQ(dlg.GetBalanceText(), "1234.50") << "no thousands separator";
  // One expiry pair was sent, yet six rows appear. In the rows without data the date stays empty,
  // while the amount is formatted as zero, 0.00.
  ASSERT_EQ(dlg.GetExpiry().GetItemCount(), 6);
  EXPECT_EQ(Cell(dlg.GetExpiry(), 0, "expire_date"), "2026-12-31");
  EXPECT_EQ(Cell(dlg.GetExpiry(), 0, "expire_integral"), "100.00");
  EXPECT_EQ(Cell(dlg.GetExpiry(), 5, "expire_date"), "");
  EXPECT_EQ(Cell(dlg.GetExpiry(), 5, "expire_integral"), "0.00");

  // An end before the start: the message, no flow query, the expiry query still.
  SetDate(dlg, CQueryCustIntegralDlg::kIdStart, 2026, 1, 6);
  SetDate(dlg, CQueryCustIntegralDlg::kIdEnd, 2026, 1, 5);
  // Clears the earlier record, so the text checked below can come only from this press.
  MessageBoxStandIn::Reset();
  MessageBoxStandIn::SetAnswer(IDOK);
  Press(dlg, CQueryCustIntegralDlg::kIdQuery);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "结束日期不能小于开始日期！");
  EXPECT_EQ(server.Requests("5019").size(), 1u);
  // The date range belongs to the flow query alone, so a refused range does not hold back the
  // expiry query.
  EXPECT_EQ(server.Requests("5029").size(), 2u);
  // Equal dates pass; a failure leaves the list empty.
  SetDate(dlg, CQueryCustIntegralDlg::kIdEnd, 2026, 1, 6);
  server.Answer("5019", "@code=HJ9999\nrsp_msg=失败\n");
  Press(dlg, CQueryCustIntegralDlg::kIdQuery);
  ASSERT_EQ(server.Requests("5019").size(), 2u);
  // The refused press added no request, so index 1 is the one with the equal dates.
  pairs = RequestPairs(server.Requests("5019")[1]);
  EXPECT_EQ(PairValue(pairs, "exch_start_date"), "20260106");
  EXPECT_EQ(PairValue(pairs, "exch_end_date"), "20260106");
  EXPECT_EQ(dlg.GetFlow().GetItemCount(), 0);
  dlg.DestroyWindow();
}

TEST_F(Points, AGoodIsRedeemedOnlyWhenChosenAndConfirmed) {
  // The values follow the column file: id, name, description, price, system. The id S01 is what
  // the redemption must send later.
  server.Answer("7229", "@code=00000000\n@list alm_result\nS01|金条|一克|12345.6|1\nS02|银条|十克|20|1\n@end\n");
  server.Answer("7226", "@code=00000000\nrsp_msg=成功\n");
  CCustIntegralTradeDlg dlg(nullptr, false);
  ASSERT_TRUE(dlg.CreateWindowNow());
  EXPECT_TRUE(server.Requests("7229").empty()) << "nothing until asked";
  Press(dlg, CCustIntegralTradeDlg::kIdQuery);
  ASSERT_EQ(dlg.GetList().GetItemCount(), 2);
  EXPECT_EQ(Cell(dlg.GetList(), 0, "matter_price"), "12,345.60");
  EXPECT_EQ(Cell(dlg.GetList(), 1, "matter_desc"), "十克");

  std::vector<std::string> asked;
  // The scripted answers for the confirmation windows, used in order: the first is declined, the
  // second accepted.
  std::vector<UINT> answers = {IDCANCEL, IDOK};
  size_t next = 0;
  // Called for a modal window that opens; it notes the caption and closes the window with the next
  // scripted answer. Once the answers are used up it leaves the window alone.
  platform::test::SetModalHandler([&](HWND modal) {
    if (next >= answers.size()) return;
    asked.push_back(platform::test::Text(modal));
    ::SendMessage(modal, WM_COMMAND, answers[next++], 0);
  });
  MessageBoxStandIn::Reset();
  MessageBoxStandIn::SetAnswer(IDOK);
  // -1 means that no row is marked. The press must then end in the message, before a confirmation
  // opens and uses up a scripted answer.
  dlg.GetList().SetSelectionMark(-1);
  Press(dlg, CCustIntegralTradeDlg::kIdRedeem);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择要申请兑换的标的物!");
  EXPECT_TRUE(asked.empty()) << "no confirmation without a good";
  dlg.GetList().SetSelectionMark(0);
  // Takes the first answer, IDCANCEL, so no 7226 request may follow.
  Press(dlg, CCustIntegralTradeDlg::kIdRedeem);
  EXPECT_TRUE(server.Requests("7226").empty()) << "declined";
  // The row is still marked after the refusal, and this press takes IDOK.
  Press(dlg, CCustIntegralTradeDlg::kIdRedeem);
  // The handler refers to local variables of this test, so it is removed before they go out of
  // scope.
  platform::test::SetModalHandler(nullptr);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "标的物兑换申请确认");
  // Two confirmations led to a single request: only the accepted one reached the server.
  ASSERT_EQ(server.Requests("7226").size(), 1u);
  const auto pairs = RequestPairs(server.Requests("7226")[0]);
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "2");
  EXPECT_EQ(PairValue(pairs, "subject_matter_id"), "S01");
  EXPECT_EQ(MessageBoxStandIn::LastText(), "标的物兑换申请成功!");
  dlg.DestroyWindow();
}

TEST_F(Points, ActivitiesAreAskedForTheChosenSeatAndAPageOfThem) {
  // The tables hold just market 00 and state 1. Market 99 in the row below is therefore unknown
  // and shows as the bare code, while state 1 is translated.
  const ArrayListMsg codes("market_id｜00｜现货｜∧activity_status_id｜1｜进行中｜∧", 0);
  CCodeTableMgr::Instance().Load(&codes);
  // Fifteen values for a list of four columns, so the window has to pick by position: the start
  // date is the third value, the market the tenth and the state the twelfth.
  std::string row = "A01|春季活动|20260301|20260331|描述|p5|p6|p7|p8|99|Au99.99|1|00|Ag|20261231";
  server.Answer("7207", "@code=00000000\npaginal_num=1000\n@list alm_result\n" + row + "\n@end\n");
  CActivityQueryDlg dlg(nullptr, false);
  ASSERT_TRUE(dlg.CreateWindowNow());
  EXPECT_EQ(platform::test::Text(dlg.GetSafeHwnd()), "活动查询");
  // Replaces the seats with two known ones. The second is chosen, so S002 in the request can come
  // only from the selection and not from the first entry.
  dlg.GetSeat().ResetContent();
  dlg.GetSeat().InsertItem(0, "席位一", "S001");
  dlg.GetSeat().InsertItem(1, "席位二", "S002");
  dlg.GetSeat().SetCurSel(1);
  SetDate(dlg, CActivityQueryDlg::kIdStart, 2026, 3, 1);
  SetDate(dlg, CActivityQueryDlg::kIdEnd, 2026, 3, 1);  // equal dates pass
  Press(dlg, CActivityQueryDlg::kIdQuery);
  ASSERT_EQ(server.Requests("7207").size(), 1u) << server.Log();
  const auto pairs = RequestPairs(server.Requests("7207")[0]);
  EXPECT_EQ(PairValue(pairs, "member_id"), "S002") << "the seat chosen";
  EXPECT_EQ(PairValue(pairs, "activity_id"), "");
  EXPECT_EQ(PairValue(pairs, "activity_status_id"), "") << "all states";
  EXPECT_EQ(PairValue(pairs, "activity_start_date"), "20260301");
  // The window has no paging here: it asks for page 1 of 1 with room for 1000 rows.
  EXPECT_EQ(PairValue(pairs, "paginal_num"), "1000");
  EXPECT_EQ(PairValue(pairs, "curr_page"), "1");
  EXPECT_EQ(PairValue(pairs, "page_count"), "1");
  ASSERT_EQ(dlg.GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(dlg.GetList(), 0, "activity_start_date"), "2026-03-01");
  EXPECT_EQ(Cell(dlg.GetList(), 0, "market_id_info"), "99") << "a code the table lacks shows as itself";
  EXPECT_EQ(Cell(dlg.GetList(), 0, "activity_status_id"), "进行中");

  // A start after the end: the message and no request.
  SetDate(dlg, CActivityQueryDlg::kIdStart, 2026, 3, 2);
  MessageBoxStandIn::Reset();
  MessageBoxStandIn::SetAnswer(IDOK);
  Press(dlg, CActivityQueryDlg::kIdQuery);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "查询起始日期不能小于开始日期!");
  EXPECT_EQ(server.Requests("7207").size(), 1u);
  dlg.DestroyWindow();
}

// Both windows frame their parts in skinned group boxes: the conditions,
// the flow and the points' information; the commands and the goods.
TEST_F(Points, TheWindowsFrameTheirPartsInGroupBoxes) {
  CQueryCustIntegralDlg points(nullptr, false);
  ASSERT_TRUE(points.CreateWindowNow());
  const auto boxes = GroupBoxes(points);
  ASSERT_EQ(boxes.size(), 3u);
  // The window's own count of skinned boxes must equal the number of group boxes found among its
  // children, or one of them would be drawn unskinned.
  EXPECT_EQ(points.GetGroupBoxes().Count(), 3) << "skinned";
  EXPECT_EQ(boxes[0].first, "查询条件");
  EXPECT_EQ(boxes[1].first, "客户积分流水");
  EXPECT_EQ(boxes[2].first, "客户积分信息");
  // One control stands for each frame: the query button, the flow list and the expiry list.
  EXPECT_TRUE(Framed(points, CQueryCustIntegralDlg::kIdQuery, boxes[0].second));
  EXPECT_TRUE(Framed(points, CQueryCustIntegralDlg::kIdFlow, boxes[1].second));
  EXPECT_TRUE(Framed(points, CQueryCustIntegralDlg::kIdExpiry, boxes[2].second));
  points.DestroyWindow();

  CCustIntegralTradeDlg goods(nullptr, false);
  ASSERT_TRUE(goods.CreateWindowNow());
  const auto frames = GroupBoxes(goods);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].first, "操作");
  EXPECT_EQ(frames[1].first, "可兑换标的物信息");
  // Both commands share the first frame; the list of goods has the second to itself.
  EXPECT_TRUE(Framed(goods, CCustIntegralTradeDlg::kIdQuery, frames[0].second));
  EXPECT_TRUE(Framed(goods, CCustIntegralTradeDlg::kIdRedeem, frames[0].second));
  EXPECT_TRUE(Framed(goods, CCustIntegralTradeDlg::kIdList, frames[1].second));
  goods.DestroyWindow();
}

}  // namespace
