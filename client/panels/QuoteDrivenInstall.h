#pragma once
// The quote-driven market's lists and boards fed from the main window's
// feed (client/shell/QuoteDrivenFeed.h): each quote of an instrument of
// that market becomes its quoted prices (group 6, 3168) and its deals
// (group 19, 3169), each state its instrument state (group 29, 3171); the
// conditional orders on the quoted prices are tested on each new one. The
// panels' startup object installs it.
#include "client/business/QuoteCache.h"
#include "client/panels/OrderBoards.h"

// The records one quote makes: the best ask and bid of the depth with
// their lots are the quoted sell and buy prices; the date stands for the
// natural date too, the feed having none of its own.
QuotePriceRecord QuotedPriceOf(const QuoteRecord& quote);
QuotedDealRecord QuotedDealOf(const QuoteRecord& quote);

void InstallQuoteDrivenLists();
void UninstallQuoteDrivenLists();
