#pragma once
// The quote-driven market's lists and boards fed from the main window's
// feed (client/shell/QuoteDrivenFeed.h): each quote of an instrument of
// that market becomes its quoted prices (group 6, 3168) and its deals
// (group 19, 3169), each state its instrument state (group 29, 3171); the
// conditional orders on the quoted prices are tested on each new one; the
// orders and matches of its instruments, which the exchange tells as spot
// ones, take its trade kind (10). The panels' startup object installs it.
#include "client/business/QuoteCache.h"
#include "client/panels/OrderBoards.h"

// The records one quote makes: the customer's prices, the dealer's best ask
// with its lots the buy price ("bidPrice", at which the list, the boards and
// the quote order window buy) and its best bid the sell price ("askPrice");
// the date stands for the natural date too, the feed having none of its own.
QuotePriceRecord QuotedPriceOf(const QuoteRecord& quote);
QuotedDealRecord QuotedDealOf(const QuoteRecord& quote);

void InstallQuoteDrivenLists();
void UninstallQuoteDrivenLists();
