// The right panel's quote form in the running program against the
// simulated quote server: the chart page of a gold contract turned to its
// trend (F5) asks for the minute trend with the page's data, and the form
// of that contract takes the answer too; the key waits for the end of the
// page frames' refresh pass (a refresh after it would leave the answer no
// longer the current one for the form) and the run for the form's answer.
// The trend's quote has no open and no book: the form goes on showing
// those of the real-time answer, not the previous close as the open and an
// empty book.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace trend_quote_program {

class TrendQuoteProgramTest : public spawnedprogram::SimProgramTest<> {};

// The open and the book a trace line of the form shows, by label: the
// rows of the levels whole ("label price | volume") and the open's cell
// ("label text"). A form laid out short traces only the rows it shows.
std::map<std::string, std::string> OpenAndBook(const std::string& line, const char* open) {
  const char* labels[] = {"卖⑤", "卖④", "卖③", "卖②", "卖①", "买①", "买②", "买③", "买④", "买⑤"};
  std::map<std::string, std::string> shown;
  std::istringstream rows(line);
  for (std::string row; std::getline(rows, row, ';');) {
    const size_t bar = row.find(" | ");
    if (bar == std::string::npos) continue;
    const std::string left = row.substr(0, bar), right = row.substr(bar + 3);
    for (const char* label : labels)
      if (left.find(platform::GbkToUtf8(label)) != std::string::npos) shown[label] = row;
    if (right.find(platform::GbkToUtf8(open)) != std::string::npos) shown[open] = right;
  }
  return shown;
}

TEST_F(TrendQuoteProgramTest, TheRightPanelsFormKeepsTheOpenAndTheBookWhenTheTrendAnswerComes) {
  const struct {
    const char* code;
    const char* form;
    const char* open;
  } cases[] = {{"AUTD", "CDrawRFuturesForm", "今开"}, {"AU9999", "CDrawRStockForm", "开盘"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // no page of the case before comes back in front of the chart page
    ForgetLastPages();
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
    std::vector<std::map<std::string, std::string>> lines;
    size_t ofTrend = 0;
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
      lines.push_back(OpenAndBook(out.substr(at + head.size(), out.find('\n', at) - at - head.size()), c.open));
      if (at < trend) ofTrend = lines.size();
    }
    ASSERT_GE(ofTrend, 2u) << "a real-time answer, then the trend answer\n" << out;
    EXPECT_EQ(1u, lines[ofTrend - 1].count(c.open)) << out;
    // the real-time answer's open and book, filled
    const std::map<std::string, std::string> first = lines.front();
    ASSERT_EQ(11u, first.size()) << out;
    EXPECT_EQ(std::string::npos, first.at(c.open).find(platform::GbkToUtf8("－"))) << first.at(c.open);
    for (const auto& shown : lines)
      for (const auto& row : shown) EXPECT_EQ(first.at(row.first), row.second);
  }
}

}  // namespace trend_quote_program
