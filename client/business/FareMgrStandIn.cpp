// Stand-in for the exchange fee manager until the business data layer's fee
// tables are built: no instrument is held and no fee rate is loaded, so an
// order with a direction costs nothing per lot.
#include "client/business/FareMgr.h"

CSGEFareMgr& CSGEFareMgr::Instance()
{
    static CSGEFareMgr mgr;
    return mgr;
}

bool CSGEFareMgr::GetFareAmounts(FareAmounts& out, const OrderParam& order)
{
    if (!order.tradeType.HasSide())
        return false;
    out = FareAmounts();
    return true;
}
