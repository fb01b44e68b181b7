// The paged query windows against the trading server on loopback: the 6002
// request they build, the list and page selector they fill, the paging bar,
// saved column settings, the export of all pages, and the particulars of
// today's and the history windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "../../business/tests/fill.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ExcelWriter.h"
#include "client/foundation/WorkbookReader.h"
#include "client/controls/Selectors.h"
#include "client/controls/tests/support.h"
#include "client/queries/QueryDialogs.h"
#include "client/foundation/MessageBoxSeam.h"
#include "platform/user_test.h"
#include "support.h"

namespace {

using queriestest::Cell;
using queriestest::PairValue;
using queriestest::RequestPairs;

// One page of the entry flow: the page asked for, five pages of 20 rows;
// each row's values in the order of the view columns.
std::string EntryFlowAnswer(int pages = 5) {
  // The server fills in the two ${req...} fields from the request, so the answer agrees with
  // whatever page and page size were asked for. Three rows come back whatever the size: a complete
  // one, one with an empty price and a flag the code table lacks, and one cut off after two
  // values. No row carries a value for "num", which the client counts itself.
  return "@code=00000000\n"
         "rsp_msg=查询成功\n"
         "oper_flag=1\n"
         "paginal_num=${req.paginal_num}\n"
         "curr_page=${req.curr_page}\n"
         "page_count=" +
         std::to_string(pages) +
         "\n"
         "@list alm_result\n"
         "000101|Au99.99|385.505|20240105|0\n"
         "000102|Ag(T+D)||20240105|9\n"
         "000103|Au99.99\n"
         "@end\n";
}

// Holds at most one query window at a time, created by Open and driven with real window messages;
// the tests judge it by the 6002 requests the server logged and by what the list shows.
class PagedQueries : public queriestest::QueryServerTest {
 protected:
  void SetUp() override {
    QueryServerTest::SetUp();
    // A fatal failure or a skip in the base SetUp returns only from that function, so it has to be
    // checked here before the tables are filled.
    if (HasFatalFailure() || IsSkipped()) return;
    tablefill::ResetTables();
    // The second argument is the instrument's kind and the third its price step: a step of 0.001
    // is what lets 385.505 show all three decimals. The filter test relies on the two instruments
    // having different kinds.
    tablefill::AddInst("Au99.99", 0, 0.001);  // spot: three decimals
    tablefill::AddInst("Ag(T+D)", 1, 1);
    // The list file has to exist before a window opens, as the window takes its columns from it.
    // "num" stands first here on purpose, while the answer rows start at order_no, so a list that
    // filled cells by plain position would be off by one.
    queriestest::WriteListFile("AcctEntrFlow",
                               {"num", "order_no", "prod_code", "entr_price", "exch_date", "offset_flag"},
                               {"序号", "委托号", "合约", "委托价", "日期", "开平"});
  }
  void TearDown() override {
    // A test may never have opened a window or may have destroyed it already, so both are checked.
    // The window goes before its C++ object, and both go before the base class is torn down.
    if (dlg && dlg->GetSafeHwnd()) dlg->DestroyWindow();
    dlg.reset();
    QueryServerTest::TearDown();
  }
  CPagedQueryDlg& Open(int command) {
    // The command must have a definition, because the result is dereferenced. reset() constructs
    // the new dialog before it deletes the old one, and a reference from an earlier Open dangles
    // afterwards; tests that open several windows in a loop therefore destroy each window before
    // the next call.
    dlg.reset(new CPagedQueryDlg(*FindPagedQueryDef(command), nullptr, false));
    EXPECT_TRUE(dlg->CreateWindowNow());
    dlg->ShowWindow(SW_SHOW);
    return *dlg;
  }
  // SendMessage returns only when the handler has finished, and with it the wait for the answer,
  // so a test can check requests and rows directly after a press.
  void Press(UINT id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Gives the pairs of the newest 6002 request, or an empty list when none was sent, so that
  // lines.back() is never reached on an empty log.
  std::vector<std::pair<std::string, std::string>> LastRequest() {
    const auto lines = server.Requests("6002");
    return lines.empty() ? std::vector<std::pair<std::string, std::string>>() : RequestPairs(lines.back());
  }
  // Counts since the server started for this test, not since the last press; tests that need a
  // difference store the count first.
  size_t Sent() { return server.Requests("6002").size(); }
  std::unique_ptr<CPagedQueryDlg> dlg;
};

TEST_F(PagedQueries, TheQueryButtonSendsPageOneOfTheListsQueryWithTheUserColumnsAndTheFilters) {
  server.Answer("6002", EntryFlowAnswer());
  CPagedQueryDlg& window = Open(1041);
  EXPECT_EQ(platform::test::Text(window.GetSafeHwnd()), "委托/申报查询");
  EXPECT_EQ(Sent(), 0u) << "nothing is sent before the user asks";
  Press(kIdQuery);
  ASSERT_EQ(Sent(), 1u) << server.Log();
  const auto pairs = LastRequest();
  EXPECT_EQ(PairValue(pairs, "oper_flag"), "1");
  EXPECT_EQ(PairValue(pairs, "login_branch_id"), CAppContext::Instance().GetBranchName());
  EXPECT_EQ(PairValue(pairs, "login_teller_id"), CAppContext::Instance().GetUserId());
  EXPECT_EQ(PairValue(pairs, "paginal_num"), "20");  // the smallest size
  EXPECT_EQ(PairValue(pairs, "curr_page"), "1");
  EXPECT_EQ(PairValue(pairs, "query_id"), "AcctEntrFlow");
  // The field list follows the columns of the list file, leaves out the client's own "num", and
  // ends each name with a separator, the last one too.
  EXPECT_EQ(PairValue(pairs, "alm_view_field"), "order_no∧prod_code∧entr_price∧exch_date∧offset_flag∧");
  // Filters the user has not touched must not narrow the query, so their values read as empty.
  for (const char* key : {"prod_code", "exch_code", "b_offset_flag", "order_type"})
    EXPECT_EQ(PairValue(pairs, key), "");
}

TEST_F(PagedQueries, RowsAreNumberedAcrossPagesAndFormattedByColumnWhateverTheUserOrder) {
  server.Answer("6002", EntryFlowAnswer());
  CPagedQueryDlg& window = Open(1041);
  Press(kIdQuery);
  // SetCurSel does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause is
  // sent by hand. Index 2 is the third entry and asks for page 3.
  window.GetPageCombo().SetCurSel(2);
  window.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(window.GetPageCombo().GetSafeHwnd()));
  EXPECT_EQ(PairValue(LastRequest(), "curr_page"), "3");
  CListCtrl& list = window.GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  // Numbers run on across pages: page 3 at 20 rows a page starts at (3 - 1) * 20 + 1 = 41, and the
  // third row is 43.
  EXPECT_EQ(Cell(list, 0, "num"), "41");
  EXPECT_EQ(Cell(list, 2, "num"), "43");
  // The selector is refilled from the answer: page_count 5 gives five entries, and the page shown
  // stays selected at index 2.
  EXPECT_EQ(window.GetPageCombo().GetCount(), 5);
  EXPECT_EQ(window.GetPageCombo().GetCurSel(), 2);
  // The price keeps its instrument's three decimals; an empty one stays empty.
  EXPECT_EQ(Cell(list, 0, "entr_price"), "385.505");
  EXPECT_EQ(Cell(list, 1, "entr_price"), "");
  // Dates travel as eight digits and get their dashes only for display.
  EXPECT_EQ(Cell(list, 0, "exch_date"), "2024-01-05");
  EXPECT_EQ(Cell(list, 0, "offset_flag"), "开仓");
  EXPECT_EQ(Cell(list, 1, "offset_flag"), "9");  // not in its table: the code
  // A short row fills its first cells only; every value sits under its own
  // column although "num" comes first.
  EXPECT_EQ(Cell(list, 2, "order_no"), "000103");
  EXPECT_EQ(Cell(list, 2, "prod_code"), "Au99.99");
  EXPECT_EQ(Cell(list, 2, "entr_price"), "");
}

TEST_F(PagedQueries, ThePagingBarMovesBetweenPagesAndStopsAtTheEnds) {
  server.Answer("6002", EntryFlowAnswer(5));
  CPagedQueryDlg& window = Open(1041);
  // With an empty list the four buttons do nothing.
  for (UINT id : {kIdFirstPage, kIdPrevPage, kIdNextPage, kIdLastPage}) Press(id);
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
  Press(kIdQuery);
  // One of page and message is set in each step: either the button sends a request for that page,
  // or it shows the message and sends nothing.
  struct Step {
    UINT button;
    int from;          // selected index before
    const char* page;  // requested page, or null
    const char* message;
  } steps[] = {
      {kIdFirstPage, 0, nullptr, "已经是首页"}, {kIdPrevPage, 0, nullptr, "已经是首页"},
      {kIdNextPage, 0, "2", nullptr},           {kIdLastPage, 1, "5", nullptr},
      {kIdNextPage, 4, nullptr, "已经是末页"},  {kIdLastPage, 4, nullptr, "已经是末页"},
      {kIdPrevPage, 4, "4", nullptr},           {kIdFirstPage, 3, "1", nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.button) + " from " + std::to_string(s.from));
    // Checks the starting point of this step and at the same time that the step before moved the
    // selector as its answer said.
    ASSERT_EQ(window.GetPageCombo().GetCurSel(), s.from);
    // Both counters are read before the press, so the checks see only what this one button caused.
    const size_t before = Sent();
    const int boxes = MessageBoxStandIn::Count();
    Press(s.button);
    if (s.page) {
      ASSERT_EQ(Sent(), before + 1);
      EXPECT_EQ(PairValue(LastRequest(), "curr_page"), s.page);
      EXPECT_EQ(MessageBoxStandIn::Count(), boxes);
    } else {
      EXPECT_EQ(Sent(), before);
      EXPECT_EQ(MessageBoxStandIn::LastText(), s.message);
      EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
      // A refused move must not clear the rows of the page still on view.
      EXPECT_EQ(window.GetList().GetItemCount(), 3) << "the list stays";
    }
  }
  // Another page size starts again at page 1.
  window.GetPageSizeCombo().SetCurSel(1);
  window.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageSizeCombo, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(window.GetPageSizeCombo().GetSafeHwnd()));
  EXPECT_EQ(PairValue(LastRequest(), "curr_page"), "1");
  EXPECT_EQ(PairValue(LastRequest(), "paginal_num"), "50");
}

TEST_F(PagedQueries, AFailedQueryLeavesTheListEmptyWithOnePageAndNoPagesLeaveNoEntries) {
  server.Answer("6002", EntryFlowAnswer());
  CPagedQueryDlg& window = Open(1041);
  Press(kIdQuery);
  ASSERT_EQ(window.GetList().GetItemCount(), 3);
  // Any code other than the success code will do here; the answer has no page fields, so the
  // window has to fall back to a state of its own.
  server.Answer("6002", "@code=HJ9999\nrsp_msg=查询失败\n");
  Press(kIdQuery);
  EXPECT_EQ(window.GetList().GetItemCount(), 0);
  // After a failure one entry remains, so the selector still names a page. That differs from a
  // successful answer with page_count=0 below, which empties it.
  ASSERT_EQ(window.GetPageCombo().GetCount(), 1);
  CString text;
  window.GetPageCombo().GetLBText(0, text);
  EXPECT_EQ(std::string(text.GetString()), "第1页");
  server.Answer("6002", "@code=00000000\npage_count=0\ncurr_page=1\npaginal_num=20\n");
  Press(kIdQuery);
  // With no entries nothing is selected, so the next press cannot take its page number from the
  // selector.
  EXPECT_EQ(window.GetPageCombo().GetCount(), 0);
  Press(kIdQuery);  // the button starts at "第1页" again
  EXPECT_EQ(PairValue(LastRequest(), "curr_page"), "1");
}

TEST_F(PagedQueries, NoPageSizeTableRefusesTheQuery) {
  // Emptied before the window opens, the code tables leave the page size selector without a
  // choice. The query then stops at the message and no request goes out.
  queriestest::LoadCodeTables({});
  server.Answer("6002", EntryFlowAnswer());
  Open(1041);
  Press(kIdQuery);
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择每页数量！");
}

// Saved column settings of this list rebuild its columns and ask again with
// the new columns; those of another list change nothing.
TEST_F(PagedQueries, SavedColumnsOfItsOwnListRebuildTheListAndQueryWithTheNewColumns) {
  server.Answer("6002", EntryFlowAnswer());
  CPagedQueryDlg& window = Open(1041);
  Press(kIdQuery);
  // The message's wParam names the list whose columns were saved. 26 belongs to another list: the
  // handler returns 0, asks nothing and keeps all six columns.
  EXPECT_EQ(window.SendMessage(kMsgColumnsSaved, 26, 0), 0);
  EXPECT_EQ(Sent(), 1u);
  EXPECT_EQ(window.GetList().GetColumnCount(), 6);
  // The last argument picks the visible columns by their position in the id list, counted from 0,
  // and in display order: {3, 1} is entr_price, then order_no.
  queriestest::WriteListFile("AcctEntrFlow", {"num", "order_no", "prod_code", "entr_price", "exch_date", "offset_flag"},
                             {"序号", "委托号", "合约", "委托价", "日期", "开平"}, {}, {3, 1});
  // 25 is this window's own list. The handler returns 1 and the new request is already answered
  // when SendMessage comes back.
  EXPECT_EQ(window.SendMessage(kMsgColumnsSaved, 25, 0), 1);
  EXPECT_EQ(Sent(), 2u);
  EXPECT_EQ(window.GetList().GetColumnCount(), 2);
  EXPECT_EQ(PairValue(LastRequest(), "alm_view_field"), "entr_price∧order_no∧");
  // The canned answer ignores the requested fields and still begins "000101|Au99.99". With
  // entr_price and order_no as view columns, the second value now lands under order_no.
  EXPECT_EQ(Cell(window.GetList(), 0, "order_no"), "Au99.99") << "the values follow the new view columns";
}

TEST_F(PagedQueries, ExportingAllPagesAsksForEveryPageAndKeepsKeyColumnsAsText) {
  testsupport::TempDir exportDir;
  CExcelWriter::SetExportFolder(exportDir.Path());
  // /bin/true exits at once and does nothing, so no viewer starts if the export opens its finished
  // workbook. The variable is process-wide and is removed right after the export, so later tests
  // do not inherit it.
  setenv("PLATFORM_OPENER", "/bin/true", 1);
  server.Answer("6002", EntryFlowAnswer(3));
  CPagedQueryDlg& window = Open(1041);
  Press(kIdQuery);
  // Taken after the first query, so the three further requests show that the export asks for page
  // 1 again instead of reusing the rows on view.
  const size_t before = Sent();
  Press(kIdExport);
  unsetenv("PLATFORM_OPENER");
  ASSERT_EQ(Sent(), before + 3);
  platform::sheet::Workbook book;
  std::string error;
  ASSERT_TRUE(ReadWorkbookFile(CExcelWriter::LastExportFile(), book, &error)) << error;
  // Sheets, rows and columns are all counted from 1 here; row 1 holds the headings.
  platform::sheet::Worksheet& sheet = *book.SheetAt(1);
  EXPECT_EQ(sheet.Name(), "委托_申报查询") << "a sheet name cannot hold \"/\"";
  EXPECT_EQ(sheet.Find(1, 1)->text, "序号");
  EXPECT_EQ(sheet.Find(1, 2)->text, "委托号");
  // Nine answer rows from row 2, each value under its own heading as the
  // list shows it, the row number across the pages first.
  EXPECT_EQ(sheet.Find(2, 1)->text, "1");
  EXPECT_EQ(sheet.Find(2, 2)->text, "000101");
  EXPECT_EQ(sheet.Find(2, 3)->text, "Au99.99");
  EXPECT_EQ(sheet.Find(2, 4)->text, "385.505");
  EXPECT_EQ(sheet.Find(2, 5)->text, "2024-01-05");
  // One heading row and three pages of three rows end at row 10. That is the third row of page 3,
  // so its number is (3 - 1) * 20 + 3 = 43, as in the list, and not 9.
  EXPECT_EQ(sheet.Find(10, 1)->text, "43");
  EXPECT_EQ(sheet.Find(10, 2)->text, "000103");
  // "@" is the spreadsheet format for text; it keeps the leading zeros of 000101. The price column
  // has no such format.
  EXPECT_EQ(sheet.Find(2, 2)->style.numFormat, "@");  // the order number column
  EXPECT_EQ(sheet.Find(2, 4)->style.numFormat, "");
  (void)window;
}

// The query runs off the window's thread: the window is disabled and its
// thread keeps dispatching messages until the answer is in.
TEST_F(PagedQueries, TheWindowWaitsForTheAnswerWhileItsThreadKeepsDispatching) {
  // The prefix makes the server hold its answer back, which gives the timer below time to fire
  // while the window is still waiting.
  server.Answer("6002", queriestest::kHeldAnswer + EntryFlowAnswer());
  CPagedQueryDlg& window = Open(1041);
  // A timer callback is a plain function pointer, so the lambda cannot capture anything and shares
  // its state with the test through statics.
  static bool sawBusy;
  static bool sawDisabled;
  static HWND watched;
  // Statics outlive the test body, so they are set again for a repeated run.
  sawBusy = sawDisabled = false;
  watched = window.GetSafeHwnd();
  // A timer without a window reaches its callback only when this thread dispatches WM_TIMER. Press
  // blocks the test body, so a flag can be set only if the waiting code itself keeps dispatching
  // messages.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    if (IsBusyWaiting()) sawBusy = true;
    if (IsBusyWaiting() && !::IsWindowEnabled(watched)) sawDisabled = true;
  });
  Press(kIdQuery);
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(sawBusy);
  EXPECT_TRUE(sawDisabled);
  // The window must be usable again once the answer is in, or the user could not ask a second
  // time.
  EXPECT_TRUE(window.IsWindowEnabled());
  EXPECT_EQ(window.GetList().GetItemCount(), 3);
}

// ---- today's and the history windows ----

TEST_F(PagedQueries, TheOpenCloseFilterIsResetAndDisabledForInstrumentsOfOtherKinds) {
  queriestest::WriteListFile("AcctEntrFlowHis", {"order_no"}, {"委托号"});
  server.Answer("6002", EntryFlowAnswer());
  for (int command : {1041, 1046, 1047}) {
    SCOPED_TRACE(command);
    CPagedQueryDlg& window = Open(command);
    const PagedQueryDef& def = window.Def();
    UINT instId = 0, offsetId = 0;
    // The control ids are looked up by filter kind in the window's own definition, so one loop
    // serves all three commands. The kind also justifies the casts below, which are not checked at
    // run time.
    for (const QueryFilterDef& f : def.filters) {
      if (f.kind == FilterKind::kInst) instId = f.controlId;
      if (f.kind == FilterKind::kOffset) offsetId = f.controlId;
    }
    auto* inst = static_cast<CCmbProcode*>(window.FilterControl(instId));
    auto* offset = static_cast<CCmbCodeTable*>(window.FilterControl(offsetId));
    ASSERT_TRUE(inst && offset);
    // A code is selected first so that the reset to empty can be seen.
    offset->SelectCode("1");
    inst->SelectInst(InstKey("Au99.99"));  // kind 0
    // The notification is sent by hand with the instrument selector as its wParam.
    window.SendMessage(kMsgInstrumentKindChanged, reinterpret_cast<WPARAM>(inst), 0);
    EXPECT_FALSE(offset->IsWindowEnabled());
    EXPECT_EQ(offset->GetCurCode(), "");
    Press(kIdQuery);
    EXPECT_EQ(PairValue(LastRequest(), "b_offset_flag"), "") << "a disabled filter narrows nothing";
    EXPECT_EQ(PairValue(LastRequest(), "prod_code"), "Au99.99");
    // The filter is disabled from the step before, and an instrument missing from the table has no
    // kind to decide by, so it has to stay that way.
    inst->SelectInst(InstKey("Nothing"));  // unknown: nothing changes
    window.SendMessage(kMsgInstrumentKindChanged, reinterpret_cast<WPARAM>(inst), 0);
    EXPECT_FALSE(offset->IsWindowEnabled());
    inst->SelectInst(InstKey("Ag(T+D)"));  // kind 1
    window.SendMessage(kMsgInstrumentKindChanged, reinterpret_cast<WPARAM>(inst), 0);
    EXPECT_TRUE(offset->IsWindowEnabled());
    // The next Open replaces the dialog object, so its window has to be gone by then.
    window.DestroyWindow();
  }
}

TEST_F(PagedQueries, HistoryDatesStartOnTheLastExchangeDateAndAStartAfterTheEndIsRefused) {
  queriestest::WriteListFile("AcctFundHis", {"exch_date", "curr_bal"}, {"日期", "余额"});
  server.Answer("6002",
                "@code=00000000\npage_count=1\ncurr_page=1\npaginal_num=20\n@list alm_result\n20240105|1234.5\n@end\n");
  CPagedQueryDlg& window = Open(1051);
  EXPECT_EQ(platform::test::Text(window.GetSafeHwnd()), "资金查询");
  auto* begin = static_cast<CDateTimeCtrl*>(window.FilterControl(1437));
  auto* end = static_cast<CDateTimeCtrl*>(window.FilterControl(1443));
  ASSERT_TRUE(begin && end);
  Press(kIdQuery);  // both on the last exchange date: one day
  ASSERT_EQ(Sent(), 1u);
  const std::string day = CAppContext::Instance().GetLastExchDate();
  EXPECT_EQ(PairValue(LastRequest(), "start_date"), day);
  EXPECT_EQ(PairValue(LastRequest(), "end_date"), day);
  // The amount column adds the thousands separator and fills up to two decimals: 1234.5 becomes
  // 1,234.50.
  EXPECT_EQ(Cell(window.GetList(), 0, "curr_bal"), "1,234.50");
  // SYSTEMTIME holds the day of the week between month and day; it is left at 0 here.
  SYSTEMTIME day5 = {2024, 1, 0, 5, 0, 0, 0, 0}, day6 = {2024, 1, 0, 6, 0, 0, 0, 0};
  begin->SetTime(&day5);
  end->SetTime(&day5);
  Press(kIdQuery);  // equal dates are accepted
  ASSERT_EQ(Sent(), 2u);
  EXPECT_EQ(PairValue(LastRequest(), "start_date"), "20240105");
  // The start is now January 6 and the end still January 5, one day past the equal dates accepted
  // above.
  begin->SetTime(&day6);
  Press(kIdQuery);
  EXPECT_EQ(Sent(), 2u) << "refused";
  // The type combines button and icon flags, so the icon is masked out before it is compared.
  EXPECT_EQ(MessageBoxStandIn::LastType() & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
  // The dates are checked before the list is cleared, so a refusal keeps the old rows, whereas a
  // query that fails at the server empties the list.
  EXPECT_EQ(window.GetList().GetItemCount(), 1) << "the list keeps its rows";
}

TEST_F(PagedQueries, AFeeCodeListsItsSubFeeCodesAndCode06ListsNone) {
  queriestest::WriteListFile("AcctFareDetail", {"fee_code", "volume", "fee_value"}, {"费用", "数量", "金额"});
  server.Answer("6002", "@code=00000000\npage_count=1\ncurr_page=1\npaginal_num=20\n@list alm_result\n01||\n@end\n");
  CPagedQueryDlg& window = Open(1052);
  auto* fee = static_cast<CCmbCodeTable*>(window.FilterControl(1258));
  auto* sub = static_cast<CDataComb*>(window.FilterControl(1259));
  ASSERT_TRUE(fee && sub);
  struct Case {
    const char* code;
    int entries;
  } cases[] = {{"01", 3}, {"06", 1}};
  // Going from three entries to one shows that the selector is refilled for each fee code and that
  // entries of the previous code do not pile up.
  for (const Case& c : cases) {
    fee->SelectCode(c.code);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(1258, CBN_SELCHANGE), reinterpret_cast<LPARAM>(fee->GetSafeHwnd()));
    EXPECT_EQ(sub->GetCount(), c.entries) << c.code;
    EXPECT_EQ(sub->GetCurSel(), -1) << "nothing preselected";
  }
  // The loop ended on 06, so 01 has to be chosen and announced again before its sub fee code 0102
  // can be selected.
  fee->SelectCode("01");
  window.SendMessage(WM_COMMAND, MAKEWPARAM(1258, CBN_SELCHANGE), reinterpret_cast<LPARAM>(fee->GetSafeHwnd()));
  sub->SelectByData("0102");
  Press(kIdQuery);
  EXPECT_EQ(PairValue(LastRequest(), "fee_code"), "01");
  EXPECT_EQ(PairValue(LastRequest(), "sub_fee_code"), "0102");
  // Empty amounts show as zero amounts.
  EXPECT_EQ(Cell(window.GetList(), 0, "volume"), "0.00");
  EXPECT_EQ(Cell(window.GetList(), 0, "fee_value"), "0.00");
  EXPECT_EQ(Cell(window.GetList(), 0, "fee_code"), "交易手续费");
}

TEST_F(PagedQueries, TodaysFundTransfersShowTheAccountFlagAsYesOrNo) {
  queriestest::WriteListFile("AcctFundAutoInOutFlow", {"serial_no", "in_account_flag", "access_way"},
                             {"流水号", "入账", "方向"});
  server.Answer("6002",
                "@code=00000000\npage_count=1\ncurr_page=1\npaginal_num=20\n@list alm_result\n"
                "1|1|1\n2||2\n3|0|x\n@end\n");
  CPagedQueryDlg& window = Open(1045);
  Press(kIdQuery);
  ASSERT_EQ(window.GetList().GetItemCount(), 3);
  EXPECT_EQ(Cell(window.GetList(), 0, "in_account_flag"), "是");
  // An empty flag is kept apart from 0: it shows nothing, not "否".
  EXPECT_EQ(Cell(window.GetList(), 1, "in_account_flag"), "");
  EXPECT_EQ(Cell(window.GetList(), 2, "in_account_flag"), "否");
  EXPECT_EQ(Cell(window.GetList(), 1, "access_way"), "取出");
  EXPECT_EQ(PairValue(LastRequest(), "access_way"), "");
}

}  // namespace

namespace {

// Pumps, each message through the windows' PreTranslateMessage, until `done`
// holds, for at most five seconds.
template <class Done>
bool PumpTranslatedUntil(HWND top, Done done) {
  // 500 rounds of 10 ms make the five seconds. The condition is tested before each round and once
  // more at the end, so one that comes true in the last round still counts.
  for (int i = 0; i < 500 && !done(); ++i) {
    PumpTranslated(top);
    platform::test::PumpFor(10);
  }
  return done();
}

// Pumps for the whole time with no early exit, for checks that something does not happen. The time
// is cut to whole steps of 10 ms.
void PumpTranslatedFor(HWND top, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    PumpTranslated(top);
    platform::test::PumpFor(10);
  }
}

// The matches of today and of past days: moving the mouse over the margin
// column of the list (the twelfth today, the fifteenth in the history)
// shows the margin tip, over another column it shows nothing (how the span
// follows a scrolled list is a table of the layout's tests).
TEST_F(PagedQueries, TheMarginTipShowsOverItsColumnOnly) {
  struct Case {
    int command;
    const char* listName;
    // The column index counts from 0, so 11 is the twelfth column and 14 the fifteenth. An origin
    // other than 0 is a fixed x position in the client area.
    int column, origin;  // origin 0: the list's left edge
  };
  for (const Case& c : {Case{1042, "AcctMatchFlow", 11, 10}, Case{1047, "AcctMatchFlowHis", 14, 0}}) {
    SCOPED_TRACE(c.listName);
    std::vector<std::string> ids, captions;
    // Twenty columns are enough for both indexes and leave some to the right of the margin column.
    for (int i = 0; i < 20; ++i) {
      ids.push_back("c" + std::to_string(i));
      captions.push_back("列" + std::to_string(i));
    }
    queriestest::WriteListFile(c.listName, ids, captions);
    CPagedQueryDlg& window = Open(c.command);
    ASSERT_TRUE(window.MarginTip());
    CMulLanListCtl& list = window.GetList();
    CRect client, listRect;
    list.GetClientRect(&client);
    list.GetWindowRect(&listRect);
    // GetWindowRect answers in screen coordinates, while the margin rectangle is compared in
    // client coordinates.
    window.ScreenToClient(&listRect);
    // Columns narrow enough that the margin column lies in sight.
    const int width = std::max(8, client.Width() / (c.column + 4));
    for (int i = 0; i < list.GetColumnCount(); ++i) list.SetColumnWidth(i, width);
    window.MarginTip()->SetDelayTime(TTDT_INITIAL, 50);
    ::SetActiveWindow(window.m_hWnd);
    const HWND tip = window.MarginTip()->m_hWnd;
    // Takes client coordinates, moves the mouse in screen coordinates and pumps through
    // PreTranslateMessage, so that the window sees the move before it is dispatched.
    auto moveTo = [&](int clientX, int clientY) {
      POINT p{clientX, clientY};
      window.ClientToScreen(&p);
      platform::test::MouseMove(p.x, p.y);
      PumpTranslated(window.m_hWnd);
    };
    // Read only after the column widths are set, as the rectangle depends on them.
    const RECT margin = window.MarginRect();
    EXPECT_EQ(margin.left, (c.origin ? c.origin : listRect.left) + c.column * width);
    EXPECT_EQ(margin.right - margin.left, width);
    ASSERT_LT(margin.right, listRect.right) << "the margin column lies in sight";
    const int y = (margin.top + margin.bottom) / 2;

    // Over the fourth column: nothing, for four times the tip's delay.
    moveTo(margin.left - (c.column - 3) * width + width / 2, y);
    PumpTranslatedFor(window.m_hWnd, 200);
    EXPECT_FALSE(::IsWindowVisible(tip));
    // Over the margin column: the margin text.
    moveTo((margin.left + margin.right) / 2, y);
    ASSERT_TRUE(PumpTranslatedUntil(window.m_hWnd, [&] { return ::IsWindowVisible(tip) != 0; }));
    EXPECT_EQ(platform::test::Text(tip), "大边保证金模式下的预估保证金仅供参考，以实际扣款为准。");
    window.DestroyWindow();
    // Handles what the destroyed window left in the queue before the next case opens its own.
    platform::test::Pump();
  }
}

}  // namespace
