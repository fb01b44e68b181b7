// The process manager against real processes of this user: copies of a
// small program started from two folders.
#include "quotation/foundation/helpers/ProcessManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "quotation/foundation/tests/support.h"

// The tests start real child processes from copies of a system program and check that the manager
// lists, finds and ends them. Each test builds a temporary folder, starts its children and then
// calls InitPSAPI, without which listing and searching come back empty. Sleeper owns one child:
// WaitEnd collects it after the manager has ended it, and the destructor cleans up a child still
// running.
extern char** environ;

namespace process_manager_tests {

// A copy of the system's sleep program running from `path` until the test
// ends it.
struct Sleeper {
  pid_t pid = -1;
  bool Start(const std::string& path) {
    // Copying the bytes gives the child a program file of its own at path, which the searches by
    // path depend on.
    WriteFileBytes(path, ReadFileBytes("/bin/sleep"));
    // A freshly written file has no execute permission, and without it the spawn would fail.
    if (chmod(path.c_str(), 0755) != 0) return false;
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("120"), nullptr};
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
  }
  // The signal that ended it; 0 when it ended otherwise.
  int WaitEnd() {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // The id is given up once the child is collected; the system may reuse it, and the destructor
    // must not signal a stranger.
    pid = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  // Waiting after the kill removes the ended child from the process table, so it does not linger
  // there as a zombie.
  ~Sleeper() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Asks twice: a null array with capacity 0 yields the number, then an array of that size is
// filled. The 16 spare entries leave room for processes that start between the two calls, and the
// list is cut to the second count.
std::vector<ProcessEntry> List(const ProcessManager& manager) {
  int count = 0;
  EXPECT_TRUE(manager.EnumProcessList(nullptr, 0, &count));
  std::vector<ProcessEntry> list(static_cast<size_t>(count) + 16);
  EXPECT_TRUE(manager.EnumProcessList(list.data(), static_cast<int>(list.size()), &count));
  list.resize(static_cast<size_t>(count));
  return list;
}

}  // namespace process_manager_tests

using process_manager_tests::Sleeper;

TEST(ProcessManager, ListsThisUsersProcessesWithTheirProgramFiles) {
  TempProgramFolder folder;
  mkdir(folder.Native("a").c_str(), 0755);
  Sleeper one;
  ASSERT_TRUE(one.Start(folder.Native("a/Sleeper")));
  ProcessManager manager;
  // Starting at -1 shows that a refused call still sets the count, to 0.
  int count = -1;
  EXPECT_FALSE(manager.EnumProcessList(nullptr, 0, &count));  // not initialised
  EXPECT_EQ(0, count);
  ASSERT_TRUE(manager.InitPSAPI());

  const std::vector<ProcessEntry> list = process_manager_tests::List(manager);
  const auto child =
      std::find_if(list.begin(), list.end(), [&](const ProcessEntry& e) { return e.processId == DWORD(one.pid); });
  ASSERT_NE(list.end(), child);
  EXPECT_STREQ(platform::WindowsPath(folder.Native("a/Sleeper")).c_str(), child->path);
  EXPECT_STREQ("Sleeper", child->name);
  EXPECT_NE(list.end(), std::find_if(list.begin(), list.end(),
                                     [](const ProcessEntry& e) { return e.processId == DWORD(getpid()); }));

  // a capacity below the number fills only that many
  ProcessEntry two[2];
  ASSERT_TRUE(manager.EnumProcessList(two, 1, &count));
  EXPECT_EQ(1, count);
  // The array has two entries but a capacity of 1 was given, so a number here would mean a write
  // past the capacity.
  EXPECT_EQ(0u, two[1].processId);
  // an array without room, or room without an array, is refused
  EXPECT_FALSE(manager.EnumProcessList(nullptr, 4, &count));
  EXPECT_FALSE(manager.EnumProcessList(two, -1, &count));
  EXPECT_FALSE(manager.EnumProcessList(two, 1, nullptr));

  manager.FreePSAPI();
  EXPECT_FALSE(manager.EnumProcessList(nullptr, 0, &count));
  EXPECT_EQ(0u, manager.FindProcessByPath(platform::WindowsPath(folder.Native("a/Sleeper")).c_str()));
}

TEST(ProcessManager, FindsAnotherRunOfTheSameFileOnly) {
  TempProgramFolder folder;
  mkdir(folder.Native("a").c_str(), 0755);
  mkdir(folder.Native("b").c_str(), 0755);
  Sleeper here, copy;
  ASSERT_TRUE(here.Start(folder.Native("a/Sleeper")));
  ASSERT_TRUE(copy.Start(folder.Native("b/Sleeper")));  // a copy in another folder
  ProcessManager manager;
  ASSERT_TRUE(manager.InitPSAPI());
  const std::string a = platform::WindowsPath(folder.Native("a/"));
  struct Case {
    std::string path;
    DWORD found;
  } cases[] = {
      {a + "Sleeper", DWORD(here.pid)},
      {a + "SLEEPER.exe", DWORD(here.pid)},
      {a + "Sleepe", 0},
      {platform::WindowsPath(folder.Native("c/Sleeper")), 0},
      {"Sleeper", 0},  // a bare name is no path
      {"", 0},
  };
  // Letter case and an .exe ending make no difference, but the folder and the rest of the name
  // must match in full: Sleepe finds nothing.
  for (const Case& c : cases) EXPECT_EQ(c.found, manager.FindProcessByPath(c.path.c_str())) << c.path;
  EXPECT_EQ(0u, manager.FindProcessByPath(nullptr));
  // by name: the first of either folder
  const DWORD named = manager.FindProcessByName("sleeper.EXE");
  // Both copies bear the same name and their order in the list is not fixed, so either id will do.
  EXPECT_TRUE(named == DWORD(here.pid) || named == DWORD(copy.pid)) << named;
  EXPECT_EQ(0u, manager.FindProcessByName("NoSuchProgram.exe"));

  // this process is never the other run of its own file
  char self[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, self, sizeof self);
  const std::vector<DWORD> others = manager.FindProcessesByPath(self);
  EXPECT_EQ(others.end(), std::find(others.begin(), others.end(), DWORD(getpid())));
  EXPECT_NE(DWORD(getpid()), manager.FindProcessByPath(self));
}

TEST(ProcessManager, WithoutAProcessTableNothingIsListedOrFound) {
  TempProgramFolder folder;
  Sleeper one;
  ASSERT_TRUE(one.Start(folder.Native("Sleeper")));
  // The constructor takes the folder of the process table; a missing one makes InitPSAPI fail.
  ProcessManager manager(folder.Native("no-such-table").c_str());
  EXPECT_FALSE(manager.InitPSAPI());
  EXPECT_FALSE(manager.IsReady());
  int count = -1;
  EXPECT_FALSE(manager.EnumProcessList(nullptr, 0, &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0u, manager.FindProcessByPath(platform::WindowsPath(folder.Native("Sleeper")).c_str()));
  EXPECT_EQ(0u, manager.FindProcessByName("Sleeper"));
}

TEST(ProcessManager, EndsOnlyOtherProcessesOfThisUser) {
  TempProgramFolder folder;
  Sleeper forced, asked;
  ASSERT_TRUE(forced.Start(folder.Native("Forced")));
  ASSERT_TRUE(asked.Start(folder.Native("Asked")));
  ProcessManager manager;
  ASSERT_TRUE(manager.InitPSAPI());
  EXPECT_TRUE(manager.ForceExit(DWORD(forced.pid)));
  // The signal tells the two ways of ending apart: ForceExit kills outright, AskToEnd sends
  // SIGTERM, which a program may handle.
  EXPECT_EQ(SIGKILL, forced.WaitEnd());
  EXPECT_TRUE(manager.AskToEnd(DWORD(asked.pid)));
  EXPECT_EQ(SIGTERM, asked.WaitEnd());

  // this process, no process, and a process of another user are refused
  EXPECT_FALSE(manager.ForceExit(DWORD(getpid())));
  EXPECT_FALSE(manager.AskToEnd(DWORD(getpid())));
  // To POSIX kill an id of 0 means the caller's whole process group, so it must be refused.
  EXPECT_FALSE(manager.ForceExit(0));
  struct stat init {};
  // Checked only where process 1 belongs to someone else; under root, or in a container run by
  // this user, the refusal would not apply.
  if (stat("/proc/1", &init) == 0 && init.st_uid != geteuid()) {
    EXPECT_FALSE(ProcessManager::IsOwnProcess(1));
    EXPECT_FALSE(manager.ForceExit(1));
    EXPECT_FALSE(manager.AskToEnd(1));
    const std::vector<ProcessEntry> list = process_manager_tests::List(manager);
    EXPECT_EQ(list.end(),
              std::find_if(list.begin(), list.end(), [](const ProcessEntry& e) { return e.processId == 1; }));
  }
}
