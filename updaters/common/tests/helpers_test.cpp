// The helper library: log lines and rotation, folders, processes, the
// single-instance test and the text helpers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "UpdateHelpers.h"
#include "support.h"

using namespace updtest;

namespace {

// Checks the helper library against real files, processes and signals in temporary folders. The
// fixture points the library's global folders and log at a fresh folder for each test and shuts
// the library down afterwards. Process tests start a fake client and follow it through the lines
// it reports, while the crash and single-instance tests use child processes, because what they
// provoke ends a process or depends on which executable is running.
class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHelperLibrary();
    ASSERT_TRUE(InitUpdatePaths(Win(dir.Path()).c_str()));
  }
  // Runs before the fixture's members are destroyed, so the library is shut down while the folder
  // still exists.
  void TearDown() override { ShutdownHelperLibrary(); }
  TempDir dir;
};

TEST_F(HelperTest, FoldersFollowTheProgramFolder) {
  EXPECT_EQ(Win(dir.Path()), ProgramFolder);
  EXPECT_EQ(Win(dir.Path()) + "TempUpdate\\", TempUpdateFolder);
  EXPECT_EQ(Win(dir.Path()) + "TempUpdate\\Download\\", DownloadFolder);
  EXPECT_TRUE(UpdateLog.IsOpen());
  EXPECT_FALSE(UpdateLog.Open((Win(dir.Path()) + "other.log").c_str()));  // already open
}

TEST(LogTime, ZerosFillEveryField) {
  SYSTEMTIME t = {};
  t.wYear = 2014, t.wMonth = 5, t.wDay = 3, t.wHour = 9, t.wMinute = 5, t.wSecond = 7;
  EXPECT_EQ("[2014-05-03 09:05:07]", FormatLogTime(t));
  t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 0;
  EXPECT_EQ("[2014-12-31 23:59:00]", FormatLogTime(t));
}

TEST_F(HelperTest, LogLinesAndRotationAtTheCap) {
  std::string log = dir.File("Update.log");
  ASSERT_TRUE(UpdateLog.Write(LOG_NORMAL, "Vantor2.exe 程序开启! %d", 7));
  std::string text = testsupport::ReadFile(log);
  // "[yyyy-mm-dd hh:mm:ss] [    正常] text" and CR LF
  ASSERT_EQ(22u, text.find(LOG_NORMAL));
  EXPECT_EQ('[', text[0]);
  // The stamp takes 21 characters, so the comparison starts at the space after it and does not
  // depend on the clock.
  EXPECT_EQ(std::string(" ") + LOG_NORMAL + " Vantor2.exe 程序开启! 7\r\n", text.substr(21));

  struct Case {
    off_t size;
    // The size is judged before the write: one byte below the cap the line is still appended, at
    // the cap the file starts again with only the new line.
    bool startedAfresh;
  } cases[] = {{CLogs::kDefaultCap - 1, false}, {CLogs::kDefaultCap, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Sets the size directly, so the test need not write log lines up to the cap.
    ASSERT_EQ(0, truncate(log.c_str(), c.size));
    ASSERT_TRUE(UpdateLog.Write(LOG_FAILED, "x"));
    struct stat st;
    ASSERT_EQ(0, stat(log.c_str(), &st));
    // Stamp, space, level, space, the one letter "x", then CR LF. The date does not matter because
    // the stamp has a fixed width.
    off_t line = (off_t)(FormatLogTime(SYSTEMTIME{}).size() + 1 + strlen(LOG_FAILED) + 1 + 1 + 2);
    EXPECT_EQ(c.startedAfresh ? line : c.size + line, st.st_size);
  }
  UpdateLog.Close();
  EXPECT_FALSE(UpdateLog.Write(LOG_NORMAL, "closed"));
}

TEST_F(HelperTest, CreatePathMakesEveryParentAndDeleteTreeHonoursItsMode) {
  std::string deep = Win(dir.Path()) + "a\\b\\c\\";
  CreatePath(deep.c_str());
  EXPECT_TRUE(FolderExists(deep.c_str()));
  CreatePath("\\");  // too short: nothing
  testsupport::WriteFile(dir.File("a/b/c/f.txt"), "x");
  testsupport::WriteFile(dir.File("a/g.txt"), "y");

  // Emptying removes "g.txt" and the whole of "b" but keeps "a" itself. The path is given without
  // a closing backslash here and with one below; both forms must work.
  EXPECT_TRUE(DeleteTree((Win(dir.Path()) + "a").c_str(), kDeleteContents));
  EXPECT_TRUE(FolderExists((Win(dir.Path()) + "a").c_str()));
  EXPECT_FALSE(PathExists((Win(dir.Path()) + "a\\b").c_str()));

  CreatePath(deep.c_str());
  testsupport::WriteFile(dir.File("a/b/locked.txt"), "z");
  // POSIX lets a read-only file be unlinked when its folder is writable, so the refusal has to
  // come from the helper, which keeps to the Windows rule.
  chmod(dir.File("a/b/locked.txt").c_str(), 0444);
  EXPECT_FALSE(DeleteTree((Win(dir.Path()) + "a\\").c_str(), kDeleteFolder));
  chmod(dir.File("a/b/locked.txt").c_str(), 0644);
  EXPECT_TRUE(DeleteTree((Win(dir.Path()) + "a\\").c_str(), kDeleteFolder));
  EXPECT_FALSE(PathExists((Win(dir.Path()) + "a").c_str()));
  // A folder that is not there counts as deleted.
  EXPECT_TRUE(DeleteTree((Win(dir.Path()) + "missing").c_str(), kDeleteFolder));
}

TEST_F(HelperTest, ProgramsAreFoundByPathStartedWithArgumentsAndEnded) {
  // Made before any launch, since the fake client drops its line when nobody has the pipe open for
  // reading.
  ClientNotes notes;
  std::string client = dir.File("Corvane.exe");
  ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), client));
  // The same program in another folder is a different program.
  MakeFolders(dir.File("other"));
  ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), dir.File("other/Corvane.exe")));
  EXPECT_EQ(-1, FindProcessByPath(Win(client).c_str()));

  DWORD error = 0;
  LONG other = LaunchProgram(Win(dir.File("other/Corvane.exe")).c_str(), {}, &error);
  ASSERT_GT(other, 0);
  EXPECT_EQ("run", notes.Next());
  // The second argument holds a space, a semicolon and a command substitution. Its arrival in one
  // piece shows that no shell split or expanded it.
  LONG pid = LaunchProgram(Win(client).c_str(), {"UUPDATE", "a b;$(x)"}, &error);
  ASSERT_GT(pid, 0);
  // The client sets its SIGTERM handler before it notes the run, so once this line has arrived it
  // can answer the request to end with "ended".
  EXPECT_EQ("run|UUPDATE|a b;$(x)", notes.Next());
  EXPECT_EQ(pid, FindProcessByPath(Win(client).c_str()));
  std::string upper = Win(client);
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  EXPECT_EQ(pid, FindProcessByPath(upper.c_str()));  // without regard to case

  EXPECT_EQ(WAIT_OBJECT_0, EndProcess((DWORD)pid, 10000, 10000));
  EXPECT_EQ("ended", notes.Next());  // it was asked, not killed
  EXPECT_EQ(-1, FindProcessByPath(Win(client).c_str()));
  // Ending one client must leave the one of the same name in the other folder running.
  EXPECT_EQ(other, FindProcessByPath(Win(dir.File("other/Corvane.exe")).c_str()));
  EXPECT_EQ(WAIT_OBJECT_0, EndProcess((DWORD)other, 10000, 10000));

  EXPECT_EQ(-1, LaunchProgram(Win(dir.File("none.exe")).c_str(), {}, &error));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, error);
}

// A real invalid store, through a pointer the compiler cannot see is null;
// the undefined-behaviour checker, which would stop the process before the
// fault, is told that this one is meant.
__attribute__((noinline, no_sanitize("undefined"))) void StoreThroughNull() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

// A crash leaves a report beside the log and ends the process by its signal.
TEST(CrashReport, TheSignalTheVersionAndTheStack) {
  TempDir dir;
  testsupport::WriteFile(dir.File("update.ini"), "[Update]\r\nVERSION=3.2\r\n");
  // The crash happens in a child, so the test program survives to read the report.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InitHelperLibrary();
    InitUpdatePaths(Win(dir.Path()).c_str());
    StoreThroughNull();
    // Reached only if the store does not fault; the normal exit then fails the WIFSIGNALED check.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(SIGSEGV, WTERMSIG(status));
  std::string report = testsupport::ReadFile(dir.File(kCrashReportName));
  EXPECT_EQ(0u, report.find("signal 11 (SEGV)\nprocess " + std::to_string(child) + "\nversion 3.2\nstack:\n"))
      << report;
  // The heading takes four lines, so more than five means at least two lines of stack.
  EXPECT_GT(Lines(dir.File(kCrashReportName)).size(), 5u) << report;
  // After shut-down the handlers are the previous ones again (the default, or
  // the address checker's own).
  struct sigaction before = {}, now = {};
  // The parent has not set up the library in this test, so this is the handler that shut-down must
  // bring back.
  sigaction(SIGSEGV, nullptr, &before);
  InitHelperLibrary();
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_NE(before.sa_handler, now.sa_handler);
  ShutdownHelperLibrary();
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_EQ(before.sa_handler, now.sa_handler);
}

TEST_F(HelperTest, AProcessThatIgnoresTheRequestIsEndedByForce) {
  // An ignored signal stays ignored across exec, so the sleep that replaces the shell disregards
  // SIGTERM as well.
  testsupport::WriteFile(dir.File("stubborn"), "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n");
  chmod(dir.File("stubborn").c_str(), 0755);
  DWORD error = 0;
  LONG pid = LaunchProgram(Win(dir.File("stubborn")).c_str(), {}, &error);
  ASSERT_GT(pid, 0);
  // The bounded wait for the request runs out; the force ends it.
  EXPECT_EQ(WAIT_OBJECT_0, EndProcess((DWORD)pid, 200, 10000));
}

// Run in a copy of this program by the test below: exit code 1 when another
// instance of the same executable runs.
TEST(SingleInstanceChild, DISABLED_Probe) { _exit(IsAlreadyRunning() ? 1 : 0); }

int RunProbe(const std::string& program) {
  pid_t pid = fork();
  if (pid == 0) {
    // The probe is disabled because its _exit would end a normal test run. The first flag enables
    // it for this child and the filter keeps all other tests out.
    execl(program.c_str(), program.c_str(), "--gtest_also_run_disabled_tests",
          "--gtest_filter=SingleInstanceChild.DISABLED_Probe", (char*)nullptr);
    // Reached only when execl fails; 99 is neither of the probe's answers, so both callers would
    // fail.
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, DependsOnTheFullPath) {
  // The calling process itself must not count as another instance.
  EXPECT_FALSE(IsAlreadyRunning());
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  // The child runs the same file as this process, which is still alive, so it must see another
  // instance. The copy below has the same content but another path and must see none.
  EXPECT_EQ(1, RunProbe(self));
  TempDir other;
  ASSERT_TRUE(CopyProgram(self, other.File("copy_tests")));
  EXPECT_EQ(0, RunProbe(other.File("copy_tests")));
}

TEST(Texts, LastCommandWordAndConfinedPaths) {
  struct Word {
    const char* line;
    const char* word;
  } words[] = {
      {"\"C:\\Program Files\\Vantor1.exe\" UPDATE", "UPDATE"},
      {"Vantor1.exe", "Vantor1.exe"},
      {"Vantor1.exe  1", "1"},
      {"Vantor1.exe ", ""},
  };
  // The word is what follows the last space, so a closing space gives an empty word and a line
  // without spaces is returned whole.
  for (const Word& w : words) {
    char buffer[100];
    GetLastCommandWord(w.line, buffer);
    EXPECT_STREQ(w.word, buffer) << w.line;
  }
  char buffer[100];
  // The word of 150 letters is cut to 99, which leaves the last of the 100 bytes for the
  // terminating zero.
  GetLastCommandWord(("x " + std::string(150, 'a')).c_str(), buffer);
  EXPECT_EQ(99u, strlen(buffer));

  struct Path {
    const char* path;
    bool confined;
  } paths[] = {
      {"Corvane.exe", true},
      {"Setting\\a.ini", true},
      {"Setting/", true},
      {"新建\\文件.txt", true},
      {"", false},
      {"..\\x", false},
      {"a\\..\\..\\x", false},
      {"a/../b", false},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"C:\\x", false},
      {"..", false},
      {"a..b", true},
  };
  // Two dots are refused only as a whole path component: "a..b" passes, while "a/../b" fails even
  // though it would resolve to a place inside the folder.
  for (const Path& p : paths) EXPECT_EQ(p.confined, IsConfinedRelativePath(p.path)) << p.path;

  EXPECT_EQ(nullptr, DuplicateText(0, ""));
  char* copy = DuplicateText(3, "abcdef");
  EXPECT_STREQ("abc", copy);
  // The copy belongs to the caller and is released with free, not delete.
  free(copy);
  // Windows 7 is version 6.1: the major number 6 sits in the low word and the minor number 1 in
  // the high word.
  EXPECT_EQ(0x10006u, GetPackedOsVersion());  // the layer reports Windows 7
}

}  // namespace
