// The system settings sheet of the running market program against the
// quote server: a dialog a page of the sheet opens over it (a name box with
// a loop of its own) is answered as the user answers it.
#include <gtest/gtest.h>

#include <string>

#include "platform/winstr.h"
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

}  // namespace settings_sheet_program
