// The program's start of the customer service windows: installs them in the main window while the program's objects are
// constructed, before anything runs.
#include "client/services/CustomerInstall.h"

namespace {
const bool g_customerWindowsInstalled = (InstallCustomerServiceWindows(), true);
}  // namespace
