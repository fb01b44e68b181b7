/*
 * Runs the registry calls against a store on disk and checks which folder that store lies in. The
 * RegistryTest tests point PLATFORM_REGISTRY_DIR at a temporary folder of their own, while the
 * RunsRegistry tests judge the environment the program was started with. The second of those
 * starts this same program again as a child, filtered down to the first, so the first must pass
 * both in a normal run and under the reduced environment the child gets. Keys are closed before a
 * store file is looked at or a key is deleted.
 */
#include <windows.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <vector>
#include "platform/base/tests/child_environment.h"
#include "platform/paths.h"
#include "test_util.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Declared before registry_, whose initializer reads its path; members are built in this order
  // and destroyed in reverse, so the folder outlives the variable that names it.
  TempDir dir_;
  suitepaths::ScopedVariable registry_{"PLATFORM_REGISTRY_DIR", dir_.path()};
};

TEST_F(RegistryTest, CreateSetQueryWithWindowsSizes) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Bank\\行情", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, &disp));
  EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disp);
  // In UTF-8 each of the two characters takes three bytes, so sizeof text is 7 with the zero, and
  // that is the size the queries below must report.
  const char text[] = "黄金";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Name", 0, REG_SZ, (const BYTE*)text, sizeof text));
  DWORD v = 0x12345678;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Count", 0, REG_DWORD, (const BYTE*)&v, sizeof v));
  RegCloseKey(k);

  // Names compare without regard to case; sizes count the text's zero.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "software\\BANK\\行情", 0, KEY_READ, &k));
  DWORD type = 0, size = 0;
  // A null data pointer asks only for the type and the size.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "NAME", nullptr, &type, nullptr, &size));
  EXPECT_EQ((DWORD)REG_SZ, type);
  EXPECT_EQ(sizeof text, size);
  char small[3];
  // The size goes in as the buffer's room and comes back as the value's size: 3 goes in, the 7
  // bytes do not fit, and 7 comes back with ERROR_MORE_DATA. It is therefore set again before each
  // query that passes a buffer.
  size = sizeof small;
  EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(k, "Name", nullptr, &type, (BYTE*)small, &size));
  EXPECT_EQ(sizeof text, size);
  char buf[16];
  size = sizeof buf;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "Name", nullptr, &type, (BYTE*)buf, &size));
  EXPECT_STREQ(text, buf);
  DWORD got = 0;
  size = sizeof got;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "count", nullptr, &type, (BYTE*)&got, &size));
  EXPECT_EQ((DWORD)REG_DWORD, type);
  EXPECT_EQ(v, got);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(k, "Missing", nullptr, &type, nullptr, &size));
  RegCloseKey(k);

  // Creating a key that is there opens it, and only the disposition tells the two outcomes apart.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Bank\\行情", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, &disp));
  EXPECT_EQ((DWORD)REG_OPENED_EXISTING_KEY, disp);
  RegCloseKey(k);
  // The store is a file in the folder, and the machine part is separate.
  EXPECT_TRUE(PathExists(dir_ / "registry.dat"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bank", 0, KEY_READ, &k));
}

TEST_F(RegistryTest, DeleteAndEnumerate) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Software\\T\\A", &k));
  RegCloseKey(k);
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CURRENT_USER, "Software\\T\\B", &k));
  RegSetValueExA(k, "x", 0, REG_SZ, (const BYTE*)"1", 2);
  // Binary data may hold a zero byte, so its length comes from the size argument and not from a
  // terminator.
  RegSetValueExA(k, "y", 0, REG_BINARY, (const BYTE*)"\0\1", 2);
  char name[16];
  DWORD n = sizeof name;
  // Indexes count from 0, so with x and y stored, 1 gives y and 2 is past the end.
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 1, name, &n, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("y", name);
  n = sizeof name;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 2, name, &n, nullptr, nullptr, nullptr, nullptr));
  // Set as x and deleted as X: the name's case does not matter here either, and the second delete
  // finds nothing left.
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "X"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(k, "x"));
  RegCloseKey(k);

  HKEY t;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, KEY_READ, &t));
  std::string kids;
  for (DWORD i = 0;; ++i) {
    // The call replaces n with the length of the name, 1 for "A", so without this reset the next
    // call would be told of a one-byte buffer.
    n = sizeof name;
    if (RegEnumKeyExA(t, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kids += name;
  }
  EXPECT_EQ("AB", kids);
  RegCloseKey(t);
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T"));  // has subkeys
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\a"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T\\A", 0, KEY_READ, &t));
  // A value that no call here handed out as a key must be refused, not ignored.
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey((HKEY)(intptr_t)0x4321));
}

TEST_F(RegistryTest, MachineStoreIsSeparateAndPersists) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Suite", &k));
  DWORD v = 7;
  RegSetValueExA(k, "Installed", 0, REG_DWORD, (const BYTE*)&v, 4);
  RegCloseKey(k);
  EXPECT_TRUE(PathExists(dir_ / "registry-machine.dat"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Suite", 0, KEY_READ, &k));
  // Opened with other letter case than it was created with, this time in the machine part.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\suite", 0, KEY_READ, &k));
  DWORD got = 0, size = 4;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "installed", nullptr, nullptr, (BYTE*)&got, &size));
  EXPECT_EQ(7u, got);
  RegCloseKey(k);
}

// A test program's registry, the machine part too, lies in its run's
// runtime folder (CTest's, a script's or the program's own), so that no
// test run writes the user's own or the build's program folder, which the
// test programs running side by side share.
TEST(RunsRegistry, KeptInTheRunsRuntimeFolderAndNotTheUsers) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(runtime && *runtime);
  const char* given = getenv("PLATFORM_REGISTRY_DIR");
  ASSERT_TRUE(given && *given);
  const std::string folder = given;
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // folder begins with the runtime path. The added slash keeps /run/a from matching /run/ab.
  EXPECT_EQ(folder.rfind(std::string(runtime) + "/", 0), 0u) << folder;

  // The process id sets this key apart from those of other test programs using the same store, so
  // a match in a file comes from this process.
  const std::string key = "Software\\RunsRegistry\\" + std::to_string(getpid());
  // the store writes key paths in hexadecimal
  std::string hex;
  // Two digits a byte, the high half first: 'S' is 0x53 and gives "53". The unsigned type keeps
  // bytes above 0x7f from becoming negative indexes.
  for (unsigned char c : key) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  const char* home = getenv("HOME");
  // Without HOME there is no user file to compare with; the path stays empty and the loop below
  // skips that check.
  const std::string users = home && *home ? std::string(home) + "/.config/BullionSuite/registry.dat" : "";
  struct Case {
    const char* name;
    HKEY hive;
    std::string file;     // where the run keeps the hive
    std::string outside;  // where the program would keep it, not here
  } cases[] = {
      {"the user part", HKEY_CURRENT_USER, folder + "/registry.dat", users},
      {"the machine part", HKEY_LOCAL_MACHINE, folder + "/registry-machine.dat",
       platform::NativePath(platform::ProgramFolder().c_str()) + "/registry-machine.dat"},
  };
  for (const Case& c : cases) {
    HKEY k;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(c.hive, key.c_str(), &k)) << c.name;
    DWORD v = 1;
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Seen", 0, REG_DWORD, (const BYTE*)&v, 4)) << c.name;
    RegCloseKey(k);
    // Looked for while the key still exists, since it is deleted at the end of this round.
    EXPECT_NE(ReadFileBytes(c.file).find(hex), std::string::npos) << c.name << " in " << c.file;
    if (!c.outside.empty()) {
      EXPECT_EQ(ReadFileBytes(c.outside).find(hex), std::string::npos) << c.name << " in " << c.outside;
    }
    // The inner key goes first, because a key that has subkeys cannot be deleted.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(c.hive, key.c_str())) << c.name;
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(c.hive, "Software\\RunsRegistry")) << c.name;
  }
}

// A test program started by hand with a configuration folder of the
// user's (or none, or without a runtime folder) and no registry folder
// still keeps its registry, both parts, in a runtime folder, and removes
// the configuration folder it made there.
TEST(RunsRegistry, AProgramGivenAFolderOutsideItsRuntimeFolderUsesAPrivateOne) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  // readlink writes no terminator, which is why one byte of the buffer was held back.
  self[n] = '\0';
  struct Case {
    const char* name;
    bool runtimeGiven;
  } cases[] = {{"a runtime folder given", true}, {"no runtime folder", false}};
  for (const Case& c : cases) {
    TempDir users, runtime;
    // The filter matches only the test above, so the child does not run this one and start
    // children in turn.
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + users.path(), "GTEST_FILTER=RunsRegistry.KeptIn*"};
    if (c.runtimeGiven) env.push_back("XDG_RUNTIME_DIR=" + runtime.path());
    // True for the entries other than the XDG_ and GTEST_ ones and the registry folder, so that
    // this run's own settings do not reach the child.
    suitepaths::ChildEnvironment envp(env, [](const std::string& entry) {
      return entry.rfind("XDG_", 0) != 0 && entry.rfind("GTEST_", 0) != 0 &&
             entry.rfind("PLATFORM_REGISTRY_DIR=", 0) != 0;
    });
    char* argv[] = {self, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, and 0 on success.
    ASSERT_EQ(0, posix_spawn(&pid, self, &actions, nullptr, argv, envp.Get())) << c.name;
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    ASSERT_EQ(pid, waitpid(pid, &status, 0)) << c.name;
    // A child ended by a signal has no exit code, so both parts are needed to call it a pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": the registry test failed there";
    EXPECT_FALSE(PathExists(users / "BullionSuite")) << c.name << ": the given folder was written";
    // Only the first case tells the child of this folder; there, a leftover suite-config- entry
    // means the child did not clean up at its end.
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) {
      EXPECT_NE(entry.path().filename().string().rfind("suite-config-", 0), 0u) << c.name << ": left " << entry.path();
    }
  }
}

}  // namespace
