// The program's start of the detail panels: installs the factories of the
// panes the chart views make of them while the program's objects are
// constructed, before anything runs.
#include "quotation/panels/BasicInfo.h"

namespace {

const bool g_panelsInstalled = (RegisterPanelPanes(), true);

}  // namespace
