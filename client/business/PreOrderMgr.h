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

    // A copy of the pre-order; false when there is none.
    bool FindPreOrder(PreOrderInfo& out, int id);
    bool SetPreOrderState(int id, int state);
    // Takes a waiting pre-order (state 0) for sending (state 3) in one step;
    // false when it is in any other state or does not exist.
    bool ClaimPreOrder(int id);
    // For a stop-loss or take-profit pre-order, the order price becomes the
    // current price of its price type moved by its slippage ticks.
    void GetStopOrderToSend(PreOrderInfo& order, int id);
    // Removes the other stop order made from the same opening match.
    void RetirePartnerStopOrder(const PreOrderInfo& order);
    // Posts notification 56 with 3142, the id and the value.
    void NotifyPreOrder(int id, int value);
};
