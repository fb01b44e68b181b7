#pragma once
// The main window's page kinds whose panels live above the shell: the
// server's conditional orders (6), the quick order (12), the quote-driven
// market's deals (14) and quoted prices (15). The folder that builds them installs one maker per kind at start
// (InstallPanelPage); the main window makes each installed page once, as a
// hidden child, with its other panels, lends it to the layout under its
// kind and deletes it when it ends. A kind without a maker has no window.
#include <functional>

#include <afxwin.h>

// Makes the page as a hidden child of the main window; returns it, or
// null when it could not be made. The main window owns it.
using PanelPageMaker = std::function<CWnd*(CWnd* mainWindow)>;

void InstallPanelPage(int kind, const PanelPageMaker& maker);
void UninstallPanelPage(int kind);
// The maker of a page kind; an empty function when none is installed.
PanelPageMaker InstalledPanelPage(int kind);
