// The program's start of the settings: installs their windows in the main
// window while the program's objects are constructed, before anything runs,
// and the receiver of the quote-driven market's feed.
#include "client/settings/QuoteDrivenInstall.h"
#include "client/settings/SettingsInstall.h"

namespace {
const bool g_settingsInstalled = (InstallClientSettings(), InstallQuoteDrivenLists(), true);
}  // namespace
