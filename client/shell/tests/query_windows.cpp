// The main windows of these tests open the query windows the program
// installs above the shell, as the program's startup object installs them.
#include "client/queries/QueryWindowsInstall.h"

namespace {
const bool g_queryWindowsInstalled = (InstallQueryWindows(), true);
}  // namespace
