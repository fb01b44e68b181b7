// Stand-in for the local quote cache: it holds the quotes stored with
// UpdateQuote, one per instrument key, and nothing else.
#include <map>
#include <mutex>

#include "client/business/QuoteCache.h"

namespace {
std::mutex g_lock;
std::map<InstKey, QuoteRecord> g_quotes;
}  // namespace

CQuoteCache& CQuoteCache::Instance()
{
    static CQuoteCache cache;
    return cache;
}

bool CQuoteCache::FindQuote(QuoteRecord& quote)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_quotes.find(quote.key);
    if (it == g_quotes.end())
        return false;
    quote = it->second;
    return true;
}

void CQuoteCache::UpdateQuote(const QuoteRecord& quote)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_quotes[quote.key] = quote;
}

void CQuoteCache::Clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_quotes.clear();
}
