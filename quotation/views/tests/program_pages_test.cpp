// The real program under a private X server, against the simulated quote
// server on loopback: a user page whose file holds a nested page (split
// columns, a half split again into rows, a unit hosting a finance chart
// page) opens in a page frame of Quotation, is saved by the page command
// and opened again by a second run. The second run rebuilds the same windows
// and saves the same bytes.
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

#include "page_layouts.h"
#include "program_support.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "xserver.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;

using namespace programtest;

namespace {
class ProgramPages : public ProgramTest {};
}  // namespace

TEST_F(ProgramPages, ANestedPageSavedInTheProgramOpensAgainWithTheSameWindowsAndBytes) {
  // texts are GBK, file names on disk UTF-8
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[拆分页面]\r\n快键=CFYM\r\n描述=拆分\r\n"));
  const std::string file = bin_ + platform::GbkToUtf8("SelfDir/拆分页面.qte");
  ASSERT_TRUE(WriteNestedPageFile((bin_ + "SelfDir/拆分页面.qte").c_str()));  // a program path is GBK
  ASSERT_FALSE(ReadFile(file).empty());

  auto run = [&](const char* name, std::string* saved) {
    const std::string out = File(name);
    const int status =
        RunProgram(Command(),
                   Environment({"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("拆分页面"),
                                "QUOTATION_PAGE_COMMANDS=40504"}),
                   out);
    const std::string text = ReadFile(out);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find(platform::GbkToUtf8("Quotation: page 拆分页面 opened from its page file")))
        << text;
    *saved = ReadFile(file);
    return text;
  };
  std::string first, second;
  const std::string one = run("first.out", &first);
  const std::string head = platform::GbkToUtf8("Quotation: page file 拆分页面.qte ");
  // the page's windows are the nested page, sized in the program's page frame
  const std::string loaded = LineAfter(one, head + "loaded: "), shown = LineAfter(one, head + "saved: ");
  EXPECT_EQ(platform::GbkToUtf8(NestedPageShape), PageShape(loaded)) << one;
  EXPECT_EQ(platform::GbkToUtf8(NestedPageShape), PageShape(shown)) << one;
  ASSERT_FALSE(first.empty());

  // opened again, the saved page rebuilds the same windows and writes the
  // same bytes (from its page file: the last pages of the first run are
  // not opened again)
  ASSERT_TRUE(WritePrivateProfileStringA("页面", "缺省页面", "", (bin_ + "Setting/Orionel.ini").c_str()));
  const std::string two = run("second.out", &second);
  EXPECT_EQ(loaded, LineAfter(two, head + "loaded: ")) << two;
  EXPECT_EQ(shown, LineAfter(two, head + "saved: ")) << two;
  EXPECT_EQ(first, second) << "the page file saved by the second run";
}

// A chart page's file (two units, each hosting the chart page's class: the
// day bars of one instrument and the trend of another) opens in the
// program: each unit's page makes its pane from its display request and
// shows what the server sends for its own instrument. Saved by the page
// command and opened by a second run, the page keeps its class names and
// pane data: the panes come back, show the server's data again and the
// same records are saved.
TEST_F(ProgramPages, AChartPageFileMakesItsPanesWhichShowTheServersData) {
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[金银日线]\r\n快键=JYRX\r\n描述=日线\r\n"));
  const std::string file = bin_ + platform::GbkToUtf8("SelfDir/金银日线.qte");
  ASSERT_TRUE(WriteChartPageFile((bin_ + "SelfDir/金银日线.qte").c_str()));
  const std::string written = ReadFile(file);
  ASSERT_FALSE(written.empty());

  auto run = [&](const char* name) {
    const std::string out = File(name);
    const int status =
        RunProgram(Command(),
                   Environment({"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("金银日线"),
                                "QUOTATION_PAGE_PANES=2",
                                "QUOTATION_PANES_SHOWING=page CViewQuote shows AUTD in its K-line pane|"
                                "page CViewQuote shows AGTD in its trend pane",
                                "QUOTATION_PAGE_COMMANDS=40504"}),
                   out);
    const std::string text = ReadFile(out);
    EXPECT_EQ(0, status) << text;
    const std::string head = platform::GbkToUtf8("Quotation: page file 金银日线.qte ");
    EXPECT_EQ(platform::GbkToUtf8(ChartPageShape), PageShape(LineAfter(text, head + "loaded: "))) << text;
    const std::string bars = LineAfter(text, "Quotation: page CViewQuote shows AUTD in its ");
    int count = 0;
    unsigned first = 0, last = 0;
    EXPECT_EQ(3, sscanf(bars.c_str(), "K-line pane, %d bars from %u to %u", &count, &first, &last)) << text;
    EXPECT_GE(count, 30) << "a page of the pane's bars: " << bars;
    EXPECT_LT(first, last) << bars;
    const std::string trend = LineAfter(text, "Quotation: page CViewQuote shows AGTD in its ");
    EXPECT_EQ(1, sscanf(trend.c_str(), "trend pane, %d points", &count)) << text;
    EXPECT_GT(count, 0) << trend;
    return ReadFile(file);
  };
  const std::string first = run("first.out");
  // the saved page names the chart page's class again, and now holds the
  // panes' data
  EXPECT_NE(std::string::npos, first.find("CViewQuote")) << "the saved page file";
  EXPECT_GT(first.size(), written.size());
  ASSERT_TRUE(WritePrivateProfileStringA("页面", "缺省页面", "", (bin_ + "Setting/Orionel.ini").c_str()));
  const std::string second = run("second.out");
  // the same records (the figures' object numbers are the run's own)
  EXPECT_EQ(first.size(), second.size()) << "the page file saved by the second run";
}

// A page file named on the program's command line opens in a page frame in
// front, as File Open opens it; a file that is not there opens nothing and
// the program runs on.
TEST_F(ProgramPages, APageFileNamedOnTheCommandLineOpensInFront) {
  mkdir(File("pages").c_str(), 0755);
  const std::string page = File("pages/split.qte");
  ASSERT_TRUE(WriteNestedPageFile(page.c_str()));
  auto run = [&](const std::string& file, const char* name) {
    const std::string out = File(name);
    const int status = RunProgram(Command({file}), Environment({"QUOTATION_CHARTS=0"}), out);
    const std::string text = ReadFile(out);
    EXPECT_EQ(0, status) << text;
    return text;
  };
  const std::string opened = run(page, "opened.out");
  EXPECT_NE(std::string::npos, opened.find("Quotation: the page file of the command line opened")) << opened;
  EXPECT_EQ(platform::GbkToUtf8(NestedPageShape), PageShape(LineAfter(opened, "split.qte loaded: "))) << opened;
  const std::string missing = run(File("pages/none.qte"), "missing.out");
  EXPECT_NE(std::string::npos, missing.find("Quotation: the page file of the command line did not open")) << missing;
  EXPECT_NE(std::string::npos, missing.find("Quotation: closed in order")) << missing;
}

// A user page whose file holds a K-line pane (two regions: the bars with
// MA, then KDJ) opens: the file's pane is read as a K-line pane, whose own
// part follows its base's, so the records after it are read where they lie.
TEST_F(ProgramPages, AUserPageWhoseFileHoldsAKLinePaneOpens) {
  // texts are GBK, file names on disk UTF-8
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[K线页面]\r\n快键=KXYM\r\n描述=K线\r\n"));
  ASSERT_TRUE(WriteKLinePageFile((bin_ + "SelfDir/K线页面.qte").c_str()));  // a program path is GBK
  const std::string out = File("kline.out");
  const int status = RunProgram(
      Command(), Environment({"QUOTATION_CHARTS=0", "QUOTATION_OPEN_PAGE=" + platform::GbkToUtf8("K线页面")}), out);
  const std::string text = ReadFile(out);
  EXPECT_EQ(0, status) << text;
  EXPECT_NE(std::string::npos, text.find(platform::GbkToUtf8("Quotation: page K线页面 opened from its page file")))
      << text;
  // the page file template's view, holding the page
  EXPECT_EQ(0u, LineAfter(text, platform::GbkToUtf8("K线页面.qte loaded: ")).find("CQVSplitViewBase#")) << text;
}
