#pragma once
// Installs the query windows in the main window: those that commands open
// (CreateQueryWindow), the menu's template queries, the daily statement and
// the test window's template queries (client/shell/ServiceWindows.h). The
// program does it at start through its startup object; tests call it
// themselves.
void InstallQueryWindows();
