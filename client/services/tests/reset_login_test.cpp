// The login password reset window run from the real login window's
// "忘记密码" against the simulated trading server: the trading API opened
// from config.ini (and refused for a server list that cannot be
// deciphered), the captcha gating the code button, the code request and the
// reset (K004 operations 2 and 1) with the login password rules.
#include "client/services/tests/AccountFixture.h"

#include "client/foundation/IniSection.h"
#include "client/foundation/MyLog.h"
#include "client/messages/TradePacket.h"
#include "client/services/AccountResource.h"
#include "client/services/AccountWizard.h"
#include "client/services/ResetLoginPwdDlg.h"
#include "client/shell/AccountServices.h"
#include "client/shell/CommSettings.h"
#include "client/shell/LoginDlg.h"
#include "client/shell/ServerList.h"
#include "client/shell/ShellResource.h"
#include "peers.h"
#include "utility/MD5.h"

using accounttest::AccountWindows;
using shelltest::RequestField;

namespace {

const char kResetLoginDone[] = "@code=00000000\nrsp_msg=操作成功\n";
const char kResetLoginRefused[] = "@code=HJ9999\nrsp_msg=证件信息不符\n";

std::string WrongCode(const std::string& code) { return code == "0000" ? "1111" : "0000"; }

class ResetLoginWindow : public AccountWindows {
 protected:
  void SetUp() override {
    Start(false);
    m_server.Answer("K010", shelltest::DemoAnswer("K010"));
    m_server.Answer("K004", kResetLoginDone);
    InstallAccountServicesWindows();
  }
  void TearDown() override {
    UninstallAccountServices();
    AccountWindows::TearDown();
  }
  void SetCertTypes(const std::string& value) {
    CConfigMgr& config = CConfigMgr::Instance();
    config.WriteIniString("OpenAccount", "CerType", config.GetSettingIniPath("Data"), value);
  }
  // Runs the login window, opens the reset window from its link and runs
  // `body` in it once; the login window is cancelled afterwards. The reset
  // window's result.
  int RunReset(const std::function<void(CResetLoginPwdDlg&)>& body, const std::function<void()>& beforeOpening = {}) {
    bool opened = false, ran = false;
    int idles = 0;
    platform::test::SetModalHandler([&](HWND m) {
      if (::GetDlgItem(m, IDC_LOGIN_FORGOT)) {
        auto* login = dynamic_cast<CLoginDlg*>(CWnd::FromHandlePermanent(m));
        if (!login || login->GetSerialNo().empty()) return;
        if (!opened) {
          opened = true;
          if (beforeOpening) beforeOpening();
          ::PostMessage(m, WM_COMMAND, MAKEWPARAM(IDC_LOGIN_FORGOT, STN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(m, IDC_LOGIN_FORGOT)));
        } else if (ran) {
          ::PostMessage(m, WM_COMMAND, IDCANCEL, 0);
        }
        return;
      }
      auto* reset = dynamic_cast<CResetLoginPwdDlg*>(CWnd::FromHandlePermanent(m));
      if (!reset) return;
      if (!ran) {
        ran = true;
        body(*reset);
      } else if (++idles == 50) {
        ::EndDialog(m, IDABORT);
      }
    });
    m_result = 0;
    CLoginDlg login;
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    login.DoModal();
    KillTimer(nullptr, tick);
    platform::test::SetModalHandler({});
    EXPECT_TRUE(ran);
    return m_result;
  }
  static void Set(CWnd* dialog, int id, const char* text) { dialog->SetDlgItemText(id, text); }
  static void TypeCaptcha(CResetLoginPwdDlg& dialog, const std::string& text) {
    dialog.SetDlgItemText(IDC_RL_CAPTCHA, text.c_str());
  }
  int m_result = 0;
};

TEST_F(ResetLoginWindow, TheCaptchaGatesTheCodeAndTheResetSendsTheDigestOnce) {
  SetCertTypes("cert_id｜cert_name｜∧1ˇ身份证ˇ｜2ˇ护照ˇ｜");
  RunReset([&](CResetLoginPwdDlg& w) {
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(platform::test::Text(w.m_hWnd), "登录密码重置");
    EXPECT_EQ(Text(&w, IDC_RL_CERT_TYPE), "身份证");
    EXPECT_FALSE(Enabled(&w, IDC_RL_GET_CODE));
    EXPECT_FALSE(Visible(&w, IDC_RL_ACCT_NO));
    const std::string captcha = w.Captcha().GetCode();
    TypeCaptcha(w, captcha);
    EXPECT_TRUE(Enabled(&w, IDC_RL_GET_CODE));
    TypeCaptcha(w, WrongCode(captcha));
    EXPECT_FALSE(Enabled(&w, IDC_RL_GET_CODE));
    TypeCaptcha(w, captcha);

    // The code request checks its inputs first.
    Set(&w, IDC_RL_CERT_NUM, "110101199001011234");
    Click(&w, IDC_RL_GET_CODE);
    EXPECT_EQ(LastBox(), "请输入银行卡号");
    EXPECT_EQ(Boxes().back().caption, "信息输入错误");
    EXPECT_TRUE(m_server.Requests("K004").empty());
    Set(&w, IDC_RL_CARD, "6222000011112222");
    m_server.Answer("K004", kResetLoginRefused);
    Click(&w, IDC_RL_GET_CODE);
    EXPECT_EQ(LastBox(), "验证码获取失败，失败信息：证件信息不符");
    EXPECT_FALSE(w.CodeRequester().IsCounting());
    m_server.Answer("K004", kResetLoginDone);
    Click(&w, IDC_RL_GET_CODE);
    ASSERT_EQ(Sent("K004", 2).size(), 2u);
    const std::string asked = Sent("K004", 2).back();
    EXPECT_EQ(RequestField(asked, "cert_type_id"), "1");
    EXPECT_EQ(RequestField(asked, "cert_num"), "110101199001011234");
    EXPECT_EQ(RequestField(asked, "account_no"), "6222000011112222");
    EXPECT_EQ(RequestField(asked, "exch_pwd"), "");
    EXPECT_EQ(LastBox(), "已发送验证码至绑定的手机，请在120秒内输入，过期失效！");
    EXPECT_TRUE(w.CodeRequester().IsCounting());
    EXPECT_EQ(Text(&w, IDC_RL_GET_CODE), "等待120秒");
    // While counting, the captcha edit changes nothing.
    TypeCaptcha(w, WrongCode(captcha));
    TypeCaptcha(w, captcha);
    EXPECT_FALSE(Enabled(&w, IDC_RL_GET_CODE));

    // The login password rules, each stopping before any reset.
    struct Case {
      const char *password, *confirmation, *code, *message;
    } cases[] = {
        {"", "", "123456", "密码输入不能为空"},
        {"a1b2", "a1b2", "123456", "密码长度必须在6-16位之间！"},
        {"abcdefg", "abcdefg", "123456", "登录密码不能为包含特殊字符或者全数字、全字母"},
        {"a1b2$c3", "a1b2$c3", "123456", "登录密码不能为包含特殊字符或者全数字、全字母"},
        {"ab1c222d", "ab1c222d", "123456", "登录密码不能连续3位相同"},
        {"xy321zq5", "xy321zq5", "123456", "登录密码不能为3位连续数字"},
        {"a1b2c3d4", "a1b2c3d5", "123456", "两次密码输入不相同"},
        {"a1b2c3d4", "a1b2c3d4", "", "请输入验证码"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.password);
      Set(&w, IDC_RL_NEW, c.password);
      Set(&w, IDC_RL_CONFIRM, c.confirmation);
      Set(&w, IDC_RL_CODE, c.code);
      Click(&w, IDOK);
      EXPECT_EQ(LastBox(), c.message);
    }
    TypeCaptcha(w, WrongCode(captcha));
    Set(&w, IDC_RL_CODE, "123456");
    Click(&w, IDOK);
    EXPECT_EQ(LastBox(), "验证码输入错误");
    EXPECT_TRUE(Sent("K004", 1).empty());

    // A refused reset keeps the window and every input.
    TypeCaptcha(w, captcha);
    m_server.Answer("K004", kResetLoginRefused);
    Click(&w, IDOK);
    EXPECT_EQ(LastBox(), "密码重置失败，失败信息：证件信息不符");
    EXPECT_EQ(Text(&w, IDC_RL_NEW), "a1b2c3d4");
    m_server.Answer("K004", kResetLoginDone);
    Click(&w, IDOK);
    const auto resets = Sent("K004", 1);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(RequestField(resets[1], "exch_pwd"), MD5::ToMD5("a1b2c3d4", 8));
    EXPECT_EQ(RequestField(resets[1], "dy_password"), "123456");
    EXPECT_EQ(RequestField(resets[1], "acct_no"), "");
    EXPECT_EQ(MaskPacketText(resets[1]).find(MD5::ToMD5("a1b2c3d4", 8)), std::string::npos);
    EXPECT_EQ(LastBox(), "密码重置成功，请使用新密码登录。");
    EXPECT_EQ(Boxes().back().caption, "密码重置成功");
  });
  for (const auto& box : Boxes()) EXPECT_EQ(box.text.find("a1b2c3d4"), std::string::npos);
}

TEST_F(ResetLoginWindow, AServerListThatCannotBeDecipheredOpensNothing) {
  const std::string good = EncipherServerList(m_server.Address(), kDefaultServerListKey);
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    std::string ipInfo;
  } cases[] = {
      {"a length prefix claiming more than the blocks", "00099999" + good.substr(8)},
      {"a list longer than the work buffer", std::string(2100, '0')},
      {"no container at all", "127.0.0.1:9"},
  };
  SetCertTypes("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CConfigMgr& config = CConfigMgr::Instance();
    config.WriteIniString("info", "ip_info", config.GetConfigIniPath(), good);
    // The login window starts with the good list; the reset window finds
    // the bad one.
    const auto spoil = [&] {
      config.WriteIniString("info", "ip_info", config.GetConfigIniPath(), c.ipInfo);
      Boxes().clear();
    };
    RunReset(
        [&](CResetLoginPwdDlg& w) {
          EXPECT_FALSE(w.IsConnected());
          // No certificate types: an empty list, and the requests carry none.
          EXPECT_EQ(w.GetDlgItem(IDC_RL_CERT_TYPE)->SendMessage(CB_GETCOUNT, 0, 0), 0);
          Click(&w, IDCANCEL);
        },
        spoil);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].text, "地址解密失败");
    EXPECT_EQ(Boxes().size(), 1u) << "nothing reached the trading API";
  }
  EXPECT_TRUE(m_server.Requests("K004").empty());
}

// The client log, opened once per process in a folder that lives as long
// as the process.
CMyLog& OpenedLog() {
  static testsupport::TempDir dir;
  CMyLog& log = CMyLog::Instance();
  if (!log.IsOpen()) {
    log.SetNameMode(1);
    log.SetBaseName(dir.Path() + "client");
    log.Open();
  }
  return log;
}

// The reset window opens the trading API with the login's proxy settings
// ([Proxy] of config_user.ini): through tinyproxy with basic authentication
// the code request reaches the server, and with a wrong proxy password it
// fails without reaching it. Without certificate types the window logs its
// line and the request carries an empty type.
TEST_F(ResetLoginWindow, TheWindowReachesTheServerThroughTheLoginsHttpProxy) {
  testsupport::HttpProxy proxy;
  if (!proxy.Start("trader", "px-pass")) {
    if (!testsupport::FindProgram("tinyproxy").empty()) FAIL() << "tinyproxy could not be started";
    GTEST_SKIP() << "tinyproxy is not installed";
  }
  CMyLog& log = OpenedLog();
  ASSERT_TRUE(log.IsOpen());
  SetCertTypes("");
  ProxySettings settings;
  settings.proxy_type = "1";
  settings.proxy_ip = "127.0.0.1";
  settings.proxy_port = std::to_string(proxy.Port());
  settings.proxy_user = "trader";
  settings.proxy_password = "px-pass";
  ASSERT_TRUE(WriteProxySettings(settings));
  struct Case {
    const char* name;
    const char* proxyPassword;
    bool reaches;
  } cases[] = {{"the proxy's password", "px-pass", true}, {"a wrong proxy password", "nope", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = m_server.Requests("K004").size();
    // The login window opens with the good settings; the reset window reads
    // the case's.
    const auto setProxy = [&] {
      ProxySettings changed = settings;
      changed.proxy_password = c.proxyPassword;
      WriteProxySettings(changed);
      Boxes().clear();
    };
    RunReset(
        [&](CResetLoginPwdDlg& w) {
          EXPECT_TRUE(w.IsConnected());
          EXPECT_EQ(w.GetDlgItem(IDC_RL_CERT_TYPE)->SendMessage(CB_GETCOUNT, 0, 0), 0);
          TypeCaptcha(w, w.Captcha().GetCode());
          Set(&w, IDC_RL_CERT_NUM, "110101199001011234");
          Set(&w, IDC_RL_CARD, "6222000011112222");
          Click(&w, IDC_RL_GET_CODE);
          EXPECT_EQ(w.CodeRequester().IsCounting(), c.reaches);
          Click(&w, IDCANCEL);
        },
        setProxy);
    const auto asked = m_server.Requests("K004");
    if (c.reaches) {
      ASSERT_EQ(asked.size(), before + 1);
      EXPECT_EQ(RequestField(asked.back(), "cert_type_id"), "");
      EXPECT_EQ(LastBox(), "已发送验证码至绑定的手机，请在120秒内输入，过期失效！");
    } else {
      EXPECT_EQ(asked.size(), before);
      EXPECT_EQ(LastBox().rfind("验证码获取失败，失败信息：", 0), 0u) << LastBox();
    }
  }
  ASSERT_TRUE(log.Drain(5000));
  EXPECT_NE(testsupport::ReadFile(log.FileName()).find("读取证件配置异常！"), std::string::npos);
}

}  // namespace
