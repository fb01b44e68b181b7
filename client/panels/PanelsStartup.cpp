// The program's start of the panels that live above the shell: installs
// them in the main window while the program's objects are constructed,
// before anything runs.
#include "client/panels/PanelPagesInstall.h"

namespace {
const bool g_panelPagesInstalled = (InstallPanelPages(), true);
}  // namespace
