// The right panel's quote form in the running program against the
// simulated quote server: the chart page of a gold spot contract turned to
// its trend (F5) asks for the minute trend with the page's data, and the
// form takes the answer too; the key waits for the end of the page frames'
// refresh pass (a refresh after it would leave the answer no longer the
// current one for the form) and the run for the form's answer.
// The trend answer's summary carries only the day's outer and inner
// volume: the form goes on showing the last deal's volume (现手) of the
// real-time answer instead of an empty row until the next push.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace trend_current_program {

class TrendCurrentProgramTest : public spawnedprogram::SimProgramTest<> {};

// The text a trace line of a form shows beside `label` ("label text" among
// the rows "left | right; ..."); none when the line has no such row.
bool TextBeside(const std::string& line, const std::string& label, std::string& text) {
  std::istringstream rows(line);
  for (std::string row; std::getline(rows, row, ';');) {
    for (size_t from = 0; from <= row.size();) {
      const size_t bar = row.find(" | ", from);
      std::string cell = row.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      cell.erase(0, cell.find_first_not_of(' '));
      if (cell.rfind(label + " ", 0) == 0) {
        text = cell.substr(label.size() + 1);
        text.erase(0, text.find_first_not_of(' '));
        return true;
      }
      if (bar == std::string::npos) break;
      from = bar + 3;
    }
  }
  return false;
}

TEST_F(TrendCurrentProgramTest, TheRightPanelsFormKeepsTheLastDealsVolumeWhenTheTrendAnswerComes) {
  // the futures form of a deferred contract shows no 现手 row in the
  // program's panel, the stock form of a spot contract does
  const struct {
    const char* code;
    const char* form;
  } cases[] = {{"AU9999", "CDrawRStockForm"}};
  const std::string current = platform::GbkToUtf8("现手"), empty = platform::GbkToUtf8("－");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int status = 0;
    const std::string out =
        Run(&status,
            {std::string("QUOTATION_PAGE_COMMANDS=57613,code") + c.code + ",refreshed,key116", "QUOTATION_PAGE_PANES=1",
             "QUOTATION_PANES_SHOWING=trend pane", "QUOTATION_RIGHT_ANSWERS=3", "QUOTATION_RIGHT_TREND_ANSWERS=1"});
    unlink(dir_.File("quotation.out").c_str());
    EXPECT_EQ(0, status) << out;
    const size_t turned = out.find(std::string("Quotation: the key 116 went to the page in front, it shows ") + c.code);
    ASSERT_NE(std::string::npos, turned) << out;
    // the form of the page in front took the trend answer, traced just
    // before
    const size_t trend = out.find("Quotation: the quote form of the page in front took a trend answer\n");
    ASSERT_NE(std::string::npos, trend) << out;
    // the form's lines: each real-time answer's, and the trend answer's
    const std::string head = std::string("Quotation: the right panel's ") + c.form + " of " + c.code + " shows ";
    std::vector<std::string> shown;
    size_t ofTrend = 0;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
      std::string text;
      ASSERT_TRUE(TextBeside(out.substr(at + head.size(), out.find('\n', at) - at - head.size()), current, text))
          << out.substr(at, out.find('\n', at) - at);
      shown.push_back(text);
      if (at < trend) ofTrend = shown.size();
    }
    ASSERT_GE(ofTrend, 2u) << "a real-time answer, then the trend answer\n" << out;
    ASSERT_FALSE(shown.front().empty());
    EXPECT_EQ(std::string::npos, shown.front().find(empty)) << "the real-time answer's last deal";
    for (const std::string& text : shown) EXPECT_EQ(shown.front(), text);
  }
}

}  // namespace trend_current_program
