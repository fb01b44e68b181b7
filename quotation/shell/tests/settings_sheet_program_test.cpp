// The system settings sheet of the running market program against the
// quote server: a dialog a page of the sheet opens over it (a name box with
// a loop of its own) is answered as the user answers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/foundation/helpers/Drawing.h"
#include "quotation/shell/tests/picture_pixels.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace settings_sheet_program {

class SettingsSheetProgramTest : public spawnedprogram::SimProgramTest<> {};

// "系统设置" (30011) opens the sheet; on its font page (the second tab)
// 另存为 asks
// for the scheme's name in a box of its own, whose OK adds the name to the
// page's schemes, chosen; the sheet then closes with OK and the program
// ends in order.
TEST_F(SettingsSheetProgramTest, TheFontPagesSaveAsAsksForTheNameAndTheSchemeIsChosen) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30011",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("系统设置|tab:1|click:10071|dump|ok\n"
                                                                    "方案另存为|set:10246=我的字体|ok")});
  EXPECT_EQ(0, status) << out;
  const std::string box = platform::GbkToUtf8("Quotation: [方案另存为] step ");
  EXPECT_NE(std::string::npos, out.find(box + platform::GbkToUtf8("set:10246=我的字体\n"))) << out;
  EXPECT_NE(std::string::npos, out.find(box + "ok\n")) << out;
  const std::string schemes = platform::GbkToUtf8("Quotation: [系统设置] control 1219 ComboBox ");
  const size_t at = out.find(schemes);
  ASSERT_NE(std::string::npos, at) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8("*我的字体"))) << line;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [系统设置] step ok\n"))) << out;
}

// "报价分析报表:" of the base parameter page set to "3,纵横表格线" and kept
// with OK: at the next start the market quote table draws its lines, one
// along each row's bottom across the table (the grid's line colour) and
// one beside each column, where it drew none before.
TEST_F(SettingsSheetProgramTest, TheQuoteTablesGridLinesOfTheSettingsAreDrawnAfterARestart) {
  int status = 0;
  std::string out =
      Run(&status, {"QUOTATION_CHARTS=0", "QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=30011",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("系统设置|tab:2|pick:26188=3,纵横表格线|ok")});
  EXPECT_EQ(0, status) << out;
  out = Run(&status, {"QUOTATION_CHARTS=0"});
  EXPECT_EQ(0, status) << out;
  ASSERT_NE(std::string::npos, out.find("Quotation: the market quote table shows 8 rows")) << out;
  HBITMAP picture = LoadPngFile(dir_.File("main.png").c_str());
  ASSERT_NE(nullptr, picture) << out;
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = picturepixels::PixelsOf(picture, &width, &height);
  ::DeleteObject(picture);
  ASSERT_FALSE(pixels.empty());
  const uint32_t line = 0x800000;
  // rows of the upper part of the screen that the line colour crosses
  // over half the width: the headings' bottom and each quote row's
  int across = 0;
  for (int y = 40; y < height / 2; ++y) {
    int hits = 0;
    for (int x = 0; x < width; ++x) hits += pixels[size_t(y) * width + x] == line;
    across += hits * 2 > width;
  }
  EXPECT_GE(across, 1 + 8) << "the headings' line and one under each of the 8 rows";
  // columns of the line colour down the 8 rows (about 160 pixels)
  int down = 0;
  for (int x = 0; x < width; ++x) {
    int hits = 0;
    for (int y = 40; y < height / 2; ++y) hits += pixels[size_t(y) * width + x] == line;
    down += hits >= 150;
  }
  EXPECT_GE(down, 10) << "a line beside each column";
}

// 30 days typed into "请输入分析周期" of 多日线 (29863) are what the
// advanced parameter page shows next as "多日线(天):", and its OK keeps
// them in the profile instead of putting the page's older 10 back.
TEST_F(SettingsSheetProgramTest, TheAdvancedPageShowsAndKeepsTheDaysThePeriodPromptTook) {
  int status = 0;
  const std::string out =
      Run(&status, {"QUOTATION_CLOSE_MODALS=1", "QUOTATION_PAGE_COMMANDS=29863,30011",
                    "QUOTATION_DIALOG_STEPS=" + platform::GbkToUtf8("请输入分析周期|set:10036=30|ok\n"
                                                                    "系统设置|tab:3|ok")});
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("Quotation: the parameter page 10102 shows 26170=30 ")) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: [系统设置] step ok\n"))) << out;
  EXPECT_EQ(30u, GetPrivateProfileIntA("多日线天数", "多日线天数", 0, Profile().c_str()));
}

}  // namespace settings_sheet_program
