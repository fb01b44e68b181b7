#pragma once
// The reference tables of the physical goods: the delivery varieties (from
// the login answer, transaction 1004 or the server-data cache), the
// substitute varieties (cached, else 1005), and the offset (4611) and ETF
// (4510) lists, fetched when first needed. Loaded and read on the main
// thread; the tables have no lock.
//
// Cached texts are read whole, however long they are. Positional rows that
// are shorter than the columns they must carry are skipped with a log line.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/messages/MsgEtf.h"
#include "tradeapi/NestedMsg.h"

struct VarietyInfo {
  std::string variety_id;
  std::string name;
  std::string abbr;
  std::string variety_type;
  double min_pickup = 0;
  double pickup_base = 0;
  std::string weight_unit;
};

// The server-data cache of a reference table: its text under a key of
// section "Info" of ServerData.ini, with a data-type key that says "1" for
// the table form and nothing for the list form.
struct ServerDataCache {
  static std::string Read(const std::string& key);
  static void Write(const std::string& key, const std::string& value);
};

class CVarietyMgr {
 public:
  static CVarietyMgr& GetInstance();

  // The login answer's list when it has rows, else 1004, else the cache;
  // answers the loaded flag, set once any source has succeeded.
  bool Load(const ArrayListMsg* list);
  bool QueryFromServer();
  bool LoadCache();
  void ParseList(const ArrayListMsg& list);
  void ParseTable(const HashtableMsg& table);
  bool IsLoaded() const { return m_loaded; }

  // Lookups return the first record in arrival order.
  const VarietyInfo* FindById(const std::string& id) const;
  const VarietyInfo* FindByName(const std::string& name) const;
  const VarietyInfo* FindVariety(const std::string& text, bool byId) const;
  std::string GetVarietyId(const std::string& name) const;
  const std::vector<VarietyInfo>& GetVarieties() const { return m_varieties; }
  // Empties the table and the loaded flag (a new run of the tests).
  void Reset();

  // The name and short name of a variety id of the one table; empty when
  // no record matches.
  static std::string GetVarietyName(const std::string& varietyId);
  static std::string GetVarietyAbbr(const std::string& varietyId);

  static constexpr const char* kCacheKey = "variety";
  static constexpr const char* kDataTypeKey = "VarietyDataType";

 private:
  bool m_loaded = false;
  std::vector<VarietyInfo> m_varieties;
};

// One offset variety: the texts of the answer as they came.
struct OffsetVarietyInfo {
  std::string offset_id, offset_name, price_mul, dis_rate, fund_mul, most_date, is_exch, offset_prod_stat;
};

// An ordered map from id to a record the list owns; a later record of an id
// replaces the earlier one. One instance holds the offset varieties, the
// other the ETF funds.
class CVarietyList {
 public:
  const OffsetVarietyInfo* FindOffset(const std::string& id) const;
  const EtfFundInfo* FindEtf(const std::string& id) const;
  // The ETF name of an id; empty when the id is not filed.
  std::string GetVarietyName(const std::string& etfId) const;
  // The id of the first entry in key order whose ETF name is the text.
  std::string GetIdByName(const std::string& name) const;
  bool LoadOffsetVarieties();
  bool LoadEtfFunds();
  void ParseOffsetVarieties(const HashtableMsg& table);
  void ParseEtfFunds(const HashtableMsg& table);
  void ClearOffsetVarieties() { m_offsets.clear(); }
  void ClearEtfFunds() { m_etfs.clear(); }
  std::size_t size() const { return m_offsets.size() + m_etfs.size(); }
  const std::map<std::string, std::unique_ptr<OffsetVarietyInfo>>& Offsets() const { return m_offsets; }
  const std::map<std::string, std::unique_ptr<EtfFundInfo>>& Etfs() const { return m_etfs; }

 private:
  std::map<std::string, std::unique_ptr<OffsetVarietyInfo>> m_offsets;
  std::map<std::string, std::unique_ptr<EtfFundInfo>> m_etfs;
};

CVarietyList& GetOffsetVarietyList();
CVarietyList& GetEtfVarietyMgr();

// The substitute varieties: rows of prod_code, seq_no and variety_id.
bool LoadSubstituteVarieties();
std::string FindSubstituteName(const std::string& prodCode, const std::string& seqNo);
bool CheckSubstituteVariety(const std::string& prodCode, const std::string& seqNo, std::string& name);
std::string GetSubstituteVarietyName(const std::string& prodCode);
HashtableMsg& SubstituteTable();
