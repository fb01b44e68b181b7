// The program's start of the fixing-price windows: installs them in the main
// window while the program's objects are constructed, before anything runs.
#include "client/fixing/FixingInstall.h"

namespace {
const bool g_fixingInstalled = (InstallClientFixing(), true);
}  // namespace
