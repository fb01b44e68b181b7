/*
 * Connects the business data layer to the code beneath it, which reaches these caches through
 * registered functions. One installer registers the constructors of the shared objects, the other
 * fills a set of hooks and hands it over in one call. Two of the hooks take the login answer:
 * LoadTables passes its lists to the table caches, and StartServices starts or fills the managers
 * that work on top. The remaining hooks mostly forward to one object or text function each.
 */
#include "client/business/BusinessGlobals.h"

#include "client/business/CityInfoMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/CodeTexts.h"
#include "client/business/CustPosiCache.h"
#include "client/business/FareMgr.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/OrderHandler.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/PriceText.h"
#include "client/business/QueryModes.h"
#include "client/business/QuoteCache.h"
#include "client/business/StopPLMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/SystemParamMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/GlobalObjects.h"
#include "client/messages/MsgLogin.h"
#include "client/messages/MsgUserInfo.h"
#include "client/trade/BusinessServices.h"

void InstallBusinessGlobalObjects() {
  // The returned reference is dropped, since Instance() is called here only to bring the object
  // into being. The string pairs the lambda with its place in the construction order, so keep it
  // in step with the name used there.
  SetGlobalObjectConstructor("CSystemParamMgr", [] { CSystemParamMgr::Instance(); });
  SetGlobalObjectConstructor("CCodeTableMgr", [] { CCodeTableMgr::Instance(); });
  SetGlobalObjectConstructor("CSGEFareMgr", [] { CSGEFareMgr::Instance(); });
  SetGlobalObjectConstructor("CInstMgr", [] { CInstMgr::Instance(); });
  SetGlobalObjectConstructor("CInstListMgr", [] { CInstListMgr::Instance(); });
  SetGlobalObjectConstructor("CQuoteCache", [] { CQuoteCache::Instance(); });
}

namespace {

// A list of the login answer, or none when it is empty (the cache then
// fetches its table itself or reads its cache file).
const ArrayListMsg* ListOrNone(const ArrayListMsg& list) { return list.size() > 0 ? &list : nullptr; }

// The pointers passed on refer to lists inside `login`, so they hold good only as long as the
// login answer does.
void LoadTables(const RspLogin& login) {
  CCodeTableMgr::Instance().Load(ListOrNone(login.alm_code_table_list));
  CVarietyMgr::GetInstance().Load(ListOrNone(login.alm_variety_list));
  // Like Reload and LoadFareRates below, this call is given nothing of the login answer.
  LoadSubstituteVarieties();
  CInstMgr::Instance().Load(ListOrNone(login.alm_prod_code_list));
  CInstListMgr::Instance().Reload();
  CSGEFareMgr::Instance().LoadFareRates();
}

void StartServices(const RspLogin& login) {
  CPreOrderMgr::Instance().Start();
  // The stop settings of an earlier run: without them a restart would leave
  // new positions unprotected.
  CStopPLMgr::Instance().LoadSettings();
  CMenuMgr::GetInstance().Initialize(login.alm_menu_info);
  CQueryModeMgr::GetInstance().Load(login.alm_query_list);
  // Must run before the city load: CCityInfoMgr keeps a city only if an entry of this list names
  // its code, so with an empty list every city would be dropped.
  CStorInfoMgr::GetInstance().Reload();
  // Needs no ListOrNone, because the base class's Load treats an empty list like a null one.
  CCityInfoMgr::Instance().Load(&login.alm_city_code_list);
}

}  // namespace

void InstallBusinessServices() {
  // The lambdas capture nothing and look up their object at each call, so installing the hooks
  // does not itself touch the caches.
  BusinessServiceHooks h;
  h.loadTables = &LoadTables;
  h.startServices = &StartServices;

  h.quotation = [](const CPairPacket& packet) { CQuoteCache::Instance().HandleQuotation(packet); };
  h.deliveryQuote = [](const DeliveryQuoteLots& lots) { CQuoteCache::Instance().HandleDeliveryQuote(lots); };
  // One state change has two receivers. The quote cache gets the whole record first, then the
  // pre-orders get just the instrument id and trade state.
  h.instState = [](const InstStateInfo& state) {
    CQuoteCache::Instance().HandleInstState(state);
    CPreOrderMgr::Instance().HandleRevInstStateUpdate(state.instID, state.tradeState);
  };
  h.priceLimitState = [](double price, const InstKey& key) {
    return CQuoteCache::Instance().GetPriceLimitState(price, key);
  };

  h.shouldApplyOrderUpdate = [](const std::string& localOrderNo, const std::string& status) {
    return COrderHandler::Instance().ShouldApplyOrderUpdate(localOrderNo, status);
  };
  h.addOrUpdateOrder = [](const OrderRecord& order) { COrderHandler::Instance().AddOrUpdateOrder(order); };
  h.hasOrder = [](const std::string& localOrderNo) { return COrderHandler::Instance().HasOrder(localOrderNo); };
  h.findOrderByOrderNo = [](OrderRecord& probe) { return COrderHandler::Instance().FindOrderByOrderNo(probe); };
  h.cancelOrder = [](const OrderCancelRecord& cancel) { COrderHandler::Instance().CancelOrder(cancel); };
  h.hasMatch = [](const std::string& matchNo, const std::string& orderNo) {
    return COrderHandler::Instance().HasMatch(matchNo, orderNo);
  };
  h.addMatch = [](const MatchRecord& match) { COrderHandler::Instance().AddMatch(match); };
  h.clearBook = [] { COrderHandler::Instance().Clear(); };
  // Goes to the stop settings and not to the order book; addMatch above is the hook that records a
  // match.
  h.openPositionMatch = [](const MatchRecord& match) { CStopPLMgr::Instance().HandleOpenPosiMatch(match); };

  h.userInfo = [](const RspUserInfo& answer, const ReqUserInfo& request) {
    CCustPosiCache::Instance().HandleUserInfo(answer, request);
  };

  // The pre-order hooks from here on name a pre-order by its id and pass the manager's answer back
  // unchanged, so the decision on a claim or a state stays in CPreOrderMgr.
  h.claimPreOrder = [](int id) { return CPreOrderMgr::Instance().ClaimPreOrder(id); };
  h.claimForTrigger = [](int id) { return CPreOrderMgr::Instance().ClaimForTrigger(id); };
  h.releaseClaim = [](int id) { return CPreOrderMgr::Instance().ReleaseClaim(id); };
  h.onSendRefused = [](int id) { return CPreOrderMgr::Instance().OnSendRefused(id); };
  h.findPreOrder = [](PreOrderInfo& out, int id) { return CPreOrderMgr::Instance().FindPreOrder(out, id); };
  h.stopOrderToSend = [](PreOrderInfo& out, int id) { return CPreOrderMgr::Instance().GetStopOrderToSend(out, id); };
  h.setPreOrderState = [](int id, int state) { return CPreOrderMgr::Instance().SetPreOrderState(id, state); };
  h.notifyPreOrderChange = [](int id, int changeCode) {
    CPreOrderMgr::Instance().NotifyPreOrderChange(id, changeCode);
  };
  h.removeSiblingStopOrder = [](const PreOrderInfo& sent) { CPreOrderMgr::Instance().RemoveSiblingStopOrder(sent); };
  h.clearSavedPreOrders = [] { CPreOrderMgr::Instance().ClearSavedPreOrders(); };

  // These text functions are stored directly, so a change to their parameters has to fit the
  // hook's type as well.
  h.instPrice = &FormatInstPrice;
  h.instPricePlain = &FormatInstPricePlain;
  h.orderPrice = &FormatOrderPrice;
  h.orderConfirm = &FormatOrderConfirm;
  h.tradeTypeName = &GetTradeTypeName;
  // The unit comes back through the reference, and the result tells whether the instrument was
  // found; check it before using the unit.
  h.measureUnit = [](const std::string& instId, double& unit) {
    return CInstMgr::Instance().GetMeasureUnit(instId, unit);
  };
  // Hands over the whole set, so a new hook has to be assigned above this line.
  InstallBusinessServiceHooks(h);
}
