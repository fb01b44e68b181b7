// The program's start of the detail panels: installs the factories of the
// panes the chart views make of them, the maker of the panes' information
// boxes and the right-hand view's tab windows, while the program's objects
// are constructed, before anything runs.
#include "quotation/panels/BasicInfo.h"
#include "quotation/panels/CutRMainManager.h"
#include "quotation/panels/DefRightPanels.h"
#include "quotation/panels/InfoBox.h"

namespace {

const bool g_panelsInstalled =
    (RegisterPanelPanes(), RegisterRightManagerPane(), InstallInfoBoxMaker(), InstallRightPanelTabs(), true);

}  // namespace
