/*
 * Turns instrument rows of two forms, by field name and by position, into InstInfo records and
 * answers lookups from the resulting map. Both loaders end in AddInst, and nearly every lookup
 * goes through FindInst, so the rules on market fields and duplicate ids sit in those two places.
 * The customer's list holds only keys and asks the instrument table for everything else, so the
 * table has to be loaded before the list is. Nothing here locks: loading or clearing must not
 * overlap with lookups.
 */
#include "client/business/InstMgr.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/CodeTexts.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"

namespace {
constexpr char kDataKey[] = "prod_code";
constexpr char kFormKey[] = "ProdCodeDataType";
constexpr int kReadBufferSize = 20000;
// Cells of a row of the login answer's list: eleven, the product group in a
// twelfth when the row has one.
constexpr unsigned kListCells = 11;
// The same number as kListCells but used as a zero-based index: a row of eleven cells ends at
// index 10, and only a twelfth cell can be read at 11.
constexpr unsigned kProdGroupCell = 11;
constexpr int kAnyKind = 7;
// Shares its value with kAnyKind, so a filter of 7 selects every instrument and cannot pick out
// just those of unknown kind.
constexpr int kUnknownKind = 7;
constexpr int kMarketLimit = 1;
constexpr double kDefaultTick = 0.01;

// The map is keyed by id alone, so market fields 0 and 1 lead to the same record; keys of any
// other market must be turned away here or they would match by id.
bool UsesTable(const InstKey& key) { return key.marketKind == 0 || key.marketKind == 1; }
}  // namespace

// Has to run after both varietyType and measureUnit are set, and again if either changes. With a
// measure unit of 15000, type 2 gets a price unit of 15 and any other type gets 15000.
void InstInfo::UpdatePriceUnit() { priceUnit = varietyType == 2 ? measureUnit / 1000 : measureUnit; }

CInstMgr::CInstMgr() : CAlmHtmBase(kDataKey, kFormKey, kReadBufferSize) {}

CInstMgr& CInstMgr::Instance() {
  static CInstMgr mgr;
  return mgr;
}

bool CInstMgr::QueryServer() {
  ReqOperFlag request;
  request.oper_flag = 1;
  return QueryTable(tx::QueryInstruments, request, "获取合约信息");
}

InstInfo InstInfo::FromTableRow(const HashtableMsg& table, unsigned row) {
  InstInfo info;
  info.key = InstKey(table.GetString(row, "prod_code"), 1);
  info.prodName = table.GetString(row, "prod_name");
  info.tick = table.GetDouble(row, "tick");
  // atof gives 0 for text that does not start with a number, so an unreadable limit is stored as 0
  // and raises no error.
  info.upperLimit = atof(table.GetString(row, "upper_limit_value").c_str());
  info.lowerLimit = atof(table.GetString(row, "lower_limit_value").c_str());
  info.exchUnit = table.GetString(row, "exch_unit");
  info.varietyId = table.GetString(row, "variety_id");
  info.active = table.GetString(row, "active_flag") == "1";
  info.measureUnit = atof(table.GetString(row, "measure_unit").c_str());
  info.marketKind = MarketIdToIndex(table.GetString(row, "market_id"));
  info.varietyType = VarietyTypeCodeToKind(table.GetString(row, "variety_type"));
  info.prodGroupId = table.GetString(row, "prod_group_id");
  // Last, because it derives the price unit from fields filled above.
  info.UpdatePriceUnit();
  return info;
}

bool InstInfo::FromListRow(const ArrayListMsg& row, InstInfo& out) {
  if (row.size() < kListCells) return false;
  // Filled as a local and copied to `out` at the end. The cell positions below are fixed by the
  // sender's row layout, so the indexes cannot be rearranged freely.
  InstInfo info;
  info.key = InstKey(row.GetStringEx(0), 1);
  info.prodName = row.GetStringEx(1);
  info.varietyType = VarietyTypeCodeToKind(row.GetStringEx(2));
  info.varietyId = row.GetStringEx(3);
  info.tick = atof(row.GetStringEx(4).c_str());
  info.upperLimit = atof(row.GetStringEx(5).c_str());
  info.lowerLimit = atof(row.GetStringEx(6).c_str());
  info.active = row.GetStringEx(7) == "1";
  info.exchUnit = row.GetStringEx(8);
  info.measureUnit = atof(row.GetStringEx(9).c_str());
  info.marketKind = MarketIdToIndex(row.GetStringEx(10));
  if (row.size() > kProdGroupCell) info.prodGroupId = row.GetStringEx(kProdGroupCell);
  info.UpdatePriceUnit();
  out = info;
  return true;
}

// Adds to whatever the table already holds. Since AddInst keeps the first record of an id, fresh
// data replaces old only when Clear has run before.
void CInstMgr::LoadFromList(const ArrayListMsg& list) {
  for (unsigned i = 0; i < list.size(); ++i) {
    const ArrayListMsg row = list.GetValue(i);
    InstInfo info;
    if (InstInfo::FromListRow(row, info)) AddInst(info);
    else BusinessLog("CInstMgr::LoadFromList", __LINE__, "合约信息第%u行只有%u列，已跳过", i, row.size());
  }
}

void CInstMgr::LoadFromTable(const HashtableMsg& table) {
  for (unsigned i = 0; i < table.size(); ++i) AddInst(InstInfo::FromTableRow(table, i));
}

void CInstMgr::AddInst(const InstInfo& info) {
  // emplace leaves an existing entry alone, and a record with another market field is dropped
  // silently. Adding to a std::map does not move its entries, so pointers from FindInst survive
  // further loading.
  if (info.key.marketKind == 1) m_insts.emplace(info.key.instId, info);
}

// The pointer refers to the map's own record and dangles once Clear has run; use it at once rather
// than storing it.
const InstInfo* CInstMgr::FindInst(const InstKey& key) const {
  if (!UsesTable(key)) return nullptr;
  const auto it = m_insts.find(key.instId);
  return it == m_insts.end() ? nullptr : &it->second;
}

int CInstMgr::GetInstKind(const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  return info ? info->marketKind : kUnknownKind;
}

// False for an unknown instrument too, as its kind is then 7.
bool CInstMgr::IsSpot(const InstKey& key) const { return GetInstKind(key) == 0; }

std::string CInstMgr::GetInstName(const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  return info ? info->prodName : key.instId;
}

std::string CInstMgr::GetProdGroupId(const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  return info ? info->prodGroupId : std::string();
}

bool CInstMgr::GetTickSize(double& tick, const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  if (!info) return false;
  tick = info->tick;
  return true;
}

// The price unit serves amounts of money and the measure unit serves weights; they differ by a
// factor of 1000 for variety type 2, so the flag must suit the calculation.
bool CInstMgr::GetUnit(double& unit, const InstKey& key, bool usePriceUnit) const {
  const InstInfo* info = FindInst(key);
  if (!info) return false;
  unit = usePriceUnit ? info->priceUnit : info->measureUnit;
  return true;
}

double CInstMgr::LotsToWeight(int hands, const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  return info ? hands * info->measureUnit : 0;
}

int CInstMgr::LotsToWeightRounded(int hands, const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  // Adding 0.5 before the cast rounds halves up for hand counts of zero or more: 3 hands of 0.5
  // weigh 1.5 and give 2.
  return info ? static_cast<int>(hands * info->measureUnit + 0.5) : 0;
}

int CInstMgr::WeightToLots(int weight, const InstKey& key) const {
  const InstInfo* info = FindInst(key);
  if (!info) return 0;
  // The unit is rounded to a whole number first, so one below 0.5 becomes 0 and has to be caught
  // before the division. With a unit of 1000, a weight of 2500 gives 2 hands and the remaining 500
  // is dropped.
  const int unit = static_cast<int>(info->measureUnit + 0.5);
  return unit == 0 ? 0 : weight / unit;
}

void CInstMgr::CollectInstIds(std::vector<InstKey>& out, int market, int kind, const std::string& filter) const {
  if (market != 0 && market != kMarketLimit) return;
  // Walking the map yields the keys in id order. They are appended, so a caller wanting only this
  // result passes an empty vector.
  for (const auto& entry : m_insts) {
    const InstInfo& info = entry.second;
    if ((kind == kAnyKind || info.marketKind == kind) && ContainsNoCase(info.key.instId, filter))
      out.push_back(info.key);
  }
}

void CInstMgr::GetInstIds(std::vector<InstKey>& out, int market, int kind, const std::string& filter) const {
  CollectInstIds(out, market, kind, filter);
}

void CInstMgr::FillInstList(std::vector<InstKey>& out, int market, int kind) const {
  CollectInstIds(out, market == 0 ? 1 : market, kind, "");
}

std::string CInstMgr::GetInstIdByNo(const std::string& instNo) const {
  const auto it = m_idsByNo.find(instNo);
  return it == m_idsByNo.end() ? std::string() : it->second;
}

std::string InstPriceText(double price, const InstKey& key) {
  // GetTickSize leaves its argument alone when the instrument is unknown, so this default survives
  // and the price shows two decimals, such as 412.50.
  double tick = kDefaultTick;
  CInstMgr::Instance().GetTickSize(tick, key);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(GetDecimalCount(tick)), price);
  return text;
}

CInstListMgr& CInstListMgr::Instance() {
  static CInstListMgr mgr;
  return mgr;
}

// Run this after the instrument table is loaded: an id the table lacks at that moment is left out
// and stays out until the next call. The order of the settings file is kept, and so are repeated
// ids.
void CInstListMgr::Reload() {
  m_list.clear();
  CConfigMgr& config = CConfigMgr::Instance();
  std::vector<std::string> ids;
  config.ReadColumnList(config.GetSettingIniPath("SGEOptional"), "UserColumnIndexs", false, ids);
  for (const std::string& id : ids) {
    const InstKey key(id, 1);
    const InstInfo* info = CInstMgr::Instance().FindInst(key);
    if (info && info->active) m_list.push_back(key);
  }
}

void CInstListMgr::GetInstList(std::vector<InstKey>& out, int market, int kind) const {
  if (market != 0 && market != 1) return;
  // Gathered separately so that removing repeats affects only the keys found here and not those
  // the caller already has in `out`.
  std::vector<InstKey> found;
  FindInsts(found, kind, "");
  if (market == 0) RemoveDuplicates(found);
  out.insert(out.end(), found.begin(), found.end());
}

// The kind is looked up in the instrument table at each call, not stored with the list. Should the
// table be emptied meanwhile, every key counts as kind 7, and a filter for any other kind finds
// nothing.
void CInstListMgr::FindInsts(std::vector<InstKey>& out, int kind, const std::string& filter) const {
  for (const InstKey& key : m_list)
    if ((kind == kAnyKind || CInstMgr::Instance().GetInstKind(key) == kind) && ContainsNoCase(key.instId, filter))
      out.push_back(key);
}
