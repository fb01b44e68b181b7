#pragma once
// Installs the quick order panel (page kind 12) and the quote-driven
// market's deal (14) and quoted-price (15) lists in the main window, one
// maker per kind (see client/shell/PanelPages.h), and the panels' windows
// that commands open (CreatePanelWindow, client/shell/ServiceWindows.h).
// The program does it at start through its startup object; tests call it
// themselves.
void InstallPanelPages();
void UninstallPanelPages();
