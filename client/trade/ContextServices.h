#pragma once
// What the application context needs of the trade handling: the customer
// information query, the end of the worker and delayed-request threads and
// the worker's action queue. Until the trade handler's threads are built this
// is a stand-in: the query fails as a client without a trading connection
// would (a test can set the answer), the threads have nothing to end and the
// queue keeps what it was given so that a test can read it. The real trade
// handling replaces the stand-in in place; callers do not change.
#include <string>
#include <vector>

#include "client/trade/ActionPara.h"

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

// What the stand-in was asked and what it answers.
struct ContextServicesStandIn {
    static void SetCustInfoAnswer(int result, const CustInfoAnswer& answer);
    static int CustInfoQueries();
    static std::string LastCustInfoUser();
    // Names of the threads told to end, in call order.
    static std::vector<std::string> EndedThreads();
    static std::vector<ActionPara> QueuedActions();
    static void Reset();
};
