// Services the pages ask of the program, in the real program under a
// private X server against the simulated quote server on loopback: the
// properties sheet of a line study drawn on the K-line page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winbase.h"
#include "platform/winstr.h"
#include "program_support.h"
#include "xserver.h"
#include "../../../tradeapi/tests/support.h"

using namespace testsupport;
using namespace programtest;

namespace {

// Runs the program in the test's folder to its end; its output.
std::string RunQuotation(xtest::Server& x, TempDir& dir, const std::string& bin, QuoteServer& server,
                         const std::vector<std::string>& more, int* status) {
  const std::string out = dir.File("quotation.out");
  std::vector<std::string> env = {"DISPLAY=" + x.Name(),
                                  "PLATFORM_HEADLESS=0",
                                  "PLATFORM_REGISTRY_DIR=" + dir.Path(),
                                  "QUOTATION_TRACE=1",
                                  "QUOTATION_SCREENSHOT=" + dir.File("main.png"),
                                  "QUOTATION_CLOSE_MODALS=1"};
  env.insert(env.end(), more.begin(), more.end());
  *status = RunProgram({bin + "Quotation", "--server", "127.0.0.1:" + std::to_string(server.Port())}, env, out);
  return ReadFile(out);
}

}  // namespace

// The first item of a drawn segment's menu, "属性", shows the sheet "属性"
// with the style page over the segment's pen; the colour and width the user
// picks and takes with OK become the segment's pen and the defaults of its
// kind in the program's profile. Cancel keeps them.
TEST(ProgramServices, TheLineStudysPropertiesSheetShowsItsPenAndOkKeepsTheChosenOne) {
  xtest::Server x;
  if (!x.Start()) GTEST_SKIP() << x.Why();
  TempDir dir;
  QuoteServer server;
  ASSERT_TRUE(server.Start(dir.File("quotesrv.log")));
  const std::string bin = dir.File("bin/");
  ASSERT_TRUE(MakeProgramFolder(bin));
  const std::string profile = bin + "Setting/Orionel.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("Tip", "StartUp", "1", profile.c_str()));
  auto pen = [&](const char* key) { return int(GetPrivateProfileIntA("trendline", key, -1, profile.c_str())); };

  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    int status = -1;
    const std::string steps = std::string("QUOTATION_DIALOG_STEPS=") + platform::GbkToUtf8("属性") +
                              "|dump|pick:1135=" + platform::GbkToUtf8("蓝色") + "|row:1151=2|" +
                              (ok ? "ok" : "cancel");
    const std::string out = RunQuotation(x, dir, bin, server,
                                         {"QUOTATION_LINE_STUDY=30097", "QUOTATION_LINE_STUDY_MENU=1", steps}, &status);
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
