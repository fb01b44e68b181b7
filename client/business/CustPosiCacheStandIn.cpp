// Stand-in of the position cache: takes every update and keeps only their
// count; it holds only the positions and storage put into it, none after a
// reset.
#include <atomic>
#include <mutex>

#include "client/business/CustPosiCache.h"
#include "client/business/CustPosiCacheStandIn.h"

namespace {
// Both counters are atomic and are raised without g_lock, so counting an update does not wait for
// a reader copying a map.
std::atomic<int> g_userInfoUpdates{0};
std::atomic<int> g_quoteUpdates{0};
// One mutex guards all four maps. It is not recursive, so code that holds it must not call another
// function here that locks it again.
std::mutex g_lock;
std::map<InstKey, PosiEntry> g_deferred;
std::map<InstKey, PosiEntry> g_forward;
std::map<std::string, StorageEntry> g_storage;
std::map<std::string, FrozenEntry> g_frozen;
}  // namespace

CCustPosiCache& CCustPosiCache::Instance()
{
    static CCustPosiCache cache;
    return cache;
}

void CCustPosiCache::UpdateFromUserInfo(const RspUserInfo&, const ReqUserInfo&) { ++g_userInfoUpdates; }
void CCustPosiCache::UpdateByQuote(const QuoteRecord&, const InstPriceRecord&) { ++g_quoteUpdates; }

// The returned map is copied before the guard is released, so a caller can walk it while positions
// are still being put in.
std::map<InstKey, PosiEntry> CCustPosiCache::CopyPosiMap()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_deferred;
}

std::map<InstKey, PosiEntry> CCustPosiCache::CopyForwardPosiMap()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_forward;
}

std::map<std::string, StorageEntry> CCustPosiCache::CopyStorageMap()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_storage;
}

// Looks up by the key's instId alone; its market plays no part. When there is no storage under
// that name, value keeps what the caller had in it.
bool CCustPosiCache::GetInstPosiValue(const InstKey& key, int& value)
{
    std::lock_guard<std::mutex> g(g_lock);
    const auto it = g_storage.find(key.instId);
    if (it == g_storage.end())
        return false;
    value = it->second.counts[0];
    return true;
}

std::map<std::string, FrozenEntry> CCustPosiCache::CopyFrozenMap()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_frozen;
}

void CustPosiCacheStandIn::SetFrozen(const std::string& group, const FrozenEntry& entry)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_frozen[group] = entry;
}

void CustPosiCacheStandIn::SetPosition(const PosiEntry& entry, bool forward)
{
    std::lock_guard<std::mutex> g(g_lock);
    (forward ? g_forward : g_deferred)[entry.key] = entry;
}

void CustPosiCacheStandIn::SetStorage(const std::string& name, const StorageEntry& entry)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_storage[name] = entry;
}

int CustPosiCacheStandIn::UserInfoUpdates() { return g_userInfoUpdates.load(); }
int CustPosiCacheStandIn::QuoteUpdates() { return g_quoteUpdates.load(); }
// The counts go to zero before the lock is taken, so counts and maps are not cleared as one step.
// The state is static and outlives a single test, hence the need to call this between tests.
void CustPosiCacheStandIn::Reset()
{
    g_userInfoUpdates = 0;
    g_quoteUpdates = 0;
    std::lock_guard<std::mutex> g(g_lock);
    g_deferred.clear();
    g_forward.clear();
    g_storage.clear();
    g_frozen.clear();
}
