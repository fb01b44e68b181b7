#pragma once
// The customer's position and fund cache of the business data layer: funds,
// storage, deferred and forward positions and frozen amounts, loaded from the
// user-information answer (1020) and re-priced by quotes.
#include <map>
#include <string>

#include "client/business/FareAmounts.h"
#include "client/business/TradeRecords.h"

struct RspUserInfo;
struct ReqUserInfo;
struct QuoteRecord;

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
    // After a successful 1020: each group whose query flag of the request is
    // "1" replaces what the cache held of it.
    void UpdateFromUserInfo(const RspUserInfo& answer, const ReqUserInfo& request);
    // Re-prices the position in the quote's instrument.
    void UpdateByQuote(const QuoteRecord& quote, const InstPriceRecord& price);
    // Copies, taken under the map's lock: the deferred positions (td_
    // lines), the forward positions (t5_ lines) and the storage by variety
    // name (s_ lines).
    std::map<InstKey, PosiEntry> CopyPosiMap();
    std::map<InstKey, PosiEntry> CopyForwardPosiMap();
    std::map<std::string, StorageEntry> CopyStorageMap();
    // True and the entry's whole value when the cache holds an entry for the
    // key; false otherwise.
    bool GetInstPosiValue(const InstKey& key, int& value);
    // A copy of the frozen amounts by product group, under its lock.
    std::map<std::string, FrozenEntry> CopyFrozenMap();

    // How many lots the usable funds pay for, with the per-lot amounts of
    // the exchange fee manager and, for opening orders of a product group,
    // the amounts frozen on the group's other side. `lots` keeps the
    // caller's value when no count can be made.
    void CalcOpenLotsFromFunds(int& lots, const OrderParam& order, double funds);
    // How many lots the usable storage of the held substitute variety of
    // the order's instrument covers; 0 when none is held.
    int CalcLotsFromSubstituteStorage(const OrderParam& order, double weightPerLot);
};
