// The program's start of the panels that live above the shell: installs
// them in the main window while the program's objects are constructed,
// before anything runs, with the demonstration driver of a run without a
// display.
#include <memory>

#include "client/panels/DemoDriver.h"
#include "client/panels/MainPanelSet.h"
#include "client/panels/PanelPagesInstall.h"

namespace {
const bool g_panelPagesInstalled = (InstallPanelPages(), InstallMainPanelSet(),
                                    InstallProgramCompanion([] { return std::make_shared<CDemoDriver>(); }), true);
}  // namespace
