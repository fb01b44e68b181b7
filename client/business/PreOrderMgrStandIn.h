#pragma once
// What the stand-in of the pre-order manager was handed: it keeps no
// pre-orders, so no quote fires one; it counts the quotes it was shown and
// keeps the last one, which tests read.
#include "client/business/QuoteCache.h"

struct PreOrderMgrStandIn {
    static int QuotesChecked();
    static QuoteRecord LastQuote();
    static void Reset();
};
