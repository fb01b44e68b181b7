#pragma once
// The instrument table of the trading client and the customer's own
// instrument list. The table is filled once per login (from the login
// answer's list, else transaction 1002, else the cache file) and then only
// read; every window asks it for an instrument's name, market kind, tick,
// price limits, hand units and product group. Lookups of an instrument the
// table does not hold answer neutral values: market kind 7, the id itself as
// name, an empty text, 0 or false.
//
// Market kinds: 0 spot, 1 deferred, 2 forward, 5, 6, and 7 for unknown; 7
// also stands for every kind in the list filters.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "client/business/AlmHtmBase.h"
#include "client/trade/TradeRecords.h"

// One instrument of the table.
struct InstInfo {
  InstKey key;          // the exchange's product code, market field 1
  int varietyType = 0;  // "variety_type" mapped: "1" 1, "3" 2, "2" 3, "4" 4, else 0
  int marketKind = 0;   // "market_id" mapped: "00" 0, "01" 2, "02" 1, "05" 5, "60" 6, else 7
  std::string prodName;
  double measureUnit = 0;  // the weight of one hand as the server sends it
  double priceUnit = 0;    // the hand multiplier of profit, turnover and fees
  std::string exchUnit;
  double tick = 0;
  double upperLimit = 0;
  double lowerLimit = 0;
  bool active = true;
  std::string varietyId;
  std::string prodGroupId;

  // priceUnit from measureUnit: a thousandth of it for variety type 2.
  void UpdatePriceUnit();
  // A row of the table form (by field name, as 1002 answers).
  static InstInfo FromTableRow(const HashtableMsg& table, unsigned row);
  // A row of the list form (by position, as the login answer lists them):
  // eleven cells, the product group in a twelfth when the row has one.
  // False, with `out` untouched, for a shorter row.
  static bool FromListRow(const ArrayListMsg& row, InstInfo& out);
};

class CInstMgr : public CAlmHtmBase {
 public:
  CInstMgr();
  static CInstMgr& Instance();

  bool QueryServer() override;
  // Rows by position (the login answer's form); a row of fewer than 11
  // cells is skipped with a log line.
  void LoadFromList(const ArrayListMsg& list) override;
  // Rows by field name (the 1002 answer's form).
  void LoadFromTable(const HashtableMsg& table) override;
  // Files a record under its id when its market field is 1; an id already
  // present keeps its first record.
  void AddInst(const InstInfo& info);

  // The lookups use the table only for a key whose market field is 0 or 1.
  const InstInfo* FindInst(const InstKey& key) const;
  int GetInstKind(const InstKey& key) const;
  bool IsSpot(const InstKey& key) const;
  std::string GetInstName(const InstKey& key) const;
  std::string GetProdGroupId(const InstKey& key) const;
  // False, with `tick` untouched, when the table lacks the instrument.
  bool GetTickSize(double& tick, const InstKey& key) const;
  bool GetUnit(double& unit, const InstKey& key, bool usePriceUnit) const;
  double LotsToWeight(int hands, const InstKey& key) const;
  int LotsToWeightRounded(int hands, const InstKey& key) const;
  // weight / (measureUnit + 0.5, truncated), in whole hands; 0 when that
  // divisor is 0.
  int WeightToLots(int weight, const InstKey& key) const;
  // Market 0 or 1: appends, in id order, the keys of kind `kind` (7 every
  // kind) whose id contains the filter, both in lower case. Any other
  // market appends nothing.
  void CollectInstIds(std::vector<InstKey>& out, int market, int kind, const std::string& filter) const;
  void GetInstIds(std::vector<InstKey>& out, int market, int kind, const std::string& filter) const;
  // As CollectInstIds without a filter; market 0 counts as 1.
  void FillInstList(std::vector<InstKey>& out, int market, int kind) const;
  // The instrument id of an instrument number; nothing fills this map, so
  // the answer is empty.
  std::string GetInstIdByNo(const std::string& instNo) const;
  // The same lookups by instrument id alone (market field 1).
  int GetInstKind(const std::string& instId) const { return GetInstKind(InstKey(instId)); }
  bool GetTick(const std::string& instId, double& tick) const { return GetTickSize(tick, InstKey(instId)); }
  // The weight of one hand (measure_unit).
  bool GetMeasureUnit(const std::string& instId, double& unit) const { return GetUnit(unit, InstKey(instId), false); }
  std::string GetProdGroupId(const std::string& instId) const { return GetProdGroupId(InstKey(instId)); }
  // Empties the table (before the next login's load).
  void Clear() {
    m_insts.clear();
    m_idsByNo.clear();
  }

  const std::map<std::string, InstInfo>& GetInsts() const { return m_insts; }

 private:
  std::map<std::string, InstInfo> m_insts;
  std::map<std::string, std::string> m_idsByNo;
};

// The customer's instrument list: the instruments chosen in the settings
// file "SGEOptional", as far as the table knows them and they are active.
class CInstListMgr {
 public:
  static CInstListMgr& Instance();

  // Empties the list and reads it again from the settings file.
  void Reload();
  // Market 0: the keys of kind `kind` (7 all) without repeats, the first
  // kept; market 1: the same with repeats; any other market: nothing.
  void GetInstList(std::vector<InstKey>& out, int market, int kind) const;
  // The keys of kind `kind` (7 all) whose id contains the filter text, in
  // lower case.
  void FindInsts(std::vector<InstKey>& out, int kind, const std::string& filter) const;

  const std::vector<InstKey>& GetList() const { return m_list; }

 private:
  std::vector<InstKey> m_list;
};

// The price with as many decimals as the instrument's tick (0.01 for an
// instrument the table lacks).
std::string InstPriceText(double price, const InstKey& key);

// Removes repeated elements in place, keeping the first of each.
template <class T>
void RemoveDuplicates(std::vector<T>& items) {
  std::vector<T> kept;
  for (const T& item : items)
    if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(item);
  items.swap(kept);
}
