/*
 * Checks log lines from configuration to output, first on a file device alone and then through a
 * logger that spreads them over several devices. The file tests put their settings in a shared
 * configuration before opening the device, and drive it with a fake clock so that day folders and
 * rotation names are predictable. Messages that go to standard output are captured and searched,
 * while network delivery is observed through a collecting subscriber. The lifetime tests at the
 * end run on the real clock.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_util.h"
#include "utility/Config.h"
#include "utility/LogDevices.h"
#include "utility/Logger.h"

namespace {

// The clock the file device reads in these tests.
time_t g_now = 0;
// Has the plain function form that SetTimeSource takes, so a test moves the device's time just by
// assigning g_now.
time_t FakeNow() { return g_now; }

// Builds a local time from ordinary calendar numbers: 2024 and 3 become tm_year 124 and tm_mon 2.
// The -1 in tm_isdst lets mktime work out daylight saving for that date.
time_t Local(int y, int mo, int d, int h, int mi, int s) {
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return mktime(&t);
}

// A logger of its own, separate from the process singleton.
class TestLogger : public CLogger {};

struct Collect : CSubscriber {
  std::vector<std::string> lines;
  void OnLog(const std::string& line) override { lines.push_back(line); }
};

// Settings must be complete before Open, since that is where the device reads cfg; each test
// therefore adds its own keys first and calls Open afterwards.
class FileDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = Local(2024, 3, 14, 9, 5, 7);
    cfg.SetProperty("level", "E_ERROR, E_DEBUG");
    cfg.SetProperty("path", dir.path() + "/");
  }
  // Configures and opens the device with the settings in cfg.
  void Open() {
    // The fake clock goes in before the device opens, because the day folder is named from it.
    dev.SetTimeSource(&FakeNow);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, dev.Initial(&cfg));
    ASSERT_EQ(0, dev.Open());
    out = testing::internal::GetCapturedStdout();
  }
  std::string Day(const std::string& day) { return dir.path() + "/" + day + "/"; }

  testutil::TempDir dir;
  CConfigImpl cfg;
  CFileLogDev dev;
  std::string out;
};

// The prefix is trimmed and joined with an underscore, so " app " gives "app_LogDef.log". The
// warning is left out of the file because the fixture configures only E_ERROR and E_DEBUG.
TEST_F(FileDevice, DefaultFileInTheDayFolder) {
  cfg.SetProperty("prefix", " app ");
  Open();
  EXPECT_EQ(Day("2024-03-14") + "app_LogDef.log", dev.PathOf(E_ERROR));
  dev.Log("Src::Fn", 42, E_ERROR, "出错了");
  dev.Log("Src::Fn", 43, E_WARNING, "not configured");
  std::string text = testutil::ReadFile(Day("2024-03-14") + "app_LogDef.log");
  EXPECT_EQ("2024-03-14 09:05:07 E_ERROR Src::Fn:42 出错了\n", text);
}

// An empty postfix differs from a missing one: without the key the file is LogDef.log, with an
// empty value it is plain LogDef.
TEST_F(FileDevice, EmptyPostfixGivesNoExtension) {
  cfg.SetProperty("postfix", "");
  Open();
  dev.Log("s", 1, E_DEBUG, "x");
  EXPECT_TRUE(testutil::Exists(Day("2024-03-14") + "LogDef"));
  cfg.SetProperty("postfix", "txt");
}

// The setting is in kilobytes and is accepted from 1 to 102400, so 102400 gives 102400 * 1024 =
// 104857600 bytes. Values outside that range, or no key, fall back to 8192 * 1024 = 8388608 with a
// message; spaces around a number are ignored.
TEST_F(FileDevice, MaxSizeSetting) {
  struct Case {
    const char* value;  // null: no key
    long long bytes;
  } cases[] = {{nullptr, 8388608},    {"0", 8388608}, {"102401", 8388608}, {"-5", 8388608},
               {"102400", 104857600}, {"1", 1024},    {" 16 ", 16384}};
  for (const Case& c : cases) {
    CConfigImpl k;
    k.SetProperty("level", "E_ERROR");
    if (c.value != nullptr) k.SetProperty("maxsize", c.value);
    CFileLogDev d;
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, d.Initial(&k));
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.bytes, d.MaxSize()) << (c.value ? c.value : "(none)");
    if (c.bytes == 8388608) {
      EXPECT_NE(std::string::npos, said.find("日志文件最大尺寸未配置，采用默认值8192KB"));
    }
  }
}

TEST_F(FileDevice, LevelsSharingAFileCountBoth) {
  cfg.SetProperty("maxsize", "1");
  cfg.SetProperty("num", "2");
  cfg.SetProperty("level1", "E_ERROR");
  cfg.SetProperty("file1", "err");
  cfg.SetProperty("level2", "E_DEBUG");
  cfg.SetProperty("file2", "err");
  Open();
  EXPECT_EQ(dev.PathOf(E_ERROR), dev.PathOf(E_DEBUG));
  EXPECT_EQ(Day("2024-03-14") + "err.log", dev.PathOf(E_ERROR));
  EXPECT_EQ(Day("2024-03-14") + "LogDef.log", dev.PathOf(E_WARNING));
  // Each line takes 433 bytes: 32 for time, level and source, 400 for the text and one for the
  // newline. Two make 866, below the limit of 1024, and three make 1299. E_DEBUG alone reaches
  // only 866, so the rotation happens only if both levels add to one count.
  std::string body(400, 'x');
  dev.Log("s", 1, E_ERROR, body.c_str());
  dev.Log("s", 2, E_DEBUG, body.c_str());
  EXPECT_TRUE(testutil::ListDir(Day("2024-03-14")).size() == 2u);  // err.log, LogDef.log
  dev.Log("s", 3, E_DEBUG, body.c_str());                          // 3 lines > 1024 bytes: rotated
  EXPECT_TRUE(testutil::Exists(Day("2024-03-14") + "err_090507.log"));
  // The size is checked after the write, so the line that crosses the limit goes into the rotated
  // file and err.log starts again empty.
  EXPECT_EQ("", testutil::ReadFile(Day("2024-03-14") + "err.log"));
}

TEST_F(FileDevice, RotationNeverOverwritesAnEarlierRotation) {
  cfg.SetProperty("maxsize", "1");
  Open();
  std::string body(1100, 'a');
  dev.Log("s", 1, E_ERROR, body.c_str());  // rotated at 09:05:07
  std::string first = testutil::ReadFile(Day("2024-03-14") + "LogDef_090507.log");
  ASSERT_FALSE(first.empty());
  std::string body2(1100, 'b');
  // The target name LogDef_090507.log is taken, so the file stays in place and keeps growing past
  // its limit.
  dev.Log("s", 2, E_ERROR, body2.c_str());  // same second: cannot rename
  EXPECT_EQ(first, testutil::ReadFile(Day("2024-03-14") + "LogDef_090507.log"));
  EXPECT_NE(std::string::npos, testutil::ReadFile(Day("2024-03-14") + "LogDef.log").find("bbbb"));
  g_now += 1;
  // This line is short, but the file is still over the limit from the one before, so the rotation
  // is tried again and the new second gives a free name.
  dev.Log("s", 3, E_ERROR, "c");
  EXPECT_TRUE(testutil::Exists(Day("2024-03-14") + "LogDef_090508.log"));
}

// The device notices the new date when a line is written, so PathOf is checked after the first Log
// of the next day.
TEST_F(FileDevice, FirstLineAfterMidnightGoesToTheNewDay) {
  Open();
  g_now = Local(2024, 3, 14, 23, 59, 59);
  dev.Log("s", 1, E_ERROR, "late");
  g_now = Local(2024, 3, 15, 0, 0, 1);
  testing::internal::CaptureStdout();
  dev.Log("s", 2, E_ERROR, "early");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Day("2024-03-15") + "LogDef.log", dev.PathOf(E_ERROR));
  EXPECT_EQ(std::string::npos, testutil::ReadFile(Day("2024-03-14") + "LogDef.log").find("early"));
  EXPECT_NE(std::string::npos, testutil::ReadFile(Day("2024-03-15") + "LogDef.log").find("early"));
}

TEST_F(FileDevice, OverlongTextIsDropped) {
  Open();
  // These are the longest text that is written and the shortest that is refused. The refused one
  // comes first, which also shows that it does not stop later lines.
  std::string fits(15259, 'f');
  std::string tooLong(15260, 't');
  dev.Log("s", 1, E_ERROR, tooLong.c_str());
  dev.Log("s", 2, E_ERROR, fits.c_str());
  std::string text = testutil::ReadFile(dev.PathOf(E_ERROR));
  EXPECT_EQ(std::string::npos, text.find("ttt"));
  EXPECT_NE(std::string::npos, text.find("fff"));
}

// Open still returns 0 when the folder cannot be made; the failure shows only in the printed
// message.
TEST_F(FileDevice, MissingRootIsReportedNotFatal) {
  cfg.SetProperty("path", dir.path() + "/no/such");
  Open();
  EXPECT_NE(std::string::npos, out.find(" 打开失败, ERRNO:"));
  dev.Log("s", 1, E_ERROR, "nowhere");  // no file: nothing written, no crash
}

TEST(Logger, DevicesFromConfiguration) {
  testutil::TempDir dir;
  CConfigImpl cfg;
  // Five names yield three devices: "bad" has an unsupported kind and "none" has no section.
  // "quiet" counts although its level names are unknown.
  cfg.SetProperty("type", "net, con, bad, none, quiet");
  cfg.SetProperty("net.device", "netlog");
  cfg.SetProperty("net.level", "E_ERROR,E_NOTICE");
  cfg.SetProperty("con.device", "console");
  cfg.SetProperty("con.level", "E_CRITICAL");
  cfg.SetProperty("bad.device", "printer");
  cfg.SetProperty("quiet.device", "console");
  cfg.SetProperty("quiet.level", "E_LOUD, E_NONE");  // names outside the table

  TestLogger logger;
  Collect sink;
  EXPECT_FALSE(logger.RegisterNetLog(&sink));  // no network device yet
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, logger.Initial(&cfg));
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, said.find("5个日志设备"));
  EXPECT_NE(std::string::npos, said.find("目前不支持类型为printer的日志设备"));
  EXPECT_NE(std::string::npos, said.find("日志设备none缺少配置"));
  EXPECT_EQ(3u, logger.DeviceCount());

  ASSERT_TRUE(logger.RegisterNetLog(&sink));
  ASSERT_TRUE(logger.RegisterNetLog(&sink));    // twice: still one delivery
  logger.Log("s", 1, E_ERROR, "before start");  // dropped
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, logger.Start());
  // The number after the level is handed back as the result, so a caller can log and return an
  // error code in one statement.
  EXPECT_EQ(7, logger.Log("s", 2, E_ERROR, 7, "code %d %s", 12, "金"));
  logger.Log("s", 3, E_DEBUG, "filtered");
  logger.Log("s", 4, E_CRITICAL, "to console");
  said = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, said.find(" E_CRITICAL to console\n"));
  EXPECT_EQ(std::string::npos, said.find("code 12"));  // no console writes E_ERROR
  // One line remains: the early one came before Start, the double registration delivers once, and
  // the other levels are not configured for the network device.
  ASSERT_EQ(1u, sink.lines.size());
  const std::string& line = sink.lines[0];
  // The first 19 characters are the date and time from the real clock, so they are skipped instead
  // of compared.
  EXPECT_EQ(" E_ERROR:code 12 金", line.substr(19));
  logger.UnRegisterNetLog(&sink);
  logger.Log("s", 5, E_ERROR, "after unregister");
  EXPECT_EQ(1u, sink.lines.size());
  logger.Stop();
  logger.Log("s", 6, E_CRITICAL, "stopped");
  logger.Finish();
  EXPECT_EQ(0u, logger.DeviceCount());
  // Finish removes the devices, so registration fails again just as it did before Initial.
  EXPECT_FALSE(logger.RegisterNetLog(&sink));
}

// A missing "type" makes Initial fail, whereas a device without levels is only reported: its own
// setup fails, yet Initial returns 0.
TEST(Logger, MissingTypeIsAnError) {
  CConfigImpl cfg;
  TestLogger logger;
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, logger.Initial(&cfg));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("日志配置项错误"));
  CConfigImpl noLevel;
  noLevel.SetProperty("type", "n");
  noLevel.SetProperty("n.device", "netlog");
  testing::internal::CaptureStdout();
  EXPECT_EQ(0, logger.Initial(&noLevel));
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, said.find("日志级别配置错误"));
  EXPECT_NE(std::string::npos, said.find("日志设备n初始化失败"));
}

// A formatted message that is too long is shortened and still delivered, unlike the overlong plain
// text that the file device drops.
TEST(Logger, FormattedMessagesAreCut) {
  CConfigImpl cfg;
  cfg.SetProperty("type", "n");
  cfg.SetProperty("n.device", "netlog");
  cfg.SetProperty("n.level", "E_ERROR");
  TestLogger logger;
  testing::internal::CaptureStdout();
  logger.Initial(&cfg);
  logger.Start();
  testing::internal::GetCapturedStdout();
  Collect sink;
  logger.RegisterNetLog(&sink);
  std::string big(20000, 'x');
  logger.Log("s", 1, E_ERROR, 0, "%s", big.c_str());
  ASSERT_EQ(1u, sink.lines.size());
  // The sample header serves only for its length of 28, so the whole line has 15359 + 28 = 15387
  // characters.
  EXPECT_EQ(15359u, sink.lines[0].size() - std::string("2024-03-14 09:05:07 E_ERROR:").size());
}

}  // namespace

namespace {

TEST(FileDeviceLifetime, LoggingAfterFinishDoesNothing) {
  testutil::TempDir dir;
  CConfigImpl cfg;
  cfg.SetProperty("level", "E_ERROR");
  cfg.SetProperty("path", dir.path());
  CFileLogDev dev;
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, dev.Initial(&cfg));
  ASSERT_EQ(0, dev.Open());
  testing::internal::GetCapturedStdout();
  dev.Log("s", 1, E_ERROR, "kept");
  dev.Finish();  // records gone, open files closed with them
  dev.Log("s", 2, E_ERROR, "after finish");
  EXPECT_EQ("", dev.PathOf(E_ERROR));
  // No time source is set here, so the expected folder carries today's date. The configured path
  // has no closing slash, and the device supplies it.
  const std::string day = dir.path() + "/" + CVeltraDate().ToString("-") + "/LogDef.log";
  const std::string text = testutil::ReadFile(day);
  EXPECT_NE(std::string::npos, text.find("kept"));
  EXPECT_EQ(std::string::npos, text.find("after finish"));
}

// Backslashes become slashes and closing separators shrink to one, so "/tmp/x//" gives "/tmp/x/".
// A path that is empty or holds nothing but separators leaves the default root in place.
TEST(FileDeviceLifetime, PathSetting) {
  struct Case {
    const char* path;
    bool keepsDefault;
  } cases[] = {{"", true}, {"//\\\\", true}, {"/tmp/x//", false}, {"/tmp\\y\\", false}};
  for (const Case& c : cases) {
    CConfigImpl cfg;
    cfg.SetProperty("level", "E_ERROR");
    cfg.SetProperty("path", c.path);
    CFileLogDev dev;
    testing::internal::CaptureStdout();
    dev.Initial(&cfg);
    testing::internal::GetCapturedStdout();
    const std::string& root = dev.RootFolder();
    if (c.keepsDefault) {
      // Only the last five characters are compared, because the test does not fix what comes
      // before them in the default root.
      EXPECT_EQ("/log/", root.substr(root.size() - 5)) << c.path;
    } else {
      EXPECT_TRUE(root == "/tmp/x/" || root == "/tmp/y/") << c.path << " -> " << root;
    }
  }
}

}  // namespace
