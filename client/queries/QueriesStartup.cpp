// The program's start of the query windows that live above the shell:
// installs them in the main window while the program's objects are
// constructed, before anything runs.
#include "client/queries/QueryWindowsInstall.h"

namespace {
const bool g_queryWindowsInstalled = (InstallQueryWindows(), true);
}  // namespace
