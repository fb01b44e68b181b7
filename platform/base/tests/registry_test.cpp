#include <windows.h>
#include <string>
#include "test_util.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("PLATFORM_REGISTRY_DIR", dir_.path().c_str(), 1); }
  void TearDown() override { unsetenv("PLATFORM_REGISTRY_DIR"); }
  TempDir dir_;
};

TEST_F(RegistryTest, CreateSetQueryWithWindowsSizes) {
  HKEY k = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Bank\\行情", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &k, &disp));
  EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disp);
  const char text[] = "黄金";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Name", 0, REG_SZ, (const BYTE*)text, sizeof text));
  DWORD v = 0x12345678;
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(k, "Count", 0, REG_DWORD, (const BYTE*)&v, sizeof v));
  RegCloseKey(k);

  // Names compare without regard to case; sizes count the text's zero.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "software\\BANK\\行情", 0, KEY_READ, &k));
  DWORD type = 0, size = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "NAME", nullptr, &type, nullptr, &size));
  EXPECT_EQ((DWORD)REG_SZ, type);
  EXPECT_EQ(sizeof text, size);
  char small[3];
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
  RegSetValueExA(k, "y", 0, REG_BINARY, (const BYTE*)"\0\1", 2);
  char name[16];
  DWORD n = sizeof name;
  ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(k, 1, name, &n, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ("y", name);
  n = sizeof name;
  EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(k, 2, name, &n, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(k, "X"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(k, "x"));
  RegCloseKey(k);

  HKEY t;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, KEY_READ, &t));
  std::string kids;
  for (DWORD i = 0;; ++i) {
    n = sizeof name;
    if (RegEnumKeyExA(t, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    kids += name;
  }
  EXPECT_EQ("AB", kids);
  RegCloseKey(t);
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T"));  // has subkeys
  EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\T\\a"));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\T\\A", 0, KEY_READ, &t));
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
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\suite", 0, KEY_READ, &k));
  DWORD got = 0, size = 4;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(k, "installed", nullptr, nullptr, (BYTE*)&got, &size));
  EXPECT_EQ(7u, got);
  RegCloseKey(k);
}

}  // namespace
