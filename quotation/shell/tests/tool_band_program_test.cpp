// The main frame's tool band in the running program against the simulated
// quote server, walked with the mouse: it comes over the pages while the
// pointer is on the title bar and goes when the pointer leaves, its main
// tool bar and menu buttons in a row, a period button turning the chart
// page's K-line, the indicator buttons listing "TechList.ini" and drawing
// the indicator taken, and "主工具条" switching it off for this run and the
// next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace tool_band_program {

using testsupport::ReadFile;
using testsupport::WriteFile;

class ToolBandProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  static std::string u(const char* gbk) { return platform::GbkToUtf8(gbk); }
  static std::vector<std::string> Lines(const std::string& out, const std::string& head) {
    std::vector<std::string> lines;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
      lines.push_back(out.substr(at + head.size(), out.find('\n', at) - at - head.size()));
    return lines;
  }
  struct Box {
    int x = -1, y = -1, cx = -1, cy = -1;
  };
  // The place after `head` ("x,y WxH").
  static Box PlaceAfter(const std::string& line, const std::string& head) {
    Box b;
    const size_t at = line.find(head);
    if (at != std::string::npos) sscanf(line.c_str() + at + head.size(), "%d,%d %dx%d", &b.x, &b.y, &b.cx, &b.cy);
    return b;
  }
};

// The band shows on demand below the title bar across the frame, the main
// tool bar first and the four menu buttons after it in one row; the pages
// keep their room. A period button gives the chart page's K-line that
// period; 趋势指标 lists the file's trend indicators and the one taken is
// drawn; the band goes when the pointer moves onto the pages.
TEST_F(ToolBandProgramTest, TheBandComesOverThePagesOnTheTitleBarAndItsButtonsActOnThePage) {
  if (access((bin_ + "libFormulary.so").c_str(), F_OK) != 0) GTEST_SKIP() << "libFormulary.so is not built";
  ASSERT_TRUE(
      WriteFile(bin_ + "Setting/TechList.ini", ReadFile(testsupport::ProgramFolder() + "Setting/TechList.ini")));
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_TRACE=1",
                                        "QUOTATION_TOOL_BAND=away,hover,press=29861,hover,28775:2,28778:0,away"});
  EXPECT_EQ(0, status) << out;
  const std::vector<std::string> said = Lines(out, "Quotation: the tool band ");
  ASSERT_GE(said.size(), 3u) << out;
  EXPECT_EQ("goes with the pointer on the pages", said[0]) << out;
  EXPECT_EQ("shows with the pointer on the title bar", said[1]) << out;
  EXPECT_EQ("shows with the pointer on the title bar", said[2]) << out;
  EXPECT_EQ("goes with the pointer on the pages", said.back()) << out;
  // the band: below the 30-pixel title bar, on demand
  const std::vector<std::string> band = Lines(out, "Quotation: tool band at ");
  ASSERT_EQ(2u, band.size()) << out;
  const Box place = PlaceAfter("at " + band[0], "at ");
  EXPECT_EQ(0, place.x);
  EXPECT_EQ(30, place.y);
  EXPECT_EQ(28, place.cy);
  EXPECT_NE(std::string::npos, band[0].find("shown, on demand")) << band[0];
  // the main tool bar's buttons in three groups
  // the main tool bar's buttons in three groups with the states the chart
  // page gives them: 技术分析 disabled on it, its period checked (days, then
  // weeks once pressed)
  const std::vector<std::string> bar = Lines(out, "Quotation: tool bar at ");
  ASSERT_EQ(2u, bar.size()) << out;
  EXPECT_NE(
      std::string::npos,
      bar[0].find(u(": 30024 分时走势, 30023 技术分析 (disabled), |, 29855 1分钟线, 29856 5分钟线, 29857 15分钟线, "
                    "29858 30分钟线, 29859 60分钟线, 29860 日线 (checked), 29861 周线, 29862 月线, |, "
                    "28773 窗口字体缩小, 28774 窗口字体放大")))
      << bar[0];
  EXPECT_NE(std::string::npos, bar[1].find(u("29860 日线, 29861 周线 (checked), 29862 月线"))) << bar[1];
  const Box tools = PlaceAfter("at " + bar[0], "at ");
  // the menu buttons after it, one row
  const std::vector<std::string> buttons = Lines(out, "Quotation: button ");
  ASSERT_EQ(8u, buttons.size()) << out;
  const char* const captions[] = {"28775 趋势指标", "28776 摆动指标", "28777 量仓指标", "28778 分析周期"};
  int right = tools.x + tools.cx;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(0u, buttons[i].find(u(captions[i]))) << buttons[i];
    const Box b = PlaceAfter(buttons[i], " at ");
    EXPECT_GT(b.x, right) << buttons[i];
    EXPECT_EQ(64, b.cx);
    EXPECT_EQ(20, b.cy);
    right = b.x + b.cx;
  }
  // a period press turns the K-line to weeks; the trend indicator taken
  // is drawn on the chart; the period button's menu closes
  EXPECT_EQ((std::vector<std::string>{"29861 pressed, the page shows 105 of period 7"}),
            Lines(out, "Quotation: the tool bar's button "))
      << out;
  EXPECT_EQ(0u, Lines(out, "Quotation: the band's button ")[0].find(u("28775 趋势指标 tracked 1 menu, item 2 taken")))
      << out;
  EXPECT_NE(std::string::npos, out.find(u("Quotation: the tool button's pop-up lists MA\t均线 | MACD\t平滑异同平均")))
      << out;
  const std::vector<std::string> drops = Lines(out, "Quotation: formula ");
  ASSERT_EQ(1u, drops.size()) << out;
  EXPECT_EQ(0u, drops[0].find("MACD dropped on ")) << drops[0];
  EXPECT_EQ(0u, Lines(out, "Quotation: the band's button ")[1].find(u("28778 分析周期 tracked 1 menu, closed"))) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: closed in order\n")) << out;
}

// The band's lock button draws the frames of its picture: unlocked with the
// pointer over it, then locked once clicked (kept in the profile), and
// unlocked again by a second click.
TEST_F(ToolBandProgramTest, TheLockButtonShowsTheFramesOfItsPicture) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_TOOL_BAND=hover,lock,lock,away"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ((std::vector<std::string>{"frame 0 over it, is clicked locked and shows frame 3 off it",
                                      "frame 2 over it, is clicked unlocked and shows frame 1 off it"}),
            Lines(out, "Quotation: the lock button shows "))
      << out;
  // the profile holds GBK texts, as the program's literals are
  EXPECT_EQ(0u, GetPrivateProfileIntA("工具条", "主工具条锁定", 9, Profile().c_str()));
}

// A second click on the lock as quick as a double click, on the same spot,
// flips it back: the band is unlocked again, and so is the stored state.
TEST_F(ToolBandProgramTest, AQuickSecondClickOnTheLockUnlocksItAgain) {
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_TOOL_BAND=hover,lock-twice,away"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ((std::vector<std::string>{"clicked twice quickly is locked, then unlocked"}),
            Lines(out, "Quotation: the lock button "))
      << out;
  EXPECT_EQ(0u, GetPrivateProfileIntA("工具条", "主工具条锁定", 9, Profile().c_str()));
}

// "主工具条" switches the band off: the pointer on the title bar no longer
// brings it; the exit keeps it off for the next start, whose band stays
// hidden, and switching it on again brings it back on the title bar.
TEST_F(ToolBandProgramTest, SwitchedOffTheBandStaysAwayAndTheNextStartKeepsItOff) {
  int status = 0;
  std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_TOOL_BAND=toggle,hover"});
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ((std::vector<std::string>{"off, the band hidden"}), Lines(out, "Quotation: the main tool bar is switched "))
      << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the tool band stays hidden\n")) << out;
  // the stored style, which the profile keeps under GBK names
  const UINT style = GetPrivateProfileIntA("工具条", "主工具条", 0, Profile().c_str());
  EXPECT_NE(0u, style) << "the style is stored";
  EXPECT_EQ(0u, style & 0x10000000u) << std::hex << style;
  out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_TOOL_BAND=hover,toggle,hover"});
  EXPECT_EQ(0, status) << out;
  const std::vector<std::string> said = Lines(out, "Quotation: the tool band ");
  ASSERT_EQ(2u, said.size()) << out;
  EXPECT_EQ("stays hidden", said[0]) << out;
  EXPECT_EQ("shows with the pointer on the title bar", said[1]) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the main tool bar is switched on")) << out;
}

}  // namespace tool_band_program
