// The order amount limits of the position cache that come from the funds and
// from the storage of a substitute variety.
#include <algorithm>
#include <cmath>

#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/VarietyTables.h"

namespace {
constexpr double kLimitZeroTolerance = 0.000001;
constexpr int kNettingTradeKind = 3;
constexpr int kExchangeMarketClass = 1;
}  // namespace

// Tells whether the order has no opposite frozen amount to net against, so that the funds alone
// decide. Without a group that is so. For kind 3, bs 1 needs both long amounts strictly above the
// short ones, and other directions the reverse; equal amounts give false.
bool IsNettingFree(const FrozenEntry* group, const TradeType& t) {
  if (!group) return true;
  if (t.kind != kNettingTradeKind) return false;
  if (t.bs == 1) return group->m_short_froz < group->m_long_froz && group->b_short_froz < group->b_long_froz;
  return group->m_long_froz < group->m_short_froz && group->b_long_froz < group->b_short_froz;
}

// On false, lots keeps the value the caller gave it.
bool OpenLotsFromFunds(int& lots, const FareAmounts& perLot, double funds, bool inGroup, const FrozenEntry* group,
                       const TradeType& t) {
  const double total = perLot.GetTotal();
  // Keeps the divisions by total below away from zero.
  if (std::fabs(total) <= kLimitZeroTolerance) return false;
  if (!inGroup || IsNettingFree(group, t) || funds <= 0) {
    // Funds of 2500 at 1000 a lot give 2; anything under one lot, negative funds included, gives
    // 0.
    const double whole = std::floor(funds / total);
    lots = whole < 1 ? 0 : static_cast<int>(whole);
    return true;
  }
  if (!group || t.kind != kNettingTradeKind) return false;
  const double first = perLot.part1[0] + perLot.part1[1];
  const FrozenEntry& g = *group;
  double netting;
  if (t.bs == 1) {
    // If both differences favour the order they add up: 300 and 200 give 500. Otherwise the larger
    // one counts: 200 and -300 give 200. It cannot be negative here, because IsNettingFree has
    // returned false.
    netting = g.b_short_froz > g.b_long_froz && g.m_short_froz > g.m_long_froz
                  ? (g.b_short_froz - g.b_long_froz) + (g.m_short_froz - g.m_long_froz)
                  : std::max(g.m_short_froz - g.m_long_froz, g.b_short_froz - g.b_long_froz);
  } else {
    netting = g.b_short_froz < g.b_long_froz && g.m_short_froz < g.m_long_froz
                  ? (g.m_long_froz - g.m_short_froz) + (g.b_long_froz - g.b_short_froz)
                  : std::max(g.m_long_froz - g.m_short_froz, g.b_long_froz - g.b_short_froz);
  }
  // Netting may help to cover the total, but the first part must be paid from the funds alone.
  // With funds 1000, first 300, total 500 and netting 800, the quotients are 3.33 and 3.6, giving
  // 3 lots; without netting it would be 2.
  lots = static_cast<int>(std::trunc(std::min(funds / first, (funds + netting) / total)));
  return true;
}

// Leaves lots untouched when there is no fee manager, the fees cannot be worked out or
// OpenLotsFromFunds declines, so the caller must set a starting value.
void CCustPosiCache::CalcOpenLotsFromFunds(int& lots, const OrderParam& order, double funds) const {
  CSGEFareMgr* fees = GetExchFareMgr(kExchangeMarketClass);
  FareAmounts perLot;
  if (!fees || !fees->CalcOrderFees(perLot, order)) return;
  const std::string groupId = CInstMgr::Instance().GetProdGroupId(order.key.instId);
  // A local copy, which keeps the entry passed by pointer below alive during the call.
  const std::map<std::string, FrozenEntry> frozen = CopyFrozenMap();
  const auto it = groupId.empty() ? frozen.end() : frozen.find(groupId);
  OpenLotsFromFunds(lots, perLot, funds, !groupId.empty(), it == frozen.end() ? nullptr : &it->second, order.tradeType);
}

int CCustPosiCache::CalcLotsFromSubstituteStorage(const OrderParam& order, double weightPerLot) {
  const std::string name = GetSubstituteVarietyName(order.key.instId);
  // No substitute variety means no lots, and a zero weight would divide by zero.
  if (name.empty() || weightPerLot == 0) return 0;
  const std::map<std::string, StorageEntry> storage = CopyStorageMap();
  const auto it = storage.find(name);
  // Counts 2 and 8 of a storage entry: usable and frozen for offsets.
  const double usable = it == storage.end() ? 0 : it->second.counts[1];
  const double offsetFrozen = it == storage.end() ? 0 : it->second.counts[7];
  // With 1000 usable, 250 frozen and 100 per lot, 7.5 is cut to 7 lots.
  return static_cast<int>((usable - offsetFrozen) / weightPerLot);
}
