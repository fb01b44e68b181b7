// The program's start of the panels that live above the shell: installs
// them in the main window while the program's objects are constructed,
// before anything runs, with the demonstration driver of a run without a
// display, and the receiver of the quote-driven market's feed.
#include <memory>

#include "client/panels/DemoDriver.h"
#include "client/panels/MainPanelSet.h"
#include "client/panels/PanelPagesInstall.h"
#include "client/panels/QuoteDrivenInstall.h"

namespace {
const bool g_panelPagesInstalled =
    (InstallPanelPages(), InstallMainPanelSet(),
     InstallProgramCompanion([] { return std::make_shared<CDemoDriver>(); }), InstallQuoteDrivenLists(), true);
}  // namespace
