// The real Corvane program's main window and its sizes, against tradesrv on
// loopback on a private X server of the screen's size. On a small screen
// the top strip leaves the information bar its name and fund figures beside
// the position-statistics boxes, and the order panel shows its buttons
// whole above the status bar. Maximised, the window covers the work area;
// a bar dragged comes back where it was as the window is restored and
// maximised again, and after a restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <vector>

#include "peers.h"
#include "platform/winstr.h"
#include "exchange_fixture.h"
#include "program.h"

using namespace testsupport;

namespace {

class MainWindowSizes : public shelltest::ExchangeClientTest {};

// Every page in front in turn: none of the order panel's parts is cut off
// by its pane or hidden under the status bar; the command windows open on
// the screen. The top strip gives the
// information bar at least its name and fund figures, with as many boxes
// beside it as still show their parts whole; a shown box's vane is whole.
TEST_F(MainWindowSizes, TheOrderPanelAndTheInformationBarShowWholeAt800x600) {
  const std::string out =
      Run("800x600", {"CORVANE_DEMO_PAGES=1", "CORVANE_DEMO_ORDERS=vane:Au100g", "CORVANE_DEMO_WINDOWS=1041,1035"});
  ASSERT_NE(out.find(platform::GbkToUtf8("page 1 \"竞价下单")), std::string::npos) << out;
  EXPECT_EQ(out.find("page 1 control "), std::string::npos) << out;
  // The quick order's buy and sell buttons show too.
  ASSERT_NE(out.find(platform::GbkToUtf8("page 12 \"闪电下单")), std::string::npos) << out;
  for (const char* button : {"买入", "卖出"})
    EXPECT_EQ(out.find(platform::GbkToUtf8(std::string("\"") + button + "\" cut off")), std::string::npos) << out;
  std::smatch strip;
  ASSERT_TRUE(std::regex_search(out, strip,
                                std::regex("the top strip: the information bar (\\d+) wide, its name and fund "
                                           "figures (\\d+); (\\d+) of (\\d+) boxes(.*)\n")))
      << out;
  EXPECT_GE(std::stoi(strip[1]), std::stoi(strip[2])) << strip[0];
  EXPECT_EQ(strip[4], "4") << strip[0];
  EXPECT_GE(std::stoi(strip[3]), 1) << strip[0];
  EXPECT_TRUE(std::regex_search(out, std::regex("the wind vane of Au100g: .*, every part and text whole in its box")))
      << out;
  // A query window taller than the screen fits it; a window that cannot be
  // sized keeps its caption on the screen.
  for (const char* command : {"1041", "1035"}) {
    std::smatch window;
    ASSERT_TRUE(std::regex_search(
        out, window,
        std::regex(std::string("command ") + command + " window \"[^\"]*\" (\\d+)x(\\d+) at (-?\\d+),(-?\\d+)\n")))
        << command << "\n"
        << out;
    const int width = std::stoi(window[1]), height = std::stoi(window[2]), x = std::stoi(window[3]),
              y = std::stoi(window[4]);
    EXPECT_GE(x, 0) << window[0];
    EXPECT_GE(y, 0) << window[0];
    if (std::string(command) == "1041") {
      EXPECT_LE(x + width, 800) << window[0];
      EXPECT_LE(y + height, 600) << window[0];
    }
  }
}

// "maximised at 0,0 1024x738, bars 260 340" of a walk step: the state with
// its place, and the bars.
struct WindowState {
  std::string state;
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<int> bars;
};
WindowState StateOf(const std::string& out, int step) {
  WindowState s;
  const std::string line = shelltest::WalkOutcome(out, step);
  std::smatch m;
  if (!std::regex_match(line, m, std::regex("(\\w+) at (-?\\d+),(-?\\d+) (\\d+)x(\\d+), bars((?: \\d+)*)"))) return s;
  s.state = m[1];
  s.left = std::stoi(m[2]), s.top = std::stoi(m[3]), s.width = std::stoi(m[4]), s.height = std::stoi(m[5]);
  std::istringstream bars(m[6].str());
  for (int bar; bars >> bar;) s.bars.push_back(bar);
  return s;
}

TEST_F(MainWindowSizes, TheBarsComeBackWithEachStateAndAfterARestart) {
  const std::string first = Run("1024x768", {"CORVANE_DEMO_ORDERS=bars;bar:-40;restore;maximise"}, "first");
  const WindowState start = StateOf(first, 1), dragged = StateOf(first, 2), restored = StateOf(first, 3),
                    again = StateOf(first, 4);
  ASSERT_EQ(start.state, "maximised") << first;
  // Maximised, the frameless window lies on the screen, edge to edge.
  EXPECT_EQ(start.left, 0) << first;
  EXPECT_EQ(start.top, 0) << first;
  EXPECT_EQ(start.width, 1024) << first;
  EXPECT_LE(start.height, 768) << first;
  ASSERT_FALSE(start.bars.empty()) << first;
  ASSERT_EQ(dragged.bars.size(), start.bars.size()) << first;
  EXPECT_EQ(dragged.bars[0], start.bars[0] - 40) << first;
  EXPECT_EQ(restored.state, "restored") << first;
  EXPECT_LT(restored.width, start.width) << first;
  EXPECT_EQ(again.state, "maximised") << first;
  EXPECT_EQ(again.bars, dragged.bars) << first;

  // The next start: maximised with the bars where they were left, restored
  // to where the window was restored.
  const std::string second = Run("1024x768", {"CORVANE_DEMO_ORDERS=bars;restore"}, "second");
  const WindowState next = StateOf(second, 1), nextRestored = StateOf(second, 2);
  EXPECT_EQ(next.state, "maximised") << second;
  EXPECT_EQ(next.bars, dragged.bars) << second;
  EXPECT_EQ(nextRestored.state, "restored") << second;
  EXPECT_EQ(std::vector<int>({nextRestored.left, nextRestored.top, nextRestored.width, nextRestored.height}),
            std::vector<int>({restored.left, restored.top, restored.width, restored.height}))
      << second;
}

}  // namespace
