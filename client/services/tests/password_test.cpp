// The password rules and the combined login and fund password change
// window: one table of inputs and the first rule each breaks; the window's
// checks in order with their messages and focus, inside the real main
// window logged in to the simulated trading server, and the change sent as
// four digests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/services/ModifyLoginFundsPwdDlg.h"
#include "client/services/MoneyResource.h"
#include "client/services/PasswordRules.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/CorvaneDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/tests/support.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "utility/MD5.h"

using shelltest::RequestField;

namespace {

TEST(PasswordRules, TheFirstBrokenRuleOfTheChangeWindow) {
  using F = PasswordFault;
  // A row may break several rules, and the expected fault is the one checked first. "abcxyz" holds
  // the run "abc" but is reported for having no digit, and the 17 characters with an empty
  // confirmation are reported for their length. The account is "demo01" in each row, so that text
  // as a new password breaks the account rule although it mixes letters and digits.
  struct Case {
    const char* old;
    const char* next;
    const char* confirm;
    F fault;
  } cases[] = {
      {"ab12c", "xy35zw", "xy35zw", F::kOldLength},        // old of 5 even with a valid new one
      {"ab12cd", "xy35z", "xy35z", F::kNewLength},         //
      {"ab12cd", "xy35zw78xy35zw78a", "", F::kNewLength},  // 17
      {"ab12cd", "demo01", "demo01", F::kSameAsAccount},   //
      {"ab12cd", "135792", "135792", F::kNotLettersAndDigits},
      {"ab12cd", "abcxyz", "abcxyz", F::kNotLettersAndDigits},
      {"ab12cd", "ab 135", "ab 135", F::kNotLettersAndDigits},
      {"ab12cd", "xaaa15", "xaaa15", F::kRepeated},    // three equal letters
      {"ab12cd", "xy1235", "xy1235", F::kSequential},  // rising digits after two letters
      {"ab12cd", "xy9875", "xy9875", F::kSequential},  // falling digits after two letters
      {"ab12cd", "ab12cd", "ab12cd", F::kSameAsOld},   //
      {"ab12cd", "a1b3c5d7", "a1b3c5d8", F::kConfirmDiffers},
      {"ab12cd", "a1b3c5d7", "a1b3c5d7", F::kNone},                  // odd digits between letters
      {"ab12cd", "Ab12cD", "Ab12cD", F::kNone},                      // case counts
      {"ab12cd", "x1y2z3w4x5y6z7w8", "x1y2z3w4x5y6z7w8", F::kNone},  // 16
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPassword(kChangePasswordRules, c.old, c.next, c.confirm, "demo01"), c.fault) << c.next;
  // Texts shorter than the run are never read past their end and hold no run.
  for (const char* shortText : {"", "1", "12", "aa"}) {
    // "aa" and "12" begin a run but are one character short of three, so neither counts.
    EXPECT_FALSE(CAppContext::HasRepeatedChars(shortText, 3)) << shortText;
    EXPECT_FALSE(CAppContext::HasSequentialChars(shortText, true, 3)) << shortText;
    EXPECT_FALSE(CAppContext::HasSequentialChars(shortText, false, 6)) << shortText;
  }
  // The characters have the codes 33, 34 and 35, so they rise by one each just as "123" does.
  EXPECT_TRUE(CAppContext::HasSequentialChars("a!\"#b", true, 3));  // punctuation by code
  // Six is the first accepted length; the table above covers the upper end with 16 and 17
  // characters.
  EXPECT_FALSE(IsPasswordLengthValid("12345"));
  EXPECT_TRUE(IsPasswordLengthValid("123456"));
}

struct PasswordBox {
  std::string text, caption;
};
// The presenter is a plain function pointer and cannot carry captures, so the recorded boxes live
// in a global that SetUp empties for each test.
std::vector<PasswordBox> g_passwordBoxes;
// Returning IDOK at once stands for the user's click, so a check that shows a message comes
// straight back to the test.
int PasswordRecordBox(HWND, const char* text, const char* caption, UINT) {
  g_passwordBoxes.push_back({text, caption});
  return IDOK;
}

class ChangePasswords : public ::testing::Test {
 protected:
  // The server starts first because the client folder is built from its address. The context is
  // reset and the recording presenter installed before the login, which fills in the user and the
  // login digest that the tests read.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Answer("2022", testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/2022.txt"));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_passwordBoxes.clear();
    SetShellMessageBoxPresenter(&PasswordRecordBox);
    shelltest::LogIn(m_server);
  }
  // The presenter is shared by the whole process, so the recording function is taken out again
  // after each test.
  void TearDown() override {
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }
  // Types the six passwords (login old, new, confirm, fund old, new,
  // confirm) into a window shown from the main window.
  static void Type(CWnd* dialog, const std::vector<std::string>& passwords) {
    // The ids stand in the same order as the strings of a row, and the loop reads six of them
    // without checking the size, so a caller must pass all six.
    const int ids[] = {IDC_MP_LOGIN_OLD, IDC_MP_LOGIN_NEW, IDC_MP_LOGIN_CONFIRM,
                       IDC_MP_FUND_OLD,  IDC_MP_FUND_NEW,  IDC_MP_FUND_CONFIRM};
    for (int i = 0; i < 6; ++i) {
      auto* edit = static_cast<COskEdit*>(dialog->GetDlgItem(ids[i]));
      edit->ClearText();
      // Characters go through the edit's own WM_CHAR handling, one message each. The unsigned type
      // keeps a byte above 127 from being sign-extended into the message parameter.
      for (unsigned char ch : passwords[size_t(i)]) edit->SendMessage(WM_CHAR, ch, 1);
    }
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(ChangePasswords, EachGroupIsCheckedInOrderWithItsMessageAndFocus) {
  const std::string user = CAppContext::Instance().GetUserId();
  // Each row spoils one password and leaves the others valid, so a single rule answers. The
  // message for a new password equal to the old one is the same text in both groups, and there
  // only the focus tells the login group from the fund group.
  struct Case {
    std::vector<std::string> passwords;
    const char* message;
    int focus;  // 0: unchanged
  } cases[] = {
      {{"ab12c", "xy35zw", "xy35zw", "fd12ab", "fx35zw", "fx35zw"}, "密码长度必须在6-16位之间！", IDC_MP_LOGIN_OLD},
      {{"ab12cd", user, user, "fd12ab", "fx35zw", "fx35zw"}, "登录密码不能与账号相同", 0},
      {{"ab12cd", "135792", "135792", "fd12ab", "fx35zw", "fx35zw"}, "登录密码不能为包含特殊字符或者全数字、全字母", 0},
      {{"ab12cd", "xaaa15", "xaaa15", "fd12ab", "fx35zw", "fx35zw"}, "登录密码不能连续3位相同", 0},
      {{"ab12cd", "xy1235", "xy1235", "fd12ab", "fx35zw", "fx35zw"}, "登录密码不能为3位连续数字", 0},
      {{"ab12cd", "ab12cd", "ab12cd", "fd12ab", "fx35zw", "fx35zw"}, "新密码不能和旧的密码相同", IDC_MP_LOGIN_NEW},
      {{"ab12cd", "xy35zw", "xy35zv", "fd12ab", "fx35zw", "fx35zw"}, "登录两次输入的密码不一致", IDC_MP_LOGIN_CONFIRM},
      // A login group that passes and a fund group that fails.
      {{"ab12cd", "xy35zw", "xy35zw", "fd12a", "fx35zw", "fx35zw"}, "资金密码长度必须在6-16位之间！", IDC_MP_FUND_OLD},
      {{"ab12cd", "xy35zw", "xy35zw", "fd12ab", "fx9875", "fx9875"}, "资金密码不能为3位连续数字", 0},
      {{"ab12cd", "xy35zw", "xy35zw", "fd12ab", "fd12ab", "fd12ab"}, "新密码不能和旧的密码相同", IDC_MP_FUND_NEW},
      {{"ab12cd", "xy35zw", "xy35zw", "fd12ab", "fx35zw", "fx35z"},
       "资金密码两次输入的密码不一致",
       IDC_MP_FUND_CONFIRM},
  };
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CModifyLoginFundsPwdDlg dialog(&main);
    ASSERT_TRUE(dialog.Create(IDD_MODIFY_LOGIN_FUNDS_PWD, &main));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      Type(&dialog, c.passwords);
      // The focus is parked on OK before each row, so a message that leaves it alone can be told
      // from one that moves it to an edit.
      dialog.GetDlgItem(IDOK)->SetFocus();
      g_passwordBoxes.clear();
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      // One box and no more: checking stops at the first broken rule, even when a second group
      // follows.
      ASSERT_EQ(g_passwordBoxes.size(), 1u);
      EXPECT_EQ(g_passwordBoxes[0].text, c.message);
      if (c.focus != 0) EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(c.focus)->m_hWnd);
      else EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(IDOK)->m_hWnd);
    }
    // None of the eleven rows may have reached the server.
    EXPECT_TRUE(m_server.Requests("2022").empty());

    // The keyboard: twice for one edit shows and hides it; another edit
    // moves it there.
    dialog.ToggleKeyboard(IDC_MP_LOGIN_NEW);
    EXPECT_TRUE(dialog.IsKeyboardShown());
    dialog.ToggleKeyboard(IDC_MP_LOGIN_NEW);
    EXPECT_FALSE(dialog.IsKeyboardShown());
    dialog.ToggleKeyboard(IDC_MP_LOGIN_NEW);
    // The keyboard is already up for the login edit here, so this call has to move it and not hide
    // it.
    dialog.ToggleKeyboard(IDC_MP_FUND_NEW);
    EXPECT_TRUE(dialog.IsKeyboardShown());
    EXPECT_EQ(dialog.KeyboardEditId(), IDC_MP_FUND_NEW);
    // The dialog object is a local of this lambda, so its window is destroyed before the object
    // goes out of scope.
    dialog.DestroyWindow();
  }));
}

TEST_F(ChangePasswords, AChangeSendsFourDigestsAndTheContextKeepsTheNewLoginDigest) {
  // This is the digest that the login left in the context, kept to show that a refusal does not
  // touch it.
  const std::string before = CAppContext::Instance().GetLoginPwd();
  EXPECT_TRUE(shelltest::RunInMainWindow([&](CCorvaneDlg& main) {
    CModifyLoginFundsPwdDlg dialog(&main);
    ASSERT_TRUE(dialog.Create(IDD_MODIFY_LOGIN_FUNDS_PWD, &main));
    // A refused change keeps the inputs and the context's digest.
    m_server.Answer("2022", "@code=HJ2022\nrsp_msg=原密码错误\n");
    Type(&dialog, {"ab12cd", "xy35zw", "xy35zw", "fd12ab", "fx35zw", "fx35zw"});
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(m_server.Requests("2022").size(), 1u);
    EXPECT_EQ(CAppContext::Instance().GetLoginPwd(), before);
    // All six characters are still there, which lets the next OK go out without typing again.
    EXPECT_EQ(static_cast<COskEdit*>(dialog.GetDlgItem(IDC_MP_FUND_NEW))->GetCharCount(), 6);

    m_server.Answer("2022", testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/2022.txt"));
    g_passwordBoxes.clear();
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const auto sent = m_server.Requests("2022");
    // The server keeps every request, so the refused one comes first and the accepted one last.
    ASSERT_EQ(sent.size(), 2u);
    const std::string& line = sent.back();
    EXPECT_EQ(RequestField(line, "oper_flag"), "1");
    // The password fields carry the MD5 digest over the six typed characters.
    EXPECT_EQ(RequestField(line, "old_exch_pwd"), MD5::ToMD5("ab12cd", 6));
    EXPECT_EQ(RequestField(line, "exch_pwd"), MD5::ToMD5("xy35zw", 6));
    EXPECT_EQ(RequestField(line, "old_fund_pwd"), MD5::ToMD5("fd12ab", 6));
    EXPECT_EQ(RequestField(line, "fund_pwd"), MD5::ToMD5("fx35zw", 6));
    EXPECT_EQ(RequestField(line, "acct_no"), CAppContext::Instance().GetUserId());
    // The new digest replaces the one from the login only once the server has accepted the change.
    EXPECT_EQ(CAppContext::Instance().GetLoginPwd(), MD5::ToMD5("xy35zw", 6));
    ASSERT_FALSE(g_passwordBoxes.empty());
    EXPECT_EQ(g_passwordBoxes.back().text, "修改密码成功");
    dialog.DestroyWindow();
  }));
}

}  // namespace
