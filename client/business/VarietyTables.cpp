/*
 * Loads the reference tables of varieties, offsets, ETF funds and substitutes from server answers
 * or cached text, and resolves ids to names. The delivery varieties prefer fresh data and fall
 * back on the cache, while the substitutes take the cache first. A substitute row holds just a
 * variety id, so its name comes from CVarietyMgr, which must be loaded before substitutes are
 * looked up. That name then serves as the instrument key into the position cache. Lookup functions
 * for the list formats are installed during static initialization and read the tables when called.
 */
#include "client/business/VarietyTables.h"

#include <cstdlib>
#include <vector>

#include "client/business/CustPosiCache.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/MyLog.h"
#include "client/trade/TradeHandler.h"
#include "client/foundation/Formatting.h"

namespace {

constexpr const char* kCacheSection = "Info";
constexpr const char* kTableForm = "1";
constexpr const char* kSubstituteKey = "VARIETY_SUBSTITUE";
// A cached substitute text must be longer than this to be taken.
constexpr std::size_t kMinSubstituteText = 10;
// Only failures show a tip.
constexpr int kFailureTipsOnly = 2;
// Columns of a variety row of the list form: 0..6 the record, 7 the
// destroy flag.
constexpr unsigned kDestroyColumn = 7;
// The destroy flag at index 7 is the last cell read, so a row needs at least 8 cells.
constexpr unsigned kVarietyColumns = 8;
constexpr int kFirstBufferSize = 1024;

void LogSkippedRow(const char* tag, unsigned row, unsigned columns) {
  CMyLog::Instance().Log(tag, __LINE__, 1, 0, "第%u行只有%u列，已跳过", row, columns);
}

// Fields are taken by name, so column order does not matter here. The two pickup numbers become 0
// when their text does not start with a number.
VarietyInfo VarietyOfRow(const HashtableMsg& table, unsigned row) {
  VarietyInfo v;
  v.variety_id = table.GetString(row, "variety_id");
  v.name = table.GetString(row, "name");
  v.abbr = table.GetString(row, "abbr");
  v.variety_type = table.GetString(row, "variety_type");
  v.min_pickup = std::atof(table.GetString(row, "min_pickup").c_str());
  v.pickup_base = std::atof(table.GetString(row, "pickup_base").c_str());
  v.weight_unit = table.GetString(row, "weight_unit");
  return v;
}

}  // namespace

// ---- server-data cache ----

std::string ServerDataCache::Read(const std::string& key) {
  const std::string path = CConfigMgr::Instance().GetServerDataIniPath();
  // Grow the buffer until the whole value fits: a long table is never cut.
  std::vector<char> buffer(kFirstBufferSize);
  for (;;) {
    const DWORD copied = GetPrivateProfileString(kCacheSection, key.c_str(), "", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), path.c_str());
    // A cut value is reported as the buffer size less one, so that count cannot be told from an
    // exact fit. With 1024 bytes, 1022 is accepted, while 1023 doubles the buffer to 2048 and
    // reads again. A missing key copies 0 characters and gives an empty text.
    if (copied + 1 < buffer.size()) return std::string(buffer.data(), copied);
    buffer.resize(buffer.size() * 2);
  }
}

void ServerDataCache::Write(const std::string& key, const std::string& value) {
  WritePrivateProfileString(kCacheSection, key.c_str(), value.c_str(),
                            CConfigMgr::Instance().GetServerDataIniPath().c_str());
}

// ---- delivery varieties ----

CVarietyMgr& CVarietyMgr::GetInstance() {
  static CVarietyMgr mgr;
  return mgr;
}

// The sources are tried in order and the first success ends the search, so the cache is read just
// when the server query has failed. The flag is never lowered here: after one success, a later
// call in which all sources fail still answers true.
bool CVarietyMgr::Load(const ArrayListMsg* list) {
  if (list && list->size() > 0) {
    ParseList(*list);
    ServerDataCache::Write(kCacheKey, list->ToString());
    // Must be written along with the text: a "1" left from an earlier table answer would make
    // LoadCache parse this list as a table.
    ServerDataCache::Write(kDataTypeKey, "");
    m_loaded = true;
  } else if (QueryFromServer() || LoadCache()) {
    m_loaded = true;
  }
  return m_loaded;
}

bool CVarietyMgr::QueryFromServer() {
  RspHtmTable rsp;
  ReqOperFlag req;
  req.oper_flag = 1;
  // An answer without rows counts as a failure, so it does not overwrite the cached text and Load
  // goes on to LoadCache.
  if (CTradeHandler::Instance().QueryDeliveryVarieties(rsp, req, kFailureTipsOnly) != 0 || rsp.table.size() == 0)
    return false;
  ServerDataCache::Write(kCacheKey, rsp.table.ToStringEx());
  ServerDataCache::Write(kDataTypeKey, kTableForm);
  ParseTable(rsp.table);
  return true;
}

bool CVarietyMgr::LoadCache() {
  const std::string text = ServerDataCache::Read(kCacheKey);
  if (text.empty()) return false;
  // The two forms need different parsers, and the type key written beside the text decides which
  // one runs. Text that parses to no rows is a failure in either form.
  if (ServerDataCache::Read(kDataTypeKey) == kTableForm) {
    HashtableMsg table;
    table.Parse(text);
    if (table.size() == 0) return false;
    ParseTable(table);
    return true;
  }
  ArrayListMsg list;
  list.Parse(text, 0);
  if (list.size() == 0) return false;
  ParseList(list);
  return true;
}

void CVarietyMgr::ParseList(const ArrayListMsg& list) {
  for (unsigned row = 0; row < list.size(); ++row) {
    const ArrayListMsg cells = list.GetValue(row);
    // Checked before any cell is read, since the cells are taken by position. A row of 7 cells
    // lacks the flag and is logged and passed over.
    if (cells.size() < kVarietyColumns) {
      LogSkippedRow("CVarietyMgr::ParseList", row, cells.size());
      continue;
    }
    // Keeps rows whose flag is exactly "0"; an empty flag drops the row as well. A load can
    // therefore succeed and still add no varieties.
    if (cells.GetStringEx(kDestroyColumn) != "0") continue;
    VarietyInfo v;
    v.variety_id = cells.GetStringEx(0);
    v.name = cells.GetStringEx(1);
    v.abbr = cells.GetStringEx(2);
    v.variety_type = cells.GetStringEx(3);
    v.min_pickup = std::atof(cells.GetStringEx(4).c_str());
    v.pickup_base = std::atof(cells.GetStringEx(5).c_str());
    v.weight_unit = cells.GetStringEx(6);
    m_varieties.push_back(v);
  }
}

void CVarietyMgr::ParseTable(const HashtableMsg& table) {
  for (unsigned row = 0; row < table.size(); ++row)
    if (table.GetString(row, "destroy_flag") == "0") m_varieties.push_back(VarietyOfRow(table, row));
}

// The pointer leads into the vector, so it must not be held across a parse, which may move the
// records, or across Reset.
const VarietyInfo* CVarietyMgr::FindById(const std::string& id) const {
  for (const VarietyInfo& v : m_varieties)
    if (v.variety_id == id) return &v;
  return nullptr;
}

const VarietyInfo* CVarietyMgr::FindByName(const std::string& name) const {
  for (const VarietyInfo& v : m_varieties)
    if (v.name == name) return &v;
  return nullptr;
}

const VarietyInfo* CVarietyMgr::FindVariety(const std::string& text, bool byId) const {
  return byId ? FindById(text) : FindByName(text);
}

std::string CVarietyMgr::GetVarietyId(const std::string& name) const {
  const VarietyInfo* v = FindByName(name);
  return v ? v->variety_id : std::string();
}

void CVarietyMgr::Reset() {
  m_loaded = false;
  m_varieties.clear();
}

// Reads the shared instance without loading it: before a load every id gives an empty name.
std::string CVarietyMgr::GetVarietyName(const std::string& varietyId) {
  const VarietyInfo* v = GetInstance().FindById(varietyId);
  return v ? v->name : std::string();
}

std::string CVarietyMgr::GetVarietyAbbr(const std::string& varietyId) {
  const VarietyInfo* v = GetInstance().FindById(varietyId);
  return v ? v->abbr : std::string();
}

// ---- offset and ETF lists ----

const OffsetVarietyInfo* CVarietyList::FindOffset(const std::string& id) const {
  const auto it = m_offsets.find(id);
  return it == m_offsets.end() ? nullptr : it->second.get();
}

const EtfFundInfo* CVarietyList::FindEtf(const std::string& id) const {
  const auto it = m_etfs.find(id);
  return it == m_etfs.end() ? nullptr : it->second.get();
}

std::string CVarietyList::GetVarietyName(const std::string& etfId) const {
  const EtfFundInfo* etf = FindEtf(etfId);
  return etf ? etf->etf_name : std::string();
}

// Walks the whole map, since it is keyed by id and not by name.
std::string CVarietyList::GetIdByName(const std::string& name) const {
  for (const auto& entry : m_etfs)
    if (entry.second->etf_name == name) return entry.second->etf_id;
  return std::string();
}

bool CVarietyList::LoadOffsetVarieties() {
  RspOffsetProducts rsp;
  ReqOffsetProducts req;
  // Leaves before the parse, which clears the map, so a failed query keeps the earlier records. A
  // successful answer without rows empties them.
  if (CTradeHandler::Instance().QueryOffsetProducts(rsp, req, kFailureTipsOnly) != 0) return false;
  ParseOffsetVarieties(rsp.offset_prod_resut);
  return true;
}

bool CVarietyList::LoadEtfFunds() {
  RspQueryEtfFunds rsp;
  ReqQueryEtfFunds req;
  req.oper_flag = 1;
  if (CTradeHandler::Instance().QueryEtfFunds(rsp, req, kFailureTipsOnly) != 0) return false;
  ParseEtfFunds(rsp.htm_result);
  return true;
}

void CVarietyList::ParseOffsetVarieties(const HashtableMsg& table) {
  m_offsets.clear();
  for (unsigned row = 0; row < table.size(); ++row) {
    auto info = std::make_unique<OffsetVarietyInfo>();
    info->offset_id = table.GetString(row, "offset_id");
    info->offset_name = table.GetString(row, "offset_name");
    info->price_mul = table.GetString(row, "price_mul");
    info->dis_rate = table.GetString(row, "dis_rate");
    info->fund_mul = table.GetString(row, "fund_mul");
    info->most_date = table.GetString(row, "most_date");
    info->is_exch = table.GetString(row, "is_exch");
    info->offset_prod_stat = table.GetString(row, "offset_prod_stat");
    const std::string id = info->offset_id;
    // Replacing the record of a repeated id destroys the earlier one, and parsing again destroys
    // them all; pointers from FindOffset do not outlive either.
    m_offsets[id] = std::move(info);
  }
}

void CVarietyList::ParseEtfFunds(const HashtableMsg& table) {
  m_etfs.clear();
  for (unsigned row = 0; row < table.size(); ++row) {
    auto etf = std::make_unique<EtfFundInfo>(EtfFundOfRow(table, row));
    // Rows without an id are not filed, so no fund sits under the empty key.
    if (etf->etf_id.empty()) continue;
    const std::string id = etf->etf_id;
    m_etfs[id] = std::move(etf);
  }
}

CVarietyList& GetOffsetVarietyList() {
  static CVarietyList list;
  return list;
}

// A separate object from the offset list, though of the same type: funds loaded through the other
// instance are not found here.
CVarietyList& GetEtfVarietyMgr() {
  static CVarietyList list;
  return list;
}

// ---- substitute varieties ----

HashtableMsg& SubstituteTable() {
  static HashtableMsg table;
  return table;
}

// The table is emptied first, so a failed query leaves it empty and GetSubstituteVarietyName tries
// the load again on its next call. Cached text of 11 characters or more is used without asking the
// server; 10 or fewer leads to the query.
bool LoadSubstituteVarieties() {
  HashtableMsg& table = SubstituteTable();
  table.clear();
  const std::string cached = ServerDataCache::Read(kSubstituteKey);
  if (cached.size() > kMinSubstituteText) {
    table.Parse(cached);
    return true;
  }
  RspHtmTable rsp;
  ReqOperFlag req;
  if (CTradeHandler::Instance().QuerySubstituteVarieties(rsp, req, kFailureTipsOnly) != 0) return false;
  ServerDataCache::Write(kSubstituteKey, rsp.table.ToStringEx());
  // The reference names the shared table, so this assignment is what FindSubstituteName sees.
  table = rsp.table;
  return true;
}

// The first row matching both code and sequence number decides, even if its variety id has no
// name; later rows are not tried.
std::string FindSubstituteName(const std::string& prodCode, const std::string& seqNo) {
  const HashtableMsg& table = SubstituteTable();
  for (unsigned row = 0; row < table.size(); ++row)
    if (table.GetString(row, "prod_code") == prodCode && table.GetString(row, "seq_no") == seqNo)
      return CVarietyMgr::GetVarietyName(table.GetString(row, "variety_id"));
  return std::string();
}

bool CheckSubstituteVariety(const std::string& prodCode, const std::string& seqNo, std::string& name) {
  const std::string found = FindSubstituteName(prodCode, seqNo);
  if (found.empty()) return false;
  int value = 0;
  // Needs both a cache entry and a value above 0. The output name is written after this test, so a
  // refusal leaves the caller's text as it was.
  if (!CCustPosiCache::Instance().GetInstPosiValue(InstKey(found, 1), value) || value <= 0) return false;
  name = found;
  return true;
}

std::string GetSubstituteVarietyName(const std::string& prodCode) {
  if (SubstituteTable().size() == 0 && !LoadSubstituteVarieties()) return std::string();
  std::string name;
  // Sequence "1" has priority: "2" is checked just when "1" has no name or no positive position
  // value. If both qualify, the name of "1" is returned.
  if (CheckSubstituteVariety(prodCode, "1", name) || CheckSubstituteVariety(prodCode, "2", name)) return name;
  return std::string();
}

// The list formats show a variety's name and abbreviation and an ETF's name.
namespace {
// The comma expression runs the three installations and ends in true, which gives the constant its
// value. The functions capture nothing and fetch their instance on each call, so they may be
// installed before any table is loaded.
const bool g_varietyNamesInstalled =
    (InstallFieldNameLookup(6,
                            [](const std::string&, const std::string& id) { return CVarietyMgr::GetVarietyName(id); }),
     InstallFieldNameLookup(14,
                            [](const std::string&, const std::string& id) { return CVarietyMgr::GetVarietyAbbr(id); }),
     InstallFieldNameLookup(
         9, [](const std::string&, const std::string& id) { return GetEtfVarietyMgr().GetVarietyName(id); }),
     true);
}  // namespace
