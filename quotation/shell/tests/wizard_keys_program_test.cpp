// The keyboard wizard's shortcut numbers as the function keys of the page
// they are picked over, in the running program against the simulated quote
// server with its share market and index: 03 shows the Shanghai lead
// index, 05 and 08 turn every cell of the multi-chart page; a choice taken
// with Ctrl is overlaid on the chart; the character table the program
// ships finds a name by its pinyin initials.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace wizard_keys_program {

using testsupport::WriteFile;

class WizardKeysProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  WizardKeysProgramTest() { serverOptions_ = {"--stocks", "--index"}; }

  // Types `keys` on the page in front (the chart page, without
  // `chartPage` the market quote page, or the page the commands open),
  // picks the wizard's first row with Enter; the output.
  std::string Type(const std::string& keys, const std::vector<std::string>& more = {}, bool chartPage = true) {
    WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n");
    std::vector<std::string> extra = {chartPage ? "QUOTATION_CHARTS=1" : "QUOTATION_CHARTS=0",
                                      "QUOTATION_WIZARD_TYPE=" + keys};
    extra.insert(extra.end(), more.begin(), more.end());
    int status = 0;
    const std::string out = Run(&status, extra);
    EXPECT_EQ(0, status) << out;
    unlink(dir_.File("quotation.out").c_str());
    return out;
  }
};

// The wizard's line of the typing: what it picked and what the page shows.
std::string TypedLine(const std::string& out, const std::string& keys) {
  const std::string head = "Quotation: typed " + keys + " on the page, the keyboard wizard ";
  const size_t at = out.find(head);
  return at == std::string::npos ? "none" : out.substr(at, out.find('\n', at) - at);
}

// 03 (热键F3 上证领先指数) over the chart page of AUTD opens the lead index
// display of the Shanghai index, 1A0001 (display 18), whose pane takes the
// page's area, and the page in front names the index.
TEST_F(WizardKeysProgramTest, ThreeOverTheChartPageShowsTheShanghaiLeadIndex) {
  const std::string out = Type("03", {"QUOTATION_PAGE_PANES=1", "QUOTATION_PANES_SHOWING=in its index trend pane"});
  const std::string line = TypedLine(out, "03");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"03 ")) << line;
  const std::string head = "Quotation: the page CViewQuote shows index display 18 of 1A0001, its pane ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  int width = 0, height = 0;
  ASSERT_EQ(2, sscanf(out.c_str() + at + head.size(), "%dx%d", &width, &height)) << out;
  EXPECT_GT(width, 500);
  EXPECT_GT(height, 300);
  EXPECT_NE(std::string::npos,
            out.find("Quotation: page CViewQuote shows 1A0001 in its index trend pane, display 18, "))
      << out;
}

}  // namespace wizard_keys_program

namespace wizard_keys_program {

// 05 and 08 picked over the multi-instrument page (29867, its cells the
// day K-line) are its F5 and F8, not a cell opened in full: 05 turns the
// cells to the trend (96, flags 48), 08 steps the day K-line to weeks (period
// 7 of the cells' style 0x20000).
TEST_F(WizardKeysProgramTest, FiveAndEightOverTheMultiChartPageTurnItsCells) {
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {{"05", ", display 96/48/0x6101,"}, {"08", ", display 105/131079/0x6101,"}};
  for (const auto& c : cases) {
    const std::string out = Type(c.keys, {"QUOTATION_PAGE_COMMANDS=29867"});
    ASSERT_NE(std::string::npos, out.find("Quotation: the multi-chart page (mode 512) shows 4 cells: ")) << out;
    const std::string line = TypedLine(out, c.keys);
    EXPECT_NE(std::string::npos, line.find(std::string("picked with Enter \"") + c.keys + " ")) << line;
    EXPECT_NE(std::string::npos, line.find(c.display)) << line;
    EXPECT_NE(std::string::npos, line.find("the first key went to CViewMulti")) << line;
  }
}

}  // namespace wizard_keys_program

namespace wizard_keys_program {

// An instrument picked with Ctrl+Enter over the chart page of AUTD is
// overlaid on its K-line (叠加品种 by the keyboard wizard): AGTD's bars come
// from the server, and the page still shows AUTD.
TEST_F(WizardKeysProgramTest, AChoiceTakenWithCtrlIsOverlaidOnTheChart) {
  const std::string out = Type("AGTD", {"QUOTATION_WIZARD_CTRL=1"});
  const std::string line = TypedLine(out, "AGTD");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"AGTD ")) << line;
  EXPECT_NE(std::string::npos, line.find(", the page shows AUTD, ")) << line;
  const std::string head = "Quotation: the choice taken with Ctrl, the chart page's K-line overlays AGTD of ";
  const size_t at = out.find(head);
  ASSERT_NE(std::string::npos, at) << out;
  EXPECT_GT(atoi(out.c_str() + at + head.size()), 0) << out.substr(at, 120);
}

}  // namespace wizard_keys_program

namespace wizard_keys_program {

// With the character table the program ships in its folder, the initials
// of a name find the instrument: hj is 黄金9999 (HJ9999) among the gold
// instruments, picked with its code.
TEST_F(WizardKeysProgramTest, ThePinyinInitialsOfANameFindItWithTheShippedTable) {
  std::error_code failed;
  std::filesystem::copy_file(testsupport::ProgramFolder() + "Setting/pyjc.dat", bin_ + "Setting/pyjc.dat", failed);
  ASSERT_FALSE(failed) << failed.message();
  const std::string line = TypedLine(Type("hj9999>AU9999", {}, false), "hj9999");
  EXPECT_NE(std::string::npos, line.find("picked with Enter \"AU9999 ")) << line;
  EXPECT_NE(std::string::npos, line.find(" HJ9999\", the page shows AU9999,")) << line;
}

}  // namespace wizard_keys_program

namespace wizard_keys_program {

class WizardFuturesInitialsTest : public WizardKeysProgramTest {
 protected:
  WizardFuturesInitialsTest() { serverOptions_ = {"--stocks", "--futures"}; }
};

// The initials of a name alone, typed with the table the program ships,
// pick the instrument they begin the abbreviation of: hj the gold 黄金9999,
// ht25 the futures contract 沪铜2509, in the first run (the lists from the
// server) and in the next (the lists the program kept), and nothing
// without the table, which the run tells. The trace names
// the row in the terminal's text, not in the program's GBK bytes.
TEST_F(WizardFuturesInitialsTest, TheInitialsAlonePickTheInstrumentInTheFirstRunAndTheNext) {
  // without the table the run says so, and the initials find nothing
  const std::string bare = Type("hj", {}, false);
  EXPECT_NE(std::string::npos,
            bare.find("Quotation: no pinyin table (Setting/pyjc.dat), names are not found by their initials\n"))
      << bare;
  EXPECT_EQ(std::string::npos, TypedLine(bare, "hj").find("picked with Enter")) << TypedLine(bare, "hj");
  std::error_code failed;
  std::filesystem::copy_file(testsupport::ProgramFolder() + "Setting/pyjc.dat", bin_ + "Setting/pyjc.dat", failed);
  ASSERT_FALSE(failed) << failed.message();
  const struct {
    const char* keys;
    const char* row;
    const char* shown;
  } cases[] = {{"hj", "AU9999 黄金9999 HJ9999", "AU9999"},
               {"ht25", "CU2509 沪铜2509 HT2509", "CU2509"},
               {"ht25", "CU2509 沪铜2509 HT2509", "CU2509"}};
  for (const auto& c : cases) {
    const std::string out = Type(c.keys, {}, false);
    // the first level of the character set, 3755 characters
    EXPECT_NE(std::string::npos, out.find("Quotation: the pinyin table gives the initials of 3755 characters\n"));
    const std::string line = TypedLine(out, c.keys);
    EXPECT_NE(std::string::npos,
              line.find("picked with Enter \"" + platform::GbkToUtf8(c.row) + "\", the page shows " + c.shown + ","))
        << line;
  }
}

}  // namespace wizard_keys_program
