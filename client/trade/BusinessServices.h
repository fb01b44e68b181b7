#pragma once
// What the trade handling asks of the business data above it: the caches to
// fill from the login answer, the quote cache, order book, pre-orders and
// stop settings that the broadcasts and the customer query feed, the
// pre-orders the worker sends, and the price, weight and trade-type texts of
// its tips. The business data installs its own services at start
// (InstallBusinessServices); until then, and in the tests of this folder that
// install none, each call does nothing and answers as an empty book and an
// empty store would: no order, no match, no pre-order, an update applies, a
// price within its limits, a price in plain digits.
#include <functional>
#include <string>

#include "client/trade/BroadcastRecords.h"
#include "client/trade/PreOrderInfo.h"
#include "client/trade/TradeRecords.h"

struct RspLogin;
struct RspUserInfo;
struct ReqUserInfo;
class CPairPacket;

struct BusinessServiceHooks {
  // After login: the server tables (before the timer manager starts) and
  // the services that run on them (after it).
  std::function<void(const RspLogin&)> loadTables, startServices;

  // The broadcasts' quotes and instrument states.
  std::function<void(const CPairPacket&)> quotation;
  std::function<void(const DeliveryQuoteLots&)> deliveryQuote;
  std::function<void(const InstStateInfo&)> instState;
  // -1 below the lower limit, 1 above the upper one, 0 within.
  std::function<int(double price, const InstKey& key)> priceLimitState;

  // The order book.
  std::function<bool(const std::string& localOrderNo, const std::string& status)> shouldApplyOrderUpdate;
  std::function<void(const OrderRecord&)> addOrUpdateOrder;
  std::function<bool(const std::string& localOrderNo)> hasOrder;
  std::function<bool(OrderRecord& probe)> findOrderByOrderNo;
  std::function<void(const OrderCancelRecord&)> cancelOrder;
  std::function<bool(const std::string& matchNo, const std::string& orderNo)> hasMatch;
  std::function<void(const MatchRecord&)> addMatch;
  std::function<void()> clearBook;
  // A new deferred opening match of this client (the stop settings).
  std::function<void(const MatchRecord&)> openPositionMatch;

  // The position and fund cache takes each customer-query answer.
  std::function<void(const RspUserInfo&, const ReqUserInfo&)> userInfo;

  // The pre-order store.
  std::function<bool(int id)> claimPreOrder, claimForTrigger, releaseClaim, onSendRefused;
  std::function<bool(PreOrderInfo&out, int id)> findPreOrder, stopOrderToSend;
  std::function<bool(int id, int state)> setPreOrderState;
  std::function<void(int id, int changeCode)> notifyPreOrderChange;
  std::function<void(const PreOrderInfo& sent)> removeSiblingStopOrder;
  std::function<void()> clearSavedPreOrders;

  // Texts of the tips.
  std::function<std::string(double value, const std::string&instId)> instPrice, instPricePlain;
  std::function<std::string(const OrderParam&)> orderPrice, orderConfirm;
  std::function<std::string(const TradeType&)> tradeTypeName;
  // The weight of one lot of the instrument; false when it is not known.
  std::function<bool(const std::string& instId, double& unit)> measureUnit;
};

void InstallBusinessServiceHooks(const BusinessServiceHooks& hooks);
// Back to the answers of an empty book and store.
void UninstallBusinessServiceHooks();
// Calls of the services, with the answers of an empty book and store when
// none is installed.
namespace business {
void LoadTables(const RspLogin& login);
void StartServices(const RspLogin& login);
void Quotation(const CPairPacket& packet);
void DeliveryQuote(const DeliveryQuoteLots& lots);
void InstState(const InstStateInfo& state);
int PriceLimitState(double price, const InstKey& key);
bool ShouldApplyOrderUpdate(const std::string& localOrderNo, const std::string& status);
void AddOrUpdateOrder(const OrderRecord& order);
bool HasOrder(const std::string& localOrderNo);
bool FindOrderByOrderNo(OrderRecord& probe);
void CancelOrder(const OrderCancelRecord& cancel);
bool HasMatch(const std::string& matchNo, const std::string& orderNo);
void AddMatch(const MatchRecord& match);
void ClearBook();
void OpenPositionMatch(const MatchRecord& match);
void UserInfo(const RspUserInfo& answer, const ReqUserInfo& request);
bool ClaimPreOrder(int id);
bool ClaimForTrigger(int id);
bool ReleaseClaim(int id);
bool OnSendRefused(int id);
bool FindPreOrder(PreOrderInfo& out, int id);
bool StopOrderToSend(PreOrderInfo& out, int id);
bool SetPreOrderState(int id, int state);
void NotifyPreOrderChange(int id, int changeCode);
void RemoveSiblingStopOrder(const PreOrderInfo& sent);
void ClearSavedPreOrders();
std::string InstPrice(double value, const std::string& instId);
std::string InstPricePlain(double value, const std::string& instId);
std::string OrderPrice(const OrderParam& order);
std::string OrderConfirm(const OrderParam& order);
std::string TradeTypeName(const TradeType& tradeType);
bool MeasureUnit(const std::string& instId, double& unit);
}  // namespace business
