#pragma once
// A fee record: three parts of two amounts each.
struct FareAmounts {
  double part1[2] = {0, 0};
  double part2[2] = {0, 0};
  double part3[2] = {0, 0};

  // The sum of the three parts.
  double GetTotal() const;
};
