// The main window: its menu from the menu definition, the panels it lends
// to the layout, the command window table over every command id, the
// layout saved only when maximised, the notices after login, and the
// confirmation routine (Esc asks, No keeps the client, Yes logs out at the
// server and ends; the open-order question by the stop mode; restart starts
// the client again with its arguments).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <vector>

#include <gdiplus.h>

#include "platform/base/tests/suite_paths.h"
#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PriceWarningMgr.h"
#include "client/business/StopPLMgr.h"
#include "client/controls/DragMgr.h"
#include "client/controls/MyTabCtrl.h"
#include "client/controls/TabPanel.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ColorFontMgr.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/ExcelWriter.h"
#include "client/foundation/WorkbookReader.h"
#include "client/controls/ListBaseDlg.h"
#include "client/foundation/HotKeyMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/MsgNotifyMgr.h"
#include "client/foundation/PeerMessages.h"
#include "client/shell/CommandWindows.h"
#include "client/controls/SchemeLink.h"
#include "client/panels/MainPanelSet.h"
#include "client/shell/AccountServices.h"
#include "client/shell/CorvaneDlg.h"
#include "client/shell/InputHooks.h"
#include "client/shell/LockScreenDlg.h"
#include "client/shell/ModifyPwdDlg.h"
#include "client/shell/DockRequest.h"
#include "client/shell/SeatSwitchDlg.h"
#include "client/shell/ShellDialogs.h"
#include "client/business/AcctQueryCache.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/PromptWindows.h"
#include "client/shell/ShellResource.h"
#include "client/foundation/TipsStore.h"
#include <thread>
#include "client/business/CodeTableMgr.h"
#include "client/queries/QueryDialogs.h"
#include "client/queries/QueryWindows.h"
#include "client/queries/StatementDlgs.h"
#include "client/trade/CommHandler.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/TradeHandler.h"
#include "platform/paths.h"
#include "file_wait.h"
#include "platform/user_test.h"
#include "support.h"

using namespace testsupport;
using shelltest::Has;

namespace {

// Two of the four top-level popups survive the filter: "全隐藏" is shown but its one child is hidden,
// and "关闭的弹出" is hidden although its child is shown. Tests that count the bar's items rely on the
// two left, "系统" and "查询". Item 17 carries mode_create="1" and a query_id, which makes it a
// template query; it is reached as command 1041, that is 1024 + 17.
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

// The text of the menu's own drawn item at `index`.
std::string MenuText(HMENU menu, int index) {
  // The caption is held by the drawn item hung on the menu entry's data, so MIIM_DATA is asked for
  // and not the menu's string. cbSize has to be filled in first, as GetMenuItemInfo uses it to
  // tell which form of the structure it got.
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  // TRUE makes `index` a position and not a command id. An index past the end yields "", which
  // then fails the caller's comparison with a caption instead of stopping the test run.
  if (!GetMenuItemInfo(menu, static_cast<UINT>(index), TRUE, &info)) return "";
  // An entry without a drawn item gives null here and is reported as "" as well, so callers can't
  // tell it from a missing entry.
  const CMenuXPItem* item = CMenuXPItem::FromData(info.dwItemData);
  return item ? item->m_text : "";
}

// The menu is built straight from the fixture file without a main window, so a failure here points
// to FillMenuFromNode or the menu manager and not to the shell.
TEST(MainMenu, HiddenNodesAndEmptyPopupsAreLeftOut) {
  TempDir dir;
  WriteFile(dir.File("Menu.xml"), kMenuFixture);
  CMenuMgr& menus = CMenuMgr::GetInstance();
  ASSERT_TRUE(menus.LoadMenuFile(dir.File("Menu.xml")));
  CMenuXP menu(0, 0, 0);
  menu.CreateMenu();
  // The handle is taken after CreateMenu because the CMenuXP object has no menu before it. The
  // checks below work on the raw handles, which show what Windows itself holds.
  HMENU bar = menu.m_hMenu;
  ASSERT_TRUE(FillMenuFromNode(menu, *menus.GetRoot()));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), "系统");
  EXPECT_EQ(MenuText(bar, 1), "查询");
  HMENU system = GetSubMenu(bar, 0);
  ASSERT_EQ(GetMenuItemCount(system), 2);
  EXPECT_EQ(MenuText(system, 0), "修改登录密码");
  // Command ids are 1024 plus the item's id in the file: 2 becomes 1026 and 5 becomes 1029. The
  // hidden item 3 between them doesn't shift the numbers, so positions and ids must not be mixed
  // up.
  EXPECT_EQ(GetMenuItemID(system, 0), 1026u);
  EXPECT_EQ(GetMenuItemID(system, 1), 1029u);
  // The menu manager is one object for the whole process, so the fixture is taken out again for
  // the tests that follow.
  menus.Clear();
}

// The title of a command's window: the query windows take theirs from the
// language texts, the others the command's caption.
std::string QueryWindowTitle(int command, const char* caption) {
  // The menu's own template queries are looked at first, so a command that the menu defines this
  // way keeps its caption even if one of the fixed titles below would fit. A command that the
  // loaded menu doesn't hold may give null, hence the test of `item` before its field.
  const MenuItem* item = CMenuMgr::GetInstance().GetMenuItem(command);
  if (item && item->modeCreate) return caption;  // a template query of the menu
  // These commands open windows whose title differs from the caption in the command table. A new
  // window with a title of its own needs a line here, or the sweep over the command table reports
  // a mismatch.
  if (command == 1039) return "强平单查询";
  if (command == 1040) return "会员公告查询";
  if (command == 1036) return "即时资金库存及持仓";
  if (command == 1139) return "标的物兑换申请";
  // The password changes name what they change.
  if (command == 1026) return "登录密码修改";
  if (command == 1027) return "资金密码修改";
  if (command == 1124) return "操作员密码修改";
  // The definition of a paged query supplies the title ahead of the plain caption, which is the
  // last resort for a command that none of the cases above caught.
  if (const PagedQueryDef* def = FindPagedQueryDef(command)) return def->titleDefault;
  return caption;
}

// A logged-in client against the trading server, and the main window run
// modally with steps taken at the idles of its loop.
class MainWindow : public ::testing::Test {
 protected:
  // StartLoggedInClient fills m_folder, so it has to come before the menu file is written there. A
  // fatal assertion inside the helper returns from the helper alone; the check of HasFatalFailure
  // is what stops the set-up from going on with a folder that may be null.
  void SetUp() override {
    shelltest::StartLoggedInClient(m_server, m_folder);
    if (HasFatalFailure()) return;
    // The menu is written and loaded before a test body runs, so a main window made there finds
    // the fixture's two popups in the menu manager. Tests that need another bar write their own
    // file and load it again before Run.
    WriteFile(m_folder->File("Setting/Menu.xml"), kMenuFixture);
    CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml"));
  }
  // What is put back here lives in process-wide objects that outlast a test: the modal handler,
  // the message box answers, the menu, the start mode and the window that copy-data goes to. The
  // handler goes first, as it may hold references to locals of a test body that has already ended.
  void TearDown() override {
    platform::test::SetModalHandler({});
    MessageBoxStandIn::Reset();
    CMenuMgr::GetInstance().Clear();
    CAppContext::Instance().SetStartMode(1);
    CCopyDataSender::Instance().SetTargetWnd(0);
  }
  // A step returns true when it is finished and the next one may come, or false to be called again
  // at the next idle. That is how tests wait for timers and posted messages without blocking the
  // loop. A step that closes the window still returns true, so that it is counted.
  void Run(std::vector<std::function<bool(CCorvaneDlg&)>> steps) {
    m_stepsTaken = shelltest::RunMainWindowSteps(steps);
  }

  // Holds the prepared answers by message code and the requests received. Tests read the requests
  // after the window has ended, which works because the server belongs to the fixture and not to
  // the run.
  shelltest::Server m_server;
  // Filled in SetUp by the login helper and owned by the fixture, so the client's files stay
  // available until the test is over, also across several Run calls.
  std::unique_ptr<shelltest::ClientFolder> m_folder;
  // Overwritten by each Run. Comparing it with the number of steps catches a main window that
  // ended before later steps had their turn, in which case their expectations would have been
  // skipped silently.
  size_t m_stepsTaken = 0;
};

// The sweep uses one main window for the whole table, so windows opened by earlier commands are
// still there when a later command is sent. That also exercises the bookkeeping with many windows
// at once.
TEST_F(MainWindow, EveryCommandOpensOneWindowAndForgetsItOnClose) {
  // No is the standing answer during the sweep, so a question put by one of the commands is
  // declined. It is switched to Yes further down, just before the exit command.
  MessageBoxStandIn::SetAnswer(IDNO);
  // The points window asks as it opens.
  for (const char* code : {"5019", "5029"})
    m_server.Answer(code, testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt"));
  // So does the customer data from the server.
  m_server.Answer("1020", shelltest::DemoAnswer("1020"));
  Run({[&](CCorvaneDlg& main) {
    size_t count = 0;
    const CommandEntry* table = CommandTable(&count);
    for (size_t i = 0; i < count; ++i) {
      const CommandEntry& e = table[i];
      // Commands of the other kinds are not expected to leave a window under their id, so they are
      // left out of the sweep.
      if (e.kind != CommandKind::kOpen && e.kind != CommandKind::kOpenIfMade) continue;
      SCOPED_TRACE(e.id);
      // Counted anew for each command, since the windows of the earlier ones stay open and the
      // total keeps growing. The expected value after the first and also after the second call is
      // this count plus one.
      const size_t before = main.CommandWindowCount();
      main.SendMessage(WM_COMMAND, static_cast<WPARAM>(e.id), 0);
      CWnd* first = main.FindCmdWnd(e.id);
      // The loop goes on after a missing window, so one broken command doesn't hide the state of
      // the rest of the table; the checks below would otherwise work on a null pointer.
      if (!first) {
        ADD_FAILURE() << "no window";
        continue;
      }
      EXPECT_TRUE(first->IsWindowVisible());
      EXPECT_EQ(platform::test::Text(first->GetSafeHwnd()), QueryWindowTitle(e.id, e.caption));
      EXPECT_EQ(main.CommandWindowCount(), before + 1);
      main.SendMessage(WM_COMMAND, static_cast<WPARAM>(e.id), 0);
      EXPECT_EQ(main.FindCmdWnd(e.id), first) << "a second call shows the same window";
      EXPECT_EQ(main.CommandWindowCount(), before + 1);
    }
    // Closing a window forgets it; the next call makes a new one.
    main.SendMessage(WM_COMMAND, 1032, 0);  // brought to the top
    // The window found here must not be touched after the click on its button, since closing
    // destroys it. The lookup afterwards goes through the main window by command id, and the
    // comparison is with null and not with the old pointer.
    CWnd* window = main.FindCmdWnd(1032);
    platform::test::Click(platform::test::FindControl(window->GetSafeHwnd(), IDOK));  // "关闭"
    EXPECT_EQ(main.FindCmdWnd(1032), nullptr);
    main.SendMessage(WM_COMMAND, 1032, 0);
    EXPECT_NE(main.FindCmdWnd(1032), nullptr);
    // The menu's template query opens the query window.
    main.SendMessage(WM_COMMAND, 1041, 0);
    // Command 1041 is 1024 plus the fixture's item 17. It is sent by number, so the test covers
    // the route from menu definition to window and not the click on the menu itself.
    CWnd* query = main.FindCmdWnd(1041);
    EXPECT_NE(query, nullptr);
    if (query) {
      EXPECT_EQ(platform::test::Text(query->GetSafeHwnd()), "当日委托流水");
    }
    // Delivery contacts are for corporate customers only.
    const size_t before = main.CommandWindowCount();
    // For the logged-in account the command ends in a message box. The count was taken after the
    // query window above was opened, so an unchanged number means that this command added nothing.
    main.SendMessage(WM_COMMAND, 1155, 0);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "此功能仅供法人客户操作");
    EXPECT_EQ(main.CommandWindowCount(), before);
    main.SendMessage(WM_COMMAND, 1043, 0);  // an id that does nothing
    EXPECT_EQ(main.CommandWindowCount(), before);
    // The exit question needs Yes now, or the window would stay open and the modal loop would not
    // end. Command 1029 is 1024 + 5, the menu's "退出".
    MessageBoxStandIn::SetAnswer(IDYES);
    main.SendMessage(WM_COMMAND, 1029, 0);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
  // The log of the server is printed on a mismatch, as it shows which requests came instead. One
  // request stands for one passage through the exit routine.
  EXPECT_EQ(m_server.Requests("8002").size(), 1u) << m_server.Log();
}

// The menu opens the daily statement query; its query fetches the statement
// through the trading library and opens the statement window; closing that
// closes the query window, which the main window then forgets.
TEST_F(MainWindow, TheDailyStatementFromTheMenuOpensItsStatementAndClosesWithIt) {
  // The three answers are in place before the window runs, because the query is sent and answered
  // within the first step. The texts are those of the simulated trading server, so both use the
  // same data.
  for (const char* code : {"6005", "6007", "2201"})
    m_server.Answer(code, testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt"));
  MessageBoxStandIn::SetAnswer(IDYES);
  // Two steps are needed because closing the statement closes the query window by a posted
  // message, which the loop can deliver once the first step has returned.
  Run({[&](CCorvaneDlg& main) {
         main.SendMessage(WM_COMMAND, kCommandDailyStatement, 0);
         auto* query = dynamic_cast<CQueryDailyStatementDlg*>(main.FindCmdWnd(kCommandDailyStatement));
         // The cast gives null for a missing window as well as for one of another type. The client
         // is ended the regular way, so the second step isn't left to judge a state that the first
         // never reached.
         if (!query) {
           ADD_FAILURE() << "no query window";
           main.SendMessage(WM_COMMAND, 1029, 0);
           return true;
         }
         query->SendMessage(WM_COMMAND, MAKEWPARAM(CQueryDailyStatementDlg::kIdQuery, BN_CLICKED), 0);
         // The statement can be read right after the click was sent: SendMessage returns when the
         // query's handler is through, and that includes the fetch and the opening of the
         // statement window.
         CReportDlg* statement = query->GetStatementDlg();
         EXPECT_TRUE(statement && statement->IsWindowVisible()) << m_server.Log();
         if (statement) {
           // The title's end is compared, so the text in front of it is left open. Right(10)
           // counts bytes: "客户日结单" has five characters of two bytes each in the client's code
           // page.
           EXPECT_EQ(statement->GetView()->Current()->GetTitle().Right(10), CString("客户日结单"));
           statement->SendMessage(WM_COMMAND, IDCANCEL, 0);
         }
         return true;
       },
       [&](CCorvaneDlg& main) {
         // The query window's close was posted; by the next idle it is gone.
         EXPECT_EQ(main.FindCmdWnd(kCommandDailyStatement), nullptr);
         main.SendMessage(WM_COMMAND, kCommandMonthlyStatement, 0);
         // The monthly query window is opened but no query is run in it, which is why the count of
         // 6007 requests after the run is still the one from the daily statement.
         EXPECT_NE(dynamic_cast<CQueryMonthlyStatementDlg*>(main.FindCmdWnd(kCommandMonthlyStatement)), nullptr);
         main.SendMessage(WM_COMMAND, 1029, 0);
         return true;
       }});
  EXPECT_EQ(m_stepsTaken, 2u);
  EXPECT_EQ(m_server.Requests("6007").size(), 1u);
}

// A notice's request for the settlement report (3147) opens the daily
// statement of the last exchange date without a query window; a second
// request uses the same window.
TEST_F(MainWindow, TheSettlementReportMessageOpensTheLastExchangeDatesStatement) {
  for (const char* code : {"6005", "6007", "2201"})
    m_server.Answer(code, testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt"));
  MessageBoxStandIn::SetAnswer(IDYES);
  Run({[&](CCorvaneDlg& main) {
    // The report is asked for three times in this step: here by the function, then by the message,
    // then by the function again. The first result is kept to prove that the later calls come back
    // to the same window.
    CWnd* first = OpenSettlementReport(&main);
    main.SendMessage(kMsgSettlementReport, 0, 0);
    auto* statement = dynamic_cast<CReportDlg*>(first);
    EXPECT_TRUE(statement && statement->IsWindowVisible());
    if (statement) {
      EXPECT_EQ(statement->GetReportTitle().find("客户日结单") != std::string::npos, true);
    }
    EXPECT_EQ(OpenSettlementReport(&main), first) << "one window";
    // The statement window is closed before the exit so that the client ends without it on show.
    // `first` and `statement` must not be used after this line.
    if (statement) statement->SendMessage(WM_COMMAND, IDCANCEL, 0);
    MessageBoxStandIn::SetAnswer(IDYES);
    main.SendMessage(WM_COMMAND, 1029, 0);
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
  const auto dates = m_server.Requests("6007");
  // One window but three fetches: a repeated request asks the server again, so the report on show
  // is refreshed while its window is reused.
  ASSERT_EQ(dates.size(), 3u);
  // The trailing "#" is the field's end mark in the request. With it a longer value that merely
  // starts with the date would not pass.
  EXPECT_NE(dates[0].find("exch_date=" + CAppContext::Instance().GetLastExchDate() + "#"), std::string::npos);
}

// The menu opens today's matches; its query goes through the trading library
// to the server and fills the list; closing it makes the main window forget
// it.
TEST_F(MainWindow, TodaysMatchesFromTheMenuQueryTheServerAndCloseThroughTheMainWindow) {
  // The answer stays the same for both requests of this test, so the second page shows the same
  // rows; what differs, and is checked at the end, is the page number that the client sends.
  m_server.Answer("6002", testsupport::ReadFile(suitepaths::SourceDir() + "/client/queries/tests/data/6002.txt"));
  // The folder has to exist before the list file is written into it below.
  mkdir(m_folder->File("List").c_str(), 0755);
  const std::string listFile = CConfigMgr::Instance().GetListIniPath("AcctMatchFlow");
  // The five entries describe the same seven columns by position, with "∧" closing each value. A
  // column added to one entry has to be added at the same place in the others; UserColumnIndexs
  // then gives the order on show by index, here 0 to 6.
  const std::pair<const char*, const char*> info[] = {
      {"AllColumnIDs", "num∧match_no∧prod_code∧match_price∧exch_date∧exch_time∧offset_flag∧"},
      {"AllColumnNames", "序号∧成交号∧合约∧成交价∧日期∧时间∧开平∧"},
      {"AllColumnWidths", "40∧80∧80∧80∧80∧60∧60∧"},
      {"AllColumnAligns", "0∧0∧0∧1∧0∧0∧0∧"},
      {"UserColumnIndexs", "0∧1∧2∧3∧4∧5∧6∧"},
  };
  // The list file is complete before the window opens, so the query's list finds its columns when
  // it is created and the lookups by column id below have something to match.
  for (const auto& entry : info) ::WritePrivateProfileStringA("Info", entry.first, entry.second, listFile.c_str());
  // A record reads type, code and name with "｜" between them and "∧" at its end. The b_offset_flag
  // records turn 0 into "开仓" and 1 into "平仓"; the paginal_num record offers the page size of 20.
  const ArrayListMsg codes("paginal_num｜20｜20条/页｜∧b_offset_flag｜0｜开仓｜∧b_offset_flag｜1｜平仓｜∧", 0);
  CCodeTableMgr::Instance().Load(&codes);
  MessageBoxStandIn::SetAnswer(IDYES);
  Run({[&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, 1042, 0);
    auto* query = dynamic_cast<CPagedQueryDlg*>(main.FindCmdWnd(1042));
    if (!query) {
      ADD_FAILURE() << "no query window";
      main.SendMessage(WM_COMMAND, 1029, 0);
      return true;
    }
    EXPECT_TRUE(query->IsWindowVisible());
    // The query runs inside this call, so the list and the page box can be read on the following
    // lines without waiting for an idle.
    query->SendMessage(WM_COMMAND, MAKEWPARAM(kIdQuery, BN_CLICKED), 0);
    CListControl& list = query->GetList();
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetCellTextById(0, "num"), CString("1"));
    // The cell shows the name that the code table loaded above gives to flag 1, which proves that
    // the list went through the table instead of printing the raw flag.
    EXPECT_EQ(list.GetCellTextById(1, "offset_flag"), CString("平仓"));
    EXPECT_EQ(list.GetCellTextById(0, "exch_time"), CString("09:30:15"));
    EXPECT_EQ(query->GetPageCombo().GetCount(), 2);
    platform::test::Click(platform::test::FindControl(query->GetSafeHwnd(), kIdNextPage));
    // The page box counts from 0, so index 1 is the second page, and the request that goes with it
    // says curr_page=2.
    EXPECT_EQ(query->GetPageCombo().GetCurSel(), 1);
    // Closing asks the main window, which destroys and forgets it.
    query->SendMessage(WM_COMMAND, IDCANCEL, 0);
    // The lookup comes directly after the cancel with no idle between, so the main window has
    // already dropped the entry when SendMessage returns. `query` and `list` are not valid from
    // here on.
    EXPECT_EQ(main.FindCmdWnd(1042), nullptr);
    main.SendMessage(WM_COMMAND, 1029, 0);
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
  const auto sent = m_server.Requests("6002");
  // The first request comes from the query button and the second from the next-page button.
  // Opening and closing the window send none.
  ASSERT_EQ(sent.size(), 2u) << m_server.Log();
  EXPECT_TRUE(shelltest::Has(sent[0], "query_id=AcctMatchFlow")) << sent[0];
  EXPECT_TRUE(shelltest::Has(sent[1], "curr_page=2")) << sent[1];
}

// The same run covers both answers: with No the client must still be there and the server must
// have heard nothing, and with Yes it must log out once.
TEST_F(MainWindow, EscAsksAndOnlyYesLogsOutAndEnds) {
  MessageBoxStandIn::SetAnswer(IDNO);
  // Noted inside the step, because after Run the window is gone in either case and its visibility
  // could no longer tell whether No had kept it.
  bool stillRunning = false;
  Run({[&](CCorvaneDlg& main) {
    // The keys go to the main window itself, not to a panel's control.
    main.SetFocus();
    // Enter does not close the main window.
    platform::test::Key(VK_RETURN);
    platform::test::Key(VK_ESCAPE);
    EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
    EXPECT_EQ(MessageBoxStandIn::LastCaption(), "系统退出提示");
    // The whole flag word is compared, so a change of the icon or of the button set shows up here
    // even if the text stays the same.
    EXPECT_EQ(MessageBoxStandIn::LastType(), static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    stillRunning = ::IsWindowVisible(main.GetSafeHwnd()) != FALSE;
    EXPECT_TRUE(m_server.Requests("8002").empty()) << "nothing is sent after No";
    // From here the same key leads to the end: the second Esc puts the question again and this
    // answer lets the exit routine go through.
    MessageBoxStandIn::SetAnswer(IDYES);
    platform::test::Key(VK_ESCAPE);
    return true;
  }});
  EXPECT_TRUE(stillRunning);
  const auto logout = m_server.Requests("8002");
  ASSERT_EQ(logout.size(), 1u) << m_server.Log();
  // The "#" on both sides pin the field down, so neither a field whose name ends in oper_flag nor
  // a value such as 10 would match.
  EXPECT_TRUE(Has(logout[0], "#oper_flag=1#")) << logout[0];
}

TEST_F(MainWindow, RestartStartsTheClientAgainWithItsLinkArguments) {
  // The client's program in the folder records how it was started.
  char self[4096];
  // readlink does not write a closing zero and cuts off silently at the given size. One byte is
  // held back for the terminator that is set below from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string name = self;
  // What is left is the file name of the running test program: everything after the last slash.
  // With "/a/b/tests" it would be "tests".
  name = name.substr(name.rfind('/') + 1);
  // The restart runs the program of this name in the client folder, and in this test that program
  // is the script. It therefore has to bear the name of the running executable.
  const std::string script = m_folder->File(name);
  // echo "$@" writes the arguments separated by blanks and adds a newline, so start mode 4 and
  // target window 4242 give "4 4242\n". The redirection puts the file in the client folder, where
  // the test looks for it.
  WriteFile(script, "#!/bin/sh\necho \"$@\" > '" + m_folder->File("restarted") + "'\n");
  // A written file is not executable by itself, and without this the restart could not start it.
  chmod(script.c_str(), 0755);
  // The start mode and the target window are the two link arguments that the restarted client has
  // to be handed again. TearDown sets both back.
  CAppContext::Instance().SetStartMode(4);
  CCopyDataSender::Instance().SetTargetWnd(4242);
  MessageBoxStandIn::SetAnswer(IDYES);
  Run({[](CCorvaneDlg& main) {
    // The kind of end travels in the lParam of WM_CLOSE. The other kinds used in this suite go the
    // same way, so the message alone does not say whether a question is asked.
    main.SendMessage(WM_CLOSE, 0, kEndRestart);
    return true;
  }});
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确认重启系统？");
  std::string args;
  // The restarted program is a process of its own and may write after Run has returned. Waiting
  // for mere existence would not do: the shell creates the file empty when it sets up the
  // redirection, and echo fills it afterwards.
  shelltest::AwaitFile(
      m_folder->File("restarted"), [](const std::string& t) { return !t.empty(); }, 5000, &args);
  EXPECT_EQ(args, "4 4242\n");
  // A restart goes through the server logout like an ordinary exit, once.
  EXPECT_EQ(m_server.Requests("8002").size(), 1u);
}

TEST_F(MainWindow, TheLayoutIsSavedOnlyWhenMaximised) {
  // The configuration gives the path in the client's own spelling; NativePath turns it into one
  // that the test's file functions can open.
  const std::string layout = platform::NativePath(CConfigMgr::Instance().GetLayoutIniPath().c_str());
  // The content before the run serves as the reference for "nothing written", so the comparison
  // holds whatever the shipped layout says.
  const std::string shipped = ReadFile(layout);
  std::string live;
  Run({[&](CCorvaneDlg& main) {
    EXPECT_TRUE(main.IsZoomed()) << "the main window starts maximised";
    main.ShowWindow(SW_RESTORE);
    main.GetMainPanel().SaveCurrentLayout();
    // Saving is asked for explicitly here, so it is the window's state that prevents the write and
    // not a lack of a request.
    EXPECT_EQ(ReadFile(layout), shipped) << "nothing is written while restored";
    main.ShowWindow(SW_MAXIMIZE);
    main.GetMainPanel().SaveCurrentLayout();
    // The layout is captured from the live panels and formatted by the same function that the
    // file's text is compared with. Captured after the save, it matches because nothing moved in
    // between.
    live = FormatLayout(CDragMgr::Instance().CaptureLiveLayout());
    const std::string file = ReadFile(layout);
    EXPECT_TRUE(Has(file, "cur_layout=" + live)) << file;
    MessageBoxStandIn::SetAnswer(IDYES);
    // The forced end puts no question, which the message count of 0 after the run confirms; the
    // answer set above is therefore not used up.
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  EXPECT_EQ(MessageBoxStandIn::Count(), 0) << "the forced end asks nothing";
  EXPECT_FALSE(live.empty());
}

TEST_F(MainWindow, TheLayoutIsSavedWhenTheWindowEndsMaximisedAndNotWhenRestored) {
  const std::string layout = platform::NativePath(CConfigMgr::Instance().GetLayoutIniPath().c_str());
  // Restored comes first, then maximised. The two rounds differ in the window state alone, so the
  // difference in the file can be put down to it.
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "restored");
    // The file is reset to the demo's layout at the start of each round, or the maximised round
    // could be judged by what an earlier run had left behind.
    WriteFile(layout, ReadFile(suitepaths::SourceDir() + "/client/shell/demo/Setting/Layout.ini"));
    std::string live;
    Run({[&](CCorvaneDlg& main) {
      main.ShowWindow(maximised ? SW_MAXIMIZE : SW_RESTORE);
      // Taken before the close, because the end of the main window takes the panels with it and
      // there is no live layout to capture afterwards.
      live = FormatLayout(CDragMgr::Instance().CaptureLiveLayout());
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return true;
    }});
    // One comparison serves both rounds: the live layout has to be in the file when the window was
    // maximised and has to be absent when it was restored.
    EXPECT_EQ(Has(ReadFile(layout), "cur_layout=" + live), maximised) << ReadFile(layout);
    EXPECT_TRUE(CDragMgr::Instance().GetPanels().empty()) << "the panels go with the main panel";
    // The manager keeps nothing of the gone window: a later layout change
    // with no main window builds nothing and touches no freed splitter.
    CDragMgr& manager = CDragMgr::Instance();
    // The drag manager outlives the main window, so pointers to the splitter, the host panel and
    // the page source would dangle if they were not cleared at the end of the window. ApplyLayout
    // below is the probe for that.
    EXPECT_EQ(manager.GetSplitter(), nullptr);
    EXPECT_EQ(manager.GetHostPanel(), nullptr);
    EXPECT_EQ(manager.GetPageSource(), nullptr);
    EXPECT_TRUE(manager.GetLayoutFile().empty());
    manager.ApplyLayout(-1);
    EXPECT_TRUE(manager.GetPanels().empty());
  }
}

// The page windows the main window lends to the layout, by page kind.
// The order flow in its tab of the main window's layout: a working order
// marks the flow's tab through the flow's own check timer, its end clears
// the mark; the client stays alive throughout.
TEST_F(MainWindow, AWorkingOrderMarksTheOrderFlowsTabInTheLayout) {
  // The options belong to a process-wide object. The marking of active orders is switched on for
  // this test and put back at its end, and the check interval of 1 keeps the waits short.
  CConfigMgr& config = CConfigMgr::Instance();
  const bool savedActive = config.m_ActiveOrder;
  config.m_ActiveOrder = true;
  config.m_ActiveOrderCheckInterval = 1;
  COrderHandler& book = COrderHandler::Instance();
  // The order book is shared by the whole process too; an order left by another test would mark
  // the tab before this one adds its own.
  book.Clear();
  // Amount and remaining amount are both 2, so nothing has been matched yet, and status "o" makes
  // it a working order. The last steps send the same record with status "d" and nothing remaining.
  OrderRecord order;
  order.key = InstKey("Au(T+D)");
  order.tradeType.Set(1, 3);
  order.price = 398.5;
  order.amount = order.remainAmount = 2;
  order.orderCmd = "0";
  order.localOrderNo = "0000000001";
  order.orderNo = "10000001";
  order.status = "o";
  order.applyTime = "093005";

  // Found by the first step and used by the later ones, so both live outside the lambdas. Until
  // then `marked` is false because of the null pointer and the index of -1.
  CMyTabCtrl* tabs = nullptr;
  int index = -1;
  auto marked = [&] { return tabs && index >= 0 && tabs->IsTabMarked(index); };
  int idles = 0;
  // With a sleep of 1 ms at each idle the limit gives the flow's timer about 20 seconds or a
  // little more. The wait ends in the expectation in either case, so a missing mark fails the test
  // instead of hanging it.
  constexpr int kMaxIdles = 20000;
  Run({[&](CCorvaneDlg& main) {
         CWnd* flow = main.GetPanelWindow(kPageEntryFlow);
         if (!flow) {
           ADD_FAILURE() << "no order flow";
           main.SendMessage(WM_CLOSE, 0, kEndForced);
           return true;
         }
         // The parent of a page in the layout is its tab control. The cast doubles as the check
         // that the flow really sits in a tab and not in a window of its own.
         tabs = dynamic_cast<CMyTabCtrl*>(flow->GetParent());
         if (!tabs) {
           ADD_FAILURE() << "the order flow is not a page of a tab control";
           main.SendMessage(WM_CLOSE, 0, kEndForced);
           return true;
         }
         index = tabs->IndexOfWindow(flow);
         EXPECT_GE(index, 0);
         // The unmarked state is confirmed before the order is added, so the mark seen later must
         // have come from this order.
         EXPECT_FALSE(marked());
         book.AddOrUpdateOrder(order);
         return true;
       },
       [&](CCorvaneDlg& main) {
         // The flow's timer reports the working order to its tab control.
         if (!marked() && ++idles < kMaxIdles) {
           usleep(1000);
           // False keeps this step current: it is called again at the next idle and the message
           // loop gets to run in between, which the flow's timer needs.
           return false;
         }
         EXPECT_TRUE(marked()) << "the working order did not mark the flow's tab";
         // The record keeps its order numbers, so AddOrUpdateOrder changes the order already in
         // the book. Status "d" with nothing remaining ends it.
         order.status = "d";
         order.remainAmount = 0;
         book.AddOrUpdateOrder(order);
         // The counter is shared by both waits, so it starts again from 0 for the clearing of the
         // mark.
         idles = 0;
         return true;
       },
       [&](CCorvaneDlg& main) {
         if (marked() && ++idles < kMaxIdles) {
           usleep(1000);
           return false;
         }
         EXPECT_FALSE(marked()) << "the cancelled order left the mark";
         main.SendMessage(WM_CLOSE, 0, kEndForced);
         return true;
       }});
  EXPECT_EQ(m_stepsTaken, 3u);
  book.Clear();
  config.m_ActiveOrder = savedActive;
}

TEST_F(MainWindow, ThePanelsExistAfterLoginAndFillTheLayoutsTabs) {
  // The information bar is switched off because the positions checked at the end of the test
  // assume that the main panel begins right below the title bar.
  CConfigMgr::Instance().m_ShowFundInfo = false;
  Run({[&](CCorvaneDlg& main) {
    EXPECT_EQ(main.GetPanelWindow(kPageTrade), &main.GetTradePanel());
    EXPECT_TRUE(CDragMgr::Instance().IsRegisteredWindow(&main.GetTradePanel()));
    // Each row ties a page kind to the beginning of its title. Some kinds are given as bare
    // numbers; what they stand for here is what the title beside them says.
    struct {
      int kind;
      bool window;
      const char* title;
    } rows[] = {
        {kPageQuotation, true, "竞价行情"},
        {kPageTrade, true, "竞价下单"},
        {kPageStore, true, "库存"},
        {kPageFund, true, "资金"},
        {kPagePosition, true, "持仓"},
        {kPagePreOrder, true, "预埋单"},
        {6, true, "服务器预埋单"},
        {kPageEntryFlow, true, "报单流水"},
        {kPageMatchFlow, true, "成交流水"},
        {9, true, "报价下单"},
        {kPageMultiQuote, true, "多档行情"},
        {12, true, "闪电下单"},
        {13, true, "条件下单"},
        {14, true, "报价成交行情"},
        {15, true, "报价行情"},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.kind);
      CWnd* window = main.GetPanelWindow(row.kind);
      EXPECT_EQ(window != nullptr, row.window);
      // The title needs to begin with the text, so position 0 is asked for; words after it are
      // allowed, and the full title is printed on a mismatch.
      EXPECT_EQ(PageKindTitle(row.kind).find(row.title), 0u) << PageKindTitle(row.kind);
      if (!window) continue;
      // Starts at a value that is no row's kind, so a GetPanelKind that left it alone would be
      // noticed. Together with the lookup above this proves that both directions agree.
      int kind = -1;
      main.GetPanelKind(window, kind);
      EXPECT_EQ(kind, row.kind);
    }
    // A kind that doesn't exist is answered with null, which callers have to expect in general.
    EXPECT_EQ(main.GetPanelWindow(99), nullptr);
    int untouched = 42;
    main.GetPanelKind(&main, untouched);
    EXPECT_EQ(untouched, 42) << "a window that is no panel leaves the kind";

    // The shipped layout: three tab panels, the order entry alone in one,
    // every page inside a tab panel.
    const std::vector<CTabPanel*>& panels = CDragMgr::Instance().GetPanels();
    EXPECT_EQ(panels.size(), 3u);
    for (int kind : {kPageQuotation, kPageTrade, kPageEntryFlow, kPageMatchFlow, kPagePosition, kPageFund}) {
      CWnd* page = main.GetPanelWindow(kind);
      if (!page) {
        ADD_FAILURE() << "no page of kind " << kind;
        continue;
      }
      EXPECT_NE(CDragMgr::Instance().FindHostOfPage(page), nullptr) << kind;
    }
    TabPageList pages;
    // The old entry shows that the call starts the list afresh: had it been kept, there would be
    // three entries and not two.
    pages.emplace_back(nullptr, CString("stale"));
    main.GetPagesOfKinds(pages, {kPageEntryFlow, 16, kPageMatchFlow});
    EXPECT_EQ(pages.size(), 2u) << "kinds without a window are left out";
    if (pages.size() == 2) {
      // The entries follow the order of the kinds asked for, with the missing one closed up, so
      // the match flow moves from third place to second.
      EXPECT_EQ(pages[0].first, main.GetPanelWindow(kPageEntryFlow));
      EXPECT_EQ(std::string(pages[1].second.GetString()).find("成交流水"), 0u);
    }

    // The delivery quotes are made on first request and kept under 1031.
    EXPECT_EQ(main.FindCmdWnd(kKeyDeliveryQuotes), nullptr);
    // This call creates the window, so the check that nothing is kept under the key had to come
    // before it. The repeated call below has to return the same pointer.
    CWnd* delivery = main.GetPanelWindow(kPageDeliveryQuote);
    EXPECT_NE(delivery, nullptr);
    EXPECT_EQ(main.FindCmdWnd(kKeyDeliveryQuotes), delivery);
    EXPECT_EQ(main.GetPanelWindow(kPageDeliveryQuote), delivery);

    // The bars: the status bar along the bottom, the information bar off.
    CRect client, status;
    // GetWindowRect gives screen coordinates, so the bars' rectangles are converted before they
    // are compared with the client area. The status bar takes the last 20 pixels.
    main.GetClientRect(&client);
    main.GetStatusBar().GetWindowRect(&status);
    main.ScreenToClient(&status);
    EXPECT_EQ(status, CRect(0, client.Height() - 20, client.Width(), client.Height()));
    EXPECT_FALSE(main.GetInfoBar().IsWindowVisible());
    CRect panel;
    main.GetMainPanel().GetWindowRect(&panel);
    main.ScreenToClient(&panel);
    // Between the title bar's 22 pixels and the status bar's 20 the main panel takes the whole
    // width and height, with no gap and no overlap.
    EXPECT_EQ(panel, CRect(0, 22, client.Width(), client.Height() - 20));
    EXPECT_TRUE(Has(main.GetStatusBar().DateText(), "交易日期")) << main.GetStatusBar().DateText();
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
}

// The market program's window: the codes it is sent, in order.
class CopyDataRecorder : public CWnd {
 public:
  // The window is never shown; it exists to have a handle that messages can be sent to. One pixel
  // in size, it gets in the way of no pointer test.
  CopyDataRecorder() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr); }
  // Destroyed while the derived object is still whole, so a message sent during destruction still
  // finds `texts` in place.
  ~CopyDataRecorder() override { DestroyWindow(); }
  std::vector<std::string> texts;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COPYDATA) return CWnd::WindowProc(message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The text is taken by its length and not up to a zero, as the data need not be terminated. It
    // has to be copied here: the memory belongs to the sender and is valid just for the duration
    // of the message. Other data kinds are ignored but answered in the same way.
    if (data->dwData == 12) texts.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
    // The nonzero reply tells the sender that the data was taken.
    return 1;
  }
};

TEST_F(MainWindow, TheMarketProgramHearsEmbedThenShowThenTheEnd) {
  CopyDataRecorder peer;
  // The recorder has to be the target before the main window is made, as the first message is sent
  // while the window starts.
  CCopyDataSender::Instance().SetTargetWnd(reinterpret_cast<intptr_t>(peer.GetSafeHwnd()));
  std::string handle;
  MessageBoxStandIn::SetAnswer(IDYES);
  Run({[&](CCorvaneDlg& main) {
    // Built inside the step because the handle is gone after the run. The messages carry it in
    // decimal, which is what to_string gives.
    handle = std::to_string(reinterpret_cast<intptr_t>(main.GetSafeHwnd()));
    main.SendMessage(WM_CLOSE, 0, kEndExit);
    return true;
  }});
  // Cleared here and not left to TearDown, because the recorder is a local of this test and is
  // destroyed before TearDown runs.
  CCopyDataSender::Instance().SetTargetWnd(0);
  // A message is the window handle, a blank and a code. The order counts as well: 9997 for
  // embedding, then 9995 for showing, both at the start, and 9996 at the end.
  const std::vector<std::string> expected = {handle + " 9997", handle + " 9995", handle + " 9996"};
  EXPECT_EQ(peer.texts, expected);
}

TEST_F(MainWindow, TheDrawingInterfaceLivesAsLongAsTheMainWindowObject) {
  // Compared as a difference, since other objects of the process may hold starts of their own.
  const int before = Gdiplus::GdiplusLiveStarts();
  {
    // The object is made but no window is opened. The start therefore belongs to construction and
    // the stop to destruction, and a run that fails to open its window doesn't leave the library
    // started.
    CCorvaneDlg main;
    EXPECT_EQ(Gdiplus::GdiplusLiveStarts(), before + 1);
  }
  EXPECT_EQ(Gdiplus::GdiplusLiveStarts(), before);
}

TEST_F(MainWindow, LinkModeHasNoTitleBarSpaceNoInformationBarAndNoSizingFrame) {
  // The mode has to be set before the window is made, as the frame and the title bar are settled
  // at its start. TearDown puts mode 1 back.
  CAppContext::Instance().SetStartMode(4);
  // Switched on deliberately, to show that link mode turns the option off instead of merely
  // finding it off.
  CConfigMgr::Instance().m_ShowFundInfo = true;
  Run({[&](CCorvaneDlg& main) {
    EXPECT_FALSE(main.GetTitleBar().IsWindowVisible());
    EXPECT_FALSE(main.GetInfoBar().IsWindowVisible());
    EXPECT_FALSE(CConfigMgr::Instance().m_ShowFundInfo) << "switched off for this run";
    EXPECT_EQ(main.GetStyle() & WS_THICKFRAME, 0u);
    CRect panel;
    main.GetMainPanel().GetWindowRect(&panel);
    main.ScreenToClient(&panel);
    // Without the title bar the panel starts at 0 and not at 22.
    EXPECT_EQ(panel.top, 0);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  CConfigMgr::Instance().m_ShowFundInfo = false;
}

TEST_F(MainWindow, TheInformationBarTakesItsRowBelowTheTitleBar) {
  // Set before the run, so the bar's row is part of the very first layout. Changing it while the
  // window runs is covered by the test of the system options.
  CConfigMgr::Instance().m_ShowFundInfo = true;
  Run({[&](CCorvaneDlg& main) {
    EXPECT_TRUE(main.GetInfoBar().IsWindowVisible());
    CRect client, bar, panel;
    main.GetClientRect(&client);
    main.GetInfoBar().GetWindowRect(&bar);
    main.ScreenToClient(&bar);
    // The rows add up from the top: 22 pixels of title bar, then 43 of information bar, so the
    // main panel begins at 65.
    EXPECT_EQ(bar, CRect(0, 22, client.Width(), 22 + 43));
    main.GetMainPanel().GetWindowRect(&panel);
    main.ScreenToClient(&panel);
    EXPECT_EQ(panel.top, 22 + 43);
    const auto cells = main.GetInfoBar().Cells();
    EXPECT_FALSE(cells.empty());
    if (!cells.empty()) {
      // The first cell holds the user name; the check stands inside a test for an empty list
      // because indexing it would otherwise go out of bounds.
      EXPECT_EQ(cells[0].value, CAppContext::Instance().GetUserName());
    }
    // Restored, the frame can be sized again.
    main.ShowWindow(SW_RESTORE);
    // The size message is sent by hand after the window was restored, so the frame style is
    // settled before the next line reads it.
    main.SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_NE(main.GetStyle() & WS_THICKFRAME, 0u);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  CConfigMgr::Instance().m_ShowFundInfo = false;
}

// The open-order question by the stop mode, then the kind's question; No
// to either keeps the client running and sends nothing.
TEST_F(MainWindow, OpenOrdersWithStopSettingsAskByTheStopModeBeforeTheKindsQuestion) {
  // A stop setting and an open order for the same instrument are both needed: together they make
  // the order a candidate, which is what the first question depends on.
  StopPLInstSetting setting;
  setting.key = InstKey("Au(T+D)");
  setting.stopLossTicks = 5;
  CStopPLMgr& stops = CStopPLMgr::Instance();
  stops.WriteInstSetting({{setting.key, setting}});
  OrderRecord order;
  // Copied from the setting, so the two can't drift apart; an order for another instrument would
  // have no stop setting and bring no question.
  order.key = setting.key;
  order.tradeType.Set(1, 3);
  order.localOrderNo = "L1";
  order.status = "o";
  order.remainAmount = 1;
  COrderHandler::Instance().AddOrUpdateOrder(order);
  // The two texts differ by where the stop orders would be kept: with local orders the client
  // couldn't create them any more, with the server mode they couldn't be stored at the server.
  struct {
    bool serverMode;
    const char* firstText;
  } rows[] = {
      {false,
       "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出Corvane"
       "系统吗？"},
      {true,
       "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。"
       "确认退出Corvane系统吗？"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.serverMode ? "server stop mode" : "local stop orders");
    // The mode is saved and then loaded again, so the manager works with this row's mode and not
    // with that of the row before.
    stops.SaveStopPLSetting(0, 0, 0, row.serverMode);
    stops.LoadSettings();
    // Checked ahead of the run: without a candidate the first question would never come, and the
    // failures below would point to the wrong place.
    ASSERT_TRUE(COrderHandler::Instance().HasOpenStopCandidate());
    // The counts below are totals since this reset: one box from the attempt answered with No, two
    // more from the attempt answered with Yes.
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDNO);
    bool keptRunning = false;
    Run({[&](CCorvaneDlg& main) {
      // 0 means that the client stays. The routine is called directly, with a different kind of
      // end than below, to show that the order question comes before whichever question the kind
      // has.
      EXPECT_EQ(main.ConfirmExit(kEndLogout), 0);
      EXPECT_EQ(MessageBoxStandIn::Count(), 1) << "No to the first question ends the routine";
      EXPECT_EQ(MessageBoxStandIn::LastText(), row.firstText);
      keptRunning = ::IsWindow(main.GetSafeHwnd()) != FALSE;
      MessageBoxStandIn::SetAnswer(IDYES);
      // No WM_CLOSE follows this call. Confirmed, the routine ends the main window itself and
      // answers 1, and that is what makes Run return.
      EXPECT_EQ(main.ConfirmExit(kEndExit), 1);
      return true;
    }});
    EXPECT_TRUE(keptRunning);
    EXPECT_EQ(MessageBoxStandIn::Count(), 3) << "the open-order question, then the exit question";
    EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
    // The end after a closed account only tells of the orders: No cannot
    // keep the client running.
    MessageBoxStandIn::Reset();
    MessageBoxStandIn::SetAnswer(IDNO);
    Run({[&](CCorvaneDlg& main) {
      // The standing answer is No and the result is still 1, so the forced end does not look at
      // the answer.
      EXPECT_EQ(main.ConfirmExit(kEndForced), 1);
      return true;
    }});
    EXPECT_EQ(MessageBoxStandIn::Count(), 1);
    EXPECT_EQ(MessageBoxStandIn::LastText(), row.firstText);
    // The low four bits of the type hold the button set. MB_OK there means that the user is
    // offered no choice in the first place.
    EXPECT_EQ(MessageBoxStandIn::LastType() & 0xF, UINT(MB_OK));
  }
  // Two rows with two ended runs each make four logouts: the confirmed exit and the forced end.
  // The attempts declined with No add nothing.
  EXPECT_EQ(m_server.Requests("8002").size(), 4u) << "only the ends log out";
  COrderHandler::Instance().Clear();
  stops.Reset();
}

// Timer 1000 after login: the notice of unconfirmed daily statements and
// the list of unread bulletins, each only when there is something to show,
// and the change of both passwords when the login answer asks for it.
TEST(MainWindowNotices, UnconfirmedStatementsAndUnreadBulletinsAreShownOnlyWhenThere) {
  // The second row asks for all three things at once, so it also shows that the notice, the list
  // and the password change don't get in each other's way.
  struct {
    const char* name;
    const char* answer;
    bool notice;
    int bulletins;
    const char* needChange;  // the answer's "need_change_pwd"
    int changes;             // runs of the password change
  } rows[] = {
      {"nothing", "no_affirm_rpt_num=0\n", false, 0, "0", 0},
      {"both", "no_affirm_rpt_num=2\n@list alm_noread_bulletin_list\n1001|金价公告\n1002|休市通知\n@end\n", true, 2,
       "1", 1},
  };
  const AccountServicesRunners installed = InstalledAccountServices();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row has its own server and its own login, because what is tested depends on the login
    // answer.
    shelltest::Server server;
    ASSERT_TRUE(server.Start());
    std::string answer = shelltest::DemoAnswer("8001");
    // The demo answer is cut where the number of unconfirmed statements begins, and the row's text
    // is put in its place at the end. The field that asks for a password change lies in the part
    // that is kept, which the assertion below makes sure of.
    answer = answer.substr(0, answer.find("no_affirm_rpt_num"));
    const std::string asked = "need_change_pwd=0";
    ASSERT_NE(answer.find(asked), std::string::npos);
    answer.replace(answer.find(asked), asked.size(), std::string("need_change_pwd=") + row.needChange);
    server.Answer("8001", answer + row.answer);
    int changes = 0;
    CWnd* changeParent = nullptr;
    AccountServicesRunners runners = installed;
    runners.runPasswordChange = [&](CWnd* mainWindow) {
      ++changes;
      changeParent = mainWindow;
      return IDCANCEL;
    };
    // The runners are in place before the main window is made, since the password change is
    // started by the window on its own.
    InstallAccountServices(runners);
    shelltest::ClientFolder folder(server.Address());
    CConfigMgr::Instance().m_Timeout = 5;
    // The trading library and the session of the former row are dropped before the new login, so
    // that neither the old connection nor the old login data reaches this row's window.
    CCommHandler::Instance().SetApi(nullptr);
    CAppContext::Instance().Reset();
    MessageBoxStandIn::Reset();
    shelltest::LogIn(server);
    // A fatal failure inside LogIn returns from that helper alone. Without a login the main window
    // would be tested on an empty session.
    if (HasFatalFailure()) return;
    CCorvaneDlg main;
    bool seen = false;
    int idles = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      // Other modal windows are left alone, and `seen` keeps the checks from running again while
      // the forced end is on its way.
      if (modal != main.GetSafeHwnd() || seen) return;
      // Timer 1000 fires 100 ms after the start; the notices follow at once.
      const bool listed = main.GetUnreadBulletins().GetSafeHwnd() != nullptr;
      CWnd* notice = main.FindCmdWnd(kKeyNoticePopup);
      // Something expected but not yet there means another idle, up to 2000 of them. After that
      // the checks run anyway and report what is missing.
      if ((row.notice && !notice) || (row.bulletins > 0 && !listed)) {
        if (++idles < 2000) return;
      }
      seen = true;
      EXPECT_EQ(notice != nullptr, row.notice);
      if (auto* popup = dynamic_cast<CPoupMessageExDlg*>(notice)) {
        EXPECT_EQ(popup->GetText(), "您有2天的日结单未确认");
        EXPECT_EQ(popup->GetKind(), CPoupMessageExDlg::kStatementNotice);
        EXPECT_TRUE(popup->IsWindowVisible());
      }
      EXPECT_EQ(listed, row.bulletins > 0);
      if (listed) {
        EXPECT_EQ(main.GetUnreadBulletins().GetRowCount(), row.bulletins);
        EXPECT_TRUE(main.GetUnreadBulletins().IsWindowVisible());
        // The list has no parent, so it doesn't move or hide as a child of the main window would.
        EXPECT_EQ(::GetParent(main.GetUnreadBulletins().GetSafeHwnd()), nullptr) << "a window of its own";
      }
      main.SendMessage(WM_CLOSE, 0, kEndForced);
    });
    // A timer without a window posts a message to the thread every 20 ms. It wakes the loop, and
    // so the handler above is called again and again while the test waits.
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    main.DoModal();
    KillTimer(nullptr, tick);
    platform::test::SetModalHandler({});
    InstallAccountServices(installed);
    EXPECT_TRUE(seen);
    EXPECT_EQ(changes, row.changes);
    if (row.changes) {
      // The change has to be run with the main window as its parent, so that it lies in front of
      // it.
      EXPECT_EQ(changeParent, &main);
    }
  }
}

// A menu definition of popups named by `names`, each with one command; a
// name starting with '!' is a command of its own instead.
std::string MenuOfPopups(const std::vector<std::string>& names) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<main_menu>\n";
  // The ids count on over popups and single commands alike, which keeps them unique within one
  // menu. The first is 2, so the commands start at 1026.
  int id = 2;
  for (const std::string& name : names) {
    // The mark is cut off and the rest becomes the caption: "!令" gives a command "令" on the bar
    // itself, without a popup.
    if (name[0] == '!') {
      xml += "  <item id=\"" + std::to_string(id++) + "\" menu_name=\"" + name.substr(1) + "\" show=\"1\"/>\n";
      continue;
    }
    xml += "  <item id=\"\" menu_name=\"" + name + "\" show=\"1\">\n";
    // A popup needs at least one shown item, since popups with nothing to show are left out of the
    // bar and the positions would then no longer match `names`.
    xml += "    <item id=\"" + std::to_string(id++) + "\" menu_name=\"项\" show=\"1\"/>\n  </item>\n";
  }
  return xml + "</main_menu>\n";
}

// The shortcut table of the test, the former one back afterwards.
class HotKeys {
 public:
  // The former table is copied in the initialiser, before the body clears the manager. The object
  // must live as long as the test needs its keys; the destructor brings the copy back even if the
  // test returns early.
  explicit HotKeys(const std::vector<HotKeyEntry>& entries) : m_saved(CHotKeyMgr::Instance().GetAll()) {
    CHotKeyMgr::Instance().Clear();
    for (const HotKeyEntry& entry : entries) CHotKeyMgr::Instance().SetHotKey(entry, 0);
  }
  ~HotKeys() {
    CHotKeyMgr::Instance().Clear();
    for (const auto& entry : m_saved) CHotKeyMgr::Instance().SetHotKey(entry.second, 0);
  }

 private:
  std::map<int, HotKeyEntry> m_saved;
};

// After a change of the shortcut keys the first five menus of the bar show
// the fixed captions (from the language file, else built in) with the key
// labels of functions 12 to 16, as items 1 to 5 keeping their menus; a bar
// of four menus and a command among the five stay as they are.
TEST_F(MainWindow, ChangedShortcutsRenameTheFirstFiveMenus) {
  mkdir(m_folder->File("Chinese").c_str(), 0755);
  // Only one of the five captions is given, so the expected texts show both sources: "交易操作" from
  // the file and the other four built in.
  WriteFile(m_folder->File("Chinese/Common.ini"), "[Menu]\nOperation=交易操作\n");
  // Functions 12 to 16 belong to the menus in order, so 12 labels the first and 14 the third. F2
  // and F9 therefore appear as "系统(F2)" and "数据查询(F9)", and the other three captions carry no key.
  HotKeys keys({{CHotKeyMgr::MakeKey(VK_F2), "F2", 12}, {CHotKeyMgr::MakeKey(VK_F9), "F9", 14}});
  // The rows stand for six menus, of which the sixth is left alone, exactly five, four, which are
  // too few for any renaming, and five with a command in third place that keeps its text and takes
  // no key label.
  const struct {
    std::vector<std::string> menus;
    std::vector<std::string> captions;
  } rows[] = {
      {{"甲", "乙", "丙", "丁", "戊", "己"}, {"系统(F2)", "交易操作", "数据查询(F9)", "设置", "帮助", "己"}},
      {{"甲", "乙", "丙", "丁", "戊"}, {"系统(F2)", "交易操作", "数据查询(F9)", "设置", "帮助"}},
      {{"甲", "乙", "丙", "丁"}, {"甲", "乙", "丙", "丁"}},
      {{"甲", "乙", "!令", "丁", "戊"}, {"系统(F2)", "交易操作", "令", "设置", "帮助"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.captions.back() + " of " + std::to_string(row.menus.size()));
    WriteFile(m_folder->File("Setting/Menu.xml"), MenuOfPopups(row.menus));
    // The manager is emptied and loaded before the window is made, so each row has a main window
    // with its own bar.
    CMenuMgr::GetInstance().Clear();
    ASSERT_TRUE(CMenuMgr::GetInstance().LoadMenuFile(m_folder->File("Setting/Menu.xml")));
    Run({[&](CCorvaneDlg& main) {
      CMenu* bar = main.GetMenuBar();
      if (!bar) {
        ADD_FAILURE() << "no menu bar";
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      }
      const HMENU menu = bar->m_hMenu;
      std::vector<HMENU> subs;
      // The handles before the message are the reference for "keeping their menus". A command on
      // the bar has no menu under it and gives null here, which the checks below use to recognise
      // it.
      for (size_t i = 0; i < row.menus.size(); ++i) subs.push_back(GetSubMenu(menu, static_cast<int>(i)));
      const bool renamed = row.menus.size() > 4;
      EXPECT_EQ(main.SendMessage(kMsgShortcutsChanged, 0, 0), 1);
      EXPECT_EQ(GetMenuItemCount(menu), static_cast<int>(row.captions.size()));
      // GetMenuItemCount returns -1 on failure. It is raised to 0 before the cast, as -1 turned
      // into a size_t would be a huge number, and then limited to the captions there are to
      // compare.
      const size_t count = std::min(static_cast<size_t>(std::max(GetMenuItemCount(menu), 0)), row.captions.size());
      for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MenuText(menu, static_cast<int>(i)), row.captions[i]);
        EXPECT_EQ(GetSubMenu(menu, static_cast<int>(i)), subs[i]) << "the menu under it stays";
        std::string shown;
        int id = -1;
        // The title bar draws the menu itself, so its buttons have to be renamed along with the
        // menu. This is checked separately from the menu's own text.
        EXPECT_TRUE(main.GetTitleBar().GetMenuBar().GetButtonText(static_cast<int>(i), shown, id));
        EXPECT_EQ(shown, row.captions[i]) << "the bar shows the caption";
        // Renamed popups get the ids 1 to 5 by position. Left out are the sixth menu, the command
        // among the five and the bar of four.
        if (renamed && i < 5 && subs[i]) {
          EXPECT_EQ(id, static_cast<int>(i) + 1);
        }
      }
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return true;
    }});
    EXPECT_EQ(m_stepsTaken, 1u);
  }
}

// A new colour scheme reaches every menu of the bar: background "clrbk",
// selection "clrMenuSelBk", text "clrText".
TEST_F(MainWindow, ChangedColoursRecolourEveryMenuOfTheBar) {
  // The saved map serves twice: as the base of each scheme, so that colours not under test keep
  // sensible values, and to restore the table at the end.
  const ColorTable saved = CColorMgr::Instance().GetColorMap();
  // Two schemes in a row, with no value in common, show that a second change replaces the colours
  // of the first.
  const struct {
    COLORREF background, selection, text;
  } schemes[] = {{RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)}, {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)}};
  Run({[&](CCorvaneDlg& main) {
    CMenu* bar = main.GetMenuBar();
    if (bar) {
      for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.background);
        ColorTable table = saved;
        table["clrbk"] = ColorEntry{scheme.background, true};
        table["clrMenuSelBk"] = ColorEntry{scheme.selection, true};
        table["clrText"] = ColorEntry{scheme.text, true};
        CColorMgr::Instance().SetColorMap(table);
        // The table has to be set before the message, since the message carries no colours and the
        // window reads them from the manager.
        EXPECT_EQ(main.SendMessage(kMsgColorSchemeChanged, 0, 0), 1);
        const int count = GetMenuItemCount(bar->m_hMenu);
        // The two popups of the menu fixture. If the bar had none, the loop below would check
        // nothing and pass.
        EXPECT_EQ(count, 2);
        for (int i = 0; i < count; ++i) {
          // The permanent map gives back the object that was attached to the handle and makes no
          // temporary one. Null, or an object of another type, means that this popup has no drawn
          // menu of its own to take the colours.
          auto* menu = dynamic_cast<CMenuXP*>(CMenu::FromHandlePermanent(GetSubMenu(bar->m_hMenu, i)));
          if (!menu) {
            ADD_FAILURE() << "a menu of its own at " << i;
            continue;
          }
          EXPECT_EQ(menu->GetBackground(), scheme.background);
          EXPECT_EQ(menu->GetSelectedBackground(), scheme.selection);
          EXPECT_EQ(menu->GetTextColour(), scheme.text);
        }
      }
    } else {
      ADD_FAILURE() << "no menu bar";
    }
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  // Restored after the run, when no window is left to be told about it.
  CColorMgr::Instance().SetColorMap(saved);
  EXPECT_EQ(m_stepsTaken, 1u);
}

// Changed system options lay the window out again and show or hide the
// information bar, the main panel taking its row when it is hidden.
TEST_F(MainWindow, ChangedSystemOptionsShowOrHideTheInformationBar) {
  constexpr UINT kMsgSystemOptionsChanged = 3049;
  // The run starts with the bar hidden, so the first row is a real change.
  CConfigMgr::Instance().m_ShowFundInfo = false;
  // Shown, hidden and shown again: the last row proves that the bar comes back to its place after
  // it gave up its row. 65 is the 22 pixels of the title bar plus the 43 of the information bar.
  const struct {
    bool shown;
    int panelTop;
  } rows[] = {{true, 22 + 43}, {false, 22}, {true, 22 + 43}};
  Run({[&](CCorvaneDlg& main) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.shown);
      CConfigMgr::Instance().m_ShowFundInfo = row.shown;
      // The option is set first and the message sent after it, as the window takes the new value
      // from the configuration.
      EXPECT_EQ(main.SendMessage(kMsgSystemOptionsChanged, 0, 0), 1);
      EXPECT_EQ(main.GetInfoBar().IsWindowVisible() != FALSE, row.shown);
      CRect client, panel, bar;
      main.GetClientRect(&client);
      main.GetMainPanel().GetWindowRect(&panel);
      main.ScreenToClient(&panel);
      EXPECT_EQ(panel, CRect(0, row.panelTop, client.Width(), client.Height() - 20));
      // The place of a hidden bar means nothing, so its rectangle is compared in the shown rows
      // alone.
      if (!row.shown) continue;
      main.GetInfoBar().GetWindowRect(&bar);
      main.ScreenToClient(&bar);
      EXPECT_EQ(bar, CRect(0, 22, client.Width(), 22 + 43));
    }
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  CConfigMgr::Instance().m_ShowFundInfo = false;
  EXPECT_EQ(m_stepsTaken, 1u);
}

// The information bar in the running client: the fund cells after the
// name, a cell per held instrument rebuilt at every position change, and a
// value that grows by one character repainted alone while a longer one
// lays the bar out again.
TEST_F(MainWindow, TheInformationBarFollowsPositionsAndRelaysOnlyForLongerValues) {
  CConfigMgr::Instance().m_ShowFundInfo = true;
  Run({[&](CCorvaneDlg& main) {
    CCustomInfoDlg& bar = main.GetInfoBar();
    // Reads the cells anew at each call, in the order of the bar, so it can be used before and
    // after a rebuild.
    auto keys = [&bar] {
      std::vector<std::string> out;
      for (const auto& cell : bar.Cells()) out.push_back(cell.key);
      return out;
    };
    // The first five cells are there whatever positions are held. Later checks use their places:
    // index 1 is the usable funds and index 2 the cell next to it.
    const std::vector<std::string> fixed = {"Name", "CusInfo_UsefulBal", "CusInfo_PosiPL", "CusInfo_DynamicBal",
                                            "CusInfo_StaticBal"};
    CCustPosiCache::Instance().Clear();
    bar.SendMessage(3051, 0, 0);
    // With an empty position cache the rebuild leaves the fixed cells alone; that is the starting
    // point for the checks of added cells.
    EXPECT_EQ(keys(), fixed);
    // Positions: both sides, one side, and none (no cell).
    const struct {
      const char* id;
      int longAmount, shortAmount;
      const char* value;
    } positions[] = {{"Au(T+D)", 3, 2, "多仓:3 空仓:2"}, {"Ag(T+D)", 0, 5, "空仓:5"}, {"mAu(T+D)", 0, 0, nullptr}};
    for (const auto& row : positions) {
      // A position is described by the amounts of its two sides. With 3 and 2 the cell reads "多仓:3
      // 空仓:2", with 0 and 5 just "空仓:5", and with 0 on both sides there is no cell.
      PosiEntry entry{InstKey(row.id)};
      entry.longSide.counts[kPosiAmount] = row.longAmount;
      entry.shortSide.counts[kPosiAmount] = row.shortAmount;
      CCustPosiCache::Instance().PutPosition(entry, false);
    }
    bar.SendMessage(3051, 0, 0);
    auto cells = bar.Cells();
    // The expectation is built from the same table, leaving out the row without a value, so a new
    // row needs no second change here.
    std::vector<std::string> expected = fixed;
    for (const auto& row : positions)
      if (row.value) expected.push_back(row.id);
    std::vector<std::string> shown = keys();
    // The order among the instruments isn't part of the rule, so both lists are sorted from the
    // sixth entry on. The five fixed cells stay unsorted and their order is checked.
    std::sort(shown.begin() + 5, shown.end());
    std::sort(expected.begin() + 5, expected.end());
    EXPECT_EQ(shown, expected);
    for (const auto& cell : cells)
      for (const auto& row : positions)
        if (cell.key == row.id) {
          EXPECT_EQ(cell.value, row.value ? row.value : "") << row.id;
        }
    // Cells sit side by side from the left edge.
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i].x, cells[i - 1].x + cells[i - 1].width);
    // A position closed on both sides loses its cell.
    PosiEntry closed{InstKey("Ag(T+D)")};
    // A new entry has zero amounts on both sides and replaces the former "Ag(T+D)". After the
    // rebuild five fixed cells and "Au(T+D)" are left, six in all.
    CCustPosiCache::Instance().PutPosition(closed, false);
    bar.SendMessage(3051, 0, 0);
    EXPECT_EQ(bar.Cells().size(), 6u);

    // Value changes of the usable-funds cell, each from the one before,
    // after a layout with a value wider than its caption.
    bar.UpdateCell("CusInfo_UsefulBal", "123,456,789.00");
    // Rebuilding with the long value makes the value the wider part of the cell and records its
    // length as that of the last layout, from which the first change below is measured.
    bar.SendMessage(3051, 0, 0);
    // 1 means a new layout, -1 a repaint of the value and 0 no change. Lengths are measured
    // against the last layout, not the last value: "9.99" lays out with four characters, "10.00"
    // has one more and is repainted, and "100.00" has two more than "9.99" and lays out again.
    // "0.00" is shorter, but the caption sets the width then, so a repaint is enough.
    const struct {
      const char* value;
      int result;
    } changes[] = {
        {"1,234,567.00", 1},  // two shorter, the value the wider part
        {"1,234,567.00", 0},  // unchanged
        {"9.99", 1},          // shorter still; now the caption is wider
        {"10.00", -1},        // one longer
        {"100.00", 1},        // two longer than at the last layout
        {"0.00", -1},         // two shorter under a wider caption
        {"1,000.00", 1},
    };
    for (const auto& change : changes) {
      SCOPED_TRACE(change.value);
      // A copy of the cells before the change, needed to see whether the neighbour moved.
      const auto before = bar.Cells();
      EXPECT_EQ(bar.UpdateCell("CusInfo_UsefulBal", change.value), change.result);
      const auto after = bar.Cells();
      EXPECT_EQ(after[1].value, change.value);
      if (change.result == -1) {
        // Nothing moved; only the value line of the cell is repainted.
        EXPECT_EQ(after[2].x, before[2].x);
        // The repainted strip is as wide as the cell and runs from 21 to 38 downwards, so the
        // caption above it isn't drawn again.
        EXPECT_EQ(bar.LastValueRepaint(), CRect(after[1].x, 21, after[1].x + after[1].width, 38));
      }
      if (change.result == 1) {
        // After a new layout the neighbour has to start exactly where the changed cell ends.
        EXPECT_EQ(after[2].x, after[1].x + after[1].width);
      }
    }
    // A key that no cell has is answered like an unchanged value.
    EXPECT_EQ(bar.UpdateCell("NoSuchCell", "1.00"), 0);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  CConfigMgr::Instance().m_ShowFundInfo = false;
  CCustPosiCache::Instance().Clear();
  EXPECT_EQ(m_stepsTaken, 1u);
}

TEST(StatusBarRisk, GradesAndPercentages) {
  // An unknown code is shown as itself and takes the colour RiskDegree4, and so does an empty one.
  // Several grades share a colour: 31, 41 and 51 use RiskDegree3, 21 and 61 use RiskDegree2.
  const struct {
    const char* code;
    const char* name;
    const char* color;
  } grades[] = {{"11", "正常", "RiskDegree1"},     {"21", "追保", "RiskDegree2"}, {"31", "相对强平", "RiskDegree3"},
                {"41", "绝对强平", "RiskDegree3"}, {"61", "追债", "RiskDegree2"}, {"51", "爆仓", "RiskDegree3"},
                {"77", "77", "RiskDegree4"},       {"", "", "RiskDegree4"}};
  for (const auto& grade : grades) {
    std::string color;
    EXPECT_EQ(RiskGradeName(grade.code, &color), grade.name) << grade.code;
    EXPECT_EQ(color, grade.color) << grade.code;
  }
  // The fraction is rounded to whole percent and not cut off: 0.8532 gives 85 and 0.8551 gives 86.
  // Values above 1 are not capped, so 1.2 gives 120.
  const struct {
    const char* fraction;
    int percent;
  } percents[] = {{"0.8532", 85}, {"1.2", 120}, {"0", 0}, {"0.8551", 86}};
  for (const auto& row : percents) EXPECT_EQ(RiskPercent(row.fraction), row.percent) << row.fraction;
}

// The risk pane in the running client: one 3099 a second after the start,
// a click on the pane asks again, a broadcast sets the figure, and account
// type "1" never asks.
TEST_F(MainWindow, TheStatusBarAsksTheRiskDegreeOnceAfterTheStartAndOnAClick) {
  m_server.Answer("3099", "@code=00000000\nrisk_degree1=0.8532\nrisk_degree2=0.9\nrisk_grade=21\n");
  // The demonstration account is of type "1"; this one has a risk degree.
  CAppContext& context = CAppContext::Instance();
  // The identity fields are taken from the running session and the account type alone is chosen
  // differently. The record is kept in the test, as a later step changes its type to "1" and
  // stores it again.
  RspLogin login;
  login.user_id = context.GetUserId();
  login.acct_no = context.GetAcctNo();
  login.user_name = context.GetUserName();
  login.exch_date = context.GetExchDate();
  login.acct_type = "2";
  // Stored before the window starts, because the refresh after the start decides by the account
  // type whether to ask.
  context.SetLoginInfo(login);
  int idles = 0;
  Run({[&](CCorvaneDlg& main) {
         // Waits for the refresh of the start, keeping the loop awake.
         if (main.GetStatusBar().GetRiskDegree() == 85 || ++idles > 20000) return true;
         usleep(1000);
         // Without a message in the queue the loop would go to sleep after one idle and this step
         // would not be called again. WM_NULL does nothing except wake it.
         main.PostMessage(WM_NULL);
         return false;
       },
       [&](CCorvaneDlg& main) {
         CMyStatusBarDlg& bar = main.GetStatusBar();
         // The answer's 0.8532 becomes 85 and grade 21 becomes "追保"; both conversions are tested
         // on their own in StatusBarRisk.
         EXPECT_EQ(bar.RiskText(), "风险度 85% [追保]");
         EXPECT_EQ(m_server.Requests("3099").size(), 1u);
         // The record is handed over by address in the wParam. A local is enough because
         // SendMessage comes back after the bar has dealt with it.
         RiskDegreeInfo info;
         info.risk_degree1 = "1.2";
         info.risk_grade = "99";
         bar.SendMessage(3152, reinterpret_cast<WPARAM>(&info), 0);
         // A broadcast changes the figure without a request to the server. Grade "99" has no name,
         // so the code itself stands in the brackets.
         EXPECT_EQ(bar.RiskText(), "风险度 120% [99]");
         // A click on the risk pane, left of the price-warning pane.
         CRect rc;
         bar.GetClientRect(&rc);
         // The price-warning pane takes the last 56 pixels, so ten pixels left of its edge is
         // within the risk pane.
         const LPARAM at = MAKELPARAM(rc.right - 56 - 10, rc.Height() / 2);
         bar.SendMessage(WM_LBUTTONUP, 0, at);
         EXPECT_EQ(m_server.Requests("3099").size(), 2u);
         // The click fetched the server's value again, which replaces the 120 from the broadcast.
         EXPECT_EQ(bar.GetRiskDegree(), 85);
         // A click on the price-warning pane asks nothing.
         bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 10, rc.Height() / 2));
         EXPECT_EQ(m_server.Requests("3099").size(), 2u);
         // Account type "1" has no risk degree.
         login.acct_type = "1";
         context.SetLoginInfo(login);
         // False means that nothing was asked; the count of requests after the next click is still
         // 2, so the click obeys the same rule.
         EXPECT_FALSE(bar.RefreshRisk());
         bar.SendMessage(WM_LBUTTONUP, 0, at);
         EXPECT_EQ(m_server.Requests("3099").size(), 2u);
         // The prompt count, at the left, opens the list of every prompt.
         bar.SendMessage(WM_LBUTTONUP, 0,
                         MAKELPARAM(bar.GetPane(CMyStatusBarDlg::kPaneCount).CenterPoint().x, rc.Height() / 2));
         idles = 0;
         return true;
       },
       [&](CCorvaneDlg& main) {
         auto* list = dynamic_cast<CQueryTipsDlg*>(main.FindCmdWnd(kKeyPromptList));
         // The list appears after the click was handled, so this step waits for it. On a timeout
         // it goes on to the expectation, which reports the missing list.
         if (!list && ++idles < 20000) {
           usleep(1000);
           main.PostMessage(WM_NULL);
           return false;
         }
         EXPECT_NE(list, nullptr) << "the prompt count opened no list";
         if (list) {
           // Filter 0 stands for the list of all prompts; the unread count opens it with 2
           // instead.
           EXPECT_EQ(list->GetFilter(), 0);
         }
         main.SendMessage(WM_CLOSE, 0, kEndForced);
         return true;
       }});
  EXPECT_EQ(m_stepsTaken, 3u);
}

// The status bar's panes in the running client: their order and widths, a
// long prompt taking the date's room until a resize gives it back, the
// connection icon and tip by state, and a double click on the date or the
// connection opening the system information, which follows connection
// changes.
TEST_F(MainWindow, TheStatusBarLaysOutItsPanesShowsTheConnectionAndOpensTheSystemInformation) {
  // Prompts of earlier tests would take up room in the bar and shift the panes, so the store has
  // to be empty at the start.
  CTipsStore::Instance().Clear();
  CAppContext& context = CAppContext::Instance();
  RspLogin login;
  login.user_id = context.GetUserId();
  login.exch_date = "20261216";
  login.acct_type = "1";
  login.m_sys_stat = "Z9";
  // Two words of forty letters with a blank between them: too long for one line but with a place
  // to break, which makes the row in the system information taller. Checked at the end by
  // comparing heights.
  login.branch_name = std::string(40, 'B') + " " + std::string(40, 'C');
  context.SetLoginInfo(login);
  // Filled from within the system information's own loop and checked after the main window has
  // ended, when that dialog no longer exists.
  std::vector<std::pair<std::string, std::string>> infoRows;
  std::vector<CRect> valueRects;
  int infoRepaints = 0;
  CString infoCaption;
  // The window is run here directly and not through Run, because the handler has to serve two
  // modal windows: the main window and the system information opened from it.
  CCorvaneDlg main;
  bool ran = false;
  int idles = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != main.GetSafeHwnd()) {
      // The handle is resolved to its object before use; a modal window of another kind gives null
      // and is left alone.
      auto* info = dynamic_cast<CSystemInfoDlg*>(CWnd::FromHandlePermanent(modal));
      if (!info) return;
      info->GetWindowText(infoCaption);
      infoRows = CSystemInfoDlg::Rows();
      ::UpdateWindow(modal);
      // Read after the window was painted by the call above, so the rectangles are those of the
      // text as drawn.
      valueRects = info->ValueRects();
      const int before = info->Repaints();
      info->SendMessage(3067, 1, 0);
      // Counted as a difference, so that earlier paintings don't matter: one connection message is
      // to cause one repaint.
      infoRepaints = info->Repaints() - before;
      info->SendMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The checks run at the first idle. The later idles come here to wait for the system
    // information and then to end the client.
    if (ran) {
      // The double click was posted; the information has been shown.
      if (infoRows.empty() && ++idles < 20000) {
        usleep(1000);
        main.PostMessage(WM_NULL);
        return;
      }
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return;
    }
    // Set at once and not at the end, so that the block can't be entered a second time if one of
    // its steps lets the loop turn.
    ran = true;
    CMyStatusBarDlg& bar = main.GetStatusBar();
    CRect rc;
    bar.GetClientRect(&rc);
    // Asks the bar each time, as the panes move when it is resized further down; a rectangle kept
    // from before would be out of date.
    auto pane = [&](CMyStatusBarDlg::Pane p) { return bar.GetPane(p); };
    // The checks go through the bar from left to right. Each pane begins where its neighbour ends,
    // apart from the 20 pixels between the menu pane and the prompt count; the latest prompt's
    // pane takes up what the others leave.
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneMenu), CRect(0, 0, 45, rc.bottom));
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneCount).left, 65);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneUnread).left, pane(CMyStatusBarDlg::kPaneCount).right);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneLatest).left, pane(CMyStatusBarDlg::kPaneUnread).right);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneLatest).right, pane(CMyStatusBarDlg::kPaneDate).left) << "stretched";
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneDate).right, pane(CMyStatusBarDlg::kPaneConnection).left);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneConnection).right, pane(CMyStatusBarDlg::kPaneRisk).left);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneRisk).right, rc.right - 56);
    EXPECT_EQ(pane(CMyStatusBarDlg::kPaneWarning), CRect(rc.right - 56, 0, rc.right, rc.bottom));
    EXPECT_EQ(bar.DateText(), "交易日期 2026-12-16");
    CRect icon;
    bar.GetIconControl().GetWindowRect(&icon);
    bar.ScreenToClient(&icon);
    // The icon sits at a fixed distance from the right edge of its pane, so it keeps its place
    // there whatever the pane's text is.
    EXPECT_EQ(icon.left, pane(CMyStatusBarDlg::kPaneConnection).right - 36);
    EXPECT_EQ(icon.Width(), 16);
    // The connection state, its tip and its icon.
    struct {
      // States 0 and 1 have a text and an icon. State 2 has an icon but no text, and a state that
      // is not known, such as 7, has neither, which must not leave the former tip or icon on show.
      WPARAM state;
      const char* tip;
      const char* text;
      bool icon;
    } states[] = {{0, "断开", "连接状态 断开", true},
                  {1, "连接", "连接状态 连接", true},
                  {2, "", "连接状态", true},
                  {7, "", "连接状态", false}};
    for (const auto& row : states) {
      bar.SendMessage(3067, row.state, 0);
      EXPECT_EQ(bar.GetConnectionTip(), row.tip) << row.state;
      EXPECT_EQ(bar.ConnectionText(), row.text) << row.state;
      EXPECT_EQ(bar.GetConnectionIcon() != nullptr, row.icon) << row.state;
      // The control itself is asked too, since the bar's own note of the icon would not show
      // whether it reached the screen. For the unknown state both are null.
      EXPECT_EQ(reinterpret_cast<HICON>(bar.GetIconControl().SendMessage(STM_GETICON)), bar.GetConnectionIcon());
    }
    // A prompt long enough to reach the date pane empties it until a
    // resize with the prompt read gives it back.
    PromptMsg tip;
    // Four hundred characters are far wider than the pane, so the text claims the room of the date
    // next to it.
    tip.title = std::string(400, 'x');
    const int id = CTipsStore::Instance().Add(tip);
    bar.SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    // The size sent above is the one the bar already has; the message serves to have the panes
    // laid out again with the new prompt.
    EXPECT_TRUE(pane(CMyStatusBarDlg::kPaneDate).IsRectEmpty());
    EXPECT_EQ(bar.DateText(), "");
    CTipsStore::Instance().MarkRead(id);
    // Once the prompt is read it no longer claims the room, but the date comes back at the next
    // layout and not by the marking itself.
    bar.SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
    EXPECT_FALSE(pane(CMyStatusBarDlg::kPaneDate).IsRectEmpty());
    // Outside the market program a click on the menu pane opens nothing.
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, rc.Height() / 2));
    EXPECT_FALSE(bar.MenuOpened());
    // Inside it, the click opens the main window's menu there (ended by a
    // timer, as the menu runs its own loop).
    CCopyDataSender::Instance().SetTargetWnd(reinterpret_cast<intptr_t>(main.GetSafeHwnd()));
    // Being embedded depends on whether there is a target window for the copy-data messages. The
    // main window's own handle will do for that here.
    EXPECT_TRUE(CMyStatusBarDlg::IsEmbedded());
    // The click below does not return while the menu is open. The timer has to be set before it,
    // as its callback, run by the menu's own loop after 50 ms, is what closes the menu.
    const UINT_PTR closer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); });
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, rc.Height() / 2));
    ::KillTimer(nullptr, closer);
    EXPECT_TRUE(bar.MenuOpened());
    CCopyDataSender::Instance().SetTargetWnd(0);
    // A double click on the date pane: the system information.
    const CPoint date = pane(CMyStatusBarDlg::kPaneDate).CenterPoint();
    // Posted, since the system information opens as a modal window and its loop needs this
    // handler, which has to have returned by then.
    bar.PostMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(date.x, date.y));
  });
  main.DoModal();
  EXPECT_TRUE(ran);
  EXPECT_EQ(infoCaption, CString("系统信息"));
  // The rows are the connection, the trading date, the system's state and the branch name, in this
  // order; the checks below use the index.
  ASSERT_EQ(infoRows.size(), 4u);
  EXPECT_EQ(infoRows[1].second, "2026-12-16");
  EXPECT_EQ(infoRows[2].second, "Z9") << "a code without a name is shown as the code";
  EXPECT_EQ(infoRows[3].second, login.branch_name);
  EXPECT_EQ(infoRepaints, 1);
  ASSERT_EQ(valueRects.size(), 4u);
  // Compared with the row above, which holds the two characters "Z9" and so has the height of a
  // single line.
  EXPECT_GT(valueRects[3].Height(), valueRects[2].Height()) << "the long branch name wraps";
  // Connection state 2 is not a connection.
  CConnectStateMgr::Instance().HandleConnectStateChange("2");
  // The rows are read without a window open. Only state "1" counts as connected here; "2" reads
  // the same as a broken connection.
  EXPECT_EQ(CSystemInfoDlg::Rows()[0].second, "断开");
  CConnectStateMgr::Instance().HandleConnectStateChange("1");
  EXPECT_EQ(CSystemInfoDlg::Rows()[0].second, "连接");
  // The handler refers to locals of this test and is removed before they go.
  platform::test::SetModalHandler({});
}

// The status bar under the pointer in the running client: the hand over
// the two prompt counts and the price-warning pane only; the icons' tool
// tips (the connection's state, "价格预警"); the price-warning icon blinks
// while a warning is met and rests once it is gone; a press on its pane
// opens the price warnings (3114).
TEST_F(MainWindow, TheStatusBarPointsWithAHandTipsItsIconsAndBlinksWhileAPriceWarningIsMet) {
  CPriceWarningMgr& warnings = CPriceWarningMgr::Instance();
  const HICON alert = CMyStatusBarDlg::PriceWarningIcon(true);
  const HICON rest = CMyStatusBarDlg::PriceWarningIcon(false);
  // If both icons were the same, the blinking checks would pass or fail without meaning anything.
  ASSERT_NE(alert, rest);
  PriceWarning warning;
  warning.priceType = 1;  // the last price
  // The upper condition is at 400, so the quote with 401 sent later meets it. The instrument has a
  // name of its own, so quotes of other tests don't touch this warning.
  warning.upCond = {1, 400};
  const InstKey key("PwBar(T+D)");
  int idles = 0;
  // `done` is worked out by the caller at each idle. After 20000 idles the wait gives up with a
  // failure but still returns true, so the later steps run and the last one can end the client.
  auto wait = [&](CCorvaneDlg& main, bool done) {
    if (done || ++idles > 20000) {
      EXPECT_TRUE(done) << "waited in vain";
      idles = 0;
      return true;
    }
    usleep(1000);
    main.PostMessage(WM_NULL);
    return false;
  };
  // The point is given in the window's own coordinates. The pump afterwards lets the pointer
  // messages be handled, without which the cursor would still be the one from the place before.
  auto pointAt = [](CWnd& window, CPoint at) {
    window.ClientToScreen(&at);
    platform::test::MouseMove(at.x, at.y);
    platform::test::Pump();
  };
  // Asks the control and not the bar, so the icon compared is the one on show.
  auto iconOf = [](CWnd& control) { return reinterpret_cast<HICON>(control.SendMessage(STM_GETICON)); };
  Run({[&](CCorvaneDlg& main) {
         CMyStatusBarDlg& bar = main.GetStatusBar();
         const HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND);
         const struct {
           CMyStatusBarDlg::Pane pane;
           bool hand;
         } panes[] = {{CMyStatusBarDlg::kPaneCount, true},   {CMyStatusBarDlg::kPaneUnread, true},
                      {CMyStatusBarDlg::kPaneWarning, true}, {CMyStatusBarDlg::kPaneLatest, false},
                      {CMyStatusBarDlg::kPaneRisk, false},   {CMyStatusBarDlg::kPaneConnection, false}};
         for (const auto& row : panes) {
           // Near the pane's left edge, off the icons.
           const CRect rc = bar.GetPane(row.pane);
           // Three pixels in from the left edge keeps clear of the icons, which are windows of
           // their own and get the pointer messages in the pane's stead.
           pointAt(bar, CPoint(rc.left + 3, rc.CenterPoint().y));
           EXPECT_EQ(::GetCursor() == hand, row.hand) << "pane " << row.pane;
         }
         // Over the price-warning icon too.
         CRect icon;
         // The rectangle is in the icon control's own coordinates, which is why the control and
         // not the bar is passed to the pointer function.
         bar.GetPriceWarningControl().GetClientRect(&icon);
         pointAt(bar.GetPriceWarningControl(), icon.CenterPoint());
         EXPECT_EQ(::GetCursor(), hand);
         // The tool tips follow the pointer onto each icon.
         CToolTipCtrl& tip = bar.GetToolTip();
         // A tool tip comes up after a delay, so its text is polled up to 200 times with 10 ms of
         // pumping, about two seconds. The tip control is shared by both icons, hence the check of
         // the text as well as of the visibility.
         auto tipShown = [&](const char* text) {
           for (int i = 0; i < 200 && platform::test::Text(tip.GetSafeHwnd()) != text; ++i) platform::test::PumpFor(10);
           return tip.IsWindowVisible() && platform::test::Text(tip.GetSafeHwnd()) == text;
         };
         EXPECT_TRUE(tipShown("价格预警"));
         bar.SendMessage(3067, 1, 0);
         // The icon is 16 pixels wide, so this point is its middle.
         pointAt(bar.GetIconControl(), CPoint(8, 8));
         EXPECT_TRUE(tipShown("连接"));
         // No warning met: the resting icon.
         EXPECT_EQ(bar.GetPriceWarningState(), 0);
         // The resting state is confirmed before the warning is set, so the change seen in the
         // next steps comes from the quote.
         EXPECT_EQ(iconOf(bar.GetPriceWarningControl()), rest);
         warnings.AddWarning(warning, key);
         QuoteRecord quote;
         quote.key = key;
         quote.SetField(QuoteRecord::kLast, 401);
         // The check runs at once, but the bar is looked at in a step of its own that waits for
         // its state to change.
         warnings.CheckWarnings(quote);
         return true;
       },
       [&](CCorvaneDlg& main) { return wait(main, main.GetStatusBar().GetPriceWarningState() == 1); },
       [&](CCorvaneDlg& main) {
         CMyStatusBarDlg& bar = main.GetStatusBar();
         CWnd& icon = bar.GetPriceWarningControl();
         // The blinking begins with the alert icon; from there the next three ticks have to give
         // rest, alert and rest.
         EXPECT_EQ(iconOf(icon), alert);
         // Each second the other icon.
         for (const HICON expected : {rest, alert, rest}) {
           // The timer message is sent by hand, so the test doesn't have to wait for real seconds
           // to pass.
           bar.SendMessage(WM_TIMER, 1000, 0);
           EXPECT_EQ(iconOf(icon), expected);
         }
         // A press on the pane posts the warning state to the main window
         // (3114, which runs the warnings' command 1058).
         MSG posted{};
         // Messages of this kind that are already queued are taken out first, or the check after
         // the press could be satisfied by an older one.
         while (::PeekMessage(&posted, main.GetSafeHwnd(), 3114, 3114, PM_REMOVE)) {
         }
         const CPoint at = bar.GetPane(CMyStatusBarDlg::kPaneWarning).TopLeft() + CPoint(3, 3);
         bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
         // Looked at without being removed, so the main window still gets the message and runs its
         // command in the loop. The wParam carries the bar's warning state, 1 while a warning is
         // met.
         EXPECT_TRUE(::PeekMessage(&posted, main.GetSafeHwnd(), 3114, 3114, PM_NOREMOVE));
         EXPECT_EQ(posted.wParam, 1u);
         bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
         return true;
       },
       [&](CCorvaneDlg& main) {
         // The warning deleted: the icon rests and blinks no more.
         PriceWarningMap all;
         // The warnings are copied out first: that gives the ids to delete by, and the loop runs
         // over the copy while the manager's own list changes.
         warnings.CopyWarnings(all);
         for (const PriceWarning& each : all[key]) warnings.DeleteWarning(each.id);
         return true;
       },
       [&](CCorvaneDlg& main) { return wait(main, main.GetStatusBar().GetPriceWarningState() == 0); },
       [&](CCorvaneDlg& main) {
         CMyStatusBarDlg& bar = main.GetStatusBar();
         // The state going back to 0 is not enough: the icon has to be the resting one, whichever
         // of the two the blinking had reached.
         EXPECT_EQ(iconOf(bar.GetPriceWarningControl()), rest);
         main.SendMessage(WM_CLOSE, 0, kEndForced);
         return true;
       }});
  // The two waits count as steps as well, which makes six.
  EXPECT_EQ(m_stepsTaken, 6u);
}

// The unconfirmed statements' pop-up stays in the corner; its "查看" asks
// for the last exchange date's statement and closes the pop-up.
TEST_F(MainWindow, TheStatementNoticesViewOpensTheLastExchangeDatesStatement) {
  for (const char* code : {"6005", "6007", "2201"})
    m_server.Answer(code, testsupport::ReadFile(suitepaths::SourceDir() + "/sim/tradesrv/data/" + code + ".txt"));
  CAppContext& context = CAppContext::Instance();
  RspLogin login;
  login.user_id = context.GetUserId();
  login.acct_no = context.GetAcctNo();
  login.exch_date = context.GetExchDate();
  login.last_exch_date = context.GetLastExchDate();
  login.acct_type = "1";
  // The number appears in the notice's text as "3天". The last exchange date is carried over too,
  // since the statement is later asked for by it.
  login.no_affirm_rpt_num = 3;
  context.SetLoginInfo(login);
  int idles = 0;
  // Looked up afresh at each use, because the pop-up may have been destroyed between two idles.
  auto popup = [](CCorvaneDlg& main) { return dynamic_cast<CPoupMessageExDlg*>(main.FindCmdWnd(kKeyNoticePopup)); };
  // Returns true when the condition holds and also after the time is up, so the caller has to
  // check the condition again before relying on it.
  auto waitFor = [&](CCorvaneDlg& main, bool done) {
    if (done || ++idles > 20000) return true;
    usleep(1000);
    main.PostMessage(WM_NULL);
    return false;
  };
  Run({[&](CCorvaneDlg& main) {
         // The pop-up is waited for until it is in its kept state, not merely until it exists, so
         // the click below meets it at rest in the corner.
         if (!waitFor(main, popup(main) && popup(main)->GetState() == CPopupMessageDlg::kKept)) return false;
         idles = 0;
         CPoupMessageExDlg* notice = popup(main);
         if (!notice) {
           ADD_FAILURE() << "no statement notice";
           main.SendMessage(WM_CLOSE, 0, kEndForced);
           return true;
         }
         EXPECT_EQ(notice->GetKind(), CPoupMessageExDlg::kStatementNotice);
         EXPECT_EQ(notice->GetText(), "您有3天的日结单未确认");
         // Showing the notice fetches nothing; the statement is asked for when the user wants to
         // see it.
         EXPECT_EQ(m_server.Requests("6007").size(), 0u);
         // The request is with the server when this call returns. The closing of the pop-up is
         // left to the next step.
         notice->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_POPUP_VIEW, BN_CLICKED), 0);
         const auto requests = m_server.Requests("6007");
         EXPECT_EQ(requests.size(), 1u);
         if (!requests.empty()) {
           EXPECT_NE(requests[0].find("exch_date=" + context.GetLastExchDate() + "#"), std::string::npos);
         }
         return true;
       },
       [&](CCorvaneDlg& main) {
         // Waits for the main window to forget the pop-up, which is the proof that it is closed.
         if (!waitFor(main, popup(main) == nullptr)) return false;
         EXPECT_EQ(popup(main), nullptr) << "the view closes the pop-up";
         main.SendMessage(WM_CLOSE, 0, kEndForced);
         return true;
       }});
  EXPECT_EQ(m_stepsTaken, 2u);
}

// The risk notice found after the start pops up beside the task bar; "查看"
// shows it formatted in the risk notice window; a notice while the pop-up
// is kept replaces its record; after it has closed the next notice comes in
// a new pop-up; two rows, or "no notice", pop up nothing; suppressed, the
// pop-up is hidden.
std::string RiskNoticeAnswer(const std::string& code, const std::vector<std::string>& titles) {
  // One row is written for each title, so the number of titles decides the case: one is a notice,
  // two are too many and none leaves the list empty. In a row the first field gives the date, the
  // fourth the related code, the eighth the risk degree and the tenth the margin call, followed by
  // title and text.
  std::string answer = "@code=" + code + "\noper_flag=2\n@list alm_result\n";
  for (const std::string& title : titles)
    answer += "20261216103000|a|b|4061|c|d|e|0.8532|x|12345.6|" + title + "|请追加保证金\n";
  return answer + "@end\n";
}

TEST_F(MainWindow, ARiskNoticePopsUpAndItsViewShowsTheNoticeFormatted) {
  m_server.Answer("3099", "@code=00000000\nrisk_degree1=0.8532\nrisk_degree2=0.9\nrisk_grade=21\n");
  // A refresh of the risk involves two requests: 3099 for the degree and 3064 for the notice. Both
  // need an answer ready before the window starts.
  m_server.Answer("3064", RiskNoticeAnswer("00000000", {"风险提示一"}));
  CAppContext& context = CAppContext::Instance();
  RspLogin login;
  login.user_id = context.GetUserId();
  login.acct_no = context.GetAcctNo();
  login.exch_date = context.GetExchDate();
  // An account of type "1" does not ask for a risk degree, so the notice would never be looked
  // for.
  login.acct_type = "2";
  context.SetLoginInfo(login);
  CCorvaneDlg main;
  // The texts of the notice window by control id, copied while it is open. Being filled is also
  // the sign for step 1 that the window has been shown.
  std::map<int, std::string> shown;
  // 0 waits for the pop-up, 1 for the notice window and 2 for the pop-up's end; 3 means done. 100
  // marks a wait that failed, so the final comparison with 3 fails as well.
  int step = 0, idles = 0;
  CPoupMessageExDlg* first = nullptr;
  auto popup = [&] { return dynamic_cast<CPoupMessageExDlg*>(main.FindCmdWnd(kKeyRiskPopup)); };
  // True lets the current step go on. On a timeout it closes the client and returns false, so the
  // callers simply return and the remaining idles fall into the default branch.
  auto wait = [&](bool done) {
    if (done) {
      idles = 0;
      return true;
    }
    if (++idles > 20000) {
      ADD_FAILURE() << "step " << step << " never came";
      step = 100;
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return false;
    }
    usleep(1000);
    main.PostMessage(WM_NULL);
    return false;
  };
  platform::test::SetModalHandler([&](HWND modal) {
    // Any modal window other than the main one is taken to be the notice window. It is closed at
    // once, so its loop ends and the main window's idles go on.
    if (modal != main.GetSafeHwnd()) {
      // The risk notice window: its texts, then "关闭".
      for (int id : {IDC_RISK_TITLE, IDC_RISK_RELATED_CODE, IDC_RISK_DEGREE, IDC_RISK_MARGIN_CALL, IDC_RISK_DATE,
                     IDC_RISK_TEXT}) {
        char text[256] = "";
        ::GetDlgItemText(modal, id, text, sizeof text);
        shown[id] = text;
      }
      ::SendMessage(modal, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    switch (step) {
      case 0:
        // The start's refresh pops the notice up; kept in the corner.
        if (!wait(popup() && popup()->GetState() == CPopupMessageDlg::kKept)) return;
        // Kept to show by comparing pointers that the second notice goes into the same pop-up. It
        // is not used after step 0, as the view closes it.
        first = popup();
        EXPECT_EQ(first->GetKind(), CPoupMessageExDlg::kRiskNotice);
        EXPECT_TRUE(first->IsWindowVisible());
        EXPECT_EQ(first->GetRiskNotice().title, "风险提示一");
        EXPECT_EQ(m_server.Requests("3064").size(), 1u);
        // The value "2" is asked for in the request and also stands in the answer built above.
        EXPECT_EQ(shelltest::RequestField(m_server.Requests("3064")[0], "oper_flag"), "2");
        // The answer is exchanged before the refresh, so the same request now brings a different
        // notice.
        m_server.Answer("3064", RiskNoticeAnswer("00000000", {"风险提示二"}));
        EXPECT_TRUE(main.GetStatusBar().RefreshRisk());
        EXPECT_EQ(popup(), first) << "the kept pop-up takes the next notice";
        EXPECT_EQ(first->GetRiskNotice().title, "风险提示二");
        // The modal handler is not called again inside itself: the click
        // is posted.
        first->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_POPUP_VIEW, BN_CLICKED), 0);
        // The step is counted up before the posted click is handled, so the idle after the notice
        // window finds step 1.
        ++step;
        return;
      case 1:
        if (!wait(!shown.empty())) return;
        EXPECT_EQ(shown[IDC_RISK_TITLE], "风险提示二");
        EXPECT_EQ(shown[IDC_RISK_RELATED_CODE], "4061");
        // The raw fields are formatted for display: 0.8532 as "85%", 12345.6 with a thousands
        // separator and two decimals, and the date cut out of the fourteen-digit time stamp.
        EXPECT_EQ(shown[IDC_RISK_DEGREE], "85%");
        EXPECT_EQ(shown[IDC_RISK_MARGIN_CALL], "12,345.60");
        EXPECT_EQ(shown[IDC_RISK_DATE], "2026-12-16");
        EXPECT_EQ(shown[IDC_RISK_TEXT], "请追加保证金");
        // The message without a record is refused with -1 and opens nothing.
        EXPECT_EQ(main.SendMessage(3156, 0, 0), -1);
        ++step;
        return;
      case 2:
        // "查看" closed the pop-up; two rows or none bring no new one.
        if (!wait(popup() == nullptr)) return;
        m_server.Answer("3064", RiskNoticeAnswer("00000000", {"甲", "乙"}));
        main.GetStatusBar().RefreshRisk();
        EXPECT_EQ(popup(), nullptr);
        m_server.Answer("3064", RiskNoticeAnswer("99999991", {}));
        {
          // The store of prompts is counted around the refresh, because an error there would show
          // up as a new prompt rather than as a pop-up.
          const int prompts = CTipsStore::Instance().GetCount();
          main.GetStatusBar().RefreshRisk();
          EXPECT_EQ(popup(), nullptr);
          EXPECT_EQ(CTipsStore::Instance().GetCount(), prompts) << "no notice is no failure";
        }
        m_server.Answer("3064", RiskNoticeAnswer("00000000", {"风险提示三"}));
        // Suppression is set before the refresh. The pop-up is still created and holds the notice,
        // so nothing is lost; it just isn't shown.
        main.SetPopupsSuppressed(true);
        main.GetStatusBar().RefreshRisk();
        EXPECT_NE(popup(), nullptr) << "a new pop-up";
        if (popup()) {
          EXPECT_EQ(popup()->GetRiskNotice().title, "风险提示三");
          EXPECT_FALSE(popup()->IsWindowVisible()) << "suppressed";
        }
        main.SetPopupsSuppressed(false);
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        // Reached when the whole sequence went through, which is what the check after the run
        // looks for.
        ++step;
        return;
      default:
        return;
    }
  });
  main.DoModal();
  platform::test::SetModalHandler({});
  EXPECT_EQ(step, 3);
}

// Prompts in the running client: one stored by a worker thread with its
// pop-up flag shows "(n/m)" at once and is marked read; previous and next
// browse without marking; the list follows the store by its filter, and a
// double click shows a row's prompt; with pop-ups suppressed nothing shows.
constexpr UINT kMsgShowPrompt = 3048;
// The lParam chooses the filter of the list, 2 for the unread prompts. The message above carries
// the number of a prompt in its wParam.
constexpr UINT kMsgShowPromptList = 3111;

TEST_F(MainWindow, PromptsPopUpBrowseAndListByTheirReadState) {
  // The store numbers on after a clear, so the prompts below are numbered
  // from wherever earlier ones left off, never from 0: the captions count
  // positions, the list's rows carry the numbers.
  CTipsStore::Instance().Clear();
  // Adding a prompt and clearing again uses up a number, so numbers and positions differ in this
  // test and mixing them up can't go unnoticed.
  CTipsStore::Instance().Add(PromptMsg());
  CTipsStore::Instance().Clear();
  // The numbers of the stored prompts in the order of the store; filter 0 leaves none out.
  auto ids = [] {
    std::list<PromptMsg> all;
    CTipsStore::Instance().GetTips(all, 0);
    std::vector<int> out;
    for (const PromptMsg& tip : all) out.push_back(tip.id);
    return out;
  };
  // Translates positions into the numbers that the list's rows carry. A position that doesn't
  // exist gives -1, so a missing prompt ends in a plain mismatch and not in an access past the
  // end.
  auto numbers = [&](std::initializer_list<int> positions) {
    const std::vector<int> all = ids();
    std::vector<int> out;
    for (int p : positions) out.push_back(p < static_cast<int>(all.size()) ? all[p] : -1);
    return out;
  };
  int idles = 0;
  // A wait that times out also returns true. The step after it looks for the window again and
  // reports the failure there.
  auto wait = [&](CCorvaneDlg& main, bool done) {
    if (done || ++idles > 20000) {
      idles = 0;
      return true;
    }
    usleep(1000);
    main.PostMessage(WM_NULL);
    return false;
  };
  auto tips = [](CCorvaneDlg& main) { return dynamic_cast<CTipsDlg*>(main.FindCmdWnd(kKeyPromptTips)); };
  auto list = [](CCorvaneDlg& main) { return dynamic_cast<CQueryTipsDlg*>(main.FindCmdWnd(kKeyPromptList)); };
  // Goes through the application context like the client's own prompts, not straight into the
  // store. The flag decides whether the prompt shows itself.
  auto add = [](const char* title, int popup) {
    PromptMsg tip;
    tip.title = title;
    tip.body = std::string("提示信息：") + title;
    tip.popup = popup;
    CAppContext::Instance().AddPrompt(tip);
  };
  // The browsing buttons' tool tips come from the language file.
  mkdir(m_folder->File("Chinese").c_str(), 0755);
  WriteFile(m_folder->File("Chinese/Common.ini"), "[Tips]\nTipsLast=上一条\nTipsNext=下一条\n");
  Run({[&](CCorvaneDlg& main) {
         add("委托成功", 0);
         add("撤单失败", 0);
         // The thread is joined before the step ends, so the order of the three prompts is fixed.
         // The pop-up has to appear on the main thread, which takes a later idle, hence the step
         // that waits.
         std::thread worker([&] { add("转账成功", 1); });
         worker.join();
         return true;
       },
       [&](CCorvaneDlg& main) { return wait(main, tips(main) != nullptr); },
       [&](CCorvaneDlg& main) {
         CTipsDlg* shown = tips(main);
         if (!shown) {
           ADD_FAILURE() << "the worker's prompt did not pop up";
           main.SendMessage(WM_CLOSE, 0, kEndForced);
           return true;
         }
         // The caption counts position and total, so the third of three prompts reads "(3/3)"
         // whatever its number is.
         EXPECT_EQ(shown->GetCaption(), "(3/3)转账成功");
         EXPECT_EQ(shown->GetBody(), "提示信息：转账成功");
         EXPECT_TRUE(shown->IsWindowVisible());
         CToolTipCtrl& buttonTips = shown->GetToolTip();
         // One tip for each of the two browsing buttons; their texts come from the language file
         // written before the run.
         EXPECT_EQ(buttonTips.GetToolCount(), 2);
         for (const auto& button :
              {std::make_pair(IDC_TIPS_PREVIOUS, "上一条"), std::make_pair(IDC_TIPS_NEXT, "下一条")}) {
           CString text;
           buttonTips.GetText(text, shown->GetDlgItem(button.first));
           EXPECT_EQ(text, CString(button.second));
         }
         // Of three prompts one was shown by itself and counts as read, which leaves two.
         EXPECT_EQ(CTipsStore::Instance().CountUnread(), 2);
         // Browsing: next stops at the last, previous at the first.
         const struct {
           UINT button;
           const char* caption;
         } steps[] = {{IDC_TIPS_NEXT, "(3/3)转账成功"},
                      {IDC_TIPS_PREVIOUS, "(2/3)撤单失败"},
                      {IDC_TIPS_PREVIOUS, "(1/3)委托成功"},
                      {IDC_TIPS_PREVIOUS, "(1/3)委托成功"},
                      {IDC_TIPS_NEXT, "(2/3)撤单失败"}};
         for (const auto& step : steps) {
           shown->SendMessage(WM_COMMAND, MAKEWPARAM(step.button, BN_CLICKED), 0);
           EXPECT_EQ(shown->GetCaption(), step.caption);
         }
         EXPECT_EQ(CTipsStore::Instance().CountUnread(), 2);
         // The unread count of the status bar opens the unread list.
         main.SendMessage(kMsgShowPromptList, 0, 2);
         CQueryTipsDlg* unread = list(main);
         if (!unread) {
           ADD_FAILURE() << "no list of prompts";
           main.SendMessage(WM_CLOSE, 0, kEndForced);
           return true;
         }
         // The prompts at positions 0 and 1 are unread. They were looked at while browsing, so
         // this also confirms that browsing marks nothing.
         EXPECT_EQ(unread->RowSequences(), numbers({0, 1}));
         EXPECT_TRUE(shelltest::Has(unread->RowText(0), "未读"));
         // Added without the flag, so it doesn't pop up. The open list has to take it up by
         // itself, which the next step waits for.
         add("出金成功", 0);
         return true;
       },
       [&](CCorvaneDlg& main) { return wait(main, list(main) && list(main)->RowSequences().size() == 3); },
       [&](CCorvaneDlg& main) {
         CQueryTipsDlg* unread = list(main);
         EXPECT_EQ(unread->RowSequences(), numbers({0, 1, 3}));
         // The toolkit's list, its columns by key.
         CMulLanListCtl& rows = unread->GetList();
         EXPECT_EQ(rows.GetColumnCount(), 4);
         EXPECT_EQ(rows.GetCellTextById(2, "title"), CString("出金成功"));
         // The column shows the prompt's number plus one, so it starts from 1 where the store
         // starts from 0.
         EXPECT_EQ(rows.GetCellTextById(2, "num"), CString(std::to_string(numbers({3})[0] + 1).c_str()));
         EXPECT_EQ(rows.GetCellTextById(2, "content"), CString("提示信息：出金成功"));
         EXPECT_EQ(rows.GetCellTextById(2, "status"), CString("未读"));
         // A double click on the second row shows it and marks it read.
         CRect second;
         rows.GetItemRect(1, &second, LVIR_BOUNDS);
         // The row is aimed at by its rectangle, a little in from the left. In the list of unread
         // prompts the second row is position 1.
         platform::test::DoubleClick(rows.GetSafeHwnd(), second.left + 20, second.CenterPoint().y);
         return true;
       },
       [&](CCorvaneDlg& main) { return wait(main, list(main) && list(main)->RowSequences().size() == 2); },
       [&](CCorvaneDlg& main) {
         // The prompt just read drops out of the unread list at once, leaving positions 0 and 3.
         // The pop-up counts over all four prompts, hence "(2/4)".
         EXPECT_EQ(list(main)->RowSequences(), numbers({0, 3}));
         EXPECT_EQ(tips(main)->GetCaption(), "(2/4)撤单失败");
         // Filter 1 shows the read prompts: position 2, which popped up, and position 1 from the
         // double click.
         list(main)->SetFilter(1);
         EXPECT_EQ(list(main)->RowSequences(), numbers({1, 2}));
         EXPECT_TRUE(shelltest::Has(list(main)->RowText(0), "已读"));
         // Suppressed pop-ups show nothing and mark nothing.
         main.SetPopupsSuppressed(true);
         main.SendMessage(kMsgShowPrompt, numbers({3})[0], 0);
         // The window keeps the prompt it had, and the count of unread ones stays at 2, so the
         // suppressed prompt isn't lost to the reader.
         EXPECT_EQ(tips(main)->GetCaption(), "(2/4)撤单失败");
         EXPECT_EQ(CTipsStore::Instance().CountUnread(), 2);
         main.SetPopupsSuppressed(false);
         // Neither while the busy dialog runs: the prompt posted before it
         // arrives inside its loop.
         main.PostMessage(kMsgShowPrompt, numbers({3})[0], 0);
         // The dialog runs a message loop of its own for the given time. The message posted before
         // it is therefore delivered while the dialog is up, which is the case under test.
         CAppContext::Instance().ShowBusyDialog(300);
         EXPECT_EQ(tips(main)->GetCaption(), "(2/4)撤单失败");
         EXPECT_EQ(CTipsStore::Instance().CountUnread(), 2);
         main.SendMessage(WM_CLOSE, 0, kEndForced);
         return true;
       }});
  EXPECT_EQ(m_stepsTaken, 7u);
  CTipsStore::Instance().Clear();
}

// The windows of group 54: the order proposals they are sent.
class ProposalRecorder : public CWnd {
 public:
  ProposalRecorder() {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    // Registered after the window was created, since the group is told the handle.
    CMsgNotifyMgr::Instance().Register(54, m_hWnd);
  }
  ~ProposalRecorder() override {
    // Taken out of the group while the handle is still valid, so no proposal is sent to a
    // destroyed window.
    CMsgNotifyMgr::Instance().Unregister(54, m_hWnd);
    DestroyWindow();
  }
  std::vector<std::pair<std::string, LPARAM>> proposals;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != 3092) return CWnd::WindowProc(message, wParam, lParam);
    // The order is passed by address and may be gone after the message, so the instrument's id is
    // copied. The lParam is kept beside it for the check that the proposal sends nothing.
    proposals.emplace_back(reinterpret_cast<const OrderParam*>(wParam)->key.instId, lParam);
    return 0;
  }
};

// An instrument from the market program becomes an order proposal that
// sends nothing; other senders, other data kinds, unknown instruments and
// overlong ids are refused.
TEST_F(MainWindow, OnlyTheMarketProgramsInstrumentBecomesAnOrderProposal) {
  CopyDataRecorder peer, stranger;
  // The target window is also the one sender that is listened to. `stranger` has the same class
  // and differs just by its handle.
  CCopyDataSender::Instance().SetTargetWnd(reinterpret_cast<intptr_t>(peer.GetSafeHwnd()));
  ProposalRecorder proposals;
  const std::string known = "Au(T+D)";
  // The instrument is added when it is not yet known, and the table is cleared at the end in that
  // case alone, so a table filled elsewhere is left as it was.
  const bool hadKnown = CInstMgr::Instance().FindInst(InstKey(known, 1)) != nullptr;
  if (!hadKnown) {
    InstInfo info;
    info.key = InstKey(known);
    CInstMgr::Instance().AddInst(info);
  }
  // Each refused row differs from the accepted first one in a single respect: the sender, the data
  // kind or the text. In the row with the zero byte the text ends there, so the seven characters
  // "Au(T+D)" count and "junk" does not.
  const struct {
    const char* name;
    CWnd* sender;
    ULONG_PTR kind;
    std::string bytes;
    const char* proposed;
  } rows[] = {
      {"the peer", &peer, 12, known, "Au(T+D)"},
      {"NUL-terminated", &peer, 12, known + std::string(1, '\0') + "junk", "Au(T+D)"},
      {"another window", &stranger, 12, known, nullptr},
      {"another kind", &peer, 13, known, nullptr},
      {"unknown instrument", &peer, 12, "NoSuchInst", nullptr},
      {"empty", &peer, 12, "", nullptr},
      {"overlong", &peer, 12, known + std::string(40, 'x'), nullptr},
  };
  Run({[&](CCorvaneDlg& main) {
    EXPECT_NE(CInstMgr::Instance().FindInst(InstKey(known, 1)), nullptr);
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      // Emptied for each row, or a refused row would find the proposal of an earlier one.
      proposals.proposals.clear();
      // The size is that of the text without a closing zero, so the receiver has to go by the
      // length and can't count on a terminator.
      COPYDATASTRUCT data{row.kind, static_cast<DWORD>(row.bytes.size()), const_cast<char*>(row.bytes.data())};
      // By the rules of WM_COPYDATA the wParam names the sending window, and the decision about
      // the sender rests on it.
      main.SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(row.sender->GetSafeHwnd()),
                       reinterpret_cast<LPARAM>(&data));
      if (!row.proposed) {
        EXPECT_TRUE(proposals.proposals.empty());
        continue;
      }
      EXPECT_EQ(proposals.proposals.size(), 1u);
      if (proposals.proposals.empty()) continue;
      EXPECT_EQ(proposals.proposals[0].first, row.proposed);
      EXPECT_EQ(proposals.proposals[0].second, 0);
    }
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
  if (!hadKnown) CInstMgr::Instance().Clear();
}

// ---- input hooks, the idle watch and the lock screen ----

// Which operation each mouse message reaches, in the order they came.
struct HookRecorder : MouseHook::Notify, KeyboardHook::Notify {
  // Mouse and key operations go into one list, so their order can be compared as a whole.
  std::vector<std::string> seen;
  // Run from inside the key callback, which lets a test change the listeners while they are being
  // called. Left empty, it does nothing.
  std::function<void()> onKey;
  void OnMouseMove(const MOUSEHOOKSTRUCT&) override { seen.push_back("move"); }
  void OnLButtonDown(const MOUSEHOOKSTRUCT&) override { seen.push_back("ldown"); }
  void OnLButtonUp(const MOUSEHOOKSTRUCT&) override { seen.push_back("lup"); }
  void OnMButtonDown(const MOUSEHOOKSTRUCT&) override { seen.push_back("mdown"); }
  void OnRButtonDown(const MOUSEHOOKSTRUCT&) override { seen.push_back("rdown"); }
  void OnKeyDown(WPARAM key, LPARAM) override {
    seen.push_back("key " + std::to_string(key));
    // Called after the key was noted, so the note is there even if the callback takes this
    // listener out.
    if (onKey) onKey();
  }
};

TEST(InputHooks, EveryListenerHearsItsOperationsAndMayLeaveWhileCalled) {
  CWnd window;
  ASSERT_TRUE(
      window.CreateEx(0, AfxRegisterWndClass(0), "hooks", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
  // Keys go to the window with the focus, and the hooks hear what this thread's windows get.
  window.SetFocus();
  HookRecorder first, second;
  MouseHook& mouse = MouseHook::Instance();
  KeyboardHook& keys = KeyboardHook::Instance();
  for (HookRecorder* r : {&first, &second}) {
    EXPECT_TRUE(mouse.Add(r));
    // Adding again also answers true. That it registers nothing twice shows in the recorded
    // operations, which would otherwise appear doubled.
    EXPECT_TRUE(mouse.Add(r)) << "a second Add changes nothing";
    EXPECT_TRUE(keys.Add(r));
  }
  platform::test::MouseMove(50, 40);
  platform::test::MouseDown(50, 40, 0);
  platform::test::MouseUp(50, 40, 0);
  platform::test::MouseDown(50, 40, 1);
  platform::test::MouseUp(50, 40, 1);
  platform::test::MouseDown(50, 40, 2);
  platform::test::MouseUp(50, 40, 2);
  platform::test::Pump();
  // The last argument of the pointer calls is the button: 0 left, 1 right and 2 middle. Of the
  // seven events two have no callback, so five names remain.
  const std::vector<std::string> mouseOps = {"move", "ldown", "lup", "rdown", "mdown"};
  EXPECT_EQ(first.seen, mouseOps) << "right and middle releases have no operation";
  EXPECT_EQ(second.seen, mouseOps);

  // A key going down is heard once (its release is not); the first listener
  // to be called removes both itself and the other one: neither hears more.
  first.seen.clear();
  second.seen.clear();
  // The listeners are called in the order of their addresses, and which of two locals lies lower
  // isn't fixed. std::less gives a defined order for pointers to separate objects, which the plain
  // operator doesn't promise.
  HookRecorder* earlier = std::less<HookRecorder*>()(&first, &second) ? &first : &second;
  HookRecorder* later = earlier == &first ? &second : &first;
  // The first listener called takes itself and the next one out in the middle of the round. The
  // round has to survive both, and the second must not be called any more.
  earlier->onKey = [&] {
    keys.Remove(earlier);
    keys.Remove(later);
  };
  platform::test::Key('A');
  // 65 is the code of the key 'A'.
  EXPECT_EQ(earlier->seen, std::vector<std::string>{"key 65"});
  EXPECT_TRUE(later->seen.empty());
  EXPECT_FALSE(keys.Contains(earlier));
  platform::test::Key('B');
  EXPECT_EQ(earlier->seen.size(), 1u);
  // The recorders are locals, so they leave the mouse hook before the test ends; the key hook has
  // lost both already.
  for (HookRecorder* r : {&first, &second}) mouse.Remove(r);
  EXPECT_FALSE(mouse.Contains(&first));
  window.DestroyWindow();
}

// The real main window's idle watch on a test clock (its minute timer sent
// by hand) and the lock screen it leads to.
class IdleLock : public MainWindow {
 protected:
  // The login of the base class comes first. The five minutes are set after it and before a test
  // makes its main window, whose idle watch starts with them.
  void SetUp() override {
    MainWindow::SetUp();
    CConfigMgr::Instance().m_AutoLockScreenFreeTime = 5;
  }
  // The idle time goes back to 0, which never locks, so the tests of the main window that follow
  // are not locked in the middle of a run.
  void TearDown() override {
    CConfigMgr::Instance().m_AutoLockScreenFreeTime = 0;
    CConfigMgr::Instance().SetSimulationMode(false);
    MainWindow::TearDown();
  }
  static void Tick(CCorvaneDlg& main, int minutes) {
    // Each timer message stands for one minute, so five of them use up the idle time without any
    // waiting.
    for (int i = 0; i < minutes; ++i) main.SendMessage(WM_TIMER, 1001, 0);
  }
  // Types into the lock screen's password and presses Unlock.
  static void TryUnlock(HWND lock, const char* password) {
    HWND edit = platform::test::FindControl(lock, IDC_LOCK_PASSWORD);
    // The field is emptied first, as a refused attempt leaves the lock and its input in place. The
    // cast requires `lock` to be the handle of a lock screen.
    static_cast<CLockScreenDlg*>(CWnd::FromHandlePermanent(lock))->GetPasswordEdit().ClearText();
    platform::test::Click(edit);
    platform::test::Type(password);
    // The typed characters have to reach the edit before the button is clicked, or the password
    // would be checked too early.
    platform::test::Pump();
    platform::test::Click(platform::test::FindControl(lock, IDOK));
  }
  // Runs the main window with `mainSteps` at its idles and `lockSteps` at
  // the idles of every modal window it shows (the lock screen, say).
  void RunWithLock(std::vector<std::function<bool(CCorvaneDlg&)>> mainSteps,
                   std::vector<std::function<bool(CCorvaneDlg&, HWND)>> lockSteps) {
    CCorvaneDlg main;
    // Two independent counters: a lock screen opened between two main steps takes its own step and
    // the main sequence goes on where it was.
    size_t nextMain = 0, nextLock = 0;
    platform::test::SetModalHandler([&](HWND modal) {
      if (modal == main.GetSafeHwnd()) {
        // A step is repeated at the next idle until it returns true. When a list is used up,
        // further idles do nothing, so the last main step or a lock step has to end the client.
        if (nextMain < mainSteps.size() && mainSteps[nextMain](main)) ++nextMain;
      } else {
        if (nextLock < lockSteps.size() && lockSteps[nextLock](main, modal)) ++nextLock;
      }
    });
    main.DoModal();
    platform::test::SetModalHandler({});
    // Kept in members so that the tests can check how far both sequences got.
    m_stepsTaken = nextMain;
    m_lockSteps = nextLock;
  }
  size_t m_lockSteps = 0;
};

TEST_F(IdleLock, IdleMinutesLockKeysAndMovesRestartClicksDoNotAndOnlyTheLoginPasswordUnlocks) {
  CopyDataRecorder peer;
  CCopyDataSender::Instance().SetTargetWnd(reinterpret_cast<intptr_t>(peer.GetSafeHwnd()));
  std::vector<std::string> boxes;
  RunWithLock({[&](CCorvaneDlg& main) {
                 EXPECT_TRUE(main.IsIdleWatchRunning());
                 // The full idle time at the start; the checks below count it down to 1 and have a
                 // key and a movement bring it back to 5.
                 EXPECT_EQ(main.IdleMinutesLeft(), 5);
                 main.SetFocus();
                 Tick(main, 4);
                 EXPECT_EQ(main.IdleMinutesLeft(), 1);
                 // Even a key that types nothing counts as use of the client.
                 platform::test::Key(VK_SHIFT);
                 EXPECT_EQ(main.IdleMinutesLeft(), 5) << "a key restarts the countdown";
                 Tick(main, 2);
                 const RECT r = platform::test::ScreenRect(main.GetSafeHwnd());
                 platform::test::MouseMove(r.left + 300, r.top + 300);
                 platform::test::Pump();
                 EXPECT_EQ(main.IdleMinutesLeft(), 5) << "a movement restarts it";
                 Tick(main, 2);
                 // The pointer already stands at this place, so the press brings no movement. Five
                 // minutes less two ticks leaves 3, which the click must not change.
                 platform::test::MouseDown(r.left + 300, r.top + 300);
                 platform::test::MouseUp(r.left + 300, r.top + 300);
                 platform::test::Pump();
                 EXPECT_EQ(main.IdleMinutesLeft(), 3) << "a click without movement does not";
                 // What the peer heard at the start is dropped, so the first texts after this are
                 // those around the lock. The three timer messages below use up the minutes left,
                 // and being posted they let this step return before the lock's loop begins.
                 peer.texts.clear();
                 // The last minute locks, once this step has returned.
                 for (int i = 0; i < 3; ++i) main.PostMessage(WM_TIMER, 1001, 0);
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 EXPECT_TRUE(main.IsIdleWatchRunning()) << "the unlock restarts the watch";
                 // The countdown starts from the full time again and doesn't go on from the 0 that
                 // led to the lock.
                 EXPECT_EQ(main.IdleMinutesLeft(), 5);
                 EXPECT_TRUE(main.IsWindowEnabled());
                 EXPECT_TRUE(main.IsWindowVisible());
                 main.SendMessage(WM_CLOSE, 0, kEndForced);
                 return true;
               }},
              {[&](CCorvaneDlg& main, HWND lock) {
                // While the lock is up the watch rests, so the idle time can't run out a second
                // time behind it.
                EXPECT_FALSE(main.IsIdleWatchRunning());
                EXPECT_EQ(platform::test::Text(lock), "锁屏");
                EXPECT_EQ(platform::test::Text(platform::test::FindControl(lock, IDOK)), "解锁");
                EXPECT_FALSE(::IsWindowVisible(platform::test::FindControl(lock, IDC_LOCK_UNUSED)));
                EXPECT_FALSE(main.IsWindowVisible()) << "the client's windows hide behind the lock";
                EXPECT_FALSE(main.IsWindowEnabled());
                // Each refusal leaves the lock up.
                const struct {
                  const char* typed;
                  const char* text;
                  const char* caption;
                } refused[] = {{"", "请输入密码！", "提示"},
                               {"demo1", "密码长度必须在6-16位之间！", "提示"},
                               {"demo12345", "密码错误！", "黄金交易系统"}};
                for (const auto& r : refused) {
                  SCOPED_TRACE(r.typed);
                  TryUnlock(lock, r.typed);
                  EXPECT_EQ(MessageBoxStandIn::LastText(), r.text);
                  EXPECT_EQ(MessageBoxStandIn::LastCaption(), r.caption);
                  EXPECT_TRUE(::IsWindowVisible(lock));
                }
                // The login's own password, after three refusals in a row: they neither end the
                // client nor bar the right password.
                TryUnlock(lock, "demo1234");
                return true;
              }});
  EXPECT_EQ(m_stepsTaken, 2u);
  EXPECT_EQ(m_lockSteps, 1u);
  // The market program's frame: disabled before the lock, enabled and shown
  // after it.
  ASSERT_GE(peer.texts.size(), 3u);
  // A text is the window handle, a blank and the code, so the code is what follows the last blank.
  auto code = [](const std::string& text) { return text.substr(text.rfind(' ') + 1); };
  EXPECT_EQ(code(peer.texts[0]), "9992");
  EXPECT_EQ(code(peer.texts[1]), "9993");
  EXPECT_EQ(code(peer.texts[2]), "9995");
}

TEST_F(IdleLock, MinimisedTheLockWaitsForTheRestoreAndOfflineAnythingUnlocks) {
  // Simulation mode stands for the offline client, in which the lock has no password to check
  // against.
  CConfigMgr::Instance().SetSimulationMode(true);
  bool lockedWhileMinimised = false;
  RunWithLock({[&](CCorvaneDlg& main) {
                 main.ShowWindow(SW_MINIMIZE);
                 Tick(main, 5);
                 // Five ticks use up the time, but a minimised window isn't locked at once. The
                 // lock is noted as pending and the watch stands still until the window is
                 // restored.
                 EXPECT_TRUE(main.IsLockPending());
                 EXPECT_FALSE(main.IsIdleWatchRunning());
                 main.ShowWindow(SW_RESTORE);  // the lock comes with the next idle
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 EXPECT_FALSE(main.IsLockPending());
                 EXPECT_TRUE(main.IsIdleWatchRunning());
                 // An idle time of 0 never locks.
                 CConfigMgr::Instance().m_AutoLockScreenFreeTime = 0;
                 main.RestartIdleWatch();
                 Tick(main, 3);
                 EXPECT_EQ(main.IdleMinutesLeft(), 0);
                 EXPECT_TRUE(main.IsIdleWatchRunning());
                 main.SendMessage(WM_CLOSE, 0, kEndForced);
                 return true;
               }},
              {[&](CCorvaneDlg& main, HWND lock) {
                // Asked while the lock is on show: the pending mark has to be gone by then, or the
                // next restore would lock again.
                lockedWhileMinimised = main.IsLockPending();
                TryUnlock(lock, "");  // offline: even nothing unlocks
                return true;
              }});
  EXPECT_EQ(m_stepsTaken, 2u);
  EXPECT_EQ(m_lockSteps, 1u);
  EXPECT_FALSE(lockedWhileMinimised);
  // The empty password passed without a box, whereas online it is refused with a message.
  EXPECT_EQ(MessageBoxStandIn::Count(), 0);
}

TEST_F(IdleLock, ClosingTheLockAsksTheMainWindowAndGoesOnlyWhenTheClientEnds) {
  MessageBoxStandIn::SetAnswer(IDNO);
  bool stayed = false;
  RunWithLock({[&](CCorvaneDlg& main) {
                // Command 1025 locks at once. It is posted because the lock screen runs a loop of
                // its own and this handler must have returned before it can serve the lock's step.
                main.PostMessage(WM_COMMAND, 1025, 0);
                return true;
              }},
              {[&](CCorvaneDlg&, HWND lock) {
                ::SendMessage(lock, WM_SYSCOMMAND, SC_CLOSE, 0);
                EXPECT_EQ(MessageBoxStandIn::LastText(), "确认退出交易？");
                // Kept in a local as the lock is gone when the expectations after the run are
                // checked.
                stayed = ::IsWindowVisible(lock) != FALSE;
                MessageBoxStandIn::SetAnswer(IDYES);
                ::SendMessage(lock, WM_SYSCOMMAND, SC_CLOSE, 0);
                return true;
              }});
  EXPECT_TRUE(stayed);
  EXPECT_EQ(m_lockSteps, 1u);
  // The logout request shows that closing the lock led through the ordinary exit and not around
  // it. The No before it sent nothing.
  EXPECT_EQ(m_server.Requests("8002").size(), 1u) << "the client ended through its routine";
}

TEST_F(MainWindow, PopupSuppressionWithoutASuppressionRestartsTheWatchAndTheForcedLogoutEndsAtOnce) {
  for (const bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord ? "with the server's text" : "without a record");
    MessageBoxStandIn::Reset();
    Run({[&](CCorvaneDlg& main) {
      // The watch is stopped by hand, so that its running afterwards can be put down to the
      // message.
      main.StopIdleWatch();
      EXPECT_EQ(main.SendMessage(3155, 0, 1), 1);
      EXPECT_TRUE(main.IsIdleWatchRunning());
      // Nothing had been suppressed, so the message finds no pop-up to bring back and restarts the
      // watch alone.
      EXPECT_TRUE(main.SuppressedPopups().empty());
      ForceLogoutInfo info;
      info.hint_msg = "您已被强制退出";
      // With a record its text is shown in a warning box; with 0 there is nothing to show. The
      // client ends in both cases, without a WM_CLOSE from the test.
      main.SendMessage(3071, withRecord ? reinterpret_cast<WPARAM>(&info) : 0, 0);
      return true;
    }});
    EXPECT_EQ(m_stepsTaken, 1u) << "the main window ended";
    // One box with the server's text or none at all, so no exit question is put in between.
    EXPECT_EQ(MessageBoxStandIn::Count(), withRecord ? 1 : 0);
    if (withRecord) {
      EXPECT_EQ(MessageBoxStandIn::LastText(), "您已被强制退出");
      EXPECT_EQ(MessageBoxStandIn::LastCaption(), "关闭");
      EXPECT_EQ(MessageBoxStandIn::LastType() & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
  }
  // Checked after both rounds: the server has already ended the session, and the client does not
  // answer with a logout of its own.
  EXPECT_TRUE(m_server.Requests("8002").empty()) << "no logout request";
}

// The first visible child of `root` of a window class.
HWND VisibleChildOfClass(HWND root, const char* cls) {
  // The callback of EnumChildWindows captures nothing, so the class looked for and the result
  // travel through its one parameter.
  struct Search {
    const char* cls;
    HWND found;
  } search{cls, nullptr};
  EnumChildWindows(
      root,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        // TRUE goes on to the next child and FALSE stops at the match. The enumeration covers
        // children of children too, so a button deep in a panel is found as well.
        if (!IsWindowVisible(child) || platform::test::ClassName(child) != s->cls) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  // Null when no visible child has the class; the caller has to check for it.
  return search.found;
}

void PointAt(HWND window) {
  // Aims at the middle of the window on the screen, and the pump lets the movement be handled
  // before the caller presses a key.
  const RECT r = platform::test::ScreenRect(window);
  platform::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  platform::test::Pump();
}

TEST_F(MainWindow, CtrlPExportsTheListPageUnderThePointerAndOnlyThat) {
  const std::string config = CConfigMgr::Instance().GetConfigIniPath();
  // The whole file is kept in memory. Each round edits a copy of it, and the end of the test
  // writes it back unchanged.
  const std::string shipped = ReadFile(platform::NativePath(config.c_str()));
  CExcelWriter::SetExportFolder(m_folder->File("Report"));
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "ListToExcel on" : "ListToExcel off");
    // The option set in the shipped file's own section, spelt "info".
    std::string edited = shipped;
    const size_t section = edited.find("[info]");
    ASSERT_NE(section, std::string::npos);
    // Six is the length of "[info]", so the option goes on a line of its own directly below the
    // section's name. In the other round the file stays as shipped.
    if (on) edited.insert(section + 6, "\nListToExcel=1");
    WriteFile(platform::NativePath(config.c_str()), edited);
    MessageBoxStandIn::Reset();
    std::string exported;
    int listColumns = -1;
    Run({[&](CCorvaneDlg& main) {
      // A list page of the main window that is on show.
      CListBaseDlg* page = nullptr;
      for (int kind : {kPageQuotation, kPagePosition, kPageEntryFlow, kPageMatchFlow, kPageFund, kPageStore}) {
        auto* candidate = dynamic_cast<CListBaseDlg*>(main.GetPanelWindow(kind));
        // A page may exist without being on show, for instance behind another tab, and its list
        // would then not lie under the pointer. The first kind that qualifies is taken.
        if (candidate && candidate->IsWindowVisible() && candidate->GetList().IsWindowVisible()) page = candidate;
        if (page) break;
      }
      if (!page) {
        ADD_FAILURE() << "no list page on show";
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return true;
      }
      main.SetFocus();
      // The name of the last export outlives a window, so a new export is recognised by the change
      // of the name and not by its being there.
      const std::string before = CExcelWriter::LastExportFile();
      PointAt(page->GetList().GetSafeHwnd());
      // Noted while the list exists; the exported sheet is compared with it after the client has
      // ended.
      listColumns = page->GetList().GetColumnCount();
      platform::test::Key('P', {VK_CONTROL});
      if (CExcelWriter::LastExportFile() != before) exported = CExcelWriter::LastExportFile();
      EXPECT_EQ(MessageBoxStandIn::Count(), 0);
      // Over a button; over a client list that belongs to no list page.
      if (HWND button = VisibleChildOfClass(main.GetSafeHwnd(), "Button")) {
        PointAt(button);
        platform::test::Key('P', {VK_CONTROL});
        // Over something that is no list the user is told so, but just with the option on. With it
        // off the key has no meaning and nothing may appear.
        EXPECT_EQ(MessageBoxStandIn::Count(), on ? 1 : 0);
        if (on) {
          EXPECT_EQ(MessageBoxStandIn::LastText(), "鼠标所指位置并非可导出数据列表控件");
        }
      } else {
        ADD_FAILURE() << "no button on show";
      }
      // A list control whose parent is an ordinary window, so it is a list by its class but
      // belongs to no list page. It gets a message different from that over the button.
      CWnd holder;
      holder.CreateEx(0, AfxRegisterWndClass(0), "holder", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
      CListControl bare;
      bare.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &holder, 1424);
      PointAt(bare.GetSafeHwnd());
      platform::test::Key('P', {VK_CONTROL});
      if (on) {
        EXPECT_EQ(MessageBoxStandIn::LastText(), "当前表不能导出数据");
      }
      // The count is a total: with the option on, the button and the bare list gave one box each
      // and the successful export none.
      EXPECT_EQ(MessageBoxStandIn::Count(), on ? 2 : 0);
      // The list is destroyed ahead of its parent, and both before the main window is closed.
      bare.DestroyWindow();
      holder.DestroyWindow();
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return true;
    }});
    EXPECT_EQ(m_stepsTaken, 1u);
    if (!on) {
      EXPECT_TRUE(exported.empty()) << "no hot key: Ctrl+P stays a key";
      continue;
    }
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(Has(exported, "/Report/")) << exported;
    platform::sheet::Workbook book;
    std::string error;
    ASSERT_TRUE(ReadWorkbookFile(exported, book, &error)) << error;
    // Sheets and cells count from 1 here. Row 1 must have a cell for each column of the list, so
    // no column was lost on the way.
    platform::sheet::Worksheet& sheet = *book.SheetAt(1);
    EXPECT_EQ(sheet.Name(), "导出数据");
    EXPECT_GT(listColumns, 0);
    for (int column = 1; column <= listColumns; ++column) EXPECT_NE(sheet.Find(1, column), nullptr) << column;
  }
  // The configuration file and the export folder are put back for the tests that follow.
  WriteFile(platform::NativePath(config.c_str()), shipped);
  CExcelWriter::SetExportFolder("");
}

// The lists' design mode in the running client: a click on a list page's
// column header opens the column editor "列表列配置" with the column's
// caption and alignment; confirmed, the column takes the edited ones;
// cancelled, it keeps them.
TEST_F(MainWindow, InTheListsDesignModeAHeaderClickEditsTheColumnInItsDialog) {
  // In design mode a click on a header is taken as a wish to edit the column. The option is
  // switched off again at the end.
  CConfigMgr::Instance().m_SetListcfg = true;
  // `first` keeps the caption from the first opening, while the other fields are overwritten by
  // the second one, so both openings can be judged after the run.
  struct Seen {
    std::string caption, title, first;
    int alignment = -1;
  } seen;
  // Decides which button the editor's part of the handler presses: OK the first time, Cancel the
  // second.
  bool confirm = true;
  CCorvaneDlg main;
  CListBaseDlg* page = nullptr;
  std::string originalCaption;
  int clicks = 0;
  platform::test::SetModalHandler([&](HWND modal) {
    if (modal != main.GetSafeHwnd()) {
      // The editor: what it shows, then the user's edit.
      seen.title = platform::test::Text(modal);
      // The contents are read before the edit below changes them, and the first reading is kept.
      if (seen.first.empty())
        seen.first = platform::test::Text(platform::test::FindControl(modal, IDC_LIST_COLUMN_CAPTION));
      seen.caption = platform::test::Text(platform::test::FindControl(modal, IDC_LIST_COLUMN_CAPTION));
      seen.alignment = static_cast<int>(::SendDlgItemMessage(modal, IDC_LIST_COLUMN_ALIGN, CB_GETCURSEL, 0, 0));
      ::SetDlgItemText(modal, IDC_LIST_COLUMN_CAPTION, "改过的列");
      ::SendDlgItemMessage(modal, IDC_LIST_COLUMN_ALIGN, CB_SETCURSEL, 2, 0);
      platform::test::Click(platform::test::FindControl(modal, confirm ? IDOK : IDCANCEL));
      return;
    }
    // Looked for at the first idle and kept for the rest of the run, so all the clicks go to the
    // same column.
    if (!page) {
      for (int kind : {kPageQuotation, kPagePosition, kPageEntryFlow, kPageMatchFlow, kPageFund, kPageStore}) {
        auto* candidate = dynamic_cast<CListBaseDlg*>(main.GetPanelWindow(kind));
        // A list with a single column is passed over.
        if (candidate && candidate->IsWindowVisible() && candidate->GetList().GetColumnCount() > 1) page = candidate;
        if (page) break;
      }
      if (!page) {
        ADD_FAILURE() << "no list page on show";
        main.SendMessage(WM_CLOSE, 0, kEndForced);
        return;
      }
    }
    CListHeaderCtrl& header = page->GetList().GetListHeader();
    CRect item;
    header.GetItemRect(0, &item);
    if (clicks == 0) {
      CListControl::ColumnLook original;
      // Read before the first click, as the confirmed edit replaces the caption and the original
      // could not be had later.
      page->GetList().ReadColumn(0, original);
      originalCaption = original.caption.GetString();
    }
    // The click is posted: the editor's own loop must not run inside this
    // handler, which is not called again while it runs.
    auto click = [&] {
      const LPARAM at = MAKELPARAM(item.CenterPoint().x, item.CenterPoint().y);
      header.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
      header.PostMessage(WM_LBUTTONUP, 0, at);
    };
    // The handler goes through three idles of the main window. The first opens the editor, the
    // second checks the confirmed edit and opens it again, and the third checks that cancelling
    // changed nothing.
    if (clicks++ == 0) {
      click();
      return;
    }
    CListControl::ColumnLook look;
    page->GetList().ReadColumn(0, look);
    if (clicks == 2) {
      EXPECT_EQ(look.caption, CString("改过的列"));
      // The low bits of the format hold the alignment. Entry 2 of the editor's box, chosen above,
      // corresponds to centred.
      EXPECT_EQ(look.format & 0xF, LVCFMT_CENTER);
      confirm = false;
      click();
      return;
    }
    EXPECT_EQ(look.caption, CString("改过的列")) << "cancelled: unchanged";
    // The second opening showed the caption and the alignment of the confirmed edit, so the editor
    // starts from the column's present state and not from that of the file.
    EXPECT_EQ(seen.caption, "改过的列");
    EXPECT_EQ(seen.alignment, 2);
    main.SendMessage(WM_CLOSE, 0, kEndForced);
  });
  main.DoModal();
  platform::test::SetModalHandler({});
  CConfigMgr::Instance().m_SetListcfg = false;
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(seen.title, "列表列配置");
  EXPECT_EQ(seen.first, originalCaption) << "the editor opens on the column's caption";
  EXPECT_FALSE(originalCaption.empty());
}

// ---- the password change ----

TEST(PasswordRules, TheFirstBrokenRuleIsReported) {
  // The rows also fix the order of the rules: the second has a confirmation that doesn't match,
  // yet the account is what is reported. Lengths are tested just outside the range, with five
  // characters and with seventeen. Three equal characters or three digits in sequence are refused,
  // while pairs and falling letters pass.
  const struct {
    const char* oldPassword;
    const char* newPassword;
    const char* confirmation;
    const char* refusal;  // empty: accepted
    bool focusConfirmation;
  } rows[] = {
      {"abc12", "a1b2c3d4", "a1b2c3d4", "旧密码长度必须为6-16位", true},
      // The account is refused before the new password's length.
      {"demo1234", "demo01", "x", "密码不能与账号相同", false},
      {"demo1234", "demo1234", "demo1234", "新密码不能和旧的密码相同", false},
      {"demo1234", "a1b2c", "a1b2c", "密码长度必须为6-16位", true},
      {"demo1234", "a1b2c3d4", "a1b2c", "密码长度必须为6-16位", true},
      {"demo1234", "a1b2c3d4e5f6g7h8i", "a1b2c3d4e5f6g7h8i", "密码长度必须为6-16位", true},
      {"demo1234", "a1b2c3d4", "a1b2c3d4", "", false},  // letters and digits in turn
      {"demo1234", "a11b22c3", "a11b22c3", "", false},  // pairs of equal digits
      {"demo1234", "ab!!!cd9", "ab!!!cd9", "密码不能连续3位相同", false},
      {"demo1234", "abcd1234", "abcd1234", "密码不能为3位连续数字", false},  // rising after letters
      {"demo1234", "xy9876zw", "xy9876zw", "密码不能为3位连续数字", false},  // falling
      {"demo1234", "zyx1a2b3", "zyx1a2b3", "", false},                       // falling letters pass
      {"demo1234", "Abc1d2e3", "abc1d2e3", "两次输入的密码不一致", true},    // the case counts
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.newPassword);
    // Starts as the opposite of what is expected, so the function has to write the value; leaving
    // it untouched would fail.
    bool focus = !row.focusConfirmation;
    EXPECT_EQ(CheckNewPassword(row.oldPassword, row.newPassword, row.confirmation, "demo01", true, &focus),
              row.refusal);
    EXPECT_EQ(focus, row.focusConfirmation);
  }
  // Without the old-password edit the new password may equal the old one.
  EXPECT_EQ(CheckNewPassword("a1b2c3d4", "a1b2c3d4", "a1b2c3d4", "demo01", false), "");
}

// Types into one of the password change's edits.
void TypePassword(CModifyPwdDlg& dialog, int id, const char* text) {
  // The edit is emptied before typing, so a second call for the same field replaces the text. The
  // click gives it the focus, which the typed keys go to.
  dialog.GetEdit(id).ClearText();
  platform::test::Click(dialog.GetEdit(id).GetSafeHwnd());
  platform::test::Type(text);
  platform::test::Pump();
}

TEST_F(IdleLock, TheLoginPasswordChangeSendsTheLoginFieldsAndOnlyTheNewPasswordUnlocksAfterwards) {
  m_server.Answer("2022", "@code=00000000\nrsp_msg=成功\n");
  // Both digests are made by the function that the client uses, so the comparison with the request
  // needs no fixed text here.
  const std::string oldDigest = CTradeHandler::HashPassword("demo1234", false);
  const std::string newDigest = CTradeHandler::HashPassword("a1b2c3d4", false);
  RunWithLock({[&](CCorvaneDlg& main) {
                 // A refused change sends nothing and keeps the window.
                 main.SendMessage(WM_COMMAND, 1026, 0);
                 auto* change = dynamic_cast<CModifyPwdDlg*>(main.FindCmdWnd(1026));
                 // The client is closed on this path, as the steps after it depend on a changed
                 // password and the lock.
                 if (!change) {
                   ADD_FAILURE() << "no password change";
                   main.SendMessage(WM_CLOSE, 0, kEndForced);
                   return true;
                 }
                 EXPECT_EQ(platform::test::Text(change->GetSafeHwnd()), "登录密码修改");
                 TypePassword(*change, IDC_MODIFY_PWD_OLD, "demo1234");
                 TypePassword(*change, IDC_MODIFY_PWD_NEW, "a1b2c3d4");
                 // It differs from the new password in the last character alone, and the check is
                 // made in the client before anything is sent.
                 TypePassword(*change, IDC_MODIFY_PWD_CONFIRM, "a1b2c3d5");
                 platform::test::Click(platform::test::FindControl(change->GetSafeHwnd(), IDOK));
                 EXPECT_EQ(MessageBoxStandIn::LastText(), "两次输入的密码不一致");
                 EXPECT_EQ(MessageBoxStandIn::LastCaption(), "提示");
                 EXPECT_TRUE(m_server.Requests("2022").empty());
                 // The confirmation alone is typed again: the refusal has left the other two
                 // fields as they were.
                 TypePassword(*change, IDC_MODIFY_PWD_CONFIRM, "a1b2c3d4");
                 platform::test::Click(platform::test::FindControl(change->GetSafeHwnd(), IDOK));
                 EXPECT_EQ(MessageBoxStandIn::LastText(), "修改密码成功");
                 EXPECT_FALSE(change->IsWindowVisible()) << "the window hides after a change";
                 // The window is hidden but stays registered, so the command finds the same one
                 // the next time.
                 EXPECT_EQ(main.FindCmdWnd(1026), change);
                 main.PostMessage(WM_COMMAND, 1025, 0);
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 main.SendMessage(WM_CLOSE, 0, kEndForced);
                 return true;
               }},
              {[&](CCorvaneDlg&, HWND lock) {
                // The lock compares with the password of the session, so the success above must
                // have replaced it there. The old one is now refused like any wrong password.
                TryUnlock(lock, "demo1234");
                EXPECT_EQ(MessageBoxStandIn::LastText(), "密码错误！") << "the old password no longer unlocks";
                TryUnlock(lock, "a1b2c3d4");
                return true;
              }});
  EXPECT_EQ(m_stepsTaken, 2u);
  EXPECT_EQ(m_lockSteps, 1u);
  const auto sent = m_server.Requests("2022");
  // One request in spite of two clicks on OK, as the first was refused locally.
  ASSERT_EQ(sent.size(), 1u) << m_server.Log();
  EXPECT_TRUE(Has(sent[0], "#oper_flag=1#")) << sent[0];
  EXPECT_TRUE(Has(sent[0], "#old_exch_pwd=" + oldDigest + "#")) << sent[0];
  EXPECT_TRUE(Has(sent[0], "#exch_pwd=" + newDigest + "#")) << sent[0];
  // The fund fields are sent but empty: a "#" right after the "=" means that there is no value.
  // The operation flag 1 goes with the login password.
  EXPECT_TRUE(Has(sent[0], "#old_fund_pwd=#")) << sent[0];
  EXPECT_TRUE(Has(sent[0], "#fund_pwd=#")) << sent[0];
  // The whole log is searched and not just this request, since the new password was also used at
  // the lock screen afterwards.
  EXPECT_FALSE(Has(m_server.Log(), "a1b2c3d4")) << "only digests travel";
}

TEST_F(MainWindow, TheFundPasswordChangeSendsTheFundFieldsAndAFailureKeepsTheWindow) {
  // A code other than the zeros of success makes the change fail at the server, after it has
  // passed the client's own checks.
  m_server.Answer("2022", "@code=HJ2022\nrsp_msg=原密码错误\n");
  Run({[&](CCorvaneDlg& main) {
    main.SendMessage(WM_COMMAND, 1027, 0);
    auto* change = dynamic_cast<CModifyPwdDlg*>(main.FindCmdWnd(1027));
    if (change) {
      EXPECT_EQ(platform::test::Text(change->GetSafeHwnd()), "资金密码修改");
      TypePassword(*change, IDC_MODIFY_PWD_OLD, "fund1357");
      TypePassword(*change, IDC_MODIFY_PWD_NEW, "q1w2e3r4");
      TypePassword(*change, IDC_MODIFY_PWD_CONFIRM, "q1w2e3r4");
      platform::test::Click(platform::test::FindControl(change->GetSafeHwnd(), IDOK));
      // What the box says is left open; it just must not be the message of success.
      EXPECT_NE(MessageBoxStandIn::LastText(), "修改密码成功");
      EXPECT_TRUE(change->IsWindowVisible()) << "a failure keeps the window and its inputs";
      CString kept;
      // Reading the field back shows that the user can correct one entry without typing all three
      // again.
      change->GetEdit(IDC_MODIFY_PWD_NEW).GetPassword(kept);
      EXPECT_EQ(std::string(kept.GetString()), "q1w2e3r4");
    } else {
      ADD_FAILURE() << "no password change";
    }
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  const auto sent = m_server.Requests("2022");
  ASSERT_EQ(sent.size(), 1u) << m_server.Log();
  // The mirror of the login change: here the fund fields carry the digests, and the login
  // password's field goes out empty.
  EXPECT_TRUE(Has(sent[0], "#old_fund_pwd=" + CTradeHandler::HashPassword("fund1357", false) + "#")) << sent[0];
  EXPECT_TRUE(Has(sent[0], "#fund_pwd=" + CTradeHandler::HashPassword("q1w2e3r4", false) + "#")) << sent[0];
  EXPECT_TRUE(Has(sent[0], "#old_exch_pwd=#")) << sent[0];
  // The session keeps the login's digest, so a lock screen would still open with the login
  // password.
  EXPECT_EQ(CAppContext::Instance().GetLoginPwd(), CTradeHandler::HashPassword("demo1234", false))
      << "the login password stays";
}

// ---- the seat switch ----

TEST_F(IdleLock, TheSeatSwitchKeepsTheChosenSeatAndRefusesNoneAndTheSeatInUse) {
  // Two seats, neither of which is the login's "M001". The first dialog can therefore not
  // preselect one.
  CAcctQueryCache::GetInstance().SetSeatList({{"S01", "一号席位"}, {"S02", "二号席位"}});
  // Gets the session's seat after each dialog has closed, one entry for each of the three.
  std::vector<std::string> seats;
  RunWithLock({[&](CCorvaneDlg& main) {
                 EXPECT_EQ(CAppContext::Instance().GetSessionText(), "M001") << "the login's seat";
                 // The command is posted because the seat switch is modal: its step runs in the
                 // second list and this one must have returned first.
                 main.PostMessage(WM_COMMAND, 1123, 0);
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 seats.push_back(CAppContext::Instance().GetSessionText());
                 main.PostMessage(WM_COMMAND, 1123, 0);
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 seats.push_back(CAppContext::Instance().GetSessionText());
                 // Emptied before the third opening, which makes the dialog fall back on the seat
                 // of the login.
                 CAcctQueryCache::GetInstance().SetSeatList({});
                 main.PostMessage(WM_COMMAND, 1123, 0);
                 return true;
               },
               [&](CCorvaneDlg& main) {
                 seats.push_back(CAppContext::Instance().GetSessionText());
                 main.SendMessage(WM_CLOSE, 0, kEndForced);
                 return true;
               }},
              {// None selected, then the first seat.
               [&](CCorvaneDlg&, HWND dialog) {
                 auto* seat = dynamic_cast<CSeatSwitchDlg*>(CWnd::FromHandlePermanent(dialog));
                 // The comma expression reports the failure and still returns true, so this step
                 // counts as taken and is not repeated at the next idle.
                 if (!seat) return ADD_FAILURE() << "no seat switch", true;
                 EXPECT_EQ(platform::test::Text(dialog), "切换登陆席位");
                 EXPECT_EQ(platform::test::Text(platform::test::FindControl(dialog, IDOK)), "切换");
                 EXPECT_EQ(seat->GetSeatList().GetCount(), 2);
                 // The seat in use isn't in the list, so nothing is selected and OK has to ask for
                 // a choice. The dialog stays open for the second try with "S01".
                 EXPECT_EQ(seat->GetSeatList().GetCurSel(), -1);
                 ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                 EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择席位");
                 seat->GetSeatList().SelectByData("S01");
                 ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                 return true;
               },
               // The seat in use is selected and refused; closing changes nothing.
               [&](CCorvaneDlg&, HWND dialog) {
                 auto* seat = dynamic_cast<CSeatSwitchDlg*>(CWnd::FromHandlePermanent(dialog));
                 if (!seat) return ADD_FAILURE() << "no seat switch", true;
                 // Now the seat in use is in the list and preselected, and confirming it again is
                 // refused while the dialog stays.
                 EXPECT_EQ(seat->GetSeatList().GetCurData(), "S01");
                 ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                 EXPECT_EQ(MessageBoxStandIn::LastText(), "您已经登录该席位");
                 EXPECT_TRUE(::IsWindowVisible(dialog));
                 ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_SEAT_CLOSE, BN_CLICKED), 0);
                 return true;
               },
               // An empty seat cache is filled from the login's seat, which
               // the session no longer uses: nothing selected, the first
               // message.
               [&](CCorvaneDlg&, HWND dialog) {
                 auto* seat = dynamic_cast<CSeatSwitchDlg*>(CWnd::FromHandlePermanent(dialog));
                 if (!seat) return ADD_FAILURE() << "no seat switch", true;
                 EXPECT_EQ(seat->GetSeatList().GetCount(), 1);
                 EXPECT_EQ(seat->GetSeatList().GetCurSel(), -1);
                 // Selected for a moment to read which seat the entry stands for, then deselected
                 // again so that OK meets an empty selection.
                 seat->GetSeatList().SetCurSel(0);
                 EXPECT_EQ(seat->GetSeatList().GetCurData(), "M001");
                 seat->GetSeatList().SetCurSel(-1);
                 // The same message came up in the first dialog. Without the reset its text could
                 // still be the old one and the check would prove nothing.
                 MessageBoxStandIn::Reset();
                 ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
                 EXPECT_EQ(MessageBoxStandIn::LastText(), "请选择席位");
                 ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                 return true;
               }});
  EXPECT_EQ(m_stepsTaken, 4u);
  EXPECT_EQ(m_lockSteps, 3u);
  // Only the first dialog changed the seat. The second was refused and closed and the third was
  // cancelled, so "S01" stays.
  EXPECT_EQ(seats, (std::vector<std::string>{"S01", "S01", "S01"}));
  CAcctQueryCache::GetInstance().SetSeatList({});
  InstallSeatDialog(nullptr);
}

// ---- docking into a tab panel, tab pop-ups ----

TEST_F(MainWindow, ADockedWindowBecomesTheLastTabOfItsPanelOrOfItsGroupsPanel) {
  CopyDataRecorder peer;
  CCopyDataSender::Instance().SetTargetWnd(reinterpret_cast<intptr_t>(peer.GetSafeHwnd()));
  Run({[&](CCorvaneDlg& main) {
    // A copy of the list and not a reference, so the loop over panels and the docking can't affect
    // each other here.
    const std::vector<CTabPanel*> panels = CDragMgr::Instance().GetPanels();
    if (panels.empty()) {
      ADD_FAILURE() << "no tab panel";
      main.SendMessage(WM_CLOSE, 0, kEndForced);
      return true;
    }
    CTabPanel* target = panels.back();
    // A visible window of its own with a caption, as a floating window would be. Docking has to
    // turn it into a plain child, which the style checks look at. The caller owns the object.
    auto makeWindow = [](const char* title) {
      auto* window = new CWnd;
      window->CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200,
                       100, nullptr, nullptr);
      return window;
    };
    EXPECT_EQ(main.SendMessage(kMsgDockWindow, 0, 0), -1) << "no record";
    DockRequest empty;
    // Both refusals return -1 and leave the layout alone: one has no record at all, the other a
    // record without a window.
    EXPECT_EQ(main.SendMessage(kMsgDockWindow, reinterpret_cast<WPARAM>(&empty), 0), -1) << "no window";
    // The record's own panel.
    std::unique_ptr<CWnd> quote(makeWindow("报价"));
    // The number of tabs before docking is also the index that the new tab must have if it is put
    // at the end, since tabs count from 0.
    const int before = target->GetTabCtrl().GetTabCount();
    // The group number belongs to no panel, so the window can't have come to its place by way of
    // the group.
    DockRequest own{quote.get(), target, 0, -12345};
    EXPECT_EQ(main.SendMessage(kMsgDockWindow, reinterpret_cast<WPARAM>(&own), 0), 0);
    EXPECT_EQ(target->GetTabCtrl().GetTabCount(), before + 1);
    // The tab's text is the window's title with two blanks on either side.
    EXPECT_EQ(std::string(target->GetTabCtrl().GetTabText(before).GetString()), "  报价  ");
    EXPECT_TRUE(::IsChild(target->GetSafeHwnd(), quote->GetSafeHwnd()));
    EXPECT_EQ(quote->GetStyle() & (WS_POPUP | WS_CAPTION), 0u);
    EXPECT_NE(quote->GetStyle() & WS_CHILD, 0u);
    // A panel pointer the layout does not hold is never used: the group's
    // panel takes the window; with no panel of the group nothing changes.
    std::unique_ptr<CWnd> second(makeWindow("交收"));
    // Made but never created as a window and not part of the layout, so it stands for a pointer
    // that has gone out of date. It must still be without a window after the docking.
    CTabPanel stray(nullptr);
    CTabPanel* groupPanel = CDragMgr::Instance().FindTabPanel(target->GetPanelId());
    EXPECT_NE(groupPanel, nullptr);
    // Keeps the lines below from using a null pointer after the failure has been noted.
    if (!groupPanel) groupPanel = target;
    // Counted separately from `before`, as the panel found by the group may or may not be the
    // target, which has gained a tab by now.
    const int groupTabs = groupPanel->GetTabCtrl().GetTabCount();
    DockRequest byGroup{second.get(), &stray, 0, target->GetPanelId()};
    EXPECT_EQ(main.SendMessage(kMsgDockWindow, reinterpret_cast<WPARAM>(&byGroup), 0), 0);
    EXPECT_EQ(groupPanel->GetTabCtrl().GetTabCount(), groupTabs + 1);
    EXPECT_TRUE(::IsChild(groupPanel->GetSafeHwnd(), second->GetSafeHwnd()));
    EXPECT_EQ(stray.GetSafeHwnd(), nullptr);
    std::unique_ptr<CWnd> third(makeWindow("无处"));
    // Neither a panel nor a known group. The answer is 0, the same as after a docking, so the
    // caller can't tell from it whether the window was taken; the parent shows that it wasn't.
    DockRequest nowhere{third.get(), nullptr, 0, -12345};
    const int targetTabs = target->GetTabCtrl().GetTabCount();
    EXPECT_EQ(main.SendMessage(kMsgDockWindow, reinterpret_cast<WPARAM>(&nowhere), 0), 0);
    EXPECT_EQ(target->GetTabCtrl().GetTabCount(), targetTabs);
    EXPECT_EQ(::GetParent(third->GetSafeHwnd()), nullptr);
    // Tab pop-ups shown and hidden reach the market program with their handle.
    peer.texts.clear();
    main.SendMessage(3167, reinterpret_cast<WPARAM>(third->GetSafeHwnd()), 1);
    main.SendMessage(3167, reinterpret_cast<WPARAM>(third->GetSafeHwnd()), 0);
    // The message names the pop-up's window and not the main window. The lParam tells shown from
    // hidden: 1 gives 9994 and 0 gives 9995.
    const std::string handle = std::to_string(reinterpret_cast<intptr_t>(third->GetSafeHwnd()));
    EXPECT_EQ(peer.texts, (std::vector<std::string>{handle + " 9994", handle + " 9995"}));
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  EXPECT_EQ(m_stepsTaken, 1u);
}

}  // namespace
namespace {
// The shortcut keys of the main window's pages pressed in turn: each brings
// its page to the front, and the panel of the other market's pages turns to
// the page of the market chosen, the quoted prices beside the quotation
// table above and the order boards beside the order entry below.
TEST_F(MainWindow, ThePageKeysTurnThePanelsOfTheOtherMarketWithThem) {
  // Keys pressed quicker than a person does count each.
  static DWORD later = 0;
  // Each reading of the clock moves it on by a further second, so no two presses seem to follow
  // too closely. The counter is static because a lambda without captures is needed here as a plain
  // function pointer, and a static can be used without capturing it.
  CHotKeyMgr::SetTickSource([]() -> DWORD { return ::GetTickCount() + (later += 1000); });
  Run({[&](CCorvaneDlg& main) {
    main.SetFocus();
    // Without the hook the presses would go to the focused window as ordinary keys and turn no
    // page.
    EXPECT_TRUE(CHotKeyMgr::Instance().IsHookInstalled());
    // Finds the tab control that holds the given page and returns the page in front there, which
    // may be a different one. That is how the quotation page stands for the upper panel and the
    // order entry for the lower.
    auto front = [&](int kind) -> CWnd* {
      CWnd* page = main.GetPanelWindow(kind);
      auto* tabs = page ? dynamic_cast<CMyTabCtrl*>(page->GetParent()) : nullptr;
      return tabs ? tabs->GetSelectedPage() : nullptr;
    };
    // F4 turns both panels to the quoted market and F2 turns both back. F3 changes the upper panel
    // and leaves the order entry below, and F1 after a second F4 has to bring both back again.
    const struct {
      UINT key;
      int above;
      int below;
    } steps[] = {
        {VK_F4, kPageQuotedPrices, kPageOrderBoards}, {VK_F2, kPageQuotation, kPageTrade},
        {VK_F3, kPageMultiQuote, kPageTrade},         {VK_F4, kPageQuotedPrices, kPageOrderBoards},
        {VK_F1, kPageQuotation, kPageTrade},
    };
    for (const auto& step : steps) {
      // Prints the number of the function key: VK_F4 less VK_F1 plus one is 4.
      SCOPED_TRACE(step.key - VK_F1 + 1);
      platform::test::Key(step.key);
      // The key's effect comes through the message queue, so it is emptied before the pages in
      // front are compared.
      platform::test::Pump();
      EXPECT_EQ(front(kPageQuotation), main.GetPanelWindow(step.above));
      EXPECT_EQ(front(kPageTrade), main.GetPanelWindow(step.below));
    }
    main.SendMessage(WM_CLOSE, 0, kEndForced);
    return true;
  }});
  // The clock is taken out again, so that later tests measure the time between keys without the
  // added seconds.
  CHotKeyMgr::SetTickSource(nullptr);
  EXPECT_EQ(m_stepsTaken, 1u);
}
}  // namespace
