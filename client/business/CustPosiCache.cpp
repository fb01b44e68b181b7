/*
 * Keeps the customer's positions, storage, frozen amounts, funds and account data, and works out
 * from them how much can be ordered. HandleUserInfo replaces the parts a query asked for, and
 * OnQuote reprices a held instrument and passes the new total profit on to the fund summary.
 * Separate locks guard deferred positions with frozen groups, forward positions, storage, funds
 * and customer data. The fund lock may be held while a position lock is taken, so code holding a
 * position lock must not ask for the fund lock. Windows are notified after the data locks are
 * released.
 */
#include "client/business/CustPosiCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "client/foundation/AppContext.h"
#include "client/business/NameLookup.h"
#include "client/foundation/MsgNotifyMgr.h"

namespace {
constexpr int kHoldingsGroup = 21;
constexpr UINT kPositionsRebuiltMsg = 3051;
constexpr UINT kStorageRebuiltMsg = 3050;
constexpr int kFundGroup = 23;
constexpr UINT kFundReplacedMsg = 3123;
constexpr int kProfitGroup = 50;
constexpr UINT kTotalProfitMsg = 3117;
constexpr UINT kPositionChangedMsg = 3150;
constexpr double kPosiNoPrice = 1e-6;
// A move of 0.001 (as the prices are written, so within rounding) is no move.
constexpr double kPriceMove = 0.001 + 1e-9;
constexpr double kNoProfit = 0.001;
constexpr int kPosiLastPriceType = 1;
// Instruments of these two kinds have positions here; the kind picks both the map and the lock
// that goes with it.
constexpr int kDeferredKind = 1;
constexpr int kForwardKind = 2;

// Text that is empty or does not start with a number counts as 0, so a missing field does not stop
// a rebuild.
int Amount(const HashtableMsg& table, unsigned row, const std::string& field) {
  return atoi(table.GetString(row, field).c_str());
}

double PosiNumber(const std::string& text) { return atof(text.c_str()); }

// Field names are put together from prefix and side: "td_" and "long" read "td_long_amt",
// "td_day_open_long" and "td_can_use_long".
void FillSide(PosiSide& side, const HashtableMsg& table, unsigned row, const std::string& prefix,
              const std::string& which, bool withPrices) {
  int amount = Amount(table, row, prefix + which + "_amt");
  if (amount < 0) amount = 0;
  int todayOpen = Amount(table, row, prefix + "day_open_" + which);
  int prevAmount = amount - todayOpen;
  // Keeps previous plus today's open equal to the amount. Amount 10 with 4 opened today leaves 6
  // from before; amount 3 with 5 opened today would leave -2, so previous becomes 0 and today's
  // open is cut to 3.
  if (prevAmount < 0) {
    prevAmount = 0;
    todayOpen = amount;
  }
  side.counts[kPosiAmount] = amount;
  side.counts[kPosiPrevAmount] = prevAmount;
  side.counts[kPosiTodayOpen] = todayOpen;
  side.counts[kPosiCanUse] = Amount(table, row, prefix + "can_use_" + which);
  if (withPrices) {
    side.prices[kPosiOpenAvgPrice] = PosiNumber(table.GetString(row, prefix + which + "_open_avg_price"));
    side.prices[kPosiAvgPrice] = PosiNumber(table.GetString(row, prefix + which + "_posi_avg_price"));
    side.prices[kPosiMargin] = PosiNumber(table.GetString(row, prefix + which + "_margin"));
  }
}

// UpdateFloatPL passes over empty sides and leaves their old figure in place, so the amount must
// be checked before a side's profit is added.
double SideProfit(const PosiSide& side) { return side.counts[kPosiAmount] > 0 ? side.prices[kPosiFloatPL] : 0; }
}  // namespace

CCustPosiCache& CCustPosiCache::Instance() {
  static CCustPosiCache cache;
  return cache;
}

// The request's flags, not the answer's content, decide what is replaced. A part that was not
// asked for keeps its cached data instead of being emptied by a blank table.
void CCustPosiCache::HandleUserInfo(const RspUserInfo& answer, const ReqUserInfo& request) {
  CMsgNotifyMgr& notify = CMsgNotifyMgr::Instance();
  if (request.qry_defer == "1") {
    ReplaceDeferPosi(answer.htm_td_info);
    notify.Notify(kHoldingsGroup, kPositionsRebuiltMsg, static_cast<WPARAM>(m_keyMarket), 0, true);
  }
  if (request.qry_large == "1") SetGroupFrozen(answer.htm_large_info);
  if (request.qry_forward == "1") {
    ReplaceForwardPosi(answer.htm_t5_info);
    notify.Notify(kHoldingsGroup, kPositionsRebuiltMsg, static_cast<WPARAM>(m_keyMarket), 0, true);
  }
  if (request.qry_storage == "1") {
    ReplaceStorage(answer.hlm_stor_info);
    notify.Notify(kHoldingsGroup, kStorageRebuiltMsg, static_cast<WPARAM>(m_keyMarket), 0, true);
  }
  if (request.qry_fund == "1") {
    SetFundSummary(answer);
    notify.Notify(kFundGroup, kFundReplacedMsg, static_cast<WPARAM>(m_keyMarket), 0, true);
  }
  if (request.qry_cust_info == "1") SetCustInfo(answer);
}

void CCustPosiCache::ReplacePositions(const HashtableMsg& table, const char* prefix, bool withPrices, PosiMap& map,
                                      CVeltraMutex& lock) {
  {
    CVeltraGuard guard(lock);
    map.clear();
    for (unsigned row = 0; row < table.size(); ++row) {
      const std::string id = table.GetString(row, std::string(prefix) + "prod_code");
      // A row without an instrument id has no key to be stored under and is dropped. Where two
      // rows share an id, the later one wins, as the entry is reset and filled again.
      if (id.empty()) continue;
      const InstKey key = KeyOf(id);
      PosiEntry& entry = map[key];
      entry.key = key;
      entry.Reset();
      CInstMgr::Instance().GetUnit(entry.unitFactor, key, true);
      FillSide(entry.longSide, table, row, prefix, "long", withPrices);
      FillSide(entry.shortSide, table, row, prefix, "short", withPrices);
      QuoteRecord quote;
      quote.key = key;
      // Prices the new entry from the cached quote at once; otherwise its profit would wait for
      // the next quote, which may be long in coming on a quiet market.
      if (CQuoteCache::Instance().FindQuote(quote)) UpdateFloatPL(entry, quote.GetPriceByType(kPosiLastPriceType));
    }
  }
  // Runs after the position lock is released, because it takes the fund lock first and then both
  // position locks. Calling it inside the block would reverse that order and could deadlock with
  // SetFundSummary.
  RefreshTotalFloatPL();
}

void CCustPosiCache::ReplaceDeferPosi(const HashtableMsg& table) {
  ReplacePositions(table, "td_", true, m_deferMap, m_posiLock);
}

void CCustPosiCache::ReplaceForwardPosi(const HashtableMsg& table) {
  ReplacePositions(table, "t5_", false, m_forwardMap, m_forwardLock);
}

void CCustPosiCache::ReplaceStorage(const HashtableMsg& table) {
  CVeltraGuard guard(m_storLock);
  m_storMap.clear();
  for (unsigned row = 0; row < table.size(); ++row) {
    // Stock is kept per variety, not per instrument: the key is the variety's name with the
    // cache's own market. FindStorage and CalcStorLots rely on this form.
    const InstKey key(CVarietyMgr::GetVarietyName(table.GetString(row, "s_variety_id")), m_keyMarket);
    StorageEntry& entry = m_storMap[key];
    entry.key = key;
    entry.counts[kStorCurrAmt] = Amount(table, row, "s_curr_amt");
    entry.counts[kStorCanUseAmt] = Amount(table, row, "s_can_use_amt");
    entry.counts[kStorEntrSellAmt] = Amount(table, row, "s_entr_sell_amt");
    entry.counts[kStorOffsetFroz] = Amount(table, row, "s_offset_froz");
  }
}

void CCustPosiCache::SetGroupFrozen(const HashtableMsg& table) {
  // The frozen groups have no lock of their own but share that of the deferred positions, as do
  // their readers IsOnLargeSide and CopyFrozenMap.
  CVeltraGuard guard(m_posiLock);
  m_groupFrozen.clear();
  for (unsigned row = 0; row < table.size(); ++row) {
    FrozenEntry frozen;
    frozen.b_long_froz = Amount(table, row, "b_long_froz");
    frozen.m_long_froz = Amount(table, row, "m_long_froz");
    frozen.b_short_froz = Amount(table, row, "b_short_froz");
    frozen.m_short_froz = Amount(table, row, "m_short_froz");
    const std::string group = table.GetString(row, "group_id");
    if (!group.empty()) m_groupFrozen[group] = frozen;
  }
}

void CCustPosiCache::SetFundSummary(const RspUserInfo& answer) {
  CVeltraGuard guard(m_fundLock);
  double* v = m_fund.values;
  v[kFundCurrBal] = PosiNumber(answer.f_curr_bal);
  v[kFundCanUseBal] = PosiNumber(answer.f_can_use_bal);
  v[kFundExchFrozBal] = PosiNumber(answer.f_exch_froz_bal);
  v[kFundCanGetBal] = PosiNumber(answer.f_can_get_bal);
  v[kFundOffsetQuota] = PosiNumber(answer.f_offset_quota);
  v[kFundAvailOffsetQuota] = PosiNumber(answer.f_avaliable_offset_quota);
  v[kFundUsedOffsetQuota] = PosiNumber(answer.f_used_offset_quota);
  v[kFundOffsetEntrMargin] = PosiNumber(answer.f_offset_entr_margin);
  // The total is computed here from the cached positions rather than read from the answer. Doing
  // it under the fund lock lets readers see the new balances and the total together.
  v[kFundTotalFloatPL] = CalcTotalFloatPL();
}

void CCustPosiCache::SetCustInfo(const RspUserInfo& answer) {
  CVeltraGuard guard(m_custLock);
  m_acctNo = answer.c_account_no;
  m_openBankName = answer.c_open_bank_name;
}

// For 2 lots at cost 500 with unit 1000, a price of 510 gives a long side 2 * 10 * 1000 = 20000
// and a short side -20000. A price of about zero means no price and gives 0, and results within
// 0.001 of zero become exactly 0.
double CCustPosiCache::CalcFloatPL(double price, double cost, int amount, double unit, bool isLong) {
  const double diff = std::fabs(price) <= kPosiNoPrice ? 0 : (isLong ? price - cost : cost - price);
  const double profit = amount * diff * unit;
  return profit > -kNoProfit && profit < kNoProfit ? 0 : profit;
}

void CCustPosiCache::UpdateFloatPL(PosiEntry& entry, double price) const {
  // The price is recorded even when the unit is unknown, so lastPrice is current although the
  // profit figures are left alone.
  entry.lastPrice = price;
  // Without the instrument's unit there is no profit and loss to show.
  if (entry.unitFactor <= 0) return;
  for (PosiSide* side : {&entry.longSide, &entry.shortSide})
    if (side->counts[kPosiAmount] > 0)
      side->prices[kPosiFloatPL] = CalcFloatPL(price, side->prices[kPosiAvgPrice], side->counts[kPosiAmount],
                                               entry.unitFactor, side->isLong != 0);
}

// Looks up and reprices the entry under its map's lock but only copies the result there. Quotes of
// other kinds, or of instruments without a position, end early without a notification.
void CCustPosiCache::OnQuote(const QuoteRecord& quote) {
  const int kind = CInstMgr::Instance().GetInstKind(quote.key);
  PosiMap* map = kind == kDeferredKind ? &m_deferMap : kind == kForwardKind ? &m_forwardMap : nullptr;
  if (!map) return;
  CVeltraMutex& lock = kind == kDeferredKind ? m_posiLock : m_forwardLock;
  PosiEntry copy;
  bool changed = false;
  {
    CVeltraGuard guard(lock);
    const auto it = map->find(KeyOf(quote.key.instId));
    if (it == map->end()) return;
    PosiEntry& entry = it->second;
    // An instrument the table did not know at the rebuild may be known now.
    if (entry.unitFactor <= 0) CInstMgr::Instance().GetUnit(entry.unitFactor, entry.key, true);
    const double price = quote.GetPriceByType(kPosiLastPriceType);
    // Compares with the last price applied, not the last one received, so small steps add up: from
    // 500.000 a quote of 500.0008 is ignored, but a following 500.0016 counts as a move.
    if (std::fabs(price - entry.lastPrice) > kPriceMove) {
      UpdateFloatPL(entry, price);
      copy = entry;
      changed = true;
    }
  }
  if (!changed) return;
  // The lock is free by now, as the total needs it again; the message carries the copy, so its
  // receiver does not depend on the map entry.
  RefreshTotalFloatPL();
  CMsgNotifyMgr::Instance().NotifyCopy(kProfitGroup, kPositionChangedMsg, copy, 0);
}

void CCustPosiCache::RefreshTotalFloatPL() {
  {
    CVeltraGuard guard(m_fundLock);
    m_fund.values[kFundTotalFloatPL] = CalcTotalFloatPL();
  }
  CMsgNotifyMgr::Instance().Notify(kProfitGroup, kTotalProfitMsg, 0, 1, true);
}

FundSummary CCustPosiCache::GetFundSummary() const {
  CVeltraGuard guard(m_fundLock);
  return m_fund;
}

double CCustPosiCache::GetUsableFunds() const {
  const FundSummary fund = GetFundSummary();
  const double profit = fund.values[kFundTotalFloatPL];
  // A floating loss reduces the usable funds but a gain does not raise them: with 10000 available,
  // a profit of -1500 leaves 8500 and one of +1500 leaves 10000.
  return fund.GetCanUseWithOffsetQuota() + (profit > 0 ? 0 : profit);
}

// Takes the two position locks one after the other, never both at once. Its callers here hold the
// fund lock at most, and must hold neither position lock.
double CCustPosiCache::CalcTotalFloatPL() const {
  double total = 0;
  {
    CVeltraGuard guard(m_posiLock);
    for (const auto& entry : m_deferMap)
      total += SideProfit(entry.second.longSide) + SideProfit(entry.second.shortSide);
  }
  CVeltraGuard guard(m_forwardLock);
  for (const auto& entry : m_forwardMap)
    total += SideProfit(entry.second.longSide) + SideProfit(entry.second.shortSide);
  return total;
}

// The caller fills in entry.key; the whole entry is overwritten on success and left as it was when
// false is returned.
bool CCustPosiCache::GetPosiEntry(PosiEntry& entry) const {
  const int kind = CInstMgr::Instance().GetInstKind(entry.key);
  const PosiMap* map = kind == kDeferredKind ? &m_deferMap : kind == kForwardKind ? &m_forwardMap : nullptr;
  if (!map) return false;
  CVeltraGuard guard(kind == kDeferredKind ? m_posiLock : m_forwardLock);
  const auto it = map->find(KeyOf(entry.key.instId));
  if (it == map->end()) return false;
  entry = it->second;
  return true;
}

// Covers deferred positions only; side 1 reads the long side and any other value the short side.
int CCustPosiCache::GetTodayOpen(const OrderParam& order) const {
  CVeltraGuard guard(m_posiLock);
  const auto it = m_deferMap.find(KeyOf(order.key.instId));
  if (it == m_deferMap.end()) return 0;
  const PosiSide& side = order.tradeType.bs == 1 ? it->second.longSide : it->second.shortSide;
  return side.counts[kPosiTodayOpen];
}

int CCustPosiCache::GetDeferCanUse(const InstKey& key, bool isLong) const {
  CVeltraGuard guard(m_posiLock);
  const auto it = m_deferMap.find(KeyOf(key.instId));
  if (it == m_deferMap.end()) return 0;
  return (isLong ? it->second.longSide : it->second.shortSide).counts[kPosiCanUse];
}

// Searches by id without asking for the instrument's kind, deferred positions first. canUse is
// untouched when neither map has the instrument.
bool CCustPosiCache::GetSideCanUse(int& canUse, const InstKey& key, bool isLong) const {
  for (const auto& [map, lock] : {std::pair<const PosiMap*, CVeltraMutex*>{&m_deferMap, &m_posiLock},
                                  std::pair<const PosiMap*, CVeltraMutex*>{&m_forwardMap, &m_forwardLock}}) {
    CVeltraGuard guard(*lock);
    const auto it = map->find(KeyOf(key.instId));
    if (it != map->end()) {
      canUse = (isLong ? it->second.longSide : it->second.shortSide).counts[kPosiCanUse];
      return true;
    }
  }
  return false;
}

// The caller must hold m_storLock for as long as it uses the pointer, which points into the map
// and dies with the next rebuild. An entry under the instrument's own id goes before the one of
// its variety.
const StorageEntry* CCustPosiCache::FindStorage(const InstKey& key, const InstKey& varietyKey) const {
  auto it = m_storMap.find(KeyOf(key.instId));
  if (it == m_storMap.end()) it = m_storMap.find(varietyKey);
  return it == m_storMap.end() ? nullptr : &it->second;
}

InstKey CCustPosiCache::VarietyKeyOf(const InstKey& key) const {
  const InstInfo* info = CInstMgr::Instance().FindInst(key);
  // An unknown instrument or a variety without a name falls back to the instrument's id, so a name
  // can also be passed in directly as the key. Callers do this step before taking the storage
  // lock.
  const std::string variety = info ? CVarietyMgr::GetVarietyName(info->varietyId) : std::string();
  return KeyOf(variety.empty() ? key.instId : variety);
}

double CCustPosiCache::GetStorCanUse(const InstKey& key) const {
  const InstKey variety = VarietyKeyOf(key);
  CVeltraGuard guard(m_storLock);
  const StorageEntry* entry = FindStorage(key, variety);
  return entry ? entry->counts[kStorCanUseAmt] : 0;
}

// Negated so that it can be added to the usable weight, as CalcStorLots does; no stock gives 0.
double CCustPosiCache::GetStorOffsetFrozNeg(const InstKey& key) const {
  const InstKey variety = VarietyKeyOf(key);
  CVeltraGuard guard(m_storLock);
  const StorageEntry* entry = FindStorage(key, variety);
  return entry ? -entry->counts[kStorOffsetFroz] : 0;
}

bool CCustPosiCache::GetStorCurrAmt(int& amount, const InstKey& key) const {
  const InstKey variety = VarietyKeyOf(key);
  CVeltraGuard guard(m_storLock);
  const StorageEntry* entry = FindStorage(key, variety);
  if (!entry) return false;
  amount = entry->counts[kStorCurrAmt];
  return true;
}

int CCustPosiCache::GetStorCanUseLots(const InstKey& key) const {
  return CInstMgr::Instance().WeightToLots(static_cast<int>(GetStorCanUse(key)), key);
}

PosiMap CCustPosiCache::CopyPosiMap() const {
  CVeltraGuard guard(m_posiLock);
  return m_deferMap;
}

PosiMap CCustPosiCache::CopyForwardPosiMap() const {
  CVeltraGuard guard(m_forwardLock);
  return m_forwardMap;
}

StorMap CCustPosiCache::CopyPosiMap2() const {
  CVeltraGuard guard(m_storLock);
  return m_storMap;
}

std::string CCustPosiCache::GetAcctNo() const {
  CVeltraGuard guard(m_custLock);
  return m_acctNo;
}

bool CCustPosiCache::IsOnLargeSide(const OrderParam& order) const {
  const std::string group = CInstMgr::Instance().GetProdGroupId(order.key);
  CVeltraGuard guard(m_posiLock);
  const auto it = m_groupFrozen.find(group);
  // A group without frozen figures counts as being on the large side for every kind of order. For
  // listed groups only kind 3 can qualify.
  if (it == m_groupFrozen.end()) return true;
  if (order.tradeType.kind != 3) return false;
  const FrozenEntry& f = it->second;
  // Both pairs must lean to the order's side. A buy with m figures 40 long against 10 short and b
  // figures 5 against 2 qualifies; a tie in either pair does not.
  if (order.tradeType.bs == 1) return f.m_short_froz < f.m_long_froz && f.b_short_froz < f.b_long_froz;
  return f.m_long_froz < f.m_short_froz && f.b_long_froz < f.b_short_froz;
}

int CCustPosiCache::CalcMaxLotsByFunds(const OrderParam& order, double funds) const {
  int lots = 0;
  CalcOpenLotsFromFunds(lots, order, funds);
  return lots;
}

int CCustPosiCache::CalcStorLots(const OrderParam& order, double unit) const {
  const InstInfo* info = CInstMgr::Instance().FindInst(order.key);
  if (!info || unit <= 0) return 0;
  const std::string variety = CVarietyMgr::GetVarietyName(info->varietyId);
  if (variety.empty()) return 0;
  const InstKey key(variety, m_keyMarket);
  // The cast drops part lots: 3500 usable less 1000 frozen leaves 2500, and with a unit of 1000
  // that is 2 lots.
  return static_cast<int>((GetStorCanUse(key) + GetStorOffsetFrozNeg(key)) / unit);
}

// Changes the order it is given: the amount is left at 1, and the last branch of market 1 also
// replaces the price. A caller that needs its own values must pass a copy. An order without a
// side, or for an unknown instrument, gets 0.
int CCustPosiCache::CalcMaxOrderAmount(OrderParam& order) const {
  order.amount = 1;
  const TradeType& type = order.tradeType;
  const InstInfo* info = CInstMgr::Instance().FindInst(order.key);
  if (type.bs == 0 || !info) return 0;
  const double funds = GetUsableFunds();
  const bool buy = type.bs == 1;
  switch (info->marketKind) {
    case 0: {
      if (buy) return CalcMaxLotsByFunds(order, funds);
      // A measure unit below one hand's whole unit gives no divisor.
      const int unit = static_cast<int>(info->measureUnit);
      // Selling spot is limited by stock alone: 2500 usable with a unit of 1000 gives 2.
      return unit < 1 ? 0 : static_cast<int>(GetStorCanUse(order.key) / unit);
    }
    case 1:
      if (type.kind == 3) return CalcMaxLotsByFunds(order, funds);
      // Kinds 4 to 7 use up an existing position, so its usable amount is the limit and funds are
      // not looked at.
      if (type.kind >= 4 && type.kind <= 7) return GetDeferCanUse(order.key, type.IsLongPosition());
      if (type.kind == 8) {
        if (buy) return GetDeferCanUse(order.key, true);
        const int canUse = GetDeferCanUse(order.key, false);
        // This sell needs both a usable short position and stock to deliver, so the smaller number
        // decides: 5 lots against stock for 3 gives 3.
        return canUse > 0 ? std::min(canUse, CalcStorLots(order, info->priceUnit)) : 0;
      }
      // The remaining kinds get the delivery price first, because the order is passed on to the
      // funds calculation below. A sell is then limited by both funds and stock.
      order.price = CAppContext::Instance().GetDeferDeliveryPrice(order.key.instId);
      if (buy) return CalcMaxLotsByFunds(order, funds);
      return std::min(CalcMaxLotsByFunds(order, funds), CalcStorLots(order, info->priceUnit));
    case 2:
      return CalcMaxLotsByFunds(order, funds);
    default:
      return 0;
  }
}

std::map<std::string, StorageEntry> CCustPosiCache::CopyStorageMap() const {
  CVeltraGuard guard(m_storLock);
  std::map<std::string, StorageEntry> byName;
  // The market part of the key is dropped, leaving the variety or instrument name as the only key.
  for (const auto& item : m_storMap) byName[item.first.instId] = item.second;
  return byName;
}

std::map<std::string, FrozenEntry> CCustPosiCache::CopyFrozenMap() const {
  CVeltraGuard guard(m_posiLock);
  return m_groupFrozen;
}

bool CCustPosiCache::GetInstPosiValue(const InstKey& key, int& value) const { return GetStorCurrAmt(value, key); }

// Stores the entry under its own key as given, while lookups search by KeyOf of the id, so the
// caller must supply the key in that form. The total profit is not recalculated and no window is
// told.
void CCustPosiCache::PutPosition(const PosiEntry& entry, bool forward) {
  CVeltraGuard guard(forward ? m_forwardLock : m_posiLock);
  (forward ? m_forwardMap : m_deferMap)[entry.key] = entry;
}

void CCustPosiCache::PutStorage(const StorageEntry& entry) {
  CVeltraGuard guard(m_storLock);
  StorageEntry stored = entry;
  // The key is rebuilt from the id, so the lookups find the entry whatever market the caller had
  // set.
  stored.key = KeyOf(entry.key.instId);
  m_storMap[stored.key] = stored;
}

void CCustPosiCache::PutGroupFrozen(const std::string& groupId, const FrozenEntry& entry) {
  CVeltraGuard guard(m_posiLock);
  m_groupFrozen[groupId] = entry;
}

// Empties one group at a time and frees each lock before taking the next, so a reader in between
// can see some parts cleared and others not. No notification is sent.
void CCustPosiCache::Clear() {
  {
    CVeltraGuard guard(m_posiLock);
    m_deferMap.clear();
    m_groupFrozen.clear();
  }
  {
    CVeltraGuard guard(m_forwardLock);
    m_forwardMap.clear();
  }
  {
    CVeltraGuard guard(m_storLock);
    m_storMap.clear();
  }
  {
    CVeltraGuard guard(m_custLock);
    m_acctNo.clear();
    m_openBankName.clear();
  }
  CVeltraGuard guard(m_fundLock);
  m_fund = FundSummary();
}
