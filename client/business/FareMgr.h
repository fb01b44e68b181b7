#pragma once
// The exchange fee manager of the business data layer: the per-lot fee
// amounts of an order from the customer's fee rates.
#include "client/business/FareAmounts.h"
#include "client/business/TradeRecords.h"

class CSGEFareMgr {
public:
    static CSGEFareMgr& Instance();
    virtual ~CSGEFareMgr() = default;

    // False when the order's trade type has no direction; true with zero
    // amounts when the instrument is not held; otherwise the three parts
    // from the fee rates.
    virtual bool GetFareAmounts(FareAmounts& out, const OrderParam& order);
};
