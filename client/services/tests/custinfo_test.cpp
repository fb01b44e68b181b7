// The fund account, institution, customer information and operator windows
// inside the real main window logged in to the simulated trading server:
// their checks, their requests and what they show afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "client/business/AcctQueryCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/services/CustInfoResource.h"
#include "client/services/CustomerInstall.h"
#include "client/services/FundAccountDlg.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

using shelltest::RequestField;

namespace {

struct Box {
  std::string text, caption;
};
std::vector<Box> g_boxes;
int g_answer = IDOK;
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_boxes.push_back({text, caption});
  return g_answer;
}

const char kRefused[] = "@code=HJ9999\nrsp_msg=不允许\n";

class CustomerWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_boxes.clear();
    g_answer = IDOK;
    SetShellMessageBoxPresenter(&RecordBox);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    InstallCustomerServiceWindows();
  }
  void TearDown() override {
    UninstallCustomerServiceWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

}  // namespace

TEST_F(CustomerWindows, TheFundAccountIsReadAtOpeningAndAChangeIsCheckedThenSentWithTheShortDigest) {
  m_server.Answer("2031",
                  "@code=00000000\nrsp_msg=ok\noper_flag=${req.oper_flag}\n@list alm_result_info\n"
                  "a|b|c|d|6222333344445555\n@end\n");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kFundAccountCommand);
    CWnd* window = main.FindCmdWnd(kFundAccountCommand);
    ASSERT_NE(window, nullptr);
    auto asked = m_server.Requests("2031");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "1");
    EXPECT_EQ(RequestField(asked[0], "acct_no"), CAppContext::Instance().GetUserId());
    EXPECT_EQ(RequestField(asked[0], "member_id"), CAppContext::Instance().GetSessionText());
    EXPECT_EQ(Text(window, IDC_FA_ACCOUNT), "6222333344445555");

    CModifyFundAccountDlg change;
    ASSERT_TRUE(change.Create(IDD_MODIFY_FUND_ACCOUNT, &main));
    change.ShowWindow(SW_SHOW);
    EXPECT_EQ(Text(&change, IDC_MFA_OLD), "6222333344445555");
    const std::string digits33(33, '1');
    struct Case {
      std::string old, fresh, confirmation, password, message;
      int focus;
    } cases[] = {
        {digits33, "1234", "1234", "123456", "请输入有效的原资金账户", IDC_MFA_OLD},
        {"12a4", "1234", "1234", "123456", "请输入有效的原资金账户", IDC_MFA_OLD},
        {"1111", "", "", "123456", "请输入有效的新资金账户", IDC_MFA_NEW},
        {"1111", "1111", "1111", "123456", "新资金账户与旧资金账户不能相同", IDC_MFA_NEW},
        {"1111", "2222", "2223", "123456", "两次输入资金账户不一致", IDC_MFA_CONFIRM},
        {"1111", "2222", "2222", "12345", "密码长度必须在6-20位之间！", IDC_MFA_PASSWORD},
        {"1111", "2222", "2222", std::string(21, '7'), "密码长度必须在6-20位之间！", IDC_MFA_PASSWORD},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message + " " + c.old);
      change.SetDlgItemText(IDC_MFA_OLD, c.old.c_str());
      change.SetDlgItemText(IDC_MFA_NEW, c.fresh.c_str());
      change.SetDlgItemText(IDC_MFA_CONFIRM, c.confirmation.c_str());
      change.SetDlgItemText(IDC_MFA_PASSWORD, c.password.c_str());
      g_boxes.clear();
      Click(&change, IDC_MFA_MODIFY);
      ASSERT_EQ(g_boxes.size(), 1u);
      EXPECT_EQ(g_boxes[0].text, c.message);
      EXPECT_EQ(::GetFocus(), change.GetDlgItem(c.focus)->m_hWnd);
    }
    EXPECT_EQ(m_server.Requests("2031").size(), 1u);

    // Twenty characters pass; a refused change keeps the dialog and its
    // inputs.
    m_server.Answer("2031", kRefused);
    change.SetDlgItemText(IDC_MFA_PASSWORD, std::string(20, '7').c_str());
    Click(&change, IDC_MFA_MODIFY);
    ASSERT_EQ(m_server.Requests("2031").size(), 2u);
    EXPECT_EQ(change.m_nModalResult, -1);
    EXPECT_EQ(Text(&change, IDC_MFA_NEW), "2222");

    m_server.Answer("2031", "@code=00000000\nrsp_msg=ok\noper_flag=2\n");
    change.SetDlgItemText(IDC_MFA_PASSWORD, "123456");
    g_boxes.clear();
    Click(&change, IDC_MFA_MODIFY);
    asked = m_server.Requests("2031");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(RequestField(asked[2], "oper_flag"), "2");
    EXPECT_EQ(RequestField(asked[2], "old_account_no"), "1111");
    EXPECT_EQ(RequestField(asked[2], "new_account_no"), "2222");
    EXPECT_EQ(RequestField(asked[2], "branch_id"), CAppContext::Instance().GetBranchId());
    EXPECT_EQ(RequestField(asked[2], "exch_pwd"), "49ba59abbe56e057");
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "资金账户变更成功");
    EXPECT_EQ(change.m_nModalResult, IDOK);
    EXPECT_EQ(Text(&change, IDC_MFA_PASSWORD), "");

    // The keyboard: shown beside the password, hidden again, and by a move.
    Click(&change, IDC_MFA_KEYBOARD);
    EXPECT_TRUE(change.Keyboard().IsWindowVisible());
    Click(&change, IDC_MFA_KEYBOARD);
    EXPECT_FALSE(change.Keyboard().IsWindowVisible());
    Click(&change, IDC_MFA_KEYBOARD);
    change.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(change.Keyboard().IsWindowVisible());
    change.DestroyWindow();
  }));
}
