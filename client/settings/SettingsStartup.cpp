// The program's start of the settings: installs their windows in the main
// window while the program's objects are constructed, before anything runs.
#include "client/settings/SettingsInstall.h"

namespace {
const bool g_settingsInstalled = (InstallClientSettings(), true);
}  // namespace
