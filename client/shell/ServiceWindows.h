#pragma once
// The service windows that the main window's commands open and that sit
// above the shell (pledge, lending and ETF windows, ...). Each folder that
// builds such windows installs a maker per command id at start
// (InstallServiceWindow). A command with a maker opens its window through
// it, once, and shows it again on later uses; a command without one opens
// the plain command window of the command table.
#include <functional>
#include <string>

#include <afxwin.h>

// Makes the window as a child of the main window and turns it into a free
// pop-up; returns it, or null when it could not be made. The main window
// keeps it under the command id and deletes it.
using ServiceWindowMaker = std::function<CWnd*(CWnd* mainWindow)>;

void InstallServiceWindow(int commandId, const ServiceWindowMaker& maker);
void UninstallServiceWindow(int commandId);
// The maker of a command id; an empty function when none is installed.
ServiceWindowMaker InstalledServiceWindow(int commandId);

// The maker of a window class constructed with (main window, true) and made
// by Create(main window): made as a child of the main window, it becomes a
// free pop-up with a caption.
template <class Window>
CWnd* MakePopupServiceWindow(CWnd* mainWindow) {
  auto* window = new Window(mainWindow, true);
  if (!window->Create(mainWindow) || !::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  window->SetParent(nullptr);
  window->ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  return window;
}

// The windows of the folders above the shell that a whole range of command
// ids opens (the panels' windows, then the queries'): each folder installs
// one factory at start, under its rank (the panels 0, the queries 1); the
// main window asks them by rank, and a factory answers null for a command
// that is not its own. Without them a command opens the plain command window.
using CommandWindowFactory = std::function<CWnd*(int commandId, CWnd* mainWindow)>;
void InstallCommandWindowFactory(int rank, const CommandWindowFactory& factory);
CWnd* MakeInstalledCommandWindow(int commandId, CWnd* mainWindow);

// The menu's template queries by query id and the daily statement of the
// last exchange date (the queries folder installs both); without them
// neither opens.
using TemplateQueryFactory =
    std::function<CWnd*(const std::string& queryId, const std::string& caption, CWnd* mainWindow)>;
void InstallTemplateQueryFactory(const TemplateQueryFactory& factory);
CWnd* MakeTemplateQueryWindow(const std::string& queryId, const std::string& caption, CWnd* mainWindow);
using SettlementReportOpener = std::function<CWnd*(CWnd* mainWindow)>;
void InstallSettlementReportOpener(const SettlementReportOpener& opener);
CWnd* OpenInstalledSettlementReport(CWnd* mainWindow);
