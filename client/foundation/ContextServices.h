#pragma once
// What the application context needs of the trade handling: the customer
// information query, the end of the worker, delayed-request and simulation
// threads and the worker's action queue. The client foundation sits below the
// trade handling, so the trade handling installs its own services here at the
// after-login start (InstallTradeServices). Before that, and in the tests of
// the folders below it, the calls are answered as by a client without a
// trading connection: the query fails (a test can set the answer), there is
// no thread to end (the simulated order path is ended through the
// simulator), and the queue keeps what it was given for a test to read.
#include <functional>
#include <string>
#include <vector>

#include "client/foundation/ActionPara.h"

// The fields of the customer-information answer (transaction 2012) that the
// context keeps.
struct CustInfoAnswer {
  std::string member_no;
  std::string member_id;
  std::string cust_abbr;
  std::string acct_no;
  std::string cust_id;
};

// Transaction 2012 with oper_flag 7 for the user; 0 on success with the answer
// filled, a non-zero code otherwise. Display mode 2 shows a tip only when the
// request fails.
int QueryCustInfoFor(const std::string& userId, CustInfoAnswer& answer, int displayMode);

// Tell the worker thread and the delayed-request thread to end; neither waits.
void EndWorkerThread();
void EndDelayReqThread();
// Tell the simulated order path and the offline broadcast receiver to end;
// neither waits.
void EndSimOrderThread();
void EndSimBroadcastReceiver();

// Queues an action for the worker thread and returns at once.
void QueueWorkerAction(const ActionPara& action);

// The trade handling's own services.
struct TradeServiceHooks {
  std::function<int(const std::string& userId, CustInfoAnswer& answer, int displayMode)> queryCustInfo;
  std::function<void()> endWorker, endDelayReq, endSimOrder, endSimReceiver;
  std::function<void(const ActionPara&)> queueWorkerAction;
};
void InstallTradeServices(const TradeServiceHooks& hooks);
// Back to the answers of a client without a trading connection.
void UninstallTradeServices();

// What was asked while no trade services were installed, and what it answers.
struct ContextServicesRecorder {
  static void SetCustInfoAnswer(int result, const CustInfoAnswer& answer);
  static int CustInfoQueries();
  static std::string LastCustInfoUser();
  // Names of the threads told to end, in call order.
  static std::vector<std::string> EndedThreads();
  static std::vector<ActionPara> QueuedActions();
  static void Reset();
};
