// The program's start of the bank money windows: installs them in the main
// window while the program's objects are constructed, before anything runs.
#include "client/services/MoneyInstall.h"

namespace {
const bool g_moneyWindowsInstalled = (InstallAccountMoneyWindows(), true);
}  // namespace
