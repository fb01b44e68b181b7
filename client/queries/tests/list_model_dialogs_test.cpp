// The query dialogs of the list model against the trading server: the 6002
// request from the view fields, the page selector, the precision of the
// entry flow's prices, saved column settings, and the dialog's start.
#include <gtest/gtest.h>

#include <memory>

#include "../../business/tests/fill.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/queries/ListModelDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

// A paged query with as little of its own as possible: a list name, a list id and one filter pair.
// The paging, the request and the column handling that the tests below observe come from the base
// class.
class ExchangeQuery : public CPageQueryVeltraDlg {
 public:
  ExchangeQuery() : CPageQueryVeltraDlg(193, false, nullptr, "交易所查询") {
    // One name serves twice: it selects the column file that SetUp writes and goes out as
    // "query_id" in the 6002 request, so the two must stay the same.
    SetListName("AcctEntrFlow");
    // This id is matched against the first parameter of kMsgColumnsSaved: a message for 25 makes
    // the dialog ask again, one for 26 is ignored.
    SetListId(25);
  }
  QueryConditions GetFilterPairs() override { return {{"prod_code", "Au99.99"}}; }
};

class ListModelDialogs : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    // A fatal failure or a skip in the base set-up ends just that function, so without this check
    // the dialog would be built without its server.
    if (HasFatalFailure() || IsSkipped()) return;
    tablefill::ResetTables();
    // The step of 0.001 gives this instrument three decimals, which the price 385.505 in the
    // answer needs to be shown in full.
    tablefill::AddInst("Au99.99", 0, 0.001);
    // The sizes are out of order and hold "20" twice on purpose, so that sorting and the dropping
    // of duplicates both show in the combo: 20, 50, 100.
    queriestest::LoadCodeTables({"50", "20", "100", "20"});
    queriestest::WriteListFile("AcctEntrFlow", {"num", "order_no", "prod_code", "entr_price", "exch_date"},
                               {"序号", "委托号", "合约", "委托价", "日期"});
    // The answer echoes the page size and page of the request, so one script serves every page.
    // Each row has four values for the four columns after "num", and the second row's instrument
    // is left empty.
    server.Answer("6002",
                  "@code=00000000\npaginal_num=${req.paginal_num}\ncurr_page=${req.curr_page}\npage_count=5\n"
                  "@list alm_result\n000101|Au99.99|385.505|20240105\n000102||5012|20240105\n@end\n");
    dlg.reset(new ExchangeQuery);
    ASSERT_TRUE(dlg->CreateWindowNow());
  }
  // The window goes before the object and both go before the server. The handle is checked because
  // a test may have destroyed the window itself.
  void TearDown() override {
    if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
    dlg.reset();
    QueryServerTest::TearDown();
  }
  // SendMessage returns after the handler has run, so a test can look at the request and the list
  // directly after a press.
  void Press(UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  std::vector<std::pair<std::string, std::string>> LastRequest() {
    const auto lines = server.Requests("6002");
    return lines.empty() ? std::vector<std::pair<std::string, std::string>>() : RequestPairs(lines.back());
  }
  std::unique_ptr<ExchangeQuery> dlg;
};

TEST_F(ListModelDialogs, TheRequestAsksForTheViewFieldsWithTheSmallestPageSize) {
  // Page sizes in the order of their numbers; a second "20" is ignored.
  ASSERT_EQ(dlg->GetPageSizeCombo().GetCount(), 3);
  EXPECT_EQ(dlg->GetPageSizeCombo().GetItemData(0), 20u);
  EXPECT_EQ(dlg->GetPageSizeCombo().GetItemData(2), 100u);
  EXPECT_EQ(dlg->GetPageSizeCombo().GetCurSel(), 0);
  Press(kIdQuery);
  const auto pairs = LastRequest();
  EXPECT_EQ(PairValue(pairs, "query_id"), "AcctEntrFlow");
  EXPECT_EQ(PairValue(pairs, "paginal_num"), "20");
  EXPECT_EQ(PairValue(pairs, "curr_page"), "1");
  // "num" is missing because the row number is counted by the client and not asked for. Each field
  // name is followed by the separator, the last one too.
  EXPECT_EQ(PairValue(pairs, "alm_view_field"), "order_no∧prod_code∧entr_price∧exch_date∧");
  EXPECT_EQ(PairValue(pairs, "prod_code"), "Au99.99");
  EXPECT_EQ(dlg->GetPageCombo().GetCount(), 5);
}

TEST_F(ListModelDialogs, EntryPricesKeepTheirInstrumentsDecimalsAndRowsAreNumberedAcrossPages) {
  Press(kIdQuery);
  // Index 2 is the third page. Selecting by code raises no CBN_SELCHANGE, so the notification is
  // sent by hand afterwards.
  dlg->GetPageCombo().SetCurSel(2);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageCombo, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dlg->GetPageCombo().GetSafeHwnd()));
  CListCtrl& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  // Two full pages of 20 rows come before the third page, so its first row is 2 * 20 + 1 = 41.
  EXPECT_EQ(Cell(list, 0, "num"), "41");
  EXPECT_EQ(Cell(list, 0, "entr_price"), "385.505") << "not cut to money's two decimals";
  EXPECT_EQ(Cell(list, 1, "entr_price"), "5,012.00") << "without an instrument: the column's format";
  EXPECT_EQ(Cell(list, 0, "exch_date"), "2024-01-05");
}

TEST_F(ListModelDialogs, AFailureOrANewPageSizeLeavesOnlyTheFirstPage) {
  Press(kIdQuery);
  ASSERT_EQ(dlg->GetPageCombo().GetCount(), 5);
  // From here on 6002 fails, so the page size change below is sent as a request but brings neither
  // rows nor a page count.
  server.Answer("6002", "@code=HJ9999\nrsp_msg=失败\n");
  // Index 1 of 20, 50, 100 is 50, the "paginal_num" expected below.
  dlg->GetPageSizeCombo().SetCurSel(1);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageSizeCombo, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(dlg->GetPageSizeCombo().GetSafeHwnd()));
  EXPECT_EQ(PairValue(LastRequest(), "curr_page"), "1");
  EXPECT_EQ(PairValue(LastRequest(), "paginal_num"), "50");
  ASSERT_EQ(dlg->GetPageCombo().GetCount(), 1);
  CString text;
  dlg->GetPageCombo().GetLBText(0, text);
  EXPECT_EQ(std::string(text.GetString()), "第1页");
  EXPECT_EQ(dlg->GetList().GetItemCount(), 0);
  // Past the ends with no rows: nothing at all.
  const int boxes = MessageBoxStandIn::Count();
  // With one page left there is no next page to go to. The box count is compared with the one
  // taken before the press, so a box from the failed query does not matter.
  Press(kIdNextPage);
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes);
}

// Without a page size (no "paginal_num" code table) the exchange query asks
// the customer for one and sends nothing, instead of a page size of -1.
TEST_F(ListModelDialogs, WithoutAPageSizeNothingIsSent) {
  // SetUp has already built a dialog with page sizes, so the tables are emptied first and the
  // dialog is then made anew to fill its combo from them.
  queriestest::LoadCodeTables({});
  dlg->DestroyWindow();
  dlg.reset(new ExchangeQuery);
  ASSERT_TRUE(dlg->CreateWindowNow());
  ASSERT_EQ(dlg->GetPageSizeCombo().GetCount(), 0);
  MessageBoxStandIn::Reset();
  Press(kIdQuery);
  EXPECT_TRUE(server.Requests("6002").empty());
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择每页数量！");
}

TEST_F(ListModelDialogs, SavedColumnsAreAskedForAtOnceAndOtherListsChangeNothing) {
  Press(kIdQuery);
  const size_t sent = server.Requests("6002").size();
  EXPECT_EQ(dlg->SendMessage(kMsgColumnsSaved, 26, 0), 0);
  EXPECT_EQ(server.Requests("6002").size(), sent);
  // The last list holds the displayed columns as indexes into the ids: 4 is exch_date and 1 is
  // order_no, in this order. Index 0, "num", is not chosen, so two columns remain.
  queriestest::WriteListFile("AcctEntrFlow", {"num", "order_no", "prod_code", "entr_price", "exch_date"},
                             {"序号", "委托号", "合约", "委托价", "日期"}, {}, {4, 1});
  EXPECT_EQ(dlg->SendMessage(kMsgColumnsSaved, 25, 0), 1);
  EXPECT_EQ(server.Requests("6002").size(), sent + 1);
  EXPECT_EQ(PairValue(LastRequest(), "alm_view_field"), "exch_date∧order_no∧");
  EXPECT_EQ(dlg->GetList().GetColumnCount(), 2);
  // The scripted row still starts "000101|Au99.99". Values are assigned by position, so the second
  // one lands in the second view field, now order_no.
  EXPECT_EQ(Cell(dlg->GetList(), 0, "order_no"), "Au99.99") << "values by the new view fields";
}

TEST_F(ListModelDialogs, SavedColumnsReachTheDialogThroughItsGroupUntilItIsDestroyed) {
  const size_t sent = server.Requests("6002").size();
  CMsgNotifyMgr::Instance().Notify(kGroupColumnSettings, kMsgColumnsSaved, 25, 0);
  EXPECT_EQ(server.Requests("6002").size(), sent + 1);
  // The same notification sent after this must add no request, which shows that a destroyed dialog
  // is no longer reached through the group.
  dlg->DestroyWindow();
  CMsgNotifyMgr::Instance().Notify(kGroupColumnSettings, kMsgColumnsSaved, 25, 0);
  EXPECT_EQ(server.Requests("6002").size(), sent + 1);
}

TEST_F(ListModelDialogs, EnterKeepsTheDialogOpen) {
  // Enter reaches a dialog as IDOK, and the standard handling of IDOK would close it.
  dlg->SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(::IsWindow(dlg->GetSafeHwnd()));
}

// No fixture here, so neither a server nor a window exists. The test passes when the calls return
// at all, before and after null controls were added.
TEST(ListModelDialogStart, ASizeBeforeTheControlsExistPlacesNothing) {
  ExchangeQuery early;
  early.LayoutControls(300, 200);  // no window, no controls: nothing to place
  early.AddConditionControls(nullptr, nullptr, false);
  early.LayoutControls(50, 50);
  SUCCEED();
}

}  // namespace

namespace {

// An unpaged list-model query fills each row's cells from the table fields
// of the column keys, formatted by the list's field formats.
class TableQuery : public CNotPageQueryBase {
 public:
  TableQuery() : CNotPageQueryBase(193, false, nullptr, "表格查询") {
    SetListName("AcctEntrFlow");
    SetListId(25);
  }
  bool ShowQueryResult() override {
    // The old rows go first, so that after a query the list holds the table's rows and nothing
    // from an earlier press.
    m_list.DeleteAllItems();
    FillRows(table);
    return true;
  }
  HashtableMsg table;
};

TEST_F(ListModelDialogs, AnUnpagedQueryFillsItsColumnsFromTheTableByKey) {
  TableQuery query;
  // The first row carries a key "x" that no column has, and lacks prod_code. The extra key is
  // dropped and the lacking field gives an empty cell.
  query.table.InsertMap({{"order_no", "000101"}, {"entr_price", "385.505"}, {"exch_date", "20240105"}, {"x", "y"}});
  query.table.InsertMap({{"prod_code", "Au99.99"}});
  ASSERT_TRUE(query.CreateWindowNow());
  const std::size_t paged = server.Requests("6002").size();
  query.SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
  CListCtrl& list = query.GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Cell(list, 0, "order_no"), "000101");
  EXPECT_EQ(Cell(list, 0, "exch_date"), "2024-01-05");
  EXPECT_EQ(Cell(list, 0, "prod_code"), "") << "a field the row lacks";
  EXPECT_EQ(Cell(list, 1, "prod_code"), "Au99.99");
  EXPECT_EQ(server.Requests("6002").size(), paged) << "nothing paged is asked for";
  // This dialog is local to the test, so the fixture's TearDown does not close it.
  query.DestroyWindow();
}

}  // namespace
