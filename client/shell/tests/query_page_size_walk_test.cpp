// The real Corvane program's query windows as a customer walks them against
// the exchange on loopback: a new page size picked in a query window runs
// the query again with the window kept open, as the client keeps it.
#include <gtest/gtest.h>

#include <string>

#include "exchange_fixture.h"

namespace {

class QueryPageSizeWalk : public shelltest::ExchangeClientTest {};

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The order query, asked, then its page size changed, then asked again:
// the window stays open throughout and answers the second press.
TEST_F(QueryPageSizeWalk, ANewPageSizeRunsTheQueryAgainWithTheWindowKeptOpen) {
  const std::string out =
      Run("1280x1024", {"CORVANE_DEMO_WINDOWS=1046", "CORVANE_DEMO_PRESS=1046:999,1046:1578#1,1046:999"});
  EXPECT_EQ(out.find("command 1046 closed after 1578"), std::string::npos) << out;
  EXPECT_NE(out.find("command 1046 picked in 1578 now \""), std::string::npos) << out;
  EXPECT_EQ(Count(out, "command 1046 window \""), 1) << "the window is reported once, not taken for a new one\n" << out;
  EXPECT_EQ(Count(out, "command 1046 lists "), 2) << out;
  EXPECT_EQ(out.find("is closed before button"), std::string::npos) << out;
}

}  // namespace
