/*
 * Answers the customer query from a preset result and records what callers asked for, so that it
 * can be read back later. The service functions and the static accessors share the globals below,
 * and one mutex guards each access to them. Queued actions are only stored here, in call order,
 * until Reset empties them.
 */
#include "client/trade/ContextServices.h"

#include <mutex>

#include "client/trade/SimOrderPath.h"

namespace {
std::mutex g_lock;
int g_result = -1;  // no trading connection in this build
CustInfoAnswer g_answer;
int g_queries = 0;
std::string g_lastUser;
std::vector<std::string> g_ended;
std::vector<ActionPara> g_actions;

void Ended(const char* name)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_ended.push_back(name);
}
}  // namespace

int QueryCustInfoFor(const std::string& userId, CustInfoAnswer& answer, int /*displayMode*/)
{
    std::lock_guard<std::mutex> g(g_lock);
    ++g_queries;
    g_lastUser = userId;
    // On a non-zero result the caller's record is left untouched, though the query still counts
    // and its user is kept.
    if (g_result == 0)
        answer = g_answer;
    return g_result;
}

void EndWorkerThread() { Ended("worker"); }
void EndDelayReqThread() { Ended("delayreq"); }
void EndSimOrderThread()
{
    // Called before Ended takes g_lock, so the lock is not held while the order path is told to
    // end.
    COrderHandlerSim::Instance().EndThread();
    Ended("simorder");
}
void EndSimBroadcastReceiver() { Ended("simreceiver"); }

void QueueWorkerAction(const ActionPara& action)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_actions.push_back(action);
}

void ContextServicesStandIn::SetCustInfoAnswer(int result, const CustInfoAnswer& answer)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_result = result;
    g_answer = answer;
}
int ContextServicesStandIn::CustInfoQueries() { std::lock_guard<std::mutex> g(g_lock); return g_queries; }
std::string ContextServicesStandIn::LastCustInfoUser() { std::lock_guard<std::mutex> g(g_lock); return g_lastUser; }
// The returned copy is made before the guard releases the lock.
std::vector<std::string> ContextServicesStandIn::EndedThreads() { std::lock_guard<std::mutex> g(g_lock); return g_ended; }
std::vector<ActionPara> ContextServicesStandIn::QueuedActions() { std::lock_guard<std::mutex> g(g_lock); return g_actions; }
void ContextServicesStandIn::Reset()
{
    std::lock_guard<std::mutex> g(g_lock);
    g_result = -1;
    g_answer = CustInfoAnswer();
    g_queries = 0;
    g_lastUser.clear();
    g_ended.clear();
    g_actions.clear();
}
