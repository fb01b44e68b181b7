#include "client/shell/MainPanels.h"

#include <mutex>

namespace {

// The main window of a build without the panels.
class CNoPanels : public CMainPanelSet {
 public:
  void Create(CWnd*) override {}
  CWnd* Page(int) override { return nullptr; }
  std::vector<CWnd*> Windows() override { return {}; }
  CWnd* UnreadBulletins() override { return nullptr; }
  bool CreateUnreadBulletins(CWnd*) override { return false; }
  CWnd* MakeDeliveryQuotes(CWnd*) override { return nullptr; }
  CWnd* MakeCloseTrial(CWnd*) override { return nullptr; }
  CWnd* MakeWindVaneBox(const std::string&, CWnd*) override { return nullptr; }
  void PresetCloseTrial(CWnd*, const OrderParam&) override {}
};

// Constructed on first use, so that a maker installed while the program's
// objects are being constructed finds it ready.
struct Installed {
  std::mutex lock;
  MainPanelsMaker maker;
  ProgramCompanionMaker companion;
};
Installed& TheInstalled() {
  static Installed installed;
  return installed;
}

template <class Maker>
void Put(Maker Installed::*slot, const Maker& maker) {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> g(installed.lock);
  installed.*slot = maker;
}

// A copy, so that the maker runs outside the lock.
template <class Maker>
Maker Taken(Maker Installed::*slot) {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> g(installed.lock);
  return installed.*slot;
}

}  // namespace

void InstallMainPanels(const MainPanelsMaker& maker) { Put(&Installed::maker, maker); }

std::unique_ptr<CMainPanelSet> MakeMainPanels() {
  const MainPanelsMaker maker = Taken(&Installed::maker);
  std::unique_ptr<CMainPanelSet> panels = maker ? maker() : nullptr;
  if (!panels) panels = std::make_unique<CNoPanels>();
  return panels;
}

void InstallProgramCompanion(const ProgramCompanionMaker& maker) { Put(&Installed::companion, maker); }

std::shared_ptr<void> MakeProgramCompanion() {
  const ProgramCompanionMaker maker = Taken(&Installed::companion);
  return maker ? maker() : nullptr;
}
