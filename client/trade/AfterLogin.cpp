// The after-login start: the caches of business data from the login answer
// (or their own queries; the business data installs how), the timer manager, the broadcast receiver and its
// connection, the serial seed and the trade handling's threads; and the
// services the application context calls to query and to end them.
#include "client/foundation/AppContext.h"
#include "client/foundation/Simulator.h"
#include "client/trade/BroadcastHandler.h"
#include "client/trade/BusinessServices.h"
#include "client/foundation/ContextServices.h"
#include "client/trade/DelayReqHandler.h"
#include "client/trade/HisMatchNo.h"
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
  business::LoadTables(login);

  CVeltraTimerMgrImp* timers = CSingleton<CVeltraTimerMgrImp>::Instance();
  timers->Init(kTimerTickSeconds);
  timers->Start();

  CAppContext::Instance().SetDeliveryQuota(login.alm_delivery_quota);
  // The pre-orders, the stop settings, the menu, the query modes, the
  // warehouses and the cities; and today's tipped matches of an earlier run:
  // without them a restart would tip again.
  business::StartServices(login);
  CHisMatchNo::Instance().LoadHistory();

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
