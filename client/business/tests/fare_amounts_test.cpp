// The fee parts of an order answer add up to its fee.
#include <gtest/gtest.h>

#include "client/business/FareAmounts.h"

namespace {

TEST(SharedAccessors, Fees) {
  FareAmounts fee;
  fee.part1[0] = 1.5;
  fee.part1[1] = 2;
  fee.part2[1] = 0.25;
  fee.part3[0] = 10;
  EXPECT_DOUBLE_EQ(fee.GetTotal(), 13.75);
}

}  // namespace
