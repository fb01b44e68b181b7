// The log writer and the API file log: daily file in "APILog", stamped
// lines, appending, and the "is_log" switch.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <thread>

#include "support.h"
#include "tradeapi/ApiLog.h"
#include "tradeapi/LogBase.h"

using std::string;
using testsupport::TempDir;

namespace {
bool Exists(const string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}
string Today() {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char d[16];
  strftime(d, sizeof d, "%Y%m%d", &lt);
  return d;
}
// Lines of a log file without their 20-character time stamps.
std::vector<string> Messages(const string& text) {
  std::vector<string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == string::npos) break;
    out.push_back(text.substr(pos + 20, end - pos - 20));
    pos = end + 2;
  }
  return out;
}
}  // namespace

TEST(LogWriter, StampedLinesAppendedInOrder) {
  TempDir dir;
  string base = dir.File("run");
  string file = base + Today() + ".log";
  testsupport::WriteFile(file, "kept\r\n");
  CLogBase log;
  log.Enqueue("dropped before open");
  ASSERT_TRUE(log.SetBaseName(base));
  log.SetNameMode(1);
  ASSERT_TRUE(log.Open());
  EXPECT_EQ(log.FileName(), file);
  string big(20000, 'x');  // longer than any fixed buffer: written whole
  log.Enqueue("first");
  log.Enqueue(big);
  log.Enqueue("委托");
  ASSERT_TRUE(log.Drain(5000));
  string text = testsupport::ReadFile(file);
  ASSERT_EQ(text.compare(0, 6, "kept\r\n"), 0);  // appended, never truncated
  string rest = text.substr(6);
  std::vector<string> m = Messages(rest);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], "first");
  EXPECT_EQ(m[1], big);
  EXPECT_EQ(m[2], "委托");
  EXPECT_TRUE(std::regex_search(rest.substr(0, 20), std::regex("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d $")))
      << rest.substr(0, 20);
}

TEST(LogWriter, LinesFromThreadsNeverInterleave) {
  TempDir dir;
  CLogBase log;
  log.SetBaseName(dir.File("t"));
  log.SetNameMode(1);
  ASSERT_TRUE(log.Open());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.Enqueue(string(50, static_cast<char>('a' + t)));
    });
  for (auto& th : threads) th.join();
  ASSERT_TRUE(log.Drain(5000));
  std::vector<string> m = Messages(testsupport::ReadFile(log.FileName()));
  ASSERT_EQ(m.size(), 800u);
  for (const string& line : m) EXPECT_EQ(line, string(50, line[0]));
}

TEST(LogWriter, UnopenableFileDropsEverything) {
  CLogBase log;
  log.SetBaseName("/nonexistent-folder-for-tests/x");
  log.SetNameMode(1);
  EXPECT_FALSE(log.Open());
  EXPECT_FALSE(log.IsOpen());
  log.Enqueue("nothing");
  EXPECT_TRUE(log.Drain(100));
  EXPECT_FALSE(log.SetBaseName(string(300, 'p')));  // longer than a name may be
}

TEST(ApiFileLog, IsLogZeroMakesNothing) {
  TempDir dir;
  EXPECT_FALSE(apilog::Setup("0", dir.Path()));
  EXPECT_FALSE(Exists(dir.File("APILog")));
}

TEST(ApiFileLog, DailyFileInApiLogFolder) {
  // Absent ("") and "1" both switch the log on; the first open wins for the
  // whole process, so the folder lives as long as the process (a repeated
  // run finds the log open there and appends).
  static TempDir dir;
  string folder = dir.File("prog/");
  string file = folder + "APILog//" + Today() + ".log";
  const size_t before = Messages(testsupport::ReadFile(file)).size();
  ASSERT_TRUE(apilog::Setup("", folder));
  EXPECT_EQ(apilog::Writer().FileName(), file);
  EXPECT_TRUE(Exists(folder + "APILog"));
  apilog::LogFormat("ip配置信息:%s", "127.0.0.1:9000");
  apilog::LogText("初始化成功");
  string huge(12000, 'h');
  apilog::LogFormat("%s", huge.c_str());
  ASSERT_TRUE(apilog::Writer().Drain(5000));
  std::vector<string> m = Messages(testsupport::ReadFile(file));
  ASSERT_EQ(m.size(), before + 3);
  EXPECT_EQ(m[before], "ip配置信息:127.0.0.1:9000");
  EXPECT_EQ(m[before + 1], "初始化成功");
  EXPECT_EQ(m[before + 2].size(), 9998u);  // cut at the message limit

  TempDir other;
  EXPECT_TRUE(apilog::Setup("1", other.Path()));  // already open: not reopened
  EXPECT_FALSE(Exists(other.File("APILog")));
}

TEST(ApiFileLog, OverlongProgramFolderIsRefused) {
  char out[261];
  EXPECT_FALSE(apilog::FormatPath(out, "%sAPILog//", string(300, 'd').c_str()));
  EXPECT_STREQ(out, "");
  EXPECT_TRUE(apilog::FormatPath(out, "%sAPILog//", "/p/"));
  EXPECT_STREQ(out, "/p/APILog//");
}
