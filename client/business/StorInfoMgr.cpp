/*
 * Turns a warehouse answer, in list or table form, into owned StorInfo records and looks them up
 * by id or name. Both loaders empty the table first and then give MakeRecord a getter for their
 * own form, so the mapping of fields stands in one place. Reload leaves the choice of source to
 * the base class. The static lookups go through the single instance, as does the name function
 * installed at start-up.
 */
#include "client/business/StorInfoMgr.h"

#include "client/foundation/Formatting.h"

namespace {
constexpr char kStoreDataKey[] = "store_code";
constexpr int kStoreReadBufferSize = 1048576;
constexpr unsigned kNamesElement = 0;
constexpr unsigned kRowsElement = 1;

// Fills a record from a row, by field name.
template <class Get>
std::unique_ptr<StorInfo> MakeRecord(Get get) {
  auto record = std::make_unique<StorInfo>();
  record->storId = get("stor_id");
  record->storName = get("stor_name");
  record->addr = get("addr");
  record->tel = get("tel");
  record->fax = get("fax");
  record->linkMan = get("link_man");
  record->zipCode = get("zip_code");
  record->useVarietyType = get("use_variety_type");
  record->isTake = get("is_take");
  record->cityCode = get("city_code");
  return record;
}
}  // namespace

CStorInfoMgr::CStorInfoMgr() : CAlmHtmBase(kStoreDataKey, "", kStoreReadBufferSize) {}

CStorInfoMgr::~CStorInfoMgr() { Clear(); }

CStorInfoMgr& CStorInfoMgr::GetInstance() {
  static CStorInfoMgr mgr;
  return mgr;
}

bool CStorInfoMgr::QueryServer() {
  ReqOperFlag request;
  request.oper_flag = 1;
  return QueryTable(tx::QueryWarehouses, request, "获取仓库信息");
}

void CStorInfoMgr::Add(std::unique_ptr<StorInfo> record) {
  // Copied before the call, because the move could empty the pointer before its id is read as the
  // other argument.
  const std::string id = record->storId;
  m_records.Add(id, std::move(record));
}

void CStorInfoMgr::LoadFromList(const ArrayListMsg& list) {
  Clear();
  const ArrayListMsg names = list.GetValue(kNamesElement);
  const ArrayListMsg rows = list.GetValue(kRowsElement);
  for (unsigned i = 0; i < rows.size(); ++i) {
    const ArrayListMsg row = rows.GetValue(i);
    Add(MakeRecord([&](const char* field) {
      // The shorter of names and row ends the search, so a short row or an unlisted field gives an
      // empty text.
      for (unsigned cell = 0; cell < names.size() && cell < row.size(); ++cell)
        if (names.GetStringEx(cell) == field) return row.GetStringEx(cell);
      return std::string();
    }));
  }
}

void CStorInfoMgr::LoadFromTable(const HashtableMsg& table) {
  Clear();
  for (unsigned i = 0; i < table.size(); ++i)
    Add(MakeRecord([&](const char* field) { return table.GetString(i, field); }));
}

bool CStorInfoMgr::Reload() {
  Clear();
  return CAlmHtmBase::Load(nullptr);
}

void CStorInfoMgr::Clear() { m_records.Clear(); }

std::vector<const StorInfo*> CStorInfoMgr::GetStorList() const { return m_records.List(); }

const StorInfo* CStorInfoMgr::FindStor(const std::string& storId) const { return m_records.Find(storId); }

std::string CStorInfoMgr::GetStorName(const std::string& storId) {
  const StorInfo* record = GetInstance().FindStor(storId);
  return record ? record->storName : std::string();
}

std::string CStorInfoMgr::GetStorId(const std::string& name) {
  for (const auto& entry : GetInstance().m_records.ByKey())
    if (entry.second->storName == name) return entry.first;
  return std::string();
}

// The list formats show a warehouse's name.
namespace {
// The comma expression installs the lookup during static initialization; the instance is first
// needed when a name is asked for.
const bool g_storNamesInstalled =
    (InstallFieldNameLookup(7, [](const std::string&, const std::string& id) { return CStorInfoMgr::GetStorName(id); }),
     true);
}  // namespace
