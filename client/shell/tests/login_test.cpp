// The login dialog against the trading server on loopback, driven by
// synthesised keyboard and mouse input: K010, 8006 with the typed code and
// the picture's serial, 8001 with the password's MD5 digest; a refused login
// shows the server's text and renews the picture; cancel ends the dialog;
// the direct login mode sends no 8006; the input check stops bad input; the
// password lives in the protected edit only; the forgotten-password dialog
// and the account-opening pages open from the dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/TipsStore.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/LoginDlg.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ShellResource.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/user_test.h"
#include "support.h"

#include "client/shell/tests/AccountServicesControl.h"

using namespace testsupport;
using platform::test::Click;
using platform::test::FindControl;
using shelltest::Has;

namespace {
const char kPassword[] = "demo1234";
constexpr int kIdlesBeforeGivingUp = 200;
// A step still waiting after this long is given up (the dialog cancelled),
// so a lost answer fails the test rather than hanging it.
constexpr std::chrono::seconds kStepPatience{120};
const char kDigest[] = "6e9bece1914809fb8493146417e722f6";

void TypeInto(HWND dialog, int id, const std::string& text) {
  SetWindowText(FindControl(dialog, id), "");
  Click(FindControl(dialog, id));
  platform::test::Type(text.c_str());
}

class LoginDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start()) << "tradesrv could not be started";
    m_server.Answer("K010", shelltest::DemoAnswer("K010"));
    m_server.Answer("8001", shelltest::DemoAnswer("8001"));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDOK);
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
  }
  // Runs the dialog; `steps` are taken one per idle of its modal loop, each
  // once its condition (when given) holds.
  int Run(std::vector<std::function<bool(CLoginDlg&, HWND)>> steps) {
    CLoginDlg dialog;
    size_t next = 0;
    int idlesAfterSteps = 0;
    auto stepSince = std::chrono::steady_clock::now();
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != dialog.GetSafeHwnd()) return;
      if (next < steps.size() && std::chrono::steady_clock::now() - stepSince > kStepPatience) {
        ADD_FAILURE() << "step " << next << " still waited after " << kStepPatience.count() << " s";
        next = steps.size();
        idlesAfterSteps = kIdlesBeforeGivingUp;
        ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      if (next >= steps.size()) {
        // A dialog that stays open after the last step is given up.
        if (++idlesAfterSteps == kIdlesBeforeGivingUp) {
          ADD_FAILURE() << "the dialog stayed open";
          ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
        }
        return;
      }
      if (steps[next](dialog, modal)) {
        ++next;
        stepSince = std::chrono::steady_clock::now();
      }
    });
    // Timers keep the loop coming back to idle while a step waits.
    const UINT_PTR tick = SetTimer(nullptr, 0, 50, nullptr);
    const int result = static_cast<int>(dialog.DoModal());
    KillTimer(nullptr, tick);
    platform::test::SetModalHandler({});
    m_serial = dialog.GetSerialNo();
    return result;
  }
  static bool TypeAndLogin(CLoginDlg& dialog, HWND modal, const std::string& user, const std::string& password,
                           const std::string& code) {
    if (dialog.GetSerialNo().empty()) return false;  // the picture is still on its way
    TypeInto(modal, IDC_LOGIN_ACCOUNT, user);
    TypeInto(modal, IDC_LOGIN_PASSWORD, password);
    TypeInto(modal, IDC_LOGIN_CODE, code);
    Click(FindControl(modal, IDOK));
    return true;
  }
  static bool Cancel(HWND modal) {
    Click(FindControl(modal, IDCANCEL));
    return true;
  }

  shelltest::Server m_server;
  std::string m_serial;
};

TEST_F(LoginDialog, LogsInThroughTheWholeRoad) {
  shelltest::ClientFolder folder(m_server.Address());
  const int result = Run({[](CLoginDlg& d, HWND m) { return TypeAndLogin(d, m, "demo01", kPassword, "8341"); }});
  ASSERT_EQ(result, IDOK) << m_server.Log();
  EXPECT_EQ(CTradeHandler::HashPassword(kPassword, false), kDigest);

  const auto captcha = m_server.Requests("K010");
  const auto auth = m_server.Requests("8006");
  const auto login = m_server.Requests("8001");
  ASSERT_GE(captcha.size(), 1u) << m_server.Log();
  ASSERT_EQ(auth.size(), 1u) << m_server.Log();
  ASSERT_EQ(login.size(), 1u) << m_server.Log();
  EXPECT_TRUE(Has(captcha[0], "#oper_flag=1#")) << captcha[0];
  EXPECT_TRUE(Has(auth[0], "#validate_code=8341#")) << auth[0];
  EXPECT_TRUE(Has(auth[0], "#validate_no=" + m_serial + "#")) << auth[0];
  EXPECT_TRUE(Has(auth[0], "#user_pwd=" + std::string(kDigest) + "#")) << auth[0];
  EXPECT_TRUE(Has(auth[0], "#user_id_type=1#")) << auth[0];
  EXPECT_TRUE(Has(login[0], "#user_pwd=" + std::string(kDigest) + "#")) << login[0];
  EXPECT_FALSE(Has(m_server.Log(), kPassword)) << "the password travels as its digest only";
  EXPECT_LT(m_server.Log().find(auth[0]), m_server.Log().find(login[0]));

  // The account and login type are remembered; the previous login is told.
  const std::string user = ReadFile(folder.File("config_user.ini"));
  EXPECT_TRUE(Has(user, "UserName=demo01")) << user;
  EXPECT_TRUE(Has(user, "LoginTypeIndex=0")) << user;
  EXPECT_EQ(MessageBoxStandIn::LastCaption(), "登录");
  EXPECT_TRUE(Has(MessageBoxStandIn::LastText(), "上次登录IP地址：127.0.0.1")) << MessageBoxStandIn::LastText();
  EXPECT_EQ(CAppContext::Instance().GetUserName(), "演示客户");
}

TEST_F(LoginDialog, ARefusedLoginShowsTheServersTextAndRenewsThePicture) {
  shelltest::ClientFolder folder(m_server.Address());
  m_server.Answer("8001", "@code=HJ9999\nrsp_msg=用户密码错误\n");
  size_t picturesBefore = 0;
  PromptMsg earlier;
  earlier.title = "before the attempt";
  const int result = Run({[&](CLoginDlg& d, HWND m) {
                            CTipsStore::Instance().Add(earlier);
                            return TypeAndLogin(d, m, "demo01", kPassword, "8341");
                          },
                          [&](CLoginDlg&, HWND m) {
                            picturesBefore = m_server.Requests("K010").size();
                            EXPECT_EQ(MessageBoxStandIn::LastCaption(), "登录失败");
                            EXPECT_EQ(MessageBoxStandIn::LastText(), "\r\n提示信息：用户密码错误\r\n");
                            // Like every box of the client, owned by the window in front.
                            EXPECT_EQ(MessageBoxStandIn::LastOwner(), m);
                            EXPECT_EQ(CTipsStore::Instance().GetCount(), 0) << "the attempt's prompts are dropped";
                            EXPECT_EQ(platform::test::Text(FindControl(m, IDC_LOGIN_PASSWORD)), "")
                                << "the password is cleared";
                            EXPECT_EQ(platform::test::Text(FindControl(m, IDC_LOGIN_CODE)), "");
                            return Cancel(m);
                          }});
  EXPECT_EQ(result, IDCANCEL);
  // The initial picture, the one at the sixth password character and the
  // renewal after the refusal.
  EXPECT_EQ(picturesBefore, 3u) << m_server.Log();
  EXPECT_EQ(m_server.Requests("8001").size(), 1u);
  EXPECT_TRUE(Has(ReadFile(folder.File("config_user.ini")), "UserName=") == false)
      << "nothing of a refused login is remembered";
}

// Every message box the dialog asks for, text and caption.
std::vector<std::pair<std::string, std::string>> g_boxes;
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  g_boxes.emplace_back(text, caption);
  return IDOK;
}

// An exchange that refuses the connection, and one that takes it and never
// answers: the picture and the login fail with the reason told, nothing is
// remembered, and once the exchange serves again the same window fetches a
// picture and logs in.
TEST_F(LoginDialog, AnExchangeThatRefusesOrNeverAnswersIsToldAndTheWindowLogsInOnceItServes) {
  shelltest::Server exchange;
  ASSERT_TRUE(exchange.Start(true));
  exchange.Answer("K010", shelltest::DemoAnswer("K010"));
  exchange.Answer("8001", shelltest::DemoAnswer("8001"));
  CConfigMgr::Instance().m_Timeout = 1;
  const struct {
    const char* name;
    const char* away;
    const char* back;
    const char* reason;
  } cases[] = {{"refused", "refuse", "accept", "网络异常"},
               {"never answered", "fault stall", "fault none", "服务器无响应"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shelltest::ClientFolder folder(exchange.Address());
    ASSERT_EQ(exchange.Cmd(c.away).substr(0, 2), "OK");
    g_boxes.clear();
    SetShellMessageBoxPresenter(&RecordBox);
    const size_t loginsBefore = exchange.Requests("8001").size();
    const int result = Run({[&](CLoginDlg&, HWND m) {
                              // The first picture's failure is told.
                              if (g_boxes.empty()) return false;
                              TypeInto(m, IDC_LOGIN_ACCOUNT, "demo01");
                              TypeInto(m, IDC_LOGIN_PASSWORD, kPassword);
                              TypeInto(m, IDC_LOGIN_CODE, "8341");
                              Click(FindControl(m, IDOK));
                              return true;
                            },
                            [&](CLoginDlg& d, HWND m) {
                              bool told = false;
                              for (const auto& box : g_boxes)
                                told = told || (box.first == c.reason && box.second == "登录失败");
                              EXPECT_TRUE(told) << "the login's failure with its reason";
                              EXPECT_EQ(g_boxes.front().first, std::string("获取验证码失败，失败信息：") + c.reason);
                              EXPECT_TRUE(d.GetSerialNo().empty());
                              EXPECT_TRUE(IsWindowEnabled(m));
                              EXPECT_EQ(exchange.Cmd(c.back).substr(0, 2), "OK");
                              Click(FindControl(m, IDC_LOGIN_REFRESH));
                              return true;
                            },
                            [](CLoginDlg& d, HWND m) { return TypeAndLogin(d, m, "demo01", kPassword, "8341"); }});
    SetShellMessageBoxPresenter(nullptr);
    EXPECT_EQ(result, IDOK) << exchange.Log();
    EXPECT_EQ(exchange.Requests("8001").size(), loginsBefore + 1) << "one login, once the exchange serves";
  }
}

TEST_F(LoginDialog, TheInputCheckStopsBadInputBeforeAnythingIsSent) {
  shelltest::ClientFolder folder(m_server.Address());
  struct {
    const char* name;
    const char* user;
    const char* password;
    const char* code;
    const char* text;
    const char* caption;
  } rows[] = {
      {"no account", "", "demo1234", "8341", "请输入用户名！", "提示"},
      {"no password", "demo01", "", "8341", "请输入密码！", "提示"},
      {"five characters", "demo01", "12345", "8341", "密码长度必须在6-16位之间！", "登录失败"},
      {"no code", "demo01", "demo1234", "", "请输入验证码", "提示"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MessageBoxStandIn::Reset();
    const int result = Run({[&](CLoginDlg& d, HWND m) { return TypeAndLogin(d, m, row.user, row.password, row.code); },
                            [](CLoginDlg&, HWND m) { return Cancel(m); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(MessageBoxStandIn::LastText(), row.text);
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), row.caption);
    EXPECT_GE(MessageBoxStandIn::Count(), 1);
  }
  EXPECT_TRUE(m_server.Requests("8006").empty()) << m_server.Log();
  EXPECT_TRUE(m_server.Requests("8001").empty());
}

TEST_F(LoginDialog, AServerListThatCannotBeDecipheredStopsTheAttempt) {
  shelltest::ClientFolder folder(m_server.Address());
  WriteFile(folder.File("config.ini"), "[info]\nip_info=00009999abcdef\n");
  const int result = Run({[](CLoginDlg&, HWND m) {
                            // The first picture's attempt has failed already.
                            if (MessageBoxStandIn::LastText() != "地址解密失败") return false;
                            MessageBoxStandIn::Reset();
                            TypeInto(m, IDC_LOGIN_ACCOUNT, "demo01");
                            TypeInto(m, IDC_LOGIN_PASSWORD, kPassword);
                            TypeInto(m, IDC_LOGIN_CODE, "8341");
                            Click(FindControl(m, IDOK));
                            return true;
                          },
                          [](CLoginDlg&, HWND m) { return Cancel(m); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "地址解密失败");
  EXPECT_TRUE(m_server.Requests("K010").empty()) << m_server.Log();
  EXPECT_TRUE(m_server.Requests("8006").empty());
  EXPECT_TRUE(m_server.Requests("8001").empty());
}

TEST_F(LoginDialog, ThePasswordLivesInTheProtectedEditOnly) {
  shelltest::ClientFolder folder(m_server.Address());
  const int result = Run({[](CLoginDlg& d, HWND m) {
                            if (d.GetSerialNo().empty()) return false;
                            TypeInto(m, IDC_LOGIN_PASSWORD, kPassword);
                            EXPECT_EQ(d.GetPasswordEdit().GetCharCount(), 8);
                            EXPECT_EQ(platform::test::Text(FindControl(m, IDC_LOGIN_PASSWORD)), "********");
                            CString password;
                            d.GetPasswordEdit().GetPassword(password);
                            EXPECT_EQ(std::string(password.GetString()), kPassword);
                            return true;
                          },
                          [](CLoginDlg&, HWND m) { return Cancel(m); }});
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(LoginDialog, ForgottenPasswordAndAccountOpeningPagesRunWhileEachCompletes) {
  shelltest::ClientFolder folder(m_server.Address());
  struct {
    const char* name;
    std::vector<int> answers;
    std::vector<int> pagesRun;
  } rows[] = {
      {"the first page declines", {IDCANCEL}, {0}},
      {"the third page declines", {IDOK, IDOK, IDCANCEL, IDOK}, {0, 1, 2}},
      {"every page completes", std::vector<int>(7, IDOK), {0, 1, 2, 3, 4, 5, 6}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AccountServicesControl::Reset();
    AccountServicesControl::SetPageAnswers(row.answers);
    const int result = Run({[](CLoginDlg& d, HWND m) {
                              if (d.GetSerialNo().empty()) return false;
                              Click(FindControl(m, IDC_LOGIN_FORGOT));
                              Click(FindControl(m, IDC_LOGIN_OPEN_ACCOUNT));
                              return true;
                            },
                            [](CLoginDlg&, HWND m) { return Cancel(m); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(AccountServicesControl::ResetPasswordRuns(), 1);
    EXPECT_EQ(AccountServicesControl::PagesRun(), row.pagesRun);
  }
  AccountServicesControl::Reset();
}

// The account takes the length limit of the chosen login type: the trade
// code (type "1") 14 letters and digits, the fund account (type "2") 32.
// Sixteen characters are refused on leaving the account under the first
// and taken under the second; a change of the type by the keyboard empties
// the account.
TEST_F(LoginDialog, TheAccountTakesTheLengthOfTheChosenLoginType) {
  shelltest::ClientFolder folder(m_server.Address());
  const std::string typed = "ab12cd34ef56gh78";
  std::vector<std::string> refusals;
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    refusals.push_back(text);
    return IDOK;
  });
  size_t refusedUnderCode = 0, beforeFund = 0;
  int typeSelected = -1;
  std::string afterChange, kept;
  auto typeAndLeave = [&](HWND m) {
    TypeInto(m, IDC_LOGIN_ACCOUNT, typed);
    Click(FindControl(m, IDC_LOGIN_CODE));
  };
  const int result = Run({[&](CLoginDlg& d, HWND m) {
                            if (d.GetSerialNo().empty()) return false;
                            typeAndLeave(m);
                            return true;
                          },
                          [&](CLoginDlg&, HWND m) {
                            refusedUnderCode = refusals.size();
                            // The closed list takes the next type with Down.
                            ::SetFocus(FindControl(m, IDC_LOGIN_TYPE));
                            platform::test::Key(VK_DOWN);
                            return true;
                          },
                          [&](CLoginDlg&, HWND m) {
                            typeSelected =
                                static_cast<int>(::SendMessage(FindControl(m, IDC_LOGIN_TYPE), CB_GETCURSEL, 0, 0));
                            afterChange = platform::test::Text(FindControl(m, IDC_LOGIN_ACCOUNT));
                            beforeFund = refusals.size();
                            typeAndLeave(m);
                            return true;
                          },
                          [&](CLoginDlg&, HWND m) {
                            kept = platform::test::Text(FindControl(m, IDC_LOGIN_ACCOUNT));
                            return Cancel(m);
                          }});
  platform::test::SetMessageBoxHandler({});
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(refusedUnderCode, 1u) << "sixteen are too many for the trade code";
  EXPECT_TRUE(Has(refusals[0], "14")) << refusals[0];
  EXPECT_EQ(typeSelected, 1) << "the fund account";
  EXPECT_EQ(afterChange, "") << "a new type empties the account";
  EXPECT_EQ(refusals.size(), beforeFund) << "sixteen are fine for the fund account";
  EXPECT_EQ(kept, typed);
}

namespace {
// A bitmap file of one colour.
std::string SolidBitmapFile(int width, int height, COLORREF colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string pixels(static_cast<size_t>(stride) * height, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      char* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
      p[0] = static_cast<char>(GetBValue(colour));
      p[1] = static_cast<char>(GetGValue(colour));
      p[2] = static_cast<char>(GetRValue(colour));
    }
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t size = 54 + static_cast<uint32_t>(pixels.size());
  return "BM" + u32(size) + u32(0) + u32(54) + u32(40) + u32(width) + u32(height) + u16(1) + u16(24) + u32(0) +
         u32(static_cast<uint32_t>(pixels.size())) + u32(2835) + u32(2835) + u32(0) + u32(0) + pixels;
}

// A pixel of a control, `dx` from its left (negative: from its right), in
// the middle of its height.
COLORREF ControlPixel(HWND control, int dx) {
  const RECT rc = platform::test::ScreenRect(control);
  const int x = dx >= 0 ? dx : rc.right - rc.left + dx;
  return platform::test::WindowPixel(control, x, (rc.bottom - rc.top) / 2);
}
}  // namespace

// The background picture: Res\bk_login.bmp of the program folder when it is
// there, stretched over the whole client area and seen behind the labels
// and the offline check box; without the file, the built-in picture.
TEST_F(LoginDialog, TheBackgroundPictureShowsBehindTheLabelsAndTheOfflineBox) {
  const COLORREF picture = RGB(200, 40, 40);
  {
    shelltest::ClientFolder folder(m_server.Address(), "ShowOffLine=1\n");
    mkdir(folder.File("Res").c_str(), 0755);
    WriteFile(folder.File("Res/bk_login.bmp"), SolidBitmapFile(8, 8, picture));
    bool fromFile = false;
    COLORREF corner = 0, label = 0, box = 0;
    const int result = Run({[&](CLoginDlg& d, HWND m) {
      fromFile = d.IsBackgroundFromFile();
      const RECT window = platform::test::ScreenRect(m);
      POINT origin{0, 0};
      ::ClientToScreen(m, &origin);
      corner = platform::test::WindowPixel(m, origin.x - window.left + 2, origin.y - window.top + 2);
      // The labels are right-aligned: their left end is background.
      label = ControlPixel(FindControl(m, IDC_LOGIN_CAPTION_USER), 1);
      box = ControlPixel(FindControl(m, IDC_LOGIN_OFFLINE), -2);
      return Cancel(m);
    }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(fromFile);
    EXPECT_EQ(corner, picture);
    EXPECT_EQ(label, picture) << "a label shows the picture behind it";
    EXPECT_EQ(box, picture) << "so does the offline check box";
  }
  shelltest::ClientFolder folder(m_server.Address());
  COLORREF corner = 0, expected = 1;
  const int result = Run({[&](CLoginDlg& d, HWND m) {
    EXPECT_FALSE(d.IsBackgroundFromFile());
    EXPECT_NE(d.GetBackground(), nullptr) << "the built-in picture";
    const RECT window = platform::test::ScreenRect(m);
    POINT origin{0, 0};
    ::ClientToScreen(m, &origin);
    corner = platform::test::WindowPixel(m, origin.x - window.left + 2, origin.y - window.top + 2);
    // Where the stretched built-in picture puts its first pixel.
    HDC screen = ::GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, d.GetBackground());
    expected = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return Cancel(m);
  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(corner, expected);
}

// The trading library keeps the direct mode for the rest of its process, so
// the direct login runs in a process of its own.
TEST_F(LoginDialog, DirectLoginModeSendsNoAuthentication) {
  const char* marker = "SHELL_DIRECT_LOGIN_PROCESS";
  if (!getenv(marker)) {
    EXPECT_TRUE(shelltest::RunInOwnProcess("LoginDialog.DirectLoginModeSendsNoAuthentication", marker))
        << "the direct-mode run failed (its output is above)";
    return;
  }
  const std::string port = std::to_string(m_server.Port());
  std::string row = "direct";
  for (int i = 0; i < 5; ++i) row += "ˇ127.0.0.1ˇ" + port;
  shelltest::ClientFolder folder(m_server.Address(),
                                 "login_mode=1\nhtm_server_list=server_name｜trans_ip｜trans_port｜query_ip｜"
                                 "query_port｜risk_trans_ip｜risk_trans_port｜broadcast_ip｜broadcast_port｜"
                                 "risk_broadcast_ip｜risk_broadcast_port｜∧" +
                                     row + "ˇ｜∧\n");
  const int result = Run({[](CLoginDlg& d, HWND m) { return TypeAndLogin(d, m, "demo02", kPassword, "8341"); }});
  EXPECT_EQ(result, IDOK) << m_server.Log();
  EXPECT_TRUE(m_server.Requests("8006").empty()) << m_server.Log();
  EXPECT_EQ(m_server.Requests("8001").size(), 1u) << m_server.Log();
}

}  // namespace

namespace {

// The login window in English: every text it shows comes from the English
// language file, a key the file lacks gives its Chinese default, and the
// login types take their English names; after the login the main window's
// menus and tabs take their texts from the same file, and the language is
// kept for the next start.
TEST_F(LoginDialog, TheEnglishLanguageFileLabelsTheLoginWindowAndThenTheMainWindow) {
  shelltest::ClientFolder folder(m_server.Address());
  mkdir(folder.File("English").c_str(), 0755);
  WriteFile(folder.File("English/Common.ini"),
            "[Login]\nLoginTitle=Trader login\nLoginType=Login by\nUserName=Account\nLoginPwd=Password\n"
            "Login=Log in\nExit=Quit\n[Menu]\nSystem=System\nOperation=Trading\n"
            "[Custom]\nTabTitleQt=Quotes\nTabTitleTrade=Order entry\n");
  WriteFile(folder.File("config_user.ini"), "[Language]\nLang=1\n");
  CConfigMgr::Instance().LoadUserOptions();
  ASSERT_EQ(CConfigMgr::Instance().GetLanguage(), 1);
  CMenuMgr::GetInstance().Clear();
  ASSERT_TRUE(CMenuMgr::GetInstance().LoadMenuFile(folder.File("Setting/Menu.xml")));

  const struct {
    int id;
    const char* text;
  } texts[] = {
      {0, "Trader login"},
      {IDC_LOGIN_CAPTION_TYPE, "Login by"},
      {IDC_LOGIN_CAPTION_USER, "Account"},
      {IDC_LOGIN_CAPTION_PASSWORD, "Password"},
      {IDC_LOGIN_CAPTION_CODE, "验证码"},
      {IDC_LOGIN_PROXY, "通讯设置"},
      {IDOK, "Log in"},
      {IDCANCEL, "Quit"},
  };
  const int result = Run({[&](CLoginDlg& d, HWND m) {
                            for (const auto& t : texts)
                              EXPECT_EQ(platform::test::Text(t.id ? FindControl(m, t.id) : m), t.text) << t.id;
                            char name[64] = "";
                            SendMessage(FindControl(m, IDC_LOGIN_TYPE), CB_GETLBTEXT, 0, LPARAM(name));
                            EXPECT_STREQ(name, "Trade code");
                            return true;
                          },
                          [](CLoginDlg& d, HWND m) { return TypeAndLogin(d, m, "demo01", kPassword, "8341"); }});
  ASSERT_EQ(result, IDOK) << m_server.Log();
  EXPECT_TRUE(Has(ReadFile(folder.File("config_user.ini")), "Lang=1"));

  const bool ran = shelltest::RunInMainWindow([](CCorvaneDlg& main) {
    const char* menus[] = {"System", "Trading", "数据查询"};
    for (int i = 0; i < 3; ++i) {
      std::string shown;
      int id = -1;
      EXPECT_TRUE(main.GetTitleBar().GetMenuBar().GetButtonText(i, shown, id));
      EXPECT_EQ(shown.substr(0, strlen(menus[i])), menus[i]) << shown;
    }
    EXPECT_EQ(PageKindTitle(0), "Quotes(F1)");
    EXPECT_EQ(PageKindTitle(1), "Order entry(F2)");
    EXPECT_EQ(PageKindTitle(2), "库存(F6)") << "a tab the file does not name";
  });
  EXPECT_TRUE(ran);
  CMenuMgr::GetInstance().Clear();
  CConfigMgr::Instance().SetLanguage(0);
}

}  // namespace
