// The Shenzhen lead index in the running program against the simulated
// quote server with its share market and the Shenzhen index: 04 picked in
// the keyboard wizard and F4 pressed on the chart page of AUTD show the
// lead index display of 2A01 with the server's minutes and lead.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winstr.h"
#include "../../../tradeapi/tests/peers.h"
#include "quotation/shell/tests/served_answers.h"
#include "quotation/shell/tests/sim_program_fixture.h"

namespace shenzhen_index_program {

using testsupport::WriteFile;

using servedanswers::I32;
using servedanswers::LineAfter;

// The server's answers of the types for 2A01.
std::vector<std::string> AskShenzhenIndex(int port, const std::vector<uint16_t>& types) {
  return servedanswers::Ask(port, types, 0x1200, "2A01");
}

class ShenzhenIndexProgramTest : public spawnedprogram::SimProgramTest<> {
 protected:
  // plain answers, so that the test reads the server's own as they come
  ShenzhenIndexProgramTest() { serverOptions_ = {"--stocks", "--compress-limit", "1000000000"}; }
};

// Over the chart page of AUTD each way shows display 27 of 2A01 over the
// page, its minutes those the server answers a client of its own, its lead
// line off the previous close by the first minute's lead, under the title
// of the Shenzhen index.
TEST_F(ShenzhenIndexProgramTest, FourAndF4ShowTheShenzhenLeadIndexWithTheServersMinutes) {
  const std::vector<std::string> served = AskShenzhenIndex(port_, {0x0703, 0x0301, 0x0702});
  ASSERT_GE(served[0].size(), 100u);
  const int minutes = I32(served[0], 96);
  ASSERT_GT(minutes, 0);
  ASSERT_GE(served[0].size(), 100 + 8 * static_cast<size_t>(minutes));
  ASSERT_GE(served[1].size(), 48u);
  ASSERT_GE(served[2].size(), 110u);
  const int16_t lead = static_cast<int16_t>(I32(served[2], 108) & 0xFFFF);
  const int32_t leadLine = static_cast<int32_t>(I32(served[1], 44) * (1.0 + lead / 10000.0));
  const struct {
    const char* what;
    std::string how, after;
  } cases[] = {
      {"04 in the keyboard wizard", "QUOTATION_WIZARD_TYPE=04",
       "Quotation: typed 04 on the page, the keyboard wizard picked with Enter \"04 "},
      {"F4 on the page", "QUOTATION_PAGE_COMMANDS=key115", "Quotation: the key 115 went to the page in front"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // no page of a run before comes back
    WriteFile(Profile(), "[Tip]\r\nStartUp=1\r\n");
    int status = 0;
    const std::string out = Run(&status, {"QUOTATION_CHARTS=1", "QUOTATION_PAGE_PANES=1",
                                          "QUOTATION_PANES_SHOWING=2A01 in its index trend pane", c.how});
    EXPECT_EQ(0, status) << out;
    ASSERT_EQ(std::string::npos, out.find("2A01 opened again")) << out;
    EXPECT_NE(std::string::npos, out.find(c.after)) << out;
    int width = 0, height = 0;
    const std::string shown = LineAfter(out, "Quotation: the page CViewQuote shows index display 27 of 2A01, ");
    ASSERT_EQ(2, sscanf(shown.c_str(), "its pane %dx%d", &width, &height)) << out;
    EXPECT_GT(width, 500) << shown;
    EXPECT_GT(height, 300) << shown;
    const std::string line =
        LineAfter(out, "Quotation: page CViewQuote shows 2A01 in its index trend pane, display 27, ");
    int count = 0, first = 0, last = 0;
    ASSERT_EQ(3, sscanf(line.c_str(), "%d minutes from %d to %d", &count, &first, &last)) << out;
    EXPECT_EQ(minutes, count) << line;
    EXPECT_EQ(I32(served[0], 100), first) << line;
    EXPECT_EQ(I32(served[0], 100 + 8 * static_cast<size_t>(minutes - 1)), last) << line;
    EXPECT_NE(std::string::npos, line.find(", its lead line from " + std::to_string(leadLine) + ", ")) << line;
    EXPECT_NE(std::string::npos, line.find(platform::GbkToUtf8(", titled \"深证成指 分时 均线 领先 成交量\", ")))
        << line;
  }
}

}  // namespace shenzhen_index_program
