#include "client/shell/SettingsWindows.h"

namespace {
// Constructed on first use, so that a maker installed while the program's
// objects are being constructed finds it ready.
SettingsWindowMakers& Makers() {
  static SettingsWindowMakers makers;
  return makers;
}
}  // namespace

void InstallSettingsWindows(const SettingsWindowMakers& makers) { Makers() = makers; }

void UninstallSettingsWindows() { Makers() = SettingsWindowMakers(); }

const SettingsWindowMakers& InstalledSettingsWindows() { return Makers(); }
