#include "client/business/InstRecords.h"

#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/foundation/MyLog.h"

namespace {

// Variety kind whose measure unit is counted in grams of a kilogram lot.
constexpr int kKilogramVarietyKind = 2;
constexpr double kGramsPerKilogram = 1000;
constexpr unsigned kInstColumns = 12;
constexpr unsigned kFareColumns = 7;

double Number(const std::string& text) { return std::atof(text.c_str()); }

bool HasColumns(const char* tag, const ArrayListMsg& row, unsigned columns) {
  if (row.size() >= columns) return true;
  CMyLog::Instance().Log(tag, __LINE__, 1, 0, "行只有%u列，少于所需的%u列，已跳过", row.size(), columns);
  return false;
}

}  // namespace

void InstInfo::UpdateAmountUnit() {
  amountUnit = varietyKind == kKilogramVarietyKind ? measureUnit / kGramsPerKilogram : measureUnit;
}

InstInfo InstInfo::FromTableRow(const HashtableMsg& table, unsigned row, const std::string& activeCode) {
  InstInfo info;
  info.key = InstKey(table.GetString(row, "prod_code"));
  info.varietyKind = VarietyTypeCodeToKind(table.GetString(row, "variety_type"));
  info.marketKind = MarketIdToIndex(table.GetString(row, "market_id"));
  info.name = table.GetString(row, "prod_name");
  info.measureUnit = Number(table.GetString(row, "measure_unit"));
  info.exchUnit = table.GetString(row, "exch_unit");
  info.tick = Number(table.GetString(row, "tick"));
  info.upperLimit = Number(table.GetString(row, "upper_limit_value"));
  info.lowerLimit = Number(table.GetString(row, "lower_limit_value"));
  info.active = table.GetString(row, "active_flag") == activeCode;
  info.varietyId = table.GetString(row, "variety_id");
  info.prodGroupId = table.GetString(row, "prod_group_id");
  info.UpdateAmountUnit();
  return info;
}

bool InstInfo::FromListRow(const ArrayListMsg& row, const std::string& activeCode, InstInfo& out) {
  if (!HasColumns("InstInfo::FromListRow", row, kInstColumns)) return false;
  InstInfo info;
  info.key = InstKey(row.GetStringEx(0));
  info.name = row.GetStringEx(1);
  info.varietyKind = VarietyTypeCodeToKind(row.GetStringEx(2));
  info.varietyId = row.GetStringEx(3);
  info.tick = Number(row.GetStringEx(4));
  info.upperLimit = Number(row.GetStringEx(5));
  info.lowerLimit = Number(row.GetStringEx(6));
  info.active = row.GetStringEx(7) == activeCode;
  info.exchUnit = row.GetStringEx(8);
  info.measureUnit = Number(row.GetStringEx(9));
  info.marketKind = MarketIdToIndex(row.GetStringEx(10));
  info.prodGroupId = row.GetStringEx(11);
  info.UpdateAmountUnit();
  out = info;
  return true;
}

bool FareRateEntry::FromListRow(const ArrayListMsg& row, FareRateEntry& out) {
  if (!HasColumns("FareRateEntry::FromListRow", row, kFareColumns)) return false;
  FareRateEntry entry;
  entry.key = InstKey(row.GetStringEx(0));
  entry.fareItem = row.GetStringEx(2);
  entry.fareMode = FareModeToIndex(row.GetStringEx(4));
  entry.fareText = row.GetStringEx(5);
  entry.rate = Number(row.GetStringEx(6));
  out = entry;
  return true;
}
