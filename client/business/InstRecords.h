#pragma once
// The records the instrument table and the fee managers keep: one
// instrument, read from a row of the table form (by key, as 1002 answers)
// or of the list form (by position, as the login answer lists them), and
// one fee rate of the fee lists (2040). Plain values, copied field by field.
// A list row shorter than the columns it must carry is refused with a log
// line and never read out of range.
#include <string>

#include "client/business/TradeRecords.h"
#include "tradeapi/NestedMsg.h"

struct InstInfo {
  InstKey key;          // prod_code, market kind 1
  int varietyKind = 0;  // from variety_type
  int marketKind = 0;   // from market_id
  std::string name;
  double measureUnit = 0;  // weight of one lot
  double amountUnit = 0;   // derived by UpdateAmountUnit
  std::string exchUnit;
  double tick = 0;
  double upperLimit = 0;
  double lowerLimit = 0;
  bool active = true;
  std::string varietyId;
  std::string prodGroupId;
  std::string spareText;

  // The measure unit in thousands for variety kind 2, else the measure
  // unit itself. Called after a row was read.
  void UpdateAmountUnit();
  // A row of the table form; active when active_flag equals activeCode.
  static InstInfo FromTableRow(const HashtableMsg& table, unsigned row, const std::string& activeCode);
  // A row of the list form (columns 0 to 11); false for a shorter row.
  static bool FromListRow(const ArrayListMsg& row, const std::string& activeCode, InstInfo& out);
};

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
