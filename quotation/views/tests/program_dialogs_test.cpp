// Dialogs in the real program under a private X server, against the
// simulated quote server on loopback. The page dialog: the page command
// "新建页面" opens it, a name with a slash brings the message "提示", a good
// name makes the new page, and the save command writes its record (with the
// abbreviation cut to six characters) and its page file. The range dialog
// of the strength report: "市场" on the analysis page opens it over the
// server's market kinds, and the kind ticked is the range of the report's
// next run, whose rows are that kind's instruments. The tool command of the
// common blocks opens it over the blocks, and the block ticked becomes the
// user's common block. The main frame's status panel, dragged by its top
// edge over the status window, grows and stops at its minimum height of 50.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/winbase.h"
#include "page_layouts.h"
#include "program_support.h"
#include "platform/winstr.h"
#include "xserver.h"
#include "../../../tradeapi/tests/support.h"
// after the platform: Xlib's names
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace testsupport;
using namespace programtest;

namespace {

// A viewable top-level window of that title (UTF-8), or 0.
Window FindTitled(xtest::Server& x, const std::string& title) {
  Window root = DefaultRootWindow(x.Dpy()), parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(x.Dpy(), root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i)
    if (x.Viewable(children[i]) && x.Utf8Property(children[i], "_NET_WM_NAME") == title) found = children[i];
  if (children) XFree(children);
  return found;
}

// Waits (60 s at most) for the window of that title to show, or to go.
Window WaitForTitle(xtest::Server& x, Program& program, const std::string& title, bool shown) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline && !program.Ended(&status)) {
    x.Sync();
    const Window w = FindTitled(x, title);
    if ((w != 0) == shown) return shown ? w : 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// The last place of the status panel the program's trace told.
bool StatusPanel(const std::string& out, int* height, POINT* top) {
  const std::string head = "Quotation: the status panel is ";
  const size_t at = out.rfind(head);
  long h = 0, x = 0, y = 0;
  if (at == std::string::npos ||
      sscanf(out.c_str() + at + head.size(), "%ld high, its top edge at %ld,%ld", &h, &x, &y) != 3)
    return false;
  *height = int(h);
  *top = POINT{int(x), int(y)};
  return true;
}

void Type(xtest::Server& x, const char* ascii) {
  for (const char* c = ascii; *c; ++c) x.Key(*c == '/' ? XK_slash : static_cast<unsigned long>(*c));
}

}  // namespace

TEST(ProgramDialogs, TheNewPageDialogOfThePageCommandTellsOfABadNameAndMakesAndSavesTheNewPage) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const int port = server.Port();
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  // its user has switched the tip of the day off at start
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", (bin + "Setting/Orionel.ini").c_str()));
  Program program;
  const std::string out = dir.File("program.out");
  ASSERT_TRUE(program.Start(
      {bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)},
      {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(), "QUOTATION_TRACE=1",
       "QUOTATION_SCREENSHOT=" + dir.File("main.png"), "QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=40502,40504"},
      out));
  const Window dialog = WaitForTitle(x, program, platform::GbkToUtf8("新建页面"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x.WaitForFocus(dialog)) << ReadFile(out);
  Type(x, "a/b");
  x.Key(XK_Return);
  // the demonstration answers message boxes itself and logs them
  const std::string told =
      "Quotation: [" + platform::GbkToUtf8("提示") + "] " + platform::GbkToUtf8("页面名称不能包含下列任何字符之一");
  ASSERT_TRUE(WaitForOutput(program, out, told)) << "the invalid name is told\n" << ReadFile(out);
  EXPECT_NE(0u, FindTitled(x, platform::GbkToUtf8("新建页面"))) << "the dialog stays open";
  EXPECT_TRUE(x.SaveScreenPNG(dir.File("dialog.png")));
  for (int i = 0; i < 3; ++i) x.Key(XK_BackSpace);
  Type(x, "mypages1");
  x.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x, program, platform::GbkToUtf8("新建页面"), false)) << ReadFile(out);
  int status = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!program.Ended(&status) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: page command 40502, the page is open")) << text;
  // the saved record: the upper-case name, its abbreviation in six letters
  const std::string cfg = ReadFile(bin + platform::GbkToUtf8("SelfDir/页面设置.cfg"));
  EXPECT_NE(std::string::npos, cfg.find("[MYPAGES1]")) << cfg;
  const size_t key = cfg.find("快键=MYPAGE");
  ASSERT_NE(std::string::npos, key) << cfg;
  EXPECT_TRUE(cfg.size() == key + 11 || cfg[key + 11] == '\r' || cfg[key + 11] == '\n') << cfg;
  EXPECT_FALSE(ReadFile(bin + "SelfDir/MYPAGES1.qte").empty());
}

// The tip of the day at start, in the program's order: with a profile that
// does not say (a fresh one) it shows once the main window is up and before
// the trading client's step, start-up waits for it, and once closed the
// program goes on, the switch kept; unticked at its close it is switched
// off, and the next start goes through without it.
TEST(ProgramDialogs, TheTipOfTheDayShowsAtStartUntilItsBoxIsUntickedAndStartUpGoesOnOnceItCloses) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const int port = server.Port();
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  // the tips file's texts are GBK
  ASSERT_TRUE(WriteFile(bin + "Setting/tips.txt", "第一条\n第二条\n"));
  const std::string profile = bin + "Setting/Orionel.ini";
  const std::string title = platform::GbkToUtf8("每日提示");
  // a fresh profile shows the tip; said here, as the other runs switch it off
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "0", profile.c_str()));
  auto start = [&](Program& program, const std::string& out) {
    return program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)},
                         {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(),
                          "QUOTATION_TRACE=1", "QUOTATION_SCREENSHOT=" + dir.File("main.png"), "QUOTATION_CHARTS=0"},
                         out);
  };
  // Closes the tip shown at start, its box ticked or not; the run's output.
  auto closeTheTip = [&](const char* name, bool untick) {
    Program program;
    const std::string out = dir.File(name);
    EXPECT_TRUE(start(program, out));
    const Window tip = WaitForTitle(x, program, title, true);
    EXPECT_NE(0u, tip) << ReadFile(out);
    EXPECT_TRUE(x.WaitForFocus(tip)) << ReadFile(out);
    const std::string during = ReadFile(out);
    EXPECT_NE(std::string::npos, during.find("Quotation: step 18 update window")) << during;
    EXPECT_NE(std::string::npos, during.find("Quotation: the tip of the day shows at start")) << during;
    EXPECT_EQ(std::string::npos, during.find("Quotation: step 21")) << "start-up waits for the tip\n" << during;
    // the box has the focus; "关闭" is the default button
    if (untick) x.Key(XK_space);
    x.Key(XK_Return);
    EXPECT_NE(0u, WaitForTitle(x, program, title, false)) << ReadFile(out);
    EXPECT_EQ(0, WaitForEnd(program)) << ReadFile(out);
    const std::string text = ReadFile(out);
    const size_t closed = text.find("Quotation: the tip of the day was closed");
    EXPECT_NE(std::string::npos, closed) << text;
    EXPECT_LT(closed, text.find("Quotation: step 21 trading client")) << text;
    EXPECT_NE(std::string::npos, text.find("Quotation: screenshot of the main window")) << text;
    return text;
  };

  closeTheTip("first.out", false);
  EXPECT_EQ(0, GetPrivateProfileIntA("Tip", "StartUp", -1, profile.c_str())) << ReadFile(profile);
  // the next tip begins after the first line
  EXPECT_EQ(7, GetPrivateProfileIntA("Tip", "FilePos", -1, profile.c_str())) << ReadFile(profile);

  closeTheTip("second.out", true);
  EXPECT_EQ(1, GetPrivateProfileIntA("Tip", "StartUp", -1, profile.c_str())) << ReadFile(profile);

  Program program;
  const std::string out = dir.File("third.out");
  ASSERT_TRUE(start(program, out));
  int status = -1;
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!program.Ended(&status) && std::chrono::steady_clock::now() < deadline) {
    x.Sync();
    shown = shown || FindTitled(x, title) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_FALSE(shown) << text;
  EXPECT_EQ(std::string::npos, text.find("Quotation: the tip of the day shows")) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: step 20 tip of the day")) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: closed in order")) << text;
}

TEST(ProgramDialogs, TheStrengthReportsRangeDialogChoosesTheInstrumentsItsRunShows) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const int port = server.Port();
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  // the history warning ticked away before, as a user would have done
  ASSERT_TRUE(WriteFile(bin + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  Program program;
  const std::string out = dir.File("program.out");
  // the report's first run goes over its empty range, the second over the
  // range the dialog gives it
  ASSERT_TRUE(program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)},
                            {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(),
                             "QUOTATION_TRACE=1", "QUOTATION_SCREENSHOT=" + dir.File("main.png"), "QUOTATION_CHARTS=0",
                             "QUOTATION_PAGE_COMMANDS=29908,10220", "QUOTATION_REPORT_RUNS=2"},
                            out));
  const Window dialog = WaitForTitle(x, program, platform::GbkToUtf8("选择范围"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x.WaitForFocus(dialog)) << ReadFile(out);
  EXPECT_TRUE(x.SaveScreenPNG(dir.File("range.png")));
  // the first item has the focus: Space ticks it, Enter is OK
  x.Key(XK_space);
  x.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x, program, platform::GbkToUtf8("选择范围"), false)) << ReadFile(out);
  const int status = WaitForEnd(program);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  const std::string report = "Quotation: the report \"" + platform::GbkToUtf8("强弱报表分析") + "\"";
  EXPECT_NE(std::string::npos, text.find(report + " over \"\" ended with 0 rows")) << text;
  // the first item, the gold bourse's whole list (the server's kind slot 0,
  // before its one kind 上海黄金), holds the spot and the deferred contracts
  EXPECT_NE(std::string::npos,
            text.find(report + " over \"" + platform::GbkToUtf8("黄金全部") +
                      "\" ended with 8 rows: AU9999= AU9995= AU100= AU50= AG9999= PT9995= AUTD= AGTD="))
      << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: the report runs ended\n")) << text;
}

TEST(ProgramDialogs, TheCommonBlocksToolWritesTheTickedBlockAsTheUsersCommonBlock) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const int port = server.Port();
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  mkdir((bin + "Block").c_str(), 0755);
  // a user block that is common, listed after the program's own "自选板块"
  ASSERT_TRUE(WriteFile(bin + "Block/UsrDefblock.def", "[常用板块]\n我的一=\n"));
  ASSERT_TRUE(WriteFile(bin + platform::GbkToUtf8("Block/我的一.blk"), std::string("\x78\x03\x00\x00", 4)));
  Program program;
  const std::string out = dir.File("program.out");
  ASSERT_TRUE(program.Start(
      {bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)},
      {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(), "QUOTATION_TRACE=1",
       "QUOTATION_SCREENSHOT=" + dir.File("main.png"), "QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29901"},
      out));
  const Window dialog = WaitForTitle(x, program, platform::GbkToUtf8("选择范围"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x.WaitForFocus(dialog)) << ReadFile(out);
  // Shift+A unticks all, Space ticks the first, Enter is OK
  x.Key(XK_a, true);
  x.Key(XK_space);
  x.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x, program, platform::GbkToUtf8("选择范围"), false)) << ReadFile(out);
  const int status = WaitForEnd(program);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: page command 29901, the page is open")) << text;
  const std::string blocks = ReadFile(bin + "Block/UsrDefblock.def");
  EXPECT_NE(std::string::npos, blocks.find("[常用板块]")) << blocks;
  EXPECT_NE(std::string::npos, blocks.find("自选板块=")) << blocks;
  EXPECT_EQ(std::string::npos, blocks.find("我的一")) << blocks;
}

TEST(ProgramBars, TheStatusPanelDraggedByItsTopEdgeOverTheStatusWindowStopsAtItsMinimum) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const int port = server.Port();
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  Program program;
  const std::string out = dir.File("program.out");
  // as the user runs it: no demonstration, the program stays until it is ended
  ASSERT_TRUE(program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(port)},
                            {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(),
                             "QUOTATION_TRACE=1", "QUOTATION_CHARTS=0"},
                            out));
  ASSERT_TRUE(WaitForOutput(program, out, "Quotation: Duplexa loaded")) << ReadFile(out);
  ASSERT_NE(0u, WaitForTitle(x, program, platform::GbkToUtf8("Quotation 行情分析 - [市场报价]"), true))
      << ReadFile(out);
  int height = 0;
  POINT top{};
  ASSERT_TRUE(StatusPanel(ReadFile(out), &height, &top)) << ReadFile(out);
  ASSERT_EQ(46, height);
  // up by 30, then down by 100: the status window covers the bar, its band too
  struct Drag {
    int dy, height;
  } drags[] = {{-30, 76}, {100, 50}};
  for (const Drag& d : drags) {
    const POINT edge{top.x + 400, top.y + 2};
    x.MoveTo(edge.x, edge.y);
    XTestFakeButtonEvent(x.Dpy(), 1, True, CurrentTime);
    x.MoveTo(edge.x, edge.y + d.dy / 2);
    x.MoveTo(edge.x, edge.y + d.dy);
    XTestFakeButtonEvent(x.Dpy(), 1, False, CurrentTime);
    x.Sync();
    const std::string told = "Quotation: the status panel is " + std::to_string(d.height) + " high";
    ASSERT_TRUE(WaitForOutput(program, out, told)) << d.dy << "\n" << ReadFile(out);
    ASSERT_TRUE(StatusPanel(ReadFile(out), &height, &top));
    EXPECT_EQ(d.height, height);
  }
  int status = 0;
  EXPECT_FALSE(program.Ended(&status)) << "the program runs on: " << status << "\n" << ReadFile(out);
}

// A chart page's export in the real program: the page command 30051 asks
// for the file in the export dialog ("QV.txt" in the program folder by
// default), the user picks the bitmap type and a ".bmp" name, confirms,
// and the page is written as a picture.
TEST(ProgramDialogs, AChartPagesExportAsksForTheFileAndWritesThePageAsAPicture) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", (bin + "Setting/Orionel.ini").c_str()));
  ASSERT_TRUE(WriteFile(bin + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银日线]\r\n快键=JYRX\r\n描述=日线\r\n"));
  ASSERT_TRUE(WriteChartPageFile((bin + "SelfDir/金银日线.qte").c_str()));
  Program program;
  const std::string out = dir.File("program.out");
  ASSERT_TRUE(program.Start({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(server.Port())},
                            {"DISPLAY=" + x.Name(), "PLATFORM_HEADLESS=0", "PLATFORM_REGISTRY_DIR=" + dir.Path(),
                             "QUOTATION_TRACE=1", "QUOTATION_SCREENSHOT=" + dir.File("main.png"), "QUOTATION_CHARTS=0",
                             "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银日线"), "QUOTATION_PAGE_COMMANDS=30051"},
                            out));
  const std::string title = platform::GbkToUtf8("导出文件");
  const Window dialog = WaitForTitle(x, program, title, true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x.WaitForFocus(dialog)) << ReadFile(out);
  EXPECT_TRUE(x.SaveScreenPNG(dir.File("export.png")));
  // the name box has the focus: "QV.txt" becomes "QV.bmp"; the type box
  // follows it, where the bitmap type is the third
  x.Key(XK_End);
  for (int i = 0; i < 3; ++i) x.Key(XK_BackSpace);
  Type(x, "bmp");
  x.Key(XK_Tab);
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x, program, title, false)) << ReadFile(out);
  EXPECT_EQ(0, WaitForEnd(program)) << ReadFile(out);
  const std::string text = ReadFile(out);
  EXPECT_NE(std::string::npos, text.find("Quotation: [" + platform::GbkToUtf8("确认提示") + "] " +
                                         platform::GbkToUtf8("确定输出文件到：")))
      << text;
  const std::string picture = ReadFile(bin + "QV.bmp");
  ASSERT_GE(picture.size(), 58u) << text;
  EXPECT_EQ("BM", picture.substr(0, 2));
}
