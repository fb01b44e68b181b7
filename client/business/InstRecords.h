#pragma once
// One fee rate of the fee lists (2040), read from a list row; a row
// shorter than the columns it must carry is refused with a log line and
// never read out of range. (The instrument record and its readers are the
// instrument table's, `InstMgr.h`.)
#include <string>

#include "client/trade/TradeRecords.h"
#include "tradeapi/NestedMsg.h"

struct FareRateEntry {
  InstKey key;           // column 0, market kind 1
  std::string fareItem;  // column 2
  int spare = 0;
  int fareMode = 0;      // column 4, by FareModeToIndex
  std::string fareText;  // column 5
  double rate = 0;       // column 6

  // A row of a fee list; false for a row of fewer than seven columns.
  static bool FromListRow(const ArrayListMsg& row, FareRateEntry& out);
};
