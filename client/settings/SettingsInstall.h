#pragma once
// Installs the settings' windows in the main window (the options dialog and
// the cache clearing window, see client/shell/SettingsWindows.h). The
// program does it at start through its startup object; tests call it
// themselves.
void InstallClientSettings();
