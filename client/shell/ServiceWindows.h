#pragma once
// The service windows that the main window's commands open and that sit
// above the shell (pledge, lending and ETF windows, ...). Each folder that
// builds such windows installs a maker per command id at start
// (InstallServiceWindow). A command with a maker opens its window through
// it, once, and shows it again on later uses; a command without one opens
// the plain command window of the command table.
#include <functional>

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
