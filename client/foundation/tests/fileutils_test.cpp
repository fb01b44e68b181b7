// File helpers and the log clean-up on a temporary program folder with set
// modification times.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/FileUtils.h"
#include "support.h"

namespace {

// Ages are in seconds and tested against whole days: 23 * kHour = 82800 lies under one day of
// 86400, 25 * kHour = 90000 over it.
const long kHour = 3600;

// One clean-up rule row of the "info" table.
struct Rule {
  std::string folder;
  std::string maxDays;
  std::string types;
};

// Builds the text form of the table: the column names, "∧", then the rows, then a closing "∧".
// Fields end with "ˇ" and a row with "｜", so {"Log", "1", ".log"} becomes "Logˇ1ˇ.logˇ｜".
std::string InfoTable(const std::vector<Rule>& rules) {
  std::string text = "folder_name｜max_days｜type_name｜∧";
  for (const Rule& r : rules) text += r.folder + "ˇ" + r.maxDays + "ˇ" + r.types + "ˇ｜";
  return text + "∧";
}

// Gives a test two separate temporary trees: the program folder that the configuration points to,
// and an outside folder that no rule may reach.
class LogClearFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<TempDir>();
    outside = std::make_unique<TempDir>();
  }

  // Writes config.ini before pointing the manager at its folder. An empty lastDate leaves the key
  // out entirely, which stands for a program that has not cleaned up yet.
  void Configure(const std::string& mode, const std::vector<Rule>& rules, const std::string& lastDate = "") {
    std::string ini = "[LogClear]\r\nmode=" + mode + "\r\ninfo=" + InfoTable(rules) + "\r\n";
    if (!lastDate.empty()) ini += "last_date=" + lastDate + "\r\n";
    WriteFileBytes(*program / "config.ini", ini);
    // The manager is one object shared by the tests in this process, while the program folder is
    // new for each, so the paths must be set again.
    CConfigMgr::Instance().BuildPaths(program->Path());
  }

  // The age is set after the content, because writing would move the modification time back to
  // now.
  std::string File(const std::string& rel, long age) {
    const std::string path = *program / rel;
    WriteFileBytes(path, "x");
    SetAge(path, age);
    return path;
  }

  // Reads the date through the configuration manager, so it sees what a run stored; a missing key
  // gives "".
  std::string LastDate() {
    CConfigMgr& cfg = CConfigMgr::Instance();
    return cfg.ReadIniString("LogClear", "last_date", cfg.GetConfigIniPath(), "");
  }

  std::unique_ptr<TempDir> program;
  std::unique_ptr<TempDir> outside;
};

TEST_F(LogClearFixture, KeepsAndDeletesByAgeAndEnding) {
  // An empty ending between two ";" matches nothing.
  Configure("1", {{"Log", "1", ".log;;.TXT"}, {"Trace\\Old", "0", ".trc"}});
  const std::string young = File("Log/young.log", 23 * kHour);
  const std::string old = File("Log/old.log", 25 * kHour);
  const std::string oldTxt = File("Log/old.txt", 30 * kHour);  // ending compared without case
  const std::string bare = File("Log/.log", 50 * kHour);       // not longer than the ending
  const std::string other = File("Log/old.dat", 50 * kHour);
  const std::string nested = File("Log/day/old.log", 48 * kHour);  // its folder empties
  const std::string keepsFolder = File("Log/busy/old.log", 48 * kHour);
  const std::string stays = File("Log/busy/young.log", kHour);
  mkdir((*program / "Log/empty").c_str(), 0700);                  // empty from the start
  const std::string trace = File("Trace/Old/a.trc", 25 * kHour);  // max_days 0 counts as 1
  const std::string unlisted = File("Other/old.log", 90 * kHour);

  const LogClearResult r = ClearLogs("20240105");
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(r.failed.empty());
  // The five are old, oldTxt, nested, keepsFolder and trace. The removed folder Log/day is not
  // counted.
  EXPECT_EQ(r.deleted, 5);
  for (const std::string& gone : {old, oldTxt, nested, keepsFolder, trace}) EXPECT_FALSE(PathExists(gone)) << gone;
  for (const std::string& kept : {young, bare, other, stays, unlisted}) EXPECT_TRUE(PathExists(kept)) << kept;
  // Log/day goes because its one file was deleted. Log/busy still holds young.log, and Log/empty
  // stays because the clean-up took nothing out of it.
  EXPECT_FALSE(PathExists(*program / "Log/day"));
  EXPECT_TRUE(PathExists(*program / "Log/busy"));
  EXPECT_TRUE(PathExists(*program / "Log/empty"));
  // The configured folder itself stays, even when it becomes empty.
  EXPECT_TRUE(PathExists(*program / "Trace/Old"));
  // A run stores the date it was given, and the next call compares its own date with that.
  EXPECT_EQ(LastDate(), "20240105");
}

TEST_F(LogClearFixture, OncePerExchangeDate) {
  Configure("1", {{"Log", "1", ".log"}}, "20240105");
  const std::string old = File("Log/old.log", 50 * kHour);
  // The stored date equals the given one, so the file stays although it is over two days old.
  EXPECT_FALSE(ClearLogs("20240105").ran);
  EXPECT_TRUE(PathExists(old));
  EXPECT_TRUE(ClearLogs("20240108").ran);
  EXPECT_FALSE(PathExists(old));
  const std::string later = File("Log/later.log", 50 * kHour);
  // The run just before stored 20240108, so a second call with that date leaves even a newly added
  // old file alone.
  EXPECT_FALSE(ClearLogs("20240108").ran);
  EXPECT_TRUE(PathExists(later));
}

TEST_F(LogClearFixture, OffOrUnreadableRulesDoNothing) {
  const std::string old = File("Log/old.log", 50 * kHour);
  for (const char* mode : {"0", "", "yes"}) {
    Configure(mode, {{"Log", "1", ".log"}});
    EXPECT_FALSE(ClearLogs("20240105").ran) << mode;
    EXPECT_TRUE(PathExists(old));
  }
  // The paths from the last Configure still hold, so replacing the file is enough. The mode is 1
  // here, which leaves the unreadable table as the reason for not running.
  WriteFileBytes(*program / "config.ini", "[LogClear]\r\nmode=1\r\ninfo=garbage\r\n");
  EXPECT_FALSE(ClearLogs("20240105").ran);
  EXPECT_TRUE(PathExists(old));
  // A call that does not run stores no date, so it does not use up the day for a later call with
  // working rules.
  EXPECT_EQ(LastDate(), "");
}

TEST_F(LogClearFixture, NeverDeletesOutsideTheProgramFolder) {
  const std::string victim = *outside / "victim.log";
  WriteFileBytes(victim, "x");
  SetAge(victim, 90 * kHour);
  // The outside folder, named absolutely, upwards, and through a link.
  const std::string up = "..\\" + outside->Path().substr(outside->Path().rfind('/', outside->Path().size() - 2) + 1);
  symlink(outside->Path().c_str(), (*program / "linked").c_str());
  mkdir((*program / "Log").c_str(), 0700);
  // These two links lie inside the permitted folder Log, so they test the walk itself and not the
  // check of the rule's folder.
  symlink(victim.c_str(), (*program / "Log/link.log").c_str());
  symlink(outside->Path().c_str(), (*program / "Log/sub").c_str());
  const std::string own = File("Log/own.log", 90 * kHour);
  // The rule made from up climbs out of the program folder and down again: for an outside path
  // "/tmp/abc/" it is "..\abc/".
  Configure("1", {{outside->Path(), "1", ".log"}, {up, "1", ".log"}, {"linked", "1", ".log"}, {"Log", "1", ".log"}});
  const LogClearResult r = ClearLogs("20240105");
  EXPECT_TRUE(r.ran);
  EXPECT_TRUE(PathExists(victim));
  EXPECT_TRUE(PathExists(*program / "Log/link.log"));
  EXPECT_FALSE(PathExists(own));
  // The absolute, upward and linked folders are refused one by one; the run goes on and the rule
  // for Log still deletes own.log.
  EXPECT_EQ(r.refusedFolders.size(), 3u);
  EXPECT_EQ(r.deleted, 1);
}

TEST_F(LogClearFixture, FailedDeletionIsReported) {
  // A hidden sub-folder has more attribute bits than the directory bit: it is
  // not descended into but offered as a file, whose deletion fails.
  const std::string inner = File("Log/.day.log/inner.log", 90 * kHour);
  // Set after inner.log exists, since creating a file in a folder renews the folder's modification
  // time.
  SetAge(*program / "Log/.day.log", 90 * kHour);
  const std::string old = File("Log/old.log", 90 * kHour);
  Configure("1", {{"Log", "1", ".log"}});
  const LogClearResult r = ClearLogs("20240105");
  EXPECT_TRUE(r.ran);
  // Only old.log counts as deleted; the failure on .day.log does not stop the rest of the folder.
  EXPECT_EQ(r.deleted, 1);
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_NE(r.failed[0].find(".day.log"), std::string::npos);
  EXPECT_TRUE(PathExists(inner));
  EXPECT_FALSE(PathExists(old));
}

TEST(FileUtils, Helpers) {
  TempDir dir;
  EXPECT_EQ(GetFileExtension("a.b.txt"), "txt");
  EXPECT_EQ(GetFileExtension("noext"), "");
  EXPECT_TRUE(GetFileExtension(CString("a.b.txt")) == CString("txt"));

  int err = 0;
  // A missing file gives the result 0, with the reason in the out parameter: 2, file not found.
  EXPECT_EQ(TryDeleteFile(dir / "missing.txt", &err), 0);
  EXPECT_EQ(err, 2);

  const std::string deep = dir.Path() + "a\\b\\c";
  CreateFolderPath(deep.c_str());
  EXPECT_TRUE(PathExists(dir / "a/b/c"));
  // A folder counts as existing too, also when its path is written with backslashes.
  EXPECT_TRUE(FileExists(deep));
  // Creating a folder that is already there reports success.
  EXPECT_EQ(TryCreateFolder(deep, &err), 1);
  EXPECT_NE(TryRemoveFolder(deep, &err), 0);
  // Cleared first, so that the value checked below must come from the second, failing removal.
  err = 0;
  EXPECT_EQ(TryRemoveFolder(deep, &err), 0);
  EXPECT_NE(err, 0);

  WriteFileBytes(dir / "t/one.txt", "1");
  WriteFileBytes(dir / "t/sub/two.txt", "2");
  std::vector<std::string> files;
  ListFilesRecursive(files, dir.Path() + "t");
  ASSERT_EQ(files.size(), 2u);
  // The order of the listing is not relied on; once sorted, "one.txt" comes before "sub/two.txt".
  std::sort(files.begin(), files.end());
  EXPECT_NE(files[0].find("one.txt"), std::string::npos);
  EXPECT_NE(files[1].find("two.txt"), std::string::npos);
}

struct WalkLog {
  std::vector<std::string> calls;
  std::string stopAt;
};

// The walker passes log through its user pointer. A null name marks the call for a folder itself,
// recorded as "<folder>", and must be tested before it is compared with stopAt. Returning 1 asks
// the walk to stop.
int Record(const char* folder, const char* name, void* user, WIN32_FIND_DATAA* data, int flag) {
  WalkLog* log = static_cast<WalkLog*>(user);
  log->calls.push_back(name ? std::string(name) : "<" + std::string(folder) + ">");
  return name && log->stopAt == name ? 1 : 0;
}

TEST(FileUtils, WalkerCallsAndStops) {
  TempDir dir;
  WriteFileBytes(dir / "w/a.txt", "1");
  WriteFileBytes(dir / "w/s/b.txt", "2");
  WalkLog log;
  int stop = 0;
  const std::string root = dir.Path() + "w";
  WalkFolder(root.c_str(), Record, &log, &stop, true);
  EXPECT_EQ(stop, 0);
  // Two files and one call per folder after its entries.
  EXPECT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(log.calls.back(), "<" + root + ">");
  EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "b.txt"), log.calls.end());

  WalkLog flat;
  WalkFolder(root.c_str(), Record, &flat, &stop, false);
  EXPECT_EQ(std::count(flat.calls.begin(), flat.calls.end(), "b.txt"), 0);

  WalkLog stopped;
  stopped.stopAt = "a.txt";
  stop = 0;
  WalkFolder((dir.Path() + "w\\").c_str(), Record, &stopped, &stop, true);
  EXPECT_EQ(stop, 1);
  // After the stop not even the closing call for the root folder is made.
  EXPECT_EQ(stopped.calls.back(), "a.txt");
  // stop is still 1 from the walk before and is left so on purpose.
  WalkLog none;
  WalkFolder(root.c_str(), Record, &none, &stop, true);  // stop flag already set
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
