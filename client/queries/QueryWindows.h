#pragma once
// The query windows the main window's menu commands open: the command's
// window, created modeless with the main window as its owner, or null when
// the command opens no query window of this folder.
#include <afxwin.h>

CWnd* CreateQueryWindow(int commandId, CWnd* mainWindow);
