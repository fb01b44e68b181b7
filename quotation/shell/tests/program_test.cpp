// The real program under a private X server, against the simulated quote
// server on loopback: start-up in its order, the maximised main frame
// without a system caption, the quote session through libDuplexa.so with
// the instrument list on the page, the screenshot, and an orderly exit that
// writes the ex-rights setting back; the first page frame's start-up, the
// initial data, the frame timer and page commands.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/base/tests/file_wait.h"
#include "platform/paths.h"
#include "platform/present.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winuser.h"
#include "quotation/shell/FrameFunctions.h"
#include "platform/winstr.h"
#include "formulary/engine/Expression.h"
#include "formulary/engine/ParseNodes.h"
#include "formulary/engine/ValueNodes.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/datalink/SiteConfig.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/shell/MainFrame.h"
#include "quotation/shell/TesselApp.h"
#include "../../../platform/gdi/tests/gif_writer.h"
#include "quotation/shell/tests/picture_pixels.h"
#include "quotation/shell/tests/sim_program_fixture.h"

using namespace testsupport;

namespace {

// A trading client the program starts (this test program, run by the
// program folder's script): it shows its window, reports it to the host
// window of its command line ("4 <window>") as the trading client does,
// 9997 and then 9995, and appends to the file of its environment each new
// parent its X window has (xwininfo's line), until the host has gone.
struct FakeTradingClientMain : ::testing::Environment {
  // before the first test, once every part of the program is set up
  void SetUp() override {
    const char* file = getenv("QUOTATION_FAKE_TRADING_CLIENT");
    if (!file) return;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    if (args.size() < 3 || args[1] != "4") _exit(2);
    HWND host = reinterpret_cast<HWND>(static_cast<intptr_t>(strtoll(args[2].c_str(), nullptr, 10)));
    WNDCLASSEXA wc{sizeof(wc)};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 200));
    wc.lpszClassName = "FakeTradingClient";
    RegisterClassEx(&wc);
    HWND mine = CreateWindowEx(0, "FakeTradingClient", "fake trading client", WS_POPUP, 100, 100, 300, 120, nullptr,
                               nullptr, nullptr, nullptr);
    ShowWindow(mine, SW_SHOW);
    UpdateWindow(mine);
    std::string parent;
    auto record = [&] {
      const unsigned long x = PresentSurfaceXWindow(PresentFindSurface(mine));
      char command[96];
      snprintf(command, sizeof command, "xwininfo -tree -id 0x%lx 2>/dev/null", x);
      std::string line;
      if (FILE* tree = x ? popen(command, "r") : nullptr) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, tree))
          if (strstr(buffer, "Parent window id:")) line = buffer;
        pclose(tree);
      }
      if (line.empty() || line == parent) return;
      parent = line;
      std::ofstream(file, std::ios::app) << line;
    };
    record();
    for (int code : {9997, 9995}) {
      const std::string text = std::to_string(reinterpret_cast<intptr_t>(mine)) + " " + std::to_string(code);
      COPYDATASTRUCT data{12, DWORD(text.size()), const_cast<char*>(text.data())};
      SendMessage(host, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&data));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto hostThere = [host] {
      SetLastError(0);
      SendMessage(host, WM_NULL, 0, 0);
      return GetLastError() != ERROR_INVALID_WINDOW_HANDLE;
    };
    while (hostThere() && std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      record();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    record();
    _exit(0);
  }
};
::testing::Environment* const g_fakeTradingClient = ::testing::AddGlobalTestEnvironment(new FakeTradingClientMain);

using spawnedprogram::kSlower;
using spawnedprogram::Program;

// The runs of a test share one X server, which stays as it is when a run
// of the program ends (a server that resets then may leave the next run's
// connection unanswered), and one output file, each run's after the one's
// before; each run switches the tip of the day off where a profile the test
// wrote whole does not say.
class ProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  ProgramTest() {
    xOptions_ = {"-noreset"};
    serverOptions_ = {"--log", dir_.File("quotesrv.log")};
    tipEveryRun_ = true;
    appendOutput_ = true;
  }

  // The next start opens no pages of the exit before it, as on a fresh
  // folder: the profile forgets the last pages.
  void ForgetLastPages() { WritePrivateProfileStringA("页面", nullptr, nullptr, Profile().c_str()); }
};

}  // namespace

TEST_F(ProgramTest, DrawsTheTrendAndTheKLineChartOfThePageInstrument) {
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  // The chart page's panes come from the factories the program registers,
  // live in the page view of the views folder, ask the server on the quote
  // session and draw what it answers.
  // the chart page is a page of the chart page template: the K-line in its
  // document view (the chart page's view class), the trend in a page view
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the chart page hosts its panes in its page views (CViewQuote, CViewCutPage)"))
      << out;
  // the K-line pane is made by its view showing a K-line request (page type 4)
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the chart page's K-line request showed its K-line pane, page type 4"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: trend chart of AUTD drawn, 241 points")) << out;
  const size_t kline = out.find("Quotation: K-line chart of AUTD drawn, ");
  ASSERT_NE(std::string::npos, kline) << out;
  const std::string line = out.substr(kline, out.find('\n', kline) - kline);
  EXPECT_NE(std::string::npos, line.find("lines of MA VOL MACD")) << line;
  const int bars = atoi(line.c_str() + strlen("Quotation: K-line chart of AUTD drawn, "));
  EXPECT_GE(bars, 80) << line;
  EXPECT_LE(bars, 120) << line;
  // the panes' requests go out on the page frames' road: in the chart
  // library's container, the day history among them
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t history = log.find("REQ 0x0402 44");
  EXPECT_NE(std::string::npos, history) << log;
  EXPECT_LT(log.find("CONTAINER "), history) << log;
  // the K-line pane is its view's active pane, so the page's own request
  // (its active pane's) is not added again: one K-line request, then the
  // instrument's real-time request
  EXPECT_NE(std::string::npos, out.find("page type 4, the view's active pane")) << out;
  const size_t container = log.find("CONTAINER 2\nREQ 0x0402 44 start 0 count ");
  ASSERT_NE(std::string::npos, container) << log;
  const size_t next = log.find('\n', log.find("REQ 0x0402", container)) + 1;
  EXPECT_EQ(next, log.find("REQ 0x0201 28\n", container)) << log;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// A line study drawn with the mouse in the running program: the K-line
// view takes the segment's drawing command, a press, a drag and a release
// over the price figure place the study, which the figure draws on the
// view's window after a repaint and keeps in the instrument's study file.
TEST_F(ProgramTest, ASegmentDrawnWithTheMouseOnTheKLinePageIsShownAndKept) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_LINE_STUDY=30097"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: line study 30097 (线段) drawn with the mouse on the K-line figure of AUTD: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  int studies = 0, first = 0, last = 0, shown = 0;
  ASSERT_EQ(4, sscanf(line.c_str(), "%d studies, from bar %d to bar %d, %d of 19", &studies, &first, &last, &shown))
      << line;
  EXPECT_EQ(1, studies) << line;
  EXPECT_LT(first, last) << line;
  EXPECT_GE(shown, 17) << "the segment is on the window after the repaint: " << line;
  EXPECT_NE(std::string::npos, line.find("AUTD_日线.dawline kept")) << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The line-study menu in the running program: a right click on the segment
// just drawn selects it and shows the menu; "删除" (its second item) and
// "全部删除" (its third) take the study away, and the instrument's study file
// is written again.
TEST_F(ProgramTest, ARightClickOnALineStudyShowsItsMenuWhoseItemsDeleteTheStudies) {
  for (const char* item : {"2", "3"}) {
    int status = 0;
    const std::string all =
        Run(&status, {"QUOTATION_LINE_STUDY=30097", std::string("QUOTATION_LINE_STUDY_MENU=") + item});
    EXPECT_EQ(0, status) << all;
    // the runs write one output file, each after the one before
    const std::string head = "Quotation: a right click on the line study of AUTD ";
    const size_t at = all.rfind(head);
    ASSERT_NE(std::string::npos, at) << all;
    const std::string line = all.substr(at, all.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(std::string("selected it and showed 1 menu; its item ") + item +
                                           " chosen, the figure holds 0 of 1 studies, study file kept"))
        << line;
  }
}

// The line-study bar in the running program: the window menu's command
// shows it beside the pages, a press on the segment's button gives the
// K-line view the segment tool, and the stroke that follows places the
// study; at exit the bar is kept as shown.
TEST_F(ProgramTest, TheLineStudyBarsButtonStartsTheSegmentToolOnTheChartPage) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_LINE_STUDY=30097", "QUOTATION_LINE_STUDY_BAR=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the line-study bar is shown at ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  int left = 0, top = 0, width = 0, height = 0, buttons = 0;
  ASSERT_EQ(5, sscanf(line.c_str(), "%d,%d %dx%d with %d buttons", &left, &top, &width, &height, &buttons)) << line;
  EXPECT_EQ(22, buttons) << line;
  EXPECT_GT(width, 16) << line;
  EXPECT_GT(height, width) << "a column on the left: " << line;
  EXPECT_NE(std::string::npos,
            line.find("its button 30097 (线段) is enabled and, pressed, gave the K-line view the tool 30097"))
      << line;
  const std::string drawn =
      "Quotation: line study 30097 (线段) drawn with the mouse on the K-line figure of AUTD: 1 studies";
  EXPECT_NE(std::string::npos, out.find(drawn)) << out;
  const std::string profile = bin_ + "Setting/Orionel.ini";
  const UINT style = GetPrivateProfileIntA("工具条", "画线工具条", 0, profile.c_str());
  EXPECT_EQ(0x50000000u, style & 0x50000000u) << std::hex << style;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The line-study bar in a main window 600 pixels high: the bar docked on
// the left wraps into two columns and every one of its buttons shows
// whole; the segment's button still starts the tool.
TEST_F(ProgramTest, InALowMainWindowTheLineStudyBarWrapsIntoTwoColumnsWithEveryButtonShown) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_LINE_STUDY=30097", "QUOTATION_LINE_STUDY_BAR=600"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the line-study bar is shown at ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find("gave the K-line view the tool 30097; 2 columns, 22 of its buttons whole"))
      << line;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: line study 30097 (线段) drawn with the mouse on the K-line figure of AUTD: 1 studies"))
      << out;
}

// The main menu's chart commands (技术 > 分析图) on the K-line page: each is
// enabled there and reaches the chart; zooming in shows later bars first,
// zooming out and moving left earlier ones again.
TEST_F(ProgramTest, TheMainMenusChartCommandsAreEnabledOnTheKLinePageAndMoveItsBars) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_KLINE_COMMANDS=m28785,m28785,m28784,m28782,m28783,m28786,m28787,m28788,m28789"});
  EXPECT_EQ(0, status) << out;
  const struct {
    unsigned id;
    int moves;  // the sign of the change of the first bar shown
  } cases[] = {{28785, 0}, {28785, 1}, {28784, -1}, {28782, 1}, {28783, -1},
               {28786, 0}, {28787, 0}, {28788, 0},  {28789, 0}};
  std::istringstream lines(out);
  size_t n = 0;
  for (std::string line; std::getline(lines, line);) {
    unsigned id = 0;
    char state[16] = "";
    int first = -1, count = 0, then = -1, after = 0;
    if (sscanf(
            line.c_str(),
            "Quotation: the main menu's command %u on the K-line page is %15[a-z]: first shown %d of %d, then %d of %d",
            &id, state, &first, &count, &then, &after) != 6)
      continue;
    ASSERT_LT(n, sizeof cases / sizeof *cases) << line;
    EXPECT_EQ(cases[n].id, id) << line;
    EXPECT_STREQ("enabled", state) << line;
    EXPECT_GT(count, 0) << line;
    EXPECT_EQ(cases[n].moves, (then > first) - (then < first)) << line;
    ++n;
  }
  EXPECT_EQ(sizeof cases / sizeof *cases, n) << out;
}

// The K-line page's menu commands as its menu sends them to the page: the
// bar style, an axis kind, half a page back, the indicators hidden and
// shown again; a double click on the price figure then shows the crosshair
// with the info box's lines of the bar under the mouse.
TEST_F(ProgramTest, TheKLinePagesMenuCommandsReachItsPaneAndADoubleClickShowsTheCrosshair) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_COMMANDS=28726,28746,28742,28751,28751,28729"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line commands 28726,28746,28742,28751,28751,28729 on the page of AUTD: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  int menu = 0, offered = 0, style = 0, scale = 0;
  ASSERT_EQ(4, sscanf(line.c_str(), "menu %d offers %d of them; bar style %d, scale kind %d", &menu, &offered, &style,
                      &scale))
      << line;
  EXPECT_EQ(24400, menu) << line;
  EXPECT_EQ(6, offered) << line;
  EXPECT_NE(std::string::npos, line.find("modify-data window open \"数据维护")) << "修改数据: " << line;
  EXPECT_EQ(28726, style) << "美国线: " << line;
  EXPECT_EQ(5, scale) << "对数K线: " << line;
  EXPECT_NE(std::string::npos, line.find("price axis")) << line;
  EXPECT_NE(std::string::npos, line.find("regions [KLINE MA 净值] [")) << "the indicators shown again: " << line;
  EXPECT_NE(std::string::npos, line.find("crosshair on at bar ")) << line;
  int bar = -1, lines = 0;
  ASSERT_EQ(2, sscanf(line.c_str() + line.find("crosshair on at bar "), "crosshair on at bar %d, %d info lines", &bar,
                      &lines))
      << line;
  EXPECT_GE(bar, 0) << line;
  EXPECT_GE(lines, 8) << "date, prices, change, range and the value: " << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The chart page's export (30051) on its K-line page in the real program:
// the dialog's proposed text file QV.txt of the program folder, confirmed,
// holds AUTD's day bars on the page with the values of every indicator.
TEST_F(ProgramTest, TheKLinePagesExportWritesTheBarsOnThePageAndTheirIndicatorsIntoATextFile) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_EXPORT=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [确认提示] 确定输出文件到："))) << out;
  const std::string head = "Quotation: the K-line page of AUTD exported, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string told = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  int first = 0, last = 0, count = 0;
  unsigned date = 0;
  char close[32] = {};
  ASSERT_EQ(5, sscanf(told.c_str(), "bars %d to %d of %d shown, the first of %u closing at %31s", &first, &last, &count,
                      &date, close))
      << told;
  const std::string text = ReadFile(bin_ + "QV.txt");
  std::vector<std::string> lines;
  for (size_t from = 0, next; (next = text.find("\r\n", from)) != std::string::npos; from = next + 2)
    lines.push_back(text.substr(from, next - from));
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(0u, lines[0].find("股票名:")) << lines[0];
  EXPECT_EQ(lines[0].size() - strlen("\t股票代码:AUTD"), lines[0].find("\t股票代码:AUTD")) << lines[0];
  // two tabs after every head, the figures' indicators after the bars' own
  EXPECT_EQ(0u, lines[1].find("日期\t\t开盘价\t\t最高价\t\t最低价\t\t收盘价\t\t成交量\t\t成交额\t\t")) << lines[1];
  // the gold contract's volumes show in a volume region
  for (const char* column : {"\t\tMA.MA5\t\tMA.MA10\t\tMA.MA20\t\t", "\t\tMACD.DIFF\t\t", "\t\tVOL.VOLUME\t\t"})
    EXPECT_NE(std::string::npos, lines[1].find(column)) << column << ": " << lines[1];
  EXPECT_EQ(std::string::npos, text.find("以下为叠加股票行情数据")) << "no overlays";
  // a line per bar on the page, the date then every cell followed by two tabs
  EXPECT_EQ(static_cast<size_t>(2 + last - first + 1), lines.size()) << told;
  std::vector<std::string> cells;
  for (size_t from = 0, tab; from <= lines[2].size(); from = tab + 1) {
    tab = lines[2].find('\t', from);
    if (tab == std::string::npos) tab = lines[2].size();
    cells.push_back(lines[2].substr(from, tab - from));
  }
  ASSERT_GE(cells.size(), 10u) << lines[2];
  EXPECT_EQ(std::to_string(date), cells[0]) << lines[2];
  EXPECT_EQ("", cells[2]) << lines[2];
  EXPECT_EQ(close, cells[7]) << "the close after date, open, high and low: " << lines[2];
}

// The price figure's value axis and the period label show their menus to
// a right click in the real program: the value axis's second item puts the
// price figure on the percentage axis, the periods' "周线图(&W)" turns the
// day bars to weeks.
TEST_F(ProgramTest, TheKLineFiguresValueAxisAndPeriodLabelMenusCarryOutTheirChoices) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_MENUS=1", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line figure menus of AUTD: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_EQ("value axis 1 menu, percentage axis; period label 1 menu, period 6 to 7", line);
}

// The mouse resting on a bar of the price figure shows the bar's data tip
// in the real program: the bar's date, prices, volume, amount, change and
// turnover (the server's AUTD, a deferred contract of the gold spot bourse,
// shows its volume in kilograms and its open interest in place of the amount).
TEST_F(ProgramTest, TheMouseOnAKLineBarShowsTheBarsDataTip) {
  int status = 0;
  const std::string picture = dir_.File("tip.png");
  const std::string out = Run(&status, {"QUOTATION_KLINE_TIP=" + picture});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the K-line data tip of AUTD over bar ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(": shown, \"KLINE\" | \"日   期:  "))) << line;
  for (const char* part : {" / 开   盘: ", " / 最   高: ", " / 最   低: ", " / 收   盘: ", " / 成交量(公斤): ",
                           " / 持仓量: ", " / 涨跌幅: ", " / 换手率: "})
    EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(part))) << line;
  EXPECT_EQ(std::string::npos, line.find(platform::GbkToUtf8("成交额"))) << line;
  EXPECT_NE(std::string::npos, out.find("Quotation: picture of the K-line data tip: " + picture)) << out;
}

// The cursor keys on the K-line view of the real program: Right starts the
// crosshair on the first bar of the page and steps it, End and Home take it
// to the page's ends, Left past the page scrolls it, Ctrl+Home goes to the
// first record; the info box and the titles follow the bar, and zooming out
// and in again (Down, Up) keeps it.
TEST_F(ProgramTest, TheCursorKeysWalkTheKLineCrosshairAndTheTitlesFollowTheBar) {
  int status = 0;
  const std::string picture = dir_.File("cursor.png");
  const std::string out = Run(&status, {"QUOTATION_KLINE_KEYS=" + picture});
  EXPECT_EQ(0, status) << out;
  int bars = 0, first = 0, last = 0;
  const size_t at = out.find("Quotation: K-line cursor keys on AUTD, ");
  ASSERT_NE(std::string::npos, at) << out;
  ASSERT_EQ(3, sscanf(out.c_str() + at, "Quotation: K-line cursor keys on AUTD, %d bars, page %d to %d", &bars, &first,
                      &last))
      << out.substr(at, 200);
  ASSERT_GT(first, 0) << "older bars to the left of the widened page: " << out.substr(at, 200);
  // -1: the bar (or the first bar) of the key before, which zooming keeps;
  // the first page ends at the newest bar, so a page is last - first + 1 bars
  struct Key {
    const char* name;
    int bar, first;
  } keys[] = {{"Right", first, first},
              {"Right", first + 1, first},
              {"End", last, first},
              {"Home", first, first},
              {"Left", first - 1, first - 1},
              {"Ctrl+Home", 0, 0},
              {"End", last - first, 0},
              {"Down", -1, -1},
              {"Up", -1, -1}};
  int bar = 0, shown = 0;
  size_t from = at;
  std::string previousTitle;
  for (const Key& key : keys) {
    const std::string head = std::string("Quotation: K-line key ") + key.name + ": bar ";
    from = out.find(head, from);
    ASSERT_NE(std::string::npos, from) << key.name << "\n" << out;
    const std::string line = out.substr(from, out.find('\n', from) - from);
    from += head.size();
    const int barBefore = bar, firstBefore = shown;
    int lines = 0;
    ASSERT_EQ(1, sscanf(line.c_str() + head.size(), "%d", &bar)) << line;
    ASSERT_EQ(1, sscanf(line.c_str() + line.find(", first "), ", first %d", &shown)) << line;
    EXPECT_EQ(key.bar >= 0 ? key.bar : barBefore, bar) << line;
    EXPECT_EQ(key.first >= 0 ? key.first : firstBefore, shown) << line;
    const size_t cross = line.find("crosshair shown at ");
    ASSERT_NE(std::string::npos, cross) << line;
    int x = 0, boxLeft = 0, boxRight = 0;
    ASSERT_EQ(4, sscanf(line.c_str() + cross, "crosshair shown at %d, %d info lines, info box %d to %d", &x, &lines,
                        &boxLeft, &boxRight))
        << line;
    EXPECT_GE(lines, 8) << "the info box of the bar: " << line;
    EXPECT_LT(boxLeft, boxRight) << "the info box is shown: " << line;
    EXPECT_TRUE(x < boxLeft || x >= boxRight) << "the info box leaves the crosshair in sight: " << line;
    // the box's date is the bar's day as YYMMDD
    int year = 0, month = 0, day = 0;
    ASSERT_EQ(3, sscanf(line.c_str() + line.find(" ("), " (%d/%d/%d)", &year, &month, &day)) << line;
    char date[16];
    snprintf(date, sizeof date, "%02d%02d%02d", year % 100, month, day);
    EXPECT_NE(std::string::npos, line.find(std::string("(date ") + date + ")")) << line;
    const std::string title = line.substr(line.find("title \""));
    if (bar != barBefore) EXPECT_NE(previousTitle, title) << "the last region's values at the new bar: " << line;
    previousTitle = title;
  }
  EXPECT_NE(std::string::npos, out.find("Quotation: picture of the K-line cursor: " + picture)) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(picture));
  // the info box never reaches below the price plot
  int boxes = 0;
  for (size_t box = out.find("Quotation: K-line info box "); box != std::string::npos;
       box = out.find("Quotation: K-line info box ", box + 1), ++boxes) {
    int top = 0, bottom = 0, plotTop = 0, plotBottom = 0;
    ASSERT_EQ(4, sscanf(out.c_str() + box, "Quotation: K-line info box %d to %d high, price plot %d to %d", &top,
                        &bottom, &plotTop, &plotBottom))
        << out.substr(box, 100);
    EXPECT_GE(top, plotTop) << out.substr(box, 100);
    EXPECT_LE(bottom, plotBottom) << out.substr(box, 100);
    EXPECT_GT(bottom - top, (plotBottom - plotTop) / 2) << out.substr(box, 100);
  }
  EXPECT_GE(boxes, static_cast<int>(sizeof keys / sizeof keys[0])) << out;
}

// Without the crosshair "*", ".", End step the K-line pane's first figure
// under the bars to the next common indicator (the list of the page's
// indicator tabs), "/", Home and the keypad's "/" to the previous one, the
// list wrapping round; the figure is calculated and titled at once.
TEST_F(ProgramTest, TheIndicatorKeysStepTheKLineFigureThroughTheCommonIndicators) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_KEYS=1"});
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("Quotation: K-line common indicators \"");
  ASSERT_NE(std::string::npos, at) << out;
  const size_t begin = out.find('"', at) + 1;
  std::vector<std::string> list;
  std::istringstream words(out.substr(begin, out.find('"', begin) - begin));
  for (std::string word; words >> word;) list.push_back(word);
  ASSERT_GE(list.size(), 3u) << out.substr(at, 200);
  auto step = [&](const std::string& name, int by) {
    const auto found = std::find(list.begin(), list.end(), name);
    if (found == list.end()) return std::string("(not listed) ") + name;
    const int n = static_cast<int>(list.size());
    return list[((found - list.begin()) + by + n) % n];
  };
  const struct {
    const char* key;
    int by;  // 0: Escape, which takes the crosshair away and changes no figure
  } keys[] = {{"Escape", 0}, {"*", 1}, {".", 1}, {"/", -1}, {"End", 1}, {"Home", -1}, {"keypad /", -1}};
  std::string figure;  // the second visible figure's indicator: the first under the bars
  size_t from = at;
  for (const auto& key : keys) {
    const std::string head = std::string("Quotation: K-line indicator key ") + key.key + ": ";
    from = out.find(head, from);
    ASSERT_NE(std::string::npos, from) << key.key << "\n" << out;
    const std::string line = out.substr(from, out.find('\n', from) - from);
    from += head.size();
    EXPECT_NE(std::string::npos, line.find("crosshair not shown")) << line;
    const size_t names = line.find("figures \"") + 9;
    std::istringstream shown(line.substr(names, line.find('"', names) - names));
    std::string price, second;
    shown >> price >> second;
    EXPECT_EQ("KLINE", price) << line;
    if (key.by != 0) EXPECT_EQ(step(figure, key.by), second) << line;
    figure = second;
    // its title names it, with its values
    const size_t title = line.find("second title \"") + 14;
    EXPECT_EQ(0u, line.compare(title, second.size(), second)) << line;
    EXPECT_NE(std::string::npos, line.find(':', title)) << "values in the title: " << line;
  }
}

// The main menu's "江恩正方" and "江恩六角" show the Gann tools in the
// page of the instrument; each tool's menu at a right click offers
// "参数设置...", whose dialog is the tool's: an eleven-cell grid chosen in
// the square's dialog lays the square out anew, Cancel in the hexagon's
// changes nothing; the tools' menus switch to the other tool and ask for
// the technical analysis.
TEST_F(ProgramTest, TheGannViewsOpenFromTheMainMenuAndTheirMenusEditTheirParameters) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_GANN=1", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PICTURES=" + dir_.Path()});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the Gann square of AUTD shows ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_EQ(0u, line.find("81 cells, menu 26091 (")) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("格数:9   阻力位   逆时针螺旋排列"))) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("grid 11 (江恩正方   起始价格:"))) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("格数:11   阻力位   逆时针螺旋排列   显示编号)"))) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("the hexagon: menu 26090 (江恩六角  起始时间:"))) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("; 4 menus, dialogs 江恩正方参数设置|江恩六角参数设置;")))
      << line;
  // the square's menu to the hexagon, the main menu back to the square;
  // the hexagon's "技术分析" asks the page for the technical analysis: the
  // style's page, which the user never made, is passed over and the page
  // shows the K-line itself, nothing reported missing
  EXPECT_NE(std::string::npos, line.find("; menus and main menu switched to hexagon, square, K-line")) << line;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("不存在,请重新建立"))) << out;
}

// A right drag with Shift over twelve bars of the price figure shows the
// range menu: "阶段统计" opens the statistics of the range, "区间数据复制"
// puts its twelve bars on the clipboard from the press's bar, "放大"
// zooms into them.
TEST_F(ProgramTest, TheKLineRangeMenuShowsCopiesAndZoomsTheDraggedBars) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_KLINE_RANGE=1", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PICTURES=" + dir_.Path()});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the K-line range menu of AUTD: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_EQ(
      platform::GbkToUtf8("3 menus, dialogs 黄金延期 区间统计; 13 lines copied, the first the press's bar; zoomed to "
                          "12 bars from 5"),
      line);
}

// In the real program a click on a drawn line of the K-line pane's last
// indicator figure selects that line and makes its figure the active one;
// its formula changed and compiled again reaches the figure's lines, and
// back; the quick scroll to the right brings its bar onto the page; the
// figure's close button removes it.
TEST_F(ProgramTest, TheKLineFiguresTakeClicksRecompiledFormulasScrollsAndTheirCloseButton) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_FIGURE_INPUT=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line figure input of AUTD: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  int selected = -9, figures = 0, left = 0, cursor = -1, first = -1, shown = 0;
  char name[32] = {}, before[128] = {}, after[128] = {}, restored[128] = {}, fate[8] = {};
  ASSERT_EQ(11,
            sscanf(line.c_str(),
                   "line %d of %31s selected, its figure active; recompiled lines %127[^,], then %127[^,], restored "
                   "%127[^;]; quick scroll to bar %d, page from %d of %d shown; closed: %d figures to %d, %*s %7s",
                   &selected, name, before, after, restored, &cursor, &first, &shown, &figures, &left, fate))
      << line;
  EXPECT_EQ(0, selected) << line;
  EXPECT_STREQ("RECOMPILED", after) << line;
  EXPECT_STRNE("RECOMPILED", restored) << line;
  EXPECT_EQ(std::string(before).substr(0, std::string(restored).size()), restored) << line;
  // the cursor a quarter page beyond the page that began at bar 0, the last shown bar
  EXPECT_EQ(shown + shown / 4, cursor) << line;
  EXPECT_EQ(cursor - shown + 1, first) << line;
  EXPECT_EQ(figures - 1, left) << line;
  EXPECT_STREQ("gone", fate) << line;
}

// A left drag along the date band under the K-line pane's last figure pans
// the bars: four bars to the right bring four older ones onto the page.
TEST_F(ProgramTest, ALeftDragAlongTheKLineDateBandPansTheBars) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_PAN=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the K-line date band of AUTD pans the bars from ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  int before = -1, after = -1, shown = 0, count = 0;
  ASSERT_EQ(4, sscanf(out.c_str() + at + head.size(), "%d to %d, %d of %d", &before, &after, &shown, &count)) << out;
  ASSERT_GE(before, 5) << "bars before the page: " << shown << " of " << count;
  EXPECT_EQ(before - 4, after);
}

// The chart page's star-field command shows the star field the program's
// factory makes: it asks the server for its report and draws its title;
// its menu offers the profile's ten X and ten Y columns.
TEST_F(ProgramTest, TheStarFieldCommandShowsTheStarFieldWhichAsksForItsReport) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_STAR_FIELD=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the star field of the page shows ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  EXPECT_NE(std::string::npos, line.find("stars over 11157 and 10049")) << line;
  EXPECT_NE(std::string::npos, line.find(", 1 report requests, menu 26039 with 22 entries")) << line;
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0202 ")) << "asked on the session";
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The server also lists eight Shanghai A shares: the star field of the
// gold page turns to the default stock's kind, names it and asks the
// server for that kind's report.
class ProgramStocksTest : public ProgramTest {
 protected:
  ProgramStocksTest() { serverOptions_.insert(serverOptions_.end(), {"--stocks"}); }
};

// A keyboard-wizard choice goes to the page that shows it as the page's
// own forwarded key: with one page style (style 1) a share chosen on the
// market quote page of gold opens its chart page, which takes the choice of
// its market and shows it.
TEST_F(ProgramStocksTest, TheKeyboardWizardsChoiceIsHandedToThePageThatShowsIt) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_DRAG_CODE=600001"});
  EXPECT_EQ(0, status) << out;
  const size_t handed = out.find("Quotation: the choice 600001 handed to the page CViewQuote, its answer 1\n");
  ASSERT_NE(std::string::npos, handed) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the dragged 600001 went to the page (answer 1), another page in front shows 600001\n",
                     handed))
      << out;
}

// Enter on the index row of the market quote table (the Shanghai indexes,
// the page style without its chart bit): the index's page opens while the
// requests are held back, its units ask by their own batches once they go
// again, and its trend shows the server's minutes of the index.
TEST_F(ProgramStocksTest, EnterOnAnIndexRowOpensTheIndexsPageWhoseTrendShowsTheServersMinutes) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=26637,shown", "QUOTATION_CLICK_TABLE=1",
                    "QUOTATION_KEYS=Enter", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=page CViewQuote shows 1A0001 in its index trend pane"});
  EXPECT_EQ(0, status) << out;
  const size_t pressed = out.find("Quotation: the key Enter gave the main window ");
  ASSERT_NE(std::string::npos, pressed) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("in front \"技术分析-上证指数\"\n"), pressed)) << out;
  const std::string shown = "Quotation: page CViewQuote shows 1A0001 in its index trend pane, display 18, ";
  const size_t at = out.find(shown, pressed);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + shown.size()), 0) << out.substr(at, 100);
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
}

// 星空图 on the trend page of a share (the page turned to 600001) shows
// the stars of the server's report of the Shanghai A shares.
TEST_F(ProgramStocksTest, TheStarFieldSwitchOfASharesPageShowsTheServersReport) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,code600001,30035", "QUOTATION_PAGE_PANES=2"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 30035 is enabled")) << out;
  const size_t switched = out.find("Quotation: after page command 30035 the page in front ");
  ASSERT_NE(std::string::npos, switched) << out;
  EXPECT_NE(std::string::npos, out.find(" shows CViewQuote display 114/", switched)) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: page CViewQuote shows 600001 in its star field, 8 stars, ", switched))
      << out;
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0202 44")) << "the kind's report";
}

// With the files of the login the server sends the shares' finance table:
// the star field's default X column (流通A股) is each share's own figure,
// so the eight stars lie at eight places across.
class ProgramStocksAndFilesTest : public ProgramTest {
 protected:
  ProgramStocksAndFilesTest() { serverOptions_.insert(serverOptions_.end(), {"--stocks", "--login-files"}); }
};

TEST_F(ProgramStocksAndFilesTest, TheStarFieldSpreadsTheSharesAlongTheirFinanceFigure) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,code600001,30035", "QUOTATION_PAGE_PANES=2"});
  EXPECT_EQ(0, status) << out;
  const size_t switched = out.find("Quotation: after page command 30035 the page in front ");
  ASSERT_NE(std::string::npos, switched) << out;
  EXPECT_NE(
      std::string::npos,
      out.find("Quotation: page CViewQuote shows 600001 in its star field, 8 stars, 8 distinct across\n", switched))
      << out;
  // the table the program installed is the one its next start loads
  EXPECT_EQ(8u * 166 + 8, ReadFile(bin_ + "Setting/curfinance.fin").size());
}

// The files of the login reach their folders through the program's own
// quote session: the block file, the formula file, the plug-in in its split
// form, the settings push merged into the site file and the ex-rights
// records saved as the ex-rights file. The next start loads that file before
// any server speaks, and the same records sent again at its login leave the
// share with one record, not two.
TEST_F(ProgramStocksAndFilesTest, TheFilesOfTheLoginAreStoredAndTheExRightsAreThereAfterARestart) {
  int status = 0;
  std::string out = Run(&status, {"QUOTATION_CHARTS=0", "FORMULARY_TRACE=1"});
  ASSERT_EQ(0, status) << out;
  // the formula text joins the formula library as an indicator of its name
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) == 0) {
    EXPECT_NE(std::string::npos,
              out.find("Formulary: the received formula file demo gave 1 formulas, the library finds demo\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: the formula file ")) << out;
    EXPECT_NE(std::string::npos, out.find("demo.fun went to the formula library, 1 formulas joined\n")) << out;
  }
  const std::string block = ReadFile(bin_ + "Block/" + platform::GbkToUtf8("自选一") + ".BLK");
  ASSERT_EQ(20u, block.size()) << "the block file";
  EXPECT_EQ("600000", block.substr(6, 6));
  EXPECT_EQ("MA5:MA(CLOSE,5);", ReadFile(bin_ + "ExternDll/demo.fun"));
  const std::string plugin = ReadFile(bin_ + "ExternDll/demo.dll");
  ASSERT_EQ(4 + 300 + 285 + 4 + 300 + 285u, plugin.size()) << "the plug-in in its split form";
  int32_t stamp = 0;
  memcpy(&stamp, plugin.data() + 4 + 300 + 20, 4);
  EXPECT_EQ(777, stamp);
  char address[32] = {};
  GetPrivateProfileStringA("行情服务器-模拟", "地址", "", address, sizeof address,
                           (bin_ + "Setting/Communication.ini").c_str());
  EXPECT_STREQ("127.0.0.1", address) << ReadFile(bin_ + "Setting/Communication.ini");
  // a head, the share's head, one record and the two ends
  const std::string exRights = ReadFile(bin_ + "Setting/default.PWR");
  ASSERT_EQ(12 + 16 + 20 + 4u, exRights.size()) << out;
  EXPECT_EQ("600000", exRights.substr(12 + 2, 6));
  EXPECT_EQ(std::string::npos, out.find("Quotation: the ex-rights file gave")) << "a fresh folder has none";

  // the output of the second run follows that of the first
  const size_t restart = out.size();
  out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FINANCE_PAGE=600000", "QUOTATION_PAGE_COMMANDS=29936"});
  EXPECT_EQ(0, status) << out;
  const size_t started = out.find("Quotation: the first page frame started the tables\n", restart);
  ASSERT_NE(std::string::npos, started) << out;
  EXPECT_EQ(started + strlen("Quotation: the first page frame started the tables\n"),
            out.find("Quotation: the ex-rights file gave the records of 1 instruments\n", restart))
      << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the ex-rights records of 600000 switched on: 0, 1 of 1 applied\n", restart))
      << out;
  EXPECT_EQ(exRights, ReadFile(bin_ + "Setting/default.PWR")) << "the same records, once";
}

class ProgramStocksFinanceUpdateTest : public ProgramTest {
 protected:
  ProgramStocksFinanceUpdateTest() { serverOptions_.insert(serverOptions_.end(), {"--stocks", "--finance-update"}); }
};

// The server's latest finance figures bring the shares the program's finance
// table lacked: the star field spreads all eight along their figure, and the
// table saved for the next start holds them.
TEST_F(ProgramStocksFinanceUpdateTest, TheLatestFinanceFiguresAddTheSharesTheTableLacked) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  std::string table(8 + 166, '\0');
  memcpy(&table[8 + 4], "600000", 6);
  const float total = 1000, floating = 400;
  memcpy(&table[8 + 10 + 8], &total, 4);
  memcpy(&table[8 + 10 + 8 + 6 * 4], &floating, 4);
  ASSERT_TRUE(WriteFile(bin_ + "Setting/curfinance.fin", table));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,code600001,30035", "QUOTATION_PAGE_PANES=2"});
  EXPECT_EQ(0, status) << out;
  const size_t switched = out.find("Quotation: after page command 30035 the page in front ");
  ASSERT_NE(std::string::npos, switched) << out;
  EXPECT_NE(
      std::string::npos,
      out.find("Quotation: page CViewQuote shows 600001 in its star field, 8 stars, 8 distinct across\n", switched))
      << out;
  EXPECT_EQ(8u * 166 + 8, ReadFile(bin_ + "Setting/curfinance.fin").size());
}

TEST_F(ProgramStocksTest, TheStarFieldOfTheGoldPageAsksForTheReportOfTheShanghaiAShares) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_STAR_FIELD=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: initial data applied: 3 markets, 18 contracts")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the star field of the page shows 上证A股 (")) << out;
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0202 44")) << "one kind asked";
}

// The server also lists a Hong Kong stock: the page shown on it gives its
// right panel the Hong Kong quote form, fed by the server's real-time
// answer, and the tick table with the Hong Kong tick pushes.
class ProgramHongKongTest : public ProgramTest {
 protected:
  ProgramHongKongTest() { serverOptions_.insert(serverOptions_.end(), {"--hong-kong"}); }
};

TEST_F(ProgramHongKongTest, TheRightPanelOfAHongKongStockShowsTheHongKongQuoteFormFedByTheServer) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                        "QUOTATION_PAGE_CODES=00168", "QUOTATION_RIGHT_ANSWERS=3"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: initial data applied: 2 markets, 9 contracts")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the page shows 00168, its right panel is ")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRHKForm took answer 0x0201\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRStockTick took answer 0x0A06\n")) << out;
  // the panel's request of the instrument: a code entry of Hong Kong
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0A06 ")) << "the tick pushes";
}

// The K-line pane's period command turns it from day bars to one-minute
// bars: the program asks the server for them and draws them with MA and
// MACD, dated in the minute form of 2026.
TEST_F(ProgramTest, TheKLinePaneTurnsFromDayBarsToTheServersOneMinuteBars) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_PERIOD=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: K-line chart of AUTD drawn, ")) << out;
  const std::string head = "Quotation: K-line chart of AUTD drawn in period 1, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  int bars = 0;
  unsigned first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
  EXPECT_GE(bars, 30) << line;
  // (year - 1990) * 10^8 + MMDDhhmm: above the signed 32-bit range in 2026
  EXPECT_GT(first, 3600000000u) << line;
  EXPECT_LT(first, last) << line;
  EXPECT_NE(std::string::npos, line.find("lines of MA VOL MACD")) << line;
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0402 44")) << log;
}

// The server's gold bourse trades the exchange's whole day: the night
// session from 20:00 over midnight to 2:30, 9:00-11:30 and 13:30-15:30.
class ProgramExchangeDayTest : public ProgramTest {
 protected:
  ProgramExchangeDayTest() { serverOptions_.insert(serverOptions_.end(), {"--exchange-day"}); }
};

// The trend pane holds the day's 661 points, its last at the afternoon's
// close, and the one-minute K-line bars end at 15:30 after a break from
// 11:30 to 13:30.
TEST_F(ProgramExchangeDayTest, TheChartPanesFollowTheNightSessionAndTheAfternoonFromHalfPastOne) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_TREND_CURSOR=1", "QUOTATION_KLINE_PERIOD=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: trend chart of AUTD drawn, 661 points\n")) << out;
  const std::string cursor =
      "Quotation: the trend pane's cursor at point 660 filled its information box of layout 256:";
  const size_t at = out.find(cursor);
  ASSERT_NE(std::string::npos, at) << out;
  std::istringstream words(out.substr(at + cursor.size(), out.find('\n', at) - at - cursor.size()));
  std::vector<std::string> texts;
  for (std::string word; words >> word;) texts.push_back(word);
  ASSERT_EQ(6u, texts.size()) << out.substr(at, 200);
  EXPECT_EQ("+15:30", texts[1]) << "the afternoon's close";

  const std::string head = "Quotation: K-line chart of AUTD drawn in period 1, ";
  const size_t kline = out.find(head);
  ASSERT_NE(std::string::npos, kline) << out;
  const std::string line = out.substr(kline, out.find('\n', kline) - kline);
  int bars = 0;
  unsigned first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
  // the pane shows the newest bars: the last at the afternoon's close, and
  // from a first one of the morning on, a bar a minute but for the break
  // from 11:30 to 13:30
  EXPECT_EQ(1530u, last % 10000) << "the afternoon's close: " << line;
  ASSERT_LT(first % 10000, 1130u) << line;
  const int firstMinute = static_cast<int>(first % 10000 / 100 * 60 + first % 100);
  EXPECT_EQ(bars - 1, 15 * 60 + 30 - firstMinute - 120) << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The multi-day trend of the exchange's day: the server sends each day
// before today under its trading date (the weekdays before today) with the
// whole day from the night's 20:00; the pane puts a day's evening on the
// calendar day before, as the day's own trend does, and labels the day by
// its date.
TEST_F(ProgramExchangeDayTest, TheMultiDayTrendPutsEachDaysEveningOnTheCalendarDayBefore) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,29950", "QUOTATION_PAGE_PANES=2",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its "});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: page CViewQuote shows AU9999 in its trend pane, 3 days before today, 2644 points\n"))
      << "three whole days of 661 points before today's 661\n"
      << out;
  const std::string head = "Quotation: the multi-day trend's oldest day opens at ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  unsigned stamp = 0;
  int month = 0, day = 0;
  ASSERT_EQ(3, sscanf(out.c_str() + at + head.size(), "%8u on the day labelled %d/%d", &stamp, &month, &day))
      << out.substr(at, 120);
  // the server's day three weekdays before its today (the clock's), and
  // the calendar day before that day
  const time_t now = time(nullptr);
  struct tm date = *localtime(&now);
  date.tm_hour = 12;
  for (int back = 0; back < 3;) {
    --date.tm_mday;
    mktime(&date);
    if (date.tm_wday != 0 && date.tm_wday != 6) ++back;
  }
  EXPECT_EQ(date.tm_mon + 1, month);
  EXPECT_EQ(date.tm_mday, day);
  --date.tm_mday;
  mktime(&date);
  EXPECT_EQ(static_cast<unsigned>((date.tm_mon + 1) * 1000000 + date.tm_mday * 10000 + 2000), stamp)
      << "the evening's 20:00 of the calendar day before the oldest day";
}

// The multi-day trend's days before today are each their own day of the
// server's history: each has a previous close of its own, each ends at its
// close (the previous close of the day after it), the one after it opens
// near where it ended, and today opens near the last of them.
TEST_F(ProgramTest, TheMultiDayTrendsDaysAreEachTheirOwnAndJoin) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30024,29950", "QUOTATION_PAGE_PANES=2",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its "});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the multi-day trend's days (previous close, first and last price): ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  struct Day {
    int close, first, last;
  };
  std::vector<Day> days;
  const char* p = line.c_str();
  for (Day d{}; sscanf(p, "%d %d %d", &d.close, &d.first, &d.last) == 3;) {
    days.push_back(d);
    const char* comma = strstr(p, ", ");
    if (!comma) break;
    p = comma + 2;
  }
  int todayClose = 0, todayFirst = 0;
  const size_t today = line.find("; today ");
  ASSERT_NE(std::string::npos, today) << line;
  ASSERT_EQ(2, sscanf(line.c_str() + today + 8, "%d %d", &todayClose, &todayFirst)) << line;
  ASSERT_EQ(3u, days.size()) << line;
  std::set<int> closes{todayClose};
  for (size_t k = 0; k < days.size(); ++k) {
    SCOPED_TRACE(k);
    closes.insert(days[k].close);
    const int next = k + 1 < days.size() ? days[k + 1].first : todayFirst;
    EXPECT_LE(std::abs(next - days[k].last), days[k].last / 50) << "the next day opens near this one's end: " << line;
    if (k + 1 < days.size()) EXPECT_EQ(days[k + 1].close, days[k].last) << "the day's closing minute: " << line;
    if (k) {
      EXPECT_LE(std::abs(days[k].close - days[k - 1].last), days[k - 1].last / 50) << line;
    }
  }
  EXPECT_EQ(4u, closes.size()) << "a previous close of each day's own: " << line;
  EXPECT_LE(std::abs(todayClose - days.back().last), days.back().last / 50) << line;
}

// The night opens the exchange's day on the calendar day before: the five-
// and fifteen-minute bars and the multi-period of five minutes begin with
// the night's first bar of that evening and end at the afternoon's close,
// a bar of the night over midnight whole, and the trend's first point is
// that evening's 20:00.
TEST_F(ProgramExchangeDayTest, TheNightOpensTheBarsAndTheTrendOnTheDayBefore) {
  // MMDD of the day before a packed minute date's day
  auto dayBefore = [](unsigned date) {
    struct tm t = {};
    t.tm_year = static_cast<int>(date / 100000000) + 1990 - 1900;
    t.tm_mon = static_cast<int>(date / 1000000 % 100) - 1;
    t.tm_mday = static_cast<int>(date / 10000 % 100) - 1;
    t.tm_hour = 12;
    timegm(&t);
    return static_cast<unsigned>((t.tm_mon + 1) * 100 + t.tm_mday);
  };
  const struct {
    int period;
    const char* profile;
    int bars;
    unsigned first;
  } cases[] = {
      {2, nullptr, 132, 2005},  // 660 minutes
      {3, nullptr, 44, 2015},   // 23:45-24:00 one bar, not one each side of midnight
      {9, "[多日线天数]\n多周期类型=1\n多分钟=5\n", 132, 2005},
  };
  unsigned lastBar = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    if (c.profile) ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", c.profile));
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_KLINE_PERIOD=" + std::to_string(c.period)});
    EXPECT_EQ(0, status) << out;
    const std::string head = "Quotation: K-line chart of AUTD drawn in period " + std::to_string(c.period) + ", ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    int bars = 0;
    unsigned first = 0, last = 0;
    ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
    EXPECT_EQ(c.bars, bars) << line;
    EXPECT_EQ(c.first, first % 10000) << "the night's first bar: " << line;
    EXPECT_EQ(dayBefore(last), first / 10000 % 10000) << "the evening before the trading day: " << line;
    EXPECT_EQ(1530u, last % 10000) << "the afternoon's close: " << line;
    lastBar = last;
  }

  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_TREND_CURSOR=first"});
  EXPECT_EQ(0, status) << out;
  const std::string cursor = "Quotation: the trend pane's cursor at point 0 filled its information box of layout 256:";
  const size_t at = out.find(cursor);
  ASSERT_NE(std::string::npos, at) << out;
  std::istringstream words(out.substr(at + cursor.size(), out.find('\n', at) - at - cursor.size()));
  std::vector<std::string> texts;
  for (std::string word; words >> word;) texts.push_back(word);
  ASSERT_EQ(6u, texts.size()) << out.substr(at, 200);
  char evening[8];
  snprintf(evening, sizeof evening, "%04u", dayBefore(lastBar));
  EXPECT_EQ(evening, texts[0]) << "the day before the bars' trading day " << lastBar;
  EXPECT_EQ("+20:00", texts[1]) << "the night's opening";
}

// The trend pane's cursor fills the pane's information box in the running
// program: the box maker the panels install makes it in the pane's view,
// and the cursor point's texts fill it (the listed AUTD is a deferred gold
// contract: layout 256, date, time, price, change, average and volume).
TEST_F(ProgramTest, TheTrendPanesCursorFillsItsInformationBox) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_TREND_CURSOR=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the trend pane's cursor at point 240 filled its information box of layout 256:";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  std::istringstream words(line);
  std::vector<std::string> texts;
  for (std::string word; words >> word;) texts.push_back(word);
  ASSERT_EQ(6u, texts.size()) << line;
  EXPECT_EQ("+15:00", texts[1]) << line;
  EXPECT_GT(atoi(texts[5].c_str()), 0) << "the minute's volume: " << line;
}

// Fifteen-minute bars: the pane asks for the server's five-minute records
// and the store's period conversion makes three of them a bar.
TEST_F(ProgramTest, TheFifteenMinutePeriodDrawsBarsOfThreeOfTheServersFiveMinuteRecords) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_PERIOD=3"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line chart of AUTD drawn in period 3, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  int bars = 0;
  unsigned first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
  // 48 five-minute records of the day: 16 bars
  EXPECT_GE(bars, 16) << line;
  EXPECT_LE(bars, 18) << line;
  EXPECT_GT(first, 3600000000u) << line;
  EXPECT_LT(first, last) << line;
}

// The multi-period of the profile (five minutes): the K-line pane asks the
// server for one-minute records, five of them to the bar, and draws bars
// dated in the minute form (the default multi-period, ten days, would draw
// day bars).
TEST_F(ProgramTest, TheMultiPeriodOfTheProfileDrawsFiveMinuteBarsOfTheServersMinutes) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[多日线天数]\n多周期类型=1\n多分钟=5\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_PERIOD=9"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line chart of AUTD drawn in period 9, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  int bars = 0;
  unsigned first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
  // the server's day holds 240 minutes: 48 bars of five (a bar ends at a
  // section's end)
  EXPECT_GE(bars, 48) << line;
  EXPECT_LE(bars, 50) << line;
  EXPECT_GT(first, 3600000000u) << line;
  EXPECT_LT(first, last) << line;
  EXPECT_NE(std::string::npos, line.find("lines of MA VOL MACD")) << line;
}

// With the quote link closed, as "断开所有" closes it, the K-line pane's
// request goes to the local store, which answers on its own session with
// the day bars the server's answer left there; the pane takes them as the
// store's records.
TEST_F(ProgramTest, WithoutAServerTheLocalStoreAnswersTheKLinePaneWithTheServersDayBars) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_OFFLINE=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line chart of AUTD asked again in period 6: ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  int bars = 0, stored = 0;
  unsigned last = 0, serversLast = 0;
  ASSERT_EQ(4, sscanf(line.c_str() + head.size(), "%d bars, %d of the local store, last %u (the server's last %u)",
                      &bars, &stored, &last, &serversLast))
      << line;
  EXPECT_GE(bars, 80) << line;
  EXPECT_EQ(bars, stored) << line;
  EXPECT_EQ(serversLast, last) << line;
  EXPECT_GT(last, 20260000u) << line;
}

// The server answers the first 200 minutes of the trend and pushes the
// rest, one minute per real-time push, into its market files.
class ProgramPushTest : public ProgramTest {
 protected:
  ProgramPushTest() {
    serverOptions_.insert(serverOptions_.end(),
                          {"--data", dir_.File("market"), "--trend-points", "200", "--pushes", "41"});
  }
};

TEST_F(ProgramPushTest, TheChartPanesFollowTheRealTimePushesOfTheirInstrument) {
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  // the server's AUTD day: a price and a minute's volume per line
  std::vector<int> prices;
  std::vector<unsigned> dealt;  // the day's volume up to each minute
  std::ifstream trend(dir_.File("market/trend-AUTD.txt"));
  for (std::string line; std::getline(trend, line);) {
    std::istringstream fields(line);
    int price = 0;
    unsigned volume = 0;
    if (line.empty() || line[0] == '#' || !(fields >> price >> volume)) continue;
    prices.push_back(price);
    dealt.push_back((dealt.empty() ? 0 : dealt.back()) + volume);
  }
  ASSERT_EQ(241u, prices.size());
  // the answer holds the first 200 minutes; the first drawing shows them
  // (and the pushes that came before the page was painted)
  EXPECT_NE(std::string::npos, out.find("Quotation: trend of AUTD, 200 points, last ")) << out;
  const std::string drawn = "Quotation: trend chart of AUTD drawn, ";
  const size_t first = out.find(drawn);
  ASSERT_NE(std::string::npos, first) << out;
  EXPECT_GE(atoi(out.c_str() + first + drawn.size()), 200) << out;
  // each push of the minutes 200 to 240 adds its point; from the second push
  // on (the first one of a contract with volumes gives the K-line pane the
  // day's totals so far) today's bar, begun after the server's last day,
  // closes at the newest price and holds the day's volume so far
  for (int minute : {200, 201, 220, 240}) {
    const size_t m = static_cast<size_t>(minute);
    const std::string point = "Quotation: real-time push taken: trend of AUTD at " + std::to_string(minute + 1) +
                              " points, last " + std::to_string(prices[m]) + "; newest bar close ";
    const std::string line =
        point +
        (minute == 200 ? std::string() : std::to_string(prices[m]) + ", volume " + std::to_string(dealt[m]) + "\n");
    EXPECT_NE(std::string::npos, out.find(line)) << line << out;
  }
  // the page's list shows the pushed price
  EXPECT_NE(std::string::npos, out.find("Quotation: prices pushed")) << out;
}

// The K-line pane turned to one-minute bars after the server's pushes went
// through the rest of the day: the server's bars hold the pushed minutes,
// its newest the day's close at 15:00 (not the 200th minute its trend
// stopped at, the pushes making the bars after it).
TEST_F(ProgramPushTest, AOneMinuteKLineAskedAfterThePushesEndsAtTheLastMinutePushed) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_PERIOD=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: K-line chart of AUTD drawn in period 1, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  int bars = 0;
  unsigned first = 0, last = 0;
  ASSERT_EQ(3, sscanf(line.c_str() + head.size(), "%d bars from %u to %u", &bars, &first, &last)) << line;
  EXPECT_GE(bars, 30) << line;
  EXPECT_EQ(1500u, last % 10000) << line;
  const std::string newest = "; the server's newest ";
  ASSERT_NE(std::string::npos, line.find(newest)) << line;
  EXPECT_EQ(last, std::stoul(line.substr(line.find(newest) + newest.size()))) << line;
  // the one-minute bars were asked for after the session's pushes
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t pushes = log.find("REQ 0x0A01 ");
  ASSERT_NE(std::string::npos, pushes) << log;
  EXPECT_LT(pushes, log.rfind("REQ 0x0402 44")) << log;
}

TEST_F(ProgramTest, AFormulaDroppedOnTheTrendPaneIsCalculatedOverItsMinutes) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_DROP_FORMULA=MACD"});
  EXPECT_EQ(0, status) << out;
  // the tool column's message reaches the page; the K-line charts' maker
  // binds the formula, and the engine calculates it over the 241 minutes
  EXPECT_NE(std::string::npos,
            out.find("Quotation: formula MACD dropped on the trend pane of AUTD, 241 points, lines of DIFF DEA MACD\n"))
      << out;
}

// A user formula of the program's formula files (the formula manager's
// technical tree) is in the formula table from the start; placed as the
// K-line pane's indicator it is calculated over the server's days and drawn
// with its texts, sticks and dots.
TEST_F(ProgramTest, AUserFormulaOfTheFormulaFilesDrawsItsTextsSticksAndDotsInTheKLinePane) {
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYDRAW",
                                             "DRAWTEXT(C>O, H, '涨');STICKLINE(C<O, O, C, 3, 0);"
                                             "DOTS:MA(C,5),POINTDOT;"}},
                                           true)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KLINE_FORMULA=MYDRAW", "FORMULARY_TRACE=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: 1 formulas of the formula files entered in the formula table\n"))
      << out;
  // the formula library, bound to the table at the start request, finds
  // the formula there and shows it in its technical tree
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) == 0) {
    const size_t manager = out.find("Formulary: manager ");
    ASSERT_NE(std::string::npos, manager) << out;
    const std::string traced = out.substr(manager, out.find('\n', manager) - manager);
    EXPECT_NE(std::string::npos, traced.find(" over the host's maps, 1 formulas, tabs")) << traced;
    const size_t tab = traced.find("技术指标:");
    ASSERT_NE(std::string::npos, tab) << traced;
    EXPECT_EQ(3, atoi(traced.c_str() + traced.find(':', tab) + 1)) << "its root, the formula and the recycle bin";
  }
  const std::string head = "Quotation: formula MYDRAW placed in the K-line pane of AUTD, ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_GE(atoi(line.c_str() + head.size()), 80) << line;
  // the marks each function left on the days, and the dotted line
  auto count = [&line](const std::string& mark) {
    const size_t found = line.find(mark + " ");
    return found == std::string::npos ? 0 : atoi(line.c_str() + found + mark.size() + 1);
  };
  EXPECT_GT(count("DRAWTEXT"), 0) << line;
  EXPECT_GT(count("STICKLINE"), 0) << line;
  EXPECT_NE(std::string::npos, line.find(" DOTS(POINTDOT)")) << line;
}

// A user writes a new indicator in the formula manager of the menu: the
// editor refuses a save without a name and under a name the library holds,
// lists the compile errors of a call left open, passes the mended source and
// saves it into the technical tree; typed on the chart page, the keyboard
// wizard offers it and the trend pane calculates it. The next start still
// has it.
TEST_F(ProgramTest, ANewFormulaWrittenAndSavedInTheManagerIsCalculatedOnTheChartPage) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FORMULA_WALK=MYNEW", "QUOTATION_WIZARD_TYPE=MYNEW"});
  unlink(dir_.File("quotation.out").c_str());
  EXPECT_EQ(0, status) << out;
  const std::vector<std::string> told = {
      "Quotation: the walk's command 30017 showed the formula manager\n",
      "Quotation: the walk's 新建 opened [新建]\n",
      "Quotation: the walk compiled \"X:MA(CLOSE,5);\" named \"\": box 请输入名称！\n",
      "Quotation: the walk compiled \"X:MA(CLOSE,5);\" named \" ma \": box 公式 \"MA\" 已经存在，请改名保存\n",
      "Quotation: the walk compiled \"X:MA(CLOSE,5;\" named \"MYNEW\": 错误号:-1021;错误信息:( "
      "()右括号错误)错误行列:0-12",
      "Quotation: the walk compiled \"X:MA(CLOSE,5);\" named \"MYNEW\": 公式编译（测试）通过!\n",
      "Quotation: the walk's 保存 hid the editor, its caption [技术指标-MYNEW]\n",
      "Quotation: the walk's technical tree: 技术指标, MA  均线, VOL  成交量, MACD  平滑异同平均, KDJ  随机指标, "
      "OPI  持仓量, MYNEW, 回收站\n",
      "Quotation: the walk met 2 boxes\n",
      "Quotation: formula MYNEW dropped on the trend pane of AUTD, 241 points, lines of X\n"};
  size_t at = 0;
  for (const std::string& line : told) {
    const size_t found = out.find(platform::GbkToUtf8(line.c_str()), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  const std::string again = Run(&status, {"QUOTATION_WIZARD_TYPE=MYNEW"});
  EXPECT_EQ(0, status) << again;
  EXPECT_NE(std::string::npos,
            again.find("Quotation: formula MYNEW dropped on the trend pane of AUTD, 241 points, lines of X\n"))
      << again;
}

// An indicator the K-line pane draws, changed in the formula manager's
// editor (修改, a line added, 保存), is drawn with its new line at once.
TEST_F(ProgramTest, AnIndicatorChangedInTheManagersEditorIsRedrawnWithItsNewLine) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FORMULA_CHANGE=MA"});
  EXPECT_EQ(0, status) << out;
  size_t at = 0;
  for (const char* line : {"Quotation: the change walk's K-line pane draws MA5/MA10/MA20 of MA\n",
                           "Quotation: the change walk's 修改 opened [技术指标-MA]\n",
                           "Quotation: the change walk's 保存 hid the editor\n",
                           "Quotation: the change walk's K-line pane now draws MA5/MA10/MA20/MA60 of MA\n"}) {
    const size_t found = out.find(platform::GbkToUtf8(line), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// An indicator of the common ones, changed in the manager's editor and
// saved, is still one of them at the next start: the K-line pane's indicator
// keys step through it as before.
TEST_F(ProgramTest, AChangedCommonIndicatorStaysCommonAtTheNextStart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string changed = Run(&status, {"QUOTATION_FORMULA_CHANGE=MA"});
  EXPECT_EQ(0, status) << changed;
  ASSERT_NE(std::string::npos, changed.find(platform::GbkToUtf8("Quotation: the change walk's 保存 hid the editor\n")))
      << changed;
  unlink(dir_.File("quotation.out").c_str());
  const std::string again = Run(&status, {"QUOTATION_KLINE_KEYS=1"});
  EXPECT_EQ(0, status) << again;
  EXPECT_NE(std::string::npos, again.find("Quotation: K-line common indicators \"MA VOL MACD KDJ OPI\"\n")) << again;
}

// A protected indicator with a parameter, a description and usage notes,
// written in the manager's editor, is there whole at the next start: 修改
// refuses a wrong password and opens on the right one with its source, its
// parameter row and the protection; the manager's 注释 shows its notes and
// 参数修改 offers its one parameter; on the chart its parameter is adjusted.
TEST_F(ProgramTest, AProtectedIndicatorWithItsParameterAndNotesIsKeptForTheNextStart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FORMULA_KEEP=MYKEEP,pw1"});
  EXPECT_EQ(0, status) << first;
  size_t at = 0;
  for (const char* line :
       {"Quotation: the keep walk's [确认密码] 请将密码重新输入一遍: asked, answered pw1\n",
        "Quotation: the keep walk's 保存 hid the editor of MYKEEP\n",
        "Quotation: the keep walk's technical tree: 技术指标, MA  均线, VOL  成交量, MACD  平滑异同平均, "
        "KDJ  随机指标, OPI  持仓量, MYKEEP  N-day average, 回收站\n"}) {
    const size_t found = first.find(platform::GbkToUtf8(line), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << first;
    at = found;
  }
  unlink(dir_.File("quotation.out").c_str());
  const std::string again = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FORMULA_KEEP=MYKEEP,pw1"});
  EXPECT_EQ(0, status) << again;
  at = 0;
  for (const char* line :
       {"Quotation: the keep walk's [请输入公式密码] MYKEEP asked, answered pw1x\n",
        "Quotation: the keep walk's [请输入公式密码] MYKEEP asked, answered pw1\n",
        "Quotation: the keep walk's 修改 opened [技术指标-MYKEEP]: source X:MA(CLOSE,N);, description N-day average, "
        "parameter N 2 60 7 1, protected\n",
        "Quotation: the keep walk's manager button 1077 showed [MYKEEP指标用法]: 收盘价的N日平均\n",
        "Quotation: the keep walk's manager button 1093 showed [MYKEEP参数修改]: values 7\n",
        "Quotation: the keep walk's box  密码输入不对，请重新输入... \n"}) {
    const size_t found = again.find(platform::GbkToUtf8(line), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << again;
    at = found;
  }
  EXPECT_NE(std::string::npos, again.find("Quotation: closed in order\n")) << again;
  // placed on the K-line pane, its menu's 调整指标参数 steps the parameter
  // up and the pane calculates it again
  unlink(dir_.File("quotation.out").c_str());
  const std::string adjusted = Run(
      &status, {"QUOTATION_KLINE_FORMULA=MYKEEP", "QUOTATION_INDICATOR_MENU=MYKEEP:3", "QUOTATION_INDICATOR_STEP=1"});
  EXPECT_EQ(0, status) << adjusted;
  const std::string stepped = platform::GbkToUtf8(
      "Quotation: the indicator menu of MYKEEP (1 menu) took its item 3, showed [MYKEEP参数修改] stepped 8, last "
      "value ");
  const size_t step = adjusted.find(stepped);
  ASSERT_NE(std::string::npos, step) << adjusted;
  long before = -1, after = -1;
  ASSERT_EQ(2, sscanf(adjusted.c_str() + step + stepped.size(), "%ld to %ld", &before, &after)) << adjusted;
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
  EXPECT_NE(before, after) << "the 8-day average of the closes is not the 7-day one";
}

// The indicator menu of the K-line pane's MACD, right-clicked on its title:
// 指标用法注释, 调整指标参数, 修改指标公式 and 快速新建公式 open the formula
// library's windows on it, 删除 takes the figure off the pane.
TEST_F(ProgramTest, TheIndicatorMenuOfAFigureOpensTheLibrarysWindowsOnItsFormulaAndDeletesIt) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_INDICATOR_MENU=MACD:2,3,4,5,1"});
  EXPECT_EQ(0, status) << out;
  size_t at = 0;
  const std::string pane = "; the pane shows KLINE+MA+净值 | VOL | MACD\n";
  for (const std::string& line :
       {"took its item 2, showed [MACD指标用法] notes \"\"" + pane, "took its item 3, showed [MACD参数修改]" + pane,
        "took its item 4, showed [技术指标-MACD]" + pane, "took its item 5, showed [新建]" + pane,
        std::string("took its item 1, showed nothing; the pane shows KLINE+MA+净值 | VOL\n")}) {
    const size_t found =
        out.find(platform::GbkToUtf8(("Quotation: the indicator menu of MACD (1 menu) " + line).c_str()), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The same menu on the volume figure, which is not the last region's
// figure: every item acts on VOL, none opens a window on MACD, and 删除
// leaves MACD where it was.
TEST_F(ProgramTest, TheIndicatorMenuOfTheVolumeFigureActsOnTheVolumeAndNotOnTheLastRegion) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_INDICATOR_MENU=VOL:2,3,4,1"});
  EXPECT_EQ(0, status) << out;
  size_t at = 0;
  const std::string pane = "; the pane shows KLINE+MA+净值 | VOL | MACD\n";
  for (const std::string& line :
       {std::string("took its item 2, showed [VOL指标用法] notes \""),
        std::string("took its item 3, showed [VOL参数修改]"), "took its item 4, showed [技术指标-VOL]" + pane,
        std::string("took its item 1, showed nothing; the pane shows KLINE+MA+净值 | MACD\n")}) {
    const size_t found =
        out.find(platform::GbkToUtf8(("Quotation: the indicator menu of VOL (1 menu) " + line).c_str()), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  EXPECT_EQ(std::string::npos, out.find("[MACD")) << "nothing opened on MACD\n" << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// 智能选股 runs its strategies, the condition formulas of its groups, over
// the stored days of the market, keeps what each selected and shows the
// count of the first one: the chart page's AUTD for a strategy that holds
// on every day.
TEST_F(ProgramTest, TheIntelligentSelectionRunsItsStrategiesOverTheMarketAndShowsWhatTheySelected) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGALL", "C>0;"}, {"XGNONE", "C<0;"}}, true, 2, "条件选股")));
  ASSERT_TRUE(WritePrivateProfileStringA("趋势", " XGALL ", "", (bin_ + "Setting/IntelligentGroup.ini").c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("趋势", "XGNONE", "", (bin_ + "Setting/IntelligentGroup.ini").c_str()));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_INTELLIGENT_SELECTION=1"});
  EXPECT_EQ(0, status) << out;
  const std::string head =
      platform::GbkToUtf8("Quotation: [智能选股] shows the groups 趋势, the strategies XGALL | XGNONE: 共选中");
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  // the instruments with stored days: the chart page's AUTD
  EXPECT_EQ(1, atoi(out.c_str() + at + head.size())) << out.substr(at, 200);
  EXPECT_EQ(std::string::npos, out.find("the intelligent selection was not shown")) << out;
  const std::string results = ReadFile(bin_ + "Setting/IntelligentSelect.ini");
  EXPECT_NE(std::string::npos, results.find("[XGALL]")) << results;
  EXPECT_NE(std::string::npos, results.find("AUTD=")) << results;
  EXPECT_NE(std::string::npos, out.find("Quotation: the intelligent selection was shown, its results were written\n"))
      << out;
}

// The chart page's formula pickers (技术指标..., 交易系统指示, 五彩K线指示,
// 系统指示) open on their kinds with their captions, where they took the
// caption's letters for a text object and brought the program down; the
// formula picked there is drawn on the K-line pane (an indicator in place
// of the active region's, an indication over the prices); the indication
// shown, picked again, is taken away.
TEST_F(ProgramTest, TheChartPagesFormulaPickersOpenOnTheirKindsAndTheKLinePaneDrawsThePick) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYTECH", "X:MA(C,3);"}}, true)));
  ASSERT_TRUE(WriteFile(
      platform::NativePath((bin_ + "Setting/交易系统.exp").c_str()),
      KindTreeImage({{"JYTEST", "ENTERLONG:CROSS(C,MA(C,5));EXITLONG:CROSS(MA(C,5),C);"}}, true, 4, "交易系统")));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/五彩Ｋ线.exp").c_str()),
                        KindTreeImage({{"WCTEST", "C>O;"}}, true, 8, "五彩Ｋ线")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHART_PICK=29873:MYTECH,29911:JYTEST,29912:WCTEST,29885:JYTEST"});
  EXPECT_EQ(0, status) << out;
  size_t at = 0;
  for (const char* line :
       {"Quotation: the chart command 29873 opened [请选择技术指标], picked MYTECH; the K-line pane shows "
        "KLINE+MA+净值 | MYTECH | MACD\n",
        "Quotation: the chart command 29911 opened [交易系统指示], picked JYTEST; the K-line pane shows "
        "KLINE+MA+净值+JYTEST | MYTECH | MACD\n",
        "Quotation: the chart command 29912 opened [五彩K线指示], picked WCTEST; the K-line pane shows "
        "KLINE+MA+净值+JYTEST+WCTEST | MYTECH | MACD\n",
        "Quotation: the chart command 29885 opened [系统指示], picked JYTEST; the K-line pane shows "
        "KLINE+MA+净值+WCTEST | MYTECH | MACD\n"}) {
    const size_t found = out.find(platform::GbkToUtf8(line), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// Usage notes typed into 指标用法注释 of the chart's indicator menu and saved
// there are the formula's notes at the next start.
TEST_F(ProgramTest, UsageNotesSavedFromTheIndicatorMenuAreShownAgainAfterARestart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_INDICATOR_MENU=MACD:2", "QUOTATION_INDICATOR_NOTES=crossings of DIFF and DEA"});
  EXPECT_EQ(0, status) << first;
  const std::string shown = platform::GbkToUtf8("took its item 2, showed [MACD指标用法] notes \"");
  EXPECT_NE(std::string::npos, first.find(shown + "\" saved \"crossings of DIFF and DEA\"")) << first;
  unlink(dir_.File("quotation.out").c_str());
  const std::string again = Run(&status, {"QUOTATION_INDICATOR_MENU=MACD:2"});
  EXPECT_EQ(0, status) << again;
  EXPECT_NE(std::string::npos, again.find(shown + "crossings of DIFF and DEA\";")) << again;
}

// An indicator dragged out of the formula manager's technical tree and let
// go over the chart page's K-line pane goes through the main frame and the
// page frame to the pane, which draws it beside the indicator the user
// picked there (a click on the last region's MACD first).
TEST_F(ProgramTest, AnIndicatorDraggedOutOfTheManagersTreeOntoTheKLinePaneIsDrawnThere) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FORMULA_DROP=KDJ,2"});
  EXPECT_EQ(0, status) << out;
  size_t at = 0;
  for (const char* line : {"Quotation: the drop walk's K-line pane shows KLINE+MA+净值 | VOL | MACD\n",
                           "Quotation: the drop walk dragged KDJ out of the tree onto region 2, clicked first\n",
                           "Quotation: the drop walk's K-line pane now shows KLINE+MA+净值 | VOL | MACD+KDJ, drawing "
                           "K/D/J of KDJ\n"}) {
    const size_t found = out.find(platform::GbkToUtf8(line), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
}

// The tool column's 预警系统 button, clicked with the mouse, shows the
// formula library's alarm manager; 公式管理 shows the formula manager.
TEST_F(ProgramTest, TheToolColumnsAlarmAndFormulaButtonsShowTheLibrarysWindows) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_TOOL_COLUMN=29880,30017"});
  EXPECT_EQ(0, status) << out;
  for (const char* line : {"Quotation: the tool column's button 29880 showed [预警]\n",
                           "Quotation: the tool column's button 30017 showed [公式管理]\n"})
    EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8(line))) << line << "\n" << out;
}

TEST_F(ProgramTest, TheFormulaLibrarysSelectionsRunOverTheMarketAndShowTheirResultBlock) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "no formula library";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYSEL", "X:C;"}}, true)));
  // the range: the gold kind whole
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "24833,上海黄金;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  for (const char* selection : {"QUOTATION_SELECTION=MYSEL", "QUOTATION_INDICATOR_SELECTION=MYSEL"}) {
    SCOPED_TRACE(selection);
    int status = 0;
    const std::string out = Run(&status, {selection});
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: the selection executes\n")) << out;
    const std::string head = platform::GbkToUtf8("Quotation: the selection ran, the block 条件选股 holds ");
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    EXPECT_GE(atoi(out.c_str() + at + head.size()), 1) << out.substr(at, 120);
    const std::string block = ReadFile(platform::NativePath((bin_ + "Block/条件选股.blk").c_str()));
    ASSERT_GE(block.size(), 12u);
    EXPECT_EQ(888, *reinterpret_cast<const int32_t*>(block.data()));
    // the block goes to the market quote page, which comes in front
    EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the page in front is \"市场报价"))) << out;
  }
}

// "选入板块" of the condition selection lets the user pick a block in the
// program's block manager; the run then goes into that block as well as
// into the result block.
TEST_F(ProgramTest, TheConditionSelectionRunsIntoTheBlockPickedInTheBlockManager) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "no formula library";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYSEL", "X:C;"}}, true)));
  ASSERT_TRUE(WritePrivateProfileStringA("选股-时间-股票范围-选项", "股票范围", "24833,上海黄金;",
                                         (bin_ + "Setting/Formulary.INI").c_str()));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_SELECTION=MYSEL", "QUOTATION_SELECTION_BLOCK=1"});
  EXPECT_EQ(0, status) << out;
  const std::string offered = platform::GbkToUtf8("Quotation: [选入板块] offers 自选板块");
  ASSERT_NE(std::string::npos, out.find(offered)) << out;
  const std::string head = platform::GbkToUtf8("Quotation: the selection ran, the block 条件选股 holds ");
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const int held = atoi(out.c_str() + at + head.size());
  EXPECT_GE(held, 1) << out.substr(at, 120);
  const std::string result = ReadFile(platform::NativePath((bin_ + "Block/条件选股.blk").c_str()));
  EXPECT_EQ(result, ReadFile(platform::NativePath((bin_ + "Block/自选板块.blk").c_str())));
  EXPECT_EQ(size_t(4 + 8 * held), result.size());
}

// A selection over the range a first run offers (the Shanghai and Shenzhen
// A shares, which this server does not list) is not started: the dialog
// says so rather than doing nothing, and no result block is written.
TEST_F(ProgramTest, ASelectionOverARangeWithoutListedInstrumentsSaysItDidNotStart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "no formula library";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYSEL", "X:C;"}}, true)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_SELECTION=MYSEL"});
  EXPECT_EQ(0, status) << out;
  const size_t executes = out.find("Quotation: the selection executes\n");
  ASSERT_NE(std::string::npos, executes) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("[选股] 选股没有开始："), executes)) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the selection did not start\n", executes)) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("the block 条件选股 holds -1 instruments"))) << out;
}

TEST_F(ProgramTest, TheFormulaLibrarysEvaluationReplaysAFormulaOverTheStoredDayBars) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "no formula library";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYEVAL", "X:C;"}}, true)));
  // the last settings: the formula, the whole history of AUTD, the other
  // rules as a fresh evaluation has them
  std::string cfg;
  auto i32 = [&cfg](int32_t v) { cfg.append(reinterpret_cast<const char*>(&v), 4); };
  auto i16 = [&cfg](int16_t v) { cfg.append(reinterpret_cast<const char*>(&v), 2); };
  auto f32 = [&cfg](float v) { cfg.append(reinterpret_cast<const char*>(&v), 4); };
  auto f64 = [&cfg](double v) { cfg.append(reinterpret_cast<const char*>(&v), 8); };
  auto text = [&cfg](const std::string& v) { cfg += char(v.size()) + v; };
  text("MYEVAL"), cfg += char(1), i32(1), i32(6);                            // formula, kind, ex-rights, day bars
  i32(0), i32(19900101), i32(20991231), i32(0), text(""), cfg += char(255);  // buy: no condition
  text("5"), text("5"), i16(0), f32(30), i16(0), f32(50), i32(0), i16(10);
  i32(1), i32(0), i32(0), i32(0), i32(0), f32(20), f32(10), f32(4), i16(4), i16(4), i16(10), i16(20);  // close
  i32(1), i16(30), i32(1), i16(10), i32(1), i32(0), f64(100000);  // the stock-by-stock model
  text(""), i32(int32_t(0x80000000)), i16(64), text(""), cfg += char(255), text(""), text("");
  i32(1), text(std::string("AUTD\0\0", 6)), i16(int16_t(0x6101)), f64(0.0003);  // AUTD, the fee
  i32(0), i32(0), text("");                                                     // no optimisation
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/exchsetting.cfg").c_str()), cfg));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_EVALUATION=MYEVAL"});
  EXPECT_EQ(0, status) << out;
  // the wizard opens on the formula, its Next walks the four steps after
  // the formula's, its execution ends in the result window of the formula
  EXPECT_NE(std::string::npos, out.find("Quotation: the evaluation wizard opens\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the evaluation wizard's step 4: [")) << out;
  EXPECT_EQ(std::string::npos, out.find("Quotation: the evaluation wizard's step 5: [")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the evaluation executes\n")) << out;
  const std::string ended = "Quotation: the evaluation ended in [";
  const size_t end = out.find(ended);
  ASSERT_NE(std::string::npos, end) << out;
  const std::string resultTitle = out.substr(end + ended.size(), out.find('\n', end) - end - ended.size());
  EXPECT_NE(std::string::npos, resultTitle.find("MYEVAL")) << resultTitle;
  EXPECT_NE(std::string::npos, resultTitle.find(platform::GbkToUtf8("评测结果]"))) << resultTitle;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("系统测试摘要"))) << out;
  // without a condition every bar signals: the first buy is held for 20
  // bars, so the stock's history makes trades
  const std::string head = platform::GbkToUtf8("Quotation: evaluation report |交易次数:");
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GE(atoi(out.c_str() + at + head.size()), 1) << out.substr(at, 160);
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("系统测试详细结果"))) << out;
  // the last settings are kept for the next evaluation
  EXPECT_FALSE(ReadFile(platform::NativePath((bin_ + "Setting/exchsetting.cfg").c_str())).empty());
}

// A fresh evaluation tests its default stock, which the simulated market
// does not trade: the run says it had no data to evaluate, in the
// evaluation's own box, instead of showing empty results.
TEST_F(ProgramTest, AnEvaluationWhoseStockHasNoBarsSaysItHadNoData) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "no formula library";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYEVAL", "X:C;"}}, true)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_EVALUATION=MYEVAL"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the evaluation executes\n")) << out;
  const std::string noData = platform::GbkToUtf8("计算失败:没有用于计算的数据!");
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [评测系统提示] ") + noData)) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the evaluation ended: " + noData + "\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("Quotation: the evaluation ended in [")) << out;
}

TEST_F(ProgramTest, TheKeyboardWizardsInstrumentReplacesTheTrendPanesOwn) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_WIZARD_CHOICE=AU9999"});
  EXPECT_EQ(0, status) << out;
  // the wizard's record reaches the page; the pane's Enter takes its
  // instrument, asks the server and draws the answer
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the keyboard wizard's AU9999 shown in the trend pane, 241 points\n"))
      << out;
  int trends = 0;
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  for (size_t at = log.find("REQ 0x0301"); at != std::string::npos; at = log.find("REQ 0x0301", at + 1)) ++trends;
  EXPECT_GE(trends, 3) << "the page's two and the wizard's" << log;
}

// Page Down and Page Up in the chart page's K-line view turn the whole page:
// the K-line pane pages to the neighbouring instrument, the trend pane and
// the right panel follow it and each shows the server's data of it.
TEST_F(ProgramTest, PagingTheChartPagesKLineTurnsItsTrendAndRightPanelToTheSameInstrument) {
  for (const char* key : {"34", "33"}) {
    int status = 0;
    const std::string out = Run(&status, {std::string("QUOTATION_CHART_PAGING=") + key});
    EXPECT_EQ(0, status) << out;
    const std::string followed = "Quotation: the chart page follows its K-line pane to ";
    const size_t at = out.find(followed);
    ASSERT_NE(std::string::npos, at) << key << out;
    const std::string code = out.substr(at + followed.size(), out.find('\n', at) - at - followed.size());
    EXPECT_NE("AUTD", code) << key;
    const std::string paged = "Quotation: paged to " + code + ": the K-line pane ";
    const size_t shown = out.find(paged);
    ASSERT_NE(std::string::npos, shown) << key << out;
    const std::string line = out.substr(shown, out.find('\n', shown) - shown);
    EXPECT_NE(std::string::npos, line.find("the page view " + code + ", the right panel " + code)) << line;
    EXPECT_EQ(std::string::npos, line.find(" 0 points")) << line;
    // the trend of the new instrument was asked for: the page's and its own
    int trends = 0;
    const std::string log = ReadFile(dir_.File("quotesrv.log"));
    for (size_t p = log.find("REQ 0x0301"); p != std::string::npos; p = log.find("REQ 0x0301", p + 1)) ++trends;
    EXPECT_GE(trends, 2) << log;
  }
}

// The keyboard wizard as the user meets it: an instrument's code typed key
// by key on a page opens the formula library's wizard with the first key,
// the wizard's list follows the typing, Enter picks the instrument and the
// page shows it: the chart page in its trend pane, the quote page by
// bringing up the instrument's own page. A shortcut number shows its
// ranking, an indicator's name has the chart page calculate it.
TEST_F(ProgramTest, AnInstrumentCodeTypedOnAPageAndPickedWithEnterInTheKeyboardWizardIsShownByThePage) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  const std::string picked = "Quotation: typed AU9999 on the page, the keyboard wizard picked with Enter \"AU9999 ";
  for (const char* charts : {"QUOTATION_CHARTS=1", "QUOTATION_CHARTS=0"}) {
    int status = 0;
    const std::string out = Run(&status, {charts, "QUOTATION_WIZARD_TYPE=AU9999"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << charts << "\n" << out;
    const size_t at = out.find(picked);
    ASSERT_NE(std::string::npos, at) << charts << "\n" << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find("\", the page shows AU9999")) << charts << "\n" << line;
  }
  // a shortcut number: its ranking (kind 272, option 320) of the Shanghai A
  // shares on the report page
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_WIZARD_TYPE=61"});
  unlink(dir_.File("quotation.out").c_str());
  EXPECT_EQ(0, status) << out;
  const std::string told = "Quotation: typed 61 on the page, the keyboard wizard picked with Enter \"61 ";
  const size_t at = out.find(told);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(", display 272/320/0x1101")) << line;
  // a technical indicator of the formula files: the chart page's trend pane
  // calculates it
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYDRAW", "DOTS:MA(C,5),POINTDOT;"}}, true)));
  const std::string drawn = Run(&status, {"QUOTATION_WIZARD_TYPE=MYDRAW"});
  unlink(dir_.File("quotation.out").c_str());
  EXPECT_EQ(0, status) << drawn;
  EXPECT_NE(std::string::npos, drawn.find("Quotation: typed MYDRAW on the page, the keyboard wizard picked with Enter"))
      << drawn;
  EXPECT_NE(std::string::npos, drawn.find("Quotation: formula MYDRAW dropped on the trend pane of AUTD, 241 points"))
      << drawn;
}

// The market quote page's table has the focus once it lists the server's
// rows: the keys typed there open the keyboard wizard with the first key,
// and Enter on its pick shows that instrument.
TEST_F(ProgramTest, AnInstrumentCodeTypedOnTheMarketQuoteTableOpensTheKeyboardWizardWhosePickIsShown) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_WIZARD_ON=table", "QUOTATION_WIZARD_TYPE=AU9999"});
  EXPECT_EQ(0, status) << out;
  const std::string picked =
      "Quotation: typed AU9999 on the page's quote table, the keyboard wizard picked with Enter \"AU9999 ";
  const size_t at = out.find(picked);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find("\", the page shows AU9999")) << line;
}

// The market quote page in front of a program just started has the focus
// before its table comes with the server's first answer: the table takes
// the focus from the page as it comes, so the keys typed then reach the
// table, which opens the keyboard wizard with the first key.
TEST_F(ProgramTest, KeysTypedOnTheFocusedMarketQuotePageReachItsTableThatCameLater) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_WIZARD_ON=focused", "QUOTATION_WIZARD_TYPE=AU9999"});
  EXPECT_EQ(0, status) << out;
  const std::string picked =
      "Quotation: typed AU9999 on the page focused before its table came, the keyboard wizard picked with Enter "
      "\"AU9999 ";
  const size_t at = out.find(picked);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find("\", the page shows AU9999")) << line;
  EXPECT_NE(std::string::npos, line.find(", the first key went to CGridTableReport")) << line;
}

TEST_F(ProgramTest, StartsShowsTheQuotesOfTheServerAndEndsInOrder) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[system]\n除权设置=5\n"));
  const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(WriteFile(bin_ + "Setting/home.gif", giftest::Write(2, 2, rgb, {{{1, 1, 1, 1}, 5}, {{2, 2, 2, 2}, 5}})));
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  // The 22 steps of start-up in their order.
  size_t at = 0;
  for (int step = 1; step <= 22; ++step) {
    const std::string line =
        "Quotation: step " + std::to_string(step) + " " + StartupStepName(static_cast<StartupStep>(step)) + "\n";
    const size_t found = out.find(line, at);
    ASSERT_NE(std::string::npos, found) << "step " << step << " missing or out of order:\n" << out;
    at = found + line.size();
  }
  // The steps other parts own: the site record (no Communication.ini: as it
  // was), no page tabs to hold before the main frame, the main window in
  // the user's registry.
  auto between = [&out](const std::string& line, int before, int after) {
    const size_t at = out.find("Quotation: " + line + "\n");
    EXPECT_NE(std::string::npos, at) << line << "\n" << out;
    EXPECT_LT(out.find("Quotation: step " + std::to_string(before) + " "), at) << line;
    EXPECT_GT(out.find("Quotation: step " + std::to_string(after) + " "), at) << line;
  };
  between("the site record stays as it was (no file)", 10, 11);
  between("no page tabs to hold yet", 11, 12);
  between("the main window is recorded in the user's registry", 19, 20);
  EXPECT_EQ(std::string::npos, out.find("the trading client is started at once")) << "立即启动 is not 1";
  // The eight page templates, and File New opening the first page through
  // the market quote page's template.
  EXPECT_NE(std::string::npos, out.find("Quotation: 8 page templates\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the first page opened through its template\n")) << out;
  // The first page's after-open step connected, while File New ran (the
  // shell command, step 15).
  const size_t connected = out.find("Quotation: the first page connected\n");
  EXPECT_NE(std::string::npos, connected) << out;
  EXPECT_LT(out.find("Quotation: step 15 "), connected) << out;
  EXPECT_GT(out.find("Quotation: step 16 "), connected) << out;
  // The frame, maximised without a system caption, its own title bar.
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: main frame \"Quotation 行情分析"))) << out;
  EXPECT_NE(std::string::npos, out.find("\" maximised, no caption")) << out;
  // The status window animates the Setting folder's picture at its left.
  EXPECT_NE(std::string::npos, out.find("Quotation: the status picture shows 2 frames at 2,5\n")) << out;
  // The caption's menu bar shows the main menu.
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8(
                "Quotation: the menu bar shows 系统(&S) 即时(&R) 技术(&T) 数据(&D) 系统工具(&S) 窗口(&W) 帮助(&H)\n")))
      << out;
  // The exit prompt is on by default; the demonstration answers it. The
  // open pages' layouts are saved before the program closes in order.
  const size_t asked = out.find(platform::GbkToUtf8("Quotation: [提示] 是否退出系统？ Yes\n"));
  const size_t kept = out.find(platform::GbkToUtf8("Quotation: page file lastDisplay市场报价.pgn saved: "));
  EXPECT_NE(std::string::npos, asked) << out;
  EXPECT_LT(asked, kept) << out;
  EXPECT_LT(kept, out.find("Quotation: closed in order")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: Duplexa loaded")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: connecting to 127.0.0.1:" + std::to_string(port_))) << out;
  EXPECT_NE(std::string::npos, out.find("instruments listed")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: screenshot of the main window: " + dir_.File("main.png"))) << out;
  const std::string png = ReadFile(dir_.File("main.png"));
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, png);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(0, png.compare(1, 3, "PNG"));
  // The server saw the login and the instrument list.
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0101")) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0A01")) << log;
  EXPECT_NE(std::string::npos, out.find("Quotation: prices pushed")) << out;
  // The status window's index ticker: the first three listed instruments,
  // priced by the pushes.
  const size_t ticker = out.find(platform::GbkToUtf8("Quotation: status ticker "));
  ASSERT_NE(std::string::npos, ticker) << out;
  const std::string line = out.substr(ticker, out.find('\n', ticker) - ticker);
  for (const char* name : {"黄金9999", "黄金9995", "黄金100克"})
    EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(name))) << line;
  EXPECT_EQ(std::string::npos, line.find(platform::GbkToUtf8("黄金50克"))) << line;
  EXPECT_NE(std::string::npos, line.find('.')) << "a price shown: " << line;
  // The page's instrument: its trend and day history in the store's layouts.
  EXPECT_NE(std::string::npos, log.find("REQ 0x0301")) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0402")) << log;
  EXPECT_NE(std::string::npos, out.find("Quotation: trend of AUTD, 241 points, last ")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: history of AUTD, ")) << out;
  // The program's location in the machine registry.
  const suitepaths::ScopedVariable registry("PLATFORM_REGISTRY_DIR", dir_.Path());
  HKEY key = nullptr;
  char path[MAX_PATH] = {0};
  DWORD size = sizeof path, type = 0;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\Marex\\Quotation\\FilePath", 0, KEY_READ, &key));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "FileFullPath", nullptr, &type, reinterpret_cast<BYTE*>(path), &size));
  RegCloseKey(key);
  EXPECT_EQ(DWORD(REG_SZ), type);
  EXPECT_NE(nullptr, strstr(path, "Quotation")) << path;
  // The orderly exit wrote the ex-rights mode back: 5 counts as 0.
  char value[16] = {0};
  GetPrivateProfileStringA("system", "除权设置", "", value, sizeof value, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("0", value);
}

namespace {

// TZ of this process, and so of the program it starts, for a scope: the
// zone named, or none; as it was afterwards.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (zone) setenv("TZ", zone, 1);
    else unsetenv("TZ");
  }
  ~ScopedZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  bool had_ = false;
  std::string old_;
};

// What the trace's status clock lines show ahead of UTC, in seconds of the
// day, line by line.
std::vector<long> StatusClockLeads(const std::string& out) {
  const std::string head = "Quotation: the status clock shows ";
  std::vector<long> leads;
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    int hour = 0, minute = 0, second = 0, utcHour = 0, utcMinute = 0, utcSecond = 0;
    if (sscanf(out.c_str() + at + head.size(), "%d:%d:%d at %d:%d:%d UTC", &hour, &minute, &second, &utcHour,
               &utcMinute, &utcSecond) != 6)
      continue;
    const long lead = (hour - utcHour) * 3600L + (minute - utcMinute) * 60L + (second - utcSecond);
    leads.push_back((lead % 86400 + 86400) % 86400);
  }
  return leads;
}

}  // namespace

// The status clock shows Beijing time from the moment the status window is
// made, before the quote library is loaded, to the screenshot; a zone the
// user's environment names stays.
TEST_F(ProgramTest, TheStatusClockShowsBeijingTimeFromTheStartUnlessTheUserNamesAZone) {
  struct Case {
    const char* name;
    const char* zone;
    long lead;  // seconds ahead of UTC
  };
  const Case cases[] = {{"no zone named", nullptr, 8 * 3600L}, {"the user's zone", "JST-9", 9 * 3600L}};
  // the clock's text is at most one tick older than the UTC time beside it
  const long staleness = 5L * kSlower;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(dir_.File("quotation.out").c_str());
    ScopedZone zone(c.zone);
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
    EXPECT_EQ(0, status) << out;
    const std::vector<long> leads = StatusClockLeads(out);
    ASSERT_EQ(2u, leads.size()) << "at the status window's making and at the screenshot\n" << out;
    for (long lead : leads) {
      EXPECT_LE(lead, c.lead) << out;
      EXPECT_GE(lead, c.lead - staleness) << out;
    }
  }
}

TEST_F(ProgramTest, KeepsAnExRightsModeAcrossARun) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[system]\n除权设置=-1\n"));
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  char value[16] = {0};
  GetPrivateProfileStringA("system", "除权设置", "", value, sizeof value, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("-1", value);
}

// "不复权" and then "前复权" on an instrument's page switch the use flag of
// every ex-rights record of the instrument off and on again before the page
// shows its data once more.
TEST_F(ProgramTest, TheExRightsCommandsSwitchTheRecordsOfThePagesInstrument) {
  // the ex-rights file of the Setting folder: a head, AUTD with two records
  std::string pwr(12, '\0');
  std::string head(16, '\0');
  memcpy(&head[2], "AUTD", 4);
  pwr += head;
  for (int32_t day : {1590969600, 1622505600}) {
    const float values[4] = {0.1f, 0.0f, 0.0f, 0.05f};
    pwr.append(reinterpret_cast<const char*>(&day), 4);
    pwr.append(reinterpret_cast<const char*>(values), sizeof values);
  }
  const int32_t end = -1;
  pwr.append(reinterpret_cast<const char*>(&end), 4);
  pwr.append(reinterpret_cast<const char*>(&end), 4);
  ASSERT_TRUE(WriteFile(bin_ + "Setting/default.PWR", pwr));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29939,29936", "QUOTATION_TRACE=1"});
  EXPECT_EQ(0, status) << out;
  const size_t off = out.find("Quotation: the ex-rights records of AUTD switched off: 0, 0 of 2 applied\n");
  const size_t on = out.find("Quotation: the ex-rights records of AUTD switched on: 0, 2 of 2 applied\n");
  EXPECT_NE(std::string::npos, off) << out;
  EXPECT_NE(std::string::npos, on) << out;
  EXPECT_LT(off, on) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 29936, the page is open\n")) << out;
}

// "导出到..." (30051) on the finance chart page opens the export dialog of
// the page (cancelled here: nothing is written).
TEST_F(ProgramTest, TheFinancePagesExportCommandOpensTheExportDialog) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30051", "QUOTATION_TRACE=1"});
  EXPECT_EQ(0, status) << out;
  const size_t dialog = out.find(platform::GbkToUtf8("Quotation: [导出文件] "));
  ASSERT_NE(std::string::npos, dialog) << out;
  const std::string line = out.substr(dialog, out.find('\n', dialog) - dialog);
  EXPECT_NE(std::string::npos, line.find("closed with Cancel")) << line;
  EXPECT_LT(dialog, out.find("Quotation: page command 30051, the page is open\n")) << out;
  const size_t after = out.find("after page command 30051 the page in front ");
  ASSERT_NE(std::string::npos, after) << out;
  const std::string front = out.substr(after, out.find('\n', after) - after);
  EXPECT_NE(std::string::npos, front.find("shows CQVGraphicFinanceView")) << front;
}

// The indicator ranking's "添加分析指标" (29930) on its analysis page asks the
// formula library's picker for an indicator to add, under its caption.
TEST_F(ProgramTest, TheIndicatorRankingsAddCommandOpensTheFormulaLibrarysPicker) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29881,29930"});
  EXPECT_EQ(0, status) << out;
  const size_t picker = out.find(platform::GbkToUtf8("Quotation: [请选择添加技术指标] "));
  ASSERT_NE(std::string::npos, picker) << out;
  EXPECT_LT(out.find("Quotation: page command 29881, the page is open"), picker) << out;
  EXPECT_LT(picker, out.find("Quotation: page command 29930, the page is open")) << out;
}

// The analysis report's settings commands given while another page is in
// front bring the analysis page back first: "添加分析指标" (29930) opens
// the formula library's picker of the indicator ranking, whose page is
// then in front.
TEST_F(ProgramTest, TheAnalysisSettingsCommandsBringTheAnalysisPageToTheFrontFirst) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29881,29159,29930"});
  EXPECT_EQ(0, status) << out;
  // the market quote page is in front when the command comes
  const size_t quotes =
      out.find(platform::GbkToUtf8("after page command 29159 the page in front \"市场报价\" shows CViewReport"));
  ASSERT_NE(std::string::npos, quotes) << out;
  const size_t picker = out.find(platform::GbkToUtf8("Quotation: [请选择添加技术指标] "), quotes);
  ASSERT_NE(std::string::npos, picker) << out;
  const size_t after = out.find("after page command 29930 the page in front ", picker);
  ASSERT_NE(std::string::npos, after) << out;
  const std::string line = out.substr(after, out.find('\n', after) - after);
  EXPECT_NE(std::string::npos, line.find("shows CViewReportAnalysis display 134/")) << line;
}

// The chart commands of the market quote page act on the instrument of the
// table's current row (the first row, clicked): "日线" (29860) and "技术分析"
// (30023) open the technical-analysis page with its K-line and "分时走势"
// (30024) switches that page to its trend, without system pages (page style
// 1) as with the default style, whose pages (期货技术, 黄金分时) the user has
// not made: nothing is reported missing.
TEST_F(ProgramTest, TheQuotePagesChartCommandsShowTheInstrumentOfTheCurrentRow) {
  const char* const kline = "\"技术分析-黄金9999\" shows CViewQuote display 105/196614 of AU9999";
  const char* const trend = "\"技术分析-黄金9999\" shows CViewQuote display 96/54 of AU9999";
  size_t before = 0;  // the runs write one output file, each after the one before
  for (const char* style :
       {static_cast<const char*>(nullptr), "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"}) {
    if (style) ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", style));
    ForgetLastPages();  // each run starts on the market quote page
    int status = 0;
    const std::string all = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_PAGE_COMMANDS=29860,30023,30024"});
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << out;
    const size_t click = out.find("Quotation: a click in the market quote table made CViewReport");
    ASSERT_NE(std::string::npos, click) << out;
    for (const auto& [id, expected] : {std::pair<int, const char*>{29860, kline}, {30023, kline}, {30024, trend}}) {
      const size_t at = out.find("after page command " + std::to_string(id) + " the page in front ", click);
      ASSERT_NE(std::string::npos, at) << id << "\n" << out;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(expected))) << (style ? "style 1 " : "") << line;
    }
    EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("不存在,请重新建立"))) << out;
  }
}

// The chart page's K-line (display 105, a page of no page file) is a chart
// page for the menus: 十字光标, 平移画面 and 技术指标... are enabled, 技术分析
// is not; 分时走势 switches it in place to its trend (the default style's
// 黄金分时 never made), after which those are disabled and 技术分析 enabled.
TEST_F(ProgramTest, TheChartPagesMenuCommandsFollowWhatThePageShows) {
  const struct {
    const char* commands;
    const char* shown;  // what the page in front shows after the commands
    bool chart;         // the items of a K-line enabled, 技术分析 disabled
  } cases[] = {{nullptr, nullptr, true}, {"30024", "shows CViewQuote display 96/51 of AUTD", false}};
  size_t before = 0;
  for (const auto& c : cases) {
    std::vector<std::string> more = {"QUOTATION_MAIN_MENU=1", "QUOTATION_CLOSE_MODALS=1"};
    if (c.commands) more.push_back(std::string("QUOTATION_PAGE_COMMANDS=") + c.commands);
    int status = 0;
    const std::string all = Run(&status, more);
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << out;
    if (c.shown) {
      const size_t at = out.find(std::string("after page command ") + c.commands + " the page in front ");
      ASSERT_NE(std::string::npos, at) << out;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_NE(std::string::npos, line.find(c.shown)) << line;
      EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("不存在,请重新建立"))) << out;
    }
    const struct {
      const char* item;
      bool enabled;
    } items[] = {{"  29802 十字光标", c.chart},
                 {"  29992 平移画面", c.chart},
                 {"  29873 技术指标...", c.chart},
                 {"  30023 技术分析\tF5", !c.chart},
                 {"  30024 分时走势\tF5", c.chart}};
    for (const auto& i : items) {
      const size_t at = out.find(i.item);
      ASSERT_NE(std::string::npos, at) << i.item << "\n" << out;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_EQ(i.enabled, line.find("[grayed]") == std::string::npos) << line;
    }
  }
}

// Ctrl+P (26233) on the market quote table shows the trade detail of the
// current row in the detail page, named by it in the main window's title;
// 返回 (30020) there brings the table back, and Ctrl+P again the same detail
// page.
TEST_F(ProgramTest, TheQuoteTablesDetailPageIsNamedAndGoesBackToTheTable) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=26233,30020,26233"});
  EXPECT_EQ(0, status) << out;
  const std::string detail = platform::GbkToUtf8("\"明细表-黄金9999\" shows CViewDetail display 104/0 of AU9999");
  const std::string table = platform::GbkToUtf8("\"市场报价\" shows CViewReport");
  const struct {
    int id;
    std::string front, title;
  } steps[] = {{26233, detail, platform::GbkToUtf8("Quotation 行情分析 - [明细表-黄金9999]")},
               {30020, table, platform::GbkToUtf8("Quotation 行情分析 - [市场报价]")},
               {26233, detail, platform::GbkToUtf8("Quotation 行情分析 - [明细表-黄金9999]")}};
  size_t from = out.find("Quotation: a click in the market quote table made CViewReport");
  ASSERT_NE(std::string::npos, from) << out;
  for (const auto& step : steps) {
    const size_t at = out.find("after page command " + std::to_string(step.id) + " the page in front ", from);
    ASSERT_NE(std::string::npos, at) << step.id << "\n" << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(step.front)) << line;
    const size_t title = out.find("Quotation: the main window's title ", at);
    ASSERT_NE(std::string::npos, title) << out;
    const std::string shown = out.substr(title, out.find('\n', title) - title);
    EXPECT_NE(std::string::npos, shown.find("\"" + step.title + "\"")) << shown;
    from = title;
  }
  // one detail page: the second Ctrl+P took the open one
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the window tabs show 市场报价, 明细表*\n")))
      << out;
}

// The detail page an exit left is one of the last pages: kept under its
// name beside the market quote page, it opens again at the next start with
// the instrument it showed, in front as it was.
TEST_F(ProgramTest, TheDetailPageOfAnExitOpensAgainWithItsInstrument) {
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_PAGE_COMMANDS=26233"});
  EXPECT_EQ(0, status) << first;
  ASSERT_NE(std::string::npos, first.find(u("\"明细表-黄金9999\" shows CViewDetail display 104/0 of AU9999"))) << first;
  EXPECT_NE(std::string::npos, first.find(u("Quotation: page file lastDisplay明细表.pgn saved: CViewDetail ")))
      << first;
  char list[256] = {0};
  GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("明细表 市场报价", list) << first;

  const std::string second = Run(&status, {"QUOTATION_CHARTS=0"}).substr(first.size());
  EXPECT_EQ(0, status) << second;
  const size_t quote = second.find(u("Quotation: last page 市场报价 opened again\n"));
  const size_t detail = second.find(u("Quotation: last page 明细表 opened again, showing AU9999\n"));
  ASSERT_NE(std::string::npos, quote) << second;
  ASSERT_NE(std::string::npos, detail) << second;
  EXPECT_LT(quote, detail);
  EXPECT_NE(std::string::npos, second.find(u("Quotation: the detail page's caption reads \"黄金9999[AU9999]\"")))
      << second;
  const std::string tabs = "Quotation: the window tabs show ";
  const size_t at = second.rfind(tabs);
  ASSERT_NE(std::string::npos, at) << second;
  EXPECT_EQ(u("市场报价, 明细表-黄金9999*"), second.substr(at + tabs.size(), second.find('\n', at) - at - tabs.size()));
}

// An indicator chosen on the market quote page (the tool column's "红白圈",
// 29254) is for a chart: the technical analysis of the table's current row
// opens first (one page style, style 1) and is the page in front.
TEST_F(ProgramTest, AnIndicatorChosenOnTheQuotePageOpensTheCurrentRowsTechnicalAnalysisFirst) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"红白圈", "DOTS:MA(C,5),POINTDOT;"}}, true)));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29254"});
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("after page command 29254 the page in front ");
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find("shows CViewQuote display 105/196614 of AU9999")) << line;
}

// The market quote page's other page commands: the unit operations
// (29993-29998) leave a page that lies in no analysis unit as it was, as do
// the instrument data key (30025, F10 to the page) and the removal from a
// block (30055) on a market's table; the block export (30075) and import
// (30077) ask for their file.
TEST_F(ProgramTest, TheQuotePagesUnitAndBlockCommandsLeaveItOrAskForTheirFile) {
  const struct {
    unsigned id;
    const char* dialog;  // the dialog the command opens, or none
  } cases[] = {{29993, nullptr}, {29994, nullptr}, {29995, nullptr}, {29996, nullptr},    {29997, nullptr},
               {29998, nullptr}, {30025, nullptr}, {30055, nullptr}, {30075, "[另存为]"}, {30077, "[打开]"}};
  std::string list;
  for (const auto& c : cases) list += (list.empty() ? "" : ",") + std::to_string(c.id);
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=" + list});
  EXPECT_EQ(0, status) << out;
  size_t from = out.find("Quotation: the market quote table shows ");
  ASSERT_NE(std::string::npos, from) << out;
  for (const auto& c : cases) {
    const std::string given = "Quotation: page command " + std::to_string(c.id) + " is enabled\n";
    const size_t start = out.find(given, from);
    ASSERT_NE(std::string::npos, start) << c.id << "\n" << out;
    const std::string after = "after page command " + std::to_string(c.id) + " the page in front ";
    const size_t end = out.find(after, start);
    ASSERT_NE(std::string::npos, end) << c.id << "\n" << out;
    const std::string line = out.substr(end, out.find('\n', end) - end);
    EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("\"市场报价\" shows CViewReport display 0/0"))) << line;
    const size_t dialog = out.find("Quotation: [", start);
    if (c.dialog) {
      EXPECT_LT(dialog, end) << c.id << "\n" << out.substr(start, end - start);
      EXPECT_EQ(dialog, out.find(platform::GbkToUtf8(std::string("Quotation: ") + c.dialog), start)) << c.id;
    } else {
      EXPECT_TRUE(dialog == std::string::npos || dialog > end) << c.id << "\n" << out.substr(start, end - start);
    }
    from = end;
  }
}

// The parameter dialogs from where the program opens them: "多日线" (29863)
// asks for the period's length first; on the strength report's page (29908)
// the command 29932 opens its day counts, which start from the defaults.
TEST_F(ProgramTest, TheMultiPeriodAndStrengthDayCountsDialogsOpenFromTheirCommands) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29863,29908,29932"});
  EXPECT_EQ(0, status) << out;
  const size_t period = out.find(platform::GbkToUtf8("Quotation: [请输入分析周期] "));
  ASSERT_NE(std::string::npos, period) << out;
  EXPECT_LT(period, out.find("Quotation: page command 29863, the page is open")) << out;
  const size_t days = out.find(platform::GbkToUtf8("Quotation: [参数设置] "));
  ASSERT_NE(std::string::npos, days) << out;
  EXPECT_LT(days, out.find("Quotation: page command 29932, the page is open")) << out;
  EXPECT_LT(out.find("Quotation: page command 29908, the page is open"), days) << out;
  const std::string line = out.substr(days, out.find('\n', days) - days);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("区间天数5:"))) << line;
}

// "时间股票设置" (29931) of the strength report opens the date dialog over
// the report's period; cancelled, the report keeps its run.
TEST_F(ProgramTest, TheStrengthReportsPeriodCommandOpensTheDateDialog) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29908,29931"});
  EXPECT_EQ(0, status) << out;
  const size_t opened = out.find("Quotation: page command 29908, the page is open");
  ASSERT_NE(std::string::npos, opened) << out;
  const size_t dialog = out.find(platform::GbkToUtf8("Quotation: [设置更改] "), opened);
  ASSERT_NE(std::string::npos, dialog) << out;
  EXPECT_LT(dialog, out.find("Quotation: page command 29931, the page is open")) << out;
  const std::string line = out.substr(dialog, out.find('\n', dialog) - dialog);
  EXPECT_NE(std::string::npos, line.find("closed with Cancel")) << line;
}

// The main menu's placeholders, opened as the user opens their popups: the
// information menu of InfoTree.ini (its main-menu items in the menu, a path
// section as a new popup at its top), the configured information of
// InfoTreeConfig.ini after a separator, the service menu's login item, the
// external programs of the profile in place of their placeholder, which the
// colour schemes keep without a scheme. The information items can be chosen: each opens the page its
// key names, an address or a document, never a program.
TEST_F(ProgramTest, TheMainMenusInformationServiceAndSchemeMenusFillFromTheirFilesWhenOpened) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/InfoTree.ini",
                        "[添加主菜单]\r\n今日要闻=https://127.0.0.1/news\r\n菜单分割条=\r\n[添加主菜单-公告]\r\n"
                        "沪市公告=/bin/true\r\n[其他]\r\n不用=3\r\n"));
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/InfoTreeConfig.ini", "[添加资料子菜单]\r\n公司资料=http://127.0.0.1/company\r\n"));
  // the opener of addresses tells each address it is given
  ASSERT_TRUE(WriteFile(bin_ + "opener.sh", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/pipe\"\n"));
  chmod((bin_ + "opener.sh").c_str(), 0755);
  ASSERT_EQ(0, mkfifo((bin_ + "pipe").c_str(), 0600));
  std::string opened;
  std::thread reader([&] {
    const int fd = open((bin_ + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd watch{fd, POLLIN, 0};
    while (fd >= 0 && std::count(opened.begin(), opened.end(), '\n') < 2 &&
           std::chrono::steady_clock::now() < deadline && poll(&watch, 1, 1000) >= 0) {
      char buffer[64];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) opened.append(buffer, size_t(got));
      else if (got == 0) std::this_thread::yield();
    }
    if (fd >= 0) close(fd);
  });
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/Orionel.ini", "[外部程序]\r\n28903=编辑器;/bin/true\r\n28904=隐藏;/bin/true;;;;2\r\n"));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/FontTempl.cfg",
                        "[大字]\r\n指数条-2001=2;2001;-16;0;0;0;700;0;0;0;134;0;0;0;0;黑体\r\n"
                        "[小字]\r\n指数条-2001=2;2001;-9;0;0;0;400;0;0;0;134;0;0;0;0;宋体\r\n"));
  int status = 0;
  // the program item 28575 is refused, the two addresses are opened
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MAIN_MENU=1", "PLATFORM_OPENER=" + bin_ + "opener.sh",
                    "QUOTATION_PAGE_COMMANDS=28575,28574,28514"});
  reader.join();
  EXPECT_EQ(0, status) << out;
  std::vector<std::string> links;
  std::istringstream lines(opened);
  for (std::string line; std::getline(lines, line);) links.push_back(line);
  std::sort(links.begin(), links.end());
  EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1/company", "https://127.0.0.1/news"}), links) << opened;
  for (const char* id : {"28575", "28574", "28514"})
    EXPECT_NE(std::string::npos, out.find(std::string("Quotation: page command ") + id + " is enabled")) << out;
  // the external programs of the profile in place of their placeholder
  EXPECT_NE(std::string::npos, out.find("  > 外部程序\n    28903 编辑器\n  28912 ")) << out;
  const std::string head = std::string("Quotation: the main menu's popup 系统工具(&S) shows\n");
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const size_t end = out.find("Quotation: ", at + head.size());
  const std::string tree = out.substr(at + head.size(), end - at - head.size());
  EXPECT_NE(std::string::npos, tree.find(std::string("  > 资讯(&I)\n"
                                                     "    > 公告\n"
                                                     "      28575 沪市公告\n"
                                                     "    > 定制资讯\n"
                                                     "      -\n"
                                                     "      28514 公司资料\n"
                                                     "    28574 今日要闻\n"
                                                     "    -\n"
                                                     "  > 服务(&V)\n"
                                                     "    41122 请登陆!用户功能限制\n")))
      << tree;
  const size_t window = out.find(std::string("Quotation: the main menu's popup 窗口(&W) shows\n"));
  ASSERT_NE(std::string::npos, window) << out;
  const std::string windows = out.substr(window, out.find("Quotation: ", window + 1) - window);
  // without a colour scheme the pop-up keeps its placeholder
  EXPECT_NE(std::string::npos, windows.find(std::string("  > 配色方案\n    28879 无\n  > 字体方案\n"))) << windows;
  // the font schemes of the setting folder in place of theirs
  EXPECT_NE(std::string::npos, windows.find("  > 字体方案\n    28890 大字\n    28891 小字\n")) << windows;
  EXPECT_NE(std::string::npos, out.find("Quotation: the main menu's popups were opened\n")) << out;
}

// A right click on the right panel of a chart page opens the panel's menu,
// which its own pane does not name.
TEST_F(ProgramTest, ARightClickOnTheRightPanelOfAChartPageOpensThePanelsMenu) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                        "QUOTATION_PAGE_CODES=AU9999", "QUOTATION_RIGHT_PANEL_MENU=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: a right click on the right panel's CViewRight opened 1 menu\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The frame's menu commands on the quote page: the font zoom both ways, the
// full-screen switch (its notice once, on the way in), the bars and the
// ticker (its setting written), the market reports and the evaluation page.
TEST_F(ProgramTest, TheFramesMenuCommandsWorkOnTheQuotePage) {
  int status = 0;
  const std::vector<unsigned> ids = {28774, 28773, 30007, 30007, 29798, 29796, 29796,
                                     29803, 29803, 28769, 28772, 29883, 40506, 40509};
  std::string list;
  for (unsigned id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=" + list});
  EXPECT_EQ(0, status) << out;
  for (unsigned id : ids)
    EXPECT_NE(std::string::npos, out.find("Quotation: page command " + std::to_string(id) + ", the page is open\n"))
        << id << "\n"
        << out;
  const std::string notice = platform::GbkToUtf8("Quotation: [提示] ");
  const size_t first = out.find(notice + platform::GbkToUtf8("将切换到全屏状态"));
  ASSERT_NE(std::string::npos, first) << out;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("将切换到全屏状态"), first + notice.size() + 1)) << out;
  EXPECT_LT(first, out.find("Quotation: page command 30007, the page is open")) << out;
  char value[16] = {0};
  GetPrivateProfileStringA("system", "滚动条是否显示", "", value, sizeof value, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("0", value);
}

// On the chart page the chart's steps, the pan mode, the finance graph and
// the feedback command come back with the page still open.
TEST_F(ProgramTest, TheFramesMenuCommandsWorkOnTheChartPage) {
  int status = 0;
  const std::vector<unsigned> ids = {28782, 28783, 28784, 28785, 28786, 28787, 28788, 28789,
                                     29992, 29869, 29812, 29812, 30648, 28793, 28912};
  std::string list;
  for (unsigned id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=" + list});
  EXPECT_EQ(0, status) << out;
  for (unsigned id : ids)
    EXPECT_NE(std::string::npos, out.find("Quotation: page command " + std::to_string(id) + ", the page is open\n"))
        << id << "\n"
        << out;
}

// The page style's colour and font schemes and its shortcut keys are applied
// at start.
TEST_F(ProgramTest, TheStartAppliesThePageStylesColourFontAndShortcutSchemes) {
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/windowstyle.ini",
                "[页面风格]\n当前风格=经典\n配色模板=深色\n字体模板=大字\n[经典]\n风格ID=128\n快键模板=keys.key\n"));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/ColorTempl.cfg", "[深色]\n背景-4=1;4;0;1;3355443\n上涨-9=1;9;0;1;255\n"));
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/FontTempl.cfg", "[大字]\n指数条-2001=2;2001;-16;0;0;0;700;0;0;0;134;0;0;0;0;宋体\n"));
  int status = 0;
  std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the page style's schemes set 3 items\n")) << out;
  // with the key file the keys are loaded too (an empty one has no keys)
  mkdir((bin_ + "Keyboard").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Keyboard/keys.key", std::string(12, '\0')));
  out = Run(&status);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("schemes set 3 items and load its shortcut keys\n")) << out;
}

TEST_F(ProgramTest, TheFirstPageFrameStartsOnceAppliesTheInitialDataAndTakesPageCommands) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini",
                        "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n[简洁]\r\n风格ID=2\r\n"));
  int status = 0;
  // Closing the only page is refused; the second style is chosen.
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=40507,40614"});
  EXPECT_EQ(0, status) << out;
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(1, count("Quotation: the first page frame started the tables\n")) << out;
  // File New opened the market quote page as a page document in its view.
  EXPECT_EQ(1, count(platform::GbkToUtf8("Quotation: the active page \"市场报价\" shows CTesselDoc in CPageDocView\n")))
      << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  const bool formulary = access((bin_ + "libFormulary.so").c_str(), F_OK) == 0;
  if (formulary) {
    EXPECT_EQ(1, count("Quotation: Formulary loaded by the start request\n")) << out;
  }
  // the server's gold bourse went to the stock manager on the main thread
  EXPECT_EQ(1, count("Quotation: initial data applied: 1 markets, 8 contracts\n")) << out;
  EXPECT_EQ(1, count("Quotation: the frame timer refreshed the page\n")) << out;
  EXPECT_EQ(1, count("Quotation: page command 40507, the page is open\n")) << out;
  EXPECT_EQ(1, count("Quotation: page command 40614, the page is open\n")) << out;
  char style[32] = {0};
  GetPrivateProfileStringA("页面风格", "当前风格", "", style, sizeof style, (bin_ + "Setting/windowstyle.ini").c_str());
  EXPECT_STREQ("简洁", style);
  // the keyboard order lists the kinds of the server's markets under the style
  if (formulary) {
    char kind[32] = {0};
    GetPrivateProfileStringA("经典", "6101", "", kind, sizeof kind, (bin_ + "Setting/KeyboardOrder.ini").c_str());
    EXPECT_STREQ("上海黄金", kind);
  }
  // the page's trend was asked for again by the refresh
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  int trends = 0;
  for (size_t at = log.find("REQ 0x0301"); at != std::string::npos; at = log.find("REQ 0x0301", at + 1)) ++trends;
  EXPECT_GE(trends, 2) << log;
}

// The former names of the instruments the program knows at start (those
// of the previous run's markets) are loaded by the first page frame; the
// keyboard order then lists their kind.
TEST_F(ProgramTest, TheFormerNamesOfThePreviousRunsInstrumentsAreLoadedAtStart) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/oldname.ini", "[股票曾用名]\r\nAUTD=金延期,旧金\r\n"));
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << first;
  EXPECT_EQ(std::string::npos, first.find("former names")) << "no market known at the first start: " << first;
  const std::string second = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << second;
  EXPECT_NE(std::string::npos, second.find("Quotation: 2 former names for the keyboard search\n")) << second;
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) == 0) {
    char kind[32] = {0};
    GetPrivateProfileStringA("经典", "F001", "", kind, sizeof kind, (bin_ + "Setting/KeyboardOrder.ini").c_str());
    EXPECT_STREQ("曾用名", kind);
  }
}

TEST_F(ProgramTest, TheNewWindowCommandOpensAPageDocumentOfItsOwn) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613"});
  EXPECT_EQ(0, status) << out;
  // the command reached the application from the page; the new page is in front
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 57613, the page is open\n")) << out;
  // the new page is a technical-analysis page
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the active page \"技术分析\" shows CTesselDoc in CPageDocView\n")))
      << out;
  // the new page is a chart page: it carries the right panel with its view
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the active page's right panel is 226 wide, shown, with CViewRight\n"))
      << out;
  // the view holds the windows of the right-hand tabs the panels make, the
  // chart values shown
  const size_t tabs = out.find("Quotation: the right view holds CDefRightChartValue 40034 shown ");
  ASSERT_NE(std::string::npos, tabs) << out;
  EXPECT_EQ(out.find(", CDefRightPlacing 40032, CDefFinance 40030\n", tabs),
            out.find('\n', tabs) - std::string(", CDefRightPlacing 40032, CDefFinance 40030").size())
      << out;
}

// "多品种组合" (29867) from the first page opens the multi-chart page: a
// grid of cells of the server's instruments from the page's own on, whose
// charts take the server's answers; "多周期组合" (29868) gives the page's
// instrument in every cell.
TEST_F(ProgramTest, TheMultiChartCommandsShowAGridOfTheServersInstrumentsAndTheirAnswers) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29867",
                                        "QUOTATION_PAGE_PANES=2", "QUOTATION_PANES_SHOWING=the multi-chart cell of "});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 29867, the page is open\n")) << out;
  const std::string head = "Quotation: the multi-chart page (mode 512) shows ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  int cells = 0;
  ASSERT_EQ(1, sscanf(out.c_str() + at + head.size(), "%d cells", &cells)) << out;
  EXPECT_GE(cells, 2) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-chart cell of ")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  const std::string periods = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29868"});
  EXPECT_EQ(0, status) << periods;
  EXPECT_NE(std::string::npos, periods.find("Quotation: the multi-chart page (mode 2048) shows 8 cells:")) << periods;
}

// The real keys on the page of several instruments: F5 turns its cells to
// the trend, F8 from the trend to the K-line and then to its next period,
// and Escape brings the next page to the front as on any other page.
TEST_F(ProgramTest, TheKeysOfTheMultiInstrumentPageTurnItsChartsAndEscapeBringsTheNextPage) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=29867", "QUOTATION_KEYS=F5,F8,F8,Escape"});
  EXPECT_EQ(0, status) << out;
  const std::string multi = "in front \"" + platform::GbkToUtf8("多图组合-多品种组合") + "\"";
  const struct {
    const char* key;
    std::string shown;
  } presses[] = {{"F5", "the page displays 96, " + multi},
                 {"F8", "the page displays 105 of period 6, " + multi},
                 {"F8", "the page displays 105 of period 7, " + multi},
                 {"Escape", "in front \"" + platform::GbkToUtf8("技术分析-")}};
  size_t at = 0;
  for (const auto& p : presses) {
    at = out.find(std::string("Quotation: the key ") + p.key + " gave the main window", at);
    ASSERT_NE(std::string::npos, at) << p.key << "\n" << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(p.shown)) << line;
    ++at;
  }
}

// The page of several instruments turned to their trends with F5: each
// cell's trend writes the compact quote title of a combination page, its
// instrument's name, price, change, change in per cent and current volume,
// from the server's quote.
TEST_F(ProgramTest, TheTrendCellsOfTheMultiInstrumentPageShowTheCompactQuoteTitle) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=29867", "QUOTATION_KEYS=F5", "QUOTATION_PAGE_PANES=2",
                                        "QUOTATION_PANES_SHOWING=shows the compact title "});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the multi-chart cell of ";
  int titled = 0;
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const size_t title = line.find(" shows the compact title ");
    if (title == std::string::npos) continue;
    ++titled;
    const std::string code = line.substr(head.size(), title - head.size());
    const std::string text = line.substr(title + std::string(" shows the compact title ").size());
    EXPECT_NE(std::string::npos, text.find(platform::GbkToUtf8(" 价:"))) << line;
    EXPECT_EQ(std::string::npos, text.find(platform::GbkToUtf8(" 价:-"))) << line;
    EXPECT_NE(std::string::npos, text.find(platform::GbkToUtf8(" 现手:"))) << line;
    EXPECT_NE(std::string::npos, text.find('%')) << line;
    EXPECT_FALSE(code.empty()) << line;
  }
  EXPECT_GE(titled, 2) << out;
}

// The user pages the tests keep in the program folder: a page file of one
// view, version 2 (the view's display request, no stored pane, the unit's
// style and no strip, no unit id), then what the view stores of its own.
namespace program_test_pages {
struct PageBytes {
  std::string bytes;
  void u16(unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8 & 0xFF);
  }
  void u32(unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void text(const std::string& t) {
    bytes += static_cast<char>(t.size());
    bytes += t;
  }
};

PageBytes OneViewPage(unsigned kind, unsigned flags, unsigned codeType, const std::string& code,
                      const std::string& viewClass) {
  PageBytes file;
  file.u16(1);
  file.u16(2);
  file.u32(0);
  file.u32(0);
  file.u32(kind);
  file.u32(flags);
  file.u16(codeType);
  file.text(code);
  file.bytes += std::string(32, '\0');
  for (int i = 0; i < 12; ++i) file.u16(0);
  file.text(viewClass);
  file.bytes += '\0';
  file.u32(0);
  file.u32(0);
  file.bytes += '\0';
  file.u16(0xFFFF);
  return file;
}

// The page's record (the lines of the page settings, as given) and its file
// "SelfDir/<name>.qte" (`name` in UTF-8).
::testing::AssertionResult WriteUserPage(const std::string& bin, const std::string& record, const std::string& name,
                                         const PageBytes& file) {
  mkdir((bin + "SelfDir").c_str(), 0755);
  if (!WriteFile(bin + platform::GbkToUtf8("SelfDir/页面设置.cfg"), record))
    return ::testing::AssertionFailure() << "the page record is not written";
  if (!WriteFile(bin + "SelfDir/" + name + ".qte", file.bytes))
    return ::testing::AssertionFailure() << "the page file is not written";
  return ::testing::AssertionSuccess();
}
}  // namespace program_test_pages

// The user page "多股页面" (29867) in the program folder: its record and its
// page file, a multi-instrument page kept at AGTD: a trend request of AGTD
// (0x6101), the combination page hosted; then mode 512 and AGTD.
::testing::AssertionResult WriteStoredMultiPage(const std::string& bin) {
  program_test_pages::PageBytes file = program_test_pages::OneViewPage(96, 48, 0x6101, "AGTD", "CViewMulti");
  file.u32(512);
  file.u16(0x6101);
  file.text("AGTD");
  file.text("");
  file.text("");
  file.u32(0);
  file.u32(0);
  return program_test_pages::WriteUserPage(bin, platform::GbkToUtf8("[多股页面]\r\n页面ID=29867\r\n描述=组合\r\n"),
                                           platform::GbkToUtf8("多股页面"), file);
}

// A stored multi-instrument page opens as a grid of instruments from the
// one its file keeps (the second of the server's list), whose cells take
// the server's answers.
TEST_F(ProgramTest, AStoredMultiChartPageOpensWithItsGridFromTheKeptInstrument) {
  ASSERT_TRUE(WriteStoredMultiPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=the multi-chart cell of AGTD took answer",
                                        "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("多股页面")});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the multi-chart page (mode 512) shows ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  int cells = 0;
  ASSERT_EQ(1, sscanf(out.c_str() + at + head.size(), "%d cells", &cells)) << out;
  EXPECT_GE(cells, 2) << out;
  EXPECT_EQ(std::string(" AGTD "), out.substr(out.find(':', at + head.size()) + 1, 6)) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-chart cell of AGTD took answer")) << out;
}

// The user page "多日页面" in the program folder: a page of trading days
// (mode 1024) of AGTD, kept with its trend request.
::testing::AssertionResult WriteStoredDaysPage(const std::string& bin) {
  program_test_pages::PageBytes file = program_test_pages::OneViewPage(96, 48, 0x6101, "AGTD", "CViewMulti");
  file.u32(1024);
  return program_test_pages::WriteUserPage(bin, platform::GbkToUtf8("[多日页面]\r\n页面ID=29867\r\n描述=多日\r\n"),
                                           platform::GbkToUtf8("多日页面"), file);
}

// A stored page of trading days opens as eight intraday trends of its
// instrument, the oldest day first and today last, which take the server's
// days and all draw on one shared scale.
TEST_F(ProgramTest, AStoredPageOfTradingDaysShowsEightDaysOnOneScale) {
  ASSERT_TRUE(WriteStoredDaysPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_PANES=8",
                                        "QUOTATION_PANES_SHOWING=the multi-chart cell of AGTD took answer",
                                        "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("多日页面")});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(
      std::string::npos,
      out.find("Quotation: the multi-chart page (mode 1024) shows 8 cells: AGTD AGTD AGTD AGTD AGTD AGTD AGTD AGTD\n"))
      << out;
  const std::string days = "Quotation: the multi-day page's 8 cells show the days -7=";
  const size_t at = out.find(days);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  // the offsets run from the oldest day to today, each day a date of its own
  std::vector<std::string> dates;
  for (int offset = -7; offset <= 0; ++offset) {
    const std::string mark = " " + std::to_string(offset) + "=";
    const size_t day = line.find(mark);
    ASSERT_NE(std::string::npos, day) << line;
    dates.push_back(line.substr(day + mark.size(), 10));
  }
  for (size_t k = 1; k < dates.size(); ++k) EXPECT_LT(dates[k - 1], dates[k]) << line;
  const std::string shared = "; 8 draw with the shared step ";
  ASSERT_NE(std::string::npos, line.find(shared)) << line;
  EXPECT_GT(atof(line.c_str() + line.find(shared) + shared.size()), 0) << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// A user page "星空页面" whose page file shows the star field of the
// Shanghai A shares from 600001.
::testing::AssertionResult WriteStarFieldPage(const std::string& bin) {
  return program_test_pages::WriteUserPage(
      bin, platform::GbkToUtf8("[星空页面]\r\n快键=XKYM\r\n描述=星空\r\n"), platform::GbkToUtf8("星空页面"),
      program_test_pages::OneViewPage(114, 0x8100, 0x1101, "600001", "CViewQuote"));
}

// On a page showing the star field of the Shanghai A shares, another share
// handed to the page reaches the field as a stock notification, which the
// field takes as its stock (its stars select it once they are made): the
// page keeps its star field instead of turning to the share's trend.
TEST_F(ProgramStocksTest, AShareHandedToTheStarFieldPageReachesTheFieldAsAStockNotification) {
  ASSERT_TRUE(WriteStarFieldPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("星空页面"),
                                        "QUOTATION_PAGE_CODES=600003"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the star field took 600003 from a stock notification, ")) << out;
  EXPECT_EQ(std::string::npos, out.find("Quotation: page CViewQuote shows 600003 in its trend pane")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The window tabs above the pages: each page frame shown has a tab of its
// own named after its page, the active one chosen; a press on a tab brings
// its page to the front, as the tab bar tells the main frame.
TEST_F(ProgramTest, TheWindowTabsNameTheOpenPagesAndAPressBringsATabsPageToTheFront) {
  ASSERT_TRUE(WriteStoredMultiPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("多股页面"),
                                        "QUOTATION_WINDOW_TAB_PRESS=0,1,0"});
  EXPECT_EQ(0, status) << out;
  const std::string first = platform::GbkToUtf8("市场报价"), stored = platform::GbkToUtf8("多股页面");
  const std::string pressed = "Quotation: window tab ";
  EXPECT_NE(std::string::npos, out.find(pressed + "0 pressed (answer 1): " + first + "*, " + stored + "\n")) << out;
  EXPECT_NE(std::string::npos, out.find(pressed + "1 pressed (answer 1): " + first + ", " + stored + "*\n")) << out;
  // the last press leaves the first page in front (the stand-in first page
  // is named by its caption, which names its instruments by then)
  const std::string shown = "Quotation: the window tabs show " + first;
  const size_t at = out.find(shown);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_EQ(line.size() - std::string("*, " + stored).size(), line.find("*, " + stored)) << line;
  EXPECT_NE(std::string::npos, out.find("Quotation: the active page \"" + first + "\" shows ")) << out;
}

// A window tab of a page that is not open (as a tab group lists it) opens
// the page when pressed, long after the frames' refresh pass: the page's
// units ask for their data and show it, as the user sees the page the tab
// brought (a grid of instruments, a chart page's K-line pane).
TEST_F(ProgramTest, AWindowTabOfAPageNotOpenOpensThePageWhoseUnitsShowTheirData) {
  struct Case {
    const char* name;
    const char* section;
    program_test_pages::PageBytes file;
    const char* showing;
  };
  program_test_pages::PageBytes multi = program_test_pages::OneViewPage(96, 48, 0x6101, "AGTD", "CViewMulti");
  multi.u32(512);
  multi.u16(0x6101);
  multi.text("AGTD");
  multi.text("");
  multi.text("");
  multi.u32(0);
  multi.u32(0);
  const Case cases[] = {
      {"多股页面", "[多股页面]\r\n页面ID=29867\r\n描述=组合\r\n", multi, "the multi-chart cell of AGTD took answer"},
      {"K线页面", "[K线页面]\r\n页面ID=29900\r\n描述=K线\r\n",
       program_test_pages::OneViewPage(105, 0x30006, 0x6101, "AUTD", "CViewQuote"),
       "page CViewQuote shows AUTD in its K-line pane, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showing);
    const std::string name = platform::GbkToUtf8(c.name);
    ASSERT_TRUE(program_test_pages::WriteUserPage(bin_, platform::GbkToUtf8(c.section), name, c.file));
    ForgetLastPages();  // the page of the case before is not open at the start
    int status = 0;
    const std::string out =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_PANES=1", "QUOTATION_WINDOW_TAB_CLOSED=" + name,
                      "QUOTATION_WINDOW_TAB_PRESS=1", std::string("QUOTATION_WINDOW_TAB_SHOWING=") + c.showing});
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: window tab 1 pressed (answer 0): ")) << out;
    EXPECT_NE(std::string::npos, out.find(", " + name + "\n")) << "the tab holds the page's window now\n" << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: window tab 1's page showed its data\n")) << out;
  }
}

// The ex-rights commands on the multi-period page reach all its cells, one
// after another: "后复权" and then "不复权"; the program ends in order.
TEST_F(ProgramTest, TheExRightsCommandsOnAMultiChartPageReachAllItsCells) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29868,29937,29939"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the multi-chart page (mode 2048) shows 8 cells:")) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the multi-chart page's 8 cells take ex-rights command 29937 (backward)\n"))
      << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the multi-chart page's 8 cells take ex-rights command 29939 (none)\n"))
      << out;
}

// "综合排名" (27331) makes the multi-chart page the comprehensive ranking
// board of the market in front: nine tables filled from one answer of the
// server.
TEST_F(ProgramTest, TheComprehensiveRankingCommandFillsTheNineTablesFromOneAnswer) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=27331", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=the ranking board took answer"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the ranking board of 0x6100 shows 9 tables\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the ranking board took answer of mask 0x1FF, ")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The main-menu page (30134) is the web page view: its home page is the
// menu folder's webmenu.htm, which it names without loading anything.
TEST_F(ProgramTest, TheMainMenuPageNamesItsHomePageAndLoadsNothing) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30134"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 30134, the page is open\n")) << out;
  const size_t shown = out.find("Quotation: the web page shows ");
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  EXPECT_NE(std::string::npos, line.find("webmenu.htm, loading nothing: no browser engine")) << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// A user page "菜单页面" whose page file holds the keyboard-driven main
// menu: one view without a request, the menu page hosted.
namespace program_test_menu {
bool WriteMenuPage(const std::string& bin) {
  return program_test_pages::WriteUserPage(bin, "[菜单页面]\r\n快键=CDYM\r\n描述=菜单\r\n",
                                           platform::GbkToUtf8("菜单页面"),
                                           program_test_pages::OneViewPage(0, 0, 0, "", "CViewMenuPage"));
}
}  // namespace program_test_menu

// A user page whose page file holds the keyboard-driven main menu: the
// menu shows its top level; the arrows and Enter enter "４．技术分析", Esc
// comes back with it selected, and the menu's index display opens in the
// technical-analysis page.
TEST_F(ProgramTest, TheKeyboardMenuPageWalksItsLevelsAndOpensTheIndexDisplay) {
  ASSERT_TRUE(program_test_menu::WriteMenuPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("菜单页面"),
                                        "QUOTATION_MENU_KEYS=40,40,40,13,40,27", "QUOTATION_PAGE_COMMANDS=0,28465"});
  EXPECT_EQ(0, status) << out;
  const std::string top = platform::GbkToUtf8(
      "Quotation: the main menu shows \"行情分析系统\" (level 0): 8 items in 1 columns, \"１．大盘分析\" selected\n");
  const std::string entered = platform::GbkToUtf8(
      "Quotation: the main menu shows \"技术分析\" (level 1): 7 items in 1 columns, \"１．５分钟\" selected\n");
  const std::string back = platform::GbkToUtf8(
      "Quotation: the main menu shows \"行情分析系统\" (level 0): 8 items in 1 columns, \"４．技术分析\" selected\n");
  const size_t first = out.find(top);
  ASSERT_NE(std::string::npos, first) << out;
  const size_t second = out.find(entered, first);
  ASSERT_NE(std::string::npos, second) << out;
  EXPECT_NE(std::string::npos, out.find(back, second)) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the main menu gave command 28465 to the page CViewQuote\n")) << out;
  // the technical-analysis page shows the index display of 上证１８０指数
  // (kind 16) with its index
  EXPECT_NE(std::string::npos, out.find("Quotation: the page CViewQuote shows index display 16 of ")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// An item's display from the keyboard menu: "７．公告信息", then its first
// notice ("80;97") opens in the information page without asking for an
// instrument.
TEST_F(ProgramTest, TheKeyboardMenuPagesNoticeItemOpensInTheInformationPage) {
  ASSERT_TRUE(program_test_menu::WriteMenuPage(bin_));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("菜单页面"),
                                        "QUOTATION_MENU_KEYS=40,40,40,40,40,40,13,13", "QUOTATION_PAGE_COMMANDS=0,0"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the main menu shows \"公告信息\" (level 1): 6 "
                                                            "items in 1 columns, \"１．交易所公告\" selected\n")))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the main menu showed kind 80 (flags 0x61) of  in ")) << out;
}

// A chart's day opens the history window of that day: the day's chart
// beside the detail panel, its trend filled by the server's answer.
TEST_F(ProgramTest, AChartsDayOpensTheHistoryWindowWithTheServersTrendOfThatDay) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_HISTORY_DAY=AUTD,20261216", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=the history window shows "});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the history window opened on 2026/12/16 三: CViewQuote beside CViewRight "))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the history window shows 2026/12/16 三 of AUTD: trend pane, "))
      << out;
  // the window of its own has no page tab among the main window's pages
  EXPECT_NE(std::string::npos,
            out.find("Quotation: at the end the page tabs show " + platform::GbkToUtf8("市场报价") + ", AUTD+*\n"))
      << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The right panel's view on a chart page of one page style (style 1): a
// keyboard-wizard choice of its market (the simulated server's are all of
// one class) is taken by the view for its panels; "技术分析" (30023) given
// to it switches the chart page in front to its K-line, the view showing
// no display of its own.
TEST_F(ProgramTest, TheRightViewTakesAWizardChoiceOfItsMarketAndHandsItsChartCommandToThePageInFront) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=57613,30023",
                    "QUOTATION_PAGE_CODES=AU9999,AUTD", "QUOTATION_RIGHT_PANEL_COMMANDS=101",
                    "QUOTATION_RIGHT_VIEW_CHOICE=AGTD", "QUOTATION_RIGHT_VIEW_COMMANDS=30023,30024"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the choice AGTD handed to the right view, its answer 1, it shows AGTD"))
      << out;
  const struct {
    const char* command;
    const char* shown;
  } cases[] = {{"30023", "(display 96 before) shows CViewQuote display 105 of AUTD, the right view display 0"},
               {"30024", "(display 105 before) shows CViewQuote display 96 of AUTD, the right view display 0"}};
  for (const auto& c : cases) {
    const std::string head =
        std::string("Quotation: after the right view's command ") + c.command + " the page in front ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(c.shown)) << line;
  }
}

// The right panel of a chart page takes the width kept for the market class
// of the instrument its page shows, and keeps it in the profile across runs:
// the first run keeps the default 226 for the gold class, the second starts
// with 300 kept for it. Its menu's "关闭" and "打开" collapse and open it,
// and the keys typed in it reach the page view.
TEST_F(ProgramTest, TheRightPanelTakesTheWidthKeptForTheMarketClassOfThePagesInstrumentAndClosesAndOpens) {
  const std::string profile = bin_ + "Setting/Orionel.ini";
  const char* section = "\xd3\xd2\xd0\xa1\xcd\xbc\xbf\xed\xb6\xc8";  // "右小图宽度"
  std::vector<std::string> demo = {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                   "QUOTATION_PAGE_CODES=AU9999,AUTD"};
  int status = 0;
  demo.push_back("QUOTATION_RIGHT_PANEL_COMMANDS=100,101");
  std::string out = Run(&status, demo);
  demo.pop_back();
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the page shows AU9999, its right panel is 226 wide\n")) << out;
  // "关闭" collapses the panel and hides it, "打开" brings back its default width
  EXPECT_NE(std::string::npos, out.find("Quotation: after the right panel's command 100 it is 1 wide, hidden\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: after the right panel's command 101 it is 226 wide, shown\n"))
      << out;
  // keys typed in the panel go to the page view, Up and Down do not
  EXPECT_NE(std::string::npos, out.find("Quotation: after key 116 in the right panel the focus is on CViewQuote\n"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: after key 38 in the right panel the focus is on CViewRight\n"))
      << out;
  int32_t kept[2] = {0, 0};
  ASSERT_GT(siteconfig::ReadIniBinary(section, "24576", kept, sizeof kept, profile.c_str()), 0) << ReadFile(profile);
  EXPECT_EQ(226, kept[0]);

  const int32_t wider[2] = {300, kept[1]};
  ASSERT_TRUE(siteconfig::WriteIniBinary(section, "24576", wider, sizeof wider, profile.c_str()));
  out = Run(&status, demo);
  EXPECT_EQ(0, status) << out;
  // both gold instruments are of one class: the panel keeps its width
  EXPECT_NE(std::string::npos, out.find("Quotation: the page shows AU9999, its right panel is 300 wide\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the page shows AUTD, its right panel is 300 wide\n")) << out;
  ASSERT_GT(siteconfig::ReadIniBinary(section, "24576", kept, sizeof kept, profile.c_str()), 0);
  EXPECT_EQ(300, kept[0]);

  // closed at the end, it keeps the width it had open for the next start
  demo.push_back("QUOTATION_RIGHT_PANEL_COMMANDS=100");
  out = Run(&status, demo);
  demo.pop_back();
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: after the right panel's command 100 it is 1 wide, hidden\n"))
      << out;
  ASSERT_GT(siteconfig::ReadIniBinary(section, "24576", kept, sizeof kept, profile.c_str()), 0);
  EXPECT_EQ(300, kept[0]);
  // a width a user's file spoils opens the panel at its default
  for (int spoiled : {1, -300}) {
    const int32_t bad[2] = {spoiled, kept[1]};
    ASSERT_TRUE(siteconfig::WriteIniBinary(section, "24576", bad, sizeof bad, profile.c_str()));
    out = Run(&status, demo);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: the page shows AU9999, its right panel is 226 wide\n"))
        << spoiled << "\n"
        << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: the active page's right panel is 226 wide, shown,"))
        << spoiled << "\n"
        << out;
  }
}

// The right view of a chart page on a small screen and on a large one: its
// pane is handed the view's client area below the tab strip (in pixels
// again, the pane keeping a hundredth of an inch), down to the view's last
// row, and the frame shows that area whole, nothing of it under an edge.
struct ScreenSize {
  const char* screen;
  long minHeight, maxHeight;  // the right view's height the screen leaves
  long formRows;              // the futures form's rows a block shown
  long tickHeight;            // the least height the tick list keeps
  friend void PrintTo(const ScreenSize& size, std::ostream* out) { *out << size.screen; }
};

class RightPaneOnScreenTest : public ProgramTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  RightPaneOnScreenTest() { xOptions_.insert(xOptions_.end(), {"-screen", "0", GetParam().screen}); }
};

TEST_P(RightPaneOnScreenTest, TheRightViewsPaneFillsItsShownAreaBelowTheStrip) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                        "QUOTATION_PAGE_CODES=AUTD", "QUOTATION_RIGHT_ANSWERS=2"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the right view's client is ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  long width = 0, height = 0, pane[4] = {}, shown[4] = {};
  ASSERT_EQ(10,
            sscanf(out.c_str() + at + head.size(), "%ldx%ld, its pane %ld,%ld-%ld,%ld, its shown part %ld,%ld-%ld,%ld",
                   &width, &height, &pane[0], &pane[1], &pane[2], &pane[3], &shown[0], &shown[1], &shown[2], &shown[3]))
      << out.substr(at, 200);
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_EQ(225, width) << line;
  EXPECT_GE(height, GetParam().minHeight) << line;
  EXPECT_LE(height, GetParam().maxHeight) << line;
  EXPECT_EQ((std::vector<long>{0, 20, width, height}), std::vector<long>(pane, pane + 4)) << line;
  EXPECT_EQ((std::vector<long>{0, 0, width, height}), std::vector<long>(shown, shown + 4)) << line;
  // the futures form's rows a block that fit whole above the tick tab's
  // list, which keeps room for its rows: on the small screen the form gives
  // up its last rows, on the large one all 22 show
  const std::string form = "Quotation: the right panel's CDrawRFuturesForm of AUTD shows ";
  const size_t texts = out.find(form);
  ASSERT_NE(std::string::npos, texts) << out;
  const std::string rows = out.substr(texts, out.find('\n', texts) - texts);
  EXPECT_EQ(GetParam().formRows, std::count(rows.begin(), rows.end(), ';') + 1) << rows;
  const std::string objects = "Quotation: the right view shows ";
  const size_t placed = out.find(objects, at);
  ASSERT_NE(std::string::npos, placed) << out;
  const std::string shows = out.substr(placed, out.find('\n', placed) - placed);
  long formBox[4] = {}, tickBox[4] = {};
  const size_t formAt = shows.find("CDrawRFuturesForm "), tickAt = shows.find("CDrawRStockTick ");
  ASSERT_NE(std::string::npos, formAt) << shows;
  ASSERT_NE(std::string::npos, tickAt) << shows;
  ASSERT_EQ(4, sscanf(shows.c_str() + formAt, "CDrawRFuturesForm %ld,%ld-%ld,%ld", &formBox[0], &formBox[1],
                      &formBox[2], &formBox[3]))
      << shows;
  ASSERT_EQ(4, sscanf(shows.c_str() + tickAt, "CDrawRStockTick %ld,%ld-%ld,%ld", &tickBox[0], &tickBox[1], &tickBox[2],
                      &tickBox[3]))
      << shows;
  EXPECT_LE(formBox[3], tickBox[1]) << "the list starts under the form\n" << shows;
  EXPECT_GE(height - tickBox[1], GetParam().tickHeight) << "the list's room\n" << shows;
}

INSTANTIATE_TEST_SUITE_P(Screens, RightPaneOnScreenTest,
                         ::testing::Values(ScreenSize{"800x600x24", 400, 600, 14, 120},
                                           ScreenSize{"1280x1024x24", 800, 1024, 22, 300}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                           return std::string(info.param.screen);
                         });

// The right panel of a chart page shows the right-side manager's pane for
// the page's instrument under its tab strip, whose tabs are the panels of
// the page's kind and the instrument's market: the server's instruments are
// all of the gold class (0x8000), which has the ticks ("笔", 40001) and the
// trend ("势", 40003) and nothing else, so the default set's value, placing
// and finance windows go out of sight. Another instrument of the same
// market keeps the tabs. The pane follows another instrument of the page,
// and what the panes ask for goes to the server and comes back to them.
// The tabs are chosen in one go: a pane's request waiting for its batch
// gives way to the pane's next one (both lead with the quote form's), so
// the index chart's tab, whose chart asks on its own, follows the ticks'.
TEST_F(ProgramTest, TheRightPanelShowsTheManagersPaneAndItsTabsForThePagesInstrument) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                    "QUOTATION_PAGE_CODES=AU9999,tab2,tab1,tab0,AUTD,tab1,tab0,tab3", "QUOTATION_RIGHT_ANSWERS=3"});
  EXPECT_EQ(0, status) << out;
  // the tabs chosen in turn and what the view holds then
  std::vector<int> chosen;
  const std::string line = "Quotation: the right view chose tab ";
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
    chosen.push_back(atoi(out.c_str() + at + line.size()));
    const std::string held = out.substr(at, out.find('\n', at) - at);
    // no window of the default set shows for the gold class
    EXPECT_EQ(std::string::npos, held.find(" shown")) << held;
    EXPECT_NE(std::string::npos, held.find("CDefRightChartValue 40034, CDefRightPlacing 40032, CDefFinance 40030"))
        << held;
  }
  // the spot contract's three tabs (its third place 40024), then AUTD's
  // two: a third place chooses nothing
  EXPECT_EQ((std::vector<int>{40024, 40003, 40001, 40003, 40001, 0}), chosen) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the page shows AUTD, its right panel is 226 wide\n")) << out;
  // the tick table's request and the trend chart's
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0603 36")) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0304 36")) << log;
  EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRStockTick took answer 0x0603\n")) << out;
  // the quote forms of the gold contracts take their answers: the stock
  // form of the spot AU9999, the futures form of the deferred AUTD
  EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRStockForm took answer 0x0201\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRFuturesForm took answer 0x0201\n")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The right panel's quote form of a gold contract shows the depth the
// server sends in lots beside its prices: the stock form of the spot
// AU9999 and the futures form of the deferred AUTD alike, each level its
// own volume (asks 100 down to 20 from 卖⑤, bids 10 up to 50 from 买①),
// and 委差 the bids' 150 less the asks' 300.
TEST_F(ProgramTest, TheRightPanelsQuoteFormsShowTheServersDepthInLots) {
  const struct {
    const char* code;
    const char* form;
  } cases[] = {{"AU9999", "CDrawRStockForm"}, {"AUTD", "CDrawRFuturesForm"}};
  for (const auto& c : cases) {
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                          std::string("QUOTATION_PAGE_CODES=") + c.code, "QUOTATION_RIGHT_ANSWERS=2"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << c.code << "\n" << out;
    const std::string head = std::string("Quotation: the right panel's ") + c.form + " of " + c.code + " shows ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << c.code << "\n" << out;
    // the rows as "label text | label text"
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream texts(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    for (std::string row; std::getline(texts, row, ';');) {
      const size_t bar = row.find(" | ");
      ASSERT_NE(std::string::npos, bar) << row;
      rows.emplace_back(row.substr(0, bar), row.substr(bar + 3));
    }
    ASSERT_GE(rows.size(), 11u) << c.code;
    auto text = [](const std::string& cell) { return cell.substr(cell.rfind(' ') + 1); };
    EXPECT_EQ(platform::GbkToUtf8(" 委差 -150"), rows[0].second) << c.code;
    const char* levels[] = {"卖⑤", "卖④", "卖③", "卖②", "卖①", "买①", "买②", "买③", "买④", "买⑤"};
    const char* volumes[] = {"+100", "+80", "+60", "+40", "+20", "+10", "+20", "+30", "+40", "+50"};
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(0u, rows[i + 1].first.find(" " + platform::GbkToUtf8(levels[i]))) << c.code << rows[i + 1].first;
      EXPECT_EQ(volumes[i], text(rows[i + 1].second)) << c.code << " " << rows[i + 1].first;
    }
  }
}

// The right panel's quote forms of the gold contracts show what the server
// counts: the spot AU9999's turnover in 总额 (the float of its record), the
// outer and inner volume that make up its 总手, and for the deferred AUTD
// the same split and the volume ratio against the five-day volume of the
// initial data; its value tab takes the server's statistics.
TEST_F(ProgramTest, TheRightPanelsGoldFormsShowTheTurnoverTheVolumeSidesAndTheVolumeRatio) {
  // the number of a cell's text: its colour mark and a unit after it dropped
  auto number = [](const std::string& cell, std::string* unit = nullptr) {
    std::string text = cell.substr(cell.rfind(' ') + 1);
    if (!text.empty() && strchr("+-^`~?", text[0])) text.erase(0, 1);
    char* end = nullptr;
    const double value = strtod(text.c_str(), &end);
    if (unit) *unit = end ? std::string(end) : std::string();
    return end && end != text.c_str() ? value : -1.0;
  };
  const struct {
    const char* code;
    const char* form;
    size_t total, outer, inner;  // cells as (row, group)
  } cases[] = {{"AU9999,tab2", "CDrawRStockForm", 14, 16, 16}, {"AUTD", "CDrawRFuturesForm", 14, 18, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                          std::string("QUOTATION_PAGE_CODES=") + c.code, "QUOTATION_RIGHT_ANSWERS=2"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    const std::string code = std::string(c.code).substr(0, std::string(c.code).find(','));
    const std::string head = std::string("Quotation: the right panel's ") + c.form + " of " + code + " shows ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream texts(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    for (std::string row; std::getline(texts, row, ';');) {
      const size_t bar = row.find(" | ");
      ASSERT_NE(std::string::npos, bar) << row;
      rows.emplace_back(row.substr(0, bar), row.substr(bar + 3));
    }
    ASSERT_GT(rows.size(), c.outer) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, rows[c.total].first.find(platform::GbkToUtf8("总手"))) << line;
    EXPECT_NE(std::string::npos, rows[c.outer].first.find(platform::GbkToUtf8("外盘"))) << line;
    EXPECT_NE(std::string::npos, rows[c.inner].second.find(platform::GbkToUtf8("内盘"))) << line;
    const double total = number(rows[c.total].first), outer = number(rows[c.outer].first),
                 inner = number(rows[c.inner].second);
    EXPECT_GT(outer, 0) << line;
    EXPECT_GT(inner, 0) << line;
    EXPECT_EQ(total, outer + inner) << line;
    if (code == "AU9999") {
      EXPECT_NE(std::string::npos, rows[15].second.find(platform::GbkToUtf8("总额"))) << line;
      std::string unit;
      EXPECT_GT(number(rows[15].second, &unit), 0) << line;
      EXPECT_EQ(platform::GbkToUtf8("亿"), unit) << "some 2 x 10^8 yuan of 100 g lots: " << line;
      // its third tab, 值, asks for the statistics and takes them
      EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x060A "));
      EXPECT_NE(std::string::npos, out.find("Quotation: the right view's CDrawRFuturesValue took answer 0x060A\n"))
          << out;
      if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
    } else {
      EXPECT_NE(std::string::npos, rows[16].second.find(platform::GbkToUtf8("量比"))) << line;
      EXPECT_GT(number(rows[16].second), 0) << line;
    }
  }
}

// The chart page a fresh program folder opens at its first start is made
// before the server's instrument list comes: the right panel's futures form
// of AUTD still shows the volume ratio against the list's five-day volume,
// near 1 as the server's days deal about its day, and the next start (with
// the list kept from the first) the same.
TEST_F(ProgramTest, TheRightPanelsVolumeRatioIsShownFromTheFirstStartOfAFreshFolder) {
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    int status = 0;
    const std::string out = Run(&status);
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    const std::string head = "Quotation: the right panel's CDrawRFuturesForm of AUTD shows ";
    const size_t at = out.find(head);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const std::string label = platform::GbkToUtf8("量比") + " ";
    const size_t ratio = line.find(label);
    ASSERT_NE(std::string::npos, ratio) << line;
    // the cell's colour mark, then the value (a blank and "－" without one)
    const double value = strtod(line.c_str() + ratio + label.size(), nullptr);
    EXPECT_GT(value, 0.5) << line;
    EXPECT_LT(value, 2.0) << line;
  }
}

// The first page opened through its template, the market quote page, is
// named by its record, in its tab and in the main frame's caption; the main
// menu's File New, sent to the main frame as the menu does, brings it up.
TEST_F(ProgramTest, TheQuotePageIsNamedInTheCaptionAndFileNewFromTheMenuBringsItUp) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57600"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: main frame \"Quotation 行情分析 - [市场报价]\"")))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 57600, the page is open\n")) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the active page \"市场报价\" shows CTesselDoc in CPageDocView\n")))
      << out;
  // the page frame recorded the main window's title in the registry
  const suitepaths::ScopedVariable registry("PLATFORM_REGISTRY_DIR", dir_.Path());
  HKEY key = nullptr;
  char title[MAX_PATH] = {0}, name[MAX_PATH] = {0};
  DWORD size = sizeof title, nameSize = sizeof name, handle = 0, handleSize = sizeof handle;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, qshell::MainWindowKey, 0, KEY_READ, &key));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Title", nullptr, nullptr, reinterpret_cast<BYTE*>(title), &size));
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &nameSize));
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExA(key, "Handle", nullptr, nullptr, reinterpret_cast<BYTE*>(&handle), &handleSize));
  RegCloseKey(key);
  EXPECT_NE(0u, handle);
  const std::string recorded = title;
  EXPECT_EQ(0u, recorded.find(std::string(name) + " - [")) << recorded;
  EXPECT_EQ(']', recorded.empty() ? 0 : recorded.back()) << recorded;
}

// A market command of the menus reaches the page frame before its page:
// "加入常用板块" (the second common block) writes the instrument of the page
// in front, the finance page of AUTD, into that block.
TEST_F(ProgramTest, TheCommonBlockCommandAddsThePagesInstrumentToItsBlock) {
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[常用板块]\n我的一=\n我的二=\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=26259"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 26259, the page is open\n")) << out;
  const std::string block = ReadFile(bin_ + platform::GbkToUtf8("Block/我的二.blk"));
  EXPECT_NE(std::string::npos, block.find("AUTD")) << out;
  EXPECT_TRUE(ReadFile(bin_ + platform::GbkToUtf8("Block/我的一.blk")).empty());
}

// The "数据管理" jobs as the sheet hands them to the page frame (30037 with
// the demonstration in place of the sheet): the install of a day-data file
// with three days of AGTD puts them into the store, and the export of AGTD
// writes a data file (its head: the export holds only the two stock
// exchanges' instruments).
TEST_F(ProgramTest, TheDataSheetsInstallAndExportJobsRunOnThePageFramesWorker) {
  std::string dfx;
  auto put = [&dfx](const void* data, size_t size) { dfx.append(static_cast<const char*>(data), size); };
  const int32_t head[] = {12344321, 0, 0, 1, 4000};  // magic, 64-bit time, one file, 4000
  put(head, sizeof head);
  const int32_t marker = -1, days = 3;
  put(&marker, 4);
  const uint8_t code[8] = {0x01, 0x61, 'A', 'G', 'T', 'D', 0, 0};
  put(code, sizeof code);
  put(std::string(12, '\0').data(), 12);
  const int32_t length = days * 30;
  put(&length, 4);
  for (int32_t date : {20260105, 20260106, 20260107}) {
    const int32_t record[7] = {date, 5300, 5350, 5280, 5310, 900, 40};
    put(record, sizeof record);
    const int16_t value = 0;
    put(&value, 2);
  }
  const int32_t end[2] = {-1, 0};
  put(end, sizeof end);
  ASSERT_TRUE(WriteFile(bin_ + "agtd.dfx", dfx));
  unlink((bin_ + "export.dfx").c_str());
  int status = 0;
  const std::string jobs = "QUOTATION_DATA_JOBS=" + bin_ + "agtd.dfx;" + bin_ + "export.dfx;AGTD";
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30037", jobs});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("agtd.dfx: 1 instruments AGTD, 3 day bars stored\n")) << out;
  EXPECT_NE(std::string::npos, out.find("export.dfx: written")) << out;
  const std::string exported = ReadFile(bin_ + "export.dfx");
  ASSERT_GE(exported.size(), 20u) << out;
  int32_t magic = 0;
  memcpy(&magic, exported.data(), 4);
  EXPECT_EQ(12344321, magic);
}

// The block manager of the menu (30034) shows its button "板块向导", which
// opens the block wizard.
TEST_F(ProgramTest, TheBlockManagersWizardButtonOpensTheBlockWizard) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30034", "QUOTATION_BLOCK_WIZARD=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the block manager's wizard button is shown\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the block wizard \"板块向导\" opened\n")) << out;
}

// The block manager from the menu "设置自选" (30034): 新建板块 makes a user
// block, the keyboard wizard's instrument goes into it (once, also when it
// is picked again), and the block file and the user block index are
// written.
TEST_F(ProgramTest, TheBlockManagerOfTheMenuMakesABlockAndWritesTheInstrumentIntoItsFile) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30034", "QUOTATION_BLOCK_DEMO=DEMO,AUTD"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the block manager made DEMO: listed\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: block DEMO holds AUTD\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the block manager lists 1 instruments\n")) << out;
  const std::string block = ReadFile(bin_ + "Block/DEMO.blk");
  ASSERT_EQ(12u, block.size()) << out;
  EXPECT_EQ(std::string("\x78\x03\x00\x00", 4), block.substr(0, 4));
  EXPECT_EQ("AUTD", block.substr(6, 4));
  EXPECT_NE(std::string::npos, ReadFile(bin_ + "Block/UsrDefblock.def").find("DEMO=")) << out;
}

// The alarm settings of the menu watch an instrument (break price 0) and
// pop the list up; switched on from the menu, the alarms raise an alarm
// from the server's quotes, and the settings file keeps the instrument.
TEST_F(ProgramTest, TheAlarmSettingsWatchAnInstrumentAndItsQuotesRaiseAnAlarm) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29813,29812", "QUOTATION_ALARM_DEMO=AUTD"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the alarm settings watch 1 instruments\n")) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the alarm list raised 1 alarms, the last AUTD "
                                                            "冲破上破价预警")))
      << out;
  const std::string settings = ReadFile(bin_ + "Setting/HqAlarm.Dat");
  EXPECT_EQ(80u + 1 + 4 + 2 + 16 + 12, settings.size()) << out;
  EXPECT_NE(std::string::npos, settings.find("AUTD")) << out;
}

// The profit-and-loss calculator of the menu (30070) prices a buy of AUTD
// at 1.00 with the server's latest price: the floating result of the 100
// bought is what the price above 1.00 makes, in yuan as the chart shows
// the price (the server counts gold prices in hundredths, not in the
// thousandths of a share's).
TEST_F(ProgramTest, TheProfitCalculatorPricesABuyWithTheServersLatestPrice) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=30070", "QUOTATION_PROFIT_DEMO=AUTD"});
  EXPECT_EQ(0, status) << out;
  const std::string trend = "Quotation: trend of AUTD, ";
  const size_t shown = out.find(trend);
  ASSERT_NE(std::string::npos, shown) << out;
  int points = 0, last = 0;
  ASSERT_EQ(2, sscanf(out.c_str() + shown + trend.size(), "%d points, last %d", &points, &last)) << out;
  const std::string head = "Quotation: the profit calculator took the price: AUTD|";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  const size_t result = line.find(", result 0.00/");
  ASSERT_NE(std::string::npos, result) << line;
  double floating = 0;
  int unit = 0;
  ASSERT_EQ(2, sscanf(line.c_str() + result, ", result 0.00/%lf (price unit %d)", &floating, &unit)) << line;
  ASSERT_GT(unit, 1) << line;
  // pushes may move the price a little between the trend and the answer
  EXPECT_NEAR((static_cast<double>(last) / unit - 1) * 100, floating, last * 100.0 / unit * 0.01) << line;
  EXPECT_NE(std::string::npos, line.find("|1.00|100|0.00|0|")) << line;
  EXPECT_NE(std::string::npos, line.find("|0.00|")) << "no sale, no realised result: " << line;
}

// The data download window of the menu connects to the program's server
// with a session of its own, lists the server's markets and downloads the
// day history of the first one into the store's files.
TEST_F(ProgramTest, TheDataDownloadWindowOfTheMenuDownloadsAMarketsDayHistoryIntoTheStore) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  EXPECT_EQ(0, status) << out;
  const std::string wrote = "Quotation: the download window wrote ";
  const size_t at = out.find(wrote);
  ASSERT_NE(std::string::npos, at) << out;
  int written = 0, expected = 0;
  ASSERT_EQ(2, sscanf(out.c_str() + at + wrote.size(), "%d of %d", &written, &expected)) << out;
  EXPECT_GE(written, 1) << out;
  EXPECT_EQ(expected, written) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("instruments: 顺利完成\n"), at)) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The strength report from the menu opens the analysis page (26024) with
// its report in the page's analysis table, the frame named after it (the
// history warning ticked away before, as a user would have done).
TEST_F(ProgramTest, TheStrengthReportCommandOpensTheAnalysisPageWithItsReport) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29908"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the analysis page CViewReportAnalysis shows \"强弱报表分析\" in "
                                         "CTableBaseWndReportAnalysis, its frame \"报表分析-强弱报表分析\", main "
                                         "frame \"Quotation 行情分析 - [报表分析-强弱报表分析]\"")))
      << out;
}

// The strength report over the gold spot contracts: the run of the
// program's calculation service lists a row for each contract of the kind.
TEST_F(ProgramTest, TheStrengthReportRunsOverAMarketKindAndListsItsContracts) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29908", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the analysis report runs over the kind 6101\n")) << out;
  const std::string ended = platform::GbkToUtf8("Quotation: the report \"强弱报表分析\" over \"上海黄金\" ended with ");
  const size_t at = out.find(ended);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + ended.size()), 0) << out.substr(at, 200);
  EXPECT_NE(std::string::npos, out.find("AU9999", at)) << out.substr(at, 200);
}

TEST_F(ProgramTest, AUserPageOpensFromItsRecordAndPageFile) {
  mkdir((bin_ + "SelfDir").c_str(), 0755);
  // texts are GBK, file names on disk UTF-8
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[我的页面]\r\n快键=WDYM\r\n描述=自选\r\n"));
  std::ofstream(bin_ + platform::GbkToUtf8("SelfDir/我的页面.qte"));  // an empty page file reads as nothing
  int status = 0;
  // the environment and the output are UTF-8, the program's texts GBK
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("我的页面")});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: page 我的页面 opened from its page file")))
      << out;
  // a page without a record opens nothing
  const std::string none =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("别的页面")});
  EXPECT_NE(std::string::npos, none.find(platform::GbkToUtf8("Quotation: page 别的页面 not opened"))) << none;
}

// The exit records the open pages, last tab first, with a layout file each;
// the next start opens them again before its first page.
TEST_F(ProgramTest, TheOpenPagesOfAnExitOpenAgainAtTheNextStart) {
  mkdir((bin_ + "SelfDir").c_str(), 0755);
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[我的页面]\r\n快键=WDYM\r\n描述=自选\r\n"));
  std::ofstream(bin_ + platform::GbkToUtf8("SelfDir/我的页面.qte"));
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("我的页面")});
  EXPECT_EQ(0, status) << first;
  char list[256] = {0};
  GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("我的页面 市场报价", list) << first;
  EXPECT_EQ(0, access((bin_ + platform::GbkToUtf8("SelfTemp/lastDisplay我的页面.pgn")).c_str(), F_OK));
  // the next start: both pages again, the user page from its layout file
  const std::string second = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << second;
  const size_t again = second.find(platform::GbkToUtf8("Quotation: last page 我的页面 opened again"));
  EXPECT_NE(std::string::npos, again) << second;
  // its layout opens as the page file it was (its one unit numbered 2, one
  // above the first unit's own number), the quote page shows its table
  EXPECT_NE(std::string::npos,
            second.find(platform::GbkToUtf8("Quotation: page file lastDisplay我的页面.pgn loaded: CQVSplitViewBase#2")))
      << second;
  EXPECT_NE(std::string::npos, second.find("Quotation: the market quote table shows 8 rows")) << second;
  EXPECT_NE(std::string::npos, second.find(platform::GbkToUtf8("Quotation: the active page \"我的页面\""))) << second;
}

// A chart page opened for AU9999 and paged away with Page Down to AU9995 is
// that instrument's page now: the keyboard wizard's AU9995 goes to it, no
// second page opens; AU9999 has a page of its own again.
TEST_F(ProgramTest, AChartPagePagedToAnotherInstrumentIsThatInstrumentsPage) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const struct {
    const char* code;
    const char* page;  // the page in front afterwards
    std::string tabs;
  } cases[] = {{"AU9995", "the same", u("市场报价, 技术分析-AU9995*")},
               {"AU9999", "another", u("市场报价, 技术分析-AU9995, 技术分析-AU9999*")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ForgetLastPages();
    int status = 0;
    const std::string out =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                      "QUOTATION_PAGE_COMMANDS=30023,key34", std::string("QUOTATION_DRAG_CODE=") + c.code});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    ASSERT_NE(std::string::npos, out.find("Quotation: the key 34 went to the page in front, it shows AU9995\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find(std::string("Quotation: the dragged ") + c.code + " went to the page (answer 1), " + c.page +
                       " page in front shows " + c.code + "\n"))
        << out;
    const std::string tabs = "Quotation: the window tabs show ";
    const size_t at = out.rfind(tabs);
    ASSERT_NE(std::string::npos, at) << out;
    EXPECT_EQ(c.tabs, out.substr(at + tabs.size(), out.find('\n', at) - at - tabs.size()));
  }
}

// Chart pages of two instruments, the second in front: the exit keeps each
// under its instrument, and the next start on the same folder opens both
// again showing their instruments, in their order, the second in front,
// beside the market quote page. (The first start, on a fresh folder, has
// no last pages and opens the market quote page.)
TEST_F(ProgramTest, TheChartPagesOfAnExitOpenAgainWithTheirInstrumentsAndTheOneInFrontStaysInFront) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  int status = 0;
  // the market quote table's first row (AU9999) to its chart page, then
  // AUTD handed to that page as the keyboard wizard hands it
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_PAGE_COMMANDS=30023", "QUOTATION_DRAG_CODE=AUTD"});
  EXPECT_EQ(0, status) << first;
  EXPECT_NE(std::string::npos, first.find(u("Quotation: last page 市场报价 not opened"))) << first;
  EXPECT_NE(std::string::npos, first.find("Quotation: the market quote table shows 8 rows")) << first;
  EXPECT_NE(std::string::npos, first.find("Quotation: the dragged AUTD went to the page (answer 1), another page"))
      << first;
  EXPECT_NE(std::string::npos, first.find("Quotation: closed in order")) << first;
  char list[256] = {0};
  GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("技术分析-AUTD 技术分析-AU9999 市场报价", list) << first;
  EXPECT_EQ(258u, GetPrivateProfileIntA("页面", "激活页面", 0, (bin_ + "Setting/Orionel.ini").c_str()));

  const std::string second = Run(&status, {"QUOTATION_CHARTS=0"}).substr(first.size());
  EXPECT_EQ(0, status) << second;
  const size_t quote = second.find(u("Quotation: last page 市场报价 opened again\n"));
  const size_t gold = second.find(u("Quotation: last page 技术分析-AU9999 opened again, showing AU9999\n"));
  const size_t deferred = second.find(u("Quotation: last page 技术分析-AUTD opened again, showing AUTD\n"));
  ASSERT_NE(std::string::npos, quote) << second;
  ASSERT_NE(std::string::npos, gold) << second;
  ASSERT_NE(std::string::npos, deferred) << second;
  EXPECT_LT(quote, gold);
  EXPECT_LT(gold, deferred);
  EXPECT_NE(std::string::npos, second.find("Quotation: trend of AUTD, ")) << "the page in front asks for its data";
  const std::string tabs = "Quotation: the window tabs show ";
  const size_t at = second.rfind(tabs);
  ASSERT_NE(std::string::npos, at) << second;
  EXPECT_EQ(u("市场报价, 技术分析-AU9999, 技术分析-AUTD*"),
            second.substr(at + tabs.size(), second.find('\n', at) - at - tabs.size()));
  EXPECT_NE(std::string::npos, second.find(u("Quotation: the active page \"技术分析\""))) << second;
}

// The market quote page an exit left behind two chart pages opens again
// behind them and takes its table's answers there: once it comes to the
// front (its tab clicked, or the chart pages closed) its table shows the
// server's rows.
TEST_F(ProgramTest, TheMarketQuotePageRestoredBehindChartPagesShowsItsRowsOnceInFront) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const struct {
    const char* front;  // what brings the page to the front
    std::string done;   // the line of that
  } cases[] = {
      {"QUOTATION_PAGE_TAB=0", u("Quotation: page tab 0 clicked: 市场报价+^*, AU9999, AUTD\n")},
      {"QUOTATION_PAGE_COMMANDS=40507,40507", "Quotation: page command 40507, the page closed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.front);
    int status = 0;
    const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                            "QUOTATION_PAGE_COMMANDS=30023", "QUOTATION_DRAG_CODE=AUTD"});
    EXPECT_EQ(0, status) << first;
    char list[256] = {0};
    GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
    ASSERT_STREQ("技术分析-AUTD 技术分析-AU9999 市场报价", list) << first;

    // the run ends once the table shows its rows (or at its bound)
    const std::string second =
        Run(&status, {"QUOTATION_CHARTS=0", c.front, "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_EARLIER=1",
                      "QUOTATION_PANES_SHOWING=the market quote table shows"})
            .substr(first.size());
    EXPECT_EQ(0, status) << second;
    const size_t behind = second.find(u("Quotation: last page 技术分析-AUTD opened again"));
    const size_t front = second.rfind(c.done);
    const size_t rows = second.find("Quotation: the market quote table shows 8 rows, AU9999 at ");
    ASSERT_NE(std::string::npos, behind) << second;
    ASSERT_NE(std::string::npos, front) << second;
    ASSERT_NE(std::string::npos, rows) << second;
    // the rows came to the page while it was behind
    EXPECT_LT(behind, rows) << second;
    EXPECT_NE(std::string::npos, second.find(u("Quotation: the active page \"市场报价\""))) << second;
  }
}

// The market quote page an exit left showing the gold market's kind, behind
// two chart pages, at a start whose stored code tables have gone: the page
// asks for its table before the server has listed the instruments. Once the
// list is in, the page takes its rows, behind or once it comes to the front
// (its tab clicked, or the chart pages closed), without a click on the table.
TEST_F(ProgramTest, AMarketKindRestoredBehindChartPagesBeforeTheInstrumentListShowsItsRowsOnceInFront) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const struct {
    const char* front;
    std::string done;
  } cases[] = {
      {"QUOTATION_PAGE_TAB=0", u("Quotation: page tab 0 clicked: 市场报价+^*, AU9999, AUTD\n")},
      {"QUOTATION_PAGE_COMMANDS=40507,40507", "Quotation: page command 40507, the page closed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.front);
    int status = 0;
    const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                            "QUOTATION_PAGE_COMMANDS=28780,30023", "QUOTATION_DRAG_CODE=AUTD"});
    EXPECT_EQ(0, status) << first;
    ASSERT_NE(std::string::npos, first.find(u("the page in front \"市场报价\" shows CViewReport display 130/33024")))
        << first;
    // the code tables the run stored go, as on a folder that never kept them
    int removed = 0;
    if (DIR* folder = opendir((bin_ + "InitDat").c_str())) {
      while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".int") == 0 &&
            unlink((bin_ + "InitDat/" + name).c_str()) == 0)
          ++removed;
      }
      closedir(folder);
    }
    ASSERT_GT(removed, 0);

    const std::string second =
        Run(&status, {"QUOTATION_CHARTS=0", c.front, "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_EARLIER=1",
                      "QUOTATION_PANES_SHOWING=the market quote table shows"})
            .substr(first.size());
    EXPECT_EQ(0, status) << second;
    const size_t restored = second.find(u("Quotation: last page 市场报价 opened again\n"));
    const size_t listed = second.find("Quotation: initial data applied: 1 markets, 8 contracts\n");
    const size_t front = second.rfind(c.done);
    const size_t rows = second.find("Quotation: the market quote table shows 8 rows, AU9999 at ");
    ASSERT_NE(std::string::npos, restored) << second;
    ASSERT_NE(std::string::npos, listed) << second;
    ASSERT_NE(std::string::npos, front) << second;
    ASSERT_NE(std::string::npos, rows) << second;
    EXPECT_LT(restored, listed) << "the page asked for its table before the list came";
    EXPECT_LT(listed, rows) << "the page shows its table once the list came, behind or in front";
    EXPECT_EQ(std::string::npos, second.find("did not end within")) << second;
  }
}

// The chart pages an exit left, at a start whose stored code tables have
// gone: the page in front opens again before the server has listed its
// instrument; it shows AUTD, at once when its stored panes hold it, else
// once the list is in, its trend pane drawing the server's day.
TEST_F(ProgramTest, AChartPageRestoredBeforeTheInstrumentListShowsItsInstrumentOnceTheListIsIn) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_PAGE_COMMANDS=30023", "QUOTATION_DRAG_CODE=AUTD"});
  EXPECT_EQ(0, status) << first;
  char list[256] = {0};
  GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
  ASSERT_STREQ("技术分析-AUTD 技术分析-AU9999 市场报价", list) << first;
  int removed = 0;
  if (DIR* folder = opendir((bin_ + "InitDat").c_str())) {
    while (dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".int") == 0 &&
          unlink((bin_ + "InitDat/" + name).c_str()) == 0)
        ++removed;
    }
    closedir(folder);
  }
  ASSERT_GT(removed, 0);

  const std::string second = Run(&status, {"QUOTATION_CHARTS=0"}).substr(first.size());
  EXPECT_EQ(0, status) << second;
  // a page whose stored panes hold the instrument shows it at once; one
  // that shows nothing yet shows it once the list is in
  const std::string opened = u("Quotation: last page 技术分析-AUTD opened again");
  const size_t restored = second.find(opened);
  const size_t drawn = second.find("Quotation: page CViewQuote shows AUTD in its trend pane, ");
  ASSERT_NE(std::string::npos, restored) << second;
  ASSERT_NE(std::string::npos, drawn) << second;
  EXPECT_LT(restored, drawn);
  if (second.compare(restored + opened.size(), 15, ", showing AUTD\n") == 0) return;
  ASSERT_EQ(0, second.compare(restored + opened.size(), 1, "\n")) << second.substr(restored, 80);
  const size_t listed =
      second.find(u("Quotation: last page 技术分析-AUTD shows AUTD once the instrument list is in\n"));
  ASSERT_NE(std::string::npos, listed) << "the list came after the page opened\n" << second;
  EXPECT_LT(restored, listed);
  EXPECT_LT(listed, drawn);
}

// The chart page the program opens at every start is no page of the exit
// kept for the next start: a second start shows it once, beside the market
// quote page, as the first did, its window tab naming its instrument (the
// page shows it only once the server has listed it, after its tab came).
TEST_F(ProgramTest, TheChartPageOfEveryStartComesOnceAfterARestart) {
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  int status = 0;
  const std::string first = Run(&status);
  EXPECT_EQ(0, status) << first;
  char list[256] = {0};
  GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
  EXPECT_STREQ("市场报价", list) << first;
  const std::string second = Run(&status).substr(first.size());
  EXPECT_EQ(0, status) << second;
  const std::string tabs = "Quotation: the window tabs show ";
  const size_t at = second.rfind(tabs);
  ASSERT_NE(std::string::npos, at) << second;
  const std::string shown = second.substr(at + tabs.size(), second.find('\n', at) - at - tabs.size());
  EXPECT_EQ(std::string::npos, shown.find(u("技术分析-黄金延期"))) << shown;
  EXPECT_EQ(shown.find(u("技术分析")), shown.rfind(u("技术分析"))) << "one chart page: " << shown;
  EXPECT_EQ(u("市场报价, 技术分析-AUTD*"), shown);
}

TEST_F(ProgramTest, TwoPageFramesStartOnceRefreshInTurnAndTheActiveOneCloses) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGES=2", "QUOTATION_PAGE_COMMANDS=40507,40507"});
  EXPECT_EQ(0, status) << out;
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(1, count("Quotation: the first page frame started the tables\n")) << out;
  EXPECT_EQ(1, count("Quotation: the frame timer refreshed 2 page frames\n")) << out;
  // the active page of two closes; the one left is the last and stays
  EXPECT_EQ(1, count("Quotation: page command 40507, the page closed\n")) << out;
  EXPECT_EQ(1, count("Quotation: page command 40507, the page is open\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: screenshot of the main window")) << out;
}

// The page tab bar's menu on the tab clicked: maximise and restore follow
// the page's state, "close the others" closes the other pages and is
// disabled once one page is left, and the last page's close keeps it.
TEST_F(ProgramTest, ThePageTabMenusCommandsActOnTheClickedTabsPage) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGES=3", "QUOTATION_PAGE_TAB=1",
                                        "QUOTATION_PAGE_COMMANDS=1939,1941,1939,1940,1940,1938"});
  EXPECT_EQ(0, status) << out;
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const std::string first = u("市场报价"), second = u("第2页"), third = u("第3页");
  // each line after the one before: the tabs ("+" a maximised page, "^" the
  // menu's target, "*" the current tab) and whether each command was enabled
  const std::vector<std::string> lines = {
      "Quotation: page tab bar at 30,30 20x",
      "Quotation: page tab 1 clicked: " + first + ", " + second + "+^*, " + third + "\n",
      "Quotation: page command 1939 is disabled\n",
      "Quotation: the page tabs show " + first + ", " + second + "+^*, " + third + "\n",
      "Quotation: page command 1941 is enabled\n",
      "Quotation: the page tabs show " + first + ", " + second + "^*, " + third + "\n",
      "Quotation: page command 1939 is enabled\n",
      "Quotation: the page tabs show " + first + ", " + second + "+^*, " + third + "\n",
      "Quotation: page command 1940 is enabled\n",
      "Quotation: after page command 1940 the page in front \"" + second + "\"",
      "Quotation: the page tabs show " + second + "+^*\n",
      "Quotation: page command 1940 is disabled\n",
      "Quotation: page command 1938 is enabled\n",
      "Quotation: page command 1938, the page is open\n",
      "Quotation: the page tabs show " + second + "+^*\n",
      "Quotation: the window tabs show " + second + "*\n",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = out.find(line, at);
    ASSERT_NE(std::string::npos, next) << line << "\n" << out.substr(at);
    at = next + line.size();
  }
}

// Once the menu's tab has closed the menu has no target: the commands that
// act on it are disabled (and leave the pages as they are) until a tab is
// clicked again; closing stays enabled.
TEST_F(ProgramTest, ThePageTabMenusCommandsAreDisabledOnceItsTabHasClosed) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGES=3", "QUOTATION_PAGE_TAB=1",
                                        "QUOTATION_PAGE_COMMANDS=1938,1939,1940,1941,1938"});
  EXPECT_EQ(0, status) << out;
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const std::string first = u("市场报价"), third = u("第3页");
  const std::vector<std::string> lines = {
      "Quotation: page tab 1 clicked: ",
      "Quotation: page command 1938 is enabled\n",
      "Quotation: page command 1938, the page closed\n",
      "Quotation: the page tabs show " + first + ", " + third + "+*\n",
      "Quotation: page command 1939 is disabled\n",
      "Quotation: the page tabs show " + first + ", " + third + "+*\n",
      "Quotation: page command 1940 is disabled\n",
      "Quotation: the page tabs show " + first + ", " + third + "+*\n",
      "Quotation: page command 1941 is disabled\n",
      "Quotation: the page tabs show " + first + ", " + third + "+*\n",
      "Quotation: page command 1938 is enabled\n",
      "Quotation: the page tabs show " + first + ", " + third + "+*\n",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = out.find(line, at);
    ASSERT_NE(std::string::npos, next) << line << "\n" << out.substr(at);
    at = next + line.size();
  }
}

// A change of the window mode makes the window tabs again; the new ones
// still bring a tab's page to the front.
TEST_F(ProgramTest, AWindowModeChangeMakesTheWindowTabsAgain) {
  int status = 0;
  const std::string out = Run(
      &status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGES=2", "QUOTATION_WINDOW_MODE=10", "QUOTATION_WINDOW_TAB_PRESS=0"});
  EXPECT_EQ(0, status) << out;
  const std::string first = platform::GbkToUtf8("市场报价"), second = platform::GbkToUtf8("第2页");
  // the open pages keep their tabs in the new manager, in their order
  const std::string made = "Quotation: window mode 10, new window tabs show " + first + ", " + second + "\n";
  const size_t at = out.find(made);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: window tab 0 pressed (answer 1): " + first + "*, " + second + "\n", at))
      << out;
}

// Every command of the program's own menus (the main frame's and the
// pages'), given in turn as the menus give them, with the modal windows they
// open ended with Cancel as the user does: the program survives each, also
// the commands that close the page in front or open a modal loop from the
// demonstration's timer, and ends in order.
TEST_F(ProgramTest, EveryCommandOfTheProgramsMenusIsGivenAndTheProgramSurvivesEachAndEndsInOrder) {
  int status = 0;
  // the sweep's commands take longer than the other demonstrations
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_MENU_SWEEP=1",
                                        "QUOTATION_WAIT_SECONDS=" + std::to_string(120 * kSlower)});
  EXPECT_EQ(0, status) << out;
  int given = 0, all = 0;
  const std::string sweep = "Quotation: the menu sweep gave ";
  const size_t swept = out.find(sweep);
  ASSERT_NE(std::string::npos, swept) << out;
  ASSERT_EQ(2, sscanf(out.c_str() + swept + sweep.size(), "%d of %d commands", &given, &all)) << out;
  // the commands that end the program or hand a file to another program
  // are left out, and only those
  std::vector<std::string> leftOut;
  for (size_t at = out.find(" left out: "); at != std::string::npos; at = out.find(" left out: ", at + 1))
    leftOut.push_back(out.substr(out.rfind(' ', at - 1) + 1, at - out.rfind(' ', at - 1) - 1));
  EXPECT_EQ((std::vector<std::string>{"57665", "30448"}), leftOut) << out;
  EXPECT_EQ(all, given + int(leftOut.size())) << out;
  EXPECT_GE(given, 60) << out;
  // each command named before it was given came back
  std::istringstream lines(out);
  std::string named;
  int back = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string head = "Quotation: menu command ";
    if (line.compare(0, head.size(), head) != 0 || line.find(" left out: ") != std::string::npos) continue;
    const std::string id = line.substr(head.size(), line.find(' ', head.size()) - head.size());
    if (line.find(" given, ") == std::string::npos) {
      EXPECT_TRUE(named.empty()) << "command " << named << " did not come back\n" << out;
      named = id;
    } else {
      EXPECT_EQ(named, id) << out;
      named.clear();
      ++back;
    }
  }
  EXPECT_EQ(given, back) << out;
  // the dialogs the commands opened were ended, the box without Cancel
  // with its default button
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [打开] "))) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [关于] "))) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [系统设置] "))) << out;
  EXPECT_EQ(std::string::npos, out.find("does not close")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The sweep with pictures: a picture of the main frame for every command
// given, one of each dialog the closer met, named in the run's output, and
// one of the modeless tool a command left shown.
TEST_F(ProgramTest, TheMenuSweepPicturesEveryCommandAndEveryDialogItMeets) {
  const std::string folder = dir_.File("pictures");
  mkdir(folder.c_str(), 0755);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_MENU_SWEEP=1", "QUOTATION_MENU_SWEEP_PICTURES=" + folder,
                    "QUOTATION_WAIT_SECONDS=" + std::to_string(120 * kSlower)});
  EXPECT_EQ(0, status) << out;
  auto isPicture = [](const std::string& path) { return ReadFile(path).compare(0, 4, "\x89PNG") == 0; };
  int commands = 0, dialogs = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    unsigned id = 0;
    if (sscanf(line.c_str(), "Quotation: menu command %u", &id) == 1 && line.find(" given, ") != std::string::npos) {
      ++commands;
      EXPECT_TRUE(isPicture(folder + "/command-" + std::to_string(id) + ".png")) << id;
    }
    const size_t at = line.find(" pictured in dialog-");
    if (at != std::string::npos) {
      ++dialogs;
      EXPECT_TRUE(isPicture(folder + "/" + line.substr(at + strlen(" pictured in ")))) << line;
    }
  }
  EXPECT_GE(commands, 60) << out;
  EXPECT_GE(dialogs, 20) << out;
  // the modeless tools the menus open stay shown, each its own window
  const struct {
    unsigned id;
    const char* title;
  } modeless[] = {{29815, "现货计算器"}, {30002, "经纪信息"}, {29938, "高级复权"}};
  for (const auto& c : modeless) {
    const std::string shown = "Quotation: menu command " + std::to_string(c.id) + " left [" +
                              platform::GbkToUtf8(c.title) + "] shown in command-" + std::to_string(c.id) + "-";
    const size_t at = out.find(shown);
    ASSERT_NE(std::string::npos, at) << c.id << "\n" << out;
    const size_t name = at + shown.size() - strlen("command-") - std::to_string(c.id).size() - 1;
    EXPECT_TRUE(isPicture(folder + "/" + out.substr(name, out.find('\n', at) - name))) << c.id;
  }
}

// The formula library's windows in the real program: the manager the page
// frame's command opens, each of its buttons and of the windows they open
// pressed, every command of the formula editor's menu given, the export
// into the test's folder and the imports of that file, and the windows the
// program asks the library for by request; each step comes back, each
// window opened is closed or hidden again, and the program ends in order.
TEST_F(ProgramTest, EveryWindowAndCommandOfTheFormulaLibraryIsGivenAndTheProgramSurvivesEachAndEndsInOrder) {
  int status = 0;
  const std::string files = dir_.File("formulas");
  mkdir(files.c_str(), 0755);
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_FORMULARY_SWEEP=" + files});
  EXPECT_EQ(0, status) << out;
  const std::string sweep = "Quotation: the formulary sweep gave ";
  const size_t swept = out.find(sweep);
  ASSERT_NE(std::string::npos, swept) << out;
  EXPECT_GE(atoi(out.c_str() + swept + sweep.size()), 50) << out;
  // each step named came back, each window opened was closed or hidden
  std::istringstream lines(out);
  std::string named;
  std::vector<std::string> opened;
  int windows = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string step = "Quotation: formulary step ", window = "Quotation: formulary window ";
    if (line.compare(0, step.size(), step) == 0) {
      const bool back = line.size() > 6 && line.compare(line.size() - 6, 6, " given") == 0;
      if (!back) {
        EXPECT_TRUE(named.empty()) << "step " << named << " did not come back\n" << out;
        named = line.substr(step.size());
      } else {
        EXPECT_EQ(named, line.substr(step.size(), line.size() - step.size() - 6)) << out;
        named.clear();
      }
    }
    if (line.compare(0, window.size(), window) == 0 && line.find(" opened") != std::string::npos) {
      opened.push_back(line.substr(window.size(), line.find(']') + 1 - window.size()));
      ++windows;
    }
    if (line.compare(0, window.size(), window) == 0 &&
        (line.find("] closed") != std::string::npos || line.find("] hidden") != std::string::npos ||
         line.find("] left to its owner") != std::string::npos))
      --windows;
  }
  EXPECT_TRUE(named.empty()) << out;
  EXPECT_EQ(0, windows) << out;
  for (const char* title : {"[公式管理]", "[公式查找]", "[新建]", "[函数管理]", "[指标用法]", "[参数精灵]",
                            "[技术指标-SWEEPMA]", "[SWEEPMA指标用法]", "[SWEEPMA参数修改]", "[预警]"})
    EXPECT_NE(opened.end(), std::find(opened.begin(), opened.end(), platform::GbkToUtf8(title))) << title << "\n"
                                                                                                 << out;
  // the export wrote the test's file, the imports read it back and asked
  // about the names they share with the library; 删除, last, asked and
  // moved the formula to the recycle bin
  EXPECT_FALSE(ReadFile(files + "/sweep.EXP").empty()) << out;
  // the export dialog's caption names that file as a path of this system
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [ 输出公式 - \" ") + files + "/sweep.EXP \"]"))
      << out;
  // the tools' picker gave back the formula picked in it on its OK
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: [选择指标!] answered with OK\nQuotation: the picker gave")))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the picker gave a formula back")) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [引入公式] answered with sweep.EXP"))) << out;
  // the file prompts name the folder they list as a folder of this system
  for (const char* title : {"[引入公式]", "[输出公式]"}) {
    const std::string looks = platform::GbkToUtf8(std::string("Quotation: ") + title + " looks in ");
    const size_t at = out.find(looks);
    ASSERT_NE(std::string::npos, at) << title << "\n" << out;
    const std::string folder = out.substr(at + looks.size(), out.find('\n', at) - at - looks.size());
    EXPECT_EQ('/', folder[0]) << folder;
    EXPECT_EQ(std::string::npos, folder.find('\\')) << folder;
    EXPECT_EQ(folder, platform::NativePath(folder.c_str())) << "an existing folder";
  }
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [操作提示：] answered with OK"))) << out;
  EXPECT_NE(
      std::string::npos,
      out.find(platform::GbkToUtf8("Quotation: [提示：] 您真的确定删除公式\"SWEEPMA\"？(将删除到公式回收站里) Yes")))
      << out;
  EXPECT_EQ(std::string::npos, out.find("stays open")) << out;
  EXPECT_EQ(std::string::npos, out.find("does not close")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

TEST_F(ProgramTest, ASecondStartAsksTheRunningCopyAndTheTradingClientToClose) {
  // The first copy runs until it is closed; its start-up has ended once it
  // says it connects.
  Program first;
  const std::string firstOut = dir_.File("first.out");
  TipSwitchedOffUnlessSet();
  ASSERT_TRUE(first.Start({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)},
                          {"DISPLAY=" + display_, "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir_.Path(),
                           "QUOTATION_TRACE=1", "QUOTATION_CHARTS=0"},
                          firstOut));
  ASSERT_TRUE(first.AwaitOutputHolding(firstOut, "Quotation: connecting to", 30 * kSlower)) << ReadFile(firstOut);
  // Then the trading client beside the program, and a program of the same
  // name elsewhere that is not it.
  ASSERT_TRUE(WriteFile(bin_ + "iconfig.ini", "[ICONFIG]\nTradeExeName=TradeDummy.exe\n"));
  mkdir(dir_.File("other").c_str(), 0755);
  for (const std::string& to : {bin_ + "TradeDummy", dir_.File("other/TradeDummy")}) {
    std::error_code failed;
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", to, failed)) << to << ": " << failed.message();
  }
  Program client, stranger;
  const std::string lifetime = std::to_string(60 * kSlower);
  ASSERT_TRUE(client.Start({bin_ + "TradeDummy", lifetime}, {}, dir_.File("client.out")));
  ASSERT_TRUE(stranger.Start({dir_.File("other/TradeDummy"), lifetime}, {}, dir_.File("stranger.out")));

  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: [提示] 行情分析程序已在运行，是否关闭正在运行的程序？ Yes")))
      << out;
  // it waited for the first copy (a process its test has not collected yet)
  EXPECT_NE(std::string::npos, out.find("Quotation: the running copy was asked to close and has closed")) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: [提示] 交易客户端正在运行，是否关闭交易客户端？ Yes")))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the trading client was asked to close")) << out;
  // The first copy closed in order, without the exit question, and ended
  // normally.
  EXPECT_EQ(0, first.Wait(30 * kSlower)) << ReadFile(firstOut);
  EXPECT_NE(std::string::npos, ReadFile(firstOut).find("Quotation: closed in order")) << ReadFile(firstOut);
  // The trading client was asked to end; the program of the same name
  // elsewhere runs on.
  EXPECT_EQ(128 + SIGTERM, client.Wait(30 * kSlower));
  EXPECT_EQ(-1, stranger.Wait(0));
}

// The main frame's docking bars in the running program: the tool column at
// the left below the title bar with every button on a row of its own, the
// page tab strip with a tab per page frame above the status panel, the
// status panel at the bottom, the window tabs above the pages, and the
// pages in the room they leave.
TEST_F(ProgramTest, TheMainFrameDocksItsBarsBelowTheTitleBarAroundThePages) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGES=2"});
  EXPECT_EQ(0, status) << out;
  struct Place {
    int x = -1, y = -1, cx = -1, cy = -1, extra = -1;
    bool shown = false;
  };
  auto place = [&](const std::string& what) {
    Place p;
    const size_t at = out.find("Quotation: " + what + " at ");
    if (at == std::string::npos) return p;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    char state[16] = {};
    sscanf(line.c_str() + ("Quotation: " + what + " at ").size(), "%d,%d %dx%d %15[a-z], %d", &p.x, &p.y, &p.cx, &p.cy,
           state, &p.extra);
    p.shown = std::string(state) == "shown";
    return p;
  };
  int width = 0, height = 0;
  const size_t client = out.find("Quotation: frame client ");
  ASSERT_NE(std::string::npos, client) << out;
  sscanf(out.c_str() + client, "Quotation: frame client %dx%d", &width, &height);
  ASSERT_GT(height, 200) << out;
  const Place column = place("bar 4098"), tabs = place("bar 4102"), panel = place("bar 4099"), pages = place("pages");
  ASSERT_TRUE(column.shown && tabs.shown && panel.shown && pages.shown) << out;
  EXPECT_EQ(std::string::npos, out.find("Quotation: bar 4096")) << "the right panel belongs to the page frames";
  // the status panel along the bottom, 46 high
  EXPECT_EQ(panel.x, 0);
  EXPECT_EQ(panel.cx, width);
  EXPECT_EQ(panel.cy, 46);
  EXPECT_EQ(panel.y + panel.cy, height);
  // the tool column at the left from the title bar down to the panel, its 11
  // buttons in 11 rows
  EXPECT_EQ(column.x, 0);
  EXPECT_EQ(column.y, qshell::TitleBarHeight);
  EXPECT_EQ(column.cx, 30);
  EXPECT_EQ(column.y + column.cy, panel.y);
  EXPECT_EQ(column.extra, 11);
  // the page tab strip on the panel beside the column, 20 high, a tab for
  // each of the three page frames
  EXPECT_EQ(tabs.x, column.cx);
  EXPECT_EQ(tabs.x + tabs.cx, width);
  EXPECT_EQ(tabs.cy, 20);
  EXPECT_EQ(tabs.y + tabs.cy, panel.y);
  EXPECT_EQ(tabs.extra, 3) << out;
  // the page tab bar beside the column from the title bar down to the page
  // tab strip, 20 wide, a tab for each page frame
  const Place pageTabs = place("page tab bar");
  EXPECT_TRUE(pageTabs.shown) << out;
  EXPECT_EQ(pageTabs.x, column.cx);
  EXPECT_EQ(pageTabs.cx, 20);
  EXPECT_EQ(pageTabs.y, qshell::TitleBarHeight);
  EXPECT_EQ(pageTabs.y + pageTabs.cy, tabs.y);
  EXPECT_EQ(pageTabs.extra, 3) << out;
  // the window tabs above the pages, 24 high, a tab for each page frame:
  // the first page, the second and the chart page
  const Place windowTabs = place("window tabs");
  EXPECT_TRUE(windowTabs.shown) << out;
  EXPECT_EQ(windowTabs.x, pageTabs.x + pageTabs.cx);
  EXPECT_EQ(windowTabs.y, qshell::TitleBarHeight);
  EXPECT_EQ(windowTabs.x + windowTabs.cx, width);
  EXPECT_EQ(windowTabs.cy, 24);
  EXPECT_EQ(windowTabs.extra, 3) << out;
  // the pages in what is left
  EXPECT_EQ(pages.x, pageTabs.x + pageTabs.cx);
  EXPECT_EQ(pages.y, windowTabs.y + windowTabs.cy);
  EXPECT_EQ(pages.x + pages.cx, width);
  EXPECT_EQ(pages.y + pages.cy, tabs.y);
}

// The keyboard wizard's instrument handed to the market quote page in
// front: the page shows no instrument of the dragged one's kind, so the
// instrument's own page opens in front and its page view takes it.
TEST_F(ProgramTest, AnInstrumentDraggedToTheQuotePageOpensItsOwnPageShowingIt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_DRAG_CODE=AUTD"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the dragged AUTD went to the page (answer 0), another page in front shows AUTD\n"))
      << out;
}

// "帮助主题" without a help file: the user's yes asks the server for it on
// the logged-in session (the file-download request of "help.chm").
TEST_F(ProgramTest, HelpTopicsWithoutAHelpFileAskTheServerForItOnTheLoggedInSession) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30448"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 30448, the page is open\n")) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("帮助文件不存在，是否下载？ Yes"))) << out;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("由于没有连接服务器"))) << out;
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0505 436")) << log;
  // the user sees the download's progress window
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the progress window shows 正在下载帮助，正常情况下请别退出...\n")))
      << out;
}

// The download tools' list of files: each is fetched from the program's
// download address (a real HTTP server on loopback) into the Setting
// folder while the progress window shows how far it got.
TEST_F(ProgramTest, ADownloadListIsFetchedFromTheDownloadAddressWhileTheProgressWindowShows) {
  const std::string python = FindProgram("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not there";
  const std::string site = dir_.File("site/");
  mkdir(site.c_str(), 0755);
  ASSERT_TRUE(WriteFile(site + "finance.dat", std::string(100000, 'f')));
  ASSERT_TRUE(WriteFile(site + "block.dat", "blocks"));
  Program http;
  ASSERT_TRUE(http.Start(HttpServerCommand(python, site), {}, dir_.File("http.out")));
  const int port = HttpServerPort(dir_.File("http.out"), 10000);
  ASSERT_GT(port, 0) << ReadFile(dir_.File("http.out"));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini",
                        "[system]\nDownloadAddress=http://127.0.0.1:" + std::to_string(port) + "/\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_DOWNLOAD=finance.dat,block.dat"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: downloaded finance.dat written block.dat written\n"))
      << out << ReadFile(bin_ + "Setting/runlog.dat") << ReadFile(dir_.File("http.out"));
  // shown with the first piece of the file
  const size_t shown = out.find(platform::GbkToUtf8("Quotation: the progress window shows 进行中: "));
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_EQ(out.find(" / 100000\n", shown), out.find('\n', shown) - 9) << out;
  EXPECT_EQ(std::string(100000, 'f'), ReadFile(bin_ + "Setting/finance.dat"));
  EXPECT_EQ("blocks", ReadFile(bin_ + "Setting/block.dat"));
}

TEST_F(ProgramTest, TheTradingEntryOfTheExternalProgramsStartsTheTradingClientWithTheMainWindow) {
  // The menu's "交易" entry names the trading client, which the program
  // starts from its folder with "4 <main window>".
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[外部程序]\n28912=交易;Corvane.exe;;;\n"));
  ASSERT_TRUE(WriteFile(bin_ + "iconfig.ini", "[ICONFIG]\nTradeExeName=Corvane.exe\nORDER=client.sh\n"));
  ASSERT_TRUE(WriteFile(bin_ + "client.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/pipe\"\n"));
  chmod((bin_ + "client.sh").c_str(), 0755);
  ASSERT_EQ(0, mkfifo((bin_ + "pipe").c_str(), 0600));
  std::string arguments;
  std::thread reader([&] {
    const int fd = open((bin_ + "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd watch{fd, POLLIN, 0};
    while (fd >= 0 && arguments.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
           poll(&watch, 1, 1000) >= 0) {
      char buffer[64];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) arguments.append(buffer, size_t(got));
      else if (got == 0) std::this_thread::yield();
    }
    if (fd >= 0) close(fd);
  });
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=28912"});
  reader.join();
  EXPECT_EQ(0, status) << out;
  ASSERT_EQ(0u, arguments.find("4 ")) << arguments;
  EXPECT_GT(atoll(arguments.c_str() + 2), 0) << arguments;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 28912, the page is open")) << out;
}

TEST_F(ProgramTest, TheFormulaManagerOpensOverTheProgramsMapsWithItsKindTrees) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "FORMULARY_TRACE=1"});
  EXPECT_EQ(0, status) << out;
  // The marks' picture is the program's own: loading it asks nothing.
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("图片装入不成功"))) << out;
  // The library loaded by name opens its manager as a pop-up of the main
  // frame and fills a tree on each of its four kind tabs (each at least its
  // root and the recycle bin). It works on the program's maps: the first
  // page frame registered the shared objects that the main frame's answer
  // to "Compile Data" 0 hands over, the formula table first. The table
  // starts empty and a fresh Setting folder has no tree files: the library
  // enters the chart's five indicators (MA, VOL, MACD, KDJ, OPI) and two trade
  // systems (MATS, BRKTS) and keeps them in the tree files it writes there.
  const size_t at = out.find("Formulary: manager ");
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_TRUE(line.find("公式管理") != std::string::npos ||
              line.find(platform::GbkToUtf8("公式管理")) != std::string::npos)
      << line;
  const size_t maps = line.find(" over the host's maps, ");
  ASSERT_NE(std::string::npos, maps) << line;
  EXPECT_EQ(std::string::npos, line.find("library's own")) << line;
  const char* count = line.c_str() + maps + strlen(" over the host's maps, ");
  EXPECT_EQ(7, atoi(count)) << line;
  EXPECT_EQ(0, strncmp(strchr(count, ' '), " formulas, tabs", 15)) << line;
  for (const char* tab : {"技术指标", "交易系统", "条件选股", "五彩Ｋ线"}) {
    size_t name = line.find(std::string(tab) + ":");
    if (name == std::string::npos) name = line.find(platform::GbkToUtf8(tab) + ":");
    ASSERT_NE(std::string::npos, name) << tab << " in " << line;
    EXPECT_GE(atoi(line.c_str() + line.find(':', name) + 1), std::string(tab) == "技术指标" ? 7 : 2)
        << tab << " in " << line;
    EXPECT_FALSE(ReadFile(bin_ + "Setting/" + platform::GbkToUtf8(tab) + ".exp").empty()) << tab;
  }
  // The trees show their icons from the program's image list.
  const size_t icons = line.find(", icons ");
  ASSERT_NE(std::string::npos, icons) << line;
  EXPECT_GT(atoi(line.c_str() + icons + strlen(", icons ")), 0) << line;
  EXPECT_NE(std::string::npos, line.find(" of the host", icons)) << line;
}

// An alarm condition as the formula library's alarm manager stores it
// (AlarmCondition.dat): 金价 watches AUTD (code type 0x6101) with the
// technical formula ALARMX, its line A above 0, monitored, kept after an
// alarm, computed every second.
std::string AlarmConditionFile() {
  auto text = [](const std::string& t) { return std::string(1, static_cast<char>(t.size())) + t; };
  auto le32 = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto le16 = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const std::string single =
      text("ALARMX") + le32(1) + le16(6) + text("A") + std::string(1, '\0') + text("0") + text("");
  const std::string condition = text("金价") + text("") + le16(0xC04E) + le32(1) + le32(0) + text("") + le32(1) +
                                text("AUTD") + le16(0x6101) + le32(1) + le32(1) + single;
  return le32(1) + condition;
}

// The page frames' alarm command opens the formula library's alarm
// manager; started, it hands its condition to the program's alarm thread,
// which evaluates it over the server's day bars of AUTD and reports the
// alarm back to the manager's record list; the exit, with alarming still
// on, ends the alarm thread before the library's entries go and saves the
// alarm.
TEST_F(ProgramTest, TheAlarmCommandOpensTheAlarmManagerWhoseConditionRaisesAnAlarmFromTheDayBars) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"ALARMX", "A:C;"}}, true)));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/AlarmCondition.dat", AlarmConditionFile()));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29880", "QUOTATION_ALARM_START=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 29880, the page is open\n")) << out;
  const std::string head = "Quotation: the alarm manager [";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("预警"))) << line;
  const size_t raised = line.find("raised ");
  ASSERT_NE(std::string::npos, raised) << line;
  EXPECT_GE(atoi(line.c_str() + raised + 7), 1) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("the first AUTD of 金价"))) << line;
  // the records went to AlarmInfo.dat when the library closed
  const std::string records = ReadFile(bin_ + "Setting/AlarmInfo.dat");
  ASSERT_GE(records.size(), 6u) << out;
  int32_t count = 0;
  memcpy(&count, records.data() + 2, sizeof count);
  EXPECT_GE(count, 1);
  EXPECT_NE(std::string::npos, records.find("AUTD"));
}

// A new condition made in the alarm manager's editor for the page's
// instrument, with the first condition formula of its tree (XGALARM, true
// on every day), raises an alarm once started.
TEST_F(ProgramTest, ANewAlarmConditionOfTheEditorRaisesAnAlarm) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/条件选股.exp").c_str()),
                        KindTreeImage({{"XGALARM", "C>0;"}}, true, 2, "条件选股")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29880",
                                        "QUOTATION_ALARM_NEW=AUTD", "QUOTATION_ALARM_START=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [预警条件设定] took its first formula as "
                                                            "XGALARM系统 and OK\n")))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the alarm manager holds 1 conditions\n")) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("the first AUTD of XGALARM系统"))) << out;
  // the alarm went to AlarmInfo.dat when the library closed
  EXPECT_NE(std::string::npos, ReadFile(bin_ + "Setting/AlarmInfo.dat").find("AUTD")) << out;
}

TEST_F(ProgramTest, TheMarketQuotePageShowsTheServersQuotesInAReportWindow) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << out;
  // File New's market quote page: its report view's window hosts the
  // market quote table of the gold spot market
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote page opened " + platform::GbkToUtf8("上海黄金") +
                                        " (6101) in CTableBaseWnd of CViewReport with CGridTableReport, 8 rows\n"))
      << out;
  // its real-time request went to the server, whose answer filled the rows
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0201")) << log;
  const std::string filled = "Quotation: the market quote table shows 8 rows, AU9999 at ";
  const size_t at = out.find(filled);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atof(out.c_str() + at + filled.size()), 100.0) << out.substr(at, 80);
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  // the page behind it still got the session's notifications
  EXPECT_NE(std::string::npos, out.find("Quotation: prices pushed")) << out;
}

// A click on the code column's heading of the gold market's table sorts its
// letter codes by their bytes, a second click turns the order round.
TEST_F(ProgramTest, TheCodeHeadingOfTheGoldMarketsTableSortsItsLetterCodes) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_SORT=10058,2"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: a click on the market quote table's heading 10058 sorted it ";
  const size_t first = out.find(head + "ascending: ");
  ASSERT_NE(std::string::npos, first) << out;
  const size_t second = out.find(head + "descending: ", first);
  ASSERT_NE(std::string::npos, second) << out;
  auto codes = [&](size_t at, const char* kind) {
    const size_t from = at + head.size() + strlen(kind);
    std::vector<std::string> list;
    std::string rest = out.substr(from, out.find('\n', from) - from);
    for (size_t comma; (comma = rest.find(", ")) != std::string::npos; rest = rest.substr(comma + 2))
      list.push_back(rest.substr(0, comma));
    list.push_back(rest);
    return list;
  };
  std::vector<std::string> up = codes(first, "ascending: "), down = codes(second, "descending: ");
  ASSERT_EQ(8u, up.size()) << out.substr(first, 200);
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end())) << out.substr(first, 200);
  EXPECT_NE(std::find(up.begin(), up.end(), "AU9999"), up.end());
  std::vector<std::string> reversed(up.rbegin(), up.rend());
  EXPECT_EQ(reversed, down);
  // the table sorts its codes itself: its next request keeps the sort
  EXPECT_NE(std::string::npos, out.find(" is sorted by 10058\n", second)) << out.substr(second);
}

// A click on the 涨幅% heading of the gold market's table asks the server
// for its page in that order, and the rows show the server's order; the
// table's next request asks for the sorted page again and keeps it.
TEST_F(ProgramTest, TheChangeHeadingOfTheGoldMarketsTableShowsTheServersOrderAndKeepsIt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_SORT=10057"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos,
            out.find("Quotation: a click on the market quote table's heading 10057 asked the server for its rows "
                     "ascending\n"))
      << out;
  // "code value, ..." of a sorted page's rows
  auto rows = [&](int answer) {
    const std::string head =
        "Quotation: the server's sorted page " + std::to_string(answer) + " filled the market quote table by 10057: ";
    std::vector<std::pair<std::string, double>> list;
    const size_t at = out.find(head);
    if (at == std::string::npos) return list;
    std::string rest = out.substr(at + head.size(), out.find('\n', at) - at - head.size()) + ", ";
    for (size_t comma; (comma = rest.find(", ")) != std::string::npos; rest = rest.substr(comma + 2)) {
      const std::string row = rest.substr(0, comma);
      const size_t space = row.find(' ');
      // an unchanged contract shows the empty value: no change
      list.emplace_back(row.substr(0, space), space == std::string::npos ? 0 : atof(row.c_str() + space + 1));
    }
    return list;
  };
  const auto first = rows(1), second = rows(2);
  ASSERT_EQ(8u, first.size()) << out;
  for (size_t k = 1; k < first.size(); ++k)
    EXPECT_LE(first[k - 1].second, first[k].second) << first[k - 1].first << " before " << first[k].first;
  EXPECT_EQ(first, second) << "the next request keeps the server's order";
  EXPECT_NE(std::string::npos, out.find("after its next request the market quote table (paged) is sorted by 10057\n"))
      << out;
  // every request of the rows after the click is the sorted page's (a new
  // height of the page asks again too)
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t click = log.find("REQ 0x0203");
  ASSERT_NE(std::string::npos, click) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0203", click + 1)) << log;
  EXPECT_EQ(std::string::npos, log.find("REQ 0x0201", click)) << log;
}

// A click on the 结算价 heading of the gold market's table, a column the
// server cannot rank by, ends the sort: the rows keep the order they had and
// the table asks for their own data.
TEST_F(ProgramTest, AHeadingTheServerCannotRankLeavesTheGoldMarketsTableInItsOrder) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TRACE=1", "QUOTATION_TABLE_SORT=10173"});
  EXPECT_EQ(0, status) << out;
  const std::string asked = "Quotation: a click on the market quote table's heading 10173 asked the server";
  const size_t click = out.find(asked);
  ASSERT_NE(std::string::npos, click) << out;
  const std::string kept =
      "Quotation: the server ranked no rows of the market quote table by 10173, which keeps its order: ";
  const size_t at = out.find(kept, click);
  ASSERT_NE(std::string::npos, at) << out.substr(click);
  const std::string rows = out.substr(at + kept.size(), out.find('\n', at) - at - kept.size());
  EXPECT_EQ(8, std::count(rows.begin(), rows.end(), ',') + 1) << rows;
  EXPECT_EQ(std::string::npos, rows.find('?')) << rows;
  EXPECT_NE(std::string::npos, out.find("after its next request the market quote table (paged) is sorted by -1\n", at))
      << out.substr(at);
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t sorted = log.find("REQ 0x0203");
  ASSERT_NE(std::string::npos, sorted) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0201", sorted)) << "the rows' own data";
}

// With tabs of the gold market chosen by the user, the market quote page
// shows them in the list window: its first table is the configured tab of
// the page's market, and a click on another tab lists that tab's contracts
// with the server's prices.
TEST_F(ProgramTest, TheUsersGoldMarketTabsShowInTheListWindowAndAClickedTabListsItsContracts) {
  // the gold kind's tab and one of the whole bourse
  const std::string tabs = "[黄金市场]\r\n上海黄金=82;8100;6101;\r\n黄金全部=82;8100;6100;\r\n";
  ASSERT_TRUE(WriteFile(bin_ + "Setting/ReportTab.ini", tabs));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/ReportTabUsr.ini", tabs));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TAB=" + platform::GbkToUtf8("黄金全部")});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote page opened " + platform::GbkToUtf8("上海黄金") +
                                        " (6101) in CTableBaseWndList of CViewReport with CGridTableReport, 8 rows\n"))
      << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the CTableBaseWndList shows the tabs 黄金全部,上海黄金; "
                                         "the tab 黄金全部 is clicked\n")))
      << out;
  const std::string listed = "Quotation: the tab's table 6100 lists ";
  const size_t at = out.find(listed);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + listed.size()), 0) << out.substr(at, 80);
  // the tab's rows were asked for, and the server's prices fill them (the
  // first tab's request, when it still waits for its turn at the click, is
  // replaced by the clicked tab's)
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0201")) << log;
  const std::string changed = "Quotation: the market quote table changed by ";
  const size_t shown = out.find(changed, at);
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown + changed.size(), out.find('\n', shown) - shown - changed.size());
  ASSERT_NE(std::string::npos, line.find(", AU9999 at ")) << line;
  EXPECT_GT(atof(line.c_str() + line.find(" at ") + 4), 100.0) << line;
}

// The page frame's connection command closes the program's quote session,
// and the program still ends in order.
TEST_F(ProgramTest, ThePageCommandThatDisconnectsClosesTheQuoteSession) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30016"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: a page command closed the quote session\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: page command 30016, the page is open\n")) << out;
}

// The market quote table finds the page frame it lies in through the
// program's table host, and a click in it makes its page the frame's
// active pane.
TEST_F(ProgramTest, AClickInTheMarketQuoteTableMakesItsPageTheActivePaneOfItsFrame) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table shows 8 rows, AU9999 at ")) << out;
  const std::string clicked =
      "Quotation: a click in the market quote table made CViewReport the active pane of its frame ";
  const size_t at = out.find(clicked);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + clicked.size(), out.find('\n', at) - at - clicked.size());
  EXPECT_EQ(std::string::npos, line.find("none (")) << line << ": the table found no frame";
  EXPECT_NE(std::string::npos, line.find("(before: none; the active frame: yes; the frame's page view: CViewReport)"))
      << line;
}

// The column command of the market quote table opens the column format
// dialog on the right-clicked column with the table's own columns; what it
// stores there (a new heading, width and colour) shows in the table's
// column and stays in the column file.
TEST_F(ProgramTest, TheMarketQuoteTablesColumnCommandFormatsItsColumnInTheColumnFormatDialog) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_COMMAND=27443",
                                        "QUOTATION_COLUMN_FORMAT=" + platform::GbkToUtf8("最新价,14")});
  EXPECT_EQ(0, status) << out;
  const std::string opened =
      platform::GbkToUtf8("Quotation: the column format dialog \"设置列格式\" opened on 现价 with ");
  const size_t at = out.find(opened);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + opened.size()), 2) << out.substr(at, 120);
  const std::string shown = "Quotation: the market quote table's column ";
  const size_t after = out.find(shown, at);
  ASSERT_NE(std::string::npos, after) << out;
  const std::string line = out.substr(after, out.find('\n', after) - after);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(" is headed 最新价, "))) << line;
  EXPECT_NE(std::string::npos, line.find("its colour its own")) << line;
  const std::string stored = ReadFile(bin_ + "Setting/ColProperty.cfg");
  EXPECT_NE(std::string::npos, stored.find("10049=最新价;")) << platform::GbkToUtf8(stored);
  EXPECT_NE(std::string::npos, stored.find(";14\r\n")) << stored;
}

// "导出到..." (30051) on the market quote page of the real program writes
// the table's rows to the file the export dialog proposes (QV.txt of the
// program folder, confirmed): the headings and the eight gold contracts,
// tab-separated, the first row with the price the table shows. 自动换页
// (29804) turns the pages of charts, not of the table: it stays greyed.
TEST_F(ProgramTest, TheMarketQuotePagesExportWritesTheTablesRowsIntoATextFile) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_EXPORT=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: on the market quote page 30051 is enabled, 29804 is disabled\n"))
      << out;
  const size_t asked = out.find(platform::GbkToUtf8("Quotation: [确认提示] 确定输出文件到："));
  ASSERT_NE(std::string::npos, asked) << out;
  const std::string took = "Quotation: the market quote page took 30051, its first row at ";
  const size_t at = out.find(took, asked);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string price = out.substr(at + took.size(), out.find('\n', at) - at - took.size());
  EXPECT_GT(atof(price.c_str() + 1), 100.0) << price;
  const std::string text = ReadFile(bin_ + "QV.txt");
  std::vector<std::string> lines;
  for (size_t from = 0, next; (next = text.find("\r\n", from)) != std::string::npos; from = next + 2)
    lines.push_back(text.substr(from, next - from));
  ASSERT_EQ(9u, lines.size()) << platform::GbkToUtf8(text);
  EXPECT_EQ(0u, lines[0].find("代码\t名称\t")) << platform::GbkToUtf8(lines[0]);
  EXPECT_NE(std::string::npos, lines[0].find("\t现价\t")) << platform::GbkToUtf8(lines[0]);
  // the mark column shows no heading, and the file holds none
  EXPECT_EQ(0u, lines[0].find("代码\t名称\t\t")) << platform::GbkToUtf8(lines[0]);
  EXPECT_EQ(std::string::npos, lines[0].find("10076")) << platform::GbkToUtf8(lines[0]);
  EXPECT_NE(std::string::npos, lines[1].find(price + "\t")) << price << ": " << platform::GbkToUtf8(lines[1]);
  for (const std::string& line : lines) EXPECT_EQ('\t', line.back()) << platform::GbkToUtf8(line);
}

// The ranking of the Shanghai A shares (27293, a ranking report) in the
// real program: the market quote page shows the server's ranking by 涨幅%,
// descending, from its first request, which is its only one; the pushes
// of the ranked rows are subscribed after the server's page.
TEST_F(ProgramStocksTest, TheShanghaiASharesRankingShowsTheServersRowsByTheirChangeDescending) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=27293"});
  EXPECT_EQ(0, status) << out;
  const size_t shown = out.find("Quotation: after page command 27293 the page in front ");
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_NE(std::string::npos, out.find(" shows CViewReport display 272/320 ", shown)) << out.substr(shown, 200);
  const std::string head = "Quotation: the market quote table is ranked by 10057 descending: ";
  const size_t at = out.rfind(head);
  ASSERT_NE(std::string::npos, at) << out;
  std::string rest = out.substr(at + head.size(), out.find('\n', at) - at - head.size()) + ", ";
  std::vector<std::pair<std::string, double>> rows;
  for (size_t comma; (comma = rest.find(", ")) != std::string::npos; rest = rest.substr(comma + 2)) {
    const std::string row = rest.substr(0, comma);
    const size_t space = row.find(' ');
    rows.emplace_back(row.substr(0, space), space == std::string::npos ? 0 : atof(row.c_str() + space + 1));
  }
  ASSERT_EQ(8u, rows.size()) << out.substr(at, 300);
  for (size_t k = 1; k < rows.size(); ++k) {
    EXPECT_EQ(0u, rows[k].first.find("600")) << rows[k].first;
    EXPECT_GE(rows[k - 1].second, rows[k].second) << rows[k - 1].first << " before " << rows[k].first;
  }
  EXPECT_GT(rows.front().second, rows.back().second) << out.substr(at, 300);
  // the report asked for its ranking once, and the pushes of the rows the
  // server's page chose were subscribed after it
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t sorted = log.find("REQ 0x0203");
  ASSERT_NE(std::string::npos, sorted) << log;
  EXPECT_EQ(std::string::npos, log.find("REQ 0x0203", sorted + 1)) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0A01 " + std::to_string(28 + 8 * 8), sorted)) << log;
  EXPECT_NE(std::string::npos, out.find("Quotation: a sorted page of the market quote table subscribed the pushes of 8 "
                                        "rows\n"))
      << out;
}

// The menu command of a market kind (the Shanghai A shares beside the gold
// kind first shown) reaches the market quote page through the main frame:
// its table then shows that kind's contracts with the server's prices.
TEST_F(ProgramStocksTest, AMarketKindsMenuCommandShowsThatKindInTheMarketQuoteTable) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MARKET_KIND=1101"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table shows 8 rows, AU9999 at ")) << out;
  const std::string sent = "Quotation: the command ";
  const size_t at = out.find(sent);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GE(atoi(out.c_str() + at + sent.size()), 26637) << out.substr(at, 80);
  const std::string changed = "Quotation: the market quote table changed by 0201, 600000 at ";
  const size_t shown = out.find(changed, at);
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_GT(atof(out.c_str() + shown + changed.size()), 1.0) << out.substr(shown, 80);
}

// "黄金报价" (28780) shows the report of the gold spot bourse's first kind:
// the market quote table lists the server's eight gold contracts, spot and
// deferred, with the server's prices.
TEST_F(ProgramTest, TheGoldQuoteCommandListsTheGoldContractsInTheMarketQuoteTable) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=28780"});
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("Quotation: page command 28780, the page is open\n");
  ASSERT_NE(std::string::npos, at) << out;
  // the market quote page in front shows the market category's report
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: after page command 28780 the page in front \"市场报价\" shows "
                                         "CViewReport display 130/33024"),
                     at))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table shows 8 rows, AU9999 at ")) << out;
  // the command found the gold spot bourse: no fault of the frame logged
  const std::string log = ReadFile(bin_ + "Setting/runlog.dat");
  EXPECT_EQ(std::string::npos, log.find("文件：QVChildFrame 行：")) << platform::GbkToUtf8(log);
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// Enter on a row of the market quote table opens the instrument's page in
// a frame of its own, whose page shows that instrument and pages through the
// table's eight instruments.
TEST_F(ProgramTest, EnterInTheMarketQuoteTableOpensTheInstrumentsPageShowingIt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_ENTER_TABLE=1"});
  EXPECT_EQ(0, status) << out;
  const std::string entered = "Quotation: Enter on AU9999 in the market quote table opened ";
  const size_t at = out.find(entered);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + entered.size(), out.find('\n', at) - at - entered.size());
  EXPECT_EQ("CChildFrame (another frame) whose CViewQuote shows AU9999 of 8 to page through", line) << out;
}

// Enter on the same row of the market quote table, the table's page brought
// back by its page tab in between, reaches the page the first Enter opened:
// one page per instrument. The page tabs and the main window's title follow
// the page in front: the chart page's tab shows its instrument's code, its
// caption the page name and the instrument's name.
TEST_F(ProgramTest, EnterTwiceOnARowOfTheMarketQuoteTableReachesOnePageWhoseTabAndTitleFollowIt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_ENTER_TABLE=2"});
  EXPECT_EQ(0, status) << out;
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const std::string market = u("市场报价"), chart = u("技术分析-黄金9999");
  const std::string entered = "Quotation: Enter on AU9999 in the market quote table opened CChildFrame ";
  const std::vector<std::string> lines = {
      entered + "(another frame) whose CViewQuote shows AU9999 of 8 to page through\n",
      "Quotation: the page tabs show " + market + ", AU9999+*; the main window's title \"Quotation " + u("行情分析") +
          " - [" + chart + "]\"\n",
      "Quotation: the table's page tab clicked: Quotation: the page tabs show " + market +
          "+^*, AU9999; the main window's title \"Quotation " + u("行情分析") + " - [" + market + "]\"\n",
      entered + "(the frame the first Enter opened) whose CViewQuote shows AU9999 of 8 to page through\n",
      "Quotation: the page tabs show " + market + "^, AU9999+*; the main window's title \"Quotation " + u("行情分析") +
          " - [" + chart + "]\"\n",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = out.find(line, at);
    ASSERT_NE(std::string::npos, next) << line << "\n" << out.substr(at);
    at = next + line.size();
  }
}

// A new window (57613) is another technical-analysis page in front, of the
// instrument the page in front showed, its tab and the main window's title
// named by it; closing the pages brings the one behind to the front with its
// tab and title.
TEST_F(ProgramTest, TheNewWindowAndClosingPagesKeepTheTabsAndTheTitleWithThePageInFront) {
  int status = 0;
  const std::string out = Run(
      &status, {"QUOTATION_CHARTS=0", "QUOTATION_ENTER_TABLE=1", "QUOTATION_PAGE_COMMANDS=57613,40507,40507,40507"});
  EXPECT_EQ(0, status) << out;
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const std::string market = u("市场报价"), title = "Quotation: the main window's title \"Quotation " + u("行情分析");
  const std::vector<std::string> lines = {
      "Quotation: after page command 57613 the page in front \"" + u("技术分析-黄金9999") +
          "\" shows CViewQuote display 105/196614 of AU9999\n",
      "Quotation: the page tabs show " + market + ", AU9999, AU9999+*\n",
      title + " - [" + u("技术分析-黄金9999") + "]\"\n",
      "Quotation: page command 40507, the page closed\n",
      "Quotation: the page tabs show " + market + ", AU9999+*\n",
      title + " - [" + u("技术分析-黄金9999") + "]\"\n",
      "Quotation: page command 40507, the page closed\n",
      "Quotation: the page tabs show " + market + "+*\n",
      title + " - [" + market + "]\"\n",
      // the last page stays
      "Quotation: page command 40507, the page is open\n",
      "Quotation: the page tabs show " + market + "+*\n",
      title + " - [" + market + "]\"\n",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = out.find(line, at);
    ASSERT_NE(std::string::npos, next) << line << "\n" << out.substr(at);
    at = next + line.size();
  }
}

// A click on the market quote table's first row and a real Enter, which the
// message loop hands to the focused window as a user's key comes: the
// instrument's page opens and its trend pane shows the server's minutes.
// The page's pane asks for them itself: the pushes, which filled it when the
// key came early, have ended by then.
TEST_F(ProgramTest, ClickAndARealEnterInTheMarketQuoteTableShowTheInstrumentsTrend) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_KEYS=Enter", "QUOTATION_PAGE_PANES=1",
                    "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its trend pane"});
  EXPECT_EQ(0, status) << out;
  const size_t pressed = out.find("Quotation: the key Enter gave the main window ");
  ASSERT_NE(std::string::npos, pressed) << out;
  const std::string shown = "Quotation: page CViewQuote shows AU9999 in its trend pane, ";
  const size_t at = out.find(shown);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + shown.size()), 0) << out.substr(at, 100);
}

// F6 in the market quote table shows the user's own block in the market
// quote page: its table then holds the block's contracts with the
// server's prices.
TEST_F(ProgramTest, FSixInTheMarketQuoteTableShowsTheUsersOwnBlock) {
  mkdir((bin_ + "Block").c_str(), 0755);
  std::string block("\x78\x03\x00\x00", 4);  // 888
  block += std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6);
  block += std::string("\x01\x61", 2) + std::string("AGTD\0\0", 6);
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/自选板块.blk"), block));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_KEY=117"});
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("Quotation: the key 117 goes to the market quote table");
  ASSERT_NE(std::string::npos, at) << out;
  // the block's first row shows the server's price, from the table's
  // answer or from the pushes the market's table subscribed for all eight
  const std::string changed = "Quotation: the market quote table changed by ";
  size_t shown = out.find(changed, at);
  while (shown != std::string::npos && out.compare(shown + changed.size() + 4, 9, ", AUTD at") != 0)
    shown = out.find(changed, shown + 1);
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_GT(atof(out.c_str() + shown + changed.size() + 13), 100.0) << out.substr(shown, 80);
}

// F1 in the market quote table opens the detail page of the current row's
// instrument: its window makes the tick detail table by class name, which
// asks the server for the day's ticks and shows them a page at a time.
TEST_F(ProgramTest, FOneInTheMarketQuoteTableShowsTheTickDetailOfItsInstrument) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_TABLE_KEY=112"});
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("Quotation: the key 112 goes to the market quote table");
  ASSERT_NE(std::string::npos, at) << out;
  const std::string taken = "Quotation: the detail page's CGridTrendDetail of AU9999 took answer 0x0601, ";
  const size_t shown = out.find(taken, at);
  ASSERT_NE(std::string::npos, shown) << out;
  // the page of the last of the day's 241 ticks, in three column groups
  EXPECT_GT(atoi(out.c_str() + shown + taken.size()), 0) << out.substr(shown, 120);
  // the caption window above the table names the instrument
  const std::string caption = "Quotation: the detail page's caption reads \"";
  const size_t named = out.find(caption, at);
  ASSERT_NE(std::string::npos, named) << out;
  EXPECT_NE(std::string::npos, out.substr(named, out.find('\n', named) - named).find("[AU9999]\""))
      << out.substr(named, 200);
  // the detail page, shown the request twice from the market page, asks the
  // server for the ticks once
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  int asks = 0;
  for (size_t at = log.find("REQ 0x0601 28"); at != std::string::npos; at = log.find("REQ 0x0601 28", at + 1)) ++asks;
  EXPECT_EQ(1, asks) << log;
}

// The detail page given another instrument with the refresh flag (as a page
// that shows another instrument asks it) shows that instrument's ticks from
// the server, named by its caption and its window tab.
TEST_F(ProgramTest, TheDetailPageGivenAnotherInstrumentToRefreshShowsItsTicksFromTheServer) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_TABLE_KEY=112",
                                        "QUOTATION_DETAIL_CHANGE=AG9999"});
  EXPECT_EQ(0, status) << out;
  const size_t given = out.find("Quotation: the detail page is given AG9999 with the refresh flag\n");
  ASSERT_NE(std::string::npos, given) << out;
  const std::string taken = "Quotation: the detail page's CGridTrendDetail of AG9999 took answer 0x0601, ";
  const size_t shown = out.find(taken, given);
  ASSERT_NE(std::string::npos, shown) << out.substr(given);
  EXPECT_GT(atoi(out.c_str() + shown + taken.size()), 0) << out.substr(shown, 120);
  const std::string caption = "Quotation: the detail page's caption reads \"";
  const size_t named = out.find(caption, given);
  ASSERT_NE(std::string::npos, named) << out.substr(given);
  EXPECT_NE(std::string::npos, out.substr(named, out.find('\n', named) - named).find("[AG9999]\""))
      << out.substr(named, 200);
  const std::string tabs = "Quotation: the window tabs show ";
  const size_t at = out.rfind(tabs);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_EQ(platform::GbkToUtf8("市场报价, 明细表-白银9999*"),
            out.substr(at + tabs.size(), out.find('\n', at) - at - tabs.size()))
      << out.substr(given);
  // one ask for the ticks of each instrument
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  int asks = 0;
  for (size_t at = log.find("REQ 0x0601 28"); at != std::string::npos; at = log.find("REQ 0x0601 28", at + 1)) ++asks;
  EXPECT_EQ(2, asks) << log;
}

// On the Shanghai A shares the server serves on request, F1 in the market
// quote table opens the detail page of a share; it turns to the buy and sell
// detail, which shows the server's order-book snapshots, and its 选择日期
// opens the date dialog.
TEST_F(ProgramStocksTest, TheBuyAndSellDetailOfAShareShowsTheServersSnapshotsAndItsDateCommandOpensTheDateDialog) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_MARKET_KIND=1101", "QUOTATION_CLICK_TABLE=1",
                    "QUOTATION_TABLE_KEY=112", "QUOTATION_DETAIL_BOOK=1", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the detail page's CGridTrendDetail of 600000 took answer 0x0601, "))
      << out;
  const std::string book = "Quotation: the detail page's CGridHisBuySellOrder of 600000 took answer 0x0602, ";
  const size_t at = out.find(book);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + book.size()), 0) << "rows of the server's snapshots";
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv.log")).find("REQ 0x0602 36"));
  const size_t given = out.find("Quotation: the detail page's table window is given 26217\n", at);
  ASSERT_NE(std::string::npos, given) << out;
  // the closer of modal windows names them in UTF-8
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [选择日期]  closed with Cancel"), given))
      << out;
  // the page's caption names the shown day after the instrument
  EXPECT_NE(
      std::string::npos,
      out.find(platform::GbkToUtf8("Quotation: the detail page's caption reads \"浦江银行[600000]-今日买卖盘明细\"")))
      << out;
}

TEST_F(ProgramTest, TheFormulaManagersSearchWindowSearchesTheProgramsMapsAndGoesWithTheLibrary) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "FORMULARY_TRACE=1", "FORMULARY_TRACE_FIND=MA"});
  // The window comes from the library's own templates, its worker searches
  // the program's formula table (the formulas of a first start, five of
  // which hold "MA": MA, MACD, VOL's MA(VOL,5), KDJ's SMA, MATS), and the
  // window still open when the program ends is closed, its worker joined,
  // before the library goes.
  EXPECT_EQ(0, status) << out;
  const std::string found = "Formulary: search \"公式查找\" for \"MA\": 找到 5 个对象, 5 rows";
  EXPECT_TRUE(out.find(found) != std::string::npos || out.find(platform::GbkToUtf8(found)) != std::string::npos) << out;
}

TEST_F(ProgramPushTest, TheMarketQuotePageFollowsTheRealTimePushes) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << out;
  std::vector<int> prices;  // the server's AU9999 day
  std::ifstream trend(dir_.File("market/trend-AU9999.txt"));
  for (std::string line; std::getline(trend, line);)
    if (!line.empty() && line[0] != '#') prices.push_back(atoi(line.c_str()));
  ASSERT_EQ(241u, prices.size());
  // the table's answer holds minute 199; the pushes bring the minutes 200 to 240
  ASSERT_NE(prices[199], prices[240]);
  auto shown = [](int price) {
    char text[32];
    snprintf(text, sizeof text, "%d.%02d", price / 100, price % 100);
    return std::string(text);
  };
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table shows 8 rows, AU9999 at ")) << out;
  // after its answer the page subscribes the pushes of its eight rows, and
  // the server's pushes from then on change the rows
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t asked = log.find("REQ 0x0201");
  ASSERT_NE(std::string::npos, asked) << log;
  EXPECT_NE(std::string::npos, log.find("REQ 0x0A01 " + std::to_string(28 + 8 * 8), asked)) << log;
  // the newest change of the first row is the last push's price
  const std::string pushed = "Quotation: the market quote table changed by 0a01, AU9999 at ";
  const size_t newest = out.rfind("Quotation: the market quote table changed by ");
  const size_t last = out.rfind(pushed);
  ASSERT_NE(std::string::npos, last) << out;
  EXPECT_EQ(newest, last) << out;
  EXPECT_EQ(shown(prices[240]) + "\n",
            out.substr(last + pushed.size(), out.find('\n', last) + 1 - last - pushed.size()))
      << out;
  int changes = 0;
  for (size_t at = out.find(pushed); at != std::string::npos; at = out.find(pushed, at + 1)) ++changes;
  EXPECT_GE(changes, 10) << out;
}

// A page opened through its template asks the server through the page
// frame's send routine, on the program's quote session: the finance page's
// request goes out in the chart library's container, and the answer the
// main frame relays comes back through the page frame to the page view,
// which draws it.
TEST_F(ProgramStocksTest, AFinancePagesRequestLeavesOnTheProgramsSessionAndItsAnswerReachesTheView) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FINANCE_PAGE=600003"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the finance page of 600003 opened in CQVGraphicFinanceView\n"))
      << out;
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t container = log.find("CONTAINER ");
  const size_t request = log.find("REQ 0x0802 28");
  ASSERT_NE(std::string::npos, request) << log;
  EXPECT_LT(container, request) << log;
  EXPECT_NE(std::string::npos, out.find("Quotation: the finance answer came back to the page\n")) << out;
  const std::string drawn = "Quotation: finance charts of 600003 drawn, ";
  const size_t at = out.find(drawn);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GE(atoi(out.c_str() + at + drawn.size()), 1) << out.substr(at, 120);
  // the session still followed the pushes
  EXPECT_NE(std::string::npos, out.find("Quotation: prices pushed")) << out;
}

// The update check at start: a server's higher version starts the updater
// of the program folder with " 1"; the program still shows its page and
// closes in order, the check's worker joined.
TEST_F(ProgramTest, TheUpdateCheckAtStartStartsTheUpdaterOfAHigherServerVersionAndTheProgramEndsInOrder) {
  const std::string python = FindProgram("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not there";
  TempDir site;
  ASSERT_TRUE(WriteFile(site.File("update.ini"), "[Update]\nVERSION=3.991\n"));
  Program http;
  ASSERT_TRUE(http.Start(HttpServerCommand(python, site.Path()), {}, dir_.File("http.out")));
  const int port = HttpServerPort(dir_.File("http.out"), 10000);
  ASSERT_GT(port, 0) << ReadFile(dir_.File("http.out"));
  ASSERT_TRUE(
      WriteFile(bin_ + "update.ini", "[Update]\nVERSION=3.99\nIP=http://127.0.0.1:" + std::to_string(port) + "/\n"));
  const std::string record = dir_.File("vantor1.args");
  ASSERT_TRUE(WriteFile(bin_ + "Vantor1", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record +
                                              ".part\"\nmv \"" + record + ".part\" \"" + record + "\"\n"));
  chmod((bin_ + "Vantor1").c_str(), 0755);
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: screenshot of the main window: ")) << out;
  EXPECT_NE(std::string::npos, ReadFile(bin_ + "updatetmp.ini").find("VERSION=3.991"));
  // the updater's record is renamed into place once written whole
  std::string args;
  suitepaths::AwaitFile(
      record, [](const std::string& text) { return !text.empty(); }, 5000, &args);
  EXPECT_EQ("1\n", args);
}

// "立即启动" = "1": the end of start-up starts the trading client with the
// main window; its window, reported by 9997 and 9995, goes into the main
// frame's trading area: its X window becomes a child of the frame's X
// window, and goes back to the screen when the program ends.
TEST_F(ProgramTest, TheTradingClientStartedAtOnceGoesIntoTheTradingAreaOfTheMainFrame) {
  if (access("/usr/bin/xwininfo", X_OK) != 0) GTEST_SKIP() << "xwininfo is not there";
  char self[4096] = {0};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string name = strrchr(self, '/') + 1;
  ASSERT_TRUE(WriteFile(bin_ + "Setting/Orionel.ini", "[TRADE]\n立即启动=1\n"));
  ASSERT_TRUE(WriteFile(bin_ + "iconfig.ini", "[ICONFIG]\nTradeExeName=" + name + ".exe\nORDER=client.sh\n"));
  const std::string parents = dir_.File("parents.txt");
  // on the program's display (the test's own environment is headless)
  ASSERT_TRUE(WriteFile(bin_ + "client.sh", "#!/bin/sh\nPLATFORM_HEADLESS=0 QUOTATION_FAKE_TRADING_CLIENT='" + parents +
                                                "' exec '" + std::string(self) + "' \"$@\"\n"));
  chmod((bin_ + "client.sh").c_str(), 0755);
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_AWAIT_TRADING_WINDOW=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the trading client is started at once (1)\n")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the trading client's window is in the trading area\n")) << out;
  EXPECT_LT(out.find("Quotation: step 21 "), out.find("Quotation: the trading client is started at once")) << out;
  // the client's X window: first on the screen, then in the main frame's,
  // and back on the screen once the program has ended
  std::string lines;
  suitepaths::AwaitFile(
      parents,
      [](const std::string& text) {
        return text.find("(the root window)", text.find("Quotation")) != std::string::npos;
      },
      10000, &lines);
  const size_t root = lines.find("(the root window)");
  const size_t frame = lines.find("\"Quotation");
  EXPECT_NE(std::string::npos, root) << lines;
  EXPECT_NE(std::string::npos, frame) << lines;
  EXPECT_LT(root, frame) << lines;
  EXPECT_NE(std::string::npos, lines.find("(the root window)", frame)) << lines;
}

// The interval statistics of the technique menu: on a page without a
// K-line the dialog opens modally in its face of today's ticks.
TEST_F(ProgramTest, TheIntervalStatisticsCommandOpensTheTickStatisticsOnAPageWithoutAKLine) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30076"});
  EXPECT_EQ(0, status) << out;
  const size_t shown = out.find(platform::GbkToUtf8("区间统计] 区间统计: 起始时间 终止时间 分钟数目"));
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("大单阀值 closed with Cancel"))) << line;
  EXPECT_LT(shown, out.find("Quotation: page command 30076, the page is open")) << out;
}

// The interval statistics over the chart page's K-line: the dialog's face of
// the bars shows the figures of the server's bars in its frames.
TEST_F(ProgramTest, TheIntervalStatisticsOfTheChartPagesKLineShowTheFiguresOfItsBars) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30076"});
  EXPECT_EQ(0, status) << out;
  const size_t shown = out.find(platform::GbkToUtf8("Quotation: [黄金延期 区间统计] 起始时间 终止时间 起始价 "));
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  const std::string price = "[0-9]+\\.[0-9]{2}";
  EXPECT_TRUE(std::regex_search(
      line, std::regex(platform::GbkToUtf8("起始价 ") + price + platform::GbkToUtf8(" 最高价 ") + price +
                       platform::GbkToUtf8(" 最低价 ") + price + platform::GbkToUtf8(" 终止价 ") + price)))
      << line;
  EXPECT_TRUE(
      std::regex_search(line, std::regex(platform::GbkToUtf8("区间涨幅 -?") + price + "\\(-?" + price + "%\\)")))
      << line;
}

// "区间分析报表" over the interval report of the analysis page: the
// interval ranking's dialog starts from the report's range (the gold spot
// kind), not from an empty one.
TEST_F(ProgramTest, TheIntervalRankingDialogStartsFromTheIntervalReportsRange) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29924,29929", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  const size_t report =
      out.find(platform::GbkToUtf8("Quotation: the report \"区间分析-涨跌幅度\" over \"上海黄金\" ended"));
  ASSERT_NE(std::string::npos, report) << out;
  const size_t dialog = out.find(platform::GbkToUtf8("Quotation: [阶段排序] "), report);
  ASSERT_NE(std::string::npos, dialog) << out;
  const std::string line = out.substr(dialog, out.find('\n', dialog) - dialog);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("选择范围: 上海黄金 closed with Cancel"))) << line;
}

// "阶段排序" from the market quote page, which has no instrument of its
// own: the range is the two default markets, named although this server
// lists neither.
TEST_F(ProgramTest, ThePhaseSortFromTheQuotePageNamesItsDefaultRange) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29906"});
  EXPECT_EQ(0, status) << out;
  const size_t dialog = out.find(platform::GbkToUtf8("Quotation: [阶段排序] "));
  ASSERT_NE(std::string::npos, dialog) << out;
  const std::string line = out.substr(dialog, out.find('\n', dialog) - dialog);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("选择范围: 上证Ａ股,深证Ａ股 closed with Cancel")))
      << line;
}

// The analysis page an interval report opens is named on its tabs: the page
// tab shows the page's caption once the report named it, and the page has a
// window tab of its name.
TEST_F(ProgramTest, TheAnalysisPageOfAReportIsNamedOnItsPageTabAndItsWindowTab) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29924", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  const std::string first = platform::GbkToUtf8("市场报价");
  EXPECT_NE(std::string::npos, out.find("Quotation: the page tabs show " + first + ", " +
                                        platform::GbkToUtf8("报表分析-区间分析-涨跌幅度") + "+*\n"))
      << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the window tabs show " + first + ", " + platform::GbkToUtf8("报表分析") + "*\n"))
      << out;
}

// The analysis page of the hot blocks, its report not run (its dialog
// closed), has a page tab of its caption.
TEST_F(ProgramTest, TheAnalysisPageOfTheHotBlocksIsNamedOnItsPageTab) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29907"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: at the end the page tabs show " + platform::GbkToUtf8("市场报价") +
                                        ", AUTD, " + platform::GbkToUtf8("报表分析") + "+*\n"))
      << out;
}

// The help menu's tip of the day opens also while a page frame is in front
// (the page frame's command range takes the command first).
TEST_F(ProgramTest, TheTipOfTheDayOpensFromTheHelpMenuWithAPageInFront) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30031"});
  EXPECT_EQ(0, status) << out;
  const size_t tip = out.find(platform::GbkToUtf8("Quotation: [每日提示] "));
  ASSERT_NE(std::string::npos, tip) << out;
  EXPECT_LT(tip, out.find("Quotation: page command 30031, the page is open")) << out;
}

// A stored chart page (CViewQuote) of AUTD's K-line: its pane takes the
// page's chart commands: a moving-average group, a common indicator, the
// indicators' toggle; the K-line pane menu's pop-ups are filled for it.
TEST_F(ProgramTest, TheChartPagesKLinePaneTakesTheIndicatorAndChartCommands) {
  // a K-line request of AUTD (0x6101, daily) on the chart page
  ASSERT_TRUE(program_test_pages::WriteUserPage(
      bin_, platform::GbkToUtf8("[K线页面]\r\n页面ID=29900\r\n描述=K线\r\n"), platform::GbkToUtf8("K线页面"),
      program_test_pages::OneViewPage(105, 0x30006, 0x6101, "AUTD", "CViewQuote")));
  // an indicator-chart set of the favourites
  const std::string profile = bin_ + "Setting/Orionel.ini";
  ASSERT_TRUE(WriteFile(profile, ReadFile(profile) + "\r\n[我的收藏夹]\r\n两图=RSI;KDJ\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("K线页面"),
                                        "QUOTATION_PAGE_COMMANDS=28858,28751,28751"});
  EXPECT_EQ(0, status) << out;
  // the set of the favourites becomes the regions under the price region
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8(
                "Quotation: the K-line pane took command 4096: KLINE,MA,净值 | RSI | KDJ, 1 hidden\n")))
      << out;
  // the indicators of the price region hidden, then shown again
  const size_t hidden = out.find(
      platform::GbkToUtf8("Quotation: the K-line pane took command 28751: KLINE,MA,净值 | RSI | KDJ, 2 hidden\n"));
  ASSERT_NE(std::string::npos, hidden) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8(
                         "Quotation: the K-line pane took command 28751: KLINE,MA,净值 | RSI | KDJ, 0 hidden\n"),
                     hidden))
      << out;
}

// A stored chart page opened by its name as its page tab opens it (while
// the page is built no request leaves): its K-line pane still shows the
// server's bars, which its frame asks for once the page stands.
TEST_F(ProgramTest, AChartPageOpenedByItsNameAsItsTabOpensItShowsTheServersBars) {
  ASSERT_TRUE(program_test_pages::WriteUserPage(
      bin_, platform::GbkToUtf8("[K线页面]\r\n页面ID=29900\r\n描述=K线\r\n"), platform::GbkToUtf8("K线页面"),
      program_test_pages::OneViewPage(105, 0x30006, 0x6101, "AUTD", "CViewQuote")));
  int status = 0;
  const std::string shown = "page CViewQuote shows AUTD in its K-line pane, ";
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("K线页面"),
                                        "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=" + shown});
  EXPECT_EQ(0, status) << out;
  const size_t opened = out.find(platform::GbkToUtf8("Quotation: page K线页面 opened from its page file"));
  ASSERT_NE(std::string::npos, opened) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: " + shown, opened)) << out;
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
}

// A first start in an empty folder: the formula library enters the chart's
// indicators as the common ones, in their order (MA, VOL, MACD, KDJ, OPI),
// and the K-line page's common indicator commands show them.
TEST_F(ProgramTest, AFirstStartGivesTheKLinePageTheCommonIndicatorsOfTheChart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(program_test_pages::WriteUserPage(
      bin_, platform::GbkToUtf8("[K线页面]\r\n页面ID=29900\r\n描述=K线\r\n"), platform::GbkToUtf8("K线页面"),
      program_test_pages::OneViewPage(105, 0x30006, 0x6101, "AUTD", "CViewQuote")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("K线页面"),
                                        "QUOTATION_PAGE_COMMANDS=28830,28832,28828"});
  EXPECT_EQ(0, status) << out;
  // 28830 is the fourth common indicator (KDJ), 28832 lies beyond the five
  // and changes nothing, 28828 is the second (VOL)
  const std::string head = "Quotation: the K-line pane took command ";
  const size_t kdj = out.find(platform::GbkToUtf8(head + "28830: KLINE,MA,净值 | KDJ | MACD, 1 hidden\n"));
  ASSERT_NE(std::string::npos, kdj) << out;
  const size_t beyond = out.find(platform::GbkToUtf8(head + "28832: KLINE,MA,净值 | KDJ | MACD, 1 hidden\n"), kdj);
  ASSERT_NE(std::string::npos, beyond) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8(head + "28828: KLINE,MA,净值 | VOL | MACD, 1 hidden\n"), beyond))
      << out;
}

// The first pages are page frames of their templates and take the menus'
// commands as every page frame does: with the chart page in front the
// disconnect command closes the quote session and leaves the chart page
// showing its instrument's K-line; File New brings the market quote page to
// the front, whose connect command connects the session again.
TEST_F(ProgramTest, TheFirstPagesTakeTheMenusConnectionCommandsAndFileNew) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=30016,57600,30015"});
  EXPECT_EQ(0, status) << out;
  const size_t connected = out.find("Quotation: connecting to 127.0.0.1:");
  ASSERT_NE(std::string::npos, connected) << out;
  const size_t closed = out.find(
      "Quotation: page command 30016 is enabled\nQuotation: a page command closed the quote "
      "session\nQuotation: page command 30016, the page is open\n");
  ASSERT_NE(std::string::npos, closed) << out;
  EXPECT_LT(connected, closed) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: after page command 30016 the page in front "
                                         "\"技术分析-走势图与K线图\" shows CViewQuote display 105/")))
      << out;
  EXPECT_NE(std::string::npos, out.find(" shows CViewQuote display 105/196614 of AUTD\n")) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8(
                "Quotation: after page command 57600 the page in front \"市场报价\" shows CViewReport display ")))
      << out;
  // the market quote page connects again
  const size_t again = out.find("Quotation: page command 30015 is enabled\n");
  ASSERT_NE(std::string::npos, again) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: connecting to 127.0.0.1:", again)) << out;
}

namespace program_test_side_panel {

// The lines of a run's output that begin with `head`.
std::vector<std::string> LinesOf(const std::string& out, const std::string& head) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, head.size(), head) == 0) lines.push_back(line.substr(head.size()));
  return lines;
}

}  // namespace program_test_side_panel

// The right panel's menu of a share's chart page: each right click opens it
// with the items the panel offers for the share's market enabled and the
// sub-page shown checked; an item taken shows its table or chart in the
// panel's lower page, and taking the item shown again gives its content the
// quote form's place.
TEST_F(ProgramStocksTest, TheRightPanelsMenuSwitchesThePanelsLowerPageToTheChosenTableOrChart) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613",
                                        "QUOTATION_PAGE_CODES=600000", "QUOTATION_RIGHT_PANEL_PICKS=2,3,3"});
  EXPECT_EQ(0, status) << out;
  using program_test_side_panel::LinesOf;
  // a share's panel offers every sub-page of the menu; the ticks first
  EXPECT_EQ((std::vector<std::string>{"40001 checked, 40002, 40003, 40004, 40034, 40030, 40032, 40008",
                                      "40001, 40002 checked, 40003, 40004, 40034, 40030, 40032, 40008",
                                      "40001, 40002, 40003 checked, 40004, 40034, 40030, 40032, 40008"}),
            LinesOf(out, "Quotation: the right panel's menu on CViewRight: "))
      << out;
  // 分价图, then 走势图; 走势图 again switches its quote form instead
  EXPECT_EQ((std::vector<std::string>{"40002, its pane shows tab 40002", "40003, its pane shows tab 40003"}),
            LinesOf(out, "Quotation: the right view selected panel "))
      << out;
  EXPECT_EQ((std::vector<std::string>{"40003 has its quote form hidden"}),
            LinesOf(out, "Quotation: the right-bottom pane's tab "))
      << out;
  EXPECT_EQ(3u, LinesOf(out, "Quotation: a right click on the right panel's CViewRight opened 1 menu, item ").size())
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// A gold instrument's panel offers the ticks, the price ladder and the
// trend only: the other items of its menu are grayed and cannot be taken,
// so the third item taken is the trend.
TEST_F(ProgramTest, TheRightPanelsMenuOffersTheSubPagesOfTheInstrumentsMarketOnly) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613", "QUOTATION_PAGE_CODES=AU9999",
                    "QUOTATION_RIGHT_PANEL_PICKS=2,3", "QUOTATION_RIGHT_ANSWERS=3"});
  EXPECT_EQ(0, status) << out;
  using program_test_side_panel::LinesOf;
  EXPECT_EQ((std::vector<std::string>{"40001 checked, 40002, 40003, 40004 grayed, 40034 grayed, 40030 grayed, "
                                      "40032 grayed, 40008 grayed",
                                      "40001, 40002 checked, 40003, 40004 grayed, 40034 grayed, 40030 grayed, "
                                      "40032 grayed, 40008 grayed"}),
            LinesOf(out, "Quotation: the right panel's menu on CViewRight: "))
      << out;
  EXPECT_EQ((std::vector<std::string>{"40002, its pane shows tab 40002", "40003, its pane shows tab 40003"}),
            LinesOf(out, "Quotation: the right view selected panel "))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
  // the price ladder asks the server for the day's ticks
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  EXPECT_NE(std::string::npos, log.find("REQ 0x0601")) << log;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// A right click on the market table, as the user gives it on the grid that
// fills the page, opens the page's menu there.
TEST_F(ProgramTest, ARightClickOnTheMarketTableOpensItsMenu) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_MENU=0"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: a right click on the page CViewReport opened 1 menu, closed"))
      << out;
}

// The index pages' menu (大盘分析): the index display given to the chart
// page is shown by the technical-analysis page it opens in front, whose
// panes are made for it; a right click on that page opens the menu with the
// display shown checked, and an item taken there shows its display.
TEST_F(ProgramTest, ARightClickOnAnIndexDisplayOpensTheIndexMenuWithTheDisplayShownChecked) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613,28466", "QUOTATION_PAGE_MENU=0,3,0"});
  EXPECT_EQ(0, status) << out;
  using program_test_side_panel::LinesOf;
  // 上证走势 (kind 17) checked; the third item, 上证领先指标, shows kind 18
  EXPECT_EQ((std::vector<std::string>{"26036, checked 28466", "26036, checked 28466", "26036, checked 28467"}),
            LinesOf(out, "Quotation: the page CViewQuote shows its pane menu "))
      << out;
  // (the display the item chose is shown once the page has taken its
  // command, by the next click)
  const std::vector<std::string> clicks =
      LinesOf(out, "Quotation: a right click on the page CViewQuote opened 1 menu, ");
  ASSERT_EQ(3u, clicks.size()) << out;
  EXPECT_EQ("closed; it shows display 17", clicks[0]);
  EXPECT_EQ(0u, clicks[1].find("an item taken")) << clicks[1];
  EXPECT_EQ("closed; it shows display 18", clicks[2]);
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The menus' keys in the real program: each gives the main window the
// command of its menu item, which the page in front carries out; the keys a
// page takes itself give no command.
TEST_F(ProgramTest, TheMenusKeysGiveTheirItemsCommands) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_KEYS=Ctrl+X,Shift+F1,Shift+F1,Ctrl+F6,Ctrl+F6,Ctrl+P,F5,Ctrl+X"});
  EXPECT_EQ(0, status) << out;
  const char* const told[] = {
      "the key Ctrl+X gave the main window the command 29797 checked, the line-study bar shows, context help off",
      "the key Shift+F1 gave the main window the command 57669, the line-study bar shows, context help on",
      "the key Shift+F1 gave the main window the command 57669, the line-study bar shows, context help off",
      "the key Ctrl+F6 gave the main window the command 27332 checked,",
      "the key Ctrl+F6 gave the main window the command 27332,",
      "the key Ctrl+P gave the main window the command 26233,",
      "the key F5 gave the main window no command,",
      "the key Ctrl+X gave the main window the command 29797, the line-study bar hidden",
  };
  size_t at = 0;
  for (const char* line : told) {
    const size_t found = out.find(std::string("Quotation: ") + line, at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found + 1;
  }
  // the buy and sell detail of the table's row is what the page shows then
  const size_t detail = out.find("Quotation: the key Ctrl+P");
  const std::string line = out.substr(detail, out.find('\n', detail) - detail);
  EXPECT_NE(std::string::npos, line.find("the page displays 104")) << line;
}

// Real keys on the chart page after a click in its K-line view, which
// leaves the focus there, so that the message loop hands the keys to it: F5
// turns the view to the instrument's trend (the server's
// minutes fill it) and back to the day K-line, F8 steps the K-line to the
// week (the server's weekly bars), and Escape, which nothing of the page
// takes, brings the next page, the market quote page, to the front.
TEST_F(ProgramTest, RealKeysOnTheChartPageTurnItsKLineViewStepItsPeriodAndEscapeBringsTheNextPage) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KEYS_CLICK=1", "QUOTATION_KEYS=F5,F5,F8,Escape"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the click on the page view CViewQuote left the focus in CViewQuote (the page view)"))
      << out;
  const std::string chart = "in front \"" + platform::GbkToUtf8("技术分析-走势图与K线图") + "\"";
  const std::string quotes = "in front \"" + platform::GbkToUtf8("市场报价") + "\"";
  const std::string told[] = {
      "the key F5 gave the main window no command, the line-study bar hidden, context help off, the page displays "
      "96, " +
          chart,
      "the key F5 gave the main window no command, the line-study bar hidden, context help off, the page displays 105 "
      "of period 6, " +
          chart,
      "the key F8 gave the main window no command, the line-study bar hidden, context help off, the page displays 105 "
      "of period 7, " +
          chart,
      "the key Escape gave the main window no command, the line-study bar hidden, context help off, the page "
      "displays ",
  };
  size_t at = 0;
  for (const std::string& line : told) {
    const size_t found = out.find("Quotation: " + line, at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found + 1;
  }
  const std::string escaped = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, escaped.find(quotes)) << escaped;
  // what the K-line view showed on the way
  const std::string trend = "Quotation: the chart page's K-line view shows the trend of AUTD, ";
  const size_t shown = out.find(trend);
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_GT(atoi(out.c_str() + shown + trend.size()), 0) << out.substr(shown, 100);
  const std::string week = "Quotation: K-line chart of AUTD drawn in period 7, ";
  const size_t weekly = out.find(week);
  ASSERT_NE(std::string::npos, weekly) << out;
  EXPECT_GT(atoi(out.c_str() + weekly + week.size()), 0) << out.substr(weekly, 100);
}

// F1 and F2 pressed on the chart page: the K-line view (in front at the
// start, or clicked) and the trend view above it (clicked first, which
// takes the keys) hand their key to the detail page, which shows the
// instrument's trade detail of the chart (the day's bars of a K-line, the
// ticks of a trend) or its price table with the server's rows.
TEST_F(ProgramTest, FOneAndFTwoOnTheChartPageShowTheInstrumentsDetailTables) {
  const struct {
    std::vector<std::string> env;
    const char* key;
    const char* display;
    const char* table;
  } cases[] = {{{"QUOTATION_KEYS=F1"}, "F1", "101", "CGridTechDetail"},
               {{"QUOTATION_KEYS_CLICK=1", "QUOTATION_KEYS=F2"}, "F2", "98", "CGridSpread"},
               {{"QUOTATION_KEYS_CLICK=trend", "QUOTATION_KEYS=F1"}, "F1", "97", "CGridTrendDetail"},
               {{"QUOTATION_KEYS_CLICK=trend", "QUOTATION_KEYS=F2"}, "F2", "98", "CGridSpread"}};
  size_t seen = 0;  // the output file keeps the runs before
  for (const auto& c : cases) {
    int status = 0;
    ForgetLastPages();  // each start shows the chart page in front
    const std::string all = Run(&status, c.env);
    const std::string out = all.substr(std::min(seen, all.size()));
    seen = all.size();
    EXPECT_EQ(0, status) << out;
    if (c.env.size() > 1 && c.env[0] == "QUOTATION_KEYS_CLICK=trend")
      EXPECT_NE(std::string::npos,
                out.find("Quotation: the click on the page view CViewCutPage left the focus in CViewCutPage (the "
                         "page view)"))
          << out;
    const std::string told = std::string("Quotation: the key ") + c.key + " gave the main window no command";
    const size_t at = out.find(told);
    ASSERT_NE(std::string::npos, at) << c.key << "\n" << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(std::string("the page displays ") + c.display + ", in front \"" +
                                           platform::GbkToUtf8("明细表-黄金延期") + "\""))
        << line;
    const std::string taken = std::string("Quotation: the detail page's ") + c.table + " of AUTD took answer ";
    const size_t answer = out.find(taken);
    ASSERT_NE(std::string::npos, answer) << c.key << "\n" << out;
    EXPECT_EQ(std::string::npos, out.substr(answer, out.find('\n', answer) - answer).find(", 0 rows"))
        << out.substr(answer, 100);
  }
}

// F6 on the chart page lists the user's own block on the market quote page,
// which comes to the front with the block's rows.
TEST_F(ProgramTest, FSixOnTheChartPageBringsTheMarketQuotePageListingTheUsersOwnBlock) {
  mkdir((bin_ + "Block").c_str(), 0755);
  std::string block("\x78\x03\x00\x00", 4);  // 888
  block += std::string("\x01\x61", 2) + std::string("AGTD\0\0", 6);
  block += std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6);
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/自选板块.blk"), block));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KEYS=F6"});
  EXPECT_EQ(0, status) << out;
  const size_t at = out.find("Quotation: the key F6 gave the main window no command");
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find("the page displays 130, in front \"" + platform::GbkToUtf8("市场报价") + "\""))
      << line;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: the market quote table took its own real-time answer, first row AGTD"))
      << out;
}

// '+' and '-' pressed on the chart page turn the right panel's strip to its
// next and previous tab, round from the last to the first and back; the
// page keeps showing its K-line.
TEST_F(ProgramTest, PlusAndMinusOnTheChartPageTurnTheRightPanelsTabs) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_KEYS=ADD,ADD,MINUS"});
  EXPECT_EQ(0, status) << out;
  const struct {
    const char* key;
    unsigned code;
    const char* tab;
  } presses[] = {{"ADD", 107, "值"}, {"ADD", 107, "笔"}, {"MINUS", 189, "值"}};
  size_t at = 0;
  for (const auto& p : presses) {
    const std::string turned =
        "Quotation: the right view's key " + std::to_string(p.code) + " turned its strip to tab ";
    const size_t found = out.find(turned, at);
    ASSERT_NE(std::string::npos, found) << p.key << "\n" << out.substr(at);
    const std::string line = out.substr(found, out.find('\n', found) - found);
    EXPECT_NE(std::string::npos, line.find("\"" + platform::GbkToUtf8(p.tab) + "\"")) << line;
    const std::string told = std::string("Quotation: the key ") + p.key + " gave the main window no command";
    at = out.find(told, found);
    ASSERT_NE(std::string::npos, at) << p.key << "\n" << out.substr(found);
    EXPECT_NE(std::string::npos, out.substr(at, out.find('\n', at) - at).find("the page displays 105 of period 6"));
  }
}

// The period commands of the menus set their period on the K-line of the
// page in front: on the chart page its K-line view takes it in place (no
// page opens); from the market quote table the current row's technical
// analysis opens first (in its page of the page style) and then takes it,
// and the next command sets its period there.
TEST_F(ProgramTest, ThePeriodCommandsSetTheirPeriodOnTheKLineOfThePageInFront) {
  const struct {
    std::vector<std::string> env;
    const char* style;
    const char* after29861;
    const char* after29855;
    const char* tabs;
    const char* drawn;  // the chart page's trace of the bars of the last period
  } cases[] = {
      {{"QUOTATION_PAGE_COMMANDS=29861,29855"},
       nullptr,
       "\"技术分析-走势图与K线图\" shows CViewQuote display 105/196615 of AUTD",
       "\"技术分析-走势图与K线图\" shows CViewQuote display 105/196609 of AUTD",
       "市场报价, AUTD+*",
       "Quotation: K-line chart of AUTD drawn in period 1, "},
      {{"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
        "QUOTATION_PAGE_COMMANDS=29861,29855"},
       "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n",
       "\"技术分析-黄金9999\" shows CViewQuote display 105/196615 of AU9999",
       "\"技术分析-黄金9999\" shows CViewQuote display 105/196609 of AU9999",
       "市场报价, AU9999+*",
       nullptr},
  };
  size_t before = 0;
  for (const auto& c : cases) {
    if (c.style) ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", c.style));
    ForgetLastPages();  // each case starts with the pages of a first start
    int status = 0;
    // the runs write one output file, each after the one before
    const std::string all = Run(&status, c.env);
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << out;
    size_t at = 0;
    for (const auto& [id, expected] : {std::pair<int, const char*>{29861, c.after29861}, {29855, c.after29855}}) {
      at = out.find("after page command " + std::to_string(id) + " the page in front ", at);
      ASSERT_NE(std::string::npos, at) << id << "\n" << out;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(expected))) << line;
      const size_t tabs = out.find("Quotation: the page tabs show ", at);
      ASSERT_NE(std::string::npos, tabs) << out;
      EXPECT_EQ("Quotation: the page tabs show " + platform::GbkToUtf8(c.tabs),
                out.substr(tabs, out.find('\n', tabs) - tabs));
    }
    if (!c.drawn) continue;
    const size_t drawn = out.find(c.drawn);
    ASSERT_NE(std::string::npos, drawn) << out;
    EXPECT_GT(atoi(out.c_str() + drawn + strlen(c.drawn)), 30) << out.substr(drawn, 100);
  }
}

// Page style 1 opens no chart page of its own: 技术分析 (30023) and 分时走势
// (30024) on the market quote table's current row open the instrument's
// page, whose K-line or trend pane asks the server for its data and shows
// it.
TEST_F(ProgramTest, TheChartCommandsOfTheQuoteTablesRowAskTheServerForThePanesData) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  const struct {
    const char* command;
    const char* pane;
    const char* request;  // the pane's own request in the server's log
    int least;            // bars or minutes at least
  } cases[] = {{"30023", "K-line pane, ", "REQ 0x0402 44", 80}, {"30024", "trend pane, ", "REQ 0x0301 28", 1}};
  size_t before = 0;
  for (const auto& c : cases) {
    ForgetLastPages();  // each case starts with the pages of a first start
    int status = 0;
    const std::string all =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                      std::string("QUOTATION_PAGE_COMMANDS=") + c.command, "QUOTATION_PAGE_PANES=1",
                      std::string("QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its ") + c.pane});
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << c.command << "\n" << out;
    const size_t opened = out.find(std::string("after page command ") + c.command + " the page in front ");
    ASSERT_NE(std::string::npos, opened) << c.command << "\n" << out;
    const std::string shown = std::string("Quotation: page CViewQuote shows AU9999 in its ") + c.pane;
    const size_t at = out.find(shown, opened);
    ASSERT_NE(std::string::npos, at) << c.command << "\n" << out;
    EXPECT_GE(atoi(out.c_str() + at + shown.size()), c.least) << out.substr(at, 120);
    if (c.least > 1) {
      int count = 0;
      unsigned first = 0, last = 0;
      ASSERT_EQ(3, sscanf(out.c_str() + at + shown.size(), "%d bars from %u to %u", &count, &first, &last))
          << out.substr(at, 120);
      EXPECT_LT(first, last) << out.substr(at, 120);
    }
    const std::string log = ReadFile(dir_.File("quotesrv.log"));
    EXPECT_NE(std::string::npos, log.find(c.request)) << c.command << "\n" << log;
  }
}

// On the instrument's trend page that 分时走势 opened, the tick chart, the
// multi-day trend and the Gann tools switch the page in place: each asks
// the server for its own data and shows the server's answer (the ticks,
// every day asked for, the tools laid out from the previous close).
TEST_F(ProgramTest, TheTrendPagesSwitchesAskTheServerForTheirData) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  const struct {
    const char* command;
    const char* shown;    // what the page shows of the server's answer
    const char* request;  // the pane's own request in the server's log, if any
  } cases[] = {
      {"30049", "tick chart, 241 ticks", "REQ 0x0305 28"},
      {"29950", "trend pane, 3 days before today, 964 points", "REQ 0x0304 40\nREQ 0x0304 40\nREQ 0x0304 40\n"},
      {"30087", "Gann square, starting at 598.80", nullptr},
      {"30088", "Gann hexagon, starting at 598.80", nullptr},
  };
  size_t before = 0;
  for (const auto& c : cases) {
    ForgetLastPages();  // each case starts with the pages of a first start
    int status = 0;
    const std::string all =
        Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                      std::string("QUOTATION_PAGE_COMMANDS=30024,") + c.command, "QUOTATION_PAGE_PANES=2",
                      "QUOTATION_PANES_SHOWING=page CViewQuote shows AU9999 in its "});
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << c.command << "\n" << out;
    EXPECT_NE(std::string::npos, out.find(std::string("Quotation: page command ") + c.command + " is enabled"))
        << c.command << "\n"
        << out;
    const size_t switched = out.find(std::string("Quotation: page command ") + c.command + ", the page is open");
    ASSERT_NE(std::string::npos, switched) << c.command << "\n" << out;
    EXPECT_NE(std::string::npos,
              out.find(std::string("Quotation: page CViewQuote shows AU9999 in its ") + c.shown + "\n",
                       out.rfind("Quotation: page command ", switched)))
        << c.command << "\n"
        << out;
    if (c.request) {
      // asked once the page switched, after the trend's minutes
      const std::string log = ReadFile(dir_.File("quotesrv.log"));
      const size_t minutes = log.find("REQ 0x0301 28\nCONTAINER ");
      EXPECT_NE(std::string::npos, log.find(c.request, minutes == std::string::npos ? 0 : minutes)) << c.command << "\n"
                                                                                                    << log;
    }
  }
}

// A page opened for an instrument while the chart page is open but not in
// front (a new window in front, which takes the chart page's instrument),
// or after the chart page was closed (the keyboard wizard's instrument),
// asks for its own data on the pages' road and shows the server's answer.
TEST_F(ProgramTest, APageOpenedBesideOrAfterTheChartPageAsksTheServerForItsData) {
  const struct {
    const char* command;
    const char* why;
    const char* dragged;  // the instrument the wizard hands the page, if any
    const char* shown;
  } cases[] = {{"57613", "a new window in front of the chart page", nullptr, "AUTD in its K-line pane, "},
               {"40507", "the chart page closed", "AGTD", "AGTD in its trend pane, "}};
  size_t before = 0;
  for (const auto& c : cases) {
    ForgetLastPages();  // each case starts with the pages of a first start
    int status = 0;
    std::vector<std::string> env = {std::string("QUOTATION_PAGE_COMMANDS=") + c.command, "QUOTATION_PAGE_PANES=1",
                                    std::string("QUOTATION_PANES_SHOWING=page CViewQuote shows ") + c.shown};
    if (c.dragged) env.push_back(std::string("QUOTATION_DRAG_CODE=") + c.dragged);
    const std::string all = Run(&status, env);
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << c.why << "\n" << out;
    size_t from = out.find(std::string("Quotation: page command ") + c.command + ", the page ");
    ASSERT_NE(std::string::npos, from) << c.why << "\n" << out;
    if (c.dragged) {
      from = out.find(std::string("Quotation: the dragged ") + c.dragged + " went to the page (answer ");
      ASSERT_NE(std::string::npos, from) << c.why << "\n" << out;
      const std::string line = out.substr(from, out.find('\n', from) - from);
      EXPECT_NE(std::string::npos, line.find(std::string("page in front shows ") + c.dragged)) << c.why << "\n" << line;
    }
    const std::string shown = std::string("Quotation: page CViewQuote shows ") + c.shown;
    const size_t at = out.find(shown, from);
    ASSERT_NE(std::string::npos, at) << c.why << "\n" << out;
    EXPECT_GT(atoi(out.c_str() + at + shown.size()), 0) << c.why << "\n" << out.substr(at, 100);
  }
}

// A new window (57613) of the chart page shows the chart page's instrument
// with the K-line its bars come in for; F5 there turns it to the trend, which
// shows the server's minutes. Without an instrument in front (the market
// quote table) the new window stays empty.
TEST_F(ProgramTest, TheNewWindowShowsTheInstrumentInFrontAndItsF5TurnsToTheTrend) {
  int status = 0;
  std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=57613", "QUOTATION_KEYS=F5", "QUOTATION_PAGE_PANES=1"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find("Quotation: after page command 57613 the page in front \"" +
                     platform::GbkToUtf8("技术分析-黄金延期") + "\" shows CViewQuote display 105/196614 of AUTD\n"))
      << out;
  // only F5 turns the new window to the trend
  const std::string shown = "Quotation: page CViewQuote shows AUTD in its trend pane, ";
  const size_t at = out.find(shown);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_EQ(241, atoi(out.c_str() + at + shown.size())) << out.substr(at, 100);
  const size_t length = out.size();
  ForgetLastPages();  // the market quote page of a first start in front
  out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=57613"}).substr(length);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: after page command 57613 the page in front \"" +
                                        platform::GbkToUtf8("技术分析") + "\" shows CViewQuote display 0/0 of \n"))
      << out;
}

// The user's own block, which no run has written yet: Insert on the chart
// page, and the menu's command on it, add the page's instrument to the
// block's file, which the command makes; the user block page of the menu
// then lists it with the server's price. The table takes its own answer
// though its frame asked after it, and subscribes the pushes of its row, not
// those of the market table it showed before.
TEST_F(ProgramTest, InsertAndTheMenuAddThePagesInstrumentToTheUsersOwnBlockWhichItsPageThenLists) {
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n"));
  const std::string path = bin_ + platform::GbkToUtf8("Block/自选板块.blk");
  const std::string written =
      std::string("\x78\x03\x00\x00", 4) + std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6);
  int status = 0;
  std::string out = Run(&status, {"QUOTATION_KEYS=Insert"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the key Insert gave the main window")) << out;
  EXPECT_EQ(written, ReadFile(path)) << out;

  ASSERT_EQ(0, unlink(path.c_str()));
  ForgetLastPages();  // the chart page of a first start in front again
  out = Run(&status, {"QUOTATION_PAGE_COMMANDS=30008,29832"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(written, ReadFile(path)) << out;
  // the user block page: the table of a block request (kind 130)
  const size_t page = out.find("Quotation: after page command 29832 the page in front ");
  ASSERT_NE(std::string::npos, page) << out;
  EXPECT_NE(std::string::npos, out.find("shows CViewReport display 130/", page)) << out.substr(page, 200);
  // its first row, the block's one contract, with the server's price
  const std::string changed = "Quotation: the market quote table changed by ";
  size_t shown = out.find(changed, page);
  while (shown != std::string::npos && out.compare(shown + changed.size() + 4, 9, ", AUTD at") != 0)
    shown = out.find(changed, shown + 1);
  ASSERT_NE(std::string::npos, shown) << out;
  EXPECT_GT(atof(out.c_str() + shown + changed.size() + 13), 100.0) << out.substr(shown, 80);
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table took its own real-time answer, first row "
                                        "AUTD, and subscribed the pushes of 1 rows",
                                        page))
      << out.substr(page);
}

// "所属板块..." on the chart page: the window of the blocks that hold the
// page's instrument, the user's own block first, each with the number of
// its instruments that the market knows (a code no market lists is not
// counted); a second command shows the same window again.
TEST_F(ProgramTest, TheBlocksCommandShowsTheWindowOfTheBlocksThatHoldThePagesInstrument) {
  mkdir((bin_ + "Block").c_str(), 0755);
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n"));
  const std::string magic("\x78\x03\x00\x00", 4);
  auto entry = [](const char* code) { return std::string("\x01\x61", 2) + std::string(code, 6); };
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/自选板块.blk"), magic + entry("AUTD\0\0")));
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/贵金属.blk"),
                        magic + entry("AGTD\0\0") + entry("AUTD\0\0") + entry("ZZZZ\0\0")));
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/白银.blk"), magic + entry("AGTD\0\0")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=30056,30056"});
  EXPECT_EQ(0, status) << out;
  const std::string shown =
      platform::GbkToUtf8("Quotation: the window \"黄金延期(AUTD)所属板块\" is shown and lists 自选板块 1, 贵金属 2\n");
  const size_t first = out.find(shown);
  ASSERT_NE(std::string::npos, first) << out;
  EXPECT_NE(std::string::npos, out.find(shown, first + 1)) << out;
}

// "设置显示字段" of the market quote table's header menu: the field dialog
// lists the table's fields under its group, the gold table's built-in set,
// which the group file of a first run does not hold.
TEST_F(ProgramTest, TheMarketQuoteTablesFieldCommandListsTheTablesFieldsInTheFieldDialog) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_COMMAND=27442", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  const std::string opened = platform::GbkToUtf8("Quotation: the field dialog opened on the group \"黄金\" with ");
  const size_t at = out.find(opened);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + opened.size()), 10) << out.substr(at, 200);
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(": 信息地雷, 代码, 名称, "))) << line;
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(", 现价, "))) << line;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [显示字段] "), at)) << out;
}

// The user takes "现量" out of the gold table's fields in the field dialog
// and presses OK: the table drops the column at once, and the next start
// shows the edited set; a first run shows the built-in set.
TEST_F(ProgramTest, AnEditOfTheGoldTablesFieldsAppliesAndSurvivesARestart) {
  const std::string columns = "Quotation: the market quote table's columns: ";
  auto shown = [&columns](const std::string& out, size_t from = 0) {
    const size_t at = out.find(columns, from);
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  };
  const std::string volume = platform::GbkToUtf8(", 现量, ");
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_COMMAND=27442",
                                        platform::GbkToUtf8("QUOTATION_FIELD_DIALOG=现量")});
  EXPECT_EQ(0, status) << out;
  const std::string before = shown(out);
  EXPECT_NE(std::string::npos, before.find(volume)) << out;
  const size_t command = out.find("Quotation: the market quote table takes the command 27442");
  ASSERT_NE(std::string::npos, command) << out;
  const std::string after = shown(out, command);
  ASSERT_FALSE(after.empty()) << out.substr(command);
  EXPECT_EQ(std::string::npos, after.find(volume)) << after;
  EXPECT_NE(std::string::npos, after.find(platform::GbkToUtf8(", 持仓量, "))) << after;
  // the output of the next start follows that of the first
  const std::string next = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status);
  const std::string again = shown(next, out.size());
  EXPECT_EQ(after, again);
}

// Technical-analysis pages all go by the page name "技术分析": each one's
// window tab is told apart by its instrument, so a second such page has a
// tab of its own (a new window of a page shows the page's instrument and
// has a tab of its own under the same name).
TEST_F(ProgramTest, EachTechnicalAnalysisPageHasAWindowTabNamedWithItsInstrument) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=30023,57613", "QUOTATION_DRAG_CODE=AGTD"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("the dragged AGTD went to the page (answer 1), another page")) << out;
  const std::string tabs = "Quotation: the window tabs show ";
  const size_t at = out.rfind(tabs);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at + tabs.size(), out.find('\n', at) - at - tabs.size());
  // the instrument as the page's caption names it at the time: its code or its name
  std::vector<std::string> names;
  for (size_t from = 0; from <= line.size();) {
    const size_t comma = std::min(line.find(", ", from), line.size());
    names.push_back(line.substr(from, comma - from));
    from = comma + 2;
  }
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  ASSERT_EQ(4u, names.size()) << line;
  EXPECT_EQ(u("市场报价"), names[0]);
  const std::string technical = u("技术分析");
  EXPECT_EQ(0u, names[1].find(technical + "-")) << line;
  EXPECT_EQ(names[1], names[2]) << "the new window of the page shows its instrument";
  EXPECT_EQ(0u, names[3].find(technical + "-")) << line;
  EXPECT_NE(names[1], names[3]);
}

// A technical-analysis page's window tab names the instrument the page
// shows: after Page Down on its K-line (the next instrument of the table
// it was opened from) and after an instrument dropped on it; the exit keeps
// the page under that instrument too.
TEST_F(ProgramTest, TheWindowTabOfATechnicalAnalysisPageFollowsTheInstrumentItShows) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  const struct {
    std::vector<std::string> env;
    const char* opened;  // the instrument the page showed first
    const char* shown;   // the one it shows then (empty: any other)
    bool kept;           // the exit keeps the page
  } cases[] = {
      {{"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30023",
        "QUOTATION_KEYS=PageDown"},
       "AU9999",
       "",
       true},
      {{"QUOTATION_DRAG_CODE=AGTD"}, "AUTD", "AGTD", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env.back());
    ForgetLastPages();
    int status = 0;
    const std::string out = Run(&status, c.env);
    EXPECT_EQ(0, status) << out;
    const std::string tabs = "Quotation: the window tabs show ";
    const size_t at = out.rfind(tabs);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at + tabs.size(), out.find('\n', at) - at - tabs.size());
    const std::string head = u("技术分析-");
    const size_t tab = line.find(head);
    ASSERT_NE(std::string::npos, tab) << line;
    const std::string code = line.substr(tab + head.size(), line.find_first_of(",*", tab) - tab - head.size());
    EXPECT_NE(c.opened, code) << line;
    if (*c.shown) EXPECT_EQ(c.shown, code) << line;
    EXPECT_EQ(std::string::npos, line.find(head + c.opened)) << line;
    char list[256] = {0};
    GetPrivateProfileStringA("页面", "缺省页面", "", list, sizeof list, (bin_ + "Setting/Orionel.ini").c_str());
    if (!c.kept) continue;
    EXPECT_EQ(head + code + u(" 市场报价"), u(list));
    // and the next start shows that instrument on it
    const std::string next = Run(&status, {"QUOTATION_CHARTS=0"}).substr(out.size());
    EXPECT_NE(std::string::npos,
              next.find("Quotation: last page " + head + code + " opened again, showing " + code + "\n"))
        << next;
  }
}

// An instrument dropped on the chart page (the keyboard wizard's drag of
// AGTD): the page in front turns to it at once, and both panes and the
// right panel then show the server's data of it.
TEST_F(ProgramTest, AnInstrumentDroppedOnTheChartPageTurnsBothPanesAndTheRightPanelToIt) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_DRAG_CODE=AGTD"});
  EXPECT_EQ(0, status) << out;
  const size_t dropped =
      out.find("Quotation: the dragged AGTD went to the page (answer 1), the same page in front shows AGTD\n");
  ASSERT_NE(std::string::npos, dropped) << out;
  const std::string shown = "Quotation: dropped to AGTD: the K-line pane ";
  const size_t at = out.find(shown, dropped);
  ASSERT_NE(std::string::npos, at) << out.substr(dropped);
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_GT(atoi(line.c_str() + shown.size()), 0) << line;
  EXPECT_EQ(std::string::npos, line.find(" 0 points")) << line;
  EXPECT_NE(std::string::npos, line.find("the page view AGTD, the right panel AGTD")) << line;
}

// The chart page's 成交明细 and 分价 commands show its instrument's trade
// detail and price table on the detail page, as its F1 and F2 do, each
// with the server's answer (分价 given on the detail page 成交明细 opened).
// Each run waits for the answer of its last command's table.
TEST_F(ProgramTest, TheChartPagesTradeDetailAndPriceTableCommandsShowItsInstrumentOnTheDetailPage) {
  const struct {
    const char* commands;
    const char* command;  // the last, whose page and answer are checked
    const char* display;  // the detail page's display kind
    const char* table;
  } cases[] = {{"28402", "28402", "101", "CGridTechDetail"}, {"28402,28407", "28407", "98", "CGridSpread"}};
  size_t before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    ForgetLastPages();  // each case starts with the pages of a first start
    const std::string taken = std::string("Quotation: the detail page's ") + c.table + " of AUTD took answer ";
    int status = 0;
    const std::string all =
        Run(&status, {std::string("QUOTATION_PAGE_COMMANDS=") + c.commands, "QUOTATION_PAGE_PANES=1",
                      "QUOTATION_PANES_SHOWING=" + taken.substr(strlen("Quotation: "))});
    const std::string out = all.substr(std::min(before, all.size()));
    before = all.size();
    EXPECT_EQ(0, status) << out;
    const size_t at = out.find(std::string("Quotation: after page command ") + c.command + " the page in front ");
    ASSERT_NE(std::string::npos, at) << out;
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(std::string("shows CViewDetail display ") + c.display + "/")) << line;
    EXPECT_NE(std::string::npos, line.find("of AUTD")) << line;
    const size_t answer = out.find(taken, at);
    ASSERT_NE(std::string::npos, answer) << out.substr(at);
    EXPECT_EQ(std::string::npos, out.substr(answer, out.find('\n', answer) - answer).find(", 0 rows"))
        << out.substr(answer, 100);
  }
}

// The user changes the parameter pages of "系统设置" on a fresh folder (no
// colour scheme is current) and presses OK: the next start shows the
// changes on the pages, the numbers out of range put right.
TEST_F(ProgramTest, TheSystemSettingsParameterPagesKeepTheUsersChangesAcrossARestart) {
  auto pages = [](const std::string& out) {
    std::string shown;
    for (const char* page :
         {"Quotation: the parameter page 294 shows ", "Quotation: the parameter page 10102 shows "}) {
      const size_t at = out.rfind(page);
      if (at == std::string::npos) return std::string();
      shown += out.substr(at + strlen(page), out.find('\n', at) - at - strlen(page)) + " ";
    }
    return shown;
  };
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011",
                    "QUOTATION_PARAMETER_EDIT=26187=3*3,26165=0,26175=7,26170=15,26217=0,26178=5"});
  EXPECT_EQ(0, status) << first;
  const std::string before = pages(first);
  ASSERT_NE(std::string::npos, before.find(" 26187=2*2 ")) << first;
  ASSERT_NE(std::string::npos, before.find(" 26217=1 ")) << first;
  const std::string next =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_PARAMETER_EDIT="});
  EXPECT_EQ(0, status) << next;
  const std::string after = pages(next.substr(first.size()));
  for (const char* kept :
       {"26165=1 ", " 26175=7 ", " 26187=3*3 ", " 26194= ", " 26170=15 ", " 26178=5 ", " 26217=0 ", " 26211=1 "})
    EXPECT_NE(std::string::npos, (" " + after).find(kept)) << kept << "\n" << after;
  EXPECT_EQ(15, static_cast<int>(
                    GetPrivateProfileIntA("多日线天数", "多日线天数", 0, (bin_ + "Setting/Orionel.ini").c_str())));
}

// "添加商品" of the data download window opens the keyboard wizard with
// nothing typed, at the window's bottom right corner (the window opens over
// the middle of the program); the code typed there and picked with Enter
// joins the window's tree, ticked for the download.
TEST_F(ProgramTest, TheDataDownloadWindowsAddButtonOpensTheKeyboardWizardWhosePickJoinsItsTree) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=2AUTD"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("Quotation: the download window's 添加商品 opened the keyboard wizard at its "
                                         "bottom right corner; its tree lists 黄金-上海现货, AUTD (ticked)\n")))
      << out;
}

// On a 1920x1080 screen the chart page's price figure is wider than the
// server's 120 days at the default bar width: the pane asks for a page of
// that width, and the days it gets are widened to fill the figure, the
// newest at its right end.
class WideScreenTest : public ProgramTest {
 protected:
  WideScreenTest() { xOptions_.insert(xOptions_.end(), {"-screen", "0", "1920x1080x24"}); }
};

// The wide price figure asks for a page of bars at its level's width and
// lays the server's days at that width from its left end.
TEST_F(WideScreenTest, TheWidePriceFigureAsksForAPageAndLaysTheDaysAtItsLevelsWidth) {
  int status = 0;
  const std::string out = Run(&status);
  EXPECT_EQ(0, status) << out;
  const std::string drawn = "Quotation: K-line chart of AUTD drawn, ";
  const size_t at = out.find(drawn);
  ASSERT_NE(std::string::npos, at) << out;
  const int bars = atoi(out.c_str() + at + drawn.size());
  const std::string head = "Quotation: the K-line price figure of AUTD shows bars ";
  const size_t shown = out.find(head, at);
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown, out.find('\n', shown) - shown);
  int first = 0, last = 0, x0 = 0, x1 = 0, asked = 0;
  long left = 0, right = 0;
  ASSERT_EQ(7, sscanf(line.c_str() + head.size(), "%d to %d from x %d to x %d of its plot %ld-%ld, %d days asked",
                      &first, &last, &x0, &x1, &left, &right, &asked))
      << line;
  ASSERT_GT(right - left, 1500) << "the wide screen's figure: " << line;
  EXPECT_GE(asked, (right - left - 2) / 7) << "a page at the default bar width: " << line;
  EXPECT_GE(bars, 120) << line;
  EXPECT_EQ(0, first) << line;
  EXPECT_EQ(bars - 1, last) << "every day shows: " << line;
  const double pitch = static_cast<double>(x1 - x0) / (last - first);
  EXPECT_DOUBLE_EQ(7, pitch) << "the default bars: " << line;
  EXPECT_LE(x0 - left, pitch) << "from the left end: " << line;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
}

// The server pushes the minutes from 200 on, ten a subscription, and ranks
// the Shanghai A shares beside the gold market.
class ProgramStocksPushTest : public ProgramTest {
 protected:
  ProgramStocksPushTest() {
    serverOptions_.insert(serverOptions_.end(), {"--stocks", "--trend-points", "200", "--pushes", "10"});
  }
};

// The market quote page and the chart page beside it share the session's
// one subscription of pushes: each subscription after the first names the
// table's rows and the chart page's instrument, so both follow the pushes,
// whichever of them subscribed last.
TEST_F(ProgramStocksPushTest, TheMarketTableAndAChartPageBesideItBothFollowThePushes) {
  int status = 0;
  // the chart page opens in front of the table; the table is brought back
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=65280"});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the market quote table changed by 0a01, ")) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: real-time push taken: trend of AUTD at ")) << out;
  // every subscription that names instruments, from the table's first on,
  // names the table's eight rows (AU9999 among them) and the chart page's AUTD,
  // each once; one naming none is a batch's reset before its own
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const std::string head = "SUBSCRIBED 0x0A01 ";
  int named = 0;
  bool tableSubscribed = false;
  for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
    const std::string codes = " " + log.substr(at + head.size(), log.find('\n', at) - at - head.size()) + " ";
    tableSubscribed = tableSubscribed || codes.find(" AU9999 ") != std::string::npos;
    if (!tableSubscribed || codes == " all ") continue;
    ++named;
    EXPECT_NE(std::string::npos, codes.find(" AU9999 ")) << codes;
    EXPECT_NE(std::string::npos, codes.find(" AUTD ")) << codes;
    EXPECT_EQ(9, std::count(codes.begin(), codes.end(), ' ')) << codes;
  }
  EXPECT_GE(named, 2) << log;
  const size_t last = log.rfind(head);
  ASSERT_NE(std::string::npos, last) << log;
  EXPECT_NE(0, log.compare(last, head.size() + 3, head + "all")) << "the last one names them: " << log;
}

// Two tables the server sorts: the gold market's table sorted by 涨幅% and,
// in a user page opened beside it, the ranking of the Shanghai A shares
// (27293), sorted by its heading too; then the market quote page is brought
// back to the front (65280); the end waits for the ranking's sort, the
// second of the run, to end (its sorted pages come after the commands,
// however late the server's answers come). The session has one
// subscription of pushes: from the ranking's first sorted page on, every
// subscription carries the rows of both tables (16), so neither table's
// rows stop being pushed when the other subscribes; each table takes the
// pushes while it is in front.
TEST_F(ProgramStocksPushTest, TwoTablesSortedByTheServerBothKeepTheirRowsInThePushes) {
  program_test_pages::PageBytes file = program_test_pages::OneViewPage(272, 320, 0x1101, "", "CViewReport");
  ASSERT_TRUE(program_test_pages::WriteUserPage(bin_, platform::GbkToUtf8("[排名页面]\r\n描述=排名\r\n"),
                                                platform::GbkToUtf8("排名页面"), file));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_SORT=10057",
                                        "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("排名页面"),
                                        "QUOTATION_PAGE_COMMANDS=27293,65280,sorts2"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: 2 sorts of the market quote tables have ended, 2 waited for\n"))
      << out;
  const std::string subscribed = "Quotation: a sorted page of the market quote table subscribed the pushes of ";
  // the gold table, sorted, followed the pushes of its rows
  const size_t goldSorted = out.find(subscribed + "8 rows\n");
  ASSERT_NE(std::string::npos, goldSorted) << out;
  const size_t ranked = out.find("Quotation: the market quote table is ranked by 10057 ");
  ASSERT_NE(std::string::npos, ranked) << out;
  const std::string pushed = "Quotation: the market quote table changed by 0a01, ";
  const size_t goldPushed = out.find(pushed, goldSorted);
  EXPECT_LT(goldPushed, ranked) << out;
  EXPECT_NE(0u, out.compare(goldPushed + pushed.size(), 3, "600")) << out.substr(goldPushed, 80);
  // from the ranking on, every subscription holds both tables' rows
  int renewed = 0;
  for (size_t at = out.find(subscribed, ranked); at != std::string::npos; at = out.find(subscribed, at + 1), ++renewed)
    EXPECT_EQ(subscribed + "16 rows", out.substr(at, out.find('\n', at) - at));
  EXPECT_GE(renewed, 2) << "the ranking's pages: " << out.substr(ranked);
  // and the ranking follows the pushes of its rows
  EXPECT_NE(std::string::npos, out.find(pushed + "600", ranked)) << out.substr(ranked);
  EXPECT_NE(std::string::npos,
            out.find(platform::GbkToUtf8("after page command 65280 the page in front \"市场报价\""), ranked))
      << out.substr(ranked);
  // the server was asked for the pushes of both tables' rows last
  const std::string log = ReadFile(dir_.File("quotesrv.log"));
  const size_t last = log.rfind("REQ 0x0A01 ");
  ASSERT_NE(std::string::npos, last) << log;
  EXPECT_EQ(last, log.rfind("REQ 0x0A01 " + std::to_string(28 + 16 * 8) + "\n")) << log;
}

// The program while its quote server goes away: it runs with its pages
// open until it is asked to close (no demonstration ends it), and the test
// stops and starts the server under it.
class ProgramLinkLossTest : public ProgramTest {
 protected:
  ProgramLinkLossTest() { holdsPort_ = true; }
  void StartProgram() {
    TipSwitchedOffUnlessSet();
    ASSERT_TRUE(program_.Start(
        {bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)},
        {"DISPLAY=" + display_, "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir_.Path(), "QUOTATION_TRACE=1"},
        dir_.File("quotation.out")));
  }
  // Waits for `text` in the program's output after `*from`, which then
  // points behind it; false when it did not come in time or the program
  // ended first.
  bool WaitForOutput(const std::string& text, size_t* from, int seconds = 40 * kSlower) {
    const std::string utf8 = platform::GbkToUtf8(text.c_str());
    size_t at = std::string::npos;
    if (!program_.AwaitOutput(
            dir_.File("quotation.out"),
            [&](const std::string& out) { return (at = out.find(utf8, *from)) != std::string::npos; }, seconds))
      return false;
    *from = at + utf8.size();
    return true;
  }
  // The quote server again on the same port (the fixture's all along),
  // logging into `log`.
  void StartServerAgain(const std::string& log, const std::vector<std::string>& options = {}) {
    const int before = port_;
    std::vector<std::string> argv = {"--log", dir_.File(log)};
    argv.insert(argv.end(), options.begin(), options.end());
    StartServer(argv);
    ASSERT_EQ(before, port_) << ReadFile(dir_.File("quotesrv.out"));
  }
  // The codes of the last push subscription in a server log.
  std::string LastSubscription(const std::string& log) {
    const std::string text = ReadFile(dir_.File(log));
    const size_t at = text.rfind("SUBSCRIBED 0x0A01");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  }
  // Closes the program as the session's end does; its exit status.
  int Close() {
    program_.Signal(SIGTERM);
    return program_.Wait(30 * kSlower);
  }
  Program program_;
};

TEST_F(ProgramLinkLossTest, AServerThatWentAwayIsShownAsDownAndTheReconnectedSessionGetsThePagesAgain) {
  StartProgram();
  size_t at = 0;
  // the market quote page's eight rows (the chart page's contract among them)
  ASSERT_TRUE(WaitForOutput("Quotation: login 1 subscribed the pushes of 8 instruments", &at))
      << ReadFile(dir_.File("quotation.out"));
  const std::string before = LastSubscription("quotesrv.log");
  ASSERT_FALSE(before.empty()) << ReadFile(dir_.File("quotesrv.log"));
  // the server goes away while the pages are open
  server_.Stop();
  ASSERT_TRUE(WaitForOutput("Quotation: the quote link is down (连接断开), the status bar shows 黄金行情：断开", &at))
      << ReadFile(dir_.File("quotation.out"));
  // it comes back on the same port: the link dials again by itself, the
  // pages ask their data again and the new session subscribes every
  // view's instruments as the first one had
  StartServerAgain("quotesrv2.log");
  ASSERT_TRUE(WaitForOutput(
      "Quotation: logged in again (login 2) at port " + std::to_string(port_) + ", the pages ask their data again",
      &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: pushes came again on login 2, the status bar shows 黄金行情：连接", &at))
      << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(before, LastSubscription("quotesrv2.log")) << ReadFile(dir_.File("quotesrv2.log"));
  // the pages' own requests went out on the new session too
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotesrv2.log")).find("REQ 0x0301"))
      << ReadFile(dir_.File("quotesrv2.log"));
  // gone again: the program ends in order while the server is down
  server_.Stop();
  ASSERT_TRUE(WaitForOutput("Quotation: the quote link is down (连接断开)", &at))
      << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
  EXPECT_NE(std::string::npos, ReadFile(dir_.File("quotation.out")).find("Quotation: closed in order"));
}

TEST_F(ProgramLinkLossTest, AServerThatRefusesOrNeverAnswersTheLoginIsTriedAgainUntilOneLogsIn) {
  // nothing listens at the start
  server_.Stop();
  StartProgram();
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput(
      "Quotation: the quote link is down (连接站点失败), the status bar shows 黄金行情：连接站点失败", &at))
      << ReadFile(dir_.File("quotation.out"));
  // a server that takes the connection and never answers the login: the
  // try is given up, shown, and made again
  StartServerAgain("silent.log", {"--login", "silent"});
  ASSERT_TRUE(WaitForOutput(
      "Quotation: the quote link is down (服务器没有应答登录), the status bar shows 黄金行情：服务器没有应答登录", &at,
      60 * kSlower))
      << ReadFile(dir_.File("quotation.out"));
  server_.Stop();
  StartServerAgain("quotesrv2.log");
  ASSERT_TRUE(WaitForOutput("Quotation: login 1 subscribed the pushes of 8 instruments", &at))
      << ReadFile(dir_.File("quotation.out"));
  const std::string out = ReadFile(dir_.File("quotation.out"));
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the market quote table shows 8 rows"))) << out;
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
}

TEST_F(ProgramLinkLossTest, WhenTheServerIsGoneTheNextGoldServerOfTheSiteListTakesTheSession) {
  // a second gold server in the communication settings' site list, without
  // a login of its own
  Program spare;
  ASSERT_TRUE(spare.Start({ProgramFolder() + "quotesrv", "--port", "0", "--port-file", dir_.File("spare.port"), "--log",
                           dir_.File("spare.log")},
                          {}, dir_.File("spare.out")));
  const int second = PortOfPortFile(dir_.File("spare.port"), 10000);
  ASSERT_GT(second, 0) << ReadFile(dir_.File("spare.out"));
  siteconfig::ConnectInfo entry;
  memset(&entry, 0, sizeof entry);
  strcpy(entry.name, "黄金备用站");
  strcpy(entry.address, "127.0.0.1");
  entry.port = static_cast<uint16_t>(second);
  entry.serverKind = 272;
  ASSERT_TRUE(siteconfig::WriteServerEntry(entry, (bin_ + "Setting/Communication.ini").c_str()));
  StartProgram();
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput("Quotation: login 1 subscribed the pushes of 8 instruments", &at))
      << ReadFile(dir_.File("quotation.out"));
  const std::string before = LastSubscription("quotesrv.log");
  server_.Stop();
  ASSERT_TRUE(WaitForOutput(
      "Quotation: logged in again (login 2) at port " + std::to_string(second) + ", the pages ask their data again",
      &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(WaitForOutput("Quotation: pushes came again on login 2, the status bar shows 黄金备用站：连接", &at))
      << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(before, LastSubscription("spare.log")) << ReadFile(dir_.File("spare.log"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
}

TEST_F(ProgramLinkLossTest, ARefusedLoginIsShownWithTheServersTextAndNotTriedAgain) {
  server_.Stop();
  StartServerAgain("refusing.log", {"--login", "refuse"});
  StartProgram();
  size_t at = 0;
  ASSERT_TRUE(WaitForOutput(
      "Quotation: the quote link is down (用户名或密码错误), the status bar shows 黄金行情：用户名或密码错误", &at))
      << ReadFile(dir_.File("quotation.out"));
  ASSERT_TRUE(
      WaitForOutput("Quotation: the quote server refused the login (用户名或密码错误), it is not tried again", &at))
      << ReadFile(dir_.File("quotation.out"));
  EXPECT_EQ(0, Close()) << ReadFile(dir_.File("quotation.out"));
}

// The indications picked over the K-line chart's prices across a restart.
class ProgramIndicationTest : public ProgramTest {};

// A trading system picked on an instrument's chart page (the market quote
// table's first row, AU9999, opened on its K-line) is kept with the page at
// the exit; the next start reads the page back with the formula bound as a
// trading system again, so that its signals are calculated and their buy
// and sell marks drawn over the price bars.
TEST_F(ProgramIndicationTest, ATradingSystemPickedOnAChartPageIsBoundAndMarkedAgainAfterARestart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini", "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n"));
  ASSERT_TRUE(WriteFile(
      platform::NativePath((bin_ + "Setting/交易系统.exp").c_str()),
      KindTreeImage({{"JYTEST", "ENTERLONG:CROSS(C,MA(C,5));EXITLONG:CROSS(MA(C,5),C);"}}, true, 4, "交易系统")));
  auto u = [](const char* text) { return platform::GbkToUtf8(text); };
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                          "QUOTATION_PAGE_COMMANDS=30023", "QUOTATION_CHART_PICK=29911:JYTEST"});
  EXPECT_EQ(0, status) << first;
  ASSERT_NE(std::string::npos, first.find(u("Quotation: the K-line pane took command 4099: KLINE,MA,净值,JYTEST | ")))
      << first;
  ASSERT_NE(std::string::npos, first.find(u("Quotation: page file lastDisplay技术分析-AU9999.pgn saved"))) << first;

  // the screenshot, and the end, wait for the K-line's bars from the server
  const std::string again = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_PANES=1",
                                          "QUOTATION_PANES_SHOWING=K-line pane", "QUOTATION_PANES_EARLIER=1"})
                                .substr(first.size());
  EXPECT_EQ(0, status) << again;
  const size_t read = again.find(
      u("Quotation: the K-line pane of AU9999 read its page record: KLINE+MA+净值+JYTEST(4) | VOL | MACD\n"));
  ASSERT_NE(std::string::npos, read) << again;
  // the bars of the server's answer carry the signals
  const std::string marks = "Quotation: the K-line price bars of AU9999 show JYTEST's ";
  int buys = 0, sells = 0;
  for (size_t at = again.find(marks, read); at != std::string::npos; at = again.find(marks, at + 1))
    if (sscanf(again.c_str() + at + marks.size(), "%d buy and %d sell marks", &buys, &sells) == 2 && buys > 0) break;
  EXPECT_GT(buys, 0) << again;
  EXPECT_GT(sells, 0) << again;
}

// ---- drags between the program and the formula library's windows

namespace {

class ProgramLibraryDragTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  }
  // Expects the lines in the run's output, each after the one before.
  static void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = out.find(platform::GbkToUtf8(line.c_str()), at);
      ASSERT_NE(std::string::npos, found) << line << "\n" << out;
      at = found;
    }
  }
};

// The program's own drag, of the chart page's instrument, reaches the drop
// target the formula library registered for its manager's tree: over a
// formula the tree offers a copy and highlights it, and the drop, which
// carries no item of a tree, does nothing and takes the highlight away.
TEST_F(ProgramLibraryDragTest, TheProgramsDragOverTheManagersTreeHighlightsTheFormulaUnderTheMouse) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_TREE_DRAG=KDJ"});
  EXPECT_EQ(0, status) << out;
  ExpectInOrder(out, {"Quotation: the host's drag of AUTD over the technical tree's KDJ was offered 1 and "
                      "highlighted KDJ  随机指标\n",
                      "Quotation: the host's drag let go there ended with 0, the tree highlights nothing\n"});
}

// An indicator dragged with the mouse out of the formula manager's trees
// onto the chart page's K-line pane: with Ctrl held it takes a region of
// its own at the bottom; a five-colour formula joins the price region, and
// dragged there again it is taken away.
TEST_F(ProgramLibraryDragTest, IndicatorsDraggedOutOfTheManagersTreesOntoTheKLinePane) {
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"MYTECH", "X:MA(C,3);"}}, true)));
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/五彩Ｋ线.exp").c_str()),
                        KindTreeImage({{"WCTEST", "C>O;"}}, true, 8, "五彩Ｋ线")));
  const std::string before = "Quotation: the drop walk's K-line pane shows KLINE+MA+净值 | VOL | MACD\n";
  const struct {
    const char* drop;
    std::vector<std::string> lines;
  } cases[] = {
      {"MYTECH,ctrl",
       {before, "Quotation: the drop walk dragged MYTECH out of the tree onto region 1, Ctrl held\n",
        "Quotation: the drop walk's K-line pane now shows KLINE+MA+净值 | VOL | MACD | MYTECH, drawing X of MYTECH\n"}},
      {"WCTEST,tab=3,twice",
       {before, "Quotation: the drop walk dragged WCTEST out of the tree onto region 1\n",
        "Quotation: the drop walk's K-line pane now shows KLINE+MA+净值+WCTEST | VOL | MACD",
        "Quotation: the drop walk dragged WCTEST out of the tree onto region 1\n",
        "Quotation: the drop walk's K-line pane now shows KLINE+MA+净值 | VOL | MACD, drawing none of WCTEST\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drop);
    int status = 0;
    const std::string out = Run(&status, {std::string("QUOTATION_FORMULA_DROP=") + c.drop});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    ExpectInOrder(out, c.lines);
  }
}

}  // namespace

// The market quote table walked with the keys and menus a user takes.
class ProgramQuoteTableWalkTest : public ProgramTest {
 protected:
  std::string OwnBlockFile() const { return bin_ + platform::GbkToUtf8("Block/自选板块.blk"); }
  void MakeOwnBlockKnown() {
    mkdir((bin_ + "Block").c_str(), 0755);
    ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[自定义板块]\n自选板块=-\n"));
  }
};

// Ins in the market quote table (the page hands it its keys) puts the
// current row's instrument into the user's own block, and takes it out
// again when the block holds it, as the menu's "加入到自选板块\tIns" says.
TEST_F(ProgramQuoteTableWalkTest, InsertOnATableRowAddsItsInstrumentToTheOwnBlockAndASecondTakesItOut) {
  MakeOwnBlockKnown();
  const std::string head("\x78\x03\x00\x00", 4);
  const std::string autd = std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6);
  const std::string au9999 = std::string("\x01\x61", 2) + std::string("AU9999", 6);
  ASSERT_TRUE(WriteFile(OwnBlockFile(), head + autd));
  for (const std::string& expected : {head + autd + au9999, head + autd}) {
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_KEYS=Down,Insert"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    ASSERT_NE(std::string::npos, out.find("Quotation: the key Insert gave the main window")) << out;
    EXPECT_EQ(expected, ReadFile(OwnBlockFile())) << out;
  }
}

// The market quote table on an 800 x 600 screen: its columns do not fit,
// and Right scrolls them in until the last one, 昨收, is shown; Left goes
// back a column. The focus row stays where Down put it.
class ProgramSmallScreenTableTest : public ProgramQuoteTableWalkTest {
 protected:
  ProgramSmallScreenTableTest() { xOptions_.insert(xOptions_.end(), {"-screen", "0", "800x600x24"}); }
};

TEST_F(ProgramSmallScreenTableTest, RightScrollsTheColumnsTheWindowCannotShowIntoView) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_KEYS=40,39,39,39,39,39,39,39,39,37"});
  EXPECT_EQ(0, status) << out;
  // "<first> to <last>" after each key, in order
  std::vector<std::pair<std::string, std::string>> shown;
  const std::string head = "Quotation: after the key ";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find("the market quote table's focus row is 1, ")) << line;
    const size_t columns = line.find("it shows the columns ");
    ASSERT_NE(std::string::npos, columns) << line;
    const std::string range = line.substr(columns + strlen("it shows the columns "));
    const size_t to = range.find(" to ");
    ASSERT_NE(std::string::npos, to) << line;
    shown.emplace_back(range.substr(0, to), range.substr(to + 4, range.find(" of ") - to - 4));
  }
  ASSERT_EQ(10u, shown.size()) << out;
  const std::string open = platform::GbkToUtf8("开盘"), close = platform::GbkToUtf8("昨收");
  EXPECT_EQ(open, shown[0].first) << "Down leaves the view as it was";
  EXPECT_NE(close, shown[0].second) << "the screen is too narrow for every column";
  EXPECT_NE(open, shown[1].first) << "the first Right scrolls";
  EXPECT_EQ(close, shown[8].second) << "Right reaches the last column";
  EXPECT_EQ(shown[7].first, shown[9].first) << "Left goes back one column";
}

// The instruments of the user's own block are marked in the market quote
// table (their first cell in the heading colour): the block of the last run
// from the start, and a row put in with Ins at once.
TEST_F(ProgramQuoteTableWalkTest, TheTableMarksTheOwnBlocksRowsFromTheStartAndARowInsertedThere) {
  MakeOwnBlockKnown();
  ASSERT_TRUE(WriteFile(OwnBlockFile(),
                        std::string("\x78\x03\x00\x00", 4) + std::string("\x01\x61", 2) + std::string("AUTD\0\0", 6)));
  int status = 0;
  // Down, Ins, and Down again so that the row inserted is no longer the
  // selected one
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_TABLE_KEYS=40,45,40"});
  EXPECT_EQ(0, status) << out;
  const std::string head = "Quotation: the market quote table marks the rows of the user's own block: ";
  const size_t before = out.find(head);
  ASSERT_NE(std::string::npos, before) << out;
  EXPECT_EQ(head + "AUTD", out.substr(before, out.find('\n', before) - before));
  const size_t after = out.find(head, before + 1);
  ASSERT_NE(std::string::npos, after) << out;
  EXPECT_EQ(head + "AU9999, AUTD", out.substr(after, out.find('\n', after) - after));
}

// The scheme pages of "系统设置" on a folder without schemes, as every
// folder of the program starts: what the user set is kept when the sheet is
// cancelled, and a colour chosen there is kept for the next start.
class ProgramSchemePagesTest : public ProgramTest {
 protected:
  std::string Profile() const { return bin_ + "Setting/Orionel.ini"; }
  // the value the colour page's first row (背景) shows in the run's output
  static std::string FirstRow(const std::string& out) {
    const std::string head = platform::GbkToUtf8("Quotation: the scheme page 130 (scheme \"\") begins with [ 背景 ] ");
    const size_t at = out.rfind(head);
    if (at == std::string::npos) return "none";
    return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  }
};

// Cancel gives back the values the sheet found: the ex-rights mode among the
// switches and a colour the profile keeps stay as the user had them, in the
// sheet opened again and after the exit.
TEST_F(ProgramSchemePagesTest, CancelKeepsWhatTheUserHadSet) {
  ASSERT_TRUE(WriteFile(Profile(), "[system]\r\n除权设置=-1\r\n[参数设置]\r\n背景-4=1;4;-1;0;4210816\r\n"));
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011,30011", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  const std::string cancelled = platform::GbkToUtf8("Quotation: [系统设置]  closed with Cancel\n");
  const size_t first = out.find(cancelled);
  ASSERT_NE(std::string::npos, first) << out;
  ASSERT_NE(std::string::npos, out.find(cancelled, first + 1)) << out;
  EXPECT_EQ("4210816", FirstRow(out)) << "the sheet opened after the Cancel\n" << out;
  char mode[16] = {0};
  GetPrivateProfileStringA("system", "除权设置", "", mode, sizeof mode, Profile().c_str());
  EXPECT_STREQ("-1", mode);
}

// A colour picked on the colour page and taken with OK is there at the next
// start, on the page and in the charts' settings.
TEST_F(ProgramSchemePagesTest, AColourPickedWithoutASchemeIsThereAtTheNextStart) {
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_SCHEME_COLOUR=4210816"});
  EXPECT_EQ(0, status) << first;
  EXPECT_EQ("0", FirstRow(first)) << "black at first\n" << first;
  const std::string next =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << next;
  EXPECT_EQ("4210816", FirstRow(next.substr(first.size()))) << next;
}

// A grid picked on "基本参数设置" with the mouse's road (the list's choice,
// the sheet's OK) is the grid of the multi-chart page at once and after a
// restart.
TEST_F(ProgramSchemePagesTest, TheGridPickedOnTheBasicPageIsTheMultiChartPagesGrid) {
  int status = 0;
  const std::string first =
      Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=30011,29867",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("系统设置|tab:2|pick:26187=1*3|ok"),
                    "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << first;
  EXPECT_NE(std::string::npos, first.find(platform::GbkToUtf8("Quotation: [系统设置] step ok\n"))) << first;
  const std::string shown = "Quotation: the multi-chart page (mode 512) shows 3 cells: AUTD AGTD AU9999\n";
  EXPECT_NE(std::string::npos, first.find(shown)) << first;
  const std::string next = Run(&status, {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29867"});
  EXPECT_EQ(0, status) << next;
  EXPECT_NE(std::string::npos, next.find(shown, first.size())) << next;
}

// ---- the status window's marquee

namespace {

struct MarqueeLine {
  bool found = false, shown = false, enabled = false, checked = false;
  int x = 0, y = 0, cx = 0, cy = 0, titleX = 0, titleY = 0, titleCx = 0, titleCy = 0;
  std::string text;
};

MarqueeLine ReadMarqueeLine(const std::string& out) {
  MarqueeLine line;
  const std::string head = "Quotation: the marquee is ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return line;
  const std::string text = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  char state[16] = {}, item[64] = {};
  if (sscanf(text.c_str(), "%15s at %d,%d %dx%d in the title %d,%d %dx%d, its menu item %63[^:]", state, &line.x,
             &line.y, &line.cx, &line.cy, &line.titleX, &line.titleY, &line.titleCx, &line.titleCy, item) != 10)
    return line;
  line.found = true;
  line.shown = std::string(state) == "shown";
  line.enabled = std::string(item).rfind("enabled", 0) == 0;
  line.checked = std::string(item).find("checked") != std::string::npos;
  const size_t colon = text.find(": ");
  if (colon != std::string::npos) line.text = text.substr(colon + 2);
  return line;
}

// The price and change the market quote table showed of AU9999, as
// "598.89" and "+0.09".
std::string QuoteTablePrice(const std::string& out) {
  const std::string head = "Quotation: the market quote table shows 8 rows, AU9999 at ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return "";
  return out.substr(at + head.size(), out.find('\n', at) - at - head.size());
}

}  // namespace

// The marquee scrolls the server's prices of the status window's indices
// over the bottom title; "跑马灯" of the window menu hides it, and the
// next start keeps it hidden until the menu shows it again.
TEST_F(ProgramTest, TheMarqueeScrollsTheServersPricesOverTheTitleAndItsMenuSwitchIsKeptAcrossARestart) {
  struct Start {
    const char* name;
    const char* commands;  // empty: none
    bool shown;
  };
  const Start starts[] = {{"a fresh start", "", true},
                          {"switched off", "29798", false},
                          {"the next start", "", false},
                          {"switched on again", "29798", true}};
  for (const Start& run : starts) {
    SCOPED_TRACE(run.name);
    unlink(dir_.File("quotation.out").c_str());
    ForgetLastPages();
    std::vector<std::string> env = {"QUOTATION_CHARTS=0"};
    if (*run.commands) env.push_back(std::string("QUOTATION_PAGE_COMMANDS=") + run.commands);
    int status = 0;
    const std::string out = Run(&status, env);
    EXPECT_EQ(0, status) << out;
    const MarqueeLine line = ReadMarqueeLine(out);
    ASSERT_TRUE(line.found) << out;
    EXPECT_EQ(run.shown, line.shown) << out;
    // the item is enabled with the status panel shown, checked with the
    // marquee
    EXPECT_TRUE(line.enabled) << out;
    EXPECT_EQ(run.shown, line.checked) << out;
    // inside the title's frame, as high as the title less its frame
    EXPECT_GT(line.x, line.titleX);
    EXPECT_LT(line.x + line.cx, line.titleX + line.titleCx);
    EXPECT_GT(line.y, line.titleY);
    EXPECT_LT(line.y + line.cy, line.titleY + line.titleCy);
    EXPECT_GE(line.cy, 20);
    EXPECT_GT(line.cx, line.titleCx / 2);
    // the first index is the server's first contract with the price the
    // quote table shows, the price plain, its change and relative change
    // marked with their sign (none when unchanged)
    const std::string price = QuoteTablePrice(out);
    ASSERT_FALSE(price.empty()) << out;
    const std::string first = platform::GbkToUtf8("黄金9999 ") + price + " ";
    EXPECT_EQ(0u, line.text.find(first)) << line.text;
    EXPECT_TRUE(std::regex_search(line.text, std::regex("^\\S+ [0-9.]+ [-+]?[0-9.]+ [-+]?[0-9.]+% "))) << line.text;
  }
}

// An alarm the alarm manager raises blinks the status bar's alarm icon;
// without one it stays still.
TEST_F(ProgramTest, AnAlarmRaisedByTheAlarmManagerBlinksTheStatusBarsAlarmIcon) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeImage({{"ALARMX", "A:C;"}}, true)));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/AlarmCondition.dat", AlarmConditionFile()));
  struct Start {
    const char* name;
    std::vector<std::string> env;
    const char* icon;
  };
  const Start starts[] = {{"no alarm", {"QUOTATION_CHARTS=0"}, "is still"},
                          {"an alarm raised",
                           {"QUOTATION_FINANCE_PAGE=AUTD", "QUOTATION_PAGE_COMMANDS=29880", "QUOTATION_ALARM_START=1"},
                           "blinks"}};
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    unlink(dir_.File("quotation.out").c_str());
    ForgetLastPages();
    int status = 0;
    const std::string out = Run(&status, start.env);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos,
              out.find(std::string("Quotation: the status window's alarm icon ") + start.icon + "\n"))
        << out;
  }
}

// The status panel and the tool button column hidden from the window menu
// stay hidden at the next start, and come back once shown again.
TEST_F(ProgramTest, TheStatusPanelAndTheToolColumnHiddenAtTheExitStayHiddenAtTheNextStart) {
  const std::string profile = bin_ + "Setting/Orionel.ini";
  struct Start {
    const char* name;
    const char* commands;
    bool shownAtStart;  // the bars as the start makes them
    int kept;           // "状态栏" written at the exit
  };
  const Start starts[] = {{"hidden from the menu", "29800,29796", true, 0},
                          {"the next start", "", false, 0},
                          {"shown again from the menu", "29800,29796", false, 5},
                          {"the start after", "", true, 5}};
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    unlink(dir_.File("quotation.out").c_str());
    ForgetLastPages();
    std::vector<std::string> env = {"QUOTATION_CHARTS=0"};
    if (*start.commands) env.push_back(std::string("QUOTATION_PAGE_COMMANDS=") + start.commands);
    int status = 0;
    const std::string out = Run(&status, env);
    EXPECT_EQ(0, status) << out;
    const char* state = start.shownAtStart ? " shown" : " hidden";
    for (const std::string bar : {"bar 4099 at ", "bar 4098 at "}) {
      const size_t at = out.find("Quotation: " + bar);
      ASSERT_NE(std::string::npos, at) << out;
      const std::string line = out.substr(at, out.find('\n', at) - at);
      EXPECT_NE(std::string::npos, line.find(state)) << line;
    }
    EXPECT_EQ(start.kept, static_cast<int>(GetPrivateProfileIntA("工具条", "状态栏", -1, profile.c_str())));
    const UINT style = GetPrivateProfileIntA("工具条", "主工具条", 0, profile.c_str());
    EXPECT_EQ(start.kept != 0, (style & WS_VISIBLE) != 0) << std::hex << style;
  }
}

// ---- the formula manager's trees kept from one start to the next

namespace {

// A technical tree file as the manager writes it: the root, then the group
// `group` holding the indicator (name, text), packed.
std::string TechnicalTreeWithGroup(const char* group, const char* name, const char* text) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    FormulaArchiveHeader header;
    header.m_nCount = 3;
    header.m_strMarker = "技术指标";
    header.Serialize(archive);
    // a node: its value (none for a root or a group), kind, label, type
    // (1 root, 2 group, 4 formula) and two images
    archive << static_cast<BYTE>(EXPVALUE_NONE) << static_cast<BYTE>(KIND_TECHNICAL) << CString("技术指标")
            << static_cast<BYTE>(1) << 0 << 0;
    archive << static_cast<BYTE>(EXPVALUE_NONE) << static_cast<BYTE>(KIND_TECHNICAL) << CString(group)
            << static_cast<BYTE>(2) << 0 << 0;
    auto* formula = new CExpression;
    formula->SetName(name);
    formula->m_cKind = KIND_TECHNICAL;
    formula->SetText(text);
    ClearErrors();
    CExpValue value(formula);
    value.Serialize(archive);
    archive << static_cast<BYTE>(KIND_TECHNICAL) << CString(name) << static_cast<BYTE>(4) << 0 << 0;
    archive.Close();
  }
  const ULONGLONG length = file.GetLength();
  BYTE* data = file.Detach();
  std::string plain(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  free(data);
  // packed as the manager packs it: the 272-byte header with the tag and
  // the two lengths, then the zlib stream
  std::string image(272, '\0');
  memcpy(&image[0], "!@#$%^&*()QWAZXSDDCFVGH-1971", 28);
  std::vector<Bytef> body(compressBound(static_cast<uLong>(plain.size())));
  uLongf bodyLength = static_cast<uLongf>(body.size());
  compress(body.data(), &bodyLength, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()));
  const int32_t lengths[2] = {static_cast<int32_t>(bodyLength), static_cast<int32_t>(plain.size())};
  memcpy(&image[260], lengths, sizeof lengths);
  image.append(reinterpret_cast<const char*>(body.data()), bodyLength);
  return image;
}

class ProgramFormulaTreeTest : public ProgramTest {};

}  // namespace

// A new indicator saved in the manager joins its tree's root after the
// user's group; the next start still shows it at the root, not inside the
// group written before it.
TEST_F(ProgramFormulaTreeTest, ANewIndicatorBesideAGroupIsStillAtTheRootAfterARestart) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(WriteFile(platform::NativePath((bin_ + "Setting/技术指标.exp").c_str()),
                        TechnicalTreeWithGroup("自编", "GRPMA", "X:MA(C,3);")));
  int status = 0;
  const std::string first = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FORMULA_KEEP=MYKEEP,pw1"});
  EXPECT_EQ(0, status) << first;
  const std::string saved = platform::GbkToUtf8("Quotation: the keep walk's 保存 hid the editor of MYKEEP\n");
  ASSERT_NE(std::string::npos, first.find(saved)) << first;
  unlink(dir_.File("quotation.out").c_str());
  const std::string again = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_FORMULA_KEEP=MYKEEP,pw1"});
  EXPECT_EQ(0, status) << again;
  // the tree lists each root's formulas before its groups
  EXPECT_NE(std::string::npos, again.find(platform::GbkToUtf8(
                                   "Quotation: the keep walk's technical tree: 技术指标, MYKEEP  N-day average, "
                                   "自编, GRPMA, 回收站\n")))
      << again;
}

// The chart background picked on the colour page of "系统设置" reaches every
// pane of the chart page at once: the trend, the K-line and the right panel.
class ProgramChartBackgroundTest : public ProgramTest {
 protected:
  // how many of the sampled cells of the area of the screenshot have the colour
  static int CellsOf(HBITMAP picture, const CRect& area, COLORREF colour) {
    return picturepixels::CellsOf(picture, area, colour);
  }
};

TEST_F(ProgramChartBackgroundTest, TheKLineAndTheRightPanelFollowThePickedBackground) {
  constexpr COLORREF navy = RGB(0, 0, 128);
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=30011", "QUOTATION_SCHEME_COLOUR=8388608", "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << out;
  if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
  HBITMAP picture = LoadPngFile(dir_.File("main.png").c_str());
  ASSERT_NE(nullptr, picture) << out;
  // the cells of each pane (the 1288 by 1032 screen's layout): mostly the
  // picked colour, the bars, lines and texts on it the rest
  const struct {
    const char* pane;
    CRect area;
  } panes[] = {
      {"trend", CRect(70, 80, 1000, 280)},
      {"K-line", CRect(70, 480, 1000, 740)},
      {"right panel", CRect(1065, 80, 1280, 960)},
  };
  for (const auto& pane : panes) {
    const int cells = (pane.area.Width() / 4) * (pane.area.Height() / 4);
    EXPECT_GT(CellsOf(picture, pane.area, navy), cells / 2) << pane.pane << "\n" << out;
  }
  ::DeleteObject(picture);
}

// A chart page saved under a new name is that page at once, opened again
// from its page file, and "打开页面" opens it from the file later on while
// the chart page of the start is in front.
class ProgramSavedChartPageTest : public ProgramTest {};

TEST_F(ProgramSavedChartPageTest, ASavedChartPageOpensAgainUnderItsNewName) {
  mkdir((bin_ + "SelfDir").c_str(), 0755);
  int status = 0;
  const std::string saved = Run(
      &status, {"QUOTATION_PAGE_COMMANDS=40505",
                "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("页面另保存为...|set:10269=我的图|set:10151=WDT|ok"),
                "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << saved;
  const std::string loaded = platform::GbkToUtf8("Quotation: page file 我的图.qte loaded: CViewQuote");
  const size_t reopened = saved.find(loaded);
  EXPECT_NE(std::string::npos, reopened) << saved;
  EXPECT_LT(saved.find(platform::GbkToUtf8("Quotation: page file 我的图.qte saved")), reopened) << saved;
  const std::string active = platform::GbkToUtf8("Quotation: the active page \"我的图\" shows CTesselDoc");
  EXPECT_NE(std::string::npos, saved.find(active)) << saved;
  // the next start shows the chart page of its profile; the saved page
  // comes from its file beside it
  ForgetLastPages();
  const std::string opened =
      Run(&status, {"QUOTATION_PAGE_COMMANDS=40506",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("打开页面|set:10269=我的图|ok"),
                    "QUOTATION_CLOSE_MODALS=1"});
  EXPECT_EQ(0, status) << opened;
  const std::string next = opened.substr(saved.size());
  EXPECT_NE(std::string::npos, next.find(loaded)) << next;
  EXPECT_NE(std::string::npos, next.find(active)) << next;
  EXPECT_NE(std::string::npos, next.find(platform::GbkToUtf8("the window tabs show 市场报价, 技术分析-AUTD, ")))
      << next;
}

namespace {

// A formula the chart page draws, renamed and deleted in the formula
// manager while the page shows it.
class FormulaRenameProgramTest : public ProgramTest {};

// MACD, drawn by the K-line pane and frequently used, is renamed by its
// label in the manager's technical tree: the pane's figure shows the new
// name and still draws its lines, and the program's frequently used list
// names it. Deleted for good, the pane draws nothing of it, also when it
// calculates again, and the list lets go of it.
TEST_F(FormulaRenameProgramTest, TheChartPageFollowsAFormulaRenamedAndLetsGoOfItDeletedForGood) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_FORMULA_RENAME=MACD,MACDX"});
  EXPECT_EQ(0, status) << out;
  const std::string walk = "Quotation: the rename walk ", pane = ": the pane shows KLINE+MA+净值 | VOL | ";
  size_t at = 0;
  for (const std::string& line :
       {walk + "began" + pane + "MACD, draws [DIFF/DEA/MACD] of MACD; frequently used [MA,VOL,MACD,KDJ,OPI]\n",
        walk + "renamed it" + pane + "MACDX, draws [DIFF/DEA/MACD] of MACDX; frequently used [MA,VOL,MACDX,KDJ,OPI]\n",
        walk + "deleted it to the recycle bin" + pane +
            "MACDX, draws [DIFF/DEA/MACD] of MACDX; frequently used [MA,VOL,MACDX,KDJ,OPI]\n",
        walk + "deleted it for good" + pane + "MACDX, draws [] of MACDX; frequently used [MA,VOL,KDJ,OPI]\n",
        std::string("Quotation: the rename walk's technical tree: 技术指标, MA  均线, VOL  成交量, KDJ  随机指标, OPI  "
                    "持仓量, 回收站\n"),
        walk + "calculated the page again" + pane + "MACDX, draws [] of MACDX; frequently used [MA,VOL,KDJ,OPI]\n",
        std::string("Quotation: closed in order\n")}) {
    const size_t found = out.find(platform::GbkToUtf8(line.c_str()), at);
    ASSERT_NE(std::string::npos, found) << line << "\n" << out;
    at = found;
  }
}

}  // namespace

// The program's bound on its demonstration may run out while a walk of a
// window waits in a message loop of its own: the shot closes the program,
// and the walk's loop, which meets the program's end first, leaves it to
// the main loop, which ends the program.
class ProgramDemonstrationBoundTest : public ProgramTest {};

TEST_F(ProgramDemonstrationBoundTest, TheProgramEndsWhenItsBoundRunsOutInAWindowsWalk) {
  // the keyboard wizard never lists the code typed first: the walk of the
  // download window's 添加商品 waits for it well beyond the bound
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036",
                                        "QUOTATION_DOWNLOAD_DEMO=2ZZZZ99", "QUOTATION_WAIT_SECONDS=5"});
  EXPECT_EQ(1, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the demonstration did not end within 5 s")) << out;
  // the shot came while the walk waited, inside the page command
  const size_t shot = out.find("Quotation: screenshot of the main window: ");
  ASSERT_NE(std::string::npos, shot) << out;
  EXPECT_LT(shot, out.find("Quotation: page command 30036, the page closed")) << out;
}
