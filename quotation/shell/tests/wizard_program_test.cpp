// The keyboard wizard in the running program against the simulated quote
// server, typed key by key as a user types: a shortcut number reaches the
// market quote page as the wizard's text, and a user page is listed under
// its abbreviation from the start, an instrument by its pinyin initials
// and a period command over the chart page.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace wizard_program {

using testsupport::WriteFile;

class WizardProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  WizardProgramTest() { serverOptions_ = {"--stocks"}; }

  // Types `keys` on the market quote page (the chart page in front of it
  // with `chartPage`) once it lists its rows, picks the wizard's first row
  // with Enter; the program's output.
  std::string Type(const std::string& keys, bool chartPage = false) {
    WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n");
    int status = 0;
    const std::string out =
        Run(&status, {chartPage ? "QUOTATION_CHARTS=1" : "QUOTATION_CHARTS=0", "QUOTATION_WIZARD_TYPE=" + keys});
    EXPECT_EQ(0, status) << out;
    return out;
  }
};

// The wizard's line of the typing: what it picked and what the page shows.
std::string TypedLine(const std::string& out, const std::string& keys) {
  const std::string head = "Quotation: typed " + keys + " on the page, the keyboard wizard ";
  const size_t at = out.find(head);
  return at == std::string::npos ? "none" : out.substr(at, out.find('\n', at) - at);
}

// 06 (热键F6 自选板块) picked on the market quote page is the page's F6:
// its table turns to the own block (display 130, option 0x8300).
TEST_F(WizardProgramTest, AShortcutNumberPickedOnTheQuotePageActsAsItsFunctionKey) {
  const std::string line = TypedLine(Type("06"), "06");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"06 ")) << line;
  EXPECT_NE(std::string::npos, line.find(", display 130/33536/")) << line;
}

// A user page's abbreviation typed right after the start is listed first
// and opens the page.
TEST_F(WizardProgramTest, AUserPagesAbbreviationOpensThePageFromTheStart) {
  mkdir((bin_ + "SelfDir").c_str(), 0755);
  ASSERT_TRUE(
      WriteFile(bin_ + platform::GbkToUtf8("SelfDir/页面设置.cfg"), "[我的页面]\r\n快键=WDYM\r\n描述=自选\r\n"));
  std::ofstream(bin_ + platform::GbkToUtf8("SelfDir/我的页面.qte"));  // an empty page file reads as nothing
  const std::string out = Type("WDYM");
  const std::string line = TypedLine(out, "WDYM");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"WDYM $")) << line;
  EXPECT_NE(std::string::npos, out.find(platform::GbkToUtf8("Quotation: the active page \"我的页面\""))) << out;
}

// A period typed without Shift over the chart page (m15) turns its K-line
// to 15 minutes (period 3), whatever row the wizard shows.
TEST_F(WizardProgramTest, APeriodCommandTypedOverTheChartPageTurnsItsKLine) {
  const std::string out = Type("m15>M", true);
  const std::string line = TypedLine(out, "m15");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"M ")) << line;
  EXPECT_NE(std::string::npos, line.find(", display 105/196611/")) << line;
  EXPECT_NE(std::string::npos, out.find("Quotation: K-line chart of AUTD drawn in period 3, ")) << out;
}

// The initials of a name's pinyin reading, by the program's character
// table, find the instrument: 黄金9999 is HJ9999.
TEST_F(WizardProgramTest, AnInstrumentIsFoundByThePinyinInitialsOfItsName) {
  ASSERT_TRUE(WriteFile(bin_ + "Setting/pyjc.dat", "[H]\r\nH=黄\r\n[J]\r\nJ=金\r\n"));
  const std::string line = TypedLine(Type("HJ99>AU9999"), "HJ99");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"AU9999 ")) << line;
  EXPECT_NE(std::string::npos, line.find(" HJ9999\", the page shows AU9999,")) << line;
}

}  // namespace wizard_program
