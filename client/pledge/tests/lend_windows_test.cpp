// The gold lending windows of returns and take-delivery inside the real
// program: the main window of a client logged in to the simulated trading
// server opens each from its command; every request reaches the server.
#include "client/business/DateControls.h"
#include "client/business/CityInfoMgr.h"
#include "client/pledge/LendReturnDlg.h"
#include "client/pledge/LendTakeDetailDlg.h"
#include "client/pledge/LendTakeSheetFlowDlg.h"
#include "client/pledge/PledgeResource.h"
#include "pledge_fixture.h"

namespace {

// Fixture of the return window's tests. The simulated server gives a stock answer to 5107 (the
// lendings), 5108 (their return flows) and 5109 (the actions on a flow), and the tests check the
// window from two sides: the state of its controls and the requests the server has recorded.
class LendReturnWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so it has to be looked
    // for here; otherwise the set-up would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    // A later Answer for the same code replaces the stock one, which is how a test makes a single
    // request fail and then succeed again.
    for (const char* code : {"5107", "5108", "5109"}) m_server.Answer(code, ServerAnswer(code));
  }
  CLendReturnDlg* Open(CCorvaneDlg& main) {
    // SendMessage returns only after the command is handled, so the window can be looked up at
    // once. The cast gives null for a missing window or one of another class, hence the ASSERT_NE
    // in each test.
    main.SendMessage(WM_COMMAND, kLendReturnCommand, 0);
    return dynamic_cast<CLendReturnDlg*>(main.FindCmdWnd(kLendReturnCommand));
  }
  // Which of revoke, send, modify, delete are enabled.
  static std::string Actions(CWnd* window) {
    std::string out;
    // One digit per button in this fixed order, so "0101" means send and delete are enabled,
    // revoke and modify are not.
    for (int id : {IDC_LR_REVOKE, IDC_LR_SEND, IDC_LR_MODIFY, IDC_LR_DELETE}) out += Enabled(window, id) ? '1' : '0';
    return out;
  }
  // All actions on a flow share the code 5109 and differ in oper_flag: "4" deletes, "5" sends, "6"
  // revokes. Filtering by the flag keeps one action's count independent of the others.
  std::vector<std::string> Sent(const std::string& code, const std::string& flag) {
    return WithOperFlag(m_server.Requests(code), flag);
  }
};

TEST_F(LendReturnWindow, lend_return_QueriesFilterBySidesAndTheStateSetsTheActions) {
  Run([&](CCorvaneDlg& main) {
    CLendReturnDlg* window = Open(main);
    // Inside the lambda a failed ASSERT leaves the lambda only, which is enough here because the
    // whole test body is in it.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "租借还金申请");
    EXPECT_EQ(Text(window, IDC_LR_NEW), "收金/还金申请");
    EXPECT_EQ(Actions(window), "0000");
    // Opening the window asks the server for nothing; the first request comes with the query
    // button.
    EXPECT_TRUE(m_server.Requests("5107").empty());

    // A start after the end: the message, the focus on the end date.
    SetDlgDate(window, IDC_LR_BEGIN, Today(1));
    Click(window, IDC_LR_QUERY);
    EXPECT_TRUE(Asked("查询起始日期不能小于开始日期!"));
    EXPECT_EQ(::GetFocus(), window->GetDlgItem(IDC_LR_END)->m_hWnd);
    EXPECT_TRUE(m_server.Requests("5107").empty());

    // The lender's code filters out_cust_id, the borrower's in_cust_id;
    // then the return flows of all lendings.
    SetDlgDate(window, IDC_LR_BEGIN, Today());
    window->SetDlgItemText(IDC_LR_OUT_CUST, "2000000001");
    window->SetDlgItemText(IDC_LR_IN_CUST, "1000000001");
    window->SetDlgItemText(IDC_LR_LOCAL_NO, "L0001");
    Click(window, IDC_LR_QUERY);
    // The recorded requests add up over the test, so a count of one also confirms that the refused
    // query above sent nothing.
    ASSERT_EQ(m_server.Requests("5107").size(), 1u);
    const std::string lends = m_server.Requests("5107")[0];
    EXPECT_EQ(RequestField(lends, "oper_flag"), "1");
    EXPECT_EQ(RequestField(lends, "out_cust_id"), "2000000001");
    EXPECT_EQ(RequestField(lends, "in_cust_id"), "1000000001");
    EXPECT_EQ(RequestField(lends, "local_lend_no"), "L0001");
    EXPECT_EQ(RequestField(lends, "start_date"), Today());
    ASSERT_EQ(m_server.Requests("5108").size(), 1u);
    // An empty lend_check_no asks for the flows of all lendings, while the customer filters typed
    // above still apply.
    EXPECT_EQ(RequestField(m_server.Requests("5108")[0], "lend_check_no"), "");
    EXPECT_EQ(RequestField(m_server.Requests("5108")[0], "out_cust_id"), "2000000001");
    ASSERT_EQ(window->ReturnableListCtl().GetItemCount(), 2);
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 3);

    // A lending shows its own return flows.
    SelectRowOf(window->ReturnableListCtl(), 0);
    // Selecting the row sends a second 5108 by itself, without the query button; the new request
    // is therefore at index 1.
    ASSERT_EQ(m_server.Requests("5108").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("5108")[1], "lend_check_no"), "LC0001");

    // State 1: delete and modify; 2: delete and send; 3: revoke only.
    const char* expected[] = {"0011", "0101", "1000"};
    // Rows 0, 1 and 2 of the flow list are in states 1, 2 and 3, so row 1 has to give "0101": send
    // and delete.
    for (int row = 0; row < 3; ++row) {
      SelectRowOf(window->FlowListCtl(), row);
      EXPECT_EQ(Actions(window), expected[row]) << row;
    }
  });
}

TEST_F(LendReturnWindow, lend_return_SendRevokeAndDeleteFillTheSidesByTheLendFlag) {
  Run([&](CCorvaneDlg& main) {
    CLendReturnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    // No flow is selected yet and the button is still disabled, but Click reaches the handler all
    // the same. The handler must therefore check the selection itself and not rely on the button's
    // state.
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Asked("请选择租借还金流水!"));
    Click(window, IDC_LR_QUERY);

    // Lend flag 1: sending names the other side's seat as receiver.
    SelectRowOf(window->FlowListCtl(), 1);
    // Drops the message of the refused delete, so that the comparison below sees only the boxes of
    // this send.
    g_boxes.clear();
    Click(window, IDC_LR_SEND);
    ASSERT_EQ(Sent("5109", "5").size(), 1u);
    // Copied into a string of its own: Sent returns a temporary vector, and a reference to its
    // element would dangle after this statement.
    const std::string send = Sent("5109", "5")[0];
    EXPECT_EQ(RequestField(send, "c_local_lend_no"), "R0002");
    EXPECT_EQ(RequestField(send, "c_lend_no"), "RN0002");
    EXPECT_EQ(RequestField(send, "interest"), "8.00");
    EXPECT_EQ(RequestField(send, "acct_no"), "1000000001");
    EXPECT_EQ(RequestField(send, "in_member_id"), "000002");
    EXPECT_EQ(RequestField(send, "out_member_id"), "");
    EXPECT_EQ(RequestField(send, "count"), "0");
    // Comparing the whole list fixes the order as well as the number: one question before the
    // request, one result after it.
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"确定向金交所请求租借还金申请？", "操作成功！"}));
    // The lists are queried again.
    EXPECT_EQ(m_server.Requests("5107").size(), 2u);

    // Lend flag 2: revoking names the own seat as receiver.
    SelectRowOf(window->FlowListCtl(), 2);
    Click(window, IDC_LR_REVOKE);
    ASSERT_EQ(Sent("5109", "6").size(), 1u);
    const std::string revoke = Sent("5109", "6")[0];
    // The own seat comes from the login, so it is read from the context and not written out as the
    // other side's "000002" is above.
    EXPECT_EQ(RequestField(revoke, "in_member_id"), CAppContext::Instance().GetMemberId());
    EXPECT_EQ(RequestField(revoke, "out_member_id"), "");
    EXPECT_EQ(RequestField(revoke, "in_cust_id"), "3000000001");
    EXPECT_EQ(RequestField(revoke, "out_cust_id"), "1000000001");
    // Unlike the send, which carried 8.00, a revoke leaves the interest empty.
    EXPECT_EQ(RequestField(revoke, "interest"), "");
    EXPECT_TRUE(Asked("确定向金交所请求租借还金撤销？"));

    // Delete: No sends nothing; a failure leaves the lists.
    SelectRowOf(window->FlowListCtl(), 0);
    // The answer is global and stays in force for every later question, so it is set back to Yes
    // before the next click that has to go through.
    g_yesNoAnswer = IDNO;
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Sent("5109", "4").empty());
    g_yesNoAnswer = IDYES;
    m_server.Answer("5109", "@code=HJ510901\nrsp_msg=不能删除\n");
    // Counted just before the click, because the send and the revoke have already added queries of
    // their own; only an unchanged number shows that the failed delete queried nothing.
    const size_t queries = m_server.Requests("5107").size();
    Click(window, IDC_LR_DELETE);
    ASSERT_EQ(Sent("5109", "4").size(), 1u);
    EXPECT_EQ(RequestField(Sent("5109", "4")[0], "c_local_lend_no"), "R0001");
    EXPECT_EQ(m_server.Requests("5107").size(), queries);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 3);
    EXPECT_FALSE(Asked("删除成功！"));
    m_server.Answer("5109", ServerAnswer("5109"));
    // The lists were not reloaded after the failure, so row 0 is still selected and the same click
    // can be repeated without choosing it again.
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Asked("删除成功！"));
  });
}

TEST_F(LendReturnWindow, lend_return_TheEditorGetsTheRowsInputAndAFailedLendQueryStopsTheSequence) {
  Run([&](CCorvaneDlg& main) {
    CLendReturnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_LR_QUERY);
    // A query alone marks no lending, so New still asks for one.
    Click(window, IDC_LR_NEW);
    EXPECT_TRUE(Asked("请选择可租借还金流水!"));

    // From the returnable list: no return numbers yet.
    window->ReturnableListCtl().SetSelectionMark(1);
    // The second argument picks the list the row index refers to: true for the returnable
    // lendings, false for the flows. A lending has no return yet, so the fields of the return
    // itself stay empty and only those of the lending are filled.
    const LendReturnFlowInfo fresh = window->FillInput(1, true);
    EXPECT_EQ(fresh.c_local_lend_no, "");
    EXPECT_EQ(fresh.c_lend_no, "");
    EXPECT_EQ(fresh.interest, "");
    EXPECT_EQ(fresh.lend_check_no, "LC0002");
    EXPECT_EQ(fresh.lend_flag, "2");
    EXPECT_EQ(fresh.op_member_id, "000003");
    // The same call on the flow list also brings the return's own numbers, state and interest,
    // which the editor needs to show or change an existing flow.
    const LendReturnFlowInfo flow = window->FillInput(0, false);
    EXPECT_EQ(flow.c_local_lend_no, "R0001");
    EXPECT_EQ(flow.c_lend_stat, "1");
    EXPECT_EQ(flow.interest, "12.50");
    EXPECT_EQ(flow.c_lend_check_no, "RC0001");

    bool opened = false;
    // The handler must be in place before the click, because a modal dialog keeps the click from
    // returning until something closes it. The flag shows that the handler ran; without it the
    // checks inside could be skipped unnoticed.
    m_onModal = [&](HWND modal) {
      opened = true;
      EXPECT_EQ(Text(CWnd::FromHandle(modal), IDC_RETURN_LOCAL_NO), "");
      Click(CWnd::FromHandle(modal), IDCANCEL);
    };
    Click(window, IDC_LR_NEW);
    EXPECT_TRUE(opened);
    // Cancelled: nothing is queried again.
    EXPECT_EQ(m_server.Requests("5107").size(), 1u);

    // The view of a flow opens by a double click.
    SelectRowOf(window->FlowListCtl(), 0);
    opened = false;
    m_onModal = [&](HWND modal) {
      opened = true;
      EXPECT_EQ(Text(CWnd::FromHandle(modal), IDC_RETURN_LOCAL_NO), "R0001");
      Click(CWnd::FromHandle(modal), IDOK);
    };
    // The notification is built by hand, as the list would send it to its parent. NMHDR has no
    // field for a row, so the row selected above decides which flow is shown. The local structure
    // stays valid because SendMessage waits for the handler.
    NMHDR click = {window->FlowListCtl().m_hWnd, IDC_LR_FLOW_LIST, static_cast<UINT>(NM_DBLCLK)};
    window->SendMessage(WM_NOTIFY, IDC_LR_FLOW_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(opened);
    // Still the one request of the first query: neither selecting a flow nor viewing it asks the
    // server again.
    EXPECT_EQ(m_server.Requests("5108").size(), 1u);

    // A failed lend query empties both lists and stops there.
    m_server.Answer("5107", "@code=HJ510701\nrsp_msg=查询失败\n");
    // A successful query would bring the 5108 count to two; it stays at one because the flows are
    // asked for only after the lendings have arrived.
    Click(window, IDC_LR_QUERY);
    EXPECT_EQ(m_server.Requests("5108").size(), 1u);
    EXPECT_EQ(window->ReturnableListCtl().GetItemCount(), 0);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 0);
  });
}

// The editor of a take-delivery application for lent gold: two persons of
// the login, two cities with a warehouse each, a take date of the branch.
class LendTakeEditor : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    if (HasFatalFailure()) return;
    // Each entry is a table name, a code and a text. Two of the four types are ones the editor
    // must leave out, so the filter shows in the number of entries it offers.
    CCodeTableMgr::Instance().LoadFromList(ArrayListMsg(
        std::string("cert_type｜s｜身份证｜∧cert_type｜h｜护照｜∧cert_type｜j｜军官证｜∧cert_type｜y｜其他｜∧"), 0));
    // A city is known only with a warehouse in it.
    CStorInfoMgr::GetInstance().LoadFromTable(
        HashtableMsg(std::string("stor_id｜stor_name｜city_code｜∧S01ˇ上海一号库ˇ021ˇ｜S02ˇ深圳库ˇ0755ˇ｜")));
    // Has to follow the warehouses: 021 is kept because of S01, 0755 because of S02.
    CCityInfoMgr::Instance().LoadFromTable(HashtableMsg(std::string("city_code｜city_name｜∧021ˇ上海ˇ｜0755ˇ深圳ˇ｜")));
    // The exchange date is fixed so that the distance to a take date does not depend on the day
    // the test runs. Each person is a name, a document type and a document number; the first has
    // an identity card, the second a passport.
    ChangeLogin([](RspLogin& login) {
      login.acct_type = "1";
      login.exch_date = "20260105";
      login.alm_take_man_list = ArrayListMsg(std::string("张三｜s｜110101199003071234｜∧李四｜h｜H123456｜∧"), 0);
    });
    // The answer repeats the oper_flag of the request it replies to, so the same text serves
    // whichever operation is sent.
    m_server.Answer("5101", "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n");
    m_input.variety_id = "Au99.99";
    // Larger than 32 bits can hold (4294967295 at most), so a weight cut to an int on its way to
    // the editor would show up as a different number.
    m_input.can_take_weight = 5000000000LL;
    m_input.lend_check_no = "LC0001";
    m_input.in_cust_id = "1000000001";
  }
  void TearDown() override {
    // The city table is a singleton and outlives the test, so it is emptied here or its cities
    // would be seen by the tests that follow.
    CCityInfoMgr::Instance().Clear();
    PledgeWindow::TearDown();
  }
  // Each date must end with a line break, because the "@end" line is appended directly after the
  // last one.
  void TakeDates(const std::string& dates) {
    m_server.Answer("5041", "@code=00000000\nrsp_msg=成功\n@list alm_take_sheet_date\n" + dates + "@end\n");
  }
  // Runs the editor with `fill` on it; its result.
  INT_PTR RunEditor(const std::function<void(CWnd*)>& fill) {
    CLendTakeDetailDlg editor;
    editor.SetInput(&m_input);
    // The references the handler captures stay valid because DoModal returns only after the dialog
    // is closed, within this call.
    m_onModal = [&](HWND modal) {
      CWnd* window = CWnd::FromHandle(modal);
      fill(window);
      // A successful OK has already hidden the editor. One that is still visible is cancelled,
      // since DoModal would otherwise never return and the test would hang.
      if (::IsWindowVisible(modal)) Click(window, IDCANCEL);
    };
    return editor.DoModal();
  }
  LendTakeInput m_input;
};

TEST_F(LendTakeEditor, lend_take_ChecksInOrderAndSendsTheApplicationOfLentGold) {
  Run([&](CCorvaneDlg&) {
    const INT_PTR result = RunEditor([&](CWnd* editor) {
      EXPECT_EQ(Text(editor, IDC_LTD_L_CITY), "*提货城市：");
      EXPECT_EQ(Text(editor, IDC_LTD_L_TAKE_DATE), "最近提货日：");
      EXPECT_EQ(Text(editor, IDC_LTD_TIPS), "提货重量最小为1000克，且为100的整数倍");
      EXPECT_EQ(Text(editor, IDC_LTD_LENT), "5000000000");
      EXPECT_EQ(Text(editor, IDC_LTD_CHECK_NO), "LC0001");
      for (int id : {IDC_LTD_VARIETY, IDC_LTD_LENT, IDC_LTD_CHECK_NO, IDC_LTD_TAKE_DATE, IDC_LTD_CERT_TYPE})
        EXPECT_FALSE(Enabled(editor, id)) << id;
      EXPECT_FALSE(::IsWindowVisible(editor->GetDlgItem(IDC_LTD_TEL)->m_hWnd));
      // "j" and "y" are not offered.
      EXPECT_EQ(editor->GetDlgItem(IDC_LTD_CERT_TYPE)->SendMessage(CB_GETCOUNT), 3);
      EXPECT_EQ(editor->GetDlgItem(IDC_LTD_TAKE_MAN)->SendMessage(CB_GETCOUNT), 2);
      // For account type 1 the take dates are never asked for; the test with type 3 shows the
      // other case.
      EXPECT_TRUE(m_server.Requests("5041").empty());

      // A city limits the warehouses and clears the one chosen.
      SelectCombo(editor, IDC_LTD_STOR, 2);
      SelectCombo(editor, IDC_LTD_CITY, 1);
      // The entry for no choice at index 0 and S01, the only warehouse of 021; S02 belongs to 0755
      // and drops out.
      EXPECT_EQ(editor->GetDlgItem(IDC_LTD_STOR)->SendMessage(CB_GETCOUNT), 2);
      EXPECT_EQ(editor->GetDlgItem(IDC_LTD_STOR)->SendMessage(CB_GETCURSEL), 0);

      // Each row gets past the checks of the rows before it, which pins down their order. An empty
      // password, for example, also differs from its repetition, yet the message must be the one
      // for the missing password. 1050 is above the minimum of 1000 but not a multiple of 100.
      const struct {
        int takeMan;
        int stor;
        const char* weight;
        const char* pwd;
        const char* pwd2;
        const char* message;
      } faults[] = {{-1, 1, "1000", "123456", "123456", "请选择提货人！"},
                    {0, 0, "1000", "123456", "123456", "请选择提货仓库！"},
                    {0, 1, "", "123456", "123456", "申请提货重量不能小于最小提货重量！"},
                    {0, 1, "900", "123456", "123456", "申请提货重量不能小于最小提货重量！"},
                    {0, 1, "1050", "123456", "123456", "申请提货重量不满足提货步长要求！"},
                    {0, 1, "1100", "", "123456", "请输入提货密码！"},
                    {0, 1, "1100", "12345", "12345", "提货密码必须为6位数字！"},
                    {0, 1, "1100", "123456", "", "请输入提货密码确认！"},
                    {0, 1, "1100", "123456", "123457", "提货密码与密码确认不一致，请重新输入！"}};
      for (const auto& fault : faults) {
        SelectCombo(editor, IDC_LTD_TAKE_MAN, fault.takeMan);
        SelectCombo(editor, IDC_LTD_STOR, fault.stor);
        editor->SetDlgItemText(IDC_LTD_AMOUNT, fault.weight);
        editor->SetDlgItemText(IDC_LTD_PWD, fault.pwd);
        editor->SetDlgItemText(IDC_LTD_PWD2, fault.pwd2);
        // Cleared for every row, so that the comparison also proves that checking stops at the
        // first fault.
        g_boxes.clear();
        Click(editor, IDOK);
        EXPECT_EQ(g_boxes, std::vector<std::string>{fault.message}) << fault.message;
      }
      EXPECT_TRUE(m_server.Requests("5101").empty());

      // The person's document comes with the person; an identity card
      // number that fails its check is asked about, and Yes goes on.
      SelectCombo(editor, IDC_LTD_TAKE_MAN, 0);
      EXPECT_EQ(Text(editor, IDC_LTD_CERT_NUM), "110101199003071234");
      EXPECT_FALSE(Enabled(editor, IDC_LTD_CERT_NUM));
      // The last row of the table left 1100, the warehouse and a valid password in place; only the
      // person and the mismatched repetition had to be put right.
      editor->SetDlgItemText(IDC_LTD_PWD2, "123456");
      // The first 17 digits give a weighted sum of 174, which leaves 9 modulo 11 and calls for a
      // final 3, while this number ends in 4. The check only warns, so the user's answer decides
      // whether the application goes on.
      g_yesNoAnswer = IDNO;
      g_boxes.clear();
      Click(editor, IDOK);
      EXPECT_EQ(g_boxes, std::vector<std::string>{"输入的身份证号码可能不正确，确认继续吗？"});
      g_yesNoAnswer = IDYES;
      g_boxes.clear();
      Click(editor, IDOK);
      EXPECT_EQ(g_boxes,
                (std::vector<std::string>{"输入的身份证号码可能不正确，确认继续吗？", "确定要提货吗？",
                                          "已向交易所发送提货申请，您可以点击查询按钮重新查询提货申请列表！"}));
      // The editor closes itself after the application is accepted, so RunEditor does not cancel
      // it and the result is IDOK.
      EXPECT_FALSE(::IsWindowVisible(editor->m_hWnd));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(m_server.Requests("5101").size(), 1u);
    const std::string sent = m_server.Requests("5101")[0];
    const std::string userId = CAppContext::Instance().GetUserId();
    // The request carries codes where the editor shows texts: "021" for the city, "S01" for the
    // warehouse, "s" for the document type. The login's user id fills three fields, and take_date
    // is empty because this account type chooses no date.
    const std::pair<const char*, std::string> fields[] = {{"oper_flag", "2"},
                                                          {"acct_no", userId},
                                                          {"cust_id", userId},
                                                          {"app_record", userId},
                                                          {"variety_id", "Au99.99"},
                                                          {"app_amount", "1100"},
                                                          {"city_code", "021"},
                                                          {"stor_id", "S01"},
                                                          {"take_man", "张三"},
                                                          {"cert_type_id", "s"},
                                                          {"cert_num", "110101199003071234"},
                                                          {"app_pwd", "123456"},
                                                          {"lend_check_no", "LC0001"},
                                                          {"pickup_sourt", "2"},
                                                          {"take_date", ""},
                                                          {"local_sheet_no", ""},
                                                          {"tel", ""}};
    for (const auto& field : fields) EXPECT_EQ(RequestField(sent, field.first), field.second) << field.first;
  });
}

TEST_F(LendTakeEditor, lend_take_AgentPersonsTakeOnlyOnATakeDateWithinFiveDays) {
  Run([&](CCorvaneDlg&) {
    // This account type makes the editor ask for the take dates as it opens, so the server's
    // answer has to be set before each RunEditor.
    ChangeLogin([](RspLogin& login) { login.acct_type = "3"; });
    // No take date within five days: no input possible.
    TakeDates("20260104\n20260111\n");
    // Counted from the exchange date 20260105, the 4th is past and the 11th is six days ahead, so
    // neither date allows a delivery. The message has already appeared when the handler gets the
    // editor.
    RunEditor([&](CWnd* editor) {
      EXPECT_TRUE(Asked("您好，当前不是提货日，不能提货！"));
      for (int id : {IDC_LTD_CITY, IDC_LTD_TAKE_DATE, IDC_LTD_STOR, IDC_LTD_AMOUNT, IDC_LTD_PWD, IDC_LTD_PWD2})
        EXPECT_FALSE(Enabled(editor, id)) << id;
    });
    ASSERT_EQ(m_server.Requests("5041").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5041")[0], "is_search_usefull"), "1");
    EXPECT_EQ(RequestField(m_server.Requests("5041")[0], "search_num"), "10");

    // The fifth day is the last: the one date, chosen and locked; the
    // first person's document, the person locked; no document checks.
    TakeDates("20260104\n20260110\n");
    // The first editor's message would otherwise still be in the list and fail the check that this
    // one opens without any.
    g_boxes.clear();
    const INT_PTR result = RunEditor([&](CWnd* editor) {
      EXPECT_TRUE(g_boxes.empty());
      // The 4th is dropped and the 10th, exactly five days after the 5th, is kept.
      EXPECT_EQ(editor->GetDlgItem(IDC_LTD_TAKE_DATE)->SendMessage(CB_GETCOUNT), 1);
      EXPECT_EQ(Text(editor, IDC_LTD_TAKE_DATE), "20260110");
      EXPECT_FALSE(Enabled(editor, IDC_LTD_TAKE_DATE));
      EXPECT_FALSE(Enabled(editor, IDC_LTD_TAKE_MAN));
      EXPECT_EQ(Text(editor, IDC_LTD_CERT_NUM), "110101199003071234");
      SelectCombo(editor, IDC_LTD_CITY, 1);
      SelectCombo(editor, IDC_LTD_STOR, 1);
      editor->SetDlgItemText(IDC_LTD_AMOUNT, "1000");
      editor->SetDlgItemText(IDC_LTD_PWD, "654321");
      editor->SetDlgItemText(IDC_LTD_PWD2, "654321");
      Click(editor, IDOK);
      // The same number that raised the question for account type 1 passes here without one.
      EXPECT_FALSE(Asked("输入的身份证号码可能不正确，确认继续吗？"));
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(m_server.Requests("5101").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5101")[0], "app_amount"), "1000");
    // The date shown only decides whether input is possible; it is not passed on in the request.
    EXPECT_EQ(RequestField(m_server.Requests("5101")[0], "take_date"), "");
  });
}

// The sheets window: the lendings of the server's 5107, three detail rows
// of lent weight, three sheets (applied, not yet numbered, revoked).
class LendTakeSheets : public LendTakeEditor {
 protected:
  void SetUp() override {
    LendTakeEditor::SetUp();
    if (HasFatalFailure()) return;
    m_server.Answer("5107", ServerAnswer("5107"));
    // The rows cover the three outcomes of applying: 600 is below the minimum of 1000, 1000 meets
    // it exactly, and Pt99.95 is a variety without a known minimum.
    m_server.Answer("5037",
                    "@code=00000000\nrsp_msg=成功\noper_flag=10\n@table htm_lend_flow_detail\nvariety_id|lend_std_amt\n"
                    "Au99.99|600\nAu99.99|1000\nPt99.95|5000\n@end\n");
    // Replaces the answer of the base fixture. Listing and revoking both use 5101, so the table is
    // returned only for oper_flag 1. LS2 has no sheet number and LS3 is in state 2, so each lacks
    // one of the two things an applied sheet needs.
    m_server.Answer("5101",
                    "@code=00000000\nrsp_msg=成功\noper_flag=${req.oper_flag}\n@if req.oper_flag=1\n"
                    "@table htm_take_sheet_detail\nlocal_sheet_no|sheet_no|stat|lend_check_no|take_man\n"
                    "LS1|S1|1|LC0001|张三\nLS2||1|LC0001|李四\nLS3|S3|2|LC0001|王五\n@end\n@endif\n");
    // Printing is refused by default, which keeps the preview closed until a test asks for it.
    m_server.Answer("5103", "@code=HJ510301\nrsp_msg=打印失败\n");
    CCodeTableMgr::Instance().LoadFromList(
        ArrayListMsg(std::string("b_sheet_stat｜1｜申请成功｜∧b_sheet_stat｜2｜已撤销｜∧"), 0));
  }
  CLendTakeSheetFlowDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kLendTakeSheetsCommand, 0);
    return dynamic_cast<CLendTakeSheetFlowDlg*>(main.FindCmdWnd(kLendTakeSheetsCommand));
  }
  static void Mark(CMulLanListCtl& list, int row) {
    // A list control keeps its selection mark apart from the selected state of its rows. Both are
    // set, so the window finds the same row whichever of them it reads.
    SelectRowOf(list, row);
    list.SetSelectionMark(row);
  }
};

TEST_F(LendTakeSheets, lend_take_QuerySelectsTheFirstLendingThenAllSheetsAndApplyChecksTheWeight) {
  Run([&](CCorvaneDlg& main) {
    CLendTakeSheetFlowDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "租借提货申请");
    EXPECT_FALSE(Enabled(window, IDC_LTS_REVOKE));
    EXPECT_TRUE(m_server.Requests("5107").empty());

    // One click starts a chain: the lendings, then the details and sheets of the first lending,
    // and last the sheets of all lendings.
    Click(window, IDC_LTS_QUERY);
    ASSERT_EQ(m_server.Requests("5107").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5107")[0], "oper_flag"), "2");
    // The range is the exchange's day the login gave, not the clock's.
    EXPECT_EQ(RequestField(m_server.Requests("5107")[0], "start_date"), CAppContext::Instance().GetExchDate());
    ASSERT_EQ(m_server.Requests("5037").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5037")[0], "oper_flag"), "10");
    EXPECT_EQ(RequestField(m_server.Requests("5037")[0], "local_lend_no"), "L0001");
    EXPECT_EQ(RequestField(m_server.Requests("5037")[0], "lend_no"), "N0001");
    // The first lending's sheets, then those of all lendings.
    const auto sheets = m_server.Requests("5101");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(RequestField(sheets[0], "lend_check_no"), "LC0001");
    // Here "any" stands for all lendings, where the return window's 5108 leaves the field empty.
    // This later answer is the one left in the sheet list.
    EXPECT_EQ(RequestField(sheets[1], "lend_check_no"), "any");
    EXPECT_EQ(RequestField(sheets[1], "acct_no"), CCommHandler::Instance().GetHeaderUserId());
    EXPECT_EQ(window->DetailListCtl().GetItemCount(), 3);
    EXPECT_EQ(window->SheetListCtl().GetItemCount(), 3);
    // Filling the list selects no sheet, so there is nothing to revoke yet.
    EXPECT_FALSE(Enabled(window, IDC_LTS_REVOKE));

    // Apply: one variety, at least its minimum, a known variety.
    Click(window, IDC_LTS_APPLY);
    EXPECT_TRUE(Asked("只能选择一个或多个相同合约的租借流水明细!"));
    Mark(window->DetailListCtl(), 0);
    EXPECT_EQ(window->SumLentWeight(), 600);
    Click(window, IDC_LTS_APPLY);
    EXPECT_TRUE(Asked("可提货重量【600】小于最小提货重量【1000】不能申请提货"));
    Mark(window->DetailListCtl(), 2);
    g_boxes.clear();
    Click(window, IDC_LTS_APPLY);
    ASSERT_EQ(g_boxes.size(), 1u);
    // Its 5000 is well above 1000, so the refusal comes from the variety and not from the weight.
    // Only the fixed part of the message is compared.
    EXPECT_NE(g_boxes[0].find("不能申请提货"), std::string::npos);
    // Exactly the minimum opens the editor with that weight.
    Mark(window->DetailListCtl(), 1);
    bool opened = false;
    m_onModal = [&](HWND modal) {
      opened = true;
      // 1000 and not 1600: marking this row has replaced the earlier choice of the 600 one, and
      // the sum of the selected rows becomes the editor's lent weight.
      EXPECT_EQ(Text(CWnd::FromHandle(modal), IDC_LTD_LENT), "1000");
      EXPECT_EQ(Text(CWnd::FromHandle(modal), IDC_LTD_CHECK_NO), "LC0001");
      Click(CWnd::FromHandle(modal), IDCANCEL);
    };
    Click(window, IDC_LTS_APPLY);
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_server.Requests("5107").size(), 1u);

    // A start after the end: no lending query, the sheets of all again.
    SetDlgDate(window, IDC_LTS_BEGIN, Today(1));
    Click(window, IDC_LTS_QUERY);
    EXPECT_TRUE(Asked("查询起始日期不能小于开始日期!"));
    EXPECT_EQ(m_server.Requests("5107").size(), 1u);
    // The refused range stops only the lending query. The sheets are still asked for, and the
    // lendings already listed stay.
    EXPECT_EQ(RequestField(m_server.Requests("5101").back(), "lend_check_no"), "any");
    EXPECT_EQ(window->LendListCtl().GetItemCount(), 2);
  });
}

TEST_F(LendTakeSheets, lend_take_OnlyAnAppliedSheetIsRevokedPrintedOrGivenANewPassword) {
  Run([&](CCorvaneDlg& main) {
    CLendTakeSheetFlowDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_LTS_QUERY);
    Mark(window->SheetListCtl(), 2);
    EXPECT_FALSE(Enabled(window, IDC_LTS_REVOKE));
    Mark(window->SheetListCtl(), 0);
    EXPECT_TRUE(Enabled(window, IDC_LTS_REVOKE));
    g_yesNoAnswer = IDNO;
    Click(window, IDC_LTS_REVOKE);
    EXPECT_TRUE(Asked("确认撤销提货？"));
    // Queries and revokes arrive under the same code, so only the filter by oper_flag "3" can show
    // that No sent nothing.
    EXPECT_TRUE(WithOperFlag(m_server.Requests("5101"), "3").empty());
    g_yesNoAnswer = IDYES;
    // Taken before the click so that the total can grow by exactly one, the revoke itself; a
    // reload of the list would add more.
    const size_t queries = m_server.Requests("5101").size();
    Click(window, IDC_LTS_REVOKE);
    const auto revokes = WithOperFlag(m_server.Requests("5101"), "3");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(RequestField(revokes[0], "local_sheet_no"), "LS1");
    EXPECT_EQ(RequestField(revokes[0], "lend_check_no"), "LC0001");
    EXPECT_EQ(RequestField(revokes[0], "take_man"), "张三");
    EXPECT_EQ(RequestField(revokes[0], "acct_no"), CAppContext::Instance().GetUserId());
    EXPECT_TRUE(Asked("已向交易所发送撤销提货申请，您可以点击查询按钮重新查询提货申请列表！"));
    // Nothing is listed again.
    EXPECT_EQ(m_server.Requests("5101").size(), queries + 1);

    // Without a number, or not applied: neither printed nor reset.
    for (int row : {1, 2}) {
      // Row 1 is in the applied state but has no number, row 2 has a number but is revoked, so
      // each condition is tested without the other.
      Mark(window->SheetListCtl(), row);
      g_boxes.clear();
      Click(window, IDC_LTS_PRINT);
      Click(window, IDC_LTS_RESET_PWD);
      EXPECT_EQ(g_boxes,
                (std::vector<std::string>{"该提货单没有申请成功！不能打印", "该提货单没有申请成功！不能修改密码"}))
          << row;
    }
    EXPECT_TRUE(m_server.Requests("5103").empty());
    // The applied sheet: its print request (refused here, so no preview
    // takes the window's place).
    Mark(window->SheetListCtl(), 0);
    g_boxes.clear();
    Click(window, IDC_LTS_PRINT);
    ASSERT_EQ(m_server.Requests("5103").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5103")[0], "sheet_no"), "S1");
    // A refused print must leave the window as it was, since only an answer with the sheet's
    // details leads on to the preview.
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
    // Answered, the sheet's details go into the print preview.
    m_server.Answer("5103", "@code=00000000\nrsp_msg=查询成功\nalm_take_sheet_detail=S1｜张三｜黄金9999｜1000｜∧\n");
    Click(window, IDC_LTS_PRINT);
    ASSERT_EQ(m_server.Requests("5103").size(), 2u);
    HWND preview = nullptr;
    // The preview is a top-level frame of its own, so it is searched for among the desktop's
    // children. FromHandlePermanent returns null for windows that have no MFC object in this
    // thread, and the cast of null stays null, which skips other programs' windows. The main
    // window is a frame too and has to be excluded.
    for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w && !preview; w = ::GetWindow(w, GW_HWNDNEXT))
      if (::IsWindowVisible(w) && dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(w)) &&
          CWnd::FromHandlePermanent(w) != &main)
        preview = w;
    EXPECT_TRUE(preview);
    // closed as its user closes it, which frees the frame
    if (preview) ::DestroyWindow(preview);
  });
}

}  // namespace
