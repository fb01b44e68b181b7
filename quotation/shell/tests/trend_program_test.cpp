// The trend page in the running program against the simulated quote server:
// what the user does there with the keys and the day commands, and what the
// page then shows of the server's days.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace trend_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

using spawnedprogram::kSlower;
using spawnedprogram::Program;

class TrendProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  TrendProgramTest() { serverOptions_ = {"--data", dir_.File("market")}; }

  // Runs the program to its end; its output.
  std::string Run(int* status, const std::vector<std::string>& more) {
    const std::vector<std::string> env =
        spawnedprogram::RunEnvironment(display_, dir_.Path(), dir_.File("main.png"), more);
    const std::string output = spawnedprogram::RunToEnd(bin_, port_, env, dir_.File("quotation.out"), status);
    if (const char* keep = getenv("QUOTATION_KEEP_SHOT")) WriteFile(keep, ReadFile(dir_.File("main.png")));
    return output;
  }

  // The price of the server's first minute of today for the code.
  int FirstMinuteOf(const std::string& code) {
    std::ifstream trend(dir_.File("market/trend-" + code + ".txt"));
    for (std::string line; std::getline(trend, line);) {
      int price = 0;
      if (!line.empty() && line[0] != '#' && std::istringstream(line) >> price) return price;
    }
    return 0;
  }
};

// The trend page opened from the quote table's row, then turned to several
// days at once, as the user does before the day's minutes are drawn: with
// Down (one day more) and with the menu's "最近4日". The page shows the days
// before today the server sends and today's minutes after them, from the
// server's first minute of today on (not the previous close the pushes fill
// the day with while today's answer is missing).
struct DaysTurn {
  const char* command;
  int days;
};
class TrendDaysProgramTest : public TrendProgramTest, public ::testing::WithParamInterface<DaysTurn> {};

TEST_P(TrendDaysProgramTest, ShowTheDaysBeforeAndTodaysMinutes) {
  const DaysTurn c = GetParam();
  const std::string shown = "page CViewQuote shows AU9999 in its trend pane, " + std::to_string(c.days) + " days";
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLICK_TABLE=1", "QUOTATION_CLOSE_MODALS=1",
                                        std::string("QUOTATION_PAGE_COMMANDS=30024,") + c.command,
                                        "QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=" + shown});
  EXPECT_EQ(0, status) << out;
  const std::string line = "Quotation: " + shown + " before today, " + std::to_string((c.days + 1) * 241) + " points\n";
  EXPECT_NE(std::string::npos, out.find(line)) << line << out;
  const std::string head = "Quotation: the multi-day trend's days (previous close, first and last price): ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string days = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  const size_t today = days.find("; today ");
  ASSERT_NE(std::string::npos, today) << days;
  int close = 0, first = 0;
  ASSERT_EQ(2, sscanf(days.c_str() + today + 8, "%d %d", &close, &first)) << days;
  const int served = FirstMinuteOf("AU9999");
  ASSERT_NE(close, served) << "the server's day opens off its previous close";
  EXPECT_EQ(served, first) << "today's first minute: " << days;
}

INSTANTIATE_TEST_SUITE_P(DownKeyAndDaysCommand, TrendDaysProgramTest,
                         ::testing::Values(DaysTurn{"key40", 1}, DaysTurn{"29950", 3}),
                         [](const ::testing::TestParamInfo<DaysTurn>& info) {
                           return std::string(info.param.days == 1 ? "DownKey" : "FourDaysCommand");
                         });

}  // namespace trend_program
