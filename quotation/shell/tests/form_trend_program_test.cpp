// The right panel's quote form in the running program against the
// simulated quote server: F5 turns the chart page of a gold contract to its
// trend, and the page frame refreshes its data right after the key, before
// the trend answer comes in (as its refresh timer does once prices are
// pushed). The refresh moves the request serial on; the form still takes
// the trend answer of its instrument, asked since it took the instrument,
// as the futures form takes the tick chart's answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quotation/shell/tests/sim_program_fixture.h"

namespace form_trend_program {

class FormTrendProgramTest : public spawnedprogram::SimProgramTest<> {};

TEST_F(FormTrendProgramTest, TheFormTakesTheTrendAnswerOfF5AfterThePageAskedAgain) {
  const struct {
    const char* code;
    const char* form;
  } cases[] = {{"AUTD", "CDrawRFuturesForm"}, {"AU9999", "CDrawRStockForm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // no page of the case before comes back in front of the chart page
    ForgetLastPages();
    int status = 0;
    const std::string out =
        Run(&status,
            {std::string("QUOTATION_PAGE_COMMANDS=57613,code") + c.code + ",key116+refresh", "QUOTATION_PAGE_PANES=1",
             "QUOTATION_PANES_SHOWING=trend pane", "QUOTATION_RIGHT_ANSWERS=3", "QUOTATION_RIGHT_TREND_ANSWERS=1"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    const size_t turned = out.find(std::string("Quotation: the key 116 went to the page in front, it shows ") + c.code);
    ASSERT_NE(std::string::npos, turned) << out;
    // the refresh asked again under a new serial before the answer came
    const std::string moved = "Quotation: the frame in front refreshed after the key, the request serial went from ";
    const size_t refreshed = out.find(moved);
    ASSERT_NE(std::string::npos, refreshed) << out;
    ASSERT_LT(refreshed, turned) << out;
    int from = -1, to = -1;
    ASSERT_EQ(2, sscanf(out.c_str() + refreshed + moved.size(), "%d to %d", &from, &to)) << out;
    EXPECT_NE(from, to) << out;
    // the form took the trend answer all the same and showed it
    const size_t trend = out.find("Quotation: the quote form of the page in front took a trend answer\n", refreshed);
    ASSERT_NE(std::string::npos, trend) << out;
    const std::string shows = std::string("Quotation: the right panel's ") + c.form + " of " + c.code + " shows ";
    const size_t last = out.rfind(shows, trend);
    EXPECT_NE(std::string::npos, last) << out;
    EXPECT_LT(refreshed, last) << out;
  }
}

// The tick chart (30049) of the contract's trend, which F5 turned the
// chart page to: the page asks for the ticks under a serial of its own and
// the frame refreshes right after the command, before the tick answer
// comes in. The futures form takes the tick answer all the same and shows
// it; the program waits for that (the form tells it), not for time.
TEST_F(FormTrendProgramTest, TheFuturesFormTakesTheTickChartsAnswerAfterThePageAskedAgain) {
  ForgetLastPages();
  int status = 0;
  const std::string out = Run(&status, {"QUOTATION_PAGE_COMMANDS=57613,codeAUTD,key116,30049+refresh",
                                        "QUOTATION_RIGHT_ANSWERS=3", "QUOTATION_RIGHT_TICK_ANSWERS=1"});
  EXPECT_EQ(0, status) << out;
  const size_t turned = out.find("Quotation: the key 116 went to the page in front, it shows AUTD");
  ASSERT_NE(std::string::npos, turned) << out;
  const std::string moved = "Quotation: the frame in front refreshed after the command, the request serial went from ";
  const size_t refreshed = out.find(moved, turned);
  ASSERT_NE(std::string::npos, refreshed) << out;
  int from = -1, to = -1;
  ASSERT_EQ(2, sscanf(out.c_str() + refreshed + moved.size(), "%d to %d", &from, &to)) << out;
  EXPECT_NE(from, to) << out;
  EXPECT_NE(std::string::npos, out.find("shows CViewQuote display 113/", refreshed)) << "the tick chart: " << out;
  const size_t ticks = out.find("Quotation: the quote form of the page in front took a tick answer\n", refreshed);
  ASSERT_NE(std::string::npos, ticks) << out;
  const size_t last = out.rfind("Quotation: the right panel's CDrawRFuturesForm of AUTD shows ", ticks);
  ASSERT_NE(std::string::npos, last) << out;
  EXPECT_LT(refreshed, last) << out;
}

}  // namespace form_trend_program
