/*
 * Runs CMyLog against real files in a temporary directory and checks what ends up on disk. A log
 * needs its name mode and base name set before Open, and messages logged without an open file are
 * dropped. Tests that read the file back call Drain first, so that the logged lines have been
 * written by then. The text is then split at CR LF and the time stamp cut off, leaving the
 * messages to compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "client/foundation/MyLog.h"

namespace {

// Binary mode keeps CR LF as stored, which Lines depends on. A file that cannot be opened gives an
// empty string, so the line counts checked later fail.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct MyLogFixture : ::testing::Test {
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/mylog_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir = tmpl;
  }
  // The log is a local of the test body, so it is destroyed before its directory is removed.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

// Each line is the 20-character local time stamp, the message and CR LF.
std::string Message(const std::string& line) { return line.size() >= 20 ? line.substr(20) : ""; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(text.substr(start, pos - start));
  // After the loop start is just past the last CR LF. For "a\r\nb" it is 3 while the size is 4,
  // which reports the unfinished line.
  EXPECT_EQ(start, text.size()) << "a line without CR LF";
  return lines;
}

}  // namespace

TEST_F(MyLogFixture, LevelsLongMessagesAndNothingBeforeOpen) {
  // The daily file of today already holds a line.
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  char date[48];
  snprintf(date, sizeof date, "%04d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  // Built from the local date in the form the log uses in name mode 1, so that Open meets a file
  // that already has content.
  std::string file = dir + "/client" + date + ".log";
  { std::ofstream(file, std::ios::binary) << "earlier\r\n"; }
  CMyLog log;
  log.SetNameMode(1);
  ASSERT_TRUE(log.SetBaseName(dir + "/client"));
  // This message must not turn up later: the count of three lines below would become four.
  EXPECT_EQ(1, log.Log("Test::Before", __LINE__, 1, 0, "before open"));

  ASSERT_TRUE(log.Open());
  std::string big(20000, 'x');
  // Level 0 is filtered out, so four calls after Open leave three lines.
  log.Log("Test::Levels", __LINE__, 0, 0, "level %d", 0);
  log.Log("Test::Levels", __LINE__, 1, 0, "level %d", 1);
  log.Log("Test::Levels", __LINE__, 2, 0, "level %d 金", 2);
  log.Log("Test::Long", __LINE__, 1, 0, "%s", big.c_str());
  ASSERT_TRUE(log.Drain(5000));

  std::string text = ReadAll(file);
  ASSERT_EQ(0u, text.find("earlier\r\n")) << "an existing log is appended to";
  // Skips the 9 bytes of "earlier\r\n", 7 letters and the line end.
  std::vector<std::string> lines = Lines(text.substr(9));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("level 1", Message(lines[0]));
  EXPECT_EQ("level 2 金", Message(lines[1]));
  EXPECT_EQ(big, Message(lines[2]));
  // "%Y-%m-%d %H:%M:%S "
  EXPECT_EQ(' ', lines[0][19]);
  EXPECT_EQ('-', lines[0][4]);
  EXPECT_EQ(':', lines[0][13]);
}

TEST_F(MyLogFixture, DailyNameAndWholeLinesFromSeveralThreads) {
  CMyLog log;
  log.SetNameMode(1);
  ASSERT_TRUE(log.SetBaseName(dir + "/trade"));
  ASSERT_TRUE(log.Open());
  std::string name = log.FileName();
  // The directory, a slash, the 5 letters of "trade", 8 date digits and the 4 characters of
  // ".log".
  ASSERT_EQ(dir.size() + 1 + 5 + 8 + 4, name.size()) << name;
  EXPECT_EQ(".log", name.substr(name.size() - 4));

  const int kThreads = 4, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.Log("Test::Threads", __LINE__, 1, 0, "thread %d line %d end", t, i);
    });
  // All threads must have finished logging before Drain, or lines could still be added after it
  // returns.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(log.Drain(5000));

  std::vector<std::string> lines = Lines(ReadAll(name));
  ASSERT_EQ(size_t(kThreads * kLines), lines.size());
  // Threads may interleave freely, so each has its own counter of the line number expected next; a
  // lost, doubled or swapped line breaks the sequence.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    int t = -1, i = -1;
    ASSERT_EQ(2, sscanf(Message(line).c_str(), "thread %d line %d end", &t, &i)) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(next[t]++, i) << "one thread's lines keep their order";
  }
}

// The base name is accepted although its folder does not exist; only Open fails. Logging
// afterwards returns 1, just as it does before Open, and does not open the file.
TEST_F(MyLogFixture, UnopenableFileKeepsDropping) {
  CMyLog log;
  log.SetNameMode(1);
  ASSERT_TRUE(log.SetBaseName(dir + "/missing/folder/client"));
  EXPECT_FALSE(log.Open());
  EXPECT_EQ(1, log.Log("Test::Closed", __LINE__, 1, 0, "dropped"));
  EXPECT_FALSE(log.IsOpen());
}
