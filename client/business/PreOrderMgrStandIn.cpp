// Stand-in of the pre-order manager: holds no pre-orders; it only counts the
// quotes it is asked to check.
#include <mutex>

#include "client/business/PreOrderMgr.h"
#include "client/business/PreOrderMgrStandIn.h"

namespace {
std::mutex g_lock;
int g_quotes = 0;
QuoteRecord g_last;
}  // namespace

CPreOrderMgr& CPreOrderMgr::Instance()
{
    static CPreOrderMgr mgr;
    return mgr;
}

void CPreOrderMgr::HandleRevQuotation(const QuoteRecord& quote, const AskBidQuoteRecord&)
{
    std::lock_guard<std::mutex> g(g_lock);
    ++g_quotes;
    g_last = quote;
}

int PreOrderMgrStandIn::QuotesChecked()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_quotes;
}

QuoteRecord PreOrderMgrStandIn::LastQuote()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_last;
}

void PreOrderMgrStandIn::Reset()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_quotes = 0;
    g_last = QuoteRecord();
}
