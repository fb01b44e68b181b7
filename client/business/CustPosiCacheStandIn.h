#pragma once
// What the stand-in of the position cache was handed. Until the cache is
// built it keeps the count of its updates and the positions and storage a
// test puts into it.
#include "client/business/CustPosiCache.h"

struct CustPosiCacheStandIn {
    static void SetPosition(const PosiEntry& entry, bool forward);
    static void SetStorage(const std::string& name, const StorageEntry& entry);
    static void SetFrozen(const std::string& group, const FrozenEntry& entry);
    static int UserInfoUpdates();
    static int QuoteUpdates();
    static void Reset();
};
