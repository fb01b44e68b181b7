#pragma once
// The windows of the client settings that the main window opens: the
// options dialog (command 1054, and message 1054 with a page id from any
// window) and the cache clearing window (command 1053). The settings sit
// above the shell, so they install their makers here at start
// (InstallSettingsWindows). While none are installed, the main window opens
// its plain command window for both commands and message 1054 shows it.
#include <functional>

class CWnd;

struct SettingsWindowMakers {
  // Makes the window as a child of the main window and turns it into a
  // free pop-up; returns it, or null when it could not be made (or ended
  // itself while it was made). The main window keeps and deletes it.
  std::function<CWnd*(CWnd* mainWindow)> makeOptions;
  std::function<CWnd*(CWnd* mainWindow)> makeCacheClearing;
  // Shows the page of `pageId` in an options dialog made by makeOptions.
  std::function<void(CWnd* options, int pageId)> showOptionPage;
};

void InstallSettingsWindows(const SettingsWindowMakers& makers);
void UninstallSettingsWindows();
// The makers installed; every function empty while none are.
const SettingsWindowMakers& InstalledSettingsWindows();
