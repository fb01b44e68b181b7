// The after-login start: the caches of business data from the login answer
// (or their own queries), the timer manager, the broadcast receiver and its
// connection, the serial seed and the trade handling's threads; and the
// services the application context calls to query and to end them.
#include "client/business/CityInfoMgr.h"
#include "client/business/CodeTableMgr.h"
#include "client/business/FareMgr.h"
#include "client/business/HisMatchNo.h"
#include "client/business/InstMgr.h"
#include "client/business/MenuMgr.h"
#include "client/business/PreOrderMgr.h"
#include "client/business/QueryModes.h"
#include "client/business/StopPLMgr.h"
#include "client/business/StorInfoMgr.h"
#include "client/business/VarietyTables.h"
#include "client/foundation/AppContext.h"
#include "client/foundation/Simulator.h"
#include "client/trade/BroadcastHandler.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/SimOrderPath.h"
#include "client/trade/TradeHandler.h"
#include "client/trade/WorkThreadHandler.h"
#include "utility/VeltraTimer.h"

namespace {

// The re-query delay, the timer tick and the longest wait for a thread of
// the simulation to end.
constexpr int kDelayReqMs = 700;
constexpr unsigned long kTimerTickSeconds = 1;
constexpr int kThreadJoinMs = 3000;
// The customer-information query of the context (2012, for the user).
constexpr int kCustInfoOperFlag = 7;

// A list of the login answer, or none when it is empty (the cache then
// fetches its table itself or reads its cache file).
const ArrayListMsg* ListOrNone(const ArrayListMsg& list) { return list.size() > 0 ? &list : nullptr; }

int QueryCustInfo(const std::string& userId, CustInfoAnswer& answer, int displayMode) {
  ReqQueryCustInfo req;
  req.oper_flag = kCustInfoOperFlag;
  req.acct_no = userId;
  RspCustInfo rsp;
  const int outcome = CTradeHandler::Instance().QueryCustInfo(rsp, req, displayMode);
  if (outcome == 0) {
    answer.member_no = rsp.member_no;
    answer.member_id = rsp.member_id;
    answer.cust_abbr = rsp.cust_abbr;
    answer.acct_no = rsp.acct_no;
    answer.cust_id = rsp.cust_id;
  }
  return outcome;
}

void EndThreadBase(CThreadBase& thread) {
  thread.EndThread();
  thread.WaitFor(kThreadJoinMs);
}

}  // namespace

void InstallTradeHandlingServices() {
  TradeServiceHooks hooks;
  hooks.queryCustInfo = &QueryCustInfo;
  hooks.endWorker = [] {
    // Broadcasts first: they feed the caches and queue work for the worker.
    CBroadcastHandler::Instance().Close();
    CWorkThreadHandler::Instance().Stop();
    // Woken by the stop, the timer thread is joined, not left running.
    CVeltraTimerMgrImp* timers = CSingleton<CVeltraTimerMgrImp>::Instance();
    timers->Stop();
    if (!timers->WaitFor(kThreadJoinMs)) TradeLog("InstallTradeHandlingServices", "定时器线程未能在限时内结束");
  };
  hooks.endDelayReq = [] { CDelayReqHandler::Instance().Stop(); };
  hooks.endSimOrder = [] { EndThreadBase(COrderHandlerSim::Instance()); };
  hooks.endSimReceiver = [] { EndThreadBase(CBroadcastReciver::Instance()); };
  hooks.queueWorkerAction = [](const ActionPara& action) { CWorkThreadHandler::Instance().AddAction(action); };
  InstallTradeServices(hooks);
}

void CTradeHandler::InitAfterLogin(const RspLogin& login) {
  InstallTradeHandlingServices();
  CCodeTableMgr::Instance().Load(ListOrNone(login.alm_code_table_list));
  CVarietyMgr::GetInstance().Load(ListOrNone(login.alm_variety_list));
  LoadSubstituteVarieties();
  CInstMgr::Instance().Load(ListOrNone(login.alm_prod_code_list));
  CInstListMgr::Instance().Reload();
  CSGEFareMgr::Instance().LoadFareRates();

  CVeltraTimerMgrImp* timers = CSingleton<CVeltraTimerMgrImp>::Instance();
  timers->Init(kTimerTickSeconds);
  timers->Start();

  CAppContext::Instance().SetDeliveryQuota(login.alm_delivery_quota);
  CPreOrderMgr::Instance().Start();
  // The stop settings and today's tipped matches of an earlier run: without
  // them a restart would leave new positions unprotected and tip again.
  CStopPLMgr::Instance().LoadSettings();
  CHisMatchNo::Instance().LoadHistory();
  CMenuMgr::GetInstance().Initialize(login.alm_menu_info);
  CQueryModeMgr::GetInstance().Load(login.alm_query_list);
  CStorInfoMgr::GetInstance().Reload();
  CCityInfoMgr::Instance().Load(&login.alm_city_code_list);

  // Simulated order notices reach the same handlers as broadcasts.
  CSimulator::SetSink([](const SimBroadcast& b) { CBroadcastHandler::Instance().DispatchSimulated(b); });
  CBroadcastHandler::Instance().Regist();
  std::string error;
  CCommHandler::Instance().SubscribeYC(error);

  InitSerialSeed();
  CDelayReqHandler::Instance().Start(kDelayReqMs);
  CDelayReqHandler::Instance().RequestAllQueries();
  CWorkThreadHandler::Instance().BeginThread();
  CBroadcastReciver::Instance().BeginThread();
}
