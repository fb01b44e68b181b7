#pragma once
// The logged-in customer's holdings: deferred and forward positions, the
// physical storage, the frozen amounts per product group and the fund
// summary, rebuilt from the answers of transaction 1020, with every
// position's floating profit and loss kept current from the quotes. Each
// member group has its own lock; readers get copies. Rebuilds are posted to
// groups 21 (3051 positions, 3050 storage) and 23 (3123 funds); the total
// floating profit and loss to group 50 (3117), and a position a quote
// changed is sent to group 50 (3150, a copy valid during the call).
//
// The records' figures, by their index: a side's counts are its amount, the
// amount held before today, today's opening and what may be closed; its
// prices the average holding price, the average opening price, the floating
// profit and loss and the margin.
#include <map>
#include <string>

#include "client/business/FareAmounts.h"
#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"
#include "client/messages/MsgUserInfo.h"
#include "utility/VeltraMutex.h"

enum PosiCount { kPosiAmount = 0, kPosiPrevAmount = 1, kPosiTodayOpen = 2, kPosiCanUse = 3 };
enum PosiPrice { kPosiAvgPrice = 0, kPosiOpenAvgPrice = 1, kPosiFloatPL = 2, kPosiMargin = 3 };
enum StorCount { kStorCurrAmt = 0, kStorCanUseAmt = 1, kStorEntrSellAmt = 5, kStorOffsetFroz = 7 };
enum FundValue {
  kFundCurrBal = 0,
  kFundCanUseBal = 1,
  kFundExchFrozBal = 2,
  kFundCanGetBal = 3,
  kFundTotalFloatPL = 4,
  kFundOffsetQuota = 5,
  kFundUsedOffsetQuota = 6,
  kFundAvailOffsetQuota = 7,
  kFundOffsetEntrMargin = 8,
};

using PosiMap = std::map<InstKey, PosiEntry>;
using StorMap = std::map<InstKey, StorageEntry>;

// The netting test of a product group: true (no netting) when the group has
// no frozen entry; for trade kind 3 true when the order's side leads on both
// the m_ and b_ amounts; false otherwise.
bool IsNettingFree(const FrozenEntry* group, const TradeType& tradeType);
// The lot count of CalcOpenLotsFromFunds from the per-lot amounts, the funds
// and the group's frozen entry (null when the instrument has no group or the
// group has no entry); false when `lots` keeps its value.
bool OpenLotsFromFunds(int& lots, const FareAmounts& perLot, double funds, bool inGroup, const FrozenEntry* group,
                       const TradeType& tradeType);

class CCustPosiCache {
 public:
  static CCustPosiCache& Instance();

  // Applies the parts of a 1020 answer that the request asked for.
  void HandleUserInfo(const RspUserInfo& answer, const ReqUserInfo& request);
  void ReplaceDeferPosi(const HashtableMsg& table);
  void ReplaceForwardPosi(const HashtableMsg& table);
  void ReplaceStorage(const HashtableMsg& table);
  void SetGroupFrozen(const HashtableMsg& table);
  void SetFundSummary(const RspUserInfo& answer);
  void SetCustInfo(const RspUserInfo& answer);
  // Recomputes the instrument's profit and loss when its latest price moved
  // by more than 0.001.
  void OnQuote(const QuoteRecord& quote);
  void RefreshTotalFloatPL();

  // amount x (price - cost, or cost - price for a short side) x unit; 0 for
  // no price and for results within 0.001 of zero.
  static double CalcFloatPL(double price, double cost, int amount, double unit, bool isLong);

  FundSummary GetFundSummary() const;
  // The usable balance with the available offset quota, lowered by a
  // floating loss.
  double GetUsableFunds() const;
  double CalcTotalFloatPL() const;
  bool GetPosiEntry(PosiEntry& entry) const;
  int GetTodayOpen(const OrderParam& order) const;
  int GetDeferCanUse(const InstKey& key, bool isLong) const;
  bool GetSideCanUse(int& canUse, const InstKey& key, bool isLong) const;
  // The storage lookups take a variety name or an instrument, whose
  // variety's storage they answer.
  double GetStorCanUse(const InstKey& key) const;
  double GetStorOffsetFrozNeg(const InstKey& key) const;
  bool GetStorCurrAmt(int& amount, const InstKey& key) const;
  int GetStorCanUseLots(const InstKey& key) const;
  PosiMap CopyPosiMap() const;
  PosiMap CopyForwardPosiMap() const;
  StorMap CopyPosiMap2() const;
  std::string GetAcctNo() const;
  // Whether the order is on the larger frozen side of its product group
  // (true for a group without frozen amounts).
  bool IsOnLargeSide(const OrderParam& order) const;
  // The largest amount in hands an order may have, by its instrument's
  // market kind and its trade type; sets the order's amount to 1 (and, for
  // the delivery kinds, its price to the delivery test price).
  int CalcMaxOrderAmount(OrderParam& order) const;
  int GetMaxOrderAmount(OrderParam& order) const { return CalcMaxOrderAmount(order); }
  // The hands the funds pay for at the order's per-hand fees, netting the
  // amounts frozen on the other side of its product group: the count of
  // CalcOpenLotsFromFunds, 0 where that makes none.
  int CalcMaxLotsByFunds(const OrderParam& order, double funds) const;
  // The hands the storage of the variety behind the instrument covers.
  int CalcStorLots(const OrderParam& order, double unit) const;
  // Copies under their locks: the storage by variety name and the frozen
  // amounts by product group.
  std::map<std::string, StorageEntry> CopyStorageMap() const;
  std::map<std::string, FrozenEntry> CopyFrozenMap() const;
  // True and the storage's current amount when the cache holds storage of
  // the key's variety; false otherwise.
  bool GetInstPosiValue(const InstKey& key, int& value) const;
  // How many lots the usable funds pay for, with the per-lot amounts of
  // the exchange fee manager and, for opening orders of a product group,
  // the amounts frozen on the group's other side. `lots` keeps the
  // caller's value when no count can be made.
  void CalcOpenLotsFromFunds(int& lots, const OrderParam& order, double funds) const;
  // How many lots the usable storage of the held substitute variety of
  // the order's instrument covers; 0 when none is held.
  int CalcLotsFromSubstituteStorage(const OrderParam& order, double weightPerLot);
  // Files one record as a 1020 answer would, replacing the one of its key
  // (the storage under its variety name, the frozen amounts under their
  // group), and empties every part of the cache.
  void PutPosition(const PosiEntry& entry, bool forward);
  void PutStorage(const StorageEntry& entry);
  void PutGroupFrozen(const std::string& groupId, const FrozenEntry& entry);
  void Clear();

 private:
  void ReplacePositions(const HashtableMsg& table, const char* prefix, bool withPrices, PosiMap& map,
                        CVeltraMutex& lock);
  void UpdateFloatPL(PosiEntry& entry, double price) const;
  InstKey KeyOf(const std::string& id) const { return InstKey(id, m_keyMarket); }
  // The storage map's key of an instrument's variety (the key itself for
  // an instrument the table lacks or a variety name), found without the
  // storage lock; the entry of the key, else of that variety, under it.
  InstKey VarietyKeyOf(const InstKey& key) const;
  const StorageEntry* FindStorage(const InstKey& key, const InstKey& varietyKey) const;

  PosiMap m_deferMap;
  PosiMap m_forwardMap;
  StorMap m_storMap;
  FundSummary m_fund;
  std::string m_acctNo;
  std::string m_openBankName;
  int m_keyMarket = 1;
  std::map<std::string, FrozenEntry> m_groupFrozen;
  mutable CVeltraMutex m_posiLock;
  mutable CVeltraMutex m_forwardLock;
  mutable CVeltraMutex m_storLock;
  mutable CVeltraMutex m_fundLock;
  mutable CVeltraMutex m_custLock;
};
