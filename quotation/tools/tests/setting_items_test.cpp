// The setting items' test of being switched on and their saving into the
// current colour template.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/paths.h"
#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "support.h"

namespace setting_items_tests {

TEST(SettingItems, MatchesTheFirstCharacter) {
  struct Case {
    const char* value;
    const char* asked;
    bool matches;
  } cases[] = {{"", "1", false},  {"1", "1", true}, {"10", "1", true},
               {"0", "1", false}, {"1", "", false}, {"1", nullptr, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.matches, QelSettingProperty("s", 1, 2, 0, c.value).Matches(c.asked)) << c.value;
}

// A text item takes the text; a flag item writes its bit as the flags
// hold it and keeps its value text; without a current template nothing
// is written.
TEST(SettingItems, SaveWritesIntoTheCurrentColourTemplate) {
  tooltest::ProgramFolder folder;
  std::unique_ptr<CWinApp> app;
  if (!AfxGetApp()) app = std::make_unique<CWinApp>("QuoteTest");
  const CString profile = platform::WindowsPath(folder.Setting("Orionel.ini")).c_str();
  LPCSTR kept = AfxGetApp()->m_pszProfileName;
  AfxGetApp()->m_pszProfileName = profile;
  QelSettingProperty text("刷新", 12, SettingKind::Text, 26165, "5");
  EXPECT_EQ(0, text.Save(8, "6")) << "no current template";
  AfxGetApp()->WriteProfileString("system", "ColorTempl.cfg", "经典");
  EXPECT_EQ(1, text.Save(8, "7"));
  EXPECT_STREQ("7", text.value.GetString());
  const uint64_t flags = GetPublicData()->chartFlags;
  GetPublicData()->chartFlags = 0x6;
  QelSettingProperty flag("十字", 3, SettingKind::ChartFlag, 0x4, "x");
  EXPECT_EQ(1, flag.Save(8, "ignored"));
  EXPECT_STREQ("x", flag.value.GetString());
  GetPublicData()->chartFlags = flags;
  const std::string file = tooltest::ReadBytes(folder.Setting("ColorTempl.cfg"));
  EXPECT_NE(std::string::npos, file.find("[经典]")) << file;
  EXPECT_NE(std::string::npos, file.find("刷新-12=8;12;2;7")) << file;
  EXPECT_NE(std::string::npos, file.find("十字-3=8;3;1;4")) << file;
  AfxGetApp()->m_pszProfileName = kept;
}

}  // namespace setting_items_tests
