/*
 * Keeps price warnings per instrument, tests them against quotes and tells the windows about the
 * outcome. A quote, or the cached one when a warning is added, goes to CheckWarnings, which
 * updates each stored warning under the lock and collects copies of those to report. The copies
 * then travel to the window thread, so handlers never hold pointers into the map. AddWarning calls
 * CheckWarnings with the lock already held, which works only because the lock is recursive.
 */
#include "client/business/PriceWarningMgr.h"

#include "client/business/CodeTexts.h"
#include "client/business/InstMgr.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
constexpr int kWarningGroup = 25;
constexpr UINT kWarningMetMsg = 3055;
constexpr UINT kWarningDeletedMsg = 3081;
constexpr double kPriceTolerance = 0.001;

bool IsMet(const PriceWarning& warning, double price) {
  // An unused condition counts as false, so with bothRequired set a warning with only one
  // condition in use is never met.
  const bool up = IsConditionMet(warning.upCond, price);
  const bool down = IsConditionMet(warning.downCond, price);
  return warning.bothRequired ? up && down : up || down;
}
}  // namespace

bool IsConditionMet(const PriceCondition& condition, double price) {
  const int c = condition.compareType;
  if (c == 0) return false;
  // Inside the tolerance band only ">=" and "<=" hold: against 10, a price of 9.9995 meets type 1,
  // while 10.0005 does not meet type 5.
  const double difference = price - condition.price;
  if (difference >= -kPriceTolerance && difference <= kPriceTolerance) return c == 1 || c == 2;
  if (difference > kPriceTolerance) return c == 1 || c == 5;
  return c == 2 || c == 4;
}

std::string GetWarningText(const PriceWarning& warning, const InstKey& key) {
  auto text = [&](const PriceCondition& condition) {
    return GetCompareOpText(condition.compareType) + InstPriceText(condition.price, key);
  };
  const bool up = warning.upCond.compareType != 0;
  const bool down = warning.downCond.compareType != 0;
  if (up && down)
    return text(warning.upCond) + (warning.downCond.price <= warning.upCond.price ? "or" : "and") +
           text(warning.downCond);
  if (up) return text(warning.upCond);
  if (down) return text(warning.downCond);
  return std::string();
}

CPriceWarningMgr& CPriceWarningMgr::Instance() {
  static CPriceWarningMgr mgr;
  return mgr;
}

int CPriceWarningMgr::AddWarning(PriceWarning& warning, const InstKey& key) {
  CVeltraGuard guard(m_lock);
  // Ids start at 0, so 0 is a valid id.
  warning.id = m_nextId++;
  warning.instKey = key;
  m_warnings[key].push_back(warning);
  QuoteRecord quote;
  quote.key = key;
  // Tests every warning of the instrument, so others already met are reported again. The result
  // lands in the stored copy, not in the caller's warning.
  if (CQuoteCache::Instance().FindQuote(quote)) CheckWarnings(quote);
  return 0;
}

int CPriceWarningMgr::DeleteWarning(int id) {
  bool found = false;
  {
    CVeltraGuard guard(m_lock);
    for (auto& entry : m_warnings) {
      std::vector<PriceWarning>& list = entry.second;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->id == id) {
          list.erase(it);
          found = true;
          // Erasing invalidates the iterator, so both loops must end here; ids are unique, so no
          // second match is missed.
          break;
        }
      if (found) break;
    }
  }
  if (!found) return -1;
  CMsgNotifyMgr::Instance().Notify(kWarningGroup, kWarningDeletedMsg, 0, static_cast<LPARAM>(id));
  return 0;
}

int CPriceWarningMgr::SetRemind(int id, unsigned char remind) {
  CVeltraGuard guard(m_lock);
  for (auto& entry : m_warnings)
    for (PriceWarning& warning : entry.second)
      if (warning.id == id) {
        warning.remind = remind;
        return 0;
      }
  return -1;
}

bool CPriceWarningMgr::HasTriggered() const {
  CVeltraGuard guard(m_lock);
  for (const auto& entry : m_warnings)
    for (const PriceWarning& warning : entry.second)
      if (warning.triggered == 1) return true;
  return false;
}

void CPriceWarningMgr::CopyWarnings(PriceWarningMap& out) const {
  CVeltraGuard guard(m_lock);
  out = m_warnings;
}

void CPriceWarningMgr::CheckWarnings(const QuoteRecord& quote) {
  std::vector<PriceWarning> reported;
  {
    CVeltraGuard guard(m_lock);
    const auto it = m_warnings.find(quote.key);
    if (it == m_warnings.end()) return;
    for (PriceWarning& warning : it->second) {
      // Read before the overwrite so that a warning that stops being met is reported once more.
      // For ">= 10", prices 9, 10, 9, 9 report the second, and the third with triggered 0.
      const bool wasMet = warning.triggered == 1;
      warning.triggered = IsMet(warning, quote.GetPriceByType(warning.priceType)) ? 1 : 0;
      if (warning.triggered == 1 || wasMet) reported.push_back(warning);
    }
  }
  if (reported.empty()) return;
  // The windows read the quote and each warning on the window thread.
  auto quoteCopy = std::make_shared<QuoteRecord>(quote);
  auto warnings = std::make_shared<std::vector<PriceWarning>>(std::move(reported));
  // The lambda shares ownership of both objects, so the raw pointers stay valid while it runs,
  // after this call may have returned. A receiver that needs the data longer must copy it.
  CMsgNotifyMgr::Instance().RunOnWindowThread([quoteCopy, warnings] {
    for (const PriceWarning& warning : *warnings)
      CMsgNotifyMgr::Instance().Notify(kWarningGroup, kWarningMetMsg, reinterpret_cast<WPARAM>(quoteCopy.get()),
                                       reinterpret_cast<LPARAM>(&warning));
  });
}
