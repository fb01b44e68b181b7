/*
 * Turns one row of a fee list into a typed entry: the column count is checked first, then the
 * texts are taken by position, the fare mode becomes an index and the rate a number.
 */
#include "client/business/InstRecords.h"

#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/foundation/MyLog.h"

namespace {

constexpr unsigned kFareColumns = 7;

// Text that does not start with a number gives 0.
double RecordNumber(const std::string& text) { return std::atof(text.c_str()); }

bool HasColumns(const char* tag, const ArrayListMsg& row, unsigned columns) {
  if (row.size() >= columns) return true;
  CMyLog::Instance().Log(tag, __LINE__, 1, 0, "行只有%u列，少于所需的%u列，已跳过", row.size(), columns);
  return false;
}

}  // namespace

bool FareRateEntry::FromListRow(const ArrayListMsg& row, FareRateEntry& out) {
  // Checked before any column is read; a refused row leaves out untouched.
  if (!HasColumns("FareRateEntry::FromListRow", row, kFareColumns)) return false;
  FareRateEntry entry;
  entry.key = InstKey(row.GetStringEx(0));
  entry.fareItem = row.GetStringEx(2);
  entry.fareMode = FareModeToIndex(row.GetStringEx(4));
  entry.fareText = row.GetStringEx(5);
  entry.rate = RecordNumber(row.GetStringEx(6));
  out = entry;
  return true;
}
