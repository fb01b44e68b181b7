// What the keyboard wizard's choices open in the running program against
// the simulated quote server.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace wizard_choice_program {

using testsupport::WriteFile;

class WizardChoiceProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  WizardChoiceProgramTest() { serverOptions_ = {"--stocks"}; }

  // Types `keys` on the market quote page (the chart page in front of it
  // with `chartPage`; its table's first row clicked before with
  // `clickRow`), picks the wizard's first row with Enter and ends once the
  // panes `waited` names show their answer; the program's output.
  std::string Type(const std::string& keys, bool chartPage, const char* waited = nullptr, bool clickRow = false) {
    WriteFile(bin_ + "Setting/Orionel.ini", "[Tip]\r\nStartUp=1\r\n");
    std::vector<std::string> extra = {chartPage ? "QUOTATION_CHARTS=1" : "QUOTATION_CHARTS=0",
                                      "QUOTATION_WIZARD_TYPE=" + keys};
    if (clickRow) extra.push_back("QUOTATION_CLICK_TABLE=1");
    if (waited) {
      extra.push_back("QUOTATION_PAGE_PANES=1");
      extra.push_back(std::string("QUOTATION_PANES_SHOWING=") + waited);
    }
    int status = 0;
    const std::string out = Run(&status, extra);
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

// A shortcut number picked over the chart page is the page's function key:
// 08 (F8) steps its K-line of AUTD by days (105, flags 0x30006) to weeks,
// 07 (F7) back to 60 minutes; the period's style stays.
TEST_F(WizardChoiceProgramTest, AShortcutNumberOverTheChartPageStepsItsKLinePeriod) {
  const struct {
    const char* keys;
    const char* display;
  } cases[] = {{"08", ", the page shows AUTD, display 105/196615/0x6101,"},
               {"07", ", the page shows AUTD, display 105/196613/0x6101,"}};
  for (const auto& c : cases) {
    const std::string line = TypedLine(Type(c.keys, true), c.keys);
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_NE(std::string::npos, line.find(std::string("picked with Enter \"") + c.keys + " ")) << line;
    EXPECT_NE(std::string::npos, line.find(c.display)) << line;
  }
}

// A composite ranking number, from the chart page or the market quote
// page, turns the multi-chart page to the ranking board of its market
// (0x1141, the A shares), whose nine tables the server's one answer fills.
TEST_F(WizardChoiceProgramTest, ACompositeRankingNumberOpensTheRankingBoardOfItsMarket) {
  const struct {
    const char* keys;
    bool chartPage;
  } cases[] = {{"80", true}, {"80", false}, {"8005", true}};
  for (const auto& c : cases) {
    const std::string out = Type(c.keys, c.chartPage, "the ranking board took answer");
    unlink(dir_.File("quotation.out").c_str());
    const std::string line = TypedLine(out, c.keys);
    const std::string where = std::string(c.keys) + (c.chartPage ? " over the chart page" : " over the quote page");
    EXPECT_NE(std::string::npos, line.find(std::string("picked with Enter \"") + c.keys + " ")) << where << "\n"
                                                                                                << line;
    EXPECT_NE(std::string::npos, line.find(", display 0/0/0x1141,")) << where << "\n" << line;
    EXPECT_NE(std::string::npos, out.find("Quotation: the ranking board of 0x1141 shows 9 tables\n")) << where << "\n"
                                                                                                      << out;
    EXPECT_NE(std::string::npos, out.find("Quotation: the ranking board took answer of mask 0x1FF, ")) << where;
  }
}

// A period typed over the market quote page (m15, d7) opens the chart page
// of the table's chosen row, AU9999, with its K-line in that period (3 for
// 15 minutes, 7 for weeks), without a page file for the page style.
TEST_F(WizardChoiceProgramTest, APeriodTypedOverTheQuotePageOpensTheChosenRowsKLineInThatPeriod) {
  const struct {
    const char* keys;
    const char* typed;
    const char* display;
  } cases[] = {{"m15>M", "m15", ", display 105/196611/0x6101,"}, {"d7>D", "d7", ", display 105/196615/0x6101,"}};
  for (const auto& c : cases) {
    const std::string out = Type(c.keys, false, nullptr, true);
    unlink(dir_.File("quotation.out").c_str());
    const std::string line = TypedLine(out, c.typed);
    EXPECT_NE(std::string::npos, line.find(", the page shows AU9999" + std::string(c.display))) << line;
    // one page more, the chart page in front (the quote page's tab may
    // name its row)
    const std::string tabs = "Quotation: the window tabs show ";
    const size_t at = out.find(tabs);
    ASSERT_NE(std::string::npos, at) << out;
    const std::string shown = out.substr(at + tabs.size(), out.find('\n', at) - at - tabs.size());
    const size_t second = shown.find(", ");
    ASSERT_NE(std::string::npos, second) << shown;
    EXPECT_EQ(platform::GbkToUtf8(", 技术分析-AU9999*"), shown.substr(second)) << shown;
  }
}

}  // namespace wizard_choice_program
