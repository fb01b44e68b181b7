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

}  // namespace

void InstallMainPanels(const MainPanelsMaker& maker) {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> g(installed.lock);
  installed.maker = maker;
}

std::unique_ptr<CMainPanelSet> MakeMainPanels() {
  MainPanelsMaker maker;
  {
    Installed& installed = TheInstalled();
    std::lock_guard<std::mutex> g(installed.lock);
    maker = installed.maker;
  }
  std::unique_ptr<CMainPanelSet> panels = maker ? maker() : nullptr;
  if (!panels) panels = std::make_unique<CNoPanels>();
  return panels;
}

void InstallProgramCompanion(const ProgramCompanionMaker& maker) {
  Installed& installed = TheInstalled();
  std::lock_guard<std::mutex> g(installed.lock);
  installed.companion = maker;
}

std::shared_ptr<void> MakeProgramCompanion() {
  ProgramCompanionMaker maker;
  {
    Installed& installed = TheInstalled();
    std::lock_guard<std::mutex> g(installed.lock);
    maker = installed.companion;
  }
  return maker ? maker() : nullptr;
}
