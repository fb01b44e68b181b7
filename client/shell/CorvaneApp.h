#pragma once
// The application object of the trading client: its InitInstance runs the
// whole life of the program (controls, configuration, drawing resources, the
// update handshake, the login dialog and, after a login, the main window)
// and returns FALSE, so the framework leaves without a message loop.
#include <afxwin.h>

class CCorvaneApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};
