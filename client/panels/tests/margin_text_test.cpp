// The large-side margin query's display texts and rows.
#include <gtest/gtest.h>

#include "client/panels/MarginText.h"

namespace {

// Checks the margin display at two levels: MarginDisplayText turns one raw value into its text,
// chosen by the column's key, and MarginDisplayRow gives the same forms across a row.
TEST(MarginText, SidesMoneyAndDatesTakeTheirFormsOtherColumnsStayAsReceived) {
  const struct {
    const char *key, *value, *shown;
  } cases[] = {{"blargeside", "0", "空仓"},  {"msmallside", "1", "多仓"},
               {"bsmallside", "2", "2"},     {"mlargeholdmargin", "1234567.5", "1,234,567.50"},
               {"bsmallentrmargin", "", ""}, {"effectdate", "20240105", "2024-01-05"},
               {"prod_code", "1", "1"}};
  for (const auto& c : cases) EXPECT_EQ(MarginDisplayText(c.key, c.value), c.shown) << c.key << " " << c.value;
}

TEST(MarginText, ARowFillsOnlyWhatBothItAndTheColumnsReach) {
  const std::vector<std::string> keys = {"prod_code", "blargeside", "effectdate"};
  // Two values against three keys give two cells; the missing date is not padded.
  EXPECT_EQ(MarginDisplayRow({"Au(T+D)", "1"}, keys), (std::vector<std::string>{"Au(T+D)", "多仓"}));
  // The fourth value has no key and is dropped.
  EXPECT_EQ(MarginDisplayRow({"Au(T+D)", "0", "20240105", "extra"}, keys),
            (std::vector<std::string>{"Au(T+D)", "空仓", "2024-01-05"}));
  EXPECT_TRUE(MarginDisplayRow({}, keys).empty());
}

}  // namespace
