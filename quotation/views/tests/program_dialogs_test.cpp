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

class ProgramDialogs : public ProgramTest {};
class ProgramBars : public ProgramTest {};

}  // namespace

TEST_F(ProgramDialogs, TheNewPageDialogOfThePageCommandTellsOfABadNameAndMakesAndSavesTheNewPage) {
  Program program;
  const std::string out = File("program.out");
  ASSERT_TRUE(Start(program, out, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=40502,40504"}));
  const Window dialog = WaitForTitle(x_, program, platform::GbkToUtf8("新建页面"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x_.WaitForFocus(dialog)) << ReadFile(out);
  Type(x_, "a/b");
  x_.Key(XK_Return);
  // the demonstration answers message boxes itself and logs them
  const std::string told =
      "Quotation: [" + platform::GbkToUtf8("提示") + "] " + platform::GbkToUtf8("页面名称不能包含下列任何字符之一");
  ASSERT_TRUE(WaitForOutput(program, out, told)) << "the invalid name is told\n" << ReadFile(out);
  EXPECT_NE(0u, FindTitled(x_, platform::GbkToUtf8("新建页面"))) << "the dialog stays open";
  EXPECT_TRUE(x_.SaveScreenPNG(File("dialog.png")));
  for (int i = 0; i < 3; ++i) x_.Key(XK_BackSpace);
  Type(x_, "mypages1");
  x_.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x_, program, platform::GbkToUtf8("新建页面"), false)) << ReadFile(out);
  const int status = WaitForEnd(program);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: page command 40502, the page is open")) << text;
  // the saved record: the upper-case name, its abbreviation in six letters
  const std::string cfg = ReadFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"));
  EXPECT_NE(std::string::npos, cfg.find("[MYPAGES1]")) << cfg;
  const size_t key = cfg.find("快键=MYPAGE");
  ASSERT_NE(std::string::npos, key) << cfg;
  EXPECT_TRUE(cfg.size() == key + 11 || cfg[key + 11] == '\r' || cfg[key + 11] == '\n') << cfg;
  EXPECT_FALSE(ReadFile(bin_ + "SelfDir/MYPAGES1.qte").empty());
}

// The tip of the day at start, in the program's order: with a profile that
// does not say (a fresh one) it shows once the main window is up and before
// the trading client's step, start-up waits for it, and once closed the
// program goes on, the switch kept; unticked at its close it is switched
// off, and the next start goes through without it.
TEST_F(ProgramDialogs, TheTipOfTheDayShowsAtStartUntilItsBoxIsUntickedAndStartUpGoesOnOnceItCloses) {
  // the tips file's texts are GBK
  ASSERT_TRUE(WriteFile(bin_ + "Setting/tips.txt", "第一条\n第二条\n"));
  const std::string profile = bin_ + "Setting/Orionel.ini";
  const std::string title = platform::GbkToUtf8("每日提示");
  // a fresh profile shows the tip; said here, as the other runs switch it off
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "0", profile.c_str()));
  auto start = [&](Program& program, const std::string& out) { return Start(program, out, {"QUOTATION_CHARTS=0"}); };
  // Closes the tip shown at start, its box ticked or not; the run's output.
  auto closeTheTip = [&](const char* name, bool untick) {
    Program program;
    const std::string out = File(name);
    EXPECT_TRUE(start(program, out));
    const Window tip = WaitForTitle(x_, program, title, true);
    EXPECT_NE(0u, tip) << ReadFile(out);
    EXPECT_TRUE(x_.WaitForFocus(tip)) << ReadFile(out);
    const std::string during = ReadFile(out);
    EXPECT_NE(std::string::npos, during.find("Quotation: step 18 update window")) << during;
    EXPECT_NE(std::string::npos, during.find("Quotation: the tip of the day shows at start")) << during;
    EXPECT_EQ(std::string::npos, during.find("Quotation: step 21")) << "start-up waits for the tip\n" << during;
    // the box has the focus; "关闭" is the default button
    if (untick) x_.Key(XK_space);
    x_.Key(XK_Return);
    EXPECT_NE(0u, WaitForTitle(x_, program, title, false)) << ReadFile(out);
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
  const std::string out = File("third.out");
  ASSERT_TRUE(start(program, out));
  int status = -1;
  bool shown = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!program.Ended(&status) && std::chrono::steady_clock::now() < deadline) {
    x_.Sync();
    shown = shown || FindTitled(x_, title) != 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_FALSE(shown) << text;
  EXPECT_EQ(std::string::npos, text.find("Quotation: the tip of the day shows")) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: step 20 tip of the day")) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: closed in order")) << text;
}

TEST_F(ProgramDialogs, TheStrengthReportsRangeDialogChoosesTheInstrumentsItsRunShows) {
  // the history warning ticked away before, as a user would have done
  ASSERT_TRUE(WriteFile(bin_ + "Setting/again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  Program program;
  const std::string out = File("program.out");
  // the report's first run goes over the range a new report has, the gold
  // bourse's whole list, the second over the range the dialog gives it
  ASSERT_TRUE(
      Start(program, out, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29908,10220", "QUOTATION_REPORT_RUNS=2"}));
  const Window dialog = WaitForTitle(x_, program, platform::GbkToUtf8("选择范围"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x_.WaitForFocus(dialog)) << ReadFile(out);
  EXPECT_TRUE(x_.SaveScreenPNG(File("range.png")));
  // the first item, the report's range, is ticked and has the focus: Space
  // unticks it, Down and Space tick the second, Enter is OK
  x_.Key(XK_space);
  x_.Key(XK_Down);
  x_.Key(XK_space);
  x_.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x_, program, platform::GbkToUtf8("选择范围"), false)) << ReadFile(out);
  const int status = WaitForEnd(program);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  const std::string report = "Quotation: the report \"" + platform::GbkToUtf8("强弱报表分析") + "\"";
  EXPECT_EQ(std::string::npos, text.find(report + " over \"\" ended")) << text;
  // the first item, the gold bourse's whole list (the server's kind slot 0,
  // before its one kind 上海黄金), holds the spot and the deferred contracts
  const std::string first = report + " over \"" + platform::GbkToUtf8("黄金全部") +
                            "\" ended with 8 rows: AU9999= AU9995= AU100= AU50= AG9999= PT9995= AUTD= AGTD=";
  const size_t at = text.find(first);
  ASSERT_NE(std::string::npos, at) << text;
  // the second run: the one item ticked in the dialog
  EXPECT_NE(std::string::npos, text.find(report + " over \"" + platform::GbkToUtf8("上海黄金") + "\" ended with ", at))
      << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: the report runs ended\n")) << text;
}

TEST_F(ProgramDialogs, TheCommonBlocksToolWritesTheTickedBlockAsTheUsersCommonBlock) {
  mkdir((bin_ + "Block").c_str(), 0755);
  // a user block that is common, listed after the program's own "自选板块"
  ASSERT_TRUE(WriteFile(bin_ + "Block/UsrDefblock.def", "[常用板块]\n我的一=\n"));
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("Block/我的一.blk"), std::string("\x78\x03\x00\x00", 4)));
  Program program;
  const std::string out = File("program.out");
  ASSERT_TRUE(Start(program, out, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=29901"}));
  const Window dialog = WaitForTitle(x_, program, platform::GbkToUtf8("选择范围"), true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x_.WaitForFocus(dialog)) << ReadFile(out);
  // Shift+A unticks all, Space ticks the first, Enter is OK
  x_.Key(XK_a, true);
  x_.Key(XK_space);
  x_.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x_, program, platform::GbkToUtf8("选择范围"), false)) << ReadFile(out);
  const int status = WaitForEnd(program);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_NE(std::string::npos, text.find("Quotation: page command 29901, the page is open")) << text;
  const std::string blocks = ReadFile(bin_ + "Block/UsrDefblock.def");
  EXPECT_NE(std::string::npos, blocks.find("[常用板块]")) << blocks;
  EXPECT_NE(std::string::npos, blocks.find("自选板块=")) << blocks;
  EXPECT_EQ(std::string::npos, blocks.find("我的一")) << blocks;
}

TEST_F(ProgramBars, TheStatusPanelDraggedByItsTopEdgeOverTheStatusWindowStopsAtItsMinimum) {
  Program program;
  const std::string out = File("program.out");
  // as the user runs it: no demonstration, the program stays until it is ended
  ASSERT_TRUE(Start(program, out, {"QUOTATION_CHARTS=0"}, {}, false));
  ASSERT_TRUE(WaitForOutput(program, out, "Quotation: Duplexa loaded")) << ReadFile(out);
  ASSERT_NE(0u, WaitForTitle(x_, program, platform::GbkToUtf8("Quotation 行情分析 - [市场报价]"), true))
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
    x_.MoveTo(edge.x, edge.y);
    XTestFakeButtonEvent(x_.Dpy(), 1, True, CurrentTime);
    x_.MoveTo(edge.x, edge.y + d.dy / 2);
    x_.MoveTo(edge.x, edge.y + d.dy);
    XTestFakeButtonEvent(x_.Dpy(), 1, False, CurrentTime);
    x_.Sync();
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
TEST_F(ProgramDialogs, AChartPagesExportAsksForTheFileAndWritesThePageAsAPicture) {
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银日线]\r\n快键=JYRX\r\n描述=日线\r\n"));
  ASSERT_TRUE(WriteChartPageFile((bin_ + "SelfDir/金银日线.qte").c_str()));
  Program program;
  const std::string out = File("program.out");
  ASSERT_TRUE(Start(program, out,
                    {"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银日线"),
                     "QUOTATION_PAGE_COMMANDS=30051"}));
  const std::string title = platform::GbkToUtf8("导出文件");
  const Window dialog = WaitForTitle(x_, program, title, true);
  ASSERT_NE(0u, dialog) << ReadFile(out);
  ASSERT_TRUE(x_.WaitForFocus(dialog)) << ReadFile(out);
  EXPECT_TRUE(x_.SaveScreenPNG(File("export.png")));
  // the name box has the focus: "QV.txt" becomes "QV.bmp"; the type box
  // follows it, where the bitmap type is the third
  x_.Key(XK_End);
  for (int i = 0; i < 3; ++i) x_.Key(XK_BackSpace);
  Type(x_, "bmp");
  x_.Key(XK_Tab);
  x_.Key(XK_Down);
  x_.Key(XK_Down);
  x_.Key(XK_Return);
  ASSERT_NE(0u, WaitForTitle(x_, program, title, false)) << ReadFile(out);
  EXPECT_EQ(0, WaitForEnd(program)) << ReadFile(out);
  const std::string text = ReadFile(out);
  EXPECT_NE(std::string::npos, text.find("Quotation: [" + platform::GbkToUtf8("确认提示") + "] " +
                                         platform::GbkToUtf8("确定输出文件到：")))
      << text;
  const std::string picture = ReadFile(bin_ + "QV.bmp");
  ASSERT_GE(picture.size(), 58u) << text;
  EXPECT_EQ("BM", picture.substr(0, 2));
}
