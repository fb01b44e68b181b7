// The program's start of the detail panels: installs the factories of the
// panes the chart views make of them, and the maker of the panes'
// information boxes, while the program's objects are constructed, before
// anything runs.
#include "quotation/panels/BasicInfo.h"
#include "quotation/panels/InfoBox.h"

namespace {

const bool g_panelsInstalled = (RegisterPanelPanes(), InstallInfoBoxMaker(), true);

}  // namespace
