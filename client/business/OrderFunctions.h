#pragma once
// Order functions of the business data layer that the foundation and the
// panels share: the default order price of a quote and the empty-instrument
// test.
#include "client/business/QuoteCache.h"
#include "client/trade/TradeRecords.h"

// The default order price of a quote for a direction (2 sell, any other
// value buy): the best price of the side, else the last price, else, by the
// instrument's market kind, the previous settlement (kind 1) or the previous
// close (kind 0). 0 when a price was chosen, -1 when every candidate of a
// kind 0 or 1 instrument was zero; for any other kind the zero last price is
// chosen with 0.
int GetDefaultOrderPrice(double& price, const QuoteRecord& quote, int bs);
// The price GetDefaultOrderPrice chooses (its result code is dropped).
double GetDefaultOrderPriceValue(const QuoteRecord& quote, int bs);
// True when the instrument id is empty or the market kind is 0.
bool IsEmptyValueItem(const InstKey& key);
