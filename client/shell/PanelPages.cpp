#include "client/shell/PanelPages.h"

#include <map>
#include <mutex>

namespace {
// Constructed on first use, so that a maker installed while the program's
// objects are being constructed finds it ready.
struct Makers {
  std::mutex lock;
  std::map<int, PanelPageMaker> byKind;
};
Makers& TheMakers() {
  static Makers makers;
  return makers;
}
}  // namespace

void InstallPanelPage(int kind, const PanelPageMaker& maker) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byKind[kind] = maker;
}

void UninstallPanelPage(int kind) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  m.byKind.erase(kind);
}

PanelPageMaker InstalledPanelPage(int kind) {
  Makers& m = TheMakers();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byKind.find(kind);
  return it == m.byKind.end() ? PanelPageMaker() : it->second;
}
