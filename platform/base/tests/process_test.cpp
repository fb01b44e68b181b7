/*
 * Tests command line splitting, starting and ending processes, opening documents and links,
 * environment variables, system facts and named mutexes. Most process tests start a small system
 * program or a shell script written to a temporary folder, wait on its handle, and then read its
 * exit code or the file it wrote. The wait has to come first, since until the child ends the code
 * reads STILL_ACTIVE and the output may be incomplete. Both handles from CreateProcessA belong to
 * the test, which closes them. The mutex test starts this same program again as its second
 * process.
 */
#include <windows.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "platform/paths.h"
#include "platform/processes.h"
#include "test_util.h"

namespace {

// Copies the arguments into strings before the array is freed, so the result does not depend on
// it.
std::vector<std::string> Split(const char* line) {
  char** argv = nullptr;
  int n = SplitCommandLine(line, &argv);
  std::vector<std::string> out(argv, argv + n);
  FreeCommandLine(argv);
  return out;
}

// Backslashes are special only before a quote: each pair gives one backslash, and an odd one left
// over makes the quote a plain character. Two backslashes and a quote therefore give one backslash
// and open a quoted part, in which blanks do not separate arguments.
TEST(CommandLine, SplitsByWindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" -s", {"C:\\Program Files\\x.exe", "-s"}},
      {"p \"a b\"  c", {"p", "a b", "c"}},
      {"p a\\\\b", {"p", "a\\\\b"}},                  // backslashes before no quote stay
      {"p a\\\"b", {"p", "a\"b"}},                    // \" is a quote
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},            // \\" is a backslash, then a quote
      {"p \"a\"\"b\"", {"p", "a\"b"}},                // "" inside quotes
      {"p \"\"", {"p", ""}},                          // an empty argument
      {"C:\\dir\\p.exe x", {"C:\\dir\\p.exe", "x"}},  // no escapes in the program name
      {"  p  ", {"p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.args, Split(c.line));
  }
}

// Returns the exit code, or the last error if the program did not start. The two can coincide, as
// ERROR_FILE_NOT_FOUND is 2 and a program may also exit with 2, so callers that must tell them
// apart pass started.
DWORD RunToEnd(const char* cmd, const char* cwd = nullptr, bool* started = nullptr) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // CreateProcessA may write into the command line, so it gets a modifiable copy.
  std::string line = cmd;
  BOOL ok = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, cwd, &si, &pi);
  if (started) *started = ok != 0;
  if (!ok) return GetLastError();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
  DWORD code = 12345;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ((DWORD)GetProcessId(pi.hProcess), pi.dwProcessId);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(Processes, StartWaitAndExitCodes) {
  bool started;
  EXPECT_EQ(0u, RunToEnd("/bin/true", nullptr, &started));
  EXPECT_TRUE(started);
  EXPECT_EQ(1u, RunToEnd("/bin/false"));
  EXPECT_EQ(3u, RunToEnd("/bin/sh -c \"exit 3\""));  // the quoted text is one argument
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, RunToEnd("\\no\\such\\program.exe", nullptr, &started));
  EXPECT_FALSE(started);

  // "tool.exe" is the program "tool"; the folder is the one asked for.
  TempDir dir;
  // Exit code 5 shows that this script ran, and the relative out.txt is found in the folder only
  // if the script was started there.
  WriteFileBytes(dir / "tool", "#!/bin/sh\npwd > out.txt\nexit 5\n");
  chmod((dir / "tool").c_str(), 0755);
  std::string cmd = "\"" + dir.Win("tool.exe") + "\" ignored";
  EXPECT_EQ(5u, RunToEnd(cmd.c_str(), dir.Win("").c_str()));
  std::string out = ReadFileBytes(dir / "out.txt");
  EXPECT_EQ(dir.path() + "\n", out);
}

TEST(Processes, TerminateGivesTheRequestedCode) {
  // Sets cb, the first member, to the structure's size and zeroes the rest.
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  char cmd[] = "/bin/sleep 30";
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi.hProcess, 50));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ((DWORD)STILL_ACTIVE, code);

  // The running child shows in the process list as a Windows program name.
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // dwSize must be filled in before Process32First, which checks it.
  PROCESSENTRY32 pe = {sizeof pe};
  bool seen = false, self = false;
  for (BOOL more = Process32First(snap, &pe); more; more = Process32Next(snap, &pe)) {
    if (pe.th32ProcessID == pi.dwProcessId) seen = std::string(pe.szExeFile) == "sleep.exe";
    if (pe.th32ProcessID == GetCurrentProcessId()) self = std::string(pe.szExeFile) == "platform_base_tests.exe";
  }
  CloseHandle(snap);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(self);

  // The caller picks the exit code. Ending is not immediate, so the wait comes before the code is
  // read.
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 9));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(9u, code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// The shell's opener is replaced by a script that records its arguments.
class ShellTest : public ::testing::Test {
 protected:
  // The script writes to a ".part" file and renames it when done, so the record appears under its
  // final name only once it is complete. Recorded relies on this, as it waits just for the name to
  // exist.
  void SetUp() override {
    record_ = dir_ / "args.txt";
    std::string opener = dir_ / "opener";
    WriteFileBytes(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record_ +
                               ".part\"\n"
                               "mv \"" +
                               record_ + ".part\" \"" + record_ + "\"\n");
    chmod(opener.c_str(), 0755);
    setenv("PLATFORM_OPENER", opener.c_str(), 1);
  }
  // The variable belongs to the whole process and would otherwise stay set for later tests.
  void TearDown() override { unsetenv("PLATFORM_OPENER"); }
  // What the opener (or program) was given, one argument a line.
  std::string Recorded() {
    // ShellExecuteA gives no handle to wait on, so this polls, 500 times 10 ms or about five
    // seconds, and then reads in any case.
    for (int i = 0; i < 500 && !PathExists(record_); ++i) Sleep(10);
    return ReadFileBytes(record_);
  }
  // A result above 32 means success; smaller values are error codes such as SE_ERR_FNF.
  INT_PTR Open(const char* file, const char* params = nullptr, const char* verb = nullptr) {
    return (INT_PTR)ShellExecuteA(nullptr, verb, file, params, nullptr, SW_SHOWNORMAL);
  }
  TempDir dir_;
  std::string record_;
};

TEST_F(ShellTest, UrlsGoToTheOpenerAsOneArgument) {
  // The link has no real blank, but a shell would expand ${IFS} to one and run the touch commands.
  // The record must show the link unchanged on one line, and none of the files may exist.
  const char* url = "https://example.com/a?b=1&c=2;touch${IFS}pwned|$(touch${IFS}pwned2)`touch${IFS}pwned3`";
  ASSERT_GT(Open(url), 32);
  EXPECT_EQ(std::string(url) + "\n", Recorded());
  EXPECT_FALSE(PathExists(dir_ / "pwned"));
  EXPECT_FALSE(PathExists("pwned2"));
  EXPECT_FALSE(PathExists("pwned3"));
}

// A refused scheme, a malformed link or an unsupported verb gives SE_ERR_NOASSOC, while a missing
// file or an empty name gives SE_ERR_FNF.
TEST_F(ShellTest, OtherSchemesAndVerbsAreRefused) {
  struct Case {
    const char* file;
    const char* verb;
    INT_PTR result;
  } cases[] = {
      {"mailto:someone@example.com", nullptr, SE_ERR_NOASSOC},
      {"file:///etc/passwd", nullptr, SE_ERR_NOASSOC},
      {"javascript:alert(1)", nullptr, SE_ERR_NOASSOC},
      {"http://", nullptr, SE_ERR_NOASSOC},
      {"http://host/a b", nullptr, SE_ERR_NOASSOC},  // a blank cannot be part of a link
      {"https://example.com", "print", SE_ERR_NOASSOC},
      {"\\no\\such\\file.pdf", nullptr, SE_ERR_FNF},
      {"", nullptr, SE_ERR_FNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(c.result, Open(c.file, nullptr, c.verb));
  }
  // The opener runs as a separate process, so a wrongly started one gets a moment to leave its
  // record before the check.
  Sleep(50);
  EXPECT_FALSE(PathExists(record_));  // the opener never ran
}

TEST_F(ShellTest, DocumentsGoToTheOpenerByFullPath) {
  WriteFileBytes(dir_ / "-rf.pdf", "%PDF");
  SHELLEXECUTEINFOA sei = {};
  sei.cbSize = sizeof sei;
  // This flag makes the call hand back the process handle, which the caller then has to close.
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  std::string file = dir_.Win("-RF.PDF");  // case differs on purpose
  sei.lpFile = file.c_str();
  sei.lpParameters = "; rm -rf /";
  sei.nShow = SW_SHOW;
  ASSERT_TRUE(ShellExecuteExA(&sei));
  EXPECT_GT((INT_PTR)sei.hInstApp, 32);
  ASSERT_NE(nullptr, sei.hProcess);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sei.hProcess, 10000));
  CloseHandle(sei.hProcess);
  // One argument, a full path (so it cannot pass for an option); the
  // parameters are not given to the opener.
  EXPECT_EQ(dir_ / "-rf.pdf" + "\n", Recorded());
}

TEST_F(ShellTest, ProgramsRunDirectlyWithSplitParameters) {
  std::string prog = dir_ / "Vantor1";
  // The script writes the record directly, without a rename, because the test waits for the
  // process to end before it reads. Exit code 4 shows that the program itself ran and not the
  // opener.
  WriteFileBytes(prog, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record_ + "\"\nexit 4\n");
  chmod(prog.c_str(), 0755);
  SHELLEXECUTEINFOA sei = {};
  sei.cbSize = sizeof sei;
  sei.fMask = SEE_MASK_NOCLOSEPROCESS;
  std::string file = dir_.Win("Vantor1.exe");
  sei.lpFile = file.c_str();
  // The quotes group two words into one argument, and ";$(id)" arrives as plain text because no
  // shell reads the parameters.
  sei.lpParameters = " 1 \"two words\" ;$(id)";
  ASSERT_TRUE(ShellExecuteExA(&sei));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sei.hProcess, 10000));
  DWORD code = 0;
  GetExitCodeProcess(sei.hProcess, &code);
  EXPECT_EQ(4u, code);
  CloseHandle(sei.hProcess);
  EXPECT_EQ("1\ntwo words\n;$(id)\n", ReadFileBytes(record_));
}

TEST(Environment, NamesWithoutRegardToCase) {
  ASSERT_TRUE(SetEnvironmentVariableA("PLATFORM_TEST_VAR", "v1"));
  char buf[8];
  // On success the length leaves out the terminator, 2 for "v1". If the buffer is too small, the
  // result is the size needed with the terminator, 3.
  EXPECT_EQ(2u, GetEnvironmentVariableA("platform_test_var", buf, sizeof buf));
  EXPECT_STREQ("v1", buf);
  EXPECT_EQ(3u, GetEnvironmentVariableA("PLATFORM_TEST_VAR", buf, 2));  // size needed
  char out[64];
  // An unknown name stays as written with its percent signs. "[v1-%NONE%]" has 11 characters, and
  // the count includes the terminator, which makes 12.
  EXPECT_EQ(12u, ExpandEnvironmentStringsA("[%PLATFORM_TEST_VAR%-%NONE%]", out, sizeof out));
  EXPECT_STREQ("[v1-%NONE%]", out);
  // A null value removes the variable.
  ASSERT_TRUE(SetEnvironmentVariableA("PLATFORM_TEST_VAR", nullptr));
  EXPECT_EQ(0u, GetEnvironmentVariableA("PLATFORM_TEST_VAR", buf, sizeof buf));
  EXPECT_EQ((DWORD)ERROR_ENVVAR_NOT_FOUND, GetLastError());
}

TEST(SystemFacts, NamesAndVersion) {
  char name[UNLEN + 1];
  DWORD n = sizeof name;
  ASSERT_TRUE(GetUserNameA(name, &n));
  EXPECT_EQ(strlen(name) + 1, n);
  // The size goes in as the room available and comes back as the room needed, terminator included,
  // even when the call fails.
  DWORD small = 1;
  EXPECT_FALSE(GetUserNameA(name, &small));
  EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
  EXPECT_EQ(strlen(name) + 1, small);
  OSVERSIONINFOA v = {sizeof v};
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(6u, v.dwMajorVersion);
  EXPECT_EQ(1u, v.dwMinorVersion);
  std::string cl = GetCommandLineA();
  EXPECT_NE(std::string::npos, cl.find("platform_base_tests"));
}

}  // namespace

namespace {

TEST(Processes, OpenedByIdSeesTheEnd) {
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  // The child must live long enough to be opened and queried while running, yet end well within
  // the wait.
  char cmd[] = "/bin/sleep 0.2";
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE other = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
  ASSERT_NE(nullptr, other);
  DWORD code = 0;
  GetExitCodeProcess(other, &code);
  EXPECT_EQ((DWORD)STILL_ACTIVE, code);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(other, 10000));
  CloseHandle(other);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Id 0 names no process that can be opened, and the failure is a null handle.
  EXPECT_EQ(nullptr, OpenProcess(SYNCHRONIZE, FALSE, 0));
}

// Run in a second copy of this program by the test below.
TEST(NamedMutexChild, DISABLED_Probe) {
  // The DISABLED_ prefix keeps this out of normal runs, where the variables are not set. The
  // parent names the mutex and the expected answer through the environment.
  const char* name = getenv("PLATFORM_TEST_MUTEX");
  ASSERT_NE(nullptr, name);
  HANDLE m = CreateMutexA(nullptr, FALSE, name);
  // Read at once, before another call can change it. CreateMutexA succeeds whether or not the name
  // exists, so only the last error tells the two cases apart.
  DWORD err = GetLastError();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(std::string(getenv("PLATFORM_TEST_EXPECT")) == "1", err == ERROR_ALREADY_EXISTS);
  CloseHandle(m);
}

TEST(NamedMutex, AnotherProgramLearnsThatItExists) {
  // The process id keeps test runs at the same time from meeting on one name.
  std::string name = "platform-test-instance-" + std::to_string(GetCurrentProcessId());
  setenv("PLATFORM_TEST_MUTEX", name.c_str(), 1);
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  // Runs the probe in a second process and returns its exit code, 0 if its checks passed. The
  // expectation has to be set before the start, because the child receives the environment as it
  // is at that moment.
  auto child = [&](const char* expect) {
    setenv("PLATFORM_TEST_EXPECT", expect, 1);
    std::string cmd =
        std::string("\"") + self + "\" --gtest_also_run_disabled_tests --gtest_filter=NamedMutexChild.DISABLED_Probe";
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    EXPECT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  };
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(nullptr, m);
  EXPECT_EQ((DWORD)ERROR_SUCCESS, GetLastError());
  EXPECT_EQ(0u, child("1"));  // while we hold the name, a second program is told it exists
  CloseHandle(m);
  EXPECT_EQ(0u, child("0"));  // and once we let go, it is free
}

}  // namespace

TEST(Processes, StartProgramPassesTheArgumentsAsGiven) {
  TempDir dir;
  WriteFileBytes(dir / "args", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > out.txt\npwd >> out.txt\n");
  chmod((dir / "args").c_str(), 0755);
  DWORD pid = 0;
  // Quotes, spaces and backslashes reach the program untouched; it runs in its own folder.
  HANDLE h = platform::StartProgram(dir.Win("args.exe"), {"a b", "\"q\"", "c\\\\\"", ""}, &pid);
  ASSERT_NE(nullptr, h);
  EXPECT_NE(0u, pid);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(h, 10000));
  CloseHandle(h);
  EXPECT_EQ("[a b][\"q\"][c\\\\\"][]" + dir.path() + "\n", ReadFileBytes(dir / "out.txt"));

  SetLastError(0);
  EXPECT_EQ(nullptr, platform::StartProgram(dir.Win("missing.exe"), {}, &pid));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST(Processes, MainModulePathAndAskingToEnd) {
  STARTUPINFOA si = {sizeof si};
  PROCESS_INFORMATION pi;
  char cmd[] = "/bin/sleep 30";
  ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE other = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
  ASSERT_NE(nullptr, other);
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameExA(other, nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  std::string native = platform::NativePath(path);
  // /bin or the program itself may be a symbolic link, while the process reports the file really
  // running, so the expected path is resolved first.
  char real[4096];
  ASSERT_NE(nullptr, realpath("/bin/sleep", real));
  EXPECT_EQ(std::string(real), native);
  EXPECT_EQ('\\', path[0]);
  // Four bytes hold three characters and the terminator; as with GetModuleFileNameA, a cut path
  // returns the buffer size.
  char tiny[4];
  EXPECT_EQ(4u, GetModuleFileNameExA(other, nullptr, tiny, sizeof tiny));
  EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());

  EXPECT_TRUE(platform::AskProcessToEnd(pi.dwProcessId));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  // A process ended by a signal reports 0xC0000000 combined with the signal number. SIGTERM is 15,
  // which gives 0xC000000F.
  EXPECT_EQ(0xC0000000u | 15u, code);  // ended by the signal, not killed
  // The handle is still open, but an ended process has no module path any more.
  EXPECT_EQ(0u, GetModuleFileNameExA(other, nullptr, path, sizeof path));
  // Id 0 has to be refused: to the POSIX kill call it means the caller's whole process group,
  // which would include this test program.
  EXPECT_FALSE(platform::AskProcessToEnd(0));
  CloseHandle(other);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}
