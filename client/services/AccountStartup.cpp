// The program's start of the bank card windows, the bank limits table, the
// login password reset and the customer information's branches.
#include "client/services/AccountInstall.h"

namespace {
const bool g_accountToolsInstalled = (InstallAccountToolWindows(), true);
}  // namespace
