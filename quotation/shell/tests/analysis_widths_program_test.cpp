// The analysis reports' calculated columns in the running program are as
// wide as their texts: an interval report over the simulated server's gold
// spot contracts shows every cell of its columns whole, 成交量 and 成交额
// with their units too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/tests/child_environment.h"
#include "platform/base/tests/x_server_end.h"
#include "platform/base/tests/x_server_start.h"
#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"

namespace analysis_widths_program {

using testsupport::ProgramFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds run slower, so both time limits in Run are tripled: the program's own wait goes
// from 20 to 60 seconds and the kill limit from 60 to 180.
constexpr int kSlower = 3;
#else
constexpr int kSlower = 1;
#endif

// Runs a program with an environment of its own to its end (killed when it
// outlives `seconds`); its exit status, -1 when killed.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
               int seconds) {
  // The pointers lead into argv's own strings, which outlive the spawn, and posix_spawn needs the
  // null entry at the end to know where the list stops.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  suitepaths::ChildEnvironment environment(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of descriptor 1: stderr then shares its file offset, so both streams land
  // in one file without overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environment.Get());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  // A pidfd turns readable when the process ends, which gives a wait with a time limit that
  // doesn't reap the child. Where the call fails, the poll is skipped and the waitpid below blocks
  // without a limit.
  const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (ends >= 0) {
    pollfd ended{ends, POLLIN, 0};
    poll(&ended, 1, seconds * 1000);
    close(ends);
  }
  int status = 0;
  // After the poll, WNOHANG returns 0 for a child that still runs. That is the timeout case: it is
  // killed and then reaped, so that no zombie stays behind.
  if (waitpid(pid, &status, ends >= 0 ? WNOHANG : 0) != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  // A death by signal becomes 128 plus its number, so a segmentation fault (11) gives 139 and
  // can't pass for an exit status of 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class AnalysisWidthsProgramTest : public ::testing::Test {
 protected:
  ~AnalysisWidthsProgramTest() override { suitepaths::EndXServer(xvfb_, display_); }
  void SetUp() override {
    std::string why;
    xvfb_ = suitepaths::StartXServer(dir_.File("xvfb.out"), &display_, &why);
    if (xvfb_ < 0) GTEST_SKIP() << why;
    bin_ = dir_.File("bin/");
    std::filesystem::create_directories(bin_ + "Setting");
    // The program runs from a copy in the temporary folder, so the Setting files written by the
    // test lie beside it and not in the build's folder. Files that don't exist are passed over; a
    // failed copy ends the setup.
    for (const char* file : {"Quotation", "libDuplexa.so", "libcomctl32.so", "libriched20.so", "libFormulary.so"})
      if (std::filesystem::exists(ProgramFolder() + file)) {
        std::error_code failed;
        std::filesystem::copy_file(ProgramFolder() + file, bin_ + file, failed);
        ASSERT_FALSE(failed) << file << ": " << failed.message();
      }
    port_ = testsupport::FreePort();
    // The quote server runs from the build's folder, not from the copy. The port has to answer
    // before a test starts the program, which connects to it.
    ASSERT_TRUE(
        server_.Start({ProgramFolder() + "quotesrv", "--port", std::to_string(port_)}, dir_.File("quotesrv.out")));
    ASSERT_TRUE(testsupport::WaitForPort(port_, 10000));
  }
  // Each run truncates quotation.out, so the returned text is that of this run alone. What lasts
  // from one run to the next is in the folders, such as the downloaded bars.
  std::string Run(int* status, const std::vector<std::string>& more) {
    std::vector<std::string> env = {"DISPLAY=" + display_,
                                    "PLATFORM_HEADLESS=0",
                                    "PLATFORM_REGISTRY_DIR=" + dir_.Path(),
                                    "QUOTATION_TRACE=1",
                                    "QUOTATION_WAIT_SECONDS=" + std::to_string(20 * kSlower),
                                    "QUOTATION_SCREENSHOT=" + dir_.File("main.png")};
    env.insert(env.end(), more.begin(), more.end());
    const std::string out = dir_.File("quotation.out");
    *status =
        RunProgram({bin_ + "Quotation", "--server", "127.0.0.1:" + std::to_string(port_)}, env, out, 60 * kSlower);
    return ReadFile(out);
  }

  // Declared first and so destroyed last: the folder outlives server_, whose output file lies in
  // it.
  testsupport::TempDir dir_;
  testsupport::Child server_;
  pid_t xvfb_ = -1;
  std::string display_, bin_;
  int port_ = 0;
};

TEST_F(AnalysisWidthsProgramTest, EveryCellOfTheIntervalReportsColumnsShowsWhole) {
  const std::string setting = bin_ + "Setting/";
  // the tip of the day and the history warning ticked away before
  ASSERT_TRUE(WriteFile(setting + "Orionel.ini", "[Tip]\r\nStartUp=1\r\n"));
  ASSERT_TRUE(WriteFile(setting + "again.ini", "[强弱排序报价分析]\n33554432=0\n33554432-answer=1\n"));
  int status = 0;
  // the market's day history in the store, so that the run has bars
  const std::string download =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_PAGE_COMMANDS=30036", "QUOTATION_DOWNLOAD_DEMO=1"});
  // The first run is judged by this message; its exit status is not looked at and the second run
  // overwrites it.
  ASSERT_NE(std::string::npos, download.find(platform::GbkToUtf8("instruments: 顺利完成\n"))) << download;
  const std::string out = Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1",
                                        "QUOTATION_PAGE_COMMANDS=29924", "QUOTATION_ANALYSIS_RANGE=6101"});
  EXPECT_EQ(0, status) << out;
  const std::string ended =
      platform::GbkToUtf8("Quotation: the report \"区间分析-涨跌幅度\" over \"上海黄金\" ended with ");
  const size_t at = out.find(ended);
  ASSERT_NE(std::string::npos, at) << out;
  // atoi reads the digits right after the phrase and stops at the next character. A report without
  // rows would leave the width check below with no cells to measure.
  EXPECT_GT(atoi(out.c_str() + at + ended.size()), 0) << out.substr(at, 200);
  const std::string head = "Quotation: the report's widest cells and column widths: ";
  const size_t shown = out.find(head, at);
  ASSERT_NE(std::string::npos, shown) << out;
  const std::string line = out.substr(shown + head.size(), out.find('\n', shown) - shown - head.size());
  int columns = 0;
  // One match is one column: its name, the widest cell, a slash and the column's width, so "X
  // 52/60; " gives 52 and 60 and passes, while 61/60 fails.
  const std::regex one("([^;]+?) ([0-9]+)/([0-9]+)(; )?");
  for (std::sregex_iterator it(line.begin(), line.end(), one), end; it != end; ++it, ++columns)
    EXPECT_LE(std::stoi((*it)[2]), std::stoi((*it)[3])) << (*it)[1] << ": " << line;
  // The iterator steps over text that doesn't match, so a column printed in another form would go
  // unchecked; the count catches that.
  EXPECT_EQ(14, columns) << line;
  // the volumes and amounts of a day's trade carry their units
  const size_t cells = out.find("Quotation: the report's columns: ", at);
  ASSERT_NE(std::string::npos, cells);
  const std::string cellLine = out.substr(cells, out.find('\n', cells) - cells);
  // [^"]* keeps the match to the first quoted text after the column's format: "1.25亿" passes, a
  // bare "125000000" doesn't.
  EXPECT_TRUE(std::regex_search(cellLine, std::regex(platform::GbkToUtf8("成交额 format [^\"]*\"[0-9.]+(万|亿)\""))))
      << cellLine;
}

}  // namespace analysis_widths_program
