#pragma once
// What the stand-in of the position cache was handed. Until the cache is
// built it keeps nothing but the count of its updates, which tests read.
struct CustPosiCacheStandIn {
    static int UserInfoUpdates();
    static int QuoteUpdates();
    static void Reset();
};
