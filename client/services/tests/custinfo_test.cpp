// The fund account, institution, customer information and operator windows
// inside the real main window logged in to the simulated trading server:
// their checks, their requests and what they show afterwards.
#include <gtest/gtest.h>

#include <memory>

#include "client/business/AcctQueryCache.h"
#include "client/business/CodeTableMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/AccountResource.h"
#include "client/services/ChangeThirdPartyInstDlg.h"
#include "client/services/CustInfoResource.h"
#include "client/services/CusInfoModifyDlg.h"
#include "client/services/CustomerInstall.h"
#include "client/services/FundAccountDlg.h"
#include "client/services/ThirdPartyInstDlg.h"
#include "client/services/UserManageDlg.h"
#include "client/services/UserPermissionDlg.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/services/tests/support.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "platform/user_test.h"

using shelltest::RequestField;

namespace {

// Runs the fund account, institution, operator, rights and personal contact dialogs inside the
// client's main window against a simulated server. The window tests set the server's answer, open
// a window, try inputs that must be refused locally, then send a good change and read the recorded
// request back. The dialogs under test are made with Create instead of a modal run, so the test
// can go on driving them and read m_nModalResult, which stays -1 until a dialog ends. Data that
// dialogs take from singletons is stored before they are created. The operator id rule needs
// neither window nor server and is tested without the fixture.
std::vector<servicestest::Box>& g_custinfoBoxes = servicestest::BoxRecorder::Boxes();
int& g_custinfoAnswer = servicestest::BoxRecorder::Answer();
using servicestest::Click;
using servicestest::Text;

// A server refusal, used to show that a dialog stays open and keeps its inputs when the request
// fails.
const char kCustinfoRefused[] = "@code=HJ9999\nrsp_msg=不允许\n";

class CustomerWindows : public ::testing::Test {
 protected:
  // The folder takes the address of the started server, and the context is reset before the login
  // fills it. The windows are installed last, only after a login that succeeded.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    m_boxes.reset(new servicestest::BoxRecorder);
    shelltest::LogIn(m_server);
    if (HasFatalFailure()) return;
    InstallCustomerServiceWindows();
  }
  // GoogleTest calls this even after SetUp failed, so the uninstall can run without its install.
  void TearDown() override {
    UninstallCustomerServiceWindows();
    m_boxes.reset();
  }

  std::unique_ptr<servicestest::BoxRecorder> m_boxes;
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

}  // namespace

TEST_F(CustomerWindows, TheFundAccountIsReadAtOpeningAndAChangeIsCheckedThenSentWithTheShortDigest) {
  // The answer repeats the request's own oper_flag. The account the window shows is the fifth
  // field of the row.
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

    // The old account is already filled in with the number the window has just read, so the window
    // is opened before this dialog.
    CModifyFundAccountDlg change;
    ASSERT_TRUE(change.Create(IDD_MODIFY_FUND_ACCOUNT, &main));
    change.ShowWindow(SW_SHOW);
    EXPECT_EQ(Text(&change, IDC_MFA_OLD), "6222333344445555");
    // Digits only, so nothing but the length of 33 can make it invalid.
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
    // Each case is valid up to the rule it tests, so the message belongs to that rule: with old
    // and new both 1111 the format checks pass and the comparison refuses. Passwords of 5 and 21
    // characters lie just outside the range of 6 to 20.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message + " " + c.old);
      change.SetDlgItemText(IDC_MFA_OLD, c.old.c_str());
      change.SetDlgItemText(IDC_MFA_NEW, c.fresh.c_str());
      change.SetDlgItemText(IDC_MFA_CONFIRM, c.confirmation.c_str());
      change.SetDlgItemText(IDC_MFA_PASSWORD, c.password.c_str());
      g_custinfoBoxes.clear();
      Click(&change, IDC_MFA_MODIFY);
      ASSERT_EQ(g_custinfoBoxes.size(), 1u);
      EXPECT_EQ(g_custinfoBoxes[0].text, c.message);
      EXPECT_EQ(::GetFocus(), change.GetDlgItem(c.focus)->m_hWnd);
    }
    // The read at opening is still the only request, so none of the refused inputs reached the
    // server.
    EXPECT_EQ(m_server.Requests("2031").size(), 1u);

    // Twenty characters pass; a refused change keeps the dialog and its
    // inputs.
    m_server.Answer("2031", kCustinfoRefused);
    change.SetDlgItemText(IDC_MFA_PASSWORD, std::string(20, '7').c_str());
    Click(&change, IDC_MFA_MODIFY);
    ASSERT_EQ(m_server.Requests("2031").size(), 2u);
    EXPECT_EQ(change.m_nModalResult, -1);
    EXPECT_EQ(Text(&change, IDC_MFA_NEW), "2222");

    m_server.Answer("2031", "@code=00000000\nrsp_msg=ok\noper_flag=2\n");
    change.SetDlgItemText(IDC_MFA_PASSWORD, "123456");
    g_custinfoBoxes.clear();
    Click(&change, IDC_MFA_MODIFY);
    asked = m_server.Requests("2031");
    ASSERT_EQ(asked.size(), 3u);
    // Flag 2 asks for the change, where flag 1 at opening asked for the account.
    EXPECT_EQ(RequestField(asked[2], "oper_flag"), "2");
    EXPECT_EQ(RequestField(asked[2], "old_account_no"), "1111");
    EXPECT_EQ(RequestField(asked[2], "new_account_no"), "2222");
    EXPECT_EQ(RequestField(asked[2], "branch_id"), CAppContext::Instance().GetBranchId());
    // The password 123456 goes out as a digest of 16 characters, not as typed.
    EXPECT_EQ(RequestField(asked[2], "exch_pwd"), "49ba59abbe56e057");
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "资金账户变更成功");
    EXPECT_EQ(change.m_nModalResult, IDOK);
    EXPECT_EQ(Text(&change, IDC_MFA_PASSWORD), "");

    // The keyboard: shown beside the password, hidden again, and by a move.
    Click(&change, IDC_MFA_KEYBOARD);
    EXPECT_TRUE(change.Keyboard().IsWindowVisible());
    Click(&change, IDC_MFA_KEYBOARD);
    EXPECT_FALSE(change.Keyboard().IsWindowVisible());
    // Shows the keyboard once more, because a hidden one would pass the check after the move
    // without proving anything. SWP_NOSIZE makes the move ignore the zero width and height.
    Click(&change, IDC_MFA_KEYBOARD);
    change.SetWindowPos(nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(change.Keyboard().IsWindowVisible());
    change.DestroyWindow();
  }));
}

TEST_F(CustomerWindows, TheInstitutionIsReadAgainAfterEveryRunOfTheBindDialog) {
  // An empty list means that no institution is bound: the bound state is 0 and the button offers
  // to bind.
  m_server.Answer("2203", "@code=00000000\nrsp_msg=ok\noper_flag=4\n@list alm_result_info\n@end\n");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    main.OnCommandRange(kThirdPartyInstCommand);
    auto* window = static_cast<CThirdPartyInstDlg*>(main.FindCmdWnd(kThirdPartyInstCommand));
    ASSERT_NE(window, nullptr);
    auto asked = m_server.Requests("2203");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "4");
    EXPECT_EQ(Text(window, IDC_TP_INST), "未绑定第三方机构");
    EXPECT_EQ(Text(window, IDC_TP_BIND), "绑定");
    EXPECT_EQ(window->GetBound(), 0);

    // Several rows: the first is shown, the others kept.
    m_server.Answer("2203",
                    "@code=00000000\nrsp_msg=ok\noper_flag=4\n@list alm_result_info\nI01|一号机构\n"
                    "I02|二号机构\n@end\n");
    // Reads the institution again, now with two rows. I01 gives the text and turns the button from
    // binding to changing, while the query cache holds both rows.
    window->ShowInst();
    EXPECT_EQ(Text(window, IDC_TP_INST), "[I01]一号机构");
    EXPECT_EQ(Text(window, IDC_TP_BIND), "变更");
    EXPECT_EQ(window->GetBound(), 1);
    EXPECT_EQ(CAcctQueryCache::GetInstance().GetInstitutions().size(), 2u);

    // The change dialog: an empty or the same institution is refused.
    CChangeThirdPartyInstDlg change(&main);
    // The mode is set before Create, as the current institution and the button text are expected
    // right after it.
    change.SetMode(CChangeThirdPartyInstDlg::kChange);
    ASSERT_TRUE(change.Create(IDD_BIND_PARTNER, &main));
    EXPECT_EQ(Text(&change, IDC_BP_CURRENT), "I01");
    EXPECT_EQ(Text(&change, IDC_BP_BIND), "变更");
    // Counted here so that the later numbers do not depend on how many reads came before.
    const size_t before = m_server.Requests("2203").size();
    // An empty code and the current I01 break separate rules with separate messages. *code is zero
    // only for the empty text, which picks the message to expect.
    for (const char* code : {"", "I01"}) {
      change.SetDlgItemText(IDC_BP_NEW, code);
      g_custinfoBoxes.clear();
      Click(&change, IDC_BP_BIND);
      ASSERT_EQ(g_custinfoBoxes.size(), 1u);
      EXPECT_EQ(g_custinfoBoxes[0].text, *code ? "新第三方机构不能与原三方机构相同" : "新第三方机构不能为空");
    }
    EXPECT_EQ(m_server.Requests("2203").size(), before);
    change.SetDlgItemText(IDC_BP_NEW, "I02");
    g_custinfoBoxes.clear();
    Click(&change, IDC_BP_BIND);
    asked = m_server.Requests("2203");
    ASSERT_EQ(asked.size(), before + 2);  // the change, then the read
    // Flag 3 changes the institution and mid_branch_id carries the new code. Flag 4 is the same
    // read that is sent at opening, here sent after the change.
    EXPECT_EQ(RequestField(asked[before], "oper_flag"), "3");
    EXPECT_EQ(RequestField(asked[before], "mid_branch_id"), "I02");
    EXPECT_EQ(RequestField(asked[before + 1], "oper_flag"), "4");
    ASSERT_FALSE(g_custinfoBoxes.empty());
    EXPECT_EQ(g_custinfoBoxes[0].text, "第三方机构变更成功");
    EXPECT_EQ(change.m_nModalResult, IDOK);
    change.DestroyWindow();

    // A bind dialog in mode 0: its old institution is empty and disabled.
    CChangeThirdPartyInstDlg bind(&main);
    // SetMode is not called, so this also shows that a new dialog starts in the bind mode.
    ASSERT_TRUE(bind.Create(IDD_BIND_PARTNER, &main));
    EXPECT_EQ(Text(&bind, IDC_BP_CURRENT), "");
    EXPECT_FALSE(bind.GetDlgItem(IDC_BP_CURRENT)->IsWindowEnabled());
    EXPECT_EQ(Text(&bind, IDC_BP_BIND), "绑定");
    bind.DestroyWindow();
  }));
}

// Abc123 breaks both the first-letter rule and the character rule, and the first-letter reason is
// the one given. abc_12 has a good first letter and the right length, so only the character rule
// is left to refuse it.
TEST(OperatorIds, TheFirstFailingRuleIsTheReason) {
  struct Case {
    const char* id;
    const char* reason;
  } cases[] = {{"abc123", ""},
               {"zzzzzz", ""},
               {"Abc123", "必须以英文小写字符开头"},
               {"1bc123", "必须以英文小写字符开头"},
               {"abc12", "必须是6个字符长度"},
               {"abc1234", "必须是6个字符长度"},
               {"abc_12", "只能由数字、英文小写字符组成"},
               {"abC123", "只能由数字、英文小写字符组成"}};
  for (const Case& c : cases) {
    std::string reason;
    // The check must return true just for the ids whose expected reason is empty, and must leave
    // the reason empty for them.
    EXPECT_EQ(CUserInfoExDlg::CheckOperatorId(c.id, reason), !*c.reason) << c.id;
    EXPECT_EQ(reason, c.reason) << c.id;
  }
}

namespace {
// A row is id, name, contact, certificate type and certificate number.
const char kOperators[] =
    "@code=00000000\nrsp_msg=ok\noper_flag=5\n@list alm_user_info\nop0001|张三|13800000000|s|110101199001011234\n"
    "op0002|李四|13900000000|s|110101199202022345\n@end\n";
}  // namespace

TEST_F(CustomerWindows, OperatorsAreListedAndEachOperationRunsItsModeAndSendsItsRequest) {
  m_server.Answer("1013", kOperators);
  m_server.Answer("1014", "@code=00000000\nrsp_msg=ok\n");
  // The runners below use these locals by reference. step is what the next dialog run does; while
  // it is empty, a run is recorded and cancelled without creating a dialog.
  std::vector<int> modes;
  std::vector<std::pair<std::string, int>> rightsOpened;
  std::function<void(CUserInfoExDlg&)> step;
  // Takes the place of the rights window and records the operator id and the mode it is opened
  // with.
  CUserInfoExDlg::SetRightsRunner([&](const std::string& id, int mode) { rightsOpened.push_back({id, mode}); });
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    // Takes the place of the modal run: it creates the dialog, lets step drive it and returns the
    // dialog's result to the operator window. The result is read before the window is destroyed.
    CUserManageDlg::SetInfoRunner([&](CUserInfoExDlg& dialog) {
      modes.push_back(dialog.GetMode());
      if (!step) return int(IDCANCEL);
      EXPECT_TRUE(dialog.Create(IDD_USER_INFO_EX, &main));
      step(dialog);
      const int result = dialog.m_nModalResult;
      dialog.DestroyWindow();
      return result;
    });
    main.OnCommandRange(kUserManageCommand);
    auto* window = static_cast<CUserManageDlg*>(main.FindCmdWnd(kUserManageCommand));
    ASSERT_NE(window, nullptr);
    auto asked = m_server.Requests("1013");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "5");
    EXPECT_EQ(RequestField(asked[0], "user_id"), "");
    CMulLanListCtl& list = window->OperatorList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(std::string(list.GetCellTextById(1, "user_name").GetString()), "李四");
    EXPECT_EQ(std::string(list.GetCellTextById(1, "cert_num").GetString()), "110101199202022345");

    // Without a row only "新增" runs.
    for (int id : {IDC_UM_MODIFY, IDC_UM_CANCEL, IDC_UM_DETAIL, IDC_UM_RESET}) {
      g_custinfoBoxes.clear();
      Click(window, id);
      ASSERT_EQ(g_custinfoBoxes.size(), 1u);
      EXPECT_EQ(g_custinfoBoxes[0].text, "请选择编辑行！");
    }
    // The missing row is noticed before a dialog is run, not inside it.
    EXPECT_TRUE(modes.empty());

    // Cancelling warns first, even when the dialog is then closed.
    list.SetSelectionMark(0);
    g_custinfoBoxes.clear();
    Click(window, IDC_UM_CANCEL);
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "注销后该操作员将不可使用");
    EXPECT_EQ(modes, (std::vector<int>{CUserInfoExDlg::kCancel}));
    // The runner returned IDCANCEL, so nothing was sent and the list was not read again.
    EXPECT_EQ(m_server.Requests("1013").size(), 1u);

    // Adding: the checks in order, then 1013 oper_flag 1 and a new list.
    step = [&](CUserInfoExDlg& dialog) {
      EXPECT_FALSE(dialog.GetDlgItem(IDC_UI_RIGHTS)->GetStyle() & WS_VISIBLE);
      struct Input {
        const char *id, *name, *contact, *cert, *message;
      } inputs[] = {{"Op0003", "", "", "", "操作员必须以英文小写字符开头"},
                    {"op0003", "", "", "", "请输入名字"},
                    {"op0003", "王五", "", "", "请输入联系方式"},
                    {"op0003", "王五", "137", "", "请输入证件号码"}};
      // Each row repairs the input on which the row before it failed, so the four messages also
      // show the order of the checks. The first message contains the reason CheckOperatorId gives
      // for a bad first letter.
      for (const Input& input : inputs) {
        dialog.SetDlgItemText(IDC_UI_ID, input.id);
        dialog.SetDlgItemText(IDC_UI_NAME, input.name);
        dialog.SetDlgItemText(IDC_UI_CONTACT, input.contact);
        dialog.SetDlgItemText(IDC_UI_CERT, input.cert);
        g_custinfoBoxes.clear();
        Click(&dialog, IDOK);
        ASSERT_EQ(g_custinfoBoxes.size(), 1u);
        EXPECT_EQ(g_custinfoBoxes[0].text, input.message);
      }
      EXPECT_EQ(m_server.Requests("1013").size(), 1u);
      // The other inputs still hold the last row, op0003 with its name and contact, so the
      // certificate number was all that was lacking.
      dialog.SetDlgItemText(IDC_UI_CERT, "110101199303033456");
      g_custinfoBoxes.clear();
      Click(&dialog, IDOK);
    };
    Click(window, IDC_UM_ADD);
    asked = m_server.Requests("1013");
    // The listing at opening, the add, and the listing read again after the add succeeded.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(RequestField(asked[1], "oper_flag"), "1");
    EXPECT_EQ(RequestField(asked[1], "user_id"), "op0003");
    EXPECT_EQ(RequestField(asked[1], "user_name"), "王五");
    EXPECT_EQ(RequestField(asked[1], "tel"), "137");
    EXPECT_EQ(RequestField(asked[1], "cert_num"), "110101199303033456");
    // No step enters a certificate type; the dialog sends s by itself.
    EXPECT_EQ(RequestField(asked[1], "cert_type"), "s");
    EXPECT_EQ(RequestField(asked[2], "oper_flag"), "5");
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "操作员新增成功, 密码为证件号码后六位");

    // Details: read-only, no operation, rights in view mode; modifying
    // opens them in edit mode.
    step = [&](CUserInfoExDlg& dialog) {
      EXPECT_EQ(Text(&dialog, IDC_UI_ID), "op0002");
      EXPECT_TRUE(dialog.GetDlgItem(IDC_UI_NAME)->GetStyle() & ES_READONLY);
      EXPECT_FALSE(dialog.GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE);
      Click(&dialog, IDC_UI_RIGHTS);
    };
    // Chooses the second row, op0002. The mark is not set again, so the modify and reset steps
    // below work on the same operator.
    list.SetSelectionMark(1);
    Click(window, IDC_UM_DETAIL);
    step = [&](CUserInfoExDlg& dialog) {
      EXPECT_FALSE(dialog.GetDlgItem(IDC_UI_NAME)->GetStyle() & ES_READONLY);
      Click(&dialog, IDC_UI_RIGHTS);
    };
    Click(window, IDC_UM_MODIFY);
    // Mode 0 comes from the detail run and mode 1 from the modify run, both for the chosen
    // operator.
    EXPECT_EQ(rightsOpened, (std::vector<std::pair<std::string, int>>{{"op0002", 0}, {"op0002", 1}}));

    // The password reset: 1014 oper_flag 1, no passwords of the client's.
    step = [&](CUserInfoExDlg& dialog) {
      EXPECT_EQ(Text(&dialog, IDOK), "重置");
      g_custinfoBoxes.clear();
      Click(&dialog, IDOK);
    };
    // Taken just before the reset, so that the check at the end proves the reset itself reads no
    // new list.
    const size_t listings = m_server.Requests("1013").size();
    Click(window, IDC_UM_RESET);
    const auto resets = m_server.Requests("1014");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(RequestField(resets[0], "oper_flag"), "1");
    EXPECT_EQ(RequestField(resets[0], "user_id"), "op0002");
    EXPECT_EQ(RequestField(resets[0], "new_pwd"), "");
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "操作员重置密码成功, 密码为证件号码后六位");
    EXPECT_EQ(m_server.Requests("1013").size(), listings);
  }));
  // The runners are static and hold references to this test's locals and to the main window, so
  // they are emptied before a later test could call them.
  CUserManageDlg::SetInfoRunner({});
  CUserInfoExDlg::SetRightsRunner({});
}

TEST_F(CustomerWindows, TheRightsOfASeatAreTickedAndSavedWithTheGrantsTheClientCannotShow) {
  // The seat is in the cache before the dialog is created, so that its combo can offer S01.
  CAcctQueryCache::GetInstance().SetSeatList({{"S01", "一号席位"}});
  const ArrayListMsg codes("exch_code｜4041｜延期开多｜∧exch_code｜4043｜延期平多｜∧", 0);
  CCodeTableMgr::Instance().Load(&codes);
  // 4043 has an entry in the code table, while X999 and UNKNOWN.PROD have none. The mix tests that
  // a save does not drop grants the client cannot display.
  m_server.Answer("1013",
                  "@code=00000000\nrsp_msg=ok\noper_flag=5\n@list alm_exch_info\n4043|延期平多\nX999|未知\n@end\n"
                  "@list alm_prod_info\nUNKNOWN.PROD|未知\n@end\n@list alm_menu_info\n@end\n");
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CUserPermissionDlg rights;
    rights.SetOperatorId("op0002");
    rights.SetMode(CUserPermissionDlg::kEdit);
    ASSERT_TRUE(rights.Create(IDD_USER_PERMISSION, &main));
    CString caption;
    rights.GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "权限编辑");
    // Rights belong to a seat, so the list stays empty until one is chosen.
    EXPECT_EQ(rights.ExchangeList().GetCount(), 0);
    g_custinfoBoxes.clear();
    Click(&rights, IDOK);
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "请先选择要修改权限的席位");
    EXPECT_TRUE(m_server.Requests("1013").empty());

    rights.SeatCombo().SelectByData("S01");
    // Called directly to play the user's selection change; it reads the operator's rights for that
    // seat.
    rights.OnSeatChanged();
    auto asked = m_server.Requests("1013");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "5");
    EXPECT_EQ(RequestField(asked[0], "user_id"), "op0002");
    // Here member_id carries the chosen seat, unlike the fund account request, where it holds the
    // session text.
    EXPECT_EQ(RequestField(asked[0], "member_id"), "S01");
    MyCheckListBox& exchanges = rights.ExchangeList();
    // The entries come from the code table, not from the grants: 4041 is listed unticked, 4043
    // ticked, and X999 does not appear.
    ASSERT_EQ(exchanges.GetCount(), 2);
    EXPECT_EQ(exchanges.GetCheck(0), 0);
    EXPECT_EQ(exchanges.GetCheck(1), 1);

    // Ticking 4041 and saving sends both ticked codes and the grants no
    // entry shows.
    exchanges.SetCheck(0, 1);
    m_server.Answer("1013", "@code=00000000\nrsp_msg=ok\noper_flag=6\n");
    g_custinfoBoxes.clear();
    Click(&rights, IDOK);
    asked = m_server.Requests("1013");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(RequestField(asked[1], "oper_flag"), "6");
    // The ticked entries come first in list order, then the grant without an entry. If X999 were
    // left out, the saved list would no longer hold it.
    EXPECT_EQ(RequestField(asked[1], "alm_exch_info"), "4041｜∧4043｜∧X999｜∧");
    EXPECT_EQ(RequestField(asked[1], "alm_prod_info"), "UNKNOWN.PROD｜∧");
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "修改权限成功");
    rights.DestroyWindow();

    // View mode: no save.
    CUserPermissionDlg view;
    // Without SetMode the dialog opens for viewing, with its own caption and the save button
    // hidden.
    ASSERT_TRUE(view.Create(IDD_USER_PERMISSION, &main));
    view.GetWindowText(caption);
    EXPECT_EQ(std::string(caption.GetString()), "权限查看");
    EXPECT_FALSE(view.GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE);
    view.DestroyWindow();
  }));
  // The cache is a singleton and outlives the test, so the seat is taken out again for the tests
  // that follow.
  CAcctQueryCache::GetInstance().SetSeatList({});
}

TEST_F(CustomerWindows, APersonalContactChangeIsCheckedTrimmedAndKeptOnlyOnceTheServerTookIt) {
  // The indices are positions in the customer record: 7 and 8 are certificate type and number, 9
  // the address, 10 the postcode, 11 the phone, 12 the mobile phone and 13 the e-mail. The record
  // is stored before Create, because the inputs are filled from it.
  CustBaseInfo info;
  info.fields[7] = "s";
  info.fields[8] = "110101199001011234";
  info.fields[9] = "旧地址";
  info.fields[10] = "100000";
  info.fields[11] = "01012345678";
  info.fields[12] = "13800000000";
  info.fields[13] = "a@b.c";
  CAppContext::Instance().SetCustBaseInfo(info);
  m_server.Answer("2021", kCustinfoRefused);
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CCusInfoModifyDlg change;
    ASSERT_TRUE(change.Create(IDD_CUS_INFO_MODIFY, &main));
    EXPECT_EQ(Text(&change, IDC_CM2_ADDRESS), "旧地址");
    EXPECT_EQ(Text(&change, IDC_CM2_EMAIL), "a@b.c");
    struct Case {
      int control;
      const char* text;
      const char* message;  // empty: passes
    } cases[] = {{IDC_CM2_ADDRESS, "  ", "请输入正确的地址"},
                 {IDC_CM2_POSTCODE, "12345", "请输入正确的邮政编码"},
                 {IDC_CM2_POSTCODE, "1234567", "请输入正确的邮政编码"},
                 {IDC_CM2_POSTCODE, "12345a", "请输入正确的邮政编码"},
                 {IDC_CM2_PHONE, "010 1234", "请输入正确的电话号码"},
                 {IDC_CM2_MOBILE, "+8613800000000", "请输入正确的手机号码"},
                 {IDC_CM2_EMAIL, " ", "请输入正确的电子邮箱"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      // Restores the inputs from the record, so that only the control under test is bad. For the
      // postcode, 12345 and 1234567 fail on length and 12345a on its letter.
      change.FillFields();
      change.SetDlgItemText(c.control, c.text);
      g_custinfoBoxes.clear();
      Click(&change, IDC_CM2_MODIFY);
      ASSERT_EQ(g_custinfoBoxes.size(), 1u);
      EXPECT_EQ(g_custinfoBoxes[0].text, c.message);
      EXPECT_EQ(::GetFocus(), change.GetDlgItem(c.control)->m_hWnd);
    }
    EXPECT_TRUE(m_server.Requests("2021").empty());

    // Blanks around a postcode pass and are not sent; an e-mail without an
    // at sign passes. A refused change keeps the record.
    change.FillFields();
    change.SetDlgItemText(IDC_CM2_POSTCODE, " 200001 ");
    change.SetDlgItemText(IDC_CM2_PHONE, " 02187654321");
    change.SetDlgItemText(IDC_CM2_EMAIL, "new-mail");
    Click(&change, IDC_CM2_MODIFY);
    ASSERT_EQ(m_server.Requests("2021").size(), 1u);
    // Still the old postcode: the record is written only after the server accepts, so a refusal
    // leaves nothing to undo.
    EXPECT_EQ(CAppContext::Instance().GetCustBaseInfo().fields[10], "100000");
    EXPECT_EQ(change.m_nModalResult, -1);

    m_server.Answer("2021", "@code=00000000\nrsp_msg=ok\n");
    g_custinfoBoxes.clear();
    // Clicks again without typing, so the values sent are those the refused try left in the
    // inputs.
    Click(&change, IDC_CM2_MODIFY);
    const auto sent = m_server.Requests("2021");
    ASSERT_EQ(sent.size(), 2u);
    // The corporate change uses the same command 2021 with flag 1; the personal one sends flag 2.
    EXPECT_EQ(RequestField(sent[1], "oper_flag"), "2");
    // The blanks on both sides are cut here, whereas the corporate dialog sends its phone as
    // typed.
    EXPECT_EQ(RequestField(sent[1], "zipcode"), "200001");
    EXPECT_EQ(RequestField(sent[1], "tel"), "02187654321");
    EXPECT_EQ(RequestField(sent[1], "mail"), "new-mail");
    // Certificate type and number come from the stored record and go along unchanged.
    EXPECT_EQ(RequestField(sent[1], "cert_type_id"), "s");
    EXPECT_EQ(RequestField(sent[1], "cert_num"), "110101199001011234");
    EXPECT_EQ(RequestField(sent[1], "corp_code"), "");
    ASSERT_EQ(g_custinfoBoxes.size(), 1u);
    EXPECT_EQ(g_custinfoBoxes[0].text, "客户基本信息修改成功");
    EXPECT_EQ(change.m_nModalResult, IDOK);
    const CustBaseInfo kept = CAppContext::Instance().GetCustBaseInfo();
    // The record takes the trimmed postcode, and a field that was not edited, such as the
    // certificate number, survives the update.
    EXPECT_EQ(kept.fields[10], "200001");
    EXPECT_EQ(kept.fields[13], "new-mail");
    EXPECT_EQ(kept.fields[8], "110101199001011234");
    change.DestroyWindow();
  }));
}
