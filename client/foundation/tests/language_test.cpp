// The shared language texts: Chinese defaults, an English file overriding
// them, and the lookups that read the file at every call.
#include <gtest/gtest.h>

#include <string>

#include "client/foundation/ConfigMgr.h"
#include "client/foundation/IniSection.h"
#include "client/foundation/LanguageMgr.h"
#include "support.h"

namespace {

// CConfigMgr is one shared object that outlives each test. The language is therefore set back to 0
// both before and after, or the English test would leave its choice to whichever test follows.
class LanguageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CConfigMgr::Instance().BuildPaths(dir.Path());
    CConfigMgr::Instance().SetLanguage(0);
  }
  void TearDown() override { CConfigMgr::Instance().SetLanguage(0); }
  TempDir dir;
};

TEST_F(LanguageFixture, ChineseDefaultsWithoutAFile) {
  // Construction alone fills no text; the members stay empty until the load calls below.
  CLanguageMgr lang;
  EXPECT_EQ(lang.Tips.tip, "");
  EXPECT_EQ(lang.System.SystemTitle, "");
  lang.LoadLoginTexts();
  lang.LoadAllTexts();
  EXPECT_EQ(lang.Tips.tip, "提示");
  EXPECT_EQ(lang.System.SystemTitle, "黄金交易系统");
  EXPECT_EQ(lang.Login.Exit, "退出");
  EXPECT_EQ(lang.Menu.Exit, "退出");
  EXPECT_EQ(lang.Custom.cancel, "取消");
  EXPECT_EQ(lang.System.Balance_can_t_be_Null, "金额不能为空");
  EXPECT_EQ(lang.Menu.FpTradeAG, "上海银定价交易");
  EXPECT_EQ(lang.CompareSigns[0], ">=");
  EXPECT_EQ(lang.CompareSigns[4], ">");
  // Every menu row answers its default by key.
  for (const auto& row : kMenuRows) EXPECT_EQ(lang.GetMenuText(row.key), row.chineseDefault) << row.key;
  EXPECT_EQ(lang.GetMenuText(""), "");
  // The caller supplies the fallback for a tip, whereas GetLoginText on the next line takes none
  // and answers a missing key with an empty string.
  EXPECT_EQ(lang.GetTipsText("SelNull", "当前没有选中项！"), "当前没有选中项！");
  EXPECT_EQ(std::string(lang.GetLoginText("LoginFailTitle")), "");
  // Punctuation depends on the language: a full-width colon and no space for 0, an ASCII colon and
  // one space for 1.
  EXPECT_EQ(lang.GetColon(), "：");
  EXPECT_EQ(lang.GetSpace(), "");
  EXPECT_EQ(lang.GetStar(), "*");
}

TEST_F(LanguageFixture, EnglishFileOverrides) {
  // Each odd entry serves a check below: a title of 120 characters, a menu key that is not in
  // kMenuRows, an empty tip, and "Exit" in two sections.
  WriteFileBytes(dir / "English/Common.ini",
                 "[Login]\r\n"
                 "Exit=Quit\r\n"
                 "LoginFailTitle=" +
                     std::string(120, 'L') +
                     "\r\n"
                     "[Custom]\r\n"
                     "cancel=Cancel it\r\n"
                     "[Menu]\r\n"
                     "Exit=Exit program\r\n"
                     "Notice seq=No.\r\n"
                     "NotARow=ignored\r\n"
                     "[Tips]\r\n"
                     "tip=\r\n"
                     "SelNull=Nothing selected\r\n"
                     "[System]\r\n"
                     "SystemTitle=Gold Trading\r\n");
  // Set ahead of the loads, which take their texts from English/Common.ini only while this
  // language is chosen.
  CConfigMgr::Instance().SetLanguage(1);
  CLanguageMgr lang;
  lang.LoadLoginTexts();
  lang.LoadAllTexts();
  // The same key in two sections stays apart: "Quit" comes from [Login] and "Exit program" from
  // [Menu].
  EXPECT_EQ(lang.Login.Exit, "Quit");
  EXPECT_EQ(lang.Menu.Exit, "Exit program");
  EXPECT_EQ(lang.Custom.cancel, "Cancel it");
  // Keys are case-sensitive: the file has only "cancel", so "Cancel" keeps its Chinese default.
  EXPECT_EQ(lang.Custom.Cancel, "取消");
  EXPECT_EQ(lang.GetMenuText("Notice seq"), "No.");
  // Only keys listed in kMenuRows are answered; an extra key in the file is not picked up.
  EXPECT_EQ(lang.GetMenuText("NotARow"), "");
  EXPECT_EQ(lang.Tips.tip, "");  // present and empty overrides the default
  EXPECT_EQ(lang.System.SystemTitle, "Gold Trading");
  EXPECT_EQ(lang.System.StatusBarServer, "服务器");  // missing key: Chinese default
  // The stored title has 120 characters and comes back cut to its first 99.
  EXPECT_EQ(std::string(lang.GetLoginText("LoginFailTitle")), std::string(99, 'L'));
  EXPECT_EQ(lang.GetColon(), ":");
  EXPECT_EQ(lang.GetSpace(), " ");

  EXPECT_EQ(lang.GetTipsText("SelNull", "当前没有选中项！"), "Nothing selected");
  // The file is read again at every call.
  WriteFileBytes(dir / "English/Common.ini", "[Tips]\r\nSelNull=Select a row\r\n");
  EXPECT_EQ(lang.GetTipsText("SelNull", "当前没有选中项！"), "Select a row");
  EXPECT_EQ(lang.GetTipsText("Tips", ""), "");

  // A section object can find the current language's file by itself, given just the section name,
  // and it sees the rewritten content.
  CIniSection own;
  EXPECT_EQ(own.LoadLanguageSection("Tips"), 0);
  EXPECT_EQ(own.GetString("SelNull"), "Select a row");
}

}  // namespace
