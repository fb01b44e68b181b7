#pragma once
// What the stand-in of the pre-order manager was handed: it keeps only the
// pre-orders a test puts into it and checks no condition, so no quote fires
// one; it counts the quotes it was shown and keeps the last one, and records
// the retired partners and the notifications.
#include <utility>
#include <vector>

#include "client/business/PreOrderInfo.h"
#include "client/business/QuoteCache.h"

struct PreOrderMgrStandIn {
    static void Put(const PreOrderInfo& order);
    static std::vector<int> Retired();
    static std::vector<std::pair<int, int>> Notified();
    static int QuotesChecked();
    static QuoteRecord LastQuote();
    static void Reset();
};
