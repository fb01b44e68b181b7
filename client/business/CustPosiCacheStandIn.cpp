// Stand-in of the position cache: takes every update and keeps only their
// count; it holds no positions, so every lookup finds nothing.
#include <atomic>

#include "client/business/CustPosiCache.h"
#include "client/business/CustPosiCacheStandIn.h"

namespace {
std::atomic<int> g_userInfoUpdates{0};
std::atomic<int> g_quoteUpdates{0};
}  // namespace

CCustPosiCache& CCustPosiCache::Instance()
{
    static CCustPosiCache cache;
    return cache;
}

void CCustPosiCache::UpdateFromUserInfo(const RspUserInfo&, const ReqUserInfo&) { ++g_userInfoUpdates; }
void CCustPosiCache::UpdateByQuote(const QuoteRecord&, const InstPriceRecord&) { ++g_quoteUpdates; }

int CustPosiCacheStandIn::UserInfoUpdates() { return g_userInfoUpdates.load(); }
int CustPosiCacheStandIn::QuoteUpdates() { return g_quoteUpdates.load(); }
void CustPosiCacheStandIn::Reset()
{
    g_userInfoUpdates = 0;
    g_quoteUpdates = 0;
}
