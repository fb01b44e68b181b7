/*
 * Lets the trade code call the order book, the pre-orders, the quotes and the price formatting
 * without depending on their implementation. Each function in the business namespace takes a copy
 * of its hook from the one installed set and calls it; with no hook, a command does nothing and a
 * query returns a fixed default. Hooks must be installed before the first call that matters, since
 * calls made earlier are not kept or repeated. One lock guards the set, and it is not held while a
 * hook runs.
 */
#include "client/trade/BusinessServices.h"

#include <cstdio>
#include <mutex>

namespace {
// The installed services and their lock, built on first use: a test
// support file installs them while the program's objects are constructed.
struct Installation {
  std::mutex lock;
  BusinessServiceHooks hooks;  // under lock
};
Installation& Current() {
  // Initialization of a local static is thread-safe, so two threads making the first call still
  // share one installation.
  static Installation installation;
  return installation;
}

// A copy of the installed service, empty when none is.
template <class Member>
Member Installed(Member BusinessServiceHooks::*member) {
  Installation& current = Current();
  std::lock_guard<std::mutex> g(current.lock);
  // The return value is copied before the guard lets go. The service then runs unlocked, so it may
  // call other business functions or change the installation, and a call already under way
  // finishes on its copy even after an uninstall.
  return current.hooks.*member;
}

// A price without an instrument's decimals: as the client writes an unknown
// instrument's price.
std::string PlainPrice(double value) {
  char text[64];
  // Two decimals: 3.456 becomes "3.46" and 12 becomes "12.00". The size limit cuts an extremely
  // large value short instead of overrunning the buffer.
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}
}  // namespace

void InstallBusinessServiceHooks(const BusinessServiceHooks& hooks) {
  Installation& current = Current();
  std::lock_guard<std::mutex> g(current.lock);
  // Replaces the whole set: a hook left empty in the argument is removed, not kept from the
  // earlier installation.
  current.hooks = hooks;
}

void UninstallBusinessServiceHooks() {
  Installation& current = Current();
  std::lock_guard<std::mutex> g(current.lock);
  // An empty set puts every function back to its default.
  current.hooks = BusinessServiceHooks();
}

namespace business {

void LoadTables(const RspLogin& login) {
  if (const auto service = Installed(&BusinessServiceHooks::loadTables)) service(login);
}
void StartServices(const RspLogin& login) {
  if (const auto service = Installed(&BusinessServiceHooks::startServices)) service(login);
}
void Quotation(const CPairPacket& packet) {
  // The pattern of all commands here: the copy lives for the length of the if statement, and an
  // empty one is skipped silently.
  if (const auto service = Installed(&BusinessServiceHooks::quotation)) service(packet);
}
void DeliveryQuote(const DeliveryQuoteLots& lots) {
  if (const auto service = Installed(&BusinessServiceHooks::deliveryQuote)) service(lots);
}
void InstState(const InstStateInfo& state) {
  if (const auto service = Installed(&BusinessServiceHooks::instState)) service(state);
}
int PriceLimitState(double price, const InstKey& key) {
  const auto service = Installed(&BusinessServiceHooks::priceLimitState);
  // Without a service the state is 0 for any price.
  return service ? service(price, key) : 0;
}
bool ShouldApplyOrderUpdate(const std::string& localOrderNo, const std::string& status) {
  const auto service = Installed(&BusinessServiceHooks::shouldApplyOrderUpdate);
  // The default is true, unlike the other yes-or-no questions here: with no service to compare
  // states, each order notice is applied rather than lost.
  return service ? service(localOrderNo, status) : true;
}
void AddOrUpdateOrder(const OrderRecord& order) {
  if (const auto service = Installed(&BusinessServiceHooks::addOrUpdateOrder)) service(order);
}
bool HasOrder(const std::string& localOrderNo) {
  const auto service = Installed(&BusinessServiceHooks::hasOrder);
  // Answering false makes the broadcast handler treat a cancellation as the first notice of its
  // order and list it.
  return service ? service(localOrderNo) : false;
}
bool FindOrderByOrderNo(OrderRecord& probe) {
  const auto service = Installed(&BusinessServiceHooks::findOrderByOrderNo);
  // Without a service the probe is left as the caller filled it, so the result must be checked
  // before its fields are used.
  return service ? service(probe) : false;
}
void CancelOrder(const OrderCancelRecord& cancel) {
  if (const auto service = Installed(&BusinessServiceHooks::cancelOrder)) service(cancel);
}
bool HasMatch(const std::string& matchNo, const std::string& orderNo) {
  const auto service = Installed(&BusinessServiceHooks::hasMatch);
  // With no book every match counts as new, so repeated notices are not filtered out.
  return service ? service(matchNo, orderNo) : false;
}
void AddMatch(const MatchRecord& match) {
  if (const auto service = Installed(&BusinessServiceHooks::addMatch)) service(match);
}
void ClearBook() {
  if (const auto service = Installed(&BusinessServiceHooks::clearBook)) service();
}
void OpenPositionMatch(const MatchRecord& match) {
  if (const auto service = Installed(&BusinessServiceHooks::openPositionMatch)) service(match);
}
void UserInfo(const RspUserInfo& answer, const ReqUserInfo& request) {
  if (const auto service = Installed(&BusinessServiceHooks::userInfo)) service(answer, request);
}
bool ClaimPreOrder(int id) {
  const auto service = Installed(&BusinessServiceHooks::claimPreOrder);
  // Without a service no claim is granted; the same holds for ClaimForTrigger. A caller must take
  // false as not being the owner of the pre-order.
  return service ? service(id) : false;
}
bool ClaimForTrigger(int id) {
  const auto service = Installed(&BusinessServiceHooks::claimForTrigger);
  return service ? service(id) : false;
}
bool ReleaseClaim(int id) {
  const auto service = Installed(&BusinessServiceHooks::releaseClaim);
  return service ? service(id) : false;
}
bool OnSendRefused(int id) {
  const auto service = Installed(&BusinessServiceHooks::onSendRefused);
  return service ? service(id) : false;
}
bool FindPreOrder(PreOrderInfo& out, int id) {
  const auto service = Installed(&BusinessServiceHooks::findPreOrder);
  // On false from a missing service, out has not been written; StopOrderToSend behaves alike.
  return service ? service(out, id) : false;
}
bool StopOrderToSend(PreOrderInfo& out, int id) {
  const auto service = Installed(&BusinessServiceHooks::stopOrderToSend);
  return service ? service(out, id) : false;
}
bool SetPreOrderState(int id, int state) {
  const auto service = Installed(&BusinessServiceHooks::setPreOrderState);
  return service ? service(id, state) : false;
}
void NotifyPreOrderChange(int id, int changeCode) {
  if (const auto service = Installed(&BusinessServiceHooks::notifyPreOrderChange)) service(id, changeCode);
}
void RemoveSiblingStopOrder(const PreOrderInfo& sent) {
  if (const auto service = Installed(&BusinessServiceHooks::removeSiblingStopOrder)) service(sent);
}
void ClearSavedPreOrders() {
  if (const auto service = Installed(&BusinessServiceHooks::clearSavedPreOrders)) service();
}
std::string InstPrice(double value, const std::string& instId) {
  const auto service = Installed(&BusinessServiceHooks::instPrice);
  // The fallback ignores the instrument and writes two decimals, so prices still appear before the
  // instrument tables can supply their own format.
  return service ? service(value, instId) : PlainPrice(value);
}
std::string InstPricePlain(double value, const std::string& instId) {
  const auto service = Installed(&BusinessServiceHooks::instPricePlain);
  return service ? service(value, instId) : PlainPrice(value);
}
std::string OrderPrice(const OrderParam& order) {
  const auto service = Installed(&BusinessServiceHooks::orderPrice);
  // The fallback looks at the order's price alone and at none of its other fields.
  return service ? service(order) : PlainPrice(order.price);
}
std::string OrderConfirm(const OrderParam& order) {
  const auto service = Installed(&BusinessServiceHooks::orderConfirm);
  // An empty text leaves the confirmation part out of the order error tip.
  return service ? service(order) : std::string();
}
std::string TradeTypeName(const TradeType& tradeType) {
  const auto service = Installed(&BusinessServiceHooks::tradeTypeName);
  // With an empty name the match tip still shows the trade type's label, followed by nothing.
  return service ? service(tradeType) : std::string();
}
bool MeasureUnit(const std::string& instId, double& unit) {
  const auto service = Installed(&BusinessServiceHooks::measureUnit);
  // False without a service leaves unit untouched, so the caller must not calculate with it unless
  // it set a value beforehand.
  return service ? service(instId, unit) : false;
}
}  // namespace business
