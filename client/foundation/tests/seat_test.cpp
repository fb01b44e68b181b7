// The seat hand-over file: its content and where and how it is created.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "client/foundation/Base64Coder.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/SeatSwitch.h"
#include "support.h"

namespace {

// Gives each test an empty temporary folder and an empty program folder, so files left by one test
// cannot affect the next.
class SeatFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary folder of this test alone.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) setenv(name, tmp.Path().c_str(), 1);
    CConfigMgr::Instance().BuildPaths(program.Path());
  }
  // Runs before the members are destroyed, so the variables no longer name the temporary folder
  // when it is removed.
  void TearDown() override {
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) unsetenv(name);
  }

  // XOR with the repeated key undoes itself, so the step that scrambles also restores. The key
  // must not be empty, as its size is the divisor.
  std::string Unscramble(const std::string& block, const std::string& key) {
    std::string plain = block;
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(plain[i] ^ key[i % key.size()]);
    return plain;
  }

  TempDir tmp;
  TempDir program;
};

// The path may come with backslashes, which lstat, symlink and mkdir would take as part of a name.
std::string PosixPath(std::string p) {
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

TEST_F(SeatFixture, WritesFiveValuesScrambledForTheUserAlone) {
  SeatSwitchValues store;
  for (int i = 0; i < 5; ++i) store.Set(i, i == 4 ? "席位B" : "v" + std::to_string(i));
  const std::string path = PosixPath(GetTempFilePath());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(path.rfind(tmp.Path(), 0), 0u) << path;
  ASSERT_TRUE(SaveSeatSwitchValues(store));

  struct stat st;
  // lstat does not follow links, so the mode and owner are those of the entry itself.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
  const std::string folder = path.substr(0, path.rfind('/'));
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const std::string key = GetSeatFileKey();
  EXPECT_EQ(key.size(), 12u);
  const std::string plain = Unscramble(ReadFileBytes(path), key);
  const std::string list = "v0∧v1∧v2∧v3∧席位B∧";
  // A 12-byte header, the list and one zero byte. Where each Chinese character takes two bytes,
  // the list has 23 bytes, byte 4 holds 24 and the file has 36.
  ASSERT_EQ(plain.size(), 12 + list.size() + 1);
  EXPECT_EQ(plain.substr(0, 4), "ENCN");
  EXPECT_EQ(static_cast<unsigned char>(plain[4]), list.size() + 1);
  EXPECT_EQ(plain.substr(12), list + std::string(1, '\0'));
  EXPECT_EQ(store.Get(4), "席位B");
  EXPECT_EQ(store.Get(9), "");
}

// Values 1 to 3 are unset, and the save must fail before it creates the file.
TEST_F(SeatFixture, IncompleteStoreWritesNothing) {
  SeatSwitchValues store;
  store.Set(0, "a");
  store.Set(4, "b");
  EXPECT_FALSE(SaveSeatSwitchValues(store));
  EXPECT_FALSE(PathExists(PosixPath(GetTempFilePath())));
}

TEST_F(SeatFixture, ForeignOrLinkedFolderIsNotUsed) {
  SeatSwitchValues store;
  for (int i = 0; i < 5; ++i) store.Set(i, "x");
  const std::string path = PosixPath(GetTempFilePath());
  const std::string folder = path.substr(0, path.rfind('/'));
  // Someone planted a link where the user's folder belongs.
  TempDir elsewhere;
  // This succeeds only while the folder does not exist yet, so asking for the path must not create
  // it.
  ASSERT_EQ(symlink(elsewhere.Path().c_str(), folder.c_str()), 0);
  EXPECT_FALSE(SaveSeatSwitchValues(store));
  EXPECT_FALSE(PathExists(elsewhere / "corvane.tmp"));
  unlink(folder.c_str());

  // A folder open to others is closed before use; a planted file link is
  // replaced, never written through.
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  // mkdir's mode is cut down by the umask; chmod makes the folder really open to others.
  chmod(folder.c_str(), 0777);
  const std::string target = elsewhere / "target";
  WriteFileBytes(target, "keep");
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
  ASSERT_TRUE(SaveSeatSwitchValues(store));
  EXPECT_EQ(ReadFileBytes(target), "keep");
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SeatFixture, KeyComesFromTheSiteFile) {
  // Written after SetUp has built the paths, so the key has to be read from the file after that
  // point.
  WriteFileBytes(program / "config.ini", "[Info]\r\nSeatFileKey=abcdefghijkl\r\n");
  EXPECT_EQ(GetSeatFileKey(), "abcdefghijkl");
}

}  // namespace
