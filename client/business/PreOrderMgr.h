#pragma once
// The pre-order manager of the business data layer: the local pre-orders,
// checked against quotes and instrument states and sent through the worker
// thread when they fire.
#include <string>

#include "client/business/PreOrderInfo.h"
#include "client/business/PreOrderRecords.h"

struct QuoteRecord;

class CPreOrderMgr {
public:
    static CPreOrderMgr& Instance();
    // Checks the waiting price-triggered pre-orders of the quote's
    // instrument and queues those that fire.
    void HandleRevQuotation(const QuoteRecord& quote, const AskBidQuoteRecord& askBid);
};
