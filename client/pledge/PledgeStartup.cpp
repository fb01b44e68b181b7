// The program's start of the pledge windows: installs them in the main
// window while the program's objects are constructed, before anything runs.
#include "client/pledge/PledgeInstall.h"

namespace {
const bool g_pledgeInstalled = (InstallClientPledge(), true);
}  // namespace
