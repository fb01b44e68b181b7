// The gold lending windows of returns and take-delivery inside the real
// program: the main window of a client logged in to the simulated trading
// server opens each from its command; every request reaches the server.
#include "client/business/DateControls.h"
#include "client/pledge/LendReturnDlg.h"
#include "client/pledge/PledgeResource.h"
#include "pledge_fixture.h"

namespace {

class LendReturnWindow : public PledgeWindow {
 protected:
  void SetUp() override {
    PledgeWindow::SetUp();
    if (HasFatalFailure()) return;
    for (const char* code : {"5107", "5108", "5109"}) m_server.Answer(code, ServerAnswer(code));
  }
  CLendReturnDlg* Open(CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, kLendReturnCommand, 0);
    return dynamic_cast<CLendReturnDlg*>(main.FindCmdWnd(kLendReturnCommand));
  }
  // Which of revoke, send, modify, delete are enabled.
  static std::string Actions(CWnd* window) {
    std::string out;
    for (int id : {IDC_LR_REVOKE, IDC_LR_SEND, IDC_LR_MODIFY, IDC_LR_DELETE}) out += Enabled(window, id) ? '1' : '0';
    return out;
  }
  std::vector<std::string> Sent(const std::string& code, const std::string& flag) {
    return WithOperFlag(m_server.Requests(code), flag);
  }
};

TEST_F(LendReturnWindow, lend_return_QueriesFilterBySidesAndTheStateSetsTheActions) {
  Run([&](CCorvaneDlg& main) {
    CLendReturnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(platform::test::Text(window->m_hWnd), "租借还金申请");
    EXPECT_EQ(Text(window, IDC_LR_NEW), "收金/还金申请");
    EXPECT_EQ(Actions(window), "0000");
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
    ASSERT_EQ(m_server.Requests("5107").size(), 1u);
    const std::string lends = m_server.Requests("5107")[0];
    EXPECT_EQ(RequestField(lends, "oper_flag"), "1");
    EXPECT_EQ(RequestField(lends, "out_cust_id"), "2000000001");
    EXPECT_EQ(RequestField(lends, "in_cust_id"), "1000000001");
    EXPECT_EQ(RequestField(lends, "local_lend_no"), "L0001");
    EXPECT_EQ(RequestField(lends, "start_date"), Today());
    ASSERT_EQ(m_server.Requests("5108").size(), 1u);
    EXPECT_EQ(RequestField(m_server.Requests("5108")[0], "lend_check_no"), "");
    EXPECT_EQ(RequestField(m_server.Requests("5108")[0], "out_cust_id"), "2000000001");
    ASSERT_EQ(window->ReturnableListCtl().GetItemCount(), 2);
    ASSERT_EQ(window->FlowListCtl().GetItemCount(), 3);

    // A lending shows its own return flows.
    SelectRowOf(window->ReturnableListCtl(), 0);
    ASSERT_EQ(m_server.Requests("5108").size(), 2u);
    EXPECT_EQ(RequestField(m_server.Requests("5108")[1], "lend_check_no"), "LC0001");

    // State 1: delete and modify; 2: delete and send; 3: revoke only.
    const char* expected[] = {"0011", "0101", "1000"};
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
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Asked("请选择租借还金流水!"));
    Click(window, IDC_LR_QUERY);

    // Lend flag 1: sending names the other side's seat as receiver.
    SelectRowOf(window->FlowListCtl(), 1);
    g_boxes.clear();
    Click(window, IDC_LR_SEND);
    ASSERT_EQ(Sent("5109", "5").size(), 1u);
    const std::string send = Sent("5109", "5")[0];
    EXPECT_EQ(RequestField(send, "c_local_lend_no"), "R0002");
    EXPECT_EQ(RequestField(send, "c_lend_no"), "RN0002");
    EXPECT_EQ(RequestField(send, "interest"), "8.00");
    EXPECT_EQ(RequestField(send, "acct_no"), "1000000001");
    EXPECT_EQ(RequestField(send, "in_member_id"), "000002");
    EXPECT_EQ(RequestField(send, "out_member_id"), "");
    EXPECT_EQ(RequestField(send, "count"), "0");
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"确定向金交所请求租借还金申请？", "操作成功！"}));
    // The lists are queried again.
    EXPECT_EQ(m_server.Requests("5107").size(), 2u);

    // Lend flag 2: revoking names the own seat as receiver.
    SelectRowOf(window->FlowListCtl(), 2);
    Click(window, IDC_LR_REVOKE);
    ASSERT_EQ(Sent("5109", "6").size(), 1u);
    const std::string revoke = Sent("5109", "6")[0];
    EXPECT_EQ(RequestField(revoke, "in_member_id"), CAppContext::Instance().GetMemberId());
    EXPECT_EQ(RequestField(revoke, "out_member_id"), "");
    EXPECT_EQ(RequestField(revoke, "in_cust_id"), "3000000001");
    EXPECT_EQ(RequestField(revoke, "out_cust_id"), "1000000001");
    EXPECT_EQ(RequestField(revoke, "interest"), "");
    EXPECT_TRUE(Asked("确定向金交所请求租借还金撤销？"));

    // Delete: No sends nothing; a failure leaves the lists.
    SelectRowOf(window->FlowListCtl(), 0);
    g_yesNoAnswer = IDNO;
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Sent("5109", "4").empty());
    g_yesNoAnswer = IDYES;
    m_server.Answer("5109", "@code=HJ510901\nrsp_msg=不能删除\n");
    const size_t queries = m_server.Requests("5107").size();
    Click(window, IDC_LR_DELETE);
    ASSERT_EQ(Sent("5109", "4").size(), 1u);
    EXPECT_EQ(RequestField(Sent("5109", "4")[0], "c_local_lend_no"), "R0001");
    EXPECT_EQ(m_server.Requests("5107").size(), queries);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 3);
    EXPECT_FALSE(Asked("删除成功！"));
    m_server.Answer("5109", ServerAnswer("5109"));
    Click(window, IDC_LR_DELETE);
    EXPECT_TRUE(Asked("删除成功！"));
  });
}

TEST_F(LendReturnWindow, lend_return_TheEditorGetsTheRowsInputAndAFailedLendQueryStopsTheSequence) {
  Run([&](CCorvaneDlg& main) {
    CLendReturnDlg* window = Open(main);
    ASSERT_NE(window, nullptr);
    Click(window, IDC_LR_QUERY);
    Click(window, IDC_LR_NEW);
    EXPECT_TRUE(Asked("请选择可租借还金流水!"));

    // From the returnable list: no return numbers yet.
    window->ReturnableListCtl().SetSelectionMark(1);
    const LendReturnFlowInfo fresh = window->FillInput(1, true);
    EXPECT_EQ(fresh.c_local_lend_no, "");
    EXPECT_EQ(fresh.c_lend_no, "");
    EXPECT_EQ(fresh.interest, "");
    EXPECT_EQ(fresh.lend_check_no, "LC0002");
    EXPECT_EQ(fresh.lend_flag, "2");
    EXPECT_EQ(fresh.op_member_id, "000003");
    const LendReturnFlowInfo flow = window->FillInput(0, false);
    EXPECT_EQ(flow.c_local_lend_no, "R0001");
    EXPECT_EQ(flow.c_lend_stat, "1");
    EXPECT_EQ(flow.interest, "12.50");
    EXPECT_EQ(flow.c_lend_check_no, "RC0001");

    bool opened = false;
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
    NMHDR click = {window->FlowListCtl().m_hWnd, IDC_LR_FLOW_LIST, static_cast<UINT>(NM_DBLCLK)};
    window->SendMessage(WM_NOTIFY, IDC_LR_FLOW_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_server.Requests("5108").size(), 1u);

    // A failed lend query empties both lists and stops there.
    m_server.Answer("5107", "@code=HJ510701\nrsp_msg=查询失败\n");
    Click(window, IDC_LR_QUERY);
    EXPECT_EQ(m_server.Requests("5108").size(), 1u);
    EXPECT_EQ(window->ReturnableListCtl().GetItemCount(), 0);
    EXPECT_EQ(window->FlowListCtl().GetItemCount(), 0);
  });
}

}  // namespace
