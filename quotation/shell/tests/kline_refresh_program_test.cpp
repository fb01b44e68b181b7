// A chart page opened again from its file in the running program against
// the simulated quote server: the frame's refresh of the page just opened
// leaves the K-line pane's own batch as it is, with the real-time request
// that goes with the pane's bars; the chart page's refresh once the day's
// pushes began leaves its K-line pane one bar of today.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace kline_refresh_program {

class KLineRefreshProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  KLineRefreshProgramTest() {
    xOptions_ = {"-noreset"};
    serverOptions_ = {"--log", dir_.File("requests.log")};
  }

  std::string RunWith(const std::vector<std::string>& more) {
    std::vector<std::string> options = {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_PANES=1",
                                        "QUOTATION_PANES_SHOWING=page CViewQuote shows AUTD in its K-line pane, "};
    options.insert(options.end(), more.begin(), more.end());
    int status = 0;
    const std::string out = Run(&status, options);
    EXPECT_EQ(0, status) << out;
    return out;
  }

  // The containers of the server's log from `from` on, each as the types
  // of its requests ("0x0402 0x0201 ...").
  std::vector<std::string> Containers(size_t from) {
    const std::string log = testsupport::ReadFile(dir_.File("requests.log"));
    std::istringstream lines(log.substr(std::min(from, log.size())));
    std::vector<std::string> containers;
    int left = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("CONTAINER ", 0) == 0) {
        left = atoi(line.c_str() + 10);
        containers.emplace_back();
      } else if (left > 0 && line.rfind("REQ ", 0) == 0) {
        containers.back() += line.substr(4, 6) + " ";
        --left;
      }
    }
    return containers;
  }
};

// The page saved as "我的图" comes again from its file through "打开页面" at
// the next start: the container that asks for its K-line bars asks for the
// instrument's real-time data too, and no later one asks for the bars again.
TEST_F(KLineRefreshProgramTest, APageOpenedFromItsFileAsksItsBarsWithTheRealTimeData) {
  if (!Ready()) return;
  mkdir((bin_ + "SelfDir").c_str(), 0755);
  RunWith({"QUOTATION_PAGE_COMMANDS=40505",
           "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("页面另保存为...|set:10269=我的图|set:10151=WDT|ok")});
  WritePrivateProfileStringA("页面", nullptr, nullptr, Profile().c_str());
  const size_t from = testsupport::ReadFile(dir_.File("requests.log")).size();
  const std::string out = RunWith({"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=40506",
                                   "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("打开页面|set:10269=我的图|ok")});
  ASSERT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: page file 我的图.qte loaded: CViewQuote")))
      << out;
  std::string all;
  int bars = 0;
  for (const std::string& container : Containers(from)) {
    all += "[" + container + "] ";
    if (container.find("0x0402") == std::string::npos) continue;
    ++bars;
    if (bars == 1) EXPECT_NE(std::string::npos, container.find("0x0201")) << container;
  }
  EXPECT_EQ(1, bars) << all;
}

// The frame's refresh of the chart page asks its K-line pane's newest bars
// again: from start 0 as many records as the page shows bars (the 120 days
// of the server, more than a refresh's least 80), not the block before
// them nor a fixed 80.
TEST_F(KLineRefreshProgramTest, TheFramesRefreshAsksForEveryBarThePageShows) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=refreshed"});
  EXPECT_EQ(0, status) << out;
  const std::string figure = "Quotation: the K-line price figure of AUTD shows bars ";
  const size_t at = out.find(figure);
  ASSERT_NE(std::string::npos, at) << out;
  int first = 0, last = 0;
  ASSERT_EQ(2, sscanf(out.c_str() + at + figure.size(), "%d to %d", &first, &last)) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: the frame timer refreshed the page")) << out;
  const std::string log = testsupport::ReadFile(dir_.File("requests.log"));
  std::vector<std::pair<int, int>> asked;  // start and count of each K-line request
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    int start = 0, count = 0;
    if (sscanf(line.c_str(), "REQ 0x0402 44 start %d count %d", &start, &count) == 2) asked.emplace_back(start, count);
  }
  ASSERT_GE(asked.size(), 2u) << "the pane's own request and the refresh's\n" << log;
  EXPECT_EQ(0, asked.back().first) << log;
  EXPECT_GE(asked.back().second, last - first + 1) << log;
  EXPECT_GT(asked.back().second, 80) << log;
}

// The chart page's K-line pane holds the server's days up to the weekday
// before today; once the server's pushes began its day, the page's refresh
// is answered with the newest days ending with today's: the pane then holds
// one bar of today after the days it held, not one built by the pushes
// beside the server's.
TEST_F(KLineRefreshProgramTest, ARefreshAfterTheDaysPushesBeganHoldsOneBarOfToday) {
  if (!Ready()) return;
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=newest"});
  EXPECT_EQ(0, status) << out;
  int drawn = 0;
  const size_t at = out.find("Quotation: K-line chart of AUTD drawn, ");
  ASSERT_NE(std::string::npos, at) << out;
  ASSERT_EQ(1, sscanf(out.c_str() + at, "Quotation: K-line chart of AUTD drawn, %d bars", &drawn));
  const std::string head = "Quotation: the K-line pane of AUTD took the refresh's newest bars: ";
  const size_t taken = out.find(head);
  ASSERT_NE(std::string::npos, taken) << out;
  int bars = 0, ofDay = 0;
  unsigned newest = 0, before = 0;
  ASSERT_EQ(
      4, sscanf(out.c_str() + taken + head.size(), "%d bars, the newest dated %u (%d of that date), the one before %u",
                &bars, &newest, &ofDay, &before))
      << out.substr(taken, 200);
  EXPECT_EQ(1, ofDay) << out.substr(taken, 200);
  EXPECT_EQ(drawn + 1, bars) << "the server's days and today's: " << out.substr(taken, 200);
  EXPECT_GT(newest, before) << out.substr(taken, 200);
  EXPECT_EQ(std::string::npos, out.find("the demonstration did not end")) << out;
}

}  // namespace kline_refresh_program
