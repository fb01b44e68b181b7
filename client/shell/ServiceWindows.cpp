#include "client/shell/ServiceWindows.h"

#include <map>
#include <mutex>

namespace {
// Constructed on first use, so that a maker installed while the program's
// objects are being constructed finds it ready.
struct Makers {
  std::mutex lock;
  std::map<int, ServiceWindowMaker> byCommand;
};
Makers& TheMakers() {
  static Makers makers;
  return makers;
}
}  // namespace

void InstallServiceWindow(int commandId, const ServiceWindowMaker& maker) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byCommand[commandId] = maker;
}

void UninstallServiceWindow(int commandId) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byCommand.erase(commandId);
}

ServiceWindowMaker InstalledServiceWindow(int commandId) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byCommand.find(commandId);
  return it == m.byCommand.end() ? ServiceWindowMaker() : it->second;
}
