/*
 * Holds the functions with which other code creates windows, so that callers need not know the
 * window classes. Install functions store them in one registry under its mutex; the Make and Open
 * functions copy what they need under the lock and call it afterwards. A null result means that
 * nothing installed produced a window.
 */
#include "client/shell/ServiceWindows.h"

#include <map>
#include <mutex>

namespace {
// Constructed on first use, so that a maker installed while the program's
// objects are being constructed finds it ready.
struct ServiceMakers {
  std::mutex lock;
  std::map<int, ServiceWindowMaker> byCommand;
  std::map<int, CommandWindowFactory> byRank;
  TemplateQueryFactory templateQueries;
  SettlementReportOpener settlementReport;
};
ServiceMakers& TheServiceMakers() {
  static ServiceMakers makers;
  return makers;
}
}  // namespace

void InstallServiceWindow(int commandId, const ServiceWindowMaker& maker) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byCommand[commandId] = maker;
}

void UninstallServiceWindow(int commandId) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byCommand.erase(commandId);
}

// Returns a copy, which stays usable after an uninstall; for an unknown command it is an empty
// function that the caller must test.
ServiceWindowMaker InstalledServiceWindow(int commandId) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byCommand.find(commandId);
  return it == m.byCommand.end() ? ServiceWindowMaker() : it->second;
}

void InstallCommandWindowFactory(int rank, const CommandWindowFactory& factory) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  // An empty factory removes its rank, so every entry in byRank can be called without a test.
  if (factory) m.byRank[rank] = factory;
  else m.byRank.erase(rank);
}

CWnd* MakeInstalledCommandWindow(int commandId, CWnd* mainWindow) {
  std::map<int, CommandWindowFactory> factories;
  {
    ServiceMakers& m = TheServiceMakers();
    std::lock_guard<std::mutex> g(m.lock);
    // The factories run on this copy without the lock. One that installs or looks up a maker would
    // otherwise block on the mutex, which is not recursive.
    factories = m.byRank;
  }
  // The map is ordered by rank: with ranks 1 and 5, the factory of 5 is asked only when that of 1
  // returns null.
  for (const auto& entry : factories)
    if (CWnd* window = entry.second(commandId, mainWindow)) return window;
  return nullptr;
}

void InstallTemplateQueryFactory(const TemplateQueryFactory& factory) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  // Installing an empty function takes the factory away again.
  m.templateQueries = factory;
}

CWnd* MakeTemplateQueryWindow(const std::string& queryId, const std::string& caption, CWnd* mainWindow) {
  TemplateQueryFactory factory;
  {
    ServiceMakers& m = TheServiceMakers();
    std::lock_guard<std::mutex> g(m.lock);
    factory = m.templateQueries;
  }
  return factory ? factory(queryId, caption, mainWindow) : nullptr;
}

void InstallSettlementReportOpener(const SettlementReportOpener& opener) {
  ServiceMakers& m = TheServiceMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.settlementReport = opener;
}

CWnd* OpenInstalledSettlementReport(CWnd* mainWindow) {
  SettlementReportOpener opener;
  {
    ServiceMakers& m = TheServiceMakers();
    std::lock_guard<std::mutex> g(m.lock);
    // Copied for the same reason as the factories, so the opener may use the registry itself.
    opener = m.settlementReport;
  }
  return opener ? opener(mainWindow) : nullptr;
}
