// The selection tools: the profile of ranges and periods, Union.exp, the
// descriptions, and the dialogs run modally against a recording host.
#include <gtest/gtest.h>

#include "formulary/analysis/StockRange.h"

TEST(StockRanges, DefaultRangesAreStoredWithASeparatorAfterEachEntry) {
  StockAreaList ranges;
  AddDefaultRanges(ranges);
  EXPECT_EQ(CString("4353,上证Ａ股;4609,深证Ａ股;"), FormatStockRanges(ranges));
}
