// The per-user secret store keeps values under any name, for the user alone.
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/paths.h"
#include "platform/secrets.h"

namespace {

// Gives each test an empty configuration folder of its own, so the user's real secrets are neither
// read nor changed.
class SecretStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/secrets_test_XXXXXX";
    home_ = mkdtemp(tmpl);
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable and an empty one are both kept as "", and TearDown unsets it for either.
    old_ = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    std::string cmd = "rm -rf '" + home_ + "'";
    (void)!system(cmd.c_str());
  }
  std::string home_, old_;
};

TEST_F(SecretStore, KeepsReplacesAndForgetsValuesForTheUserAlone) {
  std::string value;
  EXPECT_FALSE(platform::LoadSecret("proxy password", &value));
  // Names that look like paths stay inside the store; values keep every byte.
  const std::string names[] = {"proxy password", "../../escape", "代理/密码"};
  // The length is given because the literal holds a zero byte; without it the string would end
  // after the p.
  const std::string binary("p\0w\n\xff", 5);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(platform::StoreSecret(name, "first"));
    // Storing again under the same name must replace the first value, which the load below
    // confirms.
    ASSERT_TRUE(platform::StoreSecret(name, binary));
    ASSERT_TRUE(platform::LoadSecret(name, &value));
    EXPECT_EQ(binary, value);
  }
  struct stat st;
  std::string folder = home_ + "/BullionSuite/secrets";
  ASSERT_EQ(0, stat(folder.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);
  int files = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    ++files;
    ASSERT_EQ(0, stat((folder + "/" + e->d_name).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
  }
  closedir(d);
  // Six stores under three names leave three files, so replacing a value adds none.
  EXPECT_EQ(3, files);
  // Taken as a path from the secrets folder, ../../escape would land directly in home_.
  EXPECT_NE(0, stat((home_ + "/escape").c_str(), &st));

  EXPECT_TRUE(platform::RemoveSecret("proxy password"));
  EXPECT_FALSE(platform::LoadSecret("proxy password", &value));
  // Removing a secret that is already gone still counts as success.
  EXPECT_TRUE(platform::RemoveSecret("proxy password"));
  // Removing one name must leave the others in place.
  EXPECT_TRUE(platform::LoadSecret("../../escape", &value));
}

}  // namespace
