/*
 * Places take-profit and stop-loss orders in answer to a trade match. HandleOpenPosiMatch marks
 * the match as handled, looks up the instrument's tick distances and the base price, then builds a
 * closing order of the opposite side. HandleOnServer turns it into conditional-order requests sent
 * from the worker thread; HandleLocally files pre-orders that quotes trigger. LoadSettings must
 * have filled the memory first: the save methods write only the user ini, so their changes take
 * effect with the next LoadSettings. One mutex guards settings and handled keys and is released
 * before other managers are called.
 */
#include "client/business/StopPLMgr.h"

#include <cstdio>
#include <cstdlib>

#include "client/business/CustPosiCache.h"
#include "client/business/InstMgr.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QuoteCache.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/ConfigMgr.h"
#include "client/foundation/Formatting.h"
#include "client/foundation/MyLog.h"
#include "client/foundation/TextSplit.h"
#include "client/trade/BroadcastRecords.h"
#include "client/trade/TradeHandler.h"
#include "client/trade/WorkThreadHandler.h"
#include "tradeapi/NestedMsg.h"

namespace {

constexpr const char* kStopPLSection = "PreOrder";
constexpr const char* kSettingKey = "StopPLSetting";
constexpr const char* kInstKey = "InstSetting";
constexpr const char* kHandledKey = "HandledMatchNo";
// Column names, then "∧", then the rows. WriteInstSetting fills rows in this order and
// LoadSettings looks columns up by these exact spellings, so the three must change together.
constexpr const char* kInstHeader = "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧";
constexpr const char* kMatchSource = "CStopPLMgr::HandleOpenPosiMatch";
// The trade kind of the stop orders: closing the deferred position.
constexpr int kDeferredClose = 4;
constexpr int kStopPLLastPriceType = 1;

void Log(const char* source, const std::string& text) {
  CMyLog::Instance().Log(source, __LINE__, 1, 0, "%s", text.c_str());
}

std::string UserIni() { return CConfigMgr::Instance().GetUserIniPath(); }

// "1" gives 2, 2 gives "0", 3 gives "1": the server's order price codes.
std::string ServerPriceTypeCode(int priceType) {
  // Input comes from GetOrderPriceType. A buy match with a nonzero price kind arrives as 2 and
  // gives "0"; a sell match arrives as 3 and gives "1".
  switch (priceType) {
    case 1:
      return "2";
    case 2:
      return "0";
    default:
      return "1";
  }
}

}  // namespace

CStopPLMgr& CStopPLMgr::Instance() {
  static CStopPLMgr mgr;
  return mgr;
}

int CStopPLMgr::GetBaseKind() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_baseKind;
}
int CStopPLMgr::GetOrderPriceKind() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_orderPriceKind;
}
int CStopPLMgr::GetAdjustTicks() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_adjustTicks;
}
bool CStopPLMgr::IsServerMode() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_serverMode;
}

std::map<InstKey, StopPLInstSetting> CStopPLMgr::CopyInstSettings() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_instSettings;
}

std::optional<StopPLInstSetting> CStopPLMgr::FindInstSetting(const InstKey& key) const {
  std::lock_guard<std::mutex> g(m_lock);
  const auto it = m_instSettings.find(key);
  if (it == m_instSettings.end()) return std::nullopt;
  // Returned by value, as LoadSettings may clear the map once the lock is gone.
  return it->second;
}

void CStopPLMgr::SaveStopPLSetting(int baseKind, int orderPriceKind, int adjustTicks, bool serverMode) {
  baseKind = baseKind < 0 ? 0 : baseKind;
  orderPriceKind = orderPriceKind < 0 ? 0 : orderPriceKind;
  char text[64];
  // Base kind 1, price kind 0, 2 ticks and server mode give "1^0^2^1^".
  std::snprintf(text, sizeof text, "%d^%d^%d^%d^", baseKind, orderPriceKind, adjustTicks, serverMode ? 1 : 0);
  CConfigMgr::Instance().WriteIniString(kStopPLSection, kSettingKey, UserIni(), text);
  WriteStopPLSettingLOG(baseKind, orderPriceKind, adjustTicks, serverMode);
}

void CStopPLMgr::WriteStopPLSettingLOG(int baseKind, int orderPriceKind, int adjustTicks, bool serverMode) const {
  Log("CStopPLMgr::WriteStopPLSettingLOG",
      std::string("止盈止损触发设置：采用（") + (serverMode ? "服务器" : "本地") + "）止盈止损，触发基准价：（" +
          (baseKind != 0 ? "持仓均价" : "成交价格") + "），报单信息：（" + (orderPriceKind != 0 ? "买卖价" : "最新价") +
          "）调整（" + std::to_string(adjustTicks) + "）个价位");
}

void CStopPLMgr::WriteInstSetting(const std::map<InstKey, StopPLInstSetting>& settings) {
  std::string text = kInstHeader;
  bool first = true;
  for (const auto& entry : settings) {
    const StopPLInstSetting& s = entry.second;
    char row[256];
    // A loss of 5, a profit of 10 and no dynamic distance for X give "Xˇ5ˇ10ˇ0ˇ". Only the
    // instrument id is stored; LoadSettings puts market kind 1 back into the key.
    std::snprintf(row, sizeof row, "%sˇ%dˇ%dˇ%dˇ", s.key.instId.c_str(), s.stopLossTicks, s.stopProfitTicks,
                  s.dynamicTicks);
    if (!first) text += "｜";
    text += row;
    first = false;
  }
  if (!settings.empty()) text += "｜";
  CConfigMgr::Instance().WriteIniString(kStopPLSection, kInstKey, UserIni(), text);
  Log("CStopPLMgr::WriteInstSetting", "止盈止损品种设置：" + text);
}

void CStopPLMgr::LoadSettings() {
  const CConfigMgr& config = CConfigMgr::Instance();
  // Both texts are read before locking, so file access does not hold up readers.
  const std::string setting = config.ReadIniString(kStopPLSection, kSettingKey, UserIni(), "");
  const std::string table = config.ReadIniString(kStopPLSection, kInstKey, UserIni(), "");
  std::lock_guard<std::mutex> g(m_lock);
  m_instSettings.clear();
  std::vector<std::string> values;
  SplitString(setting, "^", &values, false, true);
  // The instrument table is already empty here, while the four general values keep what they had.
  if (values.size() < 4) return;
  m_baseKind = std::max(0, std::atoi(values[0].c_str()));
  m_orderPriceKind = std::max(0, std::atoi(values[1].c_str()));
  m_adjustTicks = std::atoi(values[2].c_str());
  m_serverMode = std::atoi(values[3].c_str()) == 1;
  HashtableMsg rows;
  if (table.empty() || rows.Parse(table) != 0) return;
  for (unsigned row = 0; row < rows.size(); ++row) {
    StopPLInstSetting s;
    s.key = InstKey(rows.GetString(row, "InsID"), 1);
    s.stopProfitTicks = std::atoi(rows.GetString(row, "StopProfitAjust").c_str());
    s.stopLossTicks = std::atoi(rows.GetString(row, "StopLossAjust").c_str());
    s.dynamicTicks = std::atoi(rows.GetString(row, "DysAjust").c_str());
    m_instSettings[s.key] = s;
  }
}

bool CStopPLMgr::IsMatchHandled(const std::string& key) const {
  std::lock_guard<std::mutex> g(m_lock);
  for (const std::string& handled : m_handledMatches)
    if (handled == key) return true;
  return false;
}

void CStopPLMgr::AddHandledMatch(const std::string& key) {
  std::string text = CAppContext::Instance().GetExchDate() + "∧";
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_handledMatches.push_back(key);
    // The whole list is rewritten each time: buy match 12 and sell match 13 follow the date as
    // "121^130^".
    for (const std::string& handled : m_handledMatches) text += handled + "^";
  }
  CConfigMgr::Instance().WriteIniString(kStopPLSection, kHandledKey, UserIni(), text);
}

std::string CStopPLMgr::HandledMatchKey(const MatchRecord& match) {
  // The side digit keeps a buy and a sell with the same match number apart.
  return match.matchNo + (match.tradeType.bs == 1 ? "1" : "0");
}

std::optional<double> CStopPLMgr::GetBasePrice(int baseKind, const MatchRecord& match, bool buy) {
  if (baseKind == 0) return match.price;
  if (baseKind != 1) return std::nullopt;
  const CCustPosiCache& positions = CCustPosiCache::Instance();
  // The first map takes precedence; the forward positions count only when it lacks the key. With
  // the key in neither, there is no base price and the caller places no stops.
  for (const auto& map : {positions.CopyPosiMap(), positions.CopyForwardPosiMap()}) {
    const auto it = map.find(match.key);
    if (it != map.end()) return (buy ? it->second.longSide : it->second.shortSide).prices[kPosiAvgPrice];
  }
  return std::nullopt;
}

short CStopPLMgr::GetStopLossTicks(const StopPLInstSetting& s) {
  // The nearer of two positive distances wins: 5 and 3 give 3, 5 and 0 give 5, 0 and 3 give 3, and
  // 0 with 0 means no stop. Used by the local path only.
  if (s.stopLossTicks > 0 && s.dynamicTicks == 0) return static_cast<short>(s.stopLossTicks);
  if (s.dynamicTicks > 0 && s.stopLossTicks == 0) return static_cast<short>(s.dynamicTicks);
  if (s.stopLossTicks > 0 && s.dynamicTicks > 0) return static_cast<short>(std::min(s.stopLossTicks, s.dynamicTicks));
  return 0;
}

int CStopPLMgr::GetOrderPriceType(int orderPriceKind, bool buy) {
  if (orderPriceKind == 0) return 1;
  return buy ? 2 : 3;
}

double CStopPLMgr::OffsetPrice(int ticks, double base, bool buy, double tick) {
  // 0 marks a distance that is not set, not a price.
  if (ticks == 0) return 0;
  // Base 500 with 5 ticks of 0.02 gives 499.9 for a buy and 500.1 for a sell.
  return buy ? base - ticks * tick : base + ticks * tick;
}

void CStopPLMgr::Reset() {
  // Clears memory only; the ini keeps its entries for the next LoadSettings.
  std::lock_guard<std::mutex> g(m_lock);
  m_baseKind = m_orderPriceKind = m_adjustTicks = 0;
  m_serverMode = false;
  m_instSettings.clear();
  m_handledMatches.clear();
}

void CStopPLMgr::HandleOpenPosiMatch(const MatchRecord& match) {
  if (!CConfigMgr::Instance().CanSaveSettings()) return;
  const bool buy = match.tradeType.bs == 1;
  const std::string key = HandledMatchKey(match);
  if (IsMatchHandled(key)) return;
  // Marked before the checks below, so a repeat of the match adds no second pair of stops, and a
  // match dropped by those checks is not tried again either.
  AddHandledMatch(key);
  const std::optional<StopPLInstSetting> setting = FindInstSetting(match.key);
  if (!setting) return;
  double tick = 0;
  if (!CInstMgr::Instance().GetTickSize(tick, match.key)) return;
  int baseKind, orderPriceKind, adjustTicks;
  bool serverMode;
  {
    std::lock_guard<std::mutex> g(m_lock);
    baseKind = m_baseKind;
    orderPriceKind = m_orderPriceKind;
    adjustTicks = m_adjustTicks;
    serverMode = m_serverMode;
  }
  const std::optional<double> base = GetBasePrice(baseKind, match, buy);
  if (!base) return;

  PreOrderInfo stop;
  stop.order = static_cast<const OrderParam&>(match);
  // The stop takes the side opposite to the match: 2 after a buy (1), otherwise 1.
  stop.order.tradeType.Set(buy ? 2 : 1, kDeferredClose);
  stop.createText = GetTimeText();
  if (serverMode) HandleOnServer(stop, *setting, match, *base, buy, orderPriceKind, adjustTicks);
  else HandleLocally(stop, *setting, match, *base, tick, buy, orderPriceKind, adjustTicks);
}

void CStopPLMgr::HandleOnServer(const PreOrderInfo& stop, const StopPLInstSetting& setting, const MatchRecord& match,
                                double base, bool buy, int orderPriceKind, int adjustTicks) {
  if (setting.stopProfitTicks <= 0 && setting.stopLossTicks <= 0)
    return;  // a dynamic distance alone has no server form
  ReqServerCondOrder request;
  request.entr_price_type = ServerPriceTypeCode(GetOrderPriceType(orderPriceKind, buy));
  // The closing order of a buy sells, so a positive adjustment of 2 becomes -2, a lower price.
  request.entr_adjust_step = buy ? -adjustTicks : adjustTicks;
  request.src_match_no = match.matchNo;
  PreOrderInfo order = stop;
  // Carries the bare base price; the distance travels apart in base_adjust_step, 10 for a buy's
  // profit of 10 ticks and -5 for its loss of 5.
  order.trigger.triggerPrice = base;
  order.trigger.triggerBasis = kStopPLLastPriceType;

  struct ServerStop {
    ReqServerCondOrder request;
    PreOrderInfo order;
    const char* logLine;
  };
  // Captured by value below, since the task may run after this method has returned.
  std::vector<ServerStop> stops;
  if (setting.stopProfitTicks > 0) {
    ServerStop profit{request, order, "处理服务器止盈单"};
    profit.request.delegate_type = "2";
    profit.request.base_adjust_step = buy ? setting.stopProfitTicks : -setting.stopProfitTicks;
    // Comparison 1 goes with a trigger above the base and 2 with one below, as in HandleLocally.
    profit.order.trigger.comparison = buy ? 1 : 2;
    stops.push_back(profit);
  }
  if (setting.stopLossTicks > 0) {
    ServerStop loss{request, order, "处理服务器处理止损单"};
    loss.request.delegate_type = "1";
    loss.request.base_adjust_step = buy ? -setting.stopLossTicks : setting.stopLossTicks;
    loss.order.trigger.comparison = buy ? 2 : 1;
    stops.push_back(loss);
  }
  // The 4074 exchanges block: the worker thread sends them, not the
  // broadcast thread that saw the match.
  CWorkThreadHandler::Instance().QueueTask([stops]() mutable {
    int sent = 0;
    for (ServerStop& s : stops) {
      Log(kMatchSource, s.logLine);
      RspAlmList answer;
      if (CTradeHandler::Instance().AddServerCondOrder(answer, s.request, s.order, 2) == 0) ++sent;
    }
    // Each successful 4074 tells the server stop-order windows itself
    // (group 57, message 3143); a failed one shows its own tip.
    Log(kMatchSource, "开始服务器止盈止损刷新广播");
    if (sent == 0) Log(kMatchSource, "服务器止盈止损单均未添加成功");
    Log(kMatchSource, "结束服务器止盈止损刷新广播");
  });
}

void CStopPLMgr::HandleLocally(PreOrderInfo stop, const StopPLInstSetting& setting, const MatchRecord& match,
                               double base, double tick, bool buy, int orderPriceKind, int adjustTicks) {
  PreOrderTrigger& t = stop.trigger;
  t.orderPriceType = GetOrderPriceType(orderPriceKind, buy);
  t.triggerBasis = kStopPLLastPriceType;
  t.positionIsLong = buy ? 1 : 0;
  t.slippageTicks = buy ? -adjustTicks : adjustTicks;
  // Set before the copies are made, so both orders carry the match number.
  SetRelateMatchNo(stop, match.matchNo);
  CPreOrderMgr& store = CPreOrderMgr::Instance();
  int added = 0;
  if (setting.stopProfitTicks > 0) {
    PreOrderInfo profit = stop;
    profit.kind = kPreOrderTakeProfit;
    // A buy at base 500 with 10 ticks of 0.02 triggers at 500.2.
    profit.trigger.triggerPrice = buy ? base + setting.stopProfitTicks * tick : base - setting.stopProfitTicks * tick;
    profit.trigger.comparison = buy ? 1 : 2;
    store.AddPreOrder(profit);
    ++added;
  }
  const short ticks = GetStopLossTicks(setting);
  if (ticks != 0) {
    PreOrderInfo loss = stop;
    loss.kind = kPreOrderStopLoss;
    // With loss 5 and dynamic 3 the same buy triggers at 3 ticks, 499.94; the two distances are
    // also kept apart as 499.9 and 499.94.
    loss.trigger.triggerPrice = buy ? base - ticks * tick : base + ticks * tick;
    loss.trigger.comparison = buy ? 2 : 1;
    loss.trigger.basePrice = base;
    loss.trigger.stopLossPrice = OffsetPrice(setting.stopLossTicks, base, buy, tick);
    loss.trigger.dynamicPrice = OffsetPrice(setting.dynamicTicks, base, buy, tick);
    store.AddPreOrder(loss);
    ++added;
  }
  QuoteRecord quote;
  quote.key = match.key;
  // Runs the cached quote at once, so a trigger the price has already passed need not wait for the
  // next broadcast.
  if (added > 0 && CQuoteCache::Instance().FindQuote(quote)) store.HandleRevQuotation(quote);
}
