/*
 * Keeps the cities whose code is named by at least one entry of CStorInfoMgr's list, so that list
 * must be filled before a load. The rows arrive through CAlmHtmBase from the login answer, the
 * query or the cache file. Both parsers turn a row into a record and pass it to Offer, which keeps
 * or drops it. At program start a lookup is also registered that lets the list formats show a
 * city's name.
 */
#include "client/business/CityInfoMgr.h"

#include "client/business/StorInfoMgr.h"
#include "client/foundation/Formatting.h"

namespace {
constexpr char kCityDataKey[] = "city_code";
constexpr char kCityFormKey[] = "CityCodeDataType";
constexpr int kCityReadBufferSize = 1048576;
// Cells 0 to 3 are read, so a shorter row is skipped; further cells are ignored.
constexpr unsigned kCityListCells = 4;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  // For " ab " the first kept position is 1 and the last is 2, which gives 2 characters.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

bool HasCommaSeparatedCode(const std::string& codes, const std::string& code) {
  size_t start = 0;
  for (;;) {
    const size_t comma = codes.find(',', start);
    // Whole elements are compared, so "12" is not found in "112, 120". Blanks are trimmed from the
    // elements but not from `code`.
    if (Trimmed(codes.substr(start, comma == std::string::npos ? std::string::npos : comma - start)) == code)
      return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

CCityInfoMgr::CCityInfoMgr() : CAlmHtmBase(kCityDataKey, kCityFormKey, kCityReadBufferSize) {}

CCityInfoMgr& CCityInfoMgr::Instance() {
  static CCityInfoMgr mgr;
  return mgr;
}

bool CCityInfoMgr::Load(const ArrayListMsg* list) {
  // Clearing first means a load that fails on all sources leaves no cities of an earlier login.
  Clear();
  return CAlmHtmBase::Load(list);
}

bool CCityInfoMgr::QueryServer() {
  ReqOperFlag request;
  request.oper_flag = 1;
  return QueryTable(tx::QueryCityCodes, request, "获取城市代码");
}

void CCityInfoMgr::LoadFromList(const ArrayListMsg& list) {
  Clear();
  for (unsigned i = 0; i < list.size(); ++i) {
    const ArrayListMsg row = list.GetValue(i);
    if (row.size() < kCityListCells) {
      BusinessLog("CCityInfoMgr::LoadFromList", __LINE__, "城市代码第%u行只有%u列，已跳过", i, row.size());
      continue;
    }
    auto record = std::make_unique<CityInfo>();
    record->cityCode = row.GetStringEx(0);
    record->cityName = row.GetStringEx(1);
    record->allStorId = row.GetStringEx(2);
    record->storIdDefault = row.GetStringEx(3);
    Offer(std::move(record));
  }
}

void CCityInfoMgr::LoadFromTable(const HashtableMsg& table) {
  Clear();
  for (unsigned i = 0; i < table.size(); ++i) {
    auto record = std::make_unique<CityInfo>();
    record->cityCode = table.GetString(i, "city_code");
    record->cityName = table.GetString(i, "city_name");
    record->allStorId = table.GetString(i, "all_stor_id");
    record->storIdDefault = table.GetString(i, "stor_id_default");
    Offer(std::move(record));
  }
}

void CCityInfoMgr::Offer(std::unique_ptr<CityInfo> record) {
  for (const StorInfo* stor : CStorInfoMgr::GetInstance().GetStorList()) {
    if (HasCommaSeparatedCode(stor->cityCode, record->cityCode)) {
      // Copied beforehand, because the move in the same call could empty `record` before its code
      // is read.
      const std::string code = record->cityCode;
      m_records.Add(code, std::move(record));
      // Stops at the first match: the record has been moved away and must not be used or added
      // again. One without a match is freed on return.
      return;
    }
  }
}

void CCityInfoMgr::Clear() { m_records.Clear(); }

std::vector<const CityInfo*> CCityInfoMgr::GetCityList() const { return m_records.List(); }

// Do not keep the pointer across a Load, which clears the records.
const CityInfo* CCityInfoMgr::FindCity(const std::string& cityCode) const { return m_records.Find(cityCode); }

std::string CCityInfoMgr::GetCityName(const std::string& cityCode) {
  const CityInfo* record = Instance().FindCity(cityCode);
  return record ? record->cityName : std::string();
}

// The list formats show a city's name.
namespace {
// The comma expression runs the registration during static initialization and then yields true.
// The lambda reaches the manager only when a name is looked up.
const bool g_cityNamesInstalled =
    (InstallFieldNameLookup(
         8, [](const std::string&, const std::string& code) { return CCityInfoMgr::GetCityName(code); }),
     true);
}  // namespace
