#include "quotation/grid/PushSubscription.h"

#include <string.h>

#include <algorithm>

#include "quotation/chart/RequestBatch.h"
#include "quotation/foundation/config/RequestSwitch.h"
#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"

void PushSubscription::SetSender(const void* owner, Sender sender) {
  m_owner = sender ? owner : nullptr;
  m_sender = std::move(sender);
  m_last.clear();
}

void PushSubscription::DropSender(const void* owner) {
  if (owner != m_owner) return;
  m_owner = nullptr;
  m_sender = nullptr;
  m_last.clear();
  // the next session subscribes anew once it lists its instruments
  m_held = false;
  m_heldFallback.clear();
}

void PushSubscription::SetViewStocks(const void* view, const std::vector<CodeInfo>& stocks) {
  auto held = std::find_if(m_views.begin(), m_views.end(), [&](const auto& entry) { return entry.first == view; });
  if (stocks.empty()) {
    if (held != m_views.end()) m_views.erase(held);
    return;
  }
  if (held != m_views.end()) held->second = stocks;
  else m_views.emplace_back(view, stocks);
}

std::vector<CodeInfo> PushSubscription::Collect() const {
  std::vector<CodeInfo> stocks = CQVGridTable::CollectShownStocks();
  for (const auto& view : m_views)
    for (const CodeInfo& code : view.second) AddCodeOnce(stocks, code);
  return stocks;
}

std::vector<uint8_t> PushSubscription::BuildRequest(const std::vector<CodeInfo>& stocks) {
  // serial 0, market 1, as the batches' own subscriptions
  return MakePushRequestOfCodes(stocks, 0, 1);
}

int PushSubscription::Renew(const std::vector<CodeInfo>& fallback) {
  if (!m_sender) return 0;
  if (!GetRequestsEnabled()) {
    // what the views show once the page is built goes out then
    m_held = true;
    m_heldFallback = fallback;
    return 0;
  }
  m_held = false;
  m_heldFallback.clear();
  std::vector<CodeInfo> stocks = Collect();
  const bool viewsShow = !stocks.empty();
  if (!viewsShow)
    for (const CodeInfo& code : fallback) AddCodeOnce(stocks, code);
  if (stocks.empty()) return 0;
  std::vector<uint8_t> request = BuildRequest(stocks);
  if (request == m_last) return 0;
  m_sendingStandIn = !viewsShow;
  const bool sent = m_sender(request);
  m_sendingStandIn = false;
  if (!sent) return 0;
  // the first view to show its instruments subscribes them whatever the
  // stand-in named
  if (viewsShow) m_last = std::move(request);
  else m_last.clear();
  return static_cast<int>(stocks.size());
}

int PushSubscription::RenewHeld() {
  if (!m_held) return 0;
  const std::vector<CodeInfo> fallback = m_heldFallback;
  return Renew(fallback);
}

PushSubscription& GetPushSubscription() {
  // never destroyed: the program's quote link takes its sender back when it
  // is destroyed itself, among the statics at the program's end
  static PushSubscription* subscription = [] {
    SetRequestsOpenedHandler([] { GetPushSubscription().RenewHeld(); });
    return new PushSubscription;
  }();
  return *subscription;
}
