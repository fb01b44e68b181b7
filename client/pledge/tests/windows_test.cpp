// The pledge windows inside the real program: the main window of a client
// logged in to the simulated trading server opens the pledge application
// window from its menu command; the window queries, selects, modifies,
// enters, deletes and applies registrations through 5034 and 5035, and its
// detail lines go through the detail editor.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>

#include "client/business/CodeTableMgr.h"
#include "client/business/DateControls.h"
#include "client/business/MenuMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/controls/LayoutMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/pledge/EtfBindDlg.h"
#include "client/pledge/EtfTradeDlg.h"
#include "client/pledge/ForexPledgeCancelDlg.h"
#include "client/pledge/ImpawnCancelDetailDlg.h"
#include "client/pledge/ImpawnCancelDlg.h"
#include "client/pledge/ImpawnDlg.h"
#include "client/pledge/ImpawnLendDetailDlg.h"
#include "client/pledge/LendDlg.h"
#include "client/pledge/LendReturnDetailDlg.h"
#include "client/pledge/PledgeInstall.h"
#include "client/pledge/PledgeLists.h"
#include "client/pledge/PledgeResource.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ServiceWindows.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"

using shelltest::RequestField;

#include "pledge_fixture.h"

namespace {

// Each step works on the state the previous one left, and the request history of the simulated
// server grows through the whole session. That is why the indexes count up: 5035 request [0] is
// the detail query sent by the selection and [1] is the save. A step inserted in between shifts
// them.
TEST_F(PledgeWindow, pledge_MenuOpensQuerySelectModifySave) {
  Run([&](CCorvaneDlg& main) {
    CImpawnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
    // For a top-level window GetParent returns the owner, so null means that the window is neither
    // a child nor owned by the main window.
    EXPECT_EQ(::GetParent(window->m_hWnd), nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "质押申请");
    // At start only query, new and close are enabled; the form is not.
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kBrowsing);
    // The control id is streamed into the assertion because one line checks several buttons;
    // without it a failure would not tell which button was wrong.
    for (int id : {IDC_IMPAWN_QUERY, IDC_IMPAWN_NEW, IDC_IMPAWN_CLOSE}) EXPECT_TRUE(Enabled(window, id)) << id;
    for (int id : {IDC_IMPAWN_MODIFY, IDC_IMPAWN_DELETE, IDOK, IDC_IMPAWN_ABANDON, IDC_IMPAWN_APPLY,
                   IDC_IMPAWN_APPLY_DATE, IDC_IMPAWN_CONTACT_NO, IDC_IMPAWN_FLAG, IDC_IMPAWN_ADD_DETAIL})
      EXPECT_FALSE(Enabled(window, id)) << id;
    EXPECT_EQ(Text(window, IDC_IMPAWN_ADD_DETAIL), "新增");

    // A party change while browsing changes nothing.
    SelectCombo(window, IDC_IMPAWN_FLAG, 1);
    EXPECT_EQ(Text(window, IDC_IMPAWN_IN_SEAT), "");

    Click(window, IDC_IMPAWN_QUERY);
    // The size is asserted before [0] is read, since indexing an empty vector is undefined. The
    // fatal form leaves the lambda at once instead of going on to the index.
    ASSERT_EQ(m_server.Requests("5034").size(), 1u);
    const std::string query = m_server.Requests("5034")[0];
    EXPECT_EQ(RequestField(query, "oper_flag"), "1");
    // An empty impawn_stat means that no state was chosen as a filter, while both dates go out as
    // today although the test has not touched the pickers.
    EXPECT_EQ(RequestField(query, "impawn_stat"), "");
    EXPECT_EQ(RequestField(query, "start_date"), Today());
    EXPECT_EQ(RequestField(query, "end_date"), Today());
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 2);
    EXPECT_EQ(window->FlowListCtl().GetCellTextById(0, "impawn_stat"), "未申报");
    // The list shows the balance with separators and two decimals. The same figure appears in the
    // form below as 1200000.00 without separators, so the two texts can't be compared directly.
    EXPECT_EQ(window->FlowListCtl().GetCellTextById(0, "loan_bal"), "1,200,000.00");

    // The registration of state "1", declared by the customer as pledgor.
    Select(window, 0);
    // Selecting a row does more than change the mode: it fills the form and sends the 5035 query
    // that loads the detail lines, both checked below.
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kRowSelected);
    EXPECT_EQ(window->GetStateCode(), "1");
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_MODIFY));
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_DELETE));
    EXPECT_FALSE(Enabled(window, IDC_IMPAWN_APPLY));
    EXPECT_EQ(Text(window, IDC_IMPAWN_NO), "ZY000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_OUT_SEAT), "000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_OUT_ACCT), "1000000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_IN_SEAT), "000002");
    // The account of the other side stays empty after the selection although its name is shown.
    // The modification below therefore types it in before saving.
    EXPECT_EQ(Text(window, IDC_IMPAWN_IN_ACCT), "");
    EXPECT_EQ(Text(window, IDC_IMPAWN_IN_NAME), "客户2000000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_LOAN_BAL), "1200000.00");
    EXPECT_EQ(GetDlgDateText(window, IDC_IMPAWN_START_DATE), "20150302");
    ASSERT_EQ(window->DetailListCtl().GetItemCount(), 1);
    // The cells show names while the record keeps ids: this line reads 上海一号库 and 黄金9999 here and
    // goes out as S01 and Au99.99 in the save.
    EXPECT_EQ(window->DetailListCtl().GetCellTextById(0, "stor_id"), "上海一号库");
    EXPECT_EQ(window->DetailListCtl().GetCellTextById(0, "variety_id"), "黄金9999");
    ASSERT_EQ(m_server.Requests("5035").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5035")[0], "local_impawn_no"), "LI000001");
    EXPECT_FALSE(m_server.Requests("2012").empty());

    // Modify: the own side (pledgor) stays locked, the list too.
    Click(window, IDC_IMPAWN_MODIFY);
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kModify);
    EXPECT_FALSE(Enabled(window, IDC_IMPAWN_OUT_ACCT));
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_IN_ACCT));
    EXPECT_FALSE(Enabled(window, IDC_IMPAWN_FLOW_LIST));
    window->SetDlgItemText(IDC_IMPAWN_IN_ACCT, "2000000001");
    // The loaded registration starts on 20150302, so the test replaces both dates with a current
    // range, today to forty days on, before it saves.
    SetDlgDate(window, IDC_IMPAWN_START_DATE, Today());
    SetDlgDate(window, IDC_IMPAWN_DUE_DATE, Today(40));
    Click(window, IDOK);
    EXPECT_TRUE(Asked("是否修改该质押单？"));
    EXPECT_TRUE(Asked("操作成功!"));
    // Code 5035 serves the detail query as well as the changes, and oper_flag tells them apart.
    // Request [0] came from selecting the row; [1] is the save with flag 3.
    ASSERT_EQ(m_server.Requests("5035").size(), 2u);
    const std::string save = m_server.Requests("5035")[1];
    EXPECT_EQ(RequestField(save, "oper_flag"), "3");
    EXPECT_EQ(RequestField(save, "local_impawn_no"), "LI000001");
    EXPECT_EQ(RequestField(save, "impawn_stat"), "1");
    EXPECT_EQ(RequestField(save, "acct_no"), "1000000001");
    // With exactly one detail line the header repeats that line's variety and warehouse, and
    // impawn_std_amt, the total over the lines, equals its weight of 3000. A registration with two
    // lines leaves both ids empty.
    EXPECT_EQ(RequestField(save, "count"), "1");
    EXPECT_EQ(RequestField(save, "impawn_std_amt"), "3000");
    EXPECT_EQ(RequestField(save, "variety_id"), "Au99.99");
    EXPECT_EQ(RequestField(save, "stor_id"), "S01");
    // A detail record is a row of values each ended by ｜, closed by ∧: registration number,
    // account, warehouse, variety, weight. The order of the values is part of the message.
    EXPECT_EQ(RequestField(save, "alm_impawn_flow_detail"), "ZY000001｜1000000001｜S01｜Au99.99｜3000｜∧");
    EXPECT_EQ(RequestField(save, "o_teller_id"), "demo01");
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kBrowsing);
    // The second 5034 is the window's own: after a successful save it reads the list again without
    // a click on query.
    EXPECT_EQ(m_server.Requests("5034").size(), 2u);
  });
}

TEST_F(PledgeWindow, pledge_NewRegistrationWithTwoLinesSendsTheTotalAndNoState) {
  Run([&](CCorvaneDlg& main) {
    CImpawnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_IMPAWN_QUERY);
    Select(window, 1);  // leaves the state code "2" behind
    // This is the precondition for the later check of impawn_stat. Without a code left over from a
    // selected row, an empty state in the new registration would prove nothing.
    ASSERT_EQ(window->GetStateCode(), "2");
    Click(window, IDC_IMPAWN_NEW);
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kNew);
    EXPECT_EQ(window->DetailListCtl().GetItemCount(), 0);

    // The customer declares as pledgor: its side filled and locked.
    SelectCombo(window, IDC_IMPAWN_FLAG, 0);
    EXPECT_EQ(Text(window, IDC_IMPAWN_OUT_SEAT), "000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_OUT_CUST_ID), "1000000001");
    EXPECT_EQ(Text(window, IDC_IMPAWN_OUT_ACCT), "1000000001");
    EXPECT_FALSE(Enabled(window, IDC_IMPAWN_OUT_ACCT));
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_IN_ACCT));

    // Saving without lines stops at the first check.
    Click(window, IDOK);
    EXPECT_TRUE(Asked("没有明细数据！"));

    // NextDetail prepares the input for the line editor that the following click opens, so it has
    // to come first. Its arguments are the position in the warehouse list and the weight: 1 gives
    // S01 and 2 gives S02.
    NextDetail(1, "1000");
    Click(window, IDC_IMPAWN_ADD_DETAIL);
    NextDetail(2, "2000");
    Click(window, IDC_IMPAWN_ADD_DETAIL);
    NextDetail(2, "1000");
    Click(window, IDC_IMPAWN_ADD_DETAIL);
    // The repeated line is accepted when it is added; the check for duplicates runs only at the
    // save, so the list holds three lines for now.
    ASSERT_EQ(window->DetailListCtl().GetItemCount(), 3);
    EXPECT_EQ(window->DetailListCtl().GetCellTextById(0, "acct_no"), "1000000001");
    EXPECT_EQ(window->DetailListCtl().GetCellTextById(1, "stor_id"), "深圳库");

    window->SetDlgItemText(IDC_IMPAWN_CONTACT_NO, "HT9");
    window->SetDlgItemText(IDC_IMPAWN_LOAN_NO, "DK9");
    window->SetDlgItemText(IDC_IMPAWN_DAYS, "30");
    window->SetDlgItemText(IDC_IMPAWN_IN_SEAT, "000002");
    window->SetDlgItemText(IDC_IMPAWN_IN_CUST_ID, "2000000001");
    window->SetDlgItemText(IDC_IMPAWN_IN_ACCT, "2000000001");
    // The amount is typed with one decimal and sent as 1200000.50000000, so the window formats
    // loan_bal to eight decimals instead of passing the text through.
    window->SetDlgItemText(IDC_IMPAWN_LOAN_BAL, "1200000.5");
    SetDlgDate(window, IDC_IMPAWN_DUE_DATE, Today(30));
    // The same customer, variety and warehouse twice is refused; without
    // the repeated line the entry goes on.
    Click(window, IDOK);
    EXPECT_TRUE(Asked("相同客户号不能添加多条相同的品种！"));
    // Removal acts on the list's selection mark. Index 2 is the repeated line of 1000, so lines of
    // 1000 and 2000 remain, which make the total of 3000 in the save.
    window->DetailListCtl().SetSelectionMark(2);
    Click(window, IDC_IMPAWN_REMOVE_DETAIL);
    ASSERT_EQ(window->DetailListCtl().GetItemCount(), 2);
    // No at the question sends nothing.
    g_yesNoAnswer = IDNO;
    Click(window, IDOK);
    EXPECT_TRUE(Asked("是否新增该质押单？"));
    // The one 5035 request is the detail query from selecting row 1 at the start. Neither the two
    // refused saves nor the declined question has added another.
    EXPECT_EQ(m_server.Requests("5035").size(), 1u);
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kNew);
    // The answer is a global that stays in force until it is set again, so it has to return to
    // IDYES before the click that is meant to save.
    g_yesNoAnswer = IDYES;
    Click(window, IDOK);
    ASSERT_EQ(m_server.Requests("5035").size(), 2u);
    const std::string save = m_server.Requests("5035")[1];
    EXPECT_EQ(RequestField(save, "oper_flag"), "2");
    EXPECT_EQ(RequestField(save, "local_impawn_no"), "");
    // The state code "2" of the row selected earlier must not travel with a new registration,
    // which has no state and no local number yet.
    EXPECT_EQ(RequestField(save, "impawn_stat"), "");
    EXPECT_EQ(RequestField(save, "count"), "2");
    EXPECT_EQ(RequestField(save, "impawn_std_amt"), "3000");
    // Two lines lie in two warehouses, so no single id would be right for the header and both ids
    // stay empty. The lines carry their own ids in the detail records.
    EXPECT_EQ(RequestField(save, "stor_id"), "");
    EXPECT_EQ(RequestField(save, "variety_id"), "");
    EXPECT_EQ(RequestField(save, "loan_bal"), "1200000.50000000");
    // The customer declared as pledgor, so its seat 000001 is on the out side and the seat typed
    // for the other party is on the in side.
    EXPECT_EQ(RequestField(save, "in_member_id"), "000002");
    EXPECT_EQ(RequestField(save, "out_member_id"), "000001");
    EXPECT_TRUE(Asked("操作成功!"));
    // The server keeps it: the list shows three registrations.
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 3);
  });
}

TEST_F(PledgeWindow, pledge_ApplyDeleteAndAFailedDeleteKeepsItsMode) {
  Run([&](CCorvaneDlg& main) {
    CImpawnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_IMPAWN_QUERY);
    Select(window, 1);
    // State "2" allows applying and deleting but no modification. The row of state "1" has modify
    // and delete instead, so the buttons depend on the state of the selected row.
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_APPLY));
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_DELETE));
    EXPECT_FALSE(Enabled(window, IDC_IMPAWN_MODIFY));
    Click(window, IDC_IMPAWN_APPLY);
    EXPECT_TRUE(Asked("是否执行质押申请？"));
    // Requests yields the history as it stands now. Entry [0] is the detail query of the selection
    // and [1] the application; its count is 0 although the detail record still holds the line of
    // 2000.
    const std::vector<std::string> sent = m_server.Requests("5035");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(RequestField(sent[1], "oper_flag"), "5");
    EXPECT_EQ(RequestField(sent[1], "count"), "0");
    EXPECT_EQ(RequestField(sent[1], "alm_impawn_flow_detail"), "ZY000002｜1000000001｜S01｜Au99.99｜2000｜∧");
    // The new state text shows that the list was refreshed after the application. The registration
    // is still in row 1, so row 0 can be selected next for the deletion.
    EXPECT_EQ(window->FlowListCtl().GetCellTextById(1, "impawn_stat"), "已申请");

    // Delete the registration of state "1".
    Select(window, 0);
    Click(window, IDC_IMPAWN_DELETE);
    EXPECT_TRUE(Asked("确定删除？"));
    EXPECT_TRUE(Asked("删除成功"));
    // The four requests are the detail query for row 1, the application, the detail query for row
    // 0 and the deletion, which puts the deletion at index 3.
    ASSERT_EQ(m_server.Requests("5035").size(), 4u);
    const std::string removal = m_server.Requests("5035")[3];
    // The whole body is compared, so a value that turns up in a field meant to stay empty fails
    // too. The 6 skips the length of " body=". The fields stand in alphabetical order.
    EXPECT_EQ(removal.substr(removal.find(" body=") + 6),
              "#acct_no=1000000001#alm_impawn_flow_detail=#c_date=#c_teller_id=#c_term_type=#check_stat=#contact_no=#"
              "count=0#days_count=#due_date=#impawn_flag=1#impawn_no=ZY000001#impawn_stat=#impawn_std_amt=0#"
              "in_cust_id=2000000001#in_member_id=000002#loan_bal=0.00000000#loan_no=#local_impawn_no=LI000001#"
              "o_date=#o_teller_id=#o_term_type=#oper_flag=4#out_cust_id=1000000001#out_member_id=000001#"
              "start_date=#stor_id=#variety_id=#");
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 1);
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kBrowsing);

    // A delete the server refuses (the applied one) leaves the mode at 4.
    Select(window, 0);
    Click(window, IDC_IMPAWN_DELETE);
    // The success path above went back to kBrowsing. After a refusal the mode stays at kDeleting
    // and the row stays in the list, so the mode alone does not say that a deletion took place.
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kDeleting);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 1);
    // The message of the first deletion may still be in g_boxes, so Asked alone can't decide this.
    // The condition looks at the last box, which must not be another success.
    EXPECT_FALSE(Asked("删除成功") && g_boxes.back() == "删除成功");
  });
}

// The editor is run on its own here, without the pledge window, so the records handed to it belong
// to the test and can be inspected after DoModal returns.
TEST_F(PledgeWindow, pledge_DetailEditorPresetsChecksAndWritesTheRecordOnlyOnOk) {
  Run([&](CCorvaneDlg& main) {
    // The customer information as the main window's bars have fetched it.
    ASSERT_EQ(CAppContext::Instance().GetMemberId(), "000001");
    // A new line: the own customer number, disabled; no variety, no hint.
    ImpawnLendDetailInfo fresh;
    CImpawnLendDetailDlg add(&main);
    // SetDetail receives the address of the record, not a copy the test could ignore: the editor
    // writes its result there. The record therefore has to outlive the DoModal call.
    add.SetDetail(kDetailLendReturn, &fresh);
    std::string acct, hint, caption;
    bool acctEnabled = true;
    // DoModal does not return until the dialog closes, so the work inside it is done by this hook,
    // called with the dialog's handle. It stores what it sees in locals, which are checked once
    // DoModal has returned.
    m_onModal = [&](HWND modal) {
      CWnd* editor = CWnd::FromHandle(modal);
      acct = Text(editor, IDC_DETAIL_ACCT_NO);
      acctEnabled = Enabled(editor, IDC_DETAIL_ACCT_NO);
      hint = Text(editor, IDC_DETAIL_HINT);
      caption = platform::test::Text(modal);
      // OK stops at the first failed check and keeps the editor open, so each click below gets one
      // step further: warehouse, variety, minimum weight, step.
      Click(editor, IDOK);  // no warehouse yet
      SelectCombo(editor, IDC_DETAIL_STOR, 2);
      Click(editor, IDOK);  // no variety yet
      SelectCombo(editor, IDC_DETAIL_VARIETY, 0);
      // The hint is read again because it depends on the variety; this second reading replaces the
      // one taken when the editor had just opened.
      hint = Text(editor, IDC_DETAIL_HINT);
      // The hint gives a minimum of 1000 and a step of 100. 999 fails the minimum; 1101 passes it
      // but is no multiple of 100, so it reaches the step check.
      editor->SetDlgItemText(IDC_DETAIL_WEIGHT, "999");
      Click(editor, IDOK);
      editor->SetDlgItemText(IDC_DETAIL_WEIGHT, "1101");
      Click(editor, IDOK);
      Click(editor, IDCANCEL);
    };
    EXPECT_EQ(add.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "明细");
    EXPECT_EQ(acct, "1000000001");
    EXPECT_FALSE(acctEnabled);
    EXPECT_EQ(hint, "最小还金重量:1000  还金步长:100  还金单位:g");
    const std::vector<std::string> expected = {"请选择仓库！", "请选择交割品种！", "标准重量小于最小还金重量！",
                                               "标准重量不满足步长要求！"};
    // Comparing the whole vector fixes number and order: four refused clicks on OK give exactly
    // these four boxes, and Cancel adds none.
    EXPECT_EQ(g_boxes, expected);
    // Although 1101 stood in the input at the end, the record is unchanged, because Cancel closed
    // the editor and none of the clicks on OK got through.
    EXPECT_EQ(fresh.weight, 0);

    // Editing a line: its variety, warehouse and weight preselected.
    ImpawnLendDetailInfo line{"Au99.99", "1000000002", 4000, "S02"};
    CImpawnLendDetailDlg edit(&main);
    edit.SetDetail(kDetailImpawn, &line);
    std::string weight, stor;
    // The new hook replaces the previous one, which still refers to the first editor's steps. It
    // reads the preset values before changing the weight, so the checks below see what the editor
    // loaded.
    m_onModal = [&](HWND modal) {
      CWnd* editor = CWnd::FromHandle(modal);
      weight = Text(editor, IDC_DETAIL_WEIGHT);
      acct = Text(editor, IDC_DETAIL_ACCT_NO);
      stor = Text(editor, IDC_DETAIL_STOR);
      editor->SetDlgItemText(IDC_DETAIL_WEIGHT, "1100");
      Click(editor, IDOK);
    };
    EXPECT_EQ(edit.DoModal(), IDOK);
    EXPECT_EQ(weight, "4000");
    EXPECT_EQ(acct, "1000000002");
    EXPECT_EQ(stor, "深圳库");
    // Only the weight was edited, from 4000 to 1100. Warehouse and variety come back from the
    // controls with the ids they had, not with the names on display.
    EXPECT_EQ(line.weight, 1100);
    EXPECT_EQ(line.stor_id, "S02");
    EXPECT_EQ(line.variety_id, "Au99.99");
  });
}

TEST_F(PledgeWindow, pledge_AStartDateAfterTheEndDateSendsNoQuery) {
  Run([&](CCorvaneDlg& main) {
    CImpawnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_IMPAWN_QUERY);
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 2);
    // The start moves to tomorrow while the end stays today, so the range is reversed. The check
    // runs before anything is sent: the count of 5034 stays at 1 and the two rows remain.
    SetDlgDate(window, IDC_IMPAWN_Q_BEGIN, Today(1));
    Click(window, IDC_IMPAWN_QUERY);
    EXPECT_TRUE(Asked("查询起始日期不能大于结束日期!"));
    EXPECT_EQ(m_server.Requests("5034").size(), 1u);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 2);
    // Equal dates are sent.
    SetDlgDate(window, IDC_IMPAWN_Q_BEGIN, Today());
    Click(window, IDC_IMPAWN_QUERY);
    EXPECT_EQ(m_server.Requests("5034").size(), 2u);

    // Abandoning a modification shows the selected-row state.
    Select(window, 0);
    Click(window, IDC_IMPAWN_MODIFY);
    Click(window, IDC_IMPAWN_ABANDON);
    // Abandoning ends in kBrowsing, not in kRowSelected: New is available again, saving is not,
    // and the form fields are emptied. A row has to be selected again before another modification.
    EXPECT_EQ(window->GetMode(), CImpawnDlg::kBrowsing);
    EXPECT_TRUE(Enabled(window, IDC_IMPAWN_NEW));
    EXPECT_FALSE(Enabled(window, IDOK));
    EXPECT_EQ(Text(window, IDC_IMPAWN_CONTACT_NO), "");

    // Closing hides the window; the command shows it again as it was.
    Click(window, IDC_IMPAWN_CLOSE);
    EXPECT_FALSE(::IsWindowVisible(window->m_hWnd));
    main.SendMessage(WM_COMMAND, kImpawnCommand, 0);
    // The command finds the same window object again, so closing only hid it. Pointers to it stay
    // valid and its list still holds the two rows without a new query.
    EXPECT_EQ(main.FindCmdWnd(kImpawnCommand), window);
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 2);
  });
}

// The forms of the pledge and lending windows take more rows at the
// window's width than in their templates: the detail list and its buttons
// start below the form's last row, the list keeping rows of its own, and
// no other control covers the list.
TEST_F(PledgeWindow, TheDetailListStartsBelowTheFormsLastRow) {
  Run([&](CCorvaneDlg& main) {
    for (int command : {kImpawnCommand, kLendCommand}) {
      main.SendMessage(WM_COMMAND, command, 0);
      CWnd* window = main.FindCmdWnd(command);
      ASSERT_NE(window, nullptr) << command;
      platform::test::Pump();  // the layout at the window's size
      // RectInParent gives the list and its siblings rectangles in the same coordinates;
      // rectangles relative to different windows could not be intersected in a meaningful way.
      const RECT list = RectInParent(window->GetDlgItem(IDC_FLOW_DETAIL_LIST)->m_hWnd);
      // Absence of overlap alone would also hold for a list squeezed to nothing, so a height of at
      // least 60 pixels is demanded as well.
      EXPECT_GE(list.bottom - list.top, 60) << command;
      // GW_CHILD gives the first child and GW_HWNDNEXT its following siblings, so the loop visits
      // the direct children of the window until null ends it.
      for (HWND child = ::GetWindow(window->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // Hidden controls may share the place of the list without covering it, and the list would
        // of course intersect itself.
        if (!::IsWindowVisible(child) || id == IDC_FLOW_DETAIL_LIST) continue;
        const RECT r = RectInParent(child);
        RECT overlap;
        // IntersectRect returns zero when the rectangles have no common area. A control that ends
        // exactly where the list begins only touches it and passes.
        EXPECT_FALSE(::IntersectRect(&overlap, &r, &list))
            << command << ": control " << id << " \"" << platform::test::Text(child) << "\" covers the detail list";
      }
      // The window is closed before the next command, through an id that the pledge and the
      // lending window have in common, as they do for the detail list.
      Click(window, IDC_FLOW_CLOSE);
    }
  });
}

// Every label of the windows the menu opens shows its whole text on one
// line, in its own font, at the window's size, and every column header of
// their lists its whole caption.
TEST_F(PledgeWindow, EveryLabelOfTheWindowsShowsItsWholeText) {
  Run([&](CCorvaneDlg& main) {
    for (int command : {kImpawnCommand, kLendCommand, kImpawnCancelCommand, kLendReturnCommand, kLendTakeSheetsCommand,
                        kEtfTradeCommand, kEtfBindCommand}) {
      main.SendMessage(WM_COMMAND, command, 0);
      CWnd* window = main.FindCmdWnd(command);
      if (!window) continue;  // a window the customer's menu does not offer
      platform::test::Pump();
      // The counter guards against an empty pass: if no child met the conditions below, the loop
      // would measure nothing and still succeed.
      int labels = 0;
      for (HWND child = ::GetWindow(window->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = {};
        ::GetClassName(child, cls, sizeof cls);
        const std::string text = platform::test::Text(child);
        // Only visible static controls with text are measured. Inputs, buttons and empty labels
        // have no caption that this rule applies to.
        if (!::IsWindowVisible(child) || std::string(cls) != "Static" || text.empty()) continue;
        ++labels;
        HDC dc = ::GetDC(child);
        // A fresh device context carries the default font, so the label's own font is selected
        // before measuring; otherwise the width would belong to another font. The old object goes
        // back in before the context is released.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(child, WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32(dc, text.c_str(), int(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(child, dc);
        RECT client;
        ::GetClientRect(child, &client);
        // The client rectangle starts at 0, so its right edge is its width. A text that exactly
        // fills the label still passes. The caption is converted from GBK to UTF-8 for the failure
        // message.
        EXPECT_LE(size.cx, client.right) << command << ": label " << ::GetDlgCtrlID(child) << " \""
                                         << platform::GbkToUtf8(text) << "\"";
      }
      EXPECT_GT(labels, 0) << command;
      // So does each column header of its lists.
      for (HWND list = ::FindWindowEx(window->m_hWnd, nullptr, WC_LISTVIEW, nullptr); list;
           list = ::FindWindowEx(window->m_hWnd, list, WC_LISTVIEW, nullptr)) {
        // The outer loop hands the previous list back to FindWindowEx, which continues after it,
        // so a window with two lists has both measured.
        HDC dc = ::GetDC(list);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessage(list, WM_GETFONT, 0, 0)));
        char caption[128];
        LVCOLUMN column{};
        // The mask asks for text and width together. The text is written into caption, so pszText
        // and cchTextMax have to be set before the message is sent.
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = caption;
        column.cchTextMax = sizeof caption;
        // LVM_GETCOLUMN returns zero for an index past the last column, which ends the loop
        // without a count of the columns.
        for (int at = 0; ::SendMessage(list, LVM_GETCOLUMN, at, reinterpret_cast<LPARAM>(&column)); ++at) {
          SIZE size{};
          ::GetTextExtentPoint32(dc, caption, int(std::strlen(caption)), &size);
          // Twelve pixels are kept free beside the caption: a text 60 pixels wide needs a column
          // of at least 72.
          EXPECT_LE(size.cx + 12, column.cx) << command << ": column \"" << platform::GbkToUtf8(caption) << "\"";
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(list, dc);
      }
      window->SendMessage(WM_CLOSE);
      platform::test::Pump();
    }
  });
}

TEST_F(PledgeWindow, lending_MenuOpensQuerySelectApplyNewAndDelete) {
  Run([&](CCorvaneDlg& main) {
    // The window can be opened only if the customer's menu offers the command. Checking this first
    // separates a missing menu entry from a window that fails to open.
    ASSERT_NE(CMenuMgr::GetInstance().GetMenuItem(kLendCommand), nullptr);
    main.SendMessage(WM_COMMAND, kLendCommand, 0);
    auto* window = dynamic_cast<CLendDlg*>(main.FindCmdWnd(kLendCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "租借申请");
    EXPECT_EQ(window->GetMode(), CLendDlg::kBrowsing);
    // The review state is no filter the query could send.
    EXPECT_FALSE(::IsWindowVisible(window->GetDlgItem(IDC_LEND_Q_CHECK_STAT)->m_hWnd));
    // No row is selected yet, so the handler answers with a message. The rule that a modification
    // needs a row is kept by the handler itself.
    Click(window, IDC_LEND_MODIFY);
    EXPECT_TRUE(Asked("请选择需要修改的租借流水!"));

    Click(window, IDC_LEND_QUERY);
    // Lending splits its messages as pledging does: 5036 reads the list, while 5037 carries the
    // detail query and the changes, again told apart by oper_flag.
    ASSERT_EQ(m_server.Requests("5036").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5036")[0], "lend_type"), "");
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 2);

    // State "2": apply and delete.
    Select(window, 1);
    EXPECT_EQ(window->GetStateCode(), "2");
    EXPECT_TRUE(Enabled(window, IDC_LEND_APPLY));
    EXPECT_TRUE(Enabled(window, IDC_LEND_DELETE));
    EXPECT_FALSE(Enabled(window, IDC_LEND_MODIFY));
    EXPECT_EQ(Text(window, IDC_LEND_OUT_SEAT), "000001");
    EXPECT_EQ(Text(window, IDC_LEND_IN_SEAT), "000002");
    EXPECT_EQ(Text(window, IDC_LEND_RATE), "3.50");
    ASSERT_EQ(window->DetailListCtl().GetItemCount(), 1);
    Click(window, IDC_LEND_APPLY);
    EXPECT_TRUE(Asked("租借划转申请"));
    // Request [0] of 5037 is the detail query of the selection and [1] the application. As with a
    // pledge, count and amount are 0 while the detail record still carries the line.
    ASSERT_EQ(m_server.Requests("5037").size(), 2u);
    const std::string apply = m_server.Requests("5037")[1];
    EXPECT_EQ(RequestField(apply, "oper_flag"), "5");
    EXPECT_EQ(RequestField(apply, "local_lend_no"), "LL000002");
    EXPECT_EQ(RequestField(apply, "count"), "0");
    EXPECT_EQ(RequestField(apply, "lend_std_amt"), "0");
    EXPECT_EQ(RequestField(apply, "alm_lend_flow_detail"), "ZJ000002｜1000000001｜S01｜Au99.99｜2000｜∧");

    // A new application as borrower with one line.
    Click(window, IDC_LEND_NEW);
    // Position 1 is the borrower and goes out as lend_flag "2". The borrower is the in side, so
    // the customer's own data fills those fields and locks them, while the lender's fields are
    // typed below.
    SelectCombo(window, IDC_LEND_FLAG, 1);
    EXPECT_EQ(Text(window, IDC_LEND_IN_ACCT), "1000000001");
    EXPECT_FALSE(Enabled(window, IDC_LEND_IN_SEAT));
    NextDetail(1, "3000");
    Click(window, IDC_LEND_ADD_DETAIL);
    ASSERT_EQ(window->DetailListCtl().GetItemCount(), 1);
    window->SetDlgItemText(IDC_LEND_CONTACT_NO, "HT7");
    window->SetDlgItemText(IDC_LEND_PRINCIPAL, "500000");
    window->SetDlgItemText(IDC_LEND_DAYS, "0");
    window->SetDlgItemText(IDC_LEND_RATE, "0.00");
    window->SetDlgItemText(IDC_LEND_OUT_SEAT, "000003");
    window->SetDlgItemText(IDC_LEND_OUT_CUST_ID, "3000000001");
    window->SetDlgItemText(IDC_LEND_OUT_ACCT, "3000000001");
    SetDlgDate(window, IDC_LEND_DUE_DATE, Today(10));
    // Days and rate are both zero at this point, yet only the days are reported: the checks run in
    // a fixed order and stop at the first failure. The rate is reported once the days are 10.
    Click(window, IDOK);
    EXPECT_TRUE(Asked("租借天数不能为0！"));
    window->SetDlgItemText(IDC_LEND_DAYS, "10");
    Click(window, IDOK);
    EXPECT_TRUE(Asked("租借年利率不能为0！"));
    window->SetDlgItemText(IDC_LEND_RATE, "2.5");
    Click(window, IDOK);
    EXPECT_TRUE(Asked("是否新增该租借单？"));
    // The three requests are the detail query, the application and this save. The two refused
    // attempts sent nothing.
    ASSERT_EQ(m_server.Requests("5037").size(), 3u);
    const std::string save = m_server.Requests("5037")[2];
    EXPECT_EQ(RequestField(save, "oper_flag"), "2");
    EXPECT_EQ(RequestField(save, "lend_type"), "1");
    EXPECT_EQ(RequestField(save, "lend_flag"), "2");
    EXPECT_EQ(RequestField(save, "acct_no"), "1000000001");
    EXPECT_EQ(RequestField(save, "count"), "1");
    EXPECT_EQ(RequestField(save, "lend_std_amt"), "3000");
    EXPECT_EQ(RequestField(save, "stor_id"), "S01");
    EXPECT_EQ(RequestField(save, "days"), "10");
    // Rate and principal go out as typed, 2.5 and 500000, unlike the pledge's loan balance, which
    // is padded to eight decimals.
    EXPECT_EQ(RequestField(save, "lend_rate"), "2.5");
    EXPECT_EQ(RequestField(save, "notional_principal"), "500000");
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 3);

    // Delete the one of state "1" (asked first).
    Select(window, 0);
    Click(window, IDC_LEND_DELETE);
    EXPECT_TRUE(Asked("确定删除？"));
    EXPECT_TRUE(Asked("删除成功"));
    // The last request is taken because selecting the row has just sent a detail query of its own;
    // the deletion is the newest entry.
    const std::string removal = m_server.Requests("5037").back();
    EXPECT_EQ(RequestField(removal, "oper_flag"), "4");
    EXPECT_EQ(RequestField(removal, "local_lend_no"), "LL000001");
    EXPECT_EQ(RequestField(removal, "acct_no"), "1000000001");
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 2);
  });
}

}  // namespace

namespace {

// The lend return editor against the server's 5109: two rows that can
// still be returned and one line of the application.
const char kReturnAnswer[] =
    "@code=00000000\noper_flag=${req.oper_flag}\nrsp_msg=成功\n"
    "@table htm_lend_flow_detail_cancel\nacct_no|variety_id|stor_id|c_lend_amt\n1000000001|Au99.99|S01|500\n@end\n"
    "@list alm_lend_flow_detail_can_cancel\n"
    "1000000001|x|1|3000|100|500|2400|y|z|w|10|11|q|13\n"
    "1000000002|x|2|2000|0|0|2000|y|z|w|0|0|q|0\n@end\n";

// The row describes a return in which the customer is the borrower: lend_flag is "2" and its
// number stands on the in side, with seat 000002 as the counterpart. Tests clear single numbers in
// their copy to steer which queries the editor sends.
LendReturnFlowInfo ReturnRow() {
  LendReturnFlowInfo info;
  info.c_local_lend_no = "LR000001";
  info.lend_check_no = "DJ000001";
  info.c_lend_no = "HJ000001";
  info.c_lend_stat = "1";
  info.c_lend_check_no = "HD000001";
  info.lend_flag = "2";
  info.op_member_id = "000002";
  info.in_cust_id = "1000000001";
  info.out_cust_id = "2000000001";
  info.in_cust_name = "还金客户";
  info.out_cust_name = "收金客户";
  info.interest = "12.50";
  info.acct_no = "1000000001";
  return info;
}

}  // namespace

TEST_F(PledgeWindow, lending_ReturnEditorViewRunsBothQueriesReadOnlyWithTheHintInAnswerOrder) {
  // The answer has to be in place before the editor opens, because the editor sends its queries
  // while it is being set up.
  m_server.Answer("5109", kReturnAnswer);
  Run([&](CCorvaneDlg& main) {
    const LendReturnFlowInfo info = ReturnRow();
    CLendReturnDetailDlg editor(&main);
    editor.SetReturnInfo(CLendReturnDetailDlg::kView, &info);
    m_onModal = [&](HWND modal) {
      CWnd* dialog = CWnd::FromHandle(modal);
      EXPECT_EQ(platform::test::Text(modal), "租借还金信息");
      // Both queries have gone out by the time the hook runs. Flag 9 asks by lend_check_no what
      // can still be returned; flag 1 asks by c_local_lend_no for the lines of this application.
      const std::vector<std::string> sent = m_server.Requests("5109");
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_EQ(RequestField(sent[0], "oper_flag"), "9");
      EXPECT_EQ(RequestField(sent[0], "lend_check_no"), "DJ000001");
      EXPECT_EQ(RequestField(sent[0], "acct_no"), "1000000001");
      EXPECT_EQ(RequestField(sent[1], "oper_flag"), "1");
      EXPECT_EQ(RequestField(sent[1], "c_local_lend_no"), "LR000001");
      for (int id : {IDC_RETURN_ADD, IDC_RETURN_CHANGE, IDC_RETURN_DELETE, IDOK}) EXPECT_FALSE(Enabled(dialog, id));
      EXPECT_TRUE(::GetWindowLong(dialog->GetDlgItem(IDC_RETURN_INTEREST)->m_hWnd, GWL_STYLE) & ES_READONLY);
      // The customer returns: its seat is the returning one.
      EXPECT_EQ(Text(dialog, IDC_RETURN_IN_SEAT), "000001");
      EXPECT_EQ(Text(dialog, IDC_RETURN_OUT_SEAT), "000002");
      EXPECT_EQ(Text(dialog, IDC_RETURN_INTEREST), "12.50");
      // The list shows the rows reversed, the hint in the answer's order.
      CMulLanListCtl& returnable = editor.ReturnableListCtl();
      // The answer's second row, account 1000000002, comes out at index 0 of the list, so the
      // index is no guide to the position in the answer.
      ASSERT_EQ(returnable.GetItemCount(), 2);
      EXPECT_EQ(returnable.GetCellTextById(0, "acct_no"), "1000000002");
      EXPECT_EQ(returnable.GetCellTextById(0, "variety_id"), "主板品种白银");
      EXPECT_EQ(returnable.GetCellTextById(1, "lend_std_amt"), "3000");
      EXPECT_EQ(returnable.GetCellTextById(1, "can_cancel_amt"), "2400");
      // From the first answer row the hint takes 3000 borrowed, 500 returned, 100 frozen, 10, 11
      // and 13 for the applied and completed changes, and 2400 still to return. The figures agree:
      // 3000 - 500 - 100 = 2400.
      EXPECT_EQ(editor.HintText(),
                "提示：\n"
                "    对于主板品种黄金, 租借借入重量为3000, 已还金重量为500, 租借还金冻结为100\n"
                "\t    已申请状态变更重量为10, 已变更重量为11, 已申请退货重量为13, 还须还金重量为2400\n"
                "    对于主板品种白银, 租借借入重量为2000, 已还金重量为0, 租借还金冻结为0\n"
                "\t    已申请状态变更重量为0, 已变更重量为0, 已申请退货重量为0, 还须还金重量为2000");
      ASSERT_EQ(editor.DetailListCtl().GetItemCount(), 1);
      EXPECT_EQ(editor.DetailListCtl().GetCellTextById(0, "variety_id"), "黄金9999");
      EXPECT_EQ(editor.DetailListCtl().GetCellTextById(0, "stor_id"), "上海一号库");
      Click(dialog, IDCANCEL);
    };
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
  });
}

TEST_F(PledgeWindow, lending_ReturnEditorNewAsksOnlyWhatCanBeReturnedAndSavesTheSum) {
  m_server.Answer("5109", kReturnAnswer);
  Run([&](CCorvaneDlg& main) {
    LendReturnFlowInfo info = ReturnRow();
    // Without a local number there is no stored application whose lines could be loaded, so only
    // the query for returnable amounts is sent. The empty interest lets the helper reach the first
    // check.
    info.c_local_lend_no.clear();
    info.c_lend_check_no.clear();
    info.interest.clear();
    CLendReturnDetailDlg editor(&main);
    editor.SetReturnInfo(CLendReturnDetailDlg::kNew, &info);
    // The handle is captured by value because the hook's parameter no longer exists when the
    // deferred call runs. The editor may be captured by reference, since DoModal keeps this scope
    // alive until the dialog closes.
    m_onModal = [&](HWND modal) { Later([&, modal] { EnterNewReturn(editor, CWnd::FromHandle(modal)); }); };
    EXPECT_EQ(editor.DoModal(), IDOK);
    EXPECT_TRUE(Asked("操作执行成功！"));
    // One query and one save: the three refused attempts and the declined question in
    // EnterNewReturn sent nothing.
    ASSERT_EQ(m_server.Requests("5109").size(), 2u);
    const std::string save = m_server.Requests("5109")[1];
    // The two lines of 1000 and 2000 give count 2 and c_lend_amt 3000. Each record begins with the
    // lending number HJ000001, and c_local_lend_no stays empty because the return has not been
    // stored yet.
    EXPECT_EQ(save.substr(save.find(" body=") + 6),
              "#acct_no=1000000001#alm_lend_flow_detail_cancel=HJ000001｜1000000001｜S01｜Au99.99｜1000｜∧"
              "HJ000001｜1000000001｜S02｜Au99.99｜2000｜∧#c_date=#c_lend_amt=3000#c_lend_no=HJ000001#c_lend_stat=1#"
              "c_local_lend_no=#c_teller_id=#c_term_type=#check_stat=#count=2#in_cust_id=1000000001#"
              "in_member_id=000001#interest=0.01#lend_check_no=DJ000001#lend_flag=2#lend_type=1#o_date=#"
              "o_teller_id=#o_term_type=#oper_flag=2#out_cust_id=2000000001#out_member_id=000002#stor_id=#"
              "variety_id=#");
  });
}

// Runs while DoModal is active and ends with the click that saves and closes the editor. It has to
// return void because the ASSERT macros leave by a plain return, and they leave only this helper,
// not the test that called it.
void PledgeWindow::EnterNewReturn(CLendReturnDetailDlg& editor, CWnd* dialog) {
  ASSERT_EQ(m_server.Requests("5109").size(), 1u);
  EXPECT_EQ(RequestField(m_server.Requests("5109")[0], "oper_flag"), "9");
  EXPECT_FALSE(::IsWindowVisible(dialog->GetDlgItem(IDC_RETURN_RETURN_CHECK_NO)->m_hWnd));
  EXPECT_EQ(editor.DetailListCtl().GetItemCount(), 0);
  // The checks are met one at a time: interest missing, interest zero, no lines. 0.01 is enough to
  // pass the zero check and is the value that later goes out.
  Click(dialog, IDOK);
  EXPECT_TRUE(Asked("请输入租借利息！"));
  dialog->SetDlgItemText(IDC_RETURN_INTEREST, "0.00");
  Click(dialog, IDOK);
  EXPECT_TRUE(Asked("租借利息不能为0！"));
  dialog->SetDlgItemText(IDC_RETURN_INTEREST, "0.01");
  Click(dialog, IDOK);
  EXPECT_TRUE(Asked("请填写租借还金明细"));
  // The list is still empty, so no line can be marked and Change only shows its message instead of
  // opening the line editor.
  Click(dialog, IDC_RETURN_CHANGE);
  EXPECT_TRUE(Asked("请选择要修改的品种明细"));
  NextDetail(1, "1000");
  Click(dialog, IDC_RETURN_ADD);
  NextDetail(2, "2000");
  Click(dialog, IDC_RETURN_ADD);
  ASSERT_EQ(editor.DetailListCtl().GetItemCount(), 2);
  g_yesNoAnswer = IDNO;
  Click(dialog, IDOK);
  EXPECT_TRUE(Asked("是否执行租借还金申请？"));
  // Still only the opening query: No at the question leaves the editor open with its two lines, so
  // the same input can be saved by the next click.
  EXPECT_EQ(m_server.Requests("5109").size(), 1u);
  g_yesNoAnswer = IDYES;
  Click(dialog, IDOK);
}

TEST_F(PledgeWindow, lending_ReturnEditorChangeOfOneLineCarriesItsIdsAndNeedsNoRegistration) {
  m_server.Answer("5109", kReturnAnswer);
  Run([&](CCorvaneDlg& main) {
    LendReturnFlowInfo info = ReturnRow();
    // The registration number is the key of the query for returnable amounts. With it empty that
    // query is left out, and hint and upper list stay empty.
    info.lend_check_no.clear();
    CLendReturnDetailDlg editor(&main);
    editor.SetReturnInfo(CLendReturnDetailDlg::kChange, &info);
    m_onModal = [&](HWND modal) {
      // Without the lending's registration only the lines are asked for.
      ASSERT_EQ(m_server.Requests("5109").size(), 1u);
      EXPECT_EQ(RequestField(m_server.Requests("5109")[0], "oper_flag"), "1");
      EXPECT_EQ(editor.HintText(), "");
      EXPECT_EQ(editor.ReturnableListCtl().GetItemCount(), 0);
      // The click is deferred so that the hook can return first. Nothing is edited, so the save
      // below carries the line just as the server delivered it.
      Later([modal] { Click(CWnd::FromHandle(modal), IDOK); });
    };
    EXPECT_EQ(editor.DoModal(), IDOK);
    ASSERT_EQ(m_server.Requests("5109").size(), 2u);
    const std::string save = m_server.Requests("5109")[1];
    EXPECT_EQ(RequestField(save, "oper_flag"), "3");
    EXPECT_EQ(RequestField(save, "c_local_lend_no"), "LR000001");
    EXPECT_EQ(RequestField(save, "count"), "1");
    // The single loaded line of 500 gives count 1 and the total, and its warehouse and variety
    // also appear in the header, which two lines would leave empty.
    EXPECT_EQ(RequestField(save, "c_lend_amt"), "500");
    EXPECT_EQ(RequestField(save, "stor_id"), "S01");
    EXPECT_EQ(RequestField(save, "variety_id"), "Au99.99");
    EXPECT_TRUE(Asked("是否执行租借还金修改？"));
  });
}

namespace {

// The cancellation editor against the server's 5106: what the pledgee
// (2000000001) can still cancel, another customer's row, and one line of
// the application.
const char kCancelAnswer[] =
    "@code=00000000\noper_flag=${req.oper_flag}\nrsp_msg=成功\n"
    "@table htm_impawn_flow_detail_cancel\nacct_no|variety_id|stor_id|c_impawn_amt\n1000000001|Au99.99|S01|700\n@end\n"
    "@list alm_impawn_flow_detail_can_cancel\n"
    "2000000001|x|Au99.99|3000|100|500|2400\n"
    "3000000001|x|Au99.99|1|1|1|1\n@end\n";

}  // namespace

TEST_F(PledgeWindow, cancel_etf_QueryFiltersBySelectionAndTheStateSetsTheActions) {
  for (const char* code : {"5104", "5105"}) m_server.Answer(code, ServerAnswer(code));
  m_server.Answer("5106", kCancelAnswer);
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kImpawnCancelCommand, 0);
    auto* window = dynamic_cast<CImpawnCancelDlg*>(main.FindCmdWnd(kImpawnCancelCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "质押注销申请");
    // The order matters: the columns of the expected table further down follow it, as delete,
    // change, send, withdraw.
    const int actions[] = {IDC_CANCEL_DELETE, IDC_CANCEL_CHANGE, IDC_CANCEL_SEND, IDC_CANCEL_WITHDRAW};
    for (int id : actions) EXPECT_FALSE(Enabled(window, id));
    // Unlike the binding window for ETFs, this window sends no query when it opens; its lists stay
    // empty until the query button is clicked.
    EXPECT_TRUE(m_server.Requests("5104").empty());

    Click(window, IDC_CANCEL_NEW);
    EXPECT_TRUE(Asked("请选择可注销质押流水!"));
    Click(window, IDC_CANCEL_QUERY);
    ASSERT_EQ(m_server.Requests("5104").size(), 1u);
    // One click sends both queries: 5104 for the registrations that can be cancelled and 5105 for
    // the applications, here without a registration as filter.
    ASSERT_EQ(m_server.Requests("5105").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5104")[0], "oper_flag"), "1");
    EXPECT_EQ(RequestField(m_server.Requests("5105")[0], "impawn_check_no"), "");
    EXPECT_EQ(RequestField(m_server.Requests("5105")[0], "impawn_flag"), "");
    ASSERT_EQ(window->CancelableListCtl().GetItemCount(), 1);
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 3);
    EXPECT_EQ(window->FlowListCtl().GetCellTextById(0, "c_impawn_stat"), "未申报");

    // A registration asks for its own applications only.
    SelectRowOf(window->CancelableListCtl(), 0);
    ASSERT_EQ(m_server.Requests("5105").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("5105")[1], "impawn_check_no"), "DJ000003");
    EXPECT_EQ(RequestField(m_server.Requests("5105")[1], "impawn_flag"), "1");

    // Delete was disabled when the window opened and no application is selected, yet Click still
    // reaches the handler. The handler therefore checks the selection itself and does not rely on
    // the button.
    Click(window, IDC_CANCEL_DELETE);
    EXPECT_TRUE(Asked("请选择质押注销流水!"));
    // The rows are in the states 1, 2 and 3.
    const bool expected[3][4] = {{true, true, false, false}, {true, false, true, false}, {false, false, false, true}};
    // State 1 can be deleted or changed, state 2 deleted or sent, state 3 only withdrawn. Walking
    // all rows also shows that a button enabled for one row is disabled again by the next.
    for (int row = 0; row < 3; ++row) {
      SelectRowOf(window->FlowListCtl(), row);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(Enabled(window, actions[i]), expected[row][i]) << row << " " << i;
    }

    // Send the application of state 2: the lists come back before the
    // message.
    SelectRowOf(window->FlowListCtl(), 1);
    // Emptying the record of boxes lets the positions below refer to this action alone: the
    // question first, the result second.
    g_boxes.clear();
    Click(window, IDC_CANCEL_SEND);
    ASSERT_EQ(m_server.Requests("5106").size(), 1u);
    const std::string send = m_server.Requests("5106")[0];
    EXPECT_EQ(RequestField(send, "oper_flag"), "5");
    EXPECT_EQ(RequestField(send, "c_local_impawn_no"), "LC000002");
    EXPECT_EQ(RequestField(send, "c_impawn_no"), "ZX000002");
    EXPECT_EQ(RequestField(send, "impawn_flag"), "1");
    EXPECT_EQ(RequestField(send, "in_cust_id"), "2000000001");
    // Sending leaves out_cust_id empty and names the customer in acct_no, as the withdrawal below
    // does; the deletion fills out_cust_id with 1000000001.
    EXPECT_EQ(RequestField(send, "out_cust_id"), "");
    EXPECT_EQ(RequestField(send, "acct_no"), OwnCustomerNumber());
    EXPECT_EQ(m_server.Requests("5104").size(), 2u);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], "确定向金交所请求质押注销申请？");
    EXPECT_EQ(g_boxes[1], "操作成功！");

    // Withdraw the application of state 3.
    SelectRowOf(window->FlowListCtl(), 2);
    Click(window, IDC_CANCEL_WITHDRAW);
    EXPECT_TRUE(Asked("确定向金交所请求质押注销撤销申请？"));
    ASSERT_EQ(m_server.Requests("5106").size(), 2u);
    const std::string withdraw = m_server.Requests("5106")[1];
    EXPECT_EQ(RequestField(withdraw, "oper_flag"), "9");
    EXPECT_EQ(RequestField(withdraw, "c_local_impawn_no"), "LC000003");
    EXPECT_EQ(RequestField(withdraw, "c_impawn_no"), "ZX000003");
    EXPECT_EQ(RequestField(withdraw, "out_cust_id"), "");

    // Delete the application of state 1; No sends nothing.
    SelectRowOf(window->FlowListCtl(), 0);
    g_yesNoAnswer = IDNO;
    Click(window, IDC_CANCEL_DELETE);
    EXPECT_EQ(m_server.Requests("5106").size(), 2u);
    g_yesNoAnswer = IDYES;
    Click(window, IDC_CANCEL_DELETE);
    ASSERT_EQ(m_server.Requests("5106").size(), 3u);
    EXPECT_EQ(RequestField(m_server.Requests("5106")[2], "oper_flag"), "4");
    EXPECT_EQ(RequestField(m_server.Requests("5106")[2], "out_cust_id"), "1000000001");
    EXPECT_TRUE(Asked("删除成功！"));
    // The deletion refreshed the lists, so no application is selected any more and none of the
    // four actions has a row to work on.
    for (int id : actions) EXPECT_FALSE(Enabled(window, id));
  });
}

TEST_F(PledgeWindow, cancel_etf_AFailedOrReversedQuerySendsNoApplicationQuery) {
  // Any code other than 00000000 stands for a failure in these answers. The query for applications
  // depends on a successful 5104, so the chain stops there and 5105 is not sent.
  m_server.Answer("5104", "@code=HJ510401\nrsp_msg=查询失败\n");
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kImpawnCancelCommand, 0);
    auto* window = dynamic_cast<CImpawnCancelDlg*>(main.FindCmdWnd(kImpawnCancelCommand));
    ASSERT_NE(window, nullptr);
    Click(window, IDC_CANCEL_QUERY);
    EXPECT_EQ(m_server.Requests("5104").size(), 1u);
    EXPECT_TRUE(m_server.Requests("5105").empty());
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 0);
    SetDlgDate(window, IDC_CANCEL_Q_BEGIN, Today(1));
    Click(window, IDC_CANCEL_QUERY);
    EXPECT_TRUE(Asked("查询起始日期不能大于结束日期!"));
    EXPECT_EQ(m_server.Requests("5104").size(), 1u);
  });
}

TEST_F(PledgeWindow, cancel_etf_NewApplicationShowsThePledgeesHintAndSendsBothLines) {
  for (const char* code : {"5104", "5105"}) m_server.Answer(code, ServerAnswer(code));
  m_server.Answer("5106", kCancelAnswer);
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kImpawnCancelCommand, 0);
    auto* window = dynamic_cast<CImpawnCancelDlg*>(main.FindCmdWnd(kImpawnCancelCommand));
    ASSERT_NE(window, nullptr);
    Click(window, IDC_CANCEL_QUERY);
    SelectRowOf(window->CancelableListCtl(), 0);
    m_onModal = [&](HWND modal) {
      // The steps are deferred because they open line editors of their own from within this one.
      // The handle is copied, as the hook's parameter is gone by then.
      Later([&, modal] {
        CWnd* dialog = CWnd::FromHandle(modal);
        // FromHandlePermanent returns the object that was really created for the handle. The
        // dynamic_cast needs that one; a temporary wrapper would be a plain CWnd.
        auto* editor = dynamic_cast<CImpawnCancelDetailDlg*>(CWnd::FromHandlePermanent(modal));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(platform::test::Text(modal), "质押注销信息");
        ASSERT_EQ(m_server.Requests("5106").size(), 1u);
        EXPECT_EQ(RequestField(m_server.Requests("5106")[0], "oper_flag"), "8");
        EXPECT_EQ(RequestField(m_server.Requests("5106")[0], "impawn_check_no"), "DJ000003");
        // The customer is the pledgor: its seat and number on that side.
        EXPECT_EQ(Text(dialog, IDC_CDETAIL_OUT_SEAT), "000001");
        EXPECT_EQ(Text(dialog, IDC_CDETAIL_IN_SEAT), "000002");
        EXPECT_EQ(Text(dialog, IDC_CDETAIL_OUT_ACCT), "1000000001");
        EXPECT_EQ(Text(dialog, IDC_CDETAIL_IN_NAME), "客户2000000001");
        // The answer has two rows, but the one of customer 3000000001 is left out because the
        // pledgee is 2000000001. The remaining row gives 3000 declared, 500 cancelled, 100 frozen
        // and 2400 left.
        EXPECT_EQ(editor->HintText(),
                  "提示：\n   对于主板品种黄金9999, 质押申报重量为3000, 已注销重量为500, 质押注销冻结为100, "
                  "可注销重量为2400");
        EXPECT_EQ(editor->DetailListCtl().GetItemCount(), 0);
        Click(dialog, IDOK);
        EXPECT_TRUE(Asked("请至少添加一条明细数据！"));
        NextDetail(1, "1000");
        Click(dialog, IDC_CDETAIL_ADD);
        // The same line is added a second time on purpose. As in the pledge window the editor
        // takes it and refuses the duplicate only at OK.
        NextDetail(1, "1000");
        Click(dialog, IDC_CDETAIL_ADD);
        Click(dialog, IDOK);
        EXPECT_TRUE(Asked("申报明细中不允许同一客户号和合约品种完全相同，请检查！"));
        // No line is marked, so Remove shows its message and both lines stay.
        Click(dialog, IDC_CDETAIL_REMOVE);
        EXPECT_TRUE(Asked("请选择要删除的品种明细！"));
        // The same variety in another warehouse is a line of its own.
        editor->DetailListCtl().SetSelectionMark(1);
        NextDetail(2, "2000");
        Click(dialog, IDC_CDETAIL_CHANGE);
        Click(dialog, IDOK);
        EXPECT_TRUE(Asked("是否执行质押注销申请？"));
      });
    };
    // The click returns only after the editor has closed, so all steps of the hook have run before
    // the next line.
    Click(window, IDC_CANCEL_NEW);
    EXPECT_TRUE(Asked("操作执行成功！"));
    ASSERT_EQ(m_server.Requests("5106").size(), 2u);
    const std::string save = m_server.Requests("5106")[1];
    // Each record starts with an empty value where a number would stand, since the application has
    // none yet; the registration's own numbers ZY000003 and DJ000003 go in the header. The total
    // is 1000 + 2000 = 3000.
    EXPECT_EQ(save.substr(save.find(" body=") + 6),
              "#acct_no=1000000001#alm_impawn_flow_detail_cancel=｜1000000001｜S01｜Au99.99｜1000｜∧｜1000000001｜S02｜"
              "Au99.99｜2000｜∧#c_date=#c_impawn_amt=3000#c_impawn_no=ZY000003#c_impawn_stat=#c_local_impawn_no=#"
              "c_teller_id=#c_term_type=#check_stat=#count=2#impawn_check_no=DJ000003#impawn_flag=1#"
              "in_cust_id=2000000001#in_member_id=000002#o_date=#o_teller_id=#o_term_type=#oper_flag=2#"
              "out_cust_id=1000000001#out_member_id=000001#stor_id=#variety_id=#");
    // The window queries again after the editor's OK.
    EXPECT_EQ(m_server.Requests("5104").size(), 2u);
  });
}

TEST_F(PledgeWindow, cancel_etf_ChangeLoadsTheLinesAndOneLineCarriesItsVariety) {
  for (const char* code : {"5104", "5105"}) m_server.Answer(code, ServerAnswer(code));
  m_server.Answer("5106", kCancelAnswer);
  Run([&](CCorvaneDlg& main) {
    // Without a registration number the editor asks nothing.
    ImpawnCancelRow bare;
    // Flag "2" makes the customer the pledgee. The editor writes that party's name into the row it
    // was given, which the check of in_cust_name after DoModal relies on.
    bare.impawn_flag = "2";
    bare.acct_no = "1000000001";
    CImpawnCancelDetailDlg empty(&main);
    empty.SetCancelInfo("", CImpawnCancelDetailDlg::kNew, &bare);
    m_onModal = [&](HWND modal) {
      Later([&, modal] {
        EXPECT_EQ(empty.HintText(), "");
        Click(CWnd::FromHandle(modal), IDCANCEL);
      });
    };
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_TRUE(m_server.Requests("5106").empty());
    EXPECT_EQ(bare.in_cust_name, CAppContext::Instance().GetCustAbbr());

    main.SendMessage(WM_COMMAND, kImpawnCancelCommand, 0);
    auto* window = dynamic_cast<CImpawnCancelDlg*>(main.FindCmdWnd(kImpawnCancelCommand));
    ASSERT_NE(window, nullptr);
    Click(window, IDC_CANCEL_QUERY);
    SelectRowOf(window->FlowListCtl(), 0);
    m_onModal = [&](HWND modal) {
      Later([&, modal] {
        auto* editor = dynamic_cast<CImpawnCancelDetailDlg*>(CWnd::FromHandlePermanent(modal));
        ASSERT_NE(editor, nullptr);
        // The empty editor above sent nothing, so both requests belong to this one. The second
        // asks by local number for the stored lines.
        ASSERT_EQ(m_server.Requests("5106").size(), 2u);
        EXPECT_EQ(RequestField(m_server.Requests("5106")[1], "oper_flag"), "1");
        EXPECT_EQ(RequestField(m_server.Requests("5106")[1], "c_local_impawn_no"), "LC000001");
        ASSERT_EQ(editor->DetailListCtl().GetItemCount(), 1);
        EXPECT_EQ(editor->DetailListCtl().GetCellTextById(0, "variety_id"), "黄金9999");
        Click(CWnd::FromHandle(modal), IDOK);
      });
    };
    Click(window, IDC_CANCEL_CHANGE);
    ASSERT_EQ(m_server.Requests("5106").size(), 3u);
    const std::string save = m_server.Requests("5106")[2];
    EXPECT_EQ(RequestField(save, "oper_flag"), "3");
    EXPECT_EQ(RequestField(save, "count"), "1");
    EXPECT_EQ(RequestField(save, "c_impawn_amt"), "700");
    EXPECT_EQ(RequestField(save, "variety_id"), "Au99.99");
    // Here the warehouse stays empty even for a single line, while its variety is filled in. The
    // pledge and the lending return send both ids in that case.
    EXPECT_EQ(RequestField(save, "stor_id"), "");
    EXPECT_TRUE(Asked("是否执行质押注销修改？"));
  });
}

namespace {

// Two funds on offer for purchase, one bound to the customer's securities
// account and one not.
const char kEtfFunds[] =
    "@code=00000000\noper_flag=1\nrsp_msg=成功\n@table htm_result\n"
    "etf_id|etf_name|prod_code1|day_cash_balance1|prod_code2|day_cash_balance2|subs_rede_flag|weight_of_share|"
    "etf_sub_state\n"
    "E001|黄金ETF|Au99.99|3|Au99.95|-4|1|100|1\n"
    "E002|白银ETF|Ag99.9|1||0|1|100|1\n@end\n";
// The bindings come in the opposite order to the funds, E002 before E001, so a fund and its
// binding can be matched only by etf_id. Flag 1 marks a bound fund, 0 an unbound one.
const char kEtfBindings[] =
    "@code=00000000\noper_flag=1\nrsp_msg=成功\n@table htm_bind_list\n"
    "etf_id|acct_stock_no|etf_bind_flag|deposit_unit\nE002|S999|0|U09\nE001|S123|1|U01\n@end\n";

}  // namespace

TEST_F(PledgeWindow, cancel_etf_TradeWindowNeedsABindingAndSubmitsTheTotalsOfTheInputsAsTheyAre) {
  m_server.Answer("4510", kEtfFunds);
  m_server.Answer("4530", kEtfBindings);
  m_server.Answer("4551", "@code=00000000\nrsp_msg=成功\nlocal_serial_no=L0001\n");
  m_server.Answer("4552", "@code=00000000\nrsp_msg=成功\nlocal_serial_no=L0002\n");
  m_server.Answer("1020", "@code=00000000\nrsp_msg=成功\nf_can_use_bal=5000\nr_surplus=-1000\n");
  // The fund table is a shared object that outlives the test. Emptying it here removes what an
  // earlier test may have loaded; emptying it at the end keeps these two funds out of later tests.
  GetEtfVarietyMgr().ClearEtfFunds();
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kEtfTradeCommand, 0);
    auto* window = dynamic_cast<CEtfTradeDlg*>(main.FindCmdWnd(kEtfTradeCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTradeType(), "020");
    EXPECT_FALSE(Enabled(window, IDOK));
    EXPECT_FALSE(::IsWindowVisible(window->GetDlgItem(IDC_ETF_SHARES)->m_hWnd));
    EXPECT_EQ(Text(window, IDC_ETF_FUNDS), "5000.00");
    // The second figure is the balance plus the surplus of the answer: 5000 + (-1000) = 4000.
    EXPECT_EQ(Text(window, IDC_ETF_FUNDS_AFTER), "4000.00");

    Click(window, IDC_ETF_PURCHASE);
    ASSERT_EQ(window->GetTradeType(), "022");
    auto* funds = static_cast<CComboBox*>(window->GetDlgItem(IDC_ETF_FUND));
    ASSERT_EQ(funds->GetCount(), 2);
    // The unbound fund cannot be traded.
    SelectCombo(window, IDC_ETF_FUND, 1);
    EXPECT_TRUE(Asked("未绑定ETF不能参加交易！"));
    EXPECT_FALSE(Enabled(window, IDOK));
    EXPECT_EQ(Text(window, IDC_ETF_STOCK_NO), "");
    // The bindings are asked for once, under the customer's own number, and the refused choice
    // leaves the account field empty and submission disabled.
    ASSERT_EQ(m_server.Requests("4530").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("4530")[0], "oper_flag"), "1");
    EXPECT_EQ(RequestField(m_server.Requests("4530")[0], "acct_no"), OwnCustomerNumber());

    SelectCombo(window, IDC_ETF_FUND, 0);
    EXPECT_TRUE(Enabled(window, IDOK));
    EXPECT_EQ(Text(window, IDC_ETF_STOCK_NO), "S123");
    EXPECT_EQ(Text(window, IDC_ETF_UNIT), "U01");
    EXPECT_EQ(Text(window, IDC_ETF_CODE1), "Au99.99");
    // The weight inputs have consecutive ids. E001 names two product codes, so the first two
    // inputs are open and the third is not.
    EXPECT_TRUE(Enabled(window, IDC_ETF_WEIGHT1 + 1));
    EXPECT_FALSE(Enabled(window, IDC_ETF_WEIGHT1 + 2));

    // 1000 × 3 + 2000 × (-4) per kilogram is cut to 0 for a purchase.
    window->SetDlgItemText(IDC_ETF_WEIGHT1, "1000");
    window->SetDlgItemText(IDC_ETF_WEIGHT1 + 1, "2000");
    // 1000 + 2000 grams make 3000, and at 100 grams a share that is 30 shares. The cash would be 1
    // × 3 + 2 × (-4) = -5, which a purchase shows as 0.
    EXPECT_EQ(Text(window, IDC_ETF_SUMMARY), "购买总重量为: 3000.00克, 预估总份额为: 30.00, 预估现金差额为: 0.00元");
    // Submit takes the inputs as they are, whatever the last summary said.
    window->GetDlgItem(IDC_ETF_WEIGHT1 + 1)->SetWindowText("");
    g_boxes.clear();
    Click(window, IDOK);
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(g_boxes[0], "确认提交以下ETF购买:\n\t购买基金: 黄金ETF \n\t购买总重量: 1000.00克\n");
    ASSERT_EQ(m_server.Requests("4551").size(), 1u);
    const std::string order = m_server.Requests("4551")[0];
    // With the second weight emptied, 1000 grams give 10 shares. Both product codes are still
    // sent, since they describe the fund and not the input, while weight2 is empty.
    EXPECT_EQ(order.substr(order.find(" body=") + 6),
              "#acct_no=" + OwnCustomerNumber() +
                  "#acct_stock_no=S123#b_etf_trade_type=022#deposit_unit=U01#etf_id=E001#oper_flag=0#"
                  "prod_code1=Au99.99#prod_code2=Au99.95#prod_code3=#prod_code4=#prod_code5=#total_volume=10.00#"
                  "total_weight=1000.00#weight1=1000#weight2=#weight3=#weight4=#weight5=#");
    EXPECT_EQ(RequestField(order, "b_etf_trade_type"), "022");
    EXPECT_EQ(RequestField(order, "etf_id"), "E001");
    EXPECT_EQ(RequestField(order, "total_weight"), "1000.00");
    EXPECT_EQ(RequestField(order, "total_volume"), "10.00");
    EXPECT_EQ(RequestField(order, "prod_code2"), "Au99.95");
    EXPECT_EQ(RequestField(order, "weight1"), "1000");
    EXPECT_EQ(RequestField(order, "weight2"), "");
    EXPECT_EQ(RequestField(order, "acct_stock_no"), "S123");
    EXPECT_EQ(RequestField(order, "deposit_unit"), "U01");
    EXPECT_TRUE(Asked("已申购, 申购流水号为: L0001, 请等待交易所的确认,请稍后查询"));
    // The first 1020 filled the funds when the window opened; the second follows the order, so the
    // amounts on screen are read again.
    EXPECT_EQ(m_server.Requests("1020").size(), 2u);

    // Redemption asks for shares instead of weights.
    Click(window, IDC_ETF_REDEEM);
    EXPECT_TRUE(::IsWindowVisible(window->GetDlgItem(IDC_ETF_SHARES)->m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(window->GetDlgItem(IDC_ETF_WEIGHT1)->m_hWnd));
    for (int unit : {IDC_ETF_UNIT_LABEL1, IDC_ETF_UNIT_LABEL5})
      EXPECT_FALSE(::IsWindowVisible(window->GetDlgItem(unit)->m_hWnd)) << "no grams beside the shares";
    EXPECT_FALSE(Enabled(window, IDOK));
    // Switching the trade type disabled submission, so the fund has to be chosen again even though
    // the same one was in use for the purchase.
    SelectCombo(window, IDC_ETF_FUND, 0);
    window->SetDlgItemText(IDC_ETF_SHARES, "10");
    // Ten shares at 100 grams are 1000 grams. The negative cash difference is shown as it is and
    // not cut to 0 as for a purchase.
    EXPECT_EQ(Text(window, IDC_ETF_SUMMARY), "赎回总份额为: 10, 预估总重量为: 1000.00克, 预估现金差额为: -4.00元");
    Click(window, IDOK);
    EXPECT_TRUE(Asked("确认赎回ETF基金: E001 , 总份额为: 10 ?\n"));
    EXPECT_TRUE(Asked("已赎回,请等待交易所的确认,请稍后查询"));
    ASSERT_EQ(m_server.Requests("4552").size(), 1u);
    const std::string redeem = m_server.Requests("4552")[0];
    // A redemption sends the shares as typed and adds the exchange date, which the purchase body
    // does not contain. Weights and product codes are absent.
    EXPECT_EQ(redeem.substr(redeem.find(" body=") + 6),
              "#acct_no=" + OwnCustomerNumber() + "#acct_stock_no=S123#deposit_unit=U01#etf_id=E001#exch_date=" +
                  CAppContext::Instance().GetExchDate() + "#oper_flag=0#total_volume=10#");
    // Back to a purchase: the weights with their units.
    Click(window, IDC_ETF_PURCHASE);
    EXPECT_TRUE(::IsWindowVisible(window->GetDlgItem(IDC_ETF_WEIGHT1)->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(window->GetDlgItem(IDC_ETF_UNIT_LABEL1)->m_hWnd));
  });
  GetEtfVarietyMgr().ClearEtfFunds();
}

TEST_F(PledgeWindow, cancel_etf_BindingWindowListsFirstAndABoundFundAllowsOnlyUnbind) {
  m_server.Answer("4510", kEtfFunds);
  // The failure is in place before the window opens, because the window sends its list query at
  // once. It is replaced by a good answer further down.
  m_server.Answer("4530", "@code=HJ453001\nrsp_msg=查询失败\n");
  GetEtfVarietyMgr().ClearEtfFunds();
  Run([&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kEtfBindCommand, 0);
    auto* window = dynamic_cast<CEtfBindDlg*>(main.FindCmdWnd(kEtfBindCommand));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "ETF绑定");
    // The window lists at once; after a failed list no fund can be chosen.
    ASSERT_EQ(m_server.Requests("4530").size(), 1u);
    // Position 0 is the empty entry in this window, so 1 is E001. In the trade window the same
    // fund is at position 0.
    SelectCombo(window, IDC_BIND_FUND, 1);
    EXPECT_TRUE(Asked("请先查询绑定信息"));

    m_server.Answer("4530", kEtfBindings);
    Click(window, IDC_BIND_QUERY);
    ASSERT_EQ(window->BindListCtl().GetItemCount(), 2);
    // A successful list alone enables nothing: the buttons and the account field wait for a fund
    // to be chosen.
    for (int id : {IDC_BIND_BIND, IDC_BIND_UNBIND, IDC_BIND_STOCK_NO}) EXPECT_FALSE(Enabled(window, id));

    // E001 is bound: only unbind, the account locked.
    SelectCombo(window, IDC_BIND_FUND, 1);
    EXPECT_EQ(Text(window, IDC_BIND_STOCK_NO), "S123");
    EXPECT_TRUE(Enabled(window, IDC_BIND_UNBIND));
    EXPECT_FALSE(Enabled(window, IDC_BIND_BIND));
    EXPECT_FALSE(Enabled(window, IDC_BIND_STOCK_NO));
    // A row of the list selects its fund: E002 is not bound.
    window->BindListCtl().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Row 0 of the list is E002, which is entry 2 of the combo box after the empty entry and E001.
    // The window has to look the fund up by id and can't reuse the row number.
    auto* funds = static_cast<CComboBox*>(window->GetDlgItem(IDC_BIND_FUND));
    EXPECT_EQ(funds->GetCurSel(), 2);
    EXPECT_TRUE(Enabled(window, IDC_BIND_BIND));
    EXPECT_FALSE(Enabled(window, IDC_BIND_UNBIND));

    window->SetDlgItemText(IDC_BIND_ACCT_NO, "1000000001");
    window->SetDlgItemText(IDC_BIND_STOCK_NO, "");
    Click(window, IDC_BIND_BIND);
    EXPECT_TRUE(Asked("请填写证券帐号！"));
    window->SetDlgItemText(IDC_BIND_STOCK_NO, "S777");
    Click(window, IDC_BIND_BIND);
    EXPECT_TRUE(Asked("ETF基金代码: 白银ETF \n证券账号: S777 \n确定要绑定此基金？"));
    EXPECT_TRUE(Asked("绑定申请中"));
    // The four requests are the failed list on opening, the list after the click, the binding and
    // the list read again. The attempt without a securities account was stopped before sending.
    ASSERT_EQ(m_server.Requests("4530").size(), 4u);
    const std::string bind = m_server.Requests("4530")[2];
    EXPECT_EQ(RequestField(bind, "oper_flag"), "2");
    EXPECT_EQ(RequestField(bind, "etf_bind_flag"), "2");
    EXPECT_EQ(RequestField(bind, "etf_id"), "E002");
    EXPECT_EQ(RequestField(bind, "acct_stock_no"), "S777");
    // The test does not enter a unit; U09 comes from the E002 row of the binding list.
    EXPECT_EQ(RequestField(bind, "deposit_unit"), "U09");
    // The list is read again and the form reset.
    EXPECT_EQ(RequestField(m_server.Requests("4530")[3], "oper_flag"), "1");
    EXPECT_EQ(funds->GetCurSel(), 0);
    EXPECT_FALSE(Enabled(window, IDC_BIND_BIND));
  });
  GetEtfVarietyMgr().ClearEtfFunds();
}

namespace {

// The offset applications in the states that matter: checked and in
// force, not yet checked, checked but not in force.
const char kOffsetApplications[] =
    "@code=00000000\nrsp_msg=查询成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=1\n"
    "@table htm_result\npledge_no|offset_id|offset_type_id|apply_bal|check_stat|pledge_state|acct_no\n"
    "P0001|F01|USD|10000.00|2|2|${req.acct_no}\n"
    "P0002|F01|USD|20000.00|1|2|${req.acct_no}\n"
    "P0003|F01|HKD|30000.00|2|1|${req.acct_no}\n@end\n"
    "@endif\n"
    "@if req.oper_flag=5\n"
    "@list alm_code_list\n1|已申请\n2|已生效\n@end\n"
    "@endif\n";

// The answer repeats the number it was asked for, so a row in the lower list proves which
// application the window queried. For a flag other than 1 it has no table.
const char kOffsetCancels[] =
    "@code=00000000\nrsp_msg=查询成功\noper_flag=${req.oper_flag}\n"
    "@if req.oper_flag=1\n"
    "@table htm_result\npledge_no|orig_pledge_no|offset_id|pledge_cancel_state\n"
    "C${req.orig_pledge_no}|${req.orig_pledge_no}|F01|1\n@end\n"
    "@endif\n";

}  // namespace

// Adds to the pledge fixture the answers and code names the offset cancellation window needs.
// SetUp installs them before a test opens the window, because the window fills its combo boxes on
// opening; the tests then use Open in place of the base version.
class ForexPledgeCancelWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to look
    // for the failure itself before it goes on with the server.
    if (HasFatalFailure()) return;
    for (const char* code : {"3601", "3602"}) m_server.Answer(code, ServerAnswer(code));
    m_server.Answer("3801", kOffsetApplications);
    m_server.Answer("3803", kOffsetCancels);
    // The table translates state codes to the names shown in the lists, for example pledge_state 2
    // to 已生效. Each record holds group, code and name and is closed by ∧.
    CCodeTableMgr::Instance().LoadFromList(ArrayListMsg(
        std::string(
            "check_stat｜1｜待复核｜∧check_stat｜2｜已复核｜∧pledge_state｜1｜已申请｜∧pledge_state｜2｜已生效｜∧"),
        0));
  }
  // Hides the base fixture's Open, which opens the pledge window. A further call on an open window
  // finds the same one instead of creating a second.
  CForexPledgeCancelDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kForexPledgeCancelCommand, 0);
    return dynamic_cast<CForexPledgeCancelDlg*>(main.FindCmdWnd(kForexPledgeCancelCommand));
  }
  static int Count(CWnd* dialog, int id) { return static_cast<int>(dialog->GetDlgItem(id)->SendMessage(CB_GETCOUNT)); }
};

TEST_F(ForexPledgeCancelWindow, offset_cancel_QueryRevokeFollowsBothStatesAndRevokeQueriesAgain) {
  Run([&](CCorvaneDlg& main) {
    CForexPledgeCancelDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Open(main), window);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "充抵品质押注销申请");
    EXPECT_EQ(Text(window, IDC_FPC_L_Q_ITEM), "充抵物：");
    // The fillers ran, each with its empty entry; no query yet.
    EXPECT_EQ(m_server.Requests("3601").size(), 1u);
    // Code 3801 also delivers the list of states, with flag 5. Counting all its requests would mix
    // that with the real queries, so the later checks filter for flag 1.
    ASSERT_EQ(m_server.Requests("3801").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("3801")[0], "oper_flag"), "5");
    // Three entries are the empty one and two from the answer. The empty entry at position 0 means
    // no filter.
    EXPECT_EQ(Count(window, IDC_FPC_Q_ITEM), 3);
    EXPECT_EQ(Count(window, IDC_FPC_Q_STATE), 3);
    EXPECT_FALSE(Enabled(window, IDC_FPC_Q_SUB_TYPE));
    EXPECT_FALSE(Enabled(window, IDC_FPC_REVOKE));
    EXPECT_EQ(window->ApplicationListCtl().GetItemCount(), 0);

    // An item fills its sub-types; the empty item empties them again.
    SelectCombo(window, IDC_FPC_Q_ITEM, 1);
    ASSERT_EQ(m_server.Requests("3602").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("3602")[0], "offseted_id"), "F01");
    EXPECT_TRUE(Enabled(window, IDC_FPC_Q_SUB_TYPE));
    EXPECT_EQ(Count(window, IDC_FPC_Q_SUB_TYPE), 3);
    SelectCombo(window, IDC_FPC_Q_ITEM, 0);
    EXPECT_FALSE(Enabled(window, IDC_FPC_Q_SUB_TYPE));
    EXPECT_EQ(Count(window, IDC_FPC_Q_SUB_TYPE), 0);
    SelectCombo(window, IDC_FPC_Q_ITEM, 1);
    SelectCombo(window, IDC_FPC_Q_SUB_TYPE, 1);
    SelectCombo(window, IDC_FPC_Q_STATE, 2);

    // Revoke is clicked with no application selected, and the handler answers although the button
    // was disabled on opening. Nothing goes to 3803.
    Click(window, IDC_FPC_REVOKE);
    EXPECT_TRUE(Asked("请选择需要注销的外币质押流水"));
    EXPECT_TRUE(m_server.Requests("3803").empty());

    // The same day on both pickers is a valid range.
    Click(window, IDC_FPC_QUERY);
    // Not const, because the same variable takes the longer history after the revocation.
    auto queries = WithOperFlag(m_server.Requests("3801"), "1");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(RequestField(queries[0], "offset_id"), "F01");
    EXPECT_EQ(RequestField(queries[0], "offset_type_id"), "USD");
    EXPECT_EQ(RequestField(queries[0], "pledge_state"), "2");
    EXPECT_EQ(RequestField(queries[0], "acct_no"), CAppContext::Instance().GetUserId());
    EXPECT_EQ(RequestField(queries[0], "pledge_no"), "");
    EXPECT_EQ(RequestField(queries[0], "start_date"), GetDlgDateText(window, IDC_FPC_Q_BEGIN));
    EXPECT_EQ(RequestField(queries[0], "end_date"), GetDlgDateText(window, IDC_FPC_Q_END));
    ASSERT_EQ(window->ApplicationListCtl().GetItemCount(), 3);
    EXPECT_EQ(window->ApplicationListCtl().GetCellTextById(0, "pledge_state"), "已生效");

    // Only check state 2 with state 2 allows revoke; every selection shows
    // the cancellations of its application.
    const struct {
      // The entries follow the order of selection, not that of the list; order[] holds the
      // matching list positions. Starting with P0002 shows the button off, then on for P0001 and
      // off again for P0003.
      const char* pledgeNo;
      bool revoke;
    } rows[] = {{"P0002", false}, {"P0001", true}, {"P0003", false}};
    const int order[] = {1, 0, 2};
    for (int i = 0; i < 3; ++i) {
      SelectRowOf(window->ApplicationListCtl(), order[i]);
      // P0002 is in force but not checked, and P0003 is checked but not in force, so each fails
      // one of the two conditions; only P0001 meets both.
      EXPECT_EQ(Enabled(window, IDC_FPC_REVOKE), rows[i].revoke) << rows[i].pledgeNo;
      const auto flows = WithOperFlag(m_server.Requests("3803"), "1");
      ASSERT_EQ(flows.size(), static_cast<size_t>(i + 1));
      EXPECT_EQ(RequestField(flows.back(), "orig_pledge_no"), rows[i].pledgeNo);
      // One row after each selection means that the list is replaced; with rows appended it would
      // grow to two and three.
      ASSERT_EQ(window->CancelListCtl().GetItemCount(), 1);
      EXPECT_EQ(window->CancelListCtl().GetCellTextById(0, "orig_pledge_no"), rows[i].pledgeNo);
    }

    // Revoke the application in force: No sends nothing, Yes sends it and
    // queries again with the conditions on screen.
    SelectRowOf(window->ApplicationListCtl(), 0);
    g_yesNoAnswer = IDNO;
    Click(window, IDC_FPC_REVOKE);
    EXPECT_TRUE(WithOperFlag(m_server.Requests("3803"), "2").empty());
    g_yesNoAnswer = IDYES;
    g_boxes.clear();
    Click(window, IDC_FPC_REVOKE);
    const auto revokes = WithOperFlag(m_server.Requests("3803"), "2");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(RequestField(revokes[0], "orig_pledge_no"), "P0001");
    // The revocation names the application by orig_pledge_no alone and leaves the item empty,
    // although an item is chosen on screen.
    EXPECT_EQ(RequestField(revokes[0], "offset_id"), "");
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0], "确定注销？");
    EXPECT_EQ(g_boxes[1], "成功");
    queries = WithOperFlag(m_server.Requests("3801"), "1");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(RequestField(queries[1], "offset_type_id"), "USD");
    EXPECT_EQ(window->ApplicationListCtl().GetItemCount(), 3);
    // The renewed query brings back the three applications without a selection. The cancellations
    // belonged to the selected one, so their list is empty and the button off until a row is
    // chosen again.
    EXPECT_EQ(window->CancelListCtl().GetItemCount(), 0);
    EXPECT_FALSE(Enabled(window, IDC_FPC_REVOKE));
  });
}

TEST_F(ForexPledgeCancelWindow, offset_cancel_ReversedDatesAndFailedQueriesKeepWhatTheyShould) {
  Run([&](CCorvaneDlg& main) {
    CForexPledgeCancelDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_FPC_QUERY);
    ASSERT_EQ(window->ApplicationListCtl().GetItemCount(), 3);

    // A failed cancellation query leaves the lower list empty; the states
    // still set the button.
    m_server.Answer("3803", "@code=HJ380301\nrsp_msg=查询失败\n");
    // The lower list has no row, yet the button is enabled: it depends on the two states of the
    // selected application and not on the outcome of the cancellation query.
    SelectRowOf(window->ApplicationListCtl(), 0);
    EXPECT_EQ(window->CancelListCtl().GetItemCount(), 0);
    EXPECT_TRUE(Enabled(window, IDC_FPC_REVOKE));

    // A start after the end sends nothing and keeps the lists.
    SetDlgDate(window, IDC_FPC_Q_BEGIN, Today(1));
    Click(window, IDC_FPC_QUERY);
    EXPECT_TRUE(Asked("查询起始日期不能小于开始日期!"));
    EXPECT_EQ(WithOperFlag(m_server.Requests("3801"), "1").size(), 1u);
    EXPECT_EQ(window->ApplicationListCtl().GetItemCount(), 3);
    // After the message the focus goes to the start date, the field that has to be corrected.
    EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_FPC_Q_BEGIN)->m_hWnd);

    // A failed query empties both lists and leaves the button as it was.
    SetDlgDate(window, IDC_FPC_Q_BEGIN, Today());
    // The start date was put back to today first; with the reversed range the query would stop
    // before reaching the server and this failure would not be exercised.
    m_server.Answer("3801", "@code=HJ380101\nrsp_msg=查询失败\n");
    Click(window, IDC_FPC_QUERY);
    EXPECT_EQ(WithOperFlag(m_server.Requests("3801"), "1").size(), 2u);
    EXPECT_EQ(window->ApplicationListCtl().GetItemCount(), 0);
    // The button was enabled by the selection made earlier. Only a selection or a successful query
    // sets it anew, so it stays enabled here over an empty list.
    EXPECT_TRUE(Enabled(window, IDC_FPC_REVOKE));
  });
}
