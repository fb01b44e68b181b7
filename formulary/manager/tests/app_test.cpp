// The library's application object: its profile is "Formulary.INI" in the
// Setting folder, and the library's profile reads and writes go there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "formulary/manager/FormularyApp.h"
#include "formulary/manager/tests/own_library.h"
#include "formulary/manager/tests/support.h"

namespace {

const char kSection[] = "选股-时间-股票范围-选项";

TEST(FormularyApplication, ItsProfileIsFormularyIniInTheSettingFolderBuiltOnce) {
  const std::string folder = UseScratchSettingFolder("app");
  ASSERT_FALSE(folder.empty());
  {
    CFormularyWinApp app;
    ASSERT_TRUE(app.InitInstance());
    const std::string expected = folder + "/Formulary.INI";
    EXPECT_EQ(expected, std::string(app.ProfilePath()));
    EXPECT_EQ(expected, std::string(app.m_pszProfileName));

    // Built once: a later folder does not move the profile.
    Library().settingFolder = "/tmp/elsewhere/";
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(expected, std::string(app.m_pszProfileName));

    EXPECT_EQ(60000u, app.GetProfileInt(kSection, "选股之间间隔时间", 60000)) << "a missing key gives the default";
    ASSERT_TRUE(app.WriteProfileInt(kSection, "下次自动选股间隔时间", 120000));
    ASSERT_TRUE(app.WriteProfileString(kSection, "股票范围", "上证A股"));
    EXPECT_EQ(120000u, app.GetProfileInt(kSection, "下次自动选股间隔时间", 300000));
    EXPECT_EQ("上证A股", std::string(app.GetProfileString(kSection, "股票范围", "")));

    std::ifstream file(expected, std::ios::binary);
    ASSERT_TRUE(file.good()) << "the values went to Formulary.INI";
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find(std::string("[") + kSection + "]"));
    EXPECT_NE(std::string::npos, text.str().find("下次自动选股间隔时间=120000"));
  }
  Library() = FormularyLibrary();
  RemoveScratchFolder(folder);
}

// The library's unload frees its application; the next use (a library
// loaded again) makes a new one over the Setting folder of that time.
TEST(FormularyApplication, ReleasedItIsMadeAgainOnItsNextUse) {
  ReleaseFormularyApp();  // one an earlier test of the program made
  const std::string first = UseScratchSettingFolder("app-first");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first + "/Formulary.INI", std::string(FormularyApp().m_pszProfileName));
  ReleaseFormularyApp();
  const std::string second = UseScratchSettingFolder("app-second");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second + "/Formulary.INI", std::string(FormularyApp().m_pszProfileName));
  EXPECT_EQ(second + "/Formulary.INI", std::string(FormularyApp().ProfilePath())) << "made once again";
  ReleaseFormularyApp();
  ReleaseFormularyApp();  // twice is harmless
  Library() = FormularyLibrary();
  RemoveScratchFolder(first);
  RemoveScratchFolder(second);
}

class LibraryApplication : public OwnLibraryTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenOwnLibrary("libapp")); }
};

TEST_F(LibraryApplication, TheFirstExportInitialisesTheLibrarysApplication) {
  const std::string path = FormularyApp().ProfilePath().GetString();
  ASSERT_GT(path.size(), std::string("/Formulary.INI").size());
  EXPECT_EQ("/Formulary.INI", path.substr(path.size() - 14));
  EXPECT_EQ(path, std::string(FormularyApp().m_pszProfileName));
}

}  // namespace
