/*
 * Passes the context's requests to the trade handling when its services are installed, and answers
 * them from recorded state when they are not. Each request first takes a copy of its hook through
 * Installed; a filled copy is run, otherwise the request is counted or stored for
 * ContextServicesRecorder to read back. Ends of threads are recorded in both cases. One mutex
 * guards hooks and recorded state alike, and it is not held while a hook runs.
 */
#include "client/foundation/ContextServices.h"

#include <mutex>

#include "client/foundation/Simulator.h"

namespace {
std::mutex g_lock;
TradeServiceHooks g_hooks;  // under g_lock
bool g_installed = false;

// The installed service, or none (then the recorder answers).
template <class Member>
Member Installed(Member TradeServiceHooks::*member) {
  // Returns a copy, so the lock is released before the hook runs; a hook that itself called
  // QueueWorkerAction would otherwise deadlock on this non-recursive mutex. A member left empty in
  // the hooks counts as not installed.
  std::lock_guard<std::mutex> g(g_lock);
  return g_installed ? g_hooks.*member : Member();
}
int g_result = -1;  // no trading connection in this build
CustInfoAnswer g_answer;
int g_queries = 0;
std::string g_lastUser;
std::vector<std::string> g_ended;
std::vector<ActionPara> g_actions;

void Ended(const char* name) {
  std::lock_guard<std::mutex> g(g_lock);
  g_ended.push_back(name);
}
}  // namespace

void InstallTradeServices(const TradeServiceHooks& hooks) {
  std::lock_guard<std::mutex> g(g_lock);
  g_hooks = hooks;
  g_installed = true;
}

void UninstallTradeServices() {
  // A call that took its copy earlier can still run the old hook after this returns, so what a
  // hook captures must outlive such calls.
  std::lock_guard<std::mutex> g(g_lock);
  g_hooks = TradeServiceHooks();
  g_installed = false;
}

int QueryCustInfoFor(const std::string& userId, CustInfoAnswer& answer, int displayMode) {
  if (const auto query = Installed(&TradeServiceHooks::queryCustInfo)) return query(userId, answer, displayMode);
  std::lock_guard<std::mutex> g(g_lock);
  ++g_queries;
  g_lastUser = userId;
  // On a failing code the caller's answer stays untouched.
  if (g_result == 0) answer = g_answer;
  return g_result;
}

// Each end runs the installed service, which stops and joins its thread,
// and is recorded either way.
void EndWorkerThread() {
  if (const auto end = Installed(&TradeServiceHooks::endWorker)) end();
  Ended("worker");
}
void EndDelayReqThread() {
  if (const auto end = Installed(&TradeServiceHooks::endDelayReq)) end();
  Ended("delayreq");
}
void EndSimOrderThread() {
  if (const auto end = Installed(&TradeServiceHooks::endSimOrder)) end();
  else CSimulator::StopOrderPath();
  Ended("simorder");
}
void EndSimBroadcastReceiver() {
  if (const auto end = Installed(&TradeServiceHooks::endSimReceiver)) end();
  Ended("simreceiver");
}

void QueueWorkerAction(const ActionPara& action) {
  if (const auto queue = Installed(&TradeServiceHooks::queueWorkerAction)) {
    queue(action);
    return;
  }
  std::lock_guard<std::mutex> g(g_lock);
  g_actions.push_back(action);
}

void ContextServicesRecorder::SetCustInfoAnswer(int result, const CustInfoAnswer& answer) {
  std::lock_guard<std::mutex> g(g_lock);
  g_result = result;
  g_answer = answer;
}
int ContextServicesRecorder::CustInfoQueries() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_queries;
}
std::string ContextServicesRecorder::LastCustInfoUser() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_lastUser;
}
std::vector<std::string> ContextServicesRecorder::EndedThreads() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_ended;
}
std::vector<ActionPara> ContextServicesRecorder::QueuedActions() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_actions;
}
void ContextServicesRecorder::Reset() {
  // Installed hooks stay in place.
  std::lock_guard<std::mutex> g(g_lock);
  g_result = -1;
  g_answer = CustInfoAnswer();
  g_queries = 0;
  g_lastUser.clear();
  g_ended.clear();
  g_actions.clear();
}
