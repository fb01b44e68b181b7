// The forced-close orders query against the trading server: the 3069
// request, the answer's fixed positions, its formats, the date check, the
// right-click menu and saved column settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ExcelWriter.h"
#include "client/foundation/WorkbookReader.h"
#include "client/queries/UnPageQuery.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/trade/CommHandler.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

// A row of 28 values: value i is "v<i>" except where the test sets it.
std::string Row(std::map<int, std::string> values, int length = 28) {
  // Row({{1, "x"}}, 3) gives "v0|x|v2". The filler names its own position, so a value read from
  // the wrong place shows up in a failed check. The map is taken by value because operator[] needs
  // a map it may change.
  std::string row;
  for (int i = 0; i < length; ++i) {
    if (i) row += "|";
    row += values.count(i) ? values[i] : "v" + std::to_string(i);
  }
  return row;
}

// Opens a forced-close window on a list of eight columns, in an order that differs from the
// answer's positions.
class ForceClose : public queriestest::QueryServerTest {
 protected:
  // The list file must be written before the window is created, since OnInitDialog loads the
  // columns. The early return is needed because a failure in the base set-up does not end this
  // function.
  void SetUp() override {
    QueryServerTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    queriestest::WriteListFile(
        "QueryForceCosOrder",
        {"inst", "order_type", "order_no", "state", "then_risk", "batch_no", "order_price", "then_inst_price"},
        {"合约", "买卖", "委托号", "状态", "风险度", "批次", "价格", "合约价"});
    dlg.reset(new CQueryForceCosOrderDlg(nullptr, false));
    ASSERT_TRUE(dlg->CreateWindowNow());
  }
  // The pointer is still null if the set-up returned early. The window is destroyed before the
  // base fixture is torn down.
  void TearDown() override {
    if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
    dlg.reset();
    QueryServerTest::TearDown();
  }
  // SendMessage returns only after the click has been handled, so the request and the filled list
  // can be checked right after it.
  void Press() { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0); }
  std::unique_ptr<CQueryForceCosOrderDlg> dlg;
};

// The answer carries no list, as only the request matters here. No filter is touched, so the
// fields show the window's starting values.
TEST_F(ForceClose, TheRequestNamesTheHeaderUserTheDaysAndTheTwoOrderStates) {
  server.Answer("3069", "@code=00000000\n");
  EXPECT_EQ(platform::test::Text(dlg->GetSafeHwnd()), "强平单查询");
  Press();
  const auto lines = server.Requests("3069");
  ASSERT_EQ(lines.size(), 1u) << server.Log();
  const auto pairs = RequestPairs(lines[0]);
  const std::string day = CAppContext::Instance().GetLastExchDate();
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "1");
  EXPECT_EQ(PairValue(pairs, "acct_no"), CCommHandler::Instance().GetHeaderUserId());
  EXPECT_EQ(PairValue(pairs, "instid"), "");
  EXPECT_EQ(PairValue(pairs, "gene_type"), "");
  EXPECT_EQ(PairValue(pairs, "begin_date"), day) << "both days start on the last exchange date";
  EXPECT_EQ(PairValue(pairs, "end_date"), day);
  EXPECT_EQ(PairValue(pairs, "order_status_set"), "2∧3∧");
}

// The first row has all 28 values. The second stops after 23, so its last position is 22, the
// risk, and position 27 is missing.
TEST_F(ForceClose, EachColumnTakesItsFixedPositionAndItsFormat) {
  server.Answer("3069", "@code=00000000\n@list alm_result\n" +
                            Row({{4, "Au(T+D)"},
                                 {5, "b"},
                                 {6, "1234.5"},
                                 {8, "000777"},
                                 {9, "3"},
                                 {19, "0042"},
                                 {22, "0.5"},
                                 {27, "390"}}) +
                            "\n" + Row({{4, "Ag(T+D)"}, {5, "x"}, {22, ".1234"}}, 23) + "\n@end\n");
  Press();
  CListCtrl& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(Cell(list, 0, "inst"), "Au(T+D)");
  EXPECT_EQ(Cell(list, 0, "order_type"), "买");
  // Prices get a thousands separator and two decimals.
  EXPECT_EQ(Cell(list, 0, "order_price"), "1,234.50");
  EXPECT_EQ(Cell(list, 0, "order_no"), "000777");
  // The code 3 is replaced by its name from the code table.
  EXPECT_EQ(Cell(list, 0, "state"), "已成交");
  EXPECT_EQ(Cell(list, 0, "batch_no"), "0042");
  EXPECT_EQ(Cell(list, 0, "then_risk"), "50.00%");
  // This column has no format of its own, so 390 stays without decimals, unlike order_price.
  EXPECT_EQ(Cell(list, 0, "then_inst_price"), "390");
  // A short row leaves the missing positions empty; unknown codes show as
  // the code.
  EXPECT_EQ(Cell(list, 1, "order_type"), "x");
  // A fraction without a leading zero is read too: .1234 gives 12.34%.
  EXPECT_EQ(Cell(list, 1, "then_risk"), "12.34%");
  EXPECT_EQ(Cell(list, 1, "then_inst_price"), "");
  // The map holds 16 columns although the list file names eight: it is fixed in the window and
  // does not depend on the file.
  EXPECT_EQ(dlg->ColumnMap().size(), 16u);
}

// One good query puts a row in the list first, so the test can tell a kept list from an empty one.
TEST_F(ForceClose, AStartAfterTheEndIsRefusedAndTheListKeepsItsRows) {
  server.Answer("3069", "@code=00000000\n@list alm_result\n" + Row({}) + "\n@end\n");
  Press();
  ASSERT_EQ(dlg->GetList().GetItemCount(), 1);
  // The third field of SYSTEMTIME is the day of the week and the fourth the day, so these are 5
  // and 6 January 2024.
  SYSTEMTIME day5 = {2024, 1, 0, 5, 0, 0, 0, 0}, day6 = {2024, 1, 0, 6, 0, 0, 0, 0};
  dlg->GetBeginDate().SetTime(&day6);
  dlg->GetEndDate().SetTime(&day5);
  const int boxes = MessageBoxStandIn::Count();
  Press();
  // Still the one request from before: the refusal comes before anything is sent.
  EXPECT_EQ(server.Requests("3069").size(), 1u);
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 1);
  // The test's language file has no such texts: the box still says why.
  EXPECT_EQ(MessageBoxStandIn::LastText(), "开始日期不能晚于结束日期！");
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
  EXPECT_EQ(dlg->GetList().GetItemCount(), 1);
  // Saving the columns of list 49 runs the query with the dates on screen.
  EXPECT_EQ(dlg->SendMessage(kMsgColumnsSaved, 48, 0), 0);
  // The message for list 49 returns 1 even though the query it starts is refused; the return value
  // says only that the list was the window's own.
  EXPECT_EQ(dlg->SendMessage(kMsgColumnsSaved, 49, 0), 1);
  EXPECT_EQ(MessageBoxStandIn::Count(), boxes + 2) << "the inverted dates are refused again";
  dlg->GetBeginDate().SetTime(&day5);
  // Both dates are now the 5th. Equal days are accepted, so this sends the second request.
  EXPECT_EQ(dlg->SendMessage(kMsgColumnsSaved, 49, 0), 1);
  ASSERT_EQ(server.Requests("3069").size(), 2u);
  EXPECT_EQ(PairValue(RequestPairs(server.Requests("3069")[1]), "begin_date"), "20240105");
}

// Here the message goes through the notification group, not straight to the window, which tests
// the registration made in OnInitDialog. After DestroyWindow the same notification must cause no
// request, so the count stays at sent + 1.
TEST_F(ForceClose, SavedColumnsReachTheWindowThroughItsGroupUntilItIsDestroyed) {
  server.Answer("3069", "@code=00000000\n@list alm_result\n" + Row({}) + "\n@end\n");
  const size_t sent = server.Requests("3069").size();
  CMsgNotifyMgr::Instance().Notify(kGroupColumnSettings, kMsgColumnsSaved, 49, 0);
  EXPECT_EQ(server.Requests("3069").size(), sent + 1);
  dlg->DestroyWindow();
  CMsgNotifyMgr::Instance().Notify(kGroupColumnSettings, kMsgColumnsSaved, 49, 0);
  EXPECT_EQ(server.Requests("3069").size(), sent + 1);
}

// The answer file the shell's tests give the server.
TEST_F(ForceClose, TheSampleAnswerFileFillsOneRow) {
  // The answer comes from a data file in the source tree, so a change to that file must keep the
  // three values checked below.
  server.Answer("3069", testsupport::ReadFile(suitepaths::SourceDir() + "/client/queries/tests/data/3069.txt"));
  Press();
  ASSERT_EQ(dlg->GetList().GetItemCount(), 1);
  EXPECT_EQ(Cell(dlg->GetList(), 0, "order_no"), "F0001");
  EXPECT_EQ(Cell(dlg->GetList(), 0, "then_risk"), "85.00%");
  EXPECT_EQ(Cell(dlg->GetList(), 0, "batch_no"), "B001");
}

// The first query fills a row so that the empty list at the end proves the clearing. Query deletes
// the rows before it sends the request, and the failed answer brings no new ones.
TEST_F(ForceClose, AFailedQueryLeavesTheListEmpty) {
  server.Answer("3069", "@code=00000000\n@list alm_result\n" + Row({}) + "\n@end\n");
  Press();
  server.Answer("3069", "@code=HJ9999\nrsp_msg=失败\n");
  Press();
  EXPECT_EQ(dlg->GetList().GetItemCount(), 0);
}

TEST_F(ForceClose, TheRightClickMenuOffersColumnSettingsAndExportEvenOnAnEmptyList) {
  // No query has run, so the list has no rows; the menu is built without looking at the list.
  const auto items = dlg->ContextMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first, UINT(kIdColumnSettings));
  EXPECT_EQ(items[0].second, "设置显示列");
  EXPECT_EQ(items[1].first, UINT(kIdExport));
  EXPECT_EQ(items[1].second, "导出Excel");
  // The key columns decide which cells the export writes as text.
  EXPECT_TRUE(dlg->IsKeyColumn("batch_no"));
  EXPECT_TRUE(dlg->IsKeyColumn("order_no"));
  EXPECT_FALSE(dlg->IsKeyColumn("inst"));
}

}  // namespace

namespace {

// The export writes the list as shown: the window's title as the sheet's
// name, the key columns as text so their leading zeros stay.
TEST_F(ForceClose, TheExportWritesTheShownRowsWithTheKeyColumnsAsText) {
  testsupport::TempDir exportDir;
  // Sends the exported workbook to a temporary folder that is removed with exportDir at the end of
  // the test.
  CExcelWriter::SetExportFolder(exportDir.Path());
  // Names a program that does nothing and succeeds for the length of the export; the variable is
  // removed again right after it.
  setenv("PLATFORM_OPENER", "/bin/true", 1);
  server.Answer("3069",
                "@code=00000000\n@list alm_result\n" + Row({{4, "Au(T+D)"}, {8, "000777"}, {19, "0042"}}) + "\n@end\n");
  Press();
  ASSERT_EQ(dlg->GetList().GetItemCount(), 1);
  // The command id is sent as the right-click menu would send it, so the message map is tested as
  // well.
  dlg->SendMessage(WM_COMMAND, kIdExport, 0);
  unsetenv("PLATFORM_OPENER");
  platform::sheet::Workbook book;
  std::string error;
  ASSERT_TRUE(ReadWorkbookFile(CExcelWriter::LastExportFile(), book, &error)) << error;
  // Sheets, rows and columns count from 1: row 1 holds the captions and row 2 the first list row.
  platform::sheet::Worksheet& sheet = *book.SheetAt(1);
  EXPECT_EQ(sheet.Name(), "强平单查询");
  const std::vector<std::string> captions = {"合约", "买卖", "委托号", "状态", "风险度", "批次", "价格", "合约价"};
  // The captions follow the order of the list file, not that of the answer: order_no, at position
  // 8 of the answer, is column 3 here.
  for (int c = 0; c < 8; ++c) EXPECT_EQ(sheet.Find(1, c + 1)->text, captions[c]) << c;
  EXPECT_EQ(sheet.Find(2, 1)->text, "Au(T+D)");
  EXPECT_EQ(sheet.Find(2, 3)->text, "000777");
  EXPECT_EQ(sheet.Find(2, 3)->style.numFormat, "@") << "an order number keeps its zeros";
  // Column 6 is batch_no, also a key column. The instrument in column 1 is not one and has no
  // number format.
  EXPECT_EQ(sheet.Find(2, 6)->style.numFormat, "@");
  EXPECT_EQ(sheet.Find(2, 1)->style.numFormat, "");
}

}  // namespace
