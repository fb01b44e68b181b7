// Services the pages ask of the program, in the real program under a
// private X server against the simulated quote server on loopback: the
// properties sheet of a line study drawn on the K-line page, and the page
// the page style switch opens for the instrument in front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_layouts.h"
#include "platform/winbase.h"
#include "platform/winstr.h"
#include "program_support.h"
#include "xserver.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

// Runs the program to its end, its dialogs closed when nothing else
// answers them; its output.
class ProgramServices : public ProgramTest {
 protected:
  std::string RunQuotation(const std::vector<std::string>& more, int* status) {
    std::vector<std::string> env = {"QUOTATION_CLOSE_MODALS=1"};
    env.insert(env.end(), more.begin(), more.end());
    return Run("quotation.out", env, status);
  }
};

}  // namespace

// The first item of a drawn segment's menu, "属性", shows the sheet "属性"
// with the style page over the segment's pen; the colour and width the user
// picks and takes with OK become the segment's pen and the defaults of its
// kind in the program's profile. Cancel keeps them.
TEST_F(ProgramServices, TheLineStudysPropertiesSheetShowsItsPenAndOkKeepsTheChosenOne) {
  const std::string profile = Profile();
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", profile.c_str()));
  auto pen = [&](const char* key) { return int(GetPrivateProfileIntA("trendline", key, -1, profile.c_str())); };

  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    int status = -1;
    const std::string steps = std::string("QUOTATION_DIALOG_STEPS=") + platform::GbkToUtf8("属性") +
                              "|dump|pick:1135=" + platform::GbkToUtf8("蓝色") + "|row:1151=2|" +
                              (ok ? "ok" : "cancel");
    const std::string out = RunQuotation({"QUOTATION_LINE_STUDY=30097", "QUOTATION_LINE_STUDY_MENU=1", steps}, &status);
    EXPECT_EQ(0, status) << out;
    const std::string sheet = platform::GbkToUtf8("Quotation: [属性] ");
    // the style page, and no level page: a segment has no levels
    EXPECT_NE(std::string::npos, out.find(sheet + "control 0 #32770 \"" + platform::GbkToUtf8("线条风格") + "\""))
        << out;
    EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("直线状态"))) << out;
    // the segment's pen: red, one pixel wide
    const std::string colours = LineAfter(out, sheet + "control 1135 ComboBox ");
    EXPECT_NE(std::string::npos, colours.find("*" + platform::GbkToUtf8("红色"))) << colours;
    EXPECT_EQ(0u, LineAfter(out, sheet + "control 1151 ComboBox ").find("\"\" 7 items: *,")) << out;
    EXPECT_NE(std::string::npos, out.find(sheet + "step " + (ok ? "ok" : "cancel"))) << out;
    EXPECT_NE(std::string::npos, out.find("its item 1 chosen")) << out;
    if (ok) {
      EXPECT_EQ(0xFF0000, pen("PenColor")) << "blue";
      EXPECT_EQ(3, pen("PenWidth"));
    } else {
      EXPECT_EQ(-1, pen("PenColor")) << "nothing written before OK";
    }
  }
}

// The page style switch opens the style's default page, or the first page
// of its group that suits the instrument in front and the new style: of two
// pages of group 1 that suit every instrument, the one listed first is for
// the other style only, so the switch opens the second.
TEST_F(ProgramServices, ThePageStyleSwitchOpensThePageThatSuitsTheNewStyle) {
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", Profile().c_str()));
  // texts are GBK, file names on disk UTF-8
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini",
                        "[页面风格]\r\n当前风格=简洁\r\n[经典]\r\n风格ID=1\r\n默认页面=经典页\r\n"
                        "[简洁]\r\n风格ID=2\r\n默认页面=经典页\r\n"));
  ASSERT_TRUE(WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"),
                        "[简洁页]\r\n描述=简洁\r\n所属组别=1\r\n适用风格=2\r\n"
                        "[经典页]\r\n描述=经典\r\n所属组别=1\r\n适用风格=1\r\n"));
  for (const char* page : {"SelfDir/简洁页.qte", "SelfDir/经典页.qte"})
    ASSERT_TRUE(WriteNestedPageFile((bin_ + page).c_str()));  // a program path is GBK
  int status = -1;
  // the switch to the first style, "经典"
  const std::string out = RunQuotation({"QUOTATION_PAGE_COMMANDS=40613"}, &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: page file 经典页.qte loaded: "))) << out;
  const std::string front = LineAfter(out, "Quotation: after page command 40613 the page in front ");
  EXPECT_EQ(0u, front.find(platform::GbkToUtf8("\"经典页\""))) << out;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("简洁页"))) << out;
}

// A style without a default page of its own opens the market report, a
// system page: the switch opens it in front and tells of no broken page.
TEST_F(ProgramServices, ThePageStyleSwitchOpensTheSystemPageOfTheStyle) {
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", Profile().c_str()));
  ASSERT_TRUE(WriteFile(bin_ + "Setting/windowstyle.ini",
                        "[页面风格]\r\n当前风格=简洁\r\n[经典]\r\n风格ID=1\r\n[简洁]\r\n风格ID=2\r\n"));
  int status = -1;
  const std::string out = RunQuotation({"QUOTATION_PAGE_COMMANDS=40613"}, &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(std::string::npos, out.find(platform::GbkToUtf8("页面不存在或已经损坏"))) << out;
  const std::string front = LineAfter(out, "Quotation: after page command 40613 the page in front ");
  EXPECT_EQ(0u, front.find(platform::GbkToUtf8("\"市场报价\" shows CViewReport"))) << out;
}
