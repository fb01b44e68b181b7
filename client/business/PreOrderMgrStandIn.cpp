// Stand-in of the pre-order manager: holds the pre-orders a test puts into
// it, checks no condition and prices no stop order; it counts the quotes it
// is asked to check.
#include <map>
#include <mutex>

#include "client/business/PreOrderMgr.h"
#include "client/business/PreOrderMgrStandIn.h"

namespace {
// Guards the five variables below, which are shared by CPreOrderMgr's methods and the static
// PreOrderMgrStandIn functions, so a test may read them while another thread delivers quotes.
std::mutex g_lock;
int g_quotes = 0;
QuoteRecord g_last;
std::map<int, PreOrderInfo> g_orders;
std::vector<int> g_retired;
std::vector<std::pair<int, int>> g_notified;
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

// Copies the entry out under the lock, so later changes to out do not reach the map; out stays
// untouched when the id is unknown.
bool CPreOrderMgr::FindPreOrder(PreOrderInfo& out, int id)
{
    std::lock_guard<std::mutex> g(g_lock);
    const auto it = g_orders.find(id);
    if (it == g_orders.end())
        return false;
    out = it->second;
    return true;
}

bool CPreOrderMgr::SetPreOrderState(int id, int state)
{
    std::lock_guard<std::mutex> g(g_lock);
    const auto it = g_orders.find(id);
    if (it == g_orders.end())
        return false;
    it->second.state = state;
    return true;
}

// Tests and sets the state under one lock: of two callers claiming an id in state 0, the first
// moves it to 3 and gets true, the second finds 3 and gets false.
bool CPreOrderMgr::ClaimPreOrder(int id)
{
    std::lock_guard<std::mutex> g(g_lock);
    const auto it = g_orders.find(id);
    if (it == g_orders.end() || it->second.state != 0)
        return false;
    it->second.state = 3;
    return true;
}

void CPreOrderMgr::GetStopOrderToSend(PreOrderInfo&, int) {}

void CPreOrderMgr::RetirePartnerStopOrder(const PreOrderInfo& order)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Keeps call order and duplicates, so a partner retired twice shows up twice.
    g_retired.push_back(order.id);
}

void CPreOrderMgr::NotifyPreOrder(int id, int value)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_notified.push_back({id, value});
}

void PreOrderMgrStandIn::Put(const PreOrderInfo& order)
{
    std::lock_guard<std::mutex> g(g_lock);
    // Replaces an entry with the same id, state included; putting a claimed order again with state
    // 0 makes it claimable again.
    g_orders[order.id] = order;
}

std::vector<int> PreOrderMgrStandIn::Retired()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_retired;
}

std::vector<std::pair<int, int>> PreOrderMgrStandIn::Notified()
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_notified;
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

// The variables outlive each test in the process, so counts and orders carry over until this is
// called.
void PreOrderMgrStandIn::Reset()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_quotes = 0;
    g_last = QuoteRecord();
    g_orders.clear();
    g_retired.clear();
    g_notified.clear();
}
