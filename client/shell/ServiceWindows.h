#pragma once
// The service windows that the main window's commands open and that sit
// above the shell (pledge, lending and ETF windows, ...). Each folder that
// builds such windows installs a maker per command id at start
// (InstallServiceWindow). A command with a maker opens its window through
// it, once, and shows it again on later uses; a command without one opens
// the plain command window of the command table.
#include <functional>

class CWnd;

// Makes the window as a child of the main window and turns it into a free
// pop-up; returns it, or null when it could not be made. The main window
// keeps it under the command id and deletes it.
using ServiceWindowMaker = std::function<CWnd*(CWnd* mainWindow)>;

void InstallServiceWindow(int commandId, const ServiceWindowMaker& maker);
void UninstallServiceWindow(int commandId);
// The maker of a command id; an empty function when none is installed.
ServiceWindowMaker InstalledServiceWindow(int commandId);
