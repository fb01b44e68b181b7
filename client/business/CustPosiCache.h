#pragma once
// The customer's position and fund cache of the business data layer: funds,
// storage, deferred and forward positions and frozen amounts, loaded from the
// user-information answer (1020) and re-priced by quotes.
#include <map>
#include <string>

#include "client/business/TradeRecords.h"

struct RspUserInfo;
struct ReqUserInfo;
struct QuoteRecord;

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
};
