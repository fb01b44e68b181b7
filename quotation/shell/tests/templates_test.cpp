// The colour, font and shortcut-key schemes of the page style applied at
// start.
#include <gtest/gtest.h>

#include "quotation/chart/ChartItems.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/chart/KeyManager.h"
#include "quotation/foundation/tests/support.h"
#include "quotation/shell/StyleTemplates.h"

using namespace qshell;

namespace {

const char* const WindowStyle =
    "[页面风格]\r\n当前风格=经典\r\n配色模板=黑色\r\n字体模板=大字\r\n"
    "[经典]\r\n风格ID=128\r\n快键模板=常用.key\r\n";
const char* const Colours =
    "[黑色]\r\n背景-4=1;4;0;1;255\r\n上涨-9=1;9;2;3;65280\r\n未知-999=1;999;0;1;5\r\n"
    "下跌-10=1;10\r\n多日线天数-4024=8;4024;2;20\r\n分时图, 横坐标-4000=8;4000;1;0\r\n"
    "[白色]\r\n背景-4=1;4;0;1;16777215\r\n";
const char* const Fonts =
    "[大字]\r\n指数条-2001=2;2001;-16;0;0;0;700;0;0;0;134;0;0;0;0;黑体\r\n"
    "[小字]\r\n指数条-2001=2;2001;-9;0;0;0;400;0;0;0;134;0;0;0;0;宋体\r\n";

}  // namespace

// The current page style names the schemes: each known item of a scheme
// takes its line; unknown items, short lines and switch settings change
// nothing; a name given wins over the current one, and the flags choose
// the kinds. Fonts take the font zoom.
TEST(StyleTemplates, TheCurrentSchemesOfThePageStyleSetTheirItems) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Setting/windowstyle.ini"), WindowStyle);
  WriteFileBytes(folder.Native("Setting/ColorTempl.cfg"), Colours);
  WriteFileBytes(folder.Native("Setting/FontTempl.cfg"), Fonts);
  CPublicData& data = *GetPublicData();
  data.InitProperties();
  data.LoadCurrentPageStyle();
  ColorProperty* background = data.FindColorProperty(4);
  ColorProperty* down = data.FindColorProperty(10);
  FontProperty* strip = data.FindFontProperty(2001);
  QelSettingProperty* days = data.FindSettingProperty(4024);
  QelSettingProperty* axis = data.FindSettingProperty(4000);
  ASSERT_TRUE(background && down && strip && days && axis);
  const COLORREF downBefore = down->colour;
  const CString axisBefore = axis->value;
  CFont* const font = strip->font;
  // the settings are the process's: they are put back at the end
  ColorProperty* up = data.FindColorProperty(9);
  ASSERT_TRUE(up);
  const ColorProperty keptBackground = *background, keptUp = *up;
  const CString keptDays = days->value;
  LOGFONT keptFont{};
  const bool hadFont = strip->GetLogFont(keptFont);

  EXPECT_EQ(4, ApplyStyleTemplates("", nullptr, ColourTemplates | FontTemplates));
  EXPECT_EQ(255u, background->colour);
  EXPECT_EQ(1, background->penWidth);
  EXPECT_EQ(65280u, data.FindColorProperty(9)->colour);
  EXPECT_EQ(2, data.FindColorProperty(9)->penStyle);
  EXPECT_EQ(downBefore, down->colour) << "a short line";
  EXPECT_EQ(CString("20"), days->value);
  EXPECT_EQ(axisBefore, axis->value) << "a switch";
  LOGFONT description{};
  ASSERT_TRUE(strip->GetLogFont(description));
  EXPECT_EQ(-16, description.lfHeight);
  EXPECT_EQ(700, description.lfWeight);
  EXPECT_STREQ("黑体", description.lfFaceName);
  if (font) {
    EXPECT_EQ(font, strip->font) << "the charts keep the font object";
  }

  // Named schemes, one kind at a time; the zoom scales the font.
  EXPECT_EQ(1, ApplyStyleTemplates("白色", nullptr, ColourTemplates));
  EXPECT_EQ(0xFFFFFFu, background->colour);
  data.fontZoom = 2.0f;
  EXPECT_EQ(1, ApplyStyleTemplates(nullptr, "小字", FontTemplates));
  data.fontZoom = 1.0f;
  ASSERT_TRUE(strip->GetLogFont(description));
  EXPECT_EQ(-18, description.lfHeight);
  EXPECT_STREQ("宋体", description.lfFaceName);
  EXPECT_EQ(0, ApplyStyleTemplates("没有", "没有", ColourTemplates | FontTemplates));

  CStringArray names;
  EXPECT_EQ(2, GetTemplateNames(names, ColourTemplates));
  EXPECT_EQ(CString("黑色"), names[0]);
  EXPECT_EQ(CString("白色"), names[1]);
  EXPECT_EQ(2, GetTemplateNames(names, FontTemplates));
  EXPECT_EQ(CString("小字"), names[1]);
  *background = keptBackground;
  *up = keptUp;
  days->value = keptDays;
  if (hadFont) {
    strip->font->DeleteObject();
    strip->font->CreateFontIndirect(&keptFont);
  }
}

// The shortcut-key scheme: the page style's key file of the keyboard folder,
// or a named one; a missing file loads nothing.
TEST(StyleTemplates, TheShortcutSchemeIsAKeyFileOfTheKeyboardFolder) {
  TempProgramFolder folder;
  WriteFileBytes(folder.Native("Setting/windowstyle.ini"), WindowStyle);
  GetPublicData()->LoadCurrentPageStyle();
  EXPECT_EQ(0, ApplyShortcutTemplate(""));
  // a key file as the program stores one
  CFile file;
  const CString path = folder.Windows("Keyboard/常用.key");
  WriteFileBytes(folder.Native("Keyboard/常用.key"), "");
  ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::typeBinary));
  {
    CArchive archive(&file, CArchive::store);
    CKeyManager::SerializeKeyTables(archive);
    archive.Close();
  }
  file.Close();
  EXPECT_EQ(1, ApplyShortcutTemplate(""));
  EXPECT_EQ(1, ApplyShortcutTemplate("常用.key"));
  EXPECT_EQ(0, ApplyShortcutTemplate("其他.key"));
}
