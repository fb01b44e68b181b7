#pragma once
// Helpers of Vantor1's tests: a version-1 install with the fake client and
// the server's version-2 settings already fetched into its working folder,
// and an nginx serving the version-2 files (a new client, a file in a
// catalogue folder, a file with a Chinese name, and an unchanged readme);
// a name server that never answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "UpdateHelpers.h"
#include "UpdateLists.h"
#include "platform/shell/tests/silent_resolver.h"
#include "updaters/common/tests/support.h"
#include "platform/winstr.h"

namespace updtest {

class Version2Install : public ::testing::Test {
 protected:
  void SetUp() override {
    InitHelperLibrary();
    ASSERT_TRUE(InitUpdatePaths(Win(install.Path()).c_str()));
    TheUpdateSettings().Reset();
    MakeFolders(install.File("TempUpdate/Download"));
    MakeFolders(server.File(platform::GbkToUtf8("up/Setting")));
    ASSERT_TRUE(nginx.Start(server.Path()));
    // The installed version 1 with the fake client.
    ASSERT_TRUE(CopyProgram(BuiltProgram("updaters_fake_client"), install.File("Corvane.exe")));
    testsupport::WriteFile(install.File("update.ini"), "[Update]\r\nVERSION=1\r\nAppName=Corvane.exe\r\n");
    testsupport::WriteFile(install.File("UpdateFiles.xml"), List("1", "1", "1"));
    testsupport::WriteFile(install.File("readme.txt"), "old readme");
    // Version 2 on the server: a new client, a file in a new folder, a Chinese name.
    newClient = testsupport::ReadFile(install.File("Corvane.exe")) + "version 2";
    testsupport::WriteFile(server.File("up/Corvane.exe"), newClient);
    testsupport::WriteFile(server.File("up/Setting/cfg.ini"), "[a]\r\nb=2\r\n");
    testsupport::WriteFile(server.File(platform::GbkToUtf8("up/新文件.txt")), "新");
    testsupport::WriteFile(server.File("up/readme.txt"), "same readme");
    serverIni = "[Update]\r\nVERSION=2\r\nIP=" + nginx.Url("/up/") + "\r\nAppName=Corvane.exe\r\n";
    serverList =
        List("2", "2", "1", "size=\"" + std::to_string(newClient.size()) + "\" md5=\"" + Md5(newClient) + "\"");
    testsupport::WriteFile(install.File("TempUpdate/UpdateFiles.xml"), serverList);
    ASSERT_TRUE(UseServerSettings(serverIni));
  }
  void TearDown() override {
    EndProgramsIn(install.Path());
    ShutdownHelperLibrary();
  }
  // Puts the server's "update.ini" in the working folder and reads the settings again.
  bool UseServerSettings(const std::string& ini) {
    serverIni = ini;
    testsupport::WriteFile(install.File("TempUpdate/update.ini"), ini);
    TheUpdateSettings().Reset();
    return TheUpdateSettings().Read();
  }
  static std::string List(const std::string& client, const std::string& others, const std::string& readme,
                          const std::string& check = "") {
    return "<catalogs>\n<catalog><item name=\"Corvane.exe\" updatedate=\"" + client + "\" " + check +
           "/></catalog>\n<catalog type=\"2\" name=\"Setting\\\"><item name=\"cfg.ini\" updatedate=\"" + others +
           "\"/></catalog>\n<catalog><item name=\"新文件.txt\" updatedate=\"" + others +
           "\"/></catalog>\n<catalog><item name=\"readme.txt\" updatedate=\"" + readme +
           "\"/></catalog>\n</catalogs>\n";
  }
  void ExpectVersion1() {
    EXPECT_NE(newClient, testsupport::ReadFile(install.File("Corvane.exe")));
    EXPECT_NE(0, access(install.File("Setting/cfg.ini").c_str(), F_OK));
    EXPECT_EQ("[Update]\r\nVERSION=1\r\nAppName=Corvane.exe\r\n", testsupport::ReadFile(install.File("update.ini")));
  }
  void ExpectVersion2() {
    EXPECT_EQ(newClient, testsupport::ReadFile(install.File("Corvane.exe")));
    EXPECT_EQ("[a]\r\nb=2\r\n", testsupport::ReadFile(install.File("Setting/cfg.ini")));
    EXPECT_EQ("新", testsupport::ReadFile(install.File(platform::GbkToUtf8("新文件.txt"))));
    EXPECT_EQ("old readme", testsupport::ReadFile(install.File("readme.txt")));
    EXPECT_EQ(serverIni, testsupport::ReadFile(install.File("update.ini")));
    EXPECT_EQ(serverList, testsupport::ReadFile(install.File("UpdateFiles.xml")));
  }
  testsupport::TempDir server, install;
  Nginx nginx;
  std::string newClient, serverIni, serverList;
};

using platform::test::SilentResolver;

}  // namespace updtest
