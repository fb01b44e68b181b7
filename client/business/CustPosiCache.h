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

#include "client/business/QuoteCache.h"
#include "client/business/TradeRecords.h"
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
    // amounts frozen on the other side of its product group.
    int CalcMaxLotsByFunds(const OrderParam& order, double funds) const;
    // The hands the storage of the variety behind the instrument covers.
    int CalcStorLots(const OrderParam& order, double unit) const;

private:
    void ReplacePositions(const HashtableMsg& table, const char* prefix, bool withPrices, PosiMap& map,
                          CVeltraMutex& lock);
    void UpdateFloatPL(PosiEntry& entry, double price) const;
    InstKey KeyOf(const std::string& id) const { return InstKey(id, m_keyMarket); }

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
