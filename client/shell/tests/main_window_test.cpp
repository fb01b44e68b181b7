// The main window: its menu from the menu definition, the command window
// table over every command id, the layout saved only when maximised, and the
// confirmation routine (Esc asks, No keeps the client, Yes logs out at the
// server and ends; restart starts the client again with its arguments).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "client/business/MenuMgr.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/PeerMessages.h"
#include "client/shell/CommandWindows.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/MessageBoxSeam.h"
#include "client/trade/CommHandler.h"
#include "client/trade/TradeHandler.h"
#include "platform/paths.h"
#include "platform/user_test.h"
#include "support.h"

using namespace testsupport;
using shelltest::Has;

namespace {

const char kMenuFixture[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
    "<main_menu>\n"
    "  <item id=\"\" menu_name=\"系统\" show=\"1\">\n"
    "    <item id=\"2\" menu_name=\"修改登录密码\" show=\"1\"/>\n"
    "    <item id=\"3\" menu_name=\"隐藏的\" show=\"0\"/>\n"
    "    <item id=\"5\" menu_name=\"退出\" show=\"1\"/>\n"
    "  </item>\n"
    "  <item id=\"\" menu_name=\"全隐藏\" show=\"1\">\n"
    "    <item id=\"6\" menu_name=\"看不见\" show=\"0\"/>\n"
    "  </item>\n"
    "  <item id=\"\" menu_name=\"关闭的弹出\" show=\"0\">\n"
    "    <item id=\"8\" menu_name=\"交易状态\" show=\"1\"/>\n"
    "  </item>\n"
    "  <item id=\"\" menu_name=\"查询\" show=\"1\">\n"
    "    <item id=\"17\" menu_name=\"当日委托流水\" show=\"1\" mode_create=\"1\" query_id=\"Q17\"/>\n"
    "  </item>\n"
    "</main_menu>\n";

std::string MenuText(HMENU menu, int index) {
  char text[128] = {0};
  GetMenuString(menu, static_cast<UINT>(index), text, sizeof text - 1, MF_BYPOSITION);
  return text;
}

TEST(MainMenu, HiddenNodesAndEmptyPopupsAreLeftOut) {
  TempDir dir;
  WriteFile(dir.File("Menu.xml"), kMenuFixture);
  CMenuMgr& menus = CMenuMgr::GetInstance();
  ASSERT_TRUE(menus.LoadMenuFile(dir.File("Menu.xml")));
  HMENU bar = CreateMenu();
  ASSERT_TRUE(FillMenuFromNode(bar, *menus.GetRoot()));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "系统");
  EXPECT_EQ(MenuText(bar, 1), "查询");
  HMENU system = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(system), 2);
  EXPECT_EQ(MenuText(system, 0), "修改登录密码");
  EXPECT_EQ(GetMenuItemID(system, 0), 1026u);
  EXPECT_EQ(GetMenuItemID(system, 1), 1029u);
  DestroyMenu(bar);
  menus.Clear();
}

// A logged-in client against the trading server, and the main window run
// modally with steps taken at the idles of its loop.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_folder.reset(new shelltest::ClientFolder(m_server.Address()));
    CConfigMgr::Instance().m_Timeout = 5;
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    TradeApiSettings s;
    s.ip_info = m_server.Address();
    RspHeader started;
    CCommHandler::Instance().InitHeader(started);
    ASSERT_EQ(CTradeHandler::Instance().InitTradeApi(started, s), 0);
    ReqAuthenticate auth;
    auth.user_id = "demo01";
    auth.user_pwd = CTradeHandler::HashPassword("demo1234", false);
    RspAuthenticate authRsp;
    ASSERT_EQ(CTradeHandler::Instance().Authenticate(authRsp, auth, 3), 0);
    ReqLogin login;
    login.user_id = auth.user_id;
    login.user_pwd = auth.user_pwd;
    RspLogin loginRsp;
    CIniSection info;
    ASSERT_EQ(CTradeHandler::Instance().Login(loginRsp, login, info, 3), 0);
    WriteFile(m_folder->File("Setting/Menu.xml"), kMenuFixture);
    CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml"));
  }
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    CMenuMgr::GetInstance().Clear();
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
  }
  void Run(std::vector<std::function<bool(CCorvaneDlg&)>> steps) {
    CCorvaneDlg main;
    size_t next = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal != main.GetSafeHwnd() || next >= steps.size()) return;
      if (steps[next](main)) ++next;
    });
    main.DoModal();
    platform::test::SetModalHandler({});
    m_stepsTaken = next;
  }

  shelltest::Server m_server;
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  size_t m_stepsTaken = 0;
};

TEST_F(MainWindow, EveryCommandOpensOneWindowAndForgetsItOnClose) {
  MessageBoxStandIn::SetAnswer(IDNO);
  Run({[&](CCorvaneDlg& main) {
    size_t count = 0;
    const CommandEntry* table = CommandTable(&count);
    for (size_t i = 0; i < count; ++i) {
      const CommandEntry& e = table[i];
      if (e.kind != CommandKind::kOpen && e.kind != CommandKind::kOpenIfMade) continue;
      SCOPED_TRACE(e.id);
      const size_t before = main.CommandWindowCount();
      main.SendMessage(WM_COMMAND, static_cast<WPARAM>(e.id), 0);
      CWnd* first = main.FindCmdWnd(e.id);
      if (!first) {
        ADD_FAILURE() << "no window";
        continue;
      }
      EXPECT_TRUE(first->IsWindowVisible());
      EXPECT_EQ(platform::test::Text(first->GetSafeHwnd()), e.caption);
      EXPECT_EQ(main.CommandWindowCount(), before + 1);
      main.SendMessage(WM_COMMAND, static_cast<WPARAM>(e.id), 0);
      EXPECT_EQ(main.FindCmdWnd(e.id), first) << "a second call shows the same window";
      EXPECT_EQ(main.CommandWindowCount(), before + 1);
    }
    // Closing a window forgets it; the next call makes a new one.
    main.SendMessage(WM_COMMAND, 1032, 0);  // brought to the top
    CWnd* window = main.FindCmdWnd(1032);
    platform::test::Click(platform::test::FindControl(window->GetSafeHwnd(), IDCANCEL));
    EXPECT_EQ(main.FindCmdWnd(1032), nullptr);
    main.SendMessage(WM_COMMAND, 1032, 0);
    EXPECT_NE(main.FindCmdWnd(1032), nullptr);
    // The menu's template query opens the query window.
    main.SendMessage(WM_COMMAND, 1041, 0);
    CWnd* query = main.FindCmdWnd(1041);
    EXPECT_NE(query, nullptr);
    if (query) EXPECT_EQ(platform::test::Text(query->GetSafeHwnd()), "当日委托流水");
    // Delivery contacts are for corporate customers only.
    const size_t before = main.CommandWindowCount();
    main.SendMessage(WM_COMMAND, 1155, 0);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "此功能仅供法人客户操作");
    EXPECT_EQ(main.CommandWindowCount(), before);
    main.SendMessage(WM_COMMAND, 1043, 0);  // an id that does nothing
    EXPECT_EQ(main.CommandWindowCount(), before);
    MessageBoxStandIn::SetAnswer(IDYES);
    main.SendMessage(WM_COMMAND, 1029, 0);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
  EXPECT_EQ(m_server.Requests("8002").size(), 1u) << m_server.Log();
}

TEST_F(MainWindow, EscAsksAndOnlyYesLogsOutAndEnds) {
  MessageBoxStandIn::SetAnswer(IDNO);
  bool stillRunning = false;
  Run({[&](CCorvaneDlg& main) {
    // Enter does not close the main window.
    platform::test::Key(VK_RETURN);
    platform::test::Key(VK_ESCAPE);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "系统退出提示");
    EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    stillRunning = ::IsWindowVisible(main.GetSafeHwnd()) != FALSE;
    EXPECT_TRUE(m_server.Requests("8002").empty()) << "nothing is sent after No";
    MessageBoxStandIn::SetAnswer(IDYES);
    platform::test::Key(VK_ESCAPE);
    return true;
  }});
  EXPECT_TRUE(stillRunning);
  const auto logout = m_server.Requests("8002");
  ASSERT_EQ(logout.size(), 1u) << m_server.Log();
  EXPECT_TRUE(Has(logout[0], "#oper_flag=1#")) << logout[0];
}

TEST_F(MainWindow, RestartStartsTheClientAgainWithItsLinkArguments) {
  // The client's program in the folder records how it was started.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string name = self;
  name = name.substr(name.rfind('/') + 1);
  const std::string script = m_folder->File(name);
  WriteFile(script, "#!/bin/sh\necho \"$@\" > '" + m_folder->File("restarted") + "'\n");
  chmod(script.c_str(), 0755);
  CAppContext::Instance().SetStartMode(4);
  CCopyDataSender::Instance().SetTargetWnd(4242);
  MessageBoxStandIn::SetAnswer(IDYES);
  Run({[](CCorvaneDlg& main) {
    main.SendMessage(WM_CLOSE, 0, kEndRestart);
    return true;
  }});
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确认重启系统？");
  std::string args;
  for (int i = 0; i < 500 && args.empty(); ++i) {
    args = ReadFile(m_folder->File("restarted"));
    if (args.empty()) usleep(10000);
  }
  EXPECT_EQ(args, "4 4242\n");
  EXPECT_EQ(m_server.Requests("8002").size(), 1u);
}

TEST_F(MainWindow, TheLayoutIsSavedOnlyWhenMaximised) {
  const std::string layout = CConfigMgr::Instance().GetLayoutIniPath();
  Run({[&](CCorvaneDlg& main) {
    EXPECT_TRUE(main.IsZoomed()) << "the main window starts maximised";
    main.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(main.GetMainPanel().SaveCurrentLayout());
    EXPECT_TRUE(ReadFile(platform::NativePath(layout.c_str())).empty());
    main.ShowWindow(SW_MAXIMIZE);
    EXPECT_TRUE(main.GetMainPanel().SaveCurrentLayout());
    const std::string file = ReadFile(platform::NativePath(layout.c_str()));
    EXPECT_TRUE(Has(file, "cur_layout=default")) << file;
    MessageBoxStandIn::SetAnswer(IDYES);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  EXPECT_EQ(MessageBoxStandIn::Count(), 0) << "the forced end asks nothing";
}

}  // namespace
