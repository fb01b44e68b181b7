// The main windows of these tests have the pages the program installs
// above the shell (the quick order and the quote-driven lists), as the
// program's startup object installs them.
#include "client/panels/PanelPagesInstall.h"

namespace {
const bool g_panelPagesInstalled = (InstallPanelPages(), true);
}  // namespace
