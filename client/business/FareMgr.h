#pragma once
// The fee rates of the customer and the client's own fee estimate of an
// order: the largest order the funds cover and the costs shown before an
// order is sent come from it. The rates come from transaction 2040 as two
// lists, the b list and the m list; every rate row names an instrument, a
// fee code, a charging mode and a value. A fee breakdown (FareAmounts) has
// three parts of two amounts, the first from the b list, the second from the
// m list. The exchange fee manager CSGEFareMgr is the only one the client
// creates. The rate lists are guarded by their own lock.
#include <mutex>
#include <string>
#include <vector>

#include "client/business/FareAmounts.h"
#include "client/trade/TradeRecords.h"
#include "tradeapi/NestedMsg.h"

// One rate row; a record whose key has an empty id stands for a missing rate.
struct FareRate {
  InstKey key;
  std::string fareCode;
  int fareMode = 3;  // "1" 0 on the turnover, "2" 1 per unit, "3" 2 per hand, else 3
  std::string text5;
  double fareValue = 0;
};

class CFareTemplateMgr {
 public:
  // The first row of the chosen list for the instrument and fee code; an
  // empty record when none.
  FareRate FindFare(const InstKey& key, const std::string& fareCode, bool fromBList) const;
  // One fee: 0 exactly for a value within 1e-6 of zero; otherwise the
  // value times the turnover (mode 0), count times unit (mode 1), count
  // (mode 2) or 0 (any other mode), plus 1e-8.
  static double CalcFee(double turnover, double unit, int count, const FareRate& rate);
  // Replaces both lists by the rows of the two lists.
  void SetRates(const ArrayListMsg& bList, const ArrayListMsg& mList);

 private:
  mutable std::mutex m_lock;
  std::vector<FareRate> m_bList;
  std::vector<FareRate> m_mList;
};

class CFareMgr : public CFareTemplateMgr {
 public:
  virtual ~CFareMgr() = default;

  // Transaction 2040: replaces both lists and writes their texts to the
  // section "FeeTemplate" of the cache file. False when the query fails
  // (the lists stay as they were).
  bool LoadFareRates();
  // The breakdown of an order by its instrument's market kind and its
  // trade type. False for an order without direction; true with `out`
  // untouched when the instrument is unknown.
  bool CalcOrderFees(FareAmounts& out, const OrderParam& order) const;
  // The breakdown the fixing-price trading dialogs show for kind 1 or 2;
  // false when the instrument is unknown.
  bool CalcFixingFees(FareAmounts& out, const InstKey& key, double amount, const std::string& typeText, int kind,
                      int count) const;
};

// The exchange fee manager.
class CSGEFareMgr : public CFareMgr {
 public:
  static CSGEFareMgr& Instance();
};
