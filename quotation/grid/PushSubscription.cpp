#include "quotation/grid/PushSubscription.h"

#include <string.h>

#include <algorithm>

#include "quotation/grid/QVGridTable.h"
#include "quotation/grid/TableAnswers.h"

namespace {
constexpr uint16_t kPushType = 0x0A01;
constexpr size_t kHeadLength = 20;
constexpr size_t kCountAt = 16;
constexpr size_t kHeadMarketAt = 9;
constexpr uint8_t kHeadMarket = 0x81;

void AddOnce(std::vector<CodeInfo>& stocks, const CodeInfo& code) {
  if (!code.type || !code.code[0]) return;
  if (std::none_of(stocks.begin(), stocks.end(), [&](const CodeInfo& held) { return IsSameCode(held, code); }))
    stocks.push_back(code);
}
}  // namespace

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
    for (const CodeInfo& code : view.second) AddOnce(stocks, code);
  return stocks;
}

std::vector<uint8_t> PushSubscription::BuildRequest(const std::vector<CodeInfo>& stocks) {
  std::vector<uint8_t> request(kHeadLength + sizeof(CodeInfo) * stocks.size(), 0);
  request[0] = static_cast<uint8_t>(kPushType);
  request[1] = static_cast<uint8_t>(kPushType >> 8);
  request[kHeadMarketAt] = kHeadMarket;
  const uint16_t count = static_cast<uint16_t>(stocks.size());
  memcpy(request.data() + kCountAt, &count, sizeof count);
  for (size_t i = 0; i < stocks.size(); ++i)
    memcpy(request.data() + kHeadLength + sizeof(CodeInfo) * i, &stocks[i], sizeof(CodeInfo));
  return request;
}

int PushSubscription::Renew(const std::vector<CodeInfo>& fallback) {
  if (!m_sender) return 0;
  std::vector<CodeInfo> stocks = Collect();
  const bool viewsShow = !stocks.empty();
  if (!viewsShow)
    for (const CodeInfo& code : fallback) AddOnce(stocks, code);
  if (stocks.empty()) return 0;
  std::vector<uint8_t> request = BuildRequest(stocks);
  if (request == m_last || !m_sender(request)) return 0;
  // the first view to show its instruments subscribes them whatever the
  // stand-in named
  if (viewsShow) m_last = std::move(request);
  else m_last.clear();
  return static_cast<int>(stocks.size());
}

PushSubscription& GetPushSubscription() {
  // never destroyed: the program's quote link takes its sender back when it
  // is destroyed itself, among the statics at the program's end
  static PushSubscription* subscription = new PushSubscription;
  return *subscription;
}
