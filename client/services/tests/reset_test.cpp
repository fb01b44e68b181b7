// The fund password reset and the account closing windows inside the real
// main window logged in to the simulated trading server: their checks in
// order, the captcha gating the code button, the confirmation, the K004_1
// and K003 requests with their digests, and what each window does after
// the answer (the reset closes either way, a closing ends the client).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/base/tests/suite_paths.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/messages/MsgAccount.h"
#include "client/services/CloseAcctDlg.h"
#include "client/services/MoneyInstall.h"
#include "client/services/MoneyResource.h"
#include "client/services/ResetFundPwdDlg.h"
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

struct ResetBox {
  std::string text, caption;
};
std::vector<ResetBox> g_resetBoxes;
// Answer given to Yes/No boxes. A test sets IDNO to stop at a confirmation, and SetUp puts IDYES
// back.
int g_resetYesNo = IDYES;
// Whether each answered box is also shown as a window for a moment, as a
// real box is: the application context's box hook waits for the next
// window to be activated and names its buttons.
bool g_showBoxes = false;
// Stands in for the real message box: it records the text and caption and answers at once, so a
// click handler that shows a box runs to its end inside Click.
int ResetAnswerByKind(HWND, const char* text, const char* caption, UINT type) {
  g_resetBoxes.push_back({text, caption});
  if (g_showBoxes) {
    HWND box = ::CreateWindowEx(0, "Static", caption, WS_POPUP, 0, 0, 40, 20, nullptr, nullptr, nullptr, nullptr);
    ::ShowWindow(box, SW_SHOWNORMAL);
    ::DestroyWindow(box);
  }
  // The low four bits of the type hold the button set; the rest are icon and default button flags.
  // MB_YESNO with MB_ICONQUESTION is 0x24, and masking leaves 4, which is MB_YESNO. Other button
  // sets get IDOK.
  return (type & 0xF) == MB_YESNO ? g_resetYesNo : IDOK;
}

// WM_CLOSE messages that reached the main window, with their lParam.
std::vector<LPARAM> g_mainCloses;
// The procedure that RecordClose replaced. A test must store it anew for its own main window
// before any message arrives there.
WNDPROC g_mainProcedure = nullptr;
// Only watches: every message, WM_CLOSE included, still goes on to the former procedure, so the
// main window behaves as it would without the recording.
LRESULT CALLBACK RecordClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) g_mainCloses.push_back(lParam);
  return ::CallWindowProc(g_mainProcedure, window, message, wParam, lParam);
}

// Reads the simulator's own data file from the source tree, so the tests answer with the same text
// as the simulator's data.
std::string ResetSimAnswer(const std::string& code) {
  return testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt");
}
const char kResetRefused[] = "@code=HJ9999\nrsp_msg=短信验证码错误\n";

class AccountWindows : public ::testing::Test {
 protected:
  // The order matters: the server must be running before its address goes into the client folder,
  // and the presenter must be in place before the login, so that a box shown on the way is
  // recorded and not left waiting for a user.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.Answer("K003", ResetSimAnswer("K003"));
    // K004 gets the K003 data file too; the reset window accepts it as a success, as the end of
    // the fund reset test shows.
    m_server.Answer("K004", ResetSimAnswer("K003"));
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    g_resetBoxes.clear();
    g_mainCloses.clear();
    g_resetYesNo = IDYES;
    g_showBoxes = false;
    SetShellMessageBoxPresenter(&ResetAnswerByKind);
    shelltest::LogIn(m_server);
    // A fatal assertion inside LogIn only leaves that helper, so SetUp has to ask for it before
    // installing windows on a failed login.
    if (HasFatalFailure()) return;
    InstallAccountMoneyWindows();
  }
  void TearDown() override {
    UninstallAccountMoneyWindows();
    SetShellMessageBoxPresenter(nullptr);
    MessageBoxStandIn::Reset();
  }
  // An ASSERT in the body returns from the lambda alone; statements placed after Run in a test
  // would still be executed.
  void Run(const std::function<void(CCorvaneDlg&)>& body) { EXPECT_TRUE(shelltest::RunInMainWindow(body)); }
  // SendMessage returns only after the command was handled, so the window can be looked up at
  // once. The result is null when no window is registered for the command or when it has another
  // type, so callers check it first.
  template <class Window>
  static Window* Open(CCorvaneDlg& main, int command) {
    main.SendMessage(WM_COMMAND, command, 0);
    return dynamic_cast<Window*>(main.FindCmdWnd(command));
  }
  // Sends the notification straight to the dialog, which works even on a disabled button. A click
  // therefore proves nothing about the button's state; tests use Enabled for that.
  static void Click(CWnd* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static bool Enabled(CWnd* dialog, int id) { return ::IsWindowEnabled(dialog->GetDlgItem(id)->m_hWnd) != FALSE; }
  static std::string Text(CWnd* dialog, int id) { return platform::test::Text(dialog->GetDlgItem(id)->m_hWnd); }
  // Types character by character through WM_CHAR instead of setting the text. The edit is cleared
  // first, or a second password would be appended to the first. The id must belong to a COskEdit,
  // since the cast is unchecked.
  static void TypePassword(CWnd* dialog, int id, const std::string& password) {
    auto* edit = static_cast<COskEdit*>(dialog->GetDlgItem(id));
    edit->ClearText();
    for (unsigned char ch : password) edit->SendMessage(WM_CHAR, ch, 1);
  }
  // Sets an edit's text and tells the window as the edit would.
  static void SetText(CWnd* dialog, int id, const std::string& text) {
    dialog->SetDlgItemText(id, text.c_str());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  // Gives a four-digit code that surely differs from the one passed in: "0000" yields "1111" and
  // everything else yields "0000".
  static std::string Wrong(const std::string& code) { return code == "0000" ? "1111" : "0000"; }

  // Declared before the folder, so it is destroyed after it: members go in reverse order.
  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
};

TEST_F(AccountWindows, TheFundResetChecksInOrderAndSendsOnceWithTheDigest) {
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CResetFundPwdDlg>(main, kResetFundPwdCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, IDC_RF_ACCT_NO), CAppContext::Instance().GetAcctNo());
    const std::string captcha = window->Captcha().GetCode();
    // Wrong returns four characters, so with this length a wrong captcha fails by its content and
    // not by its size.
    ASSERT_EQ(captcha.size(), 4u);
    // From the second row on, each row gets past the checks before it and fails at the next. The
    // third password has 17 characters, one over the limit; "ab15xxx" has a valid length but
    // repeats x three times; "ab123x" and "ab321x" show that rising and falling runs are both
    // refused. A focus of 0 means the focus is not checked.
    struct Case {
      const char* password;
      const char* confirmation;
      bool rightCaptcha;
      const char* code;
      const char* message;
      int focus;
    } cases[] = {
        {"", "", true, "1", "请输入资金密码", 0},
        {"ab15xy", "", true, "1", "请输入重置资金密码", 0},
        {"ab15xyab15xyab15x", "ab15xyab15xyab15x", true, "1", "密码长度必须为6-16位", IDC_RF_NEW},
        {"ab15xxx", "ab15xxx", true, "1", "密码不能连续3位相同", 0},
        {"ab123x", "ab123x", true, "1", "密码不能为3位连续数字", 0},
        {"ab321x", "ab321x", true, "1", "密码不能为3位连续数字", 0},
        {"ab15xy", "ab15xz", true, "1", "新密码和确认密码不一致", 0},
        {"ab15xy", "ab15xy", false, "", "验证码不正确", IDC_RF_CAPTCHA},  // the code is not looked at
        {"ab15xy", "ab15xy", true, "", "请输入手机验证码", 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      TypePassword(window, IDC_RF_NEW, c.password);
      TypePassword(window, IDC_RF_CONFIRM, c.confirmation);
      // Read again for every row, so the row holds whether or not the failed try before it drew a
      // new captcha.
      const std::string shown = window->Captcha().GetCode();
      window->SetDlgItemText(IDC_RF_CAPTCHA, (c.rightCaptcha ? shown : Wrong(shown)).c_str());
      window->SetDlgItemText(IDC_RF_CODE, c.code);
      // Puts the focus on the button first, so finding it in an edit afterwards shows that the
      // window moved it there.
      window->GetDlgItem(IDOK)->SetFocus();
      g_resetBoxes.clear();
      Click(window, IDOK);
      ASSERT_EQ(g_resetBoxes.size(), 1u);
      EXPECT_EQ(g_resetBoxes[0].text, c.message);
      EXPECT_EQ(g_resetBoxes[0].caption, "提示");
      if (c.focus != 0) {
        EXPECT_EQ(::GetFocus(), window->GetDlgItem(c.focus)->m_hWnd);
      }
      if (!c.rightCaptcha) {
        EXPECT_EQ(Text(window, IDC_RF_CAPTCHA), "");
      }
    }
    // Covers all the rows above: none of the failed checks let a request out.
    EXPECT_TRUE(m_server.Requests("K004").empty());

    // The code button counts with plain numbers.
    Click(window, IDC_RF_GET_CODE);
    // The phone code is asked for with K003 and flag 2, although the reset itself goes out as
    // K004.
    EXPECT_EQ(RequestField(m_server.Requests("K003").back(), "oper_flag"), "2");
    // A timer message sent by hand stands for one tick, so the test need not wait a second for the
    // caption.
    window->SendMessage(WM_TIMER, CPhoneCodeRequester::kTimerId, 0);
    EXPECT_EQ(Text(window, IDC_RF_GET_CODE), "120");

    // A refused reset says so and still closes the window.
    m_server.Answer("K004", kResetRefused);
    TypePassword(window, IDC_RF_NEW, "ab15xy");
    TypePassword(window, IDC_RF_CONFIRM, "ab15xy");
    window->SetDlgItemText(IDC_RF_CAPTCHA, window->Captcha().GetCode().c_str());
    window->SetDlgItemText(IDC_RF_CODE, "246810");
    g_resetBoxes.clear();
    Click(window, IDOK);
    const auto sent = m_server.Requests("K004");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(RequestField(sent[0], "oper_flag"), "3");
    // The password travels as the digest of its six bytes, never as typed.
    EXPECT_EQ(RequestField(sent[0], "exch_pwd"), MD5::ToMD5("ab15xy", 6));
    EXPECT_EQ(RequestField(sent[0], "dy_password"), "246810");
    EXPECT_EQ(RequestField(sent[0], "acct_no"), CAppContext::Instance().GetAcctNo());
    ASSERT_FALSE(g_resetBoxes.empty());
    EXPECT_EQ(g_resetBoxes.back().text, "资金密码重置失败，失败信息：短信验证码错误");
    EXPECT_EQ(main.FindCmdWnd(kResetFundPwdCommand), nullptr);

    // A successful one closes it too.
    m_server.Answer("K004", ResetSimAnswer("K003"));
    // The first window is gone after the refusal, so the old pointer must not be used again and
    // the window is opened anew.
    window = Open<CResetFundPwdDlg>(main, kResetFundPwdCommand);
    ASSERT_NE(window, nullptr);
    TypePassword(window, IDC_RF_NEW, "ab15xy");
    TypePassword(window, IDC_RF_CONFIRM, "ab15xy");
    window->SetDlgItemText(IDC_RF_CAPTCHA, window->Captcha().GetCode().c_str());
    window->SetDlgItemText(IDC_RF_CODE, "246810");
    Click(window, IDOK);
    EXPECT_EQ(m_server.Requests("K004").size(), 2u);
    EXPECT_EQ(g_resetBoxes.back().text, "资金密码重置成功，请使用新资金密码进行操作。");
    EXPECT_EQ(main.FindCmdWnd(kResetFundPwdCommand), nullptr);
  });
}

TEST_F(AccountWindows, TheCaptchaGatesTheCodeButtonOfTheClosingWindow) {
  Run([&](CCorvaneDlg& main) {
    auto* window = Open<CCloseAcctDlg>(main, kCloseAcctCommand);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text(window, IDOK), "销户");
    EXPECT_FALSE(Enabled(window, IDC_CA_GET_CODE));
    EXPECT_FALSE(Enabled(window, IDC_CA_ACCT_NO));
    const std::string code = window->Captcha().GetCode();
    SetText(window, IDC_CA_CAPTCHA, code);
    EXPECT_TRUE(Enabled(window, IDC_CA_GET_CODE));
    SetText(window, IDC_CA_CAPTCHA, Wrong(code));
    EXPECT_FALSE(Enabled(window, IDC_CA_GET_CODE));
    SetText(window, IDC_CA_CAPTCHA, code);
    Click(window, IDC_CA_GET_CODE);
    const auto asked = m_server.Requests("K003");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(RequestField(asked[0], "oper_flag"), "2");
    EXPECT_EQ(RequestField(asked[0], "acct_no"), CAppContext::Instance().GetAcctNo());
    EXPECT_EQ(Text(window, IDC_CA_GET_CODE), "等待120秒");
    // While counting, captcha changes leave the button alone.
    SetText(window, IDC_CA_CAPTCHA, code);
    EXPECT_FALSE(Enabled(window, IDC_CA_GET_CODE));
    // Plays the whole countdown without waiting two minutes. The captcha edit still holds the
    // right code, so the button comes back enabled; the wrong code typed next shows that the
    // captcha gates it again.
    for (int i = 0; i < 120; ++i) window->SendMessage(WM_TIMER, CPhoneCodeRequester::kTimerId, 0);
    EXPECT_TRUE(Enabled(window, IDC_CA_GET_CODE));
    EXPECT_EQ(Text(window, IDC_CA_GET_CODE), kGetCodeCaption);
    SetText(window, IDC_CA_CAPTCHA, Wrong(code));
    EXPECT_FALSE(Enabled(window, IDC_CA_GET_CODE));
  });
}

TEST_F(AccountWindows, AClosingIsConfirmedSentWithDigestsAndEndsTheClient) {
  Run([&](CCorvaneDlg& main) {
    // Hooks the main window before the closing window opens, so no WM_CLOSE can be missed.
    g_mainProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(main.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordClose)));
    auto* window = Open<CCloseAcctDlg>(main, kCloseAcctCommand);
    ASSERT_NE(window, nullptr);
    struct Case {
      const char* login;
      const char* fund;
      const char* code;
      bool rightCaptcha;
      const char* message;
    } cases[] = {
        {"", "f1", "1", true, "请输入登录密码"},
        {"l1", "", "1", true, "请输入资金密码"},
        {"l1", "f1", "", true, "请输入手机验证码"},
        {"l1", "f1", "1", false, "验证码输入错误"},
    };
    // Each row spoils exactly one of the four inputs and keeps the others filled, so the message
    // can be traced to that input.
    for (const Case& c : cases) {
      window->SetDlgItemText(IDC_CA_LOGIN_PWD, c.login);
      window->SetDlgItemText(IDC_CA_FUND_PWD, c.fund);
      window->SetDlgItemText(IDC_CA_CODE, c.code);
      const std::string shown = window->Captcha().GetCode();
      window->SetDlgItemText(IDC_CA_CAPTCHA, (c.rightCaptcha ? shown : Wrong(shown)).c_str());
      g_resetBoxes.clear();
      Click(window, IDOK);
      ASSERT_EQ(g_resetBoxes.size(), 1u);
      EXPECT_EQ(g_resetBoxes[0].text, c.message);
      EXPECT_EQ(g_resetBoxes[0].caption, "信息输入错误");
    }
    window->SetDlgItemText(IDC_CA_LOGIN_PWD, "login88");
    window->SetDlgItemText(IDC_CA_FUND_PWD, "fund88");
    window->SetDlgItemText(IDC_CA_CODE, "123456");
    window->SetDlgItemText(IDC_CA_CAPTCHA, window->Captcha().GetCode().c_str());
    // No sends nothing and keeps the window.
    g_resetYesNo = IDNO;
    Click(window, IDOK);
    EXPECT_EQ(g_resetBoxes.back().text, "请确认已出金资金已经到账，是否立即销户？");
    // Holds for the rows above as well as for the answer No, since K003 has not been sent by this
    // test until now.
    EXPECT_TRUE(m_server.Requests("K003").empty());
    // A refused closing keeps the window and the inputs.
    g_resetYesNo = IDYES;
    m_server.Answer("K003", kResetRefused);
    Click(window, IDOK);
    EXPECT_EQ(g_resetBoxes.back().text, "销户失败,失败信息：短信验证码错误");
    // Compares with the same pointer: the window was kept, not closed and opened again. The next
    // click relies on this, as it reuses the inputs without typing them anew.
    EXPECT_EQ(main.FindCmdWnd(kCloseAcctCommand), window);
    EXPECT_TRUE(g_mainCloses.empty());

    m_server.Answer("K003", ResetSimAnswer("K003"));
    Click(window, IDOK);
    const auto sent = m_server.Requests("K003");
    // The first request is the refused one and the second the accepted one; the click answered
    // with No added none.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(RequestField(sent[1], "oper_flag"), "1");
    EXPECT_EQ(RequestField(sent[1], "exch_pwd"), MD5::ToMD5("login88", 7));
    EXPECT_EQ(RequestField(sent[1], "fund_pwd"), MD5::ToMD5("fund88", 6));
    EXPECT_EQ(RequestField(sent[1], "dy_password"), "123456");
    bool told = false;
    // Searches every box recorded since the last row of checks, so the test does not depend on
    // this box being the last one shown.
    for (const ResetBox& box : g_resetBoxes) told = told || box.text == "您的账户已注销，若仍需交易，请重新申请账号";
    EXPECT_TRUE(told);
    // Exactly one close arrived, after the accepted request, and it carries 4 as its lParam.
    ASSERT_EQ(g_mainCloses.size(), 1u);
    EXPECT_EQ(g_mainCloses[0], 4);
  });
}

TEST_F(AccountWindows, ASettlementOnlyClosesItsWindow) {
  // Set before the main window runs, so that every box in this test is also briefly a real window.
  g_showBoxes = true;
  Run([&](CCorvaneDlg& main) {
    g_mainProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(main.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordClose)));
    struct Case {
      int command;
      const char* title;
      const char* success;
    } cases[] = {
        {kCloseAcctInterestCommand, "销户结息",
         "销户结息成功！请客户先通过【出入金】功能清空资金后，方可进行【销户】操作。"},
        {kCardChangeInterestCommand, "结息",
         "结息成功！请客户先通过【出入金】功能清空资金后，方可进行银行卡维护操作。"},
    };
    // Both commands open the same window class; the command decides the title, the warning on
    // opening and the success text, while the button caption and the request flag are the same.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      g_resetBoxes.clear();
      auto* window = Open<CCloseAcctDlg>(main, c.command);
      ASSERT_NE(window, nullptr);
      // The card change's warning comes before the window can be used.
      if (c.command == kCardChangeInterestCommand) {
        ASSERT_EQ(g_resetBoxes.size(), 1u);
        EXPECT_EQ(g_resetBoxes[0].text, "进行他行卡变更或解绑时系统提示需要做账户结息操作时才可以处理，不可随意操作！");
      } else {
        EXPECT_TRUE(g_resetBoxes.empty());
      }
      EXPECT_EQ(Text(window, IDOK), "结息");
      CString title;
      window->GetWindowText(title);
      EXPECT_EQ(std::string(title.GetString()), c.title);
      window->SetDlgItemText(IDC_CA_LOGIN_PWD, "login88");
      window->SetDlgItemText(IDC_CA_FUND_PWD, "fund88");
      window->SetDlgItemText(IDC_CA_CODE, "123456");
      window->SetDlgItemText(IDC_CA_CAPTCHA, window->Captcha().GetCode().c_str());
      Click(window, IDOK);
      // Flag 3 marks a settlement, where the closing test saw 1 for a closing and 2 for a code
      // request, all under K003.
      EXPECT_EQ(RequestField(m_server.Requests("K003").back(), "oper_flag"), "3");
      EXPECT_EQ(g_resetBoxes.back().text, c.success);
      EXPECT_EQ(main.FindCmdWnd(c.command), nullptr);
    }
    // Checked after both commands, so neither settlement asked the main window to close.
    EXPECT_TRUE(g_mainCloses.empty());
  });
}

// Each non-empty password of K003 travels as its digest, also when the
// other one is empty.
TEST_F(AccountWindows, AClosingRequestDigestsEachFilledPasswordAlone) {
  struct Case {
    const char* login;
    const char* fund;
  } cases[] = {{"", "fund88"}, {"login88", ""}};
  // Calls the handler without a window, because the closing window refuses an empty password and
  // could never send such a request.
  for (const Case& c : cases) {
    ReqCloseAccount req;
    req.oper_flag = 1;
    req.acct_no = CAppContext::Instance().GetAcctNo();
    req.exch_pwd = c.login;
    req.fund_pwd = c.fund;
    RspHeader rsp;
    ASSERT_EQ(CTradeHandler::Instance().CloseAccount(rsp, req, "销户", 3), 0) << m_server.Log();
    const std::string line = m_server.Requests("K003").back();
    // An empty password must stay empty: the MD5 of an empty string is itself a non-empty digest,
    // so hashing without this test would make a missing password look like a given one.
    auto expected = [](const std::string& plain) {
      return plain.empty() ? plain : MD5::ToMD5(plain.data(), unsigned(plain.size()));
    };
    EXPECT_EQ(RequestField(line, "exch_pwd"), expected(c.login));
    EXPECT_EQ(RequestField(line, "fund_pwd"), expected(c.fund));
  }
}

}  // namespace
