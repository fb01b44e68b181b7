// The program's start of the account services: installs the account
// opening in the login window while the program's objects are constructed.
#include "client/services/AccountWizard.h"

namespace {
const bool g_servicesInstalled = (InstallAccountServicesWindows(), true);
}  // namespace
