#include "client/business/OrderFunctions.h"

#include <cmath>

#include "client/business/InstMgr.h"

namespace {
bool IsZeroPrice(double v) { return std::fabs(v) <= 0.000001; }
}  // namespace

double QuoteRecord::GetPriceByType(int code) const
{
    switch (code) {
    case 1: return fields[kLast];
    case 2: return fields[kBid1];
    case 3: return fields[kAsk1];
    case 12: return fields[kLastSettle];
    case 13: return fields[kLastClose];
    default: return 0;
    }
}

int GetDefaultOrderPrice(double& price, const QuoteRecord& quote, int bs)
{
    price = quote.GetPriceByType(bs == 2 ? 2 : 3);
    if (!IsZeroPrice(price))
        return 0;
    price = quote.GetPriceByType(1);
    if (!IsZeroPrice(price))
        return 0;
    const int kind = CInstMgr::Instance().GetInstKind(quote.key);
    if (kind == 1)
        price = quote.GetPriceByType(12);
    else if (kind == 0)
        price = quote.GetPriceByType(13);
    else
        return 0;
    return IsZeroPrice(price) ? -1 : 0;
}
